// The dispatcher's queue and the local relay: frames closed by the simulation clock, the queue's
// order, the 255-command limit, the sender stamp and the copy through the network form.
#include <cmath>

#include "LockstepFixture.h"
#include "playcore/CommandRelay.h"
#include "playcore/MeasureCommands.h"
#include "playcore/MessageAliasDataHolder.h"
#include "playcore/SimFrameCommand.h"
#include "services/Log.h"

namespace lockstep {
namespace {

using yarvo::services::cl_LogCapture;
using yarvo::services::EN_LOG_LEVEL_ERROR;

// The queue operations a server or client uses, opened for the tests.
class cl_QueueProbe : public cl_CommandDispatcher {
 public:
  using cl_CommandDispatcher::StoreFrameCommand;
  using cl_CommandDispatcher::StoreNetEvent;
};

// An event without data of its own. It has a class record because the whitelist of net events is
// kept by class.
class cl_NetProbeEvent : public i_GameEvent {
  YARVO_DECLARE_CLASS()
 public:
  char const* NameOfClass() const override { return "cl_NetProbeEvent"; }
};
YARVO_IMPLEMENT_CLASS(cl_NetProbeEvent, i_GameEvent, 0)

// Notes the "N" of every command it runs with the world time of the frame.
class cl_ProbeSim : public cl_SimObject {
 public:
  bool ProcessCommand(cl_SimCommand& command) override {
    m_Seen.emplace_back(command.GetValueInt("N"), GetWorld()->GetTimeIndex());
    return true;
  }
  // Pairs of N and world time in the order the commands ran, so a test can check both the sequence
  // and the frame each command fell into.
  std::vector<std::pair<int, float>> m_Seen;
};

// Collects the times of the physics frame events the game has received, in order, and skips events
// of other classes. The time is the start of a frame: the first one reads 0, not 0.1.
std::vector<float> PhysicsTimes(cl_BareGame const& game) {
  std::vector<float> times;
  for (auto const& event : game.m_Events) {
    if (auto* frame = yarvo::DynamicCast<cl_PhysicsFrameEvent>(event.Get()))
      times.push_back(frame->m_Time);
  }
  return times;
}

TEST_F(LockstepTest, RelayRunsAFrameForEveryFrameLengthOfBudget) {
  cl_BareGame game;
  auto controller = Start(game);
  cl_CommandDispatcher* relay = controller->GetDispatcher();
  ASSERT_NE(yarvo::DynamicCast<cl_CommandRelay>(relay), nullptr);
  EXPECT_EQ(relay->GetStatus(), cl_CommandDispatcher::EN_STATUS_RUNNING);
  // The budget starts at one full frame length, and elapsed time is taken off it.
  EXPECT_FLOAT_EQ(relay->GetFrameBudget(), 0.1f);
  // 0.1 - 0.35 = -0.25, then -0.15, -0.05, 0.05.
  relay->Frame(0.35f, 0.35f);
  EXPECT_NEAR(relay->GetFrameBudget(), 0.05f, 1e-6);
  // Frames 0, 1 and 2 have run, so 3 is the next number.
  EXPECT_EQ(relay->GetNextFrameID(), 3);
  std::vector<float> const times = PhysicsTimes(game);
  ASSERT_EQ(times.size(), 3u);
  EXPECT_FLOAT_EQ(times[0], 0.0f);
  EXPECT_FLOAT_EQ(times[1], 0.1f);
  EXPECT_FLOAT_EQ(times[2], 0.2f);
  EXPECT_NEAR(controller->GetSimulationTime(), 0.3f, 1e-6);
  EXPECT_NEAR(relay->GetSimulationTime(), 0.3f, 1e-6);
  // The relay's clock is already at 0.3, but the three frames count as pending until Deliver
  // passes their events to the controller.
  EXPECT_EQ(controller->GetPendingFrameCount(), 3);
  game.Deliver(*controller);
  EXPECT_EQ(controller->GetPendingFrameCount(), 0);
  EXPECT_NEAR(controller->GetWorld()->GetTimeIndex(), 0.3f, 1e-6);
}

TEST_F(LockstepTest, AnInactiveGameRunsNoFrameAndForgetsTheTime) {
  cl_BareGame game;
  auto controller = Start(game);
  game.SetIsActive(false);
  controller->GetDispatcher()->Frame(5.0f, 5.0f);
  // The five seconds are dropped and the budget is set to 0, not left at a debt that would be
  // caught up later.
  EXPECT_EQ(controller->GetDispatcher()->GetFrameBudget(), 0.0f);
  EXPECT_TRUE(PhysicsTimes(game).empty());
  game.SetIsActive(true);
  controller->GetDispatcher()->Frame(0.05f, 0.05f);
  // From 0 the budget falls to -0.05, which one frame lifts to 0.05. Had the five seconds been
  // kept, about fifty frames would run here.
  EXPECT_EQ(PhysicsTimes(game).size(), 1u);
}

TEST_F(LockstepTest, QueueKeepsDueOrderBundlesAndRefusesATimeThatIsNoNumber) {
  cl_BareGame game;
  auto controller = Start(game);
  // A separate dispatcher filled by hand; the controller's own relay takes no part in this test.
  cl_SmartPointer<cl_QueueProbe> queue = new cl_QueueProbe();
  queue->Init(controller, 0.1f);
  cl_SmartPointer<cl_SimFrameCommand> frame = new cl_SimFrameCommand(10, 1.0f, 0.1f);
  // One call queues three frames, numbered 10 to 12. Their due times are 0.5 apart (2.0, 2.5,
  // 3.0), while their frame times grow by the frame length of 0.1 (1.0, 1.1, 1.2).
  EXPECT_TRUE(queue->StoreFrameCommand(*frame, 2.0f, 3, 0.5f));
  cl_SmartPointer<i_GameEvent> first = new cl_NetProbeEvent();
  cl_SmartPointer<i_GameEvent> second = new cl_NetProbeEvent();
  // Both events are due together with frame 11 but were stored after it, so they must stand behind
  // it and keep their own order.
  EXPECT_TRUE(queue->StoreNetEvent(*first, 2.5f));
  EXPECT_TRUE(queue->StoreNetEvent(*second, 2.5f));
  cl_LogCapture log;
  cl_SmartPointer<i_GameEvent> never = new cl_NetProbeEvent();
  // Comparisons with NaN are false, so such a due time has no place in a sorted queue and is
  // refused at the door.
  EXPECT_FALSE(queue->StoreNetEvent(*never, std::nanf("")));
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_ERROR, "no number"));

