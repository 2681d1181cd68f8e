// A town's servants: the town guard and the office holders' servants the town hall employs. One
// record per servant; every hour the town hires the missing and dismisses the unwanted.
#include <algorithm>
#include <set>
#include <vector>

#include "kernel/String.h"
#include "orvelgameobjects/AILabor.h"
#include "orvelgameobjects/AISquad.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"

namespace yarvo::orvelgameobjects {

namespace {

constexpr int kSettlementServantsTownHallType = 23;
constexpr int kGuardBuildingWorkers = 200;
// The town guard: one guard per 15 citizens, more with crime, two at least; profession 25.
constexpr char kGuardBehaviour[] = "EliteGuard";
constexpr uint32_t kGuardProfession = 25;
constexpr int kCitizensPerGuard = 15;
constexpr int kMinGuards = 2;
constexpr int kGuardsPerHire = 10;
constexpr int kOfficeHireLimit = 99;
constexpr int kExtraXP = 42;
// A servant's equipment piece, taken from the town's market.
constexpr int kServantItem = 61;
// A servant gains the experience of level 5 over 96 working hours.
constexpr int kServantXPLevel = 5;
constexpr float kServantXPShare = 0.010416667f;

uint32_t HashOf(char const* behaviour) {
  return kernel::cl_String(behaviour ? behaviour : "").GetHashCode();
}

cl_Sim* SimByID(playcore::cl_SimWorld* world, int id) {
  return world ? yarvo::DynamicCast<cl_Sim>(static_cast<cl_Root*>(world->GetObjectByID(id)))
               : nullptr;
}

}  // namespace

st_Servant const* cl_Settlement::GetServantInfo(int index) const {
  if (index < 0 || index >= GetServantCount()) return nullptr;
  return &m_Servants[static_cast<size_t>(index)];
}

cl_Building* cl_Settlement::GetGuardBuilding() {
  if (!m_GuardBuilding.Get()) {
    kernel::cl_CoreNode* buildings = GetBuildings();
    for (int i = 0; buildings && i < buildings->GetChildCnt(); ++i) {
      auto* building = yarvo::DynamicCast<cl_Building>(buildings->GetChildAt(i));
      if (!building || !building->GetInfo() ||
          building->GetInfo()->type != kSettlementServantsTownHallType)
        continue;
      if (building->GetState(STATE_DEAD) || building->GetState(STATE_DYING)) continue;
      m_GuardBuilding = building;
      break;
    }
  }
  cl_Building* guard = m_GuardBuilding.Get();
  if (guard) guard->SetMaxWorkers(kGuardBuildingWorkers);
  return guard;
}

cl_Sim* cl_Settlement::HireServant(char const* behaviour, unsigned profession, int /*officeID*/) {
  m_uPendingServantHash = HashOf(behaviour);
  m_uPendingServantProfession = profession;
  // Without a town hall nobody employs the servant.
  cl_Building* guard = GetGuardBuilding();
  if (!guard) return nullptr;
  kernel::cl_String reason;
  int const asProfession = static_cast<int>(profession);
  cl_AILabor* labor = m_pWorld ? m_pWorld->GetAILabor() : nullptr;
  cl_Sim* sim = labor ? labor->HireWorker(guard, this, asProfession, false, nullptr, reason)
                      : cl_AILabor::HireFromTown(guard, this, asProfession, false, nullptr, reason);
  // A candidate who refused is no servant.
  if (!sim || !reason.IsEmpty()) return nullptr;
  sim->SetStandardBehavior(behaviour);
  return sim;
}

bool cl_Settlement::AddServant(cl_Sim* sim) {
  if (!sim) return true;
  m_Servants.push_back(
      st_Servant{sim->GetID(), m_uPendingServantHash, m_uPendingServantProfession});
  if (cl_CharacterSystem* character = sim->GetCharacterSystem())
    character->SetXPPerWorkingHour(static_cast<float>(character->GetLevelXP(kServantXPLevel)) *
                                   kServantXPShare);
  if (cl_Inventory* equipment = sim->GetInventory(INVENTORY_EQUIPMENT)) {
    equipment->RemoveAllSlots();
    // The piece comes out of the market's stock: a market without one arms nobody.
    cl_Market* market = GetLocalMarket();
    if (market &&
        cl_Market::Transfer(nullptr, nullptr, market, INVENTORY_STD, INVENTORY_STD, kServantItem, 1,
                            false, nullptr, nullptr, true) == TRANSFER_SUCCESS)
      equipment->AddItems(kServantItem, 1, 0.0f);
  }
  return true;
}

bool cl_Settlement::RemoveServant(cl_Sim* sim) {
  if (!sim) return false;
  for (size_t i = 0; i < m_Servants.size(); ++i) {
    if (m_Servants[i].simID != sim->GetID()) continue;
    sim->SetServantDynasty(nullptr);
    m_Servants[i] = m_Servants.back();
    m_Servants.pop_back();
    if (cl_Inventory* equipment = sim->GetInventory(INVENTORY_EQUIPMENT))
      equipment->RemoveAllSlots();
    return true;
  }
  return false;
}

void cl_Settlement::SetOfficeServantCommander(unsigned profession, char const* behaviour,
                                              cl_Sim* commander) {
  cl_Dynasty* dynasty = commander ? commander->GetDynasty() : nullptr;
  uint32_t const hash = HashOf(behaviour);
  // Stopping a measure may change the records: the walk goes over a copy of the IDs.
  std::vector<int32_t> ids;
  for (st_Servant const& servant : m_Servants) {
    if (servant.profession == profession && servant.behaviourHash == hash)
      ids.push_back(servant.simID);
  }
  for (int32_t id : ids) {
    cl_Sim* sim = SimByID(m_pWorld, id);
    if (!sim) continue;
    sim->SetServantDynasty(dynasty);
    if (sim->GetState(STATE_IDLE)) sim->StopMeasure();
  }
}

cl_AISquad* cl_Settlement::GetSquad(cl_Sim* sim) {
  for (st_Servant const& servant : m_Servants) {
    cl_Sim* member = SimByID(m_pWorld, servant.simID);
    cl_AISquad* squad = member ? member->SquadGet() : nullptr;
    if (squad && squad->IsNeeded(sim) >= 0) return squad;
  }
  return nullptr;
}

void cl_Settlement::CheckOfficeServants() {
  cl_OfficeTree* tree = m_spOfficeTree;
  if (!tree) return;
  std::set<int32_t> kept;
  for (int pass = -1;; ++pass) {
    unsigned count = 0;
    char const* behaviour = nullptr;
    unsigned profession = 0;
    int officeID = -1;
    int xpLevel = 1;
    int hireLimit = kOfficeHireLimit;
    if (pass < 0) {
      int const citizens = GetRealCitizenCount();
      int const guards = (citizens / kCitizensPerGuard) * (m_iCrimeRate + 100) / 100 + kMinGuards;
      count = static_cast<unsigned>(std::max(guards, 0));
      behaviour = kGuardBehaviour;
      profession = kGuardProfession;
      xpLevel = m_eCityLevel;
      hireLimit = guards / kGuardsPerHire + 1;
    } else if (!tree->GetOfficeServantInfo(static_cast<unsigned>(pass), count, behaviour,
                                           profession, officeID)) {
      break;
    }

    cl_Dynasty* commander = nullptr;
    auto* office = m_pWorld ? yarvo::DynamicCast<cl_Office>(
                                  static_cast<cl_Root*>(m_pWorld->GetObjectByID(officeID)))
                            : nullptr;
    if (cl_Sim* holder = office ? SimByID(m_pWorld, office->GetHolderID()) : nullptr)
      commander = holder->GetDynasty();
    if (!behaviour || !*behaviour || count == 0) continue;
    uint32_t const hash = HashOf(behaviour);

    // The servants there are stay, and follow the commander.
    for (st_Servant const& servant : m_Servants) {
      if (count == 0) break;
      if (servant.profession != profession || servant.behaviourHash != hash) continue;
      cl_Sim* sim = SimByID(m_pWorld, servant.simID);
      if (!sim) continue;
      if (sim->GetServantDynasty() != commander) sim->SetServantDynasty(commander);
      kept.insert(servant.simID);
      --count;
    }

    // Every attempt counts, a failed one too: a town that finds nobody tries again next hour.
    for (unsigned attempt = 0; attempt < count; ++attempt) {
      cl_Sim* sim = HireServant(behaviour, profession, officeID);
      if (!sim) continue;
      cl_CharacterSystem* character = sim->GetCharacterSystem();
      if (xpLevel > 1 && character) {
        int const cap = character->GetLevelCap();
        if (xpLevel >= cap) xpLevel = cap;
        character->IncrementXP(static_cast<float>(character->GetLevelXP(xpLevel - 1) + kExtraXP));
      }
      kept.insert(sim->GetID());
      if (sim->GetServantDynasty() != commander) sim->SetServantDynasty(commander);
      sim->SetEndlessMoney(true);
      if (--hireLimit < 1) break;
    }
  }

  // The guard stays whatever the passes wanted: only the town hall dismisses it.
  for (size_t i = 0; i < m_Servants.size();) {
    st_Servant const servant = m_Servants[i];
    if (servant.profession == kGuardProfession || kept.count(servant.simID) != 0) {
      ++i;
      continue;
    }
    cl_Sim* sim = SimByID(m_pWorld, servant.simID);
    if (!sim) {
      // The record moved into this place is looked at in the next hour's check.
      m_Servants[i] = m_Servants.back();
      m_Servants.pop_back();
      ++i;
      continue;
    }
    if (sim->Fire(false)) {
      sim->SetEndlessMoney(false);
      // Firing removed the record through the town hall; a record that stayed is passed over,
      // so that the walk ends.
      if (i < m_Servants.size() && m_Servants[i].simID == servant.simID) ++i;
    } else {
      ++i;
    }
  }
}

}  // namespace yarvo::orvelgameobjects
