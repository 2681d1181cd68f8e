// 1,000 chat lines delivered through the lobby server on loopback to a channel of 8 logged-in
// clients and read by all 8, beside 8,000 empty calls' round trips on one connection (as many
// as the lines' pushes): what fanning out a line costs over a plain request is the ratio.
#include <benchmark/benchmark.h>

#include <memory>

#include "AnchorRatio.h"
#include "LobbyBench.h"

namespace {

using namespace yarvo::platform::lobby;

constexpr int kParticipants = 8;
constexpr int kLines = 1000;
// Lines sent before the readers take them: below the clients' bound on unread lines.
constexpr int kBatch = 100;

void BM_LobbyChat_1000LinesTo8Participants(benchmark::State& state) {
  yarvo::bench::cl_BenchLobbyServer server;
  if (!server.IsServing()) {
    state.SkipWithError("the lobby server could not listen");
    return;
  }
  std::vector<std::unique_ptr<cl_Backend>> clients;
  std::uint32_t channel = 0;
  bool ready = true;
  for (int i = 0; ready && i < kParticipants; ++i) {
    auto client = server.Client("Chatter_" + std::to_string(i));
    ready = client != nullptr;
    if (ready && channel == 0) {
      auto find = client->FindByType("Gathering", 0, kMaxFindCount);
      std::vector<st_Gathering> found;
      ready = client->Wait(find, 6000) == en_CallState::SUCCESS &&
              ReadGatheringList(find->GetReply(), found) && !found.empty();
      if (ready) channel = found[0].id;
    }
    ready = ready && client->Wait(client->Participate(channel, ""), 6000) == en_CallState::SUCCESS;
    clients.push_back(std::move(client));
  }
  if (!ready) {
    state.SkipWithError("the lobby server did not answer");
  } else {
    std::vector<std::size_t> read(kParticipants);
    auto chat = [&] {
      std::fill(read.begin(), read.end(), 0);
      cl_Backend& sender = *clients[0];
      for (int first = 0; first < kLines; first += kBatch) {
        t_Call last;
        for (int i = first; i < first + kBatch; ++i) last = sender.Deliver(channel, "line of chat");
        sender.Wait(last, 6000);
        // Every line was pushed to the readers before the server reads their next request.
        for (int k = 0; k < kParticipants; ++k) {
          clients[k]->Wait(clients[k]->StationUrls(0), 6000);
          read[k] += clients[k]->TakeNotifications().size();
        }
      }
    };
    auto empty = [&] {
      for (int i = 0; i < kLines * kParticipants; ++i)
        clients[1]->Wait(clients[1]->StationUrls(0), 6000);
    };
    for (auto _ : state) {
      chat();
      benchmark::DoNotOptimize(read.data());
    }
    for (std::size_t got : read)
      if (got != static_cast<std::size_t>(kLines)) state.SkipWithError("a reader missed lines");
    state.counters["vs_8000_empty_calls"] =
        yarvo::bench::MedianRatio([&] { return yarvo::bench::SecondsFor(chat, 1); },
                                  [&] { return yarvo::bench::SecondsFor(empty, 1); }, 5);
  }
}
BENCHMARK(BM_LobbyChat_1000LinesTo8Participants)->Unit(benchmark::kMillisecond);

}  // namespace
