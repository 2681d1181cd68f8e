#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "kernel/ExceptionHandler.h"
#include "kernel/Kernel.h"
#include "os/CrashReport.h"

using namespace yarvo;
using namespace yarvo::kernel;
namespace os = yarvo::platform::os;

// ExitLib empties the class registry for the whole process, so the entry runs in a child.
TEST(KernelLibrary, InitLibSharesTheCoreAndExitLibCleansUp) {
  EXPECT_EXIT(
      {
        cl_Core* given = new cl_Core();
        cl_Core* other = new cl_Core();  // a newer core becomes the instance by itself
        bool ok = cl_Core::PeekInstance() == other;
        ok = ok && InitLib(*given);
        ok = ok && cl_Core::GetInstance() == given;
        ok = ok && GetLibraryExceptionHandler() != nullptr;
        ok = ok && std::strcmp(os::GetCrashReportFileName(), "Callstack.log") == 0;
        ok = ok && os::GetCrashReportGlobals();
        ok = ok && cl_ClassRegistrar::IsRegistered("cl_CoreNode");
        ok = ok && ExitLib();
        ok = ok && GetLibraryExceptionHandler() == nullptr;
        ok = ok && os::IsCrashHandlerInstalled();
        ok = ok && !cl_ClassRegistrar::IsRegistered("cl_CoreNode");
        ok = ok && ExitLib();  // a second call finds nothing to do
        std::_Exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}
