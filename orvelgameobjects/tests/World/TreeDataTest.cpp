// The HUD's tree data: planes at fixed indices of a root, nodes in a plane, links between nodes,
// the property defaults the widget relies on, and the record of each class.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kernel/Core.h"
#include "kernel/PropertyID.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "orvelgameobjects/TreeData.h"
#include "services/MemStream.h"

namespace yarvo::orvelgameobjects {
namespace {

using Bytes = std::vector<unsigned char>;

// Writes root as the one object of a fresh stream and returns a copy of all the bytes, so that two
// trees can be compared byte for byte. A failed save is reported by EXPECT_TRUE but does not stop
// the test; the caller still gets whatever was written.
Bytes SaveRoot(cl_TreeRoot& root, unsigned flags = kernel::EN_SERIALIZE_SAVEGAME) {
  kernel::cl_SerializeStream out;
  out.SetSerializeFlags(flags);
  out.AddSerializeable(root);
  services::cl_MemStream memory;
  EXPECT_TRUE(out.Save(memory));
  return {memory.GetData(), memory.GetData() + memory.GetSize()};
}

// Builds a new tree on each call. The answer is null when the stream yields no object at all, or
// when its first object is no cl_TreeRoot, so success is judged by what the stream holds after
// Load.
cl_SmartPointer<cl_TreeRoot> LoadRoot(Bytes const& bytes) {
  services::cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()));
  kernel::cl_SerializeStream in;
  in.Load(source);
  if (in.GetSerializeableCnt() < 1) return nullptr;
  return DynamicCast<cl_TreeRoot>(in.GetSerializeable(0));
}

TEST(TreeData, PropertyIDsAreMadeOnceWhenTheLibraryStarts) {
  ASSERT_TRUE(InitLib(*kernel::cl_Core::GetInstance()));
  auto* ids = kernel::cl_PropertyIDFactory::GetInstance();
  // The table copies the pointers' values as they are now, so it has to be built after InitLib has
  // set them.
  std::vector<std::pair<kernel::cl_PropertyID const*, char const*>> const statics = {
      {cl_TreeRoot::ms_pScript, "Script"},   {cl_TreeRoot::ms_pOwnerID, "OwnerID"},
      {cl_TreeNode::ms_pTexture, "Texture"}, {cl_TreeNode::ms_pPos, "Pos"},
      {cl_TreeNode::ms_pAlign, "Align"},     {cl_TreeNode::ms_pTab, "Tab"},
      {cl_TreeNode::ms_pGLType, "GLType"},   {cl_TreeNode::ms_pGLId, "GLId"},
      {cl_TreeNode::ms_pText, "Text"}};
  for (auto const& [id, name] : statics) {
    ASSERT_NE(id, nullptr) << name;
    // Asking the factory for the name gives the very same object, which lets property IDs be
    // compared by pointer.
    EXPECT_EQ(id, ids->GetPropertyID(name)) << name;
  }
  // Kept from the first InitLib: a second call must leave the pointer unchanged, or IDs held
  // elsewhere would no longer match.
  kernel::cl_PropertyID const* pos = cl_TreeNode::ms_pPos;
  ASSERT_TRUE(InitLib(*kernel::cl_Core::GetInstance()));
  EXPECT_EQ(cl_TreeNode::ms_pPos, pos);
  EXPECT_TRUE(ExitLib());
}

