// The player's view as the world keeps it: jump positions stored and recalled through the
// recording HUD double and the game's camera controller, the mouse lock through the headless input
// layer, and the outdoor scene's return.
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
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/CutsceneCamera.h"
#include "orvelgameobjects/CutsceneMgr.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Sim.h"
#include "shellkit/input/DeviceManager.h"
#include "shellkit/input/InputLibrary.h"
#include "window/Testing.h"
#include "window/Window.h"

namespace worldtest {

using huddouble::cl_HudDouble;
using yarvo::services::cl_Vector3;

namespace {

// A character model that counts its set-ups.
class cl_ModelDouble : public cl_CharacterModel {
 public:
  // Replaces the base set-up without calling it, so nothing is rendered. The count rises by one a
  // call, and the two fields keep the arguments of the latest call.
  void SetupRenderData(float timeIndex, float length) override {
    ++m_Setups;
    m_fLength = length;
    m_fTimeIndex = timeIndex;
  }
  int m_Setups = 0;
  float m_fLength = 0.0f;
  float m_fTimeIndex = 0.0f;
};

// Ids must stay distinct, because the tests find their objects by id through the world.
constexpr int kSim = 10;
constexpr int kBuilding = 20;
constexpr int kRoom = 30;
constexpr int kCart = 40;
constexpr int kTerrain = 50;
constexpr int kOther = 60;

// A world with one object of each kind the recall treats differently. Sim, building and cart stand
// at (1, 0, 1), (2, 0, 2) and (4, 0, 4), so the camera's pivot tells which of them it went to. The
// smart pointers keep the HUD, camera and terrain reachable for the checks until TearDown.
class JumpPositionsTest : public OrvelWorldFixture {
 public:
  // The base set-up runs first because everything here hangs on its game and world. A failed
  // ASSERT in here makes gtest skip the test body but still run TearDown.
  void SetUp() override {
    OrvelWorldFixture::SetUp();
    // The camera controller finds the world where the program keeps it.
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld, "\\World"));
    m_spHud = cl_HudDouble::Attach(*m_spGame);
    // The selection is a plain node found under the HUD by its name. Its links are the selected
    // objects and its "Version" value is what Version() reads.
    m_spSelection = new kernel::cl_CoreNode("Selection");
    m_spHud->AddChild(*m_spSelection);
    m_spCamera = huddouble::AttachCamera(*m_spGame);
    ASSERT_TRUE(m_spCamera);
    Place(Enter(cl_SmartPointer<cl_Sim>(new cl_Sim()), kSim), {1, 0, 1});
    cl_Building* building = Enter(cl_SmartPointer<cl_Building>(new cl_Building()), kBuilding);
    Place(building, {2, 0, 2});
    // A room hangs under its building.
    cl_SmartPointer<cl_Room> room = new cl_Room();
    building->AddChild(*room);
    Enter(room, kRoom);
    Place(Enter(cl_SmartPointer<cl_Cart>(new cl_Cart()), kCart), {4, 0, 4});
    // The terrain is made by class name and handled through its base class. The cast gives null if
    // the created object is of another kind, which the ASSERT below catches before the pointer is
    // used.
    cl_SmartPointer<playcore::cl_SimObject> terrain =
        yarvo::DynamicCast<playcore::cl_SimObject>(cl_ClassRegistrar::CreateObject("cl_Terrain"));
    ASSERT_TRUE(terrain);
    terrain->SetID(kTerrain);
    terrain->SetName("Terrain");
    m_spWorld->AttachObject(*terrain);
    m_spWorld->AddChild(*terrain);
    m_Terrain = terrain;
    // This object gets no position from the fixture. In the cases it comes second in a selection,
    // after the sim, so a pivot at (1, 0, 1) shows that the sim was the one used.
    Enter(cl_SmartPointer<cl_OrvelObject>(new cl_OrvelObject()), kOther);
  }
  // The fixture's own references go first, then the world's name, and the base class tears down
  // last, while the name no longer leads to the world. The next test registers the same name in
  // the shared core.
  void TearDown() override {
    m_spSelection = nullptr;
    m_spHud = nullptr;
    m_spCamera = nullptr;
    m_Cutscenes.clear();
    m_Terrain = nullptr;
    kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
    OrvelWorldFixture::TearDown();
  }

