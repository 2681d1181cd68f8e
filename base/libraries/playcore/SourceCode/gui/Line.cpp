// Lines: the layout between two rectangles and the segments that draw it.
#include "playcore/Line.h"
#include "Saturate.h"

#include <algorithm>
#include <cstdlib>

#include "playcore/Sprite.h"
#include "playcore/WinConstants.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_Line, cl_WinContainer, 0)

namespace {

// Half of v, rounded down, for v of 1 or more; else 0.
int Half(int v) { return v >= 1 ? v / 2 : 0; }

// The elbow's horizontal bar lies this far above the end.
constexpr int kElbowRise = 5;

}  // namespace

cl_Line::cl_Line() { InitLineMembers(); }

// InitLineMembers must come before SetPositions: it sets the segment colour that SetLine gives to
// the sprites created during the layout.
cl_Line::cl_Line(int x1, int y1, int x2, int y2, int width) {
  InitLineMembers();
  SetPositions(x1, y1, x2, y2, width);
}

cl_Line::cl_Line(i_2DObject& from, i_2DObject& to, int width) {
  InitLineMembers();
  SetPositions(from, to, width);
}

void cl_Line::InitLineMembers() {
  m_Width = 1;
  Disable();
  SetAlpha(0, false);
  m_SegmentColor = GetColor();
}

void cl_Line::SetColor(short red, short green, short blue, short alpha) {
  for (auto const& child : GetChildList())
    if (auto* sprite = ::yarvo::DynamicCast<cl_Sprite>(child.Get()))
      sprite->SetColor(red, green, blue, alpha);
  // Kept for segments that do not exist yet: SetLine gives this colour to the sprites it creates
  // later, while the loop above reaches just those already registered.
  m_SegmentColor = cl_WinColor(red, green, blue, alpha);
  // The line's own quad spans the whole box between its ends: opaque, it would hide what lies
  // between the segments.
  i_2DObject::SetColor(red, green, blue, static_cast<short>(GetColor().GetAlpha()));
}

// Stops at the first segment that refuses the texture, and those before it keep the new one. With
// no segments there is nothing to refuse, so the result is true.
bool cl_Line::SetBackgroundTexture(kernel::cl_String const& name, int mode) {
  for (auto const& child : GetChildList()) {
    auto* sprite = ::yarvo::DynamicCast<cl_Sprite>(child.Get());
    if (sprite &&
        !sprite->i_2DObject::SetBackgroundTexture(
            name, static_cast<EN_2DC_TEXTUREMODE>(mode), cl_WinConstants::DEFAULT_COLOR_KEY, 32,
            cl_WinConstants::DEFAULT_NO_DELIMITER_COLOR, -1, 0, 0, 0, 0, false))
      return false;
  }
  return true;
}

// The two points become rectangles of no size, so the edge and centre offsets in CalcObjectPoints
// come to 0 and the line ends exactly on them. False when both ends coincide; the segments and the
// position then stay as they were.
bool cl_Line::SetPositions(int x1, int y1, int x2, int y2, int width) {
  m_StartX = m_StartY = m_EndX = m_EndY = 0;
  m_Width = width;
  CalcObjectPoints(cl_WinCoordinates(x1, y1, 0, 0), cl_WinCoordinates(x2, y2, 0, 0));
  // Cleared before the layout because the elbow branch of CalcLine does not set it.
  m_Horizontal = false;
  return CalcLine();
}

bool cl_Line::SetPositions(i_2DObject& from, i_2DObject& to, int width) {
  m_StartX = m_StartY = m_EndX = m_EndY = 0;
  m_Width = width;
  CalcObjectPoints(from.GetPosition(), to.GetPosition());
  m_Horizontal = false;
  return CalcLine();
}

