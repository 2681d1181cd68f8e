// Facts about the running program.
#pragma once

#include <string>

namespace yarvo::platform::os {

// The absolute path of the running executable (from /proc/self/exe); empty when unknown.
std::string GetExecutablePath();

}  // namespace yarvo::platform::os
