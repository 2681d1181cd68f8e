#include "orvelgameobjects/OrvelCameraCtrl.h"

#include "kernel/Core.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "playcore/SimObject.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_OrvelCameraCtrl, playcore::cl_CameraCtrl, 0)

void cl_OrvelCameraCtrl::EnterBuilding(cl_OrvelObject*, playcore::cl_SimObject* room) { m_Room = room; }

void cl_OrvelCameraCtrl::EnterTerrain() { m_Room = nullptr; }

bool cl_OrvelCameraCtrl::EnterCutscene(cl_Cutscene* /*cutscene*/) { return false; }

int cl_OrvelCameraCtrl::GetCurrentAreaID() {
  if (playcore::cl_SimObject* room = m_Room.Get()) return room->GetID();
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  auto* world = core ? yarvo::DynamicCast<cl_OrvelWorld>(core->FindNode("\\World")) : nullptr;
  return world ? world->GetTerrainID() : -1;
}

void cl_OrvelCameraCtrl::SetTerrainCamera(services::cl_Vector3 const& position, float zoom, float rotation) {
  SetPos(position);
  if (zoom != -1.0f) SetZoom(zoom);
  if (rotation != -1.0f) SetYRot(rotation);
}

}  // namespace yarvo::orvelgameobjects
