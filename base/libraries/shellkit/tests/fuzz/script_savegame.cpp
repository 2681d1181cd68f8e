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

#ifdef ORVELII_FUZZ_WRITE_SEEDS
// Seeds: a chunk table in its current layout (its count tagged 0xCB, the next script order ID
// behind it) with two scripts asleep, plain and compressed.
#include <filesystem>
#include <fstream>
#include <string>

#include "services/FileSystem.h"

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  namespace fs = std::filesystem;
  fs::path const data = fs::temp_directory_path() / "orvelii-script-seeds";
  fs::remove_all(data);
  fs::create_directories(data / "Scripts" / "Measures");
  std::ofstream(data / "Scripts" / "Measures" / "Walk.lua", std::ios::binary)
      << "steps = 0\nfunction Run(x)\n  steps = steps + x\n  Sleep(0.5)\n  return steps\nend\n";
  yarvo::services::cl_FileSystem::GetInstance()->Init(data.c_str(), data.c_str(), data.c_str());
  yarvo::shellkit::cl_LuaScriptMgr* manager = yarvo::shellkit::cl_LuaScriptMgr::GetInstance();
  yarvo::cl_SmartPointer<scripttest::cl_TestSavegame> game = new scripttest::cl_TestSavegame();
  for (int i = 1; i <= 2; ++i) {
    game->m_Scripts.push_back(
        manager->StartScript("Measures/Walk.lua", "Run", nullptr,
                             yarvo::shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, "i", i));
  }
  manager->Frame(yarvo::shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
  for (unsigned options : {3u, 0x27u}) {
    yarvo::kernel::cl_SerializeStream out;
    out.SetSerializeFlags(options);
    out.AddSerializeable(*game);
    yarvo::services::cl_MemStream memory;
    out.Save(memory);
    std::ofstream(std::string(argv[1]) + "/order-id-" + std::to_string(options), std::ios::binary)
        .write(reinterpret_cast<char const*>(memory.GetData()), memory.GetSize());
  }
  game = nullptr;
  yarvo::shellkit::cl_LuaScriptMgr::DestroyInstance();
  yarvo::services::cl_FileSystem::DestroyInstance();
  fs::remove_all(data);
  return 0;
}
#endif
