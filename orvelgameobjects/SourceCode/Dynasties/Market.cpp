// The market's records, stock, prices, updates, stands and savegame record. The transfer of goods
// against money is in MarketTransfer.cpp.
#include "orvelgameobjects/Market.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>

#include "HeldInt.h"
#include "../World/KindOfName.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Need.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "os/ByteOrder.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Market, cl_OrvelObject, 8)

namespace {

using platform::os::GetLE32;
using platform::os::PutLE32;

// Peers compare the source of each draw in the sync log by this name and the line.
constexpr char const* kMarketSyncFile = "SourceCode\\SimObjects\\Market";
constexpr unsigned kSyncLineFill = 868;
constexpr unsigned kSyncLinePickStand = 885;
constexpr unsigned kSyncLineSpoil = 1109;
constexpr unsigned kSyncLineSpoilSold = 1116;

constexpr char const* kScript = "City/MarketPingHour.lua";
constexpr int kHarbourType = 13;
// Squared distance from the point in front of a stand within which a moving object loads.
constexpr float kStandReachSquared = 640000.0f;
constexpr int kWorldVersionWithRecords = 23;
constexpr int kSpecialDemandItem = 61;

// What the missing updates of a short history add to a day's estimate.
float MissingDay(cl_Market::t_Item const& record) {
  int const count = static_cast<int>(record.history.size());
  if (count >= cl_Market::kDayOfUpdates) return 0.0f;
  return static_cast<float>(cl_Market::kDayOfUpdates - count) * record.defaultDemand /
         static_cast<float>(cl_Market::kDayOfUpdates);
}

// ---- raw little-endian fields of the record ----

void WriteRaw32(kernel::cl_SerializeStream& stream, uint32_t value) {
  unsigned char bytes[4];
  PutLE32(bytes, value);
  stream.WriteBuffer(bytes, 4);
}

void WriteRawFloat(kernel::cl_SerializeStream& stream, float value) {
  WriteRaw32(stream, std::bit_cast<uint32_t>(value));
}

// The caller checked that the bytes are there.
uint32_t ReadRaw32(kernel::cl_SerializeStream& stream) {
  unsigned char bytes[4] = {};
  stream.ReadBuffer(bytes, 4);
  return GetLE32(bytes);
}

float ReadRawFloat(kernel::cl_SerializeStream& stream) {
  return std::bit_cast<float>(ReadRaw32(stream));
}

// A count of the stream's map-size form whose entries of at least `entryBytes` each fit into
// what is left; false for an untagged (negative) count or one the bytes cannot hold.
bool MarketReadCount(kernel::cl_SerializeStream& stream, int entryBytes, unsigned& count) {
  if (stream.BytesLeft() < 4) return false;
  count = stream._LocalMapLoadSize();
  if (count > static_cast<unsigned>(INT32_MAX)) return false;
  return static_cast<long long>(count) * entryBytes <= stream.BytesLeft();
}

// Bytes of a record after its item ID, without its history, by layout.
constexpr int kOldestRecordBytes = 28 + 4 + 4 + 4;
constexpr int kBlockRecordBytes = 44 + 4 + 4 + 4;
int RecordBytes(unsigned version) {
  return 8 + 4 + 4 + 4 + 11 * 4 + (version >= 7 ? 1 + 4 : 0) + (version >= 8 ? 4 + 4 : 0);
}

}  // namespace

cl_Market::cl_Market() = default;

cl_Market::~cl_Market() {
  m_MarketBuildings.clear();
  m_Items.clear();
}

// ---- life in the world ----

bool cl_Market::Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) {
  cl_OrvelObject::Init(world, properties);
  if (cl_Inventory* stock = cl_OrvelObject::GetInventory(INVENTORY_STD)) {
    stock->SetMaxSlotCnt(kStockSlots);
    stock->SetSlotCapacity(EN_CAPACITY_COUNT, kStockSlotCapacity);
    stock->SetRemoveEmptySlots(false);
  }
  return true;
}

bool cl_Market::CleanUp() {
  cl_OrvelObject::CleanUp();
  m_MarketBuildings.clear();
  return true;
}

