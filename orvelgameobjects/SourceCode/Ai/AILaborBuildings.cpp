// The labour planner's hourly pass: new workshops, workers, repairs, upgrades and level-ups.
#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/Array.h"
#include "orvelgameobjects/AI.h"
#include "orvelgameobjects/AILabor.h"
#include "orvelgameobjects/AIMeasure.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/BuildingInfo.h"
#include "orvelgameobjects/BuildingPlacement.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/ItemInfo.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/Measure.h"

namespace yarvo::orvelgameobjects {

namespace {
char const kAILaborBuildingsSyncFile[] = "AILaborBuildings.cpp";
constexpr int kMaxWorkshops = 6;
constexpr float kNewBuildingMoney = 2500.0f;
constexpr float kForcedSaleCash = 2000.0f;
constexpr int kFreeUpgradePasses = 10;
constexpr size_t kHistoryKeep = 24;
constexpr size_t kHistoryDrop = 12;

bool IsGatherer(int type) {
  return type == EN_BUILDINGTYPE_FARM || type == EN_BUILDINGTYPE_MINE ||
         type == EN_BUILDINGTYPE_RANGERHUT;
}

bool IsUpgrading(cl_Building const& building) { return building.GetStateImpact("upgrading") != 0; }

// The reserve per workshop that the setting "Budget" keeps.
float BudgetReserve(int setting) {
  switch (setting) {
    case 1:
      return 2000.0f;
    case 2:
      return 1000.0f;
    case 3:
      return 500.0f;
    default:
      return 0.0f;
  }
}

int FavorThreshold(int setting) {
  switch (setting) {
    case 0:
      return 35;
    case 1:
      return 45;
    case 2:
      return 55;
    default:
      return 0;
  }
}

bool LevelFits(int level, int quality) {
  switch (quality) {
    case 0:
      return level < 7;
    case 1:
      return level == 3 || level == 4;
    case 2:
      return level == 5 || level == 6;
    default:
      return false;
  }
}
}  // namespace

cl_AI* cl_AILabor::Driver() const {
  return m_pOrvelWorld ? yarvo::DynamicCast<cl_AI>(m_pOrvelWorld->GetAI()) : nullptr;
}

bool cl_AILabor::IsDriverPaused() const {
  cl_AI const* driver = Driver();
  return driver && driver->IsPaused();
}

playcore::cl_AITree* cl_AILabor::FindPlanningTree(kernel::cl_String const& name) const {
  cl_AI* driver = Driver();
  return driver ? driver->GetPlanningTree(name) : nullptr;
}

// ---- the hourly pass

void cl_AILabor::PingHour() {
  if (IsDriverPaused() || !m_pOrvelWorld) return;
  cl_OrvelWorld::t_OrvelObjectList* dynasties =
      m_pOrvelWorld->GetOrvelObjectsExact(cl_Dynasty::m_cs);
  if (!dynasties) return;
  // A purchase may add to the list: walk a copy.
  std::vector<cl_OrvelObject*> const list = *dynasties;
  for (cl_OrvelObject* object : list) {
    auto* dynasty = yarvo::DynamicCast<cl_Dynasty>(object);
    if (!dynasty || !dynasty->GetBuildingNode()) continue;
    if (dynasty->IsComputer() && !dynasty->IsShadowDynasty()) ProcessNewBuilding(dynasty);
    for (cl_Building* building : dynasty->Buildings()) {
      if (!building->IsReady()) continue;
      UpdatePriceIndex(building);
      t_AISettings const settings = building->GetAISettings();
      if (!settings[AIS_ENABLE]) continue;
      if (!dynasty->IsComputer()) {
        if (building->GetClass() != EN_BUILDINGCLASS_WORKSHOP) continue;
        int const cost = 7 * (settings[AIS_BUYSELL] + settings[AIS_PRODUCE]) +
                         2 * (settings[AIS_WORKERS] + 2 * settings[AIS_BUDGET]);
        dynasty->SpendMoney(static_cast<float>(cost), "CostAdministration", false);
      }
      if (building->GetClass() == EN_BUILDINGCLASS_WORKSHOP &&
          building->GetMoney() < kForcedSaleCash) {
        SellGoodsForcebly(building);
      }
      m_HireWish = 0;
      ProcessWorker(building, settings);
      CheckForWorkers(building, settings);
      CheckForUpgrades(building, settings);
      CheckTransportCapacity(building, settings);
    }
  }
}

// ---- new workshops

bool cl_AILabor::ProcessNewBuilding(cl_Dynasty* dynasty) {
  if (!dynasty) return false;
  if (dynasty->GetBuildingCount(EN_BUILDINGCLASS_WORKSHOP, -1, nullptr) >= kMaxWorkshops)
    return false;
  if (dynasty->GetMoney() < kNewBuildingMoney) return false;
  return FindNewBuilding(dynasty, BM_NORMAL) != nullptr;
}

cl_Building* cl_AILabor::FindNewBuilding(cl_Dynasty* dynasty, en_BuyMode mode) {
  if (!dynasty || !m_pOrvelWorld || !dynasty->CanBuildWorkshop()) return nullptr;
  int best = -1;
  cl_Building* bestBuilding = nullptr;
  cl_Sim* bestMember = nullptr;
  t_BuildBuilding plot;
  bool havePlot = false;
  for (int m = 0; m < dynasty->GetMemberCount(); ++m) {
    cl_Sim* member = dynasty->GetMember(m);
    cl_Settlement* town = member ? member->GetSettlement() : nullptr;
    if (!town) continue;
    int const cls = static_cast<int>(member->GetClass());
    cl_CharacterSystem* character = member->GetCharacterSystem();
    int const religion = character ? character->GetReligion() : -1;
    std::vector<cl_Building*> forSale;
    town->GetBuildings(EN_BUILDINGCLASS_WORKSHOP, 0, -1, -1, FILTER_IS_BUYABLE, forSale);
    for (cl_Building* building : forSale) {
      if (building->GetCharacterClassType() != cls) continue;
      if (building->GetReligion() != -1 && building->GetReligion() != religion) continue;
      int const value = GetBuildingValue(dynasty, town, building->GetType());
      if (best == -1 || value > best) {
        best = value;
        bestBuilding = building;
        bestMember = member;
      }
    }
    std::vector<int> protos;
    m_pOrvelWorld->FindBuildingProtos(static_cast<en_CharacterClassType>(cls), 1, -1,
                                      static_cast<en_Religion>(religion), protos);
    for (int proto : protos) {
      t_BuildingInfo const* info = cl_OrvelWorld::GetBuildingInfo(proto);
      if (!info) continue;
      int const value = GetBuildingValue(dynasty, town, info->type);
      if (value <= 0 || (best != -1 && value <= best)) continue;
      t_BuildBuilding order;
      if (!town->FindBuildingPosition(dynasty, proto, nullptr, order)) continue;
      plot = order;
      havePlot = true;
      bestBuilding = nullptr;
      best = value;
      bestMember = member;
    }
  }
  if (!bestMember) return nullptr;
  if (bestBuilding) return bestBuilding->Buy(bestMember, mode) ? bestBuilding : nullptr;
  if (!havePlot) return nullptr;
  return m_pOrvelWorld->BuildNewBuilding(plot, bestMember, mode == BM_NORMAL);
}

int cl_AILabor::GetBuildingValue(cl_Dynasty* dynasty, cl_Settlement* settlement, int type) {
  if (!dynasty || !settlement) return 0;
  int const n = settlement->GetBuildingsCount(EN_BUILDINGCLASS_WORKSHOP, type, -1, -1,
                                              FILTER_HAS_DYNASTY, false);
  int const level = static_cast<int>(settlement->GetCityLevel());
  int const cap = level >= 0 && level <= 3 ? 1 : level >= 4 && level <= 6 ? 2 : 0;
  int const own = dynasty->GetBuildingCount(-1, type, settlement);
  int value = 0;
  if (IsGatherer(type)) {
    value = own > 1 || n > cap + 1 ? 0 : 10 * (5 - n);
  } else {
    value = own > 0 || n > cap ? 0 : 10 * (5 - n);
  }
  if (type == EN_BUILDINGTYPE_ROBBER || type == EN_BUILDINGTYPE_THIEF) value -= 5;
  return value;
}

// ---- workers

int cl_AILabor::Fill(cl_Building* building, cl_Settlement* settlement) {
  if (!building || building->GetClass() != EN_BUILDINGCLASS_WORKSHOP) return -1;
  if (!settlement) settlement = building->GetSettlement();
  if (!settlement) return -1;
  int profession = 0;
  int places = 0;
  GetProfessionAndCount(building, profession, places);
  int target = 1;
  cl_OrvelWorld* world =
      m_pOrvelWorld ? m_pOrvelWorld : yarvo::DynamicCast<cl_OrvelWorld>(building->GetWorld());
  if (building->GetDynasty() && building->GetLevel() > 1 && world &&
      world->GetGametime() == world->GetStarttime()) {
    for (int pass = 0; pass < kFreeUpgradePasses; ++pass) {
      kernel::cl_Array<cl_Building::st_UpgradeInfo const*> upgrades;
      building->GetUpgradeList(upgrades);
      bool bought = false;
      for (int i = 0; i < upgrades.GetSize(); ++i) {
        if (static_cast<int>(upgrades[i]->level) < building->GetLevel() &&
            building->BuildUpgrade(upgrades[i]->ID, false)) {
          bought = true;
        }
      }
      if (!bought) break;
    }
    kernel::cl_Array<cl_Building::st_UpgradeInfo const*> rest;
    building->GetUpgradeList(rest);
    for (int i = 0; i < rest.GetSize(); ++i) {
      if (world->WorldRand(100, kAILaborBuildingsSyncFile, __LINE__) < 50)
        building->BuildUpgrade(rest[i]->ID, false);
    }
    target = std::max(1, static_cast<int>(static_cast<float>(places) * 0.75f));
  }
  int hired = 0;
  while (building->GetPeopleCount() < target) {
    cl_Sim* candidate = settlement->FindWorker(building, profession, 1, nullptr);
    if (!candidate) break;
    if (candidate->Hire(building, profession, false, nullptr)) break;
    ++hired;
  }
  return hired;
}

bool cl_AILabor::FireWorker(cl_Building* building) {
  if (!building || !m_pOrvelWorld) return false;
  kernel::cl_CoreNode* people = building->GetPeopleNode();
  cl_Sim* chosen = nullptr;
  float lowest = 0.0f;
  for (int i = 0; people && i < people->GetLinkCnt(); ++i) {
    auto* sim = yarvo::DynamicCast<cl_Sim>(people->GetLinkAt(i));
    if (!sim) continue;
    float const draw = m_pOrvelWorld->WorldRandf(10.0f, kAILaborBuildingsSyncFile, __LINE__);
    if (!chosen || draw < lowest) {
      chosen = sim;
      lowest = draw;
    }
  }
  return chosen && chosen->Fire(true);
}

int cl_AILabor::GetTrend(std::vector<float> const& history) {
  size_t const n = history.size();
  if (n == 0) return 0;
  size_t const half = n / 2;
  float first = 0.0f;
  float last = 0.0f;
  for (size_t i = 0; i < half; ++i) {
    first += history[i];
    last += history[n - 1 - i];
  }
  if (n % 2 == 1) {
    first += history[half] * 0.5f;
    last += history[half] * 0.5f;
  }
  auto const [lo, hi] = std::minmax_element(history.begin(), history.end());
  float const d = last - first;
  float const scale = (*hi - *lo) * static_cast<float>(n) * 0.5f;
  float const size = std::fabs(d);
  if (scale < 0.001f || size < 0.001f) return 0;
  int trend = 0;
  if (size > 1.732f * scale) {
    trend = 3;
  } else if (size > 0.5774f * scale) {
    trend = 2;
  } else if (size > 0.1763f * scale) {
    trend = 1;
  }
  return d < 0.0f ? -trend : trend;
}

void cl_AILabor::ProcessWorker(cl_Building* building, t_AISettings const& settings) {
  if (!building || !settings[AIS_WORKERS]) return;
  int const people = building->GetPeopleCount();
  if (people == 0) {
    m_HireWish = 1;
    return;
  }
  if (building->GetCharacterClassType() == 4) {
    if (people < building->GetMaxWorkers()) m_HireWish = 1;
    return;
  }
  std::vector<float>& history = GetStatistic(building).m_PriceIndex;
  if (history.size() < 3) return;
  float sum = 0.0f;
  for (float value : history) sum += value;
  float const average = sum / static_cast<float>(history.size());
  int const trend = GetTrend(history);
  if (history.size() > kHistoryKeep) history.erase(history.begin(), history.begin() + kHistoryDrop);
  if (trend >= 0 && average >= 0.7f + 0.1f * static_cast<float>(3 - trend)) {
    m_HireWish = trend / 2 + 1;
    return;
  }
  if (trend > 0) return;
  if (people > 1 &&
      average <= 0.75f - 0.1f * static_cast<float>(trend) - 0.1f * static_cast<float>(people)) {
    if (FireWorker(building)) GetStatistic(building).m_PriceIndex.clear();
  }
}

void cl_AILabor::CheckForWorkers(cl_Building* building, t_AISettings const& settings) {
  m_bNoRoom = false;
  if (!building || !settings[AIS_WORKERS] || m_HireWish < 1) return;
  cl_Settlement* town = building->GetSettlement();
  cl_Dynasty* dynasty = building->GetDynasty();
  if (!town || !dynasty) return;
  int profession = 0;
  int places = 0;
  GetProfessionAndCount(building, profession, places);
  std::vector<cl_OrvelObject*> candidates;
  town->FindWorker(dynasty, profession, -1, &candidates);
  if (candidates.empty()) return;
  int people = building->GetPeopleCount();
  int const threshold = FavorThreshold(settings[AIS_WORKERS_FAVOR]);
  for (; m_HireWish >= 1; --m_HireWish) {
    if (people >= places) {
      m_bNoRoom = true;
      continue;
    }
    cl_Sim* winner = nullptr;
    int bestScore = 0;
    size_t winnerAt = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
      auto* sim = yarvo::DynamicCast<cl_Sim>(candidates[i]);
      cl_CharacterSystem* character = sim ? sim->GetCharacterSystem() : nullptr;
      if (!character || character->GetFavor(*dynasty) < threshold) continue;
      int const score = LevelFits(sim->GetLevel(), settings[AIS_WORKERS_QUALITY]) ? 10 : 5;
      if (score > bestScore) {
        bestScore = score;
        winner = sim;
        winnerAt = i;
      }
    }
    if (!winner) break;
    char const* refusal = winner->Hire(building, profession, true, nullptr);
    if (refusal && *refusal) break;
    candidates.erase(candidates.begin() + static_cast<long>(winnerAt));
    GetStatistic(building).m_PriceIndex.clear();
    ++people;
  }
}

