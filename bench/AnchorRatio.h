// Side-by-side timing of our code and the anchor a user would pick instead. Each round times the
// anchor and then ours, one right after the other, so both see the same machine load; the
// reported ratio (ours over the anchor) is the median of the rounds.
#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <vector>

struct lua_State;

namespace yarvo::bench {

// Seconds that `reps` calls of `work` take.
template <class Work>
double SecondsFor(Work&& work, int reps) {
  auto const start = std::chrono::steady_clock::now();
  for (int i = 0; i < reps; ++i) work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds of this thread's processor time that `reps` calls of `work` take: on a machine shared
// with other work, the time the thread waits for a processor is left out of both sides.
template <class Work>
double CpuSecondsFor(Work&& work, int reps) {
  auto now = [] {
    timespec at{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &at);
    return static_cast<double>(at.tv_sec) + static_cast<double>(at.tv_nsec) * 1e-9;
  };
  double const start = now();
  for (int i = 0; i < reps; ++i) work();
  return now() - start;
}

// `ours` and `anchor` each run one timed round and answer its seconds (so a round can leave its
// set-up and tear-down out of the time).
template <class Ours, class Anchor>
double MedianRatio(Ours&& ours, Anchor&& anchor, int rounds = 7) {
  std::vector<double> ratios;
  for (int i = 0; i < rounds; ++i) {
    double const anchorSeconds = anchor();
    double const ourSeconds = ours();
    if (anchorSeconds > 0) ratios.push_back(ourSeconds / anchorSeconds);
  }
  if (ratios.empty()) return 0;
  std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
  return ratios[ratios.size() / 2];
}

// Milliseconds of wall time since `start`.
inline double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// The anchor of a script binding's call: a registered function that does nothing.
inline int EmptyLuaFunction(lua_State*) { return 0; }

}  // namespace yarvo::bench
