// The camera: a view frustum given as extents at unit distance (left, right, top, bottom), clip
// distances, a viewport in pixels; projection of world points onto the screen and pick rays
// back into the world. Headless, RenderFrame draws only the 2D layers (or marks a render
// target) and records the frame.
#include "Camera.h"

#include <cmath>

#include "Data.h"
#include "Effects.h"
#include "Renderer.h"
#include "Scene.h"
#include "Texture.h"
#include "drawcore/RenderLog.h"

namespace yarvo::platform::renderer {

using namespace drawcore;
using services::cl_Matrix3x4;
using services::cl_RGBA;
using services::cl_Vector3;

YARVO_IMPLEMENT_CLASS(cl_StandInCamera, i_Camera3D, 0)

cl_StandInCamera::cl_StandInCamera() { UpdateAxes(); }

// Takes the axes from the rows of the world matrix and normalizes them, so a scaled camera still
// measures depth and side offsets in world units. The methods that use the axes call this first,
// so a camera moved between frames answers for its present place.
void cl_StandInCamera::UpdateAxes() {
  cl_Matrix3x4 world = ComputeWorldMatrix();
  m_Axes[0] = {world.m[2][0], world.m[2][1], world.m[2][2]};  // direction: image of +z
  m_Axes[1] = {world.m[1][0], world.m[1][1], world.m[1][2]};  // up: image of +y
  m_Axes[2] = {world.m[0][0], world.m[0][1], world.m[0][2]};  // right: image of +x
  for (cl_Vector3& axis : m_Axes) axis.Normalize();
}

// Refusing empty sizes keeps the divisions by width and height in GetPickRay valid. A refused call
// leaves the old viewport in place.
bool cl_StandInCamera::SetViewport(int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) {
    RenderLog(EN_RENDER_WARNING, "SetViewport: %d x %d refused", width, height);
    return false;
  }
  m_ViewX = x, m_ViewY = y, m_ViewWidth = width, m_ViewHeight = height;
  return true;
}

void cl_StandInCamera::GetViewport(int& x, int& y, int& width, int& height) {
  x = m_ViewX, y = m_ViewY, width = m_ViewWidth, height = m_ViewHeight;
}

// The order matters: objects advance first, then their transforms are updated, and only then does
// the camera read its own axes.
void cl_StandInCamera::SetupFrame(float time, float elapsed, bool flag) {
  RecordCall(testing::EN_CALL_SETUP_FRAME, GetName(true), {time, elapsed, double(flag)});
  m_pPreparedScene = GetScene();
  if (auto* scene = ::yarvo::DynamicCast<cl_StandInScene>(m_pPreparedScene)) {
    scene->UpdateObjects(time, elapsed);  // timed moves and animations advance with the frames
    scene->UpdateTransforms();
  }
  UpdateAxes();
}

void cl_StandInCamera::RenderFrame(float time, float elapsed, int flags) {
  RecordCall(testing::EN_CALL_RENDER_FRAME, GetName(true), {time, elapsed, double(flags)});
  UpdateAxes();
  if (auto* target = ::yarvo::DynamicCast<cl_StandInTexture>(m_spTarget.Get())) {
    // A colour made from what the camera shows, so that a cache sees a redraw.
    auto* scene = ::yarvo::DynamicCast<cl_StandInScene>(GetScene());
    int objects = scene ? scene->GetObjectCount() : 0;
    cl_Vector3 position;
    GetWorldPosition(position);
    // Two objects, a camera at x 3 and z 5 and a render count of 0 give 194 + 93 + 35 = 322, which
    // fills the target with (66, 1, 0, 255). Masking with 255 keeps each channel in range even
    // when a negative position makes the seed negative.
    int seed = objects * 97 + static_cast<int>(position.x) * 31 + static_cast<int>(position.z) * 7 +
               target->GetRenderCount();
    target->FillColor(seed & 255, (seed >> 8) & 255, (seed >> 16) & 255, 255);
    target->CountRender();
    // A camera with a texture target ends here, so its 2D layers are not composed.
    return;
  }
  // The renderer is held weakly; once it is gone, the frame is recorded but nothing is drawn.
  if (cl_StandInRenderer* renderer = m_wpRenderer.Get()) renderer->ComposeFrame(*this);
}

bool cl_StandInCamera::AddLayer2D(i_Layer2D* layer) {
  if (!layer) {
    RenderLog(EN_RENDER_WARNING, "Camera AddLayer2D: no layer");
    return false;
  }
  AddHeld(m_Layers, layer);
  return true;
}

