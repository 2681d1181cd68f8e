// The network over ENet on 127.0.0.1: the default ports, enumeration (one entry per session,
// asked from "LocalPort", hidden with "NoEnum" and while closed), a full session, a connect nobody
// answers (clock injected), the host's address text, where a joiner comes from and dropping a peer.
// A blocking Connect or EnumHosts runs on a thread of its own while this thread serves the players
// already in the session (each network is used by one thread at a time).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "Serving.h"
#include "kernel/SmartPointer.h"
#include "network/DPlayNetwork.h"
#include "network/DPlaySessionStore.h"
#include "os/Clock.h"
#include "os/Testing.h"
#include "peernet/Peernet.h"

namespace yarvo::network {
namespace {

namespace peernet = platform::peernet;
namespace os = platform::os;
using namespace std::chrono_literals;
// Nanoseconds in a millisecond, the unit of the injected clock: 1000 * kDPlayNetworkMs is one
// second.
constexpr int64_t kDPlayNetworkMs = 1000000;

// Keeps peer events in the order they arrive. OnPeer casts its receiver straight back to this
// type, so register it with a st_DPlayNetworkEvents and nothing else.
struct st_DPlayNetworkEvents : public cl_RootRef {
  std::vector<std::pair<int, int>> seen;  // (event, peer ID)
  static bool OnPeer(cl_RootRef& receiver, int event, services::i_Peer& peer) {
    static_cast<st_DPlayNetworkEvents&>(receiver).seen.emplace_back(event, peer.GetPeerID());
    return true;
  }
};

// Owns the networks a test makes and closes them at its end. Hosts, joiners and searchers share
// one application identifier through m_Guid.
class DPlayNetworkEnet : public ::testing::Test {
 protected:
  void SetUp() override { m_Guid.SetValueBLOB("AppGUID", kGuid, 16); }
  // gtest also runs this after a failed ASSERT or a skip, so a test may return early without
  // closing its networks.
  void TearDown() override {
    for (auto& network : m_Networks) network->Close();
  }

  // The reference is to the network and not to the vector's slot, so it stays valid when a later
  // Make grows the vector.
  cl_DPlayNetwork& Make() {
    m_Networks.push_back(new cl_DPlayNetwork());
    return *m_Networks.back();
  }
  // A host given 0 listens on the default port 2801. With -1 it takes a free port, which the test
  // then has to read back with PortOf.
  kernel::cl_PropertyHolder Settings(int localPort) {
    kernel::cl_PropertyHolder settings;
    settings.CopyAllProperties(m_Guid);
    settings.SetValueInt("LocalPort", localPort);
    return settings;
  }
  // A host on a free port (or the one asked for); null when it could not listen.
  cl_DPlaySession* Host(cl_DPlayNetwork& network, kernel::cl_PropertyHolder settings,
                        char const* name = "game") {
    // The session's own description, separate from the network settings. A searcher gets these two
    // values back in the entry it finds.
    kernel::cl_PropertyHolder info;
    info.SetValueString("S", name);
    info.SetValueInt("V", 773);
    return static_cast<cl_DPlaySession*>(network.Host(settings, info));
  }
  // Reads the port from the network's own end, the way to learn it after hosting with -1. The host
  // text is asked for because GetAddress fills both, and is dropped.
  static int PortOf(cl_DPlayNetwork& network) {
    std::string host;
    int port = 0;
    network.GetEnd()->GetAddress(network.GetEnd()->GetLocalPlayer(), host, port);
    return port;
  }
  static std::string UrlOf(int port) {
    return "x-directplay:/provider=IP;hostname=127.0.0.1;port=" + std::to_string(port);
  }
  static void Frame(cl_DPlayNetwork& network) { testing::Frame(network); }
  static void WhileServing(std::function<void()> const& work, std::vector<cl_DPlayNetwork*> serve) {
    testing::WhileServing(work, std::move(serve));
  }
  // The session pointer is written on the working thread through a reference to this frame, so
  // WhileServing may return only once the work has ended. A refused or failed join gives null.
  cl_DPlaySession* Join(cl_DPlayNetwork& joiner, kernel::cl_PropertyHolder& settings,
                        std::vector<cl_DPlayNetwork*> serve) {
    cl_DPlaySession* session = nullptr;
    WhileServing([&] { session = static_cast<cl_DPlaySession*>(joiner.Connect(settings)); }, serve);
    return session;
  }
  // An empty list still counts as a successful search: EnumHosts has to answer true whether or not
  // it found a host.
  std::vector<cl_SmartPointer<kernel::cl_PropertyHolder>> Enumerate(
      cl_DPlayNetwork& searcher, kernel::cl_PropertyHolder settings,
      std::vector<cl_DPlayNetwork*> serve) {
    std::vector<cl_SmartPointer<kernel::cl_PropertyHolder>> found;
    WhileServing([&] { EXPECT_TRUE(searcher.EnumHosts(settings, found)); }, serve);
    return found;
  }
  // Serves every network for a while.
  void Serve(std::vector<cl_DPlayNetwork*> networks, std::chrono::milliseconds time = 200ms) {
    // Measured on the steady clock and not on os::Clock, because real packets need real time to
    // cross the loopback.
    auto const until = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < until) {
      for (auto* network : networks) Frame(*network);
      std::this_thread::sleep_for(1ms);
    }
  }

