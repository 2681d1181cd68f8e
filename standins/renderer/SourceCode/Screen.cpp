// 2D layers and their screen elements, and the software compositor that draws them into the
// renderer's RGBA frame: nearest sampling, alpha blending, the higher depth drawn first.
#include "Screen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Data.h"
#include "Material.h"
#include "Texture.h"
#include "drawcore/RenderLog.h"

namespace yarvo::platform::renderer {

using namespace drawcore;
using services::cl_Matrix3x4;
using services::cl_RGBA;
using services::cl_Vector3;

YARVO_IMPLEMENT_CLASS(cl_StandInScreenTexture, i_ScreenTexture, 0)
YARVO_IMPLEMENT_CLASS(cl_StandInScreenElementTexture, i_ScreenElementTexture, 0)
YARVO_IMPLEMENT_CLASS(cl_StandInLayer, i_Layer2D, 0)

namespace {

// A pixel index from a coordinate, held within [low, high]: quads may lie far off the frame, and
// NaN or infinite coordinates must not reach a conversion to int. NaN gives low.
int PixelIn(double value, int low, int high) {
  if (!(value >= low)) return low;
  if (value >= high) return high;
  return static_cast<int>(value);
}

// A rotation of a quad about a pivot, in pixels; angle 0 draws the quad unturned.
struct st_Turn {
  float m_Angle = 0.0f;
  float m_PivotX = 0.0f, m_PivotY = 0.0f;
};

// Draws a quad: rect x, y, w, h in pixels, turned about the pivot by the angle; uv left, top,
// right, bottom. Each pixel whose centre falls inside the turned quad takes the texel under it.
void DrawQuad(std::vector<unsigned char>& frame, int width, int height, float const rect[4],
              float const uv[4], float const colour[4], i_Texture* texture, st_Turn const& turn = {}) {
  auto* source = ::yarvo::DynamicCast<cl_StandInTexture>(texture);
  if (!(rect[2] > 0.0f && rect[3] > 0.0f)) return;
  bool const turned = turn.m_Angle != 0.0f && std::isfinite(turn.m_Angle);
  float const c0 = turned ? std::cos(turn.m_Angle) : 1.0f, s0 = turned ? std::sin(turn.m_Angle) : 0.0f;
  double left = rect[0], top = rect[1], right = double{rect[0]} + rect[2], bottom = double{rect[1]} + rect[3];
  if (turned) {
    // The box around the turned corners.
    double const xs[4] = {rect[0], rect[0] + rect[2], rect[0] + rect[2], rect[0]};
    double const ys[4] = {rect[1], rect[1], rect[1] + rect[3], rect[1] + rect[3]};
    left = top = 1e30, right = bottom = -1e30;
    for (int i = 0; i < 4; ++i) {
      double const dx = xs[i] - turn.m_PivotX, dy = ys[i] - turn.m_PivotY;
      double const x = turn.m_PivotX + dx * c0 - dy * s0, y = turn.m_PivotY + dx * s0 + dy * c0;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  int x0 = PixelIn(std::floor(left), 0, width);
  int y0 = PixelIn(std::floor(top), 0, height);
  int x1 = PixelIn(std::ceil(right), 0, width);
  int y1 = PixelIn(std::ceil(bottom), 0, height);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      // The pixel centre in the quad's own unturned frame.
      float px = x + 0.5f, py = y + 0.5f;
      if (turned) {
        float const dx = px - turn.m_PivotX, dy = py - turn.m_PivotY;
        px = turn.m_PivotX + dx * c0 + dy * s0;
        py = turn.m_PivotY - dx * s0 + dy * c0;
        if (px < rect[0] || py < rect[1] || px >= rect[0] + rect[2] || py >= rect[1] + rect[3]) continue;
      }
      float c[4] = {colour[0], colour[1], colour[2], colour[3]};
      if (source && source->GetWidth() > 0 && source->GetHeight() > 0) {
        float u = uv[0] + (px - rect[0]) / rect[2] * (uv[2] - uv[0]);
        float v = uv[1] + (py - rect[1]) / rect[3] * (uv[3] - uv[1]);
        int tx = PixelIn(std::floor(u * source->GetWidth()), 0, source->GetWidth() - 1);
        int ty = PixelIn(std::floor(v * source->GetHeight()), 0, source->GetHeight() - 1);
        unsigned char texel[4];
        source->GetRGBA(tx, ty, texel);
        for (int i = 0; i < 4; ++i) c[i] *= texel[i] / 255.0f;
      }
      unsigned char* dst = &frame[(static_cast<std::size_t>(y) * width + x) * 4];
      float a = std::clamp(c[3], 0.0f, 1.0f);
      for (int i = 0; i < 3; ++i) {
        float blended = std::clamp(c[i], 0.0f, 1.0f) * 255.0f * a + dst[i] * (1.0f - a);
        dst[i] = static_cast<unsigned char>(blended + 0.5f);
      }
      dst[3] = 255;
    }
  }
}

}  // namespace

void cl_StandInScreenTexture::Compose(std::vector<unsigned char>& frame, int width, int height) {
  float rect[4] = {m_X, m_Y, m_Width, m_Height};
  // Turned about the pivot its rotate mode names, as GetQuad turns it for a drawing back end.
  int const mode = static_cast<int>(m_RotateMode);
  st_Turn const turn{m_Angle, m_X + m_Width * 0.5f * static_cast<float>(mode % 3),
                     m_Y + m_Height * 0.5f * static_cast<float>(mode / 3)};
  // A "GUIMap" technique shifts and scales the texture coordinates, as a drawing back end does.
  float xy[8], corners[8], colour[4], map[4];
  GetQuad(xy, corners, colour, map);
  float const uv[4] = {m_UV[0] * map[2] + map[0], m_UV[1] * map[3] + map[1], m_UV[2] * map[2] + map[0],
                       m_UV[3] * map[3] + map[1]};
  DrawQuad(frame, width, height, rect, uv, m_Colour, m_spTexture, turn);
}

void cl_StandInScreenTexture::GetQuad(float xy[8], float uv[8], float colour[4], float map[4]) {
  float const corners[8] = {m_X, m_Y,           m_X + m_Width, m_Y, m_X + m_Width, m_Y + m_Height,
                            m_X, m_Y + m_Height};
  std::copy(corners, corners + 8, xy);
  if (m_Angle != 0.0f && std::isfinite(m_Angle)) {
    // The pivot: the corner, edge middle or centre the rotate mode names (a 3 x 3 grid).
    int const mode = static_cast<int>(m_RotateMode);
    float const px = m_X + m_Width * 0.5f * static_cast<float>(mode % 3);
    float const py = m_Y + m_Height * 0.5f * static_cast<float>(mode / 3);
    float const c = std::cos(m_Angle), s = std::sin(m_Angle);
    for (int i = 0; i < 4; ++i) {
      float const dx = xy[i * 2] - px, dy = xy[i * 2 + 1] - py;
      xy[i * 2] = px + dx * c - dy * s;
      xy[i * 2 + 1] = py + dx * s + dy * c;
    }
  }
  float const texture[8] = {m_UV[0], m_UV[1], m_UV[2], m_UV[1], m_UV[2], m_UV[3], m_UV[0], m_UV[3]};
  std::copy(texture, texture + 8, uv);
  std::copy(m_Colour, m_Colour + 4, colour);
  map[0] = map[1] = 0.0f;
  map[2] = map[3] = 1.0f;
  char const* technique = m_spMaterial ? m_spMaterial->GetTechnique() : nullptr;
  if (technique &&
      (std::string(technique) == "GUIMap" || std::string(technique) == "GUIMapBlend")) {
    float shift[2], scale[2];
    if (m_spMaterial->GetShaderConstant("MapUVShift", 2, shift))
      map[0] = shift[0], map[1] = shift[1];
    if (m_spMaterial->GetShaderConstant("MapUVScale", 2, scale))
      map[2] = scale[0], map[3] = scale[1];
  }
}

cl_SmartPointer<cl_RootRef> cl_StandInScreenTexture::GetInterface(st_ObjectCreateStruct const* cls,
                                                                  void*) {
  if (cls == &i_Material3D::m_cs) return cl_SmartPointer<cl_RootRef>(GetMaterial());
  return nullptr;
}

void cl_StandInScreenTexture::SetRect(float x, float y, float width, float height, float angle) {
  m_X = x, m_Y = y, m_Width = width, m_Height = height, m_Angle = angle;
}

void cl_StandInScreenTexture::SetPosition(float x, float y, float width, float height, float angle) {
  SetRect(x, y, width, height, angle);
}

void cl_StandInScreenTexture::GetRect(float& x, float& y, float& width, float& height) {
  x = m_X, y = m_Y, width = m_Width, height = m_Height;
}

void cl_StandInScreenTexture::SetColor(float const colour[4]) {
  if (!colour) return;
  std::copy(colour, colour + 4, m_Colour);
}

// The compositor draws the box around the corners.
void cl_StandInScreenTexture::SetCorners(float x0, float y0, float x1, float y1, float x2, float y2,
                                         float x3, float y3) {
  float left = std::min({x0, x1, x2, x3}), right = std::max({x0, x1, x2, x3});
  float top = std::min({y0, y1, y2, y3}), bottom = std::max({y0, y1, y2, y3});
  SetRect(left, top, right - left, bottom - top, 0.0f);
}

void cl_StandInScreenTexture::SetTextureCoordinates(float left, float top, float right, float bottom) {
  m_UV[0] = left, m_UV[1] = top, m_UV[2] = right, m_UV[3] = bottom;
}

void cl_StandInScreenTexture::SetTextureCorners(float u0, float v0, float, float, float u2, float v2,
                                                float, float) {
  SetTextureCoordinates(u0, v0, u2, v2);
}

i_Material3D* cl_StandInScreenTexture::GetMaterial() {
  if (!m_spMaterial) m_spMaterial = new cl_StandInMaterial();
  return m_spMaterial;
}

int cl_StandInScreenElementTexture::AddElement(float x, float y, float width, float height,
                                               float left, float top, float right, float bottom,
                                               float const colour[4]) {
  st_Element e{true, {x, y, width, height}, {left, top, right, bottom}, {1, 1, 1, 1}};
  if (colour) std::copy(colour, colour + 4, e.colour);
  for (std::size_t i = 0; i < m_Elements.size(); ++i) {
    if (!m_Elements[i].used) {
      m_Elements[i] = e;
      return static_cast<int>(i);
    }
  }
  m_Elements.push_back(e);
  return static_cast<int>(m_Elements.size()) - 1;
}

bool cl_StandInScreenElementTexture::RemoveElement(int index) {
  if (index < 0 || index >= static_cast<int>(m_Elements.size()) || !m_Elements[index].used) {
    RenderLog(EN_RENDER_WARNING, "RemoveElement: no element %d", index);
    return false;
  }
  m_Elements[index].used = false;
  return true;
}

bool cl_StandInScreenElementTexture::SetElementRect(int index, float x, float y, float width,
                                                    float height) {
  if (index < 0 || index >= static_cast<int>(m_Elements.size()) || !m_Elements[index].used) return false;
  float* r = m_Elements[index].rect;
  r[0] = x, r[1] = y, r[2] = width, r[3] = height;
  return true;
}

bool cl_StandInScreenElementTexture::GetElementRect(int index, float& x, float& y, float& width,
                                                    float& height) {
  if (index < 0 || index >= static_cast<int>(m_Elements.size()) || !m_Elements[index].used) return false;
  float const* r = m_Elements[index].rect;
  x = r[0], y = r[1], width = r[2], height = r[3];
  return true;
}

void cl_StandInScreenElementTexture::SetColor(float const colour[4]) {
  if (colour) std::copy(colour, colour + 4, m_Colour);
}

int cl_StandInScreenElementTexture::GetElementCount() {
  return static_cast<int>(std::count_if(m_Elements.begin(), m_Elements.end(),
                                        [](st_Element const& e) { return e.used; }));
}

void cl_StandInScreenElementTexture::Compose(std::vector<unsigned char>& frame, int width, int height) {
  for (st_Element const& e : m_Elements) {
    if (!e.used) continue;
    float colour[4];
    for (int i = 0; i < 4; ++i) colour[i] = e.colour[i] * m_Colour[i];
    DrawQuad(frame, width, height, e.rect, e.uv, colour, m_spTexture);
  }
}

std::vector<cl_SmartPointer<i_Object2D>> cl_StandInLayer::GetDrawOrder() {
  std::vector<cl_SmartPointer<i_Object2D>> elements;
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    elements = m_Elements;
  }
  std::stable_sort(elements.begin(), elements.end(),
                   [](auto const& a, auto const& b) { return a->GetDepth() > b->GetDepth(); });
  return elements;
}

