// The cutscene camera: poses that jump or blend (linear, sine, logistic; the heading the short way
// round), the eye pulled in front of what stands between it and the focus, the record, and the
// controller's cutscene mode that shows one camera and moves all of them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "RecordStream.h"
#include "SimsFixture.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/World3D.h"
#include "kernel/Core.h"
#include "kernel/PropertyHolder.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/CutsceneCamera.h"
#include "orvelgameobjects/CutsceneMgr.h"
#include "orvelgameobjects/OrvelCameraCtrl.h"
#include "playcore/PlaycoreBinding.h"
#include "services/FileSystem.h"
#include "shellkit/LuaScriptMgr.h"

namespace simfixture {
namespace {

using services::cl_Vector3;

void ExpectNear(cl_Vector3 const& actual, cl_Vector3 const& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// ---- poses and blends: no controller, so nothing pulls the eye in

TEST(CutsceneCameraPose, SetWithoutABlendJumpsAndABlendFollowsItsCurve) {
  cl_SmartPointer<cl_CutsceneCamera> camera = new cl_CutsceneCamera();
  EXPECT_EQ(camera->GetBlendMode(), cl_CutsceneCamera::EN_BLEND_NONE);
  EXPECT_FALSE(camera->IsActive());
  camera->Set(0, {100, 50, 0}, {10, 20, 0}, {0, 0, 0});
  ExpectNear(camera->GetEyePos(), {100, 50, 0});
  ExpectNear(camera->GetRotation(), {10, 20, 0});
  camera->ProcessMovement(0.5f);
  ExpectNear(camera->GetEyePos(), {100, 50, 0});

  // The share of the way from (0, 0, 0) to (400, 0, 0) after `elapsed` of a 2-s blend.
  struct st_Case {
    char const* what;
    int mode;
    float elapsed;
    float share;
  } const cases[] = {
      {"linear, a quarter of the time", cl_CutsceneCamera::EN_BLEND_LINEAR, 0.5f, 0.25f},
      {"sine, half the time", cl_CutsceneCamera::EN_BLEND_SINE, 1.0f, 0.5f},
      {"sine, a quarter of the time", cl_CutsceneCamera::EN_BLEND_SINE, 0.5f, 0.1464466f},
      {"logistic, at the start", cl_CutsceneCamera::EN_BLEND_LOGISTIC, 0.0f, 0.0066929f},
      {"logistic, half the time", cl_CutsceneCamera::EN_BLEND_LOGISTIC, 1.0f, 0.5f},
      {"an unknown mode runs linear", 7, 1.5f, 0.75f},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    cl_SmartPointer<cl_CutsceneCamera> blended = new cl_CutsceneCamera();
    blended->Set(0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0});
    blended->Blend(2.0f, c.mode);
    blended->Set(0, {400, 0, 0}, {0, 0, 0}, {0, 0, 0});
    ExpectNear(blended->GetEyePos(), {0, 0, 0});  // Set gives the blend its target only
    blended->ProcessMovement(c.elapsed);
    EXPECT_NEAR(blended->GetEyePos().x, 400.0f * c.share, 1e-3f);
    EXPECT_EQ(blended->GetBlendMode(), c.mode);
  }
}

TEST(CutsceneCameraPose, ABlendEndsOnItsTargetAndTurnsTheShortWayRound) {
  cl_SmartPointer<cl_CutsceneCamera> camera = new cl_CutsceneCamera();
  camera->Set(0, {0, 0, 0}, {0, 170, 0}, {0, 0, 0});
  camera->Blend(2.0f, cl_CutsceneCamera::EN_BLEND_LINEAR);
  camera->Set(0, {200, 0, 0}, {30, -170, 0}, {0, 0, 0});
  camera->ProcessMovement(1.0f);
  // Half of 20 degrees through 180, not half of 340 degrees back through 0.
  EXPECT_NEAR(camera->GetRotation().y, -180.0f, 1e-3f);
  EXPECT_NEAR(camera->GetRotation().x, 15.0f, 1e-3f);
  camera->ProcessMovement(1.0f);
  EXPECT_EQ(camera->GetBlendMode(), cl_CutsceneCamera::EN_BLEND_NONE);
  ExpectNear(camera->GetEyePos(), {200, 0, 0});
  ExpectNear(camera->GetRotation(), {30, -170, 0});
}

// A blend without length lands on its target at once instead of dividing by zero.
TEST(CutsceneCameraPose, ABlendOfNoLengthJumpsToItsEndPose) {
  for (float elapsed : {0.0f, 0.1f}) {
    SCOPED_TRACE(elapsed);
    cl_SmartPointer<cl_CutsceneCamera> camera = new cl_CutsceneCamera();
    camera->Set(0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0});
    camera->Blend(0.0f, cl_CutsceneCamera::EN_BLEND_SINE);
    camera->Set(0, {10, 20, 30}, {5, 90, 0}, {0, 0, 0});
    camera->ProcessMovement(elapsed);
    ExpectNear(camera->GetEyePos(), {10, 20, 30});
    ExpectNear(camera->GetRotation(), {5, 90, 0});
    EXPECT_EQ(camera->GetBlendMode(), cl_CutsceneCamera::EN_BLEND_NONE);
  }
}

// ---- the record

// Every field of the camera, for comparing two of them.
std::vector<float> Fields(cl_CutsceneCamera& camera) {
  std::vector<float> out{static_cast<float>(camera.GetAreaID()),
                         static_cast<float>(camera.GetBlendMode())};
  for (cl_Vector3 const& v : {camera.GetEyePos(), camera.GetRotation(), camera.GetFocus()}) {
    out.insert(out.end(), {v.x, v.y, v.z});
  }
  return out;
}

// A camera halfway through a blend: its start and target are only seen as it goes on.
cl_SmartPointer<cl_CutsceneCamera> HalfwayCamera() {
  cl_SmartPointer<cl_CutsceneCamera> camera = new cl_CutsceneCamera();
  camera->SetName("Overlook");
  camera->Set(12, {1, 2, 3}, {4, 5, 6}, {7, 8, 9});
  camera->Blend(4.0f, cl_CutsceneCamera::EN_BLEND_SINE);
  camera->Set(12, {101, 2, 3}, {4, 65, 6}, {-7, -8, -9});
  camera->ProcessMovement(1.0f);
  camera->SetActive(true);
  return camera;
}

TEST(CutsceneCameraRecord, ASavedCameraLoadsInactiveAndBlendsOnAsItWould) {
  cl_SmartPointer<cl_CutsceneCamera> camera = HalfwayCamera();
  recordtest::t_Bytes const bytes = recordtest::Savegame(*camera);
  ASSERT_FALSE(bytes.empty());
  cl_SmartPointer<cl_CutsceneCamera> loaded = recordtest::LoadedFrom<cl_CutsceneCamera>(bytes);
  ASSERT_NE(loaded, nullptr);
  EXPECT_STREQ(loaded->GetName(), "Overlook");
  EXPECT_FALSE(loaded->IsActive()) << "a loaded camera waits for a mode to show it";
  EXPECT_EQ(Fields(*loaded), Fields(*camera));
  camera->ProcessMovement(1.0f);
  loaded->ProcessMovement(1.0f);
  EXPECT_EQ(Fields(*loaded), Fields(*camera)) << "start, target and elapsed time came along";
  EXPECT_EQ(recordtest::Savegame(*loaded), recordtest::Savegame(*camera));
}

// Sets a registered class version while it lives: bare records are read as that version.
class cl_ClassVersion {
 public:
  cl_ClassVersion(st_ObjectCreateStruct& cs, unsigned version)
      : m_CS(cs), m_Kept(cs.m_ClassVersion) {
    cs.m_ClassVersion = version;
  }
  ~cl_ClassVersion() { m_CS.m_ClassVersion = m_Kept; }

