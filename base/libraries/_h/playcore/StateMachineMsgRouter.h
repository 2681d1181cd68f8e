// Messages between state machines and the world's router that holds the delayed ones. A message
// names what happened, the sending and receiving objects by ID and optionally the state the
// receiver must be in. The world makes one router (by class name) and has it deliver the due
// messages in every simulation frame, inside the lockstep step.
#pragma once

#include <cstdint>
#include <list>

#include "kernel/CoreNode.h"
#include "kernel/SmartPointer.h"
#include "kernel/WeakPointer.h"

namespace yarvo::playcore {

class cl_SimWorld;

// What a message says; the game gives the numbers their meaning.
using MSG_Name = int32_t;

class cl_StateMachineMsgObject : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  cl_StateMachineMsgObject() = default;
  cl_StateMachineMsgObject(float deliveryTime, MSG_Name name, int sender, int receiver, int state)
      : m_Name(name),
        m_Sender(sender),
        m_Receiver(receiver),
        m_State(state),
        m_DeliveryTime(deliveryTime) {}
  cl_StateMachineMsgObject(cl_StateMachineMsgObject const&) = delete;
  cl_StateMachineMsgObject& operator=(cl_StateMachineMsgObject const&) = delete;
  char const* NameOfClass() const override { return "cl_StateMachineMsgObject"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  MSG_Name GetMsgName() const { return m_Name; }
  void SetMsgName(MSG_Name name) { m_Name = name; }
  int GetSender() const { return m_Sender; }
  void SetSender(int sender) { m_Sender = sender; }
  int GetReceiver() const { return m_Receiver; }
  void SetReceiver(int receiver) { m_Receiver = receiver; }
  // The state the receiver must be in; negative for any.
  int GetMsgState() const { return m_State; }
  void SetMsgState(int state) { m_State = state; }
  float GetDeliveryTime() const { return m_DeliveryTime; }
  void SetDeliveryTime(float time) { m_DeliveryTime = time; }
  bool IsDelivered() const { return m_bDelivered; }
  void SetDelivered(bool delivered) { m_bDelivered = delivered; }

  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;

 private:
  MSG_Name m_Name = 0;
  int32_t m_Sender = -1;
  int32_t m_Receiver = -1;
  int32_t m_State = -1;
  float m_DeliveryTime = 0.0f;
  bool m_bDelivered = false;
};

class cl_StateMachineMsgRouter : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  cl_StateMachineMsgRouter();
  ~cl_StateMachineMsgRouter() override;
  cl_StateMachineMsgRouter(cl_StateMachineMsgRouter const&) = delete;
  cl_StateMachineMsgRouter& operator=(cl_StateMachineMsgRouter const&) = delete;
  char const* NameOfClass() const override { return "cl_StateMachineMsgRouter"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // False without a world.
  bool Init(cl_SimWorld* world);
  // A delay of 0 or less routes the message at once; a longer one queues it for the world time
  // then, unless an equal message (name, receiver, sender, state) waits undelivered already.
  void SendMsg(float delay, MSG_Name name, int receiver, int sender, int state);
  // Routes every queued message that is due, in queue order, and drops it. Messages queued while
  // this runs wait for the next call, so handlers cannot keep a frame going.
  void DeliverDelayedMessages();

  cl_SimWorld* GetWorld() const { return m_wpWorld.Get(); }
  int GetQueueSize() const { return static_cast<int>(m_Queue.size()); }
  std::list<cl_SmartPointer<cl_StateMachineMsgObject>> const& GetQueue() const { return m_Queue; }

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  // False for a queue the record cannot hold or a message record that does not load.
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

 private:
  // Hands the message to its receiver's state machine when the receiver is in the message's
  // state; otherwise it is dropped without a word.
  void RouteMsg(cl_StateMachineMsgObject& message);

  std::list<cl_SmartPointer<cl_StateMachineMsgObject>> m_Queue;
  cl_WeakPointer<cl_SimWorld> m_wpWorld;
  bool m_bDelivering = false;
  // How deep immediate messages are nested inside each other's handlers right now.
  int m_RouteDepth = 0;
};

}  // namespace yarvo::playcore
