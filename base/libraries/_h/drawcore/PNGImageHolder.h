// Decodes PNG files (type "png") held in memory through libpng: RGB, RGB with alpha and
// palette images of any bit depth, interlaced or not, into the holder's 8-bit layouts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "drawcore/RasterImageHolder.h"

namespace yarvo::drawcore {

class cl_PNGImageHolder : public cl_RasterImageHolder {
 public:
  cl_PNGImageHolder() = default;
  ~cl_PNGImageHolder() override = default;

  char const* NameOfClass() const override { return "cl_PNGImageHolder"; }

  static i_ImageHolder* Create();

 protected:
  bool Decode(unsigned char const* buffer, size_t size) override;
  // Each takes the decoded image, already in the holder's layout (32-bit pixels or index
  // bytes), as the pixel buffer.
  bool DecodeRGB(ImageWordBuffer pixels);
  bool DecodeRGBA(ImageWordBuffer pixels);
  bool DecodePalettized(ImageWordBuffer indices, unsigned char const* palette, int entries);
};

}  // namespace yarvo::drawcore
