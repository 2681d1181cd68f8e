// The data pack's measures that a sim runs on sims through the sim script functions, on the
// sample world on the lockstep road: the eight courting actions one after another on one
// courtship, a treatment, a rest, a prayer and the purchase of a nobility title. They run
// without a script error and without a function refusing them, they do what they say, and two
// worlds of one seed save the same bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SampleScriptFixture.h"
#include "ViewMask.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/RemoteKeyCommand.h"
#include "playcore/GameModule.h"
#include "playcore/Measure.h"

namespace simmeasurescripts {
namespace {

using namespace samplescript;

constexpr int32_t kOrderKey = 76;
// Turns between two courting actions: each takes two seconds of sleep, ten turns a second.
constexpr int kCourtingTurns = 40;
constexpr int kTurns = 8 * kCourtingTurns + 60;
char const* const kCourting[] = {"Flirt",         "MakeACompliment", "InviteToDance",
                                 "MakeAPresent",  "HugCharacter",    "BewitchCharacter",
                                 "KissCharacter", "TakeABath"};

// What the orders found and did, read after the run.
struct st_Cast {
  cl_Sim* m_pCourter = nullptr;
  cl_Sim* m_pLover = nullptr;
  cl_Sim* m_pPatient = nullptr;
  cl_Sim* m_pSleeper = nullptr;
  cl_Sim* m_pBeliever = nullptr;
  cl_Sim* m_pBuyer = nullptr;
  float m_PatientHP = 0.0f;
  int m_Title = 0;
  int m_Faith = 0;
};

// The orders, given inside the simulation step as key commands every peer executes: the first
// sets the cast up and starts the treatment, rest, prayer and purchase, each one starts the next
// courting action.
class cl_Orders : public yarvo::playcore::cl_GameModule {
 public:
  explicit cl_Orders(cl_OrvelWorld& world, st_Cast& cast) : m_World(world), m_Cast(cast) {}
  yarvo::playcore::CommandReturnType ProcessCommand(yarvo::playcore::cl_Command& command) override {
    auto* key = yarvo::DynamicCast<cl_RemoteKeyCommand>(&command);
    if (!key || key->m_aiKeyValues[0] != kOrderKey) return yarvo::playcore::COMMAND_NOT_HANDLED;
    if (m_Next == 0) SetUp();
    if (m_Next < 8 && m_Cast.m_pCourter && m_Cast.m_pLover)
      Start(*m_Cast.m_pCourter, kCourting[m_Next], m_Cast.m_pLover);
    ++m_Next;
    return yarvo::playcore::COMMAND_CONSUMED;
  }

  std::string m_Started;  // the measures that started, in order

 private:
  void Start(cl_Sim& sim, char const* name, yarvo::kernel::cl_CoreNode* target) {
    cl_SmartPointer<yarvo::playcore::cl_Measure> measure = new yarvo::playcore::cl_Measure();
    if (measure->Init(name) &&
        sim.StartMeasure(*measure, target, -1, yarvo::playcore::EN_MEASURE_DRIVER_AI, nullptr,
                         true))
      m_Started += std::string(name) + ";";
  }

  void SetUp() {
    std::vector<cl_Sim*> players;
    std::vector<cl_Sim*> others;
    if (auto* list = m_World.GetOrvelObjectsExact(static_cast<int>(cl_Sim::m_cs))) {
      for (cl_OrvelObject* object : *list) {
        auto* sim = yarvo::DynamicCast<cl_Sim>(object);
        if (!sim || !sim->GetCharacterSystem() || sim->GetState(STATE_DEAD)) continue;
        (sim->GetDynasty() && sim->GetDynasty()->IsPlayer() ? players : others).push_back(sim);
      }
    }
    if (players.empty() || others.size() < 3) return;
    // The player's character courts a grown sim of the other gender from its own home.
    cl_Sim* courter = players.front();
    cl_Sim* lover = cl_Sim::Create(&m_World, courter->GetHome(), -1, -1, 0, 0);
    if (lover) {
      lover->GetCharacterSystem()->SetGender(courter->IsMale() ? 0 : 1);
      lover->GetCharacterSystem()->SetAge(24);
      m_Cast.m_pCourter = courter;
      m_Cast.m_pLover = lover;
    }
    // A wounded sim treated by another, a tired one, a pious one and the other dynasty's buyer.
    m_Cast.m_pPatient = others[0];
    others[0]->ModifyHP(-others[0]->GetMaxHP() * 0.5f, false, 1.0f, nullptr);
    m_Cast.m_PatientHP = others[0]->GetHP();
    Start(*others[1], "Treat", others[0]);
    m_Cast.m_pSleeper = others[1 + 1];
    others[2]->SetNeedValue(1, 60.0f);
    Start(*others[2], "Rest", nullptr);
    m_Cast.m_pBeliever = players.size() > 1 ? players[1] : others.back();
    m_Cast.m_Faith = m_Cast.m_pBeliever->GetCharacterSystem()->GetFaith();
    Start(*m_Cast.m_pBeliever, "Pray", nullptr);
    for (cl_Sim* sim : others) {
      if (sim->IsDynastySim() && sim->GetDynasty() && sim != m_Cast.m_pBeliever) {
        m_Cast.m_pBuyer = sim;
        m_Cast.m_Title = sim->GetDynasty()->GetNobilityTitle();
        sim->GetDynasty()->ChangeMoney(100000.0f, "IncomeOther", false);
        Start(*sim, "BuyNobilityTitle", nullptr);
        break;
      }
    }
  }

