// Labels on the 8 × 12 test font: the layout (wrapping, tabs, hyphens, password mode, cuts,
// alignment), the colour pass, the text operations around the input position and the layout
// record.
#include <limits>
#include <string>

#include "FontFixture.h"
#include "kernel/SerializeStream.h"
#include "playcore/WinLabel.h"
#include "services/Log.h"
#include "services/MemStream.h"
#include "playcore/Sprite.h"

namespace guitest {
namespace {

class LabelTest : public FontFixture {
 protected:
  // A shown top-level label on the font group, laid out with the text.
  cl_SmartPointer<cl_WinLabel> Label(int width, int height, char16_t const* text,
                                     char const* font = "test8x12", bool lineFeed = false) {
    // Font and line feed are set before the text, and the closing draw does the layout. A test
    // that changes the label afterwards must draw again before it reads the records.
    cl_SmartPointer<cl_WinLabel> label(new cl_WinLabel(10, 10, width, height));
    EXPECT_TRUE(label->SetFont(kernel::cl_String(font)));
    label->UseLineFeed(lineFeed);
    label->Show();
    m_pManager->Register(*label, -1, 1);
    label->SetText(text, false);
    m_pManager->Draw();
    return label;
  }

  // Record coordinates count from the label's client area, not from the screen: the label stands
  // at (10, 10), yet its first character is at (0, 0).
  static cl_WinCoordinates At(cl_WinLabel const& label, std::size_t record) {
    return label.GetChars().at(record).m_Coordinates;
  }
  // The glyph a record draws: its code in the test font's sheet, -1 for none.
  static int GlyphOf(cl_WinLabel const& label, std::size_t record) {
    cl_WinTexture const* glyph = label.GetChars().at(record).m_spGlyph;
    if (!glyph) return -1;
    std::string const name = glyph->GetFilename().GetBuffer();
    // The test font's glyph names carry the character code right after ".tga", so the four
    // characters are skipped and the digits read: a name ending in ".tga45" gives 45, the hyphen.
    return std::stoi(name.substr(name.find(".tga") + 4));
  }
};

TEST_F(LabelTest, AWordThatDoesNotFitMovesToTheNextLine) {
  // Five characters of 8 pixels fit into 44. "abc" and the space take 32, and "def" would reach
  // 56, so the whole word goes down.
  cl_SmartPointer<cl_WinLabel> label = Label(44, 40, u"abc def", "test8x12", true);
  ASSERT_EQ(label->GetChars().size(), 7u);
  EXPECT_EQ(At(*label, 2), cl_WinCoordinates(16, 0, 8, 12));
  EXPECT_EQ(At(*label, 3),
            cl_WinCoordinates(0, 12, 0, 12));  // the space starts the line, without width
  EXPECT_EQ(At(*label, 4), cl_WinCoordinates(0, 12, 8, 12));
  EXPECT_EQ(At(*label, 6), cl_WinCoordinates(16, 12, 8, 12));
}

TEST_F(LabelTest, AWordLongerThanTheLineBreaksWhereItMustAndLogsOnce) {
  services::cl_LogCapture log;
  // The capture is attached before the label is made because the layout, and with it the message,
  // happens inside Label().
  services::cl_LogSystem::GetInstance()->Attach(&log);
  cl_SmartPointer<cl_WinLabel> label = Label(20, 60, u"abcdef", "test8x12", true);
  services::cl_LogSystem::GetInstance()->Detach(&log);
  EXPECT_EQ(log.Count(services::EN_LOG_LEVEL_ERROR), 1);
  EXPECT_TRUE(
      log.Contains(services::EN_LOG_LEVEL_ERROR, "Could not calculate the line feed for: abcdef"));
  // A line of 20 pixels holds two characters, so the breaks fall after "ab" and "cd" at heights 12
  // and 24. Two breaks in one word still log a single error.
  EXPECT_EQ(At(*label, 1), cl_WinCoordinates(8, 0, 8, 12));
  EXPECT_EQ(At(*label, 2), cl_WinCoordinates(0, 12, 8, 12));
  EXPECT_EQ(At(*label, 4), cl_WinCoordinates(0, 24, 8, 12));
}

TEST_F(LabelTest, ATildeBecomesAHyphenOnlyWhereTheLineBreaks) {
  // "abc~" takes 32 of the 44 pixels and the rest of the word would reach 56, so the break falls
  // at the tilde, which is then drawn as a hyphen with a full width of 8.
  cl_SmartPointer<cl_WinLabel> wrapped = Label(44, 40, u"abc~def", "test8x12", true);
  EXPECT_EQ(At(*wrapped, 3), cl_WinCoordinates(24, 0, 8, 12));  // ends the first line
  EXPECT_EQ(GlyphOf(*wrapped, 3), '-');
  EXPECT_EQ(At(*wrapped, 4), cl_WinCoordinates(0, 12, 8, 12));
  cl_SmartPointer<cl_WinLabel> plain = Label(200, 40, u"abc~def", "test8x12", true);
  // Without a break the tilde keeps its record but takes no room: "d" stands at 24, straight after
  // "c".
  EXPECT_EQ(At(*plain, 3).GetWidth(), 0);
  EXPECT_EQ(At(*plain, 4), cl_WinCoordinates(24, 0, 8, 12));
}

TEST_F(LabelTest, ATabDirectiveSetsTheNextCharacterAtItsStop) {
  // The group "spaced" adds 2 pixels after every character.
  cl_SmartPointer<cl_WinLabel> label = Label(200, 20, u"x\t10,5;y", "spaced");
  ASSERT_EQ(label->GetChars().size(), 3u);  // the directive has no records
  EXPECT_EQ(label->GetChars()[1].m_Code, 9);
  // "x" takes 8 pixels and 2 of spacing, so the tab starts at 10; its width of 40 fills the line
  // up to the stop at 50. The spacing follows the tab too, which puts "y" at 52.
  EXPECT_EQ(At(*label, 1), cl_WinCoordinates(10, 0, 40, 0));
  EXPECT_EQ(At(*label, 2).GetX(), 50 + 2);
  // A position counts in the source text, not in the records: "y" is the third record but the
  // eighth character, because the directive's characters are counted.
  EXPECT_EQ(label->GetChars()[2].m_Position, 7);
}

TEST_F(LabelTest, PasswordModeDrawsAsterisksAndNoHyphens) {
  cl_SmartPointer<cl_WinLabel> label = Label(100, 40, u"ab\ncd~", "test8x12");
  label->SetPasswordMode(true);
  m_pManager->Draw();
  std::vector<int> glyphs;
  for (std::size_t i = 0; i < label->GetChars().size(); ++i) glyphs.push_back(GlyphOf(*label, i));
  // Letters become asterisks, the newline keeps a glyph of its own and the tilde has none. The
  // newline still breaks the line although line feed is off, so "d" stands on the second line. The
  // text itself is untouched.
  EXPECT_EQ(glyphs, (std::vector<int>{'*', '*', 13, '*', '*', -1}));
  EXPECT_EQ(At(*label, 4), cl_WinCoordinates(8, 12, 8, 12));
  EXPECT_EQ(label->GetText(), u"ab\ncd~");
}

TEST_F(LabelTest, CutsShortenTheTextToWhatIsShown) {
  cl_SmartPointer<cl_WinLabel> label = Label(100, 20, u"", "test8x12");
  label->SetMaxCharWidth(20);
  label->SetText(u"abcdef", false);
  m_pManager->Draw();
  // Two characters take 16 of the 20 pixels and a third would end at 24. The cut reaches the
  // stored text as well, so GetText no longer returns what was set.
  EXPECT_EQ(label->GetChars().size(), 2u);
  EXPECT_EQ(label->GetText(), u"ab");
  // With resize at change the width is the limit, however short the text.
  label->SetResizeAtChange(true);
  label->SetText(u"a", false);
  m_pManager->Draw();
  EXPECT_EQ(label->GetClientAreaShape().GetWidth(), 20);

  cl_SmartPointer<cl_WinLabel> area = Label(20, 100, u"", "test8x12", true);
  area->UseTextArea(true);
  area->SetTextAreaDimension(20, 30);
  area->SetText(u"ab cd ef", false);
  m_pManager->Draw();
  // Each pair of letters fills a line of 20. Two lines take 24 pixels and a third would end at 36,
  // beyond the 30 allowed. The space that would start the third line goes with it, leaving five
  // records.
  EXPECT_EQ(area->GetChars().size(), 5u);  // the third line passes the area's bottom
  EXPECT_EQ(area->GetText(), u"ab cd");
}

TEST_F(LabelTest, AnEmptyTextTakesTheRecordsAway) {
  cl_SmartPointer<cl_WinLabel> label = Label(100, 40, u"abc", "test8x12");
  label->SetResizeAtChange(true);
  label->SetText(u"", false);
  m_pManager->Draw();
  EXPECT_TRUE(label->GetChars().empty());
  EXPECT_EQ(label->GetClientAreaShape().GetWidth(), 0);
  // An empty text without line feed keeps the height of one line, 12; with line feed, below, the
  // height falls to 0.
  EXPECT_EQ(label->GetClientAreaShape().GetHeight(), 12);
  label->UseLineFeed(true);
  // A text is put in between so that the label is laid out with content again before it is emptied
  // a second time.
  label->SetText(u"x", false);
  m_pManager->Draw();
  label->SetText(u"", false);
  m_pManager->Draw();
  EXPECT_EQ(label->GetClientAreaShape().GetHeight(), 0);
}

TEST_F(LabelTest, LinesAreAlignedInTheClientArea) {
  cl_SmartPointer<cl_WinLabel> label = Label(100, 40, u"ab", "test8x12");
  label->SetAlignment(EN_ALIGN_RIGHT, EN_ALIGN_BOTTOM);
  m_pManager->Draw();
  // "ab" is 16 wide and 12 high in an area of 100 by 40: right and bottom give 100 - 16 = 84 and
  // 40 - 12 = 28, and centring halves both to 42 and 14.
  EXPECT_EQ(At(*label, 0), cl_WinCoordinates(84, 28, 8, 12));
  label->SetAlignment(EN_ALIGN_CENTER, EN_ALIGN_CENTER);
  m_pManager->Draw();
  EXPECT_EQ(At(*label, 0), cl_WinCoordinates(42, 14, 8, 12));
}

// Spaces from a damaged layout may be as large as int allows: the characters then stand at its
// end instead of wrapping round to the left or above the first.
TEST_F(LabelTest, HugeSpacesEndAtTheLimitOfInt) {
  int const most = std::numeric_limits<int>::max();
  cl_SmartPointer<cl_WinLabel> label = Label(100, 40, u"abc\nd", "test8x12");
  label->SetValueInt("CHARSPACE", most);
  label->SetValueInt("LINESPACE", most);
  m_pManager->Draw();
  ASSERT_EQ(label->GetChars().size(), 5u);
  EXPECT_EQ(At(*label, 0), cl_WinCoordinates(0, 0, 8, 12));
  // "b" would stand at 8 plus the largest int, so it is held at that limit, and "c", with nothing
  // left to add, shares its place. The second line is held the same way in height.
  EXPECT_EQ(At(*label, 1), cl_WinCoordinates(most, 0, 8, 12));
  EXPECT_EQ(At(*label, 2), cl_WinCoordinates(most, 0, 8, 12));
  EXPECT_EQ(At(*label, 4).GetY(), most);
}

TEST_F(LabelTest, PicturesStayWhiteAndAPositionKeepsItsFirstColour) {
  // The escape takes exactly four digits, so "b" is a letter of its own: the picture is record 1,
  // "d" is record 4 and "e" is record 5.
  cl_SmartPointer<cl_WinLabel> label = Label(200, 20, u"a\u07d0bcdefg", "test8x12");
  label->SetFontColor(255, 0, 0, 128);
  m_pManager->Draw();
  EXPECT_EQ(label->GetChars()[0].m_Color, cl_WinColor(255, 0, 0, 128));
  // The picture takes neither the font colour nor its alpha of 128, while the letter before it
  // takes both.
  EXPECT_EQ(label->GetChars()[1].m_Color, cl_WinColor(255, 255, 255, 255));
  cl_WinColor const first(0, 255, 0, 255), second(0, 0, 255, 255);
  label->SetFontColor(5, first);
  // A second colour for the same position does not replace the first; ClearFontColors has to come
  // before a position can change.
  label->SetFontColor(5, second);
  label->SetFontColor(-1, cl_WinColor());  // forces a colour pass
  label->SetFontColor(0, 0, 255, 200);
  m_pManager->Draw();
  // Record 4 has no colour of its own and is expected white here, not in the font colour just set.
  // Once the position colours are cleared, record 5 follows the font colour again.
  EXPECT_EQ(label->GetChars()[4].m_Color, cl_WinColor(255, 255, 255, 255));
  EXPECT_EQ(label->GetChars()[5].m_Color, first);
  label->ClearFontColors();
  label->SetFontColor(0, 0, 0, 255);
  m_pManager->Draw();
  EXPECT_EQ(label->GetChars()[5].m_Color, cl_WinColor(0, 0, 0, 255));
}

TEST_F(LabelTest, TextIsEditedAroundTheInputPosition) {
  cl_SmartPointer<cl_WinLabel> label = Label(200, 20, u"abcde", "test8x12");
  // The offset counts back from the end of the text: 0 is behind the last character, and -2 in
  // "abcde" lies between "c" and "d", which is where the X goes in.
  label->SetCursorOffset(-2);
  label->AttachText(u"X", false, true);
  EXPECT_EQ(label->GetText(), u"abcXde");
  label->RemoveLast(1, true);
  EXPECT_EQ(label->GetText(), u"abcde");
  label->RemoveNext(1);
  EXPECT_EQ(label->GetText(), u"abce");
  // Removing the "d" behind the position leaves one character after it, so the offset shrinks from
  // -2 to -1.
  EXPECT_EQ(label->GetCursorOffset(), -1);
  m_pManager->Draw();
  label->SetCursorOffset(5);
  // The offset is held between 0 and minus the length of the text: 5 becomes 0, and -99 becomes -4
  // for the four characters of "abce".
  EXPECT_EQ(label->GetCursorOffset(), 0);
  label->SetCursorOffset(-99);
  EXPECT_EQ(label->GetCursorOffset(), -4);
  // Counts beyond the text are held to it.
  label->SetCursorOffset(-2);
  // Only "c" and "e" lie behind the position, so ten removes two and the position is at the end.
  // RemoveLast then takes the two in front of it.
  label->RemoveNext(10);
  EXPECT_EQ(label->GetText(), u"ab");
  EXPECT_EQ(label->GetCursorOffset(), 0);
  label->RemoveLast(10, false);
  EXPECT_EQ(label->GetText(), u"");
  label->RemoveLast(1, true);
  EXPECT_TRUE(label->IsTextChanged());
}

// A label written with the class version `version` and read back.
cl_SmartPointer<cl_WinLabel> RoundTrip(cl_WinLabel& label, unsigned version) {
  // The class version is shared by all labels. It is changed only while writing and put back
  // before reading, so the current loader meets an old record and later tests write the current
  // one.
  unsigned const current = cl_WinLabel::m_cs.m_ClassVersion;
  cl_WinLabel::m_cs.m_ClassVersion = version;
  services::cl_MemStream memory;
  kernel::cl_SerializeStream out;
  out.AddSerializeable(label);
  EXPECT_TRUE(out.Save(memory));
  cl_WinLabel::m_cs.m_ClassVersion = current;
  // Writing left the stream at its end; reading has to start from the beginning.
  memory.Seek(0);
  kernel::cl_SerializeStream in;
  EXPECT_TRUE(in.Load(memory));
  // The cast gives null if no label came back, so callers check the result before using it.
  return ::yarvo::DynamicCast<cl_WinLabel>(in.GetSerializeable(0));
}

TEST_F(LabelTest, RecordsOfEachVersionLoadWhatTheyHold) {
  cl_SmartPointer<cl_WinLabel> label(new cl_WinLabel(0, 0, 50, 20));
  label->SetText(u"ABC", false);
  label->SetAlignment(EN_ALIGN_RIGHT, EN_ALIGN_CENTER);
  label->UseLineFeed(true);
  // The values differ from the defaults, so a field that the record does not hold shows up:
  // version 0 gives a fixed width of 0 instead of 33.
  label->SetFixedWidth(33);
  label->SetFontColor(1, 2, 3, 4);
  label->SetPasswordMode(true);
  label->SetTextAreaDimension(7, 9);
  struct st_Case {
    unsigned m_Version;
    int m_FixedWidth;
    bool m_Password;
  };
  // The fixed width is held by the records of versions 2 and 3, the password mode only by that of
  // version 3. Alignment, colour and text area come back from all three.
  for (st_Case const c : {st_Case{0, 0, false}, st_Case{2, 33, false}, st_Case{3, 33, true}}) {
    cl_SmartPointer<cl_WinLabel> loaded = RoundTrip(*label, c.m_Version);
    ASSERT_TRUE(loaded) << c.m_Version;
    EXPECT_EQ(loaded->GetHorizontalAlignment(), EN_ALIGN_RIGHT);
    EXPECT_EQ(loaded->GetFontColor(), cl_WinColor(1, 2, 3, 4));
    EXPECT_EQ(loaded->GetTextArea().GetWidth(), 7);
    EXPECT_EQ(loaded->GetFixedWidth(), c.m_FixedWidth) << c.m_Version;
    EXPECT_EQ(loaded->GetPasswordMode(), c.m_Password) << c.m_Version;
  }
}

TEST_F(LabelTest, ALoadedTextIsLookedUpAsItsFirstVariant) {
  cl_SmartPointer<cl_WinLabel> label(new cl_WinLabel(0, 0, 50, 20));
  label->SetText(u"ABC", false);
  cl_SmartPointer<cl_WinLabel> loaded = RoundTrip(*label, cl_WinLabel::m_cs.m_ClassVersion);
  ASSERT_TRUE(loaded);
  // Without texts the text system shows the source it was asked for.
  EXPECT_EQ(loaded->GetText(), u"ABC_+0");
}

TEST_F(LabelTest, APasswordNeverLeavesTheLabel) {
  cl_SmartPointer<cl_WinLabel> label(new cl_WinLabel(0, 0, 50, 20));
  label->SetValueString("TEXT", "secret");
  label->SetPasswordMode(true);
  services::cl_MemStream memory;
  kernel::cl_SerializeStream out;
  out.AddSerializeable(*label);
  ASSERT_TRUE(out.Save(memory));
  // Saving keeps the password out of the stream but must leave it in the label itself.
  EXPECT_EQ(label->GetText(), u"secret");
  std::vector<unsigned char> const bytes(memory.GetData(), memory.GetData() + memory.GetSize());
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("secret"), std::string::npos);
  std::u16string const wide = u"secret";
  // The text was set from narrow characters but is kept in 16-bit ones, so the stream is searched
  // for both byte forms.
  std::string const wideBytes(reinterpret_cast<char const*>(wide.data()), wide.size() * 2);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find(wideBytes), std::string::npos);

