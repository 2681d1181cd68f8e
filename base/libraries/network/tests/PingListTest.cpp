// The ping list: the queue of hosts waiting for the worker, -1 before a host is measured, the
// measured time over ENet on 127.0.0.1, 999 when nobody answers within 2000 ms (clock injected),
// and the end of the worker with the list.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "kernel/SmartPointer.h"
#include "network/PingList.h"
#include "os/Testing.h"
#include "peernet/Peernet.h"

namespace yarvo::network {
namespace {

namespace peernet = platform::peernet;
namespace os = platform::os;
using namespace std::chrono_literals;
constexpr int64_t kPingListMs = 1000000;

peernet::t_Guid const kApp = {9, 8, 7, 6};

// Polls `list` for `host` until it holds something other than -1, within `limit` of real time;
// `pump` runs between polls (a host that must answer).
template <class Pump>
int WaitForPing(cl_PingList& list, char const* host, std::chrono::milliseconds limit, Pump pump) {
  auto const until = std::chrono::steady_clock::now() + limit;
  int ping = list.GetPing(host);
  while (ping == cl_PingList::ms_NotMeasured && std::chrono::steady_clock::now() < until) {
    pump();
    std::this_thread::sleep_for(1ms);
    ping = list.GetPing(host);
  }
  return ping;
}

TEST(PingList, TheFirstWaitingHostGoesAndTheLastTakesItsPlace) {
  // The worker is held at its start, so the queue is the test's alone.
  std::atomic<bool> release{false};
  cl_SmartPointer<cl_PingList> list(new cl_PingList(
      [&release]() -> std::unique_ptr<peernet::i_Peernet> {
        while (!release.load()) std::this_thread::sleep_for(1ms);
        return nullptr;
      },
      kApp));
  for (char const* host : {"a", "b", "c", "d"}) EXPECT_EQ(list->GetPing(host), -1);
  EXPECT_EQ(list->GetPing("b"), -1);  // known: not queued again
  std::string taken;
  kernel::cl_String host;
  while (list->TakeNextHost(host)) taken += host.GetBuffer();
  EXPECT_EQ(taken, "adcb");
  EXPECT_FALSE(list->TakeNextHost(host));
  list->SetPing("a", 42);
  EXPECT_EQ(list->GetPing("a"), 42);

  // Without an end of its own the worker answers 999; the list ends it while it works.
  for (char const* more : {"e", "f", "g"}) list->GetPing(more);
  release = true;
  EXPECT_EQ(WaitForPing(*list, "e", 5000ms, [] {}), cl_PingList::ms_NoAnswer);
  list = nullptr;
}

TEST(PingList, AHostIsMeasuredByTheApplicationPing) {
  std::unique_ptr<peernet::i_Peernet> host = peernet::CreateEnet();
  ASSERT_NE(host, nullptr);
  peernet::st_HostSettings settings;
  settings.port = 0;
  settings.appGuid = kApp;
  ASSERT_TRUE(host->Host(settings));
  std::string address;
  int port = 0;
  ASSERT_TRUE(host->GetAddress(host->GetLocalPlayer(), address, port));
  std::string const text = "127.0.0.1:" + std::to_string(port);

  cl_SmartPointer<cl_PingList> list(new cl_PingList([] { return peernet::CreateEnet(); }, kApp));
  EXPECT_EQ(list->GetPing(text.c_str()), -1);
  int ping = WaitForPing(*list, text.c_str(), 5000ms, [&host] { host->Update(); });
  EXPECT_GE(ping, 0);
  EXPECT_LT(ping, cl_PingList::ms_NoAnswer);

  // A host of another application does not answer.
  cl_SmartPointer<cl_PingList> other(
      new cl_PingList([] { return peernet::CreateEnet(); }, peernet::t_Guid{1}));
  EXPECT_EQ(WaitForPing(*other, text.c_str(), 5000ms, [&host] { host->Update(); }),
            cl_PingList::ms_NoAnswer);
}

TEST(PingList, NobodyAnsweringGives999After2000Ms) {
  os::testing::SetClock(1000 * kPingListMs);
  cl_SmartPointer<cl_PingList> list(new cl_PingList([] { return peernet::CreateEnet(); }, kApp));
  // Port 1 on the loopback: nothing of ours listens there.
  char const* silent = "127.0.0.1:1";
  EXPECT_EQ(list->GetPing(silent), -1);
  std::this_thread::sleep_for(100ms);
  os::testing::StepClock(1990 * kPingListMs);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(list->GetPing(silent), -1);
  os::testing::StepClock(20 * kPingListMs);
  EXPECT_EQ(WaitForPing(*list, silent, 5000ms, [] {}), cl_PingList::ms_NoAnswer);
  list = nullptr;
  os::testing::UseRealClock();
}

}  // namespace
}  // namespace yarvo::network
