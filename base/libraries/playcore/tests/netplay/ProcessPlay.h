// What the process tests of the networked lockstep share: each player is a copy of the test
// binary in its role, over the ENet back end on 127.0.0.1 with ephemeral ports, steered through
// files in a shared directory. Each player writes its state ("<role>.state": a word, its latest
// frame, its session IDs), the hash of its world after each frame ("<role>.frames") and at the
// end the world of the frame the test names ("<role>.save"); the test writes its orders
// ("order"). Every wait on either side is bounded by the players' progress: it gives up when the
// players it waits for ran no frame for a while (a hang) or ran many frames without getting there,
// so that a busy machine, which only runs the frames more slowly, does not cut a stage short.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "NetPlayer.h"
#include "peernet/Peernet.h"

namespace lockstep::process {

namespace peernet = yarvo::platform::peernet;
using yarvo::network::cl_DPlayNetwork;
using Clock = std::chrono::steady_clock;

constexpr char const* kRoleVariable = "ORVELII_NETPLAY_ROLE";  // "host", "one", "two", ...
constexpr char const* kDirVariable = "ORVELII_NETPLAY_DIR";
constexpr char const* kPortVariable = "ORVELII_NETPLAY_PORT";
constexpr char const* kScenarioVariable = "ORVELII_NETPLAY_SCENARIO";
// The loopback address a client joins from (127.0.0.0/8 all reaches this machine); unset: any.
constexpr char const* kFromVariable = "ORVELII_NETPLAY_FROM";
constexpr unsigned char kGuid[16] = {0x4e, 0x50, 0x21};
// A player gives up after this long without a frame of its own or a new order; a stage, after
// this long without a frame of the players it waits for, or after that many of their frames.
constexpr auto kPlayerLimit = std::chrono::seconds(150);
constexpr auto kStageLimit = std::chrono::seconds(60);
constexpr int kStageFrames = 5000;

inline std::string ReadFile(fs::path const& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Readers never see half a file: it is written beside and renamed.
inline void WriteFile(fs::path const& path, std::string const& text) {
  fs::path const part = path.string() + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << text;
  }
  std::error_code error;
  fs::rename(part, path, error);
}

struct st_State {
  std::string word;
  int frame = -1;
  unsigned major = 0, minor = 0;
};

inline int CountLines(std::string const& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n' ? 1 : 0;
  return lines;
}

inline st_State ReadState(fs::path const& dir, char const* role) {
  st_State state;
  std::istringstream in(ReadFile(dir / (std::string(role) + ".state")));
  in >> state.word >> state.frame >> state.major >> state.minor;
  return state;
}

// The progress of the players a stage waits for, counted in their frames: Going stays true while
// they ran a frame within kStageLimit and fewer than kStageFrames frames since the stage began.
class cl_StageProgress {
 public:
  cl_StageProgress(fs::path dir, std::vector<char const*> const& roles)
      : m_Dir(std::move(dir)),
        m_Roles(roles.begin(), roles.end()),
        m_First(Frames()),
        m_Last(m_First) {}
  bool Going() {
    long long const frames = Frames();
    if (frames > m_Last) {
      m_Last = frames;
      m_LastMoved = Clock::now();
    }
    return Clock::now() - m_LastMoved < kStageLimit && m_Last - m_First < kStageFrames;
  }

 private:
  long long Frames() const {
    long long sum = 0;
    for (std::string const& role : m_Roles)
      sum += std::max(ReadState(m_Dir, role.c_str()).frame, 0);
    return sum;
  }

