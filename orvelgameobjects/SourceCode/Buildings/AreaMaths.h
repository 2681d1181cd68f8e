// The roundings of lengths to whole blocks that areas share. The single-precision constants lie
// slightly below their decimal values (0.005f, 0.01f, 0.7f), and the sum is taken in double
// precision, so that exact halves go down as the areas' rules say (a side of 300 units is one
// block of 200, a front of 60 units needs none). Double arithmetic is exact IEEE on every peer.
#pragma once

#include <algorithm>
#include <cstdint>

#include "services/Maths.h"
#include "services/MathsDeterministic.h"

namespace yarvo::orvelgameobjects::areamaths {

// The integer part of length x perUnit + add.
inline int32_t WholeUnits(float length, float perUnit, float add) {
  return static_cast<int32_t>(static_cast<double>(length) * static_cast<double>(perUnit) +
                              static_cast<double>(add));
}

// A length rounded to whole blocks (exact halves down), at least one block.
inline float WholeBlocks(float length, float perUnit, float block) {
  int32_t const blocks = WholeUnits(length, perUnit, 0.5f);
  return blocks == 0 ? block : block * static_cast<float>(blocks);
}

// The angle at P, in radians, of the triangle whose sides are L1 (P to the corner), L2 (the corner
// to N) and S (P to N). S and L1 are not 0.
inline float AngleAt(float L1, float L2, float S) {
  return services::dm::ACos(
      std::clamp((L2 * L2 - L1 * L1 - S * S) / (L1 * S * -2.0f), -1.0f, 1.0f));
}

// The corner L1 from P, turned by `angle` either way from the line P to N: the one nearer to C,
// the second on a tie. On the ground (y = 0).
inline services::cl_Vector3 NearerCorner(services::cl_Vector3 const& P,
                                         services::cl_Vector3 const& N,
                                         services::cl_Vector3 const& C, float L1, float angle) {
  constexpr float kRadToDeg = 57.2957763671875f;
  services::cl_Vector3 toNext = N - P;
  toNext.Normalize();
  services::cl_Vector3 v1 = toNext, v2 = toNext;
  v1.RotateY(angle * kRadToDeg);
  v2.RotateY(angle * -kRadToDeg);
  v1.Normalize(L1);
  v2.Normalize(L1);
  return (C - (P + v2)).Scalar() > (C - (P + v1)).Scalar() ? P + v1 : P + v2;
}

// The point L1 from P towards C; false (nothing set) when C stands on P.
inline bool AlongSide(services::cl_Vector3 const& P, services::cl_Vector3 const& C, float L1,
                      services::cl_Vector3& point) {
  services::cl_Vector3 side = C - P;
  if (!side.Normalize(L1)) return false;
  point = P + side;
  return true;
}

}  // namespace yarvo::orvelgameobjects::areamaths
