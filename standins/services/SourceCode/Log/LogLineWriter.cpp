/*
 * Turns log records into single text lines and folds runs of equal records into a count. Write
 * asks Accepts, compares the record with the last one written and passes finished lines to
 * WriteLine, where a derived writer such as the stderr one puts them out. The last record and the
 * repeat count carry over between calls without a lock here, so calls must come one at a time.
 */
#include <cstdlib>
#include <cstring>

#include "services/Log.h"

namespace yarvo::services {

namespace {

// Length of the well-formed UTF-8 sequence at `p` (shortest form, no surrogates, at most
// U+10FFFF), 0 when it is not one.
std::size_t Utf8Length(unsigned char const* p, std::size_t left) {
  unsigned char c = p[0];
  std::size_t length;
  uint32_t code;
  // 0x80 to 0xBF are continuation bytes and 0xC0 and 0xC1 could only begin overlong forms, so none
  // of them may lead.
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
    code = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    code = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    code = c & 0x07;
  } else {
    return 0;
  }
  if (left < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    code = (code << 6) | (p[i] & 0x3F);
  }
  // E0 80 AF decodes to 0x2F, which is below 0x800, so this overlong slash is refused.
  if (length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) return 0;
  if (length == 4 && (code < 0x10000 || code > 0x10FFFF)) return 0;
  return length;
}

}  // namespace

// Bytes outside tab, printable ASCII and well-formed UTF-8 become \xNN. A newline turns into \x0A,
// which keeps each record on one line. Backslashes pass unchanged, so the result cannot be decoded
// back without doubt.
std::string cl_LogLineWriter::Escape(std::string const& text) {
  static char const hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  auto const* bytes = reinterpret_cast<unsigned char const*>(text.data());
  std::size_t size = text.size();
  for (std::size_t i = 0; i < size;) {
    unsigned char c = bytes[i];
    if (c == '\t' || (c >= 0x20 && c < 0x7F)) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    if (c >= 0x80) {
      std::size_t length = Utf8Length(bytes + i, size - i);
      if (length) {
        out.append(text, i, length);
        i += length;
        continue;
      }
    }
    out += "\\x";
    out += hex[c >> 4];
    out += hex[c & 0x0F];
    ++i;
  }
  return out;
}

std::string cl_LogLineWriter::FormatLine(st_LogRecord const& record) {
  char head[64];
  std::snprintf(head, sizeof head, "%10.3f %c [", record.m_Seconds,
                static_cast<char>(record.m_Level));
  std::string line = head;
  line += Escape(record.m_Channel);
  line += "] ";
  line += Escape(record.m_Text);
  line += '\n';
  return line;
}

bool cl_LogLineWriter::Accepts(st_LogRecord const&) const { return true; }

void cl_LogLineWriter::Write(st_LogRecord const& record) {
  if (!Accepts(record)) return;
  if (m_HasLast && record.m_Level == m_Last.m_Level && record.m_Channel == m_Last.m_Channel &&
      record.m_Text == m_Last.m_Text) {
    // The second is counted from the first repeat: repeats at 5.0, 5.4 and 6.0 give one note at
    // 6.0 saying 3 times.
    if (m_Repeats == 0) m_RepeatsSince = record.m_Seconds;
    ++m_Repeats;
    // A record repeated every frame still shows up once a second.
    if (record.m_Seconds - m_RepeatsSince >= 1.0) WriteRepeats(record.m_Seconds);
    return;
  }
  // The pending count must go out before m_Last is replaced, because the note borrows its level
  // and channel.
  WriteRepeats(record.m_Seconds);
  WriteLine(FormatLine(record));
  m_Last = record;
  m_HasLast = true;
}

void cl_LogLineWriter::Flush() {
  // Repeats do not update m_Last, so this note carries the time of the record that was written in
  // full.
  if (m_HasLast) WriteRepeats(m_Last.m_Seconds);
}

void cl_LogLineWriter::WriteRepeats(double seconds) {
  if (m_Repeats == 0) return;
  st_LogRecord note = m_Last;
  note.m_Seconds = seconds;
  note.m_Text = "... repeated " + std::to_string(m_Repeats) + " times";
  WriteLine(FormatLine(note));
  m_Repeats = 0;
}

// ---- cl_Log2Stderr ----

cl_Log2Stderr::cl_Log2Stderr() : m_Filter(1) {
  if (char const* choice = std::getenv("ORVELII_LOG_STDERR")) {
    // Any other value of the variable leaves the default of 1, which passes errors and warnings.
    if (std::strcmp(choice, "all") == 0) m_Filter = 2;
    if (std::strcmp(choice, "none") == 0) m_Filter = 0;
  }
}

bool cl_Log2Stderr::Accepts(st_LogRecord const& record) const {
  if (m_Filter == 2) return true;
  if (m_Filter == 0) return false;
  return record.m_Level == EN_LOG_LEVEL_ERROR || record.m_Level == EN_LOG_LEVEL_WARNING;
}

void cl_Log2Stderr::WriteLine(std::string const& line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace yarvo::services
