// Listings come in one order on every machine, merged over the roots and mount points; files
// are changed in the write root only, and a copy that fails leaves no file behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "kernel/String.h"
#include "TestFiles.h"
#include "services/FileSystem.h"

using namespace yarvo::services;
using yarvo::kernel::cl_String;
using namespace yarvo::services::testing;
namespace fs = std::filesystem;

namespace {

// Each test gets a fresh data root, a write root and a folder outside both. The file system is one
// shared instance, so it is set up and destroyed around each test.
class FileListing : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Top = FreshFolder("orvelii-listing");
    m_Data = m_Top / "data";
    m_User = m_Top / "user";
    fs::create_directories(m_Data);
    fs::create_directories(m_User);
    fs::create_directories(m_Top / "outside");
    m_Files = cl_FileSystem::GetInstance();
    ASSERT_TRUE(m_Files->Init(m_Data.c_str(), m_User.c_str(), m_Data.c_str()));
  }
  void TearDown() override {
    // Destroying the instance drops its roots, mount points and open listings, so the next test
    // starts from none of them. It goes before the folders it refers to.
    cl_FileSystem::DestroyInstance();
    fs::remove_all(m_Top);
  }

  // "name" for files, "name/" for folders.
  std::vector<std::string> List(char const* folder, int location = -1,
                                int flags = cl_FileSystem::EN_FIND_FILES |
                                            cl_FileSystem::EN_FIND_DIRS) {
    std::vector<std::string> names;
    cl_String name;
    int handle = m_Files->FindFirst(folder, name, location, flags);
    // A negative handle means the folder could not be listed, which is kept apart from an empty
    // folder: that one gives a valid handle with an empty name, and the result is an empty vector.
    if (handle < 0) return {"<none>"};
    if (!name.IsEmpty()) {
      do {
        // IsDirectory answers for the entry the handle stands on, so it must be asked before
        // FindNext moves on.
        names.push_back(std::string(name) + (m_Files->IsDirectory(handle) ? "/" : ""));
      } while (m_Files->FindNext(handle, name));
    }
    // An empty listing holds a handle too, and their number is limited, so it is closed on this
    // path as well.
    m_Files->FindClose(handle);
    return names;
  }

  fs::path m_Top, m_Data, m_User;
  cl_FileSystem* m_Files = nullptr;
};

TEST_F(FileListing, OrderIsByLowerCaseNameWhateverTheCreationOrder) {
  std::vector<std::string> const names = {"b.lua", "A.lua", "a_2.lua", "C.LUA", "a.lub"};
  for (std::string const& name : names) WriteFile(m_Data / "Scripts/AI" / name, "");
  // The same names are created in the opposite order in a second folder, so that the disk's own
  // order may differ between the two.
  for (auto it = names.rbegin(); it != names.rend(); ++it) WriteFile(m_Top / "other" / *it, "");
  // Compared in lower case, "a.lua" comes before "a.lub", and '.' sorts before '_', so "a_2.lua"
  // follows both. A plain byte comparison would put "C.LUA" before "a.lub".
  std::vector<std::string> const expected = {"A.lua", "a.lub", "a_2.lua", "b.lua", "C.LUA"};
  EXPECT_EQ(List("scripts\\ai"), expected);
  // The second folder takes the place of the first under the same path, and the listing must not
  // change.
  fs::rename(m_Data / "Scripts/AI", m_Top / "first");
  fs::rename(m_Top / "other", m_Data / "Scripts/AI");
  EXPECT_EQ(List("scripts\\ai"), expected);
}

