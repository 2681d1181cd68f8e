#include "services/Services.h"

#include <thread>

#include "kernel/Core.h"
#include "services/AIDNetwork.h"
#include "services/AIDTreeController.h"
#include "services/Database.h"
#include "services/FileSystem.h"
#include "services/Log.h"
#include "services/PerfLog.h"
#include "services/ResourceManager.h"

namespace yarvo::services {

namespace {
bool g_Initialised = false;
}

// The classes register themselves from static initialisers; starting the library shares the
// process's core and notes the main thread (the one whose scopes the performance logger
// records).
bool InitLib(kernel::cl_Core& core) {
  if (g_Initialised) return true;
  kernel::cl_Core::SetInstance(core);
  g_Initialised = true;
  cl_PerfLog::SetMainThread(std::this_thread::get_id());
  return true;
}

bool ExitLib() {
  cl_LogSystem::GetInstance()->Flush();
  cl_AIDTreeController::Shutdown();
  cl_AIDNetworkFactory::Destroy();
  cl_Database::DestroyInstance();
  cl_ResourceManager::DestroyInstance();
  cl_FileSystem::DestroyInstance();
  g_Initialised = false;
  return true;
}

}  // namespace yarvo::services
