/*
 * Checks how sinks pass a trigger on to their registered consumers, how the event manager maps
 * names to sinks, and how the application's window consumer turns window events into state.
 * Trigger reaches a recording consumer's Notify, which logs the call and then runs an optional
 * callback, so a test can watch the order or change the sequence in the middle of a round. The
 * fixture shuts the singletons down after each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "kernel/SingletonManager.h"
#include "shellkit/Application.h"
#include "shellkit/EventManager.h"

using namespace yarvo::shellkit;
using yarvo::kernel::cl_String;

namespace {

// Counts its notifications and remembers the window event it saw, if any.
class cl_RecordingConsumer : public i_EventConsumer {
 public:
  void Notify(i_EventSink* sink) override {
    ++m_Count;
    m_Sinks.push_back(sink);
    // The call is recorded before the callback runs. The test for an empty function matters,
    // because calling an empty std::function throws.
    if (m_OnNotify) m_OnNotify();
  }
  int m_Count = 0;
  // Compared by address only, never dereferenced.
  std::vector<i_EventSink*> m_Sinks;
  std::function<void()> m_OnNotify;
};

// A sink that is not a window sink.
class cl_OtherSink : public i_EventSink {};

class EventSinkTest : public ::testing::Test {
 protected:
  // Runs after the locals of the test body are gone, so the shutdown must not call through a sink
  // that is still registered by name.
  void TearDown() override { yarvo::kernel::cl_SingletonManager::GetInstance().ShutDown(); }
};

TEST_F(EventSinkTest, ConsumersAreNotifiedOnceEachInOrderOfRegistration) {
  cl_OtherSink sink;
  cl_RecordingConsumer first, second;
  std::vector<int> order;
  first.m_OnNotify = [&] { order.push_back(1); };
  second.m_OnNotify = [&] { order.push_back(2); };
  sink.RegisterConsumer(&first);
  sink.RegisterConsumer(&second);
  sink.RegisterConsumer(&first);  // a repeat is ignored
  EXPECT_EQ(sink.GetConsumerCount(), 2);
  sink.Trigger();
  // The repeated registration neither moves nor doubles the first consumer: the order would then
  // be 2, 1 or 1, 2, 1.
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(first.m_Sinks, (std::vector<i_EventSink*>{&sink}));

  sink.UnregisterConsumer(&first);
  sink.UnregisterConsumer(&first);  // not registered: nothing happens
  sink.Trigger();
  EXPECT_EQ(first.m_Count, 1);
  EXPECT_EQ(second.m_Count, 2);
}

TEST_F(EventSinkTest, AConsumerMayChangeTheSequenceWhileNotified) {
  cl_OtherSink sink;
  cl_RecordingConsumer first, second, late;
  // The first removes the second (skipped in this round) and adds a late one (next round).
  first.m_OnNotify = [&] {
    sink.UnregisterConsumer(&second);
    sink.RegisterConsumer(&late);
  };
  // The first consumer has to be registered ahead of the second: its callback can only keep the
  // second from being notified while that one's turn is still to come.
  sink.RegisterConsumer(&first);
  sink.RegisterConsumer(&second);
  sink.Trigger();
  EXPECT_EQ(second.m_Count, 0);
  EXPECT_EQ(late.m_Count, 0);
  // The callback runs again here, but removing an absent consumer and adding a present one change
  // nothing, so the late one counts exactly 1.
  sink.Trigger();
  EXPECT_EQ(late.m_Count, 1);
}

TEST_F(EventSinkTest, ManagerKeepsTheFirstSinkOfAName) {
  cl_EventManager* manager = cl_EventManager::GetInstance();
  EXPECT_EQ(manager, cl_EventManager::GetInstance());
  cl_OtherSink first, second;
  manager->RegisterEventSink(COMMAND_EVENTSINK, &first);
  manager->RegisterEventSink(COMMAND_EVENTSINK, &second);
  // The second registration was dropped and did not replace the first. The literal finds the entry
  // made through the constant, so the text of the name decides.
  EXPECT_EQ(manager->GetEventSink("command_eventsink"), &first);
  EXPECT_EQ(manager->GetEventSink(COLLISION_EVENTSINK), nullptr);
  manager->UnregisterEventSink(COMMAND_EVENTSINK);
  manager->UnregisterEventSink(COMMAND_EVENTSINK);  // not registered: nothing happens
  EXPECT_EQ(manager->GetEventSink(COMMAND_EVENTSINK), nullptr);

  // A copy has the map; its end leaves the lock to the instance.
  manager->RegisterEventSink(COLLISION_EVENTSINK, &second);
  {
    cl_EventManager copy(*manager);
    EXPECT_EQ(copy.GetEventSink(COLLISION_EVENTSINK), &second);
  }
  EXPECT_EQ(manager->GetEventSink(COLLISION_EVENTSINK), &second);
}

TEST_F(EventSinkTest, ManagerServesSeveralThreads) {
  cl_EventManager* manager = cl_EventManager::GetInstance();
  // Sized up front, so the addresses the threads register stay valid.
  std::vector<cl_OtherSink> sinks(4);
  std::atomic<int> found{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // The index is captured by value because the loop changes it. The rest is captured by
    // reference and outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      cl_String name;
      name.Format(16, "sink_%d", t);
      for (int i = 0; i < 2000; ++i) {
        manager->RegisterEventSink(name, &sinks[t]);
        if (manager->GetEventSink(name) == &sinks[t]) ++found;
        manager->UnregisterEventSink(name);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // Each thread uses its own name and sink, so no lookup may miss: 4 threads times 2000 rounds.
  EXPECT_EQ(found, 8000);
}

TEST_F(EventSinkTest, WindowConsumerFollowsActivationAndCursorEvents) {
  i_Application* application = i_Application::GetInstance();
  cl_WindowEventSink sink;
  application->CreateWindowEventConsumer(&sink);
  ASSERT_EQ(sink.GetConsumerCount(), 1);
  EXPECT_FALSE(application->IsActive());

  struct st_Step {
    cl_WindowEventSink::en_WindowEvent m_Event;
    bool m_Active;
    bool m_Cursor;
  } const steps[] = {
      {cl_WindowEventSink::EN_WINDOWEVENT_ACTIVATE, true, false},
      {cl_WindowEventSink::EN_WINDOWEVENT_SETFOCUS, true, false},
      {cl_WindowEventSink::EN_WINDOWEVENT_SETCURSOR, true, true},
      {cl_WindowEventSink::EN_WINDOWEVENT_DEACTIVATE, false, true},
      {cl_WindowEventSink::EN_WINDOWEVENT_CLOSE, false, true},
  };
  // State carries over from row to row, so the order of the steps matters. The cursor flag stays
  // true after SETCURSOR although each step reads it: reading does not clear it.
  for (auto const& step : steps) {
    // Notify receives nothing but the sink, so the event must be stored there before the trigger.
    sink.SetEvent(step.m_Event);
    EXPECT_TRUE(sink.GetEvent(step.m_Event));
    sink.Trigger();
    EXPECT_EQ(application->IsActive(), step.m_Active) << step.m_Event;
    EXPECT_EQ(application->ReinitCursor(), step.m_Cursor) << step.m_Event;
  }

  // Notified by another kind of sink, the window consumer does nothing.
  cl_OtherSink other;
  other.RegisterConsumer(application->GetWindowEventConsumer());
  application->SetActive(true);
  other.Trigger();
  EXPECT_TRUE(application->IsActive());
  application->SetActive(false);  // the application outlives the test: as it found it
}

}  // namespace
