// Windows, containers and the window manager's focus and tab ring.
#include <string>
#include <vector>

#include "GuiFixture.h"
#include "HeadlessDevices.h"
#include "kernel/WeakPointer.h"
#include "playcore/EventListener.h"
#include "playcore/IntModel.h"
#include "playcore/WinBorder.h"
#include "playcore/WinButton.h"
#include "playcore/WinConstants.h"
#include "playcore/WinEffect.h"
#include "playcore/WinLabel.h"
#include "playcore/WinSlider.h"
#include "playcore/WinSimpleButton.h"
#include "renderer/Testing.h"
#include "services/MemStream.h"
#include "shellkit/Application.h"
#include "shellkit/input/InputLibrary.h"

namespace guitest {
namespace {

// Records the window events it hears, in order.
class cl_WindowRecorder : public i_WinEventListener {
 public:
  // The log is held by reference, so it has to outlive the recorder. A window that may live longer
  // than the log needs its listener taken away first.
  explicit cl_WindowRecorder(std::vector<std::string>& log, std::string name)
      : m_Log(log), m_Name(std::move(name)) {}
  void WM_Open() override { m_Log.push_back(m_Name + ":open"); }
  void WM_Close() override { m_Log.push_back(m_Name + ":close"); }
  void WM_Enable() override { m_Log.push_back(m_Name + ":enable"); }
  void WM_Disable() override { m_Log.push_back(m_Name + ":disable"); }
  void WM_GotFocus() override { m_Log.push_back(m_Name + ":got"); }
  void WM_LostFocus() override { m_Log.push_back(m_Name + ":lost"); }
  // The entry holds the position as the listener receives it, such as "w:move 9,8", so a test
  // checks the coordinates along with the order of events.
  void WM_Move(int x, int y) override {
    m_Log.push_back(m_Name + ":move " + std::to_string(x) + "," + std::to_string(y));
  }

 private:
  std::vector<std::string>& m_Log;
  std::string m_Name;
};

// Answers every button with a fixed value and counts the calls.
class cl_Answer : public i_ActionEventListener {
 public:
  explicit cl_Answer(bool answer) : m_Answer(answer) {}
  // The comma operator counts the call first and then yields the fixed answer, so a refused button
  // is counted as well.
  bool WM_ButtonPressed(int, int, int, int) override { return ++m_Calls, m_Answer; }
  bool WM_MouseWheelUp(int, int, int, int) override { return ++m_Calls, m_Answer; }
  int m_Calls = 0;

