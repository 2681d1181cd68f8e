// The file system every file access goes through: names written the Windows way
// ("Hud\Items\Item.tga", "/Savegames") find their file case-insensitively under the data
// directory and the user's write directory, and nothing outside those roots can be reached.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kernel/RootRef.h"

namespace yarvo::kernel {
class cl_String;
}

namespace yarvo::services {

class cl_FileAccess;

class cl_FileSystem : public cl_RootRef {
  YARVO_DECLARE_INTERFACE()

 public:
  // Locations: 0 the write root, 1 the data root, 2.. mount points; -1 reads the write root,
  // then the data root, then the mount points in order, and writes to the write root.
  enum { EN_LOCATION_ANY = -1, EN_LOCATION_WRITE = 0, EN_LOCATION_DATA = 1 };

  static constexpr int ms_MaxReadSize = 512 * 1024 * 1024;

  // The one file system; null when `create` is false and there is none yet.
  static cl_FileSystem* GetInstance(bool create = true);
  static void DestroyInstance();

  // Data root: `dataDir`, else $ORVELII_DATA_DIR, else the application path; it must exist.
  // Write root: `userDir`, else $ORVELII_USER_DIR, else the data root when it is writable, else
  // $XDG_DATA_HOME/orvelii (~/.local/share/orvelii); made with mode 0700 when missing.
  bool Init(char const* applicationPath, char const* userDir = nullptr,
            char const* dataDir = nullptr);
  bool IsInitialised() const;
  // For offline tools that read one file and write another: the data root is the folder that
  // holds `input`, the write root the folder that holds `output` (made when missing; the data
  // root when `output` is null or empty), so the tool reads and writes through the same checks
  // as the game: names beneath the roots, whole files written through a fresh temporary file.
  bool InitForTool(char const* input, char const* output);

  // Absolute roots without a trailing "/"; empty before Init.
  char const* GetRootPath() const;
  char const* GetWriteRootPath() const;

  // out = base + "/" + sub with doubled separators collapsed.
  void AppendSubDirToPath(kernel::cl_String& out, char const* base, char const* sub) const;
  // "\" becomes "/", in place.
  void ConvertDelimiter(kernel::cl_String& path) const;

  bool Exists(char const* path, int location = EN_LOCATION_ANY);
  // The size in bytes, -1 when the file is missing (or too large to report).
  int GetFileSize(char const* path, int location = EN_LOCATION_ANY);
  // The whole file, at most ms_MaxReadSize bytes.
  bool ReadFile(char const* path, std::vector<unsigned char>& out, int location = EN_LOCATION_ANY);
  // GetFileSize and ReadFile in one open: a file GetFileSize would not find is missing, one
  // larger than `limit` is not read; otherwise as ReadFile (out empty unless done).
  enum en_ReadResult { EN_READ_DONE, EN_READ_MISSING, EN_READ_TOO_LARGE, EN_READ_FAILED };
  en_ReadResult ReadFileUpTo(char const* path, std::vector<unsigned char>& out, std::size_t limit,
                             int location = EN_LOCATION_ANY);
  // Writes the whole file in the write root. The bytes go to a temporary file beside it, made
  // afresh, which then replaces the file: a failed write leaves the old file whole, and a
  // symbolic link planted at the name is replaced, never followed. EN_WRITE_OWNER_ONLY makes a
  // file only its owner may read (secrets). The folder must exist.
  enum { EN_WRITE_OWNER_ONLY = 1 };
  bool WriteFile(char const* path, void const* data, std::size_t size, int flags = 0);
  // Makes the folder and any missing folders above it in the write root; true when it exists.
  bool CreateDirectory(char const* path);

  // An extra folder (inside a root) searched after the roots by location -1 reads and
  // listings. Gives its location (2 or more; the same one when added again), -1 when the
  // folder is missing or outside the roots.
  int AddMountPoint(char const* folder);

  // Last modification, seconds since the epoch.
  bool GetFileTime(char const* path, int64_t& seconds, int location = EN_LOCATION_ANY);

  // These change the write root only. A file already at `to` is replaced (Rename atomically;
  // Copy writes a temporary file beside it first, so a failed copy leaves no half file).
  // Copy reads `from` from any location; Delete removes files, never folders.
  bool Delete(char const* path, int location = EN_LOCATION_ANY);
  bool Rename(char const* from, char const* to);
  bool Copy(char const* from, char const* to);

  // Listing a folder over all roots of the location: a snapshot taken at FindFirst, names
  // unique by ASCII lower case (the earlier location wins), ordered by lower-case name, names
  // beginning with "." left out. The order is the same on every machine, since AI plans,
  // presets and font groups are numbered by it. FindFirst gives a handle and the first name
  // ("" for an empty folder), -1 when the folder exists nowhere or 64 listings are open.
  enum { EN_FIND_FILES = 1, EN_FIND_DIRS = 2 };
  int FindFirst(char const* folder, kernel::cl_String& name, int location = EN_LOCATION_ANY,
                int flags = EN_FIND_FILES | EN_FIND_DIRS);
  // The next name; false at the end.
  bool FindNext(int handle, kernel::cl_String& name);
  // Whether the current name is a folder.
  bool IsDirectory(int handle);
  void FindClose(int handle);
  // The number of files (not folders) FindFirst with EN_FIND_FILES lists; 0 for a missing
  // folder.
  int GetFileCount(char const* folder, int location = EN_LOCATION_ANY);

  // The absolute name of `path` as it is spelled on disk (for writing: in the write root, a new
  // last component keeps the caller's spelling); false and a warning for a refused or missing
  // path, and false for a name whose symbolic link leads out of the roots, as reading refuses it.
  // Whoever opens the answer should not follow a link there: writes go through WriteFile.
  bool ResolvePath(char const* path, kernel::cl_String& absolute, int location = EN_LOCATION_ANY,
                   bool forWrite = false);

 private:
  friend class cl_FileAccess;
  struct st_Impl;

  cl_FileSystem();
  ~cl_FileSystem() override;

  st_Impl* m_pImpl;
};

}  // namespace yarvo::services
