// The filter operations on game objects in general, fight and movers, and the three searches of
// the world, on the sample world: Adam (the acting sim) and Beth of the player's house, Carl who
// carries a quest, Ashford's town hall, and a plain node "Note" as a candidate of another kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "GameFilterFixture.h"
#include "NoWorldPreparer.h"
#include "kernel/ClassRegistrar.h"
#include "orvelgameobjects/Action.h"
#include "orvelgameobjects/BattleCtrl.h"
#include "orvelgameobjects/GLImpactHolder.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Ship.h"
#include "playcore/Position.h"
#include "services/Log.h"

namespace gamefiltertest {
namespace {

class ObjectFilters : public AshfordHousehold {
 protected:
  void SetUp() override {
    AshfordHousehold::SetUp();
    if (HasFatalFailure()) return;
    m_pHall = yarvo::DynamicCast<cl_Building>(m_pAshford->GetBuildings()->GetChildAt(0));
    ASSERT_NE(m_pHall, nullptr);
    m_pHall->SetName("Hall");
    m_spNote = new kernel::cl_CoreNode("Note");
    for (kernel::cl_CoreNode* c :
         std::initializer_list<kernel::cl_CoreNode*>{m_pAdam, m_pBeth, m_pCarl, m_pHall, m_spNote})
      Candidate(c);
    Alias("Owner", m_pAdam);
    Alias("Dynasty", m_pHouse);
  }
  void Only(std::initializer_list<kernel::cl_CoreNode*> candidates) {
    m_spSource->RemoveAllLinks();
    m_spSource->Resize();
    for (kernel::cl_CoreNode* c : candidates) Candidate(c);
  }
  // The names of a world list of objects, in its order.
  static Names NamesOfWorld(cl_OrvelWorld::t_OrvelObjectList const* objects) {
    Names names;
    for (cl_OrvelObject* object : objects ? *objects : cl_OrvelWorld::t_OrvelObjectList{})
      names.push_back(object->GetName() && *object->GetName() ? object->GetName() : "-");
    return names;
  }

