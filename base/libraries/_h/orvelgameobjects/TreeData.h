// The data of the trees the HUD draws (a town's offices, a building's hire and level-up trees):
// a root holds planes at fixed child indices, a plane holds tree nodes and its column positions,
// a node carries its text, layout hints, the game object it stands for and links to the nodes it
// hangs from. All are core nodes: the root owns its planes, a plane its nodes; links are the
// core node's. Their users make, fill and drop them on demand; the HUD's tree widget reads them.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/CoreNode.h"
#include "kernel/UnicodeString.h"

namespace yarvo::kernel {
class cl_PropertyID;
}

namespace yarvo::orvelgameobjects {

class cl_PlaneNode;
class cl_TreeNode;

// Makes the property IDs of the tree classes; the library's start calls it, and it is harmless
// to call again (an ID is made once per name).
void InitTreeProperties();

class cl_TreeRoot : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  cl_TreeRoot();
  cl_TreeRoot(cl_TreeRoot const&) = delete;
  cl_TreeRoot& operator=(cl_TreeRoot const&) = delete;
  char const* NameOfClass() const override { return "cl_TreeRoot"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // Puts the plane at the child index (the slots grow; a plane there before is released; the
  // plane leaves a former parent). False for a negative index.
  bool RegisterPlane(cl_PlaneNode& plane, int index);
  // Removes the plane; later planes move down.
  void UnregisterPlane(cl_PlaneNode& plane);
  // Null for an index outside the slots or an empty slot.
  cl_PlaneNode* GetPlane(int index) const;
  int GetPlaneCnt() const { return GetChildCnt(); }

  // The script the HUD runs for the tree (property "Script").
  void SetRunScript(char const* script);
  char const* GetRunScript() const;
  // The object the tree belongs to (property "OwnerID"); 0 when unset.
  void SetOwnerID(int id);
  int GetOwnerID() const;

  static kernel::cl_PropertyID const* ms_pScript;
  static kernel::cl_PropertyID const* ms_pOwnerID;
};

class cl_PlaneNode : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  cl_PlaneNode();
  cl_PlaneNode(cl_PlaneNode const&) = delete;
  cl_PlaneNode& operator=(cl_PlaneNode const&) = delete;
  char const* NameOfClass() const override { return "cl_PlaneNode"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // Adds the node in the first empty child slot, else at the end.
  bool RegisterNode(cl_TreeNode& node);
  // Removes the node; later nodes move down.
  void UnregisterNode(cl_TreeNode& node);
  // Null for an index outside the slots or an empty slot.
  cl_TreeNode* GetNode(int index) const;
  int GetNodeCnt() const { return GetChildCnt(); }

  void SetCaption(kernel::cl_UnicodeString const& caption) { m_Caption = caption; }
  kernel::cl_UnicodeString const& GetCaption() const { return m_Caption; }
  // The x positions of the plane's columns.
  void AddTabstop(int x) { m_Tabstops.push_back(x); }
  int GetTabstopCnt() const { return static_cast<int>(m_Tabstops.size()); }
  // -1 for an index outside the tab stops.
  int GetTabstop(int index) const;

  // After the core node's record: the tab stops (a tagged count, then 4 bytes each) and the
  // caption. A record cut short or counting more tab stops than it holds changes nothing.
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;

 private:
  std::vector<int32_t> m_Tabstops;
  kernel::cl_UnicodeString m_Caption;
};

class cl_TreeNode : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  cl_TreeNode();
  cl_TreeNode(cl_TreeNode const&) = delete;
  cl_TreeNode& operator=(cl_TreeNode const&) = delete;
  char const* NameOfClass() const override { return "cl_TreeNode"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  void SetText(kernel::cl_UnicodeString const& text) { m_Text = text; }
  kernel::cl_UnicodeString const& GetText() const { return m_Text; }
  // The texture's name without ".tga"; null when unset.
  void SetTexture(char const* name);
  char const* GetTexture() const;
  // The layout hints and the game-logic object behind the node: -1 when unset.
  void SetTextPosition(int position);
  int GetTextPosition() const;
  void SetTextAlignment(int alignment);
  int GetTextAlignment() const;
  void SetTabIndex(int index);
  int GetTabIndex() const;
  void SetGamelogicType(int type);
  int GetGamelogicType() const;
  void SetGamelogicId(int id);
  int GetGamelogicId() const;
  void SetGameObjectIconID(int id) { m_IconID = id; }
  int GetGameObjectIconID() const { return m_IconID; }
  void SetGameObjectProto(int proto) { m_Proto = proto; }
  int GetGameObjectProto() const { return m_Proto; }
  void SetEnabled(bool enabled) { m_bEnabled = enabled; }
  bool IsEnabled() const { return m_bEnabled; }

  // The lines the widget draws to other nodes. Adding always succeeds; removing closes the gaps.
  bool AddNodeLink(cl_TreeNode& node);
  void RemoveNodeLink(cl_TreeNode& node);
  int GetNodeLinkCnt() const { return GetLinkCnt(); }
  // Null when the link is no tree node.
  cl_TreeNode* GetNodeLink(int index) const;

  // After the core node's record: text, enabled, icon ID, prototype. A record cut short changes
  // nothing.
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;

  static kernel::cl_PropertyID const* ms_pTexture;
  static kernel::cl_PropertyID const* ms_pPos;
  static kernel::cl_PropertyID const* ms_pAlign;
  static kernel::cl_PropertyID const* ms_pTab;
  static kernel::cl_PropertyID const* ms_pGLType;
  static kernel::cl_PropertyID const* ms_pGLId;
  // Made with the others; the node keeps its text in its own field.
  static kernel::cl_PropertyID const* ms_pText;

 private:
  kernel::cl_UnicodeString m_Text;
  bool m_bEnabled = true;
  int32_t m_IconID = 0;
  int32_t m_Proto = -1;
};

}  // namespace yarvo::orvelgameobjects
