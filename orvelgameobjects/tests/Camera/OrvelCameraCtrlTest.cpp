// The game's camera controller, made by class name and attached to a game with the stand-in
// renderer's main camera: its modes, the way into buildings and back onto the terrain, locks,
// the camera positions of the database, sight lines and the player's keys.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "HudDouble.h"
#include "OrvelWorldFixture.h"
#include "ViewMask.h"
#include "World3DFixture.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/World3D.h"
#include "kernel/ClassRegistrar.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/BuildingCommands.h"
#include "orvelgameobjects/CutsceneCamera.h"
#include "orvelgameobjects/IndoorCameraMode.h"
#include "orvelgameobjects/OrvelCameraCtrl.h"
#include "orvelgameobjects/OrvelCameraMode.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/GameEvent.h"
#include "input/Testing.h"
#include "kernel/SingletonManager.h"
#include "shellkit/input/Device.h"
#include "shellkit/input/DeviceManager.h"
#include "shellkit/input/InputLibrary.h"
#include "window/Testing.h"
#include "window/Window.h"

namespace worldtest {
namespace {

using huddouble::cl_HudDouble;
using yarvo::services::cl_Vector3;
using C = yarvo::shellkit::cl_DeviceConstants;
using en_CamMode = cl_OrvelCameraCtrl::en_CamMode;

constexpr int kTerrain = 4;
constexpr int kHouse = 3950, kHall = 3951, kCellar = 3952;
constexpr int kBarn = 3953, kLoft = 3954;
constexpr int kSim = 3955;

// What a command given to the game said.
struct st_Order {
  std::string m_Kind;  // the building code ("7", "8") or the plain command's "Type"
  int m_Target = 0;
  int m_Param = 0;
  bool operator==(st_Order const&) const = default;
};

void PrintTo(st_Order const& o, std::ostream* os) {
  *os << o.m_Kind << "@" << o.m_Target << "/" << o.m_Param;
}

// A scene that hands everything to the stand-in's scene and counts the downward rays cast from
// above, which only the outdoor camera's hover test casts.
class cl_CountingScene : public drawcore::i_Scene3D {
 public:
  explicit cl_CountingScene(drawcore::i_Scene3D* inner) : m_spInner(inner) {}
  bool AddObject(drawcore::i_Object3D* object) override { return m_spInner->AddObject(object); }
  bool RemoveObject(drawcore::i_Object3D* object) override {
    return m_spInner->RemoveObject(object);
  }
  drawcore::i_World3D* GetWorld() override { return m_spInner->GetWorld(); }
  bool StopParticle(drawcore::i_Particle3D* particle) override {
    return m_spInner->StopParticle(particle);
  }
  bool AddSubScene(drawcore::i_Scene3D* scene) override { return m_spInner->AddSubScene(scene); }
  bool RemoveSubScene(drawcore::i_Scene3D* scene) override {
    return m_spInner->RemoveSubScene(scene);
  }
  void Reserved07() override {}
  void Reserved08() override {}
  void Reserved09() override {}
  void Reserved10() override {}
  void Reserved11() override {}
  drawcore::i_Object3D* FindObject(char const* name) override {
    return m_spInner->FindObject(name);
  }
  void Reserved13() override {}
  drawcore::i_Effect3D* CreateEffect(st_ObjectCreateStruct const* cls, int reserved) override {
    return m_spInner->CreateEffect(cls, reserved);
  }
  bool RemoveEffect(drawcore::i_Effect3D* effect) override {
    return m_spInner->RemoveEffect(effect);
  }
  bool Collide(cl_Vector3 const& origin, cl_Vector3 const& direction, int mask, int reserved,
               drawcore::HitList& hits) override {
    if (direction == cl_Vector3(0, -1, 0)) ++m_HoverRays;
    return m_spInner->Collide(origin, direction, mask, reserved, hits);
  }
  drawcore::i_Light* CreateLight(int type, float const colour[4],
                                 cl_Vector3 const* vector) override {
    return m_spInner->CreateLight(type, colour, vector);
  }
  drawcore::i_Particle3D* StartParticle(char const* file, cl_Vector3 const& position, float a,
                                        float b, int c, bool d) override {
    return m_spInner->StartParticle(file, position, a, b, c, d);
  }
  void SetFog(bool enable, float const colour[3], float start, float end, float density) override {
    m_spInner->SetFog(enable, colour, start, end, density);
  }
  drawcore::i_Terrain3D* GetTerrain() override { return m_spInner->GetTerrain(); }
  void SetBoneLODDistances(int count, float const* distances) override {
    m_spInner->SetBoneLODDistances(count, distances);
  }
  int AddDebugLine(cl_Vector3 const& start, cl_Vector3 const& end, float const colour[4]) override {
    return m_spInner->AddDebugLine(start, end, colour);
  }
  bool RemoveDebugLine(int handle) override { return m_spInner->RemoveDebugLine(handle); }
  void Reserved24() override {}
  void Reserved25() override {}
  void Reserved26() override {}

  int m_HoverRays = 0;

