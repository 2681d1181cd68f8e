// The world session: set-up of a loaded or new world when the module is enabled, and the
// autosave once a game round.
#include "orvelii/WorldSessionController.h"

#include <bit>
#include <ctime>

#include "kernel/Ascii.h"
#include "kernel/Core.h"
#include "kernel/FileName.h"
#include "kernel/Thread.h"
#include "kernel/UnicodeString.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/WorldPrepare.h"
#include "orvelii/AutoInputController.h"
#include "orvelii/CutsceneController.h"
#include "orvelii/GameRunController.h"
#include "orvelii/GeneralInputController.h"
#include "os/FloatMode.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "playcore/SimulationController.h"
#include "playcore/TextSystem.h"
#include "services/FileSystem.h"
#include "services/Log.h"
#include "services/SyncLogger.h"
#include "services/Variant.h"
#include "shellkit/LuaScriptMgr.h"

namespace yarvo::orvelii {

// Sets up the session when the module is enabled and saves the world as its rounds pass. Enable
// clears out the old simulation controller and its pending frames, picks the seed and attaches a
// new controller; it then tries a savegame and, without one or when loading fails, starts a new
// game. Both start methods attach the camera and note the current round in m_LastRound.
// PhysicsFrame compares against that note, and SaveRotated turns a due save into an event for the
// simulation controller.
YARVO_IMPLEMENT_CLASS(cl_WorldSessionController, playcore::cl_GameModule, 0)

namespace {

using kernel::cl_String;
using orvelgameobjects::cl_OrvelWorld;
using playcore::cl_SimulationController;

constexpr char const* kSyncFile = "Sourcecode\\Controller\\WorldSessionCtrl";
constexpr char const* kSimulationController = "SimulationController";
constexpr char const* kWorldSessionCtrlCameraCtrl = "CameraCtrl";
constexpr char const* kSavegameNameLabel = "@L_INTERFACE_GENERAL_SAVEGAME_+8";

services::cl_LogSystem* WorldSessionCtrlLog() { return services::cl_LogSystem::GetInstance(); }

// A string may have a null buffer; std::string and the %s formats below need a real one.
char const* WorldSessionCtrlTextOf(cl_String const& text) {
  return text.GetBuffer() ? text.GetBuffer() : "";
}

cl_OrvelWorld* WorldSessionCtrlCurrentWorld() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? ::yarvo::DynamicCast<cl_OrvelWorld>(core->FindNode("\\World", false)) : nullptr;
}

// A string property of the module, removed once read; false when it has none.
bool TakeString(kernel::cl_PropertyHolder& holder, char const* name, std::string& out) {
  cl_String value;
  if (!holder.GetValueString(name, value)) return false;
  out = WorldSessionCtrlTextOf(value);
  // Left in place, the property would start the same savegame or campaign again at the next
  // Enable.
  holder.RemoveProperty(name);
  return true;
}

// The run's switch "CutscenePreview=1": the viewing tool joins the session that starts.
void AttachCutscenePreview(playcore::i_Game& game) {
  int preview = 0;
  if (!game.GetValueInt(cl_CutsceneController::kSwitchProperty, preview) || preview < 1) return;
  if (!game.GetModuleByName(cl_CutsceneController::kModuleName))
    game.AttachModule(cl_CutsceneController::kModuleName, "cl_CutsceneController");
  game.EnableModule(cl_CutsceneController::kModuleName, 0);
}

}  // namespace

cl_WorldSessionController::cl_WorldSessionController() {
  SetStdEvent(static_cast<int>(playcore::cl_PhysicsFrameEvent::m_cs), 0);
}

cl_WorldSessionController::~cl_WorldSessionController() {
  if (m_Initialised) Exit();
}

bool cl_WorldSessionController::Init(playcore::i_Game* game) {
  if (m_Initialised) return false;
  cl_GameModule::Init(game);
  SetValueInt("Network", 0);
  m_Initialised = true;
  return true;
}

