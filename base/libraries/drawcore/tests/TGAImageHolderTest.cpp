#include <gtest/gtest.h>

#include "ImageFixtures.h"

using namespace imagetest;
using yarvo::drawcore::cl_Image;

namespace {

constexpr uint8_t kTrueColor = 2, kColorMapped = 1, kRunLength = 8;
constexpr uint8_t kRightToLeft = 0x10, kTopToBottom = 0x20;

uint32_t RGB(uint8_t r, uint8_t g, uint8_t b) { return cl_Image::CreateColorRGB(r, g, b); }

// Four 24-bit pixels stored blue, green, red: 1, 2 in the first stored row, 3, 4 in the second.
Bytes const kFourPixels = {1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0};

}  // namespace

TEST(TGAImageHolder, OrientationOfStoredRowsAndColumns) {
  struct st_Case {
    uint8_t descriptor;
    std::vector<uint32_t> expected;  // blue of each output pixel
  };
  st_Case const cases[] = {
      {0, {3, 4, 1, 2}},  // bottom-up: the first stored row is the last output row
      {kTopToBottom, {1, 2, 3, 4}},
      {kRightToLeft, {4, 3, 2, 1}},
      {kTopToBottom | kRightToLeft, {2, 1, 4, 3}},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(int(c.descriptor));
    Decoded image("tga", Concat({TGAHeader(kTrueColor, 2, 2, 24, c.descriptor), kFourPixels}));
    ASSERT_TRUE(image->IsValid());
    EXPECT_EQ(image->GetBitsPerPixel(), 32u);
    EXPECT_FALSE(image->GotAlpha());
    std::vector<uint32_t> expected;
    for (uint32_t blue : c.expected) expected.push_back(RGB(0, 0, uint8_t(blue)));
    EXPECT_EQ(Pixels(image), expected);
  }
}

// Every depth in every orientation, plain and run-length, against a model that places each
// stored pixel by itself: a 5-by-2 image whose packets run across the row boundary.
TEST(TGAImageHolder, EveryDepthLandsWhereItsStoredPositionSays) {
  uint32_t const width = 5, height = 2;
  struct st_Depth {
    uint8_t bits;
    bool mapped;
  };
  st_Depth const depths[] = {{16, false}, {24, false}, {32, false}, {8, true}};
  for (st_Depth const& depth : depths) {
    for (bool runLength : {false, true}) {
      for (uint8_t descriptor :
           {uint8_t(0), kTopToBottom, kRightToLeft, uint8_t(kTopToBottom | kRightToLeft)}) {
        SCOPED_TRACE(testing::Message() << int(depth.bits) << " bits, run-length " << runLength
                                        << ", descriptor " << int(descriptor));
        Bytes map;
        std::vector<Bytes> stored;
        std::vector<uint32_t> value;  // what each stored pixel decodes to
        for (uint8_t i = 0; i < width * height; ++i) {
          // The last two stored pixels are equal, so that a run packet can carry them.
          uint8_t const shade = uint8_t(0x11 * (i == 9 ? 9 : i + 1));
          switch (depth.bits) {
            case 16:  // blue in the low five bits
              stored.push_back({uint8_t(shade >> 3), 0});
              value.push_back(RGB(0, 0, uint8_t(shade & 0xF8)));
              break;
            case 24:
              stored.push_back({shade, uint8_t(shade + 1), uint8_t(shade + 2)});
              value.push_back(RGB(uint8_t(shade + 2), uint8_t(shade + 1), shade));
              break;
            case 32:
              stored.push_back({shade, uint8_t(shade + 1), uint8_t(shade + 2), uint8_t(shade + 3)});
              value.push_back(cl_Image::CreateColorRGBA(uint8_t(shade + 2), uint8_t(shade + 1),
                                                        shade, uint8_t(shade + 3)));
              break;
            default:  // an index each; entry 9 doubles entry 8
              stored.push_back({uint8_t(i == 9 ? 8 : i)});
              value.push_back(i == 9 ? 8 : i);
              for (uint8_t b : {shade, shade, shade}) map.push_back(b);
              break;
          }
        }
        Bytes data;
        if (runLength) {
          // A literal packet of eight pixels (into the second row), then a run of two.
          data.push_back(0x07);
          for (int i = 0; i < 8; ++i) data.insert(data.end(), stored[i].begin(), stored[i].end());
          data.push_back(0x81);
          data.insert(data.end(), stored[8].begin(), stored[8].end());
        } else {
          for (Bytes const& pixel : stored) data.insert(data.end(), pixel.begin(), pixel.end());
        }
        uint8_t const type =
            uint8_t((depth.mapped ? kColorMapped : kTrueColor) | (runLength ? kRunLength : 0));
        Decoded image("tga", Concat({TGAHeader(type, width, height, depth.bits, descriptor,
                                               depth.mapped ? 10 : 0, depth.mapped ? 24 : 0),
                                     map, data}));
        ASSERT_TRUE(image->IsValid());
        std::vector<uint32_t> expected(width * height);
        for (uint32_t k = 0; k < width * height; ++k) {
          uint32_t const row = k / width, column = k % width;
          uint32_t const outRow = (descriptor & kTopToBottom) ? row : height - 1 - row;
          uint32_t const outColumn = (descriptor & kRightToLeft) ? width - 1 - column : column;
          expected[outRow * width + outColumn] = value[k];
        }
        if (depth.mapped) {
          std::vector<uint8_t> indices(expected.begin(), expected.end());
          EXPECT_EQ(Indices(image), indices);
        } else {
          EXPECT_EQ(Pixels(image), expected);
        }
      }
    }
  }
}

