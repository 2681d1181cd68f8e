// A workshop's workers: one link per hired sim, the impacts owned upgrades give sims, carts and
// ships (and take back on firing), the residence's commanded servants, town hall servants and
// church religions, who may be hired, who counts as a worker, the rally and the hire tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "WorkshopFixture.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/Ship.h"
#include "orvelgameobjects/TreeData.h"
#include "playcore/Lookup.h"
#include "playcore/Measure.h"
#include "services/Log.h"

namespace buildingtest {
namespace {

constexpr uint32_t kSkill = 50;
constexpr uint32_t kHaul = 51;
constexpr uint32_t kSail = 52;
constexpr uint32_t kWorkerProductivity = 4;
constexpr uint32_t kWorkersCommandStructure = 60;
constexpr uint32_t kCommanded = 283;

class Workers : public WorkshopFixture {
 protected:
  void SetUp() override {
    playcore::lookup::ClearGameLookups();
    WorkshopFixture::SetUp();
  }
  void TearDown() override {
    WorkshopFixture::TearDown();
    playcore::lookup::ClearGameLookups();
  }
  // The entries of the impact the object holds, as (value, time type, source).
  static std::vector<std::tuple<float, int, int>> Entries(cl_OrvelObject& object, uint32_t impact) {
    std::vector<std::tuple<float, int, int>> out;
    for (cl_GImpact const& entry : object.GetImpactHolder().GetImpactVector()) {
      if (entry.GetID() == impact)
        out.emplace_back(entry.GetValue(), entry.GetTimeType(), entry.GetSource());
    }
    return out;
  }
};

TEST_F(Workers, HiringTwiceLeavesOneLinkAndFiringTakesBackTheEmployeeAndTheBuildingsImpacts) {
  cl_Sim* owner = nullptr;
  cl_Building* bakery = Owned(kBakery, &owner);
  st_BuildingTestAccess::Own(*bakery, 1);
  cl_Sim* sim = Person();
  bakery->HireWorker(sim);
  bakery->HireWorker(sim);
  EXPECT_EQ(Links(bakery->GetPeopleNode(), sim), 1);
  EXPECT_EQ(Links(owner->GetDynasty()->GetEmployeeNode(), sim), 1);
  EXPECT_EQ(sim->GetDynastyId(), owner->GetDynastyId());
  // The impact of the owned upgrade, granted once, caused by the building.
  ASSERT_EQ(Entries(*sim, kSkill).size(), 1u);
  EXPECT_EQ(Entries(*sim, kSkill)[0], std::make_tuple(2.0f, 3, bakery->GetID()));
  EXPECT_EQ(bakery->GetPeopleCount(), 1);

  bakery->FireWorker(sim);
  EXPECT_EQ(Links(bakery->GetPeopleNode(), sim), 0);
  EXPECT_EQ(Links(owner->GetDynasty()->GetEmployeeNode(), sim), 0);
  EXPECT_EQ(sim->GetDynastyId(), -1);
  EXPECT_TRUE(Entries(*sim, kSkill).empty());
  EXPECT_EQ(bakery->GetPeopleCount(), 0);
}

// Each upgrade reaches the receivers its bits name: 2 sims, 4 land carts, 8 ships (upgrade 4
// all three); an upgrade of another type's prototype reaches nobody, nor does anything else.
TEST_F(Workers, OwnedUpgradesReachSimsLandCartsAndShipsByTheirReceiverBits) {
  cl_Building* bakery = Owned(kBakery);
  for (int upgrade : {1, 2, 3, 4, 5}) st_BuildingTestAccess::Own(*bakery, upgrade);
  auto make = [&](char const* cls) {
    return yarvo::DynamicCast<cl_OrvelObject>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject(cls, nullptr)));
  };
  struct st_Case {
    char const* cls;
    uint32_t own;
    std::vector<uint32_t> others;
  };
  for (st_Case const& c :
       {st_Case{"cl_Sim", kSkill, {kHaul, kSail}}, st_Case{"cl_Cart", kHaul, {kSkill, kSail}},
        st_Case{"cl_Ship", kSail, {kSkill, kHaul}}}) {
    SCOPED_TRACE(c.cls);
    cl_OrvelObject* object = make(c.cls);
    ASSERT_NE(object, nullptr);
    bakery->UpdateWorkerImpacts(object);
    EXPECT_EQ(Entries(*object, c.own).size(), 1u);
    ASSERT_EQ(Entries(*object, kWorkerProductivity).size(), 1u);
    EXPECT_EQ(Entries(*object, kWorkerProductivity)[0], std::make_tuple(1.5f, 3, bakery->GetID()));
    for (uint32_t other : c.others) EXPECT_TRUE(Entries(*object, other).empty());
  }
  cl_Building* house = Build(kHouse);
  bakery->UpdateWorkerImpacts(house);
  for (cl_GImpact const& entry : house->GetImpactHolder().GetImpactVector())
    EXPECT_NE(entry.GetSource(), bakery->GetID());
}