 private:
  cl_SmartPointer<drawcore::i_Scene3D> m_spInner;
};

class CameraCtrlTest : public OrvelWorldFixture {
 protected:
  void SetUp() override {
    OrvelWorldFixture::SetUp();
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    ASSERT_TRUE(core->RegisterNode(*m_spWorld, "\\World"));
    m_World3D = std::make_unique<world3dtest::cl_World3D>();
    m_spScene = m_World3D->AddScene("Terrain");
    m_spWorld->SetTerrain3D(m_spScene);
    m_pRenderer = drawcore::i_Renderer3D::GetInstance();
    ASSERT_NE(m_pRenderer, nullptr);
    m_spCamera = m_World3D->RegisterMainCamera();
    ASSERT_NE(m_spCamera, nullptr);

    m_spHud = cl_HudDouble::Attach(*m_spGame);
    m_spSelection = new kernel::cl_CoreNode("Selection");
    m_spHud->AddChild(*m_spSelection);

    cl_SmartPointer<playcore::cl_SimObject> terrain =
        yarvo::DynamicCast<playcore::cl_SimObject>(cl_ClassRegistrar::CreateObject("cl_Terrain"));
    ASSERT_TRUE(terrain);
    terrain->SetID(kTerrain);
    terrain->SetName("Terrain");
    m_spWorld->AttachObject(*terrain);
    m_spWorld->AddChild(*terrain);
    m_spTerrain = terrain;
    MakeBuilding(kHouse, {kHall, kCellar});
    MakeBuilding(kBarn, {kLoft});
    Enter(cl_SmartPointer<cl_Sim>(new cl_Sim()), kSim);

    m_spCtrl = yarvo::DynamicCast<cl_OrvelCameraCtrl>(
        cl_ClassRegistrar::CreateObject("cl_OrvelCameraCtrl"));
    ASSERT_TRUE(m_spCtrl);
    m_spGame->AttachModule("CameraCtrl", *m_spCtrl);
    ASSERT_EQ(m_spGame->GetModuleByName("CameraCtrl"), m_spCtrl.Get());
    m_spGame->m_Commands.clear();
    m_spHud->m_Events.clear();
  }
  void TearDown() override {
    m_spGame->DetachModule("CameraCtrl");
    m_spCtrl = nullptr;
    m_spHud = nullptr;
    m_spSelection = nullptr;
    m_spTerrain = nullptr;
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    world3dtest::cl_World3D::UnregisterMainCamera();
    m_spCamera = nullptr;
    m_spWorld->SetTerrain3D(nullptr);
    m_spScene = nullptr;
    m_World3D.reset();
    if (core->FindNode("\\World")) core->UnregisterNode("\\World");
    OrvelWorldFixture::TearDown();
  }

  void MakeBuilding(int id, std::vector<int> const& rooms) {
    cl_Building* building = Enter(cl_SmartPointer<cl_Building>(new cl_Building()), id);
    cl_SmartPointer<kernel::cl_CoreNode> node = new kernel::cl_CoreNode("Rooms");
    building->AddChild(*node);
    for (int roomID : rooms) {
      cl_SmartPointer<cl_Room> room = new cl_Room();
      node->AddChild(*room);
      ASSERT_TRUE(room->Init(m_spWorld, 0, cl_Vector3(), building));
      Enter(room, roomID);
    }
  }
  // The commands the game was given since the last call, in order.
  std::vector<st_Order> Orders() {
    std::vector<st_Order> orders;
    for (auto const& command : m_spGame->m_Commands) {
      if (auto* order = yarvo::DynamicCast<cl_BuildingCommand>(command.Get())) {
        orders.push_back(
            {std::to_string(order->m_Code), order->GetTarget(), static_cast<int>(order->m_Param)});
      } else if (char const* type = command->GetValueString("Type")) {
        orders.push_back({type, 0, 0});
      }
    }
    m_spGame->m_Commands.clear();
    return orders;
  }
  cl_Building* Building(int id) {
    return yarvo::DynamicCast<cl_Building>(m_spWorld->GetObjectByID(id));
  }
  cl_Room* Room(int id) { return yarvo::DynamicCast<cl_Room>(m_spWorld->GetObjectByID(id)); }
  int Value(char const* name) const { return m_spCtrl->GetValueInt(name); }
  // What the room flight does when it arrives: the room is shown in its mode.
  void Arrive(int room) {
    m_spCtrl->SetValueInt("RoomID", room);
    m_spCtrl->SwitchToRoomMode(Room(room));
  }
  float Shader(char const* name) {
    float value = -1.0f;
    m_pRenderer->GetGlobalShaderValue(name, 4, &value);
    return value;
  }
  std::vector<float> Lighting() {
    return {Shader("HighlightThreshold"), Shader("SceneIntensity"), Shader("GlowIntensity"),
            Shader("HighlightIntensity"), Shader("BlurWidth")};
  }
  int SystemMessages() {
    int count = 0;
    for (auto const& event : m_spHud->m_Events)
      count += event->m_Type == cl_HUDGameEvent::EN_TYPE_SYSTEMMESSAGE ? 1 : 0;
    return count;
  }
  std::vector<int> AreaEvents() {
    std::vector<int> ids;
    for (auto const& event : m_spHud->m_Events) {
      if (event->m_Type == cl_HUDGameEvent::EN_TYPE_CAMERA_AREA) ids.push_back(event->m_ObjectID);
    }
    return ids;
  }
  playcore::EventReturnType Press(
      char const* action,
      yarvo::shellkit::EN_DEVICE_EVENTTYPE type = yarvo::shellkit::EN_DEVICE_BUTTONPRESSED) {
    playcore::cl_InputEvent event(nullptr, action, 0.0f, type);
    return m_spCtrl->InputEvent(&event);
  }
  playcore::EventReturnType Key(int key) {
    playcore::cl_InputEvent event(nullptr, "", 0.0f, yarvo::shellkit::EN_DEVICE_BUTTONPRESSED);
    event.m_spInputData = new yarvo::shellkit::cl_DeviceInput();
    event.m_spInputData->SetInputClass(key);
    return m_spCtrl->InputEvent(&event);
  }

