#include "drawcore/BitmapImageHolder.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

#include "image/ImageBytes.h"
#include "os/ByteOrder.h"

namespace yarvo::drawcore {

namespace os = platform::os;

using image::cl_ByteCursor;
using image::LogImageError;

namespace {

constexpr uint16_t kSignature = 0x4D42;   // "BM"
constexpr size_t kHeaderEnd = 34;         // the last field read is the compression at 30
constexpr uint32_t kMaskedInfoSize = 52;  // the smallest information header holding the masks
constexpr uint64_t kMasksInHeader = 54;   // where such a header keeps them
enum : uint32_t { EN_BI_RGB = 0, EN_BI_RLE8 = 1, EN_BI_RLE4 = 2, EN_BI_BITFIELDS = 3 };

bool const s_Registered =
    (cl_Image::RegisterImageHolder("bmp", &cl_BitmapImageHolder::Create), true);

// Bytes of one stored row: whole bytes of pixels, padded to a multiple of four.
uint64_t StoredRowBytes(uint32_t width, uint32_t bits) {
  return (uint64_t(width) * bits + 31) / 32 * 4;
}

// One channel of a bit-field pixel, scaled to 8 bits by the integer factor 255 / (mask >> shift).
uint32_t BitFieldChannel(uint32_t value, uint32_t mask) {
  int shift = std::countr_zero(mask);
  uint64_t factor = 255 / (mask >> shift);
  return static_cast<uint32_t>(((value & mask) >> shift) * factor) & 0xFF;
}

}  // namespace

struct cl_BitmapImageHolder::st_Header {
  uint32_t m_PixelOffset;
  uint64_t m_PaletteOffset;  // right after the information header
  uint64_t m_MaskOffset;     // the three colour masks of the bit-field format
  int32_t m_Width;
  int32_t m_Height;
  uint32_t m_Bits;
  uint32_t m_Compression;
};

i_ImageHolder* cl_BitmapImageHolder::Create() { return new (std::nothrow) cl_BitmapImageHolder(); }

bool cl_BitmapImageHolder::Decode(unsigned char const* buffer, size_t size) {
  cl_ByteCursor file(buffer, size);
  if (!file.HasAt(0, 2) || os::GetLE16(file.At(0)) != kSignature) {
    LogImageError("This is not a Bitmap !!");
    return false;
  }
  if (!file.HasAt(0, kHeaderEnd)) {
    LogImageError("cl_BitmapImageHolder: the file ends inside its headers");
    return false;
  }
  st_Header header;
  header.m_PixelOffset = os::GetLE32(file.At(10));
  uint32_t const infoSize = os::GetLE32(file.At(14));
  header.m_PaletteOffset = 14 + uint64_t(infoSize);
  // Information headers of 52 bytes and more (versions 4 and 5 among them) hold the masks
  // themselves, right after their first 40 bytes; the 40-byte one is followed by them.
  header.m_MaskOffset = infoSize >= kMaskedInfoSize ? kMasksInHeader : header.m_PaletteOffset;
  header.m_Width = static_cast<int32_t>(os::GetLE32(file.At(18)));
  header.m_Height = static_cast<int32_t>(os::GetLE32(file.At(22)));
  header.m_Bits = os::GetLE16(file.At(28));
  header.m_Compression = os::GetLE32(file.At(30));

  bool const topDown = header.m_Height <= 0;
  uint32_t const bits = header.m_Bits;
  if (!topDown) {
    switch (header.m_Compression) {
      case EN_BI_RGB:
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
          LogImageError("Unsupported Bitmapformat (Branch: Bottom-Up -> BI_RGB)");
          return false;
        }
        break;
      case EN_BI_RLE8:
      case EN_BI_RLE4:
        break;
      case EN_BI_BITFIELDS:
        if (bits != 16 && bits != 32) {
          LogImageError("Unsupported Bitmapformat (Branch: Bottom-Up -> BI_BITFIELDS)");
          return false;
        }
        break;
      default:
        LogImageError("Unsupported Bitmapformat (Branch: Bottom-Up");
        return false;
    }
  } else {
    if (header.m_Compression != EN_BI_RGB) {
      LogImageError("Unsupported Bitmapformat (Branch: Top-Down)");
      return false;
    }
    if (bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
      LogImageError("Unsupported Bitmapformat (Branch: Top-Down -> BI_RGB)");
      return false;
    }
  }

