/*
 * Exercises a game object through its two regular beats, the five-minute ping and the physics
 * event, and through the measures, move orders and scripts it is asked to run. The ping counts
 * down repeat timers and ends battles that are no longer valid. The physics event uses up
 * animation time, passes projectile hits to the fight control and drops that control when its
 * fight is over. Doubles for the battle and fight controls note what the object asks of them.
 * Measure lookups and the battle control's create function are shared between tests, so the
 * fixtures reset them around each one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "ObjectWorldFixture.h"
#include "StalledScriptMgr.h"
#include "kernel/Core.h"
#include "orvelgameobjects/BattleCtrl.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/Projectile.h"
#include "orvelgameobjects/ScriptCallEvent.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/Lookup.h"
#include "playcore/Measure.h"
#include "playcore/Position.h"
#include "playcore/ScriptRunContext.h"
#include "playcore/SimCommands.h"
#include "services/Log.h"
#include "services/Variant.h"
#include "shellkit/LuaScript.h"
#include "shellkit/LuaScriptMgr.h"

namespace objtest {

namespace {

using yarvo::services::cl_LogCapture;
using yarvo::services::cl_Variant;

// An empty channel matches every channel, while the text need only contain the given part. One
// matching record is enough.
bool Logged(cl_LogCapture const& log, std::string const& channel, std::string const& part) {
  for (auto const& record : log.GetRecords()) {
    if ((channel.empty() || record.m_Channel == channel) &&
        record.m_Text.find(part) != std::string::npos)
      return true;
  }
  return false;
}

// A fight control that reports what the test sets and notes every hit it is asked to apply.
class cl_NotingFightCtrl : public cl_FightCtrl {
 public:
  // Hands back the preset result without any fighting, so a test decides how the fight stands. The
  // counter shows how often the object drove its control.
  en_FightResult ProcessUpdate(float /*elapsed*/) override {
    ++m_Updates;
    return m_Result;
  }
  // Keeps the three values just as the object passed them and reports the hit as applied.
  bool ApplyDamageToTarget(float damage, int attackAnim, float attackLength) override {
    m_Hits.push_back({damage, attackAnim, attackLength});
    return true;
  }
  struct st_Hit {
    float damage;
    int anim;
    float length;
    // Lets whole hits, and vectors of them, be compared in one expectation.
    bool operator==(st_Hit const&) const = default;
  };
  en_FightResult m_Result = EN_FIGHT_GOES_ON;
  int m_Updates = 0;
  std::vector<st_Hit> m_Hits;
};

// An object whose fight control, projectiles and animation a test sets.
class cl_Fighter : public cl_OrvelObject {
 public:
  // The setters write the members directly, so a test can put the object in the middle of a fight
  // or an animation without playing out what leads there.
  void SetFightCtrl(cl_FightCtrl* control) { m_spFightCtrl = control; }
  void AddProjectile(i_Projectile* projectile) { m_Projectiles.emplace_back(projectile); }
  void SetAnimation(int index, float left) {
    m_iCurrentAnim = index;
    m_fCurrentAnimTime = left;
  }
  // Stores an ID, not a pointer; BattleGetNextEnemy later turns it into the enemy.
  void SetBattleTarget(int id) { m_iBattleTargetID = id; }
};

class ObjectPingsTest : public ObjectWorldFixture {
 protected:
  // The lookup is cleared after the tables are loaded, so measure names and interrupt values are
  // read from this database.
  void SetUp() override {
    Open(ReadData("db/Measures.sql") + ReadData("db/State.sql"));
    yarvo::playcore::lookup::measure::Clear();
  }
  void TearDown() override {
    // The create function is a static of the class and would carry a test's double, or its null,
    // into the next test. It is put back before the base fixture takes the world down.
    cl_BattleCtrl::m_cs.m_CreateFunc = m_MakeBattleCtrl;
    yarvo::playcore::lookup::measure::Clear();
    ObjectWorldFixture::TearDown();
  }
  // The build's own battle control, which a test may swap for a double or take away.
  yarvo::fn_CreateInstance const m_MakeBattleCtrl = cl_BattleCtrl::m_cs.m_CreateFunc;
  // The world's hold on the attached object is what keeps the returned plain pointer valid, since
  // the smart pointer passed in ends with the call.
  template <class T>
  T* Enter(cl_SmartPointer<T> object) {
    object->Init(m_spWorld, nullptr);
    m_spWorld->AttachObject(*object);
    return object;
  }
};