  struct {
    float due;
    int frameID;  // -1: an event
    float frameTime;
    i_GameEvent* event;
  } const expected[] = {
      {2.0f, 10, 1.0f, nullptr}, {2.5f, 11, 1.1f, nullptr}, {2.5f, -1, 0, first},
      {2.5f, -1, 0, second},     {3.0f, 12, 1.2f, nullptr},
  };
  // Five entries also prove that the refused event was not stored, and the check keeps the index
  // into the expected list within its bounds.
  ASSERT_EQ(queue->GetQueueSize(), 5);
  int i = 0;
  for (auto const& entry : queue->GetQueue()) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(entry->m_DueTime, expected[i].due);
    if (expected[i].frameID >= 0) {
      ASSERT_TRUE(entry->m_spFrame);
      EXPECT_EQ(entry->m_spFrame->GetFrameID(), expected[i].frameID);
      EXPECT_FLOAT_EQ(entry->m_spFrame->GetFrameTime(), expected[i].frameTime);
      EXPECT_FLOAT_EQ(entry->m_spFrame->GetFrameLength(), 0.1f);
    } else {
      EXPECT_EQ(entry->m_spEvent.Get(), expected[i].event);
    }
    ++i;
  }
  // An entry due exactly at the dispatcher time runs in that turn; equal due times run in the
  // order they were queued.
  queue->Frame(0.0f, 2.5f);
  // Only frame 12, due at 3.0, is left.
  EXPECT_EQ(queue->GetQueueSize(), 1);
  ASSERT_EQ(game.m_Events.size(), 4u);  // two physics frames, then the two events
  EXPECT_EQ(game.m_Events[2].Get(), first.Get());
  EXPECT_EQ(game.m_Events[3].Get(), second.Get());
}

TEST_F(LockstepTest, RelayRefusesACommandThatCannotTravelAndStampsTheLocalPeer) {
  cl_BareGame game;
  auto controller = Start(game);
  cl_LogCapture log;
  cl_SmartPointer<cl_SimCommand> unregistered = new cl_SetTransformCommand();
  EXPECT_FALSE(controller->ProcessCommand(*unregistered));
  // The refusal comes before a frame is opened, so a refused command leaves no empty frame behind.
  EXPECT_EQ(controller->GetDispatcher()->GetOpenFrame(), nullptr);

  cl_SmartPointer<cl_SimMoveCommand> move = new cl_SimMoveCommand();
  move->SetTarget(3);
  // The qualified name bypasses the controller's override. Nothing is queued by this call, which
  // is why the open frame holds a single command further down.
  EXPECT_EQ(controller->cl_GameModule::ProcessCommand(*move),
            COMMAND_NOT_HANDLED);  // the base module
  // The cast picks the overload for general commands, which answers with a COMMAND_ code; the call
  // without it above is checked as true or false.
  EXPECT_EQ(controller->ProcessCommand(static_cast<cl_Command&>(*move)), COMMAND_CONSUMED);
  cl_SimFrameCommand* open = controller->GetDispatcher()->GetOpenFrame();
  ASSERT_NE(open, nullptr);
  ASSERT_EQ(open->GetCommands().GetSize(), 1);
  cl_SimCommand* copy = open->GetCommands()[0];
  EXPECT_NE(copy, move.Get());  // what a peer would have received
  EXPECT_EQ(copy->GetTarget(), 3);
  EXPECT_EQ(copy->GetSenderPeer(), cl_CommandDispatcher::kLocalPeer);
  // The stamp goes on the copy, and the sender's own object stays as it was.
  EXPECT_EQ(move->GetSenderPeer(), cl_SimCommand::kNoSender);
  // A command that is no simulation command is left for other modules to handle.
  cl_Command plain;
  EXPECT_EQ(controller->ProcessCommand(plain), COMMAND_NOT_HANDLED);
}