bool cl_Market::ProcessDirectCommand(playcore::cl_Command& /*command*/) { return true; }

void cl_Market::SetSettlement(cl_Settlement* settlement) {
  cl_OrvelObject::SetSettlement(settlement);
  if (settlement) SetPosition(settlement->GetPosition());
}

cl_Inventory const* cl_Market::GetInventory(en_InventoryType /*type*/) const {
  return cl_OrvelObject::GetInventory(INVENTORY_STD);
}

cl_Inventory* cl_Market::GetInventory(en_InventoryType /*type*/) {
  return cl_OrvelObject::GetInventory(INVENTORY_STD);
}

int cl_Market::GetAccessPriceTake(int item, int count, cl_OrvelObject* /*actor*/,
                                  en_InventoryType /*type*/) const {
  return GetPriceBuy(item, count);
}

int cl_Market::GetAccessPriceGive(int item, int count, cl_OrvelObject* /*actor*/,
                                  en_InventoryType /*type*/) const {
  return GetPriceSell(item, count);
}

// ---- records ----

void cl_Market::CreateItemInfo(t_ItemInfo const* info) {
  if (!info) return;
  int const id = info->id;
  t_Item record;
  record.nominalStock = 1.0f;
  record.basePrice = info->price;
  record.notTraded = info->notTraded;
  record.type = info->type;
  record.minStock = info->min_stock;
  record.maxStock = info->max_stock;
  if (info->hasFixedPrice) {
    record.price = info->price;
  } else {
    record.labourBase = info->labourPrice;
    record.material = info->materialPrice;
    // Two markets start an item apart by up to 14 % of its labour, alike on every peer.
    int const spread = (GetID() + id) % 15 + 110;
    record.labour = static_cast<float>(spread) * record.labourBase * 0.01f;
    record.price = record.labour + record.material;
  }
  m_Items[id] = std::move(record);
}

cl_Market::t_Item const* cl_Market::GetItemInfo(int item) const {
  auto const found = m_Items.find(item);
  return found == m_Items.end() ? nullptr : &found->second;
}

cl_Market::t_Item* cl_Market::GetItemInfo(int item) {
  auto const found = m_Items.find(item);
  return found == m_Items.end() ? nullptr : &found->second;
}

bool cl_Market::IsTradedable(int item) const {
  t_Item const* record = GetItemInfo(item);
  return cl_OrvelWorld::GetItemInfo(item) && record && record->notTraded == 0;
}

bool cl_Market::StartTradingItem(int item) {
  t_Item* record = GetItemInfo(item);
  if (!record) return false;
  // Trading while the pricing runs does not make it run longer.
  if (!record->dynamic) {
    record->dynamic = true;
    record->dynamicMinutes = kDynamicMinutes;
  }
  return true;
}

void cl_Market::SetDefaultDemand(int item, int demand) {
  if (t_Item* record = GetItemInfo(item)) record->defaultDemand = static_cast<float>(demand);
}

int cl_Market::GetDefaultDemand(int item) const {
  t_Item const* record = GetItemInfo(item);
  return record ? CutToInt(record->defaultDemand) : 0;
}

float cl_Market::GetGroundingValue(t_Item const& record) {
  switch (record.type) {
    case ITEM_TYPE_RESOURCE:
    case ITEM_TYPE_GATHERING:
      return 20.0f;
    case ITEM_TYPE_NEED:
      return 10.0f;
    case ITEM_TYPE_SUPPLY:
    case ITEM_TYPE_ARTIFACT:
      return 5.0f;
    default:
      return 1.0f;
  }
}

void cl_Market::GameStart() {
  // Every described item up to and including the highest ID, so that the last one is traded too.
  int const highest = cl_OrvelWorld::GetMaxItemId();
  for (int id = 0; id <= highest; ++id) {
    if (t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(id)) CreateItemInfo(info);
  }
}

// ---- stock ----

int cl_Market::AddGood(int item, int count) {
  cl_Inventory* stock = GetInventory(INVENTORY_STD);
  return stock ? stock->AddItems(item, count, 0.0f) : 0;
}

