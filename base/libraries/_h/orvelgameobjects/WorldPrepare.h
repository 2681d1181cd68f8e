// The world preparer: the first set-up of a new game from the campaign script, and the runner
// of the campaign's named functions. Made by name for one world; the world root owns the
// instance it makes while the game starts. Holds only what the world root calls so far; it
// grows in place.
#pragma once

#include <vector>

#include "kernel/Root.h"
#include "services/Variant.h"

namespace yarvo::orvelgameobjects {

class cl_Building;
class cl_OrvelWorld;
class cl_Settlement;

class cl_WorldPrepare : public cl_Root {
  YARVO_DECLARE_INTERFACE()

 public:
  char const* NameOfClass() const override { return "cl_WorldPrepare"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // Binds the preparer to the world and its campaign. True.
  virtual bool Init(cl_OrvelWorld* world) = 0;
  // The first set-up of a new game; false when the game cannot start.
  virtual bool Prepare(cl_OrvelWorld* world) = 0;
  // Runs one function of the campaign script (`file` null: the campaign's own).
  virtual bool RunScript(char const* function, std::vector<services::cl_Variant> const& arguments,
                         char const* file) = 0;
  // A buyer for a building for sale: a new shadow dynasty of the settlement, whose one member
  // takes the building for nothing. The preparer of the campaign overrides it with the
  // campaign's own. False without building or world.
  virtual bool CreateShadowDynasty(cl_Settlement* settlement, cl_Building* building);
};

}  // namespace yarvo::orvelgameobjects
