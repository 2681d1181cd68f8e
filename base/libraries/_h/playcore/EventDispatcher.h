// The event queue of the game: events are queued through the game and delivered once per
// main-loop turn to the modules registered for their exact class or for all events, highest
// priority first, until one consumes the event. Queuing never calls a module. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <unordered_map>
#include <vector>

#include "kernel/CoreNode.h"
#include "kernel/SmartPointer.h"

namespace yarvo::playcore {

class cl_GameModule;
class i_GameEvent;

class cl_EventDispatcher : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  struct t_EventReceiver {
    int m_Priority;
    cl_SmartPointer<cl_GameModule> m_spReceiver;
    uint32_t m_VisitStamp;  // the pass of the last event this record was served
  };

  cl_EventDispatcher();
  ~cl_EventDispatcher() override;
  char const* NameOfClass() const override { return "cl_EventDispatcher"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  bool Init();
  bool Exit();
  // False when the module has a record for exactly this type already (its priority stays).
  virtual bool RegisterEventReceiver(cl_GameModule& module, int eventType, int priority);
  // Type 0 removes every record of the module and is always true; other types remove the one
  // record under that type, false when there is none.
  virtual bool UnregisterEventReceiver(cl_GameModule& module, int eventType);
  virtual bool DispatchEvent(i_GameEvent& event);
  // Delivers the queue, including events queued meanwhile.
  virtual bool DispatchEvents();
  virtual void RemovePendingEvents(int eventType);

  int GetQueueSize() const { return static_cast<int>(m_Queue.size()); }

 protected:
  // The unserved record of the type or of all events whose priority lies closest below `limit`.
  t_EventReceiver* GetNextReceiver(int eventType, int limit);
  void DispatchSpecificEvent(int eventType, i_GameEvent* event);

 private:
  // The records that serve one event type, in the order GetNextReceiver picks them while the
  // records stay as they are: highest priority first, the type's own before those of all events,
  // each in registration order. Built on first use after any change to the records.
  struct st_Order {
    uint32_t m_Generation = 0;
    // Whether every priority lies where the choice by distance below the last priority is the
    // plain order above; otherwise the records are chosen one by one.
    bool m_bPlain = false;
    std::vector<t_EventReceiver*> m_Records;
  };
  st_Order& OrderFor(int eventType);
  // From `limit` on, each next record chosen by GetNextReceiver. False when the event was
  // consumed or failed.
  bool DispatchByChoice(int eventType, i_GameEvent* event, int limit);
  // False when the event was consumed or failed.
  bool Serve(t_EventReceiver& record, i_GameEvent* event);
  void DeliverTo(int eventType, i_GameEvent* event);

  // Erases a record; during a delivery its module is kept alive until the delivery ends.
  void EraseRecord(std::multimap<int, t_EventReceiver>::iterator record);

  bool m_Initialised = false;
  uint32_t m_Pass = 0;
  uint32_t m_Generation = 1;  // grows with every change to the records
  int m_Delivering = 0;       // nesting depth of deliveries
  // Modules whose records went while a delivery ran: one may still be handling the event.
  std::vector<cl_SmartPointer<cl_GameModule>> m_Unregistered;
  std::multimap<int, t_EventReceiver> m_Receivers;
  std::unordered_map<int, st_Order> m_Orders;  // looked up by type, never walked
  std::deque<cl_SmartPointer<i_GameEvent>> m_Queue;
};

}  // namespace yarvo::playcore
