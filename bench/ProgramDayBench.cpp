// The program's headless game day beside the same world's day stepped alone, in one run.
// - program: the built program started as a user starts it (`OrvelII Days=1`, headless, a write
//   root of its own): first_day_line_s, the wall seconds from its start to its first day line (the
//   start-up, the campaign's set-up and the day); game_minutes_per_s, the day's 1,440 game minutes
//   over the wall seconds between its start line and its day line.
// - stepped: the data pack's sample world read as the game reads a world file and stepped by
//   ProcessUpdate through 14,400 frames of 0.1 s, as bench/GameDayBench.cpp steps its world:
//   game_minutes_per_s over the day's wall seconds.
// The gap between the two is what the program adds to the world's own day: the campaign's
// dynasties and their scripts, the modules and the loop.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "DataPackBench.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "orvelgameobjects/Sim.h"
#include "services/Log.h"

using namespace yarvo;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kGameMinutesPerDay = 24.0 * 60.0;
constexpr int kProgramDayFramesPerDay = 24 * 60 * 10;

void BM_ProgramDay_Headless(benchmark::State& state) {
  namespace fs = std::filesystem;
  fs::path const user =
      fs::temp_directory_path() / ("orvelii-programday-bench-" + std::to_string(getpid()));
  double firstDayLine = 0.0, minutesPerSecond = 0.0;
  for (auto _ : state) {
    fs::remove_all(user);
    fs::create_directories(user);
    std::string const command = "ORVELII_HEADLESS=1 ORVELII_AUDIO=null ORVELII_USER_DIR='" +
                                user.string() + "' '" + std::string(ORVELII_PROGRAM) +
                                "' Days=1 Seed=1 2>/dev/null";
    auto const start = Clock::now();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
      state.SkipWithError("the program does not start");
      return;
    }
    char line[4096];
    Clock::time_point started{}, day{};
    while (std::fgets(line, sizeof(line), pipe)) {
      std::string const text = line;
      if (text.rfind("OrvelII: ", 0) == 0) started = Clock::now();
      if (text.rfind("day 1 ", 0) == 0) day = Clock::now();
    }
    pclose(pipe);
    // The day is measured whatever the check after it found.
    if (started == Clock::time_point{} || day == Clock::time_point{}) {
      state.SkipWithError("the program's run did not print its day");
      return;
    }
    firstDayLine = std::chrono::duration<double>(day - start).count();
    minutesPerSecond = kGameMinutesPerDay / std::chrono::duration<double>(day - started).count();
  }
  fs::remove_all(user);
  state.counters["first_day_line_s"] = firstDayLine;
  state.counters["game_minutes_per_s"] = minutesPerSecond;
}
BENCHMARK(BM_ProgramDay_Headless)->Unit(benchmark::kSecond)->Iterations(1);

void BM_SampleWorldDay_Stepped(benchmark::State& state) {
  services::cl_LogCapture quiet;
  st_DataPack pack("sampleday", true);
  if (!pack.Ready(state)) return;
  // The game library lets a world file's classes into the stream.
  orvelgameobjects::InitLib(*kernel::cl_Core::GetInstance());
  double minutesPerSecond = 0.0;
  {
    cl_SmartPointer<orvelgameobjects::cl_OrvelWorld> world = ReadPackWorld("Worlds/Sample.wld");
    if (!world) {
      state.SkipWithError("the sample world could not be read from the data pack");
    } else {
      world->SetRandomSeed(1);
      float time = 0.0f;
      for (auto _ : state) {
        auto const start = Clock::now();
        for (int frame = 0; frame < kProgramDayFramesPerDay; ++frame) {
          world->ProcessUpdate(time, 0.1f);
          time += 0.1f;
        }
        minutesPerSecond =
            kGameMinutesPerDay / std::chrono::duration<double>(Clock::now() - start).count();
      }
      state.counters["game_minutes_per_s"] = minutesPerSecond;
      if (world->IsInitialized()) world->Exit();
    }
  }
  playcore::cl_TextSystem::GetInstance()->SetParser(nullptr);
  orvelgameobjects::cl_Sim::FreeStatics();
  orvelgameobjects::cl_CharacterSystem::ClearLookupTables();
}
BENCHMARK(BM_SampleWorldDay_Stepped)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
