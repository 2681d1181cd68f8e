#include "playcore/EventDispatcher.h"

#include <algorithm>

#include "playcore/GameEvent.h"
#include "playcore/GameModule.h"
#include "services/Log.h"
#include "services/PerfLog.h"
#include "services/SyncLogger.h"
#include "shellkit/LuaScriptMgr.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_EventDispatcher, kernel::cl_CoreNode, 0)

namespace {
constexpr int kPriorityLimit = 0xFFFFF;
constexpr int kNoDifference = 0x0FFFFFFF;
// Priorities at most the starting limit and less than kNoDifference below it: among them the
// record chosen after one of priority p is the one of the highest priority not above p.
constexpr int kLowestPlainPriority = kPriorityLimit - kNoDifference + 1;
}  // namespace

cl_EventDispatcher::cl_EventDispatcher() = default;

cl_EventDispatcher::~cl_EventDispatcher() {
  if (m_Initialised) Exit();
}

bool cl_EventDispatcher::Init() {
  if (m_Initialised) return false;
  m_Initialised = true;
  return true;
}

bool cl_EventDispatcher::Exit() {
  if (!m_Initialised) return false;
  m_Queue.clear();
  m_Initialised = false;
  return true;
}

bool cl_EventDispatcher::RegisterEventReceiver(cl_GameModule& module, int eventType, int priority) {
  auto range = m_Receivers.equal_range(eventType);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second.m_spReceiver.Get() == &module) return false;
  }
  // Inserted after the records already under the type: registration order is kept.
  m_Receivers.insert(range.second, {eventType, t_EventReceiver{priority, &module, 0}});
  ++m_Generation;
  return true;
}

bool cl_EventDispatcher::UnregisterEventReceiver(cl_GameModule& module, int eventType) {
  if (eventType == 0) {
    for (auto it = m_Receivers.begin(); it != m_Receivers.end();) {
      if (it->second.m_spReceiver.Get() == &module) {
        auto const gone = it++;
        EraseRecord(gone);
      } else {
        ++it;
      }
    }
    ++m_Generation;
    return true;
  }
  auto range = m_Receivers.equal_range(eventType);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second.m_spReceiver.Get() == &module) {
      EraseRecord(it);
      ++m_Generation;
      return true;
    }
  }
  return false;
}

void cl_EventDispatcher::EraseRecord(std::multimap<int, t_EventReceiver>::iterator record) {
  if (m_Delivering > 0) m_Unregistered.push_back(record->second.m_spReceiver);
  m_Receivers.erase(record);
}

bool cl_EventDispatcher::DispatchEvent(i_GameEvent& event) {
  m_Queue.emplace_back(&event);
  return true;
}

bool cl_EventDispatcher::DispatchEvents() {
  services::cl_SyncLogger* syncLogger = services::cl_SyncLogger::GetInstance();
  while (!m_Queue.empty()) {
    cl_SmartPointer<i_GameEvent> event = m_Queue.front();
    m_Queue.pop_front();
    int type = *event->GetCreateStruct();
    ++m_Pass;
    syncLogger->SetActive(false);
    if (type == static_cast<int>(cl_PhysicsFrameEvent::m_cs)) {
      PERFORMACELOGGER("Event_PHFrame");
      // Only the simulation frame's own work enters the synchronisation log, and scripts run
      // by it (measures the frame's commands start, sim objects' and AI scripts) draw from the
      // world's generator.
      syncLogger->SetActive(services::cl_SyncLogger::IsGlobalActive());
      shellkit::cl_LuaScriptMgr* scripts = shellkit::cl_LuaScriptMgr::PeekInstance();
      if (scripts) scripts->EnterSimulation();
      DispatchSpecificEvent(type, event);
      if (scripts && scripts == shellkit::cl_LuaScriptMgr::PeekInstance())
        scripts->LeaveSimulation();
      syncLogger->SetActive(false);
    } else if (type == static_cast<int>(cl_RenderFrameEvent::m_cs)) {
      PERFORMACELOGGER("Event_RenderFrame");
      DispatchSpecificEvent(type, event);
    } else if (type == static_cast<int>(cl_InputEvent::m_cs)) {
      PERFORMACELOGGER("Event_InputEvents");
      DispatchSpecificEvent(type, event);
    } else {
      PERFORMACELOGGER("Event_SpecificEvents");
      DispatchSpecificEvent(type, event);
    }
  }
  return true;
}

