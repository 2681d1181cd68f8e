/*
 * Runs a simulation for the game: it holds the world and a dispatcher, which is a relay, a server
 * or a client depending on the session type. With dispatching on, commands go to the dispatcher
 * and come back bundled in frame commands. ProcessFrameCommand queues such a frame and posts an
 * event; PhysicsFrame then finds the frame by its time, runs its commands and updates the world.
 * Idle gives the dispatcher its time, which needs a successful Init. Clock and frame number are
 * saved with the world and taken over again when a loaded one is attached.
 */
#include "playcore/SimulationController.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "kernel/Ascii.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "kernel/FileName.h"
#include "kernel/SerializeStream.h"
#include "os/FloatMode.h"
#include "playcore/CommandClient.h"
#include "playcore/CommandRelay.h"
#include "playcore/CommandServer.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "playcore/PathSegmentCaretaker.h"
#include "playcore/SimCommand.h"
#include "playcore/SimFrameCommand.h"
#include "playcore/SimWorld.h"
#include "services/Date.h"
#include "services/FileSerializeStream.h"
#include "services/Network.h"
#include "services/SyncLogger.h"
#include "shellkit/LuaScriptMgr.h"
#include "Wire.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_SimulationController, cl_GameModule, 0)

namespace {

constexpr char const* kSyncFile = "SourceCode\\Simulation\\SimulationController";
constexpr char const* kNoSessionType =
    "#E cl_SimulationController : No 'SessionType'-Property found 'HOST', 'CLIENT' or 'LOCALHOST' "
    "expected.";
constexpr char const* kSaveFolder = "savegames/";
// The next frame's ID, carried by a saved world only: set for the save and taken off again, and
// taken off a loaded world when it is attached.
constexpr char const* kNextFrameProperty = "NextFrameID";

}  // namespace

// These settings belong to the session and travel with the world. Their order matters, as
// m_SessionValues holds the values under the same indexes.
std::vector<cl_SimulationController::st_SessionSetting> const&
cl_SimulationController::GetSessionSettings() {
  static std::vector<st_SessionSetting> const settings = {
      {"GUI", "UseMeasureRequirements", 1},
      {"DEBUG", "OnlyUseGUIMeasures", 0},
      {"GAME", "UseBehaviors", 1},
      {"GAME", "MaxNavMeshCells", cl_PathSegmentCaretaker::ms_iDefaultMaxCells},
  };
  return settings;
}

// Builds the property name under which a world carries a setting: "GAME" and "UseBehaviors" give
// "Session:GAME/UseBehaviors". Null counts as empty text.
std::string cl_SimulationController::SessionPropertyName(char const* section, char const* key) {
  return std::string("Session:") + (section ? section : "") + "/" + (key ? key : "");
}

// Measures ask for these at every start, and each question built the name again.
kernel::cl_PropertyID const* cl_SimulationController::ListedSessionProperty(char const* section,
                                                                            char const* key) {
  struct st_Listed {
    st_SessionSetting const* m_pSetting;
    kernel::cl_PropertyID const* m_pID;
  };
  // Built once, on the first call. The pointers to the settings stay valid because the vector in
  // GetSessionSettings is static and constant.
  static std::vector<st_Listed> const listed = [] {
    std::vector<st_Listed> out;
    for (auto const& setting : cl_SimulationController::GetSessionSettings()) {
      std::string const name =
          cl_SimulationController::SessionPropertyName(setting.m_Section, setting.m_Key);
      out.push_back({&setting, kernel::cl_PropertyIDFactory::Intern(name.c_str())});
    }
    return out;
  }();
  if (!section || !key) return nullptr;
  for (st_Listed const& entry : listed) {
    if (std::strcmp(entry.m_pSetting->m_Key, key) == 0 &&
        std::strcmp(entry.m_pSetting->m_Section, section) == 0)
      return entry.m_pID;
  }
  return nullptr;
}

int cl_SimulationController::GetSessionValue(cl_SimWorld const* world,
                                             kernel::cl_PropertyID const* id, int def) {
  if (!world || !id) return def;
  int value = def;
  return world->GetValueInt(id, value) ? value : def;
}

