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
#include "services/Database.h"
#include "services/FileSystem.h"

using yarvo::playcore::cl_TextureManager;
namespace fs = std::filesystem;

namespace {

// Runs the built guidata as a separate process on a temporary data folder and lets the tests look
// at its exit code and the files it leaves. Each test starts with an empty folder; several runs
// inside one test share it.
class GuiData : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time apart. Ids are reused, so
    // leftovers under the same name are cleared first.
    m_Top = fs::temp_directory_path() / ("orvelii-guidata-" + std::to_string(getpid()));
    fs::remove_all(m_Top);
    // Only the data side is made here; guidata has to create "out" itself.
    fs::create_directories(m_Top / "data/gui");
  }
  void TearDown() override { fs::remove_all(m_Top); }

  // Runs guidata on the texture description and, when given, the font description.
  int Run(std::string const& description, std::string const& fonts = {}) {
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // guidata starts.
    std::ofstream(m_Top / "data/gui/textures.json") << description;
    // The style description is not optional, so without this file every run would fail.
    std::ofstream(m_Top / "data/gui/styles.json") << R"({"styles": []})";
    // Left out when no text is given, which guidata accepts because the fonts are optional.
    if (!fonts.empty()) std::ofstream(m_Top / "data/gui/fonts.json") << fonts;
    // The quotes keep paths with spaces in one piece. Error output is dropped, as the faulty
    // descriptions are meant to cause it.
    std::string const command = "'" + std::string(ORVELII_GUIDATA) + "' '" +
                                (m_Top / "data").string() + "' '" + (m_Top / "out").string() +
                                "' '" + ORVELII_OUTLINE_FONT + "' 2>/dev/null";
    int const status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code. A guidata ended by a signal gives -1,
    // so a crash cannot pass for the refusal code 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // A missing file reads as an empty vector, which then fails in the parser or decoder of the
  // calling test.
  std::vector<unsigned char> Read(char const* name) {
    std::ifstream in(m_Top / "out" / name, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
  }

  fs::path m_Top;
};

// Red, green, blue, alpha of a decoded pixel.
std::vector<int> Pixel(yarvo::drawcore::cl_Image const& image, int x, int y) {
  // The decoded word has red in its low byte and alpha in its high byte, the same layout as the
  // canvas.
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
  })"),
            0);

  std::vector<unsigned char> const setFile = Read("textures/hud/Sets.dat");
  std::vector<cl_TextureManager::st_TextureSet> sets;
  cl_TextureManager::TextureMap entries;
  std::string error;
  ASSERT_TRUE(cl_TextureManager::ParseSetFile(setFile.data(), setFile.size(), sets, entries, error))
      << error;
  ASSERT_EQ(sets.size(), 1u);
  // The description says only "Main.png"; the parsed set names the file from the textures folder
  // on.
  EXPECT_EQ(sets[0].m_File, "hud/Main.png");
  // Described as "Hud/A.tga" but looked up in lower case.
  ASSERT_EQ(entries.count("hud/a.tga"), 1u);
  cl_TextureManager::st_TextureEntry const& a = entries["hud/a.tga"];
  EXPECT_EQ(a.m_X, 16);
  EXPECT_EQ(a.m_Height, 8);
  // 16 / 64 and 8 / 32 for the near edges, (16 + 16) / 64 and (8 + 8) / 32 for the far ones.
  EXPECT_FLOAT_EQ(a.m_Left, 0.25f);
  EXPECT_FLOAT_EQ(a.m_Top, 0.25f);
  EXPECT_FLOAT_EQ(a.m_Right, 0.5f);
  EXPECT_FLOAT_EQ(a.m_Bottom, 0.5f);

  std::vector<unsigned char> png = Read("textures/hud/Main.png");
  yarvo::drawcore::cl_Image sheet;
  ASSERT_TRUE(sheet.Init("png", png.data(), static_cast<int>(png.size())) && sheet.IsValid());
  // (16, 8) is the picture's corner, where the frame was painted over the fill; (20, 12) lies
  // inside the one-pixel frame, where the fill still shows.
  EXPECT_EQ(Pixel(sheet, 16, 8), (std::vector<int>{200, 0, 0, 255})) << "the frame";
  EXPECT_EQ(Pixel(sheet, 20, 12), (std::vector<int>{10, 20, 30, 255})) << "the fill";
  // Picture B starts at x 32 with cells of 2 pixels, so x 34 is the first pixel of its second
  // cell.
  EXPECT_EQ(Pixel(sheet, 32, 0), (std::vector<int>{0, 0, 0, 255}));
  EXPECT_EQ(Pixel(sheet, 34, 0), (std::vector<int>{255, 255, 255, 255}))
      << "the checker's next cell";
  EXPECT_EQ(Pixel(sheet, 0, 0)[3], 0) << "outside the pictures the sheet is clear";
  sheet.Dispose();

  // Written into the folder the sheets made ("hud"): the file system finds names case-blind.
  std::vector<unsigned char> tga = Read("textures/hud/One.tga");
  yarvo::drawcore::cl_Image one;
  ASSERT_TRUE(one.Init("tga", tga.data(), static_cast<int>(tga.size())) && one.IsValid());
  EXPECT_TRUE(one.GotAlpha());
  // Four different channel values show a swap of red and blue or a lost alpha; (2, 1) is the last
  // pixel of the 3 x 2 picture.
  EXPECT_EQ(Pixel(one, 2, 1), (std::vector<int>{1, 2, 3, 4}));
  one.Dispose();

  std::vector<unsigned char> bmp = Read("textures/hud/Flat.bmp");
  yarvo::drawcore::cl_Image flat;
  ASSERT_TRUE(flat.Init("bmp", bmp.data(), static_cast<int>(bmp.size())) && flat.IsValid());
  EXPECT_EQ(flat.GetBitsPerPixel(), 24u);
  // The last pixel of 5 x 3: each row of 15 bytes is padded to 16, so wrong padding would shift
  // it. Only red is compared.
  EXPECT_EQ(Pixel(flat, 4, 2)[0], 9);
  flat.Dispose();
}

