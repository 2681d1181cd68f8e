#include <algorithm>
#include <bit>
#include <cstring>

#include "kernel/SerializeStream.h"
#include "playcore/SimEvent.h"
#include "playcore/SimObject.h"
#include "services/Log.h"
#include "services/PerfLog.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(i_SimEvent, kernel::cl_PropertyHolder, 0)
YARVO_IMPLEMENT_CLASS(cl_PhysicsEvent, i_SimEvent, 0)
YARVO_IMPLEMENT_CLASS(cl_SimException, i_SimEvent, 0)
// Version 1 keeps the free physics slots.
YARVO_IMPLEMENT_CLASS(cl_SimEventManager, kernel::cl_CoreNode, 1)

namespace {
// The markers in front of each physics slot of a savegame.
constexpr int kReceiver = 0, kFreeSlot = 1, kReceiversEnd = -1;
}  // namespace

cl_SimEventManager::cl_SimEventManager() : cl_CoreNode("SimEventManager") {}

cl_SimEventManager::~cl_SimEventManager() = default;

bool cl_SimEventManager::Init(float time) {
  m_Time = time;
  return true;
}

bool cl_SimEventManager::CleanUp() {
  WakeAllReceivers();
  m_PhysicsReceivers.clear();
  m_PhysicsAsleep.clear();
  m_AsleepSince.clear();
  m_PhysicsReads.clear();
  m_PhysicsSlots.clear();
  m_DoubledReceivers = 0;
  m_FreeSlots.clear();
  m_Timers.clear();
  m_TimersByObject.clear();
  m_UnregisteredTimers = 0;
  ++m_CleanUps;
  m_SimEventReceivers.clear();
  m_ReceiversByObject.clear();
  return true;
}

bool cl_SimEventManager::ProcessUpdate(float time, float length) {
  m_Time = time;
  m_Length = length;
  PhysicsStep(time, length);
  if (!TimerStep(time, length)) return false;
  return SimEventStep();
}

