/*
 * Checks a property that holds a 3D vector along the ways its value travels: to text and back,
 * into and out of a property holder, and through the binary serialise stream. Text carries six
 * decimals, so exact comparisons there use values that survive it, while the binary tests compare
 * raw bytes. Reading text reports whether the value changed, which several expectations depend on.
 * Each test builds its own properties, holders and streams.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include <vector>

#include "drawcore/VectorProperty.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/SerializeStream.h"
#include "services/MemStream.h"

using yarvo::cl_SmartPointer;
using yarvo::drawcore::cl_VectorProperty;
using yarvo::kernel::cl_Property;
using yarvo::kernel::cl_PropertyHolder;
using yarvo::kernel::cl_PropertyIDFactory;
using yarvo::kernel::cl_String;
using yarvo::services::cl_Vector3;

TEST(VectorProperty, TextFormRoundTrip) {
  cl_VectorProperty property("v", cl_Vector3(1.5f, -2, 0.25f));
  cl_String text;
  ASSERT_TRUE(property.Value2String(text));
  EXPECT_STREQ(text.GetBuffer(), "x:1.500000 y:-2.000000 z:0.250000");

  cl_VectorProperty other;
  EXPECT_TRUE(other.String2Value(text));
  EXPECT_EQ(other.GetValue(), property.GetValue());

  // The largest floats need more than 128 characters; none of them is lost.
  float const big = std::numeric_limits<float>::max();
  cl_VectorProperty large("v", cl_Vector3(-big, big, -big));
  ASSERT_TRUE(large.Value2String(text));
  // The largest float prints as 39 digits, a point and six decimals, 46 characters. Three of them
  // with two minus signs, three "x:"-style labels and two spaces make 148.
  EXPECT_GT(text.GetLength(), 128);
  ASSERT_TRUE(other.String2Value(text));
  EXPECT_EQ(other.GetValue(), large.GetValue());
}

TEST(VectorProperty, ReadingText) {
  struct st_Case {
    char const* text;
    bool changed;
    cl_Vector3 value;  // from a start of (0, 0, 0)
  };
  st_Case const cases[] = {
      {"x:1 y:2 z:3", true, {1, 2, 3}},
      {"Y:5", true, {0, 5, 0}},                  // an upper-case name, one component
      {"x:", false, {0, 0, 0}},                  // no number reads as 0: nothing changed
      {"xy", false, {0, 0, 0}},                  // two characters
      {":7 w:8 z:2.5e1junk", true, {0, 0, 25}},  // no name before the first ":"; w is skipped
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh property per case keeps the start at zero. With a value left over from an earlier
    // case, "x:" could count as a change.
    cl_VectorProperty property;
    EXPECT_EQ(property.String2Value(c.text), c.changed);
    EXPECT_EQ(property.GetValue(), c.value);
  }
  cl_VectorProperty property;
  ASSERT_TRUE(property.String2Value("x:1.000000 y:2.000000 z:3.000000"));
  // False means that nothing changed, not that the text was bad, so a caller cannot use the result
  // as a parse check.
  EXPECT_FALSE(property.String2Value("x:1.000000 y:2.000000 z:3.000000"));  // the same again
}

TEST(VectorProperty, IsAPropertyKindOfItsOwn) {
  yarvo::st_ObjectCreateStruct* cs =
      yarvo::cl_ClassRegistrar::FindCreateStruct("cl_VectorProperty");
  ASSERT_NE(cs, nullptr);
  EXPECT_NE(cs->m_CreateFunc, nullptr);
  EXPECT_STREQ(cs->m_pBaseCS->m_ClassName, "cl_Property");

  cl_VectorProperty a("Pos", cl_Vector3(1, 2, 3));
  cl_SmartPointer<cl_Property> clone = a.CloneProperty();
  ASSERT_TRUE(clone);
  EXPECT_EQ(clone->GetPropertyID(), a.GetPropertyID());
  EXPECT_TRUE(a == clone.Get());
  cl_VectorProperty b("Other", cl_Vector3(1, 2, 4));
  // The vectors differ in z alone, 3 against 4, so one component is enough to make them unequal.
  EXPECT_FALSE(a == &b);
  EXPECT_TRUE(b.Set(a));
  EXPECT_TRUE(a == &b);  // the value only: identifiers are not compared

  // Other kinds neither convert into a vector nor equal one.
  yarvo::kernel::cl_FloatProperty number("Pos", 1.0f);
  EXPECT_FALSE(b.Set(number));
  EXPECT_FALSE(b == &number);
  EXPECT_FALSE(b == static_cast<cl_Property const*>(nullptr));
  // Still the value taken over from a: the refused Set left it alone.
  EXPECT_EQ(b.GetValue(), cl_Vector3(1, 2, 3));
}

TEST(VectorProperty, HoldersKeepVectorsByNameAndIdentifier) {
  cl_SmartPointer<cl_PropertyHolder> holder = new cl_PropertyHolder();
  cl_VectorProperty::SetValueVector(*holder, "Position", cl_Vector3(1, 2, 3));
  // The property passed in is a temporary that ends with this statement, yet "Scale" is read back
  // below, so the holder must not depend on the argument staying alive.
  holder->ChangeProperty(cl_VectorProperty("Scale", cl_Vector3(2, 2, 2)));
  holder->SetValueInt("Count", 4);
  // A value stored nowhere in the holder, so a getter that reports success without writing is
  // caught.
  cl_Vector3 out(9, 9, 9);
  ASSERT_TRUE(cl_VectorProperty::GetValueVector(*holder, "Position", out));
  EXPECT_EQ(out, cl_Vector3(1, 2, 3));
  auto const* scale = cl_PropertyIDFactory::Intern("Scale");
  ASSERT_TRUE(cl_VectorProperty::GetValueVector(*holder, scale, out));
  EXPECT_EQ(out, cl_Vector3(2, 2, 2));
  cl_VectorProperty::SetValueVector(*holder, scale, cl_Vector3(0, 1, 0));  // changes in place
  EXPECT_TRUE(cl_VectorProperty::GetValueVector(*holder, "Scale", out));
  EXPECT_EQ(out, cl_Vector3(0, 1, 0));
  // Position, Scale and Count: setting Scale again by identifier added no second entry.
  EXPECT_EQ(holder->GetPropertyCount(), 3);

  // Wrong kind, absent name and null name must each fail and leave the caller's vector as it was.
  out = cl_Vector3(9, 9, 9);
  EXPECT_FALSE(cl_VectorProperty::GetValueVector(*holder, "Count", out));
  EXPECT_FALSE(cl_VectorProperty::GetValueVector(*holder, "Missing", out));
  EXPECT_FALSE(cl_VectorProperty::GetValueVector(*holder, static_cast<char const*>(nullptr), out));
  EXPECT_EQ(out, cl_Vector3(9, 9, 9));
  // A vector does not go into a number, nor a number into a vector.
  holder->SetValueFloat("Position", 5.0f);
  cl_VectorProperty::SetValueVector(*holder, "Count", cl_Vector3(1, 1, 1));
  // The setters' refusal shows only in the old values still being there.
  EXPECT_TRUE(cl_VectorProperty::GetValueVector(*holder, "Position", out));
  EXPECT_EQ(out, cl_Vector3(1, 2, 3));
  EXPECT_EQ(holder->GetValueInt("Count"), 4);
}

TEST(VectorProperty, RoundTripsInAHolderAsText) {
  cl_SmartPointer<cl_PropertyHolder> holder = new cl_PropertyHolder();
  cl_VectorProperty::SetValueVector(*holder, "Position", cl_Vector3(1.5f, -2, 0.25f));
  cl_String text;
  ASSERT_TRUE(holder->GetProperty("Position")->Value2String(text));
  EXPECT_STREQ(text.GetBuffer(), "x:1.500000 y:-2.000000 z:0.250000");
  EXPECT_TRUE(holder->String2Value("Position", cl_String("x:4 y:5 z:6")));
  cl_Vector3 out;
  ASSERT_TRUE(cl_VectorProperty::GetValueVector(*holder, "Position", out));
  EXPECT_EQ(out, cl_Vector3(4, 5, 6));
}

TEST(VectorProperty, RoundTripsInAHolderThroughTheSerialiseStream) {
  // Six decimals would print 3e-39 as zero, so this value tells the binary path from the text
  // path.
  cl_Vector3 const saved(1.5f, -0.0f, 3e-39f);  // a negative zero and a denormal
  cl_SmartPointer<cl_PropertyHolder> holder = new cl_PropertyHolder();
  cl_VectorProperty::SetValueVector(*holder, "Position", saved);
  holder->SetValueInt("Count", 4);

  yarvo::kernel::cl_SerializeStream out;
  out.AddSerializeable(*holder);
  yarvo::services::cl_MemStream memory;
  ASSERT_TRUE(out.Save(memory));
  std::vector<uint8_t> bytes(memory.GetData(), memory.GetData() + memory.GetSize());

  yarvo::services::cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()), false);
  yarvo::kernel::cl_SerializeStream in;
  ASSERT_TRUE(in.Load(source));
  ASSERT_EQ(in.GetSerializeableCnt(), 1);
  cl_SmartPointer<cl_PropertyHolder> loaded =
      yarvo::DynamicCast<cl_PropertyHolder>(in.GetSerializeable(0));
  ASSERT_TRUE(loaded);
  // A separate object proves that the values came from the bytes and not from the saved holder.
  ASSERT_NE(loaded.Get(), holder.Get());
  cl_Vector3 value(9, 9, 9);
  ASSERT_TRUE(cl_VectorProperty::GetValueVector(*loaded, "Position", value));
  // Compared as bytes because a float comparison takes -0 and 0 as equal and would miss a lost
  // sign.
  EXPECT_EQ(std::memcmp(&value, &saved, sizeof value), 0);
  EXPECT_EQ(loaded->GetValueInt("Count"), 4);
}

TEST(VectorProperty, StreamFormIsThreeFloats) {
  yarvo::services::cl_MemStream bytes;
  yarvo::kernel::cl_SerializeStream stream;
  stream.SetStream(&bytes);
  cl_VectorProperty saved("v", cl_Vector3(1.5f, -0.0f, 3e-39f));  // a negative zero and a denormal
  ASSERT_TRUE(saved.Save(stream));
  // Three floats of four bytes: the property writes neither its name nor its kind here. x fills
  // bytes 0 to 3, y 4 to 7 and z 8 to 11.
  ASSERT_EQ(bytes.GetSize(), 12);
  EXPECT_EQ(bytes.GetData()[0], 0x00);  // 1.5f is 0x3FC00000, little-endian
  EXPECT_EQ(bytes.GetData()[3], 0x3F);
  EXPECT_EQ(bytes.GetData()[7], 0x80);  // the sign of -0

  // Saving left the position at byte 12, so loading without going back would start at the end.
  ASSERT_TRUE(bytes.Seek(0));
  cl_VectorProperty loaded;
  ASSERT_TRUE(loaded.Load(stream));
  EXPECT_EQ(std::memcmp(&loaded.GetValue(), &saved.GetValue(), sizeof(cl_Vector3)), 0);
  stream.SetStream(nullptr);
}
