// What a game object does on its own schedule and on request: its minute and five-minute pings,
// the repeat timers of its measures and the checks that gate measures, the commands sent to it,
// its physics frame (animations, projectiles, fight control), its script context and scripts,
// and its sounds.
#include <string>

#include "drawcore/SoundEngine.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "kernel/FileName.h"
#include "orvelgameobjects/BattleCtrl.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/OrvelCameraCtrl.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Projectile.h"
#include "orvelgameobjects/ScriptCallEvent.h"
#include "orvelgameobjects/TradeCommands.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/Lookup.h"
#include "playcore/Measure.h"
#include "playcore/Position.h"
#include "playcore/ScriptRunContext.h"
#include "playcore/SimCommands.h"
#include "services/Database.h"
#include "services/Log.h"
#include "services/PerfLog.h"
#include "services/Variant.h"
#include "shellkit/LuaScriptMgr.h"

namespace yarvo::orvelgameobjects {

namespace {

using services::cl_Variant;

services::cl_LogSystem& OrvelObjectPingsLog() { return *services::cl_LogSystem::GetInstance(); }

char const* TextOf(kernel::cl_String const& text) {
  return text.GetBuffer() ? text.GetBuffer() : "";
}

// The node every sound of a game object plays at.
constexpr char kSoundNode[] = "c4";
// The interrupt values a measure needs to start, or to be attached, while a state forbids it.
constexpr int kInterruptToStart = 85;
constexpr int kInterruptToAttach = 70;

int InterruptValue(int measureID) {
  services::cl_Database* database = services::cl_Database::GetInstance();
  return database ? database->GetRecordInt("Measures", measureID, "interruptvalue", 0) : 0;
}

shellkit::cl_LuaScriptMgr* ScriptManager() {
  kernel::cl_Core* core = kernel::cl_Core::GetInstance();
  return core ? yarvo::DynamicCast<shellkit::cl_LuaScriptMgr>(core->FindNode("\\ScriptMgr"))
              : nullptr;
}

drawcore::i_SoundEngine* SoundSystem() {
  kernel::cl_Core* core = kernel::cl_Core::GetInstance();
  return core ? yarvo::DynamicCast<drawcore::i_SoundEngine>(core->FindNode("\\SoundSystem"))
              : nullptr;
}

// A sample name that data or a caller gives: relative to the sound system's sample folder and
// never leaving it.
bool IsSampleName(char const* sample) { return sample && kernel::IsConfinedPath(sample); }

// The area the camera shows: the room's object ID, else the terrain's (-1 without a terrain);
// false without a game camera.
bool CameraArea(cl_OrvelWorld* /*world*/, int& area) {
  kernel::cl_Core* core = kernel::cl_Core::GetInstance();
  auto* camera = core ? yarvo::DynamicCast<cl_OrvelCameraCtrl>(
                            core->FindNode("\\Application\\Game\\CameraCtrl"))
                      : nullptr;
  if (!camera) return false;
  area = camera->GetCurrentAreaID();
  return true;
}

}  // namespace

// ---- pings ----

void cl_OrvelObject::PingMinute() {
  PERFORMACELOGGER("PM_OrvelObject");
  m_ImpactHolder.ProcessTemporaryImpacts(1.0f);
  if (m_bSoundAttachPending) {
    float volume = 0.0f;
    kernel::cl_String name;
    if (GetValueFloat("SampleVolume", volume) && GetValueString("SampleName", name) &&
        !name.IsEmpty()) {
      Attach3DSound(name.GetBuffer(), volume);
    }
    m_bSoundAttachPending = false;
  }
  if (!m_p3DSound) return;
  // Checked once a minute, so a camera that goes back and forth toggles the sound at most once.
  int area = -1;
  if (!CameraArea(m_pWorld, area)) return;
  if (area != GetMoveAreaID()) {
    if (!m_bSoundPausedByArea) {
      m_p3DSound->Stop();
      m_bSoundPausedByArea = true;
    }
  } else if (m_bSoundPausedByArea) {
    m_p3DSound->Play(false);
    m_bSoundPausedByArea = false;
  }
}

void cl_OrvelObject::Ping5Minutes() {
  if (m_iBattleID > 0 && m_pWorld) {
    cl_BattleCtrl* battles = m_pWorld->GetBattleCtrl();
    if (battles && !battles->IsValidBattle(m_iBattleID)) battles->TerminateBattle(m_iBattleID);
  }
  for (auto it = m_RepeatTimers.begin(); it != m_RepeatTimers.end();) {
    it->second.m_Remaining -= 5;
    it = it->second.m_Remaining < 0 ? m_RepeatTimers.erase(it) : std::next(it);
  }
}

// ---- repeat timers and measure checks ----

bool cl_OrvelObject::SetRepeatTimer(char const* name, int minutes) {
  st_RepeatTimer& timer = m_RepeatTimers[name ? name : ""];
  timer.m_Remaining = minutes;
  timer.m_Total = minutes;
  return true;
}

int cl_OrvelObject::GetRepeatTimer(char const* name) const {
  auto const found = m_RepeatTimers.find(name ? name : "");
  return found == m_RepeatTimers.end() ? -1 : found->second.m_Remaining;
}

int cl_OrvelObject::GetRepeatTimerTotal(char const* name) const {
  auto const found = m_RepeatTimers.find(name ? name : "");
  return found == m_RepeatTimers.end() ? -1 : found->second.m_Total;
}

int cl_OrvelObject::GetMeasureRepeat(int measureID, int& total, playcore::cl_SimObject* target,
                                     bool showMessage) {
  // The player sees when the wait ends, to the five minutes the timers count in.
  auto expiry = [&](int remaining) {
    int const t = (m_pWorld ? m_pWorld->GetTime().GetTotal() : 0) + remaining;
    return t - t % 5;
  };
  playcore::st_MeasureLookup const* desc = showMessage ? GetMeasureDesc(measureID) : nullptr;
  kernel::cl_String name;
  cl_OrvelWorld::GetMeasureRepeatTimerName(measureID, nullptr, name);
  int remaining = GetRepeatTimer(TextOf(name));
  if (remaining >= 1) {
    if (showMessage) {
      cl_OrvelWorld::t_Arguments arguments{cl_Variant(expiry(remaining))};
      if (desc) arguments.emplace_back(desc->m_NameLabel);
      cl_OrvelWorld::ShowHudQuickMessage(
          this, desc ? "@L_GENERAL_MEASURES_FAILURES_+18" : "@L_GENERAL_MEASURES_FAILURES_+19",
          arguments);
    }
    total = GetRepeatTimerTotal(TextOf(name));
    return remaining;
  }
  if (!target) return 0;
  kernel::cl_String targetName;
  cl_OrvelWorld::GetMeasureRepeatTimerName(measureID, target, targetName);
  remaining = GetRepeatTimer(TextOf(targetName));
  if (remaining <= 0) return 0;
  if (showMessage) {
    cl_OrvelWorld::t_Arguments arguments{cl_Variant(expiry(remaining)),
                                         cl_Variant(target->GetID())};
    if (desc) arguments.emplace_back(desc->m_NameLabel);
    cl_OrvelWorld::ShowHudQuickMessage(
        this, desc ? "@L_GENERAL_MEASURES_FAILURES_+20" : "@L_GENERAL_MEASURES_FAILURES_+21",
        arguments);
  }
  return remaining;
}

bool cl_OrvelObject::CanStartMeasure(int measureID) {
  if (!m_pWorld) return false;
  if (GetStateImpact("no_measure_start") != 0)
    return InterruptValue(measureID) >= kInterruptToStart;
  return true;
}

bool cl_OrvelObject::CanAttachMeasure(int measureID, playcore::cl_MeasureSimObject* /*other*/) {
  if (!m_pWorld || GetState(STATE_DEAD) || GetState(STATE_DYING)) return false;
  if (GetStateImpact("no_measure_attach") != 0)
    return InterruptValue(measureID) >= kInterruptToAttach;
  return true;
}

// ---- commands ----

bool cl_OrvelObject::ProcessCommand(playcore::cl_SimCommand& command) {
  if (auto* move =
          yarvo::DynamicCast<playcore::cl_SimMoveCommand>(static_cast<cl_Root*>(&command))) {
    if (!m_pWorld) return false;
    int const measureID =
        playcore::lookup::measure::Name2ID((move->GetFlags() & 1) ? "Run" : "Walk");
    cl_SmartPointer<kernel::cl_CoreNode> destination;
    if (move->GetDestObjectID() != 0) {
      destination = m_pWorld->GetObjectByID(move->GetDestObjectID());
    } else {
      cl_SmartPointer<playcore::cl_Position> point = new playcore::cl_Position();
      point->SetPosition(services::cl_Vector3(move->GetX(), move->GetY(), move->GetZ()));
      point->SetMoveAreaID(move->GetMoveAreaID());
      destination = point.Get();
    }
    cl_SmartPointer<playcore::cl_Measure> measure = new playcore::cl_Measure();
    // A move whose measure cannot be had is used up without moving anything.
    if (!measure->InitByDatabaseID(measureID)) return true;
    if (move->GetFlags() & 2) measure->SetDataFloat("_MEMBER_CNT", 2.0f);
    return StartMeasure(*measure, destination, m_iDynastyID, playcore::EN_MEASURE_DRIVER_GUI,
                        nullptr, false);
  }
  if (auto* removal =
          yarvo::DynamicCast<cl_SimInventoryRemoveItemCommand>(static_cast<cl_Root*>(&command))) {
    if (cl_Inventory* inventory = GetInventory(removal->GetInventoryType())) {
      float quality = 0.0f;
      inventory->RemoveItems(removal->GetItemID(), removal->GetItemCnt(), quality);
    }
  }
  return playcore::cl_MeasureSimObject::ProcessCommand(command);
}

// ---- physics frame ----

namespace {
// False only where GetState(STATE_FIGHTING) is false too: the frame tests the flag in place,
// sparing a call for every object in every frame, and asks GetState wherever its answer could
// differ from the flag's (the state of the dead).
bool MayBeFighting(uint64_t flags) {
  return (flags & STATE_FIGHTING) != 0 || STATE_FIGHTING == STATE_DEAD;
}
}  // namespace

bool cl_OrvelObject::ProcessPhysicsEvent(float time, float elapsed) {
  if (m_fCurrentAnimTime > 0.0000001f) {
    m_fCurrentAnimTime -= elapsed;
    if (m_fCurrentAnimTime < 0.0f) m_iCurrentAnim = -1;
  }
  // Projectiles and fights are rare: their part stands apart, so that the frame of nearly every
  // object in nearly every frame is a few tests and a jump, without a frame of its own to set up
  // for the calls and references of that part.
  struct st_Rare {
    [[gnu::noinline]] static void Frame(cl_OrvelObject& object, float elapsed) {
      auto& projectiles = object.m_Projectiles;
      // At most two projectiles go per frame: an invalid one at the front when others wait
      // behind it, then the front one once its flight is over.
      if (projectiles.size() >= 2 && projectiles.front()->IsInvalid()) {
        projectiles.front()->SetDestroyed();
        projectiles.erase(projectiles.begin());
      }
      if (!projectiles.empty()) {
        cl_SmartPointer<i_Projectile> const first = projectiles.front();
        if (first->HasHit() || first->IsDestroyed()) {
          if (first->HasHit() && object.m_spFightCtrl) {
            st_ObjectCreateStruct const* cannonball =
                cl_ClassRegistrar::FindCreateStruct("cl_Cannonball");
            bool const isCannonball =
                cannonball && cl_Root::IsKindOf(first->GetCreateStruct(), cannonball);
            object.m_spFightCtrl->ApplyDamageToTarget(first->GetPayload(), isCannonball ? 4 : 3,
                                                      1.0f);
          }
          first->SetDestroyed();
          projectiles.erase(projectiles.begin());
        }
      }

      if (object.m_spFightCtrl) {
        en_FightResult const result = object.m_spFightCtrl->ProcessUpdate(elapsed);
        unsigned const state = object.m_spFightCtrl->GetState();
        if (result == EN_FIGHT_NONE || state == cl_FightCtrl::kStateEnded) {
          if (!object.BattleGetNextEnemy(0)) object.m_spFightCtrl = nullptr;
        }
      } else if (MayBeFighting(object.m_StateFlags) && object.GetState(STATE_FIGHTING)) {
        object.BattleAbort();
      }
    }
  };
  if (!m_Projectiles.empty() || m_spFightCtrl || MayBeFighting(m_StateFlags))
    st_Rare::Frame(*this, elapsed);
  // No script, task, timed animation, projectile or fight: the rest of this frame only notes
  // the time (the measure frame's rare part runs only for a script, a task or a death), and so
  // would the frames to come until something gives the object work.
  if (!m_spCurrentScript && !m_spInitScript && !m_spTaskManager &&
      !(m_fCurrentAnimTime > 0.0000001f) && m_Projectiles.empty() && !m_spFightCtrl &&
      !MayBeFighting(m_StateFlags))
    SleepPhysicsIfIdle(FrameOf<cl_OrvelObject>());
  return playcore::cl_MeasureSimObject::ProcessPhysicsEvent(time, elapsed);
}

bool cl_OrvelObject::FrameOnlyNotesTheTime() const {
  auto const stopped = [](shellkit::cl_LuaScript* script) {
    return script && script->cl_LuaScript::GetState() == shellkit::i_Script::EN_SCRIPT_STOPPED;
  };
  return !IsDestroyed() && !m_spTaskManager && !(m_fCurrentAnimTime > 0.0000001f) &&
         m_Projectiles.empty() && !m_spFightCtrl && !MayBeFighting(m_StateFlags) &&
         !stopped(m_spCurrentScript) && !stopped(m_spInitScript);
}

void cl_OrvelObject::NoteFrameReads(playcore::st_FrameReads& reads) const {
  playcore::cl_MeasureSimObject::NoteFrameReads(reads);
  reads.Add(&m_fCurrentAnimTime);
  reads.Add(&m_Projectiles);
}

// ---- scripts ----

playcore::cl_ScriptRunContext* cl_OrvelObject::GetScriptContext() {
  // The context holds its holder weakly: one that came back from a savegame without it is made
  // afresh, or the aliases a script sets would have nowhere to go.
  if (!m_spScriptContext || !m_spScriptContext->GetDataHolder()) {
    m_spAliasDataHolder = new playcore::cl_AliasDataHolder();
    m_spScriptContext = new playcore::cl_ScriptRunContext(this, m_spAliasDataHolder, nullptr);
  }
  return m_spScriptContext;
}

playcore::cl_AliasDataHolder* cl_OrvelObject::GetAliasDataHolder() {
  return GetScriptContext()->GetDataHolder();
}

namespace {

// The steps both ways of running a script share: the names checked, the function looked for and
// started for the object. The script, or null with the failure logged on `channel`
// ("Orvel-" + channel for an error of the script itself).
cl_SmartPointer<shellkit::cl_LuaScript> StartObjectScript(
    kernel::cl_String const& file, kernel::cl_String const& function,
    std::vector<services::cl_Variant> const* arguments, services::cl_Variant* result,
    shellkit::i_Script::en_ScheduleType type, playcore::cl_ScriptRunContext* context,
    char const* channel, char const* missing) {
  if (file.IsEmpty() || function.IsEmpty()) return nullptr;
  if (!cl_ScriptCallEvent::IsScriptName(file)) {
    OrvelObjectPingsLog().LogMessage(channel, services::EN_LOG_MESSAGE_ERROR,
                                     "the script file %s leaves the scripts folder", TextOf(file));
    return nullptr;
  }
  shellkit::cl_LuaScriptMgr* scripts = ScriptManager();
  if (!scripts || !scripts->FunctionExists(file.GetBuffer(), function.GetBuffer())) {
    OrvelObjectPingsLog().LogMessage(channel, services::EN_LOG_MESSAGE_ERROR, missing,
                                     function.GetBuffer(), file.GetBuffer());
    return nullptr;
  }
  static std::vector<services::cl_Variant> const kNone;
  cl_SmartPointer<shellkit::cl_LuaScript> script = scripts->StartScript(
      file.GetBuffer(), function.GetBuffer(), context, type, arguments ? *arguments : kNone);
  // A script that cannot be started has done nothing: that is a failure, never a success.
  if (!script) {
    OrvelObjectPingsLog().LogMessage(channel, services::EN_LOG_MESSAGE_ERROR,
                                     "Unable to start function %s in scriptfile %s",
                                     function.GetBuffer(), file.GetBuffer());
    return nullptr;
  }
  if (script->GetError()) {
    std::string const orvelChannel = std::string("Orvel-") + channel;
    OrvelObjectPingsLog().LogMessage(orvelChannel.c_str(), services::EN_LOG_MESSAGE_ERROR,
                                     "Error executing function %s in scriptfile %s",
                                     function.GetBuffer(), file.GetBuffer());
    return nullptr;
  }
  if (result) script->GetReturnValue(*result);
  return script;
}

}  // namespace

bool cl_OrvelObject::RunScriptUnscheduled(kernel::cl_String const& file,
                                          kernel::cl_String const& function,
                                          std::vector<services::cl_Variant> const* arguments,
                                          services::cl_Variant* result) {
  return StartObjectScript(file, function, arguments, result,
                           shellkit::i_Script::EN_SCHEDULE_UNSCHEDULED, GetScriptContext(),
                           "cl_OrvelObject::RunScriptUnscheduled",
                           "failed Calling %s in scriptfile %s") != nullptr;
}

cl_SmartPointer<shellkit::cl_LuaScript> cl_OrvelObject::RunScriptScheduled(
    kernel::cl_String const& file, kernel::cl_String const& function,
    std::vector<services::cl_Variant> const* arguments, services::cl_Variant* result,
    shellkit::i_Script::en_ScheduleType type) {
  return StartObjectScript(file, function, arguments, result, type, GetScriptContext(),
                           "cl_OrvelObject::RunScriptScheduled",
                           "failed calling %s in scriptfile %s");
}

void cl_OrvelObject::RemoveScriptCallback(int kind, char const* name) {
  std::string_view const wanted(name ? name : "");
  std::erase_if(m_ScriptCallbacks, [&](cl_SmartPointer<cl_ScriptCallEvent> const& event) {
    return event && event->GetKind() == kind && wanted == TextOf(event->GetEventName());
  });
}

// ---- sounds ----

void cl_OrvelObject::Say(char const* label, float volume) {
  if (!IsSampleName(label)) {
    OrvelObjectPingsLog().LogError(
        "@sound #E cl_OrvelObject::Say : the sample %s leaves the sample folder",
        label ? label : "");
    return;
  }
  drawcore::cl_SoundEngine::GetInstance()->DoSingleShot3DSample(label, volume, 1, GetModel(),
                                                                kSoundNode);
}

void cl_OrvelObject::SayVariation(char const* label, float volume) {
  if (!IsSampleName(label)) {
    OrvelObjectPingsLog().LogError(
        "@sound #E cl_OrvelObject::SayVariation : the sample folder %s leaves the sample folder",
        label ? label : "");
    return;
  }
  drawcore::cl_SoundEngine::GetInstance()->DoSingleShot3DSampleVariation(label, volume, 1,
                                                                         GetModel(), kSoundNode);
}

bool cl_OrvelObject::Attach3DSound(char const* sample, float volume) {
  if (m_p3DSound) Detach3DSound();
  if (!IsSampleName(sample)) {
    OrvelObjectPingsLog().LogError(
        "@sound #E cl_OrvelObject::Attach3DSound : the sample %s leaves the sample folder",
        sample ? sample : "");
    return false;
  }
  drawcore::i_SoundEngine* sounds = SoundSystem();
  drawcore::i_3DSample* sound = sounds ? sounds->Get3DSample(sample, kSoundNode) : nullptr;
  if (!sound) {
    OrvelObjectPingsLog().LogError(
        "#E @cl_SoundSource : Error while attaching 3dSound to object %s. Possibly wrong filename "
        "%s ??",
        GetName(true), sample);
    return false;
  }
  m_p3DSound = sound;
  sound->SetMinMaxDistance(200.0f, 1.0e9f);
  if (drawcore::i_Object3D* model = GetModel()) {
    sound->AttachToObject(model);
  } else {
    sound->SetPosition(GetPosition());
  }
  sound->SetVolume(volume);
  bool const started = sound->Play(true);
  sound->SetLoopCount(0);
  if (!started) return false;
  SetValueString("SampleName", sample);
  SetValueFloat("SampleVolume", volume);
  return true;
}

bool cl_OrvelObject::Detach3DSound() {
  if (m_p3DSound) {
    m_p3DSound->Stop();
    m_p3DSound->DetachFromObject();
    if (drawcore::i_SoundEngine* sounds = SoundSystem()) sounds->FreeSample(m_p3DSound);
    m_p3DSound = nullptr;
  }
  m_bSoundPausedByArea = false;
  RemoveProperty("SampleName");
  RemoveProperty("SampleVolume");
  return true;
}

}  // namespace yarvo::orvelgameobjects