int cl_Market::GetItemCount(int item) const {
  cl_Inventory const* stock = GetInventory(INVENTORY_STD);
  return stock ? stock->GetItemCnt(item) : 0;
}

// ---- demand and nominal stock ----

float cl_Market::GetInOut(t_Item const& record, float& in, float& out) {
  in = record.history.DaySum(true);
  out = record.history.DaySum(false);
  return 0.0f;
}

// ---- the history ----

void cl_Market::t_History::Count(t_HistoryEntry const& entry, int sign) {
  for (int side = 0; side < 2; ++side) {
    float const value = side == 0 ? entry.first : entry.second;
    st_DaySum& day = m_Day[static_cast<std::size_t>(side)];
    // Within 2^24 the conversion is defined, and gives the value back only when it is whole.
    if (std::fabs(value) <= 16777216.0f &&
        static_cast<float>(static_cast<int32_t>(value)) == value) {
      int64_t const whole = static_cast<int32_t>(value);
      day.m_Whole += sign * whole;
      day.m_Magnitude += sign * (whole < 0 ? -whole : whole);
    } else {
      day.m_NotWhole += sign;
    }
  }
}

void cl_Market::t_History::Recount() {
  m_Day = {};
  std::size_t const first = m_Entries.size() > kDayOfUpdates ? m_Entries.size() - kDayOfUpdates : 0;
  for (std::size_t i = first; i < m_Entries.size(); ++i) Count(m_Entries[i], 1);
}

void cl_Market::t_History::emplace_back(float out, float in) {
  m_Entries.emplace_back(out, in);
  Count(m_Entries.back(), 1);
  // The entry a day older leaves the day.
  if (m_Entries.size() > kDayOfUpdates) Count(m_Entries[m_Entries.size() - 1 - kDayOfUpdates], -1);
}

void cl_Market::t_History::assign(std::size_t count, t_HistoryEntry entry) {
  m_Entries.assign(count, entry);
  Recount();
}

void cl_Market::t_History::assign(std::vector<t_HistoryEntry> entries) {
  m_Entries = std::move(entries);
  Recount();
}

void cl_Market::t_History::KeepNewest(std::size_t count) {
  if (count >= m_Entries.size()) return;
  m_Entries.erase(m_Entries.begin(), m_Entries.end() - static_cast<std::ptrdiff_t>(count));
  // Keeping a day or more leaves the day as it was.
  if (count < kDayOfUpdates) Recount();
}

float cl_Market::t_History::DaySum(bool in) const {
  st_DaySum const& day = m_Day[in ? 1 : 0];
  if (day.m_NotWhole == 0 && day.m_Magnitude <= 16777216) return static_cast<float>(day.m_Whole);
  std::size_t const first = m_Entries.size() > kDayOfUpdates ? m_Entries.size() - kDayOfUpdates : 0;
  float sum = 0.0f;
  for (std::size_t i = first; i < m_Entries.size(); ++i)
    sum += in ? m_Entries[i].second : m_Entries[i].first;
  return sum;
}

int cl_Market::GetEstimatedDelivery(int item) const {
  t_Item const* record = GetItemInfo(item);
  if (!record) return 0;
  return CutToInt(record->history.DaySum(true) + MissingDay(*record));
}

int cl_Market::CityLevel() const {
  cl_Settlement const* settlement = GetSettlement();
  return settlement ? static_cast<int>(settlement->GetCityLevel()) : EN_CITYLEVEL_KONTOR;
}

float cl_Market::CalcNominalStock(int item, t_Item const& record) const {
  float const consumption = record.history.DaySum(false) + MissingDay(record);
  float const base = std::max({consumption, 3.0f, record.defaultDemand * 0.5f});
  int lower = record.minStock;
  int upper = record.maxStock;
  if (record.minStock == -1) {
    t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(item);
    if (!info) return base;
    lower = info->min_stock;
    upper = info->max_stock;
  }
  if (upper <= 0) return base;
  float const level = static_cast<float>(CityLevel() - 1) *
                          (static_cast<float>(upper) - static_cast<float>(lower)) * 0.2f +
                      static_cast<float>(lower);
  return std::max(base, level);
}

