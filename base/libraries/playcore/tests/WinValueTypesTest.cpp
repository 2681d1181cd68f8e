// The GUI's value types: rectangles with the -1 rule and their edge-inclusive hit test, colours
// from signed bytes, unsigned bytes and packed words, and the toolkit constants.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "kernel/ClassRegistrar.h"
#include "playcore/WinColor.h"
#include "playcore/WinConstants.h"
#include "playcore/WinCoordinates.h"

using namespace yarvo;
using namespace yarvo::playcore;

namespace {

// Compares value types through their getters, field by field, then pins the constants and the
// class registration. The two helpers use EXPECT rather than ASSERT, so one wrong field does not
// hide the others, though a failure is reported at the helper's own line and not at the caller's.
// The tests share no mutable state and can run in any order. The last one reaches the classes by
// name only, so it relies on their registration having happened before its body runs.
void ExpectRect(cl_WinCoordinates const& c, int x, int y, int width, int height) {
  EXPECT_EQ(c.GetX(), x);
  EXPECT_EQ(c.GetY(), y);
  EXPECT_EQ(c.GetWidth(), width);
  EXPECT_EQ(c.GetHeight(), height);
}

void ExpectColor(cl_WinColor const& c, int red, int green, int blue, int alpha) {
  EXPECT_EQ(c.GetRed(), red);
  EXPECT_EQ(c.GetGreen(), green);
  EXPECT_EQ(c.GetBlue(), blue);
  EXPECT_EQ(c.GetAlpha(), alpha);
}

}  // namespace

TEST(WinCoordinates, MinusOneKeepsTheSizeButTheRectangleFormSetsAllFour) {
  cl_WinCoordinates c(1, 2, 30, 40);
  // In the four-number form a size of -1 means "leave it", so 30 and 40 survive while the position
  // moves.
  c.SetScreenCoordinates(5, 6, -1, -1);
  ExpectRect(c, 5, 6, 30, 40);
  // Zero is an ordinary size and is stored; widening the -1 rule to all non-positive sizes would
  // break this.
  c.SetScreenCoordinates(5, 6, 0, 0);
  ExpectRect(c, 5, 6, 0, 0);
  // The overload taking a rectangle copies its fields as they are, so an object can end up holding
  // a size of -1.
  c.SetScreenCoordinates(cl_WinCoordinates(7, 8, -1, -1));
  ExpectRect(c, 7, 8, -1, -1);
  ExpectRect(cl_WinCoordinates(), 0, 0, 0, 0);
}

TEST(WinCoordinates, ContainsPointCountsAllFourEdges) {
  struct {
    int x, y;
    bool inside;
  } const cases[] = {{10, 10, true},  {30, 30, true}, {30, 10, true},  {20, 25, true},
                     {31, 30, false}, {9, 10, false}, {10, 31, false}, {10, 9, false}};
  // Both axes run from 10 to 10 + 20 = 30 with the end counted, so 30 is inside and 31 is not: a
  // width of 20 covers 21 whole-number positions.
  cl_WinCoordinates const c(10, 10, 20, 20);
  for (auto const& test : cases) {
    EXPECT_EQ(c.ContainsPoint(test.x, test.y), test.inside) << test.x << ", " << test.y;
  }
  // Near the end of the int range the right edge must not wrap round.
  EXPECT_TRUE(cl_WinCoordinates(2147483600, 0, 100, 10).ContainsPoint(2147483647, 5));
}

TEST(WinCoordinates, OrderingOnlyBetweenRectanglesAtOnePosition) {
  // Less-than needs both sizes strictly smaller, so 10x10 against 10x11 passes only the "or equal"
  // form. 12x10 and 11x11 have no order at all, so a false result does not imply the reverse, and
  // these operators cannot serve as a sort comparator.
  struct {
    cl_WinCoordinates a, b;
    bool less, lessEqual;
  } const cases[] = {
      {{0, 0, 10, 10}, {0, 0, 11, 11}, true, true},
      {{0, 0, 10, 10}, {0, 0, 10, 11}, false, true},
      {{0, 0, 10, 10}, {0, 0, 10, 10}, false, true},
      {{0, 0, 10, 10}, {1, 0, 50, 50}, false, false},
      {{0, 0, 12, 10}, {0, 0, 11, 11}, false, false},
  };
  for (auto const& test : cases) {
    EXPECT_EQ(test.a < test.b, test.less);
    EXPECT_EQ(test.a <= test.b, test.lessEqual);
  }
  // Here the larger rectangle is on the left and also further right; differing positions give
  // false whichever side is larger.
  EXPECT_FALSE(cl_WinCoordinates(1, 0, 50, 50) <= cl_WinCoordinates(0, 0, 10, 10));
}

