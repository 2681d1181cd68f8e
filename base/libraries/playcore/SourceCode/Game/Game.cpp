// The game object's life cycle: start-up in its fixed order, the main loop, the state stack and
// the shut-down that takes down whatever was started.
#include "playcore/Game.h"

#include "PlaycoreScript/ScriptLogNode.h"
#include "Seams.h"
#include "drawcore/Camera3D.h"
#include "drawcore/DrawCore.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/SoundEngine.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "kernel/Kernel.h"
#include "kernel/SingletonManager.h"
#include "kernel/Thread.h"
#include "kernel/Timer.h"
#include "playcore/EventDispatcher.h"
#include "playcore/FilterManager.h"
#include "playcore/GameConstants.h"
#include "playcore/GameEvent.h"
#include "playcore/GameModule.h"
#include "playcore/GameState.h"
#include "playcore/PlaycoreBinding.h"
#include "playcore/PlaycoreLib.h"
#include "playcore/WindowManager.h"
#include "renderer/Renderer.h"
#include "services/AIDConsole.h"
#include "services/AIDNetwork.h"
#include "services/AIDTreeController.h"
#include "services/Database.h"
#include "services/FileSystem.h"
#include "services/Log.h"
#include "services/Log2Net.h"
#include "services/MiniPerf.h"
#include "services/Network.h"
#include "services/ResourceManager.h"
#include "services/Services.h"
#include "shellkit/LuaScriptMgr.h"
#include "shellkit/ProcessInfo.h"
#include "shellkit/ShellkitLib.h"
#include "shellkit/SimpleWindow.h"
#include "window/Window.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_INTERFACE(i_Game, shellkit::i_AppLoop, 0)

using kernel::cl_Core;
using kernel::cl_String;
using services::cl_LogSystem;

namespace {

cl_LogSystem* Log() { return cl_LogSystem::GetInstance(); }

}  // namespace

i_Game::i_Game(bool runLoop)
    : m_RunLoop(runLoop), m_StartStateName("StartUp"), m_SettingsName("config") {}

i_Game::~i_Game() {
  if (m_Initialised) ExitGame();
  m_spSettings = nullptr;
  m_Modules.clear();
  m_GameStates.clear();
  m_Interfaces.clear();
  m_spRenderer = nullptr;
  m_spMainCamera = nullptr;
  m_spEventDispatcher = nullptr;
}

// ---- Run and the main loop

void i_Game::Run(shellkit::i_SimpleWindow* splash) {
  platform::window::ShowSystemCursor(false);
  if (!InitGame(splash)) {
    ExitGame();
    return;
  }
  InitGameSpecific();
  PopGameState();
  PushGameState(m_StartStateName);
  if (!m_RunLoop) return;
  // The first turn counts from here: the seconds of the start-up are no time of the game (a start
  // screen shown by the first state would lose them from its own).
  if (m_pTimer) m_pTimer->Update();
  // A state that pops itself and asks for the next one (the start screen's key) leaves the stack
  // empty until the next idle: the loop ends only when no state is left and none is coming.
  while (!m_QuitRequested && (m_TopIndex >= 0 || m_PendingChange)) {
    if (!m_pApplication->IsRunning()) break;
    RunLoop();
  }
  ExitGameSpecific();
  ExitGame();
}

bool i_Game::RunLoop() {
  shellkit::i_AppLoop::Run(nullptr);
  m_IsActive = m_pApplication->IsActive();
  // A game in the background still runs every turn, only slower.
  if (!m_IsActive) kernel::cl_Thread::Sleep(5);
  m_pTimer->Update();
  DoIdle(m_pTimer->GetTimeDifference());
  m_spEventDispatcher->DispatchEvents();
  return true;
}

bool i_Game::DoIdle(float elapsed) {
  if (m_PendingQuit) {
    for (int i = static_cast<int>(m_GameStates.size()); i > 0; --i) PopGameState();
    m_PendingQuit = false;
  }
  if (m_PendingChange) {
    PopGameState();
    if (!m_PendingStateName.IsEmpty()) PushGameState(m_PendingStateName);
    m_PendingChange = false;
  }
  cl_SmartPointer<cl_IdleEvent> idle = new cl_IdleEvent(this, elapsed);
  DispatchEvent(*idle);
  return true;
}

void i_Game::ProcessCustomMessage(char const* message) {
  if (message && cl_String(message).CompareNoCase("quit")) m_QuitRequested = true;
}

// ---- states

void i_Game::PushGameState(char const* stateName) {
  auto state = std::make_unique<cl_GameState>(this, stateName);
  m_TopIndex = static_cast<int>(m_GameStates.size());
  cl_GameState* pushed = state.get();
  m_GameStates.push_back(std::move(state));
  pushed->Attach();
  pushed->Run();
}

