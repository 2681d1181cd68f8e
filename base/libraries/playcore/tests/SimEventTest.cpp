#include <algorithm>
#include <cstring>
#include <limits>
#include <list>

#include "kernel/SerializeStream.h"
#include "playcore/SimEvent.h"
#include "services/Log.h"
#include "services/MemStream.h"
#include "SimFixture.h"
#include "WorldSavegame.h"

namespace simtest {
namespace {

struct EventFixture : ::testing::Test {
  cl_SmartPointer<cl_SimEventManager> manager = new cl_SimEventManager();
  void SetUp() override {
    Calls().clear();
    manager->Init(0.0f);
  }
  void TearDown() override { manager->CleanUp(); }
};

TEST_F(EventFixture, TimersFireInDueOrder) {
  auto a = MakeSim("A");
  auto b = MakeSim("B");
  auto r = MakeSim("R");
  auto once = MakeSim("O");
  ASSERT_TRUE(manager->RegisterTimerEventReceiver(a, 1.0f, true));
  ASSERT_TRUE(manager->RegisterTimerEventReceiver(b, 1.0f, true));
  ASSERT_TRUE(manager->RegisterTimerEventReceiver(r, 0.25f, false));
  EXPECT_FALSE(manager->RegisterTimerEventReceiver(a, 0.0f, true));
  EXPECT_FALSE(manager->RegisterTimerEventReceiver(nullptr, 1.0f, true));
  ASSERT_TRUE(manager->RegisterTimerEventReceiver(once, 0.5f, true));

  EXPECT_TRUE(manager->ProcessUpdate(0.0f, 1.0f));
  // The repeating timer fires four times in one long frame, each with the frame's remaining
  // length; equal due times keep the order of registration (R's 0.5 came after O's).
  EXPECT_EQ(Calls(),
            (std::vector<std::string>{"R timer 0.250000 0.750000", "O timer 0.500000 0.500000",
                                      "R timer 0.500000 0.500000", "R timer 0.750000 0.250000",
                                      "A timer 1.000000 0.000000", "B timer 1.000000 0.000000",
                                      "R timer 1.000000 0.000000"}));
  EXPECT_FLOAT_EQ(manager->GetTime(), 1.0f);

  Calls().clear();
  ASSERT_TRUE(manager->UnregisterTimerEventReceiver(r));
  EXPECT_TRUE(manager->UnregisterTimerEventReceiver(r));  // harmless
  EXPECT_TRUE(manager->ProcessUpdate(1.0f, 1.0f));
  EXPECT_TRUE(Calls().empty());  // once-timers are gone
}

TEST_F(EventFixture, FalseStopsTheFrame) {
  auto a = MakeSim("A");
  auto r = MakeSim("R");
  r->m_TimerResult = false;
  manager->RegisterTimerEventReceiver(r, 0.25f, false);
  manager->RegisterSimEventReceiver(a, 0, 0);
  cl_SmartPointer<i_SimEvent> event = new cl_SimException();
  manager->DispatchSimEvent(event);
  EXPECT_FALSE(manager->ProcessUpdate(0.0f, 1.0f));
  EXPECT_EQ(Calls(), (std::vector<std::string>{"R timer 0.250000 0.750000"}));
  EXPECT_TRUE(manager->GetTimers().empty());  // not registered again
  EXPECT_EQ(manager->GetQueuedEventCount(), 1);
}

TEST_F(EventFixture, ReceiversByPriorityAndQueuedEvents) {
  auto p1 = MakeSim("p1"), p5 = MakeSim("p5"), p9 = MakeSim("p9"), n5 = MakeSim("n5");
  auto all = MakeSim("all");
  int const key = cl_SimException::m_cs;
  cl_SmartPointer<i_SimEvent> event = new cl_SimException();
  manager->DispatchSimEvent(event);
  EXPECT_TRUE(manager->ProcessUpdate(0.0f, 0.1f));
  EXPECT_EQ(manager->GetQueuedEventCount(), 1);  // nobody listens yet: it stays queued

  manager->RegisterSimEventReceiver(p1, key, 1);
  manager->RegisterSimEventReceiver(p9, key, 9);
  manager->RegisterSimEventReceiver(p5, key, 5);
  manager->RegisterSimEventReceiver(n5, key, 5);  // after the existing 5, before 9
  manager->RegisterSimEventReceiver(all, 0, 100);
  manager->RegisterSimEventReceiver(p9, cl_PhysicsEvent::m_cs, 0);
  EXPECT_TRUE(manager->ProcessUpdate(0.1f, 0.1f));
  EXPECT_EQ(Calls(),
            (std::vector<std::string>{"all event cl_SimException", "p1 event cl_SimException",
                                      "p5 event cl_SimException", "n5 event cl_SimException",
                                      "p9 event cl_SimException"}));
  EXPECT_EQ(manager->GetQueuedEventCount(), 0);

  Calls().clear();
  manager->UnregisterSimEventReceiver(p5, key);
  manager->DispatchSimEvent(event);
  EXPECT_TRUE(manager->ProcessUpdate(0.2f, 0.1f));
  EXPECT_EQ(Calls().size(), 4u);
  EXPECT_EQ(manager->GetReceivers().at(key)->size(), 3u);  // the inactive entry went
}

// An object's receivers are found by the object, not by walking the list: unregistering takes
// its first entry in list order (active or not), whatever deliveries dropped before.
TEST_F(EventFixture, UnregisteringTakesTheObjectsFirstEntryInListOrder) {
  auto a = MakeSim("a"), b = MakeSim("b"), c = MakeSim("c");
  int const key = cl_SimException::m_cs;
  cl_SmartPointer<i_SimEvent> event = new cl_SimException();
  manager->RegisterSimEventReceiver(a, key, 5);
  manager->RegisterSimEventReceiver(b, key, 3);
  manager->RegisterSimEventReceiver(a, key, 1);  // a's first entry in list order
  manager->RegisterSimEventReceiver(c, 0, 0);
  manager->RegisterSimEventReceiver(a, 0, 2);
  auto deliver = [&] {
    Calls().clear();
    manager->DispatchSimEvent(event);
    EXPECT_TRUE(manager->ProcessUpdate(0.0f, 0.1f));
    return Calls();
  };
  std::string const got = " event cl_SimException";
  EXPECT_EQ(deliver(),
            (std::vector<std::string>{"c" + got, "a" + got, "a" + got, "b" + got, "a" + got}));
  manager->UnregisterSimEventReceiver(a, key);
  manager->UnregisterSimEventReceiver(a, key);  // the same, already inactive entry
  EXPECT_EQ(deliver(), (std::vector<std::string>{"c" + got, "a" + got, "b" + got, "a" + got}));
  manager->UnregisterSimEventReceiver(a, key);  // the inactive one went: now the second
  manager->UnregisterSimEventReceiver(c, key);  // not under this key: nothing
  EXPECT_EQ(deliver(), (std::vector<std::string>{"c" + got, "a" + got, "b" + got}));
  manager->UnregisterSimEventReceiver(a, 0);
  manager->UnregisterSimEventReceiver(c, 0);
  EXPECT_EQ(deliver(), (std::vector<std::string>{"b" + got}));
  EXPECT_EQ(manager->GetReceivers().count(0), 0u);
}

TEST_F(EventFixture, PhysicsReceiverSlots) {
  yarvo::services::cl_LogCapture capture;
  auto a = MakeSim("A"), b = MakeSim("B");
  manager->RegisterPhysicsEventReceiver(a);
  manager->RegisterPhysicsEventReceiver(a);
  manager->RegisterPhysicsEventReceiver(b);
  EXPECT_TRUE(manager->UnregisterPhysicsEventReceiver(a));
  EXPECT_TRUE(
      capture.Contains(yarvo::services::EN_LOG_LEVEL_WARNING, "registered multiple times 2"));
  EXPECT_EQ(manager->GetPhysicsReceiver(0), nullptr);
  EXPECT_EQ(manager->GetPhysicsReceiver(1), nullptr);
  EXPECT_FALSE(manager->UnregisterPhysicsEventReceiver(a));
  manager->RegisterPhysicsEventReceiver(a);  // the free slot with the highest index
  EXPECT_EQ(manager->GetPhysicsReceiver(1), a.Get());
  EXPECT_EQ(manager->GetPhysicsSlotCount(), 3);
}

// Free physics slots travel with the world: a receiver that comes after loading takes the slot it
// takes in the world never saved, so the physics step runs in the same order on both.
TEST(SimEventSave, FreePhysicsSlotsTravelWithTheWorld) {
  cl_SmartPointer<cl_SimWorld> world = new cl_SimWorld();
  world->SetRenderable(false);
  ASSERT_TRUE(world->Init());
  for (char const* name : {"A", "B", "C"}) world->AttachObject(*MakeSim(name));
  ASSERT_TRUE(world->UnregisterPhysicsEventReceiver(world->GetObjectByName("B")));
  cl_SmartPointer<cl_SimWorld> loaded = worldsave::LoadWorld(worldsave::SaveWorld(*world));
  ASSERT_NE(loaded, nullptr);
  for (cl_SimWorld* each : {world.Get(), loaded.Get()}) {
    each->AttachObject(*MakeSim("D"));
    cl_SimEventManager* events = each->GetEventManager();
    ASSERT_EQ(events->GetPhysicsSlotCount(), 3);
    EXPECT_EQ(events->GetPhysicsReceiver(0), each->GetObjectByName("A"));
    EXPECT_EQ(events->GetPhysicsReceiver(1), each->GetObjectByName("D"));
    EXPECT_EQ(events->GetPhysicsReceiver(2), each->GetObjectByName("C"));
  }
  world->Exit();
  loaded->Exit();
}

// At a late time a tiny interval is lost in the float's rounding: the timer would fire without end
// within one frame. It fires once and stops.
TEST_F(EventFixture, ARepeatingTimerThatCannotMoveOnStops) {
  yarvo::services::cl_LogCapture capture;
  auto r = MakeSim("R");
  manager->Init(1000.0f);
  ASSERT_TRUE(manager->RegisterTimerEventReceiver(r, 1e-5f, false));
  EXPECT_TRUE(manager->ProcessUpdate(1000.0f, 1.0f));
  EXPECT_EQ(Calls().size(), 1u);
  EXPECT_TRUE(manager->GetTimers().empty());
  EXPECT_TRUE(capture.Contains(yarvo::services::EN_LOG_LEVEL_ERROR, "cannot go on"));
}

// A saved timer whose interval is not positive cannot come from a registration: the savegame is
// damaged and the manager's load fails with a log line.
TEST_F(EventFixture, ASavedTimerWithoutAPositiveIntervalFailsTheLoad) {
  auto r = MakeSim("R");
  manager->Init(1.0f);
  ASSERT_TRUE(manager->RegisterTimerEventReceiver(r, 0.375f, false));  // due 1.375
  yarvo::kernel::cl_SerializeStream out;
  out.AddSerializeable(*manager);
  yarvo::services::cl_MemStream memory;
  ASSERT_TRUE(out.Save(memory));
  std::vector<unsigned char> const saved(memory.GetData(), memory.GetData() + memory.GetSize());
  float const timer[] = {1.375f, 0.375f};  // due time, interval
  unsigned char pattern[sizeof timer];
  std::memcpy(pattern, timer, sizeof timer);
  auto const at = std::search(saved.begin(), saved.end(), pattern, pattern + sizeof pattern);
  ASSERT_NE(at, saved.end());

  for (float interval : {0.0f, -0.375f, std::numeric_limits<float>::quiet_NaN()}) {
    yarvo::services::cl_LogCapture capture;
    std::vector<unsigned char> bytes = saved;
    std::memcpy(&bytes[static_cast<size_t>(at - saved.begin()) + 4], &interval, 4);
    yarvo::services::cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()));
    yarvo::kernel::cl_SerializeStream in;
    EXPECT_FALSE(in.Load(source)) << interval;
    EXPECT_TRUE(capture.Contains(yarvo::services::EN_LOG_LEVEL_ERROR, "saved timer with interval"))
        << interval;
  }
}

