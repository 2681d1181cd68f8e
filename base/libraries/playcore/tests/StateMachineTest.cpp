/*
 * Runs small state machines inside a real cl_SimWorld and compares the calls their handlers
 * receive, noted as text lines, with expected lists. A machine sends through the world's message
 * router, which delivers at once or queues the message until a frame reaches its time; the
 * receiver's handler then adds a line to one process-wide trace. SetState only marks a transition
 * as pending, and a later update or message carries it out. Because the trace is shared and keeps
 * its lines, a test clears it before the part it measures. The last tests save machines and queued
 * messages, load them again and continue from there.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "SimFixture.h"
#include "playcore/StateMachine.h"
#include "playcore/StateMachineMsgRouter.h"
#include "services/Log.h"

namespace smtest {

using namespace yarvo::playcore;
using yarvo::cl_SmartPointer;

// One list for all machines, so the order of calls between different machines can be checked too.
// It outlives a world, which is why SetUp clears it.
std::vector<std::string>& Trace() {
  static std::vector<std::string> trace;
  return trace;
}

char const* EventName(StateMachineEvent event) {
  switch (event) {
    case SM_EVENT_UPDATE:
      return "update";
    case SM_EVENT_MESSAGE:
      return "msg";
    case SM_EVENT_ENTER:
      return "enter";
    case SM_EVENT_EXIT:
      return "exit";
  }
  return "?";
}

// Notes every call of its handler as "<name> <event>[ <message>] in <state>"; answers false for
// the states in m_Declined; runs m_OnMessage for each message it handles in its own state.
class cl_TraceMachine : public i_StateMachine {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_TraceMachine"; }
  char const* NameOfBaseClass() const override { return "i_StateMachine"; }
  // The line is noted before the declined check, so a refused call still shows in the trace.
  // Returning false makes the machine offer the same event again with c_AnyState (-1); m_OnMessage
  // is left out of that second call.
  bool States(StateMachineEvent event, cl_StateMachineMsgObject* message, int state) override {
    std::string line = std::string(GetName() ? GetName() : "?") + " " + EventName(event);
    if (message) line += " " + std::to_string(message->GetMsgName());
    Trace().push_back(line + " in " + std::to_string(state));
    if (m_Declined.count(state)) return false;
    if (message && state != c_AnyState && m_OnMessage) m_OnMessage(*message);
    return true;
  }
  std::set<int> m_Declined;
  std::function<void(cl_StateMachineMsgObject&)> m_OnMessage;
};

// A world object that runs one traced machine.
class cl_MachineSim : public cl_SimObject {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_MachineSim"; }
  i_StateMachine* GetStateMachine() override { return m_spMachine; }
  // The machine is a separate object in the savegame, so saving takes several steps: it is
  // collected here, Save writes its link ID, Load reads the ID back, and LinkObjects turns it into
  // a pointer. The base class goes first in each step, and the reads must keep the order of the
  // writes.
  bool CollectObjects(yarvo::kernel::cl_SerializeStream& stream) override {
    if (!cl_SimObject::CollectObjects(stream)) return false;
    if (m_spMachine) m_spMachine->CollectObjects(stream);
    return true;
  }
  bool Save(yarvo::kernel::cl_SerializeStream& stream) override {
    if (!cl_SimObject::Save(stream)) return false;
    stream.WriteLinkID(m_spMachine);
    return true;
  }
  bool Load(yarvo::kernel::cl_SerializeStream& stream) override {
    if (!cl_SimObject::Load(stream)) return false;
    stream.ReadLinkID();
    return true;
  }
  bool LinkObjects(yarvo::kernel::cl_SerializeStream& stream) override {
    if (!cl_SimObject::LinkObjects(stream)) return false;
    // Replaces the machine that the member initialiser made when the loading object was
    // constructed.
    m_spMachine = yarvo::DynamicCast<cl_TraceMachine>(stream.LinkSerializeable());
    return true;
  }
  cl_SmartPointer<cl_TraceMachine> m_spMachine = new cl_TraceMachine();
};

YARVO_IMPLEMENT_CLASS(cl_TraceMachine, i_StateMachine, 0)
YARVO_IMPLEMENT_CLASS(cl_MachineSim, cl_SimObject, 0)

namespace {

// A world with the machines A (ID 1), B (ID 2) and Q (ID 17), all initialised in state 0.
class StateMachineTest : public ::testing::Test {
 public:
  // Also called by hand for each case of the table test, so it must set up everything that depends
  // on the world. Attaching comes before the machine's Init, which fails for an owner that is in
  // no world.
  void SetUp() override {
    Trace().clear();
    m_spWorld->SetRenderable(false);
    ASSERT_TRUE(m_spWorld->Init());
    m_pRouter = m_spWorld->GetStateMachineMsgRouter();
    ASSERT_TRUE(m_pRouter);
    for (auto [name, id] : {std::pair{"A", 1}, std::pair{"B", 2}, std::pair{"Q", 17}}) {
      cl_SmartPointer<cl_MachineSim> sim = new cl_MachineSim();
      sim->SetID(id);
      m_spWorld->AttachObject(*sim);
      sim->m_spMachine->SetName(name);
      ASSERT_TRUE(sim->m_spMachine->Init(sim));
    }
  }
  void TearDown() override { m_spWorld->Exit(); }
  // The lookup is not checked, so the ID must be that of an attached cl_MachineSim: 1, 2 or 17.
  cl_TraceMachine& M(int id) {
    return *static_cast<cl_MachineSim*>(m_spWorld->GetObjectByID(id))->m_spMachine;
  }
  // Advances the world's time by the length and delivers messages that are due. It does not update
  // the machines; tests call Update themselves.
  void Frame(float length = 0.1f) { m_spWorld->ProcessUpdate(0.0f, length); }

  cl_SmartPointer<cl_SimWorld> m_spWorld = new cl_SimWorld();
  // Belongs to the current world and has to be fetched again whenever m_spWorld is replaced.
  cl_StateMachineMsgRouter* m_pRouter = nullptr;
};

TEST_F(StateMachineTest, EventsMessagesAndTransitions) {
  using Trace_t = std::vector<std::string>;
  struct st_Case {
    char const* what;
    std::function<void(StateMachineTest&)> act;
    Trace_t expected;
  };
  st_Case const cases[] = {
      {"a pending transition takes the place of the message that triggered it",
       [](StateMachineTest& t) {
         // The second SetState overwrites the first, so state 3 is never entered. Message 7 sets
         // off the change from 0 to 5 and is used up by it: no "msg 7" line follows, and the
         // update already runs in 5.
         t.M(1).SetState(3);
         t.M(1).SetState(5);
         t.M(2).SendMsg(7, 1);
         t.M(1).Update();
       },
       {"A exit in 0", "A enter in 5", "A update in 5"}},
      {"two identical delayed messages: only the first is queued",
       [](StateMachineTest& t) {
         // The differing delay does not make the second message a new one, while the name 8 does:
         // two entries remain of three sends.
         t.M(2).SendDelayedMsg(0.2f, 7, 1);
         t.M(2).SendDelayedMsg(0.3f, 7, 1);
         t.M(2).SendDelayedMsg(0.3f, 8, 1);
         EXPECT_EQ(t.m_pRouter->GetQueueSize(), 2);
         t.Frame(1.0f);
       },
       {"A msg 7 in 0", "A msg 8 in 0"}},
      {"a message due at the world's time is delivered in that frame",
       [](StateMachineTest& t) {
         // 0.25 and 0.5 are exact as floats, so after two frames the time equals the due time
         // exactly and the test covers equality, not just a later time.
         t.M(2).SendDelayedMsg(0.5f, 7, 1);
         t.Frame(0.25f);
         EXPECT_EQ(Trace().size(), 0u);
         t.Frame(0.25f);
       },
       {"A msg 7 in 0"}},
      {"due messages go in queue order in one call; later ones stay",
       [](StateMachineTest& t) {
         // Message 9 lies between due messages and is not due before 5.0; the walk must pass over
         // it and still reach 2 and 3.
         t.M(2).SendDelayedMsg(0.1f, 1, 1);
         t.M(2).SendDelayedMsg(5.0f, 9, 1);
         t.M(2).SendDelayedMsg(0.1f, 2, 1);
         t.M(1).SendDelayedMsg(0.1f, 3, 2);
         t.Frame(0.2f);
         EXPECT_EQ(t.m_pRouter->GetQueueSize(), 1);
       },
       {"A msg 1 in 0", "A msg 2 in 0", "B msg 3 in 0"}},
      {"a message for another state is dropped unseen",
       [](StateMachineTest& t) {
         // The update completes the change to state 3, and clearing the trace drops its exit,
         // enter and update lines. The last argument of SendMsg is the state a message is meant
         // for: 2 does not match, 3 does, and -1 fits any state.
         t.M(1).SetState(3);
         t.M(1).Update();
         Trace().clear();
         t.m_pRouter->SendMsg(0.0f, 7, 1, 2, 2);
         t.m_pRouter->SendMsg(0.0f, 8, 1, 2, 3);
         t.m_pRouter->SendMsg(0.0f, 9, 99, 2, -1);  // no such object
       },
       {"A msg 8 in 3"}},
      {"a message to itself for this state is dropped after the state changed",
       [](StateMachineTest& t) {
         // MSG_SCOPE_STATE ties message 4 to state 0, the current one at sending. By delivery the
         // machine is in 2, so only message 5 arrives.
         t.M(1).SendDelayedMsgToMe(0.1f, 4, MSG_SCOPE_STATE);
         t.M(1).SendDelayedMsgToMe(0.1f, 5, MSG_SCOPE_ALL);
         t.M(1).SetState(2);
         t.M(1).Update();
         t.Frame(0.2f);
       },
       {"A exit in 0", "A enter in 2", "A msg 5 in 2"}},
      {"the copy receiver gets the name first; 0 forwards nothing",
       [](StateMachineTest& t) {
         t.M(1).SetCCReceiver(17);
         t.M(2).SendMsg(7, 1);
         t.M(1).ClearCCReceiver();
         t.M(2).SendMsg(8, 1);
       },
       {"Q msg 7 in 0", "A msg 7 in 0", "A msg 8 in 0"}},
      {"a handler that declines its state gets the event again for all states",
       [](StateMachineTest& t) {
         t.M(1).m_Declined = {0};
         t.M(2).SendMsg(7, 1);
         t.M(1).Update();
       },
       {"A msg 7 in 0", "A msg 7 in -1", "A update in 0", "A update in -1"}},
  };
  // The fixture has already set up a world before the first case, so each round closes the
  // previous one and starts with a fresh world, router and trace. The last world is closed by the
  // fixture's own TearDown.
  for (st_Case const& c : cases) {
    TearDown();
    m_spWorld = new cl_SimWorld();
    SetUp();
    c.act(*this);
    EXPECT_EQ(Trace(), c.expected) << c.what;
  }
}

TEST_F(StateMachineTest, TimeInStateAndInitWithoutAWorld) {
  M(1).SetState(4);
  Frame(0.5f);
  // The state is entered here, at world time 0.5, and not when SetState was called. After another
  // 0.25 the time in state is therefore 0.25, not 0.75.
  M(1).Update();
  EXPECT_EQ(M(1).GetState(), 4u);
  EXPECT_EQ(M(1).GetLastState(), 0u);
  Frame(0.25f);
  EXPECT_FLOAT_EQ(M(1).GetTimeInState(), 0.25f);

  Trace().clear();
  cl_TraceMachine loose;
  EXPECT_FALSE(loose.Init(nullptr));
  cl_MachineSim stray;  // in no world
  EXPECT_FALSE(loose.Init(&stray));
  loose.SetState(1);
  loose.Update();
  loose.SendMsg(7, 1);
  EXPECT_FLOAT_EQ(loose.GetTimeInState(), -1.0f);
  EXPECT_EQ(Trace().size(), 0u);
}

TEST_F(StateMachineTest, MessagesSentDuringDeliveryWaitForTheNextFrame) {
  // Late in a long game a short delay no longer moves the float time: the answer is due at once,
  // yet it must not be delivered by the walk that delivered its cause.
  m_spWorld->SetTimeIndex(100000.0f);
  // Floats near 100000 are 1/128 apart, so adding 0.001 gives 100000 again. Each delivery queues
  // the next name, already due: the three frames of length 0 deliver 1, 2 and 3, and message 4 is
  // left in the queue.
  M(1).m_OnMessage = [this](cl_StateMachineMsgObject& message) {
    M(1).SendDelayedMsgToMe(0.001f, message.GetMsgName() + 1, MSG_SCOPE_ALL);
  };
  M(2).SendDelayedMsg(0.001f, 1, 1);
  for (int frame = 1; frame <= 3; ++frame) {
    Frame(0.0f);
    EXPECT_EQ(Trace().size(), static_cast<size_t>(frame));
  }
  EXPECT_EQ(Trace().back(), "A msg 3 in 0");
  EXPECT_EQ(m_pRouter->GetQueueSize(), 1);
}

TEST_F(StateMachineTest, MachinesThatCopyToEachOtherStopNesting) {
  yarvo::services::cl_LogCapture capture;
  // A copy is itself a message to a machine that copies onward, so one send would recurse without
  // end. The nesting limit stops it with an error, after 64 handler calls in total.
  M(1).SetCCReceiver(2);
  M(2).SetCCReceiver(1);
  M(17).SendMsg(7, 1);
  EXPECT_TRUE(capture.Contains(yarvo::services::EN_LOG_LEVEL_ERROR, "messages nest deeper"));
  EXPECT_EQ(Trace().size(), 64u);
}

TEST_F(StateMachineTest, RecordsRoundTrip) {
  // Leaves the machine in state 6 with a change to 8 still pending, so both must survive saving.
  // Message 9 is tied to 6, the current state, not to the pending 8. At time 0.5 neither message
  // is due yet.
  M(1).SetState(6);
  M(1).Update();
  M(1).SetState(8);
  M(1).SetCCReceiver(17);
  M(2).SendDelayedMsg(2.0f, 7, 1);
  M(1).SendDelayedMsgToMe(3.0f, 9, MSG_SCOPE_STATE);
  Frame(0.5f);

  // The world saves its router and its objects, and these their machines.
  auto world = simtest::RoundTrip<cl_SimWorld>(*m_spWorld);
  ASSERT_TRUE(world);
  cl_SmartPointer<cl_StateMachineMsgRouter> router = world->GetStateMachineMsgRouter();
  ASSERT_TRUE(router);
  EXPECT_EQ(router->GetWorld(), world.Get());
  ASSERT_EQ(router->GetQueueSize(), 2);
  cl_StateMachineMsgObject const& first = *router->GetQueue().front();
  EXPECT_EQ(first.GetMsgName(), 7);
  EXPECT_EQ(first.GetSender(), 2);
  EXPECT_EQ(first.GetReceiver(), 1);
  EXPECT_EQ(first.GetMsgState(), -1);
  EXPECT_FLOAT_EQ(first.GetDeliveryTime(), 2.0f);
  EXPECT_FALSE(first.IsDelivered());
  EXPECT_EQ(router->GetQueue().back()->GetMsgState(), 6);

  auto* sim = yarvo::DynamicCast<cl_MachineSim>(world->GetObjectByID(1));
  ASSERT_TRUE(sim);
  cl_TraceMachine* machine = sim->m_spMachine;
  ASSERT_TRUE(machine);
  EXPECT_EQ(machine->GetState(), 6u);
  EXPECT_TRUE(machine->IsTransitionPending());
  EXPECT_EQ(machine->GetCCReceiver(), 17);
  EXPECT_TRUE(machine->IsInitialized());
  ASSERT_TRUE(machine->GetOwner());
  EXPECT_EQ(machine->GetOwner(), sim);
  EXPECT_FLOAT_EQ(machine->GetTimeInState(), 0.5f);
  machine->Update();  // the pending transition runs in the loaded world
  EXPECT_EQ(machine->GetState(), 8u);
  EXPECT_EQ(machine->GetLastState(), 6u);
  // Its messages arrive through the loaded router: the one for state 6 no longer reaches it.
  Trace().clear();
  // Moves the loaded world to 5.5, past both due times of 2.0 and 3.0. Q gets its copy of message
  // 7 first, as the copy receiver was saved too.
  world->ProcessUpdate(0.0f, 5.0f);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"Q msg 7 in 0", "A msg 7 in 8"}));
  world->Exit();
}

// A machine's record read from a savegame that ends early fails whole: a cut anywhere inside
// it leaves the machine as it was, and only the whole record loads.
TEST_F(StateMachineTest, ARecordCutShortChangesNothing) {
  using t_Bytes = std::vector<unsigned char>;
  cl_SmartPointer<cl_TraceMachine> saved = new cl_TraceMachine();
  saved->SetState(5);
  saved->SetCCReceiver(17);
  yarvo::services::cl_MemStream memory;
  {
    // Without member tables, as a record is read inside a savegame.
    yarvo::kernel::cl_SerializeStream out;
    out.SetSerializeFlags(0);
    out.SetStream(&memory);
    ASSERT_TRUE(saved->Save(out));
    out.SetStream(nullptr);
  }
  t_Bytes const record(memory.GetData(), memory.GetData() + memory.GetSize());
  auto load = [](t_Bytes const& bytes, i_StateMachine& machine) {
    yarvo::services::cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()), false);
    yarvo::kernel::cl_SerializeStream in;
    in.SetStream(&source);
    bool const loaded = machine.Load(in);
    in.SetStream(nullptr);
    return loaded;
  };

  yarvo::services::cl_LogCapture capture;
  // Starts with an empty record and ends one byte short of the whole. The receiver 3 differs from
  // the saved 17, so a value taken over before the failure would show.
  for (size_t cut = 0; cut < record.size(); ++cut) {
    cl_SmartPointer<cl_TraceMachine> machine = new cl_TraceMachine();
    machine->SetState(9);
    machine->SetCCReceiver(3);
    EXPECT_FALSE(
        load(t_Bytes(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(cut)), *machine))
        << cut;
    EXPECT_TRUE(machine->IsTransitionPending()) << cut;
    EXPECT_EQ(machine->GetCCReceiver(), 3) << cut;
  }
  EXPECT_TRUE(capture.Contains(yarvo::services::EN_LOG_LEVEL_ERROR, "state machine's record ends"));

  cl_SmartPointer<cl_TraceMachine> whole = new cl_TraceMachine();
  ASSERT_TRUE(load(record, *whole));
  EXPECT_TRUE(whole->IsTransitionPending());
  EXPECT_EQ(whole->GetCCReceiver(), 17);
  // The saved machine never went through Init, and loading restores that as well.
  EXPECT_FALSE(whole->IsInitialized());
}

}  // namespace
}  // namespace smtest
