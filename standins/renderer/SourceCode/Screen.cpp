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

// Whether a pixel centre lying exactly on an edge belongs to the triangle: the left and top edges
// do (the triangle's corners taken so that it turns clockwise on screen), so two triangles sharing
// an edge never both draw a pixel on it, and a rectangle keeps its left and top rows and columns.
bool OwnsEdge(double dx, double dy) { return dy < 0.0 || (dy == 0.0 && dx > 0.0); }

// Draws one triangle of a quad: the corners a, b, c of `xy` with their texture coordinates from
// `uv` (pairs, indexed by corner). Each pixel whose centre falls inside takes the texel under it.
void DrawTriangle(std::vector<unsigned char>& frame, int width, int height, float const xy[8],
                  float const uv[8], int a, int b, int c, float const colour[4],
                  cl_StandInTexture* source) {
  double const x0 = xy[a * 2], y0 = xy[a * 2 + 1];
  double x1 = xy[b * 2], y1 = xy[b * 2 + 1], x2 = xy[c * 2], y2 = xy[c * 2 + 1];
  double area = (x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0);
  if (!std::isfinite(area) || area == 0.0) return;
  if (area < 0.0) {
    std::swap(x1, x2), std::swap(y1, y2), std::swap(b, c);
    area = -area;
  }
  int const left = PixelIn(std::floor(std::min({x0, x1, x2})), 0, width);
  int const right = PixelIn(std::ceil(std::max({x0, x1, x2})), 0, width);
  int const top = PixelIn(std::floor(std::min({y0, y1, y2})), 0, height);
  int const bottom = PixelIn(std::ceil(std::max({y0, y1, y2})), 0, height);
  // The edges opposite each corner: the corner's weight is its edge function over the area.
  double const ex[3] = {x2 - x1, x0 - x2, x1 - x0}, ey[3] = {y2 - y1, y0 - y2, y1 - y0};
  double const ox[3] = {x1, x2, x0}, oy[3] = {y1, y2, y0};
  bool const owns[3] = {OwnsEdge(ex[0], ey[0]), OwnsEdge(ex[1], ey[1]), OwnsEdge(ex[2], ey[2])};
  int const corner[3] = {a, b, c};
  bool const textured = source && source->GetWidth() > 0 && source->GetHeight() > 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      double const px = x + 0.5, py = y + 0.5;
      double weight[3];
      bool inside = true;
      for (int i = 0; i < 3 && inside; ++i) {
        weight[i] = ex[i] * (py - oy[i]) - ey[i] * (px - ox[i]);
        inside = weight[i] > 0.0 || (weight[i] == 0.0 && owns[i]);
      }
      if (!inside) continue;
      float c4[4] = {colour[0], colour[1], colour[2], colour[3]};
      if (textured) {
        double u = 0.0, v = 0.0;
        for (int i = 0; i < 3; ++i) {
          u += weight[i] / area * uv[corner[i] * 2];
          v += weight[i] / area * uv[corner[i] * 2 + 1];
        }
        int tx = PixelIn(std::floor(u * source->GetWidth()), 0, source->GetWidth() - 1);
        int ty = PixelIn(std::floor(v * source->GetHeight()), 0, source->GetHeight() - 1);
        unsigned char texel[4];
        source->GetRGBA(tx, ty, texel);
        for (int i = 0; i < 4; ++i) c4[i] *= texel[i] / 255.0f;
      }
      unsigned char* dst = &frame[(static_cast<std::size_t>(y) * width + x) * 4];
      float alpha = std::clamp(c4[3], 0.0f, 1.0f);
      for (int i = 0; i < 3; ++i) {
        float blended = std::clamp(c4[i], 0.0f, 1.0f) * 255.0f * alpha + dst[i] * (1.0f - alpha);
        dst[i] = static_cast<unsigned char>(blended + 0.5f);
      }
      dst[3] = 255;
    }
  }
}

// Draws a quad as a drawing back end does: the triangles (0, 1, 2) and (0, 2, 3) of its corners
// in pixels, each corner with its texture coordinates.
void DrawQuad(std::vector<unsigned char>& frame, int width, int height, float const xy[8],
              float const uv[8], float const colour[4], i_Texture* texture) {
  auto* source = ::yarvo::DynamicCast<cl_StandInTexture>(texture);
  DrawTriangle(frame, width, height, xy, uv, 0, 1, 2, colour, source);
  DrawTriangle(frame, width, height, xy, uv, 0, 2, 3, colour, source);
}

}  // namespace