// Each ping takes five minutes off, and a timer goes when it falls below 0, not when it reaches
// it. From 10 it reads 5, then 0, then is gone; from 3 the first ping would give -2, so it is gone
// at once.
TEST_F(ObjectPingsTest, RepeatTimersLoseFiveMinutesAPingAndGoBelowZero) {
  struct st_Case {
    int minutes;
    std::vector<int> afterEachPing;  // -1: gone
  } const cases[] = {
      {10, {5, 0, -1}},
      {5, {0, -1}},
      {3, {-1}},
      {0, {-1}},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.minutes);
    cl_OrvelObject* object = Make();
    EXPECT_TRUE(object->ReadyToRepeat("_MRT_12"));
    EXPECT_TRUE(object->SetRepeatTimer("_MRT_12", c.minutes));
    // This holds for the case of 0 minutes too: a timer that stands at 0 still blocks until a ping
    // removes it.
    EXPECT_FALSE(object->ReadyToRepeat("_MRT_12"));
    for (int left : c.afterEachPing) {
      object->Ping5Minutes();
      EXPECT_EQ(object->GetRepeatTimer("_MRT_12"), left);
      // The total stays at the minutes first set while the timer runs down, and reads -1 together
      // with the timer once that is gone.
      EXPECT_EQ(object->GetRepeatTimerTotal("_MRT_12"), left == -1 ? -1 : c.minutes);
    }
    EXPECT_TRUE(object->ReadyToRepeat("_MRT_12"));
  }
}

// The world's battle control of a later part of the game, as a double made by its class name:
// it holds the battles it is told are valid and notes what it is asked.
class cl_BattleCtrlDouble : public cl_BattleCtrl {
 public:
  // Counting the calls shows whether the world makes one control and keeps it or makes a new one
  // for each question.
  bool Init(cl_OrvelWorld* world) override {
    ++ms_Inits;
    m_pWorld = world;
    return true;
  }
  // The ID is noted before the answer, so a test can tell a battle that was asked about and found
  // valid from one that was never asked about.
  bool IsValidBattle(int battleID) override {
    ms_Asked.push_back(battleID);
    return ms_Valid.count(battleID) > 0;
  }
  bool TerminateBattle(int battleID) override {
    ms_Terminated.push_back(battleID);
    return true;
  }
  cl_OrvelWorld* m_pWorld = nullptr;
  // Static because the world makes the instance itself: a test can fill in the valid battles
  // before any control exists and read the notes without reaching for it.
  static inline int ms_Inits = 0;
  static inline std::set<int> ms_Valid;
  static inline std::vector<int> ms_Asked;
  static inline std::vector<int> ms_Terminated;
};
// Has the plain function form the class's create function needs, so its address can be put in that
// place.
yarvo::cl_Root* MakeBattleCtrlDouble() { return new cl_BattleCtrlDouble(); }

// Battles above 0 that the battle control no longer holds valid end at the five-minute ping;
// without a battle control in the build the ping goes on as before.
TEST_F(ObjectPingsTest, AnInvalidBattleEndsAtTheFiveMinutePing) {
  cl_BattleCtrlDouble::ms_Inits = 0;
  cl_BattleCtrlDouble::ms_Valid = {4};
  struct st_Case {
    int battle;
    std::vector<int> asked;
    std::vector<int> terminated;
  } const cases[] = {
      {7, {7}, {7}},  // gone: ended
      {4, {4}, {}},   // still on
      {0, {}, {}},    // not a battle the control holds
      {-1, {}, {}},   // in no battle
  };
  // Set before the first ping, because the world makes its control when one is asked for and then
  // keeps it.
  cl_BattleCtrl::m_cs.m_CreateFunc = &MakeBattleCtrlDouble;
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.battle);
    // The notes are static and would otherwise add up over the cases.
    cl_BattleCtrlDouble::ms_Asked.clear();
    cl_BattleCtrlDouble::ms_Terminated.clear();
    cl_OrvelObject* object = Make();
    object->SetBattleID(c.battle);
    // The timer is there to show that the ping does the rest of its work whatever happens to the
    // battle: it must go from 10 to 5 in every case.
    object->SetRepeatTimer("_MRT_3", 10);
    object->Ping5Minutes();
    EXPECT_EQ(cl_BattleCtrlDouble::ms_Asked, c.asked);
    EXPECT_EQ(cl_BattleCtrlDouble::ms_Terminated, c.terminated);
    EXPECT_EQ(object->GetRepeatTimer("_MRT_3"), 5);
  }
  // One battle control for the world, bound to it.
  auto* battles = yarvo::DynamicCast<cl_BattleCtrlDouble>(m_spWorld->GetBattleCtrl());
  ASSERT_NE(battles, nullptr);
  EXPECT_EQ(battles->m_pWorld, m_spWorld.Get());
  // Four objects have been pinged by now, and one Init shows they all shared the same control.
  EXPECT_EQ(cl_BattleCtrlDouble::ms_Inits, 1);
  cl_BattleCtrl::m_cs.m_CreateFunc = nullptr;

  // A world of a build without battle control.
  m_spWorld->Exit();
  m_spWorld = new cl_OrvelWorld();
  m_spWorld->SetRenderable(false);
  ASSERT_TRUE(m_spWorld->Init());
  cl_BattleCtrlDouble::ms_Terminated.clear();
  cl_OrvelObject* object = Make();
  // Battle 7 is the one that was ended above. Here nothing is there to ask, so nothing is
  // terminated, and the timer still loses its five minutes.
  object->SetBattleID(7);
  object->SetRepeatTimer("_MRT_3", 10);
  object->Ping5Minutes();
  EXPECT_EQ(m_spWorld->GetBattleCtrl(), nullptr);
  EXPECT_TRUE(cl_BattleCtrlDouble::ms_Terminated.empty());
  EXPECT_EQ(object->GetRepeatTimer("_MRT_3"), 5);
}