void cl_SimEventManager::PhysicsStep(float time, float length) {
  PERFORMACELOGGER("SimEvent_PhysicsEvent");
  // The bound is read on every step: receivers added during the step are reached in it. The
  // receivers are thousands of objects spread over the heap, and so are the objects their frames
  // call: the lines of the receivers visited next are asked into the cache while this one runs
  // (hints only; they change nothing that runs). A visit notes first where its frame reads,
  // while those lines are at hand for the frame anyway: what a frame reads changes seldom (a new
  // script, model or animation), so each slot is noted in its turn, once in ms_NoteEverySteps
  // steps, and at once when it has no notes; noting at every visit cost more instructions than
  // the frames themselves.
  // Sleeping receivers are neither visited nor asked for. In a large world most slots sleep, so
  // the asks go to the receivers that will be visited, not to the slots a fixed count on: the
  // slots of the next visits are kept in a ring, and a visit asks for the notes entry and the
  // receiver's pointer of the fourth visit on, and for the receiver and what it noted of the
  // second visit on (read from the lines asked for two visits before). A slot woken or freed ahead
  // of the walk, or one the ring missed, only loses its hints: the walk finds every slot by its
  // flag, and the ring is taken anew wherever its next slot is not the one visited.
  constexpr size_t kNotesAhead = 2, kEntryAhead = 4;
  // Sleepers that count steps count steps of one length: another length wakes them first.
  uint32_t const lengthBits = std::bit_cast<uint32_t>(length);
  if (lengthBits != m_StepLengthBits) {
    if (m_Sleepers != 0) WakeAllReceivers();
    m_StepLengthBits = lengthBits;
  }
  ++m_Steps;
  m_PreviousStepTime = m_StepTime;
  m_StepTime = time;
  size_t const round = m_NoteRound++;
  // The slots of the next kEntryAhead visits, the next one at `first`.
  size_t upcoming[kEntryAhead];
  size_t first = 0;
  bool ringHeld = false;
  // Nothing is read here: the slot's receiver pointer and its notes entry are read two visits
  // later, for the next asks.
  auto const askEntry = [this](size_t slot) __attribute__((always_inline)) {
    if (slot >= m_PhysicsReceivers.size()) return;
    __builtin_prefetch(&m_PhysicsReceivers[slot]);
    char const* const entry = reinterpret_cast<char const*>(&m_PhysicsReads[slot]);
    __builtin_prefetch(entry);
    __builtin_prefetch(entry + sizeof(st_FrameReads) - 1);
  };
  for (size_t i = 0; i < m_PhysicsReceivers.size(); ++i) {
    if (m_PhysicsAsleep[i]) {
      // Sleepers lie in long runs (a large world's characters and buildings, each kind made
      // together): passed eight flags at a time up to the next slot awake. No frame runs
      // between the flags' read and the pass, so a receiver woken ahead of the walk is met.
      i = NextVisitedSlot(i + 1) - 1;
      continue;
    }
    if (ringHeld && upcoming[first] == i) {
      // One on: the slot after the last one held takes this visit's place.
      size_t const last = upcoming[(first + kEntryAhead - 1) % kEntryAhead];
      upcoming[first] = NextVisitedSlot(last + 1);
      askEntry(upcoming[first]);
      first = (first + 1) % kEntryAhead;
    } else {
      // Taken anew: the first visit of the step, or the slots changed ahead of the walk.
      size_t slot = i;
      for (size_t k = 0; k < kEntryAhead; ++k) {
        slot = NextVisitedSlot(slot + 1);
        upcoming[k] = slot;
        askEntry(slot);
      }
      first = 0;
      ringHeld = true;
    }
    size_t const notesAhead = upcoming[(first + kNotesAhead - 1) % kEntryAhead];
    if (notesAhead < m_PhysicsReceivers.size())
      if (cl_SimObject const* later = m_PhysicsReceivers[notesAhead]) {
        __builtin_prefetch(later);
        st_FrameReads const& reads = m_PhysicsReads[notesAhead];
        for (int r = 0; r < reads.m_Count; ++r) __builtin_prefetch(reads.m_At[r]);
      }
    if (cl_SimObject* receiver = m_PhysicsReceivers[i]) {
      m_VisitedSlot = i;
      st_FrameReads& reads = m_PhysicsReads[i];
      if (reads.m_Count == 0 || (round + i) % ms_NoteEverySteps == 0) {
        reads.m_Count = 0;
        receiver->NoteFrameReads(reads);
      }
      receiver->ProcessPhysicsEvent(time, length);
    }
  }
  m_VisitedSlot = kNoSlot;
}

size_t cl_SimEventManager::NextVisitedSlot(size_t from) const {
  // The flags are 0 or 1: a word of eight is all asleep when each of its bytes is 1.
  constexpr uint64_t kEightAsleep = 0x0101010101010101u;
  size_t const size = m_PhysicsAsleep.size();
  while (from + 8 <= size) {
    uint64_t eight = 0;
    std::memcpy(&eight, m_PhysicsAsleep.data() + from, sizeof eight);
    // A byte of 1 for each slot awake.
    if (uint64_t const awake = eight ^ kEightAsleep) {
      int const bit = std::endian::native == std::endian::little ? std::countr_zero(awake)
                                                                 : std::countl_zero(awake);
      return from + static_cast<size_t>(bit / 8);
    }
    from += 8;
  }
  while (from < size && m_PhysicsAsleep[from]) ++from;
  return from;
}

bool cl_SimEventManager::SleepVisitedReceiver(cl_SimObject& object) {
  if (m_VisitedSlot == kNoSlot || m_PhysicsReceivers[m_VisitedSlot] != &object) return false;
  // One asleep in another manager's walk stays in this one: it keeps one slot to wake.
  if (object.m_bPhysicsAsleep) return false;
  // Visited, it holds a slot here; another only if some receiver was registered twice.
  if (m_DoubledReceivers != 0) {
    auto const found = m_PhysicsSlots.find(&object);
    if (found == m_PhysicsSlots.end() || !found->second.m_More.empty()) return false;
  }
  m_PhysicsAsleep[m_VisitedSlot] = 1;
  m_AsleepSince[m_VisitedSlot] = m_Steps;
  ++m_Sleepers;
  object.m_bPhysicsAsleep = true;
  object.m_PhysicsSleepSlot = static_cast<int32_t>(m_VisitedSlot);
  return true;
}

