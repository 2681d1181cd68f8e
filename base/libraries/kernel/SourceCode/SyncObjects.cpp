/*
 * Supplies the kernel's locks behind two interfaces: a recursive lock within the process and a
 * wrapper around the OS layer's named mutex. The factory creates and deletes both, and gives null
 * when memory runs out. cl_SingleLock holds such an object for a scope and releases in its
 * destructor only what it acquired itself; it does not own the object, which must outlive it.
 */
#include "kernel/SyncObjects.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include "os/NamedMutex.h"

namespace yarvo::kernel {

namespace {

namespace os = platform::os;

class cl_WinCriticalSection : public i_SimpleSyncObject {
 public:
  // A critical section has no timed wait: both forms enter.
  bool Lock(unsigned int) override { return Lock(); }
  bool Lock() override {
    m_Mutex.lock();
    // Relaxed order is enough: a thread only asks whether the owner is itself, and it sees its own
    // writes in order.
    m_Owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    ++m_Depth;
    return true;
  }
  // Leaving a section the thread does not hold is refused rather than undefined.
  bool Unlock() override {
    if (m_Owner.load(std::memory_order_relaxed) != std::this_thread::get_id()) return false;
    // The owner is cleared while the mutex is still held; after unlock() another thread may
    // already have stored its id. With nested locks the owner stays until the depth falls from 1
    // to 0.
    if (--m_Depth == 0) m_Owner.store(std::thread::id(), std::memory_order_relaxed);
    m_Mutex.unlock();
    return true;
  }

 private:
  std::recursive_mutex m_Mutex;
  std::atomic<std::thread::id> m_Owner{};
  int m_Depth = 0;  // touched by the owner only
};

class cl_WinMutex : public i_ComplexSyncObject {
 public:
  cl_WinMutex(char const* name, bool initialOwner)
      : m_pHandle(os::NamedMutex::Open(name, initialOwner)), m_Name(name ? name : "") {}

  char const* NameOfClass() const override { return "i_SimpleSyncObject"; }

  bool Lock(unsigned int timeout) override { return m_pHandle && m_pHandle->Lock(timeout); }
  bool Lock() override { return Lock(os::NamedMutex::kInfinite); }
  bool Unlock() override { return m_pHandle && m_pHandle->Unlock(); }
  bool Unlock(int, int*) override { return true; }
  bool IsValid() override { return m_pHandle != nullptr; }

 private:
  std::unique_ptr<os::NamedMutex> m_pHandle;  // null when the mutex could not be made
  std::string m_Name;
};

}  // namespace

// ---- cl_KernelObjectsFactory ----

i_SimpleSyncObject* cl_KernelObjectsFactory::CreateCriticalSection() {
  return new (std::nothrow) cl_WinCriticalSection();
}

void cl_KernelObjectsFactory::DestroyCriticalSection(i_SimpleSyncObject* object) { delete object; }

// A non-null result does not mean that the mutex was opened: the object may hold no handle, in
// which case IsValid, Lock and the plain Unlock return false.
i_ComplexSyncObject* cl_KernelObjectsFactory::GetMutex(char const* name, bool initialOwner) {
  return new (std::nothrow) cl_WinMutex(name, initialOwner);
}

void cl_KernelObjectsFactory::ReleaseMutex(i_ComplexSyncObject* object) { delete object; }

// ---- cl_SingleLock ----

cl_SingleLock::cl_SingleLock(i_SimpleSyncObject* object, bool lockNow) : m_pObject(object) {
  if (lockNow && m_pObject) m_Locked = m_pObject->Lock();
}

cl_SingleLock::~cl_SingleLock() {
  if (m_Locked && m_pObject) m_pObject->Unlock();
}

bool cl_SingleLock::Lock() {
  // A second Lock is refused without touching the object, so one guard holds at most one level,
  // which its single Unlock gives back.
  if (!m_pObject || m_Locked) return false;
  m_Locked = m_pObject->Lock();
  return m_Locked;
}

bool cl_SingleLock::Unlock() {
  if (!m_pObject || !m_Locked) return false;
  bool unlocked = m_pObject->Unlock();
  // A refused unlock keeps the guard marked as locked, so the destructor tries once more.
  m_Locked = !unlocked;
  return unlocked;
}

}  // namespace yarvo::kernel