// Two timers can hold a measure back, one for the measure and one for the measure on a certain
// target. The measure's own is asked first, and the target's counts only when that one is missing
// or at 0.
TEST_F(ObjectPingsTest, MeasureRepeatAsksTheMeasuresTimerThenTheTargetsOne) {
  cl_OrvelObject* object = Make();
  cl_OrvelObject* target = Make();
  yarvo::kernel::cl_String name = "untouched";
  // Measure 0 has no timer name; the call fails and leaves the caller's string alone.
  EXPECT_FALSE(cl_OrvelWorld::GetMeasureRepeatTimerName(0, target, name));
  EXPECT_STREQ(name.GetBuffer(), "untouched");
  ASSERT_TRUE(cl_OrvelWorld::GetMeasureRepeatTimerName(12, nullptr, name));
  EXPECT_STREQ(name.GetBuffer(), "_MRT_12");
  // A fixed ID makes the target's part of the timer name predictable.
  target->SetID(4711);
  ASSERT_TRUE(cl_OrvelWorld::GetMeasureRepeatTimerName(12, target, name));
  EXPECT_STREQ(name.GetBuffer(), "_MRT_12_4711");

  // A value no timer would give, so that a write to the total shows up.
  int total = -5;
  EXPECT_EQ(object->GetMeasureRepeat(12, total, target, false), 0);
  object->SetRepeatTimer("_MRT_12_4711", 20);
  EXPECT_EQ(object->GetMeasureRepeat(12, total, target, false), 20);
  EXPECT_EQ(total, -5);  // the target's timer leaves the total as it was
  EXPECT_EQ(object->GetMeasureRepeat(12, total, nullptr, false), 0);
  object->SetRepeatTimer("_MRT_12", 10);
  // The ping takes the measure's timer from 10 to 5 and the target's from 20 to 15. The answer is
  // 5, the measure's own, although the target's wait is longer, and this time the total is filled
  // in with the 10 first set.
  object->Ping5Minutes();
  EXPECT_EQ(object->GetMeasureRepeat(12, total, target, false), 5);
  EXPECT_EQ(total, 10);
  // A measure timer at 0 frees the measure; the target's timer decides then.
  object->Ping5Minutes();
  EXPECT_EQ(object->GetRepeatTimer("_MRT_12"), 0);
  EXPECT_EQ(object->GetMeasureRepeat(12, total, nullptr, false), 0);
  EXPECT_EQ(object->GetMeasureRepeat(12, total, target, false), 10);
}

