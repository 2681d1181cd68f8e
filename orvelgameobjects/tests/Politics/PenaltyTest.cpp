// A town's penalties: the kinds and their labels, merging, fines paid or left open, titles lost,
// void penalties, the five-minute look, the guards' reach and the savegame records.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "RecordStream.h"
#include "WorkshopFixture.h"
#include "WorldSavegame.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/Penalty.h"

namespace buildingtest {
namespace {

constexpr int kTownHall2 = 40;  // a town hall of level 2

class PenaltyTest : public WorkshopFixture {
 protected:
  std::string Extra() const override {
    return "INSERT INTO Buildings VALUES (40, 'TownHall2', 3, 23, 2, 0, 0, 0, 0, 5000, 900, 1, 10, "
           "1, NULL);\n";
  }
  void SetUp() override {
    WorkshopFixture::SetUp();
    m_pTown = NewSettlement({0, 0, 0});
  }

  // A sim outdoors at the position, whom nobody pays for.
  cl_Sim* Offender(cl_Vector3 const& position = {0, 0, 0}) {
    cl_Sim* sim = Person();
    Outdoors(*sim, position);
    return sim;
  }
  // A member of a dynasty holding the money, which pays his fines.
  cl_Sim* Member(float money) {
    cl_Dynasty* dynasty = NewDynasty();
    cl_Sim* sim = Offender();
    EXPECT_TRUE(dynasty->AddMember(*sim));
    sim->MakeDynastySim(true);
    dynasty->ChangeMoney(money - dynasty->GetMoney(), "Test", true);
    return sim;
  }
  void Outdoors(cl_OrvelObject& object, cl_Vector3 const& position) {
    object.SetMoveArea(m_pTerrain, true);
    object.SetPosition(position);
  }
  std::vector<cl_Penalty*> Penalties() {
    std::vector<cl_Penalty*> out;
    kernel::cl_CoreNode* node = m_pTown->PenaltyGetNode(false);
    for (int i = 0; node && i < node->GetChildCnt(); ++i) {
      if (auto* penalty = yarvo::DynamicCast<cl_Penalty>(node->GetChildAt(i)))
        out.push_back(penalty);
    }
    return out;
  }

