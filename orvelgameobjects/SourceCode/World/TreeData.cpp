/*
 * Holds a tree as core nodes: a root whose children are planes in numbered slots, planes whose
 * children are tree nodes, and links between tree nodes. Simple settings are kept as node
 * properties under interned ids, while tab stops, captions, texts and a few numbers are fields
 * with a record of their own. That record follows the core node's, and loading reads it into
 * locals before the fields change. The property ids must exist before a getter or setter runs,
 * which the constructors of the root and the tree node see to.
 */
#include "orvelgameobjects/TreeData.h"

#include <utility>

#include "kernel/PropertyID.h"
#include "kernel/SerializeStream.h"
#include "kernel/String.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_TreeRoot, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_CLASS(cl_PlaneNode, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_CLASS(cl_TreeNode, kernel::cl_CoreNode, 0)

using kernel::cl_PropertyID;

cl_PropertyID const* cl_TreeRoot::ms_pScript = nullptr;
cl_PropertyID const* cl_TreeRoot::ms_pOwnerID = nullptr;
cl_PropertyID const* cl_TreeNode::ms_pTexture = nullptr;
cl_PropertyID const* cl_TreeNode::ms_pPos = nullptr;
cl_PropertyID const* cl_TreeNode::ms_pAlign = nullptr;
cl_PropertyID const* cl_TreeNode::ms_pTab = nullptr;
cl_PropertyID const* cl_TreeNode::ms_pGLType = nullptr;
cl_PropertyID const* cl_TreeNode::ms_pGLId = nullptr;
cl_PropertyID const* cl_TreeNode::ms_pText = nullptr;

void InitTreeProperties() {
  // The text id is the last one assigned below, so finding it set means the others are set too. A
  // new id has to be interned before it, or this test could pass too early.
  if (cl_TreeNode::ms_pText) return;
  cl_TreeRoot::ms_pScript = kernel::cl_PropertyIDFactory::Intern("Script");
  cl_TreeRoot::ms_pOwnerID = kernel::cl_PropertyIDFactory::Intern("OwnerID");
  cl_TreeNode::ms_pTexture = kernel::cl_PropertyIDFactory::Intern("Texture");
  cl_TreeNode::ms_pPos = kernel::cl_PropertyIDFactory::Intern("Pos");
  cl_TreeNode::ms_pAlign = kernel::cl_PropertyIDFactory::Intern("Align");
  cl_TreeNode::ms_pTab = kernel::cl_PropertyIDFactory::Intern("Tab");
  cl_TreeNode::ms_pGLType = kernel::cl_PropertyIDFactory::Intern("GLType");
  cl_TreeNode::ms_pGLId = kernel::cl_PropertyIDFactory::Intern("GLId");
  cl_TreeNode::ms_pText = kernel::cl_PropertyIDFactory::Intern("Text");
}

namespace {

// A property's int, or `missing` when the node has none.
int IntOr(kernel::cl_PropertyHolder const& holder, cl_PropertyID const* id, int missing) {
  int value = missing;
  // The result of GetValueInt decides, so a stored value equal to `missing` looks the same to the
  // caller as no value.
  return holder.GetValueInt(id, value) ? value : missing;
}

// A string read whole: a failed read leaves the stream where it stood, and every read that
// succeeds passes at least the length word.
bool ReadUnicode(kernel::cl_SerializeStream& stream, kernel::cl_UnicodeString& text) {
  int const before = stream.BytesLeft();
  if (before < 4) return false;
  stream >> text;
  return stream.BytesLeft() < before;
}

}  // namespace

// ---- root ----

// A node made before the library started (a tool, a test) still finds its property IDs.
cl_TreeRoot::cl_TreeRoot() { InitTreeProperties(); }

bool cl_TreeRoot::RegisterPlane(cl_PlaneNode& plane, int index) {
  // The index is the child slot that GetPlane later reads, so a negative one is refused before it
  // reaches the child list.
  if (index < 0) return false;
  return SetChildAt(&plane, index);
}

void cl_TreeRoot::UnregisterPlane(cl_PlaneNode& plane) {
  // Resize follows only a removal that succeeded; a plane that isn't a child of this root changes
  // nothing.
  if (RemoveChild(plane)) Resize();
}

cl_PlaneNode* cl_TreeRoot::GetPlane(int index) const {
  // A child of another class yields null rather than a wrongly typed pointer.
  return ::yarvo::DynamicCast<cl_PlaneNode>(GetChildAt(index));
}

void cl_TreeRoot::SetRunScript(char const* script) {
  // A null script is stored as an empty text, so the property exists after this call either way.
  SetValueString(ms_pScript, script ? script : "");
}

char const* cl_TreeRoot::GetRunScript() const { return GetValueString(ms_pScript); }

void cl_TreeRoot::SetOwnerID(int id) { SetValueInt(ms_pOwnerID, id); }

// An owner never set reads as 0, unlike the tree node's numbers, which read as -1.
int cl_TreeRoot::GetOwnerID() const { return IntOr(*this, ms_pOwnerID, 0); }

