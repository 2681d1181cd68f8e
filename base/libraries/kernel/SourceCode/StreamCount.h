// Counts read from a stream are checked against the bytes still to read before anything is
// allocated: a damaged or hostile file cannot ask for more than it can hold.
#pragma once

#include "kernel/SerializeStream.h"

namespace yarvo::kernel {

// Reads a count whose elements take at least `minBytes` each; false when it is negative or the
// rest of the stream cannot hold that many.
inline bool ReadCount(cl_SerializeStream& stream, int minBytes, int& count) {
  count = 0;
  stream >> count;
  if (count < 0 || count > stream.BytesLeft() / minBytes) {
    count = 0;
    return false;
  }
  return true;
}

}  // namespace yarvo::kernel
