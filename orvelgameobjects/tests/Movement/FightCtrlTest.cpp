// The fight controller's state machine, chases, hits and record, with fighters that fight through
// a probe behaviour a test sets (what to draw, how hard to strike, whether to strike at all), in a
// world of dynasties, sims and buildings. The messages travel through the world's router as the
// world time goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "DynastyFixture.h"
#include "ObjectWorldFixture.h"
#include "RecordStream.h"
#include "SimFixture.h"
#include "orvelgameobjects/BattleCtrl.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/FightBehavior.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/FightTask.h"
#include "orvelgameobjects/GLImpactHolder.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/Projectile.h"
#include "orvelgameobjects/Ship.h"
#include "orvelgameobjects/StatisticsCtrl.h"
#include "playcore/PlaycoreBinding.h"
#include "playcore/StateMachineMsgRouter.h"
#include "shellkit/LuaScript.h"
#include "shellkit/LuaScriptMgr.h"

namespace dynastytest {

using services::cl_Vector3;

// A fight behaviour whose answers a test sets and whose calls it counts.
class cl_ProbeFightBehavior : public i_FightBehavior {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_ProbeFightBehavior"; }
  char const* NameOfBaseClass() const override { return "i_FightBehavior"; }
  bool Init(cl_FightCtrl* controller) override {
    m_pFightCtrl = controller;
    m_pFightingObject = controller ? controller->GetFightingObject() : nullptr;
    m_bInitialised = m_pFightingObject != nullptr;
    return m_bInitialised;
  }
  int ChooseWeapon(cl_OrvelObject* /*target*/) override { return m_Weapon; }
  float DrawWeapon(int weaponID, st_WeaponValues& out) override {
    ++m_Draws;
    cl_FightCtrl::GetWeaponData(weaponID, out);
    return m_fDrawTime;
  }
  float UnDrawWeapon() override {
    ++m_Stows;
    return 0.0f;
  }
  float AttackMelee(int& anim, float& /*value*/, float& damage, float& length) override {
    ++m_Strikes;
    anim = 1;
    damage = m_fDamage;
    length = 0.5f;
    return 0.5f;
  }
  float AttackRanged(int& /*anim*/, float& /*damage*/,
                     cl_WeakPointer<i_Projectile>* projectile) override {
    ++m_Shots;
    if (projectile && m_spProjectile) *projectile = m_spProjectile.Get();
    return 1.0f;
  }
  float DefendMelee(cl_OrvelObject* /*attacker*/, int /*anim*/, float /*length*/, float /*value*/,
                    float& damage) override {
    damage *= m_fBlock;
    return 0.0f;
  }
  bool IsReadyToStrike() override { return m_bReady; }
  float GotHit(int /*attackAnim*/, int soundType, float damage, float /*length*/) override {
    m_Hits.push_back(damage);
    m_LastSound = soundType;
    return 0.0f;
  }
  void Win() override { ++m_Wins; }
  void Lose() override { ++m_Losses; }
  bool Update(float /*dt*/) override { return m_bUpdates; }

  int m_Weapon = 1;  // the dagger: melee, 5 damage
  float m_fDrawTime = 0.0f;
  float m_fDamage = 10.0f;
  float m_fBlock = 1.0f;
  bool m_bReady = true;
  bool m_bUpdates = true;
  cl_SmartPointer<i_Projectile> m_spProjectile;
  int m_Draws = 0, m_Stows = 0, m_Strikes = 0, m_Shots = 0, m_Wins = 0, m_Losses = 0,
      m_LastSound = 0;
  std::vector<float> m_Hits;
};
YARVO_IMPLEMENT_CLASS(cl_ProbeFightBehavior, i_FightBehavior, 0)

// The probe fighters that can get no fight control for now.
std::set<cl_OrvelObject const*>& Unarmed() {
  static std::set<cl_OrvelObject const*> unarmed;
  return unarmed;
}
void Arm(cl_OrvelObject& fighter, bool armed) {
  if (armed)
    Unarmed().erase(&fighter);
  else
    Unarmed().insert(&fighter);
}

// Makes its fight control with the probe behaviour whenever one is asked for.
template <class T>
class tc_ProbeFighter : public T {
 public:
  cl_FightCtrl* CreateFightCtrl() override {
    if (this->m_spFightCtrl || Unarmed().count(this)) return this->m_spFightCtrl;
    cl_SmartPointer<cl_FightCtrl> control = new cl_FightCtrl();
    this->m_spFightCtrl = control;
    if (!control->Init("cl_ProbeFightBehavior", this)) this->m_spFightCtrl = nullptr;
    return this->m_spFightCtrl;
  }
  ~tc_ProbeFighter() override { Arm(*this, true); }
  // Holds a control the test made.
  void Hold(cl_FightCtrl* control) { this->m_spFightCtrl = control; }
};

// A control that can lose its fight task, as a record without one comes back.
class cl_TasklessFightCtrl : public cl_FightCtrl {
 public:
  void DropTask() { m_spFightTask = nullptr; }
};

namespace {

constexpr uint32_t kPeaceful = 3;

class FightCtrlTest : public DynastyFixture {
 protected:
  std::string MoreSql() const override {
    return R"(
INSERT INTO State VALUES (6, 'unconscious', NULL);
INSERT INTO State VALUES (7, 'fighting', NULL);
INSERT INTO Impacts VALUES (3, 'Peaceful', 1, 1, 0.0, 0);
)" + objtest::ReadData("db/Weapons.sql");
  }
  void SetUp() override {
    playcore::lookup::ClearGameLookups();
    DynastyFixture::SetUp();
  }
  void TearDown() override {
    playcore::lookup::ClearGameLookups();
    DynastyFixture::TearDown();
  }

