// The program counts every allocation made through operator new, for the kernel's memory
// statistics that the profiling and memory overlays read. Each block carries its size in a
// header as wide as the strictest fundamental alignment, so the memory handed out keeps that
// alignment and a release knows what it gives back. Only the program replaces these operators:
// the libraries and their tests allocate as the runtime does.
#include <cstddef>
#include <cstdlib>
#include <new>

#include "kernel/MemDump.h"

namespace {

constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Allocate(std::size_t size) noexcept {
  if (size == 0) size = 1;
  void* block = std::malloc(size + kHeader);
  if (!block) return nullptr;
  *static_cast<std::size_t*>(block) = size;
  yarvo::cl_MemoryStatistics::NoteAllocation(size);
  return static_cast<char*>(block) + kHeader;
}

// As the runtime's own: the new-handler may free memory; without one the allocation fails.
void* AllocateOrFail(std::size_t size) {
  for (;;) {
    if (void* memory = Allocate(size)) return memory;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void Release(void* memory) noexcept {
  if (!memory) return;
  void* block = static_cast<char*>(memory) - kHeader;
  yarvo::cl_MemoryStatistics::NoteFree(*static_cast<std::size_t*>(block));
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return AllocateOrFail(size); }
void* operator new[](std::size_t size) { return AllocateOrFail(size); }
void* operator new(std::size_t size, std::nothrow_t const&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, std::nothrow_t const&) noexcept { return Allocate(size); }
void operator delete(void* memory) noexcept { Release(memory); }
void operator delete[](void* memory) noexcept { Release(memory); }
void operator delete(void* memory, std::size_t) noexcept { Release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { Release(memory); }
void operator delete(void* memory, std::nothrow_t const&) noexcept { Release(memory); }
void operator delete[](void* memory, std::nothrow_t const&) noexcept { Release(memory); }