  // Returns its argument, so that an object can be entered and placed in one expression.
  template <class T>
  static T* Place(T* object, cl_Vector3 const& position) {
    object->SetPosition(position);
    return object;
  }
  playcore::cl_SimObject* Object(int id) { return m_spWorld->GetObjectByID(id); }
  // Replaces the selection by writing links straight to the node, past the world's own selecting.
  // "Version" stays as it was, which is why cases that select in this way alone expect 0. Ids must
  // belong to objects in the world, as the lookup is dereferenced unchecked.
  void Select(std::vector<int> const& ids) {
    m_spSelection->RemoveAllLinks();
    for (int id : ids) m_spSelection->AddLink(*Object(id));
  }
  // Gives the ids in link order, so comparing with {kSim, kOther} also checks the order. Each link
  // has to be a sim object, since the cast result is used without a check.
  std::vector<int> Selected() const {
    std::vector<int> ids;
    for (int i = 0; i < m_spSelection->GetLinkCnt(); ++i) {
      ids.push_back(
          yarvo::DynamicCast<playcore::cl_SimObject>(m_spSelection->GetLinkAt(i))->GetID());
    }
    return ids;
  }
  int Version() const { return m_spSelection->GetValueInt("Version"); }
  // What the camera shows: its mode's pivot, rotation and zoom, and the mode.
  struct st_View {
    cl_Vector3 m_Pivot, m_Rotation;
    float m_fZoom = -1.0f;
    int m_Mode = -1;
    // Compares the floats exactly. That works because both sides are read back through View() and
    // no tolerance is needed between them.
    bool operator==(st_View const&) const = default;
  };
  // Reads everything back from the camera, so two views are equal when the camera reports the same
  // state, whatever calls led to it.
  st_View View() const {
    st_View view;
    view.m_Pivot = m_spCamera->GetPos();
    m_spCamera->GetRotation(view.m_Rotation);
    m_spCamera->GetZoom(view.m_fZoom);
    view.m_Mode = m_spCamera->GetValueInt("CamMode");
    return view;
  }
  // The camera at a pose, as the mode takes it.
  st_View Pose(cl_Vector3 const& position, cl_Vector3 const& rotation, float zoom) {
    m_spCamera->SetZoom(zoom);
    m_spCamera->SetRotation(rotation);
    m_spCamera->SetPos(position);
    return View();
  }
  // A cutscene whose camera shows the camera's current area runs.
  void StartCutscene() {
    // The cutscene hangs under the manager and has its camera before the controller enters it. Its
    // camera is set for the area the controller is in at that moment.
    cl_SmartPointer<cl_Cutscene> cutscene = new cl_Cutscene();
    m_spWorld->GetCutsceneMgr()->AddChild(*cutscene);
    cl_SmartPointer<cl_CutsceneCamera> camera = new cl_CutsceneCamera();
    camera->Set(m_spCamera->GetCurrentAreaID(), {0, 100, 0}, {30, 0, 0}, {0, 0, 100});
    cutscene->SetCamera(camera);
    // Held by the fixture so that the cutscene outlives this helper while the camera is showing
    // it.
    m_Cutscenes.push_back(cutscene);
    EXPECT_TRUE(m_spCamera->EnterCutscene(cutscene));
    EXPECT_NE(m_spCamera->GetCutscene(), nullptr);
  }

  cl_SmartPointer<cl_HudDouble> m_spHud;
  cl_SmartPointer<kernel::cl_CoreNode> m_spSelection;
  cl_SmartPointer<cl_OrvelCameraCtrl> m_spCamera;
  std::vector<cl_SmartPointer<cl_Cutscene>> m_Cutscenes;
  cl_SmartPointer<playcore::cl_SimObject> m_Terrain;
};

