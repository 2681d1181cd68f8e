/*
 * Keeps properties under their identifiers in an array sorted by st_PropertyIDLess, with no two
 * keys that compare equal and one reference held on each property. The array begins in a buffer
 * inside the map and moves to a larger record when it fills; past kIndexFrom entries a table keyed
 * by identifier address is kept beside it. That table and the loading state sit in a separate part
 * allocated on demand. Loading has two steps: Load reads the inline values and link numbers, then
 * LinkObjects resolves the links in the same order and adds the complete entries through
 * AddProperty.
 */
#include "kernel/PropertyMap.h"

#include <algorithm>
#include <memory>

#include "kernel/Property.h"
#include "kernel/SerializeStream.h"
#include "StreamCount.h"

namespace yarvo::kernel {

YARVO_IMPLEMENT_CLASS(cl_PropertyMap, cl_Serializeable, 0)

cl_PropertyMap::cl_PropertyMap() = default;

cl_PropertyMap::~cl_PropertyMap() {
  ClearProperties();
  if (m_pRare) {
    m_pRare->m_spLoadedMap = nullptr;
    delete m_pRare;
  }
}

// The reference goes stale once DropIdleRare frees the part, so fetch it again after any call that
// may do so.
cl_PropertyMap::st_Rare& cl_PropertyMap::Rare() {
  if (!m_pRare) m_pRare = new st_Rare;
  return *m_pRare;
}

// The part is freed when the table is empty, no loaded map is set and no provisional values wait.
// The saved entry count does not keep it alive: LinkObjects takes a missing part as a count of 0.
void cl_PropertyMap::DropIdleRare() {
  if (!m_pRare || m_pRare->m_ByAddress.Size() != 0 || m_pRare->m_spLoadedMap ||
      !m_pRare->m_Provisional.empty())
    return;
  delete m_pRare;
  m_pRare = nullptr;
}

void cl_PropertyMap::SetLoadedMap(cl_PropertyMap* map) {
  if (map) {
    Rare().m_spLoadedMap = map;
  } else if (m_pRare) {
    m_pRare->m_spLoadedMap = nullptr;
    DropIdleRare();
  }
}

// Gives the first position whose key does not order before id, or m_nSize if there is none, so it
// is also the place to insert. With 5 entries and a result of 3: half is 2 and entry 2 is less, so
// first becomes 3 with 2 left; entries 4 and 3 are not less, and the search ends at 3.
int cl_PropertyMap::LowerBound(cl_PropertyID const* id) const {
  st_PropertyIDLess const less;
  int first = 0;
  int count = m_nSize;
  while (count > 0) {
    int const half = count / 2;
    if (less(m_pEntries[first + half].first, id)) {
      first += half + 1;
      count -= half + 1;
    } else {
      count = half;
    }
  }
  return first;
}

int cl_PropertyMap::IndexOf(cl_PropertyID const* id) const {
  if (m_nSize <= kIndexFrom) {
    for (int i = 0; i < m_nSize; ++i)
      if (m_pEntries[i].first == id) return i;
    // An interned name has one identifier address, so when the keys are all interned too, failing
    // to match an address settles it. Otherwise a different object may still order as equal, and
    // the sorted search below decides.
    if (id->IsInterned() && m_nForeignKeys == 0) return -1;
  }
  int const at = LowerBound(id);
  // LowerBound already ensures that the entry is not less than id; if id is not less than the
  // entry either, the two are equal.
  if (at == m_nSize || st_PropertyIDLess()(id, m_pEntries[at].first)) return -1;
  return at;
}

cl_Property* cl_PropertyMap::FindByName(cl_PropertyID const* id) const {
  int const at = LowerBound(id);
  if (at == m_nSize || st_PropertyIDLess()(id, m_pEntries[at].first)) return nullptr;
  return m_pEntries[at].second;
}

// A name not met before gets an identifier in the factory here, even if the map holds nothing
// under it.
cl_Property* cl_PropertyMap::GetProperty(char const* name) const {
  return GetProperty(cl_PropertyIDFactory::Intern(name));
}

// Doubles the capacity until count fits, so 8 asked to hold 9 becomes 16. On failure the old array
// and its contents stay as they were.
bool cl_PropertyMap::Reserve(int count) {
  if (count <= m_nCapacity) return true;
  int capacity = m_nCapacity * 2;
  while (capacity < count) capacity *= 2;
  auto* entries = static_cast<value_type*>(
      TakeRecord(static_cast<std::size_t>(capacity) * sizeof(value_type), std::nothrow));
  if (!entries) return false;
  // The new record is raw memory, hence the uninitialized copy. Only pointers move, so no
  // reference counts change.
  std::uninitialized_copy_n(m_pEntries, m_nSize, entries);
  if (m_pEntries != m_Inline)
    GiveRecord(m_pEntries, static_cast<std::size_t>(m_nCapacity) * sizeof(value_type));
  m_pEntries = entries;
  m_nCapacity = capacity;
  return true;
}

// Releases nothing and gives no record back; the caller must already hold the old array and its
// size.
void cl_PropertyMap::ResetEntries() {
  m_pEntries = m_Inline;
  m_nSize = 0;
  m_nCapacity = kInlineEntries;
  m_nForeignKeys = 0;
}

// If an equal identifier is already listed, the existing property stays, no reference is taken on
// the new one, and the result is still true. False means the property has no identifier or memory
// ran out, with the map unchanged.
bool cl_PropertyMap::AddProperty(cl_Property& property) {
  cl_PropertyID const* id = property.GetPropertyID();
  if (!id) return false;
  int const at = LowerBound(id);
  if (at < m_nSize && !st_PropertyIDLess()(id, m_pEntries[at].first)) return true;
  if (!Reserve(m_nSize + 1)) return false;
  // The ranges overlap, so the move runs from the end: with 3 entries and at 1, entry 2 goes to 3
  // before entry 1 goes to 2.
  std::move_backward(m_pEntries + at, m_pEntries + m_nSize, m_pEntries + m_nSize + 1);
  m_pEntries[at] = {id, &property};
  ++m_nSize;
  if (!id->IsInterned()) ++m_nForeignKeys;
  property.AddRef();
  // The table holds every entry or none: a lookup it misses searches the entries anyway.
  if (m_pRare && m_pRare->m_ByAddress.Size() != 0) {
    m_pRare->m_ByAddress.Insert(id, &property);
  } else if (m_nSize > kIndexFrom) {
    // Reached when the map first outgrows kIndexFrom. The new entry is already in the array, so
    // this loop puts it in the table with the others.
    auto& table = Rare().m_ByAddress;
    for (int i = 0; i < m_nSize; ++i) table.Insert(m_pEntries[i].first, m_pEntries[i].second);
  }
  return true;
}

bool cl_PropertyMap::RemoveProperty(cl_PropertyID const* id) {
  if (!id) return false;
  int const at = IndexOf(id);
  if (at < 0) return false;
  auto const [key, property] = m_pEntries[at];
  // Erases by the stored key, since id may be another object that merely compares equal, and the
  // table goes by address.
  if (m_pRare) m_pRare->m_ByAddress.Erase(key);
  std::move(m_pEntries + at + 1, m_pEntries + m_nSize, m_pEntries + at);
  --m_nSize;
  if (!key->IsInterned()) --m_nForeignKeys;
  // Released last, because this may destroy the property, and by now the array, table and counts
  // no longer mention it.
  property->Release();
  return true;
}

// The match is by identifier, so the property listed under it is removed even if it is a different
// object.
bool cl_PropertyMap::RemoveProperty(cl_Property const& property) {
  return RemoveProperty(property.GetPropertyID());
}

bool cl_PropertyMap::RemoveProperty(char const* name) {
  return RemoveProperty(cl_PropertyIDFactory::Intern(name));
}

void cl_PropertyMap::ClearProperties() {
  // An empty map that still has a separate record goes on past this point, so that the record is
  // given back.
  if (m_nSize == 0 && m_pEntries == m_Inline) {
    if (m_pRare) m_pRare->m_ByAddress.Clear();
    return;
  }
  // Emptied first: a property's destructor must not find itself still listed.
  value_type inlineEntries[kInlineEntries];
  value_type* entries = m_pEntries;
  int const count = m_nSize;
  // Saved because ResetEntries overwrites m_nCapacity, and GiveRecord needs the size the record
  // was taken with.
  int const capacity = m_nCapacity;
  if (entries == m_Inline) {
    // The inline buffer becomes the live array again after the reset, so an entry added during a
    // Release would overwrite the pointers still to be released.
    std::copy_n(m_Inline, count, inlineEntries);
    entries = inlineEntries;
  }
  ResetEntries();
  if (m_pRare) m_pRare->m_ByAddress.Clear();
  // The values of a map that goes were mostly made long ago and left the cache since; each
  // Release is a locked count change that waits for the one before it, so they are all asked
  // for first and arrive together (a hint only: what is released and in what order stay).
  for (int i = 0; i < count; ++i) __builtin_prefetch(entries[i].second, 1);
  for (int i = 0; i < count; ++i) entries[i].second->Release();
  if (entries != inlineEntries)
    GiveRecord(entries, static_cast<std::size_t>(capacity) * sizeof(value_type));
}

// With no entry the result is false and value is left untouched; otherwise the property decides
// whether it can give an int.
bool cl_PropertyMap::GetValueInt(cl_PropertyID const* id, int& value) const {
  cl_Property* property = GetProperty(id);
  return property && property->GetValueInt(value);
}

bool cl_PropertyMap::GetValueInt(char const* name, int& value) const {
  return GetValueInt(cl_PropertyIDFactory::Intern(name), value);
}

bool cl_PropertyMap::GetValueFloat(cl_PropertyID const* id, float& value) const {
  cl_Property* property = GetProperty(id);
  return property && property->GetValueFloat(value);
}

bool cl_PropertyMap::GetValueFloat(char const* name, float& value) const {
  return GetValueFloat(cl_PropertyIDFactory::Intern(name), value);
}

bool cl_PropertyMap::GetValueString(cl_PropertyID const* id, cl_String& value) const {
  cl_Property* property = GetProperty(id);
  return property && property->GetValueString(value);
}

bool cl_PropertyMap::GetValueString(char const* name, cl_String& value) const {
  return GetValueString(cl_PropertyIDFactory::Intern(name), value);
}

char const* cl_PropertyMap::GetValueString(cl_PropertyID const* id) const {
  cl_Property* property = GetProperty(id);
  return property ? property->GetValueString() : nullptr;
}

char const* cl_PropertyMap::GetValueString(char const* name) const {
  return GetValueString(cl_PropertyIDFactory::Intern(name));
}

bool cl_PropertyMap::GetValueUnicodeString(cl_PropertyID const* id, cl_UnicodeString& value) const {
  cl_Property* property = GetProperty(id);
  return property && property->GetValueUnicodeString(value);
}

bool cl_PropertyMap::GetValueUnicodeString(char const* name, cl_UnicodeString& value) const {
  return GetValueUnicodeString(cl_PropertyIDFactory::Intern(name), value);
}

char16_t const* cl_PropertyMap::GetValueUnicodeString(cl_PropertyID const* id) const {
  cl_Property* property = GetProperty(id);
  return property ? property->GetValueUnicodeString() : nullptr;
}

char16_t const* cl_PropertyMap::GetValueUnicodeString(char const* name) const {
  return GetValueUnicodeString(cl_PropertyIDFactory::Intern(name));
}

// ---- stream form ----

cl_PropertyMap::en_KindCode cl_PropertyMap::KindOf(cl_Property const& property) {
  // The class must match exactly: a subclass of cl_IntProperty falls through to EN_KIND_OBJECT and
  // is stored as a linked object, which an inline int could not reproduce.
  if (property.IsExactly<cl_IntProperty>()) return EN_KIND_INT;
  if (property.IsExactly<cl_StringProperty>()) return EN_KIND_STRING;
  if (property.IsExactly<cl_BoolProperty>()) return EN_KIND_BOOL;
  if (property.IsExactly<cl_FloatProperty>()) return EN_KIND_FLOAT;
  if (property.IsExactly<cl_UnicodeStringProperty>()) return EN_KIND_UNICODE;
  return EN_KIND_OBJECT;
}

namespace {
// Must make the same class that KindOf maps to each code, since Load reads the value with the
// object made here. Null means an unknown code or no memory.
cl_Property* MakeInline(signed char kind) {
  switch (kind) {
    case cl_PropertyMap::EN_KIND_INT:
      return new (std::nothrow) cl_IntProperty();
    case cl_PropertyMap::EN_KIND_STRING:
      return new (std::nothrow) cl_StringProperty();
    case cl_PropertyMap::EN_KIND_BOOL:
      return new (std::nothrow) cl_BoolProperty();
    case cl_PropertyMap::EN_KIND_FLOAT:
      return new (std::nothrow) cl_FloatProperty();
    case cl_PropertyMap::EN_KIND_UNICODE:
      return new (std::nothrow) cl_UnicodeStringProperty();
    default:
      return nullptr;
  }
}

// The smallest entry: a kind code, a bool and an identifier link.
constexpr int kMinEntryBytes = 6;
}  // namespace

// Each identifier is stored once in the stream, with its name.
bool cl_PropertyMap::CollectObjects(cl_SerializeStream& stream) {
  if (!cl_Serializeable::CollectObjects(stream)) return false;
  for (auto& [id, property] : *this) {
    // Inline values are written within the entry by Save, so only properties stored as links are
    // collected.
    if (KindOf(*property) == EN_KIND_OBJECT) property->CollectObjects(stream);
    const_cast<cl_PropertyID*>(id)->CollectObjects(stream);
  }
  return true;
}

// Writes the count, then for each entry a kind code, the inline value or property link, and the
// identifier link. Load reads in exactly this order.
bool cl_PropertyMap::Save(cl_SerializeStream& stream) {
  if (!cl_Serializeable::Save(stream)) return false;
  int32_t const count = m_nSize;
  if (m_pRare) m_pRare->m_nEntryCount = count;
  stream << count;
  for (auto& [id, property] : *this) {
    en_KindCode kind = KindOf(*property);
    stream << static_cast<signed char>(kind);
    if (kind == EN_KIND_OBJECT) {
      stream.WriteLinkID(property);
    } else if (id->IsProcessLocal()) {
      // The entry stays, with the value a process that never set it would hold.
      cl_SmartPointer<cl_Property> blank(MakeInline(kind));
      if (!blank) return false;
      blank->Save(stream);
    } else {
      property->Save(stream);
    }
    stream.WriteLinkID(id);
  }
  return true;
}

// Inline values are made and read here; kind 0, and any code this build does not know, is a
// link to the property object.
bool cl_PropertyMap::Load(cl_SerializeStream& stream) {
  if (!cl_Serializeable::Load(stream)) return false;
  st_Rare& rare = Rare();
  rare.m_Provisional.clear();
  int count = 0;
  // At 6 bytes or more per entry, 60 bytes cannot hold more than 10 entries. If the count does not
  // fit, the entries in count are still read and the false result is returned at the end.
  bool fits = ReadCount(stream, kMinEntryBytes, count);
  rare.m_nEntryCount = count;
  // One slot per entry; a slot left null tells LinkObjects that the property comes from a link.
  rare.m_Provisional.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    signed char kind = 0;
    stream >> kind;
    if (kind >= EN_KIND_INT && kind <= EN_KIND_UNICODE) {
      cl_SmartPointer<cl_Property> property(MakeInline(kind));
      if (!property || !property->Load(stream)) return false;
      rare.m_Provisional[static_cast<size_t>(i)] = property;
    } else {
      stream.ReadLinkID();
    }
    stream.ReadLinkID();
  }
  return fits;
}

