// The ENet back end on 127.0.0.1 with ephemeral ports: the mesh, sends, admission by ticket,
// the election of a new host, removal, damaged control messages and enumeration. Every wait is
// bounded in rounds and in real time; the link time-outs are shortened.
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "ControlMessage.h"
#include "os/Log.h"
#include "PeernetTestSupport.h"
#include "peernet/Testing.h"

namespace yarvo::platform::peernet {
namespace {

using testing::Bytes;
using testing::Drain;
using testing::OfType;
using testing::Text;

st_Timeouts ShortTimeouts() {
  st_Timeouts timeouts;
  timeouts.connectMs = 5000;
  timeouts.linkSilenceMs = 1000;
  timeouts.enumerateMs = 300;
  timeouts.enumerateGapMs = 50;
  timeouts.pingMs = 300;
  return timeouts;
}

// One end with the events it has reported so far.
struct st_End {
  std::unique_ptr<i_Peernet> net;
  std::vector<st_Event> events;

  void Pump() {
    net->Update();
    st_Event event;
    while (net->PollEvent(event)) events.push_back(event);
  }
  std::vector<st_Event> Take(en_EventType type) {
    std::vector<st_Event> picked = OfType(events, type);
    std::erase_if(events, [type](st_Event const& e) { return e.type == type; });
    return picked;
  }
  int Port() const {
    std::string host;
    int port = 0;
    net->GetAddress(net->GetLocalPlayer(), host, port);
    return port;
  }
};

class Enet : public ::testing::Test {
 protected:
  st_End& Make() {
    m_Ends.push_back(std::make_unique<st_End>());
    st_End& end = *m_Ends.back();
    end.net = CreateEnet();
    EXPECT_NE(end.net, nullptr);
    end.net->SetTimeouts(ShortTimeouts());
    return end;
  }
  st_End& MakeHost(int maxPlayers = kMaxPlayers) {
    st_End& end = Make();
    st_HostSettings settings;
    settings.port = 0;
    settings.appGuid = m_App;
    settings.maxPlayers = maxPlayers;
    settings.reservedData = Bytes("a game");
    EXPECT_TRUE(end.net->Host(settings));
    return end;
  }
  // Pumps every end until `done` holds; false when it did not within `ms` of real time.
  bool PumpUntil(std::function<bool()> const& done, int ms = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (int round = 0; round < 100000; ++round) {
      for (auto& end : m_Ends)
        if (end->net) end->Pump();
      if (done()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // Starts joining and pumps everybody until the join completed; its result.
  en_ConnectResult Join(st_End& joiner, st_End& host, t_Guid app, uint64_t build = 0,
                        std::string const& from = {}) {
    st_ConnectSettings settings;
    settings.hostAddress = "127.0.0.1";
    settings.hostPort = host.Port();
    settings.localPort = 0;
    settings.localAddress = from;
    settings.appGuid = app;
    settings.buildCheck = build;
    EXPECT_TRUE(joiner.net->Connect(settings));
    EXPECT_TRUE(
        PumpUntil([&] { return !OfType(joiner.events, en_EventType::CONNECT_COMPLETE).empty(); }));
    auto completions = joiner.Take(en_EventType::CONNECT_COMPLETE);
    return completions.empty() ? en_ConnectResult::TIMED_OUT : completions.front().result;
  }
  en_ConnectResult Join(st_End& joiner, st_End& host) { return Join(joiner, host, m_App); }
  // A joiner sending from another loopback address (127.0.0.0/8 all reaches this machine).
  en_ConnectResult JoinFrom(std::string const& from, st_End& joiner, st_End& host) {
    return Join(joiner, host, m_App, 0, from);
  }

  // Everybody sees everybody.
  bool Meshed(std::vector<st_End*> const& ends) {
    return PumpUntil([&] {
      for (st_End* end : ends)
        if (end->net->GetPlayers().size() != ends.size()) return false;
      return true;
    });
  }

  t_Guid m_App{0x4f, 0x52, 0x56};
  std::vector<std::unique_ptr<st_End>> m_Ends;
};

TEST_F(Enet, ThreePeersFormAMeshAndSendsArriveWholeInOrderNeverLoopedBack) {
  st_End& host = MakeHost();
  st_End& a = Make();
  st_End& b = Make();
  ASSERT_EQ(Join(a, host), en_ConnectResult::OK);
  ASSERT_EQ(Join(b, host), en_ConnectResult::OK);
  ASSERT_TRUE(Meshed({&host, &a, &b}));
  std::vector<t_PlayerId> order = host.net->GetPlayers();
  for (st_End* end : {&a, &b}) {
    EXPECT_EQ(end->net->GetPlayers(), order);
    EXPECT_EQ(end->net->GetHostPlayer(), host.net->GetLocalPlayer());
    EXPECT_EQ(end->net->GetSeat(b.net->GetLocalPlayer()), 2);
  }
  // The first joiner learns of the second through the host's admission, over its own link.
  auto created = a.Take(en_EventType::PLAYER_CREATED);
  ASSERT_EQ(created.size(), 3u);
  EXPECT_TRUE(created[0].local);
  EXPECT_EQ(created[2].player, b.net->GetLocalPlayer());

  std::string big(200000, 'x');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  ASSERT_TRUE(host.net->SendToAll(big.data(), big.size(), SEND_GUARANTEED));
  for (int i = 0; i < 50; ++i) {
    std::string text = "frame " + std::to_string(i);
    ASSERT_TRUE(host.net->SendToAll(text.data(), text.size(), SEND_GUARANTEED));
  }
  std::string direct = "b to a";
  ASSERT_TRUE(b.net->Send(a.net->GetLocalPlayer(), direct.data(), direct.size(), SEND_GUARANTEED));
  EXPECT_FALSE(b.net->Send(b.net->GetLocalPlayer(), direct.data(), direct.size(), SEND_GUARANTEED));
  ASSERT_TRUE(PumpUntil([&] {
    return OfType(a.events, en_EventType::RECEIVE).size() == 52 &&
           OfType(b.events, en_EventType::RECEIVE).size() == 51;
  }));
  for (st_End* end : {&a, &b}) {
    auto received = end->Take(en_EventType::RECEIVE);
    std::vector<std::string> fromHost;
    for (auto const& event : received) {
      if (event.player == host.net->GetLocalPlayer()) {
        EXPECT_TRUE(event.fromHost);
        fromHost.push_back(Text(event.data));
      } else {
        EXPECT_EQ(end, &a);
        EXPECT_EQ(event.player, b.net->GetLocalPlayer());
        EXPECT_FALSE(event.fromHost);
        EXPECT_EQ(Text(event.data), direct);
      }
    }
    ASSERT_EQ(fromHost.size(), 51u);
    EXPECT_EQ(fromHost[0], big);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(fromHost[i + 1], "frame " + std::to_string(i));
  }
  PumpUntil([] { return false; }, 100);
  EXPECT_TRUE(OfType(host.events, en_EventType::RECEIVE).empty()) << "never looped back";
  // What the link carries a second is the benchmark's to measure; here only that it is answered.
  st_Statistics statistics;
  EXPECT_TRUE(host.net->GetStatistics(a.net->GetLocalPlayer(), statistics));
  EXPECT_FALSE(host.net->GetStatistics(0xdeadbeef, statistics));
}

// A peer that leaves lets the guaranteed messages it still had queued go first: the host gets
// every one of them, whole and in order, and then the leave.
TEST_F(Enet, APeerThatLeavesSendsWhatItQueuedBeforeItsLeave) {
  st_End& host = MakeHost();
  st_End& a = Make();
  ASSERT_EQ(Join(a, host), en_ConnectResult::OK);
  ASSERT_TRUE(Meshed({&host, &a}));
  host.events.clear();
  t_PlayerId const leaver = a.net->GetLocalPlayer();
  t_PlayerId const to = host.net->GetLocalPlayer();
  // Far more than ENet sends before its first acknowledgement: most is still queued at the close.
  std::string const big(1u << 20, 'y');
  ASSERT_TRUE(a.net->Send(to, big.data(), big.size(), SEND_GUARANTEED));
  for (int i = 0; i < 20; ++i) {
    std::string const text = "last " + std::to_string(i);
    ASSERT_TRUE(a.net->Send(to, text.data(), text.size(), SEND_GUARANTEED));
  }
  // The leaver closes on a thread of its own, as another process would, while the host goes on.
  std::thread leaving([&a] { a.net->Close(); });
  auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (OfType(host.events, en_EventType::PLAYER_DESTROYED).empty() &&
         std::chrono::steady_clock::now() < deadline) {
    host.Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  leaving.join();
  std::vector<std::string> before;
  bool left = false;
  for (st_Event const& event : host.events) {
    if (event.type == en_EventType::PLAYER_DESTROYED && event.player == leaver) left = true;
    if (event.type == en_EventType::RECEIVE && event.player == leaver) {
      EXPECT_FALSE(left) << "a message after the leave";
      before.push_back(Text(event.data));
    }
  }
  EXPECT_TRUE(left);
  ASSERT_EQ(before.size(), 21u);
  EXPECT_EQ(before[0], big);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(before[i + 1], "last " + std::to_string(i));
}

TEST_F(Enet, AJoinerAdmittedWhileAnEarlierOneStillLinksUpEntersTheWholeMesh) {
  st_End& host = MakeHost();
  st_End& member = Make();
  ASSERT_EQ(Join(member, host), en_ConnectResult::OK);
  ASSERT_TRUE(Meshed({&host, &member}));
  auto connect = [&](st_End& joiner) {
    st_ConnectSettings settings;
    settings.hostAddress = "127.0.0.1";
    settings.hostPort = host.Port();
    settings.localPort = 0;
    settings.appGuid = m_App;
    return joiner.net->Connect(settings);
  };
  auto pumpOnly = [](std::vector<st_End*> const& ends, std::function<bool()> const& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < deadline) {
      for (st_End* end : ends) end->Pump();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  };
  // The first joiner has the host's roster, but the member, not serviced, has not let it in
  // (and the first joiner waits for it longer than this test runs).
  st_End& first = Make();
  st_Timeouts patient = ShortTimeouts();
  patient.linkSilenceMs = 10000;
  first.net->SetTimeouts(patient);
  ASSERT_TRUE(connect(first));
  ASSERT_TRUE(pumpOnly({&host, &first}, [&] { return first.net->GetPlayers().size() == 3; }));
  ASSERT_FALSE(first.net->InSession());
  // The second joiner, admitted meanwhile, says HELLO to the first while it still joins: it is
  // let in all the same.
  st_End& second = Make();
  ASSERT_TRUE(connect(second));
  EXPECT_TRUE(
      pumpOnly({&host, &first, &second}, [&] { return first.net->GetPlayers().size() == 4; }));
  ASSERT_FALSE(first.net->InSession());
  ASSERT_TRUE(Meshed({&host, &member, &first, &second}));
  EXPECT_TRUE(first.net->InSession());
  EXPECT_TRUE(second.net->InSession());
  // The first joiner announces the second after its own join, in join order.
  auto created = first.Take(en_EventType::PLAYER_CREATED);
  ASSERT_EQ(created.size(), 4u);
  EXPECT_TRUE(created[0].local);
  EXPECT_EQ(created[3].player, second.net->GetLocalPlayer());
}

TEST_F(Enet, AnEndReportsTheAddressOthersReachItAt) {
  st_End& host = MakeHost();
  st_End& a = Make();
  ASSERT_EQ(Join(a, host), en_ConnectResult::OK);
  ASSERT_TRUE(Meshed({&host, &a}));
  // A joiner: the address and port the host sees it at.
  std::string own, seen;
  int ownPort = 0, seenPort = 0;
  ASSERT_TRUE(a.net->GetAddress(a.net->GetLocalPlayer(), own, ownPort));
  ASSERT_TRUE(host.net->GetAddress(a.net->GetLocalPlayer(), seen, seenPort));
  EXPECT_EQ(own, seen);
  EXPECT_EQ(ownPort, seenPort);
  // A host: an interface's address (the loopback only on a machine without another), which a
  // joiner reaches it at.
  std::string hostAddress;
  int hostPort = 0;
  ASSERT_TRUE(host.net->GetAddress(host.net->GetLocalPlayer(), hostAddress, hostPort));
  bool otherInterface = false;
  ifaddrs* interfaces = nullptr;
  if (getifaddrs(&interfaces) == 0) {
    for (ifaddrs* it = interfaces; it; it = it->ifa_next)
      otherInterface =
          otherInterface || (it->ifa_addr && it->ifa_addr->sa_family == AF_INET &&
                             (it->ifa_flags & IFF_UP) && !(it->ifa_flags & IFF_LOOPBACK));
    freeifaddrs(interfaces);
  }
  if (otherInterface) {
    EXPECT_NE(hostAddress, "127.0.0.1");
  }
  st_End& b = Make();
  st_ConnectSettings settings;
  settings.hostAddress = hostAddress;
  settings.hostPort = hostPort;
  settings.localPort = 0;
  settings.appGuid = m_App;
  ASSERT_TRUE(b.net->Connect(settings));
  ASSERT_TRUE(Meshed({&host, &a, &b}));
}

TEST_F(Enet, NobodyEntersTheMeshWithoutTheHost) {
  st_End& host = MakeHost(3);
  // Every joiner here comes from 127.0.0.1: no ban for repeated failures, so that each refusal
  // below is the one its case asks for.
  st_Timeouts noBan = ShortTimeouts();
  noBan.joinBanMs = 0;
  host.net->SetTimeouts(noBan);
  st_End& a = Make();
  ASSERT_EQ(Join(a, host), en_ConnectResult::OK);
  ASSERT_TRUE(Meshed({&host, &a}));

  // Nobody at a port: the link never comes up.
  st_End& lost = Make();
  st_End nobody;
  nobody.net = CreateEnet();
  ASSERT_TRUE(nobody.net->Host(st_HostSettings{32, m_App, {}, 0}));
  int silentPort = nobody.Port();
  nobody.net.reset();
  st_ConnectSettings toNobody;
  toNobody.hostAddress = "127.0.0.1";
  toNobody.hostPort = silentPort;
  toNobody.localPort = 0;
  toNobody.appGuid = m_App;
  ASSERT_TRUE(lost.net->Connect(toNobody));
  ASSERT_TRUE(
      PumpUntil([&] { return !OfType(lost.events, en_EventType::CONNECT_COMPLETE).empty(); }));
  EXPECT_EQ(lost.Take(en_EventType::CONNECT_COMPLETE)[0].result, en_ConnectResult::UNREACHABLE);
  EXPECT_FALSE(lost.net->InSession());

  // A member lets nobody in without a ticket from the host.
  st_End& sneak = Make();
  EXPECT_EQ(Join(sneak, a), en_ConnectResult::REFUSED);
  EXPECT_EQ(a.net->GetCounters().refused, 1);
  // Another application, a closed session, a full one.
  st_End& stranger = Make();
  EXPECT_EQ(Join(stranger, host, t_Guid{9}), en_ConnectResult::REFUSED);
  // Another build of the program: refused at its hello, and told why.
  st_End& otherBuild = Make();
  EXPECT_EQ(Join(otherBuild, host, m_App, 0x5eed), en_ConnectResult::WRONG_BUILD);
  EXPECT_FALSE(otherBuild.net->InSession());
  host.net->SetClosed(true);
  st_End& late = Make();
  EXPECT_EQ(Join(late, host), en_ConnectResult::REFUSED);
  host.net->SetClosed(false);
  st_End& third = Make();
  ASSERT_EQ(Join(third, host), en_ConnectResult::OK);
  st_End& fourth = Make();
  EXPECT_EQ(Join(fourth, host), en_ConnectResult::REFUSED);
  EXPECT_EQ(host.net->GetPlayers().size(), 3u);

  // A made-up ticket: the member waits for the host's word, which never comes, then drops the
  // link; the player never exists there.
  ENetHost* raw = enet_host_create(nullptr, 1, 3, 0, 0);
  ASSERT_NE(raw, nullptr);
  ENetAddress address{};
  enet_address_set_host(&address, "127.0.0.1");
  address.port = static_cast<enet_uint16>(a.Port());
  ENetPeer* peer = enet_host_connect(raw, &address, 3, 0);
  ASSERT_NE(peer, nullptr);
  bool sent = false, dropped = false;
  PumpUntil(
      [&] {
        ENetEvent event;
        while (enet_host_service(raw, &event, 0) > 0) {
          if (event.type == ENET_EVENT_TYPE_CONNECT) {
            st_Control hello;
            hello.kind = en_Control::HELLO;
            hello.application = m_App;
            hello.player = 77;
            hello.ticket = 0x1234567890;
            auto bytes = EncodeControl(hello);
            enet_peer_send(
                peer, 2, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
            sent = true;
          }
          if (event.type == ENET_EVENT_TYPE_DISCONNECT) dropped = true;
          if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        }
        return dropped;
      },
      4000);
  EXPECT_TRUE(sent);
  EXPECT_TRUE(dropped);
  EXPECT_EQ(a.net->GetJoinNumber(77), -1);
  enet_host_destroy(raw);
}

TEST_F(Enet, WhenTheHostsLinkDropsAllOthersElectTheSameNewHost) {
  st_End& host = MakeHost();
  st_End& a = Make();
  st_End& b = Make();
  st_End& c = Make();
  for (st_End* end : {&a, &b, &c}) ASSERT_EQ(Join(*end, host), en_ConnectResult::OK);
  ASSERT_TRUE(Meshed({&host, &a, &b, &c}));
  t_PlayerId oldHost = host.net->GetLocalPlayer();
  for (st_End* end : {&a, &b, &c}) end->events.clear();

  ASSERT_TRUE(testing::CutOff(*host.net));
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (st_End* end : {&a, &b, &c})
          if (OfType(end->events, en_EventType::HOST_MIGRATED).empty()) return false;
        return true;
      },
      6000));
  t_PlayerId newHost = a.net->GetLocalPlayer();
  for (st_End* end : {&a, &b, &c}) {
    auto gone = end->Take(en_EventType::PLAYER_DESTROYED);
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].player, oldHost);
    auto migrated = end->Take(en_EventType::HOST_MIGRATED);
    ASSERT_EQ(migrated.size(), 1u);
    EXPECT_EQ(migrated[0].player, newHost);
    EXPECT_EQ(end->net->GetHostPlayer(), newHost);
    EXPECT_EQ(end->net->GetPlayers().size(), 3u);
  }
  EXPECT_TRUE(a.net->IsHost());
  ASSERT_TRUE(a.net->SendToAll("frame", 5, SEND_GUARANTEED));
  ASSERT_TRUE(PumpUntil([&] {
    return OfType(b.events, en_EventType::RECEIVE).size() == 1 &&
           OfType(c.events, en_EventType::RECEIVE).size() == 1;
  }));
  EXPECT_TRUE(b.Take(en_EventType::RECEIVE)[0].fromHost);