// Timers registered, unregistered and fired in a long seeded sequence fire in exactly the order
// of a list kept sorted by due time, a new timer going behind those due at the same time (and an
// unregistration taking the object's first timer in that list); the manager lists its timers in
// that order too, which is the order they are saved in.
TEST_F(EventFixture, TimersFollowTheOrderOfASortedList) {
  struct st_Timer {
    float due, interval;
    bool once;
    std::string name;
  };
  std::list<st_Timer> model;
  std::vector<std::string> expected;
  auto insert = [&model](st_Timer timer) {
    auto it = model.begin();
    while (it != model.end() && !(it->due > timer.due)) ++it;
    model.insert(it, timer);
  };
  std::vector<cl_SmartPointer<cl_RecordingSim>> sims;
  for (char const* name : {"A", "B", "C", "D", "E", "F"}) sims.push_back(MakeSim(name));
  float const intervals[] = {0.25f, 0.5f, 0.75f, 1.0f};
  uint32_t seed = 3;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  float now = 0.0f;
  for (int round = 0; round < 300; ++round) {
    for (int k = 0; k < 3; ++k) {
      auto& sim = sims[next(6)];
      if (next(4) == 0) {
        manager->UnregisterTimerEventReceiver(sim);
        auto it = std::find_if(model.begin(), model.end(),
                               [&](st_Timer const& t) { return t.name == sim->Label(); });
        if (it != model.end()) model.erase(it);
      } else {
        float const interval = intervals[next(4)];
        bool const once = next(3) == 0;
        ASSERT_TRUE(manager->RegisterTimerEventReceiver(sim, interval, once));
        insert({manager->GetTime() + interval, interval, once, sim->Label()});
      }
    }
    float const end = now + 0.5f;
    while (!model.empty() && model.front().due <= end) {
      st_Timer timer = model.front();
      model.pop_front();
      expected.push_back(timer.name + " timer " + std::to_string(timer.due) + " " +
                         std::to_string(end - timer.due));
      if (timer.once) continue;
      timer.due += timer.interval;
      insert(timer);
    }
    ASSERT_TRUE(manager->ProcessUpdate(now, 0.5f));
    now = end;
    ASSERT_EQ(Calls(), expected) << "round " << round;
  }
  std::vector<std::string> listed, modelled;
  for (auto const* timer : manager->GetTimers())
    listed.push_back(static_cast<cl_RecordingSim*>(timer->m_spObject.Get())->Label() + " " +
                     std::to_string(timer->m_fDueTime));
  for (st_Timer const& timer : model)
    modelled.push_back(timer.name + " " + std::to_string(timer.due));
  EXPECT_EQ(listed, modelled);
}

