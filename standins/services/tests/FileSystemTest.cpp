// Names written the Windows way find their files case-insensitively under the roots, and
// nothing outside the roots can be reached; file streams write through a temporary file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "kernel/String.h"
#include "services/FileDataStream.h"
#include "TestFiles.h"
#include "services/FileSystem.h"
#include "services/Log.h"

using namespace yarvo::services;
using yarvo::kernel::cl_String;
using namespace yarvo::services::testing;
namespace fs = std::filesystem;

namespace {

// A data root and a write root side by side, and a folder outside both.
class FileSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folders.
    // Remains from an earlier process with the same id are removed first.
    m_Top = fs::temp_directory_path() / ("orvelii-files-" + std::to_string(getpid()));
    fs::remove_all(m_Top);
    m_Data = m_Top / "data";
    m_User = m_Top / "user";
    WriteFile(m_Data / "Hud/Items/Item_Missing.tga", "data");
    // Two names that differ only in case can exist side by side only on a case-sensitive disk,
    // which these tests need.
    WriteFile(m_Data / "Twins/Twin.txt", "upper");
    WriteFile(m_Data / "Twins/twin.txt", "lower");
    WriteFile(m_Top / "outside/secret.txt", "secret");
    fs::create_directory_symlink(m_Top / "outside", m_Data / "Escape");
    fs::create_directory_symlink("Hud", m_Data / "Inside");  // relative, inside the root
    fs::create_symlink(m_Top / "outside/secret.txt", m_Data / "Leak.txt");
    fs::create_symlink("Items/Item_Missing.tga", m_Data / "Hud/Alias.tga");
    WriteFile(m_User / "Savegames/Game1.wld", "game");
    fs::create_symlink("../../outside/secret.txt", m_User / "Savegames/Leak.wld");
    // The same name exists in both roots with different contents, so "user" or "data" shows which
    // root answered.
    WriteFile(m_User / "Hud/Items/Item_Missing.tga", "user");
    m_Files = cl_FileSystem::GetInstance();
    ASSERT_TRUE(m_Files->Init(m_Data.c_str(), m_User.c_str(), m_Data.c_str()));
  }
  void TearDown() override {
    cl_FileSystem::DestroyInstance();
    fs::remove_all(m_Top);
  }

  fs::path m_Top, m_Data, m_User;
  cl_FileSystem* m_Files = nullptr;
};

TEST_F(FileSystem, NamesResolveInsideTheRootsOnly) {
  // Location -1 searches the write root and then the data root, 0 is the write root and 1 the data
  // root. With forWrite the last name may be missing, but its folder must exist, and the data root
  // is refused.
  struct st_Case {
    std::string path;
    int location;
    bool forWrite;
    std::string expected;  // relative to the top folder; empty for a refusal or a missing file
  };
  std::string const data = m_Data.string();
  // 300 characters exceed the 255 bytes that common Linux file systems allow for one name.
  std::string const longName(300, 'a');
  // A ".." is refused even where the path would end inside the root, as in "Hud/../Hud/Items". An
  // absolute path under the data root gives the data file although the write root has the same
  // name. TWIN.TXT matches neither twin exactly, and Twin.txt is chosen. A new file keeps the
  // spelling asked for, an existing one its spelling on disk. The literal after \x01 is split
  // because the b would otherwise be read as another hex digit.
  st_Case const cases[] = {
      {"hud\\items\\item_missing.TGA", -1, false, "user/Hud/Items/Item_Missing.tga"},
      {"hud\\items\\item_missing.TGA", 1, false, "data/Hud/Items/Item_Missing.tga"},
      {"/Savegames/game1.WLD", -1, false, "user/Savegames/Game1.wld"},
      {"gui//./hud", -1, false, ""},
      {data + "/Hud/Items/Item_Missing.tga", -1, false, "data/Hud/Items/Item_Missing.tga"},
      {"/etc/passwd", -1, false, ""},
      {"../outside/secret.txt", -1, false, ""},
      {"Hud/../Hud/Items", -1, false, ""},
      {"Escape/secret.txt", -1, false, ""},
      {"Inside/Items/Item_Missing.tga", 1, false, "data/Inside/Items/Item_Missing.tga"},
      {"leak.TXT", -1, false, ""},
      {"hud/alias.tga", 1, false, "data/Hud/Alias.tga"},
      {"Savegames/Leak.wld", -1, true, ""},
      {"Savegames/Leak.wld", -1, false, ""},
      {"Twins/TWIN.TXT", -1, false, "data/Twins/Twin.txt"},
      {"a\x01"
       "b",
       -1, false, ""},
      {"", -1, false, ""},
      {longName, -1, false, ""},
      {"Savegames/NEW.wld", -1, true, "user/Savegames/NEW.wld"},
      {"savegames/game1.WLD", -1, true, "user/Savegames/Game1.wld"},
      {"NoFolder/x.wld", -1, true, ""},
      {"Hud/x.tga", 1, true, ""},
  };
  for (st_Case const& c : cases) {
    cl_String absolute;
    bool found = m_Files->ResolvePath(c.path.c_str(), absolute, c.location, c.forWrite);
    if (c.expected.empty()) {
      EXPECT_FALSE(found) << c.path << " gave " << static_cast<char const*>(absolute);
    } else {
      EXPECT_TRUE(found) << c.path;
      // A link inside the root resolves to the link's own path and not to its target, as
      // Hud/Alias.tga shows.
      EXPECT_EQ(std::string(absolute), (m_Top / c.expected).string()) << c.path;
    }
  }
}

