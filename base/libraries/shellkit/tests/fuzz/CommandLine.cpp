// The command line comes from whoever starts the program: splitting any text must end, give
// parameters that lie inside the line, and read their values without harm.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kernel/SmartPointer.h"
#include "shellkit/ProcessInfo.h"

using yarvo::cl_SmartPointer;
using yarvo::kernel::cl_String;
using yarvo::shellkit::cl_CommandLineInfo;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  std::string bytes(reinterpret_cast<char const*>(data), size);
  cl_SmartPointer<cl_CommandLineInfo> info = new cl_CommandLineInfo(bytes.c_str());
  int const length = info->GetCommandLine().GetLength();

  cl_String parameter;
  int count = 0;
  int total = 0;
  for (bool more = info->FirstParam(parameter); more; more = info->NextParam(parameter)) {
    // Each parameter is a piece of the line, and there is at most one more than the spaces.
    total += parameter.GetLength();
    if (total > length || ++count > length + 1) std::abort();
    cl_String name, value;
    bool boolValue = false;
    int intValue = 0;
    float floatValue = 0;
    bool named = cl_CommandLineInfo::GetParamName(parameter, name);
    if (named != cl_CommandLineInfo::GetParamValueString(parameter, value)) std::abort();
    if (named != cl_CommandLineInfo::GetParamValueInt(parameter, intValue)) std::abort();
    if (named != cl_CommandLineInfo::GetParamValueFloat(parameter, floatValue)) std::abort();
    (void)cl_CommandLineInfo::GetParamValueBool(parameter, boolValue);
  }
  return 0;
}