void cl_EventDispatcher::RemovePendingEvents(int eventType) {
  for (auto it = m_Queue.begin(); it != m_Queue.end();) {
    if (static_cast<int>(*(*it)->GetCreateStruct()) == eventType)
      it = m_Queue.erase(it);
    else
      ++it;
  }
}

cl_EventDispatcher::t_EventReceiver* cl_EventDispatcher::GetNextReceiver(int eventType, int limit) {
  t_EventReceiver* best = nullptr;
  int bestDifference = kNoDifference;
  auto consider = [&](int type) {
    auto range = m_Receivers.equal_range(type);
    for (auto it = range.first; it != range.second; ++it) {
      t_EventReceiver& record = it->second;
      if (record.m_VisitStamp == m_Pass) continue;
      // Wrapping arithmetic, as a 32-bit signed difference would; priorities far outside the
      // limit are never served.
      int difference =
          static_cast<int>(static_cast<uint32_t>(limit) - static_cast<uint32_t>(record.m_Priority));
      if (difference < bestDifference) {
        bestDifference = difference;
        best = &record;
      }
    }
  };
  consider(eventType);
  if (eventType != 0) consider(0);
  return best;
}

cl_EventDispatcher::st_Order& cl_EventDispatcher::OrderFor(int eventType) {
  st_Order& order = m_Orders[eventType];
  if (order.m_Generation == m_Generation) return order;
  order.m_Generation = m_Generation;
  order.m_bPlain = true;
  order.m_Records.clear();
  auto take = [&](int type) {
    auto range = m_Receivers.equal_range(type);
    for (auto it = range.first; it != range.second; ++it) {
      int const priority = it->second.m_Priority;
      if (priority > kPriorityLimit || priority < kLowestPlainPriority) order.m_bPlain = false;
      order.m_Records.push_back(&it->second);
    }
  };
  take(eventType);
  if (eventType != 0) take(0);
  std::stable_sort(order.m_Records.begin(), order.m_Records.end(),
                   [](t_EventReceiver const* a, t_EventReceiver const* b) {
                     return a->m_Priority > b->m_Priority;
                   });
  return order;
}

bool cl_EventDispatcher::Serve(t_EventReceiver& record, i_GameEvent* event) {
  record.m_VisitStamp = m_Pass;
  // The module may unregister itself (and so erase this record) while it handles the event:
  // the erasure then keeps it alive until the delivery ends, so no reference is taken here.
  cl_GameModule* module = record.m_spReceiver;
  int result = module->ProcessEvent(*event);
  if (result == EVENT_CONSUMED) return false;
  if (result == EVENT_ERROR) {
    services::cl_LogSystem::GetInstance()->LogInfo(
        "@subsystem #E EventDispatcher: error processing event");
    return false;
  }
  return true;
}

bool cl_EventDispatcher::DispatchByChoice(int eventType, i_GameEvent* event, int limit) {
  for (t_EventReceiver* record = GetNextReceiver(eventType, limit); record;
       record = GetNextReceiver(eventType, limit)) {
    limit = record->m_Priority;
    if (!Serve(*record, event)) return false;
  }
  return true;
}

void cl_EventDispatcher::DispatchSpecificEvent(int eventType, i_GameEvent* event) {
  ++m_Delivering;
  DeliverTo(eventType, event);
  // The modules unregistered meanwhile go once no delivery can be inside one of them.
  if (--m_Delivering == 0 && !m_Unregistered.empty()) {
    std::vector<cl_SmartPointer<cl_GameModule>> gone;
    gone.swap(m_Unregistered);
  }
}

void cl_EventDispatcher::DeliverTo(int eventType, i_GameEvent* event) {
  st_Order const& order = OrderFor(eventType);
  if (!order.m_bPlain) {
    DispatchByChoice(eventType, event, kPriorityLimit);
    return;
  }
  // The prepared order serves while nothing changes under it: once a module changes the records
  // or delivers events of its own (a new pass), the rest is chosen one record at a time.
  uint32_t const generation = m_Generation;
  uint32_t const pass = m_Pass;
  std::vector<t_EventReceiver*> const& records = order.m_Records;
  for (size_t i = 0; i < records.size(); ++i) {
    t_EventReceiver& record = *records[i];
    if (record.m_VisitStamp == m_Pass) continue;
    int const priority = record.m_Priority;
    if (!Serve(record, event)) return;
    if (generation != m_Generation || pass != m_Pass) {
      DispatchByChoice(eventType, event, priority);
      return;
    }
  }
}

}  // namespace yarvo::playcore
