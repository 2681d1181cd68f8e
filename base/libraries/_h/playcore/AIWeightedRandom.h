// The weighted random list of one choice: values with float weights, in the order in which each
// was first added, and their running total. One draw from the world's seeded generator picks a
// value with a chance proportional to its weight, so every peer picks the same one. Each draw is
// entered in the synchronisation log under this list's own location.
#pragma once

#include <utility>
#include <vector>

#include "playcore/SimWorld.h"

namespace yarvo::playcore {

template <class T>
class cl_AIWeightedRandom {
 public:
  // The place the synchronisation log records for every draw.
  static constexpr char const* ms_SyncFile = "AIWeightedRandom";
  static constexpr unsigned ms_SyncLine = 120;

  explicit cl_AIWeightedRandom(T defaultValue = T()) : m_Default(std::move(defaultValue)) {}

  // Sets the value's weight, adding the value with weight 0 first when it is new.
  void SetWeight(T const& value, float weight) {
    auto it = m_Entries.begin();
    while (it != m_Entries.end() && !(it->first == value)) ++it;
    if (it == m_Entries.end()) it = m_Entries.insert(it, {value, 0.0f});
    m_Total += weight - it->second;
    it->second = weight;
  }

  // The default value without a world or without a positive total, and then nothing is drawn;
  // otherwise exactly one draw in [0, total) walked along the entries.
  T GetRandom(cl_SimWorld* world) const {
    if (!world || !(m_Total > 0.0f)) return m_Default;
    float r = world->WorldRandf(m_Total, ms_SyncFile, ms_SyncLine);
    for (auto const& [value, weight] : m_Entries) {
      if (r < weight) return value;
      r -= weight;
    }
    return m_Default;
  }

  // Empties the list and keeps its room, so that a list kept for the next choice does not
  // allocate again.
  void Clear() {
    m_Entries.clear();
    m_Total = 0.0f;
  }

  float GetTotal() const { return m_Total; }
  std::vector<std::pair<T, float>> const& GetEntries() const { return m_Entries; }

 private:
  T m_Default;
  std::vector<std::pair<T, float>> m_Entries;
  float m_Total = 0.0f;
};

}  // namespace yarvo::playcore
