// The one log road of the platform layers. The layers cannot see the services log (it sits above
// them), so whoever starts them attaches a hook; until then lines go to stderr.
#pragma once

namespace yarvo::platform::window {

enum en_LogLevel { EN_LOG_INFO, EN_LOG_WARNING, EN_LOG_ERROR };

// Called from whatever thread logs (the splash thread, input event threads): must be thread-safe.
using fn_LogHook = void (*)(en_LogLevel level, char const* text, void* context);

// Null puts the stderr default back.
void SetLogHook(fn_LogHook hook, void* context);

// printf-style; one line, no trailing newline needed.
void Log(en_LogLevel level, char const* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace yarvo::platform::window
