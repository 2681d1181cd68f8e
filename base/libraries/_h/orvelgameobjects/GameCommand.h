// What a game command acts for and who may issue it. Every command of the game names it, so that
// the host can refuse a client that acts for another dynasty's objects (cl_OrvelCommandServer):
// the target always counts; a command that names a sim or a dynasty besides its target says so
// here, and a command that asks more of its sender says so in MaySenderAct.
#pragma once

namespace yarvo::orvelgameobjects {

class cl_CommandSender;

class i_GameCommand {
 public:
  virtual ~i_GameCommand() = default;
  // The sim the command acts through besides its target; 0 for none.
  virtual int GetActingSimID() const { return 0; }
  // The dynasty the command acts for besides its target's owner; -1 for none.
  virtual int GetActingDynastyID() const { return -1; }
  // Whether the sender may issue the command, asked once the target, acting sim and acting
  // dynasty were found to be the sender's own or nobody's.
  virtual bool MaySenderAct(cl_CommandSender const& /*sender*/) const { return true; }
};

}  // namespace yarvo::orvelgameobjects