size_t cl_SimEventManager::SleepingSlot(cl_SimObject const& object) const {
  if (!object.m_bPhysicsAsleep) return kNoSlot;
  size_t const slot = static_cast<size_t>(object.m_PhysicsSleepSlot);
  // Asleep in this manager's walk, not another's.
  if (slot >= m_PhysicsReceivers.size() || m_PhysicsReceivers[slot] != &object ||
      !m_PhysicsAsleep[slot])
    return kNoSlot;
  return slot;
}

void cl_SimEventManager::WakeSlot(size_t slot) {
  cl_SimObject& object = *m_PhysicsReceivers[slot];
  object.m_fLastPhysicsTime = PassedStepTime(slot);
  object.m_bPhysicsAsleep = false;
  m_PhysicsAsleep[slot] = 0;
  --m_Sleepers;
  object.CatchUpSleptSteps(PassedSteps(slot) - m_AsleepSince[slot],
                           std::bit_cast<float>(m_StepLengthBits));
}

void cl_SimEventManager::WakeReceiver(cl_SimObject& object) {
  size_t const slot = SleepingSlot(object);
  if (slot == kNoSlot) return;
  WakeSlot(slot);
  // Noted anew while the catch-up has the object at hand: a sleeper is handed new scripts and
  // measures while it sleeps, and the notes of its last visit name the ones it let go of.
  st_FrameReads& reads = m_PhysicsReads[slot];
  reads.m_Count = 0;
  object.NoteFrameReads(reads);
}

void cl_SimEventManager::WakeAllReceivers() {
  for (size_t slot = 0; slot < m_PhysicsAsleep.size(); ++slot) {
    if (m_PhysicsAsleep[slot]) WakeSlot(slot);
  }
}

float cl_SimEventManager::PassedStepTime(cl_SimObject const& object, float otherwise) const {
  size_t const slot = SleepingSlot(object);
  return slot != kNoSlot ? PassedStepTime(slot) : otherwise;
}

bool cl_SimEventManager::RegisterPhysicsEventReceiver(cl_SimObject* object) {
  if (!object) return false;
  // A receiver in two slots is visited in both: one asleep in its first would miss the visits
  // there (and a later wake-up would note the time of that slot, not of the one visited).
  auto [found, fresh] = m_PhysicsSlots.try_emplace(object);
  if (!fresh) {
    size_t const first = static_cast<size_t>(found->second.m_First);
    if (m_PhysicsAsleep[first]) WakeSlot(first);
  }
  int32_t slot = static_cast<int32_t>(m_PhysicsReceivers.size());
  if (!m_FreeSlots.empty()) {
    std::pop_heap(m_FreeSlots.begin(), m_FreeSlots.end());
    slot = m_FreeSlots.back();
    m_FreeSlots.pop_back();
    m_PhysicsReceivers[static_cast<size_t>(slot)] = object;
    m_PhysicsReads[static_cast<size_t>(slot)] = {};
  } else {
    m_PhysicsReceivers.push_back(object);
    m_PhysicsAsleep.push_back(0);
    m_AsleepSince.push_back(0);
    m_PhysicsReads.emplace_back();
  }
  st_PhysicsSlots& slots = found->second;
  if (slots.m_First < 0) {
    slots.m_First = slot;
  } else {
    if (slots.m_More.empty()) ++m_DoubledReceivers;
    slots.m_More.push_back(slot);
  }
  return true;
}

