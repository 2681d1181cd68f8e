// The indoor camera modes on grids a test lays out: the rhombus mode blends the corner poses by
// the pivot's grid coordinate and keeps the pivot on the grid square; the quadrat mode moves over
// the grid's quadrilateral at the height and pitch the grid gives there, tilts, and every room
// remembers where the player last looked from.
#include <gtest/gtest.h>

#include <cmath>

#include "OrvelWorldFixture.h"
#include "drawcore/Camera3D.h"
#include "kernel/Core.h"
#include "orvelgameobjects/IndoorCameraMode.h"
#include "orvelgameobjects/OrvelCameraCtrl.h"
#include "orvelgameobjects/Room.h"

namespace indoorcameratest {
namespace {

using namespace worldtest;
using services::cl_Vector3;

void ExpectNear(cl_Vector3 const& actual, cl_Vector3 const& expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The game's controller with the frame's input set by the test.
class cl_InputCtrl : public cl_OrvelCameraCtrl {
 public:
  void Keys(float x, float y) {
    m_fKeyMoveX = x;
    m_fKeyMoveY = y;
  }
  void Mouse(float dx, float dy) {
    m_fMouseAxisX = dx;
    m_fMouseAxisY = dy;
  }
  void Buttons(bool left, bool right, bool middle, bool shift = false) {
    m_bMouseLB = left;
    m_bMouseRB = right;
    m_bMouseMB = middle;
    m_bShift = shift;
  }
};

// A grid mode whose corners the test lays out.
template <class Mode>
class tc_Laid : public Mode {
 public:
  explicit tc_Laid(playcore::cl_CameraCtrl* controller) : Mode(controller) {}
  void Lay(cl_Vector3 const (&positions)[4], cl_Vector3 const (&rotations)[4]) {
    for (int k = 0; k < 4; ++k) {
      this->m_GridPositions[k] = positions[k];
      this->m_GridRotations[k] = rotations[k];
    }
  }
  cl_Vector3 Pivot() const { return this->m_vPivot; }
  cl_Vector3 Rotation() const { return this->m_vRotation; }
};
using t_Rhombus = tc_Laid<cl_OrvelIndoorRhombusCameraMode>;
using t_Quadrat = tc_Laid<cl_OrvelIndoorQuadratCameraMode>;

// Corner poses that tell the corners apart: positions 100 apart, rotations by tens.
cl_Vector3 const kCornerPos[4] = {{0, 0, 0}, {0, 0, 100}, {100, 0, 100}, {100, 0, 0}};
cl_Vector3 const kCornerRot[4] = {{10, 20, 0}, {20, 40, 0}, {30, 60, 0}, {40, 80, 0}};

// A corner's rotation as the rhombus shows it: looking back, pitch negated.
cl_Vector3 Shown(cl_Vector3 rotation) { return {-rotation.x, rotation.y + 180.0f, rotation.z}; }

class IndoorCameraTest : public OrvelWorldFixture {
 protected:
  void SetUp() override {
    OrvelWorldFixture::SetUp();
    StartRenderer();
    m_spCamera->SetRotation({0, 0, 0});  // looking along +z
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld, "\\World"));
    m_spCtrl = new cl_InputCtrl();
    m_spGame->AttachModule("CameraCtrl", *m_spCtrl);
  }
  void TearDown() override {
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    if (core->FindNode("\\World")) core->UnregisterNode("\\World");
    OrvelWorldFixture::TearDown();
    m_spCtrl = nullptr;
  }
  // A room of the world that the controller shows.
  cl_Room* ShownRoom() {
    cl_Room* room = Enter(cl_SmartPointer<cl_Room>(new cl_Room()), m_spWorld->GetNextObjectID());
    m_spCtrl->SetValueInt("RoomID", room->GetID());
    return room;
  }

