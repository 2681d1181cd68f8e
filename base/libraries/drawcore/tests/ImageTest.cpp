#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <fstream>

#include "ImageFixtures.h"

using namespace imagetest;
using yarvo::drawcore::cl_Image;
using yarvo::drawcore::i_ImageHolder;

namespace {

// Reaches the registry's protected lookup.
struct cl_ImageProbe : cl_Image {
  using cl_Image::GetImageHolderCreator;
};

i_ImageHolder* CreateFirst() { return nullptr; }
i_ImageHolder* CreateSecond() { return nullptr; }

Bytes TinyTGA() { return Concat({TGAHeader(2, 1, 1, 24, 0), {1, 2, 3}}); }

}  // namespace

TEST(Image, ColoursPackRedGreenBlueAlphaFromTheLowByte) {
  EXPECT_EQ(cl_Image::CreateColorRGB(0x11, 0x22, 0x33), 0x332211u);
  EXPECT_EQ(cl_Image::CreateColorRGBA(0x11, 0x22, 0x33, 0x44), 0x44332211u);
}

TEST(Image, EachTypeIsDecodedByItsHolder) {
  struct st_Case {
    char const* type;
    char const* holder;
  };
  st_Case const cases[] = {{"bmp", "cl_BitmapImageHolder"},
                           {"png", "cl_PNGImageHolder"},
                           {"tga", "cl_TGAImageHolder"},
                           {"dds", "cl_DDSImageHolder"}};
  for (st_Case const& c : cases) {
    i_ImageHolder* holder = cl_ImageProbe::GetImageHolderCreator(c.type)();
    ASSERT_NE(holder, nullptr);
    EXPECT_STREQ(holder->NameOfClass(), c.holder);
    EXPECT_STREQ(holder->NameOfBaseClass(), "i_ImageHolder");
    EXPECT_FALSE(holder->IsValid());
    EXPECT_EQ(holder->GetPixelBuffer(), nullptr);
    delete holder;
  }
}

TEST(Image, UnknownTypeLeavesTheImageAsItWas) {
  cl_Image image;
  Bytes file = TinyTGA();
  EXPECT_FALSE(image.Init("gif", file.data(), int(file.size())));
  EXPECT_FALSE(image.IsValid());
  // Without a holder the image answers empty rather than failing.
  EXPECT_EQ(image.GetWidth(), 0u);
  EXPECT_EQ(image.GetPixelBuffer(), nullptr);
  EXPECT_FALSE(image.PaletteToRaw());
  image.Dispose();  // nothing held: nothing to do

  ASSERT_TRUE(image.Init("tga", file.data(), int(file.size())));
  EXPECT_FALSE(image.Init("jpg", file.data(), int(file.size())));
  EXPECT_TRUE(image.IsValid());
  EXPECT_EQ(image.GetWidth(), 1u);
  image.Dispose();
  EXPECT_FALSE(image.IsValid());
}

TEST(Image, FailedDecodeKeepsTheHolderAndReinitialisesAfterDispose) {
  cl_Image image;
  Bytes bad = {'n', 'o'};
  EXPECT_FALSE(image.Init("tga", bad.data(), int(bad.size())));
  EXPECT_FALSE(image.IsValid());
  EXPECT_EQ(image.GetPixelBuffer(), nullptr);  // the holder is there, empty
  image.Dispose();

  Bytes file = TinyTGA();
  ASSERT_TRUE(image.Init("tga", file.data(), int(file.size())));
  EXPECT_EQ(image.GetPixelBuffer()[0], cl_Image::CreateColorRGB(3, 2, 1));
  // A 32-bit image converts to itself.
  EXPECT_TRUE(image.PaletteToRaw());
  EXPECT_EQ(image.GetPixelBuffer()[0], cl_Image::CreateColorRGB(3, 2, 1));
  image.Dispose();
}

