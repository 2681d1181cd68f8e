// The diplomacy window and the cheat that opens it. The window is built in code: it has no
// layout file of its own, and its few controls sit on a fixed grid.
#include <string>

#include "kernel/UnicodeString.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelii/DiplomacyView.h"
#include "orvelii/GeneralInputController.h"
#include "playcore/EventListener.h"
#include "playcore/WinButton.h"
#include "playcore/WinContainer.h"
#include "playcore/WinLabel.h"
#include "playcore/WindowManager.h"
#include "services/Log.h"

namespace yarvo::orvelii {

namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 250;
constexpr int kLine = 20;
constexpr int kStateWidth = 80;
constexpr int kFirstStateX = 60;
constexpr char const* kFont = "test8x12";
// Indexed by the same number that Click casts to a state, so the order must match the enum. If
// kStates grows without a new name here, the last entry becomes a null pointer, which Update would
// turn into a std::string.
constexpr char const* kStateNames[cl_DiplomacyView::kStates] = {"War", "Neutral", "NAP",
                                                                "Alliance"};

// A button's press, handed to a function of the window.
class cl_ClickListener : public playcore::i_ActionEventListener {
 public:
  explicit cl_ClickListener(std::function<void()> action) : m_Action(std::move(action)) {}
  char const* NameOfClass() const override { return "cl_DiplomacyClickListener"; }
  char const* NameOfBaseClass() const override { return "i_ActionEventListener"; }
  bool WM_ButtonReleased(int, int, int, int) override {
    // Calling an empty std::function throws, hence the test; the release counts as handled either
    // way.
    if (m_Action) m_Action();
    return true;
  }

 private:
  std::function<void()> m_Action;
};

// Callers keep the returned pointer only for labels whose text changes later.
cl_SmartPointer<playcore::cl_WinLabel> AddLabel(playcore::cl_WinContainer& window, int x, int y,
                                                int width, char const* text) {
  cl_SmartPointer<playcore::cl_WinLabel> label = new playcore::cl_WinLabel(x, y, width, kLine);
  label->SetFont(kFont);
  label->SetFontColor(235, 235, 225, 255);
  label->SetText(kernel::cl_UnicodeString(text), false);
  window.Register(*label, -1, 0, true);
  return label;
}

cl_SmartPointer<playcore::cl_WinButton> AddButton(playcore::cl_WinContainer& window, int x, int y,
                                                  int width, char const* caption,
                                                  std::function<void()> action) {
  cl_SmartPointer<playcore::cl_WinButton> button = new playcore::cl_WinButton(x, y, width, kLine);
  button->SetCaption(caption);
  button->SetActionEventListener(new cl_ClickListener(std::move(action)), true);
  window.Register(*button, -1, 0, true);
  return button;
}

}  // namespace

cl_DiplomacyWindow::cl_DiplomacyWindow(orvelgameobjects::cl_OrvelWorld& world) : m_View(world) {}

// The buttons' actions hold a plain pointer to this object, so the window must leave the manager
// before the object is gone. The manager itself may already be missing.
cl_DiplomacyWindow::~cl_DiplomacyWindow() {
  playcore::cl_WindowManager* windows = playcore::cl_WindowManager::GetInstance();
  if (m_spWindow && windows) windows->Unregister(*m_spWindow, true);
}

// A second call reads the dynasties again, which resets the selection, but builds no second
// window. The result tells whether a window exists; it is false only when there is no manager and
// none was built before.
bool cl_DiplomacyWindow::Show() {
  m_View.Open();
  playcore::cl_WindowManager* windows = playcore::cl_WindowManager::GetInstance();
  if (!windows || m_spWindow) return m_spWindow != nullptr;
  m_spWindow = new playcore::cl_WinContainer(100, 100, kWidth, kHeight);
  m_spWindow->SetName("Diplomatic");
  AddLabel(*m_spWindow, 0, 0, kWidth, "Diplomatic");
  // Per list: its group, its name between two step buttons, then its row of offers and its
  // favour.
  char const* const groups[2] = {"Dynasty-A", "Dynasty-B"};
  for (int list = 0; list < 2; ++list) {
    // The lists start at y 20 and 80, and their favour labels sit two lines lower, at 60 and 120.
    int const y = kLine + list * 3 * kLine;
    AddLabel(*m_spWindow, 0, y, 100, groups[list]);
    // The list number is captured by value, because the loop variable is long gone when the button
    // is pressed.
    AddButton(*m_spWindow, 100, y, 20, "<", [this, list] { Step(list, -1); });
    m_spNames[list] = AddLabel(*m_spWindow, 125, y, 200, "");
    AddButton(*m_spWindow, 330, y, 20, ">", [this, list] { Step(list, 1); });
    m_spFavors[list] = AddLabel(*m_spWindow, 0, y + 2 * kLine, 200, "");
  }
  for (int row = 0; row < cl_DiplomacyView::kRows; ++row) {
    // Row 0 lands at 40 and row 1 at 100, each between its list's name and favour. The state row
    // stands apart at 140, below the second favour label.
    int const y = row == cl_DiplomacyView::EN_ROW_STATE ? 7 * kLine : 2 * kLine + row * 3 * kLine;
    for (int state = 0; state < cl_DiplomacyView::kStates; ++state) {
      // Columns start at 60, 140, 220 and 300. Each button is 76 wide, which leaves a gap of 4 and
      // ends the last one at 376, inside the width of 420.
      m_spStates[row][state] = AddButton(*m_spWindow, kFirstStateX + state * kStateWidth, y,
                                         kStateWidth - 4, kStateNames[state], [this, row, state] {
                                           // Click refreshes only the view's data; Update carries
                                           // it to the captions.
                                           m_View.Click(row, state);
                                           Update();
                                         });
    }
  }
  AddButton(*m_spWindow, 100, kHeight - kLine, 80, "OK", [] {});
  AddButton(*m_spWindow, 200, kHeight - kLine, 80, "Close", [this] {
    if (m_OnClose) m_OnClose();
  });
  windows->Register(*m_spWindow, -1, 1);
  // The names and favours were created empty, so this first Update gives them their text.
  Update();
  return true;
}

