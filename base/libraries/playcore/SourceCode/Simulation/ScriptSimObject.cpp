/*
 * Lets a simulation object run functions of a Lua script file at its start, clean-up, timer ticks
 * and simulation events. The file name comes from the properties given to Init or from a savegame,
 * and both ways pass ConfineScriptName before a script is started. Init notes which fixed
 * callbacks the script has, and the later calls test those notes, while event functions are looked
 * up by name each time. After the script has been started, control goes on to cl_SimObject.
 */
#include "playcore/ScriptSimObject.h"

#include "kernel/SerializeStream.h"
#include "playcore/SimEvent.h"
#include "services/Log.h"
#include "shellkit/LuaScript.h"
#include "shellkit/LuaScriptMgr.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_ScriptSimObject, cl_SimObject, 0)
YARVO_IMPLEMENT_AUTOSERIALIZE(cl_ScriptSimObject, cl_SimObject)

kernel::cl_PropertyID const* cl_ScriptSimObject::ms_pScriptName =
    kernel::cl_PropertyIDFactory::Intern("ScriptName");

using shellkit::cl_LuaScriptMgr;
using shellkit::i_Script;

namespace {

// The callbacks whose existence Init records as integer properties of the object.
struct st_Callback {
  char const* m_Function;
  char const* m_Property;
};
// CleanUp and ProcessTimerEvent test these property names as literals, so a renamed entry must be
// renamed there too.
constexpr st_Callback kCallbacks[] = {
    {"CleanUp", "CleanUpExists"},
    {"OnPhysicsEvent", "OnPhysicsEventExists"},
    {"OnTimerEvent", "OnTimerEventExists"},
};

}  // namespace

void cl_ScriptSimObject::InitAutoSerialize() {
  YARVO_AUTOSERIALIZE_ONCE(cl_SimObject);
  YARVO_AUTOSERIALIZE_MEMBER(m_ScriptFileName);
}

// Empties a script name that leaves the scripts folder; an empty name means no script to the rest
// of the class. The text in from serves only the log message.
void cl_ScriptSimObject::ConfineScriptName(char const* from) {
  if (m_ScriptFileName.IsEmpty() || cl_LuaScriptMgr::IsConfinedName(m_ScriptFileName.GetBuffer()))
    return;
  // Object data comes from commands and savegames: a name must not reach files outside the
  // scripts folder. The object goes on without a script.
  services::cl_LogSystem::GetInstance()->LogError(
      "@subsystem cl_ScriptSimObject: script name \"%s\" from %s leaves the scripts folder; "
      "refused",
      m_ScriptFileName.GetBuffer(), from);
  m_ScriptFileName = "";
}

bool cl_ScriptSimObject::Init(cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) {
  if (properties) {
    // Emptied first, so an earlier name cannot stay when the properties hold none. Without
    // properties the present name is kept, such as one read by Load.
    m_ScriptFileName = "";
    properties->GetValueString(ms_pScriptName, m_ScriptFileName);
    ConfineScriptName("its properties");
  }
  if (!m_ScriptFileName.IsEmpty()) {
    cl_LuaScriptMgr* scripts = cl_LuaScriptMgr::GetInstance();
    char const* file = m_ScriptFileName.GetBuffer();
    if (scripts->FunctionExists(file, "Init")) {
      scripts->StartScript(file, "Init", this, i_Script::EN_SCHEDULE_UNSCHEDULED,
                           static_cast<char const*>(nullptr));
    }
    for (st_Callback const& callback : kCallbacks) {
      if (scripts->FunctionExists(file, callback.m_Function)) SetValueInt(callback.m_Property, 1);
    }
  }
  // The script's Init runs before the object knows its world.
  return cl_SimObject::Init(world, properties);
}

bool cl_ScriptSimObject::CleanUp() {
  // The script is started before the base class cleans up.
  if (GetValueInt("CleanUpExists") != 0) StartScript("CleanUp", nullptr);
  return cl_SimObject::CleanUp();
}

bool cl_ScriptSimObject::ProcessTimerEvent(float time, float length) {
  if (GetValueInt("OnTimerEventExists") != 0) StartScript("OnTimerEvent", nullptr);
  return cl_SimObject::ProcessTimerEvent(time, length);
}

bool cl_ScriptSimObject::ProcessSimEvent(i_SimEvent* event) {
  // The class name is read from the event below, so null must be turned away first.
  if (!event) return false;
  if (!m_ScriptFileName.IsEmpty()) {
    kernel::cl_String const function = EventFunctionName(event->GetCreateStruct()->m_ClassName);
    // Event functions are looked for on every event, not once at Init.
    if (cl_LuaScriptMgr::GetInstance()->FunctionExists(m_ScriptFileName.GetBuffer(),
                                                       function.GetBuffer())) {
      StartScript(function, event);
    }
  }
  // The script's outcome does not count: the base result is returned, and a false makes
  // cl_SimEventManager end its event step.
  return cl_SimObject::ProcessSimEvent(event);
}

kernel::cl_String cl_ScriptSimObject::EventFunctionName(char const* className) {
  kernel::cl_String name(className ? className : "");
  // Each "cl_" is cut wherever it stands, then "On" goes in front: cl_PhysicsEvent becomes
  // PhysicsEvent, then OnPhysicsEvent. A null class name gives just "On".
  for (int at = name.Find("cl_"); at >= 0; at = name.Find(at, "cl_")) name.Delete(at, 3);
  name.Insert(0, "On");
  return name;
}

bool cl_ScriptSimObject::StartScript(kernel::cl_String const& function, i_SimEvent* event) {
  if (m_ScriptFileName.IsEmpty()) return false;
  cl_LuaScriptMgr* scripts = cl_LuaScriptMgr::GetInstance();
  char const* file = m_ScriptFileName.GetBuffer();
  shellkit::cl_LuaScript* script = event
                                       ? scripts->StartScript(file, function.GetBuffer(), this,
                                                              i_Script::EN_SCHEDULE_UNSCHEDULED,
                                                              "o", static_cast<cl_RootRef*>(event))
                                       : scripts->StartScript(file, function.GetBuffer(), this,
                                                              i_Script::EN_SCHEDULE_UNSCHEDULED,
                                                              static_cast<char const*>(nullptr));
  // True means only that a script was started, not that it has finished.
  return script != nullptr;
}

bool cl_ScriptSimObject::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_SimObject::Load(stream)) return false;
  // Checked after the base has read the stream, since only then is the saved name there.
  ConfineScriptName("a savegame");
  return true;
}

}  // namespace yarvo::playcore
