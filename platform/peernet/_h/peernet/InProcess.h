// The in-process back end of peernet: several players' ends of sessions in one process,
// linked through a hub instead of sockets, for lockstep tests. Packets travel with a settable
// round trip and loss on the process's clock (os::MonotonicNs; tests step it through
// os/Testing.h) and arrive only when the receiver is pumped (its Update, or PumpAll).
//
// It keeps the rules of the ENet back end that callers rely on: the sender of a packet is the
// player bound to its link, guaranteed sends arrive whole and in order, sends never loop back,
// the host admits joiners (closed flag, maximum players), and when the host goes every remaining
// player elects the one with the lowest join number. Loss drops only sends that are not
// guaranteed; a guaranteed send that "was lost" arrives one round trip later, counted as
// retried bytes. The layer's own control traffic is never lost.
//
//   peernet::cl_InProcessHub hub;
//   auto host = hub.CreateEndpoint("10.0.0.1");  auto client = hub.CreateEndpoint("10.0.0.2");
//   host->Host(settings);  client->Connect({"10.0.0.1", port...});  client->WaitForConnect();
//   hub.SetRoundTripMs(100);  hub.Kill(*host);  os::testing::StepClock(...);  hub.PumpAll();
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "peernet/Peernet.h"

namespace yarvo::platform::peernet {

class cl_InProcessHub {
 public:
  // `seed` makes player IDs, instance GUIDs and loss repeatable.
  explicit cl_InProcessHub(uint64_t seed = 1);
  ~cl_InProcessHub();
  cl_InProcessHub(cl_InProcessHub const&) = delete;
  cl_InProcessHub& operator=(cl_InProcessHub const&) = delete;

  // A player's end at `address` (a name of the caller's choice, unique in the hub; the host
  // address joiners and enumeration use). It must not outlive the hub.
  std::unique_ptr<i_Peernet> CreateEndpoint(std::string const& address);

  // Round trip of every link (0 before the first call): a packet arrives half of it after it
  // was sent.
  void SetRoundTripMs(int milliseconds);
  // Share (0..1) of sends that are not guaranteed that get lost; guaranteed ones are delayed by
  // a round trip instead.
  void SetLoss(double share);

  // As if the endpoint's process died: nothing leaves or reaches it any more and it reports
  // nothing; the others notice when its link has been silent for their link time-out.
  void Kill(i_Peernet& endpoint);
  // Kill of the endpoint that hosts a session (the first one found); false when none does.
  bool KillHost();

  // As a peer whose program was changed: the endpoint claims the host's place (epoch given) to
  // every other player of its session, whatever its own end thinks of the host.
  void ForgeHostClaim(i_Peernet& endpoint, uint32_t epoch);

  // Update of every living endpoint, in the order they were made.
  void PumpAll();
  // Packets on their way.
  int InFlight() const;

  struct st_Impl;

 private:
  std::unique_ptr<st_Impl> m_Impl;
};

}  // namespace yarvo::platform::peernet