int cl_SimulationController::GetSessionValue(cl_SimWorld const* world, char const* section,
                                             char const* key, int def) {
  if (!world) return def;
  int value = def;
  // A listed setting is read by its interned ID; any other section and key still work, at the cost
  // of building the name.
  kernel::cl_PropertyID const* id = ListedSessionProperty(section, key);
  bool const found = id ? world->GetValueInt(id, value)
                        : world->GetValueInt(SessionPropertyName(section, key).c_str(), value);
  return found ? value : def;
}

cl_SimulationController::cl_SimulationController() {
  SetValueString("WorldFileName", "");
  SetValueString("SaveFileName", "");
  SetValueInt("WorldReady", 0);
  SetStdEvent(cl_PhysicsFrameEvent::m_cs, 8);
  SetStdEvent(cl_IdleEvent::m_cs, 16);
  SetStdEvent(cl_SaveGameEvent::m_cs, 0);
}

cl_SimulationController::~cl_SimulationController() {
  if (m_spDispatcher) m_spDispatcher->Remove();
}

// Picks the dispatcher by session type, notes the session's settings and starts the dispatcher
// with the frame length. The dispatcher is put into the tree before its own Init runs, and if that
// fails it is taken out again.
bool cl_SimulationController::Init(i_Game* game) {
  cl_GameModule::Init(game);
  kernel::cl_String type;
  if (!game || !game->GetValueString("SessionType", type)) {
    wire::Log().LogError("%s", kNoSessionType);
    return false;
  }
  bool const useSync = game->GetSettingInt("NETWORK", "UseSyncLogger", 0) > 0;
  m_SessionType = type;
  cl_SmartPointer<cl_CommandDispatcher> dispatcher;
  char const* name = type.GetBuffer() ? type.GetBuffer() : "";
  if (std::strcmp(name, "LOCALHOST") == 0) {
    dispatcher = new cl_CommandRelay();
    // A local game has no peers to compare with, so the log stays off whatever UseSyncLogger says.
    services::cl_SyncLogger::SetGlobalActive(false);
  } else if (std::strcmp(name, "HOST") == 0) {
    dispatcher = cl_CommandServer::CreateHost().Get();
    services::cl_SyncLogger::SetGlobalActive(useSync);
  } else if (std::strcmp(name, "CLIENT") == 0) {
    dispatcher = new cl_CommandClient();
    services::cl_SyncLogger::SetGlobalActive(useSync);
  }
  services::cl_SystemDate const now;
  // Packs the date into one number and the time into another, with 8 bits for each smaller field.
  // Hour 14, minute 30 and second 5 give (14 * 256 + 30) * 256 + 5 = 925189. SaveWorld writes both
  // into the savegame header.
  m_SessionMajorID =
      static_cast<unsigned>(((now.GetYear() * 256) + now.GetMonth()) * 256 + now.GetDay());
  m_SessionMinorID =
      static_cast<unsigned>(((now.GetHour() * 256) + now.GetMinute()) * 256 + now.GetSecond());
  if (!dispatcher) {
    wire::Log().LogError("%s", kNoSessionType);
    return false;
  }
  // The host's settings become the session's; a world that brings its own keeps those.
  m_SessionValues.clear();
  for (st_SessionSetting const& setting : GetSessionSettings()) {
    m_SessionValues.push_back(
        game->GetSettingInt(setting.m_Section, setting.m_Key, setting.m_Default));
  }
  ReplaceDispatcher(dispatcher);
  float frameLength = 0.1f;
  if (!game->GetValueFloat("SimulationFrameLength", frameLength)) {
    wire::Log().LogWarning(
        "#W cl_SimulationController : No 'SimulationFrameLength' found, using default.");
    frameLength = 0.1f;
  }
  m_PendingFrames.clear();
  if (!m_spDispatcher->Init(this, frameLength)) {
    // A host or client without its network session cannot run; the module stays without one.
    wire::Log().LogError("#E cl_SimulationController : the %s dispatcher cannot start", name);
    ReplaceDispatcher(nullptr);
    return false;
  }
  return true;
}

// Takes the old dispatcher out of the tree before the new one is named, so that two children are
// not called "Dispatcher" at once. Null only removes the old one.
void cl_SimulationController::ReplaceDispatcher(cl_CommandDispatcher* dispatcher) {
  if (m_spDispatcher) m_spDispatcher->Remove();
  m_spDispatcher = dispatcher;
  if (m_spDispatcher) {
    m_spDispatcher->SetName("Dispatcher");
    AddChild(*m_spDispatcher);
  }
}

