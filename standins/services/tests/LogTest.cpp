// The log: levels and channels as records carry them, lines as the file and stderr show them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "os/Log.h"
#include "services/FileSystem.h"
#include "services/Log.h"

using namespace yarvo::services;

namespace {

// Sends messages into the log and checks what comes out at the other end: records in a
// cl_LogCapture, formatted lines from a line writer, or a file on disk. The record tests create
// their capture before they log, since it has to be there when a message arrives. The line tests
// bypass the log system and hand records straight to the writer. The last test attaches a file to
// the shared log, writes from several threads, detaches it and reads the file back.
TEST(Log, RecordsCarryLevelChannelAndText) {
  cl_LogCapture capture;
  cl_LogSystem* log = cl_LogSystem::GetInstance();
  log->LogError("@Network #E cl_DPlayNetwork : %s", "Hosting session failed");
  log->LogWarning("#w plain warning %d", 3);
  log->LogInfo("@subsystem #I cl_EventManager created");
  log->LogMessage("input", "File %s, Line %d\t %s", "Device.cpp", 12, "lost");
  log->LogMessage("Console", EN_LOG_MESSAGE_WARNING, "%s", "low memory");
  // The second argument may be a level or a colour: 0xFF0000 comes back as an error, 0x00FF00 on
  // the next line as info.
  log->LogMessage("Console", 0xFF0000, "%s", "out of memory");
  log->LogMessage("Console", 0x00FF00, "%s", "green means info");
  log->SetDebugEnabled(false);
  log->LogDebug("dropped");

  struct st_Expected {
    en_LogLevel level;
    char const* channel;
    char const* text;
  };
  // A channel taken from an "@Network" prefix is lower-cased and the prefix stays in the text; a
  // channel passed as an argument keeps its spelling, as "Console" does. Without either the
  // channel is "-". The debug line has no entry because debug output is off.
  st_Expected const expected[] = {
      {EN_LOG_LEVEL_ERROR, "network", "@Network #E cl_DPlayNetwork : Hosting session failed"},
      {EN_LOG_LEVEL_WARNING, "-", "#w plain warning 3"},
      {EN_LOG_LEVEL_INFO, "subsystem", "@subsystem #I cl_EventManager created"},
      {EN_LOG_LEVEL_INFO, "input", "File Device.cpp, Line 12\t lost"},
      {EN_LOG_LEVEL_WARNING, "Console", "low memory"},
      {EN_LOG_LEVEL_ERROR, "Console", "out of memory"},
      {EN_LOG_LEVEL_INFO, "Console", "green means info"},
  };
  std::vector<st_LogRecord> records = capture.GetRecords();
  // Has to stop the test on a mismatch, or the loop could index past the end of expected.
  ASSERT_EQ(records.size(), std::size(expected));
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].m_Level, expected[i].level) << i;
    EXPECT_EQ(records[i].m_Channel, expected[i].channel) << i;
    EXPECT_EQ(records[i].m_Text, expected[i].text) << i;
  }
  EXPECT_EQ(capture.Count(EN_LOG_LEVEL_ERROR), 2);
  EXPECT_TRUE(capture.Contains(EN_LOG_LEVEL_INFO, "EventManager"));
}

// Lines from below the log (platform layers, kernel) reach it once attached, on their channel and
// at their level, their text never taken as a format; detached, they go back to stderr.
TEST(Log, PlatformLinesArriveOnceAttached) {
  namespace os = yarvo::platform::os;
  cl_LogCapture capture;
  AttachPlatformLog();
  os::Log(os::EN_LOG_WARNING, "subsystem", "platform: %s", "splash window: no X11 display");
  // The "%s%n" is data by now; formatting it a second time would fetch arguments that were not
  // passed.
  os::Log(os::EN_LOG_ERROR, "Soundsystem", "%s", "audio: 100%s%n");
  os::Log(os::EN_LOG_INFO, "kernel", "plain");
  DetachPlatformLog();
  ::testing::internal::CaptureStderr();
  os::Log(os::EN_LOG_ERROR, "kernel", "after detaching");
  std::string const stderrText = ::testing::internal::GetCapturedStderr();

  std::vector<st_LogRecord> const records = capture.GetRecords();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].m_Level, EN_LOG_LEVEL_WARNING);
  EXPECT_EQ(records[0].m_Channel, "subsystem");
  // A platform line gets a "@channel #letter" prefix that keeps the caller's spelling, while
  // m_Channel is lower-cased: "Soundsystem" gives "@Soundsystem #E" and "soundsystem".
  EXPECT_EQ(records[0].m_Text, "@subsystem #W platform: splash window: no X11 display");
  EXPECT_EQ(records[1].m_Level, EN_LOG_LEVEL_ERROR);
  EXPECT_EQ(records[1].m_Channel, "soundsystem");
  EXPECT_EQ(records[1].m_Text, "@Soundsystem #E audio: 100%s%n");
  EXPECT_EQ(records[2].m_Level, EN_LOG_LEVEL_INFO);
  EXPECT_EQ(records[2].m_Channel, "kernel");
  EXPECT_EQ(stderrText, "@kernel #E after detaching\n");
}

TEST(Log, TextIsNeverAFormat) {
  cl_LogCapture capture;
  cl_LogSystem::GetInstance()->LogText("Scripting", 0, "100%s%n done");
  ASSERT_EQ(capture.GetRecords().size(), 1u);
  EXPECT_EQ(capture.GetRecords()[0].m_Text, "100%s%n done");
}

