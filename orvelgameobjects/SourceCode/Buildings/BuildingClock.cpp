// The building on the lockstep: the orders of cl_BuildingCommand, the world clock's minute,
// five-minute and hour calls, the working hours, and the repair translator of its materials.
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "kernel/ClassRegistrar.h"
#include "kernel/CoreNode.h"
#include "orvelgameobjects/AILabor.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/BuildingCommands.h"
#include "orvelgameobjects/BuildingRepairTranslator.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/LightManager.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/Terrain.h"
#include "orvelgameobjects/WorldPrepare.h"
#include "services/Log.h"
#include "services/PerfLog.h"
#include "services/SyncLogger.h"
#include "../World/KindOfName.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_BuildingRepairTranslator, drawcore::i_MaterialTranslatorCB, 0)

namespace {

// The measure a damaged building repairs itself with; while it waits to repeat, no new repair.
constexpr int kRepairMeasure = 740;
// A share of full health: at 0.85 a repair may start, at exactly 0.9 it may not.
constexpr float kRepairBelow = 0.9f;
// The synchronisation log's entry of a building that dies.
constexpr int kSyncKindDeath = 1;
constexpr int kSyncLineDeath = 430;
constexpr char kLightIntensity[] = "Intensity";

}  // namespace

// ---- orders

bool cl_Building::ProcessCommand(playcore::cl_SimCommand& command) {
  // Only the order class itself: a class derived from it carries orders of its own.
  if (command.GetCreateStruct() != &cl_BuildingCommand::m_cs)
    return cl_OrvelObject::ProcessCommand(command);
  // The exact class was compared above, so the static cast matches the object.
  auto& order = static_cast<cl_BuildingCommand&>(command);
  uint32_t const param = order.m_Param;
  switch (order.m_Code) {
    case cl_BuildingCommand::EN_CODE_BUILD_UPGRADE:
      BuildUpgrade(static_cast<int>(param), true);
      break;
    case cl_BuildingCommand::EN_CODE_BUY_CART:
      // Only success writes the result here; a refused purchase leaves m_bResult as it came. The
      // sale below writes it either way.
      if (BuyCart(static_cast<int>(param), true)) order.m_bResult = true;
      break;
    case cl_BuildingCommand::EN_CODE_SELL_CART: {
      // The cart is looked up by ID when the order is carried out. An ID that is unknown or names
      // something other than a cart ends as a false result.
      auto* cart =
          m_pWorld ? yarvo::DynamicCast<cl_Cart>(m_pWorld->GetObjectByID(static_cast<int>(param)))
                   : nullptr;
      order.m_bResult = cart && SellCart(cart, true);
      break;
    }
    case cl_BuildingCommand::EN_CODE_NONE:
      break;
    case cl_BuildingCommand::EN_CODE_CREDIT_OFFERS:
      CreditGenerateOffer(static_cast<int>(param));
      break;
    case cl_BuildingCommand::EN_CODE_TAKE_CREDIT: {
      int sim = 0, number = 0;
      if (order.GetValueInt(cl_BuildingCommand::kSimID, sim) &&
          order.GetValueInt(cl_BuildingCommand::kCreditNumber, number)) {
        // This order returns the outcome of CreditTake itself and doesn't reach the base class. If
        // either property is missing, no credit is taken and the base call at the end follows.
        return CreditTake(sim, number);
      }
      break;
    }
    case cl_BuildingCommand::EN_CODE_VIEW_OPEN:
      // Views are counted, so the rooms stay viewed until the last view closes: after two opens
      // and one close the count is 1 and nothing is switched off.
      ++m_PhysicsViewCount;
      SetRoomsPhysicViewed(true);
      break;
    case cl_BuildingCommand::EN_CODE_VIEW_CLOSE:
      // A close without an open view changes nothing: a count below 0 would keep the next
      // open view from switching the rooms on.
      if (m_PhysicsViewCount > 0 && --m_PhysicsViewCount == 0) SetRoomsPhysicViewed(false);
      break;
    case cl_BuildingCommand::EN_CODE_AI_SETTING: {
      // The low 8 bits hold the value, the bits above them the index: 0x0305 sets entry 3 to 5. An
      // index past the end is ignored.
      uint32_t const index = param >> 8;
      if (index < m_AISettings.size()) m_AISettings[index] = static_cast<uint8_t>(param & 0xFF);
      break;
    }
    default:
      break;
  }
  return cl_OrvelObject::ProcessCommand(command);
}

