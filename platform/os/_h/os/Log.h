// The one log road of everything below the services log: the platform layers and the kernel.
// They cannot see that log (it sits above them), so the application attaches a hook that hands
// their lines to it; until then, and after the hook is taken away, lines go to stderr.
#pragma once

#include <cstdarg>
#include <string>

namespace yarvo::platform::os {

enum en_LogLevel { EN_LOG_INFO, EN_LOG_WARNING, EN_LOG_ERROR };

// `channel` names the log channel the line belongs to ("subsystem", "Soundsystem", "kernel");
// `text` is the line without tags or newline. Called from whatever thread logs (the splash
// thread, input event threads, sound and movie on the main thread): must be thread-safe, and
// must not log through Log itself.
using fn_LogHook = void (*)(en_LogLevel level, char const* channel, char const* text,
                            void* context);

// Null puts the stderr default back.
void SetLogHook(fn_LogHook hook, void* context);

// printf-style; one line.
void Log(en_LogLevel level, char const* channel, char const* format, ...)
    __attribute__((format(printf, 3, 4)));

// As Log, with the arguments in a va_list and `prefix` written before the text (a layer's label,
// "audio: ").
void LogV(en_LogLevel level, char const* channel, char const* prefix, char const* format,
          va_list args) __attribute__((format(printf, 4, 0)));

// The level of a tag letter: 'E' error, 'W' warning, anything else info.
en_LogLevel LevelOfTag(char tag);

// The line with the tags the services log reads: "@<channel> #<E|W|I> <text>". The stderr default
// writes it so.
std::string TaggedLine(en_LogLevel level, char const* channel, char const* text);

}  // namespace yarvo::platform::os
