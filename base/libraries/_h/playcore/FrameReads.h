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
  static constexpr int kCount = 12;
  // Adds `at` unless it is null, lies on the line noted last (the fields of one object come in
  // their order) or the list is full. A line noted twice is only asked for twice.
  void Add(void const* at) {
    if (!at || m_Count == kCount) return;
    if (m_Count > 0 &&
        reinterpret_cast<uintptr_t>(m_At[m_Count - 1]) >> 6 == reinterpret_cast<uintptr_t>(at) >> 6)
      return;
    m_At[m_Count++] = at;
  }
  void const* m_At[kCount] = {};
  int m_Count = 0;
};

}  // namespace yarvo::playcore
