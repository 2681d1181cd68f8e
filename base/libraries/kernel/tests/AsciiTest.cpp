/*
 * Checks case folding and case-blind comparison limited to ASCII letters, then the splitting of
 * paths into leaf, extension and remainder. The comparison and path tests walk tables of cases and
 * print the inputs when one fails.
 */
#include <gtest/gtest.h>

#include <string>

#include "kernel/Ascii.h"
#include "kernel/FileName.h"

namespace kernel = yarvo::kernel;

TEST(Ascii, FoldsOnlyTheTwentySixLetters) {
  // '@' and '[' adjoin A-Z, so a range one too wide would change them: '@' (64) would become '`'
  // (96).
  EXPECT_EQ(kernel::LowerAscii("Maps\\Sky_01.PNG @[`{"), "maps\\sky_01.png @[`{");
  EXPECT_EQ(kernel::UpperAscii("maps/sky.png"), "MAPS/SKY.PNG");
  // Bytes of UTF-8 text (here "Ä", C3 84) and Latin-1 letters pass unchanged.
  EXPECT_EQ(kernel::LowerAscii("\xC3\x84\xC4\xD6"), "\xC3\x84\xC4\xD6");
  EXPECT_EQ(kernel::AsciiLower(u'\u00C4'), u'\u00C4');
  EXPECT_EQ(kernel::AsciiLower(u'Q'), u'q');
  EXPECT_EQ(kernel::AsciiUpper(u'q'), u'Q');
}

TEST(Ascii, ComparesWithoutCaseLikeTheCLibraryInItsDefaultLocale) {
  struct st_Case {
    char const* a;
    char const* b;
    int sign;
  } const cases[] = {
      {"Walk", "wALK", 0}, {"", "", 0},      {"a", "B", -1}, {"b", "A", 1},
      {"ab", "ABC", -1},   {"abc", "AB", 1}, {"_", "a", -1},  // '_' sorts below 'a'
      {"\xE4", "a", 1},                                       // high bytes compare unsigned
  };
  for (auto const& c : cases) {
    // Letters must compare as lower case: '_' (95) lies below 'a' (97) but above 'A' (65).
    int const result = kernel::CompareNoCase(c.a, c.b);
    // Only the sign counts, so 32 becomes 1 - 0 = 1 and -32 becomes 0 - 1 = -1.
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " / " << c.b;
    EXPECT_EQ(kernel::EqualsNoCase(c.a, c.b), c.sign == 0) << c.a << " / " << c.b;
  }
  // Null equals nothing, neither an empty string nor another null.
  EXPECT_FALSE(kernel::EqualsNoCase(static_cast<char const*>(nullptr), ""));
  EXPECT_FALSE(kernel::EqualsNoCase(static_cast<char const*>(nullptr), nullptr));
}

TEST(FileName, SplitsLeafAndExtension) {
  struct st_Case {
    char const* path;
    char const* leaf;
    char const* extension;
    // Keeps the folder; "trail." loses its full stop although its extension is empty, while
    // ".profile" stays whole.
    char const* stripped;
  } const cases[] = {
      {"Maps/Sky.png", "Sky.png", "png", "Maps/Sky"},
      {"Maps\\Sky.tar.gz", "Sky.tar.gz", "gz", "Maps\\Sky.tar"},
      {"a.b/readme", "readme", "", "a.b/readme"},  // a full stop of a folder is no extension
      {"logs/.profile", ".profile", "", "logs/.profile"},
      {"trail.", "trail.", "", "trail"},
      {"dir/", "", "", "dir/"},
      {"", "", "", ""},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(kernel::FileLeaf(c.path), c.leaf) << c.path;
    EXPECT_EQ(kernel::FileExtension(c.path), c.extension) << c.path;
    EXPECT_EQ(kernel::StripExtension(c.path), c.stripped) << c.path;
  }
}