  fs::path m_Dir;
  std::vector<std::string> m_Roles;
  long long m_First = 0;
  long long m_Last = 0;
  Clock::time_point m_LastMoved = Clock::now();
};

// Opens the player's network over ENet: the host on any free port (written to "host.port"),
// a client joined to the port in the environment. False when that did not work.
inline bool OpenEnet(st_Player& player, bool host, fs::path const& dir) {
  yarvo::kernel::cl_PropertyHolder settings;
  settings.SetValueBLOB("AppGUID", kGuid, 16);
  settings.SetValueInt("LocalPort", -1);  // any free port
  player.m_spNetwork = new cl_DPlayNetwork();
  if (!player.m_spNetwork->GetEnd()) return false;
  if (host) {
    yarvo::kernel::cl_PropertyHolder info;
    player.m_pSession = player.m_spNetwork->Host(settings, info);
    std::string address;
    int port = 0;
    auto* own = player.m_spNetwork->GetEnd();
    if (!player.m_pSession || !own->GetAddress(own->GetLocalPlayer(), address, port)) return false;
    WriteFile(dir / "host.port", std::to_string(port));
    return true;
  }
  char const* port = std::getenv(kPortVariable);
  if (!port) return false;
  settings.SetValueString("SessionURL",
                          peernet::BuildAddressText("127.0.0.1", std::atoi(port)).c_str());
  if (char const* from = std::getenv(kFromVariable)) settings.SetValueString("LocalIP", from);
  player.m_pSession = player.m_spNetwork->Connect(settings);
  return player.m_pSession != nullptr;
}

// The players' processes; whatever is left is killed and reaped when the test ends.
class cl_Processes {
 public:
  // `roleTest` is the test that plays a role in a started copy of this binary.
  cl_Processes(fs::path dir, char const* scenario, char const* roleTest = "NetPlayProcess.Role")
      : m_Dir(std::move(dir)),
        m_Scenario(scenario),
        m_RoleTest(std::string("--gtest_filter=") + roleTest) {}
  ~cl_Processes() {
    for (auto& [role, pid] : m_Running) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  // `extra` names further variables of the role's environment.
  bool Start(char const* role, std::string const& port = {},
             std::vector<std::pair<char const*, std::string>> const& extra = {}) {
    m_Started.push_back(role);
    pid_t const child = fork();
    if (child == 0) {
      for (auto const& [name, value] : extra) setenv(name, value.c_str(), 1);
      setenv(kScenarioVariable, m_Scenario, 1);
      setenv(kRoleVariable, role, 1);
      setenv(kDirVariable, m_Dir.c_str(), 1);
      if (!port.empty()) setenv(kPortVariable, port.c_str(), 1);
      std::string const log = (m_Dir / (std::string(role) + ".log")).string();
      // Both streams share one open file, so neither writes over the other.
      if (!freopen(log.c_str(), "w", stdout) || dup2(fileno(stdout), fileno(stderr)) < 0)
        _exit(126);
      setvbuf(stdout, nullptr, _IONBF, 0);
      execl("/proc/self/exe", "playcore_netplay_tests", m_RoleTest.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    if (child < 0) return false;
    m_Running[role] = child;
    return true;
  }
  void Kill(char const* role) {
    auto found = m_Running.find(role);
    if (found == m_Running.end()) return;
    kill(found->second, SIGKILL);
    waitpid(found->second, nullptr, 0);
    m_Running.erase(found);
  }
  // The process's exit code once it ended while it was still making frames (or within `limit` of
  // its last one); -1 otherwise.
  int Wait(char const* role, Clock::duration limit) {
    auto found = m_Running.find(role);
    if (found == m_Running.end()) return -1;
    cl_StageProgress progress(m_Dir, {found->first.c_str()});
    auto const deadline = Clock::now() + limit;
    while (Clock::now() < deadline || progress.Going()) {
      int status = 0;
      if (waitpid(found->second, &status, WNOHANG) == found->second) {
        m_Running.erase(found);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }
  // Waits until every role's state word is `word`; false once the stage stopped going, when a
  // player failed, or (with `hostFrames`) once the host ran that many frames more without it.
  bool AwaitAll(std::vector<char const*> const& roles, char const* word, int hostFrames = 0) {
    cl_StageProgress progress(m_Dir, roles);
    int const hostStart = ReadState(m_Dir, "host").frame;
    while (progress.Going()) {
      if (hostFrames > 0 && ReadState(m_Dir, "host").frame - hostStart > hostFrames) return false;
      bool all = true;
      for (char const* role : roles) {
        std::string const seen = ReadState(m_Dir, role).word;
        if (seen.rfind("failed", 0) == 0) return false;
        all = all && seen == word;
      }
      if (all) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // Waits until the role's log holds `text`; false after the stage's limit or when the player
  // failed.
  bool AwaitLogged(char const* role, std::string const& text) {
    cl_StageProgress progress(m_Dir, {role});
    while (progress.Going()) {
      if (ReadFile(m_Dir / (std::string(role) + ".log")).find(text) != std::string::npos)
        return true;
      if (ReadState(m_Dir, role).word.rfind("failed", 0) == 0) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // Waits until the role has reached the frame; false after the stage's limit or when the
  // player failed.
  bool AwaitFrame(char const* role, int frame) {
    cl_StageProgress progress(m_Dir, {role});
    while (progress.Going()) {
      st_State const state = ReadState(m_Dir, role);
      if (state.word.rfind("failed", 0) == 0) return false;
      if (state.frame >= frame) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // What the players logged, for a failure's message.
  std::string Logs() const {
    std::string text;
    for (std::string const& role : m_Started) {
      std::string const log = ReadFile(m_Dir / (role + ".log"));
      text += "---- " + role + " (" + ReadState(m_Dir, role.c_str()).word + ")\n" +
              log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
    }
    return text;
  }

  // The host; its port once it is known. False when it did not start in time.
  bool StartHost(std::string& port,
                 std::vector<std::pair<char const*, std::string>> const& extra = {}) {
    port.clear();
    if (!Start("host", {}, extra)) return false;
    for (auto deadline = Clock::now() + kStageLimit; port.empty() && Clock::now() < deadline;)
      if ((port = ReadFile(m_Dir / "host.port")).empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return !port.empty();
  }
  // The host, then each client, each joined before the next starts (the oldest client is the
  // first); false when one did not.
  bool StartSession(std::vector<char const*> const& clients) {
    std::string port;
    if (!StartHost(port)) return false;
    for (char const* client : clients)
      if (!Start(client, port) || !AwaitAll({client}, "joined")) return false;
    std::vector<char const*> all{"host"};
    all.insert(all.end(), clients.begin(), clients.end());
    return AwaitAll(all, "joined");
  }

 private:
  fs::path m_Dir;
  char const* m_Scenario;
  std::string m_RoleTest;
  std::map<std::string, pid_t> m_Running;
  std::vector<std::string> m_Started;
};

inline std::map<int, uint64_t> ReadFrames(fs::path const& path) {
  std::map<int, uint64_t> frames;
  std::istringstream in(ReadFile(path));
  int frame = 0;
  uint64_t hash = 0;
  while (in >> frame >> hash) frames[frame] = hash;
  return frames;
}

// Frames both ran, each with the same world after it; their count.
inline int CommonFrames(std::map<int, uint64_t> const& a, std::map<int, uint64_t> const& b) {
  int common = 0;
  for (auto const& [frame, hash] : b) {
    auto found = a.find(frame);
    if (found == a.end()) continue;
    ++common;
    EXPECT_EQ(found->second, hash) << "frame " << frame;
  }
  return common;
}

// One role's process: its player, its files and the loop every role runs until its step says
// it is through.
class cl_Role {
 public:
  cl_Role(std::string role, fs::path dir) : m_Role(std::move(role)), m_Dir(std::move(dir)) {}
  virtual ~cl_Role() = default;

  // Plays the role until its step is through; false (with the reason in the state file) when
  // something did not happen in time.
  bool Play() {
    m_spPlayer = new st_Player();
    if (char const* why = Open()) return Fail(why);
    m_Frames.open(m_Dir / (m_Role + ".frames"), std::ios::trunc);
    pid_t const parent = getppid();
    // Given up only after kPlayerLimit without a frame of its own or a new order of the test.
    auto deadline = Clock::now() + kPlayerLimit;
    int noted = m_Noted;
    std::string order = ReadFile(m_Dir / "order");
    auto last = Clock::now();
    while (Clock::now() < deadline && getppid() == parent) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      auto const now = Clock::now();
      // A role that does not join has no network of its own.
      if (m_spPlayer->m_spNetwork)
        m_spPlayer->Turn(std::chrono::duration<float>(now - last).count());
      last = now;
      NoteFrames();
      if (std::string now = ReadFile(m_Dir / "order"); m_Noted != noted || now != order) {
        noted = m_Noted;
        order = std::move(now);
        deadline = Clock::now() + kPlayerLimit;
      }
      if (Step()) {
        m_spPlayer->Stop();
        return true;
      }
    }
    m_spPlayer->Stop();
    return Fail("out of time");
  }

 protected:
  // Opens the role's session and starts its player; null when that worked, else why not.
  virtual char const* Open() = 0;
  // One step of the role's script; true once it is through.
  virtual bool Step() = 0;

  bool Fail(char const* why) {
    WriteFile(m_Dir / (m_Role + ".state"), std::string("failed-") + why + " -1 0 0");
    ADD_FAILURE() << m_Role << ": " << why;
    return false;
  }
  void Say(char const* word) {
    unsigned major = 0, minor = 0;
    if (m_spPlayer->m_spController) m_spPlayer->m_spController->GetSessionID(major, minor);
    std::ostringstream text;
    text << word << ' ' << m_Noted << ' ' << major << ' ' << minor;
    WriteFile(m_Dir / (m_Role + ".state"), text.str());
  }
  void NoteFrames() {
    auto const& hashes = m_spPlayer->m_FrameHashes;
    for (auto it = hashes.upper_bound(m_Noted); it != hashes.end(); ++it) {
      m_Frames << it->first << ' ' << it->second << '\n';
      m_Noted = it->first;
    }
    m_Frames.flush();
  }

  // Hands over the world of the end frame once this player ran it ("<role>.save"); true then.
  bool HandOverWorld(int endFrame) {
    auto found = m_spPlayer->m_Worlds.find(endFrame);
    if (found == m_spPlayer->m_Worlds.end()) {
      Say("ending");
      return false;
    }
    WriteFile(m_Dir / (m_Role + ".save"), std::string(found->second.begin(), found->second.end()));
    Say("done");
    return true;
  }

  std::string m_Role;
  fs::path m_Dir;
  cl_SmartPointer<st_Player> m_spPlayer;
  std::ofstream m_Frames;
  int m_Noted = -1;  // the latest frame written to the frames file
};

// The test that plays a role in a started copy of the binary (its fixture, one for every file).
struct NetPlayProcess : LockstepTest {};

// A fresh directory for one test's processes.
inline fs::path ProcessDir(char const* kind) {
  fs::path const dir =
      fs::temp_directory_path() / ("orvelii-" + std::string(kind) + "-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

}  // namespace lockstep::process
