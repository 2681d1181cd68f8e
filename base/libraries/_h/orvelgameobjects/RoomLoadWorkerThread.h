// The background thread that loads the indoor scenes of rooms. One instance per process, made on
// first use; the library's ExitLib stops it. The main thread asks for a scene by file name; the
// worker loads each file once, registers the scene with the 3D world and keeps it in a cache
// that every room naming that file shares. One critical section guards the requests and flags.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "drawcore/RenderForward.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "kernel/Thread.h"

namespace yarvo::kernel {
class i_SimpleSyncObject;
}  // namespace yarvo::kernel

namespace yarvo::orvelgameobjects {

class cl_RoomLoadWorkerThread : public kernel::cl_Thread {
 public:
  // Steps of ms_ShutdownStepMs that Shutdown waits for the worker before it gives up on it.
  static int ms_iShutdownSteps;
  // The worker's look for new requests while idle, and Shutdown's step (500 and 100 ms; tests
  // shorten them).
  static std::atomic<int> ms_IdleSleepMs;
  static std::atomic<int> ms_ShutdownStepMs;

  // One scene file asked for: null scene and no failed mark until the worker served it.
  struct st_LoadRequest {
    kernel::cl_String m_SceneName;
    cl_SmartPointer<drawcore::i_Scene3D> m_spScene;
    bool m_bFailed = false;
  };

  cl_RoomLoadWorkerThread();
  ~cl_RoomLoadWorkerThread() override;
  char const* NameOfClass() const override { return "cl_RoomLoadWorkerThread"; }

  // The instance, made and started on first use; null when the thread cannot start.
  static cl_RoomLoadWorkerThread* GetInstance();
  // The instance or null, without making one.
  static cl_RoomLoadWorkerThread* PeekInstance() { return ms_pInstance; }
  // Asks the worker to end and waits for it, at most ms_iShutdownSteps steps, then deletes it
  // with its cache. A worker that does not end in time is left running (deleting it would pull
  // its object away from under it) and reported; false then. True also when there is no worker.
  static bool Shutdown();

  // Main thread: the scene of that file (null while not loaded); failed tells a file that could
  // not be loaded, for good. A new name becomes a request for the worker. The 3D world the worker
  // loads into ("\World3D") is taken here, on the main thread, which alone changes the core's
  // node tree.
  drawcore::i_Scene3D* GetScene(char const* name, bool& failed);
  int Run() override;

  // For observers: the number of requests so far and whether a request waits; the idle looks
  // begun so far (each a wait of ms_IdleSleepMs).
  int GetRequestCount();
  bool IsPending();
  int GetIdleLooks() const { return m_IdleLooks.load(); }

 protected:
  // Makes `worker` the instance and starts it; false (and the worker deleted) when it cannot.
  static bool Start(cl_RoomLoadWorkerThread* worker);
  void SetFinished();
  bool IsFinished();
  // One pass over the requests, holding the lock except while a scene is made; whether it
  // served any.
  bool ServeRequests();

 private:
  kernel::i_SimpleSyncObject* m_pLock = nullptr;  // owned; guards everything below
  bool m_bPending = false;
  bool m_bFinished = false;
  std::vector<std::unique_ptr<st_LoadRequest>> m_Requests;  // in order of first request
  cl_SmartPointer<drawcore::i_World3D> m_spWorld3D;         // as the main thread last found it
  std::atomic<int> m_IdleLooks{0};                          // not under the lock

  static cl_RoomLoadWorkerThread* ms_pInstance;
};

}  // namespace yarvo::orvelgameobjects
