#include "orvelgameobjects/OrvelWorld.h"

#include <atomic>
#include <memory>
#include <string>
#include <type_traits>

#include "drawcore/Camera3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/World3D.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "orvelgameobjects/AILabor.h"
#include "orvelgameobjects/Action.h"
#include "orvelgameobjects/BattleCtrl.h"
#include "orvelgameobjects/CharacterModelFactory.h"
#include "orvelgameobjects/Credit.h"
#include "orvelgameobjects/EconomyTuning.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/OrvelConsole.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/PresetManager.h"
#include "orvelgameobjects/SimBasics.h"
#include "orvelgameobjects/SimMemory.h"
#include "orvelgameobjects/Terrain.h"
#include "orvelgameobjects/WorldPrepare.h"
#include "playcore/Command.h"
#include "playcore/Game.h"
#include "playcore/GameModule.h"
#include "playcore/SimObject.h"
#include "playcore/SimulationController.h"
#include "playcore/SpacialObjectIndex.h"
#include "services/IniFile.h"
#include "services/Log.h"
#include "services/SyncLogger.h"
#include "shellkit/LuaScript.h"
#include "shellkit/LuaScriptMgr.h"
#include "../Dynasties/WorldStatistics.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_OrvelWorld, playcore::cl_SimWorld, 44)

bool cl_OrvelWorld::s_bCollisionAvoidance = true;
bool cl_OrvelWorld::s_bVehiclesNeedDriver = true;
bool cl_OrvelWorld::s_bUseCollisionBuildings = false;
bool cl_OrvelWorld::s_bInstantOfficeDates = false;
bool cl_OrvelWorld::s_bExtendedGoodTooltips = false;
float cl_OrvelWorld::s_fObjectsHaveXHitpoints = -1.0f;
bool cl_OrvelWorld::s_bPlayerHasTotalControl = false;
bool cl_OrvelWorld::s_bShowIndoorMaterialMap = false;
bool cl_OrvelWorld::s_bShowIndoorHeightMap = false;
float cl_OrvelWorld::m_TimePerChar = 0.0f;
float cl_OrvelWorld::m_TimePerCharInteractive = 0.0f;
float cl_OrvelWorld::m_MinDialogTime = 0.0f;
int32_t cl_OrvelWorld::m_NextOverheadSymbolID = 0;

namespace {

constexpr char const* kSyncFile = "SourceCode\\SimObjects\\OrvelWorld";
// Sync log entry of the opponents' difficulty at the game start; peers compare the line too.
constexpr int kSyncLogDifficulty = 13;
constexpr int kSyncLineDifficulty = 252;
constexpr char const* kDifficultyKey = "OpponentDifficulty";
constexpr int kDifficultyDefault = 1;
// The notice to the HUD that the world ends: it lets go of the world.
constexpr int kHudWorldEnds = 42;

services::cl_LogSystem& OrvelWorldLog() { return *services::cl_LogSystem::GetInstance(); }

playcore::i_Game* OrvelWorldGame() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<playcore::i_Game>(core->FindNode("\\Application\\Game"))
              : nullptr;
}

// An object of the class registered under `className`, for sub-objects whose classes come
// with later parts of the game; null, with one log line, while this build has none.
cl_SmartPointer<kernel::cl_CoreNode> MakeByName(char const* className) {
  st_ObjectCreateStruct* cs = cl_ClassRegistrar::FindCreateStruct(className);
  cl_Root* made = nullptr;
  if (cs && cs->m_CreateFunc && cl_Root::IsKindOf(cs, &kernel::cl_CoreNode::m_cs))
    made = cs->m_CreateFunc();
  auto* node = yarvo::DynamicCast<kernel::cl_CoreNode>(made);
  if (!node) {
    delete made;
    OrvelWorldLog().LogInfo(
        "@subsystem cl_OrvelWorld: no %s in this build; the world goes on without it", className);
    return nullptr;
  }
  return node;
}

