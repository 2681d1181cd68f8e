/*
 * Provides one shared node, made on first request and registered with the singleton manager, whose
 * map type is saved and loaded after the base node's data.
 */
#include "playcore/DualMap.h"

#include "kernel/SerializeStream.h"
#include "kernel/SingletonManager.h"
#include "kernel/WeakPointer.h"

namespace yarvo::playcore {

namespace {
cl_WeakPointer<cl_DualMap>& DualMapInstance() {
  static cl_WeakPointer<cl_DualMap> instance;
  return instance;
}
}  // namespace

cl_DualMap* cl_DualMap::GetInstance() {
  cl_WeakPointer<cl_DualMap>& instance = DualMapInstance();
  // The static pointer is weak and does not keep the object alive; after its destruction the next
  // call makes and registers a new one.
  if (!instance) {
    auto* made = new cl_DualMap();
    instance = made;
    kernel::cl_SingletonManager::GetInstance().RegisterSingleton(made);
  }
  return instance.Get();
}

bool cl_DualMap::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Save(stream)) return false;
  stream << m_MapType;
  return true;
}

bool cl_DualMap::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Load(stream)) return false;
  stream >> m_MapType;
  return true;
}

}  // namespace yarvo::playcore
