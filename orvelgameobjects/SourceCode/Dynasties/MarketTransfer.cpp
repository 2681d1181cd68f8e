// The transfer of goods against money, and the bargaining over a price between two owners.
#include <algorithm>
#include <climits>
#include <cmath>

#include "HeldInt.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/DynastyBasics.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Ship.h"
#include "orvelgameobjects/SimBasics.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

namespace {

// Peers compare the source of each draw in the sync log by the market's name and the line.
constexpr char const* kMarketTransferSyncFile = "SourceCode\\SimObjects\\Market";
constexpr unsigned kSyncLineBargainingBonus = 589;
constexpr unsigned kSyncLineBargainingCheck = 1242;

// The impact that raises the chance of a bargaining bonus for a seller's owner.
constexpr uint32_t kImpactBargainingChance = 46;
constexpr int kOverheadMoney = 3;

// A ship's trade is booked apart from the land's; a subclass of the ship is not a ship here.
bool IsShip(cl_OrvelObject const* party) {
  return party && party->GetCreateStruct() == &cl_Ship::m_cs;
}

// Markets and buildings are the traders whose trade the market's demand counters follow.
bool IsTrader(cl_OrvelObject* party) {
  return party && (party->IsMarket() || AsBuilding(static_cast<cl_Root*>(party)));
}

// The party's owner's bargaining: 0 without owner, at least 1 with one.
int BargainingSkill(cl_Sim* owner) {
  if (!owner) return 0;
  cl_CharacterSystem const* character = SimCharacterSystem(owner);
  return character ? character->GetSkillValue(cl_CharacterSystem::kSkillBargaining) : 1;
}

// The amount shown above a party: what it paid (the buyer) or received, and the bonus in it.
// Only the player sees amounts, so no text is made for anyone else's party.
void ShowAmount(cl_OrvelObject* party, bool buyer, int total, int bonus) {
  if (!party || !cl_OrvelWorld::IsPlayerMessage(party, nullptr)) return;
  char const* label = nullptr;
  if (bonus == 0) {
    label = buyer ? "@L-%1t" : "@L%1t";
  } else if (bonus > 0) {
    label = buyer ? "@L-%1t(-%2n)" : "@L%1t(+%2n)";
  } else {
    label = buyer ? "@L-%1t(+%2n)" : "@L%1t(-%2n)";
  }
  long long const shown = bonus < 0 ? -static_cast<long long>(bonus) : bonus;
  cl_OrvelWorld::t_Arguments arguments{total, HoldToInt(shown)};
  cl_OrvelWorld::ShowOverheadSymbol(nullptr, party, kOverheadMoney, label, false, true, false,
                                    arguments);
}

}  // namespace

