/*
 * Keeps one factor per terrain type and, beside it, a byte of flags that KindOf works out when the
 * factor is stored, so both arrays must change together.
 */
#include "playcore/PathTerrainTypePreferencePattern.h"

#include <cmath>

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_PathTerrainTypePreferencePattern, cl_Root, 0)

namespace {
// The thresholds are single-precision values, as the factors are.
constexpr float kPathTerrainTypePreferencePatternMinFactor = 1e-7f;
constexpr float kMaxStrict = 99.0f;
constexpr float kMaxPassable = 200.0f;
constexpr float kMaxStrictInternal = 199.0f;
}  // namespace

cl_PathTerrainTypePreferencePattern::cl_PathTerrainTypePreferencePattern() {
  m_Factors.fill(ms_fNoFactor);
  m_Kinds.fill(KindOf(ms_fNoFactor));
}

// A factor of 150 is above 99 but below 199 and 200, so it gives kPassable, kInternal and
// kInternalStrict; infinity gives kInternal alone.
uint8_t cl_PathTerrainTypePreferencePattern::KindOf(float f) {
  uint8_t kind = 0;
  if (f > kPathTerrainTypePreferencePatternMinFactor && f < kMaxPassable) {
    kind |= kPassable;
    if (f <= kMaxStrict) kind |= kPassableStrict;
  }
  if (f > kPathTerrainTypePreferencePatternMinFactor) {
    kind |= kInternal;
    if (f <= kMaxStrictInternal) kind |= kInternalStrict;
  }
  return kind;
}

bool cl_PathTerrainTypePreferencePattern::SetFactor(unsigned char type, float factor) {
  if (factor < 0.0f) return false;
  // A type that has its factor keeps it: a second call answers true, yet stores and counts
  // nothing.
  if (HasFactor(type)) return true;
  m_Factors[type] = factor;
  if (std::isinf(factor)) m_bNoInfiniteFactor = false;
  m_Kinds[type] = static_cast<uint8_t>(kHasFactor | KindOf(factor));
  ++m_NumberOfValues;
  return true;
}

}  // namespace yarvo::playcore
