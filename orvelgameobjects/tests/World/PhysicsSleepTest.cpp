// An object with nothing to do leaves the physics step's walk until something gives it work. The
// tests give a sleeping object each kind of work between frames and, during a frame, from a
// receiver visited before it and one visited after it, and look for the work in the frame in
// which an object never left out would have done it; its last physics time reads and saves the
// time of the last step that passed it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ObjectWorldFixture.h"
#include "PokingReceiver.h"
#include "WorldSavegame.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/Projectile.h"
#include "playcore/SimEvent.h"
#include "playcore/Task.h"
#include "shellkit/LuaScript.h"

namespace objtest {

namespace {

constexpr float kLength = 0.1f;

// A fight control that counts its updates: one a frame while its object keeps it.
class cl_CountingFightCtrl : public cl_FightCtrl {
 public:
  en_FightResult ProcessUpdate(float /*elapsed*/) override {
    ++m_Updates;
    return EN_FIGHT_GOES_ON;
  }
  int m_Updates = 0;
};

// A task that counts its steps.
class cl_CountingTask : public yarvo::playcore::i_Task {
 public:
  void Process(float /*step*/) override { ++m_Steps; }
  int m_Steps = 0;
};

// The object under test: a game object whose frame is the plain one, armed with a counting
// fight control when it draws its weapon.
class cl_Idle : public cl_OrvelObject {
 public:
  cl_FightCtrl* CreateFightCtrl() override {
    m_spFight = new cl_CountingFightCtrl();
    m_spFight->Init(this);
    return m_spFight;
  }
  cl_SmartPointer<cl_CountingFightCtrl> m_spFight;
};

class PhysicsSleepTest : public ObjectWorldFixture {
 protected:
  void SetUp() override {
    Open(ReadData("db/Measures.sql") + ReadData("db/State.sql"));
    m_spWorld->SetRenderable(false);
    Fresh();
  }
  // Three new receivers, visited in this order: one before, the object, one after.
  void Fresh() {
    m_pBefore = Enter(new cl_Poker());
    m_pIdle = Enter(new cl_Idle());
    m_pAfter = Enter(new cl_Poker());
  }
  template <class T>
  T* Enter(T* object) {
    object->Init(m_spWorld, nullptr);
    m_spWorld->AttachObject(*object);
    return object;
  }
  // One frame of the physics step (with the timers and events after it), then the objects
  // destroyed in it go.
  void Step() {
    m_spWorld->GetEventManager()->ProcessUpdate(m_Time, kLength);
    m_spWorld->RemoveObjects();
    m_LastStep = m_Time;
    m_Time += kLength;
  }

