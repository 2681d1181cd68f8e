// One game day's settlement and one valuation of the capital for 200 player dynasties with ten
// buildings each (wage accounts to pay, goods on the shelves) and sales tax owed in two towns,
// beside the same bookings on plain floats: money, the day's statistics by category, the
// buildings' accounts, the tax table and the capital's sums. The counter is the median ratio of
// our processor time over the plain loop's.
#include <benchmark/benchmark.h>

#include <array>
#include <map>
#include <vector>

#include "AnchorRatio.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelWorld.h"

namespace {

using namespace yarvo::orvelgameobjects;
using yarvo::cl_SmartPointer;

constexpr int kDynastyDayDynasties = 200;
constexpr int kDynastyDayBuildings = 10;
constexpr int kDynastyDayTowns[2] = {7, 8};
constexpr float kWages = 12.5f;

// The same day on plain floats: what the dynasty books, without objects, properties or logs.
struct st_PlainDynasty {
  float money = 1.0e6f;
  std::array<float, EN_BOOK_COUNT> today{}, last{}, total{};
  std::array<float, kDynastyDayBuildings> wages{};
  std::array<int, kDynastyDayBuildings> goods{};
  std::map<int, int> taxes;
  std::array<int, 8> capital{}, capitalToday{}, capitalLast{};
  float gotFor = 0.0f, spendForWages = 0.0f, spendForTax = 0.0f;

  void Book(float amount, int category, float& running) {
    money += amount;
    today[static_cast<size_t>(category)] += amount;
    running += amount;
  }
  void Day() {
    for (float& account : wages) {
      Book(-account, EN_BOOK_LABOR_WAGES, spendForWages);
      account = 0.0f;
    }
    for (auto& [town, amount] : taxes)
      Book(-static_cast<float>(amount), EN_BOOK_SALES_TAX, spendForTax);
    taxes.clear();
    for (size_t i = 0; i < today.size(); ++i) total[i] += today[i];
    last = today;
    today.fill(0.0f);
    capitalLast = capitalToday;
    capitalToday = capital;
  }
  void Capital() {
    capital.fill(0);
    capital[1] = static_cast<int>(money);
    for (int value : goods) {
      capital[2] += 1500;
      capital[3] += value;
    }
    capital[0] = capital[1] + capital[2] + capital[3];
  }
};

struct st_DayWorld {
  st_DayWorld() {
    world->SetRenderable(false);
    world->Init();
    for (int d = 0; d < kDynastyDayDynasties; ++d) {
      auto* dynasty = yarvo::DynamicCast<cl_Dynasty>(world->CreateNewObject("cl_Dynasty", nullptr));
      if (!dynasty) continue;
      dynasty->SetPlayer(true);
      dynasty->ChangeMoney(1.0e6f, "Start", false);
      for (int b = 0; b < kDynastyDayBuildings; ++b) {
        auto* building =
            yarvo::DynamicCast<cl_Building>(world->CreateNewObject("cl_Building", nullptr));
        if (!building) continue;
        dynasty->AddBuilding(*building);
        buildings.push_back(building);
      }
      dynasties.push_back(dynasty);
    }
    plain.resize(dynasties.size());
  }
  ~st_DayWorld() { world->Exit(); }

  // What the day before left to pay: the hour's wages and the sales in both towns.
  void Owe() {
    for (cl_Building* building : buildings) building->SetValueFloat("WagesToPay", kWages);
    for (cl_Dynasty* dynasty : dynasties) {
      for (int town : kDynastyDayTowns) dynasty->AddTax(town, 40);
    }
    for (st_PlainDynasty& d : plain) {
      d.wages.fill(kWages);
      for (int town : kDynastyDayTowns) d.taxes[town] += 40;
    }
  }
  void Day() {
    for (cl_Dynasty* dynasty : dynasties) {
      dynasty->PingDay();
      dynasty->PostCreateScript();
    }
  }
  void PlainDay() {
    for (st_PlainDynasty& d : plain) {
      d.Day();
      d.Capital();
    }
  }

  cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
  std::vector<cl_Dynasty*> dynasties;
  std::vector<cl_Building*> buildings;
  std::vector<st_PlainDynasty> plain;
};

void BM_DynastyDay(benchmark::State& state) {
  st_DayWorld scene;
  auto ours = [&] {
    scene.Owe();
    return yarvo::bench::CpuSecondsFor([&] { scene.Day(); }, 1);
  };
  auto anchor = [&] {
    scene.Owe();
    return yarvo::bench::CpuSecondsFor([&] { scene.PlainDay(); }, 1);
  };
  for (auto _ : state) {
    state.PauseTiming();
    scene.Owe();
    state.ResumeTiming();
    scene.Day();
  }
  float money = 0.0f;
  for (cl_Dynasty* dynasty : scene.dynasties) money += dynasty->GetMoney();
  for (st_PlainDynasty const& d : scene.plain) money += d.money;
  benchmark::DoNotOptimize(money);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(scene.dynasties.size()));
  state.counters["vs_plain_floats"] = yarvo::bench::MedianRatio(ours, anchor);
}
BENCHMARK(BM_DynastyDay)->Unit(benchmark::kMillisecond);

}  // namespace
