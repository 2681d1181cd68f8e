// A container that places its children in equal cells of a fixed number of columns and rows,
// filling row by row in registration order; removing a child moves the rest up one cell. The
// grid's cell values are set by code (Init, InitMargin, InitSize) and are not saved: a grid
// loaded from a layout keeps its children where the layout put them until it is initialised.
#pragma once

#include "playcore/WinContainer.h"

namespace yarvo::playcore {

class cl_WinGrid : public cl_WinContainer {
  YARVO_DECLARE_CLASS()

 public:
  cl_WinGrid() = default;
  cl_WinGrid(int x, int y, int width, int height) : cl_WinContainer(x, y, width, height) {}
  ~cl_WinGrid() override = default;

  char const* NameOfClass() const override { return "cl_WinGrid"; }
  char const* NameOfBaseClass() const override { return "cl_WinContainer"; }

  // Fixed cells and spacings; the client area becomes exactly the cells with their spacings.
  // False, with nothing stored, for fewer than one column or row.
  bool Init(int columns, int rows, int verticalSpacing, int horizontalSpacing, int cellWidth,
            int cellHeight);
  // Cells sized to fill the client area with the given spacings; false when a cell dimension
  // comes out 0, or (storing nothing) for fewer than one column or row.
  bool InitMargin(int columns, int rows, int verticalSpacing, int horizontalSpacing);
  // Spacings that spread cells of the given size over the client area; false, with nothing
  // stored, when the cells do not fit or for fewer than one column or row; false too when a
  // spacing comes out 0 (the values are stored then).
  bool InitSize(int columns, int rows, int cellWidth, int cellHeight);

  // False when every cell is taken; otherwise the element goes into the next cell.
  bool Register(cl_Window& window, int tabPosition, int where, bool addChildNode) override;
  bool Register(cl_Sprite& sprite, int where, bool addChildNode) override;
  using cl_WinContainer::Unregister;

  // The element leaves the grid and the remaining children close up, in child-list order.
  bool RemoveElement(i_2DObject* element);
  void RemoveAllElements() { UnregisterAll(); }
  // Enables or disables, and colours, every child window (or the one at that child-list index;
  // a negative index addresses the first child, one past the end nothing).
  void EnableElements(bool enable, int red, int green, int blue, int alpha);
  void EnableElement(int index, bool enable, int red, int green, int blue, int alpha);

  int GetMaxElements() const { return m_MaxElements; }
  int GetNumOfElements() const { return static_cast<int>(GetChildList().size()); }
  int GetColumns() const { return m_Columns; }
  int GetRows() const { return m_Rows; }
  int GetCellWidth() const { return m_CellWidth; }
  int GetCellHeight() const { return m_CellHeight; }
  int GetVerticalSpacing() const { return m_VerticalSpacing; }
  int GetHorizontalSpacing() const { return m_HorizontalSpacing; }

 protected:
  // The full-grid check and placement of Register, without registering.
  bool AddElement(i_2DObject& element);
  void SetElementPosition(i_2DObject& element, int index);

 private:
  // Whether the grid has cells at all; a grid without them places nothing.
  bool HasCells() const { return m_Columns > 0 && m_Rows > 0; }
  static bool CheckCounts(char const* operation, int columns, int rows);

  int m_Rows = 0;
  int m_Columns = 0;
  int m_VerticalSpacing = 0;
  int m_HorizontalSpacing = 0;
  int m_CellWidth = 0;
  int m_CellHeight = 0;
  int m_MaxElements = 0;
};

}  // namespace yarvo::playcore
