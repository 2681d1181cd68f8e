// The node tree browser: the lines of the kernel's node tree with properties and links, opening
// and closing by line, the path to a node opened and closed again, the line info of a property
// line, and the overlay's cursor, shown lines and bar under keys the test holds.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ModuleFixture.h"
#include "drawcore/Object2D.h"
#include "drawcore/ScreenText.h"
#include "drawcore/VectorProperty.h"
#include "kernel/Core.h"
#include "orvelii/TreeView.h"
#include "playcore/PropertyGraph.h"
#include "playcore/SimObject.h"
#include "playcore/SimWorld.h"
#include "shellkit/input/Device.h"

namespace {

using namespace yarvo;
using kernel::cl_CoreNode;
using orvelii::cl_TreeView;
using orvelii::cl_TreeViewController;
using C = shellkit::cl_DeviceConstants;

// A number as the view writes it.
std::string Num(float value) {
  kernel::cl_String text;
  text += value;
  return text.GetBuffer();
}

std::vector<std::string> TreeViewLines(std::string const& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// "\TreeTest" with four properties, children Alpha (with Deep) and Beta, links to "\TreeOther"
// and to an object that is no node; "\TreeOther" beside it.
class TreeView : public moduletest::ModuleFixture {
 protected:
  void SetUp() override {
    ModuleFixture::SetUp();
    auto* core = kernel::cl_Core::GetInstance();
    m_spTest = Node("TreeTest");
    m_spOther = Node("TreeOther");
    ASSERT_TRUE(core->RegisterNode(*m_spTest, "\\TreeTest"));
    ASSERT_TRUE(core->RegisterNode(*m_spOther, "\\TreeOther"));
    m_spTest->SetValueFloat("Speed", 2.5f);
    m_spTest->SetValueString("Label", "abc");
    drawcore::cl_VectorProperty::SetValueVector(*m_spTest, "Pos", {1.0f, 2.0f, 3.0f});
    m_spTest->SetValueUnicodeString("Title", u"x");
    m_spAlpha = Node("Alpha");
    m_spAlpha->AddChild(*Node("Deep"));
    m_spTest->AddChild(*m_spAlpha);
    m_spTest->AddChild(*Node("Beta"));
    m_spTest->AddLink(*m_spOther);
    m_spPlain = new cl_RootRef();
    m_spTest->AddLink(*m_spPlain);
    m_View.Init();
    m_View.SetShowProperties(true);
    m_View.Rebuild();
  }
  void TearDown() override {
    m_View.Exit();
    auto* core = kernel::cl_Core::GetInstance();
    core->UnregisterNode(*m_spTest);
    core->UnregisterNode(*m_spOther);
    m_spTest = m_spOther = m_spAlpha = nullptr;
    m_spPlain = nullptr;
    ModuleFixture::TearDown();
  }
  static cl_SmartPointer<cl_CoreNode> Node(char const* name) {
    cl_SmartPointer<cl_CoreNode> node = new cl_CoreNode();
    node->SetName(name);
    return node;
  }
  // The line whose text (indentation included) is `text`, -1 when none.
  int LineOf(std::string const& text) {
    std::vector<std::string> const lines = TreeViewLines(m_View.GetText());
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == text) return static_cast<int>(i);
    return -1;
  }
  // The lines from `first` on, `count` of them.
  std::vector<std::string> From(int first, int count) {
    std::string out;
    m_View.GetLines(first, out, count);
    return TreeViewLines(out);
  }

  cl_SmartPointer<cl_CoreNode> m_spTest, m_spOther, m_spAlpha;
  cl_SmartPointer<cl_RootRef> m_spPlain;
  cl_TreeView m_View;
};

TEST_F(TreeView, AnOpenedNodeListsItsPropertiesChildrenAndNodeLinksIndentedByLevel) {
  int const closed = LineOf("   TreeTest");
  ASSERT_GT(closed, 0);
  EXPECT_EQ(LineOf("   TreeOther"), closed + 1) << "registered after it, closed";
  EXPECT_EQ(m_View.ExpandTo(m_spTest), closed);
  std::vector<std::string> lines = From(closed, 9);
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], "   TreeTest");
  // The properties in the holder's order, at the node's level.
  std::set<std::string> const properties(lines.begin() + 1, lines.begin() + 5);
  std::set<std::string> const expected = {
      "    +Speed : " + Num(2.5f), "    +Label : abc",
      "    +Pos : " + Num(1.0f) + ", " + Num(2.0f) + ", " + Num(3.0f),
      "    +Title : ",  // neither a number, a text nor a vector
  };
  EXPECT_EQ(properties, expected);
  EXPECT_EQ(lines[5], "      Alpha");
  EXPECT_EQ(lines[6], "      Beta");
  EXPECT_EQ(lines[7], "    ->TreeOther");  // the link that is no node is left out
  EXPECT_EQ(lines[8], "   TreeOther");

  // A property line names its property, trimmed; other lines their node only.
  int const label = LineOf("    +Label : abc");
  cl_CoreNode* node = nullptr;
  kernel::cl_String property;
  ASSERT_TRUE(m_View.GetLineInfo(label, node, property));
  EXPECT_EQ(node, m_spTest.Get());
  EXPECT_STREQ(property.GetBuffer(), "Label");
  ASSERT_TRUE(m_View.GetLineInfo(closed + 5, node, property));
  EXPECT_EQ(node, m_spAlpha.Get());
  EXPECT_TRUE(property.IsEmpty());
  EXPECT_FALSE(m_View.GetLineInfo(m_View.GetLineCount(), node, property));
  EXPECT_EQ(m_View.GetLineText(m_View.GetLineCount()), nullptr);
  std::string none;
  m_View.GetLines(m_View.GetLineCount(), none, 3);
  EXPECT_TRUE(none.empty());
}

