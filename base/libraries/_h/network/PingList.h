// Round-trip times to hosts, measured in the background for the lobby's session lists. A host
// asked for the first time answers -1 and joins the queue; a worker thread of the list pings the
// queued hosts one at a time with the peer layer's application ping (an enumeration query to the
// host's game port, 2801 unless the host text names one) through a peer-layer end of its own,
// and stores the time, 999 when no answer came within 2000 ms. Callers and the worker meet only
// under the list's lock.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kernel/RootRef.h"
#include "kernel/String.h"
#include "peernet/Peernet.h"

namespace yarvo::kernel {
class i_SimpleSyncObject;
}

namespace yarvo::network {

class cl_PingListWorkerThread;

// One application ping: `rtt` the round trip in ms, preset 999; false without an answer.
bool Ping(platform::peernet::i_Peernet& end, char const* host, int& rtt);

class cl_PingList : public cl_RootRef {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr int ms_NotMeasured = -1;
  static constexpr int ms_NoAnswer = platform::peernet::i_Peernet::kNoPing;

  // Makes the worker's peer-layer end; called once, on the worker's thread.
  using tf_MakeEnd = std::function<std::unique_ptr<platform::peernet::i_Peernet>()>;

  // Pings over ENet for the application whose identifier the game keeps ("AppGUID" of
  // "\Application\Game"); without one, only hosts of the empty identifier answer.
  cl_PingList();
  cl_PingList(tf_MakeEnd makeEnd, platform::peernet::t_Guid const& appGuid);
  ~cl_PingList() override;
  cl_PingList(cl_PingList const&) = delete;
  cl_PingList& operator=(cl_PingList const&) = delete;

  // The host's time; a host not known yet is queued and answers -1.
  int GetPing(char const* host);
  void SetPing(char const* host, int milliseconds);
  // The first queued host (the last one takes its place); false when none waits.
  bool TakeNextHost(kernel::cl_String& host);

 private:
  void Start(tf_MakeEnd makeEnd, platform::peernet::t_Guid const& appGuid);

  std::unique_ptr<cl_PingListWorkerThread> m_pWorker;
  kernel::i_SimpleSyncObject* m_pLock = nullptr;
  std::map<std::string, int> m_Results;
  std::vector<std::string> m_Waiting;
};

}  // namespace yarvo::network