void i_Game::PopGameState() {
  if (m_TopIndex < 0 || m_TopIndex >= static_cast<int>(m_GameStates.size()) ||
      !m_GameStates[m_TopIndex])
    return;
  m_GameStates[m_TopIndex]->Detach();
  m_GameStates.erase(m_GameStates.begin() + m_TopIndex);
  --m_TopIndex;
}

// At the next idle, as a change-state command: a state's own script may ask for the change, and
// popping the state under its running script would delete the state while it is being pushed.
void i_Game::ChangeGameState(char const* stateName) {
  m_PendingStateName = stateName ? stateName : "";
  m_PendingChange = true;
}

char const* i_Game::GetGameState() {
  if (m_TopIndex < 0 || m_TopIndex >= static_cast<int>(m_GameStates.size())) return nullptr;
  return m_GameStates[m_TopIndex]->GetName();
}

void i_Game::SetSimulationSpeed(float speed) {
  if (ApplySimulationSpeed(*this, speed)) m_SimulationSpeed = speed;
}

// ---- start-up

bool i_Game::RegisterCoreNode(kernel::cl_CoreNode& node, char const* path, bool fastPath) {
  TraceStep("Register", path);
  return cl_Core::GetInstance()->RegisterNode(node, path, fastPath);
}

void i_Game::AttachAndEnable(char const* nodeName, char const* className, int priority) {
  AttachModule(nodeName, className);
  EnableModule(nodeName, priority);
}

