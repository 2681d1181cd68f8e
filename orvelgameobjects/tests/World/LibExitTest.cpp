// The library's exit: the room-loading worker is stopped within a bounded wait.
#include <gtest/gtest.h>

#include <atomic>

#include "kernel/Core.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "orvelgameobjects/RoomLoadWorkerThread.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {
namespace {

// A worker busy with a scene that ends only when the test lets it.
std::atomic<bool> g_Release{false};
class cl_StubbornWorker : public cl_RoomLoadWorkerThread {
 public:
  static bool StartStubborn() { return Start(new cl_StubbornWorker()); }
  int Run() override {
    while (!g_Release.load()) Sleep(5);
    SetFinished();
    return -1;
  }
};

TEST(GameObjectsLibExit, WithoutWorkerReturnsAtOnceAndMakesNone) {
  ASSERT_EQ(cl_RoomLoadWorkerThread::PeekInstance(), nullptr);
  EXPECT_TRUE(ExitLib());
  EXPECT_EQ(cl_RoomLoadWorkerThread::PeekInstance(), nullptr);
}

TEST(GameObjectsLibExit, StopsTheRunningWorker) {
  ASSERT_NE(cl_RoomLoadWorkerThread::GetInstance(), nullptr);
  EXPECT_EQ(cl_RoomLoadWorkerThread::GetInstance(), cl_RoomLoadWorkerThread::PeekInstance());
  EXPECT_TRUE(ExitLib());
  EXPECT_EQ(cl_RoomLoadWorkerThread::PeekInstance(), nullptr);
}

// A worker that does not stop would hold the program's exit for ever; the wait gives up after
// its bound, says so and leaves the worker's object alone while it still runs.
TEST(GameObjectsLibExit, WaitForAStuckWorkerIsBounded) {
  int const steps = cl_RoomLoadWorkerThread::ms_iShutdownSteps;
  cl_RoomLoadWorkerThread::ms_iShutdownSteps = 2;
  g_Release = false;
  ASSERT_TRUE(cl_StubbornWorker::StartStubborn());
  services::cl_LogCapture log;
  EXPECT_TRUE(ExitLib());
  EXPECT_TRUE(log.Contains(services::EN_LOG_LEVEL_ERROR, "did not stop within 200 ms"));
  EXPECT_NE(cl_RoomLoadWorkerThread::PeekInstance(), nullptr);
  g_Release = true;
  EXPECT_TRUE(cl_RoomLoadWorkerThread::Shutdown());
  EXPECT_EQ(cl_RoomLoadWorkerThread::PeekInstance(), nullptr);
  cl_RoomLoadWorkerThread::ms_iShutdownSteps = steps;
}

}  // namespace
}  // namespace yarvo::orvelgameobjects