bool cl_WorldSessionController::Exit() {
  if (!m_Initialised) return false;
  cl_GameModule::Exit();
  m_Initialised = false;
  return true;
}

bool cl_WorldSessionController::Disable() {
  cl_GameModule::Disable();
  // Takes away the camera that AttachCamera added. Without the detach a later session would go on
  // with this one's camera module, since AttachCamera reuses one that is there.
  if (playcore::i_Game* game = GetGame()) {
    game->DisableModule(kWorldSessionCtrlCameraCtrl);
    game->DetachModule(kWorldSessionCtrlCameraCtrl);
  }
  return true;
}

bool cl_WorldSessionController::IsMultiplayer() {
  int multiplayer = 0;
  if (playcore::i_Game* game = GetGame()) game->GetValueInt("_Multiplayer", multiplayer);
  return multiplayer != 0;
}

// ---- the rules

unsigned cl_WorldSessionController::ChooseSeed(bool multiplayer, int worldSeed, bool hasRunSeed,
                                               int runSeed, long long now) {
  // Peers must agree, so multiplayer uses the world's seed alone. A single game takes the run's
  // seed if one is set, even 0, and the clock otherwise: worldSeed 7 and runSeed 42 give 7 in
  // multiplayer and 42 alone.
  if (multiplayer) return static_cast<unsigned>(worldSeed);
  return hasRunSeed ? static_cast<unsigned>(runSeed) : static_cast<unsigned>(now);
}

std::string cl_WorldSessionController::SavegameFileName(std::string const& name) {
  constexpr std::string_view kExtension = ".wld";
  // Upper and lower case are alike here: old.WLD stays, old becomes old.wld. The length test comes
  // first because for a shorter name the unsigned subtraction would wrap and substr would throw.
  bool const ends = name.size() >= kExtension.size() &&
                    kernel::EqualsNoCase(
                        std::string_view(name).substr(name.size() - kExtension.size()), kExtension);
  return ends ? name : name + std::string(kExtension);
}

bool cl_WorldSessionController::SavegamePath(std::string const& name, std::string& path) {
  std::string const file = SavegameFileName(name);
  // The empty name is tested on its own, as it has become .wld by now. On refusal path is left
  // untouched, and StartLoadedGame relies on that to tell which text to log.
  if (name.empty() || !kernel::IsPlainFileName(file)) return false;
  path = std::string(kSaveFolder) + file;
  return true;
}

int cl_WorldSessionController::NamePlayers(kernel::cl_PropertyHolder const& module,
                                           kernel::cl_PropertyHolder& world) {
  // Without a PlayerCnt there is one player. The keys run from PlayerName0 to count - 1, and a
  // missing one gets the default name, so the world has a name for each player.
  int count = 1;
  const_cast<kernel::cl_PropertyHolder&>(module).GetValueInt("PlayerCnt", count);
  world.SetValueInt("PlayerCnt", count);
  for (int i = 0; i < count; ++i) {
    cl_String key;
    key.Format(32, "PlayerName%i", i);
    cl_String name;
    if (!const_cast<kernel::cl_PropertyHolder&>(module).GetValueString(WorldSessionCtrlTextOf(key),
                                                                       name))
      name = kDefaultPlayerName;
    world.SetValueString(WorldSessionCtrlTextOf(key), WorldSessionCtrlTextOf(name));
  }
  return count;
}

std::string cl_WorldSessionController::RotateSavegames(std::string const& base, bool multiplayer) {
  // Two generations are kept. For the base autosave in multiplayer, autosave_MP_0000.wld becomes
  // autosave_MP_0001.wld and the first name is returned for the new file; a first save finds
  // nothing to rename. A failed rename is only logged.
  std::string const pair = base + (multiplayer ? "_MP" : "");
  std::string const newest = pair + "_0000.wld";
  std::string const older = pair + "_0001.wld";
  services::cl_FileSystem* files = services::cl_FileSystem::GetInstance();
  // One rename replaces the older file: no moment without a complete savegame of the pair.
  if (files->Exists(newest.c_str(), services::cl_FileSystem::EN_LOCATION_WRITE) &&
      !files->Rename(newest.c_str(), older.c_str())) {
    WorldSessionCtrlLog()->LogWarning(
        "@subsystem #W cl_WorldSessionController: cannot keep %s as %s", newest.c_str(),
        older.c_str());
  }
  return newest;
}

