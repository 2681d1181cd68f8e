// Messages from peers: a reader that takes counts and lengths from the body, as the dispatchers
// do, must never read past the end, and a failed read leaves the message invalid.
#include <cstddef>
#include <cstdint>

#include "kernel/String.h"
#include "kernel/UnicodeString.h"
#include "services/NetMessage.h"

using namespace yarvo::services;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  if (size > (1u << 20)) return 0;
  cl_NetMessage msg(data, static_cast<int>(size), false);
  if (!msg.IsValid()) return 0;
  signed char type = msg.GetType();
  int count = 0;
  msg >> count;
  for (int i = 0; i < count && msg.IsValid(); ++i) {
    unsigned char kind = 0;
    msg >> kind;
    switch (kind % 5) {
      case 0: {
        yarvo::kernel::cl_String text;
        msg >> text;
        break;
      }
      case 1: {
        yarvo::kernel::cl_UnicodeString wide;
        msg >> wide;
        break;
      }
      case 2: {
        float value;
        msg >> value;
        break;
      }
      case 3: {
        unsigned char bytes[16];
        int length = 0;
        msg >> length;
        if (length > 0 && length <= 16 && length <= msg.GetBytesLeft())
          msg.ReadBuffer(bytes, length);
        break;
      }
      default: {
        short value;
        msg >> value;
        break;
      }
    }
    if (msg.GetBytesLeft() < 0) __builtin_trap();
  }
  if (!msg.IsValid() && msg.GetType() != 0) __builtin_trap();
  msg.Rewind();
  if (msg.GetType() != type) __builtin_trap();
  return 0;
}