float cl_Market::GetNeedCapacity(int item) const {
  t_Item const* record = GetItemInfo(item);
  return record ? CalcNominalStock(item, *record) : 0.0f;
}

// ---- prices ----

int cl_Market::GetPriceIn(int item, t_Item const& record, int count) const {
  // A fixed price reads no nominal stock.
  bool const fixed = record.labourBase == 0.0f && record.material == 0.0f;
  return GetPriceIn(item, record, count, fixed ? 0.0f : CalcNominalStock(item, record));
}

// Each unit is priced at the stock it meets, but a run of units falls into long stretches of
// one price: the price only moves with the stock met, and in one direction while that stock keeps
// its sign. So the run is summed a stretch at a time, each stretch's end found by doubling the
// step and then halving it, with every unit priced by the very expression a single unit uses.
int cl_Market::GetPriceIn(int item, t_Item const& record, int count, float nominalStock) const {
  if (record.labourBase == 0.0f && record.material == 0.0f) {
    return HoldToInt(static_cast<long long>(CutToInt(record.basePrice)) * count);
  }
  return GetPriceIn(record, count, nominalStock, GetItemCount(item));
}

int cl_Market::GetPriceIn(t_Item const& record, int count, float nominalStock, int held) const {
  if (record.labourBase == 0.0f && record.material == 0.0f) {
    return HoldToInt(static_cast<long long>(CutToInt(record.basePrice)) * count);
  }
  float const stock = static_cast<float>(held);
  float const nominal = static_cast<float>(CutToInt(nominalStock));
  float const grounding = GetGroundingValue(record);
  bool const out = count < 0;
  long long const units = out ? -static_cast<long long>(count) : count;
  auto meets = [&](long long i) {
    return out ? stock + grounding - static_cast<float>(i)
               : stock + grounding + static_cast<float>(i);
  };
  auto unitAt = [&](long long i) {
    float const ratio = (nominal + grounding) / meets(i);
    float const r = std::clamp((ratio - 1.0f) * 0.5f, -1.0f, 1.0f);
    return std::max(1, CutToInt((r + 1.0f) * record.labourBase + record.material));
  };
  // The first unit whose stock met lies on the other side of zero than the first unit's: the
  // ratio jumps there (going out, past the last unit in stock), so no stretch crosses it. The
  // stock met only moves one way, so there is at most one such unit.
  long long turn = units;
  if (units > 0) {
    bool const negative = meets(0) < 0.0f;
    long long lo = 0;
    while (turn - lo > 1) {
      long long const mid = lo + (turn - lo) / 2;
      ((meets(mid) < 0.0f) == negative ? lo : turn) = mid;
    }
  }
  long long sum = 0;
  long long i = 0;
  while (i < units) {
    long long const end = i < turn ? turn : units;
    int const unit = unitAt(i);
    // The last unit of the stretch: `last` has the price, `beyond` has another or ends the part.
    long long last = i, step = 1, beyond = end;
    while (last + step < end) {
      if (unitAt(last + step) != unit) {
        beyond = last + step;
        break;
      }
      last += step;
      step *= 2;
    }
    while (beyond - last > 1) {
      long long const mid = last + (beyond - last) / 2;
      (unitAt(mid) == unit ? last : beyond) = mid;
    }
    sum += static_cast<long long>(unit) * (last - i + 1);
    i = last + 1;
  }
  return HoldToInt(sum);
}

int cl_Market::TurnoverTax() const {
  cl_Settlement const* settlement = GetSettlement();
  int tax = 0;
  if (settlement) settlement->GetValueInt("TurnoverTax", tax);
  return tax;
}

