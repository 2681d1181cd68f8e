/*
 * Implements named values of several kinds and the conversions between them. A property refers to
 * an interned identifier and normally holds a reference on it. Set first offers the source to the
 * base class, then most scalar and text kinds fall back on the source's own GetValueInt,
 * GetValueFloat or text getters, which decide by exact class. Value2String and String2Value handle
 * text for people, while value_stream holds the binary form, whose Write and Read overloads must
 * agree on order and types. Blobs own their bytes and stream them themselves.
 */
#include "kernel/Property.h"

#include <cmath>
#include <cstring>
#include <new>

#include "kernel/PropertyMap.h"
#include "kernel/SerializeStream.h"
#include "StreamCount.h"

namespace yarvo::kernel {

YARVO_IMPLEMENT_CLASS(cl_Property, cl_Serializeable, 0)
YARVO_IMPLEMENT_CLASS(cl_IntProperty, cl_Property, 0)
YARVO_IMPLEMENT_CLASS(cl_FloatProperty, cl_Property, 0)
YARVO_IMPLEMENT_CLASS(cl_BoolProperty, cl_Property, 0)
YARVO_IMPLEMENT_CLASS(cl_StringProperty, cl_Property, 0)
YARVO_IMPLEMENT_CLASS(cl_UnicodeStringProperty, cl_Property, 0)
YARVO_IMPLEMENT_CLASS(cl_BlobProperty, cl_Property, 0)
YARVO_IMPLEMENT_CLASS(cl_PropMapProperty, cl_Property, 0)
YARVO_IMPLEMENT_CLASS(cl_FloatArrayProperty, cl_Property, 0)
YARVO_IMPLEMENT_CLASS(cl_StringArrayProperty, cl_Property, 0)

namespace {
// Identifiers are passed around as const, but counting references changes them, hence the cast.
// Null is allowed and means a property without a name.
void Hold(cl_PropertyID const* id) {
  if (id) const_cast<cl_PropertyID*>(id)->AddRef();
}
void PropertyDrop(cl_PropertyID const* id) {
  if (id) const_cast<cl_PropertyID*>(id)->Release();
}

// The text of a number as 16-bit text.
cl_UnicodeString Widen(cl_String const& text) { return cl_UnicodeString(text); }
}  // namespace

// ---- cl_Property ----

cl_Property::cl_Property() = default;

cl_Property::cl_Property(cl_PropertyID const* id) : m_pPropertyID(id) { Hold(id); }

// The interned identifier gets a reference of this property's own, to match the one the destructor
// drops.
cl_Property::cl_Property(char const* name) : m_pPropertyID(cl_PropertyIDFactory::Intern(name)) {
  Hold(m_pPropertyID);
}

// The copy takes its own reference even where the other property only borrows its identifier, so
// it may outlive whoever lent it.
cl_Property::cl_Property(cl_Property const& other)
    : cl_Serializeable(other), m_pPropertyID(other.m_pPropertyID) {
  Hold(m_pPropertyID);
}

cl_Property& cl_Property::operator=(cl_Property const& other) {
  cl_Serializeable::operator=(other);
  SetPropertyID(other.m_pPropertyID);
  return *this;
}

cl_Property::~cl_Property() {
  // A borrowed identifier was never counted here, so dropping it would take away someone else's
  // reference.
  if (!m_BorrowedID) PropertyDrop(m_pPropertyID);
}

// Setting the identifier it already has changes nothing, so a borrowed one stays borrowed. Any
// other is held from here on.
void cl_Property::SetPropertyID(cl_PropertyID const* id) {
  if (id == m_pPropertyID) return;
  Hold(id);
  // The flag still speaks of the old identifier here. Clearing it first would release a reference
  // that was never taken.
  if (!m_BorrowedID) PropertyDrop(m_pPropertyID);
  m_BorrowedID = false;
  m_pPropertyID = id;
}

// Without an identifier the caller chooses between text fit for printing and a null it can test
// for.
char const* cl_Property::GetName(bool printable) const {
  if (m_pPropertyID) return m_pPropertyID->GetName();
  return printable ? "(null)" : nullptr;
}

bool cl_Property::Set(cl_Property const&) { return false; }

// The generic number conversion, by exact class of the property (asked once).
bool cl_Property::GetValueInt(int& value) const {
  // Each class has one record, so comparing addresses tests the exact class; a derived class does
  // not match its base here. When no branch fits, value is left untouched.
  st_ObjectCreateStruct const* const kind = GetCreateStruct();
  if (kind == &cl_IntProperty::m_cs) {
    value = static_cast<cl_IntProperty const*>(this)->GetValue();
  } else if (kind == &cl_FloatProperty::m_cs) {
    value = FloatToInt(static_cast<cl_FloatProperty const*>(this)->GetValue());
  } else if (kind == &cl_BoolProperty::m_cs) {
    value = static_cast<cl_BoolProperty const*>(this)->GetValue() ? 1 : 0;
  } else if (kind == &cl_StringProperty::m_cs) {
    cl_String const& text = static_cast<cl_StringProperty const*>(this)->GetValue();
    // Tested before converting, so text that is no number is reported as a failure instead of
    // passing as whatever ToInteger makes of it.
    if (!text.IsInteger()) return false;
    value = text.ToInteger();
  } else if (kind == &cl_UnicodeStringProperty::m_cs) {
    cl_UnicodeString const& text = static_cast<cl_UnicodeStringProperty const*>(this)->GetValue();
    if (!text.IsInteger()) return false;
    value = text.ToInteger();
  } else {
    return false;
  }
  return true;
}

bool cl_Property::GetValueFloat(float& value) const {
  st_ObjectCreateStruct const* const kind = GetCreateStruct();
  if (kind == &cl_IntProperty::m_cs) {
    // A float has 24 significant bits, so large ints may be rounded: 16777217 becomes 16777216.
    value = static_cast<float>(static_cast<cl_IntProperty const*>(this)->GetValue());
  } else if (kind == &cl_FloatProperty::m_cs) {
    value = static_cast<cl_FloatProperty const*>(this)->GetValue();
  } else if (kind == &cl_BoolProperty::m_cs) {
    value = static_cast<cl_BoolProperty const*>(this)->GetValue() ? 1.0f : 0.0f;
  } else if (kind == &cl_StringProperty::m_cs) {
    cl_String const& text = static_cast<cl_StringProperty const*>(this)->GetValue();
    if (!text.IsFloat()) return false;
    value = text.ToFloat();
  } else if (kind == &cl_UnicodeStringProperty::m_cs) {
    cl_UnicodeString const& text = static_cast<cl_UnicodeStringProperty const*>(this)->GetValue();
    if (!text.IsFloat()) return false;
    value = text.ToFloat();
  } else {
    return false;
  }
  return true;
}

bool cl_Property::GetValueString(cl_String& value) const {
  if (!IsExactly<cl_StringProperty>()) return false;
  value = static_cast<cl_StringProperty const*>(this)->GetValue();
  return true;
}

// Null means that the property is of another kind, which cl_StringProperty::Set relies on to go on
// to the number conversions.
char const* cl_Property::GetValueString() const {
  if (!IsExactly<cl_StringProperty>()) return nullptr;
  return static_cast<cl_StringProperty const*>(this)->GetValue();
}

bool cl_Property::GetValueUnicodeString(cl_UnicodeString& value) const {
  if (!IsExactly<cl_UnicodeStringProperty>()) return false;
  value = static_cast<cl_UnicodeStringProperty const*>(this)->GetValue();
  return true;
}

char16_t const* cl_Property::GetValueUnicodeString() const {
  if (!IsExactly<cl_UnicodeStringProperty>()) return nullptr;
  return static_cast<cl_UnicodeStringProperty const*>(this)->GetValue();
}

// The defaults from here to operator== refuse, for kinds that lack the operation, and leave the
// output argument as it was.
bool cl_Property::Value2String(cl_String&) const { return false; }
bool cl_Property::String2Value(cl_String const&) { return false; }
bool cl_Property::Value2UnicodeString(cl_UnicodeString&) const { return false; }
bool cl_Property::UnicodeString2Value(cl_UnicodeString const&) { return false; }
// A kind that keeps this default cannot be added by cl_PropertyHolder::ChangeProperty, which
// stores a clone when the identifier is new to the holder.
cl_Property* cl_Property::CloneProperty() const { return nullptr; }
bool cl_Property::operator==(cl_Property const*) const { return false; }

bool cl_Property::IsInteger() const {
  if (IsExactly<cl_IntProperty>()) return true;
  if (IsExactly<cl_FloatProperty>()) {
    float value = static_cast<cl_FloatProperty const*>(this)->GetValue();
    // 3.0 equals its ceiling and passes; 3.5 has the ceiling 4 and fails. Infinity passes as well,
    // and so do whole numbers beyond the int range, which FloatToInt then clamps.
    return value == std::ceil(value);  // false for NaN
  }
  if (IsExactly<cl_StringProperty>()) {
    return static_cast<cl_StringProperty const*>(this)->GetValue().IsInteger();
  }
  if (IsExactly<cl_UnicodeStringProperty>()) {
    return static_cast<cl_UnicodeStringProperty const*>(this)->GetValue().IsInteger();
  }
  return false;
}

bool cl_Property::IsFloat() const {
  if (IsExactly<cl_IntProperty>() || IsExactly<cl_FloatProperty>()) return true;
  if (IsExactly<cl_StringProperty>()) {
    return static_cast<cl_StringProperty const*>(this)->GetValue().IsFloat();
  }
  if (IsExactly<cl_UnicodeStringProperty>()) {
    return static_cast<cl_UnicodeStringProperty const*>(this)->GetValue().IsFloat();
  }
  return false;
}

// A plain cast is undefined for NaN and for values outside the int range; every peer must get
// the same int from the same float.
int cl_Property::FloatToInt(float value) {
  if (std::isnan(value)) return 0;
  // 2147483648.0f is 2^31, one more than INT32_MAX, which no float can hold exactly. The lower
  // test uses < because -2^31 is itself a valid int.
  if (value >= 2147483648.0f) return INT32_MAX;
  if (value < -2147483648.0f) return INT32_MIN;
  return static_cast<int>(value);
}

// Looks the first character up in "Tt1" with the set's terminating zero, so the empty text
// counts as true.
bool cl_Property::TextToBool(char const* text) {
  // Null is treated like the empty text. Only the first character counts, so "true", "T" and "1 -
  // true" give true, while "0 - false" and " 1" with its leading space give false.
  char first = text ? text[0] : 0;
  return first == 'T' || first == 't' || first == '1' || first == 0;
}

void cl_Property::FormatFloat(float value, cl_String& out) {
  // "%f" writes six decimals: 0.5 becomes "0.500000", and 0.0000001 becomes "0.000000", so very
  // small values do not survive the way through text.
  out.Format(16, "%f", static_cast<double>(value));
}

// ---- cl_IntProperty ----

int cl_IntProperty::GetValue(cl_Property const& property) {
  return property.IsExactly<cl_IntProperty>() ? static_cast<cl_IntProperty const&>(property).m_Value
                                              : 0;
}

bool cl_IntProperty::Set(cl_Property const& source) {
  if (tc_ValueProperty::Set(source)) return true;
  if (source.IsExactly<cl_FloatProperty>()) {
    m_Value = FloatToInt(static_cast<cl_FloatProperty const&>(source).GetValue());
    return true;
  }
  // Bools and number texts arrive here. The local variable keeps m_Value as it was when the source
  // cannot be converted.
  int value = 0;
  if (!source.GetValueInt(value)) return false;
  m_Value = value;
  return true;
}

bool cl_IntProperty::Value2String(cl_String& text) const {
  text.Format(16, "%d", m_Value);
  return true;
}

bool cl_IntProperty::String2Value(cl_String const& text) {
  // Unlike Set from a text property, this makes no IsInteger test: whatever ToInteger returns is
  // stored and reported as success.
  m_Value = text.ToInteger();
  return true;
}

// ---- cl_FloatProperty ----

float cl_FloatProperty::GetValue(cl_Property const& property) {
  return property.IsExactly<cl_FloatProperty>()
             ? static_cast<cl_FloatProperty const&>(property).m_Value
             : 0.0f;
}

bool cl_FloatProperty::Set(cl_Property const& source) {
  if (tc_ValueProperty::Set(source)) return true;
  if (source.IsExactly<cl_IntProperty>()) {
    m_Value = static_cast<float>(static_cast<cl_IntProperty const&>(source).GetValue());
    return true;
  }
  // As in cl_IntProperty::Set, a failed conversion leaves the stored value alone. Bools come
  // through as 1 or 0.
  float value = 0.0f;
  if (!source.GetValueFloat(value)) return false;
  m_Value = value;
  return true;
}

bool cl_FloatProperty::Value2String(cl_String& text) const {
  FormatFloat(m_Value, text);
  return true;
}

bool cl_FloatProperty::String2Value(cl_String const& text) {
  m_Value = text.ToFloat();
  return true;
}

// ---- cl_BoolProperty ----

bool cl_BoolProperty::GetValue(cl_Property const& property) {
  return property.IsExactly<cl_BoolProperty>() &&
         static_cast<cl_BoolProperty const&>(property).m_Value;
}

bool cl_BoolProperty::Set(cl_Property const& source) {
  if (tc_ValueProperty::Set(source)) return true;
  if (source.IsExactly<cl_IntProperty>()) {
    // Every int but zero is true here, negative ones included; cl_BoolMemberProperty asks for a
    // value above zero instead.
    m_Value = static_cast<cl_IntProperty const&>(source).GetValue() != 0;
    return true;
  }
  // A float goes through FloatToInt first, so 0.5 is cut to 0 and stores false, while 1.5 stores
  // true.
  int value = 0;
  if (!source.GetValueInt(value)) return false;
  m_Value = value != 0;
  return true;
}

bool cl_BoolProperty::Value2String(cl_String& text) const {
  // Each text starts with the digit that TextToBool looks at, so String2Value reads the same value
  // back.
  text = m_Value ? "1 - true" : "0 - false";
  return true;
}

bool cl_BoolProperty::String2Value(cl_String const& text) {
  m_Value = TextToBool(text);
  return true;
}

bool cl_BoolProperty::operator==(cl_Property const* other) const {
  return other && other->IsExactly<cl_IntProperty>() &&
         (static_cast<cl_IntProperty const*>(other)->GetValue() > 0) == m_Value;
}

// ---- cl_StringProperty ----

cl_String const* cl_StringProperty::GetValue(cl_Property const& property) {
  // Points to the property's own string, not to a copy, so it must not be used after the property
  // is gone.
  return property.IsExactly<cl_StringProperty>()
             ? &static_cast<cl_StringProperty const&>(property).m_Value
             : nullptr;
}

// Text is taken as it is; a number becomes its decimal text, a float its "%f" text.
bool cl_StringProperty::Set(cl_Property const& source) {
  if (tc_ValueProperty::Set(source)) return true;
  if (char const* text = source.GetValueString()) {
    m_Value = text;
    return true;
  }
  // A float converts to int too, but would lose its fraction: it gives its "%f" text.
  int number = 0;
  // A bool becomes "1" or "0". Wide text is taken only when it is a number: a 16-bit "42" is
  // converted to 42 and written out again as "42".
  if (!source.IsExactly<cl_FloatProperty>() && source.GetValueInt(number)) {
    m_Value.Format(16, "%d", number);
    return true;
  }
  float real = 0.0f;
  if (source.GetValueFloat(real)) {
    FormatFloat(real, m_Value);
    return true;
  }
  return false;
}

// The base version insists on the exact class; this override answers for derived classes too.
bool cl_StringProperty::GetValueString(cl_String& value) const {
  value = m_Value;
  return true;
}

char const* cl_StringProperty::GetValueString() const { return m_Value; }

bool cl_StringProperty::Value2String(cl_String& text) const {
  text = m_Value;
  return true;
}

bool cl_StringProperty::String2Value(cl_String const& text) {
  m_Value = text;
  return true;
}

// ---- cl_UnicodeStringProperty ----

cl_UnicodeString const* cl_UnicodeStringProperty::GetValue(cl_Property const& property) {
  return property.IsExactly<cl_UnicodeStringProperty>()
             ? &static_cast<cl_UnicodeStringProperty const&>(property).m_Value
             : nullptr;
}

// 8-bit text is not widened here: only a number becomes wide text.
bool cl_UnicodeStringProperty::Set(cl_Property const& source) {
  if (tc_ValueProperty::Set(source)) return true;
  if (char16_t const* text = source.GetValueUnicodeString()) {
    m_Value = text;
    return true;
  }
  int number = 0;
  // An 8-bit "42" gets through as the number 42 and becomes wide text; an 8-bit "abc" fails both
  // conversions, and Set returns false.
  if (!source.IsExactly<cl_FloatProperty>() && source.GetValueInt(number)) {
    cl_String text;
    text.Format(16, "%d", number);
    m_Value = Widen(text);
    return true;
  }
  float real = 0.0f;
  if (source.GetValueFloat(real)) {
    cl_String text;
    FormatFloat(real, text);
    m_Value = Widen(text);
    return true;
  }
  return false;
}

bool cl_UnicodeStringProperty::GetValueUnicodeString(cl_UnicodeString& value) const {
  value = m_Value;
  return true;
}

char16_t const* cl_UnicodeStringProperty::GetValueUnicodeString() const { return m_Value; }

bool cl_UnicodeStringProperty::Value2UnicodeString(cl_UnicodeString& text) const {
  text = m_Value;
  return true;
}

bool cl_UnicodeStringProperty::UnicodeString2Value(cl_UnicodeString const& text) {
  m_Value = text;
  return true;
}

// ---- cl_BlobProperty ----

cl_BlobProperty::cl_BlobProperty(char const* name, unsigned char const* data, int size)
    : cl_Property(name) {
  // A constructor cannot report a failed allocation: the blob is then simply empty. CloneProperty
  // calls Assign itself for that reason.
  Assign(data, size);
}

cl_BlobProperty::cl_BlobProperty(cl_PropertyID const* id, unsigned char const* data, int size)
    : cl_Property(id) {
  Assign(data, size);
}

cl_BlobProperty::cl_BlobProperty(cl_BlobProperty const& other) : cl_Property(other) {
  Assign(other.m_pData.get(), other.m_nDataSize);
}

cl_BlobProperty& cl_BlobProperty::operator=(cl_BlobProperty const& other) {
  // Assign frees the old buffer before it copies, so assigning a blob to itself would read freed
  // memory without this test.
  if (this != &other) {
    cl_Property::operator=(other);
    Assign(other.m_pData.get(), other.m_nDataSize);
  }
  return *this;
}

// Replaces the bytes with a copy. Null data or a size of zero or less makes an empty blob and
// counts as success. Because the old buffer goes first, data must not point into it.
bool cl_BlobProperty::Assign(unsigned char const* data, int size) {
  m_pData.reset();
  m_nDataSize = 0;
  if (!data || size <= 0) return true;
  m_pData.reset(new (std::nothrow) unsigned char[size]);
  if (!m_pData) return false;
  std::memcpy(m_pData.get(), data, static_cast<size_t>(size));
  // Set only once the bytes are in place, so the size never promises more than the buffer holds.
  m_nDataSize = size;
  return true;
}

bool cl_BlobProperty::Set(cl_Property const& source) {
  if (!source.IsExactly<cl_BlobProperty>()) return false;
  cl_BlobProperty const& blob = static_cast<cl_BlobProperty const&>(source);
  // A source without bytes is refused, and this blob keeps what it has.
  if (!blob.m_pData) return false;
  if (&blob == this) return true;
  return Assign(blob.m_pData.get(), blob.m_nDataSize);
}

cl_Property* cl_BlobProperty::CloneProperty() const {
  // Built empty and filled afterwards, so that running out of memory gives null and not an empty
  // blob posing as a copy.
  cl_BlobProperty* clone = new (std::nothrow) cl_BlobProperty(m_pPropertyID, nullptr, 0);
  if (clone && !clone->Assign(m_pData.get(), m_nDataSize)) {
    delete clone;
    return nullptr;
  }
  return clone;
}

bool cl_BlobProperty::operator==(cl_Property const*) const { return false; }

// ---- cl_PropMapProperty ----

cl_Property* cl_PropMapProperty::GetProperty(char const* name) const {
  return m_Value ? m_Value->GetProperty(name) : nullptr;
}

cl_Property* cl_PropMapProperty::GetProperty(cl_PropertyID const* id) const {
  return m_Value ? m_Value->GetProperty(id) : nullptr;
}

bool cl_PropMapProperty::Set(cl_Property const& source) {
  if (!source.IsExactly<cl_PropMapProperty>()) return false;
  // Copies the pointer, not the map: both properties then refer to the same map, and a change made
  // through one shows in the other.
  m_Value = static_cast<cl_PropMapProperty const&>(source).m_Value;
  return true;
}

// ---- cl_FloatArrayProperty ----

bool cl_FloatArrayProperty::Value2String(cl_String& text) const {
  // Describes the length only: three elements give "std::vector<float> [ 1 ... 3 ]", whatever
  // their values.
  text.Format(48, "std::vector<float> [ 1 ... %d ]", static_cast<int>(m_Value.size()));
  return true;
}

// ---- cl_StringArrayProperty ----

bool cl_StringArrayProperty::Value2String(cl_String& text) const {
  text.Format(48, "std::vector<cl_String> [ 1 ... %d ]", static_cast<int>(m_Value.size()));
  return true;
}

// ---- stream forms: the value alone; the map writes the identifier ----

namespace value_stream {

void Write(cl_SerializeStream& stream, int32_t value) { stream << value; }
void Write(cl_SerializeStream& stream, float value) { stream << value; }
void Write(cl_SerializeStream& stream, bool value) { stream << value; }
void Write(cl_SerializeStream& stream, cl_String const& value) { stream << value; }
void Write(cl_SerializeStream& stream, cl_UnicodeString const& value) { stream << value; }

void Write(cl_SerializeStream& stream, std::vector<float> const& value) {
  // The count goes first as an int, because the reading side sizes its list from it before it
  // takes any element.
  stream << static_cast<int>(value.size());
  for (float element : value) stream << element;
}

void Write(cl_SerializeStream& stream, std::vector<cl_String> const& value) {
  stream << static_cast<int>(value.size());
  for (cl_String const& element : value) stream << element;
}

// The single values report success unconditionally. The result matters for the arrays below, whose
// count can fail its check.
bool Read(cl_SerializeStream& stream, int32_t& value) {
  stream >> value;
  return true;
}
bool Read(cl_SerializeStream& stream, float& value) {
  stream >> value;
  return true;
}
bool Read(cl_SerializeStream& stream, bool& value) {
  stream >> value;
  return true;
}
bool Read(cl_SerializeStream& stream, cl_String& value) {
  stream >> value;
  return true;
}
bool Read(cl_SerializeStream& stream, cl_UnicodeString& value) {
  stream >> value;
  return true;
}

// Each element takes at least 4 bytes (a float, or a text's length).
bool Read(cl_SerializeStream& stream, std::vector<float>& value) {
  int count = 0;
  bool fits = ReadCount(stream, 4, count);
  // Needs a count of zero or more from ReadCount: a negative one would turn into a huge size here.
  // The list is filled to that count even when the check failed.
  value.assign(static_cast<size_t>(count), 0.0f);
  for (float& element : value) stream >> element;
  return fits;
}

bool Read(cl_SerializeStream& stream, std::vector<cl_String>& value) {
  int count = 0;
  bool fits = ReadCount(stream, 4, count);
  value.assign(static_cast<size_t>(count), cl_String());
  for (cl_String& element : value) stream >> element;
  return fits;
}

}  // namespace value_stream

bool cl_BlobProperty::Save(cl_SerializeStream& stream) {
  if (!cl_Property::Save(stream)) return false;
  stream << m_nDataSize;
  // An empty blob is its size alone, and Load likewise stops after reading a zero.
  if (m_nDataSize == 0) return true;
  return stream.WriteBuffer(m_pData.get(), m_nDataSize) == m_nDataSize;
}

// The size is checked against what the stream still holds before the buffer is made; bytes
// that a cut stream still gave stay in the buffer.
bool cl_BlobProperty::Load(cl_SerializeStream& stream) {
  if (!cl_Property::Load(stream)) return false;
  m_pData.reset();
  m_nDataSize = 0;
  int size = 0;
  stream >> size;
  if (size == 0) return true;
  if (size < 0) return false;
  int available = stream.BytesLeft();
  // Remembers the saved size, since size itself may be cut down. With 100 saved and 40 bytes left,
  // 40 are read and kept, and 40 against 100 makes Load return false.
  int wanted = size;
  if (size > available) size = available;
  if (size == 0) return false;
  m_pData.reset(new (std::nothrow) unsigned char[size]);
  if (!m_pData) return false;
  m_nDataSize = size;
  int read = stream.ReadBuffer(m_pData.get(), size);
  return read == wanted;
}

// The map is not streamed, and not even the base class part is written. Save and Load must stay
// matched in this, or the reader would lose its place in the stream.
bool cl_PropMapProperty::Save(cl_SerializeStream&) { return true; }
bool cl_PropMapProperty::Load(cl_SerializeStream&) { return true; }

}  // namespace yarvo::kernel
