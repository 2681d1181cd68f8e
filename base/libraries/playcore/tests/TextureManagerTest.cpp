// The texture manager: the set file read back (all or nothing), names found case-blind, single
// files as sets of one picture with their sheet sizes, and the mapping of a handle.
#include <gtest/gtest.h>

#include <filesystem>

#include "TexturePictures.h"
#include "drawcore/Renderer3D.h"
#include "kernel/Core.h"
#include "playcore/TextureManager.h"
#include "playcore/TextureResource.h"
#include "renderer/Renderer.h"
#include "renderer/Testing.h"
#include "services/FileSystem.h"
#include "services/Log.h"
#include "services/ResourceManager.h"

using namespace yarvo;
using namespace yarvo::playcore;
namespace fs = std::filesystem;
using Manager = cl_TextureManager;

namespace {

// The stored left and right are set apart from what any rectangle in the sample gives, so a test
// can tell which of the two mappings it was handed. Ok.tga, for one, computes to 0.25 and 0.375.
Manager::st_TextureEntry Entry(int set, int x, int y, int width, int height) {
  Manager::st_TextureEntry entry;
  entry.m_SetIndex = set;
  entry.m_X = x;
  entry.m_Y = y;
  entry.m_Width = width;
  entry.m_Height = height;
  entry.m_Left = 0.5f;  // stored values that the computed mapping ignores
  entry.m_Right = 0.75f;
  return entry;
}

// Two sheets and three pictures; "Broken" names a set the file does not have.
std::vector<unsigned char> SampleSetFile() {
  // The number in each entry is a position in the list of sheets of the same file, counted from 0.
  // With two sheets, 2 is the first number that names none.
  return Manager::WriteSetFile(
      {{"Buttons", "Buttons.png", 256, 128}, {"Frames", "Frames.png", 64, 64}},
      {{"Hud/Buttons/Ok.tga", Entry(0, 64, 0, 32, 32)},
       {"Hud/Frames/Corner.tga", Entry(1, 0, 0, 16, 16)},
       {"Hud/Broken.tga", Entry(2, 0, 0, 8, 8)}});
}

class TextureManager : public ::testing::Test {
 protected:
  // The process number in the directory name keeps test programs running side by side apart, and
  // remove_all clears what an earlier run may have left. The files are written before the file
  // system and the resource manager start. Sets.dat lies under "hud" and the pictures under "Hud",
  // so the lookups also have to cope with directories that differ in case.
  void SetUp() override {
    m_Root = fs::temp_directory_path() / ("orvelii-textures-" + std::to_string(getpid()));
    fs::remove_all(m_Root);
    guitest::WriteBytes(m_Root / "textures/hud/Sets.dat", SampleSetFile());
    // The sizes are picked for the sheet series: 300 needs the 1024 step, 64 fits a step exactly,
    // 65 is one too many for it, 1100 goes past 1024, and 4097 is one more than the largest sheet.
    guitest::WriteTga32(m_Root / "textures/Hud/Tall.tga", 100, 300);
    guitest::WriteTga32(m_Root / "textures/Hud/Square.tga", 64, 64);
    guitest::WriteTga32(m_Root / "textures/Hud/Flat.tga", 65, 5, 10, 20, 30, 40);
    guitest::WriteTga32(m_Root / "textures/Hud/Wide.tga", 1100, 2);
    guitest::WriteTga32(m_Root / "textures/Hud/Huge.tga", 4097, 1);
    guitest::WriteTga32(m_Root / "textures/Hud/fonts/Page.tga", 4, 4);
    guitest::WriteBmp24(m_Root / "textures/Hud/Plain24.bmp", 4, 4);
    ASSERT_TRUE(services::cl_FileSystem::GetInstance()->Init(m_Root.c_str(), m_Root.c_str(),
                                                             m_Root.c_str()));
    ASSERT_TRUE(services::cl_ResourceManager::GetInstance()->Init("", 1 << 20, 1 << 20, false));
    ASSERT_TRUE(cl_TextureResource::RegisterWithResourceManager());
    platform::renderer::InitLib(*kernel::cl_Core::GetInstance());
    ASSERT_TRUE(drawcore::i_Renderer3D::CreateRenderer3D(platform::renderer::kRendererClassName));
    m_pManager = Manager::GetInstance();
  }
  // Runs even when an ASSERT in SetUp has failed. The systems go in the reverse order of their
  // start, the manager first, and the directory is deleted once nothing uses it.
  void TearDown() override {
    Manager::ReleaseInstance();
    drawcore::i_Renderer3D::DestroyRenderer3D();
    services::cl_ResourceManager::DestroyInstance();
    services::cl_FileSystem::DestroyInstance();
    fs::remove_all(m_Root);
  }

