// How a label of the table "Text" names its key and variant ("<key>_+<n>"), and the hash by which
// keys are matched. Keys are compared only through that hash, so two keys that share it are one
// key: the data build refuses such a table and the text system logs such pairs. Header only, so
// that the data tools use the same rule without the library.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "kernel/Ascii.h"
#include "kernel/String.h"

namespace yarvo::playcore {

// Splits the label at its last "_+": the key before it and the number after it (the kernel's
// string-to-integer rule; an empty number reads 0). Without "_+" the key is the whole label, the
// number 0, and the answer false.
inline bool SplitTextLabel(std::string_view label, std::string_view& key, int& number) {
  std::size_t const mark = label.rfind("_+");
  if (mark == std::string_view::npos) {
    key = label;
    number = 0;
    return false;
  }
  key = label.substr(0, mark);
  number = kernel::cl_String(std::string(label.substr(mark + 2)).c_str()).ToInteger();
  return true;
}

// The key's hash, letters lowered first; 0 for an empty key.
inline uint32_t TextKeyHash(std::string_view key) {
  return kernel::cl_String::CalcHashCodeLowerCase(key.data(),
                                                  static_cast<unsigned int>(key.size()));
}

// Remembers the first key seen under each hash, to name keys that the hash would merge. The keys'
// characters must outlive it (the table's strings do).
class cl_TextKeyClashes {
 public:
  // False when another key (not only in letter case) came first under the same hash; `earlier`
  // then names it.
  bool Add(std::string_view key, uint32_t hash, std::string& earlier) {
    auto [seen, added] = m_Keys.try_emplace(hash, key);
    if (added || kernel::EqualsNoCase(seen->second, key)) return true;
    earlier = seen->second;
    return false;
  }
  void Reserve(std::size_t count) { m_Keys.reserve(count); }

 private:
  std::unordered_map<uint32_t, std::string_view> m_Keys;
};

}  // namespace yarvo::playcore
