// The networked lockstep across processes: a host and clients, each a copy of this test binary
// in its role, over the ENet back end on 127.0.0.1 with ephemeral ports. Two scenarios: a host
// and two clients play with commands from each; then the host's process is killed, the oldest
// client takes over and the two survivors go on to the same frame and end with the same world.
// And a host and one client with synchronisation logging: one extra draw on the client is found
// by the checksum comparison, and both sides write their logs and stop.
//
// The test steers the players through files in a shared directory: each player writes its state
// ("<role>.state": a word, its latest frame, its session IDs), the hash of its world after each
// frame ("<role>.frames") and at the end the world of the frame the test names ("<role>.save");
// the test writes its orders ("order": "play", "killed", "end <frame>"). Every wait on either
// side is bounded in real time.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "NetPlayer.h"
#include "peernet/Peernet.h"
#include "playcore/GameState.h"

namespace lockstep {

// Draws from the world's generator many times a frame: a busy synchronisation log.
class cl_DrawerSim : public cl_SimObject {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_DrawerSim"; }
  bool Init(cl_SimWorld* world, yarvo::kernel::cl_PropertyHolder const* properties) override {
    return cl_SimObject::Init(world, properties) && RegisterForPhysicsEvent();
  }
  bool ProcessPhysicsEvent(float, float) override {
    int sum = 0;
    for (int i = 0; i < 50; ++i) sum += GetWorld()->WorldRand(1000, "drawer", 1);
    SetValueInt("Sum", sum);
    return true;
  }
};
YARVO_IMPLEMENT_CLASS(cl_DrawerSim, cl_SimObject, 0)

namespace {

namespace peernet = yarvo::platform::peernet;
using yarvo::netsession::cl_PeernetNetwork;
using Clock = std::chrono::steady_clock;

constexpr char const* kRoleVariable = "ORVELII_NETPLAY_ROLE";  // "host", "one" or "two"
constexpr char const* kDirVariable = "ORVELII_NETPLAY_DIR";
constexpr char const* kPortVariable = "ORVELII_NETPLAY_PORT";
constexpr char const* kScenarioVariable = "ORVELII_NETPLAY_SCENARIO";  // "migrate" or "desync"
constexpr unsigned char kGuid[16] = {0x4e, 0x50, 0x21};
constexpr int kDrawer = 1;  // the ID of the desynchronisation scenario's drawer, its first object
// A player gives up after this long; the test's own stages are bounded well below it.
constexpr auto kPlayerLimit = std::chrono::seconds(150);
constexpr auto kStageLimit = std::chrono::seconds(60);

std::string ReadFile(fs::path const& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Readers never see half a file: it is written beside and renamed.
void WriteFile(fs::path const& path, std::string const& text) {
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

int CountLines(std::string const& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n' ? 1 : 0;
  return lines;
}

st_State ReadState(fs::path const& dir, char const* role) {
  st_State state;
  std::istringstream in(ReadFile(dir / (std::string(role) + ".state")));
  in >> state.word >> state.frame >> state.major >> state.minor;
  return state;
}

// ---- a player's side

class cl_RolePlayer {
 public:
  cl_RolePlayer(std::string role, fs::path dir, fs::path writeRoot, bool desync)
      : m_Role(std::move(role)), m_Dir(std::move(dir)), m_WriteRoot(std::move(writeRoot)), m_Desync(desync) {}

  // Plays the role until the test's end order was carried out; false (with the reason in the
  // state file) when something did not happen in time.
  bool Play() {
    m_spPlayer = new st_Player();
    if (!Open()) return Fail("no session");
    bool const host = m_Role == "host";
    if (m_Desync) {
      m_spPlayer->m_Game.m_Settings["NETWORK/UseSyncLogger"] = 1;
      m_spPlayer->m_Game.m_Settings["NETWORK/MPTest"] = 1;
      m_spPlayer->m_SyncWhileObject = kDrawer;
    }
    if (!m_spPlayer->Start(host ? "HOST" : "CLIENT", host)) return Fail("no controller");
    m_Frames.open(m_Dir / (m_Role + ".frames"), std::ios::trunc);
    pid_t const parent = getppid();
    auto const deadline = Clock::now() + kPlayerLimit;
    auto last = Clock::now();
    while (Clock::now() < deadline && getppid() == parent) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      auto const now = Clock::now();
      m_spPlayer->Turn(std::chrono::duration<float>(now - last).count());
      last = now;
      NoteFrames();
      if (m_Desync ? Diverge() : Act()) {
        m_spPlayer->Stop();
        return true;
      }
    }
    m_spPlayer->Stop();
    return Fail("out of time");
  }

 private:
  bool Open() {
    auto net = peernet::CreateEnet();
    if (!net) return false;
    yarvo::kernel::cl_PropertyHolder settings;
    settings.SetValueBLOB("AppGUID", kGuid, 16);
    settings.SetValueInt("LocalPort", -1);  // any free port
    m_spPlayer->m_spNetwork = new cl_PeernetNetwork(std::move(net));
    if (m_Role == "host") {
      yarvo::kernel::cl_PropertyHolder info;
      m_spPlayer->m_pSession = m_spPlayer->m_spNetwork->Host(settings, info);
      std::string address;
      int port = 0;
      auto* own = m_spPlayer->m_spNetwork->GetNet();
      if (!m_spPlayer->m_pSession || !own->GetAddress(own->GetLocalPlayer(), address, port))
        return false;
      WriteFile(m_Dir / "host.port", std::to_string(port));
      return true;
    }
    char const* port = std::getenv(kPortVariable);
    if (!port) return false;
    settings.SetValueString("SessionURL",
                            peernet::BuildAddressText("127.0.0.1", std::atoi(port)).c_str());
    m_spPlayer->m_pSession = m_spPlayer->m_spNetwork->Connect(settings);
    return m_spPlayer->m_pSession != nullptr;
  }

  bool Fail(char const* why) {
    WriteFile(m_Dir / (m_Role + ".state"), std::string("failed-") + why + " -1 0 0");
    ADD_FAILURE() << m_Role << ": " << why;
    return false;
  }

  void NoteFrames() {
    auto const& hashes = m_spPlayer->m_FrameHashes;
    for (auto it = hashes.upper_bound(m_Noted); it != hashes.end(); ++it) {
      m_Frames << it->first << ' ' << it->second << '\n';
      m_Noted = it->first;
    }
    m_Frames.flush();
  }

  void Say(char const* word) {
    unsigned major = 0, minor = 0;
    m_spPlayer->m_spController->GetSessionID(major, minor);
    std::ostringstream text;
    text << word << ' ' << m_Noted << ' ' << major << ' ' << minor;
    WriteFile(m_Dir / (m_Role + ".state"), text.str());
  }

  cl_SimObject* Walker(int id) const {
    cl_SimWorld* world = m_spPlayer->m_spController->GetWorld();
    return world ? world->GetObjectByID(id) : nullptr;
  }
  bool WalkerHeads(int id, float x) const {
    cl_SimObject* walker = Walker(id);
    return walker && walker->GetValueFloat("DestX") == x;
  }
  void Command(cl_SmartPointer<cl_SimCommand> const& command) {
    m_spPlayer->m_spController->ProcessCommand(*command);
  }

  // One step of the role's script; true once the end order was carried out.
  bool Act() {
    cl_SimulationController& controller = *m_spPlayer->m_spController;
    std::istringstream orders(ReadFile(m_Dir / "order"));
    std::string order;
    int endFrame = -1;
    orders >> order >> endFrame;

    if (order.empty()) {
      bool joined = false;
      if (auto* server = yarvo::DynamicCast<cl_CommandServer>(controller.GetDispatcher()))
        joined = server->GetClientCount() == 2;
      if (auto* client = yarvo::DynamicCast<cl_CommandClient>(controller.GetDispatcher()))
        joined = client->HasWorldReceived();
      Say(joined ? "joined" : "started");
      return false;
    }
    if (order == "play") {
      // The host and the first client each make a walker; the second client moves both.
      if (!m_Commanded && m_Role == "host") Command(CreateWalker("host", 1.0f));
      if (!m_Commanded && m_Role == "one") Command(CreateWalker("one", -3.0f));
      m_Commanded = m_Commanded || m_Role != "two";
      if (m_Role == "two" && !m_Commanded && Walker(1) && Walker(2)) {
        Command(Move(1, 12.0f, 4.0f));
        Command(Move(2, -7.0f, 2.0f));
        m_Commanded = true;
      }
      // Played once the moves ran here and some frames more went by.
      if (m_PlayedAt < 0 && WalkerHeads(1, 12.0f) && WalkerHeads(2, -7.0f)) m_PlayedAt = m_Noted;
      Say(m_PlayedAt >= 0 && m_Noted >= m_PlayedAt + 15 ? "played" : "playing");
      return false;
    }
    // The host is gone: the survivors keep every world from here on.
    if (m_spPlayer->m_KeepWorldsFrom < 0) m_spPlayer->m_KeepWorldsFrom = m_Noted + 1;
    if (order == "killed") {
      // Once the first client leads, the second sends a command through it.
      auto* client = yarvo::DynamicCast<cl_CommandClient>(controller.GetDispatcher());
      if (m_Role == "two" && !m_MovedAfter && client && client->GetServerPeerID() == 1) {
        Command(Move(1, 0.0f, 0.0f));
        m_MovedAfter = true;
      }
      bool const leads = m_Role != "one" || yarvo::DynamicCast<cl_CommandServer>(controller.GetDispatcher());
      Say(leads && WalkerHeads(1, 0.0f) ? "moved" : "migrating");
      return false;
    }
    if (order == "end" && endFrame >= 0) {
      auto found = m_spPlayer->m_Worlds.find(endFrame);
      if (found == m_spPlayer->m_Worlds.end()) {
        Say("ending");
        return false;
      }
      WriteFile(m_Dir / (m_Role + ".save"), std::string(found->second.begin(), found->second.end()));
      Say("done");
      return true;
    }
    return false;
  }

  bool StoppedTheTest() const {
    for (auto const& command : m_spPlayer->m_Game.m_Commands) {
      auto* change = yarvo::DynamicCast<cl_ChangeGameStateCommand>(command.Get());
      if (change && change->m_StateName == "StartMenu") return true;
    }
    return false;
  }

  // The desynchronisation scenario's step; true once the role's log was handed over.
  bool Diverge() {
    cl_SimulationController& controller = *m_spPlayer->m_spController;
    std::istringstream orders(ReadFile(m_Dir / "order"));
    std::string order;
    orders >> order;
    if (order.empty()) {
      auto* client = yarvo::DynamicCast<cl_CommandClient>(controller.GetDispatcher());
      auto* server = yarvo::DynamicCast<cl_CommandServer>(controller.GetDispatcher());
      Say((server && server->GetClientCount() == 1) || (client && client->HasWorldReceived()) ? "joined" : "started");
      return false;
    }
    if (order == "play") {
      // The host makes the drawer; both run it alike for a while, logging from the frame after
      // the one that made it.
      if (!m_Commanded && m_Role == "host") {
        cl_SmartPointer<cl_SimCommand> create = new cl_SimCommand();
        create->SetValueString("Type", "CreateObj");
        create->SetValueString("ClassName", "cl_DrawerSim");
        Command(create);
      }
      m_Commanded = true;
      if (m_PlayedAt < 0 && Walker(kDrawer)) m_PlayedAt = m_Noted;
      Say(m_PlayedAt >= 0 && m_Noted >= m_PlayedAt + 15 ? "played" : "playing");
      return false;
    }
    // The client draws once more than the host.
    if (m_Role == "one" && !m_MovedAfter) {
      m_spPlayer->m_ExtraDraws = 1;
      m_MovedAfter = true;
    }
    // Once found it stays found: the host leaves as soon as it reads the end order, and a client
    // that hears of it before reading the order itself takes over, and runs again, as the host.
    if (!m_Found) {
      bool handled = false;
      if (m_Role == "host") {
        auto* server = yarvo::DynamicCast<cl_CommandServer>(controller.GetDispatcher());
        handled = server && server->GetClientCount() == 0;
      } else {
        handled = controller.GetDispatcher()->GetStatus() == cl_CommandDispatcher::EN_STATUS_STOPPED;
      }
      m_Found = handled && StoppedTheTest();
    }
    if (!m_Found) {
      Say("diverging");
      return false;
    }
    char const* log = m_Role == "host" ? "Async_Host.log" : "Async_Client.log";
    WriteFile(m_Dir / (m_Role + ".async"), ReadFile(m_WriteRoot / "logs" / log));
    Say("found");
    return order == "end";
  }

  std::string m_Role;
  fs::path m_Dir;
  fs::path m_WriteRoot;
  bool m_Desync = false;
  cl_SmartPointer<st_Player> m_spPlayer;
  std::ofstream m_Frames;
  int m_Noted = -1;  // the latest frame written to the frames file
  bool m_Commanded = false;
  int m_PlayedAt = -1;  // the frame by which the moves had run here
  bool m_MovedAfter = false;
  bool m_Found = false;  // the desynchronisation was found and handled here
};

// ---- the test's side

// The players' processes; whatever is left is killed and reaped when the test ends.
class cl_Processes {
 public:
  cl_Processes(fs::path dir, char const* scenario) : m_Dir(std::move(dir)), m_Scenario(scenario) {}
  ~cl_Processes() {
    for (auto& [role, pid] : m_Running) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  bool Start(char const* role, std::string const& port = {}) {
    pid_t const child = fork();
    if (child == 0) {
      setenv(kScenarioVariable, m_Scenario, 1);
      setenv(kRoleVariable, role, 1);
      setenv(kDirVariable, m_Dir.c_str(), 1);
      if (!port.empty()) setenv(kPortVariable, port.c_str(), 1);
      std::string const log = (m_Dir / (std::string(role) + ".log")).string();
      // Both streams share one open file, so neither writes over the other.
      if (!freopen(log.c_str(), "w", stdout) || dup2(fileno(stdout), fileno(stderr)) < 0) _exit(126);
      setvbuf(stdout, nullptr, _IONBF, 0);
      execl("/proc/self/exe", "playcore_netplay_tests", "--gtest_filter=NetPlayProcess.Role",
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
  // The process's exit code once it ended within the time; -1 otherwise.
  int Wait(char const* role, Clock::duration limit) {
    auto found = m_Running.find(role);
    if (found == m_Running.end()) return -1;
    auto const deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
      int status = 0;
      if (waitpid(found->second, &status, WNOHANG) == found->second) {
        m_Running.erase(found);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }
  // Waits until every role's state word is `word`; false after the stage's limit or when a
  // player failed.
  bool AwaitAll(std::vector<char const*> const& roles, char const* word) {
    auto const deadline = Clock::now() + kStageLimit;
    while (Clock::now() < deadline) {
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
  // What the players logged, for a failure's message.
  std::string Logs() const {
    std::string text;
    for (char const* role : {"host", "one", "two"}) {
      std::string const log = ReadFile(m_Dir / (std::string(role) + ".log"));
      text += std::string("---- ") + role + " (" + ReadState(m_Dir, role).word + ")\n" +
              log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
    }
    return text;
  }

  // The host, then each client, each joined before the next starts (the oldest client is the
  // first); false when one did not.
  bool StartSession(std::vector<char const*> const& clients) {
    if (!Start("host")) return false;
    std::string port;
    for (auto deadline = Clock::now() + kStageLimit; port.empty() && Clock::now() < deadline;)
      if ((port = ReadFile(m_Dir / "host.port")).empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (port.empty()) return false;
    for (char const* client : clients)
      if (!Start(client, port) || !AwaitAll({client}, "joined")) return false;
    std::vector<char const*> all{"host"};
    all.insert(all.end(), clients.begin(), clients.end());
    return AwaitAll(all, "joined");
  }

 private:
  fs::path m_Dir;
  char const* m_Scenario;
  std::map<std::string, pid_t> m_Running;
};

std::map<int, uint64_t> ReadFrames(fs::path const& path) {
  std::map<int, uint64_t> frames;
  std::istringstream in(ReadFile(path));
  int frame = 0;
  uint64_t hash = 0;
  while (in >> frame >> hash) frames[frame] = hash;
  return frames;
}

// Frames both ran, each with the same world after it; their count.
int CommonFrames(std::map<int, uint64_t> const& a, std::map<int, uint64_t> const& b) {
  int common = 0;
  for (auto const& [frame, hash] : b) {
    auto found = a.find(frame);
    if (found == a.end()) continue;
    ++common;
    EXPECT_EQ(found->second, hash) << "frame " << frame;
  }
  return common;
}

struct NetPlayProcess : LockstepTest {};

// A player's process: runs only when the test below started it.
TEST_F(NetPlayProcess, Role) {
  char const* role = std::getenv(kRoleVariable);
  char const* dir = std::getenv(kDirVariable);
  if (!role || !dir) GTEST_SKIP() << "runs inside the NetPlayProcesses tests";
  char const* scenario = std::getenv(kScenarioVariable);
  cl_RolePlayer player(role, dir, m_User, scenario && std::string(scenario) == "desync");
  EXPECT_TRUE(player.Play());
}

TEST(NetPlayProcesses, HostAndTwoClientsOverLoopbackEndAlikeAfterTheHostIsKilled) {
  fs::path const dir = fs::temp_directory_path() / ("orvelii-netplay-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  cl_Processes players(dir, "migrate");
  ASSERT_TRUE(players.StartSession({"one", "two"})) << players.Logs();

  // Commands from each, seen by all.
  WriteFile(dir / "order", "play");
  ASSERT_TRUE(players.AwaitAll({"host", "one", "two"}, "played")) << players.Logs();

  // The host's process dies; the first client takes over and the second's command goes through it.
  players.Kill("host");
  WriteFile(dir / "order", "killed");
  ASSERT_TRUE(players.AwaitAll({"one", "two"}, "moved")) << players.Logs();
  int const endFrame = std::max(ReadState(dir, "one").frame, ReadState(dir, "two").frame) + 20;
  WriteFile(dir / "order", "end " + std::to_string(endFrame));
  ASSERT_TRUE(players.AwaitAll({"one", "two"}, "done")) << players.Logs();
  EXPECT_EQ(players.Wait("one", kStageLimit), 0) << players.Logs();
  EXPECT_EQ(players.Wait("two", kStageLimit), 0) << players.Logs();

  // The same world at the end, the same world after every frame each pair ran, and no frame
  // missing on the second client across the change of host.
  std::string const save = ReadFile(dir / "one.save");
  EXPECT_FALSE(save.empty());
  EXPECT_EQ(save, ReadFile(dir / "two.save"));
  auto const host = ReadFrames(dir / "host.frames");
  auto const one = ReadFrames(dir / "one.frames");
  auto const two = ReadFrames(dir / "two.frames");
  EXPECT_GT(CommonFrames(host, one), 15);
  EXPECT_GT(CommonFrames(host, two), 15);
  EXPECT_GT(CommonFrames(one, two), 30);
  ASSERT_FALSE(two.empty());
  EXPECT_GE(two.rbegin()->first, endFrame);
  EXPECT_GT(endFrame, host.empty() ? 0 : host.rbegin()->first);
  EXPECT_EQ(two.rbegin()->first - two.begin()->first + 1, static_cast<int>(two.size()))
      << "a frame went missing";
  // The session IDs came from the host to each client.
  st_State const hostState = ReadState(dir, "host");
  for (char const* role : {"one", "two"}) {
    st_State const state = ReadState(dir, role);
    EXPECT_EQ(state.major, hostState.major) << role;
    EXPECT_EQ(state.minor, hostState.minor) << role;
  }
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

TEST(NetPlayProcesses, AnExtraDrawOnAClientIsFoundAndBothSidesWriteTheirLogsAndStop) {
  fs::path const dir = fs::temp_directory_path() / ("orvelii-netsync-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  cl_Processes players(dir, "desync");
  ASSERT_TRUE(players.StartSession({"one"})) << players.Logs();
  // Both log from the frame after the one that made the drawer.
  WriteFile(dir / "order", "play");
  ASSERT_TRUE(players.AwaitAll({"host", "one"}, "played")) << players.Logs();

  // The client's extra draw: the host finds it by the checksums, the client answers with its
  // entry and stops, the host removes it, and the test run ends on both (14, "StartMenu").
  WriteFile(dir / "order", "diverge");
  ASSERT_TRUE(players.AwaitAll({"host", "one"}, "found")) << players.Logs();
  WriteFile(dir / "order", "end");
  EXPECT_EQ(players.Wait("host", kStageLimit), 0) << players.Logs();
  EXPECT_EQ(players.Wait("one", kStageLimit), 0) << players.Logs();
  // From the first difference on, as many entries as there were, at most 300.
  for (char const* role : {"host", "one"}) {
    int const lines = CountLines(ReadFile(dir / (std::string(role) + ".async")));
    EXPECT_GT(lines, 0) << role;
    EXPECT_LE(lines, 300) << role;
  }
  std::string const hostLog = ReadFile(dir / "host.log");
  std::string const clientLog = ReadFile(dir / "one.log");
  EXPECT_NE(hostLog.find("Client out of sync"), std::string::npos);
  EXPECT_NE(hostLog.find("Out of sync ID:"), std::string::npos);
  EXPECT_NE(clientLog.find("Out of sync ID:"), std::string::npos);
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

}  // namespace
}  // namespace lockstep