std::string cl_WorldSessionController::RotateAutosaves(bool multiplayer) {
  return RotateSavegames(std::string(kSaveFolder) + "autosave", multiplayer);
}

// ---- session start

void cl_WorldSessionController::AttachCamera() {
  playcore::i_Game* game = GetGame();
  if (!game->GetModuleByName(kWorldSessionCtrlCameraCtrl))
    game->AttachModule(kWorldSessionCtrlCameraCtrl, "cl_OrvelCameraCtrl");
  game->EnableModule(kWorldSessionCtrlCameraCtrl, 4);
}

namespace {

// A test run's switch ("AutoInput=1"): the random user plays over the world that just started.
void AttachRequestedTestTools(playcore::i_Game& game) {
  int autoInput = 0;
  if (!game.GetValueInt(cl_GameRunController::kAutoInputProperty, autoInput) || autoInput != 1)
    return;
  if (!game.GetModuleByName(cl_AutoInputController::kModuleName))
    game.AttachModule(cl_AutoInputController::kModuleName, "cl_AutoInputController");
  game.EnableModule(cl_AutoInputController::kModuleName, 0);
}

}  // namespace

bool cl_WorldSessionController::Enable(int priority) {
  cl_GameModule::Enable(priority);
  playcore::i_Game* game = GetGame();
  if (!game) return false;
  // The old controller and the physics frames still pending go first, so neither can act on the
  // world that is about to be made.
  game->DetachModule(kSimulationController);
  game->RemovePendingEvents(static_cast<int>(playcore::cl_PhysicsFrameEvent::m_cs));

  // Scripts that wait for a frame finish what they started before the world changes.
  auto* scripts = ::yarvo::DynamicCast<shellkit::cl_LuaScriptMgr>(
      kernel::cl_Core::GetInstance()->FindNode("\\ScriptMgr"));
  for (int i = 0; i < 4; ++i) {
    // The length is zero, so the scripts get their turn without being told that time has passed.
    // Four rounds with 5 ms of sleep take about 20 ms or more.
    if (scripts) scripts->Frame(shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.0f);
    kernel::cl_Thread::Sleep(5);
  }
  // Set before a world is loaded or made, so its first calculations already run in this mode.
  platform::os::SetSimulationFloatMode();

  bool const multiplayer = IsMultiplayer();
  int worldSeed = 0;
  GetValueInt("WorldSeed", worldSeed);
  int runSeed = 0;
  bool const hasRunSeed = game->GetValueInt(cl_GameRunController::kSeedProperty, runSeed);
  services::cl_SyncLogger* sync = services::cl_SyncLogger::GetInstance();
  if (!multiplayer) {
    services::cl_SyncLogger::SetGlobalActive(false);
    game->SetValueString("SessionType", "LOCALHOST");
    sync->SetActive(false);
  } else {
    services::cl_SyncLogger::SetGlobalActive(game->GetSettingInt("NETWORK", "UseSyncLogger", 1) >
                                             0);
    sync->SetActive(services::cl_SyncLogger::IsGlobalActive());
    if (sync->IsActive()) sync->Reset();
    WorldSessionCtrlLog()->LogWarning("@network WSessionCtrl : Multiplayer game");
  }
  // Used for the text system here and for the world in StartNewGame; StartLoadedGame does not put
  // it into the loaded world.
  m_Seed = ChooseSeed(multiplayer, worldSeed, hasRunSeed, runSeed,
                      static_cast<long long>(std::time(nullptr)));
  // Every peer picks the same text variants.
  if (playcore::cl_TextSystem* texts = playcore::cl_TextSystem::GetInstance())
    texts->SetRandSeed(static_cast<int>(m_Seed));

  // Only attached for now. StartLoadedGame enables it before loading, StartNewGame after the
  // world's first update.
  game->AttachModule(kSimulationController, "cl_SimulationController");

  std::string name;
  // The module's own property wins over the setting, and unlike the setting it counts for one
  // session only.
  if (!TakeString(*this, "LoadGame", name)) name = game->GetSettingString("GAME", "LoadGame", "");
  // An empty name skips the load. A load that fails does not end the session start: the || goes on
  // to a new game.
  bool const started = (!name.empty() && StartLoadedGame(name)) || StartNewGame();
  if (started) AttachCutscenePreview(*game);
  if (started) AttachRequestedTestTools(*game);
  return started;
}