  std::unique_ptr<world3dtest::cl_World3D> m_World3D;
  cl_SmartPointer<drawcore::i_Scene3D> m_spScene;
  drawcore::i_Renderer3D* m_pRenderer = nullptr;
  cl_SmartPointer<drawcore::i_Camera3D> m_spCamera;
  cl_SmartPointer<cl_HudDouble> m_spHud;
  cl_SmartPointer<kernel::cl_CoreNode> m_spSelection;
  cl_SmartPointer<playcore::cl_SimObject> m_spTerrain;
  cl_SmartPointer<cl_OrvelCameraCtrl> m_spCtrl;
};

// Init makes the nine modes by class name, sets the clip planes from the range of sight, shows
// the cursor and starts outdoors; a second Init fails.
TEST_F(CameraCtrlTest, InitMakesTheNineModesAndStartsOutdoors) {
  char const* const classes[] = {"cl_OrvelViewportCameraMode",
                                 "cl_OrvelViewportCameraMode",
                                 "cl_OrvelIndoorRhombusCameraMode",
                                 "cl_OrvelIndoorQuadratCameraMode",
                                 "cl_FreeCameraMode",
                                 "cl_TransitionToIndoorCameraMode",
                                 "cl_TransitionBetweenRoomsCameraMode",
                                 "cl_OrvelCutsceneCameraMode",
                                 "cl_CutsceneCameraMode"};
  for (int i = 0; i < 9; ++i) {
    auto* mode = yarvo::DynamicCast<playcore::cl_CameraMode>(m_spCtrl->GetChildAt(i));
    ASSERT_NE(mode, nullptr) << i;
    EXPECT_STREQ(mode->GetCreateStruct()->m_ClassName, classes[i]) << i;
    EXPECT_EQ(mode->GetCameraCtrl(), m_spCtrl.Get()) << i;
  }
  EXPECT_NE(m_spCtrl->GetChildAt(0), m_spCtrl->GetChildAt(1));
  float nearClip = 0.0f, farClip = 0.0f;
  m_spCamera->GetClipRange(nearClip, farClip);
  EXPECT_EQ(nearClip, 20.0f);
  EXPECT_EQ(farClip, 40000.0f);
  EXPECT_EQ(Value("CamMode"), 0);
  EXPECT_EQ(m_spCtrl->GetCameraMode(), m_spCtrl->GetChildAt(0));
  EXPECT_EQ(Value("RoomID"), 0);
  EXPECT_TRUE(m_spCtrl->IsCameraInputEnabled());
  EXPECT_EQ(m_spCtrl->GetCamera()->GetScene(), m_spScene.Get());
  cl_Vector3 rotation;
  ASSERT_TRUE(m_spCtrl->GetRotation(rotation));
  EXPECT_EQ(rotation.y, 190.0f);
  EXPECT_EQ(m_spCtrl->GetFadeMgr(),
            yarvo::DynamicCast<cl_OrvelViewportCameraMode>(m_spCtrl->GetChildAt(0))->GetFadeMgr());
  EXPECT_FALSE(m_spCtrl->Init(m_spGame));

  // The range of sight comes from the settings.
  m_spGame->DetachModule("CameraCtrl");
  m_spGame->SetSettingFloat("GFX", "RangeOfSight", 12000.0f);
  cl_SmartPointer<cl_OrvelCameraCtrl> second = new cl_OrvelCameraCtrl();
  m_spGame->AttachModule("CameraCtrl", *second);
  m_spCamera->GetClipRange(nearClip, farClip);
  EXPECT_EQ(farClip, 12000.0f);
  EXPECT_TRUE(second->Exit());
  EXPECT_FALSE(second->Exit());
  EXPECT_EQ(m_spCamera->GetScene(), nullptr);
}

// Into a building and out again: the room-view commands, the HUD's area event, the music, the
// lighting and the flags, step by step; what may not be entered changes nothing.
TEST_F(CameraCtrlTest, EnteringBuildingsAndTheTerrain) {
  std::vector<float> const indoor = {0.4f, 1.0f, 0.2f, 0.3f, 1.0f};
  std::vector<float> const outdoor = {0.85f, 1.0f, 0.7f, 1.0f, 1.0f};
  // On the terrain in mode 0 already: nothing happens.
  EXPECT_FALSE(m_spCtrl->EnterTerrain());
  EXPECT_TRUE(Orders().empty());
  EXPECT_TRUE(AreaEvents().empty());

  // The house's main room: the flight starts, the view of its rooms opens on every peer.
  m_spWorld->SetFollowMe(m_spWorld->GetObjectByID(kSim));
  ASSERT_TRUE(m_spCtrl->EnterBuilding(Building(kHouse), nullptr));
  EXPECT_EQ(Orders(), (std::vector<st_Order>{{"7", kHouse, kHall}}));
  EXPECT_EQ(AreaEvents(), std::vector<int>{kHouse});
  EXPECT_EQ(Value("CamMode"), cl_OrvelCameraCtrl::CAMMODE_TRANSITION_TO_INDOOR);
  EXPECT_TRUE(m_spWorld->IsCameraIndoor());
  EXPECT_EQ(m_spWorld->GetFollowMe(), nullptr);
  EXPECT_EQ(Lighting(), indoor);
  // During the flight nothing else enters.
  EXPECT_FALSE(m_spCtrl->EnterBuilding(Building(kBarn), nullptr));
  EXPECT_TRUE(Orders().empty());

  Arrive(kHall);
  EXPECT_TRUE(m_spCtrl->IsIndoor());
  EXPECT_EQ(m_spCtrl->GetRoom(), Room(kHall));
  EXPECT_EQ(m_spCtrl->GetCurrentAreaID(), kHall);
  // The room shown already: false, nothing sent.
  EXPECT_FALSE(m_spCtrl->EnterBuilding(Building(kHouse), Room(kHall)));
  EXPECT_TRUE(Orders().empty());
  // Another room of the same building: the flight between rooms, no command.
  EXPECT_TRUE(m_spCtrl->EnterBuilding(Building(kHouse), Room(kCellar)));
  EXPECT_EQ(Value("CamMode"), cl_OrvelCameraCtrl::CAMMODE_TRANSITION_BETWEEN_ROOMS);
  EXPECT_TRUE(Orders().empty());
  Arrive(kCellar);

  // Another building: the house's view closes, the barn's opens.
  Orders();
  ASSERT_TRUE(m_spCtrl->EnterBuilding(Building(kBarn), Room(kLoft)));
  EXPECT_EQ(Orders(), (std::vector<st_Order>{{"8", kHouse, 0}, {"7", kBarn, kLoft}}));
  Arrive(kLoft);

  // Back onto the terrain.
  Orders();
  m_spHud->m_Events.clear();
  ASSERT_TRUE(m_spCtrl->EnterTerrain());
  EXPECT_EQ(Orders(), (std::vector<st_Order>{{"8", kBarn, kLoft}, {"StartOutdoorMusic", 0, 0}}));
  EXPECT_EQ(AreaEvents(), std::vector<int>{0});
  EXPECT_EQ(Value("CamMode"), 0);
  EXPECT_EQ(Value("RoomID"), 0);
  EXPECT_FALSE(m_spWorld->IsCameraIndoor());
  EXPECT_EQ(m_spCtrl->GetCurrentAreaID(), kTerrain);
  EXPECT_EQ(Lighting(), outdoor);
  EXPECT_FALSE(m_spCtrl->EnterTerrain());

  // A building that refuses the camera: the player is told, the camera stays.
  Orders();
  m_spHud->m_Events.clear();
  Building(kBarn)->SetStateImpact(STATE_IDLE, "no_enter_camera");
  EXPECT_FALSE(m_spCtrl->EnterBuilding(Building(kBarn), nullptr));
  EXPECT_TRUE(Orders().empty());
  ASSERT_EQ(m_spHud->m_Events.size(), 1u);
  EXPECT_EQ(m_spHud->Last()->m_Type, cl_HUDGameEvent::EN_TYPE_QUICKMESSAGE);
  EXPECT_EQ(Value("CamMode"), 0);
  EXPECT_FALSE(m_spCtrl->EnterBuilding(nullptr, Room(kHall)));
}

// A flight into a building may be left before it arrives: the view it opened closes again (not
// the view of the room it came from, closed on the way already). A flight whose room goes returns
// to the terrain at the next frame instead of waiting for the room's scene for ever.
TEST_F(CameraCtrlTest, AFlightIntoABuildingIsLeftByClosingTheViewItOpened) {
  using M = cl_OrvelCameraCtrl;
  ASSERT_TRUE(m_spCtrl->EnterBuilding(Building(kHouse), nullptr));
  Orders();
  m_spHud->m_Events.clear();
  EXPECT_TRUE(m_spCtrl->EnterTerrain());
  EXPECT_EQ(Orders(), (std::vector<st_Order>{{"8", kHouse, kHall}, {"StartOutdoorMusic", 0, 0}}));
  EXPECT_EQ(AreaEvents(), std::vector<int>{0});
  EXPECT_EQ(Value("CamMode"), M::CAMMODE_NORMAL);
  EXPECT_FALSE(m_spWorld->IsCameraIndoor());
  EXPECT_FALSE(m_spCtrl->EnterTerrain());

  ASSERT_TRUE(m_spCtrl->EnterBuilding(Building(kBarn), Room(kLoft)));
  Arrive(kLoft);
  ASSERT_TRUE(m_spCtrl->EnterBuilding(Building(kHouse), Room(kCellar)));
  EXPECT_EQ(Orders(),
            (std::vector<st_Order>{{"7", kBarn, kLoft}, {"8", kBarn, 0}, {"7", kHouse, kCellar}}));
  EXPECT_TRUE(m_spCtrl->EnterTerrain());
  EXPECT_EQ(Orders(), (std::vector<st_Order>{{"8", kHouse, kCellar}, {"StartOutdoorMusic", 0, 0}}));
  EXPECT_EQ(Value("RoomID"), 0);

  // A room that goes while the camera flies to it.
  constexpr int kShed = 3956, kShedRoom = 3957;
  MakeBuilding(kShed, {});
  cl_SmartPointer<cl_Room> shedRoom = new cl_Room();
  Building(kShed)->FindChild("Rooms")->AddChild(*shedRoom);
  ASSERT_TRUE(shedRoom->Init(m_spWorld, 0, cl_Vector3(), Building(kShed)));
  shedRoom->SetID(kShedRoom);
  m_spWorld->AttachObject(*shedRoom);
  ASSERT_TRUE(m_spCtrl->EnterBuilding(Building(kShed), shedRoom));
  m_spCtrl->RenderFrame(0.0f, 0.0f);
  EXPECT_EQ(Value("CamMode"), M::CAMMODE_TRANSITION_TO_INDOOR) << "waiting for the scene";
  Building(kShed)->FindChild("Rooms")->RemoveChild(*shedRoom);
  m_spWorld->DetachObject(*shedRoom);
  m_spWorld->RemoveObjects();
  shedRoom = nullptr;
  ASSERT_EQ(Room(kShedRoom), nullptr);
  Orders();
  m_spCtrl->RenderFrame(0.0f, 0.0f);
  EXPECT_EQ(Value("CamMode"), M::CAMMODE_NORMAL);
  EXPECT_EQ(Orders(), (std::vector<st_Order>{{"StartOutdoorMusic", 0, 0}}));
}

// A lock holds only where the camera is, keeps the mode it came from through a second lock and
// yields only to its own context or to -1.
TEST_F(CameraCtrlTest, LocksFollowTheAreaAndTheirContext) {
  using M = cl_OrvelCameraCtrl;
  cl_Vector3 const eye(10, 20, 30), turned(15, 25, 0), moved(1, 2, 3);
  m_spCtrl->Lock(kHall, eye, turned, 5);  // the camera is not in the hall
  EXPECT_FALSE(m_spCtrl->IsLocked());
  m_spCtrl->Lock(kTerrain, eye, turned, 5);  // the terrain's ID counts as area 0
  EXPECT_TRUE(m_spCtrl->IsLocked());
  EXPECT_EQ(Value("CamMode"), M::CAMMODE_LOCKED);
  EXPECT_EQ(Value("CamModeBeforeLock"), M::CAMMODE_NORMAL);
  EXPECT_EQ(m_spCtrl->GetCameraMode()->GetEyePos(), eye);
  cl_Vector3 rotation;
  ASSERT_TRUE(m_spCtrl->GetRotation(rotation));
  EXPECT_EQ(rotation, turned);
  m_spCtrl->Lock(0, moved, turned, 6);
  EXPECT_EQ(Value("CamModeBeforeLock"), M::CAMMODE_NORMAL);
  EXPECT_EQ(Value("CutsceneContextID"), 6);
  EXPECT_EQ(m_spCtrl->GetCameraMode()->GetEyePos(), moved);

  struct st_Case {
    int m_Owner, m_Unlock;
    bool m_Ends;
  } const cases[] = {{6, 5, false}, {5, 5, true}, {-1, 5, true}, {6, -1, true}, {6, 6, true}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(testing::Message() << c.m_Owner << " unlocked by " << c.m_Unlock);
    m_spCtrl->Lock(0, eye, turned, c.m_Owner);
    m_spCtrl->Unlock(c.m_Unlock);
    EXPECT_EQ(Value("CamMode"), c.m_Ends ? M::CAMMODE_NORMAL : M::CAMMODE_LOCKED);
    EXPECT_EQ(Value("CutsceneContextID"), c.m_Owner);  // an unlock keeps it
    m_spCtrl->Unlock(-1);
  }
  // The cutscene mode counts as locked, and Unlock does not end it.
  m_spCtrl->SwitchToMode(M::CAMMODE_CUTSCENE);
  EXPECT_TRUE(m_spCtrl->IsLocked());
  m_spCtrl->Unlock(-1);
  EXPECT_EQ(Value("CamMode"), M::CAMMODE_CUTSCENE);
}

// LockLookAt turns the locked camera from its eye to the target; the pitch takes no sign from
// the height, and a target straight above or below keeps the yaw.
TEST_F(CameraCtrlTest, LockLookAtTurnsTheLockedCamera) {
  struct st_Case {
    char const* m_Name;
    cl_Vector3 m_Target;
    float m_Pitch, m_Yaw;
  } const cases[] = {
      {"along +z", {0, 0, 100}, 0, 0},
      {"along -x", {-100, 0, 0}, 0, 270},
      {"along +x", {100, 0, 0}, 0, 90},
      {"100 ahead and 100 below", {0, -100, 100}, 45, 0},
      {"100 ahead and 100 above", {0, 100, 100}, 45, 0},
      {"straight below keeps the yaw", {0, -50, 0}, 90, 33},
      {"straight above keeps the yaw", {0, 50, 0}, 90, 33},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Name);
    m_spCtrl->Lock(0, cl_Vector3(), cl_Vector3(10, 33, 5), 2);
    m_spCtrl->LockLookAt(c.m_Target, 2);
    cl_Vector3 rotation;
    ASSERT_TRUE(m_spCtrl->GetRotation(rotation));
    EXPECT_NEAR(rotation.x, c.m_Pitch, 1e-3);
    EXPECT_NEAR(rotation.y, c.m_Yaw, 1e-3);
    EXPECT_EQ(rotation.z, 0.0f);
  }
  // Another context leaves the lock alone; -1 always turns it.
  m_spCtrl->Lock(0, cl_Vector3(), cl_Vector3(10, 33, 5), 2);
  m_spCtrl->LockLookAt(cl_Vector3(100, 0, 0), 3);
  cl_Vector3 rotation;
  m_spCtrl->GetRotation(rotation);
  EXPECT_EQ(rotation, cl_Vector3(10, 33, 5));
  m_spCtrl->LockLookAt(cl_Vector3(100, 0, 0), -1);
  m_spCtrl->GetRotation(rotation);
  EXPECT_NEAR(rotation.y, 90.0f, 1e-3);
  // Not locked: the locked mode keeps its view.
  m_spCtrl->Unlock(-1);
  auto* lockedMode = yarvo::DynamicCast<playcore::cl_CameraMode>(
      m_spCtrl->GetChildAt(cl_OrvelCameraCtrl::CAMMODE_LOCKED));
  ASSERT_TRUE(lockedMode && lockedMode->GetRotation(rotation));
  m_spCtrl->LockLookAt(cl_Vector3(0, 0, 100), -1);
  cl_Vector3 after;
  lockedMode->GetRotation(after);
  EXPECT_EQ(after, rotation);
}

// The camera positions of "Positions": a row and the next one that exists.
TEST_F(CameraCtrlTest, CustomCameraPositionsNameTheirNextRow) {
  cl_Vector3 position, rotation;
  int next = 7;
  EXPECT_FALSE(cl_OrvelCameraCtrl::GetCustomCameraType(5, position, rotation, next));  // no table
  EXPECT_EQ(next, -1);
  MakeDatabase(
      R"(CREATE TABLE Positions (id INTEGER PRIMARY KEY, label TEXT, posx REAL, posy REAL, posz REAL,
                   rotx REAL, roty REAL, rotz REAL);
                 INSERT INTO Positions VALUES (5, 'a', 1, 2, 3, 4, 5, 6);
                 INSERT INTO Positions VALUES (6, 'b', 0, 0, 0, 0, 0, 0);
                 INSERT INTO Positions VALUES (9, 'c', 7, 8, 9, 10, 11, 12);)");
  struct st_Case {
    int m_ID;
    bool m_Found;
    int m_Next;
  } const cases[] = {{5, true, 6}, {6, true, 9}, {9, true, -1}, {7, false, -1}, {-1, false, -1}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_ID);
    next = 99;
    EXPECT_EQ(cl_OrvelCameraCtrl::GetCustomCameraType(c.m_ID, position, rotation, next), c.m_Found);
    EXPECT_EQ(next, c.m_Next);
  }
  ASSERT_TRUE(cl_OrvelCameraCtrl::GetCustomCameraType(9, position, rotation, next));
  EXPECT_EQ(position, cl_Vector3(7, 8, 9));
  EXPECT_EQ(rotation, cl_Vector3(10, 11, 12));
}