TEST_F(FileListing, RootsMergeAndTheWriteRootWins) {
  WriteFile(m_Data / "Savegames/Game.wld", "");
  WriteFile(m_Data / "Savegames/Old.wld", "");
  WriteFile(m_Data / "Savegames/.hidden", "");
  WriteFile(m_Data / "Savegames/Sub/x", "");
  WriteFile(m_User / "savegames/GAME.wld", "");
  WriteFile(m_User / "savegames/new.wld", "");
  fs::create_directory_symlink(m_Top / "outside", m_Data / "Savegames/Escape");
  fs::create_symlink("Old.wld", m_Data / "Savegames/Link.wld");

  // Game.wld and GAME.wld are one name, listed once with the write root's spelling. The hidden
  // file and the link leading outside are left out, while a link that stays inside the root is
  // listed like a file.
  EXPECT_EQ(List("/Savegames"),
            (std::vector<std::string>{"GAME.wld", "Link.wld", "new.wld", "Old.wld", "Sub/"}));
  // Location 1 is the data root alone, so its own spelling Game.wld appears and new.wld does not.
  EXPECT_EQ(List("/Savegames", 1, cl_FileSystem::EN_FIND_FILES),
            (std::vector<std::string>{"Game.wld", "Link.wld", "Old.wld"}));
  EXPECT_EQ(List("Savegames", -1, cl_FileSystem::EN_FIND_DIRS), (std::vector<std::string>{"Sub/"}));
  // The count covers the merged files without folders: GAME.wld, Link.wld, new.wld and Old.wld
  // make 4.
  EXPECT_EQ(m_Files->GetFileCount("savegames"), 4);
  EXPECT_EQ(m_Files->GetFileCount("Missing"), 0);
  EXPECT_EQ(List("Missing"), (std::vector<std::string>{"<none>"}));
  EXPECT_EQ(List("../outside"), (std::vector<std::string>{"<none>"}));
  fs::create_directories(m_Data / "Empty");
  EXPECT_EQ(List("Empty"), (std::vector<std::string>{}));
}

TEST_F(FileListing, ListingsAreSnapshotsAndHandlesAreLimited) {
  WriteFile(m_Data / "Fonts/a.fnt", "");
  cl_String name;
  int handle = m_Files->FindFirst("fonts", name);
  ASSERT_GE(handle, 0);
  WriteFile(m_Data / "Fonts/b.fnt", "");
  EXPECT_FALSE(m_Files->FindNext(handle, name)) << "b.fnt came after the snapshot";
  // After the last entry the handle stands on nothing, so this is false, yet the handle still has
  // to be closed.
  EXPECT_FALSE(m_Files->IsDirectory(handle));
  m_Files->FindClose(handle);

  std::vector<int> handles;
  // These 64 fit only because the handle above was closed. The next request gets -1, and closing
  // handles makes room again.
  for (int i = 0; i < 64; ++i) handles.push_back(m_Files->FindFirst("fonts", name));
  EXPECT_GE(handles.back(), 0);
  EXPECT_EQ(m_Files->FindFirst("fonts", name), -1);
  for (int h : handles) m_Files->FindClose(h);
  EXPECT_GE(m_Files->FindFirst("fonts", name), 0);
  EXPECT_FALSE(m_Files->FindNext(99, name));
}

TEST_F(FileListing, MountPointsAreSearchedAfterTheRoots) {
  WriteFile(m_Data / "SFX/Speech/Hello.wav", "speech");
  WriteFile(m_Data / "Hello.wav", "");
  WriteFile(m_Data / "SFX/Speech/only.wav", "x");
  int mount = m_Files->AddMountPoint("sfx\\speech");
  // Locations 0 and 1 are the write root and the data root, so mount points are numbered from 2.
  EXPECT_GE(mount, 2);
  // The same folder spelled otherwise gives back its existing number and not a second mount point.
  EXPECT_EQ(m_Files->AddMountPoint("/SFX/Speech"), mount);
  EXPECT_EQ(m_Files->AddMountPoint("sfx/none"), -1);
  EXPECT_EQ(m_Files->AddMountPoint("../outside"), -1);
  EXPECT_EQ(m_Files->AddMountPoint((m_Top / "outside").c_str()), -1);
  EXPECT_EQ(m_Files->GetFileSize("only.wav"), 1);
  EXPECT_EQ(m_Files->GetFileSize("hello.wav"), 0) << "the data root comes before the mount";
  // The size tells which file answered: the one in the data root is empty, while "speech" under
  // the mount has 6 bytes.
  EXPECT_EQ(m_Files->GetFileSize("hello.wav", mount), 6);
  EXPECT_EQ(m_Files->GetFileSize("../Hello.wav", mount), -1);
}

