/*
 * Sends log records over the debug network's "Log" channel. Write queues records from the logging
 * threads, and the serve hook later takes the whole queue and sends it, so logging does not wait
 * for the network. Messages on the channel steer this: kinds 0 and 1 mark the connection as down
 * or up and clear all state, and kind 2 replaces the filter of channel names. The queue, its byte
 * count, the drop count and the filter are shared between threads and guarded by m_Lock.
 */
#include "services/Log2Net.h"

#include "kernel/Ascii.h"
#include "services/AIDNetwork.h"
#include "services/MemStream.h"

namespace yarvo::services {

using kernel::LowerAscii;

namespace {

constexpr char const* ms_Log2NetChannel = "Log";
constexpr size_t ms_MaxFilterName = 64;

}  // namespace

cl_Log2Net::cl_Log2Net() {
  if (i_AIDNetwork* network = cl_AIDNetworkFactory::GetAIDNetwork()) {
    m_Bound = network->AddCommandHandler(ms_Log2NetChannel, ChannelHandler, this) &&
              network->AddServeHook(ServeHook, this);
    // Asked here because a connection made before the handler was added sent it no message.
    m_Connected = m_Bound && network->IsConnected();
  }
}

cl_Log2Net::~cl_Log2Net() {
  // Comes before the early return, so the log lets go of this object even when binding failed.
  cl_LogSystem::GetInstance()->Detach(this);
  if (!m_Bound) return;
  if (i_AIDNetwork* network = cl_AIDNetworkFactory::GetAIDNetwork()) {
    network->RemoveCommandHandler(ms_Log2NetChannel, this);
    network->RemoveServeHook(ServeHook, this);
  }
}

void cl_Log2Net::EncodeRecord(st_LogRecord const& record, uint32_t dropped, std::string& out) {
  double const ms = record.m_Seconds * 1000.0;
  // Clamped because casting a double outside the range of uint32_t is undefined. 1.5 seconds give
  // 1500, a negative time gives 0, and anything from about 49.7 days up stays at 0xFFFFFFFF.
  uint32_t const millis = ms <= 0              ? 0u
                          : ms >= 4294967295.0 ? 0xFFFFFFFFu
                                               : static_cast<uint32_t>(ms);
  cl_MemStream stream;
  // The casts to int keep the bits, so a reader has to take the milliseconds and the drop count as
  // unsigned.
  stream << static_cast<unsigned char>(record.m_Level) << static_cast<int>(record.m_Colour)
         << static_cast<int>(millis) << record.m_Thread << static_cast<int>(dropped);
  stream.WriteText(record.m_Channel.data(), static_cast<int>(record.m_Channel.size()));
  stream.WriteText(record.m_Text.data(), static_cast<int>(record.m_Text.size()));
  out.assign(reinterpret_cast<char const*>(stream.GetData()),
             static_cast<size_t>(stream.GetSize()));
}

void cl_Log2Net::Write(st_LogRecord const& record) {
  if (!m_Connected) return;
  // Sending may itself log. Queuing such a record would make the next send log again, without end.
  if (m_SendingThread.load() == std::this_thread::get_id()) return;
  std::lock_guard<std::mutex> guard(m_Lock);
  // Checked again under the lock, as Reset may have run since the first look. Records the filter
  // rejects do not count as dropped.
  if (!m_Connected || !Passes(record.m_Channel)) return;
  // The flat 32 makes even an empty record count: a 10-byte text on channel "AID" adds 45.
  size_t const bytes = record.m_Text.size() + record.m_Channel.size() + 32;
  // When full, the older records stay and the new one is dropped. The next record that fits
  // carries the count: after three drops it is queued with 3, and counting restarts at 0.
  if (m_Queue.size() >= ms_MaxQueued || m_QueuedBytes + bytes > ms_MaxQueuedBytes) {
    ++m_Dropped;
    return;
  }
  m_Queue.push_back(st_Queued{record, m_Dropped});
  m_Dropped = 0;
  m_QueuedBytes += bytes;
}

// Call with m_Lock held. The filter's names are already in lower case from ParseFilter, so only
// the channel is converted.
bool cl_Log2Net::Passes(std::string const& channel) const {
  if (m_Filter.empty()) return true;
  std::string const lower = LowerAscii(channel);
  for (std::string const& wanted : m_Filter) {
    if (wanted == lower) return true;
  }
  return false;
}

// Clearing the filter too means a new connection starts with all channels, not with the choice of
// the previous one.
void cl_Log2Net::Reset(bool connected) {
  std::lock_guard<std::mutex> guard(m_Lock);
  m_Queue.clear();
  m_QueuedBytes = 0;
  m_Dropped = 0;
  m_Filter.clear();
  m_Connected = connected;
}

// Splits at blanks, line ends and commas: "AI, Sound" gives "ai" and "sound". An empty body
// succeeds with no names, which lifts the filter.
bool cl_Log2Net::ParseFilter(const unsigned char* body, size_t size,
                             std::vector<std::string>& names) {
  names.clear();
  auto const separator = [](unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',';
  };
  size_t at = 0;
  while (body != nullptr && at < size) {
    while (at < size && separator(body[at])) ++at;
    size_t const start = at;
    while (at < size && !separator(body[at])) ++at;
    // Reached only when separators ran to the end of the body; the loop then ends.
    if (at == start) continue;
    // One name over a limit refuses the whole request: 64 bytes pass, 65 do not.
    if (at - start > ms_MaxFilterName || names.size() >= ms_MaxFilter) {
      names.clear();
      return false;
    }
    names.push_back(
        LowerAscii(std::string(reinterpret_cast<char const*>(body) + start, at - start)));
  }
  return true;
}

void cl_Log2Net::SetFilter(const unsigned char* body, size_t size) {
  std::vector<std::string> names;
  if (!ParseFilter(body, size, names)) {
    // Handlers run inside ServeMessages, outside the log's lock: logging is allowed here.
    cl_LogSystem::GetInstance()->LogMessage("AID", EN_LOG_MESSAGE_WARNING,
                                            "Log channel: a filter request over the limits "
                                            "was refused");
    return;
  }
  // Locked only after the warning above, whose record may come back through Write and ask for this
  // same mutex, which is not recursive.
  std::lock_guard<std::mutex> guard(m_Lock);
  m_Filter = std::move(names);
}

bool cl_Log2Net::ChannelHandler(void* context, const cl_Message& msg) {
  auto* self = static_cast<cl_Log2Net*>(context);
  switch (msg.kind) {
    case 0:
      self->Reset(false);
      break;
    case 1:
      self->Reset(true);
      break;
    case 2:
      self->SetFilter(msg.body, msg.size);
      break;
    default:
      break;
  }
  return true;
}

void cl_Log2Net::ServeHook(void* context) { static_cast<cl_Log2Net*>(context)->SendQueued(); }

void cl_Log2Net::SendQueued() {
  if (!m_Connected) return;
  std::deque<st_Queued> queue;
  {
    std::lock_guard<std::mutex> guard(m_Lock);
    // Swapped out so that the lock is free during the slow sends. m_Dropped stays, since it
    // belongs to the next record queued.
    queue.swap(m_Queue);
    m_QueuedBytes = 0;
  }
  m_SendingThread = std::this_thread::get_id();
  std::string body;
  for (st_Queued const& queued : queue) {
    EncodeRecord(queued.m_Record, queued.m_DroppedBefore, body);
    // After a failed send the remaining records are discarded with the local queue.
    if (!SendBody(body)) break;
  }
  // The default id matches no running thread, so Write takes this thread's records again.
  m_SendingThread = std::thread::id();
}

bool cl_Log2Net::SendBody(std::string const& body) {
  i_AIDNetwork* network = cl_AIDNetworkFactory::GetAIDNetwork();
  return network != nullptr && network->Send(2, ms_Log2NetChannel, ms_Log2NetChannel, 0, 0,
                                             reinterpret_cast<unsigned char const*>(body.data()),
                                             static_cast<int>(body.size()));
}

}  // namespace yarvo::services
