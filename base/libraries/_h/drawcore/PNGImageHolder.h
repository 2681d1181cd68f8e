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
  // Each takes the decoded rows (8 bits per channel or index) and fills the pixel buffer.
  bool DecodeRGB(unsigned char const* const* rows);
  bool DecodeRGBA(unsigned char const* const* rows);
  bool DecodePalettized(unsigned char const* const* rows, unsigned char const* palette,
                        int entries);
};

}  // namespace yarvo::drawcore
