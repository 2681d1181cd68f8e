// The renderer: the entry point of the render interfaces and the one object from which worlds,
// cameras, layers and textures are made. The outside renderer library implements it and
// registers its class by name; drawcore holds the current instance. The game registers it as
// the core node \Renderer and its main camera as \Renderer\MainCam.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/CoreNode.h"
#include "kernel/Property.h"
#include "kernel/String.h"
#include "drawcore/RenderForward.h"

namespace yarvo::drawcore {

// One display mode of the device, as GetDisplayModes lists them.
struct st_DisplayMode {
  int32_t m_ColourFormat;  // the code stored as the "BPP" setting and passed to Init
  int32_t m_Reserved;
  int32_t m_Width;
  int32_t m_Height;
};

class i_Renderer3D : public kernel::cl_CoreNode {
  YARVO_DECLARE_INTERFACE()

 public:
  i_Renderer3D() = default;
  i_Renderer3D(i_Renderer3D const&) = default;
  i_Renderer3D& operator=(i_Renderer3D const&) = default;
  ~i_Renderer3D() override = default;

  // Makes an object of the named class (or, when that gives no renderer, of the first class
  // registered as implementing i_Renderer3D) and makes it the current renderer, holding one
  // reference. Null when nothing can be made; the current renderer then stays.
  static i_Renderer3D* CreateRenderer3D(char const* className);
  static i_Renderer3D* GetInstance();
  // Releases the current renderer; nothing happens when there is none.
  static void DestroyRenderer3D();

  // The renderer reacts to its properties ("Brightness", "NoTextures", ...) itself.
  bool ChangeProperty(kernel::cl_Property const& property) override = 0;

  // 1. Creates the device for the main window; false when no device was made.
  virtual bool Init(int width, int height, int colourFormat, bool fullscreen,
                    kernel::cl_String const& window, int reserved) = 0;
  // 2. The renderer's own 2D layer, null when it has none.
  virtual i_Layer2D* GetLayer2D() = 0;
  // 3. The back-buffer size.
  virtual void GetScreenSize(unsigned& width, unsigned& height) = 0;
  // 4. The modes the device offers.
  virtual void GetDisplayModes(std::vector<st_DisplayMode>& modes) = 0;
  // 5. Called with 1 when a movie has ended.
  virtual void RestoreAfterVideo(int flags) = 0;
  // 6.
  virtual void Reserved06() = 0;
  // 7. A new, empty world.
  virtual i_World3D* CreateWorld(char const* name) = 0;
  // 8. A new camera.
  virtual i_Camera3D* CreateCamera() = 0;
  // 9. A new 2D layer.
  virtual i_Layer2D* CreateLayer2D() = 0;
  // 10. The layer is drawn over the picture.
  virtual bool AddLayer2D(i_Layer2D* layer) = 0;
  // 11.
  virtual bool RemoveLayer2D(i_Layer2D* layer) = 0;
  // 12.
  virtual void Reserved12() = 0;
  // 13. Called by the movie player before it builds its video output.
  virtual void PrepareForVideo() = 0;
  // 14. A texture from an image file; null when it cannot be read.
  virtual i_Texture* LoadTexture(char const* fileName, int flags) = 0;
  // 15. An empty texture of a format (2: four bytes a pixel, 3: three bytes, 5: render
  // target), filled from `data` when it is given.
  virtual i_Texture* CreateTexture(int width, int height, int format, void const* data,
                                   int byteSize) = 0;
  // 16. The renderer-wide object of an interface (i_Tree3D); the renderer keeps its own
  // reference, so callers may use it after dropping theirs.
  virtual cl_SmartPointer<cl_RootRef> GetInterface(st_ObjectCreateStruct const* cls,
                                                   void* parameter) = 0;
  // 17. A named value every shader sees ("SnowValue", "BuildingLight", ...).
  virtual void SetGlobalShaderValue(char const* name, int byteSize, void const* data) = 0;
  // 18., 19.
  virtual void Reserved18() = 0;
  virtual void Reserved19() = 0;
  // 20. Reads such a value back into the caller's buffer.
  virtual void GetGlobalShaderValue(char const* name, int byteSize, void* data) = 0;
  // 21. A texture holding the current frame; null when none can be taken.
  virtual i_Texture* CaptureScreen() = 0;
  // 22. Writes the current picture to an image file of the name's extension.
  virtual bool SaveScreenShot(char const* fileName) = 0;
  // 23.
  virtual void Reserved23() = 0;
  // 24. The texture drawn as the mouse cursor, with its hot spot.
  virtual void SetCursorTexture(i_Texture* texture, int hotX, int hotY) = 0;
  // 25.
  virtual void ShowCursor(bool show) = 0;
  // 26. to 29.
  virtual void Reserved26() = 0;
  virtual void Reserved27() = 0;
  virtual void Reserved28() = 0;
  virtual void Reserved29() = 0;

 private:
  static i_Renderer3D* ms_pRenderer3D;
};

}  // namespace yarvo::drawcore
