// Mouse and keyboard from window messages, and the virtual cursor.
#include "InputFixture.h"
#include "shellkit/Application.h"
#include "shellkit/input/WinDebugInput.h"

namespace input_test {
namespace {

// Feeds synthetic mouse and key messages through the layer's testing calls and checks what the
// debug input library makes of them. SetUp starts a device manager with the focus set, borrows its
// input library and makes one recorder the global event sink of both mouse and keyboard. A test
// then injects input, runs Frame to poll and deliver it, and reads the outcome from Take or from
// the library and device getters. Injected input shows up in the recorder only after a Frame, so
// the order inject, Frame, Take matters.
class WinDebugInputTest : public InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    m_pManager = StartManager();
    Focus(true);
    // The cast is unchecked, so the class name is asserted right after it, before a test relies on
    // the type.
    m_pLibrary = static_cast<sk::cl_WinDebugInput*>(m_pManager->GetInputLibrary());
    ASSERT_STREQ(m_pLibrary->NameOfClass(), "cl_WinDebugInput");
    m_pApplication = sk::i_Application::GetInstance();
    kernel::cl_Core::GetInstance()->RegisterNode(*m_pApplication, "\\Application");
    m_pApplication->SetActive(true);
    m_pManager->GetMouse()->SetGlobalEvent(&m_Recorder);
    m_pManager->GetKeyboard()->SetGlobalEvent(&m_Recorder);
  }
  void TearDown() override {
    // The node is unregistered while the application still exists; the singleton shutdown below
    // ends it, and the reference would then be stale.
    kernel::cl_Core::GetInstance()->UnregisterNode(*m_pApplication);
    m_pManager->GetMouse()->ReleaseGlobalEvent();
    InputFixture::TearDown();
    // The application this test made goes with it: a later start-up makes its own.
    kernel::cl_SingletonManager::GetInstance().ShutdownSingleton(m_pApplication);
    m_pApplication = nullptr;
  }
  // One frame: the poll, then the queue emptied.
  void Frame() {
    // Polling alone leaves the events queued; ForceEvents is what brings them to the recorder
    // within the same frame.
    m_pLibrary->PollAndNotifyDevice(nullptr);
    m_pManager->ForceEvents(sk::EN_DEVICE_ALLEVENTS);
  }
  // The reports since the last call, without the pointer's X and Y movement (every frame that
  // the pointer's delta changes reports one).
  std::vector<st_Report> Take() {
    std::vector<st_Report> reports;
    for (st_Report const& report : m_Recorder.m_Reports)
      if (report.m_InputClass != C::DEVICEINPUT_XAXIS &&
          report.m_InputClass != C::DEVICEINPUT_YAXIS)
        reports.push_back(report);
    // Clears the skipped X and Y reports as well, so the next call starts from nothing.
    m_Recorder.m_Reports.clear();
    return reports;
  }

  sk::cl_DeviceManager* m_pManager = nullptr;
  sk::cl_WinDebugInput* m_pLibrary = nullptr;
  sk::i_Application* m_pApplication = nullptr;
  cl_Recorder m_Recorder;
};

TEST_F(WinDebugInputTest, PressAndReleaseInOneFrameAreTwoReports) {
  // This frame and Take discard whatever start-up reported, so the count below covers only the
  // injected input.
  Frame();
  Take();
  layer::testing::MouseButton(0, true);
  layer::testing::MouseButton(0, false);
  layer::testing::Key(C::DEVICEINPUT_KEYBOARD_LSHIFT, true);
  layer::testing::Key(C::DEVICEINPUT_KEYBOARD_RSHIFT, true);
  Frame();
  std::vector<st_Report> reports = Take();
  // Four inputs give four reports in the order injected: button press, button release, left shift,
  // right shift. A poll that compared only start and end states would miss the click.
  ASSERT_EQ(reports.size(), 4u);
  EXPECT_EQ(reports[0].m_What, 'p');
  EXPECT_EQ(reports[0].m_InputClass, C::DEVICEINPUT_LEFT_MOUSEBUTTON);
  EXPECT_EQ(reports[1].m_What, 'r');
  // Left and right shift are two keys.
  EXPECT_EQ(reports[2].m_InputClass, C::DEVICEINPUT_KEYBOARD_LSHIFT);
  EXPECT_EQ(reports[3].m_InputClass, C::DEVICEINPUT_KEYBOARD_RSHIFT);
}

TEST_F(WinDebugInputTest, WheelNotchReadsAsItsDelta) {
  Frame();
  Take();
  for (int i = 0; i < 2; ++i) {
    layer::testing::Wheel(1);
    Frame();
    std::vector<st_Report> reports = Take();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].m_What, 'm');
    EXPECT_EQ(reports[0].m_InputClass, C::DEVICEINPUT_ZAXIS);
  }
  // Two notches in two frames still read 120, not 240: the axis holds the last frame's delta and
  // does not add up.
  EXPECT_EQ(m_pManager->GetMouse()->GetAxisByClass(C::DEVICEINPUT_ZAXIS)->GetAxisData(), 120);
}

