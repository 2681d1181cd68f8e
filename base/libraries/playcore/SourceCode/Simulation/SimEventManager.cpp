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
  m_PhysicsReceivers.clear();
  m_FreePhysicsSlots = 0;
  m_Timers.clear();
  m_SimEventReceivers.clear();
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
  // The bound is read on every step: receivers added during the step are reached in it.
  for (size_t i = 0; i < m_PhysicsReceivers.size(); ++i) {
    if (cl_SimObject* receiver = m_PhysicsReceivers[i]) receiver->ProcessPhysicsEvent(time, length);
  }
}

bool cl_SimEventManager::RegisterPhysicsEventReceiver(cl_SimObject* object) {
  if (!object) return false;
  if (m_FreePhysicsSlots > 0) {
    for (size_t i = m_PhysicsReceivers.size(); i-- > 0;) {
      if (!m_PhysicsReceivers[i]) {
        m_PhysicsReceivers[i] = object;
        --m_FreePhysicsSlots;
        return true;
      }
    }
  }
  m_PhysicsReceivers.push_back(object);
  return true;
}

bool cl_SimEventManager::UnregisterPhysicsEventReceiver(cl_SimObject* object) {
  if (!object || m_PhysicsReceivers.empty()) return false;
  int slots = 0;
  for (cl_SimObject*& receiver : m_PhysicsReceivers) {
    if (receiver == object) {
      receiver = nullptr;
      ++m_FreePhysicsSlots;
      ++slots;
    }
  }
  if (slots == 0) return false;
  if (slots > 1) {
    services::cl_LogSystem::GetInstance()->LogWarning(
        "SimEventManager : Physicsreceiver registered multiple times %i", slots);
  }
  return true;
}

void cl_SimEventManager::InsertTimer(std::unique_ptr<st_TimerEntry> entry) {
  // Before the first later timer: equal due times fire in the order of registration.
  auto it = m_Timers.begin();
  while (it != m_Timers.end() && !((*it)->m_fDueTime > entry->m_fDueTime)) ++it;
  m_Timers.insert(it, std::move(entry));
}

bool cl_SimEventManager::RegisterTimerEventReceiver(cl_SimObject* object, float interval,
                                                    bool once) {
  if (!object || !(interval > 0.0f)) return false;
  auto entry = std::make_unique<st_TimerEntry>();
  entry->m_fInterval = interval;
  entry->m_fDueTime = m_Time + interval;
  entry->m_bOnce = once;
  entry->m_spObject = object;
  InsertTimer(std::move(entry));
  return true;
}

bool cl_SimEventManager::UnregisterTimerEventReceiver(cl_SimObject* object) {
  for (auto it = m_Timers.begin(); it != m_Timers.end(); ++it) {
    if ((*it)->m_spObject == object) {
      m_Timers.erase(it);
      break;
    }
  }
  return true;
}

bool cl_SimEventManager::TimerStep(float time, float length) {
  PERFORMACELOGGER("SimEvent_TimerEvent");
  float const end = time + length;
  while (!m_Timers.empty() && m_Timers.front()->m_fDueTime <= end) {
    std::unique_ptr<st_TimerEntry> entry = std::move(m_Timers.front());
    m_Timers.pop_front();
    m_Time = entry->m_fDueTime;
    cl_SmartPointer<cl_SimObject> object = entry->m_spObject;
    if (!object->ProcessTimerEvent(m_Time, end - m_Time)) return false;
    if (!entry->m_bOnce) {
      // From the old due time, so a repeating timer does not drift. An interval too small to
      // move the due time on (lost in the float's rounding) would fire without end in this
      // frame: such a timer stops.
      float const due = entry->m_fDueTime + entry->m_fInterval;
      if (!(due > entry->m_fDueTime)) {
        services::cl_LogSystem::GetInstance()->LogError(
            "SimEventManager : repeating timer of %g s at %g cannot go on; stopped", entry->m_fInterval,
            entry->m_fDueTime);
        continue;
      }
      entry->m_fDueTime = due;
      InsertTimer(std::move(entry));
    }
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
  if (list != m_SimEventReceivers.end()) {
    for (auto& entry : *list->second) {
      if (entry->m_spObject == object) {
        entry->m_bActive = false;
        return true;
      }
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
    auto it = list->begin();
    while (it != list->end() && !((*it)->m_Priority > entry->m_Priority)) ++it;
    list->insert(it, std::move(entry));
  }
  m_PendingReceivers.clear();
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
  for (auto& timer : m_Timers) timer->m_spObject->CollectObjects(stream);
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
  stream << static_cast<unsigned>(m_Timers.size());
  for (auto& timer : m_Timers) {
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
      services::cl_LogSystem::GetInstance()->LogError("SimEventManager : saved timer with interval %g refused",
                                                      timer->m_fInterval);
      return false;
    }
    m_Timers.push_back(std::move(timer));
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
    m_LoadedPhysics[slot] = stream.LinkSerializeable();
  }
  auto link = [&stream](cl_SmartPointer<cl_SimObject>& object) {
    object = yarvo::DynamicCast<cl_SimObject>(stream.LinkSerializeable());
  };
  for (auto& timer : m_Timers) link(timer->m_spObject);
  for (auto& [key, list] : m_SimEventReceivers) {
    for (auto& entry : *list) link(entry->m_spObject);
  }
  for (auto& entry : m_PendingReceivers) link(entry->m_spObject);
  for (auto& event : m_Events) event = yarvo::DynamicCast<i_SimEvent>(stream.LinkSerializeable());
  // A record whose object did not load is dropped rather than left to be called.
  m_Timers.remove_if([](auto const& timer) { return !timer->m_spObject; });
  for (auto it = m_SimEventReceivers.begin(); it != m_SimEventReceivers.end();) {
    it->second->remove_if([](auto const& entry) { return !entry->m_spObject; });
    it = it->second->empty() ? m_SimEventReceivers.erase(it) : std::next(it);
  }
  std::erase_if(m_PendingReceivers, [](auto const& entry) { return !entry->m_spObject; });
  std::erase_if(m_Events, [](auto const& event) { return !event; });
  return true;
}

bool cl_SimEventManager::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  cl_CoreNode::PostLoadObjects(stream);
  m_PhysicsReceivers.clear();
  m_FreePhysicsSlots = 0;
  // A saved free slot stays free in its place.
  size_t nextFree = 0;
  for (size_t slot = 0; slot < m_LoadedPhysics.size(); ++slot) {
    bool const free = nextFree < m_LoadedFreeSlots.size() && m_LoadedFreeSlots[nextFree] == slot;
    if (free) ++nextFree;
    auto* object = yarvo::DynamicCast<cl_SimObject>(m_LoadedPhysics[slot].Get());
    if (object && object->GetWorld()) {
      m_PhysicsReceivers.push_back(object);
    } else if (free) {
      m_PhysicsReceivers.push_back(nullptr);
      ++m_FreePhysicsSlots;
    }
  }
  m_LoadedPhysics.clear();
  m_LoadedFreeSlots.clear();
  return true;
}

}  // namespace yarvo::playcore
