#include <gtest/gtest.h>

#include <climits>

#include "ImageFixtures.h"

using namespace imagetest;
using yarvo::drawcore::cl_Image;

namespace {

Bytes Pad(Bytes row) {
  while (row.size() % 4) row.push_back(0);
  return row;
}

}  // namespace

TEST(BitmapImageHolder, TwentyFourBitBottomUpRowsComeOutTopDown) {
  // 3 by 2: each stored row is nine bytes of blue, green, red and three bytes of padding.
  Bytes pixels = Concat({Pad({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09}),
                         Pad({0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19})});
  Decoded image("bmp", Bitmap(3, 2, 24, 0, {}, pixels));
  ASSERT_TRUE(image->IsValid());
  EXPECT_EQ(image->GetWidth(), 3u);
  EXPECT_EQ(image->GetHeight(), 2u);
  EXPECT_EQ(image->GetBitsPerPixel(), 24u);
  EXPECT_FALSE(image->GotAlpha());
  EXPECT_FALSE(image->GotPalette());
  // The first stored row is the bottom one.
  EXPECT_EQ(Pixels(image),
            (std::vector<uint32_t>{0x111213, 0x141516, 0x171819, 0x010203, 0x040506, 0x070809}));
}

TEST(BitmapImageHolder, OneBitRowsAreFourBytesForThirtyTwoPixels) {
  // Two rows of exactly four bytes: a reader that took more per row would run out of data.
  Decoded image("bmp", Bitmap(32, 2, 1, 0, BitmapPalette({0x123456, 0x654321}),
                              {0x80, 0, 0, 0x01, 0, 0x40, 0, 0}));
  ASSERT_TRUE(image->IsValid());
  std::vector<uint8_t> indices = Indices(image);
  std::vector<uint8_t> expected(64, 0);
  expected[9] = 1;  // top row: the second stored row, 0x40 in its second byte
  expected[32] = expected[63] = 1;
  EXPECT_EQ(indices, expected);
  // Two-colour bitmaps are black and white whatever the file's palette says.
  ASSERT_EQ(image->GetPaletteSize(), 2u);
  EXPECT_EQ(image->GetPalette()[0], 0u);
  EXPECT_EQ(image->GetPalette()[1], 0xFFFFFFu);
}

TEST(BitmapImageHolder, NegativeHeightIsTopDownAndPaletteConvertsToPixels) {
  // An 8-bit palette of two stored entries; entries the file does not hold read as black.
  Bytes pixels = Concat({Pad({0, 1}), Pad({1, 0})});
  Decoded image("bmp", Bitmap(2, -2, 8, 0, BitmapPalette({0xFF0000, 0x00FF00}), pixels));
  ASSERT_TRUE(image->IsValid());
  EXPECT_EQ(image->GetHeight(), 2u);
  EXPECT_EQ(image->GetBitsPerPixel(), 8u);
  ASSERT_TRUE(image->GotPalette());
  EXPECT_EQ(image->GetPaletteSize(), 256u);
  EXPECT_EQ(Indices(image), (std::vector<uint8_t>{0, 1, 1, 0}));

  uint32_t const red = cl_Image::CreateColorRGB(0xFF, 0, 0),
                 green = cl_Image::CreateColorRGB(0, 0xFF, 0);
  EXPECT_EQ(image->GetPalette()[0], red);
  EXPECT_EQ(image->GetPalette()[1], green);
  ASSERT_TRUE(image->PaletteToRaw());
  EXPECT_FALSE(image->GotPalette());
  EXPECT_EQ(image->GetPaletteSize(), 0u);
  EXPECT_EQ(image->GetBitsPerPixel(), 8u);
  EXPECT_EQ(Pixels(image), (std::vector<uint32_t>{red, green, green, red}));
}

