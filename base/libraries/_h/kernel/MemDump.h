// The allocation report "memdump.txt", appended when the process ends, and the operating
// system's memory figures. The report object is a singleton reached through GetInstance; the
// singleton manager destroys it at shut-down, which writes the report.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel/Root.h"

namespace yarvo {

class cl_MemDump : public cl_Root {
  YARVO_DECLARE_INTERFACE()

 public:
  // One source line's allocations, summed for a report.
  struct st_MemSum {
    st_MemSum* m_pNext;
    int m_Line;
    int m_Count;
    int m_Bytes;
  };

  // One live allocation of a source file.
  struct st_Alloc {
    st_Alloc* m_pNext;
    int m_Line;
    int m_Size;
  };

  // The allocation statistics of one source file.
  struct st_FileAlloc {
    char m_FileName[256];
    st_FileAlloc* m_pNext;
    int m_CurrentUsage;
    int m_PeakUsage;
    st_Alloc* m_pAllocs;
  };

  // The operating system's memory figures, in bytes but for the load (percent).
  struct st_MemoryStats {
    uint32_t m_MemoryLoad;
    uint64_t m_TotalPhys;
    uint64_t m_AvailPhys;
    uint64_t m_TotalPageFile;
    uint64_t m_AvailPageFile;
    uint64_t m_TotalVirtual;
    uint64_t m_AvailVirtual;
  };

  // Made on first use (no file name, no dump at exit) and registered with the singleton manager.
  static cl_MemDump* GetInstance();

  cl_MemDump(cl_MemDump const& other);
  cl_MemDump& operator=(cl_MemDump const& other);
  // Writes the report when a file name is set and the dump at exit is enabled.
  ~cl_MemDump() override;
  char const* NameOfClass() const override { return "cl_MemDump"; }

  // Names of up to 255 characters; longer ones are cut.
  void SetMemDumpFilename(char const* name);
  void EnableDumpOnExit(bool enable);

  // Report lines, appended to the file; a null context is written as "No Context".
  void DumpAllocsBySourceFile(char const* context);
  void DumpAllocsBySourceFileSummarized(char const* context);
  void DumpPeakUsage();
  void DumpCurrentUsage();

  // The same reports meant for a log: they produce no output.
  void LogAllocsBySourceFile(char const* context);
  void LogAllocsBySourceFileSummarized(char const* context);

  // Physical memory from /proc/meminfo (lowered to a control group's limit), the page file as
  // memory and swap together, virtual memory as the process's address space limit.
  static void GetMemoryStats(st_MemoryStats& stats);
  static void GetMemoryPerformace(int64_t& first, int64_t& second);

  // Accepted and ignored.
  void CheckMemory();
  void DumpMemoryLog(char const* context);
  void ResetMemoryPerformace();
  void SetMemoryCheck(bool enable);
  void DumpAllAllocsByAllocOrder(char const* context);

 protected:
  // The process-wide allocation records and usage figures. Nothing gathers them yet, so the
  // list stays empty and the figures 0.
  struct st_AllocStats {
    st_FileAlloc* m_pFiles = nullptr;
    uint32_t m_CurrentUsage = 0;
    uint32_t m_PeakUsage = 0;
  };
  static st_AllocStats& GetAllocStats();

  cl_MemDump();

  // Appends the text and a carriage return and line feed; the line is lost when the file
  // cannot be opened.
  void DumpString(char const* text);
  void DumpMemSum(st_FileAlloc* file);
  void AddMemSum(int line, unsigned int size);
  st_MemSum* FindMemSum(int line);
  void BeginMemSum();
  void EndMemSum();
  void LogMemSum(st_FileAlloc* file);
  void LogString(char const* text);

 private:
  // One formatted report line.
  void DumpLine(char const* format, ...) __attribute__((format(printf, 2, 3)));
  void DumpFileLine(st_FileAlloc const* file);

  static cl_MemDump* ms_pInstance;

  char m_FileName[256];
  bool m_DumpOnExit;
  st_MemSum* m_pLineSums;
};

// Allocation counters of the kernel, fed by whoever counts the process's allocations (the
// program's counting operator new); all stay 0 where nothing feeds them. Any thread may feed
// them; the sums wrap as unsigned 32-bit numbers.
class cl_MemoryStatistics {
 public:
  static uint32_t GetCurrentMemorySize();
  static uint32_t GetTotalAllocationSize();
  static uint32_t GetMaximumMemorySize();
  static uint32_t GetAllocCount();
  static uint32_t GetFreeCount();

  // One allocation of `size` bytes made, one of `size` bytes given back.
  static void NoteAllocation(std::size_t size);
  static void NoteFree(std::size_t size);
};

}  // namespace yarvo
