// The networked lockstep over loopback: a host and two clients in one process, each with its own
// ENet socket on 127.0.0.1, through the network library's session and the game's network
// interfaces. Measured: commands a host issues until both clients have run them (carried in one
// frame), and the round trip of one client command through the host's frame back to that client.
// Beside each a floor rather than a like-for-like anchor: raw ENet reliable packets of the same
// sizes making the same trips (host to both clients and their acknowledgements; client to host and
// back), with none of the lockstep's framing, stamping or checks ("floor_raw_enet").
// The players' turns advance the simulation by a whole frame each, so the time measured is the
// work of the lockstep and the transport, not the frame pacing. Last, honest commands beside a
// client that floods the host, against the same without the flood.
#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#include "AnchorRatio.h"
#include "kernel/Core.h"
#include "network/DPlayNetwork.h"
#include "peernet/Peernet.h"
#include "playcore/CommandClient.h"
#include "playcore/CommandServer.h"
#include "playcore/DispatcherMessages.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "playcore/PlaycoreLib.h"
#include "playcore/SimCommands.h"
#include "playcore/SimObject.h"
#include "playcore/SimWorld.h"
#include "playcore/SimulationController.h"
#include "services/FileSystem.h"

using namespace yarvo::playcore;
using yarvo::cl_SmartPointer;
namespace peernet = yarvo::platform::peernet;

namespace benchnet {

// Counts the commands it runs.
class cl_CountingSim : public cl_SimObject {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_CountingSim"; }
  bool ProcessCommand(cl_SimCommand&) override {
    ++m_Commands;
    return true;
  }
  long m_Commands = 0;
};
YARVO_IMPLEMENT_CLASS(cl_CountingSim, cl_SimObject, 0)

}  // namespace benchnet

namespace {

using benchnet::cl_CountingSim;
using yarvo::services::cl_NetMessage;
using yarvo::services::i_Peer;

constexpr int kNetLockstepCommands = 200;
constexpr unsigned char kGuid[16] = {0x42, 0x4e};
constexpr float kNetLockstepFrame = 0.1f;
// Any wait for the other side gives up after this many turns.
constexpr int kTurnLimit = 100000;

class cl_NetLockstepBenchGame : public i_Game {
 public:
  cl_NetLockstepBenchGame() : i_Game(false) { SetIsActive(true); }
  bool InitGameSpecific() override { return true; }
  bool ExitGameSpecific() override { return true; }
  bool DispatchEvent(i_GameEvent& event) override {
    m_Events.emplace_back(&event);
    return true;
  }
  int GetSettingInt(char const* section, char const* key, int def) override {
    bool const network = std::string_view(section) == "NETWORK";
    // Both clients join from this machine and load at once.
    if (network && std::string_view(key) == "JoinSlotsPerAddress") return 2;
    // A client's share of the frames lifted: the host as it was before clients had shares.
    bool const share = network && (std::string_view(key) == "ClientCommandsPerFrame" ||
                                   std::string_view(key) == "ClientCommandBytes");
    return share && ms_Unbounded ? 1 << 30 : def;
  }
  static inline bool ms_Unbounded = false;
  float GetSettingFloat(char const*, char const*, float def) override { return def; }
  char const* GetSettingString(char const*, char const*, char const* def) override { return def; }
  bool DispatchCommand(cl_Command&) override { return true; }

  std::vector<cl_SmartPointer<i_GameEvent>> m_Events;
};

// One player's program: network, game, controller; dispatcher messages go to the dispatcher.
struct st_Player : public yarvo::cl_RootRef {
  cl_SmartPointer<yarvo::network::cl_DPlayNetwork> network;
  yarvo::services::i_Session* session = nullptr;
  cl_NetLockstepBenchGame game;
  cl_SmartPointer<cl_SimulationController> controller;
  int largestFrame = 0;  // bytes of the largest frame message received