TEST(TreeData, FreshNodesAndIndicesAtTheCountAnswerTheirDefaults) {
  cl_SmartPointer<cl_TreeNode> node = new cl_TreeNode();
  // The numeric hints read -1 while unset, which leaves 0 free as a real value. The icon ID and
  // the root's owner ID start at 0 instead.
  EXPECT_EQ(node->GetTextPosition(), -1);
  EXPECT_EQ(node->GetTextAlignment(), -1);
  EXPECT_EQ(node->GetTabIndex(), -1);
  EXPECT_EQ(node->GetGamelogicType(), -1);
  EXPECT_EQ(node->GetGamelogicId(), -1);
  EXPECT_EQ(node->GetTexture(), nullptr);
  EXPECT_TRUE(node->GetText().IsEmpty());
  EXPECT_TRUE(node->IsEnabled());
  EXPECT_EQ(node->GetGameObjectIconID(), 0);
  EXPECT_EQ(node->GetGameObjectProto(), -1);
  EXPECT_EQ(node->GetNodeLinkCnt(), 0);
  EXPECT_EQ(node->GetNodeLink(0), nullptr);

  cl_SmartPointer<cl_TreeRoot> root = new cl_TreeRoot();
  EXPECT_EQ(root->GetOwnerID(), 0);
  EXPECT_EQ(root->GetPlaneCnt(), 0);
  EXPECT_EQ(root->GetPlane(0), nullptr);

  cl_SmartPointer<cl_PlaneNode> plane = new cl_PlaneNode();
  plane->AddTabstop(40);
  EXPECT_EQ(plane->GetTabstop(0), 40);
  // With one stop the count is 1, the first index past the end. Stops may themselves be negative,
  // so -1 alone does not prove that an index was out of range; compare it with the count.
  EXPECT_EQ(plane->GetTabstop(plane->GetTabstopCnt()), -1);
  EXPECT_EQ(plane->GetTabstop(-1), -1);
  EXPECT_EQ(plane->GetNode(plane->GetNodeCnt()), nullptr);

  // A negative index is refused before any slot is made, so the count stays 0.
  EXPECT_FALSE(root->RegisterPlane(*plane, -1));
  EXPECT_EQ(root->GetPlaneCnt(), 0);
  // Registering at 3 in an empty root makes slots 0 to 3, the first three of them null. The count
  // is therefore one past the highest index used, not the number of planes.
  ASSERT_TRUE(root->RegisterPlane(*plane, 3));
  EXPECT_EQ(root->GetPlaneCnt(), 4);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(root->GetPlane(i), nullptr) << i;
  EXPECT_EQ(root->GetPlane(3), plane.Get());
  EXPECT_EQ(root->GetPlane(4), nullptr);
  EXPECT_EQ(plane->GetParent(), root.Get());

  // A plane registered where another stands takes its place; unregistering closes the gaps.
  cl_SmartPointer<cl_PlaneNode> other = new cl_PlaneNode();
  ASSERT_TRUE(root->RegisterPlane(*other, 3));
  EXPECT_EQ(root->GetPlane(3), other.Get());
  // The displaced plane loses its parent but lives on through the test's smart pointer, so it can
  // be registered again below.
  EXPECT_EQ(plane->GetParent(), nullptr);
  ASSERT_TRUE(root->RegisterPlane(*plane, 5));
  // Before this call slot 3 holds other and slot 5 holds plane. Removing other also drops the
  // empty slots 0, 1, 2 and 4, so plane moves from 5 to 0: a plane index does not survive an
  // unregistration.
  root->UnregisterPlane(*other);
  EXPECT_EQ(root->GetPlaneCnt(), 1);
  EXPECT_EQ(root->GetPlane(0), plane.Get());
}

TEST(TreeData, UnregisteringAndUnlinkingCloseTheGaps) {
  cl_SmartPointer<cl_PlaneNode> plane = new cl_PlaneNode();
  // These smart pointers keep each node alive after its plane lets go of it; nodes[0] is used
  // again below as the source of the links.
  std::vector<cl_SmartPointer<cl_TreeNode>> nodes;
  for (int i = 0; i < 3; ++i) {
    nodes.push_back(new cl_TreeNode());
    nodes.back()->SetGamelogicId(i);
    ASSERT_TRUE(plane->RegisterNode(*nodes.back()));
  }
  plane->UnregisterNode(*nodes[0]);
  ASSERT_EQ(plane->GetNodeCnt(), 2);
  EXPECT_EQ(plane->GetNode(0), nodes[1].Get());
  EXPECT_EQ(plane->GetNode(1), nodes[2].Get());
  EXPECT_EQ(plane->GetNode(2), nullptr);

  cl_TreeNode& from = *nodes[0];
  EXPECT_TRUE(from.AddNodeLink(*nodes[1]));
  EXPECT_TRUE(from.AddNodeLink(*nodes[2]));
  // The link to nodes[2] moves from index 1 to 0, so code that removes links while counting
  // upwards would skip one.
  from.RemoveNodeLink(*nodes[1]);
  ASSERT_EQ(from.GetNodeLinkCnt(), 1);
  EXPECT_EQ(from.GetNodeLink(0), nodes[2].Get());
  // A link that is no tree node is there but reads as none.
  cl_SmartPointer<cl_PlaneNode> stranger = new cl_PlaneNode();
  // AddLink accepts an object that is no tree node, and the node link count includes it. A loop up
  // to GetNodeLinkCnt must therefore expect null entries.
  from.AddLink(*stranger);
  EXPECT_EQ(from.GetNodeLinkCnt(), 2);
  EXPECT_EQ(from.GetNodeLink(1), nullptr);
}

