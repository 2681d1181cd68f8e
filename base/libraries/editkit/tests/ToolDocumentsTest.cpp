// The tool's files and identifier lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ToolFixture.h"
#include "kernel/Core.h"
#include "editkit/Selection.h"
#include "playcore/SimWorld.h"
#include "playcore/WinContainer.h"
#include "playcore/Window.h"
#include "playcore/WindowManager.h"
#include "playcore/SimulationController.h"
#include "services/FileSerializeStream.h"
#include "services/Log.h"

namespace tooltest {

namespace {

using yarvo::kernel::cl_Array;
using yarvo::kernel::cl_String;

// Opens the tool's protected helpers to the tests.
struct cl_ToolProbe : cl_Tool {
  using cl_Tool::RecursiveMapGID;
};

// Runs the text overload of ConvertNodeIDString and copies the list into a std::vector, which
// gtest can compare and print. The converter's own return value goes out through `result` when a
// caller asks for it, because an empty list alone cannot tell an empty text from a null one.
std::vector<int> Ids(char const* text, bool* result = nullptr) {
  cl_Array<int> ids;
  bool converted = cl_Tool::ConvertNodeIDString(text, ids);
  if (result) *result = converted;
  std::vector<int> out;
  for (int i = 0; i < ids.GetSize(); ++i) out.push_back(ids[i]);
  return out;
}

// The error lines logged while `body` runs.
std::string ErrorsOf(std::function<void()> body) {
  // The capture is attached only while `body` runs, so errors logged earlier or later stay out of
  // the result. A failed ASSERT inside `body` leaves only `body`, so the Detach below still
  // happens.
  yarvo::services::cl_LogCapture capture;
  auto* log = yarvo::services::cl_LogSystem::GetInstance();
  log->Attach(&capture);
  body();
  log->Detach(&capture);
  std::string errors;
  for (auto const& record : capture.GetRecords())
    if (record.m_Level == yarvo::services::EN_LOG_LEVEL_ERROR) errors += record.m_Text + "\n";
  return errors;
}

}  // namespace

// Covers both directions of the text form. Pieces that give no usable number are dropped without
// failing the list: in "12,,0,x,34" the empty piece, the 0 and the x vanish and 12 and 34 remain.
// A number is read as far as its digits go, so "5abc" gives 5.
TEST(ToolIdentifierLists, TextTurnsIntoIdentifiersAndBack) {
  struct st_Case {
    char const* text;
    std::vector<int> ids;
  } const cases[] = {
      {"12,,0,x,34", {12, 34}},
      {"", {}},
      {"7", {7}},
      {"-3,5abc", {-3, 5}},
      // A piece of more than 30 characters ends the list with its first 30.
      {"5,000000000000000000000000000009999,8", {5, 9}},
      {"99999999999999999999,4", {4}},  // no int holds the first
  };
  // In the overlong case the first 30 characters are 29 zeros and one 9, hence the 9, and the 8
  // after it is never reached.
  for (auto const& c : cases) EXPECT_EQ(Ids(c.text), c.ids) << c.text;
  // Starts as true so that the false below can only have come from the conversion.
  bool result = true;
  EXPECT_TRUE(Ids(nullptr, &result).empty());
  EXPECT_FALSE(result);

  // The expansion appends and does not clear its target: an empty list leaves "x" as it was, and 5
  // and 7 then give "x5,7", with a comma between identifiers but none after the text already
  // there.
  cl_String out("x");
  cl_Tool::ExpandNodeIDsToString(cl_Array<int>(), out);
  EXPECT_STREQ(out.GetBuffer(), "x");
  cl_Array<int> ids;
  ids.Add(5);
  ids.Add(7);
  cl_Tool::ExpandNodeIDsToString(ids, out);
  EXPECT_STREQ(out.GetBuffer(), "x5,7");
}

// RecursiveMapGID renumbers the groups of a loaded tree, with the map carrying the numbers already
// replaced. Nodes that shared a group must still share one afterwards, different groups must stay
// apart, and -1, which stands for no group, must not be renumbered.
TEST(ToolIdentifierLists, SelectionGroupsOfAFileTakeFreshIdentifiers) {
  // One file: a group of two, a node of no group, a group of one.
  auto makeFile = [] {
    cl_SmartPointer<cl_CoreNode> root = new cl_CoreNode("Root");
    // The root holds group 3 as well, so together with the first child it forms the group of two.
    root->SetValueInt("SelectionGroupID", 3);
    for (int group : {3, -1, 4}) {
      cl_SmartPointer<cl_CoreNode> child = new cl_CoreNode();
      child->SetValueInt("SelectionGroupID", group);
      root->AddChild(*child);
    }
    return root;
  };
  cl_SmartPointer<cl_CoreNode> first = makeFile(), second = makeFile();
  // Each file needs a map of its own. With a shared one, group 3 of the second file would be found
  // as already replaced and would join the group of the first.
  std::map<int, int> firstMap, secondMap;
  cl_ToolProbe::RecursiveMapGID(*first, firstMap);
  cl_ToolProbe::RecursiveMapGID(*second, secondMap);
  auto group = [](cl_CoreNode* node) { return node->GetValueInt("SelectionGroupID"); };
  EXPECT_EQ(group(first), group(first->GetChildAt(0)));
  EXPECT_EQ(group(first->GetChildAt(1)), -1);
  EXPECT_NE(group(first), group(first->GetChildAt(2)));
  // Drawn from the tool's counter: the next identifier lies past them all.
  EXPECT_LT(group(second->GetChildAt(2)), cl_Tool::GetGroupID());
  // The second load shares no group with the first.
  for (int a : {group(first), group(first->GetChildAt(2))})
    for (int b : {group(second), group(second->GetChildAt(2))}) EXPECT_NE(a, b);
}

// An identifier that belongs to no node, here 999999, is skipped and leaves no null entry: three
// identifiers give two nodes, in the order of the text, and the conversion still reports success.
TEST_F(ToolTest, NodeIdentifierListsFindTheirNodes) {
  RunWithTool([](cl_TestGame&, cl_Tool& tool) {
    cl_CoreNode* options = tool.FindChild("Options");
    std::string text =
        std::to_string(options->GetUniqueID()) + ",999999," + std::to_string(tool.GetUniqueID());
    cl_Array<cl_CoreNode*> nodes;
    EXPECT_TRUE(cl_Tool::ConvertNodeIDString(text.c_str(), nodes));
    ASSERT_EQ(nodes.GetSize(), 2);
    EXPECT_EQ(nodes[0], options);
    EXPECT_EQ(nodes[1], &tool);
  });
}

TEST_F(ToolTest, DocumentsLoadOnlyAWorldAndKeepTheCurrentOneOnFailure) {
  RunWithTool([this](cl_TestGame& game, cl_Tool& tool) {
    game.SetValueString("SessionType", "LOCALHOST");
    game.AttachModule("SimulationController", "cl_SimulationController");
    auto* controller = yarvo::DynamicCast<yarvo::playcore::cl_SimulationController>(
        game.GetModuleByName("SimulationController"));
    ASSERT_TRUE(controller);
    // The test keeps its own reference, so the address compared further down still belongs to this
    // world after the controller has switched to another.
    cl_SmartPointer<yarvo::playcore::cl_SimWorld> current = new yarvo::playcore::cl_SimWorld();
    controller->AttachWorld(*current);

    {
      // A readable stream whose one object is a plain node. It gets past reading and fails on the
      // search for a world, while "broken.doc" fails earlier and logs a different message.
      cl_SmartPointer<cl_CoreNode> plain = new cl_CoreNode("NoWorld");
      yarvo::services::cl_FileSerializeStream stream;
      stream.AddSerializeable(*plain);
      ASSERT_TRUE(stream.Save("noworld.doc", 0));
    }
    WriteUserFile("broken.doc", "not a stream");
    EXPECT_NE(ErrorsOf([&] {
                EXPECT_FALSE(tool.LoadDocument("noworld.doc"));
              }).find("#E No world in file found !"),
              std::string::npos);
    EXPECT_NE(ErrorsOf([&] {
                EXPECT_FALSE(tool.LoadDocument("broken.doc"));
              }).find("#E Load Document failed: "),
              std::string::npos);
    // Both failed loads must leave the attached world in place, so a new world may replace it only
    // once the file has proved good.
    EXPECT_EQ(controller->GetWorld(), current.Get());

    {
      cl_SmartPointer<yarvo::playcore::cl_SimWorld> saved = new yarvo::playcore::cl_SimWorld();
      yarvo::services::cl_FileSerializeStream stream;
      stream.AddSerializeable(*saved);
      ASSERT_TRUE(stream.Save("world.doc", 0));
    }
    EXPECT_TRUE(tool.LoadDocument("world.doc"));
    ASSERT_TRUE(controller->GetWorld());
    EXPECT_NE(controller->GetWorld(), current.Get());
    // A loaded world remembers the file it came from in this property.
    EXPECT_STREQ(controller->GetWorld()->GetValueString("File Location"), "world.doc");
    controller->DeleteWorld();
  });
}

TEST_F(ToolTest, RawGUIFileAndParticleFilesGoToTheWriteRoot) {
  RunWithTool([this](cl_TestGame&, cl_Tool& tool) {
    // The name is lowercased and its extension replaced: "Main.GUI" is written as "main.raw".
    EXPECT_TRUE(tool.SaveGUIRaw("Main.GUI"));
    std::ifstream raw(m_User / "main.raw", std::ios::binary);
    ASSERT_TRUE(raw.good());
    // Built from iterators, the string keeps zero bytes, so the searches below cover the whole
    // file and do not end at the first zero.
    std::string bytes((std::istreambuf_iterator<char>(raw)), {});
    EXPECT_NE(bytes.find("class_name"), std::string::npos);
    cl_CoreNode* gui = yarvo::kernel::cl_Core::GetInstance()->FindNode("\\GUI");
    ASSERT_TRUE(gui);
    EXPECT_NE(bytes.find(gui->GetCreateStruct()->m_ClassName), std::string::npos);

    // No "\ParticleSystems": nothing written, nothing loaded.
    EXPECT_TRUE(tool.SaveAllPSObjects("systems.ps"));
    EXPECT_FALSE(std::filesystem::exists(m_User / "systems.ps"));
    // The preset 42 shows that a failed load neither clears the caller's list nor adds to it.
    std::vector<int> ids{42};
    EXPECT_NE(ErrorsOf([&] { tool.LoadPSObjects("systems.ps", ids); }).find("LoadPSObjects"),
              std::string::npos);
    EXPECT_EQ(ids, std::vector<int>{42});
  });
}

}  // namespace tooltest

