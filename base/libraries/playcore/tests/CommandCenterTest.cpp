// The command center's queue behind "command_eventsink", and the module that serves the debug
// network once a turn.
#include <gtest/gtest.h>

#include <functional>

#include "playcore/AIDModule.h"
#include "playcore/CommandCenter.h"
#include "services/AIDNetwork.h"

namespace {

using namespace yarvo::playcore;
using yarvo::services::cl_Variant;

// Runs a test's function whenever the sink is triggered.
class cl_Listener : public yarvo::shellkit::i_EventConsumer {
 public:
  // The cast relies on the listener being registered at the command sink alone, as the fixture
  // does it.
  void Notify(yarvo::shellkit::i_EventSink* sink) override {
    ++m_Calls;
    if (m_Act) m_Act(*static_cast<cl_CommandEventSink*>(sink));
  }
  std::function<void(cl_CommandEventSink&)> m_Act;
  int m_Calls = 0;
};

// The center is one shared instance, so its queue outlives a test. SetUp therefore marks and
// removes what is left, and registers the listener last so that its count starts with the test's
// own commands.
struct CommandCenterTest : ::testing::Test {
  void SetUp() override {
    center = cl_CommandCenter::GetInstance();
    sink = center->GetSink();
    // What an earlier test left executed goes; the rest is marked and dropped.
    for (int i = 0; i < sink->GetCommandAmount(); ++i) sink->GetCommand(i)->SetExecuted(true);
    sink->RemoveExecuted();
    sink->RegisterConsumer(&listener);
  }
  // The listener is a member of the fixture and dies with it, while the sink lives on.
  void TearDown() override { sink->UnregisterConsumer(&listener); }

  cl_CommandCenter* center = nullptr;
  cl_CommandEventSink* sink = nullptr;
  cl_Listener listener;
};

TEST_F(CommandCenterTest, TheSinkIsPublishedByName) {
  EXPECT_EQ(cl_CommandCenter::GetInstance(), center);
  EXPECT_EQ(yarvo::shellkit::cl_EventManager::GetInstance()->GetEventSink(
                yarvo::shellkit::COMMAND_EVENTSINK),
            sink);
}

TEST_F(CommandCenterTest, AnExecutedCommandLeavesAtOnceAndAnOtherCountsDown) {
  listener.m_Act = [](cl_CommandEventSink& s) {
    // Marks the newest command, which stands at the end of the queue.
    s.GetCommand(s.GetCommandAmount() - 1)->SetExecuted(true);
  };
  i_Command taken(4, cl_Variant(7));
  // Notify() queues a copy, triggers the listeners and then drops what they marked, all before it
  // returns.
  center->Notify(&taken);
  EXPECT_EQ(listener.m_Calls, 1);
  EXPECT_EQ(sink->GetCommandAmount(), 0);  // as before the notification
  EXPECT_FALSE(taken.WasExecuted());       // the listener saw a copy

  listener.m_Act = nullptr;
  i_Command waiting(9, cl_Variant(3));
  waiting.SetExecutionFrame(5);
  waiting.SetExecutionTime(1.0f);
  center->Notify(&waiting);
  ASSERT_EQ(sink->GetCommandAmount(), 1);
  center->Update(0.25f);
  // One call for the first command, one for the second, and one from Update(), which triggers the
  // sink as well.
  EXPECT_EQ(listener.m_Calls, 3);
  i_Command* queued = sink->GetCommand(0);
  ASSERT_NE(queued, nullptr);
  EXPECT_NE(queued, &waiting);
  EXPECT_EQ(queued->GetDestinationID(), 9);
  EXPECT_TRUE(queued->GetData() == cl_Variant(3));
  // An update takes one frame off the 5 and its 0.25 seconds off the 1.0.
  EXPECT_EQ(queued->GetExecutionFrame(), 4);
  EXPECT_FLOAT_EQ(queued->GetExecutionTime(), 0.75f);
  EXPECT_EQ(sink->GetCommand(-1), nullptr);
  EXPECT_EQ(sink->GetCommand(sink->GetCommandAmount()), nullptr);
  center->Notify(nullptr);  // nothing queued, the listeners still look
  EXPECT_EQ(sink->GetCommandAmount(), 1);
}

TEST_F(CommandCenterTest, SourcesAreKeptOnceAndFollowTheGameState) {
  i_CommandSource first(EN_COMMANDSOURCE_NONE);
  i_CommandSource second(EN_COMMANDSOURCE_NONE);
  // The shared center may already hold sources, so the test counts from here.
  int const before = center->GetSourceCount();
  center->AddSource(&first);
  center->AddSource(&first);
  center->AddSource(nullptr);
  center->AddSource(&second);
  EXPECT_EQ(center->GetSourceCount(), before + 2);
  center->RemoveSource(&second);
  center->RemoveSource(&second);  // never there any more: nothing changes
  EXPECT_EQ(center->GetSourceCount(), before + 1);
  center->SetGameState(static_cast<en_GameState>(3));
  EXPECT_EQ(first.GetGameState(), 3);
  // The state reaches the sources held at the time of the call; the removed one keeps its old
  // value.
  EXPECT_EQ(second.GetGameState(), EN_GAMESTATE_NONE);
  // The source is on the stack and must be out of the center before it is destroyed.
  center->RemoveSource(&first);
}

void CountServe(void* context) { ++*static_cast<int*>(context); }

TEST(AIDModule, ServesTheDebugNetworkOnceATurnWhenThereIsOne) {
  cl_AIDModule module;
  EXPECT_EQ(module.Idle(0.1f), EVENT_NOT_HANDLED);  // no network: nothing to serve
  yarvo::services::st_AIDSettings settings;
  settings.m_Enabled = true;
  settings.m_Port = 0;
  settings.m_Token = "test-token";
  ASSERT_TRUE(yarvo::services::cl_AIDNetworkFactory::Create(settings));
  auto* network = yarvo::services::cl_AIDNetworkFactory::GetAIDNetwork();
  ASSERT_TRUE(network->Start());
  int served = 0;
  network->AddServeHook(&CountServe, &served);
  EXPECT_EQ(module.Idle(0.1f), EVENT_NOT_HANDLED);
  EXPECT_EQ(module.Idle(0.1f), EVENT_NOT_HANDLED);
  // One call for each of the two turns since the hook was added.
  EXPECT_EQ(served, 2);
  // The hook's context points at a local variable, so it is removed before the function ends.
  network->RemoveServeHook(&CountServe, &served);
  yarvo::services::cl_AIDNetworkFactory::Destroy();
}

}  // namespace
