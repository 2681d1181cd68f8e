// Settings files: the line syntax with its typed values, merging loads, copying onto core
// nodes, and saves that read back to the same typed values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "kernel/Core.h"
#include "kernel/CoreNode.h"
#include "kernel/Property.h"
#include "kernel/String.h"
#include "services/FileSystem.h"
#include "services/IniFile.h"
#include "services/Log.h"

using namespace yarvo;
using namespace yarvo::services;
using namespace yarvo::services::testing;
using kernel::cl_CoreNode;
using kernel::cl_String;
namespace fs = std::filesystem;

namespace {

// The check inside is an EXPECT because a gtest ASSERT returns without a value and so cannot stand
// in a function that returns one; after a failed load the caller carries on with what was read.
// The name "test.ini" is the one the warnings quote, so the log checks below depend on it.
cl_IniFile FromText(std::string const& text) {
  cl_IniFile ini;
  EXPECT_TRUE(ini.LoadFromMemory(reinterpret_cast<unsigned char const*>(text.data()),
                                 static_cast<int>(text.size()), "test.ini"));
  return ini;
}

// Any typed value can be read as text: Speed gives "007", not "7". The marker "<absent>" keeps a
// missing key apart from a key whose value is empty, such as Empty, which gives "".
std::string Text(cl_IniFile const& ini, char const* section, char const* key) {
  cl_String value;
  return ini.GetValue(section, key, value) ? std::string(value) : std::string("<absent>");
}

// One file of every kind of line; each case below is looked up in it.
std::vector<std::string> const kLines = {
    "; a comment",
    "   # another comment, indented",
    "orphan = 1",
    "[Game]",
    "Speed = 007",
    "Code = \"007\"",
    "Negative = -42",
    "Plus = +3",
    "Big = 2147483647",
    "TooBig = 2147483648",
    "Ratio = 1.5",
    "Point = 5.",
    "Leading = .25",
    "Exponent = -2.5e3",
    "NoPoint = 1e5",
    "Words =   two words  ",
    "Spaced = \"  kept  \"",
    "Escaped = \"say \\\"hi\\\" \\\\ done\"",
    "Semicolon = a;b",
    "Hash = #not a comment",
    "Empty =",
    "Equals = a=b",
    "Unclosed = \"open",
    "Trailing = \"x\" y",
    "bad key = 1",
    "no equals sign here",
    "  [ GFX ]  ",
    "ScreenWidth=800",
    "screenwidth = 1024",
    "[Bad Section]",
    "Lost = 1",
    "[gfx]",
    "FullScreen = 1",
    "[NETWORK]",
    std::string("Long = ") + std::string(5000, 'x'),
    "After = ok",
};

// For a key that must not exist, type is EN_INI_NONE and text has to be the very marker that Text
// returns.
struct st_Case {
  char const* section;
  char const* key;
  cl_IniFile::en_ValueType type;
  char const* text;
};

// The rows stand on both sides of each typing rule. 2147483647 is the largest 32-bit int and one
// more turns to text; -2.5e3 has a point and is a float, while 1e5 has none and stays text.
// Several names are spelled in another case than in kLines, so the lookups also prove that case
// does not matter.
st_Case const kCases[] = {
    {"game", "SPEED", cl_IniFile::EN_INI_INT, "007"},
    {"Game", "Code", cl_IniFile::EN_INI_TEXT, "007"},
    {"Game", "Negative", cl_IniFile::EN_INI_INT, "-42"},
    {"Game", "Plus", cl_IniFile::EN_INI_INT, "+3"},
    {"Game", "Big", cl_IniFile::EN_INI_INT, "2147483647"},
    {"Game", "TooBig", cl_IniFile::EN_INI_TEXT, "2147483648"},
    {"Game", "Ratio", cl_IniFile::EN_INI_FLOAT, "1.5"},
    {"Game", "Point", cl_IniFile::EN_INI_FLOAT, "5."},
    {"Game", "Leading", cl_IniFile::EN_INI_FLOAT, ".25"},
    {"Game", "Exponent", cl_IniFile::EN_INI_FLOAT, "-2.5e3"},
    {"Game", "NoPoint", cl_IniFile::EN_INI_TEXT, "1e5"},
    {"Game", "Words", cl_IniFile::EN_INI_TEXT, "two words"},
    {"Game", "Spaced", cl_IniFile::EN_INI_TEXT, "  kept  "},
    {"Game", "Escaped", cl_IniFile::EN_INI_TEXT, "say \"hi\" \\ done"},
    {"Game", "Semicolon", cl_IniFile::EN_INI_TEXT, "a;b"},
    {"Game", "Hash", cl_IniFile::EN_INI_TEXT, "#not a comment"},
    {"Game", "Empty", cl_IniFile::EN_INI_TEXT, ""},
    {"Game", "Equals", cl_IniFile::EN_INI_TEXT, "a=b"},
    {"Game", "Unclosed", cl_IniFile::EN_INI_NONE, "<absent>"},
    {"Game", "Trailing", cl_IniFile::EN_INI_NONE, "<absent>"},
    {"Game", "orphan", cl_IniFile::EN_INI_NONE, "<absent>"},
    {"GFX", "ScreenWidth", cl_IniFile::EN_INI_INT, "1024"},  // the last duplicate wins
    {"GFX", "FullScreen", cl_IniFile::EN_INI_INT, "1"},      // [gfx] is [GFX]
    {"Bad Section", "Lost", cl_IniFile::EN_INI_NONE, "<absent>"},
    {"Network", "Long", cl_IniFile::EN_INI_NONE, "<absent>"},
    {"Network", "After", cl_IniFile::EN_INI_TEXT, "ok"},
};

// The line end follows the last line too, which is why the "no final line end" variant has to cut
// one character off.
std::string Join(std::vector<std::string> const& lines, char const* end) {
  std::string text;
  for (std::string const& line : lines) text += line + end;
  return text;
}

}  // namespace