 private:
  bool m_Answer;
};

cl_SmartPointer<cl_Window> ShownWindow(int x = 0, int y = 0, int w = 10, int h = 10) {
  cl_SmartPointer<cl_Window> window(new cl_Window(x, y, w, h));
  window->Show();
  return window;
}

// Follows the next links from the start until they lead back to it. The limit of 20 windows ends
// the walk when a ring never returns to its start, so a broken ring fails the comparison and does
// not hang the test.
std::vector<cl_Window*> Ring(cl_Window* start) {
  std::vector<cl_Window*> out{start};
  for (cl_Window* w = start->GetNextTabWindow(); w != start && out.size() < 20;
       w = w->GetNextTabWindow())
    out.push_back(w);
  return out;
}

using GuiWindowTest = GuiFixture;

TEST_F(GuiWindowTest, EnableDisableAndMoveReachTheListenersOnlyOnChange) {
  std::vector<std::string> log;
  cl_SmartPointer<cl_Window> window = ShownWindow(5, 5);
  window->SetWinEventListener(new cl_WindowRecorder(log, "w"), true);
  window->Enable();  // already enabled: no event, property still 1
  EXPECT_EQ(window->GetValueInt(cl_Window::ms_pENABLED), 1);
  window->Disable();
  window->SetPosition(7, 8, -1, -1);  // disabled: no move event
  // Enabling through the property has to reach the listener just as Enable() would.
  window->SetValueInt(cl_Window::ms_pENABLED, 1);
  // The move made while the window was disabled did take effect, only unreported. That is why 7,8
  // counts as the same place here and a new width alone gives no move event.
  window->SetPosition(7, 8, 30, -1);  // same place, new width
  window->SetPosition(9, 8, -1, -1);
  EXPECT_EQ(log, (std::vector<std::string>{"w:disable", "w:enable", "w:move 9,8"}));
}

TEST_F(GuiWindowTest, WindowFlagsFollowTheirProperties) {
  cl_SmartPointer<cl_Window> window = ShownWindow();
  struct st_Case {
    char const* property;
    int index;
  };
  for (st_Case const c :
       {st_Case{"DRAGABLE", 0}, st_Case{"RESIZEABLE", 1}, st_Case{"SHOW_BORDER", 2}}) {
    // Any value other than zero switches the flag on and is read back as 1, so the 5 does not
    // survive.
    window->SetValueInt(c.property, 5);
    EXPECT_TRUE(window->GetPropertyState(c.index)) << c.property;
    EXPECT_EQ(window->GetValueInt(c.property), 1) << c.property;
    // The other direction: a flag changed by its index has to show in the property.
    window->SetProperty(c.index, false);
    EXPECT_EQ(window->GetValueInt(c.property), 0) << c.property;
  }
  // Indices 0 to 2 are the flags checked above; 3 answers false.
  EXPECT_FALSE(window->GetPropertyState(3));
}

TEST_F(GuiWindowTest, ContainerTabStretchFollowsPositionsAndMovesAsOnePiece) {
  cl_SmartPointer<cl_WinContainer> outer(new cl_WinContainer(0, 0, 100, 100));
  cl_SmartPointer<cl_Window> two = ShownWindow(), one = ShownWindow();
  EXPECT_TRUE(outer->Register(*two, 2, 0, true));
  // A window that is already registered is refused, and the ring below shows it just once.
  EXPECT_FALSE(outer->Register(*two, 2, 0, true));
  // Registered later but with the lower tab position, so it goes in front of the window at
  // position 2.
  EXPECT_TRUE(outer->Register(*one, 1, 0, true));
  EXPECT_EQ(Ring(outer), (std::vector<cl_Window*>{outer, one, two}));
  EXPECT_TRUE(one->CanGetFocus());

  cl_SmartPointer<cl_WinContainer> inner(new cl_WinContainer(0, 0, 50, 50));
  cl_SmartPointer<cl_Window> a = ShownWindow(), b = ShownWindow();
  inner->Register(*a, 1, 0, true);
  inner->Register(*b, 2, 0, true);
  // At position 0 the inner container comes before both older children and brings its own stretch
  // along: inner, a and b stay together and in order.
  outer->Register(*inner, 0, 0, true);
  EXPECT_EQ(Ring(outer), (std::vector<cl_Window*>{outer, inner, a, b, one, two}));
  EXPECT_EQ(outer->GetLastTabWindow(), two.Get());

  // The ring closes over the gap from b to two, and the window taken out is left linking to
  // itself, not to its old neighbours.
  EXPECT_TRUE(outer->Unregister(*one));
  EXPECT_EQ(Ring(outer), (std::vector<cl_Window*>{outer, inner, a, b, two}));
  EXPECT_EQ(Ring(one), (std::vector<cl_Window*>{one}));
}

// A container never takes itself or a container that holds it: the child lists would hold
// themselves in a loop that is never freed (a damaged layout can ask for exactly that).
TEST_F(GuiWindowTest, AContainerRefusesItselfAndWhatHoldsIt) {
  cl_SmartPointer<cl_WinContainer> outer(new cl_WinContainer(0, 0, 100, 100));
  cl_SmartPointer<cl_WinContainer> inner(new cl_WinContainer(0, 0, 50, 50));
  ASSERT_TRUE(outer->Register(*inner, 1, 0, true));
  EXPECT_FALSE(outer->Register(*outer, 2, 0, true));
  EXPECT_FALSE(inner->Register(*outer, 2, 0, true));
  // The refused attempts must leave no trace: the outer container is not marked as registered, the
  // inner one has no child, and the ring is as it was before them.
  EXPECT_FALSE(outer->IsRegistered());
  EXPECT_EQ(inner->GetChildCnt(), 0);
  EXPECT_EQ(Ring(outer), (std::vector<cl_Window*>{outer, inner}));
}

TEST_F(GuiWindowTest, ContainerLayoutAndZOrder) {
  cl_SmartPointer<cl_WinContainer> box(new cl_WinContainer(100, 100, 200, 100));
  box->Show();
  // The order is top, bottom, left, right. The client area below is therefore x 100 + 5, y 100 +
  // 10, width 200 - 5 - 5 = 190 and height 100 - 10 - 20 = 70.
  box->SetMargin(10, 20, 5, 5);
  m_pManager->Register(*box, -1, 0);
  m_pManager->Draw();
  EXPECT_EQ(box->GetClientAreaPosition(), cl_WinCoordinates(105, 110, 190, 70));

  std::vector<cl_SmartPointer<cl_Window>> kids;
  for (int i = 0; i < 4; ++i) {
    kids.push_back(ShownWindow());
    // Each child goes behind those before it, so child 2 has two others in front of it.
    box->Register(*kids.back(), -1, 1, true);
  }
  // Moving by no steps is refused. Moving by 5, when two places are left, is accepted and stops at
  // the front.
  EXPECT_FALSE(box->ChangeZOrder(*kids[2], EN_ZORDER_FORWARD, 0));
  EXPECT_TRUE(box->ChangeZOrder(*kids[2], EN_ZORDER_FORWARD, 5));
  EXPECT_EQ(box->GetSubObjectAt(0), kids[2].Get());
}

TEST_F(GuiWindowTest, ContainerListenerHandsButtonsToTheChildUnderTheCursor) {
  cl_SmartPointer<cl_WinContainer> box(new cl_WinContainer(0, 0, 100, 100));
  box->Show();
  m_pManager->Register(*box, -1, 0);
  cl_SmartPointer<cl_Window> child = ShownWindow(10, 10, 20, 20);
  box->Register(*child, -1, 0, true);
  // The frame is drawn after the child is registered and before any position is tested against it.
  m_pManager->Draw();
  // The plain pointer is kept to read the call count later; the window is given the listener, and
  // the test does not delete it.
  auto* answer = new cl_Answer(true);
  child->SetActionEventListener(answer, true);
  // This is the listener the container made for itself. The test calls it directly, without going
  // through the manager.
  i_ActionEventListener* own = box->GetActionEventListener();
  ASSERT_TRUE(own);
  EXPECT_FALSE(own->WM_ButtonPressed(80, 80, 1, 0));  // no child there
  EXPECT_TRUE(own->WM_ButtonPressed(15, 15, 1, 0));
  EXPECT_TRUE(own->WM_MouseWheelUp(15, 15, 1, 0));
  // The child covers 10 to 30 on both axes. The press at 80,80 missed it and must not be counted,
  // which leaves the press and the wheel step at 15,15.
  EXPECT_EQ(answer->m_Calls, 2);
}

TEST_F(GuiWindowTest, ScalingToTheScreen) {
  struct st_Case {
    int width, height, x, y;
  };
  for (st_Case const c : {st_Case{1280, 1024, 356, 356}, st_Case{800, 600, 78, 78}}) {
    // Init runs again on the manager in use, and scaling follows the size given last. The result
    // is not simply proportional to the width: from 800 to 1280 the screen grows by 1.6, but the
    // expected value goes from 78 to 356.
    ASSERT_TRUE(m_pManager->Init(c.width, c.height, m_pRenderer, false));
    EXPECT_EQ(m_pManager->ScaleX(100), c.x);
    EXPECT_EQ(m_pManager->ScaleY(100), c.y);
  }
}

TEST_F(GuiWindowTest, TopLevelTabRingAndFocus) {
  std::vector<std::string> log;
  std::vector<cl_SmartPointer<cl_Window>> w;
  for (int i = 0; i < 5; ++i) {
    w.push_back(ShownWindow());
    w.back()->SetWinEventListener(new cl_WindowRecorder(log, std::to_string(i)), true);
  }
  m_pManager->Register(*w[1], 1, 0);
  m_pManager->Register(*w[2], 2, 0);
  m_pManager->Register(*w[3], 3, 0);
  EXPECT_EQ(Ring(m_pManager->GetFirstTabWindow()), (std::vector<cl_Window*>{w[1], w[2], w[3]}));
  // The lowest tab position makes this window the new head of the ring although it was registered
  // last of the four.
  m_pManager->Register(*w[0], 0, 0);
  EXPECT_EQ(m_pManager->GetFirstTabWindow(), w[0].Get());
  EXPECT_EQ(Ring(w[0]), (std::vector<cl_Window*>{w[0], w[1], w[2], w[3]}));
  // Tab position -1 keeps the window out of the ring, so it links to itself. It is opened all the
  // same, but takes no focus.
  m_pManager->Register(*w[4], -1, 0);
  EXPECT_EQ(Ring(w[4]), (std::vector<cl_Window*>{w[4]}));
  // The focus follows every registration; the one losing it hears first.
  EXPECT_EQ(m_pManager->GetFocusWindow(), w[0].Get());
  // The last three entries cover the two latest registrations. Window 0 takes the focus from
  // window 3, and window 4 adds its open event and nothing more.
  std::vector<std::string> const last(log.end() - 3, log.end());
  EXPECT_EQ(last, (std::vector<std::string>{"3:lost", "0:got", "4:open"}));

  // A step back from the head wraps round to the last window, and the step forward after it wraps
  // to the head again.
  m_pManager->MakeTabStep(false);
  EXPECT_EQ(m_pManager->GetFocusWindow(), w[3].Get());
  m_pManager->MakeTabStep(true);
  EXPECT_EQ(m_pManager->GetFocusWindow(), w[0].Get());
  EXPECT_TRUE(w[0]->HasFocus());

  // Hiding the focus window moves the focus at the end of the next frame.
  w[0]->Hide();
  // Hiding alone changes nothing yet: the focus stays on the hidden window until Draw hands it to
  // the next one in the ring.
  EXPECT_EQ(m_pManager->GetFocusWindow(), w[0].Get());
  m_pManager->Draw();
  EXPECT_EQ(m_pManager->GetFocusWindow(), w[1].Get());

  // Unregistering the head hands the ring on.
  m_pManager->Unregister(*w[0], true);
  EXPECT_EQ(m_pManager->GetFirstTabWindow(), w[1].Get());
  // Windows 1, 2 and 3 are left in the ring; window 4 is registered but not counted.
  EXPECT_EQ(m_pManager->GetTabCount(), 3);
  // The windows outlive the log: they stop reporting before it goes.
  for (auto& window : w) window->SetWinEventListener(nullptr, false);
}

TEST_F(GuiWindowTest, OneFocusableWindowKeepsTheFocusOnTab) {
  cl_SmartPointer<cl_Window> only = ShownWindow();
  m_pManager->Register(*only, 0, 0);
  // In a ring of one the next window is the same window, and the step must not end with no focus
  // at all.
  m_pManager->MakeTabStep(true);
  EXPECT_EQ(m_pManager->GetFocusWindow(), only.Get());
}

// An effect that does nothing; counts its deletion.
class cl_DoneEffect : public i_WinEffect {
 public:
  // The counter is held by reference and raised in the destructor, so it can be read after the
  // effect is gone.
  explicit cl_DoneEffect(int& deleted) : m_Deleted(deleted) {}
  ~cl_DoneEffect() override { ++m_Deleted; }
  void ExecuteEffect() override {}
  bool Clone(i_WinEffect**) override { return false; }