void cl_StandInScreenTexture::Compose(std::vector<unsigned char>& frame, int width, int height) {
  // Turned and mapped as GetQuad hands the quad to a drawing back end, whose shader shifts and
  // scales the texture coordinates of a "GUIMap" technique.
  float xy[8], uv[8], colour[4], map[4];
  GetQuad(xy, uv, colour, map);
  for (int i = 0; i < 4; ++i) {
    uv[i * 2] = uv[i * 2] * map[2] + map[0];
    uv[i * 2 + 1] = uv[i * 2 + 1] * map[3] + map[1];
  }
  DrawQuad(frame, width, height, xy, uv, colour, m_spTexture);
}

void cl_StandInScreenTexture::GetQuad(float xy[8], float uv[8], float colour[4], float map[4]) {
  std::copy(m_Corners, m_Corners + 8, xy);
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
  std::copy(m_TextureCorners, m_TextureCorners + 8, uv);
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
  float const corners[8] = {x, y, x + width, y, x + width, y + height, x, y + height};
  std::copy(corners, corners + 8, m_Corners);
}

void cl_StandInScreenTexture::SetPosition(float x, float y, float width, float height,
                                          float angle) {
  SetRect(x, y, width, height, angle);
}

void cl_StandInScreenTexture::GetRect(float& x, float& y, float& width, float& height) {
  x = m_X, y = m_Y, width = m_Width, height = m_Height;
}

void cl_StandInScreenTexture::SetColor(float const colour[4]) {
  if (!colour) return;
  std::copy(colour, colour + 4, m_Colour);
}

// The quad as given, unturned; its box is what GetRect answers.
void cl_StandInScreenTexture::SetCorners(float x0, float y0, float x1, float y1, float x2, float y2,
                                         float x3, float y3) {
  float const corners[8] = {x0, y0, x1, y1, x2, y2, x3, y3};
  float const left = std::min({x0, x1, x2, x3}), right = std::max({x0, x1, x2, x3});
  float const top = std::min({y0, y1, y2, y3}), bottom = std::max({y0, y1, y2, y3});
  SetRect(left, top, right - left, bottom - top, 0.0f);
  std::copy(corners, corners + 8, m_Corners);
}

// In the corner order of SetRect: top left, top right, bottom right, bottom left.
void cl_StandInScreenTexture::SetTextureCoordinates(float left, float top, float right,
                                                    float bottom) {
  float const corners[8] = {left, top, right, top, right, bottom, left, bottom};
  std::copy(corners, corners + 8, m_TextureCorners);
}

void cl_StandInScreenTexture::SetTextureCorners(float u0, float v0, float u1, float v1, float u2,
                                                float v2, float u3, float v3) {
  float const corners[8] = {u0, v0, u1, v1, u2, v2, u3, v3};
  std::copy(corners, corners + 8, m_TextureCorners);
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
  for (; m_FirstFree < m_Elements.size(); ++m_FirstFree) {
    if (!m_Elements[m_FirstFree].used) {
      m_Elements[m_FirstFree] = e;
      return static_cast<int>(m_FirstFree++);
    }
  }
  m_Elements.push_back(e);
  m_FirstFree = m_Elements.size();
  return static_cast<int>(m_Elements.size()) - 1;
}

bool cl_StandInScreenElementTexture::RemoveElement(int index) {
  if (index < 0 || index >= static_cast<int>(m_Elements.size()) || !m_Elements[index].used) {
    RenderLog(EN_RENDER_WARNING, "RemoveElement: no element %d", index);
    return false;
  }
  m_Elements[index].used = false;
  m_FirstFree = std::min(m_FirstFree, static_cast<std::size_t>(index));
  return true;
}

bool cl_StandInScreenElementTexture::SetElementRect(int index, float x, float y, float width,
                                                    float height) {
  if (index < 0 || index >= static_cast<int>(m_Elements.size()) || !m_Elements[index].used)
    return false;
  float* r = m_Elements[index].rect;
  r[0] = x, r[1] = y, r[2] = width, r[3] = height;
  return true;
}

bool cl_StandInScreenElementTexture::GetElementRect(int index, float& x, float& y, float& width,
                                                    float& height) {
  if (index < 0 || index >= static_cast<int>(m_Elements.size()) || !m_Elements[index].used)
    return false;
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

void cl_StandInScreenElementTexture::Compose(std::vector<unsigned char>& frame, int width,
                                             int height) {
  ForEachQuad([&](float const xy[8], float const uv[8], float const colour[4]) {
    DrawQuad(frame, width, height, xy, uv, colour, m_spTexture);
  });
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