// The same lines must give the same sections, types, texts and line numbers in each variant. A
// "\r\n" therefore has to count as one line end, or the numbers in the warnings would shift.
TEST(IniSyntax, TableOfLinesWithEveryLineEnd) {
  struct st_Variant {
    char const* label;
    std::string text;
  } const variants[] = {
      {"LF", Join(kLines, "\n")},
      {"CRLF", Join(kLines, "\r\n")},
      {"BOM and CRLF", "\xEF\xBB\xBF" + Join(kLines, "\r\n")},
      {"no final line end", Join(kLines, "\n").substr(0, Join(kLines, "\n").size() - 1)},
  };
  for (st_Variant const& variant : variants) {
    SCOPED_TRACE(variant.label);
    // A new capture for each variant, made before the parse: the warnings come while loading, and
    // those of an earlier variant must not satisfy the checks of a later one.
    cl_LogCapture log;
    cl_IniFile ini = FromText(variant.text);
    // "[  GFX ]" and "[gfx]" count as one section, and the refused "[Bad Section]" adds none.
    EXPECT_EQ(ini.GetSectionCount(), 3) << "Game, GFX and NETWORK";
    for (st_Case const& c : kCases) {
      SCOPED_TRACE(std::string(c.section) + "/" + c.key);
      EXPECT_EQ(ini.GetType(c.section, c.key), c.type);
      EXPECT_EQ(Text(ini, c.section, c.key), c.text);
    }
    // Leading zeros do not make a number octal or text: "007" reads as 7. The float -2500 has an
    // exact binary form, so plain equality is enough.
    int i = 0;
    float f = 0;
    EXPECT_TRUE(ini.GetValue("Game", "Speed", i));
    EXPECT_EQ(i, 7);
    EXPECT_FALSE(ini.GetValue("Game", "Code", i)) << "quoted numbers stay text";
    EXPECT_TRUE(ini.GetValue("Game", "Exponent", f));
    EXPECT_EQ(f, -2500.0f);
    EXPECT_FALSE(ini.GetValue("Game", "Speed", f)) << "typed reads do not convert";

    // Every refused line is named by its number.
    EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_WARNING, "test.ini line 3: key before the first"));
    // The numbers are positions in kLines counted from 1, comment lines included: Unclosed is the
    // 23rd entry. A line inserted above it means changing these strings.
    EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_WARNING, "line 23: unclosed quotes"));
    EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_WARNING, "line 25: bad key name"));
    EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_WARNING, "line 26: no '='"));
    EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_WARNING, "line 30: bad section name"));
    // "Long = " and 5000 characters make 5007 bytes. The case for After shows that reading goes on
    // with the line behind an overlong one.
    EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_WARNING, "line 35: line longer than 4096"));
  }
}