// A sim object of a class that later parts of the game bring, made in `world`; null, with one
// log line, while this build has no such class.
playcore::cl_SimObject* CreateByName(cl_OrvelWorld& world, char const* className,
                                     kernel::cl_PropertyHolder* properties) {
  // A class known by name alone (no maker) is as absent as an unknown one.
  st_ObjectCreateStruct const* cs = cl_ClassRegistrar::FindCreateStruct(className);
  if (!cs || !cs->m_CreateFunc) {
    OrvelWorldLog().LogInfo(
        "@subsystem cl_OrvelWorld: no %s in this build; the world goes on without it", className);
    return nullptr;
  }
  return world.CreateNewObject(className, properties);
}

// The world preparer of this build, bound to `world`; null, with one log line, while the build
// has none.
std::unique_ptr<cl_WorldPrepare> MakePreparer(cl_OrvelWorld* world) {
  st_ObjectCreateStruct* cs = cl_ClassRegistrar::FindCreateStruct("cl_WorldPrepare");
  cl_Root* made = cs && cs->m_CreateFunc ? cs->m_CreateFunc() : nullptr;
  std::unique_ptr<cl_WorldPrepare> preparer(yarvo::DynamicCast<cl_WorldPrepare>(made));
  if (!preparer) {
    delete made;
    OrvelWorldLog().LogInfo(
        "@subsystem cl_OrvelWorld: no cl_WorldPrepare in this build; the new world is not "
        "prepared");
    return nullptr;
  }
  preparer->Init(world);
  return preparer;
}

// The session value the world carries under the setting's name; without one, this peer's
// setting (or `def` without a game), which the world then carries on.
template <class T>
T SessionValue(cl_OrvelWorld& world, char const* section, char const* key, T def) {
  std::string const name = playcore::cl_SimulationController::SessionPropertyName(section, key);
  T value = def;
  playcore::i_Game* game = OrvelWorldGame();
  if constexpr (std::is_same_v<T, int>) {
    if (world.GetValueInt(name.c_str(), value)) return value;
    value = game ? game->GetSettingInt(section, key, def) : def;
    world.SetValueInt(name.c_str(), value);
  } else {
    if (world.GetValueFloat(name.c_str(), value)) return value;
    value = game ? game->GetSettingFloat(section, key, def) : def;
    world.SetValueFloat(name.c_str(), value);
  }
  return value;
}

}  // namespace

cl_OrvelWorld::cl_OrvelWorld() {
  m_spNeed->Init(this);
  m_spPathtimeCalculator->Init(this);
  // Presentation only: each peer's own settings.
  if (playcore::i_Game* game = OrvelWorldGame()) {
    m_TimePerChar = game->GetSettingFloat("GUI", "DialogSpeed", 0.05f);
    m_TimePerCharInteractive = game->GetSettingFloat("GUI", "InteractiveDialogSpeedModifier", 4.0f);
    m_MinDialogTime = game->GetSettingFloat("GUI", "MinDialogTime", 2.0f);
  } else {
    m_TimePerChar = 0.05f;
    m_TimePerCharInteractive = 4.0f;
    m_MinDialogTime = 2.0f;
  }
}

// The objects leave the registry while it still exists: the framework's own exit would run
// after it is gone.
cl_OrvelWorld::~cl_OrvelWorld() {
  if (IsInitialized()) Exit();
  // Also a world that never ran: the factory must not follow it once it is gone.
  cl_CharacterModelFactory::ForgetWorld(this);
  // The members go after this body in reverse order, the registry of game objects before the quest
  // system and the cutscene manager: the quests and cutscenes they hold would look themselves up
  // in a registry already gone as they go. They go here, while the registry stands.
  m_spCutsceneMgr = nullptr;
  m_spQuestSystem = nullptr;
}

namespace {
// Compared, never followed: the world in play is told apart from the others by its address.
std::atomic<cl_OrvelWorld const*> g_pStatisticsHolder{nullptr};
}  // namespace

void TakeStatistics(cl_OrvelWorld const* world) { g_pStatisticsHolder = world; }

bool ReleaseStatistics(cl_OrvelWorld const* world) {
  cl_OrvelWorld const* expected = world;
  return g_pStatisticsHolder.compare_exchange_strong(expected, nullptr);
}

// ---- session values

int cl_OrvelWorld::GetSessionInt(char const* section, char const* key, int def) {
  return SessionValue(*this, section, key, def);
}

