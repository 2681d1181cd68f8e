// Property values: the typed half of a named value that an object carries (the name is its
// interned cl_PropertyID). Each value class fixes how it converts to the other kinds, its text
// forms, its equality, its clone and its stream form. Kinds are told apart by exact class,
// never by inheritance: a class derived from cl_IntProperty is not an int property here.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "kernel/PropertyID.h"
#include "kernel/RecordPool.h"
#include "kernel/Serializeable.h"
#include "kernel/String.h"
#include "kernel/UnicodeString.h"

namespace yarvo::kernel {

class cl_PropertyMap;
class cl_SerializeStream;

class cl_Property : public cl_Serializeable {
  YARVO_DECLARE_CLASS()

 public:
  // Marks a property made for the length of one call, such as the value a holder's setter hands
  // to ChangeProperty: it uses the caller's identifier without a reference of its own, as the
  // caller keeps the identifier alive for the call. A copy of it holds its reference as usual.
  struct st_BorrowedID {};

  cl_Property();
  explicit cl_Property(cl_PropertyID const* id);
  cl_Property(cl_PropertyID const* id, st_BorrowedID) : m_pPropertyID(id), m_BorrowedID(true) {}
  // Interns the name.
  explicit cl_Property(char const* name);
  cl_Property(cl_Property const& other);
  cl_Property& operator=(cl_Property const& other);
  ~cl_Property() override;

  // Values are cloned into a map for every script and measure a character starts, and freed
  // with it: they (and every class derived from this one) take their memory from the record
  // free lists.
  YARVO_RECORD_MEMORY()

  // The identifier holds a reference for the property: names outlive every property using them.
  cl_PropertyID const* GetPropertyID() const { return m_pPropertyID; }
  void SetPropertyID(cl_PropertyID const* id);
  // The identifier's name; null (or "(null)" when printable) without one.
  char const* GetName(bool printable = false) const override;

  // Takes the value of another property, converted into this kind; false when it cannot.
  virtual bool Set(cl_Property const& source);
  // Numbers convert among int, float and bool and from numeric text (see Property.cpp).
  virtual bool GetValueInt(int& value) const;
  virtual bool GetValueFloat(float& value) const;
  // 8-bit text only from a string property, 16-bit text only from a unicode string property.
  virtual bool GetValueString(cl_String& value) const;
  virtual char const* GetValueString() const;
  virtual bool GetValueUnicodeString(cl_UnicodeString& value) const;
  virtual char16_t const* GetValueUnicodeString() const;
  // Text forms; false (value unchanged) where the class has none.
  virtual bool Value2String(cl_String& text) const;
  virtual bool String2Value(cl_String const& text);
  virtual bool Value2UnicodeString(cl_UnicodeString& text) const;
  virtual bool UnicodeString2Value(cl_UnicodeString const& text);
  // A new property of the same kind, identifier and value; null when the kind cannot be cloned
  // or memory runs out.
  virtual cl_Property* CloneProperty() const;
  using cl_Root::operator==;
  virtual bool operator==(cl_Property const* other) const;

  bool IsInteger() const;
  bool IsFloat() const;

  template <class T>
  bool IsExactly() const {
    return GetCreateStruct() == &T::m_cs;
  }

 protected:
  // Toward zero; NaN gives 0 and values beyond the int range the nearest end of it.
  static int FloatToInt(float value);
  // True when the first character is 'T', 't' or '1', or the text is empty.
  static bool TextToBool(char const* text);
  static void FormatFloat(float value, cl_String& out);