// Both links of an entry are consumed even when one is missing or of the wrong class, so that
// every later entry still gets its own property and identifier; such an entry is dropped.
bool cl_PropertyMap::LinkObjects(cl_SerializeStream& stream) {
  if (!cl_Serializeable::LinkObjects(stream)) return false;
  // Without a rare part nothing was loaded into this map.
  int const count = m_pRare ? m_pRare->m_nEntryCount : 0;
  std::vector<cl_SmartPointer<cl_Property>> const* provisional =
      m_pRare ? &m_pRare->m_Provisional : nullptr;
  for (int i = 0; i < count; ++i) {
    cl_SmartPointer<cl_Property> property;
    if (provisional && static_cast<size_t>(i) < provisional->size() &&
        (*provisional)[static_cast<size_t>(i)]) {
      property = (*provisional)[static_cast<size_t>(i)];
    } else {
      // An inline entry has no property link, so taking one for it would shift all later links by
      // one.
      property = ::yarvo::DynamicCast<cl_Property>(stream.LinkSerializeable());
    }
    auto* loadedID = ::yarvo::DynamicCast<cl_PropertyID>(stream.LinkSerializeable());
    if (!property || !loadedID) continue;
    // The loaded identifier only carries the name; the property takes the interned one.
    cl_PropertyID const* id = cl_PropertyIDFactory::Intern(loadedID->GetName());
    if (!id) continue;
    // Must come before AddProperty, which files the property under the identifier it carries.
    property->SetPropertyID(id);
    AddProperty(*property);
  }
  if (m_pRare) {
    // The map now has its own references to the properties it added, so the provisional ones can
    // go; the part goes too unless a table or loaded map still needs it.
    m_pRare->m_Provisional.clear();
    DropIdleRare();
  }
  return true;
}

}  // namespace yarvo::kernel
