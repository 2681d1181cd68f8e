#include "orvelgameobjects/Need.h"

#include <cmath>
#include <vector>

#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SimBasics.h"
#include "playcore/AIWeightedRandom.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Need, kernel::cl_CoreNode, 0)

namespace {

// Recipes deeper than this are taken for a cycle.
constexpr int kMaxRecipeDepth = 10;

// Where the synchronisation log records the draw of the goods a town buys.
constexpr char const* kNeedSyncFile = "SourceCode\\SimObjects\\Need";
constexpr unsigned kSyncLineGoods = 435;

// A 24th: the weights are units a game day, the purchases run every game hour.
constexpr float kHourShare = 0.041666668f;

// Weight per character and game day, needs 2 (weapon) to 11 (luxury) by ranks 1 to 5.
constexpr float kWeights[10][5] = {
    {0.1f, 0.1f, 0.1f, 0.15f, 0.2f},      // weapon
    {0.03f, 0.06f, 0.09f, 0.12f, 0.15f},  // armor
    {1.0f, 1.1f, 1.2f, 1.3f, 1.4f},       // food
    {0.2f, 0.4f, 0.6f, 0.8f, 1.0f},       // amusement
    {0.1f, 0.2f, 0.3f, 0.4f, 0.5f},       // repair building
    {0.05f, 0.1f, 0.15f, 0.2f, 0.25f},    // clothes
    {0.05f, 0.05f, 0.05f, 0.05f, 0.05f},  // social standing
    {0.1f, 0.2f, 0.3f, 0.4f, 0.6f},       // prevent illness
    {0.0f, 0.1f, 0.2f, 0.4f, 0.6f},       // special
    {0.0f, 0.0f, 0.4f, 0.75f, 1.0f},      // luxury
};

// A seller draw whose walk takes no entry (float error) is repeated; a choice left with nothing
// but such error would repeat forever, so it ends after this many misses in a row.
constexpr int kMaxMissedDraws = 16;

bool ValidPair(int need, int rank) {
  return need >= 0 && need < cl_Need::kNeedCount && rank >= 0 && rank < cl_Need::kRankCount;
}

// The building record's class 2: the shops of the town's craftsmen.
constexpr int32_t kShopClass = 2;

}  // namespace

cl_Need::cl_Need() = default;
cl_Need::~cl_Need() = default;

float cl_Need::DefaultWeight(en_Need need, en_Rank rank) {
  if (need < kFirstWeightedNeed || need > kLastWeightedNeed || rank < RANK_DESTITUTE ||
      rank > RANK_WEALTHY) {
    return -1.0f;
  }
  return kWeights[need - kFirstWeightedNeed][rank - RANK_DESTITUTE];
}

void cl_Need::Init(cl_OrvelWorld* world) {
  m_pWorld = world;
  m_Needs.clear();
  for (int need = kFirstWeightedNeed; need <= kLastWeightedNeed; ++need) {
    for (int rank = RANK_DESTITUTE; rank <= RANK_WEALTHY; ++rank) {
      m_Needs[en_Need(need)][en_Rank(rank)].weight = DefaultWeight(en_Need(need), en_Rank(rank));
    }
  }
  // Up to and including the highest ID: the last item is a good like any other.
  int const highest = cl_OrvelWorld::GetMaxItemId();
  for (int id = 0; id <= highest; ++id) {
    t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(id);
    if (!info || info->type != ITEM_TYPE_NEED) continue;
    if (!ValidPair(info->datatype, info->substlevel)) {
      services::cl_LogSystem::GetInstance()->LogError(
          "cl_Need::Init: item %d has need %d and rank %d, out of range", id,
          static_cast<int>(info->datatype), static_cast<int>(info->substlevel));
      continue;
    }
    m_Needs[info->datatype][info->substlevel].items.push_back(id);
  }
}

float cl_Need::GetWeight(en_Need need, en_Rank rank) const {
  auto const byNeed = m_Needs.find(need);
  if (byNeed == m_Needs.end()) return -1.0f;
  auto const entry = byNeed->second.find(rank);
  return entry == byNeed->second.end() ? -1.0f : entry->second.weight;
}

