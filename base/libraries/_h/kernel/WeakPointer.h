// Observes a cl_RootRef without holding it: reads null once the object is gone.
// A registered record must stay at its address, so copies register themselves anew.
#pragma once

#include <cstddef>

#include "kernel/RootRef.h"

namespace yarvo {

template <class T>
class cl_WeakPointer : private st_WeakRef {
 public:
  cl_WeakPointer() = default;
  cl_WeakPointer(T* object) { Attach(object); }
  cl_WeakPointer(cl_WeakPointer const& other) : st_WeakRef() { Attach(other.Get()); }
  ~cl_WeakPointer() { Detach(); }

  cl_WeakPointer& operator=(T* object) {
    if (object != Get()) {
      Detach();
      Attach(object);
    }
    return *this;
  }
  cl_WeakPointer& operator=(cl_WeakPointer const& other) { return *this = other.Get(); }

  T* Get() const { return static_cast<T*>(m_pObject.load(std::memory_order_acquire)); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  operator T*() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator!() const { return Get() == nullptr; }
  bool operator==(T* object) const { return Get() == object; }

  // In its object's weak list (for tests): set and not yet left, nor cleared by the object's end.
  bool IsListed() const { return cl_RootRef::IsListed(*this); }

 private:
  void Attach(T* object) {
    if (!object) return;
    m_pObject.store(object, std::memory_order_release);
    object->AddWeakRef(this);
  }
  // The object may be going on another thread: the kernel detaches under the weak-list lock.
  // A record that reads null observes nothing (never attached, or its object has cleared it
  // and touches it no more), so it goes without the lock.
  void Detach() {
    if (m_pObject.load(std::memory_order_acquire)) cl_RootRef::DetachWeakRef(this);
  }
};

}  // namespace yarvo
