// Grids: equal cells filled row by row, closed up again when an element leaves.
#include "playcore/WinGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "Saturate.h"
#include "playcore/Sprite.h"
#include "services/Log.h"

namespace yarvo::playcore {

// Places children in equal cells by their index, counting along a row before going down to the
// next. One of three initialisers sets the counts and works out what is missing: Init the client
// area, InitMargin the cell size, InitSize the spacing. Register then gives each new element the
// next free cell before the container takes it in. RemoveElement renumbers the remaining children
// so that no gap stays.
YARVO_IMPLEMENT_CLASS(cl_WinGrid, cl_WinContainer, 0)

namespace {

// Rounds the quotient to the nearest integer, halves upward.
int NearestQuotient(int value, int divisor) {
  // 50 / 4 is 12.5, plus 0.5 makes 13; 100 / 3 is 33.33, which becomes 33.83 and is cut to 33.
  return static_cast<int>(static_cast<double>(value) / divisor + 0.5);
}

// Enables or disables a window and colours it; anything else is left alone.
void EnableAndColour(i_2DObject* element, bool enable, int red, int green, int blue, int alpha) {
  auto* window = ::yarvo::DynamicCast<cl_Window>(element);
  if (!window) return;
  if (enable)
    window->Enable();
  else
    window->Disable();
  window->SetColor(static_cast<short>(red), static_cast<short>(green), static_cast<short>(blue),
                   static_cast<short>(alpha));
}

}  // namespace

// Every cell computation divides by the column and row counts: a grid is never given none.
bool cl_WinGrid::CheckCounts(char const* operation, int columns, int rows) {
  if (columns > 0 && rows > 0) return true;
  services::cl_LogSystem::GetInstance()->LogWarning(
      "@GUI #W cl_WinGrid::%s: %d columns and %d rows make no cells", operation, columns, rows);
  return false;
}

bool cl_WinGrid::Init(int columns, int rows, int verticalSpacing, int horizontalSpacing,
                      int cellWidth, int cellHeight) {
  // Tested before any member changes, so a refused call leaves the grid as it was.
  if (!CheckCounts("Init", columns, rows)) return false;
  m_Columns = columns, m_Rows = rows;
  m_VerticalSpacing = verticalSpacing, m_HorizontalSpacing = horizontalSpacing;
  m_CellWidth = cellWidth, m_CellHeight = cellHeight;
  m_MaxElements = ClampToInt(static_cast<int64_t>(rows) * columns);
  // The spacing is counted once per cell, the last one included: 3 columns of width 20 with
  // spacing 5 make (5 + 20) * 3 = 75.
  SetClientAreaSize(
      ClampToInt(static_cast<int64_t>(SaturatedAdd(horizontalSpacing, cellWidth)) * columns),
      ClampToInt(static_cast<int64_t>(SaturatedAdd(verticalSpacing, cellHeight)) * rows));
  return true;
}

bool cl_WinGrid::InitMargin(int columns, int rows, int verticalSpacing, int horizontalSpacing) {
  if (!CheckCounts("InitMargin", columns, rows)) return false;
  m_Columns = columns, m_Rows = rows;
  m_VerticalSpacing = verticalSpacing, m_HorizontalSpacing = horizontalSpacing;
  // The client area read next must be up to date, since the cell size is derived from it.
  CalcScreenCoordinates(true);
  cl_WinCoordinates const& area = GetClientAreaPosition();
  // A single column or row has the spacing on both sides; more share one and a half each.
  auto spacingTaken = [](int count, int spacing) {
    return count == 1
               ? ClampToInt(static_cast<int64_t>(spacing) * 2)
               : ClampToInt(static_cast<int64_t>(std::floor(static_cast<double>(spacing) * 1.5)));
  };
  // With a width of 100, 4 columns and spacing 4, a cell gets 25 - 6 = 19; a single column gets
  // 100 - 8 = 92.
  m_CellWidth = SaturatedSub(NearestQuotient(area.GetWidth(), columns),
                             spacingTaken(columns, horizontalSpacing));
  m_CellHeight =
      SaturatedSub(NearestQuotient(area.GetHeight(), rows), spacingTaken(rows, verticalSpacing));
  m_MaxElements = ClampToInt(static_cast<int64_t>(rows) * columns);
  // The members are already set when this returns false for a cell size of zero.
  return m_CellWidth != 0 && m_CellHeight != 0;
}

bool cl_WinGrid::InitSize(int columns, int rows, int cellWidth, int cellHeight) {
  if (!CheckCounts("InitSize", columns, rows)) return false;
  CalcScreenCoordinates(true);
  cl_WinCoordinates const& area = GetClientAreaPosition();
  int64_t const usedWidth = static_cast<int64_t>(columns) * cellWidth;
  int64_t const usedHeight = static_cast<int64_t>(rows) * cellHeight;
  // Cells that do not fit are refused before any member is changed. The products are 64 bits wide,
  // so large counts cannot wrap and slip past this test.
  if (usedWidth > area.GetWidth() || usedHeight > area.GetHeight()) return false;
  m_CellWidth = cellWidth, m_CellHeight = cellHeight;
  m_Columns = columns, m_Rows = rows;
  m_VerticalSpacing = ClampToInt((area.GetHeight() - usedHeight) / rows);
  // The space left over is shared out per column and the remainder dropped: width 100 with 3
  // columns of 30 leaves 10, so the spacing is 3.
  m_HorizontalSpacing = ClampToInt((area.GetWidth() - usedWidth) / columns);
  m_MaxElements = ClampToInt(static_cast<int64_t>(rows) * columns);
  // An exact fit leaves no spacing and returns false, although the grid is set up by then.
  return m_VerticalSpacing != 0 && m_HorizontalSpacing != 0;
}

void cl_WinGrid::SetElementPosition(i_2DObject& element, int index) {
  if (!HasCells()) return;
  // Index 5 with 3 columns lands in row 1, column 2. The HasCells test above has to come first
  // because of this division.
  int const row = index / m_Columns, column = index % m_Columns;
  int const x =
      ClampToInt(static_cast<int64_t>(SaturatedAdd(m_HorizontalSpacing, m_CellWidth)) * column);
  int const y =
      ClampToInt(static_cast<int64_t>(SaturatedAdd(m_VerticalSpacing, m_CellHeight)) * row);
  element.SetPosition(cl_WinCoordinates(x, y, m_CellWidth, m_CellHeight));
}

// A grid without cells (one loaded from a layout, whose cell values are not saved) takes every
// element where it stands, so the layout's children are kept.
bool cl_WinGrid::AddElement(i_2DObject& element) {
  if (!HasCells()) return true;
  // The element is not yet a child here, so the current count is the index of the next free cell.
  // Register relies on this by calling AddElement before the container's own Register.
  int const count = GetNumOfElements();
  if (count >= m_MaxElements) return false;
  SetElementPosition(element, count);
  return true;
}

bool cl_WinGrid::Register(cl_Window& window, int tabPosition, int where, bool addChildNode) {
  if (!AddElement(window)) return false;
  return cl_WinContainer::Register(window, tabPosition, where, addChildNode);
}

bool cl_WinGrid::Register(cl_Sprite& sprite, int where, bool addChildNode) {
  if (!AddElement(sprite)) return false;
  return cl_WinContainer::Register(sprite, where, addChildNode);
}

bool cl_WinGrid::RemoveElement(i_2DObject* element) {
  if (!element) return false;
  // Holds a reference across Unregister, which may give up the last other one.
  cl_SmartPointer<i_2DObject> keep(element);
  element->Unregister();
  int index = 0;
  // Later children move up by one: when the child at 2 of five leaves, those at 3 and 4 take cells
  // 2 and 3.
  for (auto const& child : GetChildList()) SetElementPosition(*child, index++);
  return true;
}

void cl_WinGrid::EnableElements(bool enable, int red, int green, int blue, int alpha) {
  for (auto const& child : GetChildList()) EnableAndColour(child, enable, red, green, blue, alpha);
}

void cl_WinGrid::EnableElement(int index, bool enable, int red, int green, int blue, int alpha) {
  // An index past the end does nothing, while a negative one stands for the first element.
  if (index >= GetNumOfElements()) return;
  EnableAndColour(GetSubObjectAt(index < 0 ? 0 : index), enable, red, green, blue, alpha);
}

}  // namespace yarvo::playcore