bool cl_AILabor::GetProfessionAndCount(cl_Building* building, int& profession, int& count) {
  count = building ? building->GetMaxWorkers() : 0;
  profession = building ? building->GetProfession() : 0;
  return true;
}

// ---- upgrades, repairs and level-ups

namespace {

// The upgrade the budget buys with the best rating above 0 (the first of equal ones), null for a
// building without dynasty or when none fits; `count` says how many upgrades rate above 0.
template <class Rate>
cl_Building::st_UpgradeInfo const* BestAffordableUpgrade(cl_Building* building, float budget,
                                                         int& count, Rate&& rate) {
  count = 0;
  cl_Dynasty* dynasty = building ? building->GetDynasty() : nullptr;
  if (!dynasty) return nullptr;
  kernel::cl_Array<cl_Building::st_UpgradeInfo const*> upgrades;
  building->GetUpgradeList(upgrades);
  cl_Building::st_UpgradeInfo const* best = nullptr;
  float bestRating = 0.0f;
  for (int i = 0; i < upgrades.GetSize(); ++i) {
    float const rating = rate(dynasty, building, static_cast<unsigned>(upgrades[i]->impact));
    if (rating <= 0.0f) continue;
    ++count;
    if (upgrades[i]->cost <= budget && (!best || rating > bestRating)) {
      best = upgrades[i];
      bestRating = rating;
    }
  }
  return best;
}

}  // namespace

