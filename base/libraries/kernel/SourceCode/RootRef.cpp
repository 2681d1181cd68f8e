#include "kernel/RootRef.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace yarvo {

namespace {
// One lock for every weak list: a single lock lets a weak pointer leave an object that another
// thread is destroying. It is held for a few instructions and taken some three million
// times in a game day of the 5-times world (every measure, holder and script context sets and
// drops weak pointers), nearly always by the simulation's thread alone: a flag taken with one
// exchange costs a fraction of the system mutex's lock and unlock calls. A thread that finds it
// held yields until it is free, as the holder never waits for anything while holding it.
class cl_WeakLock {
 public:
  void lock() {
    while (m_bHeld.exchange(true, std::memory_order_acquire)) {
      while (m_bHeld.load(std::memory_order_relaxed)) std::this_thread::yield();
    }
  }
  void unlock() { m_bHeld.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> m_bHeld{false};
};

cl_WeakLock& WeakLock() {
  static cl_WeakLock lock;
  return lock;
}

// Takes the record out of the list it is in, in constant time; nothing when it is in none. The
// list's first link, when it is the one changed, is stored last of what touches the object: a
// destructor that then reads the list empty goes on without the lock. Call with the lock held.
void Unlink(st_WeakRef* ref) {
  std::atomic<st_WeakRef*>* prev = ref->m_ppPrev;
  if (!prev) return;
  st_WeakRef* next = ref->m_pNext.load(std::memory_order_relaxed);
  if (next) next->m_ppPrev = prev;
  ref->m_ppPrev = nullptr;
  ref->m_pNext.store(nullptr, std::memory_order_relaxed);
  prev->store(next, std::memory_order_release);
}

// Deleting an object releases what it holds, which may delete the next object of a chain (a
// node its child, a script its parent version) from inside the first one's destructor. A
// savegame can hold chains of a few hundred thousand objects; nested that deep, the deletes
// would overflow the stack. So deletes nest only kNestedDeletes deep, as they always did: what
// the deepest of them lets go waits in a list and is deleted right after it, one object after
// the other, each one's own releases in the order it made them (depth first, as nested
// deletes would have started them), before that deepest Release returns. Every shallower
// destructor still finds what it released deleted when its Release returns.
constexpr int kNestedDeletes = 64;

// Plain data that needs no destructor: a thread's last objects may be released while its
// other thread-locals are being destroyed. The heap part is freed whenever the list empties.
struct st_DoomedList {
  cl_RootRef* m_Inline[64];
  cl_RootRef** m_pItems;
  std::size_t m_Size;
  std::size_t m_Capacity;
  int m_Depth;  // deletes running on this thread, nested
};
// Every delete reaches it; the kernel is linked, never loaded later, so it sits in the static
// block and is reached without a call into the loader.
__attribute__((tls_model("initial-exec"))) thread_local st_DoomedList t_Doomed{};

bool PushDoomed(st_DoomedList& list, cl_RootRef* object) {
  if (!list.m_pItems) {
    list.m_pItems = list.m_Inline;
    list.m_Capacity = std::size(list.m_Inline);
  }
  if (list.m_Size == list.m_Capacity) {
    std::size_t capacity = list.m_Capacity * 2;
    auto* items = static_cast<cl_RootRef**>(std::malloc(capacity * sizeof(cl_RootRef*)));
    if (!items) return false;
    std::copy(list.m_pItems, list.m_pItems + list.m_Size, items);
    if (list.m_pItems != list.m_Inline) std::free(list.m_pItems);
    list.m_pItems = items;
    list.m_Capacity = capacity;
  }
  list.m_pItems[list.m_Size++] = object;
  return true;
}

void DeleteBounded(cl_RootRef* object) {
  st_DoomedList& list = t_Doomed;
  if (list.m_Depth >= kNestedDeletes) {
    // Weak pointers see it gone at once, as they would if it were deleted here.
    object->ClearAllWeakRefs();
    if (PushDoomed(list, object)) return;
    // No memory for the list: nested after all.
  }
  ++list.m_Depth;
  delete object;
  if (list.m_Depth == kNestedDeletes && list.m_Size > 0) {
    // What each deletion let go, first-released on top.
    std::reverse(list.m_pItems, list.m_pItems + list.m_Size);
    while (list.m_Size > 0) {
      cl_RootRef* next = list.m_pItems[--list.m_Size];
      std::size_t const mark = list.m_Size;
      delete next;
      std::reverse(list.m_pItems + mark, list.m_pItems + list.m_Size);
    }
    if (list.m_pItems != list.m_Inline) std::free(list.m_pItems);
    list.m_pItems = nullptr;
    list.m_Capacity = 0;
  }
  --list.m_Depth;
}
}  // namespace

YARVO_IMPLEMENT_CLASS(cl_RootRef, cl_Root, 0)

cl_RootRef::cl_RootRef() = default;

cl_RootRef::cl_RootRef(cl_RootRef const& other) : cl_Root(other) {}

cl_RootRef& cl_RootRef::operator=(cl_RootRef const& other) {
  cl_Root::operator=(other);
  return *this;
}

cl_RootRef::~cl_RootRef() { ClearAllWeakRefs(); }

// The last reference, read as the only one, goes without the locked decrement. A locked
// instruction waits for every store before it to reach the cache, and a chain of releases (a
// measure, its holders, their maps and values, all made a game minute before) stores into lines
// that are no longer there; a plain load lets those stores drain while the chain goes on. It
// is exact: whoever holds the only reference is the only one who may make another (from a raw
// pointer or a weak one, another thread needs an owner that outlives it, and that owner's
// reference would be counted), so nothing can be added between the load and the delete, and
// the acquiring load sees every other owner's release (their last accesses happen before the
// delete, as with the locked decrement). The count still reads 0 while the object goes.
int cl_RootRef::Release() {
  if (m_RefCnt.load(std::memory_order_acquire) == 1) {
    m_RefCnt.store(0, std::memory_order_relaxed);
    DeleteBounded(this);
    return 0;
  }
  int count = m_RefCnt.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (count < 1) DeleteBounded(this);
  return count;
}

// Without a record there is no weak pointer to this object, and none can come while it goes
// (a weak pointer is set from a reference that the last Release has already given back). A
// weak pointer that leaves at the same moment empties the list last, under the lock, and then
// touches this object no more.
void cl_RootRef::ClearAllWeakRefs() {
  if (!m_pWeakRefs.load(std::memory_order_acquire)) return;
  std::lock_guard<cl_WeakLock> guard(WeakLock());
  st_WeakRef* ref = m_pWeakRefs.load(std::memory_order_relaxed);
  // Each record's object is nulled last: a weak pointer that reads it null leaves without the
  // lock and may be gone at once.
  while (ref) {
    st_WeakRef* next = ref->m_pNext.load(std::memory_order_relaxed);
    ref->m_ppPrev = nullptr;
    ref->m_pNext.store(nullptr, std::memory_order_relaxed);
    ref->m_pObject.store(nullptr, std::memory_order_release);
    ref = next;
  }
  m_pWeakRefs.store(nullptr, std::memory_order_release);
}

// A new record goes first: the one it displaces is most often the last one set on this object,
// in a burst of them (a measure's start sets its owner's several times).
void cl_RootRef::AddWeakRef(st_WeakRef* ref) {
  if (!ref) return;
  std::lock_guard<cl_WeakLock> guard(WeakLock());
  st_WeakRef* first = m_pWeakRefs.load(std::memory_order_relaxed);
  ref->m_pNext.store(first, std::memory_order_relaxed);
  ref->m_ppPrev = &m_pWeakRefs;
  if (first) first->m_ppPrev = &ref->m_pNext;
  m_pWeakRefs.store(ref, std::memory_order_release);
}

void cl_RootRef::RemoveWeakRef(st_WeakRef* ref) {
  if (!ref) return;
  std::lock_guard<cl_WeakLock> guard(WeakLock());
  // Only a record of this object's list: another's would be left set without its list.
  if (ref->m_pObject.load(std::memory_order_relaxed) == this) Unlink(ref);
}

void cl_RootRef::DetachWeakRef(st_WeakRef* ref) {
  if (!ref) return;
  std::lock_guard<cl_WeakLock> guard(WeakLock());
  // While the record is still set, the object's destructor has not cleared its list yet and
  // waits for this lock.
  if (ref->m_pObject.load(std::memory_order_acquire)) {
    Unlink(ref);
    ref->m_pObject.store(nullptr, std::memory_order_release);
  }
}

int cl_RootRef::GetWeakRefCount() const {
  std::lock_guard<cl_WeakLock> guard(WeakLock());
  int count = 0;
  for (st_WeakRef const* ref = m_pWeakRefs.load(std::memory_order_relaxed); ref;
       ref = ref->m_pNext.load(std::memory_order_relaxed))
    ++count;
  return count;
}

bool cl_RootRef::IsListed(st_WeakRef const& ref) {
  std::lock_guard<cl_WeakLock> guard(WeakLock());
  return ref.m_ppPrev != nullptr;
}

}  // namespace yarvo
