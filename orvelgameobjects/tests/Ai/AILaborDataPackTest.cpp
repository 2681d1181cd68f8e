// The labour planner on the data pack's buildings and measures: a worn workshop is renovated
// through the measure "RenovateBuilding" below half (or three quarters) of its hit points, and a
// level-up through "LevelUpBuilding" raises it to the prototype the planner chose.
#include <gtest/gtest.h>

#include <string>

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

enum : int {
  kBakery = 9,    // "Bakery1": price 1000, 500 hit points
  kBakery2 = 10,  // "Bakery2": price 2000
};

class LaborDataPack : public DataPackDayTest {
 protected:
  void SetUp() override {
    DataPackDayTest::SetUp();
    FreshGameScripts();
    m_pGame = &MakeGame();
    m_spController = StartGame(*m_pGame, 7);
    m_pWorld = &WorldOf(*m_spController);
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
    cl_OrvelWorld::s_bPlayerHasTotalControl = false;
    m_spLabor = nullptr;
    DataPackDayTest::TearDown();
  }
  // A bakery of the town bought, without paying, by a new dynasty's member.
  cl_Building* OwnedBakery() {
    cl_Building* bakery =
        cl_Building::Create(cl_Vector3(0, 0, 0), {0, 0, 0}, m_pWorld, m_pTown, kBakery);
    cl_Dynasty* dynasty = cl_Dynasty::Create(m_pWorld, -1, false, false);
    auto* owner = Make<cl_Sim>(*m_pWorld, "cl_Sim");
    if (!bakery || !dynasty || !owner) return nullptr;
    cl_CharacterSystem* character = owner->MakeCharacterSystem();
    character->SetClass(bakery->GetCharacterClassType());
    EXPECT_TRUE(dynasty->AddMember(*owner));
    EXPECT_TRUE(bakery->Buy(owner, BM_NOPAY));
    return bakery;
  }
  void Run(int frames) {
    for (int turn = 0; turn < frames; ++turn) {
      m_pGame->Turn(*m_spController, 0.1f);
      yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->Frame(
          yarvo::shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
    }
  }
  static char const* Running(cl_Building& building) {
    yarvo::playcore::cl_Measure* measure = building.GetCurrentMeasure();
    return measure && measure->GetName() ? measure->GetName() : "";
  }

  cl_BareGame* m_pGame = nullptr;
  cl_SmartPointer<cl_SimulationController> m_spController;
  cl_OrvelWorld* m_pWorld = nullptr;
  cl_Settlement* m_pTown = nullptr;
  cl_SmartPointer<cl_AILabor> m_spLabor;
};

TEST_F(LaborDataPack,
       AWornWorkshopIsRenovatedBelowItsSettingsShareOfHitPointsWhenTheMoneyCoversIt) {
  cl_Building* bakery = OwnedBakery();
  ASSERT_NE(bakery, nullptr);
  t_AISettings settings = bakery->GetAISettings();
  bakery->ModifyHP(bakery->GetHP() * -0.4f, false, 0.0f, nullptr);  // at 60 %
  ASSERT_NEAR(bakery->GetHPRelative(), 0.6f, 1e-4f);
  float budget = 10000.0f;
  settings[cl_AILabor::AIS_BUDGET_REPAIR] = 1;
  EXPECT_FALSE(m_spLabor->ProcessRepair(bakery, settings, budget)) << "above half";
  settings[cl_AILabor::AIS_BUDGET_REPAIR] = 3;
  EXPECT_FALSE(m_spLabor->ProcessRepair(bakery, settings, budget)) << "never";
  settings[cl_AILabor::AIS_BUDGET_REPAIR] = 2;
  float const price = static_cast<float>(bakery->GetRepairPrice());
  ASSERT_GT(price, 0.0f);
  float poor = price;
  EXPECT_FALSE(m_spLabor->ProcessRepair(bakery, settings, poor))
      << "the price must stay below the money";
  EXPECT_TRUE(m_spLabor->ProcessRepair(bakery, settings, budget));
  EXPECT_FLOAT_EQ(budget, 10000.0f - price);
  EXPECT_STREQ(Running(*bakery), "RenovateBuilding");
  Run(2);
  EXPECT_EQ(bakery->GetValueInt("Renovations"), 1);
}

// The planner's whole look at a worn bakery: the money over the dynasty's reserve first pays the
// renovation, then buys the best upgrade it still covers; with rated upgrades left and nobody to
// hire the level-up waits. Without a budget nothing happens.
TEST_F(LaborDataPack, UpgradesSpendWhatIsLeftAboveTheReserveAfterTheRenovation) {
  cl_Building* bakery = OwnedBakery();
  ASSERT_NE(bakery, nullptr);
  cl_Dynasty* dynasty = bakery->GetDynasty();
  bakery->ModifyHP(bakery->GetHP() * -0.4f, false, 0.0f, nullptr);  // at 60 %
  float const repair = static_cast<float>(bakery->GetRepairPrice());
  ASSERT_GT(repair, 0.0f);
  ASSERT_TRUE(bakery->SetBudget(-1.0f, false));  // the dynasty's money pays
  // One workshop: a reserve of 500 for it and one more.
  float const reserve = 2.0f * 500.0f;
  auto upgrades = [&] {
    yarvo::kernel::cl_Array<cl_Building::st_UpgradeInfo const*> list;
    bakery->GetUpgradeList(list);
    return list;
  };
  float cheapest = -1.0f;
  for (int i = 0; i < upgrades().GetSize(); ++i) {
    if (cheapest < 0.0f || upgrades()[i]->cost < cheapest) cheapest = upgrades()[i]->cost;
  }
  ASSERT_GT(cheapest, 1.0f) << "the bakery has upgrades to buy";
  auto owned = [&] {
    int count = 0;
    for (int id = 0; id < 2000; ++id) count += bakery->HasUpgrade(id) ? 1 : 0;
    return count;
  };

  struct st_Case {
    char const* m_Name;
    int m_Budget;   // "Budget"
    float m_Money;  // above the reserve
    bool m_Renovates;
    bool m_Upgrades;
  } const cases[] = {
      {"no budget", 0, 10000.0f, false, false},
      {"the renovation only", 3, repair + cheapest - 1.0f, true, false},
      {"the renovation and an upgrade", 3, 10000.0f, true, true},
  };
  m_spLabor->SetHireWish(0);
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Name);
    bakery->StopMeasure();
    t_AISettings settings = bakery->GetAISettings();
    settings[cl_AILabor::AIS_BUDGET] = static_cast<uint8_t>(c.m_Budget);
    settings[cl_AILabor::AIS_BUDGET_REPAIR] = 2;
    settings[cl_AILabor::AIS_BUDGET_UPGRADES] = 2;
    float const money = reserve + c.m_Money;
    dynasty->ChangeMoney(money - dynasty->GetMoney(), "Test", true);
    ASSERT_FLOAT_EQ(dynasty->GetMoney(), money);
    int const before = owned();
    m_spLabor->CheckForUpgrades(bakery, settings);
    EXPECT_EQ(std::string(Running(*bakery)) == "RenovateBuilding", c.m_Renovates);
    EXPECT_EQ(owned(), before + (c.m_Upgrades ? 1 : 0));
    if (!c.m_Upgrades)
      EXPECT_FLOAT_EQ(dynasty->GetMoney(), money) << "nothing is paid before the measure runs";
    else
      EXPECT_LT(dynasty->GetMoney(), money) << "the upgrade is paid";
  }
}

