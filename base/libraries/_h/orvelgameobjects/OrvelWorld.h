// The world root of a running game: the core node "\World", parent of every game object, root
// of every savegame and receiver of every simulation command. On top of the framework's
// simulated world it keeps the game clock and its pings, the registry of game objects and the
// game's commands.
#pragma once

#include <map>
#include <vector>

#include "playcore/SimWorld.h"

namespace yarvo::orvelgameobjects {

class cl_OrvelObject;

class cl_OrvelWorld : public playcore::cl_SimWorld {
  YARVO_DECLARE_CLASS()

 public:
  cl_OrvelWorld();
  ~cl_OrvelWorld() override;
  char const* NameOfClass() const override { return "cl_OrvelWorld"; }
  char const* NameOfBaseClass() const override { return "cl_SimWorld"; }

  // Registry and switches the game objects read (least form; the world root completes it)
  // Every game object registers itself by its exact class when it enters the world.
  void Attach(cl_OrvelObject* object);
  // False when it was not registered.
  bool Detach(cl_OrvelObject* object);
  // Every object can be controlled by every player (a debugging switch).
  static bool s_bPlayerHasTotalControl;
  // Above 0: every game object's maximum hit points.
  static float s_fObjectsHaveXHitpoints;

 private:
  // Registry (least form): class handle -> the objects of exactly that class, in attach order.
  std::map<int, std::vector<cl_OrvelObject*>> m_OrvelObjects;

  cl_OrvelWorld(cl_OrvelWorld const&) = delete;
  cl_OrvelWorld& operator=(cl_OrvelWorld const&) = delete;
};

}  // namespace yarvo::orvelgameobjects
