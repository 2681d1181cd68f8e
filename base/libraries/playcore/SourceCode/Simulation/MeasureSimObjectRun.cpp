// How a measure-running object runs its measures: starting, attaching, behaviours, replacing,
// caching and restarting, stopping, the measure commands, user input, the physics step that
// polls the measures' scripts and tasks, and the saved form.
#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/Game.h"
#include "playcore/GameModule.h"
#include "playcore/MeasureCommands.h"
#include "playcore/MeasureSimObject.h"
#include "playcore/MessageAliasDataHolder.h"
#include "playcore/SimCommands.h"
#include "playcore/SimWorld.h"
#include "playcore/SimulationController.h"
#include "playcore/Task.h"
#include "services/Log.h"
#include "services/PerfLog.h"
#include "shellkit/LuaScript.h"

namespace yarvo::playcore {

using shellkit::cl_LuaScript;
using shellkit::i_Script;

namespace {

services::cl_LogSystem& MeasureSimObjectRunLog() { return *services::cl_LogSystem::GetInstance(); }

char const* NameOf(cl_Measure const* measure) {
  return measure && measure->GetMeasureName().GetBuffer() ? measure->GetMeasureName().GetBuffer()
                                                          : "";
}

// Whether the peer runs the session alone: a local game, or a world without a controller.
bool OnePeerSession(cl_SimWorld const* world) {
  cl_SimulationController const* controller = world ? world->GetSimCtrl() : nullptr;
  return !controller || std::string_view(controller->GetSessionType()) == "LOCALHOST";
}

// Whether the object is linked under the child "Selection" of the HUD module.
bool SelectedInHud(cl_MeasureSimObject& object) {
  auto* game =
      yarvo::DynamicCast<i_Game>(kernel::cl_Core::GetInstance()->FindNode("\\Application\\Game"));
  cl_GameModule* hud = game ? game->GetModuleByName("Hud") : nullptr;
  kernel::cl_CoreNode* selection = hud ? hud->FindChild("Selection") : nullptr;
  if (!selection) return false;
  for (int i = 0; i < selection->GetLinkCnt(); ++i) {
    if (selection->GetLinkAt(i) == &object) return true;
  }
  return false;
}

// Holds the cache invalid for a scope, so that no measure ending inside it restarts the cached one.
class cl_CacheHold {
 public:
  explicit cl_CacheHold(cl_MeasureSimObject::st_MeasureCache& cache)
      : m_Cache(cache), m_bValid(cache.m_bValid) {
    m_Cache.m_bValid = false;
  }
  ~cl_CacheHold() { m_Cache.m_bValid = m_bValid; }
  cl_CacheHold(cl_CacheHold const&) = delete;
  cl_CacheHold& operator=(cl_CacheHold const&) = delete;

