// The markets' five-minute price update and their share of the hourly update, beside a flat loop
// over plain arrays that computes the same numbers: 50 markets, each with a record for every good
// of a table as large as the sample world's (25 goods, raw goods and goods made of them), full
// histories of 576 updates. Each counter is the median ratio of our processor time over the
// plain loop's; a run whose numbers differ from the loop's is reported as an error.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "AnchorRatio.h"
#include "BuildingTablesSql.h"
#include "ItemTablesDatabase.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/Need.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"

namespace {

using namespace yarvo::orvelgameobjects;
using yarvo::cl_SmartPointer;

constexpr int kMarkets = 50;
constexpr int kGoods = 25;     // the sample world's table
constexpr int kRawGoods = 10;  // 1..10 raw, 11..25 made of two raw goods each

// Item types of the traded kinds, by good.
int TypeOf(int id) {
  // Picked by the ID's remainder: even raw goods are resources and odd ones gathering goods; good
  // 12 (12 % 3 = 0) is a need, 13 a supply, 11 an artifact. No good gets type 0, which the plain
  // loop takes as an unused record.
  static constexpr int kRaw[] = {ITEM_TYPE_RESOURCE, ITEM_TYPE_GATHERING};
  static constexpr int kMade[] = {ITEM_TYPE_NEED, ITEM_TYPE_SUPPLY, ITEM_TYPE_ARTIFACT};
  return id <= kRawGoods ? kRaw[id % 2] : kMade[id % 3];
}

std::string TablesSql() {
  std::string sql =
      std::string(worldtest::kBuildingTablesSql) +
      "CREATE TABLE BuildingUpgrades (id INTEGER PRIMARY KEY, buildingid INTEGER, impact INTEGER, "
      "impactvalue INTEGER);\n"
      "CREATE TABLE Items (id INTEGER PRIMARY KEY, name TEXT, type INTEGER, category INTEGER, "
      "buildcount INTEGER, "
      "buildtime REAL, fixedprice REAL, min_stock INTEGER, max_stock INTEGER, prod1 INTEGER, nr1 "
      "INTEGER, "
      "prod2 INTEGER, nr2 INTEGER);\n";
  for (int id = 1; id <= kGoods; ++id) {
    bool const raw = id <= kRawGoods;
    // Both formulas stay within 1..10, so a made good's ingredients are always raw and recipes are
    // one level deep. Good 11 takes goods 2 and 8. For 15, 20 and 25 both give the same good, and
    // the second is then written as 0.
    int const first = raw ? 0 : 1 + id % kRawGoods;
    int const second = raw ? 0 : 1 + (id * 7) % kRawGoods;
    sql += "INSERT INTO Items VALUES (" + std::to_string(id) + ", 'Good" + std::to_string(id) +
           "', " + std::to_string(TypeOf(id)) + ", " + std::to_string(1 + id % 5) + ", " +
           std::to_string(1 + id % 3) + ", 1.5, " + (raw ? std::to_string(3 + id % 4) : "0.0") +
           ", " + std::to_string(5 + id % 10) + ", " + std::to_string(30 + id % 20) + ", " +
           std::to_string(first) + ", 2, " + std::to_string(second == first ? 0 : second) +
           ", 1);\n";
  }
  return sql;
}

// One record of the plain loop: what the price update reads and writes.
struct st_PlainRecord {
  float out = 0.0f, in = 0.0f;
  std::vector<std::pair<float, float>> history;
  float defaultDemand = 0.0f;
  float labourBase = 0.0f, labour = 0.0f, material = 0.0f, labourTarget = 0.0f;
  float basePrice = 0.0f, buyInPrice = 0.0f, price = 0.0f, lastBuyInPrice = 0.0f, lastPrice = 0.0f;
  float stock = 0.0f, nominalStock = 0.0f;
  float grounding = 1.0f;
  bool dynamic = false;
  int dynamicMinutes = 0;
  int lower = 0, upper = 0;
  // Kept across updates, whereas `stock` is a working copy that the price update fills from it and
  // zeroes again.
  int held = 0;  // the market's stock of the good
  int type = 0;
  int category = 0;
};

struct st_PlainMarket {
  std::vector<st_PlainRecord> records;  // by good ID; 0 unused
};

// Sums the outgoing amounts of the last 288 entries, one day of five-minute updates. A shorter
// history is topped up with the default demand's share: 144 entries and a demand of 10 add 144 *
// 10 / 288 = 5. The result is at least 3, even with no history and no demand.
float PlainNominal(st_PlainRecord const& r) {
  std::size_t const n = r.history.size();
  std::size_t const first = n > 288 ? n - 288 : 0;
  float consumption = 0.0f;
  for (std::size_t i = first; i < n; ++i) consumption += r.history[i].first;
  if (n < 288)
    consumption += static_cast<float>(288 - static_cast<int>(n)) * r.defaultDemand / 288.0f;
  float const base = std::max({consumption, 3.0f, r.defaultDemand * 0.5f});
  if (r.upper <= 0) return base;
  return std::max(base, static_cast<float>(r.lower));  // the lowest town level
}

int PlainPriceIn(st_PlainRecord const& r) {
  // A good with neither labour nor material cost keeps its base price, without the minimum of 1
  // applied below.
  if (r.labourBase == 0.0f && r.material == 0.0f) return static_cast<int>(r.basePrice);
  float const nominal = static_cast<float>(static_cast<int>(PlainNominal(r)));
  // Grounding is added on both sides, so an empty stock does not divide by zero and small stocks
  // swing the price less. With nominal 9, held 4 and grounding 1 the ratio is 10 / 5 = 2 and `rr`
  // 0.5; a labour base of 10 and material of 6 then give 1.5 * 10 + 6 = 21. From a ratio of 3
  // upwards the labour part stays doubled.
  float const ratio = (nominal + r.grounding) / (static_cast<float>(r.held) + r.grounding);
  float const rr = std::clamp((ratio - 1.0f) * 0.5f, -1.0f, 1.0f);
  return std::max(1, static_cast<int>((rr + 1.0f) * r.labourBase + r.material));
}

// Works in two passes: the first takes nominal stock and buy-in price from the history as it stood
// and marks the record, the second moves the labour price and clears the working fields.
void PlainCalcPrices(st_PlainMarket& market, int minutes) {
  for (st_PlainRecord& r : market.records) {
    if (r.type == 0) continue;
    if (r.dynamic) {
      r.dynamicMinutes -= minutes;
      // Strictly below zero: a record with 5 minutes left reaches 0 and is still dynamic in this
      // update; the next one ends it.
      if (r.dynamicMinutes < 0) {
        r.dynamicMinutes = 0;
        r.dynamic = false;
      }
    }
    r.nominalStock = PlainNominal(r);
    r.stock = static_cast<float>(r.held);
    r.lastBuyInPrice = r.buyInPrice;
    // Must come before the new history entry is appended, since `PlainPriceIn` sums the history
    // again and would otherwise see a different window than `nominalStock` did.
    r.buyInPrice = static_cast<float>(PlainPriceIn(r));
    r.lastPrice = r.price;
    if (r.nominalStock != 0.0f) {
      r.history.emplace_back(r.out, r.in);
      // A marker, not a price: the second pass handles only records that carry it and replaces it
      // with the real price.
      r.price = -2.0f;
      // The 577th entry cuts the history to its newest 289, which still covers the 288 that
      // `PlainNominal` reads. The costly erase thus comes once in 288 updates; the scene's full
      // histories meet it on the first.
      if (r.history.size() > 576) r.history.erase(r.history.begin(), r.history.end() - 289);
    }
  }
  for (st_PlainRecord& r : market.records) {
    if (r.type == 0 || r.price != -2.0f) continue;
    float target = r.labourBase;
    if (r.dynamic) {
      float const ratio =
          std::clamp((r.grounding + r.nominalStock) / (r.grounding + r.stock), 0.5f, 2.0f);
      target = std::max(ratio * r.labourBase, 1.0f);
    }
    r.labourTarget = target;
    // Closes 1/144 of the gap per update: from 10 towards 154 the labour price moves to about 11.
    // The result builds on the previous one, so the number of updates made matters to the
    // comparison.
    r.labour = r.labour + (target - r.labour) * 0.0069444445f;
    // Only after the target is computed, which still needs `stock` and `nominalStock`. Clearing
    // `out` and `in` starts the next interval's count.
    r.out = r.in = r.stock = r.nominalStock = 0.0f;
    r.price = r.labour + r.material;
  }
}

// The plain form of the goods a town's needs resolve into, down the recipes.
struct st_PlainRecipe {
  int buildcount = 1;
  std::vector<std::pair<int, int>> ingredients;
};

// Adds each good to `total`, then calls itself for its ingredients with the number of production
// runs as the factor. A want of 4.5 of good 11, built 3 at a time, is 1.5 runs: 3 of good 2 and
// 1.5 of good 8. The depth limit ends recipes that lead back to themselves.
void PlainSolve(std::vector<st_PlainRecipe> const& recipes, std::map<int, float> const& goods,
                float factor, std::map<int, float>& total, int depth) {
  if (factor == 0.0f || goods.empty() || depth > 10) return;
  for (auto const& [item, amount] : goods) {
    float const units = factor * amount;
    if (units == 0.0f) continue;
    total[item] += units;
    st_PlainRecipe const& recipe = recipes[static_cast<std::size_t>(item)];
    // The 100 and 0.01 cancel on paper but each product rounds in float, so a simplified form may
    // differ in the last bits.
    float const share = 100.0f * factor * amount * 0.01f / static_cast<float>(recipe.buildcount);
    if (share <= 0.0f || recipe.ingredients.empty()) continue;
    std::map<int, float> parts;
    for (auto const& [part, count] : recipe.ingredients) parts[part] = static_cast<float>(count);
    PlainSolve(recipes, parts, share, total, depth + 1);
  }
}

// Turns the resolved needs into default demands: at least 3 for category 3, doubled, then rounded
// to the nearest whole number. An amount of 1.3 becomes 2.6 and then 3; 0.5 in category 3 becomes
// 6. Goods that no need reaches keep their old demand. Item IDs index `records` unchecked.
void PlainUpdateNeeds(st_PlainMarket& market, std::vector<st_PlainRecipe> const& recipes,
                      std::map<int, float> const& needed) {
  std::map<int, float> goods;
  PlainSolve(recipes, needed, 1.0f, goods, 0);
  for (auto [item, amount] : goods) {
    st_PlainRecord& r = market.records[static_cast<std::size_t>(item)];
    if (r.category == 3) amount = std::max(amount, 3.0f);
    amount = 2.0f * amount;
    if (amount <= 0.0f) continue;
    r.defaultDemand = static_cast<float>(static_cast<int>(amount + 0.5f));
  }
}

// Builds both sides from one state: the live market records are set up first, then copied into the
// plain ones. From there each side runs on its own data, and `Agree` compares them only after both
// have made the same number of price updates.
struct st_MarketScene {
  st_MarketScene() {
    world->SetRenderable(false);
    world->Init();
    recipes.assign(kGoods + 1, {});
    for (int id = 1; id <= kGoods; ++id) {
      t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(id);
      recipes[static_cast<std::size_t>(id)].buildcount = info->buildcount;
      for (auto const& [part, count] : info->components.GetRecipeList())
        recipes[static_cast<std::size_t>(id)].ingredients.emplace_back(part, count);
    }
    for (int m = 0; m < kMarkets; ++m) {
      cl_SmartPointer<cl_Settlement> town = new cl_Settlement();
      // Set before the needs are stored below, as they are filed under this ID.
      town->SetID(world->GetNextObjectID());
      towns.push_back(town);
      auto* market = yarvo::DynamicCast<cl_Market>(world->CreateNewObject("cl_Market", nullptr));
      market->SetSettlement(town);
      market->GameStart();
      st_PlainMarket plain;
      plain.records.assign(kGoods + 1, {});
      for (int id = 1; id <= kGoods; ++id) {
        // A reference to the market's own record, so the changes below reach the market itself.
        // They must precede the copy into `r`, or the two sides would start apart.
        cl_Market::t_Item& record = *market->GetItemInfo(id);
        // A stock below the spoiling limit; every third good priced by the stock ratio.
        market->AddGood(id, (m + id) % 9);
        if (id % 3 == 0) {
          record.dynamic = true;
          // Outlasts the run: at 5 minutes per update it would take 200 million updates to expire.
          record.dynamicMinutes = 1'000'000'000;
        }
        record.defaultDemand = static_cast<float>(1 + (m * id) % 17);
        for (int i = 0; i < 576; ++i)
          record.history.emplace_back(static_cast<float>((i + id) % 4),
                                      static_cast<float>((i * m) % 3));
        st_PlainRecord& r = plain.records[static_cast<std::size_t>(id)];
        t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(id);
        r.history = record.history.Entries();
        r.defaultDemand = record.defaultDemand;
        r.labourBase = record.labourBase;
        r.labour = record.labour;
        r.material = record.material;
        r.basePrice = record.basePrice;
        r.price = record.price;
        r.grounding = cl_Market::GetGroundingValue(record);
        r.dynamic = record.dynamic;
        r.dynamicMinutes = record.dynamicMinutes;
        r.lower = record.minStock;
        r.upper = record.maxStock;
        r.held = market->GetItemCount(id);
        r.type = record.type;
        r.category = info->category;
      }
      // Only made goods are wanted directly, 0.5 to 4.5 of each; raw goods get their demand
      // through the recipes.
      std::map<int, float> wants;
      for (int id = kRawGoods + 1; id <= kGoods; ++id)
        wants[id] = 0.5f + static_cast<float>((m + id) % 5);
      world->GetNeedClass()->SetNeededItems(town->GetID(), wants);
      needed.push_back(wants);
      markets.push_back(market);
      plains.push_back(std::move(plain));
    }
    // The first demand fills the stock; the hours after it are the steady case measured.
    for (int m = 0; m < kMarkets; ++m) {
      markets[static_cast<std::size_t>(m)]->UpdateNeeds();
      PlainUpdateNeeds(plains[static_cast<std::size_t>(m)], recipes,
                       needed[static_cast<std::size_t>(m)]);
      // The plain needs update changes demands but no stocks, so the stock is read back from the
      // market after its first update.
      for (int id = 1; id <= kGoods; ++id)
        plains[static_cast<std::size_t>(m)].records[static_cast<std::size_t>(id)].held =
            markets[static_cast<std::size_t>(m)]->GetItemCount(id);
    }
  }
  // Ends the world while the item tables still exist; `tables` is declared before `world` and so
  // is also destroyed after it.
  ~st_MarketScene() { world->Exit(); }

