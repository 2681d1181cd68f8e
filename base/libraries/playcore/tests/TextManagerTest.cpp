// Text files read into the text manager's keyed store: the key grammar, wide and narrow files with
// either line end, enciphered files written by tools/textcrypt, and names outside the data folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "kernel/Core.h"
#include "kernel/CoreNode.h"
#include "playcore/TextManager.h"
#include "playcore/TextResource.h"
#include "services/FileSystem.h"
#include "services/Log.h"
#include "services/ResourceManager.h"

using namespace yarvo::playcore;
using yarvo::cl_SmartPointer;
using yarvo::kernel::cl_CoreNode;
using yarvo::kernel::cl_String;
using yarvo::kernel::cl_UnicodeString;
namespace fs = std::filesystem;

namespace {

// SetUp stores this in the settings and the encode call hands it to textcrypt; both must use the
// same number or the enciphered file can't be read back.
constexpr int kSeed = 987654321;

// The menu of the grammar's example, with a user datum, a quoted word, a text over two lines, a
// ";" inside a quoted text, a comment, 8 spaces in place of a tab and a continuation line.
constexpr char const* kMenu[] = {
    "// the main menu",     "MENU",
    "\tFILE \"Open\";",     "        EDIT(ed) \"Change <this>\";",
    "\tVIEW \"Look; see\"", "\tHELP \"Read \"",
    "\t \"more\" ;",        "  TOP \"four spaces are level 0\";",
};

// Each test works in a data folder of its own process, with the file system singleton pointed at
// it and a settings tree that holds the seed. Tests in one process share the folder's name, so it
// is emptied before and after each of them.
class TextManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Data = fs::temp_directory_path() / ("orvelii-texts-" + std::to_string(getpid()));
    fs::remove_all(m_Data);
    fs::create_directories(m_Data / "texts");
    ASSERT_TRUE(yarvo::services::cl_FileSystem::GetInstance()->Init(m_Data.c_str(), m_Data.c_str(),
                                                                    m_Data.c_str()));
    m_spSettings = new cl_CoreNode("Settings");
    m_spGui = new cl_CoreNode("GUI");
    m_spSettings->AddChild(*m_spGui);
    m_spGui->SetValueInt("TextResourceSeed", kSeed);
    yarvo::kernel::cl_Core::GetInstance()->RegisterNode(*m_spSettings, "\\Settings");
    // The log system is given the address of a fixture member, so TearDown has to detach it before
    // the fixture is destroyed.
    yarvo::services::cl_LogSystem::GetInstance()->Attach(&m_Log);
    ASSERT_TRUE(m_Texts.Init(".txt"));
  }
  void TearDown() override {
    yarvo::services::cl_LogSystem::GetInstance()->Detach(&m_Log);
    yarvo::kernel::cl_Core::GetInstance()->UnregisterNode("\\Settings");
    // m_Texts is a member and is destroyed after TearDown, so its destructor runs when both
    // singletons are already gone.
    yarvo::services::cl_ResourceManager::DestroyInstance();
    yarvo::services::cl_FileSystem::DestroyInstance();
    fs::remove_all(m_Data);
  }

  // The name is relative to the data folder, and its directory must exist. Binary mode keeps line
  // ends and zero bytes as given, and the temporary stream closes at the end of the statement, so
  // the bytes are on disk before a test reads them.
  void Write(std::string const& name, std::string const& bytes) {
    std::ofstream(m_Data / name, std::ios::binary) << bytes;
  }
  // The lines joined by `end`; as UTF-16 behind a byte-order mark when `wide`.
  static std::string File(bool wide, char const* end) {
    std::string text;
    for (char const* line : kMenu) text += std::string(line) + end;
    if (!wide) return text;
    std::string bytes = "\xFF\xFE";
    // A zero byte after each character makes little-endian UTF-16, matching the mark FF FE. This
    // holds only while kMenu is plain ASCII.
    for (char c : text) bytes += std::string{c, '\0'};
    return bytes;
  }
  // Keys that aren't found are left out of the map, so a lost entry shows as a difference. Entries
  // under other keys go unnoticed here; GetTextCount has to catch those.
  std::map<std::string, std::string> Entries(cl_TextManager& texts) {
    std::map<std::string, std::string> found;
    for (char const* key : {"menufile", "menuedit", "menuview", "menuhelp", "top"}) {
      cl_UnicodeString text;
      if (texts.GetText(key, text)) found[key] = text.ToUtf8().GetBuffer();
    }
    return found;
  }
  // Returns the tool's exit code, or -1 if it did not exit normally. The arguments reach the shell
  // unchanged, so callers must quote their paths.
  int RunTextCrypt(std::string const& arguments) {
    std::string const command =
        std::string("'") + ORVELII_TEXTCRYPT + "' " + arguments + " 2>/dev/null";
    int const status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path m_Data;
  cl_TextManager m_Texts;
  cl_SmartPointer<cl_CoreNode> m_spSettings, m_spGui;
  yarvo::services::cl_LogCapture m_Log;
};