TEST(BitmapImageHolder, PixelDepthsAndLayouts) {
  struct st_Case {
    char const* name;
    uint16_t bits;
    uint32_t compression;
    Bytes between;
    Bytes row;
    std::vector<uint32_t> expected;
  };
  st_Case const cases[] = {
      // 5-5-5 channels shifted up by three; this depth puts blue in the low byte.
      {"16 bits", 16, 0, {}, {0x22, 0x7C}, {0xF80810}},
      {"32 bits as stored", 32, 0, {}, {0x11, 0x22, 0x33, 0x44}, {0x44332211}},
      // 5-6-5 masks: each channel times 255 / its maximum (8, 4, 8).
      {"16-bit fields",
       16,
       3,
       Concat({{0x00, 0xF8, 0, 0}, {0xE0, 0x07, 0, 0}, {0x1F, 0, 0, 0}}),
       {0xFF, 0xFF, 0x21, 0x08},
       {0xF8FCF8, 0x080408}},
      {"32-bit fields",
       32,
       3,
       Concat({{0, 0, 0xFF, 0}, {0, 0xFF, 0, 0}, {0xFF, 0, 0, 0}}),
       {0x33, 0x22, 0x11, 0x00},
       {0x332211}},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t const width = int32_t(c.expected.size());
    Decoded image("bmp", Bitmap(width, 1, c.bits, c.compression, c.between, Pad(c.row)));
    ASSERT_TRUE(image->IsValid());
    EXPECT_EQ(image->GetBitsPerPixel(), c.bits);
    EXPECT_EQ(Pixels(image), c.expected);
  }
}