  // Checks the size twice, once as the manager records it for the set and once on the texture that
  // GetTextureSet makes. An ASSERT in here leaves only this helper; the calling test goes on with
  // its next line.
  void ExpectSheet(char const* name, int width, int height) {
    cl_SmartPointer<cl_WinTexture> texture = m_pManager->GetTexture(name);
    ASSERT_TRUE(texture) << name;
    int sheetWidth = 0, sheetHeight = 0;
    ASSERT_TRUE(m_pManager->GetTextureSetSize(texture->GetTextureSetID(), sheetWidth, sheetHeight));
    EXPECT_EQ(sheetWidth, width) << name;
    EXPECT_EQ(sheetHeight, height) << name;
    // Every set made for a single file carries this same name, which is what lets FreeTextureSet
    // drop them together.
    EXPECT_EQ(m_pManager->GetSetRecord(texture->GetTextureSetID())->m_Name, "Run");
    drawcore::i_Texture* sheet = m_pManager->GetTextureSet(texture->GetTextureSetID());
    ASSERT_NE(sheet, nullptr) << name;
    EXPECT_EQ(sheet->GetWidth(), width);
  }

  fs::path m_Root;
  Manager* m_pManager = nullptr;
};

TEST_F(TextureManager, SetFileReadBackWithNamesFoundCaseBlind) {
  ASSERT_TRUE(m_pManager->Init(true));
  ASSERT_EQ(m_pManager->GetTextureSetCount(), 2);
  // The file stores only "Buttons.png"; the manager puts the "hud/" directory in front when
  // reading it.
  EXPECT_EQ(m_pManager->GetSetRecord(0)->m_File, "hud/Buttons.png");
  EXPECT_EQ(m_pManager->GetSetRecord(1)->m_Name, "Frames");

  cl_SmartPointer<cl_WinTexture> a = m_pManager->GetTexture("Hud/Buttons/Ok.tga");
  cl_SmartPointer<cl_WinTexture> b = m_pManager->GetTexture("HUD/BUTTONS/ok.TGA");
  ASSERT_TRUE(a && b);
  // The two handles are equal because they mean the same picture, although each keeps the name it
  // was asked by.
  EXPECT_TRUE(*a == *b);
  EXPECT_EQ(b->GetFilename(), "HUD/BUTTONS/ok.TGA");
  EXPECT_EQ(a->GetCoordinates(), cl_WinCoordinates(64, 0, 32, 32));
  // Every handle given out counts on its set, so two requests make 2 and RemoveTexture takes one
  // back.
  EXPECT_EQ(m_pManager->GetSetRecord(0)->m_RefCount, 2);
  EXPECT_TRUE(m_pManager->RemoveTexture(*b));
  EXPECT_EQ(m_pManager->GetSetRecord(0)->m_RefCount, 1);

  // An entry whose set the file does not have gives nothing, as do unknown font pages.
  EXPECT_FALSE(m_pManager->GetTexture("Hud/Broken.tga"));
  // This picture is on disk and would load as a single file elsewhere; under the fonts directory
  // it is not tried.
  EXPECT_FALSE(m_pManager->GetTexture("Hud/fonts/Page.tga"));
  EXPECT_FALSE(m_pManager->GetTexture(nullptr));
}

TEST_F(TextureManager, SetFileReadAfterSinglePicturesPointsAtItsOwnSheets) {
  ASSERT_TRUE(m_pManager->Init(false));
  // This single picture takes set 0 before the set file is read. The file's two sheets are then
  // added behind it as sets 1 and 2, so the entries' own numbers, 0 and 1, have to move up by one.
  ASSERT_TRUE(m_pManager->GetTexture("Hud/Square.tga"));
  ASSERT_TRUE(m_pManager->Init(true));
  ASSERT_EQ(m_pManager->GetTextureSetCount(), 3);
  for (auto [name, set] :
       {std::pair{"Hud/Buttons/Ok.tga", "Buttons"}, {"Hud/Frames/Corner.tga", "Frames"}}) {
    cl_SmartPointer<cl_WinTexture> texture = m_pManager->GetTexture(name);
    ASSERT_TRUE(texture) << name;
    EXPECT_EQ(m_pManager->GetSetRecord(texture->GetTextureSetID())->m_Name, set) << name;
  }
  EXPECT_FALSE(m_pManager->GetTexture("Hud/Broken.tga"));  // set 2 of the file, not the third sheet
  // Reading the set file leaves the earlier single picture in its place, so handles to it keep
  // their set number.
  EXPECT_EQ(m_pManager->GetSetRecord(0)->m_Name, "Run");
}

TEST_F(TextureManager, MappingComesFromTheRectangleAndTheSheetSize) {
  ASSERT_TRUE(m_pManager->Init(true));
  cl_SmartPointer<cl_WinTexture> texture = m_pManager->GetTexture("hud/buttons/ok.tga");
  ASSERT_TRUE(texture);
  float left, top, right, bottom;
  // The form with an extra rectangle computes from the picture's place on the 256 by 128 sheet:
  // left 64 / 256 = 0.25, right (64 + 32) / 256 = 0.375, bottom 32 / 128 = 0.25.
  texture->GetMappingCoordinates(left, top, right, bottom, cl_WinCoordinates());
  EXPECT_FLOAT_EQ(left, 0.25f);
  EXPECT_FLOAT_EQ(top, 0.0f);
  EXPECT_FLOAT_EQ(right, 0.375f);
  EXPECT_FLOAT_EQ(bottom, 0.25f);
  // The extra rectangle is added to the picture's own. The left edge moves to 68, and 68 / 256 =
  // 0.265625; the width shrinks to 28, so the right edge stays at 68 + 28 = 96.
  texture->GetMappingCoordinates(left, top, right, bottom, cl_WinCoordinates(4, 0, -4, 0));
  EXPECT_FLOAT_EQ(left, 0.265625f);
  EXPECT_FLOAT_EQ(right, 0.375f);
  // The stored values stay what the file said.
  texture->GetMappingCoordinates(left, top, right, bottom);
  EXPECT_FLOAT_EQ(left, 0.5f);

  // A handle of no known set maps to nothing rather than dividing by an unknown size.
  cl_WinTexture loose;
  loose.SetCoordinates(1, 2, 3, 4);
  loose.GetMappingCoordinates(left, top, right, bottom, cl_WinCoordinates());
  EXPECT_EQ(right, 0.0f);
}

TEST_F(TextureManager, SingleFilesGetTheSmallestSheetOfTheSeries) {
  ASSERT_TRUE(m_pManager->Init(false));
  EXPECT_FALSE(m_pManager->GetTexture("Hud/Buttons/Ok.tga")) << "without sets the file is not read";
  // Width and height are rounded up separately, each to the next power of four. 100 by 300
  // therefore gives 256 by 1024, and 65 by 5 gives 256 by 16.
  ExpectSheet("Hud/Tall.tga", 256, 1024);
  ExpectSheet("Hud/Square.tga", 64, 64);
  ExpectSheet("Hud/Flat.tga", 256, 16);
  // Above 1024 pixels the series goes on to 4096; more than that is refused with a log line.
  ExpectSheet("Hud/Wide.tga", 4096, 4);
  services::cl_LogCapture log;
  EXPECT_FALSE(m_pManager->GetTexture("Hud/Huge.tga"));
  EXPECT_TRUE(log.Contains(services::EN_LOG_LEVEL_ERROR, "Hud/Huge.tga"));

  // Covers both sides of the steps. A side of 0 still gets a sheet of 1, and 0 as an answer means
  // that no sheet is large enough.
  struct {
    int side, sheet;
  } const sizes[] = {{0, 1},    {1, 1},      {2, 4},       {4, 4},       {5, 16},      {17, 64},
                     {65, 256}, {257, 1024}, {1024, 1024}, {1025, 4096}, {4096, 4096}, {4097, 0}};
  for (auto const& size : sizes)
    EXPECT_EQ(Manager::SingleSheetSize(size.side), size.sheet) << size.side;
}

// Init is not called here; single files load without it.
TEST_F(TextureManager, SingleFileSheetHoldsThePictureInItsCorner) {
  cl_SmartPointer<cl_WinTexture> texture = m_pManager->GetTexture("Hud/Flat.tga");
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->GetCoordinates(), cl_WinCoordinates(0, 0, 65, 5));
  float left, top, right, bottom;
  // For a single file the stored mapping runs to 1.0 on both axes, although the picture fills only
  // 65 of the sheet's 256 columns and 5 of its 16 rows.
  texture->GetMappingCoordinates(left, top, right, bottom);
  EXPECT_EQ(right, 1.0f);
  EXPECT_EQ(bottom, 1.0f);
  drawcore::i_Texture* sheet = m_pManager->GetTextureSet(texture->GetTextureSetID());
  ASSERT_NE(sheet, nullptr);
  unsigned char const* pixels = sheet->GetPixels();
  ASSERT_NE(pixels, nullptr);
  // Rows are as wide as the sheet, not the picture, with four bytes to a pixel: (4 * 256 + 64) * 4
  // = 4352. This is the picture's last pixel, so a copy that used the wrong row length would miss
  // it.
  std::size_t const lastPixel = (4 * 256 + 64) * 4;  // row 4, column 64: inside the picture
  EXPECT_EQ(pixels[lastPixel + 0], 10);
  EXPECT_EQ(pixels[lastPixel + 1], 20);
  EXPECT_EQ(pixels[lastPixel + 2], 30);
  EXPECT_EQ(pixels[lastPixel + 3], 40);
  // One pixel further right is column 65, the first outside the picture; its fourth byte must be
  // 0.
  EXPECT_EQ(pixels[lastPixel + 4 + 3], 0) << "outside the picture the sheet stays clear";
  // Ends the access that GetPixels began.
  sheet->Unlock(0);
}