 private:
  int& m_Deleted;
};

TEST_F(GuiWindowTest, DeInitDeletesDroppedEffectsAndAnswersTrueAndDrawNeedsInit) {
  int deleted = 0;
  // Once added, the effect is the manager's to delete; the test does not delete it. A count of
  // exactly 1 shows that it was neither forgotten nor deleted twice.
  auto* kept = new cl_DoneEffect(deleted);
  m_pManager->AddToEffectVector(kept);
  kept->SetDelete();  // dropped since it was handed in
  EXPECT_TRUE(m_pManager->DeInit());
  EXPECT_EQ(deleted, 1);
  // There is something to draw, so the refusal that follows does not come from an empty screen.
  TopSprite(0, 0, 10, 10);
  EXPECT_FALSE(m_pManager->Draw());  // de-initialised

  // Without a renderer Init fails and leaves the manager unready, so Draw still refuses.
  EXPECT_FALSE(m_pManager->Init(320, 240, nullptr, false));
  EXPECT_FALSE(m_pManager->Draw());
}

}  // namespace
}  // namespace guitest

namespace guitest {
namespace {

TEST_F(GuiWindowTest, ControlsByClassNameAreCheckedStyledAndRegistered) {
  cl_SmartPointer<kernel::cl_PropertyHolder> style(new kernel::cl_PropertyHolder());
  // The default style for the class is written before the first control is made. Its width of 77
  // must win over the 3 asked for below.
  style->SetValueInt("ABS_WIDTH", 77);
  std::filesystem::create_directories(m_Root / "gui/styles/default");
  WriteStyle("default/Window.gst", *style);
  cl_SmartPointer<cl_WinContainer> box(new cl_WinContainer(0, 0, 100, 100));
  // A control without a name is allowed, unlike one without a class name, which is refused further
  // down.
  ASSERT_TRUE(
      box->AddControll("cl_Window", cl_WinCoordinates(0, 0, 1, 1), nullptr, nullptr));  // nameless
  i_2DObject* made = box->AddControll("cl_Window", cl_WinCoordinates(1, 2, 3, 4), "Made", nullptr);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->GetPosition().GetWidth(), 77);  // default/Window.gst
  EXPECT_EQ(box->GetControllByName("Made", false), made);
  EXPECT_EQ(box->GetControllByName("Nobody", true), nullptr);
  EXPECT_EQ(box->GetSubObjectAt(0), made);  // front first
  // The cast relies on the control having been made as a cl_Window by the name given above.
  EXPECT_EQ(static_cast<cl_Window*>(made)->GetTabPosition(), 0);
  // The first name belongs to no class. The others name types of this program, but a container
  // must not create them as controls.
  for (char const* refused :
       {"cl_NoSuchClass", "cl_WindowManager", "cl_PropertyHolder", "i_2DObject"})
    EXPECT_FALSE(box->AddControll(refused, cl_WinCoordinates(0, 0, 1, 1), "X", nullptr)) << refused;
  EXPECT_FALSE(box->AddControll(nullptr, cl_WinCoordinates(0, 0, 1, 1), "X", nullptr));
  // The clone is a new object and goes in front of the one it was made from.
  i_2DObject* copy = box->AddClonedControl(made);
  ASSERT_TRUE(copy);
  EXPECT_NE(copy, made);
  EXPECT_EQ(box->GetSubObjectAt(0), copy);
  EXPECT_FALSE(box->AddClonedControl(nullptr));
}

}  // namespace
}  // namespace guitest