  cl_Settlement* m_pTown = nullptr;
};

TEST_F(PenaltyTest, EachKindHasItsLabelAndOutsideKindsTheFallback) {
  struct st_Case {
    int type;
    char const* label;
  };
  for (st_Case const& c :
       {st_Case{-1, "@L???"}, st_Case{0, "@LPENALTY_PRISON"}, st_Case{1, "@LPENALTY_PILLORY"},
        st_Case{2, "@LPENALTY_MONEY"}, st_Case{3, "@LPENALTY_DEATH"}, st_Case{4, "@LPENALTY_TITLE"},
        st_Case{5, "@LPENALTY_FUGITIVE"}, st_Case{6, "@L???"}}) {
    EXPECT_STREQ(cl_OrvelWorld::en_Penalty2Label(en_PenaltyType(c.type)), c.label) << c.type;
  }
  // A penalty's node is named after its kind; the base cannot be made by name.
  cl_SmartPointer<cl_Penalty> pillory = new cl_PenaltyPrison(nullptr, m_pTown, 2, PENALTY_PILLORY);
  EXPECT_STREQ(pillory->GetName(), "@LPENALTY_PILLORY");
  EXPECT_EQ(cl_Penalty::m_cs.m_CreateFunc, nullptr);
  EXPECT_NE(cl_PenaltyFugitive::m_cs.m_CreateFunc, nullptr);
}

TEST_F(PenaltyTest, KindsOutsideTheTableAreRefusedAndFileNothing) {
  cl_Sim* sim = Offender();
  EXPECT_FALSE(m_pTown->PenaltyAdd(sim, PENALTY_LAST, 5));
  EXPECT_FALSE(m_pTown->PenaltyAdd(sim, PENALTY_UNKNOWN, 5));
  EXPECT_FALSE(m_pTown->PenaltyAdd(nullptr));
  EXPECT_EQ(m_pTown->PenaltyGetNode(false), nullptr);
  EXPECT_EQ(m_pTown->PenaltyGet(sim, PENALTY_UNKNOWN, false), nullptr);
  EXPECT_FALSE(m_pTown->IsWanted(sim));
}

// Two sentences of kinds for one sim: how many penalties stand and the first one's value.
TEST_F(PenaltyTest, PenaltiesOfOneKindMergeWhereTheKindAllows) {
  struct st_Case {
    char const* name;
    en_PenaltyType first;
    int firstValue;
    en_PenaltyType second;
    int secondValue;
    size_t penalties;
    int value;  // hours of the first prison penalty, -1 for another kind
  };
  for (st_Case const& c : {
           st_Case{"prison 24 + 12", PENALTY_PRISON, 24, PENALTY_PRISON, 12, 1, 36},
           st_Case{"pillory stays apart from prison", PENALTY_PRISON, 24, PENALTY_PILLORY, 12, 2,
                   24},
           st_Case{"pillory 3 + 4", PENALTY_PILLORY, 3, PENALTY_PILLORY, 4, 1, 7},
           st_Case{"death absorbs death", PENALTY_DEATH, 0, PENALTY_DEATH, 0, 1, -1},
           st_Case{"fugitive absorbs fugitive", PENALTY_FUGITIVE, 0, PENALTY_FUGITIVE, 0, 1, -1},
           st_Case{"two titles stand apart", PENALTY_TITLE, 0, PENALTY_TITLE, 0, 2, -1},
       }) {
    SCOPED_TRACE(c.name);
    cl_Sim* sim = Offender();
    std::vector<cl_Penalty*> const before = Penalties();
    ASSERT_TRUE(m_pTown->PenaltyAdd(sim, c.first, c.firstValue));
    ASSERT_TRUE(m_pTown->PenaltyAdd(sim, c.second, c.secondValue));
    std::vector<cl_Penalty*> mine;
    for (cl_Penalty* penalty : Penalties()) {
      if (penalty->GetOffender() == sim) mine.push_back(penalty);
    }
    ASSERT_EQ(mine.size(), c.penalties);
    EXPECT_EQ(mine[0]->GetType(), c.first);
    if (c.value >= 0) {
      EXPECT_EQ(static_cast<cl_PenaltyPrison*>(mine[0])->GetTime(), c.value);
    }
  }
}

TEST_F(PenaltyTest, WantedKindsWaitForTheGuardsAndPenaltyGetSkipsTheOthersWhenAskedForWanted) {
  m_spWorld->SetClock(cl_OrvelTime(1, 12, 5));
  cl_Sim* sim = Offender();
  ASSERT_TRUE(m_pTown->PenaltyAdd(sim, PENALTY_TITLE, 0));
  ASSERT_TRUE(m_pTown->PenaltyAdd(sim, PENALTY_PRISON, 24));
  cl_Penalty* title = m_pTown->PenaltyGet(sim, PENALTY_UNKNOWN, false);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->GetType(), PENALTY_TITLE);
  EXPECT_EQ(title->GetState(), cl_Penalty::PS_ACTIVE);
  cl_Penalty* prison = m_pTown->PenaltyGet(sim, PENALTY_UNKNOWN, true);
  ASSERT_NE(prison, nullptr);
  EXPECT_EQ(prison->GetType(), PENALTY_PRISON);
  // Executed, it could not be carried out: wanted again, started now.
  EXPECT_EQ(prison->GetState(), cl_Penalty::PS_WANTED);
  EXPECT_EQ(prison->GetStartTime().GetTotal(), m_spWorld->GetTime().GetTotal());
  EXPECT_NE(prison->GetStartTime().GetTotal(), 0);
  EXPECT_TRUE(m_pTown->IsWanted(sim));
  EXPECT_EQ(m_pTown->PenaltyGet(sim, PENALTY_DEATH, false), nullptr);

