// A stream bound to a file found through the file system. Reading looks in the write root, then
// the data root. Writing goes to the write root into "<name>.tmp", which a successful Close
// renames over the file, so a failed write never leaves half a file in place of the old one.
#pragma once

#include <cstdio>
#include <string>

#include "services/ByteStream.h"

namespace yarvo::kernel {
class cl_String;
}

namespace yarvo::services {

class cl_FileDataStream : public cl_ByteStream {
 public:
  // Bits of `fileMode` in Open.
  enum {
    EN_FILE_APPEND = 1,  // write in place at the end of the existing file
    EN_FILE_TEXT = 2,    // accepted; bytes are not translated
    EN_FILE_DIRECT = 4,  // write the file itself, without the temporary file
  };
  static constexpr int ms_MaxLineBytes = 64 * 1024;

  cl_FileDataStream();
  cl_FileDataStream(char const* name, int mode);
  // Closes the file: a write stream without failures is kept, a failed one removed.
  ~cl_FileDataStream() override;
  cl_FileDataStream(cl_FileDataStream const&) = delete;
  cl_FileDataStream& operator=(cl_FileDataStream const&) = delete;

  char const* NameOfClass() const override { return "cl_FileDataStream"; }

  // `mode` 1 reads, 2 writes; `location` as in cl_FileSystem.
  bool Open(char const* name, int mode, int fileMode = 0, int location = -1);
  // False when anything written could not be stored; the old file then stays as it was.
  bool Close();
  bool IsOpen() const { return m_pFile != nullptr; }
  // The next line without its CR/LF, cut at 64 KiB; false at the end of the file.
  bool ReadLine(kernel::cl_String& line);

  int ReadBuffer(unsigned char* buffer, int count) override;
  int WriteBuffer(unsigned char* buffer, int count) override;
  int GetSize() override { return m_Size; }
  unsigned char* GetData() override { return nullptr; }
  int Tell() override { return m_Position; }
  bool Seek(int position) override;
  kernel::en_StreamMode GetMode() override { return m_Mode; }
  void SetMode(kernel::en_StreamMode mode) override { m_Mode = mode; }

 protected:
  bool GetBytes(void* out, int count) override;
  bool PutBytes(void const* in, int count) override;

 private:
  bool Position();
  void Reset();

  std::FILE* m_pFile = nullptr;
  int m_DirFd = -1;
  std::string m_Leaf;
  std::string m_TempLeaf;  // empty unless writing through a temporary file
  std::string m_FolderKey;
  int m_Size = 0;
  int m_Position = 0;
  long long m_FilePosition = -1;  // where the C stream stands; -1 unknown
  kernel::en_StreamMode m_Mode = kernel::EN_STREAM_READ;
  bool m_Writing = false;
  bool m_WriteError = false;
  bool m_LineCutWarned = false;
};

// The name force-feedback effect files use for the same stream.
class cl_BinaryFileStream : public cl_FileDataStream {
 public:
  using cl_FileDataStream::cl_FileDataStream;
};

}  // namespace yarvo::services