// A residence's owner whose "CommandStructure" is above 0 commands the servants it hires
// (impact 283 of 1.25, caused by the owner, lasting); without it nothing; firing takes it back.
TEST_F(Workers, AResidenceOwnerWithCommandStructureGivesItsServantsImpact283) {
  cl_Sim* owner = nullptr;
  cl_Building* house = Owned(kHouse, &owner);
  // A sim's own dexterity gives it an impact 283 too; only the owner's entries count here.
  auto commanded = [&](cl_Sim& sim) {
    std::vector<std::tuple<float, int, int>> out;
    for (auto const& entry : Entries(sim, kCommanded)) {
      if (std::get<2>(entry) == owner->GetID()) out.push_back(entry);
    }
    return out;
  };
  cl_Sim* plain = Person();
  house->HireWorker(plain);
  EXPECT_TRUE(commanded(*plain).empty());

  owner->GetImpactHolder().AddImpact(cl_GImpact(kWorkersCommandStructure, 1.0f, 1, -1.0f));
  cl_Sim* servant = Person();
  house->HireWorker(servant);
  ASSERT_EQ(commanded(*servant).size(), 1u);
  EXPECT_EQ(commanded(*servant)[0], std::make_tuple(1.25f, 1, owner->GetID()));
  house->FireWorker(servant);
  EXPECT_TRUE(commanded(*servant).empty());
}

// The town hall's workers are its town's servants while employed; churches set the religion.
TEST_F(Workers, TownHallWorkersAreServantsAndChurchesSetTheirReligion) {
  cl_Settlement* town = NewSettlement({0, 0, 0});
  cl_Building* hall = Build(kTownHall, {0, 0, 0}, {0, 0, 0}, town);
  ASSERT_NE(hall, nullptr);
  ASSERT_EQ(hall->GetSettlement(), town);
  cl_Sim* guard = Person();
  hall->HireWorker(guard);
  ASSERT_EQ(town->GetServants().size(), 1u);
  EXPECT_EQ(town->GetServants()[0].simID, guard->GetID());
  hall->FireWorker(guard);
  EXPECT_TRUE(town->GetServants().empty());

  struct st_Case {
    int proto;
    int religion;
  };
  for (st_Case const& c : {st_Case{kChurch, 1}, st_Case{kCathedral, 0}}) {
    cl_Building* church = Build(c.proto);
    cl_Sim* priest = Person();
    ASSERT_EQ(priest->GetCharacterSystem()->GetReligion(), cl_CharacterSystem::kReligionNone);
    church->HireWorker(priest);
    EXPECT_EQ(priest->GetCharacterSystem()->GetReligion(), c.religion) << c.proto;
  }
  // Other buildings leave the religion alone.
  cl_Sim* baker = Person();
  Build(kBakery)->HireWorker(baker);
  EXPECT_EQ(baker->GetCharacterSystem()->GetReligion(), cl_CharacterSystem::kReligionNone);
}

