// The two modules that join the game's modules to the script manager: "ScriptCtrl"
// (cl_ScriptGameModule), the clock that resumes the scheduled scripts in render frames, physics
// frames and idle steps, and cl_ScriptedGameModule, a module whose behaviour is the script file
// "GameModule/<node name>.lua". Both are made by class name only.
#include <string>

#include "kernel/Core.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "os/FloatMode.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "playcore/GameModule.h"
#include "services/Log.h"
#include "services/PerfLog.h"
#include "shellkit/LuaScript.h"
#include "shellkit/LuaScriptMgr.h"

namespace yarvo::playcore {

namespace {

using shellkit::i_Script;

// Returns null, with a warning, when there is no core or no script manager; callers must check the
// result.
shellkit::cl_LuaScriptMgr* ScriptGameModuleFindScriptMgr() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  auto* manager =
      core ? ::yarvo::DynamicCast<shellkit::cl_LuaScriptMgr>(core->FindNode("\\ScriptMgr"))
           : nullptr;
  if (!manager)
    services::cl_LogSystem::GetInstance()->LogWarning("@Script #W script module: no \\ScriptMgr");
  return manager;
}

}  // namespace

// Each of the three events is passed to the script manager under its own schedule type, so a
// script scheduled for physics frames is resumed by physics frames alone. The module keeps no
// state of its own.
class cl_ScriptGameModule : public cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  cl_ScriptGameModule() {
    SetStdEvent(cl_RenderFrameEvent::m_cs, 0);
    SetStdEvent(cl_PhysicsFrameEvent::m_cs, 0);
    SetStdEvent(cl_IdleEvent::m_cs, 0);
  }
  char const* NameOfClass() const override { return "cl_ScriptGameModule"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  EventReturnType RenderFrame(float, float elapsed) override {
    PERFORMACELOGGER("ScriptGameModule_RenderFrame");
    Frame(i_Script::EN_SCHEDULE_RENDERFRAME, elapsed);
    return EVENT_NOT_HANDLED;
  }
  // Physics scripts change the simulated world: they compute in the simulation's float mode.
  EventReturnType PhysicsFrame(float, float length) override {
    // Has to come before Frame, because the scripts run inside that call.
    platform::os::SetSimulationFloatMode();
    PERFORMACELOGGER("ScriptGameModule_PHFrame");
    Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME, length);
    return EVENT_NOT_HANDLED;
  }
  EventReturnType Idle(float elapsed) override {
    Frame(i_Script::EN_SCHEDULE_IDLE, elapsed);
    return EVENT_NOT_HANDLED;
  }

 private:
  // Looks the manager up on each call, so one that appears later is picked up, and a missing one
  // is passed over without a log line per frame.
  static void Frame(i_Script::en_ScheduleType type, float seconds) {
    kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
    if (auto* manager =
            core ? ::yarvo::DynamicCast<shellkit::cl_LuaScriptMgr>(core->FindNode("\\ScriptMgr"))
                 : nullptr)
      manager->Frame(type, seconds);
  }
};

YARVO_IMPLEMENT_CLASS(cl_ScriptGameModule, cl_GameModule, 0)

