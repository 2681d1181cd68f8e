// Helpers of the network forms of commands and frames: what a reader of peer bytes needs to tell
// a whole value from a failed read and to keep every count and length inside what is left.
#pragma once

#include "kernel/DataStream.h"
#include "kernel/String.h"
#include "kernel/UnicodeString.h"
#include "services/Log.h"
#include "services/MemStream.h"

namespace yarvo::playcore::wire {

inline services::cl_LogSystem& Log() { return *services::cl_LogSystem::GetInstance(); }

// Our byte streams remember a failed read; any other stream is judged by its position alone.
inline bool Failed(kernel::i_DataStream& stream) {
  auto* bytes = yarvo::DynamicCast<services::cl_MemStream>(&stream);
  return bytes && bytes->HasFailed();
}

inline int BytesLeft(kernel::i_DataStream& stream) {
  int const left = stream.GetSize() - stream.Tell();
  return left > 0 ? left : 0;
}

// A counted text of at most `maxBytes` bytes (units × 2 for a 16-bit text); false, with the
// stream left where the count began, when the count is out of bounds.
template <class Text>
bool ReadBoundedText(kernel::i_DataStream& stream, Text& text, int maxBytes, int unitBytes) {
  int const start = stream.Tell();
  int count = 0;
  stream >> count;
  if (Failed(stream) || count < 0 || count > maxBytes / unitBytes ||
      count * unitBytes > BytesLeft(stream)) {
    stream.Seek(start);
    return false;
  }
  stream.Seek(start);
  stream >> text;
  return !Failed(stream);
}

inline bool ReadText(kernel::i_DataStream& stream, kernel::cl_String& text, int maxBytes) {
  return ReadBoundedText(stream, text, maxBytes, 1);
}
inline bool ReadText(kernel::i_DataStream& stream, kernel::cl_UnicodeString& text, int maxBytes) {
  return ReadBoundedText(stream, text, maxBytes, 2);
}

}  // namespace yarvo::playcore::wire
