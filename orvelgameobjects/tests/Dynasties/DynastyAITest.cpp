// What a dynasty asks of the computer players: the labour planner's production check at every
// five-minute ping, and the squads its members and employees lead.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "NoWorldPreparer.h"
#include "DynastyFixture.h"
#include "kernel/ClassRegistrar.h"
#include "orvelgameobjects/AILabor.h"
#include "orvelgameobjects/AISquad.h"

namespace dynastytest {
namespace {

// The labour planner, as a double made by its class name: it notes whose production it checks.
class cl_AILaborDouble : public cl_AILabor {
 public:
  void CheckProduction(cl_Dynasty* dynasty) override { ms_Checked.push_back(dynasty); }
  static inline std::vector<cl_Dynasty*> ms_Checked;
};
yarvo::cl_Root* MakeLaborDouble() { return new cl_AILaborDouble(); }

// A squad double: the sims it needs, by ID, with the priority of their place.
class cl_SquadDouble : public cl_AISquad {
 public:
  int IsNeeded(cl_Sim* sim) override {
    auto const found = m_Needs.find(sim ? sim->GetID() : 0);
    return found == m_Needs.end() ? -1 : found->second;
  }
  bool RemoveMember(cl_OrvelObject* member, bool /*keepSquad*/) override {
    m_Left.push_back(member);
    return true;
  }
  std::map<int, int> m_Needs;
  std::vector<cl_OrvelObject*> m_Left;
};

class DynastyAITest : public DynastyFixture {
 protected:
  void TearDown() override {
    cl_AILabor::m_cs.m_CreateFunc = m_LaborMaker;
    cl_AILaborDouble::ms_Checked.clear();
    DynastyFixture::TearDown();
  }

  // The real planner's maker, read when the test runs (a static's initialiser could run before
  // the library's registration) and put back after a test that swapped in the double.
  decltype(cl_AILabor::m_cs.m_CreateFunc) const m_LaborMaker = cl_AILabor::m_cs.m_CreateFunc;
};

TEST_F(DynastyAITest, TheLabourPlannerChecksALivingDynastysProductionAtEachFiveMinutePing) {
  cl_Dynasty* player = NewDynasty(true);
  cl_Dynasty* computer = NewDynasty(false);
  // A world without computer player: the pings go on without the check.
  ASSERT_EQ(m_spWorld->GetAILabor(), nullptr);
  computer->Ping5Minutes();

  cl_AILabor::m_cs.m_CreateFunc = &MakeLaborDouble;
  {
    worldprepare_testing::cl_NoWorldPreparer const noSetUp;
    m_spWorld->GameStart();
  }
  ASSERT_NE(m_spWorld->GetAILabor(), nullptr);
  EXPECT_EQ(m_spWorld->GetAILabor()->GetParent(), m_spWorld->GetAI());

  computer->Ping5Minutes();
  player->Ping5Minutes();
  computer->SetDead();
  computer->Ping5Minutes();
  EXPECT_EQ(cl_AILaborDouble::ms_Checked, (std::vector<cl_Dynasty*>{computer, player}))
      << "players' buildings may be run by the planner too; a dead dynasty has none";
}

TEST_F(DynastyAITest, ASquadIsFoundThroughTheMembersFirstThenTheEmployees) {
  cl_Dynasty* dynasty = NewDynasty();
  cl_Sim* first = NewSim();
  cl_Sim* second = NewSim();
  cl_Sim* worker = NewSim();
  cl_Sim* recruit = NewSim();
  ASSERT_TRUE(dynasty->AddMember(*first));
  ASSERT_TRUE(dynasty->AddMember(*second));
  dynasty->AddEmployee(*worker);
  cl_SmartPointer<cl_SquadDouble> full = new cl_SquadDouble();
  cl_SmartPointer<cl_SquadDouble> open = new cl_SquadDouble();
  cl_SmartPointer<cl_SquadDouble> led = new cl_SquadDouble();
  open->m_Needs[recruit->GetID()] = 0;  // priority 0 still needs the sim
  led->m_Needs[recruit->GetID()] = 3;

  EXPECT_EQ(dynasty->GetSquad(recruit), nullptr) << "nobody leads a squad";
  worker->SquadSet(led);
  EXPECT_EQ(dynasty->GetSquad(recruit), led.Get())
      << "an employee's squad, when no member's needs the sim";
  first->SquadSet(full);
  second->SquadSet(open);
  EXPECT_EQ(dynasty->GetSquad(recruit), open.Get()) << "the first member whose squad needs the sim";
  EXPECT_EQ(dynasty->GetSquad(worker), nullptr);

  // Joining another squad leaves the old one, which goes on without the sim.
  second->SquadSet(led);
  EXPECT_EQ(open->m_Left, (std::vector<cl_OrvelObject*>{second}));
  second->SquadSet(led);
  EXPECT_EQ(led->m_Left.size(), 0u) << "joining the squad it is in changes nothing";
  EXPECT_EQ(dynasty->GetSquad(recruit), led.Get());
}

TEST_F(DynastyAITest, AnIdleWorkerInASquadIsNotFree) {
  // The local player's dynasty, whose workers total control hands over.
  cl_Dynasty* dynasty = NewDynasty(true);
  m_spWorld->SetLocalPlayerDynastyId(dynasty->GetID());
  cl_Sim* squaddie = NewSim();
  cl_Sim* free = NewSim();
  for (cl_Sim* sim : {squaddie, free}) {
    sim->SetProfession(4);
    sim->SetState(STATE_IDLE, true);
    dynasty->AddEmployee(*sim);
  }
  cl_SmartPointer<cl_SquadDouble> squad = new cl_SquadDouble();
  squaddie->SquadSet(squad);
  cl_OrvelWorld::s_bPlayerHasTotalControl = true;
  EXPECT_EQ(dynasty->FindIdleWorker(4, 0), free);
  squaddie->SquadSet(nullptr);
  EXPECT_EQ(dynasty->FindIdleWorker(4, 0), squaddie);
  cl_OrvelWorld::s_bPlayerHasTotalControl = false;
}

}  // namespace
}  // namespace dynastytest
