// Decodes Truevision TGA files (type "tga"): 16, 24 and 32-bit true colour and 8-bit
// colour-mapped images, plain or run-length encoded, in any of the four stored orientations.
// The GUI texture manager takes its 32-bit images from here.
#pragma once

#include <cstddef>

#include "drawcore/RasterImageHolder.h"

namespace yarvo::drawcore {

class cl_TGAImageHolder : public cl_RasterImageHolder {
 public:
  cl_TGAImageHolder() = default;
  ~cl_TGAImageHolder() override = default;

  char const* NameOfClass() const override { return "cl_TGAImageHolder"; }

  static i_ImageHolder* Create();

 protected:
  bool Decode(unsigned char const* buffer, size_t size) override;
};

}  // namespace yarvo::drawcore
