// A game without a main loop for the framework modules' tests: an event dispatcher of its own that
// the test drains, every dispatched event and command kept in order, settings on a settings node,
// and scratch data and write roots for the file system.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "drawcore/Camera3D.h"
#include "drawcore/Renderer3D.h"
#include "kernel/Core.h"
#include "playcore/Command.h"
#include "playcore/EventDispatcher.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "playcore/GameModule.h"
#include "services/Database.h"
#include "services/DatabaseFile.h"
#include "services/FileSystem.h"
#include <fstream>
#include "services/Log.h"
#include "renderer/Renderer.h"
#include "renderer/Testing.h"
#include "StandInGameNode.h"

namespace moduletest {

using namespace yarvo;
using namespace yarvo::playcore;

// Whether a line holding `part` was logged, at any level.
bool Logged(services::cl_LogCapture const& log, char const* part);

class cl_ProbeGame : public i_Game {
 public:
  cl_ProbeGame();
  ~cl_ProbeGame() override;
  bool InitGameSpecific() override;
  bool ExitGameSpecific() override;
  bool RegisterEventReceiver(cl_GameModule& module, int eventType, int priority) override;
  bool UnregisterEventReceiver(cl_GameModule& module, int eventType) override;
  bool DispatchEvent(i_GameEvent& event) override;
  bool DispatchCommand(cl_Command& command) override;
  float GetSettingFloat(char const* section, char const* key, float def) override;
  int GetSettingInt(char const* section, char const* key, int def) override;
  void SetSettingFloat(char const* section, char const* key, float value) override;
  void SetSettingInt(char const* section, char const* key, int value) override;
  char const* GetSettingString(char const* section, char const* key, char const* def) override;
  void SetSettingString(char const* section, char const* key, char const* value) override;
  void Deliver();

  std::vector<cl_SmartPointer<i_GameEvent>> m_Events;
  std::vector<cl_SmartPointer<cl_Command>> m_Commands;

 private:
  kernel::cl_CoreNode* Setting(char const* section, char const*);
  kernel::cl_CoreNode* MakeSection(char const* section);
  cl_SmartPointer<cl_EventDispatcher> m_spDispatcher;
  std::vector<cl_SmartPointer<kernel::cl_CoreNode>> m_Sections;
};

// The probe game at "\Application\Game" and scratch roots; tests add what their module needs.
class ModuleFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The events of class T the game was given, in order.
  template <class T>
  std::vector<T*> EventsOf() const {
    std::vector<T*> out;
    for (auto const& event : m_spGame->m_Events)
      if (auto* typed = ::yarvo::DynamicCast<T>(event.Get())) out.push_back(typed);
    return out;
  }

  // The stand-in renderer at "\Renderer" with its main camera at "\Renderer\MainCam" on a
  // 1024 x 768 screen; the drawing record starts empty.
  void StartRenderer();
  // The game database of `sql` at "\Database", read from the data root.
  services::cl_Database* MakeDatabase(std::string const& sql);
  void DropDatabase();
  void StopRenderer();
  // The drawing calls of one kind in the record.
  static int CountCalls(platform::renderer::testing::en_Call kind);

  std::filesystem::path m_Root;
  cl_SmartPointer<cl_ProbeGame> m_spGame;
  gametest_support::cl_StandInGameNode m_GameNode;
  drawcore::i_Renderer3D* m_pRenderer = nullptr;
  cl_SmartPointer<drawcore::i_Camera3D> m_spCamera;
};

}  // namespace moduletest
