/*
 * Checks the 16-bit string class: widening from 8-bit text and narrowing back, searching and
 * cutting, number parsing, hashing, formatting, the ini text form and UTF-8. Many results go
 * through Units(), so that they are compared unit by unit with a u"" literal and not by the
 * class's own operators. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "kernel/UnicodeString.h"

using yarvo::kernel::cl_String;
using yarvo::kernel::cl_UnicodeString;

namespace {

std::u16string Units(cl_UnicodeString const& s) {
  return std::u16string(s.GetBuffer(), s.GetLength());
}

// Opens the ini escape helpers to the tests.
class cl_IniProbe : public cl_UnicodeString {
 public:
  using cl_UnicodeString::_IniFileTo8Bit;
};

}  // namespace

TEST(UnicodeString, WideningAndNarrowing) {
  // Every byte becomes the unit of the same value, also above 127, whichever way it comes in.
  cl_UnicodeString u("caf\xe9");
  EXPECT_EQ(Units(u), u"caf\u00e9");
  // A sign-extended byte would show up here as 0xFFFF instead of 0x00FF.
  EXPECT_EQ(Units(cl_UnicodeString(cl_String("\xff"))), u"\u00ff");
  cl_UnicodeString appended("caf");
  appended += '\xe9';
  EXPECT_TRUE(appended == u);
  EXPECT_TRUE(u == "caf\xe9");
  EXPECT_FALSE(u != "caf\xe9");
  EXPECT_EQ(u.Find('\xe9'), 3);
  EXPECT_EQ(Units(cl_UnicodeString("x") + "\xe9" + '!'), u"x\u00e9!");

  // Units of 256 and above become "?"; the narrowed text keeps its length and terminator.
  cl_String narrow(cl_UnicodeString(u"a\u00e9\u4e2d\u0100z"));
  // U+0100 is the lowest value that no longer fits a byte, so it and U+4E2D become one "?" each:
  // five units in, five bytes out.
  EXPECT_EQ(narrow.GetLength(), 5);
  EXPECT_STREQ(narrow, "a\xe9??z");
  cl_String onto("<");
  onto += cl_UnicodeString(u"\u4e2d>");
  EXPECT_STREQ(onto, "<?>");
}

TEST(UnicodeString, SharedOperationsOnUnits) {
  cl_UnicodeString s(u"Gr\u00fc\u00dfe, Welt");
  EXPECT_EQ(s.GetLength(), 11);
  EXPECT_EQ(s.Find(u'\u00df'), 3);
  EXPECT_EQ(s.Find(u"Welt"), 7);
  EXPECT_EQ(s.Find("Welt"), 7);
  EXPECT_EQ(s.FindNoCase("WELT"), 7);
  EXPECT_EQ(s.FindOneOf(", "), 5);
  EXPECT_EQ(s.FindOneOfNoCase("w"), 7);
  EXPECT_EQ(s.ReverseFind(u'e'), 8);
  EXPECT_EQ(Units(s.Left(5)), u"Gr\u00fc\u00dfe");
  EXPECT_EQ(Units(s.Mid(7, 4)), u"Welt");
  // Only four units remain from index 7; asking for five gives an empty string, not a shortened
  // "Welt".
  EXPECT_TRUE(s.Mid(7, 5).IsEmpty());
  s.Replace(cl_UnicodeString(u"Welt"), cl_UnicodeString(u"\u4e16\u754c"));
  EXPECT_EQ(Units(s), u"Gr\u00fc\u00dfe, \u4e16\u754c");
  s.ToUpper();  // ASCII letters only
  EXPECT_EQ(Units(s), u"GR\u00fc\u00dfE, \u4e16\u754c");

  cl_UnicodeString const& c = s;
  // Reading outside the text gives a marker value instead of failing, both past the end and before
  // the start.
  EXPECT_EQ(c[99], cl_UnicodeString::not_a_char);
  EXPECT_EQ(s.GetAt(-1), 65535);
  EXPECT_TRUE(cl_UnicodeString() < "a");
  // Units compare as unsigned values: 256 against the byte 0xFF, which widens to 255.
  EXPECT_TRUE(cl_UnicodeString(u"\u0100") > "\xff");
  EXPECT_TRUE(cl_UnicodeString(u"abc") == u"abc");
  EXPECT_STREQ(s.NameOfClass(), "cl_UnicodeString");
  EXPECT_STREQ(s.NameOfBaseClass(), "cl_Root");
}

TEST(UnicodeString, Numbers) {
  struct {
    char16_t const* text;
    int value;
  } const cases[] = {
      {u"42", 42},
      {u"  -17x", -17},  // leading whitespace and a sign are allowed
      {u"0x1F", 0},      // decimal only
      {u"99999999999", 2147483647},
      {u"\u0661", 0},
  };
  for (auto const& c : cases) {
    // Parsing stops at the first unit that is no decimal digit, so "0x1F" yields the 0 before the
    // x; a number too large for an int is held at the maximum.
    EXPECT_EQ(cl_UnicodeString(c.text).ToInteger(), c.value);
  }
  // Only the first 19 units are read.
  EXPECT_EQ(cl_UnicodeString((std::u16string(18, u' ') + u"7").c_str()).ToInteger(), 7);
  // Nineteen spaces push the digit to the 20th unit, which is out of reach.
  EXPECT_EQ(cl_UnicodeString((std::u16string(19, u' ') + u"7").c_str()).ToInteger(), 0);
  EXPECT_FLOAT_EQ(cl_UnicodeString(u" 1.25e1").ToFloat(), 12.5f);
  // IsInteger accepts the hexadecimal form, although ToInteger stops at the x.
  EXPECT_TRUE(cl_UnicodeString(u"-0x1f").IsInteger());
  EXPECT_TRUE(cl_UnicodeString(u"1.0E-3").IsFloat());
  EXPECT_FALSE(cl_UnicodeString(u"1.2.3").IsFloat());
  // The sums run from left to right, so 5 and the comma are each appended as text and never added
  // as numbers.
  EXPECT_EQ(Units(cl_UnicodeString(u"n=") + 5 + u',' + 0.5f), u"n=5,0.500000");
}

TEST(UnicodeString, Hash) {
  EXPECT_EQ(cl_UnicodeString().GetHashCode(), 0u);
  // 1 * 'a' + 2 * 'b' + 3 * 0xFFFF
  EXPECT_EQ(cl_UnicodeString(u"ab\uffff").GetHashCode(), 97u + 2u * 98u + 3u * 65535u);
}

TEST(UnicodeString, FormatsSixteenBitText) {
  cl_UnicodeString s;
  // %s and %c take 16-bit arguments, %hs, %S and %C 8-bit ones. The result counts units: U+4E2D is
  // one of the 25.
  EXPECT_EQ(s.Format(0, "%s|%hs|%S|%c|%C|%d|%05.1f|%x", u"\u4e2d", "8bit", "S", u'\u00e9', 'c', -12,
                     2.25, 255u),
            25);
  EXPECT_EQ(Units(s), u"\u4e2d|8bit|S|\u00e9|c|-12|002.2|ff");
  s.Format(0, "[%5s][%-4s][%.2s][%*s]", u"ab", u"cd", u"efgh", 3, u"i");
  EXPECT_EQ(Units(s), u"[   ab][cd  ][ef][  i]");
  // %hhd keeps the low byte only: 300 - 256 = 44.
  s.Format(0, "%lld %zu %ld %hhd %%", -5LL, static_cast<size_t>(7), 8L, 300);
  EXPECT_EQ(Units(s), u"-5 7 8 44 %");
  int written = 123;
  s.Format(0, "ab%n", &written);
  EXPECT_EQ(written, 123);  // %n writes nothing
  EXPECT_EQ(Units(s), u"ab");
  EXPECT_EQ(Units((s.Format(0, "%s", static_cast<char16_t const*>(nullptr)), s)), u"(null)");

  std::u16string big(500, u'\u4e2d');
  EXPECT_EQ(s.Format(4, "<%s>", big.c_str()), 502);
  EXPECT_EQ(Units(s), u"<" + big + u">");
  // The argument points into the string being written, so the result must be complete before the
  // old text is overwritten or freed: 502 + 1 units.
  EXPECT_EQ(s.Format(0, "%s%s", s.GetBuffer(), u"!"), 503);  // its own text as an argument

  // A format that cannot be carried out returns -1 and leaves the string empty, not half written.
  EXPECT_EQ(s.Format(0, "bad %", 1), -1);
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(s.Format(0, "%k", 1), -1);
  EXPECT_EQ(s.Format(0, "%2000000d", 1), -1);
}

TEST(UnicodeString, IniEncoding) {
  struct {
    char16_t const* text;
    char const* ini;
  } const cases[] = {
      {u"A", "A\\00"}, {u"\u0a5c", "\\92\\10"}, {u"a\\b", "a\\00\\92\\00b\\00"}, {u"\u4e2d", "-N"},
      {u"", ""},
  };
  // Each unit is written low byte first, with zero, control bytes and the backslash as two-digit
  // decimal escapes. U+0A5C gives 0x5C, "\92", then 0x0A, "\10"; U+4E2D gives the plain bytes "-"
  // and "N".
  for (auto const& c : cases) {
    SCOPED_TRACE(c.ini);
    cl_String ini;
    cl_UnicodeString(c.text).GetIniString(ini);
    EXPECT_STREQ(ini, c.ini);
    cl_UnicodeString back;
    back.SetIniString(ini);
    EXPECT_EQ(Units(back), c.text);
  }

  // Damaged input: a backslash without two digits is a plain byte, an odd byte count ends
  // with a zero high byte.
  cl_UnicodeString damaged;
  damaged.SetIniString(cl_String("A\\9"));
  // "A" (0x41) and the plain backslash (0x5C) pair up to 0x5C41; the "9" is left over and gets the
  // zero high byte.
  EXPECT_EQ(Units(damaged), u"\u5c41\u0039");
  damaged.SetIniString(cl_String("\\"));
  EXPECT_EQ(Units(damaged), u"\\");
  int pos = 7;
  // A position beyond the end reads as 0 and is pulled back to the length, here from 7 to 2.
  EXPECT_EQ(cl_IniProbe::_IniFileTo8Bit(cl_String("ab"), pos), 0);
  EXPECT_EQ(pos, 2);
}

TEST(UnicodeString, Utf8) {
  cl_UnicodeString s(u"a\u00e9\u4e2d\U0001F600");
  EXPECT_STREQ(s.ToUtf8(), "a\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80");
  std::u16string lone = u"x";
  lone += char16_t(0xD800);
  lone += u"y";
  // Half a surrogate pair has no UTF-8 form and comes out as U+FFFD, while the text after it
  // survives.
  EXPECT_STREQ(cl_UnicodeString(lone.c_str()).ToUtf8(), "x\xef\xbf\xbdy");
}
