// The world's item prices and its item and building look-ups, beside what a user would write
// instead: the same price rule over a flat vector indexed by item ID, and look-ups that index
// flat vectors. 1,000 items in four tiers: raw goods with fixed prices, then three tiers each
// made of two or three goods of the tier below (three-level recipes); 400 building prototypes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "AnchorRatio.h"
#include "BuildingTablesSql.h"
#include "ItemTablesDatabase.h"
#include "orvelgameobjects/OrvelWorld.h"

using yarvo::orvelgameobjects::cl_OrvelWorld;
using yarvo::orvelgameobjects::t_ItemInfo;

namespace {

// Must stay a multiple of 4: the four tiers together fill IDs 1 to kItems, and the look-ups and
// Agree expect an entry at each of them.
constexpr int kItems = 1000;
constexpr int kTier = kItems / 4;
constexpr int kItemPricesBuildings = 400;

// One good of the anchor: what the price rule reads and writes.
struct st_PlainItem {
  bool m_Listed = false;
  bool m_Fixed = false;
  int m_RunSize = 1;
  float m_Hours = 0.0f;
  // Doubles as the state of the calculation: -2 is not yet priced, -1 is being priced further up
  // the recursion, and 0 or more is final.
  float m_Price = -2.0f;
  float m_Material = 0.0f;
  float m_Labour = 0.0f;
  std::vector<std::pair<int, int>> m_Ingredients;  // ascending ID
};

struct st_PlainBuilding {
  int m_Class = 0;
  int m_Type = 0;
  int m_Level = 0;
};

// Item IDs 1..1000; tier t holds IDs t*250+1 .. (t+1)*250.
int ItemId(int tier, int index) { return tier * kTier + index % kTier + 1; }

// Fills both flat tables and returns SQL holding the same values, so the two sides price the same
// goods. Slot 0 of each vector stays a default entry because IDs start at 1.
std::string BenchSql(std::vector<st_PlainItem>& plain, std::vector<st_PlainBuilding>& buildings) {
  std::string sql =
      std::string(worldtest::kBuildingTablesSql) +
      "CREATE TABLE BuildingUpgrades (id INTEGER PRIMARY KEY, buildingid INTEGER, impact INTEGER, "
      "impactvalue INTEGER);\n"
      "CREATE TABLE Items (id INTEGER PRIMARY KEY, name TEXT, type INTEGER, category INTEGER, "
      "buildcount INTEGER, "
      "buildtime REAL, fixedprice REAL, prod1 INTEGER, nr1 INTEGER, prod2 INTEGER, nr2 INTEGER, "
      "prod3 INTEGER, "
      "nr3 INTEGER);\n";
  plain.assign(kItems + 1, {});
  buildings.assign(kItemPricesBuildings + 1, {});
  for (int id = 1; id <= kItemPricesBuildings; ++id) {
    // Building 5 gets class 2, type 6 and level 3; the INSERT below repeats the same expressions
    // and has to change with them.
    buildings[static_cast<std::size_t>(id)] = {2, 1 + id % 7, 1 + id % 3};
    sql += "INSERT INTO Buildings VALUES (" + std::to_string(id) + ", 'B" + std::to_string(id) +
           "', 2, " + std::to_string(1 + id % 7) + ", " + std::to_string(1 + id % 3) +
           ", 0, 1, 1);\n";
  }
  for (int tier = 0; tier < 4; ++tier) {
    for (int i = 0; i < kTier; ++i) {
      int const id = ItemId(tier, i);
      st_PlainItem& item = plain[static_cast<std::size_t>(id)];
      item.m_Listed = true;
      item.m_RunSize = 1 + i % 3;
      // Hours are 0.5 to 4.5 in whole steps and fixed prices are whole numbers, so the six
      // decimals of std::to_string carry them into the SQL without loss, as Agree's exact
      // comparison needs.
      item.m_Hours = 0.5f + static_cast<float>(i % 5);
      std::string prods;
      if (tier == 0) {
        item.m_Fixed = true;
        item.m_Price = 2.0f + static_cast<float>(i % 11);
      } else {
        int const parts = 2 + i % 2;
        // Item 252 (tier 1, i = 1) takes 1 of item 8, 2 of item 39 and 3 of item 70. The offsets
        // 0, 31 and 62 stay distinct modulo 250, so no ingredient comes twice.
        for (int p = 0; p < parts; ++p)
          item.m_Ingredients.push_back({ItemId(tier - 1, i * 7 + p * 31), 1 + p});
        // ItemId wraps within the tier, so IDs can come out unordered: i = 249 gives 244, 25, 56.
        // The order matters because float sums round differently when their terms are swapped.
        std::sort(item.m_Ingredients.begin(), item.m_Ingredients.end());
      }
      // The table has three ingredient columns pairs, so a missing ingredient is written as 0, 0.
      for (std::size_t p = 0; p < 3; ++p) {
        auto const [part, count] =
            p < item.m_Ingredients.size() ? item.m_Ingredients[p] : std::pair<int, int>{0, 0};
        prods += ", " + std::to_string(part) + ", " + std::to_string(count);
      }
      sql += "INSERT INTO Items VALUES (" + std::to_string(id) + ", 'I" + std::to_string(id) +
             "', 2, 1, " + std::to_string(item.m_RunSize) + ", " + std::to_string(item.m_Hours) +
             ", " + std::to_string(item.m_Fixed ? item.m_Price : 0.0f) + prods + ");\n";
    }
  }
  return sql;
}

// The anchor's price rule: the same arithmetic, recursion and floor, over the flat vector.
float PlainPrice(std::vector<st_PlainItem>& items, st_PlainItem& item, float factor) {
  // Covers fixed prices as well as goods already priced in this recalculation.
  if (item.m_Price >= 0.0f) return item.m_Price;
  // Set before the ingredients are visited, so that a recipe leading back to this item meets -1
  // and takes 1.0 instead of recursing without end.
  item.m_Price = -1.0f;
  float material = 0.0f;
  for (auto const& [id, count] : item.m_Ingredients) {
    st_PlainItem& part = items[static_cast<std::size_t>(id)];
    if (part.m_Price == -2.0f)
      PlainPrice(items, part, factor);
    else if (part.m_Price == -1.0f)
      part.m_Price = 1.0f;
    material += static_cast<float>(count) * part.m_Price;
  }
  float labour = 0.0f;
  // With a run size of 0 the material stays undivided and the labour is 0.
  if (item.m_RunSize != 0) {
    material /= static_cast<float>(item.m_RunSize);
    labour = item.m_Hours * 8.333333f / static_cast<float>(item.m_RunSize);
  }
  item.m_Material = material;
  item.m_Labour = labour * factor;
  // For item 252 with factor 7: material (9 + 2 * 7 + 3 * 5) / 2 = 19, labour 1.5 * 8.333333 / 2 *
  // 7 = about 43.75, price about 62.75.
  item.m_Price = std::max(1.0f, item.m_Material + item.m_Labour);
  return item.m_Price;
}

// Resets every price that isn't fixed before pricing any, since a leftover price would be taken as
// final. Ingredients here have lower IDs than their product, so the ascending walk finds them
// priced already.
void PlainRecalc(std::vector<st_PlainItem>& items, float factor) {
  for (st_PlainItem& item : items)
    if (!item.m_Fixed) item.m_Price = -2.0f;
  for (st_PlainItem& item : items)
    if (item.m_Listed) PlainPrice(items, item, factor);
}

struct st_Tables {
  st_Tables() {
    // Look-ups in an order that is no walk of the table.
    for (int i = 0; i < 4096; ++i) {
      // 389 shares no factor with 1,000, so each ID comes up once before any repeats: 1, 390, 779,
      // 168 and so on. The same holds for 131 and the 400 buildings.
      itemIds.push_back(1 + (i * 389) % kItems);
      buildingIds.push_back(1 + (i * 131) % kItemPricesBuildings);
    }
  }
  // Whether our prices and the anchor's agree to the bit.
  bool Agree() {
    // Both sides need the same factor, here and in the timed runs, for their prices and work to
    // match.
    PlainRecalc(plain, 7.0f);
    cl_OrvelWorld::RecalcItemPrices(7.0f);
    for (int id = 1; id <= kItems; ++id) {
      t_ItemInfo const* item = cl_OrvelWorld::GetItemInfo(id);
      if (!item || item->price != plain[static_cast<std::size_t>(id)].m_Price) return false;
    }
    // The loop proves that IDs 1 to 1,000 exist; the count also rules out extra ones.
    return cl_OrvelWorld::GetItemIdCount() == kItems;
  }