 private:
  cl_MeasureSimObject::st_MeasureCache& m_Cache;
  bool m_bValid;
};

}  // namespace

// ---- slots and priority ----

cl_Measure* cl_MeasureSimObject::GetCurrentMeasure() { return m_spCurrentMeasure; }
cl_Measure* cl_MeasureSimObject::GetInitMeasure() { return m_spInitMeasure; }

cl_Measure* cl_MeasureSimObject::FindMeasureByUniqueId(int id) {
  return m_spCurrentMeasure && m_spCurrentMeasure->GetMeasureUniqueId() == id
             ? m_spCurrentMeasure.Get()
             : nullptr;
}

// A script held is looked at by every frame: the object is back in the physics step, unless it
// can sleep on with the script (see SleepsOnWithScript).
void cl_MeasureSimObject::SetCurrentScript(cl_LuaScript* script) {
  if (IsPhysicsAsleep() && !SleepsOnWithScript(m_spCurrentScript, script, m_spInitScript))
    WakePhysics();
  m_spCurrentScript = script;
}
void cl_MeasureSimObject::SetInitScript(cl_LuaScript* script) {
  if (IsPhysicsAsleep() && !SleepsOnWithScript(m_spInitScript, script, m_spCurrentScript))
    WakePhysics();
  m_spInitScript = script;
}

int cl_MeasureSimObject::GetMeasurePriority() {
  int priority = 0;
  bool any = false;
  for (cl_Measure* measure : {m_spCurrentMeasure.Get(), m_spInitMeasure.Get()}) {
    if (!measure) continue;
    priority =
        any ? std::max(priority, measure->GetInterruptValue()) : measure->GetInterruptValue();
    any = true;
  }
  return priority;
}

bool cl_MeasureSimObject::HasMeasureClass(kernel::cl_String const& name) {
  return m_spCurrentMeasure && name.GetBuffer() &&
         std::string_view(m_spCurrentMeasure->GetCreateStruct()->m_ClassName) == name.GetBuffer();
}

bool cl_MeasureSimObject::HasMeasureID(int id) {
  return m_spCurrentMeasure && m_spCurrentMeasure->GetEntryId() == id;
}
bool cl_MeasureSimObject::HasMeasure(cl_Measure& measure) { return m_spCurrentMeasure == &measure; }

bool cl_MeasureSimObject::AddNewMeasure(cl_Measure& measure, int hostID, bool force, bool) {
  measure.SetHostID(hostID);
  if (m_spCurrentMeasure == &measure) return false;
  int priority = measure.GetInterruptValue();
  if (force && priority < kForcedPriority) priority = kForcedPriority;
  cl_MeasureSimObject* owner = measure.GetOwner();
  bool const own = !owner || owner == this;
  bool const foreign = owner && owner != this;  // not the current measure, checked above
  if (!CheckMeasurePriority(priority, GetMeasurePriority() + (foreign ? 1 : 0), hostID, true,
                            own)) {
    if (m_spCurrentMeasure) {
      MeasureSimObjectRunLog().LogMessage("StartMeasure",
                                          "%s: Canceled '%s'(%d) because of priority '%s'(%d)",
                                          GetName() ? GetName() : "", NameOf(&measure), priority,
                                          NameOf(m_spCurrentMeasure), GetMeasurePriority());
    }
    return false;
  }
  InitMeasureTargets(measure);
  return true;
}

// The measure takes what the first offer of it in its owner's map says; the targets the offers
// name are noted once per owner type (every offer of it, in the map's order).
void cl_MeasureSimObject::InitMeasureTargets(cl_Measure& measure) {
  if (!LookupMap(true)) return;
  bool const had = measure.TargetLookupExists(m_iMeasureObjectDBID);
  std::vector<st_MeasureOffer> const* offers =
      OffersOfMeasure(m_iMeasureObjectDBID, measure.GetEntryId());
  if (!offers) return;
  st_MeasureLookup const& first = *offers->front().m_pEntry;
  if (!had) {
    for (st_MeasureOffer const& offer : *offers)
      measure.AddAvailableTargetID(m_iMeasureObjectDBID, offer.m_Key);
  }
  measure.SetTargetFilterID(first.m_TargetFilterID);
  measure.SetTargetFlag(first.m_TargetFlag.GetBuffer());
  measure.SetTargetMessage(first.m_TargetLabel.GetBuffer());
  measure.SetPanelName(first.m_Panel.GetBuffer());
}

// ---- starting ----

void cl_MeasureSimObject::ReplaceCurrentMeasure(cl_Measure& measure) {
  {
    cl_CacheHold hold(m_MeasureCache);
    StopMeasure(m_spInitMeasure.Get());
    StopMeasure(m_spCurrentMeasure.Get());
  }
  m_spCurrentMeasure = &measure;
  m_spCurrentScript = nullptr;
}

bool cl_MeasureSimObject::StartMeasure(cl_Measure& measure, kernel::cl_CoreNode* target, int hostID,
                                       EN_MEASURE_DRIVER driver, char const* text, bool force) {
  cl_SmartPointer<cl_Measure> held = &measure;
  // A debugging aid: computers' measures are dropped on every peer alike (the setting is the
  // session's), while the HUD selection is this peer's own and would make the peers of a
  // session run different measures, so it is asked only when this peer plays alone.
  static kernel::cl_PropertyID const* const onlyGUIMeasures =
      cl_SimulationController::ListedSessionProperty("DEBUG", "OnlyUseGUIMeasures");
  if (!force && cl_SimulationController::GetSessionValue(GetWorld(), onlyGUIMeasures, 0) != 0) {
    if (driver == EN_MEASURE_DRIVER_AI) return true;
    if (OnePeerSession(GetWorld()) && !SelectedInHud(*this)) return true;
  }
  if (driver == EN_MEASURE_DRIVER_GUI && m_spInitMeasure) return false;
  int const entry = measure.GetEntryId();
  if (!CanStartMeasure(entry) || !MeasureIsAllowed(entry, EN_MEASURE_DISABLE_OWN) ||
      !AddNewMeasure(measure, hostID, force, false))
    return false;
  if (driver != EN_MEASURE_DRIVER_GUI) {
    ClearMeasureCache();
    ReplaceCurrentMeasure(measure);
  } else {
    m_spInitMeasure = &measure;
  }
  m_bOwnMeasure = true;
  if (measure.Start(*this, target, driver, text)) return true;
  // A measure that could not start holds no slot: it would block the next one and never end.
  MeasureSimObjectRunLog().LogError(
      "@subsystem #E MeasureSimObject: %s could not start the measure '%s'",
      GetName() ? GetName() : "", NameOf(&measure));
  measure.Kill();
  if (m_spInitMeasure == &measure) {
    m_spInitMeasure = nullptr;
    m_spInitScript = nullptr;
  }
  if (m_spCurrentMeasure == &measure) {
    m_spCurrentMeasure = nullptr;
    m_spCurrentScript = nullptr;
    m_bOwnMeasure = false;
  }
  return false;
}

bool cl_MeasureSimObject::StartBehavior(cl_Measure& measure, int hostID, EN_MEASURE_DRIVER driver,
                                        char const* text, bool force) {
  // A cached measure's restart asks at every measure's end.
  static kernel::cl_PropertyID const* const useBehaviors =
      cl_SimulationController::ListedSessionProperty("GAME", "UseBehaviors");
  if (cl_SimulationController::GetSessionValue(GetWorld(), useBehaviors, 1) == 0) return true;
  cl_SmartPointer<cl_Measure> held = &measure;
  if (!AddNewMeasure(measure, hostID, force, false)) return false;
  if (!m_spCurrentMeasure || !m_spCurrentMeasure->IsBehavior()) CacheMeasure();
  ReplaceCurrentMeasure(measure);
  m_bOwnMeasure = true;
  measure.SetIsBehavior(true);
  measure.Start(*this, nullptr, driver, text);
  return true;
}

bool cl_MeasureSimObject::AttachMeasure(cl_Measure& measure, int hostID) {
  if (m_spCurrentMeasure == &measure) return true;
  cl_SmartPointer<cl_Measure> held = &measure;
  int const entry = measure.GetEntryId();
  if (!MeasureIsAllowed(entry, EN_MEASURE_DISABLE_TARGET)) return false;
  if (CanAttachMeasure(entry, measure.GetOwner()) && AddNewMeasure(measure, hostID, false, false)) {
    CacheMeasure();
    ReplaceCurrentMeasure(measure);
    NewMeasureStarted(&measure);
    m_bOwnMeasure = false;
    return true;
  }
  char const* alias = measure.FindAlias(*this);
  SendException(measure, "Rejected", alias);
  return false;
}

void cl_MeasureSimObject::NotifyMeasureInitFinished(cl_Measure& measure, bool) {
  cl_SmartPointer<cl_Measure> held = &measure;
  if (m_spInitMeasure == &measure) {
    ClearMeasureCache();
    {
      cl_CacheHold hold(m_MeasureCache);
      StopMeasure(m_spCurrentMeasure.Get());
    }
    m_spCurrentMeasure = &measure;
    m_spCurrentScript = nullptr;
    m_bOwnMeasure = true;
    m_spInitMeasure = nullptr;
  }
  if (measure.GetDriver() == EN_MEASURE_DRIVER_GUI) PlayReceiveCommand(false, 0);
}

// ---- cache ----

void cl_MeasureSimObject::CacheMeasure() {
  cl_SmartPointer<cl_Measure> current = m_spCurrentMeasure;
  if (!current || !current->IsRestart() || current->GetOwner() != this) return;
  m_MeasureCache.m_bValid = false;
  PauseScript();
  m_bSendingInterrupt = true;
  SendException(*current, "Interrupt", nullptr);
  m_bSendingInterrupt = false;
  RemoveMeasureTasks(*current);
  m_MeasureCache.m_spInitDataHolder = current->GetInitDataHolder();
  m_MeasureCache.m_spDataHolder = current->GetDataHolder();
  m_MeasureCache.m_EntryID = current->GetEntryId();
  m_MeasureCache.m_HostID = current->GetHostID();
  m_MeasureCache.m_Driver = current->GetDriver();
  m_MeasureCache.m_InterruptValue = current->GetInterruptValue();
  m_MeasureCache.m_bValid = true;
}

void cl_MeasureSimObject::RestartCachedMeasure() {
  if (!m_MeasureCache.m_bValid) return;
  // Emptied before the restart, which may end at once and come back here.
  st_MeasureCache const cache = m_MeasureCache;
  ClearMeasureCache();
  cl_SmartPointer<cl_Measure> measure = new cl_Measure();
  if (!measure->InitByDatabaseID(cache.m_EntryID)) return;
  measure->SetInitDataHolder(cache.m_spInitDataHolder);
  measure->SetDataHolder(cache.m_spDataHolder);
  measure->SetInterruptValue(cache.m_InterruptValue);
  if (!AddNewMeasure(*measure, cache.m_HostID, false, false)) return;
  StopMeasure(m_spCurrentMeasure.Get());
  m_spCurrentMeasure = measure;
  m_spCurrentScript = nullptr;
  m_bOwnMeasure = true;
  measure->Restart(*this, cache.m_Driver, nullptr);
}

void cl_MeasureSimObject::SetMeasureCache(st_MeasureCache const& cache) {
  m_MeasureCache = cache;
  if (!m_spCurrentMeasure) RestartCachedMeasure();
}

void cl_MeasureSimObject::CopyMeasureCache(st_MeasureCache& out) const { out = m_MeasureCache; }
void cl_MeasureSimObject::ClearMeasureCache() { m_MeasureCache = st_MeasureCache(); }

// ---- ending and stopping ----

bool cl_MeasureSimObject::NotifyMeasureEnd(cl_Measure& measure, bool) {
  if (m_spInitMeasure == &measure) {
    m_spInitMeasure = nullptr;
    return true;
  }
  return RemoveMeasure(measure);
}

bool cl_MeasureSimObject::RemoveMeasure(cl_Measure& measure) {
  if (m_spCurrentMeasure != &measure) return false;
  cl_SmartPointer<cl_Measure> held = &measure;
  RemoveMeasureTasks(measure);
  m_spCurrentMeasure = nullptr;
  m_bOwnMeasure = false;
  RestartCachedMeasure();
  return true;
}

bool cl_MeasureSimObject::StopMeasure(cl_Measure* measure) {
  if (!measure) return false;
  cl_SmartPointer<cl_Measure> held = measure;
  cl_MeasureSimObject* owner = measure->GetOwner();
  if (owner && owner != this && measure->IsRestart()) owner->CacheMeasure();
  return measure->Stop();
}

bool cl_MeasureSimObject::StopMeasure() { return StopMeasure(m_spCurrentMeasure.Get()); }

bool cl_MeasureSimObject::StopMeasure(int uniqueID) {
  if (m_spCurrentMeasure && m_spCurrentMeasure->GetMeasureUniqueId() == uniqueID)
    return StopMeasure();
  if (m_spInitMeasure && m_spInitMeasure->GetMeasureUniqueId() == uniqueID)
    return StopInitMeasure();
  return false;
}

bool cl_MeasureSimObject::StopInitMeasure() { return StopMeasure(m_spInitMeasure.Get()); }

bool cl_MeasureSimObject::StopAllMeasures() {
  ClearMeasureCache();
  StopInitMeasure();
  StopMeasure();
  return true;
}

bool cl_MeasureSimObject::StopMeasuresByHostID(int hostID) {
  if (m_spCurrentMeasure && m_spCurrentMeasure->GetHostID() == hostID) StopMeasure();
  return true;
}

// ---- scripts and exceptions ----

bool cl_MeasureSimObject::PauseScript() {
  if (!m_spCurrentScript || m_spCurrentScript->GetState() == i_Script::EN_SCRIPT_WAITING)
    return false;
  float const sleep = m_spCurrentScript->GetSleep();
  m_spCurrentScript->WaitForMessage(m_sPAUSESCRIPTMSG);
  m_spCurrentScript->SetValueFloat("SleepTime", sleep);
  return true;
}

bool cl_MeasureSimObject::ResumeScript() {
  if (!m_spCurrentScript || m_spCurrentScript->GetState() != i_Script::EN_SCRIPT_WAITING)
    return false;
  float sleep = 0.0f;
  if (!m_spCurrentScript->GetValueFloat("SleepTime", sleep)) {
    MeasureSimObjectRunLog().LogMessage(
        "subsystem", "MeasureSimObject:ResumeScript: could not find the Script Sleeptime");
    return false;
  }
  m_spCurrentScript->Sleep(sleep);
  return true;
}

void cl_MeasureSimObject::SendException(cl_Measure& measure, char const* name, char const* alias) {
  cl_SmartPointer<cl_MeasureException> exception = new cl_MeasureException(name);
  exception->SetAlias(alias ? alias : "");
  measure.ProcessSimEvent(exception);
}

void cl_MeasureSimObject::NotifyDestroyed() {
  m_bNotifyDeath = false;
  cl_SmartPointer<cl_Measure> current = m_spCurrentMeasure;
  if (!current) return;
  SendException(*current, "Death", current->FindAlias(*this));
}

// ---- commands and input ----

bool cl_MeasureSimObject::ProcessCommand(cl_SimCommand& command) {
  if (auto* create = yarvo::DynamicCast<cl_SimCreateMeasureCommand>(&command)) {
    cl_MessageAliasDataHolder* holder = create->GetDataHolder();
    kernel::cl_CoreNode* dynasty =
        holder ? yarvo::DynamicCast<kernel::cl_CoreNode>(holder->GetAlias("dynasty")) : nullptr;
    kernel::cl_CoreNode* target = create->GetMeasureTarget();
    if (create->UseValidCheck() &&
        !IsValidMeasure(create->GetMeasureDBID(), dynasty, target, create->GetPriorityModifier())) {
      MeasureSimObjectRunLog().LogError(
          "@Network #E cl_MeasureSimObject::Create Measure Command %i is not valid here",
          create->GetMeasureDBID());
      return false;
    }
    MeasureSimObjectRunLog().LogError("@Network : cl_MeasureSimObject::Create Measure Command %i",
                                      create->GetMeasureDBID());
    cl_SmartPointer<cl_Measure> measure = new cl_Measure();
    if (!measure->InitByDatabaseID(create->GetMeasureDBID())) return false;
    if (holder) measure->GetDataHolder()->Clone(holder);
    measure->SetInterruptValue(measure->GetInterruptValue() + create->GetPriorityModifier());
    measure->TakeInitCallbacks(*create);
    return StartMeasure(*measure, target, create->GetHostID(),
                        static_cast<EN_MEASURE_DRIVER>(create->GetMeasureDriver()), nullptr, false);
  }
  if (auto* cancel = yarvo::DynamicCast<cl_SimCancelMeasureCommand>(&command)) {
    int const id = static_cast<int>(cancel->GetMeasureUniqueID());
    MeasureSimObjectRunLog().LogError("@Network : cl_MeasureSimObject::Cancel Measure Command %i",
                                      id);
    if (m_spInitMeasure && m_spInitMeasure->GetMeasureUniqueId() == id) {
      StopInitMeasure();
    } else if (m_spCurrentMeasure && m_spCurrentMeasure->GetMeasureUniqueId() == id) {
      StopMeasure();
    }
    return false;
  }
  if (yarvo::DynamicCast<cl_SimCancelInitMeasureCommand>(&command)) {
    MeasureSimObjectRunLog().LogError(
        "@Network : cl_MeasureSimObject::Cancel Init Measure Command");
    StopInitMeasure();
    return false;
  }
  if (auto* input = yarvo::DynamicCast<cl_SimUserInputCommand>(&command)) {
    MeasureSimObjectRunLog().LogError("@Network : cl_MeasureSimObject::Sim User Input Command %u",
                                      input->GetMeasureUniqueID());
    input->SetResult(SetUserInput(*input));
    return false;
  }
  if (cl_SmartPointer<cl_Measure> current = m_spCurrentMeasure) current->ProcessCommand(command);
  return false;
}

bool cl_MeasureSimObject::CheckUserInputReceiver(unsigned int uniqueID) {
  int const id = static_cast<int>(uniqueID);
  return (m_spInitMeasure && m_spInitMeasure->GetMeasureUniqueId() == id) ||
         (m_spCurrentMeasure && m_spCurrentMeasure->GetMeasureUniqueId() == id);
}

bool cl_MeasureSimObject::SetUserInput(cl_SimUserInputCommand& command) {
  int const id = static_cast<int>(command.GetMeasureUniqueID());
  if (cl_SmartPointer<cl_Measure> init = m_spInitMeasure; init && init->GetMeasureUniqueId() == id)
    return init->SetUserInput(command);
  if (cl_SmartPointer<cl_Measure> current = m_spCurrentMeasure;
      current && current->GetMeasureUniqueId() == id)
    return current->SetUserInput(command);
  return true;
}

bool cl_MeasureSimObject::NotifyUserInput(char const* alias, char const* filter,
                                          cl_Measure* measure, unsigned int& uniqueID) {
  if (!measure) return false;
  if (measure == m_spInitMeasure || measure == m_spCurrentMeasure)
    uniqueID = static_cast<unsigned>(measure->GetMeasureUniqueId());
  return measure->NotifyUserInput(alias, filter);
}

// ---- tasks ----

i_Task* cl_MeasureSimObject::GetTaskManager() {
  if (!m_spTaskManager) {
    // From now on every frame steps the tasks.
    WakePhysics();
    m_spTaskManager = new i_Task();
    m_spTaskManager->Init(this, nullptr, nullptr, nullptr);
    m_spTaskManager->SetName("TaskManager");
  }
  return m_spTaskManager;
}

bool cl_MeasureSimObject::ProcessTasks(float step) {
  // The task manager is a plain task: without sub-tasks its step does nothing, and most objects
  // have none in most frames.
  if (m_spTaskManager && m_spTaskManager->HasTask()) m_spTaskManager->Process(step);
  return true;
}

bool cl_MeasureSimObject::RemoveMeasureTasks(cl_Measure& measure) {
  if (m_spTaskManager) m_spTaskManager->RemoveTasksByMeasure(&measure);
  return true;
}

// ---- the frame ----

bool cl_MeasureSimObject::ProcessPhysicsEvent(float time, float step) {
  auto const frame = [ this, time, step ]() __attribute__((always_inline)) {
    m_fLastPhysicsTime = time;
    // The death report, a finished script and the object's tasks (a mover's steps among them)
    // run scripts and game code that may take this object out of its world and let go of it at
    // once; it is held until its frame ends. A frame with none of them (most objects that are
    // not characters have no task manager) runs nothing that can let it go: the world only notes
    // a destroyed object for removal after the step. Such a frame is not held, which spares a
    // counted reference per object and frame.
    bool const reportsDeath = IsDestroyed() && m_bNotifyDeath;
    // The script's state is read in place, not through its class's table: no class derives from
    // cl_LuaScript, and most characters hold a script in every frame.
    auto const stopped = [](cl_LuaScript* script) {
      return script && script->cl_LuaScript::GetState() == i_Script::EN_SCRIPT_STOPPED;
    };
    if (reportsDeath || m_spTaskManager || stopped(m_spCurrentScript) || stopped(m_spInitScript))
      return ProcessHeldFrame(time, step);
    // With no script or task held, this frame and the ones to come have nothing of their own to
    // do: the rest of this one only notes the time.
    if (!m_spCurrentScript && !m_spInitScript) SleepPhysicsIfIdle(FrameOf<cl_MeasureSimObject>());
    return cl_ScriptSimObject::ProcessPhysicsEvent(time, step);
  };
  // The frame's scope is there only while the performance logger records: off, as nearly always,
  // the frame ends in a jump to the next, with no scope to close after it.
  if (services::cl_PerfLog::IsEnabled()) {
    PERFORMACELOGGER("MeasureSimObject_PhysicsEvent");
    return frame();
  }
  return frame();
}

void cl_MeasureSimObject::NoteFrameReads(st_FrameReads& reads) const {
  cl_ScriptSimObject::NoteFrameReads(reads);
  reads.Add(&m_spTaskManager);
  reads.Add(&m_spInitScript);
  if (m_spCurrentScript) reads.Add(m_spCurrentScript->GetStateAddress());
  if (m_spInitScript) reads.Add(m_spInitScript->GetStateAddress());
  // The frame that finds the script stopped holds the measure first (its count).
  if (m_spCurrentMeasure) reads.Add(m_spCurrentMeasure.Get());
}

// The frame's rare part, apart so that the common frame is a few tests: the death report,
// finished scripts and tasks, and then the base frame, with the object held throughout.
bool cl_MeasureSimObject::ProcessHeldFrame(float time, float step) {
  cl_SmartPointer<cl_MeasureSimObject> self = this;
  bool kept = false;
  {
    PERFORMACELOGGER("MeasureSimObject_ProcessMeasure");
    if (m_spCurrentMeasure && IsDestroyed() && m_bNotifyDeath) {
      NotifyDestroyed();
      kept = true;
    }
  }
  {
    PERFORMACELOGGER("MeasureSimObject_ProcessScript");
    bool const dying = IsDestroyed() && m_bNotifyDeath;
    // A script that neither stops now nor has stopped (most of them: they sleep) is left as it
    // is, without being held for the frame.
    auto const due = [dying](cl_LuaScript* script) {
      return script && (dying || script->GetState() == i_Script::EN_SCRIPT_STOPPED);
    };
    if (cl_SmartPointer<cl_LuaScript> script =
            due(m_spCurrentScript) ? m_spCurrentScript : nullptr) {
      PERFORMACELOGGER("MeasureSimObject_ProcessRunScript");
      if (dying) script->Stop();
      // A script kept for the death report is looked at in the next frame, so that its measure
      // hears of its end once.
      if (script->GetState() == i_Script::EN_SCRIPT_STOPPED && !kept) {
        m_spCurrentScript = nullptr;
        if (cl_SmartPointer<cl_Measure> current = m_spCurrentMeasure) {
          if (script->GetError()) {
            StopMeasure();
          } else {
            current->NotifyScriptFinished(script, *this);
          }
        }
      }
    }
    if (cl_SmartPointer<cl_LuaScript> script = due(m_spInitScript) ? m_spInitScript : nullptr) {
      PERFORMACELOGGER("MeasureSimObject_ProcessInitScript");
      if (dying) script->Stop();
      if (script->GetState() == i_Script::EN_SCRIPT_STOPPED) {
        m_spInitScript = nullptr;
        if (cl_SmartPointer<cl_Measure> init = m_spInitMeasure) {
          if (script->GetError()) {
            StopInitMeasure();
          } else {
            init->NotifyScriptFinished(script, *this);
          }
        }
      }
    }
  }
  if (m_spTaskManager) {
    PERFORMACELOGGER("MeasureSimObject_ProcessActiveTask");
    ProcessTasks(step);
  }
  return cl_ScriptSimObject::ProcessPhysicsEvent(time, step);
}

bool cl_MeasureSimObject::ProcessSimEvent(i_SimEvent* event) {
  if (!event) return false;
  // A measure exception goes to the current measure first. Any other event goes to the
  // object's own script only: refusing it would stop the event step of every frame from then
  // on, for all receivers, with the queue kept and growing.
  if (yarvo::DynamicCast<cl_MeasureException>(event)) {
    if (cl_SmartPointer<cl_Measure> current = m_spCurrentMeasure) current->ProcessSimEvent(event);
  }
  return cl_ScriptSimObject::ProcessSimEvent(event);
}

bool cl_MeasureSimObject::CleanUp() {
  if (cl_SmartPointer<cl_Measure> current = m_spCurrentMeasure) current->Kill();
  return cl_ScriptSimObject::CleanUp();
}

void cl_MeasureSimObject::Remove() {
  StopAllMeasures();
  cl_SimObject::Remove();
}

// ---- saved form ----
//
// Version 8 adds the init measure and its script: a player's measure waiting for its selection
// lives in them, and without them it was lost while its script went on.

bool cl_MeasureSimObject::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_ScriptSimObject::CollectObjects(stream)) return false;
  for (kernel::cl_Serializeable* object :
       {static_cast<kernel::cl_Serializeable*>(m_spCurrentMeasure.Get()),
        static_cast<kernel::cl_Serializeable*>(m_spCurrentScript.Get()),
        static_cast<kernel::cl_Serializeable*>(m_spTaskManager.Get()),
        static_cast<kernel::cl_Serializeable*>(m_MeasureCache.m_spInitDataHolder.Get()),
        static_cast<kernel::cl_Serializeable*>(m_MeasureCache.m_spDataHolder.Get()),
        static_cast<kernel::cl_Serializeable*>(m_spInitMeasure.Get()),
        static_cast<kernel::cl_Serializeable*>(m_spInitScript.Get())}) {
    if (object) object->CollectObjects(stream);
  }
  return true;
}