  // A break-out makes what was being served wanted again.
  m_pTown->PenaltyBreakout(sim);
  EXPECT_EQ(title->GetState(), cl_Penalty::PS_WANTED);
  EXPECT_EQ(prison->GetState(), cl_Penalty::PS_WANTED);
}

TEST_F(PenaltyTest, AFineIsPaidByTheDynastyOrStaysOpenAndMergesOnlyWhileOpen) {
  // Nobody pays for this sim: the fine stays open, grows with the next one, and makes the sim
  // wanted by the town though the guards never seek it.
  cl_Sim* poor = Offender({100, 0, 0});
  ASSERT_TRUE(m_pTown->PenaltyAdd(poor, PENALTY_MONEY, 300));
  ASSERT_TRUE(m_pTown->PenaltyAdd(poor, PENALTY_MONEY, 200));
  ASSERT_EQ(Penalties().size(), 1u);
  auto* open = yarvo::DynamicCast<cl_PenaltyMoney>(Penalties()[0]);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->GetMoney(), 500);
  EXPECT_EQ(open->GetState(), cl_Penalty::PS_WANTED);
  EXPECT_TRUE(m_pTown->IsWanted(poor));
  EXPECT_FALSE(open->IsWanted());
  EXPECT_EQ(m_pTown->PenaltyGet(poor, PENALTY_UNKNOWN, true), nullptr);
  cl_Sim* guard = Offender({0, 0, 0});
  EXPECT_EQ(m_pTown->GuardScan(guard), nullptr);

  // A member's dynasty pays at once, into debt if need be; a paid fine takes no more.
  cl_Sim* member = Member(250.0f);
  ASSERT_TRUE(m_pTown->PenaltyAdd(member, PENALTY_MONEY, 300));
  cl_Penalty* paid = m_pTown->PenaltyGet(member, PENALTY_MONEY, false);
  ASSERT_NE(paid, nullptr);
  EXPECT_EQ(paid->GetState(), cl_Penalty::PS_FINISHED);
  EXPECT_FLOAT_EQ(member->GetDynasty()->GetMoney(), -50.0f);
  ASSERT_TRUE(m_pTown->PenaltyAdd(member, PENALTY_MONEY, 200));
  EXPECT_EQ(static_cast<cl_PenaltyMoney*>(paid)->GetMoney(), 300);
  EXPECT_EQ(Penalties().size(), 3u);
  EXPECT_FLOAT_EQ(member->GetDynasty()->GetMoney(), -250.0f);
  EXPECT_FALSE(m_pTown->IsWanted(member));

  // The five-minute look drops the two paid fines; the open one stays.
  m_pTown->Ping5Minutes();
  ASSERT_EQ(Penalties().size(), 1u);
  EXPECT_EQ(Penalties()[0], open);
}

TEST_F(PenaltyTest, ATitlePenaltyLowersATitleOfTwoOrMoreOnceEach) {
  cl_Sim* noble = Member(0.0f);
  cl_Dynasty* dynasty = noble->GetDynasty();
  ASSERT_TRUE(dynasty->SetNobilityTitle(NOBILITY_PATRIZIER, true, noble->GetID()));
  ASSERT_EQ(noble->GetNobilityTitle(), NOBILITY_PATRIZIER);
  ASSERT_TRUE(m_pTown->PenaltyAdd(noble, PENALTY_TITLE, 0));
  ASSERT_TRUE(m_pTown->PenaltyAdd(noble, PENALTY_TITLE, 0));
  EXPECT_EQ(Penalties().size(), 2u);
  EXPECT_EQ(dynasty->GetNobilityTitle(), NOBILITY_GEMEINER);

  // Title 1 cannot go lower: nothing changes, the penalty is served.
  cl_Sim* bondsman = Offender();
  ASSERT_EQ(bondsman->GetNobilityTitle(), NOBILITY_UNFREIER);
  ASSERT_TRUE(m_pTown->PenaltyAdd(bondsman, PENALTY_TITLE, 0));
  cl_Penalty* title = m_pTown->PenaltyGet(bondsman, PENALTY_TITLE, false);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->GetState(), cl_Penalty::PS_ACTIVE);
  EXPECT_EQ(bondsman->GetNobilityTitle(), NOBILITY_UNFREIER);
}

