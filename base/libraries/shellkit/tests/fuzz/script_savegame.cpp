// Fuzz target: a savegame holding the script manager's chunk table and scripts with their
// coroutine records, loaded into the manager (chunks run again, coroutines restored), then
// let go without running. Resuming restored records is the interpreter's own fuzz target.
#include <cstddef>
#include <cstdint>

#include "../SavegameRoot.h"
#include "kernel/SerializeStream.h"
#include "services/MemStream.h"
#include "shellkit/LuaScriptMgr.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  if (size > (1u << 20)) return 0;
  yarvo::shellkit::cl_LuaScriptMgr* manager = yarvo::shellkit::cl_LuaScriptMgr::GetInstance();
  {
    yarvo::services::cl_MemStream source(data, static_cast<int>(size), false);
    yarvo::kernel::cl_SerializeStream in;
    in.Load(source);
  }
  manager->FlushScripts();
  yarvo::shellkit::cl_LuaScriptMgr::DestroyInstance();
  return 0;
}
