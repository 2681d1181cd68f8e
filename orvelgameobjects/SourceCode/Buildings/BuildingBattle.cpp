// What battles ask of a building.
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/SimBasics.h"

namespace yarvo::orvelgameobjects {

namespace {
constexpr int kTownHallType = 23;
constexpr float kBreachedShare = 0.3f;
}  // namespace

// The town hall refuses even its own dynasty's sims, so its test comes first. Other dynasties need
// 30% health or less: 0.25 passes, 0.31 fails.
bool cl_Building::IsFightingAllowed(cl_Sim* sim) {
  if (!sim || GetType() == kTownHallType) return false;
  if (SimObject(sim)->GetDynastyId() == GetDynastyId()) return true;
  return GetHPRelative() <= kBreachedShare;
}

}  // namespace yarvo::orvelgameobjects
