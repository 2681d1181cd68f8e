#include "kernel/PropertyMap.h"

#include "kernel/Property.h"

namespace yarvo::kernel {

YARVO_IMPLEMENT_CLASS(cl_PropertyMap, cl_Serializeable, 0)

cl_PropertyMap::cl_PropertyMap() = default;

cl_PropertyMap::~cl_PropertyMap() {
  ClearProperties();
  m_spLoadedMap = nullptr;
}

cl_Property* cl_PropertyMap::GetProperty(cl_PropertyID const* id) const {
  if (!id) return nullptr;
  auto it = m_Entries.find(id);
  return it == m_Entries.end() ? nullptr : it->second;
}

cl_Property* cl_PropertyMap::GetProperty(char const* name) const {
  return GetProperty(cl_PropertyIDFactory::Intern(name));
}

bool cl_PropertyMap::AddProperty(cl_Property& property) {
  cl_PropertyID const* id = property.GetPropertyID();
  if (!id) return false;
  auto [it, added] = m_Entries.emplace(id, &property);
  if (added) property.AddRef();
  return true;
}

bool cl_PropertyMap::RemoveProperty(cl_PropertyID const* id) {
  if (!id) return false;
  auto it = m_Entries.find(id);
  if (it == m_Entries.end()) return false;
  cl_Property* property = it->second;
  m_Entries.erase(it);
  property->Release();
  return true;
}

bool cl_PropertyMap::RemoveProperty(cl_Property const& property) {
  return RemoveProperty(property.GetPropertyID());
}

bool cl_PropertyMap::RemoveProperty(char const* name) {
  return RemoveProperty(cl_PropertyIDFactory::Intern(name));
}

void cl_PropertyMap::ClearProperties() {
  // Emptied first: a property's destructor must not find itself still listed.
  t_Map entries;
  entries.swap(m_Entries);
  for (auto& [id, property] : entries) property->Release();
}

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

}  // namespace yarvo::kernel
