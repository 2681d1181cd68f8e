/*
 * Thin wrappers over Linux process calls that report failure as an empty string or false.
 */
#include "os/Process.h"

#include <limits.h>
#include <unistd.h>

namespace yarvo::platform::os {

std::string GetExecutablePath() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  // readlink truncates silently and adds no terminator, so a result that fills the buffer is
  // treated as a failure.
  if (length <= 0 || static_cast<size_t>(length) >= sizeof path) return std::string();
  return std::string(path, static_cast<size_t>(length));
}

bool SetCurrentDir(char const* path) { return path && path[0] && chdir(path) == 0; }

std::string GetCurrentDir() {
  char path[PATH_MAX];
  if (!getcwd(path, sizeof path)) return std::string();
  return path;
}

}  // namespace yarvo::platform::os
