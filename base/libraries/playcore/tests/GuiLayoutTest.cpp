// Layout files: windows and containers saved and loaded again, panels that show a layout while
// their module is enabled, and what a layout may hold.
#include <vector>

#include "GuiFixture.h"
#include "StandInGameNode.h"
#include "kernel/Core.h"
#include "playcore/Game.h"
#include "playcore/WinBorder.h"
#include "playcore/WinPanelModule.h"
#include "services/FileSystem.h"

namespace guitest {
namespace {

// A game node with no loop behind it: enough to attach, enable and detach panel modules.
class cl_LayoutPanelGame : public i_Game {
 public:
  // Neither override does work: both answer true, so starting and leaving this game cannot fail a
  // test for reasons of its own.
  cl_LayoutPanelGame() : i_Game(false) {}
  bool InitGameSpecific() override { return true; }
  bool ExitGameSpecific() override { return true; }
};

// Adds a registered game to the GUI fixture, because panels live as modules of a game: the tests
// load a panel through the manager and then find it in m_spGame by its file name.
class GuiLayoutTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    m_spGame = new cl_LayoutPanelGame();
    ASSERT_TRUE(m_GameNode.Register(*m_spGame));
  }
  void TearDown() override {
    // The reverse of SetUp: the node gives the game up while m_spGame still holds it, and the GUI
    // goes last.
    m_GameNode.Unregister();
    m_spGame = nullptr;
    GuiFixture::TearDown();
  }

  // Makes a shown 20 x 20 window. It belongs to no container yet, so the returned smart pointer is
  // what keeps it alive until the caller registers it.
  static cl_SmartPointer<cl_Window> Named(char const* name, int x = 0, int y = 0) {
    cl_SmartPointer<cl_Window> window(new cl_Window(x, y, 20, 20));
    window->SetName(name);
    window->Show();
    return window;
  }

  cl_SmartPointer<cl_LayoutPanelGame> m_spGame;
  gametest_support::cl_StandInGameNode m_GameNode;
};

// Reads the names in child list order, which runs from front to back: a window registered later at
// the same place stands before its elder sibling.
std::vector<std::string> Names(cl_WinContainer const& box) {
  std::vector<std::string> out;
  for (auto const& child : box.GetChildList()) out.emplace_back(child->GetName(false));
  return out;
}

