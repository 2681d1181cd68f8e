// guidata run on descriptions written by the test: sheets drawn where the description places
// them, the set file beside them, single files in their formats, and a faulty description
// refused with no set file written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "drawcore/Image.h"
#include "playcore/TextureManager.h"

using yarvo::playcore::cl_TextureManager;
namespace fs = std::filesystem;

namespace {

class GuiData : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Top = fs::temp_directory_path() / ("orvelii-guidata-" + std::to_string(getpid()));
    fs::remove_all(m_Top);
    fs::create_directories(m_Top / "data/gui");
  }
  void TearDown() override { fs::remove_all(m_Top); }

  int Run(std::string const& description) {
    std::ofstream(m_Top / "data/gui/textures.json") << description;
    std::ofstream(m_Top / "data/gui/styles.json") << R"({"styles": []})";
    std::string const command = "'" + std::string(ORVELII_GUIDATA) + "' '" + (m_Top / "data").string() +
                                "' '" + (m_Top / "out").string() + "' 2>/dev/null";
    int const status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::vector<unsigned char> Read(char const* name) {
    std::ifstream in(m_Top / "out" / name, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
  }

  fs::path m_Top;
};

// Red, green, blue, alpha of a decoded pixel.
std::vector<int> Pixel(yarvo::drawcore::cl_Image const& image, int x, int y) {
  unsigned int const word = image.GetPixelBuffer()[y * image.GetWidth() + x];
  return {int(word & 0xFF), int(word >> 8 & 0xFF), int(word >> 16 & 0xFF), int(word >> 24)};
}

}  // namespace

TEST_F(GuiData, DrawsSheetsTheirSetFileAndSingleFiles) {
  ASSERT_EQ(Run(R"({
    "sheets": [{"name": "Main", "file": "Main.png", "width": 64, "height": 32, "pictures": [
      {"name": "Hud/A.tga", "x": 16, "y": 8, "width": 16, "height": 8,
       "draw": [{"fill": [10, 20, 30, 255]}, {"frame": [200, 0, 0, 255], "thickness": 1}]},
      {"name": "Hud/B.tga", "x": 32, "y": 0, "width": 8, "height": 8,
       "draw": [{"checker": [[0, 0, 0, 255], [255, 255, 255, 255]], "cell": 2}]}]}],
    "files": [{"name": "Hud/One.tga", "format": "tga32", "width": 3, "height": 2, "draw": [{"fill": [1, 2, 3, 4]}]},
              {"name": "Hud/Flat.bmp", "format": "bmp24", "width": 5, "height": 3, "draw": [{"fill": [9, 8, 7, 255]}]}]
  })"), 0);

  std::vector<unsigned char> const setFile = Read("textures/hud/Sets.dat");
  std::vector<cl_TextureManager::st_TextureSet> sets;
  cl_TextureManager::TextureMap entries;
  std::string error;
  ASSERT_TRUE(cl_TextureManager::ParseSetFile(setFile.data(), setFile.size(), sets, entries, error)) << error;
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].m_File, "hud/Main.png");
  ASSERT_EQ(entries.count("hud/a.tga"), 1u);
  cl_TextureManager::st_TextureEntry const& a = entries["hud/a.tga"];
  EXPECT_EQ(a.m_X, 16);
  EXPECT_EQ(a.m_Height, 8);
  EXPECT_FLOAT_EQ(a.m_Left, 0.25f);
  EXPECT_FLOAT_EQ(a.m_Top, 0.25f);
  EXPECT_FLOAT_EQ(a.m_Right, 0.5f);
  EXPECT_FLOAT_EQ(a.m_Bottom, 0.5f);

  std::vector<unsigned char> png = Read("textures/hud/Main.png");
  yarvo::drawcore::cl_Image sheet;
  ASSERT_TRUE(sheet.Init("png", png.data(), static_cast<int>(png.size())) && sheet.IsValid());
  EXPECT_EQ(Pixel(sheet, 16, 8), (std::vector<int>{200, 0, 0, 255})) << "the frame";
  EXPECT_EQ(Pixel(sheet, 20, 12), (std::vector<int>{10, 20, 30, 255})) << "the fill";
  EXPECT_EQ(Pixel(sheet, 32, 0), (std::vector<int>{0, 0, 0, 255}));
  EXPECT_EQ(Pixel(sheet, 34, 0), (std::vector<int>{255, 255, 255, 255})) << "the checker's next cell";
  EXPECT_EQ(Pixel(sheet, 0, 0)[3], 0) << "outside the pictures the sheet is clear";
  sheet.Dispose();

  // Written into the folder the sheets made ("hud"): the file system finds names case-blind.
  std::vector<unsigned char> tga = Read("textures/hud/One.tga");
  yarvo::drawcore::cl_Image one;
  ASSERT_TRUE(one.Init("tga", tga.data(), static_cast<int>(tga.size())) && one.IsValid());
  EXPECT_TRUE(one.GotAlpha());
  EXPECT_EQ(Pixel(one, 2, 1), (std::vector<int>{1, 2, 3, 4}));
  one.Dispose();

  std::vector<unsigned char> bmp = Read("textures/hud/Flat.bmp");
  yarvo::drawcore::cl_Image flat;
  ASSERT_TRUE(flat.Init("bmp", bmp.data(), static_cast<int>(bmp.size())) && flat.IsValid());
  EXPECT_EQ(flat.GetBitsPerPixel(), 24u);
  EXPECT_EQ(Pixel(flat, 4, 2)[0], 9);
  flat.Dispose();
}

TEST_F(GuiData, FaultyDescriptionsAreRefused) {
  char const* const faulty[] = {
      "not json",
      R"({"sheets": [{"name": "S", "file": "S.png", "width": 8, "height": 8, "pictures": [
          {"name": "P", "x": 4, "y": 0, "width": 8, "height": 8}]}]})",
      R"({"sheets": [{"name": "S", "file": "S.png", "width": 8, "height": 8, "pictures": [
          {"name": "P", "x": 0, "y": 0, "width": 2, "height": 2}, {"name": "p", "x": 2, "y": 0, "width": 2, "height": 2}]}]})",
      R"({"sheets": [{"name": "S", "file": "../S.png", "width": 8, "height": 8, "pictures": []}]})",
      R"({"sheets": [{"name": "S", "file": "S.png", "width": 8, "height": 8, "pictures": [
          {"name": "P", "x": 0, "y": 0, "width": 2, "height": 2, "draw": [{"spray": [1, 2, 3, 4]}]}]}]})",
      R"({"files": [{"name": "Hud/X.jpg", "format": "jpg", "width": 2, "height": 2}]})",
      R"({"files": [{"name": "Hud/X.tga", "format": "tga32", "width": 5000, "height": 2}]})",
  };
  for (char const* description : faulty) {
    EXPECT_EQ(Run(description), 1) << description;
    EXPECT_FALSE(fs::exists(m_Top / "out/textures/hud/Sets.dat")) << description;
  }
}