  static constexpr int kFishingHut = 1451;
  cl_Building* m_pHall = nullptr;
  cl_SmartPointer<kernel::cl_CoreNode> m_spNote;
};

TEST_F(ObjectFilters, NamesStatesImpactsAndHitPoints) {
  m_pCarl->SetState(STATE_FIGHTING, true);
  // Beth down to 10 hit points, the others whole.
  m_pBeth->ModifyHP(10.0f - m_pBeth->GetHP(), false, 0.0f, nullptr);
  ASSERT_LT(m_pBeth->GetHP(), m_pAdam->GetHP());
  std::string const between = std::to_string(static_cast<int>(m_pBeth->GetHP()) + 1);
  int const health = playcore::lookup::impact::Name2ID("Health");
  ASSERT_GT(health, 0);
  m_pBeth->GetImpactHolder().AddImpact(
      cl_GImpact(static_cast<uint32_t>(health), 1.0f, cl_GImpact::EN_TIME_LASTING, -1.0f));
  std::string const longName(70, 'x');
  st_Case const cases[] = {
      {"(Object.True)", {"Adam", "Beth", "Carl", "Hall", "Note"}},
      {"NOT (Object.True)", {}},
      // Other kinds stay, also with NOT.
      {"(Object.CompareName(Beth))", {"Beth", "Note"}},
      {"NOT (Object.CompareName(Beth))", {"Adam", "Carl", "Hall", "Note"}},
      {"(Object.GetState(fighting))", {"Carl"}},
      {"NOT (Object.GetState(fighting))", {"Adam", "Beth", "Hall"}},
      {"(Object.HasImpact(Health))", {"Beth"}, "@L_ONSCREENHELP_9_ACTION_IMPACT_Health_TOOLTIP_+0"},
      {"NOT (Object.HasImpact(Health))",
       {"Adam", "Carl", "Hall", "Note"},
       "@L_ONSCREENHELP_9_ACTION_IMPACT_Health_TOOLTIP_+0"},
      // The impact's name is cut to 64 characters in its label.
      {"(Object.HasImpact(" + longName + "))",
       {},
       "@L_ONSCREENHELP_9_ACTION_IMPACT_" + std::string(64, 'x') + "_TOOLTIP_+0"},
      {"(Object.Type == Sim) AND (Object.CompareHP < " + between + ")", {"Beth"}},
      {"(Object.Type == Sim) AND (Object.CompareHPRelative > 50)",
       {"Adam", "Carl"},
       "@L_FILTER_COMPARE_HP_RELATIVE_GREATER_+0@TZu verletzt"},
      {"(Object.Type == Sim) AND (Object.CompareHPRelative < 50)",
       {"Beth"},
       "@L_FILTER_COMPARE_HP_RELATIVE_LESS_+0@TZu intakt"},
      {"(Object.Type == Sim) AND (Object.CompareHPRelative >= 50)", {"Adam", "Carl"}},
      {"(Object.Type == Sim) AND NOT (Object.CompareHPRelative > 50)", {"Beth"}},
  };
  for (auto const& c : cases) Check(c);
}

TEST_F(ObjectFilters, AStateNoStateHasMakesTheExpressionUnusable) {
  // Were the unknown name all bits, every object in some state would pass.
  m_pCarl->SetState(STATE_FIGHTING, true);
  Check({"(Object.GetState(no_such_state))", {}});
  Check({"NOT (Object.GetState(no_such_state))", {}});
}

TEST_F(ObjectFilters, StateImpactsAndInterruptions) {
  // Beth may only be drawn into what outranks her reluctance; Carl is dead.
  m_pBeth->SetStateImpact(STATE_IDLE, "no_measure_attach");
  m_pCarl->SetState(STATE_DEAD, true);
  Only({m_pAdam, m_pBeth, m_pCarl, m_pHall, m_spNote});
  st_Case const cases[] = {
      // The name is asked in lower case; other kinds go, NOT or not.
      {"(Object.GetStateImpact(No_Measure_Attach))", {"Beth"}},
      {"NOT (Object.GetStateImpact(no_measure_attach))", {"Adam", "Carl", "Hall"}},
      // No one runs a measure: anything that outranks none interrupts, but not the dead nor
      // one who refuses what ranks below 70.
      {"(Object.CanBeInterrupted(Attack))", {"Adam", "Hall"}},
      {"NOT (Object.CanBeInterrupted(Attack))", {"Beth", "Carl", "Note"}},
      {"(Object.CanBeInterrupted(Treat))", {"Adam", "Beth", "Hall"}},
      // A measure that outranks nothing interrupts no one; no measure at all, everyone.
      {"(Object.CanBeInterrupted(IDLE))", {}},
      {"(Object.CanBeInterrupted(NoSuchMeasure))", {"Adam", "Hall"}},
  };
  for (auto const& c : cases) Check(c);
}

TEST_F(ObjectFilters, FightingAndCryingForTheGuards) {
  // A started game: its memory keeps the deed, whose evidence flag decides.
  {
    worldprepare_testing::cl_NoWorldPreparer const noSetUp;
    ASSERT_TRUE(m_spWorld->GameStart());
  }
  // Adam's house attacks Carl, and the deed is evidence: Carl may call the guards.
  ASSERT_TRUE(m_pAdam->IsDynastySim());
  int const battle = m_pAdam->BattleJoin(m_pCarl, false, false);
  ASSERT_GT(battle, 0);
  cl_ActionData* deed = m_spWorld->GetBattleCtrl()->GetAction(battle);
  ASSERT_NE(deed, nullptr);
  ASSERT_TRUE(m_spWorld->GetActionClass()->SetEvidence(deed, true));
  Only({m_pAdam, m_pBeth, m_pCarl, m_pHall, m_spNote});
  st_Case const cases[] = {
      {"(Object.IsFighting)", {"Adam", "Carl"}},
      {"NOT (Object.IsFighting)", {"Beth", "Hall", "Note"}},
      {"(Object.CanCryForGuards)", {"Carl"}},
      {"NOT (Object.CanCryForGuards)", {"Adam", "Beth", "Hall", "Note"}},
  };
  for (auto const& c : cases) Check(c);
  // An unseen deed is no cause to call anyone.
  m_spWorld->GetActionClass()->SetEvidence(deed, false);
  Check({"(Object.CanCryForGuards)", {}});
}

TEST_F(ObjectFilters, QuestsFightAndAttack) {
  m_pCarl->AttachQuest("Errand");
  m_pBeth->SetState(STATE_FIGHTING, true);
  st_Case const cases[] = {
      {"(Object.IsQuestSource)", {"Carl"}},
      // Fighting: other kinds stay.
      {"(Object.IsInFight)", {"Beth", "Note"}},
      {"NOT (Object.IsInFight)", {"Adam", "Carl", "Hall", "Note"}},
      // No one runs a measure; other kinds stay.
      {"(Object.HasMeasure(1))", {"Note"}},
      // No ship at all: with NOT everything stays, other kinds too.
      {"(Object.IsShipWithCannons)", {}},
      {"NOT (Object.IsShipWithCannons)", {"Adam", "Beth", "Carl", "Hall", "Note"}},
  };
  for (auto const& c : cases) Check(c);
  // A quest giver cannot be attacked, and says so, NOT or not.
  Only({m_pCarl});
  Check({"NOT (Object.CanAttack)", {"Carl"}, "@L_FILTER_QUEST_NPC_+0@Tnicht angreifbar"});
  Only({m_pAdam, m_pBeth, m_pCarl, m_pHall, m_spNote});
  Names attackable = Found("__F((Object.Type == Sim) AND (Object.CanAttack))");
  EXPECT_EQ(std::count(attackable.begin(), attackable.end(), "Carl"), 0);
  EXPECT_EQ(Refusal(), "@L_FILTER_QUEST_NPC_+0@Tnicht angreifbar");

  // Under the total-control switch every candidate is in the fight.
  cl_OrvelWorld::s_bPlayerHasTotalControl = true;
  Check({"(Object.IsInFight)", {"Adam", "Beth", "Carl", "Hall", "Note"}});
  cl_OrvelWorld::s_bPlayerHasTotalControl = false;

  // Without an attacker the search ends, also from inside an OR group.
  m_spHolder->RemoveAlias("Owner");
  Check({"(Object.CanAttack)", {}});
  Check({"(Object.True) OR (Object.CanAttack)", {}});
}

TEST_F(ObjectFilters, MoversStandForOwnerWhenTheCandidateIsNone) {
  st_Case const cases[] = {
      {"(Object.CanMoveTo)", {"Adam", "Beth", "Carl", "Hall", "Note"}},
      {"(Object.IsVehicleOperator)", {}},
      {"(Object.IsOnVehicle)", {"Hall", "Note"}},
      {"(Object.VehicleHasOperator)", {"Adam", "Beth", "Carl", "Hall", "Note"}},
  };
  for (auto const& c : cases) Check(c);
  // Without Owner, no mover stands for the others: they stay.
  m_spHolder->RemoveAlias("Owner");
  Check({"(Object.CanMoveTo)", {"Adam", "Beth", "Carl", "Hall", "Note"}});
  Check({"NOT (Object.CanMoveTo)", {"Hall", "Note"}});
}

TEST_F(ObjectFilters, AShipMovesOnlyToABuildingWithAWaterPosition) {
  // The sample's merchantman on the lake, the fishing hut on its shore and the town hall inland.
  auto* ships = m_spWorld->GetOrvelObjectsExact(static_cast<int>(cl_Ship::m_cs));
  ASSERT_TRUE(ships && !ships->empty());
  auto* ship = static_cast<cl_Ship*>(ships->front());
  ship->SetName("Ship");
  cl_Building* shore = BuildingOfProto(kFishingHut);
  ASSERT_NE(shore, nullptr);
  // The hut comes with its landing: on the lake's surface, and on the shore above the water.
  ASSERT_TRUE(shore->HasWaterPosition(true));
  ASSERT_TRUE(shore->HasWaterPosition(false));
  EXPECT_EQ(shore->GetWaterPosition(true).y, 80.0f);
  EXPECT_EQ(shore->GetWaterPosition(true).z, -2300.0f);
  EXPECT_GT(shore->GetWaterPosition(false).y, 80.0f);
  ASSERT_FALSE(m_pHall->HasWaterPosition(true));
  Alias("Inland", m_pHall);
  Alias("Shore", shore);
  Only({ship, m_pBeth});
  // Without a crew the ship goes nowhere.
  Check({"(Object.CanMoveTo(Shore))", {"Beth"}});
  Check({"(Object.VehicleHasOperator)", {"Beth"}});
  ASSERT_TRUE(m_pAdam->EnterVehicle(ship));
  ASSERT_TRUE(ship->IsAllowedToMove());
  Check({"(Object.CanMoveTo(Shore))", {"Ship", "Beth"}});
  Check({"(Object.CanMoveTo(Inland))", {"Beth"}});
  Check({"NOT (Object.CanMoveTo(Inland))", {"Ship"}});
  Check({"(Object.VehicleHasOperator)", {"Ship", "Beth"}});
  // The sample's ship carries eight cannons.
  Check({"(Object.IsShipWithCannons)", {"Ship"}});
  ship->SetValueInt("ShipCannonCntBase", 0);
  Check({"(Object.IsShipWithCannons)", {}});
}

TEST_F(ObjectFilters, AWalkerMovesOnlyToAWalkablePosition) {
  // A road in Ashford and the middle of the lake, both on the terrain.
  cl_SmartPointer<playcore::cl_Position> road = new playcore::cl_Position("Road");
  road->SetPosition(services::cl_Vector3(-2480.0f, 0.0f, -560.0f));
  road->SetMoveAreaID(m_spWorld->GetTerrainID());
  cl_SmartPointer<playcore::cl_Position> lake = new playcore::cl_Position("Lake");
  lake->SetPosition(services::cl_Vector3(-2200.0f, 0.0f, -2900.0f));
  lake->SetMoveAreaID(m_spWorld->GetTerrainID());
  Alias("Road", road);
  Alias("Lake", lake);
  Only({m_pAdam, m_spNote});
  // The note stands for Owner, who walks as Adam does.
  Check({"(Object.CanMoveTo(Road))", {"Adam", "Note"}});
  Check({"(Object.CanMoveTo(Lake))", {}});
  Check({"NOT (Object.CanMoveTo(Lake))", {"Adam", "Note"}});
  // An alias of no such name, or of another kind, holds no one back.
  Alias("Someone", m_pBeth);
  Check({"(Object.CanMoveTo(Someone))", {"Adam", "Note"}});
  Check({"(Object.CanMoveTo(Nowhere))", {"Adam", "Note"}});
}

TEST_F(ObjectFilters, SearchesOfTheWorldByTownAndClass) {
  auto* buildings = m_spWorld->GetOrvelObjectsExact(static_cast<int>(cl_Building::m_cs));
  ASSERT_NE(buildings, nullptr);
  Names inAshford;
  for (cl_OrvelObject* b : *buildings)
    if (b->GetSettlementId() == static_cast<int>(m_pAshford->GetID()))
      inAshford.push_back(b->GetName() && *b->GetName() ? b->GetName() : "-");
  ASSERT_FALSE(inAshford.empty());

  // The town of the first candidate; when that is no game object, Owner's (a search never
  // starts on an empty list, which takes the same way).
  Only({m_pCarl, m_pHall});
  Check({"(Object.GetObjectsFromCity(Building))", inAshford});
  Only({m_spNote, m_pCarl});
  Check({"(Object.GetObjectsFromCity(cl_Building))", inAshford});
  m_spHolder->RemoveAlias("Owner");
  Check({"(Object.GetObjectsFromCity(Building))", {}});
  Only({m_pCarl});
  Check({"(Object.GetObjectsFromCity(NoSuchClass))", {}});
  cl_SmartPointer<kernel::cl_CoreNode> empty = new kernel::cl_CoreNode();
  EXPECT_EQ(Run("cl_GFGetObjectsFromCity", empty, "Building"), 0);

  // The whole world's objects of exactly the class, whatever the candidates.
  Names const people =
      NamesOfWorld(m_spWorld->GetOrvelObjectsExact(static_cast<int>(cl_Sim::m_cs)));
  Only({m_pHall, m_spNote});
  Check({"(Object.GetObjectsOfWorld(Sim))", people});
  EXPECT_EQ(Run("cl_GFGetObjectsOfWorld", empty, "Sim"), static_cast<int>(people.size()));
  EXPECT_EQ(NamesOf(empty), people);
  Check({"(Object.GetObjectsOfWorld(NoSuchClass))", {}});
}

TEST_F(ObjectFilters, SearchesByRadiusFindOncePerCentreAndNeverTheCentres) {
  // Three buildings of Ashford; each is a centre of a search for buildings around it.
  kernel::cl_CoreNode* list = m_pAshford->GetBuildings();
  ASSERT_GE(list->GetChildCnt(), 3);
  auto* a = yarvo::DynamicCast<cl_Building>(list->GetChildAt(0));
  auto* b = yarvo::DynamicCast<cl_Building>(list->GetChildAt(1));
  ASSERT_TRUE(a && b);
  a->SetName("A");
  b->SetName("B");
  char const* words = "(Object.GetObjectsByRadius(Building) == 100000)";
  Only({a});
  Names const aroundA = Found(std::string("__F(") + words + ")");
  Only({b});
  Names const aroundB = Found(std::string("__F(") + words + ")");
  Only({a, b});
  Names const aroundBoth = Found(std::string("__F(") + words + ")");
  EXPECT_EQ(std::count(aroundA.begin(), aroundA.end(), "A"), 0);
  ASSERT_FALSE(aroundA.empty());
  // The circles overlap: what both centres find comes twice, neither centre comes at all.
  std::size_t expected = 0;
  for (Names const* around : {&aroundA, &aroundB})
    for (auto const& name : *around) expected += name != "A" && name != "B";
  EXPECT_EQ(aroundBoth.size(), expected);
  EXPECT_EQ(std::count(aroundBoth.begin(), aroundBoth.end(), "A"), 0);
  EXPECT_EQ(std::count(aroundBoth.begin(), aroundBoth.end(), "B"), 0);
  // A class no one registered: the expression cannot be built.
  Check({"(Object.GetObjectsByRadius(NoSuchClass) == 1000)", {}});
}

// The operations' own warnings (the filter manager adds its own when an expression does not
// build) name the operation and the class or state they did not find.
TEST_F(ObjectFilters, WarningsNameTheOperationAndWhatItDidNotFind) {
  services::cl_LogCapture log;
  auto warnings = [&log] {
    Names texts;
    for (auto const& record : log.GetRecords())
      if (record.m_Level == services::EN_LOG_LEVEL_WARNING &&
          record.m_Text.find("cl_GF") != std::string::npos)
        texts.push_back(record.m_Text);
    log.Clear();
    return texts;
  };
  cl_SmartPointer<kernel::cl_CoreNode> list = new kernel::cl_CoreNode();
  // A registered class of which the world holds no object: projectiles are made only in fights.
  char const* const unplaced = "Cannonball";
  ASSERT_EQ(m_spWorld->GetOrvelObjectsExact(
                static_cast<int>(*cl_ClassRegistrar::FindCreateStruct("cl_Cannonball"))),
            nullptr);
  struct {
    std::string words;  // a search, or the operation and the reference it runs on a list
    char const* operation;
    char const* reference;
    Names logged;
  } const cases[] = {
      {"(Object.GetState(no_such_state))",
       nullptr,
       nullptr,
       {"#w cl_GFGetState : no state named no_such_state"}},
      {"(Object.GetObjectsByRadius(NoSuchClass) == 100)",
       nullptr,
       nullptr,
       {"#w cl_GFGetObjectsByRadius : createstruct not found cl_NoSuchClass"}},
      {"",
       "cl_GFGetObjectsFromCity",
       "NoSuchClass",
       {"#w cl_GFGetObjectsFromCity : createstruct not found cl_NoSuchClass"}},
      {"",
       "cl_GFGetObjectsFromCity",
       unplaced,
       {"#w cl_GFGetObjectsFromCity : no object list found cl_Cannonball"}},
      {"",
       "cl_GFGetObjectsOfWorld",
       "NoSuchClass",
       {"#w cl_GFGetObjectsOfWorld : createstruct not found cl_NoSuchClass"}},
      {"",
       "cl_GFGetObjectsOfWorld",
       unplaced,
       {"#w cl_GFGetObjectsOfWorld : no object list found cl_Cannonball"}},
      // What is found, or a town without the class, says nothing.
      {"", "cl_GFGetObjectsOfWorld", "Sim", {}},
      {"(Object.GetState(fighting))", nullptr, nullptr, {}},
  };
  for (auto const& c : cases) {
    warnings();
    if (c.operation) {
      list->RemoveAllLinks();
      list->Resize();
      list->AddLink(*m_pCarl);
      Run(c.operation, list, c.reference);
    } else {
      Found("__F(" + c.words + ")");
    }
    EXPECT_EQ(warnings(), c.logged) << (c.operation ? c.operation : c.words);
  }
}

}  // namespace
}  // namespace gamefiltertest
