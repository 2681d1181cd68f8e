#include "os/HeapPages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The address and thread sanitizers bring allocators of their own.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ORVELII_HEAP_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORVELII_HEAP_SANITIZER 1
#endif

namespace yarvo::platform::os {

namespace {

// Blocks up to this size stay in the heap (and so on its huge pages) rather than in mappings
// of their own. It is the largest threshold the allocator would reach on its own by raising it
// for the blocks it sees freed, which setting the step stops it from doing.
constexpr int kKeepInHeapUpTo = 32 << 20;

std::atomic<bool> g_Started{false};
std::atomic<bool> g_On{false};
std::atomic<uintptr_t> g_From{0};
std::atomic<uintptr_t> g_To{0};
std::atomic<unsigned> g_Advisories{0};

// The program break; 0 where it cannot be read.
uintptr_t Break() {
  void* const brk = sbrk(0);
  return brk == reinterpret_cast<void*>(-1) ? 0 : reinterpret_cast<uintptr_t>(brk);
}

#if !defined(ORVELII_HEAP_SANITIZER)
// Only the start reads these: under a sanitizer it stops before them.
uintptr_t PageSize() {
  long const size = sysconf(_SC_PAGESIZE);
  return size > 0 ? static_cast<uintptr_t>(size) : 4096u;
}

// False where the system gives no transparent huge pages at all, or only never.
bool HugePagesOffered() {
  FILE* file = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
  if (!file) return false;
  char line[128] = {};
  bool const read = std::fgets(line, sizeof line, file) != nullptr;
  std::fclose(file);
  return read && std::strstr(line, "[never]") == nullptr;
}

// The start of the heap in the program break ([heap] in the process's map), 0 without one.
uintptr_t HeapStart() {
  FILE* file = std::fopen("/proc/self/maps", "r");
  if (!file) return 0;
  uintptr_t start = 0;
  char line[512];
  while (std::fgets(line, sizeof line, file)) {
    if (!std::strstr(line, "[heap]")) continue;
    start = static_cast<uintptr_t>(std::strtoull(line, nullptr, 16));
    break;
  }
  std::fclose(file);
  return start;
}
#endif

bool Advise(uintptr_t from, uintptr_t to) {
  g_Advisories.fetch_add(1, std::memory_order_relaxed);
  return madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) == 0;
}

}  // namespace

bool StartHeapHugePages() {
  if (g_Started.exchange(true)) return g_On.load();
#if defined(ORVELII_HEAP_SANITIZER)
  // The sanitizer's allocator keeps its own mappings; the program break is not its heap.
  return false;
#else
  if (!HugePagesOffered()) return false;
  uintptr_t const page = PageSize();
  uintptr_t const start = HeapStart();
  uintptr_t const brk = Break();
  if (start == 0 || start % page != 0 || brk <= start) return false;
  // EINVAL: the system was built without them.
  if (!Advise(start, brk)) return false;
  // A growth is advised only after it is made, and memory touched before that keeps its small
  // pages: large steps leave most of each growth untouched until it is advised.
  mallopt(M_TOP_PAD, static_cast<int>(kHeapStep));
  mallopt(M_MMAP_THRESHOLD, kKeepInHeapUpTo);
  g_From.store(start);
  g_To.store(brk);
  g_On.store(true);
  return true;
#endif
}

void AdviseHeapGrowth() {
  if (!g_On.load(std::memory_order_relaxed)) return;
  uintptr_t const brk = Break();
  uintptr_t const seen = g_To.load(std::memory_order_relaxed);
  if (brk == seen || brk == 0) return;
  // Advised from the start each time: a heap that shrank and grew again between two calls
  // has new memory below the last end too. Growths are rare (steps of kHeapStep at least).
  if (brk > seen) Advise(g_From.load(std::memory_order_relaxed), brk);
  g_To.store(brk, std::memory_order_relaxed);
}

st_HeapPagesState GetHeapPagesState() {
  st_HeapPagesState state;
  state.m_On = g_On.load();
  state.m_From = g_From.load();
  state.m_To = g_To.load();
  state.m_Advisories = g_Advisories.load();
  return state;
}

}  // namespace yarvo::platform::os
