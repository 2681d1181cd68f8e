// Screen elements: a render texture of their own on a quad that may be turned inside its
// container and is then clamped to the container's client area.
#include "playcore/WinScreenElement.h"
#include "Saturate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "playcore/2DPoly.h"
#include "playcore/WinContainer.h"

namespace yarvo::playcore {

// Draws a texture on a quad whose corners are worked out here instead of by the base sprite.
// SetPosition keeps the element's rectangle and corners; CalcScreenCoordinates turns that
// rectangle into screen points, rotates them about their centre, clamps them to the parent's
// client area and has CalcTexturePoints derive matching texture coordinates. UpdatePoly then hands
// points and coordinates to the screen texture. Every quad here uses the same corner order: top
// left, bottom left, bottom right, top right.
YARVO_IMPLEMENT_CLASS(cl_WinScreenElement, cl_Sprite, 0)

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;

}  // namespace

cl_WinScreenElement::cl_WinScreenElement() { ForceCalculation(); }

cl_WinScreenElement::cl_WinScreenElement(int x, int y, int width, int height)
    : cl_Sprite(x, y, width, height) {
  SetCornersFromRect(x, y, width, height);
}

cl_WinScreenElement::~cl_WinScreenElement() { m_spRenderTexture = nullptr; }

void cl_WinScreenElement::SetCornersFromRect(int x, int y, int width, int height) {
  auto const fx = static_cast<float>(x), fy = static_cast<float>(y);
  // Both values become floats before they are added, so a large x plus width cannot overflow an
  // int.
  auto const fr = static_cast<float>(x) + static_cast<float>(width);
  auto const fb = static_cast<float>(y) + static_cast<float>(height);
  m_Corners[0] = {fx, fy};
  m_Corners[1] = {fx, fb};
  m_Corners[2] = {fr, fb};
  m_Corners[3] = {fr, fy};
}

// A width or height of -1 keeps the size: the corners follow the rectangle that results.
void cl_WinScreenElement::SetPosition(int x, int y, int width, int height) {
  cl_Sprite::SetPosition(x, y, width, height);
  cl_WinCoordinates const& position = GetPosition();
  SetCornersFromRect(position.GetX(), position.GetY(), position.GetWidth(), position.GetHeight());
}

void cl_WinScreenElement::SetPosition(int x1, int y1, int x2, int y2, int x3, int y3, int x4,
                                      int y4) {
  m_Corners[0] = {static_cast<float>(x1), static_cast<float>(y1)};
  m_Corners[1] = {static_cast<float>(x2), static_cast<float>(y2)};
  m_Corners[2] = {static_cast<float>(x3), static_cast<float>(y3)};
  m_Corners[3] = {static_cast<float>(x4), static_cast<float>(y4)};
  // The base call is named explicitly, because this class's own four-value overload would
  // overwrite the corners just set. The rectangle takes its width from corners 1 and 3 and its
  // height from corners 1 and 2: (10,10), (10,50), (90,50), (90,10) gives 80 by 40.
  // CalcScreenCoordinates starts from this rectangle.
  cl_Sprite::SetPosition(x1, y1, SaturatedSub(x3, x1), SaturatedSub(y2, y1));
}

void cl_WinScreenElement::SetTexture(drawcore::i_Texture* texture) {
  SetPolyChange(EN_CHANGE_TEXTURE);
  m_spRenderTexture = texture;
}

// Values set here last only until CalcScreenCoordinates next reaches CalcTexturePoints, which
// replaces them for a clipped element in a container.
void cl_WinScreenElement::SetTextureCoordinates(float left, float top, float right, float bottom) {
  SetTextureCoordinates(left, top, left, bottom, right, bottom, right, top);
}

void cl_WinScreenElement::SetTextureCoordinates(float u0, float v0, float u1, float v1, float u2,
                                                float v2, float u3, float v3) {
  m_TextureCoords[0] = {u0, v0};
  m_TextureCoords[1] = {u1, v1};
  m_TextureCoords[2] = {u2, v2};
  m_TextureCoords[3] = {u3, v3};
  SetPolyChange(EN_CHANGE_TEXTURECOORDINATES);
}

void cl_WinScreenElement::GetTextureCoordinates(float& left, float& top, float& right,
                                                float& bottom) const {
  // Four numbers describe the quad fully only when it is upright; if the corners were set one by
  // one, the remaining values are not reported.
  left = m_TextureCoords[0].x;
  top = m_TextureCoords[0].y;
  right = m_TextureCoords[2].x;
  bottom = m_TextureCoords[1].y;
}

