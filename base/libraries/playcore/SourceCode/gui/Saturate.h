// Sums of screen coordinates that come from layouts, styles and scripts: held at the limits of
// int instead of overflowing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace yarvo::playcore {

inline int SaturatedAdd(int a, int b) {
  int64_t const sum = static_cast<int64_t>(a) + b;
  return static_cast<int>(std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

inline int SaturatedSub(int a, int b) {
  int64_t const difference = static_cast<int64_t>(a) - b;
  return static_cast<int>(
      std::clamp<int64_t>(difference, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A colour channel from a vector component, truncated toward zero; values that no channel can
// hold (from a layout, a style or a script) end at the channel's limits, NaN at 0.
inline short ChannelOf(float value) {
  if (!(value == value)) return 0;
  return static_cast<short>(std::clamp(value, -32768.0f, 32767.0f));
}

}  // namespace yarvo::playcore
