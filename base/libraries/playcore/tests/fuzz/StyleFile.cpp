// Style files come from the data folder, which players may change: any bytes given as a style
// must never crash, hang or bring to life anything but a property holder and its properties,
// and a refused style must leave the element as it was.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "playcore/Sprite.h"
#include "playcore/WinContainer.h"
#include "services/FileSystem.h"
#include "services/ResourceManager.h"

using namespace yarvo;
using namespace yarvo::playcore;

namespace {

std::filesystem::path MakeRoot() {
  setenv("ORVELII_LOG_STDERR", "none", 0);
  std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("orvelii-fuzz-style-" + std::to_string(getpid()));
  std::filesystem::create_directories(root / "gui/styles");
  services::cl_FileSystem::GetInstance()->Init(root.c_str(), root.c_str(), root.c_str());
  services::cl_ResourceManager::GetInstance()->Init("", 1 << 20, 1 << 20, false);
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  static std::filesystem::path const root = MakeRoot();
  if (size > (1u << 20)) return 0;
  std::ofstream(root / "gui/styles/fuzz.gst", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<char const*>(data), static_cast<std::streamsize>(size));

  cl_SmartPointer<cl_Sprite> sprite(new cl_Sprite(1, 2, 30, 40));
  if (!sprite->SetStyleByName("fuzz.gst") &&
      sprite->GetPosition() != cl_WinCoordinates(1, 2, 30, 40))
    std::abort();
  cl_SmartPointer<cl_WinContainer> container(new cl_WinContainer(5, 6, 70, 80));
  container->SetStyleByName("fuzz.gst");
  return 0;
}