  template <class T = cl_OrvelObject>
  tc_ProbeFighter<T>* NewFighter(cl_Vector3 const& position = {}) {
    cl_SmartPointer<tc_ProbeFighter<T>> fighter = new tc_ProbeFighter<T>();
    fighter->Init(m_spWorld, nullptr);
    fighter->SetID(m_spWorld->GetNextObjectID());
    m_spWorld->AttachObject(*fighter);
    fighter->SetPosition(position);
    fighter->SetMaxHP(100.0f);
    m_Kept.push_back(fighter.Get());
    return fighter;
  }
  static cl_ProbeFightBehavior& Probe(cl_OrvelObject& fighter) {
    return *static_cast<cl_ProbeFightBehavior*>(fighter.CreateFightCtrl()->GetFightingBehavior());
  }
  // A fight task of `attacker` against `target`, engaged.
  cl_FightTask* Attack(cl_OrvelObject& attacker, cl_OrvelObject& target,
                       char const* style = "fight") {
    EXPECT_TRUE(attacker.Fight(nullptr, &target, style, "", nullptr));
    return attacker.GetFightCtrl() ? attacker.GetFightCtrl()->GetFightTask() : nullptr;
  }
  // `attacker` engages `target`, which has no fight control (and can get none until armed).
  cl_FightCtrl* EngageUnarmed(cl_OrvelObject& attacker, cl_OrvelObject& target,
                              en_FightStyle style) {
    cl_FightCtrl* control = attacker.CreateFightCtrl();
    cl_SmartPointer<cl_FightTask> task = new cl_FightTask();
    EXPECT_TRUE(task->Init(&attacker, nullptr, nullptr, nullptr));
    attacker.GetTaskManager()->AddTask(task);
    Arm(target, false);
    // The task refuses a target without a control, but keeps it: the controller takes it.
    EXPECT_FALSE(task->Start(&target, style));
    EXPECT_TRUE(control->EngageTarget(task));
    return control;
  }
  // One simulation step: the world time goes on, due messages arrive, each controller steps.
  void Step(std::vector<cl_OrvelObject*> const& fighters, float dt = 0.1f) {
    m_spWorld->SetTimeIndex(m_spWorld->GetTimeIndex() + dt);
    m_spWorld->GetStateMachineMsgRouter()->DeliverDelayedMessages();
    for (cl_OrvelObject* fighter : fighters) {
      if (cl_FightCtrl* control = fighter->GetFightCtrl())
        m_Results[fighter] = control->ProcessUpdate(dt);
    }
  }
  // The states a controller passes through while `steps` steps run.
  std::vector<unsigned> Trace(cl_OrvelObject& watched, std::vector<cl_OrvelObject*> const& fighters,
                              int steps) {
    std::vector<unsigned> states;
    for (int i = 0; i < steps; ++i) {
      Step(fighters);
      cl_FightCtrl* control = watched.GetFightCtrl();
      if (control && (states.empty() || states.back() != control->GetState()))
        states.push_back(control->GetState());
    }
    return states;
  }
  void WriteScript(char const* relative, char const* text) {
    std::filesystem::path const file = m_Root / "data" / "scripts" / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
    shellkit::cl_LuaScriptMgr::DestroyInstance();
    shellkit::cl_LuaScriptMgr* scripts = shellkit::cl_LuaScriptMgr::GetInstance();
    scripts->RegisterBinding("playcore", &playcore::RegisterPlaycoreBinding);
    kernel::cl_Core::GetInstance()->RegisterNode(*scripts, "\\ScriptMgr");
  }