// The numbers beside the cases are interrupt values. A ban on starting lets 85 through but not 84,
// and a ban on attaching lets 70 through but not 10, so the two bans have different limits.
TEST_F(ObjectPingsTest, StatesThatForbidMeasuresLetOnlyHighInterruptValuesThrough) {
  using yarvo::playcore::lookup::measure::Name2ID;
  cl_OrvelObject* object = Make();
  struct st_Case {
    char const* measure;  // a measure of the sample world
    bool start, attach;   // while a state forbids it
  } const cases[] = {
      {"Flee", true, true},          // 85
      {"CallForHelp", false, true},  // 84
      {"Treat", false, true},        // 70
      {"Walk", false, false},        // 10
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.measure);
    int const id = Name2ID(c.measure);
    ASSERT_GT(id, 0);
    // Checked first with no state set, so a refusal further down can be put down to the states and
    // not to the measure.
    EXPECT_TRUE(object->CanStartMeasure(id));
    EXPECT_TRUE(object->CanAttachMeasure(id, nullptr));
  }
  object->SetStateImpact(STATE_UNCONSCIOUS, "no_measure_start");
  // The mixed case is deliberate: the impact must still take hold under this spelling, as the
  // refused "Walk" shows.
  object->SetStateImpact(STATE_CAPTURED, "No_Measure_Attach");
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.measure);
    EXPECT_EQ(object->CanStartMeasure(Name2ID(c.measure)), c.start);
    EXPECT_EQ(object->CanAttachMeasure(Name2ID(c.measure), nullptr), c.attach);
  }
  // An unknown measure has no interrupt value.
  EXPECT_FALSE(object->CanStartMeasure(999));

  object->ClearStateImpact(STATE_CAPTURED, "no_measure_attach");
  // Dying is stricter than the impacts above: it refuses even "Flee", the measure that passed both
  // bans.
  object->SetState(STATE_DYING, true);
  EXPECT_FALSE(object->CanAttachMeasure(Name2ID("Flee"), nullptr));
  // An object that was never put into a world refuses both, whatever the interrupt value.
  EXPECT_FALSE(cl_OrvelObject().CanStartMeasure(Name2ID("Flee")));
  EXPECT_FALSE(cl_OrvelObject().CanAttachMeasure(Name2ID("Flee"), nullptr));
}

// The lowest flag bit chooses "Run" over "Walk" and the next one marks a group, which sets the
// member count to 2. Flags 3 therefore mean running in a group. A destination ID other than 0 wins
// over the point, which is set in every case.
TEST_F(ObjectPingsTest, AMoveOrderStartsWalkOrRunTowardsAPointOrAnObject) {
  UseDataPackScripts();
  cl_OrvelObject* goal = Make();
  struct st_Case {
    char const* what;
    unsigned char flags;
    int destination;  // 0: the point
    char const* measure;
    float members;  // "_MEMBER_CNT", 0.0 when unset
  } const cases[] = {
      {"walk to a point", 0, 0, "Walk", 0.0f},
      {"run to a point", 1, 0, "Run", 0.0f},
      {"walk to an object in a group", 2, goal->GetID(), "Walk", 2.0f},
      {"run in a group", 3, 0, "Run", 2.0f},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    // A new mover for each case, so the measure found afterwards can only come from this order.
    cl_OrvelObject* mover = Make();
    yarvo::playcore::cl_SimMoveCommand move;
    move.SetDestination(10.0f, 0.0f, 20.0f);
    move.SetMoveAreaID(7);
    move.SetDestObjectID(c.destination);
    move.SetFlags(c.flags);
    EXPECT_TRUE(mover->ProcessCommand(move));
    yarvo::playcore::cl_Measure* measure = mover->GetInitMeasure();
    ASSERT_NE(measure, nullptr);
    EXPECT_STREQ(measure->GetMeasureName().GetBuffer(), c.measure);
    // Starts at 0 and keeps that value when the measure has no such entry, which is what the cases
    // without a group expect.
    float members = 0.0f;
    measure->GetDataFloat("_MEMBER_CNT", members);
    EXPECT_EQ(members, c.members);
    // The goal reaches the measure under one alias in two forms: the object itself, or a position
    // that carries the point and its move area.
    yarvo::kernel::cl_Serializeable* destination = measure->GetAlias("Destination");
    if (c.destination) {
      EXPECT_EQ(destination, goal);
    } else {
      auto* point = yarvo::DynamicCast<yarvo::playcore::cl_Position>(destination);
      ASSERT_NE(point, nullptr);
      EXPECT_EQ(point->GetPosition().z, 20.0f);
      EXPECT_EQ(point->GetMoveAreaID(), 7);
    }
  }
  yarvo::playcore::cl_SimMoveCommand move;
  EXPECT_FALSE(cl_OrvelObject().ProcessCommand(move));  // no world
}