// A sight line is blocked only by game objects other than sims, and only before its end.
TEST_F(CameraCtrlTest, SightLinesIgnoreSimsAndDecoration) {
  std::filesystem::create_directories(m_Root / "data" / "camtest");
  std::ofstream(m_Root / "data" / "camtest" / "Box.model.json")
      << R"({"nodes": [{"name": "Box"}], "bounds": {"min": [-10, 0, -10], "max": [10, 50, 10]}})";
  // A box at x on the line z = 0, carrying the game object it shows (0: none).
  auto box = [this](float x, int gameObject) {
    kernel::cl_PropertyHolder description;
    description.SetValueString("FileName", "camtest/Box.nif");
    cl_SmartPointer<drawcore::i_Object3D> object = m_World3D->World()->CreateObject(description);
    EXPECT_TRUE(object);
    object->SetPosition(cl_Vector3(x, 0, 0));
    if (gameObject != 0) object->SetValueInt("GameObj", gameObject);
    m_spScene->AddObject(object);
    return object;
  };
  cl_Vector3 const from(0, 20, 0);
  EXPECT_TRUE(m_spCtrl->CheckLineOfSight(from, cl_Vector3(500, 20, 0)));  // nothing there
  auto sim = box(100, kSim);
  auto decoration = box(200, 0);
  EXPECT_TRUE(m_spCtrl->CheckLineOfSight(from, cl_Vector3(500, 20, 0)));
  auto house = box(300, kHouse);
  EXPECT_FALSE(m_spCtrl->CheckLineOfSight(from, cl_Vector3(500, 20, 0)));
  EXPECT_TRUE(m_spCtrl->CheckLineOfSight(from, cl_Vector3(250, 20, 0)));  // ends before the house
  m_spCtrl->SetPos(from);
  EXPECT_EQ(
      m_spCtrl->CheckLineOfSight(cl_Vector3(500, 20, 0)),
      m_spCtrl->CheckLineOfSight(m_spCtrl->GetCameraMode()->GetEyePos(), cl_Vector3(500, 20, 0)));
}

