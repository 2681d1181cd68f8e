// The citizens' need model of a world: which goods each town needs a game day and what they are
// made of. The world root holds the one model (GetNeedClass); the markets set their demands from
// it every game hour. So far it holds the needed goods per town as they are handed to it; the
// census of the citizens by rank that computes them completes it in place.
#pragma once

#include <map>

#include "kernel/CoreNode.h"

namespace yarvo::orvelgameobjects {

class cl_OrvelWorld;
class cl_Settlement;

class cl_Need : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  // Item ID -> units, walked in ascending item ID.
  using t_Goods = std::map<int, float>;

  cl_Need();
  ~cl_Need() override;
  char const* NameOfClass() const override { return "cl_Need"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  void Init(cl_OrvelWorld* world) { m_pWorld = world; }
  cl_OrvelWorld* GetWorld() const { return m_pWorld; }

  // The goods the town needs per game day into `needed` (emptied first); false for no town or a
  // town the model holds nothing for. `localOnly` keeps the goods the town's own workshops make.
  bool CollectNeededItems(cl_Settlement const* settlement, t_Goods& needed, bool localOnly) const;
  // Stands in for the census until it is built: the goods the town needs per game day.
  void SetNeededItems(int settlementID, t_Goods const& needed) { m_Needed[settlementID] = needed; }

  // Adds factor x amount of each good to `total` and, for goods with ingredients, the share
  // `percent` of what making them takes, down the recipes. False for a factor of 0.0, no goods,
  // or more than ten levels of recipes (a recipe cycle, logged).
  static bool SolveDependencies(t_Goods const& goods, float factor, int percent, t_Goods& total, int depth);

 private:
  cl_OrvelWorld* m_pWorld = nullptr;  // not counted: the world holds the model
  std::map<int, t_Goods> m_Needed;    // by settlement object ID
};

}  // namespace yarvo::orvelgameobjects