bool cl_WorldSessionController::StartLoadedGame(std::string const& name) {
  playcore::i_Game* game = GetGame();
  std::string path;
  cl_String error;
  cl_OrvelWorld* world = nullptr;
  if (!SavegamePath(name, path)) {
    // A savegame is a plain file of the savegame folder, never a path elsewhere.
    error = "no plain savegame name inside Savegames/";
  } else {
    game->EnableModule(kSimulationController, 2);
    world = orvelgameobjects::cl_WorldPrepare::LoadWorld(path.c_str(), error);
  }
  // Covers both a refused name and a failed load; in the first case path is empty, so the log
  // shows the name as given.
  if (!world) {
    WorldSessionCtrlLog()->LogMessage(
        "Subsystem", services::EN_LOG_MESSAGE_ERROR, "Unable to load world '%s' (%s)",
        path.empty() ? name.c_str() : path.c_str(), WorldSessionCtrlTextOf(error));
    return false;
  }
  WorldSessionCtrlLog()->LogWarning("@network WSessionCtrl : load game");
  if (world->IsLoadedFromEditor()) {
    if (auto* scripts = shellkit::cl_LuaScriptMgr::GetInstance()) scripts->Reset();
  }
  AttachCamera();
  services::cl_SyncLogger* sync = services::cl_SyncLogger::GetInstance();
  if (services::cl_SyncLogger::ms_Active)
    sync->AddLog(kSyncLoadedTime, std::bit_cast<int>(world->GetTimeIndex()), kSyncFile, __LINE__);
  // No update here: the savegame was taken between two frames, and the next frame the controller
  // runs is the one the game that was never saved ran next. An update of its own would move the
  // loaded world's clock a frame ahead of its frames (its day would end a frame early and its
  // events fall a frame apart from the unsaved game's).
  world->SetSinglePlayer(!IsMultiplayer());
  FixSessionCheats(*world);
  // Noting the loaded round keeps it from being autosaved straight away; the zero countdown lets
  // the first physics frame make its check at once.
  m_LastRound = world->Round();
  m_AutosaveCountdown = 0.0f;
  sync->SetActive(false);
  return true;
}

void cl_WorldSessionController::FixSessionCheats(cl_OrvelWorld& world) {
  // A savegame keeps the value its session started with.
  std::string const name = cl_SimulationController::SessionPropertyName(kCheatsSection, kCheatsKey);
  int carried = 0;
  if (world.GetValueInt(name.c_str(), carried)) return;
  // Once stored in the world the value no longer follows the setting: the test above returns early
  // for a world that has one.
  world.SetValueInt(name.c_str(), GetGame()->GetSettingInt(kCheatsSection, kCheatsKey, 0));
}

