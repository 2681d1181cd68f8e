// The background thread that loads the indoor scenes of rooms. One instance per process, made on
// first use; the library's ExitLib stops it. Holds only its life cycle so far; the scene
// requests grow in place.
#pragma once

#include <atomic>

#include "kernel/Thread.h"

namespace yarvo::orvelgameobjects {

class cl_RoomLoadWorkerThread : public kernel::cl_Thread {
 public:
  // Steps of 100 ms that Shutdown waits for the worker before it gives up on it.
  static int ms_iShutdownSteps;

  cl_RoomLoadWorkerThread() = default;
  ~cl_RoomLoadWorkerThread() override = default;
  char const* NameOfClass() const override { return "cl_RoomLoadWorkerThread"; }

  // The instance, made and started on first use; null when the thread cannot start.
  static cl_RoomLoadWorkerThread* GetInstance();
  // The instance or null, without making one.
  static cl_RoomLoadWorkerThread* PeekInstance() { return ms_pInstance; }
  // Asks the worker to end and waits for it, at most ms_iShutdownSteps steps, then deletes it.
  // A worker that does not end in time is left running (deleting it would pull its object away
  // from under it) and reported; false then. True also when there is no worker.
  static bool Shutdown();

  int Run() override;

 protected:
  // Makes `worker` the instance and starts it; false (and the worker deleted) when it cannot.
  static bool Start(cl_RoomLoadWorkerThread* worker);
  void SetFinished() { m_bFinished.store(true, std::memory_order_release); }

 private:
  std::atomic<bool> m_bFinished{false};  // set by the worker as its body returns

  static cl_RoomLoadWorkerThread* ms_pInstance;
};

}  // namespace yarvo::orvelgameobjects