int cl_Market::GetPriceExact(int item, int count, bool sell) const {
  int const tax = TurnoverTax();
  t_Item const* record = GetItemInfo(item);
  if (!record) return -1;
  if (record->notTraded == 1)
    return HoldToInt(static_cast<long long>(CutToInt(record->basePrice * 0.5f)) * count);
  long long result = 0;
  if (sell) {
    result = GetPriceIn(item, *record, count);
  } else {
    long long const plain = static_cast<long long>(CutToInt(record->price)) * count;
    long long const marginal =
        CutToInt(1.15 * static_cast<double>(GetPriceIn(item, *record, -count)) + 0.5);
    result = std::max(plain, marginal);
  }
  if (result == 0) {
    t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(item);
    if (!info) return 0;
    if (info->notTraded == 1)
      return HoldToInt(static_cast<long long>(CutToInt(info->price * 0.5f)) * count);
    result = static_cast<long long>(CutToInt(info->price)) * count;
  }
  result = HoldToInt(result);
  if (tax == 0) return static_cast<int>(result);
  long long const share = CutToInt(static_cast<double>(result * tax) * 0.01);
  return HoldToInt(sell ? result - share : result + share);
}

namespace {

// Trade in the category is frozen while the market carries "_SALE_FREEZED_<category>".
bool IsFrozen(cl_Market const& market, int item) {
  char name[32];
  std::snprintf(name, sizeof name, "_SALE_FREEZED_%d",
                static_cast<int>(cl_OrvelWorld::Item2Category(item)));
  return market.GetProperty(name) != nullptr;
}

}  // namespace

int cl_Market::GetPriceSell(int item, int count) const { return TradePrice(item, count, true); }

int cl_Market::GetPriceBuy(int item, int count) const { return TradePrice(item, count, false); }

int cl_Market::TradePrice(int item, int count, bool sell) const {
  if (IsFrozen(*this, item)) return -1;
  if (cl_Settlement const* settlement = GetSettlement()) {
    float const fixed =
        sell ? settlement->GetFixedPriceIn(item) : settlement->GetFixedPriceOut(item);
    if (fixed != -1.0f) return HoldToInt(static_cast<long long>(CutToInt(fixed)) * count);
  }
  return GetPriceExact(item, count, sell);
}

// ---- updates ----

void cl_Market::Ping5Minutes() {
  cl_OrvelObject::Ping5Minutes();
  CalcPrices(5);
}

void cl_Market::CalcPrices(int minutes) {
  cl_Inventory* stock = GetInventory(INVENTORY_STD);
  if (!stock) return;
  // Each history takes an entry at its end and drops its entry of a day ago, far back in it, each
  // on a line of its own: those lines are asked for a few records ahead (hints only).
  constexpr int kAskAhead = 4;
  auto ahead = m_Items.begin();
  for (int i = 0; i < kAskAhead && ahead != m_Items.end(); ++i)
    ahead++->second.history.AskNextEntryLines();
  for (auto& [item, record] : m_Items) {
    if (ahead != m_Items.end()) ahead++->second.history.AskNextEntryLines();
    if (record.notTraded) continue;
    if (record.dynamic) {
      record.dynamicMinutes = HoldToInt(static_cast<long long>(record.dynamicMinutes) - minutes);
      if (record.dynamicMinutes < 0) {
        record.dynamicMinutes = 0;
        record.dynamic = false;
      }
    }
    record.nominalStock = CalcNominalStock(item, record);
    // The stock GetItemCount gives (the market's own inventory), counted again only after a
    // unit spoiled: the removal may take it from a slot the count does not walk.
    int held = stock->GetItemCnt(item);
    record.stock = static_cast<float>(held);
    // Stock far above nominal spoils a unit at a time, the more likely the further above.
    float const limit = 1.3f * std::max(5.0f, record.nominalStock);
    if (record.stock > limit && m_pWorld) {
      int const chance = CutToInt((record.stock - limit) / record.stock * 100.0f);
      if (m_pWorld->WorldRand(100, kMarketSyncFile, kSyncLineSpoil) < chance) {
        float quality = 0.0f;
        record.stock -= static_cast<float>(stock->RemoveItems(item, 1, quality));
        held = stock->GetItemCnt(item);
        if (m_pWorld->WorldRand(100, kMarketSyncFile, kSyncLineSpoilSold) < 20) record.out += 1.0f;
      }
    }
    record.lastBuyInPrice = record.buyInPrice;
    // The nominal stock of this update: spoilage changed only the stock and `out`, which the
    // nominal stock does not read, and the history takes the update's entry below.
    record.buyInPrice = static_cast<float>(GetPriceIn(record, 1, record.nominalStock, held));
    record.lastPrice = record.price;
    if (record.nominalStock != 0.0f) {
      record.history.emplace_back(record.out, record.in);
      record.price = kPriceRecompute;
      if (record.history.size() > static_cast<std::size_t>(kMaxHistory)) {
        record.history.KeepNewest(kDayOfUpdates + 1);
      }
    }
  }
  for (auto& [item, record] : m_Items) CalcPrice(item, record);
}