 private:
  st_ObjectCreateStruct& m_CS;
  unsigned m_Kept;
};

// Version 1 had no focus point; a record cut short loads nothing of itself.
TEST(CutsceneCameraRecord, AVersionOneRecordHasNoFocusAndAShortOneFailsWhole) {
  auto write = [](bool withFocus, bool whole) {
    return recordtest::Written([&](kernel::cl_SerializeStream& stream) {
      // A record read alone is read without member tables: written so too.
      stream.SetSerializeFlags(0);
      cl_SmartPointer<cl_CutsceneCamera> node = new cl_CutsceneCamera();
      node->kernel::cl_CoreNode::Save(stream);
      stream << 3;                       // area
      stream << 1.0f << 2.0f << 3.0f;    // eye
      stream << 10.0f << 20.0f << 0.0f;  // rotation
      if (withFocus) stream << 7.0f << 7.0f << 7.0f;
      stream << -1 << 0.0f << 0.0f;  // no blend, duration, elapsed
      if (!whole) return;
      for (int i = 0; i < 4; ++i) stream << 1.0f << 2.0f << 3.0f;  // start, target poses
    });
  };
  {
    recordtest::t_Bytes const old = write(false, true);
    cl_ClassVersion const as(cl_CutsceneCamera::m_cs, 1);
    cl_SmartPointer<cl_CutsceneCamera> camera = new cl_CutsceneCamera();
    ASSERT_TRUE(
        recordtest::ReadFrom(old, [&](kernel::cl_SerializeStream& s) { return camera->Load(s); }));
    EXPECT_EQ(camera->GetAreaID(), 3);
    ExpectNear(camera->GetEyePos(), {1, 2, 3});
    ExpectNear(camera->GetRotation(), {10, 20, 0});
    ExpectNear(camera->GetFocus(), {0, 0, 0});
  }
  cl_SmartPointer<cl_CutsceneCamera> camera = HalfwayCamera();
  std::vector<float> const before = Fields(*camera);
  EXPECT_FALSE(recordtest::ReadFrom(
      write(true, false), [&](kernel::cl_SerializeStream& s) { return camera->Load(s); }));
  EXPECT_EQ(Fields(*camera), before);
}

// ---- in a world: the controller, the scene the eye is pulled in, the cutscene's script

class CutsceneCameraTest : public SimFixture {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    m_User = std::filesystem::temp_directory_path() /
             ("orvelii-cutscenecam-" + std::to_string(getpid()));
    std::filesystem::create_directories(m_User);
    services::cl_FileSystem::DestroyInstance();
    ASSERT_TRUE(services::cl_FileSystem::GetInstance()->Init(
        ORVELII_SOURCE_DATA_DIR, m_User.c_str(), ORVELII_SOURCE_DATA_DIR));
    shellkit::cl_LuaScriptMgr::DestroyInstance();
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    if (core->FindNode("\\ScriptMgr")) core->UnregisterNode("\\ScriptMgr");
    shellkit::cl_LuaScriptMgr::GetInstance()->RegisterBinding("playcore",
                                                              &playcore::RegisterPlaycoreBinding);
    core->RegisterNode(*shellkit::cl_LuaScriptMgr::GetInstance(), "\\ScriptMgr");
    ASSERT_TRUE(core->RegisterNode(*m_spWorld, "\\World"));