namespace tooltest {

// Follows a window from a container through saving and two loads. Saving may take the window out
// of its container for a while, so its parent, position and z-order are checked afterwards; the
// loaded copies are checked for their offset, their missing parent and their groups.
TEST_F(ToolTest, SelectedGUIObjectsSaveTopLevelAndComeBackMovedInFreshGroups) {
  using yarvo::playcore::cl_WinContainer;
  using yarvo::playcore::cl_Window;
  RunWithTool([](cl_TestGame&, cl_Tool& tool) {
    auto* windows = yarvo::playcore::cl_WindowManager::GetInstance();
    cl_SmartPointer<cl_WinContainer> box(new cl_WinContainer(100, 100, 400, 300));
    ASSERT_TRUE(windows->Register(*box, -1, 0));
    cl_SmartPointer<cl_Window> saved(new cl_Window(10, 20, 50, 40));
    // A second window in the same container gives the z-order something to get wrong: with `saved`
    // alone, putting it back at another depth could go unnoticed.
    cl_SmartPointer<cl_Window> front(new cl_Window(0, 0, 5, 5));
    ASSERT_TRUE(box->Register(*saved, -1, 0, true));
    ASSERT_TRUE(box->Register(*front, -1, 0, true));
    saved->SetValueInt("SelectionGroupID", 5);
    int zBefore = -1;
    ASSERT_TRUE(box->GetZOrderValue(saved, zBefore));
    auto* selection = yarvo::DynamicCast<yarvo::editkit::cl_Selection>(tool.FindChild("Selection"));
    ASSERT_TRUE(selection);
    selection->AddObject(*saved);

    EXPECT_TRUE(tool.SaveSelectedGUIObjects("selected.gui"));
    // The saved window is back in its container, at its place and z-order.
    EXPECT_EQ(saved->GetParentWindow(), box.Get());
    EXPECT_EQ(saved->GetPosition().GetX(), 10);
    EXPECT_EQ(saved->GetPosition().GetY(), 20);
    int zAfter = -1;
    EXPECT_TRUE(box->GetZOrderValue(saved, zAfter));
    EXPECT_EQ(zAfter, zBefore);

    std::vector<int> first, second;
    // Loading the same file twice with the same offset shows that the groups are fresh for each
    // load and not merely different from the saved 5.
    tool.LoadGUIObjects("selected.gui", first, 5, 7);
    tool.LoadGUIObjects("selected.gui", second, 5, 7);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    // The lists hold unique identifiers, not pointers, so the copies are looked up through the
    // core.
    auto* a = yarvo::DynamicCast<cl_Window>(core->GetNodeByID(first[0]));
    auto* b = yarvo::DynamicCast<cl_Window>(core->GetNodeByID(second[0]));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetParentWindow(), nullptr);
    // The offset is added to the position inside the container, not to the one on screen: 10 + 5 =
    // 15 and 20 + 7 = 27, with the box's 100, 100 left out.
    EXPECT_EQ(a->GetPosition().GetX(), 15);
    EXPECT_EQ(a->GetPosition().GetY(), 27);
    EXPECT_NE(a->GetValueInt("SelectionGroupID"), 5);
    EXPECT_NE(a->GetValueInt("SelectionGroupID"), b->GetValueInt("SelectionGroupID"));

    // Anything but GUI elements selected: nothing written.
    selection->AddObject(*tool.FindChild("Options"));
    // The saved window is still selected beside "Options", so one unsuitable object refuses the
    // whole selection.
    EXPECT_FALSE(tool.SaveSelectedGUIObjects("other.gui"));
    selection->RemoveAllObjects();
    // The copies have no parent window and are therefore unregistered from the window manager one
    // by one, apart from the box.
    windows->Unregister(*a, true);
    windows->Unregister(*b, true);
    windows->Unregister(*box, true);
  });
}

}  // namespace tooltest
