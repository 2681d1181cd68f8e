// Key-map files come from the player's folder or the data pack: any bytes given as a key map must
// never crash or hang, may bring to life nothing but a mapping, and a refused file must leave the
// bindings in use as they were.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kernel/Core.h"
#include "playcore/InputGameModule.h"
#include "services/FileSystem.h"

using namespace yarvo;
using namespace yarvo::playcore;

namespace {

std::filesystem::path MakeRoot() {
  setenv("ORVELII_LOG_STDERR", "none", 0);
  std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("orvelii-fuzz-keymap-" + std::to_string(getpid()));
  std::filesystem::create_directories(root / "keymaps");
  services::cl_FileSystem::GetInstance()->Init(root.c_str(), root.c_str(), root.c_str());
  return root;
}

}  // namespace

// A damaged file may name links and children for the mappings it holds; the mapping keeps none of
// them, so no loop outlives the input and the leak check sees whatever the reader lost.
extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  static std::filesystem::path const root = MakeRoot();
  [[maybe_unused]] static kernel::cl_Core* core = new kernel::cl_Core();  // numbers the core nodes
  if (size > (1u << 20)) return 0;
  std::ofstream(root / "keymaps/fuzz.map", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<char const*>(data), static_cast<std::streamsize>(size));

  {
    cl_SmartPointer<cl_InputGameModule> module(new cl_InputGameModule());
    module->Init(nullptr);
    module->SetInputMapping("KEEP", 2000, 57);
    if (!module->LoadInputMapping("fuzz.map")) {
      char const* kept =
          module->GetMapping() ? module->GetMapping()->GetInputIdentifier(2000, 57) : nullptr;
      if (!kept || std::string(kept) != "KEEP") std::abort();
    }
  }
  return 0;
}
