#include "playcore/AliasDataHolder.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>

#include "kernel/Ascii.h"
#include "kernel/Property.h"
#include "kernel/SerializeStream.h"
#include "playcore/Position.h"
#include "services/Log.h"
#include "shellkit/LuaScriptMgr.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_AliasDataHolder, kernel::cl_CoreNode, 0)

namespace {

services::cl_LogSystem& Log() { return *services::cl_LogSystem::GetInstance(); }

// Never destroyed: holders may go at process exit after static objects, and each then reaches
// for the global holder's weak reference.
cl_WeakPointer<cl_AliasDataHolder>& GlobalHolder() {
  static auto* holder = new cl_WeakPointer<cl_AliasDataHolder>();
  return *holder;
}

std::string_view View(char const* text) {
  return text ? std::string_view(text) : std::string_view();
}

// The smallest bytes a saved alias entry takes: the name's length and the link ID.
constexpr int kMinSavedAlias = 8;

}  // namespace

int cl_AliasDataHolder::AliasStringCompare(char const* a, char const* b) {
  return kernel::CompareNoCase(View(a), View(b));
}

cl_AliasDataHolder::cl_AliasDataHolder() = default;

cl_AliasDataHolder::~cl_AliasDataHolder() {
  // The property map is let go last, after the aliases and the core node's part, and is most
  // often no longer in the cache: asked for now, it arrives meanwhile (a hint only).
  if (kernel::cl_PropertyMap const* map = GetPropertyMap()) __builtin_prefetch(map, 1);
  m_Aliases.clear();
  m_KeptObjects.clear();
}

// ---- the global holder ----

void cl_AliasDataHolder::SetGlobalDataHolder(cl_AliasDataHolder* holder) {
  GlobalHolder() = holder;
}

cl_AliasDataHolder* cl_AliasDataHolder::GetGlobalDataHolder() { return GlobalHolder().Get(); }

bool cl_AliasDataHolder::IsGlobal(char const* name) const {
  if (!name || name[0] != '#') return false;
  cl_AliasDataHolder* global = GetGlobalDataHolder();
  return global && global != this;
}

cl_AliasDataHolder& cl_AliasDataHolder::Target(char const* name) {
  return IsGlobal(name) ? *GetGlobalDataHolder() : *this;
}

// Every alias set asks, and for a sim the cast walks the whole chain of its classes to the root.
// A class's chain never changes once registered, so the answers for the last two classes asked
// are kept (the owner and the dynasty of every measure alternate). Each answer is one word, the
// class's address with the answer in its lowest bit (create structs are word-aligned), so that
// a holder filled on another thread never reads a class with another class's answer.
bool cl_AliasDataHolder::IsPosition(kernel::cl_Serializeable* object) {
  if (!object) return false;
  static_assert(alignof(st_ObjectCreateStruct) >= 2);
  static std::atomic<std::uintptr_t> answers[2];
  st_ObjectCreateStruct const* const type = object->GetCreateStruct();
  auto const cs = reinterpret_cast<std::uintptr_t>(type);
  for (std::atomic<std::uintptr_t> const& kept : answers) {
    std::uintptr_t const answer = kept.load(std::memory_order_relaxed);
    if ((answer & ~std::uintptr_t{1}) == cs) return (answer & 1) != 0;
  }
  bool const position = cl_Root::IsKindOf(type, &cl_Position::m_cs);
  answers[1].store(answers[0].load(std::memory_order_relaxed), std::memory_order_relaxed);
  answers[0].store(cs | (position ? 1 : 0), std::memory_order_relaxed);
  return position;
}

void cl_AliasDataHolder::KeepObject(kernel::cl_Serializeable* object) {
  if (object) m_KeptObjects.emplace_back(object);
}

// ---- aliases ----

void cl_AliasDataHolder::AddAlias(char const* name, kernel::cl_Serializeable* object, bool system) {
  if (!name || !object) return;
  if (IsGlobal(name)) {
    GetGlobalDataHolder()->AddAlias(name, object, system);
    return;
  }
  if (!system && kernel::EqualsNoCase(name, "owner")) {
    kernel::cl_String text;
    text.Format(64, "trying to overwrite the system alias %s", name);
    shellkit::cl_LuaScriptMgr* scripts = shellkit::cl_LuaScriptMgr::GetInstance();
    if (!scripts || !scripts->RaiseError(text)) Log().LogWarning("@Measures %s", text.GetBuffer());
  }
  std::string_view const wanted = View(name);
  auto const place = m_Aliases.lower_bound(wanted);
  if (place != m_Aliases.end() && !m_Aliases.key_comp()(wanted, place->first)) {
    place->second = object;  // the entry keeps the letters of its first name
  } else {
    // The entry's name is made in place, where a string made first was moved into it: that
    // string took an object ID before the entry's name took the next, and the IDs handed out
    // stay as they were.
    cl_Root::CreateOID();
    m_Aliases.emplace_hint(place, std::piecewise_construct, std::forward_as_tuple(name),
                           std::forward_as_tuple(object));
  }
  if (IsPosition(object)) KeepObject(object);
}

