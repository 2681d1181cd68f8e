// The camera object: moved by exactly the position command, its hidden marker beneath the
// terrain, and what it does without terrain or marker.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "ObjectWorldFixture.h"
#include "RecordStream.h"
#include "World3DFixture.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/VectorProperty.h"
#include "kernel/ClassRegistrar.h"
#include "orvelgameobjects/CameraObject.h"
#include "playcore/SimCommands.h"
#include "services/FileSystem.h"
#include "services/Log.h"

namespace objtest {

// A position command of a class of its own: the camera object does not take it.
class cl_NudgeCommand : public yarvo::playcore::cl_SetPositionCommand {
  // The class adds no data or behaviour, only its own class identity, so a refusal by the camera
  // object can come from nothing but the type check.
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_NudgeCommand"; }
  char const* NameOfBaseClass() const override { return "cl_SetPositionCommand"; }
};
YARVO_IMPLEMENT_CLASS(cl_NudgeCommand, yarvo::playcore::cl_SetPositionCommand, 0)

namespace {

using yarvo::drawcore::cl_VectorProperty;
using yarvo::services::cl_Vector3;

// One state row is all the fixture puts in the database itself; scripts come from the data pack.
constexpr char kSql[] = R"(
CREATE TABLE State (id INTEGER PRIMARY KEY, name TEXT, script TEXT);
INSERT INTO State VALUES (0, 'idle', NULL);
)";

class CameraObject : public ObjectWorldFixture {
 protected:
  void SetUp() override {
    Open(kSql);
    UseDataPackScripts();
    m_World3D = std::make_unique<world3dtest::cl_World3D>();
    m_spScene = m_World3D->AddScene("Terrain");
    ASSERT_NE(m_spScene, nullptr);
    m_pTerrain = AddTerrain();
    ASSERT_NE(m_pTerrain, nullptr);
    // The scene hangs beneath the terrain, and a marker made later is expected in exactly this
    // scene.
    m_pTerrain->AddChild(*m_spScene);
    // The camera object starts outside the terrain's children; tests that need a marker add it
    // there themselves.
    m_pCamera = yarvo::DynamicCast<cl_CameraObj>(
        static_cast<yarvo::cl_Root*>(m_spWorld->CreateNewObject("cl_CameraObj", nullptr)));
    ASSERT_NE(m_pCamera, nullptr);
  }
  // The world goes first, while the scene its objects may still use exists; then the scene
  // reference is dropped before the 3D world that made it. The two raw pointers must not be used
  // after this.
  void TearDown() override {
    m_spWorld->Exit();
    m_spWorld = nullptr;
    m_spScene = nullptr;
    m_World3D.reset();
    ObjectWorldFixture::TearDown();
  }