// A bit-field bitmap with a version 4 (108-byte) or 5 (124-byte) information header, as image
// tools write them: the masks stand inside the header, right after its first 40 bytes, and
// the pixels follow the header at once.
Bytes BitFieldBitmap(uint32_t infoSize, int32_t width, uint16_t bits, uint32_t const (&masks)[4],
                     Bytes const& pixels) {
  Bytes b;
  uint32_t const offset = 14 + infoSize;
  Put16(b, 0x4D42);                            // "BM"
  Put32(b, offset + uint32_t(pixels.size()));  // file size
  Put32(b, 0);                                 // reserved
  Put32(b, offset);                            // offset of the pixel data
  Put32(b, infoSize);
  Put32(b, uint32_t(width));
  Put32(b, 1);  // height: one row, bottom-up
  Put16(b, 1);  // planes
  Put16(b, bits);
  Put32(b, 3);                        // compression: bit fields
  Put32(b, uint32_t(pixels.size()));  // image size
  Put32(b, 2835);                     // pixels per metre, x and y
  Put32(b, 2835);
  Put32(b, 0);                                 // colours used
  Put32(b, 0);                                 // important colours
  for (uint32_t mask : masks) Put32(b, mask);  // red, green, blue, alpha at offset 54
  Put32(b, 0x73524742);                        // colour space "sRGB"
  while (b.size() < 14 + 108) Put8(b, 0);      // end points and gamma (version 4 ends here)
  if (infoSize == 124) {
    Put32(b, 4);  // rendering intent
    Put32(b, 0);  // profile data and size
    Put32(b, 0);
    Put32(b, 0);  // reserved
  }
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

TEST(BitmapImageHolder, VersionFourAndFiveHeadersHoldTheirMasks) {
  struct st_Case {
    char const* name;
    uint16_t bits;
    uint32_t masks[4];
    Bytes row;
    std::vector<uint32_t> expected;
  };
  // The channel values of the 40-byte header's cases: were the masks taken after the header,
  // they would be the pixel bytes.
  st_Case const cases[] = {
      {"16-bit 5-6-5",
       16,
       {0xF800, 0x07E0, 0x001F, 0},
       {0xFF, 0xFF, 0x21, 0x08},
       {0xF8FCF8, 0x080408}},
      {"32-bit 8-8-8-8",
       32,
       {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
       {0x33, 0x22, 0x11, 0x80},
       {0x332211}},
  };
  for (uint32_t infoSize : {108u, 124u}) {
    for (st_Case const& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", header of " + std::to_string(infoSize) + " bytes");
      Decoded image(
          "bmp", BitFieldBitmap(infoSize, int32_t(c.expected.size()), c.bits, c.masks, Pad(c.row)));
      ASSERT_TRUE(image->IsValid());
      EXPECT_EQ(Pixels(image), c.expected);
    }
  }
}

TEST(BitmapImageHolder, FourBitIndicesHighNibbleFirst) {
  Decoded image("bmp", Bitmap(3, 1, 4, 0, BitmapPalette({0, 0x111111, 0x222222, 0x333333}),
                              Pad({0x12, 0x30})));
  ASSERT_TRUE(image->IsValid());
  EXPECT_EQ(Indices(image), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(image->GetPaletteSize(), 16u);
}

TEST(BitmapImageHolder, RunLength8) {
  Bytes codes = {
      3, 5,           // bottom row: three pixels of 5
      0, 0,           // end of row
      0, 3, 1, 2, 3,  // three literal pixels ...
      0,              // ... padded to an even offset
      0, 0,           // end of row
      0, 2, 2, 0,     // delta: two columns right
      2, 9,           // two pixels of 9
      0, 1,           // end of image
  };
  Decoded image("bmp", Bitmap(4, 3, 8, 1, BitmapPalette({0}), codes));
  ASSERT_TRUE(image->IsValid());
  EXPECT_EQ(image->GetPaletteSize(), 256u);
  EXPECT_EQ(Indices(image), (std::vector<uint8_t>{0, 0, 9, 9, 1, 2, 3, 0, 5, 5, 5, 0}));
}

TEST(BitmapImageHolder, RunLength4) {
  Bytes codes = {
      5, 0x12,              // bottom row: 1, 2, 1, 2, 1
      0, 0,                 // end of row
      0, 3,    0x34, 0x50,  // three literal pixels, two per byte
      0, 0,                 // end of row: the rows are used up
  };
  Decoded image("bmp", Bitmap(5, 2, 4, 2, BitmapPalette({0}), codes));
  ASSERT_TRUE(image->IsValid());
  EXPECT_EQ(image->GetPaletteSize(), 16u);
  EXPECT_EQ(Indices(image), (std::vector<uint8_t>{3, 4, 5, 0, 0, 1, 2, 1, 2, 1}));
}

TEST(BitmapImageHolder, BrokenAndUnsupportedFilesAreRefused) {
  Bytes const good = Bitmap(2, 2, 24, 0, {}, Bytes(16, 0x7F));
  auto with = [&](size_t offset, uint32_t value, int bytes = 4) {
    Bytes b = good;
    yarvo::platform::os::PutLE(&b[offset], value, bytes);
    return b;
  };
  st_BadFile const cases[] = {
      {"empty", {}, "This is not a Bitmap !!"},
      {"one byte", {'B'}, "This is not a Bitmap !!"},
      {"not BM", with(0, 0x584D, 2), "This is not a Bitmap !!"},
      {"headers cut", Bytes(good.begin(), good.begin() + 30)},
      {"pixels cut", Bytes(good.begin(), good.end() - 5)},
      {"pixel offset past the end", with(10, 0x7FFFFFFF)},
      {"palette past the end",
       [] {
         Bytes b = Bitmap(1, 1, 8, 0, {}, {0, 0, 0, 0});
         b[14] = 0xE8;  // information header size 1000
         b[15] = 0x03;
         return b;
       }()},
      {"palette offset wraps",
       [] {
         Bytes b = Bitmap(1, 1, 8, 0, {}, {0, 0, 0, 0});
         b[14] = b[15] = b[16] = b[17] = 0xFF;  // information header size 0xFFFFFFFF
         return b;
       }()},
      {"2 bits", with(28, 2, 2), "Unsupported Bitmapformat (Branch: Bottom-Up -> BI_RGB)"},
      {"compression 4", with(30, 4), "Unsupported Bitmapformat (Branch: Bottom-Up"},
      {"8-bit fields", Bitmap(1, 1, 8, 3, Bytes(12, 0xFF), Bytes(4, 0)),
       "Unsupported Bitmapformat (Branch: Bottom-Up -> BI_BITFIELDS)"},
      {"top-down run length", Bitmap(2, -2, 8, 1, {}, {0, 1}),
       "Unsupported Bitmapformat (Branch: Top-Down)"},
      {"top-down 1 bit", Bitmap(2, -2, 1, 0, {}, Bytes(8, 0)),
       "Unsupported Bitmapformat (Branch: Top-Down -> BI_RGB)"},
      {"zero width", with(18, 0)},
      {"negative width", with(18, uint32_t(-2))},
      {"smallest height", with(22, uint32_t(INT_MIN))},
      {"huge", Bitmap(0x10000, 0x10000, 24, 0, {}, Bytes(16, 0))},
      {"empty colour mask", Bitmap(1, 1, 32, 3, Bytes(12, 0), Bytes(4, 0))},
      {"masks cut", Bitmap(1, 1, 32, 3, {}, {})},
      {"run length without an end", Bitmap(4, 2, 8, 1, {}, {2, 1, 0, 0})},
      {"literal past the end", Bitmap(4, 2, 8, 1, {}, {0, 4, 1, 2})},
      {"delta past the end", Bitmap(4, 2, 8, 1, {}, {0, 2, 1})},
      {"run length image too big", Bitmap(0x8000, 0x8000, 8, 1, {}, {0, 1})},
  };
  ExpectAllRefused("bmp", cases);
}
