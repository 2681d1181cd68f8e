/*
 * Pins down the observable rules of property identifiers and of the property kinds. The identifier
 * tests intern names through the factory and compare the resulting pointers, since one name has
 * one address. The property tests build small properties, convert, read, compare or clone them,
 * and judge the outcome mostly by its text through the helpers Text and Wide. Refusals matter as
 * much as successes: the conversion and getter tests start from a value that would show an
 * unwanted write. Objects made with new go into smart pointers, which release them when their
 * scope ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>

#include "kernel/Property.h"
#include "kernel/PropertyID.h"

using namespace yarvo;
using namespace yarvo::kernel;

namespace {

// Gives the interned pointer itself, so two results can be compared by address; null in gives null
// out.
cl_PropertyID const* Id(char const* name) { return cl_PropertyIDFactory::Intern(name); }

std::string Text(cl_Property const& property) {
  cl_String text;
  if (!property.Value2String(text)) return "<none>";
  return std::string(text);
}

// The wide text is turned into UTF-8 so that it can be compared with plain byte literals; refusal
// reads as in Text.
std::string Wide(cl_Property const& property) {
  cl_UnicodeString text;
  if (!property.Value2UnicodeString(text)) return "<none>";
  return std::string(text.ToUtf8());
}

// The literal's length is dropped, so the text ends at its first zero unit.
std::u16string operator""_w(char16_t const* text, size_t) { return text; }

// A class of its own below cl_IntProperty: not an int property for the conversion rules.
class cl_DerivedInt : public cl_IntProperty {
  YARVO_DECLARE_CLASS()
 public:
  using cl_IntProperty::cl_IntProperty;
};
// Gives the class an identity apart from its base's. The conversion and getter tests rely on that:
// an object that is an int property by inheritance is still refused where the exact kind is asked
// for.
YARVO_IMPLEMENT_CLASS(cl_DerivedInt, cl_IntProperty, 0)

}  // namespace

TEST(PropertyID, InternsEachNameOnceCaseSensitively) {
  cl_PropertyID const* pos = Id("Pos");
  EXPECT_EQ(Id("Pos"), pos);
  EXPECT_NE(Id("pos"), pos);
  EXPECT_STREQ(pos->GetName(), "Pos");

  // ab and ca share the key 293 and stay two identifiers, each found again by its name.
  cl_PropertyID const* ab = Id("ab");
  cl_PropertyID const* ca = Id("ca");
  // The key fits a sum of character codes times their position counted from 1: 97 + 2 * 98 = 293
  // for ab, 99 + 2 * 97 = 293 for ca.
  EXPECT_EQ(ab->GetHashKey(), 293);
  EXPECT_EQ(ca->GetHashKey(), 293);
  EXPECT_NE(ab, ca);
  // Asked again only now that both names are interned, so a lookup that went by the key alone
  // would give one of them the other's identifier.
  EXPECT_EQ(Id("ab"), ab);
  EXPECT_EQ(Id("ca"), ca);

  EXPECT_EQ(cl_PropertyID::GenerateHashKey(""), 0);
  EXPECT_EQ(cl_PropertyID::GenerateHashKey("\xff"), -1);  // bytes above 127 count as negative
  EXPECT_EQ(Id(nullptr), nullptr);
}

// Names are found again by the address of their text; an address that holds another text (or a
// name that differs only after its first letters) by the next call gets that text's identifier.
TEST(PropertyID, AnAddressRewrittenWithAnotherNameGetsThatNamesIdentifier) {
  cl_PropertyID const* walk = Id("Walk");
  cl_PropertyID const* walking = Id("Walking");
  char buffer[16] = "Walk";
  EXPECT_EQ(Id(buffer), walk);
  // The same address with unchanged text, asked a second time, must give the same answer as the
  // first.
  EXPECT_EQ(Id(buffer), walk);
  // The order matters: from Walk to a longer name, to a shorter one that is a prefix of both,
  // back, to one with another first letter, and back again. Each step leaves the address as it was
  // and changes only the text.
  for (char const* text : {"Walking", "Wal", "Walk", "Run", "Walk"}) {
    std::snprintf(buffer, sizeof buffer, "%s", text);
    // The copy in a std::string has an address of its own, so the expected identifier does not
    // come from the buffer's address.
    EXPECT_EQ(Id(buffer), Id(std::string(text).c_str())) << text;
    EXPECT_STREQ(Id(buffer)->GetName(), text);
  }
  std::snprintf(buffer, sizeof buffer, "%s", "Walking");
  EXPECT_EQ(Id(buffer), walking);
}

TEST(PropertyID, NumbersAddressTheNamesOfTheirDecimalText) {
  cl_PropertyIDFactory* factory = cl_PropertyIDFactory::GetInstance();
  for (int number : {0, 7, 99, 100, 123, -5}) {
    std::string text = std::to_string(number);
    EXPECT_EQ(factory->GetPropertyID(number), Id(text.c_str())) << number;
  }
}

TEST(PropertyID, AnIdentifierStillHeldOutlivesTheFactory) {
  // A fresh process, so that the factory is made only after the exit handler is registered
  // and is therefore destroyed before the handler runs.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child process reports through its exit code: 3 if the name was still readable in the
  // handler, 4 if not. Had the handler not run, the code would be the 0 given to std::exit, which
  // fails the test too.
  EXPECT_EXIT(
      {
        static cl_IntProperty* s_pSurvivor = nullptr;
        std::atexit([] {
          bool intact = s_pSurvivor->GetName() && std::string(s_pSurvivor->GetName()) == "Survivor";
          // Gives back the one reference taken by AddRef, so the property and its hold on the
          // identifier end after the factory has gone; a crash here would also miss code 3.
          s_pSurvivor->Release();
          // Ends the process at once with the chosen code; std::exit must not be called again from
          // within an exit handler.
          _exit(intact ? 3 : 4);
        });
        s_pSurvivor = new cl_IntProperty("Survivor", 1);
        s_pSurvivor->AddRef();
        std::exit(0);
      },
      testing::ExitedWithCode(3), "");
}

TEST(Property, SetConvertsIntoItsOwnKind) {
  using Make = std::function<cl_Property*()>;
  // Target and source are stored as functions, so the table owns no objects and each case gets a
  // fresh pair.
  struct st_Case {
    char const* what;
    Make target;
    Make source;
    bool ok;
    char const* text;  // the target's text afterwards
  };
  // Floats are cut toward zero (-2.7 gives -2), held at the int limit (1e20 gives 2147483647), and
  // NaN gives 0. In the refused cases the expected text is the target's starting value, which
  // shows that a failed Set leaves it alone.
  st_Case const cases[] = {
      {"int from float", [] { return new cl_IntProperty("v", 99); },
       [] { return new cl_FloatProperty("s", -2.7f); }, true, "-2"},
      {"int from huge float", [] { return new cl_IntProperty("v", 99); },
       [] { return new cl_FloatProperty("s", 1e20f); }, true, "2147483647"},
      {"int from NaN", [] { return new cl_IntProperty("v", 99); },
       [] { return new cl_FloatProperty("s", std::nanf("")); }, true, "0"},
      {"int from numeric text", [] { return new cl_IntProperty("v", 99); },
       [] { return new cl_StringProperty("s", "12"); }, true, "12"},
      {"int from other text", [] { return new cl_IntProperty("v", 99); },
       [] { return new cl_StringProperty("s", "abc"); }, false, "99"},
      {"int from bool", [] { return new cl_IntProperty("v", 99); },
       [] { return new cl_BoolProperty("s", true); }, true, "1"},
      {"int from wide numeric text", [] { return new cl_IntProperty("v", 99); },
       [] { return new cl_UnicodeStringProperty("s", u"-8"); }, true, "-8"},
      {"int from array", [] { return new cl_IntProperty("v", 99); },
       [] { return new cl_FloatArrayProperty("s", {1.0f}); }, false, "99"},
      {"int from derived int", [] { return new cl_IntProperty("v", 99); },
       [] { return new cl_DerivedInt("s", 5); }, false, "99"},
      {"float from int", [] { return new cl_FloatProperty("v", 1.0f); },
       [] { return new cl_IntProperty("s", 3); }, true, "3.000000"},
      {"float from text", [] { return new cl_FloatProperty("v", 1.0f); },
       [] { return new cl_StringProperty("s", "2.5"); }, true, "2.500000"},
      {"float from other text", [] { return new cl_FloatProperty("v", 1.0f); },
       [] { return new cl_StringProperty("s", "x1"); }, false, "1.000000"},
      {"bool from int 0", [] { return new cl_BoolProperty("v", true); },
       [] { return new cl_IntProperty("s", 0); }, true, "0 - false"},
      {"bool from int -3", [] { return new cl_BoolProperty("v", false); },
       [] { return new cl_IntProperty("s", -3); }, true, "1 - true"},
      {"bool from text 7", [] { return new cl_BoolProperty("v", false); },
       [] { return new cl_StringProperty("s", "7"); }, true, "1 - true"},
      {"bool from text yes", [] { return new cl_BoolProperty("v", true); },
       [] { return new cl_StringProperty("s", "yes"); }, false, "1 - true"},
      {"string from int", [] { return new cl_StringProperty("v", "old"); },
       [] { return new cl_IntProperty("s", -5); }, true, "-5"},
      {"string from float", [] { return new cl_StringProperty("v", "old"); },
       [] { return new cl_FloatProperty("s", 0.25f); }, true, "0.250000"},
      {"string from bool", [] { return new cl_StringProperty("v", "old"); },
       [] { return new cl_BoolProperty("s", true); }, true, "1"},
      {"string from wide text", [] { return new cl_StringProperty("v", "old"); },
       [] { return new cl_UnicodeStringProperty("s", u"x"); }, false, "old"},
      {"string from blob", [] { return new cl_StringProperty("v", "old"); },
       [] { return new cl_BlobProperty("s", reinterpret_cast<unsigned char const*>("ab"), 2); },
       false, "old"},
      {"float array from float array", [] { return new cl_FloatArrayProperty("v", {}); },
       [] {
         // The text names the element positions, from 1 to the count, and not the values: two
         // elements read "1 ... 2", and the empty array in the next case reads "1 ... 0".
         return new cl_FloatArrayProperty("s", {1.0f, 2.0f});
       },
       true, "std::vector<float> [ 1 ... 2 ]"},
      {"string array from float array", [] { return new cl_StringArrayProperty("v", {}); },
       [] { return new cl_FloatArrayProperty("s", {1.0f}); }, false,
       "std::vector<cl_String> [ 1 ... 0 ]"},
  };
  for (st_Case const& c : cases) {
    cl_SmartPointer<cl_Property> target(c.target());
    cl_SmartPointer<cl_Property> source(c.source());
    // Set runs before the text is read, so the next check sees the value after success and after
    // refusal alike.
    EXPECT_EQ(target->Set(*source), c.ok) << c.what;
    EXPECT_EQ(Text(*target), c.text) << c.what;
  }
}

TEST(Property, WideTextTakesOnlyWideTextOrNumbers) {
  cl_UnicodeStringProperty wide("w", u"old");
  // Narrow text is taken only when it is a number: "x" is refused and leaves "old", while "12"
  // below is accepted.
  EXPECT_FALSE(wide.Set(cl_StringProperty("s", "x")));
  EXPECT_EQ(Wide(wide), "old");
  EXPECT_TRUE(wide.Set(cl_StringProperty("s", "12")));
  EXPECT_EQ(Wide(wide), "12");
  EXPECT_TRUE(wide.Set(cl_FloatProperty("s", 0.5f)));
  EXPECT_EQ(Wide(wide), "0.500000");
  EXPECT_TRUE(wide.Set(cl_UnicodeStringProperty("s", u"\u00e9t\u00e9")));
  // Each U+00E9 becomes the two UTF-8 bytes C3 A9; the t between them stays one byte.
  EXPECT_EQ(Wide(wide), "\xc3\xa9t\xc3\xa9");
  // The narrow form is refused for a wide property, so Text and Wide are not interchangeable.
  EXPECT_EQ(Text(wide), "<none>");
  EXPECT_EQ(std::u16string(wide.GetValueUnicodeString()), u"\u00e9t\u00e9"_w);
}

TEST(Property, GettersAnswerOnlyForTheirKind) {
  cl_IntProperty number("n", 12);
  cl_String text("unchanged");
  // A refused getter must not touch its output, so callers can preset a default.
  EXPECT_FALSE(number.GetValueString(text));
  EXPECT_EQ(text, "unchanged");
  EXPECT_EQ(number.GetValueString(), nullptr);
  EXPECT_EQ(number.GetValueUnicodeString(), nullptr);

  cl_StringProperty numeric("s", "12");
  int value = 0;
  // Text that is a number does answer as an int, so the kinds are not fully closed to each other.
  EXPECT_TRUE(numeric.GetValueInt(value));
  EXPECT_EQ(value, 12);
  cl_StringProperty letters("s", "abc");
  // Set anew because the successful read above left 12 here; 7 then proves that the refused reads
  // wrote nothing.
  value = 7;
  float real = 7.0f;
  EXPECT_FALSE(letters.GetValueInt(value));
  EXPECT_FALSE(letters.GetValueFloat(real));
  EXPECT_EQ(value, 7);
  EXPECT_EQ(real, 7.0f);

  cl_DerivedInt derived("d", 5);
  EXPECT_FALSE(derived.GetValueInt(value));
  EXPECT_FALSE(derived.IsInteger());

  EXPECT_EQ(cl_IntProperty::GetValue(number), 12);
  // The static readers have no way to report refusal: a wrong kind reads as 0 or null, and a 0 may
  // also be a real value.
  EXPECT_EQ(cl_IntProperty::GetValue(letters), 0);
  EXPECT_EQ(cl_StringProperty::GetValue(number), nullptr);
  EXPECT_EQ(*cl_StringProperty::GetValue(letters), "abc");
}

TEST(Property, TextFormsParseAndWrite) {
  struct st_Case {
    char const* input;
    bool boolValue;
    int intValue;
    char const* floatText;
  };
  // The bool reads only the first character ("Tt1", or empty text); the numbers use the
  // string's conversions, which give 0 for text without digits.
  st_Case const cases[] = {
      {"", true, 0, "0.000000"},       {"true", true, 0, "0.000000"},
      {"T", true, 0, "0.000000"},      {"1", true, 1, "1.000000"},
      {"false", false, 0, "0.000000"}, {"0", false, 0, "0.000000"},
      {"yes", false, 0, "0.000000"},   {"-42", false, -42, "-42.000000"},
      {"1.5", true, 1, "1.500000"},    {"0x10", false, 16, "16.000000"},
  };
  for (st_Case const& c : cases) {
    // Starts as the opposite of the expected value, and the numbers start at 99, so a String2Value
    // that did nothing would be noticed.
    cl_BoolProperty flag("b", !c.boolValue);
    cl_IntProperty number("i", 99);
    cl_FloatProperty real("f", 99.0f);
    EXPECT_TRUE(flag.String2Value(c.input));
    // Parsing succeeds even for "yes", which gives 0, whereas Set from a string property refuses
    // text that is no number. In "0x10" the bool sees only the leading 0 and is false while the
    // int is 16.
    EXPECT_TRUE(number.String2Value(c.input));
    EXPECT_TRUE(real.String2Value(c.input));
    EXPECT_EQ(flag.GetValue(), c.boolValue) << c.input;
    EXPECT_EQ(number.GetValue(), c.intValue) << c.input;
    EXPECT_EQ(Text(real), c.floatText) << c.input;
  }
  EXPECT_EQ(Text(cl_BoolProperty("b", true)), "1 - true");
  EXPECT_EQ(Text(cl_BoolProperty("b", false)), "0 - false");
  EXPECT_EQ(Text(cl_IntProperty("i", -17)), "-17");
  EXPECT_EQ(Text(cl_StringArrayProperty("a", {"x", "y", "z"})),
            "std::vector<cl_String> [ 1 ... 3 ]");
  EXPECT_EQ(Text(cl_BlobProperty("b", nullptr, 0)), "<none>");
  EXPECT_EQ(Text(cl_PropMapProperty("m", nullptr)), "<none>");

  cl_BlobProperty blob("b", nullptr, 0);
  EXPECT_FALSE(blob.String2Value("abc"));
}

TEST(Property, EqualityNeedsTheExactKind) {
  cl_BoolProperty yes("b", true);
  cl_BoolProperty alsoYes("b", true);
  cl_BoolProperty no("b", false);
  EXPECT_FALSE(yes == &alsoYes);  // a bool never equals another bool
  cl_IntProperty five("i", 5), zero("i", 0), minus("i", -1);
  // Against an int, 5 matches true while 0 and -1 match false. Conversion differs: Set turns -3
  // into true.
  EXPECT_TRUE(yes == &five);
  EXPECT_FALSE(yes == &minus);
  EXPECT_TRUE(no == &zero);
  EXPECT_TRUE(no == &minus);

  EXPECT_TRUE(five == &five);
  // The comparison is not symmetric: the left side's kind decides, so yes equals five but five
  // does not equal yes.
  EXPECT_FALSE(five == &yes);
  cl_FloatProperty half("f", 0.5f), half2("f", 0.5f);
  EXPECT_TRUE(half == &half2);
  cl_StringProperty upper("s", "Ab"), upper2("t", "Ab"), lower("t", "ab");
  EXPECT_TRUE(upper == &upper2);  // the identifier plays no part
  EXPECT_FALSE(upper == &lower);

  cl_FloatArrayProperty a("a", {1.0f, 2.0f}), b("a", {1.0f, 2.0f}), c("a", {1.0f});
  EXPECT_TRUE(a == &b);
  EXPECT_FALSE(a == &c);
  cl_StringArrayProperty s1("s", {"x"}), s2("s", {"x"}), s3("s", {"X"});
  EXPECT_TRUE(s1 == &s2);
  EXPECT_FALSE(s1 == &s3);

  unsigned char bytes[] = {1, 2, 3};
  cl_BlobProperty blob("b", bytes, 3);
  // A blob does not even equal itself, so blobs have to be compared by size and bytes.
  EXPECT_FALSE(blob == &blob);
  EXPECT_FALSE(five == nullptr);
}

TEST(Property, NumberTestsFollowTheKind) {
  struct st_Case {
    char const* what;
    cl_Property* property;
    bool isInteger;
    bool isFloat;
  };
  st_Case cases[] = {
      {"int", new cl_IntProperty("p", 3), true, true},
      {"float 3.0", new cl_FloatProperty("p", 3.0f), true, true},
      {"float 3.5", new cl_FloatProperty("p", 3.5f), false, true},
      {"float NaN", new cl_FloatProperty("p", std::nanf("")), false, true},
      {"text 12", new cl_StringProperty("p", "12"), true, true},
      {"text 1.5", new cl_StringProperty("p", "1.5"), false, true},
      {"text abc", new cl_StringProperty("p", "abc"), false, false},
      {"wide 12", new cl_UnicodeStringProperty("p", u"12"), true, true},
      {"bool", new cl_BoolProperty("p", true), false, false},
  };
  // An int also counts as a float, and a float counts as an integer when it has no fraction. A
  // bool is neither, although Set converts it to an int.
  for (st_Case& c : cases) {
    // Takes over the object the table made with new, and frees it at the end of the round.
    cl_SmartPointer<cl_Property> hold(c.property);
    EXPECT_EQ(c.property->IsInteger(), c.isInteger) << c.what;
    EXPECT_EQ(c.property->IsFloat(), c.isFloat) << c.what;
  }
}

TEST(Property, ClonesKeepIdentifierAndValue) {
  unsigned char bytes[] = {7, 0, 9};
  cl_BlobProperty blob("Blob", bytes, 3);
  cl_SmartPointer<cl_Property> copy(blob.CloneProperty());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetPropertyID(), Id("Blob"));
  auto* clonedBlob = static_cast<cl_BlobProperty*>(copy.Get());
  ASSERT_EQ(clonedBlob->GetDataSize(), 3);
  // The clone has its own buffer, and the last byte arrives past a 0 in the middle, so the copy
  // goes by size and not by terminator.
  EXPECT_NE(clonedBlob->GetData(), blob.GetData());
  EXPECT_EQ(clonedBlob->GetData()[2], 9);

  // A blob takes bytes only from a blob that has some; the old bytes go.
  cl_BlobProperty empty("Blob", nullptr, 0);
  EXPECT_FALSE(clonedBlob->Set(empty));
  unsigned char other[] = {1};
  EXPECT_TRUE(clonedBlob->Set(cl_BlobProperty("x", other, 1)));
  // The new content replaces the old three bytes and is not appended to them.
  EXPECT_EQ(clonedBlob->GetDataSize(), 1);
  EXPECT_STREQ(blob.NameOfClass(), "cl_BlobProperty");
  EXPECT_STREQ(blob.NameOfBaseClass(), "cl_Property");

  // The source is a temporary that is gone after this statement, so the clone must hold its own
  // elements for the comparison below.
  cl_SmartPointer<cl_Property> number(cl_FloatArrayProperty("A", {1.0f, 2.0f}).CloneProperty());
  EXPECT_TRUE(*number == static_cast<cl_Property const*>(number.Get()));
  // Neither a map property nor the plain base class can be cloned; code that clones a property of
  // unknown kind has to expect null.
  EXPECT_EQ(cl_PropMapProperty("M", nullptr).CloneProperty(), nullptr);
  EXPECT_EQ(cl_Property("P").CloneProperty(), nullptr);
  // With true, a missing name reads as printable text; without it the caller gets null.
  EXPECT_STREQ(cl_Property().GetName(true), "(null)");
  EXPECT_EQ(cl_Property().GetName(), nullptr);
}
