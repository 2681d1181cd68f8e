// A table from object addresses to small values (a save's objects and classes, a property map's
// entries by identifier): found in one step where a node-based map chases a pointer per entry
// and a hash map divides. Nothing ever walks it, so the addresses' order can never reach the
// bytes a save writes or the order in which anything is visited.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace yarvo::kernel {

// Objects made one after the other lie side by side and are mostly saved in that order: the
// objects of one 4 KB page of memory keep their order in a window of 256 entries, so that
// neighbours share cache lines. The page's number, hashed (Fibonacci), picks the window and
// where in it the page starts, so objects at equal offsets of many pages do not pile up.
struct st_PageWindowHome {
  std::size_t operator()(void const* key, std::size_t mask) const {
    auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
    uint64_t page = (bits >> 12) * 0x9E3779B97F4A7C15ull;
    auto window = static_cast<std::size_t>(page >> 40);
    auto offset = static_cast<std::size_t>(((bits >> 4) + (page >> 32)) & 0xFF);
    return ((window << 8) | offset) & mask;
  }
};

// For keys that are looked up one by one in no particular order (a few interned names of a
// property map): the whole address hashed (Fibonacci), so that neighbours in memory spread over
// the table instead of forming runs that lookups must walk.
struct st_SpreadHome {
  std::size_t operator()(void const* key, std::size_t mask) const {
    auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)) >> 4;
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & mask;
  }
};

template <class Value, class HomeOf = st_PageWindowHome>
class tc_PointerTable {
 public:
  // The value of `key`, null when it has none. The pointer holds until the next Insert.
  Value* Find(void const* key) {
    if (m_Count == 0) return nullptr;
    for (std::size_t i = Home(key);; i = (i + 1) & m_Mask) {
      st_Entry& entry = m_Entries[i];
      if (entry.m_pKey == key) return &entry.m_Value;
      if (!entry.m_pKey) return nullptr;
    }
  }
  Value const* Find(void const* key) const { return const_cast<tc_PointerTable*>(this)->Find(key); }

  // Adds `key` (not null, not in the table yet) with `value`.
  void Insert(void const* key, Value const& value) {
    if ((m_Count + 1) * 2 > m_Entries.size()) Grow();
    std::size_t i = Home(key);
    while (m_Entries[i].m_pKey) i = (i + 1) & m_Mask;
    m_Entries[i] = st_Entry{key, value};
    ++m_Count;
  }

  // The value of `key`; when it has none, `key` (not null) is added with `value` first and
  // `added` is set. The reference holds until the next Insert.
  Value& FindOrInsert(void const* key, Value const& value, bool& added) {
    if ((m_Count + 1) * 2 > m_Entries.size()) Grow();
    std::size_t i = Home(key);
    for (; m_Entries[i].m_pKey; i = (i + 1) & m_Mask) {
      if (m_Entries[i].m_pKey == key) {
        added = false;
        return m_Entries[i].m_Value;
      }
    }
    m_Entries[i] = st_Entry{key, value};
    ++m_Count;
    added = true;
    return m_Entries[i].m_Value;
  }

  // Removes `key`; false when it was not there. Later entries of its run move back into the
  // gap, so every lookup still ends at the first empty entry.
  bool Erase(void const* key) {
    if (m_Count == 0) return false;
    std::size_t hole = Home(key);
    for (;; hole = (hole + 1) & m_Mask) {
      if (m_Entries[hole].m_pKey == key) break;
      if (!m_Entries[hole].m_pKey) return false;
    }
    for (std::size_t i = (hole + 1) & m_Mask; m_Entries[i].m_pKey; i = (i + 1) & m_Mask) {
      // An entry may fill the gap when its home does not lie between the gap and itself.
      std::size_t home = Home(m_Entries[i].m_pKey);
      if (((i - home) & m_Mask) >= ((i - hole) & m_Mask)) {
        m_Entries[hole] = m_Entries[i];
        hole = i;
      }
    }
    m_Entries[hole] = st_Entry{};
    --m_Count;
    return true;
  }

  std::size_t Size() const { return m_Count; }

  // Empties the table and lets its memory go.
  void Clear() {
    std::vector<st_Entry>().swap(m_Entries);
    m_Count = 0;
    m_Mask = 0;
  }

 private:
  struct st_Entry {
    void const* m_pKey = nullptr;
    Value m_Value{};
  };

  std::size_t Home(void const* key) const { return HomeOf{}(key, m_Mask); }

  void Grow() {
    std::size_t capacity = m_Entries.empty() ? 16 : m_Entries.size() * 2;
    std::vector<st_Entry> old;
    old.swap(m_Entries);
    m_Entries.resize(capacity);
    m_Mask = capacity - 1;
    for (st_Entry const& entry : old) {
      if (!entry.m_pKey) continue;
      std::size_t i = Home(entry.m_pKey);
      while (m_Entries[i].m_pKey) i = (i + 1) & m_Mask;
      m_Entries[i] = entry;
    }
  }

  std::vector<st_Entry> m_Entries;  // a power of two in size, at most half full
  std::size_t m_Count = 0;
  std::size_t m_Mask = 0;
};

}  // namespace yarvo::kernel