bool cl_SimEventManager::UnregisterPhysicsEventReceiver(cl_SimObject* object) {
  if (!object || m_PhysicsReceivers.empty()) return false;
  auto found = m_PhysicsSlots.find(object);
  if (found == m_PhysicsSlots.end()) return false;
  auto free = [this](int32_t slot) {
    if (m_PhysicsAsleep[static_cast<size_t>(slot)]) WakeSlot(static_cast<size_t>(slot));
    m_PhysicsReceivers[static_cast<size_t>(slot)] = nullptr;
    m_FreeSlots.push_back(slot);
    std::push_heap(m_FreeSlots.begin(), m_FreeSlots.end());
  };
  free(found->second.m_First);
  for (int32_t slot : found->second.m_More) free(slot);
  int const slots = 1 + static_cast<int>(found->second.m_More.size());
  if (slots > 1) --m_DoubledReceivers;
  m_PhysicsSlots.erase(found);
  if (slots > 1) {
    services::cl_LogSystem::GetInstance()->LogWarning(
        "SimEventManager : Physicsreceiver registered multiple times %i", slots);
  }
  return true;
}

void cl_SimEventManager::InsertTimer(std::unique_ptr<st_TimerEntry> entry) {
  // Equal due times fire in the order of insertion.
  entry->m_Order = m_NextTimerOrder++;
  entry->m_bQueued = true;
  m_Timers.push_back({entry->m_fDueTime, entry->m_Order, std::move(entry)});
  std::push_heap(m_Timers.begin(), m_Timers.end(), FiresLater);
}

void cl_SimEventManager::ForgetTimer(st_TimerEntry const& entry) {
  auto found = m_TimersByObject.find(entry.m_spObject.Get());
  if (found == m_TimersByObject.end()) return;
  std::vector<st_TimerEntry*>& timers = found->second;
  auto const at = std::find(timers.begin(), timers.end(), &entry);
  if (at != timers.end()) timers.erase(at);
  if (timers.empty()) m_TimersByObject.erase(found);
}

void cl_SimEventManager::CompactTimers() {
  if (m_UnregisteredTimers < 64 || m_UnregisteredTimers * 2 < m_Timers.size()) return;
  std::erase_if(m_Timers, [](st_QueuedTimer const& timer) { return !timer.m_pEntry->m_spObject; });
  std::make_heap(m_Timers.begin(), m_Timers.end(), FiresLater);
  m_UnregisteredTimers = 0;
}

std::vector<cl_SimEventManager::st_TimerEntry*> cl_SimEventManager::SortedTimers() const {
  std::vector<st_TimerEntry*> sorted;
  sorted.reserve(m_Timers.size());
  for (st_QueuedTimer const& timer : m_Timers) {
    if (timer.m_pEntry->m_spObject) sorted.push_back(timer.m_pEntry.get());
  }
  std::sort(sorted.begin(), sorted.end(), [](st_TimerEntry const* a, st_TimerEntry const* b) {
    return a->m_fDueTime != b->m_fDueTime ? a->m_fDueTime < b->m_fDueTime : a->m_Order < b->m_Order;
  });
  return sorted;
}

std::vector<cl_SimEventManager::st_TimerEntry const*> cl_SimEventManager::GetTimers() const {
  std::vector<st_TimerEntry*> const sorted = SortedTimers();
  return {sorted.begin(), sorted.end()};
}

bool cl_SimEventManager::RegisterTimerEventReceiver(cl_SimObject* object, float interval,
                                                    bool once) {
  if (!object || !(interval > 0.0f)) return false;
  auto entry = std::make_unique<st_TimerEntry>();
  entry->m_fInterval = interval;
  entry->m_fDueTime = m_Time + interval;
  entry->m_bOnce = once;
  entry->m_spObject = object;
  m_TimersByObject[object].push_back(entry.get());
  InsertTimer(std::move(entry));
  return true;
}

bool cl_SimEventManager::UnregisterTimerEventReceiver(cl_SimObject* object) {
  // The object's first queued timer in firing order goes; one that is firing is not queued.
  auto found = m_TimersByObject.find(object);
  if (found == m_TimersByObject.end()) return true;
  st_TimerEntry* first = nullptr;
  for (st_TimerEntry* timer : found->second) {
    if (!timer->m_bQueued) continue;
    if (!first || timer->m_fDueTime < first->m_fDueTime ||
        (timer->m_fDueTime == first->m_fDueTime && timer->m_Order < first->m_Order))
      first = timer;
  }
  if (!first) return true;
  // As ForgetTimer does, with the object's list already found.
  std::vector<st_TimerEntry*>& timers = found->second;
  timers.erase(std::find(timers.begin(), timers.end(), first));
  if (timers.empty()) m_TimersByObject.erase(found);
  first->m_spObject = nullptr;
  ++m_UnregisteredTimers;
  CompactTimers();
  return true;
}

