// An object's store of goods: slots of items with their counts.
// Holds only what the game-object base and the world root read so far; it grows in place.
#pragma once

#include "kernel/CoreNode.h"

namespace yarvo::orvelgameobjects {

class cl_Inventory : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  cl_Inventory();
  ~cl_Inventory() override;
  char const* NameOfClass() const override { return "cl_Inventory"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }
};

}  // namespace yarvo::orvelgameobjects
