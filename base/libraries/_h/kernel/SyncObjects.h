// Lock objects: re-entrant critical sections for threads of this process and named mutexes
// that processes share, both made by cl_KernelObjectsFactory, and cl_SingleLock, the scope
// guard the libraries hold them with.
#pragma once

#include "kernel/Root.h"

namespace yarvo::kernel {

class i_SimpleSyncObject : public cl_Root {
 public:
  char const* NameOfClass() const override { return "i_SimpleSyncObject"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // Waits at most `timeout` milliseconds (0xFFFFFFFF: without limit).
  virtual bool Lock(unsigned int timeout) = 0;
  virtual bool Lock() = 0;
  virtual bool Unlock() = 0;
};

class i_ComplexSyncObject : public i_SimpleSyncObject {
 public:
  char const* NameOfClass() const override { return "i_ComplexSyncObject"; }

  using i_SimpleSyncObject::Unlock;
  virtual bool Unlock(int count, int* previousCount) = 0;
  virtual bool IsValid() = 0;
};

class cl_KernelObjectsFactory : public cl_Root {
 public:
  char const* NameOfClass() const override { return "cl_KernelObjectsFactory"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // A critical section: the thread that holds it may enter again and leaves as often.
  static i_SimpleSyncObject* CreateCriticalSection();
  static void DestroyCriticalSection(i_SimpleSyncObject* object);
  // A new object on the mutex of that name, shared with every object and process that names
  // it; a null or empty name makes a mutex of its own. With `initialOwner` the calling thread
  // takes the mutex at once when it is free. The caller owns the object.
  static i_ComplexSyncObject* GetMutex(char const* name, bool initialOwner);
  // Deletes the object; a mutex its thread still holds is freed when its last object goes.
  static void ReleaseMutex(i_ComplexSyncObject* object);
};

// Holds a lock object for one scope on one thread.
class cl_SingleLock : public cl_Root {
 public:
  cl_SingleLock(i_SimpleSyncObject* object, bool lockNow);
  ~cl_SingleLock() override;
  cl_SingleLock(cl_SingleLock const&) = delete;
  cl_SingleLock& operator=(cl_SingleLock const&) = delete;

  char const* NameOfClass() const override { return "cl_SingleLock"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // False without an object or when already locked (it does not enter twice).
  bool Lock();
  // False without an object or when not locked; else the object's answer.
  bool Unlock();
  bool IsLocked() const { return m_Locked; }
  bool IsValid() const { return m_pObject != nullptr; }

 private:
  i_SimpleSyncObject* m_pObject;  // not owned
  bool m_Locked = false;
};

}  // namespace yarvo::kernel
