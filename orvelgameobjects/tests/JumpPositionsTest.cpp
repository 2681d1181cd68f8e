// The player's view as the world keeps it: jump positions stored and recalled through the
// recording HUD and camera doubles, the mouse lock through the headless input layer, and the
// outdoor scene's return.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "HudDouble.h"
#include "OrvelWorldFixture.h"
#include "World3DFixture.h"
#include "input/Testing.h"
#include "kernel/SingletonManager.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/Sim.h"
#include "shellkit/input/DeviceManager.h"
#include "shellkit/input/InputLibrary.h"
#include "window/Testing.h"
#include "window/Window.h"

namespace worldtest {

using huddouble::cl_CameraCtrlDouble;
using huddouble::cl_HudDouble;
using yarvo::services::cl_Vector3;
using t_Calls = std::vector<std::string>;

namespace {

// A character model that counts its set-ups.
class cl_ModelDouble : public cl_CharacterModel {
 public:
  // Keeps the latest arguments and does not call the base, so the test sees exactly what the world
  // passed in.
  void SetupRenderData(float timeIndex, float length) override {
    ++m_Setups;
    m_fLength = length;
    m_fTimeIndex = timeIndex;
  }
  int m_Setups = 0;
  float m_fLength = 0.0f;
  float m_fTimeIndex = 0.0f;
};

// The IDs under which SetUp enters the objects. They differ from one another because the tests
// look objects up by ID and compare selections as lists of IDs.
constexpr int kSim = 10;
constexpr int kBuilding = 20;
constexpr int kRoom = 30;
constexpr int kCart = 40;
constexpr int kTerrain = 50;
constexpr int kOther = 60;

class JumpPositionsTest : public OrvelWorldFixture {
 public:
  // Builds one world with a sim, a building with a room, a cart, a terrain and a plain object. The
  // base set-up runs first because it provides the world and the game used here.
  void SetUp() override {
    OrvelWorldFixture::SetUp();
    // The camera controller finds the world where the program keeps it.
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld, "\\World"));
    m_spHud = cl_HudDouble::Attach(*m_spGame);
    m_spSelection = new kernel::cl_CoreNode("Selection");
    // The world finds its selection through this child of the HUD; with the child removed,
    // GetSelectionNode returns null, as a test below checks.
    m_spHud->AddChild(*m_spSelection);
    m_spCamera = cl_CameraCtrlDouble::Attach(*m_spGame);
    Place(Enter(cl_SmartPointer<cl_Sim>(new cl_Sim()), kSim), {1, 0, 1});
    cl_Building* building = Enter(cl_SmartPointer<cl_Building>(new cl_Building()), kBuilding);
    Place(building, {2, 0, 2});
    // A room hangs under its building.
    cl_SmartPointer<cl_Room> room = new cl_Room();
    // The building link is what lets a camera that returns into the room report kBuilding as its
    // building.
    building->AddChild(*room);
    Enter(room, kRoom);
    Place(Enter(cl_SmartPointer<cl_Cart>(new cl_Cart()), kCart), {4, 0, 4});
    cl_SmartPointer<playcore::cl_SimObject> terrain =
        yarvo::DynamicCast<playcore::cl_SimObject>(cl_ClassRegistrar::CreateObject("cl_Terrain"));
    ASSERT_TRUE(terrain);
    terrain->SetID(kTerrain);
    m_spWorld->AttachObject(*terrain);
    m_Terrain = terrain;
    // A plain object that is neither sim, building nor cart. It serves as the second member of a
    // selection and as the one being followed.
    Enter(cl_SmartPointer<cl_OrvelObject>(new cl_OrvelObject()), kOther);
  }
  // The fixture lets go of its own references and takes the world out of the node tree before the
  // base tears the world down. The path has to be free again, since the next SetUp asserts that it
  // can register "\\World".
  void TearDown() override {
    m_spSelection = nullptr;
    m_spHud = nullptr;
    m_spCamera = nullptr;
    m_Terrain = nullptr;
    kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
    OrvelWorldFixture::TearDown();
  }

