// Keeps the process-wide objects of every library (the core, the memory dump, the frame timer,
// the script, sound and GUI managers) and destroys them at shut-down, newest first.
#pragma once

#include "kernel/Root.h"
#include "kernel/Stack.h"

namespace yarvo::kernel {

class cl_SingletonManager : public cl_Root {
 public:
  // Built on first use; its destruction at process exit shuts down what is left.
  static cl_SingletonManager& GetInstance();

  ~cl_SingletonManager() override;
  char const* NameOfClass() const override { return "cl_SingletonManager"; }

  // A cl_RootRef gets one reference, held by the manager. A null object is ignored.
  void RegisterSingleton(cl_Root* object);
  // Destroys the entries newest first: a cl_RootRef is released, any other object deleted.
  void ShutDown();
  // Lets a library end one singleton early: every entry holding it is emptied and a cl_RootRef
  // released once per entry; any other object is only detached, not deleted.
  void ShutdownSingleton(cl_Root* object);

 protected:
  cl_SingletonManager() = default;
  cl_SingletonManager(cl_SingletonManager const&) = delete;
  cl_SingletonManager& operator=(cl_SingletonManager const&) = delete;

 private:
  cl_Stack<cl_Root*> m_Singletons;
};

}  // namespace yarvo::kernel