// A tree as an office tree fills it: two planes, nodes with text, hints and links. Save, load,
// save: the same bytes, and the loaded tree answers alike.
TEST(TreeData, ATreeRoundTripsThroughASavegame) {
  cl_SmartPointer<cl_TreeRoot> root = new cl_TreeRoot();
  root->SetOwnerID(41);
  root->SetRunScript("Offices.lua");
  cl_SmartPointer<cl_PlaneNode> top = new cl_PlaneNode();
  cl_SmartPointer<cl_PlaneNode> low = new cl_PlaneNode();
  // Slot 1 is left empty on purpose: the save has to keep the gap, or the upper plane would come
  // back at another index.
  root->RegisterPlane(*top, 2);
  root->RegisterPlane(*low, 0);
  top->SetCaption(kernel::cl_UnicodeString(u"Rat"));
  top->AddTabstop(10);
  top->AddTabstop(-5);
  cl_SmartPointer<cl_TreeNode> mayor = new cl_TreeNode();
  mayor->SetText(kernel::cl_UnicodeString(u"Bürgermeister"));
  mayor->SetTexture("office_mayor");
  mayor->SetTextAlignment(4);
  mayor->SetGamelogicType(2);
  mayor->SetGameObjectIconID(17);
  mayor->SetGameObjectProto(5);
  // Set against the default of true, so a flag lost in the save would show.
  mayor->SetEnabled(false);
  top->RegisterNode(*mayor);
  cl_SmartPointer<cl_TreeNode> clerk = new cl_TreeNode();
  clerk->SetTabIndex(1);
  low->RegisterNode(*clerk);
  // The link crosses from plane 0 to plane 2, so loading has to restore a reference to an object
  // owned by another plane.
  clerk->AddNodeLink(*mayor);

  Bytes const first = SaveRoot(*root);
  cl_SmartPointer<cl_TreeRoot> loaded = LoadRoot(first);
  ASSERT_NE(loaded, nullptr);
  // Equal bytes also cover fields that no getter below asks for. The getters are still needed,
  // since a field left out of both saves would compare equal.
  EXPECT_EQ(SaveRoot(*loaded), first);
  EXPECT_EQ(loaded->GetOwnerID(), 41);
  EXPECT_STREQ(loaded->GetRunScript(), "Offices.lua");
  ASSERT_EQ(loaded->GetPlaneCnt(), 3);
  EXPECT_EQ(loaded->GetPlane(1), nullptr);
  cl_PlaneNode* plane = loaded->GetPlane(2);
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(plane->GetCaption(), kernel::cl_UnicodeString(u"Rat"));
  ASSERT_EQ(plane->GetTabstopCnt(), 2);
  EXPECT_EQ(plane->GetTabstop(1), -5);
  cl_TreeNode* node = plane->GetNode(0);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->GetText(), kernel::cl_UnicodeString(u"Bürgermeister"));
  EXPECT_STREQ(node->GetTexture(), "office_mayor");
  EXPECT_EQ(node->GetTextAlignment(), 4);
  EXPECT_EQ(node->GetTextPosition(), -1);
  EXPECT_EQ(node->GetGamelogicType(), 2);
  EXPECT_EQ(node->GetGameObjectIconID(), 17);
  EXPECT_EQ(node->GetGameObjectProto(), 5);
  EXPECT_FALSE(node->IsEnabled());
  ASSERT_NE(loaded->GetPlane(0), nullptr);
  cl_TreeNode* linked = loaded->GetPlane(0)->GetNode(0);
  ASSERT_NE(linked, nullptr);
  EXPECT_EQ(linked->GetTabIndex(), 1);
  // Compared by pointer: the link must lead to the node that stands in plane 2, not to a second
  // copy of it.
  EXPECT_EQ(linked->GetNodeLink(0), node);
}