TEST(Image, RegisteringATypeTwiceKeepsTheFirstCreator) {
  cl_Image::RegisterImageHolder("test-twice", &CreateFirst);
  cl_Image::RegisterImageHolder("test-twice", &CreateSecond);
  EXPECT_EQ(cl_ImageProbe::GetImageHolderCreator("test-twice"), &CreateFirst);
  cl_Image::RegisterImageHolder("bmp", &CreateSecond);
  EXPECT_NE(cl_ImageProbe::GetImageHolderCreator("bmp"), &CreateSecond);
  EXPECT_EQ(cl_ImageProbe::GetImageHolderCreator("never"), nullptr);
}

TEST(Image, HolderReuseDisposesEarlierData) {
  i_ImageHolder* holder = cl_ImageProbe::GetImageHolderCreator("bmp")();
  Bytes indexed = Bitmap(2, 1, 8, 0, BitmapPalette({0x102030}), {0, 0, 0, 0});
  ASSERT_TRUE(holder->Init(indexed.data(), int(indexed.size())));
  EXPECT_TRUE(holder->GotPalette());
  Bytes bad = {'B', 'M'};
  EXPECT_FALSE(holder->Init(bad.data(), int(bad.size())));
  EXPECT_FALSE(holder->GotPalette());
  EXPECT_EQ(holder->GetWidth(), 0u);
  EXPECT_FALSE(holder->PaletteToRaw());  // not valid
  delete holder;
}

// ---- memory ----

namespace {

// The PNG `file` with the height in its header changed to `height` (and the header's CRC
// made right again), so that its data holds fewer rows than it declares.
Bytes WithPngHeight(Bytes file, uint32_t height) {
  size_t const ihdr = 8 + 4;  // signature, then the header chunk's length; its type is next
  for (int i = 0; i < 4; ++i) file[ihdr + 8 + i] = uint8_t(height >> (24 - 8 * i));
  uint32_t const crc = uint32_t(crc32(0, file.data() + ihdr, 4 + 13));
  for (int i = 0; i < 4; ++i) file[ihdr + 4 + 13 + i] = uint8_t(crc >> (24 - 8 * i));
  return file;
}

// A small file that declares an 8192-by-8192 picture and holds a few rows of it is refused for
// its missing data, without memory for the whole picture being taken first: the decode runs
// in a child whose address space could not hold that picture.
TEST(ImageMemory, SmallFilesThatDeclareHugePicturesAreRefusedWithoutTheirMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "sanitizers reserve address space of their own";
#endif
  uint32_t const side = 8192;
  std::vector<Bytes> rows(4, Bytes(size_t(side) * 4, 0x40));
  struct st_Case {
    char const* name;
    char const* type;
    Bytes file;
  };
  Bytes const rle8 = {200, 1, 0, 0, 200, 2};  // two rows of runs, then the data ends
  Bytes const rle4 = {200, 0x12, 0, 0, 200, 0x34};
  st_Case const cases[] = {
      {"PNG", "png", WithPngHeight(PNG(side, 4, PNG_COLOR_TYPE_RGB_ALPHA, 8, rows), side)},
      {"interlaced PNG", "png",
       WithPngHeight(PNG(side, 4, PNG_COLOR_TYPE_RGB_ALPHA, 8, rows, {}, true), side)},
      {"RLE8 bitmap", "bmp", Bitmap(side, side, 8, 1, BitmapPalette({0}), rle8)},
      {"RLE4 bitmap", "bmp", Bitmap(side, side, 4, 2, BitmapPalette({0}), rle4)},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_LT(c.file.size(), 4096u);
    pid_t const child = fork();
    if (child == 0) {
      // Room for the decoder's own work, well below the 64 MiB of indices or 256 MiB of pixels.
      long pages = 0;
      std::ifstream("/proc/self/statm") >> pages;
      rlim_t const limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (48u << 20);
      rlimit const space{limit, limit};
      if (setrlimit(RLIMIT_AS, &space) != 0) _exit(3);
      yarvo::services::cl_LogCapture capture;
      bool const valid = Decoded(c.type, c.file)->IsValid();
      bool outOfMemory = false;
      for (auto const& record : capture.GetRecords()) {
        outOfMemory = outOfMemory || record.m_Text.find("out of memory") != std::string::npos;
      }
      _exit(valid ? 1 : outOfMemory ? 2 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: decoded, 2: ran out of memory before the data ended";
  }
}

}  // namespace
