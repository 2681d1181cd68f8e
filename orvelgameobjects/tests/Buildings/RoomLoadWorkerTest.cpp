// The room loading worker: one load per file shared by every asker, failures remembered, idle
// looks, requests appended while it works, a missing 3D world, shutdown, and a lock that is let
// go while a scene is made. The 3D world is the stand-in renderer's, seen through a counting
// wrapper.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "ModuleFixture.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/World3D.h"
#include "kernel/Core.h"
#include "orvelgameobjects/RoomLoadWorkerThread.h"
#include "services/Log.h"

namespace roomworkertest {
namespace {

using namespace yarvo;
using yarvo::orvelgameobjects::cl_RoomLoadWorkerThread;
using Clock = std::chrono::steady_clock;

// The stand-in world, counting the scenes made from descriptions; a test may hold each making
// until it lets it go.
class cl_CountingWorld : public drawcore::i_World3D {
 public:
  explicit cl_CountingWorld(drawcore::i_World3D* inner) : m_spInner(inner) {}

  bool AddObject(kernel::cl_CoreNode* node) override {
    ++m_Registered;
    return m_spInner->AddObject(node);
  }
  bool RemoveScene(drawcore::i_Scene3D* scene) override { return m_spInner->RemoveScene(scene); }
  void Reserved03() override {}
  bool RemoveObject(drawcore::i_Object3D* object) override {
    return m_spInner->RemoveObject(object);
  }
  drawcore::i_Scene3D* CreateScene(kernel::cl_PropertyHolder const& description, int a,
                                   int b) override {
    ++m_Made;
    if (char const* name = description.GetValueString("FileName")) {
      std::lock_guard<std::mutex> lock(m_NamesLock);
      m_Names.push_back(name);
    }
    if (m_Hook) m_Hook();
    return m_spInner->CreateScene(description, a, b);
  }
  drawcore::i_Scene3D* LoadScene(char const* file, int a, int b) override {
    return m_spInner->LoadScene(file, a, b);
  }
  drawcore::i_Scene3D* GetCurrentScene() override { return m_spInner->GetCurrentScene(); }
  drawcore::i_Object3D* CreateObject(kernel::cl_PropertyHolder const& description) override {
    return m_spInner->CreateObject(description);
  }
  drawcore::i_Object3D* LoadModel(char const* file) override { return m_spInner->LoadModel(file); }
  void InitPhysics() override {}
  void Reserved11() override {}

  std::atomic<int> m_Made{0};
  std::atomic<int> m_Registered{0};
  std::mutex m_NamesLock;
  std::vector<std::string> m_Names;
  std::function<void()> m_Hook;  // set before the first request, run on the worker

 private:
  cl_SmartPointer<drawcore::i_World3D> m_spInner;
};

class RoomLoadWorker : public moduletest::ModuleFixture {
 protected:
  void SetUp() override {
    ModuleFixture::SetUp();
    ASSERT_EQ(cl_RoomLoadWorkerThread::PeekInstance(), nullptr);
    cl_RoomLoadWorkerThread::ms_IdleSleepMs = 50;
    // Short steps, and room for a busy machine to wake the worker from its longest idle look.
    cl_RoomLoadWorkerThread::ms_ShutdownStepMs = 10;
    cl_RoomLoadWorkerThread::ms_iShutdownSteps = 500;
    StartRenderer();
    m_spWorld3D = new cl_CountingWorld(m_pRenderer->CreateWorld(nullptr));
  }
  void TearDown() override {
    EXPECT_TRUE(cl_RoomLoadWorkerThread::Shutdown());
    cl_RoomLoadWorkerThread::ms_IdleSleepMs = 500;
    cl_RoomLoadWorkerThread::ms_ShutdownStepMs = 100;
    cl_RoomLoadWorkerThread::ms_iShutdownSteps = 50;
    if (m_bRegistered) kernel::cl_Core::GetInstance()->UnregisterNode(*m_spWorld3D);
    m_spWorld3D = nullptr;
    ModuleFixture::TearDown();
  }