bool cl_SimEventManager::TimerStep(float time, float length) {
  PERFORMACELOGGER("SimEvent_TimerEvent");
  float const end = time + length;
  while (!m_Timers.empty() && m_Timers.front().m_fDueTime <= end) {
    std::pop_heap(m_Timers.begin(), m_Timers.end(), FiresLater);
    std::unique_ptr<st_TimerEntry> entry = std::move(m_Timers.back().m_pEntry);
    m_Timers.pop_back();
    if (!entry->m_spObject) {
      --m_UnregisteredTimers;
      continue;
    }
    entry->m_bQueued = false;
    m_Time = entry->m_fDueTime;
    cl_SmartPointer<cl_SimObject> object = entry->m_spObject;
    uint32_t const cleanUps = m_CleanUps;
    bool const goOn = object->ProcessTimerEvent(m_Time, end - m_Time);
    // A clean-up during the call emptied the index: a timer that goes on enters it again.
    if (cleanUps != m_CleanUps) m_TimersByObject[object].push_back(entry.get());
    if (!goOn) {
      ForgetTimer(*entry);
      return false;
    }
    if (entry->m_bOnce) {
      ForgetTimer(*entry);
      continue;
    }
    // From the old due time, so a repeating timer does not drift. An interval too small to
    // move the due time on (lost in the float's rounding) would fire without end in this
    // frame: such a timer stops.
    float const due = entry->m_fDueTime + entry->m_fInterval;
    if (!(due > entry->m_fDueTime)) {
      services::cl_LogSystem::GetInstance()->LogError(
          "SimEventManager : repeating timer of %g s at %g cannot go on; stopped",
          entry->m_fInterval, entry->m_fDueTime);
      ForgetTimer(*entry);
      continue;
    }
    entry->m_fDueTime = due;
    InsertTimer(std::move(entry));
  }
  return true;
}

bool cl_SimEventManager::RegisterSimEventReceiver(cl_SimObject* object, int eventKey,
                                                  int priority) {
  if (!object) return false;
  auto entry = std::make_unique<st_SimEventReceiver>();
  entry->m_spObject = object;
  entry->m_Priority = priority;
  entry->m_EventKey = eventKey;
  m_PendingReceivers.push_back(std::move(entry));
  return true;
}

bool cl_SimEventManager::UnregisterSimEventReceiver(cl_SimObject* object, int eventKey) {
  if (!object) return false;
  auto list = m_SimEventReceivers.find(eventKey);
  auto indexed = list != m_SimEventReceivers.end() ? m_ReceiversByObject.find(object)
                                                   : m_ReceiversByObject.end();
  if (indexed != m_ReceiversByObject.end()) {
    // The object's first entry in the list, active or not.
    st_SimEventReceiver* first = nullptr;
    int entries = 0;
    for (auto const& [key, entry] : indexed->second) {
      if (key != eventKey) continue;
      first = entry;
      ++entries;
    }
    if (entries > 1) {
      for (auto& entry : *list->second) {
        if (entry->m_spObject == object) {
          first = entry.get();
          break;
        }
      }
    }
    if (first) {
      first->m_bActive = false;
      return true;
    }
  }
  for (auto& entry : m_PendingReceivers) {
    if (entry->m_spObject == object && entry->m_EventKey == eventKey) {
      entry->m_bActive = false;
      break;
    }
  }
  return true;
}

