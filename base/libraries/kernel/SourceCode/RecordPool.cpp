#include "kernel/RecordPool.h"

#include "kernel/LineMemory.h"
#include "os/HeapPages.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVELII_POOL_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ORVELII_POOL_ASAN 1
#endif
#if defined(ORVELII_POOL_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace yarvo::kernel {

namespace {

// Sizes are kept in steps of 16 bytes up to 2 KiB (a measure record is about 1.6 KiB); larger
// records always use the heap.
constexpr std::size_t kStep = 16;
constexpr std::size_t kBins = 128;
// What one thread keeps of one size at most: a simulation's burst of short scripts and their
// property maps (some thousands a frame) is served again, a larger spike goes back to the heap.
constexpr std::size_t kMaxBytesPerBin = 4u << 20;

struct st_FreeBlock {
  st_FreeBlock* m_pNext;
};

// Plain data without a destructor: records may still be freed while the thread's other
// thread-locals are destroyed; after the lists were emptied (EN_CLOSED) blocks go to the heap.
// A bin takes a block while it has room; every bin has none until the thread first gives a
// block back, so that the common give is a test and a push and all else takes the slow way.
struct st_FreeLists {
  st_FreeBlock* m_pHead[kBins];
  std::size_t m_Room[kBins];  // blocks the bin may still keep
  enum en_State : unsigned char {
    EN_UNUSED,  // nothing kept yet, no emptying guard
    EN_OPEN,    // the emptying guard of this thread exists
    EN_CLOSED,  // the thread is ending: nothing is kept any more
  } m_State;
};
__attribute__((tls_model("initial-exec"))) thread_local st_FreeLists t_Lists{};

// Empties the lists when the thread ends.
struct st_FreeListsGuard {
  ~st_FreeListsGuard() {
    st_FreeLists& lists = t_Lists;
    lists.m_State = st_FreeLists::EN_CLOSED;
    for (std::size_t bin = 0; bin < kBins; ++bin) {
      lists.m_Room[bin] = 0;
      while (st_FreeBlock* block = lists.m_pHead[bin]) {
        lists.m_pHead[bin] = block->m_pNext;
#if defined(ORVELII_POOL_ASAN)
        ASAN_UNPOISON_MEMORY_REGION(block, (bin + 1) * kStep);
#endif
        ::operator delete(block);
      }
    }
  }
};
thread_local st_FreeListsGuard t_Guard;

// The heap takes huge pages from the moment the kernel loads, before the libraries and the
// program that use it make their objects.
[[maybe_unused]] bool const g_HeapHugePages = platform::os::StartHeapHugePages();

// Fresh memory for a record: the heap may have grown for it, and its growth is advised before
// the memory is used much.
void* FromHeap(std::size_t size) {
  void* block = ::operator new(size);
  platform::os::AdviseHeapGrowth();
  return block;
}

void* FromHeap(std::size_t size, std::nothrow_t const&) noexcept {
  void* block = ::operator new(size, std::nothrow);
  platform::os::AdviseHeapGrowth();
  return block;
}

// The bin of a size, or kBins when it is not kept.
std::size_t BinOf(std::size_t size) {
  if (size == 0 || size > kBins * kStep) return kBins;
  return (size - 1) / kStep;
}

// A block from the bin, null when it is empty. Inline in both takes, as a take is most often
// this alone.
[[gnu::always_inline]] inline void* TakeFree(std::size_t bin) {
  st_FreeLists& lists = t_Lists;
  st_FreeBlock* block = lists.m_pHead[bin];
  if (!block) return nullptr;
  lists.m_pHead[bin] = block->m_pNext;
  ++lists.m_Room[bin];
  // The next take of this size reads the new head's link, and its record's constructor then
  // writes every line of it: a block given back long ago is fetched now, while the caller fills
  // this one, instead of line by line as it is filled (hints only).
  if (st_FreeBlock* const next = block->m_pNext) {
    char const* const lines = reinterpret_cast<char const*>(next);
    for (std::size_t offset = 0; offset < (bin + 1) * kStep; offset += kCacheLine)
      __builtin_prefetch(lines + offset, 1);
  }
#if defined(ORVELII_POOL_ASAN)
  ASAN_UNPOISON_MEMORY_REGION(block, (bin + 1) * kStep);
#endif
  return block;
}

void PushFree(st_FreeLists& lists, void* block, std::size_t bin) {
  auto* free = static_cast<st_FreeBlock*>(block);
  free->m_pNext = lists.m_pHead[bin];
  lists.m_pHead[bin] = free;
  --lists.m_Room[bin];
#if defined(ORVELII_POOL_ASAN)
  // The link stays readable; the rest of a kept block is off limits until it is taken again.
  ASAN_POISON_MEMORY_REGION(reinterpret_cast<char*>(block) + sizeof(st_FreeBlock),
                            (bin + 1) * kStep - sizeof(st_FreeBlock));
#endif
}

// A block that found no room: the thread's first, one of a size not kept, one past a bin's
// limit, or one given while the thread ends.
[[gnu::noinline]] void GiveWithoutRoom(void* block, std::size_t bin) noexcept {
  st_FreeLists& lists = t_Lists;
  if (bin < kBins && lists.m_State == st_FreeLists::EN_UNUSED) {
    // Made on first use, so that the thread's exit empties the lists.
    lists.m_State = st_FreeLists::EN_OPEN;
    static_cast<void>(&t_Guard);
    for (std::size_t each = 0; each < kBins; ++each)
      lists.m_Room[each] = kMaxBytesPerBin / ((each + 1) * kStep);
    PushFree(lists, block, bin);
    return;
  }
  ::operator delete(block);
}

}  // namespace

void* TakeRecord(std::size_t size) {
  std::size_t const bin = BinOf(size);
  if (bin == kBins) return FromHeap(size);
  if (void* block = TakeFree(bin)) return block;
  // Every block of a bin has the bin's full size, so that any of them serves any record of it.
  return FromHeap((bin + 1) * kStep);
}

void* TakeRecord(std::size_t size, std::nothrow_t const&) noexcept {
  std::size_t const bin = BinOf(size);
  if (bin == kBins) return FromHeap(size, std::nothrow);
  if (void* block = TakeFree(bin)) return block;
  return FromHeap((bin + 1) * kStep, std::nothrow);
}

void GiveRecord(void* block, std::size_t size) noexcept {
  if (!block) return;
  std::size_t const bin = BinOf(size);
  st_FreeLists& lists = t_Lists;
  if (bin < kBins && lists.m_Room[bin] != 0) {
    PushFree(lists, block, bin);
    return;
  }
  GiveWithoutRoom(block, bin);
}

}  // namespace yarvo::kernel
