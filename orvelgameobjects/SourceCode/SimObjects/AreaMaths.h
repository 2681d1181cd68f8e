// The roundings of lengths to whole blocks that areas share. The single-precision constants lie
// slightly below their decimal values (0.005f, 0.01f, 0.7f), and the sum is taken in double
// precision, so that exact halves go down as the areas' rules say (a side of 300 units is one
// block of 200, a front of 60 units needs none). Double arithmetic is exact IEEE on every peer.
#pragma once

#include <cstdint>

namespace yarvo::orvelgameobjects::areamaths {

// The integer part of length x perUnit + add.
inline int32_t WholeUnits(float length, float perUnit, float add) {
  return static_cast<int32_t>(static_cast<double>(length) * static_cast<double>(perUnit) + static_cast<double>(add));
}

// A length rounded to whole blocks (exact halves down), at least one block.
inline float WholeBlocks(float length, float perUnit, float block) {
  int32_t const blocks = WholeUnits(length, perUnit, 0.5f);
  return blocks == 0 ? block : block * static_cast<float>(blocks);
}

}  // namespace yarvo::orvelgameobjects::areamaths
