// A query of the lobby server that finds 20 published games (request, reply, decoding) beside
// the round trip of an empty call on the same loopback connection: what the 20 games add to
// the query is the ratio.
#include <benchmark/benchmark.h>

#include "AnchorRatio.h"
#include "LobbyBench.h"

namespace {

using namespace yarvo::platform::lobby;

void BM_Lobby_Find20Gatherings(benchmark::State& state) {
  yarvo::bench::cl_BenchLobbyServer server;
  if (!server.IsServing()) {
    state.SkipWithError("the lobby server could not listen");
    return;
  }
  auto client = server.Client("Bencher");
  if (!client) {
    state.SkipWithError("the lobby server did not answer");
    return;
  }
  cl_Backend& backend = *client;
  bool ready = true;
  for (int i = 0; ready && i < kMaxFindCount; ++i) {
    st_Gathering gathering;
    gathering.type = "MatchGame";
    gathering.minParticipants = 1;
    gathering.maxParticipants = 8;
    gathering.hostUrl = "127.0.0.1:" + std::to_string(2801 + i);
    gathering.sessionData.assign(300, static_cast<std::uint8_t>(i));
    ready = backend.Wait(backend.Register(gathering), 6000) == en_CallState::SUCCESS;
  }
  if (!ready) {
    state.SkipWithError("the lobby server did not answer");
  } else {
    std::vector<st_Gathering> found;
    auto query = [&] {
      auto call = backend.FindByType("MatchGame", 0, kMaxFindCount);
      backend.Wait(call, 24000);
      ReadGatheringList(call->GetReply(), found);
    };
    auto empty = [&] { backend.Wait(backend.StationUrls(0), 6000); };
    for (auto _ : state) {
      query();
      benchmark::DoNotOptimize(found.size());
    }
    if (found.size() != static_cast<std::size_t>(kMaxFindCount))
      state.SkipWithError("the query did not find the 20 games");
    int const reps = 200;
    state.counters["vs_empty_call"] =
        yarvo::bench::MedianRatio([&] { return yarvo::bench::SecondsFor(query, reps); },
                                  [&] { return yarvo::bench::SecondsFor(empty, reps); });
  }
}
BENCHMARK(BM_Lobby_Find20Gatherings);

}  // namespace
