#include "shellkit/ShellkitLib.h"

#include <cstdarg>
#include <cstdio>

#include "FrameLog.h"
#include "kernel/Core.h"
#include "window/Log.h"

namespace yarvo::shellkit {

void FrameLog(en_FrameLogLevel level, char const* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  platform::window::en_LogLevel windowLevel = level == EN_FRAMELOG_ERROR     ? platform::window::EN_LOG_ERROR
                                              : level == EN_FRAMELOG_WARNING ? platform::window::EN_LOG_WARNING
                                                                             : platform::window::EN_LOG_INFO;
  platform::window::Log(windowLevel, "%s", text);
}

bool InitLib(kernel::cl_Core& core) {
  kernel::cl_Core::SetInstance(core);
  return true;
}

bool ExitLib() { return true; }

}  // namespace yarvo::shellkit
