// Duels of the data pack's sims on the sample world, headless, in a local game: people made as the
// game makes them fight with their own fight behaviour, the pack's fight scripts and the
// animation lengths of the pack's character animations, each started by a script that waits for
// its fight's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "SampleGameFixture.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/BuildingInfo.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/FightTask.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/GLImpactHolder.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "playcore/Measure.h"
#include "playcore/Position.h"
#include "playcore/ScriptRunContext.h"
#include "services/Variant.h"
#include "shellkit/LuaScript.h"
#include "WorldSavegame.h"

namespace sampleduetest {
namespace {

using namespace gamelockstep;
using namespace datapackday;
using namespace yarvo::orvelgameobjects;
using yarvo::services::cl_Vector3;
using yarvo::shellkit::cl_LuaScript;
using yarvo::shellkit::i_Script;

constexpr uint32_t kPeaceful = 3;  // the pack's impact "Peaceful"
// Open ground on the road between the towns, east of Ashford's wall.
cl_Vector3 const kRoad(-500, 0, 0);
// What a fight script does: wait for the fight task's end.
constexpr char kWaitScript[] = "function Run()\n  WaitForMessage(\"WaitForTask\")\nend\n";

// How one fighter's fight went: the states its controller passed through, the last of them
// while it had one, and the script that waits for the fight.
struct st_Fighter {
  cl_Sim* sim = nullptr;
  cl_SmartPointer<cl_LuaScript> script;  // held: the manager lets a finished script go
  std::vector<unsigned> states;
  float hpWhenWoken = -1.0f;  // the opponent's hit points when the script woke
  int blowsTaken = 0;         // frames in which its hit points fell
  float lastHP = -1.0f;
};

class SampleDuel : public SampleGameTest {
 protected:
  void SetUp() override {
    DataPackDayTest::SetUp();
    // The pack's character animations, whose lengths the fighters wait for.
    std::filesystem::copy(std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / "characters",
                          m_User / "characters", std::filesystem::copy_options::recursive);
  }
  void TearDown() override {
    EndSample();
    DataPackDayTest::TearDown();
    // The sample's impacts and measures, looked up by name, are not the next test's.
    yarvo::playcore::lookup::ClearGameLookups();
  }

  cl_OrvelWorld* StartSample(unsigned seed) {
    std::filesystem::create_directories(m_User / "scripts" / "DuelTest");
    std::ofstream(m_User / "scripts" / "DuelTest" / "Wait.lua") << kWaitScript;
    FreshGameScripts();
    if (!StartLocalSample({.m_Seed = seed})) return nullptr;
    m_Houses[0] = cl_Dynasty::Create(m_pWorld, -1, false, false);
    m_Houses[1] = cl_Dynasty::Create(m_pWorld, -1, false, false);
    return m_pWorld;
  }
  // A person of the house on the open ground at `at`.
  cl_Sim* Person(cl_Vector3 const& at, int house) {
    cl_Sim* sim = cl_Sim::Create(m_pWorld, nullptr, -1, -1, 0, 0);
    EXPECT_NE(sim, nullptr);
    if (!sim) return nullptr;
    yarvo::playcore::cl_SimObject* terrain = m_pWorld->GetTerrain();
    sim->SetMoveArea(terrain, true);
    sim->SetAssignedArea(terrain);
    sim->SetPosition(at);
    sim->SetDynasty(m_Houses[house]);
    return sim;
  }
  // `fighter` fights `target` for a script that waits for the task "Duel".
  cl_LuaScript* Attack(cl_Sim& fighter, cl_OrvelObject& target) {
    cl_LuaScript* script = yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->StartScript(
        "DuelTest/Wait.lua", "Run", &fighter, i_Script::EN_SCHEDULE_PHYSICSFRAME, nullptr);
    EXPECT_NE(script, nullptr);
    // The script runs to its wait before the fight can end.
    yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME,
                                                           0.0f);
    EXPECT_EQ(script->GetState(), cl_LuaScript::EN_SCRIPT_WAITING);
    EXPECT_TRUE(fighter.Fight(script, &target, "fight", "Duel", nullptr));
    return script;
  }
  // Frames until both scripts woke (or `frames` ran), the states of both controllers traced.
  void Run(st_Fighter& a, st_Fighter& b, int frames) {
    for (int i = 0; i < frames; ++i) {
      Turn();
      for (auto [me, other] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        float const hp = me->sim->GetHP();
        if (me->lastHP >= 0.0f && hp < me->lastHP) ++me->blowsTaken;
        me->lastHP = hp;
        if (cl_FightCtrl* control = me->sim->GetFightCtrl();
            control && (me->states.empty() || me->states.back() != control->GetState())) {
          me->states.push_back(control->GetState());
        }
        if (me->hpWhenWoken < 0.0f && me->script &&
            me->script->GetState() == cl_LuaScript::EN_SCRIPT_STOPPED) {
          me->hpWhenWoken = other->sim->GetHP();
        }
      }
      if (a.hpWhenWoken >= 0.0f && b.hpWhenWoken >= 0.0f) return;
    }
  }

