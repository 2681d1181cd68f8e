// The fields and accessors that the image holders share: an image of 32-bit pixels, or of
// index bytes with a palette of 32-bit values, and the conversion of the one into the other.
// Init disposes earlier data and lets the holder's Decode fill these fields; a failed decode
// leaves the holder empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "drawcore/Image.h"

namespace yarvo::drawcore {

class cl_RasterImageHolder : public i_ImageHolder {
 public:
  cl_RasterImageHolder() = default;
  cl_RasterImageHolder(cl_RasterImageHolder const&) = delete;
  cl_RasterImageHolder& operator=(cl_RasterImageHolder const&) = delete;
  ~cl_RasterImageHolder() override = default;

  char const* NameOfBaseClass() const override { return "i_ImageHolder"; }

  bool Init(unsigned char const* buffer, int size) final;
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
  unsigned char const* GetPalettePixelBuffer() const override {
    return reinterpret_cast<unsigned char const*>(m_pPixels.get());
  }
  bool GotAlpha() const override { return m_Alpha; }
  bool GotPalette() const override { return m_pPalette != nullptr; }
  unsigned int GetPaletteSize() const override { return m_PaletteSize; }
  unsigned int const* GetPalette() const override { return m_pPalette.get(); }
  // Index bytes past the palette's end become 0.
  bool PaletteToRaw() override;

 protected:
  // Decodes the file's `size` bytes into the fields; false (logged) when it cannot.
  virtual bool Decode(unsigned char const* buffer, size_t size) = 0;

  // Size the pixel buffer for the image's width and height (already set): 32-bit pixels or
  // index bytes, all zero. False (logged) when the memory is not there.
  bool AllocatePixels();
  bool AllocateIndices();
  bool AllocatePalette(uint32_t entries);
  uint32_t* Pixels() { return m_pPixels.get(); }
  uint8_t* Indices() { return reinterpret_cast<uint8_t*>(m_pPixels.get()); }

  uint32_t m_Width = 0;
  uint32_t m_Height = 0;
  uint32_t m_BitsPerPixel = 0;
  uint32_t m_PaletteSize = 0;
  ImageWordBuffer m_pPixels;  // 32-bit pixels or index bytes
  ImageWordBuffer m_pPalette;
  bool m_Valid = false;
  bool m_Alpha = false;
};

}  // namespace yarvo::drawcore
