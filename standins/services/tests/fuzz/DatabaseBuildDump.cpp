// The database tool's roads: SQL text (a data file) built into a database file, the file dumped
// back as SQL text, and the dump built again. Any text must end in a refusal or in a dump that
// builds the same tables, never in a crash, a hang or a huge allocation; a statement runs under
// the step and length limits, the build under its size and time limits, and a dump holds
// nothing the tables' columns did not say.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "services/DatabaseFile.h"
#include "services/Log.h"

using namespace yarvo::services;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  static bool const quiet = [] {
    setenv("ORVELII_LOG_STDERR", "none", 1);
    return true;
  }();
  (void)quiet;
  if (size > 16 * 1024) return 0;
  std::vector<unsigned char> file;
  // A shorter time limit than the tool's, within the fuzzer's time for one input; a database of
  // more than a few megabytes (a recursive query can make one) is not dumped, for speed.
  if (!BuildDatabaseFile({{"fuzz.sql", std::string(reinterpret_cast<char const*>(data), size)}},
                         file, std::chrono::milliseconds(2000)) ||
      file.size() > (std::size_t{4} << 20)) {
    return 0;
  }
  std::string dumped;
  if (!DumpDatabaseFile(file, dumped)) __builtin_trap();  // what the build made passed the checks
  std::vector<unsigned char> again;
  std::string redumped;
  if (!BuildDatabaseFile({{"dump.sql", dumped}}, again) || !DumpDatabaseFile(again, redumped) ||
      redumped != dumped) {
    __builtin_trap();
  }
  return 0;
}
