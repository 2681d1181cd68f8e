#include "PeernetInternal.h"

namespace yarvo::platform::peernet {

std::unique_ptr<i_Peernet> CreateEnet() {
  os::Log(os::EN_LOG_ERROR, "network", "peernet: the ENet back end is not built yet");
  return nullptr;
}

}  // namespace yarvo::platform::peernet
