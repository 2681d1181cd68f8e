// What kept path lookups (cl_KeptNodeLookup) rest on: one number that changes whenever a change
// could give one of them another answer. Nodes a kept lookup searched are watched; a change of
// their child slots or of a child's name, of the fast paths, or a core made, counts.
#pragma once

#include <cstdint>

namespace yarvo::kernel {

class cl_CoreNode;

namespace tree_shape {

uint64_t Generation();
// Something every kept answer may rest on changed.
void Changed();
// The node's children or their names changed: counts when the node is watched.
void NodeChanged(cl_CoreNode const* node);

}  // namespace tree_shape
}  // namespace yarvo::kernel
