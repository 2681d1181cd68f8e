// Events on 3D objects of the renderer, passed by name to the one listener registered for each
// object. A 3D sample registers its listener for the object it follows while attached. The
// manager is a singleton of the singleton manager; its calls may come from any thread.
#pragma once

#include <cstdarg>
#include <map>

#include "kernel/CoreNode.h"
#include "kernel/String.h"

namespace yarvo::kernel {
class i_SimpleSyncObject;
}

namespace yarvo::drawcore {

class i_Object3D;
class cl_FMod3DSample;

class i_EventListener3D : public cl_Root {
 public:
  char const* NameOfClass() const override { return "i_EventListener3D"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // Runs under the manager's lock: it must not call back into the manager. The further
  // arguments of the manager's Trigger arrive as a va_list.
  virtual void Trigger(kernel::cl_String const& /*event*/, i_Object3D const* /*object*/,
                       va_list /*arguments*/) {}
};

// The listener of a 3D sample; it does not react to events.
class cl_3DSoundObjectListener : public i_EventListener3D {
 public:
  static cl_Root* CreateInstance();
  static st_ObjectCreateStruct m_cs;
  st_ObjectCreateStruct* GetCreateStruct() const override { return &m_cs; }

  explicit cl_3DSoundObjectListener(cl_FMod3DSample* owner = nullptr) : m_pOwner(owner) {}
  cl_FMod3DSample* GetOwner() const { return m_pOwner; }

 private:
  cl_FMod3DSample* m_pOwner;  // not owned
};

class cl_EventManager3D : public cl_Root {
 public:
  static cl_EventManager3D* GetInstance();
  ~cl_EventManager3D() override;

  char const* NameOfClass() const override { return "cl_EventManager3D"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // Records the listener unless the object has one already (the earlier one stays). A null
  // object is a key like any other.
  void AddEventListener(i_Object3D const* object, i_EventListener3D const& listener);
  // Removes whatever listener the object has; the listener argument is not compared.
  void RemoveEventListener(i_Object3D const* object, i_EventListener3D const& listener);
  void Trigger(kernel::cl_String const& event, i_Object3D const* object, ...);

  // The listener recorded for the object, null when none.
  i_EventListener3D const* GetListener(i_Object3D const* object);

 private:
  cl_EventManager3D();
  cl_EventManager3D(cl_EventManager3D const&) = delete;
  cl_EventManager3D& operator=(cl_EventManager3D const&) = delete;

  kernel::i_SimpleSyncObject* m_pLock;  // owned
  std::map<i_Object3D const*, i_EventListener3D const*> m_Listeners;
  static cl_EventManager3D* instance;
};

}  // namespace yarvo::drawcore
