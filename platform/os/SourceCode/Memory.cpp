/*
 * Fills a memory status from the proc files, then narrows it to what this process may use. The
 * system totals come first, and without them the call fails. Control group limits are applied
 * before the load percentage is computed, so the load reflects the group; swap figures stay
 * system-wide. Process size and address space follow, and a failed read there does not fail the
 * call.
 */
#include "os/Memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace yarvo::platform::os {

namespace {

// The user address space of a 64-bit Linux process when no limit is set: 128 TiB.
constexpr uint64_t kUserAddressSpace = uint64_t{1} << 47;

// The first line of a small file, without its line feed; false when it cannot be read.
bool ReadLine(char const* path, std::string& line) {
  FILE* file = std::fopen(path, "r");
  if (!file) return false;
  char buffer[4096];
  bool ok = std::fgets(buffer, sizeof buffer, file) != nullptr;
  std::fclose(file);
  if (!ok) return false;
  line = buffer;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return true;
}

bool ReadNumber(std::string const& path, uint64_t& value) {
  std::string line;
  if (!ReadLine(path.c_str(), line)) return false;
  unsigned long long number = 0;
  if (std::sscanf(line.c_str(), "%llu", &number) != 1) return false;  // "max" means no limit
  value = number;
  return true;
}

// MemTotal, MemAvailable, SwapTotal and SwapFree, in bytes.
bool ReadMemInfo(MemoryStatus& status) {
  FILE* file = std::fopen("/proc/meminfo", "r");
  if (!file) return false;
  struct {
    char const* key;
    uint64_t* value;
  } const fields[] = {
      {"MemTotal:", &status.totalPhys},
      {"MemAvailable:", &status.availPhys},
      {"SwapTotal:", &status.totalSwap},
      {"SwapFree:", &status.availSwap},
  };
  int found = 0;
  char line[256];
  while (std::fgets(line, sizeof line, file)) {
    for (auto const& field : fields) {
      std::size_t length = std::strlen(field.key);
      unsigned long long kib = 0;
      if (std::strncmp(line, field.key, length) == 0 &&
          std::sscanf(line + length, "%llu", &kib) == 1) {
        *field.value = kib * 1024;
        ++found;
      }
    }
  }
  std::fclose(file);
  return found >= 2 && status.totalPhys > 0;
}

// Lowers physical memory to the tightest memory.max of the process's control group and its
// ancestors (cgroup v2).
void ApplyControlGroupLimit(MemoryStatus& status) {
  std::string line;
  // Only the first line is looked at, and it must have the v2 form, such as 0::/user/app;
  // otherwise the system-wide figures stand.
  if (!ReadLine("/proc/self/cgroup", line) || line.compare(0, 3, "0::") != 0) return;
  std::string group = line.substr(3);
  while (!group.empty() && group != "/") {
    std::string dir = "/sys/fs/cgroup" + group;
    uint64_t limit = 0;
    uint64_t used = 0;
    // With 16 GiB total and 10 GiB available, a limit of 4 GiB with 3 GiB used gives 4 GiB total
    // and 1 GiB available.
    if (ReadNumber(dir + "/memory.max", limit) && limit < status.totalPhys) {
      status.totalPhys = limit;
      if (ReadNumber(dir + "/memory.current", used)) {
        uint64_t left = used < limit ? limit - used : 0;
        if (left < status.availPhys) status.availPhys = left;
      }
    }
    // Moves to the parent: /a/b becomes /a, then an empty string, which ends the loop.
    group.erase(group.rfind('/'));
  }
  // Needed when a limit was applied but its memory.current could not be read: the available figure
  // may then still exceed the lowered total.
  if (status.availPhys > status.totalPhys) status.availPhys = status.totalPhys;
}

}  // namespace

bool GetMemoryStatus(MemoryStatus& status) {
  status = MemoryStatus();
  if (!ReadMemInfo(status)) {
    status = MemoryStatus();
    return false;
  }
  ApplyControlGroupLimit(status);
  // A whole percentage, rounded down: 16 GiB total with 4 GiB available gives 75.
  status.memoryLoad =
      static_cast<uint32_t>((status.totalPhys - status.availPhys) * 100 / status.totalPhys);

  // statm counts in pages. If it cannot be read, both counts stay zero, so the resident size is 0
  // and the whole address space counts as available.
  uint64_t pageSize = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  uint64_t virtualPages = 0;
  uint64_t residentPages = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm) {
    unsigned long long size = 0;
    unsigned long long resident = 0;
    if (std::fscanf(statm, "%llu %llu", &size, &resident) == 2) {
      virtualPages = size;
      residentPages = resident;
    }
    std::fclose(statm);
  }
  status.processResident = residentPages * pageSize;

  rlimit limit{};
  status.totalVirtual = kUserAddressSpace;
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      limit.rlim_cur < kUserAddressSpace) {
    status.totalVirtual = limit.rlim_cur;
  }
  uint64_t usedVirtual = virtualPages * pageSize;
  status.availVirtual = usedVirtual < status.totalVirtual ? status.totalVirtual - usedVirtual : 0;
  return true;
}

}  // namespace yarvo::platform::os
