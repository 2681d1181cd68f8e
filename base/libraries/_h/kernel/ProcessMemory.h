// Samples of the process's memory use: each Update reads the resident size (the working set)
// and keeps the smallest, the largest, the current and the average. The one sampler of the
// process comes from cl_ProcessMemoryFactory and lives until the process ends.
#pragma once

#include <cstdint>

#include "kernel/Root.h"

namespace yarvo::kernel {

class i_ProcessMemory : public cl_Root {
 public:
  char const* NameOfClass() const override { return "i_ProcessMemory"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // Takes one sample.
  virtual void Update() = 0;

  // Sizes in bytes; a size beyond 32 bits reads as 0xFFFFFFFF.
  unsigned int GetMinSize() const { return m_MinSize; }
  unsigned int GetMaxSize() const { return m_MaxSize; }
  unsigned int GetCurrentSize() const { return m_CurrentSize; }
  // The mean of all samples in whole bytes; 0 before the first sample.
  unsigned int GetAvgSize() const;

 protected:
  void SetMinSize(unsigned int size) { m_MinSize = size; }
  void SetMaxSize(unsigned int size) { m_MaxSize = size; }
  void SetCurrentSize(unsigned int size) { m_CurrentSize = size; }
  // The sum of the samples is 64 bits wide: thirty samples of 150 MB would overflow 32.
  void SetAccumSize(uint64_t size) { m_AccumSize = size; }
  uint64_t GetAccumSize() const { return m_AccumSize; }
  unsigned int GetUpdateCount() const { return m_UpdateCount; }
  void IncrementUpdateCount() { ++m_UpdateCount; }

 private:
  unsigned int m_UpdateCount = 0;
  unsigned int m_MinSize = 0;
  unsigned int m_MaxSize = 0;
  unsigned int m_CurrentSize = 0;
  uint64_t m_AccumSize = 0;
};

class cl_ProcessMemoryFactory : public cl_Root {
 public:
  char const* NameOfClass() const override { return "cl_ProcessMemoryFactory"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // The one sampler of the process, made on the first call with every counter 0.
  static i_ProcessMemory* GetProcessMemory();
};

}  // namespace yarvo::kernel
