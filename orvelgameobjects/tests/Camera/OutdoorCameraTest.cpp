// The outdoor camera modes on the game's camera controller, headless: zoom, pitch and speed along
// the height, the wheel, the scroll boundaries, following an object, the extra tilt, the locked
// camera, and which objects in front of the eye fade.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "HudDouble.h"
#include "OrvelWorldFixture.h"
#include "World3DFixture.h"
#include "drawcore/MaterialTranslator.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "kernel/ClassRegistrar.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/ObjectFadeMgr.h"
#include "orvelgameobjects/OrvelCameraCtrl.h"
#include "orvelgameobjects/OrvelCameraMode.h"
#include "orvelgameobjects/TerrainDecorator.h"

namespace worldtest {
namespace {

using huddouble::cl_HudDouble;
using services::cl_Vector3;

// The controller with the frame's input in the test's hands.
class cl_InputCameraCtrl : public cl_OrvelCameraCtrl {
 public:
  using playcore::cl_CameraCtrl::m_bMouseLB;
  using playcore::cl_CameraCtrl::m_bMouseMB;
  using playcore::cl_CameraCtrl::m_bMouseRB;
  using playcore::cl_CameraCtrl::m_bShift;
  using playcore::cl_CameraCtrl::m_fAngleAxis;
  using playcore::cl_CameraCtrl::m_fKeyMoveY;
  using playcore::cl_CameraCtrl::m_fMouseAxisX;
  using playcore::cl_CameraCtrl::m_fMouseAxisY;
};

// The outdoor camera with its view-change flag readable.
class cl_Viewport : public cl_OrvelViewportCameraMode {
 public:
  using cl_OrvelViewportCameraMode::cl_OrvelViewportCameraMode;
  using cl_OrvelViewportCameraMode::m_bRecalculate;
  using cl_OrvelViewportCameraMode::m_HoverBuilding;
};

// A building whose model a test gives it.
class cl_ModelBuilding : public cl_Building {
 public:
  void GiveModel(drawcore::i_Object3D* model) { m_spModel = model; }
};

constexpr float kTolerance = 0.01f;

class OutdoorCamera : public OrvelWorldFixture {
 public:
  void SetUp() override {
    OrvelWorldFixture::SetUp();
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld, "\\World"));
    m_spHud = cl_HudDouble::Attach(*m_spGame);
    m_spSelection = new kernel::cl_CoreNode("Selection");
    m_spHud->AddChild(*m_spSelection);
    cl_SmartPointer<playcore::cl_SimObject> terrain =
        yarvo::DynamicCast<playcore::cl_SimObject>(cl_ClassRegistrar::CreateObject("cl_Terrain"));
    ASSERT_TRUE(terrain);
    terrain->SetName("Terrain");
    terrain->SetID(m_spWorld->GetNextObjectID());
    m_spWorld->AddChild(*terrain);
    m_spWorld->AttachObject(*terrain);
    m_pTerrain = terrain;
    m_spCtrl = new cl_InputCameraCtrl();
    m_spMode = new cl_Viewport(m_spCtrl);
  }
  void TearDown() override {
    cl_OrvelViewportCameraMode::SetFadeOutDist(500.0f);
    m_spMode = nullptr;
    m_spCtrl = nullptr;
    m_spSelection = nullptr;
    m_spHud = nullptr;
    kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
    OrvelWorldFixture::TearDown();
  }

  float Zoom(cl_OrvelViewportCameraMode& mode) {
    float zoom = 0.0f;
    EXPECT_TRUE(mode.GetZoom(zoom));
    return zoom;
  }
  float Pitch(cl_OrvelViewportCameraMode& mode) {
    cl_Vector3 rotation;
    EXPECT_TRUE(mode.GetRotation(rotation));
    return rotation.x;
  }

  cl_SmartPointer<cl_HudDouble> m_spHud;
  cl_SmartPointer<kernel::cl_CoreNode> m_spSelection;
  playcore::cl_SimObject* m_pTerrain = nullptr;
  cl_SmartPointer<cl_InputCameraCtrl> m_spCtrl;
  cl_SmartPointer<cl_Viewport> m_spMode;
};