  services::cl_LogCapture log;
  services::cl_LogSystem::GetInstance()->Attach(&log);
  // Built by hand because Label() draws the text at once, before password mode could be switched
  // on. Eight characters on a line of 20 pixels force the line feed error, which may be logged but
  // must not quote the text.
  cl_SmartPointer<cl_WinLabel> narrow(new cl_WinLabel(10, 10, 20, 60));
  narrow->SetFont(kernel::cl_String("test8x12"));
  narrow->SetPasswordMode(true);
  narrow->UseLineFeed(true);
  narrow->Show();
  m_pManager->Register(*narrow, -1, 1);
  narrow->SetText(u"hunter22", false);
  m_pManager->Draw();
  services::cl_LogSystem::GetInstance()->Detach(&log);
  EXPECT_EQ(log.Count(services::EN_LOG_LEVEL_ERROR), 1);
  EXPECT_FALSE(log.Contains(services::EN_LOG_LEVEL_ERROR, "hunter"));
}

}  // namespace
}  // namespace guitest

namespace guitest {
namespace {

// The data pack's fonts, drawn from DejaVu Sans by the build, and its "Fonts" rows.
class DejaVuLabelTest : public GuiFixture {
 protected:
  // The base fixture comes first because it provides m_Root. The files have to be in place before
  // the table is imported and the managers are made anew.
  void SetUp() override {
    GuiFixture::SetUp();
    namespace fs = std::filesystem;
    fs::path const pack = ORVELII_DATA_PACK_DIR;
    // The fixture's own pictures lie in "textures/Hud"; the file system finds names case-blind.
    fs::create_directories(m_Root / "db");
    fs::copy(pack / "textures/hud/fonts", m_Root / "textures/Hud/fonts",
             fs::copy_options::recursive);
    fs::copy_file(pack / "textures/hud/Sets.dat", m_Root / "textures/Hud/Sets.dat");
    fs::copy_file(pack / "db/tables.dbt", m_Root / "db/tables.dbt");
    services::cl_Database* database = services::cl_Database::Create();
    ASSERT_TRUE(database->Import("db/tables.dbt"));
    kernel::cl_Core::GetInstance()->RegisterNode(*database, "\\Database", true);
    // Both managers may have been made before the pack was copied. Releasing them makes the next
    // GetInstance start afresh, with the pack's fonts and rows to be found.
    cl_WinFontManager::ReleaseInstance();
    cl_TextureManager::ReleaseInstance();
    ASSERT_TRUE(cl_TextureManager::GetInstance()->Init(true));
  }
  void TearDown() override {
    // The window manager is let go while the database still stands, and the base fixture ends
    // last.
    cl_WindowManager::ReleaseInstance();
    auto* core = kernel::cl_Core::GetInstance();
    // SetUp can stop at a failed assertion before the node is registered, so it is looked up
    // before it is removed.
    if (core->FindNode("\\Database")) core->UnregisterNode("\\Database");
    services::cl_Database::DestroyInstance();
    GuiFixture::TearDown();
  }

