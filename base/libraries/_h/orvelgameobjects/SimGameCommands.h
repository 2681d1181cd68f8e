// Orders to a sim and the renaming of a sim, carried to every peer.
// Each travels in the framework's form of its base until its own fields join it.
#pragma once

#include "orvelgameobjects/GameCommand.h"
#include "playcore/SimCommand.h"

namespace yarvo::orvelgameobjects {

class cl_SimGameCommand : public playcore::cl_SimCommand, public i_GameCommand {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_SimGameCommand"; }
  char const* NameOfBaseClass() const override { return "cl_SimCommand"; }
};

class cl_SimChangeNameCommand : public playcore::cl_SimCommand, public i_GameCommand {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_SimChangeNameCommand"; }
  char const* NameOfBaseClass() const override { return "cl_SimCommand"; }
};

}  // namespace yarvo::orvelgameobjects