bool cl_Building::ProcessDirectCommand(playcore::cl_Command& command) {
  return !IsKindOfName(&command, "cl_ScheduleCommand");
}

// A missing rooms node means there is nothing to switch, and children that are no rooms are passed
// over.
void cl_Building::SetRoomsPhysicViewed(bool viewed) {
  kernel::cl_CoreNode* rooms = GetRoomsNode();
  for (int i = 0; rooms && i < rooms->GetChildCnt(); ++i) {
    if (auto* room = yarvo::DynamicCast<cl_Room>(rooms->GetChildAt(i)))
      room->SetPhysicViewed(viewed);
  }
}

// ---- the clock

void cl_Building::PingMinute() {
  PERFORMACELOGGER("PM_Building");
  cl_OrvelObject::PingMinute();
  // Sims are only checked in a building with a positive dynasty ID; otherwise everyone stays.
  if (GetDynastyId() <= 0) return;
  kernel::cl_CoreNode* sims = GetSimsNode();
  if (!sims) return;
  // A sim that leaves changes the links: collect first.
  std::vector<cl_SmartPointer<cl_Sim>> expelled;
  for (int i = 0; i < sims->GetLinkCnt(); ++i) {
    auto* sim = yarvo::DynamicCast<cl_Sim>(sims->GetLinkAt(i));
    if (sim && !CanStay(sim)) expelled.push_back(sim);
  }
  // The smart pointers keep each collected sim alive while the state changes of those before it
  // take effect.
  for (cl_Sim* sim : expelled) sim->SetState(STATE_EXPEL, true);
}

void cl_Building::Ping5Minutes() {
  cl_OrvelObject::Ping5Minutes();
  // The countdown acts once, on the step from 1 to 0: a value of 3 makes the buyer on the third
  // call. At 0 it rests.
  if (m_SaleCountdown > 0 && --m_SaleCountdown == 0) MakeShadowBuyer();
  RespawnFunctionNPCs();
  if (GetClass() == EN_BUILDINGCLASS_WORKSHOP && m_pWorld && GetDynastyId() != -1) ProductionStep();
  if (m_spLight1 || m_spLight2) UpdateLights();
  // Cleared only after ProductionStep, which reads the flag to decide whether to ask for more
  // inventory space.
  m_bSpaceBlocked = false;
}

void cl_Building::MakeShadowBuyer() {
  st_ObjectCreateStruct* cs = cl_ClassRegistrar::FindCreateStruct("cl_WorldPrepare");
  cl_Root* made = cs && cs->m_CreateFunc ? cs->m_CreateFunc() : nullptr;
  // From here the preparer is deleted on every way out. If the cast gives null, the made object
  // isn't owned by it and has to be deleted by hand below.
  std::unique_ptr<cl_WorldPrepare> preparer(yarvo::DynamicCast<cl_WorldPrepare>(made));
  if (!preparer) {
    delete made;
    services::cl_LogSystem::GetInstance()->LogWarning(
        "#W cl_Building: no cl_WorldPrepare in this build; %s stays for sale without a buyer",
        GetName() ? GetName() : "");
    return;
  }
  preparer->Init(m_pWorld);
  preparer->CreateShadowDynasty(GetSettlement(), this);
}