TEST_F(PenaltyTest, AVoidPenaltyRefusesAndLeavesTheTownAtTheNextLook) {
  cl_Sim* sim = Offender();
  cl_SmartPointer<cl_PenaltyMoney> fine = new cl_PenaltyMoney(sim, m_pTown, 50);
  fine->Terminate();
  EXPECT_FALSE(fine->Execute());
  EXPECT_FALSE(fine->Finish());
  EXPECT_EQ(fine->GetState(), cl_Penalty::PS_TERMINATED);
  EXPECT_EQ(fine->GetStartTime().GetTotal(), 0);
  // Merging into a finished or void fine is refused, into an open one taken.
  cl_SmartPointer<cl_PenaltyMoney> more = new cl_PenaltyMoney(sim, m_pTown, 20);
  EXPECT_FALSE(fine->Add(more));
  cl_SmartPointer<cl_PenaltyMoney> served = new cl_PenaltyMoney(sim, m_pTown, 10);
  ASSERT_TRUE(served->Finish());
  EXPECT_FALSE(served->Add(more));
  cl_SmartPointer<cl_PenaltyPrison> cell = new cl_PenaltyPrison(sim, m_pTown, 5, PENALTY_PRISON);
  EXPECT_FALSE(served->Add(cell)) << "a fine takes no prison";
  cl_SmartPointer<cl_PenaltyPrison> pillory =
      new cl_PenaltyPrison(sim, m_pTown, 2, PENALTY_PILLORY);
  EXPECT_TRUE(cell->Add(pillory));
  EXPECT_EQ(cell->GetTime(), 7);
  EXPECT_EQ(cell->GetType(), PENALTY_PRISON);

  // A sentence for nobody is void at once and goes at the next five-minute look.
  ASSERT_TRUE(m_pTown->PenaltyAdd(nullptr, PENALTY_DEATH, 0));
  ASSERT_EQ(Penalties().size(), 1u);
  EXPECT_EQ(Penalties()[0]->GetState(), cl_Penalty::PS_TERMINATED);
  m_pTown->PenaltyCheck();
  EXPECT_TRUE(Penalties().empty());
  // A trading post does not look at its penalties.
  cl_Settlement* post = NewSettlement({5000, 0, 0}, true);
  ASSERT_TRUE(post->PenaltyAdd(nullptr, PENALTY_DEATH, 0));
  post->Ping5Minutes();
  EXPECT_EQ(post->PenaltyGetNode(false)->GetChildCnt(), 1);
}

// Guards find the wanted within their reach: a sim (level + 5) x 200, a building its level x 500
// + 750 (1250 without record), anything else 1000; never one who may not be arrested.
TEST_F(PenaltyTest, TheGuardsReachFollowsTheScannersKind) {
  auto sim = [&]() -> cl_OrvelObject* {
    cl_Sim* guard = Offender();
    guard->GetCharacterSystem()->SetLevel(3);
    return guard;
  };
  auto hall = [&]() -> cl_OrvelObject* { return Build(kTownHall2, {0, 0, 0}, {0, 0, 0}, m_pTown); };
  auto bare = [&]() -> cl_OrvelObject* {
    return yarvo::DynamicCast<cl_Building>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Building", nullptr)));
  };
  auto cart = [&]() -> cl_OrvelObject* {
    return yarvo::DynamicCast<cl_Cart>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Cart", nullptr)));
  };
  struct st_Case {
    char const* name;
    std::function<cl_OrvelObject*()> make;
    float reach;
  };
  cl_Sim* wanted = Offender();
  ASSERT_TRUE(m_pTown->PenaltyAdd(wanted, PENALTY_FUGITIVE, 0));
  for (st_Case const& c :
       {st_Case{"sim of level 3", sim, 1600.0f}, st_Case{"town hall of level 2", hall, 1750.0f},
        st_Case{"building without record", bare, 1250.0f}, st_Case{"cart", cart, 1000.0f}}) {
    SCOPED_TRACE(c.name);
    cl_OrvelObject* scanner = c.make();
    ASSERT_NE(scanner, nullptr);
    Outdoors(*scanner, {0, 0, 0});
    Outdoors(*wanted, {c.reach - 1.0f, 0, 0});
    EXPECT_EQ(m_pTown->GuardScan(scanner), m_pTown->PenaltyGet(wanted, PENALTY_FUGITIVE, false));
    Outdoors(*wanted, {c.reach + 1.0f, 0, 0});
    EXPECT_EQ(m_pTown->GuardScan(scanner), nullptr);
  }
  Outdoors(*wanted, {10, 0, 0});
  cl_OrvelObject* guard = sim();
  ASSERT_NE(m_pTown->GuardScan(guard), nullptr);
  wanted->SetStateImpact(STATE_IDLE, "no_arrestable");
  EXPECT_EQ(m_pTown->GuardScan(guard), nullptr);
  EXPECT_EQ(m_pTown->GuardScan(nullptr), nullptr);
}