// The player's keys: the developer keys and the mode toggle only with cheats, the north key,
// and the mouse buttons that may end a lock.
TEST_F(CameraCtrlTest, TheInputEventTable) {
  using M = cl_OrvelCameraCtrl;
  // Without cheats the developer keys do nothing and the toggle falls through.
  EXPECT_EQ(Key(C::DEVICEINPUT_KEYBOARD_OEM3), playcore::EVENT_NOT_HANDLED);
  EXPECT_TRUE(m_spCtrl->IsCameraInputEnabled());
  EXPECT_EQ(Key(C::DEVICEINPUT_KEYBOARD_OEM1), playcore::EVENT_NOT_HANDLED);
  EXPECT_TRUE(m_spCtrl->IsCameraInputEnabled());
  // The camera's place is shown only while control is held.
  Press("SHOW_CAMERA_INFO");
  EXPECT_EQ(SystemMessages(), 0);
  Press("TOGGLE_CTRL");
  EXPECT_EQ(Press("SHOW_CAMERA_INFO"), playcore::EVENT_NOT_HANDLED);
  EXPECT_EQ(SystemMessages(), 1);
  EXPECT_EQ(Press("CAM_TOGGLE"), playcore::EVENT_NOT_HANDLED);
  EXPECT_EQ(Value("CamMode"), M::CAMMODE_NORMAL);
  EXPECT_EQ(SystemMessages(), 1);

  m_spGame->SetSettingInt("DEBUG", "CheatsEnabled", 1);
  Key(C::DEVICEINPUT_KEYBOARD_OEM3);
  EXPECT_FALSE(m_spCtrl->IsCameraInputEnabled());  // the tree view takes the keys
  Key(C::DEVICEINPUT_KEYBOARD_OEM3);
  EXPECT_TRUE(m_spCtrl->IsCameraInputEnabled());
  Key(C::DEVICEINPUT_KEYBOARD_OEM1);
  EXPECT_FALSE(m_spCtrl->IsCameraInputEnabled());
  Key(C::DEVICEINPUT_KEYBOARD_OEM1);
  EXPECT_TRUE(m_spCtrl->IsCameraInputEnabled());

  // The toggle: control the free camera, shift the fixed one, else the normal one; the new
  // mode takes the old one's pivot.
  m_spCtrl->SetPos(cl_Vector3(100, 0, 200));
  cl_Vector3 const pivot = m_spCtrl->GetPos();
  EXPECT_EQ(Press("CAM_TOGGLE"), playcore::EVENT_NOT_HANDLED);
  EXPECT_EQ(Value("CamMode"), M::CAMMODE_FREE);
  EXPECT_EQ(m_spCtrl->GetPos(), pivot);
  Press("TOGGLE_CTRL", yarvo::shellkit::EN_DEVICE_BUTTONRELEASED);
  Press("TOGGLE_SHIFT");
  Press("CAM_TOGGLE");
  EXPECT_EQ(Value("CamMode"), M::CAMMODE_FIXED);
  Press("TOGGLE_SHIFT", yarvo::shellkit::EN_DEVICE_BUTTONRELEASED);
  Press("CAM_TOGGLE");
  EXPECT_EQ(Value("CamMode"), M::CAMMODE_NORMAL);
  EXPECT_EQ(SystemMessages(), 4) << "each toggle names the new camera";

  // North outdoors turns the yaw to 180.
  EXPECT_EQ(Press("CAM_NORTH"), playcore::EVENT_NOT_HANDLED);
  cl_Vector3 rotation;
  m_spCtrl->GetRotation(rotation);
  EXPECT_EQ(rotation.y, 180.0f);
  // North indoors sets the quadrat camera back to its room's start view; the yaw stays.
  auto* quadrat = yarvo::DynamicCast<cl_OrvelIndoorQuadratCameraMode>(
      m_spCtrl->GetChildAt(M::CAMMODE_INDOOR_QUADRAT));
  ASSERT_NE(quadrat, nullptr);
  quadrat->SetTilt(0.5f);
  m_spCtrl->SetValueInt("RoomID", kHall);
  m_spCtrl->SetYRot(90.0f);
  EXPECT_EQ(Press("CAM_NORTH"), playcore::EVENT_NOT_HANDLED);
  EXPECT_EQ(quadrat->GetTilt(), 0.0f);
  m_spCtrl->GetRotation(rotation);
  EXPECT_EQ(rotation.y, 90.0f);
  m_spCtrl->SetValueInt("RoomID", 0);

  // Releasing the right button ends a lock the player may end, and is consumed.
  m_spCtrl->Lock(0, cl_Vector3(), cl_Vector3(), 3);
  EXPECT_EQ(Press("MOUSE_RB"), playcore::EVENT_NOT_HANDLED);
  EXPECT_TRUE(m_spCtrl->IsMouseRBHeld());
  EXPECT_EQ(Press("MOUSE_RB", yarvo::shellkit::EN_DEVICE_BUTTONRELEASED), playcore::EVENT_CONSUMED);
  EXPECT_FALSE(m_spCtrl->IsMouseRBHeld());
  EXPECT_TRUE(m_spCtrl->IsLocked());
  m_spCtrl->EnableUserUnlock(true);
  Press("MOUSE_MB");
  EXPECT_EQ(Press("MOUSE_MB", yarvo::shellkit::EN_DEVICE_BUTTONRELEASED), playcore::EVENT_CONSUMED);
  EXPECT_FALSE(m_spCtrl->IsLocked());
  // Everything else is the framework's.
  EXPECT_EQ(Press("CURSOR_UP"), playcore::EVENT_NOT_HANDLED);
}