// Storing and recalling, case by case: where the camera is afterwards, and what the HUD's
// selection holds.
TEST_F(JumpPositionsTest, StoringAndRecallingAsOneTable) {
  using M = cl_OrvelCameraCtrl;
  // A place where no fixture object stands, so a pivot here can come from the stored camera view
  // alone.
  cl_Vector3 const stored(7, 8, 9);
  cl_Vector3 const turned(0, 90, 0);
  // The view a case expects, taken while it runs; the mode's pivot alone when only that is named.
  st_View expected;
  // Shared with the cases by reference: the table is built before any case runs, and each action
  // fills in its expectation while running. Both must therefore be declared before the table.
  cl_Vector3 pivot;
  struct st_Case {
    char const* m_Name;
    std::function<void(JumpPositionsTest&)> m_Act;
    bool m_WholeView;  // else: the pivot and the mode
    int m_Mode;
    std::vector<int> m_Selected;
    // Counted from 0 at the start of the case. Selecting two objects in one recall still gives 1,
    // so it counts changes of the selection and not objects.
    int m_Version;
    int m_Following;  // -1: nobody
  };
  st_Case const cases[] = {
      {"a camera view, stored without a selection, ends following when recalled",
       [&](JumpPositionsTest& t) {
         expected = t.Pose(stored, turned, 2000.0f);
         t.m_spWorld->SetJumpPositions(0, false);
         // Moves the camera away and changes the zoom, so a recall that did nothing would fail the
         // comparison.
         t.Pose({0, 0, 0}, {}, 1000.0f);
         t.m_spWorld->SetFollowMe(t.Object(kOther));
         t.m_spWorld->RecallJumpPosition(0);
       },
       true,
       M::CAMMODE_NORMAL,
       {},
       0,
       -1},
      {"a selection that is not the current one is selected, the camera stays",
       [&](JumpPositionsTest& t) {
         t.Select({kSim, kOther});
         t.m_spWorld->SetJumpPositions(1, false);
         // With the selection emptied, the stored one is no longer current, and the recall takes
         // the selecting branch.
         t.Select({});
         // The camera waits at the origin while the sim stands at (1, 0, 1), so an unwanted move
         // would show.
         expected = t.Pose({}, {}, 1000.0f);
         t.m_spWorld->RecallJumpPosition(1);
       },
       true,
       M::CAMMODE_NORMAL,
       {kSim, kOther},
       1,
       -1},
      {"recalled again, the camera moves to the sim and the selection stays",
       [&](JumpPositionsTest& t) {
         // No first recall is needed: the stored selection is still the current one, which is the
         // state a first recall would leave. Unlike the case before, the camera now moves and
         // Version stays 0.
         t.Select({kSim, kOther});
         t.m_spWorld->SetJumpPositions(1, false);
         t.Pose({}, {}, 1000.0f);
         pivot = {1, 0, 1};
         t.m_spWorld->RecallJumpPosition(1);
       },
       false,
       M::CAMMODE_NORMAL,
       {kSim, kOther},
       0,
       -1},
      {"recalled again, a building likewise",
       [&](JumpPositionsTest& t) {
         t.Select({kBuilding});
         t.m_spWorld->SetJumpPositions(2, false);
         t.Pose({}, {}, 1000.0f);
         pivot = {2, 0, 2};
         t.m_spWorld->RecallJumpPosition(2);
       },
       false,
       M::CAMMODE_NORMAL,
       {kBuilding},
       0,
       -1},
      {"recalled again, a cart is followed and selected anew",
       [&](JumpPositionsTest& t) {
         // Set up like the building, but the expected outcome differs: the cart becomes the
         // followed object and Version rises to 1, though the same cart was already selected.
         t.Select({kCart});
         t.m_spWorld->SetJumpPositions(3, false);
         t.Pose({}, {}, 1000.0f);
         pivot = {4, 0, 4};
         t.m_spWorld->RecallJumpPosition(3);
       },
       false,
       M::CAMMODE_NORMAL,
       {kCart},
       1,
       kCart},
      // The outdoor camera takes its pitch from the zoom, which the recall sets last.
      {"a camera view outdoors returns onto the terrain",
       [&](JumpPositionsTest& t) {
         t.Pose(stored, turned, 2000.0f);
         t.m_spWorld->SetJumpPositions(5, true);
         t.Pose({}, {}, 1000.0f);
         pivot = stored;
         t.m_spWorld->RecallJumpPosition(5);
         // The zoom is checked by itself because this case compares just the pivot and mode at the
         // end. The terrain object also keeps the recalled view, here z = 9.
         float zoom = 0.0f;
         EXPECT_TRUE(t.m_spCamera->GetZoom(zoom));
         EXPECT_EQ(zoom, 2000.0f);
         EXPECT_EQ(t.m_Terrain->GetValueFloat("LastCameraPosZ"), stored.z);
       },
       false,
       M::CAMMODE_NORMAL,
       {},
       0,
       -1},
      {"in a cutscene a selection not current moves the camera and is not selected",
       [&](JumpPositionsTest& t) {
         t.Select({kSim});
         t.m_spWorld->SetJumpPositions(6, false);
         t.Select({});
         // The cutscene starts after the storing and clearing. The recall must then take the
         // camera out of it, as the expected mode is the normal one, and the selection stays
         // empty.
         t.StartCutscene();
         pivot = {1, 0, 1};
         t.m_spWorld->RecallJumpPosition(6);
       },
       false,
       M::CAMMODE_NORMAL,
       {},
       0,
       -1},
      {"in a cutscene the current selection is left alone",
       [&](JumpPositionsTest& t) {
         t.Select({kSim});
         t.m_spWorld->SetJumpPositions(7, false);
         t.StartCutscene();
         // Selected again after the cutscene has begun, so the stored selection is surely current
         // when recalled.
         t.Select({kSim});
         expected = t.View();
         t.m_spWorld->RecallJumpPosition(7);
       },
       true,
       M::CAMMODE_CUTSCENE,
       {kSim},
       0,
       -1},
      {"indices 22 and -1 do nothing",
       [&](JumpPositionsTest& t) {
         // The sim is selected while storing and deselected before recalling. An index that was
         // accepted would bring the sim back and raise Version to 1.
         t.Select({kSim});
         for (int index : {22, -1}) t.m_spWorld->SetJumpPositions(index, false);
         t.Select({});
         expected = t.Pose({}, {}, 1000.0f);
         for (int index : {22, -1}) t.m_spWorld->RecallJumpPosition(index);
       },
       true,
       M::CAMMODE_NORMAL,
       {},
       0,
       -1},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Name);
    // SetUp runs once for the whole table, so each case has to be put back to the same start here.
    // The terrain comes first, as an earlier case may have left the camera in a cutscene.
    m_spCamera->EnterTerrain();
    m_spWorld->InitJumpPositions();
    Select({});
    m_spWorld->SetFollowMe(nullptr);
    // Zeroed after the selection and following are reset, so that nothing done by the reset is
    // counted.
    m_spSelection->SetValueInt("Version", 0);
    c.m_Act(*this);
    st_View const view = View();
    if (c.m_WholeView) {
      EXPECT_EQ(view, expected);
    } else {
      EXPECT_EQ(view.m_Pivot, pivot);
    }
    EXPECT_EQ(view.m_Mode, c.m_Mode);
    EXPECT_EQ(Selected(), c.m_Selected);
    EXPECT_EQ(Version(), c.m_Version);
    // Nobody followed is turned into -1, so one comparison covers both outcomes.
    playcore::cl_SimObject* following = m_spWorld->GetFollowMe();
    EXPECT_EQ(following ? following->GetID() : -1, c.m_Following);
  }
}

