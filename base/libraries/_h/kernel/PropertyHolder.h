// An object that carries named values: core nodes, input devices, GUI windows, game objects,
// events and commands, the serialise stream. It owns one cl_PropertyMap (made on the first
// setting). The first setting of a name fixes the kind of its property; later settings convert
// into that kind. A class may register, once per class, a member function to run whenever a
// given property is changed through the holder.
#pragma once

#include <map>
#include <vector>

#include "kernel/PropertyID.h"
#include "kernel/PropertyMap.h"
#include "kernel/Serializeable.h"
#include "kernel/SmartPointer.h"

namespace yarvo::kernel {

class cl_Property;
class cl_String;
class cl_UnicodeString;

class cl_PropertyHolder : public cl_Serializeable {
  YARVO_DECLARE_CLASS()
  // Saved as the link to its map.
  YARVO_DECLARE_AUTOSERIALIZE()

 public:
  // A change callback: a member function of the holder's class, run after the change.
  using t_PropertyCallback = bool (cl_RootRef::*)(cl_Property const&);
  using t_CallbackMap = std::map<cl_PropertyID const*, t_PropertyCallback, st_PropertyIDLess>;
  using iterator = cl_PropertyMap::iterator;
  using const_iterator = cl_PropertyMap::const_iterator;

  cl_PropertyHolder();
  // A copy shares the source's map (one more reference to the same map object).
  cl_PropertyHolder(cl_PropertyHolder const& other);
  cl_PropertyHolder& operator=(cl_PropertyHolder const& other);
  ~cl_PropertyHolder() override;

  // ---- change callbacks (see YARVO_DECLARE_PROPERTY_CALLBACKS) ----
  virtual t_CallbackMap* GetCallbackMap();
  virtual void InitCallbacks();
  virtual void CreateCallbacks(t_CallbackMap& map);
  // Runs the callback of the property's identifier when this holder uses callbacks; true.
  virtual bool ExecPropertyCallback(cl_Property const* property);

  // ---- the map ----
  // Stores the property object itself, replacing one of the same identifier; no callback.
  // False when the property has no identifier.
  virtual bool AddProperty(cl_Property& property);
  virtual bool RemoveProperty(cl_PropertyID const* id);
  virtual bool RemoveProperty(char const* name);
  virtual bool RemoveProperty(cl_Property const& property);
  // Empties the map and keeps the map object.
  virtual void ClearPropertys();
  // Converts the value into the stored property's kind (or stores a clone when the name is
  // new) and runs the callback; false, with nothing changed, when the value does not convert.
  virtual bool ChangeProperty(cl_Property const& property);
  // ChangeProperty for each entry of the map, in its order; true.
  virtual bool ChangePropertyMap(cl_PropertyMap const& map);
  virtual cl_Property* GetProperty(cl_PropertyID const* id) const;
  // Interns the name.
  virtual cl_Property* GetProperty(char const* name) const;

  // ---- setters: build a temporary property and pass it to ChangeProperty ----
  void SetValueInt(char const* name, int value);
  void SetValueInt(cl_PropertyID const* id, int value);
  void SetValueFloat(char const* name, float value);
  void SetValueFloat(cl_PropertyID const* id, float value);
  void SetValueString(char const* name, char const* value);
  void SetValueString(cl_PropertyID const* id, char const* value);
  void SetValueUnicodeString(char const* name, char16_t const* value);
  void SetValueUnicodeString(cl_PropertyID const* id, char16_t const* value);
  void SetValueBLOB(char const* name, unsigned char const* data, int size);
  void SetValueBLOB(cl_PropertyID const* id, unsigned char const* data, int size);

  // ---- getters of the own map; a name is interned only when the holder has a map ----
  bool GetValueInt(char const* name, int& value) const;
  bool GetValueInt(cl_PropertyID const* id, int& value) const;
  // 0 when absent or when the value does not convert.
  int GetValueInt(char const* name) const;
  int GetValueInt(cl_PropertyID const* id) const;
  bool GetValueFloat(char const* name, float& value) const;
  bool GetValueFloat(cl_PropertyID const* id, float& value) const;
  float GetValueFloat(char const* name) const;
  float GetValueFloat(cl_PropertyID const* id) const;
  bool GetValueString(char const* name, cl_String& value) const;
  bool GetValueString(cl_PropertyID const* id, cl_String& value) const;
  char const* GetValueString(char const* name) const;
  char const* GetValueString(cl_PropertyID const* id) const;
  bool GetValueUnicodeString(char const* name, cl_UnicodeString& value) const;
  bool GetValueUnicodeString(cl_PropertyID const* id, cl_UnicodeString& value) const;
  char16_t const* GetValueUnicodeString(char const* name) const;
  char16_t const* GetValueUnicodeString(cl_PropertyID const* id) const;

