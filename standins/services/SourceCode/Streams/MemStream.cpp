/*
 * Keeps a byte stream in one block of memory that is either owned and growable or borrowed and
 * read-only. Reads and writes share m_Position, which stays between 0 and m_Size, and writes pass
 * through Reserve before they copy. Clear turns either form into an empty, writable stream.
 */
#include "services/MemStream.h"

#include <cstdlib>
#include <cstring>

namespace yarvo::services {

YARVO_IMPLEMENT_CLASS(cl_MemStream, kernel::i_DataStream, 0)

cl_MemStream::cl_MemStream() = default;

cl_MemStream::cl_MemStream(unsigned char const* data, int size, bool copy)
    : m_Mode(kernel::EN_STREAM_READ) {
  // Null or empty input leaves an empty stream in read mode.
  if (!data || size <= 0) return;
  if (!copy) {
    m_pData = const_cast<unsigned char*>(data);  // never written: the stream is not owned
    m_Size = m_Capacity = size;
    m_Owned = false;
    return;
  }
  if (Reserve(size)) {
    std::memcpy(m_pData, data, static_cast<std::size_t>(size));
    m_Size = size;
  }
}

cl_MemStream::~cl_MemStream() {
  if (m_Owned) std::free(m_pData);
}

void cl_MemStream::Clear() {
  // A borrowed block is dropped without being freed, while an owned one is kept with its capacity
  // for reuse.
  if (!m_Owned) {
    m_pData = nullptr;
    m_Capacity = 0;
    m_Owned = true;
  }
  m_Size = 0;
  m_Position = 0;
  m_Mode = kernel::EN_STREAM_WRITE;
  ClearFailure();
}

bool cl_MemStream::Reserve(int size) {
  if (!m_Owned || size < 0) return false;
  if (size <= m_Capacity) return true;
  // Growth by half again keeps appending cheap, capped at the largest int-addressable block.
  long long grown = static_cast<long long>(m_Capacity) + m_Capacity / 2;
  // From capacity 64, a need of 65 grows to 96 and a need of 200 grows to exactly 200; an empty
  // stream starts with at least 64.
  long long want = grown > size ? grown : size;
  if (want < 64) want = 64;
  if (want > ms_MaxSize) want = ms_MaxSize;
  void* block = std::realloc(m_pData, static_cast<std::size_t>(want));
  // When realloc fails the old block is still valid, so the content and m_Capacity remain as they
  // were.
  if (!block) return false;
  m_pData = static_cast<unsigned char*>(block);
  m_Capacity = static_cast<int>(want);
  return true;
}

bool cl_MemStream::Seek(int position) {
  if (position < 0 || position > m_Size) return false;
  m_Position = position;
  ClearFailure();
  return true;
}

bool cl_MemStream::GetBytes(void* out, int count) {
  if (count < 0 || count > m_Size - m_Position) return false;
  if (count > 0) std::memcpy(out, m_pData + m_Position, static_cast<std::size_t>(count));
  m_Position += count;
  return true;
}

// Overwrites from m_Position on and extends m_Size only when the write passes the old end. A
// refused write changes neither position nor size.
bool cl_MemStream::PutBytes(void const* in, int count) {
  if (m_Mode != kernel::EN_STREAM_WRITE || !m_Owned || count < 0) return false;
  if (count > ms_MaxSize - m_Position) return false;
  int end = m_Position + count;
  if (!Reserve(end)) return false;
  if (count > 0) std::memcpy(m_pData + m_Position, in, static_cast<std::size_t>(count));
  m_Position = end;
  if (end > m_Size) m_Size = end;
  return true;
}

int cl_MemStream::ReadBuffer(unsigned char* buffer, int count) {
  if (HasFailed() || !buffer || count <= 0) return 0;
  int left = m_Size - m_Position;
  int moved = count < left ? count : left;
  GetBytes(buffer, moved);
  return moved;
}

// A refused write also marks the stream as failed, which makes ReadBuffer return 0 until Seek or
// Clear resets it.
int cl_MemStream::WriteBuffer(unsigned char* buffer, int count) {
  if (!buffer || count <= 0) return 0;
  if (!PutBytes(buffer, count)) {
    Fail("write");
    return 0;
  }
  return count;
}

}  // namespace yarvo::services
