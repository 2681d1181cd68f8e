// The program run in this process through its entry, headless, on the built data pack (the data
// root) with a write root of its own for each test; a hook at each turn looks at the game. Or
// the built program in a process of its own.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelii/OrvelIIGame.h"
#include "orvelii/ProgramEntry.h"
#include "orvelii/Testing.h"
#include "renderer/Testing.h"
#include "services/FileSystem.h"
#include "shellkit/Testing.h"

namespace programtest {

namespace fs = std::filesystem;
using yarvo::orvelii::cl_OrvelIIGame;

// What the program did in a process of its own.
struct st_Run {
  int m_Code = -1;
  std::vector<std::string> m_Lines;  // what the program printed
};

// Where a test's write roots go: memory (/dev/shm) where the machine has it, else the temporary
// folder. The program syncs every file it closes to its device (each savegame, each record of a
// camera recording); on a disk a recorded day waits minutes for that, and the tests read what
// was written, not whether it reached the disk.
inline fs::path ScratchRoot() {
  std::error_code error;
  if (fs::is_directory("/dev/shm", error) && access("/dev/shm", W_OK | X_OK) == 0)
    return "/dev/shm";
  return fs::temp_directory_path();
}

// The program in a process of its own with the write root `user`, headless unless
// `environment` says otherwise ("ORVELII_HEADLESS=0").
inline st_Run RunProgram(fs::path const& user, std::string const& arguments,
                         std::string const& environment = "") {
  fs::create_directories(user);
  std::string leaks;
#if defined(__SANITIZE_ADDRESS__)
  // A windowed program holds X11 video and the GL driver for its whole life: the leak checker
  // cannot tell their blocks apart, and its report would change the exit code read here. Memory
  // errors still stop it.
  if (environment.find("ORVELII_HEADLESS=0") != std::string::npos)
    leaks = "LSAN_OPTIONS=detect_leaks=0 ";
#endif
  std::string const command = leaks + "ORVELII_HEADLESS=1 ORVELII_AUDIO=null ORVELII_USER_DIR='" +
                              user.string() + "' " + environment + " '" +
                              std::string(ORVELII_PROGRAM) + "' " + arguments + " 2>/dev/null";
  st_Run run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  std::string line;
  while (std::fgets(buffer, sizeof(buffer), pipe)) {
    line += buffer;
    if (!line.empty() && line.back() == '\n') {
      line.pop_back();
      run.m_Lines.push_back(line);
      line.clear();
    }
  }
  int const status = pclose(pipe);
  run.m_Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The world the running game shows, if any.
inline yarvo::orvelgameobjects::cl_OrvelWorld* World() {
  return yarvo::DynamicCast<yarvo::orvelgameobjects::cl_OrvelWorld>(
      yarvo::kernel::cl_Core::GetInstance()->FindNode("\\World", false));
}

// Turns are no measure of time: without a display they come as fast as the machine goes, while
// the frames (at most "MaxFrames" a second) and the input module's reading of the devices (every
// 0.05 s) go by the clock. A test that waits for one of these runs without a turn limit and
// checks this guard at each turn: it ends the game once a minute has passed, so that a fault
// fails the test instead of hanging it.
class cl_WaitLimit {
 public:
  // True, and the game told to quit, once the time is up.
  bool Over(cl_OrvelIIGame& game) {
    if (!m_Over && std::chrono::steady_clock::now() > m_End) {
      m_Over = true;
      game.SendCustomMessage("Game", "quit");
    }
    return m_Over;
  }
  bool IsOver() const { return m_Over; }

 private:
  std::chrono::steady_clock::time_point const m_End =
      std::chrono::steady_clock::now() + std::chrono::minutes(1);
  bool m_Over = false;
};

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_User = ScratchRoot() / ("orvelii-program-" + std::to_string(getpid()) + "-" +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_User);
    fs::create_directories(m_User);
    setenv("ORVELII_HEADLESS", "1", 1);
    setenv("ORVELII_AUDIO", "null", 1);
    // A single-copy mutex of the test's own (see ProgramRunTest).
    setenv("XDG_RUNTIME_DIR", m_User.c_str(), 1);
    yarvo::shellkit::testing::ResetFrame();
    yarvo::platform::renderer::testing::ResetDeviceHooks();
    yarvo::services::cl_FileSystem::DestroyInstance();
    ASSERT_TRUE(yarvo::services::cl_FileSystem::GetInstance()->Init(
        ORVELII_DATA_PACK_DIR, m_User.c_str(), ORVELII_DATA_PACK_DIR));
    for (int i = 0; i < yarvo::cl_ClassRegistrar::GetClassCount(); ++i)
      m_Registered.push_back(yarvo::cl_ClassRegistrar::GetCreateStruct(i));
    yarvo::orvelii::testing::ClearTrace();
  }
  void TearDown() override {
    yarvo::orvelii::testing::SetTurnHook(nullptr);
    yarvo::orvelii::testing::SetStartHook(nullptr);
    yarvo::orvelii::testing::EnableTrace(false);
    yarvo::shellkit::testing::ResetFrame();
    yarvo::platform::renderer::testing::ResetDeviceHooks();
    yarvo::services::cl_FileSystem::DestroyInstance();
    for (char const* name : {"ORVELII_HEADLESS", "ORVELII_AUDIO", "XDG_RUNTIME_DIR"})
      unsetenv(name);
    // The program's shut-down empties the class registry; the next test starts a process's life
    // again.
    for (yarvo::st_ObjectCreateStruct* cs : m_Registered) {
      if (!yarvo::cl_ClassRegistrar::IsRegistered(cs->m_ClassName)) cs->Register();
    }
    fs::remove_all(m_User);
  }

  // The program with `commandLine`; `hook` sees each turn (the game ends after `maxTurns`).
  int Run(std::string const& commandLine, std::function<void(cl_OrvelIIGame&, int)> hook,
          int maxTurns = 100) {
    yarvo::orvelii::testing::SetTurnHook([hook, maxTurns](cl_OrvelIIGame& game, int turn) {
      if (hook) hook(game, turn);
      if (turn >= maxTurns) game.SendCustomMessage("Game", "quit");
    });
    int const code = yarvo::orvelii::ProgramEntry(commandLine.c_str());
    yarvo::orvelii::testing::SetTurnHook(nullptr);
    return code;
  }

  void WriteUserFile(std::string const& name, std::string const& text) {
    std::ofstream(m_User / name, std::ios::binary) << text;
  }
  std::string ReadUserFile(std::string const& name) const {
    std::ifstream in(m_User / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path m_User;
  std::vector<yarvo::st_ObjectCreateStruct*> m_Registered;
};

}  // namespace programtest