  static bool OnMessage(yarvo::cl_RootRef& receiver, i_Peer& sender, cl_NetMessage& msg) {
    auto& player = static_cast<st_Player&>(receiver);
    if (msg.GetType() != kDispatcherNetMessage || !player.controller ||
        !player.controller->GetDispatcher())
      return true;
    if (msg.GetSize() >= 5 && msg.GetData()[1] == EN_DMSG_FRAME)
      player.largestFrame = std::max(player.largestFrame, msg.GetSize());
    player.controller->GetDispatcher()->ProcessNetMessage(sender, msg);
    return true;
  }

  bool Start(char const* type, bool withWorld) {
    game.SetValueString("SessionType", type);
    game.SetValueFloat("SimulationFrameLength", kNetLockstepFrame);
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    core->RegisterNode(*network, "\\Network");
    core->RegisterNode(*session, "\\Network\\Session");
    controller = new cl_SimulationController();
    bool const started = controller->Init(&game);
    core->UnregisterNode(*session);
    core->UnregisterNode(*network);
    if (!started) return false;
    if (withWorld) {
      cl_SmartPointer<cl_SimWorld> world = new cl_SimWorld();
      world->SetRenderable(false);
      world->Init();
      controller->AttachWorld(*world);
    }
    ReleaseWorldNode();
    controller->Enable(0);
    session->SetMessageHandler(this, &OnMessage);
    i_Peer* sender = nullptr;
    cl_SmartPointer<cl_NetMessage> msg;
    while (session->ReceiveMessage(sender, msg)) OnMessage(*this, *sender, *msg);
    return true;
  }
  static void ReleaseWorldNode() {
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    while (core->FindNode("\\World")) core->UnregisterNode("\\World");
  }
  // One turn of a whole frame: the network, the idle event and the frames it made due.
  void Turn() {
    network->Update();
    ReleaseWorldNode();
    controller->Idle(kNetLockstepFrame);
    std::vector<cl_SmartPointer<i_GameEvent>> events;
    events.swap(game.m_Events);
    for (auto& event : events) controller->ProcessEvent(*event);
  }
  long Commands() const {
    cl_SimWorld* world = controller->GetWorld();
    auto* counter = world ? yarvo::DynamicCast<cl_CountingSim>(world->GetObjectByID(1)) : nullptr;
    return counter ? counter->m_Commands : -1;
  }
  void Stop() {
    if (session) session->SetMessageHandler(nullptr, nullptr);
    if (controller) controller->Exit();
    controller = nullptr;
    if (network) network->Close();
  }
};

cl_SmartPointer<cl_SimCommand> MoveCounter() {
  cl_SmartPointer<cl_SimMoveCommand> move = new cl_SimMoveCommand();
  move->SetTarget(1);
  move->SetDestination(12.5f, 0.0f, -3.25f);
  return cl_SmartPointer<cl_SimCommand>(move);
}

// A host and two clients in session over loopback, each world holding the counting object.
class cl_Session {
 public:
  cl_Session() {
    static bool const started = yarvo::playcore::InitLib(*yarvo::kernel::cl_Core::GetInstance());
    (void)started;
    m_Root = std::filesystem::temp_directory_path() / "orvelii-netbench";
    std::filesystem::create_directories(m_Root);
    yarvo::services::cl_FileSystem::DestroyInstance();
    yarvo::services::cl_FileSystem::GetInstance()->Init(m_Root.c_str(), m_Root.c_str(),
                                                        m_Root.c_str());
    m_Ready = Open();
  }
  ~cl_Session() {
    for (auto& player : m_Players) player->Stop();
  }
  bool Ready() const { return m_Ready; }
  st_Player& Host() { return *m_Players[0]; }
  st_Player& Client(int i) { return *m_Players[i]; }

  // Turns of every player until `done` holds; false when it never did.
  template <class Done>
  bool TurnUntil(Done&& done) {
    for (int turn = 0; turn < kTurnLimit; ++turn) {
      for (auto& player : m_Players) player->Turn();
      if (done()) return true;
    }
    return false;
  }

 private:
  cl_SmartPointer<st_Player> Make() {
    cl_SmartPointer<st_Player> player = new st_Player();
    player->network = new yarvo::network::cl_DPlayNetwork();
    m_Players.push_back(player);
    return player;
  }