TEST(WinCoordinates, ArithmeticIsFieldByField) {
  cl_WinCoordinates const a(1, 2, 3, 4), b(10, 20, 30, 40);
  ExpectRect(a + b, 11, 22, 33, 44);
  ExpectRect(b - a, 9, 18, 27, 36);
  // The operands must come through the binary operators unchanged.
  ExpectRect(a, 1, 2, 3, 4);
  cl_WinCoordinates c = a;
  c += b;
  ExpectRect(c, 11, 22, 33, 44);
  c -= b;
  // Subtracting undoes adding only because no field reached a limit on the way.
  EXPECT_TRUE(c == a);
  EXPECT_TRUE(c != b);
  EXPECT_FALSE(cl_WinCoordinates(1, 2, 3, 4) != cl_WinCoordinates(1, 2, 3, 4));
}

// Rectangles from layouts, styles and scripts may lie anywhere in int: each field of a sum or
// difference ends at the limit it would pass.
TEST(WinCoordinates, ArithmeticEndsAtTheLimitsOfInt) {
  int const most = std::numeric_limits<int>::max(), least = std::numeric_limits<int>::min();
  // The fields are chosen so that each operation has some that pass a limit and some that just
  // fit.
  cl_WinCoordinates const high(most, most - 1, 5, least), low(1, 2, least, -1);
  // x and y would pass the maximum by one and stop there, the height would pass the minimum, and
  // the width 5 + least fits.
  ExpectRect(high + low, most, most, least + 5, least);
  // The width is 5 - least, which stops at the maximum. Negating the operand first and then adding
  // would not work, since -least itself does not fit in an int.
  ExpectRect(high - low, most - 1, most - 3, most, least + 1);
  // The height, -1 - least, is exactly the maximum and needs no limiting, while the width, least -
  // 5, stops at the minimum.
  ExpectRect(low - high, 1 - most, 3 - most, least, most);
  cl_WinCoordinates c = high;
  c += high;
  ExpectRect(c, most, most, 10, least);
  // Subtracting the minimum pushes 10 up to the maximum, but least - least is a plain 0: the
  // limits apply to the result, not to the operands.
  c -= cl_WinCoordinates(least, least, least, least);
  ExpectRect(c, most, most, most, 0);
}

TEST(WinColor, ConstructorsAndSetReadTheirBytes) {
  ExpectColor(cl_WinColor(), 255, 255, 255, 255);
  // A packed word holds red in its top byte and alpha in its lowest: 0x0A, 0x14, 0x1E, 0x28 are
  // 10, 20, 30, 40.
  ExpectColor(cl_WinColor(0x0A141E28u), 10, 20, 30, 40);

  unsigned char const bytes[4] = {0xC8, 0x00, 0x00, 0xFF};
  signed char signedBytes[4];
  // Copying keeps the bit patterns, where 0xC8 in a signed char initialiser would be a narrowing
  // error. Read as signed, 0xC8 is 200 - 256 = -56 and 0xFF is -1; the same bytes given to Set as
  // unsigned stay 200 and 255. The pointer's type therefore decides the colour.
  std::memcpy(signedBytes, bytes, 4);
  ExpectColor(cl_WinColor(signedBytes), -56, 0, 0, -1);
  cl_WinColor c;
  c.Set(bytes);
  ExpectColor(c, 200, 0, 0, 255);
  // The alpha is widened with its sign into 32 bits.
  ExpectColor(cl_WinColor(1, 2, 3, -2), 1, 2, 3, -2);
}

TEST(WinColor, EqualityNeedsAllFourChannels) {
  cl_WinColor const opaque(10, 20, 30, 255), clear(10, 20, 30, 0);
  EXPECT_FALSE(opaque == clear);
  EXPECT_TRUE(opaque != clear);
  // Compare answers false for different colours, unlike strcmp, whose result is non-zero when its
  // arguments differ.
  EXPECT_FALSE(opaque.Compare(clear));
  EXPECT_TRUE(opaque == cl_WinColor(10, 20, 30, 255));
}