void cl_SimEventManager::MovePendingReceivers() {
  for (auto& entry : m_PendingReceivers) {
    auto& list = m_SimEventReceivers[entry->m_EventKey];
    if (!list) list = std::make_unique<t_ReceiverList>();
    // Before the first receiver of a greater priority, looked for from the back: a list holds
    // its priorities in rising order, and most receivers share one.
    auto it = list->end();
    while (it != list->begin() && (*std::prev(it))->m_Priority > entry->m_Priority) --it;
    IndexReceiver(entry->m_EventKey, entry.get());
    list->insert(it, std::move(entry));
  }
  m_PendingReceivers.clear();
}

void cl_SimEventManager::IndexReceiver(int key, st_SimEventReceiver* entry) {
  m_ReceiversByObject[entry->m_spObject.Get()].push_back({key, entry});
}

void cl_SimEventManager::UnindexReceiver(int key, st_SimEventReceiver const* entry) {
  auto found = m_ReceiversByObject.find(entry->m_spObject.Get());
  if (found == m_ReceiversByObject.end()) return;
  auto& entries = found->second;
  auto const at =
      std::find(entries.begin(), entries.end(),
                std::pair<int, st_SimEventReceiver*>(key, const_cast<st_SimEventReceiver*>(entry)));
  if (at != entries.end()) entries.erase(at);
  if (entries.empty()) m_ReceiversByObject.erase(found);
}

bool cl_SimEventManager::DispatchSimEvent(i_SimEvent* event) {
  if (!event) return false;
  m_Events.emplace_back(event);
  return true;
}

bool cl_SimEventManager::Deliver(int key, i_SimEvent* event) {
  auto found = m_SimEventReceivers.find(key);
  if (found == m_SimEventReceivers.end()) return true;
  t_ReceiverList& list = *found->second;
  for (auto it = list.begin(); it != list.end();) {
    if (!(*it)->m_bActive) {
      UnindexReceiver(key, it->get());
      it = list.erase(it);
      continue;
    }
    cl_SmartPointer<cl_SimObject> object = (*it)->m_spObject;
    if (!object->ProcessSimEvent(event)) return false;
    ++it;
  }
  if (list.empty()) m_SimEventReceivers.erase(found);
  return true;
}

bool cl_SimEventManager::SimEventStep() {
  PERFORMACELOGGER("SimEvent_SimEvent");
  MovePendingReceivers();
  if (m_Events.empty() || m_SimEventReceivers.empty()) return true;
  for (size_t i = 0; i < m_Events.size(); ++i) {
    cl_SmartPointer<i_SimEvent> event = m_Events[i];
    if (!Deliver(0, event)) return false;
    if (!Deliver(event->GetEventKey(), event)) return false;
  }
  m_Events.clear();
  return true;
}

// ---- savegame ----

bool cl_SimEventManager::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::CollectObjects(stream)) return false;
  for (cl_SimObject* receiver : m_PhysicsReceivers) {
    if (receiver) receiver->CollectObjects(stream);
  }
  for (st_TimerEntry* timer : SortedTimers()) timer->m_spObject->CollectObjects(stream);
  for (auto& [key, list] : m_SimEventReceivers) {
    for (auto& entry : *list) entry->m_spObject->CollectObjects(stream);
  }
  for (auto& entry : m_PendingReceivers) entry->m_spObject->CollectObjects(stream);
  for (auto& event : m_Events) event->CollectObjects(stream);
  return true;
}

bool cl_SimEventManager::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Save(stream)) return false;
  stream << m_Time << m_Length;
  // Free slots are kept: a receiver registered later takes the highest free slot, so a loaded
  // world without them would run its physics step in another order than the world never saved.
  for (cl_SimObject* receiver : m_PhysicsReceivers) {
    if (!receiver) {
      stream << kFreeSlot;
      continue;
    }
    stream << kReceiver;
    stream.WriteLinkID(receiver);
  }
  stream << kReceiversEnd;
  std::vector<st_TimerEntry*> const timers = SortedTimers();
  stream << static_cast<unsigned>(timers.size());
  for (st_TimerEntry* timer : timers) {
    stream << timer->m_bOnce << timer->m_fDueTime << timer->m_fInterval;
    stream.WriteLinkID(timer->m_spObject);
  }
  stream << static_cast<unsigned>(m_SimEventReceivers.size());
  auto saveReceiver = [&stream](st_SimEventReceiver const& entry) {
    stream << entry.m_EventKey << entry.m_bActive << entry.m_Priority;
    stream.WriteLinkID(entry.m_spObject);
  };
  for (auto& [key, list] : m_SimEventReceivers) {
    stream << static_cast<unsigned>(list->size());
    for (auto& entry : *list) saveReceiver(*entry);
  }
  stream << static_cast<unsigned>(m_PendingReceivers.size());
  for (auto& entry : m_PendingReceivers) saveReceiver(*entry);
  stream << static_cast<unsigned>(m_Events.size());
  for (auto& event : m_Events) stream.WriteLinkID(event);
  return true;
}

