// The stand-in renderer: the device state (screen size, properties, global shader values), the
// 2D frame it composes for screenshots and pixel tests, and the textures it loads and caches.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "drawcore/Layer2D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Texture.h"
#include "kernel/PropertyHolder.h"
#include "renderer/Testing.h"
#include "window/Video.h"

namespace yarvo::platform::renderer {

class cl_StandInCamera;

class cl_StandInRenderer : public drawcore::i_Renderer3D {
  YARVO_DECLARE_CLASS()

 public:
  cl_StandInRenderer();
  ~cl_StandInRenderer() override;
  // Composes the renderer's layers and the camera's into the 2D frame and records the frame.
  void ComposeFrame(cl_StandInCamera& camera);
  std::vector<unsigned char> const& GetFrame() const { return m_Frame; }

  // Refuses the device's own values ("VertexShader", "PixelShader"); the rest are kept.
  bool ChangeProperty(kernel::cl_Property const& property) override;
  bool Init(int width, int height, int colourFormat, bool fullscreen,
            kernel::cl_String const& window, int reserved) override;
  drawcore::i_Layer2D* GetLayer2D() override { return m_spOwnLayer; }
  void GetScreenSize(unsigned& width, unsigned& height) override;
  void GetDisplayModes(std::vector<drawcore::st_DisplayMode>& modes) override;
  void RestoreAfterVideo(int flags) override;
  void Reserved06() override {}
  drawcore::i_World3D* CreateWorld(char const* name) override;
  drawcore::i_Camera3D* CreateCamera() override;
  drawcore::i_Layer2D* CreateLayer2D() override;
  bool AddLayer2D(drawcore::i_Layer2D* layer) override;
  bool RemoveLayer2D(drawcore::i_Layer2D* layer) override;
  void Reserved12() override {}
  void PrepareForVideo() override;
  drawcore::i_Texture* LoadTexture(char const* fileName, int flags) override;
  drawcore::i_Texture* CreateTexture(int width, int height, int format, void const* data,
                                     int byteSize) override;
  cl_SmartPointer<cl_RootRef> GetInterface(st_ObjectCreateStruct const* cls,
                                           void* parameter) override;
  void SetGlobalShaderValue(char const* name, int byteSize, void const* data) override;
  void Reserved18() override {}
  void Reserved19() override {}
  void GetGlobalShaderValue(char const* name, int byteSize, void* data) override;
  drawcore::i_Texture* CaptureScreen() override;
  bool SaveScreenShot(char const* fileName) override;
  void Reserved23() override {}
  void SetCursorTexture(drawcore::i_Texture* texture, int hotX, int hotY) override;
  void ShowCursor(bool show) override { m_CursorShown = show; }
  // The movie picture handed over last, until RestoreAfterVideo; no pixels when there is none.
  testing::st_KeptVideo const& GetKeptVideo() const { return m_Video; }
  void Reserved26() override {}
  void Reserved27() override {}
  void Reserved28() override {}
  void Reserved29() override {}

 protected:
  // A drawing back end derived from the stand-in reads and fills these.
  bool m_Initialised = false;
  int m_Width = 640, m_Height = 480, m_ColourFormat = 2;
  std::vector<unsigned char> m_Frame;  // RGBA rows from the top
  std::vector<cl_SmartPointer<drawcore::i_Layer2D>> m_Layers;
  cl_SmartPointer<drawcore::i_Layer2D> m_spOwnLayer;
  cl_SmartPointer<cl_RootRef> m_spTrees;
  std::map<std::string, std::vector<unsigned char>> m_ShaderValues;
  std::map<std::string, cl_SmartPointer<drawcore::i_Texture>> m_TextureCache;
  cl_SmartPointer<drawcore::i_Texture> m_spCursor;
  bool m_CursorShown = true;
  testing::st_KeptVideo m_Video;

  // The window layer's way to hand movie pictures to the device while it exists.
  static bool PresentVideo(platform::window::st_VideoFrame const& frame, void* context);
};

}  // namespace yarvo::platform::renderer