namespace guitest {
namespace {

TEST_F(GuiWindowTest, VisibleObjectLookupSkipsTransparentChildrenUnlessTheirBorderShows) {
  cl_SmartPointer<cl_WinContainer> box(new cl_WinContainer(0, 0, 200, 200));
  box->Show();
  m_pManager->Register(*box, -1, 1);
  cl_SmartPointer<cl_WinContainer> inner(new cl_WinContainer(100, 0, 100, 100));
  // Relative to its parent at 100,0 this window covers 110 to 130 across and 10 to 30 down on the
  // screen, so the lookup at 115,15 falls inside it.
  cl_SmartPointer<cl_Window> deep = ShownWindow(10, 10, 20, 20);
  cl_SmartPointer<cl_Window> glass = ShownWindow(0, 0, 50, 50);
  cl_SmartPointer<cl_Window> below = ShownWindow(0, 0, 80, 80);
  inner->Show();
  inner->SetAlpha(0, false);
  inner->Register(*deep, -1, 1, true);
  box->Register(*inner, -1, 1, true);
  box->Register(*glass, -1, 1, true);
  box->Register(*below, -1, 1, true);
  m_pManager->Draw();
  // At 10,10 the glass window lies over the one below. Transparent, it is passed over; with its
  // border switched on it is found again, still at alpha 0.
  glass->SetAlpha(0, false);
  EXPECT_EQ(box->GetVisibleObjectByPosition(10, 10), below.Get()) << "transparent, no border";
  glass->SetValueInt("SHOW_BORDER", 1);
  EXPECT_EQ(box->GetVisibleObjectByPosition(10, 10), glass.Get()) << "its border shows";
  EXPECT_EQ(box->GetVisibleObjectByPosition(115, 15), deep.Get())
      << "inside a child container first";
  // The point 150,80 lies in the inner container but outside its child, and the window below ends
  // at 80 across. With the inner container transparent nothing is left to find.
  EXPECT_EQ(box->GetVisibleObjectByPosition(150, 80), nullptr)
      << "a transparent container without border";
}

TEST_F(GuiWindowTest, StringPropertyLookupIsDepthFirstAndIgnoresCase) {
  cl_SmartPointer<cl_WinContainer> box(new cl_WinContainer(0, 0, 200, 200));
  cl_SmartPointer<cl_WinContainer> inner(new cl_WinContainer(0, 0, 100, 100));
  cl_SmartPointer<cl_Window> a = ShownWindow(), b = ShownWindow(), c = ShownWindow();
  a->SetValueString("GROUP", "Menu");
  b->SetValueString("GROUP", "MENU");
  c->SetValueString("GROUP", "other");
  inner->SetValueString("GROUP", "menu");
  inner->Register(*b, -1, 1, true);
  box->Register(*inner, -1, 1, true);
  box->Register(*a, -1, 1, true);
  box->Register(*c, -1, 1, true);
  std::vector<i_2DObject*> found;
  EXPECT_TRUE(box->GetControllsByStringProperty("GROUP", "menu", found));
  // The inner container matches itself and comes before its child b, and both come before a, which
  // was registered after it. The window whose group is "other" is left out.
  EXPECT_EQ(found, (std::vector<i_2DObject*>{inner.Get(), b.Get(), a.Get()}));
  // A missing property name or a missing value answers false.
  EXPECT_FALSE(box->GetControllsByStringProperty(nullptr, "menu", found));
  EXPECT_FALSE(box->GetControllsByStringProperty("GROUP", nullptr, found));
}

}  // namespace
}  // namespace guitest

namespace guitest {
namespace {

TEST_F(GuiWindowTest, AWindowCopyHasItsOwnBorderAndModelAndNoRingOrListeners) {
  std::vector<std::string> log;
  cl_SmartPointer<cl_Window> source = ShownWindow(5, 6, 70, 30);
  source->SetProperty(0, true);
  source->SetValueInt("SHOW_BORDER", 1);
  source->SetWinEventListener(new cl_WindowRecorder(log, "s"), true);
  m_pManager->Register(*source, 0, 0);
  // The test keeps ownership of this model and deletes it at the end, after the source has let go
  // of it.
  auto* model = new cl_IntModel(42);
  source->SetModel(*model, true, false);  // not owned by the source

  cl_SmartPointer<cl_Window> copy(new cl_Window(*source));
  EXPECT_TRUE(copy->GetPropertyState(0));
  EXPECT_TRUE(copy->GetPropertyState(2));
  ASSERT_TRUE(copy->HasBorder());
  // Source and copy must not share a border, or a change to one would show on the other.
  EXPECT_NE(copy->GetBorder(), source->GetBorder());
  EXPECT_EQ(copy->GetWinEventListener(), nullptr);
  EXPECT_EQ(copy->GetNextTabWindow(), copy.Get());
  ASSERT_NE(copy->GetModel(), nullptr);
  // The copy has a model object of its own holding the same 42, so deleting the original leaves
  // the copy's model alone.
  EXPECT_NE(copy->GetModel(), model);
  EXPECT_EQ(static_cast<cl_IntModel*>(copy->GetModel())->GetData(), 42);

  cl_SmartPointer<cl_Window> assigned = ShownWindow();
  // The target gets a listener first, to show that assignment removes what was there and does not
  // just leave the source's behind.
  assigned->SetWinEventListener(new cl_WindowRecorder(log, "a"), true);
  *assigned = *source;
  EXPECT_EQ(assigned->GetWinEventListener(), nullptr);
  EXPECT_TRUE(assigned->HasBorder());
  EXPECT_EQ(assigned->GetPosition(), source->GetPosition());
  // The source is still registered with the manager and may outlive the log, so its recorder is
  // taken away while the log exists.
  source->SetWinEventListener(nullptr, false);
  // The source has to drop the model before it is deleted, or it would be left pointing at freed
  // memory.
  source->RemoveModel();
  delete model;
}

TEST_F(GuiWindowTest, AContainerCopyTakesItsMarginsAndWithDeepPlainCopiesOfItsChildren) {
  cl_SmartPointer<cl_WinContainer> box(new cl_WinContainer(0, 0, 200, 100));
  box->SetMargin(10, 20, 5, 5);
  cl_SmartPointer<cl_WinContainer> inner(new cl_WinContainer(0, 0, 50, 50));
  cl_SmartPointer<cl_Sprite> sprite(new cl_Sprite(1, 2, 3, 4));
  box->Register(*inner, -1, 1, true);
  box->Register(*sprite, 1, true);

  cl_WinContainer shallow(*box);
  int top = 0, bottom = 0, left = 0, right = 0;
  shallow.GetMargin(top, bottom, left, right);
  EXPECT_EQ(std::vector<int>({top, bottom, left, right}), std::vector<int>({10, 20, 5, 5}));
  // Without the deep flag the margins come along and the children stay behind.
  EXPECT_TRUE(shallow.GetChildList().empty());
  EXPECT_NE(shallow.GetActionEventListener(), nullptr) << "it still passes input to its children";

  cl_SmartPointer<cl_WinContainer> deep(new cl_WinContainer(*box, true));
  ASSERT_EQ(deep->GetChildList().size(), 2u);
  // The child list holds both children, but the sprite is not a window and does not count as a
  // subwindow.
  EXPECT_EQ(deep->GetNumOfSubwindows(), 1);
  EXPECT_STREQ(deep->GetWindowAt(0)->NameOfClass(), "cl_Window")
      << "child windows are copied as plain windows";
  EXPECT_EQ(deep->GetChildList().back()->GetPosition(), cl_WinCoordinates(1, 2, 3, 4));

  cl_WinContainer assigned(0, 0, 10, 10);
  // Assignment takes the children along, as the deep copy does and the plain copy constructor does
  // not. The target also keeps a listener for passing input on.
  assigned = *box;
  EXPECT_EQ(assigned.GetChildList().size(), 2u);
  EXPECT_NE(assigned.GetActionEventListener(), nullptr);
}

}  // namespace
}  // namespace guitest

