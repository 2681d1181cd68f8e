#include "drawcore/TGAImageHolder.h"

#include <algorithm>
#include <new>

#include "image/ImageBytes.h"
#include "os/ByteOrder.h"

namespace yarvo::drawcore {

namespace os = platform::os;

using image::cl_ByteCursor;
using image::LogImageError;

namespace {

constexpr size_t kHeaderSize = 18;
constexpr uint8_t kRunLength = 8;          // image type bit: run-length encoded
constexpr uint8_t kGreyscale = 3;          // image type, low three bits
constexpr uint8_t kRightToLeft = 0x10;     // descriptor bit 4
constexpr uint8_t kTopToBottom = 0x20;     // descriptor bit 5

bool const s_Registered = (cl_Image::RegisterImageHolder("tga", &cl_TGAImageHolder::Create), true);

// A stored colour (blue, green, red and perhaps alpha; or 16 bits of 5-5-5) as a 32-bit value.
uint32_t StoredColor(uint8_t const* p, uint32_t bytes) {
  switch (bytes) {
    case 2: {
      uint32_t v = os::GetLE16(p);
      return cl_Image::CreateColorRGB(uint8_t((v >> 7) & 0xF8), uint8_t((v >> 2) & 0xF8), uint8_t((v & 31) << 3));
    }
    case 3: return cl_Image::CreateColorRGB(p[2], p[1], p[0]);
    default: return cl_Image::CreateColorRGBA(p[2], p[1], p[0], p[3]);
  }
}

// Walks the output positions of the stored pixels, in stored order, for any of the four
// orientations, so that the output is always top to bottom, left to right.
class cl_PixelPlacer {
 public:
  cl_PixelPlacer(uint32_t width, uint32_t height, uint8_t descriptor)
      : m_Width(width), m_Height(height), m_Descriptor(descriptor) {
    StartRow();
  }
  uint64_t GetRemaining() const { return m_Remaining; }
  // The output index of the next stored pixel; only called while pixels remain.
  uint64_t Next() {
    uint64_t index = m_RowStart + ((m_Descriptor & kRightToLeft) ? m_Width - 1 - m_Column : m_Column);
    --m_Remaining;
    if (++m_Column == m_Width && m_Remaining != 0) {
      ++m_Row;
      StartRow();
    }
    return index;
  }

 private:
  void StartRow() {
    m_Column = 0;
    uint64_t outRow = (m_Descriptor & kTopToBottom) ? m_Row : m_Height - 1 - m_Row;
    m_RowStart = outRow * m_Width;
  }
  uint32_t m_Width, m_Height;
  uint8_t m_Descriptor;
  uint32_t m_Row = 0, m_Column = 0;
  uint64_t m_RowStart = 0;
  uint64_t m_Remaining = uint64_t(m_Width) * m_Height;
};

}  // namespace

i_ImageHolder* cl_TGAImageHolder::Create() { return new (std::nothrow) cl_TGAImageHolder(); }

bool cl_TGAImageHolder::Decode(unsigned char const* buffer, size_t size) {
  cl_ByteCursor file(buffer, size);
  uint8_t const* header = file.Take(kHeaderSize);
  if (!header) {
    LogImageError("cl_TGAImageHolder: the file ends inside its header");
    return false;
  }
  uint8_t const idLength = header[0];
  bool const colorMapped = header[1] == 1;
  uint8_t const imageType = header[2];
  uint32_t const mapEntries = os::GetLE16(header + 5);
  uint32_t const mapEntryBits = header[7];
  uint32_t const pixelBits = header[16];
  uint8_t const descriptor = header[17];
  m_Width = os::GetLE16(header + 12);
  m_Height = os::GetLE16(header + 14);

  if ((imageType & 7) == kGreyscale) {
    LogImageError("cl_TGAImageHolder: greyscale images are not supported");
    return false;
  }
  if (colorMapped ? (mapEntryBits != 24 && mapEntryBits != 32) || pixelBits != 8
                  : pixelBits != 16 && pixelBits != 24 && pixelBits != 32) {
    if (colorMapped) {
      LogImageError("cl_TGAImageHolder: %u-bit pixels with %u-bit colour-map entries are not supported",
                    pixelBits, mapEntryBits);
    } else {
      LogImageError("cl_TGAImageHolder: %u-bit pixels without a colour map are not supported", pixelBits);
    }
    return false;
  }
  if (!file.Take(idLength)) {
    LogImageError("cl_TGAImageHolder: the file ends inside its identification field");
    return false;
  }
  if (colorMapped) {
    uint32_t const entryBytes = mapEntryBits / 8;
    uint8_t const* map = file.Take(size_t(mapEntries) * entryBytes);
    if (!map) {
      LogImageError("cl_TGAImageHolder: the file ends inside its colour map");
      return false;
    }
    if (!AllocatePalette(mapEntries)) return false;
    for (uint32_t i = 0; i < mapEntries; ++i) {
      m_pPalette[i] = StoredColor(map + i * entryBytes, entryBytes);
    }
    m_BitsPerPixel = 8;
    m_Alpha = entryBytes == 4;
  } else {
    m_BitsPerPixel = 32;
    m_Alpha = pixelBits == 32;
  }

  if (!image::CheckImageSize(NameOfClass(), m_Width, m_Height)) return false;
  // The data must be able to hold every pixel before anything is allocated for them: a plain
  // image stores each one, a run-length image at least one packet per 128.
  uint32_t const pixelBytes = pixelBits / 8;
  uint64_t const count = uint64_t(m_Width) * m_Height;
  bool const runLength = (imageType & kRunLength) != 0;
  uint64_t const leastBytes = runLength ? (count + 127) / 128 * (1 + pixelBytes) : count * pixelBytes;
  if (leastBytes > file.GetBytesLeft()) {
    LogImageError("cl_TGAImageHolder: the file ends inside the pixel data");
    return false;
  }
  if (!(colorMapped ? AllocateIndices() : AllocatePixels())) return false;

  cl_PixelPlacer placer(m_Width, m_Height, descriptor);
  auto store = [&](uint8_t const* stored) {
    uint64_t at = placer.Next();
    if (colorMapped) {
      Indices()[at] = stored[0];
    } else {
      Pixels()[at] = StoredColor(stored, pixelBytes);
    }
  };
  if (!runLength) {
    uint8_t const* data = file.Take(count * pixelBytes);
    for (uint64_t i = 0; i < count; ++i) store(data + i * pixelBytes);
  } else {
    while (placer.GetRemaining() != 0) {
      uint8_t packet = 0;
      if (!file.Byte(packet)) break;
      // A packet that runs past the last pixel is cut there.
      uint64_t const repeat = std::min<uint64_t>((packet & 127) + 1, placer.GetRemaining());
      uint8_t const* data = file.Take((packet & 128) ? pixelBytes : repeat * pixelBytes);
      if (!data) break;
      for (uint64_t i = 0; i < repeat; ++i) store((packet & 128) ? data : data + i * pixelBytes);
    }
    if (placer.GetRemaining() != 0) {
      LogImageError("cl_TGAImageHolder: the run-length data ends before the image");
      return false;
    }
  }
  m_Valid = true;
  return true;
}

}  // namespace yarvo::drawcore