TEST_F(TextureManager, OneSingleFileAskedTwiceLoadsOnce) {
  cl_SmartPointer<cl_WinTexture> first = m_pManager->GetTexture("Hud/Square.tga");
  // Counted after the first request, so the comparison below shows whether the second one added a
  // set.
  int const sets = m_pManager->GetTextureSetCount();
  cl_SmartPointer<cl_WinTexture> second = m_pManager->GetTexture("hud/square.TGA");
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.Get(), second.Get()) << "a new handle for every request";
  EXPECT_EQ(m_pManager->GetTextureSetCount(), sets);
  EXPECT_EQ(first->GetTextureSetID(), second->GetTextureSetID());
  EXPECT_EQ(m_pManager->GetSetRecord(first->GetTextureSetID())->m_RefCount, 2);
}

TEST_F(TextureManager, PicturesThatAreNot32BitOrMissingGiveNothing) {
  EXPECT_FALSE(m_pManager->GetTexture("Hud/Plain24.bmp"));
  EXPECT_FALSE(m_pManager->GetTexture("Hud/Nothing.tga"));
  // A failed load must not leave an empty set behind. The first file exists but has 24 bits to a
  // pixel, the second does not exist.
  EXPECT_EQ(m_pManager->GetTextureSetCount(), 0);
}