TEST_F(TreeView, ToggleOpensAChildAndClosesFromAnyLineOfAnOpenNode) {
  int const test = m_View.ExpandTo(m_spTest);
  int const alpha = LineOf("      Alpha");
  EXPECT_EQ(m_View.Toggle(alpha), alpha);
  m_View.Rebuild();
  EXPECT_EQ(From(alpha, 2), std::vector<std::string>({"      Alpha", "         Deep"}));
  // From a property line of TreeTest: TreeTest closes, the cursor goes to its line.
  int const speed = LineOf("    +Label : abc");
  EXPECT_EQ(m_View.Toggle(speed), test);
  m_View.Rebuild();
  EXPECT_EQ(LineOf("      Alpha"), -1);
  EXPECT_EQ(LineOf("   TreeTest"), test);
  // Opened again, its children start closed.
  m_View.Toggle(test);
  m_View.Rebuild();
  EXPECT_EQ(LineOf("         Deep"), -1);
  // Past the table: the last line, nothing changes.
  int const count = m_View.GetLineCount();
  EXPECT_EQ(m_View.Toggle(count), count - 1);
  EXPECT_EQ(m_View.Toggle(-1), count - 1);
  m_View.Rebuild();
  EXPECT_EQ(m_View.GetLineCount(), count);
}

TEST_F(TreeView, ReturnOnTheArrowOfAnOpenLinkClosesTheNodeAboveIt) {
  int const test = m_View.ExpandTo(m_spTest);
  int const link = LineOf("    ->TreeOther");
  m_View.Toggle(link);
  m_View.Rebuild();
  EXPECT_EQ(From(link, 2), std::vector<std::string>({"    ->", "      TreeOther"}));
  EXPECT_EQ(m_View.Toggle(link), test);
  m_View.Rebuild();
  EXPECT_EQ(LineOf("    ->TreeOther"), -1);
  EXPECT_EQ(LineOf("   TreeTest"), test);
}

TEST_F(TreeView, ExpandToTwiceOpensThenClosesAndAnotherNodeClosesThePathBefore) {
  cl_CoreNode* deep = m_spAlpha->GetChildAt(0);
  int const line = m_View.ExpandTo(deep);
  EXPECT_EQ(line, LineOf("         Deep"));
  EXPECT_GT(line, 0);
  EXPECT_EQ(m_View.ExpandTo(deep), LineOf("   TreeTest"));
  EXPECT_EQ(LineOf("         Deep"), -1);
  EXPECT_EQ(LineOf("      Alpha"), -1);
  // Opening another path first closes the remembered one.
  m_View.ExpandTo(deep);
  m_View.ExpandTo(m_spOther);
  EXPECT_EQ(LineOf("      Alpha"), -1);
  EXPECT_EQ(m_View.ExpandTo(nullptr), 0);
}