// "NoSpace" once the people fill the workplaces, even asked for nobody; "WrongGender" against a
// profession of one gender; a profession of either gender takes both.
TEST_F(Workers, CanHireAnswersNoSpaceEvenForNullAndWrongGenderForTheOtherSex) {
  cl_Building* tailor = Build(kTailor);
  cl_Building* bakery = Build(kBakery);
  tailor->SetMaxWorkers(1);
  bakery->SetMaxWorkers(1);
  cl_Sim* man = Person(1);
  cl_Sim* woman = Person(0);
  auto answer = [](char const* text) { return std::string(text ? text : "(null)"); };
  EXPECT_EQ(answer(tailor->CanHire(man)), "WrongGender");
  EXPECT_EQ(answer(tailor->CanHire(woman)), "(null)");
  EXPECT_EQ(answer(tailor->CanHire(nullptr)), "(null)");
  EXPECT_EQ(answer(bakery->CanHire(man)), "(null)");
  EXPECT_EQ(answer(bakery->CanHire(woman)), "(null)");

  tailor->HireWorker(woman);
  EXPECT_EQ(answer(tailor->CanHire(nullptr)), "NoSpace");
  EXPECT_EQ(answer(tailor->CanHire(Person(0))), "NoSpace");
  // A dead worker takes no workplace.
  woman->SetState(STATE_DEAD, true);
  EXPECT_EQ(answer(tailor->CanHire(nullptr)), "(null)");
  bakery->SetMaxWorkers(0);
  EXPECT_EQ(answer(bakery->CanHire(nullptr)), "NoSpace");
}

// The owner heads the workers only with the profession's class (or under total control); the
// other people follow in link order. A dynasty member who is not the owner may not work here
// unless total control is on.
TEST_F(Workers, TheOwnerHeadsTheWorkersOnlyWithTheRightClass) {
  struct st_Case {
    int ownerClass;
    bool totalControl;
    bool ownerWorks;
  };
  for (st_Case const& c :
       {st_Case{kBakerClass, false, true}, st_Case{2, false, false}, st_Case{2, true, true}}) {
    SCOPED_TRACE(c.ownerClass * 10 + c.totalControl);
    cl_OrvelWorld::s_bPlayerHasTotalControl = c.totalControl;
    cl_Sim* owner = nullptr;
    cl_Building* bakery = Owned(kBakery, &owner, c.ownerClass);
    cl_Sim* first = Worker(*bakery);
    cl_Sim* second = Worker(*bakery);
    std::vector<cl_Sim*> expected = {first, second};
    if (c.ownerWorks) expected.insert(expected.begin(), owner);
    std::vector<cl_Sim*> workers = {nullptr};
    bakery->GetAllWorkers(workers);
    EXPECT_EQ(workers, expected);
    EXPECT_EQ(bakery->CanWorkHere(owner, false), c.ownerWorks);

    // Of another class, so that joining does not make the cousin the bakery's owner.
    cl_Sim* cousin = Person(1, 2);
    ASSERT_TRUE(owner->GetDynasty()->AddMember(*cousin));
    EXPECT_EQ(bakery->CanWorkHere(cousin, false), c.totalControl);
    // Inside only: the sim must stand in the building.
    EXPECT_FALSE(bakery->CanWorkHere(owner, true));
  }
}

// Workers by item: the people working here on it, then the dynasty's members who do; the count
// of a production adds the owner when it works here on it.
TEST_F(Workers, WorkersOfAnItemArePeopleThenMembersAndTheCountByProductionAddsTheOwner) {
  cl_Sim* owner = nullptr;
  cl_Building* bakery = Owned(kBakery, &owner);
  cl_Sim* breadOne = Worker(*bakery, kBread);
  Worker(*bakery, kFlour);
  cl_Sim* breadTwo = Worker(*bakery, kBread);
  owner->SetProduceItemID(bakery->GetID(), kBread, -1);
  std::vector<cl_Sim*> workers;
  EXPECT_EQ(bakery->GetWorkerByItem(kBread, workers), 3);
  EXPECT_EQ(workers, (std::vector<cl_Sim*>{breadOne, breadTwo, owner}));
  EXPECT_EQ(bakery->GetWorkerCountByProduction(0, kBread), 3);
  EXPECT_EQ(bakery->GetWorkerCountByProduction(0, kFlour), 1);
  EXPECT_EQ(bakery->GetWorkerCountByProduction(2, kBread), 0);
}