TEST(WinConstants, TableValues) {
  struct {
    char const* name;
    int value, expected;
  } const ints[] = {
      {"DEFAULT_BORDER_WIDTH", cl_WinConstants::DEFAULT_BORDER_WIDTH, 10},
      {"DEFAULT_BORDER_HEIGHT", cl_WinConstants::DEFAULT_BORDER_HEIGHT, 10},
      {"DEFAULT_MARGIN", cl_WinConstants::DEFAULT_MARGIN, 0},
      {"DEFAULT_TEXTURESET_DIMENSION", cl_WinConstants::DEFAULT_TEXTURESET_DIMENSION, 256},
      {"DEFAULT_TEXTURESET_BYTE_PER_PIXEL", cl_WinConstants::DEFAULT_TEXTURESET_BYTE_PER_PIXEL, 4},
      {"DEFAULT_TEXTURESET_BORDER", cl_WinConstants::DEFAULT_TEXTURESET_BORDER, 10},
      {"MAX_TEXTURESET_DIMENSION", cl_WinConstants::MAX_TEXTURESET_DIMENSION, 512},
      {"MAX_TEXTURESET_BYTE_PER_PIXEL", cl_WinConstants::MAX_TEXTURESET_BYTE_PER_PIXEL, 4},
      {"MAX_ALPHA", cl_WinConstants::MAX_ALPHA, 255},
      {"NEIGHBOUR_ALPHA", cl_WinConstants::NEIGHBOUR_ALPHA, 32},
      {"MAX_COLOR", cl_WinConstants::MAX_COLOR, 255},
      {"DEFAULT_INPUT_CURSOR_SIZE", cl_WinConstants::DEFAULT_INPUT_CURSOR_SIZE, 10},
      {"INPUT_CURSOR_TEXTURE_MODE", cl_WinConstants::INPUT_CURSOR_TEXTURE_MODE, 1},
      {"DEFAULT_RESIZE_AREA_SIZE", cl_WinConstants::DEFAULT_RESIZE_AREA_SIZE, 15},
      {"DEFAULT_CHARACTER_WIDTH", cl_WinConstants::DEFAULT_CHARACTER_WIDTH, 20},
      {"DEFAULT_CHARACTER_HEIGHT", cl_WinConstants::DEFAULT_CHARACTER_HEIGHT, 15},
      {"DEFAULT_FONT_LETTER_NUMBER", cl_WinConstants::DEFAULT_FONT_LETTER_NUMBER, 256},
      {"SYMBOL_RANGE_BEGIN", cl_WinConstants::SYMBOL_RANGE_BEGIN, 2000},
      {"SYMBOL_RANGE_END", cl_WinConstants::SYMBOL_RANGE_END, 2255},
  };
  // The name is printed on failure because the line number is the same for all rows.
  for (auto const& c : ints) EXPECT_EQ(c.value, c.expected) << c.name;
  EXPECT_FLOAT_EQ(cl_WinConstants::DOUBLEKLICK_TIME, 0.5f);

  ExpectColor(cl_WinConstants::DEFAULT_COLOR_KEY, 0, 255, 0, 255);
  ExpectColor(cl_WinConstants::DEFAULT_COLOR, 255, 255, 255, 255);
  // This colour and the next both have alpha 0 and differ only in blue, so a comparison that
  // skipped blue could not tell them apart.
  ExpectColor(cl_WinConstants::DEFAULT_DELIMITER_COLOR, 0, 0, 255, 0);
  ExpectColor(cl_WinConstants::DEFAULT_NO_DELIMITER_COLOR, 0, 0, 0, 0);
  ExpectColor(cl_WinConstants::DEFAULT_FONT_COLOR, 255, 255, 255, 255);

  EXPECT_STREQ(cl_WinConstants::DEFAULT_INPUT_CURSOR_TEXTURE, "Hud/Cursors/Cursor.tga");
  EXPECT_STREQ(cl_WinConstants::DEFAULT_FONT_SET, "sylfaen");
  EXPECT_STREQ(cl_WinConstants::GUI_SAMPLE_CHANNEL, "c2");
  EXPECT_STREQ(cl_WinConstants::TEXTURESET_PATH, "textures/hud/");
}

TEST(WinValueTypes, RegisteredByNameOnRoot) {
  for (char const* name :
       {"cl_WinCoordinates", "cl_WinColor", "cl_WinWorldCoordinates", "cl_WinConstants"}) {
    // The assertions on null end the test at once, because the lines after them dereference the
    // pointer.
    st_ObjectCreateStruct* cs = cl_ClassRegistrar::FindCreateStruct(name);
    ASSERT_NE(cs, nullptr) << name;
    // Comparing addresses shows that the class names the root itself as its direct base, not some
    // class in between.
    EXPECT_EQ(cs->m_pBaseCS, &cl_Root::m_cs) << name;
    cl_Root* made = cl_ClassRegistrar::CreateObject(name);
    ASSERT_NE(made, nullptr) << name;
    EXPECT_STREQ(made->NameOfClass(), name);
    // The object is held by a raw pointer here, so the test frees it itself, through the root
    // type.
    delete made;
  }
}
