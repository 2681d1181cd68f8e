// A node of the fog of war, registered so that a node tree or a savegame that holds one can be
// read. It carries nothing of its own: its record is empty, and nothing makes one but the class
// registry by its name.
#pragma once

#include "kernel/CoreNode.h"

namespace yarvo::orvelgameobjects {

class cl_FogOfWar : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  cl_FogOfWar() = default;
  cl_FogOfWar(cl_FogOfWar const& other) : kernel::cl_CoreNode(other) {}
  ~cl_FogOfWar() override = default;
  char const* NameOfClass() const override { return "cl_FogOfWar"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // Neither its own data nor the core node's: each is true at once.
  bool Save(kernel::cl_SerializeStream&) override { return true; }
  bool Load(kernel::cl_SerializeStream&) override { return true; }
  bool PostLoadObjects(kernel::cl_SerializeStream&) override { return true; }
};

}  // namespace yarvo::orvelgameobjects