void cl_AILabor::CheckForUpgrades(cl_Building* building, t_AISettings const& settings) {
  if (!building || !settings[AIS_BUDGET]) return;
  float money = 0.0f;
  if (building->HasBudget()) {
    money = building->GetMoney() - building->GetFixedCosts();
  } else {
    cl_Dynasty* dynasty = building->GetDynasty();
    if (!dynasty) return;
    int const workshops = dynasty->GetBuildingCount(EN_BUILDINGCLASS_WORKSHOP, -1, nullptr);
    money = dynasty->GetMoney() -
            BudgetReserve(settings[AIS_BUDGET]) * static_cast<float>(workshops + 1);
  }
  ProcessRepair(building, settings, money);
  int count = 0;
  bool bought = false;
  if (settings[AIS_BUDGET_UPGRADES]) {
    auto rate = [this](cl_Dynasty* dynasty, cl_Building* rated, unsigned kind) {
      return RateUpgrade(dynasty, rated, kind);
    };
    if (cl_Building::st_UpgradeInfo const* best =
            BestAffordableUpgrade(building, money, count, rate)) {
      money -= best->cost;
      bought = building->BuildUpgrade(best->ID, true);
    }
  }
  if (settings[AIS_BUDGET_UPGRADES] >= 2) {
    if (count > 0 && (m_HireWish <= 0 || bought)) return;
    CheckLevelUp(building, money);
  }
}

