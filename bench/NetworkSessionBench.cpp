// The network library's hot paths. A peer's info as a property stream: a 20-key holder written
// and read back, beside the floor of the same 20 values copied into a byte vector and out again
// by hand ("vs_plain_bytes"). Eight players of one session on the peer layer's in-process back
// end, each sending a 1 KB message to all others which take them through the session's
// ReceiveMessage, beside the same traffic through the layer's own SendToAll and PollEvent alone
// ("vs_layer_alone"): the price of the session's numbering, queue and checks.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AnchorRatio.h"
#include "kernel/PropertyHolder.h"
#include "network/DPlayNetwork.h"
#include "network/NetworkHelper.h"
#include "peernet/InProcess.h"
#include "services/MemStream.h"

namespace network = yarvo::network;
namespace peernet = yarvo::platform::peernet;
namespace kernel = yarvo::kernel;
using yarvo::cl_SmartPointer;

namespace {

constexpr int kKeys = 20;
constexpr int kNetworkSessionPlayers = 8;
constexpr int kNetworkSessionMessageBytes = 1024;
constexpr signed char kAppMessage = 10;

// Cycles through the value types by i % 4: 0 gives a string, 1 a float and the rest an int, so 20
// keys make 5 strings, 5 floats and 10 ints. Key17 holds 17.5 and Key19 holds 19000.
void FillHolder(kernel::cl_PropertyHolder& holder) {
  for (int i = 0; i < kKeys; ++i) {
    std::string const name = "Key" + std::to_string(i);
    if (i % 4 == 0) {
      holder.SetValueString(name.c_str(), "a player's name");
    } else if (i % 4 == 1) {
      holder.SetValueFloat(name.c_str(), 0.5f + i);
    } else {
      holder.SetValueInt(name.c_str(), i * 1000);
    }
  }
}

// The second stream is built on the first one's bytes, so reading starts at the beginning of what
// was written. Returning the count of properties read back gives the caller a result that depends
// on both halves, which it passes to DoNotOptimize.
int WriteAndRead(kernel::cl_PropertyHolder const& holder) {
  yarvo::services::cl_MemStream stream;
  network::cl_NetworkHelper::WritePropertyStream(holder, stream);
  yarvo::services::cl_MemStream read(stream.GetData(), stream.GetSize(), false);
  kernel::cl_PropertyHolder back;
  network::cl_NetworkHelper::ReadPropertyStream(read, back);
  return back.GetPropertyCount();
}

// The floor: the same values as plain fields, copied into bytes and out again.
struct st_Plain {
  std::string names[kKeys];
  std::string texts[kKeys];
  int numbers[kKeys] = {};
};

// Packs each entry as a length byte, the name, a length byte, the text and four bytes of number,
// then unpacks in the same order. Entry 0 takes 1 + 4 + 1 + 15 + 4 = 25 bytes, entry 1 only 10, as
// its text is empty. The length must fit one byte, so a name or text over 255 characters would put
// every later read out of step.
int PlainWriteAndRead(st_Plain const& plain) {
  std::vector<uint8_t> bytes;
  // The 20 entries come to 285 bytes, so the vector never grows while it is filled and the floor
  // has no reallocation in it.
  bytes.reserve(1024);
  for (int i = 0; i < kKeys; ++i) {
    bytes.push_back(static_cast<uint8_t>(plain.names[i].size()));
    bytes.insert(bytes.end(), plain.names[i].begin(), plain.names[i].end());
    bytes.push_back(static_cast<uint8_t>(plain.texts[i].size()));
    bytes.insert(bytes.end(), plain.texts[i].begin(), plain.texts[i].end());
    uint8_t number[4];
    std::memcpy(number, &plain.numbers[i], 4);
    bytes.insert(bytes.end(), number, number + 4);
  }
  st_Plain back;
  size_t at = 0;
  for (int i = 0; i < kKeys; ++i) {
    size_t length = bytes[at++];
    back.names[i].assign(reinterpret_cast<char const*>(&bytes[at]), length);
    at += length;
    length = bytes[at++];
    // An empty text still leaves a valid index here, because the four number bytes always follow
    // it.
    back.texts[i].assign(reinterpret_cast<char const*>(&bytes[at]), length);
    at += length;
    // The number can start at any offset after the variable texts, so it is copied bytewise rather
    // than read through an int pointer.
    std::memcpy(&back.numbers[i], &bytes[at], 4);
    at += 4;
  }
  return back.numbers[kKeys - 1];
}

void BM_Network_PropertyStream20Keys(benchmark::State& state) {
  kernel::cl_PropertyHolder holder;
  FillHolder(holder);
  st_Plain plain;
  for (int i = 0; i < kKeys; ++i) {
    plain.names[i] = "Key" + std::to_string(i);
    plain.texts[i] = i % 4 == 0 ? "a player's name" : "";
    // Every entry carries a number, including those of the string and float keys, so the floor
    // needs no type tag or branch.
    plain.numbers[i] = i * 1000;
  }
  for (auto _ : state) benchmark::DoNotOptimize(WriteAndRead(holder));
  int const reps = 2000;
  // Runs after the timed loop, so the comparison adds nothing to the reported time. Both sides use
  // the same repetitions, which lets their ratio stand for one run against one run.
  state.counters["vs_plain_bytes"] = yarvo::bench::MedianRatio(
      [&] {
        return yarvo::bench::CpuSecondsFor([&] { benchmark::DoNotOptimize(WriteAndRead(holder)); },
                                           reps);
      },
      [&] {
        return yarvo::bench::CpuSecondsFor(
            [&] { benchmark::DoNotOptimize(PlainWriteAndRead(plain)); }, reps);
      });
}
BENCHMARK(BM_Network_PropertyStream20Keys);

// Eight players of one session through the network library.
class cl_SessionOfEight {
 public:
  cl_SessionOfEight() {
    unsigned char const guid[16] = {0x42, 0x4e};
    kernel::cl_PropertyHolder settings;
    settings.SetValueBLOB("AppGUID", guid, 16);
    for (int i = 0; i < kNetworkSessionPlayers; ++i) {
      std::string const address = "10.1.0." + std::to_string(i + 1);
      // The address is captured by value because the loop's string is gone after each pass; the
      // hub is reached through this, so the object must stay where it was built.
      m_Networks.push_back(
          new network::cl_DPlayNetwork([this, address] { return m_Hub.CreateEndpoint(address); }));
    }
    kernel::cl_PropertyHolder info;
    m_Sessions.push_back(m_Networks[0]->Host(settings, info));
    // Set only after the host has started, so just the joining players get it. Its host name has
    // to match the address given to player 0 above.
    settings.SetValueString("SessionURL", "x-directplay:/provider=IP;hostname=10.1.0.1;port=2801");
    for (int i = 1; i < kNetworkSessionPlayers; ++i) {
      m_Sessions.push_back(m_Networks[i]->Connect(settings));
      // Updates all networks after each join and throws away what arrived, so the players already
      // in the session handle the newcomer before the next one connects.
      Round(false);
    }
    for (int i = 0; i < 10; ++i) Round(false);
    // A failed Host or Connect leaves a null entry in the list, and one is enough to clear the
    // flag. Exchange uses the entries unchecked, so call it only when Ready is true.
    for (auto* session : m_Sessions) m_Ready = m_Ready && session;
  }
  ~cl_SessionOfEight() {
    for (auto& network : m_Networks) network->Close();
  }
  bool Ready() const { return m_Ready; }