  // Elements without a value are zero, so the full 16 bytes that SetUp hands over are defined.
  static constexpr unsigned char kGuid[16] = {0x4F, 0x72, 0x76, 0x1, 0x2, 0x3};
  kernel::cl_PropertyHolder m_Guid;
  std::vector<cl_SmartPointer<cl_DPlayNetwork>> m_Networks;
};

TEST_F(DPlayNetworkEnet, TheDefaultPortsAre2801And2816) {
  cl_DPlayNetwork& host = Make();
  // Created before hosting, as the address line counted below is logged while Host runs.
  testing::cl_LogCapture log;
  // The default port is fixed, so another program may hold it. That says nothing about the network
  // and skips the test instead of failing it.
  if (!Host(host, Settings(0))) GTEST_SKIP() << "port 2801 is taken on this machine";
  EXPECT_EQ(PortOf(host), 2801);
  EXPECT_EQ(log.Count("@network HostULRA:x-directplay:/provider=IP;hostname="), 1);

  // Enumeration asks 2801 when no port is given.
  cl_DPlayNetwork& searcher = Make();
  kernel::cl_PropertyHolder search;
  search.CopyAllProperties(m_Guid);
  search.SetValueString("SearchAddress", "127.0.0.1");
  auto found = Enumerate(searcher, search, {&host});
  // No "SessionTimeOut" was set, so the enumeration timeout stands at 1000 ms.
  EXPECT_EQ(searcher.GetEnd()->GetTimeouts().enumerateMs, 1000);
  ASSERT_EQ(found.size(), 1u);
  // The list holds plain property holders. The ports are asked through cl_DPlaySessionStore, and
  // the cast gives null if the entry is of another type.
  auto* store = yarvo::DynamicCast<cl_DPlaySessionStore>(static_cast<cl_Root*>(found[0]));
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetHostPort(), 2801);
  EXPECT_EQ(store->GetLocalPort(), 2816);
  EXPECT_STREQ(store->GetValueString("S"), "game");
  EXPECT_EQ(store->GetValueInt("V"), 773);
  // Starts below zero, so a ping that was never written fails the range check.
  int ping = -1;
  EXPECT_TRUE(store->GetValueInt("Ping", ping));
  EXPECT_GE(ping, 0);
  EXPECT_STREQ(store->GetValueString("URL"), UrlOf(2801).c_str());

