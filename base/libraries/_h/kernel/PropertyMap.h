// The identifier-to-property map that a property holder owns. One entry per identifier; the
// map holds one reference to every property it stores. It travels as an object of the
// serialise stream and is the form in which savegames, layouts and styles carry properties.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "kernel/PointerTable.h"
#include "kernel/PropertyID.h"
#include "kernel/RecordPool.h"
#include "kernel/Serializeable.h"
#include "kernel/SmartPointer.h"

namespace yarvo::kernel {

class cl_Property;
class cl_String;
class cl_UnicodeString;

class cl_PropertyMap : public cl_Serializeable {
  YARVO_DECLARE_CLASS()

 public:
  // One entry: the identifier and the property stored under it.
  using value_type = std::pair<cl_PropertyID const*, cl_Property*>;
  // Entries lie side by side in identifier order (st_PropertyIDLess). Adding or removing an
  // entry moves the entries after it, so an iterator holds only until the map next changes.
  using iterator = value_type*;
  using const_iterator = value_type const*;

  cl_PropertyMap();
  cl_PropertyMap(cl_PropertyMap const&) = delete;
  cl_PropertyMap& operator=(cl_PropertyMap const&) = delete;
  ~cl_PropertyMap() override;

  YARVO_RECORD_MEMORY()

  cl_Property* GetProperty(cl_PropertyID const* id) const {
    if (!id) return nullptr;
    if (m_nSize <= kIndexFrom) {
      for (int i = 0; i < m_nSize; ++i)
        if (m_pEntries[i].first == id) return m_pEntries[i].second;
    } else if (cl_Property* const* hit = m_pRare ? m_pRare->m_ByAddress.Find(id) : nullptr) {
      return *hit;
    }
    // An interned identifier missed among interned keys: no key has its name.
    if (id->IsInterned() && m_nForeignKeys == 0) return nullptr;
    return FindByName(id);
  }
  // Interns the name.
  cl_Property* GetProperty(char const* name) const;

  // Stores the property under its identifier unless one is stored there already; true.
  // A property without an identifier is not stored (false).
  bool AddProperty(cl_Property& property);
  bool RemoveProperty(cl_PropertyID const* id);
  // Removes whatever is stored under the property's identifier.
  bool RemoveProperty(cl_Property const& property);
  bool RemoveProperty(char const* name);
  void ClearProperties();

  int GetPropertyCount() const { return m_nSize; }
  iterator begin() { return m_pEntries; }
  iterator end() { return m_pEntries + m_nSize; }
  const_iterator begin() const { return m_pEntries; }
  const_iterator end() const { return m_pEntries + m_nSize; }
  const_iterator const_begin() const { return m_pEntries; }
  const_iterator const_end() const { return m_pEntries + m_nSize; }

  // Each forwards to the stored property's operation of the same name; false or null when
  // nothing is stored under the key.
  bool GetValueInt(cl_PropertyID const* id, int& value) const;
  bool GetValueInt(char const* name, int& value) const;
  bool GetValueFloat(cl_PropertyID const* id, float& value) const;
  bool GetValueFloat(char const* name, float& value) const;
  bool GetValueString(cl_PropertyID const* id, cl_String& value) const;
  bool GetValueString(char const* name, cl_String& value) const;
  char const* GetValueString(cl_PropertyID const* id) const;
  char const* GetValueString(char const* name) const;
  bool GetValueUnicodeString(cl_PropertyID const* id, cl_UnicodeString& value) const;
  bool GetValueUnicodeString(char const* name, cl_UnicodeString& value) const;
  char16_t const* GetValueUnicodeString(cl_PropertyID const* id) const;
  char16_t const* GetValueUnicodeString(char const* name) const;

  // While a holder loads: the map the holder had before the load (its live properties).
  cl_PropertyMap* GetLoadedMap() const { return m_pRare ? m_pRare->m_spLoadedMap : nullptr; }
  void SetLoadedMap(cl_PropertyMap* map);

  // The stream form: the count, then per entry a kind code (1 int, 2 string, 3 bool, 4 float,
  // 5 unicode string, 0 any other class), the value inline for kinds 1 to 5 or a link to the
  // property object, then a link to the identifier object.
  bool CollectObjects(cl_SerializeStream& stream) override;
  bool Save(cl_SerializeStream& stream) override;
  bool Load(cl_SerializeStream& stream) override;
  bool LinkObjects(cl_SerializeStream& stream) override;

  enum en_KindCode : signed char {
    EN_KIND_OBJECT = 0,
    EN_KIND_INT = 1,
    EN_KIND_STRING = 2,
    EN_KIND_BOOL = 3,
    EN_KIND_FLOAT = 4,
    EN_KIND_UNICODE = 5,
  };
  static en_KindCode KindOf(cl_Property const& property);

 protected:
  // Most maps hold one to three entries (a data holder's values, a script's marks): up to this
  // many, a lookup compares the identifiers' addresses in turn; a larger map fills the index by
  // address of its rare part.
  static constexpr int kIndexFrom = 8;
  // Entries kept in the map object itself: a map made and freed with every script and measure
  // takes no block for them.
  static constexpr int kInlineEntries = 4;

  // The entry of an identifier of the same name at another address (one a stream made).
  cl_Property* FindByName(cl_PropertyID const* id) const;
  // The first entry whose identifier does not sort before `id`.
  int LowerBound(cl_PropertyID const* id) const;
  // The position of the entry stored under the identifier or one of its name; -1 when none.
  int IndexOf(cl_PropertyID const* id) const;
  // Room for `count` entries; false when memory runs out.
  bool Reserve(int count);
  // Back to the inline entries, empty; the caller has taken the entries.
  void ResetEntries();

  // What only large maps and loads need, apart from the map object so that the map of a
  // script or a measure lies in the fewest lines: every map is made and freed with them, a
  // game minute or more apart, and each line is a miss at both ends.
  struct st_Rare {
    // The same entries by identifier address, once a map has more than kIndexFrom: a lookup
    // with the interned identifier costs one hash, not a search comparing names. A miss
    // searches the entries, which also finds an identifier of the same name at another address.
    tc_PointerTable<cl_Property*, st_SpreadHome> m_ByAddress;
    int32_t m_nEntryCount = 0;  // entries as last loaded (or saved since)
    cl_SmartPointer<cl_PropertyMap> m_spLoadedMap;
    // While loading: the inline properties by entry position (null where the entry is a link).
    std::vector<cl_SmartPointer<cl_Property>> m_Provisional;
  };
  // The rare part, made when first needed.
  st_Rare& Rare();
  // Frees the rare part when it holds nothing a later step needs.
  void DropIdleRare();

  value_type* m_pEntries = m_Inline;  // m_Inline, or a block of m_nCapacity entries
  int32_t m_nSize = 0;
  int32_t m_nCapacity = kInlineEntries;
  int32_t m_nForeignKeys = 0;  // entries whose identifier is not the interned one of its name
  st_Rare* m_pRare = nullptr;  // null until a map grows past kIndexFrom, loads or keeps a map
  value_type m_Inline[kInlineEntries] = {};
};

}  // namespace yarvo::kernel