// The plane's own bytes follow the core node's record: the tab stops (a tagged count, 4 bytes
// each), the caption; the node's: text, enabled, icon ID, prototype. A count beyond the bytes
// left fails the record whole: the loaded tree has no such plane or node.
TEST(TreeData, OwnRecordsAreCheckedAgainstTheBytesLeft) {
  cl_SmartPointer<cl_TreeRoot> root = new cl_TreeRoot();
  cl_SmartPointer<cl_PlaneNode> plane = new cl_PlaneNode();
  plane->AddTabstop(7);
  plane->SetCaption(kernel::cl_UnicodeString(u"A"));
  root->RegisterPlane(*plane, 0);
  cl_SmartPointer<cl_TreeNode> node = new cl_TreeNode();
  node->SetText(kernel::cl_UnicodeString(u"B"));
  node->SetGameObjectIconID(9);
  plane->RegisterNode(*node);

  Bytes const bytes = SaveRoot(*root, kernel::EN_SERIALIZE_DEFAULT);
  // Numbers are stored low byte first. The count's top byte holds the tag 0xCA and its lower bytes
  // the 1.
  Bytes const planeOwn = {
      0x01, 0x00, 0x00, 0xCA,  // one tab stop (tagged count)
      0x07, 0x00, 0x00, 0x00,  //   x 7
      0x01, 0x00, 0x00, 0x00,  // caption: one unit
      0x41, 0x00,              //   'A'
  };
  Bytes const nodeOwn = {
      0x01, 0x00, 0x00, 0x00,  // text: one unit
      0x42, 0x00,              //   'B'
      0x01,                    // enabled
      0x09, 0x00, 0x00, 0x00,  // icon ID 9
      0xFF, 0xFF, 0xFF, 0xFF,  // prototype -1
  };
  // The records are found by their content, so the test does not depend on how many bytes precede
  // them. Both searches must succeed before their positions are used as offsets for the patches
  // below.
  auto const planeAt = std::search(bytes.begin(), bytes.end(), planeOwn.begin(), planeOwn.end());
  auto const nodeAt = std::search(bytes.begin(), bytes.end(), nodeOwn.begin(), nodeOwn.end());
  ASSERT_NE(planeAt, bytes.end());
  ASSERT_NE(nodeAt, bytes.end());
  // The untouched bytes must load whole; only then can a missing plane or node below be put down
  // to the patched bytes.
  ASSERT_NE(LoadRoot(bytes), nullptr);
  ASSERT_NE(LoadRoot(bytes)->GetPlane(0), nullptr);
  EXPECT_NE(LoadRoot(bytes)->GetPlane(0)->GetNode(0), nullptr);

  Bytes manyTabs = bytes;
  std::size_t const count = static_cast<std::size_t>(planeAt - bytes.begin());
  // Only the two low bytes change, giving FF FF 00 CA, so the tag stays valid and the size check
  // is what fails: 65,535 stops of 4 bytes would need 262,140 bytes.
  manyTabs[count] = manyTabs[count + 1] = 0xFF;  // 65,535 tab stops, more than the stream holds
  cl_SmartPointer<cl_TreeRoot> loaded = LoadRoot(manyTabs);
  ASSERT_NE(loaded, nullptr);
  // The root itself still loads; the failure is confined to the plane's record.
  EXPECT_EQ(loaded->GetPlane(0), nullptr);

  // Starts again from the good bytes, so the tab stop count is intact and the text length is the
  // only damage.
  Bytes longText = bytes;
  // The second byte of the length turns 01 00 00 00 into 01 40 00 00, which is 0x4001 or 16,385
  // units, 32,770 bytes at two per unit.
  longText[static_cast<std::size_t>(nodeAt - bytes.begin()) + 1] =
      0x40;  // a text longer than the stream
  loaded = LoadRoot(longText);
  ASSERT_NE(loaded, nullptr);
  // The plane has to survive this time: a bad node record costs the tree that node, not the plane
  // holding it.
  ASSERT_NE(loaded->GetPlane(0), nullptr);
  EXPECT_EQ(loaded->GetPlane(0)->GetNode(0), nullptr);
}

}  // namespace
}  // namespace yarvo::orvelgameobjects