class MoveWithoutMeasuresTest : public ObjectWorldFixture {
 protected:
  void SetUp() override {
    // The table exists but has no rows, so a look-up of "Walk" runs normally and finds nothing.
    Open("CREATE TABLE Measures (id INTEGER PRIMARY KEY, name TEXT, interruptvalue INTEGER);");
    yarvo::playcore::lookup::measure::Clear();
  }
  void TearDown() override {
    yarvo::playcore::lookup::measure::Clear();
    ObjectWorldFixture::TearDown();
  }
};

TEST_F(MoveWithoutMeasuresTest, AMoveWhoseMeasureCannotBeHadIsUsedUp) {
  cl_OrvelObject* mover = Make();
  yarvo::playcore::cl_SimMoveCommand move;
  // True means the order was dealt with, not that a measure began: no first or current measure is
  // there afterwards.
  EXPECT_TRUE(mover->ProcessCommand(move));
  EXPECT_EQ(mover->GetInitMeasure(), nullptr);
  EXPECT_EQ(mover->GetCurrentMeasure(), nullptr);
}

// The elapsed time is taken from what is left, and the animation ends below 0. Thus 0.5 - 0.6 ends
// it and gives -1, while 0.5 - 0.5 leaves it at 3. A time of 0 at the start means the animation is
// not counted down at all.
TEST_F(ObjectPingsTest, AnAnimationEndsOnceItsTimeIsUsedUp) {
  struct st_Case {
    float left, elapsed;
    int anim;
  } const cases[] = {
      {0.5f, 0.6f, -1},
      {0.5f, 0.4f, 3},
      {0.5f, 0.5f, 3},  // exactly used up: not below 0
      {0.0f, 1.0f, 3},  // not timed
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << " - " << c.elapsed);
    auto* object = Enter<cl_Fighter>(new cl_Fighter());
    object->SetAnimation(3, c.left);
    object->ProcessPhysicsEvent(1.0f, c.elapsed);
    float length = 0.0f;
    EXPECT_EQ(object->GetCurrentRunningAnim(length), c.anim);
  }
}

// The projectiles are handled in the order they were added: unlaunched, hit, thrown, flying. The
// first event removes two and leaves two, the second removes the thrown one, and the one still in
// flight stays until its time is up.
TEST_F(ObjectPingsTest, AtMostTwoProjectilesGoAFrameAndAHitCarriesItsPayload) {
  auto* shooter = Enter<cl_Fighter>(new cl_Fighter());
  auto* target = Make();
  target->SetPosition({0.0f, 0.0f, 100000.0f});  // far: a flight outlives its 10 s
  cl_SmartPointer<cl_NotingFightCtrl> fight = new cl_NotingFightCtrl();
  shooter->SetFightCtrl(fight);
  // Launches from the shooter to the far target and checks that Init gives a time above 0, then
  // sets the damage the projectile will carry.
  auto launched = [&](i_Projectile* projectile, float payload) {
    EXPECT_GT(projectile->Init(shooter, target, "ball.nif", 10.0f, 0.1f, {}), 0.0f);
    projectile->SetPayload(payload);
    return projectile;
  };
  cl_SmartPointer<i_Projectile> unlaunched = new cl_Cannonball();  // never initialised: invalid
  cl_SmartPointer<i_Projectile> hit = launched(new cl_Cannonball(), 8.0f);
  cl_SmartPointer<i_Projectile> thrown = launched(new i_Projectile(), 3.0f);
  cl_SmartPointer<i_Projectile> flying = launched(new cl_Cannonball(), 5.0f);
  // Both are marked as having struck before the shooter gets them, so its next physics events find
  // hits waiting.
  hit->Impact();
  thrown->Impact();
  for (i_Projectile* p : {unlaunched.Get(), hit.Get(), thrown.Get(), flying.Get()})
    shooter->AddProjectile(p);

  shooter->ProcessPhysicsEvent(0.0f, 0.1f);
  EXPECT_EQ(shooter->GetProjectiles().size(), 2u);
  EXPECT_TRUE(unlaunched->cl_SimObject::IsDestroyed());
  EXPECT_TRUE(hit->cl_SimObject::IsDestroyed());
  // There is one hit although two projectiles went: the unlaunched one leaves without damage. The
  // 8 is the cannonball's payload, and 4 is the attack animation a cannonball reports; the plain
  // projectile below reports 3.
  EXPECT_EQ(fight->m_Hits, (std::vector<cl_NotingFightCtrl::st_Hit>{{8.0f, 4, 1.0f}}));

  shooter->ProcessPhysicsEvent(0.1f, 0.1f);
  EXPECT_EQ(shooter->GetProjectiles().size(), 1u);
  EXPECT_EQ(fight->m_Hits.back(), (cl_NotingFightCtrl::st_Hit{3.0f, 3, 1.0f}));

  // One still flying stays; once its lifetime has run out it goes without damage.
  shooter->ProcessPhysicsEvent(0.2f, 0.1f);
  EXPECT_EQ(shooter->GetProjectiles().size(), 1u);
  // The projectile is driven directly here. The 10 seconds use up its lifetime before it can reach
  // the target, so the shooter removes it next time and the number of hits stays at two.
  flying->ProcessPhysicsEvent(0.3f, 10.0f);
  EXPECT_TRUE(flying->IsDestroyed());
  shooter->ProcessPhysicsEvent(0.3f, 0.1f);
  EXPECT_TRUE(shooter->GetProjectiles().empty());
  EXPECT_EQ(fight->m_Hits.size(), 2u);

  // An invalid projectile alone waits for others behind it.
  cl_SmartPointer<i_Projectile> alone = new cl_Cannonball();
  shooter->AddProjectile(alone);
  shooter->ProcessPhysicsEvent(0.4f, 0.1f);
  EXPECT_EQ(shooter->GetProjectiles().size(), 1u);
}