  // Every player sends one message to all; every player takes what came. The messages taken.
  int Exchange() {
    for (auto* session : m_Sessions) {
      yarvo::services::cl_NetMessage msg(kAppMessage);
      // One byte less than 1 KB leaves room for the message type, which the layer's side stores in
      // the first byte of its own 1,024.
      msg.WriteBuffer(m_Payload, kNetworkSessionMessageBytes - 1);
      session->SendToAll(msg, 1, 1);
    }
    return Round(true);
  }

 private:
  // Makes a single pass: each network is updated once and its queue emptied. Exchange sends for
  // all players before calling it, so nobody is drained before the last sender is done. With count
  // false the messages are still consumed, but the result is 0.
  int Round(bool count) {
    int taken = 0;
    for (auto& network : m_Networks) {
      network->Update();
      yarvo::services::i_Session* session = network->GetSession();
      // While the players are still joining, the later networks have no session yet.
      if (!session) continue;
      yarvo::services::i_Peer* sender = nullptr;
      cl_SmartPointer<yarvo::services::cl_NetMessage> msg;
      while (session->ReceiveMessage(sender, msg)) taken += count ? 1 : 0;
    }
    return taken;
  }

  // Declared before the networks, so it is destroyed after them; their endpoints are created from
  // it.
  peernet::cl_InProcessHub m_Hub{11};
  std::vector<cl_SmartPointer<network::cl_DPlayNetwork>> m_Networks;
  std::vector<yarvo::services::i_Session*> m_Sessions;
  bool m_Ready = true;
  unsigned char m_Payload[kNetworkSessionMessageBytes] = {};
};

// The same eight players on the layer alone.
class cl_LayerOfEight {
 public:
  cl_LayerOfEight() {
    peernet::t_Guid const app{0x42, 0x4e};
    for (int i = 0; i < kNetworkSessionPlayers; ++i)
      m_Ends.push_back(m_Hub.CreateEndpoint("10.2.0." + std::to_string(i + 1)));
    peernet::st_HostSettings host;
    host.appGuid = app;
    m_Ready = m_Ends[0]->Host(host);
    // Stops at the first player that cannot join, and the flag then stays false. WaitForConnect
    // runs only when Connect has accepted the request.
    for (int i = 1; i < kNetworkSessionPlayers && m_Ready; ++i) {
      peernet::st_ConnectSettings join;
      join.hostAddress = "10.2.0.1";
      join.appGuid = app;
      m_Ready =
          m_Ends[i]->Connect(join) && m_Ends[i]->WaitForConnect() == peernet::en_ConnectResult::OK;
    }
    for (int i = 0; i < 10; ++i) Round();
    // The message is built once here and reused, so the layer's exchange has no cost for building
    // it, while the session's exchange makes a new one for every send.
    m_Bytes.assign(kNetworkSessionMessageBytes, 0);
    m_Bytes[0] = static_cast<uint8_t>(kAppMessage);
  }
  bool Ready() const { return m_Ready; }

