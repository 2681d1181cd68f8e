// The room loading worker: the request cache the main thread asks and the thread body that loads
// the requested scenes into the 3D world.
#include "orvelgameobjects/RoomLoadWorkerThread.h"

#include <cstring>

#include "drawcore/Scene3D.h"
#include "drawcore/World3D.h"
#include "kernel/Core.h"
#include "kernel/PropertyHolder.h"
#include "kernel/SyncObjects.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

int cl_RoomLoadWorkerThread::ms_iShutdownSteps = 50;
std::atomic<int> cl_RoomLoadWorkerThread::ms_IdleSleepMs{500};
std::atomic<int> cl_RoomLoadWorkerThread::ms_ShutdownStepMs{100};
cl_RoomLoadWorkerThread* cl_RoomLoadWorkerThread::ms_pInstance = nullptr;

cl_RoomLoadWorkerThread::cl_RoomLoadWorkerThread()
    : m_pLock(kernel::cl_KernelObjectsFactory::CreateCriticalSection()) {}

cl_RoomLoadWorkerThread::~cl_RoomLoadWorkerThread() {
  // The thread has ended (Shutdown waited for it): nothing else touches the cache now.
  m_Requests.clear();
  m_spWorld3D = nullptr;
  kernel::cl_KernelObjectsFactory::DestroyCriticalSection(m_pLock);
}

cl_RoomLoadWorkerThread* cl_RoomLoadWorkerThread::GetInstance() {
  if (!ms_pInstance) Start(new cl_RoomLoadWorkerThread());
  return ms_pInstance;
}

bool cl_RoomLoadWorkerThread::Start(cl_RoomLoadWorkerThread* worker) {
  if (!worker || ms_pInstance || !worker->m_pLock) {
    delete worker;
    return false;
  }
  if (!worker->Create(false, 0)) {
    services::cl_LogSystem::GetInstance()->LogError(
        "@subsystem cl_RoomLoadWorkerThread: the thread cannot start");
    delete worker;
    return false;
  }
  ms_pInstance = worker;
  return true;
}

drawcore::i_Scene3D* cl_RoomLoadWorkerThread::GetScene(char const* name, bool& failed) {
  failed = false;
  if (!name) {
    failed = true;
    return nullptr;
  }
  auto* world = yarvo::DynamicCast<drawcore::i_World3D>(
      kernel::cl_Core::GetInstance()->FindNode("\\World3D", false));
  kernel::cl_SingleLock lock(m_pLock, true);
  m_spWorld3D = world;
  for (auto const& request : m_Requests) {
    if (std::strcmp(request->m_SceneName.GetBuffer() ? request->m_SceneName.GetBuffer() : "",
                    name) != 0)
      continue;
    failed = request->m_bFailed;
    return request->m_spScene;
  }
  auto request = std::make_unique<st_LoadRequest>();
  request->m_SceneName = name;
  m_Requests.push_back(std::move(request));
  m_bPending = true;
  return nullptr;
}

bool cl_RoomLoadWorkerThread::ServeRequests() {
  kernel::cl_SingleLock lock(m_pLock, true);
  bool served = false;
  bool unserved = false;
  // By position, the count read afresh: the list may grow while the lock is let go. A request
  // stays where it is, so the one in hand stays valid meanwhile.
  for (size_t i = 0; i < m_Requests.size() && !MustTerminate(); ++i) {
    st_LoadRequest* request = m_Requests[i].get();
    if (request->m_spScene || request->m_bFailed) continue;
    cl_SmartPointer<drawcore::i_World3D> world = m_spWorld3D;
    if (!world) {
      unserved = true;
      continue;
    }
    kernel::cl_PropertyHolder description;
    description.SetValueString("FileName", request->m_SceneName.GetBuffer());
    description.SetValueInt("LightMapBlend", 1);
    description.SetValueString("LightMap_0", "_FD.dds");
    description.SetValueString("LightMap_1", "_FN.dds");
    // Making a scene is slow, and a multiplayer game asks every frame: the lock is let go.
    lock.Unlock();
    cl_SmartPointer<drawcore::i_Scene3D> scene = world->CreateScene(description, 0, 0);
    if (scene) world->AddObject(scene);
    lock.Lock();
    if (!scene) {
      services::cl_LogSystem::GetInstance()->LogError("cl_Room : Unable to load scene %s",
                                                      request->m_SceneName.GetBuffer());
      request->m_bFailed = true;
    } else {
      request->m_spScene = scene;
    }
    served = true;
  }
  // Pending stays set while a request waits unserved (no 3D world yet), so that it is taken up
  // once the world is there; it is cleared in the same hold of the lock that found none, so a
  // request appended meanwhile is never left behind.
  for (size_t i = 0; i < m_Requests.size() && !unserved; ++i)
    unserved = !m_Requests[i]->m_spScene && !m_Requests[i]->m_bFailed;
  if (!unserved) m_bPending = false;
  return served;
}

int cl_RoomLoadWorkerThread::Run() {
  while (!MustTerminate()) {
    bool pending = false;
    {
      kernel::cl_SingleLock lock(m_pLock, true);
      pending = m_bPending;
    }
    // A pass that served nothing (the 3D world is missing) waits like an idle look.
    if (!pending || !ServeRequests()) {
      ++m_IdleLooks;
      Sleep(ms_IdleSleepMs.load());
    }
  }
  SetFinished();
  return -1;
}

void cl_RoomLoadWorkerThread::SetFinished() {
  kernel::cl_SingleLock lock(m_pLock, true);
  m_bFinished = true;
}

bool cl_RoomLoadWorkerThread::IsFinished() {
  kernel::cl_SingleLock lock(m_pLock, true);
  return m_bFinished;
}

int cl_RoomLoadWorkerThread::GetRequestCount() {
  kernel::cl_SingleLock lock(m_pLock, true);
  return static_cast<int>(m_Requests.size());
}

bool cl_RoomLoadWorkerThread::IsPending() {
  kernel::cl_SingleLock lock(m_pLock, true);
  return m_bPending;
}

bool cl_RoomLoadWorkerThread::Shutdown() {
  cl_RoomLoadWorkerThread* worker = ms_pInstance;
  if (!worker) return true;
  worker->Terminate();
  for (int step = 0; step < ms_iShutdownSteps && !worker->IsFinished(); ++step)
    Sleep(ms_ShutdownStepMs.load());
  if (!worker->IsFinished()) {
    services::cl_LogSystem::GetInstance()->LogError(
        "@subsystem cl_RoomLoadWorkerThread: the worker did not stop within %d ms; it is left "
        "running",
        ms_iShutdownSteps * ms_ShutdownStepMs.load());
    return false;
  }
  worker->Destroy();
  delete worker;
  ms_pInstance = nullptr;
  return true;
}

}  // namespace yarvo::orvelgameobjects
