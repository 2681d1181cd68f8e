// A root object shared between owners: reference counted and observed by weak pointers.
// Users never delete it; the last Release does. Counts and weak lists are touched from the
// input, splash and worker threads too, so the count is atomic and weak lists are locked.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "kernel/Root.h"

namespace yarvo {

class cl_RootRef;

// The part of a weak pointer that its object's weak list knows: the object pointer and the
// record's slot in that list (-1 when not registered).
struct st_WeakRef {
  std::atomic<cl_RootRef*> m_pObject{nullptr};
  int32_t m_SlotIndex = -1;
};

class cl_RootRef : public cl_Root {
  YARVO_DECLARE_CLASS()

 public:
  cl_RootRef();
  // A copy is a new object to its owners: its count starts at 0 and no weak pointer of the
  // source is its own.
  cl_RootRef(cl_RootRef const& other);
  cl_RootRef& operator=(cl_RootRef const& other);
  ~cl_RootRef() override;

  int AddRef() { return m_RefCnt.fetch_add(1, std::memory_order_relaxed) + 1; }
  // Drops one reference; the object deletes itself when the count falls below 1. Deletes that
  // this one sets off nest a bounded depth; deeper in a chain of objects, each is deleted right
  // after the one that let it go instead of inside it (see RootRef.cpp).
  int Release();
  int ReleaseNoDelete() { return m_RefCnt.fetch_sub(1, std::memory_order_acq_rel) - 1; }
  int GetRefCnt() const { return m_RefCnt.load(std::memory_order_relaxed); }

  void ClearAllWeakRefs();
  void AddWeakRef(st_WeakRef* ref);
  void RemoveWeakRef(st_WeakRef* ref);
  // Leaves whatever object the record points at, if any; safe while that object is going.
  static void DetachWeakRef(st_WeakRef* ref);
  // Length of the weak list (for diagnostics and tests).
  int GetWeakRefCount() const;

 private:
  std::atomic<int32_t> m_RefCnt{0};
  // Made with the first weak pointer and dropped with the last, so that an object that has
  // none (nearly every one) goes without taking the weak lock. Changed only under that lock.
  std::atomic<std::vector<st_WeakRef*>*> m_pWeakRefs{nullptr};
};

}  // namespace yarvo
