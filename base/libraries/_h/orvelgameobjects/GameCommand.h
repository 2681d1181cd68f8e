// What a game command acts for. Every command of the game names it, so that the host can refuse
// a client that acts for another dynasty's objects (cl_OrvelCommandServer): the target always
// counts; a command that names a sim or a dynasty besides its target says so here.
#pragma once

namespace yarvo::orvelgameobjects {

class i_GameCommand {
 public:
  virtual ~i_GameCommand() = default;
  // The sim the command acts through besides its target; 0 for none.
  virtual int GetActingSimID() const { return 0; }
  // The dynasty the command acts for besides its target's owner; -1 for none.
  virtual int GetActingDynastyID() const { return -1; }
};

}  // namespace yarvo::orvelgameobjects