bool cl_Need::SetWeight(en_Need need, en_Rank rank, float weight) {
  if (!ValidPair(need, rank)) {
    // The census keeps its demand in fixed arrays by need and rank.
    services::cl_LogSystem::GetInstance()->LogError(
        "cl_Need::SetWeight: need %d, rank %d out of range", static_cast<int>(need),
        static_cast<int>(rank));
    return false;
  }
  m_Needs[need][rank].weight = weight;
  return true;
}

std::vector<int> const* cl_Need::GetItems(en_Need need, en_Rank rank) const {
  auto const byNeed = m_Needs.find(need);
  if (byNeed == m_Needs.end()) return nullptr;
  auto const entry = byNeed->second.find(rank);
  return entry == byNeed->second.end() ? nullptr : &entry->second.items;
}

cl_Need::t_SettlementRecord& cl_Need::RecordOf(int settlementID) {
  return m_Settlements[settlementID];
}

cl_Need::t_SettlementRecord const* cl_Need::GetSettlementRecord(int settlementID) const {
  auto const found = m_Settlements.find(settlementID);
  return found == m_Settlements.end() ? nullptr : &found->second;
}

void cl_Need::SetCitizens(cl_Settlement* settlement, int destitute, int poor, int middle, int rich,
                          int wealthy) {
  if (!settlement) return;
  t_SettlementRecord& record = RecordOf(settlement->GetID());
  int const counts[] = {destitute, poor, middle, rich, wealthy};
  for (int rank = RANK_DESTITUTE; rank <= RANK_WEALTHY; ++rank)
    record.citizens[rank] = counts[rank - RANK_DESTITUTE];
  record.settlement = settlement;
}

void cl_Need::SetDemand(int settlementID, float const* demand) {
  if (!demand) return;
  t_SettlementRecord& record = RecordOf(settlementID);
  for (int need = 0; need < kNeedCount; ++need) {
    for (int rank = 0; rank < kRankCount; ++rank)
      record.demand[need][rank] = demand[need * kRankCount + rank];
  }
}

void cl_Need::SetCitizens(int settlementID, int32_t const* citizens) {
  if (!citizens) return;
  t_SettlementRecord& record = RecordOf(settlementID);
  for (int rank = 0; rank < kRankCount; ++rank) record.citizens[rank] = citizens[rank];
}

void cl_Need::CountCitizens() {
  if (!m_pWorld) return;
  for (auto& [id, record] : m_Settlements) {
    for (int32_t& count : record.citizens) count = 0;
  }
  if (cl_OrvelWorld::t_OrvelObjectList* sims =
          m_pWorld->GetOrvelObjectsExact(static_cast<int>(SimClass()))) {
    for (cl_OrvelObject* object : *sims) {
      int const rank = SimRank(AsSim(object));
      if (rank < 0 || rank >= kRankCount) continue;
      cl_Building* home = object->GetHome();
      cl_Settlement* town = home ? BuildingObject(home)->GetSettlement() : nullptr;
      t_SettlementRecord& record = RecordOf(town ? town->GetID() : -1);
      ++record.citizens[rank];
      record.settlement = town;
    }
  }
  // The characters without a town are spread evenly over the towns, whole characters only.
  auto const homeless = m_Settlements.find(-1);
  if (homeless == m_Settlements.end()) return;
  int32_t counts[kRankCount];
  for (int rank = 0; rank < kRankCount; ++rank) counts[rank] = homeless->second.citizens[rank];
  m_Settlements.erase(homeless);
  if (m_Settlements.empty()) return;
  int const towns = static_cast<int>(m_Settlements.size());
  int sum = 0;
  for (int32_t& count : counts) {
    count /= towns;
    sum += count;
  }
  if (sum <= 0) return;
  for (auto& [id, record] : m_Settlements) {
    for (int rank = 0; rank < kRankCount; ++rank) record.citizens[rank] += counts[rank];
  }
}