    StartRenderer();
    m_spWorld3D = m_pRenderer->CreateWorld(nullptr);
    ASSERT_TRUE(m_spWorld3D);
    kernel::cl_PropertyHolder description;
    m_spScene = m_spWorld3D->CreateScene(description, 0, 0);
    ASSERT_TRUE(m_spScene);
    m_spCtrl = new cl_OrvelCameraCtrl();
    m_spGame->AttachModule("CameraCtrl", *m_spCtrl);
    // After the controller: going to the terrain on attaching shows the world's scene.
    m_spCamera->SetScene(m_spScene);
    m_Mode = new cl_CutsceneCameraMode(m_spCtrl);
    ASSERT_TRUE(m_spCtrl->SetChildAt(m_Mode, 8));
  }
  void TearDown() override {
    if (m_spCtrl && m_Mode) m_spCtrl->RemoveChild(*m_Mode);
    m_Mode = nullptr;
    m_spScene = nullptr;
    m_spWorld3D = nullptr;
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    if (core->FindNode("\\World")) core->UnregisterNode("\\World");
    if (core->FindNode("\\ScriptMgr")) core->UnregisterNode("\\ScriptMgr");
    shellkit::cl_LuaScriptMgr::DestroyInstance();
    SimFixture::TearDown();
    m_spCtrl = nullptr;
    std::filesystem::remove_all(m_User);
  }