  std::map<cl_OrvelObject*, en_FightResult> m_Results;
};

// ---- engaging and the course of a fight ----

TEST_F(FightCtrlTest, AFightDrawsApproachesStrikesAndEndsWithTheWinnerAndTheLoserInEleven) {
  // A melee weapon reaches no farther than the mover's precision: fighters that do not move
  // strike from where they stand.
  // As the attack measure does: the battle first, then the fight.
  auto* a = NewFighter();
  auto* b = NewFighter();
  ASSERT_GE(a->BattleJoin(b, false, false), 0);
  ASSERT_NE(Attack(*a, *b), nullptr);
  cl_FightCtrl* mine = a->GetFightCtrl();
  EXPECT_EQ(mine->GetStatus(), EN_FIGHT_GOES_ON);
  EXPECT_EQ(mine->GetCurrentTargetID(), b->GetID());
  EXPECT_EQ(mine->GetFightKind(), EN_FIGHTSTYLE_FIGHT);
  EXPECT_FLOAT_EQ(mine->GetMinimumTargetHP(), 9.8f);  // a subdue fight leaves 0.098 of 100

  std::vector<unsigned> const states = Trace(*a, {a, b}, 200);
  std::string seen;
  for (unsigned state : states) seen += std::to_string(state) + " ";
  SCOPED_TRACE(seen);
  ASSERT_GE(states.size(), 4u);
  EXPECT_EQ(states[0], cl_FightCtrl::kStateDraw);
  EXPECT_EQ(states[1], cl_FightCtrl::kStateApproach);
  EXPECT_EQ(states[2], cl_FightCtrl::kStateMelee);
  EXPECT_EQ(states.back(), cl_FightCtrl::kStateEnded);
  EXPECT_EQ(mine->GetStatus(), EN_FIGHT_WON);
  EXPECT_EQ(Probe(*a).m_Wins, 1);
  EXPECT_EQ(Probe(*a).m_Draws, 1);
  // The target joined and fought back; it lost and ends in 11, never pushed below the floor.
  ASSERT_NE(b->GetFightCtrl(), nullptr);
  EXPECT_EQ(b->GetFightCtrl()->GetState(), cl_FightCtrl::kStateEnded);
  EXPECT_EQ(Probe(*b).m_Losses, 1);
  EXPECT_FLOAT_EQ(b->GetHP(), 9.8f);
  EXPECT_FALSE(b->GetState(STATE_DEAD));
}

// A lone fight, in no battle: its first hit opens the battle, and its task lives on through it
// until the fight is decided; the script waiting for the task wakes then, with the result.
TEST_F(FightCtrlTest, ALoneFightOutlivesTheBattleItsFirstHitOpensAndEndsWithItsResult) {
  WriteScript("FightTest/Wait.lua", "function Run() WaitForMessage(\"WaitForTask\") end\n");
  shellkit::cl_LuaScriptMgr* scripts = shellkit::cl_LuaScriptMgr::GetInstance();
  auto* a = NewFighter();
  auto* b = NewFighter();
  cl_SmartPointer<shellkit::cl_LuaScript> script = scripts->StartScript(
      "FightTest/Wait.lua", "Run", a, shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, nullptr);
  ASSERT_TRUE(script);
  scripts->Frame(shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.0f);
  ASSERT_TRUE(a->Fight(script, b, "fight", "Lone", nullptr));
  cl_SmartPointer<cl_FightTask> task = a->GetFightCtrl()->GetFightTask();
  ASSERT_TRUE(task);
  int battle = -1;
  for (int i = 0; i < 400 && !task->IsFinalized(); ++i) {
    Step({a, b});
    a->GetTaskManager()->Process(0.1f);
    scripts->Frame(shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
    if (a->GetBattleID() >= 0) battle = a->GetBattleID();
    if (!task->IsFinalized()) {
      ASSERT_EQ(script->GetState(), shellkit::cl_LuaScript::EN_SCRIPT_WAITING) << "frame " << i;
    }
  }
  EXPECT_GE(battle, 1) << "the first hit opened no battle";
  EXPECT_TRUE(task->IsFinalized());
  EXPECT_GT(Probe(*b).m_Hits.size(), 1u) << "the fight stopped at its first strike";
  EXPECT_FLOAT_EQ(b->GetHP(), 9.8f);
  EXPECT_EQ(a->GetValueFloat("Lone"), static_cast<float>(EN_FIGHT_WON));
  scripts->Frame(shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
  EXPECT_EQ(script->GetState(), shellkit::cl_LuaScript::EN_SCRIPT_STOPPED);
}

TEST_F(FightCtrlTest, SubdueFloorsAndWhenAFightIsWon) {
  struct st_Case {
    char const* what;
    bool building;
    char const* style;
    float floorShare;  // of the maximum
  } const cases[] = {
      {"subdue a person", false, "fight", 0.098f},
      {"subdue a building", true, "fight", 0.298f},
      {"a beating has no floor", false, "slug", 0.0f},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    auto* attacker = NewFighter();
    cl_OrvelObject* target = c.building ? static_cast<cl_OrvelObject*>(NewFighter<cl_Building>())
                                        : static_cast<cl_OrvelObject*>(NewFighter());
    target->SetMaxHP(400.0f);
    target->ModifyHP(400.0f, false, 0.0f, nullptr);
    ASSERT_NE(Attack(*attacker, *target, c.style), nullptr);
    cl_FightCtrl* control = attacker->GetFightCtrl();
    float const floor = 400.0f * c.floorShare;
    EXPECT_FLOAT_EQ(control->GetMinimumTargetHP(), floor);
    EXPECT_EQ(control->IsEngagingBuilding(), c.building);
    target->CreateFightCtrl();

    // Above the floor the fight goes on; a hit stops at the floor, and at it the fight is won.
    EXPECT_EQ(control->CheckWinConditions(), EN_FIGHT_GOES_ON);
    EXPECT_TRUE(control->ApplyDamageToTarget(1000.0f, 1, 1.0f));
    EXPECT_FLOAT_EQ(target->GetHP(), floor);
    EXPECT_EQ(control->CheckWinConditions(), EN_FIGHT_WON);
    EXPECT_EQ(control->GetStatus(), EN_FIGHT_WON);
    // (A beaten-to-death target loses twice: by its death, and by the decided fight.)
    EXPECT_EQ(Probe(*target).m_Losses, c.floorShare > 0.0f ? 1 : 2);
    EXPECT_EQ(target->GetState(STATE_DEAD), c.floorShare == 0.0f);
    EXPECT_EQ(Probe(*attacker).m_Wins, 1);
  }
}

TEST_F(FightCtrlTest, WinConditions) {
  // With a task, a target that has no controller counts as beaten.
  auto* a = NewFighter();
  auto* plain = NewFighter();
  cl_FightCtrl* control = EngageUnarmed(*a, *plain, EN_FIGHTSTYLE_FIGHT);
  EXPECT_EQ(control->CheckWinConditions(), EN_FIGHT_WON);
  EXPECT_EQ(Probe(*a).m_Wins, 1);
  cl_SmartPointer<cl_FightTask> task = control->GetFightTask();

  // "Peaceful" on either side: undecided.
  for (bool onTarget : {true, false}) {
    auto* x = NewFighter();
    auto* y = NewFighter();
    ASSERT_NE(Attack(*x, *y), nullptr);
    (onTarget ? static_cast<cl_OrvelObject*>(y) : x)
        ->GetImpactHolder()
        .AddImpact(cl_GImpact(kPeaceful, 1.0f, -1.0f));
    EXPECT_EQ(x->GetFightCtrl()->CheckWinConditions(), EN_FIGHT_UNDECIDED);
  }

  // Without a task: only a presented weapon keeps the fight alive; Lose gives 2 and state 11.
  auto* lone = NewFighter();
  cl_FightCtrl* loner = lone->CreateFightCtrl();
  EXPECT_EQ(loner->CheckWinConditions(), EN_FIGHT_NONE);
  ASSERT_TRUE(lone->BattleWeaponPresent());
  Step({lone});
  EXPECT_EQ(loner->GetState(), cl_FightCtrl::kStateWeaponDrawn);
  EXPECT_EQ(loner->CheckWinConditions(), EN_FIGHT_GOES_ON);
  EXPECT_EQ(loner->GetSelectedWeapon()->m_WeaponID, 1);
  EXPECT_TRUE(loner->Lose());
  EXPECT_EQ(loner->GetStatus(), EN_FIGHT_LOST);
  EXPECT_EQ(Probe(*lone).m_Losses, 1);
  Step({lone});
  EXPECT_EQ(loner->GetState(), cl_FightCtrl::kStateEnded);

  // A behaviour that declines its update: no fight.
  Probe(*a).m_bUpdates = false;
  EXPECT_EQ(control->ProcessUpdate(0.1f), EN_FIGHT_NONE);
  cl_SmartPointer<cl_FightCtrl> unbound = new cl_FightCtrl();
  EXPECT_EQ(unbound->ProcessUpdate(0.1f), EN_FIGHT_NONE);
  EXPECT_FALSE(unbound->Lose());
  EXPECT_FALSE(unbound->Stop());
  EXPECT_FALSE(unbound->EngageTarget(task));
}

// ---- positions ----

TEST_F(FightCtrlTest, PositionedToStrike) {
  // Fighters at the origin, reach 100 (a ranged weapon of maximum range 100 is not in the
  // table: the weapon's values are set by hand).
  struct st_Case {
    char const* what;
    int fighter;  // 0 plain, 1 building, 2 ship
    int target;   // 0 plain, 1 building
    cl_Vector3 at;
    float heading;
    bool otherArea, playerFire, positioned;
  } const cases[] = {
      {"ahead within reach", 0, 0, {0, 0, 150}, 0, false, false, true},
      {"ahead at twice the reach", 0, 0, {0, 0, 200}, 0, false, false, true},
      {"beyond twice the reach", 0, 0, {0, 0, 201}, 0, false, false, false},
      {"19 degrees off", 0, 0, {0, 0, 150}, 19, false, false, true},
      {"21 degrees off", 0, 0, {0, 0, 150}, 339, false, false, false},
      {"behind", 0, 0, {0, 0, -150}, 0, false, false, false},
      {"another move area", 0, 0, {0, 0, 50}, 0, true, false, false},
      {"a building attacker faces nothing", 1, 0, {0, 0, -150}, 0, false, false, true},
      {"a building attacker out of reach", 1, 0, {0, 0, -250}, 0, false, false, false},
      {"a ship broadside", 2, 0, {150, 0, 0}, 0, false, false, true},
      {"a ship bow on", 2, 0, {0, 0, 150}, 0, false, false, false},
      {"a ship under the player's fire order", 2, 0, {0, 0, 150}, 0, false, true, true},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    cl_OrvelObject* fighter = c.fighter == 1
                                  ? static_cast<cl_OrvelObject*>(NewFighter<cl_Building>())
                              : c.fighter == 2 ? static_cast<cl_OrvelObject*>(NewFighter<cl_Ship>())
                                               : static_cast<cl_OrvelObject*>(NewFighter());
    cl_OrvelObject* target = NewFighter(c.at);
    fighter->SetRotation(cl_Vector3(0.0f, c.heading, 0.0f));
    if (c.otherArea) target->SetMoveArea(NewBuilding(3), false);
    if (c.playerFire) static_cast<cl_Ship*>(fighter)->SetFightPlayerControlled();
    ASSERT_NE(Attack(*fighter, *target), nullptr);
    cl_FightCtrl* control = fighter->GetFightCtrl();
    control->GetSelectedWeapon()->m_MaxRange = 100;
    EXPECT_EQ(control->IsPositionedToStrike(), c.positioned);
  }
}

TEST_F(FightCtrlTest, ABuildingTargetIsStruckFacingItWithin20Degrees) {
  // The building's angle to the attacker is what the attacker's heading must match.
  cl_Building* house = NewFighter<cl_Building>(cl_Vector3(0.0f, 0.0f, 100.0f));
  auto* attacker = NewFighter();
  ASSERT_NE(Attack(*attacker, *house), nullptr);
  cl_FightCtrl* control = attacker->GetFightCtrl();
  control->GetSelectedWeapon()->m_MaxRange = 100;
  float const facing = house->GetHorizontalAngleTo(attacker);
  for (float off : {0.0f, 19.0f, 21.0f, -21.0f}) {
    SCOPED_TRACE(off);
    attacker->SetRotation(cl_Vector3(0.0f, facing + off, 0.0f));
    EXPECT_EQ(control->IsPositionedToStrike(), off >= 0.0f && off <= 20.0f);
  }
}

// ---- hits ----

TEST_F(FightCtrlTest, AHitJoinsTheTargetAndGivesItAControlUnlessABuildingOrACart) {
  struct st_Case {
    char const* what;
    int target;  // 0 plain, 1 building, 2 cart
    unsigned attackerState;
    bool applied, joins;
  } const cases[] = {
      {"a plain target joins", 0, cl_FightCtrl::kStateApproach, true, true},
      {"while moving away: a control, no battle", 0, cl_FightCtrl::kStateMovingAway, true, false},
      {"while returning: a control, no battle", 0, cl_FightCtrl::kStateReturn, true, false},
      {"a building without a control", 1, cl_FightCtrl::kStateApproach, false, false},
      {"a cart without a control", 2, cl_FightCtrl::kStateApproach, false, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    auto* attacker = NewFighter();
    attacker->SetDynasty(NewDynasty());
    cl_OrvelObject* target = c.target == 1 ? static_cast<cl_OrvelObject*>(NewFighter<cl_Building>())
                             : c.target == 2 ? static_cast<cl_OrvelObject*>(NewFighter<cl_Cart>())
                                             : static_cast<cl_OrvelObject*>(NewFighter());
    target->SetDynasty(NewDynasty());
    target->SetMaxHP(100.0f);
    target->ModifyHP(100.0f, false, 0.0f, nullptr);
    cl_FightCtrl* control = EngageUnarmed(*attacker, *target, EN_FIGHTSTYLE_SLUG);
    Step({attacker});  // into state 1
    control->SetState(c.attackerState);
    Step({});
    control->Update();
    ASSERT_EQ(control->GetState(), c.attackerState);
    // Armed now: a control can be made on the hit.
    Arm(*target, true);
    EXPECT_EQ(control->ApplyDamageToTarget(10.0f, 1, 1.0f), c.applied);
    EXPECT_FLOAT_EQ(target->GetHP(), c.applied ? 90.0f : 100.0f);
    EXPECT_EQ(target->GetFightCtrl() != nullptr, c.applied);
    EXPECT_EQ(target->GetBattleID() >= 0, c.joins);
    if (c.applied) {
      EXPECT_EQ(Probe(*target).m_Hits, std::vector<float>{10.0f});
    }
  }

  // Damage too small to count, and no target: nothing.
  auto* attacker = NewFighter();
  auto* target = NewFighter();
  cl_FightCtrl* control = EngageUnarmed(*attacker, *target, EN_FIGHTSTYLE_SLUG);
  Arm(*target, true);
  EXPECT_FALSE(control->ApplyDamageToTarget(0.00000001f, 1, 1.0f));
  EXPECT_EQ(target->GetFightCtrl(), nullptr);
  cl_SmartPointer<cl_FightCtrl> unbound = new cl_FightCtrl();
  EXPECT_FALSE(unbound->ApplyDamageToTarget(10.0f, 1, 1.0f));
}

// ---- chases ----

TEST_F(FightCtrlTest, AChaseIsHalvedOnEachRepeatAndATargetThatGotAwayEndsInAReturn) {
  struct st_Case {
    char const* what;
    float distance;
    unsigned targetState;
    bool chasesOn;
  } const cases[] = {
      {"near", 1000.0f, cl_FightCtrl::kStateMovingAway, true},
      {"far and running", 6000.0f, cl_FightCtrl::kStateMovingAway, false},
      {"far and approaching", 6000.0f, cl_FightCtrl::kStateApproach, false},
      {"far but fighting on", 6000.0f, cl_FightCtrl::kStateMelee, true},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    auto* a = NewFighter();
    auto* b = NewFighter(cl_Vector3(c.distance, 0.0f, 0.0f));
    ASSERT_NE(Attack(*a, *b), nullptr);
    cl_FightCtrl* control = a->GetFightCtrl();
    Probe(*a).m_bReady = false;    // never strikes: the approach goes on
    Probe(*a).m_bUpdates = false;  // no win conditions: only the state machine steps
    b->GetFightCtrl()->SetState(c.targetState);
    b->GetFightCtrl()->Update();
    Trace(*a, {a}, 3);
    ASSERT_EQ(control->GetState(), cl_FightCtrl::kStateApproach);
    control->SendDelayedMsgToMe(0.0f, cl_FightCtrl::kMsgStep, playcore::MSG_SCOPE_ALL);
    Step({a});
    if (c.chasesOn) {
      EXPECT_FLOAT_EQ(control->GetChaseTime(), 5.0f);
      EXPECT_FLOAT_EQ(control->GetChaseDistance(), 2500.0f);
      EXPECT_EQ(control->GetState(), cl_FightCtrl::kStateApproach);
      control->SendDelayedMsgToMe(0.0f, cl_FightCtrl::kMsgStep, playcore::MSG_SCOPE_ALL);
      Step({a});
      EXPECT_FLOAT_EQ(control->GetChaseTime(), 2.5f);
      EXPECT_FLOAT_EQ(control->GetChaseDistance(), 1250.0f);
      EXPECT_EQ(control->GetStatus(), EN_FIGHT_GOES_ON);
    } else {
      EXPECT_EQ(control->GetStatus(), EN_FIGHT_BROKEN_OFF);
      EXPECT_EQ(control->GetState(), cl_FightCtrl::kStateReturn);
      // Not a mover: nothing to walk back; the weapon is stowed and the fight ends.
      std::vector<unsigned> const after = Trace(*a, {a}, 5);
      EXPECT_EQ(after,
                (std::vector<unsigned>{cl_FightCtrl::kStateReturn, cl_FightCtrl::kStateWeaponStored,
                                       cl_FightCtrl::kStateEnded}));
      EXPECT_EQ(control->GetStatus(), EN_FIGHT_BROKEN_OFF);
      EXPECT_EQ(control->GetCurrentTargetID(), 0);
    }
  }
}

TEST_F(FightCtrlTest, ChaseLimitsComeFromTheBasesAtEachEngagement) {
  auto* a = NewFighter();
  auto* b = NewFighter();
  cl_FightCtrl* control = a->CreateFightCtrl();
  EXPECT_FLOAT_EQ(control->GetChaseTimeBase(), 10.0f);
  EXPECT_FLOAT_EQ(control->GetChaseDistanceBase(), 5000.0f);
  EXPECT_FALSE(control->IsShipFight());
  control->SetFightParams(4.0f, 800.0f);
  EXPECT_FLOAT_EQ(control->GetChaseTime(), 10.0f);  // the working copies wait for the engagement
  ASSERT_NE(Attack(*a, *b), nullptr);
  EXPECT_FLOAT_EQ(control->GetChaseTime(), 4.0f);
  EXPECT_FLOAT_EQ(control->GetChaseDistance(), 800.0f);
  // The fighter may leave once the target is beyond the base distance.
  b->SetPosition(cl_Vector3(900.0f, 0.0f, 0.0f));
  EXPECT_TRUE(control->CanGoOOC());
}

// ---- ranged attacks ----

TEST_F(FightCtrlTest, ARangedAttackLaunchesItsProjectileAtTheTaskTarget) {
  auto* a = NewFighter();
  auto* b = NewFighter(cl_Vector3(0.0f, 0.0f, 500.0f));
  ASSERT_NE(Attack(*a, *b), nullptr);
  cl_FightCtrl* control = a->GetFightCtrl();
  cl_ProbeFightBehavior& probe = Probe(*a);
  probe.m_Weapon = 3;  // the crossbow: ranged, reaches 1200, reloads in 4 s
  probe.m_spProjectile = a->SpawnProjectile(EN_PROJECTILE_THROWN_OBJECT);
  std::vector<unsigned> const states = Trace(*a, {a}, 20);
  ASSERT_GE(states.size(), 3u);
  EXPECT_EQ(states[2], cl_FightCtrl::kStateRanged);
  EXPECT_EQ(probe.m_Shots, 1);
  // Released after 0.4 of the attack's second: launched, and no longer held.
  EXPECT_EQ(control->GetProjectile(), nullptr);
  EXPECT_FALSE(probe.m_spProjectile->IsInvalid());
  EXPECT_FALSE(probe.m_spProjectile->HasHit());
}

TEST_F(FightCtrlTest, AProjectileThatReachesItsLaunchWithoutAFightTaskGoesWithoutHarm) {
  auto* a = NewFighter();
  auto* b = NewFighter(cl_Vector3(0.0f, 0.0f, 500.0f));
  cl_SmartPointer<cl_TasklessFightCtrl> control = new cl_TasklessFightCtrl();
  a->Hold(control);
  ASSERT_TRUE(control->Init("cl_ProbeFightBehavior", a));
  cl_SmartPointer<cl_FightTask> task = new cl_FightTask();
  ASSERT_TRUE(task->Init(a, nullptr, nullptr, nullptr));
  a->GetTaskManager()->AddTask(task);
  ASSERT_TRUE(task->Start(b, EN_FIGHTSTYLE_FIGHT));
  cl_ProbeFightBehavior& probe = Probe(*a);
  probe.m_Weapon = 3;
  cl_SmartPointer<i_Projectile> projectile = a->SpawnProjectile(EN_PROJECTILE_THROWN_OBJECT);
  probe.m_spProjectile = projectile;
  projectile->SetPayload(12.0f);
  for (int i = 0; i < 10 && control->GetState() != cl_FightCtrl::kStateRanged; ++i) Step({a});
  ASSERT_EQ(control->GetState(), cl_FightCtrl::kStateRanged);
  ASSERT_EQ(control->GetProjectile(), projectile.Get());
  control->DropTask();
  for (int i = 0; i < 5; ++i) Step({a});
  EXPECT_EQ(control->GetProjectile(), nullptr);
  EXPECT_TRUE(projectile->HasHit());
  EXPECT_EQ(projectile->GetPayload(), 0.0f);
  // The fighter's step lets it go and applies nothing.
  a->ProcessPhysicsEvent(m_spWorld->GetTimeIndex(), 0.1f);
  EXPECT_TRUE(a->GetProjectiles().empty());
  EXPECT_FLOAT_EQ(b->GetHP(), 100.0f);
}

// A thrower waits out its recovery in state 5 while every step asks for the end-of-recovery
// message again: the router keeps one of it, so its queue stays as short over the four seconds
// as in the first step.
TEST_F(FightCtrlTest, TheRecoveryOfARangedAttackKeepsTheRoutersQueueBounded) {
  auto* a = NewFighter();
  auto* b = NewFighter(cl_Vector3(0.0f, 0.0f, 500.0f));
  ASSERT_NE(Attack(*a, *b), nullptr);
  cl_FightCtrl* control = a->GetFightCtrl();
  cl_ProbeFightBehavior& probe = Probe(*a);
  probe.m_Weapon = 3;  // the crossbow: reloads in 4 s
  probe.m_spProjectile = a->SpawnProjectile(EN_PROJECTILE_THROWN_OBJECT);
  for (int i = 0; i < 10 && control->GetState() != cl_FightCtrl::kStateRanged; ++i) Step({a});
  ASSERT_EQ(control->GetState(), cl_FightCtrl::kStateRanged);
  playcore::cl_StateMachineMsgRouter const& router = *m_spWorld->GetStateMachineMsgRouter();
  auto queuedFor = [&](int receiver) {
    int count = 0;
    for (auto const& message : router.GetQueue())
      count += message->GetReceiver() == receiver ? 1 : 0;
    return count;
  };
  int steps = 0;
  int most = 0;
  for (; steps < 60 && control->GetState() == cl_FightCtrl::kStateRanged; ++steps) {
    Step({a});
    most = std::max(most, queuedFor(a->GetID()));
  }
  EXPECT_GE(steps, 35);  // the recovery ran its seconds
  EXPECT_LT(steps, 60);  // and ended
  EXPECT_LE(most, 2);
  EXPECT_EQ(probe.m_Shots, 1);
}

// Asking for the fight task, and joining a battle (which ends a running one), only read the task
// manager: a fighter that never had a task keeps none, and saves none.
TEST_F(FightCtrlTest, ReadingTheFightTaskMakesNoTaskManager) {
  auto* a = NewFighter();
  auto* b = NewFighter();
  cl_FightCtrl* control = a->CreateFightCtrl();
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->GetFightTask(), nullptr);
  ASSERT_GE(a->BattleJoin(b, false, false), 0);
  EXPECT_EQ(a->FindTaskManager(), nullptr);
  EXPECT_EQ(b->FindTaskManager(), nullptr);
  // A fight made one; the next read finds its task there.
  ASSERT_NE(Attack(*a, *b), nullptr);
  EXPECT_NE(a->FindTaskManager(), nullptr);
}

// ---- hits: scripts, statistics and experience ----

TEST_F(FightCtrlTest, AHitRunsModifyDamageAndAKillCountsAndGivesADynastySimExperience) {
  UseTitleScripts();
  WriteScript("library/anims_fight_sim.lua",
              "function ModifyDamage(damage) SetData(\"FCModDamage\", damage * 0.5) end\n");
  WriteScript("library/xp.lua",
              "function AttackEnemy(owner, mine, theirs) trail = (trail or \"\") .. owner .. \":\" "
              ".. mine .. \">\" .. theirs .. \" \" end\n");
  struct st_Case {
    char const* what;
    bool dynastySim;
    char const* trail;
  } const cases[] = {
      {"a dynasty sim", true, "Owner:1>1 "},
      {"nobody's", false, ""},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    auto makeSim = [&](bool dynasty) {
      cl_SmartPointer<tc_ProbeFighter<cl_Sim>> sim = new tc_ProbeFighter<cl_Sim>();
      sim->Init(m_spWorld, nullptr);
      sim->SetID(m_spWorld->GetNextObjectID());
      m_spWorld->AttachObject(*sim);
      sim->MakeCharacterSystem()->SetYearOfBirth(m_spWorld->Year() - 30);
      if (dynasty) sim->Alt_Rot(1);
      sim->SetMaxHP(100.0f);
      sim->ModifyHP(100.0f, false, 0.0f, nullptr);
      m_Kept.push_back(sim.Get());
      return sim.Get();
    };
    tc_ProbeFighter<cl_Sim>* fighter = makeSim(c.dynastySim);
    tc_ProbeFighter<cl_Sim>* victim = makeSim(false);
    cl_Dynasty* house = NewDynasty();
    fighter->SetDynasty(house);
    ASSERT_NE(Attack(*fighter, *victim, "slug"), nullptr);
    cl_FightCtrl* control = fighter->GetFightCtrl();
    ASSERT_TRUE(control->ApplyDamageToTarget(40.0f, 1, 1.0f));
    EXPECT_FLOAT_EQ(victim->GetHP(), 80.0f);  // halved by the script
    Trail(*fighter);
    cl_Dynasty* victims = NewDynasty();
    victim->SetDynasty(victims);
    cl_StatisticsCtrl* statistics = cl_StatisticsCtrl::Find();
    ASSERT_NE(statistics, nullptr);
    auto counter = [statistics](cl_Dynasty* dynasty, int32_t st_NumberData::*field) {
      auto const found = statistics->GetCounters().find(dynasty->GetID());
      return found == statistics->GetCounters().end() ? 0 : found->second.*field;
    };
    ASSERT_TRUE(control->ApplyDamageToTarget(1000.0f, 1, 1.0f));
    EXPECT_TRUE(victim->GetState(STATE_DEAD));
    EXPECT_EQ(Trail(*fighter), c.trail);
    // The kill counts for the killer's house; the dead one's control, ending, counts a loss for
    // its.
    EXPECT_EQ(counter(house, &st_NumberData::m_iUnitsKilled), 1);
    EXPECT_EQ(counter(victims, &st_NumberData::m_iUnitsLost), 0);
    ASSERT_NE(victim->GetFightCtrl(), nullptr);
    EXPECT_TRUE(victim->GetFightCtrl()->CleanUp());
    EXPECT_EQ(counter(victims, &st_NumberData::m_iUnitsLost), 1);
    EXPECT_EQ(counter(house, &st_NumberData::m_iUnitsLost), 0);
  }
}

// ---- the record ----

TEST_F(FightCtrlTest, TheRecordRoundTripsAndOlderVersionsRead) {
  cl_SmartPointer<cl_FightCtrl> control = new cl_FightCtrl();
  control->SetFightParams(3.0f, 300.0f);
  control->SetFleeFromFights(true);
  ASSERT_TRUE(cl_FightCtrl::GetWeaponData(3, *control->GetSelectedWeapon()));
  recordtest::t_Bytes const bytes = recordtest::Savegame(*control);
  cl_SmartPointer<cl_FightCtrl> loaded = recordtest::LoadedFrom<cl_FightCtrl>(bytes);
  ASSERT_NE(loaded, nullptr);
  EXPECT_FLOAT_EQ(loaded->GetChaseTimeBase(), 3.0f);
  EXPECT_FLOAT_EQ(loaded->GetChaseDistanceBase(), 300.0f);
  EXPECT_TRUE(loaded->GetFleeFromFights());
  EXPECT_EQ(loaded->GetSelectedWeapon()->m_WeaponID, 3);
  EXPECT_EQ(recordtest::Savegame(*loaded), bytes);

  // Older versions: a record of version 2 has no ship flag, one of version 1 no chase values
  // (the bases and the distance stay the new controller's); the bytes after them are skipped.
  struct st_Case {
    unsigned version;
    float timeBase, distanceBase;
  } const cases[] = {{2, 3.0f, 300.0f}, {1, 10.0f, 5000.0f}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.version);
    recordtest::t_Bytes old;
    simtest::WithVersion(cl_FightCtrl::m_cs, c.version,
                         [&] { old = recordtest::Savegame(*control); });
    cl_SmartPointer<cl_FightCtrl> read = recordtest::LoadedFrom<cl_FightCtrl>(old);
    ASSERT_NE(read, nullptr);
    EXPECT_FLOAT_EQ(read->GetChaseTimeBase(), c.timeBase);
    EXPECT_FLOAT_EQ(read->GetChaseDistanceBase(), c.distanceBase);
    EXPECT_FALSE(read->IsShipFight());
    EXPECT_TRUE(read->GetFleeFromFights());
    EXPECT_EQ(read->GetSelectedWeapon()->m_WeaponID, 3);
  }
}

}  // namespace
}  // namespace dynastytest
