// A player's act in a court case, carried to every peer.
// Each travels in the framework's form of its base until its own fields join it.
#pragma once

#include "orvelgameobjects/GameCommand.h"
#include "playcore/SimCommand.h"

namespace yarvo::orvelgameobjects {

class cl_CourtCommand : public playcore::cl_SimCommand, public i_GameCommand {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_CourtCommand"; }
  char const* NameOfBaseClass() const override { return "cl_SimCommand"; }
};

}  // namespace yarvo::orvelgameobjects
