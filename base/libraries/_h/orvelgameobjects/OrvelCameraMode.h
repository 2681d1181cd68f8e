// The game's camera modes above the framework's: the common base with the world's scroll
// boundaries and the terrain height, the outdoor camera the player steers over the terrain, its
// fixed-distance variant, and the camera a script locks in place. The controller
// (cl_OrvelCameraCtrl) makes them as its children and owns them.
#pragma once

#include "kernel/SmartPointer.h"
#include "kernel/WeakPointer.h"
#include "playcore/CameraMode.h"
#include "services/Maths.h"

namespace yarvo::drawcore {
class i_Object3D;
class i_Scene3D;
}  // namespace yarvo::drawcore

namespace yarvo::playcore {
class cl_CameraCtrl;
class i_Game;
}  // namespace yarvo::playcore

namespace yarvo::orvelgameobjects {

class cl_ObjectFadeMgr;
class cl_OrvelCameraCtrl;
class cl_OrvelObject;
class cl_OrvelWorld;

class cl_OrvelCameraMode : public playcore::cl_DisplacedPivotCameraMode {
  YARVO_DECLARE_INTERFACE()

 public:
  explicit cl_OrvelCameraMode(playcore::cl_CameraCtrl* controller = nullptr);
  char const* NameOfClass() const override { return "cl_OrvelCameraMode"; }
  char const* NameOfBaseClass() const override { return "cl_DisplacedPivotCameraMode"; }

  // The owning controller as the game's; null when it is another controller or none.
  cl_OrvelCameraCtrl* GetOrvelCameraCtrl() const;
  // The controller's game; null without one.
  playcore::i_Game* GetGame() const;
  // The world the controller shows; null without one.
  cl_OrvelWorld* GetWorld() const;

  // Tests `position` against the ground-plane edge from `a` to `b`: inside (on the left of the
  // edge, or on it) gives false and leaves it; outside moves its x and z onto the edge's line
  // and gives true. y never changes.
  bool CheckQuadratPosition(services::cl_Vector3& position, services::cl_Vector3 const& a,
                            services::cl_Vector3 const& b);
  // Keeps `position` within the world's outdoor scroll boundaries while the world uses them;
  // outside two edges that meet, it lands on their corner.
  void ClipPositionAtWorldBoundaries(services::cl_Vector3& position);
  // y becomes the higher of the water surface and the ground at (x, z); nothing without a
  // world or its 3D terrain.
  void AdjustToTerrainHeight(services::cl_Vector3& position);
};

// The outdoor camera: a pivot on the ground that the player scrolls, turns and zooms; the eye
// sits behind and above it at the zoom height, looking steeper the higher it is. It follows the
// world's followed object, finds the building beneath the eye and fades what stands in front.
class cl_OrvelViewportCameraMode : public cl_OrvelCameraMode {
  YARVO_DECLARE_CLASS()

 public:
  // Distance within which buildings and decorations in front of the eye fade; 0 switches fading
  // off. Every constructor sets it from "OPTIONS"/"CameraObjectFade".
  static float ms_FadeOutDist;
  static void SetFadeOutDist(float distance) { ms_FadeOutDist = distance; }

