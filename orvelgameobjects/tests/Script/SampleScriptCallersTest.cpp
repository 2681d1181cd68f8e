// The data pack's scripts that call the game's script functions, run on the sample world on the
// lockstep road: the campaign's set-up (both campaign scripts), the weathers "Fine" and "Rain",
// the Walk, Run, escort, production and level-up measures, the state "levelingup" and the
// fight's animations. They run without a script error and without a function refusing them,
// and two worlds of one seed save the same bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SampleScriptFixture.h"
#include "ViewMask.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/RemoteKeyCommand.h"
#include "orvelgameobjects/Terrain.h"
#include "playcore/GameModule.h"
#include "playcore/Measure.h"

namespace samplescriptcallers {
namespace {

using namespace samplescript;

constexpr int32_t kOrderKey = 75;
constexpr int kTurns = 400;

// The orders, given inside the simulation step as a key command every peer executes.
class cl_Orders : public yarvo::playcore::cl_GameModule {
 public:
  explicit cl_Orders(cl_OrvelWorld& world) : m_World(world) {}
  yarvo::playcore::CommandReturnType ProcessCommand(yarvo::playcore::cl_Command& command) override {
    auto* key = yarvo::DynamicCast<cl_RemoteKeyCommand>(&command);
    if (!key || key->m_aiKeyValues[0] != kOrderKey) return yarvo::playcore::COMMAND_NOT_HANDLED;
    Give();
    return yarvo::playcore::COMMAND_CONSUMED;
  }

  int m_Started = 0;  // orders that started

 private:
  template <class T>
  std::vector<T*> Objects() {
    std::vector<T*> found;
    if (auto* list = m_World.GetOrvelObjectsExact(static_cast<int>(T::m_cs)))
      for (cl_OrvelObject* object : *list)
        if (auto* typed = yarvo::DynamicCast<T>(object)) found.push_back(typed);
    return found;
  }
  void Count(bool started) { m_Started += started ? 1 : 0; }

  void Give() {
    auto* terrain = yarvo::DynamicCast<cl_Terrain>(m_World.GetTerrain());
    if (terrain) Count(terrain->SetWeather("Rain", 2.0f));
    std::vector<cl_Sim*> sims;
    for (cl_Sim* sim : Objects<cl_Sim>())
      if (sim->GetMoveArea() == m_World.GetTerrain() && !sim->GetCurrentMeasure())
        sims.push_back(sim);
    std::vector<cl_Building*> const buildings = Objects<cl_Building>();
    if (sims.size() < 6 || buildings.size() < 2) return;
    // Walk and Run.
    Count(sims[0]->StartMoveToMeasure(*buildings[0], yarvo::playcore::EN_MEASURE_DRIVER_AI, false));
    Count(sims[1]->StartMoveToMeasure(*buildings[1], yarvo::playcore::EN_MEASURE_DRIVER_AI, true));
    // A fight between two of different houses plays the fight's animations.
    for (size_t i = 3; i < sims.size(); ++i) {
      if (sims[i]->GetDynasty() != sims[2]->GetDynasty()) {
        Count(sims[2]->Fight(nullptr, sims[i], "fight", "Fight", nullptr));
        break;
      }
    }
    // Production at the building the worker is sent to.
    cl_SmartPointer<yarvo::playcore::cl_Measure> produce = new yarvo::playcore::cl_Measure();
    if (produce->Init("BaseProduce"))
      Count(sims.back()->StartMeasure(*produce, buildings[0], -1,
                                      yarvo::playcore::EN_MEASURE_DRIVER_STATE, nullptr, false));
    // A level-up by the state, and one by the labour planner's measure.
    bool byState = false;
    for (cl_Building* building : buildings) {
      int const proto = building->GetLevelUpBuilding();
      if (proto <= 0) continue;
      if (!byState && building->CanLevelUp(-1)) {
        byState = building->LevelMeUp(-1);
        Count(byState);
        continue;
      }
      cl_SmartPointer<yarvo::playcore::cl_Measure> levelUp = new yarvo::playcore::cl_Measure();
      if (levelUp->Init("LevelUpBuilding")) {
        levelUp->SetDataFloat("Proto", static_cast<float>(proto));
        Count(building->StartMeasure(*levelUp, nullptr, -1, yarvo::playcore::EN_MEASURE_DRIVER_AI,
                                     nullptr, false));
      }
      break;
    }
    // A convoy: the cart's escort keeps near it by its measure.
    auto* cart = yarvo::DynamicCast<cl_Cart>(
        static_cast<yarvo::cl_Root*>(m_World.CreateNewObject("cl_Cart", nullptr)));
    if (cart && cart->InitByType(EN_CT_OX)) {
      yarvo::playcore::cl_SimObject* outdoors = m_World.GetTerrain();
      cart->SetDynasty(sims[0]->GetDynasty());
      cart->SetMoveArea(outdoors, true);
      cart->SetAssignedArea(outdoors);
      cart->SetPosition(sims[0]->GetPosition() + yarvo::services::cl_Vector3(300.0f, 0.0f, 0.0f));
      Count(cart->CreateDriver(sims[0]->GetDynasty()) &&
            cart->SetEscortSize(cart->GetMaxEscortCnt(), false) && cart->CreateEscort() > 0);
    }
  }

  cl_OrvelWorld& m_World;
};

struct st_Run {
  datapackday::t_Bytes save;
  std::string errors;    // script errors
  std::string refusals;  // lines of the script functions refusing a call
  int started = 0;
};

class SampleScriptCallers : public SampleScriptTest {
 protected:
  st_Run Run(unsigned seed) {
    st_Run run;
    m_Log.Clear();
    if (!StartSample(seed)) return run;
    cl_SmartPointer<cl_Orders> orders = new cl_Orders(*m_pWorld);
    m_pGame->AttachModule("GeneralInputCtrl", *orders);
    for (int turn = 0; turn < kTurns; ++turn) {
      if (turn == 5) {
        PressRemoteKey(kOrderKey);
      }
      Turn();
    }
    run.started = orders->m_Started;
    run.errors = ScriptErrors();
    run.refusals = Refusals();
    run.save = MaskedSave();
    m_pGame->DetachModule("GeneralInputCtrl");
    EndSample();
    return run;
  }
};

TEST_F(SampleScriptCallers, RunWithoutScriptErrorsAndSaveAlikeOnTwoPeers) {
  st_Run const first = Run(94);
  st_Run const second = Run(94);
  EXPECT_EQ(first.errors, "");
  EXPECT_EQ(first.refusals, "");
  // Weather, walk, run, fight, production, two level-ups and the convoy.
  EXPECT_GE(first.started, 7);
  EXPECT_EQ(second.started, first.started);
  ASSERT_FALSE(first.save.empty());
  EXPECT_TRUE(first.save == second.save) << datapackday::FirstDifference(first.save, second.save);
}

}  // namespace
}  // namespace samplescriptcallers
