// Ogg bytes from outside: headers, length, every frame and the Vorbis sound, as opening and
// playing do.
#include <cstddef>
#include <cstdint>

#include "movie/Movie.h"
#include "os/Log.h"

namespace {
void Quiet(yarvo::platform::os::en_LogLevel, char const*, char const*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  yarvo::platform::os::SetLogHook(Quiet, nullptr);
  yarvo::platform::movie::CheckMovie(data, size);
  return 0;
}