TEST_F(GuiData, FaultyDescriptionsAreRefused) {
  // One broken rule each: no JSON, a picture reaching past its sheet, two names that differ only
  // in case, a path out of the folder, an unknown drawing step, an unknown format, and a side over
  // the limit.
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
    // The set file is written after all outputs have succeeded, so a refused description must
    // leave none. The runs share one folder, so a file from an earlier round would show here too.
    EXPECT_FALSE(fs::exists(m_Top / "out/textures/hud/Sets.dat")) << description;
  }
}

// One glyph picture of the set file: its rectangle on its sheet.
struct st_Glyph {
  // `set` is the index of the glyph's sheet among the parsed sets; -1 stands for a name the set
  // file does not hold.
  int set, x, y, width, height;
};

TEST_F(GuiData, DrawsGlyphSheetsForFontSets) {
  ASSERT_EQ(
      Run(R"({"sheets": [{"name": "Main", "file": "Main.png", "width": 8, "height": 8, "pictures": [
      {"name": "Hud/A.tga", "x": 0, "y": 0, "width": 8, "height": 8}]}]})",
          R"({"swatches": [[10, 20, 30]],
                    "fonts": [{"name": "body_12", "pixels": 12, "colour": [250, 200, 100, 255],
                               "sets": [[10, 160], [2028, 2030]]},
                              {"name": "blocks", "cell": [8, 12], "sets": [[30, 40]]}]})"),
      0);
  // One sheet per code range: "body_12" has two ranges and so two files.
  for (char const* sheet : {"body_12_10-160.png", "body_12_2028-2030.png", "blocks_30-40.png"}) {
    EXPECT_TRUE(fs::exists(m_Top / "out/textures/hud/fonts" / sheet)) << sheet;
  }
  std::vector<unsigned char> const setFile = Read("textures/hud/Sets.dat");
  std::vector<cl_TextureManager::st_TextureSet> sets;
  cl_TextureManager::TextureMap entries;
  std::string error;
  ASSERT_TRUE(cl_TextureManager::ParseSetFile(setFile.data(), setFile.size(), sets, entries, error))
      << error;
  // Main.png has index 0, the two ranges of "body_12" 1 and 2, and "blocks" 3.
  ASSERT_EQ(sets.size(), 4u) << "the texture sheets come first, then one set per font set";
  EXPECT_EQ(sets[1].m_File, "hud/fonts/body_12_10-160.png");
  auto glyph = [&](std::string const& name) -> st_Glyph {
    auto found = entries.find(name);
    if (found == entries.end()) return {-1, 0, 0, 0, 0};
    cl_TextureManager::st_TextureEntry const& e = found->second;
    return {e.m_SetIndex, e.m_X, e.m_Y, e.m_Width, e.m_Height};
  };

  // Every glyph of a rendered font is as high as its line; its width is the advance.
  st_Glyph const lineEnd = glyph("hud/fonts/body_12_10-160.png3");  // code 13
  // The number after the sheet name is the code minus the range's first code: 'A' is 65 - 10 = 55,
  // 'i' is 105 - 10 = 95, and 146 gives 136.
  st_Glyph const a = glyph("hud/fonts/body_12_10-160.png55");       // 'A'
  st_Glyph const i = glyph("hud/fonts/body_12_10-160.png95");       // 'i'
  st_Glyph const quote = glyph("hud/fonts/body_12_10-160.png136");  // 146: U+2019 in code page 1252
  // Stops the test when 'A' is missing, since the zero rectangle returned for it would make the
  // pixel checks below meaningless.
  ASSERT_EQ(a.set, 1);
  EXPECT_GT(lineEnd.height, 12) << "line end carries the line's height";
  EXPECT_EQ(a.height, lineEnd.height);
  EXPECT_EQ(quote.height, lineEnd.height);
  EXPECT_GT(a.width, i.width);
  // Index 1 is code 11, while code 13 at index 3 does have a picture.
  EXPECT_EQ(glyph("hud/fonts/body_12_10-160.png1").set, -1)
      << "control codes but the line ends have none";
  EXPECT_EQ(glyph("hud/fonts/body_12_10-160.png119").set, -1)
      << "129 is no character of code page 1252";

  // The test font: every code an 8 x 12 block, a blank cell for the space.
  st_Glyph const space = glyph("hud/fonts/blocks_30-40.png2");
  // The range starts at 30, so index 2 is the space (32) and index 3 is '!' (33).
  st_Glyph const bang = glyph("hud/fonts/blocks_30-40.png3");
  EXPECT_EQ(bang.width, 8);
  EXPECT_EQ(bang.height, 12);
  // Index 10 is code 40, the last of the range: both ends of a range are included.
  EXPECT_EQ(glyph("hud/fonts/blocks_30-40.png10").set, 3);

  // Symbols: the ready mark and the swatches, square as the line is high.
  st_Glyph const swatch = glyph("hud/fonts/body_12_2028-2030.png1");
  // Index 1 is code 2029, the one after the ready mark, and holds the first swatch.
  EXPECT_EQ(swatch.width, swatch.height);
  EXPECT_EQ(swatch.height, lineEnd.height);

  // Fills the caller's image, which the caller must dispose of after use.
  auto decode = [&](char const* name, yarvo::drawcore::cl_Image& image) {
    std::vector<unsigned char> png = Read(name);
    return image.Init("png", png.data(), static_cast<int>(png.size())) && image.IsValid();
  };
  yarvo::drawcore::cl_Image body, blocks, symbols;
  ASSERT_TRUE(decode("textures/hud/fonts/body_12_10-160.png", body));
  // Counts only pixels more than half opaque, leaving out the soft edges of the rendered letter.
  // Each must carry the font's own red and blue (250 and 100), so coverage may change the alpha
  // but not the colour.
  int inked = 0;
  for (int y = a.y; y < a.y + a.height; ++y)
    for (int x = a.x; x < a.x + a.width; ++x)
      if (Pixel(body, x, y)[3] > 128) {
        ++inked;
        EXPECT_EQ(Pixel(body, x, y)[0], 250);
        EXPECT_EQ(Pixel(body, x, y)[2], 100);
      }
  EXPECT_GT(inked, 10) << "'A' is drawn in the font's colour";
  // The line end has a cell for its height only; its first column must be clear from top to
  // bottom.
  for (int y = lineEnd.y; y < lineEnd.y + lineEnd.height; ++y)
    EXPECT_EQ(Pixel(body, lineEnd.x, y)[3], 0);
  body.Dispose();

  ASSERT_TRUE(decode("textures/hud/fonts/blocks_30-40.png", blocks));
  // (4, 6) is the middle of the 8 x 12 cell. The description gives this font no colour, and the
  // block comes out white.
  EXPECT_EQ(Pixel(blocks, bang.x + 4, bang.y + 6), (std::vector<int>{255, 255, 255, 255}));
  EXPECT_EQ(Pixel(blocks, bang.x, bang.y)[3], 0) << "a one-pixel margin around a block";
  // The space has its entry and its cell, but nothing is drawn in it.
  EXPECT_EQ(Pixel(blocks, space.x + 4, space.y + 6)[3], 0);
  blocks.Dispose();

  ASSERT_TRUE(decode("textures/hud/fonts/body_12_2028-2030.png", symbols));
  // The middle of the swatch shows the one colour listed under "swatches", made opaque.
  EXPECT_EQ(Pixel(symbols, swatch.x + swatch.width / 2, swatch.y + swatch.height / 2),
            (std::vector<int>{10, 20, 30, 255}));
  symbols.Dispose();
}

