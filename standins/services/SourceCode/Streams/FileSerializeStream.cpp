/*
 * Lets the base serializer save to and load from files. Save builds the whole image in a memory
 * stream before it touches the file, and Load reads the whole file into memory before parsing,
 * while LoadMetaData works on the open file directly. A file that cannot be read or written is
 * reported through ErrorHandler after the earlier error is cleared.
 */
#include "services/FileSerializeStream.h"

#include <vector>

#include "services/FileDataStream.h"
#include "services/FileSystem.h"
#include "services/MemStream.h"

namespace yarvo::services {

YARVO_IMPLEMENT_CLASS(cl_FileSerializeStream, kernel::cl_SerializeStream, 0)

bool cl_FileSerializeStream::Save(char const* path, int flags) {
  // Zero keeps the serialize flags that were set before.
  if (flags != 0) SetSerializeFlags(static_cast<unsigned>(flags));
  cl_MemStream memory;
  bool saved = cl_SerializeStream::Save(memory);
  cl_FileDataStream file;
  // Close comes last in the chain because it flushes and renames the file; its failure counts as a
  // failed save even when the bytes were accepted.
  if (!memory.HasFailed() && file.Open(path, kernel::EN_STREAM_WRITE) &&
      file.WriteBuffer(memory.GetData(), memory.GetSize()) == memory.GetSize() && file.Close()) {
    return saved;
  }
  ClearError();
  ErrorHandler(kernel::EN_STREAMERR_NOSTREAM, "Save: file '%s' cannot be written",
               path ? path : "");
  return false;
}

bool cl_FileSerializeStream::Load(char const* path, int location) {
  std::vector<unsigned char> bytes;
  cl_FileSystem* files = cl_FileSystem::GetInstance(false);
  if (!files || !files->ReadFile(path, bytes, location) ||
      bytes.size() > cl_MemStream::ms_MaxSize) {
    ClearError();
    ErrorHandler(kernel::EN_STREAMERR_NOSTREAM, "Load: file '%s' cannot be read", path ? path : "");
    return false;
  }
  // The stream borrows the vector's memory instead of copying it, so bytes must outlive it. An
  // empty file gives an empty stream.
  cl_MemStream memory(bytes.data(), static_cast<int>(bytes.size()), false);
  return cl_SerializeStream::Load(memory);
}

bool cl_FileSerializeStream::LoadMetaData(char const* path, int& size, unsigned char const*& bytes,
                                          int location) {
  // Cleared first so that a failed open leaves the caller with zero and null.
  size = 0;
  bytes = nullptr;
  cl_FileDataStream file;
  if (!file.Open(path, kernel::EN_STREAM_READ, 0, location)) {
    ClearError();
    ErrorHandler(kernel::EN_STREAMERR_NOSTREAM, "LoadMetaData: file '%s' cannot be read",
                 path ? path : "");
    return false;
  }
  unsigned stored = 0;
  void const* data = nullptr;
  bool ok = cl_SerializeStream::LoadMetaData(file, stored, data);
  size = static_cast<int>(stored);
  bytes = static_cast<unsigned char const*>(data);
  return ok;
}

// The text lives in this object, and the next call overwrites it.
char const* cl_FileSerializeStream::GetLastError() {
  cl_SerializeStream::GetLastError(m_ErrorText);
  return m_ErrorText;
}

kernel::cl_Serializeable* cl_FileSerializeStream::GetSerializeable(
    int i, st_ObjectCreateStruct const* cs) const {
  kernel::cl_Serializeable* object = cl_SerializeStream::GetSerializeable(i);
  // Null therefore means either no object at this index or one of another kind; a null cs accepts
  // whatever kind is found.
  if (object && cs && !cl_Root::IsKindOf(object->GetCreateStruct(), cs)) return nullptr;
  return object;
}

}  // namespace yarvo::services
