// Worker threads. Every worker of the system derives from cl_Thread and implements Run; the
// implementation that really runs it comes from cl_ThreadFactory, so no library calls the
// operating system's thread functions itself. Owners stop a worker by Terminate, which Run
// polls through MustTerminate, then Join (or Destroy, which joins within two seconds).
#pragma once

#include <atomic>
#include <cstdint>

#include "kernel/Root.h"

namespace yarvo::kernel {

class i_Thread : public cl_Root {
 public:
  enum en_Priority : int32_t {
    EN_PRIORITY_UNKNOWN = 0,
    EN_PRIORITY_IDLE = 1,
    EN_PRIORITY_LOWEST = 2,
    EN_PRIORITY_BELOW_NORMAL = 3,
    EN_PRIORITY_NORMAL = 4,
    EN_PRIORITY_ABOVE_NORMAL = 5,
    EN_PRIORITY_HIGHEST = 6,
    EN_PRIORITY_TIME_CRITICAL = 7,
  };

  i_Thread() = default;

  char const* NameOfClass() const override { return "i_Thread"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  virtual bool Create(bool suspended, unsigned int stackSize) = 0;
  virtual void Destroy() = 0;
  virtual bool Resume() = 0;
  virtual en_Priority GetPriority() = 0;
  virtual bool SetPriority(en_Priority priority) = 0;
  // Waits at most `milliseconds` for the thread to end; true when it has (or never ran).
  virtual bool Join(unsigned int milliseconds) = 0;

 protected:
  explicit i_Thread(i_Thread* owner) : m_pOwner(owner) {}

  i_Thread* m_pOwner = nullptr;  // in an implementation: the thread object whose Run it runs
};

class cl_Thread : public i_Thread {
 public:
  cl_Thread() = default;
  // Asks the worker to end and waits for it (at most two seconds) before the implementation
  // goes: a worker must never outlive the object whose Run it executes.
  ~cl_Thread() override;
  cl_Thread(cl_Thread const&) = delete;
  cl_Thread& operator=(cl_Thread const&) = delete;

  char const* NameOfClass() const override { return "cl_Thread"; }

  // Starts the worker (held until Resume when `suspended`; `stackSize` 0 is the default). A
  // thread object is created once: a second Create fails.
  bool Create(bool suspended, unsigned int stackSize) override;
  void Destroy() override;
  bool Resume() override;
  en_Priority GetPriority() override;
  bool SetPriority(en_Priority priority) override;
  bool Join(unsigned int milliseconds) override;

  // The worker's body; its result becomes the thread's exit code.
  virtual int Run() = 0;

  // Asks Run to return; read by the worker through MustTerminate.
  void Terminate() { m_Terminate.store(true, std::memory_order_release); }
  static void Sleep(int milliseconds);

 protected:
  bool MustTerminate() const { return m_Terminate.load(std::memory_order_acquire); }

 private:
  i_Thread* m_pImplementation = nullptr;  // owned; null until Create
  std::atomic<bool> m_Terminate{false};   // written by the owner, read by the worker
};

class cl_ThreadFactory : public cl_Root {
  friend class cl_Thread;

 protected:
  cl_ThreadFactory() = default;
  ~cl_ThreadFactory() override = default;

  // A new implementation that will run `owner`'s Run; null when memory runs out.
  static i_Thread* GetThreadImplementationInstance(i_Thread* owner);
  static void KillThreadImplementationInstance(i_Thread* implementation);
};

}  // namespace yarvo::kernel
