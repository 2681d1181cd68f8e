// The block a save gathers its writes in (SerializeStreamGather.h). Every value is encoded as the
// data streams encode it: little-endian, a string as its int length and its bytes, a 16-bit
// string as its int unit count and UTF-16LE units.
#include "SerializeStreamGather.h"

#include "kernel/String.h"
#include "kernel/UnicodeString.h"

namespace yarvo::kernel {

void cl_SerializeStream::cl_WriteGather::Attach(i_DataStream* target) {
  Flush();
  m_pTarget = target;
}

int cl_SerializeStream::cl_WriteGather::FetchBase() {
  m_Base = m_pTarget ? m_pTarget->Tell() : 0;
  m_BaseKnown = true;
  return m_Base;
}

void cl_SerializeStream::cl_WriteGather::Flush() {
  if (m_pTarget && m_End > 0) {
    int const base = Base();
    m_pTarget->WriteBuffer(m_pBlock.get(), m_End);
    // A size written in place last leaves the position inside the block: the data stream goes
    // there too, as it would have had it written each value itself.
    if (m_Cursor != m_End) m_pTarget->Seek(base + m_Cursor);
  }
  m_Cursor = 0;
  m_End = 0;
  m_BaseKnown = false;  // the data stream moved on; its own position is the next base
}

// What does not fit the block's rest: the block goes out first, and what exceeds a whole block
// goes straight to the data stream.
void cl_SerializeStream::cl_WriteGather::PutLarge(void const* bytes, int count) {
  if (count <= 0) return;
  Flush();
  if (count > kBlock) {
    if (m_pTarget)
      m_pTarget->WriteBuffer(static_cast<unsigned char*>(const_cast<void*>(bytes)), count);
    return;
  }
  std::memcpy(m_pBlock.get() + m_Cursor, bytes, static_cast<std::size_t>(count));
  Advance(count);
}

// ---- writing ----

i_DataStream& cl_SerializeStream::cl_WriteGather::operator<<(cl_UnicodeString const& value) {
  int const length = static_cast<int>(value.GetLength());
  PutLE(static_cast<uint32_t>(length), 4);
  char16_t const* units = value.GetBuffer();
  for (int i = 0; i < length; ++i) PutLE(units[i], 2);
  return *this;
}

i_DataStream& cl_SerializeStream::cl_WriteGather::operator<<(cl_String const& value) {
  int const length = static_cast<int>(value.GetLength());
  PutLE(static_cast<uint32_t>(length), 4);
  Put(value.GetBuffer(), length);
  return *this;
}

i_DataStream& cl_SerializeStream::cl_WriteGather::operator<<(char const* value) {
  int const length = value ? static_cast<int>(std::strlen(value)) : 0;
  PutLE(static_cast<uint32_t>(length), 4);
  Put(value, length);
  return *this;
}

i_DataStream& cl_SerializeStream::cl_WriteGather::operator<<(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return PutLE(bits, 8);
}

i_DataStream& cl_SerializeStream::cl_WriteGather::operator<<(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return PutLE(bits, 4);
}

int cl_SerializeStream::cl_WriteGather::WriteBuffer(unsigned char* buffer, int count) {
  if (!buffer || count <= 0) return 0;
  Put(buffer, count);
  return count;
}

bool cl_SerializeStream::cl_WriteGather::Seek(int position) {
  int const base = Base();
  if (position >= base && position - base <= m_End) {
    m_Cursor = position - base;
    return true;
  }
  Flush();
  return m_pTarget ? m_pTarget->Seek(position) : false;
}

// ---- everything else is the data stream's ----

#define YARVO_GATHER_READ(type)                                              \
  i_DataStream& cl_SerializeStream::cl_WriteGather::operator>>(type value) { \
    Flush();                                                                 \
    if (m_pTarget) *m_pTarget >> value;                                      \
    return *this;                                                            \
  }

YARVO_GATHER_READ(cl_UnicodeString&)
YARVO_GATHER_READ(cl_String&)
YARVO_GATHER_READ(char*)
YARVO_GATHER_READ(bool&)
YARVO_GATHER_READ(double&)
YARVO_GATHER_READ(float&)
YARVO_GATHER_READ(int&)
YARVO_GATHER_READ(short&)
YARVO_GATHER_READ(unsigned char&)
YARVO_GATHER_READ(signed char&)

#undef YARVO_GATHER_READ

int cl_SerializeStream::cl_WriteGather::ReadBuffer(unsigned char* buffer, int count) {
  Flush();
  return m_pTarget ? m_pTarget->ReadBuffer(buffer, count) : 0;
}

int cl_SerializeStream::cl_WriteGather::GetSize() {
  Flush();
  return m_pTarget ? m_pTarget->GetSize() : 0;
}

unsigned char* cl_SerializeStream::cl_WriteGather::GetData() {
  Flush();
  return m_pTarget ? m_pTarget->GetData() : nullptr;
}

en_StreamMode cl_SerializeStream::cl_WriteGather::GetMode() {
  return m_pTarget ? m_pTarget->GetMode() : EN_STREAM_WRITE;
}

void cl_SerializeStream::cl_WriteGather::SetMode(en_StreamMode mode) {
  Flush();
  if (m_pTarget) m_pTarget->SetMode(mode);
}

}  // namespace yarvo::kernel
