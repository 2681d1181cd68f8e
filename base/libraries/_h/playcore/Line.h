// A connector between two points or two GUI elements, drawn as one straight segment or as an
// elbow of three, each segment a sprite registered in the line. The line itself is disabled and
// fully transparent; only its segments are seen.
#pragma once

#include <vector>

#include "playcore/WinContainer.h"

namespace yarvo::playcore {

class cl_Sprite;

class cl_Line : public cl_WinContainer {
  YARVO_DECLARE_CLASS()

 public:
  cl_Line();
  cl_Line(int x1, int y1, int x2, int y2, int width);
  cl_Line(i_2DObject& from, i_2DObject& to, int width);
  ~cl_Line() override = default;

  char const* NameOfClass() const override { return "cl_Line"; }
  char const* NameOfBaseClass() const override { return "cl_WinContainer"; }

  using cl_WinContainer::SetColor;
  // The segments, present and to come, take the colour with its alpha; the line's own quad takes
  // red, green and blue and stays as transparent as it is.
  void SetColor(short red, short green, short blue, short alpha) override;
  // Every segment gets the texture; false as soon as one refuses it.
  virtual bool SetBackgroundTexture(kernel::cl_String const& name, int mode);
  using i_2DObject::SetBackgroundTexture;
  // False when the two points are equal.
  virtual bool SetPositions(int x1, int y1, int x2, int y2, int width);
  virtual bool SetPositions(i_2DObject& from, i_2DObject& to, int width);

  struct st_Segment {
    cl_Sprite* m_pSprite;  // registered in the line, which holds it
    bool m_Vertical;       // narrower than high
  };
  std::vector<st_Segment> const& GetSegments() const { return m_Segments; }
  bool IsHorizontal() const { return m_Horizontal; }

 private:
  void InitLineMembers();
  void CalcObjectPoints(cl_WinCoordinates a, cl_WinCoordinates b);
  bool CalcLine();
  void SetLine(int index, int x, int y, int width, int height);

  int m_StartX = 0, m_StartY = 0, m_EndX = 0, m_EndY = 0;
  int m_A = 0, m_B = 0, m_C = 0, m_D = 0;
  int m_Width = 1;
  bool m_Horizontal = false;
  cl_WinColor m_SegmentColor;  // what new segments take
  std::vector<st_Segment> m_Segments;
};

}  // namespace yarvo::playcore
