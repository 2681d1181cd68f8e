// Fonts: groups chosen by screen width, fonts shared and counted, font sets found by name and
// range, glyph look-up, and the fonts windows hold.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <tuple>

#include "FontFixture.h"
#include "kernel/Core.h"
#include "playcore/Window.h"
#include "services/Log.h"

namespace guitest {
namespace {

using FontTest = FontFixture;

TEST_F(FontTest, TheRowOfAGroupFollowsTheScreenWidth) {
  auto* fonts = cl_WinFontManager::GetInstance();
  ASSERT_TRUE(m_pManager->Init(800, 600, m_pRenderer, false));
  EXPECT_NE(fonts->GetFont("single"), nullptr);
  ASSERT_TRUE(m_pManager->Init(1024, 768, m_pRenderer, false));
  EXPECT_EQ(fonts->FindFontForCurrentResolution("single"), nullptr);
  // A font handed out stays; only new requests see the width.
  EXPECT_EQ(fonts->GetLoadedFontCount(), 1u);
  EXPECT_EQ(fonts->GetFont("single"), nullptr);
  // A record without a group name is no row; an empty name and unknown groups give nothing.
  EXPECT_EQ(fonts->GetFont(""), nullptr);
  EXPECT_EQ(fonts->GetFont("missing"), nullptr);
}

TEST_F(FontTest, NamesAreCutAtTheFirstUnderscoreAndGroupsNamingOneFontShareIt) {
  cl_WinFont* spaced = Font("spaced");
  ASSERT_NE(spaced, nullptr);
  EXPECT_EQ(Font("spaced_10pt"), spaced);
  EXPECT_EQ(Font("test8x12"), spaced);
  // The first group that loaded it gave the spacing.
  EXPECT_EQ(spaced->GetCharSpace(), 2);
  EXPECT_EQ(spaced->GetLineSpace(), 3);
  EXPECT_EQ(spaced->GetGroupName(), "spaced");
  EXPECT_EQ(spaced->GetCharacterWidth(), kGlyphWidth);
  EXPECT_EQ(spaced->GetCharacterHeight(), kGlyphHeight);
}

TEST(FontRangeTest, TheRangeStandsAfterTheLastUnderscoreBeforeTheDot) {
  struct st_Case {
    char const* m_Path;
    bool m_Ok;
    int m_First, m_Last;
  };
  st_Case const cases[] = {
      {"hud/fonts/x_32-127.tga", true, 32, 127},
      {"hud/fonts/x_65-65.tga", true, 65, 65},
      {"hud/fonts/x_y_0-255.png", true, 0, 255},
      {"hud/fonts/x_0x20-0x7f.png", true, 32, 127},
      {"hud/fonts/x_32--127.tga", true, 32, 127},
      {"hud/fonts/x_32-127-200.tga", true, 32, 127},
      {"hud/fonts/x_2000-2255", true, 2000, 2255},
      {"hud/fonts/x_32.tga", false, 0, 0},
      {"hud/fonts/x.tga", false, 0, 0},
      {"hud/fonts/x_-5.tga", false, 0, 0},
  };
  for (auto const& c : cases) {
    int first = 0, last = 0;
    EXPECT_EQ(cl_WinFont::ExtractUnicodeRange(c.m_Path, first, last), c.m_Ok) << c.m_Path;
    if (!c.m_Ok) continue;
    EXPECT_EQ(std::tie(first, last), std::tie(c.m_First, c.m_Last)) << c.m_Path;
  }
}

TEST_F(FontTest, AFontTakesOnlyTheSetsOfItsOwnName) {
  cl_WinFont* font = Font();
  ASSERT_NE(font, nullptr);
  // Not the sets of "test8x12small", whose name only begins like it.
  EXPECT_EQ(font->GetFontSetCount(), 2u);
  cl_WinTexture* a = font->GetCharacterTexture('a');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetFilename(), "hud/fonts/test8x12_0-255.tga97");
  ASSERT_NE(font->GetCharacterTexture(2001), nullptr);
  services::cl_LogCapture log;
  services::cl_LogSystem::GetInstance()->Attach(&log);
  EXPECT_EQ(font->GetCharacterTexture(300), nullptr);
  EXPECT_EQ(font->GetCharacter(300), nullptr);
  services::cl_LogSystem::GetInstance()->Detach(&log);
  EXPECT_TRUE(
      log.Contains(services::EN_LOG_LEVEL_WARNING, "no char with unicode 300 in font test8x12"));
}

TEST_F(FontTest, ASetKnowsOnlyItsRange) {
  cl_WinFontSet set("hud/fonts/test8x12_2000-2001.tga", 2000, 2001);
  int height = 0, width = 0;
  EXPECT_TRUE(set.CreateFromTexture(height, width));
  EXPECT_EQ(std::tie(width, height), std::tie(kGlyphWidth, kGlyphHeight));
  EXPECT_NE(set.GetCharacterTexture(2001), nullptr);
  EXPECT_EQ(set.GetCharacterTexture(2002), nullptr);
  cl_SmartPointer<cl_Sprite> past = set.GetCharacter(2002);
  ASSERT_TRUE(past);
  EXPECT_FALSE(past->HasTexture());
  cl_SmartPointer<cl_Sprite> glyph = set.GetCharacter(kernel::cl_UnicodeString(u"\u07d0"));
  ASSERT_TRUE(glyph);
  EXPECT_TRUE(glyph->HasTexture());
  EXPECT_EQ(glyph->GetPosition(), cl_WinCoordinates(0, 0, kGlyphWidth, kGlyphHeight));
}

// A set's range is read from its file's name: past the UTF-16 code units it would make the font
// ask for billions of glyphs, so such a file is no set, with a line.
TEST_F(FontTest, SetsWhoseRangePassesTheCodeUnitsAreNoSets) {
  std::ofstream(m_Root / "textures/hud/fonts/test8x12_65535-65536.tga");
  std::ofstream(m_Root / "textures/hud/fonts/test8x12_0x41-0x1ffff.tga");
  services::cl_LogCapture log;
  services::cl_LogSystem::GetInstance()->Attach(&log);
  cl_WinFont* font = Font();
  services::cl_LogSystem::GetInstance()->Detach(&log);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetFontSetCount(), 2u);
  EXPECT_TRUE(log.Contains(services::EN_LOG_LEVEL_WARNING,
                           "font set hud/fonts/test8x12_65535-65536.tga: codes 65535 to 65536 are "
                           "no UTF-16 code units"));
  EXPECT_TRUE(log.Contains(services::EN_LOG_LEVEL_WARNING, "codes 65 to 131071"));
}