TEST_F(GuiData, FaultyFontDescriptionsAreRefused) {
  // One broken rule each: a name that leaves the font folder, a range running backwards, a code
  // that is too large, a font with neither "pixels" nor "cell", and the same range given twice.
  char const* const faulty[] = {
      R"({"fonts": [{"name": "../up", "cell": [8, 12], "sets": [[32, 127]]}]})",
      R"({"fonts": [{"name": "f", "cell": [8, 12], "sets": [[127, 32]]}]})",
      R"({"fonts": [{"name": "f", "cell": [8, 12], "sets": [[0, 70000]]}]})",
      R"({"fonts": [{"name": "f", "sets": [[32, 127]]}]})",
      R"({"fonts": [{"name": "f", "cell": [8, 12], "sets": [[32, 40], [32, 40]]}]})",
  };
  for (char const* fonts : faulty) {
    // {} is a valid texture description without sheets, so the refusal must come from the fonts.
    EXPECT_EQ(Run(R"({})", fonts), 1) << fonts;
    EXPECT_FALSE(fs::exists(m_Top / "out/textures/hud/Sets.dat")) << fonts;
  }
}

// The built data pack: every font the table "Fonts" names has glyph sheets whose name before the
// range is the font's own, and the default font covers the menus' symbol codes.
TEST(GuiDataPack, EveryFontOfTheTableHasItsGlyphSheets) {
  using namespace yarvo::services;
  // This test uses the services inside its own process and reads the pack directly, without
  // running guidata. The file system needs a folder to write to, and a temporary one keeps the
  // pack out of that role.
  fs::path const write =
      fs::temp_directory_path() / ("orvelii-guidata-pack-" + std::to_string(getpid()));
  fs::create_directories(write);
  ASSERT_TRUE(
      cl_FileSystem::GetInstance()->Init(ORVELII_DATA_PACK, write.c_str(), ORVELII_DATA_PACK));
  ASSERT_TRUE(cl_Database::Create()->Import("db/tables.dbt"));
  cl_Table const* fonts = cl_Database::GetInstance()->GetTable("Fonts");
  ASSERT_NE(fonts, nullptr);
  fs::path const folder = fs::path(ORVELII_DATA_PACK) / "textures/hud/fonts";
  int rows = 0;
  // Starts before the first record with -1 and goes on from each record's ID until no record
  // follows.
  for (cl_Record const* row = fonts->GetNextRecord(-1); row;
       row = fonts->GetNextRecord(row->GetID())) {
    ++rows;
    char const* const named = row->GetString("fontname");
    // Must stop here on a null name, because building a std::string from it is undefined.
    ASSERT_NE(named, nullptr) << row->GetID();
    std::string const font = named;
    bool found = false;
    for (fs::directory_entry const& entry : fs::directory_iterator(folder)) {
      std::string const name = entry.path().filename().string();
      // A font name may itself contain underscores, so the last one marks where the range begins.
      // In "sylfaen_12_2028-2044.png" it is at position 10, the length of "sylfaen_12"; the
      // shorter "sylfaen_1" does not match.
      found = found || (name.rfind('_') == font.size() && name.compare(0, font.size(), font) == 0);
    }
    EXPECT_TRUE(found) << font;
  }
  // An empty table would pass the loop without a single check.
  EXPECT_GT(rows, 0);
  EXPECT_TRUE(fs::exists(folder / "sylfaen_10_2028-2044.png"));
  EXPECT_TRUE(fs::exists(folder / "sylfaen_12_2028-2044.png"));
  // The services are process-wide instances, so they are taken down here to keep this pack from
  // reaching later tests. The database goes first, as it was set up on top of the file system.
  cl_Database::DestroyInstance();
  cl_FileSystem::DestroyInstance();
  fs::remove_all(write);
}
