/*
 * Turns single values and strings into fixed-width little-endian bytes and back, using the
 * stream's own PutBytes, GetBytes, Seek and Tell. Strings are stored as a 32-bit count followed by
 * their characters, without a terminator. A failure sets m_Failed, and from then on the reading
 * operators take no more bytes and deliver zero or empty values, so a run of reads needs no check
 * after each one.
 */
#include "services/ByteStream.h"

#include <cstring>
#include <vector>

#include "kernel/String.h"
#include "kernel/UnicodeString.h"
#include "os/ByteOrder.h"
#include "services/Log.h"

namespace yarvo::services {

using platform::os::GetLE;
using platform::os::PutLE;

// Each failure sets the flag, but only the first is logged, since the ones after it mostly follow
// from it. The position logged is the one at the time of the call.
void cl_ByteStream::Fail(char const* what) {
  m_Failed = true;
  if (m_FailureLogged) return;
  m_FailureLogged = true;
  cl_LogSystem::GetInstance()->LogInfo("@streams %s: %s failed at byte %d of %d", NameOfClass(),
                                       what, Tell(), GetSize());
}

// A position behind the end counts as nothing left, so callers can compare sizes without meeting a
// negative number.
int cl_ByteStream::GetBytesLeft() {
  int left = GetSize() - Tell();
  return left > 0 ? left : 0;
}

// ---- writing ----

#define YARVO_WRITE_LE(bits, value)                         \
  do {                                                      \
    unsigned char bytes[(bits) / 8];                        \
    PutLE(bytes, static_cast<uint64_t>(value), (bits) / 8); \
    if (!PutBytes(bytes, (bits) / 8)) Fail("write");        \
  } while (false)

kernel::i_DataStream& cl_ByteStream::operator<<(bool value) {
  YARVO_WRITE_LE(8, value ? 1u : 0u);
  return *this;
}

kernel::i_DataStream& cl_ByteStream::operator<<(double value) {
  uint64_t bits;
  // Copies the bit pattern, so that each value, NaN included, is stored bit for bit; a cast would
  // convert the number instead.
  std::memcpy(&bits, &value, sizeof bits);
  YARVO_WRITE_LE(64, bits);
  return *this;
}

kernel::i_DataStream& cl_ByteStream::operator<<(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  YARVO_WRITE_LE(32, bits);
  return *this;
}

kernel::i_DataStream& cl_ByteStream::operator<<(int value) {
  YARVO_WRITE_LE(32, static_cast<uint32_t>(value));
  return *this;
}

kernel::i_DataStream& cl_ByteStream::operator<<(short value) {
  YARVO_WRITE_LE(16, static_cast<uint16_t>(value));
  return *this;
}

kernel::i_DataStream& cl_ByteStream::operator<<(unsigned char value) {
  YARVO_WRITE_LE(8, value);
  return *this;
}

kernel::i_DataStream& cl_ByteStream::operator<<(signed char value) {
  YARVO_WRITE_LE(8, static_cast<unsigned char>(value));
  return *this;
}

#undef YARVO_WRITE_LE

// The count goes first so that the reader knows how much to fetch. "abc" takes 4 + 3 = 7 bytes,
// and empty or null text just the 4 of a zero count.
void cl_ByteStream::WriteText(char const* text, int length) {
  *this << length;
  if (length > 0 && !PutBytes(text, length)) Fail("write");
}

kernel::i_DataStream& cl_ByteStream::operator<<(char const* value) {
  WriteText(value, value ? static_cast<int>(std::strlen(value)) : 0);
  return *this;
}

kernel::i_DataStream& cl_ByteStream::operator<<(kernel::cl_String const& value) {
  WriteText(value.GetBuffer(), static_cast<int>(value.GetLength()));
  return *this;
}

kernel::i_DataStream& cl_ByteStream::operator<<(kernel::cl_UnicodeString const& value) {
  // The count is in 16-bit units and not in bytes: three units give a count of 3 and 4 + 6 = 10
  // bytes in all.
  int length = static_cast<int>(value.GetLength());
  *this << length;
  if (length <= 0) return *this;
  std::vector<unsigned char> bytes(static_cast<std::size_t>(length) * 2);
  char16_t const* units = value.GetBuffer();
  for (int i = 0; i < length; ++i) PutLE(&bytes[static_cast<std::size_t>(i) * 2], units[i], 2);
  if (!PutBytes(bytes.data(), static_cast<int>(bytes.size()))) Fail("write");
  return *this;
}

// ---- reading ----

#define YARVO_READ_LE(bits, target, type)                   \
  do {                                                      \
    unsigned char bytes[(bits) / 8];                        \
    if (m_Failed || !GetBytes(bytes, (bits) / 8)) {         \
      if (!m_Failed) Fail("read");                          \
      target = type{};                                      \
    } else {                                                \
      target = static_cast<type>(GetLE(bytes, (bits) / 8)); \
    }                                                       \
  } while (false)

kernel::i_DataStream& cl_ByteStream::operator>>(bool& value) {
  unsigned char byte;
  YARVO_READ_LE(8, byte, uint8_t);
  // Any byte other than 0 reads as true, though the writer stores only 0 and 1.
  value = byte != 0;
  return *this;
}

kernel::i_DataStream& cl_ByteStream::operator>>(double& value) {
  uint64_t bits;
  YARVO_READ_LE(64, bits, uint64_t);
  std::memcpy(&value, &bits, sizeof value);
  return *this;
}

kernel::i_DataStream& cl_ByteStream::operator>>(float& value) {
  uint32_t bits;
  YARVO_READ_LE(32, bits, uint32_t);
  std::memcpy(&value, &bits, sizeof value);
  return *this;
}

kernel::i_DataStream& cl_ByteStream::operator>>(int& value) {
  uint32_t bits;
  YARVO_READ_LE(32, bits, uint32_t);
  value = static_cast<int>(bits);
  return *this;
}

kernel::i_DataStream& cl_ByteStream::operator>>(short& value) {
  uint16_t bits;
  YARVO_READ_LE(16, bits, uint16_t);
  value = static_cast<short>(bits);
  return *this;
}

kernel::i_DataStream& cl_ByteStream::operator>>(unsigned char& value) {
  YARVO_READ_LE(8, value, uint8_t);
  return *this;
}

kernel::i_DataStream& cl_ByteStream::operator>>(signed char& value) {
  unsigned char byte;
  YARVO_READ_LE(8, byte, uint8_t);
  value = static_cast<signed char>(byte);
  return *this;
}

#undef YARVO_READ_LE

// Reads a string's count and checks it against the bytes that are left; a count that lies
// leaves the position where it was.
bool cl_ByteStream::ReadCount(int unitSize, int& count) {
  count = 0;
  if (m_Failed) return false;
  int start = Tell();
  int stored = 0;
  *this >> stored;
  if (m_Failed) return false;
  // The division comes before the product so that stored * unitSize cannot overflow. With units of
  // 2 bytes a count of 5 needs 10 bytes and is refused when 8 are left. This also keeps a damaged
  // count from causing a huge allocation.
  if (stored < 0 || stored > ms_MaxStringBytes / unitSize || stored * unitSize > GetBytesLeft()) {
    // The seek comes before Fail, so the logged position is that of the count.
    Seek(start);
    Fail("string length");
    return false;
  }
  count = stored;
  return true;
}

kernel::i_DataStream& cl_ByteStream::operator>>(kernel::cl_String& value) {
  int count;
  // Emptied first, so a failed count leaves an empty string and not the old one. A count of 0 is
  // no failure.
  value = "";
  if (!ReadCount(1, count) || count == 0) return *this;
  value.Reserve(count);
  char* buffer = value.GetBuffer();
  // The length is compared before the bytes are fetched, so that nothing is written into the
  // buffer unless Reserve gave the string the full length.
  if (value.GetLength() != count || !GetBytes(buffer, count)) {
    Fail("read");
    value = "";
    return *this;
  }
  buffer[count] = 0;
  return *this;
}

kernel::i_DataStream& cl_ByteStream::operator>>(kernel::cl_UnicodeString& value) {
  int count;
  value = u"";
  if (!ReadCount(2, count) || count == 0) return *this;
  // The bytes are fetched into a buffer of their own and then joined in pairs, so the result does
  // not depend on the byte order of the machine.
  std::vector<unsigned char> bytes(static_cast<std::size_t>(count) * 2);
  if (!GetBytes(bytes.data(), count * 2)) {
    Fail("read");
    return *this;
  }
  value.Reserve(count);
  if (value.GetLength() != count) {
    Fail("read");
    value = u"";
    return *this;
  }
  char16_t* units = value.GetBuffer();
  for (int i = 0; i < count; ++i) {
    units[i] = static_cast<char16_t>(GetLE(&bytes[static_cast<std::size_t>(i) * 2], 2));
  }
  units[count] = 0;
  return *this;
}

// The size of the target is not known here, so nothing is read and the stream is marked as failed.
// ReadString takes a capacity and serves such buffers.
kernel::i_DataStream& cl_ByteStream::operator>>(char*) {
  Fail("reading into a buffer of unknown size");
  return *this;
}

// Returns the stored length even when the buffer holds less, or -1 on failure. With 10 stored
// characters and a capacity of 8, it keeps 7 and a terminator and returns 10, so a result of
// capacity or more means the text was cut.
int cl_ByteStream::ReadString(char* buffer, int capacity) {
  if (buffer && capacity > 0) buffer[0] = 0;
  int count;
  if (!ReadCount(1, count)) return -1;
  // The whole string is read even if only part of it is kept, which leaves the position at the
  // next item. A null buffer thus skips the string.
  std::vector<char> text(static_cast<std::size_t>(count));
  if (count > 0 && !GetBytes(text.data(), count)) {
    Fail("read");
    return -1;
  }
  if (buffer && capacity > 0) {
    int keep = count < capacity - 1 ? count : capacity - 1;
    std::memcpy(buffer, text.data(), static_cast<std::size_t>(keep));
    buffer[keep] = 0;
  }
  return count;
}

}  // namespace yarvo::services
