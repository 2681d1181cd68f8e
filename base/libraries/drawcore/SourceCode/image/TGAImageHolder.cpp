#include "drawcore/TGAImageHolder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "image/ImageBytes.h"
#include "os/ByteOrder.h"

namespace yarvo::drawcore {

namespace os = platform::os;

using image::cl_ByteCursor;
using image::LogImageError;

namespace {

static_assert(std::endian::native == std::endian::little, "stored pixels are read as 32-bit words");

constexpr size_t kHeaderSize = 18;
constexpr uint8_t kRunLength = 8;       // image type bit: run-length encoded
constexpr uint8_t kGreyscale = 3;       // image type, low three bits
constexpr uint8_t kRightToLeft = 0x10;  // descriptor bit 4
constexpr uint8_t kTopToBottom = 0x20;  // descriptor bit 5

bool const s_TGAImageHolderRegistered =
    (cl_Image::RegisterImageHolder("tga", &cl_TGAImageHolder::Create), true);

// A stored colour (blue, green, red and perhaps alpha; or 16 bits of 5-5-5) as a 32-bit value.
template <uint32_t t_Bytes>
uint32_t StoredColor(uint8_t const* p) {
  if constexpr (t_Bytes == 2) {
    uint32_t v = os::GetLE16(p);
    return cl_Image::CreateColorRGB(uint8_t((v >> 7) & 0xF8), uint8_t((v >> 2) & 0xF8),
                                    uint8_t((v & 31) << 3));
  } else if constexpr (t_Bytes == 3) {
    return cl_Image::CreateColorRGB(p[2], p[1], p[0]);
  } else {
    // Blue, green, red, alpha in memory: red and blue swap places, green and alpha stay.
    uint32_t v;
    std::memcpy(&v, p, 4);
    return (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
  }
}

uint32_t StoredColor(uint8_t const* p, uint32_t bytes) {
  switch (bytes) {
    case 2:
      return StoredColor<2>(p);
    case 3:
      return StoredColor<3>(p);
    default:
      return StoredColor<4>(p);
  }
}

// Where the stored pixels go, in stored order, for any of the four orientations, so that the
// output is always top to bottom, left to right. Orientation is worked out once per row: the
// pixels are handed out in spans that stay within one output row.
template <typename T>
class cl_RowPlacer {
 public:
  cl_RowPlacer(T* out, uint32_t width, uint32_t height, uint8_t descriptor)
      : m_pOut(out),
        m_Width(width),
        m_Height(height),
        m_RightToLeft((descriptor & kRightToLeft) != 0),
        m_TopToBottom((descriptor & kTopToBottom) != 0),
        m_Remaining(uint64_t(width) * height) {}
  uint64_t GetRemaining() const { return m_Remaining; }
  // Places the next `count` stored pixels (no more than remain): `fill(first, reversed, n)`
  // writes n output values from `first`, going left when `reversed`, and consumes n pixels.
  template <typename Fill>
  void Place(uint64_t count, Fill&& fill) {
    while (count != 0) {
      uint32_t const n = uint32_t(std::min<uint64_t>(count, m_Width - m_Column));
      uint64_t const outRow = m_TopToBottom ? m_Row : m_Height - 1 - m_Row;
      T* row = m_pOut + outRow * m_Width;
      fill(m_RightToLeft ? row + (m_Width - 1 - m_Column) : row + m_Column, m_RightToLeft, n);
      count -= n;
      m_Remaining -= n;
      m_Column += n;
      if (m_Column == m_Width) {
        m_Column = 0;
        ++m_Row;
      }
    }
  }

 private:
  T* m_pOut;
  uint32_t m_Width, m_Height;
  bool m_RightToLeft, m_TopToBottom;
  uint32_t m_Row = 0, m_Column = 0;
  uint64_t m_Remaining;
};

// Converts n stored pixels of one format into output values, left to right or right to left.
template <uint32_t t_Bytes>
void ConvertSpan(uint8_t const* stored, uint32_t* first, bool reversed, uint32_t n) {
#if defined(__SSE2__)
  // The common texture (32 bits, left to right) four pixels at a time: the same swap of red
  // and blue as StoredColor<4>, in integer lanes.
  if constexpr (t_Bytes == 4) {
    if (!reversed) {
      __m128i const greenAlpha = _mm_set1_epi32(int32_t(0xFF00FF00u));
      __m128i const low = _mm_set1_epi32(0xFF);
      uint32_t i = 0;
      for (; i + 4 <= n; i += 4) {
        __m128i const v = _mm_loadu_si128(reinterpret_cast<__m128i const*>(stored + i * 4));
        __m128i const red = _mm_and_si128(_mm_srli_epi32(v, 16), low);
        __m128i const blue = _mm_slli_epi32(_mm_and_si128(v, low), 16);
        __m128i const out = _mm_or_si128(_mm_and_si128(v, greenAlpha), _mm_or_si128(red, blue));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(first + i), out);
      }
      for (; i < n; ++i) first[i] = StoredColor<4>(stored + i * 4);
      return;
    }
  }
#endif
  if (reversed) {
    for (uint32_t i = 0; i < n; ++i) *(first - i) = StoredColor<t_Bytes>(stored + i * t_Bytes);
  } else {
    for (uint32_t i = 0; i < n; ++i) first[i] = StoredColor<t_Bytes>(stored + i * t_Bytes);
  }
}

void CopyIndexSpan(uint8_t const* stored, uint8_t* first, bool reversed, uint32_t n) {
  if (reversed) {
    for (uint32_t i = 0; i < n; ++i) *(first - i) = stored[i];
  } else {
    std::memcpy(first, stored, n);
  }
}

template <typename T>
void FillSpan(T* first, bool reversed, uint32_t n, T value) {
  if (reversed) first -= n - 1;
  std::fill(first, first + n, value);
}

// Reads the pixel data, plain or run-length, into `out` (32-bit pixels or index bytes):
// `span(stored, first, reversed, n)` converts n stored pixels, `single(stored)` one of them.
// False when run-length data ends before the image.
template <typename T, typename Span, typename Single>
bool ReadPixels(cl_ByteCursor& file, cl_RowPlacer<T>& placer, bool runLength, uint32_t pixelBytes,
                Span span, Single single) {
  if (!runLength) {
    uint8_t const* data = file.Take(placer.GetRemaining() * pixelBytes);
    placer.Place(placer.GetRemaining(), [&](T* first, bool reversed, uint32_t n) {
      span(data, first, reversed, n);
      data += size_t(n) * pixelBytes;
    });
    return true;
  }
  while (placer.GetRemaining() != 0) {
    uint8_t packet = 0;
    if (!file.Byte(packet)) break;
    // A packet that runs past the last pixel is cut there.
    uint64_t const repeat = std::min<uint64_t>((packet & 127) + 1, placer.GetRemaining());
    uint8_t const* data = file.Take((packet & 128) ? pixelBytes : repeat * pixelBytes);
    if (!data) break;
    if (packet & 128) {
      T const value = single(data);
      placer.Place(repeat, [&](T* first, bool reversed, uint32_t n) {
        FillSpan(first, reversed, n, value);
      });
    } else {
      placer.Place(repeat, [&](T* first, bool reversed, uint32_t n) {
        span(data, first, reversed, n);
        data += size_t(n) * pixelBytes;
      });
    }
  }
  return placer.GetRemaining() == 0;
}

template <uint32_t t_Bytes>
bool ReadTrueColor(cl_ByteCursor& file, cl_RowPlacer<uint32_t>& placer, bool runLength) {
  return ReadPixels(file, placer, runLength, t_Bytes, &ConvertSpan<t_Bytes>, &StoredColor<t_Bytes>);
}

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
      LogImageError(
          "cl_TGAImageHolder: %u-bit pixels with %u-bit colour-map entries are not supported",
          pixelBits, mapEntryBits);
    } else {
      LogImageError("cl_TGAImageHolder: %u-bit pixels without a colour map are not supported",
                    pixelBits);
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
  uint64_t const leastBytes =
      runLength ? (count + 127) / 128 * (1 + pixelBytes) : count * pixelBytes;
  if (leastBytes > file.GetBytesLeft()) {
    LogImageError("cl_TGAImageHolder: the file ends inside the pixel data");
    return false;
  }
  if (!(colorMapped ? AllocateIndices() : AllocatePixels())) return false;

  bool complete = false;
  if (colorMapped) {
    cl_RowPlacer<uint8_t> placer(Indices(), m_Width, m_Height, descriptor);
    complete =
        ReadPixels(file, placer, runLength, 1, &CopyIndexSpan, [](uint8_t const* p) { return *p; });
  } else {
    cl_RowPlacer<uint32_t> placer(Pixels(), m_Width, m_Height, descriptor);
    switch (pixelBytes) {
      case 2:
        complete = ReadTrueColor<2>(file, placer, runLength);
        break;
      case 3:
        complete = ReadTrueColor<3>(file, placer, runLength);
        break;
      default:
        complete = ReadTrueColor<4>(file, placer, runLength);
        break;
    }
  }
  if (!complete) {
    LogImageError("cl_TGAImageHolder: the run-length data ends before the image");
    return false;
  }
  m_Valid = true;
  return true;
}

}  // namespace yarvo::drawcore