TEST_F(GuiLayoutTest, SiblingOrderIsReversedAndTheRingReadsFromTheFront) {
  cl_SmartPointer<cl_WinContainer> box(new cl_WinContainer(10, 10, 200, 100));
  box->SetName("Box");
  box->Show();
  box->SetMargin(1, 2, 3, 4);
  cl_SmartPointer<cl_Window> a = Named("A"), b = Named("B");
  box->Register(*b, -1, 0, true);
  box->Register(*a, -1, 0, true);  // A in front of B
  ASSERT_EQ(Names(*box), (std::vector<std::string>{"A", "B"}));
  m_pManager->Register(*box, -1, 0);
  // SaveWindows takes no window argument; it writes what is registered with the manager, so the
  // box has to be registered first.
  ASSERT_TRUE(m_pManager->SaveWindows("gui/ab.gui"));

  cl_SmartPointer<i_2DObject> loaded = m_pManager->LoadControl("gui/ab.gui");
  auto* copy = ::yarvo::DynamicCast<cl_WinContainer>(loaded.Get());
  ASSERT_TRUE(copy);
  // The saved list was A, B. The loaded one is B, A, as it would be if the children were put in
  // front one after the other in file order.
  EXPECT_EQ(Names(*copy), (std::vector<std::string>{"B", "A"}));
  // The ring starts at the container and keeps the saved order A, B, although the child list is
  // now the other way round. After B it leads back to the container, so a walk along it has no end
  // of its own.
  cl_Window* ring = copy->GetNextTabWindow();
  EXPECT_STREQ(ring->GetName(false), "A");
  EXPECT_STREQ(ring->GetNextTabWindow()->GetName(false), "B");
  EXPECT_EQ(ring->GetNextTabWindow()->GetNextTabWindow(), copy);
  for (auto const& child : copy->GetChildList()) {
    auto* window = ::yarvo::DynamicCast<cl_Window>(child.Get());
    EXPECT_EQ(window->GetTabPosition(), 0);
    EXPECT_TRUE(window->CanGetFocus());
  }
  // The start values differ from all four expected ones, so each margin has to be written by the
  // call. The order is top, bottom, left, right, as in SetMargin.
  int top = 0, bottom = 0, left = 0, right = 0;
  copy->GetMargin(top, bottom, left, right);
  EXPECT_EQ((std::vector<int>{top, bottom, left, right}), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(GuiLayoutTest, APanelRegistersItsRootsFrontFirstAndLetsThemGoWhenClosed) {
  cl_SmartPointer<cl_Window> p = Named("P"), q = Named("Q");
  m_pManager->Register(*q, -1, 0);
  m_pManager->Register(*p, -1, 0);  // P in front of Q
  cl_SmartPointer<cl_Sprite> s(new cl_Sprite(0, 0, 5, 5));
  s->SetName("S");
  m_pManager->Register(*s, 1);
  ASSERT_TRUE(m_pManager->SaveWindows("gui/pq.gui"));
  // Empties the top level, so that the list read below holds just what the panel brings.
  m_pManager->UnregisterAll(true);

  // Loading also attaches and enables a module in the game, under the file path as its name. That
  // name is the key for GetModuleByName here and for ClosePanel later.
  ASSERT_TRUE(m_pManager->LoadPanel("gui/pq.gui"));
  std::vector<std::string> order;
  for (auto const& element : m_pManager->GetTopLevelList())
    order.emplace_back(element->GetName(false));
  // P was in front of Q when saved and is behind it now: roots turn round on loading just as
  // children do. The sprite, registered with another order, stays apart from the two windows.
  EXPECT_EQ(order, (std::vector<std::string>{"S", "Q", "P"}));
  // Held here: closing the panel detaches (and releases) the module.
  cl_SmartPointer<cl_WinPanelModule> panel(
      ::yarvo::DynamicCast<cl_WinPanelModule>(m_spGame->GetModuleByName("gui/pq.gui")));
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->GetObjectCount(), 3u);

  // Closing has two effects: the roots leave the manager's top level, and the module drops its own
  // list of them, from 3 objects to 0.
  EXPECT_TRUE(m_pManager->ClosePanel("gui/pq.gui"));
  EXPECT_TRUE(m_pManager->GetTopLevelList().empty());
  EXPECT_EQ(panel->GetObjectCount(), 0u);
  // Closing a panel that was not loaded counts as success, so callers need not ask first whether
  // it is open.
  EXPECT_TRUE(m_pManager->ClosePanel("gui/never.gui"));

  // Enabled again, an emptied panel registers nothing.
  cl_SmartPointer<cl_WinPanelModule> again(new cl_WinPanelModule());
  // The window's smart pointer is a temporary that ends with this statement, so from here on the
  // module's own reference keeps R alive.
  again->AddObject(Named("R"));
  m_spGame->AttachModule("again", *again);
  m_spGame->EnableModule("again", 0);
  EXPECT_EQ(m_pManager->GetNumOfWindows(), 1);
  // Disabling lets R go for good. The second enable therefore finds an empty list, and the window
  // count stays at 0 where the first enable gave 1.
  m_spGame->DisableModule("again");
  m_spGame->EnableModule("again", 0);
  EXPECT_EQ(m_pManager->GetNumOfWindows(), 0);
  m_spGame->DetachModule("again");
}

TEST_F(GuiLayoutTest, AFirstRootThatIsNoGuiElementGivesNoControl) {
  {
    // The stream is filled by hand, since SaveWindows would write GUI elements alone. The order
    // matters: the foreign object is the first root and a good window the second.
    services::cl_FileSerializeStream stream;
    cl_SmartPointer<kernel::cl_PropertyHolder> holder(new kernel::cl_PropertyHolder());
    cl_SmartPointer<cl_Window> window = Named("W");
    stream.AddSerializeable(*holder);
    stream.AddSerializeable(*window);
    ASSERT_TRUE(stream.Save("gui/mixed.gui"));
  }
  // The property holder is no GUI element: a layout stream does not even make it.
  EXPECT_FALSE(m_pManager->LoadControl("gui/mixed.gui"));
  // A missing file, a null path and a path that climbs out with two dots are all answered with an
  // empty result, so a caller tests the return value and needs no check before the call.
  EXPECT_FALSE(m_pManager->LoadControl("gui/missing.gui"));
  EXPECT_FALSE(m_pManager->LoadPanel("gui/missing.gui"));
  EXPECT_FALSE(m_pManager->LoadPanel(nullptr));
  EXPECT_FALSE(m_pManager->LoadControl("../outside.gui"));
}

TEST_F(GuiLayoutTest, AWindowComesBackWithItsBorderAndFlags) {
  cl_SmartPointer<cl_Window> window = Named("Framed", 30, 40);
  window->SetWindowTitle(u"Caption");
  // The two flags are set on either side of SetBorder, so both must survive the border being
  // attached as well as the trip through the file.
  window->SetProperty(0, true);
  cl_SmartPointer<cl_WinBorder> border(new cl_WinBorder(3, 4));
  border->SetColor(10, 20, 30, 200);
  window->SetBorder(*border);
  window->SetProperty(2, true);
  window->Disable();
  m_pManager->Register(*window, -1, 0);
  ASSERT_TRUE(m_pManager->SaveWindows("gui/framed.gui"));

  cl_SmartPointer<i_2DObject> loaded = m_pManager->LoadControl("gui/framed.gui");
  auto* copy = ::yarvo::DynamicCast<cl_Window>(loaded.Get());
  ASSERT_TRUE(copy);
  // This has to stop the test on failure, because the next lines use the border without another
  // check.
  ASSERT_TRUE(copy->HasBorder());
  // The fourth number is alpha. With 200 in place of a full 255, a loader that dropped it would be
  // noticed.
  EXPECT_EQ(copy->GetBorder()->GetColor(), cl_WinColor(10, 20, 30, 200));
  EXPECT_EQ(copy->GetBorder()->GetLeftWidth(), 3);
  EXPECT_EQ(copy->GetBorder()->GetTopHeight(), 4);
  EXPECT_TRUE(copy->GetPropertyState(0));
  EXPECT_TRUE(copy->GetPropertyState(2));
  EXPECT_FALSE(copy->IsEnabled());
  EXPECT_TRUE(copy->GetWindowTitle() == kernel::cl_UnicodeString(u"Caption"));
  // The border is no object of its own in the file, and the saved window keeps it as a child.
  EXPECT_EQ(window->GetBorder()->GetParent(), window.Get());
}

}  // namespace
}  // namespace guitest
