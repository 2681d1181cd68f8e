// A building as a place: who may stay and enter, the open count of the owner's dynasty inside,
// what a sale lets go, the function NPCs of "BuildingNPC", fights, cutscenes and evacuations.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "WorkshopFixture.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/ObjectStates.h"
#include "playcore/Lookup.h"
#include "services/Log.h"

namespace buildingtest {
namespace {

constexpr int kClosed = 40;      // public building of type 31, which nobody enters
constexpr int kTownNpc = 7;      // the town hall's clerk
constexpr int kHouseNpc = 9;     // the residence's doorman, at "Light1"
constexpr int kIdleMeasure = 8;  // "Idle", the NPCs' standard behaviour

class Occupants : public WorkshopFixture {
 protected:
  std::string Extra() const override {
    return R"(
INSERT INTO State VALUES (1, 'building', NULL);
INSERT INTO State VALUES (10, 'unconscious', NULL);
INSERT INTO State VALUES (11, 'captured', NULL);
INSERT INTO State VALUES (12, 'hijacked', NULL);
INSERT INTO State VALUES (13, 'fighting', NULL);
INSERT INTO State VALUES (14, 'cutscene', NULL);
INSERT INTO Buildings VALUES (40, 'Closed', 3, 31, 1, 0, 0, 0, 0, 100, 100, 1, 10, 1, NULL);
CREATE TABLE Measures (id INTEGER PRIMARY KEY, name TEXT);
INSERT INTO Measures VALUES (8, 'Idle');
CREATE TABLE BuildingNPC (id INTEGER PRIMARY KEY, name TEXT, buildingtype INTEGER, profession INTEGER,
  behavior INTEGER, spawnlocator TEXT);
INSERT INTO BuildingNPC VALUES (7, 'Clerk', 23, 3, 8, 'Entry1');
INSERT INTO BuildingNPC VALUES (9, 'Doorman', 2, 3, 8, 'Light1');
)";
  }
  void SetUp() override {
    playcore::lookup::ClearGameLookups();
    playcore::lookup::measure::Clear();
    WorkshopFixture::SetUp();
  }
  void TearDown() override {
    WorkshopFixture::TearDown();
    playcore::lookup::measure::Clear();
    playcore::lookup::ClearGameLookups();
  }
  // A member of a new dynasty.
  cl_Sim* Member(cl_Dynasty*& dynasty) {
    dynasty = NewDynasty();
    cl_Sim* sim = Person();
    EXPECT_TRUE(dynasty->AddMember(*sim));
    return sim;
  }
  static void SetHPShare(cl_Building& building, float share) {
    building.ModifyHP(-building.GetMaxHP() * (1.0f - share), false, 0.0f, nullptr);
  }
};

// CanStay and CanBeEntered as one table: the owner's dwelling and workshop, a town hall, a market
// stand and a building of type 31, for sims of the owner's dynasty, of a rival dynasty and of none.
TEST_F(Occupants, WhoMayStayAndEnterIsOneTable) {
  cl_Sim* owner = nullptr;
  cl_Building* house = Owned(kHouse, &owner);
  cl_Building* bakery = Build(kBakery);
  ASSERT_TRUE(bakery->Buy(owner, BM_NOPAY));
  cl_Building* townHall = Build(kTownHall);
  cl_Building* stand = Build(kStand);
  cl_Building* closed = Build(kClosed);
  cl_Dynasty* rivals = nullptr;
  cl_Sim* rival = Member(rivals);
  cl_Sim* kin = Person();
  ASSERT_TRUE(owner->GetDynasty()->AddMember(*kin));

  struct st_Case {
    char const* what;
    cl_Building* building;
    std::function<cl_Sim*()> sim;  // sets the case up, gives the sim
    bool stay;
    bool enter;
  };
  auto stranger = [&] { return Person(); };
  auto inState = [&](uint64_t state) {
    return [&, state] {
      cl_Sim* sim = Person();
      sim->SetState(state, true);
      return sim;
    };
  };
  std::vector<st_Case> const cases = {
      {"null", house, [] { return nullptr; }, false, false},
      {"unconscious stranger", house, inState(STATE_UNCONSCIOUS), true, true},
      {"captured stranger", house, inState(STATE_CAPTURED), true, true},
      {"hijacked stranger", house, inState(STATE_HIJACKED), true, true},
      {"AccessAllAreas", house,
       [&] {
         cl_Sim* sim = Person();
         sim->SetValueInt("AccessAllAreas", 1);
         return sim;
       },
       true, true},
      {"kin", house, [&] { return kin; }, true, true},
      {"rival, nobody of the owners inside", house, [&] { return rival; }, false, false},
      {"rival with CanEnter_", house,
       [&] {
         house->SetValueInt(("CanEnter_" + std::to_string(rival->GetID())).c_str(), 1);
         return rival;
       },
       true, true},
      {"stranger, nobody of the owners inside", house, stranger, false, false},
      {"stranger in an owned workshop", bakery, stranger, true, true},
      {"stranger who lives there", bakery,
       [&] {
         cl_Sim* sim = Person();
         sim->SetHome(bakery);
         return sim;
       },
       true, true},
      {"rival in a town hall", townHall, [&] { return rival; }, true, true},
      {"fighting rival in a town hall", townHall,
       [&] {
         rival->SetState(STATE_FIGHTING, true);
         return rival;
       },
       false, false},
      {"stranger at an unowned stand (never entered)", stand, stranger, true, false},
      {"rival at an unowned stand", stand,
       [&] {
         rival->SetState(STATE_FIGHTING, false);
         return rival;
       },
       false, false},
      {"kin at a building of type 31", closed, [&] { return kin; }, true, false},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    cl_Sim* sim = c.sim();
    EXPECT_EQ(c.building->CanStay(sim), c.stay);
    EXPECT_EQ(c.building->CanBeEntered(sim), c.enter);
  }
  // Once a sim of the owners is inside, the dwelling is open to others.
  house->RemoveProperty(("CanEnter_" + std::to_string(rival->GetID())).c_str());
  EXPECT_FALSE(house->CanStay(rival));
  kin->SetAssignedArea(house);
  EXPECT_EQ(house->GetOpenCount(), 1);
  EXPECT_TRUE(house->CanStay(rival));
  // A sim already inside may always come in, whatever it is.
  cl_Sim* inside = Person();
  inside->SetAssignedArea(bakery);
  bakery->SetStateImpact(STATE_IDLE, "no_enter");
  EXPECT_TRUE(bakery->CanBeEntered(inside));
}

// Hit points: at exactly 30 % anybody stays and fights inside; at 31 % only the owner's dynasty
// fights there (and a fighting outsider must go); a town hall never allows fighting.
TEST_F(Occupants, AtThirtyPercentAnybodyFightsInsideAtThirtyOneOnlyTheOwners) {
  cl_Sim* owner = nullptr;
  cl_Building* house = Owned(kHouse, &owner);
  cl_Dynasty* rivals = nullptr;
  cl_Sim* rival = Member(rivals);
  rival->SetState(STATE_FIGHTING, true);
  owner->SetState(STATE_FIGHTING, true);
  struct st_Case {
    float share;
    bool rivalFights, rivalStays, ownerFights;
  };
  for (st_Case const& c : {st_Case{0.31f, false, false, true}, st_Case{0.30f, true, true, true}}) {
    SCOPED_TRACE(c.share);
    cl_Building* building = Build(kHouse);
    ASSERT_TRUE(building->Buy(owner, BM_NOPAY));
    SetHPShare(*building, c.share);
    EXPECT_EQ(building->IsFightingAllowed(rival), c.rivalFights);
    EXPECT_EQ(building->CanStay(rival), c.rivalStays);
    EXPECT_EQ(building->IsFightingAllowed(owner), c.ownerFights);
  }
  cl_Building* townHall = Build(kTownHall);
  SetHPShare(*townHall, 0.1f);
  EXPECT_FALSE(townHall->IsFightingAllowed(rival));
  EXPECT_FALSE(townHall->IsFightingAllowed(nullptr));
  (void)house;
}

// The open count counts the owners' sims inside: recounted on first use, kept by entering and
// leaving, never below 0; a building without dynasty stays at 0 whoever enters.
TEST_F(Occupants, TheOpenCountFollowsTheOwnersSimsInAndOut) {
  cl_Sim* owner = nullptr;
  cl_Building* house = Owned(kHouse, &owner);
  cl_Sim* kin = Person();
  ASSERT_TRUE(owner->GetDynasty()->AddMember(*kin));
  kin->SetAssignedArea(house);  // before the first count: the recount finds it
  EXPECT_EQ(house->GetOpenCount(), 1);
  owner->SetAssignedArea(house);
  EXPECT_EQ(house->GetOpenCount(), 2);
  Person()->SetAssignedArea(house);
  EXPECT_EQ(house->GetOpenCount(), 2) << "a stranger does not count";
  kin->SetAssignedArea(m_pTerrain);
  owner->SetAssignedArea(m_pTerrain);
  EXPECT_EQ(house->GetOpenCount(), 0);
  house->LeaveAssignedArea(owner);
  EXPECT_EQ(house->GetOpenCount(), 0) << "never below 0";

  cl_Building* unowned = Build(kHouse);
  owner->SetAssignedArea(unowned);
  Person()->SetAssignedArea(unowned);
  EXPECT_EQ(unowned->GetOpenCount(), 0);
}

// A sale to dynasty B: B's sims keep their links; the old owners' worker is fired, a resident
// rehomed, the cart destroyed, and every other link cleared.
TEST_F(Occupants, ReleasingKeepsTheBuyersLinksAndLetsGoOfEverythingElse) {
  cl_Sim* owner = nullptr;
  cl_Building* bakery = Owned(kBakery, &owner);
  cl_Sim* worker = Worker(*bakery);
  ASSERT_EQ(worker->GetWorkingPlaceId_Base(), bakery->GetID());
  cl_Sim* resident = Person();
  resident->SetHome(bakery);
  cl_Cart* cart = bakery->BuyCart(0, false);
  ASSERT_NE(cart, nullptr);
  cl_Dynasty* buyers = nullptr;
  cl_Sim* buyer = Member(buyers);
  kernel::cl_CoreNode* people = bakery->GetPeopleNode();
  people->AddLink(*buyer);
  cl_SmartPointer<cl_Cart> heldCart = cart;

  bakery->ReleaseAttachedMovingSims(buyers->GetID());
  std::vector<cl_RootRef*> left;
  for (int i = 0; i < people->GetLinkCnt(); ++i) {
    if (people->GetLinkAt(i)) left.push_back(people->GetLinkAt(i));
  }
  EXPECT_EQ(left, std::vector<cl_RootRef*>{buyer});
  EXPECT_EQ(worker->GetWorkingPlaceId_Base(), -1) << "fired";
  EXPECT_EQ(worker->GetDynastyId(), -1);
  EXPECT_NE(resident->GetHomeId(), bakery->GetID()) << "rehomed";
  EXPECT_TRUE(heldCart->GetState(STATE_DEAD) || heldCart->IsDestroyed());
  EXPECT_EQ(buyer->GetDynastyId(), buyers->GetID());
}

// Function NPCs: made lazily from the rows of the building's type, at the row's locator, marked
// with "BUILDING_NPC", not for hire, behaving as the row's measure; kept while alive, re-made
// once dead; a person already marked is taken instead; a type without rows allocates nothing.
TEST_F(Occupants, FunctionNPCsAreMadeFromTheirRowsKeptWhileAliveAndRemadeWhenDead) {
  cl_Building* townHall = Build(kTownHall, {100, 0, 200});
  EXPECT_EQ(townHall->GetFunctionNPCCount(), -1);
  cl_Sim* clerk = townHall->GetBuildingNPC(kTownNpc);
  ASSERT_NE(clerk, nullptr);
  EXPECT_EQ(townHall->GetFunctionNPCCount(), 1);
  int mark = 0;
  EXPECT_TRUE(clerk->GetValueInt("BUILDING_NPC", mark));
  EXPECT_EQ(mark, kTownNpc);
  EXPECT_EQ(clerk->GetHomeId(), townHall->GetID());
  EXPECT_FALSE(clerk->GetCanBeHired());
  EXPECT_STREQ(clerk->GetStandardBehavior(), "Idle");
  EXPECT_FALSE(clerk->DoesAvoidPassively());
  EXPECT_FLOAT_EQ(clerk->GetPosition().x, 100.0f) << "\"Entry1\" falls back to the building";
  EXPECT_FLOAT_EQ(clerk->GetPosition().z, 200.0f);
  EXPECT_EQ(townHall->GetBuildingNPC(kTownNpc), clerk) << "kept while alive";
  EXPECT_EQ(townHall->GetBuildingNPC(kHouseNpc), nullptr) << "another type's row";

  clerk->SetState(STATE_DEAD, true);
  cl_Sim* next = townHall->GetBuildingNPC(kTownNpc);
  ASSERT_NE(next, nullptr);
  EXPECT_NE(next, clerk);

  // The residence's doorman stands at its locator "Light1" (10, 50, 0 from the building).
  cl_Building* house = Build(kHouse, {0, 0, 0});
  house->SetupPathData();
  cl_Sim* doorman = house->GetBuildingNPC(kHouseNpc);
  ASSERT_NE(doorman, nullptr);
  EXPECT_FLOAT_EQ(doorman->GetPosition().x, 10.0f);

  // A person of the building already marked plays the part.
  cl_Building* other = Build(kHouse, {500, 0, 0});
  cl_Sim* marked = Person();
  marked->SetValueInt("BUILDING_NPC", kHouseNpc);
  marked->SetHome(other);
  EXPECT_EQ(other->GetBuildingNPC(kHouseNpc), marked);

  cl_Building* bakery = Build(kBakery);
  EXPECT_EQ(bakery->GetBuildingNPC(kTownNpc), nullptr);
  EXPECT_EQ(bakery->GetFunctionNPCCount(), 0);
}

// LockForCutscene: the sims inside take part and the building is in the state "cutscene";
// unlocking clears both; the same cutscene twice changes nothing.
TEST_F(Occupants, ACutsceneLockTakesTheSimsInsideAndUnlockingLetsThemGo) {
  cl_Building* townHall = Build(kTownHall);
  cl_Sim* inside = Person();
  inside->SetAssignedArea(townHall);
  cl_Sim* outside = Person();
  auto* cutscene = yarvo::DynamicCast<cl_Cutscene>(
      static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Cutscene", nullptr)));
  ASSERT_NE(cutscene, nullptr);
  townHall->LockForCutscene(cutscene);
  EXPECT_EQ(townHall->GetCutscene(), cutscene);
  EXPECT_TRUE(townHall->GetState(STATE_CUTSCENE));
  EXPECT_EQ(inside->GetCutscene(), cutscene);
  EXPECT_EQ(outside->GetCutscene(), nullptr);
  townHall->LockForCutscene(cutscene);
  EXPECT_EQ(inside->GetCutscene(), cutscene);
  townHall->LockForCutscene(nullptr);
  EXPECT_EQ(townHall->GetCutscene(), nullptr);
  EXPECT_FALSE(townHall->GetState(STATE_CUTSCENE));
  EXPECT_EQ(inside->GetCutscene(), nullptr);
  EXPECT_FALSE(inside->GetState(STATE_CUTSCENE));
}

// The walk over the sims: children only when asked, the assigned only when asked, friends skipped
// when asked; EvacuateBuilding(true) leaves the friends and the sims merely linked.
TEST_F(Occupants, TheWalkOverTheSimsChoosesByChildAssignedAndFriendship) {
  cl_Sim* owner = nullptr;
  cl_Building* house = Owned(kHouse, &owner);
  cl_Sim* child = Person();
  child->SetState(STATE_CHILD, true);
  child->SetAssignedArea(house);
  cl_Sim* stranger = Person();
  stranger->SetAssignedArea(house);
  owner->SetAssignedArea(house);  // an ally of its own building
  cl_Sim* passing = Person();
  house->GetSimsNode()->AddLink(*passing);  // linked, but assigned elsewhere

  struct st_Case {
    bool skipFriends, onlyAssigned, includeChildren;
    std::vector<cl_Sim*> expected;
  };
  for (st_Case const& c : {st_Case{false, false, true, {child, stranger, owner, passing}},
                           st_Case{false, true, true, {child, stranger, owner}},
                           st_Case{false, true, false, {stranger, owner}},
                           st_Case{true, true, true, {child, stranger}}}) {
    std::vector<cl_Sim*> seen;
    house->ExecuteOnAllSims(&cl_Sim::AddToSimList, &seen, false, c.skipFriends, c.onlyAssigned,
                            c.includeChildren);
    EXPECT_EQ(seen, c.expected) << c.skipFriends << c.onlyAssigned << c.includeChildren;
  }
  std::vector<cl_Sim*> inside{passing};
  house->GetSimsInBuilding(inside);
  EXPECT_EQ(inside, (std::vector<cl_Sim*>{child, stranger, owner})) << "emptied first";

  services::cl_LogCapture log;
  EXPECT_TRUE(house->EvacuateBuilding(true));
  EXPECT_TRUE(log.Contains(services::EN_LOG_LEVEL_INFO, "Evacuating"));
}

// The remaining small answers: religion by church type, armour, camera entry, control, the
// hijacked prisoner, a living room's RemoveSim, DisableAI, and a fight control that cannot be
// made (no building fight behaviour) is logged and not kept.
TEST_F(Occupants, SmallAnswersOfABuilding) {
  EXPECT_EQ(Build(kChurch)->GetReligion(), 1);
  EXPECT_EQ(Build(kCathedral)->GetReligion(), 0);
  cl_Sim* owner = nullptr;
  cl_Building* house = Owned(kHouse, &owner);
  EXPECT_EQ(house->GetReligion(), -1);
  EXPECT_FLOAT_EQ(house->GetArmorValue(), 75.0f);

  EXPECT_TRUE(house->CanBeEnteredCamera(nullptr));
  house->SetStateImpact(STATE_IDLE, "no_enter_camera");
  EXPECT_FALSE(house->CanBeEnteredCamera(nullptr));
  cl_OrvelWorld::s_bPlayerHasTotalControl = true;
  EXPECT_TRUE(house->CanBeEnteredCamera(nullptr));
  EXPECT_TRUE(house->CanBeControlled(nullptr));
  cl_OrvelWorld::s_bPlayerHasTotalControl = false;
  cl_Dynasty* rivals = nullptr;
  Member(rivals);
  EXPECT_TRUE(house->CanBeControlled(owner->GetDynasty()));
  EXPECT_FALSE(house->CanBeControlled(rivals));
  EXPECT_FALSE(house->CanBeControlled(nullptr));
  house->SetState(STATE_BUILDING, true);
  EXPECT_FALSE(house->CanBeControlled(owner->GetDynasty())) << "under construction";
  house->SetState(STATE_BUILDING, false);

  EXPECT_EQ(house->GetHijackedPrisoner(), nullptr);
  cl_Sim* prisoner = Person();
  prisoner->SetAssignedArea(house);
  prisoner->SetState(STATE_HIJACKED, true);
  EXPECT_EQ(house->GetHijackedPrisoner(), prisoner);

  cl_Sim* lodger = Person();
  lodger->SetHome(house);
  ASSERT_TRUE(house->GetPeopleNode()->IsLink(*lodger));
  EXPECT_EQ(house->GetPeople(0), lodger);
  EXPECT_EQ(house->GetPeople(1), nullptr);
  house->RemoveSim(*lodger);
  EXPECT_FALSE(house->GetPeopleNode()->IsLink(*lodger));
  cl_Building* bakery = Build(kBakery);
  cl_Sim* baker = Person();
  baker->SetHome(bakery);
  bakery->RemoveSim(*baker);
  EXPECT_TRUE(bakery->GetPeopleNode()->IsLink(*baker)) << "only a living room lets go";

  house->DisableAI();
  EXPECT_EQ(house->GetAISettings()[0], 0);

  // A building fights with its own behaviour.
  cl_FightCtrl* fight = house->CreateFightCtrl();
  ASSERT_NE(fight, nullptr);
  EXPECT_EQ(house->GetFightCtrl(), fight);
  EXPECT_STREQ(fight->GetFightingBehavior()->NameOfClass(), "cl_BuildingFightBehavior");
}

}  // namespace
}  // namespace buildingtest
