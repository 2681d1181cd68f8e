// The main binding's functions for buildings: type data and prices, owner and sale, level-up,
// the building's sims, carts, flags and water positions, and the buildings of a dynasty and of
// the world. The workers, homes and production follow in WorkerScriptFunctions.cpp; this unit
// joins both tables.
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "ScriptTables.h"
#include "kernel/FileName.h"
#include "orvelgameobjects/AILabor.h"
#include "orvelgameobjects/Animal.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/BuildingInfo.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/ScriptSupport.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/Position.h"
#include "services/Variant.h"

namespace yarvo::orvelgameobjects::script {

std::span<st_Function const> GetWorkerFunctions();

namespace {

cl_Building* WorkplaceScriptFunctionsBuildingAt(cl_Call& call, int index) {
  return call.Get<cl_Building>(index);
}

// ---- type data, prices and state

// The prototype's row: the price or hit points asked; -1 without the row.
template <int32_t t_BuildingInfo::*Field>
void ProtoValue(cl_Call& call, bool positiveOnly) {
  int const proto = call.GetInt(1);
  t_BuildingInfo const* info =
      positiveOnly && proto <= 0 ? nullptr : cl_OrvelWorld::GetBuildingInfo(proto);
  call.PushNumber(info ? info->*Field : -1);
}

// GetBuildingBasePrice(int Proto): -1 for a prototype of 0 or less.
void GetBuildingBasePrice(cl_Call& call) { ProtoValue<&t_BuildingInfo::price>(call, true); }
// BuildingGetPriceProto(int Proto): the same without the test of the number.
void BuildingGetPriceProto(cl_Call& call) { ProtoValue<&t_BuildingInfo::price>(call, false); }
// BuildingGetBaseHP(int Proto)
void BuildingGetBaseHP(cl_Call& call) { ProtoValue<&t_BuildingInfo::basehp>(call, true); }

// The number a const member of the building gives.
template <int (cl_Building::*Get)() const>
void BuildingNumber(cl_Call& call) {
  call.PushNumber((WorkplaceScriptFunctionsBuildingAt(call, 1)->*Get)());
}
template <int (cl_Building::*Get)()>
void BuildingNumberMutable(cl_Call& call) {
  call.PushNumber((WorkplaceScriptFunctionsBuildingAt(call, 1)->*Get)());
}

// BuildingGetProfession(alias Building): the profession of the building's type; -1 without a
// world or a type entry.
void BuildingGetProfession(cl_Call& call) {
  cl_Building* building = WorkplaceScriptFunctionsBuildingAt(call, 1);
  bool const known = building->GetOrvelWorld() &&
                     cl_OrvelWorld::GetBuildingTypeInfo(en_BuildingType(building->GetType()));
  call.PushNumber(known ? building->GetProfession() : -1);
}

// BuildingHasIndoor(alias Building): the type record names an indoor scene.
void BuildingHasIndoor(cl_Call& call) {
  t_BuildingInfo const* info = WorkplaceScriptFunctionsBuildingAt(call, 1)->GetInfo();
  call.PushBool(info && info->indoorscene != 0);
}

// BuildingHasUpgrade(alias Building, upgrade U)
void BuildingHasUpgrade(cl_Call& call) {
  call.PushBool(WorkplaceScriptFunctionsBuildingAt(call, 1)->HasUpgrade(call.GetID(2)));
}

// BuildingGetFixedCosts(alias Building)
void BuildingGetFixedCosts(cl_Call& call) {
  call.PushNumber(WorkplaceScriptFunctionsBuildingAt(call, 1)->GetFixedCosts());
}

// BuildingGetFreeBudget(alias Building): the budget less the fixed costs.
void BuildingGetFreeBudget(cl_Call& call) {
  cl_Building* building = WorkplaceScriptFunctionsBuildingAt(call, 1);
  call.PushNumber(building->GetBudget() - building->GetFixedCosts());
}

// BuildingIsWorkingTime(alias Building): the world's present hour.
void BuildingIsWorkingTime(cl_Call& call) {
  call.PushBool(WorkplaceScriptFunctionsBuildingAt(call, 1)->IsWorkingTime(-1));
}

// BuildingCanProduce(alias Building, item Item): the building's item state for the item is 2
// (a product) or 3.
void BuildingCanProduce(cl_Call& call) {
  int const state = WorkplaceScriptFunctionsBuildingAt(call, 1)->GetItemState(call.GetID(2));
  call.PushBool(state == 2 || state == 3);
}

// BuildingCanBeEntered(alias Building, alias Mover)
void BuildingCanBeEntered(cl_Call& call) {
  call.PushBool(
      WorkplaceScriptFunctionsBuildingAt(call, 1)->CanBeEntered(call.Get<cl_MovingSimObject>(2)));
}

// The AI settings by name: the byte each is stored in and the names it depends on.
struct st_AISetting {
  char const* m_Name;
  int m_Number;
  int m_Byte;
  int m_Parents[2];  // bytes that must not be 0; -1 for none
};

// The building keeps the bytes as Enable, Produce (3), BuySell (5), Workers (3), Budget (3).
constexpr st_AISetting kAISettings[] = {
    {"Enable", 0, 0, {-1, -1}},          {"BuySell", 1, 4, {0, -1}},
    {"BuySell_Radius", 3, 5, {0, 4}},    {"BuySell_PriceLevel", 5, 6, {0, 4}},
    {"BuySell_SellStock", 6, 7, {0, 4}}, {"BuySell_Carts", 7, 8, {0, 4}},
    {"Workers", 8, 9, {0, -1}},          {"Workers_Quality", 9, 10, {0, 9}},
    {"Workers_Favor", 10, 11, {0, 9}},   {"Budget", 11, 12, {0, -1}},
    {"Budget_Repair", 12, 13, {0, 12}},  {"Budget_Upgrades", 13, 14, {0, 12}},
    {"Produce", 14, 1, {0, -1}},         {"Produce_Selection", 15, 2, {0, 1}},
    {"Produce_Stock", 16, 3, {0, 1}},
};

bool SameNoCase(char const* a, char const* b) {
  for (; *a && *b; ++a, ++b) {
    char const x = (*a >= 'A' && *a <= 'Z') ? char(*a - 'A' + 'a') : *a;
    char const y = (*b >= 'A' && *b <= 'Z') ? char(*b - 'A' + 'a') : *b;
    if (x != y) return false;
  }
  return *a == *b;
}

// BuildingGetAISetting(alias Building, string Setting): -1 for an unknown name, a setting it
// depends on at 0, or a value of 255 (not set).
void BuildingGetAISetting(cl_Call& call) {
  t_AISettings const& bytes = WorkplaceScriptFunctionsBuildingAt(call, 1)->GetAISettings();
  char const* name = call.GetString(2);
  for (st_AISetting const& setting : kAISettings) {
    if (!SameNoCase(setting.m_Name, name)) continue;
    for (int parent : setting.m_Parents) {
      if (parent >= 0 && bytes[static_cast<size_t>(parent)] == 0) return call.PushNumber(-1);
    }
    uint8_t const value = bytes[static_cast<size_t>(setting.m_Byte)];
    return call.PushNumber(value == 255 ? -1 : value);
  }
  call.PushNumber(-1);
}

// Name2BuildingType(string Name): 0 without a world.
void Name2BuildingType(cl_Call& call) {
  call.PushNumber(call.GetWorld() ? cl_OrvelWorld::String2BuildingType(call.GetString(1)) : 0);
}

// ---- owner, sale and town

// BuildingGetOwner(alias Building, string ResultAlias)
void BuildingGetOwner(cl_Call& call) {
  call.HandBack(2, WorkplaceScriptFunctionsBuildingAt(call, 1)->GetOwnerSim());
}

// BuildingSetOwner(alias Building, alias Sim, [bool Force = false]): without Force an owner of
// the building's character class is not replaced by a sim of another class.
void BuildingSetOwner(cl_Call& call) {
  cl_Building* building = WorkplaceScriptFunctionsBuildingAt(call, 1);
  auto* sim = call.Get<cl_Sim>(2);
  int const cls = building->GetCharacterClassType();
  cl_Sim* present = building->GetOwnerSim();
  if (!call.GetBool(3, false) && present && static_cast<int>(present->GetClass()) == cls &&
      static_cast<int>(sim->GetClass()) != cls)
    return call.PushBool(false);
  call.PushBool(building->SetOwnerSim(sim));
}

// BuildingCanBeOwnedBy(alias Building, alias Sim)
void BuildingCanBeOwnedBy(cl_Call& call) {
  cl_Building* building = WorkplaceScriptFunctionsBuildingAt(call, 1);
  call.PushBool(cl_Building::CanBeOwnedBy(call.Get<cl_Sim>(2), building->GetClass(),
                                          building->GetType(), building->GetLevel()));
}

// BuildingSetForSale(alias Building, bool ForSale)
void BuildingSetForSale(cl_Call& call) {
  WorkplaceScriptFunctionsBuildingAt(call, 1)->SetForSale(call.GetBool(2));
  call.PushBool(true);
}

// BuildingGetForSale(alias Building)
void BuildingGetForSale(cl_Call& call) {
  call.PushBool(WorkplaceScriptFunctionsBuildingAt(call, 1)->GetForSale());
}

// BuildingBuy(alias Building, alias Sim, [int BuyMode = BM_NORMAL]): only a sim of a player's or
// computer's dynasty buys; only BM_NORMAL pays the price.
void BuildingBuy(cl_Call& call) {
  auto* sim = call.Get<cl_Sim>(2);
  call.PushBool(sim->IsDynastySim() && WorkplaceScriptFunctionsBuildingAt(call, 1)->Buy(
                                           sim, en_BuyMode(call.GetInt(3, BM_NORMAL))));
}

// BuildingGetCity(alias Building, string ResultAlias)
void BuildingGetCity(cl_Call& call) {
  call.HandBack(2, WorkplaceScriptFunctionsBuildingAt(call, 1)->GetSettlement());
}

// Evacuate(alias Building, [bool Flag = false]): every sim leaves; Flag reaches each sim's
// evacuation.
void Evacuate(cl_Call& call) {
  WorkplaceScriptFunctionsBuildingAt(call, 1)->EvacuateBuilding(call.GetBool(2, false));
  call.PushBool(true);
}

// BuildingRallyWorkers(alias Building): its workers that are no children and that the dynasty
// controls come out.
void BuildingRallyWorkers(cl_Call& call) {
  call.PushBool(WorkplaceScriptFunctionsBuildingAt(call, 1)->RallyWorkers());
}

// ---- level-up

// BuildingCanLevelUp(alias Building, int Proto)
void BuildingCanLevelUp(cl_Call& call) {
  call.PushBool(WorkplaceScriptFunctionsBuildingAt(call, 1)->CanLevelUp(call.GetInt(2)));
}

// BuildingLevelMeUp(alias Building, [int Proto = -1]): "LevelUpProto" and the state "levelingup"
// when the building may rise; the building's state then rebuilds it.
void BuildingLevelMeUp(cl_Call& call) {
  call.PushBool(WorkplaceScriptFunctionsBuildingAt(call, 1)->LevelMeUp(call.GetInt(2, -1)));
}

// BuildingInternalLevelUp(alias Building, int Proto): the building becomes the prototype at once,
// its rooms rebuilt.
void BuildingInternalLevelUp(cl_Call& call) {
  call.PushBool(WorkplaceScriptFunctionsBuildingAt(call, 1)->InternalLevelUp(call.GetInt(2), true));
}

// ---- the building's sims and objects

void AppendSims(kernel::cl_CoreNode* list, cl_Room* room) {
  for (int i = 0; room && i < room->GetSimCnt(); ++i) {
    if (cl_Sim* sim = room->GetSim(i)) AddToList(list, sim, false);
  }
}

// BuildingGetInsideSimList(alias Building, string ListAlias): the sims of every room; pushes
// nothing.
void BuildingGetInsideSimList(cl_Call& call) {
  cl_Building* building = WorkplaceScriptFunctionsBuildingAt(call, 1);
  kernel::cl_CoreNode* list = ObtainList(call, 2);
  for (int i = 0; list && i < building->GetRoomCnt(); ++i) AppendSims(list, building->GetRoom(i));
}

// RoomGetInsideSimList(alias Room, string ListAlias): pushes nothing.
void RoomGetInsideSimList(cl_Call& call) {
  if (kernel::cl_CoreNode* list = ObtainList(call, 2)) AppendSims(list, call.Get<cl_Room>(1));
}

// BuildingFindSimByProperty(alias Building, string Property, int Value, string ResultAlias):
// the first sim in the building whose integer property has the value. The name only reaches the
// property lookup.
void BuildingFindSimByProperty(cl_Call& call) {
  std::vector<cl_Sim*> sims;
  WorkplaceScriptFunctionsBuildingAt(call, 1)->GetSimsInBuilding(sims);
  char const* property = call.GetString(2);
  int const wanted = call.GetInt(3);
  for (cl_Sim* sim : sims) {
    int value = 0;
    if (sim && sim->GetValueInt(property, value) && value == wanted) {
      call.HandBack(4, sim);
      return;
    }
  }
  call.PushBool(false);
}

// Names are compared as the script writes them, in UTF-8.
bool SameName(kernel::cl_UnicodeString const& name, char const* text) {
  kernel::cl_String const utf8 = name.ToUtf8();
  return std::strcmp(utf8.GetBuffer() ? utf8.GetBuffer() : "", text) == 0;
}

// BuildingFindSimByName(alias Building, string FirstName, string LastName, string ResultAlias)
void BuildingFindSimByName(cl_Call& call) {
  std::vector<cl_Sim*> sims;
  WorkplaceScriptFunctionsBuildingAt(call, 1)->GetSimsInBuilding(sims);
  for (cl_Sim* sim : sims) {
    if (sim && SameName(sim->GetFirstName(), call.GetString(2)) &&
        SameName(sim->GetLastName(), call.GetString(3))) {
      call.HandBack(4, sim);
      return;
    }
  }
  call.PushBool(false);
}

// BuildingGetPrisoner(alias Building, string ResultAlias)
void BuildingGetPrisoner(cl_Call& call) {
  call.HandBack(2, WorkplaceScriptFunctionsBuildingAt(call, 1)->GetHijackedPrisoner());
}

// BuildingGetNPC(alias Building, int Index, string ResultAlias): missing function characters
// are made anew first.
void BuildingGetNPC(cl_Call& call) {
  call.HandBack(3, WorkplaceScriptFunctionsBuildingAt(call, 1)->GetBuildingNPC(call.GetInt(2)));
}

// BuildingGetCartCount(alias Building): carts and ships.
void BuildingGetCartCount(cl_Call& call) {
  call.PushNumber(WorkplaceScriptFunctionsBuildingAt(call, 1)->GetCartCount(VT_ALL));
}

// BuildingGetCart(alias Building, int Index, string ResultAlias)
void BuildingGetCart(cl_Call& call) {
  call.HandBack(3, WorkplaceScriptFunctionsBuildingAt(call, 1)->GetCart(call.GetInt(2)));
}

// BuildingBuyCart(alias Building, int CartType, bool Pay, string ResultAlias)
void BuildingBuyCart(cl_Call& call) {
  call.HandBack(
      4, WorkplaceScriptFunctionsBuildingAt(call, 1)->BuyCart(call.GetInt(2), call.GetBool(3)));
}

// BuildingGetFlag(alias Building, string ResultAlias, [int Index = 1]): 1 when the flag model
// was handed back, else 0.
void BuildingGetFlag(cl_Call& call) {
  bool const handed = call.StoreAlias(
      2, WorkplaceScriptFunctionsBuildingAt(call, 1)->GetFlagModel(call.GetInt(3, 1)));
  call.PushNumber(handed ? 1 : 0);
}

// BuildingSetFlagColor(alias Building, [alias Dynasty], [int Index = 1]): the dynasty's colour,
// white without a dynasty; 1 when the flag took it.
void BuildingSetFlagColor(cl_Call& call) {
  auto* dynasty = call.Get<cl_Dynasty>(2);
  std::array<float, 4> const colour =
      dynasty ? dynasty->GetColor() : std::array<float, 4>{1.0f, 1.0f, 1.0f, 1.0f};
  call.PushNumber(
      WorkplaceScriptFunctionsBuildingAt(call, 1)->SetFlagColor(colour, call.GetInt(3, 1)) ? 1 : 0);
}

// BuildingSetWaterPos(alias Building, alias Position, [alias Position]): a missing position is
// the zero vector.
void BuildingSetWaterPos(cl_Call& call) {
  auto const at = [&](int index) {
    auto* position = call.Get<playcore::cl_Position>(index);
    return position ? position->GetPosition() : services::cl_Vector3();
  };
  WorkplaceScriptFunctionsBuildingAt(call, 1)->SetWaterPosition(at(2), at(3));
  call.PushBool(true);
}

// BuildingGetWaterPos(alias Building, bool Second, string ResultAlias): a new position at it in
// the terrain's area.
void BuildingGetWaterPos(cl_Call& call) {
  cl_Building* building = WorkplaceScriptFunctionsBuildingAt(call, 1);
  bool const water = !call.GetBool(2);
  cl_OrvelWorld* world = building->GetOrvelWorld();
  if (!world || !building->HasWaterPosition(water)) return call.PushBool(false);
  HandBackPosition(call, 3, building->GetWaterPosition(water), world->GetTerrainID());
}

// The pathfinder's water map.
constexpr int kWaterArea = 4;

// BuildingFindWaterPos(alias Position Near, alias Position From, string ResultAlias): a passable
// point on the water, as a new position in the water map's area.
void BuildingFindWaterPos(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  services::cl_Vector3 found;
  if (!world || !cl_Building::FindWaterPos(world, call.Get<playcore::cl_Position>(1),
                                           call.Get<playcore::cl_Position>(2), found))
    return call.PushBool(false);
  HandBackPosition(call, 3, found, kWaterArea);
}

// CreateBuildingGuard(alias Building, string Name): an animal of that kind guards the building
// from its move-to point; 1. The kind names the animal's model, so it must stay in the models'
// folder. -1 when no animal can be made.
void CreateBuildingGuard(cl_Call& call) {
  cl_Building* building = WorkplaceScriptFunctionsBuildingAt(call, 1);
  char const* kind = call.GetString(2);
  if (!kernel::IsConfinedPath(kind)) {
    call.Report("the animal %s is not in the models folder", kind);
    return call.PushNumber(-1);
  }
  cl_OrvelWorld* world = building->GetOrvelWorld();
  auto* animal = world ? yarvo::DynamicCast<cl_Animal>(
                             static_cast<cl_RootRef*>(world->CreateNewObject("cl_Animal", nullptr)))
                       : nullptr;
  if (!animal) return call.PushNumber(-1);
  animal->InitCompanion(kernel::cl_String(kind), building);
  animal->SetPosition(building->GetMoveToVector(animal, -1.0f, -1.0f));
  call.PushNumber(1);
}

// ---- the buildings of a dynasty and of the world

cl_Dynasty* WorkplaceScriptFunctionsDynastyOf(cl_Call& call) {
  return call.Get<cl_OrvelObject>(1)->GetDynasty();
}

// CanBuildWorkshop(alias Object)
void CanBuildWorkshop(cl_Call& call) {
  cl_Dynasty* dynasty = WorkplaceScriptFunctionsDynastyOf(call);
  call.PushBool(dynasty && dynasty->CanBuildWorkshop());
}

// GetMaxWorkshopCount(alias Object): false, no number, without a dynasty.
void GetMaxWorkshopCount(cl_Call& call) {
  cl_Dynasty* dynasty = WorkplaceScriptFunctionsDynastyOf(call);
  if (!dynasty) return call.PushBool(false);
  call.PushNumber(dynasty->GetMaxWorkshopCount());
}

// DynastyGetBuildingCount(alias Object, [int Class], [int Type]): a class or type not given (or
// no number) counts every value.
void DynastyGetBuildingCount(cl_Call& call) {
  cl_Dynasty* dynasty = WorkplaceScriptFunctionsDynastyOf(call);
  call.PushNumber(
      dynasty ? dynasty->GetBuildingCount(call.GetInt(2, -1), call.GetInt(3, -1), nullptr) : 0);
}

// DynastyGetBuildingCount2(alias Object): the links of the dynasty's building node.
void DynastyGetBuildingCount2(cl_Call& call) {
  cl_Dynasty* dynasty = WorkplaceScriptFunctionsDynastyOf(call);
  kernel::cl_CoreNode* node = dynasty ? dynasty->GetBuildingNode() : nullptr;
  call.PushNumber(node ? node->GetLinkCnt() : 0);
}

// DynastyGetBuilding2(alias Object, int Index, string ResultAlias)
void DynastyGetBuilding2(cl_Call& call) {
  cl_Dynasty* dynasty = WorkplaceScriptFunctionsDynastyOf(call);
  kernel::cl_CoreNode* node = dynasty ? dynasty->GetBuildingNode() : nullptr;
  int const index = call.GetInt(2);
  cl_Building* building = node && index >= 0 && index < node->GetLinkCnt()
                              ? yarvo::DynamicCast<cl_Building>(node->GetLinkAt(index))
                              : nullptr;
  call.HandBack(3, building);
}

// DynastyGetRandomBuilding(alias Object, [int Class], [int Type], string ResultAlias): a living
// building drawn with the world's generator.
void DynastyGetRandomBuilding(cl_Call& call) {
  cl_Dynasty* dynasty = WorkplaceScriptFunctionsDynastyOf(call);
  call.HandBack(
      4, dynasty ? dynasty->GetRandomBuilding(call.GetInt(2, -1), call.GetInt(3, -1)) : nullptr);
}

// DynastyFindNewBuilding(alias Object, [int BuyMode = BM_NORMAL], string ResultAlias): the labour
// planner's choice of a building to acquire.
void DynastyFindNewBuilding(cl_Call& call) {
  cl_Dynasty* dynasty = WorkplaceScriptFunctionsDynastyOf(call);
  cl_OrvelWorld* world = call.GetWorld();
  cl_AILabor* labor = world ? world->GetAILabor() : nullptr;
  call.HandBack(3, dynasty && labor
                       ? labor->FindNewBuilding(dynasty, en_BuyMode(call.GetInt(2, BM_NORMAL)))
                       : nullptr);
}

// FindNearestBuilding(alias Object, [int Class = -1], [int Type = -1], [int Level = -1],
// bool BuyableOnly, string ResultAlias): of the world's living buildings that match (-1 matches
// all), the one nearest to the object; of equal distances the first in the world's list.
void FindNearestBuilding(cl_Call& call) {
  auto* object = call.Get<cl_OrvelObject>(1);
  int const cls = call.GetInt(2, -1);
  int const type = call.GetInt(3, -1);
  int const level = call.GetInt(4, -1);
  bool const buyable = call.GetBool(5);
  auto* world = yarvo::DynamicCast<cl_OrvelWorld>(object->GetWorld());
  services::cl_Vector3 from;
  if (!world || !object->GetWorldPosition(from)) return call.PushBool(false);
  cl_Building* nearest = nullptr;
  float best = 0.0f;
  if (auto* list = world->GetOrvelObjectsExact(static_cast<int>(cl_Building::m_cs))) {
    for (cl_OrvelObject* candidate : *list) {
      auto* building = yarvo::DynamicCast<cl_Building>(candidate);
      if (!building || building->GetState(STATE_DEAD)) continue;
      if ((cls != -1 && building->GetClass() != cls) ||
          (type != -1 && building->GetType() != type) ||
          (level != -1 && building->GetLevel() != level) || (buyable && !building->IsBuyable())) {
        continue;
      }
      services::cl_Vector3 const d = building->GetPosition() - from;
      float const distance = d.x * d.x + d.y * d.y + d.z * d.z;
      if (!nearest || distance < best) {
        nearest = building;
        best = distance;
      }
    }
  }
  call.HandBack(6, nearest);
}

constexpr st_Function kWorkplaceScriptFunctionsFunctions[] = {
    // type data, prices and state
    {"GetBuildingBasePrice", EN_RUN_READER, {kInt}, {Number(-1)}, GetBuildingBasePrice},
    {"BuildingGetPriceProto", EN_RUN_READER, {kInt}, {Number(-1)}, BuildingGetPriceProto},
    {"BuildingGetBaseHP", EN_RUN_READER, {kInt}, {Number(-1)}, BuildingGetBaseHP},
    {"BuildingGetProto",
     EN_RUN_READER,
     {Alias(kBuilding)},
     {Number(-1)},
     BuildingNumber<&cl_Building::GetProto>},
    {"BuildingGetClass",
     EN_RUN_READER,
     {Alias(kBuilding)},
     {Number(-1)},
     BuildingNumber<&cl_Building::GetClass>},
    {"BuildingGetType",
     EN_RUN_READER,
     {Alias(kBuilding)},
     {Number(-1)},
     BuildingNumber<&cl_Building::GetType>},
    {"BuildingGetLevel",
     EN_RUN_READER,
     {Alias(kBuilding)},
     {Number(-1)},
     BuildingNumber<&cl_Building::GetLevel>},
    {"BuildingGetCharacterClass",
     EN_RUN_READER,
     {Alias(kBuilding)},
     {Number(-1)},
     BuildingNumber<&cl_Building::GetCharacterClassType>},
    {"BuildingGetReligion",
     EN_RUN_READER,
     {Alias(kBuilding)},
     {Number(-1)},
     BuildingNumber<&cl_Building::GetReligion>},
    {"BuildingGetProfession",
     EN_RUN_READER,
     {Alias(kBuilding)},
     {Number(-1)},
     BuildingGetProfession},
    {"BuildingHasIndoor", EN_RUN_READER, {Alias(kBuilding)}, {kFalse}, BuildingHasIndoor},
    {"BuildingHasUpgrade",
     EN_RUN_READER,
     {Alias(kBuilding), Name(kUpgradeName)},
     {kFalse},
     BuildingHasUpgrade},
    {"BuildingGetBuyPrice",
     EN_RUN_READER,
     {Alias(kBuilding)},
     {Number(-1)},
     BuildingNumber<&cl_Building::BuildingGetBuyPrice>},
    {"BuildingGetValue",
     EN_RUN_READER,
     {Alias(kBuilding)},
     {Number(-1)},
     BuildingNumber<&cl_Building::GetBuildingValue>},
    {"BuildingGetRepairPrice",
     EN_RUN_READER,
     {Alias(kBuilding)},
     {Number(-1)},
     BuildingNumber<&cl_Building::GetRepairPrice>},
    {"BuildingGetFixedCosts",
     EN_RUN_READER,
     {Alias(kBuilding)},
     {Number(0)},
     BuildingGetFixedCosts},
    {"BuildingGetFreeBudget",
     EN_RUN_READER,
     {Alias(kBuilding)},
     {Number(-1)},
     BuildingGetFreeBudget},
    {"BuildingGetWorkingStart",
     EN_RUN_READER,
     {Alias(kBuilding)},
     {Number(-1)},
     BuildingNumber<&cl_Building::GetWorkingStart>},
    {"BuildingGetWorkingEnd",
     EN_RUN_READER,
     {Alias(kBuilding)},
     {Number(-1)},
     BuildingNumber<&cl_Building::GetWorkingEnd>},
    {"BuildingIsWorkingTime", EN_RUN_READER, {Alias(kBuilding)}, {kFalse}, BuildingIsWorkingTime},
    {"BuildingCanProduce",
     EN_RUN_READER,
     {Alias(kBuilding), Name(kItemName)},
     {kFalse},
     BuildingCanProduce},
    {"BuildingCanBeEntered",
     EN_RUN_READER,
     {Alias(kBuilding), Alias(kMover)},
     {kFalse},
     BuildingCanBeEntered},
    {"BuildingGetAISetting",
     EN_RUN_READER,
     {Alias(kBuilding), kString},
     {Number(-1)},
     BuildingGetAISetting},
    {"Name2BuildingType", EN_RUN_READER, {kString}, {Number(0)}, Name2BuildingType},
    // owner, sale and town
    {"BuildingGetOwner", EN_RUN_READER, {Alias(kBuilding), kString}, {kFalse}, BuildingGetOwner},
    {"BuildingSetOwner",
     EN_RUN_WORLD,
     {Alias(kBuilding), Alias(kSim), kOptBool},
     {kFalse},
     BuildingSetOwner},
    {"BuildingCanBeOwnedBy",
     EN_RUN_READER,
     {Alias(kBuilding), Alias(kSim)},
     {kFalse},
     BuildingCanBeOwnedBy},
    {"BuildingSetForSale", EN_RUN_WORLD, {Alias(kBuilding), kBool}, {kFalse}, BuildingSetForSale},
    {"BuildingGetForSale", EN_RUN_READER, {Alias(kBuilding)}, {kFalse}, BuildingGetForSale},
    {"BuildingBuy", EN_RUN_WORLD, {Alias(kBuilding), Alias(kSim), kOptInt}, {kFalse}, BuildingBuy},
    {"BuildingGetCity", EN_RUN_READER, {Alias(kBuilding), kString}, {kFalse}, BuildingGetCity},
    {"Evacuate", EN_RUN_WORLD, {Alias(kBuilding), kOptBool}, {kFalse}, Evacuate},
    {"BuildingRallyWorkers", EN_RUN_WORLD, {Alias(kBuilding)}, {kFalse}, BuildingRallyWorkers},
    // level-up
    {"BuildingCanLevelUp", EN_RUN_READER, {Alias(kBuilding), kInt}, {kFalse}, BuildingCanLevelUp},
    {"BuildingLevelMeUp", EN_RUN_WORLD, {Alias(kBuilding), kOptInt}, {kFalse}, BuildingLevelMeUp},
    {"BuildingInternalLevelUp",
     EN_RUN_WORLD,
     {Alias(kBuilding), kInt},
     {kFalse},
     BuildingInternalLevelUp},
    // the building's sims and objects
    {"BuildingGetInsideSimList",
     EN_RUN_READER,
     {Alias(kBuilding), kString},
     {},
     BuildingGetInsideSimList},
    {"RoomGetInsideSimList", EN_RUN_READER, {Alias(kRoom), kString}, {}, RoomGetInsideSimList},
    {"BuildingFindSimByProperty",
     EN_RUN_READER,
     {Alias(kBuilding), kString, kInt, kString},
     {kFalse},
     BuildingFindSimByProperty},
    {"BuildingFindSimByName",
     EN_RUN_READER,
     {Alias(kBuilding), kString, kString, kString},
     {kFalse},
     BuildingFindSimByName},
    {"BuildingGetPrisoner",
     EN_RUN_READER,
     {Alias(kBuilding), kString},
     {kFalse},
     BuildingGetPrisoner},
    // Missing function characters are made anew: that changes the world.
    {"BuildingGetNPC", EN_RUN_WORLD, {Alias(kBuilding), kInt, kString}, {kFalse}, BuildingGetNPC},
    {"BuildingGetCartCount", EN_RUN_READER, {Alias(kBuilding)}, {Number(-1)}, BuildingGetCartCount},
    {"BuildingGetCart",
     EN_RUN_READER,
     {Alias(kBuilding), kInt, kString},
     {kFalse},
     BuildingGetCart},
    {"BuildingBuyCart",
     EN_RUN_WORLD,
     {Alias(kBuilding), kInt, kBool, kString},
     {kFalse},
     BuildingBuyCart},
    {"BuildingGetFlag",
     EN_RUN_LOCAL,
     {Alias(kBuilding), kString, kOptInt},
     {Number(0)},
     BuildingGetFlag},
    {"BuildingSetFlagColor",
     EN_RUN_LOCAL,
     {Alias(kBuilding), OptAlias(kDynasty), kOptInt},
     {Number(0)},
     BuildingSetFlagColor},
    {"BuildingSetWaterPos",
     EN_RUN_WORLD,
     {Alias(kBuilding), Alias(kPosition), OptAlias(kPosition)},
     {kFalse},
     BuildingSetWaterPos},
    {"BuildingGetWaterPos",
     EN_RUN_READER,
     {Alias(kBuilding), kBool, kString},
     {kFalse},
     BuildingGetWaterPos},
    {"BuildingFindWaterPos",
     EN_RUN_READER,
     {Alias(kPosition), Alias(kPosition), kString},
     {kFalse},
     BuildingFindWaterPos},
    {"CreateBuildingGuard",
     EN_RUN_WORLD,
     {Alias(kBuilding), kString},
     {Number(-1)},
     CreateBuildingGuard},
    // the buildings of a dynasty and of the world
    {"CanBuildWorkshop", EN_RUN_READER, {Alias(kObject)}, {kFalse}, CanBuildWorkshop},
    {"GetMaxWorkshopCount", EN_RUN_READER, {Alias(kObject)}, {kFalse}, GetMaxWorkshopCount},
    {"DynastyGetBuildingCount",
     EN_RUN_READER,
     {Alias(kObject), kOptInt, kOptInt},
     {Number(0)},
     DynastyGetBuildingCount},
    {"DynastyGetBuildingCount2",
     EN_RUN_READER,
     {Alias(kObject)},
     {Number(0)},
     DynastyGetBuildingCount2},
    {"DynastyGetBuilding2",
     EN_RUN_READER,
     {Alias(kObject), kInt, kString},
     {kFalse},
     DynastyGetBuilding2},
    // The draw advances the world's generator: a world change.
    {"DynastyGetRandomBuilding",
     EN_RUN_WORLD,
     {Alias(kObject), kOptInt, kOptInt, kString},
     {kFalse},
     DynastyGetRandomBuilding},
    {"DynastyFindNewBuilding",
     EN_RUN_READER,
     {Alias(kObject), kOptInt, kString},
     {kFalse},
     DynastyFindNewBuilding},
    {"FindNearestBuilding",
     EN_RUN_READER,
     {Alias(kObject), kOptInt, kOptInt, kOptInt, kBool, kString},
     {kFalse},
     FindNearestBuilding},
};

}  // namespace

std::span<st_Function const> GetWorkplaceFunctions() {
  static std::vector<st_Function> const rows = [] {
    std::vector<st_Function> all(std::begin(kWorkplaceScriptFunctionsFunctions),
                                 std::end(kWorkplaceScriptFunctionsFunctions));
    std::span<st_Function const> const workers = GetWorkerFunctions();
    all.insert(all.end(), workers.begin(), workers.end());
    return all;
  }();
  return rows;
}

}  // namespace yarvo::orvelgameobjects::script
