// A viewing tool: the game module "CutsceneCtrl" puts a prepared cutscene scene (the model that
// GFX/Cutscene names) into the running world and flies the main camera along the camera
// animation stored in it, following the model's node "camcube" every frame. It is separate from
// the scripted cutscenes of the game objects and local to its peer. The run's switch
// "CutscenePreview=1" attaches and enables it when the world session starts; the game owns it.
#pragma once

#include "kernel/SmartPointer.h"
#include "kernel/WeakPointer.h"
#include "playcore/GameModule.h"

namespace yarvo::drawcore {
class i_Camera3D;
class i_Object3D;
class i_Scene3D;
}  // namespace yarvo::drawcore

namespace yarvo::orvelii {

class cl_CutsceneController : public playcore::cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr char const* kModuleName = "CutsceneCtrl";
  static constexpr char const* kDefaultScene = "characters/Couturierscene Char.nif";
  // The game property the run's switch sets.
  static constexpr char const* kSwitchProperty = "CutscenePreview";

  cl_CutsceneController();
  ~cl_CutsceneController() override;
  char const* NameOfClass() const override { return "cl_CutsceneController"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  bool Init(playcore::i_Game* game) override;
  bool Exit() override;
  // Loads the scene model into the world's current scene; false without a current scene (the
  // module is enabled then all the same, and moves nothing). True also when the model cannot be
  // loaded.
  bool Enable(int priority) override;
  // Takes the model and its camera node out of the scene again.
  bool Disable() override;
  playcore::EventReturnType RenderFrame(float time, float step) override;

  drawcore::i_Object3D* GetSceneModel() const { return m_spModel; }
  drawcore::i_Object3D* GetCameraNode() const { return m_spCameraNode; }

 private:
  void DropScene();

  bool m_bInitialised = false;
  cl_SmartPointer<drawcore::i_Object3D> m_spCarrier;  // "camcube": the camera follows it
  cl_SmartPointer<drawcore::i_Object3D> m_spCameraNode;
  cl_SmartPointer<drawcore::i_Object3D> m_spModel;
  cl_WeakPointer<drawcore::i_Scene3D> m_Scene;
};

}  // namespace yarvo::orvelii
