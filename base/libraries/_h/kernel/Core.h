// The one core of the process: the tree of named nodes through which the libraries find each
// other's services by backslash paths (\Application, \Renderer, \Network\Lobby), a table of fast
// paths and the table of unique node IDs. Every library's InitLib hands it the same core.
#pragma once

#include <cstdint>
#include <map>

#include "kernel/CoreNode.h"
#include "kernel/Root.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"

namespace yarvo::kernel {

class cl_Core : public cl_Root {
  YARVO_DECLARE_CLASS()
  friend class cl_CoreNode;

 public:
  // Becomes the instance, and makes the unnamed root (unique ID 1).
  cl_Core();
  cl_Core(cl_Core const&) = delete;
  cl_Core& operator=(cl_Core const&) = delete;
  ~cl_Core() override;

  // The instance; when none is set, a new core becomes it and the singleton manager destroys
  // it at shut-down.
  static cl_Core* GetInstance();
  static void SetInstance(cl_Core& core);
  // The instance, or null; never makes one.
  static cl_Core* PeekInstance();

  cl_CoreNode* GetRoot() const { return m_spRoot; }

  // The node at an absolute path: a registered fast path first, else the tree walked by
  // components (ignoring case). A path without a leading backslash gives null. When the node
  // is missing and mustExist is true, the process ends: a mandatory service that does not
  // exist is a programming error.
  cl_CoreNode* FindNode(char const* path, bool mustExist = false);
  // The node registered as a fast path under exactly this path text, or null.
  cl_CoreNode* FindNodeFastPath(char const* path) const;

  // Puts the node into the tree at an absolute path (leading backslash required). Missing
  // intermediate nodes are made; the last component names the node unless a child of that name
  // exists, in which case the node goes below it under its own name.
  bool RegisterNode(cl_CoreNode& node, char const* path, bool fastPath = false);
  // The same relative to `parent`; a leading backslash is skipped.
  bool RegisterNode(cl_CoreNode& parent, cl_CoreNode& node, char const* path,
                    bool fastPath = false);
  // Files the node under its current full path; the table holds a reference.
  bool RegisterFastPath(cl_CoreNode& node);
  // Drops the first entry that holds the node; false when none does.
  bool UnregisterFastPath(cl_CoreNode& node);
  // UnregisterFastPath, then the node leaves its parent.
  bool UnregisterNode(cl_CoreNode& node);
  bool UnregisterNode(char const* path);

  int GetNextUniqueID() { return m_NextUniqueID++; }
  cl_CoreNode* GetNodeByID(int id) const;
  int GetFastPathCount() const { return static_cast<int>(m_FastPaths.size()); }

  // Appends the text dump of the whole tree.
  void OutputHierarchy(cl_String& out) const;
  // Tears the tree down below the root and empties the fast paths; the root stays.
  void CleanUpHierarchy();

 protected:
  bool DoRegisterNode(cl_CoreNode& start, cl_CoreNode& node, char const* path, bool fastPath);
  // An ID already present keeps its node; true either way.
  bool RegisterNodeID(int id, cl_CoreNode& node);
  // Removes the entry only when it maps the ID to this very node.
  bool UnRegisterNodeID(int id, cl_CoreNode& node);

 private:
  // The path text is kept beside its hash: two paths with one hash must not find each other.
  struct st_FastPath {
    cl_String m_Path;
    cl_SmartPointer<cl_CoreNode> m_spNode;
  };

  cl_SmartPointer<cl_CoreNode> m_spRoot;
  int32_t m_NextUniqueID = 1;
  std::multimap<int32_t, st_FastPath> m_FastPaths;  // equal hashes in registration order
  std::map<int32_t, cl_CoreNode*> m_NodeIDs;        // not counted
};

}  // namespace yarvo::kernel