  // Pixels of a rectangle in yellow ink: red and green bright, blue dark.
  int InkIn(cl_WinCoordinates const& rect) const {
    int ink = 0;
    for (int y = rect.GetY(); y < rect.GetY() + rect.GetHeight(); ++y)
      for (int x = rect.GetX(); x < rect.GetX() + rect.GetWidth(); ++x) {
        auto const [r, g, b] = Pixel(x, y);
        if (r > 128 && g > 128 && b < 100) ++ink;
      }
    return ink;
  }
};

TEST_F(DejaVuLabelTest, GlyphsAreDrawnWhereTheLayoutPutThem) {
  cl_SmartPointer<cl_WinLabel> label(new cl_WinLabel(20, 30, 280, 60));
  ASSERT_TRUE(label->SetFont(kernel::cl_String("sylfaen")));
  label->SetColor(0, 0, 0, 255);  // a black background: only the glyphs show
  label->SetFontColor(255, 255, 0, 255);
  label->UseLineFeed(true);
  label->Show();
  m_pManager->Register(*label, -1, 1);
  label->SetText(u"Hello World\nOK", false);
  Frame();
  cl_WinCoordinates const client = label->GetClientAreaPosition();
  int right = 0, bottom = 0;
  for (auto const& record : label->GetChars()) {
    cl_WinCoordinates const& at = record.m_Coordinates;
    // The extent is taken before blanks are skipped, so it covers every record, including those
    // that draw nothing.
    right = std::max(right, at.GetX() + at.GetWidth());
    bottom = std::max(bottom, at.GetY() + at.GetHeight());
    if (!record.m_spGlyph || record.m_Code == ' ' || record.m_Code == '\n') continue;
    // Records count from the client area and pixels from the screen, so the client area's corner
    // is added.
    cl_WinCoordinates const onScreen(client.GetX() + at.GetX(), client.GetY() + at.GetY(),
                                     at.GetWidth(), at.GetHeight());
    EXPECT_GT(InkIn(onScreen), 0) << "character " << record.m_Position;
  }
  // "Hello World" takes records 0 to 10 and the newline 11, so record 12 is the "O".
  EXPECT_GT(label->GetChars()[12].m_Coordinates.GetY(), 0);  // "OK" on the second line
  // Nothing beside or below the text.
  EXPECT_EQ(InkIn(cl_WinCoordinates(client.GetX() + right + 1, client.GetY(), 40, bottom)), 0);
  EXPECT_EQ(InkIn(cl_WinCoordinates(client.GetX(), client.GetY() + bottom + 1, right, 10)), 0);
}

}  // namespace
}  // namespace guitest
