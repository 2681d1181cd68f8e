#include "kernel/SingletonManager.h"

#include "kernel/RootRef.h"

namespace yarvo::kernel {

cl_SingletonManager& cl_SingletonManager::GetInstance() {
  // A subclass only to reach the protected constructor.
  struct st_Instance : cl_SingletonManager {};
  static st_Instance instance;
  return instance;
}

cl_SingletonManager::~cl_SingletonManager() { ShutDown(); }

void cl_SingletonManager::RegisterSingleton(cl_Root* object) {
  if (!object) return;
  if (cl_RootRef* shared = ::yarvo::DynamicCast<cl_RootRef>(object)) shared->AddRef();
  m_Singletons.Push(object);
}

void cl_SingletonManager::ShutDown() {
  cl_Root* object = nullptr;
  // Popped before it is destroyed: a destructor may register or end other singletons.
  while (m_Singletons.Pop(object)) {
    if (!object) continue;
    if (cl_RootRef* shared = ::yarvo::DynamicCast<cl_RootRef>(object)) {
      shared->Release();
    } else {
      delete object;
    }
  }
}

void cl_SingletonManager::ShutdownSingleton(cl_Root* object) {
  if (!object) return;
  cl_RootRef* shared = ::yarvo::DynamicCast<cl_RootRef>(object);
  for (cl_Root*& entry : m_Singletons) {
    if (entry != object) continue;
    entry = nullptr;
    if (shared) shared->Release();
  }
}

}  // namespace yarvo::kernel
