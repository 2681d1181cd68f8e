// Decodes DirectDraw Surface files (type "dds") in the block-compressed formats DXT1 to DXT5:
// the top-level image becomes 32-bit pixels; mip levels and further surfaces are ignored.
// It holds no palette. The bits-per-pixel field stays 0, so users that take only 32-bit
// images (the GUI texture manager) do not take DDS images.
#pragma once

#include <cstddef>

#include "drawcore/RasterImageHolder.h"

namespace yarvo::drawcore {

class cl_DDSImageHolder : public cl_RasterImageHolder {
 public:
  enum PixFormat { EN_UNCOMPRESSED = 0, EN_DXT1, EN_DXT2, EN_DXT3, EN_DXT4, EN_DXT5, EN_UNKNOWN };

  cl_DDSImageHolder() = default;
  ~cl_DDSImageHolder() override = default;

  char const* NameOfClass() const override { return "cl_DDSImageHolder"; }

  unsigned char const* GetPalettePixelBuffer() const override { return nullptr; }
  bool PaletteToRaw() override { return true; }

  static i_ImageHolder* Create();

 protected:
  bool Decode(unsigned char const* buffer, size_t size) override;
  // Classifies the pixel-format record (32 bytes) by its four-character code.
  static void DecodePixelFormat(unsigned char const* record, PixFormat& format, bool& alpha);
  // `data` holds every block of the top-level image (checked by the caller).
  void Decompress(PixFormat format, unsigned char const* data);
  void DecompressDXT1(unsigned char const* data);
  void DecompressDXT3(unsigned char const* data);
  void DecompressDXT5(unsigned char const* data);
};

}  // namespace yarvo::drawcore
