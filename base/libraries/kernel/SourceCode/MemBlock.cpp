/*
 * Manages a byte buffer measured in elements, with a separate count of the bytes in use. Init sets
 * the geometry, Append and Realloc raise the used size and enlarge the buffer by whole grow steps,
 * and Resize does the actual reallocation. Sizes are computed in 64 bits and refused above
 * UINT32_MAX.
 */
#include "kernel/MemBlock.h"

#include <cstring>
#include <new>

namespace yarvo::kernel {

YARVO_IMPLEMENT_CLASS(cl_MemBlock, cl_Root, 0)

cl_MemBlock::cl_MemBlock(cl_MemBlock const& other) : cl_Root(other) { *this = other; }

cl_MemBlock& cl_MemBlock::operator=(cl_MemBlock const& other) {
  if (this == &other) return *this;
  cl_Root::operator=(other);
  uint8_t* data = nullptr;
  uint32_t size = other.GetPhysicalSize();
  if (other.m_pData && size) {
    // The copy is allocated before the old buffer is deleted, so a failure still has the old one
    // to keep.
    data = new (std::nothrow) uint8_t[size];
    if (!data) return *this;  // out of memory: this block stays as it was
    std::memcpy(data, other.m_pData, size);
  }
  delete[] m_pData;
  m_pData = data;
  m_ElementSize = other.m_ElementSize;
  m_ElementCount = data ? other.m_ElementCount : 0;
  m_UsedSize = data ? other.m_UsedSize : 0;
  m_GrowStep = other.m_GrowStep;
  return *this;
}

cl_MemBlock::~cl_MemBlock() { delete[] m_pData; }

bool cl_MemBlock::Init(unsigned int elementSize, unsigned int elementCount, unsigned int growStep) {
  // A nonzero element size marks the block as initialised. Free leaves it set, so a freed block
  // can grow again but not be given a new geometry.
  if (m_ElementSize != 0) return false;
  uint64_t bytes = uint64_t{elementSize} * elementCount;
  if (bytes > UINT32_MAX) return false;
  uint8_t* data = nullptr;
  if (bytes) {
    data = new (std::nothrow) uint8_t[bytes]();
    if (!data) return false;
  }
  delete[] m_pData;
  m_pData = data;
  m_ElementSize = elementSize;
  m_ElementCount = elementCount;
  m_GrowStep = growStep;
  return true;
}

bool cl_MemBlock::Resize(uint32_t elementCount, bool keep) {
  uint64_t bytes = uint64_t{m_ElementSize} * elementCount;
  if (bytes > UINT32_MAX) return false;
  uint8_t* data = new (std::nothrow) uint8_t[bytes]();
  if (!data) return false;
  // With keep set, the new buffer must hold all the used bytes; Grow and Realloc only enlarge it.
  // m_UsedSize is left to the caller.
  if (keep && m_pData) {
    uint32_t used = m_UsedSize < GetPhysicalSize() ? m_UsedSize : GetPhysicalSize();
    std::memcpy(data, m_pData, used);
  }
  delete[] m_pData;
  m_pData = data;
  m_ElementCount = elementCount;
  return true;
}

bool cl_MemBlock::Realloc(unsigned int size, bool keep) {
  // The used size is never lowered here; only Free resets it.
  if (size <= m_UsedSize) return true;
  if (size > GetPhysicalSize()) {
    // As many grow steps as it takes, in one reallocation. Without a step (or an element size)
    // the block cannot reach the size at all.
    if (m_ElementSize == 0 || m_GrowStep == 0) return false;
    // Both divisions round up. With 4-byte elements, 10 of them and a step of 8, a size of 100
    // needs 25 elements, so 2 steps, giving 26 elements or 104 bytes.
    uint64_t needed = (uint64_t{size} + m_ElementSize - 1) / m_ElementSize;
    uint64_t steps = (needed - m_ElementCount + m_GrowStep - 1) / m_GrowStep;
    uint64_t count = m_ElementCount + steps * m_GrowStep;
    if (count > UINT32_MAX || !Resize(static_cast<uint32_t>(count), keep)) return false;
  }
  m_UsedSize = size;
  return true;
}

bool cl_MemBlock::Append(void const* data, unsigned int size) {
  if (size == 0) return true;
  // Checked by subtraction so that end + size below cannot wrap.
  if (!data || size > UINT32_MAX - m_UsedSize) return false;
  uint32_t end = m_UsedSize;
  if (!Realloc(end + size, true)) return false;
  std::memcpy(m_pData + end, data, size);
  return true;
}

bool cl_MemBlock::Grow(unsigned int count, bool keep) {
  if (count == 0) return true;
  if (m_ElementSize == 0 || uint64_t{m_ElementCount} + count > UINT32_MAX) return false;
  return Resize(m_ElementCount + count, keep);
}

void cl_MemBlock::Free(bool keepBuffer) {
  if (!m_pData) return;
  m_UsedSize = 0;
  if (keepBuffer) return;
  delete[] m_pData;
  m_pData = nullptr;
  m_ElementCount = 0;
}

}  // namespace yarvo::kernel