TEST_F(OutdoorCamera, TheZoomSetsPitchAndSpeedAlongTheHeightWithinItsRange) {
  // The start height of the defaults.
  EXPECT_EQ(Zoom(*m_spMode), 5500.0f);
  EXPECT_FLOAT_EQ(Pitch(*m_spMode), 80.0f);
  EXPECT_FLOAT_EQ(m_spMode->GetSpeed(), 20.0f);
  EXPECT_FLOAT_EQ(m_spMode->GetZoomStep(), 270.0f);
  struct st_Case {
    float asked, zoom, pitch, speed;
  } const cases[] = {
      {50.0f, 100.0f, 10.0f, 5.0f},
      {9000.0f, 5500.0f, 80.0f, 20.0f},
      {2800.0f, 2800.0f, 45.0f, 12.5f},
  };
  for (st_Case const& c : cases) {
    m_spMode->SetZoom(c.asked);
    EXPECT_EQ(Zoom(*m_spMode), c.zoom) << c.asked;
    EXPECT_FLOAT_EQ(Pitch(*m_spMode), c.pitch) << c.asked;
    EXPECT_FLOAT_EQ(m_spMode->GetSpeed(), c.speed) << c.asked;
  }
  // The height it has already changes nothing, not even the view-change flag.
  m_spMode->m_bRecalculate = false;
  m_spMode->SetXRot(33.0f);
  m_spMode->SetZoom(2800.0f);
  EXPECT_FALSE(m_spMode->m_bRecalculate);
  EXPECT_FLOAT_EQ(Pitch(*m_spMode), 33.0f);
}

TEST_F(OutdoorCamera, ARangeOfNoHeightTakesTheMinimumsPitchAndSpeed) {
  m_spGame->SetSettingFloat("GAME", "CameraMaxHeight", 100.0f);
  m_spGame->SetSettingFloat("GAME", "CameraStartHeight", 3000.0f);
  cl_SmartPointer<cl_OrvelViewportCameraMode> flat = new cl_OrvelViewportCameraMode(m_spCtrl);
  EXPECT_EQ(Zoom(*flat), 100.0f);
  EXPECT_FLOAT_EQ(Pitch(*flat), 10.0f);
  EXPECT_FLOAT_EQ(flat->GetSpeed(), 5.0f);
  flat->SetZoom(50.0f);
  EXPECT_FALSE(std::isnan(Pitch(*flat)));
}

TEST_F(OutdoorCamera, AWheelStepLowersTheCameraByOneStepAndSettingsShapeTheRange) {
  m_spCtrl->m_fAngleAxis = 1.0f;
  m_spMode->ProcessMovement(0.016f);
  EXPECT_FLOAT_EQ(Zoom(*m_spMode), 5500.0f - 270.0f);

  m_spGame->SetSettingFloat("GAME", "CameraSteps", 10.0f);
  m_spGame->SetSettingFloat("GAME", "CameraMaxPitch", 60.0f);
  m_spGame->SetSettingFloat("OPTIONS", "CameraObjectFade", 800.0f);
  cl_SmartPointer<cl_OrvelViewportCameraMode> coarse = new cl_OrvelViewportCameraMode(m_spCtrl);
  EXPECT_FLOAT_EQ(coarse->GetZoomStep(), 540.0f);
  EXPECT_FLOAT_EQ(Pitch(*coarse), 60.0f);
  EXPECT_EQ(cl_OrvelViewportCameraMode::ms_FadeOutDist, 800.0f);
}

TEST_F(OutdoorCamera,
       APositionOutsideTheScrollBoundariesIsBroughtBackAndBeyondTwoEdgesOntoTheirCorner) {
  // A quadrilateral whose second edge leans: projecting onto it alone would miss the corner.
  cl_Vector3 const corners[4] = {{0, 0, 0}, {1000, 0, 0}, {1200, 0, 1000}, {0, 0, 1000}};
  m_spWorld->SetOutdoorScrollBoundaries(corners);
  struct st_Case {
    cl_Vector3 from, to;
  } const cases[] = {
      {{500, 7, 500}, {500, 7, 500}},   // inside: unchanged
      {{500, 7, -300}, {500, 7, 0}},    // beyond the first edge: onto it
      {{2000, 7, -500}, {1000, 7, 0}},  // beyond the first two: their corner
      {{-100, 7, 1500}, {0, 7, 1000}},  // beyond the last two: their corner
  };
  m_spWorld->SetUseOutdoorScrollBoundaries(false);
  cl_Vector3 free(2000, 7, -500);
  m_spMode->ClipPositionAtWorldBoundaries(free);
  EXPECT_EQ(free, cl_Vector3(2000, 7, -500));
  m_spWorld->SetUseOutdoorScrollBoundaries(true);
  for (st_Case const& c : cases) {
    cl_Vector3 position = c.from;
    m_spMode->ClipPositionAtWorldBoundaries(position);
    EXPECT_NEAR(position.x, c.to.x, kTolerance) << c.from.x << ", " << c.from.z;
    EXPECT_EQ(position.y, c.to.y);
    EXPECT_NEAR(position.z, c.to.z, kTolerance) << c.from.x << ", " << c.from.z;
  }
}

