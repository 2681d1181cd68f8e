// A building changing hands to a dynasty member: the world's construction hands every new
// building to its builder this way (at the start, without payment).
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/HUDEvents.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Sim.h"
#include "shellkit/LuaScript.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

namespace {
constexpr t_AISettings kDefaultAISettings = {0, 1, 1, 1, 1, 2, 2, 2, 1, 1, 1, 1, 2, 1, 2};
}  // namespace

bool cl_Building::Buy(cl_Sim* buyer, en_BuyMode mode) {
  cl_Dynasty* dynasty = buyer && buyer->IsDynastySim() ? buyer->GetDynasty() : nullptr;
  if (!dynasty) return false;
  CreateWorkingtimeEvents();
  if (mode == BM_NORMAL) {
    // Buying at the price belongs to the building economy, which this build lacks: nothing is
    // handed over for free instead.
    services::cl_LogSystem::GetInstance()->LogError("cl_Building::Buy: %s cannot be bought at its price in this build",
                                                    GetName() ? GetName() : "");
    return false;
  }
  if (GetDynastyId() != dynasty->GetID()) Sell(mode, buyer);
  if (GetDynastyId() != dynasty->GetID()) {
    SetDynasty(dynasty);
    dynasty->AddBuilding(*this);
    RemoveFlags();
    if (!GetState(STATE_BUILDING)) Setup();
    m_AISettings = kDefaultAISettings;
    if (dynasty->IsComputer()) {
      m_AISettings[0] = 1;
    } else if (GetType() == EN_BUILDINGTYPE_ROBBER || GetType() == EN_BUILDINGTYPE_THIEF) {
      m_AISettings[1] = 0;
      m_AISettings[9] = 0;
    }
  }
  SetForSale(false);
  m_OpenCount = -1;
  if (m_iOwnerSimID != buyer->GetID()) SetOwnerSim(buyer);
  if (buyer->GetHomeId() == -1 && GetClass() == EN_BUILDINGCLASS_LIVINGROOM) buyer->SetHome(this);
  t_BuildingInfo const* info = GetInfo();
  if (info && !info->script.IsEmpty()) {
    RunScriptScheduled(info->script, "Run", nullptr, nullptr, shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME);
  }
  if (yarvo::DynamicCast<cl_OrvelWorld>(GetWorld()) && cl_OrvelWorld::GetHud()) {
    cl_HUDGameEvent event(cl_HUDGameEvent::EN_TYPE_BUILDING_CHANGED);
    event.m_ObjectID = GetID();
    event.SendToHud();
  }
  return true;
}

}  // namespace yarvo::orvelgameobjects
