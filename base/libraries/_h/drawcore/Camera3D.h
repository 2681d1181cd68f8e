// A view onto a scene. The camera looks along the image of +z of its rotation (its direction),
// with +y up and +x to the right. A frame is SetupFrame followed by RenderFrame; the picture is
// finished when RenderFrame returns. Screen points are pixels, x right, y down.
#pragma once

#include "drawcore/Object3D.h"

namespace yarvo::drawcore {

class i_Camera3D : public i_Object3D {
  YARVO_DECLARE_INTERFACE()

 public:
  i_Camera3D() = default;
  i_Camera3D(i_Camera3D const&) = default;
  i_Camera3D& operator=(i_Camera3D const&) = default;
  ~i_Camera3D() override = default;

  // 1., 2. The screen rectangle the camera draws into, in pixels.
  virtual bool SetViewport(int x, int y, int width, int height) = 0;
  virtual void GetViewport(int& x, int& y, int& width, int& height) = 0;
  // 3. Prepares the view of the camera's scene for a frame.
  virtual void SetupFrame(float time, float elapsed, bool flag) = 0;
  // 4. Draws the prepared view with the camera's and the renderer's layers.
  virtual void RenderFrame(float time, float elapsed, int flags) = 0;
  // 5. Draws into the texture instead of the screen; null for the screen.
  virtual void SetRenderTarget(i_Texture* texture) = 0;
  // 6., 7.
  virtual bool AddLayer2D(i_Layer2D* layer) = 0;
  virtual bool RemoveLayer2D(i_Layer2D* layer) = 0;
  // 8.
  virtual i_Texture* GetRenderTarget() = 0;
  // 9. The screen position of a world point (z: distance along the view); false when the
  // point is behind the camera.
  virtual bool ProjectToScreen(cl_Vector3 const& world, cl_Vector3& screen) = 0;
  // 10. The world ray under a screen point (x, y in pixels, z 0).
  virtual void GetPickRay(cl_Vector3 const& screenPoint, cl_Vector3& origin,
                          cl_Vector3& direction) = 0;
  // 11. to 13. The view direction, the up and the right axis in world space.
  virtual cl_Vector3 const& GetDirection() = 0;
  virtual cl_Vector3 const& GetUpVector() = 0;
  virtual cl_Vector3 const& GetRightVector() = 0;
  // 14. Whether a sphere lies in the view within `range`.
  virtual bool IsPointVisible(cl_Vector3 const& position, float radius, float range) = 0;
  // 15.
  virtual void Reserved15() = 0;
  // 16.
  virtual void SetMipMapLODBias(float bias) = 0;
  // 17.
  virtual void Reserved17() = 0;
  // 18., 19. The width of the view at unit distance, 2 tan(fov / 2).
  virtual bool SetViewWidth(float width) = 0;
  virtual float GetViewWidth() = 0;
  // 20. The view extent at unit distance, then the clip distances.
  virtual bool SetFrustum(float left, float top, float right, float bottom, float nearDistance,
                          float farDistance) = 0;
  // 21.
  virtual bool SetClipRange(float nearDistance, float farDistance) = 0;
  // 22.
  virtual void Reserved22() = 0;
  // 23.
  virtual void GetClipRange(float& nearDistance, float& farDistance) = 0;
  // 24., 25. Height divided by width.
  virtual bool SetAspectRatio(float ratio) = 0;
  virtual float GetAspectRatio() = 0;
  // 26. The renderer that made the camera.
  virtual i_Renderer3D* GetRenderer() = 0;
  // 27. A text shown over the camera's picture.
  virtual cl_SmartPointer<i_ScreenText> CreateScreenText(int maxChars, int width, int height,
                                                         int reserved) = 0;
  // 28. A post effect of the renderer's class by name; null for an unknown class.
  virtual cl_SmartPointer<i_PostEffect> CreatePostEffect(char const* className, int reserved) = 0;
  // 29. to 32.
  virtual unsigned int GetPostEffectCount() = 0;
  virtual i_PostEffect* GetPostEffect(unsigned int index) = 0;
  virtual bool AddPostEffect(i_PostEffect* effect, int reserved) = 0;
  virtual bool RemovePostEffect(i_PostEffect* effect) = 0;
  // 33. Called when a character model is set up for its own camera.
  virtual void SetupCharacterView(cl_Vector3 const& position, float nearDistance,
                                  float farDistance) = 0;
  // 34.
  virtual void Reserved34() = 0;
};

}  // namespace yarvo::drawcore
