// The base of resource classes of other libraries (samples, textures, texts): a file found
// through the file system whose bytes a subclass decodes (MakeBuffer) and drops (CleanBuffer).
// The resource manager makes them and shares one object per class and file.
#pragma once

#include <cstdint>
#include <mutex>

#include "kernel/RootRef.h"
#include "kernel/String.h"

namespace yarvo::services {

class i_Resource : public cl_RootRef {
  YARVO_DECLARE_INTERFACE()

 public:
  static constexpr int ms_MaxFileSize = 256 * 1024 * 1024;

  i_Resource() = default;
  ~i_Resource() override = default;
  i_Resource(i_Resource const&) = delete;
  i_Resource& operator=(i_Resource const&) = delete;

  // Decodes the file's bytes; gives the decoded size, 0 for failure. `name` is the file name.
  virtual int MakeBuffer(unsigned char* data, int size, kernel::cl_String& name) = 0;
  // Drops the decoded data.
  virtual bool CleanBuffer() = 0;

  // Reads the file (at most 256 MiB) and hands it to MakeBuffer once; true when the decoded
  // size is above 0. Does nothing when the resource already holds data.
  bool FillBuffer();
  bool Load() { return FillBuffer(); }
  // CleanBuffer, then size 0.
  void Free();

  int GetBufferSize() const { return m_Size; }
  bool HasData() const { return m_Size > 0; }
  // The name the file is read by (relative to the roots, or absolute inside them).
  char const* GetFileName() const { return m_FileName; }

  // Whether the file's time differs from the one remembered at the fill.
  bool CheckUpdate();
  // Free, then FillBuffer.
  bool Update();
  // Remembers the file's current time.
  void UpdateFileDate();

 private:
  friend class cl_ResourceManager;

  int64_t ReadFileTime();

  std::recursive_mutex m_Lock;  // MakeBuffer and CleanBuffer may call back into the resource
  kernel::cl_String m_FileName;
  int m_Size = 0;
  int64_t m_FileTime = 0;
};

}  // namespace yarvo::services