  // Changes an existing property from text and runs its callback; false when there is none
  // or the text does not convert (nothing is added).
  bool String2Value(char const* name, cl_String const& text);
  // Clones every property of the other holder into this one (replacing same names); no
  // callbacks.
  void CopyAllProperties(cl_PropertyHolder const& other);

  int GetPropertyCount() const;
  // Begin and end are one empty range when the holder has no map.
  iterator PropertyMapBegin();
  iterator PropertyMapEnd();
  const_iterator PropertyMapConstBegin() const;
  const_iterator PropertyMapConstEnd() const;
  cl_PropertyMap* GetPropertyMap() const { return m_spOwnMap; }

  // Loading keeps the live property objects (member properties bound to this object): the map
  // built by the constructor takes the loaded values, properties only the stream has are
  // added, and no callback runs.
  bool LinkObjects(cl_SerializeStream& stream) override;
  bool PostLoadObjects(cl_SerializeStream& stream) override;

  static void RegisterChangePropertyCallback(t_CallbackMap& map, cl_PropertyID const* id,
                                             t_PropertyCallback function);
  static void RegisterChangePropertyCallback(t_CallbackMap& map, char const* name,
                                             t_PropertyCallback function);
  // A member function of a derived class.
  template <class T, class Key>
  static void RegisterChangePropertyCallback(t_CallbackMap& map, Key key,
                                             bool (T::*function)(cl_Property const&)) {
    RegisterChangePropertyCallback(map, key, static_cast<t_PropertyCallback>(function));
  }

 protected:
  // The map, made when missing; null only when memory runs out.
  cl_PropertyMap* OwnMap();
  cl_Property* FindOwn(char const* name) const;
  cl_Property* FindOwn(cl_PropertyID const* id) const {
    return m_spOwnMap ? m_spOwnMap->GetProperty(id) : nullptr;
  }

  cl_SmartPointer<cl_PropertyMap> m_spOwnMap;
  bool m_bUseCallbacks = false;

 private:
  // What the setters do: ChangeProperty with a `Kind` of `value`. The stored property is changed
  // in place when it is exactly a `Kind` (its Set would only copy the value) and the object's
  // class keeps the holder's own ChangeProperty (no override watches the change).
  template <class Kind, class Value>
  void SetValueOfKind(cl_PropertyID const* id, Value value);
  // The object's ChangeProperty is cl_PropertyHolder's own.
  bool KeepsOwnChangeProperty() const;
};

// A holder that also looks properties up in attached template maps (not owned, not counted).
class cl_PropTempHolder : public cl_PropertyHolder {
  YARVO_DECLARE_CLASS()

 public:
  cl_PropTempHolder() = default;
  cl_PropTempHolder(cl_PropTempHolder const& other) = default;
  cl_PropTempHolder& operator=(cl_PropTempHolder const& other) = default;
  ~cl_PropTempHolder() override = default;

  using cl_PropertyHolder::GetProperty;
  // The own map first, then the templates in the order attached.
  virtual cl_Property* GetProperty(cl_PropertyID const* id);
  virtual cl_Property* GetProperty(char const* name);
  // The same map may be attached twice; true.
  virtual bool AttachTemplatePropMap(cl_PropertyMap const& map);
  // The first entry of the map makes room for the last one; false when it is not attached.
  virtual bool DetachTemplatePropMap(cl_PropertyMap const& map);

  int GetTemplateCount() const { return static_cast<int>(m_TemplateMaps.size()); }
  cl_PropertyMap const* GetTemplate(int index) const;

 protected:
  std::vector<cl_PropertyMap const*> m_TemplateMaps;
};

}  // namespace yarvo::kernel

// Change callbacks of a holder class: one static table per class, filled on the first
// construction. The class's constructor calls InitCallbacks(); its CreateCallbacks calls the
// base class's first, then registers its own entries (a base class's entry for a name stays).
#define YARVO_DECLARE_PROPERTY_CALLBACKS()                                 \
 protected:                                                                \
  static ::yarvo::kernel::cl_PropertyHolder::t_CallbackMap ms_CallbackMap; \
  static bool ms_bCallbacksCreated;                                        \
                                                                           \
 public:                                                                   \
  t_CallbackMap* GetCallbackMap() override { return &ms_CallbackMap; }     \
  void InitCallbacks() override;                                           \
  void CreateCallbacks(t_CallbackMap& map) override;

#define YARVO_IMPLEMENT_PROPERTY_CALLBACKS(cls)                          \
  ::yarvo::kernel::cl_PropertyHolder::t_CallbackMap cls::ms_CallbackMap; \
  bool cls::ms_bCallbacksCreated = false;                                \
  void cls::InitCallbacks() {                                            \
    m_bUseCallbacks = true;                                              \
    if (!ms_bCallbacksCreated) {                                         \
      CreateCallbacks(ms_CallbackMap);                                   \
      ms_bCallbacksCreated = true;                                       \
    }                                                                    \
  }
