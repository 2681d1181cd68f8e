// Two game worlds of one seed fed a game day of schedule commands through the real local relay
// (each command written into its network form and read back, then run in its frame): recording
// targets file one-shot, hourly, daily and four-round entries, entries that wait for triggers,
// triggers and removals. Both run the same entries at the same minutes and end with the same save.
#include <string>
#include <vector>

#include "GameLockstepFixture.h"
#include "ScheduleRecorder.h"
#include "orvelgameobjects/SimSchedule.h"
#include "playcore/SimCommand.h"

namespace gamelockstep {
namespace {

using scheduletest::cl_ScheduleRecorder;

constexpr int kRecorders = 6;
constexpr int kTurnsPerMinute = 10;  // frames of 0.1 s; a game minute lasts a second
constexpr int kMinutes = 24 * 60;

cl_SmartPointer<yarvo::playcore::cl_SimCommand> Command(int target, char const* action,
                                                        char const* name) {
  cl_SmartPointer<yarvo::playcore::cl_SimCommand> command = new yarvo::playcore::cl_SimCommand();
  command->SetTarget(target);
  command->SetValueString("Action", action);
  command->SetValueString("EntryName", name);
  return command;
}

// The commands of a minute, sent in one of its turns: which and for whom follow the minute.
void SendMinuteCommands(cl_SimulationController& controller, std::vector<int> const& ids,
                        int minute) {
  int const target = ids[static_cast<size_t>(minute % kRecorders)];
  if (minute % 7 == 0) {
    std::string const name = "e" + std::to_string(minute % 50);
    cl_SmartPointer<yarvo::playcore::cl_SimCommand> add = Command(target, "Schedule", name.c_str());
    add->SetValueInt("Round", 0);
    add->SetValueInt("Hour", (minute / 60 + 1 + minute % 3) % 24);
    add->SetValueInt("Minute", (minute * 13) % 60);
    add->SetValueInt("Kind", (minute / 7) % 5);  // 4 is no type of the game: it runs once
    add->SetValueInt("Param", minute);
    controller.ProcessCommand(*add);
  }
  if (minute % 45 == 3) {
    cl_SmartPointer<yarvo::playcore::cl_SimCommand> wait = Command(target, "Schedule", "door");
    wait->SetValueInt("Round", 3);
    wait->SetValueInt("Triggers", 2);
    wait->SetValueString("Trigger", "bell");
    controller.ProcessCommand(*wait);
  }
  if (minute % 20 == 9) {
    cl_SmartPointer<yarvo::playcore::cl_SimCommand> ring =
        Command(ids[static_cast<size_t>((minute / 20) % kRecorders)], "Trigger", "");
    ring->SetValueString("Trigger", "bell");
    controller.ProcessCommand(*ring);
  }
  if (minute % 180 == 100) controller.ProcessCommand(*Command(target, "Unschedule", "e14"));
}

struct st_DayRun {
  std::vector<unsigned char> m_Save;
  int m_Heard = 0;
  int m_Entries = 0;
};

st_DayRun RunDay(GameLockstepTest& test) {
  cl_BareGame& game = test.MakeGame();
  auto controller = test.StartGame(game, 77);
  cl_OrvelWorld& world = GameLockstepTest::WorldOf(*controller);
  world.GetSchedule()->Init(&world);
  for (int i = 0; i < kRecorders; ++i) {
    auto create = CreateWalker("recorder", static_cast<float>(i));
    create->SetValueString("ClassName", "cl_ScheduleRecorder");
    controller->ProcessCommand(*create);
  }
  // The recorders exist once the frame of their commands ran; then the day starts.
  game.Turn(*controller, 0.1f);
  game.Turn(*controller, 0.1f);
  st_DayRun run;
  std::vector<int> ids;
  if (auto* recorders = world.GetOrvelObjectsExact(static_cast<int>(cl_ScheduleRecorder::m_cs))) {
    for (auto* recorder : *recorders) ids.push_back(recorder->GetID());
  }
  EXPECT_EQ(ids.size(), static_cast<size_t>(kRecorders));
  if (ids.size() != static_cast<size_t>(kRecorders)) return run;
  for (int turn = 0; turn < kMinutes * kTurnsPerMinute; ++turn) {
    if (turn % kTurnsPerMinute == 3) SendMinuteCommands(*controller, ids, turn / kTurnsPerMinute);
    game.Turn(*controller, 0.1f);
  }
  EXPECT_GE(world.GetTime().GetTotal(), kMinutes);
  for (int id : ids) {
    auto* recorder = yarvo::DynamicCast<cl_ScheduleRecorder>(world.GetObjectByID(id));
    if (recorder) run.m_Heard += static_cast<int>(recorder->m_Heard.size());
  }
  run.m_Entries = world.GetSchedule()->GetEventCount();
  run.m_Save = WorldBytes(world);
  controller->Exit();
  return run;
}

TEST_F(GameLockstepTest, AGameDayOfTheScheduleEndsInTheSameSaveInTwoWorlds) {
  st_DayRun const first = RunDay(*this);
  st_DayRun const second = RunDay(*this);
  // Hourly entries alone run many times a day; triggered entries leave.
  EXPECT_GT(first.m_Heard, 200);
  EXPECT_GT(first.m_Entries, 10);
  EXPECT_EQ(first.m_Heard, second.m_Heard);
  EXPECT_EQ(first.m_Entries, second.m_Entries);
  EXPECT_EQ(first.m_Save, second.m_Save);
}

}  // namespace
}  // namespace gamelockstep