void cl_AliasDataHolder::AddAliasIfAbsent(char const* name, kernel::cl_Serializeable* object) {
  if (!name || m_Aliases.count(View(name))) return;
  m_Aliases.emplace(kernel::cl_String(name), object);
}

kernel::cl_Serializeable* cl_AliasDataHolder::GetAlias(char const* name) {
  if (!name) return nullptr;
  if (IsGlobal(name)) return GetGlobalDataHolder()->GetAlias(name);
  auto found = m_Aliases.find(View(name));
  return found == m_Aliases.end() ? nullptr : found->second.Get();
}

bool cl_AliasDataHolder::RemoveAlias(char const* name) {
  if (!name) return true;
  if (IsGlobal(name)) return GetGlobalDataHolder()->RemoveAlias(name);
  auto found = m_Aliases.find(View(name));
  if (found != m_Aliases.end()) m_Aliases.erase(found);
  return true;
}

bool cl_AliasDataHolder::RemoveAlias(kernel::cl_Serializeable* object) {
  if (!object) return false;
  std::erase_if(m_Aliases, [object](auto const& entry) { return entry.second.Get() == object; });
  return true;
}

bool cl_AliasDataHolder::ChangeAlias(char const* oldName, char const* newName) {
  if (!oldName || !newName) return false;
  // Not held counted here: an object nobody counts would go when the count fell back.
  kernel::cl_Serializeable* object = GetAlias(oldName);
  if (!object) return false;
  RemoveAlias(oldName);
  AddAlias(newName, object, false);
  return true;
}

char const* cl_AliasDataHolder::FindAliasByObject(kernel::cl_CoreNode& node) {
  for (auto const& [name, object] : m_Aliases) {
    if (object.Get() == &node) return name.GetBuffer();
  }
  cl_AliasDataHolder* global = GetGlobalDataHolder();
  return global && global != this ? global->FindAliasByObject(node) : nullptr;
}

void cl_AliasDataHolder::AddAliasByNode(char const* name, kernel::cl_CoreNode* node) {
  if (!name || !node || node->GetLinkCnt() == 0) return;
  if (IsGlobal(name)) {
    GetGlobalDataHolder()->AddAliasByNode(name, node);
    return;
  }
  for (int i = 0; i < node->GetLinkCnt(); ++i) {
    auto* object = yarvo::DynamicCast<kernel::cl_Serializeable>(node->GetLinkAt(i));
    if (!object) continue;
    if (i == 0) AddAlias(name, object, true);
    std::string const numbered = std::string(name) + std::to_string(i);
    AddAlias(numbered.c_str(), object, true);
  }
}

kernel::cl_CoreNode* cl_AliasDataHolder::ObtainAliasedList(char const* name) {
  if (!name) return nullptr;
  if (auto* list = yarvo::DynamicCast<kernel::cl_CoreNode>(GetAlias(name))) {
    list->RemoveAllLinks();
    return list;
  }
  cl_SmartPointer<kernel::cl_CoreNode> list = new (std::nothrow) kernel::cl_CoreNode();
  if (!list) return nullptr;
  AddChild(*list);
  AddAlias(name, list, true);
  return list;
}

// ---- data values ----

void cl_AliasDataHolder::SetLocalDataString(char const* name, char const* value) {
  if (!name || !value) return;
  if (kernel::cl_Property* present = FindOwn(name);
      present && present->IsExactly<kernel::cl_FloatProperty>()) {
    RemoveProperty(name);
  }
  SetValueString(name, value);
}

void cl_AliasDataHolder::SetLocalDataFloat(char const* name, float value) {
  if (name) SetValueFloat(name, value);
}

void cl_AliasDataHolder::SetDataString(char const* name, char const* value) {
  if (name && value) Target(name).SetLocalDataString(name, value);
}

void cl_AliasDataHolder::SetDataFloat(char const* name, float value) {
  if (name) Target(name).SetLocalDataFloat(name, value);
}

char const* cl_AliasDataHolder::GetDataString(char const* name) {
  if (!name) return nullptr;
  kernel::cl_Property* value = Target(name).FindOwn(name);
  return value ? value->GetValueString() : nullptr;
}

bool cl_AliasDataHolder::GetDataString(char const* name, kernel::cl_String& out) {
  if (!name) return false;
  kernel::cl_Property* value = Target(name).FindOwn(name);
  return value && value->GetValueString(out);
}

float cl_AliasDataHolder::GetDataFloat(char const* name) {
  float value = 0.0f;
  return GetDataFloat(name, value) ? value : 0.0f;
}

bool cl_AliasDataHolder::GetDataFloat(char const* name, float& out) {
  if (!name) return false;
  kernel::cl_Property* value = Target(name).FindOwn(name);
  return value && value->GetValueFloat(out);
}

bool cl_AliasDataHolder::HasData(char const* name) {
  return name && Target(name).FindOwn(name) != nullptr;
}

bool cl_AliasDataHolder::IsDataFloat(char const* name) {
  float unused = 0.0f;
  return GetDataFloat(name, unused);
}

