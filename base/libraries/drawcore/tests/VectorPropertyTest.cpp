#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "drawcore/VectorProperty.h"
#include "kernel/SerializeStream.h"
#include "services/MemStream.h"

using yarvo::drawcore::cl_VectorProperty;
using yarvo::kernel::cl_String;
using yarvo::services::cl_Vector3;

TEST(VectorProperty, TextFormRoundTrip) {
  cl_VectorProperty property(cl_Vector3(1.5f, -2, 0.25f));
  cl_String text;
  ASSERT_TRUE(property.Value2String(text));
  EXPECT_STREQ(text.GetBuffer(), "x:1.500000 y:-2.000000 z:0.250000");

  cl_VectorProperty other;
  EXPECT_TRUE(other.String2Value(text));
  EXPECT_EQ(other.GetValue(), property.GetValue());

  // The largest floats need more than 128 characters; none of them is lost.
  float const big = std::numeric_limits<float>::max();
  cl_VectorProperty large(cl_Vector3(-big, big, -big));
  ASSERT_TRUE(large.Value2String(text));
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
      {"Y:5", true, {0, 5, 0}},  // an upper-case name, one component
      {"x:", false, {0, 0, 0}},  // no number reads as 0: nothing changed
      {"xy", false, {0, 0, 0}},  // two characters
      {":7 w:8 z:2.5e1junk", true, {0, 0, 25}},  // no name before the first ":"; w is skipped
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.text);
    cl_VectorProperty property;
    EXPECT_EQ(property.String2Value(c.text), c.changed);
    EXPECT_EQ(property.GetValue(), c.value);
  }
  cl_VectorProperty property;
  ASSERT_TRUE(property.String2Value("x:1.000000 y:2.000000 z:3.000000"));
  EXPECT_FALSE(property.String2Value("x:1.000000 y:2.000000 z:3.000000"));  // the same again
}

TEST(VectorProperty, HoldersKeepVectorsByName) {
  yarvo::drawcore::cl_PropertyHolder holder;
  cl_VectorProperty::SetValueVector(holder, "Position", cl_Vector3(1, 2, 3));
  holder.SetValueInt("Count", 4);
  cl_Vector3 out(9, 9, 9);
  ASSERT_TRUE(cl_VectorProperty::GetValueVector(holder, "Position", out));
  EXPECT_EQ(out, cl_Vector3(1, 2, 3));
  out = cl_Vector3(9, 9, 9);
  EXPECT_FALSE(cl_VectorProperty::GetValueVector(holder, "Count", out));
  EXPECT_FALSE(cl_VectorProperty::GetValueVector(holder, "Missing", out));
  EXPECT_EQ(out, cl_Vector3(9, 9, 9));
}

TEST(VectorProperty, StreamFormIsThreeFloats) {
  yarvo::services::cl_MemStream bytes;
  yarvo::kernel::cl_SerializeStream stream;
  stream.SetStream(&bytes);
  cl_VectorProperty saved(cl_Vector3(1.5f, -0.0f, 3e-39f));  // a negative zero and a denormal
  ASSERT_TRUE(saved.Save(stream));
  ASSERT_EQ(bytes.GetSize(), 12);
  EXPECT_EQ(bytes.GetData()[0], 0x00);  // 1.5f is 0x3FC00000, little-endian
  EXPECT_EQ(bytes.GetData()[3], 0x3F);
  EXPECT_EQ(bytes.GetData()[7], 0x80);  // the sign of -0

  ASSERT_TRUE(bytes.Seek(0));
  cl_VectorProperty loaded;
  ASSERT_TRUE(loaded.Load(stream));
  EXPECT_EQ(std::memcmp(&loaded.GetValue(), &saved.GetValue(), sizeof(cl_Vector3)), 0);
  stream.SetStream(nullptr);
}
