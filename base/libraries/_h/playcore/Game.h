// The game object: the base of the program's game class, made by class name by the application
// frame and run as its loop. It starts the libraries and core services in a fixed order, attaches
// the standard modules, runs the main loop (messages, timer, state changes, idle event, event
// delivery), keeps the stack of game states and the settings, and takes everything down again.
// Main thread only.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "shellkit/Application.h"
#include "shellkit/EventManager.h"

namespace yarvo::kernel {
class cl_Timer;
}
namespace yarvo::drawcore {
class i_Camera3D;
class i_Renderer3D;
}  // namespace yarvo::drawcore
namespace yarvo::services {
class cl_Log2File;
class cl_Log2Net;
class i_AIDNetwork;
}  // namespace yarvo::services

namespace yarvo::playcore {

class cl_Command;
class cl_EventDispatcher;
class cl_GameModule;
class cl_GameState;
class i_GameEvent;

// Re-initialises the cursor when the window asks for it.
class cl_GameConsumer : public shellkit::i_EventConsumer {
 public:
  char const* NameOfClass() const override { return "cl_GameConsumer"; }
  char const* NameOfBaseClass() const override { return "i_EventConsumer"; }
  void Notify(shellkit::i_EventSink* sink) override;
};

class i_Game : public shellkit::i_AppLoop {
  YARVO_DECLARE_INTERFACE()

 public:
  explicit i_Game(bool runLoop);
  ~i_Game() override;
  i_Game(i_Game const&) = delete;
  i_Game& operator=(i_Game const&) = delete;
  char const* NameOfClass() const override { return "i_Game"; }
  char const* NameOfBaseClass() const override { return "i_AppLoop"; }

  // ---- life cycle
  void Run(shellkit::i_SimpleWindow* splash) override;
  virtual bool InitMainWindow(shellkit::i_SimpleWindow* splash);
  virtual bool InitInterface3D();
  // Loads "config.ini" (user false) or "config<user>.ini" into the settings node. True.
  virtual bool InitConfig(bool user);
  // False on a second call, or when a step fails; a failed start takes down what it started.
  virtual bool InitGame(shellkit::i_SimpleWindow* splash);
  virtual bool ExitGame();
  virtual bool InitGameSpecific() = 0;
  virtual bool ExitGameSpecific() = 0;
  // One turn of the main loop. True.
  virtual bool RunLoop();

  // ---- events (forwarded to the dispatcher)
  virtual bool RegisterEventReceiver(cl_GameModule& module, int eventType, int priority);
  virtual bool UnregisterEventReceiver(cl_GameModule& module, int eventType);
  virtual bool DispatchEvent(i_GameEvent& event);
  virtual void RemovePendingEvents(int eventType);
  // A change-state command waits for the next idle unseen by the modules; every other command is
  // offered to the modules in attach order. False when a module reported an error.
  virtual bool DispatchCommand(cl_Command& command);

  // ---- settings, main window, interfaces
  // Gives a game without its own main window one after start-up. True.
  virtual bool SetExternalMainWindow(kernel::cl_String const& handle);
  virtual char const* GetSettingString(char const* section, char const* key, char const* def);
  virtual float GetSettingFloat(char const* section, char const* key, float def);
  virtual int GetSettingInt(char const* section, char const* key, int def);
  // Before the settings node exists they log and do nothing.
  virtual void SetSettingInt(char const* section, char const* key, int value);
  virtual void SetSettingFloat(char const* section, char const* key, float value);
  virtual void SetSettingString(char const* section, char const* key, char const* value);

  bool RegisterInterface(cl_RootRef& object, int key, int subKey);
  // Keyed by the object's class handle.
  bool RegisterInterface(cl_RootRef& object, int subKey);
  bool UnregisterInterface(cl_RootRef& object);
  cl_RootRef* QueryInterface(int key, int subKey);

  // ---- modules
  void AttachModule(char const* nodeName, char const* className);
  void AttachModule(char const* nodeName, cl_GameModule& module);
  void DetachModule(char const* nodeName);
  bool EnableModule(char const* nodeName, int priority);
  bool DisableModule(char const* nodeName);
  // Names compare exactly; the first in attach order.
  cl_GameModule* GetModuleByName(char const* nodeName);
  void RegisterEventReceiver(char const* moduleName, char const* eventName, int priority);
  void UnregisterEventReceiver(char const* moduleName, char const* eventName);
  void UnregisterAllReceivers(char const* eventName);
  void SendCustomMessage(char const* moduleName, char const* message);
  int GetModuleCount() const { return static_cast<int>(m_Modules.size()); }
  cl_GameModule* GetModuleAt(int index) const;

