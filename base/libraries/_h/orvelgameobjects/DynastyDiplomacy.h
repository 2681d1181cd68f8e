// The diplomacy record a dynasty keeps about one other dynasty (and itself): the state between
// them, the state it offers, the favour and the impacts that bound the state. The dynasty owns its
// records; the dynasty's savegame writes each through its Save.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "orvelgameobjects/GLImpactHolder.h"

namespace yarvo::kernel {
class cl_SerializeStream;
}

namespace yarvo::orvelgameobjects {

class cl_Dynasty;

enum en_DiplomaticState : int32_t {
  DIP_FOE = 0,
  DIP_NEUTRAL = 1,
  DIP_NAP = 2,
  DIP_ALLIANCE = 3,
};

// The middle of the state's favour band: 20, 50, 67, 85; 50 outside the four states.
int en_DiplomaticState2Favor(en_DiplomaticState state);
// "@LHostility", "@LNAP", "@LAlliance"; "@LNeutral" for any other value.
char const* en_DiplomaticState2String(en_DiplomaticState state);

struct t_DiplomaticInfo {
  // The impacts that hold the state between a lowest and a highest value.
  static constexpr uint32_t kImpactMinState = 60;
  static constexpr uint32_t kImpactMaxState = 61;
  static constexpr int32_t kRecordVersion = 2;

  int32_t favor = 50;
  int32_t state = DIP_NEUTRAL;
  int32_t offer = DIP_NEUTRAL;

  i_GLImpactHolder const& GetImpacts() const { return impacts; }
  // Every entry of the impact `id` from `source`.
  void RemoveImpact(uint32_t id, int32_t source) { impacts.RemoveImpact(id, source); }
  // Whether an entry counts down in game minutes.
  bool HasTimedImpacts() const;

  // The record version, favour, state, offer and the impact holder.
  bool Save(kernel::cl_SerializeStream& stream);
  // A record of version 1 has no impact holder. False when the holder's record is damaged; the
  // record is then as it was.
  bool Load(kernel::cl_SerializeStream& stream);

 private:
  // Entries are added through the dynasty, which keeps the relations holding timed entries in its
  // list of those its minute counts down.
  friend class cl_Dynasty;
  i_GLImpactHolder impacts;
};

// A dynasty's records by the ID of the dynasty they are about, walked in ascending IDs: an
// ordered map's operations over one sorted array, so that a look-up and a walk read a block of
// keys rather than a tree's nodes. The records are held each on its own, so a record's address
// stays while others come and go. Records come in ascending IDs mostly (the dynasties in the
// order they were made, a savegame's table), which the array takes at its end.
class cl_DiplomacyTable {
 public:
  using value_type = std::pair<int32_t, std::unique_ptr<t_DiplomaticInfo>>;
  using iterator = std::vector<value_type>::iterator;
  using const_iterator = std::vector<value_type>::const_iterator;

  iterator begin() { return m_Entries.begin(); }
  iterator end() { return m_Entries.end(); }
  const_iterator begin() const { return m_Entries.begin(); }
  const_iterator end() const { return m_Entries.end(); }
  std::size_t size() const { return m_Entries.size(); }
  bool empty() const { return m_Entries.empty(); }
  void clear() { m_Entries.clear(); }

  // The first entry of an ID not below `id`.
  iterator lower_bound(int32_t id) { return m_Entries.begin() + LowerBound(id); }
  iterator find(int32_t id) { return m_Entries.begin() + Find(id); }
  const_iterator find(int32_t id) const { return m_Entries.begin() + Find(id); }
  // The entry's record, a null one made when missing.
  std::unique_ptr<t_DiplomaticInfo>& operator[](int32_t id) {
    std::size_t const at = LowerBound(id);
    if (at == m_Entries.size() || m_Entries[at].first != id)
      m_Entries.emplace(m_Entries.begin() + static_cast<std::ptrdiff_t>(at), id, nullptr);
    return m_Entries[at].second;
  }
  // An entry made at `at`, which must be the place of `id` (lower_bound); the entry made.
  iterator emplace_hint(iterator at, int32_t id, std::nullptr_t) {
    return m_Entries.emplace(at, id, nullptr);
  }
  iterator erase(iterator at) { return m_Entries.erase(at); }
  std::size_t erase(int32_t id) {
    iterator const at = find(id);
    if (at == end()) return 0;
    m_Entries.erase(at);
    return 1;
  }

 private:
  std::size_t LowerBound(int32_t id) const {
    // Most look-ups and additions are about the dynasty made last.
    if (m_Entries.empty() || m_Entries.back().first < id) return m_Entries.size();
    return static_cast<std::size_t>(
        std::lower_bound(m_Entries.begin(), m_Entries.end(), id,
                         [](value_type const& entry, int32_t key) { return entry.first < key; }) -
        m_Entries.begin());
  }
  std::size_t Find(int32_t id) const {
    std::size_t const at = LowerBound(id);
    return at < m_Entries.size() && m_Entries[at].first == id ? at : m_Entries.size();
  }

  std::vector<value_type> m_Entries;
};

}  // namespace yarvo::orvelgameobjects
