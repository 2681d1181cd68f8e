// The citizens' need model of a world: the weights of the needs by social rank, the goods that
// satisfy each need, an hourly census of every town's characters by rank, the citizens' hourly
// purchases from shops and market, and which goods each town needs a game day and what they are
// made of. The world root holds the one model (GetNeedClass) and rebuilds it at every world load.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "kernel/CoreNode.h"
#include "kernel/WeakPointer.h"
#include "orvelgameobjects/ItemInfo.h"

namespace yarvo::orvelgameobjects {

class cl_OrvelWorld;
class cl_Settlement;

class cl_Need : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  // Item ID -> units, walked in ascending item ID.
  using t_Goods = std::map<int, float>;

  static constexpr int kRankCount = 6;   // ranks 0 (none) to 5 (wealthy)
  static constexpr int kNeedCount = 12;  // needs 0 to 11

  // One town's census and the demand its citizens have not yet turned into whole purchases.
  struct t_SettlementRecord {
    int32_t citizens[kRankCount] = {};
    float demand[kNeedCount][kRankCount] = {};
    cl_WeakPointer<cl_Settlement> settlement;  // null for the record of the homeless
  };
  using t_SettlementMap =
      std::map<int, t_SettlementRecord>;  // by settlement object ID, -1: no town

  // The goods (ascending item ID) that satisfy one need at one rank, and the units a character
  // of that rank uses per game day.
  struct t_NeedEntry {
    std::vector<int> items;
    float weight = 0.0f;
  };
  using t_RankMap = std::map<en_Rank, t_NeedEntry>;
  using t_NeedMap = std::map<en_Need, t_RankMap>;

  // The weights the model starts with: needs 2 to 11 by ranks 1 to 5.
  static constexpr en_Need kFirstWeightedNeed = NEED_WEAPON;
  static constexpr en_Need kLastWeightedNeed = NEED_LUXORY;
  static float DefaultWeight(en_Need need, en_Rank rank);

  cl_Need();
  ~cl_Need() override;
  char const* NameOfClass() const override { return "cl_Need"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // Stores the world and rebuilds the weights and the goods of every need from the item table.
  // The census records stay.
  void Init(cl_OrvelWorld* world);
  cl_OrvelWorld* GetWorld() const { return m_pWorld; }

  // ---- weights and goods ----
  // -1.0 when the pair has no entry.
  float GetWeight(en_Need need, en_Rank rank) const;
  // Creates the entry when missing; true.
  bool SetWeight(en_Need need, en_Rank rank, float weight);
  // Null when the pair has no entry.
  std::vector<int> const* GetItems(en_Need need, en_Rank rank) const;
  t_NeedMap const& GetNeeds() const { return m_Needs; }

  // ---- census ----
  // Counts every character by the town of its home and its rank; the characters without a town
  // are spread evenly over the towns. Nothing before Init.
  void CountCitizens();
  // Sets the counts of ranks 1 to 5 of the town's record, making the record when missing.
  void SetCitizens(cl_Settlement* settlement, int destitute, int poor, int middle, int rich,
                   int wealthy);
  // Null when the model holds no record for the settlement ID.
  t_SettlementRecord const* GetSettlementRecord(int settlementID) const;
  t_SettlementMap const& GetSettlementRecords() const { return m_Settlements; }
  // Drops every census record (and the fractional demands they carry).
  void ClearSettlements() { m_Settlements.clear(); }
  // The demand of a town's record not yet bought (kNeedCount x kRankCount values, need by need),
  // making the record when missing: what a savegame carries of the model with the census below;
  // the weights and goods come from the item table.
  void SetDemand(int settlementID, float const* demand);
  // The last census of a town's record (kRankCount counts), making the record when missing: the
  // markets read it until the next hourly count, so a loaded world must have it as it was saved.
  void SetCitizens(int settlementID, int32_t const* citizens);

  // ---- purchases ----
  // An hour's demand of each town's citizens turned into whole units and bought from the town's
  // shops and market with the world's synchronised draws.
  void BuyNeededGoods();

  // ---- goods a town needs ----
  // The goods the town needs per game day into `needed` (emptied first); false for no town or a
  // town the model holds nothing for. `localOnly` keeps the goods the town's own workshops make.
  bool CollectNeededItems(cl_Settlement const* settlement, t_Goods& needed, bool localOnly) const;
  // Fixed goods a day for a town, used in place of its census: lets the markets' demand be set
  // by hand where no citizens live (market tests and benchmarks).
  void SetNeededItems(int settlementID, t_Goods const& needed) {
    m_FixedNeeds[settlementID] = needed;
  }

  // Adds factor x amount of each good to `total` and, for goods with ingredients, the share
  // `percent` of what making them takes, down the recipes. False for a factor of 0.0, no goods,
  // or more than ten levels of recipes (a recipe cycle, logged).
  static bool SolveDependencies(t_Goods const& goods, float factor, int percent, t_Goods& total,
                                int depth);

 private:
  t_SettlementRecord& RecordOf(int settlementID);
  // One need of one town: the hour's demand by rank, the candidates drawn, then the sellers.
  void BuyNeed(t_SettlementRecord& record, cl_Settlement& town, en_Need need,
               t_RankMap const& ranks);

  t_SettlementMap m_Settlements;
  cl_OrvelWorld* m_pWorld = nullptr;  // not counted: the world holds the model
  t_NeedMap m_Needs;
  std::map<int, t_Goods> m_FixedNeeds;  // by settlement object ID
};

}  // namespace yarvo::orvelgameobjects