bool cl_MeasureSimObject::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_ScriptSimObject::Save(stream)) return false;
  // The layout of the class version the stream records, so that older layouts can be written
  // where a tool or a test needs them.
  unsigned const version = m_cs.m_ClassVersion;
  stream << m_bOwnMeasure;
  if (version == 0) return true;
  stream << m_bNotifyDeath << m_fUnused << m_iMeasureObjectDBID << GetLastPhysicsTime()
         << m_bSendingInterrupt;
  if (version >= 5) {
    stream.WriteLinkID(m_spCurrentMeasure);
    stream.WriteLinkID(m_spCurrentScript);
    if (version == 5) stream << kernel::cl_String("");
  } else {
    stream << 0;  // the old list, empty
  }
  if (version >= 3) {
    stream << static_cast<int>(m_eDisableMode) << static_cast<int>(m_mapDisabledMeasures.size());
    for (auto const& [id, role] : m_mapDisabledMeasures)
      stream << static_cast<int>(id) << static_cast<int>(role);
  }
  if (version >= 4) stream.WriteLinkID(m_spTaskManager);
  if (version < 6) return true;
  if (version == 6) {
    stream.WriteLinkID(nullptr);
    stream.WriteLinkID(nullptr);
  }
  stream.WriteLinkID(m_MeasureCache.m_spInitDataHolder);
  stream.WriteLinkID(m_MeasureCache.m_spDataHolder);
  stream << static_cast<int>(m_MeasureCache.m_HostID) << static_cast<int>(m_MeasureCache.m_Driver)
         << static_cast<int>(m_MeasureCache.m_EntryID) << m_MeasureCache.m_bValid;
  if (version >= 8) {
    stream.WriteLinkID(m_spInitMeasure);
    stream.WriteLinkID(m_spInitScript);
  }
  return true;
}

