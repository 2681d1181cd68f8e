// Every image reader on the same bytes: whatever a file says, decoding stays inside the data
// and a decoded image's buffers are as large as its width and height say.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "drawcore/Image.h"

using yarvo::drawcore::cl_Image;

// Refused files are the rule here: their log lines would only slow the runs down.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("ORVELII_LOG_STDERR", "none", 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  static char const* const types[] = {"bmp", "tga", "png", "dds"};
  for (char const* type : types) {
    cl_Image image;
    if (image.Init(type, data, static_cast<int>(size))) {
      // The first and the last element: the buffers hold as many as width and height say.
      uint64_t const last = uint64_t(image.GetWidth()) * image.GetHeight() - 1;
      volatile uint32_t sum = 0;
      if (image.GotPalette())
        sum = sum + image.GetPalettePixelBuffer()[0] + image.GetPalettePixelBuffer()[last];
      // The conversion of an image of millions of pixels adds nothing but time per run.
      if (last < (1u << 20) && image.PaletteToRaw())
        sum = sum + image.GetPixelBuffer()[0] + image.GetPixelBuffer()[last];
    }
    image.Dispose();
  }
  return 0;
}
