// Memory on a cache line's boundary, for the objects that every frame visits by the thousand and
// whose frames read a few fields spread over the object: from an object's start on a line, those
// fields lie on the fewest lines there can be, the same ones for every object of its class, where
// from the 16-byte boundaries the heap gives they straddle one more line in most objects. The
// memory comes from the ordinary operator new (a line more than the object needs, so it is counted
// wherever allocations are), and the block's start is kept in the word before the object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace yarvo::kernel {

inline constexpr std::size_t kCacheLine = 64;

// The line-aligned object's place in `block` (of the object's size and kLineMemoryExtra bytes more)
// with the block's start noted before it; null for null.
inline constexpr std::size_t kLineMemoryExtra = kCacheLine + sizeof(void*);
inline void* PlaceOnLine(void* block) noexcept {
  if (!block) return nullptr;
  std::uintptr_t const at =
      (reinterpret_cast<std::uintptr_t>(block) + sizeof(void*) + kCacheLine - 1) &
      ~std::uintptr_t{kCacheLine - 1};
  reinterpret_cast<void**>(at)[-1] = block;
  return reinterpret_cast<void*>(at);
}
inline void GiveLineMemory(void* object) noexcept {
  if (object) ::operator delete(static_cast<void**>(object)[-1]);
}

// Asks the lines of a block of `size` bytes into the cache, to be read or (`write`) written: a
// hint only, so that the misses of a frame's reads spread over several blocks come together;
// a null block asks nothing. One hint a line, written out and always inlined: the compiler counts
// no effect in a hint, so a loop of them is dropped as empty, and so is a call to a copy of its
// own.
template <bool write, std::size_t... line>
[[gnu::always_inline]] inline void AskEachLine(char const* at,
                                               std::index_sequence<line...>) noexcept {
  (__builtin_prefetch(at + line * kCacheLine, write ? 1 : 0), ...);
}
template <std::size_t size, bool write = false>
[[gnu::always_inline]] inline void AskLines(void const* block) noexcept {
  if (!block) return;
  AskEachLine<write>(static_cast<char const*>(block),
                     std::make_index_sequence<(size + kCacheLine - 1) / kCacheLine>{});
}

// Reads a byte of each line of a block of `size` bytes, where the code after will read most of
// them anyway: the reads are all under way together, which the hints of AskLines are not sure to
// be on a core that has many misses open (they may wait for a free slot or be dropped). The bytes
// read are thrown away; a null block reads nothing.
template <std::size_t size>
inline void TouchLines(void const* block) noexcept {
  if (!block) return;
  auto const* const at = static_cast<unsigned char const volatile*>(block);
  for (std::size_t offset = 0; offset < size; offset += kCacheLine) {
    unsigned char const byte = at[offset];
    static_cast<void>(byte);
  }
}

}  // namespace yarvo::kernel

// Inside a class: its objects, and those of every class derived from it, start on a cache line.
// The class needs a virtual destructor when objects are deleted through a base.
#define YARVO_LINE_MEMORY()                                                                        \
  static void* operator new(std::size_t size) {                                                    \
    return ::yarvo::kernel::PlaceOnLine(::operator new(size + ::yarvo::kernel::kLineMemoryExtra)); \
  }                                                                                                \
  static void* operator new(std::size_t size, std::nothrow_t const&) noexcept {                    \
    return ::yarvo::kernel::PlaceOnLine(                                                           \
        ::operator new(size + ::yarvo::kernel::kLineMemoryExtra, std::nothrow));                   \
  }                                                                                                \
  static void operator delete(void* object) noexcept { ::yarvo::kernel::GiveLineMemory(object); }  \
  static void operator delete(void* object, std::nothrow_t const&) noexcept {                      \
    ::yarvo::kernel::GiveLineMemory(object);                                                       \
  }
