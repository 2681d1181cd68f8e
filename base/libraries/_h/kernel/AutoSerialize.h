// A descriptor of one saved member of a class. The class's create struct owns its
// descriptors; the registry deletes them in CleanUp.
#pragma once

#include <cstdint>

#include "kernel/RootRef.h"

namespace yarvo::kernel {

class cl_AutoSerialize : public cl_RootRef {
 public:
  cl_AutoSerialize(char const* name, uint32_t versionCompareSize)
      : m_Name(name), m_VersionCompareSize(versionCompareSize) {}
  ~cl_AutoSerialize() override = default;

  char const* GetName() const { return m_Name; }
  uint32_t GetVersionCompareSize() const { return m_VersionCompareSize; }

 private:
  char const* m_Name;
  uint32_t m_VersionCompareSize;
};

}  // namespace yarvo::kernel