  // A box of the data pack's one-unit model, `size` wide and high, standing on `base`, that
  // picks as the game object `id`.
  void Box(cl_Vector3 const& base, float size, int id) {
    cl_SmartPointer<drawcore::i_Object3D> box = m_spWorld3D->LoadModel("Spot.nif");
    ASSERT_TRUE(box);
    box->SetScale(size);
    box->SetPosition(base);
    box->SetValueInt("GameObj", id);
    m_spScene->AddObject(box);
  }
  // A plain game object of the world: it stands still and so holds the eye back.
  int Wall() {
    cl_SmartPointer<cl_OrvelObject> wall = new cl_OrvelObject();
    return Enter(wall, m_spWorld->GetNextObjectID())->GetID();
  }
  cl_Cutscene* TestCutscene(char const* name) {
    cl_SmartPointer<kernel::cl_PropTempHolder> properties = new kernel::cl_PropTempHolder();
    properties->SetValueString("Dir", "Test/Cutscenes");
    properties->SetValueString("File", name);
    return yarvo::DynamicCast<cl_Cutscene>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Cutscene", properties)));
  }

  std::filesystem::path m_User;
  cl_SmartPointer<drawcore::i_World3D> m_spWorld3D;
  cl_SmartPointer<drawcore::i_Scene3D> m_spScene;
  cl_SmartPointer<cl_OrvelCameraCtrl> m_spCtrl;
  cl_SmartPointer<cl_CutsceneCameraMode> m_Mode;
};

// The eye looks at the focus from 200 along +z; what stands at 100 decides where it ends up.
TEST_F(CutsceneCameraTest, AWallPullsTheEyeInButASimNeitherDoesNorAnotherAreasCamera) {
  int const here = m_spCtrl->GetCurrentAreaID();
  int const wall = Wall();
  cl_Sim* sim = NewSim();
  ASSERT_NE(sim, nullptr);
  cl_Vector3 const focus(0, 10, 0), eye(0, 10, 200);
  struct st_Case {
    char const* what;
    int standing;  // the game object of the box; 0 for no box
    float boxZ;    // the middle of the box, 20 wide, deep and high
    int area;
    cl_Vector3 eye;
    float expectedZ;
  } const cases[] = {
      {"nothing between", 0, 100.0f, here, eye, 200.0f},
      {"a wall", wall, 100.0f, here, eye, 90.0f},  // the box's near face
      {"a sim", sim->GetID(), 100.0f, here, eye, 200.0f},
      {"a wall, the camera elsewhere", wall, 100.0f, here + 1000, eye, 200.0f},
      {"a wall beyond the eye", wall, 100.0f, here, {0, 10, 50}, 50.0f},
      // The ray starts inside the box and meets it at once: only the near eye is spared.
      {"a wall round the focus", wall, 0.0f, here, {0, 10, 1}, 0.0f},
      {"a wall round the focus, the eye within 0.1", wall, 0.0f, here, {0, 10, 0.05f}, 0.05f},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    m_spScene = m_spWorld3D->CreateScene(kernel::cl_PropertyHolder(), 0, 0);
    m_spCamera->SetScene(m_spScene);
    if (c.standing) Box({0, 0, c.boxZ}, 20.0f, c.standing);
    cl_SmartPointer<cl_CutsceneCamera> camera = new cl_CutsceneCamera();
    camera->Set(c.area, c.eye, {0, 180, 0}, focus);
    EXPECT_NEAR(camera->GetEyePos().z, c.expectedZ, 1e-3f);
    EXPECT_NEAR(camera->GetEyePos().y, 10.0f, 1e-3f);
  }
}