void cl_Need::BuyNeededGoods() {
  if (!m_pWorld) return;
  for (auto& [id, record] : m_Settlements) {
    cl_Settlement* town = record.settlement.Get();
    if (!town || !town->GetLocalMarket()) continue;
    for (auto const& [need, ranks] : m_Needs) {
      if (need < 0 || need >= kNeedCount) continue;
      BuyNeed(record, *town, need, ranks);
    }
  }
}

void cl_Need::BuyNeed(t_SettlementRecord& record, cl_Settlement& town, en_Need need,
                      t_RankMap const& ranks) {
  cl_Market* market = town.GetLocalMarket();
  std::vector<cl_Building*> shops;
  if (kernel::cl_CoreNode* buildings = town.GetBuildings()) {
    for (int slot = 0; slot < buildings->GetChildCnt(); ++slot) {
      if (cl_Building* shop = AsBuilding(buildings->GetChildAt(slot))) shops.push_back(shop);
    }
  }
  struct st_Candidate {
    int item = 0;
    int available = 0;
    int purchases = 0;
    std::vector<cl_Building*> sellers;  // in child order
  };

  // Units of this need to buy; what an earlier rank could not place stays in it for the next.
  int counter = 0;
  for (auto const& [rank, entry] : ranks) {
    if (rank < 0 || rank >= kRankCount) continue;
    float& demand = record.demand[need][rank];
    demand += static_cast<float>(record.citizens[rank]) * entry.weight * kHourShare;
    float const whole = std::trunc(demand);
    if (whole >= 1.0f || whole <= -1.0f) {
      demand -= whole;
      // A demand beyond the int range is beyond anything a town could buy in an hour.
      counter += whole > 1.0e6f ? 1000000 : (whole < -1.0e6f ? -1000000 : static_cast<int>(whole));
    }
    if (counter <= 0) continue;

    std::vector<st_Candidate> candidates;
    for (int item : entry.items) {
      st_Candidate candidate;
      candidate.item = item;
      candidate.available = -1;
      for (cl_Building* shop : shops) {
        cl_OrvelObject* object = BuildingObject(shop);
        cl_Inventory const* sell = object->GetInventory(INVENTORY_SELL);
        if (object->GetDynastyId() == -1 || BuildingClass(shop) != kShopClass || !sell) continue;
        int const stock = sell->GetItemCnt(item);
        if (stock < 1) continue;
        candidate.available += stock;
        candidate.sellers.push_back(shop);
      }
      candidate.available += market->GetItemCount(item);
      if (candidate.available > 0) candidates.push_back(std::move(candidate));
    }

    // Which goods the units go to: one draw a unit among the goods still in stock.
    std::vector<std::size_t> choice;
    for (std::size_t i = 0; i < candidates.size(); ++i) choice.push_back(i);
    for (int left = counter; left > 0 && !choice.empty(); --left) {
      int const pick =
          m_pWorld->WorldRand(static_cast<int>(choice.size()), kNeedSyncFile, kSyncLineGoods);
      st_Candidate& chosen = candidates[choice[static_cast<std::size_t>(pick)]];
      ++chosen.purchases;
      if (--chosen.available < 1) choice.erase(choice.begin() + pick);
    }

    // Who sells each unit: the shops alike, the market by how cheap it sells against the
    // good's base price.
    for (st_Candidate& candidate : candidates) {
      if (candidate.purchases < 1) continue;
      playcore::cl_AIWeightedRandom<cl_OrvelObject*> sellers(nullptr);
      for (cl_Building* shop : candidate.sellers) sellers.SetWeight(BuildingObject(shop), 100.0f);
      t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(candidate.item);
      int const buyingPrice = market->GetPriceBuy(candidate.item, 1);
      // A frozen sale (-1) is no sale; a price of 0 would weigh the market without bound.
      if (info && buyingPrice > 0) {
        float const weight = info->price / static_cast<float>(buyingPrice) * 100.0f;
        if (weight >= 0.0f) sellers.SetWeight(market, weight);
      }
      int missed = 0;
      while (candidate.purchases > 0 && sellers.GetTotal() > 0.0f) {
        cl_OrvelObject* seller = sellers.GetRandom(m_pWorld);
        if (!seller) {
          bool anyLeft = false;
          for (auto const& [object, weight] : sellers.GetEntries())
            anyLeft = anyLeft || weight > 0.0f;
          if (!anyLeft || ++missed >= kMaxMissedDraws) break;
          continue;
        }
        missed = 0;
        en_TransferResult const result =
            cl_Market::Transfer(nullptr, nullptr, seller, INVENTORY_SELL, en_InventoryType(0),
                                candidate.item, 1, false, nullptr, nullptr, false);
        if (result == TRANSFER_SUCCESS) {
          --counter;
          --candidate.purchases;
        } else {
          sellers.SetWeight(seller, 0.0f);
        }
      }
    }
  }
  // Units no seller could give are not carried to the next hour.
}

