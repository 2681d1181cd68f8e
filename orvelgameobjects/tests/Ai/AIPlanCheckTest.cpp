// The game's own plans of the computer players and the measure they start through: weighing a
// dynasty's idle people, picking one as "SIM", and the aliases an AI measure is handed.
#include <gtest/gtest.h>

#include "DynastyFixture.h"
#include "orvelgameobjects/AIMeasure.h"
#include "orvelgameobjects/AIPlanCheck.h"
#include "orvelgameobjects/ObjectStates.h"
#include "playcore/AIPlanExecute.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/Measure.h"
#include "playcore/ScriptRunContext.h"

namespace dynastytest {
namespace {

class AIPlanCheckTest : public DynastyFixture {
 protected:
  // Employees are steered while at work.
  std::string MoreSql() const override {
    return "INSERT INTO State VALUES (11, 'working', NULL);\n";
  }
  void SetUp() override {
    DynastyFixture::SetUp();
    m_spRecord->Reset(m_spWorld, m_spContext);
  }
  cl_Sim* Person(cl_Dynasty& dynasty, bool idle, bool controllable) {
    cl_Sim* sim = NewSim();
    EXPECT_TRUE(dynasty.AddMember(*sim));
    sim->SetPartyMember(controllable);
    sim->SetState(STATE_IDLE, idle);
    return sim;
  }
  cl_SmartPointer<playcore::cl_AliasDataHolder> m_spHolder = new playcore::cl_AliasDataHolder();
  cl_SmartPointer<playcore::cl_ScriptRunContext> m_spContext =
      new playcore::cl_ScriptRunContext(nullptr, m_spHolder, nullptr);
  cl_SmartPointer<playcore::cl_AIPlanExecute> m_spRecord = new playcore::cl_AIPlanExecute();
};

TEST_F(AIPlanCheckTest, TheDynastyPlanWeighsItsIdleControllableMembersAndPicksOneAsSim) {
  cl_Dynasty* dynasty = NewDynasty(false);
  cl_Sim* first = Person(*dynasty, true, true);
  Person(*dynasty, true, false);  // idle, but the dynasty cannot steer it
  cl_Sim* third = Person(*dynasty, true, true);
  m_spHolder->AddAlias("dynasty", dynasty, false);
  cl_SmartPointer<cl_AIPlan_checkdynasty> plan = new cl_AIPlan_checkdynasty();
  EXPECT_FLOAT_EQ(plan->GetWeight(*m_spRecord), 200.0f);

  // The pick is the world's draw among the candidates, in member order.
  m_spWorld->SetRandomSeed(5);
  int const pick = m_spWorld->WorldRand(2, __FILE__, __LINE__);
  m_spWorld->SetRandomSeed(5);
  ASSERT_TRUE(plan->Execute(*m_spRecord));
  EXPECT_EQ(m_spHolder->GetAlias("SIM"),
            static_cast<kernel::cl_Serializeable*>(pick == 0 ? first : third));
  int const next = m_spWorld->WorldRand(1000, __FILE__, __LINE__);
  m_spWorld->SetRandomSeed(5);
  m_spWorld->WorldRand(2, __FILE__, __LINE__);
  EXPECT_EQ(m_spWorld->WorldRand(1000, __FILE__, __LINE__), next) << "one draw, no more";

  // A busy member does not count; with nobody idle the plan weighs nothing and fails, which
  // ends the chain.
  first->SetState(STATE_IDLE, false);
  EXPECT_FLOAT_EQ(plan->GetWeight(*m_spRecord), 100.0f);
  third->SetState(STATE_IDLE, false);
  EXPECT_FLOAT_EQ(plan->GetWeight(*m_spRecord), 0.0f);
  EXPECT_FALSE(plan->Execute(*m_spRecord));
  // Without the dynasty alias there is nobody to weigh.
  m_spHolder->RemoveAlias("dynasty");
  EXPECT_FLOAT_EQ(plan->GetWeight(*m_spRecord), 0.0f);
}

// The myrmidon plan weighs the dynasty's employed myrmidons (profession 18) that are idle and at
// the dynasty's command; its family and other trades do not count.
TEST_F(AIPlanCheckTest, TheMyrmidonPlanWeighsTheDynastysIdleMyrmidonsAndPicksOneAsSim) {
  constexpr int kMyrmidon = 18;
  cl_Dynasty* dynasty = NewDynasty(false);
  auto employee = [&](int profession, bool idle, bool working) {
    cl_Sim* sim = NewSim();
    sim->SetProfession(profession);
    sim->SetDynasty(dynasty);
    dynasty->AddEmployee(*sim);
    sim->SetState(STATE_WORKING, working);
    sim->SetState(STATE_IDLE, idle);
    return sim;
  };
  cl_Sim* first = employee(kMyrmidon, true, true);
  employee(kMyrmidon, true, false);  // off duty: the dynasty cannot steer it
  employee(kMyrmidon, false, true);  // busy
  employee(5, true, true);           // another trade
  cl_Sim* second = employee(kMyrmidon, true, true);
  Person(*dynasty, true, true);  // family, weighed by the other plan
  ASSERT_EQ(dynasty->GetWorkerCount(kMyrmidon), 4);
  m_spHolder->AddAlias("dynasty", dynasty, false);
  cl_SmartPointer<cl_AIPlan_checkmyrmidon> plan = new cl_AIPlan_checkmyrmidon();
  EXPECT_FLOAT_EQ(plan->GetWeight(*m_spRecord), 200.0f);

  m_spWorld->SetRandomSeed(9);
  int const pick = m_spWorld->WorldRand(2, __FILE__, __LINE__);
  m_spWorld->SetRandomSeed(9);
  ASSERT_TRUE(plan->Execute(*m_spRecord));
  EXPECT_EQ(m_spHolder->GetAlias("SIM"),
            static_cast<kernel::cl_Serializeable*>(pick == 0 ? first : second));

  first->SetState(STATE_IDLE, false);
  second->SetState(STATE_WORKING, false);
  EXPECT_FLOAT_EQ(plan->GetWeight(*m_spRecord), 0.0f);
  EXPECT_FALSE(plan->Execute(*m_spRecord));
}

TEST_F(AIPlanCheckTest, AnAIMeasureTakesTheDynastyAndThePlanNumbers) {
  cl_Dynasty* dynasty = NewDynasty(false);
  cl_Sim* sim = NewSim();
  ASSERT_TRUE(dynasty->AddMember(*sim));
  cl_SmartPointer<playcore::cl_Measure> measure = new playcore::cl_Measure();

  // From the object itself when no holder is given; no plan numbers then.
  EXPECT_EQ(cl_AIMeasure::SetDynastyAlias(measure, sim, nullptr), dynasty->GetID());
  EXPECT_EQ(measure->GetAlias("dynasty"), static_cast<kernel::cl_Serializeable*>(dynasty));
  int number = 0;
  EXPECT_FALSE(measure->GetValueInt("AIPlanUniqueNumber", number));

  // From a plan run's holder: its dynasty and numbers, "AIPlanId" -1 when it has none.
  cl_Dynasty* other = NewDynasty(false);
  m_spHolder->AddAlias("dynasty", other, false);
  m_spHolder->SetDataFloat("AIPlanUniqueNumber", 41.0f);
  EXPECT_EQ(cl_AIMeasure::SetDynastyAlias(measure, sim, m_spHolder), other->GetID());
  EXPECT_EQ(measure->GetValueInt("AIPlanUniqueNumber"), 41);
  EXPECT_EQ(measure->GetValueInt("AIPlanId"), -1);
  m_spHolder->SetDataFloat("AIPlanId", 7.0f);
  cl_AIMeasure::SetDynastyAlias(measure, sim, m_spHolder);
  EXPECT_EQ(measure->GetValueInt("AIPlanId"), 7);

  EXPECT_EQ(cl_AIMeasure::SetDynastyAlias(measure, NewSim(), nullptr), -1) << "nobody's sim";

  // A measure name the database does not know starts nothing.
  cl_SmartPointer<cl_AIMeasure> starter = new cl_AIMeasure();
  EXPECT_TRUE(starter->OnPanelRequest("a", "b", "c"));
  EXPECT_TRUE(starter->OnSelectionRequest("a", "b", "c"));
  EXPECT_FALSE(starter->StartMeasureByName(sim, nullptr, "NoSuchMeasure", false,
                                           playcore::EN_MEASURE_DRIVER_AI, ""));
  EXPECT_EQ(sim->GetCurrentMeasure(), nullptr);
}

}  // namespace
}  // namespace dynastytest