// 4094 characters and the two of "K=" make 4096 bytes; the line end is not counted against the
// limit.
TEST(IniSyntax, ALineOfExactly4096BytesIsRead) {
  std::string value(4096 - std::strlen("K="), 'v');
  cl_IniFile ini = FromText("[S]\nK=" + value + "\n");
  EXPECT_EQ(Text(ini, "S", "K"), value);
}

// Carriage returns that only quotes can hold (the reader trims them from a value's ends) are
// written in quotes, so the text reads back the same.
TEST(IniSyntax, QuotedCarriageReturnsAtTheEndsSurviveWritingAndReading) {
  // Written without quotes, "\r 1" would lose its carriage return and space and come back as the
  // int 1, so its type is at stake as well as its text.
  for (char const* value : {"ends in CR\r", "\r 1"}) {
    cl_IniFile ini = FromText(std::string("[S]\r\nK = \"") + value + "\"\r\n");
    ASSERT_EQ(Text(ini, "S", "K"), value);
    std::string const text = ini.ToText();
    EXPECT_EQ(Text(FromText(text), "S", "K"), value);
    // Writing what was just read must give the same bytes, so repeated loads and saves do not let
    // a file drift.
    EXPECT_EQ(FromText(text).ToText(), text);
  }
}

TEST(IniSyntax, ManyBadLinesAreReportedAFewTimes) {
  cl_LogCapture log;
  FromText("[S]\n" + Join(std::vector<std::string>(1000, "bad line"), "\n"));
  // The bound includes the closing notice, which is itself a warning.
  EXPECT_LE(log.Count(EN_LOG_LEVEL_WARNING), 17);
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_WARNING, "more problems not shown"));
}

// A section takes a bounded number of keys: past it, new keys are skipped with one warning,
// while keys it already holds still change. Putting a full section onto a node that holds the
// same keys in other spellings replaces them one for one.
TEST(IniSyntax, ASectionHoldsABoundedNumberOfKeys) {
  int const bound = cl_IniFile::ms_MaxKeysPerSection;
  std::string text = "[Big]\n";
  auto key = [](int i) { return "Key" + std::to_string(i); };
  // A hundred keys more than fit, so Key0 up to Key(bound - 1) are held and the rest are skipped.
  for (int i = 0; i < bound + 100; ++i) text += key(i) + " = " + std::to_string(i) + "\n";
  // This line comes after the section is full and in another spelling, so it has to find the held
  // Key7 rather than count as a new key.
  text += "key7 = 70\n[Other]\nA = 1\n";
  cl_LogCapture log;
  cl_IniFile ini = FromText(text);
  // One warning stands for all hundred skipped keys.
  EXPECT_EQ(log.Count(EN_LOG_LEVEL_WARNING), 1);
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_WARNING, "too many keys"));
  EXPECT_EQ(Text(ini, "big", key(bound - 1).c_str()), std::to_string(bound - 1));
  EXPECT_EQ(ini.GetType("big", key(bound).c_str()), cl_IniFile::EN_INI_NONE);
  EXPECT_EQ(Text(ini, "big", "KEY7"), "70") << "a key it holds still changes";
  EXPECT_EQ(Text(ini, "other", "a"), "1") << "the next section starts afresh";

  cl_CoreNode node("Big");
  // Only the even keys are put on the node beforehand, in capitals and as strings. The transfer
  // must then replace half of them and add the other half; if KEY10 and Key10 were kept side by
  // side, the property count would exceed the bound.
  for (int i = 0; i < bound; i += 2) {
    node.SetValueString(("KEY" + std::to_string(i)).c_str(), "old");
  }
  ASSERT_TRUE(ini.MakeProperties(node, "Big"));
  EXPECT_EQ(node.GetPropertyCount(), bound);
  EXPECT_EQ(node.GetValueInt("KEY10"), 10) << "found under its old spelling";
  EXPECT_EQ(node.GetValueInt("Key11"), 11);
}

