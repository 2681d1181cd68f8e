// Files that users or mods may change and that hold only plain nodes with their properties
// (option files, presets, scene lists) are read through a stream limited to those classes.
#pragma once

namespace yarvo::kernel {

class cl_SerializeStream;

// Later loads of `stream` may make core nodes, property holders and their properties, nothing
// else (no class derived from a core node).
void LimitToPlainNodes(cl_SerializeStream& stream);

}  // namespace yarvo::kernel