  // The first building of the towns (by ID) that is no military one and stands where people
  // can reach its door.
  cl_Building* TownBuilding() {
    auto* list = m_pWorld->GetOrvelObjectsExact(static_cast<int>(cl_Building::m_cs));
    std::vector<cl_Building*> found;
    for (size_t i = 0; list && i < list->size(); ++i) {
      auto* building = yarvo::DynamicCast<cl_Building>((*list)[i]);
      cl_Vector3 const at = building ? building->GetPosition() : cl_Vector3();
      if (!building || std::fabs(at.z) > 500.0f || std::fabs(std::fabs(at.x) - 2200.0f) > 500.0f)
        continue;
      if (building->GetClass() == EN_BUILDINGCLASS_MILITARY) continue;
      found.push_back(building);
    }
    std::sort(found.begin(), found.end(),
              [](cl_Building* a, cl_Building* b) { return a->GetID() < b->GetID(); });
    return found.empty() ? nullptr : found.front();
  }
  // Frames until the fighter's script woke (or `frames` ran); the fighter's states traced.
  void RunAlone(st_Fighter& a, int frames) {
    for (int i = 0; i < frames; ++i) {
      Turn();
      if (cl_FightCtrl* control = a.sim->GetFightCtrl();
          control && (a.states.empty() || a.states.back() != control->GetState())) {
        a.states.push_back(control->GetState());
      }
      if (a.script && a.script->GetState() == cl_LuaScript::EN_SCRIPT_STOPPED) return;
    }
  }

