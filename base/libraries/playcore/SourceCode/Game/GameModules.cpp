// The game's modules: attaching by class name or object, enabling with a priority, registering
// them for events by name, and offering commands to them in attach order.
#include "kernel/ClassRegistrar.h"
#include "Seams.h"
#include "playcore/EventDispatcher.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "playcore/GameModule.h"
#include "playcore/GameState.h"
#include "services/Log.h"

namespace yarvo::playcore {

using kernel::cl_String;
using services::cl_LogSystem;

namespace {

cl_LogSystem* GameModulesLog() { return cl_LogSystem::GetInstance(); }

bool SameName(cl_GameModule const& module, char const* name) {
  char const* own = module.GetName();
  return name && own && cl_String(own) == cl_String(name);
}

}  // namespace

// Turns an event name, in any letter case, into the number that the class descriptor converts to.
// 0 stands for all types, and -1 answers a null or unknown name; the callers pass it on as it is.
int i_Game::GetEventType(char const* eventName) {
  struct st_Name {
    char const* m_Name;
    int m_Type;
  };
  st_Name const names[] = {
      {"RENDER", static_cast<int>(cl_RenderFrameEvent::m_cs)},
      {"PHYSICS", static_cast<int>(cl_PhysicsFrameEvent::m_cs)},
      {"PHYSIC", static_cast<int>(cl_PhysicsFrameEvent::m_cs)},
      {"IDLE", static_cast<int>(cl_IdleEvent::m_cs)},
      {"INPUT", static_cast<int>(cl_InputEvent::m_cs)},
      {"ALL", 0},
  };
  if (!eventName) return -1;
  for (st_Name const& entry : names) {
    // CompareNoCase is true on a match, unlike strcmp, which gives 0.
    if (cl_String(eventName).CompareNoCase(entry.m_Name)) return entry.m_Type;
  }
  return -1;
}

void i_Game::AttachModule(char const* nodeName, char const* className) {
  // A name already in use keeps its module: the second call makes nothing and logs nothing.
  if (GetModuleByName(nodeName)) return;
  // Names reach here from scripts: only game module classes are made, checked before anything is.
  st_ObjectCreateStruct* cs = cl_ClassRegistrar::FindCreateStruct(className ? className : "");
  cl_SmartPointer<cl_GameModule> module;
  if (cs && cs->m_CreateFunc && cl_Root::IsKindOf(cs, &cl_GameModule::m_cs))
    module = ::yarvo::DynamicCast<cl_GameModule>(cs->m_CreateFunc());
  // One message covers an unknown class, one that is no game module and a creation that failed.
  if (!module) {
    // The class name is an argument of the line, never its format.
    GameModulesLog()->LogError("@subsystem #E Game module creation failed: %s",
                               className ? className : "(null)");
    return;
  }
  AttachModule(nodeName, *module);
}

void i_Game::AttachModule(char const* nodeName, cl_GameModule& module) {
  // Takes a reference first, so a module that fails in Init and is held by nobody else is released
  // on return.
  cl_SmartPointer<cl_GameModule> held = &module;
  module.SetName(nodeName ? nodeName : "");
  // Init comes before the module joins the tree and the list, so a failed one is not found by
  // name.
  if (!module.Init(this)) {
    GameModulesLog()->LogError("@subsystem #E Game module initialisation failed: %s",
                               module.GetCreateStruct()->m_ClassName);
    return;
  }
  AddChild(module);
  m_Modules.push_back(held);
  TraceStep("Attach", nodeName);
}

void i_Game::DetachModule(char const* nodeName) {
  for (auto it = m_Modules.begin(); it != m_Modules.end(); ++it) {
    if (!*it || !SameName(**it, nodeName)) continue;
    // This reference keeps the module alive for Disable and Exit after the tree and the list have
    // let go of it.
    cl_SmartPointer<cl_GameModule> module = *it;
    RemoveChild(*module);
    // Erasing makes the iterator invalid; the loop is left by the return below and must not go on.
    m_Modules.erase(it);
    module->Disable();
    // Disable unregisters only through the module's own game pointer; this asks the dispatcher
    // directly, with 0 for all types.
    if (m_spEventDispatcher) m_spEventDispatcher->UnregisterEventReceiver(*module, 0);
    module->Exit();
    TraceStep("Detach", nodeName);
    return;
  }
}

bool i_Game::EnableModule(char const* nodeName, int priority) {
  cl_GameModule* module = GetModuleByName(nodeName);
  if (!module) {
    GameModulesLog()->LogInfo("@subsystem #E Could not Find/Enable Module \"%s\"!!",
                              nodeName ? nodeName : "(null)");
    return false;
  }
  // The new priority is ignored here: a module enabled at 3 stays at 3 when asked for 5. Disable
  // it first to change that.
  if (module->IsEnabled()) return true;
  std::string detail = std::string(nodeName) + " " + std::to_string(priority);
  TraceStep("Enable", detail.c_str());
  return module->Enable(priority);
}

bool i_Game::DisableModule(char const* nodeName) {
  cl_GameModule* module = GetModuleByName(nodeName);
  if (!module) {
    GameModulesLog()->LogInfo("@subsystem #E Could not Find/Disable Module \"%s\"!!",
                              nodeName ? nodeName : "(null)");
    return false;
  }
  return module->IsEnabled() ? module->Disable() : true;
}

cl_GameModule* i_Game::GetModuleByName(char const* nodeName) {
  for (auto& module : m_Modules) {
    if (module && SameName(*module, nodeName)) return module;
  }
  return nullptr;
}

// Positions follow the attach order and move down when an earlier module is detached.
cl_GameModule* i_Game::GetModuleAt(int index) const {
  return index >= 0 && index < static_cast<int>(m_Modules.size()) ? m_Modules[index].Get()
                                                                  : nullptr;
}

void i_Game::RegisterEventReceiver(char const* moduleName, char const* eventName, int priority) {
  if (cl_GameModule* module = GetModuleByName(moduleName))
    RegisterEventReceiver(*module, GetEventType(eventName), priority);
}

void i_Game::UnregisterEventReceiver(char const* moduleName, char const* eventName) {
  if (cl_GameModule* module = GetModuleByName(moduleName))
    UnregisterEventReceiver(*module, GetEventType(eventName));
}

void i_Game::UnregisterAllReceivers(char const* eventName) {
  int type = GetEventType(eventName);
  for (auto& module : m_Modules) {
    if (module) UnregisterEventReceiver(*module, type);
  }
}

void i_Game::SendCustomMessage(char const* moduleName, char const* message) {
  // A module of this name comes first, even one called Game, and its answer is dropped.
  if (cl_GameModule* module = GetModuleByName(moduleName)) {
    module->ProcessCustomMessage(message);
    return;
  }
  if (moduleName && cl_String(moduleName).CompareNoCase("Game")) ProcessCustomMessage(message);
}

// ---- events and commands

bool i_Game::RegisterEventReceiver(cl_GameModule& module, int eventType, int priority) {
  // There is a dispatcher only between StartCoreServices and TakeDown; outside that time the
  // answer is false.
  return m_spEventDispatcher &&
         m_spEventDispatcher->RegisterEventReceiver(module, eventType, priority);
}

bool i_Game::UnregisterEventReceiver(cl_GameModule& module, int eventType) {
  return m_spEventDispatcher && m_spEventDispatcher->UnregisterEventReceiver(module, eventType);
}

bool i_Game::DispatchEvent(i_GameEvent& event) {
  if (!m_spEventDispatcher) {
    // The event was handed over counted by nobody: take and drop a reference so it does not leak.
    cl_SmartPointer<i_GameEvent> dropped = &event;
    return false;
  }
  return m_spEventDispatcher->DispatchEvent(event);
}

void i_Game::RemovePendingEvents(int eventType) {
  if (m_spEventDispatcher) m_spEventDispatcher->RemovePendingEvents(eventType);
}

cl_EventDispatcher* i_Game::GetEventDispatcher() const { return m_spEventDispatcher; }

// A state change is only noted here and carried out by the next DoIdle, so a second request before
// then replaces the first. Modules do not see that command. Others are offered to the modules
// until one consumes the command or reports an error: with three modules, if the second consumes
// it, the third is not asked and the result is true.
bool i_Game::DispatchCommand(cl_Command& command) {
  st_ObjectCreateStruct const* cs = command.GetCreateStruct();
  if (IsKindOf(cs, &cl_ChangeGameStateCommand::m_cs)) {
    m_PendingStateName = static_cast<cl_ChangeGameStateCommand&>(command).m_StateName;
    m_PendingChange = true;
    return true;
  }
  // DoIdle pops the states later; the modules still get the command, and consuming it does not
  // cancel the quit.
  if (IsKindOf(cs, &cl_QuitGameCommand::m_cs)) m_PendingQuit = true;
  // A module may detach modules while it handles the command: walk a copy.
  std::vector<cl_SmartPointer<cl_GameModule>> modules = m_Modules;
  // The copy also holds references, so a module detached on the way stays alive and still gets its
  // turn.
  for (auto& module : modules) {
    if (!module) continue;
    int result = module->ProcessCommand(command);
    if (result == COMMAND_CONSUMED) return true;
    if (result == COMMAND_ERROR) {
      GameModulesLog()->LogInfo("@subsystem #E EventDispatcher: error processing command");
      return false;
    }
  }
  // True also when no module handled it; only an error gives false.
  return true;
}

}  // namespace yarvo::playcore
