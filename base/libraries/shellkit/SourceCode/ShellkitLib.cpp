#include "shellkit/ShellkitLib.h"

#include "kernel/Core.h"
#include "services/Log.h"
#include "window/Log.h"

namespace yarvo::shellkit {

namespace {

// The window layer's lines (the run mode, a refused window, a headless message box) go to the
// services log on the frame's channel. Called from any thread; the log system locks itself.
void WindowLogHook(platform::window::en_LogLevel level, char const* text, void*) {
  services::cl_LogSystem* log = services::cl_LogSystem::GetInstance();
  switch (level) {
    case platform::window::EN_LOG_ERROR: log->LogError("@subsystem #E %s", text); break;
    case platform::window::EN_LOG_WARNING: log->LogWarning("@subsystem #W %s", text); break;
    case platform::window::EN_LOG_INFO: log->LogInfo("@subsystem #I %s", text); break;
  }
}

}  // namespace

bool InitLib(kernel::cl_Core& core) {
  kernel::cl_Core::SetInstance(core);
  platform::window::SetLogHook(&WindowLogHook, nullptr);
  return true;
}

bool ExitLib() {
  platform::window::SetLogHook(nullptr, nullptr);
  return true;
}

}  // namespace yarvo::shellkit
