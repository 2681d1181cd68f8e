/*
 * Runs a scripted scene: it holds a Lua script file, the sims taking part, an optional camera and
 * the scripts waiting for a dialog answer. Init or Load sets the script file, and the Call methods
 * run its functions, sharing the alias data holder as their common data. The sim list and each
 * sim's own cutscene pointer mirror each other, so both change together in AddSim, RemoveSim and
 * CleanUp. Saving goes through CollectObjects and Save; restoring needs Load first and then
 * LinkObjects, which takes the object links in exactly the order Save wrote them.
 */
#include "orvelgameobjects/Cutscene.h"

#include <algorithm>
#include <cstdio>

#include "../World/RecordBounds.h"
#include "ScriptNames.h"
#include "kernel/Core.h"
#include "kernel/PropertyHolder.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/CutsceneCamera.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/OrvelCameraCtrl.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/SimSchedule.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/Game.h"
#include "playcore/MeasureCommands.h"
#include "playcore/MessageAliasDataHolder.h"
#include "playcore/ScriptRunContext.h"
#include "services/Log.h"
#include "shellkit/LuaScript.h"
#include "shellkit/LuaScriptMgr.h"
#include "orvelgameobjects/CommandSender.h"

namespace yarvo::orvelgameobjects {

// Load branches on record versions up to 7, so a change to what Save writes needs a higher number
// and a matching branch in Load.
YARVO_IMPLEMENT_CLASS(cl_Cutscene, cl_OrvelObject, 7)

namespace {
// The script file's name ("folder\name.lua") is cut to this many characters.
constexpr int kCutsceneMaxScriptFile = 128;
// The longest text a record may hold: the script file, the name, the folder.
constexpr int kMaxTextBytes = 4096;

// An untagged count whose entries take at least `minBytes` each; -1 when the bytes left cannot
// hold it.
int ReadCount(kernel::cl_SerializeStream& stream, int minBytes) {
  // The count comes from the record, and callers size vectors and loops by it, so it is checked
  // against the bytes left first. With minBytes 8, a count of 10 is accepted only if 80 more bytes
  // can be there.
  int32_t count = 0;
  if (!record::ReadInt(stream, count) || !record::Holds(stream, count, minBytes)) return -1;
  return count;
}

services::cl_LogSystem& Log() { return *services::cl_LogSystem::GetInstance(); }

// Looked up afresh at each call and null while there is no core or no such node, so callers have
// to test the result.
shellkit::cl_LuaScriptMgr* ScriptManager() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<shellkit::cl_LuaScriptMgr>(core->FindNode("\\ScriptMgr"))
              : nullptr;
}

cl_OrvelCameraCtrl* CameraCtrl() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  auto* game =
      core ? yarvo::DynamicCast<playcore::i_Game>(core->FindNode("\\Application\\Game")) : nullptr;
  return game ? yarvo::DynamicCast<cl_OrvelCameraCtrl>(game->GetModuleByName("CameraCtrl"))
              : nullptr;
}
}  // namespace

cl_Cutscene::cl_Cutscene() = default;
cl_Cutscene::~cl_Cutscene() = default;

bool cl_Cutscene::Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) {
  if (!cl_OrvelObject::Init(world, properties)) return false;
  kernel::cl_String folder, file;
  // Both properties are needed. With one missing the cutscene gets no script file here, and Init
  // still succeeds.
  if (properties && properties->GetValueString("Dir", folder) &&
      properties->GetValueString("File", file)) {
    std::string plainFolder, plainName;
    if (!MakePlainScriptName(folder.GetBuffer(), plainFolder) ||
        !MakePlainScriptName(file.GetBuffer(), plainName)) {
      Log().LogError(
          "#E cl_Cutscene::Init : the cutscene %s would leave its folder; it runs no script",
          file.GetBuffer() ? file.GetBuffer() : "");
      // A refused name does not fail Init: the object exists, but its script file, folder and name
      // are not set from the properties.
      return true;
    }
    char script[kCutsceneMaxScriptFile + 1] = {};
    // Folder "Town" and file "Trial" give "Town\Trial.lua". A longer result is cut to fit the
    // buffer and still ends with a zero.
    std::snprintf(script, sizeof script, "%s\\%s.lua", plainFolder.c_str(), plainName.c_str());
    m_Folder = plainFolder.c_str();
    SetName(plainName.c_str());
    m_ScriptFile = script;
  }
  return true;
}