bool cl_MeasureSimObject::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_ScriptSimObject::Load(stream)) return false;
  m_Loaded = st_LoadedLinks();
  stream >> m_bOwnMeasure;
  unsigned const version = stream.GetClassVersion(m_cs);
  // Version 0 saved the own-measure flag alone.
  if (version == 0) return true;
  stream >> m_bNotifyDeath >> m_fUnused >> m_iMeasureObjectDBID >> m_fLastPhysicsTime >>
      m_bSendingInterrupt;
  if (version >= 5) {
    stream.ReadLinkID();
    stream.ReadLinkID();
    m_Loaded.m_Measure = true;
    // Version 5 kept a text here that nothing reads.
    if (version == 5) {
      kernel::cl_String dropped;
      stream >> dropped;
    }
  } else {
    // Before version 5: a list of (link, link, float[, text]) that later versions dropped.
    int count = 0;
    stream >> count;
    if (count < 0 || count > stream.BytesLeft()) return false;
    for (int i = 0; i < count; ++i) {
      stream.ReadLinkID();
      stream.ReadLinkID();
      float dropped = 0.0f;
      stream >> dropped;
      if (version >= 2) {
        kernel::cl_String text;
        stream >> text;
      }
      m_Loaded.m_DroppedEarly += 2;
    }
  }
  if (version >= 3) {
    int mode = -1;
    int count = 0;
    stream >> mode >> count;
    m_eDisableMode = static_cast<en_MeasureDisableMode>(mode);
    // Each entry takes eight bytes: a count beyond the bytes left is damage.
    if (count < 0 || count > stream.BytesLeft() / 8) return false;
    m_mapDisabledMeasures.clear();
    for (int i = 0; i < count; ++i) {
      int id = 0;
      int role = 0;
      stream >> id >> role;
      AddToDisableMeasures(id, static_cast<en_MeasureDisableMode>(role));
    }
  }
  if (version >= 4) {
    stream.ReadLinkID();
    m_Loaded.m_Task = true;
  }
  if (version < 6) return true;
  if (version == 6) {
    // Version 6 saved two links here that later versions dropped.
    stream.ReadLinkID();
    stream.ReadLinkID();
    m_Loaded.m_DroppedLate += 2;
  }
  stream.ReadLinkID();
  stream.ReadLinkID();
  m_Loaded.m_Cache = true;
  int host = -1;
  int driver = EN_MEASURE_DRIVER_NONE;
  int entry = -1;
  stream >> host >> driver >> entry >> m_MeasureCache.m_bValid;
  m_MeasureCache.m_HostID = host;
  m_MeasureCache.m_Driver = static_cast<EN_MEASURE_DRIVER>(driver);
  m_MeasureCache.m_EntryID = entry;
  if (version >= 8) {
    stream.ReadLinkID();
    stream.ReadLinkID();
    m_Loaded.m_Init = true;
  }
  return true;
}

