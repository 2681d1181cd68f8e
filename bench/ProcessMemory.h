// What this process holds in memory, for the benchmarks that report it: its resident memory, and
// the part the allocator has handed out and not had back (the game's own containers).
#pragma once

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

namespace yarvo::bench {

// The resident memory of this process in megabytes; 0 when it cannot be read.
inline double ResidentMb() {
  long pages = 0;
  long resident = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return 0.0;
  int const read = std::fscanf(statm, "%ld %ld", &pages, &resident);
  std::fclose(statm);
  if (read != 2) return 0.0;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
         (1024.0 * 1024.0);
}

// The bytes the allocator has handed out and not had back.
inline double HeapInUseBytes() {
  struct mallinfo2 const info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
}

// The same in megabytes.
inline double HeapInUseMb() { return HeapInUseBytes() / (1024.0 * 1024.0); }

}  // namespace yarvo::bench