void cl_WinScreenElement::SetAlphaTextureCoordinates(float u0, float v0, float u1, float v1,
                                                     float u2, float v2, float u3, float v3) {
  m_AlphaCoords[0] = {u0, v0};
  m_AlphaCoords[1] = {u1, v1};
  m_AlphaCoords[2] = {u2, v2};
  m_AlphaCoords[3] = {u3, v3};
  // Until this flag is set, UpdatePoly sends no alpha corners.
  m_AlphaCoordsSet = true;
  SetPolyChange(EN_CHANGE_TEXTURECOORDINATES);
}

drawcore::i_ScreenTexture* cl_WinScreenElement::GetScreenTexture() {
  // The poly is created on demand, so a caller can get the screen texture before the first draw;
  // the result is null if there is no poly.
  i_2DPoly* poly = CreatePolyNow();
  return poly ? poly->GetScreenTexture() : nullptr;
}

cl_WinScreenElement::st_Point cl_WinScreenElement::RotatePoint(float radians, st_Point point,
                                                               st_Point centre) {
  float const s = std::sin(radians), c = std::cos(radians);
  float const dx = point.x - centre.x, dy = point.y - centre.y;
  // With y growing downwards, a positive angle turns the point anticlockwise on screen. The added
  // half makes the later truncation round to the nearest pixel: (60,50) turned 90 degrees about
  // (50,50) gives (50.5,40.5), drawn at (50,40).
  return {s * dy + c * dx + centre.x + 0.5f, c * dy - s * dx + centre.y + 0.5f};
}

// The cut of a clipped element is carried by these coordinates, which follow the clamped
// corners; the clip offsets of the base calculation (pixels) are not added on top of them, since
// that would count the cut twice and leave the range 0 to 1.
void cl_WinScreenElement::CalcTexturePoints(float radians, st_Point centre,
                                            cl_WinCoordinates const& clientArea) {
  int const width = GetPosition().GetWidth(), height = GetPosition().GetHeight();
  // A zero size would divide by zero below, so the old coordinates stay.
  if (width == 0 || height == 0) return;
  for (int i = 0; i < 4; ++i) {
    // Each clamped point is turned back by the same angle about the same centre, which shows where
    // it lies on the unrotated element. Take an unrotated element 100 wide, with corner x 50, in
    // an area from 0 to 100: its right edge is clamped from 150.5 to 100, comes back as 100.5, and
    // u is 50.5 / 100 = 0.505, so about half the texture is shown.
    st_Point const back = RotatePoint(-radians, m_ScreenPoints[i], centre);
    float const u = (back.x - static_cast<float>(clientArea.GetX()) - m_Corners[0].x) /
                    static_cast<float>(width);
    float const v = (back.y - static_cast<float>(clientArea.GetY()) - m_Corners[0].y) /
                    static_cast<float>(height);
    m_TextureCoords[i] = {std::clamp(u, 0.0f, 1.0f), std::clamp(v, 0.0f, 1.0f)};
  }
}

