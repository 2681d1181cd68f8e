/*
 * Writes text reports of live allocations grouped by source file and line, and keeps separate
 * running counters for cl_MemoryStatistics. A full dump walks the file list in GetAllocStats and,
 * for each file still in use, gathers its allocations into m_pLineSums, writes them and frees them
 * again. Report text goes through DumpLine and DumpString, which append to the file named by
 * SetMemDumpFilename. The reports read the allocation lists, not the atomic counters, which change
 * only through NoteAllocation and NoteFree.
 */
#include "kernel/MemDump.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "kernel/SingletonManager.h"
#include "kernel/String.h"
#include "os/File.h"
#include "os/Memory.h"

namespace yarvo {

namespace {

// The kernel's allocation counters. Relaxed atomics: an allocation on any thread feeds them, and
// readers want running figures, not an order between threads.
struct st_MemoryCounters {
  std::atomic<uint32_t> currentSize{0};
  // Grows with each allocation and is not lowered by a free, so it wraps past 4 GB.
  std::atomic<uint32_t> totalAllocationSize{0};
  std::atomic<uint32_t> maximumSize{0};
  std::atomic<uint32_t> allocCount{0};
  std::atomic<uint32_t> freeCount{0};
};
// Constant-initialised, so allocations made while other static objects are being constructed are
// counted too.
st_MemoryCounters g_Counters;

// Sums kept in wrapping unsigned arithmetic, written as the report's signed "%d".
int AsReported(uint32_t value) { return static_cast<int>(value); }

}  // namespace

// Registered with cl_Root's create function: the report object itself is reached only through
// GetInstance.
st_ObjectCreateStruct cl_MemDump::m_cs("cl_MemDump", &cl_Root::CreateInstance, &cl_Root::m_cs, 0);

cl_MemDump* cl_MemDump::ms_pInstance = nullptr;

cl_MemDump* cl_MemDump::GetInstance() {
  if (!ms_pInstance) {
    // Created on first use and then registered with the singleton manager. When memory runs out
    // the result is null, and the next call tries again.
    ms_pInstance = new (std::nothrow) cl_MemDump();
    if (ms_pInstance) kernel::cl_SingletonManager::GetInstance().RegisterSingleton(ms_pInstance);
  }
  return ms_pInstance;
}

cl_MemDump::st_AllocStats& cl_MemDump::GetAllocStats() {
  // A local static exists from the first call on, whatever the order of static construction.
  static st_AllocStats stats;
  return stats;
}

cl_MemDump::cl_MemDump() : m_FileName{}, m_DumpOnExit(false), m_pLineSums(nullptr) {}

// A copy owns its own line sums.
cl_MemDump::cl_MemDump(cl_MemDump const& other) : cl_MemDump() { *this = other; }

cl_MemDump& cl_MemDump::operator=(cl_MemDump const& other) {
  if (this == &other) return *this;
  cl_Root::operator=(other);
  std::memcpy(m_FileName, other.m_FileName, sizeof m_FileName);
  m_DumpOnExit = other.m_DumpOnExit;
  // Emptying the list first leaves m_pLineSums null, so tail starts at the end of an empty list.
  EndMemSum();
  st_MemSum** tail = &m_pLineSums;
  for (st_MemSum const* sum = other.m_pLineSums; sum; sum = sum->m_pNext) {
    // Appending at the tail keeps the source's order, which AddMemSum would reverse. Each copy
    // starts with a null next pointer, so the list stays terminated even if memory runs out and it
    // ends early.
    st_MemSum* copy =
        new (std::nothrow) st_MemSum{nullptr, sum->m_Line, sum->m_Count, sum->m_Bytes};
    if (!copy) break;
    *tail = copy;
    tail = &copy->m_pNext;
  }
  return *this;
}

cl_MemDump::~cl_MemDump() {
  // The exit report needs both a file name and the flag. It must come before EndMemSum, since the
  // dump builds line sums of its own.
  if (m_FileName[0] && m_DumpOnExit) DumpAllocsBySourceFile("~cl_MemDump()");
  EndMemSum();
  // Destroying a copy must not clear the pointer to the shared instance.
  if (ms_pInstance == this) ms_pInstance = nullptr;
}

void cl_MemDump::SetMemDumpFilename(char const* name) {
  m_FileName[0] = 0;
  // A name too long for the buffer is cut to fit and still terminated; a null name leaves it
  // empty.
  if (name) std::snprintf(m_FileName, sizeof m_FileName, "%s", name);
}

void cl_MemDump::EnableDumpOnExit(bool enable) { m_DumpOnExit = enable; }

// ---- reports ----

void cl_MemDump::DumpString(char const* text) {
  // Appended, never truncated: the reports of successive runs accumulate. A link planted at
  // the report's name is not followed (the line is lost instead).
  std::string line = std::string(text ? text : "") + "\r\n";
  platform::os::AppendToFile(m_FileName, line.data(), line.size());
}

// Arguments must match the format as for printf, which is why unsigned sums go through AsReported.
// DumpString adds the line end, so a trailing "\n" in a format gives an extra line break.
void cl_MemDump::DumpLine(char const* format, ...) {
  va_list args;
  va_start(args, format);
  kernel::cl_String line;
  line.FormatV(128, format, args);
  va_end(args);
  DumpString(line);
}

void cl_MemDump::DumpFileLine(st_FileAlloc const* file) {
  DumpLine("\nFile: %s ---- Current Usage: %d bytes ---- Peak Usage: %d bytes.", file->m_FileName,
           file->m_CurrentUsage, file->m_PeakUsage);
}

void cl_MemDump::DumpAllocsBySourceFile(char const* context) {
  if (!context) context = "No Context";
  st_AllocStats const& stats = GetAllocStats();
  DumpLine("******* Begin Memory Dump (%s) *******", context);
  uint32_t total = 0;
  for (st_FileAlloc* file = stats.m_pFiles; file; file = file->m_pNext) {
    if (file->m_CurrentUsage == 0) continue;
    BeginMemSum();
    uint32_t fileTotal = 0;
    for (st_Alloc const* alloc = file->m_pAllocs; alloc; alloc = alloc->m_pNext) {
      fileTotal += static_cast<uint32_t>(alloc->m_Size);
      AddMemSum(alloc->m_Line, static_cast<unsigned int>(alloc->m_Size));
    }
    DumpMemSum(file);
    EndMemSum();
    total += fileTotal;
  }
  // The first figure is summed from the lists, the one in brackets is the running usage, so a
  // difference shows that the two disagree. Large sums print as negative: 3000000000 appears as
  // -1294967296.
  DumpLine("Sum Of All File Allocations: %d (%d) bytes.", AsReported(total),
           AsReported(stats.m_CurrentUsage));
  DumpLine("Peak Of All Allocations: %d bytes.\n", AsReported(stats.m_PeakUsage));
  DumpLine("******* End Memory Dump (%s) *******\n\n", context);
}

// Expects m_pLineSums to hold the sums of this same file already; it neither gathers nor frees
// them.
void cl_MemDump::DumpMemSum(st_FileAlloc* file) {
  if (!file) return;
  DumpFileLine(file);
  uint32_t total = 0;
  for (st_MemSum const* sum = m_pLineSums; sum; sum = sum->m_pNext) {
    DumpLine("   Line: %6d ---- Size (All Calls): %6d Bytes ---- Called %5d Times.", sum->m_Line,
             sum->m_Bytes, sum->m_Count);
    total += static_cast<uint32_t>(sum->m_Bytes);
  }
  DumpLine("Total Bytes Allocated: %8d.", AsReported(total));
}

// Trusts each file's own usage figure instead of walking its allocations, so it needs no line sums
// and leaves m_pLineSums alone.
void cl_MemDump::DumpAllocsBySourceFileSummarized(char const* context) {
  if (!context) context = "No Context";
  st_AllocStats const& stats = GetAllocStats();
  DumpLine("******* Begin Memory Dump (%s) *******", context);
  uint32_t total = 0;
  for (st_FileAlloc const* file = stats.m_pFiles; file; file = file->m_pNext) {
    if (file->m_CurrentUsage == 0) continue;
    DumpFileLine(file);
    total += static_cast<uint32_t>(file->m_CurrentUsage);
  }
  DumpLine("Sum Of All File Allocations: %d (%d) bytes.", AsReported(total),
           AsReported(stats.m_CurrentUsage));
  DumpLine("******* End Memory Dump (%s) *******\n\n", context);
}

void cl_MemDump::DumpPeakUsage() {
  DumpLine("Peak Memory Usage: %d bytes.", AsReported(GetAllocStats().m_PeakUsage));
}

void cl_MemDump::DumpCurrentUsage() {
  DumpLine("Current Memory Usage: %d bytes.", AsReported(GetAllocStats().m_CurrentUsage));
}

// ---- line sums ----

// A new line goes to the head, so the report lists lines in reverse order of their first
// allocation.
void cl_MemDump::AddMemSum(int line, unsigned int size) {
  if (st_MemSum* sum = FindMemSum(line)) {
    ++sum->m_Count;
    // Added as unsigned because signed overflow would be undefined.
    sum->m_Bytes = static_cast<int>(static_cast<uint32_t>(sum->m_Bytes) + size);
    return;
  }
  // If this fails, the allocation is missing from the line report, but the caller's file total
  // still includes it.
  st_MemSum* sum = new (std::nothrow) st_MemSum{m_pLineSums, line, 1, static_cast<int>(size)};
  if (sum) m_pLineSums = sum;
}

cl_MemDump::st_MemSum* cl_MemDump::FindMemSum(int line) {
  for (st_MemSum* sum = m_pLineSums; sum; sum = sum->m_pNext) {
    if (sum->m_Line == line) return sum;
  }
  return nullptr;
}

void cl_MemDump::BeginMemSum() { EndMemSum(); }

void cl_MemDump::EndMemSum() {
  // The head moves on before its node is deleted, and the loop ends with a null list, so repeated
  // calls do no harm.
  while (st_MemSum* sum = m_pLineSums) {
    m_pLineSums = sum->m_pNext;
    delete sum;
  }
}

// ---- log forms and accepted no-ops ----

void cl_MemDump::LogAllocsBySourceFile(char const*) {}
void cl_MemDump::LogAllocsBySourceFileSummarized(char const*) {}
void cl_MemDump::LogMemSum(st_FileAlloc*) {}
void cl_MemDump::LogString(char const*) {}
void cl_MemDump::CheckMemory() {}
void cl_MemDump::DumpMemoryLog(char const*) {}
void cl_MemDump::ResetMemoryPerformace() {}
void cl_MemDump::SetMemoryCheck(bool) {}
void cl_MemDump::DumpAllAllocsByAllocOrder(char const*) {}

// ---- operating system figures ----

void cl_MemDump::GetMemoryStats(st_MemoryStats& stats) {
  platform::os::MemoryStatus status;
  platform::os::GetMemoryStatus(status);  // all 0 when it fails
  stats.m_MemoryLoad = status.memoryLoad;
  stats.m_TotalPhys = status.totalPhys;
  stats.m_AvailPhys = status.availPhys;
  // What Windows calls the page file is the commit limit: memory and swap together.
  stats.m_TotalPageFile = status.totalPhys + status.totalSwap;
  // Free memory and free swap are added the same way: 8 GB and 2 GB give 10 GB.
  stats.m_AvailPageFile = status.availPhys + status.availSwap;
  stats.m_TotalVirtual = status.totalVirtual;
  stats.m_AvailVirtual = status.availVirtual;
}

void cl_MemDump::GetMemoryPerformace(int64_t& first, int64_t& second) {
  // Both outputs are set so that callers do not read uninitialised values.
  first = 0;
  second = 0;
}

// ---- cl_MemoryStatistics ----

uint32_t cl_MemoryStatistics::GetCurrentMemorySize() {
  // Each figure is loaded on its own, so values from successive calls may belong to different
  // moments.
  return g_Counters.currentSize.load(std::memory_order_relaxed);
}
uint32_t cl_MemoryStatistics::GetTotalAllocationSize() {
  return g_Counters.totalAllocationSize.load(std::memory_order_relaxed);
}
uint32_t cl_MemoryStatistics::GetMaximumMemorySize() {
  return g_Counters.maximumSize.load(std::memory_order_relaxed);
}
uint32_t cl_MemoryStatistics::GetAllocCount() {
  return g_Counters.allocCount.load(std::memory_order_relaxed);
}
uint32_t cl_MemoryStatistics::GetFreeCount() {
  return g_Counters.freeCount.load(std::memory_order_relaxed);
}

void cl_MemoryStatistics::NoteAllocation(std::size_t size) {
  auto const bytes = static_cast<uint32_t>(size);
  g_Counters.allocCount.fetch_add(1, std::memory_order_relaxed);
  g_Counters.totalAllocationSize.fetch_add(bytes, std::memory_order_relaxed);
  // fetch_add returns the value before the addition, so adding bytes again gives the size
  // including this allocation.
  uint32_t const now = g_Counters.currentSize.fetch_add(bytes, std::memory_order_relaxed) + bytes;
  uint32_t peak = g_Counters.maximumSize.load(std::memory_order_relaxed);
  // A failed exchange reloads peak, and the loop ends once this value is stored or another thread
  // has stored one as high. With now at 110 and peak at 100 it tries to store 110; if peak comes
  // back as 120, it stops.
  while (now > peak &&
         !g_Counters.maximumSize.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}

void cl_MemoryStatistics::NoteFree(std::size_t size) {
  g_Counters.freeCount.fetch_add(1, std::memory_order_relaxed);
  // The size must equal the one given to NoteAllocation, or the current figure drifts. The peak
  // and the total stay as they are.
  g_Counters.currentSize.fetch_sub(static_cast<uint32_t>(size), std::memory_order_relaxed);
}

}  // namespace yarvo