TEST_F(TextureManager, FreeingSetsReleasesTheirTexturesUntilNextNeeded) {
  ASSERT_TRUE(m_pManager->Init(true));
  cl_SmartPointer<cl_WinTexture> square = m_pManager->GetTexture("Hud/Square.tga");
  ASSERT_TRUE(square);
  // Makes the sheet's texture now, so that the set has one to release when it is freed.
  drawcore::i_Texture* made = m_pManager->GetTextureSet(square->GetTextureSetID());
  ASSERT_NE(made, nullptr);
  // A name that matches no set counts as success, since there is nothing to free; only a null name
  // is an error.
  EXPECT_TRUE(m_pManager->FreeTextureSet("no such set"));
  EXPECT_FALSE(m_pManager->FreeTextureSet(nullptr));

  cl_SmartPointer<cl_WinTexture> flat = m_pManager->GetTexture("Hud/Flat.tga");
  ASSERT_TRUE(flat);
  services::cl_LogCapture log;
  // Both single-file sets are named "Run": both go.
  EXPECT_TRUE(m_pManager->FreeTextureSet("RUN"));
  EXPECT_TRUE(log.Contains(services::EN_LOG_LEVEL_ERROR, "Refcount > 0 at Hud/Square.tga"));
  EXPECT_TRUE(log.Contains(services::EN_LOG_LEVEL_ERROR, "Refcount > 0 at Hud/Flat.tga"));
  // Made again from the file when next asked for.
  drawcore::i_Texture* again = m_pManager->GetTextureSet(square->GetTextureSetID());
  // The set keeps its number and its file name after being freed, so the old handle still leads to
  // it.
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetWidth(), 64);
  // There are four sets by now, two from the file and two single pictures, so 7 is past the end.
  // Numbers out of range, -1 included, are answered with null or false.
  EXPECT_EQ(m_pManager->GetTextureSet(7), nullptr);
  int width = 0, height = 0;
  EXPECT_FALSE(m_pManager->GetTextureSetSize(-1, width, height));
}

