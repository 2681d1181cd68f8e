// Commands through the local relay: every command a game on one machine issues is written into
// its network form and read back before it joins a frame. Measured for a move command and for a
// create-measure command with a five-alias holder, beside a floor rather than a like-for-like
// anchor: a copy of the command by its copy constructor (holder shared, not rebuilt, nothing
// written or read). The ratio ("floor_copy_constructor") shows what the guarantee costs that a
// single-player game executes exactly what a peer would receive.
#include <benchmark/benchmark.h>

#include <vector>

#include "AnchorRatio.h"
#include "kernel/Core.h"
#include "playcore/CommandRelay.h"
#include "playcore/MeasureCommands.h"
#include "playcore/MessageAliasDataHolder.h"
#include "playcore/PlaycoreLib.h"
#include "playcore/Position.h"
#include "playcore/SimCommands.h"

using namespace yarvo::playcore;
using yarvo::cl_SmartPointer;

namespace {

constexpr int kCommandRelayCommands = 2000;

void EnsureLibrary() {
  static bool const started = yarvo::playcore::InitLib(*yarvo::kernel::cl_Core::GetInstance());
  (void)started;
}

cl_SmartPointer<cl_SimCommand> CommandRelayMakeMove() {
  cl_SmartPointer<cl_SimMoveCommand> move = new cl_SimMoveCommand();
  move->SetTarget(17);
  move->SetDestination(120.5f, 0.0f, -33.25f);
  move->SetMoveAreaID(4);
  move->SetFlags(1);
  return cl_SmartPointer<cl_SimCommand>(move);
}

cl_SmartPointer<cl_SimCommand> MakeCreateMeasure() {
  cl_SmartPointer<cl_SimCreateMeasureCommand> create = new cl_SimCreateMeasureCommand(211);
  create->SetTarget(17);
  create->SetHostID(2);
  cl_SmartPointer<cl_MessageAliasDataHolder> holder = new cl_MessageAliasDataHolder();
  char const* names[] = {"LastButton", "TF0", "TF1", "TF2", "_SELECTION_"};
  for (int i = 0; i < 5; ++i) {
    cl_SmartPointer<cl_Position> position = new cl_Position();
    position->SetPosition({static_cast<float>(i), 1.0f, 2.0f});
    holder->AddAlias(names[i], position, true);
  }
  create->SetDataHolder(holder);
  return cl_SmartPointer<cl_SimCommand>(create);
}

// One round through a fresh relay; seconds.
double RelayRound(cl_SimCommand& command) {
  cl_SmartPointer<cl_CommandRelay> relay = new cl_CommandRelay();
  relay->Init(nullptr, 0.1f);
  return yarvo::bench::SecondsFor(
      [&] { benchmark::DoNotOptimize(relay->DispatchCommand(command)); }, kCommandRelayCommands);
}

template <class T>
double CopyRound(cl_SimCommand& command) {
  std::vector<cl_SmartPointer<cl_SimCommand>> copies;
  copies.reserve(kCommandRelayCommands);
  auto& typed = static_cast<T&>(command);
  return yarvo::bench::SecondsFor([&] { copies.emplace_back(new T(typed)); },
                                  kCommandRelayCommands);
}

template <class T>
void RunRelay(benchmark::State& state, cl_SmartPointer<cl_SimCommand> (*make)()) {
  EnsureLibrary();
  cl_SmartPointer<cl_SimCommand> command = make();
  for (auto _ : state) RelayRound(*command);
  state.SetItemsProcessed(state.iterations() * kCommandRelayCommands);
  state.counters["floor_copy_constructor"] = yarvo::bench::MedianRatio(
      [&] { return RelayRound(*command); }, [&] { return CopyRound<T>(*command); });
}

void BM_RelayRoundTrip_Move(benchmark::State& state) {
  RunRelay<cl_SimMoveCommand>(state, &CommandRelayMakeMove);
}
BENCHMARK(BM_RelayRoundTrip_Move)->Unit(benchmark::kMicrosecond);

void BM_RelayRoundTrip_CreateMeasureFiveAliases(benchmark::State& state) {
  RunRelay<cl_SimCreateMeasureCommand>(state, &MakeCreateMeasure);
}
BENCHMARK(BM_RelayRoundTrip_CreateMeasureFiveAliases)->Unit(benchmark::kMicrosecond);

void BM_CopyAnchor_Move(benchmark::State& state) {
  EnsureLibrary();
  cl_SmartPointer<cl_SimCommand> command = CommandRelayMakeMove();
  for (auto _ : state) CopyRound<cl_SimMoveCommand>(*command);
  state.SetItemsProcessed(state.iterations() * kCommandRelayCommands);
}
BENCHMARK(BM_CopyAnchor_Move)->Unit(benchmark::kMicrosecond);

}  // namespace
