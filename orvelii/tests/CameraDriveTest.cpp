// Camera flights on the stand-in's main camera: which file a path number names and which names
// are refused, the splines and duration built from a path's keys, the flight's end (near the
// last key, never for a loop, at once without a file) and the corrector that holds the pose.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ModuleFixture.h"
#include "drawcore/VectorProperty.h"
#include "kernel/CoreNode.h"
#include "orvelii/CamDriveController.h"
#include "services/FileSerializeStream.h"

namespace {

using namespace yarvo;
using orvelii::cl_CamDriveController;
using orvelii::cl_CameraCorrectionController;
using services::cl_Vector3;
namespace fs = std::filesystem;

// Either half may be left out. PathNode then writes no property at all for it, which the loader
// treats differently from a zero vector: a zero "Pos" is a real key at the origin, a missing one
// adds no point.
struct st_Key {
  std::optional<cl_Vector3> m_Pos;
  std::optional<cl_Vector3> m_Rot;
};

// Builds the tree a path file holds, one child for each key in flight order, so a test can load it
// directly or save it through WritePath. Without a duration the root has no "CamDriveDuration",
// and the loader counts one second for each step between keys.
cl_SmartPointer<kernel::cl_CoreNode> PathNode(std::vector<st_Key> const& keys,
                                              std::optional<int> duration = std::nullopt) {
  cl_SmartPointer<kernel::cl_CoreNode> root = new kernel::cl_CoreNode("CameraPath");
  if (duration) root->SetValueInt("CamDriveDuration", *duration);
  for (st_Key const& key : keys) {
    cl_SmartPointer<kernel::cl_CoreNode> node = new kernel::cl_CoreNode("Key");
    if (key.m_Pos) drawcore::cl_VectorProperty::SetValueVector(*node, "Pos", *key.m_Pos);
    if (key.m_Rot) drawcore::cl_VectorProperty::SetValueVector(*node, "Rot", *key.m_Rot);
    root->AddChild(*node);
  }
  return root;
}

// Compares each component on its own; the tolerance takes up the rounding of the sines and cosines
// behind turned positions and angles.
void ExpectNear(cl_Vector3 const& a, cl_Vector3 const& b, float tolerance = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// Flights here read files from the write root and move the fixture's camera. A test writes its
// path first, then starts it by number or by attaching and enabling the module, then draws frames
// by hand.
class CameraDrive : public moduletest::ModuleFixture {
 protected:
  void SetUp() override {
    ModuleFixture::SetUp();
    StartRenderer();
  }
  // A path file in the write root.
  void WritePath(char const* name, std::vector<st_Key> const& keys,
                 std::optional<int> duration = std::nullopt) {
    // Save gets only the relative name, so the folder made here must be the one under which that
    // name resolves.
    fs::create_directories((m_Root / "user" / name).parent_path());
    services::cl_FileSerializeStream stream;
    cl_SmartPointer<kernel::cl_CoreNode> root = PathNode(keys, duration);
    stream.AddSerializeable(*root);
    // A fatal assertion in a helper leaves only the helper; the test itself would go on and then
    // fail for want of the file.
    ASSERT_TRUE(stream.Save(name));
  }
  // Looks the module up afresh on each call, so it still finds the right one after a detach and a
  // new attach. The module must be attached before the call.
  cl_CamDriveController& Drive() {
    auto* drive = ::yarvo::DynamicCast<cl_CamDriveController>(
        m_spGame->GetModuleByName(cl_CamDriveController::kModuleName));
    EXPECT_NE(drive, nullptr);
    return *drive;
  }
  // The static start also attaches the drive when there is none, which is why Drive can find it
  // straight afterwards. A later start reuses the attached object, so a reference from an earlier
  // call stays good.
  cl_CamDriveController& StartPath(int number) {
    EXPECT_TRUE(cl_CamDriveController::StartPath(*m_spGame, number));
    return Drive();
  }
  // Render frames of `dt` until the flight ends or `limit` frames; the frames it took.
  int Fly(cl_CamDriveController& drive, float dt, int limit) {
    // The clock starts at 0 for each call: with dt 0.1 the third frame is drawn at 0.2. A result
    // equal to the limit means the flight was stopped from outside, and a flight that is not
    // running gives 0.
    int frames = 0;
    while (drive.IsRunning() && frames < limit) {
      drive.RenderFrame(frames * dt, dt);
      ++frames;
    }
    return frames;
  }
};

TEST_F(CameraDrive, PathNumbersNameTheirFilesAndOnlyPathFoldersAreRead) {
  struct st_Case {
    int m_Number;
    char const* m_File;
  };
  // The rows stand on both sides of the change from fixed to free paths: 6 is still CameraPath6,
  // while 7 is FreePath1 (7 - 6) and 9 is FreePath3 (9 - 6).
  for (st_Case const& row :
       {st_Case{1, "CameraPaths/CameraPath1.dat"}, st_Case{6, "CameraPaths/CameraPath6.dat"},
        st_Case{7, "CameraPaths/FreePath1.dat"}, st_Case{9, "CameraPaths/FreePath3.dat"}})
    EXPECT_EQ(cl_CamDriveController::PathFileOf(row.m_Number), row.m_File);

  struct st_Name {
    char const* m_Name;
    bool m_Allowed;
  };
  // A name passes when it begins with a path folder, in any letter case and with either slash, and
  // names something inside it. Climbing with "..", a leading slash, another folder, a bare folder
  // and an empty name are refused.
  for (st_Name const& row :
       {st_Name{"Worlds/credits_flight.dat", true}, st_Name{"cameraPATHS\\x.dat", true},
        st_Name{"CameraPaths/../Savegames/a.wld", false}, st_Name{"../CameraPaths/x.dat", false},
        st_Name{"/CameraPaths/x.dat", false}, st_Name{"Savegames/a.wld", false},
        st_Name{"CameraPaths/", false}, st_Name{"", false}}) {
    SCOPED_TRACE(row.m_Name);
    EXPECT_EQ(cl_CamDriveController::IsPathFileAllowed(row.m_Name), row.m_Allowed);
  }
}

TEST_F(CameraDrive, TheDurationAndTheSplinesComeFromTheKeys) {
  cl_SmartPointer<cl_CamDriveController> drive = new cl_CamDriveController();
  std::vector<st_Key> five;
  for (int i = 0; i < 5; ++i)
    five.push_back({cl_Vector3(10.0f * i, 0, 0), cl_Vector3(0, 10.0f * i, 0)});
  // Five keys have four steps between them, one second each, so 4.0; a stored duration of 12 takes
  // the place of that count. One key has no step and a null root has no keys, so both give 0.
  EXPECT_EQ(drive->LoadCameraPath(PathNode(five)), 4.0f);
  EXPECT_EQ(drive->LoadCameraPath(PathNode(five, 12)), 12.0f);
  EXPECT_EQ(drive->LoadCameraPath(PathNode({five[0]})), 0.0f);
  EXPECT_EQ(drive->LoadCameraPath(nullptr), 0.0f);

  // A key without "Rot" adds no angle; one without "Pos" no position.
  EXPECT_EQ(drive->LoadCameraPath(PathNode({{cl_Vector3(0, 0, 0), cl_Vector3(0, 170, 0)},
                                            {cl_Vector3(5, 0, 0), std::nullopt},
                                            {std::nullopt, cl_Vector3(0, -170, 0)},
                                            {cl_Vector3(9, 0, 0), cl_Vector3(0, -150, 0)}})),
            3.0f);
  // The duration counted all four keys (4 - 1 = 3), but three of them have a position and three an
  // angle, so each spline has 3 points. The same drive loaded five-key paths before, so this also
  // shows that a load replaces the old points.
  ASSERT_EQ(drive->GetPositionSpline().GetNumPoints(), 3u);
  ASSERT_EQ(drive->GetAngleSpline().GetNumPoints(), 3u);
  // 170 then -170 turns on by 20 degrees, not back by 340; -150 after that is 210.
  EXPECT_EQ(drive->GetAngleSpline().GetPoint(0).y, 170.0f);
  // -170 lies 340 below 170, so a full turn is added: -170 + 360 = 190.
  EXPECT_EQ(drive->GetAngleSpline().GetPoint(1).y, 190.0f);
  // The comparison is with the unwrapped 190, not with the -170 in the file: -150 is 340 below
  // 190, so it becomes 210. Compared with the raw value it would have stayed at -150 and spun the
  // camera back.
  EXPECT_EQ(drive->GetAngleSpline().GetPoint(2).y, 210.0f);
}

// Each component moves by full turns until it is at most 180 from the previous one, separately
// from the other two. In the last row 720 needs two turns to reach 0, so a single correction of
// 360 would not be enough.
TEST_F(CameraDrive, AnglesUnwrapAgainstThePreviousKey) {
  struct st_Case {
    cl_Vector3 m_Angles;
    cl_Vector3 m_Previous;
    cl_Vector3 m_Expected;
  };
  for (st_Case const& row : {
           st_Case{{0, -170, 0}, {0, 170, 0}, {0, 190, 0}},
           st_Case{{0, 170, 0}, {0, -170, 0}, {0, -190, 0}},
           st_Case{{0, 180, 0}, {0, 0, 0}, {0, 180, 0}},  // exactly 180 stays
           st_Case{{350, 720, -350}, {0, 0, 0}, {-10, 0, 10}},
       })
    ExpectNear(cl_CamDriveController::Unwrapped(row.m_Angles, row.m_Previous), row.m_Expected);
}

TEST_F(CameraDrive, AFlightEndsAtTheFirstFrameNearItsLastKey) {
  // The last key lies beside the first: the flight ends on its first frame, its time not up.
  WritePath("CameraPaths/CameraPath6.dat", {{cl_Vector3(0, 0, 0), cl_Vector3(0, 0, 0)},
                                            {cl_Vector3(100, 0, 0), cl_Vector3(0, 90, 0)},
                                            {cl_Vector3(0.5f, 0, 0), cl_Vector3(0, 180, 0)}});
  // Written before the start, since the start is what loads the file. Number 6 is the last fixed
  // path, hence not a free one.
  cl_CamDriveController& drive = StartPath(6);
  EXPECT_FALSE(drive.IsFreePath());
  EXPECT_EQ(drive.GetDuration(), 2.0f);
  // At time 0 the camera stands 0.5 from the last key, which already counts as arrived, although
  // the three keys give the flight two seconds.
  EXPECT_EQ(Fly(drive, 0.1f, 100), 1);
  // The end is found before the frame's 0.1 is added, so the elapsed time is still exactly 0.
  EXPECT_EQ(drive.GetElapsed(), 0.0f);
  // The corrector goes with the end of the flight; left attached it would go on holding the camera
  // at the last pose.
  EXPECT_EQ(m_spGame->GetModuleByName(cl_CameraCorrectionController::kModuleName), nullptr);

  // A straight path flies on until it comes near its end, and the camera goes along.
  WritePath("CameraPaths/CameraPath2.dat", {{cl_Vector3(0, 0, 0), cl_Vector3(0, 0, 0)},
                                            {cl_Vector3(50, 0, 0), cl_Vector3(0, 0, 0)},
                                            {cl_Vector3(100, 0, 0), cl_Vector3(0, 0, 0)}});
  // Starts the same module again, so the reference taken above still names the running drive.
  StartPath(2);
  int const frames = Fly(drive, 0.1f, 100);
  // Three keys last 2 seconds, about 20 frames of 0.1. More than 10 shows that the flight did not
  // stop early, fewer than 100 that it ended by itself and not at the limit of Fly.
  EXPECT_GT(frames, 10);
  EXPECT_LT(frames, 100);
  cl_Vector3 camera;
  // Read from the camera and not from the drive, so the pose must really have reached the scene.
  m_spCamera->GetPosition(camera);
  EXPECT_LT((camera - cl_Vector3(100, 0, 0)).Scalar(), 1.0f);
}

TEST_F(CameraDrive, ALoopWrapsItsTimeAndNeverEnds) {
  WritePath("Worlds/credits_flight.dat",
            {{cl_Vector3(0, 0, 0), cl_Vector3(0, 10, 0)},
             {cl_Vector3(100, 0, 0), cl_Vector3(0, 100, 0)},
             {cl_Vector3(100, 0, 100), cl_Vector3(0, 190, 0)},
             {cl_Vector3(0, 0, 100), cl_Vector3(0, 280, 0)}},
            2);
  // This file has no path number, so the module is attached by class name and given the file by
  // property. Property and loop flag are set before enabling, because enabling loads the path and
  // the flag decides whether the closing key is added.
  m_spGame->AttachModule(cl_CamDriveController::kModuleName, cl_CamDriveController::kClassName);
  cl_CamDriveController& drive = Drive();
  drive.SetValueString(cl_CamDriveController::kPathProperty, "Worlds/credits_flight.dat");
  drive.m_bLoop = true;
  ASSERT_TRUE(m_spGame->EnableModule(cl_CamDriveController::kModuleName, 0));
  // The angles come back to the start: 280 is followed by 370, not 10.
  ASSERT_EQ(drive.GetAngleSpline().GetNumPoints(), 5u);
  // The first angle, 10, is added once more at the end and unwrapped against 280: 10 + 360 = 370.
  // The camera thus turns on by 90 at the seam instead of back by 270.
  EXPECT_EQ(drive.GetAngleSpline().GetPoint(4).y, 370.0f);
  // Fifty frames of 0.3 are 15 seconds over a flight stored as 2 seconds long, so the time wraps
  // several times and Fly stops only at its limit.
  EXPECT_EQ(Fly(drive, 0.3f, 50), 50);
  EXPECT_TRUE(drive.IsRunning());
  EXPECT_LE(drive.GetElapsed(), drive.GetDuration());
}

TEST_F(CameraDrive, AMissingFileEndsAtTheFirstFrameAndTheDriveStaysAttached) {
  // No file was written for path 3. The start still succeeds and attaches the corrector; the
  // flight ends only when a frame is drawn.
  cl_CamDriveController& drive = StartPath(3);
  EXPECT_TRUE(drive.IsRunning());
  EXPECT_NE(m_spGame->GetModuleByName(cl_CameraCorrectionController::kModuleName), nullptr);
  // Started again while it runs: still one corrector.
  StartPath(3);
  // Counted by walking the module list, since a lookup by name would answer the same for one
  // corrector as for two.
  int correctors = 0;
  for (int i = 0; i < m_spGame->GetModuleCount(); ++i)
    correctors += std::string(m_spGame->GetModuleAt(i)->GetName()) ==
                  cl_CameraCorrectionController::kModuleName;
  EXPECT_EQ(correctors, 1);
  EXPECT_EQ(Fly(drive, 0.1f, 10), 1);
  EXPECT_FALSE(drive.IsRunning());
  // Only the corrector is detached at the end; the drive is the same object as before and can be
  // enabled again.
  EXPECT_EQ(&Drive(), &drive);
  EXPECT_EQ(m_spGame->GetModuleByName(cl_CameraCorrectionController::kModuleName), nullptr);

  // A name outside the path folders is not read, whatever lies there.
  WritePath("Savegames/path.dat", {{cl_Vector3(0, 0, 0), {}}, {cl_Vector3(50, 0, 0), {}}});
  // The number left by StartPath is removed, so that the drive has only the name to go by.
  drive.RemoveProperty(cl_CamDriveController::kPathIDProperty);
  drive.SetValueString(cl_CamDriveController::kPathProperty, "Savegames/path.dat");
  m_spGame->EnableModule(cl_CamDriveController::kModuleName, 0);
  // The file exists and its two keys would give 1.0; a duration of 0 shows it was not loaded.
  EXPECT_EQ(drive.GetDuration(), 0.0f);
}

TEST_F(CameraDrive, AFreePathStandsWhereTheCameraStandsAndLooksAsItLooks) {
  // The camera's pose is set before the start, because the path is placed around it while loading.
  m_spCamera->SetPosition(cl_Vector3(500, 40, 300));
  services::cl_Matrix3x4 look;
  look.RotateZXY(0, 90, 0);
  m_spCamera->SetRotationMatrix(look);
  WritePath("CameraPaths/FreePath1.dat", {{cl_Vector3(7, 0, 7), cl_Vector3(0, 0, 0)},
                                          {cl_Vector3(7, 0, 17), cl_Vector3(0, 0, 0)},
                                          {cl_Vector3(7, 0, 27), std::nullopt}});
  cl_CamDriveController& drive = StartPath(7);
  EXPECT_TRUE(drive.IsFreePath());
  auto const& points = drive.GetPositionSpline();
  ASSERT_EQ(points.GetNumPoints(), 3u);
  // The first key is the origin; the second, 10 ahead on the path's z, is 10 ahead of the
  // camera turned by its heading; a key without "Rot" stands at the camera.
  ExpectNear(points.GetPoint(0), cl_Vector3(500, 40, 300));
  // The key's offset from the first is (7, 0, 17) - (7, 0, 7) = (0, 0, 10). A heading of 90 turns
  // z onto x, so it becomes (10, 0, 0) and lands at (510, 40, 300).
  ExpectNear(points.GetPoint(1), cl_Vector3(510, 40, 300));
  // With its offset of 20 counted, this key would stand at (520, 40, 300).
  ExpectNear(points.GetPoint(2), cl_Vector3(500, 40, 300));
  // Every angle key becomes the camera's own angles.
  float pitch = 0, heading = 0, roll = 0;
  // The third row of the matrix is the direction the camera looks in, and the expected angles are
  // taken from that direction.
  cl_Vector3(look.m[2][0], look.m[2][1], look.m[2][2]).GetEulerAngles(pitch, heading, roll);
  // Two of the three keys have a "Rot", so there are two angle points beside three positions.
  ASSERT_EQ(drive.GetAngleSpline().GetNumPoints(), 2u);
  ExpectNear(drive.GetAngleSpline().GetPoint(1), cl_Vector3(pitch, heading, roll));
}

TEST_F(CameraDrive, TheDataPacksPathsLoad) {
  struct st_Case {
    char const* m_File;
    int m_Number;  // 0: by name
    float m_Duration;
    // Checked against the angle spline, so it counts the keys that have a "Rot".
    unsigned m_Keys;
  };
  for (st_Case const& row : {st_Case{"CameraPaths/CameraPath1.dat", 1, 20.0f, 5},
                             st_Case{"CameraPaths/FreePath1.dat", 7, 3.0f, 4},
                             st_Case{"Worlds/credits_flight.dat", 0, 60.0f, 4}}) {
    SCOPED_TRACE(row.m_File);
    fs::create_directories((m_Root / "user" / row.m_File).parent_path());
    fs::copy_file(fs::path(ORVELII_DATA_PACK_DIR) / row.m_File, m_Root / "user" / row.m_File,
                  fs::copy_options::overwrite_existing);
    // Each row gets a new drive, so no path number or name from the row before can decide what is
    // loaded. On the first row there is nothing attached yet.
    m_spGame->DetachModule(cl_CamDriveController::kModuleName);
    if (row.m_Number > 0) {
      StartPath(row.m_Number);
    } else {
      m_spGame->AttachModule(cl_CamDriveController::kModuleName, cl_CamDriveController::kClassName);
      Drive().SetValueString(cl_CamDriveController::kPathProperty, row.m_File);
      m_spGame->EnableModule(cl_CamDriveController::kModuleName, 0);
    }
    EXPECT_EQ(Drive().GetDuration(), row.m_Duration);
    // The credits flight is loaded here without the loop flag, so its 4 angles stay 4 and no
    // closing point is added.
    EXPECT_EQ(Drive().GetAngleSpline().GetNumPoints(), row.m_Keys);
  }
}

TEST_F(CameraDrive, TheCorrectorPutsThePoseOnTheCameraEachFrame) {
  // Both keys have the same angles, so the expected rotation is known at any point of the flight
  // without interpolating.
  WritePath("CameraPaths/CameraPath1.dat", {{cl_Vector3(0, 0, 0), cl_Vector3(10, 20, 0)},
                                            {cl_Vector3(300, 0, 0), cl_Vector3(10, 20, 0)}});
  cl_CamDriveController& drive = StartPath(1);
  drive.RenderFrame(0.0f, 0.1f);
  cl_CameraCorrectionController* corrector = drive.GetCorrector();
  ASSERT_NE(corrector, nullptr);
  ExpectNear(corrector->GetPosition(), drive.GetCurrentPosition());
  // Something else moves the camera; the corrector's frame puts the pose back.
  m_spCamera->SetPosition(cl_Vector3(-1, -2, -3));
  m_spCamera->SetRotationMatrix(services::cl_Matrix3x4());
  // The result leaves the frame open to other modules. This call alone has to restore the pose, as
  // the drive draws no frame in between.
  EXPECT_EQ(corrector->RenderFrame(0.1f, 0.1f), playcore::EVENT_NOT_HANDLED);
  cl_Vector3 position;
  services::cl_Matrix3x4 rotation;
  m_spCamera->GetPosition(position);
  m_spCamera->GetRotationMatrix(rotation);
  ExpectNear(position, drive.GetCurrentPosition());
  services::cl_Matrix3x4 expected;
  expected.RotateZXY(10, 20, 0);
  // Only the three rotation rows are compared; the matrix has a fourth row, which is left out.
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column)
      EXPECT_NEAR(rotation.m[row][column], expected.m[row][column], 1e-4f);
}

}  // namespace