  cl_PropertyID const* m_pPropertyID = nullptr;
  bool m_BorrowedID = false;  // no reference held on m_pPropertyID
};

// The stream forms of the values that the property templates hold: the value alone, as the
// serialise stream writes it; a vector as its element count and then the elements. Read answers
// false when a count does not fit in what the stream still holds (the vector is then empty).
namespace value_stream {
void Write(cl_SerializeStream& stream, int32_t value);
void Write(cl_SerializeStream& stream, float value);
void Write(cl_SerializeStream& stream, bool value);
void Write(cl_SerializeStream& stream, cl_String const& value);
void Write(cl_SerializeStream& stream, cl_UnicodeString const& value);
void Write(cl_SerializeStream& stream, std::vector<float> const& value);
void Write(cl_SerializeStream& stream, std::vector<cl_String> const& value);
bool Read(cl_SerializeStream& stream, int32_t& value);
bool Read(cl_SerializeStream& stream, float& value);
bool Read(cl_SerializeStream& stream, bool& value);
bool Read(cl_SerializeStream& stream, cl_String& value);
bool Read(cl_SerializeStream& stream, cl_UnicodeString& value);
bool Read(cl_SerializeStream& stream, std::vector<float>& value);
bool Read(cl_SerializeStream& stream, std::vector<cl_String>& value);
}  // namespace value_stream

// The body shared by the property classes that hold one value in m_Value: its accessors, taking
// the value of another property of exactly the same class, the clone, equality of the values
// and the stream form (the value alone). `Derived` is the named class: its create struct is the
// kind (so registry names, versions and slots stay the named classes'), and a clone is one of
// it. The named classes add the conversions and text forms that differ.
template <class Derived, class T>
class tc_ValueProperty : public cl_Property {
 public:
  // Numbers and bools are handed out by value, texts and vectors by reference.
  using t_Get = std::conditional_t<std::is_scalar_v<T>, T, T const&>;

  tc_ValueProperty() = default;
  tc_ValueProperty(char const* name, T value) : cl_Property(name), m_Value(std::move(value)) {}
  tc_ValueProperty(cl_PropertyID const* id, T value) : cl_Property(id), m_Value(std::move(value)) {}
  tc_ValueProperty(cl_PropertyID const* id, T value, st_BorrowedID borrowed)
      : cl_Property(id, borrowed), m_Value(std::move(value)) {}

  t_Get GetValue() const { return m_Value; }
  bool SetValue(T value) {
    m_Value = std::move(value);
    return true;
  }

  // Only from a property of exactly this class; the named classes add their conversions.
  bool Set(cl_Property const& source) override {
    if (!source.IsExactly<Derived>()) return false;
    m_Value = static_cast<Derived const&>(source).m_Value;
    return true;
  }
  cl_Property* CloneProperty() const override {
    return new (std::nothrow) Derived(m_pPropertyID, m_Value);
  }
  using cl_Property::operator==;
  // Exactly this class with an equal value (floats compare as floats: NaN equals nothing).
  bool operator==(cl_Property const* other) const override {
    return other && other->IsExactly<Derived>() &&
           static_cast<Derived const*>(other)->m_Value == m_Value;
  }

  bool Save(cl_SerializeStream& stream) override {
    value_stream::Write(stream, m_Value);
    return true;
  }
  bool Load(cl_SerializeStream& stream) override { return value_stream::Read(stream, m_Value); }

 protected:
  T m_Value{};
};

class cl_IntProperty : public tc_ValueProperty<cl_IntProperty, int32_t> {
  YARVO_DECLARE_CLASS()

 public:
  using tc_ValueProperty::GetValue;
  using tc_ValueProperty::tc_ValueProperty;
  static int GetValue(cl_Property const& property);

  // A float source is truncated toward zero; any other kind answers through its GetValueInt.
  bool Set(cl_Property const& source) override;
  bool Value2String(cl_String& text) const override;
  bool String2Value(cl_String const& text) override;
};

class cl_FloatProperty : public tc_ValueProperty<cl_FloatProperty, float> {
  YARVO_DECLARE_CLASS()

 public:
  using tc_ValueProperty::GetValue;
  using tc_ValueProperty::tc_ValueProperty;
  static float GetValue(cl_Property const& property);

  // An int source converts; any other kind answers through its GetValueFloat.
  bool Set(cl_Property const& source) override;
  bool Value2String(cl_String& text) const override;
  bool String2Value(cl_String const& text) override;
};

class cl_BoolProperty : public tc_ValueProperty<cl_BoolProperty, bool> {
  YARVO_DECLARE_CLASS()

 public:
  using tc_ValueProperty::GetValue;
  using tc_ValueProperty::tc_ValueProperty;
  static bool GetValue(cl_Property const& property);

  // An int source is true when not 0; any other kind answers through its GetValueInt.
  bool Set(cl_Property const& source) override;
  bool Value2String(cl_String& text) const override;
  bool String2Value(cl_String const& text) override;
  using cl_Property::operator==;
  // Equal only to an int property whose value is above 0 exactly when this one is true.
  bool operator==(cl_Property const* other) const override;
};

class cl_StringProperty : public tc_ValueProperty<cl_StringProperty, cl_String> {
  YARVO_DECLARE_CLASS()