// A receiver that leaves takes all its slots; new receivers fill the highest free slot first,
// however many were freed.
TEST_F(EventFixture, PhysicsSlotsFreedByManyRemovals) {
  std::vector<cl_SmartPointer<cl_RecordingSim>> sims;
  for (int i = 0; i < 200; ++i) {
    sims.push_back(MakeSim("s"));
    manager->RegisterPhysicsEventReceiver(sims.back());
  }
  for (int i = 0; i < 200; i += 3)
    EXPECT_TRUE(manager->UnregisterPhysicsEventReceiver(sims[static_cast<size_t>(i)]));
  auto late = MakeSim("late"), later = MakeSim("later");
  manager->RegisterPhysicsEventReceiver(late);
  manager->RegisterPhysicsEventReceiver(later);
  EXPECT_EQ(manager->GetPhysicsReceiver(198), late.Get());
  EXPECT_EQ(manager->GetPhysicsReceiver(195), later.Get());
  EXPECT_EQ(manager->GetPhysicsSlotCount(), 200);
  EXPECT_TRUE(manager->UnregisterPhysicsEventReceiver(late));
  EXPECT_EQ(manager->GetPhysicsReceiver(198), nullptr);
  EXPECT_FALSE(manager->UnregisterPhysicsEventReceiver(sims[0]));
}

}  // namespace
}  // namespace simtest
