// A lookup by path for callers that ask the core again and again (every new measure, every frame
// of a world without a display). The answer, a miss included, is kept and given again while
// nothing it rests on has changed: the instance core, its fast paths, and the child slots and
// child names of each node the walk searched. Holders keep one per path (a static beside the
// code that asks), used on the simulation's thread as the tree is.
#pragma once

#include <cstdint>

namespace yarvo::kernel {

class cl_Core;
class cl_CoreNode;

namespace tree_shape {
// The number the kept answers rest on (see TreeShape.h), read by them in line.
extern uint64_t g_Generation;
}  // namespace tree_shape

class cl_KeptNodeLookup {
 public:
  // The path text must outlive the lookup (a literal).
  explicit cl_KeptNodeLookup(char const* path) : m_pPath(path) {}

  // What the instance core's FindNode(path, false) gives; null without a core.
  cl_CoreNode* Find();

 private:
  char const* m_pPath;
  cl_Core const* m_pCore = nullptr;  // null until an answer is kept
  uint64_t m_Generation = 0;
  cl_CoreNode* m_pFound = nullptr;
};

// A lookup of one node's child by name, kept the same way: the answer, a miss included, is given
// again while the node asked is the same and neither its child slots nor its children's names
// changed (e.g. a world without a ground asked for it at every step of every mover).
class cl_KeptChildLookup {
 public:
  // The name must outlive the lookup (a literal).
  explicit cl_KeptChildLookup(char const* name) : m_pName(name) {}

  // What parent.FindChild(name) gives. The kept answer is tested in line: its askers ask at
  // every step of every mover.
  cl_CoreNode* Find(cl_CoreNode const& parent) {
    if (&parent == m_pParent && m_Generation == tree_shape::g_Generation) return m_pFound;
    return FindAnew(parent);
  }

 private:
  cl_CoreNode* FindAnew(cl_CoreNode const& parent);

  char const* m_pName;
  cl_CoreNode const* m_pParent = nullptr;  // null until an answer is kept
  uint64_t m_Generation = 0;
  cl_CoreNode* m_pFound = nullptr;
};

}  // namespace yarvo::kernel
