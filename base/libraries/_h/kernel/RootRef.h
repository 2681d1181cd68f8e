// A root object shared between owners: reference counted and observed by weak pointers.
// Users never delete it; the last Release does. Counts and weak lists are touched from the
// input, splash and worker threads too, so the count is atomic and weak lists are locked.
#pragma once

#include <atomic>
#include <cstdint>

#include "kernel/Root.h"

namespace yarvo {

class cl_RootRef;

// The part of a weak pointer that its object's weak list knows: the object pointer and the
// record's place in that list. The list is made of the records themselves, each linked to the
// next, and each knowing the link that points at it (the object's first link or the previous
// record's), so that a record joins and leaves in constant time without a list block of its own.
// The links are changed only under the weak lock; `m_ppPrev` is null while the record is in no
// list.
struct st_WeakRef {
  std::atomic<cl_RootRef*> m_pObject{nullptr};
  std::atomic<st_WeakRef*> m_pNext{nullptr};
  std::atomic<st_WeakRef*>* m_ppPrev = nullptr;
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
  // Whether the record is in a weak list now (for diagnostics and tests).
  static bool IsListed(st_WeakRef const& ref);

 private:
  std::atomic<int32_t> m_RefCnt{0};
  // The first record of the weak list, null while there is none, so that an object that has no
  // weak pointer (nearly every one) goes without taking the weak lock. Changed only under that
  // lock.
  std::atomic<st_WeakRef*> m_pWeakRefs{nullptr};
};

}  // namespace yarvo