// A running blend has its start and its target pulled in too, so it never flies through the wall.
TEST_F(CutsceneCameraTest, ABlendIsPulledInAtBothEnds) {
  int const here = m_spCtrl->GetCurrentAreaID();
  Box({0, 0, 100}, 20.0f, Wall());
  Box({0, 0, -100}, 20.0f, Wall());
  cl_SmartPointer<cl_CutsceneCamera> camera = new cl_CutsceneCamera();
  camera->Set(here + 1000, {0, 10, 200}, {0, 0, 0}, {0, 10, 0});  // elsewhere: stays at 200
  camera->Blend(1.0f, cl_CutsceneCamera::EN_BLEND_LINEAR);
  camera->Set(here, {0, 10, -200}, {0, 0, 0}, {0, 10, 0});
  EXPECT_NEAR(camera->GetEyePos().z, 90.0f, 1e-3f) << "the current eye, from the start";
  camera->ProcessMovement(0.5f);
  EXPECT_NEAR(camera->GetEyePos().z, 0.0f, 1e-3f) << "halfway between 90 and -90";
  camera->ProcessMovement(0.5f);
  EXPECT_NEAR(camera->GetEyePos().z, -90.0f, 1e-3f);
}

// The mode shows one camera: the cutscenes hear when their cameras come and go, a camera
// without cutscene is shown silently, and every registered camera moves whether shown or not.
TEST_F(CutsceneCameraTest, TheModeShowsOneCameraAndTellsItsCutscene) {
  cl_Cutscene* first = TestCutscene("Camera");
  cl_Cutscene* second = TestCutscene("Camera");
  ASSERT_TRUE(first && second);
  m_spWorld->GetCutsceneMgr()->AddChild(*first);
  m_spWorld->GetCutsceneMgr()->AddChild(*second);
  cl_SmartPointer<cl_CutsceneCamera> a = new cl_CutsceneCamera();
  cl_SmartPointer<cl_CutsceneCamera> b = new cl_CutsceneCamera();
  cl_SmartPointer<cl_CutsceneCamera> loose = new cl_CutsceneCamera();
  first->SetCamera(a);
  second->SetCamera(b);
  EXPECT_EQ(a->GetCutscene(), first);
  EXPECT_EQ(loose->GetCutscene(), nullptr);

  m_Mode->SetCutsceneCamera(a);
  EXPECT_TRUE(a->IsActive());
  EXPECT_EQ(first->GetDataFloat("Enabled"), 1.0f);
  m_Mode->SetCutsceneCamera(a);
  EXPECT_EQ(first->GetDataFloat("Enabled"), 1.0f) << "the same camera again changes nothing";
  m_Mode->SetCutsceneCamera(b);
  EXPECT_FALSE(a->IsActive());
  EXPECT_EQ(first->GetDataFloat("Disabled"), 1.0f);
  EXPECT_EQ(second->GetDataFloat("Enabled"), 1.0f);
  EXPECT_EQ(m_Mode->GetActiveCutsceneCamera(), b.Get());

  m_Mode->SetCutsceneCamera(loose);
  EXPECT_FALSE(loose->IsActive());
  EXPECT_EQ(second->GetDataFloat("Disabled"), 1.0f);
  EXPECT_EQ(m_Mode->GetActiveCutsceneCamera(), loose.Get());
  m_Mode->SetCutsceneCamera(nullptr);
  EXPECT_EQ(m_Mode->GetActiveCutsceneCamera(), nullptr);

  // The pose the mode reports is the active camera's.
  b->Set(0, {5, 6, 7}, {10, 20, 0}, {0, 0, 0});
  m_Mode->SetCutsceneCamera(b);
  ExpectNear(m_Mode->GetEyePos(), {5, 6, 7});
  cl_Vector3 rotation;
  ASSERT_TRUE(m_Mode->GetRotation(rotation));
  ExpectNear(rotation, {10, 20, 0});
  services::cl_Matrix3x4 expected;
  expected.RotateZXY(10, 20, 0);
  ExpectNear(m_Mode->GetRotationMatrix().TransformNoTranslate({0, 0, 1}),
             expected.TransformNoTranslate({0, 0, 1}));

  // Background movement: both cameras blend; a camera that goes is forgotten.
  m_Mode->Register(a);
  m_Mode->Register(loose);
  for (cl_CutsceneCamera* camera : {a.Get(), loose.Get()}) {
    camera->Set(0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0});
    camera->Blend(1.0f, cl_CutsceneCamera::EN_BLEND_LINEAR);
    camera->Set(0, {100, 0, 0}, {0, 0, 0}, {0, 0, 0});
  }
  m_Mode->ProcessBackgroundMovement(0.5f);
  EXPECT_NEAR(a->GetEyePos().x, 50.0f, 1e-3f);
  EXPECT_NEAR(loose->GetEyePos().x, 50.0f, 1e-3f);
  loose = nullptr;
  m_Mode->ProcessBackgroundMovement(0.25f);
  EXPECT_NEAR(a->GetEyePos().x, 75.0f, 1e-3f);
  EXPECT_EQ(m_Mode->GetRegisteredCameras().size(), 1u);
  m_Mode->Register(a);
  m_Mode->Unregister(a);
  EXPECT_TRUE(m_Mode->GetRegisteredCameras().empty()) << "every entry of the camera goes";
  first->SetCamera(nullptr);
  second->SetCamera(nullptr);
}

