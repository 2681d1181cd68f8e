// The one core of the process: the tree of named nodes through which the libraries find each
// other's services by backslash paths (\Application, \Renderer, \Network\Lobby), a table of fast
// paths and the table of unique node IDs. Every library's InitLib hands it the same core.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kernel/CoreNode.h"
#include "kernel/Root.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"

namespace yarvo::kernel {

class cl_NodeIDTable;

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
  int GetFastPathCount() const { return m_FastPathCount; }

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
  // One registration. Lookups go by the exact path text, so two paths with one hash never find
  // each other; the path's hash and a running number keep the table's order (by hash, equal
  // hashes in registration order), which decides the entry UnregisterFastPath drops.
  struct st_FastPath {
    int32_t m_Hash = 0;
    uint64_t m_Sequence = 0;
    cl_SmartPointer<cl_CoreNode> m_spNode;
  };
  struct st_TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>()(text);
    }
  };
  // Registrations by path text, oldest first; the newest answers a lookup.
  using t_FastPaths =
      std::unordered_map<std::string, std::vector<st_FastPath>, st_TextHash, std::equal_to<>>;

  cl_SmartPointer<cl_CoreNode> m_spRoot;
  int32_t m_NextUniqueID = 1;
  t_FastPaths m_FastPaths;
  int m_FastPathCount = 0;
  uint64_t m_NextFastPathSequence = 0;
  std::unique_ptr<cl_NodeIDTable> m_pNodeIDs;  // the nodes are not counted
};

}  // namespace yarvo::kernel
