// Broadcast enumeration between two network namespaces joined by a veth pair: the host's
// socket lives in one, the seeker's in the other, each made by a thread that entered its
// namespace; and between two ends of a namespace that has nothing but its loopback, as two
// programs on a machine without a network. Skipped where namespaces cannot be made.
#include <enet/enet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "PeernetTestSupport.h"

namespace yarvo::platform::peernet {
namespace {

bool Run(std::string const& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Two namespaces "<tag>a" (10.213.0.1/24) and "<tag>b" (10.213.0.2/24) for the test's life.
class cl_NamespacePair {
 public:
  cl_NamespacePair() : m_Tag("orvpn" + std::to_string(getpid() % 100000)) {
    std::string a = m_Tag + "a", b = m_Tag + "b";
    m_Ready = Run("ip netns add " + a) && Run("ip netns add " + b) &&
              Run("ip link add " + a + " type veth peer name " + b) &&
              Run("ip link set " + a + " netns " + a) && Run("ip link set " + b + " netns " + b) &&
              Run("ip -n " + a + " addr add 10.213.0.1/24 broadcast 10.213.0.255 dev " + a) &&
              Run("ip -n " + b + " addr add 10.213.0.2/24 broadcast 10.213.0.255 dev " + b) &&
              Run("ip -n " + a + " link set " + a + " up") &&
              Run("ip -n " + b + " link set " + b + " up") &&
              Run("ip -n " + a + " link set lo up") && Run("ip -n " + b + " link set lo up");
  }
  ~cl_NamespacePair() {
    Run("ip netns del " + m_Tag + "a");
    Run("ip netns del " + m_Tag + "b");
  }
  bool Ready() const { return m_Ready; }
  // Moves the calling thread into one of the two.
  bool Enter(char side) const {
    std::string path = "/run/netns/" + m_Tag + side;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = setns(fd, CLONE_NEWNET) == 0;
    close(fd);
    return ok;
  }

 private:
  std::string m_Tag;
  bool m_Ready = false;
};

TEST(EnetBroadcast, FindsAHostInAnotherNamespaceByBroadcast) {
  cl_NamespacePair pair;
  if (!pair.Ready()) GTEST_SKIP() << "network namespaces cannot be made here (ip netns)";
  t_Guid app{5, 5};
  st_Timeouts timeouts;
  timeouts.enumerateMs = 400;
  timeouts.enumerateGapMs = 50;

  // Each end is made, used and ended on one thread inside its namespace.
  std::atomic<int> hostPort{0};
  std::atomic<bool> done{false};
  std::thread hostThread([&] {
    if (!pair.Enter('a')) return;
    auto host = CreateEnet();
    st_HostSettings settings;
    settings.port = 0;
    settings.appGuid = app;
    settings.reservedData = testing::Bytes("over the wire");
    if (!host || !host->Host(settings)) return;
    std::string address;
    int port = 0;
    host->GetAddress(host->GetLocalPlayer(), address, port);
    hostPort = port;
    for (int round = 0; round < 5000 && !done; ++round) {
      host->Update();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  for (int round = 0; round < 2000 && hostPort == 0; ++round)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_NE(hostPort.load(), 0);

  std::vector<st_EnumAnswer> found;
  std::thread seekerThread([&] {
    if (!pair.Enter('b')) return;
    auto seeker = CreateEnet();
    if (!seeker) return;
    seeker->SetTimeouts(timeouts);
    st_EnumQuery query;
    query.port = hostPort;
    query.appGuid = app;
    seeker->Enumerate(query, found);
  });
  seekerThread.join();
  done = true;
  hostThread.join();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].address, "10.213.0.1");
  EXPECT_EQ(testing::Text(found[0].reservedData), "over the wire");
}

// A namespace with only its loopback up, for the test's life.
class cl_LoopbackOnly {
 public:
  cl_LoopbackOnly() : m_Name("orvlo" + std::to_string(getpid() % 100000)) {
    m_Ready = Run("ip netns add " + m_Name) && Run("ip -n " + m_Name + " link set lo up");
  }
  ~cl_LoopbackOnly() { Run("ip netns del " + m_Name); }
  bool Ready() const { return m_Ready; }
  bool Enter() const {
    int fd = open(("/run/netns/" + m_Name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = setns(fd, CLONE_NEWNET) == 0;
    close(fd);
    return ok;
  }

 private:
  std::string m_Name;
  bool m_Ready = false;
};

TEST(EnetBroadcast, FindsAHostOnTheSameMachineWithoutANetwork) {
  cl_LoopbackOnly machine;
  if (!machine.Ready()) GTEST_SKIP() << "network namespaces cannot be made here (ip netns)";
  t_Guid app{7, 7};
  std::vector<st_EnumAnswer> found;
  std::thread program([&] {
    if (!machine.Enter()) return;
    auto host = CreateEnet();
    st_HostSettings settings;
    settings.port = 0;
    settings.appGuid = app;
    if (!host || !host->Host(settings)) return;
    std::string address;
    int port = 0;
    host->GetAddress(host->GetLocalPlayer(), address, port);
    std::thread seekerThread([&] {
      if (!machine.Enter()) return;
      auto seeker = CreateEnet();
      st_Timeouts timeouts;
      timeouts.enumerateMs = 400;
      timeouts.enumerateGapMs = 50;
      seeker->SetTimeouts(timeouts);
      st_EnumQuery query;  // broadcast
      query.port = port;
      query.appGuid = app;
      seeker->Enumerate(query, found);
    });
    for (int round = 0; round < 1000; ++round) {
      host->Update();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    seekerThread.join();
  });
  program.join();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].address.rfind("127.", 0), 0u) << found[0].address;
}

}  // namespace
}  // namespace yarvo::platform::peernet
