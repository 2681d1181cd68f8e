// Conversions of the tagged value and its saved form.
#include <gtest/gtest.h>

#include "kernel/String.h"
#include "kernel/UnicodeString.h"
#include "services/MemStream.h"
#include "services/Variant.h"

using namespace yarvo::services;
using yarvo::kernel::cl_String;
using yarvo::kernel::cl_UnicodeString;

namespace {

// What every getter gives for one value: -1 false, else true with the out value shown.
struct st_Row {
  cl_Variant value;
  int type;
  // In these columns "-" stands for a getter that returned false and left its output alone; other
  // text is the value it gave.
  char const* asInt;     // GetInt32
  char const* asFloat;   // GetFloat
  char const* asDouble;  // GetDouble
  char const* asBool;    // GetBool
  char const* asString;  // GetString
  char const* asWide;    // GetUnicodeString, as UTF-8
};

// Calls one getter, numbered in the order of the columns above, and returns its result as text.
// Numbers start at -7 and strings at "unchanged", so a getter that fails but still writes its
// output gives "changed", which matches no row.
std::string Show(cl_Variant const& v, int getter) {
  int i = -7;
  float f = -7;
  double d = -7;
  bool b = false;
  cl_String s("unchanged");
  cl_UnicodeString w("unchanged");
  char text[64];
  switch (getter) {
    case 0:
      if (!v.GetInt32(i)) return i == -7 ? "-" : "changed";
      snprintf(text, 64, "%d", i);
      break;
    case 1:
      if (!v.GetFloat(f)) return f == -7 ? "-" : "changed";
      snprintf(text, 64, "%g", f);
      break;
    case 2:
      if (!v.GetDouble(d)) return d == -7 ? "-" : "changed";
      // Seventeen digits tell any two doubles apart, so 0.1 shows as 0.10000000000000001, while
      // the six digits of %g show a float rounded.
      snprintf(text, 64, "%.17g", d);
      break;
    case 3:
      // A bool has no spare value to serve as a marker, so a write on failure is not detected
      // here.
      if (!v.GetBool(b)) return "-";
      return b ? "true" : "false";
    case 4:
      if (!v.GetString(s)) return s == "unchanged" ? "-" : "changed";
      return std::string(s);
    default:
      if (!v.GetUnicodeString(w)) return w == "unchanged" ? "-" : "changed";
      return std::string(w.ToUtf8());
  }
  return text;
}

TEST(Variant, EveryTypeAgainstEveryGetter) {
  // An int32 also reads as float and double, and those two read as each other, but neither reads
  // as int32. Strings are not parsed as numbers. Narrow text reads as wide, with a bad byte turned
  // into U+FFFD, but wide text does not read as narrow. A null pointer gives an empty string, not
  // an empty variant.
  st_Row const rows[] = {
      {cl_Variant(), 0, "-", "-", "-", "-", "-", "-"},
      {cl_Variant(int32_t{-5}), 3, "-5", "-5", "-5", "-", "-", "-"},
      {cl_Variant(2.5f), 9, "-", "2.5", "2.5", "-", "-", "-"},
      {cl_Variant(0.1), 10, "-", "0.1", "0.10000000000000001", "-", "-", "-"},
      {cl_Variant(true), 12, "-", "-", "-", "true", "-", "-"},
      {cl_Variant("h\xc3\xa9"), 13, "-", "-", "-", "-", "h\xc3\xa9", "h\xc3\xa9"},
      {cl_Variant("bad\xff"), 13, "-", "-", "-", "-", "bad\xff", "bad\xef\xbf\xbd"},
      {cl_Variant(static_cast<char const*>(nullptr)), 13, "-", "-", "-", "-", "", ""},
      {cl_Variant(cl_UnicodeString(u"\u4e2d")), 14, "-", "-", "-", "-", "-", "\xe4\xb8\xad"},
      {cl_Variant(EN_VT_DOUBLE), 10, "-", "0", "0", "-", "-", "-"},
      {cl_Variant(EN_VT_STRING), 13, "-", "-", "-", "-", "", ""},
  };
  for (st_Row const& row : rows) {
    SCOPED_TRACE(row.type);
    EXPECT_EQ(row.value.GetType(), row.type);
    char const* const expected[] = {row.asInt,  row.asFloat,  row.asDouble,
                                    row.asBool, row.asString, row.asWide};
    for (int getter = 0; getter < 6; ++getter) {
      EXPECT_EQ(Show(row.value, getter), expected[getter]) << "getter " << getter;
    }
  }
}

TEST(Variant, SettersReplaceTypeAndValueAndEqualityNeedsBoth) {
  cl_Variant v("text");
  v.SetFloat(1.0f);
  EXPECT_EQ(v.GetType(), EN_VT_FLOAT);
  // Both sides hold 1, and each would read as the other's type; equality still fails because the
  // types differ.
  EXPECT_NE(v, cl_Variant(1.0)) << "float and double of one value differ";
  EXPECT_NE(v, cl_Variant(int32_t{1}));
  EXPECT_EQ(v, cl_Variant(1.0f));
  v.SetBool(false);
  EXPECT_EQ(v, cl_Variant(false));
  cl_Variant copy = v;
  v.Clear();
  EXPECT_EQ(v.GetType(), EN_VT_EMPTY);
  // The copy has its own value, so clearing the source leaves it alone.
  EXPECT_EQ(copy, cl_Variant(false));
  EXPECT_EQ(cl_Variant(), cl_Variant());
}

TEST(Variant, SaveAndLoadRoundTripAndRefuseUnknownCodes) {
  // The smallest int32 is written as a subtraction because 2147483648 does not fit an int.
  cl_Variant const values[] = {cl_Variant(),
                               cl_Variant(int32_t{-2147483647 - 1}),
                               cl_Variant(-0.0f),
                               cl_Variant(1e300),
                               cl_Variant(true),
                               cl_Variant("abc"),
                               cl_Variant(cl_UnicodeString(u"\u00e9"))};
  cl_MemStream out;
  for (cl_Variant const& v : values) v.Save(out);
  // int32 code 13 then the string: count 3 and "abc".
  cl_MemStream probe;
  cl_Variant("abc").Save(probe);
  std::vector<unsigned char> const golden = {13, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c'};
  EXPECT_EQ(std::vector<unsigned char>(probe.GetData(), probe.GetData() + probe.GetSize()), golden);

  // All values are read from one stream in turn, so each Load must consume exactly what Save wrote
  // or the next one starts at the wrong byte.
  cl_MemStream in(out.GetData(), out.GetSize());
  for (cl_Variant const& v : values) {
    // Starting from 99 makes sure that loading the empty value really replaces something.
    cl_Variant loaded(int32_t{99});
    ASSERT_TRUE(loaded.Load(in));
    EXPECT_EQ(loaded, v);
  }

  // Four bytes follow the code 11, so it is the code that is refused, not a missing payload.
  unsigned char const unknown[] = {11, 0, 0, 0, 1, 0, 0, 0};
  // Code 10 is a double and needs 8 bytes, but only 3 follow.
  unsigned char const shortDouble[] = {10, 0, 0, 0, 1, 2, 3};
  for (auto const& bytes : {std::vector<unsigned char>(unknown, unknown + 8),
                            std::vector<unsigned char>(shortDouble, shortDouble + 7)}) {
    cl_MemStream bad(bytes.data(), static_cast<int>(bytes.size()));
    cl_Variant kept("kept");
    EXPECT_FALSE(kept.Load(bad));
    EXPECT_EQ(kept, cl_Variant("kept"));
    // A failed Load also gives back the four bytes of the code it had read, so the stream stands
    // where it began.
    EXPECT_EQ(bad.Tell(), 0);
  }
}

}  // namespace