// Sorts the producing workers by item and hands each group to NotifyProductionStep. The step
// counts are set to zero beforehand, so they start afresh with each call.
void cl_Building::ProductionStep() {
  m_bProduced = false;
  for (auto& [item, production] : m_Productions) production.m_Steps = 0;
  std::vector<cl_Sim*> workers;
  GetAllWorkers(workers);
  bool const working = IsWorkingTime(-1);
  // Ascending item IDs; each group in the order of the workers.
  std::map<int, std::vector<cl_Sim*>> groups;
  for (cl_Sim* sim : workers) {
    // An item ID below 1 means the sim has nothing to produce. A sim whose working place is
    // another building doesn't count here, even if it is listed as a worker.
    if (!sim || sim->GetProduceItemID() < 1 || !sim->IsProducing() ||
        sim->GetWorkingPlaceId() != GetID())
      continue;
    // Sims of a dynasty also produce outside the working hours; the others only within them.
    if (!sim->IsDynastySim() && !working) continue;
    groups[sim->GetProduceItemID()].push_back(sim);
  }
  for (auto const& [item, group] : groups) NotifyProductionStep(item, group);
  // Space is only asked for when no production is left after the step. A blocked flag is enough
  // for that, and so is a standard inventory without free slots.
  if (!m_Productions.empty()) return;
  cl_Inventory* stock = cl_OrvelObject::GetInventory(INVENTORY_STD);
  if (m_bSpaceBlocked || (stock && stock->GetFreeSlots() == 0)) {
    if (cl_AILabor* labor = m_pWorld->GetAILabor()) labor->NeedMoreInventorySpace(this);
  }
}

void cl_Building::SetLightIntensity(float intensity) {
  if (m_spLight1) m_spLight1->SetValueFloat(kLightIntensity, intensity);
  if (m_spLight2) m_spLight2->SetValueFloat(kLightIntensity, intensity);
}

// A small state machine over m_bLightsLit. The sun factor plus this building's own offset gives
// the level, so buildings with different offsets switch at different times. Without a terrain or
// light manager the lights stay as they are.
void cl_Building::UpdateLights() {
  auto* terrain = m_pWorld ? yarvo::DynamicCast<cl_Terrain>(m_pWorld->GetTerrain()) : nullptr;
  cl_LightManager* lights = terrain ? terrain->GetLightManager() : nullptr;
  if (!lights) return;
  float const level =
      lights->GetSunFactor(m_pWorld->Season(), m_pWorld->Hour(), m_pWorld->Minute()) +
      m_fLightOffset;
  bool const underConstruction = GetState(STATE_BUILDING);
  if (!m_bLightsLit) {
    if (underConstruction) return;
    // Outside 0 to 1 the lights go fully on and count as lit. Between 0.9 and 1 they only ramp up:
    // a level of 0.95 gives (0.95 - 0.9) * 10 = 0.5.
    if (level < 0.0f || level > 1.0f) {
      SetLightIntensity(1.0f);
      m_bLightsLit = true;
    } else if (level > 0.9f) {
      // Dusk: the lights come up before they count as lit.
      SetLightIntensity((level - 0.9f) * 10.0f);
    }
    return;
  }
  // Daylight or construction work switches the lights off at once. At dawn they stay lit while
  // fading: a level of 0.05 gives 0.5, one of 0.02 gives 0.8.
  if (underConstruction || (level > 0.1f && level < 1.0f)) {
    SetLightIntensity(0.0f);
    m_bLightsLit = false;
  } else if (level > 0.0f && level <= 0.1f) {
    // Dawn: the lights fade out.
    SetLightIntensity((0.1f - level) * 10.0f);
  }
}

void cl_Building::PingHour() {
  if (!IsReady()) return;
  ProcessStatus();
  t_BuildingInfo const* info = GetInfo();
  if (info && !info->script.IsEmpty())
    RunScriptUnscheduled(info->script, "PingHour", nullptr, nullptr);
}