// The control is dropped when its update reports no fight or its state is the ended one, unless
// another enemy is known. The enemy row has the same result and state as the row that loses its
// control, so the enemy alone makes the difference.
TEST_F(ObjectPingsTest, AFightControlGoesWhenTheFightIsOverAndNoEnemyIsLeft) {
  struct st_Case {
    char const* what;
    en_FightResult result;
    unsigned state;
    bool enemy;
    bool kept;
  } const cases[] = {
      {"fight goes on", EN_FIGHT_GOES_ON, 0, false, true},
      {"no fight, no enemy", EN_FIGHT_NONE, 0, false, false},
      {"end state 11", EN_FIGHT_GOES_ON, cl_FightCtrl::kStateEnded, false, false},
      {"approaching", EN_FIGHT_GOES_ON, cl_FightCtrl::kStateApproach, false, true},
      {"no fight, a next enemy", EN_FIGHT_NONE, 0, true, true},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    auto* fighter = Enter<cl_Fighter>(new cl_Fighter());
    cl_OrvelObject* enemy = Make();
    cl_SmartPointer<cl_NotingFightCtrl> fight = new cl_NotingFightCtrl();
    fight->m_Result = c.result;
    ASSERT_TRUE(fight->Init(fighter));
    fight->SetState(c.state);
    // SetState alone is not enough: without this call the physics event would meet the control in
    // its old state.
    fight->Update();  // the state change takes effect
    ASSERT_EQ(fight->GetState(), c.state);
    fighter->SetFightCtrl(fight);
    if (c.enemy) fighter->SetBattleTarget(enemy->GetID());
    fighter->ProcessPhysicsEvent(0.0f, 0.1f);
    // The control gets its one update even in the cases where the object lets go of it in the same
    // event.
    EXPECT_EQ(fight->m_Updates, 1);
    EXPECT_EQ(fighter->GetFightCtrl() != nullptr, c.kept);
    // The remembered enemy is handed out once.
    EXPECT_EQ(fighter->BattleGetNextEnemy(0), nullptr);
  }

  // Fighting without a fight control ends the battle.
  auto* fighter = Enter<cl_Fighter>(new cl_Fighter());
  // A fighter that never got a control but is marked as fighting in battle 3. One physics event
  // must clear both the state and the battle, with -1 standing for no battle.
  fighter->SetState(STATE_FIGHTING, true);
  fighter->SetBattleID(3);
  fighter->ProcessPhysicsEvent(0.0f, 0.1f);
  EXPECT_FALSE(fighter->GetState(STATE_FIGHTING));
  EXPECT_EQ(fighter->GetBattleID(), -1);
}

// The second call must return the same pointer, because data kept with the context would be lost
// if each call made a new one. The context and the object also share one data holder, and another
// object has a different one.
TEST_F(ObjectPingsTest, TheScriptContextIsMadeOnceWithTheObjectAndItsHolder) {
  cl_OrvelObject* object = Make();
  yarvo::playcore::cl_ScriptRunContext* context = object->GetScriptContext();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(object->GetScriptContext(), context);
  EXPECT_EQ(context->GetObject(), object);
  EXPECT_NE(object->GetAliasDataHolder(), nullptr);
  EXPECT_EQ(context->GetDataHolder(), object->GetAliasDataHolder());
  EXPECT_EQ(Make()->GetAliasDataHolder() != object->GetAliasDataHolder(), true);
}