void cl_Cutscene::SetData(char const* key, char const* value) {
  // Without a holder the value is dropped silently; the getters below then answer null or 0.0f,
  // the same for a text or number that was never stored.
  if (playcore::cl_AliasDataHolder* holder = GetAliasDataHolder())
    holder->SetDataString(key, value);
}

void cl_Cutscene::SetData(char const* key, float value) {
  if (playcore::cl_AliasDataHolder* holder = GetAliasDataHolder()) holder->SetDataFloat(key, value);
}

char const* cl_Cutscene::GetDataString(char const* key) {
  playcore::cl_AliasDataHolder* holder = GetAliasDataHolder();
  return holder ? holder->GetDataString(key) : nullptr;
}

float cl_Cutscene::GetDataFloat(char const* key) {
  playcore::cl_AliasDataHolder* holder = GetAliasDataHolder();
  return holder ? holder->GetDataFloat(key) : 0.0f;
}

void cl_Cutscene::AddAlias(char const* name, kernel::cl_Serializeable* object) {
  if (playcore::cl_AliasDataHolder* holder = GetAliasDataHolder())
    holder->AddAlias(name, object, false);
}

kernel::cl_Serializeable* cl_Cutscene::GetAlias(char const* name) {
  playcore::cl_AliasDataHolder* holder = GetAliasDataHolder();
  return holder ? holder->GetAlias(name) : nullptr;
}

bool cl_Cutscene::AddSim(cl_Sim* sim) {
  // False means nothing changed: there was no sim, or it already takes part here.
  if (!sim || sim->GetCutscene() == this) return false;
  if (cl_Cutscene* other = sim->GetCutscene()) {
    // A sim belongs to one cutscene at a time, so its ID leaves the other list before it joins
    // this one. Otherwise the other cutscene would go on treating it as a participant.
    auto& theirs = other->m_Participants;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), sim->GetID()), theirs.end());
    sim->SetCutscene(nullptr);
  }
  sim->SetCutscene(this);
  m_Participants.push_back(sim->GetID());
  return true;
}

bool cl_Cutscene::RemoveSim(cl_Sim* sim) {
  if (!sim || sim->GetCutscene() != this) return false;
  // The last participant takes the place of the one who leaves.
  auto found = std::find(m_Participants.begin(), m_Participants.end(), sim->GetID());
  // The order of participants is not kept: taking 4 out of 4, 7, 9 leaves 9, 7. An ID missing from
  // the list is no error; the sim's pointer is cleared all the same.
  if (found != m_Participants.end()) {
    *found = m_Participants.back();
    m_Participants.pop_back();
  }
  sim->SetCutscene(nullptr);
  return true;
}

void cl_Cutscene::AddLocalPlayerParticipants(kernel::cl_CoreNode& out) {
  cl_OrvelWorld* world = GetOrvelWorld();
  cl_Dynasty* local = world ? world->GetLocalPlayerDynasty() : nullptr;
  if (!local) return;
  for (int32_t id : m_Participants) {
    // Participants are held as IDs, so one may no longer resolve to a sim; such an ID is skipped
    // and stays in the list.
    auto* sim = yarvo::DynamicCast<cl_Sim>(world->GetOrvelObjectByID(id));
    if (sim && sim->GetDynasty() == local) out.AddLink(*sim);
  }
}

// ---- the script

bool cl_Cutscene::CallUnscheduled(kernel::cl_String const& function) {
  return CallUnscheduled(function, std::vector<services::cl_Variant>());
}

bool cl_Cutscene::CallUnscheduled(kernel::cl_String const& function,
                                  std::vector<services::cl_Variant> const& params) {
  services::cl_Variant result;
  if (!RunScriptUnscheduled(m_ScriptFile, function, &params, &result)) return false;
  // A function that ran but returned something other than a bool counts as true. False means that
  // it returned false or that the script could not be run.
  bool value = true;
  if (result.GetType() == services::EN_VT_BOOL) result.GetBool(value);
  return value;
}

bool cl_Cutscene::CallScheduled(kernel::cl_String const& function) {
  return CallScheduled(function, std::vector<services::cl_Variant>());
}