bool cl_WinScreenElement::CalcScreenCoordinates(bool deep) {
  if (!cl_Sprite::CalcScreenCoordinates(deep)) return false;
  SetPolyChange(EN_CHANGE_TEXTURECOORDINATES);
  cl_WinCoordinates const& rect = GetRelativePosition();
  auto const left = static_cast<float>(rect.GetX()), top = static_cast<float>(rect.GetY());
  float const right = left + static_cast<float>(rect.GetWidth()),
              bottom = top + static_cast<float>(rect.GetHeight());
  m_ScreenPoints[0] = {left, top};
  m_ScreenPoints[1] = {left, bottom};
  m_ScreenPoints[2] = {right, bottom};
  m_ScreenPoints[3] = {right, top};
  cl_WinContainer* parent = GetParentWindow();
  // Without a parent, or with an empty client area, the points stay upright and unclamped and the
  // texture coordinates remain as they were set.
  if (!parent) return true;
  cl_WinCoordinates const& area = parent->GetClientAreaPosition();
  if (area.GetWidth() == 0 || area.GetHeight() == 0) return true;

  float const radians = GetRotation() * kRadiansPerDegree;
  // The centre is cut to whole pixels and taken before clamping; CalcTexturePoints needs this same
  // centre to undo the rotation.
  st_Point const centre = {
      std::trunc(m_ScreenPoints[0].x + (m_ScreenPoints[3].x - m_ScreenPoints[0].x) / 2.0f),
      std::trunc(m_ScreenPoints[0].y + (m_ScreenPoints[2].y - m_ScreenPoints[0].y) / 2.0f)};
  for (st_Point& point : m_ScreenPoints) point = RotatePoint(radians, point, centre);
  // Without clipping the element is still turned, but nothing is cut, so its texture coordinates
  // are left alone.
  if (!GetUseClipping()) return true;

  auto const areaLeft = static_cast<float>(area.GetX()), areaTop = static_cast<float>(area.GetY());
  float const areaRight = areaLeft + static_cast<float>(area.GetWidth());
  float const areaBottom = areaTop + static_cast<float>(area.GetHeight());
  bool clamped = false;
  // Each corner is clamped by itself, so a turned quad can change shape at the border instead of
  // being cut along a straight line.
  for (st_Point& point : m_ScreenPoints) {
    st_Point const was = point;
    point.x = std::clamp(point.x, areaLeft, areaRight);
    point.y = std::clamp(point.y, areaTop, areaBottom);
    clamped = clamped || was.x != point.x || was.y != point.y;
  }
  // The limit stays 5 below the element's width, so a large border does not ask for more than the
  // element has: width 100 with a border of 120 gives 95, with a border of 10 gives 10. A limit of
  // 0 or less hides nothing, since no edge length is below it.
  float const limit = std::min(std::max(m_HideBorder, 0.0f),
                               static_cast<float>(SaturatedSub(GetPosition().GetWidth(), 5)));
  auto edge = [](float a, float b) { return std::trunc(std::fabs(a - b)); };
  bool const tooShort = edge(m_ScreenPoints[0].x, m_ScreenPoints[3].x) < limit ||
                        edge(m_ScreenPoints[2].x, m_ScreenPoints[1].x) < limit ||
                        edge(m_ScreenPoints[0].y, m_ScreenPoints[1].y) < limit ||
                        edge(m_ScreenPoints[3].y, m_ScreenPoints[2].y) < limit;
  if (clamped && tooShort) {
    // Giving all corners the same x leaves a quad without width, so nothing of the element shows
    // when too little of it remains.
    for (st_Point& point : m_ScreenPoints) point.x = 0.0f;
  } else {
    CalcTexturePoints(radians, centre, area);
  }
  return true;
}

// The base quad is placed unrotated; the screen texture then gets the turned and clamped corners.
void cl_WinScreenElement::UpdatePoly() {
  // The flags and the missing poly are noted before the base call, which may create the poly or
  // change the flags. A new poly gets everything.
  bool const noPoly = GetPoly() == nullptr;
  bool const all = HasPolyChange(EN_CHANGE_ALL);
  bool const sendCoordinates = noPoly || all || HasPolyChange(EN_CHANGE_TEXTURECOORDINATES);
  bool const sendPositions = noPoly || all || HasPolyChange(EN_CHANGE_POSITION);
  bool const sendFilter = noPoly || all || HasPolyChange(EN_CHANGE_FILTERMODE);
  float const rotation = GetRotation();
  // The screen points already contain the rotation, so the base must see an angle of 0 or the quad
  // could be turned twice. The real angle is put back straight after, since CalcScreenCoordinates
  // reads it again.
  SetRotationValue(0.0f);
  cl_Sprite::UpdatePoly();
  SetRotationValue(rotation);
  i_2DPoly* poly = GetPoly();
  drawcore::i_ScreenTexture* screen = poly ? poly->GetScreenTexture() : nullptr;
  if (!screen) return;
  screen->SetTexture(m_spRenderTexture);
  t_Quad const& uv = m_TextureCoords;
  screen->SetTextureCorners(uv[0].x, uv[0].y, uv[1].x, uv[1].y, uv[2].x, uv[2].y, uv[3].x, uv[3].y);
  if (sendCoordinates && m_AlphaCoordsSet) {
    t_Quad const& a = m_AlphaCoords;
    screen->SetAlphaCorners(a[0].x, a[0].y, a[1].x, a[1].y, a[2].x, a[2].y, a[3].x, a[3].y);
  }
  if (sendPositions) {
    // Truncation completes the rounding begun by the half added in RotatePoint; points that were
    // never rotated come from whole numbers and do not change.
    auto whole = [](float value) { return std::trunc(value); };
    t_Quad const& p = m_ScreenPoints;
    screen->SetCorners(whole(p[0].x), whole(p[0].y), whole(p[1].x), whole(p[1].y), whole(p[2].x),
                       whole(p[2].y), whole(p[3].x), whole(p[3].y));
  }
  if (sendFilter) screen->SetFiltermode(GetFilterMode());
  screen->Update();
}

}  // namespace yarvo::playcore
