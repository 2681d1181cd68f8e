// Delivery order and the edge cases of the event dispatcher, with modules that record what they
// were handed and answer as told.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "playcore/EventDispatcher.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "playcore/GameModule.h"
#include "services/Log.h"
#include "services/SyncLogger.h"

namespace {

using namespace yarvo::playcore;
using yarvo::cl_SmartPointer;

// Names of the probes in the order they were served, across all events of a test. It is shared by
// every probe and cleared in SetUp, so a test compares it with the exact sequence it expects.
std::vector<std::string> g_Served;

class cl_Probe : public cl_GameModule {
 public:
  // The answer is a plain int so that a test can also pass a value such as 7, which is cast to
  // EventReturnType only when the probe replies.
  explicit cl_Probe(char const* name, int answer = EVENT_NOT_HANDLED) : m_Answer(answer) {
    SetName(name);
  }
  // The name is recorded before the hook runs. When a hook starts a nested delivery, the outer
  // module's entry therefore precedes everything the inner delivery adds.
  EventReturnType ProcessEvent(i_GameEvent& event) override {
    g_Served.push_back(GetName());
    if (m_OnEvent) m_OnEvent(event);
    return static_cast<EventReturnType>(m_Answer);
  }
  int m_Answer;
  std::function<void(i_GameEvent&)> m_OnEvent;
};

// A class derived from the input event: only its own receivers and all-events receivers get it.
class cl_GuiInputEvent : public cl_InputEvent {
  // Gives the class its own m_cs, and with it an event type separate from that of cl_InputEvent.
  YARVO_DECLARE_CLASS()
};
YARVO_IMPLEMENT_CLASS(cl_GuiInputEvent, cl_InputEvent, 0)

int const kRender = i_Game::GetEventType("RENDER");
int const kPhysics = i_Game::GetEventType("PHYSICS");
int const kIdle = i_Game::GetEventType("IDLE");
int const kInput = i_Game::GetEventType("INPUT");

class Dispatcher : public ::testing::Test {
 public:
  // Also called by hand between table cases: assigning the smart pointer lets go of the previous
  // dispatcher, so no registrations carry over, and the served list starts empty again.
  void SetUp() override {
    g_Served.clear();
    m_Dispatcher = new cl_EventDispatcher();
    ASSERT_TRUE(m_Dispatcher->Init());
  }
  // The fixture keeps a reference to each probe, so the returned raw pointer stays valid for the
  // whole test, even after the probe has unregistered itself.
  cl_Probe* Probe(char const* name, int answer = EVENT_NOT_HANDLED) {
    m_Probes.push_back(new cl_Probe(name, answer));
    return m_Probes.back();
  }
  // DispatchEvent only queues the event; no receiver sees it until DispatchEvents works through
  // the queue.
  void Deliver(i_GameEvent* event) {
    m_Dispatcher->DispatchEvent(*event);
    m_Dispatcher->DispatchEvents();
  }
  cl_SmartPointer<cl_EventDispatcher> m_Dispatcher;
  std::vector<cl_SmartPointer<cl_Probe>> m_Probes;
};

using t_Served = std::vector<std::string>;

TEST_F(Dispatcher, DeliversByPriorityExactTypeFirstAndStopsWhereAsked) {
  struct st_Case {
    char const* m_What;
    std::function<void(Dispatcher&)> m_Register;
    // A factory rather than an event, so the event is created only after the case has registered
    // its receivers.
    std::function<i_GameEvent*()> m_Event;
    t_Served m_Served;
  };
  auto render = [] { return new cl_RenderFrameEvent(nullptr, 0, 0.1f); };
  std::vector<st_Case> const cases = {
      {"equal priorities: the exact type before all events",
       [](Dispatcher& d) {
         // Type 0 stands for all events. A registers first and still comes second, which shows
         // that the exact type outranks registration order when priorities are equal.
         d.m_Dispatcher->RegisterEventReceiver(*d.Probe("A"), 0, 5);
         d.m_Dispatcher->RegisterEventReceiver(*d.Probe("B"), kRender, 5);
       },
       render,
       {"B", "A"}},
      {"16, 3, 0 in that order",
       [](Dispatcher& d) {
         // Registered out of priority order on purpose, so that the expected sequence cannot come
         // from registration order.
         d.m_Dispatcher->RegisterEventReceiver(*d.Probe("low"), kRender, 0);
         d.m_Dispatcher->RegisterEventReceiver(*d.Probe("high"), kRender, 16);
         d.m_Dispatcher->RegisterEventReceiver(*d.Probe("mid"), kRender, 3);
       },
       render,
       {"high", "mid", "low"}},
      {"consumed at 16 stops delivery",
       [](Dispatcher& d) {
         d.m_Dispatcher->RegisterEventReceiver(*d.Probe("high", EVENT_CONSUMED), kRender, 16);
         d.m_Dispatcher->RegisterEventReceiver(*d.Probe("low"), kRender, 0);
       },
       render,
       {"high"}},
      {"error stops delivery",
       [](Dispatcher& d) {
         d.m_Dispatcher->RegisterEventReceiver(*d.Probe("high", EVENT_ERROR), kRender, 16);
         d.m_Dispatcher->RegisterEventReceiver(*d.Probe("low"), kRender, 0);
       },
       render,
       {"high"}},
      {"any other answer goes on",
       [](Dispatcher& d) {
         d.m_Dispatcher->RegisterEventReceiver(*d.Probe("high", 7), kRender, 16);
         d.m_Dispatcher->RegisterEventReceiver(*d.Probe("low"), kRender, 0);
       },
       render,
       {"high", "low"}},
      {"a derived input event reaches only its own class and all events",
       [](Dispatcher& d) {
         // With the highest priority of the three, this receiver would be served first if a
         // derived event also matched its base type; its absence from the result is the point of
         // the case.
         d.m_Dispatcher->RegisterEventReceiver(*d.Probe("input"), kInput, 9);
         d.m_Dispatcher->RegisterEventReceiver(*d.Probe("gui"), cl_GuiInputEvent::m_cs, 5);
         d.m_Dispatcher->RegisterEventReceiver(*d.Probe("all"), 0, 1);
       },
       [] { return new cl_GuiInputEvent(); },
       {"gui", "all"}},
      {"a module registered both ways is served twice",
       [](Dispatcher& d) {
         // One probe holds two records, at priorities 4 and 2. Each record is served on its own,
         // so the name appears twice.
         cl_Probe* both = d.Probe("both");
         d.m_Dispatcher->RegisterEventReceiver(*both, kIdle, 4);
         d.m_Dispatcher->RegisterEventReceiver(*both, 0, 2);
       },
       [] { return new cl_IdleEvent(nullptr, 0.1f); },
       {"both", "both"}},
      {"priorities above the starting limit come first, those far below it never",
       [](Dispatcher& d) {
         d.m_Dispatcher->RegisterEventReceiver(*d.Probe("mid"), kRender, 5);
         // The type matches the render event, so only the very low priority can keep this receiver
         // from being served.
         d.m_Dispatcher->RegisterEventReceiver(*d.Probe("far below"), kRender, -0x20000000);
         // Priority 0x100000 puts an all-events receiver ahead of the exact-type one at 5, so the
         // preference for the exact type decides only between equal priorities.
         d.m_Dispatcher->RegisterEventReceiver(*d.Probe("above"), 0, 0x100000);
         d.m_Dispatcher->RegisterEventReceiver(*d.Probe("low"), 0, 5);
       },
       render,
       {"above", "mid", "low"}},
      {"many receivers of both kinds: by priority, the exact type first on ties, then registration",
       [](Dispatcher& d) {
         for (int i = 0; i < 12; ++i) {
           // Even numbers register for render and odd ones for all events, with priority i % 3.
           // Priority 2 holds 2, 5, 8 and 11: the exact-type own2 and own8 come first, then all5
           // and all11, each pair in registration order. Priorities 1 and 0 follow the same way.
           std::string const name = std::string(i % 2 ? "all" : "own") + std::to_string(i);
           d.m_Dispatcher->RegisterEventReceiver(*d.Probe(name.c_str()), i % 2 ? 0 : kRender,
                                                 i % 3);
         }
       },
       render,
       {"own2", "own8", "all5", "all11", "own4", "own10", "all1", "all7", "own0", "own6", "all3",
        "all9"}},
  };
  for (st_Case const& c : cases) {
    // Every case needs a fresh dispatcher and an empty served list, or receivers of earlier cases
    // would answer too.
    SetUp();
    c.m_Register(*this);
    Deliver(c.m_Event());
    EXPECT_EQ(g_Served, c.m_Served) << c.m_What;
  }
}

TEST_F(Dispatcher, RegistrationRules) {
  cl_Probe* a = Probe("A");
  EXPECT_TRUE(m_Dispatcher->RegisterEventReceiver(*a, kRender, 5));
  EXPECT_FALSE(
      m_Dispatcher->RegisterEventReceiver(*a, kRender, 9));  // unregister first to change it
  EXPECT_TRUE(m_Dispatcher->RegisterEventReceiver(*a, kIdle, 1));
  // Removing a specific type fails when the module has no record for it, unlike type 0 below.
  EXPECT_FALSE(m_Dispatcher->UnregisterEventReceiver(*a, kPhysics));
  // Type 0 removes the module's records of every type, and is true even with none.
  EXPECT_TRUE(m_Dispatcher->UnregisterEventReceiver(*a, 0));
  EXPECT_TRUE(m_Dispatcher->UnregisterEventReceiver(*a, 0));
  // Both event types are sent because A had a record for each; an empty list proves that the
  // single call with type 0 removed both.
  Deliver(new cl_RenderFrameEvent());
  Deliver(new cl_IdleEvent());
  EXPECT_TRUE(g_Served.empty());
  // SetUp has already initialised the dispatcher, so a second Init is refused. Exit likewise
  // succeeds only once.
  EXPECT_FALSE(m_Dispatcher->Init());
  EXPECT_TRUE(m_Dispatcher->Exit());
  EXPECT_FALSE(m_Dispatcher->Exit());
}

TEST_F(Dispatcher, ChangesDuringDelivery) {
  cl_Probe* first = Probe("first");
  cl_Probe* late = Probe("late");
  cl_Probe* leaver = Probe("leaver");
  // The first module registers another below it and queues an event; the leaver removes itself.
  first->m_OnEvent = [&](i_GameEvent& event) {
    // This module receives all events, so it also gets the idle event it queues. Without the type
    // check each idle would queue another, and the delivery would never run out of events.
    if (yarvo::cl_Root::IsExactKindOf(event.GetCreateStruct(), &cl_RenderFrameEvent::m_cs)) {
      m_Dispatcher->RegisterEventReceiver(*late, kRender, 3);
      m_Dispatcher->DispatchEvent(*new cl_IdleEvent());
    }
  };
  leaver->m_OnEvent = [&](i_GameEvent&) { m_Dispatcher->UnregisterEventReceiver(*leaver, 0); };
  m_Dispatcher->RegisterEventReceiver(*first, 0, 9);
  m_Dispatcher->RegisterEventReceiver(*leaver, 0, 5);
  Deliver(new cl_RenderFrameEvent());
  // The idle queued during delivery is delivered in the same call.
  EXPECT_EQ(g_Served, (t_Served{"first", "leaver", "late", "first"}));
  EXPECT_EQ(m_Dispatcher->GetQueueSize(), 0);
}

// A module that delivers the queue itself starts a new pass: back in the outer delivery the
// records served in either pass count as served, so the rest of the outer event's receivers
// that the inner delivery reached are not served again.
TEST_F(Dispatcher, ADeliveryInsideADeliveryEndsTheOuterOneWhereItServed) {
  cl_Probe* nester = Probe("nester");
  cl_Probe* after = Probe("after");
  cl_Probe* other = Probe("other");
  nester->m_OnEvent = [&](i_GameEvent& event) {
    // The nester is served the inner idle event as well; returning here keeps it from starting
    // deliveries without end.
    if (!yarvo::cl_Root::IsExactKindOf(event.GetCreateStruct(), &cl_RenderFrameEvent::m_cs)) return;
    m_Dispatcher->DispatchEvent(*new cl_IdleEvent());
    m_Dispatcher->DispatchEvents();
  };
  m_Dispatcher->RegisterEventReceiver(*nester, 0, 9);
  m_Dispatcher->RegisterEventReceiver(*after, 0, 5);
  m_Dispatcher->RegisterEventReceiver(*other, kRender, 1);
  Deliver(new cl_RenderFrameEvent());
  // Render serves nester, whose inner idle pass serves nester and after. Back in the render
  // delivery, after already counts as served and is passed over, while other, registered for
  // render only, was not reached by the idle and still gets its turn.
  EXPECT_EQ(g_Served, (t_Served{"nester", "nester", "after", "other"}));
}

// A module that only the dispatcher holds and that unregisters itself lives until its own call
// and the delivery are over, and goes then.
TEST_F(Dispatcher, AModuleThatUnregistersItselfLivesThroughItsCall) {
  // Static because the member functions of a local class cannot use the enclosing function's
  // automatic variables. It outlives the test body, hence the reset below before each run.
  static bool s_Destroyed = false;
  class cl_Leaver : public cl_Probe {
   public:
    cl_Leaver() : cl_Probe("leaver") {}
    ~cl_Leaver() override { s_Destroyed = true; }
  };
  s_Destroyed = false;
  bool aliveAfterLeaving = false;
  // Created directly instead of through Probe(), because the fixture's reference would keep the
  // module alive and its destructor would not run during the test.
  auto* leaver = new cl_Leaver();
  leaver->m_OnEvent = [&](i_GameEvent&) {
    m_Dispatcher->UnregisterEventReceiver(*leaver, 0);
    // The flag is tested first, so the name is not read from a module that has already been
    // destroyed.
    aliveAfterLeaving = !s_Destroyed && std::string(leaver->GetName()) == "leaver";
  };
  m_Dispatcher->RegisterEventReceiver(*leaver, 0, 5);
  m_Dispatcher->RegisterEventReceiver(*Probe("next"), 0, 1);
  Deliver(new cl_RenderFrameEvent());
  EXPECT_TRUE(aliveAfterLeaving);
  // Checked as soon as Deliver returns: the last reference must be gone by the end of the
  // delivery, not only when the dispatcher itself goes away.
  EXPECT_TRUE(s_Destroyed);
  EXPECT_EQ(g_Served, (t_Served{"leaver", "next"}));
}

TEST_F(Dispatcher, RemovePendingEventsDropsOnlyThatType) {
  m_Dispatcher->RegisterEventReceiver(*Probe("all"), 0, 0);
  // A physics event on either side of the idle one shows that removal searches the whole queue,
  // not just its front. Of three queued events one remains, and one is served.
  m_Dispatcher->DispatchEvent(*new cl_PhysicsFrameEvent());
  m_Dispatcher->DispatchEvent(*new cl_IdleEvent());
  m_Dispatcher->DispatchEvent(*new cl_PhysicsFrameEvent());
  m_Dispatcher->RemovePendingEvents(kPhysics);
  EXPECT_EQ(m_Dispatcher->GetQueueSize(), 1);
  m_Dispatcher->DispatchEvents();
  EXPECT_EQ(g_Served.size(), 1u);
}

TEST_F(Dispatcher, SyncLoggerRecordsOnlyDuringPhysicsFrames) {
  auto* sync = yarvo::services::cl_SyncLogger::GetInstance();
  // The switch is global to the process, so its earlier value is kept and put back before the test
  // ends; otherwise later tests would run with it on.
  bool const wasGlobal = yarvo::services::cl_SyncLogger::IsGlobalActive();
  yarvo::services::cl_SyncLogger::SetGlobalActive(true);
  std::vector<std::pair<std::string, bool>> seen;
  cl_Probe* probe = Probe("probe");
  probe->m_OnEvent = [&](i_GameEvent& event) {
    // The state is sampled inside the call, because the logger is active only while the physics
    // event is being delivered. The idle before it and the render after it show it being switched
    // on and off again.
    seen.emplace_back(event.GetCreateStruct()->m_ClassName, sync->IsActive());
  };
  m_Dispatcher->RegisterEventReceiver(*probe, 0, 0);
  m_Dispatcher->DispatchEvent(*new cl_IdleEvent());
  m_Dispatcher->DispatchEvent(*new cl_PhysicsFrameEvent());
  m_Dispatcher->DispatchEvent(*new cl_RenderFrameEvent());
  m_Dispatcher->DispatchEvents();
  EXPECT_FALSE(sync->IsActive());
  yarvo::services::cl_SyncLogger::SetGlobalActive(wasGlobal);
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, bool>>{{"cl_IdleEvent", false},
                                                             {"cl_PhysicsFrameEvent", true},
                                                             {"cl_RenderFrameEvent", false}}));
}

TEST(EventType, NamesGiveClassHandles) {
  struct st_Case {
    char const* m_Name;
    int m_Type;
  } const cases[] = {
      {"RENDER", cl_RenderFrameEvent::m_cs},
      {"physics", cl_PhysicsFrameEvent::m_cs},
      {"Physic", cl_PhysicsFrameEvent::m_cs},
      {"idle", cl_IdleEvent::m_cs},
      {"INPUT", cl_InputEvent::m_cs},
      {"all", 0},
      {"Sound", -1},
      {"", -1},
  };
  // Letter case does not matter, and the shortened "Physic" still finds the physics type. Unknown,
  // empty and null names give -1, which stays distinct from 0, the type for all events.
  for (st_Case const& c : cases) EXPECT_EQ(i_Game::GetEventType(c.m_Name), c.m_Type) << c.m_Name;
  EXPECT_EQ(i_Game::GetEventType(nullptr), -1);
  // Class handles, the same in every process: the hash of the class name.
  EXPECT_EQ(static_cast<uint32_t>(i_Game::GetEventType("IDLE")),
            yarvo::st_ObjectCreateStruct::CalcClassHandle("cl_IdleEvent"));
}

}  // namespace