bool cl_StandInCamera::RemoveLayer2D(i_Layer2D* layer) {
  if (EraseHeld(m_Layers, layer)) return true;
  RenderLog(EN_RENDER_WARNING, "Camera RemoveLayer2D: the layer is not on the camera");
  return false;
}

// Divides the side and up offsets by the depth and maps them from the frustum extents to pixels.
// With extents -1 to 1 and a viewport 800 wide at 0, a point 10 ahead and 5 to the right has u =
// 0.5 and lands at x = 600. Points beside the viewport still give true, with pixels outside it.
bool cl_StandInCamera::ProjectToScreen(cl_Vector3 const& world, cl_Vector3& screen) {
  UpdateAxes();
  cl_Vector3 position;
  GetWorldPosition(position);
  cl_Vector3 p = world - position;
  float depth = p.Dot(m_Axes[0]);
  // Points at or behind the eye are refused before the division, and screen is left unchanged.
  if (depth <= 0.0f) return false;
  float u = p.Dot(m_Axes[2]) / depth, v = p.Dot(m_Axes[1]) / depth;
  screen.x = m_ViewX + (u - m_Left) / (m_Right - m_Left) * m_ViewWidth;
  // Measured down from the top extent, because v grows upwards and pixel rows grow downwards.
  screen.y = m_ViewY + (m_Top - v) / (m_Top - m_Bottom) * m_ViewHeight;
  screen.z = depth;
  return true;
}

void cl_StandInCamera::GetPickRay(cl_Vector3 const& screenPoint, cl_Vector3& origin,
                                  cl_Vector3& direction) {
  UpdateAxes();
  GetWorldPosition(origin);
  float u = m_Left + (screenPoint.x - m_ViewX) / m_ViewWidth * (m_Right - m_Left);
  float v = m_Top - (screenPoint.y - m_ViewY) / m_ViewHeight * (m_Top - m_Bottom);
  direction = m_Axes[0] + m_Axes[2] * u + m_Axes[1] * v;
  direction.Normalize();
}

// The reference points into the camera, so a kept one changes with the next update of the axes.
cl_Vector3 const& cl_StandInCamera::GetDirection() {
  UpdateAxes();
  return m_Axes[0];
}

cl_Vector3 const& cl_StandInCamera::GetUpVector() {
  UpdateAxes();
  return m_Axes[1];
}

cl_Vector3 const& cl_StandInCamera::GetRightVector() {
  UpdateAxes();
  return m_Axes[2];
}

// Tests a sphere against the range, the plane through the eye and the four sides. The clip
// distances play no part. A sphere just outside a corner can still pass, as each plane is tested
// by itself.
bool cl_StandInCamera::IsPointVisible(cl_Vector3 const& position, float radius, float range) {
  UpdateAxes();
  cl_Vector3 eye;
  GetWorldPosition(eye);
  cl_Vector3 p = position - eye;
  // The radius counts here too: with range 100 and radius 2, centres up to 102 away remain.
  if (p.Scalar() > range + radius) return false;
  float depth = p.Dot(m_Axes[0]);
  if (depth < -radius) return false;
  float x = p.Dot(m_Axes[2]), y = p.Dot(m_Axes[1]);
  // Each side plane widened by the radius (measured along the plane's normal).
  auto outside = [&](float lateral, float extent, float sign) {
    // The sign lets one formula serve opposite sides, and the root is the length of the plane's
    // normal. With extent 1, depth 10 and radius 1 the margin is about 1.41, so a lateral offset
    // of 11 is still inside and 12 is outside.
    return sign * lateral - sign * extent * depth > radius * std::sqrt(1.0f + extent * extent);
  };
  return !(outside(x, m_Right, 1.0f) || outside(x, m_Left, -1.0f) || outside(y, m_Top, 1.0f) ||
           outside(y, m_Bottom, -1.0f));
}

// Sets the full width at unit distance and derives the height from the aspect: width 2 with aspect
// 0.75 gives -1 to 1 across and 0.75 to -0.75 down. The result is centred, so an off-centre
// frustum is lost. The negated comparison also refuses NaN.
bool cl_StandInCamera::SetViewWidth(float width) {
  if (!(width > 0.0f) || !std::isfinite(width)) {
    RenderLog(EN_RENDER_WARNING, "SetViewWidth: %g refused", width);
    return false;
  }
  m_Left = -0.5f * width, m_Right = 0.5f * width;
  m_Top = 0.5f * width * m_Aspect, m_Bottom = -m_Top;
  return true;
}