  template <class T>
  static T* Place(T* object, cl_Vector3 const& position) {
    // Handing the object back lets a call wrap Enter and still yield the typed pointer, as SetUp
    // does for the building.
    object->SetPosition(position);
    return object;
  }
  playcore::cl_SimObject* Object(int id) { return m_spWorld->GetObjectByID(id); }
  // Changes the links on the node itself, past the world's selecting code, so Version stays as it
  // was. A Version of 1 after a recall therefore comes from the world. The IDs must belong to
  // entered objects, as the lookup result is dereferenced.
  void Select(std::vector<int> const& ids) {
    m_spSelection->RemoveAllLinks();
    for (int id : ids) m_spSelection->AddLink(*Object(id));
  }
  // IDs come back in link order, so comparing with an expected list also checks the order.
  std::vector<int> Selected() const {
    std::vector<int> ids;
    for (int i = 0; i < m_spSelection->GetLinkCnt(); ++i) {
      ids.push_back(yarvo::DynamicCast<playcore::cl_SimObject>(m_spSelection->GetLinkAt(i))->GetID());
    }
    return ids;
  }
  int Version() const { return m_spSelection->GetValueInt("Version"); }
  // The camera at a pose, its record emptied.
  void Pose(cl_Vector3 const& position, cl_Vector3 const& rotation, float zoom) {
    // The setters are recorded like other camera calls, so the record is emptied last. Cases use
    // this twice: before storing, to set the view to be kept, and before recalling, to move the
    // camera away and start with an empty record.
    m_spCamera->SetPos(position);
    m_spCamera->SetRotation(rotation);
    m_spCamera->SetZoom(zoom);
    m_spCamera->m_Calls.clear();
  }

  cl_SmartPointer<cl_HudDouble> m_spHud;
  cl_SmartPointer<kernel::cl_CoreNode> m_spSelection;
  cl_SmartPointer<cl_CameraCtrlDouble> m_spCamera;
  cl_SmartPointer<playcore::cl_SimObject> m_Terrain;
};