TEST(Log, LongTextsAreCut) {
  cl_LogCapture capture;
  std::string big(20000, 'x');
  cl_LogSystem::GetInstance()->LogInfo("%s", big.c_str());
  std::string const text = capture.GetRecords().at(0).m_Text;  // GetRecords gives a copy
  // 20000 characters exceed the limit of 16 * 1024 = 16384, so 16384 are kept and the six of "
  // [cut]" follow: 16390 in total.
  EXPECT_EQ(text.size(), 16 * 1024 + 6u);
  EXPECT_EQ(text.substr(text.size() - 6), " [cut]");
}

// Control characters and bytes that are not valid UTF-8 become \x and two upper-case hex digits,
// so a record cannot spill onto a second line. A broken sequence is escaped byte by byte.
TEST(LogLine, EscapesWhatWouldBreakTheLine) {
  struct st_Case {
    std::string in, out;
  } const cases[] = {
      {"a\nb", "a\\x0Ab"},
      {"tab\tstays", "tab\tstays"},
      {"del\x7f", "del\\x7F"},
      {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},  // valid UTF-8 stays
      {"bad \xff\xfe", "bad \\xFF\\xFE"},
      {"cut \xe2\x82", "cut \\xE2\\x82"},  // a sequence that ends too early
      {"overlong \xc0\xaf", "overlong \\xC0\\xAF"},
      {"surrogate \xed\xa0\x80", "surrogate \\xED\\xA0\\x80"},
  };
  for (auto const& c : cases) EXPECT_EQ(cl_LogLineWriter::Escape(c.in), c.out) << c.in;

  st_LogRecord record;
  record.m_Level = EN_LOG_LEVEL_ERROR;
  record.m_Channel = "network";
  record.m_Text = "@network #E cl_DPlayNetwork : Hosting session failed";
  record.m_Seconds = 12.345;
  // The time is padded to ten characters with three decimals, so 12.345 gets four leading spaces.
  EXPECT_EQ(cl_LogLineWriter::FormatLine(record),
            "    12.345 E [network] @network #E cl_DPlayNetwork : Hosting session failed\n");
}

class cl_Lines : public cl_LogLineWriter {
 public:
  std::vector<std::string> m_Lines;

 protected:
  // Drops the ten characters of the time and the space after it, so the expected lines need no
  // times.
  void WriteLine(std::string const& line) override { m_Lines.push_back(line.substr(11)); }
};

TEST(LogLine, RepeatsCollapseAndShowOnceASecond) {
  cl_Lines lines;
  st_LogRecord record;
  record.m_Channel = "hud";
  record.m_Text = "same";
  // The line at 0.0 is written; those at 0.1, 0.2 and 0.3 are held back and counted as 3 repeats.
  for (double t : {0.0, 0.1, 0.2, 0.3}) {
    record.m_Seconds = t;
    lines.Write(record);
  }
  record.m_Text = "other";
  // A different text first releases the pending count, then appears itself.
  lines.Write(record);
  record.m_Text = "same";
  // The text at 2.0 is new again because "other" came between. 2.5 is held back, 3.6 is over a
  // second after 2.0 and releases a count of 2, and 3.7 starts a new count.
  for (double t : {2.0, 2.5, 3.6, 3.7}) {
    record.m_Seconds = t;
    lines.Write(record);
  }
  // Without this the single repeat at 3.7 would stay pending and its line would not appear.
  lines.Flush();
  std::vector<std::string> const expected = {
      "I [hud] same\n",
      "I [hud] ... repeated 3 times\n",
      "I [hud] other\n",
      "I [hud] same\n",
      "I [hud] ... repeated 2 times\n",  // the repeat at 3.6 comes a second after the first
      "I [hud] ... repeated 1 times\n",
  };
  EXPECT_EQ(lines.m_Lines, expected);
}

// Eight threads log at once into one file: every line is whole.
TEST(Log2File, ThreadsWriteWholeLines) {
  // The process id keeps test runs that overlap out of each other's directory.
  auto dir = std::filesystem::temp_directory_path() / ("orvelii-log-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(cl_FileSystem::GetInstance()->Init(dir.c_str(), dir.c_str(), dir.c_str()));
  {
    cl_Log2File file;
    ASSERT_TRUE(file.Init("logfile.log"));
    cl_LogSystem* log = cl_LogSystem::GetInstance();
    log->Attach(&file);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
      // Captures t by value, because the loop goes on changing it while the thread runs.
      threads.emplace_back([log, t] {
        for (int i = 0; i < 10000; ++i) log->LogMessage("work", "thread %d line %d", t, i);
      });
    }
    // Joining comes before Detach, so no thread is still logging when the file is taken off the
    // log and destroyed.
    for (auto& thread : threads) thread.join();
    log->Detach(&file);
  }
  std::ifstream in(dir / "logfile.log");
  std::string line;
  // Takes the header off first, so the loop below sees message lines alone.
  std::getline(in, line);
  EXPECT_TRUE(std::regex_match(
      line, std::regex("# OrvelII log opened \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ pid \\d+")))
      << line;
  std::regex shape(" *\\d+\\.\\d{3} I \\[work\\] thread [0-7] line \\d+");
  int count = 0;
  while (std::getline(in, line)) {
    // regex_match has to cover the whole line, so two messages mixed into one would fail here.
    ASSERT_TRUE(std::regex_match(line, shape)) << line;
    ++count;
  }
  EXPECT_EQ(count, 80000);
  cl_FileSystem::DestroyInstance();
  std::filesystem::remove_all(dir);
}

}  // namespace