TEST_F(OutdoorCamera,
       FollowingStepsInHundredthsAndEndsWhenTheObjectLeavesTheSelectionOrTheTerrain) {
  cl_OrvelObject* walker = Enter(cl_SmartPointer<cl_OrvelObject>(new cl_OrvelObject()), 500);
  walker->SetPosition({100, 40, 0});
  ASSERT_TRUE(walker->SetMoveArea(m_pTerrain, false));
  m_spSelection->AddLink(*walker);
  m_spWorld->SetFollowMe(walker);
  m_spMode->SetExtraTilt(0.5f);

  cl_Vector3 pivot(0, 7, 0);
  m_spMode->ProcessFollowMe(pivot, 0.035f);
  EXPECT_NEAR(pivot.x, 100.0f * (1.0f - 0.9f * 0.9f * 0.9f), 1e-3f);  // three steps
  EXPECT_FLOAT_EQ(pivot.y, 7.0f);
  EXPECT_NEAR(m_spMode->GetFollowTime(), 0.005f, 1e-5f);
  EXPECT_EQ(m_spMode->GetExtraTiltAngle(), 1.0f);
  m_spMode->ProcessFollowMe(pivot, 0.005f);  // the kept 0.005 s makes one more step
  EXPECT_NEAR(pivot.x, 100.0f * (1.0f - 0.9f * 0.9f * 0.9f * 0.9f), 1e-3f);

  m_spSelection->RemoveAllLinks();
  cl_Vector3 const before = pivot;
  m_spMode->ProcessFollowMe(pivot, 0.1f);
  EXPECT_EQ(pivot, before);
  EXPECT_EQ(m_spWorld->GetFollowMe(), nullptr);

  // Into a building: no longer followed either.
  cl_Building* building = Enter(cl_SmartPointer<cl_Building>(new cl_Building()), 501);
  m_spSelection->AddLink(*walker);
  m_spWorld->SetFollowMe(walker);
  ASSERT_TRUE(walker->SetMoveArea(building, false));
  m_spMode->ProcessFollowMe(pivot, 0.1f);
  EXPECT_EQ(pivot, before);
  EXPECT_EQ(m_spWorld->GetFollowMe(), nullptr);
}

TEST_F(OutdoorCamera, TheExtraTiltScalesThePitchReported) {
  m_spMode->SetXRot(60.0f);
  m_spMode->SetExtraTilt(0.5f);
  EXPECT_FLOAT_EQ(Pitch(*m_spMode), 30.0f);
  services::cl_Matrix3x4 expected;
  expected.RotateZXY(30.0f, 0.0f, 0.0f);
  services::cl_Matrix3x4 const rotation = m_spMode->GetRotationMatrix();
  cl_Vector3 const forward = rotation.TransformNoTranslate({0, 0, 1});
  cl_Vector3 const wanted = expected.TransformNoTranslate({0, 0, 1});
  EXPECT_NEAR(forward.y, wanted.y, 1e-5f);
  EXPECT_NEAR(forward.z, wanted.z, 1e-5f);
}

