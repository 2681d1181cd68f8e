/*
 * Reads and writes regular files through a C stream while keeping its own int position and size.
 * Open fills that state, the byte and line methods advance m_Position, and Position() moves the C
 * stream there just before I/O. A plain write goes to a temporary sibling that Close renames over
 * the target, so the old content stays until the new one is complete; append and direct modes
 * write in place. Whether a write succeeded is known only from the result of Close.
 */
#include "services/FileDataStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "FileSystem/FileAccess.h"
#include "kernel/String.h"
#include "services/Log.h"

namespace yarvo::services {

cl_FileDataStream::cl_FileDataStream() = default;

cl_FileDataStream::cl_FileDataStream(char const* name, int mode) { Open(name, mode); }

// A writer that was not closed explicitly is still flushed and renamed here, but the result is
// lost. Call Close first where failure matters.
cl_FileDataStream::~cl_FileDataStream() { Close(); }

// Forgets the handles without releasing them, so the C stream and m_DirFd must already be closed
// or both would leak.
void cl_FileDataStream::Reset() {
  m_pFile = nullptr;
  m_DirFd = -1;
  m_Leaf.clear();
  m_TempLeaf.clear();
  m_FolderKey.clear();
  m_Size = 0;
  m_Position = 0;
  m_FilePosition = -1;
  m_Mode = kernel::EN_STREAM_READ;
  m_Writing = false;
  m_WriteError = false;
  ClearFailure();
}

bool cl_FileDataStream::Open(char const* name, int mode, int fileMode, int location) {
  Close();
  Reset();
  cl_LogSystem* log = cl_LogSystem::GetInstance();
  if (mode == kernel::EN_STREAM_READ) {
    int fd = cl_FileAccess::OpenForRead(name, location);
    struct stat info;
    // Positions and sizes are ints, hence the INT_MAX limit. The checks use the opened descriptor,
    // so they describe the very file that will be read.
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > INT_MAX) {
      if (fd >= 0) close(fd);
      log->LogWarning("@files cl_FileDataStream: cannot open \"%s\" for reading", name ? name : "");
      return false;
    }
    m_pFile = fdopen(fd, "rb");
    if (!m_pFile) {
      close(fd);
      return false;
    }
    m_Size = static_cast<int>(info.st_size);
    m_FilePosition = 0;
    m_Leaf = name;
    return true;
  }
  if (mode != kernel::EN_STREAM_WRITE || (location != -1 && location != 0)) {
    log->LogWarning(
        "@files cl_FileDataStream: \"%s\": files are written to the write directory only",
        name ? name : "");
    return false;
  }

  cl_FileAccess::st_WriteTarget target;
  if (!cl_FileAccess::OpenFolderForWrite(name, target)) {
    log->LogWarning("@files cl_FileDataStream: cannot open \"%s\" for writing", name ? name : "");
    return false;
  }
  m_DirFd = target.m_DirFd;
  m_Leaf = target.m_Leaf;
  m_FolderKey = target.m_FolderKey;
  // O_RDWR because GetBytes and ReadLine also work on a stream opened for writing. O_NOFOLLOW
  // makes the open fail if the last path component is a symbolic link.
  int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
  std::string const* leaf = &m_Leaf;
  // Append wins if both flags are set.
  if (fileMode & EN_FILE_APPEND) {
    // written in place
  } else if (fileMode & EN_FILE_DIRECT) {
    flags |= O_TRUNC;
    log->LogInfo("@files cl_FileDataStream: writing \"%s\" directly", target.m_Absolute.c_str());
  } else {
    flags |= O_TRUNC;
    // For the leaf "a.txt" the bytes go to "a.txt.tmp" in the same folder, which lets Close
    // replace the target with a single rename.
    m_TempLeaf = m_Leaf + ".tmp";
    leaf = &m_TempLeaf;
  }
  int fd = openat(m_DirFd, leaf->c_str(), flags, 0644);
  struct stat info;
  // Unlike fopen, fdopen with "w+b" does not truncate, so appended files keep their content;
  // O_TRUNC alone decides that.
  if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > INT_MAX ||
      !(m_pFile = fdopen(fd, "w+b"))) {
    if (fd >= 0) close(fd);
    log->LogWarning("@files cl_FileDataStream: cannot create \"%s\"", target.m_Absolute.c_str());
    if (!m_TempLeaf.empty()) unlinkat(m_DirFd, m_TempLeaf.c_str(), 0);
    close(m_DirFd);
    Reset();
    return false;
  }
  m_Size = static_cast<int>(info.st_size);
  m_Position = m_Size;  // appending starts at the end; a new file is empty
  // The value -1 means the C stream's place is unknown, which forces a seek before the first
  // transfer.
  m_FilePosition = -1;
  m_Mode = kernel::EN_STREAM_WRITE;
  m_Writing = true;
  cl_FileAccess::FolderChanged(m_FolderKey);
  return true;
}

