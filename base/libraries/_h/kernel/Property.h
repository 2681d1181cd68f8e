// Property values: the typed half of a named value that an object carries (the name is its
// interned cl_PropertyID). Each value class fixes how it converts to the other kinds, its text
// forms, its equality, its clone and its stream form. Kinds are told apart by exact class,
// never by inheritance: a class derived from cl_IntProperty is not an int property here.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/PropertyID.h"
#include "kernel/Serializeable.h"
#include "kernel/String.h"
#include "kernel/UnicodeString.h"

namespace yarvo::kernel {

class cl_PropertyMap;

class cl_Property : public cl_Serializeable {
  YARVO_DECLARE_CLASS()

 public:
  cl_Property();
  explicit cl_Property(cl_PropertyID const* id);
  // Interns the name.
  explicit cl_Property(char const* name);
  cl_Property(cl_Property const& other);
  cl_Property& operator=(cl_Property const& other);
  ~cl_Property() override;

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
};

class cl_IntProperty : public cl_Property {
  YARVO_DECLARE_CLASS()

 public:
  cl_IntProperty() = default;
  cl_IntProperty(char const* name, int value) : cl_Property(name), m_Value(value) {}
  cl_IntProperty(cl_PropertyID const* id, int value) : cl_Property(id), m_Value(value) {}

  int GetValue() const { return m_Value; }
  bool SetValue(int value) {
    m_Value = value;
    return true;
  }
  static int GetValue(cl_Property const& property);

  bool Set(cl_Property const& source) override;
  bool Value2String(cl_String& text) const override;
  bool String2Value(cl_String const& text) override;
  cl_Property* CloneProperty() const override;
  using cl_Property::operator==;
  bool operator==(cl_Property const* other) const override;

  bool Save(cl_SerializeStream& stream) override;
  bool Load(cl_SerializeStream& stream) override;

 protected:
  int32_t m_Value = 0;
};

class cl_FloatProperty : public cl_Property {
  YARVO_DECLARE_CLASS()

 public:
  cl_FloatProperty() = default;
  cl_FloatProperty(char const* name, float value) : cl_Property(name), m_Value(value) {}
  cl_FloatProperty(cl_PropertyID const* id, float value) : cl_Property(id), m_Value(value) {}

  float GetValue() const { return m_Value; }
  bool SetValue(float value) {
    m_Value = value;
    return true;
  }
  static float GetValue(cl_Property const& property);

  bool Set(cl_Property const& source) override;
  bool Value2String(cl_String& text) const override;
  bool String2Value(cl_String const& text) override;
  cl_Property* CloneProperty() const override;
  using cl_Property::operator==;
  bool operator==(cl_Property const* other) const override;

  bool Save(cl_SerializeStream& stream) override;
  bool Load(cl_SerializeStream& stream) override;

 protected:
  float m_Value = 0.0f;
};

class cl_BoolProperty : public cl_Property {
  YARVO_DECLARE_CLASS()

 public:
  cl_BoolProperty() = default;
  cl_BoolProperty(char const* name, bool value) : cl_Property(name), m_Value(value) {}
  cl_BoolProperty(cl_PropertyID const* id, bool value) : cl_Property(id), m_Value(value) {}

  bool GetValue() const { return m_Value; }
  bool SetValue(bool value) {
    m_Value = value;
    return true;
  }
  static bool GetValue(cl_Property const& property);

  bool Set(cl_Property const& source) override;
  bool Value2String(cl_String& text) const override;
  bool String2Value(cl_String const& text) override;
  cl_Property* CloneProperty() const override;
  using cl_Property::operator==;
  // Equal only to an int property whose value is above 0 exactly when this one is true.
  bool operator==(cl_Property const* other) const override;

  bool Save(cl_SerializeStream& stream) override;
  bool Load(cl_SerializeStream& stream) override;

 protected:
  bool m_Value = false;
};

class cl_StringProperty : public cl_Property {
  YARVO_DECLARE_CLASS()

 public:
  cl_StringProperty() = default;
  cl_StringProperty(char const* name, char const* value) : cl_Property(name), m_Value(value) {}
  cl_StringProperty(cl_PropertyID const* id, char const* value) : cl_Property(id), m_Value(value) {}

