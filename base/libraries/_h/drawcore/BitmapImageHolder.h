// Decodes Windows bitmap files (type "bmp"): 1, 4 and 8-bit indexed, 16, 24 and 32-bit
// colour, bit fields, and the run-length forms RLE8 and RLE4. The path finder reads its
// terrain-type map from 8-bit indexed bitmaps through this holder.
#pragma once

#include <cstddef>
#include <cstdint>

#include "drawcore/RasterImageHolder.h"

namespace yarvo::drawcore {

namespace image {
class cl_ByteCursor;
}

class cl_BitmapImageHolder : public cl_RasterImageHolder {
 public:
  cl_BitmapImageHolder() = default;
  ~cl_BitmapImageHolder() override = default;

  char const* NameOfClass() const override { return "cl_BitmapImageHolder"; }

  bool GotAlpha() const override { return false; }

  static i_ImageHolder* Create();

 protected:
  struct st_Header;

  bool Decode(unsigned char const* buffer, size_t size) override;
  bool DecodeRGB(image::cl_ByteCursor& file, st_Header const& header, bool topDown);
  bool DecodeBitFields(image::cl_ByteCursor& file, st_Header const& header);
  bool DecodeRLE(image::cl_ByteCursor& file, st_Header const& header, bool rle4);
  // Reads 1 << bits entries from the palette's place; entries past the file's end stay 0.
  bool ReadPalette(image::cl_ByteCursor& file, st_Header const& header, uint32_t bits);
};

}  // namespace yarvo::drawcore
