/*
 * Init clears the old state, lets Decode fill the fields and buffers, and clears again on failure,
 * so a refused file leaves no half-filled image. PaletteToRaw can later turn index bytes into
 * 32-bit pixels.
 */
#include "drawcore/RasterImageHolder.h"

#include "image/ImageBytes.h"

namespace yarvo::drawcore {

bool cl_RasterImageHolder::Init(unsigned char const* buffer, int size) {
  Dispose();
  // A null buffer counts as zero bytes, so Decode must check the size before it reads.
  if (!buffer || size < 0) size = 0;
  if (!Decode(buffer, static_cast<size_t>(size))) Dispose();
  return m_Valid;
}

void cl_RasterImageHolder::Dispose() {
  m_Width = m_Height = m_BitsPerPixel = m_PaletteSize = 0;
  m_pPixels.reset();
  m_pPalette.reset();
  m_Valid = false;
  m_Alpha = false;
}

bool cl_RasterImageHolder::AllocatePixels() {
  m_pPixels = image::AllocateImage(NameOfClass(), m_Width, m_Height, 4);
  return m_pPixels != nullptr;
}

bool cl_RasterImageHolder::AllocateIndices() {
  m_pPixels = image::AllocateImage(NameOfClass(), m_Width, m_Height, 1);
  return m_pPixels != nullptr;
}

bool cl_RasterImageHolder::AllocatePalette(uint32_t entries) {
  m_pPalette = image::AllocateWords(entries);
  m_PaletteSize = m_pPalette ? entries : 0;
  if (!m_pPalette) image::LogImageError("%s: out of memory for the palette", NameOfClass());
  return m_pPalette != nullptr;
}

bool cl_RasterImageHolder::PaletteToRaw() {
  if (!m_Valid) return false;
  if (!m_pPalette) return true;
  ImageWordBuffer pixels = image::AllocateImage(NameOfClass(), m_Width, m_Height, 4);
  if (!pixels) return false;
  uint64_t count = uint64_t(m_Width) * m_Height;
  uint8_t const* indices = Indices();
  for (uint64_t i = 0; i < count; ++i) {
    // An index past the palette gives 0: with 16 entries, index 16 already does.
    pixels[i] = indices[i] < m_PaletteSize ? m_pPalette[indices[i]] : 0;
  }
  m_pPalette.reset();
  m_PaletteSize = 0;
  // The old buffer is replaced only after the loop, because indices points into it.
  m_pPixels = std::move(pixels);
  return true;
}

}  // namespace yarvo::drawcore
