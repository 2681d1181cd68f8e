// The building's running productions: a run starts with its materials taken from the stock and
// a slot reserved for its product; workers add work every five minutes; a completed run puts
// the product into the stock. All sums are single-precision floats in a fixed order (workers in
// array order, items ascending), so every peer computes the same stock.
#include <map>
#include <set>
#include <vector>

#include "orvelgameobjects/AILabor.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/ItemInfo.h"
#include "orvelgameobjects/MovePatternIDs.h"
#include "orvelgameobjects/OrvelResource.h"
#include "orvelgameobjects/OrvelTime.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/PathtimeCalculator.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/Measure.h"
#include "playcore/PathFinder.h"
#include "playcore/PathTerrainTypePreferencePattern.h"

namespace yarvo::orvelgameobjects {

namespace {

// One worker of productivity 1.0 does one unit of work a game hour: 1/12 a five-minute step.
constexpr float kWorkPerStep = 0.083333336f;
// A day's base salary per 1440 worker minutes.
constexpr float kSalaryPerMinute = 0.00069444446f;
constexpr float kMinutesPerStep = 5.0f;
// Items whose failed starts are nobody's news.
constexpr int kQuietItemType = 9;
// A gathered item whose resource is not found counts three hours of walking.
constexpr float kUnknownGatheringHours = 3.0f;
// 24 * 60 / 5 = 288 steps.
constexpr int kStepsPerDay = 24 * 60 / 5;

// The player hears that a run of the item could not start.
void TellProductionFailed(cl_Building& building, int item, char const* category, char const* head,
                          char const* body) {
  // Declared out here because the text may point into it, so it has to live until the message has
  // been handed over.
  kernel::cl_String label;
  char const* text = cl_OrvelWorld::ItemID2Label(item, false, label);
  cl_OrvelWorld::ShowHudNewsMessage(
      &building, &building, nullptr, category, -1.0f, head, body, cl_OrvelWorld::t_Argument(text),
      cl_OrvelWorld::t_Argument(building.GetID()), cl_OrvelWorld::t_Argument(),
      cl_OrvelWorld::t_Argument(), cl_OrvelWorld::t_Argument());
}

}  // namespace

// There is at most one run per item, as the item is the key. The pointer holds until that entry is
// erased; starting other items does not move it.
t_ProductionInfo* cl_Building::GetProductionByItem(int item) {
  auto found = m_Productions.find(item);
  return found == m_Productions.end() ? nullptr : &found->second;
}

// The caller must have checked that no run of this item exists, because a running one would be
// overwritten. Materials are taken first, then the slot is reserved; if the slot fails, the
// materials go back, so a failed start leaves no run behind.
t_ProductionInfo* cl_Building::StartProduction(t_ItemInfo const* item, bool silent) {
  cl_Inventory* stock = GetInventory(INVENTORY_STD);
  if (!stock || !item) return nullptr;
  bool const quiet = silent || item->type == kQuietItemType;
  float materialValue = 0.0f;
  if (!stock->RemoveRecipe(item->components, materialValue)) {
    if (!quiet) {
      TellProductionFailed(*this, item->id, "politics",
                           "@L_GENERAL_PRODUCTION_UNABLE_MATERIALS_HEAD",
                           "@L_GENERAL_PRODUCTION_UNABLE_MATERIALS_BODY");
    }
    return nullptr;
  }
  // Gathered items are not made here: no slot waits for them.
  if (item->type != ITEM_TYPE_GATHERING && !stock->LockItem(item->id)) {
    // Remembers that lack of space, not of materials, stopped the start; it is set for silent
    // starts as well.
    m_bSpaceBlocked = true;
    if (!quiet) {
      TellProductionFailed(*this, item->id, "production", "@L_GENERAL_PRODUCTION_UNABLE_SPACE_HEAD",
                           "@L_GENERAL_PRODUCTION_UNABLE_SPACE_BODY");
    }
    stock->AddRecipe(item->components);
    return nullptr;
  }
  float const buildtime = cl_OrvelWorld::GetProductionTime(item->id);
  t_ProductionInfo& production = m_Productions[item->id];
  // Clears worker minutes and steps, so nothing of an earlier run enters the new one's value.
  production = t_ProductionInfo{};
  production.m_ItemID = item->id;
  production.m_Amount = item->buildcount;
  production.m_fTotalTime = buildtime;
  production.m_fRemaining = buildtime;
  production.m_fMaterialValue = materialValue;
  return &production;
}

// The safe way to ask for a run: an existing one is returned with its progress, and a new one
// costs materials.
t_ProductionInfo* cl_Building::StartOrGetProduction(int item, bool silent) {
  t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(item);
  if (!info) return nullptr;
  if (t_ProductionInfo* running = GetProductionByItem(item)) return running;
  return StartProduction(info, silent);
}

// Drops the entry and nothing else. The reserved slot and the materials are not given back here,
// as CheckProduction does for the runs it ends.
bool cl_Building::StopProduction(int item) { return m_Productions.erase(item) > 0; }

bool cl_Building::NotifyProductionStep(int item, std::vector<cl_Sim*> const& workers) {
  float work = 0.0f;
  // Three workers of productivity 1.0 in a building of 1.0 give 3 / 12 = 0.25 for the step. Adding
  // them in another order could round differently and let peers drift apart.
  for (cl_Sim* worker : workers) work += worker->GetProductivity() * m_fProductivity * kWorkPerStep;
  t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(item);
  if (!info) return false;
  // Gathering is done out in the world, not in the workshop.
  if (info->type == ITEM_TYPE_GATHERING) return true;
  if (t_ProductionInfo* running = GetProductionByItem(item)) {
    // Booked once, on the run that is open when the step begins: three workers add 15 minutes. A
    // run started further down gets none for this step.
    running->m_fWorkerMinutes += kMinutesPerStep * static_cast<float>(workers.size());
  }
  if (work <= 0.0f) return true;
  // Work left over from a finished run flows into the next. With 0.1 remaining and 0.25 work, the
  // run is completed and 0.15 goes to its successor; a successor of length 1.0 is left with 0.85.
  for (;;) {
    t_ProductionInfo* production = GetProductionByItem(item);
    if (!production) {
      // A managed building lets the labour planner move its workers to something else first.
      cl_AILabor* labor = m_pWorld ? m_pWorld->GetAILabor() : nullptr;
      // All three entries must be set; otherwise the workers simply go on with the same item.
      if (labor && m_AISettings[0] && m_AISettings[1] && m_AISettings[2]) {
        size_t moved = 0;
        for (cl_Sim* worker : workers) {
          int next = 0;
          int destination = -1;
          // A worker for whom the planner finds nothing keeps the present item.
          if (!labor->SearchProduction(this, worker, next, destination)) continue;
          worker->SetProduceItemID(GetID(), next, destination);
          if (playcore::cl_Measure* measure = worker->GetCurrentMeasure()) measure->Stop();
          ++moved;
        }
        // If just some of the workers moved, the next run is still started and receives the whole
        // remaining work of this step.
        if (moved == workers.size()) return false;
      }
      // Looked up again, since the planner and the stopped measures ran in between; starting
      // blindly could overwrite a run.
      production = GetProductionByItem(item);
      if (!production) production = StartProduction(info, false);
      if (!production) {
        for (cl_Sim* worker : workers) worker->StopProductionMeasures();
        return false;
      }
    }
    m_bProduced = true;
    ++production->m_Steps;
    // An exact match leaves the run open with 0 remaining; the next step then completes it and
    // carries its full work over.
    if (production->m_fRemaining >= work) {
      production->m_fRemaining -= work;
      return true;
    }
    work -= production->m_fRemaining;
    if (cl_Inventory* stock = GetInventory(INVENTORY_STD)) {
      // The slot is released before the goods are added, so that they can take the place kept for
      // them.
      stock->UnlockItem(item);
      int const amount = production->m_Amount;
      // Materials plus a day's base salary per 1440 worker minutes, spread over the pieces.
      float const value =
          amount > 0
              ? (cl_OrvelWorld::BASE_SALARY * production->m_fWorkerMinutes * kSalaryPerMinute +
                 production->m_fMaterialValue) /
                    static_cast<float>(amount)
              : 0.0f;
      // With a base salary of 100, 1440 worker minutes, materials worth 20 and 4 pieces, each
      // piece is worth (100 + 20) / 4 = 30.
      if (amount > 0) stock->AddItems(item, amount, value);
    }
    // The production pointer is dead from here on; the next round of the loop looks the item up
    // anew.
    m_Productions.erase(item);
    if (work <= 0.0f) return true;
  }
}

// Ends the runs that no worker serves any more and returns what they hold. A worker serves an item
// if he works here and has it set as his product.
void cl_Building::CheckProduction() {
  std::vector<cl_Sim*> workers;
  GetAllWorkers(workers);
  std::set<int> served;
  for (cl_Sim* worker : workers) {
    if (worker->GetWorkingPlaceId() == GetID() && worker->GetProduceItemID() > 0)
      served.insert(worker->GetProduceItemID());
  }
  cl_Inventory* stock = GetInventory(INVENTORY_STD);
  for (auto it = m_Productions.begin(); it != m_Productions.end();) {
    int const item = it->first;
    if (served.count(item)) {
      ++it;
      continue;
    }
    if (stock) {
      stock->UnlockItem(item);
      // The whole recipe goes back, however far the work had come; the work itself is lost.
      if (cl_Recipe const* recipe = cl_OrvelWorld::GetComponents(item)) stock->AddRecipe(*recipe);
    }
    // Goes on from the iterator that erase returns, as the old one is no longer valid.
    it = m_Productions.erase(it);
  }
}

bool cl_Building::ProductionBuildtime2Gametime(int item, float buildtime, cl_OrvelTime& out) {
  std::vector<cl_Sim*> workers;
  GetAllWorkers(workers);
  float total = 0.0f;
  float member = 0.0f;
  int count = 0;
  for (cl_Sim* worker : workers) {
    if (worker->GetProduceItemID() != item) continue;
    // Members of a dynasty count just while they are producing; hired workers count by their
    // assigned item.
    if (worker->IsDynastySim() && !worker->IsProducing()) continue;
    float const step = worker->GetProductivity() * m_fProductivity * kWorkPerStep;
    total += step;
    if (worker->IsDynastySim()) member += step;
    ++count;
  }
  if (count == 0 || (total == 0.0f && member == 0.0f) || !m_pWorld) return false;
  out = m_pWorld->GetTime();
  // A day of steps that leaves the work where it was would be followed by such days for ever.
  while (buildtime >= 0.0f) {
    float const before = buildtime;
    for (int step = 0; step < kStepsPerDay && buildtime >= 0.0f; ++step) {
      out.AddMinutes(5);
      // In working time everybody counts, outside it just the dynasty's members. With one hired
      // worker and one member, all at productivity 1.0, a step is worth 2 / 12 or 1 / 12: a build
      // time of 0.9 takes 6 steps, 30 minutes, in working time and 11 steps, 55 minutes, outside
      // it.
      buildtime -= IsWorkingTime(out.Hour()) ? total : member;
    }
    if (buildtime >= 0.0f && buildtime == before) return false;
  }
  return true;
}

bool cl_Building::IsProducibleItem(int item, bool checkStock) {
  // The set holds 16-bit numbers. Without the range test the cast would turn item 65537 into 1 and
  // answer for the wrong item.
  if (item < 0 || item > 0xFFFF || !m_Production.count(static_cast<uint16_t>(item))) return false;
  if (!checkStock) return true;
  cl_Inventory* stock = GetInventory(INVENTORY_STD);
  cl_Recipe const* recipe = cl_OrvelWorld::GetComponents(item);
  // Asks for room for one piece and for the full recipe, without taking anything; an item with no
  // recipe needs room alone.
  return stock && stock->CheckAddItems(item, 1) && (!recipe || stock->CheckRemoveRecipe(*recipe));
}

// Adds to what the map already holds, so pass an empty one for plain numbers of workers per item.
// No product set, which is 0, is not counted.
void cl_Building::GetCurrentProduction(std::map<int, int>& counts) {
  std::vector<cl_Sim*> workers;
  GetAllWorkers(workers);
  for (cl_Sim* worker : workers) {
    int const item = worker->GetProduceItemID();
    if (item == 0) continue;
    auto found = counts.find(item);
    if (found != counts.end()) {
      ++found->second;
    } else if (item > 0) {
      counts[item] = 1;
    }
  }
}

// Estimates materials used and goods made in one working time of the profession. An item with
// build time 2, 4 materials, 3 pieces per run and one worker, at a working time of 10, gives the
// factor 5: 20 in and 15 out.
void cl_Building::GetProductionInOut(int& in, int& out) {
  std::map<int, int> counts;
  GetCurrentProduction(counts);
  float time = 0.0f;
  int materials = 0;
  int goods = 0;
  for (auto const& [item, workers] : counts) {
    t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(item);
    if (!info) continue;
    // Every item's goods count, not only the last one's.
    goods += info->buildcount * workers;
    time += info->buildtime;
    if (info->type == ITEM_TYPE_GATHERING) time += GatheringHours(item);
    for (auto const& [material, amount] : info->components.GetRecipeList()) {
      materials += amount;
      // A material that is itself a product adds its own build time, which lowers the factor.
      if (GetItemState(material) & ITEMSTATE_PRODUCT) {
        if (t_ItemInfo const* made = cl_OrvelWorld::GetItemInfo(material)) time += made->buildtime;
      }
    }
  }
  // Nothing in production would mean a division by zero below.
  if (time == 0.0f) {
    in = out = 0;
    return;
  }
  float const factor =
      static_cast<float>(cl_OrvelWorld::ProfessionGetWorkingTime(GetProfession())) / time;
  in = static_cast<int>(static_cast<float>(materials) * factor);
  // The conversion cuts off the fraction: 7.9 becomes 7.
  out = static_cast<int>(static_cast<float>(goods) * factor);
}

float cl_Building::GatheringHours(int item) {
  auto* finder =
      m_pWorld ? yarvo::DynamicCast<playcore::cl_PathFinder>(m_pWorld->GetPathFinder()) : nullptr;
  playcore::cl_PathTerrainTypePreferencePattern* pattern =
      finder ? finder->GetPrefPattern(GetMovePatternID(EN_MOVEPATTERN_SIM_OUTDOOR)) : nullptr;
  // Without a walking pattern no speed is known, and the way counts as 0 hours rather than the
  // three of an unknown resource.
  if (!pattern) return 0.0f;
  cl_Dynasty* dynasty = GetDynasty();
  int count = 0;
  // A building without a dynasty has nobody to search for it and ends up with the three hours.
  cl_OrvelResource* resource =
      dynasty ? dynasty->ResourceFind(GetPosition(), item, false, count) : nullptr;
  if (!resource || count <= 0) return kUnknownGatheringHours;
  float const speed = pattern->GetMoveValue(playcore::cl_PathTerrainTypePreferencePattern::EN_WALK);
  // Doubled for the way there and back: an estimate of 0.5 one way gives 1.0.
  return 2.0f * cl_PathtimeCalculator::EstimateTravelTime(speed, GetPosition(), resource);
}

}  // namespace yarvo::orvelgameobjects