bool cl_Cutscene::CallScheduled(kernel::cl_String const& function,
                                std::vector<services::cl_Variant> const& params) {
  cl_SmartPointer<shellkit::cl_LuaScript> script = RunScriptScheduled(
      m_ScriptFile, function, &params, nullptr, shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME);
  if (!script) return false;
  // The script goes on after this call returns. Keeping it here lets Save write a link to it and
  // CleanUp stop it.
  m_StartedScripts.push_back(script);
  return true;
}

bool cl_Cutscene::CallThread(kernel::cl_String const& function, cl_OrvelObject* object,
                             std::vector<services::cl_Variant> const& params) {
  cl_SmartPointer<playcore::cl_ScriptRunContext> context =
      new playcore::cl_ScriptRunContext(object, GetAliasDataHolder(), nullptr);
  // A context placed under another object is also noted in m_LentContexts, because CleanUp has to
  // take it out of that object again. One placed under the cutscene itself needs no such note.
  if (object) {
    object->AddChild(*context);
    m_LentContexts.emplace_back(context.Get());
  } else {
    AddChild(*context);
  }
  shellkit::cl_LuaScriptMgr* scripts = ScriptManager();
  if (!scripts || m_ScriptFile.IsEmpty() || function.IsEmpty() ||
      !scripts->FunctionExists(m_ScriptFile.GetBuffer(), function.GetBuffer())) {
    return false;
  }
  cl_SmartPointer<shellkit::cl_LuaScript> script =
      scripts->StartScript(m_ScriptFile.GetBuffer(), function.GetBuffer(), context,
                           shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, params);
  // The return value tells that the function exists in the script file; a script is recorded only
  // if the manager handed one back.
  if (script) m_StartedScripts.push_back(script);
  return true;
}

// ---- the camera

void cl_Cutscene::SetCamera(cl_CutsceneCamera* camera) {
  if (camera) {
    m_spCamera = camera;
    cl_OrvelWorld* world = GetOrvelWorld();
    for (int32_t id : m_Participants) {
      auto* sim = world ? yarvo::DynamicCast<cl_Sim>(world->GetOrvelObjectByID(id)) : nullptr;
      if (!sim) continue;
      // Each participant that resolves is put in the cutscene state, whether or not the player's
      // view changes below.
      sim->SetState(STATE_CUTSCENE, true);
      sim->PlayerEnterCutscene();
    }
    if (cl_OrvelCameraCtrl* ctrl = CameraCtrl()) {
      auto* room = yarvo::DynamicCast<cl_Room>(ctrl->GetRoom());
      cl_Building* building = room ? room->GetBuilding() : nullptr;
      // The view switches only if the room the camera controller is in belongs to a building whose
      // cutscene is this one. A scene elsewhere leaves the view alone.
      if (building && BuildingCutscene(building) == this) ctrl->EnterCutscene(this);
    }
    return;
  }
  // Taking the camera away does nothing unless it is active, so a repeated call does not run
  // "OnCameraDisable" again.
  if (!m_spCamera || !m_spCamera->IsActive()) return;
  // The script is told while the camera is still set and active, so it can still reach it through
  // GetCamera.
  CallUnscheduled("OnCameraDisable");
  // This reference keeps the camera alive after m_spCamera is cleared, for the comparison with the
  // mode's camera at the end.
  cl_SmartPointer<cl_CutsceneCamera> const shown = m_spCamera;
  shown->SetActive(false);
  // The camera leaves the cutscene before the mode lets it go: the mode then finds no cutscene to
  // tell a second time.
  m_spCamera = nullptr;
  cl_OrvelCameraCtrl* ctrl = CameraCtrl();
  auto* mode = ctrl ? yarvo::DynamicCast<cl_CutsceneCameraMode>(
                          ctrl->GetChildAt(cl_OrvelCameraCtrl::CAMMODE_CUTSCENE))
                    : nullptr;
  // A mode that shows another cutscene's camera keeps it.
  if (mode && mode->GetActiveCutsceneCamera() == shown) mode->SetCutsceneCamera(nullptr);
}

cl_CutsceneCamera* cl_Cutscene::GetCamera() const { return m_spCamera; }

bool cl_Cutscene::HasActiveCutsceneCamera() const { return m_spCamera && m_spCamera->IsActive(); }