class WorkersRally : public Workers {
 protected:
  std::string Extra() const override {
    std::filesystem::create_directories(m_Root / "data" / "scripts" / "Measures");
    std::ofstream(m_Root / "data" / "scripts" / "Measures" / "ms_Rally.lua")
        << "function Run() Sleep(1000) end\n";
    return R"sql(
CREATE TABLE Measures (id INTEGER PRIMARY KEY, name TEXT, script TEXT, classscript TEXT, type INTEGER,
  runtype INTEGER, interruptvalue INTEGER);
INSERT INTO Measures VALUES (291, 'Rally', 'ms_Rally.lua', NULL, 1, 0, 10);
)sql";
  }
  void SetUp() override {
    playcore::lookup::measure::Clear();
    Workers::SetUp();
    shellkit::cl_LuaScriptMgr::DestroyInstance();
    kernel::cl_Core::GetInstance()->RegisterNode(*shellkit::cl_LuaScriptMgr::GetInstance(),
                                                 "\\ScriptMgr");
  }
  void TearDown() override {
    Workers::TearDown();
    playcore::lookup::measure::Clear();
  }
};

// The rally is logged with the building's name; the people its dynasty may command start measure
// 291, children stay where they are.
TEST_F(WorkersRally, RallyLogsTheCallAndStartsMeasure291ForThePeopleButNotTheChildren) {
  cl_Building* bakery = Owned(kBakery);
  bakery->SetName("Bakehouse");
  cl_Sim* adult = Worker(*bakery);
  cl_Sim* child = Worker(*bakery);
  child->SetState(STATE_CHILD, true);
  // Total control is the local player's: the bakery's dynasty is played here.
  bakery->GetDynasty()->SetPlayer(true);
  m_spWorld->SetLocalPlayerDynastyId(bakery->GetDynastyId());
  cl_OrvelWorld::s_bPlayerHasTotalControl = true;
  services::cl_LogCapture log;
  EXPECT_TRUE(bakery->RallyWorkers());
  EXPECT_TRUE(log.Contains(services::EN_LOG_LEVEL_INFO, "Calling workers to Bakehouse!"));
  playcore::cl_Measure* rally = adult->GetCurrentMeasure();
  ASSERT_NE(rally, nullptr);
  EXPECT_EQ(rally->GetEntryId(), 291);
  EXPECT_EQ(child->GetCurrentMeasure(), nullptr);

  // Without command over them nobody comes.
  cl_OrvelWorld::s_bPlayerHasTotalControl = false;
  adult->StopMeasure();
  EXPECT_TRUE(bakery->RallyWorkers());
  EXPECT_EQ(adult->GetCurrentMeasure(), nullptr);
}

// The hire tree is plane 1 of the root with a node per candidate of the town, in the town's
// order: the name as text, the ID as icon and game-logic ID, game-logic type 0.
TEST_F(Workers, TheHireTreeIsPlaneOneWithANodePerCandidate) {
  cl_Settlement* town = NewSettlement({0, 0, 0});
  cl_Building* bakery = Build(kBakery, {0, 0, 0}, {0, 0, 0}, town);
  cl_SmartPointer<kernel::cl_CoreNode> citizens = new kernel::cl_CoreNode();
  citizens->SetName("CitizenNode");
  ASSERT_TRUE(town->AddChild(*citizens));
  std::vector<cl_Sim*> free;
  for (char const* name : {"Ada", "Bert", "Cora"}) {
    cl_Sim* sim = Person();
    sim->SetName(name);
    citizens->AddLink(*sim);
    free.push_back(sim);
    if (free.size() == 1) {
      // An employed citizen in between is no candidate.
      cl_Sim* employed = Person();
      employed->SetWorkingPlace(Build(kTailor));
      citizens->AddLink(*employed);
    }
  }
  cl_SmartPointer<cl_TreeRoot> root = new cl_TreeRoot();
  bakery->CreateHireTree(root);
  EXPECT_EQ(root->GetPlane(0), nullptr);
  cl_PlaneNode* plane = root->GetPlane(1);
  ASSERT_NE(plane, nullptr);
  ASSERT_EQ(plane->GetNodeCnt(), 3);
  for (int i = 0; i < 3; ++i) {
    cl_TreeNode* node = plane->GetNode(i);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetText(), kernel::cl_UnicodeString(free[static_cast<size_t>(i)]->GetName()));
    EXPECT_EQ(node->GetGameObjectIconID(), free[static_cast<size_t>(i)]->GetID());
    EXPECT_EQ(node->GetGamelogicId(), free[static_cast<size_t>(i)]->GetID());
    EXPECT_EQ(node->GetGamelogicType(), 0);
  }
}

}  // namespace
}  // namespace buildingtest