// Storing and recalling, case by case: what the camera was told, in order, and what the HUD's
// selection holds afterwards.
TEST_F(JumpPositionsTest, StoringAndRecallingAsOneTable) {
  // One row of the table: m_Act stores and recalls, and the other fields are the state expected
  // afterwards. m_Calls is the exact sequence since the last Pose, and m_Version is 1 where the
  // recall selected something, 0 where it left the selection alone.
  struct st_Case {
    char const* m_Name;
    std::function<void(JumpPositionsTest&)> m_Act;
    t_Calls m_Calls;
    std::vector<int> m_Selected;
    int m_Version;
    int m_Following;  // -1: nobody
  };
  cl_Vector3 const stored(7, 8, 9);
  cl_Vector3 const turned(0, 90, 0);
  st_Case const cases[] = {
      {"a camera view, stored without a selection, ends following when recalled",
       [&](JumpPositionsTest& t) {
         t.Pose(stored, turned, 3.0f);
         t.m_spWorld->SetJumpPositions(0, false);
         t.Pose({0, 0, 0}, {}, 1.0f);
         // Following starts after the store, so the expected -1 shows that the recall itself ended
         // it.
         t.m_spWorld->SetFollowMe(t.Object(kOther));
         t.m_spWorld->RecallJumpPosition(0);
       },
       {"SetZoom", "SetRotation", "SetPos"}, {}, 0, -1},
      {"a selection that is not the current one is selected, the camera stays",
       [&](JumpPositionsTest& t) {
         t.Select({kSim, kOther});
         t.m_spWorld->SetJumpPositions(1, false);
         // Emptying the selection makes the stored one differ from the current one. The recall
         // then selects both objects, raising Version from 0 to 1, and makes no camera call.
         t.Select({});
         t.Pose({}, {}, 1.0f);
         t.m_spWorld->RecallJumpPosition(1);
       },
       {}, {kSim, kOther}, 1, -1},
      {"recalled again, the camera moves to the sim and the selection stays",
       [&](JumpPositionsTest& t) {
         // Nothing changes the selection between storing and recalling, so this one recall acts
         // like a second press: the camera moves and Version stays 0. The sim is outdoors here,
         // hence the terrain calls.
         t.Select({kSim, kOther});
         t.m_spWorld->SetJumpPositions(1, false);
         t.Pose({}, {}, 1.0f);
         t.m_spWorld->RecallJumpPosition(1);
       },
       {"EnterTerrain", "SetTerrainCamera"}, {kSim, kOther}, 0, -1},
      {"recalled again, a building likewise",
       [&](JumpPositionsTest& t) {
         t.Select({kBuilding});
         t.m_spWorld->SetJumpPositions(2, false);
         t.Pose({}, {}, 1.0f);
         t.m_spWorld->RecallJumpPosition(2);
       },
       {"EnterTerrain", "SetTerrainCamera"}, {kBuilding}, 0, -1},
      {"recalled again, a cart is followed and selected anew",
       [&](JumpPositionsTest& t) {
         // Unlike the sim and the building, a cart is selected again even though it is already
         // current, so Version becomes 1, and it becomes the followed object.
         t.Select({kCart});
         t.m_spWorld->SetJumpPositions(3, false);
         t.Pose({}, {}, 1.0f);
         t.m_spWorld->RecallJumpPosition(3);
       },
       {"EnterTerrain", "SetTerrainCamera"}, {kCart}, 1, kCart},
      {"a camera view in a room returns into the room",
       [&](JumpPositionsTest& t) {
         // The room is entered before Pose empties the record, so the expected "EnterBuilding" can
         // come only from the recall. It precedes the pose calls, and position comes before zoom,
         // the reverse of the first case.
         t.m_spCamera->EnterBuilding(nullptr, t.Object(kRoom));
         t.Pose(stored, turned, 2.0f);
         t.m_spWorld->SetJumpPositions(4, true);
         t.Pose({}, {}, 1.0f);
         t.m_spWorld->RecallJumpPosition(4);
       },
       {"EnterBuilding", "SetPos", "SetRotation", "SetZoom"}, {}, 0, -1},
      {"a camera view outdoors returns onto the terrain",
       [&](JumpPositionsTest& t) {
         t.m_spCamera->EnterTerrain();
         // The area is set by hand to the ID of the terrain object from SetUp, so that the view is
         // stored as one on the terrain.
         t.m_spCamera->m_AreaID = kTerrain;
         t.Pose(stored, turned, 2.0f);
         t.m_spWorld->SetJumpPositions(5, true);
         t.Pose({}, {}, 1.0f);
         t.m_spWorld->RecallJumpPosition(5);
       },
       {"EnterTerrain", "SetPos", "SetRotation", "SetZoom"}, {}, 0, -1},
      {"in a cutscene a selection not current moves the camera and is not selected",
       [&](JumpPositionsTest& t) {
         t.Select({kSim});
         t.m_spWorld->SetJumpPositions(6, false);
         t.Select({});
         // The cutscene begins after the store and so affects the recall alone. Compare the second
         // case, where the same steps without a cutscene select the objects and leave the camera
         // still.
         t.m_spCamera->m_spCutscene = new cl_Cutscene();
         t.Pose({}, {}, 1.0f);
         t.m_spWorld->RecallJumpPosition(6);
       },
       {"EnterTerrain", "SetTerrainCamera"}, {}, 0, -1},
      {"in a cutscene the current selection is left alone",
       [&](JumpPositionsTest& t) {
         t.Select({kSim});
         t.m_spWorld->SetJumpPositions(7, false);
         // Outside a cutscene a recall of the current selection moves the camera, as in the third
         // case; here the expected record is empty.
         t.m_spCamera->m_spCutscene = new cl_Cutscene();
         t.Pose({}, {}, 1.0f);
         t.m_spWorld->RecallJumpPosition(7);
       },
       {}, {kSim}, 0, -1},
      {"indices 22 and -1 do nothing",
       [&](JumpPositionsTest& t) {
         t.Select({kSim});
         // The selection is cleared between storing and recalling, so if either index had kept
         // kSim, the recall would show it in the selection or in the camera's record.
         for (int index : {22, -1}) t.m_spWorld->SetJumpPositions(index, false);
         t.Select({});
         t.Pose({}, {}, 1.0f);
         for (int index : {22, -1}) t.m_spWorld->RecallJumpPosition(index);
       },
       {}, {}, 0, -1},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Name);
    // The cases share one world, so slots, selection, followed object, cutscene and area are reset
    // before each. The "EnterTerrain" recorded here does no harm, because each case calls Pose
    // before its recall.
    m_spWorld->InitJumpPositions();
    Select({});
    m_spWorld->SetFollowMe(nullptr);
    m_spSelection->SetValueInt("Version", 0);
    m_spCamera->m_spCutscene = nullptr;
    m_spCamera->m_AreaID = -1;
    m_spCamera->EnterTerrain();
    c.m_Act(*this);
    EXPECT_EQ(m_spCamera->m_Calls, c.m_Calls);
    EXPECT_EQ(Selected(), c.m_Selected);
    EXPECT_EQ(Version(), c.m_Version);
    playcore::cl_SimObject* following = m_spWorld->GetFollowMe();
    // The -1 stands for a null pointer, so nobody being followed can be compared as a number too.
    EXPECT_EQ(following ? following->GetID() : -1, c.m_Following);
  }
}