void cl_Market::CalcPrice(int /*item*/, t_Item& record) {
  if (record.price != kPriceRecompute) return;
  float const grounding = GetGroundingValue(record);
  float target = record.labourBase;
  if (record.dynamic) {
    float const ratio =
        std::clamp((grounding + record.nominalStock) / (grounding + record.stock), 0.5f, 2.0f);
    target = std::max(ratio * record.labourBase, 1.0f);
  }
  record.labourTarget = target;
  // A 144th of the gap an update: two thirds of the way in about half a game day.
  record.labour = record.labour + (target - record.labour) * 0.0069444445f;
  record.out = 0.0f;
  record.in = 0.0f;
  record.stock = 0.0f;
  record.nominalStock = 0.0f;
  record.price = record.labour + record.material;
}

void cl_Market::PingHour() {
  if (m_pWorld) {
    bool const firstHour = m_pWorld->GetGametime() - m_pWorld->GetStarttime() < 1.0f;
    RunScriptUnscheduled(kScript, firstHour ? "GameStart" : "PingHour", nullptr, nullptr);
  }
  UpdateNeeds();
}

void cl_Market::UpdateNeeds() {
  cl_Settlement* settlement = GetSettlement();
  cl_Inventory* stock = GetInventory(INVENTORY_STD);
  if (!settlement || settlement->IsKontor() || !stock || !m_pWorld) return;
  cl_Need* need = m_pWorld->GetNeedClass();
  if (!need) return;
  cl_Need::t_Goods needed;
  cl_Need::t_Goods goods;
  need->CollectNeededItems(settlement, needed, true);
  cl_Need::SolveDependencies(needed, 1.0f, 100, goods, 0);
  for (auto [item, amount] : goods) {
    t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(item);
    t_Item* record = GetItemInfo(item);
    if (!info || !record) continue;
    if (info->category == ITEM_CATEGORY_SMITHY) amount = std::max(amount, 3.0f);
    amount = 2.0f * amount;
    if (item == kSpecialDemandItem) amount = std::max(amount, 5.0f);
    if (amount <= 0.0f) continue;
    // A good whose ID no inventory slot takes is demanded all the same; its fill is refused by
    // the stock with a log line.
    if (record->defaultDemand == 0.0f && record->notTraded == 0) {
      // A first demand fills the stock to a share of it by the kind of goods.
      int lower = 0;
      int upper = 0;
      switch (record->type) {
        case ITEM_TYPE_RESOURCE:
        case ITEM_TYPE_GATHERING:
          lower = 150, upper = 250;
          break;
        case ITEM_TYPE_NEED:
          lower = 70, upper = 90;
          break;
        case ITEM_TYPE_ARTIFACT:
          lower = 10, upper = 50;
          break;
        default:
          break;
      }
      if (upper > 0) {
        int const share =
            lower + m_pWorld->WorldRand(upper - lower, kMarketSyncFile, kSyncLineFill);
        long long const add =
            static_cast<long long>(CutToInt(static_cast<float>(share) * amount * 0.01f)) -
            stock->GetItemCnt(item);
        if (add > 0) stock->AddItems(item, HoldToInt(add), 0.0f);
      }
    }
    record->defaultDemand = static_cast<float>(CutToInt(amount + 0.5f));
  }
}

// ---- stands ----

void cl_Market::AddMarketBuilding(cl_Building* building) {
  if (!building) return;
  for (auto const& listed : m_MarketBuildings) {
    if (listed == building) return;
  }
  m_MarketBuildings.emplace_back(building);
}