  bool Open() {
    yarvo::kernel::cl_PropertyHolder settings;
    settings.SetValueBLOB("AppGUID", kGuid, 16);
    settings.SetValueInt("LocalPort", -1);
    yarvo::kernel::cl_PropertyHolder info;
    cl_SmartPointer<st_Player> host = Make();
    host->session = host->network->Host(settings, info);
    std::string address;
    int port = 0;
    auto* hostNet = host->network->GetEnd();
    if (!host->session || !hostNet->GetAddress(hostNet->GetLocalPlayer(), address, port))
      return false;
    settings.SetValueString("SessionURL", peernet::BuildAddressText("127.0.0.1", port).c_str());
    for (int i = 0; i < 2; ++i) {
      cl_SmartPointer<st_Player> client = Make();
      // Joining waits for the host's answer: the host's transport is serviced meanwhile on a
      // worker (only its layer, which queues the events for the main thread).
      std::atomic<bool> joined{false};
      std::thread service([&] {
        while (!joined) {
          hostNet->Update();
          std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
      });
      client->session = client->network->Connect(settings);
      joined = true;
      service.join();
      if (!client->session) return false;
    }
    // Everybody sees everybody; then the controllers start and the clients get the world.
    for (int turn = 0; turn < kTurnLimit; ++turn) {
      bool meshed = true;
      for (auto& player : m_Players) {
        player->network->Update();
        meshed = meshed && player->network->GetEnd()->GetPlayers().size() == 3;
      }
      if (meshed) break;
    }
    if (!host->Start("HOST", true)) return false;
    for (int i = 1; i <= 2; ++i)
      if (!m_Players[i]->Start("CLIENT", false)) return false;
    auto* server = yarvo::DynamicCast<cl_CommandServer>(host->controller->GetDispatcher());
    for (int i = 1; i <= 2; ++i) {
      i_Peer* peer = host->session->GetPeer(i);
      if (!server || !peer || !server->AddClient(*peer) || !server->SendWorld(*peer)) return false;
    }
    cl_SmartPointer<cl_SimCommand> create = new cl_SimCommand();
    create->SetValueString("Type", "CreateObj");
    create->SetValueString("ClassName", "cl_CountingSim");
    host->controller->ProcessCommand(*create);
    return TurnUntil([&] { return Client(1).Commands() == 0 && Client(2).Commands() == 0; });
  }

  std::filesystem::path m_Root;
  std::vector<cl_SmartPointer<st_Player>> m_Players;
  bool m_Ready = false;
};

// Seconds until both clients ran `kNetLockstepCommands` commands the host issued.
double CommandsRound(cl_Session& session) {
  long const before1 = session.Client(1).Commands(), before2 = session.Client(2).Commands();
  cl_SmartPointer<cl_SimCommand> move = MoveCounter();
  auto const start = std::chrono::steady_clock::now();
  for (int i = 0; i < kNetLockstepCommands; ++i) session.Host().controller->ProcessCommand(*move);
  bool const done = session.TurnUntil([&] {
    return session.Client(1).Commands() >= before1 + kNetLockstepCommands &&
           session.Client(2).Commands() >= before2 + kNetLockstepCommands;
  });
  double const seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return done ? seconds : 0.0;
}

// Seconds until one command of the first client came back to it in a frame and ran there.
double FrameRound(cl_Session& session) {
  long const before = session.Client(1).Commands();
  auto const start = std::chrono::steady_clock::now();
  session.Client(1).controller->ProcessCommand(*MoveCounter());
  bool const done = session.TurnUntil([&] { return session.Client(1).Commands() > before; });
  double const seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return done ? seconds : 0.0;
}

// One honest command of the first client while the second sends `flood` commands just before
// it: the turns (whole frames) and seconds until the honest command ran on its sender.
struct st_Honest {
  int frames = 0;
  double seconds = 0.0;
};
st_Honest HonestRound(cl_Session& session, int flood) {
  cl_SmartPointer<cl_SimCommand> move = MoveCounter();
  for (int i = 0; i < flood; ++i) session.Client(2).controller->ProcessCommand(*move);
  long const before = session.Client(1).Commands();
  st_Honest result;
  auto const start = std::chrono::steady_clock::now();
  session.Client(1).controller->ProcessCommand(*move);
  bool const done = session.TurnUntil([&] {
    ++result.frames;
    return session.Client(1).Commands() > before;
  });
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!done) result.frames = 0;
  // What the flood left waiting runs out before the next round.
  session.TurnUntil(
      [&] { return session.Host().controller->GetDispatcher()->GetWaitingCommandCount() == 0; });
  return result;
}

// ---- the anchor: raw ENet reliable packets on loopback

class cl_RawEnet {
 public:
  cl_RawEnet() {
    enet_initialize();
    ENetAddress any{};
    any.host = ENET_HOST_ANY;
    m_Host = enet_host_create(&any, 4, 1, 0, 0);
    if (!m_Host) return;
    ENetAddress to{};
    enet_address_set_host(&to, "127.0.0.1");
    enet_socket_get_address(m_Host->socket, &any);
    to.port = any.port;
    for (auto& client : m_Clients) {
      client.host = enet_host_create(nullptr, 1, 1, 0, 0);
      if (client.host) client.link = enet_host_connect(client.host, &to, 1, 0);
    }
    int connected = 0;
    for (int round = 0; round < kTurnLimit && connected < 4; ++round) {
      ENetEvent event;
      while (enet_host_service(m_Host, &event, 0) > 0)
        if (event.type == ENET_EVENT_TYPE_CONNECT) m_Links.push_back(event.peer), ++connected;
      for (auto& client : m_Clients)
        while (client.host && enet_host_service(client.host, &event, 0) > 0)
          if (event.type == ENET_EVENT_TYPE_CONNECT) ++connected;
    }
    m_Ready = connected == 4;
  }
  ~cl_RawEnet() {
    for (auto& client : m_Clients)
      if (client.host) enet_host_destroy(client.host);
    if (m_Host) enet_host_destroy(m_Host);
    enet_deinitialize();
  }
  bool Ready() const { return m_Ready; }

