// cl_Measure: the road through the states. The owner starts the measure and polls its scheduled
// scripts; each ended script moves the measure on (destination, Init, Run, CleanUp). Everything
// here runs inside the lockstep simulation.
#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "kernel/Ascii.h"
#include "kernel/LineMemory.h"
#include "kernel/SerializeStream.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/Animation.h"
#include "playcore/Measure.h"
#include "playcore/MeasureInitCallback.h"
#include "playcore/MeasureSimObject.h"
#include "playcore/ScriptRunContext.h"
#include "playcore/SimCommands.h"
#include "playcore/SimWorld.h"
#include "shellkit/LuaScript.h"
#include "shellkit/LuaScriptMgr.h"

namespace yarvo::playcore {

using shellkit::cl_LuaScript;
using shellkit::cl_LuaScriptMgr;
using shellkit::i_Script;

namespace {

constexpr char const* kOwnerAlias = "Owner";
constexpr char const* kWaitForCommand = "WaitForCommand";

bool MeasureRunContainsNoCase(char const* text, char const* part) {
  std::string const haystack = kernel::LowerAscii(text ? text : "");
  return haystack.find(kernel::LowerAscii(part)) != std::string::npos;
}

// The standard functions' names, made once: every measure a character starts runs two or three
// of them, and each call made its name anew.
kernel::cl_String const& InitFunction() {
  static kernel::cl_String const name("Init");
  return name;
}
kernel::cl_String const& RunFunction() {
  static kernel::cl_String const name("Run");
  return name;
}
kernel::cl_String const& CleanUpFunction() {
  static kernel::cl_String const name("CleanUp");
  return name;
}

bool HasEnded(cl_LuaScript const* script) {
  return script && const_cast<cl_LuaScript*>(script)->GetState() == i_Script::EN_SCRIPT_STOPPED;
}

// A count read from a savegame, kept inside the bytes left (each item at least `itemBytes`).
bool ReadCount(kernel::cl_SerializeStream& stream, int itemBytes, int32_t& count) {
  int value = 0;
  stream >> value;
  if (value < 0 || static_cast<long>(value) * itemBytes > static_cast<long>(stream.BytesLeft())) {
    count = 0;
    return false;
  }
  count = value;
  return true;
}

// Every line of an object from the record lists or the heap, which start it on 16 bytes only:
// it may reach into one line more than its size fills.
template <class T>
[[gnu::always_inline]] inline void AskWhole(void const* object) {
  kernel::AskLines<sizeof(T) + kernel::kCacheLine - 16, true>(object);
}

// A measure whose run has ended mostly goes once its cleanup has run, a game minute or more
// after it was made, and what it lets go is a chain: the measure, its holders, their maps of
// values, the values. Each link is asked for one step ahead, so that the misses of one link
// come together and arrive while the cleanup runs (hints only: nothing is read or released
// sooner, nor in another order). At the end of the run: the measure, the holders whole (their
// aliases and kept objects lie in their last lines), the maps, and the run's script context,
// whose class and animation the cleanup's walk over the measure's children reads (the script
// that has just ended points at it, the measure's list of children only through a block of its
// own).
// Both asks are always inlined: a function that only reads and hints has no effect the compiler
// counts, so a call to a copy of its own would be dropped.
[[gnu::always_inline]] inline void AskAheadForEnd(cl_Measure const& measure,
                                                  cl_LuaScript const& ended) {
  kernel::AskLines<sizeof(cl_Measure), true>(&measure);
  cl_AliasDataHolder const* const aliases[] = {measure.GetDataHolder(),
                                               measure.GetInitDataHolder()};
  for (cl_AliasDataHolder const* holder : aliases) AskWhole<cl_AliasDataHolder>(holder);
  AskWhole<cl_ScriptRunContext>(ended.GetThis());
  kernel::cl_PropertyHolder const* const holders[] = {&measure, aliases[0], aliases[1]};
  for (kernel::cl_PropertyHolder const* holder : holders) {
    if (kernel::cl_PropertyMap const* map = holder ? holder->GetPropertyMap() : nullptr) {
      kernel::AskLines<2 * kernel::kCacheLine, true>(map);
    }
  }
}

// As the cleanup ends: the values of those maps, read from each map's entries in place (the
// holder's iterators are calls of their own, two for every value).
[[gnu::always_inline]] inline void AskAheadForValues(cl_Measure const& measure) {
  for (kernel::cl_PropertyHolder const* holder :
       {static_cast<kernel::cl_PropertyHolder const*>(&measure),
        static_cast<kernel::cl_PropertyHolder const*>(measure.GetDataHolder()),
        static_cast<kernel::cl_PropertyHolder const*>(measure.GetInitDataHolder())}) {
    kernel::cl_PropertyMap const* map = holder ? holder->GetPropertyMap() : nullptr;
    if (!map) continue;
    for (auto const& entry : *map) __builtin_prefetch(entry.second, 1);
  }
}

}  // namespace

cl_MeasureSimObject* cl_Measure::GetOwner() const { return m_wpOwner.Get(); }

// ---- starting

bool cl_Measure::Start(cl_MeasureSimObject& owner, kernel::cl_CoreNode* target,
                       EN_MEASURE_DRIVER driver, char const* startFunction) {
  cl_SmartPointer<cl_Measure> const keep = this;
  m_wpOwner = &owner;
  if (!m_spDataHolder) m_spDataHolder = new cl_AliasDataHolder();
  m_spDataHolder->AddAlias(kOwnerAlias, &owner, true);
  if (driver != EN_MEASURE_DRIVER_KEEP) m_Driver = driver;
  m_bStarted = true;

  if (startFunction) {
    m_State = EN_MEASURE_STATE_RUN;
    cl_LuaScript* script = StartScript(startFunction, owner, false, nullptr);
    if (!script) return false;
    if (HasEnded(script)) TakeReturnValue(*script);
    return true;
  }

  if (driver != EN_MEASURE_DRIVER_KEEP) {
    bool proceed = true;
    if (!CreateDestination(target, proceed)) return false;
    if (!proceed) return true;
  }

  if (driver == EN_MEASURE_DRIVER_STATE || driver == EN_MEASURE_DRIVER_KEEP) {
    if (driver != EN_MEASURE_DRIVER_KEEP) {
      m_spInitDataHolder = m_spDataHolder->Clone();
      FinishInit(owner);
    }
    m_State = EN_MEASURE_STATE_RUN;
    cl_LuaScript* script = StartScript(RunFunction(), owner, true, nullptr);
    if (!script) return false;
    if (cl_MeasureSimObject* alive = m_wpOwner.Get()) alive->NewMeasureStarted(this);
    if (HasEnded(script)) TakeReturnValue(*script);
    return true;
  }

  // A computer's measure runs Init to its end at once; a player's waits in it for selections.
  m_spInitDataHolder = m_spDataHolder->Clone();
  m_State = EN_MEASURE_STATE_INIT;
  if (!StartScript(InitFunction(), owner, m_Driver == EN_MEASURE_DRIVER_GUI, nullptr)) return false;
  if (m_Driver == EN_MEASURE_DRIVER_AI) {
    if (cl_MeasureSimObject* alive = m_wpOwner.Get()) FinishInit(*alive);
  }
  return true;
}

bool cl_Measure::Restart(cl_MeasureSimObject& owner, EN_MEASURE_DRIVER driver, char const* text) {
  (void)text;
  m_Driver = driver;
  return Start(owner, nullptr, EN_MEASURE_DRIVER_KEEP, nullptr);
}

bool cl_Measure::CreateDestination(kernel::cl_CoreNode* target, bool& proceed) {
  cl_MeasureSimObject* owner = m_wpOwner.Get();
  if (target && target != owner) {
    m_spDataHolder->AddAlias("Destination", target, false);
    proceed = true;
    return true;
  }
  if (m_Driver == EN_MEASURE_DRIVER_STATE) return true;
  auto const range = m_MeasureTargets.equal_range(m_EntryID);
  bool const takesTarget = std::any_of(
      range.first, range.second, [](auto const& entry) { return entry.second.m_TargetKind != -1; });
  if (!takesTarget) {
    proceed = true;
    return true;
  }
  m_State = EN_MEASURE_STATE_SELECTTARGET;
  m_spDataHolder->SetDataString("TargetFilterID", std::to_string(m_TargetFilterID).c_str());
  m_spDataHolder->SetDataString("TargetFlag",
                                m_TargetFlag.GetBuffer() ? m_TargetFlag.GetBuffer() : "");
  m_spDataHolder->SetDataString("TargetMessage",
                                m_TargetMessage.GetBuffer() ? m_TargetMessage.GetBuffer() : "");
  m_spDataHolder->SetDataString("PanelName",
                                m_PanelName.GetBuffer() ? m_PanelName.GetBuffer() : "");
  if (!owner) return false;
  if (!StartScript("InitTarget", *owner, m_Driver == EN_MEASURE_DRIVER_GUI, nullptr)) return false;
  proceed = false;
  return true;
}

void cl_Measure::FinishInit(cl_MeasureSimObject& owner) {
  cl_SmartPointer<cl_MeasureSimObject> const held = &owner;
  owner.NotifyMeasureInitFinished(*this, true);
  // The sides that asked for the measure hear of it once, on every peer alike; what they do
  // with it never reaches back into the simulation.
  if (m_bInitReported) return;
  m_bInitReported = true;
  auto const callbacks = m_InitCallbacks;
  for (auto const& callback : callbacks) {
    if (callback) callback->OnInitFinished();
  }
}

// ---- scripts

cl_LuaScript* cl_Measure::StartScript(kernel::cl_String const& function,
                                      cl_MeasureSimObject& object, bool scheduled,
                                      char const* argument) {
  // The function's name and the file's are read where the caller and the measure keep them,
  // not copied: nothing changes either before the script manager has read them (the function's
  // name is the caller's, which outlives the call; the default script's name is constant, and a
  // chunk that FindScript found the function in is loaded, so the manager finds its record and
  // runs no script before it is done with the name). Each copy took an object ID here, and the
  // IDs handed out after them stay as they were.
  cl_Root::CreateOID();
  cl_Root::CreateOID();
  char const* name = function.GetBuffer() ? function.GetBuffer() : "";
  kernel::cl_String const* const file = FindScript(name);
  if (!file) return nullptr;
  cl_LuaScriptMgr* scripts = cl_LuaScriptMgr::GetInstance();
  if (!scripts) return nullptr;

  cl_SmartPointer<cl_ScriptRunContext> context =
      new cl_ScriptRunContext(&object, m_spDataHolder, this);
  if (scheduled) AddChild(*context);
  i_Script::en_ScheduleType const type =
      scheduled ? i_Script::EN_SCHEDULE_PHYSICSFRAME : i_Script::EN_SCHEDULE_UNSCHEDULED;
  cl_SmartPointer<cl_LuaScript> script =
      argument ? scripts->StartScript(file->GetBuffer(), name, context, type, "s", argument)
               : scripts->StartScript(file->GetBuffer(), name, context, type, nullptr);
  if (!script) {
    if (scheduled) RemoveChild(*context);
    return nullptr;
  }
  // An unscheduled script has run to its end already. With an owner to notify it leaves the
  // running list at once, and then nothing reads or saves its caller mark: readers take a
  // missing mark as none, so it is not given one (a property map made only to be dropped).
  cl_MeasureSimObject* const notified = scheduled ? nullptr : m_wpOwner.Get();
  if (!notified) script->SetValueInt(ms_pNotifyAfterCommand, -1);
  if (scheduled) {
    if (m_State == EN_MEASURE_STATE_SELECTTARGET || m_State == EN_MEASURE_STATE_INIT) {
      object.SetInitScript(script);
    } else {
      object.SetCurrentScript(script);
    }
  }
  m_RunningScripts.push_back(script);
  if (m_RunningScriptCount < std::numeric_limits<int32_t>::max()) ++m_RunningScriptCount;
  if (notified) NotifyScriptFinished(script, *notified);
  // The script manager holds the script until its next frame at least.
  return script;
}

void cl_Measure::NotifyScriptFinished(cl_LuaScript* script, cl_MeasureSimObject& object) {
  if (!script) return;
  cl_SmartPointer<cl_Measure> const keep = this;
  cl_SmartPointer<cl_LuaScript> const ended = script;
  cl_SmartPointer<cl_MeasureSimObject> const heldObject = &object;
  // The value a stopped script returned is read where it lies: a copy for one flag is a
  // variant made and dropped at every end.
  bool ok = true;
  if (script->GetState() == i_Script::EN_SCRIPT_STOPPED) {
    bool result = true;
    if (script->GetResult().GetBool(result)) ok = result;
  }
  if (m_RunningScriptCount > std::numeric_limits<int32_t>::min()) --m_RunningScriptCount;
  RemoveScript(m_RunningScripts, script);
  cl_MeasureSimObject* owner = m_wpOwner.Get();

  if (m_RunningScriptCount == 0) {
    switch (m_State) {
      case EN_MEASURE_STATE_SELECTTARGET:
        // The destination is chosen.
        m_spInitDataHolder = m_spDataHolder->Clone();
        m_State = EN_MEASURE_STATE_INIT;
        if (owner) {
          bool const started = StartScript(InitFunction(), *owner,
                                           m_Driver == EN_MEASURE_DRIVER_GUI, nullptr) != nullptr;
          owner = m_wpOwner.Get();
          if (started && m_Driver == EN_MEASURE_DRIVER_AI && owner) FinishInit(*owner);
        }
        return;
      case EN_MEASURE_STATE_INIT:
        if (owner) FinishInit(*owner);
        if (ok) {
          m_State = EN_MEASURE_STATE_RUN;
          owner = m_wpOwner.Get();
          if (owner) {
            m_Message = kernel::cl_UnicodeString();
            if (StartScript(RunFunction(), *owner, true, nullptr)) {
              if (cl_MeasureSimObject* alive = m_wpOwner.Get()) alive->NewMeasureStarted(this);
            }
          }
        } else {
          Stop();
        }
        return;
      case EN_MEASURE_STATE_RUN:
        m_State = EN_MEASURE_STATE_RUNFINISHED;
        AskAheadForEnd(*this, *script);
        // The block of the measure's children, which the cleanup's walk reads first.
        if (GetChildCnt() > 0) __builtin_prefetch(&m_Children[0]);
        Stop();
        break;
      default: {
        // CleanUp or a handler has ended.
        AskAheadForValues(*this);
        CleanUp();
        NotifyAliasedOfEnd();
        break;
      }
    }
  } else if (&object != owner) {
    object.NotifyMeasureEnd(*this, true);
  }

  // A script that sent this one to another object waits for it to end; with none waiting
  // there is no caller to find.
  if (m_WaitingScripts.empty()) return;
  int caller = -1;
  if (!ended->GetValueInt(ms_pNotifyAfterCommand, caller) || caller < 0) return;
  for (auto it = m_WaitingScripts.begin(); it != m_WaitingScripts.end(); ++it) {
    if (!*it || static_cast<int>((*it)->GetScriptOrderID()) != caller) continue;
    cl_SmartPointer<cl_LuaScript> const waiting = *it;
    m_WaitingScripts.erase(it);
    if (waiting->SignalMessage(kWaitForCommand)) object.SetCurrentScript(waiting);
    return;
  }
}

// Every object the holder names hears of the end once, in the order of the aliases. Most
// measures name one or two, so they are gathered without a heap block.
void cl_Measure::NotifyAliasedOfEnd() {
  constexpr size_t kInline = 8;
  std::array<cl_SmartPointer<cl_MeasureSimObject>, kInline> first;
  size_t count = 0;
  std::vector<cl_SmartPointer<cl_MeasureSimObject>> more;
  auto const known = [&](cl_MeasureSimObject* sim) {
    for (size_t i = 0; i < count; ++i) {
      if (first[i] == sim) return true;
    }
    return std::find(more.begin(), more.end(), sim) != more.end();
  };
  if (m_spDataHolder) {
    for (auto const& [alias, object] : m_spDataHolder->GetAliasMap()) {
      auto* sim = yarvo::DynamicCast<cl_MeasureSimObject>(object.Get());
      if (!sim || known(sim)) continue;
      if (count < kInline) {
        first[count++] = sim;
      } else {
        more.emplace_back(sim);
      }
    }
  }
  for (size_t i = 0; i < count; ++i) first[i]->NotifyMeasureEnd(*this, true);
  for (auto const& sim : more) sim->NotifyMeasureEnd(*this, true);
  // Let go first to last, as a list of them would be.
  for (size_t i = 0; i < count; ++i) first[i] = nullptr;
  more.clear();
}

// ---- stopping

bool cl_Measure::Stop() {
  cl_SmartPointer<cl_Measure> const keep = this;
  if (!m_bStarted) return true;
  cl_LuaScriptMgr* scripts = cl_LuaScriptMgr::GetInstance();
  cl_LuaScript* running = scripts ? scripts->GetRunningScript() : nullptr;
  // An interrupt handler may ask to stop its own measure: the stop waits until the handler ends.
  if (running && MeasureRunContainsNoCase(running->GetFunction().GetBuffer(), "OnInterrupt"))
    return true;
  m_bStarted = false;
  if (m_State != EN_MEASURE_STATE_CLEANUP) {
    StopScripts();
    m_RunningScriptCount = 0;
  }
  cl_MeasureSimObject* owner = m_wpOwner.Get();
  if (!owner) return true;
  m_State = EN_MEASURE_STATE_CLEANUP;
  return StartScript(CleanUpFunction(), *owner, false, nullptr) != nullptr;
}

bool cl_Measure::CleanUp() {
  cl_SmartPointer<cl_Measure> const keep = this;
  if (m_bStarted) {
    Stop();
    return true;
  }
  for (int i = 0; i < GetChildCnt(); ++i) {
    if (auto* context = yarvo::DynamicCast<cl_ScriptRunContext>(GetChildAt(i)))
      context->SetGfx(nullptr);
  }
  m_State = EN_MEASURE_STATE_IDLE;
  auto const objects = m_CleanUpObjects;
  m_CleanUpObjects.clear();
  for (auto const& object : objects) {
    if (cl_MeasureSimObject* alive = object.Get()) alive->MeasureCleanUp(this);
  }
  return true;
}

// ---- events

bool cl_Measure::ProcessSimEvent(i_SimEvent* event) {
  if (!event || !yarvo::DynamicCast<cl_MeasureException>(event)) return true;
  cl_SmartPointer<cl_Measure> const keep = this;
  kernel::cl_String function;
  BuildFunctionName(*event, function);
  char const* alias = static_cast<cl_MeasureException*>(event)->GetAlias();
  char const* argument = alias && *alias ? alias : nullptr;
  cl_MeasureSimObject* owner = m_wpOwner.Get();
  if (!owner) return true;
  if (!StartScript(function, *owner, false, argument)) {
    if ((owner = m_wpOwner.Get())) StartScript("OnException", *owner, false, argument);
  }
  return true;
}

void cl_Measure::NotifyObjectDead(cl_MeasureSimObject& object) {
  char const* alias = m_spDataHolder ? m_spDataHolder->FindAliasByObject(object) : nullptr;
  std::string function = "OnDeath";
  std::string const name = alias ? alias : "";
  if (alias) function += "_" + name;
  cl_MeasureSimObject* owner = m_wpOwner.Get();
  if (!owner) return;
  StartScript(function.c_str(), *owner, false, alias ? name.c_str() : nullptr);
}

void cl_Measure::SignalMessage(char const* message, cl_MeasureSimObject* object) {
  std::string text = message ? message : "";
  if (object) text += std::to_string(object->GetID());
  t_ScriptList const running = m_RunningScripts;
  for (auto const& script : running) {
    if (script) script->SignalMessage(text.c_str());
  }
  for (auto it = m_WaitingScripts.begin(); it != m_WaitingScripts.end(); ++it) {
    if (*it && (*it)->SignalMessage(text.c_str())) {
      m_WaitingScripts.erase(it);
      return;
    }
  }
}

// ---- savegame (class version 11)

bool cl_Measure::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_SimObject::CollectObjects(stream)) return false;
  for (auto const& object : m_CleanUpObjects) {
    if (cl_MeasureSimObject* alive = object.Get()) alive->CollectObjects(stream);
  }
  for (auto const& script : m_WaitingScripts) {
    if (script) script->CollectObjects(stream);
  }
  for (auto const& script : m_RunningScripts) {
    if (script) script->CollectObjects(stream);
  }
  if (cl_MeasureSimObject* owner = m_wpOwner.Get()) owner->CollectObjects(stream);
  if (m_spDataHolder) m_spDataHolder->CollectObjects(stream);
  for (auto const& callback : m_InitCallbacks) {
    if (callback) callback->CollectObjects(stream);
  }
  return true;
}