void cl_StandInLayer::Compose(std::vector<unsigned char>& frame, int width, int height) {
  for (auto& element : GetDrawOrder()) {
    if (auto* picture = ::yarvo::DynamicCast<cl_StandInScreenTexture>(element.Get())) {
      picture->Compose(frame, width, height);
    } else if (auto* text = ::yarvo::DynamicCast<cl_StandInScreenElementTexture>(element.Get())) {
      text->Compose(frame, width, height);
    }
  }
}

int cl_StandInLayer::GetObjectCount() {
  std::lock_guard<std::mutex> lock(m_Lock);
  return static_cast<int>(m_Elements.size());
}

bool cl_StandInLayer::AddObject(i_Object2D* element) {
  if (!element) {
    RenderLog(EN_RENDER_WARNING, "Layer AddObject: no element");
    return false;
  }
  std::lock_guard<std::mutex> lock(m_Lock);
  AddHeld(m_Elements, element);
  return true;
}

bool cl_StandInLayer::RemoveObject(i_Object2D* element) {
  std::lock_guard<std::mutex> lock(m_Lock);
  if (EraseHeld(m_Elements, element)) return true;
  RenderLog(EN_RENDER_WARNING, "Layer RemoveObject: the element is not on the layer");
  return false;
}

i_ScreenTexture* cl_StandInLayer::CreateScreenTexture() { return new cl_StandInScreenTexture(); }

i_ScreenElementTexture* cl_StandInLayer::CreateScreenElementTexture() {
  return new cl_StandInScreenElementTexture();
}

}  // namespace yarvo::platform::renderer
