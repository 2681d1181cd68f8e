/*
 * Formats messages and passes each one, under a single mutex, to the installed hook or, without
 * one, to stderr as a tagged line. Log forwards to LogV, which formats before it takes the lock.
 * SetLogHook takes the same lock, so hook and context change together.
 */
#include "os/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace yarvo::platform::os {

namespace {

// Constant-initialised, so the kernel's class registrations may log during static start-up.
std::mutex g_LogMutex;
fn_LogHook g_Hook = nullptr;
void* g_HookContext = nullptr;

char LevelTag(en_LogLevel level) {
  switch (level) {
    case EN_LOG_ERROR:
      return 'E';
    case EN_LOG_WARNING:
      return 'W';
    case EN_LOG_INFO:
      return 'I';
  }
  return 'I';
}

}  // namespace

void SetLogHook(fn_LogHook hook, void* context) {
  std::lock_guard<std::mutex> lock(g_LogMutex);
  g_Hook = hook;
  g_HookContext = context;
}

std::string TaggedLine(en_LogLevel level, char const* channel, char const* text) {
  std::string line = "@";
  line += channel ? channel : "-";
  line += " #";
  line += LevelTag(level);
  line += ' ';
  line += text ? text : "";
  return line;
}

// Reverses LevelTag; a character it does not know reads as information.
en_LogLevel LevelOfTag(char tag) {
  return tag == 'E' ? EN_LOG_ERROR : tag == 'W' ? EN_LOG_WARNING : EN_LOG_INFO;
}

void Log(en_LogLevel level, char const* channel, char const* format, ...) {
  va_list args;
  va_start(args, format);
  LogV(level, channel, "", format, args);
  va_end(args);
}

void LogV(en_LogLevel level, char const* channel, char const* prefix, char const* format,
          va_list args) {
  char text[1024];
  int head = std::snprintf(text, sizeof text, "%s", prefix ? prefix : "");
  if (head < 0) head = 0;
  // snprintf returns the length the prefix would have needed: a 2000-byte prefix gives 2000, cut
  // here to 1023, which leaves vsnprintf one byte for the terminator.
  if (static_cast<std::size_t>(head) >= sizeof text) head = sizeof text - 1;
  std::vsnprintf(text + head, sizeof text - static_cast<std::size_t>(head), format, args);

  // The lock also keeps a hook from being replaced (and its context freed) while it runs.
  std::lock_guard<std::mutex> lock(g_LogMutex);
  // The mutex is not recursive, so a hook must not call Log or SetLogHook itself.
  if (g_Hook) {
    g_Hook(level, channel, text, g_HookContext);
  } else {
    std::string const line = TaggedLine(level, channel, text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
}

}  // namespace yarvo::platform::os
