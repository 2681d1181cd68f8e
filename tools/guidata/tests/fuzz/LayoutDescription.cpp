// Readable layout descriptions (guidata layout): any text must end in element trees or a
// refused description, never in a crash, a hang or a huge allocation; trees that were made are
// written as a layout, which loads back as layout classes only.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Outputs.h"
#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "NodeLoops.h"
#include "playcore/WindowManager.h"
#include "services/MemStream.h"

using namespace yarvo;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  static kernel::cl_Core* const core = [] {
    setenv("ORVELII_LOG_STDERR", "none", 1);
    return kernel::cl_Core::GetInstance();
  }();
  if (size > 64 * 1024) return 0;
  int const firstID = core->GetNextUniqueID();
  {
    std::vector<cl_SmartPointer<playcore::i_2DObject>> roots;
    std::string const text(reinterpret_cast<char const*>(data), size);
    if (tools::guidata::MakeLayout("fuzz.json", text, roots)) {
      kernel::cl_SerializeStream out;
      for (auto const& root : roots) out.AddSerializeable(*root);
      services::cl_MemStream memory;
      if (!out.Save(memory)) __builtin_trap();  // what was made is whole enough to write
      services::cl_MemStream again(memory.GetData(), memory.GetSize(), false);
      kernel::cl_SerializeStream in;
      playcore::cl_WindowManager::LimitToLayoutClasses(in);
      if (!in.Load(again) || in.GetSerializeableCnt() != static_cast<int>(roots.size()))
        __builtin_trap();
    }
  }
  kernel::fuzzing::BreakNodeLoops(*core, firstID);
  return 0;
}