  cl_Dynasty* m_Houses[2] = {nullptr, nullptr};
};

float Flat(cl_Vector3 const& a, cl_Vector3 const& b) {
  float const dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

std::string Trace(std::vector<unsigned> const& states) {
  std::string text;
  for (unsigned state : states) text += std::to_string(state) + " ";
  return text;
}

// Two people of two houses attack each other in the open, in no battle: the first blow opens the
// battle and the fight goes on through it, strike after strike, until one is beaten down to the
// floor of a subdue fight; the winner's script wakes with 5, the loser's, whose control ended in
// 11, with 2; neither woke before the fight was decided.
TEST_F(SampleDuel, TwoPeopleFightUntilOneIsBeatenAndTheirScriptsWakeWithTheResult) {
  ASSERT_NE(StartSample(73), nullptr);
  st_Fighter a, b;
  a.sim = Person(kRoad, 0);
  b.sim = Person(kRoad + cl_Vector3(300, 0, 0), 1);
  ASSERT_TRUE(a.sim && b.sim);
  a.script = Attack(*a.sim, *b.sim);
  b.script = Attack(*b.sim, *a.sim);
  ASSERT_TRUE(a.script && b.script);
  a.states.push_back(a.sim->GetFightCtrl()->GetState());
  Run(a, b, 3000);
  // The winner's own move to 11 is carried out at its controller's next step, which may come a
  // frame after the scripts woke.
  Turn();
  for (st_Fighter* fighter : {&a, &b}) {
    cl_FightCtrl* control = fighter->sim->GetFightCtrl();
    if (control && control->GetState() != fighter->states.back())
      fighter->states.push_back(control->GetState());
  }
  SCOPED_TRACE("a: " + Trace(a.states) + "| b: " + Trace(b.states));

  ASSERT_GE(a.states.size(), 5u);
  EXPECT_EQ(std::vector<unsigned>(a.states.begin(), a.states.begin() + 4),
            (std::vector<unsigned>{cl_FightCtrl::kStateStart, cl_FightCtrl::kStateDraw,
                                   cl_FightCtrl::kStateApproach, cl_FightCtrl::kStateMelee}));
  ASSERT_GE(a.hpWhenWoken, 0.0f) << "a's script never woke";
  ASSERT_GE(b.hpWhenWoken, 0.0f) << "b's script never woke";
  float const aResult = a.sim->GetValueFloat("Duel"), bResult = b.sim->GetValueFloat("Duel");
  bool const aWon = aResult == 5.0f;
  st_Fighter const& winner = aWon ? a : b;
  st_Fighter const& loser = aWon ? b : a;
  // Many blows, not one: the winner closed in and struck again and again, and the loser was hit
  // each time. Which of the two wins follows the world's draws, which everything before the fight
  // moves.
  EXPECT_GT(std::count(winner.states.begin(), winner.states.end(), cl_FightCtrl::kStateMelee), 3);
  EXPECT_GT(loser.blowsTaken, 3);
  EXPECT_EQ(winner.sim->GetValueFloat("Duel"), 5.0f) << aResult << " " << bResult;
  EXPECT_EQ(loser.sim->GetValueFloat("Duel"), 2.0f) << aResult << " " << bResult;
  // The loser's control ends in 11; the winner's ends there too, unless it was let go in the
  // very update that entered it (nobody left to fight), which no frame's trace can see.
  EXPECT_EQ(loser.states.back(), cl_FightCtrl::kStateEnded);
  cl_FightCtrl const* winnerControl = winner.sim->GetFightCtrl();
  EXPECT_TRUE(winnerControl ? winnerControl->GetState() == cl_FightCtrl::kStateEnded
                            : winner.states.back() == cl_FightCtrl::kStateMelee ||
                                  winner.states.back() == cl_FightCtrl::kStateEnded);
  float const floor = cl_FightCtrl::s_fForcedMinimumHealth_SUBDUE * loser.sim->GetMaxHP();
  EXPECT_FLOAT_EQ(loser.sim->GetHP(), floor);
  EXPECT_GT(winner.sim->GetHP(), floor);
  EXPECT_FALSE(loser.sim->GetState(STATE_DEAD));
  // Both woke with the loser already beaten.
  EXPECT_FLOAT_EQ(winner.hpWhenWoken, floor);
  EXPECT_GT(loser.hpWhenWoken, floor);
}

// A peaceful person on either side: the fight is undecided (4) at once, nobody is struck.
TEST_F(SampleDuel, APeacefulSideLeavesTheFightUndecided) {
  ASSERT_NE(StartSample(74), nullptr);
  for (bool onTarget : {false, true}) {
    SCOPED_TRACE(onTarget ? "peaceful target" : "peaceful attacker");
    st_Fighter a, b;
    a.sim = Person(kRoad + cl_Vector3(0, 0, onTarget ? 200.0f : 0.0f), 0);
    b.sim = Person(kRoad + cl_Vector3(100, 0, onTarget ? 200.0f : 0.0f), 1);
    ASSERT_TRUE(a.sim && b.sim);
    (onTarget ? b.sim : a.sim)->GetImpactHolder().AddImpact(cl_GImpact(kPeaceful, 1.0f, -1.0f));
    float const hp = b.sim->GetHP();
    a.script = Attack(*a.sim, *b.sim);
    Run(a, b, 50);
    EXPECT_EQ(a.sim->GetValueFloat("Duel"), 4.0f);
    EXPECT_EQ(a.script->GetState(), cl_LuaScript::EN_SCRIPT_STOPPED);
    EXPECT_FLOAT_EQ(b.sim->GetHP(), hp);
  }
}

// A target that stands beside the attacker but in another move area (a building's) is never
// struck, however long the attacker tries.
TEST_F(SampleDuel, ATargetInAnotherMoveAreaIsNeverStruck) {
  ASSERT_NE(StartSample(75), nullptr);
  auto* buildings = m_pWorld->GetOrvelObjectsExact(static_cast<int>(cl_Building::m_cs));
  ASSERT_TRUE(buildings && !buildings->empty());
  st_Fighter a, b;
  a.sim = Person(kRoad, 0);
  b.sim = Person(kRoad + cl_Vector3(60, 0, 0), 1);
  ASSERT_TRUE(a.sim && b.sim);
  b.sim->SetMoveArea((*buildings)[0], true);
  ASSERT_NE(a.sim->GetMoveAreaID(), b.sim->GetMoveAreaID());
  float const hp = b.sim->GetHP();
  a.script = Attack(*a.sim, *b.sim);
  Run(a, b, 600);
  SCOPED_TRACE("a: " + Trace(a.states));
  EXPECT_EQ(std::count(a.states.begin(), a.states.end(), cl_FightCtrl::kStateMelee), 0);
  EXPECT_EQ(std::count(a.states.begin(), a.states.end(), cl_FightCtrl::kStateRanged), 0);
  EXPECT_FLOAT_EQ(b.sim->GetHP(), hp);
}

// Mid-duel, weapons drawn and strikes waiting for their animations, the world comes back from its
// savegame with the fighters' behaviours and saves the same bytes again.
TEST_F(SampleDuel, MidDuelTheWorldSavesTheSameBytesAfterALoad) {
  ASSERT_NE(StartSample(76), nullptr);
  st_Fighter a, b;
  a.sim = Person(kRoad, 0);
  b.sim = Person(kRoad + cl_Vector3(150, 0, 0), 1);
  ASSERT_TRUE(a.sim && b.sim);
  a.script = Attack(*a.sim, *b.sim);
  b.script = Attack(*b.sim, *a.sim);
  for (int i = 0; i < 400 && !(a.sim->GetBattleID() >= 0 &&
                               a.sim->GetFightCtrl()->GetFightingBehavior()->GetWaitTime() > 0.1f);
       ++i)
    Turn();
  cl_FightCtrl* control = a.sim->GetFightCtrl();
  ASSERT_NE(control, nullptr);
  ASSERT_GE(a.sim->GetBattleID(), 0);
  float const wait = control->GetFightingBehavior()->GetWaitTime();
  ASSERT_GT(wait, 0.1f) << "no strike waits for its animation";

  unsigned const plain =
      yarvo::kernel::EN_SERIALIZE_SAVEGAME & ~yarvo::kernel::EN_SERIALIZE_COMPRESS;
  std::vector<unsigned char> const saved = worldsave::SaveWorld(*m_pWorld, plain);
  bool loaded = false;
  cl_SmartPointer<yarvo::playcore::cl_SimWorld> again = worldsave::LoadWorld(saved, &loaded);
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(worldsave::SaveWorld(*again, plain) == saved)
      << FirstDifference(worldsave::SaveWorld(*again, plain), saved);
  auto* copy = yarvo::DynamicCast<cl_Sim>(
      static_cast<yarvo::cl_Root*>(again->GetObjectByID(a.sim->GetID())));
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->GetFightCtrl(), nullptr);
  auto* behavior =
      yarvo::DynamicCast<cl_SimFightBehavior>(copy->GetFightCtrl()->GetFightingBehavior());
  ASSERT_NE(behavior, nullptr);
  EXPECT_FLOAT_EQ(behavior->GetWaitTime(), wait);
  EXPECT_EQ(copy->GetFightCtrl()->GetCurrentTargetID(), b.sim->GetID());
  EXPECT_EQ(copy->GetFightCtrl()->GetSelectedWeapon()->m_WeaponID,
            a.sim->GetFightCtrl()->GetSelectedWeapon()->m_WeaponID);
}

// A fighter set to flee runs half the chase distance base away from the one it fights instead of
// approaching it.
TEST_F(SampleDuel, AFighterSetToFleeRunsHalfTheChaseDistanceAway) {
  ASSERT_NE(StartSample(77), nullptr);
  st_Fighter a, b;
  a.sim = Person(kRoad, 0);
  b.sim = Person(kRoad + cl_Vector3(200, 0, 0), 1);
  ASSERT_TRUE(a.sim && b.sim);
  ASSERT_NE(a.sim->CreateFightCtrl(), nullptr);
  a.sim->GetFightCtrl()->SetFleeFromFights(true);
  cl_Vector3 const start = a.sim->GetPosition();
  a.script = Attack(*a.sim, *b.sim);
  b.script = Attack(*b.sim, *a.sim);
  float farthest = 0.0f;
  cl_Vector3 at = start;
  for (int i = 0; i < 600; ++i) {
    Turn();
    if (Flat(a.sim->GetPosition(), start) > farthest) {
      farthest = Flat(a.sim->GetPosition(), start);
      at = a.sim->GetPosition();
    }
  }
  float const away = cl_FightCtrl::kChaseDistance * 0.5f;
  EXPECT_GT(farthest, 0.8f * away);
  EXPECT_LT(farthest, 1.2f * away);
  // Away from the other, which stood east.
  EXPECT_LT(at.x, start.x);
}

// Ordered to walk away by a measure while in battle, a fighter moves away (state 8), walking,
// and leaves the battle once the eight seconds of moving away are up.
TEST_F(SampleDuel, AWalkOrderInBattleMovesTheFighterAwayAndOutOfTheBattle) {
  ASSERT_NE(StartSample(78), nullptr);
  st_Fighter a, b;
  a.sim = Person(kRoad, 0);
  b.sim = Person(kRoad + cl_Vector3(150, 0, 0), 1);
  ASSERT_TRUE(a.sim && b.sim);
  a.script = Attack(*a.sim, *b.sim);
  b.script = Attack(*b.sim, *a.sim);
  for (int i = 0; i < 400 && a.sim->GetBattleID() < 0; ++i) Turn();
  int const battle = a.sim->GetBattleID();
  ASSERT_GE(battle, 1);

  cl_SmartPointer<yarvo::playcore::cl_Measure> walk = new yarvo::playcore::cl_Measure();
  ASSERT_TRUE(walk->Init("Walk"));
  cl_SmartPointer<yarvo::playcore::cl_Position> spot = new yarvo::playcore::cl_Position();
  spot->SetPosition(kRoad + cl_Vector3(-600, 0, 0));
  spot->SetMoveAreaID(m_pWorld->GetTerrainID());
  cl_Vector3 const from = a.sim->GetPosition();
  ASSERT_TRUE(a.sim->MoveTo(nullptr, walk, spot, EN_SIMMOVESPEED_WALK, "Away", false, 0.0f, nullptr,
                            false, false));
  ASSERT_NE(a.sim->GetFightCtrl(), nullptr);
  Turn();
  EXPECT_EQ(a.sim->GetFightCtrl()->GetState(), cl_FightCtrl::kStateMovingAway);
  int frames = 0;
  bool walked = false;
  while (frames < 200 && a.sim->GetBattleID() == battle) {
    Turn();
    ++frames;
    walked = walked || a.sim->GetMoveCtrl()->GetState() == cl_MovementCtrl::EN_MOVESTATUS_MOVING;
  }
  EXPECT_TRUE(walked);
  EXPECT_EQ(a.sim->GetBattleID(), -1);
  EXPECT_FALSE(a.sim->GetState(STATE_FIGHTING));
  // Eight seconds, give or take the frame the message arrives in.
  EXPECT_GE(frames, 75);
  EXPECT_LE(frames, 85);
  EXPECT_GT(Flat(a.sim->GetPosition(), from), 100.0f);
}

// A person takes a torch to a town's building that does not fight back: the fight goes on, throw
// after throw, until the building is beaten down to its floor of 0.298 of its hit points (never
// below), and the person's script wakes with the win; the building keeps no fight control after.
// From the door itself, turned away from the building, the person turns and throws.
TEST_F(SampleDuel, APersonBurnsABuildingDownToItsFloorAndWins) {
  ASSERT_NE(StartSample(80), nullptr);
  cl_Building* house = TownBuilding();
  ASSERT_NE(house, nullptr);
  float const max = house->GetMaxHP();
  float const floor = cl_FightCtrl::s_fForcedMinimumHealth_SUBDUE_BUILDING * max;
  cl_Vector3 const door = house->GetMoveToVector(nullptr, -1.0f, -1.0f);
  float const out = door.z > house->GetPosition().z ? 1.0f : -1.0f;
  struct st_Case {
    char const* what;
    float away;    // how far out on the street the person starts
    float turned;  // degrees the person is turned away from the building
  } const cases[] = {{"from the street", 600.0f, 0.0f}, {"at the door, turned away", 0.0f, 180.0f}};
  int side = 0;
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    // A few throws' worth of hit points above the floor.
    house->ModifyHP(floor + 30.0f - house->GetHP(), false, 0.0f, nullptr);
    ASSERT_GT(house->GetHP(), floor);
    st_Fighter a;
    a.sim = Person(door + cl_Vector3(0.0f, 0.0f, out * c.away), side++ % 2);
    ASSERT_NE(a.sim, nullptr);
    a.sim->SetRotation(cl_Vector3(0.0f, house->GetHorizontalAngleTo(a.sim) + c.turned, 0.0f));
    a.script = Attack(*a.sim, *house);
    ASSERT_NE(a.script, nullptr);
    RunAlone(a, 3000);
    SCOPED_TRACE("a: " + Trace(a.states));
    EXPECT_GE(std::count(a.states.begin(), a.states.end(), cl_FightCtrl::kStateRanged), 2);
    EXPECT_EQ(a.sim->GetValueFloat("Duel"), 5.0f);
    EXPECT_FLOAT_EQ(house->GetHP(), floor);
    EXPECT_FALSE(house->GetState(STATE_DEAD));
    for (int i = 0; i < 5; ++i) Turn();
    EXPECT_EQ(house->GetFightCtrl(), nullptr);
  }
}

