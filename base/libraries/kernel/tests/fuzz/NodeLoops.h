// Loaded core nodes may link each other (or their parents) in loops, which counted references
// never free, even when nothing outside the loop holds them. Every node the core numbered since
// `firstID` is emptied, so that all of it goes.
#pragma once

#include <vector>

#include "kernel/Core.h"
#include "kernel/CoreNode.h"

namespace yarvo::kernel::fuzzing {

// Nodes for which `spared` says true are left as they are: a node held by value, which only
// its owner may free.
template <class Spared>
void BreakNodeLoops(cl_Core& core, int firstID, Spared spared) {
  std::vector<cl_SmartPointer<cl_CoreNode>> nodes;
  int const end = core.GetNextUniqueID();  // takes a number; no node has it yet
  for (int id = firstID; id < end; ++id) {
    cl_CoreNode* node = core.GetNodeByID(id);
    if (node && !spared(*node)) nodes.emplace_back(node);
  }
  for (cl_SmartPointer<cl_CoreNode>& node : nodes) {
    node->RemoveAllLinks();
    node->RemoveAllChilds();
  }
}

inline void BreakNodeLoops(cl_Core& core, int firstID) {
  BreakNodeLoops(core, firstID, [](cl_CoreNode const&) { return false; });
}

}  // namespace yarvo::kernel::fuzzing
