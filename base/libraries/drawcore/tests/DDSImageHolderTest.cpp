/*
 * Checks the decoding of block-compressed DDS images by building small files in memory and
 * comparing the decoded pixels with values worked out by hand. Blocks put together here are
 * wrapped by the DDS fixture and decoded, and Pixels returns the result row by row with alpha in
 * the top byte. The tests cover colour and alpha tables, block placement, cut edge blocks, the
 * premultiplied variants and files that have to be refused.
 */
#include <gtest/gtest.h>

#include <array>

#include "ImageFixtures.h"

using namespace imagetest;
using yarvo::drawcore::cl_Image;

namespace {

// A colour block: two 5-6-5 colours and one byte of 2-bit indices per row.
Bytes ColorBlock(uint16_t c0, uint16_t c1, std::array<uint8_t, 4> rows) {
  Bytes block;
  Put16(block, c0);
  Put16(block, c1);
  block.insert(block.end(), rows.begin(), rows.end());
  return block;
}

uint32_t RGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return cl_Image::CreateColorRGBA(r, g, b, a);
}

// Index byte of a row whose columns take indices 0, 1, 2, 3.
constexpr uint8_t kAllFour = 0xE4;

}  // namespace

TEST(DDSImageHolder, DXT1ColourTables) {
  // c0 > c1: four opaque colours, two of them between the end points.
  Decoded four("dds", DDS("DXT1", 4, 4, ColorBlock(0xFFFF, 0x0000, {kAllFour, 0, 0, 0})));
  ASSERT_TRUE(four->IsValid());
  // A compressed image reports 0 bits per pixel, even though its pixels can be read.
  EXPECT_EQ(four->GetBitsPerPixel(), 0u);
  EXPECT_FALSE(four->GotAlpha());
  EXPECT_FALSE(four->GotPalette());
  std::vector<uint32_t> pixels = Pixels(four);
  // Channels are shifted up without filling the low bits, so white is 0xF8, 0xFC, 0xF8. The middle
  // colours are weighted by thirds and truncated: red is 2 * 248 / 3 = 165 (0xA5) for index 2 and
  // 248 / 3 = 82 (0x52) for index 3.
  EXPECT_EQ(std::vector<uint32_t>(pixels.begin(), pixels.begin() + 4),
            (std::vector<uint32_t>{RGBA(0xF8, 0xFC, 0xF8, 255), RGBA(0, 0, 0, 255),
                                   RGBA(0xA5, 0xA8, 0xA5, 255), RGBA(0x52, 0x54, 0x52, 255)}));
  EXPECT_EQ(pixels[15], RGBA(0xF8, 0xFC, 0xF8, 255));

  // c0 <= c1: the middle colour and, for index 3, a transparent one.
  Decoded three("dds", DDS("DXT1", 4, 4, ColorBlock(0x0000, 0xFFFF, {kAllFour, 0, 0, 0})));
  ASSERT_TRUE(three->IsValid());
  pixels = Pixels(three);
  // The plain average of the end points: 248 / 2 = 124 (0x7C) and 252 / 2 = 126 (0x7E).
  EXPECT_EQ(pixels[2], RGBA(0x7C, 0x7E, 0x7C, 255));
  // The colour under the zero alpha is pinned too, so a decoder that returned transparent black
  // would fail here.
  EXPECT_EQ(pixels[3], RGBA(0, 255, 255, 0));
}

TEST(DDSImageHolder, DXT3AlphaNibbles) {
  Bytes alpha = {0x0A, 0x00, 0,    0,
                 0,    0,    0x00, 0xF0};  // column 0 of row 0: 0xA; column 3 of row 3: 0xF
  Decoded image("dds", DDS("DXT3", 4, 4, Concat({alpha, ColorBlock(0xFFFF, 0, {0, 0, 0, 0})})));
  ASSERT_TRUE(image->IsValid());
  EXPECT_TRUE(image->GotAlpha());
  std::vector<uint32_t> pixels = Pixels(image);
  // Four bits widen to eight by repeating the nibble: 0xA * 17 = 0xAA. The low nibble of a byte
  // belongs to the left pixel.
  EXPECT_EQ(pixels[0] >> 24, 0xAAu);
  EXPECT_EQ(pixels[1] >> 24, 0u);
  EXPECT_EQ(pixels[15] >> 24, 0xFFu);
  EXPECT_EQ(pixels[0] & 0xFFFFFF, 0xF8FCF8u);
}

TEST(DDSImageHolder, DXT5AlphaTables) {
  struct st_Case {
    uint8_t a0, a1;
    uint8_t index;
    uint32_t alpha;
  };
  // With a0 > a1 six values lie between the end points, in sevenths: index 7 gives (255 + 6 * 0) /
  // 7 = 36. Otherwise there are four, in fifths: index 2 gives (4 * 100 + 200) / 5 = 120.
  st_Case const cases[] = {
      {255, 0, 2, 218},                      // (6 * 255 + 0) / 7
      {255, 0, 7, 36},    {0, 255, 7, 255},  // a0 <= a1: index 7 is always 255 ...
      {100, 200, 6, 0},                      // ... and index 6 always 0
      {100, 200, 2, 120},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(int(c.index));
    // The index sits at pixel 0 and pixel 15 (the last three of the 48 index bits).
    Bytes alpha = {c.a0, c.a1, c.index, 0, 0, 0, 0, uint8_t(c.index << 5)};
    Decoded image("dds", DDS("DXT5", 4, 4, Concat({alpha, ColorBlock(0, 0, {0, 0, 0, 0})})));
    ASSERT_TRUE(image->IsValid());
    std::vector<uint32_t> pixels = Pixels(image);
    EXPECT_EQ(pixels[0] >> 24, c.alpha);
    EXPECT_EQ(pixels[15] >> 24, c.alpha);
    // Pixel 1 uses the next three bits, which are zero, so it takes a0. This shows that the index
    // at pixel 0 does not spill over.
    EXPECT_EQ(pixels[1] >> 24, uint32_t(c.a0));
  }
}