// The scroll speed is read every frame: the speed factor follows it.
TEST_F(CameraCtrlTest, TheSpeedFactorFollowsTheScrollSpeed) {
  EXPECT_EQ(m_spCtrl->GetSpeedFactor(), 1.5f);
  for (auto [speed, factor] : {std::pair{0.0f, 0.5f}, {1.0f, 2.5f}}) {
    m_spGame->SetSettingFloat("OPTIONS", "ScrollSpeed", speed);
    m_spCtrl->RenderFrame(0.0f, 0.0f);
    EXPECT_EQ(m_spCtrl->GetSpeedFactor(), factor);
  }
}

// Enable brings back the terrain camera the world remembered and, on the first frame, the room
// the camera showed; a frame keeps the shown room on the world and leaves a building that may no
// longer be viewed.
TEST_F(CameraCtrlTest, EnableRestoresTheViewAndFramesKeepItValid) {
  cl_Vector3 pivot(300, 0, 400);
  m_spWorld->MemorizeTerrainCamera(pivot, 1000.0f, 45.0f);
  m_spWorld->SetValueInt("CameraLastRoomID", kCellar);
  ASSERT_TRUE(m_spCtrl->Enable(0));
  EXPECT_EQ(Value("CamMode"), cl_OrvelCameraCtrl::CAMMODE_NORMAL);
  EXPECT_EQ(m_spCtrl->GetPos(), pivot);
  cl_Vector3 rotation;
  m_spCtrl->GetRotation(rotation);
  EXPECT_EQ(rotation.y, 45.0f);
  EXPECT_EQ(Value("ChangeIndoorFirstFrameRoomID"), kCellar);
  Orders();
  m_spCtrl->RenderFrame(0.0f, 0.0f);
  EXPECT_EQ(m_spCtrl->GetProperty("ChangeIndoorFirstFrameRoomID"), nullptr);
  EXPECT_EQ(Orders(), (std::vector<st_Order>{{"7", kHouse, kCellar}}));
  EXPECT_EQ(Value("CamMode"), cl_OrvelCameraCtrl::CAMMODE_TRANSITION_TO_INDOOR);

  Arrive(kCellar);
  m_spCtrl->RenderFrame(0.0f, 0.0f);
  EXPECT_EQ(m_spWorld->GetValueInt("CameraLastRoomID"), kCellar);
  Building(kHouse)->SetStateImpact(STATE_IDLE, "no_enter_camera");
  m_spCtrl->RenderFrame(0.0f, 0.0f);
  EXPECT_EQ(Value("RoomID"), 0);
  EXPECT_EQ(m_spWorld->GetValueInt("CameraLastRoomID"), 0);
}

