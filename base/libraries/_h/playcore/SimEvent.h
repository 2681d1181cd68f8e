// Simulation events and the world's clock inside a frame. Every frame the manager delivers, in
// this fixed order (part of the lockstep contract): the physics step to each physics receiver,
// the due timers by due time, then the queued events to the receivers of their class. All of it
// is saved with the world.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <vector>

#include "kernel/CoreNode.h"
#include "kernel/PropertyHolder.h"

namespace yarvo::playcore {

class cl_SimObject;

// An event is a property holder whose properties carry its data.
class i_SimEvent : public kernel::cl_PropertyHolder {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "i_SimEvent"; }
  char const* NameOfBaseClass() const override { return "cl_PropertyHolder"; }
  // The event class key: the class handle, the same in every process and savegame.
  int GetEventKey() const { return static_cast<int>(*GetCreateStruct()); }
};

class cl_PhysicsEvent : public i_SimEvent {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_PhysicsEvent"; }
  char const* NameOfBaseClass() const override { return "i_SimEvent"; }
};

class cl_SimException : public i_SimEvent {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_SimException"; }
  char const* NameOfBaseClass() const override { return "i_SimEvent"; }
};

class cl_SimEventManager : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  struct st_TimerEntry {
    float m_fInterval = 0.0f;
    float m_fDueTime = 0.0f;
    bool m_bOnce = true;
    cl_SmartPointer<cl_SimObject> m_spObject;
  };
  struct st_SimEventReceiver {
    cl_SmartPointer<cl_SimObject> m_spObject;
    int32_t m_Priority = 0;  // lower first
    bool m_bActive = true;
    int32_t m_EventKey = 0;
  };
  using t_ReceiverList = std::list<std::unique_ptr<st_SimEventReceiver>>;

  cl_SimEventManager();
  ~cl_SimEventManager() override;
  char const* NameOfClass() const override { return "cl_SimEventManager"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  virtual bool Init(float time);
  virtual bool CleanUp();
  // Physics step, timers, simulation events; false when timers or events stopped with false.
  virtual bool ProcessUpdate(float time, float length);
  virtual bool RegisterPhysicsEventReceiver(cl_SimObject* object);
  virtual bool RegisterTimerEventReceiver(cl_SimObject* object, float interval, bool once);
  virtual bool RegisterSimEventReceiver(cl_SimObject* object, int eventKey, int priority);
  virtual bool UnregisterPhysicsEventReceiver(cl_SimObject* object);
  virtual bool UnregisterTimerEventReceiver(cl_SimObject* object);
  virtual bool UnregisterSimEventReceiver(cl_SimObject* object, int eventKey);
  // Queues the event for the next delivery; false for null.
  bool DispatchSimEvent(i_SimEvent* event);

  float GetTime() const { return m_Time; }
  float GetLength() const { return m_Length; }
  int GetPhysicsSlotCount() const { return static_cast<int>(m_PhysicsReceivers.size()); }
  cl_SimObject* GetPhysicsReceiver(int slot) const { return m_PhysicsReceivers[slot]; }
  std::list<std::unique_ptr<st_TimerEntry>> const& GetTimers() const { return m_Timers; }
  std::map<int, std::unique_ptr<t_ReceiverList>> const& GetReceivers() const {
    return m_SimEventReceivers;
  }
  std::vector<std::unique_ptr<st_SimEventReceiver>> const& GetPendingReceivers() const {
    return m_PendingReceivers;
  }
  int GetQueuedEventCount() const { return static_cast<int>(m_Events.size()); }
  i_SimEvent* GetQueuedEvent(int i) const { return m_Events[i]; }

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;

 private:
  void PhysicsStep(float time, float length);
  bool TimerStep(float time, float length);
  bool SimEventStep();
  void InsertTimer(std::unique_ptr<st_TimerEntry> entry);
  void MovePendingReceivers();
  // False when a receiver stopped the delivery.
  bool Deliver(int key, i_SimEvent* event);

  std::vector<cl_SimObject*> m_PhysicsReceivers;  // not counted; null slots are free
  std::list<std::unique_ptr<st_TimerEntry>> m_Timers;
  std::map<int, std::unique_ptr<t_ReceiverList>> m_SimEventReceivers;
  std::vector<std::unique_ptr<st_SimEventReceiver>> m_PendingReceivers;
  std::vector<cl_SmartPointer<i_SimEvent>> m_Events;
  int32_t m_FreePhysicsSlots = 0;
  float m_Time = 0.0f;
  float m_Length = 0.0f;
  // Loading: the physics receivers as saved, bound in LinkObjects.
  std::vector<cl_SmartPointer<kernel::cl_Serializeable>> m_LoadedPhysics;
  std::vector<size_t> m_LoadedFreeSlots;  // the free slots among them, in order
};

}  // namespace yarvo::playcore
