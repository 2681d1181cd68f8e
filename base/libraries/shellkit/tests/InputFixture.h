// Shared fixture of the input tests: a headless window with the focus, a fresh input layer, the
// library chosen by a settings node, and a capture of the "input" log lines.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "input/Testing.h"
#include "kernel/Core.h"
#include "kernel/SingletonManager.h"
#include "kernel/SyncObjects.h"
#include "kernel/UnicodeString.h"
#include <atomic>
#include <mutex>
#include "os/Clock.h"
#include "services/Log.h"
#include "shellkit/input/DeviceManager.h"
#include "shellkit/input/InputLibrary.h"
#include "window/Testing.h"
#include "window/Window.h"

namespace input_test {

namespace sk = yarvo::shellkit;
namespace kernel = yarvo::kernel;
namespace window = yarvo::platform::window;
namespace layer = yarvo::platform::input;
using C = sk::cl_DeviceConstants;

struct st_Report {
  char m_What;  // 'p' pressed, 'r' released, 'm' movement
  int m_InputClass;
  int m_AxisData;
  bool m_PositionValid;
  int m_X, m_Y;
};

// Tells from another thread whether a lock is held (the kernel's locks wait without limit, so
// the probing thread may stay blocked until the holder lets go; Join collects it).
class cl_LockProbe {
 public:
  ~cl_LockProbe() { Join(); }
  // True when another thread cannot take the lock within a short while.
  bool IsHeld(kernel::i_SimpleSyncObject* lock) {
    auto taken = std::make_shared<std::atomic<bool>>(false);
    m_Threads.emplace_back([lock, taken] {
      lock->Lock();
      taken->store(true);
      lock->Unlock();
    });
    for (int i = 0; i < 20 && !taken->load(); ++i) yarvo::platform::os::SleepMs(1);
    return !taken->load();
  }
  // True when another thread takes the lock (waits up to a few seconds for it).
  bool IsFree(kernel::i_SimpleSyncObject* lock) {
    auto taken = std::make_shared<std::atomic<bool>>(false);
    m_Threads.emplace_back([lock, taken] {
      lock->Lock();
      taken->store(true);
      lock->Unlock();
    });
    for (int i = 0; i < 3000 && !taken->load(); ++i) yarvo::platform::os::SleepMs(1);
    return taken->load();
  }
  void Join() {
    for (auto& thread : m_Threads) thread.join();
    m_Threads.clear();
  }

 private:
  std::vector<std::thread> m_Threads;
};

// Records every notification it receives.
class cl_Recorder : public sk::cl_DeviceInputEvent {
 public:
  void OnMovement(sk::cl_DeviceInput* input, sk::cl_Device*, bool valid, int x, int y) override {
    Add('m', input, valid, x, y);
  }
  void OnButtonPressed(sk::cl_DeviceInput* input, sk::cl_Device*, bool valid, int x,
                       int y) override {
    Add('p', input, valid, x, y);
  }
  void OnButtonReleased(sk::cl_DeviceInput* input, sk::cl_Device*, bool valid, int x,
                        int y) override {
    Add('r', input, valid, x, y);
  }
  // How many reports have come in; safe while an event thread may still be adding one.
  size_t CountReports() {
    std::lock_guard<std::mutex> guard(m_Mutex);
    return m_Reports.size();
  }
  // Read the lists below only once the threads that report have stopped (or through the count).
  std::vector<st_Report> m_Reports;
  // Set by a test: whether the library's lock was held (seen from another thread) at a report.
  kernel::i_SimpleSyncObject* m_pProbe = nullptr;
  std::vector<bool> m_ProbeHeld;
  cl_LockProbe m_Probe;

 private:
  void Add(char what, sk::cl_DeviceInput* input, bool valid, int x, int y) {
    // The probe runs before the lists are locked: it may wait for the library's lock.
    bool held = m_pProbe && m_Probe.IsHeld(m_pProbe);
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_Reports.push_back({what, input->GetInputClass(), input->GetAxisData(), valid, x, y});
    if (m_pProbe) m_ProbeHeld.push_back(held);
  }
  std::mutex m_Mutex;  // event threads add reports while a test waits for them
};

class cl_LogCapture : public yarvo::services::i_LogModule {
 public:
  void Write(yarvo::services::st_LogRecord const& record) override {
    if (record.m_Channel == "input") m_Lines.push_back(record.m_Text);
  }
  int Count(std::string const& part) const {
    int n = 0;
    for (auto const& line : m_Lines) n += line.find(part) != std::string::npos;
    return n;
  }
  std::vector<std::string> m_Lines;
};

// -1: no settings node at all.
class InputFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    layer::testing::Reset();
    window::testing::Reset();
    setenv("ORVELII_HEADLESS", "1", 1);
    window::Start();
    uint32_t handle = 0;
    ASSERT_TRUE(window::CreateMainWindow("input", 800, 600, false, handle));
    yarvo::services::cl_LogSystem::GetInstance()->Attach(&m_Log);
  }
  void TearDown() override {
    if (sk::cl_DeviceManager* manager = sk::cl_DeviceManager::PeekInstance())
      kernel::cl_SingletonManager::GetInstance().ShutdownSingleton(manager);
    if (m_pSettings) kernel::cl_Core::GetInstance()->UnregisterNode(*m_pSettings);
    m_pSettings = nullptr;
    yarvo::services::cl_LogSystem::GetInstance()->Detach(&m_Log);
    layer::testing::Reset();
    window::testing::Reset();
    unsetenv("ORVELII_HEADLESS");
  }
  // Writes "UseDebugInput" of \Settings\GUI; `withValue` false leaves the node without it.
  void Settings(bool withValue, int value) {
    if (!m_pSettings) {
      m_pSettings = new kernel::cl_CoreNode;
      ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_pSettings, "\\Settings\\GUI"));
    }
    if (withValue) m_pSettings->SetValueInt("UseDebugInput", value);
  }
  // The layer learns of the focus from the window; create the library first.
  static void Focus(bool focus) {
    window::testing::Push({focus ? window::EN_MSG_SETFOCUS : window::EN_MSG_KILLFOCUS});
    window::PumpOnce();
  }
  // The manager, initialised as the game does it (dead zone 200).
  static sk::cl_DeviceManager* StartManager() {
    sk::cl_DeviceManager* manager = sk::cl_DeviceManager::GetInstance();
    sk::cl_DeviceInitSettings settings;
    settings.m_DeadZone = 200;
    EXPECT_TRUE(manager->Init(settings));
    return manager;
  }
  // Waits (bounded) until the queue holds `count` records, reading it under the library's lock.
  static bool WaitForQueue(sk::cl_DeviceManager* manager, int count) {
    for (int i = 0; i < 2000; ++i) {
      {
        kernel::cl_SingleLock lock(manager->GetInputLibrary()->GetCriticalSection(), true);
        if (manager->GetNumOfQueuedEvents() >= count) return true;
      }
      yarvo::platform::os::SleepMs(1);
    }
    return false;
  }

  kernel::cl_CoreNode* m_pSettings = nullptr;
  cl_LogCapture m_Log;
};

}  // namespace input_test
