// The nobility titles a dynasty holds and a building may require, apart from the dynasty's class
// so that code which only compares titles needs no more than this.
#pragma once

#include <cstdint>

namespace yarvo::orvelgameobjects {

// The nobility titles; "NobilityTitle" holds a row per title. Higher ranks (8, 9) exist in the
// data. 20 is no rank: it only marks a character as a doctor.
enum en_NobilityTitle : int32_t {
  NOBILITY_NONE = 0,
  NOBILITY_UNFREIER = 1,
  NOBILITY_GEMEINER = 2,
  NOBILITY_BUERGER = 3,
  NOBILITY_PATRIZIER = 4,
  NOBILITY_EDELMANN = 5,
  NOBILITY_LANDGRAF = 6,
  NOBILITY_FREIHERR = 7,
  NOBILITY_DOCTOR = 20,
};

}  // namespace yarvo::orvelgameobjects
