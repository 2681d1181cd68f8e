// Bounded reading of an image file held in memory, shared by the image holders. Every field,
// offset, count and run length taken from a file is checked against the bytes that are really
// there before it is used: a file that points past its own end is refused, never over-read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "drawcore/Image.h"

namespace yarvo::drawcore::image {

// The most pixels one decoded image may hold (cl_Image::ms_MaxPixels).
constexpr uint64_t kMaxImagePixels = cl_Image::ms_MaxPixels;

// Logs one failure of an image holder on the channel "subsystem" of the services log.
void LogImageError(char const* format, ...) __attribute__((format(printf, 1, 2)));

// True when an image of `width` by `height` pixels may be decoded: not empty and not above
// kMaxImagePixels. Logs under `holder` otherwise.
bool CheckImageSize(char const* holder, uint64_t width, uint64_t height);

// A zeroed buffer for `width` times `height` pixels of `bytesPerPixel` bytes, in whole 32-bit
// words. Null, logged under `holder`, for an empty image, one above kMaxImagePixels, or when
// the memory is not there.
ImageWordBuffer AllocateImage(char const* holder, uint32_t width, uint32_t height,
                              unsigned bytesPerPixel);
// A zeroed array of `count` words, or null when the memory is not there.
ImageWordBuffer AllocateWords(uint64_t count);

// A view of the file's bytes with a read position that never passes the end.
class cl_ByteCursor {
 public:
  cl_ByteCursor(uint8_t const* data, size_t size) : m_pData(data), m_Size(size) {}

  size_t GetSize() const { return m_Size; }
  size_t GetPos() const { return m_Pos; }
  size_t GetBytesLeft() const { return m_Size - m_Pos; }
  bool Has(size_t count) const { return count <= m_Size - m_Pos; }
  // True when `count` bytes stand at `offset` (an absolute position).
  bool HasAt(uint64_t offset, uint64_t count) const {
    return offset <= m_Size && count <= m_Size - offset;
  }
  uint8_t const* At(size_t offset) const { return m_pData + offset; }

  bool Seek(uint64_t offset) {
    if (offset > m_Size) return false;
    m_Pos = static_cast<size_t>(offset);
    return true;
  }
  // The next `count` bytes, or null (the position unchanged) when fewer are left.
  uint8_t const* Take(size_t count) {
    if (!Has(count)) return nullptr;
    uint8_t const* p = m_pData + m_Pos;
    m_Pos += count;
    return p;
  }
  bool Byte(uint8_t& out) {
    uint8_t const* p = Take(1);
    if (!p) return false;
    out = *p;
    return true;
  }

 private:
  uint8_t const* m_pData;
  size_t m_Size;
  size_t m_Pos = 0;
};

}  // namespace yarvo::drawcore::image