TEST_F(LockstepTest, AFrameCarriesAtMost255CommandsAndTheRestFollowInOrder) {
  cl_BareGame game;
  auto controller = Start(game);
  cl_SmartPointer<cl_ProbeSim> probe = new cl_ProbeSim();
  // The commands below name 70 as their target, so the probe needs this ID and a place in the
  // world to receive them.
  probe->SetID(70);
  controller->GetWorld()->AttachObject(*probe);
  for (int i = 0; i < 600; ++i) {
    cl_SmartPointer<cl_SimCommand> command = new cl_SimCommand();
    command->SetTarget(70);
    command->SetValueInt("N", i);
    // Commands over the limit are accepted too; they wait for a later frame and are not refused.
    ASSERT_TRUE(controller->ProcessCommand(*command));
  }
  EXPECT_EQ(controller->GetDispatcher()->GetOpenFrame()->GetCommands().GetSize(), 255);
  // 600 - 255 = 345 commands wait. The second frame takes 255 of them and the third the last 90.
  EXPECT_EQ(controller->GetDispatcher()->GetWaitingCommandCount(), 345);
  for (int turn = 0; turn < 4; ++turn) game.Turn(*controller, 0.1f);
  EXPECT_EQ(controller->GetDispatcher()->GetWaitingCommandCount(), 0);
  ASSERT_EQ(probe->m_Seen.size(), 600u);
  // Bounds of the three frames: commands 0 to 254, 255 to 509 and 510 to 599.
  int const firstOfFrame[] = {0, 255, 510, 600};
  for (int frame = 0; frame < 3; ++frame) {
    for (int i = firstOfFrame[frame]; i < firstOfFrame[frame + 1]; ++i) {
      EXPECT_EQ(probe->m_Seen[i].first, i);
      // Commands see the start time of their frame, so number 300, in the second frame, runs at
      // 0.1.
      EXPECT_NEAR(probe->m_Seen[i].second, 0.1f * frame, 1e-5) << i;
    }
  }
}

TEST_F(LockstepTest, RelayResolvesMessageAliasesInItsWorldWhileItReads) {
  cl_BareGame game;
  auto controller = Start(game);
  cl_SmartPointer<cl_ProbeSim> probe = new cl_ProbeSim();
  probe->SetID(70);
  controller->GetWorld()->AttachObject(*probe);
  cl_SmartPointer<cl_SimCreateMeasureCommand> create = new cl_SimCreateMeasureCommand(12);
  create->SetTarget(70);
  create->SetDataHolder(new cl_MessageAliasDataHolder());
  EXPECT_TRUE(create->SetMeasureTarget(probe));
  ASSERT_TRUE(controller->ProcessCommand(*create));
  auto* copy = yarvo::DynamicCast<cl_SimCreateMeasureCommand>(
      controller->GetDispatcher()->GetOpenFrame()->GetCommands()[0].Get());
  ASSERT_NE(copy, nullptr);
  // The copy has a holder of its own, yet its target is the very same object, found again in the
  // controller's world.
  EXPECT_NE(copy->GetDataHolder(), create->GetDataHolder());
  EXPECT_EQ(copy->GetMeasureTarget(), probe.Get());
  EXPECT_EQ(cl_MessageAliasDataHolder::GetWorld(), nullptr);  // only while reading
}

TEST_F(LockstepTest, NetEventsPassOnlyTheirWhitelist) {
  cl_BareGame game;
  auto controller = Start(game);
  cl_LogCapture log;
  // The save event cannot be put on the whitelist at all, so dispatching it fails as well.
  EXPECT_FALSE(cl_CommandDispatcher::RegisterNetEventClass(cl_SaveGameEvent::m_cs));
  EXPECT_FALSE(controller->DispatchNetEvent(*new cl_SaveGameEvent()));
  // This has to come before the registration below, after which the same kind of event passes. The
  // whitelist is filled through a static call and is not tied to this controller.
  EXPECT_FALSE(controller->DispatchNetEvent(*new cl_NetProbeEvent()));
  // A refused event must not reach the game by another way.
  EXPECT_TRUE(game.m_Events.empty());
  EXPECT_TRUE(cl_CommandDispatcher::RegisterNetEventClass(cl_NetProbeEvent::m_cs));
  EXPECT_TRUE(controller->DispatchNetEvent(*new cl_NetProbeEvent()));
  EXPECT_EQ(game.CountEvents(cl_NetProbeEvent::m_cs), 1);  // the relay hands it on at once
}

}  // namespace
}  // namespace lockstep
