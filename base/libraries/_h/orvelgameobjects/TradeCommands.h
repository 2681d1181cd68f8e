// The commands by which players trade, produce, drop goods and set impacts, executed on every peer
// by their target object.
// Each travels in the framework's form of its base until its own fields join it.
#pragma once

#include "orvelgameobjects/GameCommand.h"
#include "playcore/SimCommand.h"

namespace yarvo::orvelgameobjects {

class cl_SimTradeCommand : public playcore::cl_SimResultCommand, public i_GameCommand {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_SimTradeCommand"; }
  char const* NameOfBaseClass() const override { return "cl_SimResultCommand"; }
};

class cl_SimProductionCommand : public playcore::cl_SimCommand, public i_GameCommand {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_SimProductionCommand"; }
  char const* NameOfBaseClass() const override { return "cl_SimCommand"; }
};

class cl_SimInventoryRemoveItemCommand : public playcore::cl_SimCommand, public i_GameCommand {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_SimInventoryRemoveItemCommand"; }
  char const* NameOfBaseClass() const override { return "cl_SimCommand"; }
};

class cl_SetImpactCommand : public playcore::cl_SimCommand, public i_GameCommand {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_SetImpactCommand"; }
  char const* NameOfBaseClass() const override { return "cl_SimCommand"; }
};

}  // namespace yarvo::orvelgameobjects
