// Properties that publish a member of their owner: writes go through to the member, and the
// member's value travels with the owner's properties in a savegame. The owner makes them in its
// constructor, binds them to its members, adds them with AddProperty and removes them before
// the members go. The function member property runs a member function of its owner when it is
// pressed (an editor button) and may offer a list of texts to choose from.
#pragma once

#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "kernel/Property.h"

namespace yarvo::kernel {

// The body shared by the member properties bound to a number or bool of their owner: the
// binding, the property's own copy of the value, taking the value of another property of exactly
// the same class, the number conversions, the clone (a `Plain` value property), and the stream
// form (the value alone).
//
// The getters answer the bound member, not the property's copy: the owner changes its member
// directly (that is what binding it is for), so what is read, saved or cloned must be what the
// member holds then; a savegame would otherwise keep a stale value. The copy serves while the
// property is unbound, as every property made by a stream is.
template <class Derived, class T, class Plain>
class tc_MemberValueProperty : public cl_Property {
 public:
  tc_MemberValueProperty() = default;
  // Takes the member's current value (zero or false without a member).
  tc_MemberValueProperty(char const* name, cl_Serializeable* owner, T* member)
      : cl_Property(name), m_pMember(member), m_pOwner(owner), m_Value(member ? *member : T()) {}
  tc_MemberValueProperty(cl_PropertyID const* id, cl_Serializeable* owner, T* member)
      : cl_Property(id), m_pMember(member), m_pOwner(owner), m_Value(member ? *member : T()) {}

  // Sets the property's value and the bound member.
  void SetValue(T value) {
    m_Value = value;
    if (m_pMember) *m_pMember = value;
  }
  // The bound member's value; the property's own copy when unbound.
  T GetValue() const { return m_pMember ? *m_pMember : m_Value; }
  // The value of a property of exactly this class; zero or false for any other.
  static T GetValue(cl_Property const& property) {
    return property.IsExactly<Derived>() ? static_cast<Derived const&>(property).GetValue() : T();
  }
  bool IsBound() const { return m_pMember != nullptr; }

  // Only from a property of exactly this class; the named classes add the kinds they take.
  bool Set(cl_Property const& source) override {
    if (!source.IsExactly<Derived>()) return false;
    SetValue(static_cast<Derived const&>(source).GetValue());
    return true;
  }
  // A bool counts as 1 or 0.
  bool GetValueInt(int& value) const override {
    value = static_cast<int>(GetValue());
    return true;
  }
  bool GetValueFloat(float& value) const override {
    value = static_cast<float>(GetValue());
    return true;
  }
  cl_Property* CloneProperty() const override {
    return new (std::nothrow) Plain(m_pPropertyID, GetValue());
  }
  using cl_Property::operator==;
  bool operator==(cl_Property const*) const override { return false; }

  // Bindings and owners are never written: a property made by a stream is unbound, and the
  // holder's load hands its value to the live property's Set.
  bool Save(cl_SerializeStream& stream) override {
    if (!cl_Property::Save(stream)) return false;
    value_stream::Write(stream, GetValue());
    return true;
  }
  bool Load(cl_SerializeStream& stream) override {
    if (!cl_Property::Load(stream)) return false;
    value_stream::Read(stream, m_Value);
    return true;
  }

 protected:
  T* m_pMember = nullptr;
  cl_Serializeable* m_pOwner = nullptr;  // recorded only
  T m_Value{};
};

class cl_Int32MemberProperty
    : public tc_MemberValueProperty<cl_Int32MemberProperty, int32_t, cl_IntProperty> {
  YARVO_DECLARE_CLASS()

 public:
  using tc_MemberValueProperty::tc_MemberValueProperty;

  // Also takes an int property, or a float property truncated toward zero.
  bool Set(cl_Property const& source) override;
  bool String2Value(cl_String const& text) override;
};

class cl_BoolMemberProperty
    : public tc_MemberValueProperty<cl_BoolMemberProperty, bool, cl_BoolProperty> {
  YARVO_DECLARE_CLASS()

 public:
  using tc_MemberValueProperty::tc_MemberValueProperty;

  // Also takes an int property (above 0 is true); not a bool property.
  bool Set(cl_Property const& source) override;
  bool String2Value(cl_String const& text) override;
};

// The body shared by the member properties bound to a text of their owner. Without an owner
// the property owns the string it points to; a property loaded from a stream makes a string of
// its own. It has no copy of the value: the getters answer the bound string.
template <class Derived, class S>
class tc_MemberStringProperty : public cl_Property {
 public:
  using t_Unit =
      std::remove_cv_t<std::remove_pointer_t<decltype(std::declval<S const&>().GetBuffer())>>;

  tc_MemberStringProperty() = default;
  tc_MemberStringProperty(char const* name, cl_Serializeable* owner, S* member)
      : cl_Property(name), m_pMember(member), m_pOwner(owner), m_bOwnsString(member && !owner) {}
  tc_MemberStringProperty(cl_PropertyID const* id, cl_Serializeable* owner, S* member)
      : cl_Property(id), m_pMember(member), m_pOwner(owner), m_bOwnsString(member && !owner) {}
  tc_MemberStringProperty(tc_MemberStringProperty const&) = delete;
  tc_MemberStringProperty& operator=(tc_MemberStringProperty const&) = delete;
  ~tc_MemberStringProperty() override {
    if (m_bOwnsString) delete m_pMember;
  }

