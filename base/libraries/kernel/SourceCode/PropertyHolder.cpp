#include "kernel/PropertyHolder.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "kernel/Property.h"
#include "kernel/SerializeStream.h"

namespace yarvo::kernel {

YARVO_IMPLEMENT_CLASS(cl_PropertyHolder, cl_Serializeable, 0)
YARVO_IMPLEMENT_CLASS(cl_PropTempHolder, cl_PropertyHolder, 0)
YARVO_IMPLEMENT_AUTOSERIALIZE(cl_PropertyHolder, cl_Serializeable)

void cl_PropertyHolder::InitAutoSerialize() {
  if (!ClaimAutoSerializeFill(ms_AutoSerializeInit)) return;
  cl_Serializeable::InitAutoSerialize();
  YARVO_AUTOSERIALIZE_MEMBER(m_spOwnMap);
}

cl_PropertyHolder::cl_PropertyHolder() = default;

cl_PropertyHolder::cl_PropertyHolder(cl_PropertyHolder const& other)
    : cl_Serializeable(other),
      m_spOwnMap(other.m_spOwnMap),
      m_bUseCallbacks(other.m_bUseCallbacks) {}

cl_PropertyHolder& cl_PropertyHolder::operator=(cl_PropertyHolder const& other) {
  cl_Serializeable::operator=(other);
  m_spOwnMap = other.m_spOwnMap;
  m_bUseCallbacks = other.m_bUseCallbacks;
  return *this;
}

cl_PropertyHolder::~cl_PropertyHolder() = default;

// ---- callbacks ----

cl_PropertyHolder::t_CallbackMap* cl_PropertyHolder::GetCallbackMap() { return nullptr; }
void cl_PropertyHolder::InitCallbacks() {}
void cl_PropertyHolder::CreateCallbacks(t_CallbackMap&) {}

namespace {

// The callbacks running on this thread, by holder and property. A callback's setter writes its
// own property again (a value held to its range, a flag rewritten as 0 or 1), and setters of
// different properties call each other; a value that never compares equal (NaN), or objects a
// damaged file made to share a map, would turn that into endless recursion. A change to a
// property whose callback is running on the same holder is stored and not called back: the
// running callback goes on with the holder as it is.
struct st_RunningCallback {
  cl_PropertyHolder const* m_pHolder;
  cl_PropertyID const* m_pID;
};
// A plain array, which no thread-exit destructor frees: callbacks still run when singletons
// are destroyed at process exit, after the main thread's thread-local objects are gone.
constexpr int kMaxRunningCallbacks = 256;
thread_local st_RunningCallback t_Running[kMaxRunningCallbacks];
thread_local int t_RunningCount = 0;

}  // namespace

bool cl_PropertyHolder::ExecPropertyCallback(cl_Property const* property) {
  if (!m_bUseCallbacks || !property) return true;
  t_CallbackMap* callbacks = GetCallbackMap();
  if (!callbacks) return true;
  cl_PropertyID const* id = property->GetPropertyID();
  auto it = callbacks->find(id);
  if (it == callbacks->end() || !it->second) return true;
  for (int k = 0; k < t_RunningCount; ++k)
    if (t_Running[k].m_pHolder == this && t_Running[k].m_pID == id) return true;
  // Callbacks nested this deep are a loop through ever other holders: the change is stored only.
  if (t_RunningCount >= kMaxRunningCallbacks) return true;
  t_Running[t_RunningCount++] = {this, id};
  (static_cast<cl_RootRef*>(this)->*(it->second))(*property);
  --t_RunningCount;
  return true;
}

void cl_PropertyHolder::RegisterChangePropertyCallback(t_CallbackMap& map, cl_PropertyID const* id,
                                                       t_PropertyCallback function) {
  if (!id) return;
  map.emplace(id, function);  // an entry already there stays
}

void cl_PropertyHolder::RegisterChangePropertyCallback(t_CallbackMap& map, char const* name,
                                                       t_PropertyCallback function) {
  RegisterChangePropertyCallback(map, cl_PropertyIDFactory::Intern(name), function);
}

// ---- the map ----

cl_PropertyMap* cl_PropertyHolder::OwnMap() {
  if (!m_spOwnMap) m_spOwnMap = new (std::nothrow) cl_PropertyMap();
  return m_spOwnMap;
}

cl_Property* cl_PropertyHolder::FindOwn(char const* name) const {
  return m_spOwnMap ? m_spOwnMap->GetProperty(name) : nullptr;
}

bool cl_PropertyHolder::AddProperty(cl_Property& property) {
  cl_PropertyID const* id = property.GetPropertyID();
  if (!id) return false;
  cl_PropertyMap* map = OwnMap();
  if (!map) return false;
  if (map->GetProperty(id) == &property) return true;
  map->RemoveProperty(id);
  return map->AddProperty(property);
}

bool cl_PropertyHolder::RemoveProperty(cl_PropertyID const* id) {
  if (!m_spOwnMap) return false;
  cl_Property* property = GetProperty(id);
  return property && RemoveProperty(*property);
}

bool cl_PropertyHolder::RemoveProperty(char const* name) {
  cl_Property* property = GetProperty(name);
  return m_spOwnMap && property && RemoveProperty(*property);
}

bool cl_PropertyHolder::RemoveProperty(cl_Property const& property) {
  return m_spOwnMap && m_spOwnMap->RemoveProperty(property);
}

void cl_PropertyHolder::ClearPropertys() {
  if (m_spOwnMap) m_spOwnMap->ClearProperties();
}

bool cl_PropertyHolder::ChangeProperty(cl_Property const& property) {
  cl_PropertyID const* id = property.GetPropertyID();
  if (!id) return false;
  if (cl_Property* stored = FindOwn(id)) {
    if (!stored->Set(property)) return false;
    return ExecPropertyCallback(stored);
  }
  cl_PropertyMap* map = OwnMap();
  if (!map) return false;
  cl_Property* clone = property.CloneProperty();
  if (!clone) return false;
  map->AddProperty(*clone);
  return ExecPropertyCallback(clone);
}

bool cl_PropertyHolder::ChangePropertyMap(cl_PropertyMap const& map) {
  // By position: a callback may add to the map walked (this holder's own), which moves its
  // entries.
  for (int i = 0; i < map.GetPropertyCount(); ++i) {
    if (cl_Property* property = map.begin()[i].second) ChangeProperty(*property);
  }
  return true;
}

cl_Property* cl_PropertyHolder::GetProperty(cl_PropertyID const* id) const { return FindOwn(id); }

cl_Property* cl_PropertyHolder::GetProperty(char const* name) const {
  cl_PropertyID const* id = cl_PropertyIDFactory::Intern(name);
  return FindOwn(id);
}

// ---- setters ----

namespace {

// Where a class's virtual member function sits in its virtual table: a pointer to a virtual
// member function holds 1 + the entry's byte offset (the Itanium C++ ABI that g++ and clang
// follow on this platform); -1 where the pointer does not have that form.
template <class Member>
std::ptrdiff_t VirtualTableEntry(Member member) {
  struct st_MemberPointer {
    std::uintptr_t m_Pointer;
    std::ptrdiff_t m_Adjust;
  };
  static_assert(sizeof(member) == sizeof(st_MemberPointer));
  st_MemberPointer bits;
  std::memcpy(&bits, &member, sizeof bits);
  if ((bits.m_Pointer & 1) == 0) return -1;
  return static_cast<std::ptrdiff_t>(bits.m_Pointer - 1);
}

// The function an object's virtual table holds at `offset`.
[[gnu::always_inline]] inline void const* VirtualEntry(cl_PropertyHolder const* object,
                                                       std::ptrdiff_t offset) {
  void const* const* table = nullptr;
  std::memcpy(&table, static_cast<void const*>(object), sizeof table);
  return table[static_cast<std::size_t>(offset) / sizeof(void*)];
}

// A function of cl_PropertyHolder's own as virtual tables hold it, found when the library
// loads. Until then (a setter run by another static initialiser) it is null, and callers take
// the path through the virtual call.
struct st_OwnVirtual {
  std::ptrdiff_t m_Offset = -1;
  void const* m_pFunction = nullptr;
  explicit st_OwnVirtual(std::ptrdiff_t offset) {
    if (offset < 0) return;
    cl_PropertyHolder const plain;
    m_Offset = offset;
    m_pFunction = VirtualEntry(&plain, offset);
  }
  // Whether the object's class keeps the function (an override, directly or through a thunk
  // of another base, has another function in that entry).
  [[gnu::always_inline]] bool KeptBy(cl_PropertyHolder const* object) const {
    return m_pFunction && VirtualEntry(object, m_Offset) == m_pFunction;
  }
};
st_OwnVirtual const g_OwnChangeProperty(VirtualTableEntry(&cl_PropertyHolder::ChangeProperty));
st_OwnVirtual const g_OwnAddProperty(VirtualTableEntry(&cl_PropertyHolder::AddProperty));

}  // namespace

// A class that overrides ChangeProperty (directly or through a thunk of another base) has
// another function in that entry, so every change reaches its override.
[[gnu::always_inline]] inline bool cl_PropertyHolder::KeepsOwnChangeProperty() const {
  return g_OwnChangeProperty.KeptBy(this);
}

template <class Kind, class Value>
void cl_PropertyHolder::SetValueOfKind(cl_PropertyID const* id, Value value) {
  cl_Property* stored = FindOwn(id);
  if (stored && stored->IsExactly<Kind>() && KeepsOwnChangeProperty()) {
    static_cast<Kind*>(stored)->SetValue(value);
    ExecPropertyCallback(stored);
    return;
  }
  if constexpr (std::is_arithmetic_v<Value>) {
    // A number the holder does not have yet (a new measure's, script's or holder's first
    // values): what ChangeProperty does with it, a clone stored, without the temporary it would
    // be handed. That temporary took an object ID before the map and the clone took theirs: the
    // ID is taken here, so that every object made after carries the ID it carried before.
    if (!stored && id && KeepsOwnChangeProperty()) {
      cl_Root::CreateOID();
      cl_PropertyMap* map = OwnMap();
      if (!map) return;
      cl_Property* clone = new (std::nothrow) Kind(id, value);
      if (!clone) return;
      map->AddProperty(*clone);
      ExecPropertyCallback(clone);
      return;
    }
  }
  ChangeProperty(Kind(id, value, cl_Property::st_BorrowedID{}));
}

void cl_PropertyHolder::SetValueInt(char const* name, int value) {
  SetValueInt(cl_PropertyIDFactory::Intern(name), value);
}

void cl_PropertyHolder::SetValueInt(cl_PropertyID const* id, int value) {
  SetValueOfKind<cl_IntProperty>(id, value);
}

void cl_PropertyHolder::SetValueFloat(char const* name, float value) {
  SetValueFloat(cl_PropertyIDFactory::Intern(name), value);
}

void cl_PropertyHolder::SetValueFloat(cl_PropertyID const* id, float value) {
  SetValueOfKind<cl_FloatProperty>(id, value);
}

void cl_PropertyHolder::SetValueString(char const* name, char const* value) {
  SetValueString(cl_PropertyIDFactory::Intern(name), value);
}

void cl_PropertyHolder::SetValueString(cl_PropertyID const* id, char const* value) {
  SetValueOfKind<cl_StringProperty>(id, value);
}

void cl_PropertyHolder::SetValueUnicodeString(char const* name, char16_t const* value) {
  SetValueUnicodeString(cl_PropertyIDFactory::Intern(name), value);
}

void cl_PropertyHolder::SetValueUnicodeString(cl_PropertyID const* id, char16_t const* value) {
  SetValueOfKind<cl_UnicodeStringProperty>(id, value);
}

void cl_PropertyHolder::SetValueBLOB(char const* name, unsigned char const* data, int size) {
  SetValueBLOB(cl_PropertyIDFactory::Intern(name), data, size);
}

void cl_PropertyHolder::SetValueBLOB(cl_PropertyID const* id, unsigned char const* data, int size) {
  ChangeProperty(cl_BlobProperty(id, data, size));
}

// ---- getters ----

namespace {

// A stored number, read at once when the property is exactly of the kind asked for (its own
// conversion would only copy it), else converted by the property.
template <class Kind, class Number>
[[gnu::always_inline]] inline bool ReadNumber(cl_Property const* property, Number& value) {
  if (!property) return false;
  if (property->IsExactly<Kind>()) {
    value = static_cast<Kind const*>(property)->GetValue();
    return true;
  }
  if constexpr (std::is_same_v<Number, int>)
    return property->GetValueInt(value);
  else
    return property->GetValueFloat(value);
}

}  // namespace

bool cl_PropertyHolder::GetValueInt(char const* name, int& value) const {
  return ReadNumber<cl_IntProperty>(FindOwn(name), value);
}

bool cl_PropertyHolder::GetValueInt(cl_PropertyID const* id, int& value) const {
  return ReadNumber<cl_IntProperty>(FindOwn(id), value);
}

int cl_PropertyHolder::GetValueInt(char const* name) const {
  int value = 0;
  return ReadNumber<cl_IntProperty>(FindOwn(name), value) ? value : 0;
}

int cl_PropertyHolder::GetValueInt(cl_PropertyID const* id) const {
  int value = 0;
  return ReadNumber<cl_IntProperty>(FindOwn(id), value) ? value : 0;
}

bool cl_PropertyHolder::GetValueFloat(char const* name, float& value) const {
  return ReadNumber<cl_FloatProperty>(FindOwn(name), value);
}

bool cl_PropertyHolder::GetValueFloat(cl_PropertyID const* id, float& value) const {
  return ReadNumber<cl_FloatProperty>(FindOwn(id), value);
}

float cl_PropertyHolder::GetValueFloat(char const* name) const {
  float value = 0.0f;
  return ReadNumber<cl_FloatProperty>(FindOwn(name), value) ? value : 0.0f;
}

float cl_PropertyHolder::GetValueFloat(cl_PropertyID const* id) const {
  float value = 0.0f;
  return ReadNumber<cl_FloatProperty>(FindOwn(id), value) ? value : 0.0f;
}

bool cl_PropertyHolder::GetValueString(char const* name, cl_String& value) const {
  cl_Property* property = FindOwn(name);
  return property && property->GetValueString(value);
}

bool cl_PropertyHolder::GetValueString(cl_PropertyID const* id, cl_String& value) const {
  cl_Property* property = FindOwn(id);
  return property && property->GetValueString(value);
}

char const* cl_PropertyHolder::GetValueString(char const* name) const {
  cl_Property* property = FindOwn(name);
  return property ? property->GetValueString() : nullptr;
}

char const* cl_PropertyHolder::GetValueString(cl_PropertyID const* id) const {
  cl_Property* property = FindOwn(id);
  return property ? property->GetValueString() : nullptr;
}

bool cl_PropertyHolder::GetValueUnicodeString(char const* name, cl_UnicodeString& value) const {
  cl_Property* property = FindOwn(name);
  return property && property->GetValueUnicodeString(value);
}

bool cl_PropertyHolder::GetValueUnicodeString(cl_PropertyID const* id,
                                              cl_UnicodeString& value) const {
  cl_Property* property = FindOwn(id);
  return property && property->GetValueUnicodeString(value);
}

char16_t const* cl_PropertyHolder::GetValueUnicodeString(char const* name) const {
  cl_Property* property = FindOwn(name);
  return property ? property->GetValueUnicodeString() : nullptr;
}

char16_t const* cl_PropertyHolder::GetValueUnicodeString(cl_PropertyID const* id) const {
  cl_Property* property = FindOwn(id);
  return property ? property->GetValueUnicodeString() : nullptr;
}

// ---- whole-map operations ----

bool cl_PropertyHolder::String2Value(char const* name, cl_String const& text) {
  cl_Property* property = FindOwn(name);
  if (!property) return false;
  if (!property->String2Value(text)) return false;
  return ExecPropertyCallback(property);
}

void cl_PropertyHolder::CopyAllProperties(cl_PropertyHolder const& other) {
  cl_PropertyMap const* source = other.m_spOwnMap;
  if (!source) return;
  if (source != m_spOwnMap.Get()) {
    // Another map: adding here leaves the source as it is, so each clone goes in at once. Into
    // a holder without values (a new measure's copy of its holder), through the holder's own
    // AddProperty, no clone's name is there before it: the map's add alone is what AddProperty
    // would come to, without asking the map for the name twice first.
    bool const intoEmpty =
        (!m_spOwnMap || m_spOwnMap->GetPropertyCount() == 0) && g_OwnAddProperty.KeptBy(this);
    for (auto const& [id, property] : *source) {
      if (!property) continue;
      cl_SmartPointer<cl_Property> const clone = property->CloneProperty();
      if (!clone) continue;
      if (!intoEmpty) {
        AddProperty(*clone);
      } else if (clone->GetPropertyID()) {
        if (cl_PropertyMap* map = OwnMap()) map->AddProperty(*clone);
      }
    }
    return;
  }
  // Cloned first: copying a holder onto itself must not see its own replacements.
  std::vector<cl_SmartPointer<cl_Property>> clones;
  for (auto const& [id, property] : *source) {
    if (!property) continue;
    if (cl_Property* clone = property->CloneProperty()) clones.emplace_back(clone);
  }
  for (cl_SmartPointer<cl_Property> const& clone : clones) AddProperty(*clone);
}

int cl_PropertyHolder::GetPropertyCount() const {
  return m_spOwnMap ? m_spOwnMap->GetPropertyCount() : 0;
}

// A holder without a map hands out one empty range.
cl_PropertyHolder::iterator cl_PropertyHolder::PropertyMapBegin() {
  return m_spOwnMap ? m_spOwnMap->begin() : nullptr;
}

cl_PropertyHolder::iterator cl_PropertyHolder::PropertyMapEnd() {
  return m_spOwnMap ? m_spOwnMap->end() : nullptr;
}

cl_PropertyHolder::const_iterator cl_PropertyHolder::PropertyMapConstBegin() const {
  return m_spOwnMap ? m_spOwnMap->const_begin() : nullptr;
}

cl_PropertyHolder::const_iterator cl_PropertyHolder::PropertyMapConstEnd() const {
  return m_spOwnMap ? m_spOwnMap->const_end() : nullptr;
}

// ---- loading ----

bool cl_PropertyHolder::LinkObjects(cl_SerializeStream& stream) {
  cl_SmartPointer<cl_PropertyMap> kept(m_spOwnMap);
  if (!cl_Serializeable::LinkObjects(stream)) return false;
  if (!m_spOwnMap) {
    m_spOwnMap = kept;  // the stream held no map
  } else if (kept && kept != m_spOwnMap) {
    m_spOwnMap->SetLoadedMap(kept);
  }
  return true;
}

bool cl_PropertyHolder::PostLoadObjects(cl_SerializeStream& stream) {
  if (!cl_Serializeable::PostLoadObjects(stream)) return false;
  cl_SmartPointer<cl_PropertyMap> loaded(m_spOwnMap);
  if (!loaded) return true;
  cl_SmartPointer<cl_PropertyMap> kept(loaded->GetLoadedMap());
  if (!kept) return true;
  loaded->SetLoadedMap(nullptr);
  for (auto& [id, property] : *loaded) {
    if (!id || !property) continue;
    if (cl_Property* live = kept->GetProperty(id)) {
      live->Set(*property);  // a bound member takes the saved value
    } else {
      kept->RemoveProperty(*property);
      kept->AddProperty(*property);
    }
  }
  m_spOwnMap = kept;
  return true;
}

// ---- cl_PropTempHolder ----

cl_Property* cl_PropTempHolder::GetProperty(cl_PropertyID const* id) {
  if (cl_Property* own = FindOwn(id)) return own;
  for (cl_PropertyMap const* map : m_TemplateMaps) {
    if (!map) continue;
    if (cl_Property* found = map->GetProperty(id)) return found;
  }
  return nullptr;
}

cl_Property* cl_PropTempHolder::GetProperty(char const* name) {
  return GetProperty(cl_PropertyIDFactory::Intern(name));
}

bool cl_PropTempHolder::AttachTemplatePropMap(cl_PropertyMap const& map) {
  m_TemplateMaps.push_back(&map);
  return true;
}

bool cl_PropTempHolder::DetachTemplatePropMap(cl_PropertyMap const& map) {
  for (size_t i = 0; i < m_TemplateMaps.size(); ++i) {
    if (m_TemplateMaps[i] != &map) continue;
    m_TemplateMaps[i] = m_TemplateMaps.back();
    m_TemplateMaps.pop_back();
    return true;
  }
  return false;
}

cl_PropertyMap const* cl_PropTempHolder::GetTemplate(int index) const {
  if (index < 0 || index >= GetTemplateCount()) return nullptr;
  return m_TemplateMaps[static_cast<size_t>(index)];
}

}  // namespace yarvo::kernel
