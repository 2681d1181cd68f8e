// The local lobby across processes on this machine: each player is a copy of this test binary
// in its role ("host", "one", "two", "three"), over ENet, finding the host by the lobby's
// broadcast query on 2801 under an application identifier of the run. The players write what
// they see to "<role>.state" in a shared directory (rewritten whole, never half), and end when
// the file "stop" appears or their time is up; every wait of the test is bounded. A role
// "garbage" joins the host through the bare peer layer and sends it what no honest peer sends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "InternalMessage.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "kernel/SmartPointer.h"
#include "network/DPlayLobby.h"
#include "network/DPlayNetwork.h"
#include "network/NetworkHelper.h"
#include "peernet/Peernet.h"
#include "peernet/Testing.h"
#include "services/MemStream.h"

namespace yarvo::network {
namespace {

namespace fs = std::filesystem;
namespace peernet = platform::peernet;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr char const* kRoleVariable = "ORVELII_LOBBY_ROLE";
constexpr char const* kDirVariable = "ORVELII_LOBBY_DIR";
constexpr char const* kGuidVariable = "ORVELII_LOBBY_GUID";  // 32 hex digits
constexpr signed char kGameMessage = 10;
constexpr auto kPlayerLimit = 120s;

std::string ReadFile(fs::path const& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(fs::path const& path, std::string const& text) {
  fs::path const part = path.string() + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << text;
  }
  std::error_code error;
  fs::rename(part, path, error);
}

// A player's state: one "key value" per line.
using t_State = std::map<std::string, std::string>;

t_State ReadState(fs::path const& dir, std::string const& role) {
  t_State state;
  std::istringstream in(ReadFile(dir / (role + ".state")));
  std::string line;
  while (std::getline(in, line)) {
    auto const space = line.find(' ');
    state[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
  }
  return state;
}

// ---- the roles

struct st_DPlayLobbyProcessSeen : public cl_RootRef {
  std::string events;  // "event:peer " in order
  static bool OnPeer(cl_RootRef& receiver, int event, services::i_Peer& peer) {
    static_cast<st_DPlayLobbyProcessSeen&>(receiver).events +=
        std::to_string(event) + ":" + std::to_string(peer.GetPeerID()) + " ";
    return true;
  }
};

kernel::cl_PropertyHolder Settings(std::string const& guid) {
  kernel::cl_PropertyHolder settings;
  settings.SetValueString("AppGUID", guid.c_str());
  return settings;
}

// The peer table as "<id>:<name>" or "<id>:-" for an empty slot.
std::string PeerTable(services::i_Session& session) {
  std::string table;
  for (int id = 0; id < session.GetPeerCount(); ++id) {
    services::i_Peer* peer = session.GetPeer(id);
    char const* name = peer && peer->GetInfo() ? peer->GetInfo()->GetValueString("N") : nullptr;
    table += std::to_string(id) + ":" + (peer ? (name ? name : "?") : "-") + " ";
  }
  return table;
}

void PlayPlayer(std::string const& role, fs::path const& dir, std::string const& guid) {
  auto* core = kernel::cl_Core::GetInstance();
  cl_SmartPointer<kernel::cl_CoreNode> game(new kernel::cl_CoreNode());
  game->SetValueString("AppGUID", guid.c_str());
  core->RegisterNode(*game, "\\Application\\Game");
  cl_SmartPointer<cl_DPlayNetwork> network(new cl_DPlayNetwork());
  core->RegisterNode(*network, "\\Network");
  cl_SmartPointer<services::i_Lobby> lobby = services::i_Lobby::CreateLobby("cl_DPlayLobby");
  cl_SmartPointer<st_DPlayLobbyProcessSeen> seen(new st_DPlayLobbyProcessSeen());
  kernel::cl_PropertyHolder me;
  me.SetValueString("N", role.c_str());
  kernel::cl_PropertyHolder settings = Settings(guid);
  fs::path const statePath = dir / (role + ".state");
  auto const start = Clock::now();

  cl_SmartPointer<services::i_LobbySession> mine;
  if (role == "host") {
    kernel::cl_PropertyHolder info;
    info.SetValueString("S", "lan game");
    mine = lobby->CreateSession(&settings, &info);
    if (!mine->GetSession()) return WriteFile(statePath, "word nohost\n");
  } else {
    std::vector<cl_SmartPointer<services::i_LobbySession>> found;
    while (found.empty() && Clock::now() - start < 40s) {
      if (!lobby->QuerySessions(nullptr, found, false)) std::this_thread::sleep_for(5ms);
    }
    if (found.empty()) return WriteFile(statePath, "word notfound\n");
    mine = found[0];
    mine->SetLocalPlayerInfo(&me);
    if (!lobby->JoinSession(&settings, mine))
      return WriteFile(statePath, std::string("word nojoin ") + lobby->GetLastError() + "\n");
  }
  mine->SetEventHandler(seen, &st_DPlayLobbyProcessSeen::OnPeer);
  services::i_Session& session = *mine->GetSession();
  if (role == "host") session.SetLocalPeerInfo(&me);

  std::map<int, int> got;  // game messages by sender's peer ID
  auto lastWrite = Clock::now() - 1s;
  while (!fs::exists(dir / "stop") && Clock::now() - start < kPlayerLimit) {
    network->Update();
    services::i_Peer* sender = nullptr;
    cl_SmartPointer<services::cl_NetMessage> msg;
    while (session.ReceiveMessage(sender, msg))
      if (msg->GetType() == kGameMessage) ++got[sender->GetPeerID()];
    if (Clock::now() - lastWrite > 50ms) {
      lastWrite = Clock::now();
      services::cl_NetMessage tick(kGameMessage);
      int value = 1;
      tick << value;
      session.SendToAll(tick, 1, 1);
      std::ostringstream state;
      state << "word playing\n";
      services::i_Peer* local = session.GetLocalPeer();
      state << "id " << (local ? local->GetPeerID() : -1) << "\n";
      state << "host " << (session.IsHost() ? 1 : 0) << "\n";
      state << "peers " << PeerTable(session) << "\n";
      state << "events " << seen->events << "\n";
      state << "got ";
      for (auto const& [id, count] : got) state << id << ":" << count << " ";
      state << "\n";
      auto* own = static_cast<cl_DPlaySession*>(&session);
      peernet::st_Counters const counters = network->GetEnd()->GetCounters();
      state << "dropped " << own->GetDroppedCount() << "\n";
      state << "refused " << counters.malformed + counters.oversize + counters.unknownSender
            << "\n";
      WriteFile(statePath, state.str());
    }
    std::this_thread::sleep_for(2ms);
  }
  mine->Leave();
  core->UnregisterNode("\\Network");
}

std::vector<uint8_t> DPlayLobbyProcessBytes(services::cl_NetMessage& msg) {
  return std::vector<uint8_t>(msg.GetData(), msg.GetData() + msg.GetSize());
}

// Joins the host on 2801 through the bare layer and sends what an honest session never does.
void PlayGarbage(fs::path const& dir, std::string const& guid) {
  fs::path const statePath = dir / "garbage.state";
  kernel::cl_PropertyHolder holder = Settings(guid);
  peernet::st_ConnectSettings join;
  join.hostAddress = "127.0.0.1";
  join.hostPort = peernet::kDefaultHostPort;
  join.localPort = 0;
  join.buildCheck = cl_ClassRegistrar::GetClassTableHash();
  for (size_t i = 0; i < 16; ++i)
    join.appGuid[i] = static_cast<uint8_t>(std::stoi(guid.substr(2 * i, 2), nullptr, 16));
  auto end = peernet::CreateEnet();
  if (!end->Connect(join) || end->WaitForConnect() != peernet::en_ConnectResult::OK)
    return WriteFile(statePath, "word nojoin\n");
  // Numbered by the host first, as a peer is once it has joined.
  for (auto const numbered = Clock::now() + 1s; Clock::now() < numbered;) {
    end->Update();
    peernet::st_Event event;
    while (end->PollEvent(event)) {
    }
    std::this_thread::sleep_for(2ms);
  }
  peernet::t_PlayerId const host = end->GetHostPlayer();
  std::mt19937 random(7);
  auto send = [&](std::vector<uint8_t> const& bytes) {
    end->Send(host, bytes.data(), bytes.size(), peernet::SEND_GUARANTEED);
    end->Update();
  };
  int sent = 0;
  // Random bytes, a type-1 first byte among them now and then.
  for (int i = 0; i < 50; ++i, ++sent) {
    std::vector<uint8_t> bytes(1 + random() % 40);
    for (auto& byte : bytes) byte = static_cast<uint8_t>(random());
    if (i % 3 == 0) bytes[0] = 1;
    send(bytes);
  }
  // Type-1 messages cut short: a sub-type alone, lengths beyond the bytes, half an identity.
  for (std::vector<uint8_t> const& cut : {std::vector<uint8_t>{1},
                                          {1, 1},
                                          {1, 1, 0},
                                          {1, 1, 0, 0xFF, 0xFF, 1},
                                          {1, 2, 0, 5},
                                          {1, 2, 0, 1, 0, 1, 2},
                                          {1, 4, 0, 1, 2, 3, 4, 200, 0}}) {
    send(cut);
    ++sent;
  }
  // A forged identity that takes the host's number, and another's info in the host's name.
  st_InternalMessage identity;
  identity.subType = EN_INTMSG_IDENTITY;
  identity.peerID = 0;
  identity.player = end->GetLocalPlayer();
  identity.isHost = true;
  services::cl_NetMessage forged(kInternalMessageType);
  WriteInternalMessage(identity, forged);
  send(DPlayLobbyProcessBytes(forged));
  kernel::cl_PropertyHolder lie;
  lie.SetValueString("N", "forged");
  services::cl_MemStream info;
  cl_NetworkHelper::WritePropertyStream(lie, info);
  st_InternalMessage other;
  other.subType = EN_INTMSG_OTHER_PEERINFO;
  other.player = host;
  other.info.assign(info.GetData(), info.GetData() + info.GetSize());
  services::cl_NetMessage passedOn(kInternalMessageType);
  WriteInternalMessage(other, passedOn);
  send(DPlayLobbyProcessBytes(passedOn));
  sent += 2;
  // Blocks over the layer's limit. They travel unreliably, tens of thousands of datagrams each,
  // so on a loaded machine a block's first piece (the one the host counts) can be lost to a full
  // socket buffer or the sender's throttle: another block goes out each second until the test
  // stops this player, and the test asks only that some of them were counted.
  auto sendOversize = [&] {
    peernet::testing::SendOversize(*end, host, peernet::kMaxMessageSize + 1024);
    ++sent;
  };
  for (int i = 0; i < 2; ++i) sendOversize();
  auto lastOversize = Clock::now();
  auto waitAndResend = [&](std::chrono::milliseconds step) {
    end->Update();
    if (Clock::now() - lastOversize > 1s) {
      sendOversize();
      lastOversize = Clock::now();
    }
    std::this_thread::sleep_for(step);
  };
  auto const until = Clock::now() + 3s;
  while (Clock::now() < until) waitAndResend(2ms);
  WriteFile(statePath, "word done\nsent " + std::to_string(sent) + "\n");
  while (!fs::exists(dir / "stop") && Clock::now() < until + kPlayerLimit) waitAndResend(5ms);
}

TEST(DPlayLobbyProcess, Role) {
  char const* role = std::getenv(kRoleVariable);
  char const* dir = std::getenv(kDirVariable);
  char const* guid = std::getenv(kGuidVariable);
  if (!role || !dir || !guid) GTEST_SKIP() << "only played by a started copy";
  if (std::string(role) == "garbage") {
    PlayGarbage(dir, guid);
  } else {
    PlayPlayer(role, dir, guid);
  }
}

// ---- the test's side

class cl_Players {
 public:
  cl_Players() {
    m_Dir = fs::temp_directory_path() / ("orvelii-lobby-" + std::to_string(getpid()));
    fs::remove_all(m_Dir);
    fs::create_directories(m_Dir);
    std::random_device random;
    char digits[33] = {};
    for (int i = 0; i < 32; ++i) digits[i] = "0123456789abcdef"[random() % 16];
    m_Guid = digits;
  }
  ~cl_Players() {
    WriteFile(m_Dir / "stop", "");
    for (auto& [role, pid] : m_Running) {
      auto const until = Clock::now() + 5s;
      while (Clock::now() < until && waitpid(pid, nullptr, WNOHANG) == 0)
        std::this_thread::sleep_for(10ms);
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    std::error_code error;
    if (!std::getenv("ORVELII_LOBBY_KEEP")) fs::remove_all(m_Dir, error);
  }
  bool Start(std::string const& role) {
    pid_t const child = fork();
    if (child == 0) {
      setenv(kRoleVariable, role.c_str(), 1);
      setenv(kDirVariable, m_Dir.c_str(), 1);
      setenv(kGuidVariable, m_Guid.c_str(), 1);
      std::string const log = (m_Dir / (role + ".log")).string();
      if (!freopen(log.c_str(), "w", stdout) || dup2(fileno(stdout), fileno(stderr)) < 0)
        _exit(126);
      execl("/proc/self/exe", "network_tests", "--gtest_filter=DPlayLobbyProcess.Role",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    if (child < 0) return false;
    m_Running[role] = child;
    return true;
  }
  void Kill(std::string const& role) {
    auto found = m_Running.find(role);
    if (found == m_Running.end()) return;
    kill(found->second, SIGKILL);
    waitpid(found->second, nullptr, 0);
    m_Running.erase(found);
  }
  t_State State(std::string const& role) const { return ReadState(m_Dir, role); }
  // Waits until `done` holds for the states of `roles` (or a role gave up); true when it did.
  bool WaitFor(std::vector<std::string> const& roles,
               std::function<bool(std::map<std::string, t_State> const&)> const& done,
               std::chrono::seconds limit = 60s) {
    auto const until = Clock::now() + limit;
    while (Clock::now() < until) {
      std::map<std::string, t_State> states;
      for (auto const& role : roles) {
        states[role] = State(role);
        std::string const& word = states[role]["word"];
        if (!word.empty() && word != "playing" && word != "done") return false;
      }
      if (done(states)) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  std::string Logs() const {
    std::string all;
    for (auto const& [role, pid] : m_Running)
      all += "---- " + role + "\n" + ReadFile(m_Dir / (role + ".state"));
    return all;
  }

 private:
  fs::path m_Dir;
  std::string m_Guid;
  std::map<std::string, pid_t> m_Running;
};

// Whether port 2801 is free for the host.
bool HostPortFree() {
  auto probe = peernet::CreateEnet();
  peernet::st_HostSettings settings;
  settings.port = peernet::kDefaultHostPort;
  return probe && probe->Host(settings);
}

bool Has(t_State const& state, char const* key, std::string const& part) {
  auto found = state.find(key);
  return found != state.end() && found->second.find(part) != std::string::npos;
}

int Got(t_State const& state, int from) {
  std::istringstream in(state.count("got") ? state.at("got") : "");
  std::string entry;
  while (in >> entry) {
    auto const colon = entry.find(':');
    if (std::stoi(entry.substr(0, colon)) == from) return std::stoi(entry.substr(colon + 1));
  }
  return 0;
}

TEST(DPlayLobbyProcess, ClientsFindTheHostJoinAndOutliveALostClientAndTheLostHost) {
  if (!HostPortFree()) GTEST_SKIP() << "port 2801 is taken on this machine";
  cl_Players players;
  ASSERT_TRUE(players.Start("host"));
  ASSERT_TRUE(players.WaitFor({"host"}, [](auto const& s) { return Has(s.at("host"), "id", "0"); }))
      << players.Logs();
  // The clients come one after the other, so that their order is known.
  std::vector<std::string> const roles = {"host", "one", "two", "three"};
  for (size_t i = 1; i < roles.size(); ++i) {
    ASSERT_TRUE(players.Start(roles[i]));
    std::string const id = std::to_string(i);
    ASSERT_TRUE(players.WaitFor({roles[i]}, [&](auto const& s) {
      return Has(s.at(roles[i]), "id", id);
    })) << players.Logs();
  }
  std::string const table = "0:host 1:one 2:two 3:three ";
  ASSERT_TRUE(players.WaitFor(roles, [&](auto const& s) {
    for (auto const& [role, state] : s)
      if (!state.count("peers") || state.at("peers") != table) return false;
    return true;
  })) << players.Logs();

  // A client dies: once its link is silent long enough, its entry empties everywhere.
  players.Kill("three");
  std::vector<std::string> const living = {"host", "one", "two"};
  ASSERT_TRUE(players.WaitFor(living, [](auto const& s) {
    for (auto const& [role, state] : s)
      if (!Has(state, "peers", "3:-") || !Has(state, "events", "2:3")) return false;
    return true;
  })) << players.Logs();

  // The host dies: the oldest client takes its place, and the two go on talking.
  players.Kill("host");
  ASSERT_TRUE(players.WaitFor({"one", "two"}, [](auto const& s) {
    return Has(s.at("one"), "host", "1") && Has(s.at("one"), "events", "4:1") &&
           Has(s.at("two"), "events", "5:1") && Has(s.at("two"), "peers", "0:-");
  })) << players.Logs();
  int const heardOne = Got(players.State("two"), 1);
  int const heardTwo = Got(players.State("one"), 2);
  EXPECT_TRUE(players.WaitFor({"one", "two"}, [&](auto const& s) {
    return Got(s.at("two"), 1) > heardOne + 5 && Got(s.at("one"), 2) > heardTwo + 5;
  })) << players.Logs();
}

TEST(DPlayLobbyProcess, GarbageAtTheHostIsCountedAndDroppedAndChangesNoPeerTable) {
  if (!HostPortFree()) GTEST_SKIP() << "port 2801 is taken on this machine";
  cl_Players players;
  ASSERT_TRUE(players.Start("host"));
  ASSERT_TRUE(players.WaitFor({"host"}, [](auto const& s) { return Has(s.at("host"), "id", "0"); }))
      << players.Logs();
  ASSERT_TRUE(players.Start("one"));
  std::string const table = "0:host 1:one ";
  ASSERT_TRUE(players.WaitFor({"host", "one"}, [&](auto const& s) {
    return s.at("host").count("peers") && s.at("host").at("peers") == table &&
           s.at("one").count("peers") && s.at("one").at("peers") == table;
  })) << players.Logs();

  ASSERT_TRUE(players.Start("garbage"));
  ASSERT_TRUE(players.WaitFor({"garbage", "host", "one"}, [](auto const& s) {
    return Has(s.at("garbage"), "word", "done");
  })) << players.Logs();
  // Everything is counted once oversize blocks have arrived (they are large, and the garbage
  // player keeps sending them): at least two of them, and at least the seven cut messages and the
  // two forged ones among the session's messages, which the random ones may add to.
  EXPECT_TRUE(players.WaitFor({"host", "one"}, [](auto const& s) {
    t_State const& host = s.at("host");
    return host.count("refused") && std::stoll(host.at("refused")) >= 2 &&
           std::stoll(host.at("dropped")) >= 9;
  })) << players.Logs();
  // The attacker got a number like any joiner; nobody else's entry changed.
  for (char const* role : {"host", "one"}) {
    t_State const state = players.State(role);
    EXPECT_EQ(state.at("word"), "playing") << role << " still runs";
    EXPECT_EQ(state.at("peers").rfind(table, 0), 0u) << role << ": " << state.at("peers");
    EXPECT_EQ(state.at("host"), role == std::string("host") ? "1" : "0");
  }
  EXPECT_EQ(players.State("one").at("dropped"), "0");
}

}  // namespace
}  // namespace yarvo::network
