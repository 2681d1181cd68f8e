#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include "ImageFixtures.h"

using namespace imagetest;
using yarvo::drawcore::cl_Image;

namespace {

// A 5-by-3 RGB image whose every pixel differs.
std::vector<Bytes> RGBRows() {
  std::vector<Bytes> rows;
  for (uint8_t y = 0; y < 3; ++y) {
    Bytes row;
    for (uint8_t x = 0; x < 5; ++x)
      PutBytes(row, {uint8_t(10 * y + x), uint8_t(100 + x), uint8_t(200 + y)});
    rows.push_back(row);
  }
  return rows;
}

std::vector<uint32_t> RGBPixels() {
  std::vector<uint32_t> pixels;
  for (uint8_t y = 0; y < 3; ++y) {
    for (uint8_t x = 0; x < 5; ++x)
      pixels.push_back(
          cl_Image::CreateColorRGB(uint8_t(10 * y + x), uint8_t(100 + x), uint8_t(200 + y)));
  }
  return pixels;
}

// `file` with a chunk of `type` and `data` right after its header chunk; its length field says
// `declared` bytes (the data's own size when 0), its checksum covers what it holds.
Bytes WithChunk(Bytes file, char const* type, Bytes const& data, uint32_t declared = 0) {
  Bytes chunk;
  uint32_t const length = declared ? declared : uint32_t(data.size());
  for (int i = 0; i < 4; ++i) chunk.push_back(uint8_t(length >> (24 - 8 * i)));
  chunk.insert(chunk.end(), type, type + 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  uint32_t const crc = uint32_t(crc32(0, chunk.data() + 4, uInt(4 + data.size())));
  for (int i = 0; i < 4; ++i) chunk.push_back(uint8_t(crc >> (24 - 8 * i)));
  size_t const afterHeader = 8 + 4 + 4 + 13 + 4;  // signature, then IHDR's length, type, data, CRC
  file.insert(file.begin() + afterHeader, chunk.begin(), chunk.end());
  return file;
}

}  // namespace

TEST(PNGImageHolder, RGBPlainAndInterlacedGiveTheSamePixels) {
  for (bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced);
    Decoded image("png", PNG(5, 3, PNG_COLOR_TYPE_RGB, 8, RGBRows(), {}, interlaced));
    ASSERT_TRUE(image->IsValid());
    EXPECT_EQ(image->GetWidth(), 5u);
    EXPECT_EQ(image->GetHeight(), 3u);
    EXPECT_EQ(image->GetBitsPerPixel(), 8u);
    EXPECT_FALSE(image->GotAlpha());
    EXPECT_FALSE(image->GotPalette());
    EXPECT_EQ(Pixels(image), RGBPixels());
  }
}

TEST(PNGImageHolder, RGBAKeepsAlphaInTheTopByte) {
  Decoded image("png", PNG(2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {{1, 2, 3, 0x80, 4, 5, 6, 0xFF}}));
  ASSERT_TRUE(image->IsValid());
  EXPECT_TRUE(image->GotAlpha());
  EXPECT_EQ(Pixels(image), (std::vector<uint32_t>{0x80030201, 0xFF060504}));
}

TEST(PNGImageHolder, SixteenBitChannelsKeepTheirHighByte) {
  Decoded image("png", PNG(1, 1, PNG_COLOR_TYPE_RGB, 16, {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}}));
  ASSERT_TRUE(image->IsValid());
  EXPECT_EQ(image->GetBitsPerPixel(), 16u);
  EXPECT_EQ(Pixels(image), (std::vector<uint32_t>{cl_Image::CreateColorRGB(0x12, 0x56, 0x9A)}));
}

TEST(PNGImageHolder, PaletteImagesOfEveryDepthGiveOneIndexBytePerPixel) {
  std::vector<png_color> const palette = {
      {10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}};
  struct st_Case {
    int depth;
    Bytes row;  // indices 3, 1, 2, 0, 1 packed at the depth
  };
  st_Case const cases[] = {
      {8, {3, 1, 2, 0, 1}}, {4, {0x31, 0x20, 0x10}}, {2, {0xD8, 0x40}},  // 11 01 10 00, 01
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.depth);
    Decoded image("png", PNG(5, 1, PNG_COLOR_TYPE_PALETTE, c.depth, {c.row}, palette));
    ASSERT_TRUE(image->IsValid());
    EXPECT_EQ(image->GetBitsPerPixel(), unsigned(c.depth));
    ASSERT_TRUE(image->GotPalette());
    EXPECT_FALSE(image->GotAlpha());
    EXPECT_EQ(image->GetPaletteSize(), 4u);
    EXPECT_EQ(Indices(image), (std::vector<uint8_t>{3, 1, 2, 0, 1}));
    ASSERT_TRUE(image->PaletteToRaw());
    EXPECT_FALSE(image->GotPalette());
    EXPECT_EQ(Pixels(image),
              (std::vector<uint32_t>{
                  cl_Image::CreateColorRGB(100, 110, 120), cl_Image::CreateColorRGB(40, 50, 60),
                  cl_Image::CreateColorRGB(70, 80, 90), cl_Image::CreateColorRGB(10, 20, 30),
                  cl_Image::CreateColorRGB(40, 50, 60)}));
  }
}

