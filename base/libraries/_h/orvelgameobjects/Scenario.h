// The scenario node: a plain simulation object that the world root makes as its child
// "Scenario" and keeps for the life of the world; the scenario's script functions address it.
// It is saved and loaded with the world like any simulation object and adds nothing of its own.
#pragma once

#include "playcore/SimObject.h"

namespace yarvo::orvelgameobjects {

class cl_Scenario : public playcore::cl_SimObject {
  YARVO_DECLARE_CLASS()

 public:
  cl_Scenario() = default;
  ~cl_Scenario() override;
  char const* NameOfClass() const override { return "cl_Scenario"; }
  char const* NameOfBaseClass() const override { return "cl_SimObject"; }
};

}  // namespace yarvo::orvelgameobjects
