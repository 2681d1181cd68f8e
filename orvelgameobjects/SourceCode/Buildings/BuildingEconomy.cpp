// The building's economy: its prices and value, what others pay to take or give goods, its
// budget and money, the wages and running costs it owes, and a bank's credits.
#include <string>

#include "kernel/CoreNode.h"
#include "orvelgameobjects/AILabor.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/BuildingInfo.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/CreditHolder.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/DynastyDiplomacy.h"
#include "orvelgameobjects/DynastyStatistics.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/ItemInfo.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Recipe.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Ship.h"
#include "orvelgameobjects/SimBasics.h"
#include "BuildingShared.h"

namespace yarvo::orvelgameobjects {

namespace {

// Price() falls back to this when a building has no info record, so the buy and repair formulas
// still have a base to scale.
constexpr float kPriceWithoutRecord = 1500.0f;
constexpr float kRepairShare = 0.25f;
// An unowned stand or public building pays whatever it is asked.
constexpr float kUnownedPurse = 1000000000.0f;
// The building's impact 39 holds the wage level in percent.
constexpr uint32_t kImpactWageLevel = 39;
// Spreads a ship's daily wage per man over the hours in CalcWages.
constexpr int kHoursPerDay = 24;
// Running costs a day beyond wages and two handsels of the third level.
constexpr float kBaseFixedCosts = 500.0f;
// Passed to SimHandsel by GetFixedCosts, which adds the result twice.
constexpr int kHandselLevel = 3;
// A pirates' nest without a ship puts a corsair's price aside.
constexpr float kCorsairReserve = 1.1f;
constexpr int kBankType = 26;
constexpr char kCreditHolderName[] = "CreditHolder";

// The record may be null here, so callers can pass GetInfo() without testing it first.
float Price(t_BuildingInfo const* info) {
  return info ? static_cast<float>(info->price) : kPriceWithoutRecord;
}

// A money category that carries the building's name: the name is an argument, never a format.
std::string NamedCategory(char const* prefix, char const* name) {
  return std::string(prefix) + (name ? name : "");
}

}  // namespace

// ---- prices and value

int cl_Building::BuildingGetBuyPrice() const {
  // Only the record price shrinks with the building's condition; upgrades and stock count in full
  // and carts are left out. At a relative condition of 0.5 and a record price of 2000 the base is
  // 1000, and the adds come on top.
  return MoneyToInt(GetHPRelative() * Price(GetInfo())) + GetBuildingPriceAdds(true);
}

// The missing share of the condition, times the price, times a quarter. At a relative condition of
// 0.5 and a price of 2000 that is 0.5 * 2000 * 0.25 = 250; at full condition it is 0.
int cl_Building::GetRepairPrice() const {
  return MoneyToInt((1.0f - GetHPRelative()) * Price(GetInfo()) * kRepairShare);
}

// Carts and their loads count only for a building with an owner: a dynasty id below 1 passes true
// for withoutCarts.
int cl_Building::GetBuildingValue() const {
  return m_ValueBase + GetBuildingPriceAdds(GetDynastyId() < 1);
}

// Adds up upgrades, stock and, unless withoutCarts is set, the carts with their loads. Each
// inventory is turned into whole money on its own before it is added.
int cl_Building::GetBuildingPriceAdds(bool withoutCarts) const {
  int sum = GetUpgradesValue();
  // The building's own stock and shelf (a stand's standard inventory is its market's).
  if (GetClass() != EN_BUILDINGCLASS_RESOURCE) {
    // Either inventory may be absent and then adds nothing. The call names cl_OrvelObject
    // outright, so the base version answers and not an override of the building.
    for (en_InventoryType type : {INVENTORY_STD, INVENTORY_SELL}) {
      if (cl_Inventory const* inventory = cl_OrvelObject::GetInventory(type))
        sum += MoneyToInt(inventory->GetValue());
    }
  }
  if (withoutCarts) return sum;
  kernel::cl_CoreNode const* people = GetPeopleNode();
  // The people node links sims as well as carts, so the cast picks out the carts. Without a node
  // the loop does not start.
  for (int i = 0; people && i < people->GetLinkCnt(); ++i) {
    auto const* cart = yarvo::DynamicCast<cl_Cart>(static_cast<cl_Root*>(people->GetLinkAt(i)));
    if (!cart) continue;
    sum += cart->GetPriceSell();
    if (cl_Inventory const* load = cart->GetInventory(INVENTORY_STD))
      sum += MoneyToInt(load->GetValue());
  }
  return sum;
}

// A base per type times 24 below level 3 and 48 from level 3 on: a tavern gives 7 * 24 = 168 at
// level 2 and 7 * 48 = 336 at level 3. Types not listed give 0.
int cl_Building::GetAIPrice(int type, int level) {
  int base = 0;
  switch (type) {
    case EN_BUILDINGTYPE_WORKER_HOUSING:
    case EN_BUILDINGTYPE_TAVERN:
      base = 7;
      break;
    case EN_BUILDINGTYPE_TAILORING:
      base = 2;
      break;
    case EN_BUILDINGTYPE_MINE:
      base = 4;
      break;
    default:
      break;
  }
  return (level < 3 ? 24 : 48) * base;
}

// ---- access prices

int cl_Building::GetAccessPriceTake(int item, int count, cl_OrvelObject* taker,
                                    en_InventoryType type) const {
  // The result is -1 for a refusal, 0 for free goods and otherwise the price for the whole count.
  // A market building leaves the answer to its market and skips the checks on owner and diplomacy.
  if (GetClass() == EN_BUILDINGCLASS_MARKET) {
    cl_Market const* market = GetMarket();
    return market ? market->GetPriceBuy(item, count) : -1;
  }
  // Must come before the test of the inventory type: the building's own dynasty takes from any
  // inventory for nothing, while others reach only the sell inventory.
  if (taker && taker->GetDynastyId() == GetDynastyId()) return 0;
  if (type != INVENTORY_SELL) return -1;
  // Asking the diplomacy changes nothing of the dynasty.
  cl_Dynasty* dynasty = const_cast<cl_Building*>(this)->GetDynasty();
  if (!dynasty) return -1;
  // Without a taker the diplomacy is not asked, so a caller can pass null to learn the plain
  // price.
  if (taker && dynasty->GetDiplomaticState(taker->GetDynastyId()) < DIP_NEUTRAL) return -1;
  t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(item);
  if (!info) return -1;
  // The unit price becomes whole money before it is multiplied, so ten pieces cost exactly ten
  // times one piece.
  return MoneyToInt(cl_AILabor::GetSellFactor(m_AISettings) * info->price) * count;
}

int cl_Building::GetAccessPriceGive(int item, int count, cl_OrvelObject* giver,
                                    en_InventoryType /*type*/) const {
  // Unlike in GetAccessPriceTake, a market building whose market is missing is not refused here
  // but falls through to the owner test.
  if (GetClass() == EN_BUILDINGCLASS_MARKET) {
    if (cl_Market const* market = GetMarket()) return market->GetPriceSell(item, count);
  }
  // Outside a market only members of the same dynasty may bring goods, and they are paid nothing;
  // a missing giver is refused.
  if (!giver || giver->GetDynastyId() != GetDynastyId()) return -1;
  return 0;
}

// ---- budget and money

bool cl_Building::SetBudget(float budget, bool pay) {
  cl_Dynasty* dynasty = GetDynasty();
  // -1 is the lowest value let through, because it is the mark for giving the budget up. Nothing
  // has been changed yet when this refuses.
  if (!dynasty || budget < -1.0f) return false;
  m_fBudget = budget;
  std::string const category = NamedCategory("Budget_", GetName(false));
  // Giving the budget up hands the money left in it back to the dynasty as a forced booking. An
  // empty budget needs no booking.
  if (budget == -1.0f) {
    if (m_fBudgetMoney == 0.0f) return true;
    float const money = m_fBudgetMoney;
    m_fBudgetMoney = 0.0f;
    return dynasty->ChangeMoney(money, category.c_str(), true);
  }
  // Seen from the dynasty: with 300 in hand and a new budget of 500 it is -200, so the dynasty
  // pays 200; with a new budget of 100 it is +200 and flows back.
  float const difference = m_fBudgetMoney - budget;
  if (difference == 0.0f) return true;
  // The dynasty pays a raise and takes back a cut.
  if (pay && !dynasty->ChangeMoney(difference, category.c_str(), false)) return false;
  // The sign turns, since what the dynasty loses the building gains. With pay false the dynasty is
  // not booked, but the building's money still moves.
  ChangeMoney(-difference, "BudgetTransferFromDynasty", false);
  return true;
}

float cl_Building::GetMoney() {
  // The order decides whose purse is read: the building's own budget first, then the dynasty's
  // money, and only without both the purse for ownerless public buildings and markets.
  if (HasBudget()) return m_fBudgetMoney;
  if (cl_Dynasty* dynasty = GetDynasty()) return dynasty->GetMoney();
  int const cls = GetClass();
  return cls == EN_BUILDINGCLASS_PUBLICBUILDING || cls == EN_BUILDINGCLASS_MARKET ? kUnownedPurse
                                                                                  : 0.0f;
}

bool cl_Building::ChangeMoney(float amount, char const* category, bool force) {
  cl_Dynasty* dynasty = GetDynasty();
  // Without a budget of its own the building books straight on the dynasty. With no dynasty
  // either, a market accepts the booking without recording it and other classes refuse.
  if (!HasBudget()) {
    if (dynasty) return dynasty->ChangeMoney(amount, category, force);
    return GetClass() == EN_BUILDINGCLASS_MARKET;
  }
  // An unforced booking that would go below zero is refused before the balance is touched; one
  // that lands exactly on zero passes.
  if (!force && m_fBudgetMoney + amount < 0.0f) return false;
  m_fBudgetMoney += amount;
  // With 50 in hand a forced booking of -80 leaves -30. The dynasty is then booked -30 and the
  // budget stands at 0 again, so it does not stay negative.
  if (m_fBudgetMoney < 0.0f) {
    // A forced overdraft is settled from the dynasty at once.
    if (dynasty)
      dynasty->ChangeMoney(m_fBudgetMoney, NamedCategory("BudgetBalancing_", GetName(true)).c_str(),
                           true);
    m_fBudgetMoney = 0.0f;
  }
  return true;
}

// Follows the order of GetMoney: the building itself when it has a budget, else its dynasty, which
// may be null for an unowned building.
cl_OrvelObject* cl_Building::WhoMustPayForMe() {
  if (HasBudget()) return this;
  return GetDynasty();
}

// ---- wages and costs

float cl_Building::GetWagesTotal() {
  // A wage level of 120 percent gives a factor of 1.2.
  float const factor = GetImpact(kImpactWageLevel) * 0.01f;
  float total = 0.0f;
  kernel::cl_CoreNode* people = GetPeopleNode();
  for (int i = 0; people && i < people->GetLinkCnt(); ++i) {
    cl_Sim* sim = AsSim(people->GetLinkAt(i));
    // Only sims of the building's own dynasty who are not dynasty sims draw wages here. Unlike
    // CalcWages this sum ignores the working time and leaves out ships' crews.
    if (!sim || SimObject(sim)->GetDynastyId() != GetDynastyId() || SimIsDynastySim(sim)) continue;
    total += SimWage(sim) * factor;
  }
  return total;
}

// The wages owed for the current hour: ships' crews and the sims at work right now, each with the
// daily wage broken down to one hour.
float cl_Building::CalcWages() {
  if (GetClass() == EN_BUILDINGCLASS_WORKSHOP && GetType() != EN_BUILDINGTYPE_WAREHOUSE) {
    cl_OrvelWorld* world = GetOrvelWorld();
    int const hour = world ? world->GetTime().Hour() : 0;
    // The start hour counts and the end hour does not: with 8 and 18 wages fall due in the hours 8
    // to 17. Warehouses and other classes skip this window.
    if (hour < m_WorkingStart || hour >= m_WorkingEnd) return 0.0f;
  }
  float const factor = GetImpact(kImpactWageLevel) * 0.01f;
  float wages = 0.0f;
  kernel::cl_CoreNode* people = GetPeopleNode();
  for (int i = 0; people && i < people->GetLinkCnt(); ++i) {
    auto* object = static_cast<cl_Root*>(people->GetLinkAt(i));
    // Ships are handled before the sim tests, so their crews are paid whatever the working time
    // says.
    if (auto* ship = yarvo::DynamicCast<cl_Ship>(object)) {
      int men = 0;
      ship->GetValueInt("ShipMenCnt", men);
      wages += static_cast<float>(men * (cl_Ship::GetWagePerMan() / kHoursPerDay));
      continue;
    }
    cl_Sim* sim = AsSim(object);
    if (!sim || SimObject(sim)->GetDynastyId() != GetDynastyId() || SimIsDynastySim(sim) ||
        !SimIsWorkingTime(sim))
      continue;
    // A profession without hours owes nothing by the hour (no division by zero).
    int const hours = cl_OrvelWorld::ProfessionGetWorkingTime(SimProfession(sim));
    // A wage of 240 at a level of 100 percent and 8 working hours gives 30 for this hour.
    if (hours > 0) wages += SimWage(sim) * factor / static_cast<float>(hours);
  }
  return wages;
}

float cl_Building::GetFixedCosts() {
  int const cls = GetClass();
  // Only living rooms and workshops with an info record have fixed costs; others report 0.
  if (!GetInfo() || (cls != EN_BUILDINGCLASS_LIVINGROOM && cls != EN_BUILDINGCLASS_WORKSHOP))
    return 0.0f;
  float costs = GetWagesTotal() + 2.0f * SimHandsel(this, kHandselLevel) + kBaseFixedCosts;
  cl_Settlement* town = GetSettlement();
  cl_Market* market = town ? town->GetLocalMarket() : nullptr;
  cl_AILabor* labor = m_pWorld ? m_pWorld->GetAILabor() : nullptr;
  // The goods on the labor's buy list are priced at the town's local market. Without a market or a
  // labor object this part is left out and the rest still counts.
  if (market && labor) {
    cl_Recipe wanted;
    labor->CheckBuyList(this, wanted, true);
    for (auto const& [item, count] : wanted.GetRecipeList()) {
      costs += static_cast<float>(market->GetPriceBuy(item, count));
    }
  }
  // At a corsair price of 1000 this adds 1100, and it falls away as soon as the nest has a ship.
  if (GetType() == EN_BUILDINGTYPE_PIRATESNEST && GetCartCount(VT_SHIP) == 0) {
    costs += kCorsairReserve * static_cast<float>(cl_Cart::GetBuyPrice(EN_CT_CORSAIR, *this));
  }
  return costs;
}

// ---- a bank's credits

cl_CreditHolder* cl_Building::GetCreditHolder() {
  // Null for a building of another type; the two credit methods below turn that into a refusal.
  if (GetType() != kBankType) return nullptr;
  if (auto* holder = yarvo::DynamicCast<cl_CreditHolder>(FindChild(kCreditHolderName)))
    return holder;
  cl_SmartPointer<cl_CreditHolder> holder = new cl_CreditHolder();
  // The name is what FindChild looks for on the next call. Without it a second holder would be
  // made and the first one missed.
  holder->SetName(kCreditHolderName);
  AddChild(*holder);
  return holder;
}

bool cl_Building::CreditGenerateOffer(int simID) {
  cl_CreditHolder* holder = GetCreditHolder();
  auto* sim = holder && m_pWorld ? AsSim(m_pWorld->GetSimByID(simID, true)) : nullptr;
  // sim is null when there is no holder, so this one test covers a missing holder, a missing world
  // and an unknown sim.
  return sim && holder->GenerateOffers(*sim);
}

// Works like CreditGenerateOffer but passes the number of the chosen credit on; the holder decides
// whether it can be taken.
bool cl_Building::CreditTake(int simID, int creditNumber) {
  cl_CreditHolder* holder = GetCreditHolder();
  auto* sim = holder && m_pWorld ? AsSim(m_pWorld->GetSimByID(simID, true)) : nullptr;
  return sim && holder->Take(*sim, creditNumber);
}

}  // namespace yarvo::orvelgameobjects