// Writes the layout of the class version the registry holds: the current one, or an older one
// while a test stands in for an older build.
bool cl_Measure::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_SimObject::Save(stream)) return false;
  unsigned const version = m_cs.m_ClassVersion;
  if (version == 0) return true;
  stream << m_bStarted;
  if (version < 7) stream << false;
  stream << static_cast<int>(m_SelectionFilterID) << static_cast<int>(m_RunningScriptCount)
         << static_cast<int>(m_InterruptValue) << static_cast<int>(m_EntryID);
  stream << false;  // reserved
  if (version < 4) stream << false;
  stream << false;  // reserved
  if (version < 4) {
    stream << (m_Runtype == 1);
  } else {
    stream << static_cast<int>(m_Runtype);
  }
  stream << m_bHasInit << m_bHasRun << m_bHasCleanUp << false;
  stream << static_cast<int>(m_State) << static_cast<int>(m_Driver);
  stream << m_Message << m_SelectionFilter << m_SelectionAlias << m_DebugMessage << m_ScriptName
         << m_ClassScriptName << m_IconPath << m_MeasureName;
  if (version == 1) {
    stream << kernel::cl_UnicodeString(m_Caption);
  } else {
    stream << m_Caption;
  }
  if (version < 3) {
    stream << 0;  // no aliases of its own
  } else {
    stream << m_bRestartable << m_bBehavior << static_cast<int>(m_TargetFilterID) << m_TargetFlag;
  }
  if (version >= 5) stream << m_bWaitingForSelection;
  if (version >= 6) stream << m_PanelName;
  if (version >= 9) stream << static_cast<int>(m_StopMode);
  if (version >= 10) stream << m_bNoTargetAttach;

  std::vector<cl_MeasureSimObject*> cleanUp;
  for (auto const& object : m_CleanUpObjects) {
    if (cl_MeasureSimObject* alive = object.Get()) cleanUp.push_back(alive);
  }
  stream << static_cast<int>(cleanUp.size());
  for (cl_MeasureSimObject* object : cleanUp) stream.WriteLinkID(object);
  stream << static_cast<int>(m_WaitingScripts.size());
  for (auto const& script : m_WaitingScripts) stream.WriteLinkID(script);
  // Version 12 only: the process identifiers of the waiting scripts, by which the command
  // scripts named them. Two peers, and two worlds of one process, gave the same script other
  // identifiers, so the bytes differed; from 13 a command script names its caller by the
  // caller's script order ID, which every peer gives alike and the script's record keeps.
  if (version == 12) {
    for (auto const& script : m_WaitingScripts)
      stream << static_cast<int>(script ? script->GetOID() : 0);
  }
  stream << static_cast<int>(m_RunningScripts.size());
  for (auto const& script : m_RunningScripts) stream.WriteLinkID(script);
  if (version < 8) stream << 0;  // the script list builds before 8 kept

  stream.WriteLinkID(m_wpOwner.Get());
  stream << static_cast<int>(m_UniqueID);
  if (version >= 3) stream.WriteLinkID(m_spDataHolder);
  if (version < 11) return true;
  // Version 11: the init callbacks the measure keeps.
  stream << static_cast<int>(m_InitCallbacks.size());
  for (auto const& callback : m_InitCallbacks) stream.WriteLinkID(callback);
  return true;
}