// ---- dialog answers

bool cl_Cutscene::NotifyUserInput(char const* /*alias*/, char const* /*filter*/,
                                  playcore::cl_Measure* /*measure*/, unsigned int& uniqueID) {
  shellkit::cl_LuaScriptMgr* scripts = ScriptManager();
  shellkit::cl_LuaScript* running = scripts ? scripts->GetRunningLuaScript() : nullptr;
  // The waiter is the Lua script running at this moment, so a call from outside a script registers
  // nothing and leaves uniqueID untouched.
  if (!running) return false;
  // With the counter at 4 this waiter gets 5 and the counter then becomes 5. The counter is saved,
  // so numbering continues after a load.
  uniqueID = m_InputCounter + 1;
  m_InputWaiters.push_back({running, uniqueID});
  ++m_InputCounter;
  return true;
}

bool cl_Cutscene::CheckUserInputReceiver(unsigned int uniqueID) {
  return std::any_of(
      m_InputWaiters.begin(), m_InputWaiters.end(),
      [uniqueID](st_InputWaiter const& waiter) { return waiter.m_Receiver == uniqueID; });
}

bool cl_Cutscene::SetUserInput(playcore::cl_SimUserInputCommand& command) {
  auto found =
      std::find_if(m_InputWaiters.begin(), m_InputWaiters.end(), [&](st_InputWaiter const& waiter) {
        return waiter.m_Receiver == command.GetMeasureUniqueID();
      });
  // An answer is accepted once: its waiter is removed below, so a second command with the same
  // number finds none.
  if (found == m_InputWaiters.end()) return false;
  playcore::cl_MessageAliasDataHolder* answer = command.GetDataHolder();
  if (!answer) return false;
  // The answer is copied into the shared data before the script is woken, so the script finds it
  // there when it continues.
  if (playcore::cl_AliasDataHolder* holder = GetAliasDataHolder()) holder->Clone(answer);
  if (cl_SmartPointer<shellkit::cl_LuaScript> script = found->m_spScript) {
    if (!script->SignalMessage("WaitForGUI")) script->Sleep(0.0f);
  }
  // The last waiter takes the place of the one answered.
  *found = m_InputWaiters.back();
  m_InputWaiters.pop_back();
  return true;
}

// ---- the simulation

bool cl_Cutscene::ProcessDirectCommand(playcore::cl_Command& command) {
  if (auto* scheduled = yarvo::DynamicCast<cl_ScheduleCommand>(&command)) {
    // The scheduled event's name is used as the name of the script function to start.
    if (scheduled->m_pEvent) CallScheduled(scheduled->m_pEvent->m_Name);
  }
  return true;
}

bool cl_Cutscene::ProcessPhysicsEvent(float time, float elapsed) {
  // Counts down to about zero and then stops; the last step may go below it. From 0.03 with 0.05
  // elapsed it ends at -0.02 and stays there.
  if (m_fMeasureLockTime > 0.001f) m_fMeasureLockTime -= elapsed;
  return cl_OrvelObject::ProcessPhysicsEvent(time, elapsed);
}

bool cl_Cutscene::CleanUp() {
  // The script's own "CleanUp" runs first, while participants, camera and lent contexts are still
  // in place for it to use.
  CallUnscheduled("CleanUp");
  cl_OrvelWorld* world = GetOrvelWorld();
  for (int32_t id : m_Participants) {
    auto* sim = world ? yarvo::DynamicCast<cl_Sim>(world->GetOrvelObjectByID(id)) : nullptr;
    // Only a sim that still points here is released; one that now belongs to another cutscene
    // keeps its pointer.
    if (sim && sim->GetCutscene() == this) sim->SetCutscene(nullptr);
  }
  for (auto const& lent : m_LentContexts) {
    cl_SmartPointer<playcore::cl_ScriptRunContext> context = lent.Get();
    // The context may have gone, or have left its parent, since it was lent; then there is nothing
    // to take out.
    if (!context || !context->GetParent()) continue;
    context->SetGfx(nullptr);
    context->GetParent()->RemoveChild(*context);
  }
  m_LentContexts.clear();
  // This can call "OnCameraDisable" in the script, so it comes before the base class cleans up and
  // the scripts are stopped.
  SetCamera(nullptr);
  cl_OrvelObject::CleanUp();
  for (st_InputWaiter& waiter : m_InputWaiters) {
    if (waiter.m_spScript) waiter.m_spScript->Stop();
  }
  for (auto const& script : m_StartedScripts) {
    if (script) script->Stop();
  }
  m_InputWaiters.clear();
  m_StartedScripts.clear();
  m_Participants.clear();
  return true;
}