bool cl_WorldSessionController::StartNewGame() {
  playcore::i_Game* game = GetGame();
  std::string campaign;
  if (!TakeString(*this, "Campaign", campaign))
    campaign = game->GetSettingString("GAME", "Campaign", "Endless");
  cl_SmartPointer<cl_OrvelWorld> world =
      orvelgameobjects::cl_WorldPrepare::InitCampaign(campaign.c_str());
  if (!world) return false;
  AttachCamera();
  if (auto* input = ::yarvo::DynamicCast<cl_GeneralInputCtrl>(
          game->GetModuleByName(cl_GeneralInputCtrl::kModuleName)))
    input->ResetGameSpeed();

  // Names, seed and cheat setting go into the world before GameStart, so that whatever is started
  // there already finds them.
  int const players = NamePlayers(*this, *world);
  world->SetSinglePlayer(!IsMultiplayer());
  services::cl_SyncLogger* sync = services::cl_SyncLogger::GetInstance();
  if (services::cl_SyncLogger::ms_Active)
    sync->AddLog(kSyncPlayerCount, players, kSyncFile, __LINE__);

  world->SetRandomSeed(m_Seed);
  world->SetValueInt("WorldSeed", 0);
  FixSessionCheats(*world);
  world->GameStart();
  // A new world gets its first update here, before the controller is enabled; a loaded world gets
  // none.
  world->ProcessUpdate(0.0f, 0.1f);
  game->EnableModule(kSimulationController, 2);
  m_LastRound = world->Round();
  m_AutosaveCountdown = 0.0f;
  sync->SetActive(false);
  return true;
}

// ---- autosave

playcore::EventReturnType cl_WorldSessionController::PhysicsFrame(float, float length) {
  // Counts physics time down and looks at the round only once per kAutosaveInterval. If the round
  // goes from 4 to 6 between two looks, one save is made, not two.
  m_AutosaveCountdown -= length;
  if (m_AutosaveCountdown > 0.0f) return playcore::EVENT_NOT_HANDLED;
  m_AutosaveCountdown = kAutosaveInterval;
  cl_OrvelWorld* world = WorldSessionCtrlCurrentWorld();
  if (!world || world->Round() == m_LastRound) return playcore::EVENT_NOT_HANDLED;
  playcore::i_Game* game = GetGame();
  // The option counts as off when it is not set. The simulation controller must be attached
  // because it does the saving.
  if (game && game->GetSettingInt("OPTIONS", "AutoSave", 0) > 0 &&
      game->GetModuleByName(kSimulationController))
    Autosave();
  // Noted even when saving is off, so turning the option on in the middle of a round already noted
  // does not save before the next one.
  m_LastRound = world->Round();
  return playcore::EVENT_NOT_HANDLED;
}

void cl_WorldSessionController::Autosave() {
  playcore::i_Game* game = GetGame();
  if (!game->GetModuleByName(kSimulationController)) return;
  // The notice in the system message panel joins once the heads-up display exists.
  SaveRotated(*game, std::string(kSaveFolder) + "autosave", IsMultiplayer(), kSavegameNameLabel,
              "Autosave");
  cl_OrvelWorld::t_Arguments none(5);
  cl_OrvelWorld::ShowHudSystemMessage(nullptr, "@LGame saved@TSpiel gespeichert", none);
}

// Only prepares the save: header, folder and file name are complete before the event goes out, and
// the world itself is not touched here.
void cl_WorldSessionController::SaveRotated(playcore::i_Game& game, std::string const& base,
                                            bool multiplayer, char const* nameLabel,
                                            char const* fallbackName) {
  cl_SmartPointer<playcore::cl_SaveGameEvent> event = new playcore::cl_SaveGameEvent();
  event->m_spHeader = new kernel::cl_PropertyHolder();
  event->m_spHeader->SetValueInt("Multiplayer", multiplayer ? 1 : 0);
  kernel::cl_UnicodeString title;
  std::vector<services::cl_Variant> noArguments;
  playcore::cl_TextSystem* texts = playcore::cl_TextSystem::GetInstance();
  if (!texts || !texts->MakeText(title, nameLabel, nullptr, noArguments)) title = fallbackName;
  event->m_spHeader->SetValueUnicodeString("SaveGameName", title.GetBuffer());
  services::cl_FileSystem::GetInstance()->CreateDirectory("Savegames");
  // The rotation happens before the event is sent, so the last save has been moved aside by the
  // time the new one is written.
  event->m_FileName = RotateSavegames(base, multiplayer).c_str();
  // The save-game event never travels between peers: each peer's simulation controller saves its
  // own world when the game delivers the event.
  game.DispatchEvent(*event);
}

}  // namespace yarvo::orvelii
