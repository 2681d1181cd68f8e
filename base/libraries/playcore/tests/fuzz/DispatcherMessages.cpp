// The messages of a networked game's dispatchers arrive from peers: whatever the bytes, the
// host's and the client's readers must never crash, hang or allocate what the bytes cannot
// hold. The first byte chooses the receiver (even: the client, from the host; odd: the host,
// from its client); the rest is the message body behind the type byte. Each input meets a fresh
// host and client, so nothing builds up between inputs.
#include <cstddef>
#include <cstdint>
#include <vector>
#ifdef ORVELII_FUZZ_WRITE_SEEDS
#include <fstream>
#include <string>

#include "kernel/SerializeStream.h"
#include "playcore/SimObject.h"
#include "services/MemStream.h"
#endif

#include "NodeLoops.h"
#include "kernel/Core.h"
#include "playcore/CommandClient.h"
#include "playcore/CommandServer.h"
#include "playcore/DispatcherMessages.h"
#include "playcore/Command.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "playcore/PlaycoreLib.h"
#include "playcore/SimWorld.h"
#include "playcore/SimulationController.h"
#include "services/Network.h"
#include "services/SyncLogger.h"

using namespace yarvo::playcore;
using yarvo::cl_SmartPointer;
using yarvo::services::cl_NetMessage;
using yarvo::services::i_Peer;
using yarvo::services::i_Session;

