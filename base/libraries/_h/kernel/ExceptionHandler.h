// The crash report of the process. From the moment the kernel library loads until the process
// ends, a fatal fault on any thread writes the text report (its name set here) and the dump
// "callstack.dmp" into the current directory and ends the process; the OS layer
// (os/CrashReport.h) does the writing. The kernel's InitLib names the report "Callstack.log".
#pragma once

#include "kernel/Root.h"

namespace yarvo::kernel {

class i_ExceptionHandler : public cl_Root {
 public:
  char const* NameOfClass() const override { return "i_ExceptionHandler"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // The text report's path (at most 259 bytes are kept), relative to the current directory at
  // the time of the crash. The setting is process-wide, shared by every handler object.
  virtual void SetReportFileName(char const* name) = 0;
  // Whether the report lists the faulting module's global variables.
  virtual void EnableGlobalVariables(bool enable) = 0;

  // A new handler; null when memory runs out.
  static i_ExceptionHandler* CreateExceptionHandler();
};

// The kernel's InitLib calls this (after cl_Core::SetInstance): the library's own handler with
// the report "Callstack.log" and the globals section on. A second call keeps the first handler.
void InstallLibraryExceptionHandler();
// The kernel's ExitLib calls this first: deletes that handler. The crash report stays active
// until the process ends.
void RemoveLibraryExceptionHandler();
// The handler made by InstallLibraryExceptionHandler, or null.
i_ExceptionHandler* GetLibraryExceptionHandler();

}  // namespace yarvo::kernel
