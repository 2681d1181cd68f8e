// Test hooks of peernet. Not for the game.
#pragma once

#include "peernet/Peernet.h"

namespace yarvo::platform::peernet::testing {

// As if the ENet end's process died: its socket closes without a word to the others, who
// notice when its links have been silent for their link time-out. False for an end that is not
// an ENet one.
bool CutOff(i_Peernet& net);

}  // namespace yarvo::platform::peernet::testing
