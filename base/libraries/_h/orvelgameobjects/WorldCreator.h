// The world creator: a game module that makes sure a world root exists, gives it a terrain and
// attaches it to the simulation controller, for a game that runs without a world file. It also
// offers an empty world and a small fixed test world of two towns.
#pragma once

#include "playcore/GameModule.h"

namespace yarvo::orvelgameobjects {

class cl_WorldCreator : public playcore::cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  cl_WorldCreator() = default;
  ~cl_WorldCreator() override;
  char const* NameOfClass() const override { return "cl_WorldCreator"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  // "\World" (a game world made when missing) with a terrain, attached to the controller; false
  // when already initialised or when the terrain has no 3D terrain.
  bool Init(playcore::i_Game* game) override;
  // False when not initialised.
  bool Exit() override;
  // As Init without the flag; a missing "\World" becomes a plain framework world.
  bool CreateEmptyWorld();
  // As CreateEmptyWorld with a game world, and two towns before the world is attached.
  bool CreateRandomWorld();
  bool IsInitialised() const { return m_bInitialised; }

 private:
  bool m_bInitialised = false;
};

}  // namespace yarvo::orvelgameobjects