  std::vector<st_PlainItem> plain;
  std::vector<st_PlainBuilding> buildings;
  // After the plain tables, which the SQL fills.
  yarvo::bench::st_ItemTablesDatabase database{"item", BenchSql(plain, buildings)};
  std::vector<int> itemIds;
  std::vector<int> buildingIds;
};

void BM_RecalcItemPrices_1000Items3Levels(benchmark::State& state) {
  st_Tables tables;
  // After SkipWithError the timed loop below runs no iterations, so no return is needed to keep it
  // from being measured.
  if (!tables.Agree()) state.SkipWithError("our prices and the flat vector's differ");
  for (auto _ : state) cl_OrvelWorld::RecalcItemPrices(7.0f);
  state.SetItemsProcessed(state.iterations() * kItems);
  state.counters["vs_flat_vector"] = yarvo::bench::MedianRatio(
      [&] {
        return yarvo::bench::CpuSecondsFor([] { cl_OrvelWorld::RecalcItemPrices(7.0f); }, 50);
      },
      [&] { return yarvo::bench::CpuSecondsFor([&] { PlainRecalc(tables.plain, 7.0f); }, 50); });
}
BENCHMARK(BM_RecalcItemPrices_1000Items3Levels)->Unit(benchmark::kMicrosecond);

void BM_GetItemInfo(benchmark::State& state) {
  st_Tables tables;
  auto ours = [&] {
    float sum = 0.0f;
    // The result is dereferenced unchecked, which relies on itemIds holding only IDs that BenchSql
    // inserted.
    for (int id : tables.itemIds)
      sum += cl_OrvelWorld::GetItemInfo(id)->weight + static_cast<float>(id);
    return sum;
  };
  // Reads one float per item as ours does, but a different field, so the two sums aren't
  // comparable and only their cost is.
  auto anchor = [&] {
    float sum = 0.0f;
    for (int id : tables.itemIds)
      sum += tables.plain[static_cast<std::size_t>(id)].m_Hours + static_cast<float>(id);
    return sum;
  };
  for (auto _ : state) benchmark::DoNotOptimize(ours());
  // One iteration is 4,096 look-ups, so the reported rate is per look-up.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tables.itemIds.size()));
  state.counters["vs_flat_vector"] = yarvo::bench::MedianRatio(
      [&] { return yarvo::bench::CpuSecondsFor([&] { benchmark::DoNotOptimize(ours()); }, 200); },
      [&] {
        return yarvo::bench::CpuSecondsFor([&] { benchmark::DoNotOptimize(anchor()); }, 200);
      });
}
BENCHMARK(BM_GetItemInfo)->Unit(benchmark::kMicrosecond);

void BM_GetBuildingInfo(benchmark::State& state) {
  st_Tables tables;
  auto ours = [&] {
    int sum = 0;
    for (int id : tables.buildingIds) sum += cl_OrvelWorld::GetBuildingInfo(id)->level;
    return sum;
  };
  auto anchor = [&] {
    int sum = 0;
    for (int id : tables.buildingIds) sum += tables.buildings[static_cast<std::size_t>(id)].m_Level;
    return sum;
  };
  // Both sides read the level here, so the sums must be equal; this checks the loaded table
  // against the flat one before anything is timed.
  if (ours() != anchor()) state.SkipWithError("the building tables differ");
  for (auto _ : state) benchmark::DoNotOptimize(ours());
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tables.buildingIds.size()));
  state.counters["vs_flat_vector"] = yarvo::bench::MedianRatio(
      [&] { return yarvo::bench::CpuSecondsFor([&] { benchmark::DoNotOptimize(ours()); }, 200); },
      [&] {
        return yarvo::bench::CpuSecondsFor([&] { benchmark::DoNotOptimize(anchor()); }, 200);
      });
}
BENCHMARK(BM_GetBuildingInfo)->Unit(benchmark::kMicrosecond);

}  // namespace