// ---- savegame

bool cl_Cutscene::CollectObjects(kernel::cl_SerializeStream& stream) {
  // Covers the same objects that Save writes links to: waiting scripts, started scripts, camera
  // and lent contexts. Participants are saved as plain IDs and need no collecting.
  if (!cl_OrvelObject::CollectObjects(stream)) return false;
  for (st_InputWaiter const& waiter : m_InputWaiters) {
    if (waiter.m_spScript) waiter.m_spScript->CollectObjects(stream);
  }
  for (auto const& script : m_StartedScripts) {
    if (script) script->CollectObjects(stream);
  }
  if (m_spCamera) m_spCamera->CollectObjects(stream);
  for (auto const& context : m_LentContexts) {
    if (playcore::cl_ScriptRunContext* lent = context.Get()) lent->CollectObjects(stream);
  }
  return true;
}

bool cl_Cutscene::Save(kernel::cl_SerializeStream& stream) {
  // The order here is the record format: Load reads the same sequence. Each list is preceded by
  // its count, and a new field belongs at the end under a new version.
  if (!cl_OrvelObject::Save(stream)) return false;
  stream << m_ScriptFile << kernel::cl_String(GetName() ? GetName() : "") << m_Folder
         << m_InputCounter;
  stream << static_cast<uint32_t>(m_InputWaiters.size());
  for (st_InputWaiter const& waiter : m_InputWaiters) {
    stream.WriteLinkID(waiter.m_spScript.Get());
    stream << waiter.m_Receiver;
  }
  stream << static_cast<uint32_t>(m_StartedScripts.size());
  for (auto const& script : m_StartedScripts) stream.WriteLinkID(script.Get());
  stream.WriteLinkID(m_spCamera.Get());
  stream << static_cast<uint32_t>(m_Participants.size());
  for (int32_t id : m_Participants) stream << static_cast<int>(id);
  stream << m_fMeasureLockTime;
  stream << static_cast<uint32_t>(m_LentContexts.size());
  for (auto const& context : m_LentContexts) stream.WriteLinkID(context.Get());
  return true;
}