float cl_OrvelWorld::GetSessionFloat(char const* section, char const* key, float def) {
  return SessionValue(*this, section, key, def);
}

void cl_OrvelWorld::ReadSessionSettings() {
  s_bCollisionAvoidance = GetSessionInt("GAME", "CollisionAvoidance", 1) != 0;
  s_bVehiclesNeedDriver = GetSessionInt("GAME", "VehiclesNeedDriver", 1) != 0;
  s_bUseCollisionBuildings = GetSessionInt("GAME", "UseCollisionBuildings", 0) != 0;
  s_bInstantOfficeDates = GetSessionInt("DEBUG", "InstantOfficeDates", 0) != 0;
  // A session without the override goes back to each object's own hit points, whatever an
  // earlier session of this process used.
  float const hitpoints = GetSessionFloat("GAME", "ObjectsHaveXHitpoints", -1.0f);
  s_fObjectsHaveXHitpoints = hitpoints > 0.0f ? hitpoints : -1.0f;
  // Read at the game start and by the building tables; fixed here with the others so that the
  // world carries them from the start.
  GetSessionInt("OPTIONS", kDifficultyKey, kDifficultyDefault);
  GetSessionInt("GAME", "UseTestBuildings", 0);
  GetSessionInt("GAME", "BuildAnywhere", 0);
  // The ships' switches, read when the terrain loads its patterns: every peer sails and fights
  // its ships by the host's.
  GetSessionInt("GAME", "ShipsUseWind", 0);
  GetSessionInt("GAME", "ShipsArcadeBattle", 0);
  cl_Credit::s_bShortCreditTime = GetSessionInt("GAME", "ShortCreditTime", 0) != 0;
  // The emotes of a spoken text are timed by it, and a sim stands still while one plays.
  GetSessionFloat("GUI", "DialogSpeed", 0.05f);
  // Tooltips are the HUD's: this peer's own setting.
  playcore::i_Game* game = OrvelWorldGame();
  s_bExtendedGoodTooltips = game && game->GetSettingInt("DEBUG", "ExtendedGoodTooltips", 0) != 0;
  // Drawing the selected mover's path is a debug view of this peer: it moves nothing.
  cl_MovementCtrl::s_bPathDrawingEnabled =
      game && game->GetSettingInt("GAME", "EnableDrawPath", 0) != 0;
}

// ---- life cycle

bool cl_OrvelWorld::Init() {
  cl_SimWorld::Init();
  // A new world is made by the host (or the single player): its settings become the session's.
  ReadSessionSettings();
  kernel::cl_PropertyHolder properties;
  properties.SetValueString("Name", "Players");
  CreateNewObject("cl_SimObject", &properties);
  properties.SetValueString("Name", "Scenario");
  CreateByName(*this, "cl_Scenario", &properties);
  // The characters' models are made for this world from now on.
  cl_CharacterModelFactory::GetInstance()->Init(this);
  // A new world carries the statistics module as a loaded one does, so that its savegames hold
  // the same record; it samples from the load that brings the world into play, which enables it.
  playcore::i_Game* game = OrvelWorldGame();
  if (game && !game->GetModuleByName("StatisticsCtrl") &&
      cl_ClassRegistrar::FindCreateStruct("cl_StatisticsCtrl"))
    game->AttachModule("StatisticsCtrl", "cl_StatisticsCtrl");
  TakeStatistics(this);
  return true;
}

kernel::cl_CoreNode* cl_OrvelWorld::FindChildOfClass(char const* name,
                                                     char const* className) const {
  kernel::cl_CoreNode* child = FindChild(name);
  st_ObjectCreateStruct const* cs = cl_ClassRegistrar::FindCreateStruct(className);
  if (!child || !cs || !cl_Root::IsKindOf(child->GetCreateStruct(), cs)) return nullptr;
  return child;
}