// What a recall brings back: the camera view's pose, the room's last camera, the sim's place.
TEST_F(JumpPositionsTest, ARecallRestoresThePoseAndTellsTheAreaWhereTheCameraWas) {
  cl_Vector3 const stored(7, 8, 9);
  cl_Vector3 const turned(10, 20, 30);
  m_spCamera->EnterBuilding(nullptr, Object(kRoom));
  Pose(stored, turned, 2.5f);
  m_spWorld->SetJumpPositions(4, true);
  cl_OrvelWorld::t_JumpPosition const& jump = *m_spWorld->GetJumpPosition(4);
  // Nothing is selected, yet the slot holds an ID: a camera view keeps the room it was taken in.
  EXPECT_EQ(jump.m_ObjectIDs, std::vector<int32_t>{kRoom});
  EXPECT_TRUE(jump.m_bStored);
  // Moving to zeros first means the equalities below hold only if the recall brought the stored
  // pose back.
  Pose({}, {}, 1.0f);
  m_spWorld->RecallJumpPosition(4);
  EXPECT_EQ(m_spCamera->m_Position, stored);
  EXPECT_EQ(m_spCamera->m_Rotation, turned);
  EXPECT_EQ(m_spCamera->m_fZoom, 2.5f);
  EXPECT_EQ(m_spCamera->GetRoom(), Object(kRoom));
  EXPECT_EQ(m_spCamera->m_pBuilding, Object(kBuilding));
  char const* names[] = {"LastCameraPosX", "LastCameraPosY", "LastCameraPosZ",
                         "LastCameraRotX", "LastCameraRotY", "LastCameraRotZ"};
  // Position first, then rotation, in the order of the names. The camera was at zero just before
  // the recall, so these numbers must come from the stored view.
  float const values[] = {7, 8, 9, 10, 20, 30};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Object(kRoom)->GetValueFloat(names[i]), values[i]) << names[i];

  // A sim inside a room: the camera goes into the room's building.
  Object(kSim)->SetMoveArea(Object(kRoom), false);
  // The sim is already selected when stored, so the recall moves the camera instead of selecting.
  // With a room as its move area the one call is "EnterBuilding", where the outdoor sim gave two
  // terrain calls.
  Select({kSim});
  m_spWorld->SetJumpPositions(1, false);
  m_spCamera->m_Calls.clear();
  m_spWorld->RecallJumpPosition(1);
  EXPECT_EQ(m_spCamera->m_Calls, t_Calls{"EnterBuilding"});
}

