// The log of the whole process: every library writes its messages here, tagged with a level and
// a channel, and the attached modules (log file, stderr, test capture) receive every record.
// Any thread may log; formatting and delivery run under one lock, so modules must not log.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/RootRef.h"

namespace yarvo::services {

// Colours of LogMessage that select a level; any other colour logs at info level.
enum en_LogColor : uint32_t {
  EN_LOG_MESSAGE_ERROR = 0xFF0000,
  EN_LOG_MESSAGE_WARNING = 0xFFA500,
};

enum en_LogLevel : char {
  EN_LOG_LEVEL_ERROR = 'E',
  EN_LOG_LEVEL_WARNING = 'W',
  EN_LOG_LEVEL_INFO = 'I',
  EN_LOG_LEVEL_DEBUG = 'D',
};

struct st_LogRecord {
  en_LogLevel m_Level = EN_LOG_LEVEL_INFO;
  std::string m_Channel;  // explicit channel, else the text's leading "@word" lower-cased, else "-"
  uint32_t m_Colour = 0;
  std::string m_Text;    // as formatted; tags such as "@network #E" stay in it
  double m_Seconds = 0;  // since the log system started
  int m_Thread = 0;      // small number of the logging thread, 1 for the first one that logged
};

class i_LogModule {
 public:
  virtual ~i_LogModule() = default;
  // Called under the log system's lock, in the order the records were made.
  virtual void Write(st_LogRecord const& record) = 0;
  virtual void Flush() {}
};

class cl_LogSystem : public cl_RootRef {
  YARVO_DECLARE_INTERFACE()

 public:
  // Never null. Until other modules are attached, records still reach stderr.
  static cl_LogSystem* GetInstance();

  void LogError(char const* format, ...) __attribute__((format(printf, 2, 3)));
  void LogWarning(char const* format, ...) __attribute__((format(printf, 2, 3)));
  void LogInfo(char const* format, ...) __attribute__((format(printf, 2, 3)));
  // Dropped unless debug logging is on; for lines that callers write every frame.
  void LogDebug(char const* format, ...) __attribute__((format(printf, 2, 3)));
  void LogMessage(char const* channel, char const* format, ...)
      __attribute__((format(printf, 3, 4)));
  void LogMessage(char const* channel, uint32_t colour, char const* format, ...)
      __attribute__((format(printf, 4, 5)));
  // Logs `text` as it stands, never as a format: for text from scripts, peers and files.
  void LogText(char const* channel, uint32_t colour, char const* text);

  void Attach(i_LogModule* module);
  void Detach(i_LogModule* module);
  void Flush();

  void SetDebugEnabled(bool enabled);
  bool IsDebugEnabled() const { return m_DebugEnabled; }

  // Seconds since the log system started, the time stamp of every record.
  double GetSeconds() const;

 private:
  cl_LogSystem();
  ~cl_LogSystem() override;

  void LogV(en_LogLevel level, char const* channel, uint32_t colour, char const* format,
            va_list args) __attribute__((format(printf, 5, 0)));
  void Dispatch(en_LogLevel level, char const* channel, uint32_t colour, std::string text);

  std::mutex m_Lock;
  std::vector<i_LogModule*> m_Modules;
  i_LogModule* m_pStderr;
  std::atomic<bool> m_DebugEnabled{false};
};

// Makes this log the log of everything below it too: the platform layers' and the kernel's lines
// (os/Log.h) arrive here on their channel and at their level ("@subsystem #W platform: ...").
// The application attaches it as it starts; until then, and after DetachPlatformLog, those
// lines go to stderr.
void AttachPlatformLog();
void DetachPlatformLog();

// Writes whole lines "<seconds> <level> [<channel>] <text>": control bytes and invalid UTF-8
// escaped as \xNN so a record is always one line, and a run of equal records collapsed into a
// "repeated N times" line.
class cl_LogLineWriter : public i_LogModule {
 public:
  void Write(st_LogRecord const& record) override;
  void Flush() override;

  static std::string FormatLine(st_LogRecord const& record);
  static std::string Escape(std::string const& text);

 protected:
  virtual bool Accepts(st_LogRecord const& record) const;
  virtual void WriteLine(std::string const& line) = 0;

 private:
  void WriteRepeats(double seconds);

  bool m_HasLast = false;
  st_LogRecord m_Last;
  int m_Repeats = 0;
  double m_RepeatsSince = 0;
};

// Stderr: warnings and errors by default; ORVELII_LOG_STDERR=all|warn|none chooses.
class cl_Log2Stderr : public cl_LogLineWriter {
 public:
  cl_Log2Stderr();

 protected:
  bool Accepts(st_LogRecord const& record) const override;
  void WriteLine(std::string const& line) override;

 private:
  int m_Filter;  // 0 none, 1 warnings and errors, 2 all
};

// A log file in the write root, truncated when opened, turned over once into "<stem>.1<ext>"
// when it grows past 64 MiB.
class cl_Log2File : public cl_LogLineWriter {
 public:
  cl_Log2File() = default;
  ~cl_Log2File() override;

  bool Init(char const* name);
  void Flush() override;

  static constexpr long ms_RotateSize = 64L * 1024 * 1024;

 protected:
  void WriteLine(std::string const& line) override;

 private:
  bool Open();

  std::FILE* m_pFile = nullptr;
  std::string m_Path;
  long m_Written = 0;
};

// Keeps every record for tests; attaches itself on construction and detaches on destruction.
class cl_LogCapture : public i_LogModule {
 public:
  cl_LogCapture();
  ~cl_LogCapture() override;
  cl_LogCapture(cl_LogCapture const&) = delete;
  cl_LogCapture& operator=(cl_LogCapture const&) = delete;

  void Write(st_LogRecord const& record) override;

  std::vector<st_LogRecord> GetRecords() const;
  bool Contains(en_LogLevel level, char const* substring) const;
  int Count(en_LogLevel level) const;
  void Clear();

 private:
  mutable std::mutex m_Lock;
  std::vector<st_LogRecord> m_Records;
};

}  // namespace yarvo::services