  if (header.m_Width <= 0 || header.m_Height == 0) {
    LogImageError("cl_BitmapImageHolder: an image of %d by %d pixels is not decoded",
                  header.m_Width, header.m_Height);
    return false;
  }
  int64_t const height = header.m_Height;
  m_Width = static_cast<uint32_t>(header.m_Width);
  m_Height = static_cast<uint32_t>(height < 0 ? -height : height);
  m_BitsPerPixel = bits;
  // Bounds every size computed below.
  if (!image::CheckImageSize(NameOfClass(), m_Width, m_Height)) return false;
  if (header.m_PixelOffset > file.GetSize()) {
    LogImageError("cl_BitmapImageHolder: the pixel data lies past the end of the file");
    return false;
  }

  switch (header.m_Compression) {
    case EN_BI_RLE8:
      return DecodeRLE(file, header, false);
    case EN_BI_RLE4:
      return DecodeRLE(file, header, true);
    case EN_BI_BITFIELDS:
      return DecodeBitFields(file, header);
    default:
      return DecodeRGB(file, header, topDown);
  }
}

bool cl_BitmapImageHolder::ReadPalette(cl_ByteCursor& file, st_Header const& header,
                                       uint32_t bits) {
  if (header.m_PaletteOffset > file.GetSize()) {
    LogImageError("cl_BitmapImageHolder: the palette lies past the end of the file");
    return false;
  }
  uint32_t const entries = 1u << bits;
  if (!AllocatePalette(entries)) return false;
  // Files with fewer colours store fewer entries; those the file lacks stay black.
  uint64_t const stored =
      std::min<uint64_t>(entries, (file.GetSize() - header.m_PaletteOffset) / 4);
  for (uint64_t i = 0; i < stored; ++i) {
    uint8_t const* bgr = file.At(header.m_PaletteOffset + 4 * i);
    m_pPalette[i] = cl_Image::CreateColorRGB(bgr[2], bgr[1], bgr[0]);
  }
  return true;
}