bool cl_OrvelWorld::InitPhysicsData() {
  cl_SimWorld::InitRenderData();
  if (kernel::cl_CoreNode* presets = FindChildOfClass("PresetManager", "cl_PresetManager")) {
    m_spPresetManager = presets;
  } else if (!FindChild("PresetManager")) {
    m_spPresetManager = MakeByName("cl_PresetManager");
    if (m_spPresetManager) {
      m_spPresetManager->SetName("PresetManager");
      AddChild(*m_spPresetManager);
    }
  }
  // A loaded manager lists the preset files again as a made one does.
  if (auto* presets = yarvo::DynamicCast<cl_PresetManager>(m_spPresetManager.Get()))
    presets->Init();
  if (playcore::cl_SimObject* terrain = GetTerrain()) {
    if (playcore::cl_SpacialObjectIndex* index = GetSpacialObjIndex())
      index->SetAreaID(terrain->GetID());
    terrain->InitPhysicsData(GetTimeIndex());
  }
  // Without a 3D world (headless) the factory preloads nothing.
  if (cl_CharacterModelFactory::PeekInstance() &&
      cl_CharacterModelFactory::PeekInstance()->GetWorld() == this) {
    cl_CharacterModelFactory::PeekInstance()->InitRenderData();
  }
  if (!IsEditor())
    m_spDecoratorManager = FindChildOfClass("TerrainDecorators", "cl_TerrainDecorator");
  return cl_SimWorld::InitPhysicsData();
}

bool cl_OrvelWorld::GameStart() {
  if (m_spSchedule) m_spSchedule->Init(this);
  if (m_bLoadedFromEditor) {
    if (shellkit::cl_LuaScriptMgr* scripts = shellkit::cl_LuaScriptMgr::PeekInstance())
      scripts->Reset();
  }
  if (!m_spAI) m_spAI = CreateByName(*this, "cl_AI", nullptr);
  if (playcore::cl_SimObject* terrain = GetTerrain()) {
    if (playcore::cl_SpacialObjectIndex* index = GetSpacialObjIndex())
      index->SetAreaID(terrain->GetID());
  }
  if (IsEditor()) {
    if (!FindChild("EditorObjects")) {
      cl_SmartPointer<kernel::cl_CoreNode> editorObjects = new kernel::cl_CoreNode("EditorObjects");
      AddChild(*editorObjects);
    }
    return true;
  }
  int const difficulty = GetSessionInt("OPTIONS", kDifficultyKey, kDifficultyDefault);
  services::cl_SyncLogger* sync = services::cl_SyncLogger::GetInstance();
  if (sync && sync->IsActive())
    sync->AddLog(kSyncLogDifficulty, difficulty, kSyncFile, kSyncLineDifficulty);
  m_eDifficulty = en_Difficulty(difficulty);
  RecalcItemPrices(kStandardLabourFactor);
  // The need model's weights and goods come from the item table just loaded.
  if (m_spNeed) m_spNeed->Init(this);
  // The designers' economy report; the start goes on, nothing waits for it. Its model town's
  // census goes with it.
  if (m_spNeed && OrvelWorldGame() &&
      OrvelWorldGame()->GetSettingInt("GAME", "ShowEconomy", 0) != 0) {
    ShowEconomyDialog(m_spNeed);
    m_spNeed->ClearSettlements();
  }
  if (m_bWorldPrepared) return true;

  // A new game.
  m_bWorldPrepared = true;
  SetClockPhase(0, 0.0f, 0.0f, 0);
  // A new game's events are numbered from 1; a loaded game's counter passes its loaded events.
  cl_SimMemoryEvent::ResetMemoryEventID();
  m_spMemory = new cl_SimMemory();
  m_spMemory->SetWorld(this);
  // The new world's set-up runs its campaign's and weather's scripts outside the simulation
  // step, on this peer only: the world is sent to the others once it is made.
  cl_WorldPrepare::cl_SetUpScope const setUp;
  std::unique_ptr<cl_WorldPrepare> preparer = MakePreparer(this);
  if (preparer && !preparer->Prepare(this)) {
    OrvelWorldLog().LogError(
        "@subsystem cl_OrvelWorld: the new world could not be prepared; the game does not start");
    return false;
  }
  // An object's game start may attach or detach objects: walk a copy, in registry order.
  std::vector<cl_OrvelObject*> objects;
  for (auto const& [handle, list] : m_OrvelObjects)
    objects.insert(objects.end(), list.begin(), list.end());
  for (cl_OrvelObject* object : objects) object->GameStart();
  InitKontorGoods();
  if (auto* terrain = yarvo::DynamicCast<cl_Terrain>(GetTerrain()))
    terrain->SetWeather("Fine", 10.0f);
  m_fStartTime = ClockHours();
  if (preparer) preparer->RunScript("GameStart", {}, nullptr);
  return true;
}

