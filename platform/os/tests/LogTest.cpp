// The log road below the services log: stderr until a hook is attached, then the hook alone.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "os/Log.h"

namespace os = yarvo::platform::os;

namespace {

// Holds its own copies of channel and text, so a line can be checked after the Log call that
// produced it has returned.
struct st_Line {
  os::en_LogLevel level;
  std::string channel;
  std::string text;
};

// context is the pointer given to SetLogHook. The cast is unchecked, so the hook must be attached
// together with a vector of st_Line.
void Keep(os::en_LogLevel level, char const* channel, char const* text, void* context) {
  static_cast<std::vector<st_Line>*>(context)->push_back({level, channel, text});
}

// The attribute lets the compiler check the arguments against the format, which it cannot do once
// they are in a va_list.
void LogWithPrefix(char const* format, ...) __attribute__((format(printf, 1, 2)));
void LogWithPrefix(char const* format, ...) {
  va_list args;
  va_start(args, format);
  os::LogV(os::LevelOfTag('W'), "Soundsystem", "audio: ", format, args);
  va_end(args);
}

TEST(OsLog, StderrUntilAHookIsAttachedThenTheHookAlone) {
  ::testing::internal::CaptureStderr();
  os::Log(os::EN_LOG_ERROR, "kernel", "class handle %08x taken", 0x1234u);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "@kernel #E class handle 00001234 taken\n");

  std::vector<st_Line> lines;
  os::SetLogHook(&Keep, &lines);
  ::testing::internal::CaptureStderr();
  os::Log(os::EN_LOG_INFO, "subsystem", "platform: %s", "headless");
  LogWithPrefix("stream '%s' not opened", "theme.ogg");
  std::string const big(3000, 'x');
  os::Log(os::EN_LOG_WARNING, "subsystem", "%s", big.c_str());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  // Detached before the first ASSERT, which may leave the test early: lines is a local, and a
  // later Log call would otherwise write to a destroyed vector.
  os::SetLogHook(nullptr, nullptr);

  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].level, os::EN_LOG_INFO);
  EXPECT_EQ(lines[0].channel, "subsystem");
  EXPECT_EQ(lines[0].text, "platform: headless");
  EXPECT_EQ(lines[1].level, os::EN_LOG_WARNING);
  EXPECT_EQ(lines[1].channel, "Soundsystem");
  EXPECT_EQ(lines[1].text, "audio: stream 'theme.ogg' not opened");
  EXPECT_EQ(lines[2].text, std::string(1023, 'x'));  // one bounded line, cut
}

}  // namespace