  void OursPrices() {
    for (cl_Market* market : markets) market->CalcPrices(5);
  }
  void PlainPrices() {
    for (st_PlainMarket& plain : plains) PlainCalcPrices(plain, 5);
  }
  void OursNeeds() {
    for (cl_Market* market : markets) market->UpdateNeeds();
  }
  void PlainNeeds() {
    for (std::size_t m = 0; m < plains.size(); ++m) PlainUpdateNeeds(plains[m], recipes, needed[m]);
  }
  // Whether our records and the loop's agree to the bit.
  bool Agree() const {
    for (std::size_t m = 0; m < markets.size(); ++m) {
      for (int id = 1; id <= kGoods; ++id) {
        cl_Market::t_Item const& ours = *markets[m]->GetItemInfo(id);
        st_PlainRecord const& plain = plains[m].records[static_cast<std::size_t>(id)];
        // Labour is compared by its bits because it carries rounding from one update to the next,
        // so a small difference in any step shows up here. A field computed on both sides is
        // covered only if it is listed here.
        if (std::bit_cast<uint32_t>(ours.labour) != std::bit_cast<uint32_t>(plain.labour) ||
            ours.buyInPrice != plain.buyInPrice || ours.history.size() != plain.history.size() ||
            ours.defaultDemand != plain.defaultDemand) {
          return false;
        }
      }
    }
    return true;
  }