bool cl_OrvelWorld::Exit() {
  m_Console.RemoveConsoleCommands();
  playcore::i_Game* game = OrvelWorldGame();
  if (ReleaseStatistics(this) && game && game->GetModuleByName("StatisticsCtrl"))
    game->DetachModule("StatisticsCtrl");
  if (shellkit::cl_LuaScriptMgr* scripts = shellkit::cl_LuaScriptMgr::PeekInstance()) {
    scripts->StopRunningScripts(shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME);
  }
  m_spTerrain = nullptr;
  m_spWorld3D = nullptr;
  cl_CharacterModelFactory::ForgetWorld(this);
  if (m_spMainCamera) {
    m_spMainCamera->SetScene(nullptr);
    m_spMainCamera = nullptr;
  }
  m_spScene3D = nullptr;
  m_spAI = nullptr;
  // The quests and cutscenes go while the registry their objects leave still stands.
  m_spQuestSystem = nullptr;
  m_spCutsceneMgr = nullptr;
  m_spBattleCtrl = nullptr;
  m_spActionClass = nullptr;
  m_DeadMen.clear();
  if (playcore::cl_GameModule* hud = GetHud()) {
    cl_SmartPointer<playcore::cl_Command> notice = new playcore::cl_Command();
    notice->SetValueInt("Type", kHudWorldEnds);
    hud->ProcessCommand(*notice);
  }
  // The next world may speak another language: its sims load their names afresh.
  FreeSimNames();
  cl_SimWorld::Exit();
  if (playcore::cl_SpacialObjectIndex* index = GetSpacialObjIndex()) index->ExitCheck();
  return true;
}

playcore::cl_GameModule* cl_OrvelWorld::GetHud() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<playcore::cl_GameModule>(
                    core->FindNode("\\Application\\Game\\Hud"))
              : nullptr;
}

bool cl_OrvelWorld::SaveUserConfig() {
  kernel::cl_Core* core = kernel::cl_Core::GetInstance();
  services::cl_IniFile file;
  for (char const* path :
       {"\\Settings\\UserConfig", "\\Settings\\GFX", "\\Settings\\SFX", "\\Settings\\OPTIONS"}) {
    if (kernel::cl_CoreNode* node = core->FindNode(path)) file.GetProperties(*node);
  }
  // IniFile writes into the write root: the data tree may be read-only.
  return file.Save("UserConfig.ini");
}

void cl_OrvelWorld::SetOutdoorScrollBoundaries(services::cl_Vector3 const corners[4]) {
  for (int i = 0; i < 4; ++i) m_OutdoorScrollBoundaries[i] = corners[i];
}

cl_AILabor* cl_OrvelWorld::GetAILabor() const {
  return m_spAI ? yarvo::DynamicCast<cl_AILabor>(m_spAI->FindChild("AILabor")) : nullptr;
}

cl_BattleCtrl* cl_OrvelWorld::GetBattleCtrl() {
  if (m_spBattleCtrl || m_bNoBattleCtrl) return m_spBattleCtrl;
  cl_Root* made = cl_BattleCtrl::m_cs.m_CreateFunc ? cl_BattleCtrl::m_cs.m_CreateFunc() : nullptr;
  m_spBattleCtrl = yarvo::DynamicCast<cl_BattleCtrl>(made);
  if (!m_spBattleCtrl) {
    delete made;
    m_bNoBattleCtrl = true;
    OrvelWorldLog().LogInfo(
        "@subsystem cl_OrvelWorld: no cl_BattleCtrl in this build; the world goes on without it");
    return nullptr;
  }
  m_spBattleCtrl->Init(this);
  return m_spBattleCtrl;
}

cl_Action* cl_OrvelWorld::GetActionClass() {
  if (!m_spActionClass) {
    m_spActionClass = new cl_Action();
    m_spActionClass->Init(this);
  }
  return m_spActionClass;
}

}  // namespace yarvo::orvelgameobjects
