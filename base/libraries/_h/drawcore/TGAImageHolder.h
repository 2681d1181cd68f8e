// Decodes Truevision TGA files (type "tga"): 16, 24 and 32-bit true colour and 8-bit
// colour-mapped images, plain or run-length encoded, in any of the four stored orientations.
// The GUI texture manager takes its 32-bit images from here.
#pragma once

#include <cstdint>

#include "drawcore/PaletteImageHolder.h"

namespace yarvo::drawcore {

namespace image {
class cl_ByteCursor;
}

class cl_TGAImageHolder : public cl_PaletteImageHolder {
 public:
  cl_TGAImageHolder() = default;
  ~cl_TGAImageHolder() override = default;

  char const* NameOfClass() const override { return "cl_TGAImageHolder"; }

  bool Init(unsigned char const* buffer, int size) override;

  static i_ImageHolder* Create();

 protected:
  bool Decode(image::cl_ByteCursor& file);
};

}  // namespace yarvo::drawcore
