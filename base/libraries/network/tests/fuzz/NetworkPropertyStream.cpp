// Property streams as they come from peers and from enumeration answers: the reader must never
// read past the input, and whatever it accepts must write back to a stream it reads alike.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "kernel/PropertyHolder.h"
#include "network/NetworkHelper.h"
#include "services/MemStream.h"

using namespace yarvo;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  if (size > (1u << 20)) return 0;
  services::cl_MemStream stream(data, static_cast<int>(size), false);
  kernel::cl_PropertyHolder holder;
  if (!network::cl_NetworkHelper::ReadPropertyStream(stream, holder)) {
    if (holder.GetPropertyCount() != 0) std::abort();  // a damaged stream sets nothing
    return 0;
  }
  if (stream.GetBytesLeft() < 0) std::abort();
  services::cl_MemStream again;
  network::cl_NetworkHelper::WritePropertyStream(holder, again);
  services::cl_MemStream reread(again.GetData(), again.GetSize(), false);
  kernel::cl_PropertyHolder copy;
  if (!network::cl_NetworkHelper::ReadPropertyStream(reread, copy) ||
      copy.GetPropertyCount() != holder.GetPropertyCount())
    std::abort();
  return 0;
}
