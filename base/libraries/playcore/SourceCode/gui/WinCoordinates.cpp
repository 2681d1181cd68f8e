/*
 * Rectangle arithmetic and tests on a position plus a size. The compound operators do the
 * field-by-field work and the binary ones apply them to a copy, so both forms limit their results
 * alike. The comparisons treat the position as a key: sizes are ranked only between rectangles
 * that share the same x and y.
 */
#include "playcore/WinCoordinates.h"
#include "Saturate.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_WinCoordinates, cl_Root, 0)
YARVO_IMPLEMENT_CLASS(cl_WinWorldCoordinates, cl_Root, 0)

void cl_WinCoordinates::SetScreenCoordinates(int x, int y, int width, int height) {
  // A width or height of -1 means keep the present one: (5, 6, -1, 20) moves to 5,6 and changes
  // only the height.
  m_X = x;
  m_Y = y;
  if (width != -1) m_Width = width;
  if (height != -1) m_Height = height;
}

bool cl_WinCoordinates::operator==(cl_WinCoordinates const& other) const {
  return m_X == other.m_X && m_Y == other.m_Y && m_Width == other.m_Width &&
         m_Height == other.m_Height;
}

// Not a total order: with different positions neither a <= b nor b <= a holds, so this cannot
// serve as a sort criterion.
bool cl_WinCoordinates::operator<=(cl_WinCoordinates const& other) const {
  return m_X == other.m_X && m_Y == other.m_Y && m_Width <= other.m_Width &&
         m_Height <= other.m_Height;
}

// Both sizes must be smaller: 10x20 against 10x30 at one position satisfies <=, but neither < nor
// ==.
bool cl_WinCoordinates::operator<(cl_WinCoordinates const& other) const {
  return m_X == other.m_X && m_Y == other.m_Y && m_Width < other.m_Width &&
         m_Height < other.m_Height;
}

cl_WinCoordinates cl_WinCoordinates::operator+(cl_WinCoordinates const& other) const {
  cl_WinCoordinates sum(*this);
  return sum += other;
}

cl_WinCoordinates cl_WinCoordinates::operator-(cl_WinCoordinates const& other) const {
  cl_WinCoordinates difference(*this);
  return difference -= other;
}

// Rectangles from layouts, styles and scripts may lie anywhere in int: sums end at its limits.
cl_WinCoordinates& cl_WinCoordinates::operator+=(cl_WinCoordinates const& other) {
  m_X = SaturatedAdd(m_X, other.m_X);
  m_Y = SaturatedAdd(m_Y, other.m_Y);
  m_Width = SaturatedAdd(m_Width, other.m_Width);
  m_Height = SaturatedAdd(m_Height, other.m_Height);
  return *this;
}

cl_WinCoordinates& cl_WinCoordinates::operator-=(cl_WinCoordinates const& other) {
  m_X = SaturatedSub(m_X, other.m_X);
  m_Y = SaturatedSub(m_Y, other.m_Y);
  m_Width = SaturatedSub(m_Width, other.m_Width);
  m_Height = SaturatedSub(m_Height, other.m_Height);
  return *this;
}

// The right and bottom edges count as inside: x 10 with width 5 accepts px from 10 to 15.
bool cl_WinCoordinates::ContainsPoint(int px, int py) const {
  // In 64 bits: x + width must not wrap for rectangles near the ends of the int range.
  return m_X <= px && int64_t{px} <= int64_t{m_X} + m_Width && m_Y <= py &&
         int64_t{py} <= int64_t{m_Y} + m_Height;
}

bool cl_WinCoordinates::Overlaps(cl_WinCoordinates const& r) const {
  return SaturatedAdd(m_X, m_Width) > r.m_X && SaturatedAdd(m_Y, m_Height) > r.m_Y &&
         m_X <= SaturatedAdd(r.m_X, r.m_Width) && m_Y <= SaturatedAdd(r.m_Y, r.m_Height);
}

}  // namespace yarvo::playcore
