/*
 * Base for state machines whose behaviour sits in States, called with an event, an optional
 * message and a state number. SetState only notes a request; the next Process runs the exit and
 * enter events. Messages leave through the world's router, which calls Process on the receiving
 * machine, so an immediate message can run other handlers before the send returns. Init must
 * succeed first, since Process does nothing until the machine is initialised and its world exists.
 */
#include "playcore/StateMachine.h"

#include "kernel/SerializeStream.h"
#include "playcore/SimObject.h"
#include "playcore/SimWorld.h"
#include "services/Log.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_INTERFACE(i_StateMachine, kernel::cl_CoreNode, 0)

i_StateMachine::i_StateMachine() = default;
i_StateMachine::~i_StateMachine() = default;

bool i_StateMachine::Init(cl_SimObject* owner) {
  if (!owner) return false;
  // The owner is kept even when Init fails further down for want of a world or router;
  // m_bInitialized then stays as it was.
  m_pOwner = owner;
  cl_SimWorld* world = owner->GetWorld();
  if (!world) return false;
  cl_SmartPointer<cl_StateMachineMsgRouter> router = world->GetStateMachineMsgRouter();
  if (!router) return false;
  m_wpWorld = world;
  m_wpRouter = router.Get();
  m_bInitialized = true;
  return true;
}

// Several calls before the next Process collapse into one transition to the last state asked for.
// Asking for the current state still runs its exit and enter events.
void i_StateMachine::SetState(unsigned state) {
  m_NextState = state;
  m_bTransitionPending = true;
}

float i_StateMachine::GetTimeInState() const {
  cl_SimWorld* world = m_wpWorld.Get();
  // Entered at 12.0 with the world at 15.5 gives 3.5; -1 means the world is gone.
  return world ? world->GetTimeIndex() - m_TimeEntered : -1.0f;
}

void i_StateMachine::SendMsg(MSG_Name name, int receiver) {
  if (cl_StateMachineMsgRouter* router = m_wpRouter.Get())
    router->SendMsg(0.0f, name, receiver, m_pOwner ? m_pOwner->GetID() : 0, -1);
}

void i_StateMachine::SendDelayedMsg(float delay, MSG_Name name, int receiver) {
  if (cl_StateMachineMsgRouter* router = m_wpRouter.Get())
    router->SendMsg(delay, name, receiver, m_pOwner ? m_pOwner->GetID() : 0, -1);
}

void i_StateMachine::SendDelayedMsgToMe(float delay, MSG_Name name, MSG_Scope scope) {
  cl_StateMachineMsgRouter* router = m_wpRouter.Get();
  if (!router) return;
  int const self = m_pOwner ? m_pOwner->GetID() : 0;
  // With MSG_SCOPE_STATE the message carries the state current at sending, and the router delivers
  // it only if the machine is in that state when it falls due. -1 lifts the restriction.
  router->SendMsg(delay, name, self, self,
                  scope == MSG_SCOPE_STATE ? static_cast<int>(m_CurrentState) : -1);
}

void i_StateMachine::Process(StateMachineEvent event, cl_StateMachineMsgObject* message) {
  cl_SimWorld* world = m_wpWorld.Get();
  if (!m_bInitialized || !world) return;
  if (m_bTransitionPending) {
    // The transition takes the event's place: an update is skipped, and a message that came
    // now is lost (it counts as delivered). The game's controllers are written against that.
    m_bTransitionPending = false;
    States(SM_EVENT_EXIT, nullptr, static_cast<int>(m_CurrentState));
    m_LastState = m_CurrentState;
    m_CurrentState = m_NextState;
    m_TimeEntered = world->GetTimeIndex();
    // The pending flag was cleared before the handlers ran, so a SetState made while entering
    // stays pending for the next Process.
    States(SM_EVENT_ENTER, nullptr, static_cast<int>(m_CurrentState));
    return;
  }
  // The copy goes out before this machine handles the message and names this machine's owner as
  // sender. A receiver of 0 or less turns copying off.
  if (event == SM_EVENT_MESSAGE && message && m_CCReceiver > 0)
    SendMsg(message->GetMsgName(), m_CCReceiver);
  // A false result from the current state's handler offers the event to the c_AnyState handler.
  if (!States(event, message, static_cast<int>(m_CurrentState))) States(event, message, c_AnyState);
}

// ---- savegame ----

bool i_StateMachine::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::CollectObjects(stream)) return false;
  if (m_pOwner) m_pOwner->CollectObjects(stream);
  if (cl_StateMachineMsgRouter* router = m_wpRouter.Get()) router->CollectObjects(stream);
  if (cl_SimWorld* world = m_wpWorld.Get()) world->CollectObjects(stream);
  return true;
}

bool i_StateMachine::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Save(stream)) return false;
  stream << m_CurrentState << m_NextState << m_LastState << m_bTransitionPending << m_TimeEntered
         << m_CCReceiver << m_bInitialized;
  stream.WriteLinkID(m_pOwner);
  stream.WriteLinkID(m_wpRouter.Get());
  stream.WriteLinkID(m_wpWorld.Get());
  return true;
}

bool i_StateMachine::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Load(stream)) return false;
  // The machine's own part has a fixed size (three states, the pending flag, the entry time,
  // the copy receiver, the initialised flag, three link IDs): a record cut short fails before
  // anything of it is taken.
  constexpr int kOwnPartBytes = 3 * 4 + 1 + 4 + 4 + 1 + 3 * 4;
  // The sum is 34 bytes, so a record with 30 left is logged as 4 bytes short. A field added to
  // Save must be added to this sum and to the reads below.
  if (stream.BytesLeft() < kOwnPartBytes) {
    services::cl_LogSystem::GetInstance()->LogError(
        "@StateMachine #E a state machine's record ends %d bytes short",
        kOwnPartBytes - stream.BytesLeft());
    return false;
  }
  uint32_t current = 0;
  uint32_t next = 0;
  uint32_t last = 0;
  bool pending = false;
  float entered = 0.0f;
  int32_t ccReceiver = 0;
  bool initialised = false;
  stream >> current >> next >> last >> pending >> entered >> ccReceiver >> initialised;
  stream.ReadLinkID();
  stream.ReadLinkID();
  stream.ReadLinkID();
  m_CurrentState = current;
  m_NextState = next;
  m_LastState = last;
  m_bTransitionPending = pending;
  m_TimeEntered = entered;
  m_CCReceiver = ccReceiver;
  m_bInitialized = initialised;
  return true;
}

bool i_StateMachine::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::LinkObjects(stream)) return false;
  // Links resolve in the order Save wrote them: owner, router, world, after those of the core
  // node.
  m_pOwner = yarvo::DynamicCast<cl_SimObject>(stream.LinkSerializeable());
  m_wpRouter = yarvo::DynamicCast<cl_StateMachineMsgRouter>(stream.LinkSerializeable());
  m_wpWorld = yarvo::DynamicCast<cl_SimWorld>(stream.LinkSerializeable());
  return true;
}

}  // namespace yarvo::playcore
