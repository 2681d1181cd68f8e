// A game day of deeds in the sample world on the lockstep road. Two worlds of one seed are built
// from the data pack (its database, measures and behaviour scripts): a town with two dynasties,
// their heads and a crowd of townsfolk standing close together. Both are fed the same deeds from
// one table (thefts, fights, a gift, a murder; locks and stops), committed at the same turn, and
// the same orders to a building through the real local relay, and run one game day on the clock.
// Bystanders remember the deeds and run from the fights or watch the crimes. Both worlds write the
// same sync log and end in byte-identical saves; a changed deed changes the save.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "NoWorldPreparer.h"
#include "DataPackDayFixture.h"
#include "orvelgameobjects/Action.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/BuildingCommands.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/SimMemory.h"
#include "kernel/SerializeStream.h"
#include "playcore/Lookup.h"
#include "playcore/Measure.h"
#include "playcore/PlaycoreBinding.h"
#include "services/Database.h"
#include "services/Log.h"
#include "services/MemStream.h"
#include "services/SyncLogger.h"
#include "shellkit/LuaScriptMgr.h"

namespace actiondaytest {
namespace {

using namespace gamelockstep;
using namespace datapackday;
using namespace yarvo::orvelgameobjects;
namespace fs = std::filesystem;
using yarvo::services::cl_Vector3;

// Rows of the data pack.
constexpr int kResidence = 2;
constexpr int kBakery = 9;
constexpr int kTownhall = 22;
constexpr int kBaker = 4;
constexpr int kRest = 7;  // a measure offered to every sim, without a target
constexpr int kFlee = 15;

constexpr int kTurnsPerHour = 600;  // frames of 0.1 s; a game minute lasts a second
constexpr int kHours = 24;
constexpr int kCrowd = 8;

// One deed of the day. Sims: the heads 0 and 1, the crowd 2 to 9; objects: the bakery -2.
enum class en_Kind { COMMIT, LOCK, STOP, ORDER };
struct st_Deed {
  int hour, minute;
  en_Kind kind;
  int actor, victim;
  char const* name;
};

std::vector<st_Deed> DayDeeds() {
  return {
      {1, 0, en_Kind::COMMIT, 0, 3, "theft"},  {1, 30, en_Kind::COMMIT, 1, -2, "theft"},
      {2, 0, en_Kind::COMMIT, 0, 1, "attack"}, {2, 0, en_Kind::LOCK, 0, 0, "attack"},
      {3, 15, en_Kind::COMMIT, 1, 4, "gift"},  {4, 0, en_Kind::ORDER, 0, 0, nullptr},
      {5, 0, en_Kind::STOP, 0, 0, "attack"},   {6, 0, en_Kind::COMMIT, 1, 0, "attackcivilian"},
      {9, 0, en_Kind::COMMIT, 0, 5, "murder"}, {12, 0, en_Kind::STOP, 0, 0, "murder"},
      {20, 0, en_Kind::COMMIT, 5, 6, "theft"},
  };
}

struct st_Day {
  t_Bytes save;
  t_Bytes syncLog;
  int worldEvents = 0;
  int fled = 0;
  int running = 0;
  int headsMayRest = 0;  // heads (dynasty sims) offered "Rest" at midnight
  int seenFleeing = 0;   // sims seen running the "Flee" measure at some turn
};

class ActionDay : public DataPackDayTest {
 protected:
  st_Day RunDay(unsigned seed, std::vector<st_Deed> const& deeds) {
    st_Day day;
    FreshScripts();
    cl_BareGame& game = MakeGame();
    auto controller = StartGame(game, seed);
    cl_OrvelWorld& world = WorldOf(*controller);
    EXPECT_TRUE(yarvo::kernel::cl_Core::GetInstance()->RegisterNode(world, "\\World"));
    // A new game: its memory keeps the deeds.
    {
      worldprepare_testing::cl_NoWorldPreparer const noSetUp;
      EXPECT_TRUE(world.GameStart());
    }
    if (!world.GetMemory()) return day;

    yarvo::kernel::cl_PropertyHolder terrainProperties;
    terrainProperties.SetValueString("Name", "Terrain");
    auto* terrain = yarvo::DynamicCast<yarvo::playcore::cl_SimObject>(
        static_cast<yarvo::cl_Root*>(world.CreateNewObject("cl_Terrain", &terrainProperties)));
    auto* town = Make<cl_Settlement>(world, "cl_Settlement");
    EXPECT_TRUE(terrain && town);
    if (!terrain || !town) return day;
    town->SetPosition({0, 0, 0});
    town->SetMoveArea(terrain, true);

    std::vector<cl_Dynasty*> dynasties;
    std::vector<cl_Building*> homes;
    for (int d = 0; d < 2; ++d) {
      dynasties.push_back(cl_Dynasty::Create(&world, -1, true, false));
      EXPECT_NE(dynasties.back(), nullptr);
      if (!dynasties.back()) return day;
      homes.push_back(
          cl_Building::Create({600.0f + 300.0f * d, 0, 300}, {0, 0, 0}, &world, town, kResidence));
      EXPECT_NE(homes.back(), nullptr);
      if (!homes.back()) return day;
      dynasties.back()->AddBuilding(*homes.back());
    }
    cl_Building* bakery = cl_Building::Create({-600, 0, 300}, {0, 0, 0}, &world, town, kBakery);
    cl_Building* hall = cl_Building::Create({0, 0, 300}, {0, 0, 0}, &world, town, kTownhall);
    EXPECT_TRUE(bakery && hall);
    if (!bakery || !hall) return day;
    dynasties[1]->AddBuilding(*bakery);

    std::vector<cl_Sim*> sims;
    for (int d = 0; d < 2; ++d) {
      cl_Sim* head = cl_Sim::Create(&world, homes[static_cast<std::size_t>(d)], -1, -1, 0, 0);
      EXPECT_NE(head, nullptr);
      if (!head) return day;
      EXPECT_TRUE(dynasties[static_cast<std::size_t>(d)]->AddMember(*head));
      head->MakeDynastySim(true);
      sims.push_back(head);
    }
    bakery->SetOwnerSim(sims[1]);
    for (int i = 0; i < kCrowd; ++i) {
      cl_Sim* sim = cl_Sim::Create(&world, hall, -1, -1, i % 2 ? kBaker : 0, 0);
      EXPECT_NE(sim, nullptr);
      if (!sim) return day;
      sims.push_back(sim);
    }
    // Everybody stands within a fight's reach of everybody else.
    for (std::size_t i = 0; i < sims.size(); ++i) {
      sims[i]->SetPosition(
          {60.0f * static_cast<float>(i % 4), 0, 60.0f * static_cast<float>(i / 4)});
    }

    StartSyncLog();
    cl_Action* actions = world.GetActionClass();
    auto object = [&](int index) -> cl_OrvelObject* {
      if (index == -2) return bakery;
      return index >= 0 ? sims[static_cast<std::size_t>(index)] : nullptr;
    };
    auto give = [&](st_Deed const& deed) {
      cl_OrvelObject* actor = object(deed.actor);
      switch (deed.kind) {
        case en_Kind::COMMIT:
          // A measure's script commits the deed inside the frame, at the same turn everywhere.
          actions->CommitAction(actor, actor, object(deed.victim), nullptr, deed.name);
          break;
        case en_Kind::LOCK:
          actions->ChangeLock(actions->FindAction(actor, deed.name), 1);
          break;
        case en_Kind::STOP:
          actions->StopAction(actor, deed.name, EN_ACTION_STOP);
          break;
        case en_Kind::ORDER: {
          cl_SmartPointer<cl_BuildingCommand> command = new cl_BuildingCommand();
          command->m_Code = cl_BuildingCommand::EN_CODE_AI_SETTING;
          command->m_Param = 0x0305;
          command->SetTarget(bakery->GetID());
          EXPECT_EQ(controller->ProcessCommand(static_cast<yarvo::playcore::cl_Command&>(*command)),
                    yarvo::playcore::COMMAND_CONSUMED);
          break;
        }
      }
    };
    std::set<std::size_t> fleeing;
    for (int turn = 0; turn < kHours * kTurnsPerHour; ++turn) {
      if (turn % 10 == 0) {
        int const minute = turn / 10;
        for (st_Deed const& deed : deeds)
          if (deed.hour * 60 + deed.minute == minute) give(deed);
      }
      game.Turn(*controller, 0.1f);
      for (std::size_t i = 0; i < sims.size(); ++i) {
        yarvo::playcore::cl_Measure* running = sims[i]->GetCurrentMeasure();
        if (running && running->GetEntryId() == kFlee) fleeing.insert(i);
      }
    }
    day.seenFleeing = static_cast<int>(fleeing.size());
    EXPECT_NEAR(world.GetTime().GetTotal(), kHours * 60, 1);

    yarvo::services::cl_SyncLogger* sync = yarvo::services::cl_SyncLogger::GetInstance();
    yarvo::services::cl_MemStream log;
    sync->WriteLog(log, sync->GetFirstHeldID(), sync->GetLastID() - sync->GetFirstHeldID() + 1);
    day.syncLog.assign(log.GetData(), log.GetData() + log.GetSize());
    StopSyncLog();
    day.worldEvents = static_cast<int>(world.GetMemory()->GetMemoryEventContainer().size());
    day.fled = actions->GetValueInt("Flee");
    day.running = static_cast<int>(actions->GetRunningActions().size());
    for (int head = 0; head < 2; ++head) {
      cl_Sim* sim = sims[static_cast<std::size_t>(head)];
      day.headsMayRest +=
          sim->IsValidMeasure(kRest, dynasties[static_cast<std::size_t>(head)], nullptr, 100) ? 1
                                                                                              : 0;
    }
    day.save = Uncompressed(world);
    controller->Exit();
    yarvo::kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
    return day;
  }
};

TEST_F(ActionDay, TwoWorldsFedTheSameDeedsEndTheDayInTheSameSave) {
  std::vector<st_Deed> const deeds = DayDeeds();
  yarvo::services::cl_LogCapture log;
  st_Day const first = RunDay(63, deeds);
  ASSERT_FALSE(first.save.empty());
  // The heads are dynasty sims, a measure-object type of their own: they find their offers and
  // are offered what every sim is offered.
  EXPECT_FALSE(log.Contains(yarvo::services::EN_LOG_LEVEL_ERROR, "Not a valid MeasureObject"));
  // Behaviours end by being interrupted, which their scripts expect.
  EXPECT_FALSE(log.Contains(yarvo::services::EN_LOG_LEVEL_WARNING, "exception without a handler"));
  EXPECT_EQ(first.headsMayRest, 2);
  // The deeds took effect: the dynasties' crimes and fights are remembered, two bystanders in all
  // ran from the fights, and the deeds still running at midnight are those of the evening.
  EXPECT_GE(first.worldEvents, 5);
  EXPECT_EQ(first.fled, 2);
  EXPECT_EQ(first.seenFleeing, 2) << "the bystanders' measure itself ran";
  EXPECT_GE(first.running, 1);

  st_Day const second = RunDay(63, deeds);
  EXPECT_EQ(second.syncLog, first.syncLog);
  EXPECT_TRUE(second.save == first.save)
      << "saves of " << first.save.size() << " and " << second.save.size()
      << " bytes differ first at " << FirstDifference(first.save, second.save);

  // One deed changed late in the day: another save.
  std::vector<st_Deed> changed = deeds;
  changed.back().name = "murder";
  EXPECT_FALSE(RunDay(63, changed).save == first.save);
}

}  // namespace
}  // namespace actiondaytest
