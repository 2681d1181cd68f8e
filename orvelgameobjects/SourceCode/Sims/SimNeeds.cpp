#include <algorithm>

#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Sim.h"

namespace yarvo::orvelgameobjects {
namespace {
constexpr char const* kSimNeedsSyncFile = "SourceCode\\SimObjects\\SIM";
}  // namespace

void cl_Sim::SetNeedValue(int need, float value) {
  if (need < 0 || need >= kNeedCount) return;
  m_Needs[need] = value < 0.0f ? 0.0f : value;
}

bool cl_Sim::SatisfyNeed(int need, float amount) {
  if (need >= 0 && need < kNeedCount) m_Needs[need] = std::max(m_Needs[need] - amount, 0.0f);
  return true;
}

bool cl_Sim::UpdateNeedValues() {
  playcore::cl_SimWorld* world = GetWorld();
  if (!world) return false;
  for (int need = 0; need < kNeedCount; ++need) {
    float const growth = GetNeedGrowth(need);
    // A need that does not grow draws nothing, so the others keep their draws.
    if (growth <= 0.0f) continue;
    // SetNeedValue's floor, in place: every sim's needs grow every five minutes.
    float const value = m_Needs[need] + world->WorldRandf(growth, kSimNeedsSyncFile, __LINE__);
    m_Needs[need] = value < 0.0f ? 0.0f : value;
  }
  return true;
}

}  // namespace yarvo::orvelgameobjects
