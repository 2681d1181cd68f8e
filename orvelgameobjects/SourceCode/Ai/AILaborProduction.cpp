// The labour planner's production choice, buy lists and stock keeping: products are rated by
// their profit per hour, or by the stock the building is told to keep.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "orvelgameobjects/AILabor.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/ItemInfo.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/AITree.h"
#include "playcore/AIPlanExecute.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/Measure.h"
#include "playcore/ScriptRunContext.h"

namespace yarvo::orvelgameobjects {

namespace {
// How deep the material cost follows ingredients the building makes itself: a recipe table
// whose products feed each other must not recurse for ever.
constexpr int kMaxRecipeDepth = 8;
// Upper limit for the hours CheckBuyList plans ahead, however many people the building has.
constexpr float kMaxBuyHours = 32.0f;

// The amount to keep is a value on the inventory itself, under a key made from the item id: item
// 17 is read from "Need_17". A null inventory needs nothing, so callers can add up storage and
// counter without checking either.
int NeedOf(cl_Inventory const* inventory, int item) {
  if (!inventory) return 0;
  char name[32];
  std::snprintf(name, sizeof name, "Need_%d", item);
  return inventory->GetValueInt(name);
}

// A null inventory counts as empty, matching NeedOf.
int CountOf(cl_Inventory const* inventory, int item) {
  return inventory ? inventory->GetItemCnt(item) : 0;
}

// Moves up to `count` of the item between two inventories of one building, as much as fits.
int MoveBetween(cl_Inventory* from, cl_Inventory* to, int item, int count) {
  // Callers pass plain differences such as stock minus need, so a zero or negative count is an
  // ordinary case that moves nothing.
  if (!from || !to || count < 1) return 0;
  // The smallest of request, source stock and target room wins: asked for 10, with 6 in the source
  // and room for 4, it moves 4.
  int const moving = std::min({count, from->GetItemCnt(item), to->MaxAddItem(item)});
  if (moving < 1) return 0;
  float quality = 0.0f;
  // RemoveItems hands back the quality of what it took; the same value goes into the target, and
  // into the source again for anything returned.
  int const removed = from->RemoveItems(item, moving, quality);
  if (removed < 1) return 0;
  int const added = to->AddItems(item, removed, quality);
  // What the target refused goes back where it came from.
  if (added < removed) from->AddItems(item, removed - added, quality);
  return added;
}

// Tests one bit, so an item that carries other state flags as well still counts as made here.
// CheckInventory compares the whole state instead.
bool IsMaker(int state) { return (state & ITEMSTATE_PRODUCT) != 0; }
}  // namespace

// ---- the dynasty's five-minute pass

void cl_AILabor::CheckProduction(cl_Dynasty* dynasty) {
  // The lists are rebuilt from nothing on each pass and keyed by the building's index in this one
  // vector, so a key has no meaning once the pass is over.
  if (!dynasty || !dynasty->GetBuildingNode()) return;
  m_ItemInfos.clear();
  std::vector<cl_Building*> const buildings = dynasty->Buildings();
  for (size_t i = 0; i < buildings.size(); ++i) {
    t_AIItemInfo& info = m_ItemInfos[static_cast<int32_t>(i)];
    CheckBuyList(buildings[i], info.m_BuyList, true);
    CreateSellList(buildings[i], info);
  }
  // A second loop, so that the buy and sell lists of all the buildings are in place before the
  // first of them sends out workers or carts.
  for (size_t i = 0; i < buildings.size(); ++i)
    CheckProduction(buildings[i], m_ItemInfos[static_cast<int32_t>(i)]);
}

// Acts for one building: idle workers first, then idle ships, then carts, then the shift between
// storage and counter. The carts work from the lists in info, which must be filled before this
// call.
void cl_AILabor::CheckProduction(cl_Building* building, t_AIItemInfo& info) {
  if (!building || IsDriverPaused() || !building->GetDynasty()) return;
  t_AISettings const settings = building->GetAISettings();
  // Production or trade alone is enough to go on; each step below checks its own switch again.
  if (!settings[AIS_ENABLE] || (!settings[AIS_BUYSELL] && !settings[AIS_PRODUCE])) return;
  if (settings[AIS_PRODUCE] && settings[AIS_PRODUCE_SELECTION]) {
    std::vector<cl_Sim*> workers;
    building->GetAllWorkers(workers);
    for (cl_Sim* worker : workers) {
      // A worker who is busy keeps the current job, and the AINocontrol property takes a worker
      // out of the planner's hands.
      if (worker->GetState(STATE_IDLE) && !worker->GetProperty("AINocontrol"))
        ProcessProduction(building, worker);
    }
  }
  kernel::cl_CoreNode* people = building->GetPeopleNode();
  playcore::cl_AITree* shipTree = nullptr;
  // Set after the first lookup whether or not a tree was found, so a building type without a ship
  // tree is not searched again for each ship, and a building without an idle ship never searches.
  bool looked = false;
  for (int i = 0; people && i < people->GetLinkCnt(); ++i) {
    auto* ship = yarvo::DynamicCast<cl_Cart>(people->GetLinkAt(i));
    if (!ship || !ship->IsShip() || ship->GetCurrentMeasure()) continue;
    if (!looked) {
      kernel::cl_String name =
          cl_OrvelWorld::en_BuildingType2String(static_cast<en_BuildingType>(building->GetType()));
      name += "_Ship";
      shipTree = FindPlanningTree(name);
      looked = true;
    }
    if (shipTree) RunPlanningTree(*shipTree, *ship, building->GetDynasty(), "SHIP", ship, false);
  }
  if (settings[AIS_BUYSELL] && settings[AIS_BUYSELL_RADIUS]) ProcessCarts(building, info);
  if (settings[AIS_BUYSELL_SELLSTOCK]) CheckInventory(building, settings);
}

void cl_AILabor::ProcessProduction(cl_Building* building, cl_Sim* sim) {
  if (!building || !sim || !sim->IsWorkingTime()) return;
  // A dynasty member works only in the building they are assigned to, whatever that building's
  // hours; other workers depend on the building's working time.
  if (sim->IsDynastySim()) {
    if (sim->GetAssignedAreaID() != building->GetID()) return;
  } else if (!building->IsWorkingTime(-1)) {
    return;
  }
  int item = 0;
  int destination = -1;
  // SearchProduction answers false when the worker already has this product and destination, so an
  // unchanged choice does not set the job again.
  if (SearchProduction(building, sim, item, destination))
    sim->SetProduceItemID(building->GetID(), item, destination);
}

// Runs a tree for one owner with a fresh alias holder and context, so no alias from an earlier run
// is left over. The result tells whether a plan was found; what the plan did has to be read from
// the owner afterwards, as SearchProduction does.
bool cl_AILabor::RunPlanningTree(playcore::cl_AITree& tree, playcore::cl_SimObject& owner,
                                 cl_Dynasty* dynasty, char const* alias,
                                 playcore::cl_SimObject* aliased, bool withStrategy) {
  if (!m_pOrvelWorld) return false;
  cl_SmartPointer<playcore::cl_AliasDataHolder> holder = new playcore::cl_AliasDataHolder();
  cl_SmartPointer<playcore::cl_ScriptRunContext> context =
      new playcore::cl_ScriptRunContext(&owner, holder, nullptr);
  cl_SmartPointer<playcore::cl_AIPlanExecute> record = new playcore::cl_AIPlanExecute();
  record->Reset(m_pOrvelWorld, context);
  // The context already holds this alias holder, so names added now are there when the search
  // starts. They have to be added before FindPlanRecursive.
  holder->AddAlias("dynasty", dynasty, false);
  holder->AddAlias(alias, aliased, false);
  playcore::cl_AIStrategy const* strategy =
      withStrategy && dynasty ? &dynasty->GetAIStrategy() : nullptr;
  return tree.FindPlanRecursive(*record, nullptr, strategy);
}

// ---- what a worker makes

bool cl_AILabor::SearchProduction(cl_Building* building, cl_Sim* sim, int& item, int& destination) {
  // The building type's planning tree gets the first say, and the ratings decide only if it yields
  // nothing. With a sim, true means that item and destination differ from the current job; without
  // one, it means the search ran, and item may still be 0.
  if (!building) return false;
  t_AISettings const& settings = building->GetAISettings();
  if (!settings[AIS_ENABLE] || !settings[AIS_PRODUCE] || !settings[AIS_PRODUCE_SELECTION])
    return false;
  if (sim) {
    kernel::cl_String const name =
        cl_OrvelWorld::en_BuildingType2String(static_cast<en_BuildingType>(building->GetType()));
    if (playcore::cl_AITree* tree = FindPlanningTree(name)) {
      // Remembered before the tree runs, because a changed measure is the sign that the tree
      // started something itself.
      playcore::cl_Measure const* before = sim->GetCurrentMeasure();
      if (RunPlanningTree(*tree, *sim, sim->GetDynasty(), "SIM", sim, false)) {
        int special = 0;
        // The tree can ask for a special job by leaving these properties on the sim. They are
        // removed once read, or the next call would take the old request for a new one.
        if (sim->GetValueInt("SpecialMeasureId", special)) {
          int target = -1;
          if (!sim->GetValueInt("SpecialMeasureDestination", target)) target = -1;
          sim->RemoveProperty("SpecialMeasureId");
          sim->RemoveProperty("SpecialMeasureDestination");
          item = special;
          destination = target;
          return !(sim->GetProduceItemID() == special && sim->GetProduceTargetID() == target);
        }
        // Here the tree put the sim to work directly. Item 0 with the working place as destination
        // is handed back, so no product from the ratings replaces that work.
        if (!sim->GetState(STATE_IDLE) && sim->GetCurrentMeasure() != before) {
          item = 0;
          destination = sim->GetWorkingPlaceId();
          return true;
        }
      }
    }
  }
  cl_Inventory* storage = building->GetInventory(INVENTORY_STD);
  if (!storage) return false;
  int best = 0;
  float bestRating = 0.0f;
  int first = 0;
  for (uint16_t product : building->GetProduction()) {
    t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(product);
    if (!info) continue;
    // A whole batch must still fit the slot: with 18 in storage, a batch of 5 and a slot size of
    // 20, 23 is too much and the product is passed over. Fixed-price items are exempt.
    if (!info->hasFixedPrice &&
        storage->GetItemCnt(product) + info->buildcount > storage->GetSlotSize(product)) {
      continue;
    }
    t_ProductionList entry;
    // A product short of a bought ingredient cannot be started now and drops out. One short only
    // of ingredients made here stays in the running, since those can be made first.
    if (!ProductionRating(building, product, entry) || !entry.m_BuyFirst.empty()) continue;
    // The test for 0 lets the first candidate in even with a negative rating, so a building with
    // nothing but losing products still picks the least bad one.
    if (best == 0 || entry.m_fRating > bestRating) {
      best = product;
      bestRating = entry.m_fRating;
      // AveragePrice notes a missing ingredient before it looks into that ingredient's own recipe,
      // so the last entry lies deepest. If A lacks B and B lacks C, the list is B, C and work
      // starts with C.
      first = entry.m_ProduceFirst.empty() ? 0 : entry.m_ProduceFirst.back();
    }
  }
  // With no candidate left, item is 0, and a sim still set to a product is switched to 0.
  item = first != 0 ? first : best;
  destination = -1;
  if (!sim) return true;
  return !(sim->GetProduceItemID() == item && sim->GetProduceTargetID() == -1);
}

// Rates one batch of the product. Everything it uses in entry is reset first, so an entry can be
// reused; m_fTime is left to LayDownProduction. False means no rating is possible: no settlement,
// unknown item, no market, or a cost or price that came back negative.
bool cl_AILabor::ProductionRating(cl_Building* building, int item, t_ProductionList& entry) {
  cl_Settlement* town = building ? building->GetSettlement() : nullptr;
  t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(item);
  if (!town || !info) return false;
  entry.m_ProduceFirst.clear();
  entry.m_BuyFirst.clear();
  entry.m_fRating = 0.0f;
  entry.m_Item = item;
  cl_Market* market = town->GetLocalMarket();
  entry.m_fNeedCapacity = market ? market->GetNeedCapacity(item) : 0.0f;
  cl_Inventory const* storage = building->GetInventory(INVENTORY_STD);
  cl_Inventory const* counter = building->GetInventory(INVENTORY_SELL);
  int const need = NeedOf(storage, item) + NeedOf(counter, item);
  int const stock = CountOf(storage, item) + CountOf(counter, item);
  float time = 0.0f;
  float const cost =
      GetAveragePrice(building, town, item, time, entry.m_ProduceFirst, entry.m_BuyFirst);
  // Asked for a whole batch, because the cost from AveragePrice also covers one run of the recipe.
  float const price =
      market ? static_cast<float>(market->GetPriceSell(item, std::max<int>(1, info->buildcount)))
             : -1.0f;
  float const workingTime =
      static_cast<float>(cl_OrvelWorld::ProfessionGetWorkingTime(building->GetProfession()));
  // Wages are the share of the base salary that falls on this batch: a time of 2 in a working time
  // of 8 costs a quarter of it.
  float const wages = workingTime > 0.0f ? cl_OrvelWorld::BaseSalary() * time / workingTime : 0.0f;
  if (cost < 0.0f || price < 0.0f) return false;
  // Raised to 1 only after the wages are worked out from the real time. It keeps the division
  // below away from zero and stops very short recipes from getting huge ratings.
  time = std::max(time, 1.0f);
  if (stock >= need) {
    entry.m_fRating = (price - cost - wages) / time;
  } else {
    // Below the wanted stock, profit no longer counts and the rating grows with the gap: a need of
    // 10 with 4 in stock gives 6 * 10 + 50 = 110.
    entry.m_fRating = static_cast<float>(need - stock) * 10.0f + 50.0f;
  }
  return true;
}

// Unlike SearchProduction, this keeps products whose ingredients must still be bought, as they are
// the ones a buy list is for.
bool cl_AILabor::LayDownProduction(cl_Building* building, t_ProductionSet& plans) {
  plans.clear();
  if (!building) return false;
  for (uint16_t product : building->GetProduction()) {
    t_ProductionList entry;
    t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(product);
    if (!info || !ProductionRating(building, product, entry)) continue;
    // Set before the insert, which stores a copy. This is the product's own time, without the
    // share for ingredients that goes into the rating.
    entry.m_fTime = cl_OrvelWorld::GetProductionTime(product);
    plans.insert(entry);
  }
  return !plans.empty();
}

float cl_AILabor::GetAveragePrice(cl_Building* building, cl_Settlement* settlement, int item,
                                  float& time, std::vector<int32_t>& produceFirst,
                                  std::vector<int32_t>& buyFirst) {
  return AveragePrice(building, settlement, item, time, produceFirst, buyFirst, 0);
}

// Material cost of one batch, with -1 for "cannot be priced"; a single unpriceable ingredient
// makes the whole product unpriceable. Missing ingredients are appended to the two lists, which
// are not cleared here and may be partly filled after a failure.
float cl_AILabor::AveragePrice(cl_Building* building, cl_Settlement* settlement, int item,
                               float& time, std::vector<int32_t>& produceFirst,
                               std::vector<int32_t>& buyFirst, int depth) {
  t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(item);
  // Recipes that feed each other end here: past the depth limit the answer is -1, which travels up
  // through all the levels.
  if (!info || !building || depth > kMaxRecipeDepth) return -1.0f;
  // A gathered item is worth rating only if the dynasty can find its resource from this building.
  // Without a dynasty the check is skipped.
  if (info->type == ITEM_TYPE_GATHERING && building->GetDynasty()) {
    int expected = 0;
    if (!building->GetDynasty()->ResourceFind(building->GetPosition(), item, false, expected))
      return -1.0f;
  }
  time = cl_OrvelWorld::GetProductionTime(item);
  float cost = 0.0f;
  cl_Market* market = settlement ? settlement->GetLocalMarket() : nullptr;
  cl_Inventory const* storage = building->GetInventory(INVENTORY_STD);
  cl_Inventory const* counter = building->GetInventory(INVENTORY_SELL);
  for (auto const& [ingredient, count] : info->components.GetRecipeList()) {
    if (count <= 0) continue;
    // Short means less than one batch needs, counting storage and counter together but not what
    // carts carry.
    if (CountOf(storage, ingredient) + CountOf(counter, ingredient) < count) {
      (building->IsProducibleItem(ingredient, false) ? produceFirst : buyFirst)
          .push_back(ingredient);
    }
    if (IsMaker(building->GetItemState(ingredient))) {
      float subTime = 0.0f;
      float const sub = AveragePrice(building, settlement, ingredient, subTime, produceFirst,
                                     buyFirst, depth + 1);
      if (sub < 0.0f) return -1.0f;
      t_ItemInfo const* part = cl_OrvelWorld::GetItemInfo(ingredient);
      float const batch =
          part && part->buildcount > 0 ? static_cast<float>(part->buildcount) : 1.0f;
      // The share of the ingredient's batch used up: 3 pieces of something made 6 at a time take
      // 0.5 of its cost and its time.
      float const f = static_cast<float>(count) / batch;
      cost += sub * f;
      time += f * cl_OrvelWorld::GetProductionTime(ingredient);
    } else {
      if (!market) return -1.0f;
      // The price is asked for the full count and so is added without multiplying.
      int const price = market->GetPriceBuy(ingredient, count);
      if (price < 0) return -1.0f;
      cost += static_cast<float>(price);
    }
  }
  return cost;
}

// A plain market quote that ignores the object passed in. It shares the -1 convention for a
// missing market.
float cl_AILabor::GetAveragePrice(playcore::cl_SimObject* /*object*/, cl_Settlement* settlement,
                                  int item, int count, bool sell) {
  cl_Market* market = settlement ? settlement->GetLocalMarket() : nullptr;
  if (!market) return -1.0f;
  return static_cast<float>(sell ? market->GetPriceSell(item, count)
                                 : market->GetPriceBuy(item, count));
}

float cl_AILabor::GetTotalProductionTime(int item, int count) {
  t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(item);
  if (!info) return 0.0f;
  int const size = std::max<int>(1, info->buildcount);
  // Rounds up to whole batches: 7 pieces at 3 per batch take 3 batches.
  int const batches = (count + size - 1) / size;
  float time = static_cast<float>(batches) * cl_OrvelWorld::GetProductionTime(item);
  for (auto const& [ingredient, amount] : info->components.GetRecipeList()) {
    t_ItemInfo const* part = cl_OrvelWorld::GetItemInfo(ingredient);
    // Only direct ingredients of the interstage type add time: 2 of one per batch over 3 batches
    // adds 6 of its production times.
    if (part && part->type == ITEM_TYPE_INTERSTAGEPRODUCT) {
      time += static_cast<float>(amount) * cl_OrvelWorld::GetProductionTime(ingredient) *
              static_cast<float>(batches);
    }
  }
  return time;
}

// ---- what to buy

void cl_AILabor::CollectStock(cl_Building* building, cl_Recipe& stock) {
  stock.Clear();
  if (!building) return;
  stock += building->GetInventory(INVENTORY_STD);
  stock += building->GetInventory(INVENTORY_SELL);
  kernel::cl_CoreNode* people = building->GetPeopleNode();
  for (int i = 0; people && i < people->GetLinkCnt(); ++i) {
    auto* cart = yarvo::DynamicCast<cl_Cart>(people->GetLinkAt(i));
    if (cart && CheckCartOwner(cart, building)) stock += cart->GetInventory(INVENTORY_STD);
  }
}

// Works in two passes over the same plans. The first asks whether the stock will keep the building
// busy for the planned hours; if not, the second fills the list for one single product.
void cl_AILabor::CheckBuyList(cl_Building* building, cl_Recipe& list, bool checkAvailable) {
  t_ProductionSet plans;
  // Without any plan the caller's list stays as it was. Past this point it is cleared, so each
  // later return without a result means nothing to buy.
  if (!LayDownProduction(building, plans)) return;
  list.Clear();
  cl_Recipe stock;
  CollectStock(building, stock);
  float const top = plans.begin()->m_fRating;
  int const stockSetting = building->GetAISettings()[AIS_PRODUCE_STOCK];
  // With a moving time of 2 and a stock setting of 1 the horizon is max(6, 10) = 10; four people
  // make that 40, which the cap cuts to 32.
  float const horizon = std::max(3.0f * GetMovingTime(building, nullptr, nullptr),
                                 5.0f * static_cast<float>(stockSetting + 1));
  float const hours =
      std::min(horizon * static_cast<float>(std::max(1, building->GetPeopleCount())), kMaxBuyHours);
  cl_Inventory const* storage = building->GetInventory(INVENTORY_STD);
  // A copy to draw down, so that two plans do not count the same ingredients twice. The full stock
  // is needed again in the second pass.
  cl_Recipe remaining = stock;
  float used = 0.0f;
  for (t_ProductionList const& plan : plans) {
    t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(plan.m_Item);
    if (!info) continue;
    int const batch = std::max<int>(1, info->buildcount);
    int n = 0;
    if (info->components.IsEmpty()) {
      // No ingredients limit such a product, so the size of its storage slot does.
      int const room = storage ? storage->GetSlotSize(plan.m_Item) : 0;
      n = room / batch - remaining.Amount(plan.m_Item);
    } else {
      n = remaining.ExistingCount(info->components);
    }
    // Plans weaker than the first get a smaller share of the batches: with ratings 20 and 5, 8
    // possible batches become 2. If the first rating is not positive, the count stays unscaled.
    if (top > 0.0f) n = static_cast<int>(plan.m_fRating / top * static_cast<float>(n));
    used += static_cast<float>(n) * plan.m_fTime;
    // The stock already covers the horizon: nothing to buy.
    if (used > hours) return;
    if (n > 0) remaining -= info->components * n;
  }
  // The first plan that passes the availability check wins, and its ingredients alone make up the
  // list.
  for (t_ProductionList const& plan : plans) {
    t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(plan.m_Item);
    if (!info || info->components.IsEmpty()) continue;
    float const time = std::max(plan.m_fTime, 0.001f);
    // One batch more than fits fully: 10 hours at 4 per batch gives 2 + 1 = 3, so even a product
    // slower than the whole horizon gets one.
    cl_Recipe wanted = info->components * (static_cast<int>(hours / time) + 1);
    if (checkAvailable) {
      // Ingredients the building makes itself are bought as their own ingredients.
      for (int depth = 0; depth < kMaxRecipeDepth; ++depth) {
        cl_Recipe expanded;
        bool replaced = false;
        for (auto const& [item, amount] : wanted.GetRecipeList()) {
          t_ItemInfo const* part = cl_OrvelWorld::GetItemInfo(item);
          // Each round opens up one level of home-made ingredients. What the stock covers drops
          // out; for the rest, 5 wanted with 1 in stock and 2 per batch leaves 4 missing, so the
          // ingredients of 2 batches go in.
          if (amount > 0 && part && !part->components.IsEmpty() &&
              IsMaker(building->GetItemState(item))) {
            int const size = std::max<int>(1, part->buildcount);
            int const missing = amount - stock.Amount(item);
            if (missing > 0) expanded += part->components * ((missing + size - 1) / size);
            replaced = true;
          } else {
            expanded.Modify(item, amount, false);
          }
        }
        wanted = expanded;
        // A round that replaced nothing has reached goods that are bought as they are. The depth
        // limit ends the loop for recipes that feed each other.
        if (!replaced) break;
      }
    }
    // Comes after the expansion, because only then do the bought ingredients appear in the list
    // and can be set against the stock.
    wanted.SubtractExisting(stock, true);
    if (!checkAvailable || IsAvaiable(building, wanted)) {
      list = wanted;
      return;
    }
  }
}

// True as soon as one entry of the list can be had in one town, and false for an empty list, which
// makes CheckBuyList go on to the next plan.
bool cl_AILabor::IsAvaiable(cl_Building* building, cl_Recipe const& list) {
  if (!building || !m_pOrvelWorld) return false;
  // A radius setting of 1 keeps the search to the building's own settlement; other values let it
  // look at all towns that are not a Kontor.
  bool const ownTown = building->GetAISettings()[AIS_BUYSELL_RADIUS] == 1;
  cl_Settlement* home = building->GetSettlement();
  cl_OrvelWorld::t_OrvelObjectList* towns =
      m_pOrvelWorld->GetOrvelObjectsExact(cl_Settlement::m_cs);
  for (auto const& [item, amount] : list.GetRecipeList()) {
    for (size_t i = 0; towns && i < towns->size(); ++i) {
      auto* town = yarvo::DynamicCast<cl_Settlement>((*towns)[i]);
      if (!town || town->IsKontor() || (ownTown && town != home)) continue;
      cl_Market* market = town->GetLocalMarket();
      if (!market) continue;
      // An expected delivery counts whatever its size, even if the market has too little at the
      // moment.
      if (market->GetItemCount(item) >= amount || market->GetEstimatedDelivery(item) > 0)
        return true;
    }
  }
  return false;
}

// ---- storage and sales counter

bool cl_AILabor::CheckInventory(cl_Building* building, t_AISettings const& settings) {
  if (!building) return false;
  cl_Inventory* storage = building->GetInventory(INVENTORY_STD);
  cl_Inventory* counter = building->GetInventory(INVENTORY_SELL);
  cl_Settlement* town = building->GetSettlement();
  cl_Market* market = town ? town->GetLocalMarket() : nullptr;
  if (!storage || !counter || !market) return false;
  // The ids are collected before anything moves, so no inventory is changed while its records are
  // being visited.
  std::set<int> items;
  for (cl_Inventory* inventory : {storage, counter}) {
    inventory->VisitRecords([&items](int, cl_InvItem const& slot) {
      if (slot.m_ItemID > 0) items.insert(slot.m_ItemID);
    });
  }
  for (int item : items) {
    int const wantStorage = NeedOf(storage, item);
    int const wantCounter = NeedOf(counter, item);
    if (wantStorage == 0 && wantCounter == 0) continue;
    int const inStorage = storage->GetItemCnt(item);
    int const onCounter = counter->GetItemCnt(item);
    // Only the surplus beyond the giver's own need moves. If storage wants 10 and has 4 while the
    // counter wants 2 and has 5, min(6, 3) = 3 go across.
    if (wantStorage >= 1 && inStorage < wantStorage && onCounter > wantCounter) {
      MoveBetween(counter, storage, item,
                  std::min(wantStorage - inStorage, onCounter - wantCounter));
    } else if (wantCounter >= 1 && onCounter < wantCounter && inStorage > wantStorage) {
      MoveBetween(storage, counter, item,
                  std::min(inStorage - wantStorage, wantCounter - onCounter));
    }
  }
  // Without automatic trade the plain item price is the yardstick, at a factor of 1.
  float const factor =
      settings[AIS_BUYSELL] && settings[AIS_ENABLE] ? GetSellFactor(settings) : 1.0f;
  auto wantedPrice = [factor](t_ItemInfo const& info) {
    return static_cast<int>(factor * info.price);
  };
  std::set<int> stored;
  storage->VisitRecords([&stored](int, cl_InvItem const& slot) {
    if (slot.m_ItemID > 0) stored.insert(slot.m_ItemID);
  });
  for (int item : stored) {
    int const state = building->GetItemState(item);
    t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(item);
    // The state must be exactly one of these two; any further flag keeps the item in storage.
    if (!info || (state != ITEMSTATE_NONE && state != ITEMSTATE_PRODUCT)) continue;
    bool const artifact = info->type == ITEM_TYPE_ARTIFACT;
    // Goods go on the counter when the market pays less than the wanted price: at an item price of
    // 100 and a factor of 1.2, a quote of 110 is below 120. Artifacts follow the setting alone.
    bool const toCounter = artifact ? settings[AIS_BUYSELL_SELLSTOCK] == 2
                                    : market->GetPriceSell(item, 1) < wantedPrice(*info);
    if (toCounter)
      MoveBetween(storage, counter, item, storage->GetItemCnt(item) - NeedOf(storage, item));
  }
  // Collected after the loop above, so it includes what was just put out. Those goods do not come
  // straight back, because the two price tests are strict and opposite, and at an equal price
  // nothing moves.
  std::set<int> offered;
  counter->VisitRecords([&offered](int, cl_InvItem const& slot) {
    if (slot.m_ItemID > 0) offered.insert(slot.m_ItemID);
  });
  for (int item : offered) {
    t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(item);
    if (!info) continue;
    bool const artifact = info->type == ITEM_TYPE_ARTIFACT;
    bool const back = artifact ? settings[AIS_BUYSELL_SELLSTOCK] < 2
                               : market->GetPriceSell(item, 1) > wantedPrice(*info);
    // What the counter itself needs stays there, just as the loop above leaves the storage need
    // behind.
    if (back)
      MoveBetween(counter, storage, item, counter->GetItemCnt(item) - NeedOf(counter, item));
  }
  return true;
}

}  // namespace yarvo::orvelgameobjects
