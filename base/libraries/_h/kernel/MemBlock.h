// A growable raw byte block: room for a number of elements of one size, grown by a fixed number
// of elements at a time. The block owns its buffer; a copy gets a buffer of its own.
#pragma once

#include <cstdint>

#include "kernel/Root.h"

namespace yarvo::kernel {

class cl_MemBlock : public cl_Root {
  YARVO_DECLARE_CLASS()

 public:
  cl_MemBlock() = default;
  cl_MemBlock(cl_MemBlock const& other);
  cl_MemBlock& operator=(cl_MemBlock const& other);
  ~cl_MemBlock() override;
  char const* NameOfClass() const override { return "cl_MemBlock"; }

  // False when the block is already initialised (or the size cannot be allocated).
  bool Init(unsigned int elementSize, unsigned int elementCount, unsigned int growStep);

  uint8_t* GetBuffer() const { return m_pData; }
  // The used bytes.
  unsigned int GetSize() const { return m_UsedSize; }
  unsigned int GetPhysicalSize() const { return m_ElementSize * m_ElementCount; }

  // Makes `size` bytes used, growing by the grow step as often as needed; never shrinks. False
  // when the block cannot grow to the size (no element size or grow step, or no memory).
  bool Realloc(unsigned int size, bool keep);
  bool Append(void const* data, unsigned int size);
  // Adds room for `count` elements.
  bool Grow(unsigned int count, bool keep);
  // true keeps the buffer and forgets the used bytes; false frees the buffer too.
  void Free(bool keepBuffer);

 private:
  // Moves to a buffer for `elementCount` elements, copying the used bytes when `keep` is true.
  bool Resize(uint32_t elementCount, bool keep);

  uint8_t* m_pData = nullptr;
  uint32_t m_ElementSize = 0;
  uint32_t m_ElementCount = 0;
  uint32_t m_UsedSize = 0;
  uint32_t m_GrowStep = 0;
};

}  // namespace yarvo::kernel