TEST_F(WinDebugInputTest, ClampedCursorStaysInTheWindow) {
  m_pLibrary->SetMouseClamping(true);
  Frame();
  layer::testing::MouseMove(-5000, 0);
  Frame();
  int x = -1, y = -1;
  m_pLibrary->GetVirtualCursor(x, y);
  EXPECT_EQ(x, 0);
  m_pLibrary->GetMousePosition(x, y);
  EXPECT_EQ(x, 0);
  // A button reports the clamped position, not the pointer's.
  Take();
  layer::testing::MouseButton(1, true);
  Frame();
  std::vector<st_Report> reports = Take();
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().m_InputClass, C::DEVICEINPUT_RIGHT_MOUSEBUTTON);
  EXPECT_EQ(reports.back().m_X, 0);
  // The far edge is inclusive: a move of 100000 down stops at 600, not 599.
  layer::testing::MouseMove(0, 100000);
  Frame();
  m_pLibrary->GetVirtualCursor(x, y);
  EXPECT_EQ(y, 600);
}

TEST_F(WinDebugInputTest, LockedCursorKeepsItsPositionAndReportsDeltas) {
  Frame();
  m_pLibrary->LockMousePosition(true, 100, 50);
  int x = 0, y = 0;
  EXPECT_TRUE(m_pLibrary->GetMouseLock(x, y));
  // Polls once with the lock in place, so the next frame's deltas come from the 7, -3 move alone.
  Frame();
  layer::testing::MouseMove(7, -3);
  Frame();
  m_pLibrary->GetMousePosition(x, y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 50);
  EXPECT_EQ(m_pManager->GetMouse()->GetAxisByClass(C::DEVICEINPUT_XAXIS)->GetAxisData(), 7);
  EXPECT_EQ(m_pManager->GetMouse()->GetAxisByClass(C::DEVICEINPUT_YAXIS)->GetAxisData(), -3);
  // The -1 pair is not used as a position on unlocking: the real pointer is found at the locked x
  // of 100.
  m_pLibrary->LockMousePosition(false, -1, -1);
  layer::GetPointerPosition(x, y);
  EXPECT_EQ(x, 100);
}

// Every key maps to its own code; keys that type characters answer them.
TEST_F(WinDebugInputTest, KeyTableGivesEveryKeyItsOwnCode) {
  int const keys[] = {C::DEVICEINPUT_KEYBOARD_LSHIFT,   C::DEVICEINPUT_KEYBOARD_RSHIFT,
                      C::DEVICEINPUT_KEYBOARD_MINUS,    C::DEVICEINPUT_KEYBOARD_SUBTRACT,
                      C::DEVICEINPUT_KEYBOARD_LBRACKET, C::DEVICEINPUT_KEYBOARD_RBRACKET,
                      C::DEVICEINPUT_KEYBOARD_GRAVE,    C::DEVICEINPUT_KEYBOARD_APOSTROPHE,
                      C::DEVICEINPUT_KEYBOARD_DOWN,     C::DEVICEINPUT_KEYBOARD_NUMPAD0};
  std::vector<int> seen;
  for (int key : keys) {
    int offset = m_pLibrary->GetKeyOffset(key);
    EXPECT_GE(offset, 0) << key;
    // An offset seen before means two keys share a slot, as minus and the numpad's subtract would
    // if they were confused.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), offset), 0) << key;
    seen.push_back(offset);
  }
  EXPECT_EQ(m_pLibrary->GetUniCode(false, false, false, C::DEVICEINPUT_KEYBOARD_MINUS), '-');
  EXPECT_EQ(m_pLibrary->GetUniCode(false, false, false, C::DEVICEINPUT_KEYBOARD_LBRACKET), '[');
  EXPECT_EQ(m_pLibrary->GetUniCode(false, false, false, C::DEVICEINPUT_KEYBOARD_GRAVE), '`');
  EXPECT_EQ(m_pLibrary->GetUniCode(false, true, true, C::DEVICEINPUT_KEYBOARD_Q), '@');
  // A code with no character answers -1, which no real character can be mistaken for.
  EXPECT_EQ(m_pLibrary->GetUniCode(false, false, false, 300), -1);
}

// Losing the focus lets go of held keys; nothing stays pressed.
TEST_F(WinDebugInputTest, FocusLossReleasesHeldKeys) {
  layer::testing::Key(C::DEVICEINPUT_KEYBOARD_A, true);
  Frame();
  // Takes the press report away, so the single report expected after the focus loss can only be
  // the release.
  Take();
  Focus(false);
  Frame();
  std::vector<st_Report> reports = Take();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].m_What, 'r');
  EXPECT_FALSE(
      m_pManager->GetKeyboard()->GetKeyByClass(C::DEVICEINPUT_KEYBOARD_A)->GetButtonState());
}

TEST_F(WinDebugInputTest, NoThreadsNoForceFeedback) {
  EXPECT_EQ(m_pLibrary->GetCriticalSection(), nullptr);
  EXPECT_FALSE(m_pManager->GetMouse()->EnableBufferedAccess(true));
  EXPECT_FALSE(m_pManager->GetKeyboard()->EnableBufferedAccess(true));
  // Pausing effects reports success although starting them fails, so a true result here does not
  // mean force feedback exists.
  EXPECT_TRUE(m_pManager->GetMouse()->PauseFFEffects(true));
  EXPECT_FALSE(m_pManager->GetMouse()->StartAllFFEffects(1));
}

}  // namespace
}  // namespace input_test
