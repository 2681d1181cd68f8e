/*
 * Routes events of 3D objects to their listeners through a map keyed by the object's address, with
 * one listener per object. The map stores plain pointers, so a listener has to be removed before
 * it is destroyed. Every access to the map takes the same lock.
 */
#include "drawcore/EventManager3D.h"

#include "kernel/SingletonManager.h"
#include "kernel/SyncObjects.h"

namespace yarvo::drawcore {

// Registered under cl_Root as its base, as the listener has always been.
cl_Root* cl_3DSoundObjectListener::CreateInstance() {
  return new (std::nothrow) cl_3DSoundObjectListener();
}
st_ObjectCreateStruct cl_3DSoundObjectListener::m_cs("cl_3DSoundObjectListener",
                                                     &cl_3DSoundObjectListener::CreateInstance,
                                                     &cl_Root::m_cs, 0);

cl_EventManager3D* cl_EventManager3D::instance = nullptr;

cl_EventManager3D* cl_EventManager3D::GetInstance() {
  if (!instance) {
    instance = new cl_EventManager3D();
    kernel::cl_SingletonManager::GetInstance().RegisterSingleton(instance);
  }
  return instance;
}

cl_EventManager3D::cl_EventManager3D()
    : m_pLock(kernel::cl_KernelObjectsFactory::CreateCriticalSection()) {}

cl_EventManager3D::~cl_EventManager3D() {
  {
    // The inner scope gives the lock back before the critical section behind it is destroyed.
    kernel::cl_SingleLock lock(m_pLock, true);
    m_Listeners.clear();
  }
  kernel::cl_KernelObjectsFactory::DestroyCriticalSection(m_pLock);
  if (instance == this) instance = nullptr;
}

void cl_EventManager3D::AddEventListener(i_Object3D const* object,
                                         i_EventListener3D const& listener) {
  kernel::cl_SingleLock lock(m_pLock, true);
  m_Listeners.emplace(object, &listener);  // keeps an earlier listener of the object
}

// Erases by object alone, whichever listener is recorded; a caller unsure of its own record can
// ask GetListener first.
void cl_EventManager3D::RemoveEventListener(i_Object3D const* object,
                                            i_EventListener3D const& /*listener*/) {
  kernel::cl_SingleLock lock(m_pLock, true);
  m_Listeners.erase(object);
}

// The lock stays held while the listener runs, so a removal on another thread waits until the call
// is over. The listener has to read the arguments before it returns, since the list ends right
// after.
void cl_EventManager3D::Trigger(kernel::cl_String const& event, i_Object3D const* object, ...) {
  kernel::cl_SingleLock lock(m_pLock, true);
  auto const found = m_Listeners.find(object);
  if (found == m_Listeners.end()) return;
  va_list arguments;
  va_start(arguments, object);
  const_cast<i_EventListener3D*>(found->second)->Trigger(event, object, arguments);
  va_end(arguments);
}

i_EventListener3D const* cl_EventManager3D::GetListener(i_Object3D const* object) {
  kernel::cl_SingleLock lock(m_pLock, true);
  auto const found = m_Listeners.find(object);
  return found == m_Listeners.end() ? nullptr : found->second;
}

}  // namespace yarvo::drawcore