  std::unique_ptr<world3dtest::cl_World3D> m_World3D;
  cl_SmartPointer<yarvo::drawcore::i_Scene3D> m_spScene;
  yarvo::playcore::cl_SimObject* m_pTerrain = nullptr;
  cl_CameraObj* m_pCamera = nullptr;
};

TEST_F(CameraObject, OnlyTheExactPositionCommandMovesItAndTheAnswerIsAlwaysFalse) {
  cl_SmartPointer<yarvo::playcore::cl_SetPositionCommand> move =
      new yarvo::playcore::cl_SetPositionCommand();
  cl_VectorProperty::SetValueVector(*move, "Pos", cl_Vector3(10, 2, 30));
  // The answer is false even though the command takes effect, so only the position tells whether
  // it was accepted.
  EXPECT_FALSE(m_pCamera->ProcessCommand(*move));
  EXPECT_EQ(m_pCamera->GetPosition(), cl_Vector3(10, 2, 30));

  cl_SmartPointer<cl_NudgeCommand> nudge = new cl_NudgeCommand();
  // Every coordinate differs from (10, 2, 30), so a nudge taken by mistake would show on any axis.
  cl_VectorProperty::SetValueVector(*nudge, "Pos", cl_Vector3(99, 99, 99));
  EXPECT_FALSE(m_pCamera->ProcessCommand(*nudge));
  EXPECT_EQ(m_pCamera->GetPosition(), cl_Vector3(10, 2, 30));

  // Without a "Pos" value the object has to stay where it is, not jump to the origin.
  cl_SmartPointer<yarvo::playcore::cl_SetPositionCommand> empty =
      new yarvo::playcore::cl_SetPositionCommand();
  EXPECT_FALSE(m_pCamera->ProcessCommand(*empty));
  EXPECT_EQ(m_pCamera->GetPosition(), cl_Vector3(10, 2, 30));
}

TEST_F(CameraObject, InitAndCleanUpRunOnceEach) {
  // Creation through the world has already initialised the object, so a further Init is refused
  // until CleanUp has run. The last Init leaves it initialised again for TearDown.
  EXPECT_FALSE(m_pCamera->Init(m_spWorld, nullptr));
  EXPECT_TRUE(m_pCamera->CleanUp());
  EXPECT_FALSE(m_pCamera->CleanUp());
  EXPECT_TRUE(m_pCamera->Init(m_spWorld, nullptr));
}

TEST_F(CameraObject, BeneathTheTerrainItCarriesAHiddenMarkerThatFollowsIt) {
  // Not beneath the terrain: no marker.
  EXPECT_FALSE(m_pCamera->InitRenderData());
  m_pTerrain->AddChild(*m_pCamera);
  m_pCamera->SetPosition({5, 6, 7});
  // The same call failed before AddChild: the place beneath the terrain is what makes the
  // difference.
  ASSERT_TRUE(m_pCamera->InitRenderData());
  yarvo::drawcore::i_Object3D* marker = m_pCamera->GetModel();
  ASSERT_NE(marker, nullptr);
  EXPECT_STREQ(marker->GetModelName(), "BumpTest.nif");
  EXPECT_EQ(marker->GetScene(), m_spScene.Get());
  EXPECT_EQ(marker->GetValueInt("GameObj"), m_pCamera->GetID());
  EXPECT_TRUE(marker->IsActive());

  m_pCamera->SetPosition({50, 0, 70});
  // The marker's position is read only after this call, so the test does not promise that
  // SetPosition alone moves it.
  EXPECT_TRUE(m_pCamera->SetupRenderData(0.0f, 0.1f));
  cl_Vector3 at;
  marker->GetPosition(at);
  EXPECT_EQ(at, cl_Vector3(50, 0, 70));
  EXPECT_EQ(marker->GetValueInt("Hidden"), 1);

  // This reference keeps the marker alive through CleanUpRenderData, so that its removal from the
  // scene can still be checked.
  cl_SmartPointer<yarvo::drawcore::i_Object3D> held = marker;
  EXPECT_TRUE(m_pCamera->CleanUpRenderData());
  EXPECT_EQ(m_pCamera->GetModel(), nullptr);
  EXPECT_EQ(held->GetScene(), nullptr);
}

TEST_F(CameraObject, AMissingMarkerIsLoggedAndTheObjectLivesOn) {
  // A data root without the marker model.
  std::filesystem::path const empty = m_User / "empty";
  std::filesystem::create_directories(empty);
  // The file system is a single shared instance, so it is replaced as a whole, and before
  // InitRenderData looks for the model.
  yarvo::services::cl_FileSystem::DestroyInstance();
  ASSERT_TRUE(yarvo::services::cl_FileSystem::GetInstance()->Init(empty.c_str(), m_User.c_str(),
                                                                  empty.c_str()));
  m_pTerrain->AddChild(*m_pCamera);
  yarvo::services::cl_LogCapture log;
  // The capture is a local object and must be detached before it goes out of scope; the check in
  // between is non-fatal, so Detach is reached even when it fails.
  yarvo::services::cl_LogSystem::GetInstance()->Attach(&log);
  // A missing model still counts as success, unlike a missing terrain, which makes InitRenderData
  // return false.
  EXPECT_TRUE(m_pCamera->InitRenderData());
  yarvo::services::cl_LogSystem::GetInstance()->Detach(&log);
  EXPECT_EQ(m_pCamera->GetModel(), nullptr);
  EXPECT_TRUE(log.Contains(yarvo::services::EN_LOG_LEVEL_ERROR, "cl_CameraObj : Object not found"));
  // With no marker to move, the per-frame call must still succeed.
  EXPECT_TRUE(m_pCamera->SetupRenderData(0.0f, 0.1f));
}

// The camera object saves as a simulation object: the loaded one is where the saved one stood
// and saves the same bytes.
TEST_F(CameraObject, ItRoundTripsThroughASavegame) {
  m_pCamera->SetPosition({12, 3, 45});
  recordtest::t_Bytes const first = recordtest::Savegame(*m_pCamera);
  ASSERT_FALSE(first.empty());
  cl_SmartPointer<cl_CameraObj> loaded = recordtest::LoadedFrom<cl_CameraObj>(first);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetPosition(), cl_Vector3(12, 3, 45));
  EXPECT_EQ(loaded->GetID(), m_pCamera->GetID());
  // Comparing the bytes also covers saved fields that the position and identifier checks above do
  // not look at.
  EXPECT_EQ(recordtest::Savegame(*loaded), first);
}

}  // namespace
}  // namespace objtest
