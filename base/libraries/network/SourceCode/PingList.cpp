/*
 * Measures round-trip times to hosts in the background and keeps the results by host text. A
 * caller asks GetPing, which queues an unknown host and answers at once; the worker thread takes
 * hosts from the queue, pings them and stores the times with SetPing for later calls. The queue
 * and the results are shared by both threads and guarded by m_pLock, while the peer-layer end
 * belongs to the worker alone. The destructor has to see the worker finished before the lock and
 * the list go away.
 */
#include "network/PingList.h"

#include <atomic>
#include <utility>

#include "AppGuid.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "kernel/SyncObjects.h"
#include "kernel/Thread.h"
#include "network/NetworkHelper.h"
#include "services/Log.h"

namespace yarvo::network {

namespace peernet = platform::peernet;

YARVO_IMPLEMENT_CLASS(cl_PingList, cl_RootRef, 0)

bool Ping(peernet::i_Peernet& end, char const* host, int& rtt) {
  // Set before the checks, so that every early false leaves the "no ping" value in `rtt`.
  rtt = peernet::i_Peernet::kNoPing;
  if (!host || !*host) return false;
  // A bare host is pinged at the game's port; "host:port" at the port it names.
  std::string name = host;
  int port = peernet::kDefaultHostPort;
  if (name.find(':') != std::string::npos) {
    kernel::cl_String part;
    cl_NetworkHelper::GetHostFromAddress(host, part);
    name = part.GetBuffer() ? part.GetBuffer() : "";
    // A colon without a usable number, as in "lobby:" or "lobby:0", keeps the default port.
    if (int named = cl_NetworkHelper::GetPortFromAddress(host); named > 0) port = named;
  }
  if (name.empty()) return false;
  rtt = end.Ping(name, port);
  return rtt != peernet::i_Peernet::kNoPing;
}

// The list's worker: pings the queued hosts one at a time through its own peer-layer end, made
// and used on this thread only.
class cl_PingListWorkerThread : public kernel::cl_Thread {
 public:
  cl_PingListWorkerThread(cl_PingList& list, cl_PingList::tf_MakeEnd makeEnd,
                          peernet::t_Guid const& appGuid)
      : m_List(list), m_MakeEnd(std::move(makeEnd)), m_AppGuid(appGuid) {}

  int Run() override {
    // A list destroyed right after its creation ends here, before a peer-layer end is made.
    if (!MustTerminate()) Work();
    // The last thing the thread does with this object: the destructor waits for this flag before
    // it destroys the thread.
    m_Finished.store(true, std::memory_order_release);
    return 0;
  }

  bool IsFinished() const { return m_Finished.load(std::memory_order_acquire); }
  // The thread never ran: nobody else will say it finished.
  void MarkFinished() { m_Finished.store(true, std::memory_order_release); }

 private:
  void Work() {
    std::unique_ptr<peernet::i_Peernet> end = m_MakeEnd ? m_MakeEnd() : nullptr;
    if (end)
      end->SetPingApplication(m_AppGuid);
    else
      services::cl_LogSystem::GetInstance()->LogWarning(
          "@network #W cl_PingList : no peer-layer end: every host answers 999");
    // The worker looks for a host before its first sleep, so one that was queued early is not held
    // up.
    bool hasHost = m_List.TakeNextHost(m_CurrentHost);
    while (!MustTerminate()) {
      if (hasHost) {
        int rtt = peernet::i_Peernet::kNoPing;
        if (end) Ping(*end, m_CurrentHost.GetBuffer(), rtt);
        // Stored also when there is no end or the ping failed; the host then has a final answer
        // and is not measured again.
        m_List.SetPing(m_CurrentHost.GetBuffer(), rtt);
      } else {
        // An empty queue is polled every 10 ms, which also bounds how long an idle worker takes to
        // notice its termination.
        Sleep(10);
      }
      hasHost = m_List.TakeNextHost(m_CurrentHost);
    }
  }

  cl_PingList& m_List;
  cl_PingList::tf_MakeEnd m_MakeEnd;
  peernet::t_Guid m_AppGuid;
  kernel::cl_String m_CurrentHost;
  std::atomic<bool> m_Finished{false};
};

cl_PingList::cl_PingList() {
  peernet::t_Guid guid{};
  kernel::cl_Core* core = kernel::cl_Core::GetInstance();
  kernel::cl_CoreNode* game = core ? core->FindNode("\\Application\\Game") : nullptr;
  if (!game || !ReadAppGuid(*game, guid))
    services::cl_LogSystem::GetInstance()->LogWarning(
        "@network #W cl_PingList : the game keeps no \"AppGUID\"");
  Start([] { return peernet::CreateEnet(); }, guid);
}

cl_PingList::cl_PingList(tf_MakeEnd makeEnd, peernet::t_Guid const& appGuid) {
  Start(std::move(makeEnd), appGuid);
}

void cl_PingList::Start(tf_MakeEnd makeEnd, peernet::t_Guid const& appGuid) {
  // The lock has to exist before the thread does, since the worker takes it in TakeNextHost as
  // soon as it runs.
  m_pLock = kernel::cl_KernelObjectsFactory::CreateCriticalSection();
  m_pWorker = std::make_unique<cl_PingListWorkerThread>(*this, std::move(makeEnd), appGuid);
  if (!m_pWorker->Create(false, 0)) {
    services::cl_LogSystem::GetInstance()->LogError(
        "@network #E cl_PingList : the worker thread did not start");
    // Run will not set the flag for a thread that never started, and the destructor would wait for
    // it forever.
    m_pWorker->MarkFinished();
    return;
  }
  m_pWorker->SetPriority(kernel::i_Thread::EN_PRIORITY_BELOW_NORMAL);
}

cl_PingList::~cl_PingList() {
  m_pWorker->Terminate();
  // A ping in progress ends within its time-out.
  while (!m_pWorker->IsFinished()) kernel::cl_Thread::Sleep(10);
  m_pWorker->Destroy();
  m_pWorker.reset();
  // Only now is the lock unused: the worker took it in TakeNextHost and SetPing until it ended.
  kernel::cl_KernelObjectsFactory::DestroyCriticalSection(m_pLock);
  m_pLock = nullptr;
  m_Results.clear();
  m_Waiting.clear();
}

// Never waits for a ping. The first call for a host queues it and returns ms_NotMeasured; later
// calls return that same value until SetPing has replaced it. Hosts are told apart by their exact
// text.
int cl_PingList::GetPing(char const* host) {
  if (!host) return ms_NotMeasured;
  kernel::cl_SingleLock lock(m_pLock, true);
  auto found = m_Results.find(host);
  if (found != m_Results.end()) return found->second;
  m_Waiting.emplace_back(host);
  // The placeholder makes the next call find the host, so it is queued once however often it is
  // asked for.
  m_Results.emplace(host, ms_NotMeasured);
  return ms_NotMeasured;
}

void cl_PingList::SetPing(char const* host, int milliseconds) {
  if (!host) return;
  kernel::cl_SingleLock lock(m_pLock, true);
  m_Results[host] = milliseconds;
}

bool cl_PingList::TakeNextHost(kernel::cl_String& host) {
  kernel::cl_SingleLock lock(m_pLock, true);
  if (m_Waiting.empty()) return false;
  host = m_Waiting.front().c_str();
  // The last host fills the gap, which avoids moving the whole queue but changes the order: from
  // A, B, C the worker gets A, then C, then B.
  m_Waiting.front() = std::move(m_Waiting.back());
  m_Waiting.pop_back();
  return true;
}

}  // namespace yarvo::network
