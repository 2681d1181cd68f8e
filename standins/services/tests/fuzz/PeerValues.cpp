// Bytes from peers and saved files read by this library's value types: a sync-log block and its
// checksum from another peer, and saved variants.
#include <cstddef>
#include <cstdint>

#include "services/MemStream.h"
#include "services/SyncLogger.h"
#include "services/Variant.h"

using namespace yarvo::services;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  static cl_SyncLogger* logger = [] {
    cl_SyncLogger::SetGlobalActive(true);
    auto* made = new cl_SyncLogger(4);
    made->SetActive(true);
    for (int i = 0; i < 20; ++i) made->AddLog(1, i * 7, i % 2 ? "a/SimWorld.cpp" : "b.cpp", i);
    return made;
  }();
  if (size > (1u << 20)) return 0;
  int const length = static_cast<int>(size);

  cl_MemStream log(data, length, false);
  logger->CompareLog(log);

  if (size >= cl_SyncLogger::ms_CheckSumBytes) {
    int first = 0, last = 0;
    logger->CompareCheckSum(data, first, last);
  }

  cl_MemStream values(data, length, false);
  cl_Variant variant;
  while (variant.Load(values)) {
    float f;
    variant.GetFloat(f);
    yarvo::kernel::cl_UnicodeString wide;
    variant.GetUnicodeString(wide);
  }
  return 0;
}
