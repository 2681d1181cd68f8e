// A decoded image: the pixels of an image file that is already in memory. The decoding is done
// by an image holder, one class per file type, chosen by the type string (the file extension)
// from a registry that the library fills from its static initialisers.
//
// Pixel layouts of every holder: 32-bit pixels with red in bits 0 to 7, green in 8 to 15, blue
// in 16 to 23 and alpha in 24 to 31 (bytes in memory R, G, B, A), or one index byte per pixel
// into a palette of such values; rows from the top of the image down, no padding between rows.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "kernel/Root.h"

namespace yarvo::drawcore {

// Pixel and palette storage of the holders: zeroed words from calloc, so that the pages of a
// large image cost nothing until decoding writes them.
struct st_FreeWords {
  void operator()(uint32_t* words) const { std::free(words); }
};
using ImageWordBuffer = std::unique_ptr<uint32_t[], st_FreeWords>;

class i_ImageHolder : public cl_Root {
 public:
  ~i_ImageHolder() override = default;

  char const* NameOfClass() const override { return "i_ImageHolder"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // Decodes the file image in `buffer`; earlier data is disposed first.
  virtual bool Init(unsigned char const* buffer, int size) = 0;
  // Frees the decoded data and returns the holder to its empty state.
  virtual void Dispose() = 0;
  virtual bool IsValid() const = 0;
  virtual unsigned int GetWidth() const = 0;
  virtual unsigned int GetHeight() const = 0;
  virtual void GetSize(unsigned int& width, unsigned int& height) const = 0;
  virtual unsigned int GetBitsPerPixel() const = 0;
  virtual unsigned int const* GetPixelBuffer() const = 0;
  virtual unsigned char const* GetPalettePixelBuffer() const = 0;
  virtual bool GotAlpha() const = 0;
  virtual bool GotPalette() const = 0;
  // The number of palette entries.
  virtual unsigned int GetPaletteSize() const = 0;
  virtual unsigned int const* GetPalette() const = 0;
  // Replaces index bytes and palette by 32-bit pixels; true when the image is valid.
  virtual bool PaletteToRaw() = 0;
};

using fn_ImageHolderCreator = i_ImageHolder* (*)();

// Owns its holder from Init to Dispose. Copies share the holder: only one of them may be
// disposed. The destructor does not dispose: the image's owner calls Dispose.
class cl_Image : public cl_Root {
 public:
  cl_Image() = default;
  cl_Image(cl_Image const& other) = default;
  cl_Image& operator=(cl_Image const& other) = default;
  ~cl_Image() override = default;

  char const* NameOfClass() const override { return "cl_Image"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // The most pixels one decoded image may hold (an 8192-by-8192 texture, 256 MiB of 32-bit
  // pixels). Run-length and block formats describe huge images in few bytes; this bounds what a
  // small or hostile file can make a decoder allocate. Tools that write images for the game
  // refuse larger ones.
  static constexpr uint64_t ms_MaxPixels = uint64_t(1) << 26;

  // Decodes `buffer` with the holder registered for `type` ("bmp", "png", "tga", "dds").
  // An unknown type gives false and leaves the image as it was; a holder whose decoding fails
  // stays with the image, which then reports not valid.
  bool Init(char const* type, unsigned char const* buffer, int size);
  void Dispose();
  bool IsValid() const;

  // These forward to the holder; an image without one (an unknown type) answers empty.
  unsigned int GetWidth() const { return m_pHolder ? m_pHolder->GetWidth() : 0; }
  unsigned int GetHeight() const { return m_pHolder ? m_pHolder->GetHeight() : 0; }
  void GetSize(unsigned int& width, unsigned int& height) const {
    width = GetWidth();
    height = GetHeight();
  }
  unsigned int GetBitsPerPixel() const { return m_pHolder ? m_pHolder->GetBitsPerPixel() : 0; }
  unsigned int const* GetPixelBuffer() const {
    return m_pHolder ? m_pHolder->GetPixelBuffer() : nullptr;
  }
  unsigned char const* GetPalettePixelBuffer() const {
    return m_pHolder ? m_pHolder->GetPalettePixelBuffer() : nullptr;
  }
  bool GotAlpha() const { return m_pHolder && m_pHolder->GotAlpha(); }
  bool GotPalette() const { return m_pHolder && m_pHolder->GotPalette(); }
  unsigned int GetPaletteSize() const { return m_pHolder ? m_pHolder->GetPaletteSize() : 0; }
  unsigned int const* GetPalette() const { return m_pHolder ? m_pHolder->GetPalette() : nullptr; }
  bool PaletteToRaw() { return m_pHolder && m_pHolder->PaletteToRaw(); }

  static uint32_t CreateColorRGB(uint8_t r, uint8_t g, uint8_t b) {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
  }
  static uint32_t CreateColorRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return CreateColorRGB(r, g, b) | uint32_t(a) << 24;
  }

  // Files a creator under a type; a type that is already registered keeps its first creator.
  static void RegisterImageHolder(char const* type, fn_ImageHolderCreator creator);

 protected:
  static fn_ImageHolderCreator GetImageHolderCreator(char const* type);

 private:
  i_ImageHolder* m_pHolder = nullptr;
  [[maybe_unused]] uint32_t m_DefaultDepth = 32;  // kept and copied; nothing reads it
};

}  // namespace yarvo::drawcore