bool cl_Measure::Load(kernel::cl_SerializeStream& stream) {
  m_Load = st_LoadLinks();
  if (!cl_SimObject::Load(stream)) return false;
  unsigned const version = stream.GetClassVersion(m_cs);
  m_Load.m_Version = version;
  // Version 0 kept nothing of the measure's own.
  if (version == 0) return true;

  bool dropped = false;
  int number = 0;
  stream >> m_bStarted;
  if (version < 7) stream >> dropped;  // a flag of older builds
  stream >> number;
  m_SelectionFilterID = number;
  stream >> number;
  m_RunningScriptCount = number;
  stream >> number;
  m_InterruptValue = number;
  stream >> number;
  m_EntryID = number;
  stream >> m_bReserved[0];
  if (version < 4) stream >> dropped;  // a second flag of builds before 4
  stream >> m_bReserved[1];
  if (version < 4) {
    // The run type was a flag: true for the run type of one-file measures.
    bool oneFile = false;
    stream >> oneFile;
    m_Runtype = oneFile ? 1 : 0;
  } else {
    stream >> number;
    m_Runtype = number;
  }
  stream >> m_bHasInit >> m_bHasRun >> m_bHasCleanUp >> m_bReserved[2];
  stream >> number;
  m_State = static_cast<EN_MEASURE_STATE>(number);
  stream >> number;
  m_Driver = static_cast<EN_MEASURE_DRIVER>(number);
  stream >> m_Message >> m_SelectionFilter >> m_SelectionAlias >> m_DebugMessage >> m_ScriptName >>
      m_ClassScriptName >> m_IconPath >> m_MeasureName;
  if (version == 1) {
    // Version 1 kept the caption as 16-bit text.
    kernel::cl_UnicodeString caption;
    stream >> caption;
    m_Caption = kernel::cl_String(caption);
  } else {
    stream >> m_Caption;
  }
  if (version < 3) {
    // Before version 3 the measure kept its aliases itself: names and links, dropped now.
    if (!ReadCount(stream, 8, m_Load.m_OldAliases)) return false;
    SetValueInt("OLD_ALIAS_SIZE", m_Load.m_OldAliases);
    for (int i = 0; i < m_Load.m_OldAliases; ++i) {
      kernel::cl_String name;
      stream >> name;
      stream.ReadLinkID();
    }
  } else {
    stream >> m_bRestartable >> m_bBehavior >> number >> m_TargetFlag;
    m_TargetFilterID = number;
  }
  if (version >= 5) stream >> m_bWaitingForSelection;
  if (version >= 6) stream >> m_PanelName;
  if (version >= 9) {
    stream >> number;
    m_StopMode = number;
  }
  if (version >= 10) stream >> m_bNoTargetAttach;

  for (int32_t* count : {&m_Load.m_CleanUp, &m_Load.m_Waiting, &m_Load.m_Running}) {
    if (!ReadCount(stream, 4, *count)) return false;
    for (int i = 0; i < *count; ++i) stream.ReadLinkID();
    if (count == &m_Load.m_Waiting && version == 12) {
      if (static_cast<long>(*count) * 4 > static_cast<long>(stream.BytesLeft())) return false;
      for (int i = 0; i < *count; ++i) {
        int oid = 0;
        stream >> oid;
        m_Load.m_WaitingOIDs.push_back(oid);
      }
    }
  }
  if (version < 8) {
    // A list of scripts of builds before 8, dropped.
    if (!ReadCount(stream, 4, m_Load.m_OldRunning)) return false;
    for (int i = 0; i < m_Load.m_OldRunning; ++i) stream.ReadLinkID();
  }
  stream.ReadLinkID();  // owner
  stream >> number;
  m_UniqueID = number;
  if (version >= 3) stream.ReadLinkID();  // current holder
  if (version >= 11 && !ReadCount(stream, 4, m_Load.m_Callbacks)) return false;
  for (int i = 0; i < m_Load.m_Callbacks; ++i) stream.ReadLinkID();
  m_Load.m_Read = true;

  RaiseUniqueID(m_UniqueID, nullptr);
  // The simulated-object identifier stays the one saved (its base read it): one drawn from a
  // counter of this process would make a loaded world, and a joiner's, differ from the world
  // never saved.
  return true;
}

