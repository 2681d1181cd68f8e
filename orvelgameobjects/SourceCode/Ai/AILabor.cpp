#include "orvelgameobjects/AILabor.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_INTERFACE(cl_AILabor, playcore::cl_SimObject, 0)

float cl_AILabor::GetSellFactor(std::array<uint8_t, 15> const& settings) {
  if (settings[0] == 0 || settings[4] == 0) return 1.0f;
  switch (settings[6]) {
    case 0: return 0.5f;
    case 1: return 0.75f;
    case 2: return 1.0f;
    case 3: return 1.25f;
    case 4: return 1.5f;
    default: return 0.0f;
  }
}

}  // namespace yarvo::orvelgameobjects