TEST(TGAImageHolder, PixelDepths) {
  // 16 bits: 5-5-5 with red at the top; 32 bits keep their alpha.
  Decoded sixteen("tga", Concat({TGAHeader(kTrueColor, 3, 1, 16, kTopToBottom),
                                 {0xFF, 0x7F, 0x00, 0x7C, 0x1F, 0x00}}));
  ASSERT_TRUE(sixteen->IsValid());
  EXPECT_EQ(Pixels(sixteen),
            (std::vector<uint32_t>{RGB(0xF8, 0xF8, 0xF8), RGB(0xF8, 0, 0), RGB(0, 0, 0xF8)}));
  EXPECT_FALSE(sixteen->GotAlpha());

  // An identification field of three bytes is skipped.
  Decoded thirtyTwo("tga", Concat({TGAHeader(kTrueColor, 1, 1, 32, 0, 0, 0, 3),
                                   {'i', 'd', '!'},
                                   {0x30, 0x20, 0x10, 0x80}}));
  ASSERT_TRUE(thirtyTwo->IsValid());
  EXPECT_TRUE(thirtyTwo->GotAlpha());
  EXPECT_EQ(Pixels(thirtyTwo),
            (std::vector<uint32_t>{cl_Image::CreateColorRGBA(0x10, 0x20, 0x30, 0x80)}));
}

TEST(TGAImageHolder, RunLengthPackets) {
  // A run packet 0x83 and one pixel: four equal pixels.
  Decoded run(
      "tga", Concat({TGAHeader(kTrueColor | kRunLength, 4, 1, 24, kTopToBottom), {0x83, 9, 8, 7}}));
  ASSERT_TRUE(run->IsValid());
  EXPECT_EQ(Pixels(run), std::vector<uint32_t>(4, RGB(7, 8, 9)));

  // A literal packet that runs on into the next row, then a run; a packet past the last pixel
  // is cut there.
  Decoded mixed("tga", Concat({TGAHeader(kTrueColor | kRunLength, 2, 2, 24, kTopToBottom),
                               {0x02, 1, 0, 0, 2, 0, 0, 3, 0, 0, 0x85, 4, 0, 0}}));
  ASSERT_TRUE(mixed->IsValid());
  EXPECT_EQ(Pixels(mixed),
            (std::vector<uint32_t>{RGB(0, 0, 1), RGB(0, 0, 2), RGB(0, 0, 3), RGB(0, 0, 4)}));
}

