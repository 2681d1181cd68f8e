// Grids that place their children in cells, and lists that stack them.
#include <algorithm>
#include <vector>

#include "GuiFixture.h"
#include "kernel/Property.h"
#include "playcore/WinGrid.h"
#include "playcore/WinList.h"

namespace guitest {
namespace {

using GridTest = GuiFixture;
using ListTest = GuiFixture;

// The window starts at 0, 0, so any other position seen later was given by the grid or list
// holding it. Without a name the window's own default is left alone.
cl_SmartPointer<cl_Window> Box(int width, int height, char const* name = nullptr) {
  cl_SmartPointer<cl_Window> window(new cl_Window(0, 0, width, height));
  if (name) window->SetName(name);
  window->Show();
  return window;
}

// The windows come back in the order registered, so windows[i] stands in cell i, counted row by
// row. EXPECT is used because ASSERT cannot return from a function that has a result.
std::vector<cl_SmartPointer<cl_Window>> Fill(cl_WinGrid& grid, int count) {
  std::vector<cl_SmartPointer<cl_Window>> out;
  for (int i = 0; i < count; ++i) {
    out.push_back(Box(1, 1));
    EXPECT_TRUE(grid.Register(*out.back(), -1, 1, true)) << i;
  }
  return out;
}

TEST_F(GridTest, InitSizesTheClientAreaAndFillsCellsRowByRowUntilFull) {
  cl_SmartPointer<cl_WinGrid> grid(new cl_WinGrid(0, 0, 10, 10));
  ASSERT_TRUE(grid->Init(3, 2, 5, 4, 20, 10));
  // The spacings go in vertical first: 5 between rows, 4 between columns. Each cell carries its
  // spacing, the last one too: 3 x (20 + 4) = 72 wide and 2 x (10 + 5) = 30 high.
  EXPECT_EQ(grid->GetPosition(), cl_WinCoordinates(0, 0, 72, 30));
  EXPECT_EQ(grid->GetMaxElements(), 6);
  auto windows = Fill(*grid, 6);
  // Index 4 is the second column of the second row: x = 1 x 24, y = 1 x 15. The 1 x 1 window has
  // taken the size of the cell.
  EXPECT_EQ(windows[4]->GetPosition(), cl_WinCoordinates(24, 15, 20, 10));
  EXPECT_EQ(windows[5]->GetPosition(), cl_WinCoordinates(48, 15, 20, 10));
  cl_SmartPointer<cl_Window> extra = Box(1, 1);
  cl_SmartPointer<cl_Sprite> sprite(new cl_Sprite(0, 0, 1, 1));
  EXPECT_FALSE(grid->Register(*extra, -1, 1, true)) << "every cell is taken";
  // A plain sprite goes through another form of Register, which must refuse on a full grid as
  // well.
  EXPECT_FALSE(grid->Register(*sprite, 1, true));
  EXPECT_FALSE(extra->IsRegistered());
  EXPECT_EQ(extra->GetPosition(), cl_WinCoordinates(0, 0, 1, 1))
      << "a refused element is not placed";
}

TEST_F(GridTest, CellsFromMarginsAndSpacingsFromCellSizes) {
  cl_SmartPointer<cl_WinGrid> grid(new cl_WinGrid(0, 0, 101, 40));
  // Here the cell size follows from the margins, 4 vertical and 6 horizontal. Two columns share
  // three margins, hence 1.5 x 6 = 9 for each, taken from half of 101 rounded up to 51.
  EXPECT_TRUE(grid->InitMargin(2, 1, 4, 6));
  EXPECT_EQ(grid->GetCellWidth(), 42) << "51 less 1.5 x 6";
  EXPECT_EQ(grid->GetCellHeight(), 32) << "40 less 2 x 4 for a single row";

  cl_SmartPointer<cl_WinGrid> sized(new cl_WinGrid(0, 0, 100, 40));
  // Gives the grid known values, so that the refused call below can be seen to leave them alone.
  ASSERT_TRUE(sized->Init(1, 1, 0, 0, 100, 40));
  EXPECT_FALSE(sized->InitSize(4, 1, 30, 10)) << "120 > 100";
  EXPECT_EQ(sized->GetColumns(), 1);
  EXPECT_EQ(sized->GetCellWidth(), 100) << "nothing stored";
  // The cells use 3 x 30 = 90 of 100, and the 10 left over is divided by the number of columns: 3
  // in whole numbers. Downwards, 40 less 2 x 10 leaves 20, or 10 for each of two rows.
  EXPECT_TRUE(sized->InitSize(3, 2, 30, 10));
  EXPECT_EQ(sized->GetHorizontalSpacing(), 3);
  EXPECT_EQ(sized->GetVerticalSpacing(), 10);
  EXPECT_EQ(sized->GetMaxElements(), 6);
}

// No cells can be computed without columns and rows: every form refuses, and keeps what it had.
TEST_F(GridTest, NoColumnsOrRowsAreRefusedEverywhere) {
  cl_SmartPointer<cl_WinGrid> grid(new cl_WinGrid(0, 0, 100, 40));
  // A valid 2 x 2 grid with no spacing comes first, so that anything a refused call stored would
  // show in the checks after the loop.
  ASSERT_TRUE(grid->Init(2, 2, 0, 0, 10, 10));
  struct st_Case {
    int columns, rows;
  };
  // Zero columns, zero rows and a negative count are tried separately, each against all three
  // forms.
  for (st_Case const c : {st_Case{0, 2}, st_Case{2, 0}, st_Case{-1, 3}}) {
    EXPECT_FALSE(grid->Init(c.columns, c.rows, 1, 1, 10, 10)) << c.columns << " x " << c.rows;
    EXPECT_FALSE(grid->InitMargin(c.columns, c.rows, 1, 1)) << c.columns << " x " << c.rows;
    EXPECT_FALSE(grid->InitSize(c.columns, c.rows, 10, 10)) << c.columns << " x " << c.rows;
  }
  EXPECT_EQ(grid->GetColumns(), 2);
  EXPECT_EQ(grid->GetRows(), 2);
  EXPECT_EQ(grid->GetMaxElements(), 4);
  auto windows = Fill(*grid, 4);
  // Had a refused call left its spacing of 1 behind, the fourth cell would start at 11, 11.
  EXPECT_EQ(windows[3]->GetPosition(), cl_WinCoordinates(10, 10, 10, 10));
}

TEST_F(GridTest, RemovingAnElementClosesUpTheCells) {
  cl_SmartPointer<cl_WinGrid> grid(new cl_WinGrid(0, 0, 10, 10));
  ASSERT_TRUE(grid->Init(2, 2, 0, 0, 10, 10));
  auto windows = Fill(*grid, 4);
  EXPECT_FALSE(grid->RemoveElement(nullptr));
  EXPECT_TRUE(grid->RemoveElement(windows[1]));
  EXPECT_FALSE(windows[1]->IsRegistered());
  EXPECT_EQ(grid->GetNumOfElements(), 3);
  // The elements behind the gap each move one cell forward: the third goes from the start of the
  // second row to the end of the first, the fourth to the start of the second.
  EXPECT_EQ(windows[2]->GetPosition(), cl_WinCoordinates(10, 0, 10, 10));
  EXPECT_EQ(windows[3]->GetPosition(), cl_WinCoordinates(0, 10, 10, 10));
  cl_SmartPointer<cl_Window> next = Box(1, 1);
  EXPECT_TRUE(grid->Register(*next, -1, 1, true)) << "the freed cell takes a new element";
  EXPECT_EQ(next->GetPosition(), cl_WinCoordinates(10, 10, 10, 10));
  grid->RemoveAllElements();
  EXPECT_EQ(grid->GetNumOfElements(), 0);
}

TEST_F(GridTest, EnablingAddressesElementsByChildIndex) {
  cl_SmartPointer<cl_WinGrid> grid(new cl_WinGrid(0, 0, 10, 10));
  ASSERT_TRUE(grid->Init(3, 1, 0, 0, 10, 10));
  auto windows = Fill(*grid, 3);
  // Disables all three at once and gives them a colour that none of the later calls uses.
  grid->EnableElements(false, 1, 2, 3, 4);
  for (auto const& window : windows) {
    EXPECT_FALSE(window->IsEnabled());
    EXPECT_EQ(window->GetColor(), cl_WinColor(1, 2, 3, 4));
  }
  // With three children the valid indices are 0 to 2. Too high an index is ignored, while a
  // negative one, below, is taken as 0.
  grid->EnableElement(3, true, 9, 9, 9, 9);  // one past the end: nothing
  for (auto const& window : windows) EXPECT_FALSE(window->IsEnabled());
  grid->EnableElement(-5, true, 255, 255, 255, 255);
  EXPECT_TRUE(windows[0]->IsEnabled()) << "a negative index addresses the first child";
  grid->EnableElement(2, true, 255, 255, 255, 255);
  EXPECT_TRUE(windows[2]->IsEnabled());
  EXPECT_FALSE(windows[1]->IsEnabled());
}

// The cell values are not saved: a loaded grid has none, and keeps its children where they stood.
TEST_F(GridTest, AGridLoadedFromALayoutKeepsItsChildren) {
  cl_SmartPointer<cl_WinGrid> grid(new cl_WinGrid(5, 5, 10, 10));
  grid->Show();
  // Cells 16 wide with a horizontal spacing of 4 put the two children at x = 0 and x = 20, the
  // values looked for after loading.
  ASSERT_TRUE(grid->Init(2, 1, 0, 4, 16, 8));
  Fill(*grid, 2);
  // The grid is registered with the window manager before SaveWindows so that it is part of the
  // saved layout.
  m_pManager->Register(*grid, -1, 0);
  ASSERT_TRUE(m_pManager->SaveWindows("gui/grid.gui"));
  cl_SmartPointer<i_2DObject> loaded = m_pManager->LoadControl("gui/grid.gui");
  auto* copy = ::yarvo::DynamicCast<cl_WinGrid>(loaded.Get());
  ASSERT_TRUE(copy);
  ASSERT_EQ(copy->GetNumOfElements(), 2);
  std::vector<int> xs;
  for (auto const& child : copy->GetChildList()) xs.push_back(child->GetPosition().GetX());
  // Sorted because this test is about where the children stand, not the order in which the list
  // holds them.
  std::sort(xs.begin(), xs.end());
  EXPECT_EQ(xs, (std::vector<int>{0, 20}));
  // No cells were set up in the copy, so it reports room for 0 elements although it holds two.
  EXPECT_EQ(copy->GetMaxElements(), 0);
}

TEST_F(ListTest, WindowsStackWithTheSpacingAndTheClientAreaGrows) {
  cl_SmartPointer<cl_WinList> list(new cl_WinList(0, 0, 0, 0));
  cl_SmartPointer<cl_Window> a = Box(30, 10), b = Box(50, 20), c = Box(40, 5);
  ASSERT_TRUE(list->Register(*a, -1, 1, true));
  ASSERT_TRUE(list->Register(*b, -1, 1, true));
  // The spacing is 2 until it is set: the first window is 10 high, so the second starts at 12. The
  // list becomes as wide as its widest window, 50, and 12 + 20 = 32 high.
  EXPECT_EQ(b->GetPosition(), cl_WinCoordinates(0, 12, 50, 20));
  EXPECT_TRUE(b->CanGetFocus());
  EXPECT_EQ(list->GetPosition().GetWidth(), 50);
  EXPECT_EQ(list->GetPosition().GetHeight(), 32);

  list->SetSpaceBetweenElements(0);
  EXPECT_EQ(b->GetPosition().GetY(), 10);
  EXPECT_EQ(list->GetPosition().GetHeight(), 32) << "restacking does not resize";
  // The spacing can also be set as a property by name, and this restacks the windows just as the
  // setter does: 10 + 4 = 14.
  list->SetValueInt(cl_WinList::ms_pLIST_SPACE, 4);
  EXPECT_EQ(list->GetSpaceBetweenElements(), 4);
  EXPECT_EQ(b->GetPosition().GetY(), 14);

  ASSERT_TRUE(list->Register(*c, -1, 1, true));
  // The second window ends at 14 + 20 = 34, and the spacing of 4 follows.
  EXPECT_EQ(c->GetPosition().GetY(), 38);
  EXPECT_TRUE(list->Unregister(*b));
  EXPECT_EQ(c->GetPosition().GetY(), 14) << "the windows below close up";

  // Emptying the list takes the next position back to 0, but the width it has grown to remains.
  list->UnregisterAll();
  cl_SmartPointer<cl_Window> d = Box(10, 10);
  ASSERT_TRUE(list->Register(*d, -1, 1, true));
  EXPECT_EQ(d->GetPosition().GetY(), 0);
  EXPECT_EQ(list->GetPosition().GetWidth(), 50) << "the widest window seen stays";
}

// A window the container refuses (registered elsewhere already) leaves no gap for the next one.
TEST_F(ListTest, ARefusedWindowDoesNotMoveTheNextPosition) {
  cl_SmartPointer<cl_WinList> list(new cl_WinList(0, 0, 0, 0));
  cl_SmartPointer<cl_WinContainer> other(new cl_WinContainer(0, 0, 10, 10));
  cl_SmartPointer<cl_Window> taken = Box(20, 30), a = Box(20, 10);
  // Registering the window in another container first is what makes the list refuse it.
  ASSERT_TRUE(other->Register(*taken, -1, 1, true));
  EXPECT_FALSE(list->Register(*taken, -1, 1, true));
  // Were the refused window's height of 30 counted, the next window would start below an empty
  // space instead of at 0.
  EXPECT_EQ(list->GetNextY(), 0);
  ASSERT_TRUE(list->Register(*a, -1, 1, true));
  EXPECT_EQ(a->GetPosition().GetY(), 0);
}

TEST_F(ListTest, SpacingAndOrderTravelWithTheLayout) {
  cl_SmartPointer<cl_WinList> list(new cl_WinList(0, 0, 0, 0));
  list->Show();
  // 7 differs from the spacing of 2 that a new list has, so finding it in the copy shows that it
  // was loaded.
  list->SetValueInt(cl_WinList::ms_pLIST_SPACE, 7);
  cl_SmartPointer<cl_Window> a = Box(20, 10, "A"), b = Box(20, 10, "B");
  list->Register(*a, -1, 1, true);
  list->Register(*b, -1, 1, true);
  m_pManager->Register(*list, -1, 0);
  ASSERT_TRUE(m_pManager->SaveWindows("gui/list.gui"));
  cl_SmartPointer<i_2DObject> loaded = m_pManager->LoadControl("gui/list.gui");
  auto* copy = ::yarvo::DynamicCast<cl_WinList>(loaded.Get());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetSpaceBetweenElements(), 7);
  ASSERT_EQ(copy->GetNumOfSubwindows(), 2);
  // Registered at the back, so the layout records them back first: they still come back in order.
  EXPECT_STREQ(copy->GetWindowAt(0)->GetName(false), "A");
  EXPECT_EQ(copy->GetWindowAt(0)->GetPosition().GetY(), 0);
  EXPECT_STREQ(copy->GetWindowAt(1)->GetName(false), "B");
  // 10 for the height of the first window plus the loaded spacing of 7: the positions agree with
  // the spacing after loading.
  EXPECT_EQ(copy->GetWindowAt(1)->GetPosition().GetY(), 17);
}

}  // namespace
}  // namespace guitest
