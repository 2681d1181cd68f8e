// Whole numbers held at the ends of int: a huge price, fill or worth stays the largest (or the
// smallest) int instead of wrapping around.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>

namespace yarvo::orvelgameobjects {

inline int HoldToInt(long long value) {
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Cut toward zero; NaN is 0.
inline int CutToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace yarvo::orvelgameobjects