float cl_AILabor::RateUpgrade(cl_Dynasty* dynasty, cl_Building* building, unsigned kind) {
  if (!building) return 0.0f;
  bool const wish = m_HireWish > 0;
  auto weight = [dynasty](int index) {
    return dynasty ? dynasty->GetAIStrategy().Get().Get(index) : 0.0f;
  };
  switch (kind) {
    case 1:
      return building->GetPeopleCount() + 1 >= building->GetMaxWorkers() ? 10.0f : 0.0f;
    case 2:
    case 3: {
      if (wish) return 0.0f;
      cl_Inventory* storage = building->GetInventory(INVENTORY_STD);
      if (!storage) return 0.0f;
      return storage->GetFreeSlots() > 0 ? weight(1) : 20.0f;
    }
    case 4:
    case 6:
      return wish ? 0.0f : 10.0f;
    case 7:
    case 8:
      return wish ? 0.0f : weight(0);
    case 10:
      return wish ? 0.0f : weight(2);
    case 14:
      return wish ? 0.0f : (weight(0) + weight(1)) / 2.0f;
    case 15:
      return wish ? 0.0f : 0.5f;
    default:
      return 0.5f;
  }
}

bool cl_AILabor::ProcessRepair(cl_Building* building, t_AISettings const& settings, float& budget) {
  if (!building) return false;
  float threshold = 0.0f;
  if (settings[AIS_BUDGET_REPAIR] == 1) {
    threshold = 0.5f;
  } else if (settings[AIS_BUDGET_REPAIR] == 2) {
    threshold = 0.75f;
  } else {
    return false;
  }
  if (building->GetState(STATE_FIGHTING) || IsUpgrading(*building)) return false;
  if (building->GetHP() > building->GetMaxHP() * threshold) return false;
  float const price = static_cast<float>(building->GetRepairPrice());
  if (price >= budget) return false;
  cl_SmartPointer<cl_AIMeasure> measure = new cl_AIMeasure();
  if (!measure->StartMeasureByName(building, nullptr, "RenovateBuilding", false,
                                   playcore::EN_MEASURE_DRIVER_AI, nullptr)) {
    return false;
  }
  budget -= price;
  return true;
}

