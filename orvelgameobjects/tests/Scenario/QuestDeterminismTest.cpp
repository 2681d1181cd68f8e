// A quest and a cutscene run by their scripts for a game hour in two worlds of one seed: the
// quest's dialog is answered by a player's input command through the real local relay, the
// cutscene's vigil sleeps its quarter hours. Both worlds write the same sync log and end in the
// same save.
#include <unistd.h>

#include <string>
#include <vector>

#include "GameLockstepFixture.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/CutsceneMgr.h"
#include "orvelgameobjects/QuestSystem.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/MeasureCommands.h"
#include "playcore/MessageAliasDataHolder.h"
#include "services/FileSystem.h"
#include "services/MemStream.h"
#include "playcore/PlaycoreBinding.h"
#include "shellkit/LuaScriptMgr.h"

namespace gamelockstep {
namespace {

using yarvo::orvelgameobjects::cl_Cutscene;
using yarvo::orvelgameobjects::cl_QuestObject;
using yarvo::orvelgameobjects::cl_QuestSystem;
using yarvo::orvelgameobjects::cl_Sim;

constexpr int kTurns = 60 * 10;  // a game hour of 0.1 s frames

cl_Sim* NewSim(cl_OrvelWorld& world) {
  return yarvo::DynamicCast<cl_Sim>(
      static_cast<yarvo::cl_Root*>(world.CreateNewObject("cl_Sim", nullptr)));
}

struct st_Run {
  std::vector<unsigned char> m_Log;
  std::vector<unsigned char> m_Save;
  float m_Answer = 0.0f;
  int m_State = -1;
  float m_Quarters = 0.0f;
};

st_Run RunHour(GameLockstepTest& test) {
  // The data pack's scripts, a fresh script manager for each world.
  yarvo::services::cl_FileSystem::DestroyInstance();
  EXPECT_TRUE(yarvo::services::cl_FileSystem::GetInstance()->Init(
      ORVELII_SOURCE_DATA_DIR, test.m_User.c_str(), ORVELII_SOURCE_DATA_DIR));
  yarvo::kernel::cl_Core* core = yarvo::kernel::cl_Core::GetInstance();
  if (core->FindNode("\\ScriptMgr")) core->UnregisterNode("\\ScriptMgr");
  yarvo::shellkit::cl_LuaScriptMgr::DestroyInstance();
  yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->RegisterBinding(
      "playcore", &yarvo::playcore::RegisterPlaycoreBinding);
  core->RegisterNode(*yarvo::shellkit::cl_LuaScriptMgr::GetInstance(), "\\ScriptMgr");

  cl_BareGame& game = test.MakeGame();
  auto controller = test.StartGame(game, 2024);
  cl_OrvelWorld& world = GameLockstepTest::WorldOf(*controller);
  world.SetCampaign("Test", "Test/Quests/");
  cl_Sim* hero = NewSim(world);
  cl_Sim* giver = NewSim(world);
  cl_Sim* mourner = NewSim(world);
  giver->SetValueFloat("CanStart", 1.0f);
  cl_QuestSystem* quests = world.GetQuestSystem();
  EXPECT_TRUE(quests->BindQuest("Errand", giver));
  quests->StartQuest("Errand", hero, giver, true);
  cl_Cutscene* vigil = world.GetCutsceneMgr()->CreateCutscene("Vigil");
  EXPECT_NE(vigil, nullptr);
  if (vigil) {
    vigil->AddSim(mourner);
    vigil->SetMeasureLockTime(30.0f);
    EXPECT_TRUE(vigil->CallScheduled("Watch"));
  }

  GameLockstepTest::StartSyncLog();
  for (int turn = 0; turn < kTurns; ++turn) {
    cl_QuestObject* quest = quests->GetRunningQuest("Errand", hero, giver);
    if (turn == 100) quests->TriggerQuest("Errand", hero, giver);
    if (turn == 150 && quest) {
      // The player's answer travels as the dialog's command, through the relay.
      cl_SmartPointer<yarvo::playcore::cl_SimUserInputCommand> answer =
          new yarvo::playcore::cl_SimUserInputCommand();
      answer->SetTarget(quest->GetID());
      answer->GetDataHolder()->SetDataFloat("LastButton", 7.0f);
      controller->ProcessCommand(*answer);
    }
    if (turn == 300) giver->SetValueFloat("Done", 1.0f);
    game.Turn(*controller, 0.1f);
    // The scripts' physics frame, as the game's script module runs it.
    yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->Frame(
        yarvo::shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
  }
  st_Run run;
  auto* log = yarvo::services::cl_SyncLogger::GetInstance();
  yarvo::services::cl_MemStream bytes;
  log->WriteLog(bytes, log->GetFirstHeldID(), log->GetLastID() - log->GetFirstHeldID() + 1);
  run.m_Log.assign(bytes.GetData(), bytes.GetData() + bytes.GetSize());
  GameLockstepTest::StopSyncLog();
  giver->GetValueFloat("Answer", run.m_Answer);
  if (!quests->GetBoundQuests().empty()) run.m_State = quests->GetBoundQuests()[0]->GetState();
  if (vigil) run.m_Quarters = vigil->GetDataFloat("Quarters");
  run.m_Save = WorldBytes(world);
  controller->Exit();
  core->UnregisterNode("\\ScriptMgr");
  yarvo::shellkit::cl_LuaScriptMgr::DestroyInstance();
  return run;
}

TEST_F(GameLockstepTest, AQuestAndACutsceneRunAGameHourAlikeInTwoWorlds) {
  st_Run const first = RunHour(*this);
  st_Run const second = RunHour(*this);
  EXPECT_EQ(first.m_Answer, 7.0f) << "the answer reached the quest's script";
  EXPECT_EQ(first.m_State, 5) << "the quest ended";
  EXPECT_EQ(first.m_Quarters, 4.0f) << "the vigil kept its hour";
  EXPECT_EQ(first.m_Log, second.m_Log);
  EXPECT_EQ(first.m_Answer, second.m_Answer);
  EXPECT_EQ(first.m_State, second.m_State);
  EXPECT_EQ(first.m_Save, second.m_Save);
}

}  // namespace
}  // namespace gamelockstep
