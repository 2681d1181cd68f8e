// The OpenGL renderer: the stand-in's device state with a drawing device on the window layer's
// OpenGL context.
#include "GLRenderer.h"

#include "Effects.h"
#include "GLCamera.h"
#include "drawcore/RenderLog.h"
#include "window/GL.h"

namespace yarvo::platform::glrenderer {

using namespace drawcore;

YARVO_IMPLEMENT_CLASS(cl_GLRenderer, cl_StandInRenderer, 0)

cl_GLRenderer::cl_GLRenderer() = default;

cl_GLRenderer::~cl_GLRenderer() {
  // The listener holds a raw pointer to this object, so it must be gone before the object is.
  if (m_Listening) window::RemoveListener(&TrackPointer, this);
  if (m_pDevice) {
    m_spVideo = nullptr;
    // The window layer may have ended the context with its window already.
    if (!window::MakeGLCurrent()) m_pDevice->Abandon();
    // Order matters here: the device's OpenGL objects live in the context, so the device goes
    // first. If the context could not be made current, Abandon has already told the device to
    // leave them alone.
    m_pDevice.reset();
    window::DestroyGLContext();
  }
}

void cl_GLRenderer::TrackPointer(window::st_Message const& message, void* context) {
  // Moves are recorded even while the cursor is hidden, so it appears in the right place once
  // shown.
  if (message.m_Type != window::EN_MSG_MOUSEMOVE) return;
  auto* self = static_cast<cl_GLRenderer*>(context);
  self->m_PointerX = message.m_X;
  self->m_PointerY = message.m_Y;
}

bool cl_GLRenderer::Init(int width, int height, int colourFormat, bool fullscreen,
                         kernel::cl_String const& handle, int reserved) {
  if (!cl_StandInRenderer::Init(width, height, colourFormat, fullscreen, handle, reserved))
    return false;
  // A repeated Init keeps the context, device and pointer listener and only resizes the picture,
  // so the listener is not added twice.
  if (m_pDevice) {
    window::MakeGLCurrent();
    if (m_pDevice->Resize(width, height)) return true;
    RenderLog(EN_RENDER_ERROR, "cl_GLRenderer: no picture of %d x %d", width, height);
    return false;
  }
  std::string why;
  // Both steps share one reason string, which the warning below prints. If either fails, m_pDevice
  // ends up null and no context is left behind.
  if (window::CreateGLContext(3, 3, why)) {
    m_pDevice = std::make_unique<cl_GLDevice>();
    if (!m_pDevice->Init(width, height, why)) {
      m_pDevice.reset();
      window::DestroyGLContext();
    }
  }
  if (!m_pDevice) {
    RenderLog(EN_RENDER_WARNING,
              "cl_GLRenderer: %s; nothing is drawn, the renderer answers as the stand-in",
              why.c_str());
    // Lack of OpenGL is not a failure for the caller. The drawing methods below test m_pDevice and
    // return early instead.
    return true;
  }
  RenderLog(EN_RENDER_INFO, "cl_GLRenderer: drawing %d x %d with OpenGL %s (%s)", width, height,
            reinterpret_cast<char const*>(glGetString(GL_VERSION)),
            reinterpret_cast<char const*>(glGetString(GL_RENDERER)));
  m_Listening = window::AddListener(&TrackPointer, this);
  return true;
}

i_Camera3D* cl_GLRenderer::CreateCamera() {
  auto* camera = new cl_GLCamera();
  camera->SetRenderer(this);
  camera->SetViewport(0, 0, m_Width, m_Height);
  // Height over width, so 800 x 600 gives 0.75. Without the cast the integer division would give
  // 0.
  camera->SetAspectRatio(static_cast<float>(m_Height) / m_Width);
  return camera;
}

void cl_GLRenderer::SetCursorTexture(i_Texture* texture, int hotX, int hotY) {
  cl_StandInRenderer::SetCursorTexture(texture, hotX, hotY);
  m_HotX = hotX, m_HotY = hotY;
}

void cl_GLRenderer::DrawCursor() {
  if (!m_pDevice) return;
  // A movie's picture while it plays, where the player asked for it.
  if (!m_Video.m_Rgba.empty() && m_Video.m_Width > 0 && m_Video.m_Height > 0) {
    // The texture is made again only when the movie's size changes; otherwise the next frame's
    // pixels replace the old ones in it.
    if (!m_spVideo || m_spVideo->GetWidth() != m_Video.m_Width ||
        m_spVideo->GetHeight() != m_Video.m_Height) {
      m_spVideo = new renderer::cl_StandInTexture();
      m_spVideo->Create(m_Video.m_Width, m_Video.m_Height, 2);
    }
    m_spVideo->Pixels() = m_Video.m_Rgba;
    m_pDevice->DrawPicture(
        m_spVideo, static_cast<float>(m_Video.m_Dest[0]), static_cast<float>(m_Video.m_Dest[1]),
        static_cast<float>(m_Video.m_Dest[2]), static_cast<float>(m_Video.m_Dest[3]));
  }
  // Tested after the movie is drawn, so a hidden cursor does not hide the movie, and a shown one
  // lies on top of it.
  if (!m_CursorShown || !m_spCursor) return;
  // The hot spot, not the corner, sits on the pointer: a pointer at (100, 80) with hot spot (4, 2)
  // puts the picture at (96, 78).
  m_pDevice->DrawPicture(
      m_spCursor, static_cast<float>(m_PointerX - m_HotX), static_cast<float>(m_PointerY - m_HotY),
      static_cast<float>(m_spCursor->GetWidth()), static_cast<float>(m_spCursor->GetHeight()));
}

void cl_GLRenderer::DrawScreenTexts(std::vector<cl_SmartPointer<i_ScreenText>>& texts) {
  // A count of 1 means the list's own pointer is the last one. This runs before the device test,
  // so the list is trimmed even when nothing is drawn.
  std::erase_if(texts, [](cl_SmartPointer<i_ScreenText> const& text) {
    return !text || text->GetRefCnt() <= 1;
  });
  if (!m_pDevice || texts.empty()) return;
  i_Texture* sheet = m_Font.GetSheet(*this);
  if (!sheet) return;
  // All texts share one font sheet, so their glyphs are gathered and handed over in a single call.
  std::vector<st_Quad> quads;
  for (auto const& text : texts) {
    if (!text->IsVisible()) continue;
    int x = 0, y = 0;
    text->GetPosition(x, y);
    m_Font.Layout(text->GetText(), x, y, quads);
  }
  m_pDevice->DrawQuads(sheet, quads);
}

void cl_GLRenderer::ReadBackFrame() {
  if (!m_pDevice || !window::MakeGLCurrent()) return;
  // ReadPixels reads whichever target is current, so the screen picture must be selected first.
  // Without a device m_Frame is left as it was.
  m_pDevice->BeginScreen();
  m_pDevice->ReadPixels(m_Frame);
}

i_Texture* cl_GLRenderer::CaptureScreen() {
  // Must come first, because the base class answers from m_Frame.
  ReadBackFrame();
  return cl_StandInRenderer::CaptureScreen();
}

bool cl_GLRenderer::SaveScreenShot(char const* fileName) {
  ReadBackFrame();
  return cl_StandInRenderer::SaveScreenShot(fileName);
}

}  // namespace yarvo::platform::glrenderer