  // The store joins from 2816.
  {
    // Hosts on 2816 for a moment to see whether it is free. The probe must be destroyed at the end
    // of this block, or it would hold the port the joiner needs.
    std::unique_ptr<peernet::i_Peernet> probe = peernet::CreateEnet();
    peernet::st_HostSettings free;
    free.port = 2816;
    if (!probe->Host(free)) GTEST_SKIP() << "port 2816 is taken on this machine";
  }
  cl_DPlayNetwork& joiner = Make();
  // The found entry itself serves as the settings for Connect: it carries the address of the host
  // and the port to join from.
  ASSERT_NE(Join(joiner, *store, {&host}), nullptr);
  EXPECT_EQ(PortOf(joiner), 2816);
}

TEST_F(DPlayNetworkEnet, EnumerationListsASessionOnceAndNoEnumHidesIt) {
  cl_DPlayNetwork& host = Make();
  ASSERT_NE(Host(host, Settings(-1)), nullptr);
  int const port = PortOf(host);
  cl_DPlayNetwork& searcher = Make();
  kernel::cl_PropertyHolder search;
  search.CopyAllProperties(m_Guid);
  search.SetValueString("SearchAddress", "127.0.0.1");
  search.SetValueInt("SearchAddressPort", port);
  // Shorter than the default 1000 ms, since this test runs four enumerations and each may wait out
  // its time.
  search.SetValueInt("SessionTimeOut", 300);
  std::vector<cl_SmartPointer<kernel::cl_PropertyHolder>> found;
  // Two enumerations into one list, each of two queries: one entry.
  WhileServing(
      [&] {
        EXPECT_TRUE(searcher.EnumHosts(search, found));
        EXPECT_TRUE(searcher.EnumHosts(search, found));
      },
      {&host});
  EXPECT_EQ(found.size(), 1u);

  // Closed: nobody finds it.
  host.GetSession()->SetSessionFlags(1);
  // The same search found this host a moment ago, so the empty list comes from the flag and not
  // from a wrong address or port.
  EXPECT_TRUE(Enumerate(searcher, search, {&host}).empty());
  host.GetSession()->SetSessionFlags(0);

  cl_DPlayNetwork& hidden = Make();
  kernel::cl_PropertyHolder settings = Settings(-1);
  settings.SetValueInt("NoEnum", 1);
  ASSERT_NE(Host(hidden, settings, "hidden"), nullptr);
  // The search keeps its address and identifier and moves to the other host's port.
  search.SetValueInt("SearchAddressPort", PortOf(hidden));
  EXPECT_TRUE(Enumerate(searcher, search, {&hidden}).empty());
  // A player who knows the address joins all the same.
  cl_DPlayNetwork& joiner = Make();
  kernel::cl_PropertyHolder join = Settings(-1);
  join.SetValueString("SessionURL", UrlOf(PortOf(hidden)).c_str());
  EXPECT_NE(Join(joiner, join, {&hidden}), nullptr);
}

// The query goes out from "LocalPort" (a listener of the test's own stands in for a host).
TEST_F(DPlayNetworkEnet, EnumerationAsksFromTheLocalPort) {
  // Binds to port 0, which makes the kernel choose a free port, then reads the choice back with
  // getsockname. Returned in host byte order, ready for the settings.
  auto bound = [](int fd) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), size), 0);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    return static_cast<int>(ntohs(address.sin_port));
  };
  // Non-blocking, so that the reading loop below ends when the queue is empty instead of waiting
  // for another packet.
  int const listener = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
  ASSERT_GE(listener, 0);
  int const listening = bound(listener);
  // The listener is still bound while this one gets its port, so the two numbers differ.
  int const spare = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(spare, 0);
  int const local = bound(spare);
  close(spare);  // a free port the test knows

  cl_DPlayNetwork& searcher = Make();
  kernel::cl_PropertyHolder search = Settings(local);
  search.SetValueString("SearchAddress", "127.0.0.1");
  search.SetValueInt("SearchAddressPort", listening);
  search.SetValueInt("SessionTimeOut", 200);
  // The listener never answers, so the search runs its 200 ms and finds nothing. The queries wait
  // in the socket's buffer until they are read below.
  EXPECT_TRUE(Enumerate(searcher, search, {}).empty());
  std::vector<int> from;
  sockaddr_in sender{};
  socklen_t size = sizeof sender;
  char data[2048];
  while (recvfrom(listener, data, sizeof data, 0, reinterpret_cast<sockaddr*>(&sender), &size) >
         0) {
    from.push_back(ntohs(sender.sin_port));
    // recvfrom overwrites the size with the length of the address it stored, so it is set back
    // before the next call.
    size = sizeof sender;
  }
  close(listener);
  // Checks the number of queries as well as their source: exactly two, both from the local port.
  EXPECT_EQ(from, (std::vector<int>{local, local}));
}

