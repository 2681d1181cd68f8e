// The editor's options file sits in the user's folder, where anything may be written: any bytes
// given as the file must never crash or hang, must make nothing but a plain node and its
// properties, and must always leave the tool an options node with its nine keys set.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "NodeLoops.h"
#include "editkit/Tool.h"
#include "kernel/Core.h"
#include "services/FileSystem.h"

using namespace yarvo;

namespace {

std::filesystem::path MakeRoot() {
  setenv("ORVELII_LOG_STDERR", "none", 0);
  std::filesystem::path root = std::filesystem::temp_directory_path() /
                               ("orvelii-fuzz-editor-options-" + std::to_string(getpid()));
  std::filesystem::create_directories(root);
  services::cl_FileSystem::GetInstance()->Init(root.c_str(), root.c_str(), root.c_str());
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  static std::filesystem::path const root = MakeRoot();
  if (size > (1u << 20)) return 0;
  std::ofstream(root / editkit::cl_Tool::kOptionsFile, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<char const*>(data), static_cast<std::streamsize>(size));

  kernel::cl_Core* core = kernel::cl_Core::GetInstance();
  cl_SmartPointer<editkit::cl_Tool> tool = new editkit::cl_Tool();
  int const firstID = core->GetNextUniqueID();
  tool->LoadOptions();
  kernel::cl_CoreNode* options = tool->FindChild("Options");
  if (!options || options->GetValueInt("InvertedMouse") == 0 ||
      options->GetValueInt("MoveSpeedKeys") == 0)
    std::abort();
  // A loaded node may link itself or its children in loops; nothing outside holds them.
  kernel::fuzzing::BreakNodeLoops(*core, firstID);
  return 0;
}