void cl_AliasDataHolder::RemoveData(char const* name) {
  if (name) Target(name).RemoveProperty(name);
}

// ---- the whole holder ----

void cl_AliasDataHolder::Clear(bool aliases, bool data) {
  if (aliases) {
    CleanUpHierarchy();
    ClearAlias();
  }
  if (data) ClearPropertys();
}

void cl_AliasDataHolder::Clone(cl_AliasDataHolder* source) {
  if (!source || source == this) return;
  for (auto const& [name, object] : source->m_Aliases) AddAlias(name, object.Get(), true);
  CopyAllProperties(*source);
}

cl_SmartPointer<cl_AliasDataHolder> cl_AliasDataHolder::Clone() {
  st_ObjectCreateStruct* cs = GetCreateStruct();
  cl_SmartPointer<cl_AliasDataHolder> copy =
      yarvo::DynamicCast<cl_AliasDataHolder>(cs && cs->m_CreateFunc ? cs->m_CreateFunc() : nullptr);
  if (!copy) return copy;
  // Every measure's start copies its holder: a plain holder just made holds nothing a refill
  // would clear first. Any other class refills as it always did.
  if (cs == &m_cs && copy->IsEmptyHolder())
    copy->FillEmpty(*this);
  else
    copy->Refill(*this);
  return copy;
}

bool cl_AliasDataHolder::IsEmptyHolder() const {
  return m_Aliases.empty() && m_KeptObjects.empty() && GetChildCnt() == 0 &&
         GetPropertyCount() == 0;
}

void cl_AliasDataHolder::FillEmpty(cl_AliasDataHolder& source) {
  // What Clone(&source) adds to an empty holder, in the same steps: the source's names come in
  // its map's order, which is this map's, so each new entry goes at the end. A name the global
  // holder takes goes there, as AddAlias sends it; an entry whose object has gone is left out,
  // as AddAlias leaves it.
  for (auto const& [name, object] : source.m_Aliases) {
    kernel::cl_Serializeable* const alive = object.Get();
    char const* const text = name.GetBuffer();
    if (!text || !alive) continue;
    if (IsGlobal(text)) {
      GetGlobalDataHolder()->AddAlias(text, alive, true);
      continue;
    }
    // The object ID AddAlias takes in place of the string it no longer makes first.
    cl_Root::CreateOID();
    m_Aliases.emplace_hint(m_Aliases.end(), std::piecewise_construct, std::forward_as_tuple(text),
                           std::forward_as_tuple(alive));
    if (IsPosition(alive)) KeepObject(alive);
  }
  CopyAllProperties(source);
  for (int i = 0; i < source.GetChildCnt(); ++i) KeepObject(source.GetChildAt(i));
}

void cl_AliasDataHolder::Refill(cl_AliasDataHolder& source) {
  if (&source == this) return;
  // What this holder kept lives on until the copy has taken what it needs again, so that a
  // refill repeated for a long time holds no more than one copy does.
  std::vector<cl_SmartPointer<kernel::cl_Serializeable>> const before = std::move(m_KeptObjects);
  m_KeptObjects.clear();
  // The lists leave without being emptied: the source may share them.
  RemoveAllChilds();
  ClearAlias();
  ClearPropertys();
  Clone(&source);
  // A node has one parent: the copy shares the lists by holding them, and they stay there.
  for (int i = 0; i < source.GetChildCnt(); ++i) KeepObject(source.GetChildAt(i));
}

// ---- savegame ----

bool cl_AliasDataHolder::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::CollectObjects(stream)) return false;
  for (auto const& [name, object] : m_Aliases) {
    if (kernel::cl_Serializeable* alive = object.Get()) alive->CollectObjects(stream);
  }
  return true;
}

bool cl_AliasDataHolder::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Save(stream)) return false;
  stream << static_cast<int32_t>(m_Aliases.size());
  for (auto const& [name, object] : m_Aliases) {
    stream << name;
    stream.WriteLinkID(object.Get());
  }
  return true;
}

bool cl_AliasDataHolder::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Load(stream)) return false;
  m_LoadedNames.clear();
  int32_t count = 0;
  stream >> count;
  if (count < 0 || count > stream.BytesLeft() / kMinSavedAlias) {
    Log().LogError("@Measures #E cl_AliasDataHolder::Load: %d aliases do not fit in the stream",
                   count);
    return false;
  }
  m_LoadedNames.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    kernel::cl_String name;
    stream >> name;
    stream.ReadLinkID();
    m_LoadedNames.push_back(name);
  }
  return true;
}

bool cl_AliasDataHolder::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::LinkObjects(stream)) return false;
  for (kernel::cl_String const& name : m_LoadedNames) {
    kernel::cl_Serializeable* object = stream.LinkSerializeable();
    // An entry whose object had gone comes back with a null target; a name met twice keeps its
    // first entry.
    if (m_Aliases.count(name)) continue;
    m_Aliases.emplace(name, object);
    if (IsPosition(object)) KeepObject(object);
  }
  m_LoadedNames.clear();
  return true;
}

}  // namespace yarvo::playcore