// Removal needs both the kind and the name to match, and it takes every match: a and b go
// together, c stays for its kind and d for its name.
TEST_F(ObjectPingsTest, ScriptCallbacksGoByKindAndName) {
  cl_OrvelObject* object = Make();
  auto call = [&](char const* name, cl_ScriptCallEvent::en_Kind kind) {
    cl_SmartPointer<cl_ScriptCallEvent> event = new cl_ScriptCallEvent(*m_spWorld, name, kind);
    object->AddScriptCallback(event);
    return event;
  };
  cl_SmartPointer<cl_ScriptCallEvent> a = call("watch", cl_ScriptCallEvent::EN_KIND_STATE_CHANGE);
  cl_SmartPointer<cl_ScriptCallEvent> b = call("watch", cl_ScriptCallEvent::EN_KIND_STATE_CHANGE);
  cl_SmartPointer<cl_ScriptCallEvent> c = call("watch", cl_ScriptCallEvent::EN_KIND_DELAYED);
  cl_SmartPointer<cl_ScriptCallEvent> d = call("other", cl_ScriptCallEvent::EN_KIND_STATE_CHANGE);
  // One reference is the test's and the other the object's, so a count of 1 later means the object
  // has let go and 2 means it still holds the callback.
  EXPECT_EQ(a->GetRefCnt(), 2);
  object->RemoveScriptCallback(cl_ScriptCallEvent::EN_KIND_STATE_CHANGE, "watch");
  EXPECT_EQ(a->GetRefCnt(), 1);
  EXPECT_EQ(b->GetRefCnt(), 1);
  EXPECT_EQ(c->GetRefCnt(), 2);
  EXPECT_EQ(d->GetRefCnt(), 2);
}

// ---- scripts run for an object

constexpr char kObjectScript[] = R"(
function Answer(a, b)
  return (a or 0) + (b or 0)
end
function Greeting()
  return "hello"
end
function Fail()
  local missing = nil
  missing()
end
)";

// A script manager that finds functions but cannot start any.
class ObjectScriptsTest : public ObjectPingsTest {
 protected:
  void SetUp() override {
    ObjectPingsTest::SetUp();
    std::filesystem::create_directories(m_Folder / "scripts" / "Test");
    // The script is written out before the manager is made again, so the new instance starts with
    // the file in place.
    std::ofstream(m_Folder / "scripts" / "Test" / "Object.lua") << kObjectScript;
    // The manager is a single shared instance; without this the test would go on with one that an
    // earlier test had used.
    yarvo::shellkit::cl_LuaScriptMgr::DestroyInstance();
    Use(yarvo::shellkit::cl_LuaScriptMgr::GetInstance());
  }
  void TearDown() override {
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    // The node is looked up first because a test may have put another manager in its place or left
    // none. It goes before the base teardown, so that no later test finds it under this name.
    if (core->FindNode("\\ScriptMgr")) core->UnregisterNode("\\ScriptMgr");
    ObjectPingsTest::TearDown();
  }
  // The object finds its script manager by this node name, so changing the node changes the
  // manager it runs on. The name is freed before it is given to the new one.
  void Use(yarvo::shellkit::cl_LuaScriptMgr* scripts) {
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    if (core->FindNode("\\ScriptMgr")) core->UnregisterNode("\\ScriptMgr");
    core->RegisterNode(*scripts, "\\ScriptMgr");
  }
};