  cl_SmartPointer<cl_InputCtrl> m_spCtrl;
};

TEST_F(IndoorCameraTest, TheRhombusBlendsTheCornerPosesByDistanceFromThePivot) {
  cl_SmartPointer<t_Rhombus> mode = new t_Rhombus(m_spCtrl);
  mode->Lay(kCornerPos, kCornerRot);
  mode->SetupMode(nullptr);
  ExpectNear(mode->Pivot(), {0, 0, 0});
  ExpectNear(mode->Rotation(), Shown(kCornerRot[0]));

  cl_Vector3 const average =
      (kCornerRot[0] + kCornerRot[1] + kCornerRot[2] + kCornerRot[3]) * 0.25f;
  struct st_Case {
    char const* what;
    cl_Vector3 pivot;
    cl_Vector3 eye;
    cl_Vector3 rotation;  // before the look back
  } const cases[] = {
      {"the centre: a quarter each", {0.5f, 0.5f, 0}, {50, 0, 50}, average},
      {"corner 0 alone", {0, 0, 0}, kCornerPos[0], kCornerRot[0]},
      {"corner 1 alone", {0, 1, 0}, kCornerPos[1], kCornerRot[1]},
      {"corner 2 alone", {1, 1, 0}, kCornerPos[2], kCornerRot[2]},
      {"corner 3 alone", {1, 0, 0}, kCornerPos[3], kCornerRot[3]},
      {"halfway along an edge: its two corners",
       {0.5f, 0, 0},
       {50, 0, 0},
       (kCornerRot[0] + kCornerRot[3]) * 0.5f},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    mode->SetPivot(c.pivot);
    mode->ProcessMovement(0.0f);
    ExpectNear(mode->GetEyePos(), c.eye);
    ExpectNear(mode->Rotation(), Shown(c.rotation));
  }
}

// The cursor keys move along the grid square's diagonals and stop at its sides; the right button
// drags; both buttons turn the view and move nothing.
TEST_F(IndoorCameraTest, TheRhombusPivotStaysOnTheGridSquare) {
  cl_SmartPointer<t_Rhombus> mode = new t_Rhombus(m_spCtrl);
  mode->Lay(kCornerPos, kCornerRot);
  struct st_Case {
    char const* what;
    cl_Vector3 from;
    float keyX, keyY, dx, dy;
    bool left, right;
    float elapsed;
    cl_Vector3 to;
  } const cases[] = {
      {"up: along (1, 1)", {0.2f, 0.2f, 0}, 0, 1, 0, 0, false, false, 0.4f, {0.4f, 0.4f, 0}},
      {"right: along (1, -1)", {0.5f, 0.5f, 0}, 1, 0, 0, 0, false, false, 0.4f, {0.7f, 0.3f, 0}},
      {"up past the corner: stops at 1",
       {0.9f, 0.8f, 0},
       0,
       1,
       0,
       0,
       false,
       false,
       2.0f,
       {1, 1, 0}},
      {"right a long way: stops at 1 and 0",
       {0.5f, 0.5f, 0},
       1,
       0,
       0,
       0,
       false,
       false,
       8.0f,
       {1, 0, 0}},
      {"dragging", {0.5f, 0.5f, 0}, 0, 0, 100, 0, false, true, 0.1f, {0.65f, 0.35f, 0}},
      {"both buttons: no movement",
       {0.5f, 0.5f, 0},
       1,
       1,
       100,
       0,
       true,
       true,
       1.0f,
       {0.5f, 0.5f, 0}},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    mode->SetPivot(c.from);
    m_spCtrl->Keys(c.keyX, c.keyY);
    m_spCtrl->Mouse(c.dx, c.dy);
    m_spCtrl->Buttons(c.left, c.right, false);
    mode->ProcessMovement(c.elapsed);
    ExpectNear(mode->Pivot(), c.to, 1e-4f);
  }
  // The turn of both buttons: 0.3 degrees a count the other way round.
  mode->SetRotation({0, 50, 0});
  m_spCtrl->Mouse(100, 0);
  m_spCtrl->Buttons(true, true, false);
  mode->ProcessMovement(0.1f);
  EXPECT_NEAR(mode->Rotation().y, 20.0f, 1e-3f);
}

// A sloping grid: the near side (corners 0 and 1) at height 100 and pitch 10, the far side at 200
// and pitch 30 (the grid's rotations hold the pitch negated). Seen from above, the corners run
// round the inside on their left, as the edge test counts inside.
cl_Vector3 const kSlopePos[4] = {{0, 100, 0}, {100, 100, 0}, {100, 200, 100}, {0, 200, 100}};
cl_Vector3 const kSlopeRot[4] = {{-10, 0, 0}, {-10, 0, 0}, {-30, 0, 0}, {-30, 0, 0}};

TEST_F(IndoorCameraTest, TheQuadratFollowsTheGridsHeightAndPitchAndTilts) {
  cl_SmartPointer<t_Quadrat> mode = new t_Quadrat(m_spCtrl);
  EXPECT_FLOAT_EQ(mode->GetIndoorSpeed(), 400.0f);
  mode->Lay(kSlopePos, kSlopeRot);
  mode->SetupMode(nullptr);
  ExpectNear(mode->Pivot(), kSlopePos[0]);
  ExpectNear(mode->Rotation(), {10, 180, 0});
  EXPECT_EQ(mode->GetTilt(), 0.0f);

  struct st_Case {
    float tilt;
    float pitch;
  } const cases[] = {{0.0f, 20.0f}, {1.0f, 60.0f}, {-1.0f, -60.0f}, {0.5f, 40.0f}, {-0.5f, -20.0f}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.tilt);
    mode->SetPivot({50, 0, 50});
    mode->SetTilt(c.tilt);
    mode->ProcessMovement(0.0f);
    ExpectNear(mode->GetEyePos(), {50, 150, 50});
    EXPECT_NEAR(mode->Rotation().x, c.pitch, 1e-3f);
  }

