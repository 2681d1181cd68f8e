// The kernel's growable array, used in the exported interfaces of every library.
// Elements are stored contiguously; the growth policy below is part of the interface.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>

namespace yarvo::kernel {

template <class T>
class cl_Array {
 public:
  cl_Array() = default;
  cl_Array(cl_Array const& other) { CopyFrom(other); }
  cl_Array(cl_Array&& other) noexcept { Swap(other); }
  cl_Array& operator=(cl_Array const& other) {
    if (this != &other) {
      cl_Array copy(other);
      Swap(copy);
    }
    return *this;
  }
  cl_Array& operator=(cl_Array&& other) noexcept {
    Swap(other);
    return *this;
  }
  ~cl_Array() {
    Clear();
    Deallocate(m_pBegin);
  }

  void Add(T const& value) {
    if (Used() + 1 > GetCapacity()) {
      T copy(value);  // `value` may live in this array's storage
      SetCapacity(GetSize() + 1);
      new (m_pEnd) T(std::move(copy));
    } else {
      new (m_pEnd) T(value);
    }
    ++m_pEnd;
  }

  void Add(T&& value) {
    if (Used() + 1 > GetCapacity()) {
      T moved(std::move(value));  // `value` may live in this array's storage
      SetCapacity(GetSize() + 1);
      new (m_pEnd) T(std::move(moved));
    } else {
      new (m_pEnd) T(std::move(value));
    }
    ++m_pEnd;
  }

  // Destroys the elements from index n on; the storage stays.
  void Shrink(int n) {
    if (n < 0) n = 0;
    T* const end = m_pBegin + std::min<std::size_t>(static_cast<std::size_t>(n), Used());
    for (T* p = end; p != m_pEnd; ++p) p->~T();
    m_pEnd = end;
  }

  // Reserves room for n elements: the first reservation takes at least 4, growth at least
  // doubles, and a request below a quarter of the reservation shrinks it (dropping elements
  // past n).
  void SetCapacity(int n) {
    if (n < 0) return;
    std::size_t want = static_cast<std::size_t>(n);
    std::size_t reserved = GetCapacity();
    if (!m_pBegin) {
      m_pBegin = m_pEnd = Allocate(std::max<std::size_t>(want, 4));
      m_pReserved = m_pBegin + want;
    } else if (reserved < want) {
      Reallocate(std::max(2 * reserved, want), Used());
    } else if (want < reserved / 4) {
      std::size_t keep = std::min(want, Used());
      Reallocate(keep, keep);
    }
  }

  // Destroys the elements (releasing smart pointers); the storage stays.
  void Clear() {
    for (T* p = m_pBegin; p != m_pEnd; ++p) p->~T();
    m_pEnd = m_pBegin;
  }

  int GetSize() const { return static_cast<int>(m_pEnd - m_pBegin); }
  int Size() const { return GetSize(); }
  bool IsEmpty() const { return m_pEnd == m_pBegin; }
  std::size_t GetCapacity() const { return static_cast<std::size_t>(m_pReserved - m_pBegin); }

  T& operator[](int i) { return m_pBegin[i]; }
  T const& operator[](int i) const { return m_pBegin[i]; }
  T* begin() { return m_pBegin; }
  T* end() { return m_pEnd; }
  T const* begin() const { return m_pBegin; }
  T const* end() const { return m_pEnd; }

  void Swap(cl_Array& other) noexcept {
    std::swap(m_pBegin, other.m_pBegin);
    std::swap(m_pEnd, other.m_pEnd);
    std::swap(m_pReserved, other.m_pReserved);
  }

 private:
  std::size_t Used() const { return static_cast<std::size_t>(m_pEnd - m_pBegin); }
  static T* Allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T))); }
  static void Deallocate(T* p) { ::operator delete(p); }

  // Moves the first `keep` elements into new storage for `capacity` elements and destroys the
  // rest.
  void Reallocate(std::size_t capacity, std::size_t keep) {
    T* fresh = Allocate(capacity);
    std::size_t size = Used();
    for (std::size_t i = 0; i < keep; ++i) new (fresh + i) T(std::move(m_pBegin[i]));
    for (std::size_t i = 0; i < size; ++i) m_pBegin[i].~T();
    Deallocate(m_pBegin);
    m_pBegin = fresh;
    m_pEnd = fresh + keep;
    m_pReserved = fresh + capacity;
  }

  void CopyFrom(cl_Array const& other) {
    if (other.IsEmpty()) return;
    SetCapacity(other.GetSize());
    for (T const& value : other) new (m_pEnd++) T(value);
  }

  T* m_pBegin = nullptr;
  T* m_pEnd = nullptr;
  T* m_pReserved = nullptr;
};

}  // namespace yarvo::kernel