bool cl_SimulationController::Exit() {
  cl_GameModule::Exit();
  DeleteWorld();
  return true;
}

// Starts the clock at 0 and drops frames from before. Posted events and queued frames have to go
// together, since an event without its frame finds nothing to run in PhysicsFrame.
bool cl_SimulationController::Enable(int priority) {
  if (!cl_GameModule::Enable(priority)) return false;
  if (m_spWorld) {
    m_spWorld->SetTimeIndex(0.0f);
    SetSimulationTime(0.0f);
  }
  if (GetGame()) GetGame()->RemovePendingEvents(cl_PhysicsFrameEvent::m_cs);
  m_PendingFrames.clear();
  return true;
}

EventReturnType cl_SimulationController::ProcessEvent(i_GameEvent& event) {
  if (event.GetCreateStruct() == &cl_SaveGameEvent::m_cs) {
    SaveWorld(static_cast<cl_SaveGameEvent&>(event));
    return EVENT_NOT_HANDLED;
  }
  return cl_GameModule::ProcessEvent(event);
}

EventReturnType cl_SimulationController::Idle(float elapsed) {
  // Init failed or never ran: there is nothing to drive.
  if (!m_spDispatcher) return EVENT_NOT_HANDLED;
  // A long pause counts as one second at most: 2.5 becomes 1.0. FixedFrameRate replaces the
  // measured time, so at a rate of 25 each call counts 0.04 seconds, however long it took. The
  // simulation speed scales the first argument to Frame; the second stays unscaled.
  float dt = std::min(elapsed, 1.0f);
  float rate = 0.0f;
  if (GetValueFloat("FixedFrameRate", rate) && rate > 0.001f) dt = 1.0f / rate;
  m_spDispatcher->Frame(dt * m_SimulationSpeed, dt);
  return EVENT_NOT_HANDLED;
}

namespace {
// A frame's commands and the world's update are the simulation step, whoever delivers the frame:
// the scripts they run may change the world (and draw from its generator). The step ends with
// the scripts' manager that began it, if that one still stands.
struct st_SimulationStep {
  st_SimulationStep() : m_pScripts(shellkit::cl_LuaScriptMgr::PeekInstance()) {
    if (m_pScripts) m_pScripts->EnterSimulation();
  }
  ~st_SimulationStep() {
    if (m_pScripts && m_pScripts == shellkit::cl_LuaScriptMgr::PeekInstance())
      m_pScripts->LeaveSimulation();
  }
  // A copy would call LeaveSimulation a second time for one EnterSimulation.
  st_SimulationStep(st_SimulationStep const&) = delete;
  st_SimulationStep& operator=(st_SimulationStep const&) = delete;
  shellkit::cl_LuaScriptMgr* m_pScripts;
};
}  // namespace