class cl_ScriptedGameModule : public cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  // The manager is looked up this once and then held. If there is none at construction, Defines
  // stays false and the module starts no script.
  cl_ScriptedGameModule() : m_spScriptMgr(ScriptGameModuleFindScriptMgr()) {
    SetStdEvent(cl_InputEvent::m_cs, 0);
  }
  char const* NameOfClass() const override { return "cl_ScriptedGameModule"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  // Builds the script path from the node's name, so the node must be named before this runs: a
  // node named "Shop" gets "GameModule/Shop.lua". A second call returns false and leaves the path
  // as it is.
  bool Init(i_Game* game) override {
    if (m_bInitialized) return false;
    cl_GameModule::Init(game);
    m_strScriptFile = "GameModule/";
    m_strScriptFile += GetName(false);
    m_strScriptFile += ".lua";
    m_bInitialized = true;
    return true;
  }

  bool Exit() override { return m_bInitialized ? cl_GameModule::Exit() : true; }

  // Starts On_Enable before the three frame scripts, so its start comes ahead of their first step.
  // Functions the file does not define are skipped, which leaves their pointers null.
  bool Enable(int priority) override {
    cl_GameModule::Enable(priority);
    // A second Enable would otherwise drop frame scripts that still run, out of Disable's reach.
    StopFrameScripts();
    Start("On_Enable", i_Script::EN_SCHEDULE_UNSCHEDULED);
    // The three scheduled scripts are held so that StopFrameScripts can end them later; the
    // unscheduled ones are started and not kept.
    m_spPhysicsScript = Start("PhysicsFrame", i_Script::EN_SCHEDULE_PHYSICSFRAME);
    m_spRenderScript = Start("RenderFrame", i_Script::EN_SCHEDULE_RENDERFRAME);
    m_spIdleScript = Start("Idle", i_Script::EN_SCHEDULE_IDLE);
    return true;
  }

  // Stops the frame scripts before On_Disable starts, so they are no longer running beside it, and
  // disables the base module last.
  bool Disable() override {
    StopFrameScripts();
    Start("On_Disable", i_Script::EN_SCHEDULE_UNSCHEDULED);
    cl_GameModule::Disable();
    return true;
  }

  // Turns the event into a function name and runs that function if the file has it. For the
  // identifier "Jump", a press calls On_Jump_PRESSED, a release On_Jump_RELEASED and a movement
  // On_Jump_MOVEMENT; other event types call plain On_Jump.
  EventReturnType InputEvent(cl_InputEvent* event) override {
    if (!event) return EVENT_NOT_HANDLED;
    char const* suffix = nullptr;
    switch (event->m_EventType) {
      case shellkit::EN_DEVICE_BUTTONPRESSED:
        suffix = "_PRESSED";
        break;
      case shellkit::EN_DEVICE_BUTTONRELEASED:
        suffix = "_RELEASED";
        break;
      case shellkit::EN_DEVICE_MOVEMENT:
        suffix = "_MOVEMENT";
        break;
      default:
        break;
    }
    kernel::cl_String function("On_");
    function += event->m_Identifier;
    if (suffix) function += suffix;
    // Start passes no arguments, so the script is started directly here, with the event's value as
    // its one argument, described by "f". Defines also covers the null manager, which makes the
    // call below valid.
    if (Defines(function)) {
      m_spScriptMgr->StartScript(m_strScriptFile, function, GameNode(),
                                 i_Script::EN_SCHEDULE_UNSCHEDULED, "f",
                                 static_cast<double>(event->m_Value1));
    }
    return EVENT_NOT_HANDLED;
  }

  // The message "Reload" runs On_Reload. The result is true even when the file has no such
  // function, so a caller cannot tell from it whether a script ran.
  bool ProcessCustomMessage(char const* message) override {
    kernel::cl_String function("On_");
    function += message ? message : "";
    Start(function, i_Script::EN_SCHEDULE_UNSCHEDULED);
    return true;
  }

 private:
  // Tests the manager first; the other methods rely on this check before they use m_spScriptMgr.
  bool Defines(char const* function) {
    return m_spScriptMgr && m_spScriptMgr->FunctionExists(m_strScriptFile, function);
  }

  static cl_RootRef* GameNode() {
    kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
    return core ? core->FindNode("\\Application\\Game") : nullptr;
  }

  // Starts the file's function when it defines one, with the game as this-object.
  shellkit::cl_LuaScript* Start(char const* function, i_Script::en_ScheduleType type) {
    // A null result means that nothing was started, because either the manager or the function is
    // missing.
    if (!Defines(function)) return nullptr;
    return m_spScriptMgr->StartScript(m_strScriptFile, function, GameNode(), type,
                                      static_cast<char const*>(nullptr));
  }

  void StopFrameScripts() {
    // Goes through the addresses of the members, so that the reset clears the members themselves
    // and not copies. After it, a second call finds nothing to stop.
    for (cl_SmartPointer<shellkit::cl_LuaScript>* held :
         {&m_spPhysicsScript, &m_spRenderScript, &m_spIdleScript}) {
      if (*held) (*held)->Stop();
      *held = nullptr;
    }
  }

  bool m_bInitialized = false;
  cl_SmartPointer<shellkit::cl_LuaScript> m_spPhysicsScript;
  cl_SmartPointer<shellkit::cl_LuaScript> m_spRenderScript;
  cl_SmartPointer<shellkit::cl_LuaScript> m_spIdleScript;
  // Empty until Init has run, so Init has to come before Enable, input or messages for the
  // functions to be found.
  kernel::cl_String m_strScriptFile;
  cl_SmartPointer<shellkit::cl_LuaScriptMgr> m_spScriptMgr;
};

YARVO_IMPLEMENT_CLASS(cl_ScriptedGameModule, cl_GameModule, 0)

}  // namespace yarvo::playcore