TEST_F(TextManagerTest, WideAndNarrowFilesWithEitherLineEndGiveTheSameEntries) {
  // A key joins the names of its levels in lower case: FILE one tab below MENU gives "menufile",
  // while TOP at level 0 stands alone. Angle brackets become double quotes, and HELP's two quoted
  // parts join into one text.
  std::map<std::string, std::string> const expected = {
      {"menufile", "Open"},      {"menuedit", "Change \"this\""},    {"menuview", "Look; see"},
      {"menuhelp", "Read more"}, {"top", "four spaces are level 0"},
  };
  struct {
    char const* name;
    bool wide;
    char const* end;
  } const files[] = {{"texts/narrow_crlf.txt", false, "\r\n"},
                     {"texts/narrow_lf.txt", false, "\n"},
                     {"texts/wide_crlf.txt", true, "\r\n"},
                     {"texts/wide_lf.txt", true, "\n"}};
  for (auto const& file : files) {
    Write(file.name, File(file.wide, file.end));
    // A fresh manager for each file: the first definition of a key stays, so a shared one would go
    // on showing the first file's entries.
    cl_TextManager texts;
    ASSERT_TRUE(texts.AddFileToDataBase(file.name)) << file.name;
    EXPECT_EQ(Entries(texts), expected) << file.name;
    EXPECT_EQ(texts.GetTextCount(), 5) << file.name;
    cl_String data;
    // The "ed" in brackets after EDIT is the user datum and takes no part in the key.
    EXPECT_TRUE(texts.GetUserData("MenuEdit", data));
    EXPECT_STREQ(data.GetBuffer(), "ed");
  }
}

TEST_F(TextManagerTest, LookUpsLowerTheKey) {
  EXPECT_TRUE(m_Texts.AddText("Menu.File", "", u"Open"));
  EXPECT_FALSE(m_Texts.AddText("MENU.FILE", "", u"Second")) << "the first definition stays";
  EXPECT_TRUE(m_Texts.HasText("MENU.File"));
  EXPECT_TRUE(m_Texts.HasTextScript("menu.file"));
  EXPECT_EQ(m_Texts.GetTextLength("Menu.File"), 4);
  cl_UnicodeString text;
  EXPECT_FALSE(m_Texts.GetText("Menu.Absent", text));
  // The text is filled in although the call returns false, and with the caller's capitals, not the
  // lowered key.
  EXPECT_EQ(text.ToUtf8(), cl_String("Menu.Absent")) << "an absent key shows as given";
  // Starting with a non-empty string tells clearing the output apart from leaving it untouched.
  cl_String data("stale");
  EXPECT_FALSE(m_Texts.GetUserData("absent", data));
  EXPECT_TRUE(data.IsEmpty());
  EXPECT_TRUE(m_Texts.RemoveText("MENU.FILE"));
  EXPECT_FALSE(m_Texts.HasText("menu.file"));
  EXPECT_FALSE(m_Texts.PlayLocalizedSample("menu.file")) << "no sound engine";
}