// What a recall brings back: a camera view in a room flies back into the room, which keeps the
// view as its last camera; a sim inside a room takes the camera into the room's building.
TEST_F(JumpPositionsTest, ARecallRestoresThePoseAndTellsTheAreaWhereTheCameraWas) {
  cl_Vector3 const stored(7, 8, 9);
  cl_Vector3 const turned(10, 20, 30);
  huddouble::ArriveIn(*m_spCamera, kRoom, kBuilding);
  m_spCamera->SwitchToRoomMode(static_cast<cl_Room*>(Object(kRoom)));
  // Taken from the camera after posing, and used below as the expected values in place of the raw
  // arguments.
  st_View const shown = Pose(stored, turned, 2.5f);
  m_spWorld->SetJumpPositions(4, true);
  // Nothing is selected, yet the entry names the room: a camera view stored in a room records the
  // room's id, which tells the recall where to fly back to.
  cl_OrvelWorld::t_JumpPosition const& jump = *m_spWorld->GetJumpPosition(4);
  EXPECT_EQ(jump.m_ObjectIDs, std::vector<int32_t>{kRoom});
  EXPECT_TRUE(jump.m_bStored);
  m_spCamera->EnterTerrain();
  m_spWorld->RecallJumpPosition(4);
  // No update runs after the recall, so the camera is still on its way in. The restored pose is
  // therefore looked for in the room's own values, not on the camera.
  EXPECT_EQ(m_spCamera->GetValueInt("CamMode"), cl_OrvelCameraCtrl::CAMMODE_TRANSITION_TO_INDOOR);
  char const* names[] = {"LastCameraPosX", "LastCameraPosY", "LastCameraPosZ",
                         "LastCameraRotX", "LastCameraRotY", "LastCameraRotZ"};
  float const values[] = {shown.m_Pivot.x,    shown.m_Pivot.y,    shown.m_Pivot.z,
                          shown.m_Rotation.x, shown.m_Rotation.y, shown.m_Rotation.z};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(Object(kRoom)->GetValueFloat(names[i]), values[i]) << names[i];

  // A sim inside a room: the camera goes into the room's building.
  m_spCamera->EnterTerrain();
  // The same sim gave a direct move in normal mode in the table above; being in the room is what
  // now turns the recall into a flight indoors.
  Object(kSim)->SetMoveArea(Object(kRoom), false);
  Select({kSim});
  m_spWorld->SetJumpPositions(1, false);
  m_spWorld->RecallJumpPosition(1);
  EXPECT_EQ(m_spCamera->GetValueInt("CamMode"), cl_OrvelCameraCtrl::CAMMODE_TRANSITION_TO_INDOOR);
}

