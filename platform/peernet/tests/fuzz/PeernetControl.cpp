// peernet's control messages and enumeration datagrams as they come from the network: whatever
// parses must encode back to the same bytes, and nothing may read past the input.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ControlMessage.h"

using namespace yarvo::platform::peernet;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  st_Control control;
  if (ParseControl(data, size, control)) {
    if (control.members.size() >= kMaxPlayers) std::abort();
    std::vector<uint8_t> again = EncodeControl(control);
    if (again != std::vector<uint8_t>(data, data + size)) std::abort();
  }
  st_EnumMessage message;
  if (ParseEnum(data, size, message)) {
    if (message.reservedData.size() > static_cast<size_t>(kMaxReservedData)) std::abort();
    std::vector<uint8_t> again = EncodeEnum(message);
    if (again != std::vector<uint8_t>(data, data + size)) std::abort();
  }
  return 0;
}