TEST_F(JumpPositionsTest, WithoutCameraOrSelectionNothingHappens) {
  // The camera is still attached for the selection checks, so the missing node alone makes them
  // fail.
  m_spHud->RemoveChild(*m_spSelection);
  EXPECT_EQ(cl_OrvelWorld::GetSelectionNode(), nullptr);
  EXPECT_FALSE(m_spWorld->AddSelection(Object(kSim), true));
  EXPECT_FALSE(m_spWorld->HudSelect(yarvo::DynamicCast<cl_OrvelObject>(Object(kSim))));
  m_spGame->DetachModule("CameraCtrl");
  // The preset value shows that a failed query leaves the caller's vector untouched.
  cl_Vector3 position(1, 2, 3);
  EXPECT_FALSE(m_spWorld->GetCameraPosition(position));
  EXPECT_EQ(position, cl_Vector3(1, 2, 3));
  // With no camera there is no view to keep, so the slot stays marked as not stored.
  m_spWorld->SetJumpPositions(0, true);
  EXPECT_FALSE(m_spWorld->GetJumpPosition(0)->m_bStored);
}

// The mouse is held through the input library of the device manager, headless.
TEST_F(JumpPositionsTest, LockMousePosHoldsTheMouseThroughTheInputLayer) {
  yarvo::platform::input::testing::Reset();
  yarvo::platform::window::testing::Reset();
  // The variable is set before the window layer starts, and the main window exists before the
  // devices are initialised.
  setenv("ORVELII_HEADLESS", "1", 1);
  yarvo::platform::window::Start();
  uint32_t handle = 0;
  ASSERT_TRUE(yarvo::platform::window::CreateMainWindow("world", 800, 600, false, handle));
  shellkit::cl_DeviceManager* devices = shellkit::cl_DeviceManager::GetInstance();
  ASSERT_TRUE(devices->Init(shellkit::cl_DeviceInitSettings()));
  shellkit::cl_InputLibrary* input = devices->GetInputLibrary();
  ASSERT_TRUE(input);
  int x = 0;
  int y = 0;
  m_spWorld->LockMousePos(true, false, 100, 120);
  // GetMouseLock answers whether a lock is held and writes its position to x and y, which start at
  // 0 so that 100 and 120 must come from the lock.
  EXPECT_TRUE(input->GetMouseLock(x, y));
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 120);
  m_spWorld->LockMousePos(false, false, 100, 120);
  EXPECT_FALSE(input->GetMouseLock(x, y));
  // The device manager is a singleton and would outlive the test, so it is shut down by hand
  // before the input and window layers are reset.
  kernel::cl_SingletonManager::GetInstance().ShutdownSingleton(devices);
  yarvo::platform::input::testing::Reset();
  yarvo::platform::window::testing::Reset();
  unsetenv("ORVELII_HEADLESS");
}

// Only the outdoor scene's return sets the sims' models up again, and only those of plain sims.
TEST_F(JumpPositionsTest, TheOutdoorSceneBringsTheSimsModelsBack) {
  world3dtest::cl_World3D world3D;
  cl_SmartPointer<yarvo::drawcore::i_Scene3D> outdoor = world3D.AddScene("Terrain");
  cl_SmartPointer<yarvo::drawcore::i_Scene3D> indoor = world3D.AddScene("Room");
  m_spWorld->SetTerrain3D(outdoor);
  // Set ahead of the scene changes, because the model is expected to receive this time index.
  m_spWorld->SetTimeIndex(12.5f);
  cl_SmartPointer<cl_ModelDouble> model = new cl_ModelDouble();
  static_cast<cl_Sim*>(Object(kSim))->SetCharacterModel(model);
  EXPECT_FALSE(m_spWorld->ProcessCameraSceneChange(nullptr));
  EXPECT_TRUE(m_spWorld->ProcessCameraSceneChange(indoor));
  // One count covers both calls above: null is refused, while the indoor scene is accepted but
  // sets up no model.
  EXPECT_EQ(model->m_Setups, 0);
  EXPECT_TRUE(m_spWorld->ProcessCameraSceneChange(outdoor));
  EXPECT_EQ(model->m_Setups, 1);
  EXPECT_EQ(model->m_fTimeIndex, 12.5f);
  EXPECT_EQ(model->m_fLength, 0.01f);
}

}  // namespace
}  // namespace worldtest
