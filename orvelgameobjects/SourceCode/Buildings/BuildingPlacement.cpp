// A building changing hands to a dynasty member: bought at its price, handed over for nothing,
// or given to its builder at the start.
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/BuildingInfo.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/HUDEvents.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SimBasics.h"
#include "orvelgameobjects/StatisticsCtrl.h"
#include "shellkit/LuaScript.h"
#include "BuildingShared.h"

namespace yarvo::orvelgameobjects {

namespace {

// The office whose holder earns a tenth of every purchase in the town.
constexpr int kPurchaseOfficeType = 9;
// At a price of 2500 the holder is credited 250; the buyer pays nothing on top.
constexpr float kPurchaseOfficeShare = 0.1f;
// These values equal what GetReligion returns for the two kinds of church.
constexpr int kReligionCatholic = 0;
constexpr int kReligionEvangelic = 1;

}  // namespace

// Takes payment, changes the owner and then brings everything that hangs on the owner into line.
// False is returned before any change of owner, when the buyer has no dynasty or cannot pay.
bool cl_Building::Buy(cl_Sim* buyer, en_BuyMode mode) {
  cl_Dynasty* dynasty = SimIsDynastySim(buyer) ? SimObject(buyer)->GetDynasty() : nullptr;
  if (!dynasty) return false;
  CreateWorkingtimeEvents();
  // Other modes skip both the price and the office holder's share.
  if (mode == BM_NORMAL) {
    int const price = BuildingGetBuyPrice();
    if (price > 0 && !dynasty->SpendMoney(static_cast<float>(price), "BuildingBought", false))
      return false;
    // The holder earns also from a purchase at no price.
    cl_Settlement* town = GetSettlement();
    cl_OfficeTree* tree = town ? town->GetOfficeTree() : nullptr;
    cl_Office* office = tree ? tree->GetOfficeByOfficeType(kPurchaseOfficeType) : nullptr;
    int const holderID = office ? office->GetHolderID() : -1;
    cl_OrvelObject* holder =
        holderID > 0 && m_pWorld ? SimObject(AsSim(m_pWorld->GetSimByID(holderID, true))) : nullptr;
    if (holder)
      holder->CreditMoney(kPurchaseOfficeShare * static_cast<float>(price), "OfficeIncome");
  }
  if (GetDynastyId() != dynasty->GetID()) Sell(mode, buyer);
  // Asked again because Sell may have altered the owner. When the building already belongs to the
  // buyer's dynasty, both steps are skipped and what follows merely settles the new owner sim.
  if (GetDynastyId() != dynasty->GetID()) {
    SetDynasty(dynasty);
    dynasty->AddBuilding(*this);
    RemoveFlags();
    if (!GetState(STATE_BUILDING)) Setup();
    // Defaults come first, since the branches below change single entries of them.
    m_AISettings = kDefaultAISettings;
    if (dynasty->IsComputer()) {
      dynasty->GetAI()->NotifyBuildingBought(this);
      // Entry 0 is one of the three that NotifyProductionStep wants set before it asks the labour
      // planner.
      m_AISettings[0] = 1;
    } else if (GetType() == EN_BUILDINGTYPE_ROBBER || GetType() == EN_BUILDINGTYPE_THIEF) {
      m_AISettings[1] = 0;
      m_AISettings[9] = 0;
    }
  }
  SetForSale(false);
  // The stored count was taken for the former owner's dynasty; -1 makes GetOpenCount count afresh.
  m_OpenCount = -1;
  if (m_iOwnerSimID != SimObject(buyer)->GetID()) SetOwnerSim(buyer);
  // A buyer who already has a home keeps it.
  if (SimObject(buyer)->GetHomeId() == -1 && GetClass() == EN_BUILDINGCLASS_LIVINGROOM)
    SimSetHome(buyer, this);
  cl_CharacterSystem const* character = SimCharacterSystem(buyer);
  // A buyer without character data counts as 0, so a Catholic church changes nothing for him and
  // an Evangelic one does.
  int const religion = character ? character->GetReligion() : 0;
  if (GetType() == EN_BUILDINGTYPE_CHURCH_CATH && religion != kReligionCatholic) {
    SimChangeReligionTo(buyer, static_cast<en_Religion>(kReligionCatholic), this);
  } else if (GetType() == EN_BUILDINGTYPE_CHURCH_EV && religion != kReligionEvangelic) {
    SimChangeReligionTo(buyer, static_cast<en_Religion>(kReligionEvangelic), this);
  }
  t_BuildingInfo const* info = GetInfo();
  // The script is scheduled for a physics frame, after the owner has been set above.
  if (info && !info->script.IsEmpty()) {
    RunScriptScheduled(info->script, "Run", nullptr, nullptr,
                       shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME);
  }
  if (yarvo::DynamicCast<cl_OrvelWorld>(GetWorld()) && cl_OrvelWorld::GetHud()) {
    cl_HUDGameEvent event(cl_HUDGameEvent::EN_TYPE_BUILDING_CHANGED);
    event.m_ObjectID = GetID();
    event.SendToHud();
  }
  if (cl_StatisticsCtrl* statistics = cl_StatisticsCtrl::Find())
    statistics->Add2ValueBuilding(dynasty->GetID());
  return true;
}

}  // namespace yarvo::orvelgameobjects