TEST_F(TextManagerTest, EncipheredFilesNeedTheSeedAndTheirChecksum) {
  Write("plain.txt", File(true, "\r\n"));
  std::string const plain = (m_Data / "plain.txt").string();
  std::string const secret = (m_Data / "texts/secret.txt").string();
  ASSERT_EQ(
      RunTextCrypt("encode --seed " + std::to_string(kSeed) + " '" + plain + "' '" + secret + "'"),
      0);
  ASSERT_TRUE(m_Texts.AddFileToDataBase("texts/secret.txt"));
  EXPECT_EQ(Entries(m_Texts).size(), 5u);

  // A byte of the enciphered text changed: the checksum fails and nothing is read.
  std::string bytes;
  {
    std::ifstream in(secret, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Flipping one bit always changes the byte and keeps the file's length, so only the content
  // differs from the file that loaded above.
  bytes[20] = static_cast<char>(bytes[20] ^ 0x40);
  Write("texts/damaged.txt", bytes);
  cl_TextManager damaged;
  EXPECT_FALSE(damaged.AddFileToDataBase("texts/damaged.txt"));
  EXPECT_EQ(damaged.GetTextCount(), 0);

  // Without the setting an enciphered file is refused, and the seed is never logged.
  m_spGui->RemoveProperty("TextResourceSeed");
  // m_Texts already holds these entries, so a new manager is needed to show that nothing loads
  // without the seed.
  cl_TextManager unseeded;
  EXPECT_FALSE(unseeded.AddFileToDataBase("texts/secret.txt"));
  EXPECT_TRUE(
      m_Log.Contains(yarvo::services::EN_LOG_LEVEL_WARNING, "GUI/TextResourceSeed is missing"));
  // The capture has been attached since SetUp, so this also covers the loads that succeeded with
  // the seed.
  for (auto const& record : m_Log.GetRecords())
    EXPECT_EQ(record.m_Text.find(std::to_string(kSeed)), std::string::npos) << record.m_Text;

  // Only enciphered files: a plain one reads as empty.
  m_spGui->SetValueInt("TextResourceSeed", kSeed);
  Write("texts/plain.txt", File(false, "\n"));
  cl_TextManager strict;
  strict.SetForceUseOnlyCryptedTexts(true);
  EXPECT_FALSE(strict.AddFileToDataBase("texts/plain.txt"));
  // The seed is back and this file still loads, so the plain one was refused for not being
  // enciphered.
  EXPECT_TRUE(strict.AddFileToDataBase("texts/secret.txt"));
}

TEST_F(TextManagerTest, FaultyFilesAndNames) {
  // B lacks its closing ";", which costs only that entry: the load still succeeds and A is kept.
  Write("texts/pending.txt", "A \"done\";\r\nB \"never completed\"\r\n");
  EXPECT_TRUE(m_Texts.AddFileToDataBase("texts/pending.txt"));
  EXPECT_TRUE(m_Texts.HasText("a"));
  EXPECT_FALSE(m_Texts.HasText("b"));
  EXPECT_TRUE(m_Log.Contains(yarvo::services::EN_LOG_LEVEL_WARNING, "no \";\" completes"));

  // The explicit length of 22 is needed because the literal contains zero bytes; without it the
  // string would end after FF FE and "Q". The pairs 19 20 and 13 20 are U+2019 and U+2013 with the
  // low byte first.
  Write("texts/quote.txt", std::string("\xFF\xFEQ\0 \0\"\0x\0\x19\x20y\0\x13\x20z\0\"\0;\0", 22));
  EXPECT_TRUE(m_Texts.AddFileToDataBase("texts/quote.txt"));
  cl_UnicodeString text;
  EXPECT_TRUE(m_Texts.GetText("q", text));
  EXPECT_EQ(text.ToUtf8(), cl_String("x'y-z")) << "wide files read U+2019 and U+2013 as ' and -";

  // This entry is well formed, so its content gives no reason for a refusal; the name lacks the
  // ".txt" passed to Init.
  Write("texts/notes.md", "A \"x\";");
  Write("texts/empty.txt", "");
  for (char const* name :
       {"texts/notes.md", "texts/missing.txt", "texts/empty.txt", "../outside.txt",
        "/etc/hostname.txt", "texts/../../outside.txt", "c:/x.txt"}) {
    EXPECT_FALSE(m_Texts.AddFileToDataBase(name)) << name;
  }
  // A file that doesn't exist fails too, so the return values alone can't show that a name was
  // refused for leading outside the folder. "texts/../../outside.txt" does so by climbing one
  // level more than it descends.
  EXPECT_TRUE(
      m_Log.Contains(yarvo::services::EN_LOG_LEVEL_ERROR, "not a name inside the data folder"));
}

}  // namespace