bool cl_AILabor::CheckLevelUp(cl_Building* building, float budget) {
  if (!building || IsUpgrading(*building) || building->GetState(STATE_FIGHTING)) return false;
  cl_Dynasty* dynasty = building->GetDynasty();
  if (!dynasty || !m_pOrvelWorld) return false;
  if (dynasty->IsShadowDynasty()) {
    cl_Settlement* town = building->GetSettlement();
    int const townLevel = town ? static_cast<int>(town->GetCityLevel()) : 0;
    int limit = 1;
    if (townLevel == 3) {
      limit = building->GetID() % 2 == 1 ? 2 : 1;
    } else if (townLevel == 4) {
      limit = 2;
    } else if (townLevel == 5 || townLevel == 6) {
      limit = 3;
    }
    if (building->GetLevel() >= limit) return false;
  }
  t_BuildingInfo const* own = building->GetInfo();
  if (!own) return false;
  std::vector<int> nexts;
  cl_OrvelWorld::GetLevelUpBuilding(building->GetProto(), nexts);
  if (nexts.empty()) return false;
  int const proto = nexts[static_cast<size_t>(m_pOrvelWorld->WorldRand(
      static_cast<int>(nexts.size()), kAILaborBuildingsSyncFile, __LINE__))];
  t_BuildingInfo const* next = cl_OrvelWorld::GetBuildingInfo(proto);
  if (!next || !building->CanLevelUp(proto)) return false;
  if (static_cast<float>(next->price - own->price) > budget) return false;
  cl_SmartPointer<playcore::cl_Measure> measure = new playcore::cl_Measure();
  if (!measure->Init("LevelUpBuilding")) return false;
  measure->SetDataFloat("Proto", static_cast<float>(proto));
  int const acting = cl_AIMeasure::SetDynastyAlias(measure, building, nullptr);
  return building->StartMeasure(*measure, nullptr, acting, playcore::EN_MEASURE_DRIVER_AI, nullptr,
                                false);
}

