/*
 * Loads a resource's file, hands the bytes to the subclass's MakeBuffer and remembers the file
 * time for later change checks. A positive m_Size marks the data as loaded. The lock is recursive
 * because Update holds it while calling Free and FillBuffer.
 */
#include "services/Resource.h"

#include <vector>

#include "services/FileSystem.h"
#include "services/Log.h"

namespace yarvo::services {

YARVO_IMPLEMENT_INTERFACE(i_Resource, cl_RootRef, 0)

int64_t i_Resource::ReadFileTime() {
  int64_t seconds = 0;
  cl_FileSystem* files = cl_FileSystem::GetInstance(false);
  if (!files || !files->GetFileTime(m_FileName, seconds)) return -1;
  return seconds;
}

bool i_Resource::FillBuffer() {
  std::lock_guard<std::recursive_mutex> guard(m_Lock);
  if (m_Size > 0) return true;
  cl_LogSystem* log = cl_LogSystem::GetInstance();
  cl_FileSystem* files = cl_FileSystem::GetInstance(false);
  // Without a file system the size is -1, so the check below returns before files is used.
  int size = files ? files->GetFileSize(m_FileName) : -1;
  if (size < 0 || size > ms_MaxFileSize) {
    log->LogWarning("@files i_Resource: \"%s\" cannot be read (size %d)",
                    static_cast<char const*>(m_FileName), size);
    return false;
  }
  std::vector<unsigned char> bytes;
  // The size is tested again because the file may have grown since GetFileSize.
  if (!files->ReadFile(m_FileName, bytes) || bytes.size() > ms_MaxFileSize) return false;
  m_FileTime = ReadFileTime();
  kernel::cl_String name = m_FileName;
  int made = MakeBuffer(bytes.data(), static_cast<int>(bytes.size()), name);
  m_Size = made > 0 ? made : 0;
  if (m_Size == 0) {
    log->LogWarning("@files i_Resource: %s could not decode \"%s\"", NameOfClass(),
                    static_cast<char const*>(m_FileName));
  }
  return m_Size > 0;
}

void i_Resource::Free() {
  std::lock_guard<std::recursive_mutex> guard(m_Lock);
  CleanBuffer();
  m_Size = 0;
}

bool i_Resource::CheckUpdate() {
  std::lock_guard<std::recursive_mutex> guard(m_Lock);
  // A vanished file reads as -1 and so counts as changed if it had a time before.
  return ReadFileTime() != m_FileTime;
}

bool i_Resource::Update() {
  std::lock_guard<std::recursive_mutex> guard(m_Lock);
  // FillBuffer returns at once while m_Size is positive, so the old data must go first; a failed
  // reload leaves the resource empty.
  Free();
  return FillBuffer();
}

void i_Resource::UpdateFileDate() {
  std::lock_guard<std::recursive_mutex> guard(m_Lock);
  m_FileTime = ReadFileTime();
}

}  // namespace yarvo::services
