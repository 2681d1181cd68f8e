/*
 * Runs a cl_Thread's Run method on an OS-layer thread. cl_Thread::Create asks the factory for a
 * cl_WinThread, which starts the system thread with the cl_Thread as its argument; ThreadProc then
 * calls back into Run. The other cl_Thread methods forward to that implementation and give a
 * neutral answer while there is none. The owner must stay alive as long as its thread can run.
 */
#include "kernel/Thread.h"

#include <new>

#include "os/Clock.h"
#include "os/Thread.h"

namespace yarvo::kernel {

namespace {

namespace os = platform::os;

// Limit handed to the OS layer's Close when a thread is destroyed.
constexpr unsigned int kDestroyWaitMs = 2000;

// Scheduling levels of the priorities, in the numbering the system's settings use.
struct st_PriorityLevel {
  i_Thread::en_Priority m_Priority;
  int m_Level;
};
// Searched in both directions, by priority when setting and by level when reading, so each
// priority and each level may appear only once.
st_PriorityLevel const kPriorityLevels[] = {
    {i_Thread::EN_PRIORITY_IDLE, -15},         {i_Thread::EN_PRIORITY_LOWEST, -2},
    {i_Thread::EN_PRIORITY_BELOW_NORMAL, -1},  {i_Thread::EN_PRIORITY_NORMAL, 0},
    {i_Thread::EN_PRIORITY_ABOVE_NORMAL, 1},   {i_Thread::EN_PRIORITY_HIGHEST, 2},
    {i_Thread::EN_PRIORITY_TIME_CRITICAL, 15},
};

// Runs a cl_Thread's Run on an OS-layer thread. Its owner is always a cl_Thread: only
// cl_Thread asks the factory for implementations.
class cl_WinThread : public i_Thread {
 public:
  explicit cl_WinThread(i_Thread* owner) : i_Thread(owner) {}
  ~cl_WinThread() override { Destroy(); }

  char const* NameOfClass() const override { return "i_Thread"; }

  bool Create(bool suspended, unsigned int stackSize) override {
    if (m_HasThread) return false;
    // A failed start leaves the flag false, so the other methods keep treating this object as
    // having no thread.
    m_HasThread = m_Thread.Start(&ThreadProc, m_pOwner, suspended, stackSize);
    return m_HasThread;
  }

  void Destroy() override {
    // Makes repeated calls harmless: cl_Thread's destructor calls Destroy and then deletes this
    // object, whose own destructor calls it again.
    if (!m_HasThread) return;
    m_Thread.Close(kDestroyWaitMs);
    m_HasThread = false;
  }

  bool Resume() override { return m_HasThread && m_Thread.Resume(); }

  en_Priority GetPriority() override {
    if (!m_HasThread) return EN_PRIORITY_UNKNOWN;
    for (auto const& entry : kPriorityLevels) {
      if (entry.m_Level == m_Thread.GetPriorityLevel()) return entry.m_Priority;
    }
    // The system may report a level that the table lacks, such as 1 below the lowest entry.
    return EN_PRIORITY_UNKNOWN;
  }

  bool SetPriority(en_Priority priority) override {
    if (!m_HasThread) return false;
    for (auto const& entry : kPriorityLevels) {
      if (entry.m_Priority == priority) {
        m_Thread.SetPriorityLevel(entry.m_Level);
        return true;
      }
    }
    return false;
  }

  bool Join(unsigned int milliseconds) override { return m_Thread.Join(milliseconds); }

 private:
  static int ThreadProc(void* owner) { return static_cast<cl_Thread*>(owner)->Run(); }

  os::Thread m_Thread;
  bool m_HasThread = false;  // from a successful Create until Destroy
};

}  // namespace

// ---- cl_Thread ----

cl_Thread::~cl_Thread() {
  // By now a subclass's own members are already destroyed, so a subclass whose Run uses them has
  // to end the thread in its own destructor.
  if (!m_pImplementation) return;
  Terminate();
  m_pImplementation->Destroy();
  cl_ThreadFactory::KillThreadImplementationInstance(m_pImplementation);
}

bool cl_Thread::Create(bool suspended, unsigned int stackSize) {
  // The implementation stays set after Destroy and after a failed start, so an object gets only
  // one attempt at creating its thread.
  if (m_pImplementation) return false;
  m_pImplementation = cl_ThreadFactory::GetThreadImplementationInstance(this);
  return m_pImplementation && m_pImplementation->Create(suspended, stackSize);
}

void cl_Thread::Destroy() {
  if (m_pImplementation) m_pImplementation->Destroy();
}

bool cl_Thread::Resume() { return m_pImplementation && m_pImplementation->Resume(); }

i_Thread::en_Priority cl_Thread::GetPriority() {
  return m_pImplementation ? m_pImplementation->GetPriority() : EN_PRIORITY_UNKNOWN;
}

bool cl_Thread::SetPriority(en_Priority priority) {
  return m_pImplementation && m_pImplementation->SetPriority(priority);
}

bool cl_Thread::Join(unsigned int milliseconds) {
  // With no implementation there is nothing to wait for, which counts as joined.
  return !m_pImplementation || m_pImplementation->Join(milliseconds);
}

void cl_Thread::Sleep(int milliseconds) { os::SleepMs(milliseconds); }

// ---- cl_ThreadFactory ----

i_Thread* cl_ThreadFactory::GetThreadImplementationInstance(i_Thread* owner) {
  return new (std::nothrow) cl_WinThread(owner);
}

void cl_ThreadFactory::KillThreadImplementationInstance(i_Thread* implementation) {
  delete implementation;
}

}  // namespace yarvo::kernel
