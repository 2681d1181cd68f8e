#include "orvelgameobjects/OrvelCameraMode.h"

#include "drawcore/Object3D.h"
#include "kernel/Core.h"
#include "orvelgameobjects/ObjectFadeMgr.h"
#include "orvelgameobjects/OrvelCameraCtrl.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "playcore/CameraCtrl.h"
#include "playcore/Game.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_INTERFACE(cl_OrvelCameraMode, playcore::cl_DisplacedPivotCameraMode, 0)
YARVO_IMPLEMENT_CLASS(cl_OrvelViewportCameraMode, cl_OrvelCameraMode, 0)
YARVO_IMPLEMENT_CLASS(cl_OrvelFixedCameraMode, cl_OrvelViewportCameraMode, 0)
YARVO_IMPLEMENT_CLASS(cl_OrvelCutsceneCameraMode, cl_OrvelCameraMode, 0)

float cl_OrvelViewportCameraMode::ms_FadeOutDist = 500.0f;

cl_OrvelCameraMode::cl_OrvelCameraMode(playcore::cl_CameraCtrl* controller) : cl_DisplacedPivotCameraMode(controller) {}

cl_OrvelCameraCtrl* cl_OrvelCameraMode::GetOrvelCameraCtrl() const {
  return yarvo::DynamicCast<cl_OrvelCameraCtrl>(GetCameraCtrl());
}

playcore::i_Game* cl_OrvelCameraMode::GetGame() const {
  playcore::cl_CameraCtrl* controller = GetCameraCtrl();
  return controller ? controller->GetGame() : nullptr;
}

cl_OrvelWorld* cl_OrvelCameraMode::GetWorld() const { return nullptr; }

bool cl_OrvelCameraMode::CheckQuadratPosition(services::cl_Vector3&, services::cl_Vector3 const&,
                                              services::cl_Vector3 const&) {
  return false;
}

void cl_OrvelCameraMode::ClipPositionAtWorldBoundaries(services::cl_Vector3&) {}

void cl_OrvelCameraMode::AdjustToTerrainHeight(services::cl_Vector3&) {}

cl_OrvelViewportCameraMode::cl_OrvelViewportCameraMode(playcore::cl_CameraCtrl* controller)
    : cl_OrvelCameraMode(controller), m_spFadeMgr(new cl_ObjectFadeMgr()) {}

cl_OrvelViewportCameraMode::~cl_OrvelViewportCameraMode() = default;

void cl_OrvelViewportCameraMode::SetupMode(playcore::cl_CameraMode*) {}
services::cl_Matrix3x4 cl_OrvelViewportCameraMode::GetRotationMatrix() { return {}; }
void cl_OrvelViewportCameraMode::ProcessMovement(float) {}
void cl_OrvelViewportCameraMode::SetZoom(float) {}
bool cl_OrvelViewportCameraMode::GetZoom(float&) { return false; }
bool cl_OrvelViewportCameraMode::GetRotation(services::cl_Vector3&) { return false; }
cl_OrvelObject* cl_OrvelViewportCameraMode::GetFollowObject() const { return nullptr; }
drawcore::i_Object3D* cl_OrvelViewportCameraMode::GetHoverBuilding() const { return m_HoverBuilding.Get(); }
void cl_OrvelViewportCameraMode::StopFollowing() {}
void cl_OrvelViewportCameraMode::ProcessFollowMe(services::cl_Vector3&, float) {}
float cl_OrvelViewportCameraMode::CalcHoverOffset(drawcore::i_Scene3D*, services::cl_Vector3, float) { return 0.0f; }
void cl_OrvelViewportCameraMode::ProcessObjectFade(drawcore::i_Scene3D*, services::cl_Vector3, float) {}
void cl_OrvelViewportCameraMode::ReadSettings(playcore::i_Game*) {}
void cl_OrvelViewportCameraMode::GatherMovement(float, bool, float&, float&) {}
void cl_OrvelViewportCameraMode::PlaceEye(services::cl_Vector3 const&) {}
float cl_OrvelViewportCameraMode::GroundHeightAt(services::cl_Vector3 const&) { return 0.0f; }

cl_OrvelFixedCameraMode::cl_OrvelFixedCameraMode(playcore::cl_CameraCtrl* controller)
    : cl_OrvelViewportCameraMode(controller) {}
void cl_OrvelFixedCameraMode::ProcessMovement(float) {}
void cl_OrvelFixedCameraMode::SetZoom(float) {}

cl_OrvelCutsceneCameraMode::cl_OrvelCutsceneCameraMode(playcore::cl_CameraCtrl* controller)
    : cl_OrvelCameraMode(controller) {}
void cl_OrvelCutsceneCameraMode::SetupMode(playcore::cl_CameraMode*) {}

}  // namespace yarvo::orvelgameobjects