TEST_F(TextureManager, MissingSetFileLeavesSingleFilesWorking) {
  fs::remove(m_Root / "textures/hud/Sets.dat");
  services::cl_LogCapture log;
  // Init reports the missing file, but the manager stays usable for single pictures.
  EXPECT_FALSE(m_pManager->Init(true));
  EXPECT_TRUE(log.Contains(services::EN_LOG_LEVEL_ERROR, "sets.dat not found"));
  EXPECT_TRUE(m_pManager->GetTexture("Hud/Square.tga"));
}

TEST(TextureSetFile, CutOrLyingFilesAreRefusedWhole) {
  std::vector<unsigned char> const good = SampleSetFile();
  // Writes one 32-bit little-endian number over a copy, so every case differs from the good file
  // in a single place.
  auto patched = [&](std::size_t offset, uint32_t value) {
    std::vector<unsigned char> bytes = good;
    platform::os::PutLE32(bytes.data() + offset, value);
    return bytes;
  };
  // The offsets follow the file's layout. It starts with a 4-byte set count; each set then has 16
  // bytes of numbers (name length, file length, width, height) besides its two strings. The first
  // width is thus at 4 + 4 + 7 + 4 + 11 = 30, and the entry count at 4 + 2 * 16 + 7 + 11 + 6 + 10
  // = 70. A change to SampleSetFile's sheet names moves both.
  struct {
    char const* what;
    std::vector<unsigned char> bytes;
  } const cases[] = {
      {"empty", {}},
      {"cut in the last entry", std::vector<unsigned char>(good.begin(), good.end() - 1)},
      {"cut before the entry count",
       std::vector<unsigned char>(good.begin(), good.begin() + 4 + 2 * 16 + 7 + 11 + 6 + 10)},
      {"a billion sets", patched(0, 1000000000)},
      {"a name longer than the file", patched(4, 0x7FFFFFF0)},
      {"a negative name length", patched(4, 0xFFFFFFFF)},
      {"a sheet of width 0", patched(4 + 4 + 7 + 4 + 11, 0)},
      {"a sheet wider than the renderer's limit", patched(4 + 4 + 7 + 4 + 11, 8193)},
      {"more entries than bytes", patched(4 + 2 * 16 + 7 + 11 + 6 + 10, 1000)},
  };
  for (auto const& test : cases) {
    std::vector<Manager::st_TextureSet> sets;
    Manager::TextureMap entries;
    std::string error;
    EXPECT_FALSE(Manager::ParseSetFile(test.bytes.data(), test.bytes.size(), sets, entries, error))
        << test.what;
    // Holds also for the file cut in its last entry, where both sheets and two entries were
    // readable: nothing read before the error may reach the caller.
    EXPECT_TRUE(sets.empty() && entries.empty()) << test.what;
    EXPECT_FALSE(error.empty()) << test.what;
  }

  std::vector<Manager::st_TextureSet> sets;
  Manager::TextureMap entries;
  std::string error;
  ASSERT_TRUE(Manager::ParseSetFile(good.data(), good.size(), sets, entries, error)) << error;
  EXPECT_EQ(sets.size(), 2u);
  EXPECT_EQ(entries.size(), 3u);
  // No counts at all means no sets and no entries; a later entry of a name replaces the earlier.
  std::vector<unsigned char> const none = Manager::WriteSetFile({}, {});
  EXPECT_TRUE(Manager::ParseSetFile(none.data(), none.size(), sets, entries, error));
  std::vector<unsigned char> const twice =
      Manager::WriteSetFile({}, {{"A", Entry(0, 1, 0, 1, 1)}, {"a", Entry(0, 2, 0, 1, 1)}});
  // A fresh map, so that the count below covers only the entries of this file.
  Manager::TextureMap replaced;
  // Both entries name set 0 of a file without sets. Parsing accepts that; a missing set only
  // matters when the name is looked up, as with "Hud/Broken.tga".
  ASSERT_TRUE(Manager::ParseSetFile(twice.data(), twice.size(), sets, replaced, error));
  ASSERT_EQ(replaced.size(), 1u);
  // "A" and "a" are one key, and the X of 2 shows that the second entry won.
  EXPECT_EQ(replaced.begin()->second.m_X, 2);
}

