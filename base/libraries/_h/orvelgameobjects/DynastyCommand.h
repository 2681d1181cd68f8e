// The player's decisions about the dynasty itself (paying back a credit, taking in or dismissing a
// member), carried to every peer and executed by the target dynasty.
// Each travels in the framework's form of its base until its own fields join it.
#pragma once

#include "orvelgameobjects/GameCommand.h"
#include "playcore/SimCommand.h"

namespace yarvo::orvelgameobjects {

class cl_DynastyCommand : public playcore::cl_SimResultCommand, public i_GameCommand {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_DynastyCommand"; }
  char const* NameOfBaseClass() const override { return "cl_SimResultCommand"; }

  // The target is the dynasty itself.
  int GetActingDynastyID() const override { return m_TargetID; }
};

}  // namespace yarvo::orvelgameobjects