void cl_Market::RemoveMarketBuilding(cl_Building* building) {
  auto const found = std::find(m_MarketBuildings.begin(), m_MarketBuildings.end(), building);
  if (found != m_MarketBuildings.end()) m_MarketBuildings.erase(found);
}

cl_Building* cl_Market::GetMarketBuilding(int index) const {
  if (index < 0 || index >= GetMarketBuildingCnt()) return nullptr;
  return m_MarketBuildings[static_cast<std::size_t>(index)];
}

cl_Building* cl_Market::GetRandomMarketBuilding() {
  if (m_MarketBuildings.empty() || !m_pWorld) return nullptr;
  return GetMarketBuilding(
      m_pWorld->WorldRand(GetMarketBuildingCnt(), kMarketSyncFile, kSyncLinePickStand));
}

cl_Building* cl_Market::GetFirstMarketBuilding(bool harbour) const {
  for (auto const& building : m_MarketBuildings) {
    if ((building->GetType() == kHarbourType) == harbour) return building;
  }
  return nullptr;
}

bool cl_Market::IsInLoadingDistance(cl_OrvelObject* other) {
  if (!other) return true;
  if (other->GetMoveAreaID() != TerrainID()) return false;
  float const reach = other->GetLoadingDistance();
  bool const moving = IsKindOfName(other, "cl_MovingSimObject");
  services::cl_Vector3 const at = other->GetPosition();
  for (auto const& building : m_MarketBuildings) {
    if (moving) {
      // Moving objects are known by class name until their class is built; a moving object is a
      // game object first, so its address is the same.
      services::cl_Vector3 const stop =
          building->GetMoveToVector(reinterpret_cast<cl_MovingSimObject*>(other), -1.0f, -1.0f);
      if ((stop - at).ScalarSquared() < kStandReachSquared) return true;
    }
    if ((building->GetPosition() - at).ScalarSquared() < reach * reach) return true;
  }
  return false;
}

// ---- savegame ----

bool cl_Market::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::CollectObjects(stream)) return false;
  for (auto const& building : m_MarketBuildings) building->CollectObjects(stream);
  return true;
}

bool cl_Market::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::Save(stream)) return false;
  stream._LocalMapSaveSize(static_cast<unsigned>(m_Items.size()));
  for (auto const& [item, record] : m_Items) {
    WriteRaw32(stream, static_cast<uint32_t>(item));
    WriteRawFloat(stream, record.out);
    WriteRawFloat(stream, record.in);
    stream << record.basePrice << record.defaultDemand << record.notTraded;
    stream << record.labourBase << record.reserved << record.labour << record.material
           << record.labourTarget << record.buyInPrice << record.price << record.lastBuyInPrice
           << record.lastPrice;
    stream << record.stock << record.nominalStock << record.dynamic << record.dynamicMinutes
           << record.minStock << record.maxStock;
    stream._LocalMapSaveSize(static_cast<unsigned>(record.history.size()));
    for (auto const& [out, in] : record.history) {
      WriteRawFloat(stream, out);
      WriteRawFloat(stream, in);
    }
  }
  stream._LocalMapSaveSize(static_cast<unsigned>(m_MarketBuildings.size()));
  for (auto const& building : m_MarketBuildings) stream.WriteLinkID(building);
  return true;
}

