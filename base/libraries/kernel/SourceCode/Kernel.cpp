/*
 * Starts and stops the library: ExitLib removes the exception handler first, then cleans up the
 * class registrar.
 */
#include "kernel/Kernel.h"

#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "kernel/ExceptionHandler.h"

namespace yarvo::kernel {

bool InitLib(cl_Core& core) {
  cl_Core::SetInstance(core);
  InstallLibraryExceptionHandler();
  return true;
}

bool ExitLib() {
  RemoveLibraryExceptionHandler();
  cl_ClassRegistrar::CleanUp();
  return true;
}

}  // namespace yarvo::kernel