// The outdoor camera looks for the building under it only after its view changed, and then at
// most ten times a second: one change, then 60 frames of 1/60 s, casts one ray; a zoom every
// tenth frame casts one per change; a view that changes every frame (scrolling, following)
// casts ten; a change just after a ray is not lost but tested once the tenth of a second is up.
TEST_F(CameraCtrlTest, TheHoverRayRunsOnlyAfterTheViewChanges) {
  cl_SmartPointer<cl_CountingScene> scene = new cl_CountingScene(m_spScene);
  m_spCamera->SetScene(scene);
  auto* outdoor = yarvo::DynamicCast<cl_OrvelViewportCameraMode>(m_spCtrl->GetChildAt(0));
  ASSERT_EQ(m_spCtrl->GetCameraMode(), outdoor);
  float const frame = 1.0f / 60.0f;
  // Frames of 1/60 s; `changes(i)` tells whether the view changes before frame i.
  auto run = [&](int frames, auto changes) {
    scene->m_HoverRays = 0;
    for (int i = 0; i < frames; ++i) {
      if (changes(i)) m_spCtrl->SetZoom(1000.0f + 10.0f * static_cast<float>(i % 2 == 0 ? i : -i));
      outdoor->ProcessMovement(frame);
    }
    return scene->m_HoverRays;
  };
  auto never = [](int) { return false; };
  run(5, never);  // whatever the start left to test
  EXPECT_EQ(run(60, never), 0) << "a view that stays";
  m_spCtrl->SetYRot(45.0f);
  m_spCtrl->SetZoom(2000.0f);
  EXPECT_EQ(run(60, never), 1) << "one change";
  EXPECT_EQ(run(60, [](int i) { return i % 10 == 0; }), 6) << "a zoom every tenth frame";
  EXPECT_EQ(run(60, [](int) { return true; }), 10) << "a change every frame";
  run(12, never);
  EXPECT_EQ(run(60, [](int i) { return i < 2; }), 2) << "a change in the frame after a ray";

  // Following an object changes the view every frame as well.
  cl_OrvelObject* sim = yarvo::DynamicCast<cl_OrvelObject>(m_spWorld->GetObjectByID(kSim));
  ASSERT_TRUE(sim && sim->SetMoveArea(m_spTerrain, false));
  m_spSelection->AddLink(*sim);
  m_spWorld->SetFollowMe(sim);
  EXPECT_EQ(run(60, never), 10) << "following";
  EXPECT_EQ(m_spWorld->GetFollowMe(), sim);
  m_spCamera->SetScene(m_spScene);
}