bool cl_Cutscene::Load(kernel::cl_SerializeStream& stream) {
  // Cleared first, so that after a failed or refused load LinkObjects asks for no links on behalf
  // of this class.
  m_Loaded = st_LoadedLinks();
  unsigned const version = stream.GetClassVersion(m_cs);
  if (version > kRecordVersion) {
    services::cl_LogSystem::GetInstance()->LogError(
        "#E cl_Cutscene::Load : record version %u is newer than this game's %u", version,
        kRecordVersion);
    return false;
  }
  if (!cl_OrvelObject::Load(stream)) return false;
  kernel::cl_String script, name, folder;
  int32_t counter = 0;
  if (!record::ReadText(stream, script, kMaxTextBytes) ||
      !record::ReadText(stream, name, kMaxTextBytes) ||
      !record::ReadText(stream, folder, kMaxTextBytes) || !record::ReadInt(stream, counter)) {
    return false;
  }
  st_LoadedLinks links;
  std::vector<uint32_t> receivers;
  // Each waiter is a link and a receiver number.
  links.m_Waiters = ReadCount(stream, 8);
  // The 8 is 4 bytes for the link and 4 for the number, so three waiters need 24 bytes.
  if (links.m_Waiters < 0) return false;
  for (int i = 0; i < links.m_Waiters; ++i) {
    int32_t receiver = 0;
    if (!record::ReadLink(stream) || !record::ReadInt(stream, receiver)) return false;
    receivers.push_back(static_cast<uint32_t>(receiver));
  }
  // Started scripts from version 2, the camera from 3.
  if (version >= 2) {
    links.m_Started = ReadCount(stream, 4);
    if (links.m_Started < 0) return false;
    for (int i = 0; i < links.m_Started; ++i) {
      if (!record::ReadLink(stream)) return false;
    }
  }
  if (version >= 3) {
    if (!record::ReadLink(stream)) return false;
    links.m_Camera = true;
  }
  // Fields that an older record lacks keep their present values: the participants below version 4,
  // the lock time below version 6.
  std::vector<int32_t> participants = m_Participants;
  float lockTime = m_fMeasureLockTime;
  if (version == 4) {
    // Version 4 kept the sims themselves as links, and nothing after them.
    links.m_DroppedSims = ReadCount(stream, 4);
    if (links.m_DroppedSims < 0) return false;
    for (int i = 0; i < links.m_DroppedSims; ++i) {
      if (!record::ReadLink(stream)) return false;
    }
    participants.clear();
  } else if (version >= 5) {
    int const count = ReadCount(stream, 4);
    if (count < 0) return false;
    participants.assign(static_cast<size_t>(count), 0);
    for (int32_t& id : participants) {
      if (!record::ReadInt(stream, id)) return false;
    }
    if (version >= 6 && !record::ReadFloat(stream, lockTime)) return false;
    if (version >= 7) {
      links.m_Contexts = ReadCount(stream, 4);
      if (links.m_Contexts < 0) return false;
      for (int i = 0; i < links.m_Contexts; ++i) {
        if (!record::ReadLink(stream)) return false;
      }
    }
  }

  // The whole record has read: take it. The links' objects come in LinkObjects.
  m_ScriptFile = script;
  SetName(name.GetBuffer() ? name.GetBuffer() : "");
  m_Folder = folder;
  m_InputCounter = static_cast<uint32_t>(counter);
  m_InputWaiters.clear();
  // The scripts are still null here; LinkObjects fills them in by index, so the list must keep
  // this order until then.
  for (uint32_t receiver : receivers) m_InputWaiters.push_back({nullptr, receiver});
  if (version >= 2) m_StartedScripts.assign(static_cast<size_t>(links.m_Started), nullptr);
  m_Participants = std::move(participants);
  m_fMeasureLockTime = lockTime;
  if (version >= 7) m_LentContexts.assign(static_cast<size_t>(links.m_Contexts), {});
  m_Loaded = links;
  return true;
}

bool cl_Cutscene::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::LinkObjects(stream)) return false;
  st_LoadedLinks const links = m_Loaded;
  // The counts are used up at once, so a second call takes no links from the stream.
  m_Loaded = st_LoadedLinks();
  for (int i = 0; i < links.m_Waiters; ++i) {
    // The link is taken before the size check: each one read by Load must be consumed, or all
    // later ones would shift. With two waiters, one started script and a camera, the third call
    // gives the script and the fourth the camera. An object of another type becomes null.
    auto* script = yarvo::DynamicCast<shellkit::cl_LuaScript>(stream.LinkSerializeable());
    if (static_cast<size_t>(i) < m_InputWaiters.size())
      m_InputWaiters[static_cast<size_t>(i)].m_spScript = script;
  }
  for (int i = 0; i < links.m_Started; ++i) {
    auto* script = yarvo::DynamicCast<shellkit::cl_LuaScript>(stream.LinkSerializeable());
    if (static_cast<size_t>(i) < m_StartedScripts.size())
      m_StartedScripts[static_cast<size_t>(i)] = script;
  }
  if (links.m_Camera)
    m_spCamera = yarvo::DynamicCast<cl_CutsceneCamera>(stream.LinkSerializeable());
  // A version-4 record's sims are not kept.
  for (int i = 0; i < links.m_DroppedSims; ++i) stream.LinkSerializeable();
  for (int i = 0; i < links.m_Contexts; ++i) {
    auto* context = yarvo::DynamicCast<playcore::cl_ScriptRunContext>(stream.LinkSerializeable());
    if (static_cast<size_t>(i) < m_LentContexts.size())
      m_LentContexts[static_cast<size_t>(i)] = context;
  }
  return true;
}

bool cl_Cutscene::MayBeAnsweredBy(cl_CommandSender const& sender) const {
  // Owning one participant is enough; a cutscene without participants can be answered by nobody.
  return std::any_of(m_Participants.begin(), m_Participants.end(),
                     [&sender](int32_t id) { return sender.Owns(id); });
}

}  // namespace yarvo::orvelgameobjects
