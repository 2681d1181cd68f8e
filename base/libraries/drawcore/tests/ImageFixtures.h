// Small image files written by the tests themselves: little-endian byte builders for BMP, TGA
// and DDS, and PNG through libpng's writer.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "drawcore/Image.h"
#include "os/ByteOrder.h"
#include "services/Log.h"

namespace imagetest {

using Bytes = std::vector<uint8_t>;

inline void Put8(Bytes& b, uint32_t v) { b.push_back(uint8_t(v)); }
inline void Put16(Bytes& b, uint32_t v) { yarvo::platform::os::AppendLE16(b, uint16_t(v)); }
inline void Put32(Bytes& b, uint32_t v) { yarvo::platform::os::AppendLE32(b, v); }
inline void PutBytes(Bytes& b, std::initializer_list<uint8_t> bytes) { b.insert(b.end(), bytes); }

// A bitmap with a 40-byte information header; `between` (palette or masks) stands between the
// headers and `pixels`.
inline Bytes Bitmap(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                    Bytes const& between, Bytes const& pixels) {
  Bytes b;
  uint32_t const offset = 54 + uint32_t(between.size());
  Put16(b, 0x4D42);                            // "BM"
  Put32(b, offset + uint32_t(pixels.size()));  // file size
  Put32(b, 0);                                 // reserved
  Put32(b, offset);                            // offset of the pixel data
  Put32(b, 40);                                // information header size
  Put32(b, uint32_t(width));
  Put32(b, uint32_t(height));
  Put16(b, 1);  // planes
  Put16(b, bits);
  Put32(b, compression);
  Put32(b, uint32_t(pixels.size()));  // image size
  Put32(b, 2835);                     // pixels per metre, x and y
  Put32(b, 2835);
  Put32(b, 0);  // colours used
  Put32(b, 0);  // important colours
  b.insert(b.end(), between.begin(), between.end());
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

// A bitmap palette of four-byte entries blue, green, red, 0 from 0xRRGGBB values.
inline Bytes BitmapPalette(std::initializer_list<uint32_t> colours) {
  Bytes b;
  for (uint32_t c : colours)
    Put32(b, ((c & 0xFF) << 0 | (c >> 8 & 0xFF) << 8 | (c >> 16 & 0xFF) << 16));
  return b;
}

inline Bytes TGAHeader(uint8_t imageType, uint16_t width, uint16_t height, uint8_t bits,
                       uint8_t descriptor, uint16_t mapEntries = 0, uint8_t mapBits = 0,
                       uint8_t idLength = 0) {
  Bytes b;
  Put8(b, idLength);
  Put8(b, mapEntries ? 1 : 0);  // colour map type
  Put8(b, imageType);
  Put16(b, 0);  // first colour-map entry
  Put16(b, mapEntries);
  Put8(b, mapBits);
  Put16(b, 0);  // x origin
  Put16(b, 0);  // y origin
  Put16(b, width);
  Put16(b, height);
  Put8(b, bits);
  Put8(b, descriptor);
  return b;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (Bytes const& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

// A DDS file of `fourcc` with `data` as the top-level image.
inline Bytes DDS(char const* fourcc, uint32_t width, uint32_t height, Bytes const& data) {
  Bytes b;
  Put32(b, 0x20534444);  // "DDS "
  Put32(b, 124);         // header size
  Put32(b, 0x81007);     // flags
  Put32(b, height);
  Put32(b, width);
  while (b.size() < 76) Put8(b, 0);
  Put32(b, 32);  // pixel format record size
  Put32(b, 4);   // flags: four-character code
  for (int i = 0; i < 4; ++i) Put8(b, fourcc ? uint8_t(fourcc[i]) : 0);
  while (b.size() < 128) Put8(b, 0);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// A PNG of `colorType` and `bitDepth`; `rows` holds the packed rows as the file stores them.
inline Bytes PNG(uint32_t width, uint32_t height, int colorType, int bitDepth,
                 std::vector<Bytes> const& rows, std::vector<png_color> const& palette = {},
                 bool interlaced = false) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t length) {
        auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
        o->insert(o->end(), data, data + length);
      },
      nullptr);
  png_set_IHDR(png, info, width, height, bitDepth, colorType,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
  png_write_info(png, info);
  std::vector<png_bytep> pointers;
  for (Bytes const& row : rows) pointers.push_back(const_cast<png_bytep>(row.data()));
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// An image decoded from `file` as `type`, disposed when the test is done with it.
struct Decoded {
  yarvo::drawcore::cl_Image image;
  Decoded(char const* type, Bytes const& file) { image.Init(type, file.data(), int(file.size())); }
  ~Decoded() { image.Dispose(); }
  Decoded(Decoded const&) = delete;
  Decoded& operator=(Decoded const&) = delete;
  yarvo::drawcore::cl_Image* operator->() { return &image; }
  operator yarvo::drawcore::cl_Image const&() const { return image; }
};

// A file that its reader must refuse, and, where it matters, the text its log line holds.
struct st_BadFile {
  char const* name;
  Bytes file;
  char const* message = nullptr;
};

// Every file is refused with an error line on the channel "subsystem": the image is not valid
// and its holder holds nothing.
template <class Files>
void ExpectAllRefused(char const* type, Files const& files) {
  for (st_BadFile const& bad : files) {
    SCOPED_TRACE(bad.name);
    yarvo::services::cl_LogCapture capture;
    Decoded image(type, bad.file);
    EXPECT_FALSE(image->IsValid());
    EXPECT_EQ(image->GetPixelBuffer(), nullptr);
    EXPECT_FALSE(image->GotPalette());
    EXPECT_EQ(image->GetWidth(), 0u);
    std::vector<yarvo::services::st_LogRecord> const records = capture.GetRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].m_Level, yarvo::services::EN_LOG_LEVEL_ERROR);
    EXPECT_EQ(records[0].m_Channel, "subsystem");
    if (bad.message) {
      EXPECT_EQ(records[0].m_Text, bad.message);
    }
  }
}

// The decoded 32-bit pixels, row by row.
inline std::vector<uint32_t> Pixels(yarvo::drawcore::cl_Image const& image) {
  unsigned int const* p = image.GetPixelBuffer();
  return std::vector<uint32_t>(p, p + image.GetWidth() * image.GetHeight());
}
inline std::vector<uint8_t> Indices(yarvo::drawcore::cl_Image const& image) {
  unsigned char const* p = image.GetPalettePixelBuffer();
  return std::vector<uint8_t>(p, p + image.GetWidth() * image.GetHeight());
}

}  // namespace imagetest
