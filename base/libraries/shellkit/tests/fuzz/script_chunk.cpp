// Fuzz target: a Lua chunk run by the script manager as a text script, then its global Run()
// if it defines one, under the state's limits (instruction budget, pattern steps and depth,
// memory). Whatever the chunk does, it ends with a Lua error or a result, never a crash or a
// hang. The limits are the game's mechanism with smaller figures, so that each input ends fast.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kernel/String.h"
#include "shellkit/LuaScriptMgr.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  if (size > 4096) return 0;
  yarvo::shellkit::cl_LuaScriptMgr* manager = yarvo::shellkit::cl_LuaScriptMgr::GetInstance();
  manager->SetInstructionBudget(200000);
  manager->SetPatternSteps(200000);
  manager->SetMemoryLimit(std::size_t(8) << 20);
  std::string const text(reinterpret_cast<char const*>(data), size);
  manager->StartStringScript(yarvo::kernel::cl_String(text.c_str()), "Run", nullptr, nullptr);
  // A fresh state for every input: globals of one chunk must not steer the next.
  yarvo::shellkit::cl_LuaScriptMgr::DestroyInstance();
  return 0;
}