// Prison and fine write their value first, then the penalty's record: the node, kind, state,
// offender and town.
TEST_F(PenaltyTest, RecordsWriteTheValueFirstAndComeBackFromASavegameByteForByte) {
  cl_Sim* sim = Offender();
  cl_SmartPointer<cl_PenaltyPrison> cell =
      new cl_PenaltyPrison(sim, m_pTown, 0x01020304, PENALTY_PILLORY);
  recordtest::t_Bytes const prison =
      recordtest::Written([&](kernel::cl_SerializeStream& s) { cell->Save(s); });
  recordtest::t_Bytes const base =
      recordtest::Written([&](kernel::cl_SerializeStream& s) { cell->cl_Penalty::Save(s); });
  ASSERT_EQ(prison.size(), base.size() + 4);
  EXPECT_EQ(recordtest::t_Bytes(prison.begin(), prison.begin() + 4),
            (recordtest::t_Bytes{0x04, 0x03, 0x02, 0x01}));
  EXPECT_EQ(recordtest::t_Bytes(prison.begin() + 4, prison.end()), base);

  // Started on round 2: a loaded penalty starts at zero-time again.
  m_spWorld->SetClock(cl_OrvelTime(2, 7, 30));
  ASSERT_TRUE(m_pTown->PenaltyAdd(sim, PENALTY_PRISON, 24));
  ASSERT_TRUE(m_pTown->PenaltyAdd(sim, PENALTY_MONEY, 300));
  ASSERT_TRUE(m_pTown->PenaltyAdd(sim, PENALTY_TITLE, 0));
  ASSERT_TRUE(m_pTown->PenaltyAdd(sim, PENALTY_FUGITIVE, 0));
  ASSERT_NE(m_pTown->PenaltyGet(sim, PENALTY_TITLE, false)->GetStartTime().GetTotal(), 0);
  unsigned const plain = kernel::EN_SERIALIZE_SAVEGAME & ~kernel::EN_SERIALIZE_COMPRESS;
  std::vector<unsigned char> const saved = worldsave::SaveWorld(*m_spWorld, plain);
  bool loaded = false;
  cl_SmartPointer<playcore::cl_SimWorld> again = worldsave::LoadWorld(saved, &loaded);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(worldsave::SaveWorld(*again, plain), saved);

  auto* town = yarvo::DynamicCast<cl_Settlement>(
      static_cast<cl_Root*>(again->GetObjectByID(m_pTown->GetID())));
  auto* offender =
      yarvo::DynamicCast<cl_Sim>(static_cast<cl_Root*>(again->GetObjectByID(sim->GetID())));
  ASSERT_NE(town, nullptr);
  ASSERT_NE(offender, nullptr);
  auto* prisonCopy =
      yarvo::DynamicCast<cl_PenaltyPrison>(town->PenaltyGet(offender, PENALTY_PRISON, false));
  auto* fineCopy =
      yarvo::DynamicCast<cl_PenaltyMoney>(town->PenaltyGet(offender, PENALTY_MONEY, false));
  cl_Penalty* titleCopy = town->PenaltyGet(offender, PENALTY_TITLE, false);
  ASSERT_NE(prisonCopy, nullptr);
  ASSERT_NE(fineCopy, nullptr);
  ASSERT_NE(titleCopy, nullptr);
  EXPECT_EQ(prisonCopy->GetTime(), 24);
  EXPECT_EQ(fineCopy->GetMoney(), 300);
  EXPECT_EQ(titleCopy->GetState(), cl_Penalty::PS_ACTIVE);
  EXPECT_EQ(prisonCopy->GetSettlement(), town);
  EXPECT_EQ(titleCopy->GetStartTime().GetTotal(), 0);
  EXPECT_TRUE(town->IsWanted(offender));
}

}  // namespace
}  // namespace buildingtest