  // ---- states
  void PushGameState(char const* stateName);
  void PopGameState();
  // Pops the top state and pushes this one at the next idle.
  void ChangeGameState(char const* stateName);
  char const* GetGameState();
  int GetGameStateCount() const { return static_cast<int>(m_GameStates.size()); }

  void SetSimulationSpeed(float speed);
  float GetSimulationSpeed() const { return m_SimulationSpeed; }
  void SetIsActive(bool active) { m_IsActive = active; }
  bool GetIsActive() const { return m_IsActive; }

  bool IsInitialised() const { return m_Initialised; }
  bool IsQuitRequested() const { return m_QuitRequested; }
  bool HasMainWindow() const { return m_HasMainWindow; }
  bool IsNoRendering() const { return m_NoRendering; }
  bool IsNoSound() const { return m_NoSound; }
  int GetScreenWidth() const { return m_ScreenWidth; }
  int GetScreenHeight() const { return m_ScreenHeight; }
  drawcore::i_Renderer3D* GetRenderer() const;
  drawcore::i_Camera3D* GetMainCamera() const;
  cl_EventDispatcher* GetEventDispatcher() const;
  kernel::cl_CoreNode* GetSettingsNode() const { return m_spSettings; }

  // The class handle of an event name: "RENDER", "PHYSICS"/"PHYSIC", "IDLE", "INPUT" (any case),
  // 0 for "ALL", -1 for any other.
  static int GetEventType(char const* eventName);

 protected:
  bool DoIdle(float elapsed);
  // "quit", in any case, ends the loop before the next turn.
  void ProcessCustomMessage(char const* message);

  bool m_WantOwnMainWindow = false;  // the derived game's constructor sets it
  // The state Run pushes after InitGameSpecific ("StartUp" unless the program names its own).
  void SetStartStateName(char const* name) { m_StartStateName = name ? name : ""; }

 private:
  struct st_Interface {
    cl_SmartPointer<cl_RootRef> m_spObject;
    int m_SubKey;
  };

  // InitGame's steps after the settings; false ends the start.
  bool StartCoreServices();
  // What a failed start or ExitGame takes down, in ExitGame's order.
  void TakeDown();
  bool RegisterCoreNode(kernel::cl_CoreNode& node, char const* path, bool fastPath);
  void AttachAndEnable(char const* nodeName, char const* className, int priority);

  bool m_Started = false;  // something was started and needs taking down
  bool m_Initialised = false;
  bool m_QuitRequested = false;
  bool m_RunLoop;
  bool m_NoRendering = false;
  bool m_HasMainWindow = false;
  bool m_NoSound = false;
  bool m_IsActive = false;
  shellkit::i_Application* m_pApplication = nullptr;  // not counted
  kernel::cl_Timer* m_pTimer = nullptr;               // the kernel's singleton
  float m_SimulationSpeed = 1.0f;
  std::unique_ptr<shellkit::cl_WindowEventSink> m_pWindowEventSink;
  cl_SmartPointer<cl_EventDispatcher> m_spEventDispatcher;
  cl_SmartPointer<drawcore::i_Renderer3D> m_spRenderer;
  cl_SmartPointer<drawcore::i_Camera3D> m_spMainCamera;
  kernel::cl_String m_StartStateName;
  kernel::cl_String m_SettingsName;
  cl_SmartPointer<cl_GameConsumer> m_spGameConsumer;
  int m_ScreenWidth = 0;
  int m_ScreenHeight = 0;
  bool m_FullScreen = false;
  kernel::cl_String m_PendingStateName;
  bool m_PendingChange = false;
  bool m_PendingQuit = false;
  std::multimap<int, st_Interface> m_Interfaces;
  std::vector<cl_SmartPointer<cl_GameModule>> m_Modules;
  std::vector<std::unique_ptr<cl_GameState>> m_GameStates;
  int m_TopIndex = -1;
  cl_SmartPointer<kernel::cl_CoreNode> m_spSettings;
  services::i_AIDNetwork* m_pAIDNetwork = nullptr;   // the factory's
  std::unique_ptr<services::cl_Log2Net> m_pLog2Net;  // attached to the log while the game runs
  std::unique_ptr<services::cl_Log2File> m_pLog2File;
};

}  // namespace yarvo::playcore
