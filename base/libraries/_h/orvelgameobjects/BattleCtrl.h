// The world's battle control: the battles between objects, their sides and members. One per
// world, made by class name on first use and held by the world. So far what the game objects ask
// of it; the battles themselves come with the fights.
#pragma once

#include "kernel/CoreNode.h"

namespace yarvo::orvelgameobjects {

class cl_OrvelWorld;

class cl_BattleCtrl : public kernel::cl_CoreNode {
  YARVO_DECLARE_INTERFACE()

 public:
  char const* NameOfClass() const override { return "cl_BattleCtrl"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // Binds the control to its world.
  virtual bool Init(cl_OrvelWorld* world) = 0;
  // Whether the battle still goes on.
  virtual bool IsValidBattle(int battleID) = 0;
  // Ends the battle: its members leave it.
  virtual bool TerminateBattle(int battleID) = 0;
};

}  // namespace yarvo::orvelgameobjects
