// Cameras: viewport, frustum and clip range for projecting and picking, their 2D layers, screen
// texts and post effects. A frame they render is recorded and composed by the renderer.
#pragma once

#include <vector>

#include "Object.h"
#include "Renderer.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Layer2D.h"
#include "drawcore/ScreenText.h"
#include "drawcore/Texture.h"
#include "kernel/WeakPointer.h"
#include "services/Maths.h"

namespace yarvo::platform::renderer {

// The camera shares ownership of its render target, layers, effects and screen texts through smart
// pointers. It holds the renderer weakly and the prepared scene as a plain pointer, so neither is
// kept alive by the camera.
class cl_StandInCamera : public tc_StandInObject<drawcore::i_Camera3D> {
  YARVO_DECLARE_CLASS()

 public:
  cl_StandInCamera();
  void SetRenderer(cl_StandInRenderer* renderer) { m_wpRenderer = renderer; }
  // Hands out the live list, not a copy: a caller looping over it must not add or remove layers
  // inside the loop.
  std::vector<cl_SmartPointer<drawcore::i_Layer2D>> const& GetLayers() const { return m_Layers; }

  bool SetViewport(int x, int y, int width, int height) override;
  void GetViewport(int& x, int& y, int& width, int& height) override;
  void SetupFrame(float time, float elapsed, bool flag) override;
  void RenderFrame(float time, float elapsed, int flags) override;
  // The texture stays held until another call replaces it, so the caller may drop its own
  // reference.
  void SetRenderTarget(drawcore::i_Texture* texture) override { m_spTarget = texture; }
  bool AddLayer2D(drawcore::i_Layer2D* layer) override;
  bool RemoveLayer2D(drawcore::i_Layer2D* layer) override;
  // The pointer is borrowed. A caller that keeps it past the next SetRenderTarget needs a smart
  // pointer of its own.
  drawcore::i_Texture* GetRenderTarget() override { return m_spTarget; }
  bool ProjectToScreen(services::cl_Vector3 const& world, services::cl_Vector3& screen) override;
  void GetPickRay(services::cl_Vector3 const& screenPoint, services::cl_Vector3& origin,
                  services::cl_Vector3& direction) override;
  // This and the next two return references, so the vectors must live longer than the call and
  // cannot be locals of it.
  services::cl_Vector3 const& GetDirection() override;
  services::cl_Vector3 const& GetUpVector() override;
  services::cl_Vector3 const& GetRightVector() override;
  bool IsPointVisible(services::cl_Vector3 const& position, float radius, float range) override;
  void Reserved15() override {}
  void SetMipMapLODBias(float bias) override { m_MipMapLODBias = bias; }
  void Reserved17() override {}
  bool SetViewWidth(float width) override;
  // Derived from the frustum and not stored, so it cannot drift from the edges: the defaults give
  // 0.5 - (-0.5) = 1.
  float GetViewWidth() override { return m_Right - m_Left; }
  bool SetFrustum(float left, float top, float right, float bottom, float nearDistance,
                  float farDistance) override;
  bool SetClipRange(float nearDistance, float farDistance) override;
  void Reserved22() override {}
  void GetClipRange(float& nearDistance, float& farDistance) override;
  bool SetAspectRatio(float ratio) override;
  float GetAspectRatio() override { return m_Aspect; }
  drawcore::i_Renderer3D* GetRenderer() override;
  cl_SmartPointer<drawcore::i_ScreenText> CreateScreenText(int maxChars, int width, int height,
                                                           int reserved) override;
  cl_SmartPointer<drawcore::i_PostEffect> CreatePostEffect(char const* className,
                                                           int reserved) override;
  unsigned int GetPostEffectCount() override { return static_cast<unsigned>(m_Effects.size()); }
  drawcore::i_PostEffect* GetPostEffect(unsigned int index) override;
  bool AddPostEffect(drawcore::i_PostEffect* effect, int reserved) override;
  bool RemovePostEffect(drawcore::i_PostEffect* effect) override;
  void SetupCharacterView(services::cl_Vector3 const& position, float nearDistance,
                          float farDistance) override;
  void Reserved34() override {}

 protected:
  // The camera's axes in the world: rows of its world rotation.
  void UpdateAxes();
  cl_WeakPointer<cl_StandInRenderer> m_wpRenderer;  // a camera may outlive its renderer
  int m_ViewX = 0, m_ViewY = 0, m_ViewWidth = 640, m_ViewHeight = 480;
  // The default window is 1 wide and 0.375 - (-0.375) = 0.75 high, the same shape as the 640 by
  // 480 viewport. Top is the positive edge.
  float m_Left = -0.5f, m_Right = 0.5f, m_Top = 0.375f, m_Bottom = -0.375f;
  // Height over width, not the more common width over height: 480 / 640 = 0.75. It has to agree
  // with the viewport and frustum defaults above.
  float m_Aspect = 0.75f;
  float m_Near = 10.0f, m_Far = 10000.0f;
  float m_MipMapLODBias = 0.0f;
  services::cl_Vector3 m_Axes[3];
  cl_SmartPointer<drawcore::i_Texture> m_spTarget;
  std::vector<cl_SmartPointer<drawcore::i_Layer2D>> m_Layers;
  std::vector<cl_SmartPointer<drawcore::i_PostEffect>> m_Effects;
  std::vector<cl_SmartPointer<drawcore::i_ScreenText>> m_Texts;
  // Does not keep the scene alive, so it must not be used once the scene is gone. Null means that
  // no scene is prepared.
  drawcore::i_Scene3D* m_pPreparedScene = nullptr;
};

}  // namespace yarvo::platform::renderer