class IniFiles : public ::testing::Test {
 protected:
  // Two separate roots, data to read from and user to write to, let the tests tell which of them a
  // file came from or went to.
  void SetUp() override {
    m_Top = FreshFolder("orvelii-ini");
    fs::create_directories(m_Top / "data");
    fs::create_directories(m_Top / "user");
    ASSERT_TRUE(cl_FileSystem::GetInstance()->Init(
        (m_Top / "data").c_str(), (m_Top / "user").c_str(), (m_Top / "data").c_str()));
  }
  // The file system is one shared instance, so it is destroyed after each test and the next SetUp
  // starts with a new one instead of these roots.
  void TearDown() override {
    cl_FileSystem::DestroyInstance();
    fs::remove_all(m_Top);
  }
  fs::path m_Top;
};

TEST_F(IniFiles, SecondLoadMergesAndTheWriteRootComesFirst) {
  WriteFile(m_Top / "data/Config.ini",
            "[GFX]\nScreenWidth = 640\nBPP = 3\n[GAME]\nLanguage = english\n");
  // The second file differs in spelling and in type: the int 640 must become the float 1.5 under
  // the first spelling, ScreenWidth. The names passed to Load also differ in case from the files
  // on disk.
  WriteFile(m_Top / "data/configBob.ini", "[gfx]\nscreenwidth = 1.5\n[Sound]\nVolume = 7\n");
  cl_IniFile ini;
  EXPECT_TRUE(ini.Load("config.ini"));
  EXPECT_TRUE(ini.Load("configbob.ini"));
  // A file that is not there makes Load return false and leaves the values merged so far as they
  // were, which the checks below rely on.
  EXPECT_FALSE(ini.Load("configNobody.ini"));
  EXPECT_EQ(ini.GetType("GFX", "ScreenWidth"), cl_IniFile::EN_INI_FLOAT);
  EXPECT_EQ(Text(ini, "GFX", "BPP"), "3");
  EXPECT_EQ(Text(ini, "Game", "Language"), "english");
  EXPECT_EQ(Text(ini, "SOUND", "Volume"), "7");
  EXPECT_EQ(
      ini.ToText(),
      "[GFX]\nScreenWidth = 1.5\nBPP = 3\n\n[GAME]\nLanguage = english\n\n[Sound]\nVolume = 7\n")
      << "first spellings and insertion order are kept";

  // The user file hides the one in data as a whole; the two are not merged. A fresh object is used
  // so that BPP from the earlier loads cannot hide this.
  WriteFile(m_Top / "user/config.ini", "[GAME]\nLanguage = german\n");
  cl_IniFile user;
  EXPECT_TRUE(user.Load("config.ini"));
  EXPECT_EQ(Text(user, "GAME", "Language"), "german");
  EXPECT_EQ(Text(user, "GFX", "BPP"), "<absent>");
}

