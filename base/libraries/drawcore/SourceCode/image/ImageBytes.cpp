/*
 * Gives the image holders their error log, size limit and zeroed buffers. AllocateImage checks the
 * size first, then rounds the pixel bytes up to whole words for AllocateWords; a failure is logged
 * and comes back as null.
 */
#include "image/ImageBytes.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "services/Log.h"

namespace yarvo::drawcore::image {

void LogImageError(char const* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  // Longer messages are cut to 511 characters and still end in a zero.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  services::cl_LogSystem::GetInstance()->LogText("subsystem", services::EN_LOG_MESSAGE_ERROR, text);
}

ImageWordBuffer AllocateWords(uint64_t count) {
  // A count of zero still asks for one word, so null means a failed allocation even for an empty
  // palette.
  return ImageWordBuffer(static_cast<uint32_t*>(std::calloc(count ? count : 1, sizeof(uint32_t))));
}

bool CheckImageSize(char const* holder, uint64_t width, uint64_t height) {
  // Each side is at most kMaxImagePixels, so the product cannot overflow.
  if (width == 0 || height == 0 || width > kMaxImagePixels || height > kMaxImagePixels ||
      width * height > kMaxImagePixels) {
    LogImageError("%s: an image of %llu by %llu pixels is not decoded", holder,
                  static_cast<unsigned long long>(width), static_cast<unsigned long long>(height));
    return false;
  }
  return true;
}

ImageWordBuffer AllocateImage(char const* holder, uint32_t width, uint32_t height,
                              unsigned bytesPerPixel) {
  if (!CheckImageSize(holder, width, height)) return nullptr;
  uint64_t const count = uint64_t(width) * height;
  // Five pixels of one byte take (5 + 3) / 4 = 2 words.
  ImageWordBuffer words = AllocateWords((count * bytesPerPixel + 3) / 4);
  if (!words) LogImageError("%s: out of memory for %u by %u pixels", holder, width, height);
  return words;
}

}  // namespace yarvo::drawcore::image