TEST_F(OutdoorCamera, TheEyeSitsBehindAndAboveThePivotAndTheKeysScrollAndStopFollowing) {
  m_spCtrl->SetCameraInputEnabled(true);
  m_spMode->SetPivot({0, 0, 0});
  m_spMode->ProcessMovement(0.1f);
  // Pivot on the ground (none here: 0) at the view height; the eye 200 back and the zoom
  // height along the view, pitched 80 down.
  EXPECT_EQ(m_spMode->GetPivot(), cl_Vector3(0, 180, 0));
  float const pitch = 80.0f * services::kDegToRad;
  cl_Vector3 const eye = m_spMode->GetEyePos();
  EXPECT_NEAR(eye.x, 0.0f, kTolerance);
  EXPECT_NEAR(eye.y, 180.0f + 5500.0f * std::sin(pitch), 0.5f);
  EXPECT_NEAR(eye.z, -200.0f - 5500.0f * std::cos(pitch), 0.5f);
  // The world keeps the terrain camera the player left.
  cl_Vector3 kept;
  float zoom = 0.0f, yaw = -1.0f;
  m_spWorld->RetrieveTerrainCamera(kept, zoom, yaw);
  EXPECT_EQ(kept, m_spMode->GetPivot());
  EXPECT_EQ(zoom, 5500.0f);
  EXPECT_EQ(yaw, 0.0f);

  cl_OrvelObject* walker = Enter(cl_SmartPointer<cl_OrvelObject>(new cl_OrvelObject()), 500);
  m_spWorld->SetFollowMe(walker);
  // Cursor up: along the view flattened (and not made whole again), 250 units a second at
  // speed 1, times the speed factor.
  m_spCtrl->m_fKeyMoveY = 1.0f;
  m_spMode->ProcessMovement(0.1f);
  EXPECT_NEAR(m_spMode->GetPivot().z, 20.0f * 0.1f * 250.0f * 1.5f * std::cos(pitch), 0.5f);
  EXPECT_EQ(m_spWorld->GetFollowMe(), nullptr);

  // Keys do nothing while the camera input is off.
  m_spCtrl->SetCameraInputEnabled(false);
  float const z = m_spMode->GetPivot().z;
  m_spMode->ProcessMovement(0.1f);
  EXPECT_EQ(m_spMode->GetPivot().z, z);
}

TEST_F(OutdoorCamera, TheMiddleButtonTurnsAndTiltsWithoutMoving) {
  m_spCtrl->m_bMouseMB = true;
  m_spCtrl->m_fMouseAxisX = 10.0f;
  m_spCtrl->m_fMouseAxisY = -40.0f;
  m_spMode->ProcessMovement(0.1f);
  cl_Vector3 rotation;
  m_spMode->GetRotation(rotation);
  EXPECT_NEAR(rotation.y, 357.0f, kTolerance);
  EXPECT_NEAR(m_spMode->GetExtraTiltAngle(), 0.8f, 1e-5f);
  EXPECT_EQ(m_spMode->GetPivot(), cl_Vector3(0, 180, 0));
}

TEST_F(OutdoorCamera, TheFixedModeNeverMemorisesTheTerrainCamera) {
  cl_Vector3 kept(1, 2, 3);
  m_spWorld->MemorizeTerrainCamera(kept, 777.0f, 45.0f);
  cl_SmartPointer<cl_OrvelFixedCameraMode> fixed = new cl_OrvelFixedCameraMode(m_spCtrl);
  fixed->SetPivot({500, 0, 500});
  m_spCtrl->m_fAngleAxis = 1.0f;
  fixed->ProcessMovement(0.1f);
  fixed->ProcessMovement(0.1f);
  cl_Vector3 position;
  float zoom = 0.0f, yaw = 0.0f;
  m_spWorld->RetrieveTerrainCamera(position, zoom, yaw);
  EXPECT_EQ(position, cl_Vector3(1, 2, 3));
  EXPECT_EQ(zoom, 777.0f);
  EXPECT_EQ(yaw, 45.0f);
  // Its distance follows the zoom along the curve; the change waits as forward movement.
  float const t = (5500.0f - 540.0f - 100.0f) / 5400.0f;
  EXPECT_NEAR(fixed->GetFixedDistance(), std::pow(t, 0.25f) * 2000.0f + 500.0f, 0.5f);
  EXPECT_EQ(fixed->GetPendingForward(), 0.0f);
}

// The fixed mode starts at the distance of its start height on the curve, with nothing to move;
// a zoom then moves the pivot by exactly the change of distance.
TEST_F(OutdoorCamera, TheFixedModeStartsAtItsStartHeightsDistance) {
  auto distance = [](float t) { return std::pow(t, 0.25f) * 2000.0f + 500.0f; };
  struct st_Case {
    float m_StartHeight, m_Fraction;
  } const cases[] = {{5500.0f, 1.0f}, {100.0f, 0.0f}, {1450.0f, 0.25f}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_StartHeight);
    m_spGame->SetSettingFloat("GAME", "CameraStartHeight", c.m_StartHeight);
    cl_SmartPointer<cl_OrvelFixedCameraMode> fixed = new cl_OrvelFixedCameraMode(m_spCtrl);
    EXPECT_NEAR(fixed->GetFixedDistance(), distance(c.m_Fraction), 0.5f);
    EXPECT_EQ(fixed->GetPendingForward(), 0.0f);
  }
  cl_SmartPointer<cl_OrvelFixedCameraMode> fixed =
      new cl_OrvelFixedCameraMode(m_spCtrl);  // from 1450
  fixed->SetZoom(1450.0f + 270.0f);
  EXPECT_NEAR(fixed->GetPendingForward(), distance(0.25f) - distance(0.3f), 0.5f);
}

