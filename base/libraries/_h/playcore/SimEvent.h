// Simulation events and the world's clock inside a frame. Every frame the manager delivers, in
// this fixed order (part of the lockstep contract): the physics step to each physics receiver,
// the due timers by due time, then the queued events to the receivers of their class. All of it
// is saved with the world.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "kernel/CoreNode.h"
#include "kernel/PropertyHolder.h"
#include "playcore/FrameReads.h"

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
    cl_SmartPointer<cl_SimObject> m_spObject;  // null once the timer is unregistered
    uint64_t m_Order = 0;    // when it was (re)inserted: equal due times fire in this order
    bool m_bQueued = false;  // false while it fires (out of the queue, as if unlinked)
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

  // Receivers with nothing to do. A receiver whose frame would only note the time asks, at the
  // end of its own visit, to be left out of the walk: its slot is skipped (a flag beside it)
  // without touching the object, and keeps its place, so a woken receiver is visited where it
  // always was and the order of visits never changes. Whatever gives the receiver work wakes it
  // (cl_SimObject::WakePhysics) before the frame in which that work would run: work given in a
  // step before its slot is reached is done in that step, as it would have been. A receiver
  // registered in more than one slot stays in the walk.
  // A receiver may also sleep through frames that do work of their own, where that work is only
  // counting the steps (a hidden character's model): at its wake-up it hears how many steps
  // passed it (cl_SimObject::CatchUpSleptSteps), all of one length. A step of another length
  // first wakes every sleeper, so that none counts steps of two lengths.
  bool SleepVisitedReceiver(cl_SimObject& object);
  // Writes back the time of the last step that passed it (the last physics time its visits
  // would have noted).
  void WakeReceiver(cl_SimObject& object);
  void WakeAllReceivers();
  bool HasSleepers() const { return m_Sleepers != 0; }
  // That time, for a sleeping receiver; `otherwise` for any other.
  float PassedStepTime(cl_SimObject const& object, float otherwise) const;

  float GetTime() const { return m_Time; }
  float GetLength() const { return m_Length; }
  int GetPhysicsSlotCount() const { return static_cast<int>(m_PhysicsReceivers.size()); }
  cl_SimObject* GetPhysicsReceiver(int slot) const { return m_PhysicsReceivers[slot]; }
  // Where the slot's receiver read when it was last noted (see st_FrameReads).
  st_FrameReads const& GetPhysicsReads(int slot) const { return m_PhysicsReads[slot]; }
  // Every slot's notes are taken anew at least once in this many steps.
  static constexpr size_t ms_NoteEverySteps = 8;
  // The registered timers in the order they fire (and are saved).
  std::vector<st_TimerEntry const*> GetTimers() const;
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
  float PassedStepTime(size_t slot) const {
    return m_VisitedSlot != kNoSlot && slot > m_VisitedSlot ? m_PreviousStepTime : m_StepTime;
  }
  // The steps whose walk has passed the slot (counted since the manager was made).
  uint64_t PassedSteps(size_t slot) const {
    return m_VisitedSlot != kNoSlot && slot > m_VisitedSlot ? m_Steps - 1 : m_Steps;
  }
  // The first slot from `from` on that the walk visits (whose receiver does not sleep), or the
  // slots' count.
  size_t NextVisitedSlot(size_t from) const;
  // The slot the object sleeps in, in this manager's walk; kNoSlot when it is awake here.
  size_t SleepingSlot(cl_SimObject const& object) const;
  // Wakes the receiver of a sleeping slot, noting the time that passed and telling it the steps
  // it slept through.
  void WakeSlot(size_t slot);
  bool TimerStep(float time, float length);
  bool SimEventStep();
  void InsertTimer(std::unique_ptr<st_TimerEntry> entry);
  // Takes the timer out of its object's list (it fired for the last time or was unregistered).
  void ForgetTimer(st_TimerEntry const& entry);
  // Drops the queue's unregistered timers once they are the greater part of it.
  void CompactTimers();
  std::vector<st_TimerEntry*> SortedTimers() const;
  void MovePendingReceivers();
  // False when a receiver stopped the delivery.
  bool Deliver(int key, i_SimEvent* event);
  // The index of the receiver lists by object follows each entry that enters or leaves a list.
  void IndexReceiver(int key, st_SimEventReceiver* entry);
  void UnindexReceiver(int key, st_SimEventReceiver const* entry);

  // The slots an object holds among the physics receivers (one but for double registrations).
  struct st_PhysicsSlots {
    int32_t m_First = -1;
    std::vector<int32_t> m_More;
  };
  // Timers wait in a binary heap ordered by due time, then insertion order, which is the order in
  // which they fire; an unregistered timer stays in it, with no object, until it comes up or the
  // queue is compacted. The index by object is only looked up, never walked.
  struct st_QueuedTimer {
    float m_fDueTime;
    uint64_t m_Order;
    std::unique_ptr<st_TimerEntry> m_pEntry;
  };
  static bool FiresLater(st_QueuedTimer const& a, st_QueuedTimer const& b) {
    return a.m_fDueTime != b.m_fDueTime ? a.m_fDueTime > b.m_fDueTime : a.m_Order > b.m_Order;
  }

  std::vector<cl_SimObject*> m_PhysicsReceivers;  // not counted; null slots are free
  std::vector<uint8_t> m_PhysicsAsleep;           // beside each slot: skipped by the walk
  std::vector<uint64_t> m_AsleepSince;  // beside each slot: the step its receiver slept in
  uint64_t m_Steps = 0;                 // the steps begun
  uint32_t m_StepLengthBits = 0;        // of the last step
  size_t m_Sleepers = 0;                // slots asleep
  // Beside each slot: where its receiver's frame read when last noted (only a cache hint).
  std::vector<st_FrameReads> m_PhysicsReads;
  size_t m_NoteRound = 0;  // counts the steps: a slot is noted when its turn comes round
  static constexpr size_t kNoSlot = ~size_t{0};
  size_t m_VisitedSlot = kNoSlot;   // the slot the walk visits now, kNoSlot outside the walk
  float m_StepTime = 0.0f;          // of the step running or the last one
  float m_PreviousStepTime = 0.0f;  // of the step before
  // Looked up by registration only: a sleeper carries its slot (cl_SimObject::m_PhysicsSleepSlot).
  std::unordered_map<cl_SimObject const*, st_PhysicsSlots> m_PhysicsSlots;
  size_t m_DoubledReceivers = 0;     // objects in it holding more than one slot
  std::vector<int32_t> m_FreeSlots;  // a max-heap: a new receiver takes the highest free slot
  std::vector<st_QueuedTimer> m_Timers;
  std::unordered_map<cl_SimObject const*, std::vector<st_TimerEntry*>> m_TimersByObject;
  size_t m_UnregisteredTimers = 0;  // in the queue without an object
  uint64_t m_NextTimerOrder = 0;
  uint32_t m_CleanUps = 0;  // how often CleanUp ran: a timer firing across one re-enters the index
  std::map<int, std::unique_ptr<t_ReceiverList>> m_SimEventReceivers;
  // Every entry of those lists under its object, with the key of its list: an object is found
  // without walking a list of thousands. Only looked up, never walked.
  std::unordered_map<cl_SimObject const*, std::vector<std::pair<int, st_SimEventReceiver*>>>
      m_ReceiversByObject;
  std::vector<std::unique_ptr<st_SimEventReceiver>> m_PendingReceivers;
  std::vector<cl_SmartPointer<i_SimEvent>> m_Events;
  float m_Time = 0.0f;
  float m_Length = 0.0f;
  // Loading: the physics receivers as saved, bound in LinkObjects. Only objects are bound: a
  // damaged link naming the manager itself would hold it in a loop that a failed load, which
  // never gets to empty this, could not free.
  std::vector<cl_SmartPointer<cl_SimObject>> m_LoadedPhysics;
  std::vector<size_t> m_LoadedFreeSlots;  // the free slots among them, in order
  // Loading: the timers in their saved order, bound in LinkObjects.
  std::vector<st_TimerEntry*> m_LoadedTimers;
};

}  // namespace yarvo::playcore