  // A position near the grid takes its plane's height; one 9 grid units or more away keeps its own.
  cl_Vector3 rotation(5, 0, 0);
  cl_Vector3 near(50, 0, 150);
  mode->QuadratPositionCheck(near, rotation);
  EXPECT_NEAR(near.y, 250.0f, 1e-3f);
  EXPECT_NEAR(rotation.x, 40.0f, 1e-3f);
  cl_Vector3 far(50, 7, 1050);
  rotation = {5, 0, 0};
  mode->QuadratPositionCheck(far, rotation);
  ExpectNear(far, {50, 7, 1050});
  EXPECT_EQ(rotation.x, 5.0f);
}

// The camera looks along +z: a second of the up key moves half the indoor speed ahead; the side
// keys move along (-z, 0, x) of the view, and the grid's edges hold the eye in.
TEST_F(IndoorCameraTest, TheQuadratMovesAtHalfItsSpeedAndStaysInsideTheGrid) {
  cl_SmartPointer<t_Quadrat> mode = new t_Quadrat(m_spCtrl);
  cl_Vector3 const flat[4] = {{0, 0, 0}, {1000, 0, 0}, {1000, 0, 1000}, {0, 0, 1000}};
  mode->Lay(flat, kSlopeRot);
  mode->SetPivot({500, 0, 100});
  m_spCtrl->Keys(0, 1);
  mode->ProcessMovement(1.0f);
  ExpectNear(mode->GetEyePos(), {500, 0, 300});
  m_spCtrl->Keys(1, 0);
  mode->ProcessMovement(10.0f);
  ExpectNear(mode->GetEyePos(), {0, 0, 300});
  m_spCtrl->Keys(0, 0);
  m_spCtrl->Mouse(0, 100);
  m_spCtrl->Buttons(false, false, true);  // the middle button tilts
  mode->ProcessMovement(0.1f);
  EXPECT_NEAR(mode->GetTilt(), 0.5f, 1e-6f);
  mode->ProcessMovement(0.1f);
  EXPECT_NEAR(mode->GetTilt(), 1.0f, 1e-6f);
  mode->ProcessMovement(0.1f);
  EXPECT_NEAR(mode->GetTilt(), 1.0f, 1e-6f) << "kept within 1";
}

// Each room remembers the quadrat pose last seen in it; a room without memory starts at corner 0.
TEST_F(IndoorCameraTest, AQuadratRoomRemembersWhereThePlayerLookedFrom) {
  cl_SmartPointer<t_Quadrat> mode = new t_Quadrat(m_spCtrl);
  mode->Lay(kSlopePos, kSlopeRot);
  cl_Room* hall = ShownRoom();
  mode->SetupMode(nullptr);
  ExpectNear(mode->Pivot(), kSlopePos[0]);
  mode->SetPivot({50, 0, 50});
  mode->SetYRot(123.0f);
  mode->SetTilt(0.5f);
  mode->ProcessMovement(0.0f);
  EXPECT_FLOAT_EQ(hall->GetValueFloat("LastCameraPosY"), 150.0f);
  EXPECT_FLOAT_EQ(hall->GetValueFloat("LastCameraRotY"), 123.0f);
  EXPECT_FLOAT_EQ(hall->GetValueFloat("LastCameraTilt"), 0.5f);

  cl_Room* cellar = ShownRoom();
  mode->SetupMode(nullptr);
  ExpectNear(mode->Pivot(), kSlopePos[0]);
  EXPECT_EQ(mode->GetTilt(), 0.0f);
  EXPECT_FALSE(cellar->GetProperty("LastCameraPosX")) << "nothing stored before the mode moved";

  m_spCtrl->SetValueInt("RoomID", hall->GetID());
  mode->SetupMode(nullptr);
  ExpectNear(mode->Pivot(), {50, 150, 50});
  ExpectNear(mode->Rotation(), {40, 123, 0});
  EXPECT_FLOAT_EQ(mode->GetTilt(), 0.5f);
}

}  // namespace
}  // namespace indoorcameratest
