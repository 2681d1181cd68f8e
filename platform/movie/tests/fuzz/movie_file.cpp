// Ogg bytes from outside: headers, length, every frame and the Vorbis sound, as opening and
// playing do.
#include <cstddef>
#include <cstdint>

#include "movie/Movie.h"

namespace {
void Quiet(char const*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  yarvo::platform::movie::SetLogSink(Quiet);
  yarvo::platform::movie::CheckMovie(data, size);
  return 0;
}
