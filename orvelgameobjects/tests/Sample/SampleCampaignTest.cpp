// The sample campaign tried as a new user would, headless: the campaign names the sample world,
// the world's game start sets it up (two towns with market and court, a trading post, the
// player's dynasty from its description, two computer dynasties, a shadow dynasty per office),
// and one game day runs through the day's ping without an error line; the office holders' shadow
// dynasties, which own no workshop, live through it and keep their offices. The day's world saves,
// loads into a fresh world and saves the same bytes; a second run of the same seed writes the
// same sync log and the same save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataPackDayFixture.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Court.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/PlayerCharacterDesc.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "services/Log.h"
#include "services/MemStream.h"
#include "services/SyncLogger.h"

namespace samplecampaigntest {
namespace {

using namespace gamelockstep;
using namespace datapackday;
using namespace yarvo::orvelgameobjects;
using yarvo::services::cl_LogCapture;
using yarvo::services::EN_LOG_LEVEL_ERROR;

constexpr int kTurnsPerHour = 600;  // frames of 0.1 s
constexpr int kHours = 24;

struct st_Run {
  int towns = 0;
  int posts = 0;
  bool townsSetUp = true;
  int localPlayerMembers = 0;
  int computers = 0;
  int shadows = 0;
  int offices = 0;
  int shadowsAlive = 0;         // at the day's end
  int shadowOfficeHolders = 0;  // members of living shadow dynasties who hold an office then
  int loadedUndying = 0;        // shadow dynasties of the loaded save still marked to live on
  bool descriptionsGone = false;
  std::vector<std::string> errors;
  float hours = 0;
  float wages = 0;           // what the towns' buildings pay their workers in an hour at the end
  int workshopsForSale = 0;  // workshops without owner that can be bought
  t_Bytes syncLog;
  t_Bytes save;
  t_Bytes resaved;
};

class SampleCampaign : public DataPackDayTest {
 protected:
  st_Run Run(unsigned seed) {
    st_Run run;
    FreshGameScripts();
    cl_SmartPointer<cl_SimulationController> controller;
    cl_BareGame& game = MakeLocalGame(controller);
    game.m_Settings["OPTIONS/PlayerCount"] = 3;

    AddPlayerDescription(game);

    cl_LogCapture log;
    cl_OrvelWorld* world =
        StartSampleCampaign({.m_Seed = seed, .m_Player = "Ada", .m_SyncLog = true});
    if (!world) return run;

    std::vector<cl_Settlement*> settlements;
    for (int i = 0; i < world->GetSettlementCount(); ++i)
      settlements.push_back(world->GetSettlement(i));
    for (cl_Settlement* town : settlements) {
      if (town->IsKontor()) {
        ++run.posts;
        continue;
      }
      ++run.towns;
      run.townsSetUp = run.townsSetUp && town->GetLocalMarket() && town->GetCourt() &&
                       town->GetValueInt("ChurchTithe") == 4 &&
                       town->GetValueInt("TurnoverTax") == 10 &&
                       town->GetValueInt("SeverityOfLaw") == 1;
      if (cl_OfficeTree* tree = town->GetOfficeTree()) {
        for (unsigned level = 0; level <= tree->GetMaxOfficeLevel(); ++level) {
          if (cl_OfficeLevel* row = tree->GetOfficeLevel(level))
            run.offices += static_cast<int>(row->GetOfficeCnt());
        }
      }
    }
    if (auto* list = world->GetOrvelObjectsExact(static_cast<int>(cl_Dynasty::m_cs))) {
      for (cl_OrvelObject* object : *list) {
        auto* dynasty = yarvo::DynamicCast<cl_Dynasty>(object);
        if (dynasty->IsShadowDynasty()) {
          ++run.shadows;
        } else if (!dynasty->IsPlayer()) {
          ++run.computers;
        }
      }
    }
    if (cl_Dynasty* local = world->GetLocalPlayerDynasty())
      run.localPlayerMembers = local->GetMemberCount();
    run.descriptionsGone = game.FindChild("PlayerDesc0") == nullptr;

    for (int turn = 0; turn < kHours * kTurnsPerHour; ++turn) {
      game.Turn(*controller, 0.1f);
      yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->Frame(
          yarvo::shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
    }
    run.hours = static_cast<float>(world->GetTime().GetTotal()) / 60.0f;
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
    yarvo::services::cl_MemStream source(run.save.data(), static_cast<int>(run.save.size()), false);
    cl_SmartPointer<cl_OrvelWorld> loaded = cl_OrvelWorld::LoadSavegame(source);
    EXPECT_TRUE(loaded);
    if (loaded) {
      if (auto* list = loaded->GetOrvelObjectsExact(static_cast<int>(cl_Dynasty::m_cs))) {
        for (cl_OrvelObject* object : *list) {
          auto* dynasty = yarvo::DynamicCast<cl_Dynasty>(object);
          run.loadedUndying += dynasty->IsShadowDynasty() && dynasty->GetProperty("NoDeath");
        }
      }
      run.resaved = Uncompressed(*loaded);
      loaded->Exit();
    }
    if (auto* list = world->GetOrvelObjectsExact(static_cast<int>(cl_Dynasty::m_cs))) {
      for (cl_OrvelObject* object : *list) {
        auto* dynasty = yarvo::DynamicCast<cl_Dynasty>(object);
        if (!dynasty->IsShadowDynasty() || dynasty->IsDead()) continue;
        ++run.shadowsAlive;
        for (int i = 0; i < dynasty->GetMemberCount(); ++i) {
          cl_Sim const* member = dynasty->GetMember(i);
          run.shadowOfficeHolders += member && member->HasOffice();
        }
      }
    }
    if (auto* list = world->GetOrvelObjectsExact(static_cast<int>(cl_Building::m_cs))) {
      for (cl_OrvelObject* object : *list) {
        auto* building = yarvo::DynamicCast<cl_Building>(object);
        run.wages += building->GetWagesTotal();
        if (building->GetClass() == EN_BUILDINGCLASS_WORKSHOP && !building->GetDynasty() &&
            building->IsBuyable())
          ++run.workshopsForSale;
      }
    }
    controller->Exit();
    if (yarvo::kernel::cl_Core::GetInstance()->FindNode("\\World")) {
      yarvo::kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
    }
    return run;
  }
};

TEST_F(SampleCampaign, ANewGameOfTheSampleCampaignRunsADayAndSavesAlike) {
  st_Run const first = Run(77);
  EXPECT_EQ(first.towns, 2);
  EXPECT_EQ(first.posts, 1);
  EXPECT_TRUE(first.townsSetUp);
  EXPECT_GE(first.localPlayerMembers, 1);
  EXPECT_EQ(first.computers, 2);
  EXPECT_GT(first.offices, 0);
  EXPECT_EQ(first.shadows, first.offices);
  EXPECT_TRUE(first.descriptionsGone);
  EXPECT_EQ(first.shadowsAlive, first.shadows) << "an office holder's dynasty died";
  EXPECT_EQ(first.shadowOfficeHolders, first.offices);
  EXPECT_EQ(first.loadedUndying, first.shadows) << "the mark is lost with a save";
  EXPECT_NEAR(first.hours, kHours, 0.1f);
  EXPECT_GT(first.wages, 0.0f) << "workers are paid";
  EXPECT_GT(first.workshopsForSale, 0) << "a new game offers its ownerless workshops for sale";
  EXPECT_TRUE(first.errors.empty())
      << first.errors.size()
      << " error lines, the first: " << (first.errors.empty() ? "" : first.errors.front());
  ASSERT_FALSE(first.save.empty());
  EXPECT_TRUE(first.resaved == first.save)
      << "differ first at " << FirstDifference(first.save, first.resaved);

  st_Run const second = Run(77);
  EXPECT_TRUE(second.syncLog == first.syncLog);
  EXPECT_TRUE(second.save == first.save)
      << "differ first at " << FirstDifference(first.save, second.save);
}

}  // namespace
}  // namespace samplecampaigntest

namespace samplecampaign_endless {
namespace {

using namespace gamelockstep;
using namespace datapackday;
using namespace yarvo::orvelgameobjects;

// The endless game, the one a player starts, checks at game start that each town keeps a tavern
// at work: a town's free tavern is handed to a new shadow dynasty. The sample campaign, on which
// the other tests measure the towns, does not check (`SampleCampaign` counts no such dynasty).
class EndlessCampaign : public DataPackDayTest {};

TEST_F(EndlessCampaign, AFreeTavernOfATownIsAtWorkFromTheStart) {
  FreshGameScripts();
  cl_SmartPointer<cl_SimulationController> controller;
  cl_BareGame& game = MakeLocalGame(controller);
  game.m_Settings["OPTIONS/PlayerCount"] = 3;
  AddPlayerDescription(game);
  UseGameFilterManager();
  cl_OrvelWorld* world = cl_WorldPrepare::InitCampaign("Endless");
  ASSERT_NE(world, nullptr);
  world->SetValueInt("PlayerCnt", 1);
  world->SetValueString("PlayerName0", "Ada");
  world->SetRandomSeed(94);
  ASSERT_TRUE(world->GameStart());
  // Ashford's tavern stands free in the world file and goes to a shadow dynasty of the town;
  // Brookby has none and no free plot, so it stays without one and nothing is built.
  int atWork = 0;
  for (int i = 0; i < world->GetSettlementCount(); ++i) {
    cl_Settlement* town = world->GetSettlement(i);
    if (!town || town->IsKontor()) continue;
    atWork += town->GetBuildingsCount(EN_BUILDINGCLASS_WORKSHOP, EN_BUILDINGTYPE_TAVERN, -1, -1,
                                      FILTER_HAS_DYNASTY, false);
    EXPECT_EQ(town->GetBuildingsCount(EN_BUILDINGCLASS_WORKSHOP, EN_BUILDINGTYPE_TAVERN, -1, -1,
                                      FILTER_NO_DYNASTY, false),
              0)
        << town->GetName() << " keeps a tavern without an owner";
  }
  EXPECT_GE(atWork, 1);
  controller->Exit();
  if (yarvo::kernel::cl_Core::GetInstance()->FindNode("\\World"))
    yarvo::kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
}

}  // namespace
}  // namespace samplecampaign_endless