// Takes the two things away one after the other, first the selection node and then the camera
// module. The fixture still holds both objects, so what fails is finding them through the HUD and
// the game.
TEST_F(JumpPositionsTest, WithoutCameraOrSelectionNothingHappens) {
  m_spHud->RemoveChild(*m_spSelection);
  EXPECT_EQ(cl_OrvelWorld::GetSelectionNode(), nullptr);
  EXPECT_FALSE(m_spWorld->AddSelection(Object(kSim), true));
  EXPECT_FALSE(m_spWorld->HudSelect(yarvo::DynamicCast<cl_OrvelObject>(Object(kSim))));
  m_spGame->DetachModule("CameraCtrl");
  cl_Vector3 position(1, 2, 3);
  EXPECT_FALSE(m_spWorld->GetCameraPosition(position));
  // A failed query leaves the caller's vector as it was.
  EXPECT_EQ(position, cl_Vector3(1, 2, 3));
  m_spWorld->SetJumpPositions(0, true);
  EXPECT_FALSE(m_spWorld->GetJumpPosition(0)->m_bStored);
}

// The mouse is held through the input library of the device manager, headless.
TEST_F(JumpPositionsTest, LockMousePosHoldsTheMouseThroughTheInputLayer) {
  yarvo::platform::input::testing::Reset();
  yarvo::platform::window::testing::Reset();
  // Set before the window layer starts, and the window is made before the device manager is
  // initialised. The final 1 replaces a value already in the environment.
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
  EXPECT_TRUE(input->GetMouseLock(x, y));
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 120);
  m_spWorld->LockMousePos(false, false, 100, 120);
  EXPECT_FALSE(input->GetMouseLock(x, y));
  // The device manager is a singleton that would outlive this test, so it is shut down before the
  // input and window layers under it are reset.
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
  // Tells the world which scene is the outdoor one; the indoor scene is never handed over in this
  // way.
  m_spWorld->SetTerrain3D(outdoor);
  m_spWorld->SetTimeIndex(12.5f);
  cl_SmartPointer<cl_ModelDouble> model = new cl_ModelDouble();
  static_cast<cl_Sim*>(Object(kSim))->SetCharacterModel(model);
  EXPECT_FALSE(m_spWorld->ProcessCameraSceneChange(nullptr));
  EXPECT_TRUE(m_spWorld->ProcessCameraSceneChange(indoor));
  // Checked after both the null and the indoor call. Null is refused with false, while the indoor
  // change is accepted and still sets up no model.
  EXPECT_EQ(model->m_Setups, 0);
  EXPECT_TRUE(m_spWorld->ProcessCameraSceneChange(outdoor));
  EXPECT_EQ(model->m_Setups, 1);
  // The model gets the world's own time index, 12.5, set above.
  EXPECT_EQ(model->m_fTimeIndex, 12.5f);
  EXPECT_EQ(model->m_fLength, 0.01f);
}