namespace guitest {
namespace {

// Writes the window record as versions 1 and 2 laid it out: two unused flags after the window
// flags, and per border part a shown flag (version 1) or its alpha (version 2).
class cl_OldWindow : public cl_Window {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_OldWindow"; }
  char const* NameOfBaseClass() const override { return "cl_Window"; }
  // Save is replaced but Load is not, so what is written here is read back by cl_Window's own
  // loader. The fields carry no names, so their order and types must match the old layout exactly:
  // one value too many or too few shifts everything read after it.
  bool Save(kernel::cl_SerializeStream& stream) override {
    // Calls the record of i_2DObject directly and passes over cl_Window::Save, which would write
    // the present layout.
    if (!i_2DObject::Save(stream)) return false;
    // The loader must turn this placeholder into an empty title.
    stream << kernel::cl_UnicodeString("untitled");
    stream << true << true << false << 4 << true
           << false;         // enabled, focusable, focus, tab, drag, resize
    // Both are true on purpose. A loader that did not skip them would take the first for the font
    // flag, which is written as false.
    stream << true << true;  // the two unused flags
    stream << false;         // no font
    stream << true;          // border present
    for (int i = 0; i < 9; ++i) stream << kernel::cl_String("");
    stream << 3 << 4 << 5 << 6;                            // left, right, top, bottom
    stream << short{10} << short{20} << short{30} << 200;  // colour
    // One value for each of the eight border parts. Version 2 writes 100 to 107, so the last part
    // loads with alpha 107; version 1 writes a flag in place of a number.
    for (int i = 0; i < 8; ++i) {
      if (ms_Version == 1)
        stream << false;
      else
        stream << 100 + i;
    }
    return true;
  }
  // Chooses the layout for Save and has to be set before a window is saved. It is shared by all
  // windows of this class.
  static unsigned ms_Version;
};
unsigned cl_OldWindow::ms_Version = 1;
YARVO_IMPLEMENT_CLASS(cl_OldWindow, cl_Window, 0)

TEST_F(GuiWindowTest, WindowRecordsOfVersionsOneAndTwoLoad) {
  for (unsigned version : {1u, 2u}) {
    cl_OldWindow::ms_Version = version;
    cl_SmartPointer<cl_OldWindow> old(new cl_OldWindow());
    // Kept so that the real class version can be put back after saving.
    unsigned const current = cl_Window::m_cs.m_ClassVersion;
    // While the record is written the class passes for the old version, which is how the loader
    // later comes to treat it as an old record.
    cl_Window::m_cs.m_ClassVersion = version;
    services::cl_MemStream memory;
    kernel::cl_SerializeStream out;
    out.AddSerializeable(*old);
    EXPECT_TRUE(out.Save(memory));
    // Put back before loading, so that the present class reads the old record, and before the
    // first ASSERT, which could leave the test with the wrong version still set for those after
    // it.
    cl_Window::m_cs.m_ClassVersion = current;
    // Saving left the stream at its end, so reading has to start over from the beginning.
    memory.Seek(0);
    kernel::cl_SerializeStream in;
    ASSERT_TRUE(in.Load(memory)) << version;
    auto* loaded = ::yarvo::DynamicCast<cl_Window>(in.GetSerializeable(0));
    ASSERT_NE(loaded, nullptr) << version;
    EXPECT_TRUE(loaded->GetWindowTitle().IsEmpty()) << version;
    EXPECT_EQ(loaded->GetTabPosition(), 4) << version;
    EXPECT_TRUE(loaded->GetPropertyState(0)) << version;
    EXPECT_FALSE(loaded->GetPropertyState(1)) << version;
    ASSERT_TRUE(loaded->HasBorder()) << version;
    cl_WinBorder* border = loaded->GetBorder();
    EXPECT_EQ(border->GetLeftWidth(), 3) << version;
    EXPECT_EQ(border->GetBottomHeight(), 6) << version;
    EXPECT_EQ(border->GetColor(), cl_WinColor(10, 20, 30, 200)) << version;
    // Version 1's shown flags are skipped: the parts keep the border's alpha.
    EXPECT_EQ(border->GetBorderPart(EN_BORDER_RIGHTLOWER)->GetColor().GetAlpha(),
              version == 1 ? 200 : 107)
        << version;
  }
}

// ---- titles, child access and ownership ----

TEST_F(GuiWindowTest, TitleConstructorsSetTheTitleAndLeaveUntitledEmpty) {
  struct st_Case {
    char16_t const* given;
    char16_t const* title;
  } const cases[] = {{u"Inventory", u"Inventory"}, {u"untitled", u""}, {u"", u""}};
  // The word "untitled" and an empty text both stand for no title, in the window's constructor and
  // in the container's alike.
  for (st_Case const& c : cases) {
    cl_SmartPointer<cl_Window> window(new cl_Window(kernel::cl_UnicodeString(c.given)));
    cl_SmartPointer<cl_WinContainer> box(new cl_WinContainer(kernel::cl_UnicodeString(c.given)));
    EXPECT_EQ(window->GetWindowTitle(), c.title);
    EXPECT_EQ(box->GetWindowTitle(), c.title);
    // The constructor's title is kept in the window itself; the TITLE property stays empty.
    EXPECT_STREQ(window->GetValueString("TITLE"), "");
    // The container's own set-up ran too: its listener passes input on, its margins are 0.
    EXPECT_TRUE(::yarvo::DynamicCast<cl_WinContainerListener>(box->GetActionEventListener()));
    EXPECT_EQ(box->GetValueInt("WINDOW_MARGINLEFT"), 0);
  }
}

TEST_F(GuiWindowTest, FirstAndLastSubwindowsFollowRegistrationOrderAndSkipSprites) {
  cl_SmartPointer<cl_WinContainer> box(new cl_WinContainer(0, 0, 100, 100));
  // An empty container answers null for both ends.
  EXPECT_EQ(box->GetFirstSubwindow(), nullptr);
  EXPECT_EQ(box->GetLastSubwindow(), nullptr);
  cl_SmartPointer<cl_Window> a = ShownWindow(), b = ShownWindow(), c = ShownWindow();
  cl_SmartPointer<cl_Sprite> sprite(new cl_Sprite(0, 0, 5, 5));
  box->Register(*a, -1, 1, true);
  EXPECT_EQ(box->GetFirstSubwindow(), a.Get());
  EXPECT_EQ(box->GetLastSubwindow(), a.Get());
  // First and last go by registration, not by depth: b lies in front of a, yet a stays first.
  box->Register(*b, -1, 0, true);  // in front, but registered after a
  // The sprite is in the child list too, but neither end may ever be a sprite.
  box->Register(*sprite, 0, true);
  box->Register(*c, -1, 1, true);
  EXPECT_EQ(box->GetFirstSubwindow(), a.Get());
  EXPECT_EQ(box->GetLastSubwindow(), c.Get());
  box->Unregister(*a);
  // With a gone, the window registered next moves up to be the first.
  EXPECT_EQ(box->GetFirstSubwindow(), b.Get());
}

TEST_F(GuiWindowTest, TheDeleteSubobjectsFlagChangesNoLifetime) {
  // Whether set or not, what the container alone held goes with it, and what the test holds
  // outlives it whole and unregistered.
  for (bool const owning : {false, true}) {
    // A weak pointer does not keep its window alive, so it turns null exactly when the last real
    // owner lets go.
    cl_WeakPointer<cl_Window> alone;
    cl_SmartPointer<cl_Window> kept = ShownWindow();
    {
      cl_SmartPointer<cl_WinLabel> label(new cl_WinLabel(0, 0, 50, 20));
      label->SetDeleteSubobjectsState(owning);
      EXPECT_EQ(label->GetDeleteSubobjectsState(), owning);
      // Held by no smart pointer of the test: from its registration on, the label is its only
      // owner. The window kept outside has two owners and must survive the end of this block.
      cl_Window* lone = new cl_Window(0, 0, 5, 5);
      alone = lone;
      label->Register(*lone, -1, 1, true);
      label->Register(*kept, -1, 1, true);
    }
    EXPECT_EQ(alone.Get(), nullptr) << owning;
    EXPECT_FALSE(kept->IsRegistered());
    EXPECT_EQ(kept->GetParentWindow(), nullptr);
    cl_SmartPointer<cl_WinContainer> again(new cl_WinContainer(0, 0, 50, 20));
    // A window that still counted as registered would be refused, so success shows that the old
    // container left no tie behind.
    EXPECT_TRUE(again->Register(*kept, -1, 1, true));
  }
}

// ---- window manager lookups and housekeeping ----

TEST_F(GuiWindowTest, WindowsAndContainersAreFoundByIdentityThroughRegisteredWindows) {
  cl_SmartPointer<cl_WinContainer> outer(new cl_WinContainer(0, 0, 100, 100));
  cl_SmartPointer<cl_WinContainer> inner(new cl_WinContainer(0, 0, 50, 50));
  cl_SmartPointer<cl_Window> leaf = ShownWindow();
  // The leaf lies two levels below the manager, which is handed just the outer container and the
  // plain window. Finding it means going down through the children.
  inner->Register(*leaf, -1, 1, true);
  outer->Register(*inner, -1, 1, true);
  cl_SmartPointer<cl_Window> plain = ShownWindow();
  m_pManager->Register(*plain, -1, 0);
  m_pManager->Register(*outer, -1, 1);
  int const leafID = static_cast<int>(leaf->GetOID());
  int const innerID = static_cast<int>(inner->GetOID());
  EXPECT_EQ(m_pManager->GetWindowByID(leafID), leaf.Get());
  EXPECT_EQ(m_pManager->GetWindowByID(innerID), inner.Get());
  EXPECT_EQ(m_pManager->GetContainerByID(innerID), inner.Get());
  // The identity exists, but it belongs to a window that is no container, so the container lookup
  // answers null.
  EXPECT_EQ(m_pManager->GetContainerByID(leafID), nullptr);
  EXPECT_EQ(m_pManager->GetWindowByID(static_cast<int>(plain->GetOID())), plain.Get());
  EXPECT_EQ(m_pManager->GetWindowByID(-5), nullptr);
}

TEST_F(GuiWindowTest, FlushingEmptiesTheScreenByUnregisteringOrByLettingGo) {
  for (bool const release : {false, true}) {
    std::vector<std::string> log;
    cl_SmartPointer<cl_Window> window = ShownWindow();
    window->SetWinEventListener(new cl_WindowRecorder(log, "w"), true);
    cl_SmartPointer<cl_Sprite> sprite = TopSprite(0, 0, 5, 5);
    // The manager becomes the only owner of this window, so flushing must end its life in both
    // ways. The window and the sprite held by the test must merely come off the screen.
    cl_WeakPointer<cl_Window> alone = new cl_Window(0, 0, 5, 5);
    m_pManager->Register(*alone.Get(), -1, 1);
    m_pManager->Register(*window, 0, 0);
    ASSERT_EQ(m_pManager->GetFocusWindow(), window.Get());
    m_pManager->FlushObjects(release);
    EXPECT_TRUE(m_pManager->GetTopLevelList().empty());
    EXPECT_EQ(m_pManager->GetNumOfWindows(), 0);
    EXPECT_EQ(m_pManager->GetFocusWindow(), nullptr);
    EXPECT_EQ(m_pManager->GetFirstTabWindow(), nullptr);
    EXPECT_EQ(alone.Get(), nullptr);
    EXPECT_FALSE(window->IsRegistered());
    EXPECT_FALSE(sprite->IsRegistered());
    // Unregistering closes the window; letting go tells it nothing.
    bool const closed = std::find(log.begin(), log.end(), "w:close") != log.end();
    // Calling with false unregisters each window and so reports the close; with true the recorder
    // hears no close event.
    EXPECT_EQ(closed, !release);
    // The manager takes the window back as a new one.
    EXPECT_TRUE(m_pManager->Register(*window, 0, 0));
    // Taking the focus again shows that no old ring or focus state stops the window from coming
    // back.
    EXPECT_EQ(m_pManager->GetFocusWindow(), window.Get());
    // The log belongs to this round alone, so the manager has to let go of the window that reports
    // into it before the round ends.
    m_pManager->UnregisterAll(false);
  }
}

TEST_F(GuiWindowTest, DefaultColoursAndTheTwoDLibraryOperations) {
  // The defaults are static and shared with the other tests, so both are saved here and put back
  // after the check.
  cl_WinColor const key = cl_WinConstants::DEFAULT_COLOR_KEY;
  cl_WinColor const delimiter = cl_WinConstants::DEFAULT_DELIMITER_COLOR;
  m_pManager->SetDefaultColorKey(cl_WinColor(1, 2, 3, 4));
  m_pManager->SetDefaultDelimiterColor(cl_WinColor(5, 6, 7, 8));
  EXPECT_EQ(cl_WinConstants::DEFAULT_COLOR_KEY, cl_WinColor(1, 2, 3, 4));
  EXPECT_EQ(cl_WinConstants::DEFAULT_DELIMITER_COLOR, cl_WinColor(5, 6, 7, 8));
  m_pManager->SetDefaultColorKey(key);
  m_pManager->SetDefaultDelimiterColor(delimiter);
  // The 2D library has nothing to preload and no screen buffer to give.
  cl_SmartPointer<cl_Window> window = ShownWindow();
  EXPECT_FALSE(m_pManager->PreloadObject(window));
  EXPECT_FALSE(m_pManager->PreloadObject(nullptr));
  EXPECT_FALSE(m_pManager->CreateScreenBufferSprite());
  EXPECT_FALSE(m_pManager->RemoveScreenBufferSprite());
}

TEST_F(GuiWindowTest, TextureForwardersReachTheElementBorderButtonAndSlider) {
  cl_SmartPointer<cl_Window> window = ShownWindow(0, 0, 10, 10);
  // In texture size mode the window takes the width of the picture and goes from 10 to 64.
  EXPECT_TRUE(m_pManager->SetTexture(*window, "Hud/Wide.tga", EN_TEXTUREMODE_TEXTURESIZE, false));
  ASSERT_TRUE(window->GetBackgroundTexture());
  EXPECT_EQ(window->GetPosition().GetWidth(), 64);
  // A picture that cannot be found is reported as false.
  EXPECT_FALSE(m_pManager->SetTexture(*window, "Hud/Missing.tga", EN_TEXTUREMODE_STRETCH, false));
  m_pManager->RemoveTexture(*window);
  EXPECT_FALSE(window->GetBackgroundTexture());

  // A border takes its eight pictures from a texture set.
  cl_WinBorder border;
  // No entries named Hud/F0 and onwards exist yet, so the border is refused. The same call
  // succeeds once the set has been written and loaded.
  EXPECT_FALSE(m_pManager->SetTexture(border, "Hud/F", EN_TEXTUREMODE_TEXTURESIZE, false));
  std::vector<cl_TextureManager::st_SetFileEntry> entries;
  for (int i = 0; i < 9; ++i) {
    // The names run from F0 to F8 without F4, which leaves eight, one for each border part. Each
    // piece is 4 wide and starts at 4 * i, so F8 covers 32 to 36 of the 64 wide picture.
    if (i == 4) continue;
    cl_TextureManager::st_TextureEntry entry;
    entry.m_SetIndex = 0, entry.m_X = 4 * i, entry.m_Width = 4, entry.m_Height = 6;
    entries.push_back({"Hud/F" + std::to_string(i), entry});
  }
  WriteTga32(m_Root / "textures/hud/Frames.tga", 64, 16, 255, 0, 0, 255);
  WriteBytes(m_Root / "textures/hud/Sets.dat",
             cl_TextureManager::WriteSetFile({{"Frames", "Frames.tga", 64, 16}}, entries));
  // The texture manager is initialised again after both files are on disk, so that it learns of
  // the new set.
  ASSERT_TRUE(cl_TextureManager::GetInstance()->Init(true));
  EXPECT_TRUE(m_pManager->SetTexture(border, "Hud/F", EN_TEXTUREMODE_TEXTURESIZE, false));
  EXPECT_TRUE(border.HasTexture(EN_BORDER_LOWER));
  // The height of 6 comes from the set entries, not from the 16 of the whole picture.
  EXPECT_EQ(border.GetTopHeight(), 6);

  // The button's and the slider's face take the state textures and fit them.
  cl_SmartPointer<cl_WinButton> button(new cl_WinButton(0, 0, 10, 10));
  EXPECT_TRUE(m_pManager->SetButtonReleasedTexture(*button, "Hud/Wide.tga",
                                                   EN_TEXTUREMODE_TEXTURESIZE, true));
  EXPECT_TRUE(m_pManager->SetButtonPressedTexture(*button, "Hud/Red.tga",
                                                  EN_TEXTUREMODE_TEXTURESIZE, true));
  EXPECT_TRUE(m_pManager->SetButtonCursorOverTexture(*button, "Hud/Blue.tga",
                                                     EN_TEXTUREMODE_TEXTURESIZE, true));
  // The face shows the released picture, which is 64 wide. The pressed one, set after it, must not
  // replace it while the button is up.
  EXPECT_EQ(button->GetButton()->GetBackgroundTexture()->GetCoordinates().GetWidth(), 64);
  EXPECT_FALSE(m_pManager->SetButtonReleasedTexture(*button, "Hud/Missing.tga",
                                                    EN_TEXTUREMODE_STRETCH, true));

  cl_SmartPointer<cl_WinSlider> slider(new cl_WinSlider(0, 0, 100, 20));
  // The slider hands the picture on to the button inside it, so the result is read two steps down:
  // the slider's button, then that button's face. It takes the 32 of the red picture.
  EXPECT_TRUE(m_pManager->SetButtonReleasedTexture(*slider, "Hud/Red.tga",
                                                   EN_TEXTUREMODE_TEXTURESIZE, false));
  EXPECT_TRUE(m_pManager->SetButtonPressedTexture(*slider, "Hud/Blue.tga",
                                                  EN_TEXTUREMODE_TEXTURESIZE, false));
  EXPECT_TRUE(m_pManager->SetButtonCursorOverTexture(*slider, "Hud/Blue.tga",
                                                     EN_TEXTUREMODE_TEXTURESIZE, false));
  ASSERT_TRUE(slider->GetSliderButton());
  EXPECT_EQ(
      slider->GetSliderButton()->GetButton()->GetBackgroundTexture()->GetCoordinates().GetWidth(),
      32);
}

// An application at "\Application" whose cursor request the window manager reads.
class cl_CursorApplication : public shellkit::i_Application {
 public:
  void Run() override {}
};

TEST_F(GuiWindowTest, AHardwareCursorTakesItsHotSpotAndIsLoadedAgainOnRequest) {
  kernel::cl_Core* core = kernel::cl_Core::GetInstance();
  // The place must be free, or an application left there by another test would answer in place of
  // this one.
  ASSERT_EQ(core->FindNode("\\Application"), nullptr);
  cl_SmartPointer<cl_CursorApplication> application(new cl_CursorApplication());
  ASSERT_TRUE(core->RegisterNode(*application, "\\Application", true));
  // Takes the application out of the node tree when the test ends, even if an ASSERT leaves it
  // early. It is declared after the application and so destroyed first, while the node still
  // exists.
  struct st_Leave {
    kernel::cl_CoreNode& node;
    ~st_Leave() { kernel::cl_Core::GetInstance()->UnregisterNode(node); }
  } const leave{*application};
  namespace rt = platform::renderer::testing;
  // Picks the cursor loads out of everything the test renderer has recorded, so other renderer
  // calls do not disturb the counts.
  auto cursorCalls = [] {
    std::vector<rt::st_Call> out;
    for (rt::st_Call const& call : rt::Calls())
      if (call.m_Kind == rt::EN_CALL_SET_CURSOR_TEXTURE) out.push_back(call);
    return out;
  };
  // A window manager of its own, with a hardware mouse.
  cl_WindowManager::ReleaseInstance();
  // The old instance has just been released, so the fixture's pointer has to be fetched anew
  // before it is used.
  m_pManager = cl_WindowManager::GetInstance();
  ASSERT_TRUE(m_pManager->Init(320, 240, m_pRenderer, true));
  // Whatever Init asked of the renderer is forgotten, so the counts below start at zero.
  rt::ClearCalls();
  EXPECT_TRUE(m_pManager->SetInputCursorTexture("Hud/Red.tga", EN_TEXTUREMODE_TEXTURESIZE,
                                                cl_WinColor(), 32, cl_WinColor(), -1, 3, 4, 0, 0));
  std::vector<rt::st_Call> calls = cursorCalls();
  ASSERT_EQ(calls.size(), 1u);
  // The renderer gets the hot spot given above, 3 across and 4 down.
  EXPECT_EQ(calls[0].m_Args, (std::vector<double>{3, 4}));
  // The same picture again is not loaded again, unless the application asks for it once.
  EXPECT_TRUE(m_pManager->SetCursorTexture("Hud/Red.tga", EN_TEXTUREMODE_TEXTURESIZE));
  EXPECT_EQ(cursorCalls().size(), 1u);
  // Asks for one reload: the next call with the same picture loads it although nothing has
  // changed.
  application->ReinitCursor(true);
  EXPECT_TRUE(m_pManager->SetCursorTexture("Hud/Red.tga", EN_TEXTUREMODE_TEXTURESIZE));
  EXPECT_EQ(cursorCalls().size(), 2u);
  // The request is used up by that load, so asking answers false and the next call leaves the
  // count at 2.
  EXPECT_FALSE(application->ReinitCursor());
  EXPECT_TRUE(m_pManager->SetCursorTexture("Hud/Red.tga", EN_TEXTUREMODE_TEXTURESIZE));
  EXPECT_EQ(cursorCalls().size(), 2u);
  // The cursor sprite takes the picture with or without a hardware mouse.
  EXPECT_EQ(m_pManager->GetInputCursor()->GetBackgroundTexture()->GetCoordinates().GetWidth(), 32);
}

TEST_F(GuiWindowTest, TheCursorIsOverAWindowOnlyWhenShownAndWithinItsRectangle) {
  cl_SmartPointer<cl_Window> window = ShownWindow(0, 0, 10, 10);
  // Without input devices nothing is known of the mouse.
  EXPECT_FALSE(m_pManager->CursorOverWindow(window));
  // Starting the devices gives the manager an input library, and with it a mouse position to
  // compare with.
  gametest_support::cl_HeadlessDevices devices;
  ASSERT_TRUE(devices.Start("cursor", 320, 240));
  ASSERT_TRUE(devices.Get()->GetInputLibrary());
  int x = 0, y = 0;
  // The position is read and not assumed; the rectangles below are placed relative to it, so the
  // test holds wherever the mouse is.
  devices.Get()->GetInputLibrary()->GetMousePosition(x, y);
  // The cursor has to be shown before it can be over anything, as the last steps confirm by hiding
  // it.
  m_pManager->ShowInputCursor();
  window->SetPosition(x - 5, y - 5, 10, 10);
  // No frame is drawn here, so the screen coordinates are worked out by hand after each move,
  // before the cursor is compared with them.
  window->CalcScreenCoordinates(true);
  EXPECT_TRUE(m_pManager->CursorOverWindow(window));
  // The window now begins 20 beyond the mouse on both axes, so the point lies outside it.
  window->SetPosition(x + 20, y + 20, 10, 10);
  window->CalcScreenCoordinates(true);
  EXPECT_FALSE(m_pManager->CursorOverWindow(window));
  // Back under the mouse, where the first check succeeded, so the hidden cursor is the one thing
  // that can make the answer false.
  window->SetPosition(x - 5, y - 5, 10, 10);
  window->CalcScreenCoordinates(true);
  m_pManager->HideInputCursor();
  EXPECT_FALSE(m_pManager->CursorOverWindow(window));
  EXPECT_FALSE(m_pManager->CursorOverWindow(nullptr));
}

}  // namespace
}  // namespace guitest
