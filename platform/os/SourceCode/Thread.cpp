/*
 * Runs a body on a pthread that first waits at a gate. Owner and thread each hold a reference to
 * one shared state, whose mutex guards the flags and exit code and whose condition variable
 * announces both the gate and the end. Start creates the state, Resume opens the gate, and Join or
 * Close drops the owner's reference, after which the object can be started again.
 */
#include "os/Thread.h"

#include <limits.h>
#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "SignalStack.h"

namespace yarvo::platform::os {

// Shared by the owner and the running thread, so that a detached thread never reads freed
// state.
struct Thread::st_Shared {
  std::mutex m_Mutex;
  std::condition_variable m_Changed;
  bool m_GateOpen = false;
  bool m_Cancelled = false;  // closed before the gate opened: leave without running the body
  bool m_Ended = false;
  int m_ExitCode = 0;
  fn_Body m_Body = nullptr;
  void* m_pContext = nullptr;
  pthread_t m_Handle{};
};

namespace {

void* ThreadProc(void* argument) {
  auto* holder = static_cast<std::shared_ptr<Thread::st_Shared>*>(argument);
  std::shared_ptr<Thread::st_Shared> shared = std::move(*holder);
  delete holder;

  bool run = false;
  {
    std::unique_lock<std::mutex> lock(shared->m_Mutex);
    // The predicate is tested before sleeping, so a gate opened before the thread got here is not
    // missed.
    shared->m_Changed.wait(lock, [&] { return shared->m_GateOpen || shared->m_Cancelled; });
    run = !shared->m_Cancelled;
  }
  int exitCode = 0;
  if (run) {
    void* signalStack = internal::InstallSignalStack();
    exitCode = shared->m_Body(shared->m_pContext);
    internal::ReleaseSignalStack(signalStack);
  }
  {
    std::lock_guard<std::mutex> lock(shared->m_Mutex);
    shared->m_ExitCode = exitCode;
    // Set together with the exit code under the lock, so whoever sees the end also sees the
    // result.
    shared->m_Ended = true;
  }
  shared->m_Changed.notify_all();
  return nullptr;
}

}  // namespace

Thread::~Thread() { Close(2000); }

bool Thread::Start(fn_Body body, void* context, bool suspended, unsigned int stackSize) {
  if (m_pShared || !body) return false;
  auto shared = std::make_shared<st_Shared>();
  shared->m_Body = body;
  shared->m_pContext = context;
  shared->m_GateOpen = !suspended;

  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  bool ok = true;
  if (stackSize != 0) {
    long page = sysconf(_SC_PAGESIZE);
    if (page <= 0) page = 4096;
    size_t size = stackSize < PTHREAD_STACK_MIN ? PTHREAD_STACK_MIN : stackSize;
    // Rounds up to whole pages: with 4096-byte pages, 20000 becomes 20480.
    size = (size + static_cast<size_t>(page) - 1) / static_cast<size_t>(page) *
           static_cast<size_t>(page);
    ok = pthread_attr_setstacksize(&attributes, size) == 0;
  }
  // pthread_create passes one raw pointer, so the thread's reference travels in a heap holder;
  // ThreadProc deletes it, or Start does when no thread was created.
  auto* holder = new std::shared_ptr<st_Shared>(shared);
  if (ok) ok = pthread_create(&shared->m_Handle, &attributes, &ThreadProc, holder) == 0;
  pthread_attr_destroy(&attributes);
  if (!ok) {
    delete holder;
    return false;
  }
  m_pShared = std::move(shared);
  m_Ended = false;
  m_ExitCode = 0;
  return true;
}

bool Thread::Resume() {
  if (!m_pShared) return false;
  {
    std::lock_guard<std::mutex> lock(m_pShared->m_Mutex);
    m_pShared->m_GateOpen = true;
  }
  m_pShared->m_Changed.notify_all();
  return true;
}

bool Thread::Join(unsigned int milliseconds) {
  if (!m_pShared) return true;
  {
    std::unique_lock<std::mutex> lock(m_pShared->m_Mutex);
    if (!m_pShared->m_Changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                       [&] { return m_pShared->m_Ended; })) {
      return false;
    }
  }
  // The body has returned; the thread is past its last use of the shared state but may still
  // be unwinding, which pthread_join waits out.
  pthread_join(m_pShared->m_Handle, nullptr);
  // Kept in the object because the shared state goes next; HasEnded and GetExitCode answer from
  // these copies afterwards.
  m_Ended = true;
  m_ExitCode = m_pShared->m_ExitCode;
  m_pShared.reset();
  return true;
}

bool Thread::Close(unsigned int milliseconds) {
  if (!m_pShared) return true;
  {
    std::lock_guard<std::mutex> lock(m_pShared->m_Mutex);
    // Only behind a closed gate: ThreadProc checks this flag after waking, so setting it later
    // could drop a body already released to run.
    if (!m_pShared->m_GateOpen) m_pShared->m_Cancelled = true;
  }
  m_pShared->m_Changed.notify_all();
  if (Join(milliseconds)) return true;
  // The thread's own reference keeps the state alive from here on; HasEnded stays false for this
  // object, since Join never recorded an end.
  pthread_detach(m_pShared->m_Handle);
  m_pShared.reset();
  return false;
}

bool Thread::HasEnded() const {
  if (!m_pShared) return m_Ended;
  std::lock_guard<std::mutex> lock(m_pShared->m_Mutex);
  return m_pShared->m_Ended;
}

int Thread::GetExitCode() const {
  if (!m_pShared) return m_ExitCode;
  std::lock_guard<std::mutex> lock(m_pShared->m_Mutex);
  return m_pShared->m_ExitCode;
}

}  // namespace yarvo::platform::os