TEST_F(DPlayNetworkEnet, AFullSessionTurnsTheNextJoinerAway) {
  cl_DPlayNetwork& host = Make();
  kernel::cl_PropertyHolder settings = Settings(-1);
  // The host counts as a player: host and first joiner make two, and the second joiner is one too
  // many.
  settings.SetValueInt("MaxPlayers", 2);
  ASSERT_NE(Host(host, settings), nullptr);
  kernel::cl_PropertyHolder join = Settings(-1);
  join.SetValueString("SessionURL", UrlOf(PortOf(host)).c_str());
  cl_DPlayNetwork& first = Make();
  ASSERT_NE(Join(first, join, {&host}), nullptr);
  testing::cl_LogCapture log;
  cl_DPlayNetwork& second = Make();
  EXPECT_EQ(Join(second, join, {&host, &first}), nullptr);
  // Gives the host a little more time to log the refusal before it is counted.
  Serve({&host, &first}, 50ms);
  EXPECT_GE(log.Count("@network indicate connect blocked : maxplayer"), 1);
  EXPECT_EQ(second.GetSession(), nullptr);
}

TEST_F(DPlayNetworkEnet, AConnectNobodyAnswersGivesUpAfter25SecondsAndStartsAfresh) {
  int made = 0;
  // The factory counts the ends it makes, which shows below whether a failed connect replaced the
  // first one.
  m_Networks.push_back(new cl_DPlayNetwork([&made] {
    ++made;
    return peernet::CreateEnet();
  }));
  cl_DPlayNetwork& joiner = *m_Networks.back();
  peernet::i_Peernet* const first = joiner.GetEnd();
  testing::cl_LogCapture log;
  os::testing::SetClock(1000 * kDPlayNetworkMs);
  std::atomic<bool> done{false};
  // Connect blocks this thread, so the clock has to be moved from another. Steps of 500 ms every 2
  // ms pass 25 seconds in about 50 steps, roughly a tenth of a second of real time.
  std::thread clock([&done] {
    while (!done) {
      os::testing::StepClock(500 * kDPlayNetworkMs);
      std::this_thread::sleep_for(2ms);
    }
  });
  kernel::cl_PropertyHolder join = Settings(-1);
  join.SetValueString("SessionURL", UrlOf(1).c_str());  // nothing of ours listens on port 1
  int64_t const start = os::MonotonicNs();
  services::i_Session* session = joiner.Connect(join);
  int64_t const waited = os::MonotonicNs() - start;
  // The stepping thread must be finished before the real clock comes back, or it could still step
  // the clock afterwards.
  done = true;
  clock.join();
  os::testing::UseRealClock();
  EXPECT_EQ(session, nullptr);
  // Both readings came from the injected clock, in nanoseconds: 25000 * 1000000 is 25 seconds.
  EXPECT_GT(waited, 25000 * kDPlayNetworkMs);
  EXPECT_EQ(log.Count("@network Connection timed out "), 1);
  EXPECT_EQ(joiner.GetSession(), nullptr);
  EXPECT_TRUE(joiner.IsInitialised());
  // One end from the start and one made after the timeout. The network stays initialised and can
  // be used for another attempt.
  EXPECT_EQ(made, 2);
  EXPECT_NE(joiner.GetEnd(), nullptr);
  (void)first;
}

