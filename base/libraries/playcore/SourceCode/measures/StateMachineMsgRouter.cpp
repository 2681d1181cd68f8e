#include "playcore/StateMachineMsgRouter.h"

#include "kernel/SerializeStream.h"
#include "playcore/SimObject.h"
#include "playcore/SimWorld.h"
#include "playcore/StateMachine.h"
#include "services/Log.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_StateMachineMsgObject, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_CLASS(cl_StateMachineMsgRouter, kernel::cl_CoreNode, 0)

namespace {

services::cl_LogSystem& StateMachineMsgRouterLog() {
  return *services::cl_LogSystem::GetInstance();
}

// Immediate messages run their receivers' handlers inside the sender's call. Two machines that
// copy every message to each other, or handlers that answer each message at once, would nest
// without end; past this depth a message is dropped with a log line instead.
constexpr int kMaxRouteDepth = 64;

constexpr unsigned char kMessageFollows = 1;

}  // namespace

// ---- message ----

bool cl_StateMachineMsgObject::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Save(stream)) return false;
  stream << m_Name << m_Sender << m_Receiver << m_State << m_DeliveryTime << m_bDelivered;
  return true;
}

bool cl_StateMachineMsgObject::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Load(stream)) return false;
  stream >> m_Name >> m_Sender >> m_Receiver >> m_State >> m_DeliveryTime >> m_bDelivered;
  return true;
}

// ---- router ----

cl_StateMachineMsgRouter::cl_StateMachineMsgRouter() = default;
cl_StateMachineMsgRouter::~cl_StateMachineMsgRouter() = default;

bool cl_StateMachineMsgRouter::Init(cl_SimWorld* world) {
  if (!world) return false;
  m_wpWorld = world;
  return true;
}

void cl_StateMachineMsgRouter::SendMsg(float delay, MSG_Name name, int receiver, int sender,
                                       int state) {
  cl_SimWorld* world = m_wpWorld.Get();
  if (!world) return;
  float const now = world->GetTimeIndex();
  if (delay <= 0.0f) {
    cl_SmartPointer<cl_StateMachineMsgObject> message =
        new (std::nothrow) cl_StateMachineMsgObject(now, name, sender, receiver, state);
    if (message) RouteMsg(*message);
    return;
  }
  for (auto const& queued : m_Queue) {
    if (!queued->IsDelivered() && queued->GetMsgName() == name &&
        queued->GetReceiver() == receiver && queued->GetSender() == sender &&
        queued->GetMsgState() == state)
      return;
  }
  cl_SmartPointer<cl_StateMachineMsgObject> message =
      new (std::nothrow) cl_StateMachineMsgObject(now + delay, name, sender, receiver, state);
  if (message) m_Queue.push_back(message);
}

void cl_StateMachineMsgRouter::RouteMsg(cl_StateMachineMsgObject& message) {
  cl_SimWorld* world = m_wpWorld.Get();
  cl_SimObject* receiver = world ? world->GetObjectByID(message.GetReceiver()) : nullptr;
  i_StateMachine* machine = receiver ? receiver->GetStateMachine() : nullptr;
  if (!machine) return;
  if (message.GetMsgState() >= 0 &&
      static_cast<unsigned>(message.GetMsgState()) != machine->GetState())
    return;
  if (m_RouteDepth >= kMaxRouteDepth) {
    StateMachineMsgRouterLog().LogError(
        "@StateMachine #E message %d to %d dropped: messages nest deeper than %d handlers",
        message.GetMsgName(), message.GetReceiver(), kMaxRouteDepth);
    return;
  }
  message.SetDelivered(true);
  ++m_RouteDepth;
  machine->Process(SM_EVENT_MESSAGE, &message);
  --m_RouteDepth;
}

void cl_StateMachineMsgRouter::DeliverDelayedMessages() {
  cl_SimWorld* world = m_wpWorld.Get();
  if (!world || m_bDelivering) return;
  m_bDelivering = true;
  // Handlers append to the queue while it is walked; only the messages queued before the walk
  // are looked at, so what a handler sends waits for the next frame however short its delay.
  size_t remaining = m_Queue.size();
  for (auto it = m_Queue.begin(); remaining > 0 && it != m_Queue.end(); --remaining) {
    if ((*it)->GetDeliveryTime() > world->GetTimeIndex()) {
      ++it;
      continue;
    }
    cl_SmartPointer<cl_StateMachineMsgObject> message = *it;
    RouteMsg(*message);
    it = m_Queue.erase(it);
  }
  m_bDelivering = false;
}

bool cl_StateMachineMsgRouter::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::CollectObjects(stream)) return false;
  if (cl_SimWorld* world = m_wpWorld.Get()) world->CollectObjects(stream);
  for (auto const& message : m_Queue) message->CollectObjects(stream);
  return true;
}

bool cl_StateMachineMsgRouter::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Save(stream)) return false;
  stream.WriteLinkID(m_wpWorld.Get());
  stream._LocalMapSaveSize(static_cast<unsigned>(m_Queue.size()));
  for (auto const& message : m_Queue) {
    stream << kMessageFollows;
    if (!message->Save(stream)) return false;
  }
  return true;
}

bool cl_StateMachineMsgRouter::Load(kernel::cl_SerializeStream& stream) {
  m_Queue.clear();
  if (!cl_CoreNode::Load(stream)) return false;
  stream.ReadLinkID();
  unsigned const count = stream._LocalMapLoadSize();
  // Each entry takes at least its flag byte: a count beyond the bytes left is a damaged record.
  if (count > static_cast<unsigned>(stream.BytesLeft())) {
    StateMachineMsgRouterLog().LogError(
        "@StateMachine #E the router's record claims %u queued messages", count);
    return false;
  }
  for (unsigned i = 0; i < count; ++i) {
    unsigned char follows = 0;
    stream >> follows;
    if (follows != kMessageFollows) continue;
    cl_SmartPointer<cl_StateMachineMsgObject> message =
        new (std::nothrow) cl_StateMachineMsgObject();
    // The messages are part of this record: one that brings children or links is refused.
    if (!message || !message->Load(stream) || message->GetChildCnt() != 0 ||
        message->GetLinkCnt() != 0)
      return false;
    m_Queue.push_back(message);
  }
  return true;
}

bool cl_StateMachineMsgRouter::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::LinkObjects(stream)) return false;
  m_wpWorld = yarvo::DynamicCast<cl_SimWorld>(stream.LinkSerializeable());
  return true;
}

}  // namespace yarvo::playcore
