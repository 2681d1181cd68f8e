// The peer session layer's guaranteed sends over ENet on loopback: a host sends one large message
// to its one member, which is pumped until the message is in. Beside it, the anchor a user would
// write instead: a raw ENet reliable packet of the same size over one loopback link. The counters
// give the bytes a second of each and the ratio (ours over raw ENet).
#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "AnchorRatio.h"
#include "peernet/Peernet.h"

namespace peernet = yarvo::platform::peernet;

namespace {

constexpr int kPeernetSendMessageBytes = 200000;
constexpr int kPumpLimit = 200000;

// A host and one member of the peer session layer, meshed.
class cl_PeernetPair {
 public:
  cl_PeernetPair() {
    m_Host = peernet::CreateEnet();
    m_Member = peernet::CreateEnet();
    if (!m_Host || !m_Member) return;
    peernet::t_Guid const app{0x42, 0x45, 0x4e};
    peernet::st_HostSettings host;
    host.port = 0;
    host.appGuid = app;
    if (!m_Host->Host(host)) return;
    std::string address;
    int port = 0;
    m_Host->GetAddress(m_Host->GetLocalPlayer(), address, port);
    peernet::st_ConnectSettings join;
    join.hostAddress = "127.0.0.1";
    join.hostPort = port;
    join.localPort = 0;
    join.appGuid = app;
    if (!m_Member->Connect(join)) return;
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      Pump();
      if (m_Host->GetPlayers().size() == 2 && m_Member->GetPlayers().size() == 2) {
        m_Ready = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  bool Ready() const { return m_Ready; }

  // Seconds from the send until the member has the whole message; 0 when it did not arrive.
  double Send(std::vector<uint8_t> const& bytes) {
    auto const start = std::chrono::steady_clock::now();
    if (!m_Host->SendToAll(bytes.data(), bytes.size(), peernet::SEND_GUARANTEED)) return 0;
    for (int round = 0; round < kPumpLimit; ++round) {
      if (Pump() && m_LastSize == bytes.size())
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return 0;
  }

 private:
  // True when the member received a message in this round.
  bool Pump() {
    peernet::st_Event event;
    m_Host->Update();
    while (m_Host->PollEvent(event)) {
    }
    m_Member->Update();
    bool received = false;
    while (m_Member->PollEvent(event))
      if (event.type == peernet::en_EventType::RECEIVE) {
        m_LastSize = event.data.size();
        received = true;
      }
    return received;
  }

  std::unique_ptr<peernet::i_Peernet> m_Host;
  std::unique_ptr<peernet::i_Peernet> m_Member;
  size_t m_LastSize = 0;
  bool m_Ready = false;
};

// The anchor: one raw ENet link on loopback.
class cl_RawEnetLink {
 public:
  cl_RawEnetLink() {
    enet_initialize();
    ENetAddress any{};
    any.host = ENET_HOST_ANY;
    m_Server = enet_host_create(&any, 1, 1, 0, 0);
    m_Client = enet_host_create(nullptr, 1, 1, 0, 0);
    if (!m_Server || !m_Client) return;
    ENetAddress to{};
    enet_address_set_host(&to, "127.0.0.1");
    enet_socket_get_address(m_Server->socket, &any);
    to.port = any.port;
    enet_host_connect(m_Client, &to, 1, 0);
    int connected = 0;
    for (int round = 0; round < kPumpLimit && connected < 2; ++round) {
      ENetEvent event;
      while (enet_host_service(m_Server, &event, 0) > 0)
        if (event.type == ENET_EVENT_TYPE_CONNECT) m_Link = event.peer, ++connected;
      while (enet_host_service(m_Client, &event, 0) > 0)
        if (event.type == ENET_EVENT_TYPE_CONNECT) ++connected;
    }
    m_Ready = connected == 2;
  }
  ~cl_RawEnetLink() {
    if (m_Client) enet_host_destroy(m_Client);
    if (m_Server) enet_host_destroy(m_Server);
    enet_deinitialize();
  }
  bool Ready() const { return m_Ready; }

  double Send(std::vector<uint8_t> const& bytes) {
    auto const start = std::chrono::steady_clock::now();
    enet_peer_send(m_Link, 0,
                   enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(m_Server);
    for (int round = 0; round < kPumpLimit; ++round) {
      ENetEvent event;
      enet_host_service(m_Server, &event, 0);
      while (enet_host_service(m_Client, &event, 0) > 0) {
        if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
        size_t const size = event.packet->dataLength;
        enet_packet_destroy(event.packet);
        if (size == bytes.size())
          return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      }
    }
    return 0;
  }

 private:
  ENetHost* m_Server = nullptr;
  ENetHost* m_Client = nullptr;
  ENetPeer* m_Link = nullptr;
  bool m_Ready = false;
};

void BM_Peernet_GuaranteedSend200KB(benchmark::State& state) {
  cl_PeernetPair pair;
  cl_RawEnetLink raw;
  if (!pair.Ready() || !raw.Ready()) {
    state.SkipWithError("no loopback session");
    return;
  }
  std::vector<uint8_t> bytes(kPeernetSendMessageBytes);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>('a' + i % 26);
  for (auto _ : state) {
    if (pair.Send(bytes) <= 0) {
      state.SkipWithError("the message did not arrive");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * kPeernetSendMessageBytes);
  double ourSeconds = 0;
  double rawSeconds = 0;
  state.counters["vs_raw_enet"] = yarvo::bench::MedianRatio(
      [&] { return ourSeconds = pair.Send(bytes); }, [&] { return rawSeconds = raw.Send(bytes); });
  if (rawSeconds > 0)
    state.counters["raw_enet_bytes_per_second"] = kPeernetSendMessageBytes / rawSeconds;
  if (ourSeconds > 0) state.counters["bytes_per_second"] = kPeernetSendMessageBytes / ourSeconds;
}
BENCHMARK(BM_Peernet_GuaranteedSend200KB)->Unit(benchmark::kMillisecond);

}  // namespace
