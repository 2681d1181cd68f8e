// The world's need list: the goods scarce across all towns, ranked once a game hour and handed to
// the trading posts in the world root's records 0 to 9.
#include <algorithm>
#include <vector>

#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

namespace {

constexpr char kChannel[] = "NeedList";
// Records the need list may hand to the trading posts, and how many trading posts share them.
constexpr int kNeedListRecords = 10;
constexpr int kMaxTradingPosts = 5;
// Buildings that hold no goods of the towns: class 5 (the market's own stands and the like) and
// type 34.
constexpr int32_t kSkippedClass = 5;
constexpr int32_t kSkippedType = 34;

bool HoldsItem(t_KontorGoodInfo const& record) { return record.item >= 0; }

char const* ItemName(int item) {
  t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(item);
  return info && info->name.GetBuffer() ? info->name.GetBuffer() : "";
}

// The value of a scarce good: its demand against its stock, cut toward zero and held in int.
int32_t ScarcityValue(float demand, int32_t stock) {
  float const s = static_cast<float>(std::max(stock, 1));
  if (!(s + 10.0f < demand)) return 0;
  float const value = demand * 100.0f / s;
  return value >= 2147483520.0f ? INT32_MAX : static_cast<int32_t>(value);
}

}  // namespace

void cl_OrvelWorld::CalcNeedList() {
  int const towns = GetSettlementCount();
  if (towns <= 0) return;
  services::cl_LogSystem* log = services::cl_LogSystem::GetInstance();
  int const highest = GetMaxItemId();
  std::vector<t_KontorGoodInfo> list(static_cast<std::size_t>(std::max(highest + 1, 0)));
  for (std::size_t id = 0; id < list.size(); ++id) list[id].item = static_cast<int32_t>(id);

  // What the towns' markets ask for against what they hold.
  for (auto const& [id, info] : m_Recipe) {
    if (info.category == ITEM_CATEGORY_NOT_TRADED || id < 0) continue;
    t_KontorGoodInfo& record = list[static_cast<std::size_t>(id)];
    for (int i = 0; i < towns; ++i) {
      cl_Settlement* town = GetSettlement(i);
      cl_Market* market = town && !town->IsKontor() ? town->GetLocalMarket() : nullptr;
      if (!market) continue;
      int const stock = market->GetItemCount(id);
      if (stock <= 0) continue;
      record.demand += market->GetNeedCapacity(id);
      record.stock += stock;
    }
  }

  // What the shops hold for sale.
  t_OrvelObjectList buildings;
  GetOrvelObjects(static_cast<int>(cl_Building::m_cs), &buildings);
  for (cl_OrvelObject* object : buildings) {
    auto* building = static_cast<cl_Building*>(object);
    t_BuildingInfo const* info = building->GetInfo();
    if (info && (info->class_ == kSkippedClass || info->type == kSkippedType)) continue;
    cl_Inventory const* sell = building->GetInventory(INVENTORY_SELL);
    if (!sell) continue;
    sell->VisitRecords([&](int, cl_InvItem const& slot) {
      if (slot.m_Count <= 0 || slot.m_ItemID <= 0) return;
      if (slot.m_ItemID > highest) {
        log->LogMessage(kChannel, services::EN_LOG_MESSAGE_ERROR,
                        "Invalid item found on building %s (Item:%d  Id:%d)",
                        building->GetName() ? building->GetName() : "", slot.m_ItemID,
                        building->GetID());
        return;
      }
      t_KontorGoodInfo& record = list[static_cast<std::size_t>(slot.m_ItemID)];
      record.stock =
          static_cast<int32_t>(std::min<int64_t>(int64_t{record.stock} + slot.m_Count, INT32_MAX));
    });
  }

  for (t_KontorGoodInfo& record : list) {
    if (record.demand >= 1.0f) record.value = ScarcityValue(record.demand, record.stock);
  }
  std::stable_sort(list.begin(), list.end(),
                   [](t_KontorGoodInfo const& a, t_KontorGoodInfo const& b) {
                     return a.value != b.value ? a.value > b.value : a.item < b.item;
                   });
  int scarce = 0;
  while (scarce < kNeedListRecords && scarce < static_cast<int>(list.size()) &&
         list[static_cast<std::size_t>(scarce)].value != 0) {
    ++scarce;
  }

  log->LogMessage(kChannel, "-----------------------");
  for (std::size_t i = 0; i < list.size() && i < static_cast<std::size_t>(kNeedListRecords); ++i) {
    t_KontorGoodInfo const& record = list[i];
    log->LogMessage(kChannel, "%s : Value=%d / Demand=%.2f / Stock=%d", ItemName(record.item),
                    record.value, static_cast<double>(record.demand), record.stock);
  }

  std::vector<cl_Settlement*> posts;
  for (int i = 0; i < towns && static_cast<int>(posts.size()) < kMaxTradingPosts; ++i) {
    cl_Settlement* town = GetSettlement(i);
    if (town && town->IsKontor()) posts.push_back(town);
  }
  if (posts.empty()) return;

  // A good a trading post holds and still scarce stays with it, with this hour's figures.
  auto const scarceEnd = list.begin() + scarce;
  for (int r = 0; r < kNeedListRecords; ++r) {
    t_KontorGoodInfo& held = m_KontorGoods[r];
    if (!HoldsItem(held)) continue;
    auto const found = std::find_if(list.begin(), scarceEnd, [&](t_KontorGoodInfo const& record) {
      return HoldsItem(record) && record.item == held.item;
    });
    if (found == scarceEnd) {
      held = t_KontorGoodInfo{};
      continue;
    }
    int32_t const settlement = held.settlement;
    held = *found;
    held.settlement = settlement;
    *found = t_KontorGoodInfo{};
  }

  std::vector<int> assigned(posts.size(), 0);
  for (t_KontorGoodInfo const& held : m_KontorGoods) {
    for (std::size_t p = 0; p < posts.size(); ++p) {
      if (HoldsItem(held) && held.settlement == posts[p]->GetID()) ++assigned[p];
    }
  }
  // The other scarce goods go to the trading post with the fewest, into the first free record.
  for (auto it = list.begin(); it != scarceEnd; ++it) {
    if (!HoldsItem(*it)) continue;
    std::size_t const post = static_cast<std::size_t>(
        std::min_element(assigned.begin(), assigned.end()) - assigned.begin());
    t_KontorGoodInfo* free = nullptr;
    for (int r = 0; r < kNeedListRecords && !free; ++r) {
      if (!HoldsItem(m_KontorGoods[r])) free = &m_KontorGoods[r];
    }
    if (!free) return;
    *free = *it;
    free->settlement = posts[post]->GetID();
    *it = t_KontorGoodInfo{};
    ++assigned[post];
  }

  log->LogMessage(kChannel, "******************");
  log->LogMessage(kChannel, "* Kontorverteilung");
  log->LogMessage(kChannel, "******************");
  for (t_KontorGoodInfo const& held : m_KontorGoods) {
    if (!HoldsItem(held)) continue;
    auto* town = yarvo::DynamicCast<cl_Settlement>(GetObjectByID(held.settlement));
    if (!town) continue;
    log->LogMessage(kChannel, "%s --> %s (Value=%d / Demand=%.2f / Stock=%d)", ItemName(held.item),
                    town->GetName() ? town->GetName() : "", held.value,
                    static_cast<double>(held.demand), held.stock);
  }
}

}  // namespace yarvo::orvelgameobjects