// ---- prices

void cl_AILabor::UpdatePriceIndex(cl_Building* building) {
  if (!building) return;
  float sum = 0.0f;
  int counted = 0;
  for (uint16_t item : building->GetProduction()) {
    t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(item);
    if (!info || info->hasFixedPrice || info->price <= 0.0f) continue;
    int const best = GetPriceSell(item, 1);
    if (best <= 0) continue;
    sum += static_cast<float>(best) / info->price;
    ++counted;
  }
  if (counted == 0) return;
  std::vector<float>& history = GetStatistic(building).m_PriceIndex;
  history.push_back(sum / static_cast<float>(counted));
  // Every ready building gets a value each hour, managed or not: the history keeps its newest
  // values only, or it would grow for the whole game in memory and in the savegame.
  if (history.size() > kHistoryKeep) history.erase(history.begin(), history.begin() + kHistoryDrop);
}

int cl_AILabor::GetPriceSell(int item, int count) {
  if (!m_pOrvelWorld) return -1;
  int best = -1;
  cl_OrvelWorld::t_OrvelObjectList* towns =
      m_pOrvelWorld->GetOrvelObjectsExact(cl_Settlement::m_cs);
  for (size_t i = 0; towns && i < towns->size(); ++i) {
    auto* town = yarvo::DynamicCast<cl_Settlement>((*towns)[i]);
    cl_Market* market = town && !town->IsKontor() ? town->GetLocalMarket() : nullptr;
    if (!market) continue;
    int const price = market->GetPriceSell(item, count);
    if (price >= 1 && price > best) best = price;
  }
  return best;
}

}  // namespace yarvo::orvelgameobjects