  int Exchange() {
    for (auto& end : m_Ends)
      end->SendToAll(m_Bytes.data(), m_Bytes.size(), peernet::SEND_GUARANTEED);
    return Round();
  }

 private:
  int Round() {
    int taken = 0;
    for (auto& end : m_Ends) {
      end->Update();
      peernet::st_Event event;
      while (end->PollEvent(event)) taken += event.type == peernet::en_EventType::RECEIVE;
    }
    return taken;
  }

  peernet::cl_InProcessHub m_Hub{12};
  std::vector<std::unique_ptr<peernet::i_Peernet>> m_Ends;
  std::vector<uint8_t> m_Bytes;
  bool m_Ready = false;
};

void BM_Network_SendToAllEightPeers1KB(benchmark::State& state) {
  cl_SessionOfEight session;
  cl_LayerOfEight layer;
  if (!session.Ready() || !layer.Ready()) {
    state.SkipWithError("no session of eight");
    return;
  }
  // Counts deliveries, not sends: 8 players each reach 7 others, which makes 56. The same number
  // serves as the check on each exchange and as the items processed per iteration.
  int const expected = kNetworkSessionPlayers * (kNetworkSessionPlayers - 1);
  for (auto _ : state) {
    if (session.Exchange() != expected) {
      state.SkipWithError("messages were lost");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * expected);
  int const reps = 200;
  state.counters["vs_layer_alone"] = yarvo::bench::MedianRatio(
      [&] { return yarvo::bench::CpuSecondsFor([&] { session.Exchange(); }, reps); },
      [&] { return yarvo::bench::CpuSecondsFor([&] { layer.Exchange(); }, reps); });
}
BENCHMARK(BM_Network_SendToAllEightPeers1KB)->Unit(benchmark::kMicrosecond);

}  // namespace