// The overlay on the stand-in renderer's main camera, keys held as the test says.
class TreeViewOverlay : public TreeView {
 protected:
  void SetUp() override {
    TreeView::SetUp();
    // The graph keeps its samples in a table of the game database.
    MakeDatabase("CREATE TABLE Empty (ID INTEGER PRIMARY KEY);\n");
    StartRenderer();
    m_spGraphs = new playcore::cl_PropertyGraphManager();
    m_spGame->AttachModule("TreeGraphCtrl", *m_spGraphs);
    m_spOverlay = new cl_TreeViewController();
    m_spOverlay->SetKeyState([this](int key) { return m_Held.count(key) > 0; });
    m_spGame->AttachModule(cl_TreeViewController::kModuleName, *m_spOverlay);
    ASSERT_NE(m_spOverlay->GetBar(), nullptr);
    m_spOverlay->Show(true);
  }
  void TearDown() override {
    m_spGame->DetachModule(cl_TreeViewController::kModuleName);
    m_spGame->DetachModule("TreeGraphCtrl");
    m_spOverlay = nullptr;
    m_spGraphs = nullptr;
    TreeView::TearDown();
  }
  // One frame with the keys held, then one without.
  void Press(std::set<int> keys) {
    m_Held = std::move(keys);
    m_spOverlay->RenderFrame(0.0f, 0.0f);
    m_Held.clear();
    m_spOverlay->RenderFrame(0.0f, 0.0f);
  }
  float BarY() {
    float x, y, w, h;
    m_spOverlay->GetBar()->GetRect(x, y, w, h);
    return y;
  }

  cl_SmartPointer<playcore::cl_PropertyGraphManager> m_spGraphs;
  cl_SmartPointer<cl_TreeViewController> m_spOverlay;
  std::set<int> m_Held;
};

TEST_F(TreeViewOverlay, TheCursorMovesOncePerPressOrEveryFrameWithShiftAndStaysInTheTable) {
  Press({C::DEVICEINPUT_KEYBOARD_UP});
  EXPECT_EQ(m_spOverlay->GetCursor(), 0);
  Press({C::DEVICEINPUT_KEYBOARD_DOWN});
  EXPECT_EQ(m_spOverlay->GetCursor(), 1);
  // Held without Shift: once; with Shift: every frame.
  m_Held = {C::DEVICEINPUT_KEYBOARD_DOWN};
  for (int i = 0; i < 3; ++i) m_spOverlay->RenderFrame(0.0f, 0.0f);
  EXPECT_EQ(m_spOverlay->GetCursor(), 2);
  m_Held = {C::DEVICEINPUT_KEYBOARD_DOWN, C::DEVICEINPUT_KEYBOARD_LSHIFT};
  for (int i = 0; i < 3; ++i) m_spOverlay->RenderFrame(0.0f, 0.0f);
  EXPECT_EQ(m_spOverlay->GetCursor(), 5);

  // 44 lines shown; the first shown line keeps the cursor within four above and forty below.
  for (int i = 0; i < 60; ++i) m_spOther->AddChild(*Node(("Leaf" + std::to_string(i)).c_str()));
  m_spOverlay->GetView()->ExpandTo(m_spOther);
  m_spOverlay->RenderFrame(0.0f, 0.0f);
  int const count = m_spOverlay->GetView()->GetLineCount();
  ASSERT_GT(count, 50);
  m_spOverlay->SetCursor(48);
  m_Held.clear();
  m_spOverlay->RenderFrame(0.0f, 0.0f);
  EXPECT_EQ(m_spOverlay->GetFirstLine(), 8);
  EXPECT_EQ(BarY(), 16.0f + 9.0f * 40.0f);
  std::string const shown = m_spOverlay->GetScreenText()->GetText();
  EXPECT_EQ(TreeViewLines(shown).size(), 44u);
  EXPECT_NE(shown.back(), '\n');
  EXPECT_EQ(
      std::string(m_spOverlay->GetView()->GetLineText(8)).substr(0, TreeViewLines(shown)[0].size()),
      TreeViewLines(shown)[0]);
  m_spOverlay->SetCursor(10);
  m_spOverlay->RenderFrame(0.0f, 0.0f);
  EXPECT_EQ(m_spOverlay->GetFirstLine(), 6);
  EXPECT_EQ(BarY(), 16.0f + 9.0f * 4.0f);
  // Past the end the cursor rests on the last line.
  m_spOverlay->SetCursor(count + 10);
  m_spOverlay->RenderFrame(0.0f, 0.0f);
  EXPECT_EQ(m_spOverlay->GetCursor(), count - 1);
}