bool cl_Need::CollectNeededItems(cl_Settlement const* settlement, t_Goods& needed,
                                 bool localOnly) const {
  if (!settlement) return false;
  needed.clear();
  if (auto const fixed = m_FixedNeeds.find(settlement->GetID()); fixed != m_FixedNeeds.end()) {
    needed = fixed->second;
    return true;
  }
  auto const found = m_Settlements.find(settlement->GetID());
  if (found == m_Settlements.end()) return false;
  t_SettlementRecord const& record = found->second;
  for (auto const& [need, ranks] : m_Needs) {
    float amount = 0.0f;
    for (auto const& [rank, entry] : ranks) {
      if (rank < 0 || rank >= kRankCount) continue;
      amount += static_cast<float>(record.citizens[rank]) * entry.weight;
      if (amount == 0.0f) continue;
      std::vector<int> candidates;
      for (int item : entry.items) {
        if (localOnly) {
          t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(item);
          bool made = false;
          for (int p = 0; info && !made && p < t_ItemInfo::kMaxProducers; ++p) {
            t_BuildingInfo const* producer =
                info->producerIds[p] != 0 ? cl_OrvelWorld::GetBuildingInfo(info->producerIds[p])
                                          : nullptr;
            made = producer && settlement->GetBuildingsCount(-1, producer->type, producer->level,
                                                             -1, FILTER_IGNORE, true) > 0;
          }
          if (!made) continue;
        }
        candidates.push_back(item);
      }
      if (candidates.empty()) continue;  // the amount goes on to the next rank
      float const share = amount / static_cast<float>(candidates.size());
      for (int item : candidates) {
        needed[item] += share;
        amount -= share;
      }
    }
  }
  return true;
}

bool cl_Need::SolveDependencies(t_Goods const& goods, float factor, int percent, t_Goods& total,
                                int depth) {
  if (factor == 0.0f || goods.empty()) return false;
  if (depth > kMaxRecipeDepth) {
    services::cl_LogSystem::GetInstance()->LogError(
        "cl_Need::SolveDependencies:Recursiv dependency found");
    return false;
  }
  for (auto const& [item, amount] : goods) {
    t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(item);
    float const units = factor * amount;
    if (!info || units == 0.0f) continue;
    total[item] += units;
    if (info->components.IsEmpty()) continue;
    if (info->buildcount == 0) {
      // Units of no run would need endless ingredients: the data is wrong, the good stands alone.
      services::cl_LogSystem::GetInstance()->LogError(
          "cl_Need::SolveDependencies: item %d has ingredients but makes 0 units a run; "
          "ingredients left out",
          item);
      continue;
    }
    float const share = static_cast<float>(percent) * factor * amount * 0.01f /
                        static_cast<float>(info->buildcount);
    if (share <= 0.0f) continue;
    t_Goods ingredients;
    for (auto const& [ingredient, count] : info->components.GetRecipeList()) {
      ingredients[ingredient] = static_cast<float>(count);
    }
    SolveDependencies(ingredients, share, percent, total, depth + 1);
  }
  return true;
}

}  // namespace yarvo::orvelgameobjects