// The room the camera showed and the rooms' and terrain's last cameras are one player's view:
// a comparison of two peers' saves takes them off while it saves, and they are back afterwards.
TEST_F(CameraCtrlTest, TheViewKeptInTheWorldIsMaskedFromPeerComparisons) {
  m_spCtrl->SetValueInt("RoomID", kCellar);
  m_spCtrl->RenderFrame(0.0f, 0.0f);
  ASSERT_EQ(m_spWorld->GetValueInt("CameraLastRoomID"), kCellar);
  Room(kCellar)->SetValueFloat("LastCameraPosX", 12.5f);
  m_spTerrain->SetValueFloat("LastCameraRotY", 90.0f);
  bool const hidden = viewmask::WithViewMasked(*m_spWorld, [&] {
    return !m_spWorld->GetProperty("CameraLastRoomID") &&
           !Room(kCellar)->GetProperty("LastCameraPosX") &&
           !m_spTerrain->GetProperty("LastCameraRotY");
  });
  EXPECT_TRUE(hidden);
  EXPECT_EQ(m_spWorld->GetValueInt("CameraLastRoomID"), kCellar);
  EXPECT_EQ(Room(kCellar)->GetValueFloat("LastCameraPosX"), 12.5f);
  EXPECT_EQ(m_spTerrain->GetValueFloat("LastCameraRotY"), 90.0f);
}

// Init hands the input library the cursor choice: a software cursor only full screen without the
// hardware mouse.
TEST_F(CameraCtrlTest, InitTellsTheInputLibraryTheCursorChoice) {
  yarvo::platform::input::testing::Reset();
  yarvo::platform::window::testing::Reset();
  setenv("ORVELII_HEADLESS", "1", 1);
  yarvo::platform::window::Start();
  uint32_t handle = 0;
  ASSERT_TRUE(yarvo::platform::window::CreateMainWindow("camera", 800, 600, false, handle));
  shellkit::cl_DeviceManager* devices = shellkit::cl_DeviceManager::GetInstance();
  ASSERT_TRUE(devices->Init(shellkit::cl_DeviceInitSettings()));
  shellkit::cl_InputLibrary* input = devices->GetInputLibrary();
  ASSERT_TRUE(input);
  struct st_Case {
    int m_FullScreen, m_HardwareMouse;
    bool m_Software;
  } const cases[] = {{1, 0, true}, {1, 1, false}, {0, 0, false}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(testing::Message() << c.m_FullScreen << "/" << c.m_HardwareMouse);
    m_spGame->DetachModule("CameraCtrl");
    m_spGame->SetSettingInt("GFX", "FullScreen", c.m_FullScreen);
    m_spGame->SetSettingInt("GFX", "HardwareMouse", c.m_HardwareMouse);
    m_spCtrl = new cl_OrvelCameraCtrl();
    m_spGame->AttachModule("CameraCtrl", *m_spCtrl);
    EXPECT_EQ(input->GetSoftwareCursorMode(), c.m_Software);
    EXPECT_EQ(input->GetFullScreenMode(), c.m_FullScreen == 1);
    EXPECT_EQ(m_spCtrl->IsFullScreen(), c.m_FullScreen == 1);
  }
  kernel::cl_SingletonManager::GetInstance().ShutdownSingleton(devices);
  yarvo::platform::input::testing::Reset();
  yarvo::platform::window::testing::Reset();
  unsetenv("ORVELII_HEADLESS");
}

}  // namespace
}  // namespace worldtest
