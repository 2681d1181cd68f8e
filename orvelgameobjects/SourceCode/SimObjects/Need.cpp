/*
 * Looks up what a settlement still needs and breaks goods down into the raw amounts behind them.
 * CollectNeededItems copies a settlement's stored list, while SolveDependencies walks recipes
 * recursively and adds the units of each product and ingredient to one running total.
 */
#include "orvelgameobjects/Need.h"

#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Need, kernel::cl_CoreNode, 0)

namespace {

// Recipes deeper than this are taken for a cycle.
constexpr int kMaxRecipeDepth = 10;

}  // namespace

cl_Need::cl_Need() = default;
cl_Need::~cl_Need() = default;

bool cl_Need::CollectNeededItems(cl_Settlement const* settlement, t_Goods& needed, bool /*localOnly*/) const {
  if (!settlement) return false;
  needed.clear();
  auto const found = m_Needed.find(settlement->GetID());
  if (found == m_Needed.end()) return false;
  needed = found->second;
  return true;
}

// Adds to total without clearing it, so the caller supplies the starting amounts. With factor 2,
// amount 3, percent 100 and buildcount 2, the item gains 6 units and share is 3, so an ingredient
// with count 4 gains 12.
bool cl_Need::SolveDependencies(t_Goods const& goods, float factor, int percent, t_Goods& total, int depth) {
  if (factor == 0.0f || goods.empty()) return false;
  if (depth > kMaxRecipeDepth) {
    services::cl_LogSystem::GetInstance()->LogError("cl_Need::SolveDependencies:Recursiv dependency found");
    return false;
  }
  for (auto const& [item, amount] : goods) {
    t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(item);
    float const units = factor * amount;
    if (!info || units == 0.0f) continue;
    total[item] += units;
    // Guards the division below; the item itself is already counted.
    if (info->buildcount == 0) continue;
    float const share = static_cast<float>(percent) * factor * amount * 0.01f / static_cast<float>(info->buildcount);
    if (share <= 0.0f || info->components.IsEmpty()) continue;
    t_Goods ingredients;
    for (auto const& [ingredient, count] : info->components.GetRecipeList()) {
      ingredients[ingredient] = static_cast<float>(count);
    }
    SolveDependencies(ingredients, share, percent, total, depth + 1);
  }
  return true;
}

}  // namespace yarvo::orvelgameobjects
