// The identifier-to-property map that a property holder owns. One entry per identifier; the
// map holds one reference to every property it stores. It travels as an object of the
// serialise stream and is the form in which savegames, layouts and styles carry properties.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>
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
  // Maps and their entries are made and freed with every script and measure a character starts:
  // both take their memory from the record free lists.
  using t_Map = std::map<cl_PropertyID const*, cl_Property*, st_PropertyIDLess,
                         tc_RecordAllocator<std::pair<cl_PropertyID const* const, cl_Property*>>>;
  using iterator = t_Map::iterator;
  using const_iterator = t_Map::const_iterator;

  cl_PropertyMap();
  cl_PropertyMap(cl_PropertyMap const&) = delete;
  cl_PropertyMap& operator=(cl_PropertyMap const&) = delete;
  ~cl_PropertyMap() override;

  YARVO_RECORD_MEMORY()

  cl_Property* GetProperty(cl_PropertyID const* id) const {
    if (!id) return nullptr;
    if (cl_Property* const* hit = m_ByAddress.Find(id)) return *hit;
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

  int GetPropertyCount() const { return static_cast<int>(m_Entries.size()); }
  iterator begin() { return m_Entries.begin(); }
  iterator end() { return m_Entries.end(); }
  const_iterator begin() const { return m_Entries.begin(); }
  const_iterator end() const { return m_Entries.end(); }
  const_iterator const_begin() const { return m_Entries.cbegin(); }
  const_iterator const_end() const { return m_Entries.cend(); }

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
  cl_PropertyMap* GetLoadedMap() const { return m_spLoadedMap; }
  void SetLoadedMap(cl_PropertyMap* map) { m_spLoadedMap = map; }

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
  // The entry of an identifier of the same name at another address (one a stream made).
  cl_Property* FindByName(cl_PropertyID const* id) const;

  t_Map m_Entries;
  // The same entries by identifier address, once a map has more than a few: a lookup with the
  // interned identifier costs one hash, not a walk comparing names. A miss asks m_Entries, which
  // also finds an identifier of the same name at another address.
  tc_PointerTable<cl_Property*, st_SpreadHome> m_ByAddress;
  int32_t m_nEntryCount = 0;  // entries as last saved or loaded
  cl_SmartPointer<cl_PropertyMap> m_spLoadedMap;
  // While loading: the inline properties by entry position (null where the entry is a link).
  std::vector<cl_SmartPointer<cl_Property>> m_Provisional;
};

}  // namespace yarvo::kernel