bool cl_BitmapImageHolder::DecodeRGB(cl_ByteCursor& file, st_Header const& header, bool topDown) {
  uint32_t const bits = header.m_Bits;
  uint64_t const rowBytes = StoredRowBytes(m_Width, bits);
  uint64_t const lastRowBytes =
      (uint64_t(m_Width) * bits + 7) / 8;  // the last row's padding may be cut
  if (!file.HasAt(header.m_PixelOffset, (m_Height - 1) * rowBytes + lastRowBytes)) {
    LogImageError("cl_BitmapImageHolder: the file ends inside the pixel data");
    return false;
  }
  bool const indexed = bits <= 8;
  if (indexed) {
    if (!AllocateIndices()) return false;
    if (bits == 1) {
      // Two-colour bitmaps are black and white whatever their palette says.
      if (!AllocatePalette(2)) return false;
      m_pPalette[1] = 0xFFFFFF;
    } else if (!ReadPalette(file, header, bits)) {
      return false;
    }
  } else if (!AllocatePixels()) {
    return false;
  }

  for (uint32_t r = 0; r < m_Height; ++r) {
    uint8_t const* src = file.At(header.m_PixelOffset + r * rowBytes);
    uint64_t const outRow = topDown ? r : m_Height - 1 - r;
    uint8_t* indexRow = indexed ? Indices() + outRow * m_Width : nullptr;
    uint32_t* pixelRow = indexed ? nullptr : Pixels() + outRow * m_Width;
    for (uint32_t x = 0; x < m_Width; ++x) {
      switch (bits) {
        case 1:
          indexRow[x] = (src[x / 8] >> (7 - x % 8)) & 1;
          break;
        case 4:
          indexRow[x] = (x % 2 == 0) ? src[x / 2] >> 4 : src[x / 2] & 15;
          break;
        case 8:
          indexRow[x] = src[x];
          break;
        case 16: {
          // Five bits per channel; this depth keeps blue in the low byte and red in the third.
          uint32_t v = os::GetLE16(src + 2 * x);
          uint32_t red = ((v >> 10) & 31) << 3, green = ((v >> 5) & 31) << 3, blue = (v & 31) << 3;
          pixelRow[x] = blue | green << 8 | red << 16;
          break;
        }
        case 24:
          pixelRow[x] = cl_Image::CreateColorRGB(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
          break;
        default:
          pixelRow[x] = os::GetLE32(src + 4 * x);
          break;  // 32 bits, as stored
      }
    }
  }
  m_Valid = true;
  return true;
}

bool cl_BitmapImageHolder::DecodeBitFields(cl_ByteCursor& file, st_Header const& header) {
  if (!file.HasAt(header.m_MaskOffset, 12)) {
    LogImageError("cl_BitmapImageHolder: the file ends inside its colour masks");
    return false;
  }
  uint32_t const red = os::GetLE32(file.At(header.m_MaskOffset));
  uint32_t const green = os::GetLE32(file.At(header.m_MaskOffset + 4));
  uint32_t const blue = os::GetLE32(file.At(header.m_MaskOffset + 8));
  if (red == 0 || green == 0 || blue == 0) {
    LogImageError("cl_BitmapImageHolder: a colour mask is empty");
    return false;
  }
  uint32_t const bytes = header.m_Bits / 8;
  uint64_t const rowBytes = StoredRowBytes(m_Width, header.m_Bits);
  if (!file.HasAt(header.m_PixelOffset, (m_Height - 1) * rowBytes + uint64_t(m_Width) * bytes)) {
    LogImageError("cl_BitmapImageHolder: the file ends inside the pixel data");
    return false;
  }
  if (!AllocatePixels()) return false;
  for (uint32_t r = 0; r < m_Height; ++r) {
    uint8_t const* src = file.At(header.m_PixelOffset + r * rowBytes);
    uint32_t* out = Pixels() + uint64_t(m_Height - 1 - r) * m_Width;
    for (uint32_t x = 0; x < m_Width; ++x) {
      uint32_t v = bytes == 2 ? os::GetLE16(src + 2 * x) : os::GetLE32(src + 4 * x);
      out[x] =
          BitFieldChannel(v, red) | BitFieldChannel(v, green) << 8 | BitFieldChannel(v, blue) << 16;
    }
  }
  m_Valid = true;
  return true;
}

namespace {

// The rows a run-length bitmap has written so far, in the order the codes reach them (bottom
// up): the store grows with the pixels the file really holds, so a small file that declares a
// huge picture, or skips far with deltas, gets memory only for the rows it writes.
class cl_RowStore {
 public:
  explicit cl_RowStore(uint32_t width, uint32_t height) : m_Width(width), m_Height(height) {}
  ~cl_RowStore() {
    std::free(m_pRows);
    std::free(m_pNumbers);
  }
  cl_RowStore(cl_RowStore const&) = delete;
  cl_RowStore& operator=(cl_RowStore const&) = delete;

  // The row `fromBottom` (0 is the bottom row); rows are reached in rising order. Null when the
  // memory is not there.
  uint8_t* Row(uint64_t fromBottom) {
    if (m_Count > 0 && m_pNumbers[m_Count - 1] == fromBottom)
      return m_pRows + (m_Count - 1) * m_Width;
    if (m_Count == m_Capacity) {
      uint64_t capacity = std::min<uint64_t>(m_Capacity == 0 ? 16 : m_Capacity * 2, m_Height);
      auto* rows = static_cast<uint8_t*>(std::realloc(m_pRows, capacity * m_Width));
      if (rows) m_pRows = rows;
      auto* numbers = static_cast<uint64_t*>(std::realloc(m_pNumbers, capacity * sizeof(uint64_t)));
      if (numbers) m_pNumbers = numbers;
      if (!rows || !numbers) return nullptr;
      m_Capacity = capacity;
    }
    uint8_t* row = m_pRows + m_Count * m_Width;
    std::memset(row, 0, m_Width);
    m_pNumbers[m_Count++] = fromBottom;
    return row;
  }
  // Copies the rows written into `indices`, top row first; the others stay as they are.
  void CopyTo(uint8_t* indices) const {
    for (uint64_t i = 0; i < m_Count; ++i) {
      std::memcpy(indices + (m_Height - 1 - m_pNumbers[i]) * m_Width, m_pRows + i * m_Width,
                  m_Width);
    }
  }

 private:
  uint64_t m_Width, m_Height;
  uint8_t* m_pRows = nullptr;
  uint64_t* m_pNumbers = nullptr;
  uint64_t m_Count = 0, m_Capacity = 0;
};

}  // namespace

// Runs start at the bottom output row. A run that passes the row's end goes on at column 0 of
// the same row; a delta that leaves the image at the top ends the image. Rows the codes never
// reach stay at index 0.
bool cl_BitmapImageHolder::DecodeRLE(cl_ByteCursor& file, st_Header const& header, bool rle4) {
  if (!ReadPalette(file, header, rle4 ? 4 : 8)) return false;
  file.Seek(header.m_PixelOffset);
  cl_RowStore store(m_Width, m_Height);
  int64_t row = int64_t(m_Height) - 1;
  uint64_t column = 0;
  uint8_t* current = nullptr;  // the store's row `row`, fetched again whenever the row moves
  bool outOfMemory = false;
  auto put = [&](uint8_t index) {
    if (column >= m_Width) column = 0;
    if (!current) current = store.Row(uint64_t(int64_t(m_Height) - 1 - row));
    if (!current) {
      outOfMemory = true;
      return;
    }
    current[column] = index;
    ++column;
  };
  auto finish = [&] {
    if (outOfMemory) {
      LogImageError("cl_BitmapImageHolder: out of memory for the decoded rows");
      return false;
    }
    if (!AllocateIndices()) return false;
    store.CopyTo(Indices());
    m_Valid = true;
    return true;
  };
  auto truncated = [] {
    LogImageError("cl_BitmapImageHolder: the run-length data ends before the image");
    return false;
  };

  while (row >= 0) {
    uint8_t const* code = file.Take(2);
    if (!code) return truncated();
    if (code[0] != 0) {
      for (uint32_t i = 0; i < code[0]; ++i)
        put(rle4 ? (i % 2 == 0 ? code[1] >> 4 : code[1] & 15) : code[1]);
      continue;
    }
    switch (code[1]) {
      case 0:  // end of row
        --row;
        column = 0;
        current = nullptr;
        break;
      case 1:  // end of image
        return finish();
      case 2: {  // delta
        uint8_t const* delta = file.Take(2);
        if (!delta) return truncated();
        column += delta[0];
        row -= delta[1];
        if (delta[1] != 0) current = nullptr;
        break;
      }
      default: {  // literal pixels, padded to an even offset from the start of the pixel data
        uint32_t const count = code[1];
        uint8_t const* literal = file.Take(rle4 ? (count + 1) / 2 : count);
        if (!literal) return truncated();
        for (uint32_t i = 0; i < count; ++i) {
          put(rle4 ? (i % 2 == 0 ? literal[i / 2] >> 4 : literal[i / 2] & 15) : literal[i]);
        }
        if ((file.GetPos() - header.m_PixelOffset) % 2 != 0 && !file.Take(1)) return truncated();
        break;
      }
    }
    if (outOfMemory) break;
  }
  return finish();
}

}  // namespace yarvo::drawcore
