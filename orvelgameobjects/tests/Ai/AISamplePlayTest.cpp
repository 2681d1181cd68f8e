// The computer players tried as a new user would, headless: a new game of the sample campaign runs
// three game days (43,200 frames of 0.1 s). Each of its two computer dynasties then owns a workshop
// it bought or built, and its buildings got their budgets in its first computer hour and 16 hours
// later; the first's joinery has produced and one of its carts has sold goods at a market, the
// second's tailoring waits for wool. A second run of the same seed writes the same sync log and
// save; with the session's "AIPause" none of it happens.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "DataPackDayFixture.h"
#include "orvelgameobjects/AIDynasty.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "services/Log.h"
#include "services/MemStream.h"
#include "services/SyncLogger.h"

namespace aisampleplaytest {
namespace {

using namespace gamelockstep;
using namespace datapackday;
using namespace yarvo::orvelgameobjects;
using yarvo::services::cl_LogCapture;
using yarvo::services::EN_LOG_LEVEL_ERROR;

constexpr int kTurnsPerHour = 600;  // frames of 0.1 s
constexpr int kHours = 72;
constexpr int kBakeryType = 6;
constexpr int kJoineryType = 8;
constexpr int kTailoringType = 9;

// The computer dynasties in the world's order: neither players' nor shadow dynasties.
std::vector<cl_Dynasty*> Computers(cl_OrvelWorld& world) {
  std::vector<cl_Dynasty*> computers;
  if (auto* list = world.GetOrvelObjectsExact(static_cast<int>(cl_Dynasty::m_cs))) {
    for (cl_OrvelObject* object : *list) {
      auto* dynasty = yarvo::DynamicCast<cl_Dynasty>(object);
      if (dynasty && dynasty->IsComputer() && !dynasty->IsShadowDynasty())
        computers.push_back(dynasty);
    }
  }
  return computers;
}

// How many buildings of the dynasty carry both budget values, and how many it has.
std::pair<int, int> Budgeted(cl_Dynasty& dynasty) {
  std::vector<cl_Building*> const buildings = dynasty.Buildings();
  int budgeted = 0;
  for (cl_Building* building : buildings) {
    int value = 0;
    budgeted += building->GetValueInt(cl_AIDynasty::kBudgetMust, value) &&
                building->GetValueInt(cl_AIDynasty::kBudgetNice, value);
  }
  return {budgeted, static_cast<int>(buildings.size())};
}

// What one computer dynasty did in the run.
struct st_Computer {
  bool alive = false;
  int workshops = 0;               // owned at the end
  std::vector<int> workshopTypes;  // of those, in the dynasty's order
  bool produced = false;           // one of its workshops ran a production step
  bool soldAtMarket = false;       // a cart on its way to a market building came back lighter
  bool budgetedFirstHour = false;
  bool budgetedHour17 = false;
  int workshopsAtFirstUpdate = 0;
};

struct st_Run {
  int bakeryBreadWanted = 0;  // the wanted stock of bread in the sample bakery's storage
  std::vector<st_Computer> computers;
  std::vector<std::string> errors;
  t_Bytes syncLog;
  t_Bytes save;
};

class AISamplePlay : public DataPackDayTest {
 protected:
  st_Run Run(unsigned seed, bool paused) {
    st_Run run;
    FreshGameScripts();
    cl_SmartPointer<cl_SimulationController> controller;
    cl_BareGame& game = MakeLocalGame(controller);
    game.m_Settings["OPTIONS/PlayerCount"] = 3;
    if (paused) game.m_Settings["DEBUG/AIPause"] = 1;
    AddPlayerDescription(game);

    cl_LogCapture log;
    cl_OrvelWorld* world =
        StartSampleCampaign({.m_Seed = seed, .m_Player = "Ada", .m_SyncLog = true});
    if (!world) return run;

    if (auto* list = world->GetOrvelObjectsExact(static_cast<int>(cl_Building::m_cs))) {
      for (cl_OrvelObject* object : *list) {
        auto* building = yarvo::DynamicCast<cl_Building>(object);
        cl_Inventory const* storage = building ? building->GetInventory(INVENTORY_STD) : nullptr;
        if (storage && building->GetType() == kBakeryType)
          run.bakeryBreadWanted += storage->GetValueInt("Need_3");
      }
    }
    std::vector<cl_SmartPointer<cl_Dynasty>> dynasties;
    for (cl_Dynasty* dynasty : Computers(*world)) dynasties.emplace_back(dynasty);
    run.computers.resize(dynasties.size());
    // Per cart: its load when last seen on its way to a market building, -1 otherwise.
    std::map<int, int> loadToMarket;

    for (int hour = 1; hour <= kHours; ++hour) {
      for (int turn = 0; turn < kTurnsPerHour; ++turn) {
        game.Turn(*controller, 0.1f);
        yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->Frame(
            yarvo::shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
        for (size_t i = 0; i < dynasties.size(); ++i) {
          for (cl_Building* building : dynasties[i]->Buildings()) {
            run.computers[i].produced = run.computers[i].produced || building->HasProduced();
            for (int c = 0; c < building->GetCartCount(1); ++c) {
              cl_Cart* cart = building->GetCart(c);
              cl_Inventory const* storage = cart ? cart->GetInventory(INVENTORY_STD) : nullptr;
              if (!storage) continue;
              int const load = storage->GetFullItemCnt();
              auto* goal = yarvo::DynamicCast<cl_Building>(
                  world->GetOrvelObjectByID(cart->GetValueInt("AIMoveTarget")));
              auto [seen, fresh] = loadToMarket.try_emplace(cart->GetID(), -1);
              if (cart->GetValueInt("AIStatus") == 3) {
                seen->second = goal && goal->GetClass() == EN_BUILDINGCLASS_MARKET ? load : -1;
              } else if (seen->second > load) {
                run.computers[i].soldAtMarket = true;
                seen->second = -1;
              }
            }
          }
        }
      }
      for (size_t i = 0; i < dynasties.size(); ++i) {
        cl_Dynasty& dynasty = *dynasties[i];
        bool const updated =
            dynasty.GetAI()->GetHoursToBudgetUpdate() == cl_AIDynasty::kBudgetHours;
        auto const [budgeted, buildings] = Budgeted(dynasty);
        if (hour == 1) {
          // The first update ran before the hour's labour pass bought the workshop: the home has
          // its budget, the workshop only the money a bought building brings.
          run.computers[i].budgetedFirstHour = updated && budgeted >= 1;
        } else if (hour == 1 + cl_AIDynasty::kBudgetHours) {
          run.computers[i].budgetedHour17 = updated && budgeted == buildings;
          run.computers[i].workshopsAtFirstUpdate =
              dynasty.GetBuildingCount(EN_BUILDINGCLASS_WORKSHOP, -1, nullptr);
        }
      }
    }
    for (size_t i = 0; i < dynasties.size(); ++i) {
      run.computers[i].alive = !dynasties[i]->IsDead();
      run.computers[i].workshops =
          dynasties[i]->GetBuildingCount(EN_BUILDINGCLASS_WORKSHOP, -1, nullptr);
      for (cl_Building* building : dynasties[i]->Buildings()) {
        if (building->GetClass() == EN_BUILDINGCLASS_WORKSHOP)
          run.computers[i].workshopTypes.push_back(building->GetType());
      }
    }
    for (auto const& record : log.GetRecords()) {
      if (record.m_Level == EN_LOG_LEVEL_ERROR) run.errors.push_back(record.m_Text);
    }

    yarvo::services::cl_SyncLogger* sync = yarvo::services::cl_SyncLogger::GetInstance();
    yarvo::services::cl_MemStream syncBytes;
    sync->WriteLog(syncBytes, sync->GetFirstHeldID(),
                   sync->GetLastID() - sync->GetFirstHeldID() + 1);
    run.syncLog.assign(syncBytes.GetData(), syncBytes.GetData() + syncBytes.GetSize());
    StopSyncLog();
    run.save = Uncompressed(*world);
    dynasties.clear();
    controller->Exit();
    if (yarvo::kernel::cl_Core::GetInstance()->FindNode("\\World")) {
      yarvo::kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
    }
    return run;
  }
};

TEST_F(AISamplePlay, TwoComputerDynastiesBuyProduceSellAndBudgetInThreeDaysAlikeInTwoRuns) {
  st_Run const first = Run(77, false);
  EXPECT_EQ(first.bakeryBreadWanted, 12) << "the sample bakery's storage wants a dozen loaves";
  ASSERT_EQ(first.computers.size(), 2u);
  // What each builds on Ashford's plots: no smithy, whose door would open into the market's wall
  // on the only free plots, so the first builds the joinery. The second, for which the town's one
  // joinery is enough, builds the tailoring; its cloth and dresses are made of wool that its cart
  // buys only on a trip to sell, and with nothing to sell it stays at home and the tailoring idle.
  struct st_Expected {
    int m_Type;
    bool m_Works;  // produces and sells at a market
  } const expected[] = {{kJoineryType, true}, {kTailoringType, false}};
  for (size_t i = 0; i < first.computers.size(); ++i) {
    st_Computer const& computer = first.computers[i];
    SCOPED_TRACE("computer dynasty " + std::to_string(i));
    EXPECT_TRUE(computer.alive);
    EXPECT_GE(computer.workshops, 1) << "owns a workshop it bought or built";
    EXPECT_EQ(computer.workshopTypes, std::vector<int>{expected[i].m_Type});
    EXPECT_EQ(computer.produced, expected[i].m_Works);
    EXPECT_EQ(computer.soldAtMarket, expected[i].m_Works);
    EXPECT_TRUE(computer.budgetedFirstHour);
    EXPECT_TRUE(computer.budgetedHour17);
    EXPECT_GE(computer.workshopsAtFirstUpdate, 1)
        << "the workshop bought after the first hour got its budget";
  }
  bool const sold = first.computers[0].soldAtMarket || first.computers[1].soldAtMarket;
  EXPECT_TRUE(sold);
  EXPECT_TRUE(first.errors.empty())
      << first.errors.size()
      << " error lines, the first: " << (first.errors.empty() ? "" : first.errors.front());

  st_Run const second = Run(77, false);
  EXPECT_TRUE(second.syncLog == first.syncLog);
  ASSERT_FALSE(first.save.empty());
  EXPECT_TRUE(second.save == first.save)
      << "differ first at " << FirstDifference(first.save, second.save);
}

TEST_F(AISamplePlay, WithTheSessionsAIPauseTheComputerDynastiesDoNothing) {
  st_Run const paused = Run(77, true);
  ASSERT_EQ(paused.computers.size(), 2u);
  for (st_Computer const& computer : paused.computers) {
    EXPECT_EQ(computer.workshops, 0);
    EXPECT_FALSE(computer.produced);
    EXPECT_FALSE(computer.soldAtMarket);
    EXPECT_FALSE(computer.budgetedFirstHour);
    EXPECT_FALSE(computer.budgetedHour17);
  }
}

}  // namespace
}  // namespace aisampleplaytest