// A sim that a cutscene takes in takes the camera into the cutscene when it is the local
// player's and selected; one in no cutscene, an unselected one or another player's leaves the
// camera where it is.
TEST_F(JumpPositionsTest, TheLocalPlayersSelectedSimTakesTheCameraIntoItsCutscene) {
  auto* sim = static_cast<cl_Sim*>(Object(kSim));
  // Both dynasties are created with the same arguments, so what sets them apart below is which
  // one's id is the local player's.
  cl_Dynasty* mine = cl_Dynasty::Create(m_spWorld, -1, true, false);
  cl_Dynasty* other = cl_Dynasty::Create(m_spWorld, -1, true, false);
  ASSERT_TRUE(mine && other);
  sim->SetWorld(m_spWorld);
  sim->SetDynasty(mine);
  m_spWorld->SetLocalPlayerDynastyId(mine->GetID());
  cl_SmartPointer<cl_Cutscene> cutscene = new cl_Cutscene();
  m_spWorld->GetCutsceneMgr()->AddChild(*cutscene);
  m_Cutscenes.push_back(cutscene);
  cl_SmartPointer<cl_CutsceneCamera> camera = new cl_CutsceneCamera();
  camera->Set(m_spCamera->GetCurrentAreaID(), {0, 100, 0}, {30, 0, 0}, {0, 0, 100});
  cutscene->SetCamera(camera);

  // From here each step leaves out one condition and expects the camera to stay: first the
  // cutscene, then the selection, then the local player. The last step meets all three.
  Select({kSim});
  sim->PlayerEnterCutscene();  // in no cutscene
  EXPECT_EQ(m_spCamera->GetCutscene(), nullptr);
  Select({});
  // The sim stays in this cutscene for the remaining steps, which vary the selection and the local
  // player alone.
  sim->SetCutscene(cutscene);  // not selected
  EXPECT_EQ(m_spCamera->GetCutscene(), nullptr);
  Select({kSim});
  m_spWorld->SetLocalPlayerDynastyId(other->GetID());
  sim->PlayerEnterCutscene();
  EXPECT_EQ(m_spCamera->GetCutscene(), nullptr);
  m_spWorld->SetLocalPlayerDynastyId(mine->GetID());
  sim->PlayerEnterCutscene();
  EXPECT_EQ(m_spCamera->GetCutscene(), cutscene.Get());
}

}  // namespace
}  // namespace worldtest
