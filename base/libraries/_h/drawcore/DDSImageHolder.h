// Decodes DirectDraw Surface files (type "dds") in the block-compressed formats DXT1 to DXT5:
// the top-level image becomes 32-bit pixels; mip levels and further surfaces are ignored.
// The bits-per-pixel field stays 0, so users that take only 32-bit images (the GUI texture
// manager) do not take DDS images.
#pragma once

#include <cstdint>
#include <memory>

#include "drawcore/Image.h"

namespace yarvo::drawcore {

class cl_DDSImageHolder : public i_ImageHolder {
 public:
  enum PixFormat { EN_UNCOMPRESSED = 0, EN_DXT1, EN_DXT2, EN_DXT3, EN_DXT4, EN_DXT5, EN_UNKNOWN };

  cl_DDSImageHolder() = default;
  cl_DDSImageHolder(cl_DDSImageHolder const&) = delete;
  cl_DDSImageHolder& operator=(cl_DDSImageHolder const&) = delete;
  ~cl_DDSImageHolder() override = default;

  char const* NameOfClass() const override { return "cl_DDSImageHolder"; }
  char const* NameOfBaseClass() const override { return "i_ImageHolder"; }

  bool Init(unsigned char const* buffer, int size) override;
  void Dispose() override;
  bool IsValid() const override { return m_Valid; }
  unsigned int GetWidth() const override { return m_Width; }
  unsigned int GetHeight() const override { return m_Height; }
  void GetSize(unsigned int& width, unsigned int& height) const override {
    width = m_Width;
    height = m_Height;
  }
  unsigned int GetBitsPerPixel() const override { return m_BitsPerPixel; }
  unsigned int const* GetPixelBuffer() const override { return m_pPixels.get(); }
  unsigned char const* GetPalettePixelBuffer() const override { return nullptr; }
  bool GotAlpha() const override { return m_Alpha; }
  bool GotPalette() const override { return false; }
  unsigned int GetPaletteSize() const override { return 0; }
  unsigned int const* GetPalette() const override { return nullptr; }
  bool PaletteToRaw() override { return true; }

  static i_ImageHolder* Create();

 protected:
  // Classifies the pixel-format record (32 bytes) by its four-character code.
  static void DecodePixelFormat(unsigned char const* record, PixFormat& format, bool& alpha);
  bool AllocateDecompressBuffer();
  // `data` holds every block of the top-level image (checked by the caller).
  void Decompress(PixFormat format, unsigned char const* data);
  void DecompressDXT1(unsigned char const* data);
  void DecompressDXT3(unsigned char const* data);
  void DecompressDXT5(unsigned char const* data);

  uint32_t m_Width = 0;
  uint32_t m_Height = 0;
  uint32_t m_BitsPerPixel = 0;
  ImageWordBuffer m_pPixels;
  bool m_Valid = false;
  bool m_Alpha = false;
};

}  // namespace yarvo::drawcore
