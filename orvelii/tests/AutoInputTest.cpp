// The random user on the device manager over the headless input layer: for one seed of this
// process's generator the events it queues, frame by frame; nothing without a mouse or a world;
// enabling and disabling; and the world's generator never moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeadlessDevices.h"
#include "OrvelWorldFixture.h"
#include "kernel/Core.h"
#include "orvelii/AutoInputController.h"
#include "playcore/GameEvent.h"
#include "playcore/Sprite.h"
#include "playcore/WindowManager.h"
#include "services/Random.h"
#include "shellkit/input/InputLibrary.h"

namespace autoinputtest {
namespace {

using namespace yarvo;
using orvelii::cl_AutoInputController;
using C = shellkit::cl_DeviceConstants;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// One delivered device event: 'p' pressed, 'r' released, 'm' moved; the axis's relative value and,
// for the pointer, where it now stands.
struct st_Seen {
  char m_Kind;
  int m_Class;
  int m_Relative;
  int m_Absolute;
  bool operator==(st_Seen const&) const = default;
};

std::ostream& operator<<(std::ostream& out, st_Seen const& seen) {
  return out << seen.m_Kind << " " << seen.m_Class << " " << seen.m_Relative << " "
             << seen.m_Absolute;
}

class cl_Seen : public shellkit::cl_DeviceInputEvent {
 public:
  void OnMovement(shellkit::cl_DeviceInput* input, shellkit::cl_Device*, bool, int, int) override {
    bool const pointer = input->GetInputClass() != C::DEVICEINPUT_ZAXIS;
    m_Events.push_back({'m', input->GetInputClass(), input->GetAxisData(),
                        pointer ? input->GetAbsoluteAxisData() : 0});
  }
  void OnButtonPressed(shellkit::cl_DeviceInput* input, shellkit::cl_Device*, bool, int,
                       int) override {
    m_Events.push_back({'p', input->GetInputClass(), 0, 0});
  }
  void OnButtonReleased(shellkit::cl_DeviceInput* input, shellkit::cl_Device*, bool, int,
                        int) override {
    m_Events.push_back({'r', input->GetInputClass(), 0, 0});
  }
  std::vector<st_Seen> m_Events;
};

class AutoInput : public worldtest::OrvelWorldFixture {
 protected:
  void SetUp() override {
    OrvelWorldFixture::SetUp();
    StartRenderer();
    ASSERT_TRUE(
        playcore::cl_WindowManager::GetInstance()->Init(kWidth, kHeight, m_pRenderer, false));
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld, "\\World"));
  }
  void TearDown() override {
    if (m_pMouse) m_pMouse->SetGlobalEvent(nullptr);
    // The modules go before the devices they hold, as in the game.
    if (m_spGame->GetModuleByName(cl_AutoInputController::kModuleName))
      m_spGame->DetachModule(cl_AutoInputController::kModuleName);
    m_Devices.Stop();
    auto* core = kernel::cl_Core::GetInstance();
    while (core->FindNode("\\World")) core->UnregisterNode("\\World");
    playcore::cl_WindowManager::ReleaseInstance();
    OrvelWorldFixture::TearDown();
  }
  void StartDevices() {
    ASSERT_TRUE(m_Devices.Start("auto input", kWidth, kHeight));
    m_pMouse = m_Devices.Get()->GetMouse();
    ASSERT_NE(m_pMouse, nullptr);
    ASSERT_TRUE(m_pMouse->SetGlobalEvent(&m_Seen));
    for (int axis : {C::DEVICEINPUT_XAXIS, C::DEVICEINPUT_YAXIS})
      m_pMouse->GetInputHandle(axis)->SetAbsoluteAxisData(0);
  }
  // The module attached and enabled as a test run's data does it.
  cl_AutoInputController& Attach() {
    m_spGame->AttachModule(cl_AutoInputController::kModuleName, "cl_AutoInputController");
    auto* module = ::yarvo::DynamicCast<cl_AutoInputController>(
        m_spGame->GetModuleByName(cl_AutoInputController::kModuleName));
    EXPECT_NE(module, nullptr);
    return *module;
  }
  // One simulation frame through the game, then the queue delivered; what the mouse reported.
  std::vector<st_Seen> Frame() {
    cl_SmartPointer<playcore::cl_PhysicsFrameEvent> frame =
        new playcore::cl_PhysicsFrameEvent(nullptr, 0.0f, 0.1f);
    m_spGame->DispatchEvent(*frame);
    m_spGame->Deliver();
    m_Seen.m_Events.clear();
    if (m_Devices.Get()) m_Devices.Get()->ForceEvents(shellkit::EN_DEVICE_ALLEVENTS);
    return m_Seen.m_Events;
  }
  bool AutoInputMode() {
    return m_Devices.Get() && m_Devices.Get()->GetInputLibrary()->GetAutoInputMode();
  }
  int CursorAlpha() {
    return playcore::cl_WindowManager::GetInstance()->GetInputCursor()->GetAlpha();
  }

  gametest_support::cl_HeadlessDevices m_Devices;
  shellkit::cl_Device* m_pMouse = nullptr;
  cl_Seen m_Seen;
};

