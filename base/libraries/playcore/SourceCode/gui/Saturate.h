// Arithmetic on screen coordinates that come from layouts, styles and scripts: sums, products and
// conversions are held at the limits of int instead of overflowing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace yarvo::playcore {

// A sum worked out in 64 bits, held within int. A few 32-bit terms never overflow 64 bits.
inline int ClampToInt(int64_t value) {
  return static_cast<int>(
      std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

inline int SaturatedAdd(int a, int b) { return ClampToInt(static_cast<int64_t>(a) + b); }

inline int SaturatedSub(int a, int b) { return ClampToInt(static_cast<int64_t>(a) - b); }

inline int SaturatedMul(int a, int b) { return ClampToInt(static_cast<int64_t>(a) * b); }

// A floating value truncated toward zero, held within int; NaN gives 0.
inline int TruncateToInt(double value) {
  if (!(value == value)) return 0;
  return static_cast<int>(std::clamp(value, static_cast<double>(std::numeric_limits<int>::min()),
                                     static_cast<double>(std::numeric_limits<int>::max())));
}

// A colour channel from a vector component, truncated toward zero; values that no channel can
// hold (from a layout, a style or a script) end at the channel's limits, NaN at 0.
inline short ChannelOf(float value) {
  if (!(value == value)) return 0;
  return static_cast<short>(std::clamp(value, -32768.0f, 32767.0f));
}

}  // namespace yarvo::playcore
