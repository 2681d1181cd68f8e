/*
 * Keeps script calls that are waiting to run, writes them to a savegame and starts them as Lua
 * functions. The base event carries a name and the game time of its creation, and the script call
 * adds what to start, two parameters and the ids of an owner and a destination. Objects are held
 * by id and looked up in the world when the call executes, so one that has gone by then simply
 * isn't found. Loading reads in the exact order of saving and checks sizes before it takes the
 * values. A false result from loading or executing means the event was refused.
 */
#include "orvelgameobjects/ScriptCallEvent.h"

#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/ScriptRunContext.h"
#include "playcore/SimWorld.h"
#include "RecordBounds.h"
#include "services/Log.h"
#include "shellkit/LuaScriptMgr.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(i_ScheduleEvent, cl_RootRef, 0)
YARVO_IMPLEMENT_CLASS(cl_ScriptCallEvent, i_ScheduleEvent, 0)

namespace {

services::cl_LogSystem& ScriptCallEventLog() { return *services::cl_LogSystem::GetInstance(); }

// Stands in an empty text for a null buffer, since the result goes to %s in the log and to the
// script manager as a plain C string.
char const* ScriptCallEventTextOf(kernel::cl_String const& text) {
  return text.GetBuffer() ? text.GetBuffer() : "";
}

}  // namespace

// The length is tested first, against the same limit that Load sets for reading the script name,
// and only a name that fits goes to the folder check.
bool cl_ScriptCallEvent::IsScriptName(kernel::cl_String const& name) {
  return name.GetLength() <= shellkit::cl_LuaScriptMgr::ms_MaxFileName &&
         shellkit::cl_LuaScriptMgr::IsConfinedName(ScriptCallEventTextOf(name));
}

// ---- i_ScheduleEvent

i_ScheduleEvent::i_ScheduleEvent(cl_OrvelWorld& world, char const* name)
    : m_Name(name ? name : ""), m_fCreateTime(world.GetGametime()) {}

// The plain event has nothing to do and reports success; derived events put their work here.
bool i_ScheduleEvent::Execute(playcore::cl_SimWorld*) { return true; }

bool i_ScheduleEvent::Save(kernel::cl_SerializeStream& stream) {
  stream << m_Name << m_fCreateTime;
  return true;
}

bool i_ScheduleEvent::Load(kernel::cl_SerializeStream& stream) {
  kernel::cl_String name;
  // The name's length is bounded, and room for one four-byte value is checked before the float is
  // read. Both go into locals, so a short record changes neither member.
  if (!record::ReadText(stream, name, kMaxNameBytes) || !record::Holds(stream, 1, 4)) return false;
  float created = 0.0f;
  stream >> created;
  m_Name = name;
  m_fCreateTime = created;
  return true;
}

// ---- cl_ScriptCallEvent

cl_ScriptCallEvent::cl_ScriptCallEvent(cl_OrvelWorld& world, char const* name, en_Kind kind)
    : i_ScheduleEvent(world, name), m_iKind(kind) {}

bool cl_ScriptCallEvent::Save(kernel::cl_SerializeStream& stream) {
  if (!i_ScheduleEvent::Save(stream)) return false;
  // This order is the record's format: kind, three texts, then four integers. Load must change
  // along with it.
  stream << static_cast<int>(m_iKind) << m_Script << m_Function << m_StringParam
         << static_cast<int>(m_iIntParam) << static_cast<int>(m_iDelay)
         << static_cast<int>(m_iOwnerID) << static_cast<int>(m_iDestinationID);
  return true;
}