// A cutscene that gives up the camera being shown tells its script once, and the mode shows none.
TEST_F(CutsceneCameraTest, ACutsceneGivingUpItsShownCameraLeavesTheModeWithout) {
  cl_Cutscene* cutscene = TestCutscene("Camera");
  ASSERT_NE(cutscene, nullptr);
  m_spWorld->GetCutsceneMgr()->AddChild(*cutscene);
  cl_SmartPointer<cl_CutsceneCamera> camera = new cl_CutsceneCamera();
  cutscene->SetCamera(camera);
  m_Mode->SetCutsceneCamera(camera);
  ASSERT_TRUE(cutscene->HasActiveCutsceneCamera());
  cutscene->SetCamera(nullptr);
  EXPECT_EQ(cutscene->GetDataFloat("Disabled"), 1.0f);
  EXPECT_EQ(cutscene->GetCamera(), nullptr);
  EXPECT_FALSE(camera->IsActive());
  EXPECT_EQ(m_Mode->GetActiveCutsceneCamera(), nullptr);
}

// Without a camera to show the mode hands the view back; a loaded camera registers itself with the
// controller's cutscene mode, which moves it on.
TEST_F(CutsceneCameraTest, TheModeWithoutCameraLeavesTheCutsceneAndLoadedCamerasRegister) {
  m_spCtrl->SwitchToMode(cl_OrvelCameraCtrl::CAMMODE_CUTSCENE);
  ASSERT_EQ(m_spCtrl->GetCameraMode(), m_Mode.Get());
  EXPECT_TRUE(m_spCtrl->IsLocked());
  m_Mode->ProcessMovement(0.1f);
  EXPECT_EQ(m_spCtrl->GetValueInt("CamMode"), cl_OrvelCameraCtrl::CAMMODE_NORMAL);

  cl_SmartPointer<cl_CutsceneCamera> loaded =
      recordtest::LoadedFrom<cl_CutsceneCamera>(recordtest::Savegame(*HalfwayCamera()));
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(m_Mode->GetRegisteredCameras().size(), 1u);
  EXPECT_EQ(m_Mode->GetRegisteredCameras().front().Get(), loaded.Get());
  cl_Vector3 const before = loaded->GetEyePos();
  m_Mode->ProcessBackgroundMovement(0.5f);
  EXPECT_NE(loaded->GetEyePos(), before) << "its blend goes on";
}

}  // namespace
}  // namespace simfixture
