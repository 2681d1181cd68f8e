// The cutscene preview: the scene model in the world's current scene, the main camera on its
// "camcube", what a missing model or scene leaves, and the run's switch that starts it with the
// world session.
#include <string>

#include "ModuleFixture.h"
#include "ProgramFixture.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/World3D.h"
#include "orvelii/CutsceneController.h"
#include "services/FileSystem.h"

namespace cutscenetest {
namespace {

using namespace yarvo;
using orvelii::cl_CutsceneController;
using services::cl_Vector3;

// Setup enables nothing and creates no scene: the module is only attached, and each test decides
// through AddScene whether the world has a current scene when Enable runs. The tests then drive
// RenderFrame by hand and read the result from the fixture's camera.
class CutscenePreview : public moduletest::ModuleFixture {
 protected:
  void SetUp() override {
    ModuleFixture::SetUp();
    // Init has to run on a new instance, so that the data pack and this test's own user directory
    // apply rather than the paths of an instance made earlier.
    services::cl_FileSystem::DestroyInstance();
    ASSERT_TRUE(services::cl_FileSystem::GetInstance()->Init(
        ORVELII_DATA_PACK_DIR, (m_Root / "user").c_str(), ORVELII_DATA_PACK_DIR));
    StartRenderer();
    m_spWorld3D = m_pRenderer->CreateWorld(nullptr);
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld3D, "\\World3D"));
    // This is the mark for "not moved": later tests expect x to be exactly 1 after a frame in
    // which the preview has nothing to follow.
    m_spCamera->SetPosition({1, 2, 3});
    m_spPreview = new cl_CutsceneController();
    m_spGame->AttachModule(cl_CutsceneController::kModuleName, *m_spPreview);
  }
  void TearDown() override {
    // The module goes first, while the scene and the world it worked on still exist. The world is
    // unregistered before its pointer is cleared, because the call needs the object.
    m_spGame->DetachModule(cl_CutsceneController::kModuleName);
    m_spPreview = nullptr;
    m_spScene = nullptr;
    kernel::cl_Core::GetInstance()->UnregisterNode(*m_spWorld3D);
    m_spWorld3D = nullptr;
    ModuleFixture::TearDown();
  }
  // The world's current scene.
  void AddScene() {
    kernel::cl_PropertyHolder description;
    m_spScene = m_spWorld3D->CreateScene(description, 0, 0);
    ASSERT_TRUE(m_spScene);
    m_spWorld3D->AddObject(m_spScene);
    ASSERT_EQ(m_spWorld3D->GetCurrentScene(), m_spScene.Get());
  }
  bool Enable() { return m_spGame->EnableModule(cl_CutsceneController::kModuleName, 0); }
  // The property is read apart from EnableModule's answer, so a test can check both what the call
  // returned and what state the module is left in.
  bool Enabled() { return m_spPreview->GetValueInt("Enabled") == 1; }
  cl_Vector3 CameraPosition() {
    cl_Vector3 at;
    m_spCamera->GetPosition(at);
    return at;
  }

  cl_SmartPointer<drawcore::i_World3D> m_spWorld3D;
  cl_SmartPointer<drawcore::i_Scene3D> m_spScene;
  cl_SmartPointer<cl_CutsceneController> m_spPreview;
};

