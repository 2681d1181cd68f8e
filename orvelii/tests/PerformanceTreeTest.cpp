// The profiling and memory overlays: the table of a logger tree line by line, the cursor and
// its keys, the running log with its dump requests, the files under "trees/", and the memory
// snapshot key, on the stand-in renderer's main camera.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ModuleFixture.h"
#include "kernel/MemDump.h"
#include "orvelii/PerformanceTree.h"
#include "playcore/GameEvent.h"
#include "drawcore/ScreenText.h"
#include "services/MemLog.h"
#include "services/PerfLog.h"
#include "shellkit/LuaScriptMgr.h"
#include "shellkit/input/Device.h"

namespace {

using namespace yarvo;
using orvelii::cl_MemoryTreeCtrl;
using orvelii::cl_PerformceTreeCtrl;
using orvelii::cl_PreformanceTree;
using services::TREELOG;
using C = shellkit::cl_DeviceConstants;

// A node under the tree's current one, with its counts, left at once.
int Node(TREELOG& tree, char const* name, int time, int calls = 1, int allocs = 0) {
  int const node = tree.Enter(name);
  tree.Leave(node, time, allocs);
  // Time and allocations go in with the first visit only; the further ones add zeros, so only the
  // call count grows. Draw with 100 and 4 calls ends at time 100, calls 4.
  for (int i = 1; i < calls; ++i) {
    tree.Enter(name);
    tree.Leave(node, 0, 0);
  }
  return node;
}

// A name right-aligned in a field of the width, as "%48s" prints it.
std::string Right(std::string const& text, size_t width) {
  // Text at or beyond the width comes back whole, as a printf width pads but does not cut; the
  // test also keeps the unsigned subtraction from wrapping.
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

bool EndsWith(std::string const& text, std::string const& end) {
  // The size test must come first: with a shorter text the unsigned difference would wrap and
  // compare() would throw.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::vector<std::string> PerformanceLines(std::string const& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  // Blank lines stay in as empty strings, so an index counts every line of the table; a final
  // newline adds no extra entry, so the size is also the number of log lines written.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class PerformanceTree : public moduletest::ModuleFixture {
 protected:
  // A file that does not exist reads as an empty string, just like an empty one. Binary mode keeps
  // the "\r\n" that the tree files are compared with.
  std::string ReadWritten(std::string const& name) {
    std::ifstream in(m_Root / "user" / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The key travels as the input class of the attached input data, so a test can hand an overlay a
  // key press directly through InputEvent, with no device behind it.
  static cl_SmartPointer<playcore::cl_InputEvent> KeyPress(int key) {
    cl_SmartPointer<playcore::cl_InputEvent> event =
        new playcore::cl_InputEvent(nullptr, "", 1.0f, shellkit::EN_DEVICE_BUTTONPRESSED);
    event->m_spInputData = new shellkit::cl_DeviceInput();
    event->m_spInputData->SetInputClass(key);
    return event;
  }
};

TEST_F(PerformanceTree, TheTableOfANodeAndItsChildrenFollowsTheFormatsLineByLine) {
  // Root (no time of its own) -> Frame 300 (2 calls, 5 allocations), Draw 100, Idle 0;
  // Frame -> Think 120, Move 60.
  TREELOG tree;
  int const frame = tree.Enter("Frame");
  Node(tree, "Think", 120, 1, 3);
  Node(tree, "Move", 60);
  tree.Leave(frame, 300, 5);
  // A second visit to the same node with nothing to add: its calls become 2 while 300 and 5 stand.
  tree.Enter("Frame");
  tree.Leave(frame, 0, 0);
  Node(tree, "Draw", 100, 4);
  Node(tree, "Idle", 0);
  cl_PreformanceTree view(tree);

  // The root: no time, so its own share and its children's parent shares are 100, and the
  // "Missing" line too (not a division by zero).
  std::string text;
  view.GetText(text, 2048);
  std::vector<std::string> lines = PerformanceLines(text);
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines[0], "ID| Name                    | Time | Calls | Allocs | Parent %| Frame %");
  EXPECT_EQ(lines[1], " 0" + Right("(null)", 48) + "|       0\t |   0|     0 | 100.00|  0.00");
  EXPECT_EQ(lines[2], "");
  // "Frame %" is the share of the root's children together, 300 + 100 + 0 = 400: Frame has 300 /
  // 400 = 75, Draw 100 / 400 = 25.
  EXPECT_EQ(lines[3], " 1" + Right("Frame", 48) + "|     300\t |   2|     5 | 100.00|  75.00");
  EXPECT_EQ(lines[4], " 2" + Right("Draw", 48) + "|     100\t |   4|     0 | 100.00|  25.00");
  EXPECT_EQ(lines[5], " 3" + Right("Idle", 48) + "|       0\t |   1|     0 | 100.00|  0.00");
  // Missing is the node's own time less its children's: 0 - 400 = -400, which is -100 % of the
  // frame's 400.
  EXPECT_EQ(lines[6], Right("Missing:", 50) + "|    -400\t |   0|     0 | 100.00|  -100.00");
  EXPECT_EQ(lines[7], "");
  // Only the label is compared, 20 characters and ": " making 22; the figures behind it are left
  // open.
  EXPECT_EQ(lines[8].substr(0, 22), Right("Alloc Cnt", 20) + ": ");
  EXPECT_EQ(lines[9].substr(0, 22), Right("Free Cnt", 20) + ": ");
  EXPECT_EQ(lines[10].substr(0, 9), "Current: ");
  EXPECT_EQ(lines[11], " AllocPerf :       0,       0 : Frame:   0 %");

  // Frame: its own share of the frame (the root's children), its children's of it.
  view.Select(1);
  view.GetText(text, 2048);
  lines = PerformanceLines(text);
  EXPECT_EQ(lines[1], " 0" + Right("Frame", 48) + "|     300\t |   2|     5 | 100.00|  75.00");
  // Think is 120 of Frame's 300, so 40 %, and 120 of the whole 400, so 30 %. Missing below is 300
  // - 180 = 120, with the same shares.
  EXPECT_EQ(lines[3], " 1" + Right("Think", 48) + "|     120\t |   1|     3 | 40.00|  30.00");
  EXPECT_EQ(lines[4], " 2" + Right("Move", 48) + "|      60\t |   1|     0 | 20.00|  15.00");
  EXPECT_EQ(lines[5], Right("Missing:", 50) + "|     120\t |   0|     0 | 40.00|  30.00");

  // Each table appends its children's times to the node's file.
  EXPECT_EQ(ReadWritten("trees/Root.txt"),
            "Frame; 300; 2; Draw; 100; 4; Idle; 0; 1; Missing;-400\r\n");
  EXPECT_EQ(ReadWritten("trees/Frame.txt"), "Think; 120; 1; Move; 60; 1; Missing;120\r\n");
  // Asking for the text also writes: the same node read again leaves a second, identical record,
  // so the file checks depend on how many GetText calls came before.
  view.GetText(text, 2048);
  EXPECT_EQ(
      ReadWritten("trees/Frame.txt"),
      "Think; 120; 1; Move; 60; 1; Missing;120\r\nThink; 120; 1; Move; 60; 1; Missing;120\r\n");

  // Reset clears the counts; the tree and the cursor stay.
  view.Reset();
  EXPECT_EQ(view.GetCurrent(), frame);
  EXPECT_EQ(tree.GetNode(frame)->time, 0);
  EXPECT_EQ(tree.GetNode(frame)->childCount, 2);
}

TEST_F(PerformanceTree, TheCursorReachesNineteenOfTwentyFiveChildrenByKeyAndTheTableIsCut) {
  // The overlay shows the logger's global tree, so the nodes must go in there and not into a local
  // TREELOG as in the test above.
  TREELOG& tree = services::PERFORMACELOGGER::ms_LogTree;
  int const wide = tree.Enter("PerfTreeTestWide");
  // Names that live as long as the tree: the tree keeps the pointers.
  static std::vector<std::string> const names = [] {
    std::vector<std::string> made;
    for (int i = 1; i <= 25; ++i) made.push_back("Child" + std::to_string(i));
    return made;
  }();
  std::vector<int> children;
  for (int i = 1; i <= 25; ++i)
    children.push_back(Node(tree, names[static_cast<size_t>(i - 1)].c_str(), i));
  tree.Leave(wide, 1000, 0);
  // The global tree may already hold other children of the root, so the new node's place is looked
  // up, counted from 1 as the keys count.
  int wideIndex = 0;
  for (int i = 0; i < tree.GetNode(0)->childCount; ++i)
    if (tree.GetNode(0)->children[i] == wide) wideIndex = i + 1;
  ASSERT_GT(wideIndex, 0);
  // The key code below is worked out from the digit 1, so the place has to be one that a single
  // digit can name.
  ASSERT_LE(wideIndex, 9);

  StartRenderer();
  m_spGame->SetSettingInt("DEBUG", "PerformanceTreeSleep", 0);
  cl_SmartPointer<cl_PerformceTreeCtrl> overlay = new cl_PerformceTreeCtrl();
  m_spGame->AttachModule(cl_PerformceTreeCtrl::kModuleName, *overlay);
  ASSERT_NE(overlay->GetTree(), nullptr);
  cl_PreformanceTree& view = *overlay->GetTree();
  // The digit codes follow one another: place 3 gives the code of 1 plus 2, the key 3. The cursor
  // starts at the root and steps down to the wide node.
  EXPECT_EQ(overlay->InputEvent(KeyPress(C::DEVICEINPUT_KEYBOARD_1 + wideIndex - 1)),
            playcore::EVENT_CONSUMED);
  ASSERT_EQ(view.GetCurrent(), wide);

  // All 25 listed; the screen's table is cut to 2047 characters.
  std::string text;
  view.GetText(text, 100000);
  EXPECT_NE(text.find("25" + Right("Child25", 48)), std::string::npos);
  view.GetText(text, 2048);
  // 25 rows of more than 80 characters each, with the header, run past 2048; a bound of 2048
  // leaves 2047 characters and the terminator.
  EXPECT_EQ(text.size(), 2047u);

  // Digits 1 to 9 name the first nine children and the letter row goes on from there: Q is 10, W
  // 11, P 19. Children 20 to 25 are listed but have no key.
  struct st_Case {
    int m_Key;
    int m_Child;  // 0: stays
  } const cases[] = {
      {C::DEVICEINPUT_KEYBOARD_1, 1},  {C::DEVICEINPUT_KEYBOARD_9, 9},
      {C::DEVICEINPUT_KEYBOARD_Q, 10}, {C::DEVICEINPUT_KEYBOARD_W, 11},
      {C::DEVICEINPUT_KEYBOARD_P, 19},
  };
  for (st_Case const& c : cases) {
    EXPECT_EQ(overlay->InputEvent(KeyPress(c.m_Key)), playcore::EVENT_CONSUMED);
    EXPECT_EQ(view.GetCurrent(), children[static_cast<size_t>(c.m_Child - 1)]) << c.m_Child;
    // A leaf: a child key leaves the cursor, 0 goes back up.
    overlay->InputEvent(KeyPress(C::DEVICEINPUT_KEYBOARD_1));
    EXPECT_EQ(view.GetCurrent(), children[static_cast<size_t>(c.m_Child - 1)]);
    // Going back up also sets the start for the next case, which counts its child from the wide
    // node again.
    overlay->InputEvent(KeyPress(C::DEVICEINPUT_KEYBOARD_0));
    EXPECT_EQ(view.GetCurrent(), wide);
  }
  EXPECT_EQ(overlay->InputEvent(KeyPress(C::DEVICEINPUT_KEYBOARD_A)), playcore::EVENT_NOT_HANDLED);

  // After a physics frame the next idle turn shows the table and resets the tree.
  overlay->PhysicsFrame(0.0f, 0.1f);
  overlay->Idle(0.1f);
  ASSERT_NE(overlay->GetScreenText(), nullptr);
  std::string const shown = overlay->GetScreenText()->GetText();
  EXPECT_EQ(shown.substr(0, 2), "ID");
  // The node went in with 1000, so 0 shows that the idle turn cleared the counts after taking the
  // text.
  EXPECT_EQ(tree.GetNode(wide)->time, 0);
  m_spGame->DetachModule(cl_PerformceTreeCtrl::kModuleName);
}

TEST_F(PerformanceTree, TheLogGetsALineAtOnceThenEveryTwentySecondsAndADumpEveryEleventhLine) {
  StartRenderer();
  // The temporary stream closes at the end of the statement, so the old line is in the file before
  // the overlay is constructed.
  std::ofstream(m_Root / "user" / cl_PerformceTreeCtrl::kLogFile) << "old\n";
  cl_SmartPointer<cl_PerformceTreeCtrl> overlay = new cl_PerformceTreeCtrl();
  // The constructor alone empties the log, before the module is attached or initialised.
  EXPECT_EQ(ReadWritten(cl_PerformceTreeCtrl::kLogFile), "");
  m_spGame->AttachModule(cl_PerformceTreeCtrl::kModuleName, *overlay);
  // Attaching has initialised the overlay already; a second Init is refused.
  EXPECT_FALSE(overlay->Init(m_spGame));
  // Reads the file anew at each call while the overlay is still alive, so a line counts only once
  // it has reached the file.
  auto lines = [&] { return PerformanceLines(ReadWritten(cl_PerformceTreeCtrl::kLogFile)); };

  overlay->PhysicsFrame(0.0f, 5.0f);
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0].substr(0, 9), "0, 0, 0, ");
  EXPECT_EQ(overlay->GetNextDumpIndex(), 1);
  // Twenty seconds in steps of five: four frames keep the timer at 0 or above.
  for (int i = 0; i < 4; ++i) overlay->PhysicsFrame(0.0f, 5.0f);
  EXPECT_EQ(lines().size(), 1u);
  // Four steps bring the timer from 20 to exactly 0, which is not yet below it; this fifth one
  // takes it to -5 and the line is written.
  overlay->PhysicsFrame(0.0f, 5.0f);
  EXPECT_EQ(lines().size(), 2u);
  while (lines().size() < 11) overlay->PhysicsFrame(0.0f, 5.0f);
  EXPECT_EQ(overlay->GetNextDumpIndex(), 1);
  while (lines().size() < 12) overlay->PhysicsFrame(0.0f, 5.0f);
  EXPECT_EQ(overlay->GetNextDumpIndex(), 2);

  overlay->RenderFrame(2.5f, 0.25f);
  EXPECT_EQ(ReadWritten("RenderFrame.txt"), "Time: 2.500000 Delta: 0.250000");
  m_spGame->DetachModule(cl_PerformceTreeCtrl::kModuleName);
}

TEST_F(PerformanceTree, NamesUnderTreesArePlainAndWithoutTheRendererNoOverlayStarts) {
  // Letters, digits, '_', '-' and single dots stay, other characters become '_', and so does a dot
  // right after a kept dot. "..." gives "._.": the second dot is replaced, and the third then
  // follows '_' and stays. A null name, the root's, gives "Root".
  struct st_Case {
    char const* m_Name;
    char const* m_File;
  } const cases[] = {{nullptr, "Root"},
                     {"Sim_Update-2.x", "Sim_Update-2.x"},
                     {"../../etc/passwd", ".__.__etc_passwd"},
                     {"a b\\c:d", "a_b_c_d"},
                     {"...", "._."}};
  for (st_Case const& c : cases)
    EXPECT_EQ(cl_PreformanceTree::TreeFileName(c.m_Name), c.m_File) << c.m_File;

  TREELOG tree;
  Node(tree, "../../escape", 10);
  cl_PreformanceTree view(tree);
  // The file is named after the current node, so the cursor has to stand on the child; from the
  // root the table would go to Root.txt.
  view.Select(1);
  std::string text;
  view.GetText(text, 2048);
  EXPECT_TRUE(std::filesystem::exists(m_Root / "user" / "trees" / ".__.__escape.txt"));
  // Taken literally, the name would lead from user/trees two folders up, to this very place.
  EXPECT_FALSE(std::filesystem::exists(m_Root / "escape.txt"));

  // No renderer, no 2D layer: neither overlay initialises.
  cl_SmartPointer<cl_PerformceTreeCtrl> performance = new cl_PerformceTreeCtrl();
  EXPECT_FALSE(performance->Init(m_spGame));
  cl_SmartPointer<cl_MemoryTreeCtrl> memory = new cl_MemoryTreeCtrl();
  EXPECT_FALSE(memory->Init(m_spGame));
}

TEST_F(PerformanceTree, SpaceOnTheMemoryOverlayTakesASnapshotThenDumpsIt) {
  StartRenderer();
  cl_SmartPointer<cl_MemoryTreeCtrl> overlay = new cl_MemoryTreeCtrl();
  m_spGame->AttachModule(cl_MemoryTreeCtrl::kModuleName, *overlay);
  ASSERT_NE(overlay->GetScreenText(), nullptr);
  overlay->PhysicsFrame(0.0f, 0.1f);
  std::string text = overlay->GetScreenText()->GetText();
  // Only the closing hint is compared; the text before it just goes into the failure message.
  EXPECT_TRUE(EndsWith(text, "\n\nSPACE - do snapshot")) << text;
  EXPECT_EQ(overlay->InputEvent(KeyPress(C::DEVICEINPUT_KEYBOARD_SPACE)), playcore::EVENT_CONSUMED);
  EXPECT_TRUE(overlay->HasSnapShot());
  overlay->PhysicsFrame(0.0f, 0.1f);
  text = overlay->GetScreenText()->GetText();
  EXPECT_TRUE(EndsWith(text, "\n\nSPACE - dump snapshot")) << text;
  overlay->InputEvent(KeyPress(C::DEVICEINPUT_KEYBOARD_SPACE));
  // The second press uses the snapshot up, so the key alternates between taking one and dumping
  // it.
  EXPECT_FALSE(overlay->HasSnapShot());
  // Digits move the cursor but pass the key on.
  EXPECT_EQ(overlay->InputEvent(KeyPress(C::DEVICEINPUT_KEYBOARD_0)), playcore::EVENT_NOT_HANDLED);
  overlay->Disable();
  // Disabling hides the screen text but does not drop it, so it can still be asked for.
  EXPECT_FALSE(overlay->GetScreenText()->IsVisible());
  m_spGame->DetachModule(cl_MemoryTreeCtrl::kModuleName);
}

TEST_F(PerformanceTree, SStartsAndStopsTheGuiTestScriptOfTheDataPack) {
  std::filesystem::create_directories(m_Root / "data" / "scripts" / "Test");
  // The script has to lie in the test's own data root; copy_file throws if the data pack lacks it,
  // which fails the test here.
  std::filesystem::copy_file(
      std::filesystem::path(ORVELII_DATA_PACK_DIR) / "scripts" / "Test" / "GUITest.lua",
      m_Root / "data" / "scripts" / "Test" / "GUITest.lua");
  // Any instance left from before is dropped first, so a fresh script manager is registered, and
  // that before the overlay is attached.
  shellkit::cl_LuaScriptMgr::DestroyInstance();
  kernel::cl_Core::GetInstance()->RegisterNode(*shellkit::cl_LuaScriptMgr::GetInstance(),
                                               "\\ScriptMgr");
  StartRenderer();
  cl_SmartPointer<cl_PerformceTreeCtrl> overlay = new cl_PerformceTreeCtrl();
  m_spGame->AttachModule(cl_PerformceTreeCtrl::kModuleName, *overlay);
  EXPECT_EQ(overlay->InputEvent(KeyPress(C::DEVICEINPUT_KEYBOARD_S)), playcore::EVENT_CONSUMED);
  EXPECT_TRUE(overlay->IsGuiTestRunning());
  overlay->InputEvent(KeyPress(C::DEVICEINPUT_KEYBOARD_S));
  EXPECT_FALSE(overlay->IsGuiTestRunning());
  m_spGame->DetachModule(cl_PerformceTreeCtrl::kModuleName);
  // Unregistered before it is destroyed, so the node tree is not left with an entry for a dead
  // object.
  kernel::cl_Core::GetInstance()->UnregisterNode("\\ScriptMgr");
  shellkit::cl_LuaScriptMgr::DestroyInstance();
}

}  // namespace