  float m_Time = 1.0f;
  float m_LastStep = 0.0f;
  cl_Poker* m_pBefore = nullptr;
  cl_Idle* m_pIdle = nullptr;
  cl_Poker* m_pAfter = nullptr;
};

// Each kind of work an idle object can be given, and whether its frame has done it.
struct st_Work {
  char const* what;
  std::function<void(cl_Idle&)> give;
  std::function<bool(cl_Idle&)> done;
};

cl_SmartPointer<yarvo::shellkit::cl_LuaScript> FinishedScript() {
  cl_SmartPointer<yarvo::shellkit::cl_LuaScript> script = new yarvo::shellkit::cl_LuaScript();
  script->Stop();
  return script;
}

std::vector<st_Work> Works(cl_OrvelWorld& world) {
  return {
      {"a task",
       [](cl_Idle& o) {
         cl_SmartPointer<cl_CountingTask> task = new cl_CountingTask();
         task->Init(&o, nullptr, nullptr, nullptr);
         task->SetName("Count");
         o.GetTaskManager()->AddTask(task);
       },
       [](cl_Idle& o) {
         auto* task = static_cast<cl_CountingTask*>(o.FindTaskManager()->GetTask("Count"));
         return task && task->m_Steps > 0;
       }},
      {"a finished script", [](cl_Idle& o) { o.SetCurrentScript(FinishedScript()); },
       // The frame lets a finished script go.
       [](cl_Idle& o) { return o.GetCurrentScript() == nullptr; }},
      {"a finished init script", [](cl_Idle& o) { o.SetInitScript(FinishedScript()); },
       [](cl_Idle& o) { return o.GetInitScript() == nullptr; }},
      {"the fighting state", [](cl_Idle& o) { o.SetState(STATE_FIGHTING, true); },
       // Fighting without a fight control ends.
       [](cl_Idle& o) { return !o.GetState(STATE_FIGHTING); }},
      {"a fight control", [](cl_Idle& o) { ASSERT_TRUE(o.BattleWeaponPresent()); },
       [](cl_Idle& o) { return o.m_spFight && o.m_spFight->m_Updates > 0; }},
      {"a projectile that hit",
       [](cl_Idle& o) {
         i_Projectile* projectile = o.SpawnProjectile(EN_PROJECTILE_CANNONBALL);
         ASSERT_NE(projectile, nullptr);
         projectile->Impact();
       },
       [](cl_Idle& o) { return o.GetProjectiles().empty(); }},
      {"destruction", [](cl_Idle& o) { o.SetDestroyed(); },
       // The frame asks the world to take it out.
       [&world](cl_Idle& o) { return world.GetObjectByID(o.GetID()) == nullptr; }},
  };
}

TEST_F(PhysicsSleepTest, WorkGivenToASleepingObjectIsDoneInTheFrameItWouldHaveBeen) {
  enum en_When { EN_BETWEEN, EN_BY_ONE_BEFORE, EN_BY_ONE_AFTER };
  for (en_When when : {EN_BETWEEN, EN_BY_ONE_BEFORE, EN_BY_ONE_AFTER}) {
    for (st_Work const& work : Works(*m_spWorld)) {
      SCOPED_TRACE(std::string(work.what) + (when == EN_BETWEEN         ? ", between frames"
                                             : when == EN_BY_ONE_BEFORE ? ", by one before it"
                                                                        : ", by one after it"));
      // The objects of earlier cases stay, asleep or gone, before these in the walk.
      Fresh();
      cl_SmartPointer<cl_Idle> idle = m_pIdle;
      Step();
      Step();
      ASSERT_TRUE(idle->IsPhysicsAsleep());
      auto give = [&work, idle] { work.give(*idle); };
      if (when == EN_BETWEEN) give();
      if (when == EN_BY_ONE_BEFORE) m_pBefore->m_Poke = give;
      if (when == EN_BY_ONE_AFTER) m_pAfter->m_Poke = give;
      Step();
      // The one after it is visited after the object: an object visited in every frame would
      // find the work only in the next frame.
      EXPECT_EQ(work.done(*idle), when != EN_BY_ONE_AFTER);
      Step();
      EXPECT_TRUE(work.done(*idle));
    }
  }
}

// The walk passes long runs of sleepers at once: one woken ahead of it, anywhere in a run or at
// its edges, is still visited in that step, and one woken behind it in the next.
TEST_F(PhysicsSleepTest, OneWokenInARunOfSleepersIsVisitedWhereItLies) {
  auto task = [](cl_Idle& o) {
    cl_SmartPointer<cl_CountingTask> counting = new cl_CountingTask();
    counting->Init(&o, nullptr, nullptr, nullptr);
    counting->SetName("Count");
    o.GetTaskManager()->AddTask(counting);
    return counting;
  };
  for (size_t at = 0; at < 26; ++at) {
    SCOPED_TRACE(at);
    // A row of its own for each case, after the rows before (a task manager keeps the woken
    // ones in the walk).
    std::vector<cl_SmartPointer<cl_Idle>> row;
    for (int i = 0; i < 26; ++i) row.push_back(Enter(new cl_Idle()));
    cl_Poker* last = Enter(new cl_Poker());
    Step();
    Step();
    for (auto const& idle : row) ASSERT_TRUE(idle->IsPhysicsAsleep());
    cl_SmartPointer<cl_CountingTask> ahead;
    cl_SmartPointer<cl_CountingTask> behind;
    m_pBefore->m_Poke = [&] { ahead = task(*row[at]); };
    last->m_Poke = [&] { behind = task(*row[row.size() - 1 - at]); };
    Step();
    EXPECT_EQ(ahead->m_Steps, 1);
    EXPECT_EQ(behind->m_Steps, 0);
    Step();
    EXPECT_EQ(behind->m_Steps, 1);
  }
}

// A receiver registered twice is visited in both slots, so it never sleeps, while the others
// still do; registered once again, it sleeps as any other.
TEST_F(PhysicsSleepTest, AReceiverInTwoSlotsStaysInTheWalk) {
  yarvo::playcore::cl_SimEventManager* events = m_spWorld->GetEventManager();
  Step();
  ASSERT_TRUE(m_pIdle->IsPhysicsAsleep());
  // Registered again while it sleeps: woken, and kept awake.
  ASSERT_TRUE(events->RegisterPhysicsEventReceiver(m_pIdle));
  EXPECT_FALSE(m_pIdle->IsPhysicsAsleep());
  cl_SmartPointer<cl_Idle> other = Enter(new cl_Idle());
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_FALSE(m_pIdle->IsPhysicsAsleep());
  EXPECT_TRUE(other->IsPhysicsAsleep());
  ASSERT_TRUE(events->UnregisterPhysicsEventReceiver(m_pIdle));
  ASSERT_TRUE(events->RegisterPhysicsEventReceiver(m_pIdle));
  Step();
  EXPECT_TRUE(m_pIdle->IsPhysicsAsleep());
  // Woken through the slot it now sleeps in: visited in the next step.
  m_pIdle->SetState(STATE_FIGHTING, true);
  Step();
  EXPECT_FALSE(m_pIdle->GetState(STATE_FIGHTING));
}

TEST_F(PhysicsSleepTest, ASleepingObjectReadsAndSavesTheTimeOfTheLastStepThatPassedIt) {
  Step();
  float const fellAsleep = m_LastStep;
  ASSERT_TRUE(m_pIdle->IsPhysicsAsleep());
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_NE(m_LastStep, fellAsleep);
  EXPECT_EQ(m_pIdle->GetLastPhysicsTime(), m_LastStep);

  // Read during a step: the one visited before it sees the step before, the one after this one.
  float seenBefore = 0.0f;
  float seenAfter = 0.0f;
  m_pBefore->m_Poke = [&] { seenBefore = m_pIdle->GetLastPhysicsTime(); };
  m_pAfter->m_Poke = [&] { seenAfter = m_pIdle->GetLastPhysicsTime(); };
  float const previous = m_LastStep;
  Step();
  EXPECT_EQ(seenBefore, previous);
  EXPECT_EQ(seenAfter, m_LastStep);

  // Woken during a step by the one after it: the time of that step stays with it.
  m_pAfter->m_Poke = [&] { m_pIdle->WakePhysics(); };
  Step();
  EXPECT_FALSE(m_pIdle->IsPhysicsAsleep());
  EXPECT_EQ(m_pIdle->GetLastPhysicsTime(), m_LastStep);

  // Saved while it sleeps.
  Step();
  ASSERT_TRUE(m_pIdle->IsPhysicsAsleep());
  Step();
  bool loaded = false;
  auto const world = worldsave::LoadWorld(worldsave::SaveWorld(*m_spWorld), &loaded);
  ASSERT_TRUE(loaded && world);
  auto const* copy = yarvo::DynamicCast<cl_OrvelObject>(world->GetObjectByID(m_pIdle->GetID()));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetLastPhysicsTime(), m_LastStep);

  // Taken out of the walk while it sleeps, it keeps that time.
  Step();
  float const passed = m_LastStep;
  m_spWorld->GetEventManager()->UnregisterPhysicsEventReceiver(m_pIdle);
  Step();
  EXPECT_FALSE(m_pIdle->IsPhysicsAsleep());
  EXPECT_EQ(m_pIdle->GetLastPhysicsTime(), passed);
  world->Exit();
}

}  // namespace
}  // namespace objtest