TEST(TGAImageHolder, ColourMappedPixelsKeepTheirIndex) {
  Bytes map = {0, 0, 0, 0x30, 0x20, 0x10, 0xCC, 0xBB, 0xAA};  // three 24-bit entries
  Decoded image("tga",
                Concat({TGAHeader(kColorMapped, 2, 1, 8, kTopToBottom, 3, 24), map, {2, 1}}));
  ASSERT_TRUE(image->IsValid());
  EXPECT_EQ(image->GetBitsPerPixel(), 8u);
  EXPECT_FALSE(image->GotAlpha());
  ASSERT_TRUE(image->GotPalette());
  EXPECT_EQ(image->GetPaletteSize(), 3u);
  EXPECT_EQ(Indices(image), (std::vector<uint8_t>{2, 1}));
  EXPECT_EQ(image->GetPalette()[2], RGB(0xAA, 0xBB, 0xCC));

  // 32-bit entries carry alpha; an index past the map's end converts to 0.
  Bytes map32 = {0x30, 0x20, 0x10, 0x40};
  Decoded alpha("tga", Concat({TGAHeader(kColorMapped | kRunLength, 2, 1, 8, kTopToBottom, 1, 32),
                               map32,
                               {0x01, 0, 7}}));
  ASSERT_TRUE(alpha->IsValid());
  EXPECT_TRUE(alpha->GotAlpha());
  ASSERT_TRUE(alpha->PaletteToRaw());
  EXPECT_EQ(Pixels(alpha),
            (std::vector<uint32_t>{cl_Image::CreateColorRGBA(0x10, 0x20, 0x30, 0x40), 0}));
}

TEST(TGAImageHolder, BrokenAndUnsupportedFilesAreRefused) {
  Bytes const header = TGAHeader(kTrueColor, 2, 2, 24, 0);
  st_BadFile const cases[] = {
      {"empty", {}},
      {"header cut", Bytes(header.begin(), header.begin() + 17)},
      {"greyscale", Concat({TGAHeader(3, 1, 1, 8, 0), {0}})},
      {"greyscale run length", Concat({TGAHeader(11, 1, 1, 8, 0), {0, 0}})},
      {"8 bits without a map", Concat({TGAHeader(kTrueColor, 1, 1, 8, 0), {0}})},
      {"15-bit map entries", Concat({TGAHeader(kColorMapped, 1, 1, 8, 0, 1, 16), {0, 0, 0}})},
      {"16-bit pixels with a map",
       Concat({TGAHeader(kColorMapped, 1, 1, 16, 0, 1, 24), {0, 0, 0, 0, 0}})},
      {"identification cut", Concat({TGAHeader(kTrueColor, 1, 1, 24, 0, 0, 0, 200), Bytes(20, 0)})},
      {"map cut", Concat({TGAHeader(kColorMapped, 1, 1, 8, 0, 300, 24), Bytes(100, 0)})},
      {"pixels cut", Concat({header, Bytes(kFourPixels.begin(), kFourPixels.end() - 1)})},
      {"no pixels", TGAHeader(kTrueColor, 0, 0, 24, 0)},
      {"packets cut",
       Concat({TGAHeader(kTrueColor | kRunLength, 4, 1, 24, 0), {0x81, 1, 2, 3, 0x01, 1}})},
      {"huge plain", Concat({TGAHeader(kTrueColor, 0xFFFF, 0xFFFF, 32, 0), Bytes(64, 0)})},
      {"huge run length",
       Concat({TGAHeader(kTrueColor | kRunLength, 0xFFFF, 0xFFFF, 32, 0), Bytes(64, 0xFF)})},
  };
  ExpectAllRefused("tga", cases);
}
