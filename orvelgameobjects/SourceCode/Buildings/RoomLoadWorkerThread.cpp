#include "orvelgameobjects/RoomLoadWorkerThread.h"

#include "services/Log.h"

namespace yarvo::orvelgameobjects {

int cl_RoomLoadWorkerThread::ms_iShutdownSteps = 50;
cl_RoomLoadWorkerThread* cl_RoomLoadWorkerThread::ms_pInstance = nullptr;

namespace {
constexpr int kIdleSleepMs = 500;
constexpr int kShutdownStepMs = 100;
}  // namespace

cl_RoomLoadWorkerThread* cl_RoomLoadWorkerThread::GetInstance() {
  if (!ms_pInstance) Start(new cl_RoomLoadWorkerThread());
  return ms_pInstance;
}

bool cl_RoomLoadWorkerThread::Start(cl_RoomLoadWorkerThread* worker) {
  if (!worker || ms_pInstance) {
    delete worker;
    return false;
  }
  if (!worker->Create(false, 0)) {
    services::cl_LogSystem::GetInstance()->LogError("@subsystem cl_RoomLoadWorkerThread: the thread cannot start");
    delete worker;
    return false;
  }
  ms_pInstance = worker;
  return true;
}

int cl_RoomLoadWorkerThread::Run() {
  while (!MustTerminate()) Sleep(kIdleSleepMs);
  SetFinished();
  return -1;
}

bool cl_RoomLoadWorkerThread::Shutdown() {
  cl_RoomLoadWorkerThread* worker = ms_pInstance;
  if (!worker) return true;
  worker->Terminate();
  for (int step = 0; step < ms_iShutdownSteps && !worker->m_bFinished.load(std::memory_order_acquire); ++step) {
    Sleep(kShutdownStepMs);
  }
  if (!worker->m_bFinished.load(std::memory_order_acquire)) {
    services::cl_LogSystem::GetInstance()->LogError(
        "@subsystem cl_RoomLoadWorkerThread: the worker did not stop within %d ms; it is left running",
        ms_iShutdownSteps * kShutdownStepMs);
    return false;
  }
  worker->Destroy();
  delete worker;
  ms_pInstance = nullptr;
  return true;
}

}  // namespace yarvo::orvelgameobjects
