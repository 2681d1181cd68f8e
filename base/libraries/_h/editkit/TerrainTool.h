// The tool's terrain brushes ("\Tool\TerrainTool"). For now only the node the tool hangs in
// its tree; its brushes and undo layers come with the terrain editing.
#pragma once

#include "kernel/CoreNode.h"

namespace yarvo::editkit {

class cl_TerrainTool : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  virtual bool Init() { return true; }
};

}  // namespace yarvo::editkit