void cl_DiplomacyWindow::Step(int list, int step) {
  int const count = static_cast<int>(m_View.GetNames().size());
  if (count == 0 || (list != 0 && list != 1)) return;
  int const now = list == 0 ? m_View.GetSelectedA() : m_View.GetSelectedB();
  // Wraps round at both ends. The remainder of a negative step is negative, so count is added
  // before the last modulo: with 3 dynasties, stepping -1 from 0 gives (0 - 1 + 3) % 3 = 2, and +1
  // from 2 gives 6 % 3 = 0. No selection counts as index 0.
  int const next = ((now < 0 ? 0 : now) + step % count + count) % count;
  if (list == 0) {
    m_View.SelectA(next);
  } else {
    m_View.SelectB(next);
  }
  Update();
}

void cl_DiplomacyWindow::Update() {
  // The label and button pointers used below are set only while Show builds the window.
  if (!m_spWindow) return;
  int const selected[2] = {m_View.GetSelectedA(), m_View.GetSelectedB()};
  for (int list = 0; list < 2; ++list) {
    int const index = selected[list];
    bool const valid = index >= 0 && index < static_cast<int>(m_View.GetNames().size());
    std::string const name = valid ? m_View.GetNames()[static_cast<size_t>(index)] : "";
    m_spNames[list]->SetText(kernel::cl_UnicodeString(name.c_str()), false);
    m_spFavors[list]->SetText(kernel::cl_UnicodeString(m_View.GetFavorLabel(list).c_str()), false);
  }
  for (int row = 0; row < cl_DiplomacyView::kRows; ++row) {
    for (int state = 0; state < cl_DiplomacyView::kStates; ++state) {
      std::string caption = kStateNames[state];
      // The caption starts from the plain name each time, so brackets never pile up and a mark
      // that has moved leaves none behind: "Neutral" becomes "[Neutral]" and later "Neutral"
      // again.
      if (m_View.GetMarked(row) == state) caption = "[" + caption + "]";
      m_spStates[row][state]->SetCaption(caption.c_str());
    }
  }
}

// ---- the cheat

void cl_GeneralInputCtrl::ShowDiplomacy() {
  orvelgameobjects::cl_OrvelWorld* world = GetWorld();
  if (!world) return;
  // The window changes the dynasties on this peer alone: in a multiplayer game the worlds would
  // part.
  if (IsMultiplayer() || !world->IsSinglePlayer()) {
    orvelgameobjects::cl_OrvelWorld::ShowHudSystemMessage(
        nullptr, "diplomatic: only in a single-player game", {}, {}, {}, {}, {});
    return;
  }
  // Using the cheat again leaves the open window and its selection alone; a new one can come only
  // after CloseDiplomacy.
  if (m_pDiplomacy) return;
  // The window's view works on this world by reference, so the window must be closed before the
  // world goes away.
  m_pDiplomacy = std::make_unique<cl_DiplomacyWindow>(*world);
  // Only a flag is raised here. This runs inside the Close button's own action, and destroying the
  // window at this point would pull away the function still running.
  m_pDiplomacy->m_OnClose = [this] { m_bDiplomacyCloseAsked = true; };
  m_pDiplomacy->Show();
}

// Clearing the flag along with the window keeps an old request from closing the next one. The
// reset runs the destructor, which unregisters the window.
void cl_GeneralInputCtrl::CloseDiplomacy() {
  m_bDiplomacyCloseAsked = false;
  m_pDiplomacy.reset();
}

}  // namespace yarvo::orvelii