// A script's animation on a person: its length while the person stands, 0 and nothing played
// while it walks.
TEST_F(SampleDuel, PlayingAnAnimationOnAWalkingPersonGivesNothing) {
  ASSERT_NE(StartSample(79), nullptr);
  cl_Sim* sim = Person(kRoad, 0);
  ASSERT_NE(sim, nullptr);
  auto length = [&]() {
    // Playing an animation changes the world: a script does it inside the simulation step.
    yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->EnterSimulation();
    cl_SmartPointer<cl_LuaScript> script =
        yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->StartStringScript(
            "function probe() return CPlayAnimation(\"\", \"hit\") end", "probe",
            sim->GetScriptContext(), nullptr);
    yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->LeaveSimulation();
    yarvo::services::cl_Variant value;
    float seconds = -1.0f;
    if (!script || !script->GetReturnValue(value) || !value.GetFloat(seconds)) return -1.0f;
    return seconds;
  };
  EXPECT_FLOAT_EQ(length(), 0.7f);
  cl_SmartPointer<yarvo::playcore::cl_Position> spot = new yarvo::playcore::cl_Position();
  spot->SetPosition(kRoad + cl_Vector3(400, 0, 0));
  spot->SetMoveAreaID(m_pWorld->GetTerrainID());
  ASSERT_TRUE(sim->MoveTo(nullptr, nullptr, spot, EN_SIMMOVESPEED_WALK, "Walk", false, 0.0f,
                          nullptr, false, false));
  for (int i = 0; i < 50 && !sim->IsMoving(); ++i) Turn();
  ASSERT_TRUE(sim->IsMoving());
  EXPECT_FLOAT_EQ(length(), 0.0f);
}

}  // namespace
}  // namespace sampleduetest
