#include "kernel/RootRef.h"

#include <mutex>

namespace yarvo {

namespace {
// One lock for every weak list: weak pointers are made and dropped rarely, and a single lock
// lets a weak pointer leave an object that another thread is destroying.
std::mutex& WeakLock() {
  static std::mutex lock;
  return lock;
}

// Constant time: the last record moves into the freed slot. Call with the lock held.
void RemoveFromList(std::vector<st_WeakRef*>& refs, st_WeakRef* ref) {
  int32_t slot = ref->m_SlotIndex;
  if (slot >= 0 && static_cast<std::size_t>(slot) < refs.size() && refs[slot] == ref) {
    st_WeakRef* last = refs.back();
    refs[slot] = last;
    last->m_SlotIndex = slot;
    refs.pop_back();
  }
  ref->m_SlotIndex = -1;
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
  if (count < 1) delete this;
  return count;
}

void cl_RootRef::ClearAllWeakRefs() {
  std::lock_guard<std::mutex> guard(WeakLock());
  for (st_WeakRef* ref : m_WeakRefs) {
    ref->m_pObject.store(nullptr, std::memory_order_release);
    ref->m_SlotIndex = -1;
  }
  m_WeakRefs.clear();
  m_WeakRefs.shrink_to_fit();
}

void cl_RootRef::AddWeakRef(st_WeakRef* ref) {
  if (!ref) return;
  std::lock_guard<std::mutex> guard(WeakLock());
  ref->m_SlotIndex = static_cast<int32_t>(m_WeakRefs.size());
  m_WeakRefs.push_back(ref);
}

void cl_RootRef::RemoveWeakRef(st_WeakRef* ref) {
  if (!ref) return;
  std::lock_guard<std::mutex> guard(WeakLock());
  RemoveFromList(m_WeakRefs, ref);
}

void cl_RootRef::DetachWeakRef(st_WeakRef* ref) {
  if (!ref) return;
  std::lock_guard<std::mutex> guard(WeakLock());
  // While the record is still set, the object's destructor has not cleared its list yet and
  // waits for this lock.
  if (cl_RootRef* object = ref->m_pObject.load(std::memory_order_acquire)) {
    RemoveFromList(object->m_WeakRefs, ref);
    ref->m_pObject.store(nullptr, std::memory_order_release);
  }
}

int cl_RootRef::GetWeakRefCount() const {
  std::lock_guard<std::mutex> guard(WeakLock());
  return static_cast<int>(m_WeakRefs.size());
}

}  // namespace yarvo
