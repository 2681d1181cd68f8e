#include "orvelgameobjects/Building.h"

#include "orvelgameobjects/BuildingInfo.h"
#include "orvelgameobjects/OrvelWorld.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Building, cl_OrvelObject, 0)

namespace {

constexpr uint32_t kImpactForSale = 296;

}  // namespace

cl_Building::cl_Building() = default;
cl_Building::~cl_Building() = default;

// ---- what settlements ask ----

bool cl_Building::Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) {
  int proto = 0;
  if (properties && properties->GetValueInt("Proto", proto)) m_iProto = proto;
  return cl_OrvelObject::Init(world, properties);
}

t_BuildingInfo const* cl_Building::GetInfo() const { return m_iProto ? cl_OrvelWorld::GetBuildingInfo(m_iProto) : nullptr; }

int cl_Building::GetClass() const {
  t_BuildingInfo const* info = GetInfo();
  return info ? info->class_ : 0;
}

int cl_Building::GetType() const {
  t_BuildingInfo const* info = GetInfo();
  return info ? info->type : 0;
}

int cl_Building::GetLevel() const {
  t_BuildingInfo const* info = GetInfo();
  return info ? info->level : 1;
}

int cl_Building::GetSubLevel() const {
  t_BuildingInfo const* info = GetInfo();
  return info ? info->sublevel : 0;
}

bool cl_Building::GetForSale() const { return GetImpact(kImpactForSale) > 0.0f; }

void cl_Building::SetForSale(bool forSale) {
  if (forSale == GetForSale()) return;
  if (forSale) {
    GetImpactHolder().AddImpact(cl_GImpact(kImpactForSale, 1.0f, -1.0f));
  } else {
    GetImpactHolder().RemoveImpact(kImpactForSale, 0);
  }
}

bool cl_Building::IsBuyable() const { return !GetState(STATE_DEAD) && GetForSale(); }

}  // namespace yarvo::orvelgameobjects
