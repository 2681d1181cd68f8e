#include "kernel/RootRef.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace yarvo {

namespace {
// One lock for every weak list: a single lock lets a weak pointer leave an object that another
// thread is destroying. It is held for a few dozen instructions and taken some three million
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

// Weak lists of objects that went, emptied and kept for the next objects that get a weak pointer.
// Objects made and let go in bursts (a measure, its data holder and its script contexts, every
// idle character each game minute) each had a list made and freed; now most take one back.
// Only lists small enough to be the usual ones are kept, and no more than kKeptLists of them.
// Touched under the weak lock only; made once and never destroyed, as objects may go at exit.
constexpr std::size_t kKeptLists = 2048;
constexpr std::size_t kKeptListCapacity = 16;
constexpr std::size_t kNewListCapacity = 4;

std::vector<std::vector<st_WeakRef*>*>& KeptLists() {
  static auto* lists = new std::vector<std::vector<st_WeakRef*>*>();
  return *lists;
}

std::vector<st_WeakRef*>* TakeList() {
  std::vector<std::vector<st_WeakRef*>*>& kept = KeptLists();
  if (!kept.empty()) {
    std::vector<st_WeakRef*>* list = kept.back();
    kept.pop_back();
    return list;
  }
  auto* list = new std::vector<st_WeakRef*>();
  list->reserve(kNewListCapacity);
  return list;
}

void GiveList(std::vector<st_WeakRef*>* list) {
  std::vector<std::vector<st_WeakRef*>*>& kept = KeptLists();
  if (list->capacity() > kKeptListCapacity || kept.size() >= kKeptLists) {
    delete list;
    return;
  }
  list->clear();
  if (kept.capacity() == 0) kept.reserve(kKeptLists);
  kept.push_back(list);
}

// Constant time: the last record moves into the freed slot; the list goes with its last
// record. Call with the lock held.
void RemoveFromList(std::atomic<std::vector<st_WeakRef*>*>& list, st_WeakRef* ref) {
  std::vector<st_WeakRef*>* refs = list.load(std::memory_order_relaxed);
  int32_t slot = ref->m_SlotIndex;
  ref->m_SlotIndex = -1;
  if (!refs || slot < 0 || static_cast<std::size_t>(slot) >= refs->size() ||
      (*refs)[static_cast<std::size_t>(slot)] != ref) {
    return;
  }
  st_WeakRef* last = refs->back();
  (*refs)[static_cast<std::size_t>(slot)] = last;
  last->m_SlotIndex = slot;
  refs->pop_back();
  if (last == ref) ref->m_SlotIndex = -1;
  // An emptied list stays until its object goes: an object observed again and again (a dynasty
  // in the aliases of every decision of a computer player) does not make its list anew each time.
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

int cl_RootRef::Release() {
  int count = m_RefCnt.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (count < 1) DeleteBounded(this);
  return count;
}

// Without a list there is no weak pointer to this object, and none can come while it goes
// (a weak pointer is set from a reference that the last Release has already given back). A
// weak pointer that leaves at the same moment drops the list last, under the lock, and then
// touches this object no more.
void cl_RootRef::ClearAllWeakRefs() {
  if (!m_pWeakRefs.load(std::memory_order_acquire)) return;
  std::lock_guard<cl_WeakLock> guard(WeakLock());
  std::vector<st_WeakRef*>* refs = m_pWeakRefs.load(std::memory_order_relaxed);
  if (!refs) return;
  // Null last: a weak pointer that reads it null leaves without the lock and may be gone at once.
  for (st_WeakRef* ref : *refs) {
    ref->m_SlotIndex = -1;
    ref->m_pObject.store(nullptr, std::memory_order_release);
  }
  m_pWeakRefs.store(nullptr, std::memory_order_release);
  GiveList(refs);
}

void cl_RootRef::AddWeakRef(st_WeakRef* ref) {
  if (!ref) return;
  std::lock_guard<cl_WeakLock> guard(WeakLock());
  std::vector<st_WeakRef*>* refs = m_pWeakRefs.load(std::memory_order_relaxed);
  if (!refs) {
    refs = TakeList();
    m_pWeakRefs.store(refs, std::memory_order_release);
  }
  ref->m_SlotIndex = static_cast<int32_t>(refs->size());
  refs->push_back(ref);
}

void cl_RootRef::RemoveWeakRef(st_WeakRef* ref) {
  if (!ref) return;
  std::lock_guard<cl_WeakLock> guard(WeakLock());
  RemoveFromList(m_pWeakRefs, ref);
}

void cl_RootRef::DetachWeakRef(st_WeakRef* ref) {
  if (!ref) return;
  std::lock_guard<cl_WeakLock> guard(WeakLock());
  // While the record is still set, the object's destructor has not cleared its list yet and
  // waits for this lock.
  if (cl_RootRef* object = ref->m_pObject.load(std::memory_order_acquire)) {
    RemoveFromList(object->m_pWeakRefs, ref);
    ref->m_pObject.store(nullptr, std::memory_order_release);
  }
}

int cl_RootRef::GetWeakRefCount() const {
  std::lock_guard<cl_WeakLock> guard(WeakLock());
  std::vector<st_WeakRef*> const* refs = m_pWeakRefs.load(std::memory_order_relaxed);
  return refs ? static_cast<int>(refs->size()) : 0;
}

}  // namespace yarvo