TEST(PNGImageHolder, BrokenAndUnsupportedFilesAreRefused) {
  Bytes const good = PNG(5, 3, PNG_COLOR_TYPE_RGB, 8, RGBRows());
  ASSERT_GT(good.size(), 60u);
  Bytes corrupt = good;
  corrupt[45] ^= 0xFF;  // inside the image data: its checksum no longer matches
  // 16384 by 16384 pixels, with the header's checksum made right again.
  Bytes huge = good;
  huge[16] = huge[20] = 0;
  huge[17] = huge[21] = 0;
  huge[18] = huge[22] = 0x40;
  huge[19] = huge[23] = 0;
  uint32_t const crc = uint32_t(crc32(0, huge.data() + 12, 17));
  for (int i = 0; i < 4; ++i) huge[29 + i] = uint8_t(crc >> (24 - 8 * i));
  st_BadFile const cases[] = {
      {"empty", {}},
      {"signature only", Bytes(good.begin(), good.begin() + 8)},
      {"not a PNG", Bytes(good.size(), 'x')},
      {"greyscale", PNG(2, 1, PNG_COLOR_TYPE_GRAY, 8, {{1, 2}})},
      {"greyscale with alpha", PNG(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {{1, 2}})},
      {"cut in the header", Bytes(good.begin(), good.begin() + 20)},
      {"cut in the data", Bytes(good.begin(), good.end() - 20)},
      {"corrupt data", corrupt},
      {"huge", huge},
  };
  ExpectAllRefused("png", cases);
}

// Text, transparency and the like are no use to the reader: whatever size they have, the image
// decodes as without them.
TEST(PNGImageHolder, ChunksItDoesNotUseAreSkipped) {
  Bytes const plain = PNG(5, 3, PNG_COLOR_TYPE_RGB, 8, RGBRows());
  Bytes text(6u << 20, 'x');  // more than libpng may allocate for a chunk here
  text[7] = 0;                // keyword "Comment"
  std::copy_n("Comment", 7, text.begin());
  Bytes file = WithChunk(plain, "tEXt", text);
  file = WithChunk(file, "zTXt", {'C', 0, 0, 0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
  file = WithChunk(file, "gAMA", {0, 0, 0xB1, 0x8F});
  file = WithChunk(file, "tRNS", {0, 1, 0, 2, 0, 3});
  file = WithChunk(file, "prIv", {1, 2, 3});  // a private chunk nobody here knows
  Decoded image("png", file);
  ASSERT_TRUE(image->IsValid());
  EXPECT_EQ(Pixels(image), RGBPixels());
}

// Small files that declare ancillary chunks of two gigabytes are refused where their data ends,
// without memory for the chunk: the decode runs in a child, whose peak of resident memory must
// stay within a few MiB of where it started.
TEST(PNGImageHolder, HugeChunksAreRefusedWithoutTheirMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "sanitizers keep memory of their own";
#endif
  Bytes const plain = PNG(1, 1, PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3}});
  Bytes const header(plain.begin(), plain.begin() + 33);  // the signature and IHDR, nothing more
  for (char const* type : {"iTXt", "pCAL", "sCAL", "sPLT", "tEXt", "zTXt"}) {
    SCOPED_TRACE(type);
    Bytes const file = WithChunk(header, type, {'k', 0, 'v'}, 0x7FFFFFF0);
    ASSERT_LT(file.size(), 64u);
    pid_t const child = fork();
    if (child == 0) {
      rusage before{}, after{};
      getrusage(RUSAGE_SELF, &before);
      yarvo::services::cl_LogCapture capture;
      bool const valid = Decoded("png", file)->IsValid();
      getrusage(RUSAGE_SELF, &after);
      long const grownKiB = after.ru_maxrss - before.ru_maxrss;
      _exit(valid ? 1 : grownKiB > (16 << 10) ? 2 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: decoded, 2: took memory for the chunk";
  }
}
