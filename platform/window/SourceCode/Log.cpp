/*
 * Formats each message into a fixed buffer and hands it to the installed hook, or to standard
 * error when there is none; one mutex guards the hook and its context as a pair.
 */
#include "window/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace yarvo::platform::window {

namespace {

std::mutex g_LogMutex;
fn_LogHook g_Hook = nullptr;
void* g_HookContext = nullptr;

char const* LevelText(en_LogLevel level) {
  switch (level) {
    case EN_LOG_INFO: return "info";
    case EN_LOG_WARNING: return "warning";
    case EN_LOG_ERROR: return "error";
  }
  return "?";
}

}  // namespace

void SetLogHook(fn_LogHook hook, void* context) {
  std::lock_guard<std::mutex> lock(g_LogMutex);
  g_Hook = hook;
  g_HookContext = context;
}

void Log(en_LogLevel level, char const* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  // Longer text is cut to 1023 characters plus the terminator.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);

  // The lock also keeps a hook from being replaced while it runs.
  std::lock_guard<std::mutex> lock(g_LogMutex);
  // The hook runs with the non-recursive mutex held, so it must not call Log or SetLogHook itself.
  if (g_Hook)
    g_Hook(level, text, g_HookContext);
  else
    std::fprintf(stderr, "platform %s: %s\n", LevelText(level), text);
}

}  // namespace yarvo::platform::window