TEST_F(IniFiles, NamesStayInsideTheRootsAndLargeFilesAreRefused) {
  // The file really exists, so the two loads below are refused for where it lies and not because
  // it is missing.
  WriteFile(m_Top / "outside.ini", "[A]\nB = 1\n");
  cl_IniFile ini;
  EXPECT_FALSE(ini.Load("../outside.ini"));
  EXPECT_FALSE(ini.Load((m_Top / "outside.ini").c_str()));
  EXPECT_FALSE(ini.Save("../escaped.ini"));
  EXPECT_FALSE(fs::exists(m_Top / "escaped.ini"));

  // Comment lines are valid at any number, which leaves the size as the one ground for refusal.
  std::string big = "[A]\n";
  while (big.size() <= static_cast<std::size_t>(cl_IniFile::ms_MaxFileBytes)) big += "; padding\n";
  WriteFile(m_Top / "data/big.ini", big + "B = 1\n");
  cl_LogCapture log;
  EXPECT_FALSE(ini.Load("big.ini"));
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_WARNING, "big.ini refused"));
  // Nothing of a refused file is kept, not even the section at its start.
  EXPECT_EQ(ini.GetSectionCount(), 0);
}

TEST_F(IniFiles, SaveWritesAtomicallyAndReadsBackEqualTypedValues) {
  cl_IniFile ini;
  int const ints[] = {0, -1, 7, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
  // These are values that careless formatting would change: the sign of zero, the largest and the
  // smallest positive float, and 0.1, which has no exact binary form.
  float const floats[] = {5.0f,
                          -0.0f,
                          0.1f,
                          1e10f,
                          -2.5e-7f,
                          3.40282347e38f,
                          std::numeric_limits<float>::denorm_min(),
                          16777216.0f};
  // Most of these would change if written bare: "007" would turn into an int, " edge " would lose
  // its spaces. Others, such as "a;b", need no quotes.
  char const* const texts[] = {
      "007", "1.5",         "-3",  " edge ", "\"quoted", "a;b",       "back\\slash \"q\"",
      "",    "plain words", "1e5", ".",      "+",        "2147483648"};
  for (std::size_t i = 0; i < std::size(ints); ++i)
    ini.SetValue("Ints", ("I" + std::to_string(i)).c_str(), ints[i]);
  for (std::size_t i = 0; i < std::size(floats); ++i)
    ini.SetValue("Floats", ("F" + std::to_string(i)).c_str(), floats[i]);
  for (std::size_t i = 0; i < std::size(texts); ++i)
    ini.SetValue("Texts", ("T" + std::to_string(i)).c_str(), texts[i]);

  // The capture starts after the valid values, so the count of three below covers just the line
  // break, the NaN and the bad section name. It is checked before the save, which may add warnings
  // of its own.
  cl_LogCapture log;
  ini.SetValue("Texts", "Broken", "two\nlines");
  ini.SetValue("Floats", "NaN", std::nanf(""));
  ini.SetValue("Bad Name", "K", 1);
  EXPECT_EQ(log.Count(EN_LOG_LEVEL_WARNING), 3);
  EXPECT_EQ(ini.GetType("Texts", "Broken"), cl_IniFile::EN_INI_NONE);

  // The value alone fills a line, so with its key in front it is too long to be read back. Such a
  // key is left out with a warning, and the save as a whole still succeeds.
  std::string huge(cl_IniFile::ms_MaxLineBytes, 'x');
  ini.SetValue("Texts", "Huge", huge.c_str());

  // An older file is already there, so the save has to replace its content.
  WriteFile(m_Top / "user/Saved.ini", "old");
  ASSERT_TRUE(ini.Save("Saved.ini"));
  // No temporary file may stay behind, and the save goes to the user root, not to data.
  EXPECT_FALSE(fs::exists(m_Top / "user/Saved.ini.tmp"));
  EXPECT_FALSE(fs::exists(m_Top / "data/Saved.ini"));

  cl_IniFile back;
  ASSERT_TRUE(back.Load("Saved.ini"));
  for (std::size_t i = 0; i < std::size(ints); ++i) {
    int value = 0;
    EXPECT_TRUE(back.GetValue("Ints", ("I" + std::to_string(i)).c_str(), value));
    EXPECT_EQ(value, ints[i]);
  }
  for (std::size_t i = 0; i < std::size(floats); ++i) {
    // The start value 1 is not among the floats, so a read that left it untouched would be
    // noticed.
    float value = 1;
    EXPECT_TRUE(back.GetValue("Floats", ("F" + std::to_string(i)).c_str(), value)) << i;
    // The bytes are compared because == holds 0.0 and -0.0 to be equal and would miss a lost sign.
    EXPECT_EQ(std::memcmp(&value, &floats[i], sizeof value), 0) << floats[i];
  }
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    std::string key = "T" + std::to_string(i);
    EXPECT_EQ(back.GetType("Texts", key.c_str()), cl_IniFile::EN_INI_TEXT) << texts[i];
    EXPECT_EQ(Text(back, "Texts", key.c_str()), texts[i]);
  }
  EXPECT_EQ(back.GetType("Texts", "Huge"), cl_IniFile::EN_INI_NONE) << "its line was too long";
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_WARNING, "Huge not written"));
  std::string written = ReadText(m_Top / "user/Saved.ini");
  // Whole floats keep their point, also before an exponent: "5" would read back as an int and
  // "1e+10" as text.
  EXPECT_NE(written.find("F0 = 5.0\n"), std::string::npos);
  EXPECT_NE(written.find("F3 = 1.0e+10\n"), std::string::npos);
  EXPECT_NE(written.find("T0 = \"007\"\n"), std::string::npos);
  EXPECT_NE(written.find("T5 = a;b\n"), std::string::npos);
}

