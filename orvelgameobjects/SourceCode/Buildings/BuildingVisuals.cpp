// The building's model, placement and visuals: presentation only, apart from position and
// rotation; the light choices use the local generator, never the world's.
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/BuildingInfo.h"
#include "orvelgameobjects/OrvelWorld.h"

namespace yarvo::orvelgameobjects {

int cl_Building::ms_OutdoorLightProb = 30;
unsigned cl_Building::ms_SkipBuildingLOD = 0;

drawcore::i_Object3D* cl_Building::GetBuildingModelInstance(drawcore::i_Scene3D* /*scene*/, int /*proto*/) { return nullptr; }

kernel::cl_String cl_Building::GetModelFilename(int proto) {
  t_BuildingInfo const* info = cl_OrvelWorld::GetBuildingInfo(proto);
  return info ? info->modelPath : kernel::cl_String("");
}

char const* cl_Building::GetFilename() const {
  t_BuildingInfo const* info = GetInfo();
  return info ? info->modelPath.GetBuffer() : nullptr;
}

void cl_Building::Setup3DModel() {}
drawcore::i_Object3D* cl_Building::GetHUDModel(bool /*flag*/) { return nullptr; }
bool cl_Building::InitRenderData() { return cl_OrvelObject::InitRenderData(); }
bool cl_Building::SetupRenderData(float time, float length) { return cl_OrvelObject::SetupRenderData(time, length); }
bool cl_Building::CleanUpRenderData() { return cl_OrvelObject::CleanUpRenderData(); }
int cl_Building::AttachFlags() { return -1; }
bool cl_Building::RemoveFlags() { return false; }
drawcore::i_Object3D* cl_Building::GetFlagObject(int n) const {
  return n >= 1 && n <= static_cast<int>(m_Flags.size()) ? m_Flags[static_cast<size_t>(n - 1)].Get() : nullptr;
}
drawcore::i_Object3D* cl_Building::GetFlagModel(int /*n*/) const { return nullptr; }
bool cl_Building::SetFlagColor(std::array<float, 4> const& /*colour*/, int /*n*/) { return false; }
void cl_Building::SetFunnel(bool /*show*/, bool /*onlyMove*/) {}
void cl_Building::ShowWalledges() {}
void cl_Building::HideWalledges() {}
void cl_Building::PositionWalledges() {}
bool cl_Building::SetPosition(services::cl_Vector3 const& position) { return cl_OrvelObject::SetPosition(position); }
bool cl_Building::SetRotation(services::cl_Vector3 const& angles) { return cl_OrvelObject::SetRotation(angles); }
bool cl_Building::SetRotation(services::cl_Matrix3x4 const& matrix) {
  m_PlacementMatrix = matrix;
  return true;
}
bool cl_Building::ShowInMinimap() {
  t_BuildingInfo const* info = GetInfo();
  return !info || info->type < 30;
}
bool cl_Building::DoBuildStreet(int /*cls*/, int /*type*/) { return false; }
bool cl_Building::ChangeSelection(kernel::cl_Property const& /*property*/) { return false; }

}  // namespace yarvo::orvelgameobjects
