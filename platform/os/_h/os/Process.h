// Facts about the running program.
#pragma once

#include <string>

namespace yarvo::platform::os {

// The absolute path of the running executable (from /proc/self/exe); empty when unknown.
std::string GetExecutablePath();

// Makes `path` the process's current directory; false (nothing changed) when it cannot.
bool SetCurrentDir(char const* path);
// The current directory; empty when unknown.
std::string GetCurrentDir();

}  // namespace yarvo::platform::os
