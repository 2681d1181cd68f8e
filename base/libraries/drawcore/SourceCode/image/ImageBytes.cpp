#include "image/ImageBytes.h"

#include <cstdarg>
#include <cstdio>
#include <new>

namespace yarvo::drawcore::image {

void LogImageError(char const* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::fprintf(stderr, "@subsystem #E %s\n", text);
}

std::unique_ptr<uint32_t[]> AllocateWords(uint64_t count) {
  return std::unique_ptr<uint32_t[]>(new (std::nothrow) uint32_t[count]());
}

std::unique_ptr<uint32_t[]> AllocateImage(char const* holder, uint32_t width, uint32_t height,
                                          unsigned bytesPerPixel) {
  uint64_t count = uint64_t(width) * height;
  if (count == 0 || count > kMaxImagePixels) {
    LogImageError("%s: an image of %u by %u pixels is not decoded", holder, width, height);
    return nullptr;
  }
  std::unique_ptr<uint32_t[]> words = AllocateWords((count * bytesPerPixel + 3) / 4);
  if (!words) LogImageError("%s: out of memory for %u by %u pixels", holder, width, height);
  return words;
}

}  // namespace yarvo::drawcore::image