TEST_F(OutdoorCamera, TheLockedCameraStaysWhereTheScriptPutsIt) {
  cl_SmartPointer<cl_OrvelCutsceneCameraMode> locked = new cl_OrvelCutsceneCameraMode(m_spCtrl);
  locked->SetPivot({10, 20, 30});
  locked->SetRotation({15, 270, 0});
  m_spCtrl->m_fAngleAxis = 1.0f;
  m_spCtrl->m_fKeyMoveY = 1.0f;
  locked->ProcessMovement(0.5f);
  EXPECT_EQ(locked->GetEyePos(), cl_Vector3(10, 20, 30));
  EXPECT_EQ(locked->GetPivot(), cl_Vector3(10, 20, 30));
  cl_Vector3 rotation;
  ASSERT_TRUE(locked->GetRotation(rotation));
  EXPECT_EQ(rotation, cl_Vector3(15, 270, 0));
}

// ---- which objects fade ----

class OutdoorFade : public OutdoorCamera {
 public:
  void SetUp() override {
    OutdoorCamera::SetUp();
    std::filesystem::create_directories(m_Root / "data");
    std::ofstream(m_Root / "data" / "Block.model.json")
        << R"({"bounds": {"min": [-100, 0, -100], "max": [100, 300, 100]}, "materials": [{"name": "BUILDING_COLOR"}]})";
    MakeDatabase(R"(
CREATE TABLE Models (id INTEGER PRIMARY KEY, path TEXT, name TEXT, flags INTEGER);
INSERT INTO Models VALUES (11, '', 'Block', 1);
INSERT INTO Models VALUES (12, '', 'Block', 0);
CREATE TABLE Buildings (id INTEGER PRIMARY KEY, name TEXT, model INTEGER);
INSERT INTO Buildings VALUES (1, 'Fading', 11);
INSERT INTO Buildings VALUES (2, 'Solid', 12);
)");
    m_World3D = std::make_unique<world3dtest::cl_World3D>();
    m_spScene = m_World3D->AddScene("Terrain");
  }
  void TearDown() override {
    m_spDecorator = nullptr;
    m_spScene = nullptr;
    m_World3D.reset();
    DropDatabase();
    OutdoorCamera::TearDown();
  }
  cl_SmartPointer<drawcore::i_Object3D> Model(cl_Vector3 const& at) {
    cl_SmartPointer<drawcore::i_Object3D> model = m_World3D->World()->LoadModel("Block.nif");
    EXPECT_TRUE(model);
    if (model) model->SetPosition(at);
    return model;
  }
  drawcore::i_Object3D* Building(int id, int proto, cl_Vector3 const& at) {
    cl_SmartPointer<cl_ModelBuilding> building = new cl_ModelBuilding();
    building->SetProto(proto);
    building->GiveModel(Model(at));
    Enter(building, id);
    building->SetPosition(at);
    // Filed in the world's index while outdoors.
    EXPECT_TRUE(building->SetMoveArea(m_pTerrain, false));
    return building->GetModel();
  }
  bool Faded(drawcore::i_Object3D* object) {
    return m_spMode->GetFadeMgr()->FindEntry(object) != nullptr;
  }

  std::unique_ptr<world3dtest::cl_World3D> m_World3D;
  cl_SmartPointer<drawcore::i_Scene3D> m_spScene;
  cl_SmartPointer<cl_TerrainDecorator> m_spDecorator;
};