TEST_F(FileListing, ChangesStayInTheWriteRoot) {
  WriteFile(m_Data / "Objects/Presets/Tree.pre", "data");
  WriteFile(m_User / "Savegames/quicksave_0000.wld", "newest");

  EXPECT_FALSE(m_Files->Delete("objects/presets/tree.pre")) << "only in the data root";
  EXPECT_FALSE(m_Files->Delete("objects/presets/tree.pre", 1));
  EXPECT_TRUE(fs::exists(m_Data / "Objects/Presets/Tree.pre"));

  // The source is found whatever its case, and the target folder "savegames" resolves to the
  // existing Savegames in the write root.
  EXPECT_TRUE(m_Files->Copy("SAVEGAMES/QUICKSAVE_0000.wld", "savegames/quicksave_0001.wld"));
  EXPECT_EQ(ReadText(m_User / "Savegames/quicksave_0001.wld"), "newest");
  EXPECT_TRUE(m_Files->Copy("objects/presets/TREE.pre", "Tree.pre")) << "from the data root";
  EXPECT_EQ(ReadText(m_User / "Tree.pre"), "data");

  EXPECT_TRUE(m_Files->Delete("savegames/QUICKSAVE_0000.wld"));
  EXPECT_FALSE(m_Files->Exists("Savegames/quicksave_0000.wld"));
  // The folder is matched without regard to case, but the new file keeps the spelling given here.
  EXPECT_TRUE(m_Files->Rename("savegames/quicksave_0001.WLD", "SaveGames/Renamed.wld"));
  EXPECT_EQ(ReadText(m_User / "Savegames/Renamed.wld"), "newest");
  EXPECT_FALSE(m_Files->Rename("savegames/none.wld", "savegames/x.wld"));
  EXPECT_FALSE(m_Files->Rename("savegames/Renamed.wld", "../outside/x.wld"));
  EXPECT_FALSE(m_Files->Delete("Savegames")) << "folders are not deleted";

  EXPECT_TRUE(m_Files->CreateDirectory("logs\\Sync"));
  // Creating a folder that already exists under another spelling counts as success, and the first
  // spelling stays on disk.
  EXPECT_TRUE(m_Files->CreateDirectory("LOGS/sync"));
  EXPECT_TRUE(fs::is_directory(m_User / "logs/Sync"));
  EXPECT_FALSE(m_Files->CreateDirectory("../outside/x"));

  int64_t seconds = 0;
  fs::last_write_time(m_Data / "Objects/Presets/Tree.pre",
                      fs::file_time_type::clock::now() - std::chrono::hours(48));
  ASSERT_TRUE(m_Files->GetFileTime("objects/presets/tree.pre", seconds));
  int64_t now = static_cast<int64_t>(time(nullptr));
  // Two days are 172,800 seconds. The 5 seconds of tolerance cover the time passing between the
  // two clock reads.
  EXPECT_NEAR(static_cast<double>(now - seconds), 48 * 3600.0, 5.0);
  EXPECT_FALSE(m_Files->GetFileTime("none", seconds));
}

TEST_F(FileListing, FailedCopyLeavesNoFile) {
  WriteFile(m_User / "Big.dat", std::string(5000, 'x'));
  WriteFile(m_User / "Keep.dat", "old");
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  // Only the soft limit is lowered, so the process may raise it again. The copy needs 5000 bytes
  // and fails once 1000 are written.
  small.rlim_cur = 1000;
  // By default SIGXFSZ ends the process; ignored, it lets the write fail with an error that Copy
  // can report.
  auto previous = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  bool copied = m_Files->Copy("Big.dat", "Keep.dat");
  // The limit is put back before the expectations, which may themselves cause output to a file.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, previous);
  EXPECT_FALSE(copied);
  EXPECT_EQ(ReadText(m_User / "Keep.dat"), "old");
  // Big.dat and Keep.dat are the two entries; a third would be a temporary file left by the failed
  // copy.
  EXPECT_EQ(std::distance(fs::directory_iterator(m_User), fs::directory_iterator()), 2);
  EXPECT_FALSE(m_Files->Copy("Missing.dat", "Other.dat"));
  EXPECT_FALSE(m_Files->Copy("Big.dat", "NoFolder/Other.dat"));
  EXPECT_FALSE(fs::exists(m_User / "Other.dat"));
}

}  // namespace
