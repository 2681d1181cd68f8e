#include <gtest/gtest.h>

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