TEST(DDSImageHolder, BlocksFillTheImageRowByRow) {
  // 64 by 32: 16 by 8 blocks, each of one colour naming its place (red = row, green = column).
  Bytes data;
  for (uint16_t by = 0; by < 8; ++by) {
    // The row goes into the five red bits and the column into the six green ones. Block row 7,
    // column 15 is 0x39E0 and decodes to red 7 << 3 = 56, green 15 << 2 = 60.
    for (uint16_t bx = 0; bx < 16; ++bx)
      data = Concat({data, ColorBlock(uint16_t(by << 11 | bx << 5), 0, {0, 0, 0, 0})});
  }
  Decoded image("dds", DDS("DXT1", 64, 32, data));
  ASSERT_TRUE(image->IsValid());
  EXPECT_EQ(image->GetWidth(), 64u);
  EXPECT_EQ(image->GetHeight(), 32u);
  std::vector<uint32_t> pixels = Pixels(image);
  // Steps of 3 and 5 share no factor with the block size of 4, so the samples fall on every row
  // and column position within a block.
  for (uint32_t y = 0; y < 32; y += 3) {
    for (uint32_t x = 0; x < 64; x += 5) {
      EXPECT_EQ(pixels[y * 64 + x], RGBA(uint8_t(y / 4 << 3), uint8_t(x / 4 << 2), 0, 255))
          << x << "," << y;
    }
  }
}

TEST(DDSImageHolder, EdgeBlocksOfOddSizesAreDecoded) {
  // 6 by 5: two by two blocks, the right and bottom ones cut.
  Bytes data = Concat({ColorBlock(0x0800, 0, {0, 0, 0, 0}), ColorBlock(0x1000, 0, {0, 0, 0, 0}),
                       ColorBlock(0x1800, 0, {0, 0, 0, 0}), ColorBlock(0x2000, 0, {0, 0, 0, 0})});
  Decoded image("dds", DDS("DXT1", 6, 5, data));
  ASSERT_TRUE(image->IsValid());
  // The rows are 6 pixels wide, not the 8 that two blocks span, so row 4 starts at 24. The four
  // indices below each fall in a different block; 0x0800 is red 1, decoded as 1 << 3 = 8.
  std::vector<uint32_t> pixels = Pixels(image);
  EXPECT_EQ(pixels[0], RGBA(8, 0, 0, 255));
  EXPECT_EQ(pixels[5], RGBA(16, 0, 0, 255));
  EXPECT_EQ(pixels[4 * 6], RGBA(24, 0, 0, 255));
  EXPECT_EQ(pixels[4 * 6 + 5], RGBA(32, 0, 0, 255));
}

TEST(DDSImageHolder, PremultipliedFormatsDecodeLikeTheirPlainTwins) {
  Bytes const dxt3 =
      Concat({Bytes{0x0A, 0, 0, 0, 0, 0, 0, 0}, ColorBlock(0x001F, 0, {0, 0, 0, 0})});
  Bytes const dxt5 = Concat({Bytes{255, 0, 2, 0, 0, 0, 0, 0}, ColorBlock(0x001F, 0, {0, 0, 0, 0})});
  Decoded plain3("dds", DDS("DXT3", 4, 4, dxt3)), pre2("dds", DDS("DXT2", 4, 4, dxt3));
  Decoded plain5("dds", DDS("DXT5", 4, 4, dxt5)), pre4("dds", DDS("DXT4", 4, 4, dxt5));
  ASSERT_TRUE(pre2->IsValid());
  ASSERT_TRUE(pre4->IsValid());
  EXPECT_TRUE(pre2->GotAlpha());
  EXPECT_EQ(Pixels(pre2), Pixels(plain3));
  EXPECT_EQ(Pixels(pre4), Pixels(plain5));
  // The blue of 0xF8 stays whole beside an alpha of 218: the colour is neither multiplied nor
  // divided by alpha.
  EXPECT_EQ(Pixels(pre4)[0], RGBA(0, 0, 0xF8, 218));
}

TEST(DDSImageHolder, BrokenAndUnsupportedFilesAreRefused) {
  // An 8 by 8 DXT1 image is four blocks of 8 bytes, so these 32 bytes fit exactly and losing one
  // makes the data too short.
  Bytes const good = DDS("DXT1", 8, 8, Bytes(32, 0x55));
  Bytes wrongMagic = good;
  wrongMagic[3] = 'X';
  // The header cut stops one byte short of the 128 that come before the pixel data. In the last
  // case the pixel count is 0x10000 * 0x10000 = 2^32, which would wrap to 0 in 32 bits and seem to
  // fit any data.
  st_BadFile const cases[] = {
      {"empty", {}},
      {"header cut", Bytes(good.begin(), good.begin() + 127)},
      {"not DDS", wrongMagic},
      {"uncompressed", DDS(nullptr, 4, 4, Bytes(64, 0))},
      {"other code", DDS("ATI2", 4, 4, Bytes(16, 0))},
      {"data cut", Bytes(good.begin(), good.end() - 1)},
      {"no pixels", DDS("DXT1", 0, 4, Bytes(8, 0))},
      {"huge", DDS("DXT5", 0xFFFFFFFF, 0xFFFFFFFF, Bytes(64, 0))},
      {"too many pixels", DDS("DXT1", 0x10000, 0x10000, Bytes(64, 0))},
  };
  ExpectAllRefused("dds", cases);
}
