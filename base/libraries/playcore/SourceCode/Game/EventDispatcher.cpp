#include "playcore/EventDispatcher.h"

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
  return true;
}

bool cl_EventDispatcher::UnregisterEventReceiver(cl_GameModule& module, int eventType) {
  if (eventType == 0) {
    for (auto it = m_Receivers.begin(); it != m_Receivers.end();) {
      if (it->second.m_spReceiver.Get() == &module)
        it = m_Receivers.erase(it);
      else
        ++it;
    }
    return true;
  }
  auto range = m_Receivers.equal_range(eventType);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second.m_spReceiver.Get() == &module) {
      m_Receivers.erase(it);
      return true;
    }
  }
  return false;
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
      if (scripts && scripts == shellkit::cl_LuaScriptMgr::PeekInstance()) scripts->LeaveSimulation();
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
      int difference = static_cast<int>(static_cast<uint32_t>(limit) - static_cast<uint32_t>(record.m_Priority));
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

void cl_EventDispatcher::DispatchSpecificEvent(int eventType, i_GameEvent* event) {
  t_EventReceiver* record = GetNextReceiver(eventType, kPriorityLimit);
  while (record) {
    int priority = record->m_Priority;
    record->m_VisitStamp = m_Pass;
    // The module may unregister itself (and so erase this record) while it handles the event.
    cl_SmartPointer<cl_GameModule> module = record->m_spReceiver;
    int result = module->ProcessEvent(*event);
    if (result == EVENT_CONSUMED) return;
    if (result == EVENT_ERROR) {
      services::cl_LogSystem::GetInstance()->LogInfo("@subsystem #E EventDispatcher: error processing event");
      return;
    }
    record = GetNextReceiver(eventType, priority);
  }
}

}  // namespace yarvo::playcore
