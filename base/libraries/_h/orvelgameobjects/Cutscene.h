// A cutscene: a scripted scene that runs a Lua file of its own while the simulation goes on.
// The world's cutscene manager makes and holds them. Holds what the town calendar calls so
// far; it grows in place.
#pragma once

#include "kernel/String.h"
#include "orvelgameobjects/OrvelObject.h"

namespace yarvo::orvelgameobjects {

class cl_Cutscene : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  cl_Cutscene();
  ~cl_Cutscene() override;
  char const* NameOfClass() const override { return "cl_Cutscene"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }

  // Runs the cutscene's scheduled event of that name. A cutscene without its script yet runs
  // nothing: false.
  virtual bool CallScheduled(kernel::cl_String const& name);
};

}  // namespace yarvo::orvelgameobjects
