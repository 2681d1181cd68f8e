// The data pack's scripts that move, fight and form squads, run on the sample world on the
// lockstep road: the measures MoveTo (a held entry locator), Attack and Flee, and a computer
// dynasty's squad formed by the AI plan "Squad" through AIExecutePlan, which gathers and walks to
// its destination. They run without a script error or a refused call, and two worlds of one seed
// save the same bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SampleScriptFixture.h"
#include "ViewMask.h"
#include "orvelgameobjects/AISquad.h"
#include "orvelgameobjects/RemoteKeyCommand.h"
#include "playcore/GameModule.h"
#include "playcore/Measure.h"

namespace movementscriptcallers {
namespace {

using namespace samplescript;

constexpr int32_t kOrderKey = 76;
constexpr int kTurns = 1500;

// The orders, given inside the simulation step as a key command every peer executes.
class cl_Orders : public yarvo::playcore::cl_GameModule {
 public:
  cl_Orders(cl_OrvelWorld& world, cl_Sim& leader) : m_World(world), m_Leader(leader) {}
  yarvo::playcore::CommandReturnType ProcessCommand(yarvo::playcore::cl_Command& command) override {
    auto* key = yarvo::DynamicCast<cl_RemoteKeyCommand>(&command);
    if (!key || key->m_aiKeyValues[0] != kOrderKey) return yarvo::playcore::COMMAND_NOT_HANDLED;
    Give();
    return yarvo::playcore::COMMAND_CONSUMED;
  }

  int m_Started = 0;
  cl_SmartPointer<cl_AISquad> m_spSquad;

 private:
  template <class T>
  std::vector<T*> Objects() {
    std::vector<T*> found;
    if (auto* list = m_World.GetOrvelObjectsExact(static_cast<int>(T::m_cs)))
      for (cl_OrvelObject* object : *list)
        if (auto* typed = yarvo::DynamicCast<T>(object)) found.push_back(typed);
    return found;
  }
  bool Start(cl_Sim& sim, char const* name, yarvo::kernel::cl_CoreNode* target) {
    cl_SmartPointer<yarvo::playcore::cl_Measure> measure = new yarvo::playcore::cl_Measure();
    bool const started = measure->Init(name) &&
                         sim.StartMeasure(*measure, target, -1,
                                          yarvo::playcore::EN_MEASURE_DRIVER_AI, nullptr, false);
    m_Started += started ? 1 : 0;
    return started;
  }

  void Give() {
    std::vector<cl_Sim*> sims;
    for (cl_Sim* sim : Objects<cl_Sim>())
      if (sim != &m_Leader && sim->GetMoveArea() == m_World.GetTerrain() &&
          !sim->GetCurrentMeasure())
        sims.push_back(sim);
    std::vector<cl_Building*> const buildings = Objects<cl_Building>();
    if (sims.size() < 6 || buildings.size() < 2) return;
    Start(*sims[0], "MoveTo", buildings[0]);
    Start(*sims[1], "Flee", sims[2]);
    for (size_t i = 4; i < sims.size(); ++i) {
      if (sims[i]->GetDynasty() != sims[3]->GetDynasty()) {
        Start(*sims[3], "Attack", sims[i]);
        break;
      }
    }
    // The computer dynasty's head forms a squad through its plan, with a number, an alias and a
    // truth value among the pairs.
    cl_SmartPointer<yarvo::playcore::cl_AliasDataHolder> holder =
        new yarvo::playcore::cl_AliasDataHolder();
    holder->AddAlias("Target", buildings[1], false);
    holder->AddAlias("Recruit", sims.back(), false);
    cl_SmartPointer<yarvo::playcore::cl_ScriptRunContext> context =
        new yarvo::playcore::cl_ScriptRunContext(&m_Leader, holder, nullptr);
    cl_SmartPointer<yarvo::shellkit::cl_LuaScript> script =
        cl_LuaScriptMgr::GetInstance()->StartStringScript(
            "function form() squadFormed = AIExecutePlan('', 'Squad', 'Destination', 'Target', "
            "'Member', 'Recruit', 'Size', 2, 'Hurry', true) end",
            "form", context, nullptr);
    m_spSquad = m_Leader.SquadGet();
    m_Started += m_spSquad ? 1 : 0;
  }

  cl_OrvelWorld& m_World;
  cl_Sim& m_Leader;
};

struct st_Run {
  datapackday::t_Bytes save;
  std::string errors;
  std::string refusals;
  int started = 0;
  int squadState = -1;       // of the squad the plan formed, at the end
  float leaderMoved = 0.0f;  // how far its leader went
};

class MovementScriptCallers : public SampleScriptTest {
 protected:
  st_Run Run(unsigned seed) {
    st_Run run;
    m_Log.Clear();
    if (!StartSample(seed)) return run;
    cl_SmartPointer<cl_Orders> orders = new cl_Orders(*m_pWorld, *m_pOther);
    m_pGame->AttachModule("GeneralInputCtrl", *orders);
    yarvo::services::cl_Vector3 const start = m_pOther->GetPosition();
    for (int turn = 0; turn < kTurns; ++turn) {
      if (turn == 5) {
        PressRemoteKey(kOrderKey);
      }
      Turn();
    }
    run.started = orders->m_Started;
    run.squadState = orders->m_spSquad ? orders->m_spSquad->GetState() : -1;
    run.leaderMoved = (m_pOther->GetPosition() - start).Scalar();
    run.errors = ScriptErrors();
    run.refusals = Refusals();
    run.save = MaskedSave();
    orders->m_spSquad = nullptr;
    m_pGame->DetachModule("GeneralInputCtrl");
    EndSample();
    return run;
  }
};

TEST_F(MovementScriptCallers, RunWithoutScriptErrorsAndSaveAlikeOnTwoPeers) {
  st_Run const first = Run(94);
  st_Run const second = Run(94);
  EXPECT_EQ(first.errors, "");
  EXPECT_EQ(first.refusals, "");
  // MoveTo, Flee, Attack and the squad.
  EXPECT_EQ(first.started, 4);
  // The squad gathered, walked its leader to the destination and ended.
  EXPECT_EQ(first.squadState, SQUAD_SHUTDOWN);
  EXPECT_GT(first.leaderMoved, 100.0f);
  EXPECT_EQ(second.started, first.started);
  ASSERT_FALSE(first.save.empty());
  EXPECT_TRUE(first.save == second.save) << datapackday::FirstDifference(first.save, second.save);
}

}  // namespace
}  // namespace movementscriptcallers