TEST_F(CutscenePreview, TheCameraTakesCamcubesPlaceAndTheAnglesOfItsMatrixsThirdRow) {
  AddScene();
  ASSERT_TRUE(Enable());
  drawcore::i_Object3D* model = m_spPreview->GetSceneModel();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->GetScene(), m_spScene.Get());
  // The model stands where its node "position" said; the camera node stands in the scene.
  cl_Vector3 at;
  model->GetPosition(at);
  // These coordinates are data of the scene model in the pack and have to change together with it.
  EXPECT_NEAR(at.x, 400.0f, 0.01f);
  EXPECT_NEAR(at.y, 120.0f, 0.01f);
  EXPECT_NEAR(at.z, -250.0f, 0.01f);
  drawcore::i_Object3D* cameraNode = m_spPreview->GetCameraNode();
  ASSERT_NE(cameraNode, nullptr);
  // Without a parent, the node's place is given in the scene and not relative to the model.
  EXPECT_EQ(cameraNode->GetParentObject(), nullptr);
  EXPECT_EQ(cameraNode->GetScene(), m_spScene.Get());

  // The carrier is read after this frame, so the comparison holds for whatever pose the model has
  // then.
  m_spPreview->RenderFrame(0.0f, 0.1f);
  drawcore::i_Object3D* carrier = model->FindChild("camcube");
  ASSERT_NE(carrier, nullptr);
  cl_Vector3 expected;
  carrier->GetWorldPosition(expected);
  cl_Vector3 const camera = CameraPosition();
  EXPECT_NEAR(camera.x, expected.x, 0.01f);
  EXPECT_NEAR(camera.y, expected.y, 0.01f);
  EXPECT_NEAR(camera.z, expected.z, 0.01f);
  services::cl_Matrix3x4 matrix;
  carrier->GetWorldRotationMatrix(matrix);
  // The third row is taken as a direction, and its Euler angles are the base for the camera's.
  cl_Vector3 row(matrix.GetEntry(2, 0), matrix.GetEntry(2, 1), matrix.GetEntry(2, 2)), euler;
  row.GetEulerAngles(euler.x, euler.y, euler.z);
  cl_Vector3 angles;
  m_spCamera->GetRotation(angles);
  EXPECT_NEAR(angles.x, euler.x, 0.01f);
  // The y angle is mirrored: a direction at 30 degrees has to give a camera angle of 150. The z
  // angle is expected to be 0 and does not follow euler.z.
  EXPECT_NEAR(angles.y, 180.0f - euler.y, 0.01f);
  EXPECT_NEAR(angles.z, 0.0f, 0.01f);

  // Off again: the model and its camera node leave the scene, the camera stays where it was.
  EXPECT_TRUE(m_spGame->DisableModule(cl_CutsceneController::kModuleName));
  EXPECT_EQ(m_spPreview->GetSceneModel(), nullptr);
  // The lookup by name asks the scene itself, so a node that the module forgot but left behind
  // would be found here.
  EXPECT_EQ(m_spScene->FindObject("camera"), nullptr);
  m_spPreview->RenderFrame(0.0f, 0.1f);
  EXPECT_NEAR(CameraPosition().x, camera.x, 0.01f);
}

TEST_F(CutscenePreview, AMissingOrForeignModelLeavesTheModuleEnabledAndTheCameraAlone) {
  AddScene();
  // The second path climbs out of the data directory with "..". Both have to end alike: enabled,
  // but with no model.
  for (char const* file : {"characters/NoSuchScene.nif", "../outside/Scene.nif"}) {
    m_spGame->SetSettingString("GFX", "Cutscene", file);
    EXPECT_TRUE(Enable()) << file;
    EXPECT_TRUE(Enabled()) << file;
    EXPECT_EQ(m_spPreview->GetSceneModel(), nullptr) << file;
    m_spPreview->RenderFrame(0.0f, 0.1f);
    EXPECT_EQ(CameraPosition().x, 1.0f) << file;
    // Switching off ends the round, so that the next Enable starts afresh with the next file
    // setting.
    m_spGame->DisableModule(cl_CutsceneController::kModuleName);
  }
}

TEST_F(CutscenePreview, WithoutACurrentSceneEnableAnswersFalseAndNothingMoves) {
  // Unlike a missing model, which leaves the module enabled, a missing scene makes the enabling
  // itself fail.
  EXPECT_FALSE(Enable());
  EXPECT_EQ(m_spPreview->GetSceneModel(), nullptr);
  m_spPreview->RenderFrame(0.0f, 0.1f);
  EXPECT_EQ(CameraPosition().x, 1.0f);
}

}  // namespace
}  // namespace cutscenetest

namespace programtest {
namespace {

// One program run per test: its shut-down ends the process's classes.
TEST_F(ProgramTest, TheSwitchCutscenePreviewStartsThePreviewWithTheWorldSession) {
  bool withWorld = false, enabled = false;
  Run(
      "Days=1 CutscenePreview=1",
      [&](cl_OrvelIIGame& game, int) {
        auto* preview = game.GetModuleByName(yarvo::orvelii::cl_CutsceneController::kModuleName);
        // Frames before the world or the module exists are skipped and do not count as failures.
        if (!World() || !preview) return;
        withWorld = true;
        // Once seen, the enabled state is kept, so a later frame in which the module is off cannot
        // clear it.
        enabled = enabled || preview->GetValueInt("Enabled") == 1;
      },
      20);
  EXPECT_TRUE(withWorld);
  EXPECT_TRUE(enabled);
}

TEST_F(ProgramTest, WithoutTheSwitchNoPreviewJoinsTheSession) {
  bool seen = false, withWorld = false;
  Run(
      "Days=1",
      [&](cl_OrvelIIGame& game, int) {
        // This proves that the run reached a world; without it, the test would also pass on a run
        // that never started a session.
        withWorld = withWorld || World();
        seen = seen || game.GetModuleByName(yarvo::orvelii::cl_CutsceneController::kModuleName);
      },
      20);
  EXPECT_TRUE(withWorld);
  EXPECT_FALSE(seen);
}

}  // namespace
}  // namespace programtest
