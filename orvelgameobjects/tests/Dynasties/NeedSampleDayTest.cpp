// A game day of the sample campaign with the citizens' needs: every hour the census finds the
// towns' citizens and they buy goods with the world's draws; two worlds of one seed buy the same
// goods from the same sellers and save the same bytes. The sample's later goods (fish to
// marzipan) are stocked by the markets and bought like the first ones.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DataPackDayFixture.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/Need.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/PlayerCharacterDesc.h"
#include "orvelgameobjects/Settlement.h"
#include "services/MemStream.h"
#include "services/SyncLogger.h"

namespace needsampledaytest {
namespace {

using namespace gamelockstep;
using namespace datapackday;
using namespace yarvo::orvelgameobjects;

constexpr int kTurnsPerHour = 600;  // frames of 0.1 s
constexpr int kHours = 24;
constexpr int kFirstLaterGood = 25;  // fish
constexpr int kLastLaterGood = 32;   // marzipan

struct st_Day {
  int citizens = 0;        // counted in the towns at the day's last hour
  int goodsDraws = 0;      // draws of the goods the citizens buy
  int kontorRecords = 0;   // need-list records handed to the trading post
  int laterStocked = 0;    // units of the later goods in the towns' markets at the day's end
  float laterSold = 0.0f;  // units of them the markets sold in the day
  t_Bytes syncLog;
  t_Bytes save;
};

class NeedSampleDay : public DataPackDayTest {
 protected:
  st_Day Run(unsigned seed) {
    st_Day day;
    FreshGameScripts();
    cl_SmartPointer<cl_SimulationController> controller;
    cl_BareGame& game = MakeLocalGame(controller);
    game.m_Settings["OPTIONS/PlayerCount"] = 3;
    AddPlayerDescription(game);

    cl_OrvelWorld* world =
        StartSampleCampaign({.m_Seed = seed, .m_Player = "Ada", .m_SyncLog = true});
    if (!world) return day;
    for (int turn = 0; turn < kHours * kTurnsPerHour; ++turn) {
      game.Turn(*controller, 0.1f);
      yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->Frame(
          yarvo::shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
    }

    for (auto const& [id, record] : world->GetNeedClass()->GetSettlementRecords()) {
      for (int count : record.citizens) day.citizens += count;
    }
    for (auto const& [id, record] : world->GetNeedClass()->GetSettlementRecords()) {
      cl_Settlement* town = record.settlement.Get();
      cl_Market* market = town ? town->GetLocalMarket() : nullptr;
      if (!market) continue;
      for (int item = kFirstLaterGood; item <= kLastLaterGood; ++item) {
        day.laterStocked += market->GetItemCount(item);
        cl_Market::t_Item const* sales = market->GetItemInfo(item);
        if (!sales) continue;
        day.laterSold += sales->out;
        for (auto const& [out, in] : sales->history) day.laterSold += out;
      }
    }
    for (int i = 0; i < cl_OrvelWorld::kFirstKontorGood; ++i)
      day.kontorRecords += world->GetKontorGoodInfo(i)->item >= 0;
    yarvo::services::cl_SyncLogger* sync = yarvo::services::cl_SyncLogger::GetInstance();
    for (int id = sync->GetFirstHeldID(); id <= sync->GetLastID(); ++id) {
      int type = 0, value = 0, line = 0;
      char const* file = nullptr;
      if (sync->GetLog(id, type, value, file, line) && type == 1 && line == 435 && file &&
          std::strstr(file, "Need")) {
        ++day.goodsDraws;
      }
    }
    yarvo::services::cl_MemStream syncBytes;
    sync->WriteLog(syncBytes, sync->GetFirstHeldID(),
                   sync->GetLastID() - sync->GetFirstHeldID() + 1);
    day.syncLog.assign(syncBytes.GetData(), syncBytes.GetData() + syncBytes.GetSize());
    StopSyncLog();
    day.save = Uncompressed(*world);
    controller->Exit();
    if (yarvo::kernel::cl_Core::GetInstance()->FindNode("\\World")) {
      yarvo::kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
    }
    return day;
  }
};

TEST_F(NeedSampleDay, ADayOfPurchasesLeavesEqualSavesInTwoWorlds) {
  st_Day const first = Run(53);
  EXPECT_GT(first.citizens, 0) << "the census found nobody";
  EXPECT_GT(first.goodsDraws, 0) << "nobody bought anything";
  EXPECT_GT(first.laterStocked, 0) << "the markets hold none of the later goods";
  EXPECT_GT(first.laterSold, 0.0f) << "nobody bought any of the later goods";
  ASSERT_FALSE(first.save.empty());
  st_Day const second = Run(53);
  EXPECT_EQ(second.goodsDraws, first.goodsDraws);
  EXPECT_EQ(second.kontorRecords, first.kontorRecords);
  EXPECT_TRUE(second.syncLog == first.syncLog);
  EXPECT_TRUE(second.save == first.save)
      << "differ first at " << FirstDifference(first.save, second.save);
}

}  // namespace
}  // namespace needsampledaytest