EventReturnType cl_SimulationController::PhysicsFrame(float time, float length) {
  // Every peer computes the frame with the same floating-point behaviour.
  platform::os::SetSimulationFloatMode();
  // The frame is looked up by its time, as this method is given only time and length. The
  // tolerance of a millionth allows for rounding and is far below the default frame length of 0.1.
  auto found = m_PendingFrames.end();
  for (auto it = m_PendingFrames.begin(); it != m_PendingFrames.end(); ++it) {
    float const gap = (*it)->GetFrameTime() - time;
    if (gap < 0.000001f && gap > -0.000001f) {
      found = it;
      break;
    }
  }
  if (found == m_PendingFrames.end()) {
    // A replay drives the world with its recorded frames alone: with the dispatching off every
    // command already reached the world as it came, and no frame command will follow.
    if (!m_CommandDispatching && m_spWorld) {
      st_SimulationStep const step;
      m_spWorld->ProcessUpdate(time, length);
      return EVENT_NOT_HANDLED;
    }
    wire::Log().LogWarning("@network : no fitting frame command found %f",
                           static_cast<double>(time));
    return EVENT_NOT_HANDLED;
  }
  cl_SmartPointer<cl_SimFrameCommand> frame = *found;
  st_SimulationStep const step;
  services::cl_SyncLogger* sync = services::cl_SyncLogger::GetInstance();
  bool const recording = sync->IsActive();
  if (recording) {
    sync->AddLog(23, frame->GetFrameID(), kSyncFile, 182);
    // The log gets the bit pattern of the float, so that even the smallest difference between
    // peers shows: 1.0f is logged as 1065353216.
    sync->AddLog(23, std::bit_cast<int>(time), kSyncFile, 183);
    sync->AddLog(23, std::bit_cast<int>(length), kSyncFile, 184);
  }
  for (auto& command : frame->GetCommands()) {
    if (recording) sync->AddLog(321, 13, kSyncFile, 195);
    if (command && m_spWorld) m_spWorld->ProcessCommand(*command);
  }
  *found = m_PendingFrames.back();
  // The last frame has moved into the freed place, so m_PendingFrames keeps no order; the search
  // by time needs none. The local smart pointer still holds the frame that was taken out.
  m_PendingFrames.pop_back();
  // Set before the update, so that a save from here on names the frame after this one as the next
  // to run.
  m_NextFrameToRun = frame->GetFrameID() + 1;
  if (m_spWorld) m_spWorld->ProcessUpdate(time, length);
  return EVENT_NOT_HANDLED;
}

CommandReturnType cl_SimulationController::ProcessCommand(cl_Command& command) {
  auto* simCommand = yarvo::DynamicCast<cl_SimCommand>(&command);
  if (!simCommand) return COMMAND_NOT_HANDLED;
  ProcessCommand(*simCommand);
  return COMMAND_CONSUMED;
}

// With dispatching on, the dispatcher gets the command, and the world sees it later as part of a
// frame. With it off, the command acts on the world at once. The local smart pointer holds the
// command for the length of the call, so a caller may pass one that nobody else owns.
bool cl_SimulationController::ProcessCommand(cl_SimCommand& command) {
  cl_SmartPointer<cl_SimCommand> held = &command;
  if (m_CommandDispatching)
    return m_spDispatcher ? m_spDispatcher->DispatchCommand(command) : false;
  return m_spWorld ? m_spWorld->ProcessCommand(command) : false;
}

bool cl_SimulationController::ProcessFrameCommand(cl_SimFrameCommand& frame) {
  cl_SmartPointer<cl_SimFrameCommand> held = &frame;
  if (!m_spWorld) return false;
  // Queued before the event is posted, since PhysicsFrame looks for the frame in this list.
  // m_SimulationTime moves on here with the queueing, not when the world runs the frame.
  m_PendingFrames.emplace_back(&frame);
  if (GetGame())
    GetGame()->DispatchEvent(
        *new cl_PhysicsFrameEvent(this, frame.GetFrameTime(), frame.GetFrameLength()));
  m_SimulationTime += frame.GetFrameLength();
  return false;
}

bool cl_SimulationController::DispatchNetEvent(i_GameEvent& event) {
  cl_SmartPointer<i_GameEvent> held = &event;
  if (!m_spDispatcher) return false;
  return m_spDispatcher->DispatchNetEvent(event);
}

cl_SimulationController::en_Status cl_SimulationController::GetStatus() {
  return m_spDispatcher ? m_spDispatcher->GetStatus() : cl_CommandDispatcher::EN_STATUS_INIT;
}

int cl_SimulationController::GetWaitingForPeerID() {
  if (!m_spDispatcher || m_spDispatcher->GetStatus() != cl_CommandDispatcher::EN_STATUS_WAITING)
    return 0;
  return static_cast<int>(m_spDispatcher->GetStatusContext());
}

void cl_SimulationController::SetSimulationTime(float time) {
  m_SimulationTime = time;
  if (m_spDispatcher) m_spDispatcher->SetSimulationTime(time);
}

// ---- the world

