// Serving ENet players of one test process: a blocking Connect, EnumHosts or lobby call runs on a
// thread of its own while this thread serves the peer-layer ends of the players already there
// (their events wait until the work is done and are then taken here). Core nodes are made on one
// thread at a time, as in the game, where every network lives on the main thread.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "kernel/SmartPointer.h"
#include "network/DPlayNetwork.h"

namespace yarvo::network::testing {

// One frame of a player: the network's events, then the session's queue, as the game polls it
// (the session's own messages wait there too).
inline void Frame(cl_DPlayNetwork& network) {
  network.Update();
  if (!network.GetSession()) return;
  services::i_Peer* sender = nullptr;
  cl_SmartPointer<services::cl_NetMessage> msg;
  while (network.GetSession()->ReceiveMessage(sender, msg)) {
  }
}

inline void WhileServing(std::function<void()> const& work, std::vector<cl_DPlayNetwork*> serve,
                         std::chrono::seconds limit = std::chrono::seconds(15)) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    work();
    done = true;
  });
  auto const until = std::chrono::steady_clock::now() + limit;
  while (!done && std::chrono::steady_clock::now() < until) {
    for (auto* network : serve)
      if (network->GetEnd()) network->GetEnd()->Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  worker.join();
  for (auto* network : serve) Frame(*network);
}

}  // namespace yarvo::network::testing