  // The new host admits and removes players.
  st_End& d = Make();
  ASSERT_EQ(Join(d, a), en_ConnectResult::OK);
  ASSERT_TRUE(Meshed({&a, &b, &c, &d}));
  EXPECT_GT(c.net->GetJoinNumber(d.net->GetLocalPlayer()),
            c.net->GetJoinNumber(c.net->GetLocalPlayer()));
  t_PlayerId removed = c.net->GetLocalPlayer();
  ASSERT_TRUE(a.net->Remove(removed));
  ASSERT_TRUE(PumpUntil([&] {
    return !c.net->InSession() && b.net->GetJoinNumber(removed) == -1 &&
           d.net->GetJoinNumber(removed) == -1;
  }));
  EXPECT_EQ(c.Take(en_EventType::CONNECT_ABORTED).size(), 1u);
}

// One address brings at most so many players at once and so many joins a minute; the rest are
// refused as busy, which, like a removal to make room for others, does not count against the
// address. Only what an address earned itself gets it banned.
TEST_F(Enet, JoinsPerAddressAreBoundedAndOnlyTheAddressThatFailedIsBanned) {
  st_End& host = Make();
  st_HostSettings settings;
  settings.port = 0;
  settings.appGuid = m_App;
  settings.playersPerAddress = 2;
  settings.joinsPerAddressPerMinute = 4;
  ASSERT_TRUE(host.net->Host(settings));
  struct st_Case {
    char const* from;
    en_ConnectResult result;
    bool stays;  // else the host removes it at once
    en_Removal why = en_Removal::BUSY;
  };
  st_Case const cases[] = {
      {"127.0.0.1", en_ConnectResult::OK, true},
      {"127.0.0.1", en_ConnectResult::OK, true},
      {"127.0.0.1", en_ConnectResult::BUSY, false},  // two players from there already
      {"127.0.0.2", en_ConnectResult::OK, true},     // another address is welcome
      // Removals to make room for others count for nothing.
      {"127.0.0.3", en_ConnectResult::OK, false},
      {"127.0.0.3", en_ConnectResult::OK, false},
      {"127.0.0.3", en_ConnectResult::OK, false},
      {"127.0.0.3", en_ConnectResult::OK, false},
      {"127.0.0.3", en_ConnectResult::BUSY, false},  // but its joins of this minute are used up
      // Removals for its own failing do: after kFailedJoinLimit of them the address is banned.
      {"127.0.0.4", en_ConnectResult::OK, false, en_Removal::FAILED},
      {"127.0.0.4", en_ConnectResult::OK, false, en_Removal::FAILED},
      {"127.0.0.4", en_ConnectResult::OK, false, en_Removal::FAILED},
      {"127.0.0.4", en_ConnectResult::BANNED, false},
      {"127.0.0.2", en_ConnectResult::OK, true},
  };
  static_assert(kFailedJoinLimit == 3, "the table fails three joins");
  int row = 0;
  for (st_Case const& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << row++ << " from " << c.from);
    st_End& joiner = Make();
    ASSERT_EQ(JoinFrom(c.from, joiner, host), c.result);
    if (c.result != en_ConnectResult::OK || c.stays) continue;
    t_PlayerId const player = joiner.net->GetLocalPlayer();
    ASSERT_TRUE(PumpUntil([&] { return host.net->GetJoinNumber(player) >= 0; }));
    ASSERT_TRUE(host.net->Remove(player, c.why));
    ASSERT_TRUE(
        PumpUntil([&] { return !OfType(joiner.events, en_EventType::CONNECT_ABORTED).empty(); }));
    EXPECT_EQ(joiner.Take(en_EventType::CONNECT_ABORTED)[0].result,
              c.why == en_Removal::BUSY ? en_ConnectResult::BUSY : en_ConnectResult::REFUSED);
  }
  EXPECT_STREQ(ConnectResultText(en_ConnectResult::BUSY), "refused: busy");
  EXPECT_STREQ(ConnectResultText(en_ConnectResult::BANNED), "banned");
  EXPECT_STREQ(ConnectResultText(en_ConnectResult::WRONG_BUILD), "another build");
}

// The host removes a joiner while it still links up to the members: its connect ends at once
// with the host's reason, not at its own time-out.
TEST_F(Enet, AJoinerRemovedWhileJoiningEndsItsConnectWithTheReason) {
  st_End& host = MakeHost();
  st_End& member = Make();
  ASSERT_EQ(Join(member, host), en_ConnectResult::OK);
  st_End& joiner = Make();
  st_Timeouts timeouts = ShortTimeouts();
  timeouts.connectMs = 20000;
  timeouts.linkSilenceMs = 10000;  // the member, which nobody services now, holds the join up
  joiner.net->SetTimeouts(timeouts);
  st_ConnectSettings settings;
  settings.hostAddress = "127.0.0.1";
  settings.hostPort = host.Port();
  settings.localPort = 0;
  settings.appGuid = m_App;
  ASSERT_TRUE(joiner.net->Connect(settings));
  t_PlayerId joined = 0;
  auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (joined == 0 && std::chrono::steady_clock::now() < deadline) {
    host.Pump();
    joiner.Pump();
    for (st_Event const& event : host.Take(en_EventType::PLAYER_CREATED))
      if (event.player != member.net->GetLocalPlayer() && !event.local) joined = event.player;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_NE(joined, 0u);
  ASSERT_TRUE(OfType(joiner.events, en_EventType::CONNECT_COMPLETE).empty())
      << "the join is still linking up";
  ASSERT_TRUE(host.net->Remove(joined, en_Removal::BUSY));
  EXPECT_EQ(joiner.net->WaitForConnect(), en_ConnectResult::BUSY);
  EXPECT_FALSE(joiner.net->InSession());
}

// A player that sends message after refused message writes a few lines of that kind a second;
// the rest are counted and told with the next line of the kind.
TEST_F(Enet, LinesAPlayerSetsOffAreAFewASecondAndTheRestCounted) {
  st_End& host = MakeHost();
  st_End& member = Make();
  ASSERT_EQ(Join(member, host), en_ConnectResult::OK);
  std::vector<std::string> lines;
  os::SetLogHook(
      [](os::en_LogLevel, char const*, char const* text, void* context) {
        static_cast<std::vector<std::string>*>(context)->push_back(text);
      },
      &lines);
  auto claims = [&](std::vector<std::string> const& seen, char const* text) {
    int count = 0;
    for (std::string const& line : seen) count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
  };
  std::vector<uint8_t> const claim{static_cast<uint8_t>(en_Control::HOSTCLAIM), 1, 0, 0, 0};
  for (int i = 0; i < 50; ++i)
    ASSERT_TRUE(testing::SendControl(*member.net, host.net->GetLocalPlayer(), claim));
  bool const all = PumpUntil([&] { return host.net->GetCounters().notFromHost >= 50; });
  // A second later the next one tells how many were held back.
  auto const later = std::chrono::steady_clock::now() + std::chrono::milliseconds(1100);
  PumpUntil([&] { return std::chrono::steady_clock::now() > later; }, 3000);
  ASSERT_TRUE(testing::SendControl(*member.net, host.net->GetLocalPlayer(), claim));
  bool const last = PumpUntil([&] { return host.net->GetCounters().notFromHost >= 51; });
  os::SetLogHook(nullptr, nullptr);
  ASSERT_TRUE(all && last);
  // Three in the first second, the count (which names the kind) and the one a second later.
  EXPECT_EQ(claims(lines, "refused: this end is the host"), 5);
  EXPECT_EQ(claims(lines, "47 more lines of this kind from"), 1);
}

TEST_F(Enet, DamagedOrMisplacedControlMessagesAreDroppedAndCounted) {
  st_End& host = MakeHost();
  ENetHost* raw = enet_host_create(nullptr, 1, 3, 0, 0);
  ASSERT_NE(raw, nullptr);
  ENetAddress address{};
  enet_address_set_host(&address, "127.0.0.1");
  address.port = static_cast<enet_uint16>(host.Port());
  ENetPeer* peer = enet_host_connect(raw, &address, 3, 0);
  auto send = [&](std::vector<uint8_t> const& bytes, enet_uint8 channel) {
    enet_peer_send(peer, channel,
                   enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(raw);
  };
  bool connected = false, dropped = false;
  auto serviceRaw = [&] {
    ENetEvent event;
    while (enet_host_service(raw, &event, 0) > 0) {
      if (event.type == ENET_EVENT_TYPE_CONNECT) connected = true;
      if (event.type == ENET_EVENT_TYPE_DISCONNECT) dropped = true;
      if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    }
  };
  ASSERT_TRUE(PumpUntil([&] {
    serviceRaw();
    return connected;
  }));

  // Bytes before any handshake are nobody's.
  send(Bytes("who am I"), 0);
  // A properly admitted player then claims to remove the host: not the host's word.
  st_Control hello;
  hello.kind = en_Control::HELLO;
  hello.application = m_App;
  hello.player = 4242;
  send(EncodeControl(hello), 2);
  ASSERT_TRUE(PumpUntil([&] {
    serviceRaw();
    return host.net->GetJoinNumber(4242) == 1;
  }));
  st_Control kick;
  kick.kind = en_Control::KICK;
  kick.player = host.net->GetLocalPlayer();
  send(EncodeControl(kick), 2);
  ASSERT_TRUE(PumpUntil([&] {
    serviceRaw();
    return host.net->GetCounters().notFromHost == 1;
  }));
  EXPECT_TRUE(host.net->IsHost());
  EXPECT_EQ(host.net->GetCounters().unknownSender, 1);

  // A damaged control message costs the sender its link.
  std::vector<uint8_t> damaged = EncodeControl(hello);
  damaged.pop_back();
  send(damaged, 2);
  ASSERT_TRUE(PumpUntil([&] {
    serviceRaw();
    return dropped;
  }));
  EXPECT_EQ(host.net->GetCounters().malformed, 1);
  EXPECT_EQ(host.net->GetJoinNumber(4242), -1);
  EXPECT_EQ(OfType(host.events, en_EventType::PLAYER_DESTROYED).size(), 1u);
  enet_host_destroy(raw);
}

TEST_F(Enet, EnumerationAndPingAnswerOncePerQueryWithinTheRate) {
  st_End& host = MakeHost();
  st_End& seeker = Make();
  st_EnumQuery query;
  query.address = "127.0.0.1";
  query.port = host.Port();
  query.appGuid = m_App;
  std::vector<st_EnumAnswer> found;
  std::atomic<bool> stop{false};
  // Enumeration blocks its caller; the host is serviced in between by giving the seeker's wait
  // to a worker thread while this thread pumps the host (each end on one thread only).
  std::thread worker([&] {
    seeker.net->Enumerate(query, found);
    stop = true;
  });
  for (int round = 0; round < 100000 && !stop; ++round) {
    host.Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  worker.join();
  ASSERT_EQ(found.size(), 1u) << "one entry per session, though two queries went out";
  EXPECT_EQ(Text(found[0].reservedData), "a game");
  EXPECT_EQ(found[0].players, 1);
  EXPECT_EQ(found[0].port, host.Port());

  int ping = st_Timeouts{}.pingMs;
  stop = false;
  std::thread pinger([&] {
    ping = seeker.net->Ping("127.0.0.1", host.Port());
    stop = true;
  });
  for (int round = 0; round < 100000 && !stop; ++round) {
    host.Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  pinger.join();
  EXPECT_LT(ping, i_Peernet::kNoPing);
  EXPECT_EQ(seeker.net->Ping("127.0.0.1", 9), i_Peernet::kNoPing);

  // Twenty raw queries in a burst get ten answers; a damaged one none. The queries above came
  // from the same address: their second passes first.
  PumpUntil([] { return false; }, 1100);
  ENetAddress any{};
  any.host = ENET_HOST_ANY;
  ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
  ASSERT_NE(socket, ENET_SOCKET_NULL);
  ASSERT_EQ(enet_socket_bind(socket, &any), 0);
  enet_socket_set_option(socket, ENET_SOCKOPT_NONBLOCK, 1);
  ENetAddress to{};
  enet_address_set_host(&to, "127.0.0.1");
  to.port = static_cast<enet_uint16>(host.Port());
  st_EnumMessage message;
  message.guid = m_App;
  for (int i = 0; i < 20; ++i) {
    message.nonce = static_cast<uint32_t>(i + 1);
    auto bytes = EncodeEnum(message);
    if (i == 19) bytes.push_back(0);
    ENetBuffer buffer;
    buffer.data = bytes.data();
    buffer.dataLength = bytes.size();
    enet_socket_send(socket, &to, &buffer, 1);
  }
  int answers = 0;
  PumpUntil(
      [&] {
        uint8_t data[2048];
        ENetBuffer buffer;
        buffer.data = data;
        buffer.dataLength = sizeof data;
        ENetAddress from{};
        while (enet_socket_receive(socket, &from, &buffer, 1) > 0) ++answers;
        return false;
      },
      300);
  EXPECT_EQ(answers, 10);
  EXPECT_EQ(host.net->GetCounters().malformed, 1);
  enet_socket_destroy(socket);
}

// An end without a session queries from the port asked for; when something holds that port it
// queries from a free one instead of failing.
TEST_F(Enet, EnumerationQueriesFromTheAskedPortOrElseAFreeOne) {
  auto bound = [](ENetSocket socket) {
    ENetAddress any{};
    any.host = ENET_HOST_ANY;
    EXPECT_EQ(enet_socket_bind(socket, &any), 0);
    ENetAddress address{};
    enet_socket_get_address(socket, &address);
    return static_cast<int>(address.port);
  };
  ENetSocket listener = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
  ASSERT_NE(listener, ENET_SOCKET_NULL);
  int const listening = bound(listener);
  enet_socket_set_option(listener, ENET_SOCKOPT_NONBLOCK, 1);
  // The port each query of one enumeration came from (both queries from one port).
  auto queriedFrom = [&](int localPort) {
    st_End& seeker = Make();
    st_EnumQuery query;
    query.address = "127.0.0.1";
    query.port = listening;
    query.appGuid = m_App;
    query.localPort = localPort;
    std::vector<st_EnumAnswer> found;
    EXPECT_TRUE(seeker.net->Enumerate(query, found));
    EXPECT_TRUE(found.empty());
    std::vector<int> ports;
    uint8_t data[2048];
    ENetBuffer buffer;
    buffer.data = data;
    buffer.dataLength = sizeof data;
    ENetAddress from{};
    while (enet_socket_receive(listener, &from, &buffer, 1) > 0) ports.push_back(from.port);
    return ports;
  };

  ENetSocket holder = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
  ASSERT_NE(holder, ENET_SOCKET_NULL);
  int const held = bound(holder);
  std::vector<std::string> lines;
  os::SetLogHook(
      [](os::en_LogLevel, char const*, char const* text, void* context) {
        static_cast<std::vector<std::string>*>(context)->push_back(text);
      },
      &lines);
  std::vector<int> const ports = queriedFrom(held);
  os::SetLogHook(nullptr, nullptr);
  ASSERT_EQ(ports.size(), 2u);
  EXPECT_NE(ports[0], held);
  EXPECT_EQ(ports[1], ports[0]);
  auto said = [&lines](char const* text) {
    return std::count_if(lines.begin(), lines.end(), [text](std::string const& line) {
      return line.find(text) != std::string::npos;
    });
  };
  EXPECT_EQ(said("is taken"), 1);
  EXPECT_EQ(said("cannot bind"), 0) << "a port that gives way is no error";
  enet_socket_destroy(holder);  // free again: now the query comes from it
  EXPECT_EQ(queriedFrom(held), (std::vector<int>{held, held}));
  enet_socket_destroy(listener);
}

}  // namespace
}  // namespace yarvo::platform::peernet
