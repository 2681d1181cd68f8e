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
inline bool Logged(services::cl_LogCapture const& log, char const* part) {
  for (auto const& record : log.GetRecords())
    if (record.m_Text.find(part) != std::string::npos) return true;
  return false;
}

class cl_ProbeGame : public i_Game {
 public:
  cl_ProbeGame() : i_Game(false) {
    m_spDispatcher = new cl_EventDispatcher();
    m_spDispatcher->Init();
  }
  ~cl_ProbeGame() override { m_spDispatcher->Exit(); }
  bool InitGameSpecific() override { return true; }
  bool ExitGameSpecific() override { return true; }
  bool RegisterEventReceiver(cl_GameModule& module, int eventType, int priority) override {
    return m_spDispatcher->RegisterEventReceiver(module, eventType, priority);
  }
  bool UnregisterEventReceiver(cl_GameModule& module, int eventType) override {
    return m_spDispatcher->UnregisterEventReceiver(module, eventType);
  }
  bool DispatchEvent(i_GameEvent& event) override {
    m_Events.push_back(&event);
    return m_spDispatcher->DispatchEvent(event);
  }
  bool DispatchCommand(cl_Command& command) override {
    m_Commands.push_back(&command);
    return true;
  }
  float GetSettingFloat(char const* section, char const* key, float def) override {
    float value = def;
    return Setting(section, key) && Setting(section, key)->GetValueFloat(key, value) ? value : def;
  }
  int GetSettingInt(char const* section, char const* key, int def) override {
    int value = def;
    return Setting(section, key) && Setting(section, key)->GetValueInt(key, value) ? value : def;
  }
  void SetSettingFloat(char const* section, char const* key, float value) override {
    MakeSection(section)->SetValueFloat(key, value);
  }
  void SetSettingInt(char const* section, char const* key, int value) override {
    MakeSection(section)->SetValueInt(key, value);
  }
  char const* GetSettingString(char const* section, char const* key, char const* def) override {
    kernel::cl_CoreNode* node = Setting(section, key);
    char const* value = node && node->GetProperty(key) ? node->GetValueString(key) : nullptr;
    return value ? value : def;
  }
  void SetSettingString(char const* section, char const* key, char const* value) override {
    MakeSection(section)->SetValueString(key, value);
  }
  void Deliver() { m_spDispatcher->DispatchEvents(); }

  std::vector<cl_SmartPointer<i_GameEvent>> m_Events;
  std::vector<cl_SmartPointer<cl_Command>> m_Commands;

 private:
  kernel::cl_CoreNode* Setting(char const* section, char const*) {
    for (auto& held : m_Sections)
      if (held->GetName() && std::string(held->GetName()) == section) return held;
    return nullptr;
  }
  kernel::cl_CoreNode* MakeSection(char const* section) {
    if (kernel::cl_CoreNode* node = Setting(section, nullptr)) return node;
    cl_SmartPointer<kernel::cl_CoreNode> node = new kernel::cl_CoreNode();
    node->SetName(section);
    m_Sections.push_back(node);
    return node;
  }
  cl_SmartPointer<cl_EventDispatcher> m_spDispatcher;
  std::vector<cl_SmartPointer<kernel::cl_CoreNode>> m_Sections;
};

// The probe game at "\Application\Game" and scratch roots; tests add what their module needs.
class ModuleFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Root = std::filesystem::temp_directory_path() /
             ("orvelii-module-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(m_Root);
    std::filesystem::create_directories(m_Root / "data");
    std::filesystem::create_directories(m_Root / "user");
    services::cl_FileSystem::DestroyInstance();
    ASSERT_TRUE(services::cl_FileSystem::GetInstance()->Init(
        (m_Root / "data").c_str(), (m_Root / "user").c_str(), (m_Root / "data").c_str()));
    m_spGame = new cl_ProbeGame();
    ASSERT_TRUE(m_GameNode.Register(*m_spGame));
  }
  void TearDown() override {
    for (int i = m_spGame->GetModuleCount() - 1; i >= 0; --i) {
      if (cl_GameModule* module = m_spGame->GetModuleAt(i))
        m_spGame->DetachModule(module->GetName());
    }
    m_GameNode.Unregister();
    m_spGame = nullptr;
    StopRenderer();
    DropDatabase();
    services::cl_FileSystem::DestroyInstance();
    std::filesystem::remove_all(m_Root);
  }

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
  void StartRenderer() {
    platform::renderer::InitLib(*kernel::cl_Core::GetInstance());
    m_pRenderer = drawcore::i_Renderer3D::CreateRenderer3D(platform::renderer::kRendererClassName);
    ASSERT_TRUE(m_pRenderer);
    ASSERT_TRUE(m_pRenderer->Init(1024, 768, 2, false, "1", 0));
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_pRenderer, "\\Renderer"));
    m_spCamera = m_pRenderer->CreateCamera();
    ASSERT_TRUE(m_spCamera);
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spCamera, "\\Renderer\\MainCam"));
    platform::renderer::testing::ClearCalls();
  }
  // The game database of `sql` at "\Database", read from the data root.
  services::cl_Database* MakeDatabase(std::string const& sql) {
    std::vector<unsigned char> bytes;
    EXPECT_TRUE(services::BuildDatabaseFile({{"fixture.sql", sql}}, bytes));
    std::filesystem::create_directories(m_Root / "data" / "db");
    std::ofstream(m_Root / "data" / "db" / "tables.dbt", std::ios::binary)
        .write(reinterpret_cast<char const*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    services::cl_Database* database = services::cl_Database::Create();
    EXPECT_TRUE(database->Import("db/tables.dbt"));
    kernel::cl_Core::GetInstance()->RegisterNode(*database, "\\Database", true);
    return database;
  }
  void DropDatabase() {
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    if (core->FindNode("\\Database")) core->UnregisterNode("\\Database");
    services::cl_Database::DestroyInstance();
  }
  void StopRenderer() {
    if (!m_pRenderer) return;
    kernel::cl_Core::GetInstance()->UnregisterNode(*m_spCamera);
    kernel::cl_Core::GetInstance()->UnregisterNode(*m_pRenderer);
    m_spCamera = nullptr;
    drawcore::i_Renderer3D::DestroyRenderer3D();
    m_pRenderer = nullptr;
  }
  // The drawing calls of one kind in the record.
  static int CountCalls(platform::renderer::testing::en_Call kind) {
    int n = 0;
    for (auto const& call : platform::renderer::testing::Calls()) n += call.m_Kind == kind;
    return n;
  }

  std::filesystem::path m_Root;
  cl_SmartPointer<cl_ProbeGame> m_spGame;
  gametest_support::cl_StandInGameNode m_GameNode;
  drawcore::i_Renderer3D* m_pRenderer = nullptr;
  cl_SmartPointer<drawcore::i_Camera3D> m_spCamera;
};

}  // namespace moduletest
