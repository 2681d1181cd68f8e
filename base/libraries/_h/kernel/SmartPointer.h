// Holds one reference to a cl_RootRef for as long as it points at it.
#pragma once

#include <cstddef>
#include <type_traits>

#include "kernel/RootRef.h"

namespace yarvo {

namespace kernel {
// The core node at an absolute path (cl_Core::FindNode with the node required). A path that
// names no node ends the process.
cl_Root* FindMandatoryNode(char const* path);
}  // namespace kernel

template <class T>
class cl_SmartPointer {
 public:
  cl_SmartPointer() = default;
  cl_SmartPointer(std::nullptr_t) {}
  cl_SmartPointer(T* object) : m_pObject(object) { Acquire(m_pObject); }
  cl_SmartPointer(cl_SmartPointer const& other) : m_pObject(other.m_pObject) { Acquire(m_pObject); }
  // A move hands the reference over: no count changes, and `other` is left null. Arrays and
  // vectors that grow move their slots this way.
  cl_SmartPointer(cl_SmartPointer&& other) noexcept : m_pObject(other.m_pObject) {
    other.m_pObject = nullptr;
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  cl_SmartPointer(cl_SmartPointer<U> const& other) : m_pObject(other.Get()) {
    Acquire(m_pObject);
  }
  // The core's service at a path (\Application, \Renderer) when its node is of class T,
  // else null. A path that names no node is a fatal programming error: the process ends.
  explicit cl_SmartPointer(char const* path) {
    Reset(static_cast<T*>(cl_Root::DynamicCast(kernel::FindMandatoryNode(path), &T::m_cs)));
  }
  ~cl_SmartPointer() {
    if (m_pObject) m_pObject->Release();
  }

  cl_SmartPointer& operator=(T* object) {
    Reset(object);
    return *this;
  }
  cl_SmartPointer& operator=(cl_SmartPointer const& other) {
    Reset(other.m_pObject);
    return *this;
  }
  cl_SmartPointer& operator=(cl_SmartPointer&& other) noexcept {
    if (&other != this) {
      T* old = m_pObject;
      m_pObject = other.m_pObject;
      other.m_pObject = nullptr;
      if (old) old->Release();
    }
    return *this;
  }

  T* Get() const { return m_pObject; }
  // Gives the object up without releasing it (for a holder whose reference is already gone).
  T* Detach() {
    T* object = m_pObject;
    m_pObject = nullptr;
    return object;
  }
  T* operator->() const { return m_pObject; }
  T& operator*() const { return *m_pObject; }
  operator T*() const { return m_pObject; }
  explicit operator bool() const { return m_pObject != nullptr; }
  bool operator!() const { return m_pObject == nullptr; }
  // Exactly T*, so that `pointer == smartPointer` finds this (reversed) instead of being
  // ambiguous with the built-in comparison through the conversion to T*.
  bool operator==(T* object) const { return m_pObject == object; }
  bool operator==(cl_SmartPointer const& other) const { return m_pObject == other.m_pObject; }

 private:
  static void Acquire(T* object) {
    if (object) object->AddRef();
  }
  // The new reference is taken before the old one is dropped: the old object may be the
  // only thing that keeps the new one alive.
  void Reset(T* object) {
    if (object == m_pObject) return;
    Acquire(object);
    T* old = m_pObject;
    m_pObject = object;
    if (old) old->Release();
  }

  T* m_pObject = nullptr;
};

}  // namespace yarvo