namespace {

// One record in the layout of the stream's versions; false when the bytes do not hold it.
bool ReadRecord(kernel::cl_SerializeStream& stream, unsigned version, bool oldestWorld,
                cl_Market::t_Item& record) {
  if (oldestWorld) {
    // The oldest layout kept the base price, the demand and the flag of a block nothing reads
    // any more, and a history of 28-byte entries that no later layout can use.
    if (stream.BytesLeft() < kOldestRecordBytes) return false;
    unsigned char skipped[28];
    stream.ReadBuffer(skipped, 28);
    stream >> record.basePrice >> record.defaultDemand >> record.notTraded;
    unsigned count = 0;
    if (!MarketReadCount(stream, 28, count)) return false;
    for (unsigned i = 0; i < count; ++i) stream.ReadBuffer(skipped, 28);
    return true;
  }
  if (version < 6) {
    // Before 6 the prices came as one block of eleven floats, and each history entry was a
    // 44-byte block whose floats at 28 and 32 are the units out and in.
    if (stream.BytesLeft() < kBlockRecordBytes) return false;
    unsigned char block[44];
    stream.ReadBuffer(block, 44);
    auto const at = [&block](int n) { return std::bit_cast<float>(GetLE32(block + 4 * n)); };
    record.labourBase = at(0);
    record.reserved = at(1);
    record.labour = at(2);
    record.material = at(3);
    record.labourTarget = at(4);
    record.buyInPrice = record.lastBuyInPrice = at(5);
    record.price = record.lastPrice = at(6);
    record.stock = at(9);
    record.nominalStock = at(10);
    stream >> record.basePrice >> record.defaultDemand >> record.notTraded;
    unsigned count = 0;
    if (!MarketReadCount(stream, 44, count)) return false;
    record.history.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
      stream.ReadBuffer(block, 44);
      record.history.emplace_back(at(7), at(8));
    }
    return true;
  }
  if (stream.BytesLeft() < RecordBytes(version)) return false;
  record.out = ReadRawFloat(stream);
  record.in = ReadRawFloat(stream);
  stream >> record.basePrice >> record.defaultDemand >> record.notTraded;
  stream >> record.labourBase >> record.reserved >> record.labour >> record.material >>
      record.labourTarget >> record.buyInPrice >> record.price >> record.lastBuyInPrice >>
      record.lastPrice;
  stream >> record.stock >> record.nominalStock;
  // Dynamic pricing came with 7, the stock bounds with 8.
  if (version >= 7) stream >> record.dynamic >> record.dynamicMinutes;
  if (version >= 8) stream >> record.minStock >> record.maxStock;
  unsigned count = 0;
  if (!MarketReadCount(stream, 8, count)) return false;
  record.history.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    float const out = ReadRawFloat(stream);
    float const in = ReadRawFloat(stream);
    record.history.emplace_back(out, in);
  }
  return true;
}

}  // namespace

bool cl_Market::Load(kernel::cl_SerializeStream& stream) {
  unsigned const version = stream.GetClassVersion(m_cs);
  // Markets before 5 kept nothing a later game can use.
  if (version < 5) return true;
  if (!cl_OrvelObject::Load(stream)) return false;
  bool const oldestWorld = stream.GetClassVersion(cl_OrvelWorld::m_cs) < kWorldVersionWithRecords;

  // Everything is read into locals and taken only when the whole record has been read.
  int const smallest = 4 +
                       (oldestWorld   ? kOldestRecordBytes
                        : version < 6 ? kBlockRecordBytes
                                      : RecordBytes(version)) +
                       4;
  unsigned count = 0;
  if (!MarketReadCount(stream, smallest, count)) return false;
  t_ItemMap items;
  for (unsigned i = 0; i < count; ++i) {
    if (stream.BytesLeft() < 4) return false;
    int32_t const item = static_cast<int32_t>(ReadRaw32(stream));
    t_Item record;
    if (!ReadRecord(stream, version, oldestWorld, record)) return false;
    if (t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(item)) record.type = info->type;
    items[item] = std::move(record);
  }
  // The stands came after the records in every layout that has them.
  unsigned buildings = 0;
  if (!MarketReadCount(stream, 4, buildings)) return false;
  for (unsigned i = 0; i < buildings; ++i) stream.ReadLinkID();
  for (auto& [item, record] : items) m_Items[item] = std::move(record);
  m_MarketBuildings.clear();
  m_LoadedBuildingLinks = static_cast<int32_t>(buildings);
  return true;
}

bool cl_Market::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::LinkObjects(stream)) return false;
  // A link that names no building leaves no stand behind.
  for (int32_t i = 0; i < m_LoadedBuildingLinks; ++i) {
    if (auto* building = yarvo::DynamicCast<cl_Building>(stream.LinkSerializeable()))
      AddMarketBuilding(building);
  }
  m_LoadedBuildingLinks = 0;
  return true;
}

}  // namespace yarvo::orvelgameobjects