  cl_OrvelWorld& m_World;
  st_Cast& m_Cast;
  int m_Next = 0;
};

struct st_Run {
  datapackday::t_Bytes save;
  std::string errors;    // script errors
  std::string refusals;  // lines of the script functions refusing a call
  std::string started;
  std::string effects;    // what the measures changed, as text
  int progress = -1;      // of the courtship after the eight actions
  float hygiene = -1.0f;  // of the courted sim after the bath
  bool healed = false;
  float sleep = -1.0f;  // of the rested sim: 60 before
  int faith = 0;        // gained by the prayer
  int title = 0;        // ranks bought
};

class SimMeasureScripts : public SampleScriptTest {
 protected:
  st_Run Run(unsigned seed) {
    st_Run run;
    m_Log.Clear();
    if (!StartSample(seed)) return run;
    st_Cast cast;
    cl_SmartPointer<cl_Orders> orders = new cl_Orders(*m_pWorld, cast);
    m_pGame->AttachModule("GeneralInputCtrl", *orders);
    for (int turn = 0; turn < kTurns; ++turn) {
      if (turn >= 5 && (turn - 5) % kCourtingTurns == 0 && turn < 5 + 8 * kCourtingTurns) {
        PressRemoteKey(kOrderKey);
      }
      Turn();
    }
    run.started = orders->m_Started;
    run.errors = ScriptErrors();
    run.refusals = Refusals();
    if (cast.m_pCourter) {
      run.progress = cast.m_pCourter->GetCourtProgress();
      run.hygiene = cast.m_pLover->GetNeedValue(6);
    }
    if (cast.m_pPatient) run.healed = cast.m_pPatient->GetHP() > cast.m_PatientHP;
    if (cast.m_pSleeper) run.sleep = cast.m_pSleeper->GetNeedValue(1);
    if (cast.m_pBeliever)
      run.faith = cast.m_pBeliever->GetCharacterSystem()->GetFaith() - cast.m_Faith;
    if (cast.m_pBuyer) run.title = cast.m_pBuyer->GetDynasty()->GetNobilityTitle() - cast.m_Title;
    run.effects = std::to_string(run.progress) + ";" + std::to_string(run.hygiene) + ";" +
                  std::to_string(run.healed) + ";" + std::to_string(run.sleep) + ";" +
                  std::to_string(run.faith) + ";" + std::to_string(run.title);
    run.save = MaskedSave();
    m_pGame->DetachModule("GeneralInputCtrl");
    EndSample();
    return run;
  }
};

TEST_F(SimMeasureScripts, RunWithoutScriptErrorsDoWhatTheySayAndSaveAlikeOnTwoPeers) {
  st_Run const first = Run(94);
  st_Run const second = Run(94);
  EXPECT_EQ(first.errors, "");
  EXPECT_EQ(first.refusals, "");
  EXPECT_EQ(first.started,
            "Treat;Rest;Pray;BuyNobilityTitle;Flirt;MakeACompliment;InviteToDance;MakeAPresent;"
            "HugCharacter;BewitchCharacter;KissCharacter;TakeABath;");
  // The courtship grew from its start and goes on; the bath left the lover clean; the patient
  // got health back; three naps took 30 of the need for sleep (60, growing meanwhile); the
  // prayer outside a church gave 5; one title was bought.
  EXPECT_GT(first.progress, cl_SimCourting::kStartProgress);
  EXPECT_LT(first.hygiene, 1.0f);
  EXPECT_TRUE(first.healed);
  EXPECT_GE(first.sleep, 30.0f);
  EXPECT_LT(first.sleep, 31.0f);
  EXPECT_EQ(first.faith, 5);
  EXPECT_EQ(first.title, 1);
  EXPECT_EQ(second.started, first.started);
  EXPECT_EQ(second.effects, first.effects);
  ASSERT_FALSE(first.save.empty());
  EXPECT_TRUE(first.save == second.save) << datapackday::FirstDifference(first.save, second.save);
}

}  // namespace
}  // namespace simmeasurescripts
