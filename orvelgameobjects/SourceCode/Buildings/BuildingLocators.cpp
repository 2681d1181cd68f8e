// The building's locators, path data and arrival spots. Runs inside the lockstep simulation:
// its random choices come from the world's generator.
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/BuildingInfo.h"
#include "orvelgameobjects/OrvelWorld.h"

namespace yarvo::orvelgameobjects {

playcore::cl_Position* cl_Building::GetLocator(char const* /*name*/) { return nullptr; }
playcore::cl_Position* cl_Building::_GetLocator(char const* /*name*/) { return nullptr; }
playcore::cl_Position* cl_Building::GetRandomIndoorLocator(kernel::cl_CoreNode* /*room*/) { return nullptr; }
playcore::cl_Position* cl_Building::GetFreeLocatorByName(char const* /*base*/, int /*from*/, int /*to*/) { return nullptr; }
bool cl_Building::IsLocatorFree(char const* /*name*/) { return true; }
void cl_Building::MoveLocators(services::cl_Vector3 const& /*delta*/) {}
void cl_Building::RotateLocators(services::cl_Vector3 const& /*angles*/) {}
void cl_Building::SetupPathData() {}
bool cl_Building::InitPhysicsData(float time) { return cl_OrvelObject::InitPhysicsData(time); }
bool cl_Building::SetupBasementMaterial() { return false; }
services::cl_Vector3 cl_Building::GetMoveToVector(cl_MovingSimObject* /*mover*/, float /*radius*/, float /*angle*/) {
  return GetPosition();
}
bool cl_Building::IsInLoadingDistance(cl_OrvelObject* other) { return other == this; }
void cl_Building::SetWaterPosition(services::cl_Vector3 const& water, services::cl_Vector3 const& land) {
  m_WaterPos = water;
  m_LandPos = land;
}
bool cl_Building::FindWaterPos(cl_OrvelWorld* /*world*/, playcore::cl_Position* /*centre*/, playcore::cl_Position* /*start*/,
                               services::cl_Vector3& /*out*/) {
  return false;
}

}  // namespace yarvo::orvelgameobjects