 public:
  using tc_ValueProperty::GetValue;
  using tc_ValueProperty::tc_ValueProperty;
  static cl_String const* GetValue(cl_Property const& property);

  // Text is taken as it is; a number becomes its decimal text, a float its "%f" text.
  bool Set(cl_Property const& source) override;
  bool GetValueString(cl_String& value) const override;
  char const* GetValueString() const override;
  bool Value2String(cl_String& text) const override;
  bool String2Value(cl_String const& text) override;
};

class cl_UnicodeStringProperty
    : public tc_ValueProperty<cl_UnicodeStringProperty, cl_UnicodeString> {
  YARVO_DECLARE_CLASS()

 public:
  using tc_ValueProperty::GetValue;
  using tc_ValueProperty::tc_ValueProperty;
  static cl_UnicodeString const* GetValue(cl_Property const& property);
  virtual void GetUnicodeString(cl_UnicodeString& out) const { out = m_Value; }

  // 16-bit text is taken as it is; 8-bit text only through a number.
  bool Set(cl_Property const& source) override;
  bool GetValueUnicodeString(cl_UnicodeString& value) const override;
  char16_t const* GetValueUnicodeString() const override;
  bool Value2UnicodeString(cl_UnicodeString& text) const override;
  bool UnicodeString2Value(cl_UnicodeString const& text) override;
};

// Raw bytes, copied in and owned.
class cl_BlobProperty : public cl_Property {
  YARVO_DECLARE_CLASS()

 public:
  cl_BlobProperty() = default;
  cl_BlobProperty(char const* name, unsigned char const* data, int size);
  cl_BlobProperty(cl_PropertyID const* id, unsigned char const* data, int size);
  cl_BlobProperty(cl_BlobProperty const& other);
  cl_BlobProperty& operator=(cl_BlobProperty const& other);
  ~cl_BlobProperty() override = default;

  char const* NameOfClass() const override { return "cl_BlobProperty"; }
  char const* NameOfBaseClass() const override { return "cl_Property"; }

  unsigned char const* GetData() const { return m_pData.get(); }
  int GetDataSize() const { return m_nDataSize; }

  bool Set(cl_Property const& source) override;
  cl_Property* CloneProperty() const override;
  using cl_Property::operator==;
  bool operator==(cl_Property const* other) const override;

  bool Save(cl_SerializeStream& stream) override;
  bool Load(cl_SerializeStream& stream) override;

 protected:
  // Replaces the bytes; false when memory runs out (the property is then empty).
  bool Assign(unsigned char const* data, int size);

  std::unique_ptr<unsigned char[]> m_pData;
  int32_t m_nDataSize = 0;
};

// Refers to a property map it neither owns nor counts; it is never cloned or saved.
class cl_PropMapProperty : public cl_Property {
  YARVO_DECLARE_CLASS()

 public:
  cl_PropMapProperty() = default;
  cl_PropMapProperty(char const* name, cl_PropertyMap const* map)
      : cl_Property(name), m_Value(map) {}
  cl_PropMapProperty(cl_PropertyID const* id, cl_PropertyMap const* map)
      : cl_Property(id), m_Value(map) {}

  cl_PropertyMap const* GetValue() const { return m_Value; }
  bool SetValue(cl_PropertyMap const* map) {
    m_Value = map;
    return true;
  }
  cl_Property* GetProperty(char const* name) const;
  cl_Property* GetProperty(cl_PropertyID const* id) const;

  bool Set(cl_Property const& source) override;
  cl_Property* CloneProperty() const override { return nullptr; }
  using cl_Property::operator==;
  bool operator==(cl_Property const*) const override { return false; }

  bool Save(cl_SerializeStream& stream) override;
  bool Load(cl_SerializeStream& stream) override;

 protected:
  cl_PropertyMap const* m_Value = nullptr;
};

class cl_FloatArrayProperty : public tc_ValueProperty<cl_FloatArrayProperty, std::vector<float>> {
  YARVO_DECLARE_CLASS()

 public:
  using tc_ValueProperty::tc_ValueProperty;

  bool Value2String(cl_String& text) const override;
};

class cl_StringArrayProperty
    : public tc_ValueProperty<cl_StringArrayProperty, std::vector<cl_String>> {
  YARVO_DECLARE_CLASS()

 public:
  using tc_ValueProperty::tc_ValueProperty;

  bool Value2String(cl_String& text) const override;
};

}  // namespace yarvo::kernel
