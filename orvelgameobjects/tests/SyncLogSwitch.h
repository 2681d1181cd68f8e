// Switches the process's sync log on (emptied) and off (emptied again) around a test that reads
// the draws and entries the simulation writes.
#pragma once

#include "services/SyncLogger.h"

namespace synclogtest {

inline void Start() {
  yarvo::services::cl_SyncLogger::SetGlobalActive(true);
  yarvo::services::cl_SyncLogger::GetInstance()->Reset();
  yarvo::services::cl_SyncLogger::GetInstance()->SetActive(true);
}

inline void Stop() {
  yarvo::services::cl_SyncLogger::SetGlobalActive(false);
  yarvo::services::cl_SyncLogger::GetInstance()->SetActive(false);
  yarvo::services::cl_SyncLogger::GetInstance()->Reset();
}

}  // namespace synclogtest