void cl_SimulationController::ApplySessionValues(cl_SimWorld& world) {
  auto const& settings = GetSessionSettings();
  if (m_SessionValues.size() != settings.size()) {
    m_SessionValues.clear();
    for (st_SessionSetting const& setting : settings) m_SessionValues.push_back(setting.m_Default);
  }
  // A value the world brings wins and is remembered. If a loaded world carries UseBehaviors as 0,
  // m_SessionValues[2] becomes 0, and the next new world gets 0 as well unless Init has run in
  // between.
  for (size_t i = 0; i < settings.size(); ++i) {
    std::string const name = SessionPropertyName(settings[i].m_Section, settings[i].m_Key);
    int carried = 0;
    if (world.GetValueInt(name.c_str(), carried)) {
      m_SessionValues[i] = carried;
    } else {
      world.SetValueInt(name.c_str(), m_SessionValues[i]);
    }
  }
}

// The old world has to go first, since both use the node name "\World" and DeleteWorld clears
// WorldReady. Session values and clock are settled before the new world is registered, so whoever
// finds it there sees them in place.
bool cl_SimulationController::AttachWorld(cl_SimWorld& world) {
  cl_SmartPointer<cl_SimWorld> held = &world;
  DeleteWorld();
  m_spWorld = &world;
  world.SetSimCtrl(this);
  SetValueInt("WorldReady", 1);
  ApplySessionValues(world);
  TakeWorldClock(world);
  kernel::cl_Core::GetInstance()->RegisterNode(world, "\\World");
  world.InitPhysicsData();
  return true;
}

void cl_SimulationController::TakeWorldClock(cl_SimWorld& world) {
  int nextFrame = 0;
  bool const saved =
      world.GetProperty(kNextFrameProperty) && world.GetValueInt(kNextFrameProperty, nextFrame);
  if (world.GetProperty(kNextFrameProperty)) world.RemoveProperty(kNextFrameProperty);
  // A new world's clock stands at 0: the controller's stays as Enable left it.
  if (!saved && world.GetTimeIndex() == 0.0f) return;
  // A world with a time but no saved frame number still sets the clocks; the dispatcher's
  // numbering then stays as it is.
  SetSimulationTime(world.GetTimeIndex());
  if (m_spDispatcher && saved && nextFrame >= 0) m_spDispatcher->SetNextFrameID(nextFrame);
  // With -1, SaveWorld takes the next frame number from the dispatcher until PhysicsFrame has run
  // a frame.
  m_NextFrameToRun = -1;
}

bool cl_SimulationController::CreateWorld() {
  DeleteWorld();
  cl_SmartPointer<cl_SimWorld> world = new cl_SimWorld();
  world->Init();
  AttachWorld(*world);
  return true;
}

// Unregisters "\World" only if that name still stands for this world. Exit runs before the
// controller is taken from the world, so objects that clean up can still reach it. Queued frames
// go too, as they were meant for this world. Without a world the result is false.
bool cl_SimulationController::DeleteWorld() {
  if (kernel::cl_Core* core = kernel::cl_Core::PeekInstance()) {
    if (m_spWorld && core->FindNode("\\World") == m_spWorld.Get()) core->UnregisterNode("\\World");
  }
  if (!m_spWorld) return false;
  m_spWorld->Exit();
  m_spWorld->SetSimCtrl(nullptr);
  m_spWorld = nullptr;
  SetValueInt("WorldReady", 0);
  m_PendingFrames.clear();
  return true;
}

// Acts only if this peer is the new host and has been a client so far; otherwise the dispatcher
// stays as it is.
bool cl_SimulationController::ChangeSimulationHost(services::i_Peer& newHost) {
  if (!newHost.IsLocal()) return true;
  if (!yarvo::DynamicCast<cl_CommandClient>(m_spDispatcher.Get())) return true;
  // Its world parted from the others' for good: it must not lead them.
  if (m_spDispatcher->GetStatus() == cl_CommandDispatcher::EN_STATUS_STOPPED) {
    wire::Log().LogError(
        "#E cl_SimulationController : this peer stopped after a fatal difference and does not take "
        "over as host");
    return true;
  }
  cl_SmartPointer<cl_CommandServer> server = cl_CommandServer::CreateHost();
  // The server carries on with the client's clocks, queue and frame numbers; it gets no Init.
  if (!server->InitFromClient(*m_spDispatcher)) {
    wire::Log().LogError("#E cl_SimulationController : this peer cannot take over as host");
    return true;
  }
  // The client is let go only now, since InitFromClient takes its state from it. A failure above
  // leaves the client in place.
  ReplaceDispatcher(server);
  return true;
}

