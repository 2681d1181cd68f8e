// How one kind of mover crosses the terrain: a cost factor per terrain type (material) and the
// mover's movement values. The path finder owns the patterns by identifier; the grid search
// and the navigation mesh read factors and passability from them.
#pragma once

#include <array>
#include <cstdint>

#include "kernel/Root.h"

namespace yarvo::playcore {

class cl_PathFinder;

class cl_PathTerrainTypePreferencePattern : public cl_Root {
  YARVO_DECLARE_CLASS()

 public:
  // The factor of a terrain type that has none.
  static constexpr float ms_fNoFactor = 6666.0f;

  char const* NameOfClass() const override { return "cl_PathTerrainTypePreferencePattern"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  int GetID() const { return m_ID; }
  cl_PathTerrainTypePreferencePattern();

  float GetFactor(unsigned char type) const { return m_Factors[type]; }
  // False for a negative factor. The first factor stored for a type stays: a second call for
  // the same type changes nothing and is still true.
  bool SetFactor(unsigned char type, float factor);
  bool HasFactor(unsigned char type) const { return (m_Kinds[type] & kHasFactor) != 0; }
  // Whether no factor is infinite (the one of a type without a factor is not).
  bool HasNoInfiniteFactor() const { return m_bNoInfiniteFactor; }
  int GetNumberOfValues() const { return m_NumberOfValues; }
  // Passable for movers: 1e-7 < f < 200, and strictly also f <= 99.
  bool IsPassable(unsigned char type, bool strict) const {
    return (m_Kinds[type] & (strict ? kPassableStrict : kPassable)) != 0;
  }
  // Passable for the grid search: f > 1e-7, and strictly also f <= 199 (so a type without a
  // factor is passable when not strict).
  bool IsPassableInternal(unsigned char type, bool strict) const {
    return (m_Kinds[type] & InternalKinds(strict)) != 0;
  }
  // IsPassableInternal in two halves, for a search that asks it of every cell it reaches with
  // one strictness: the kinds to test, chosen once, and the test.
  static uint8_t InternalKinds(bool strict) { return strict ? kInternalStrict : kInternal; }
  bool IsOfKinds(unsigned char type, uint8_t kinds) const { return (m_Kinds[type] & kinds) != 0; }

  // The movement values, -1 until the game sets them; nothing here reads them.
  enum en_MoveValue {
    EN_WALK,
    EN_RUN,
    EN_SNEAK,
    EN_REACH_PRECISION,
    EN_TURN,
    EN_BUILD_TIME,
    EN_MOVE_VALUES
  };
  float GetMoveValue(en_MoveValue which) const { return m_MoveValues[which]; }
  void SetMoveValue(en_MoveValue which, float value) { m_MoveValues[which] = value; }

 protected:
  friend class cl_PathFinder;
  void SetID(int id) { m_ID = id; }

 private:
  // What the thresholds make of a type's factor, one bit each.
  enum : uint8_t {
    kHasFactor = 1,
    kPassable = 2,
    kPassableStrict = 4,
    kInternal = 8,
    kInternalStrict = 16,
  };
  static uint8_t KindOf(float factor);

  float m_MoveValues[EN_MOVE_VALUES] = {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
  // Every cell a search looks at asks its type's factor and passability: both are kept per
  // type, set with the factor (types without one hold ms_fNoFactor and what it makes).
  std::array<float, 256> m_Factors;
  std::array<uint8_t, 256> m_Kinds;
  int32_t m_NumberOfValues = 0;
  int32_t m_ID = -1;
  bool m_bNoInfiniteFactor = true;
};

}  // namespace yarvo::playcore
