#include <gtest/gtest.h>

#include <cfloat>
#include <cfenv>

#include "os/FloatMode.h"

#if defined(__SSE2__)
#include <xmmintrin.h>

TEST(FloatMode, DenormalProductsReadZeroAndRoundingIsToNearest) {
  unsigned const saved = _mm_getcsr();
  std::fesetround(FE_TOWARDZERO);
  volatile float small = FLT_MIN;  // volatile: computed at run time, under the mode
  volatile float half = 0.5f;
  EXPECT_NE(small * half, 0.0f);  // a denormal without the mode
  yarvo::platform::os::SetSimulationFloatMode();
  EXPECT_EQ(small * half, 0.0f);
  EXPECT_EQ(_mm_getcsr() & 0x6000u, 0u);  // SSE rounding: to nearest
  _mm_setcsr(saved);
  std::fesetround(FE_TONEAREST);
}
#endif