bool cl_Measure::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_SimObject::LinkObjects(stream)) return false;
  if (!m_Load.m_Read) return true;
  m_Load.m_Read = false;
  for (int i = 0; i < m_Load.m_OldAliases; ++i) stream.LinkSerializeable();
  m_CleanUpObjects.clear();
  for (int i = 0; i < m_Load.m_CleanUp; ++i) {
    if (auto* object = yarvo::DynamicCast<cl_MeasureSimObject>(stream.LinkSerializeable())) {
      m_CleanUpObjects.emplace_back(object);
    }
  }
  m_WaitingScripts.clear();
  m_LoadedWaiting.clear();
  for (int i = 0; i < m_Load.m_Waiting; ++i) {
    auto* script = yarvo::DynamicCast<cl_LuaScript>(stream.LinkSerializeable());
    if (!script) continue;
    m_WaitingScripts.emplace_back(script);
    int32_t const saved =
        i < static_cast<int>(m_Load.m_WaitingOIDs.size()) ? m_Load.m_WaitingOIDs[i] : -1;
    m_LoadedWaiting.emplace_back(script, saved);
  }
  m_RunningScripts.clear();
  for (int i = 0; i < m_Load.m_Running; ++i) {
    if (auto* script = yarvo::DynamicCast<cl_LuaScript>(stream.LinkSerializeable()))
      m_RunningScripts.emplace_back(script);
  }
  for (int i = 0; i < m_Load.m_OldRunning; ++i) stream.LinkSerializeable();
  m_wpOwner = yarvo::DynamicCast<cl_MeasureSimObject>(stream.LinkSerializeable());
  if (m_Load.m_Version >= 3)
    m_spDataHolder = yarvo::DynamicCast<cl_AliasDataHolder>(stream.LinkSerializeable());
  if (!m_spDataHolder) m_spDataHolder = new cl_AliasDataHolder();
  m_InitCallbacks.clear();
  for (int i = 0; i < m_Load.m_Callbacks; ++i) {
    if (auto* callback = yarvo::DynamicCast<cl_MeasureInitCallback>(stream.LinkSerializeable())) {
      m_InitCallbacks.emplace_back(callback);
    }
  }
  return true;
}

