// Huge pages for the process's heap. The simulation's frame reads a few lines of each of
// thousands of objects spread over the heap: with 4 kB pages that is tens of thousands of
// pages a frame, far more than the processor's address translation cache holds, and the
// frame waits on page walks. Where the system offers transparent huge pages on request, the
// heap asks for them: it grows in large steps, and each step is advised as huge-page memory.
// Nothing else about the heap changes: the same blocks, the same contents.
#pragma once

#include <cstdint>

namespace yarvo::platform::os {

// Sets the heap up for huge pages once per process (later calls do nothing): the allocator
// grows the heap in steps of at least kHeapStep and keeps larger blocks in it, and the
// heap as it stands is advised. False, with nothing changed, where huge pages are not
// offered (switched off, not built into the system, or an allocator of a sanitizer or
// profiler that keeps no heap of its own in the program break).
bool StartHeapHugePages();
// Advises what the heap has grown by since the last call; returns at once when it has not
// grown or the heap was not set up. Cheap (one library call and a comparison), for the paths
// that take fresh memory from the heap.
void AdviseHeapGrowth();

// What the heap set-up did, for the tests and the benchmarks' notes.
struct st_HeapPagesState {
  bool m_On = false;          // StartHeapHugePages succeeded
  uintptr_t m_From = 0;       // the advised range, page-aligned
  uintptr_t m_To = 0;         // its end: the program break when last advised
  unsigned m_Advisories = 0;  // the advice calls made so far
};
st_HeapPagesState GetHeapPagesState();

// The heap's smallest step (bytes): a few huge pages, so that each growth is mostly whole
// huge pages and growths are rare.
inline constexpr uint64_t kHeapStep = uint64_t{32} << 20;

}  // namespace yarvo::platform::os
