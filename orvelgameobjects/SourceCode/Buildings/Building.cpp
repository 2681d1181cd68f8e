#include "orvelgameobjects/Building.h"

#include "orvelgameobjects/OrvelWorld.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Building, cl_OrvelObject, 0)

cl_Building::cl_Building() = default;
cl_Building::~cl_Building() = default;

bool cl_Building::Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) {
  if (properties) properties->GetValueInt("Proto", m_iProto);
  return cl_OrvelObject::Init(world, properties);
}

t_BuildingInfo const* cl_Building::GetBuildingInfo() const { return cl_OrvelWorld::GetBuildingInfo(m_iProto); }

int cl_Building::GetClass() const {
  t_BuildingInfo const* info = GetBuildingInfo();
  return info ? info->class_ : 0;
}

int cl_Building::GetType() const {
  t_BuildingInfo const* info = GetBuildingInfo();
  return info ? info->type : 0;
}

}  // namespace yarvo::orvelgameobjects