bool cl_ScriptCallEvent::Load(kernel::cl_SerializeStream& stream) {
  // Read whole into a copy first: a record that fails leaves the event as it was.
  cl_ScriptCallEvent read;
  // The qualified call reads only the base part. An unqualified read.Load would call this same
  // method again without end.
  if (!read.i_ScheduleEvent::Load(stream) || !record::Holds(stream, 1, 4)) return false;
  int kind = 0;
  stream >> kind;
  if (!record::ReadText(stream, read.m_Script, shellkit::cl_LuaScriptMgr::ms_MaxFileName) ||
      !record::ReadText(stream, read.m_Function, kMaxFunctionBytes) ||
      !record::ReadText(stream, read.m_StringParam, kMaxParamBytes) ||
      !record::Holds(stream, 4, 4)) {
    return false;
  }
  // An empty script name is accepted here, so an event without a script still loads. A name that
  // isn't empty must pass the same test that Execute makes.
  if (!read.m_Script.IsEmpty() && !IsScriptName(read.m_Script)) {
    ScriptCallEventLog().LogError(
        "@SCRIPT cl_ScriptCallEvent : the script name %s leaves the scripts folder; the call is "
        "refused",
        ScriptCallEventTextOf(read.m_Script));
    return false;
  }
  int intParam = 0, delay = 0, owner = 0, destination = 0;
  // The check for four values of four bytes above covers these four reads.
  stream >> intParam >> delay >> owner >> destination;
  m_Name = read.m_Name;
  m_fCreateTime = read.m_fCreateTime;
  m_iKind = kind;
  m_Script = read.m_Script;
  m_Function = read.m_Function;
  m_StringParam = read.m_StringParam;
  m_iIntParam = intParam;
  m_iDelay = delay;
  m_iOwnerID = owner;
  m_iDestinationID = destination;
  return true;
}

bool cl_ScriptCallEvent::Execute(playcore::cl_SimWorld* world) {
  char const* script = ScriptCallEventTextOf(m_Script);
  char const* function = ScriptCallEventTextOf(m_Function);
  auto* scripts = kernel::cl_Core::GetInstance()
                      ? yarvo::DynamicCast<shellkit::cl_LuaScriptMgr>(
                            kernel::cl_Core::GetInstance()->FindNode("\\ScriptMgr"))
                      : nullptr;
  // An event built by its constructor never went through Load, so the name is tested here too, and
  // before the manager is asked to look for the function.
  if (!scripts || !IsScriptName(m_Script) || !scripts->FunctionExists(script, function)) {
    ScriptCallEventLog().LogError(
        "@SCRIPT cl_ScriptCallEvent : Script or function does not exists %s_%s", script, function);
    return false;
  }
  // Without a world both pointers are null, and the call ends below as one with no owner.
  playcore::cl_SimObject* owner = world ? world->GetObjectByID(m_iOwnerID) : nullptr;
  playcore::cl_SimObject* destination = world ? world->GetObjectByID(m_iDestinationID) : nullptr;
  if (!owner) {
    ScriptCallEventLog().LogError(
        "@SCRIPT cl_ScriptCallEvent : The given owner does'nt exists for %s_%s", script, function);
    return false;
  }
  cl_SmartPointer<playcore::cl_AliasDataHolder> holder = new playcore::cl_AliasDataHolder();
  cl_SmartPointer<playcore::cl_ScriptRunContext> context =
      new playcore::cl_ScriptRunContext(owner, holder, nullptr);
  if (auto* object = yarvo::DynamicCast<cl_OrvelObject>(owner)) {
    if (cl_Dynasty* dynasty = object->GetDynasty()) holder->AddAlias("dynasty", dynasty, true);
  }
  // The destination is optional: when its id finds nothing, the script runs without that alias,
  // while a missing owner stops the call.
  if (destination) holder->AddAlias("Destination", destination, true);
  // The format "si" describes the two arguments after it, the string parameter and then the
  // integer, so all three must change together.
  cl_SmartPointer<shellkit::cl_LuaScript> run = scripts->StartScript(
      script, function, context, shellkit::i_Script::EN_SCHEDULE_UNSCHEDULED, "si",
      ScriptCallEventTextOf(m_StringParam), static_cast<int>(m_iIntParam));
  if (!run) {
    // Nothing ran: the call failed, however the script came to be refused.
    ScriptCallEventLog().LogError(
        "@SCRIPT cl_OrvelObject::RunScriptUnscheduled Unable to start function %s_%s", script,
        function);
    return false;
  }
  // A script can have started and still carry an error, which counts as a failed call too.
  if (run->GetError()) {
    ScriptCallEventLog().LogError(
        "@SCRIPT cl_OrvelObject::RunScriptUnscheduled Error while executing %s_%s", script,
        function);
    return false;
  }
  return true;
}

}  // namespace yarvo::orvelgameobjects