bool i_Game::InitGame(shellkit::i_SimpleWindow* splash) {
  if (m_Initialised || m_Started) return false;
  m_Started = true;
  SetValueInt("ExitGame", 0);
  services::cl_MiniPerf::StartCalibration();
  m_TopIndex = -1;

  m_pApplication = shellkit::i_Application::GetInstance();
  m_pApplication->AddChild(*this);

  cl_Core& core = *cl_Core::GetInstance();
  TraceStep("InitLib", "drawcore");
  drawcore::InitLib(core);
  TraceStep("InitLib", "playcore");
  playcore::InitLib(core);
  TraceStep("InitLib", "renderer");
  platform::renderer::InitLib(core);

  // The file system: a test or tool may have set its roots before the game starts.
  services::cl_FileSystem* files = services::cl_FileSystem::GetInstance();
  shellkit::cl_ProcessInfo* info = m_pApplication->GetProcessInfo();
  if (!files->IsInitialised()) {
    cl_String path = info ? info->GetApplicationPath() : cl_String(".");
    if (!files->Init(path)) {
      Log()->LogError("@subsystem #E i_Game: the file system cannot start");
      TakeDown();
      return false;
    }
  }
  TraceStep("FileSystem");

  m_spSettings = new kernel::cl_CoreNode("Settings");
  RegisterCoreNode(*m_spSettings, "\\Settings", false);
  // The user's file overrides the common one key by key.
  bool common = InitConfig(false);
  bool user = InitConfig(true);
  if (!common && !user) {
    TakeDown();
    return false;
  }
  if (!StartCoreServices()) return false;

  if (!InitMainWindow(splash) || !InitInterface3D()) {
    TakeDown();
    return false;
  }
  shellkit::cl_LuaScriptMgr* scripts = shellkit::cl_LuaScriptMgr::GetInstance();
  // The script debugger speaks over the debug network only.
  if (m_pAIDNetwork && GetSettingInt("DEBUG", "ScriptDebugger", 0) != 0) scripts->AttachDebugger();

  services::cl_ResourceManager::GetInstance()->SetLanguage(
      GetSettingString("GAME", "Language", "english"));
  if (drawcore::cl_SoundEngine* sound = drawcore::cl_SoundEngine::GetInstance())
    RegisterCoreNode(*sound, "\\SoundSystem", true);

  AttachAndEnable("SoundCtrl", "cl_SoundGameModule", 0);
  if (!m_NoSound) {
    AttachAndEnable("MusicCtrl", "cl_MusicGameModule", 0);
    AttachAndEnable("SoundMusicCtrl", "cl_SoundAndMusicCtrl", 0);
  }
  AttachAndEnable("SpeechCtrl", "cl_OrvelSpeechCtrl", 0);
  AttachAndEnable("InputCtrl", "cl_InputGameModule", 3);
  AttachAndEnable("WinRenderCtrl", "cl_WinRenderModule", 2);
  // The debug views find their marker module here; without a scene it keeps markers unshown.
  AttachAndEnable("Illustrator", "cl_Illustrator", 0);

  cl_SmartPointer<cl_FilterManager> filters = new cl_FilterManager();
  filters->Init();  // without the table "Filter" only named filters are missing
  RegisterCoreNode(*filters, "\\FilterManager", true);

  if (m_pAIDNetwork) {
    for (int i = 0; i < 5; ++i) {
      m_pAIDNetwork->ServeMessages();
      kernel::cl_Thread::Sleep(10);
      scripts->Frame(shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
    }
  }
  services::cl_MiniPerf::StopCalibration();
  return true;
}

bool i_Game::StartCoreServices() {
  shellkit::cl_ProcessInfo* info = m_pApplication->GetProcessInfo();

  if (GetSettingInt("DEBUG", "AID", 0) == 1) {
    // Off unless asked for, on the loopback address, and only for a tool presenting the token.
    services::st_AIDSettings settings;
    settings.m_Enabled = true;
    settings.m_Port = GetSettingInt("DEBUG", "AIDPort", settings.m_Port);
    settings.m_Bind = GetSettingString("DEBUG", "AIDBind", settings.m_Bind.c_str());
    settings.m_AllowRemote = GetSettingInt("DEBUG", "AIDAllowRemote", 0) == 1;
    settings.m_Token = GetSettingString("DEBUG", "AIDToken", "");
    cl_String name = info ? info->GetApplicationName() : cl_String("NoAppInfo");
    settings.m_ProgramName = name.GetBuffer() ? name.GetBuffer() : "";
    services::cl_AIDNetworkFactory::Create(settings);
    services::cl_AIDTreeController::Startup(settings.m_ProgramName.c_str());
    m_pAIDNetwork = services::cl_AIDNetworkFactory::GetAIDNetwork();
    if (m_pAIDNetwork) m_pAIDNetwork->Start();
  }

  m_spEventDispatcher = new cl_EventDispatcher();
  m_spEventDispatcher->Init();
  m_spEventDispatcher->SetName("EventDispatcher");
  AddChild(*m_spEventDispatcher);

  if (info) m_pApplication->AddChild(*info);
  SetName("Game");
  TraceStep("Register", "\\Application\\Game");
  cl_Core::GetInstance()->RegisterFastPath(*this);

  cl_SmartPointer<services::cl_AIDConsole> console = new services::cl_AIDConsole();
  console->SetName("Console");
  RegisterCoreNode(*console, "\\Console", true);
  console->Init();

  m_pLog2Net = std::make_unique<services::cl_Log2Net>();
  Log()->Attach(m_pLog2Net.get());
  m_pLog2File = std::make_unique<services::cl_Log2File>();
  if (m_pLog2File->Init("logfile.log")) Log()->Attach(m_pLog2File.get());
  // Scripts reach the log through this node (the embedded LogText).
  cl_SmartPointer<cl_ScriptLogNode> logNode = new cl_ScriptLogNode();
  logNode->SetName("LogSystem");
  RegisterCoreNode(*logNode, "\\LogSystem", true);

  services::cl_ResourceManager::GetInstance()->Init("", 52428800, 1048576, false);
  TraceStep("ResourceMgr");

  shellkit::cl_LuaScriptMgr* scripts = shellkit::cl_LuaScriptMgr::GetInstance();
  RegisterCoreNode(*scripts, "\\ScriptMgr", true);
  scripts->RegisterBinding("playcore", &RegisterPlaycoreBinding);

  cl_SmartPointer<services::i_Network> network =
      ::yarvo::DynamicCast<services::i_Network>(cl_ClassRegistrar::CreateInterface("i_Network"));
  if (network)
    RegisterCoreNode(*network, "\\Network", true);
  else
    Log()->LogWarning("#W i_Game : Network");

  // Everything after this step needs the database: a game without one does not start.
  services::cl_Database* database = services::cl_Database::Create();
  if (!database) {
    Log()->LogError("#E i_Game: Database creation failed.");
    TakeDown();
    return false;
  }
  RegisterCoreNode(*database, "\\Database", true);
  // A missing or damaged file leaves a database without the game's data, which every later
  // step reads as if it were there: the start ends here as for a database never made.
  if (!database->Import("db/tables.dbt")) {
    Log()->LogError("#E i_Game: Database import error.");
    TakeDown();
    return false;
  }
  cl_GameConstantMgr::GetInstance()->Init();

  AttachAndEnable("ScriptCtrl", "cl_ScriptGameModule", 16);
  AttachAndEnable("RenderCtrl", "cl_RenderController", 0);
  AttachAndEnable("RenderSetupCtrl", "cl_RenderSetupController", 0);
  AttachAndEnable("AIDCtrl", "cl_AIDModule", 1);

  m_pTimer = kernel::cl_Timer::GetInstance();
  m_pTimer->Init();
  m_Initialised = true;

  m_ScreenWidth = GetSettingInt("GFX", "ScreenWidth", 640);
  m_ScreenHeight = GetSettingInt("GFX", "ScreenHeight", 480);
  m_FullScreen = GetSettingInt("GFX", "FullScreen", 0) > 0;
  seams::EnableLoadingScreen(GetSettingInt("GAME", "LoadingScreen", 1) > 0);

  int value = 0;
  if (GetValueInt("NoMainWindow", value)) m_WantOwnMainWindow = value <= 0;
  if (GetValueInt("NoRendering", value)) m_NoRendering = value > 0;
  m_NoSound = GetSettingInt("SFX", "NoSound", 0) > 0;
  if (m_NoRendering) m_HasMainWindow = false;
  return true;
}

// ---- shut-down

bool i_Game::ExitGame() {
  if (!m_Initialised) return false;
  TakeDown();
  return true;
}

void i_Game::TakeDown() {
  if (!m_Started) return;
  cl_Core* core = cl_Core::GetInstance();
  SetValueInt("ExitGame", 1);
  while (m_TopIndex >= 0 && !m_GameStates.empty()) PopGameState();
  m_GameStates.clear();
  m_TopIndex = -1;
  for (int i = static_cast<int>(m_Modules.size()) - 1; i >= 0; --i) {
    if (i < static_cast<int>(m_Modules.size()) && m_Modules[i])
      DetachModule(m_Modules[i]->GetName());
  }
  seams::DestroyLoadingScreen();
  m_Modules.clear();

  if (m_spEventDispatcher) {
    m_spEventDispatcher->Exit();
    RemoveChild(*m_spEventDispatcher);
    m_spEventDispatcher = nullptr;
  }
  // The window manager lives as long as the game: a module made it even where no renderer
  // started it, and the next game in this process starts with a fresh one.
  cl_WindowManager::ReleaseInstance();
  if (core->FindNode("\\windowmanager")) core->UnregisterNode("\\windowmanager");

  if (m_spMainCamera) {
    core->UnregisterNode("\\Renderer\\MainCam");
    m_spMainCamera = nullptr;
  }
  if (m_spRenderer) {
    core->UnregisterNode("\\Renderer");
    m_spRenderer = nullptr;
    drawcore::i_Renderer3D::DestroyRenderer3D();
  }
  if (m_pWindowEventSink) {
    shellkit::cl_EventManager::GetInstance()->UnregisterEventSink(shellkit::WINDOW_EVENTSINK);
    m_pWindowEventSink.reset();
  }
  m_spSettings = nullptr;

  if (m_pApplication) {
    if (shellkit::cl_ProcessInfo* info = m_pApplication->GetProcessInfo()) info->Remove();
  }
  // The singleton manager keeps the game alive while it leaves the tree.
  cl_SmartPointer<i_Game> self = this;
  Remove();
  core->UnregisterFastPath(*this);
  if (cl_GameConstantMgr* constants = cl_GameConstantMgr::GetInstance()) constants->CleanUp();
  if (auto* scripts =
          ::yarvo::DynamicCast<shellkit::cl_LuaScriptMgr>(core->FindNode("\\ScriptMgr")))
    scripts->Frame(shellkit::i_Script::EN_SCHEDULE_UNSCHEDULED, 0.0f);

  if (auto* filters = ::yarvo::DynamicCast<cl_FilterManager>(core->FindNode("\\FilterManager")))
    filters->Exit();
  for (char const* path : {"\\FilterManager", "\\Database", "\\Network", "\\ResourceMgr",
                           "\\ScriptMgr", "\\LogSystem", "\\FileSystem"}) {
    if (core->FindNode(path)) core->UnregisterNode(path);
  }
  // A database imports once: the next start makes a new one.
  services::cl_Database::DestroyInstance();
  if (m_pAIDNetwork) {
    m_pAIDNetwork->Shutdown();
    m_pAIDNetwork = nullptr;
  }
  services::cl_AIDTreeController::Shutdown();
  services::cl_AIDNetworkFactory::Destroy();
  if (m_pLog2Net) Log()->Detach(m_pLog2Net.get());
  if (m_pLog2File) Log()->Detach(m_pLog2File.get());
  m_pLog2Net.reset();
  m_pLog2File.reset();

  core->CleanUpHierarchy();

  TraceStep("ExitLib", "renderer");
  platform::renderer::ExitLib();
  TraceStep("ExitLib", "playcore");
  playcore::ExitLib();
  TraceStep("ExitLib", "drawcore");
  drawcore::ExitLib();
  TraceStep("ExitLib", "shellkit");
  shellkit::ExitLib();
  TraceStep("ExitLib", "services");
  services::ExitLib();
  TraceStep("ExitLib", "kernel");
  kernel::ExitLib();

  if (m_spGameConsumer) m_spGameConsumer = nullptr;
  m_Initialised = false;
  m_Started = false;
  (void)self;
}

}  // namespace yarvo::playcore
