// A renderer test scene in place of the game's view: a background scene with three lights, a
// portal scene drawn by a second camera into a texture shown on screen, a row of flags, a scaled
// cube, an animated test character holding a hammer, and a free camera steered with the mouse
// and the arrow keys. Tab shows an overlay that browses the kernel's node tree (the arrows move
// its cursor, Return opens or closes the line below it), Space pauses, Escape leads to the state
// "Menu". It makes a small world of its own at "\World" and refuses to start beside a running
// one. The state "TestSuite" attaches it by class name; the game owns it.
#pragma once

#include <memory>

#include "kernel/SmartPointer.h"
#include "playcore/GameModule.h"
#include "services/Maths.h"

namespace yarvo::drawcore {
class i_AnimatedObject3D;
class i_Camera3D;
class i_Layer2D;
class i_Light;
class i_Object3D;
class i_Scene3D;
class i_ScreenText;
class i_ScreenTexture;
class i_Texture;
class i_World3D;
}  // namespace yarvo::drawcore
namespace yarvo::orvelgameobjects {
class cl_OrvelWorld;
}
namespace yarvo::playcore {
class cl_WinLabel;
}

namespace yarvo::orvelii {

class cl_TreeView;

class cl_TestSuite : public playcore::cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr char const* kModuleName = "TestSuite";
  static constexpr int kEventPriority = 8;
  static constexpr float kPortalCap = 512.0f;
  // The overlay's node tree: lines shown at once, a line's height and the first line's top.
  static constexpr int kShownLines = 44;
  static constexpr int kLineHeight = 9;
  static constexpr int kFirstLineY = 16;

  cl_TestSuite();
  ~cl_TestSuite() override;
  char const* NameOfClass() const override { return "cl_TestSuite"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  // Builds the scene; false (nothing kept) without the renderer's 2D layer or a screen element,
  // or while "\World" holds a world that is not the module's own.
  bool Init(playcore::i_Game* game) override;
  // Takes the scene down and the module's world away from "\World".
  bool Exit() override;
  playcore::EventReturnType RenderFrame(float time, float elapsed) override;
  playcore::EventReturnType PhysicsFrame(float time, float length) override;
  playcore::EventReturnType Idle(float elapsed) override;

  // The portal camera's frustum (left, top, right, bottom) for the mouse totals.
  static void PortalFrustum(float totalX, float totalY, float frustum[4]);
  // The mouse movement added up over the process's life (the portal's view follows it).
  static void ResetMouseTotals();

  services::cl_Vector3 const& GetCameraPosition() const { return m_CameraPosition; }
  services::cl_Vector3 const& GetCameraRotation() const { return m_CameraRotation; }
  bool IsPaused() const { return m_Paused; }
  bool IsMenuOn() const { return m_MenuOn; }
  int GetMenuCursor() const { return m_MenuCursor; }
  int GetFirstLine() const { return m_FirstLine; }
  cl_TreeView* GetTreeView() const { return m_pTreeView.get(); }
  float GetSunAngle() const { return m_SunAngle; }
  float GetLightPhase() const { return m_LightPhase; }
  drawcore::i_Scene3D* GetBackground() const { return m_spBackground; }
  drawcore::i_Camera3D* GetPortalCamera() const { return m_spPortalCamera; }
  drawcore::i_ScreenTexture* GetScreenElement() const { return m_spElement; }
  drawcore::i_ScreenText* GetScreenText() const { return m_spText; }
  drawcore::i_Light* GetSunLight() const { return m_pSun; }
  drawcore::i_Light* GetMovingLight() const { return m_pMovingLight; }
  drawcore::i_AnimatedObject3D* GetCharacter() const { return m_spCharacter; }
  playcore::cl_WinLabel* GetLabel() const { return m_spLabel; }

 private:
  bool BuildRenderScene();
  void BuildLightsAndModels();
  void ReadMouse();
  void SteerCamera(float elapsed, services::cl_Vector3 const axes[3]);
  void ToggleMenu();
  void ShowTree();
  void PlaceLights(float frameTime);
  void TearDown();

  bool m_Initialised = false;
  services::cl_Vector3 m_CameraPosition;
  services::cl_Vector3 m_CameraRotation;  // degrees
  int m_MouseX = 0;
  int m_MouseY = 0;
  float m_SpeedFactor = 1.0f;
  bool m_Paused = false;
  float m_SunAngle = 0.0f;
  float m_LightPhase = 23940.0f;
  float m_Time = 0.0f;
  bool m_MenuOn = false;
  bool m_TabHeld = false;
  bool m_SpaceHeld = false;
  bool m_MenuKeyHeld = false;
  int m_MenuCursor = 0;
  int m_FirstLine = 0;
  cl_SmartPointer<playcore::cl_WinLabel> m_spLabel;
  std::unique_ptr<cl_TreeView> m_pTreeView;
  cl_SmartPointer<drawcore::i_Layer2D> m_spLayer;
  cl_SmartPointer<drawcore::i_ScreenTexture> m_spElement;
  cl_SmartPointer<drawcore::i_ScreenText> m_spText;
  cl_SmartPointer<drawcore::i_Camera3D> m_spMainCamera;
  cl_SmartPointer<drawcore::i_Scene3D> m_spBackground;
  cl_SmartPointer<drawcore::i_World3D> m_spScene;
  cl_SmartPointer<drawcore::i_Scene3D> m_spPortalScene;
  cl_SmartPointer<drawcore::i_Camera3D> m_spPortalCamera;
  cl_SmartPointer<drawcore::i_Texture> m_spPortalTexture;
  cl_SmartPointer<drawcore::i_AnimatedObject3D> m_spCharacter;
  // Owned by the background scene.
  drawcore::i_Light* m_pSun = nullptr;
  drawcore::i_Light* m_pMovingLight = nullptr;
  cl_SmartPointer<orvelgameobjects::cl_OrvelWorld> m_spWorld;
};

}  // namespace yarvo::orvelii