TEST_F(ObjectScriptsTest, RunningAScriptReportsWhatHappenedAndLogsEveryFailure) {
  cl_OrvelObject* object = Make();
  // An empty text means that the case makes no claim about the log. A script that cannot be found
  // or lies outside the folder logs on the plain channel, while an error raised inside the script
  // logs on the one that begins with "Orvel-".
  struct st_Case {
    char const* what;
    char const* file;
    char const* function;
    bool result;
    char const* channel;  // of the logged line; none for "" text
    char const* logged;
  } const cases[] = {
      {"a result", "Test/Object.lua", "Answer", true, "", ""},
      {"a missing function", "Test/Object.lua", "Absent", false,
       "cl_OrvelObject::RunScriptUnscheduled",
       "failed Calling Absent in scriptfile Test/Object.lua"},
      {"an error in the script", "Test/Object.lua", "Fail", false,
       "Orvel-cl_OrvelObject::RunScriptUnscheduled", "Error executing function Fail"},
      {"a file outside the scripts folder", "../db/Object.lua", "Answer", false,
       "cl_OrvelObject::RunScriptUnscheduled",
       "the script file ../db/Object.lua leaves the scripts folder"},
      {"no file", "", "Answer", false, "", ""},
      {"no function", "Test/Object.lua", "", false, "", ""},
  };
  // Answer adds its two arguments, so 40 + 2 must come back as 42. The other functions and the
  // failing cases are handed the same list and ignore it.
  std::vector<cl_Variant> const arguments{cl_Variant(40), cl_Variant(2)};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh capture for each case, so that a line logged by an earlier case cannot satisfy this
    // one.
    cl_LogCapture log;
    cl_Variant result;
    EXPECT_EQ(object->RunScriptUnscheduled(c.file, c.function, &arguments, &result), c.result);
    if (*c.logged) {
      EXPECT_TRUE(Logged(log, c.channel, c.logged));
    }
    if (c.result) {
      float value = 0.0f;
      EXPECT_TRUE(result.GetFloat(value));
      EXPECT_EQ(value, 42.0f);
    }
  }
  // Without arguments or a place for the result.
  EXPECT_TRUE(object->RunScriptUnscheduled("Test/Object.lua", "Answer", nullptr, nullptr));

  // The scheduled form gives the script itself; its failures log on its own channels.
  cl_Variant text;
  cl_SmartPointer<yarvo::shellkit::cl_LuaScript> script =
      object->RunScriptScheduled("Test/Object.lua", "Greeting", nullptr, &text,
                                 yarvo::shellkit::i_Script::EN_SCHEDULE_UNSCHEDULED);
  ASSERT_NE(script, nullptr);
  // The script runs with the object's script context as its "this", the same one GetScriptContext
  // hands out.
  EXPECT_EQ(script->GetThis(), object->GetScriptContext());
  yarvo::kernel::cl_String greeting;
  EXPECT_TRUE(text.GetString(greeting));
  EXPECT_STREQ(greeting.GetBuffer(), "hello");
  cl_LogCapture log;
  // A failure gives null instead of a script, both for a function that is not there and for one
  // that breaks off while running, so a caller has to check before using it.
  EXPECT_EQ(object->RunScriptScheduled("Test/Object.lua", "Absent", nullptr, nullptr,
                                       yarvo::shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME),
            nullptr);
  EXPECT_TRUE(Logged(log, "cl_OrvelObject::RunScriptScheduled",
                     "failed calling Absent in scriptfile Test/Object.lua"));
  EXPECT_EQ(object->RunScriptScheduled("Test/Object.lua", "Fail", nullptr, nullptr,
                                       yarvo::shellkit::i_Script::EN_SCHEDULE_UNSCHEDULED),
            nullptr);
  EXPECT_TRUE(
      Logged(log, "Orvel-cl_OrvelObject::RunScriptScheduled", "Error executing function Fail"));
}

// Covers the step between finding a function and running it: the manager in use here cannot start
// one. The unscheduled form must answer false and the scheduled one null, each with a line on its
// own channel.
TEST_F(ObjectScriptsTest, AScriptThatCannotBeStartedIsAFailure) {
  cl_OrvelObject* object = Make();
  cl_SmartPointer<cl_StalledScriptMgr> stalled = new cl_StalledScriptMgr();
  ASSERT_TRUE(stalled->Init());
  // Replaces the manager that SetUp registered. The object needs no change, because it goes by the
  // node name.
  Use(stalled);
  cl_LogCapture log;
  EXPECT_FALSE(object->RunScriptUnscheduled("Test/Object.lua", "Answer", nullptr, nullptr));
  EXPECT_TRUE(
      Logged(log, "cl_OrvelObject::RunScriptUnscheduled", "Unable to start function Answer"));
  EXPECT_EQ(object->RunScriptScheduled("Test/Object.lua", "Answer", nullptr, nullptr,
                                       yarvo::shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME),
            nullptr);
  EXPECT_TRUE(Logged(log, "cl_OrvelObject::RunScriptScheduled", "Unable to start function Answer"));
  stalled->Exit();
}

}  // namespace
}  // namespace objtest
