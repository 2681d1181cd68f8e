#include "playcore/PathTerrainTypePreferencePattern.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_PathTerrainTypePreferencePattern, cl_Root, 0)

namespace {
// The thresholds are single-precision values, as the factors are.
constexpr float kPathTerrainTypePreferencePatternMinFactor = 1e-7f;
constexpr float kMaxStrict = 99.0f;
constexpr float kMaxPassable = 200.0f;
constexpr float kMaxStrictInternal = 199.0f;
}  // namespace

bool cl_PathTerrainTypePreferencePattern::SetFactor(unsigned char type, float factor) {
  if (factor < 0.0f) return false;
  m_Factors.emplace(type, factor);
  return true;
}

bool cl_PathTerrainTypePreferencePattern::IsPassable(unsigned char type, bool strict) const {
  float const f = GetFactor(type);
  if (!(f > kPathTerrainTypePreferencePatternMinFactor && f < kMaxPassable)) return false;
  return !strict || f <= kMaxStrict;
}

bool cl_PathTerrainTypePreferencePattern::IsPassableInternal(unsigned char type,
                                                             bool strict) const {
  float const f = GetFactor(type);
  if (!(f > kPathTerrainTypePreferencePatternMinFactor)) return false;
  return !strict || f <= kMaxStrictInternal;
}

}  // namespace yarvo::playcore