void cl_Building::ProcessStatus() {
  int const cls = GetClass();
  // Living rooms, workshops and buildable resources never start a repair here, but the health
  // check below still applies to them.
  if (cls != EN_BUILDINGCLASS_LIVINGROOM && cls != EN_BUILDINGCLASS_WORKSHOP &&
      GetType() != EN_BUILDINGTYPE_BUILDABLERESOURCE) {
    int total = 0;
    bool const busy = GetState(STATE_LEVELINGUP) || GetState(STATE_DEAD) ||
                      GetState(STATE_BURNING) || GetState(STATE_FIGHTING) ||
                      GetState(STATE_REPAIRING);
    // Three things must hold together: health under the limit, no waiting time left on the repair
    // measure, and none of the states in busy.
    if (GetHPRelative() < kRepairBelow &&
        GetMeasureRepeat(kRepairMeasure, total, nullptr, false) <= 0 && !busy) {
      SetState(STATE_REPAIRING, true);
    }
  }
  if (GetHP() <= 0.0f) {
    services::cl_SyncLogger* log = services::cl_SyncLogger::GetInstance();
    if (log && log->IsActive()) log->AddLog(kSyncKindDeath, GetID(), "Building", kSyncLineDeath);
    SetState(STATE_DEAD, true);
  }
}

// ---- working hours

void cl_Building::CreateWorkingtimeEvents() {
  // A type without a profession keeps the working hours it already has.
  t_BuildingTypeInfo const* type = cl_OrvelWorld::GetBuildingTypeInfo(en_BuildingType(GetType()));
  if (!type || type->professionid == 0) return;
  int const hours = cl_OrvelWorld::ProfessionGetWorkingTime(type->professionid);
  if (hours < 24) {
    m_WorkingStart = cl_OrvelWorld::ProfessionGetWorkingStart(type->professionid);
    // The end is the first hour after work: a start of 6 with 12 hours ends at 18, so 17 is the
    // last working hour.
    m_WorkingEnd = m_WorkingStart + hours;
  } else {
    // Always working: the end lies beyond every hour.
    m_WorkingStart = 0;
    m_WorkingEnd = 25;
  }
}

// The value -1 asks for the world's current hour and is not wrapped to 23. Without a world it
// counts as hour 0.
bool cl_Building::IsWorkingTime(int hour) {
  if (hour == -1) {
    hour = m_pWorld ? m_pWorld->Hour() : 0;
  } else {
    // The second modulo brings negative hours into range: -3 becomes 21, while 26 becomes 2.
    hour = ((hour % 24) + 24) % 24;
  }
  return m_WorkingStart <= hour && hour < m_WorkingEnd;
}

// ---- the repair translator

namespace {
// The materials that stay opaque while the building is repaired, and the one that blends.
constexpr char const* kOpaqueMaterials[] = {
    "BUILDING_COLOR", "BUILDING_LIGHT",    "BUILDING_LIGHT2", "BUILDING_COLOR2",
    "BUILDING_STD",   "BUILDING_SPECULAR", "BUILDING_NOSNOW"};
constexpr char kAlphaMaterial[] = "BUILDING_ALPHA";
}  // namespace

// The work is done through the three features; the return value is false on every path, also for a
// material that was changed. Unknown or unnamed materials stay untouched.
bool cl_BuildingRepairTranslator::Translate(drawcore::i_TranslatedMaterial* material) {
  char const* name = material ? material->GetMaterialName() : nullptr;
  if (!name) return false;
  std::string_view const text(name);
  bool const alpha = text == kAlphaMaterial;
  bool opaque = false;
  // The names are compared by content through string_view, as comparing the pointers would only
  // match identical addresses.
  for (char const* known : kOpaqueMaterials) opaque = opaque || text == known;
  if (!alpha && !opaque) return false;
  material->SetFeature1(1);
  material->SetFeature2(1);
  material->SetFeature3(alpha ? 1 : 0);
  return false;
}

}  // namespace yarvo::orvelgameobjects