TEST_F(DPlayNetworkEnet, TheHostAddressTextFollowsClientIP) {
  cl_DPlayNetwork& host = Make();
  kernel::cl_PropertyHolder settings = Settings(-1);
  // Address and port given here replace the real ones in the text that is told to others. The
  // socket itself still listens on a free port, so 2900 need not be available.
  settings.SetValueString("ClientIP", "192.0.2.7:2900");
  settings.SetValueString("NAT", "resolver.example:1234");
  settings.SetValueString("NATPWD", "secret-word");
  testing::cl_LogCapture log;
  cl_DPlaySession* session = Host(host, settings);
  ASSERT_NE(session, nullptr);
  char const* const expected = "x-directplay:/provider=IP;hostname=192.0.2.7;port=2900";
  EXPECT_EQ(log.Count(std::string("@network HostULRA:") + expected), 1);
  kernel::cl_String address;
  EXPECT_TRUE(session->GetLocalPeer()->GetAddress(address));
  EXPECT_STREQ(address.GetBuffer(), expected);
  // The values of the two unused settings stay out of the log. A single line names their keys.
  EXPECT_EQ(log.Count("secret-word"), 0);
  EXPECT_EQ(log.Count("resolver.example"), 0);
  EXPECT_EQ(log.Count("\"NAT\" and \"NATPWD\" ignored"), 1);
}

TEST_F(DPlayNetworkEnet, TheHostTellsWhereAJoinerComesFromAndDropsItForEverybody) {
  cl_DPlayNetwork& host = Make();
  cl_DPlaySession* hosted = Host(host, Settings(-1));
  ASSERT_NE(hosted, nullptr);
  kernel::cl_PropertyHolder join = Settings(-1);
  join.SetValueString("SessionURL", UrlOf(PortOf(host)).c_str());
  cl_DPlayNetwork& first = Make();
  ASSERT_NE(Join(first, join, {&host}), nullptr);
  cl_DPlayNetwork& second = Make();
  cl_DPlaySession* other = Join(second, join, {&host, &first});
  ASSERT_NE(other, nullptr);
  // Lets the joining traffic settle before the handler is set, so that events from the joins do
  // not end up in the list compared below.
  Serve({&host, &first, &second});
  cl_SmartPointer<st_DPlayNetworkEvents> events(new st_DPlayNetworkEvents());
  other->SetPeerEventHandler(events, &st_DPlayNetworkEvents::OnPeer);
  ASSERT_NE(hosted->GetPeer(1), nullptr);
  ASSERT_NE(other->GetPeer(1), nullptr);
  // Only the host tells where a joiner's link comes from, and not of itself.
  kernel::cl_String from;
  EXPECT_TRUE(hosted->GetPeerHost(*hosted->GetPeer(1), from));
  EXPECT_STREQ(from.GetBuffer(), "127.0.0.1");
  EXPECT_FALSE(hosted->GetPeerHost(*hosted->GetLocalPeer(), from));
  EXPECT_FALSE(other->GetPeerHost(*other->GetPeer(1), from));
  // Dropping is done on the host's session. The calls after it check three views: the host's, the
  // other joiner's and the dropped player's own end.
  hosted->DropPeer(*hosted->GetPeer(1));
  Serve({&host, &first, &second});
  EXPECT_EQ(hosted->GetPeer(1), nullptr);
  EXPECT_EQ(other->GetPeer(1), nullptr);
  // The whole list is compared, so a second report of the same removal would fail too.
  EXPECT_EQ(events->seen, (std::vector<std::pair<int, int>>{{2, 1}}));
  EXPECT_FALSE(first.GetEnd()->InSession());
}

}  // namespace
}  // namespace yarvo::network