TEST_F(FileSystem, NamesDifferingInCaseWarnOncePerFolder) {
  // The capture has to exist before the first lookup, because the warning is given once for the
  // folder and the second lookup stays silent.
  cl_LogCapture capture;
  EXPECT_TRUE(m_Files->Exists("twins/TWIN.txt"));
  EXPECT_TRUE(m_Files->Exists("TWINS/twin.TXT"));
  int warnings = 0;
  for (auto const& record : capture.GetRecords()) {
    warnings += record.m_Text.find("differ only in case") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(warnings, 1);
}

TEST_F(FileSystem, SizesAndContents) {
  EXPECT_EQ(m_Files->GetFileSize("HUD/Items/Item_Missing.tga", 1), 4);
  EXPECT_EQ(m_Files->GetFileSize("Hud/None.tga"), -1);
  EXPECT_EQ(m_Files->GetFileSize("Hud"), -1) << "a folder has no size";
  std::vector<unsigned char> bytes;
  ASSERT_TRUE(m_Files->ReadFile("savegames\\GAME1.wld", bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "game");
  EXPECT_FALSE(m_Files->ReadFile("Escape/secret.txt", bytes));
  // A failed read also clears the buffer, which still held "game" from the read before.
  EXPECT_TRUE(bytes.empty());
  EXPECT_TRUE(m_Files->Exists("Hud"));
  EXPECT_FALSE(m_Files->Exists("Escape/secret.txt"));
  EXPECT_STREQ(m_Files->GetRootPath(), m_Data.c_str());

  cl_String joined;
  m_Files->AppendSubDirToPath(joined, "textures//", "/hud");
  // Repeated slashes at the joint become one, and an empty path gets no leading slash.
  EXPECT_EQ(joined, "textures/hud");
  cl_String windows("Hud\\Items\\x.tga");
  m_Files->ConvertDelimiter(windows);
  EXPECT_EQ(windows, "Hud/Items/x.tga");
}

// A FIFO would block an open for reading until some writer came: every reader of the file
// system must refuse it at once. The child process is ended by an alarm should a read block.
TEST_F(FileSystem, NonRegularFilesAreRefusedWithoutBlocking) {
  ASSERT_EQ(mkfifo((m_Data / "Pipe.ini").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((m_Data / "Hud/Items/Pipe.tga").c_str(), 0644), 0);
  // The readers run in a child process, so one that blocks ends only the child, by the alarm's
  // signal. Exit code 3 means that some reader accepted the pipe, and 0 that each refused it.
  EXPECT_EXIT(
      {
        alarm(20);
        std::vector<unsigned char> bytes;
        cl_FileDataStream stream;
        bool refused =
            m_Files->GetFileSize("pipe.ini") == -1 && !m_Files->ReadFile("PIPE.INI", bytes) &&
            m_Files->ReadFileUpTo("Pipe.INI", bytes, 100) == cl_FileSystem::EN_READ_MISSING &&
            !stream.Open("hud/items/pipe.tga", 1) && !m_Files->Copy("Pipe.ini", "Copied.ini");
        std::exit(refused ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(m_Files->GetFileSize("HUD/Items/Item_Missing.tga", 1), 4) << "regular files still open";
}

TEST_F(FileSystem, ReadUpToALimitAnswersAsSizeThenRead) {
  struct st_Case {
    char const* path;
    int location;
    std::size_t limit;
    cl_FileSystem::en_ReadResult expected;
    char const* bytes;
  };
  // The limit is inclusive: a file of 4 bytes is read with a limit of 4 and is too large for 3.
  // Folders and links leading outside count as missing.
  st_Case const cases[] = {
      {"HUD/Items/Item_Missing.tga", 1, 4, cl_FileSystem::EN_READ_DONE, "data"},
      {"HUD/Items/Item_Missing.tga", -1, 4, cl_FileSystem::EN_READ_DONE, "user"},
      {"HUD/Items/Item_Missing.tga", 1, 3, cl_FileSystem::EN_READ_TOO_LARGE, ""},
      {"Hud/None.tga", -1, 100, cl_FileSystem::EN_READ_MISSING, ""},
      {"Hud", -1, 100, cl_FileSystem::EN_READ_MISSING, ""},
      {"Escape/secret.txt", -1, 100, cl_FileSystem::EN_READ_MISSING, ""},
      {"leak.TXT", -1, 100, cl_FileSystem::EN_READ_MISSING, ""},
  };
  for (st_Case const& c : cases) {
    // The buffer starts with a byte in it, so the rows expecting no bytes prove that it is cleared
    // on failure.
    std::vector<unsigned char> bytes{'x'};
    EXPECT_EQ(m_Files->ReadFileUpTo(c.path, bytes, c.limit, c.location), c.expected) << c.path;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes) << c.path;
    int const size = m_Files->GetFileSize(c.path, c.location);
    EXPECT_EQ(size < 0, c.expected == cl_FileSystem::EN_READ_MISSING) << c.path;
    // The limit is cast to int because in an unsigned comparison the -1 of a missing file would
    // become a huge number and count as too large.
    EXPECT_EQ(size > static_cast<int>(c.limit), c.expected == cl_FileSystem::EN_READ_TOO_LARGE);
  }
}

// Names found once are kept while the folders they were read from stay as they were; every
// change, through the file system or past it, is answered as a fresh walk would answer it.
class KeptNames : public FileSystem {
 protected:
  // Every folder's entries an hour old, so that walks through them are kept.
  void Settle() {
    auto const old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // The recursive walk below yields what is inside a root but not the root itself, so both roots
    // are set by hand.
    fs::last_write_time(m_Data, old);
    fs::last_write_time(m_User, old);
    for (fs::path const& root : {m_Data, m_User}) {
      for (auto const& entry : fs::recursive_directory_iterator(root)) {
        // A link to a folder also answers true to is_directory, and setting its time would change
        // the target, which for Escape lies outside the root.
        if (entry.is_directory() && !entry.is_symlink()) fs::last_write_time(entry.path(), old);
      }
    }
    m_Settled = old;
  }
  // The root's time put back, as if the change had left it alone.
  void PutBack(fs::path const& folder) { fs::last_write_time(folder, m_Settled); }
  std::string Read(char const* path, int location) {
    std::vector<unsigned char> bytes;
    // The marker keeps a failed read apart from an empty file.
    if (!m_Files->ReadFile(path, bytes, location)) return "(none)";
    return std::string(bytes.begin(), bytes.end());
  }

  fs::file_time_type m_Settled;
};

TEST_F(KeptNames, ChangesPastTheFileSystemAreSeen) {
  WriteFile(m_Data / "Dir/Item.txt", "one");
  struct st_Step {
    std::function<void()> change;
    char const* path;
    char const* expected;
  };
  // Each step works on the disk as the step before left it. With Dir and dir side by side,
  // "dir/ITEM.txt" reads "two" from the folder spelled exactly so; once dir is removed, the same
  // name falls back to Dir and reads "one".
  st_Step const steps[] = {
      {[] {}, "dir/ITEM.txt", "one"},
      {[&] { WriteFile(m_Data / "dir/item.txt", "two"); }, "dir/ITEM.txt", "two"},
      {[&] { fs::remove_all(m_Data / "dir"); }, "dir/ITEM.txt", "one"},
      {[] {}, "DIR/other.txt", "(none)"},
      {[&] { fs::rename(m_Data / "Dir/Item.txt", m_Data / "Dir/Other.txt"); }, "DIR/other.txt",
       "one"},
      {[] {}, "dir/ITEM.txt", "(none)"},
      // A folder replaced by another spelled otherwise: the new folder is read.
      {[&] {
         // The old folder's Other.txt holds "one", so reading "three" proves that the names kept
         // from Dir are no longer used.
         fs::rename(m_Data / "Dir", m_Data / "Old");
         WriteFile(m_Data / "DIR/other.txt", "three");
       },
       "dir/other.TXT", "three"},
      // Moved out of the root and linked back, the root's time put back: the link leads out, so
      // nothing is read.
      {[&] {
         fs::rename(m_Data / "DIR", m_Top / "outside/DIR");
         fs::create_directory_symlink(m_Top / "outside/DIR", m_Data / "DIR");
         PutBack(m_Data);
       },
       "dir/other.TXT", "(none)"},
  };
  for (st_Step const& step : steps) {
    // The order matters: the folders are aged, the first read leaves its walk kept, and only then
    // does the change come. Without the first read there would be nothing outdated to catch.
    Settle();
    std::string const before = Read(step.path, 1);  // the walk is kept
    step.change();
    EXPECT_EQ(Read(step.path, 1), step.expected) << step.path << " (before: " << before << ")";
  }
}

TEST_F(KeptNames, ChangesThroughTheFileSystemAreSeen) {
  struct st_Step {
    std::function<bool()> change;
    char const* path;
    char const* expected;
  };
  // The steps build on each other: Game1.wld is deleted, written again with "new", renamed to
  // Moved.wld and copied back. The last one makes a folder, which reads as "(none)" because it is
  // not a file; the check after the loop shows that it exists.
  st_Step const steps[] = {
      {[] { return true; }, "savegames/GAME1.wld", "game"},
      {[&] { return m_Files->Delete("Savegames/Game1.wld"); }, "savegames/GAME1.wld", "(none)"},
      {[&] { return m_Files->WriteFile("SaveGames/game1.WLD", "new", 3); }, "savegames/GAME1.wld",
       "new"},
      {[&] { return m_Files->Rename("savegames/game1.wld", "Savegames/Moved.wld"); },
       "savegames/moved.WLD", "new"},
      {[] { return true; }, "savegames/GAME1.wld", "(none)"},
      {[&] { return m_Files->Copy("Savegames/Moved.wld", "savegames/Game1.wld"); },
       "savegames/GAME1.wld", "new"},
      {[&] { return m_Files->CreateDirectory("Savegames/Sub"); }, "savegames/sub", "(none)"},
  };
  for (st_Step const& step : steps) {
    Settle();
    std::string const before = Read(step.path, 0);
    // A failed change would make the following steps meaningless, so the test stops here.
    ASSERT_TRUE(step.change()) << step.path;
    // With the folder's write time put back, that time alone cannot reveal the change, and the
    // read below must still answer correctly.
    PutBack(m_User / "Savegames");
    EXPECT_EQ(Read(step.path, 0), step.expected) << step.path << " (before: " << before << ")";
  }
  EXPECT_TRUE(m_Files->Exists("savegames/SUB", 0));
}

TEST_F(FileSystem, FileStreamWritesThroughATemporaryFile) {
  {
    cl_FileDataStream out;
    ASSERT_TRUE(out.Open("savegames/Test.dat", 2));
    out << 42 << 1.5f << true;
    // Until Close the contents exist only under the temporary name; Close puts them under the real
    // one, so a reader does not find a half-written Test.dat.
    EXPECT_TRUE(fs::exists(m_User / "Savegames/Test.dat.tmp"));
    EXPECT_FALSE(fs::exists(m_User / "Savegames/Test.dat"));
    EXPECT_TRUE(out.Close());
  }
  EXPECT_FALSE(fs::exists(m_User / "Savegames/Test.dat.tmp"));
  cl_BinaryFileStream in;
  ASSERT_TRUE(in.Open("SAVEGAMES/test.DAT", 1));
  int number = 0;
  float real = 0;
  bool flag = false;
  in >> number >> real >> flag;
  EXPECT_EQ(number, 42);
  EXPECT_EQ(real, 1.5f);
  EXPECT_TRUE(flag);
  // Reading the values back in the order and types they were written must use up the file exactly;
  // a remainder would mean that the two streams disagree on a size.
  EXPECT_EQ(in.GetBytesLeft(), 0);
  EXPECT_FALSE(cl_FileDataStream().Open("Hud/x.dat", 2, 0, 1)) << "data root is never written";
}

// A link planted in the write root is replaced by the written file, never written through; a
// stale temporary file (or a link in its place) does not stop the write.
TEST_F(FileSystem, WriteFileNeverFollowsALink) {
  fs::create_symlink(m_Top / "outside/secret.txt", m_User / "Savegames/Game2.wld.tmp");
  std::string const text = "written";
  // Savegames/Leak.wld is a link to the outside file. ResolvePath refuses that name for writing,
  // whereas WriteFile replaces the link itself and keeps its spelling on disk.
  EXPECT_TRUE(m_Files->WriteFile("SAVEGAMES/leak.wld", text.data(), text.size()));
  EXPECT_TRUE(m_Files->WriteFile("Savegames/Game2.wld", text.data(), text.size()));
  EXPECT_EQ(ReadText(m_Top / "outside/secret.txt"), "secret");
  EXPECT_FALSE(fs::is_symlink(m_User / "Savegames/Leak.wld"));
  EXPECT_EQ(ReadText(m_User / "Savegames/Leak.wld"), "written");
  EXPECT_EQ(ReadText(m_User / "Savegames/Game2.wld"), "written");
  // A plain exists on the path would follow a link; symlink_status looks at the name itself, so a
  // link left behind would be noticed too.
  EXPECT_FALSE(fs::exists(fs::symlink_status(m_User / "Savegames/Game2.wld.tmp")));

  // The mode must come out as read and write for the owner and nothing for others, so all
  // permission bits are compared.
  EXPECT_TRUE(m_Files->WriteFile("token.txt", "x", 1, cl_FileSystem::EN_WRITE_OWNER_ONLY));
  EXPECT_EQ(fs::status(m_User / "token.txt").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // A null pointer is accepted with a length of 0 and gives an empty file.
  EXPECT_TRUE(m_Files->WriteFile("Empty.txt", nullptr, 0));
  EXPECT_EQ(fs::file_size(m_User / "Empty.txt"), 0u);

  EXPECT_FALSE(m_Files->WriteFile("NoFolder/x.txt", "x", 1));
  EXPECT_FALSE(m_Files->WriteFile("../outside/secret.txt", "x", 1));
  // An absolute path into the data root is refused as well, although the folder Hud exists there.
  EXPECT_FALSE(m_Files->WriteFile((m_Data.string() + "/Hud/x.tga").c_str(), "x", 1));
  EXPECT_FALSE(fs::exists(m_Data / "Hud/x.tga"));
}

// The file system refuses a write past the size limit: the old file stays whole.
TEST_F(FileSystem, FailedWriteLeavesTheOldFile) {
  WriteFile(m_User / "Savegames/Keep.dat", "old contents");
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  small.rlim_cur = 1000;
  // Ignoring the signal turns the exceeded limit into a failed write; its default action would end
  // the test process.
  auto previous = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  bool closed;
  {
    cl_FileDataStream out("Savegames/Keep.dat", 2);
    std::vector<unsigned char> block(5000, 7);
    out.WriteBuffer(block.data(), static_cast<int>(block.size()));
    // The result of WriteBuffer is not looked at: Close is what reports that the contents did not
    // reach the disk, and it then leaves the old file in place.
    closed = out.Close();
  }
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, previous);
  EXPECT_FALSE(closed);
  EXPECT_EQ(ReadText(m_User / "Savegames/Keep.dat"), "old contents");
  EXPECT_FALSE(fs::exists(m_User / "Savegames/Keep.dat.tmp"));
}

TEST_F(FileSystem, AppendAndLines) {
  {
    // Neither writing block calls Close, so the stream's destructor has to finish the file before
    // the next one opens it.
    cl_FileDataStream out("notes.txt", 2);
    unsigned char text[] = "one\r\ntwo\n";
    // The 9 bytes are "one", CR, LF, "two" and LF, without the literal's terminating zero.
    out.WriteBuffer(text, 9);
  }
  {
    cl_FileDataStream out;
    // The name in another case finds notes.txt, so the text is added to that file and no second
    // one is made.
    ASSERT_TRUE(out.Open("NOTES.TXT", 2, cl_FileDataStream::EN_FILE_APPEND));
    unsigned char text[] = "three";
    out.WriteBuffer(text, 5);
  }
  cl_FileDataStream in("notes.txt", 1);
  cl_String line;
  std::vector<std::string> lines;
  while (in.ReadLine(line)) lines.emplace_back(line);
  // CR LF and a bare LF both end a line and are stripped, and "three" is returned although no line
  // end follows it.
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
}

}  // namespace
