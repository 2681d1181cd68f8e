// List cells of database files: JSON arrays of scalars, read at import and when a run-time
// table's list column is set.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "services/Entry.h"

using namespace yarvo::services;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  std::vector<cl_Entry> entries;
  std::string error;
  if (ParseListCell(reinterpret_cast<char const*>(data), size, entries, error)) {
    for (cl_Entry const& entry : entries) {
      entry.GetInt();
      entry.GetFloat();
      if (char const* text = entry.GetString()) cl_Entry(text).Matches(entry);
    }
  }
  return 0;
}
