// A test game run through the application frame, headless, with the real stand-ins: recording
// modules registered under the class names of the modules the game attaches, a per-turn hook,
// and a write root of its own for each test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "kernel/ClassRegistrar.h"
#include "playcore/Command.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "playcore/GameModule.h"
#include "playcore/Testing.h"
#include "renderer/Testing.h"
#include "services/FileSystem.h"
#include "services/Log.h"
#include "services/Variant.h"
#include "shellkit/Application.h"
#include "shellkit/LuaScript.h"
#include "shellkit/LuaScriptMgr.h"
#include "shellkit/Testing.h"

namespace gametest {

using namespace yarvo::playcore;
using yarvo::cl_SmartPointer;
namespace trace = yarvo::playcore::testing;
namespace fs = std::filesystem;

// What the recording modules saw, one line each: "<node> <what>".
inline std::vector<std::string>& ModuleLog() {
  static std::vector<std::string> log;
  return log;
}

class cl_RecordingModule : public cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  cl_RecordingModule() { SetStdEvent(i_Game::GetEventType("IDLE"), 0); }
  EventReturnType Idle(float) override {
    ModuleLog().push_back(std::string(GetName()) + " Idle");
    return EVENT_NOT_HANDLED;
  }
  CommandReturnType ProcessCommand(cl_Command& command) override {
    ModuleLog().push_back(std::string(GetName()) + " " + command.GetCreateStruct()->m_ClassName);
    return COMMAND_NOT_HANDLED;
  }
};

class cl_TestGame : public i_Game {
  YARVO_DECLARE_CLASS()

 public:
  cl_TestGame();
  ~cl_TestGame() override;
  bool InitGameSpecific() override;
  bool ExitGameSpecific() override;
  bool RunLoop() override;
  bool InitInterface3D() override;

  int m_Turns = 0;
};

// Set by each test before the start.
struct st_Hooks {
  std::function<void(cl_TestGame&)> m_Construct;      // in the constructor, before InitGame
  std::function<void(cl_TestGame&)> m_Started;        // InitGameSpecific
  std::function<void(cl_TestGame&, int)> m_Turn;      // before each turn
  std::function<void(cl_TestGame&)> m_Ending;         // ExitGameSpecific
  std::function<void(cl_TestGame&, bool)> m_After3D;  // after InitInterface3D, with its result
  int m_MaxTurns = 50;
};
inline st_Hooks g_Hooks;

// The global "trace" of the state scripts.
inline std::string LuaTrace() {
  auto* mgr = yarvo::shellkit::cl_LuaScriptMgr::GetInstance();
  auto script = mgr->StartStringScript("function probe_trace() return trace or '' end",
                                       "probe_trace", nullptr, nullptr);
  yarvo::services::cl_Variant value;
  yarvo::kernel::cl_String text;
  if (!script || !script->GetReturnValue(value) || !value.GetString(text) || !text.GetBuffer())
    return "";
  return text.GetBuffer();
}

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_User = fs::temp_directory_path() /
             ("orvelii-game-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_User);
    fs::create_directories(m_User);
    setenv("ORVELII_HEADLESS", "1", 1);
    setenv("ORVELII_DATA_DIR", ORVELII_SOURCE_DATA_DIR, 1);
    setenv("ORVELII_USER_DIR", m_User.c_str(), 1);
    setenv("ORVELII_AUDIO", "null", 1);
    yarvo::shellkit::testing::ResetFrame();
    yarvo::platform::renderer::testing::ResetDeviceHooks();
    // The data pack's sources; the database built from them lies in the write root, which
    // reads search first.
    fs::create_directories(m_User / "db");
    fs::copy_file(fs::path(ORVELII_DATA_PACK_DIR) / "db" / "tables.dbt",
                  m_User / "db" / "tables.dbt");
    yarvo::services::cl_FileSystem::DestroyInstance();
    ASSERT_TRUE(yarvo::services::cl_FileSystem::GetInstance()->Init(
        ORVELII_SOURCE_DATA_DIR, m_User.c_str(), ORVELII_SOURCE_DATA_DIR));
    for (int i = 0; i < yarvo::cl_ClassRegistrar::GetClassCount(); ++i)
      m_Registered.push_back(yarvo::cl_ClassRegistrar::GetCreateStruct(i));
    g_Hooks = st_Hooks();
    ModuleLog().clear();
    trace::ClearTrace();
  }
  void TearDown() override {
    yarvo::shellkit::cl_WinApplication::ShutDown();
    yarvo::shellkit::testing::ResetFrame();
    yarvo::platform::renderer::testing::ResetDeviceHooks();
    yarvo::services::cl_FileSystem::DestroyInstance();
    trace::EnableTrace(false);
    for (char const* name :
         {"ORVELII_HEADLESS", "ORVELII_DATA_DIR", "ORVELII_USER_DIR", "ORVELII_AUDIO"})
      unsetenv(name);
    // The game's exit empties the class registry; the next test starts a process's life again.
    for (yarvo::st_ObjectCreateStruct* cs : m_Registered) {
      if (!yarvo::cl_ClassRegistrar::IsRegistered(cs->m_ClassName)) cs->Register();
    }
    g_Hooks = st_Hooks();
    fs::remove_all(m_User);
  }

  static int Start() {
    return yarvo::shellkit::cl_WinApplication::StartUp(1, 0, "", 0, "cl_TestGame", true, nullptr);
  }

  void WriteUserFile(std::string const& name, std::string const& text) {
    std::ofstream(m_User / name, std::ios::binary) << text;
  }

  fs::path m_User;
  std::vector<yarvo::st_ObjectCreateStruct*> m_Registered;
};

}  // namespace gametest
