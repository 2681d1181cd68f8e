// The data pack's measure "Talk" ("Measures/ms_Talk.lua") and the sample campaign's quest, run on
// the sample world and ordered inside the simulation step: the player's character and the
// computer's sim talk to each other, each greeting the other with a line that waits for the
// player (so each talk's measure waits, on every peer), and the player's character takes up the
// quest "FindTheRing". They run without a script error or a refused call, and two worlds of one
// seed save the same bytes, while the talks wait and afterwards, though each peer has its own
// local player, who alone sees the dialogue lines and the speech bubble of their own talker.
#include <gtest/gtest.h>

#include <string>

#include "HudDouble.h"
#include "SampleScriptFixture.h"
#include "orvelgameobjects/QuestObject.h"
#include "orvelgameobjects/QuestSystem.h"
#include "orvelgameobjects/RemoteKeyCommand.h"
#include "playcore/GameModule.h"
#include "playcore/Measure.h"

namespace talkscriptcallers {
namespace {

using namespace samplescript;

constexpr int32_t kOrderKey = 76;
constexpr int kTurns = 80;
constexpr int kOrderTurn = 5;
// A second after the order: both talks greet and wait.
constexpr int kWaitingTurn = 15;

// The orders, given inside the simulation step as a key command every peer executes.
class cl_Orders : public yarvo::playcore::cl_GameModule {
 public:
  cl_Orders(cl_OrvelWorld& world, cl_Sim& player, cl_Sim& other)
      : m_World(world), m_Player(player), m_Other(other) {}
  yarvo::playcore::CommandReturnType ProcessCommand(yarvo::playcore::cl_Command& command) override {
    auto* key = yarvo::DynamicCast<cl_RemoteKeyCommand>(&command);
    if (!key || key->m_aiKeyValues[0] != kOrderKey) return yarvo::playcore::COMMAND_NOT_HANDLED;
    m_spPlayerTalk = Talk(m_Player, m_Other);
    m_spOtherTalk = Talk(m_Other, m_Player);
    if (cl_QuestSystem* quests = m_World.GetQuestSystem())
      m_bQuest = quests->StartQuest("FindTheRing", &m_Player, &m_Other, false);
    return yarvo::playcore::COMMAND_CONSUMED;
  }

  cl_SmartPointer<yarvo::playcore::cl_Measure> m_spPlayerTalk;
  cl_SmartPointer<yarvo::playcore::cl_Measure> m_spOtherTalk;
  int m_Started = 0;
  bool m_bQuest = false;

 private:
  cl_SmartPointer<yarvo::playcore::cl_Measure> Talk(cl_Sim& talker, cl_Sim& other) {
    cl_SmartPointer<yarvo::playcore::cl_Measure> measure = new yarvo::playcore::cl_Measure();
    if (!measure->Init("Talk")) return nullptr;
    m_Started += talker.StartMeasure(*measure, &other, -1, yarvo::playcore::EN_MEASURE_DRIVER_AI,
                                     nullptr, false);
    return measure;
  }

  cl_OrvelWorld& m_World;
  cl_Sim& m_Player;
  cl_Sim& m_Other;
};

struct st_Run {
  datapackday::t_Bytes waitingSave;  // while the talks wait
  datapackday::t_Bytes save;
  std::string errors;
  std::string refusals;
  int started = 0;
  bool quest = false;
  bool playerWaits = false;  // the talk's measure waits for the player's answer
  bool otherWaits = false;
  int bubbles = -1;  // speech bubbles this peer showed, less those it took down, while they wait
  int dialogs = 0;   // dialogue lines this peer's HUD was given
  std::string title;
};

class TalkScriptCallers : public SampleScriptTest {
 protected:
  st_Run Run(unsigned seed, bool otherLocal) {
    st_Run run;
    m_Log.Clear();
    if (!StartSample(seed)) return run;
    cl_SmartPointer<huddouble::cl_HudDouble> hud = huddouble::cl_HudDouble::Attach(*m_pGame);
    int const local = m_pWorld->GetLocalPlayerDynastyId();
    if (otherLocal) m_pWorld->SetLocalPlayerDynastyId(m_pOther->GetDynastyId());
    cl_SmartPointer<cl_Orders> orders = new cl_Orders(*m_pWorld, *m_pSim, *m_pOther);
    m_pGame->AttachModule("GeneralInputCtrl", *orders);
    for (int turn = 0; turn < kTurns; ++turn) {
      if (turn == kOrderTurn) PressRemoteKey(kOrderKey);
      Turn();
      if (turn != kWaitingTurn) continue;
      run.playerWaits = orders->m_spPlayerTalk && orders->m_spPlayerTalk->IsWaitingForSelection();
      run.otherWaits = orders->m_spOtherTalk && orders->m_spOtherTalk->IsWaitingForSelection();
      run.bubbles = 0;
      for (auto const& event : hud->m_Events) {
        if (event->m_Type != cl_HUDGameEvent::EN_TYPE_OVERHEADSYMBOL) continue;
        int const mode = event->GetValueInt("Mode");
        run.bubbles += mode == 0 ? 1 : mode == 1 ? -1 : 0;
      }
      m_pWorld->SetLocalPlayerDynastyId(local);
      run.waitingSave = MaskedSave();
      if (otherLocal) m_pWorld->SetLocalPlayerDynastyId(m_pOther->GetDynastyId());
    }
    run.started = orders->m_Started;
    run.quest = orders->m_bQuest;
    for (auto const& event : hud->m_Events)
      run.dialogs += event->m_Type == cl_HUDGameEvent::EN_TYPE_DIALOG ? 1 : 0;
    for (auto const& quest : m_pWorld->GetQuestSystem()->GetRunningQuestList())
      run.title += std::string(quest->GetScriptFile().GetBuffer()) + ";";
    run.errors = ScriptErrors();
    run.refusals = Refusals();
    m_pWorld->SetLocalPlayerDynastyId(local);
    run.save = MaskedSave();
    m_pGame->DetachModule("GeneralInputCtrl");
    m_pGame->DetachModule("Hud");
    EndSample();
    return run;
  }
};

TEST_F(TalkScriptCallers, TalksAndTheQuestSaveAlikeWhateverThePeersLocalPlayer) {
  st_Run const first = Run(94, false);
  st_Run const second = Run(94, true);
  EXPECT_EQ(first.errors, "");
  EXPECT_EQ(first.refusals, "");
  EXPECT_EQ(second.errors, "");
  EXPECT_EQ(second.refusals, "");
  EXPECT_EQ(first.started, 2);
  EXPECT_TRUE(first.quest);
  // Both greetings wait for the player's answer on both peers; each peer shows the bubble of
  // its own player's talker only.
  for (st_Run const* run : {&first, &second}) {
    EXPECT_TRUE(run->playerWaits);
    EXPECT_TRUE(run->otherWaits);
    EXPECT_EQ(run->bubbles, 1);
  }
  EXPECT_GT(first.dialogs, 0);
  EXPECT_EQ(second.title, first.title);
  ASSERT_FALSE(first.waitingSave.empty());
  EXPECT_TRUE(first.waitingSave == second.waitingSave)
      << datapackday::FirstDifference(first.waitingSave, second.waitingSave);
  ASSERT_FALSE(first.save.empty());
  EXPECT_TRUE(first.save == second.save) << datapackday::FirstDifference(first.save, second.save);
}

}  // namespace
}  // namespace talkscriptcallers
