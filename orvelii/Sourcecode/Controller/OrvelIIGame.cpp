// The program's game class: which settings files it reads, what it starts after the framework and
// what it ends before the framework does.
#include "orvelii/OrvelIIGame.h"

#include <cstdio>

#include "drawcore/Renderer3D.h"
#include "drawcore/Tree3D.h"
#include "glrenderer/GLRenderer.h"
#include "kernel/Core.h"
#include "network/NetworkLib.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/GroundAnimalFlock.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelii/DevToolsController.h"
#include "orvelii/GameInputEvent.h"
#include "orvelii/GameRunController.h"
#include "orvelii/OrvelIIScriptBinding.h"
#include "orvelii/Testing.h"
#include "os/FloatMode.h"
#include "playcore/CommandDispatcher.h"
#include "playcore/InputGameModule.h"
#include "services/Database.h"
#include "services/IniFile.h"
#include "services/Log.h"
#include "services/MemLog.h"
#include "shellkit/Application.h"
#include "shellkit/LuaScriptMgr.h"
#include "shellkit/ProcessInfo.h"
#include "window/Window.h"

namespace yarvo::orvelii {

YARVO_IMPLEMENT_CLASS(cl_OrvelIIGame, playcore::i_Game, 0)

bool cl_OrvelIIGame::ms_ProgramStarted = false;

namespace {

using kernel::cl_String;

services::cl_LogSystem* OrvelIIGameLog() { return services::cl_LogSystem::GetInstance(); }

// Chosen once for this game; peers find each other's sessions by it.
constexpr std::array<uint8_t, 16> kAppGUID = {0x4F, 0x72, 0x76, 0x65, 0x6C, 0x49, 0x49, 0x47,
                                              0x8A, 0x1D, 0x53, 0xC2, 0x7E, 0x90, 0x2B, 0x64};

}  // namespace

std::array<uint8_t, 16> const& cl_OrvelIIGame::GetAppGUID() { return kAppGUID; }

std::string cl_OrvelIIGame::AppGUIDText() {
  static char const kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (uint8_t byte : kAppGUID) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

cl_OrvelIIGame::cl_OrvelIIGame() : i_Game(true) { m_WantOwnMainWindow = true; }

cl_OrvelIIGame::~cl_OrvelIIGame() = default;

bool cl_OrvelIIGame::InitConfig(bool full) {
  if (!i_Game::InitConfig(full)) return false;
  if (!full) return true;
  // The drawing back end announces "cl_GLRenderer" before the game makes its renderer, which
  // follows the settings read here.
  platform::glrenderer::InitLib(*kernel::cl_Core::GetInstance());
  // Only the framework's files are read yet, so the switch must stand in one of them, or come
  // from the command line ("Measure=1").
  shellkit::i_Application* application = shellkit::i_Application::GetInstance();
  shellkit::cl_ProcessInfo* process = application ? application->GetProcessInfo() : nullptr;
  shellkit::cl_CommandLineInfo* line = process ? process->GetCommandLineInfo() : nullptr;
  if (line && cl_DevToolsController::WantsMeasuring(*line))
    SetSettingInt("GAME", "MeasureRendering", 1);
  char const* name =
      GetSettingInt("GAME", "MeasureRendering", 0) > 0 ? kMeasureConfig : kUserConfig;
  services::cl_IniFile file;
  if (file.Load(name)) {
    if (kernel::cl_CoreNode* settings = GetSettingsNode()) file.MakeProperties(*settings);
  }
  return true;
}

void cl_OrvelIIGame::ReadCommandLine() {
  shellkit::i_Application* application = shellkit::i_Application::GetInstance();
  shellkit::cl_ProcessInfo* process = application ? application->GetProcessInfo() : nullptr;
  shellkit::cl_CommandLineInfo* line = process ? process->GetCommandLineInfo() : nullptr;
  if (!line) return;
  cl_String parameter;
  for (bool more = line->FirstParam(parameter); more; more = line->NextParam(parameter)) {
    cl_String name;
    cl_String value;
    if (!shellkit::cl_CommandLineInfo::GetParamName(parameter, name)) continue;
    shellkit::cl_CommandLineInfo::GetParamValueString(parameter, value);
    // Case counts: "mptest" is not the switch.
    if (name == "MPTest") {
      SetSettingInt("NETWORK", "MPTest", value == "HOST" ? 1 : 2);
      SetSettingInt("NETWORK", "ForceRendering", 1);
    }
  }
  cl_GameRunController::ReadSwitches(*this, *line);
  cl_DevToolsController::ReadSwitches(*this, *line);
}

void cl_OrvelIIGame::PrepareDatabaseNodes() {
  MEMORYLOGGER("OrvelGame_DBNodes");
  services::cl_Database* database = services::cl_Database::GetInstance();
  if (!database) return;
  database->PrepareNodes();
  // The count is read again after each step: a preparation may change the children.
  for (int i = 0; i < database->GetChildCnt(); ++i) {
    kernel::cl_CoreNode* child = database->GetChildAt(i);
    if (!child) continue;
    char const* name = child->GetName(false);
    if (name) database->PrepareNode(name);
  }
}

bool cl_OrvelIIGame::InitGameSpecific() {
  ms_ProgramStarted = true;
  kernel::cl_Core& core = *kernel::cl_Core::GetInstance();
  testing::TraceStep("InitLib orvelgameobjects");
  orvelgameobjects::InitLib(core);
  testing::TraceStep("InitLib network");
  network::InitLib(core);
  // The host's speed changes reach every peer as this event.
  playcore::cl_CommandDispatcher::RegisterNetEventClass(cl_GameInputEvent::m_cs);
  // The game objects' tables from the database the framework imported: a world file's buildings
  // take their class from them while they load.
  orvelgameobjects::cl_OrvelObject::InitState();
  orvelgameobjects::cl_OrvelWorld::FillProductInfo();

  if (drawcore::i_Renderer3D* renderer = GetRenderer()) {
    cl_SmartPointer<cl_RootRef> object = renderer->GetInterface(&drawcore::i_Tree3D::m_cs, nullptr);
    if (auto* trees = ::yarvo::DynamicCast<drawcore::i_Tree3D>(static_cast<cl_Root*>(object))) {
      trees->SetSeasonTexture("textures/CompositeMap.dds");
      testing::TraceStep("Trees textures/CompositeMap.dds");
    }
  }

  ReadCommandLine();
  int days = 0;
  bool const dayRun = GetValueInt(cl_GameRunController::kDaysProperty, days);
  bool const windowed = platform::window::GetRunMode() == platform::window::en_RunMode::Windowed;
  SetValueInt(kStartScreenProperty, windowed && !dayRun ? 1 : 0);

  // The same floating-point behaviour the simulation sets before each frame.
  platform::os::SetSimulationFloatMode();
  PrepareDatabaseNodes();

  // The identifier as text: an address in an int would not survive a 64-bit process.
  SetValueString("AppGUID", AppGUIDText().c_str());

  if (auto* scripts =
          ::yarvo::DynamicCast<shellkit::cl_LuaScriptMgr>(core.FindNode("\\ScriptMgr"))) {
    testing::TraceStep("Binding orvelgameobjects");
    {
      MEMORYLOGGER("OrvelGame_GameObject_ScriptBinding");
      scripts->RegisterBinding("orvelgameobjects",
                               &orvelgameobjects::OrvelGameObjects_ScriptBinding);
    }
    testing::TraceStep("Binding OrvelII");
    scripts->RegisterBinding("OrvelII", &OrvelII_ScriptBinding);
    testing::TraceStep("Stdafx Library/stdafx.lua");
    if (!scripts->AddStdafx("Library/stdafx.lua"))
      OrvelIIGameLog()->LogWarning("@subsystem #W cl_OrvelIIGame: Library/stdafx.lua did not load");
  }

  orvelgameobjects::cl_Building::ms_OutdoorLightProb = GetSettingInt("GFX", "OutdoorLights", 50);
  orvelgameobjects::cl_Building::ms_SkipBuildingLOD =
      static_cast<unsigned>(GetSettingInt("GFX", "SkipBuildingLOD", 0));
  orvelgameobjects::cl_GroundAnimalFlock::ms_ShowAnimals =
      GetSettingInt("GFX", "ShowAnimals", 1) > 0;

  // The keys the game's input names are bound to, made from data/keymaps/default.txt.
  auto* input = ::yarvo::DynamicCast<playcore::cl_InputGameModule>(GetModuleByName("InputCtrl"));
  if (!input || !input->LoadInputMapping(kDefaultKeyMap))
    OrvelIIGameLog()->LogWarning("@subsystem #W cl_OrvelIIGame: the key map %s is not in use",
                                 kDefaultKeyMap);

  // Drives the run's days and ends it; idle until a world runs.
  AttachModule(cl_GameRunController::kModuleName, "cl_GameRunController");
  EnableModule(cl_GameRunController::kModuleName, 0);
  // The developer switches' tools, idle without them.
  AttachModule(cl_DevToolsController::kModuleName, "cl_DevToolsController");
  EnableModule(cl_DevToolsController::kModuleName, 0);

  SetStartStateName(kStartState);
  testing::CallStartHook(*this);
  return true;
}

bool cl_OrvelIIGame::ExitGameSpecific() {
  testing::TraceStep("SaveUserConfig");
  orvelgameobjects::cl_OrvelWorld::SaveUserConfig();
  testing::TraceStep("ExitLib network");
  network::ExitLib();
  testing::TraceStep("ExitLib orvelgameobjects");
  orvelgameobjects::ExitLib();
  // The heads-up display's global state is cleared here once the display exists.
  Remove();
  return true;
}

}  // namespace yarvo::orvelii
