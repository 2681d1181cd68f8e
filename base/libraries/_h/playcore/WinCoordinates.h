// Rectangles in screen pixels, passed by value between every window, widget, border and effect
// of the GUI toolkit. Whether one is relative to a parent or absolute is its user's business.
#pragma once

#include <cstdint>

#include "kernel/Root.h"

namespace yarvo::playcore {

class cl_WinCoordinates : public cl_Root {
  YARVO_DECLARE_CLASS()

 public:
  cl_WinCoordinates() = default;
  cl_WinCoordinates(int x, int y, int width, int height)
      : m_X(x), m_Y(y), m_Width(width), m_Height(height) {}
  cl_WinCoordinates(cl_WinCoordinates const& other) = default;
  cl_WinCoordinates& operator=(cl_WinCoordinates const& other) = default;
  ~cl_WinCoordinates() override = default;

  char const* NameOfClass() const override { return "cl_WinCoordinates"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // x and y always; a width or height of -1 keeps the current value.
  void SetScreenCoordinates(int x, int y, int width, int height);
  // All four fields, -1 included.
  void SetScreenCoordinates(cl_WinCoordinates const& other) { *this = other; }

  int GetX() const { return m_X; }
  int GetY() const { return m_Y; }
  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  void SetX(int x) { m_X = x; }
  void SetY(int y) { m_Y = y; }
  void SetWidth(int width) { m_Width = width; }
  void SetHeight(int height) { m_Height = height; }

  bool operator==(cl_WinCoordinates const& other) const;
  bool operator!=(cl_WinCoordinates const& other) const { return !(*this == other); }
  using cl_Root::operator==;
  using cl_Root::operator!=;
  // Only rectangles at the same position compare: then by size, both dimensions at once.
  bool operator<=(cl_WinCoordinates const& other) const;
  bool operator<(cl_WinCoordinates const& other) const;

  // Field by field: x with x, width with width.
  cl_WinCoordinates operator+(cl_WinCoordinates const& other) const;
  cl_WinCoordinates operator-(cl_WinCoordinates const& other) const;
  cl_WinCoordinates& operator+=(cl_WinCoordinates const& other);
  cl_WinCoordinates& operator-=(cl_WinCoordinates const& other);

  // All four edges count as inside: a rectangle of width w covers w + 1 columns for hit tests.
  bool ContainsPoint(int px, int py) const;
  // Whether the rectangle reaches into the other as the visibility tests count it: its far
  // edges pass the other's near edges, and its near edges lie at or before the other's far ones.
  bool Overlaps(cl_WinCoordinates const& other) const;

 private:
  int32_t m_X = 0;
  int32_t m_Y = 0;
  int32_t m_Width = 0;
  int32_t m_Height = 0;
};

// Five values kept for compatibility with stored layouts; nothing reads them.
class cl_WinWorldCoordinates : public cl_Root {
  YARVO_DECLARE_CLASS()

 public:
  cl_WinWorldCoordinates() = default;
  cl_WinWorldCoordinates(cl_WinWorldCoordinates const& other) = default;
  cl_WinWorldCoordinates& operator=(cl_WinWorldCoordinates const& other) = default;
  ~cl_WinWorldCoordinates() override = default;

  char const* NameOfClass() const override { return "cl_WinWorldCoordinates"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  int32_t m_Values[5] = {0, 0, 0, 0, 0};
};

}  // namespace yarvo::playcore