TEST_F(IniFiles, PropertiesOntoCoreNodesAndBack) {
  cl_IniFile ini = FromText(
      "[GFX]\nScreenWidth = 800\nGamma = 1.2\n[Game]\nNoMainWindow = 1\nTitle = \"007\"\n");
  cl_CoreNode settings("Settings");
  cl_SmartPointer<cl_CoreNode> gfx(new cl_CoreNode("gfx"));
  ASSERT_TRUE(settings.AddChild(*gfx));
  // Together with Gamma below, this gives the node values of the wrong type, so the count of two
  // properties later on proves replacement and not addition.
  gfx->SetValueString("screenwidth", "640");  // an older value under another spelling
  gfx->SetValueInt("Gamma", 1);

  ASSERT_TRUE(ini.MakeProperties(settings));
  // One child is the node added above, the other was made for [Game].
  EXPECT_EQ(settings.GetChildCnt(), 2) << "the existing section node was found case-blind";
  EXPECT_EQ(settings.FindChild("GFX"), gfx.Get());
  EXPECT_EQ(gfx->GetPropertyCount(), 2);
  kernel::cl_Property* width = gfx->GetProperty("screenwidth");
  ASSERT_NE(width, nullptr);
  EXPECT_TRUE(width->IsExactly<kernel::cl_IntProperty>()) << "the ini's type replaces the old";
  EXPECT_EQ(gfx->GetValueInt("screenwidth"), 800);
  EXPECT_FLOAT_EQ(gfx->GetValueFloat("Gamma"), 1.2f);
  cl_CoreNode* game = settings.FindChild("game");
  ASSERT_NE(game, nullptr);
  EXPECT_STREQ(game->GetName(), "Game");
  EXPECT_STREQ(game->GetValueString("Title"), "007");

  // A second file merges key by key.
  cl_IniFile user = FromText("[gfx]\nSCREENWIDTH = 1024\n");
  // This file names one key, and Gamma from the first must survive it.
  ASSERT_TRUE(user.MakeProperties(settings));
  EXPECT_EQ(gfx->GetValueInt("screenwidth"), 1024);
  EXPECT_EQ(gfx->GetPropertyCount(), 2);

  // One section onto a node of its own.
  cl_CoreNode gameObject("Game");
  // With a section named, its keys go straight onto the given node instead of onto a child. A
  // section the file does not hold makes the call return false.
  EXPECT_TRUE(ini.MakeProperties(gameObject, "GAME"));
  EXPECT_EQ(gameObject.GetValueInt("NoMainWindow"), 1);
  EXPECT_FALSE(ini.MakeProperties(gameObject, "Missing"));

  // And back: int, float and string properties form a section named after the node.
  cl_IniFile saved;
  // A blob has no form in a settings file; it is passed over without making GetProperties fail.
  gfx->SetValueBLOB("Blob", reinterpret_cast<unsigned char const*>("xy"), 2);
  EXPECT_TRUE(saved.GetProperties(*gfx));
  EXPECT_EQ(Text(saved, "gfx", "screenwidth"), "1024");
  EXPECT_EQ(saved.GetType("gfx", "Gamma"), cl_IniFile::EN_INI_FLOAT);
  EXPECT_EQ(saved.GetType("gfx", "Blob"), cl_IniFile::EN_INI_NONE);
  // A node without a name gives no section name, so the call is refused.
  cl_CoreNode unnamed;
  EXPECT_FALSE(saved.GetProperties(unnamed));
}

