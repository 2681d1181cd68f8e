// The GUI's 2D drawing library over drawcore's layer, screen textures and screen element textures.
#include "GamebryoLib.h"

#include <algorithm>
#include <cmath>

#include "drawcore/Material3D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Texture.h"
#include "playcore/TextureManager.h"
#include "playcore/WinTexture.h"

namespace yarvo::playcore {

using drawcore::i_Layer2D;
using drawcore::i_Material3D;
using drawcore::i_ScreenElementTexture;
using drawcore::i_ScreenTexture;

// Draws the GUI through one 2D layer that the library creates on the renderer. Init must succeed
// first, since both create methods return null without a layer. Each polygon puts its render
// object on that layer, passes changes straight to it and takes it off again when destroyed. A
// single polygon keeps its last rectangle and angle to compute corners; a text polygon keeps a
// copy of every quad, because changing some values means adding the quad again. All polygons draw
// their depths from the library's shared counter, so the order of the RecalcZOrder calls decides
// the depths.
YARVO_IMPLEMENT_INTERFACE(i_3DLib, cl_Root, 0)
YARVO_IMPLEMENT_CLASS(cl_3DLibFactory, cl_Root, 0)
YARVO_IMPLEMENT_CLASS(cl_GamebryoLib, i_3DLib, 0)
YARVO_IMPLEMENT_INTERFACE(i_2DPoly, cl_RootRef, 0)
YARVO_IMPLEMENT_INTERFACE(i_2DTextPoly, i_2DPoly, 0)
YARVO_IMPLEMENT_INTERFACE(cl_GamebryoPoly, i_2DPoly, 0)
YARVO_IMPLEMENT_INTERFACE(cl_GamebryoTextPoly, i_2DPoly, 0)

namespace {

// Pi divided by 180.
constexpr float kDegreesToRadians = 0.017453292f;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Red, green and blue keep their low byte, alpha is clamped, each over 255.
void ToFloatColour(short red, short green, short blue, int alpha, float out[4]) {
  // The mask wraps where the clamp limits: a red of 300 becomes 44 and -1 becomes 255, while an
  // alpha of 300 becomes 255 and -1 becomes 0.
  out[0] = static_cast<float>(red & 0xFF) / 255.0f;
  out[1] = static_cast<float>(green & 0xFF) / 255.0f;
  out[2] = static_cast<float>(blue & 0xFF) / 255.0f;
  out[3] = static_cast<float>(std::clamp(alpha, 0, 255)) / 255.0f;
}

// The sheet of the texture's set and its picture's coordinates for the cut; false without one.
bool SheetOf(cl_WinTexture* texture, cl_WinCoordinates const& cut, drawcore::i_Texture*& sheet,
             float uv[4]) {
  // The outputs are set before the first return, so a caller without a texture gets a null sheet
  // and zero coordinates, not leftovers.
  sheet = nullptr;
  uv[0] = uv[1] = uv[2] = uv[3] = 0.0f;
  if (!texture) return false;
  texture->GetMappingCoordinates(uv[0], uv[1], uv[2], uv[3], cut);
  sheet = cl_TextureManager::GetInstance()->GetTextureSet(texture->GetTextureSetID());
  return sheet != nullptr;
}

// The material of a screen element, asked through its interface query.
cl_SmartPointer<i_Material3D> MaterialOf(drawcore::i_Object2D& element) {
  // The found reference keeps the object alive until the returned pointer holds its own.
  cl_SmartPointer<cl_RootRef> found = element.GetInterface(&i_Material3D::m_cs, nullptr);
  return cl_SmartPointer<i_Material3D>(::yarvo::DynamicCast<i_Material3D>(found.Get()));
}

// The colour and depth operations are the same on both kinds of render object.
template <class T>
void SendColour(T* object, short red, short green, short blue, short alpha) {
  if (!object) return;
  float colour[4];
  ToFloatColour(red, green, blue, alpha, colour);
  object->SetColor(colour);
}

// The current colour with a new alpha, clamped to 0..255.
template <class T>
void SendAlpha(T* object, int alpha) {
  if (!object) return;
  // White stands in when the object reports no colour; otherwise red, green and blue stay as they
  // are and only the fourth value is replaced.
  float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  if (float const* current = object->GetColor()) std::copy(current, current + 4, colour);
  colour[3] = static_cast<float>(std::clamp(alpha, 0, 255)) / 255.0f;
  object->SetColor(colour);
}

// On false the caller's array is left untouched.
template <class T>
bool ReadColour(T* object, float colour[4]) {
  if (!object || !colour) return false;
  float const* current = object->GetColor();
  if (!current) return false;
  std::copy(current, current + 4, colour);
  return true;
}

// Takes the library's next depth; the render object is touched only when it changed.
template <class T>
void TakeDepth(T* object, cl_GamebryoLib& library, float& depth) {
  if (!object) return;
  // The counter moves on even when the depth turns out unchanged, so later objects still get their
  // places. After a reset three objects take 1, 2 and 3; a second pass in the same order yields
  // the same numbers and sets nothing.
  float const next = library.NextZ();
  if (next == depth) return;
  depth = next;
  object->SetDepth(next);
}

}  // namespace

// ---- library ----

cl_GamebryoLib::~cl_GamebryoLib() {
  // The renderer is told to drop the layer before this reference goes; polygons still alive hold
  // references of their own.
  if (m_pRenderer && m_spLayer) m_pRenderer->RemoveLayer2D(m_spLayer);
  m_spLayer = nullptr;
}

// May be called again: the old layer is taken off the old renderer before the pointer to that
// renderer is replaced. Polygons made earlier stay on the old layer, and a null renderer or a
// failed creation leaves the library without one.
bool cl_GamebryoLib::Init(drawcore::i_Renderer3D* renderer) {
  m_Z = 1.0f;
  if (m_pRenderer && m_spLayer) m_pRenderer->RemoveLayer2D(m_spLayer);
  m_spLayer = nullptr;
  m_pRenderer = renderer;
  if (!renderer) return false;
  m_spLayer = renderer->CreateLayer2D();
  if (!m_spLayer) return false;
  renderer->AddLayer2D(m_spLayer);
  return true;
}

cl_SmartPointer<i_2DPoly> cl_GamebryoLib::CreatePoly() {
  if (!m_spLayer) return nullptr;
  cl_SmartPointer<i_ScreenTexture> texture(m_spLayer->CreateScreenTexture());
  if (!texture) return nullptr;
  // A new screen texture starts as an empty rectangle.
  texture->SetRect(0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  // The object joins the layer here and leaves it in the polygon's destructor, so dropping the
  // last reference to the polygon also ends its drawing.
  m_spLayer->AddObject(texture);
  return cl_SmartPointer<i_2DPoly>(new cl_GamebryoPoly(*this, *texture));
}

cl_SmartPointer<i_2DTextPoly> cl_GamebryoLib::CreateTextPoly() {
  if (!m_spLayer) return nullptr;
  cl_SmartPointer<i_ScreenElementTexture> texture(m_spLayer->CreateScreenElementTexture());
  if (!texture) return nullptr;
  texture->SetMode(0);
  m_spLayer->AddObject(texture);
  return cl_SmartPointer<i_2DTextPoly>(new cl_GamebryoTextPoly(*this, *texture));
}

// ---- single quad ----

cl_GamebryoPoly::cl_GamebryoPoly(cl_GamebryoLib& library, i_ScreenTexture& texture)
    : m_spTexture(&texture), m_spLayer(library.GetLayer()), m_pLibrary(&library) {}

cl_GamebryoPoly::~cl_GamebryoPoly() {
  // The polygon's own layer reference is used, not the library's current layer, which a later Init
  // may have replaced.
  if (m_spLayer && m_spTexture) m_spLayer->RemoveObject(m_spTexture);
}

void cl_GamebryoPoly::SetPosition(cl_WinCoordinates const& rect, float degrees,
                                  drawcore::EN_2D_ROTATEMODE mode) {
  if (!m_spTexture) return;
  // Rectangle, angle and pivot are kept because GetVertexPositions works from them alone; a
  // position set on the render object by another way would not show there.
  m_Rect = rect;
  m_Radians = degrees * kDegreesToRadians;
  m_RotateMode = mode;
  m_spTexture->SetPosition(static_cast<float>(rect.GetX()), static_cast<float>(rect.GetY()),
                           static_cast<float>(rect.GetWidth()),
                           static_cast<float>(rect.GetHeight()), m_Radians);
  m_spTexture->SetRotateMode(mode);
}

void cl_GamebryoPoly::SetColor(short red, short green, short blue, short alpha) {
  SendColour(m_spTexture.Get(), red, green, blue, alpha);
}

void cl_GamebryoPoly::SetAlpha(int alpha) { SendAlpha(m_spTexture.Get(), alpha); }

bool cl_GamebryoPoly::SetTexture(drawcore::i_Texture* texture) {
  // Null is refused here and the present texture stays, whereas the overload below takes the
  // texture off when it finds no sheet.
  if (!m_spTexture || !texture) return false;
  m_spTexture->SetTexture(texture);
  return true;
}

bool cl_GamebryoPoly::SetTexture(cl_WinTexture* texture, cl_WinCoordinates const& clipOffsets) {
  if (!m_spTexture) return false;
  drawcore::i_Texture* sheet;
  float uv[4];
  if (!SheetOf(texture, clipOffsets, sheet, uv)) {
    m_spTexture->SetTexture(nullptr);
    return false;
  }
  m_spTexture->SetTexture(sheet);
  m_spTexture->SetTextureCoordinates(uv[0], uv[1], uv[2], uv[3]);
  return false;
}

// Moves the cut within the sheet already set: the texture set is not looked up, so a texture from
// another sheet needs SetTexture.
void cl_GamebryoPoly::UpdateTextureCoordinates(cl_WinTexture* texture,
                                               cl_WinCoordinates const& clipOffsets) {
  if (!m_spTexture || !texture) return;
  float uv[4];
  texture->GetMappingCoordinates(uv[0], uv[1], uv[2], uv[3], clipOffsets);
  m_spTexture->SetTextureCoordinates(uv[0], uv[1], uv[2], uv[3]);
}

void cl_GamebryoPoly::SetTextureCoordinates(float u0, float v0, float u1, float v1, float u2,
                                            float v2, float u3, float v3) {
  if (m_spTexture) m_spTexture->SetTextureCorners(u0, v0, u1, v1, u2, v2, u3, v3);
}

void cl_GamebryoPoly::SetAlphaTextureCoordinates(float u0, float v0, float u1, float v1, float u2,
                                                 float v2, float u3, float v3) {
  if (m_spTexture) m_spTexture->SetAlphaCorners(u0, v0, u1, v1, u2, v2, u3, v3);
}

// The render object gives no corners back, so they come from the last position: the rectangle
// turned about the pivot its rotate mode names (one of nine points, row by row from the top left).
bool cl_GamebryoPoly::GetVertexPositions(float& x0, float& y0, float& x1, float& y1, float& x2,
                                         float& y2, float& x3, float& y3) {
  if (!m_spTexture) return false;
  float const x = static_cast<float>(m_Rect.GetX()), y = static_cast<float>(m_Rect.GetY());
  float const w = static_cast<float>(m_Rect.GetWidth()), h = static_cast<float>(m_Rect.GetHeight());
  // The remainder by 3 is the pivot's column and the quotient its row, each step half a side. For
  // a rectangle at 10, 20 of 100 by 40, mode 4 gives column 1 and row 1, so the pivot is 60, 40.
  int const mode = std::clamp(static_cast<int>(m_RotateMode), 0, 8);
  float const px = x + w * static_cast<float>(mode % 3) / 2.0f;
  float const py = y + h * static_cast<float>(mode / 3) / 2.0f;
  float const c = std::cos(m_Radians), s = std::sin(m_Radians);
  auto turn = [&](float cx, float cy, float& ox, float& oy) {
    // With that pivot and 90 degrees the corner 10, 20 lies at -50, -20 from it and turns to 20,
    // -50, which puts it at 80, -10.
    ox = px + (cx - px) * c - (cy - py) * s;
    oy = py + (cx - px) * s + (cy - py) * c;
  };
  // The corners run top left, top right, bottom right, bottom left, named as they lie before the
  // turn.
  turn(x, y, x0, y0);
  turn(x + w, y, x1, y1);
  turn(x + w, y + h, x2, y2);
  turn(x, y + h, x3, y3);
  return true;
}

bool cl_GamebryoPoly::GetColor(float colour[4]) { return ReadColour(m_spTexture.Get(), colour); }

void cl_GamebryoPoly::RecalcZOrder() { TakeDepth(m_spTexture.Get(), *m_pLibrary, m_Depth); }

void cl_GamebryoPoly::Update() {
  if (m_spTexture) m_spTexture->Update();
}

int cl_GamebryoPoly::GetOrderValue() {
  if (!m_spTexture) return -1;
  return static_cast<int>(m_spTexture->GetDepth());
}

void cl_GamebryoPoly::SetAlphaMask(char const* texture, char const* shader) {
  // Without a mask texture nothing changes, so a null does not remove a mask set earlier.
  if (!m_spTexture || !texture) return;
  cl_SmartPointer<i_Material3D> material = MaterialOf(*m_spTexture);
  if (!material) return;
  static float const kShift[2] = {0.0f, 0.0f};
  static float const kScale[2] = {1.0f, 1.0f};
  material->SetTechnique(shader ? shader : "GUIMapBlend");
  material->SetTextureFile(1, texture);
  material->SetShaderConstant("MapUVShift", 2, kShift);
  material->SetShaderConstant("MapUVScale", 2, kScale);
}

// The number is cast without a range check: callers must pass a value of en_FilterMode.
void cl_GamebryoPoly::SetFiltermode(int mode) {
  if (m_spTexture) m_spTexture->SetFiltermode(static_cast<i_ScreenTexture::en_FilterMode>(mode));
}

// ---- many quads ----

cl_GamebryoTextPoly::cl_GamebryoTextPoly(cl_GamebryoLib& library, i_ScreenElementTexture& texture)
    : m_spTexture(&texture), m_spLayer(library.GetLayer()), m_pLibrary(&library) {}

cl_GamebryoTextPoly::~cl_GamebryoTextPoly() {
  if (m_spLayer && m_spTexture) m_spLayer->RemoveObject(m_spTexture);
}

// Colours the render object as a whole; the colours kept for the single quads do not change.
void cl_GamebryoTextPoly::SetColor(short red, short green, short blue, short alpha) {
  SendColour(m_spTexture.Get(), red, green, blue, alpha);
}

void cl_GamebryoTextPoly::SetAlpha(int alpha) { SendAlpha(m_spTexture.Get(), alpha); }

// The sheet's identity number; -1 without one.
int cl_GamebryoTextPoly::GetTextureID() {
  return m_pSheet ? static_cast<int>(m_pSheet->GetOID()) : -1;
}

bool cl_GamebryoTextPoly::GetColor(float colour[4]) {
  return ReadColour(m_spTexture.Get(), colour);
}

void cl_GamebryoTextPoly::RecalcZOrder() { TakeDepth(m_spTexture.Get(), *m_pLibrary, m_Depth); }

void cl_GamebryoTextPoly::Update() {
  // The element texture takes its quads as they are set; the refresh hands on the last value.
  if (m_spTexture) m_spTexture->Refresh(0.0f);
}

void cl_GamebryoTextPoly::SetAlphaMask(char const* texture, char const* shader) {
  if (!m_spTexture || shader) return;
  (void)texture;
  cl_SmartPointer<i_Material3D> material = MaterialOf(*m_spTexture);
  if (!material) return;
  static float const kSize[2] = {40.0f, 40.0f};
  material->SetTechnique(nullptr);
  material->SetShaderConstant("TextureSize", 2, kSize);
}

// Returns this polygon's own index for the quad, or -1 when there is no rectangle or the render
// object refuses it. Without a texture the coordinates stay 0, and without a colour the quad is
// white and opaque.
int cl_GamebryoTextPoly::AddQuad(cl_WinCoordinates const* rect, cl_WinTexture* texture,
                                 float const colour[4]) {
  if (!m_spTexture || !rect) return -1;
  st_Quad quad{-1, *rect, {0, 0, 0, 0}, {1, 1, 1, 1}};
  if (texture)
    texture->GetMappingCoordinates(quad.m_UV[0], quad.m_UV[1], quad.m_UV[2], quad.m_UV[3],
                                   cl_WinCoordinates());
  if (colour) std::copy(colour, colour + 4, quad.m_Colour);
  quad.m_Colour[3] = Clamp01(quad.m_Colour[3]);
  quad.m_Element = m_spTexture->AddElement(
      static_cast<float>(rect->GetX()), static_cast<float>(rect->GetY()),
      static_cast<float>(rect->GetWidth()), static_cast<float>(rect->GetHeight()), quad.m_UV[0],
      quad.m_UV[1], quad.m_UV[2], quad.m_UV[3], quad.m_Colour);
  // A refused quad is dropped before it takes a slot, so the list and the free mark stay as they
  // were.
  if (quad.m_Element < 0) return -1;
  // Into the first cleared slot, as the render object does with its own.
  for (; m_FirstFree < m_Quads.size(); ++m_FirstFree) {
    // With slots 0 to 4 and 1 and 3 cleared, the mark stands at 1. The next quad takes 1, the one
    // after walks past 2 and takes 3, and the third finds no gap and is appended as 5.
    if (m_Quads[m_FirstFree].m_Element < 0) {
      m_Quads[m_FirstFree] = quad;
      return static_cast<int>(m_FirstFree++);
    }
  }
  m_Quads.push_back(quad);
  // The mark moves to the end, so a run of appended quads never scans the list again.
  m_FirstFree = m_Quads.size();
  return static_cast<int>(m_Quads.size()) - 1;
}

bool cl_GamebryoTextPoly::IsQuadValid(int index) {
  return index >= 0 && index < static_cast<int>(m_Quads.size()) && m_Quads[index].m_Element >= 0;
}

bool cl_GamebryoTextPoly::ClearQuad(int index) {
  if (!m_spTexture || !IsQuadValid(index)) return false;
  m_spTexture->RemoveElement(m_Quads[index].m_Element);
  // The slot stays in the list as a gap, so the other quads keep their indices and GetQuadCount
  // still counts it.
  m_Quads[index].m_Element = -1;
  m_FirstFree = std::min(m_FirstFree, static_cast<std::size_t>(index));
  return true;
}

void cl_GamebryoTextPoly::ClearAllQuads() {
  // Each element must leave the render object before the list is emptied, since the list holds the
  // only record of their indices here.
  for (int i = 0; i < static_cast<int>(m_Quads.size()); ++i) ClearQuad(i);
  m_Quads.clear();
  m_FirstFree = 0;
}

// The one quad change made in place: the element keeps its index in the render object and is not
// added again.
void cl_GamebryoTextPoly::SetQuadPosition(cl_WinCoordinates const& rect, float value, int index) {
  if (!m_spTexture || !IsQuadValid(index)) return;
  st_Quad& quad = m_Quads[index];
  quad.m_Rect = rect;
  m_spTexture->SetElementRect(quad.m_Element, static_cast<float>(rect.GetX()),
                              static_cast<float>(rect.GetY()), static_cast<float>(rect.GetWidth()),
                              static_cast<float>(rect.GetHeight()));
  m_spTexture->Refresh(value);
}

void cl_GamebryoTextPoly::SetQuadColor(float const colour[4], int index) {
  if (!m_spTexture || !colour || !IsQuadValid(index)) return;
  st_Quad& quad = m_Quads[index];
  float next[4] = {colour[0], colour[1], colour[2], Clamp01(colour[3])};
  // Compared after the clamp, so an alpha of 1.5 on a quad already at 1 counts as no change and
  // spares the removal and adding again.
  if (std::equal(next, next + 4, quad.m_Colour)) return;
  std::copy(next, next + 4, quad.m_Colour);
  Replace(quad);
}

bool cl_GamebryoTextPoly::SetQuadTexture(cl_WinTexture* texture) {
  if (!m_spTexture) return false;
  // One sheet serves all quads of the polygon; their kept texture coordinates are not recomputed
  // when it changes.
  m_pSheet = texture ? cl_TextureManager::GetInstance()->GetTextureSet(texture->GetTextureSetID())
                     : nullptr;
  m_spTexture->SetTexture(m_pSheet);
  return false;
}

void cl_GamebryoTextPoly::SetQuadTextureCoordinates(cl_WinTexture* texture,
                                                    cl_WinCoordinates const& cut, int index) {
  if (!m_spTexture || !IsQuadValid(index)) return;
  st_Quad& quad = m_Quads[index];
  float uv[4] = {0, 0, 0, 0};
  // Without a texture the coordinates become 0 and no longer keep the earlier cut.
  if (texture) texture->GetMappingCoordinates(uv[0], uv[1], uv[2], uv[3], cut);
  if (std::equal(uv, uv + 4, quad.m_UV)) return;
  std::copy(uv, uv + 4, quad.m_UV);
  Replace(quad);
}

// Answers from the kept copy without asking the render object; on false the caller's rectangle is
// unchanged.
bool cl_GamebryoTextPoly::GetQuadPosition(int index, cl_WinCoordinates& rect) {
  if (!IsQuadValid(index)) return false;
  rect = m_Quads[index].m_Rect;
  return true;
}

// The new element may get another index in the render object, but the quad's slot and so the
// caller's index stay the same. The quad must be an entry of m_Quads, because its slot is worked
// out from its address. After a refusal m_Element is negative and IsQuadValid answers false for
// it.
void cl_GamebryoTextPoly::Replace(st_Quad& quad) {
  m_spTexture->RemoveElement(quad.m_Element);
  quad.m_Element = m_spTexture->AddElement(
      static_cast<float>(quad.m_Rect.GetX()), static_cast<float>(quad.m_Rect.GetY()),
      static_cast<float>(quad.m_Rect.GetWidth()), static_cast<float>(quad.m_Rect.GetHeight()),
      quad.m_UV[0], quad.m_UV[1], quad.m_UV[2], quad.m_UV[3], quad.m_Colour);
  if (quad.m_Element < 0)  // the render object refused it again: its slot is free now
    m_FirstFree = std::min(m_FirstFree, static_cast<std::size_t>(&quad - m_Quads.data()));
}

}  // namespace yarvo::playcore