  // The host sends `size` bytes to both clients; each answers with 4 bytes. Seconds until both
  // answers are in.
  double Broadcast(int size) {
    std::vector<unsigned char> bytes(static_cast<size_t>(size), 7);
    auto const start = std::chrono::steady_clock::now();
    for (ENetPeer* link : m_Links)
      enet_peer_send(link, 0,
                     enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(m_Host);
    int answers = 0;
    for (int round = 0; round < kTurnLimit && answers < 2; ++round) {
      for (auto& client : m_Clients) Echo(client, 4);
      answers += Take(m_Host);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  // The first client sends `up` bytes to the host, which answers with `down` bytes. Seconds.
  double RoundTrip(int up, int down) {
    std::vector<unsigned char> bytes(static_cast<size_t>(up), 3);
    auto const start = std::chrono::steady_clock::now();
    enet_peer_send(m_Clients[0].link, 0,
                   enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(m_Clients[0].host);
    bool back = false;
    for (int round = 0; round < kTurnLimit && !back; ++round) {
      ENetEvent event;
      while (enet_host_service(m_Host, &event, 0) > 0) {
        if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
        enet_packet_destroy(event.packet);
        std::vector<unsigned char> answer(static_cast<size_t>(down), 5);
        enet_peer_send(event.peer, 0,
                       enet_packet_create(answer.data(), answer.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(m_Host);
      }
      back = Take(m_Clients[0].host) > 0;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

 private:
  struct st_Client {
    ENetHost* host = nullptr;
    ENetPeer* link = nullptr;
  };
  // Answers every packet the client received with `size` bytes.
  static void Echo(st_Client& client, int size) {
    ENetEvent event;
    while (client.host && enet_host_service(client.host, &event, 0) > 0) {
      if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
      enet_packet_destroy(event.packet);
      std::vector<unsigned char> answer(static_cast<size_t>(size), 1);
      enet_peer_send(event.peer, 0,
                     enet_packet_create(answer.data(), answer.size(), ENET_PACKET_FLAG_RELIABLE));
      enet_host_flush(client.host);
    }
  }
  // Packets that arrived at `host`.
  static int Take(ENetHost* host) {
    int received = 0;
    ENetEvent event;
    while (enet_host_service(host, &event, 0) > 0) {
      if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
      enet_packet_destroy(event.packet);
      ++received;
    }
    return received;
  }

  ENetHost* m_Host = nullptr;
  st_Client m_Clients[2];
  std::vector<ENetPeer*> m_Links;
  bool m_Ready = false;
};

void BM_NetLockstep_CommandsHostToTwoClients(benchmark::State& state) {
  cl_Session session;
  cl_RawEnet raw;
  if (!session.Ready() || !raw.Ready()) {
    state.SkipWithError("no loopback session");
    return;
  }
  for (auto _ : state) {
    if (CommandsRound(session) <= 0.0) {
      state.SkipWithError("the commands did not arrive");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kNetLockstepCommands);
  int const frameBytes = session.Client(1).largestFrame;
  state.counters["frame_bytes"] = frameBytes;
  state.counters["floor_raw_enet"] = yarvo::bench::MedianRatio(
      [&] { return CommandsRound(session); }, [&] { return raw.Broadcast(frameBytes); });
}
BENCHMARK(BM_NetLockstep_CommandsHostToTwoClients)->Unit(benchmark::kMicrosecond);

void BM_NetLockstep_FrameRoundTrip(benchmark::State& state) {
  cl_Session session;
  cl_RawEnet raw;
  if (!session.Ready() || !raw.Ready()) {
    state.SkipWithError("no loopback session");
    return;
  }
  session.Client(1).largestFrame = 0;
  for (auto _ : state) {
    if (FrameRound(session) <= 0.0) {
      state.SkipWithError("the command did not come back");
      return;
    }
  }
  // The command's own message: its network form behind the two type fields.
  cl_NetMessage command(kDispatcherNetMessage);
  command << static_cast<int32_t>(EN_DMSG_COMMAND);
  MoveCounter()->NetSave(command);
  int const frameBytes = session.Client(1).largestFrame;
  state.counters["floor_raw_enet"] =
      yarvo::bench::MedianRatio([&] { return FrameRound(session); },
                                [&] { return raw.RoundTrip(command.GetSize(), frameBytes); });
}
BENCHMARK(BM_NetLockstep_FrameRoundTrip)->Unit(benchmark::kMicrosecond);

// Honest players' commands through the host while another client floods it with 2,000
// commands a round, against the same with no flood (the anchor): the honest command's latency
// in frames with and without the flood, honest commands a second, and the ratio of the times;
// once with the clients' shares and once with them lifted.
void BM_NetLockstep_HonestCommandsBesideAFlood(benchmark::State& state) {
  constexpr int kFlood = 2000;
  cl_NetLockstepBenchGame::ms_Unbounded = state.range(0) == 0;
  cl_Session session;
  if (!session.Ready()) {
    state.SkipWithError("no loopback session");
    return;
  }
  int frames = 0, cleanFrames = 0;
  for (auto _ : state) {
    st_Honest const flooded = HonestRound(session, kFlood);
    if (flooded.frames == 0) {
      state.SkipWithError("the honest command did not run");
      return;
    }
    frames = std::max(frames, flooded.frames);
  }
  state.SetItemsProcessed(state.iterations());
  for (int round = 0; round < 5; ++round)
    cleanFrames = std::max(cleanFrames, HonestRound(session, 0).frames);
  state.counters["latency_frames_flooded"] = frames;
  state.counters["latency_frames_clean"] = cleanFrames;
  state.counters["vs_no_flood"] =
      yarvo::bench::MedianRatio([&] { return HonestRound(session, kFlood).seconds; },
                                [&] { return HonestRound(session, 0).seconds; });
}
// Argument 1: clients held to their share; 0: shares lifted, as the host was before.
BENCHMARK(BM_NetLockstep_HonestCommandsBesideAFlood)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_RawEnetAnchor_ReliableRoundTrip(benchmark::State& state) {
  cl_RawEnet raw;
  if (!raw.Ready()) {
    state.SkipWithError("no loopback ENet");
    return;
  }
  for (auto _ : state) raw.RoundTrip(64, 128);
}
BENCHMARK(BM_RawEnetAnchor_ReliableRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
