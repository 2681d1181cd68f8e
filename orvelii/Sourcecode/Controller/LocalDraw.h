// The presentation draws of the program's controllers (music, speech): the local generator,
// seeded once per process from the clock, so they differ between peers and never touch the
// world's generator. The controllers seed it in their Init; a test seeds it for fixed values
// (`cl_LocalRand::SetSeedForTests`) after that.
#pragma once

#include <chrono>
#include <cstdint>

#include "services/Random.h"

namespace yarvo::orvelii {

// The first call seeds the generator from the clock; later calls do nothing.
inline void SeedLocalDraws() {
  static bool const seeded = [] {
    services::cl_LocalRand::Srand(
        static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return true;
  }();
  (void)seeded;
}

// A value from 0 to count - 1.
inline int LocalDraw(int count) { return count > 0 ? services::cl_LocalRand::Rand() % count : 0; }

}  // namespace yarvo::orvelii
