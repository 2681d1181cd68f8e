// The two modules that drive drawing: the set-up controller "RenderSetupCtrl" prepares the main
// camera's scene early in each render frame, and the render controller "RenderCtrl" paces frames
// from its idle step, keeps the render clock, posts the render-frame event every module receives
// and, late in that event, draws the prepared view. Both reach the renderer only through the main
// camera "\Renderer\MainCam", looked up again each frame until it exists.
#pragma once

#include "kernel/SmartPointer.h"
#include "playcore/GameModule.h"

namespace yarvo::drawcore {
class i_Camera3D;
class i_Scene3D;
}  // namespace yarvo::drawcore

namespace yarvo::playcore {

class cl_RenderSetupController : public cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  cl_RenderSetupController();
  ~cl_RenderSetupController() override;
  char const* NameOfClass() const override { return "cl_RenderSetupController"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  bool Init(i_Game* game) override;
  bool Exit() override;
  EventReturnType RenderFrame(float time, float elapsed) override;
  // Prepares the camera's scene and publishes it as this frame's set-up scene. True.
  virtual bool RenderFrame(float time, float elapsed, bool setup);

  // The scene prepared in the current frame; null when nothing was prepared.
  static drawcore::i_Scene3D* GetSetupScene() { return ms_pSetupScene; }

 private:
  bool m_bInitialized = false;
  cl_SmartPointer<drawcore::i_Camera3D> m_spCamera;
  static drawcore::i_Scene3D* ms_pSetupScene;  // not counted; valid within one frame
};

class cl_RenderController : public cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  cl_RenderController();
  ~cl_RenderController() override;
  char const* NameOfClass() const override { return "cl_RenderController"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  bool Init(i_Game* game) override;
  bool Exit() override;
  EventReturnType RenderFrame(float time, float elapsed) override;
  EventReturnType Idle(float elapsed) override;

  void SetTimeScale(float scale) { m_fTimeScale = scale; }
  float GetRenderTime() const { return m_fRenderTime; }

 private:
  bool m_bInitialized = false;
  float m_fMinFrameTime = 0.01f;
  float m_fFrameAccum = 0.0f;
  float m_fRenderTime = 0.0f;
  float m_fTimeScale = 1.0f;
  int m_iResourceUpdates = 0;
  cl_SmartPointer<drawcore::i_Camera3D> m_spCamera;
  static bool s_bForceRendering;
};

}  // namespace yarvo::playcore