TEST_F(OutdoorFade, NearBuildingsWithTheFadeBitAndAtMostSixteenDecorationsFade) {
  drawcore::i_Object3D* nearFading = Building(600, 1, {0, 0, 300});
  drawcore::i_Object3D* nearSolid = Building(601, 2, {0, 0, -300});
  // Within the search but beyond the fade distance, with the half width's allowance: 500 +
  // 50 is the edge.
  drawcore::i_Object3D* farFading = Building(602, 1, {0, 0, 1200});
  drawcore::i_Object3D* edgeFading = Building(603, 1, {0, 0, 545});
  // The world finds its decorations among its children when its physics are set up.
  m_spDecorator = new cl_TerrainDecorator();
  m_spDecorator->SetName("TerrainDecorators");
  m_spWorld->AddChild(*m_spDecorator);
  m_spWorld->InitPhysicsData();
  ASSERT_EQ(m_spWorld->GetDecoratorManager(), m_spDecorator.Get());
  // Twenty decorations in a row, shown in the outdoor scene: all but the first fade.
  m_spWorld->SetTerrain3D(m_spScene);
  ASSERT_TRUE(m_spDecorator->InsertElements(m_spWorld));
  m_spDecorator->ShowElements(m_spWorld);
  for (int i = 0; i < 20; ++i) {
    m_spDecorator->ExportElement(i == 0 ? 12 : 11, {static_cast<float>(i), 0, 100},
                                 services::cl_Matrix3x4(), false);
  }
  std::vector<drawcore::i_Object3D*> elements;
  for (int i = 0; i < 20; ++i) elements.push_back(m_spDecorator->GetElement(i).m_spModel);
  ASSERT_EQ(std::count(elements.begin(), elements.end(), nullptr), 0);

  cl_Vector3 const eye(0, 150, 0);  // level with the blocks' centres
  m_spMode->ProcessObjectFade(m_spScene, eye, 0.1f);
  EXPECT_TRUE(Faded(nearFading));
  EXPECT_FALSE(Faded(nearSolid));
  EXPECT_FALSE(Faded(farFading));
  EXPECT_TRUE(Faded(edgeFading));
  EXPECT_FALSE(Faded(elements[0]));  // its model does not fade
  for (int i = 1; i < 16; ++i) EXPECT_TRUE(Faded(elements[i])) << i;
  for (int i = 16; i < 20; ++i) EXPECT_FALSE(Faded(elements[i])) << i;

  // Fading off: nothing is asked for or advanced, and what is faded stays as it is.
  cl_OrvelViewportCameraMode::SetFadeOutDist(0.0f);
  float const elapsed = m_spMode->GetFadeMgr()->FindEntry(nearFading)->m_fElapsed;
  m_spMode->ProcessObjectFade(m_spScene, eye, 0.1f);
  ASSERT_TRUE(Faded(nearFading));
  EXPECT_EQ(m_spMode->GetFadeMgr()->FindEntry(nearFading)->m_fElapsed, elapsed);

  // Without a scene nothing happens at all.
  cl_OrvelViewportCameraMode::SetFadeOutDist(500.0f);
  m_spMode->ProcessObjectFade(nullptr, eye, 5.0f);
  EXPECT_EQ(m_spMode->GetFadeMgr()->FindEntry(nearFading)->m_fElapsed, elapsed);
}

TEST_F(OutdoorFade, TheBuildingUnderTheEyeIsLookedForAtMostEveryTenthOfASecondAndFades) {
  drawcore::i_Object3D* model = Building(600, 2, {0, 0, 0});
  model->SetValueInt("GameObj", 600);
  ASSERT_TRUE(m_spScene->AddObject(model));
  cl_Vector3 const eye(0, 200, 0);
  // The first test runs at once; the next waits until 0.1 s of frames have passed since it.
  m_spMode->SetZoom(3000.0f);
  EXPECT_NEAR(m_spMode->CalcHoverOffset(m_spScene, eye, 0.016f), 100.0f, kTolerance);
  EXPECT_EQ(m_spMode->GetHoverBuilding(), model);
  // Within 0.1 s the stored offset stands, whatever stands below.
  m_spScene->RemoveObject(model);
  EXPECT_NEAR(m_spMode->CalcHoverOffset(m_spScene, eye, 0.016f), 100.0f, kTolerance);
  EXPECT_EQ(m_spMode->CalcHoverOffset(nullptr, eye, 1.0f), 0.0f);

  ASSERT_TRUE(m_spScene->AddObject(model));
  m_spMode->m_HoverBuilding = model;
  m_spMode->ProcessObjectFade(m_spScene, {0, 5000, 5000}, 0.1f);
  EXPECT_TRUE(Faded(model));  // not a fading model, but the one the camera hovers over
}

}  // namespace
}  // namespace worldtest
