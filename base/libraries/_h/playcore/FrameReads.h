// Where a physics receiver's next frame will read beyond its first cache line: its fields further
// in and the other objects its frame calls. The physics step notes them at each visit and asks them
// into the cache a few receivers ahead in the next step: the thousands of characters of a large
// world, and the models, animations and scripts each of them calls, do not stay in the caches
// between two steps. Only a hint: an address that went stale by then is fetched and not read, and
// changes nothing that runs.
#pragma once

#include <cstdint>

namespace yarvo::playcore {

struct st_FrameReads {
  static constexpr int kCount = 8;
  // Adds `at` unless it is null, lies on a line already noted or the list is full.
  void Add(void const* at) {
    if (!at || m_Count == kCount) return;
    auto const line = reinterpret_cast<uintptr_t>(at) >> 6;
    for (int i = 0; i < m_Count; ++i) {
      if (reinterpret_cast<uintptr_t>(m_At[i]) >> 6 == line) return;
    }
    m_At[m_Count++] = at;
  }
  void const* m_At[kCount] = {};
  int m_Count = 0;
};

}  // namespace yarvo::playcore
