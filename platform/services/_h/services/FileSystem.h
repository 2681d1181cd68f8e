// The file system every file access goes through: names written the Windows way
// ("Hud\Items\Item.tga", "/Savegames") find their file case-insensitively under the data
// directory and the user's write directory, and nothing outside those roots can be reached.
#pragma once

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
  // Locations: 0 the write root, 1 the data root; -1 reads the write root, then the data root,
  // and writes to the write root.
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
  // The absolute name of `path` as it is spelled on disk (for writing: in the write root, a new
  // last component keeps the caller's spelling); false and a warning for a refused or missing
  // path.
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
