// The labour planner on the data pack's buildings and measures: a worn workshop is renovated
// through the measure "RenovateBuilding" below half (or three quarters) of its hit points, and a
// level-up through "LevelUpBuilding" raises it to the prototype the planner chose.
#include <gtest/gtest.h>

#include "DataPackDayFixture.h"
#include "orvelgameobjects/AILabor.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/Measure.h"

namespace ailabordatapacktest {
namespace {

using namespace gamelockstep;
using namespace datapackday;
using namespace yarvo::orvelgameobjects;
using yarvo::services::cl_Vector3;

// The two prices differ by 1000, and the level-up test puts its amounts of money right at that
// difference.
enum : int {
  kBakery = 9,    // "Bakery1": price 1000, 500 hit points
  kBakery2 = 10,  // "Bakery2": price 2000
};

// Each test gets a started game with a terrain, one town and a prepared labour planner; the
// buildings are made by the tests themselves.
class LaborDataPack : public DataPackDayTest {
 protected:
  void SetUp() override {
    DataPackDayTest::SetUp();
    FreshScripts();
    yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->RegisterBinding("orvelgameobjects",
                                                                     &OrvelGameObjects_ScriptBinding);
    m_pGame = &MakeGame();
    m_spController = StartGame(*m_pGame, 7);
    m_pWorld = &WorldOf(*m_spController);
    // The terrain gets its name through the properties handed over at creation, not by a later
    // call.
    yarvo::kernel::cl_PropertyHolder named;
    named.SetValueString("Name", "Terrain");
    ASSERT_NE(Make<yarvo::playcore::cl_SimObject>(*m_pWorld, "cl_Terrain", &named), nullptr);
    m_pTown = Make<cl_Settlement>(*m_pWorld, "cl_Settlement");
    ASSERT_NE(m_pTown, nullptr);
    m_spLabor = Make<cl_AILabor>(*m_pWorld, "cl_AILabor");
    ASSERT_NE(m_spLabor, nullptr);
    m_spLabor->Prepare();
  }
  void TearDown() override {
    // The flag is static and would carry over to the next test if an assertion ended this one
    // while it was set.
    cl_OrvelWorld::s_bPlayerHasTotalControl = false;
    // The planner is released before the base fixture takes down the world it was made in.
    m_spLabor = nullptr;
    DataPackDayTest::TearDown();
  }
  // A bakery of the town bought, without paying, by a new dynasty's member.
  cl_Building* OwnedBakery() {
    cl_Building* bakery = cl_Building::Create(cl_Vector3(0, 0, 0), {0, 0, 0}, m_pWorld, m_pTown, kBakery);
    cl_Dynasty* dynasty = cl_Dynasty::Create(m_pWorld, -1, false, false);
    auto* owner = Make<cl_Sim>(*m_pWorld, "cl_Sim");
    // Any missing part gives null, which the tests assert on before they touch the bakery.
    if (!bakery || !dynasty || !owner) return nullptr;
    cl_CharacterSystem* character = owner->MakeCharacterSystem();
    character->SetClass(bakery->GetCharacterClassType());
    EXPECT_TRUE(dynasty->AddMember(*owner));
    EXPECT_TRUE(bakery->Buy(owner, BM_NOPAY));
    return bakery;
  }
  // One step is a game turn and then a frame of the script manager, both of 0.1 seconds. The
  // measures run as scripts, so their effects are looked for only after such steps.
  void Run(int frames) {
    for (int turn = 0; turn < frames; ++turn) {
      m_pGame->Turn(*m_spController, 0.1f);
      yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->Frame(yarvo::shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
    }
  }
  static char const* Running(cl_Building& building) {
    yarvo::playcore::cl_Measure* measure = building.GetCurrentMeasure();
    // No measure, or one without a name, reads as an empty text, so a comparison with a measure's
    // name fails instead of meeting null.
    return measure && measure->GetName() ? measure->GetName() : "";
  }

  cl_BareGame* m_pGame = nullptr;
  cl_SmartPointer<cl_SimulationController> m_spController;
  cl_OrvelWorld* m_pWorld = nullptr;
  cl_Settlement* m_pTown = nullptr;
  cl_SmartPointer<cl_AILabor> m_spLabor;
};

TEST_F(LaborDataPack, AWornWorkshopIsRenovatedBelowItsSettingsShareOfHitPointsWhenTheMoneyCoversIt) {
  cl_Building* bakery = OwnedBakery();
  ASSERT_NE(bakery, nullptr);
  t_AISettings settings = bakery->GetAISettings();
  // The change is relative to the current points: with 500 it is -200, which leaves 300, or 0.6 of
  // the full value.
  bakery->ModifyHP(bakery->GetHP() * -0.4f, false, 0.0f, nullptr);  // at 60 %
  ASSERT_NEAR(bakery->GetHPRelative(), 0.6f, 1e-4f);
  float budget = 10000.0f;
  // The three settings meet the same 60 percent: 1 renovates below half and so refuses, 3 refuses
  // at any state, and 2 renovates below three quarters and so accepts.
  settings[cl_AILabor::AIS_BUDGET_REPAIR] = 1;
  EXPECT_FALSE(m_spLabor->ProcessRepair(bakery, settings, budget)) << "above half";
  settings[cl_AILabor::AIS_BUDGET_REPAIR] = 3;
  EXPECT_FALSE(m_spLabor->ProcessRepair(bakery, settings, budget)) << "never";
  settings[cl_AILabor::AIS_BUDGET_REPAIR] = 2;
  float const price = static_cast<float>(bakery->GetRepairPrice());
  ASSERT_GT(price, 0.0f);
  // Money exactly equal to the price is refused, so the comparison is strict.
  float poor = price;
  EXPECT_FALSE(m_spLabor->ProcessRepair(bakery, settings, poor)) << "the price must stay below the money";
  EXPECT_TRUE(m_spLabor->ProcessRepair(bakery, settings, budget));
  // The budget is passed by reference, and the planner takes the price off it once the measure has
  // started.
  EXPECT_FLOAT_EQ(budget, 10000.0f - price);
  EXPECT_STREQ(Running(*bakery), "RenovateBuilding");
  Run(2);
  // The count is a property on the building, and it is there only after the measure has had its
  // two steps.
  EXPECT_EQ(bakery->GetValueInt("Renovations"), 1);
}

TEST_F(LaborDataPack, ALevelUpRaisesTheWorkshopWhenTheDifferenceFitsTheMoney) {
  cl_Building* bakery = OwnedBakery();
  ASSERT_NE(bakery, nullptr);
  // The owner may own any level: titles are not what this test is about.
  cl_OrvelWorld::s_bPlayerHasTotalControl = true;
  // The answer is stored so that the flag is down again before the assertion can leave the test.
  bool const may = bakery->CanLevelUp(kBakery2);
  cl_OrvelWorld::s_bPlayerHasTotalControl = false;
  ASSERT_TRUE(may);
  cl_OrvelWorld::s_bPlayerHasTotalControl = true;
  // The amount needed is 2000 - 1000 = 1000. 999 is refused and exactly 1000 is enough, whereas
  // the repair needs more than its price.
  EXPECT_FALSE(m_spLabor->CheckLevelUp(bakery, 999.0f)) << "the next level costs 1000 more";
  EXPECT_EQ(bakery->GetProto(), kBakery);
  EXPECT_TRUE(m_spLabor->CheckLevelUp(bakery, 1000.0f));
  // The planner only starts the measure; the prototype changes in the steps that follow.
  EXPECT_STREQ(Running(*bakery), "LevelUpBuilding");
  cl_OrvelWorld::s_bPlayerHasTotalControl = false;
  Run(2);
  EXPECT_EQ(bakery->GetProto(), kBakery2);
}

TEST_F(LaborDataPack, AShadowDynastysWorkshopRisesOnlyToItsTownsLimit) {
  cl_Building* bakery = OwnedBakery();
  ASSERT_NE(bakery, nullptr);
  bakery->GetDynasty()->SetShadowDynasty(true);
  cl_OrvelWorld::s_bPlayerHasTotalControl = true;
  // 5000 covers the difference in each case, so the town's level alone decides. Level 3 is missing
  // here because its answer depends on the building's id.
  struct st_Case {
    int townLevel;
    bool rises;
  } const cases[] = {{1, false}, {2, false}, {4, true}, {5, true}};
  for (st_Case const& c : cases) {
    m_pTown->SetCityLevel(static_cast<en_CityLevel>(c.townLevel));  // the level stands without its script
    ASSERT_EQ(m_pTown->GetCityLevel(), c.townLevel);
    EXPECT_EQ(m_spLabor->CheckLevelUp(bakery, 5000.0f), c.rises) << c.townLevel;
    // Stops a level-up that the case may have started, so the next case meets an idle bakery. No
    // step runs in between, so it is still at its first level.
    bakery->StopMeasure();
  }
  // In a town of level 3 an odd building may reach level 2, an even one stays at 1.
  m_pTown->SetCityLevel(static_cast<en_CityLevel>(3));
  // The id isn't fixed by the test, so the expectation follows from it: id 7 gives 7 % 2 == 1 and
  // must rise, id 8 must not.
  EXPECT_EQ(m_spLabor->CheckLevelUp(bakery, 5000.0f), bakery->GetID() % 2 == 1);
}

}  // namespace
}  // namespace ailabordatapacktest
