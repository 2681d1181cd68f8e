#include "orvelgameobjects/OrvelCameraCtrl.h"

#include "playcore/SimObject.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_OrvelCameraCtrl, playcore::cl_CameraCtrl, 0)

void cl_OrvelCameraCtrl::EnterBuilding(cl_OrvelObject*, playcore::cl_SimObject* room) { m_Room = room; }

void cl_OrvelCameraCtrl::EnterTerrain() { m_Room = nullptr; }

}  // namespace yarvo::orvelgameobjects