TEST_F(LaborDataPack, ALevelUpRaisesTheWorkshopWhenTheDifferenceFitsTheMoney) {
  cl_Building* bakery = OwnedBakery();
  ASSERT_NE(bakery, nullptr);
  // The owner may own any level: titles are not what this test is about.
  cl_OrvelWorld::s_bPlayerHasTotalControl = true;
  bool const may = bakery->CanLevelUp(kBakery2);
  cl_OrvelWorld::s_bPlayerHasTotalControl = false;
  ASSERT_TRUE(may);
  cl_OrvelWorld::s_bPlayerHasTotalControl = true;
  EXPECT_FALSE(m_spLabor->CheckLevelUp(bakery, 999.0f)) << "the next level costs 1000 more";
  EXPECT_EQ(bakery->GetProto(), kBakery);
  EXPECT_TRUE(m_spLabor->CheckLevelUp(bakery, 1000.0f));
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
  struct st_Case {
    int townLevel;
    bool rises;
  } const cases[] = {{1, false}, {2, false}, {4, true}, {5, true}};
  for (st_Case const& c : cases) {
    m_pTown->SetCityLevel(
        static_cast<en_CityLevel>(c.townLevel));  // the level stands without its script
    ASSERT_EQ(m_pTown->GetCityLevel(), c.townLevel);
    EXPECT_EQ(m_spLabor->CheckLevelUp(bakery, 5000.0f), c.rises) << c.townLevel;
    bakery->StopMeasure();
  }
  // In a town of level 3 an odd building may reach level 2, an even one stays at 1.
  m_pTown->SetCityLevel(static_cast<en_CityLevel>(3));
  EXPECT_EQ(m_spLabor->CheckLevelUp(bakery, 5000.0f), bakery->GetID() % 2 == 1);
}

}  // namespace
}  // namespace ailabordatapacktest
