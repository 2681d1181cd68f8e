// What the diplomacy window between two dynasties shows and does: two lists of the world's
// dynasties (A and B), three rows of four states (A's offer to B, B's offer to A, the state
// between them) and the two favours. A cheat of single-player games: it changes the dynasties
// directly, not through simulation commands. The window that shows it owns it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kernel/SmartPointer.h"

namespace yarvo::orvelgameobjects {
class cl_Dynasty;
class cl_OrvelWorld;
}  // namespace yarvo::orvelgameobjects

namespace yarvo::orvelii {

class cl_DiplomacyView {
 public:
  enum en_Row : int { EN_ROW_OFFER_A = 0, EN_ROW_OFFER_B = 1, EN_ROW_STATE = 2 };
  static constexpr int kRows = 3;
  // War, neutral, non-aggression, alliance.
  static constexpr int kStates = 4;

  explicit cl_DiplomacyView(orvelgameobjects::cl_OrvelWorld& world) : m_World(world) {}

  // Fills both lists with the world's dynasties, selects the first in A and the second in B,
  // then refreshes.
  void Open();
  // The display follows the selections: the marked state of each row and the favour labels.
  // Nothing changes unless a dynasty is selected in both lists.
  void Refresh();
  // A change of list A waits for the next click or change of list B; one of list B refreshes.
  void SelectA(int index);
  void SelectB(int index);
  // A click on the button of a row: A offers the state to B, B offers it to A, or the state of B
  // towards A is forced; then a refresh. False for a row or state outside the window's.
  bool Click(int row, int state);

  // The list items, the same for both lists: each dynasty's name.
  std::vector<std::string> const& GetNames() const { return m_Names; }
  int GetSelectedA() const { return m_SelectedA; }
  int GetSelectedB() const { return m_SelectedB; }
  // The marked state of a row, -1 when none is.
  int GetMarked(int row) const;
  // "Favor: %d" with A's favour towards B (0) or B's towards A (1).
  std::string const& GetFavorLabel(int which) const;

 private:
  orvelgameobjects::cl_Dynasty* DynastyAt(int index) const;

  orvelgameobjects::cl_OrvelWorld& m_World;
  std::vector<int> m_DynastyIDs;  // the dynasty of each list item, by ID
  std::vector<std::string> m_Names;
  int m_SelectedA = -1;
  int m_SelectedB = -1;
  int m_Marked[kRows] = {-1, -1, -1};
  std::string m_FavorLabels[2];
};

}  // namespace yarvo::orvelii

namespace yarvo::playcore {
class cl_WinButton;
class cl_WinContainer;
class cl_WinLabel;
}  // namespace yarvo::playcore

namespace yarvo::orvelii {

// The window "Diplomatic" over the running game (the loop goes on while it is open): each list
// steps through the dynasties with two buttons, each state is a button whose caption is
// bracketed while marked, the favours are labels; "OK" does nothing. It closes by its "Close"
// button, which asks its owner through `m_OnClose`.
class cl_DiplomacyWindow {
 public:
  explicit cl_DiplomacyWindow(orvelgameobjects::cl_OrvelWorld& world);
  ~cl_DiplomacyWindow();
  cl_DiplomacyWindow(cl_DiplomacyWindow const&) = delete;
  cl_DiplomacyWindow& operator=(cl_DiplomacyWindow const&) = delete;

  // Opens the view and shows the window; false (the view still opened) without a window
  // manager.
  bool Show();
  cl_DiplomacyView& GetView() { return m_View; }
  // The window's captions and labels follow the view.
  void Update();
  playcore::cl_WinContainer* GetWindow() const { return m_spWindow; }
  // A list steps one item forward or back (wrapping); list 0 is A, 1 is B.
  void Step(int list, int step);

  std::function<void()> m_OnClose;

 private:
  cl_DiplomacyView m_View;
  cl_SmartPointer<playcore::cl_WinContainer> m_spWindow;
  cl_SmartPointer<playcore::cl_WinLabel> m_spNames[2];
  cl_SmartPointer<playcore::cl_WinLabel> m_spFavors[2];
  cl_SmartPointer<playcore::cl_WinButton> m_spStates[cl_DiplomacyView::kRows]
                                                    [cl_DiplomacyView::kStates];
};

}  // namespace yarvo::orvelii
