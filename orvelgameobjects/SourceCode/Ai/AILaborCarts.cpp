// The labour planner's selling, carts and escorts. A cart's planning state lives in its own
// properties, so that it is saved with the cart; the planner keeps only the pass's cart list.
#include <algorithm>
#include <climits>
#include <vector>

#include "kernel/Array.h"
#include "kernel/PropertyID.h"
#include "orvelgameobjects/AILabor.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/DynastyBasics.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/ItemInfo.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "playcore/Measure.h"

namespace yarvo::orvelgameobjects {

namespace {
char const kAILaborCartsSyncFile[] = "AILaborCarts.cpp";
constexpr float kDefaultTripHours = 8.0f;
constexpr float kDefaultCartSpeed = 320.0f;
constexpr float kBuyingCash = 2000.0f;
constexpr float kMarketWaitHours = 2.0f;
constexpr int kCarterProfession = 20;
constexpr int kRandomSlotTries = 10;

bool Has(cl_OrvelObject const& object, char const* name) {
  return object.GetProperty(name) != nullptr;
}

bool AILaborCartsIsGatherer(int type) {
  return type == EN_BUILDINGTYPE_FARM || type == EN_BUILDINGTYPE_MINE ||
         type == EN_BUILDINGTYPE_RANGERHUT;
}

// The pieces a cart can carry at most: slot capacity x slot count.
int CartCapacity(cl_Inventory const& storage) {
  return storage.GetSlotCapacity() * storage.GetMaxSlotCnt();
}

int MoveGoods(cl_OrvelObject* actor, cl_OrvelObject* to, cl_OrvelObject* from,
              en_InventoryType source, en_InventoryType destination, int item, int count) {
  if (count < 1) return 0;
  int moved = 0;
  if (cl_Market::Transfer(actor, to, from, source, destination, item, count, false, &moved, nullptr,
                          false) != TRANSFER_SUCCESS) {
    return 0;
  }
  return moved;
}

// The towns a building trades with: the own one only with radius 1, else every town that is no
// trading post, in the world's order.
std::vector<cl_Settlement*> TradeTowns(cl_OrvelWorld* world, cl_Building& building, int radius) {
  std::vector<cl_Settlement*> out;
  cl_Settlement* home = building.GetSettlement();
  cl_OrvelWorld::t_OrvelObjectList* towns =
      world ? world->GetOrvelObjectsExact(cl_Settlement::m_cs) : nullptr;
  for (size_t i = 0; towns && i < towns->size(); ++i) {
    auto* town = yarvo::DynamicCast<cl_Settlement>((*towns)[i]);
    if (!town || town->IsKontor() || (radius == 1 && town != home)) continue;
    out.push_back(town);
  }
  return out;
}
}  // namespace

// ---- cart status

void cl_AILabor::SetCartStatus(cl_Cart* cart, en_CartStatus status) {
  if (cart) cart->SetValueInt(AIStatus(), status);
}

cl_AILabor::en_CartStatus cl_AILabor::GetCartStatus(cl_Cart* cart) {
  int status = CS_NONE;
  if (!cart || !cart->GetValueInt(AIStatus(), status)) return CS_NONE;
  return static_cast<en_CartStatus>(status);
}

bool cl_AILabor::CheckCartOwner(cl_Cart* cart, cl_Building* building) {
  return cart && building && cart->GetHomeId() == building->GetID();
}

int cl_AILabor::WantedEscorts(float loadValue) {
  return loadValue > 1000.0f ? 3 : loadValue > 500.0f ? 2 : loadValue > 100.0f ? 1 : 0;
}

// ---- sending carts

bool cl_AILabor::DispatchCart(cl_Cart* cart, cl_Building* home, cl_Building* target) {
  if (!cart || !home || !target) return false;
  en_CartStatus const arrival = target == home ? CS_HOME : CS_AT_TARGET;
  en_CartStatus const travel = target == home ? CS_GOING_HOME : CS_GOING_TO_TARGET;
  cart->SetValueInt(AIMoveTarget(), target->GetID());
  en_CartStatus const status = GetCartStatus(cart);
  if (status == arrival && target->IsInLoadingDistance(cart)) return false;
  cart->SetValueFloat(AIMoveStart(), status == CS_HOME ? GameHours() : -1.0f);
  SetCartStatus(cart, travel);
  if (!cart->StartMoveToMeasure(*target, playcore::EN_MEASURE_DRIVER_STATE, false)) return true;
  if (target->GetSettlement() != home->GetSettlement()) {
    home->SetValueInt("InterCity", cart->GetID());
    EscortRule(cart, home);
  }
  return true;
}

void cl_AILabor::EscortRule(cl_Cart* cart, cl_Building* home) {
  if (cart->GetState(STATE_ACTIVE_ESCORT)) return;
  t_AISettings const& settings = home->GetAISettings();
  if (!settings[AIS_ENABLE] || !settings[AIS_BUDGET] || !settings[AIS_BUDGET_UPGRADES]) return;
  cl_Inventory* storage = cart->GetInventory(INVENTORY_STD);
  int const size = cart->GetEscortSize();
  if (!storage || size >= cart->GetMaxEscortCnt()) return;
  if (WantedEscorts(storage->GetValue()) > size) cart->SetEscortSize(size + 1, false);
}

bool cl_AILabor::MoveCart(cl_Cart* cart, cl_Building* home, cl_Building* target,
                          en_MoveReason reason) {
  if (reason != MR_HOME && reason != MR_MARKET) return true;
  return DispatchCart(cart, home, target);
}

// ---- the cart pass of a building

void cl_AILabor::CollectControlledCarts(cl_Building* building, bool checkStatus) {
  m_CartList.clear();
  kernel::cl_CoreNode* people = building ? building->GetPeopleNode() : nullptr;
  std::vector<cl_Cart*> carts;
  for (int i = 0; people && i < people->GetLinkCnt(); ++i) {
    auto* cart = yarvo::DynamicCast<cl_Cart>(people->GetLinkAt(i));
    if (cart && CheckCartOwner(cart, building) && !cart->IsShip() && !Has(*cart, "AINoControl"))
      carts.push_back(cart);
  }
  for (cl_Cart* cart : carts) {
    if (!checkStatus || ProcessCartStatus(cart, building)) m_CartList.push_back(cart);
  }
}

void cl_AILabor::ProcessCarts(cl_Building* building, t_AIItemInfo& info) {
  CollectControlledCarts(building, true);
  CartActionHome(building);
  CartActionMarket(building, info);
  ProcessCartMovement(building, info);
}

bool cl_AILabor::ProcessCartStatus(cl_Cart* cart, cl_Building* home) {
  if (!cart || !home || !m_pOrvelWorld) return false;
  switch (GetCartStatus(cart)) {
    case CS_HOME:
      if (home->IsInLoadingDistance(cart)) return true;
      if (!cart->IsMoving()) MoveCart(cart, home, home, MR_HOME);
      return false;
    case CS_AT_TARGET: {
      auto* target = yarvo::DynamicCast<cl_Building>(
          m_pOrvelWorld->GetOrvelObjectByID(cart->GetValueInt(AIMoveTarget())));
      if (target && target->IsInLoadingDistance(cart)) return true;
      MoveCart(cart, home, home, MR_HOME);
      return false;
    }
    default: {
      if (cart->IsMoving()) return true;
      en_CartStatus const status = GetCartStatus(cart);
      int targetID = 0;
      bool const hasTarget = cart->GetValueInt(AIMoveTarget(), targetID);
      auto* target =
          hasTarget ? yarvo::DynamicCast<cl_Building>(m_pOrvelWorld->GetOrvelObjectByID(targetID))
                    : nullptr;
      if (status == CS_NONE || !target || !target->IsInLoadingDistance(cart)) {
        MoveCart(cart, home, home, MR_HOME);
        return true;
      }
      cart->SetValueFloat(AIReachedStart(), GameHours());
      if (status == CS_GOING_HOME) {
        SetCartStatus(cart, CS_HOME);
        int inter = 0;
        if (home->GetValueInt("InterCity", inter) && inter == cart->GetID())
          home->RemoveProperty("InterCity");
      } else {
        SetCartStatus(cart, CS_AT_TARGET);
        float start = -1.0f;
        if (cart->GetValueFloat(AIMoveStart(), start) && start != -1.0f) {
          InsertCartSampleValue(home, target->GetID(), GameHours() - start);
        }
      }
      return true;
    }
  }
}

void cl_AILabor::CartActionHome(cl_Building* building) {
  cl_Settlement* town = building ? building->GetSettlement() : nullptr;
  cl_Market* market = town ? town->GetLocalMarket() : nullptr;
  if (!market) return;
  for (cl_Cart* cart : m_CartList) {
    if (GetCartStatus(cart) != CS_HOME) continue;
    cl_Inventory* storage = cart->GetInventory(INVENTORY_STD);
    for (int slot = storage ? storage->GetSlotCnt() - 1 : -1; slot >= 0; --slot) {
      cl_InvItem const* record = storage->GetSlot(slot);
      if (!record || record->m_Count < 1) continue;
      if ((building->GetItemState(record->m_ItemID) & ITEMSTATE_MATERIAL) == 0) continue;
      MoveGoods(building, building, cart, INVENTORY_STD, INVENTORY_STD, record->m_ItemID,
                record->m_Count);
    }
  }
  for (size_t i = 0; i < m_CartList.size(); ++i) {
    cl_Cart* cart = m_CartList[i];
    if (GetCartStatus(cart) != CS_HOME) continue;
    if (Has(*cart, "MoveToMarket")) {
      cart->RemoveProperty("MoveToMarket");
      if (cl_Building* target = market->GetRandomMarketBuilding())
        DispatchCart(cart, building, target);
      return;
    }
    if (Has(*cart, "RemoveMyOnMarket") && building->SellCart(cart, false)) {
      m_CartList.erase(m_CartList.begin() + static_cast<long>(i));
      return;
    }
  }
}

void cl_AILabor::CartActionMarket(cl_Building* building, t_AIItemInfo& info) {
  if (!building || !m_pOrvelWorld) return;
  for (cl_Cart* cart : std::vector<cl_Cart*>(m_CartList)) {
    if (GetCartStatus(cart) != CS_AT_TARGET) continue;
    auto* target = yarvo::DynamicCast<cl_Building>(
        m_pOrvelWorld->GetOrvelObjectByID(cart->GetValueInt(AIMoveTarget())));
    cl_Settlement* town = target ? target->GetSettlement() : nullptr;
    cl_Inventory* storage = cart->GetInventory(INVENTORY_STD);
    if (!town || !town->GetLocalMarket() || !storage) continue;
    bool const flush = Has(*cart, "Flush");
    cart->RemoveProperty("Flush");
    for (int slot = storage->GetSlotCnt() - 1; slot >= 0; --slot) {
      cl_InvItem const* record = storage->GetSlot(slot);
      if (!record || record->m_Count < 1) continue;
      if (!flush && building->GetItemState(record->m_ItemID) == ITEMSTATE_MATERIAL) continue;
      MoveGoods(cart, target, cart, INVENTORY_STD, INVENTORY_STD, record->m_ItemID,
                record->m_Count);
    }
    // A cart that came to sell may go on to fetch an ingredient elsewhere; else it buys here.
    if (Has(*cart, "SellingGoods")) {
      cart->RemoveProperty("SellingGoods");
      if (info.m_BuyList.IsEmpty() || building->GetMoney() < kBuyingCash) continue;
      for (auto const& [item, amount] : info.m_BuyList.GetRecipeList()) {
        if (amount > 0 && CartMoveToMarket(cart, building, item, amount)) return;
      }
    }
    cl_Recipe stock;
    CollectStock(building, stock);
    std::set<int> tried;
    for (;;) {
      int pick = 0;
      int least = INT_MAX;
      for (auto const& [item, amount] : info.m_BuyList.GetRecipeList()) {
        if (amount < 1 || tried.count(item)) continue;
        if (stock.Amount(item) < least) {
          least = stock.Amount(item);
          pick = item;
        }
      }
      if (pick == 0) break;
      tried.insert(pick);
      int missing = info.m_BuyList.Amount(pick);
      if (target->GetDynastyId() == cart->GetDynastyId()) {
        missing -= MoveGoods(cart, cart, target, INVENTORY_STD, INVENTORY_STD, pick, missing);
      }
      int const bought =
          MoveGoods(cart, cart, target, INVENTORY_SELL, INVENTORY_STD, pick, missing);
      if (bought > 0) info.m_BuyList.Modify(pick, -bought, false);
    }
  }
}

bool cl_AILabor::CartMoveToMarket(cl_Cart* cart, cl_Building* building, int item, int count) {
  if (count < 1 || !m_pOrvelWorld || !cart || !building) return false;
  cl_Dynasty* dynasty = building->GetDynasty();
  int radius = building->GetAISettings()[AIS_BUYSELL_RADIUS];
  if (dynasty && !DynastyIsPlayer(dynasty) && Has(*building, "InterCity")) radius = 1;
  float const workingTime =
      static_cast<float>(cl_OrvelWorld::ProfessionGetWorkingTime(kCarterProfession));
  float const rate = workingTime > 0.0f ? 100.0f / workingTime : 0.0f;
  cl_Building* winner = nullptr;
  long long bestScore = 0;
  for (cl_Settlement* town : TradeTowns(m_pOrvelWorld, *building, radius)) {
    std::vector<cl_Building*> sources;
    std::vector<cl_Building*> workshops;
    town->GetBuildings(EN_BUILDINGCLASS_WORKSHOP, 0, -1, -1, FILTER_HAS_DYNASTY, workshops);
    for (cl_Building* workshop : workshops) {
      if (workshop != building && workshop->GetProduction().count(static_cast<uint16_t>(item)))
        sources.push_back(workshop);
    }
    if (cl_Market* market = town->GetLocalMarket()) {
      if (cl_Building* stand = market->GetRandomMarketBuilding()) sources.push_back(stand);
    }
    for (cl_Building* source : sources) {
      float hours = GetMovingTime(building, cart, source);
      bool priced = false;
      int price = 0;
      for (en_InventoryType type : {INVENTORY_SELL, INVENTORY_STD}) {
        if (type == INVENTORY_STD && source->GetDynastyId() != cart->GetDynastyId()) continue;
        cl_Inventory const* inventory = source->GetInventory(type);
        if (!inventory) continue;
        int const stock = inventory->GetItemCnt(item);
        if (stock < count) {
          if (source->GetClass() == EN_BUILDINGCLASS_MARKET) {
            cl_Market const* market = town->GetLocalMarket();
            int const delivery = market ? market->GetEstimatedDelivery(item) : 0;
            hours += static_cast<float>(count - stock) * 24.0f /
                     static_cast<float>(std::max(delivery, 5));
          } else if (stock < 1 || stock < static_cast<int>(0.4f * static_cast<float>(count))) {
            continue;
          }
        }
        price = source->GetAccessPriceTake(item, count, DynastyObject(dynasty), type);
        priced = true;
      }
      if (!priced || price < 0) continue;
      long long const score = static_cast<long long>(price) + static_cast<long long>(hours * rate);
      if (!winner || score < bestScore ||
          (score == bestScore && source->GetID() < winner->GetID())) {
        winner = source;
        bestScore = score;
      }
    }
  }
  return winner && DispatchCart(cart, building, winner);
}

// ---- what to sell

float cl_AILabor::GetSellFactor(t_AISettings const& settings) {
  if (settings[AIS_ENABLE] == 0 || settings[AIS_BUYSELL] == 0) return 1.0f;
  switch (settings[AIS_BUYSELL_PRICELEVEL]) {
    case 0:
      return 0.5f;
    case 1:
      return 0.75f;
    case 2:
      return 1.0f;
    case 3:
      return 1.25f;
    case 4:
      return 1.5f;
    default:
      return 0.0f;
  }
}

int cl_AILabor::CreateSellList(cl_Building* building, t_AIItemInfo& info) {
  info.m_SellList.clear();
  if (!building) return 0;
  float const factor = GetSellFactor(building->GetAISettings());
  float profit = 0.0f;
  cl_Settlement* town = FindSellCity(building, building, factor, profit);
  if (!town) return 0;
  info.m_pSellTown = town;
  _CreateSellList(building, building, town, factor, &info, profit);
  return static_cast<int>(factor);
}

cl_Settlement* cl_AILabor::FindSellCity(cl_Building* building, cl_OrvelObject* source, float factor,
                                        float& profit) {
  profit = 0.0f;
  if (!building) return nullptr;
  cl_Settlement* best = nullptr;
  for (cl_Settlement* town :
       TradeTowns(m_pOrvelWorld, *building, building->GetAISettings()[AIS_BUYSELL_RADIUS])) {
    float p = 0.0f;
    if (!_CreateSellList(building, source, town, factor, nullptr, p)) continue;
    if (!best || p > profit) {
      best = town;
      profit = p;
    }
  }
  return best;
}

bool cl_AILabor::_CreateSellList(cl_Building* building, cl_OrvelObject* source, cl_Settlement* town,
                                 float factor, t_AIItemInfo* info, float& profit) {
  profit = 0.0f;
  cl_Market* market = town ? town->GetLocalMarket() : nullptr;
  if (!market || !building || !source) return false;
  bool looked = false;
  for (en_InventoryType type : {INVENTORY_SELL, INVENTORY_STD}) {
    cl_Inventory const* inventory = source->GetInventory(type);
    if (!inventory) continue;
    std::vector<cl_InvItem> slots;
    inventory->VisitRecords([&slots](int, cl_InvItem const& slot) { slots.push_back(slot); });
    for (cl_InvItem const& slot : slots) {
      if (slot.m_ItemID <= 0 || slot.m_Count < 1) continue;
      int const state = building->GetItemState(slot.m_ItemID);
      if (state == ITEMSTATE_MATERIAL) continue;
      looked = true;
      if (info && std::any_of(info->m_SellList.begin(), info->m_SellList.end(),
                              [&slot](t_SellEntry const& entry) {
                                return entry.m_Item == slot.m_ItemID;
                              })) {
        continue;
      }
      bool const checked = state == (ITEMSTATE_MATERIAL | ITEMSTATE_PRODUCT);
      t_ItemInfo const* item = cl_OrvelWorld::GetItemInfo(slot.m_ItemID);
      float const basePrice = item ? item->price : 0.0f;
      int amount = 0;
      float revenue = 0.0f;
      float cost = 0.0f;
      float f = factor;
      for (;;) {
        int const next = std::min(amount + 2, slot.m_Count);
        if (next == amount) break;
        if (next / 10 != amount / 10) f += 0.1f;
        float const nextRevenue = static_cast<float>(
            market->GetAccessPriceGive(slot.m_ItemID, next, building, INVENTORY_STD));
        float const nextCost = checked ? static_cast<float>(next) * basePrice : 0.0f;
        float const step = static_cast<float>(next - amount);
        if (checked && (nextRevenue - revenue) / step < f * (nextCost - cost) / step) break;
        amount = next;
        revenue = nextRevenue;
        cost = nextCost;
      }
      if (amount < 1) continue;
      if (info) {
        info->m_SellList.push_back({slot.m_ItemID, amount, type == INVENTORY_SELL ? 1 : 0});
      } else {
        profit += revenue - cost;
      }
    }
  }
  return looked;
}

void cl_AILabor::FillCart(cl_Cart* cart, cl_Building* building, int& total, t_AIItemInfo& info) {
  cl_Settlement* town = building ? building->GetSettlement() : nullptr;
  if (!cart || !town || !town->GetLocalMarket()) return;
  for (t_SellEntry& entry : info.m_SellList) {
    if (entry.m_Count < 1) continue;
    en_InventoryType const from = entry.m_Inventory == 1 ? INVENTORY_SELL : INVENTORY_STD;
    int const moved =
        MoveGoods(building, cart, building, from, INVENTORY_STD, entry.m_Item, entry.m_Count);
    entry.m_Count -= moved;
    total -= moved;
  }
  info.m_SellList.erase(std::remove_if(info.m_SellList.begin(), info.m_SellList.end(),
                                       [](t_SellEntry const& entry) { return entry.m_Count <= 0; }),
                        info.m_SellList.end());
}

bool cl_AILabor::CartSellGoods(cl_Building* building, cl_Cart* cart) {
  float profit = 0.0f;
  cl_Settlement* town = FindSellCity(building, cart, 0.5f, profit);
  cl_Building* target =
      town ? town->GetRandomBuilding(EN_BUILDINGCLASS_MARKET, 0, -1, -1, FILTER_IGNORE) : nullptr;
  if (!target) return false;
  DispatchCart(cart, building, target);
  cart->SetValueInt("SellingGoods", 1);
  return true;
}

bool cl_AILabor::SellGoodsForcebly(cl_Building* building) {
  CollectControlledCarts(building, true);
  t_AIItemInfo info;
  CreateSellList(building, info);
  if (info.m_SellList.empty()) return true;
  int total = 0;
  for (t_SellEntry const& entry : info.m_SellList) total += entry.m_Count;
  for (cl_Cart* cart : std::vector<cl_Cart*>(m_CartList)) {
    if (GetCartStatus(cart) != CS_HOME || !cart->GetInventory(INVENTORY_STD)) continue;
    FillCart(cart, building, total, info);
    CartSellGoods(building, cart);
  }
  return true;
}

void cl_AILabor::ProcessCartMovement(cl_Building* building, t_AIItemInfo& info) {
  if (!building) return;
  for (cl_Cart* cart : m_CartList) {
    if (GetCartStatus(cart) == CS_NONE) MoveCart(cart, building, building, MR_HOME);
  }
  bool const working = building->IsWorkingTime(-1);
  for (cl_Cart* cart : m_CartList) {
    cl_Inventory* storage = cart->GetInventory(INVENTORY_STD);
    if (GetCartStatus(cart) != CS_HOME || !storage) continue;
    int total = 0;
    for (t_SellEntry const& entry : info.m_SellList) total += entry.m_Count;
    int const pending = total + storage->GetFullItemCnt();
    int const half = static_cast<int>(static_cast<float>(CartCapacity(*storage)) * 0.5f);
    if ((working && pending >= half) || (!working && pending >= 1)) {
      FillCart(cart, building, total, info);
      CartSellGoods(building, cart);
    }
  }
  if (!info.m_BuyList.IsEmpty()) {
    for (cl_Cart* cart : m_CartList) {
      en_CartStatus const status = GetCartStatus(cart);
      cl_Inventory* storage = cart->GetInventory(INVENTORY_STD);
      if (!storage || (status != CS_HOME && status != CS_AT_TARGET && status != CS_GOING_TO_TARGET))
        continue;
      cl_Recipe const listed = info.m_BuyList;
      for (auto const& [item, amount] : listed.GetRecipeList()) {
        if (amount > 0 && storage->MaxAddItem(item) >= 1)
          info.m_BuyList.Modify(item, -storage->GetSlotSize(item), false);
      }
    }
  }
  bool stayed = false;
  for (cl_Cart* cart : m_CartList) {
    cl_Inventory* storage = cart->GetInventory(INVENTORY_STD);
    if (GetCartStatus(cart) != CS_AT_TARGET || !storage) continue;
    if (CartSellGoods(building, cart)) continue;
    bool wantsMore = false;
    for (auto const& [item, amount] : info.m_BuyList.GetRecipeList())
      wantsMore = wantsMore || amount > 0;
    float const arrived = cart->GetValueFloat(AIReachedStart());
    if (!stayed && storage->GetFullItemCnt() == 0 && wantsMore &&
        GameHours() - arrived <= kMarketWaitHours) {
      stayed = true;
      continue;
    }
    MoveCart(cart, building, building, MR_HOME);
  }
}

// ---- making room

bool cl_AILabor::GetRidOfThis(cl_Building* building, int item, int count) {
  cl_Settlement* town = building ? building->GetSettlement() : nullptr;
  cl_Market* market = town ? town->GetLocalMarket() : nullptr;
  if (!market) return false;
  std::vector<cl_Cart*> carts;
  building->FindCartsInLoadingRange(carts, building->GetDynastyId(), true);
  cl_Building* target = market->GetRandomMarketBuilding();
  if (!target) return false;
  if (carts.empty()) {
    cl_Cart* cart = building->BuyCart(EN_CT_MIDDLE, false);
    if (!cart) return false;
    cart->SetValueInt("RemoveMyOnMarket", 1);
    cart->SetValueInt("MoveToMarket", 1);
    carts.push_back(cart);
  }
  int remaining = count;
  for (cl_Cart* cart : carts) {
    if (Has(*cart, "AINocontrol")) continue;
    int const moved =
        MoveGoods(building, cart, building, INVENTORY_STD, INVENTORY_STD, item, remaining);
    if (moved < 1) continue;
    cart->SetValueInt("Flush", 1);
    DispatchCart(cart, building, target);
    remaining -= moved;
    if (remaining <= 0) return true;
  }
  return false;
}

bool cl_AILabor::NeedMoreInventorySpace(cl_Building* building) {
  if (!building) return true;
  t_AISettings const& settings = building->GetAISettings();
  if (!settings[AIS_ENABLE] || !settings[AIS_BUYSELL]) return true;
  cl_Inventory* storage = building->GetInventory(INVENTORY_STD);
  if (!storage || storage->GetFreeSlots() > 0) return true;
  if (settings[AIS_BUDGET_UPGRADES]) {
    kernel::cl_Array<cl_Building::st_UpgradeInfo const*> upgrades;
    building->GetUpgradeList(upgrades);
    for (int i = 0; i < upgrades.GetSize(); ++i) {
      int const kind = upgrades[i]->impact;
      if ((kind == 2 || kind == 3) && building->BuildUpgrade(upgrades[i]->ID, true)) return true;
    }
  }
  if (settings[AIS_BUYSELL_RADIUS] == 0) return true;
  std::vector<std::pair<int, cl_InvItem>> slots;
  storage->VisitRecords([&slots](int index, cl_InvItem const& slot) {
    slots.push_back({index, slot});
  });
  for (auto const& [index, slot] : slots) {
    int const state = building->GetItemState(slot.m_ItemID);
    if (slot.m_Locked || slot.m_Count < 1 ||
        (state != ITEMSTATE_NONE && state != ITEMSTATE_PRODUCT))
      continue;
    if (GetRidOfThis(building, slot.m_ItemID, slot.m_Count) || storage->GetFreeSlots() > 0)
      return true;
  }
  int fullest = 0;
  int fullestSlots = 0;
  for (auto const& [index, slot] : slots) {
    int const state = building->GetItemState(slot.m_ItemID);
    if (slot.m_Locked || (state & ITEMSTATE_MATERIAL) == 0) continue;
    int const size = std::max(1, storage->GetSlotSize(slot.m_ItemID));
    int const count = storage->GetItemCnt(slot.m_ItemID);
    int const used = (count - 1) / size + 1;
    if (used > fullestSlots) {
      fullest = slot.m_ItemID;
      fullestSlots = used;
    }
  }
  if (fullest != 0) {
    int const size = std::max(1, storage->GetSlotSize(fullest));
    int const last = storage->GetItemCnt(fullest) - (fullestSlots - 1) * size;
    GetRidOfThis(building, fullest, last);
    if (storage->GetFreeSlots() > 0) return true;
  }
  for (int tries = 0; tries < kRandomSlotTries && m_pOrvelWorld; ++tries) {
    int const count = storage->GetSlotCnt();
    if (count < 1) break;
    cl_InvItem const* slot =
        storage->GetSlot(m_pOrvelWorld->WorldRand(count, kAILaborCartsSyncFile, __LINE__));
    if (!slot || slot->m_Locked || slot->m_Count < 1) continue;
    GetRidOfThis(building, slot->m_ItemID, slot->m_Count);
    if (storage->GetFreeSlots() > 0) return true;
  }
  return false;
}

// ---- carts wanted, travel times

void cl_AILabor::CheckTransportCapacity(cl_Building* building, t_AISettings const& settings) {
  if (!building || building->GetClass() != EN_BUILDINGCLASS_WORKSHOP || !settings[AIS_BUYSELL] ||
      !settings[AIS_BUYSELL_CARTS] || !m_pOrvelWorld) {
    return;
  }
  int in = 0;
  int out = 0;
  building->GetProductionInOut(in, out);
  int const need = std::max(in, out);
  int const wanted = Has(*building, "InterCity") ? 2 : 1;
  int capacity = 0;
  int carts = 0;
  kernel::cl_CoreNode* people = building->GetPeopleNode();
  for (int i = 0; people && i < people->GetLinkCnt(); ++i) {
    auto* cart = yarvo::DynamicCast<cl_Cart>(people->GetLinkAt(i));
    if (!cart || cart->IsShip() || !CheckCartOwner(cart, building)) continue;
    cl_Inventory* storage = cart->GetInventory(INVENTORY_STD);
    if (!storage) continue;
    ++carts;
    float const trip = std::max(GetMovingTime(building, cart, nullptr), 0.001f);
    capacity += static_cast<int>(static_cast<float>(CartCapacity(*storage)) * 0.75f /
                                 (2.0f * trip) * 24.0f);
  }
  int const type = building->GetType();
  cl_Dynasty* dynasty = building->GetDynasty();
  if ((!dynasty || DynastyIsShadow(dynasty)) && carts > 0 && !AILaborCartsIsGatherer(type)) return;
  if (capacity >= need && capacity > 0 && carts >= wanted) return;
  int cartType = EN_CT_MIDDLE;
  if (AILaborCartsIsGatherer(type)) {
    if (carts > 0)
      cartType = m_pOrvelWorld->WorldRand(100, kAILaborCartsSyncFile, __LINE__) < 51 ? EN_CT_HORSE
                                                                                     : EN_CT_OX;
  } else if (carts > 0 && m_pOrvelWorld->WorldRand(100, kAILaborCartsSyncFile, __LINE__) > 80) {
    cartType = EN_CT_HORSE;
  }
  building->BuyCart(cartType, true);
}

float cl_AILabor::GetMovingTime(cl_Building* building, cl_Cart* cart,
                                playcore::cl_SimObject* target) {
  if (!building) return kDefaultTripHours;
  auto const found = m_Statistics.find(building->GetID());
  if (found != m_Statistics.end()) {
    auto const& samples = found->second.m_TravelSamples;
    if (target) {
      auto const trip = samples.find(target->GetID());
      if (trip != samples.end() && trip->second.second > 0) {
        return trip->second.first / static_cast<float>(trip->second.second);
      }
    } else {
      float total = 0.0f;
      int trips = 0;
      for (auto const& [id, sample] : samples) {
        total += sample.first;
        trips += sample.second;
      }
      if (trips >= 1) return total / static_cast<float>(trips);
    }
  }
  float speed = cart ? cart->GetMoveSpeed(static_cast<en_SimMoveSpeed>(1), -1) : kDefaultCartSpeed;
  speed = std::max(speed, 1.0f);
  services::cl_Vector3 const from = cart ? cart->GetPosition() : building->GetPosition();
  services::cl_Vector3 to;
  if (target) {
    to = target->GetPosition();
  } else {
    cl_Settlement* town = building->GetSettlement();
    cl_Market* market = town ? town->GetLocalMarket() : nullptr;
    cl_Building* stand = market ? market->GetFirstMarketBuilding(false) : nullptr;
    if (!stand) return kDefaultTripHours;
    to = stand->GetPosition();
  }
  float const distance = (to - from).Scalar();
  return distance * 1.2f / speed / 1440.0f * 24.0f + 0.5f;
}

void cl_AILabor::InsertCartSampleValue(cl_Building* building, int target, float hours) {
  if (!building) return;
  auto& sample = GetStatistic(building).m_TravelSamples[target];
  sample.first += hours;
  sample.second += 1;
}

cl_Cart* cl_AILabor::GetFreeCart(cl_Building* building, cl_Building* target) {
  if (!building || !target) return nullptr;
  kernel::cl_CoreNode* people = building->GetPeopleNode();
  cl_Cart* nearest = nullptr;
  float best = 0.0f;
  for (int i = 0; people && i < people->GetLinkCnt(); ++i) {
    auto* cart = yarvo::DynamicCast<cl_Cart>(people->GetLinkAt(i));
    if (!cart || !CheckCartOwner(cart, building) || !cart->IsMoving()) continue;
    if (target->IsInLoadingDistance(cart)) return cart;
    float const distance = cart->GetDistanceTo(target);
    if (!nearest || distance < best) {
      nearest = cart;
      best = distance;
    }
  }
  return nearest;
}

}  // namespace yarvo::orvelgameobjects
