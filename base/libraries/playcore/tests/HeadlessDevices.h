// The device manager over the headless input layer and a virtual main window, for tests that
// read the mouse or queue device events. The manager, the layer and the window go again when the
// helper does, so that the next test starts from nothing.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "input/Testing.h"
#include "kernel/SingletonManager.h"
#include "shellkit/input/DeviceManager.h"
#include "window/Testing.h"
#include "window/Window.h"

namespace gametest_support {

class cl_HeadlessDevices {
 public:
  cl_HeadlessDevices() = default;
  cl_HeadlessDevices(cl_HeadlessDevices const&) = delete;
  cl_HeadlessDevices& operator=(cl_HeadlessDevices const&) = delete;
  ~cl_HeadlessDevices() { Stop(); }

  // False when the window or the devices do not start.
  bool Start(char const* title, int width, int height) {
    yarvo::platform::input::testing::Reset();
    yarvo::platform::window::testing::Reset();
    setenv("ORVELII_HEADLESS", "1", 1);
    yarvo::platform::window::Start();
    uint32_t handle = 0;
    if (!yarvo::platform::window::CreateMainWindow(title, width, height, false, handle))
      return false;
    m_pDevices = yarvo::shellkit::cl_DeviceManager::GetInstance();
    return m_pDevices->Init(yarvo::shellkit::cl_DeviceInitSettings());
  }
  void Stop() {
    if (m_pDevices) yarvo::kernel::cl_SingletonManager::GetInstance().ShutdownSingleton(m_pDevices);
    m_pDevices = nullptr;
    yarvo::platform::input::testing::Reset();
    yarvo::platform::window::testing::Reset();
    unsetenv("ORVELII_HEADLESS");
  }
  yarvo::shellkit::cl_DeviceManager* Get() const { return m_pDevices; }

 private:
  yarvo::shellkit::cl_DeviceManager* m_pDevices = nullptr;
};

}  // namespace gametest_support
