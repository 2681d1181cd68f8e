// The floating-point mode of the simulation, set before every simulation frame so that every
// peer computes bit-identical results.
#pragma once

namespace yarvo::platform::os {

// Round to nearest, with flush-to-zero and denormals-are-zero in MXCSR, for the calling thread.
// The x87 precision and infinity controls the game once set have no meaning for SSE2 maths,
// which all our code uses (-msse2 -mfpmath=sse), so nothing stands for them.
void SetSimulationFloatMode();

}  // namespace yarvo::platform::os
