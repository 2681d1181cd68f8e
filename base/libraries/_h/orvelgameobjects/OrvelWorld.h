// The world root of a running game: the core node "\World", parent of every game object, root
// of every savegame and receiver of every simulation command. On top of the framework's
// simulated world it keeps the game clock and its pings, the registry of game objects and the
// game's commands.
#pragma once

#include "playcore/SimWorld.h"

namespace yarvo::orvelgameobjects {

class cl_OrvelWorld : public playcore::cl_SimWorld {
  YARVO_DECLARE_CLASS()

 public:
  cl_OrvelWorld();
  ~cl_OrvelWorld() override;
  char const* NameOfClass() const override { return "cl_OrvelWorld"; }
  char const* NameOfBaseClass() const override { return "cl_SimWorld"; }

 private:
  cl_OrvelWorld(cl_OrvelWorld const&) = delete;
  cl_OrvelWorld& operator=(cl_OrvelWorld const&) = delete;
};

}  // namespace yarvo::orvelgameobjects