  // Assigns the text to the bound string, making one of its own when none is bound.
  void SetValue(S const& value) { OwnString() = value; }
  S const* GetValue() const { return m_pMember; }
  // The text of a property of exactly this class that has a string; null otherwise.
  static t_Unit const* GetValue(cl_Property const& property) {
    if (!property.IsExactly<Derived>()) return nullptr;
    S const* text = static_cast<Derived const&>(property).m_pMember;
    return text ? text->GetBuffer() : nullptr;
  }

  // Only from a property of exactly this class, and only when this one has a string.
  bool Set(cl_Property const& source) override {
    if (!m_pMember || !source.IsExactly<Derived>()) return false;
    S const* text = static_cast<Derived const&>(source).m_pMember;
    *m_pMember = text ? *text : S();
    return true;
  }
  // Text that is no number still answers true, with what the conversion makes of it; false
  // without a string.
  bool GetValueInt(int& value) const override {
    if (!m_pMember) return false;
    value = m_pMember->ToInteger();
    return true;
  }
  bool GetValueFloat(float& value) const override {
    if (!m_pMember) return false;
    value = m_pMember->ToFloat();
    return true;
  }
  // An 8-bit cl_StringProperty with the text (16-bit text converted); empty without a string.
  cl_Property* CloneProperty() const override {
    cl_String narrow;
    if (m_pMember) narrow = *m_pMember;
    return new (std::nothrow) cl_StringProperty(m_pPropertyID, narrow);
  }
  using cl_Property::operator==;
  bool operator==(cl_Property const*) const override { return false; }

  bool Save(cl_SerializeStream& stream) override {
    if (!cl_Property::Save(stream)) return false;
    value_stream::Write(stream, m_pMember ? *m_pMember : S());
    return true;
  }
  // Reads into a new string of the property's own, which becomes the bound one.
  bool Load(cl_SerializeStream& stream) override {
    if (!cl_Property::Load(stream)) return false;
    if (m_bOwnsString) delete m_pMember;
    m_pMember = new S();
    m_bOwnsString = true;
    value_stream::Read(stream, *m_pMember);
    return true;
  }

 protected:
  S& OwnString() {
    if (!m_pMember) {
      m_pMember = new S();
      m_bOwnsString = true;
    }
    return *m_pMember;
  }

  S* m_pMember = nullptr;
  cl_Serializeable* m_pOwner = nullptr;  // recorded only
  bool m_bOwnsString = false;
};

class cl_StringMemberProperty : public tc_MemberStringProperty<cl_StringMemberProperty, cl_String> {
  YARVO_DECLARE_CLASS()

 public:
  using tc_MemberStringProperty::tc_MemberStringProperty;

  // Assigns the text (making a string of its own when unbound); true.
  bool String2Value(cl_String const& text) override;
};

class cl_UnicodeStringMemberProperty
    : public tc_MemberStringProperty<cl_UnicodeStringMemberProperty, cl_UnicodeString> {
  YARVO_DECLARE_CLASS()

 public:
  using tc_MemberStringProperty::SetValue;
  using tc_MemberStringProperty::tc_MemberStringProperty;
  void SetValue(cl_String const& value);
  // Not the virtual text form (which this kind lacks): assigns 16-bit text; true.
  bool String2Value(cl_UnicodeString const& text);
  using cl_Property::String2Value;
};

class cl_FunctionMemberProperty : public cl_Property {
  YARVO_DECLARE_CLASS()

 public:
  using t_Function = bool (cl_Serializeable::*)();

  struct st_Value {
    t_Function m_pFunction = nullptr;
    int32_t m_nSelection = -1;
    cl_Serializeable* m_pObject = nullptr;
    std::vector<cl_String> m_Strings;

    st_Value() = default;
    st_Value(cl_Serializeable* object, t_Function function)
        : m_pFunction(function), m_pObject(object) {}
    // A member function of a class derived from cl_Serializeable.
    template <class T>
    st_Value(T* object, bool (T::*function)())
        : m_pFunction(static_cast<t_Function>(function)), m_pObject(object) {}
  };

  // No function, selection 0, no object, no texts.
  cl_FunctionMemberProperty();
  cl_FunctionMemberProperty(char const* name, st_Value const& value);
  cl_FunctionMemberProperty(cl_PropertyID const* id, st_Value const& value);

  // Runs the function; the argument is not used.
  void SetValue(st_Value const& value);
  st_Value const& GetValue() const { return m_Value; }
  // The function's result; false when there is none.
  bool Run();

  void AddString(cl_String const& text) { m_Value.m_Strings.push_back(text); }
  void ClearStrings() { m_Value.m_Strings.clear(); }
  int GetStringCount() const { return static_cast<int>(m_Value.m_Strings.size()); }
  // Null for an index outside the list.
  cl_String const* GetString(int index) const;
  int GetSelection() const { return m_Value.m_nSelection; }
  void SetSelection(int selection) { m_Value.m_nSelection = selection; }

  bool Set(cl_Property const& source) override;
  bool Value2String(cl_String& text) const override;
  // A selection other than -1 in the text is taken first; then the function runs.
  bool String2Value(cl_String const& text) override;
  cl_Property* CloneProperty() const override;
  cl_FunctionMemberProperty* CloneProperty(cl_String const& name) const;
  using cl_Property::operator==;
  bool operator==(cl_Property const*) const override { return false; }

  bool Save(cl_SerializeStream& stream) override;
  bool Load(cl_SerializeStream& stream) override;

 protected:
  st_Value m_Value;
};

}  // namespace yarvo::kernel