  yarvo::bench::st_ItemTablesDatabase tables{"market", TablesSql()};
  cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
  std::vector<cl_SmartPointer<cl_Settlement>> towns;
  std::vector<cl_Market*> markets;
  std::vector<st_PlainMarket> plains;
  std::vector<st_PlainRecipe> recipes;
  std::vector<std::map<int, float>> needed;
};

void BM_MarketCalcPrices50Markets(benchmark::State& state) {
  st_MarketScene scene;
  auto ours = [&] { return yarvo::bench::CpuSecondsFor([&] { scene.OursPrices(); }, 4); };
  auto plain = [&] { return yarvo::bench::CpuSecondsFor([&] { scene.PlainPrices(); }, 4); };
  double const ratio = yarvo::bench::MedianRatio(ours, plain);
  // Checked right after the ratio runs and before the timed loop, which does not run once an error
  // is set.
  if (!scene.Agree()) state.SkipWithError("the markets' prices differ from the plain loop's");
  // Both sides advance together here, so the reported time is that of the pair; the comparison is
  // in the counter.
  for (auto _ : state) {
    scene.OursPrices();
    scene.PlainPrices();
  }
  state.SetItemsProcessed(state.iterations() * kMarkets * kGoods);
  state.counters["vs_plain_loop"] = ratio;
}
BENCHMARK(BM_MarketCalcPrices50Markets)->Unit(benchmark::kMicrosecond);

void BM_MarketUpdateNeeds50Markets(benchmark::State& state) {
  st_MarketScene scene;
  auto ours = [&] { return yarvo::bench::CpuSecondsFor([&] { scene.OursNeeds(); }, 10); };
  auto plain = [&] { return yarvo::bench::CpuSecondsFor([&] { scene.PlainNeeds(); }, 10); };
  double const ratio = yarvo::bench::MedianRatio(ours, plain);
  if (!scene.Agree()) state.SkipWithError("the markets' demands differ from the plain loop's");
  // Ours alone can run here: the plain needs update derives its demands afresh from unchanged
  // needs, so repeating it gives the same numbers.
  for (auto _ : state) scene.OursNeeds();
  state.SetItemsProcessed(state.iterations() * kMarkets);
  state.counters["vs_plain_loop"] = ratio;
}
BENCHMARK(BM_MarketUpdateNeeds50Markets)->Unit(benchmark::kMicrosecond);

}  // namespace