TEST_F(AutoInput, OneSeedQueuesTheSameEventsFrameByFrame) {
  StartDevices();
  cl_AutoInputController& module = Attach();
  ASSERT_TRUE(m_spGame->EnableModule(cl_AutoInputController::kModuleName, 0));
  uint64_t const worldDraws = m_spWorld->GetRandom().GetState();
  services::cl_LocalRand::SetSeedForTests(27972);

  constexpr int X = C::DEVICEINPUT_XAXIS, Y = C::DEVICEINPUT_YAXIS, Z = C::DEVICEINPUT_ZAXIS;
  constexpr int L = C::DEVICEINPUT_LEFT_MOUSEBUTTON, R = C::DEVICEINPUT_RIGHT_MOUSEBUTTON;
  // The draws of seed 27972 read by the rules: a pointer axis moves on an odd draw to the next
  // draw modulo the screen size (its relative value is old minus new); the wheel turns at 19 of
  // 20; the left button acts at 8 or 9 of 10 (a press followed by a 9 of 10 is a double click);
  // the right button draws only in frames where the left did not act.
  std::vector<std::vector<st_Seen>> const table = {
      {{'m', X, -383, 383}, {'p', R, 0, 0}},
      {{'m', X, -537, 920},
       {'m', Y, -285, 285},
       {'p', L, 0, 0},
       {'r', L, 0, 0},
       {'p', L, 0, 0},
       {'r', L, 0, 0}},
      {{'m', Y, -361, 646}},
      {{'p', L, 0, 0}},  // held across frames, the right one too
      {},
      {{'m', X, 498, 422}, {'m', Y, 306, 340}},
      {{'m', X, -364, 786}, {'m', Z, -120, 0}, {'r', L, 0, 0}},
      {{'m', X, 149, 637}, {'m', Y, -206, 546}, {'m', Z, 120, 0}, {'r', R, 0, 0}},
  };
  bool const leftHeld[] = {false, false, false, true, true, true, false, false};
  bool const rightHeld[] = {true, true, true, true, true, true, true, false};
  for (size_t frame = 0; frame < table.size(); ++frame) {
    SCOPED_TRACE(::testing::Message() << "frame " << frame);
    EXPECT_EQ(Frame(), table[frame]);
    EXPECT_EQ(module.IsLeftHeld(), leftHeld[frame]);
    EXPECT_EQ(module.IsRightHeld(), rightHeld[frame]);
  }
  EXPECT_EQ(m_spWorld->GetRandom().GetState(), worldDraws);
  EXPECT_EQ(module.PhysicsFrame(0.0f, 0.1f), playcore::EVENT_NOT_HANDLED);
}

TEST_F(AutoInput, WithoutAMouseOrAWorldAFrameDrawsAndQueuesNothing) {
  // No devices: no mouse.
  {
    cl_AutoInputController& module = Attach();
    ASSERT_TRUE(m_spGame->EnableModule(cl_AutoInputController::kModuleName, 0));
    services::cl_LocalRand::SetSeedForTests(27972);
    EXPECT_EQ(module.PhysicsFrame(0.0f, 0.1f), playcore::EVENT_NOT_HANDLED);
    EXPECT_TRUE(Frame().empty());
    // The first draw of the seed is still to come.
    services::cl_LocalRand::SetSeedForTests(27972);
    int const first = services::cl_LocalRand::Rand();
    services::cl_LocalRand::SetSeedForTests(27972);
    module.PhysicsFrame(0.0f, 0.1f);
    EXPECT_EQ(services::cl_LocalRand::Rand(), first);
    m_spGame->DetachModule(cl_AutoInputController::kModuleName);
  }
  // A mouse but no world: made idle.
  StartDevices();
  kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
  cl_AutoInputController& module = Attach();
  ASSERT_TRUE(m_spGame->EnableModule(cl_AutoInputController::kModuleName, 0));
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(Frame().empty());
  EXPECT_EQ(module.PhysicsFrame(0.0f, 0.1f), playcore::EVENT_NOT_HANDLED);
}

TEST_F(AutoInput, EnablingSwitchesAutomaticInputAndTheCursorAndARefusalChangesNothing) {
  StartDevices();
  services::cl_LocalRand::SetSeedForTests(27972);
  // Never initialised: no game to enable it in.
  cl_SmartPointer<cl_AutoInputController> loose = new cl_AutoInputController();
  EXPECT_FALSE(loose->Enable(0));
  EXPECT_FALSE(AutoInputMode());
  EXPECT_FALSE(loose->IsEnabled());
  EXPECT_TRUE(Frame().empty());

  cl_AutoInputController& module = Attach();
  EXPECT_FALSE(module.Init(m_spGame));
  playcore::cl_WindowManager::GetInstance()->GetInputCursor()->SetAlpha(0, false);
  ASSERT_TRUE(m_spGame->EnableModule(cl_AutoInputController::kModuleName, 0));
  EXPECT_TRUE(AutoInputMode());
  EXPECT_EQ(CursorAlpha(), 255);
  EXPECT_FALSE(Frame().empty());

  EXPECT_TRUE(module.Disable());
  EXPECT_FALSE(AutoInputMode());
  EXPECT_EQ(CursorAlpha(), 0);
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(Frame().empty());
  EXPECT_TRUE(module.Exit());
  EXPECT_FALSE(module.Exit());
}

}  // namespace
}  // namespace autoinputtest