bool cl_SimulationController::StartCommandLogging(char const* name) {
  if (!name) return false;
  std::string base(name);
  // Cuts the name at its first dot: "demo.v2" gives "demo", and with it savegames/demo.snp for the
  // world and demo.rec for the commands.
  base = base.substr(0, base.find('.'));
  if (!kernel::IsPlainFileName(base)) {
    wire::Log().LogError(
        "@subsystem SimulationController: the recording name is no plain file name; refused");
    return false;
  }
  cl_SmartPointer<cl_SaveGameEvent> snapshot = new cl_SaveGameEvent();
  snapshot->m_spHeader = new kernel::cl_PropertyHolder();
  snapshot->m_spHeader->SetValueInt("RECORD", 1);
  snapshot->m_FileName = (kSaveFolder + base + ".snp").c_str();
  // The snapshot is asked for before the command store is set, so that the recording has a world
  // to start from.
  if (GetGame()) GetGame()->DispatchEvent(*snapshot);
  if (m_spDispatcher) m_spDispatcher->SetCommandStore((base + ".rec").c_str());
  return true;
}

void cl_SimulationController::SaveWorld(cl_SaveGameEvent& event) {
  if (!m_spWorld) {
    event.m_Error = "@LKeine Welt zum speichern gefunden.";
    return;
  }
  // A savegame is written only into the savegame folder of the write root. The file system finds
  // folders without regard to case, so "Savegames/" names the same folder.
  char const* file = event.m_FileName.GetBuffer() ? event.m_FileName.GetBuffer() : "";
  // The prefix has 10 characters, so for "SaveGames/a.sav" the folder matches and "a.sav" is
  // tested as a plain file name. The length is tested first, since a view of 10 characters would
  // reach past the end of a shorter name.
  size_t const folder = std::strlen(kSaveFolder);
  if (std::strlen(file) < folder ||
      !kernel::EqualsNoCase(std::string_view(file, folder), kSaveFolder) ||
      !kernel::IsPlainFileName(file + folder)) {
    wire::Log().LogError(
        "@subsystem SimulationController: a savegame outside the savegame folder is refused");
    event.m_Error = "savegame file name outside the savegame folder";
    return;
  }
  // The header is serialised by itself and set as metadata, apart from the world. Without a header
  // this stays empty and no metadata is set.
  services::cl_MemStream meta;
  if (event.m_spHeader) {
    event.m_spHeader->SetValueInt("SessionMajorID", static_cast<int>(m_SessionMajorID));
    event.m_spHeader->SetValueInt("SessionMinorID", static_cast<int>(m_SessionMinorID));
    event.m_spHeader->SetValueString("SessionType", GetSessionType());
    kernel::cl_SerializeStream header;
    header.AddSerializeable(*event.m_spHeader);
    header.Save(meta);
  }
  services::cl_SyncLogger* sync = services::cl_SyncLogger::GetInstance();
  sync->SetActive(services::cl_SyncLogger::IsGlobalActive());
  services::cl_FileSerializeStream out;
  if (meta.GetSize() > 0) out.SetMetaData(meta.GetData(), static_cast<unsigned>(meta.GetSize()));
  out.AddSerializeable(*m_spWorld);
  out.SetSerializeFlags(kernel::EN_SERIALIZE_SAVEGAME);
  // The frame the world has reached travels with it, so that the game loaded from it numbers
  // its frames on as the game never saved does (the sync log holds the frame IDs).
  if (m_spDispatcher)
    m_spWorld->SetValueInt(kNextFrameProperty, m_NextFrameToRun >= 0
                                                   ? m_NextFrameToRun
                                                   : m_spDispatcher->GetNextFrameID());
  bool const saved = out.Save(file, kernel::EN_SERIALIZE_SAVEGAME);
  // Taken off whether or not the save worked, since the running world moves on and the number
  // would soon be out of date.
  if (m_spWorld->GetProperty(kNextFrameProperty)) m_spWorld->RemoveProperty(kNextFrameProperty);
  if (!saved) {
    char const* error = out.GetLastError();
    event.m_Error = error ? error : "";
    return;
  }
  sync->SetActive(false);
  event.m_Error = "";
}

}  // namespace yarvo::playcore