// ---- plane ----

cl_PlaneNode::cl_PlaneNode() = default;

bool cl_PlaneNode::RegisterNode(cl_TreeNode& node) { return AddChild(node); }

void cl_PlaneNode::UnregisterNode(cl_TreeNode& node) {
  if (RemoveChild(node)) Resize();
}

cl_TreeNode* cl_PlaneNode::GetNode(int index) const {
  return ::yarvo::DynamicCast<cl_TreeNode>(GetChildAt(index));
}

int cl_PlaneNode::GetTabstop(int index) const {
  // The range is tested before the cast to size_t. With two tab stops, indexes 0 and 1 give their
  // positions, while -1 and 2 both give -1.
  return index >= 0 && index < GetTabstopCnt() ? m_Tabstops[static_cast<std::size_t>(index)] : -1;
}

bool cl_PlaneNode::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Save(stream)) return false;
  // The count comes first because Load needs it to size the list and to find where the caption
  // begins.
  stream._LocalMapSaveSize(static_cast<unsigned>(m_Tabstops.size()));
  for (int32_t x : m_Tabstops) stream << x;
  stream << m_Caption;
  return true;
}

bool cl_PlaneNode::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Load(stream)) return false;
  unsigned const count = stream._LocalMapLoadSize();
  // The count is checked against the bytes left before memory is taken for it: 1000 tab stops need
  // 4000 bytes, so with 400 left the record is refused. The product is formed in 64 bits, because
  // a count of 0x40000000 times 4 would wrap to 0 in 32 bits and pass.
  if (count > static_cast<unsigned>(INT32_MAX) ||
      static_cast<long long>(count) * 4 > stream.BytesLeft())
    return false;
  std::vector<int32_t> tabstops(count);
  for (int32_t& x : tabstops) stream >> x;
  kernel::cl_UnicodeString caption;
  if (!ReadUnicode(stream, caption)) return false;
  // Tab stops and caption change together, after both were read. The core node's part has already
  // been loaded by then, even when this method returns false.
  m_Tabstops = std::move(tabstops);
  m_Caption = caption;
  return true;
}

// ---- tree node ----

cl_TreeNode::cl_TreeNode() { InitTreeProperties(); }

void cl_TreeNode::SetTexture(char const* name) { SetValueString(ms_pTexture, name ? name : ""); }
char const* cl_TreeNode::GetTexture() const { return GetValueString(ms_pTexture); }
void cl_TreeNode::SetTextPosition(int position) { SetValueInt(ms_pPos, position); }
// An unset property reads as -1, which keeps it apart from a stored 0; the other numeric getters
// of this class do the same.
int cl_TreeNode::GetTextPosition() const { return IntOr(*this, ms_pPos, -1); }
void cl_TreeNode::SetTextAlignment(int alignment) { SetValueInt(ms_pAlign, alignment); }
int cl_TreeNode::GetTextAlignment() const { return IntOr(*this, ms_pAlign, -1); }
void cl_TreeNode::SetTabIndex(int index) { SetValueInt(ms_pTab, index); }
int cl_TreeNode::GetTabIndex() const { return IntOr(*this, ms_pTab, -1); }
void cl_TreeNode::SetGamelogicType(int type) { SetValueInt(ms_pGLType, type); }
int cl_TreeNode::GetGamelogicType() const { return IntOr(*this, ms_pGLType, -1); }
void cl_TreeNode::SetGamelogicId(int id) { SetValueInt(ms_pGLId, id); }
int cl_TreeNode::GetGamelogicId() const { return IntOr(*this, ms_pGLId, -1); }

bool cl_TreeNode::AddNodeLink(cl_TreeNode& node) {
  AddLink(node);
  return true;
}

void cl_TreeNode::RemoveNodeLink(cl_TreeNode& node) {
  // Only an existing link is removed and followed by Resize; for a node that isn't linked the call
  // has no effect.
  if (!IsLink(node)) return;
  RemoveLink(node);
  Resize();
}

cl_TreeNode* cl_TreeNode::GetNodeLink(int index) const {
  return ::yarvo::DynamicCast<cl_TreeNode>(GetLinkAt(index));
}

bool cl_TreeNode::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Save(stream)) return false;
  stream << m_Text << m_bEnabled << m_IconID << m_Proto;
  return true;
}

bool cl_TreeNode::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Load(stream)) return false;
  kernel::cl_UnicodeString text;
  // The text has to be read first, since the bytes left are measured behind it. The 1 + 4 + 4 are
  // the enabled flag, the icon and the prototype, in the order Save writes them.
  if (!ReadUnicode(stream, text) || stream.BytesLeft() < 1 + 4 + 4) return false;
  bool enabled = true;
  int32_t icon = 0;
  int32_t proto = -1;
  stream >> enabled >> icon >> proto;
  m_Text = text;
  m_bEnabled = enabled;
  m_IconID = icon;
  m_Proto = proto;
  return true;
}

}  // namespace yarvo::orvelgameobjects
