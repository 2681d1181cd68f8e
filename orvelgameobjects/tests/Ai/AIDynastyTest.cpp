// The computer player's part of a dynasty: how it shares the purse into building budgets, when
// it does so, and which character class it wants for a new family member.
#include <gtest/gtest.h>

#include "DynastyFixture.h"
#include <memory>
#include <set>

#include "kernel/ClassRegistrar.h"
#include "orvelgameobjects/AIDynasty.h"
#include "orvelgameobjects/CharacterSystem.h"

namespace dynastytest {
namespace {

// The shares of the purse for one workshop that must have 800 and could use 2000 more.
TEST(AIDynastyShare, ThePurseIsSharedByNeedThenByGrowth) {
  struct Case {
    float money;
    bool shadow;
    int budget;   // of the workshop
    float topUp;  // credited to a shadow dynasty
  };
  int const reserve = cl_AIDynasty::Reserve(1, 1);
  ASSERT_EQ(reserve, 1800);
  for (Case const& c : {Case{4000.0f, false, 2200, 0.0f}, Case{5000.0f, false, 2800, 0.0f},
                        Case{2000.0f, false, 615, 0.0f}, Case{2000.0f, true, 800, 660.0f},
                        Case{-500.0f, false, 0, 0.0f}, Case{-500.0f, true, 800, 2860.0f}}) {
    cl_AIDynasty::st_BudgetShare const share =
        cl_AIDynasty::ShareMoney(c.money, 800, 2000, reserve, c.shadow);
    EXPECT_EQ(static_cast<int>(2000.0f * share.m_NiceFactor + 800.0f * share.m_MustFactor),
              c.budget)
        << c.money << (c.shadow ? " shadow" : "");
    EXPECT_FLOAT_EQ(share.m_TopUp, c.topUp) << c.money;
    EXPECT_GE(share.m_MustFactor, 0.0f) << "a purse in debt never makes a negative budget";
  }
}

TEST(AIDynastyShare, ReservesAndUpgradeBudgets) {
  EXPECT_EQ(cl_AIDynasty::Reserve(0, 3), 2500);
  EXPECT_EQ(cl_AIDynasty::Reserve(1, 3), 1800);
  EXPECT_EQ(cl_AIDynasty::Reserve(2, 3), 1250);
  EXPECT_EQ(cl_AIDynasty::Reserve(4, 6), 2000);
  EXPECT_EQ(cl_AIDynasty::UpgradeBudget(1500.0f, 5), 900) << "three of the average";
  EXPECT_EQ(cl_AIDynasty::UpgradeBudget(600.0f, 3), 600) << "three count as they are";
  EXPECT_EQ(cl_AIDynasty::UpgradeBudget(0.0f, 0), 0);
}

class AIDynastyTest : public DynastyFixture {
 protected:
  // The classes the workshops want: bakery 2, smithy 3, farm 1.
  std::string MoreSql() const override {
    return "CREATE TABLE Professions (id INTEGER PRIMARY KEY, classid INTEGER);\n"
           "INSERT INTO Professions VALUES (1, 1);\n"
           "INSERT INTO Professions VALUES (4, 2);\n"
           "INSERT INTO Professions VALUES (5, 3);\n";
  }
  cl_Sim* Member(cl_Dynasty& dynasty, int cls, int age = 30) {
    cl_Sim* sim = NewSim(age);
    sim->SetCharacterClass(cls);
    EXPECT_TRUE(dynasty.AddMember(*sim));
    return sim;
  }
};

TEST_F(AIDynastyTest, AComputerDynastyBudgetsInItsFirstHourThenEverySixteen) {
  cl_Dynasty* computer = NewDynasty(false);
  cl_Dynasty* player = NewDynasty(true);
  ASSERT_TRUE(computer->IsComputer());
  cl_Building* bakery = NewBuilding(kBakery, computer);
  cl_Building* home = NewBuilding(kBakery, player);
  computer->ChangeMoney(100000.0f - computer->GetMoney(), "Test", true);

  int must = 0;
  int nice = 0;
  computer->GetAI()->CalcBudget(bakery, must, nice);
  computer->GetAI()->PingHour();
  EXPECT_EQ(bakery->GetValueInt(cl_AIDynasty::kBudgetMust), must);
  EXPECT_EQ(bakery->GetValueInt(cl_AIDynasty::kBudgetNice), nice);
  EXPECT_FLOAT_EQ(bakery->GetBudget(), static_cast<float>(must + nice))
      << "a rich purse pays both in full";
  EXPECT_EQ(computer->GetAI()->GetHoursToBudgetUpdate(), 16);

  // The budget stands until the sixteenth hour, whatever the building does meanwhile.
  bakery->SetValueInt(cl_AIDynasty::kBudgetMust, -7);
  for (int hour = 1; hour < 16; ++hour) computer->GetAI()->PingHour();
  EXPECT_EQ(bakery->GetValueInt(cl_AIDynasty::kBudgetMust), -7);
  computer->GetAI()->PingHour();
  EXPECT_EQ(bakery->GetValueInt(cl_AIDynasty::kBudgetMust), must);

  for (int hour = 0; hour < 20; ++hour) player->GetAI()->PingHour();
  int unset = 0;
  EXPECT_FALSE(home->GetValueInt(cl_AIDynasty::kBudgetMust, unset))
      << "a player's dynasty never budgets";
  EXPECT_EQ(player->GetAI()->GetHoursToBudgetUpdate(), 0);
}

TEST_F(AIDynastyTest, ADynastyInDebtGivesItsBuildingsNothing) {
  cl_Dynasty* computer = NewDynasty(false);
  cl_Building* bakery = NewBuilding(kBakery, computer);
  computer->ChangeMoney(-800.0f - computer->GetMoney(), "Test", true);
  computer->GetAI()->UpdateBudgets();
  EXPECT_FLOAT_EQ(bakery->GetBudget(), 0.0f);
  EXPECT_FLOAT_EQ(computer->GetMoney(), -800.0f);
}

// The class a new family member should have: one the workshops want and the family lacks, else
// one drawn from the world's generator, at most 20 times.
TEST_F(AIDynastyTest, AGoodClassIsTheSmallestWantedOneMissingElseAtMostTwentyDraws) {
  cl_Dynasty* dynasty = NewDynasty(false);
  NewBuilding(kBakery, dynasty);    // wants 2
  NewBuilding(kSmithy, dynasty);    // wants 3
  NewBuilding(kTownHall, dynasty);  // wants nothing
  cl_Sim* head = Member(*dynasty, 1);
  Member(*dynasty, 2);
  Member(*dynasty, 3, 65);  // too old to count
  EXPECT_EQ(dynasty->GetAI()->FindGoodClass(), 3);

  // What the family draws: 1 + WorldRand(4) until a class it lacks, at most 20 times; and the
  // draw the world gives after that.
  auto predict = [this](std::set<int> const& present, int& next) {
    m_spWorld->SetRandomSeed(11);
    int drawn = 0;
    for (int i = 0; i < 20; ++i) {
      drawn = 1 + m_spWorld->WorldRand(4, __FILE__, __LINE__);
      if (!present.count(drawn)) break;
    }
    next = m_spWorld->WorldRand(1000, __FILE__, __LINE__);
    m_spWorld->SetRandomSeed(11);
    return drawn;
  };

  // A spouse outside the party and under 50 counts: every wanted class is there, so it draws.
  cl_Sim* spouse = NewSim(40);
  spouse->SetCharacterClass(3);
  head->SetSpouse(spouse);
  int next = 0;
  EXPECT_EQ(predict({1, 2, 3}, next), 4);
  EXPECT_EQ(dynasty->GetAI()->FindGoodClass(), 4);
  EXPECT_EQ(m_spWorld->WorldRand(1000, __FILE__, __LINE__), next)
      << "it stops at the first class lacking";

  // With a child of class 4 all four are there: twenty draws, and the last one stands.
  cl_Sim* child = NewSim(10);
  child->SetCharacterClass(4);
  head->FamilyAddChild(*child);
  int const last = predict({1, 2, 3, 4}, next);
  EXPECT_EQ(dynasty->GetAI()->FindGoodClass(), last);
  EXPECT_EQ(m_spWorld->WorldRand(1000, __FILE__, __LINE__), next) << "exactly twenty draws";
}

TEST_F(AIDynastyTest, TheRegistryCastsItToASimObject) {
  cl_Dynasty* dynasty = NewDynasty(false);
  EXPECT_EQ(yarvo::DynamicCast<playcore::cl_SimObject>(static_cast<cl_Root*>(dynasty->GetAI())),
            static_cast<playcore::cl_SimObject*>(dynasty->GetAI()));
  std::unique_ptr<cl_Root> made(cl_ClassRegistrar::CreateObject("cl_AIDynasty"));
  EXPECT_NE(yarvo::DynamicCast<playcore::cl_SimObject>(made.get()), nullptr);
}

}  // namespace
}  // namespace dynastytest
