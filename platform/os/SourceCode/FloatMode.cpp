/*
 * Sets the calling thread's SSE control register to round to nearest and treat denormals as zero;
 * without SSE2 it does nothing.
 */
#include "os/FloatMode.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace yarvo::platform::os {

void SetSimulationFloatMode() {
#if defined(__SSE2__)
  constexpr unsigned kFlushToZero = 0x8000;
  constexpr unsigned kDenormalsAreZero = 0x0040;
  constexpr unsigned kRoundingMask = 0x6000;  // 00: round to nearest
  unsigned mode = _mm_getcsr();
  mode &= ~kRoundingMask;
  mode |= kFlushToZero | kDenormalsAreZero;
  _mm_setcsr(mode);
#endif
}

}  // namespace yarvo::platform::os
