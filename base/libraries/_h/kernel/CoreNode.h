// A named node of the core's tree: a property holder with a parent, child slots and link slots.
// Children are owned (counted) by their parent; links are counted references to any shared
// object that is not a child. Slots may be empty after a removal; Resize closes the gaps.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "kernel/Array.h"
#include "kernel/PropertyHolder.h"
#include "kernel/SmartPointer.h"

namespace yarvo::kernel {

class cl_String;

class cl_CoreNode : public cl_PropertyHolder {
  YARVO_DECLARE_CLASS()
  friend class cl_Core;

 public:
  // Both take the next unique ID from the core and enter it in the core's ID table.
  cl_CoreNode();
  explicit cl_CoreNode(char const* name);
  // A copy has the source's name, properties (the map is shared, as holders share it) and
  // links, its own unique ID, no parent and no children: a child belongs to one parent.
  cl_CoreNode(cl_CoreNode const& other);
  // Takes the name, properties and links; keeps its own ID, parent and children.
  cl_CoreNode& operator=(cl_CoreNode const& other);
  ~cl_CoreNode() override;

  // The name; null when unnamed, or "(null)" when printable.
  char const* GetName(bool printable = false) const override;
  // A copy of the text; null clears the name.
  virtual void SetName(char const* name);
  // A hook for subclasses; the base does nothing and answers 0.
  virtual int ProcessCustomCommand(unsigned int command, void* data);

  int GetUniqueID() const { return m_UniqueID; }
  cl_CoreNode* GetParent() const { return m_pParent; }

  // ---- children (slot counts include empty slots) ----
  int GetChildCnt() const { return m_Children.GetSize(); }
  // Null for an empty slot and outside the slots.
  cl_CoreNode* GetChildAt(int index) const;
  // Moves the child here (from its old parent) into the first empty slot. False, with nothing
  // changed, when the child is this node or one of its ancestors (the tree would become a loop).
  bool AddChild(cl_CoreNode& child);
  // Puts the child (or nothing) into a slot, growing the slots; a null child in the last slot
  // cuts the empty slots at the end. False for a negative index or a child that would close a
  // loop.
  bool SetChildAt(cl_CoreNode* child, int index);
  // Empties the child's slot (the slot stays); false when it is not a child here.
  bool RemoveChild(cl_CoreNode& child);
  void RemoveAllChilds();
  // Leaves the parent.
  void Remove();

  // ---- links ----
  int GetLinkCnt() const { return m_Links.GetSize(); }
  cl_RootRef* GetLinkAt(int index) const;
  // Into the first empty slot, else appended; the same object may be linked more than once.
  bool AddLink(cl_RootRef& object);
  // After the last slot, whatever slots stand empty before it.
  void AppendLink(cl_RootRef& object);
  // Grows the slots as needed; a null object in the last slot cuts the empty slots at the end.
  // False for a negative index.
  bool SetLinkAt(int index, cl_RootRef* object);
  // Empties every slot that holds the object; true.
  bool RemoveLink(cl_RootRef& object);
  bool RemoveLinkAt(int index);
  bool RemoveAllLinks();
  // Appends each of the other node's link slots, empty ones included.
  void CopyAllLinks(cl_CoreNode const& other);
  // Room for this many link slots, so that appending up to them moves no slot; never shrinks.
  void ReserveLinks(int count);
  bool IsLink(cl_RootRef const& object) const;

  // ---- lookups; names compare ignoring ASCII case, unnamed nodes never match ----
  cl_CoreNode* FindChild(char const* name) const;
  // FindChild, then depth-first through the children in slot order.
  cl_CoreNode* FindChildDepth(char const* name) const;
  // The first linked core node of that name.
  cl_CoreNode* FindLink(char const* name) const;
  // A path relative to this node (a leading backslash is skipped; the empty path gives this
  // node); null when a component is missing.
  cl_CoreNode* FindNode(char const* path) const;
  int GetChildPos(char const* name) const;
  int GetChildPos(cl_CoreNode const* child) const;
  // The absolute path: "\Application\Game"; the unnamed root gives the empty text.
  bool GetPath(cl_String& out) const;
  // Walking up from the parent: the first ancestor of that class (a class handle,
  // st_ObjectCreateStruct::operator int) or derived from it, of exactly it, or of that exact
  // (case-sensitive) name.
  cl_CoreNode* GetNearestAncestorByType(int classHandle) const;
  cl_CoreNode* GetNearestAncestorByTypeExact(int classHandle) const;
  cl_CoreNode* GetNearestAncestorByName(char const* name) const;

  // cl_Core::RegisterNode relative to this node.
  bool RegisterNode(cl_CoreNode& node, char const* path, bool fastPath = false);

  // Removes the empty child and link slots, keeping the order of the others.
  void Resize();
  // Detaches and releases the whole subtree below this node and every link; slot counts stay.
  void CleanUpHierarchy();
  // A text dump of the subtree: name, properties, children, links (see CoreNode.cpp).
  void OutputHierarchy(int depth, cl_String& out) const;

  // After the properties: the name, then the child slots and the link slots as link IDs
  // (0 for an empty slot or a link that cannot be saved). A loaded node gets its saved shape
  // back, empty slots included, with the children re-parented to it.
  bool CollectObjects(cl_SerializeStream& stream) override;
  bool Save(cl_SerializeStream& stream) override;
  bool Load(cl_SerializeStream& stream) override;
  bool LinkObjects(cl_SerializeStream& stream) override;

 protected:
  void RegisterID();
  // Whether `node` is this node or one of its ancestors.
  bool IsSelfOrAncestor(cl_CoreNode const* node) const;
  // The slot that holds `child`, searched from `near` outwards; -1 when none.
  int ChildSlotNear(cl_CoreNode const* child, int near) const;

  cl_CoreNode* m_pParent = nullptr;  // not counted: the parent counts the child
  cl_Array<cl_SmartPointer<cl_CoreNode>> m_Children;
  cl_Array<cl_SmartPointer<cl_RootRef>> m_Links;
  std::unique_ptr<char[]> m_pName;  // null when unnamed
  int32_t m_UniqueID = 0;
  // The slot the parent last put this node in: a hint, checked against the parent's slots
  // before it is trusted (slots moved by other means leave it stale).
  int32_t m_ParentSlot = -1;

 private:
  struct st_NameIndex;

  // The first slot whose child has this name (ignoring ASCII case), -1 when none.
  int FindChildSlot(std::string_view name) const;
  // The node at a path of components below this node; on a missing component, null, with that
  // component in `missing` when given.
  cl_CoreNode* WalkPath(std::string_view path, std::string_view* missing) const;
  // Bookkeeping of the child slots, so that lookups by name and the search for a free slot do
  // not scan every child: one slot changed from `before` to `after`, or the slots were reshaped
  // as a whole (both helpers then start afresh when next needed).
  void ChildSlotChanged(int index, cl_CoreNode const* before, cl_CoreNode const* after);
  void ChildSlotsReshaped();
  // The first empty slot, -1 when none.
  int TakeFreeChildSlot();

  // Built when a lookup by name first meets many children, then kept up to date; null until then.
  mutable std::unique_ptr<st_NameIndex> m_pNameIndex;
  // Empty child slots as a min-heap, possibly with stale entries (checked when taken); when not
  // known, the next search rebuilds it with one pass over the slots.
  std::vector<int> m_FreeChildSlots;
  bool m_bFreeChildSlotsKnown = true;
};

}  // namespace yarvo::kernel