// Rows are read in the order of their numbers, however far apart: a row numbered two billion is
// found without visiting every number below it. The child is ended by an alarm should it.
TEST_F(FontTest, RowsNumberedFarApartAreReadAtOnce) {
  // The child runs this test alone: a fork of a process whose other tests left threads behind
  // may find the heap locked.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  kernel::cl_Core::GetInstance()->UnregisterNode("\\Database");
  services::cl_Database::DestroyInstance();
  MakeFontTable(
      "INSERT INTO Fonts VALUES (5, 'far', 'test8x12', 0, 0);"
      "INSERT INTO Fonts VALUES (2000000000, 'far', 'test8x12', 4, 0);");
  EXPECT_EXIT(
      {
        alarm(10);
        cl_WinFont* font = Font("far");
        std::exit(font && font->GetCharSpace() == 4 ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(FontTest, ReleasingCountsDownToZeroOnly) {
  auto* fonts = cl_WinFontManager::GetInstance();
  cl_WinFont* font = Font();
  ASSERT_NE(font, nullptr);
  // Given back without being taken: it stays loaded, at 0, never below.
  fonts->ReleaseFont(font);
  EXPECT_EQ(fonts->GetLoadedFontCount(), 1u);
  EXPECT_EQ(font->GetRefcount(), 0);
  font->IncRefcount();
  font->IncRefcount();
  fonts->ReleaseFont(font);
  EXPECT_EQ(fonts->GetLoadedFontCount(), 1u);
  fonts->ReleaseFont(font);
  EXPECT_EQ(fonts->GetLoadedFontCount(), 0u);
  fonts->ReleaseFont(nullptr);
}

TEST_F(FontTest, AFolderThatCannotBeListedGivesNoFont) {
  std::filesystem::remove_all(m_Root / "textures/hud/fonts");
  EXPECT_EQ(Font(), nullptr);
  EXPECT_EQ(cl_WinFontManager::GetInstance()->GetLoadedFontCount(), 0u);
}

TEST_F(FontTest, ASentenceIsLaidOutAsSpritesReusingThoseThere) {
  cl_WinFont* font = Font();
  ASSERT_NE(font, nullptr);
  cl_SmartPointer<cl_WinContainer> box(new cl_WinContainer(0, 0, 100, 100));
  cl_WinCoordinates extent;
  ASSERT_TRUE(font->GetSentence(u"ab\ncd", box->GetChildList(), *box, 4, 1, 0, extent));
  ASSERT_EQ(box->GetChildList().size(), 5u);
  std::vector<cl_WinCoordinates> positions;
  for (auto const& sprite : box->GetChildList()) positions.push_back(sprite->GetPosition());
  // Registered at the back: the list holds them in the order made.
  EXPECT_EQ(positions[0], cl_WinCoordinates(0, 0, 8, 12));
  EXPECT_EQ(positions[1], cl_WinCoordinates(9, 0, 8, 12));
  EXPECT_EQ(positions[2], cl_WinCoordinates(0, 16, 0, 0));
  EXPECT_EQ(positions[3], cl_WinCoordinates(0, 16, 8, 12));
  EXPECT_EQ(extent, cl_WinCoordinates(0, 0, 17, 28));
  // Laid out again, the sprites there are reused.
  ASSERT_TRUE(font->GetSentence(u"xy", box->GetChildList(), *box, 4, 1, 0, extent));
  EXPECT_EQ(box->GetChildList().size(), 5u);
}

TEST_F(FontTest, AWindowHoldsOneReferenceToItsFont) {
  auto* fonts = cl_WinFontManager::GetInstance();
  cl_SmartPointer<cl_Window> window(new cl_Window(0, 0, 10, 10));
  // An older name maps to its group.
  ASSERT_TRUE(window->SetFont(kernel::cl_String("SYLFAEN_10PT_GOLD")));
  EXPECT_STREQ(window->GetValueString("FONT"), "sylfaengold");
  EXPECT_EQ(window->GetFont()->GetFontName(), "test8x12small");
  ASSERT_TRUE(window->SetFont(kernel::cl_String("test8x12")));
  cl_WinFont* font = window->GetFont();
  EXPECT_EQ(font->GetRefcount(), 1);
  EXPECT_EQ(fonts->GetLoadedFontCount(), 1u);  // the gold font went with its last reference
  // A group whose font is the one held keeps it; another group changes it.
  window->SetValueString("FONT", "spaced");
  EXPECT_EQ(window->GetFont(), font);
  {
    cl_SmartPointer<cl_Window> copy(new cl_Window(*window));
    EXPECT_EQ(copy->GetFont(), font);
    EXPECT_EQ(font->GetRefcount(), 2);
  }
  EXPECT_EQ(font->GetRefcount(), 1);
  EXPECT_FALSE(window->SetFont(kernel::cl_String("missing")));
  EXPECT_EQ(window->GetFont(), nullptr);
  EXPECT_STREQ(window->GetValueString("FONT"), "");
  EXPECT_EQ(fonts->GetLoadedFontCount(), 0u);
}

}  // namespace
}  // namespace guitest