TEST_F(TreeViewOverlay, ReturnAndSpaceActOnTheLineBelowTheCursorAndOnNothingPastTheEnd) {
  m_spOverlay->RenderFrame(0.0f, 0.0f);
  int const closed = LineOf("   TreeTest");
  // The overlay's own view, not the fixture's: find the line there.
  cl_TreeView& view = *m_spOverlay->GetView();
  auto lineOf = [&view](std::string const& text) {
    std::vector<std::string> const lines = TreeViewLines(view.GetText());
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == text) return static_cast<int>(i);
    return -1;
  };
  ASSERT_EQ(lineOf("   TreeTest"), closed);
  m_spOverlay->SetCursor(closed - 1);
  Press({C::DEVICEINPUT_KEYBOARD_RETURN});
  EXPECT_EQ(lineOf("      Alpha"), closed + 5);

  // Space on a property line binds the graph to it; again, it hides it.
  m_spOverlay->SetCursor(lineOf("    +Speed : " + Num(2.5f)) - 1);
  Press({C::DEVICEINPUT_KEYBOARD_SPACE});
  EXPECT_TRUE(m_spOverlay->IsGraphShown());
  EXPECT_STREQ(m_spOverlay->GetGraphedProperty().GetBuffer(), "Speed");
  Press({C::DEVICEINPUT_KEYBOARD_SPACE});
  EXPECT_FALSE(m_spOverlay->IsGraphShown());
  // Space on a node without properties hides the graph.
  Press({C::DEVICEINPUT_KEYBOARD_SPACE});
  EXPECT_TRUE(m_spOverlay->IsGraphShown());
  m_spOverlay->SetCursor(lineOf("      Alpha") - 1);
  Press({C::DEVICEINPUT_KEYBOARD_SPACE});
  EXPECT_FALSE(m_spOverlay->IsGraphShown());

  // On the last line the acted-on line is past the table: nothing opens or closes.
  int const count = view.GetLineCount();
  m_spOverlay->SetCursor(count - 1);
  Press({C::DEVICEINPUT_KEYBOARD_RETURN});
  Press({C::DEVICEINPUT_KEYBOARD_SPACE});
  EXPECT_EQ(view.GetLineCount(), count);
  EXPECT_FALSE(m_spOverlay->IsGraphShown());
}

TEST_F(TreeViewOverlay, ShowingTwiceChangesNothingAndVisibleSwitchesIt) {
  float const* colour = m_spOverlay->GetBar()->GetColor();
  EXPECT_FLOAT_EQ(colour[3], 100.0f / 255.0f);
  EXPECT_TRUE(m_spOverlay->GetScreenText()->IsVisible());
  m_spOverlay->Show(true);
  EXPECT_TRUE(m_spOverlay->IsVisible());
  EXPECT_FLOAT_EQ(m_spOverlay->GetBar()->GetColor()[3], 100.0f / 255.0f);
  m_spOverlay->SetValueInt("Visible", 0);
  EXPECT_FALSE(m_spOverlay->IsVisible());
  EXPECT_FALSE(m_spOverlay->GetScreenText()->IsVisible());
  EXPECT_FLOAT_EQ(m_spOverlay->GetBar()->GetColor()[0], 128.0f / 255.0f);
  // Hidden, a frame reads no keys.
  Press({C::DEVICEINPUT_KEYBOARD_DOWN});
  EXPECT_EQ(m_spOverlay->GetCursor(), 0);
  m_spOverlay->SetValueInt("Visible", 1);
  EXPECT_TRUE(m_spOverlay->IsVisible());
}

// A world whose object 0 is one child of its own (a world attaches no object under 0).
class cl_ZeroWorld : public playcore::cl_SimWorld {
 public:
  playcore::cl_SimObject* GetObjectByID(int id) override {
    return id == 0 ? m_spZero.Get() : cl_SimWorld::GetObjectByID(id);
  }
  cl_SmartPointer<playcore::cl_SimObject> m_spZero;
};

TEST_F(TreeViewOverlay, EnablingOpensTheTreeDownToTheWorldsObjectZero) {
  cl_SmartPointer<cl_ZeroWorld> world = new cl_ZeroWorld();
  ASSERT_TRUE(world->Init());
  ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*world, "\\World"));
  world->m_spZero = new playcore::cl_SimObject();
  world->m_spZero->SetName("FirstObject");
  world->AddChild(*world->m_spZero);
  ASSERT_TRUE(m_spGame->EnableModule(cl_TreeViewController::kModuleName, 8));
  cl_TreeView& view = *m_spOverlay->GetView();
  std::vector<std::string> const lines = TreeViewLines(view.GetText());
  int const cursor = m_spOverlay->GetCursor();
  ASSERT_GE(cursor + 1, 1);
  ASSERT_LT(static_cast<size_t>(cursor + 1), lines.size());
  // The cursor rests just above the object's line, so Return or Space act on it.
  EXPECT_EQ(lines[static_cast<size_t>(cursor + 1)], "      FirstObject");
  m_spGame->DisableModule(cl_TreeViewController::kModuleName);
  EXPECT_FALSE(m_spOverlay->IsVisible());
  world->m_spZero = nullptr;
  kernel::cl_Core::GetInstance()->UnregisterNode(*world);
}

}  // namespace
