// Ini-encoded 16-bit text and numbers come from files: decoding any bytes must be safe, and
// what was decoded must encode and decode to the same units again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kernel/String.h"
#include "kernel/UnicodeString.h"

using yarvo::kernel::cl_String;
using yarvo::kernel::cl_UnicodeString;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  std::string bytes(reinterpret_cast<char const*>(data), size);
  cl_String text(bytes.c_str());

  cl_UnicodeString decoded;
  decoded.SetIniString(text);
  cl_String encoded;
  decoded.GetIniString(encoded);
  cl_UnicodeString again;
  again.SetIniString(encoded);
  if (!(again == decoded)) std::abort();

  (void)text.ToInteger();
  (void)text.IsInteger();
  (void)text.IsFloat();
  (void)decoded.ToInteger();
  (void)decoded.ToFloat();
  (void)decoded.ToUtf8();
  cl_String narrow(decoded);
  if (narrow.GetLength() > decoded.GetLength()) std::abort();
  return 0;
}
