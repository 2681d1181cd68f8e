// Free lists for the small records that the simulation makes and frees again by the thousand
// (property maps, their entries and values, scripts, measures and their run contexts). Each
// thread keeps the blocks it freed, by size, and hands them out again before it asks the heap;
// only memory is reused, every object is still constructed and destroyed (and takes a new object
// ID) as before.
#pragma once

#include <cstddef>
#include <new>

namespace yarvo::kernel {

// A block of `size` bytes from this thread's free list of that size, or from the heap. The
// first form fails as operator new does, the second gives null.
void* TakeRecord(std::size_t size);
void* TakeRecord(std::size_t size, std::nothrow_t const&) noexcept;
// Gives back a block that TakeRecord made with the same size, on any thread: it joins the free
// list of the thread that gives it back (every block of a size is interchangeable).
void GiveRecord(void* block, std::size_t size) noexcept;

// A standard allocator over the record free lists, for node-based containers.
template <class T>
struct tc_RecordAllocator {
  using value_type = T;

  tc_RecordAllocator() = default;
  template <class U>
  tc_RecordAllocator(tc_RecordAllocator<U> const&) {}

  T* allocate(std::size_t count) {
    return static_cast<T*>(count == 1 ? TakeRecord(sizeof(T)) : ::operator new(count * sizeof(T)));
  }
  void deallocate(T* block, std::size_t count) noexcept {
    if (count == 1)
      GiveRecord(block, sizeof(T));
    else
      ::operator delete(block);
  }

  template <class U>
  bool operator==(tc_RecordAllocator<U> const&) const {
    return true;
  }
};

}  // namespace yarvo::kernel

// Inside a class: its objects, and those of every class derived from it, take their memory from
// the record free lists. The class needs a virtual destructor when objects are deleted through a
// base, so that the block goes back with the size it was taken with.
#define YARVO_RECORD_MEMORY()                                                               \
  static void* operator new(std::size_t size) { return ::yarvo::kernel::TakeRecord(size); } \
  static void* operator new(std::size_t size, std::nothrow_t const&) noexcept {             \
    return ::yarvo::kernel::TakeRecord(size, std::nothrow);                                 \
  }                                                                                         \
  static void operator delete(void* block, std::size_t size) noexcept {                     \
    ::yarvo::kernel::GiveRecord(block, size);                                               \
  }
