// The crash report's line writer and logical addresses: async-signal-safe, shared by the
// handler and the symbol program.
#include <errno.h>
#include <unistd.h>

#include <cstring>

#include "CrashReportInternal.h"

namespace yarvo::platform::os::internal {

// ---- line writer ----

bool WriteAll(int fd, void const* data, size_t size) {
  char const* p = static_cast<char const*>(data);
  while (size > 0) {
    ssize_t written = write(fd, p, size);
    if (written < 0) {
      // A signal before anything was written is no failure; the same bytes are tried again.
      if (errno == EINTR) continue;
      return false;
    }
    // write may take only part of the data, so the loop goes on from the first unwritten byte.
    p += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

cl_LineWriter& cl_LineWriter::Text(char const* text) {
  return text ? Text(text, std::strlen(text)) : *this;
}

cl_LineWriter& cl_LineWriter::Text(char const* text, size_t length) {
  while (length > 0) {
    // Text longer than the buffer goes out in buffer-sized pieces, in order, without allocating.
    if (m_Used == sizeof m_Buffer) Flush();
    size_t take = sizeof m_Buffer - m_Used;
    if (take > length) take = length;
    std::memcpy(m_Buffer + m_Used, text, take);
    m_Used += take;
    text += take;
    length -= take;
  }
  return *this;
}

cl_LineWriter& cl_LineWriter::Hex(uint64_t value, int digits) {
  static char const kDigits[] = "0123456789ABCDEF";
  char text[16];
  int count = 0;
  do {
    // Digits fill the array from its right end, lowest first. The value 0x1A with digits 4 gives
    // "1A", then is padded to "001A"; digits is a minimum and never cuts a longer value.
    text[15 - count++] = kDigits[value & 15];
    value >>= 4;
  } while (value != 0 && count < 16);
  while (count < digits && count < 16) text[15 - count++] = '0';
  return Text(text + 16 - count, static_cast<size_t>(count));
}

cl_LineWriter& cl_LineWriter::Dec(uint64_t value) {
  // The largest 64-bit value has 20 decimal digits.
  char text[20];
  int count = 0;
  do {
    text[19 - count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return Text(text + 20 - count, static_cast<size_t>(count));
}

void cl_LineWriter::Flush() {
  if (m_Used > 0) WriteAll(m_Fd, m_Buffer, m_Used);
  // The buffer is emptied even when the write failed, so Text can always go on.
  m_Used = 0;
}

void WriteLogicalAddress(cl_LineWriter& out, st_CodeLocation const& location) {
  out.Hex(location.m_Segment, 4).Text(":").Hex(location.m_SegmentOffset, 16).Text(" ");
  out.Text(location.m_Module);
}

}  // namespace yarvo::platform::os::internal