namespace {
// Every counted record holds at least its link ID (4 bytes): a count beyond what remains is a
// damaged stream.
bool CountFits(kernel::cl_SerializeStream& stream, unsigned count) {
  return count <= static_cast<unsigned>(stream.BytesLeft()) / 4u;
}
}  // namespace

bool cl_SimEventManager::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Load(stream)) return false;
  CleanUp();
  m_PendingReceivers.clear();
  m_Events.clear();
  m_LoadedPhysics.clear();
  m_LoadedTimers.clear();
  stream >> m_Time >> m_Length;
  // Each slot takes at least its 4-byte marker. A stream whose reads failed yields zeros
  // without moving on, so the bound comes from what was left at the start, not from progress.
  size_t const mostReceivers = static_cast<size_t>(stream.BytesLeft()) / 4u;
  m_LoadedFreeSlots.clear();
  for (;;) {
    int marker = kReceiversEnd;
    stream >> marker;
    if (marker == kFreeSlot) {
      m_LoadedFreeSlots.push_back(m_LoadedPhysics.size());
      m_LoadedPhysics.emplace_back();
    } else if (marker == kReceiver) {
      stream.ReadLinkID();
      m_LoadedPhysics.emplace_back();
    } else {
      break;
    }
    if (m_LoadedPhysics.size() > mostReceivers) {
      services::cl_LogSystem::GetInstance()->LogError(
          "SimEventManager : physics receivers run past the end of the saved data");
      return false;
    }
  }
  unsigned count = 0;
  stream >> count;
  if (!CountFits(stream, count)) return false;
  for (unsigned i = 0; i < count; ++i) {
    auto timer = std::make_unique<st_TimerEntry>();
    stream >> timer->m_bOnce >> timer->m_fDueTime >> timer->m_fInterval;
    stream.ReadLinkID();
    // Registration takes only positive intervals: anything else is a damaged savegame.
    if (!(timer->m_fInterval > 0.0f)) {
      services::cl_LogSystem::GetInstance()->LogError(
          "SimEventManager : saved timer with interval %g refused", timer->m_fInterval);
      return false;
    }
    // Queued without its object until LinkObjects binds it; the saved order is the firing order.
    m_LoadedTimers.push_back(timer.get());
    InsertTimer(std::move(timer));
    ++m_UnregisteredTimers;
  }
  auto loadReceiver = [&stream]() {
    auto entry = std::make_unique<st_SimEventReceiver>();
    stream >> entry->m_EventKey >> entry->m_bActive >> entry->m_Priority;
    stream.ReadLinkID();
    return entry;
  };
  unsigned keys = 0;
  stream >> keys;
  if (!CountFits(stream, keys)) return false;
  for (unsigned k = 0; k < keys; ++k) {
    unsigned entries = 0;
    stream >> entries;
    if (!CountFits(stream, entries)) return false;
    auto list = std::make_unique<t_ReceiverList>();
    for (unsigned i = 0; i < entries; ++i) list->push_back(loadReceiver());
    if (list->empty()) continue;
    // Entered under the key its entries carry.
    int const key = list->front()->m_EventKey;
    m_SimEventReceivers[key] = std::move(list);
  }
  stream >> count;
  if (!CountFits(stream, count)) return false;
  for (unsigned i = 0; i < count; ++i) m_PendingReceivers.push_back(loadReceiver());
  stream >> count;
  if (!CountFits(stream, count)) return false;
  m_Events.resize(count);
  for (unsigned i = 0; i < count; ++i) stream.ReadLinkID();
  return true;
}