  void RegisterWorld() {
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld3D, "\\World3D"));
    m_bRegistered = true;
  }
  // A scene file "<name>.scene.json" under the data root with one object.
  void WriteScene(std::string const& name) {
    std::filesystem::path const file = m_Root / "data" / (name + ".scene.json");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << R"({"objects": [{"name": "static"}]})";
  }
  // Asks until the worker answered or `limit` passed; the answer.
  drawcore::i_Scene3D* AskUntilAnswered(char const* name, bool& failed,
                                        std::chrono::milliseconds limit) {
    cl_RoomLoadWorkerThread* worker = cl_RoomLoadWorkerThread::GetInstance();
    Clock::time_point const end = Clock::now() + limit;
    for (;;) {
      drawcore::i_Scene3D* scene = worker->GetScene(name, failed);
      if (scene || failed || Clock::now() > end) return scene;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  cl_SmartPointer<cl_CountingWorld> m_spWorld3D;
  bool m_bRegistered = false;
};

TEST_F(RoomLoadWorker, RoomsAskingForOneFileShareOneLoadAndOneScene) {
  WriteScene("Scenes/hall");
  RegisterWorld();
  bool failed = true;
  cl_RoomLoadWorkerThread* worker = cl_RoomLoadWorkerThread::GetInstance();
  ASSERT_NE(worker, nullptr);
  EXPECT_EQ(worker->GetScene("Scenes/hall.nif", failed), nullptr);  // a new request
  EXPECT_FALSE(failed);
  drawcore::i_Scene3D* first = AskUntilAnswered("Scenes/hall.nif", failed, std::chrono::seconds(5));
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(failed);
  drawcore::i_Scene3D* second = worker->GetScene("Scenes/hall.nif", failed);
  EXPECT_EQ(second, first);
  EXPECT_EQ(m_spWorld3D->m_Made.load(), 1);
  EXPECT_EQ(m_spWorld3D->m_Registered.load(), 1);
  EXPECT_EQ(worker->GetRequestCount(), 1);
  // Made from the file through "FileName", with the light maps.
  EXPECT_NE(first->FindObject("static"), nullptr);
  int blend = 0;
  EXPECT_TRUE(first->GetValueInt("LightMapBlend", blend));
  EXPECT_EQ(blend, 1);
  EXPECT_STREQ(first->GetValueString("LightMap_0"), "_FD.dds");
  EXPECT_STREQ(first->GetValueString("LightMap_1"), "_FN.dds");
}

TEST_F(RoomLoadWorker, AFailedFileIsLoggedOnceAndAnswersFailedEverAfter) {
  RegisterWorld();
  services::cl_LogCapture log;
  bool failed = false;
  EXPECT_EQ(AskUntilAnswered("Scenes/none.nif", failed, std::chrono::seconds(5)), nullptr);
  EXPECT_TRUE(failed);
  for (int i = 0; i < 3; ++i) {
    failed = false;
    EXPECT_EQ(cl_RoomLoadWorkerThread::GetInstance()->GetScene("Scenes/none.nif", failed), nullptr);
    EXPECT_TRUE(failed);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(150));  // three idle looks
  int lines = 0;
  for (auto const& record : log.GetRecords())
    if (record.m_Text.find("cl_Room : Unable to load scene Scenes/none.nif") != std::string::npos)
      ++lines;
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(m_spWorld3D->m_Made.load(), 1);
  EXPECT_FALSE(cl_RoomLoadWorkerThread::GetInstance()->IsPending());
}

TEST_F(RoomLoadWorker, ARequestMadeWhileTheWorkerSleepsIsServedWithinOneIdlePeriod) {
  cl_RoomLoadWorkerThread::ms_IdleSleepMs = 300;
  WriteScene("Scenes/late");
  RegisterWorld();
  cl_RoomLoadWorkerThread* worker = cl_RoomLoadWorkerThread::GetInstance();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the worker is asleep
  int const looks = worker->GetIdleLooks();
  bool failed = false;
  drawcore::i_Scene3D* scene =
      AskUntilAnswered("Scenes/late.nif", failed, std::chrono::seconds(30));
  ASSERT_NE(scene, nullptr);
  // Served as the look it was asleep in ended: at most the next look has begun since, counted in
  // looks rather than timed, so that a busy machine does not fail it.
  EXPECT_LE(worker->GetIdleLooks() - looks, 1);
  EXPECT_FALSE(worker->IsPending());
}

TEST_F(RoomLoadWorker, RequestsAppendedWhileItWorksAreAllServedOnce) {
  WriteScene("Scenes/shared");
  RegisterWorld();
  // Each making takes a moment, so the main thread keeps appending during the passes.
  m_spWorld3D->m_Hook = [] { std::this_thread::sleep_for(std::chrono::microseconds(300)); };
  cl_RoomLoadWorkerThread* worker = cl_RoomLoadWorkerThread::GetInstance();
  constexpr int kFiles = 120;
  bool failed = false;
  for (int i = 0; i < kFiles; ++i) {
    std::string const name = "Scenes/missing" + std::to_string(i) + ".nif";
    worker->GetScene(name.c_str(), failed);
    worker->GetScene("Scenes/shared.nif", failed);
    if (i % 8 == 0) std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  Clock::time_point const end = Clock::now() + std::chrono::seconds(20);
  int answered = 0;
  while (Clock::now() < end) {
    answered = 0;
    for (int i = 0; i < kFiles; ++i) {
      std::string const name = "Scenes/missing" + std::to_string(i) + ".nif";
      worker->GetScene(name.c_str(), failed);
      if (failed) ++answered;
    }
    if (answered == kFiles) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(answered, kFiles);
  EXPECT_NE(AskUntilAnswered("Scenes/shared.nif", failed, std::chrono::seconds(5)), nullptr);
  EXPECT_EQ(worker->GetRequestCount(), kFiles + 1);
  EXPECT_EQ(m_spWorld3D->m_Made.load(), kFiles + 1);  // every file once
  std::lock_guard<std::mutex> lock(m_spWorld3D->m_NamesLock);
  std::sort(m_spWorld3D->m_Names.begin(), m_spWorld3D->m_Names.end());
  EXPECT_EQ(std::adjacent_find(m_spWorld3D->m_Names.begin(), m_spWorld3D->m_Names.end()),
            m_spWorld3D->m_Names.end());
}

TEST_F(RoomLoadWorker, ARequestMadeWithoutThe3DWorldIsServedOnceTheWorldExists) {
  WriteScene("Scenes/early");
  cl_RoomLoadWorkerThread* worker = cl_RoomLoadWorkerThread::GetInstance();
  bool failed = true;
  EXPECT_EQ(worker->GetScene("Scenes/early.nif", failed), nullptr);
  EXPECT_FALSE(failed);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // several looks without a world
  EXPECT_EQ(worker->GetScene("Scenes/early.nif", failed), nullptr);
  EXPECT_FALSE(failed);
  // Still waiting, not dropped.
  EXPECT_TRUE(worker->IsPending());
  EXPECT_EQ(m_spWorld3D->m_Made.load(), 0);
  RegisterWorld();
  EXPECT_NE(AskUntilAnswered("Scenes/early.nif", failed, std::chrono::seconds(5)), nullptr);
  EXPECT_FALSE(failed);
}

TEST_F(RoomLoadWorker, ShutdownWithoutInstanceDoesNothingAndWithOneJoinsIt) {
  EXPECT_TRUE(cl_RoomLoadWorkerThread::Shutdown());
  EXPECT_EQ(cl_RoomLoadWorkerThread::PeekInstance(), nullptr);
  WriteScene("Scenes/hall");
  RegisterWorld();
  bool failed = false;
  ASSERT_NE(AskUntilAnswered("Scenes/hall.nif", failed, std::chrono::seconds(5)), nullptr);
  EXPECT_TRUE(cl_RoomLoadWorkerThread::Shutdown());
  EXPECT_EQ(cl_RoomLoadWorkerThread::PeekInstance(), nullptr);
  // A new instance starts with an empty cache.
  EXPECT_EQ(cl_RoomLoadWorkerThread::GetInstance()->GetRequestCount(), 0);
}

// While the worker makes a scene, the main thread asks for another: it must get its answer at
// once. A worker holding the lock meanwhile would keep the main thread waiting until the making
// gave up.
TEST_F(RoomLoadWorker, TheLockIsLetGoWhileASceneIsMade) {
  WriteScene("Scenes/slow");
  RegisterWorld();
  // Shared with the hook, which the worker runs again for the second file: that making may
  // come after the test's body has returned.
  struct st_Gate {
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    bool m_bMaking = false, m_bAnswered = false, m_bAnsweredInTime = false;
  };
  auto gate = std::make_shared<st_Gate>();
  m_spWorld3D->m_Hook = [gate] {
    std::unique_lock<std::mutex> lock(gate->m_Lock);
    if (gate->m_bMaking) return;  // only the first making waits
    gate->m_bMaking = true;
    gate->m_Changed.notify_all();
    gate->m_bAnsweredInTime =
        gate->m_Changed.wait_for(lock, std::chrono::seconds(3), [&] { return gate->m_bAnswered; });
  };
  cl_RoomLoadWorkerThread* worker = cl_RoomLoadWorkerThread::GetInstance();
  bool failed = false;
  worker->GetScene("Scenes/slow.nif", failed);
  {
    std::unique_lock<std::mutex> lock(gate->m_Lock);
    ASSERT_TRUE(
        gate->m_Changed.wait_for(lock, std::chrono::seconds(5), [&] { return gate->m_bMaking; }));
  }
  worker->GetScene("Scenes/other.nif", failed);  // needs the lock
  {
    std::lock_guard<std::mutex> lock(gate->m_Lock);
    gate->m_bAnswered = true;
  }
  gate->m_Changed.notify_all();
  EXPECT_NE(AskUntilAnswered("Scenes/slow.nif", failed, std::chrono::seconds(5)), nullptr);
  // The request made during the making is served too (the file is missing: failed).
  EXPECT_EQ(AskUntilAnswered("Scenes/other.nif", failed, std::chrono::seconds(5)), nullptr);
  EXPECT_TRUE(failed);
  std::lock_guard<std::mutex> lock(gate->m_Lock);
  EXPECT_TRUE(gate->m_bAnsweredInTime);
}

}  // namespace
}  // namespace roomworkertest