  // The settings come from the controller's game, or from the application's game when the mode
  // is made by class name before it has a controller.
  explicit cl_OrvelViewportCameraMode(playcore::cl_CameraCtrl* controller = nullptr);
  ~cl_OrvelViewportCameraMode() override;
  char const* NameOfClass() const override { return "cl_OrvelViewportCameraMode"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelCameraMode"; }

  void SetupMode(playcore::cl_CameraMode* previous) override;
  void SetPivot(services::cl_Vector3 pivot) override { m_vPivot = pivot; }
  services::cl_Vector3 GetEyePos() override { return m_vEyePos; }
  services::cl_Vector3 GetPivot() override { return m_vPivot; }
  // Rotation about z, x and y of (tilt x pitch, yaw, roll).
  services::cl_Matrix3x4 GetRotationMatrix() override;
  void ProcessMovement(float elapsed) override;
  // Clamps into the minimum and maximum height; a new height sets pitch and scroll speed along
  // the same fraction between their minimum and maximum.
  void SetZoom(float height) override;
  bool GetZoom(float& height) override;
  // (tilt x pitch, yaw, roll); true.
  bool GetRotation(services::cl_Vector3& rotation) override;

  void SetExtraTilt(float tilt) { m_fTilt = tilt; }
  float GetExtraTiltAngle() const { return m_fTilt; }
  cl_ObjectFadeMgr* GetFadeMgr() const { return m_spFadeMgr; }
  // The world's followed object; null when there is none or it is no game object.
  cl_OrvelObject* GetFollowObject() const;
  void StopFollowing();
  // Draws the pivot towards the followed object in fixed 0.01-s steps; stops following an
  // object that left the selection or the terrain.
  void ProcessFollowMe(services::cl_Vector3& pivot, float elapsed);
  // Height of the top of the building under the eye above the eye. A ray runs only once 0.1 s of
  // frame time has passed since the last one (the view change it answers is then done with);
  // before that the offset found last stands. 0 without a scene.
  float CalcHoverOffset(drawcore::i_Scene3D* scene, services::cl_Vector3 eye, float elapsed);
  // Chooses the objects in front of the eye that fade this frame and advances the fading.
  void ProcessObjectFade(drawcore::i_Scene3D* scene, services::cl_Vector3 eye, float elapsed);

  // State the player sees, read by the controller and by tests.
  float GetSpeed() const { return m_fSpeed; }
  float GetZoomStep() const { return m_fZoomStep; }
  float GetMinHeight() const { return m_fMinHeight; }
  float GetMaxHeight() const { return m_fMaxHeight; }
  float GetHoverOffset() const { return m_fHoverOffset; }
  float GetSmoothedHover() const { return m_fSmoothedHover; }
  float GetFollowTime() const { return m_fFollowTime; }
  drawcore::i_Object3D* GetHoverBuilding() const;

 protected:
  // Reads the "GAME" camera values and the fade distance from the game's settings.
  void ReadSettings(playcore::i_Game* game);
  // The part of ProcessMovement that both outdoor modes share: wheel, keys, mouse and border
  // scrolling as right (a) and forward (b) movement. `fixed` leaves out the speed factor and the
  // middle-button turning of the viewport.
  void GatherMovement(float elapsed, bool fixed, float& right, float& forward);
  // The frame's hover test: a view change waiting for its ray (at most ten a second), else the
  // timer runs on so that the next change is tested at once.
  void UpdateHover(drawcore::i_Scene3D* scene, float elapsed);
  // Places the eye behind and above the pivot along the view.
  void PlaceEye(services::cl_Vector3 const& forward);
  // The ground height under a position (water or land), as AdjustToTerrainHeight finds it; 0
  // without a 3D terrain, so that a world without ground keeps the camera at its heights.
  float GroundHeightAt(services::cl_Vector3 const& position);
  // The camera's right and forward vectors: the main camera's, else the mode's own view's.
  void GetViewVectors(services::cl_Vector3& right, services::cl_Vector3& forward);

  bool m_bRecalculate = true;
  float m_fSpeed = 1.0f;
  float m_fMouseZoomFactor = 10.0f;
  float m_fZoomHeight = -1.0f;
  // Frame time since the last hover ray; a first change is tested at once.
  float m_fHoverTimer = 0.1f;
  float m_fSmoothedHover = 0.0f;
  float m_fHoverOffset = 0.0f;
  float m_fZoomFraction = 0.0f;
  float m_fZoomStep = 0.0f;
  float m_fMinHeight = 100.0f;
  float m_fMaxHeight = 5500.0f;
  float m_fStartHeight = 5500.0f;
  float m_fMinPitch = 10.0f;
  float m_fMaxPitch = 80.0f;
  float m_fMinSpeed = 5.0f;
  float m_fMaxSpeed = 20.0f;
  float m_fViewOffset = 200.0f;
  float m_fViewHeight = 180.0f;
  float m_fFixedDistance = 0.0f;
  float m_fFixedMinDistance = 500.0f;
  float m_fFixedMaxDistance = 2500.0f;
  float m_fCurveFactor = 0.25f;
  float m_fFollowTime = 0.0f;
  float m_fTilt = 1.0f;
  cl_WeakPointer<drawcore::i_Object3D> m_HoverBuilding;
  cl_SmartPointer<cl_ObjectFadeMgr> m_spFadeMgr;
};

// The outdoor camera at a distance from the pivot that follows the zoom along a curve, rising
// smoothly over the buildings under it. It keeps the player's terrain camera to itself: it never
// memorises it and fades nothing.
class cl_OrvelFixedCameraMode : public cl_OrvelViewportCameraMode {
  YARVO_DECLARE_CLASS()

 public:
  explicit cl_OrvelFixedCameraMode(playcore::cl_CameraCtrl* controller = nullptr);
  char const* NameOfClass() const override { return "cl_OrvelFixedCameraMode"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelViewportCameraMode"; }

  void ProcessMovement(float elapsed) override;
  // The viewport's zoom, then the distance along the curve; the change of distance waits as
  // forward movement for the next frame.
  void SetZoom(float height) override;

  float GetFixedDistance() const { return m_fFixedDistance; }
  float GetPendingForward() const { return m_fPendingForward; }

 private:
  // The distance on the curve at a zoom fraction.
  float DistanceAt(float fraction) const;

  float m_fPendingForward = 0.0f;
};

// The camera a script locks: the pivot is the eye, the rotation its view; it stays where the
// script put it.
class cl_OrvelCutsceneCameraMode : public cl_OrvelCameraMode {
  YARVO_DECLARE_CLASS()

 public:
  explicit cl_OrvelCutsceneCameraMode(playcore::cl_CameraCtrl* controller = nullptr);
  char const* NameOfClass() const override { return "cl_OrvelCutsceneCameraMode"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelCameraMode"; }

  void SetupMode(playcore::cl_CameraMode* previous) override;
  services::cl_Vector3 GetEyePos() override { return m_vPivot; }
  services::cl_Vector3 GetPivot() override { return m_vPivot; }
  void ProcessMovement(float) override {}
};

}  // namespace yarvo::orvelgameobjects
