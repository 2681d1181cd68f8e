/*
 * Pins down the kernel string's behaviour: buffer growth, edits, searches, number parsing,
 * formatting and hashing. The probe subclass opens up the capacity and the calls that take a
 * pointer and a count, so tests can check storage as well as text. Many cases sit on a boundary,
 * such as the inline buffer's 32 bytes, an index equal to the length, or an argument that points
 * into the string being changed. The tests share no state, and the larger ones run through tables
 * whose trace names the failing row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/String.h"

using yarvo::kernel::cl_String;

namespace {

// Shows the buffer a string currently uses.
class cl_ProbeString : public cl_String {
 public:
  using cl_String::cl_String;
  uint32_t Capacity() const { return m_Capacity; }
  bool IsInline() const { return IsInlineBuffer(); }
  using cl_String::AppendUnits;
  using cl_String::AssignUnits;
  using cl_String::InsertUnits;
};

}  // namespace

TEST(String, GrowsByHalfAgainOnlyPastTheInlineBuffer) {
  cl_ProbeString s;
  // 31 bytes and the terminator fill the 32-byte inline buffer exactly, so nothing has to move
  // yet.
  for (int i = 0; i < 31; ++i) s += 'x';
  EXPECT_TRUE(s.IsInline());
  EXPECT_EQ(s.Capacity(), 32u);
  s += 'x';  // 32 bytes and the terminator need 33
  EXPECT_FALSE(s.IsInline());
  EXPECT_EQ(s.Capacity(), 49u);
  while (s.GetLength() < 49) s += 'x';
  // A capacity of 49 holds 48 bytes and the terminator, so the 49th byte forces another step. Both
  // steps fit the old capacity plus its half plus one: 32 + 16 + 1 = 49, then 49 + 24 + 1 = 74.
  EXPECT_EQ(s.Capacity(), 74u);
  EXPECT_EQ(s.GetLength(), 49);
  EXPECT_EQ(std::string(s), std::string(49, 'x'));

  // An unsigned argument asks for capacity and leaves the text empty. A request below the inline
  // size still reports 32, as the 10 below shows.
  cl_ProbeString reserved(100u);
  EXPECT_EQ(reserved.Capacity(), 100u);
  EXPECT_TRUE(reserved.IsEmpty());
  EXPECT_EQ(cl_ProbeString(10u).Capacity(), 32u);
}

// A text is taken up to its first zero or the count given, whichever comes first, around the
// inline buffer's size and well past it.
TEST(String, TextsEndAtTheirZeroOrTheCount) {
  struct st_Case {
    std::string text;  // may hold a zero
    int count;
    std::string expected;
  };
  std::string const longText(100, 'y');
  // The row with the embedded zero passes its length of 5 explicitly, since a plain literal would
  // be cut at the zero before the test began. In the last row the zero after 40 bytes wins over
  // the count of 45, so "tail" must not appear.
  std::vector<st_Case> const cases = {
      {"abc", 10, "abc"},
      {"abc", 2, "ab"},
      {"abc", 0, ""},
      {std::string("ab\0cd", 5), 5, "ab"},
      {std::string(31, 'x'), 31, std::string(31, 'x')},
      {std::string(32, 'x'), 32, std::string(32, 'x')},
      {std::string(33, 'x'), 32, std::string(32, 'x')},
      {longText, 100, longText},
      {longText, 67, std::string(67, 'y')},
      {std::string(40, 'z') + '\0' + "tail", 45, std::string(40, 'z')},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.expected.size());
    cl_ProbeString assigned("before");
    assigned.AssignUnits(c.text.data(), static_cast<uint32_t>(c.count));
    EXPECT_EQ(std::string(assigned), c.expected);
    cl_ProbeString appended("<");
    appended.AppendUnits(c.text.data(), static_cast<uint32_t>(c.count));
    EXPECT_EQ(std::string(appended), "<" + c.expected);
    cl_ProbeString inserted("<>");
    // Inserting between the brackets also shows that the closing one is moved by the length
    // actually taken, not by the count passed in.
    inserted.InsertUnits(1, c.text.data(), static_cast<uint32_t>(c.count));
    EXPECT_EQ(std::string(inserted), "<" + c.expected + ">");
  }
  EXPECT_EQ(cl_String::TextLength(longText.c_str()), 100u);
}

TEST(String, NullTextsGiveTheEmptyString) {
  // The casts choose an overload; a bare nullptr would fit more than one pointer type.
  cl_String s(static_cast<char const*>(nullptr));
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_STREQ(s, "");
  s = "abc";
  s = static_cast<char const*>(nullptr);
  EXPECT_TRUE(s.IsEmpty());
  s = "abc";
  s = static_cast<cl_String const*>(nullptr);
  EXPECT_TRUE(s.IsEmpty());
  s = "abc";
  // Unlike assigning null, which empties the string, appending null leaves the text as it was.
  s += static_cast<char const*>(nullptr);
  EXPECT_STREQ(s, "abc");
}

TEST(String, CopiesTakeNewIdsAssignmentKeepsTheTargets) {
  cl_String a("text");
  cl_String b(a);
  EXPECT_NE(a.GetOID(), b.GetOID());
  EXPECT_TRUE(a == b);
  uint32_t id = b.GetOID();
  // Only the text comes across. The target keeps the id it was given when it was constructed.
  b = cl_String("other");
  EXPECT_EQ(b.GetOID(), id);
  EXPECT_STREQ(b, "other");
}

TEST(String, SizeOperations) {
  cl_String s("abcdef");
  s.SetLength(10);  // only shortens
  EXPECT_EQ(s.GetLength(), 6);
  s.SetLength(3);
  EXPECT_STREQ(s, "abc");
  s.Empty();
  EXPECT_TRUE(s.IsEmpty());

  // Reserve sets the length to 40 at once, before any text is written. The caller may then fill 40
  // bytes and a terminator, and ReleaseBuffer brings the length back to the first zero, here 19.
  s.Reserve(40);
  EXPECT_EQ(s.GetLength(), 40);
  std::snprintf(s.GetBuffer(), 41, "%s", "written by a caller");
  s.ReleaseBuffer();
  EXPECT_STREQ(s, "written by a caller");
  EXPECT_EQ(s.GetLength(), 19);
}

TEST(String, AccessOutOfRange) {
  cl_String s("abc");
  // The const reference selects the reading operator, which answers not_a_char when out of range,
  // while GetAt answers 0. An index equal to the length, here 3, already counts as out of range.
  cl_String const& c = s;
  EXPECT_EQ(c[1], 'b');
  EXPECT_EQ(c[3], cl_String::not_a_char);
  EXPECT_EQ(c[-1], cl_String::not_a_char);
  EXPECT_EQ(s.GetAt(3), 0);
  EXPECT_EQ(s.GetAt(-5), 0);
  s[7] = 'z';  // a scratch byte, not the string's
  EXPECT_STREQ(s, "abc");
  s.SetAt(3, 'z');
  EXPECT_STREQ(s, "abc");
  s.SetAt(1, 0);  // a zero byte ends the text
  EXPECT_EQ(s.GetLength(), 1);
  EXPECT_STREQ(s, "a");
}

TEST(String, Comparisons) {
  // The "\x80" row holds only if bytes compare as unsigned: 128 lies above 'a' at 97, whereas a
  // signed char would put it below.
  struct {
    char const* a;
    char const* b;
    int order;
  } const cases[] = {
      {"", "", 0},    {"", "a", -1},    {"a", "b", -1},
      {"ab", "a", 1}, {"\x80", "a", 1}, {"abc", "abc", 0},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    cl_String a(c.a), b(c.b);
    EXPECT_EQ(a == b, c.order == 0);
    EXPECT_EQ(a != b, c.order != 0);
    EXPECT_EQ(a < b, c.order < 0);
    EXPECT_EQ(a > b, c.order > 0);
    // The right side is a plain pointer here, so these two lines cover the comparisons with raw
    // text.
    EXPECT_EQ(a <= c.b, c.order <= 0);
    EXPECT_EQ(a >= c.b, c.order >= 0);
  }
  // CompareNoCase answers true for equal texts; it is not a three-way order where 0 means equal.
  EXPECT_TRUE(cl_String("HeLLo").CompareNoCase(cl_String("hello")));
  EXPECT_TRUE(cl_String().CompareNoCase(cl_String()));
  EXPECT_FALSE(cl_String().CompareNoCase(cl_String("a")));

  cl_String empty;
  // An empty string does not match "" through this call, although operator== says they are equal.
  // Callers cannot swap one for the other.
  EXPECT_FALSE(empty.CompareNoCasePStr(""));
  EXPECT_TRUE(empty == "");
  EXPECT_TRUE(cl_String("Path").CompareNoCasePStr("pATH"));
  EXPECT_FALSE(cl_String("Path").CompareNoCasePStr("pat"));
  EXPECT_FALSE(cl_String("Path").CompareNoCasePStr(nullptr));
}

TEST(String, Searches) {
  // The positions are a0 b1 c2 A3 B4 C5 a6 b7 c8. In the two-argument calls the start index comes
  // first, and a start of 9, the length, finds nothing.
  cl_String s("abcABCabc");
  EXPECT_EQ(s.Find('c'), 2);
  EXPECT_EQ(s.Find(3, 'c'), 8);
  EXPECT_EQ(s.Find(9, 'c'), -1);
  EXPECT_EQ(s.Find(-1, 'c'), -1);
  EXPECT_EQ(s.Find("ca"), -1);
  EXPECT_EQ(s.Find("Ca"), 5);
  EXPECT_EQ(s.Find(6, "abc"), 6);
  EXPECT_EQ(s.Find(7, "abc"), -1);
  // An empty pattern is found at 0 in a string with text but not in an empty one.
  EXPECT_EQ(s.Find(""), 0);
  EXPECT_EQ(cl_String().Find(""), -1);
  EXPECT_EQ(s.Find(static_cast<char const*>(nullptr)), -1);
  EXPECT_EQ(s.FindOneOf("CB"), 4);
  EXPECT_EQ(s.FindOneOf(5, "xa"), 6);
  EXPECT_EQ(s.ReverseFind('a'), 6);
  // The search runs down from index 5. It passes the capital A at 3, since case counts, and stops
  // at 0.
  EXPECT_EQ(s.ReverseFind(5, 'a'), 0);
  EXPECT_EQ(s.ReverseFind(9, 'a'), -1);
  EXPECT_EQ(s.FindNoCase('C'), 2);
  EXPECT_EQ(s.FindNoCase("CAb"), 2);
  EXPECT_EQ(s.FindOneOfNoCase("xC"), 2);
  EXPECT_EQ(s.ReverseFindNoCase('A'), 6);
  EXPECT_EQ(cl_String().ReverseFind('a'), -1);
}

TEST(String, InsertDeleteReplace) {
  cl_String s("abc");
  s.Insert(3, 'x');  // a single byte only inside the text
  EXPECT_STREQ(s, "abc");
  s.Insert(3, "x");  // a text may go at the end
  EXPECT_STREQ(s, "abcx");
  s.Insert(0, 'y');
  EXPECT_STREQ(s, "yabcx");
  s.Insert(1, cl_String("--"));
  EXPECT_STREQ(s, "y--abcx");
  s.Insert(99, "nothing");
  EXPECT_STREQ(s, "y--abcx");

  // With one argument Delete takes a count from the front, not a position. With two, the position
  // comes first and a count past the end is cut to what is left.
  s.Delete(2);
  EXPECT_STREQ(s, "-abcx");
  s.Delete(1, 2);
  EXPECT_STREQ(s, "-cx");
  s.Delete(3, 1);
  EXPECT_STREQ(s, "-cx");
  s.Delete(1, 100);
  EXPECT_STREQ(s, "-");
  s.Delete(100);
  EXPECT_TRUE(s.IsEmpty());

  cl_String r("aXa");
  // Replacement text is not searched again. Otherwise each "a" put in would match once more and
  // the loop would not end.
  r.Replace(cl_String("a"), cl_String("aa"));
  EXPECT_STREQ(r, "aaXaa");
  r.Replace(cl_String(""), cl_String("z"));
  EXPECT_STREQ(r, "aaXaa");
  r.Replace(cl_String("aa"), cl_String(""));
  EXPECT_STREQ(r, "X");
  cl_String t("aaa");
  t.Replace(cl_String("aa"), cl_String("b"));  // non-overlapping, left to right
  EXPECT_STREQ(t, "ba");
  t.Replace('a', 'c');
  EXPECT_STREQ(t, "bc");
}

TEST(String, TrimCaseReverse) {
  // The bell and backspace characters count as whitespace here too, which the standard isspace
  // does not accept in the default locale.
  cl_String s(" \t\n\r\v\f\a\bword \b\a\f\v\r\n\t ");
  s.TrimLeft();
  EXPECT_STREQ(s, "word \b\a\f\v\r\n\t ");
  s.TrimRight();
  EXPECT_STREQ(s, "word");
  cl_String blank("   ");
  blank.Trim();
  EXPECT_TRUE(blank.IsEmpty());

  // Case changes touch ASCII letters only, so the byte \xe9 comes through both calls unchanged.
  cl_String m("MiXeD 1\xe9");
  m.ToUpper();
  EXPECT_STREQ(m, "MIXED 1\xe9");
  m.ToLower();
  EXPECT_STREQ(m, "mixed 1\xe9");
  m.Reverse();
  // The literal is split because a hex escape takes in every hex digit that follows, and the "1"
  // would become part of it.
  EXPECT_STREQ(m,
               "\xe9"
               "1 dexim");
  EXPECT_TRUE(cl_String::CharIsWhitespace('\v'));
  EXPECT_FALSE(cl_String::CharIsWhitespace('\0'));
  EXPECT_FALSE(cl_String::CharIsWhitespace(u'\x2003'));
}

TEST(String, Pieces) {
  cl_String s("abc");
  EXPECT_STREQ(s.Mid(2, 0), "");
  EXPECT_STREQ(s.Mid(5), "");
  EXPECT_STREQ(s.Mid(1), "bc");
  EXPECT_STREQ(s.Mid(1, 2), "bc");
  EXPECT_STREQ(s.Mid(1, 3), "");  // would run past the end
  EXPECT_STREQ(s.Mid(-1, 2), "");
  // Left cuts an oversized count down to the length, while Mid gives an empty string for a range
  // that does not fit.
  EXPECT_STREQ(s.Left(10), "abc");
  EXPECT_STREQ(s.Left(2), "ab");
  EXPECT_STREQ(s.Left(-2), "");
  EXPECT_STREQ(s.Right(2), "bc");
  EXPECT_STREQ(s.Right(3), "abc");

  cl_String line;
  // The line feed stays part of the line. The target's old text is replaced, as the second call
  // shows.
  cl_String("one\ntwo\n").GetLine(line);
  EXPECT_STREQ(line, "one\n");
  cl_String("no feed").GetLine(line);
  EXPECT_STREQ(line, "no feed");
}

TEST(String, Concatenation) {
  cl_String s("a");
  s += cl_String("b");
  s += "c";
  s += 'd';
  // An int is appended as decimal digits, not as the byte with that value.
  s += 12;
  s += -3;
  EXPECT_STREQ(s, "abcd12-3");
  EXPECT_STREQ(cl_String("x") + 1.5f, "x1.500000");
  EXPECT_STREQ(cl_String("x") + "y" + 'z' + 7 + cl_String("!"), "xyz7!");
  s.Append("e");
  EXPECT_STREQ(s, "abcd12-3e");
}

TEST(String, OwnTextAsArgument) {
  cl_String s("0123456789012345678901234567890");  // 31 bytes: the append must grow the buffer
  // The source is the very buffer that growth replaces, so its bytes must be copied before the old
  // buffer is given up.
  s += s;
  EXPECT_EQ(s.GetLength(), 62);
  EXPECT_EQ(std::string(s),
            std::string("0123456789012345678901234567890") + "0123456789012345678901234567890");
  s = s.GetBuffer() + 60;
  EXPECT_STREQ(s, "90");
  // The insert opens a gap inside its own source. "90" with "90" put in at 1 gives "9900", which
  // fails if the moved tail is read as the source.
  s.Insert(1, s);
  EXPECT_STREQ(s, "9900");
  s.Insert(0, s.GetBuffer() + 2);
  EXPECT_STREQ(s, "009900");
  s.Replace(s, cl_String("new"));
  EXPECT_STREQ(s, "new");
  s.GetLine(s);
  EXPECT_STREQ(s, "new");
}

TEST(String, Numbers) {
  // ToInteger reads as far as it can, while IsInteger demands that the whole text fit. So "12abc"
  // gives 12 but is no integer, and a leading space stops both. The hex prefix needs a small x,
  // and 4294967297 is 2^32 + 1, which leaves 1.
  struct {
    char const* text;
    int value;
    bool isInteger;
  } const integers[] = {
      {"0x1F", 31, true}, {"+-12", -12, false}, {"12abc", 12, false},    {" 5", 0, false},
      {"", 0, false},     {"-42", -42, true},   {"+7", 7, true},         {"0xfF", 255, true},
      {"0X1F", 0, false}, {"0x", 0, false},     {"4294967297", 1, true},  // wraps in 32 bits
  };
  for (auto const& c : integers) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(cl_String(c.text).ToInteger(), c.value);
    EXPECT_EQ(cl_String(c.text).IsInteger(), c.isInteger);
  }

  // IsFloat tests form loosely: a lone sign, point or "f" passes. An exponent mark needs a number
  // after it, and that number may be hex.
  struct {
    char const* text;
    bool isFloat;
  } const floats[] = {
      {"1.5", true}, {"-2", true},    {"3.f", true},    {"1e10", true}, {"1.0E-3", true},
      {"+", true},   {".", true},     {"f", true},      {"", false},    {"1.2.3", false},
      {"1e", false}, {"1.5x", false}, {"2e0x1F", true},
  };
  for (auto const& c : floats) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(cl_String(c.text).IsFloat(), c.isFloat);
  }
  EXPECT_FLOAT_EQ(cl_String("2.5").ToFloat(), 2.5f);
  EXPECT_FLOAT_EQ(cl_String("junk").ToFloat(), 0.0f);
}

TEST(String, FormatGrowsToFit) {
  cl_String s;
  EXPECT_EQ(s.Format(4, "%d-%s", 42, "x"), 4);
  EXPECT_STREQ(s, "42-x");
  // Far beyond the caller's estimate: the buffer grows instead of overrunning.
  std::string longText(300, 'q');
  EXPECT_EQ(s.Format(8, "<%s>", longText.c_str()), 302);
  EXPECT_EQ(std::string(s), "<" + longText + ">");
  // The argument points at the string's own buffer, so the result must be built before that text
  // is overwritten. " and more" adds 9 bytes to the 302.
  EXPECT_EQ(s.Format(0, "%s and %s", s.GetBuffer(), "more"), 302 + 9);
  EXPECT_EQ(s.Mid(302), cl_String(" and more"));
  // A null format reports -1 and also drops the old text, so the string does not keep its last
  // result.
  EXPECT_EQ(s.Format(10, nullptr), -1);
  EXPECT_TRUE(s.IsEmpty());
}

TEST(String, Hashes) {
  struct {
    char const* text;
    unsigned int hash;
    unsigned int lowerHash;
  } const cases[] = {
      {"", 0, 0},
      {"A", 65, 97},
      {"cl_SmartPointer", 66959730u, 33405266u},
      {"ABCdefGHIjkl", 250248108u, 178682796u},
      {"\xe9t\xe9", 268382169u, 268382169u},  // bytes above 127 count as negative
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(cl_String::CalcHashCode(c.text), c.hash);
    EXPECT_EQ(cl_String::CalcHashCodeLowerCase(c.text), c.lowerHash);
    // The member hash is the case-sensitive one, so it is not interchangeable with the lower-case
    // hash as a lookup key.
    EXPECT_EQ(cl_String(c.text).GetHashCode(), c.hash);
  }
  EXPECT_EQ(cl_String::CalcHashCode(nullptr), 0u);
}

TEST(String, ClassNames) {
  cl_String s;
  EXPECT_STREQ(s.NameOfClass(), "cl_String");
  EXPECT_STREQ(s.NameOfBaseClass(), "cl_Root");
  // The addresses are compared: the string hands out the root's create structure, not one of its
  // own.
  EXPECT_EQ(s.GetCreateStruct(), &yarvo::cl_Root::m_cs);
}
