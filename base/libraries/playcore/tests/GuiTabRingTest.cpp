// Tab rings over windows that come and go: every ring stays closed over live windows, whether a
// window leaves by unregistering, by dying or by being replaced while a layout loads.
#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include "GuiFixture.h"
#include "playcore/WinButton.h"
#include "playcore/WinComboBox.h"
#include "playcore/WinLabel.h"
#include "playcore/WinScrollBar.h"
#include "playcore/WinSlider.h"

namespace guitest {
namespace {

// The window and every window below it.
void Collect(cl_Window& window, std::set<cl_Window const*>& out) {
  out.insert(&window);
  if (auto* box = ::yarvo::DynamicCast<cl_WinContainer>(&window))
    for (int i = 0; i < box->GetNumOfSubwindows(); ++i) Collect(*box->GetWindowAt(i), out);
}

// The ring from `start`, each link checked before it is followed: the next window must be one of
// `alive` and name the window before it as its predecessor. Empty when the ring is broken, so
// that a window that is gone is never touched.
std::vector<cl_Window*> CheckedRing(cl_Window& start, std::set<cl_Window const*> const& alive) {
  std::vector<cl_Window*> ring{&start};
  for (cl_Window* at = &start;;) {
    cl_Window* next = at->GetNextTabWindow();
    if (!alive.count(next) || next->GetPrevTabWindow() != at) return {};
    if (next == &start) return ring;
    if (ring.size() > alive.size()) return {};
    ring.push_back(next);
    at = next;
  }
}

std::vector<cl_Window*> CheckedRing(cl_Window& root) {
  std::set<cl_Window const*> alive;
  Collect(root, alive);
  return CheckedRing(root, alive);
}

using TabRingTest = GuiFixture;

TEST_F(TabRingTest, TheKnobFollowsItsSliderInTheRing) {
  cl_SmartPointer<cl_WinSlider> slider(new cl_WinSlider(0, 0, 200, 20));
  cl_WinButton* knob = slider->GetSliderButton();
  ASSERT_TRUE(knob);
  EXPECT_EQ(knob->GetTabPosition(), 0);
  std::vector<cl_Window*> const ring = CheckedRing(*slider);
  ASSERT_GE(ring.size(), 2u);
  EXPECT_EQ(ring[1], knob);
  EXPECT_EQ(slider->GetLastTabWindow(), ring.back());
}

// Each control that makes parts of its own replaces them with the loaded ones; the parts made
// by the constructor leave every ring on the way out.
TEST_F(TabRingTest, LoadedControlsRingOnlyTheirOwnLiveWindows) {
  cl_SmartPointer<cl_WinContainer> box(new cl_WinContainer(0, 0, 300, 200));
  box->Show();
  cl_SmartPointer<cl_WinSlider> slider(new cl_WinSlider(0, 0, 100, 20));
  slider->SetRange(0, 50);
  cl_SmartPointer<cl_WinScrollBar> bar(new cl_WinScrollBar(0, 30, 100, 16, EN_ALIGN_HORIZONTAL));
  cl_SmartPointer<cl_WinComboBox> combo(new cl_WinComboBox(0, 60, 80, 20));
  cl_SmartPointer<cl_WinLabel> choice(new cl_WinLabel(0, 0, 60, 12));
  combo->Register(*choice, -1, 1, true);
  cl_SmartPointer<cl_WinButton> button(new cl_WinButton(0, 90, 40, 20));
  box->Register(*slider, 1, 1, true);
  box->Register(*bar, 2, 1, true);
  box->Register(*combo, 3, 1, true);
  box->Register(*button, 4, 1, true);
  ASSERT_FALSE(CheckedRing(*box).empty());
  m_pManager->Register(*box, 0, 0);
  ASSERT_TRUE(m_pManager->SaveWindows("gui/controls.gui"));

  for (int round = 0; round < 2; ++round) {
    cl_SmartPointer<i_2DObject> loaded = m_pManager->LoadControl("gui/controls.gui");
    auto* copy = ::yarvo::DynamicCast<cl_WinContainer>(loaded.Get());
    ASSERT_TRUE(copy);
    std::vector<cl_Window*> const ring = CheckedRing(*copy);
    ASSERT_FALSE(ring.empty()) << "round " << round;
    cl_WinSlider* loadedSlider = nullptr;
    for (int i = 0; i < copy->GetNumOfSubwindows() && !loadedSlider; ++i)
      loadedSlider = ::yarvo::DynamicCast<cl_WinSlider>(copy->GetWindowAt(i));
    ASSERT_TRUE(loadedSlider);
    EXPECT_NE(std::find(ring.begin(), ring.end(), loadedSlider->GetSliderButton()), ring.end());
    EXPECT_EQ(copy->GetLastTabWindow(), ring.back());
    // Registered and dropped again: the top-level ring and the focus keep only the live box.
    m_pManager->Register(*copy, 0, 0);
    std::set<cl_Window const*> both;
    Collect(*box, both);
    Collect(*copy, both);
    ASSERT_FALSE(CheckedRing(*box, both).empty()) << "round " << round;
    m_pManager->MakeTabStep(true);
    m_pManager->Unregister(*copy, true);
    ASSERT_FALSE(CheckedRing(*box).empty()) << "round " << round;
    ASSERT_FALSE(CheckedRing(*copy).empty()) << "round " << round;
  }
  EXPECT_FALSE(CheckedRing(*box).empty());
  EXPECT_EQ(m_pManager->GetFirstTabWindow(), box.Get());
  std::set<cl_Window const*> alive;
  Collect(*box, alive);
  ASSERT_TRUE(m_pManager->GetFocusWindow());
  EXPECT_TRUE(alive.count(m_pManager->GetFocusWindow()));
}

// Ways for a top-level window to leave while another one stays; after it is gone, neither the
// ring, its head nor the focus may lead to it.
TEST_F(TabRingTest, AWindowThatLeavesAndDiesIsReachableFromNothing) {
  struct st_Case {
    char const* m_What;
    std::function<void(cl_WinContainer& leaving)> m_Before;
  };
  st_Case const cases[] = {
      {"its tab position changed to -1 after it joined",
       [](cl_WinContainer& leaving) { leaving.SetValueInt("TAB_POSITION", -1); }},
      {"a child of it took the focus by a click",
       [this](cl_WinContainer& leaving) { m_pManager->SetFocusWindow(*leaving.GetWindowAt(0)); }},
      {"it heads the ring with its focused child",
       [this](cl_WinContainer& leaving) {
         m_pManager->SetFocusWindow(*leaving.GetWindowAt(0));
         ASSERT_EQ(m_pManager->GetFirstTabWindow(), &leaving);
       }},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_What);
    cl_SmartPointer<cl_Window> stays(new cl_Window(0, 0, 10, 10));
    stays->Show();
    m_pManager->Register(*stays, 1, 0);
    cl_SmartPointer<cl_WinContainer> leaving(new cl_WinContainer(20, 0, 50, 50));
    leaving->Show();
    cl_SmartPointer<cl_Window> child(new cl_Window(0, 0, 10, 10));
    child->Show();
    leaving->Register(*child, 0, 0, true);
    m_pManager->Register(*leaving, 0, 0);
    c.m_Before(*leaving);
    child = nullptr;
    m_pManager->Unregister(*leaving, true);
    leaving = nullptr;

    std::set<cl_Window const*> const alive{stays.Get()};
    EXPECT_EQ(CheckedRing(*stays, alive), (std::vector<cl_Window*>{stays}));
    EXPECT_TRUE(!m_pManager->GetFirstTabWindow() || m_pManager->GetFirstTabWindow() == stays.Get());
    EXPECT_TRUE(!m_pManager->GetFocusWindow() || m_pManager->GetFocusWindow() == stays.Get());
    m_pManager->Unregister(*stays, true);
    EXPECT_FALSE(m_pManager->GetFocusWindow());
    EXPECT_FALSE(m_pManager->GetFirstTabWindow());
  }
}

}  // namespace
}  // namespace guitest
