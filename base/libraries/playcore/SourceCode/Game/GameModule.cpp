/*
 * Supplies the base behaviour of a game module: it keeps a list of wanted event types with
 * priority offsets, registers them with the game on Enable, and sorts incoming events to one
 * handler per kind. The handlers here answer that nothing was handled, so a derived module only
 * replaces what it needs. Init must run before Enable, since registration goes through the game
 * pointer it stores.
 */
#include "playcore/GameModule.h"

#include "playcore/EventDispatcher.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_GameModule, kernel::cl_CoreNode, 0)

cl_GameModule::cl_GameModule() = default;
cl_GameModule::~cl_GameModule() = default;

bool cl_GameModule::Init(i_Game* game) {
  m_pGame = game;
  SetValueInt("Enabled", 0);
  return true;
}

bool cl_GameModule::Exit() {
  // Leaves null entries in the list, which is why the loops below test each record.
  for (auto& record : m_StdEvents) record.reset();
  return true;
}

bool cl_GameModule::Enable(int priority) {
  RegisterStdEvents(priority);
  SetValueInt("Enabled", 1);
  m_Enabled = true;
  return true;
}

bool cl_GameModule::Disable() {
  // Type 0 stands for all event types. The records stay, so a later Enable registers them again.
  if (m_pGame) m_pGame->UnregisterEventReceiver(*this, 0);
  SetValueInt("Enabled", 0);
  m_Enabled = false;
  return true;
}

EventReturnType cl_GameModule::ProcessEvent(i_GameEvent& event) {
  st_ObjectCreateStruct const* cs = event.GetCreateStruct();
  if (IsKindOf(cs, &cl_RenderFrameEvent::m_cs)) {
    auto& frame = static_cast<cl_RenderFrameEvent&>(event);
    return RenderFrame(frame.m_Time, frame.m_Elapsed);
  }
  if (IsKindOf(cs, &cl_PhysicsFrameEvent::m_cs)) {
    auto& frame = static_cast<cl_PhysicsFrameEvent&>(event);
    return PhysicsFrame(frame.m_Time, frame.m_Length);
  }
  if (IsKindOf(cs, &cl_IdleEvent::m_cs)) return Idle(static_cast<cl_IdleEvent&>(event).m_Elapsed);
  if (IsKindOf(cs, &cl_InputEvent::m_cs)) return InputEvent(static_cast<cl_InputEvent*>(&event));
  return EVENT_NOT_HANDLED;
}

EventReturnType cl_GameModule::RenderFrame(float, float) { return EVENT_NOT_HANDLED; }
EventReturnType cl_GameModule::PhysicsFrame(float, float) { return EVENT_NOT_HANDLED; }
EventReturnType cl_GameModule::Idle(float) { return EVENT_NOT_HANDLED; }
EventReturnType cl_GameModule::InputEvent(cl_InputEvent*) { return EVENT_NOT_HANDLED; }
CommandReturnType cl_GameModule::ProcessCommand(cl_Command&) { return COMMAND_NOT_HANDLED; }
bool cl_GameModule::ProcessCustomMessage(char const*) { return false; }

// Keeps one record per type: a second call changes the offset, which counts from the next
// registration on.
void cl_GameModule::SetStdEvent(int eventType, int priorityOffset) {
  for (auto& record : m_StdEvents) {
    if (record && record->m_Type == eventType) {
      record->m_Offset = priorityOffset;
      return;
    }
  }
  m_StdEvents.push_back(std::make_unique<st_StdEvent>(st_StdEvent{eventType, priorityOffset}));
}

void cl_GameModule::RemoveStdEvent(int eventType) {
  for (auto it = m_StdEvents.begin(); it != m_StdEvents.end(); ++it) {
    if (*it && (*it)->m_Type == eventType) {
      m_StdEvents.erase(it);
      return;
    }
  }
}

void cl_GameModule::RegisterStdEvents(int priority) {
  if (!m_pGame) return;
  for (auto& record : m_StdEvents) {
    // An offset of 2 with a priority of 16 registers at 18.
    if (record) m_pGame->RegisterEventReceiver(*this, record->m_Type, record->m_Offset + priority);
  }
}

}  // namespace yarvo::playcore
