/*
 * Builds log records from formatted or plain text and hands each one to the attached modules. The
 * Log calls meet in Dispatch, which fills in channel, time and thread number and then writes to
 * the modules under one lock, so a module sees one record at a time. A stderr writer is attached
 * from the start; others come and go through Attach and Detach, as the capture class does in its
 * constructor and destructor. Lines of the platform layer join the same path once their hook is
 * set.
 */
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstring>

#include "kernel/Ascii.h"
#include "services/Log.h"
#include "os/Log.h"

namespace yarvo::services {

using kernel::LowerAscii;

YARVO_IMPLEMENT_INTERFACE(cl_LogSystem, cl_RootRef, 0)

namespace {

// Longest formatted text kept in one record; longer ones end in " [cut]".
constexpr std::size_t kMaxText = 16 * 1024;

// Record times count from static initialisation on a steady clock, so changing the wall clock does
// not move them.
std::chrono::steady_clock::time_point const g_Start = std::chrono::steady_clock::now();

std::atomic<int> g_NextThread{1};

int ThreadNumber() {
  // Threads are numbered from 1 in the order in which they first log. Relaxed order is enough, as
  // the number only has to be unique.
  thread_local int const number = g_NextThread.fetch_add(1, std::memory_order_relaxed);
  return number;
}

std::string FormatText(char const* format, va_list args) {
  if (!format) return std::string();
  char small[512];
  va_list copy;
  // The measuring pass uses up its argument list, and a long text needs a second pass, so the
  // first one works on a copy.
  va_copy(copy, args);
  int length = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (length < 0) return std::string("[bad log format] ") + format;
  // A length of 512 has already lost its last character to the terminator, so at most 511
  // characters are taken from the small buffer.
  if (static_cast<std::size_t>(length) < sizeof small) return std::string(small, length);

  // A text of 20000 characters keeps 16384 and ends up 16390 long with the mark. The extra byte in
  // the buffer is for the terminator and is dropped by the resize.
  std::size_t keep = std::min<std::size_t>(static_cast<std::size_t>(length), kMaxText);
  std::string text(keep + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(keep);
  if (static_cast<std::size_t>(length) > kMaxText) text += " [cut]";
  return text;
}

// The leading "@word" of a text, lower-cased: "@Network" and "@network" are one channel.
std::string ChannelOf(char const* channel, std::string const& text) {
  // An explicit channel wins and keeps its case. Otherwise "  @Net up" gives "net", while a text
  // without a tag, or with a lone "@", gives "-". The tag stays in the text.
  if (channel && *channel) return channel;
  std::size_t at = text.find_first_not_of(' ');
  if (at == std::string::npos || text[at] != '@') return "-";
  std::size_t end = at + 1;
  while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
  if (end == at + 1) return "-";
  return LowerAscii(text.substr(at + 1, end - at - 1));
}

en_LogLevel LevelOfColour(uint32_t colour) {
  if (colour == EN_LOG_MESSAGE_ERROR) return EN_LOG_LEVEL_ERROR;
  if (colour == EN_LOG_MESSAGE_WARNING) return EN_LOG_LEVEL_WARNING;
  return EN_LOG_LEVEL_INFO;
}

}  // namespace

cl_LogSystem* cl_LogSystem::GetInstance() {
  // Made on first use and never destroyed: workers and static destructors may log until the end.
  static cl_LogSystem* const instance = [] {
    cl_LogSystem* system = new cl_LogSystem();
    // Nothing here releases this reference, in keeping with an instance that lives until the
    // process ends.
    system->AddRef();
    return system;
  }();
  return instance;
}

cl_LogSystem::cl_LogSystem() : m_pStderr(new cl_Log2Stderr()) { m_Modules.push_back(m_pStderr); }

// Only the built-in writer is owned; modules passed to Attach are never deleted here.
cl_LogSystem::~cl_LogSystem() { delete m_pStderr; }

double cl_LogSystem::GetSeconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_Start).count();
}

void cl_LogSystem::LogError(char const* format, ...) {
  va_list args;
  va_start(args, format);
  LogV(EN_LOG_LEVEL_ERROR, nullptr, EN_LOG_MESSAGE_ERROR, format, args);
  va_end(args);
}

void cl_LogSystem::LogWarning(char const* format, ...) {
  va_list args;
  va_start(args, format);
  LogV(EN_LOG_LEVEL_WARNING, nullptr, EN_LOG_MESSAGE_WARNING, format, args);
  va_end(args);
}

void cl_LogSystem::LogInfo(char const* format, ...) {
  va_list args;
  va_start(args, format);
  LogV(EN_LOG_LEVEL_INFO, nullptr, 0, format, args);
  va_end(args);
}

void cl_LogSystem::LogDebug(char const* format, ...) {
  // Tested before formatting, so a disabled debug line costs little more than the evaluation of
  // its arguments.
  if (!m_DebugEnabled) return;
  va_list args;
  va_start(args, format);
  LogV(EN_LOG_LEVEL_DEBUG, nullptr, 0, format, args);
  va_end(args);
}

void cl_LogSystem::LogMessage(char const* channel, char const* format, ...) {
  va_list args;
  va_start(args, format);
  LogV(EN_LOG_LEVEL_INFO, channel, 0, format, args);
  va_end(args);
}

