// A stream over a block of memory: written from empty (write mode), or read from given bytes
// (read mode). The serialise stream makes it by class name for compressing and inflating.
#pragma once

#include <climits>

#include "services/ByteStream.h"

namespace yarvo::services {

class cl_MemStream : public cl_ByteStream {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr int ms_MaxSize = INT_MAX;

  // Empty, in write mode.
  cl_MemStream();
  // Over `size` bytes, in read mode. Without `copy` the stream only refers to the bytes, which
  // must outlive it, and cannot be written.
  cl_MemStream(unsigned char const* data, int size, bool copy = true);
  ~cl_MemStream() override;
  cl_MemStream(cl_MemStream const&) = delete;
  cl_MemStream& operator=(cl_MemStream const&) = delete;

  char const* NameOfClass() const override { return "cl_MemStream"; }

  int ReadBuffer(unsigned char* buffer, int count) override;
  int WriteBuffer(unsigned char* buffer, int count) override;
  int GetSize() override { return m_Size; }
  unsigned char* GetData() override { return m_pData; }
  int Tell() override { return m_Position; }
  // 0 to the size; a successful seek also clears the failure flag.
  bool Seek(int position) override;
  kernel::en_StreamMode GetMode() override { return m_Mode; }
  void SetMode(kernel::en_StreamMode mode) override { m_Mode = mode; }

  // Empties the stream (write mode, position 0); referred bytes are let go.
  void Clear();
  // Makes room for `size` bytes in all; false when they cannot be had.
  bool Reserve(int size);

 protected:
  bool GetBytes(void* out, int count) override;
  bool PutBytes(void const* in, int count) override;

 private:
  unsigned char* m_pData = nullptr;
  int m_Size = 0;
  int m_Capacity = 0;
  int m_Position = 0;
  kernel::en_StreamMode m_Mode = kernel::EN_STREAM_WRITE;
  bool m_Owned = true;
};

}  // namespace yarvo::services
