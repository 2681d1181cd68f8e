// Holds one reference to a cl_RootRef for as long as it points at it.
#pragma once

#include <cstddef>
#include <type_traits>

#include "kernel/RootRef.h"

namespace yarvo {

template <class T>
class cl_SmartPointer {
 public:
  cl_SmartPointer() = default;
  cl_SmartPointer(std::nullptr_t) {}
  cl_SmartPointer(T* object) : m_pObject(object) { Acquire(m_pObject); }
  cl_SmartPointer(cl_SmartPointer const& other) : m_pObject(other.m_pObject) { Acquire(m_pObject); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  cl_SmartPointer(cl_SmartPointer<U> const& other) : m_pObject(other.Get()) {
    Acquire(m_pObject);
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

  T* Get() const { return m_pObject; }
  T* operator->() const { return m_pObject; }
  T& operator*() const { return *m_pObject; }
  operator T*() const { return m_pObject; }
  explicit operator bool() const { return m_pObject != nullptr; }
  bool operator!() const { return m_pObject == nullptr; }
  bool operator==(T const* object) const { return m_pObject == object; }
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
