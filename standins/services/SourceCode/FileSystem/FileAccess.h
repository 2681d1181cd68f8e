// Opening files beneath the file system's roots, for the streams and the log file of this
// library. Every descriptor handed out was opened so that neither ".." nor a symbolic link can
// lead out of its root.
#pragma once

#include <string>

#include "services/FileSystem.h"

namespace yarvo::services {

class cl_FileAccess {
 public:
  // A descriptor open for reading, or -1 (a warning is logged for refused names).
  static int OpenForRead(char const* path, int location, std::string* absolute = nullptr);

  // The folder in the write root that will hold `path`, open as a descriptor, and the file's
  // name inside it: files are then made with openat/renameat relative to that folder.
  struct st_WriteTarget {
    int m_DirFd = -1;
    std::string m_Leaf;
    std::string m_Absolute;
    std::string m_FolderKey;
  };
  static bool OpenFolderForWrite(char const* path, st_WriteTarget& target);

  // Forgets the cached names of a folder after this process changed it.
  static void FolderChanged(std::string const& folderKey);
};

}  // namespace yarvo::services
