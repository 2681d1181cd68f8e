// Fuzz target: the scripts' globals record (first byte 0) or a joiner's script state (first byte
// 1), taken into a fresh script manager whose chunk has made tables of its own. A record that
// merges must write back as a record that merges to the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kernel/String.h"
#include "shellkit/LuaScriptMgr.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  using yarvo::shellkit::cl_LuaScriptMgr;
  cl_LuaScriptMgr* manager = cl_LuaScriptMgr::GetInstance();
  yarvo::kernel::cl_String error;
  manager->SyntaxCheck(
      "scripts/fuzz.lua",
      "Counter = 3 Config = { speed = 1, names = { 'a', 'b' } } Alias = Config.names "
      "Config.self = Config function Speed() return Config.speed end",
      error);
  bool const merged = data[0] == 0 ? manager->MergeGlobals(data + 1, size - 1)
                                   : manager->TakeJoinState(data + 1, size - 1);
  if (merged) {
    std::vector<unsigned char> first;
    std::vector<unsigned char> second;
    manager->WriteGlobals(first);
    if (!manager->MergeGlobals(first.data(), first.size())) std::abort();
    manager->WriteGlobals(second);
    if (first != second) std::abort();
  }
  cl_LuaScriptMgr::DestroyInstance();
  return 0;
}