void cl_LogSystem::LogMessage(char const* channel, uint32_t colour, char const* format, ...) {
  va_list args;
  va_start(args, format);
  LogV(LevelOfColour(colour), channel, colour, format, args);
  va_end(args);
}

// The text is taken literally, so a percent sign in it is harmless, and null counts as empty.
void cl_LogSystem::LogText(char const* channel, uint32_t colour, char const* text) {
  std::string copy = text ? text : "";
  if (copy.size() > kMaxText) {
    copy.resize(kMaxText);
    copy += " [cut]";
  }
  Dispatch(LevelOfColour(colour), channel, colour, std::move(copy));
}

void cl_LogSystem::LogV(en_LogLevel level, char const* channel, uint32_t colour, char const* format,
                        va_list args) {
  Dispatch(level, channel, colour, FormatText(format, args));
}

void cl_LogSystem::Dispatch(en_LogLevel level, char const* channel, uint32_t colour,
                            std::string text) {
  st_LogRecord record;
  record.m_Level = level;
  // The channel is read from the text, so this has to come before the text is moved into the
  // record.
  record.m_Channel = ChannelOf(channel, text);
  record.m_Colour = colour;
  record.m_Text = std::move(text);
  // Taken before the lock, so records of two threads can reach the modules slightly out of time
  // order.
  record.m_Seconds = GetSeconds();
  record.m_Thread = ThreadNumber();

  // Held while the modules write. The mutex is not recursive, so a module must not log from its
  // own Write or Flush.
  std::lock_guard<std::mutex> guard(m_Lock);
  for (i_LogModule* module : m_Modules) module->Write(record);
}

// Null and a module that is already attached are ignored, so no module gets a record twice. The
// caller must keep the module alive until Detach.
void cl_LogSystem::Attach(i_LogModule* module) {
  if (!module) return;
  std::lock_guard<std::mutex> guard(m_Lock);
  for (i_LogModule* attached : m_Modules) {
    if (attached == module) return;
  }
  m_Modules.push_back(module);
}

void cl_LogSystem::Detach(i_LogModule* module) {
  std::lock_guard<std::mutex> guard(m_Lock);
  for (auto it = m_Modules.begin(); it != m_Modules.end(); ++it) {
    if (*it == module) {
      // Flushing under the lock lets a pending repeat count out, and once Detach returns no thread
      // is still inside the module's Write.
      module->Flush();
      m_Modules.erase(it);
      return;
    }
  }
}

void cl_LogSystem::Flush() {
  std::lock_guard<std::mutex> guard(m_Lock);
  for (i_LogModule* module : m_Modules) module->Flush();
}

void cl_LogSystem::SetDebugEnabled(bool enabled) { m_DebugEnabled = enabled; }

// ---- cl_LogCapture ----

cl_LogCapture::cl_LogCapture() { cl_LogSystem::GetInstance()->Attach(this); }

// Detaching in the destructor body, while the members still exist, keeps other threads from
// writing into a dying list.
cl_LogCapture::~cl_LogCapture() { cl_LogSystem::GetInstance()->Detach(this); }

void cl_LogCapture::Write(st_LogRecord const& record) {
  std::lock_guard<std::mutex> guard(m_Lock);
  m_Records.push_back(record);
}

// Returns a copy, so the caller can walk it while other threads go on logging.
std::vector<st_LogRecord> cl_LogCapture::GetRecords() const {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_Records;
}

// A null or empty substring matches every text, which turns the question into whether the level
// occurs at all.
bool cl_LogCapture::Contains(en_LogLevel level, char const* substring) const {
  std::lock_guard<std::mutex> guard(m_Lock);
  for (st_LogRecord const& record : m_Records) {
    if (record.m_Level == level &&
        record.m_Text.find(substring ? substring : "") != std::string::npos) {
      return true;
    }
  }
  return false;
}

int cl_LogCapture::Count(en_LogLevel level) const {
  std::lock_guard<std::mutex> guard(m_Lock);
  int count = 0;
  for (st_LogRecord const& record : m_Records) count += record.m_Level == level ? 1 : 0;
  return count;
}

void cl_LogCapture::Clear() {
  std::lock_guard<std::mutex> guard(m_Lock);
  m_Records.clear();
}

namespace {

// A line of a platform layer or the kernel, tagged as the services log reads tags.
void PlatformLogHook(platform::os::en_LogLevel level, char const* channel, char const* text,
                     void*) {
  // LogText has no level parameter, so the level travels as a colour and LevelOfColour recovers
  // it.
  uint32_t const colour = level == platform::os::EN_LOG_ERROR     ? uint32_t(EN_LOG_MESSAGE_ERROR)
                          : level == platform::os::EN_LOG_WARNING ? uint32_t(EN_LOG_MESSAGE_WARNING)
                                                                  : 0u;
  // The null channel makes ChannelOf read the tag at the front of the line.
  cl_LogSystem::GetInstance()->LogText(nullptr, colour,
                                       platform::os::TaggedLine(level, channel, text).c_str());
}

}  // namespace

void AttachPlatformLog() { platform::os::SetLogHook(&PlatformLogHook, nullptr); }

void DetachPlatformLog() { platform::os::SetLogHook(nullptr, nullptr); }

}  // namespace yarvo::services
