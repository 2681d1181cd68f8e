// A log module that forwards records to the tool connected to the debug network, on channel
// "Log". Records are only queued where they are made (any thread, under the log's lock, where
// nothing may log or touch the network); the queue is sent from the network's serving thread
// by a serve hook. Made by the game framework, which attaches it to the log system.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "services/Log.h"

namespace yarvo::services {

struct cl_Message;

// Channel "Log".
// Record (game to tool), in the stream encoding of cl_MemStream (int: 4 bytes little-endian,
// string: int byte count and the bytes, byte: 1 byte), one record per frame:
//   byte   level 'E', 'W', 'I' or 'D'
//   int    colour (0x00RRGGBB)
//   int    milliseconds since the log started
//   int    thread number of the writer
//   int    records left out just before this one because the queue was full
//   string channel
//   string text, as logged
// Filter request (tool to game): channel names separated by spaces, tabs, commas or line
// breaks, compared without regard to case; from then on only those channels are sent. An empty
// request sends all channels again, as does every new connection. At most ms_MaxFilter names
// of at most 64 bytes; a longer request is refused and the filter stays as it was.
class cl_Log2Net : public i_LogModule {
 public:
  static constexpr size_t ms_MaxQueued = 1024;
  static constexpr size_t ms_MaxQueuedBytes = 1024 * 1024;
  static constexpr size_t ms_MaxFilter = 32;

  // Binds to the debug network that exists now; without one it forwards nothing.
  cl_Log2Net();
  // Leaves the network and the log system.
  ~cl_Log2Net() override;
  cl_Log2Net(cl_Log2Net const&) = delete;
  cl_Log2Net& operator=(cl_Log2Net const&) = delete;

  void Write(st_LogRecord const& record) override;

  static void EncodeRecord(st_LogRecord const& record, uint32_t dropped, std::string& out);
  // Reads a filter request into lower-case names; false when it is over the limits.
  static bool ParseFilter(const unsigned char* body, size_t size, std::vector<std::string>& names);

 protected:
  // Sends one encoded record; false when the tool is gone.
  virtual bool SendBody(std::string const& body);

 private:
  static bool ChannelHandler(void* context, const cl_Message& msg);
  static void ServeHook(void* context);
  void SendQueued();
  void SetFilter(const unsigned char* body, size_t size);
  bool Passes(std::string const& channel) const;
  void Reset(bool connected);

  struct st_Queued {
    st_LogRecord m_Record;
    uint32_t m_DroppedBefore = 0;
  };

  std::mutex m_Lock;  // the queue, its counts and the filter
  std::deque<st_Queued> m_Queue;
  size_t m_QueuedBytes = 0;
  uint32_t m_Dropped = 0;             // left out since the last queued record
  std::vector<std::string> m_Filter;  // lower case; empty: every channel
  std::atomic<bool> m_Connected{false};
  // The thread sending right now: what it logs meanwhile (the network's own errors) is not
  // forwarded, or every send could make the next one.
  std::atomic<std::thread::id> m_SendingThread{};
  bool m_Bound = false;
};

}  // namespace yarvo::services
