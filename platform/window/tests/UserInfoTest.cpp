/*
 * Checks where the layer finds the user's documents folder and what form the login name takes. The
 * fixture builds an empty home folder and points HOME at it, so the lookups read files the tests
 * wrote and not those of the account running them. Each documents test then writes a
 * user-dirs.dirs file, a Documents folder or both, and compares the path returned.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "WindowTestSupport.h"

namespace fs = std::filesystem;

namespace {

// A home folder of its own, with HOME and XDG_CONFIG_HOME pointing into it.
class UserInfoTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    m_Home = fs::temp_directory_path() / ("orvelii-home-" + std::to_string(getpid()));
    // Clears what an earlier process with the same id may have left; a stale Documents folder
    // would change the fallback results.
    fs::remove_all(m_Home);
    fs::create_directories(m_Home / ".config");
    m_OldHome = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", m_Home.c_str(), 1);
    // Unset, so the lookup goes to .config under the home folder; one test sets it to another
    // folder.
    unsetenv("XDG_CONFIG_HOME");
  }
  void TearDown() override {
    setenv("HOME", m_OldHome.c_str(), 1);
    fs::remove_all(m_Home);
    WindowTest::TearDown();
  }
  void WriteUserDirs(fs::path const& folder, std::string const& text) {
    fs::create_directories(folder);
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // lookup reads it, and each call replaces the former content.
    std::ofstream(folder / "user-dirs.dirs") << text;
  }
  fs::path m_Home;
  std::string m_OldHome;
};

TEST_F(UserInfoTest, DocumentsFolderFromUserDirs) {
  struct st_Case {
    char const* m_Line;
    bool m_DocumentsExists;
    bool m_Found;
    std::string m_Expected;  // relative to home unless absolute
  };
  // The accepted forms are returned without the folder having to exist: Papers is never created. A
  // refused form falls back to Documents when that exists, else nothing is found.
  st_Case const cases[] = {
      {"XDG_DOCUMENTS_DIR=\"$HOME/Papers\"", false, true, "Papers"},
      {"  XDG_DOCUMENTS_DIR=\"/srv/docs\"  ", false, true, "/srv/docs"},
      {"XDG_DOCUMENTS_DIR=\"$HOME\"", false, true, ""},
      {"XDG_DOCUMENTS_DIR=\"relative/docs\"", true, true, "Documents"},      // not a plain form
      {"XDG_DOCUMENTS_DIR=\"$HOME/$(rm -rf x)\"", true, true, "Documents"},  // no expansion, ever
      {"XDG_DOCUMENTS_DIR=$HOME/Unquoted", false, false, ""},
      {"# XDG_DOCUMENTS_DIR=\"$HOME/Commented\"", false, false, ""},
  };
  for (st_Case const& c : cases) {
    // A folder kept from an earlier row would turn the last two rows into successes.
    fs::remove_all(m_Home / "Documents");
    if (c.m_DocumentsExists) fs::create_directories(m_Home / "Documents");
    WriteUserDirs(m_Home / ".config",
                  std::string("XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n") + c.m_Line + "\n");
    std::string path;
    ASSERT_EQ(window::GetDocumentsDir(path), c.m_Found) << c.m_Line;
    if (!c.m_Found) continue;
    // Empty stands for the home folder itself and is handled apart, since joining an empty path
    // would add a trailing slash and spoil the comparison.
    std::string expected = c.m_Expected.empty()     ? m_Home.string()
                           : c.m_Expected[0] == '/' ? c.m_Expected
                                                    : (m_Home / c.m_Expected).string();
    EXPECT_EQ(path, expected) << c.m_Line;
  }
}

TEST_F(UserInfoTest, ConfigHomeAndFallbacks) {
  std::string path;
  EXPECT_FALSE(window::GetDocumentsDir(path));  // no user-dirs file, no Documents folder

  fs::create_directories(m_Home / "Documents");
  ASSERT_TRUE(window::GetDocumentsDir(path));
  EXPECT_EQ(path, (m_Home / "Documents").string());

  // Documents still exists here, so this also shows that the file's entry comes before the
  // fallback.
  WriteUserDirs(m_Home / "cfg", "XDG_DOCUMENTS_DIR=\"$HOME/FromConfigHome\"\n");
  setenv("XDG_CONFIG_HOME", (m_Home / "cfg").c_str(), 1);
  ASSERT_TRUE(window::GetDocumentsDir(path));
  EXPECT_EQ(path, (m_Home / "FromConfigHome").string());
}

TEST_F(UserInfoTest, UserNameIsPlainText) {
  std::string name;
  ASSERT_TRUE(window::GetUserName(name));
  ASSERT_FALSE(name.empty());
  EXPECT_LT(name.size(), 255u);
  EXPECT_EQ(
      name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.-"),
      std::string::npos);
}

}  // namespace