namespace {

// A game event that may travel, so that the host's and the clients' net-event readers take
// what they read all the way to delivery.
class cl_FuzzNetEvent : public i_GameEvent {
  YARVO_DECLARE_CLASS()
 public:
  char const* NameOfClass() const override { return "cl_FuzzNetEvent"; }
};
YARVO_IMPLEMENT_CLASS(cl_FuzzNetEvent, i_GameEvent, 0)

void StartLibraries() {
  InitLib(*yarvo::kernel::cl_Core::GetInstance());
  cl_CommandDispatcher::RegisterNetEventClass(cl_FuzzNetEvent::m_cs);
}

// Peer `id` of a two-peer session (0 the host, 1 the client) as peer `owner` sees it; sends go
// nowhere.
class cl_QuietPeer : public i_Peer {
 public:
  cl_QuietPeer(int owner, int id) : m_Owner(owner), m_ID(id) {}
  double GetLatency() override { return 0.05; }
  bool IsHost() override { return m_ID == 0; }
  bool IsLocal() override { return m_ID == m_Owner; }
  int GetPeerID() override { return m_ID; }
  bool Send(cl_NetMessage&, int, int) override { return true; }
  yarvo::kernel::cl_PropertyHolder* GetInfo() override { return nullptr; }
  bool GetAddress(yarvo::kernel::cl_String&) override { return false; }
  double GetStatistic(char const*) override { return 0.0; }
  void SetPeerID(int) override {}
  int m_Owner;
  int m_ID;
};

class cl_QuietSession : public yarvo::services::i_Session {
 public:
  explicit cl_QuietSession(int owner)
      : m_Peers{new cl_QuietPeer(owner, 0), new cl_QuietPeer(owner, 1)} {}
  bool IsHost() override { return m_Peers[0]->IsLocal(); }
  bool SetPeerEventHandler(yarvo::cl_RootRef*, yarvo::services::tf_PeerEvent) override {
    return true;
  }
  bool SetMessageHandler(yarvo::cl_RootRef*, yarvo::services::tf_NetMessage) override {
    return true;
  }
  bool ReceiveMessage(i_Peer*&, cl_SmartPointer<cl_NetMessage>&) override { return false; }
  bool SendToAll(cl_NetMessage&, int, int) override { return true; }
  bool SetSessionInfo(yarvo::kernel::cl_PropertyHolder*) override { return true; }
  bool SetLocalPeerInfo(yarvo::kernel::cl_PropertyHolder*) override { return true; }
  int GetPeerCount() override { return 2; }
  i_Peer* GetPeer(int id) override { return id == 0 || id == 1 ? m_Peers[id].Get() : nullptr; }
  i_Peer* GetHostPeer() override { return m_Peers[0]; }
  i_Peer* GetLocalPeer() override { return m_Peers[m_Peers[0]->IsLocal() ? 0 : 1]; }
  void SetSessionFlags(int) override {}
  int GetSessionFlags() override { return 0; }
  void DropPeer(i_Peer&) override {}
  cl_SmartPointer<cl_QuietPeer> m_Peers[2];
};

class cl_QuietNetwork : public yarvo::services::i_Network {
 public:
  i_Session* Host(yarvo::kernel::cl_PropertyHolder&, yarvo::kernel::cl_PropertyHolder&) override {
    return nullptr;
  }
  i_Session* Connect(yarvo::kernel::cl_PropertyHolder&) override { return nullptr; }
  bool Init(int) override { return true; }
  void Close() override {}
  bool EnumHosts(yarvo::kernel::cl_PropertyHolder&,
                 std::vector<cl_SmartPointer<yarvo::kernel::cl_PropertyHolder>>&) override {
    return false;
  }
  bool Update() override { return true; }
};

class cl_QuietGame : public i_Game {
 public:
  cl_QuietGame() : i_Game(false) { SetIsActive(true); }
  bool InitGameSpecific() override { return true; }
  bool ExitGameSpecific() override { return true; }
  bool DispatchEvent(i_GameEvent& event) override {
    cl_SmartPointer<i_GameEvent> dropped = &event;
    return true;
  }
  bool DispatchCommand(cl_Command& command) override {
    cl_SmartPointer<cl_Command> dropped = &command;
    return true;
  }
  int GetSettingInt(char const*, char const*, int def) override { return def; }
  float GetSettingFloat(char const*, char const*, float def) override { return def; }
  char const* GetSettingString(char const*, char const*, char const* def) override { return def; }
};

struct st_Peer {
  cl_SmartPointer<cl_QuietSession> m_spSession;
  cl_SmartPointer<cl_SimulationController> m_spController;
};

// Two worlds live here at once: neither keeps the core node "\World" (the second would be filed
// below the first).
void ReleaseWorldNode() {
  auto* core = yarvo::kernel::cl_Core::GetInstance();
  while (core->FindNode("\\World")) core->UnregisterNode("\\World");
}

st_Peer MakePeer(cl_QuietGame& game, int owner) {
  auto* core = yarvo::kernel::cl_Core::GetInstance();
  st_Peer peer;
  cl_SmartPointer<cl_QuietNetwork> network = new cl_QuietNetwork();
  peer.m_spSession = new cl_QuietSession(owner);
  core->RegisterNode(*network, "\\Network");
  core->RegisterNode(*peer.m_spSession, "\\Network\\Session");
  game.SetValueString("SessionType", owner == 0 ? "HOST" : "CLIENT");
  game.SetValueFloat("SimulationFrameLength", 0.1f);
  peer.m_spController = new cl_SimulationController();
  peer.m_spController->Init(&game);
  core->UnregisterNode(*peer.m_spSession);
  core->UnregisterNode(*network);
  cl_SmartPointer<cl_SimWorld> world = new cl_SimWorld();
  world->SetRenderable(false);
  world->Init();
  world->CreateNewObject("cl_SimObject", nullptr);
  peer.m_spController->AttachWorld(*world);
  ReleaseWorldNode();
  return peer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  static bool const started = [] {
    StartLibraries();
    yarvo::services::cl_SyncLogger* sync = yarvo::services::cl_SyncLogger::GetInstance();
    sync->SetActive(true);
    for (int i = 1; i <= 40; ++i) sync->AddLog(1, i, "SimWorld", i);
    sync->SetActive(false);
    return true;
  }();
  (void)started;
  // A damaged world can load as nodes that keep each other alive; that loop is broken after the
  // input, as the savegame targets do, so the leak check sees only what the dispatcher lost.
  yarvo::kernel::cl_Core* core = yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core->GetNextUniqueID();
  {
    yarvo::services::cl_SyncLogger::SetGlobalActive(true);
    cl_QuietGame hostGame, clientGame;
    st_Peer host = MakePeer(hostGame, 0);
    st_Peer client = MakePeer(clientGame, 1);
    auto* server = yarvo::DynamicCast<cl_CommandServer>(host.m_spController->GetDispatcher());
    if (server) server->AddClient(*host.m_spSession->GetPeer(1));
    std::vector<unsigned char> bytes(size);
    bytes[0] = static_cast<unsigned char>(kDispatcherNetMessage);
    for (std::size_t i = 1; i < size; ++i) bytes[i] = data[i];
    cl_NetMessage message(bytes.data(), static_cast<int>(bytes.size()), false);
    st_Peer& to = data[0] % 2 == 0 ? client : host;
    int const from = data[0] % 2 == 0 ? 0 : 1;
    if (cl_CommandDispatcher* dispatcher = to.m_spController->GetDispatcher()) {
      dispatcher->ProcessNetMessage(*to.m_spSession->GetPeer(from), message);
      ReleaseWorldNode();
      // What was taken in runs: frames close and queued entries fall due.
      for (int turn = 0; turn < 3; ++turn) dispatcher->Frame(0.5f, 0.5f);
    }
    host.m_spController->Exit();
    client.m_spController->Exit();
  }
  yarvo::kernel::fuzzing::BreakNodeLoops(*core, firstID);
  return 0;
}

#ifdef ORVELII_FUZZ_WRITE_SEEDS
// Seeds for the messages that carry serialised objects: a joiner's world in the wire form,
// plain and compressed (its objects filed in the spatial index), to the client; a net event
// from the client, to the host.
namespace {
void WriteSeed(char const* folder, char const* name, unsigned char receiver, int type,
               std::vector<unsigned char> const& fields, yarvo::kernel::cl_Serializeable& object,
               unsigned flags) {
  yarvo::kernel::cl_SerializeStream out;
  out.SetSerializeFlags(flags);
  out.AddSerializeable(object);
  yarvo::services::cl_MemStream memory;
  out.Save(memory);
  std::vector<unsigned char> bytes{receiver};
  for (int shift = 0; shift < 32; shift += 8)
    bytes.push_back(static_cast<unsigned char>(type >> shift));
  bytes.insert(bytes.end(), fields.begin(), fields.end());
  bytes.insert(bytes.end(), memory.GetData(), memory.GetData() + memory.GetSize());
  std::ofstream(std::string(folder) + "/" + name, std::ios::binary)
      .write(reinterpret_cast<char const*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  StartLibraries();
  cl_SmartPointer<cl_SimWorld> world = new cl_SimWorld();
  world->SetRenderable(false);
  world->Init();
  world->SetRandomSeed(5);
  for (int i = 0; i < 4; ++i) {
    cl_SimObject* object = world->CreateNewObject("cl_SimObject", nullptr);
    object->SetPosition({100.0f * static_cast<float>(i), 0.0f, -50.0f * static_cast<float>(i)});
  }
  world->ProcessUpdate(0.0f, 0.1f);
  // Time 1.0 f, sync log ID 0, next script order ID 1, no script state.
  std::vector<unsigned char> const worldFields{0x00, 0x00, 0x80, 0x3f, 0, 0, 0, 0,
                                               1,    0,    0,    0,    0, 0, 0, 0};
  using yarvo::kernel::EN_SERIALIZE_COMPRESS;
  using yarvo::kernel::EN_SERIALIZE_WIRE;
  WriteSeed(argv[1], "world-wire", 0, EN_DMSG_WORLD, worldFields, *world, EN_SERIALIZE_WIRE);
  WriteSeed(argv[1], "world-wire-compressed", 0, EN_DMSG_WORLD, worldFields, *world,
            EN_SERIALIZE_WIRE | EN_SERIALIZE_COMPRESS);
  cl_SmartPointer<cl_FuzzNetEvent> event = new cl_FuzzNetEvent();
  event->SetValueInt("Key", 7);
  event->SetValueString("Text", "seed");
  WriteSeed(argv[1], "net-event", 1, EN_DMSG_NET_EVENT, {}, *event, EN_SERIALIZE_WIRE);
  WriteSeed(argv[1], "net-event-compressed", 1, EN_DMSG_NET_EVENT, {}, *event,
            EN_SERIALIZE_WIRE | EN_SERIALIZE_COMPRESS);
  world->Exit();
  return 0;
}
#endif
