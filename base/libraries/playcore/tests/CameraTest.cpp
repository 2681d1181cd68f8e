// The camera controller and the free mode on the stand-in renderer's main camera, with frame times
// from the OS layer's test clock.
#include <cmath>

#include "HeadlessDevices.h"
#include "ModuleFixture.h"
#include "input/Testing.h"
#include "kernel/SingletonManager.h"
#include "os/Testing.h"
#include "shellkit/input/DeviceManager.h"
#include "window/Testing.h"
#include "window/Window.h"
#include "playcore/CameraCtrl.h"
#include "playcore/CameraMode.h"

namespace moduletest {
namespace {

namespace os = platform::os;

// Gives tests the controller's protected state.
class cl_TestCameraCtrl : public cl_CameraCtrl {
 public:
  using cl_CameraCtrl::m_bBorderScrolling;
  using cl_CameraCtrl::m_bFullScreen;
  using cl_CameraCtrl::m_iBorderLeft;
  // Puts the cursor where a test wants it without a mouse device; Collect() then decides about
  // border scrolling from that position.
  void SetCursor(float x, float y) { m_fCursorX = x, m_fCursorY = y; }
  void Collect() { CollectMovementData(); }
};

// A controller with a free mode, attached to the game as a module and driven by hand. Tests press
// keys with Action(), advance time with Frame() and then compare the mode's eye with the position
// the renderer's camera really has.
class CameraTest : public ModuleFixture {
 protected:
  // The order matters. The renderer starts first so that there is a main camera, and the test
  // clock is set before the controller exists, so that time it reads is already test time.
  void SetUp() override {
    ModuleFixture::SetUp();
    StartRenderer();
    // 5000 seconds in nanoseconds is 5 * 10^12, too large for 32 bits, hence the int64_t factor.
    os::testing::SetClock(int64_t{5000} * 1000000000);
    m_spCtrl = new cl_TestCameraCtrl();
    m_spMode = new cl_FreeCameraMode(m_spCtrl);
    m_spCtrl->SetCameraMode(m_spMode);
    m_spGame->AttachModule("CameraCtrl", *m_spCtrl);
    ASSERT_TRUE(m_spGame->EnableModule("CameraCtrl", 10));
    Frame(0.0f);  // a first frame with time: it counts 0.1 s
    // Puts the eye at the origin after that first frame, so the distances the tests expect are
    // measured from (0, 0, 0).
    m_spMode->SetPivot(services::cl_Vector3());
  }
  void TearDown() override {
    // The test clock is not part of the fixture, so it has to be handed back here or later tests
    // would go on with it.
    os::testing::UseRealClock();
    ModuleFixture::TearDown();
  }
  // One render frame `ms` milliseconds of the clock after the previous one.
  void Frame(int64_t ms, float elapsed = 0.016f) {
    // The clock counts nanoseconds: 100 ms becomes a step of 100,000,000.
    os::testing::StepClock(ms * 1000000);
    // Two times go in. The length of the flight follows the clock, since 100 ms moves the eye 500
    // units although elapsed is 0.016. The elapsed argument matters by being zero or not: zero
    // stops flight and blend.
    m_spCtrl->RenderFrame(0.0f, elapsed);
  }
  void Action(char const* name, bool pressed) {
    // Press and release carry the same value 0.0; the device state alone tells them apart.
    cl_SmartPointer<cl_InputEvent> event = new cl_InputEvent(
        nullptr, name, 0.0f,
        pressed ? shellkit::EN_DEVICE_BUTTONPRESSED : shellkit::EN_DEVICE_BUTTONRELEASED);
    m_spCtrl->InputEvent(event);
  }
  services::cl_Vector3 CameraPos() {
    services::cl_Vector3 position;
    // Asks the renderer's camera and not the mode, so a test also sees whether the controller
    // passed the pose on.
    m_spCamera->GetPosition(position);
    return position;
  }
  float RotationY() {
    services::cl_Vector3 rotation;
    m_spMode->GetRotation(rotation);
    return rotation.y;
  }
  static void ExpectNear(services::cl_Vector3 a, services::cl_Vector3 b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
  }

