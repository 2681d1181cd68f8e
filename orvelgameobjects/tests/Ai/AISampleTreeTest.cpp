// The sample campaign's computer dynasties under the data pack's plan trees: the base tree's plans
// weigh what their scripts say, so a dynasty's decision runs down it and the family check picks
// one of its people as "SIM" for an errand; and each dynasty's head, its only member, starts young
// enough to outlive the first days.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataPackDayFixture.h"
#include "orvelgameobjects/AI.h"
#include "orvelgameobjects/AIPlanCheck.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/AIPlan.h"
#include "playcore/AIPlanExecute.h"
#include "playcore/AIStrategy.h"
#include "playcore/AITree.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/ScriptRunContext.h"

namespace aisampletreetest {
namespace {

using namespace datapackday;
using namespace yarvo::orvelgameobjects;
using yarvo::cl_SmartPointer;

class AISampleTree : public DataPackDayTest {
 protected:
  void SetUp() override {
    DataPackDayTest::SetUp();
    FreshGameScripts();
    lockstep::cl_BareGame& game = MakeLocalGame(m_spController);
    m_pGame = &game;
    game.m_Settings["OPTIONS/PlayerCount"] = 3;
    AddPlayerDescription(game);
    m_pWorld = StartSampleCampaign({.m_Seed = 77, .m_Player = "Ada"});
    ASSERT_NE(m_pWorld, nullptr);
    if (auto* list = m_pWorld->GetOrvelObjectsExact(static_cast<int>(cl_Dynasty::m_cs))) {
      for (cl_OrvelObject* object : *list) {
        auto* dynasty = yarvo::DynamicCast<cl_Dynasty>(object);
        if (dynasty && dynasty->IsComputer() && !dynasty->IsShadowDynasty())
          m_Computers.push_back(dynasty);
      }
    }
    ASSERT_EQ(m_Computers.size(), 2u);
  }
  void TearDown() override {
    m_Computers.clear();
    if (m_spController) m_spController->Exit();
    if (yarvo::kernel::cl_Core::GetInstance()->FindNode("\\World")) {
      yarvo::kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
    }
    m_spController = nullptr;
    DataPackDayTest::TearDown();
  }

  // Game minutes of frames of 0.1 s, the scripts' frames with them.
  void Play(int minutes) {
    for (int frame = 0; frame < minutes * 10; ++frame) {
      m_pGame->Turn(*m_spController, 0.1f);
      yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->Frame(
          yarvo::shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
    }
  }

  cl_SmartPointer<yarvo::playcore::cl_SimulationController> m_spController;
  lockstep::cl_BareGame* m_pGame = nullptr;
  cl_OrvelWorld* m_pWorld = nullptr;
  std::vector<cl_Dynasty*> m_Computers;
};

TEST_F(AISampleTree, TheComputerHeadsStartAtThirtyAndOutliveTheFirstDays) {
  for (cl_Dynasty* dynasty : m_Computers) {
    ASSERT_EQ(dynasty->GetMemberCount(), 1) << "the head is the dynasty's only member";
    cl_CharacterSystem const* head = dynasty->GetMember(0)->GetCharacterSystem();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->GetAge(), 30);
    // A lifetime of at least 62 years at 4 years a round: round 8 at the soonest.
    EXPECT_GE(head->GetDayOfDeath().Round(), 8);
  }
}

TEST_F(AISampleTree, EachComputerDynastysDecisionRunsDownTheBaseTree) {
  auto* driver = yarvo::DynamicCast<cl_AI>(m_pWorld->GetAI());
  ASSERT_NE(driver, nullptr);
  yarvo::playcore::cl_AITree* tree = driver->GetPlanningTree(yarvo::kernel::cl_String("BaseTree"));
  ASSERT_NE(tree, nullptr);
  std::vector<yarvo::playcore::cl_AIPlan*> top;
  tree->GetChilds(nullptr, top);
  std::vector<std::string> names;
  for (yarvo::playcore::cl_AIPlan* plan : top) {
    names.push_back(plan->GetName());
    EXPECT_EQ(plan->GetCharacter(), 0) << "a plan built from a folder";
  }
  EXPECT_EQ(names, (std::vector<std::string>{"checkdynasty", "checkmyrmidon", "Expand", "Hire"}));
  ASSERT_NE(yarvo::DynamicCast<cl_AIPlan_checkdynasty>(top[0]), nullptr)
      << "the game's own plan, not a script";

  // An hour in, the heads have settled into their idle behaviour; the world's own decisions
  // pause, so that only the test's decide for the heads.
  Play(60);
  if (!driver->IsPaused()) driver->TogglePause();
  cl_SmartPointer<yarvo::playcore::cl_AliasDataHolder> holder =
      new yarvo::playcore::cl_AliasDataHolder();
  cl_SmartPointer<yarvo::playcore::cl_ScriptRunContext> context =
      new yarvo::playcore::cl_ScriptRunContext(driver, holder, nullptr);
  cl_SmartPointer<yarvo::playcore::cl_AIPlanExecute> record =
      new yarvo::playcore::cl_AIPlanExecute();
  for (cl_Dynasty* dynasty : m_Computers) {
    SCOPED_TRACE(dynasty->GetID());
    // Type 0 scales every one of these plans; the data pins it at 1.
    EXPECT_EQ(dynasty->GetAIStrategy().Get().Get(0), 1.0f);
    cl_Sim* head = dynasty->GetMember(0);
    int familyChecks = 0;
    for (int decision = 0; decision < 8; ++decision) {
      // The plans change the world: they run inside the simulation step, as the driver's do.
      yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->EnterSimulation();
      record->Reset(m_pWorld, context);
      holder->AddAlias("dynasty", dynasty, false);
      tree->FindPlanRecursive(*record, nullptr, &dynasty->GetAIStrategy());
      yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->LeaveSimulation();
      ASSERT_FALSE(record->GetPlans().empty()) << "a plan was chosen at the root";
      if (record->GetPlans().front() != top[0]) continue;
      // The family check weighs 100 for the idle head against at most 3 for the scripts; below
      // it the head rests, visits a building, leads a squad or, unmarried as every head starts,
      // courts a townsman so that a marriage may widen the family's trades.
      ++familyChecks;
      ASSERT_EQ(record->GetPlans().size(), 2u);
      std::string const errand = record->GetPlans()[1]->GetName();
      EXPECT_TRUE(errand == "Rest" || errand == "Visit" || errand == "Squad" || errand == "Court")
          << errand;
      EXPECT_EQ(holder->GetAlias("SIM"), static_cast<yarvo::kernel::cl_Serializeable*>(head));
      // A started errand takes the head out of its idleness: the next decision waits for it.
      Play(30);
    }
    EXPECT_GE(familyChecks, 4);
  }
}

}  // namespace
}  // namespace aisampletreetest