bool cl_Measure::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_SimObject::PostLoadObjects(stream)) return false;
  cl_MeasureSimObject* owner = m_wpOwner.Get();
  if (owner && m_spDataHolder && !m_spDataHolder->GetAlias(kOwnerAlias)) {
    m_spDataHolder->AddAlias(kOwnerAlias, owner, true);
  }
  // A world that older builds saved without the counter still hands out identifiers above
  // every measure it holds.
  if (owner) RaiseUniqueID(m_UniqueID, owner->GetWorld());
  for (auto const& callback : m_InitCallbacks) {
    if (callback) callback->SetMeasure(this);
  }
  // A version 12 record's command script names the script waiting for it by that script's
  // process identifier, which the loaded script does not have: name it by its order ID (or by
  // none). Later records name it by the order ID already, which loading keeps.
  if (m_Load.m_Version == 12) {
    for (auto const& script : m_RunningScripts) {
      int caller = -1;
      if (!script || !script->GetValueInt(ms_pNotifyAfterCommand, caller) || caller < 0) continue;
      int renamed = -1;
      for (auto const& [waiting, saved] : m_LoadedWaiting) {
        if (saved == caller) renamed = static_cast<int>(waiting->GetScriptOrderID());
      }
      script->SetValueInt(ms_pNotifyAfterCommand, renamed);
    }
  }
  m_LoadedWaiting.clear();
  return true;
}

}  // namespace yarvo::playcore