en_TransferResult cl_Market::Transfer(cl_OrvelObject* actor, cl_OrvelObject* buyer,
                                      cl_OrvelObject* seller, en_InventoryType sourceType,
                                      en_InventoryType destType, int item, int count,
                                      bool allOrNothing, int* movedCount, int* paidAmount,
                                      bool checkRange) {
  if (movedCount) *movedCount = 0;
  if (paidAmount) *paidAmount = 0;
  if (count < 0) {
    // A negative count would price goods going the other way and pay for nothing moved.
    services::cl_LogSystem::GetInstance()->LogWarning(
        "@economy Transfer of item %d refused: count %d", item, count);
    return TRANSFER_ERROR_ILLEGAL;
  }

  // Range: a market party trades through its stands.
  bool inRange = true;
  if (buyer && buyer->IsMarket()) {
    if (cl_Market* market = buyer->GetMarket()) buyer = market;
    if (checkRange) inRange = buyer->IsInLoadingDistance(seller);
  } else if (seller && seller->IsMarket()) {
    if (cl_Market* market = seller->GetMarket()) seller = market;
    if (checkRange) inRange = seller->IsInLoadingDistance(buyer);
  } else if (buyer && checkRange) {
    inRange = buyer->IsInLoadingDistance(seller);
  }
  if (checkRange && !inRange) return TRANSFER_ERROR_OUT_OF_RANGE;

  cl_OrvelWorld* world = nullptr;
  for (cl_OrvelObject* party : {buyer, seller}) {
    if (!party) continue;
    cl_OrvelWorld* own = party->GetOrvelWorld();
    if (!own || (world && own != world)) return TRANSFER_ERROR_ILLEGAL;
    world = own;
  }

  // Whose town prices the goods: a trading buyer's, else (or when nobody acts) the seller's.
  cl_Settlement* settlement = nullptr;
  if (IsTrader(buyer)) settlement = buyer->GetSettlement();
  if (seller && (!actor || !settlement)) settlement = seller->GetSettlement();
  if (!settlement) return TRANSFER_ERROR_NO_MARKET;

  cl_Sim* sellerOwner = seller ? seller->GetOwnerSim() : nullptr;
  int const sellerSkill = BargainingSkill(sellerOwner);
  int const buyerSkill = BargainingSkill(buyer ? buyer->GetOwnerSim() : nullptr);
  int const diff = sellerSkill - buyerSkill;
  int chance = 0;
  if (diff < 0) {
    chance = 10;
  } else if (diff > 0) {
    chance = HoldToInt(10LL + CutToInt(SimObject(sellerOwner)->GetImpact(kImpactBargainingChance)));
  }

  // A party without the named inventory could neither give nor take the goods it would be
  // paid or charged for.
  cl_Inventory* from = seller ? seller->GetInventory(sourceType) : nullptr;
  cl_Inventory* to = buyer ? buyer->GetInventory(destType) : nullptr;
  if (seller && !from) return TRANSFER_ERROR_NO_ITEM_AT_SOURCE;
  if (buyer && !to) return TRANSFER_ERROR_NO_SPACE_AT_DEST;

  int n = count;
  if (count > 0) {
    if (from) {
      n = std::min(count, from->GetItemCnt(item));
      if (n <= 0) return TRANSFER_ERROR_NO_ITEM_AT_SOURCE;
    }
    if (to) {
      if (!to->IsValidItem(item)) return TRANSFER_ERROR_INVALID_ITEM;
      n = std::min(n, to->MaxAddItem(item));
      if (n <= 0) return TRANSFER_ERROR_NO_SPACE_AT_DEST;
    }
  }
  if (allOrNothing && n != count) return TRANSFER_ERROR_NOT_COMPLETE_TRANSFER;

  cl_Market* market = settlement->GetLocalMarket();
  if (!market) return TRANSFER_ERROR_NO_MARKET;
  t_Item* record = market->GetItemInfo(item);
  if (!record) return TRANSFER_ERROR_ILLEGAL_ITEM;

  // The price of `units`: the greater of what the seller asks and the buyer's side asks; false
  // when either refuses.
  auto priceOf = [&](int units, int& price) {
    int const take = from ? from->GetAccessPriceTake(item, units, actor) : 0;
    int const give = to ? to->GetAccessPriceGive(item, units, actor) : 0;
    if (take == -1 || give == -1) return false;
    price = std::max(take, give);
    return true;
  };
  double const money = buyer ? static_cast<double>(buyer->GetMoney()) : 0.0;
  auto affordable = [&](int price) {
    return !buyer || price <= 0 || money >= static_cast<double>(price);
  };

  int price = 0;
  if (!priceOf(n, price)) return TRANSFER_ERROR_ACCESS_DENIED;
  if (!affordable(price)) {
    if (allOrNothing || n <= 1) return TRANSFER_ERROR_NOT_ENOUGH_MONEY;
    // The most units below n the buyer can pay for. Prices do not fall as more units are asked
    // for, so halving the range finds the count that lowering one unit at a time would reach,
    // without pricing every count on the way.
    int affordableUnits = 0;  // priced as affordable, 0 standing for none
    int affordablePrice = 0;
    int tooDear = n;  // priced as too dear
    while (tooDear - affordableUnits > 1) {
      int const mid = affordableUnits + (tooDear - affordableUnits) / 2;
      int midPrice = 0;
      if (!priceOf(mid, midPrice)) return TRANSFER_ERROR_ACCESS_DENIED;
      if (affordable(midPrice)) {
        affordableUnits = mid;
        affordablePrice = midPrice;
      } else {
        tooDear = mid;
      }
    }
    if (affordableUnits == 0) return TRANSFER_ERROR_NOT_ENOUGH_MONEY;
    n = affordableUnits;
    price = affordablePrice;
  }

  if (price > 0) {
    int bonus = 0;
    if (chance > 0 && world &&
        world->WorldRand(100, kMarketTransferSyncFile, kSyncLineBargainingBonus) < chance) {
      bonus = HoldToInt(static_cast<long long>(price) * diff / 100);
    }
    int const total = HoldToInt(static_cast<long long>(price) + bonus);
    if (buyer) {
      if (static_cast<double>(total) > money) return TRANSFER_ERROR_NOT_ENOUGH_MONEY;
      char const* category = IsShip(buyer) ? "WaresSeaBought" : "WaresBought";
      buyer->ChangeMoney(-static_cast<float>(price), category, true);
      if (bonus != 0) buyer->ChangeMoney(-static_cast<float>(bonus), category, true);
    }
    if (paidAmount) *paidAmount = total;
    if (seller) {
      char const* category = IsShip(seller) ? "WaresSeaSold" : "WaresSold";
      seller->ChangeMoney(static_cast<float>(price), category, true);
      if (bonus != 0) seller->ChangeMoney(static_cast<float>(bonus), category, true);
    }
    if (buyer != seller) {
      bool traded = false;
      if (IsTrader(buyer)) {
        record->in += static_cast<float>(n);
        traded = true;
      }
      if (IsTrader(seller)) {
        record->out += static_cast<float>(n);
        traded = true;
      }
      if (traded) market->StartTradingItem(item);
    }
    ShowAmount(buyer, true, total, bonus);
    ShowAmount(seller, false, total, bonus);
  }

  float value = 0.0f;
  if (from) {
    from->RemoveItems(item, n, value);
    // What the market took is worth what was paid for it, unit by unit.
    if (seller->IsMarket())
      value = n > 0 ? static_cast<float>(price) / static_cast<float>(n) : 0.0f;
  }
  if (to) {
    t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(item);
    if (!buyer->IsMarket()) {
      to->AddItems(item, n, value > 0.001f ? value : (info ? info->price : 0.0f));
    } else if (!info || info->notTraded == 0) {
      // The market takes goods it does not trade without stocking them.
      to->AddItems(item, n, 0.0f);
    }
  }
  if (movedCount) *movedCount = n;
  return TRANSFER_SUCCESS;
}

