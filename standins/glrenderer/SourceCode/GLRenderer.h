// The OpenGL renderer: the stand-in renderer, whose answers it keeps, with a device that draws.
// Init makes the window layer's OpenGL 3.3 core context on the main window; where there is none
// (headless, no display, an older driver) it logs one line and stays the stand-in.
#pragma once

#include <memory>

#include "GLDevice.h"
#include "ScreenFont.h"
#include "drawcore/ScreenText.h"
#include "Renderer.h"
#include "Texture.h"
#include "window/Window.h"

namespace yarvo::platform::glrenderer {

class cl_GLRenderer : public renderer::cl_StandInRenderer {
  YARVO_DECLARE_CLASS()

 public:
  cl_GLRenderer();
  ~cl_GLRenderer() override;

  // The device, null while the renderer draws nothing (it then behaves as the stand-in).
  cl_GLDevice* GetDevice() { return m_pDevice.get(); }
  // The layers added to the renderer, drawn over every camera's picture.
  std::vector<cl_SmartPointer<drawcore::i_Layer2D>> const& GetRendererLayers() const {
    return m_Layers;
  }
  // Draws the renderer's cursor at the pointer, over the current target.
  void DrawCursor();
  // Draws a camera's screen texts over the current target, in the data pack's small font, and
  // forgets those nobody but the camera holds any more: their owner can no longer change or hide
  // them.
  void DrawScreenTexts(std::vector<cl_SmartPointer<drawcore::i_ScreenText>>& texts);
  // Fills the stand-in's frame from the drawn screen picture, for captures and screenshots.
  void ReadBackFrame();

  bool Init(int width, int height, int colourFormat, bool fullscreen,
            kernel::cl_String const& window, int reserved) override;
  drawcore::i_Camera3D* CreateCamera() override;
  drawcore::i_Texture* CaptureScreen() override;
  bool SaveScreenShot(char const* fileName) override;
  void SetCursorTexture(drawcore::i_Texture* texture, int hotX, int hotY) override;

 private:
  static void TrackPointer(platform::window::st_Message const& message, void* context);
  std::unique_ptr<cl_GLDevice> m_pDevice;
  int m_PointerX = 0, m_PointerY = 0;
  int m_HotX = 0, m_HotY = 0;
  cl_ScreenFont m_Font;
  cl_SmartPointer<renderer::cl_StandInTexture> m_spVideo;  // the movie's picture as a texture
  bool m_Listening = false;
};

}  // namespace yarvo::platform::glrenderer
