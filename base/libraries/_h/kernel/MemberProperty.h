// Properties that publish a member of their owner: writes go through to the member, and the
// member's value travels with the owner's properties in a savegame. The owner makes them in its
// constructor, binds them to its members, adds them with AddProperty and removes them before
// the members go. The function member property runs a member function of its owner when it is
// pressed (an editor button) and may offer a list of texts to choose from.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/Property.h"

namespace yarvo::kernel {

class cl_Int32MemberProperty : public cl_Property {
  YARVO_DECLARE_CLASS()

 public:
  cl_Int32MemberProperty() = default;
  cl_Int32MemberProperty(char const* name, cl_Serializeable* owner, int* member);
  cl_Int32MemberProperty(cl_PropertyID const* id, cl_Serializeable* owner, int* member);

  // Sets the property's value and the bound member.
  void SetValue(int value);
  // The bound member's value (the property's own copy when unbound).
  int GetValue() const { return m_pMember ? *m_pMember : m_Value; }
  static int GetValue(cl_Property const& property);
  bool IsBound() const { return m_pMember != nullptr; }

  bool Set(cl_Property const& source) override;
  bool GetValueInt(int& value) const override;
  bool GetValueFloat(float& value) const override;
  bool String2Value(cl_String const& text) override;
  cl_Property* CloneProperty() const override;
  using cl_Property::operator==;
  bool operator==(cl_Property const*) const override { return false; }

  bool Save(cl_SerializeStream& stream) override;
  bool Load(cl_SerializeStream& stream) override;

 protected:
  int* m_pMember = nullptr;
  cl_Serializeable* m_pOwner = nullptr;  // recorded only
  int32_t m_Value = 0;
};

class cl_BoolMemberProperty : public cl_Property {
  YARVO_DECLARE_CLASS()

 public:
  cl_BoolMemberProperty() = default;
  cl_BoolMemberProperty(char const* name, cl_Serializeable* owner, bool* member);
  cl_BoolMemberProperty(cl_PropertyID const* id, cl_Serializeable* owner, bool* member);

  void SetValue(bool value);
  bool GetValue() const { return m_pMember ? *m_pMember : m_Value; }
  static bool GetValue(cl_Property const& property);
  bool IsBound() const { return m_pMember != nullptr; }

  // Takes an int property (above 0 is true) or another bool member property only.
  bool Set(cl_Property const& source) override;
  bool GetValueInt(int& value) const override;
  bool GetValueFloat(float& value) const override;
  bool String2Value(cl_String const& text) override;
  cl_Property* CloneProperty() const override;
  using cl_Property::operator==;
  bool operator==(cl_Property const*) const override { return false; }

  bool Save(cl_SerializeStream& stream) override;
  bool Load(cl_SerializeStream& stream) override;

 protected:
  bool* m_pMember = nullptr;
  cl_Serializeable* m_pOwner = nullptr;
  bool m_Value = false;
};

// Bound to a cl_String of the owner. Without an owner the property owns the string it points
// to; a property loaded from a stream makes a string of its own.
class cl_StringMemberProperty : public cl_Property {
  YARVO_DECLARE_CLASS()

 public:
  cl_StringMemberProperty() = default;
  cl_StringMemberProperty(char const* name, cl_Serializeable* owner, cl_String* member);
  cl_StringMemberProperty(cl_PropertyID const* id, cl_Serializeable* owner, cl_String* member);
  cl_StringMemberProperty(cl_StringMemberProperty const&) = delete;
  cl_StringMemberProperty& operator=(cl_StringMemberProperty const&) = delete;
  ~cl_StringMemberProperty() override;

  // Assigns the text to the bound string, making one of its own when none is bound.
  void SetValue(cl_String const& value);
  cl_String const* GetValue() const { return m_pMember; }
  static char const* GetValue(cl_Property const& property);

  bool Set(cl_Property const& source) override;
  bool GetValueInt(int& value) const override;
  bool GetValueFloat(float& value) const override;
  bool String2Value(cl_String const& text) override;
  cl_Property* CloneProperty() const override;
  using cl_Property::operator==;
  bool operator==(cl_Property const*) const override { return false; }

  bool Save(cl_SerializeStream& stream) override;
  bool Load(cl_SerializeStream& stream) override;

 protected:
  cl_String& OwnString();

  cl_String* m_pMember = nullptr;
  cl_Serializeable* m_pOwner = nullptr;
  bool m_bOwnsString = false;
};

class cl_UnicodeStringMemberProperty : public cl_Property {
  YARVO_DECLARE_CLASS()

 public:
  cl_UnicodeStringMemberProperty() = default;
  cl_UnicodeStringMemberProperty(char const* name, cl_Serializeable* owner,
                                 cl_UnicodeString* member);
  cl_UnicodeStringMemberProperty(cl_PropertyID const* id, cl_Serializeable* owner,
                                 cl_UnicodeString* member);
  cl_UnicodeStringMemberProperty(cl_UnicodeStringMemberProperty const&) = delete;
  cl_UnicodeStringMemberProperty& operator=(cl_UnicodeStringMemberProperty const&) = delete;
  ~cl_UnicodeStringMemberProperty() override;

  void SetValue(cl_String const& value);
  void SetValue(cl_UnicodeString const& value);
  // Not the virtual text form (which this kind lacks): assigns 16-bit text; true.
  bool String2Value(cl_UnicodeString const& text);
  using cl_Property::String2Value;
  cl_UnicodeString const* GetValue() const { return m_pMember; }
  static char16_t const* GetValue(cl_Property const& property);

  bool Set(cl_Property const& source) override;
  bool GetValueInt(int& value) const override;
  bool GetValueFloat(float& value) const override;
  // Gives an 8-bit cl_StringProperty.
  cl_Property* CloneProperty() const override;
  using cl_Property::operator==;
  bool operator==(cl_Property const*) const override { return false; }

  bool Save(cl_SerializeStream& stream) override;
  bool Load(cl_SerializeStream& stream) override;

 protected:
  cl_UnicodeString& OwnString();

  cl_UnicodeString* m_pMember = nullptr;
  cl_Serializeable* m_pOwner = nullptr;
  bool m_bOwnsString = false;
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