void cl_Market::CalcBargainingDiscount(cl_OrvelObject* seller, cl_OrvelObject* buyer,
                                       cl_OrvelObject* dynasty, int& price, int count) {
  // Whole-number tenths cut toward zero, as the percentages of the price mean them.
  long long const old = price;
  long long newPrice = old;
  long long bonus = 0;
  cl_Sim* owner = nullptr;
  if (cl_OrvelObject* home = buyer ? BuildingObject(buyer->GetHome()) : nullptr;
      home && home->GetOwnerSim()) {
    owner = home->GetOwnerSim();
    newPrice = old * 9 / 10;
    bonus = old - newPrice;
  } else if (cl_OrvelObject* sellerHome = seller ? BuildingObject(seller->GetHome()) : nullptr;
             sellerHome && sellerHome->GetOwnerSim()) {
    owner = sellerHome->GetOwnerSim();
    newPrice = old * 11 / 10;
    bonus = newPrice - old;
  }
  cl_CharacterSystem* character = SimCharacterSystem(owner);
  cl_OrvelWorld* world = owner ? SimObject(owner)->GetOrvelWorld() : nullptr;
  if (!character || !world) return;
  int const draw = world->WorldRand(11, kMarketTransferSyncFile, kSyncLineBargainingCheck);
  if (!character->CheckSkill(cl_CharacterSystem::kSkillBargaining, -draw)) return;
  price = HoldToInt(newPrice);
  cl_Dynasty* local = world->GetLocalPlayerDynasty();
  if (dynasty && local && DynastyObject(local) == dynasty) {
    services::cl_Variant const none{};
    cl_OrvelWorld::ShowHudQuickMessage(
        SimObject(owner), "@LYou received a bargaining bonus of %1i Taler",
        CutToInt(static_cast<double>(bonus) * count + 0.5), none, none, none, none);
  }
}

}  // namespace yarvo::orvelgameobjects
