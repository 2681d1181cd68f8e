#include "drawcore/DDSImageHolder.h"

#include <new>

#include "image/ImageBytes.h"
#include "os/ByteOrder.h"

namespace yarvo::drawcore {

namespace os = platform::os;

using image::cl_ByteCursor;
using image::LogImageError;

namespace {

constexpr uint32_t kMagic = 0x20534444;  // "DDS "
constexpr size_t kDataOffset = 128;      // the top-level image follows the 128-byte header
constexpr size_t kPixelFormatOffset = 76;

bool const s_DDSImageHolderRegistered =
    (cl_Image::RegisterImageHolder("dds", &cl_DDSImageHolder::Create), true);

constexpr uint32_t FourCC(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
         uint32_t(uint8_t(d)) << 24;
}

// The four colours of a colour block (8 bytes): two 5-6-5 end points and the colours between
// them, or, when the first is not above the second, their middle and a transparent colour.
void ColorTable(uint8_t const* block, uint32_t table[4]) {
  uint32_t const c0 = os::GetLE16(block), c1 = os::GetLE16(block + 2);
  uint32_t rgb[2][3];
  for (int i = 0; i < 2; ++i) {
    uint32_t v = i == 0 ? c0 : c1;
    rgb[i][0] = (v >> 8) & 0xF8;
    rgb[i][1] = (v >> 3) & 0xFC;
    rgb[i][2] = (v & 31) << 3;
  }
  auto mix = [&](uint32_t w0, uint32_t w1, uint32_t d) {
    return cl_Image::CreateColorRGBA(uint8_t((w0 * rgb[0][0] + w1 * rgb[1][0]) / d),
                                     uint8_t((w0 * rgb[0][1] + w1 * rgb[1][1]) / d),
                                     uint8_t((w0 * rgb[0][2] + w1 * rgb[1][2]) / d), 255);
  };
  table[0] = mix(1, 0, 1);
  table[1] = mix(0, 1, 1);
  if (c0 > c1) {
    table[2] = mix(2, 1, 3);
    table[3] = mix(1, 2, 3);
  } else {
    table[2] = mix(1, 1, 2);
    table[3] = cl_Image::CreateColorRGBA(0, 255, 255, 0);
  }
}

// The eight alpha values of a DXT5 alpha block from its two end points.
void AlphaTable(uint32_t a0, uint32_t a1, uint32_t table[8]) {
  table[0] = a0;
  table[1] = a1;
  if (a0 > a1) {
    for (uint32_t i = 1; i <= 6; ++i) table[i + 1] = ((7 - i) * a0 + i * a1) / 7;
  } else {
    for (uint32_t i = 1; i <= 4; ++i) table[i + 1] = ((5 - i) * a0 + i * a1) / 5;
    table[6] = 0;
    table[7] = 255;
  }
}

}  // namespace

i_ImageHolder* cl_DDSImageHolder::Create() { return new (std::nothrow) cl_DDSImageHolder(); }

void cl_DDSImageHolder::DecodePixelFormat(unsigned char const* record, PixFormat& format,
                                          bool& alpha) {
  switch (os::GetLE32(record + 8)) {
    case FourCC('D', 'X', 'T', '1'):
      format = EN_DXT1;
      break;
    case FourCC('D', 'X', 'T', '2'):
      format = EN_DXT2;
      alpha = true;
      break;
    case FourCC('D', 'X', 'T', '3'):
      format = EN_DXT3;
      alpha = true;
      break;
    case FourCC('D', 'X', 'T', '4'):
      format = EN_DXT4;
      alpha = true;
      break;
    case FourCC('D', 'X', 'T', '5'):
      format = EN_DXT5;
      alpha = true;
      break;
    case 0:
      format = EN_UNCOMPRESSED;
      break;
    default:
      format = EN_UNKNOWN;
      break;
  }
}

bool cl_DDSImageHolder::Decode(unsigned char const* buffer, size_t size) {
  cl_ByteCursor file(buffer, size);
  if (!file.HasAt(0, kDataOffset) || os::GetLE32(file.At(0)) != kMagic) {
    LogImageError("cl_DDSImageHolder: this is not a DDS file");
    return false;
  }
  PixFormat format = EN_UNKNOWN;
  bool alpha = false;
  DecodePixelFormat(file.At(kPixelFormatOffset), format, alpha);
  if (format < EN_DXT1 || format > EN_DXT5) {
    LogImageError("cl_DDSImageHolder: only the formats DXT1 to DXT5 are decoded");
    return false;
  }
  m_Height = os::GetLE32(file.At(12));
  m_Width = os::GetLE32(file.At(16));
  if (!image::CheckImageSize(NameOfClass(), m_Width, m_Height)) return false;
  // Edge blocks of sizes that are not multiples of four are stored whole.
  uint64_t const blocks = (uint64_t(m_Width) + 3) / 4 * ((uint64_t(m_Height) + 3) / 4);
  uint64_t const blockBytes = format == EN_DXT1 ? 8 : 16;
  if (!file.HasAt(kDataOffset, blocks * blockBytes)) {
    LogImageError("cl_DDSImageHolder: the file ends inside the image data");
    return false;
  }
  if (!AllocatePixels()) return false;
  m_Alpha = alpha;
  Decompress(format, file.At(kDataOffset));
  m_Valid = true;
  return true;
}

// DXT2 and DXT4 share the layouts of DXT3 and DXT5; their colours are stored premultiplied by
// alpha and are handed out as stored.
void cl_DDSImageHolder::Decompress(PixFormat format, unsigned char const* data) {
  switch (format) {
    case EN_DXT1:
      DecompressDXT1(data);
      break;
    case EN_DXT2:
    case EN_DXT3:
      DecompressDXT3(data);
      break;
    case EN_DXT4:
    case EN_DXT5:
      DecompressDXT5(data);
      break;
    default:
      break;
  }
}

namespace {

// Calls fill(block, x0, y0) for each 4-by-4 block, row by row of blocks, left to right, and
// writes the block's sixteen pixels, cut at the image's right and bottom edges.
template <class Fill>
void ForEachBlock(uint32_t* pixels, uint32_t width, uint32_t height, uint8_t const* data,
                  size_t blockBytes, Fill fill) {
  uint32_t block[16];
  for (uint32_t by = 0; by < height; by += 4) {
    for (uint32_t bx = 0; bx < width; bx += 4, data += blockBytes) {
      fill(data, block);
      uint32_t const rows = height - by < 4 ? height - by : 4;
      uint32_t const columns = width - bx < 4 ? width - bx : 4;
      for (uint32_t y = 0; y < rows; ++y) {
        uint32_t* out = pixels + uint64_t(by + y) * width + bx;
        for (uint32_t x = 0; x < columns; ++x) out[x] = block[4 * y + x];
      }
    }
  }
}

// The colour half of a block: each pixel's 2-bit index, one byte per row, column k in bits 2k
// and 2k+1.
void FillColors(uint8_t const* colorBlock, uint32_t block[16]) {
  uint32_t table[4];
  ColorTable(colorBlock, table);
  for (int y = 0; y < 4; ++y) {
    uint8_t const bits = colorBlock[4 + y];
    for (int x = 0; x < 4; ++x) block[4 * y + x] = table[(bits >> (2 * x)) & 3];
  }
}

void SetAlpha(uint32_t& pixel, uint32_t alpha) { pixel = (pixel & 0x00FFFFFF) | alpha << 24; }

}  // namespace

void cl_DDSImageHolder::DecompressDXT1(unsigned char const* data) {
  ForEachBlock(Pixels(), m_Width, m_Height, data, 8,
               [](uint8_t const* in, uint32_t block[16]) { FillColors(in, block); });
}

// Four 16-bit rows of 4-bit alpha values, column k in bits 4k to 4k+3, before the colours.
void cl_DDSImageHolder::DecompressDXT3(unsigned char const* data) {
  ForEachBlock(Pixels(), m_Width, m_Height, data, 16, [](uint8_t const* in, uint32_t block[16]) {
    FillColors(in + 8, block);
    for (int y = 0; y < 4; ++y) {
      uint32_t const row = os::GetLE16(in + 2 * y);
      for (int x = 0; x < 4; ++x) SetAlpha(block[4 * y + x], ((row >> (4 * x)) & 15) * 17);
    }
  });
}

// Two alpha end points, then 48 bits of 3-bit indices, pixel by pixel from the lowest bits.
void cl_DDSImageHolder::DecompressDXT5(unsigned char const* data) {
  ForEachBlock(Pixels(), m_Width, m_Height, data, 16, [](uint8_t const* in, uint32_t block[16]) {
    FillColors(in + 8, block);
    uint32_t table[8];
    AlphaTable(in[0], in[1], table);
    uint64_t const indices = os::GetLE(in + 2, 6);
    for (int i = 0; i < 16; ++i) SetAlpha(block[i], table[(indices >> (3 * i)) & 7]);
  });
}

}  // namespace yarvo::drawcore