bool cl_MeasureSimObject::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_ScriptSimObject::LinkObjects(stream)) return false;
  st_LoadedLinks const loaded = m_Loaded;
  m_Loaded = st_LoadedLinks();
  // Links of another class than the slot's leave the slot empty.
  if (loaded.m_Measure) {
    m_spCurrentMeasure = yarvo::DynamicCast<cl_Measure>(stream.LinkSerializeable());
    m_spCurrentScript = yarvo::DynamicCast<cl_LuaScript>(stream.LinkSerializeable());
  }
  for (int i = 0; i < loaded.m_DroppedEarly; ++i) stream.LinkSerializeable();
  if (loaded.m_Task) m_spTaskManager = yarvo::DynamicCast<i_Task>(stream.LinkSerializeable());
  for (int i = 0; i < loaded.m_DroppedLate; ++i) stream.LinkSerializeable();
  if (loaded.m_Cache) {
    m_MeasureCache.m_spInitDataHolder =
        yarvo::DynamicCast<cl_AliasDataHolder>(stream.LinkSerializeable());
    m_MeasureCache.m_spDataHolder =
        yarvo::DynamicCast<cl_AliasDataHolder>(stream.LinkSerializeable());
  }
  if (loaded.m_Init) {
    m_spInitMeasure = yarvo::DynamicCast<cl_Measure>(stream.LinkSerializeable());
    m_spInitScript = yarvo::DynamicCast<cl_LuaScript>(stream.LinkSerializeable());
  }
  return true;
}

bool cl_MeasureSimObject::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  CreateMeasureLookup();
  cl_ScriptSimObject::PostLoadObjects(stream);
  return true;
}

}  // namespace yarvo::playcore