  cl_String const& GetValue() const { return m_Value; }
  bool SetValue(cl_String const& value) {
    m_Value = value;
    return true;
  }
  static cl_String const* GetValue(cl_Property const& property);

  bool Set(cl_Property const& source) override;
  bool GetValueString(cl_String& value) const override;
  char const* GetValueString() const override;
  bool Value2String(cl_String& text) const override;
  bool String2Value(cl_String const& text) override;
  cl_Property* CloneProperty() const override;
  using cl_Property::operator==;
  bool operator==(cl_Property const* other) const override;

  bool Save(cl_SerializeStream& stream) override;
  bool Load(cl_SerializeStream& stream) override;

 protected:
  cl_String m_Value;
};

class cl_UnicodeStringProperty : public cl_Property {
  YARVO_DECLARE_CLASS()

 public:
  cl_UnicodeStringProperty() = default;
  cl_UnicodeStringProperty(char const* name, char16_t const* value)
      : cl_Property(name), m_Value(value) {}
  cl_UnicodeStringProperty(cl_PropertyID const* id, char16_t const* value)
      : cl_Property(id), m_Value(value) {}

  cl_UnicodeString const& GetValue() const { return m_Value; }
  bool SetValue(cl_UnicodeString const& value) {
    m_Value = value;
    return true;
  }
  static cl_UnicodeString const* GetValue(cl_Property const& property);
  virtual void GetUnicodeString(cl_UnicodeString& out) const { out = m_Value; }

  bool Set(cl_Property const& source) override;
  bool GetValueUnicodeString(cl_UnicodeString& value) const override;
  char16_t const* GetValueUnicodeString() const override;
  bool Value2UnicodeString(cl_UnicodeString& text) const override;
  bool UnicodeString2Value(cl_UnicodeString const& text) override;
  cl_Property* CloneProperty() const override;
  using cl_Property::operator==;
  bool operator==(cl_Property const* other) const override;

  bool Save(cl_SerializeStream& stream) override;
  bool Load(cl_SerializeStream& stream) override;

 protected:
  cl_UnicodeString m_Value;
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

class cl_FloatArrayProperty : public cl_Property {
  YARVO_DECLARE_CLASS()

 public:
  cl_FloatArrayProperty() = default;
  cl_FloatArrayProperty(char const* name, std::vector<float> value)
      : cl_Property(name), m_Value(std::move(value)) {}
  cl_FloatArrayProperty(cl_PropertyID const* id, std::vector<float> value)
      : cl_Property(id), m_Value(std::move(value)) {}

  std::vector<float> const& GetValue() const { return m_Value; }
  bool SetValue(std::vector<float> value) {
    m_Value = std::move(value);
    return true;
  }

  bool Set(cl_Property const& source) override;
  bool Value2String(cl_String& text) const override;
  cl_Property* CloneProperty() const override;
  using cl_Property::operator==;
  bool operator==(cl_Property const* other) const override;

  bool Save(cl_SerializeStream& stream) override;
  bool Load(cl_SerializeStream& stream) override;

 protected:
  std::vector<float> m_Value;
};

class cl_StringArrayProperty : public cl_Property {
  YARVO_DECLARE_CLASS()

 public:
  cl_StringArrayProperty() = default;
  cl_StringArrayProperty(char const* name, std::vector<cl_String> value)
      : cl_Property(name), m_Value(std::move(value)) {}
  cl_StringArrayProperty(cl_PropertyID const* id, std::vector<cl_String> value)
      : cl_Property(id), m_Value(std::move(value)) {}

  std::vector<cl_String> const& GetValue() const { return m_Value; }
  bool SetValue(std::vector<cl_String> value) {
    m_Value = std::move(value);
    return true;
  }

  bool Set(cl_Property const& source) override;
  bool Value2String(cl_String& text) const override;
  cl_Property* CloneProperty() const override;
  using cl_Property::operator==;
  bool operator==(cl_Property const* other) const override;

  bool Save(cl_SerializeStream& stream) override;
  bool Load(cl_SerializeStream& stream) override;

 protected:
  std::vector<cl_String> m_Value;
};

}  // namespace yarvo::kernel