bool cl_SimEventManager::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::LinkObjects(stream)) return false;
  size_t nextFree = 0;
  for (size_t slot = 0; slot < m_LoadedPhysics.size(); ++slot) {
    if (nextFree < m_LoadedFreeSlots.size() && m_LoadedFreeSlots[nextFree] == slot) {
      ++nextFree;
      continue;
    }
    m_LoadedPhysics[slot] = yarvo::DynamicCast<cl_SimObject>(stream.LinkSerializeable());
  }
  auto link = [&stream](cl_SmartPointer<cl_SimObject>& object) {
    object = yarvo::DynamicCast<cl_SimObject>(stream.LinkSerializeable());
  };
  for (st_TimerEntry* timer : m_LoadedTimers) {
    link(timer->m_spObject);
    if (!timer->m_spObject) continue;
    --m_UnregisteredTimers;
    m_TimersByObject[timer->m_spObject].push_back(timer);
  }
  m_LoadedTimers.clear();
  for (auto& [key, list] : m_SimEventReceivers) {
    for (auto& entry : *list) link(entry->m_spObject);
  }
  for (auto& entry : m_PendingReceivers) link(entry->m_spObject);
  for (auto& event : m_Events) event = yarvo::DynamicCast<i_SimEvent>(stream.LinkSerializeable());
  // A record whose object did not load is dropped rather than left to be called.
  std::erase_if(m_Timers, [](st_QueuedTimer const& timer) { return !timer.m_pEntry->m_spObject; });
  std::make_heap(m_Timers.begin(), m_Timers.end(), FiresLater);
  m_UnregisteredTimers = 0;
  m_ReceiversByObject.clear();
  for (auto it = m_SimEventReceivers.begin(); it != m_SimEventReceivers.end();) {
    it->second->remove_if([](auto const& entry) { return !entry->m_spObject; });
    for (auto& entry : *it->second) IndexReceiver(it->first, entry.get());
    it = it->second->empty() ? m_SimEventReceivers.erase(it) : std::next(it);
  }
  std::erase_if(m_PendingReceivers, [](auto const& entry) { return !entry->m_spObject; });
  std::erase_if(m_Events, [](auto const& event) { return !event; });
  return true;
}

bool cl_SimEventManager::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  cl_CoreNode::PostLoadObjects(stream);
  WakeAllReceivers();
  m_PhysicsReceivers.clear();
  m_PhysicsAsleep.clear();
  m_AsleepSince.clear();
  m_PhysicsReads.clear();
  m_PhysicsSlots.clear();
  m_DoubledReceivers = 0;
  m_FreeSlots.clear();
  // A saved free slot stays free in its place; it joins the free slots once every loaded
  // receiver has taken its own place.
  std::vector<int32_t> freeSlots;
  size_t nextFree = 0;
  for (size_t slot = 0; slot < m_LoadedPhysics.size(); ++slot) {
    if (nextFree < m_LoadedFreeSlots.size() && m_LoadedFreeSlots[nextFree] == slot) {
      ++nextFree;
      freeSlots.push_back(static_cast<int32_t>(m_PhysicsReceivers.size()));
      m_PhysicsReceivers.push_back(nullptr);
      m_PhysicsAsleep.push_back(0);
      m_AsleepSince.push_back(0);
      m_PhysicsReads.emplace_back();
      continue;
    }
    cl_SimObject* object = m_LoadedPhysics[slot];
    if (object && object->GetWorld()) RegisterPhysicsEventReceiver(object);
  }
  for (int32_t slot : freeSlots) {
    m_FreeSlots.push_back(slot);
    std::push_heap(m_FreeSlots.begin(), m_FreeSlots.end());
  }
  m_LoadedPhysics.clear();
  m_LoadedFreeSlots.clear();
  return true;
}

}  // namespace yarvo::playcore
