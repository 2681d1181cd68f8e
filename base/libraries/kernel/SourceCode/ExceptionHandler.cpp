#include "kernel/ExceptionHandler.h"

#include <new>
#include <string>

#include "kernel/FileName.h"
#include "os/CrashReport.h"
#include "os/Process.h"

namespace yarvo::kernel {

namespace {

namespace os = platform::os;

// The report beside the executable until InitLib names it: the program's path with its
// extension replaced by "RPT", or with ".RPT" added when it has no extension of three or more
// characters (Linux programs rarely have one, and the report must never be the program).
std::string DefaultReportFileName() {
  std::string path = os::GetExecutablePath();
  if (path.empty()) return path;
  if (FileExtension(path).size() >= 3) return std::string(StripExtension(path)) + ".RPT";
  return path + ".RPT";
}

class QuorvyExceptionReport : public i_ExceptionHandler {
 public:
  QuorvyExceptionReport() {
    os::InstallCrashHandler();
    os::SetCrashReportFileName(DefaultReportFileName().c_str());
    os::EnableCrashReportGlobals(true);
  }
  // The report stays installed: each handler object would restore the one installed before
  // it, which after the library's first object is always the report itself.
  ~QuorvyExceptionReport() override = default;

  char const* NameOfClass() const override { return "QuorvyExceptionReport"; }
  char const* NameOfBaseClass() const override { return "i_ExceptionHandler"; }

  void SetReportFileName(char const* name) override { os::SetCrashReportFileName(name); }
  void EnableGlobalVariables(bool enable) override { os::EnableCrashReportGlobals(enable); }
};

// Active from the moment the library loads.
QuorvyExceptionReport g_LoadTimeHandler;

i_ExceptionHandler* g_pLibraryHandler = nullptr;

}  // namespace

i_ExceptionHandler* i_ExceptionHandler::CreateExceptionHandler() {
  return new (std::nothrow) QuorvyExceptionReport();
}

void InstallLibraryExceptionHandler() {
  if (!g_pLibraryHandler) g_pLibraryHandler = i_ExceptionHandler::CreateExceptionHandler();
  if (!g_pLibraryHandler) return;
  g_pLibraryHandler->SetReportFileName("Callstack.log");
  g_pLibraryHandler->EnableGlobalVariables(true);
}

void RemoveLibraryExceptionHandler() {
  delete g_pLibraryHandler;
  g_pLibraryHandler = nullptr;
}

i_ExceptionHandler* GetLibraryExceptionHandler() { return g_pLibraryHandler; }

}  // namespace yarvo::kernel
