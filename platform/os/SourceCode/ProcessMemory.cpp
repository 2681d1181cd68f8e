/*
 * Scans the process's status text for its resident and peak sizes, given in kB, and stores them as
 * bytes. The counters are written only once the resident figure has been parsed.
 */
#include "os/ProcessMemory.h"

#include <cstdio>
#include <cstring>

namespace yarvo::platform::os {

bool ReadProcessMemoryCounters(st_ProcessMemoryCounters& counters) {
  FILE* file = std::fopen("/proc/self/status", "re");
  if (!file) return false;
  // Lines such as "VmRSS:\t   12345 kB".
  unsigned long long rssKb = 0, peakKb = 0;
  bool haveRss = false, havePeak = false;
  char line[256];
  while (std::fgets(line, sizeof line, file)) {
    if (std::strncmp(line, "VmRSS:", 6) == 0) haveRss = std::sscanf(line + 6, "%llu", &rssKb) == 1;
    if (std::strncmp(line, "VmHWM:", 6) == 0)
      havePeak = std::sscanf(line + 6, "%llu", &peakKb) == 1;
  }
  std::fclose(file);
  if (!haveRss) return false;
  counters.m_WorkingSet = rssKb * 1024;
  // Without a peak figure the current one stands in: 12345 kB then gives 12641280 for both.
  counters.m_PeakWorkingSet = (havePeak ? peakKb : rssKb) * 1024;
  return true;
}

}  // namespace yarvo::platform::os
