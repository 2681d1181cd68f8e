#include "orvelgameobjects/Building.h"

#include "orvelgameobjects/BuildingInfo.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Sim.h"
#include "services/Database.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Building, cl_OrvelObject, 0)

namespace {

constexpr uint32_t kImpactForSale = 296;
// The two church types: a sim owns at most one of them.
constexpr int kTypeChurchEvangelic = EN_BUILDINGTYPE_CHURCH_EV;
constexpr int kTypeChurchCatholic = EN_BUILDINGTYPE_CHURCH_CATH;

}  // namespace

cl_Building::cl_Building() = default;
cl_Building::~cl_Building() = default;

cl_OrvelObject* cl_Building::WhoMustPayForMe() { return GetDynasty(); }

int cl_Building::GetBuildingBasePrice() const {
  t_BuildingInfo const* info = GetInfo();
  float const price = info ? static_cast<float>(info->price) : 1500.0f;
  return MoneyToInt(GetHPRelative() * price);
}

float cl_Building::GetMoney() { return HasBudget() ? m_fBudget : cl_OrvelObject::GetMoney(); }

kernel::cl_CoreNode* cl_Building::GetPeopleNode() const { return FindChild("People"); }

int cl_Building::GetCharacterClassType() const {
  if (GetClass() != EN_BUILDINGCLASS_WORKSHOP) return 0;
  t_BuildingTypeInfo const* type = cl_OrvelWorld::GetBuildingTypeInfo(en_BuildingType(GetType()));
  services::cl_Database* database = services::cl_Database::GetInstance();
  return type && database ? database->GetRecordInt("Professions", type->professionid, "classid", 0) : 0;
}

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

// ---- what dynasties ask ----

cl_Sim* cl_Building::GetOwnerSim() {
  if (m_iOwnerSimID < 1 || !m_pWorld) return nullptr;
  return yarvo::DynamicCast<cl_Sim>(static_cast<cl_Root*>(m_pWorld->GetSimByID(m_iOwnerSimID, true)));
}

bool cl_Building::CanBeOwnedBy(cl_Sim* sim, int cls, int type, int level) {
  if (cl_OrvelWorld::s_bPlayerHasTotalControl) return true;
  if (cls == EN_BUILDINGCLASS_PUBLICBUILDING) return false;
  if (cls == EN_BUILDINGCLASS_LIVINGROOM && type == EN_BUILDINGTYPE_WORKER_HOUSING) return false;
  if (cls != EN_BUILDINGCLASS_LIVINGROOM && cls != EN_BUILDINGCLASS_WORKSHOP && cls != EN_BUILDINGCLASS_RESOURCE &&
      cls != EN_BUILDINGCLASS_MILITARY) {
    return false;
  }
  if (cls == EN_BUILDINGCLASS_RESOURCE && type != EN_BUILDINGTYPE_BUILDABLERESOURCE) return false;
  t_BuildingTypeInfo const* record = cl_OrvelWorld::GetBuildingTypeInfo(en_BuildingType(type));
  if (!record || !sim) return false;
  if (record->charclassid != 0 && record->charclassid != sim->GetCharacterClass()) return false;
  if (type == kTypeChurchEvangelic || type == kTypeChurchCatholic) {
    int const other = type == kTypeChurchEvangelic ? kTypeChurchCatholic : kTypeChurchEvangelic;
    if (cl_Dynasty* dynasty = sim->GetDynasty()) {
      kernel::cl_CoreNode* buildings = dynasty->GetBuildingNode();
      for (int i = 0; buildings && i < buildings->GetLinkCnt(); ++i) {
        auto* building = yarvo::DynamicCast<cl_Building>(buildings->GetLinkAt(i));
        if (building && building->GetType() == other && building->GetOwnerSimID() == sim->GetID()) return false;
      }
    }
  }
  if (type == EN_BUILDINGTYPE_BUILDABLERESOURCE) return true;
  // The title a residence's level asks comes with the buildings' own tables; so far any
  // dynasty's sim may own one.
  if (type == EN_BUILDINGTYPE_RESIDENCE) return sim->GetDynasty() != nullptr;
  cl_CharacterSystem const* character = sim->GetCharacterSystem();
  int const simLevel = character ? character->GetLevel() : 1;
  if (level == 2) return simLevel >= 3;
  if (level >= 3) return simLevel >= 5;
  return true;
}

bool cl_Building::SetOwnerSim(cl_Sim* sim) {
  m_iOwnerSimID = sim ? sim->GetID() : -1;
  return true;
}

bool cl_Building::CanBeFullyControlled() {
  return GetDynasty() && CanBeOwnedBy(GetOwnerSim(), GetClass(), GetType(), GetLevel());
}

void cl_Building::Sell(en_BuyMode mode, cl_Sim* buyer) {
  cl_Dynasty* dynasty = GetDynasty();
  if (dynasty && mode != BM_NOPAY) {
    t_BuildingInfo const* info = GetInfo();
    if (info && info->price > 0) dynasty->CreditMoney(static_cast<float>(info->price), "BuildingSold");
  }
  if (dynasty) dynasty->RemoveBuilding(*this);
  SetOwnerSim(nullptr);
  if (!buyer) SetForSale(true);
}

}  // namespace yarvo::orvelgameobjects