TEST(IniDataPack, DefaultSettingsReadWithoutAWarning) {
  // The write root is searched first, so an empty one makes sure that config.ini comes from the
  // data folder.
  fs::path user = FreshFolder("orvelii-ini-pack");
  ASSERT_TRUE(cl_FileSystem::GetInstance()->Init(ORVELII_SOURCE_DATA_DIR, user.c_str(),
                                                 ORVELII_SOURCE_DATA_DIR));
  cl_LogCapture log;
  cl_IniFile ini;
  ASSERT_TRUE(ini.Load("config.ini"));
  EXPECT_EQ(log.Count(EN_LOG_LEVEL_WARNING), 0);
  struct {
    char const* section;
    char const* key;
    cl_IniFile::en_ValueType type;
  } const keys[] = {
      {"GFX", "ScreenWidth", cl_IniFile::EN_INI_INT},
      {"GFX", "Gamma", cl_IniFile::EN_INI_FLOAT},
      {"GFX", "MipMapLODBias", cl_IniFile::EN_INI_FLOAT},
      {"GAME", "Language", cl_IniFile::EN_INI_TEXT},
      {"SFX", "NoSound", cl_IniFile::EN_INI_INT},
      {"DEBUG", "AID", cl_IniFile::EN_INI_INT},
      {"GUI", "TextResourceSeed", cl_IniFile::EN_INI_INT},
      {"NETWORK", "AsyncName", cl_IniFile::EN_INI_TEXT},
  };
  // Code that asks for a value by type gets nothing if the type differs, so a Gamma written as "1"
  // instead of "1.0" would fail here.
  for (auto const& k : keys) EXPECT_EQ(ini.GetType(k.section, k.key), k.type) << k.key;
  cl_FileSystem::DestroyInstance();
  fs::remove_all(user);
}

// Characters outside the kept set are dropped, not replaced: both bytes of each "ü" vanish, as
// does the space, giving "JrgenMller". Dots stay, but with the slashes gone "../../etc/passwd" is
// one plain name and no longer a path. A null name gives an empty result, like an empty one.
TEST(IniUserName, ReducedToSafeCharacters) {
  struct {
    char const* name;
    char const* reduced;
  } const cases[] = {
      {"Bob", "Bob"},
      {"anna.maria_k-2", "anna.maria_k-2"},
      {"../../etc/passwd", "....etcpasswd"},
      {"C:\\Users\\x", "CUsersx"},
      {"J\xC3\xBCrgen M\xC3\xBCller", "JrgenMller"},
      {"", ""},
      {nullptr, ""},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(cl_IniFile::ReduceUserName(c.name), c.reduced) << (c.name ? c.name : "(null)");
  }
}