  cl_SmartPointer<cl_TestCameraCtrl> m_spCtrl;
  cl_SmartPointer<cl_FreeCameraMode> m_spMode;
};

TEST_F(CameraTest, CursorUpFliesAlongTheViewForOneTenthSecondSteps) {
  // The expected path is a multiple of this direction: the speed is 5000 units a second, so 0.1 s
  // gives 500.
  services::cl_Vector3 const view = m_spCamera->GetDirection();
  Action("CURSOR_UP", true);
  Frame(100);
  ExpectNear(m_spMode->GetEyePos(), view * 500.0f, 1e-2f);
  ExpectNear(CameraPos(), view * 500.0f, 1e-2f);

  // With shift a tenth of it; a stall of a second counts 0.1 s.
  Action("TOGGLE_SHIFT", true);
  Frame(1000);
  // Shift makes a step 500 * 0.1 = 50 units, so 500 becomes 550. Without the limit of 0.1 s the
  // stalled second would have added 500 units and ended at 1000.
  ExpectNear(m_spMode->GetEyePos(), view * 550.0f, 1e-2f);
  Action("CURSOR_UP", false);
  Action("TOGGLE_SHIFT", false);
  // With the keys released a frame must add nothing; a key state that stuck would show here as
  // further flight.
  Frame(100);
  ExpectNear(m_spMode->GetEyePos(), view * 550.0f, 1e-2f);
}

TEST_F(CameraTest, ElapsedZeroFreezesTheEyeAndTheBlend) {
  Action("CURSOR_UP", true);
  // A one second blend is started along with the held key, so the frame without elapsed time has
  // both a flight and a blend to hold back.
  m_spCtrl->Blend(1.0f, 0);
  Frame(100, 0.0f);
  ExpectNear(m_spMode->GetEyePos(), services::cl_Vector3(), 1e-6f);
  EXPECT_TRUE(m_spCtrl->IsBlending());
  // The same clock step with a nonzero elapsed time does move the eye, which shows that the key
  // was held all along and that the zero alone had stopped it.
  Frame(100);
  EXPECT_GT(m_spMode->GetEyePos().ScalarSquared(), 1.0f);
}

// The mouse of a headless device manager, its axes set by hand.
TEST_F(CameraTest, TheMouseTurnsTheCameraEvenWhenTimeStands) {
  gametest_support::cl_HeadlessDevices devices;
  ASSERT_TRUE(devices.Start("camera", 800, 600));
  shellkit::cl_Device* mouse = devices.Get()->GetMouse();
  ASSERT_TRUE(mouse);
  shellkit::cl_DeviceInput* x =
      mouse->GetAxisByClass(shellkit::cl_DeviceConstants::DEVICEINPUT_XAXIS);
  ASSERT_TRUE(x);

  // Starting at 1 degree makes the turn cross zero: ten counts turn by -2 degrees, and 1 - 2 = -1
  // is read back as 359.
  m_spMode->SetYRot(1.0f);
  // The key is held so that the missing flight below comes from the standing time and not from
  // missing input.
  Action("CURSOR_UP", true);
  x->SetAxisData(10);  // ten counts to the right
  Frame(100, 0.0f);
  EXPECT_FLOAT_EQ(RotationY(), 359.0f);
  services::cl_Vector3 const eye = m_spMode->GetEyePos();
  EXPECT_NEAR(eye.ScalarSquared(), 0.0f, 1e-6f);  // no time: no flight
  x->SetAxisData(0);
}

// The result lies from 0 up to but not including 360, so 360 itself becomes 0. More than one turn
// is taken off or added as needed: 725 - 720 = 5 and -370 + 720 = 350.
TEST(FreeCameraModeTest, AnglesWrapIntoOneTurn) {
  struct st_Case {
    float m_In, m_Out;
  } const cases[] = {{-1.0f, 359.0f}, {359.0f, 359.0f},  {360.0f, 0.0f},
                     {725.0f, 5.0f},  {-370.0f, 350.0f}, {0.0f, 0.0f}};
  for (st_Case const& c : cases)
    EXPECT_FLOAT_EQ(cl_FreeCameraMode::WrapAngle(c.m_In), c.m_Out) << c.m_In;
  // The angle methods work on the mode's own rotation, so they can be tried without a controller.
  cl_FreeCameraMode mode(nullptr);
  mode.SetYRot(1.0f);
  mode.RotateY(-2.0f);
  services::cl_Vector3 rotation;
  mode.GetRotation(rotation);
  EXPECT_FLOAT_EQ(rotation.y, 359.0f);
}

TEST(CameraBlendTest, CurvesHaveTheirShapes) {
  // Curve 2 starts at 0.0067 and comes to 0.9933 near its end, not to 0 and 1. The curve alone
  // therefore would not land a blend on its target; the last frame has to set the mode's pose
  // itself.
  EXPECT_NEAR(cl_CameraCtrl::ShapeBlend(2, 0.0f), 0.0067f, 1e-4f);
  EXPECT_NEAR(cl_CameraCtrl::ShapeBlend(2, 0.5f), 0.5f, 1e-6f);
  EXPECT_NEAR(cl_CameraCtrl::ShapeBlend(2, 0.99999f), 0.9933f, 1e-4f);
  EXPECT_NEAR(cl_CameraCtrl::ShapeBlend(1, 0.0f), 0.0f, 1e-5f);
  EXPECT_NEAR(cl_CameraCtrl::ShapeBlend(1, 0.5f), 0.5f, 1e-6f);
  EXPECT_NEAR(cl_CameraCtrl::ShapeBlend(0, 0.25f), 0.25f, 1e-6f);
}

TEST_F(CameraTest, BlendsTurnTheShortWayAndEndOnTheExactPose) {
  m_spMode->SetYRot(350.0f);
  // Brings the 350 degrees to the camera before the blend begins, because the blend starts from
  // the pose shown at that time.
  Frame(100);
  m_spCtrl->Blend(0.4f, 0);  // linear
  m_spMode->SetYRot(10.0f);
  m_spMode->SetPivot(services::cl_Vector3(400.0f, 0.0f, 0.0f));
  Frame(100);  // a quarter: start moved to -10, so -10 + 0.25 * 20 = -5
  services::cl_Matrix3x4 expected;
  // Comparing matrices leaves open whether an angle is written as -5 or 355. The long way round
  // from 350 to 10 would give 265 after a quarter and fail.
  expected.RotateZXY(0.0f, -5.0f, 0.0f);
  services::cl_Matrix3x4 actual;
  m_spCamera->GetRotationMatrix(actual);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(actual.m[r][c], expected.m[r][c], 1e-4f);
  // The position blends with the same quarter: 0.25 * 400 = 100.
  ExpectNear(CameraPos(), services::cl_Vector3(100.0f, 0.0f, 0.0f), 1e-3f);
  Frame(100);
  Frame(100);
  Frame(100);  // elapsed reaches the duration: the mode's exact pose
  EXPECT_FALSE(m_spCtrl->IsBlending());
  // The tolerance is far tighter than during the blend, since the final pose is taken over and not
  // interpolated.
  ExpectNear(CameraPos(), services::cl_Vector3(400.0f, 0.0f, 0.0f), 1e-6f);

  m_spCtrl->Blend(0.0f, 2);  // no duration: ends on its first frame
  Frame(100);
  EXPECT_FALSE(m_spCtrl->IsBlending());
}

// The displaced-pivot mode flies and shows the eye like the free mode; the point set through the
// controller is kept apart for the modes derived from it and moves nothing.
TEST_F(CameraTest, DisplacedPivotKeepsThePivotApartFromTheEye) {
  // Opens the protected pivot to the test. It has no create struct of its own, so the class name
  // checked below is that of its base.
  class cl_PivotMode : public cl_DisplacedPivotCameraMode {
   public:
    using cl_DisplacedPivotCameraMode::cl_DisplacedPivotCameraMode;
    services::cl_Vector3 Pivot() const { return m_vPivot; }
  };
  cl_SmartPointer<cl_PivotMode> mode = new cl_PivotMode(m_spCtrl);
  EXPECT_STREQ(mode->GetCreateStruct()->m_ClassName, "cl_DisplacedPivotCameraMode");
  EXPECT_TRUE(cl_Root::IsKindOf(mode->GetCreateStruct(), &cl_FreeCameraMode::m_cs));
  EXPECT_TRUE(cl_Root::IsKindOf(mode->GetCreateStruct(), &cl_CameraMode::m_cs));
  m_spCtrl->SetCameraMode(mode);

  services::cl_Vector3 const pivot(100.0f, 20.0f, -300.0f);
  // Goes through the controller to the mode. Writing changes the pivot while reading gives the
  // eye, so GetPos() does not return what SetPos() was given.
  m_spCtrl->SetPos(pivot);
  ExpectNear(mode->Pivot(), pivot, 0.0f);
  ExpectNear(mode->GetEyePos(), services::cl_Vector3(), 0.0f);
  ExpectNear(m_spCtrl->GetPos(), services::cl_Vector3(), 0.0f);  // the pivot as read is the eye
  Frame(100);
  ExpectNear(CameraPos(), services::cl_Vector3(), 1e-6f);

  services::cl_Vector3 const view = m_spCamera->GetDirection();
  Action("CURSOR_UP", true);
  Frame(100);
  ExpectNear(mode->GetEyePos(), view * 500.0f, 1e-2f);
  ExpectNear(CameraPos(), view * 500.0f, 1e-2f);
  ExpectNear(mode->Pivot(), pivot, 0.0f);
  Action("CURSOR_UP", false);
  // The fixture's mode goes back in before the local one leaves scope.
  m_spCtrl->SetCameraMode(m_spMode);
}

TEST_F(CameraTest, WheelAxisCollectsBetweenFrames) {
  auto wheel = [&](float value) {
    cl_SmartPointer<cl_InputEvent> event =
        new cl_InputEvent(nullptr, "CAM_ANGLE_AXIS", value, shellkit::EN_DEVICE_MOVEMENT);
    return m_spCtrl->InputEvent(event);
  };
  EXPECT_EQ(wheel(240.0f), EVENT_CONSUMED);
  // Without a mouse device the collector is not taken over.
  m_spCtrl->Collect();
  // Although 240 was collected, the axis still reads 0, because the collected value is handed over
  // only when a mouse is there.
  EXPECT_FLOAT_EQ(m_spCtrl->GetAngleAxis(), 0.0f);
  EXPECT_EQ(wheel(240.0f), EVENT_CONSUMED);
  EXPECT_EQ(m_spCtrl->InputEvent(nullptr), EVENT_NOT_HANDLED);
  cl_SmartPointer<cl_InputEvent> other =
      new cl_InputEvent(nullptr, "OTHER", 1.0f, shellkit::EN_DEVICE_MOVEMENT);
  EXPECT_EQ(m_spCtrl->InputEvent(other), EVENT_NOT_HANDLED);
}

TEST_F(CameraTest, BorderScrollingNeedsFullScreenAndPermission) {
  int const left = m_spCtrl->m_iBorderLeft;
  EXPECT_EQ(left, 10);
  // The border is 10 wide and its limit is exclusive: x = 9 scrolls by -1, x = 10 does not. The
  // last two rows put the cursor at 0, where it would scroll, and switch off one condition each.
  struct st_Case {
    bool m_FullScreen, m_Allowed;
    float m_X;
    float m_Scroll;
  } const cases[] = {{true, true, static_cast<float>(left - 1), -1.0f},
                     {true, true, static_cast<float>(left), 0.0f},
                     {false, true, 0.0f, 0.0f},
                     {true, false, 0.0f, 0.0f}};
  for (st_Case const& c : cases) {
    m_spCtrl->m_bFullScreen = c.m_FullScreen;
    m_spCtrl->m_bBorderScrolling = c.m_Allowed;
    m_spCtrl->SetCursor(c.m_X, 300.0f);
    m_spCtrl->Collect();
    EXPECT_EQ(m_spCtrl->GetBorderScrollX(), c.m_Scroll) << c.m_X;
  }
}

TEST_F(ModuleFixture, CameraControllerWithoutCameraOrModeDoesNotCrash) {
  // The capture must exist before the controller, whose constructor already logs the missing
  // camera.
  services::cl_LogCapture log;
  cl_SmartPointer<cl_CameraCtrl> ctrl = new cl_CameraCtrl();
  EXPECT_TRUE(Logged(log, "no \\Renderer\\MainCam"));
  m_spGame->AttachModule("CameraCtrl", *ctrl);
  EXPECT_TRUE(m_spGame->EnableModule("CameraCtrl", 10));
  // The frame is tried in three states, all without a camera: no mode, a mode, and a mode with a
  // blend requested. In each the controller reports the frame as not handled.
  EXPECT_EQ(ctrl->RenderFrame(0.0f, 0.1f), EVENT_NOT_HANDLED);
  cl_FreeCameraMode mode(ctrl);
  ctrl->SetCameraMode(&mode);
  EXPECT_EQ(ctrl->RenderFrame(0.0f, 0.1f), EVENT_NOT_HANDLED);
  ctrl->Blend(1.0f, 1);
  EXPECT_EQ(ctrl->RenderFrame(0.0f, 0.1f), EVENT_NOT_HANDLED);
}

}  // namespace
}  // namespace moduletest
