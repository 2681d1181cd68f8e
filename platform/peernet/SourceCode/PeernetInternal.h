// Helpers shared by the back ends of peernet.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <deque>
#include <utility>

#include "os/Log.h"
#include "peernet/Peernet.h"

namespace yarvo::platform::peernet {

// Bytes that passed over the last second, for the throughput statistics.
class cl_ThroughputWindow {
 public:
  void Add(int64_t nowNs, int64_t bytes) {
    Trim(nowNs);
    m_Samples.emplace_back(nowNs, bytes);
  }
  int64_t PerSecond(int64_t nowNs) const {
    int64_t sum = 0;
    for (auto const& [time, bytes] : m_Samples)
      if (nowNs - time < kSecondNs) sum += bytes;
    return sum;
  }

 private:
  static constexpr int64_t kSecondNs = 1000000000;
  void Trim(int64_t nowNs) {
    while (!m_Samples.empty() && nowNs - m_Samples.front().first >= kSecondNs)
      m_Samples.pop_front();
  }
  std::deque<std::pair<int64_t, int64_t>> m_Samples;
};

// False (and a log line) for host settings out of range.
bool CheckHostSettings(st_HostSettings const& settings);

}  // namespace yarvo::platform::peernet
