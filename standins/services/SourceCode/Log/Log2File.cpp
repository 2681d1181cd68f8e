#include <fcntl.h>
#include <unistd.h>

#include <ctime>

#include "FileSystem/FileAccess.h"
#include "kernel/FileName.h"
#include "services/Log.h"

namespace yarvo::services {

namespace {

// "logfile.log" turns over into "logfile.1.log"; a name without extension gets ".1".
std::string RotatedName(std::string const& leaf) {
  std::string_view const stem = kernel::StripExtension(leaf);
  return std::string(stem) + ".1" + leaf.substr(stem.size());
}

}  // namespace

cl_Log2File::~cl_Log2File() {
  if (m_pFile) std::fclose(m_pFile);
}

bool cl_Log2File::Init(char const* name) {
  if (m_pFile) std::fclose(m_pFile);
  m_pFile = nullptr;
  m_Path = name ? name : "";
  m_Written = 0;
  return Open();
}

// Opens (truncating) the log file in the write root; also used to start over after turning
// the full file over.
bool cl_Log2File::Open() {
  cl_FileAccess::st_WriteTarget target;
  if (!cl_FileAccess::OpenFolderForWrite(m_Path.c_str(), target)) {
    std::fprintf(stderr, "cl_Log2File: cannot open log file \"%s\" in the write directory\n",
                 m_Path.c_str());
    return false;
  }
  if (m_Written > 0) {
    renameat(target.m_DirFd, target.m_Leaf.c_str(), target.m_DirFd,
             RotatedName(target.m_Leaf).c_str());
  }
  int fd = openat(target.m_DirFd, target.m_Leaf.c_str(),
                  O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  close(target.m_DirFd);
  cl_FileAccess::FolderChanged(target.m_FolderKey);
  m_pFile = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (!m_pFile) {
    if (fd >= 0) close(fd);
    std::fprintf(stderr, "cl_Log2File: cannot create log file \"%s\"\n", target.m_Absolute.c_str());
    return false;
  }
  std::time_t now = std::time(nullptr);
  std::tm utc;
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  m_Written =
      std::fprintf(m_pFile, "# OrvelII log opened %s pid %d\n", stamp, static_cast<int>(getpid()));
  std::fflush(m_pFile);
  return true;
}

void cl_Log2File::WriteLine(std::string const& line) {
  if (!m_pFile) return;
  std::fwrite(line.data(), 1, line.size(), m_pFile);
  std::fflush(m_pFile);  // a crash must not lose the lines that led to it
  m_Written += static_cast<long>(line.size());
  if (m_Written > ms_RotateSize) {
    std::fclose(m_pFile);
    m_pFile = nullptr;
    Open();
  }
}

void cl_Log2File::Flush() {
  cl_LogLineWriter::Flush();
  if (m_pFile) std::fflush(m_pFile);
}

}  // namespace yarvo::services