bool cl_StandInCamera::SetFrustum(float left, float top, float right, float bottom,
                                  float nearDistance, float farDistance) {
  // Only equal extents are refused, since ProjectToScreen divides by their difference; swapped
  // ones are accepted and mirror the picture.
  if (!(right != left) || !(top != bottom)) {
    RenderLog(EN_RENDER_WARNING, "SetFrustum: an empty frustum refused");
    return false;
  }
  // Checked before the extents are stored, so a refused clip range leaves the whole frustum as it
  // was.
  if (!SetClipRange(nearDistance, farDistance)) return false;
  m_Left = left, m_Top = top, m_Right = right, m_Bottom = bottom;
  return true;
}

bool cl_StandInCamera::SetClipRange(float nearDistance, float farDistance) {
  if (!(nearDistance > 0.0f) || !(farDistance > nearDistance)) {
    RenderLog(EN_RENDER_WARNING, "SetClipRange: %g to %g refused", nearDistance, farDistance);
    return false;
  }
  m_Near = nearDistance, m_Far = farDistance;
  RecordCall(testing::EN_CALL_SET_CLIP_RANGE, GetName() ? GetName() : "",
             {double(nearDistance), double(farDistance)});
  return true;
}

void cl_StandInCamera::GetClipRange(float& nearDistance, float& farDistance) {
  nearDistance = m_Near, farDistance = m_Far;
}

// The ratio is height over width. Width and vertical centre are kept: a width of 2, a centre of
// 0.1 and a ratio of 0.75 give a top of 0.85 and a bottom of -0.65.
bool cl_StandInCamera::SetAspectRatio(float ratio) {
  if (!(ratio > 0.0f) || !std::isfinite(ratio)) {
    RenderLog(EN_RENDER_WARNING, "SetAspectRatio: %g refused", ratio);
    return false;
  }
  m_Aspect = ratio;
  float half = 0.5f * (m_Right - m_Left) * ratio;
  float centre = 0.5f * (m_Top + m_Bottom);
  m_Top = centre + half, m_Bottom = centre - half;
  return true;
}

i_Renderer3D* cl_StandInCamera::GetRenderer() { return m_wpRenderer.Get(); }

cl_SmartPointer<i_ScreenText> cl_StandInCamera::CreateScreenText(int maxChars, int, int, int) {
  if (maxChars <= 0) {
    RenderLog(EN_RENDER_WARNING, "CreateScreenText: %d characters refused", maxChars);
    return nullptr;
  }
  cl_SmartPointer<i_ScreenText> text = new cl_StandInScreenText();
  m_Texts.push_back(text);
  return text;
}

// Accepts exactly the two names listed, with case. The effect is only made here; it is not on the
// camera until AddPostEffect is called.
cl_SmartPointer<i_PostEffect> cl_StandInCamera::CreatePostEffect(char const* className, int) {
  static char const* const kKnown[] = {"cl_GBloomEffect", "cl_G2PassBloomEffect"};
  for (char const* known : kKnown) {
    // The null test must come first, because a std::string cannot be built from a null pointer.
    if (className && std::string(className) == known) {
      cl_SmartPointer<i_PostEffect> effect = new cl_StandInPostEffect();
      effect->SetName(className);
      return effect;
    }
  }
  RenderLog(EN_RENDER_WARNING, "CreatePostEffect: no post effect \"%s\"",
            className ? className : "(null)");
  return nullptr;
}

i_PostEffect* cl_StandInCamera::GetPostEffect(unsigned int index) {
  return index < m_Effects.size() ? m_Effects[index].Get() : nullptr;
}

bool cl_StandInCamera::AddPostEffect(i_PostEffect* effect, int) {
  if (!effect) {
    RenderLog(EN_RENDER_WARNING, "AddPostEffect: no effect");
    return false;
  }
  // There is no test for duplicates, so an effect added twice takes two places in the list.
  m_Effects.push_back(effect);
  return true;
}

bool cl_StandInCamera::RemovePostEffect(i_PostEffect* effect) {
  if (EraseHeld(m_Effects, effect)) return true;
  RenderLog(EN_RENDER_WARNING, "RemovePostEffect: the effect is not on the camera");
  return false;
}

void cl_StandInCamera::SetupCharacterView(cl_Vector3 const& position, float nearDistance,
                                          float farDistance) {
  SetPosition(position);
  // The position is already set at this point, so a refused clip range keeps the old distances but
  // not the old place.
  SetClipRange(nearDistance, farDistance);
}

}  // namespace yarvo::platform::renderer
