// Settings files come from the user's folder and may hold anything: the reader, its copy onto
// core nodes and a save-and-reload of what it read.
#include <cstddef>
#include <cstdint>

#include "kernel/CoreNode.h"
#include "services/IniFile.h"
#include "services/Log.h"

using namespace yarvo::services;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  static bool const quiet = [] {
    setenv("ORVELII_LOG_STDERR", "none", 1);
    return true;
  }();
  (void)quiet;
  if (size > static_cast<size_t>(cl_IniFile::ms_MaxFileBytes)) return 0;
  cl_IniFile ini;
  ini.LoadFromMemory(data, static_cast<int>(size), "fuzz.ini");

  yarvo::kernel::cl_CoreNode settings("Settings");
  ini.MakeProperties(settings);
  ini.MakeProperties(settings, "Game");
  settings.RemoveAllChilds();

  // What the writer makes of it reads back as the same text.
  std::string text = ini.ToText();
  cl_IniFile again;
  again.LoadFromMemory(reinterpret_cast<unsigned char const*>(text.data()),
                       static_cast<int>(text.size()), "again.ini");
  if (again.ToText() != text) __builtin_trap();
  return 0;
}