// Returns false if nothing was open. For a writer, true means that the data was flushed and synced
// and, with a temporary file, renamed into place.
bool cl_FileDataStream::Close() {
  if (!m_pFile) return false;
  bool ok = true;
  if (m_Writing) {
    // Syncing before the rename keeps the new name from pointing at data that has not reached the
    // disk. An earlier write error skips both steps and leads to the temporary file being removed.
    ok = !m_WriteError && std::fflush(m_pFile) == 0 && fsync(fileno(m_pFile)) == 0;
    ok = std::fclose(m_pFile) == 0 && ok;
    if (!m_TempLeaf.empty()) {
      if (ok) ok = renameat(m_DirFd, m_TempLeaf.c_str(), m_DirFd, m_Leaf.c_str()) == 0;
      if (!ok) unlinkat(m_DirFd, m_TempLeaf.c_str(), 0);
    }
    if (!ok) {
      cl_LogSystem::GetInstance()->LogWarning("@files cl_FileDataStream: writing \"%s\" failed",
                                              m_Leaf.c_str());
    }
    cl_FileAccess::FolderChanged(m_FolderKey);
    close(m_DirFd);
  } else {
    std::fclose(m_pFile);
  }
  Reset();
  return ok;
}

// Places the C stream at our position; also needed between reading and writing.
bool cl_FileDataStream::Position() {
  if (m_FilePosition == m_Position) return true;
  if (fseeko(m_pFile, m_Position, SEEK_SET) != 0) return false;
  m_FilePosition = m_Position;
  return true;
}

// All or nothing: a request beyond the end fails without moving m_Position. ReadBuffer does the
// shortening for callers that accept less.
bool cl_FileDataStream::GetBytes(void* out, int count) {
  if (!m_pFile || count < 0 || count > m_Size - m_Position) return false;
  if (count == 0) return true;
  if (m_Writing) m_FilePosition = -1;  // reading after writing needs a seek
  if (!Position()) return false;
  std::size_t got = std::fread(out, 1, static_cast<std::size_t>(count), m_pFile);
  // After a short fread the place of the C stream is uncertain, so it stays unknown unless the
  // whole count arrived.
  m_FilePosition = -1;
  if (got != static_cast<std::size_t>(count)) return false;
  m_Position += count;
  // A writer keeps -1 because C requires a seek between a read and a following write.
  m_FilePosition = m_Writing ? -1 : m_Position;
  return true;
}

bool cl_FileDataStream::PutBytes(void const* in, int count) {
  if (!m_pFile || !m_Writing || m_Mode != kernel::EN_STREAM_WRITE || count < 0) return false;
  // Written as a subtraction so that the check itself cannot overflow.
  if (count > INT_MAX - m_Position) return false;
  if (count == 0) return true;
  if (!Position() || std::fwrite(in, 1, static_cast<std::size_t>(count), m_pFile) !=
                         static_cast<std::size_t>(count)) {
    // The error sticks until Close, which then refuses to rename a partly written file over the
    // target.
    m_WriteError = true;
    m_FilePosition = -1;
    return false;
  }
  m_Position += count;
  m_FilePosition = m_Position;
  if (m_Position > m_Size) m_Size = m_Position;
  return true;
}

// At position 90 of a 100-byte file, a request for 20 bytes yields 10.
int cl_FileDataStream::ReadBuffer(unsigned char* buffer, int count) {
  if (HasFailed() || !buffer || count <= 0) return 0;
  int left = m_Size - m_Position;
  int moved = count < left ? count : left;
  return GetBytes(buffer, moved) ? moved : 0;
}

int cl_FileDataStream::WriteBuffer(unsigned char* buffer, int count) {
  if (!buffer || count <= 0) return 0;
  if (!PutBytes(buffer, count)) {
    Fail("write");
    return 0;
  }
  return count;
}

// Moves only m_Position; the C stream follows at the next transfer. The end itself is a valid
// position, and success clears an earlier failure.
bool cl_FileDataStream::Seek(int position) {
  if (!m_pFile || position < 0 || position > m_Size) return false;
  m_Position = position;
  ClearFailure();
  return true;
}

bool cl_FileDataStream::ReadLine(kernel::cl_String& line) {
  line = "";
  if (!m_pFile || HasFailed() || m_Position >= m_Size) return false;
  if (m_Writing) m_FilePosition = -1;
  if (!Position()) return false;
  std::string text;
  bool cut = false;
  while (m_Position < m_Size) {
    int c = std::fgetc(m_pFile);
    if (c == EOF) break;
    ++m_Position;
    if (c == '\n') break;
    // Excess bytes are still consumed, so the next call starts at the following line and not
    // inside this one.
    if (text.size() < static_cast<std::size_t>(ms_MaxLineBytes)) {
      text += static_cast<char>(c);
    } else {
      cut = true;
    }
  }
  if (!text.empty() && text.back() == '\r') text.pop_back();
  m_FilePosition = m_Writing ? -1 : m_Position;
  if (cut && !m_LineCutWarned) {
    m_LineCutWarned = true;
    cl_LogSystem::GetInstance()->LogWarning(
        "@files cl_FileDataStream: a line of \"%s\" was cut at %d bytes", m_Leaf.c_str(),
        ms_MaxLineBytes);
  }
  line = text.c_str();
  return true;
}

}  // namespace yarvo::services
