// Devices in poll mode (the mouse and gamepads) are read by the frame timer: each registers a
// callback at the manager's poll interval, and every due Update of the timer polls the device
// and delivers what changed. The clock is the OS layer's test clock, so the timer moves only when
// a test steps it.
#include "InputFixture.h"
#include "kernel/Timer.h"
#include "os/Testing.h"

namespace input_test {
namespace {

namespace os = yarvo::platform::os;

class InputPollTest : public InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    os::testing::SetClock(int64_t{1000} * 1000000000);
    m_pTimer = kernel::cl_Timer::GetInstance();
    m_pTimer->Init();
    m_pTimer->Update();
  }
  void TearDown() override {
    InputFixture::TearDown();
    // The devices are gone: a later Update must not call their callbacks.
    Step(100);
    os::testing::UseRealClock();
  }
  // Starts the manager with the given poll interval and the game's dead zone.
  static sk::cl_DeviceManager* StartPolling(int interval) {
    sk::cl_DeviceManager* manager = sk::cl_DeviceManager::GetInstance();
    sk::cl_DeviceInitSettings settings;
    settings.m_DeadZone = 200;
    settings.m_PollInterval = interval;
    EXPECT_TRUE(manager->Init(settings));
    return manager;
  }
  void Step(int milliseconds) {
    os::testing::StepClock(int64_t{milliseconds} * 1000000);
    m_pTimer->Update();
  }

  // The mouse is read only when its interval has passed, under its own lock that every poll
  // gives back; suspending stops the reads, starting resumes them, and once the devices are gone
  // the timer calls nothing of theirs.
  void PollMouse(int library) {
    Settings(true, library);
    sk::cl_DeviceManager* manager = StartPolling(25);
    Focus(true);
    sk::cl_Device* mouse = manager->GetMouse();
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ(mouse->GetNotifyMode(), C::INIT_NOTIFYMODE_POLL);
    mouse->SetBufferEventsState(false);
    cl_Recorder recorder;
    ASSERT_TRUE(mouse->SetGlobalEvent(&recorder));

    layer::testing::MouseButton(0, true);
    Step(24);
    EXPECT_TRUE(recorder.m_Reports.empty());
    Step(1);
    ASSERT_EQ(recorder.m_Reports.size(), 1u);
    EXPECT_EQ(recorder.m_Reports[0].m_What, 'p');
    EXPECT_EQ(recorder.m_Reports[0].m_InputClass, C::DEVICEINPUT_LEFT_MOUSEBUTTON);
    if (kernel::i_SimpleSyncObject* lock = mouse->GetCriticalSection()) {
      cl_LockProbe probe;
      EXPECT_TRUE(probe.IsFree(lock));
    }

    EXPECT_TRUE(mouse->SuspendEventHandling());
    layer::testing::MouseButton(0, false);
    Step(100);
    EXPECT_EQ(recorder.m_Reports.size(), 1u);
    EXPECT_TRUE(mouse->StartEventHandling());
    Step(25);
    ASSERT_EQ(recorder.m_Reports.size(), 2u);
    EXPECT_EQ(recorder.m_Reports[1].m_What, 'r');

    kernel::cl_SingletonManager::GetInstance().ShutdownSingleton(manager);
    Step(100);
    EXPECT_EQ(recorder.m_Reports.size(), 2u);
  }

  kernel::cl_Timer* m_pTimer = nullptr;
};

TEST_F(InputPollTest, TimerPollsTheMouseOfTheDeviceLibrary) { PollMouse(0); }
TEST_F(InputPollTest, TimerPollsTheMouseOfTheWindowMessageLibrary) { PollMouse(1); }

// A gamepad's buffered records are read on the timer: each input takes the value and the time of
// its record, axes through the dead zone, and the buttons and points of view by their offsets.
TEST_F(InputPollTest, TimerReadsAGamepadsRecordsWithTheirTimes) {
  Settings(true, 0);
  uint32_t id = layer::testing::AddGamepad(6, 4, 1, false);
  sk::cl_DeviceManager* manager = StartPolling(10);
  Focus(true);
  sk::cl_Device* pad = manager->GetJoystickByNumber(0);
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->GetNotifyMode(), C::INIT_NOTIFYMODE_POLL);
  ASSERT_TRUE(pad->HasBufferedMode());
  pad->SetBufferEventsState(false);
  cl_Recorder recorder;
  ASSERT_TRUE(pad->SetGlobalEvent(&recorder));

  sk::cl_DeviceInput* x = pad->GetAxisByClass(C::DEVICEINPUT_XAXIS);
  sk::cl_DeviceInput* y = pad->GetAxisByClass(C::DEVICEINPUT_YAXIS);
  sk::cl_DeviceInput* pov = pad->GetAxisByClass(C::DEVICEINPUT_POV);
  sk::cl_DeviceInput* button = pad->GetButtonByNumber(3, 0);
  ASSERT_TRUE(x && y && pov && button);

  layer::testing::SetAxis(id, 0, 32767);
  layer::testing::SetButton(id, 3, true);
  Step(4);
  layer::testing::SetAxis(id, 1, 6000);  // inside the dead zone of 200 on +-1000
  layer::testing::SetHat(id, 0, 27000);
  Step(5);
  EXPECT_TRUE(recorder.m_Reports.empty());
  Step(1);
  // X at full deflection, Y inside the dead zone (no change, no report), the point of view in
  // degrees, the button pressed.
  ASSERT_EQ(recorder.m_Reports.size(), 3u);
  EXPECT_EQ(recorder.m_Reports[0].m_What, 'm');
  EXPECT_EQ(recorder.m_Reports[0].m_InputClass, C::DEVICEINPUT_XAXIS);
  EXPECT_EQ(recorder.m_Reports[0].m_AxisData, 1000);
  EXPECT_EQ(recorder.m_Reports[1].m_What, 'm');
  EXPECT_EQ(recorder.m_Reports[1].m_InputClass, C::DEVICEINPUT_POV);
  EXPECT_EQ(recorder.m_Reports[1].m_AxisData, 270);
  EXPECT_EQ(recorder.m_Reports[2].m_What, 'p');
  EXPECT_EQ(recorder.m_Reports[2].m_InputClass, C::DEVICEINPUT_BUTTON);
  EXPECT_TRUE(button->GetButtonState());
  // Record times are the process clock in ms: the later changes lie 4 ms after the first.
  EXPECT_NEAR(pov->GetTimestamp() - x->GetTimestamp(), 0.004f, 0.0005f);
  EXPECT_FLOAT_EQ(button->GetTimestamp(), x->GetTimestamp());
  cl_LockProbe probe;
  EXPECT_TRUE(probe.IsFree(pad->GetCriticalSection()));

  // A gamepad that went away fails its poll and still gives its lock back.
  ASSERT_TRUE(layer::testing::RemoveDevice(id));
  Step(10);
  EXPECT_TRUE(probe.IsFree(pad->GetCriticalSection()));
}

}  // namespace
}  // namespace input_test