// Reduces two rectangles to a start, an end and offsets from the start. m_A and m_B place the top
// of the line, m_C and m_D its far end. With unequal tops the line leaves the upper rectangle's
// bottom edge at its centre and meets the lower one's top edge at its centre. An upper (100, 0,
// 20, 10) and a lower (0, 50, 20, 10) give start (10, 10), end (110, 50), m_A 99, m_C 0 and m_D
// 40.
void cl_Line::CalcObjectPoints(cl_WinCoordinates a, cl_WinCoordinates b) {
  if (a.GetY() > b.GetY()) std::swap(a, b);
  // Equal tops: the line runs from the right edge of the left rectangle to the left edge of the
  // other, at half the height of a.
  if (a.GetY() == b.GetY()) {
    int const y = SaturatedAdd(a.GetY(), Half(a.GetHeight()));
    if (a.GetX() > b.GetX()) {
      m_StartX = SaturatedAdd(b.GetX(), b.GetWidth());
      m_EndX = a.GetX();
    } else {
      m_StartX = SaturatedAdd(a.GetX(), a.GetWidth());
      m_EndX = b.GetX();
    }
    m_StartY = m_EndY = y;
    m_A = m_B = m_D = 0;
    m_C = SaturatedSub(m_EndX, m_StartX);
    return;
  }
  m_StartY = SaturatedAdd(a.GetY(), a.GetHeight());
  m_EndY = b.GetY();
  m_D = SaturatedSub(m_EndY, m_StartY);
  m_B = 0;
  // The start takes its x from the rectangle further left and its y from the upper one, so here it
  // is a corner of the box and not an end of the line.
  if (a.GetX() > b.GetX()) {
    m_StartX = SaturatedAdd(b.GetX(), Half(b.GetWidth()));
    m_EndX = SaturatedAdd(a.GetX(), Half(a.GetWidth()));
    m_A = ClampToInt(int64_t{m_EndX} - m_StartX - 1);
    m_C = 0;
  } else {
    m_StartX = SaturatedAdd(a.GetX(), Half(a.GetWidth()));
    m_EndX = SaturatedAdd(b.GetX(), Half(b.GetWidth()));
    m_A = 0;
    m_C = ClampToInt(int64_t{m_EndX} - m_StartX - 1);
  }
}

bool cl_Line::CalcLine() {
  if (m_StartX == m_EndX && m_StartY == m_EndY) return false;
  // Ends from elements anywhere in int: lengths and bars are held within int.
  int const dx = ClampToInt(std::abs(int64_t{m_EndX} - m_StartX)),
            dy = ClampToInt(std::abs(int64_t{m_EndY} - m_StartY));
  std::size_t used = 1;
  if (m_StartY == m_EndY) {
    SetLine(0, m_A, m_B, SaturatedSub(m_C, m_A), m_Width);
    m_Horizontal = true;
    SetClientAreaSize(SaturatedSub(m_C, m_A), m_Width);
  } else if (m_StartX == m_EndX) {
    SetLine(0, m_A, m_B, m_Width, SaturatedSub(m_D, m_B));
    m_Horizontal = false;
    SetClientAreaSize(m_Width, SaturatedSub(m_D, m_B));
  } else {
    // The elbow goes down, across and down again. For the start (10, 10) and end (110, 50), dx is
    // 100 and dy 40: the first piece is 35 high at x 99, the bar is 100 wide at y 35, and the last
    // piece drops 5 at x 0.
    int const barY = SaturatedSub(dy, kElbowRise);
    if (m_A == 0) {
      SetLine(0, 0, m_B, m_Width, barY);
      SetLine(1, 0, barY, SaturatedSub(dx, 1), m_Width);
      SetLine(2, SaturatedSub(dx, 1), barY, m_Width, kElbowRise);
    } else {
      SetLine(0, m_A, m_B, m_Width, barY);
      SetLine(1, m_C, barY, dx, m_Width);
      SetLine(2, m_C, barY, m_Width, kElbowRise);
    }
    SetClientAreaSize(dx, dy);
    used = 3;
  }
  SetPosition(m_StartX, m_StartY, -1, -1);
  // A line that was an elbow and is now straight gives up its two extra segments.
  if (m_Segments.size() > used) m_Segments.resize(used);
  return true;
}

// Reuses the sprite at the index or creates one. A new segment goes to the back of the list, so a
// layout must set its indices in rising order from 0 for them to match.
void cl_Line::SetLine(int index, int x, int y, int width, int height) {
  auto const at = static_cast<std::size_t>(index);
  if (at < m_Segments.size() && m_Segments[at].m_pSprite) {
    cl_Sprite* sprite = m_Segments[at].m_pSprite;
    sprite->Show();
    sprite->SetPosition(x, y, width, height);
    // Judged by shape alone: with a line width of 6, the elbow's last piece, 5 high, does not
    // count as vertical.
    m_Segments[at].m_Vertical = width < height;
    return;
  }
  cl_SmartPointer<cl_Sprite> sprite(new cl_Sprite(x, y, width, height));
  sprite->SetColor(m_SegmentColor);
  sprite->Show();
  Register(*sprite, 1, true);
  st_Segment const segment{sprite, width < height};
  if (at >= m_Segments.size())
    m_Segments.push_back(segment);
  else
    m_Segments[at] = segment;
}

}  // namespace yarvo::playcore
