// The OpenGL camera's frame: the scene through the stand-in camera's view into its viewport (or
// into its render target), then the camera's 2D layers and the renderer's, then the window.
#include "GLCamera.h"

#include "Data.h"
#include "GLRenderer.h"
#include "Scene.h"
#include "Texture.h"
#include "window/GL.h"

namespace yarvo::platform::glrenderer {

using namespace drawcore;

YARVO_IMPLEMENT_CLASS(cl_GLCamera, cl_StandInCamera, 0)

namespace {
// Flags of RenderFrame: a picture drawn for the caller (icons, poster tiles), not shown.
constexpr int kNotShown = 4;
}  // namespace

void cl_GLCamera::RenderFrame(float time, float elapsed, int flags) {
  auto* gl = ::yarvo::DynamicCast<cl_GLRenderer>(m_wpRenderer.Get());
  cl_GLDevice* device = gl ? gl->GetDevice() : nullptr;
  if (!device || !window::MakeGLCurrent()) {
    cl_StandInCamera::RenderFrame(time, elapsed, flags);
    return;
  }
  renderer::RecordCall(renderer::testing::EN_CALL_RENDER_FRAME, GetName(true),
                       {time, elapsed, double(flags)});
  UpdateAxes();
  st_View view;
  GetWorldPosition(view.m_Eye);
  view.m_AxisZ = m_Axes[0], view.m_AxisY = m_Axes[1], view.m_AxisX = m_Axes[2];
  view.m_Left = m_Left, view.m_Right = m_Right, view.m_Top = m_Top, view.m_Bottom = m_Bottom;
  view.m_Near = m_Near, view.m_Far = m_Far;
  auto* scene = ::yarvo::DynamicCast<renderer::cl_StandInScene>(GetScene());

  if (auto* target = ::yarvo::DynamicCast<renderer::cl_StandInTexture>(m_spTarget.Get())) {
    int const w = target->GetWidth(), h = target->GetHeight();
    device->BeginTarget(w, h);
    st_Rect const whole{0, 0, w, h};
    device->Clear(whole, scene != nullptr);
    if (scene) device->DrawScene(*scene, view, whole, gl);
    for (auto& layer : m_Layers) device->DrawLayer(layer);
    gl->DrawScreenTexts(m_Texts);
    std::vector<unsigned char> rgba;
    device->ReadPixels(rgba);
    // Into the texture's own layout, so that whatever shows it reads the picture.
    std::vector<unsigned char>& pixels = target->Pixels();
    int const bytes = target->GetBytesPerPixel();
    for (std::size_t i = 0, count = static_cast<std::size_t>(w) * h; i < count; ++i) {
      unsigned char const* p = &rgba[i * 4];
      unsigned char* out = &pixels[i * bytes];
      if (target->GetFormat() == 5) {
        out[0] = p[2], out[1] = p[1], out[2] = p[0], out[3] = 255;
      } else {
        out[0] = p[0], out[1] = p[1], out[2] = p[2];
        if (bytes == 4) out[3] = 255;
      }
    }
    target->CountRender();
    return;
  }

  device->BeginScreen();
  st_Rect const viewport{m_ViewX, m_ViewY, m_ViewWidth, m_ViewHeight};
  device->Clear(viewport, scene != nullptr);
  if (scene) device->DrawScene(*scene, view, viewport, gl);
  for (auto& layer : m_Layers) device->DrawLayer(layer);
  for (auto& layer : gl->GetRendererLayers()) device->DrawLayer(layer);
  gl->DrawScreenTexts(m_Texts);
  gl->DrawCursor();
  if ((flags & kNotShown) == 0) {
    int width = 0, height = 0;
    if (window::GetClientSize(width, height)) {
      device->PresentToWindow(width, height);
      window::SwapGLWindow();
    }
  }
  device->DropUnused();
}

}  // namespace yarvo::platform::glrenderer