TEST_F(TextureManager, LyingSetFileLeavesNoSetsAndOneLogLine) {
  std::vector<unsigned char> bytes = SampleSetFile();
  // Takes three bytes off the end, so the file breaks only in its last entry, after both sheets
  // and the entry for Ok.tga.
  bytes.resize(bytes.size() - 3);
  guitest::WriteBytes(m_Root / "textures/hud/Sets.dat", bytes);
  services::cl_LogCapture log;
  EXPECT_FALSE(m_pManager->Init(true));
  // One broken file gives one message, not one for every entry that could not be read.
  EXPECT_EQ(log.Count(services::EN_LOG_LEVEL_ERROR), 1);
  EXPECT_EQ(m_pManager->GetTextureSetCount(), 0);
  EXPECT_FALSE(m_pManager->GetTexture("Hud/Buttons/Ok.tga"));
}

// The data pack's own GUI textures, as the build draws them from data/gui/textures.json.
TEST(GeneratedGuiData, SetFileSheetsAndSingleFilesLoad) {
  // The same start as the fixture's SetUp, with the data pack's directory for all three roots in
  // place of the temporary one.
  ASSERT_TRUE(services::cl_FileSystem::GetInstance()->Init(
      ORVELII_DATA_PACK_DIR, ORVELII_DATA_PACK_DIR, ORVELII_DATA_PACK_DIR));
  ASSERT_TRUE(services::cl_ResourceManager::GetInstance()->Init("", 1 << 20, 1 << 20, false));
  ASSERT_TRUE(cl_TextureResource::RegisterWithResourceManager());
  platform::renderer::InitLib(*kernel::cl_Core::GetInstance());
  ASSERT_TRUE(drawcore::i_Renderer3D::CreateRenderer3D(platform::renderer::kRendererClassName));
  Manager* manager = Manager::GetInstance();

  EXPECT_TRUE(manager->Init(true));
  // A lower bound, so that sheets can be added to the pack without changing the test.
  ASSERT_GE(manager->GetTextureSetCount(), 2);
  cl_SmartPointer<cl_WinTexture> ok = manager->GetTexture("hud/buttons/OK.tga");
  ASSERT_TRUE(ok);
  float left, top, right, bottom;
  ok->GetMappingCoordinates(left, top, right, bottom, cl_WinCoordinates());
  EXPECT_FLOAT_EQ(left, 0.25f);
  EXPECT_FLOAT_EQ(right, 0.375f);
  EXPECT_FLOAT_EQ(bottom, 0.25f);
  // The stored coordinates the tool wrote agree with the computed ones.
  float storedLeft, storedTop, storedRight, storedBottom;
  ok->GetMappingCoordinates(storedLeft, storedTop, storedRight, storedBottom);
  // Compared exactly, not within a tolerance: the stored and the computed values have to be the
  // same floats.
  EXPECT_EQ(storedLeft, left);
  EXPECT_EQ(storedBottom, bottom);

  // The sheet is read from textures/hud/ by the renderer: the button's frame and its fill.
  drawcore::i_Texture* sheet = manager->GetTextureSet(ok->GetTextureSetID());
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->GetWidth(), 256);
  EXPECT_EQ(sheet->GetHeight(), 128);
  unsigned char const* pixels = sheet->GetPixels();
  ASSERT_NE(pixels, nullptr);
  // Row 10, column 80 of a 256-pixel row. The mapping above places the button at columns 64 to 95
  // and rows 0 to 31 of the 256 by 128 sheet, so this pixel lies well inside it.
  std::size_t const inside = (10 * 256 + 80) * 4;
  EXPECT_EQ(pixels[inside + 0], 40);
  EXPECT_EQ(pixels[inside + 1], 140);
  EXPECT_EQ(pixels[inside + 3], 255);
  sheet->Unlock(0);

  cl_SmartPointer<cl_WinTexture> cursor = manager->GetTexture("Hud/Cursors/Cursor.tga");
  ASSERT_TRUE(cursor);
  // The rectangle starts at 0, 0 and has the picture's own size, as for any file that gets a sheet
  // to itself.
  EXPECT_EQ(cursor->GetCoordinates(), cl_WinCoordinates(0, 0, 32, 32));
  EXPECT_FALSE(manager->GetTexture("Hud/Backgrounds/Plain24.bmp"))
      << "24-bit pictures give nothing";

  // This test has no fixture, so it takes the systems down itself, in the order TearDown uses, and
  // the next test can start them again.
  Manager::ReleaseInstance();
  drawcore::i_Renderer3D::DestroyRenderer3D();
  services::cl_ResourceManager::DestroyInstance();
  services::cl_FileSystem::DestroyInstance();
}

}  // namespace
