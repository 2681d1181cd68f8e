// The host's dispatcher of the game: the framework's host, whose check of what a client may do
// is extended to the game's objects. A client bound to a dynasty may act only for that
// dynasty's objects and for objects that belong to nobody; the framework makes the host of this
// class once the library is started.
#pragma once

#include "playcore/CommandServer.h"

namespace yarvo::orvelgameobjects {

class cl_OrvelWorld;

class cl_OrvelCommandServer : public playcore::cl_CommandServer {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_OrvelCommandServer"; }
  char const* NameOfBaseClass() const override { return "cl_CommandServer"; }

  // Whether the player (a dynasty's identifier; anything else plays no dynasty) may issue the
  // command: its target, the object a world command deletes, and the sim and dynasty a game
  // command names must belong to that dynasty or to nobody; then a game command says what more it
  // asks of its sender (i_GameCommand::MaySenderAct), and an answer to a running measure is
  // taken only from whom the asking object accepts (cl_OrvelObject::MayBeAnsweredBy).
  static bool MayPlayerActFor(cl_OrvelWorld& world, int playerID,
                              playcore::cl_SimCommand const& command);

 protected:
  bool MayActFor(st_ClientInfo const& client, playcore::cl_SimCommand const& command) override;
};

}  // namespace yarvo::orvelgameobjects
