// Rooms: the path data that joins a room to the outside or to the main room, the record and its
// older layouts, the scene a viewed room asks the loading worker for (single player waits, a
// bounded while; multiplayer never), cameras, the cached scene of a second room, sims' models
// in the scene, path detail, and a room taken out of its building.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>

#include "BuildingFixture.h"
#include "SimFixture.h"
#include "WorldSavegame.h"
#include "drawcore/Effect3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/World3D.h"
#include "orvelgameobjects/CharacterModel.h"
#include "orvelgameobjects/IndoorCameraMode.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/RoomLoadWorkerThread.h"
#include "playcore/LoadingScreen.h"
#include "playcore/PathFinder.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/PathTerrainTypeMap.h"
#include "renderer/Testing.h"
#include "services/MemStream.h"

namespace roomtest {
namespace {

using namespace buildingtest;
using playcore::cl_PathTerrainTypeInfo;

constexpr int kTavern = 40;  // main room of scene 1 ("rooms/Hall"), House model with "Entry1"
constexpr int kInn = 41;     // the same scene: a second room on the same file
constexpr int kShed = 42;    // scene 3 ("rooms/NoExit"): its collision has no "Exit1"
constexpr int kGhost = 43;   // scene 4 has no "relativepath"
constexpr int kCellar = 50;  // upgrade with scene 2 ("rooms/Cellar")
constexpr int kAttic =
    51;  // upgrade with scene 5 ("rooms/Attic"): no exit, no way into the main room

class RoomTest : public BuildingFixture {
 protected:
  std::string MoreSql() const override {
    return R"(
CREATE TABLE Scenes (id INTEGER PRIMARY KEY, relativepath TEXT, name TEXT);
INSERT INTO Scenes VALUES (1, 'rooms/', 'Hall');
INSERT INTO Scenes VALUES (2, 'rooms/', 'Cellar');
INSERT INTO Scenes VALUES (3, 'rooms/', 'NoExit');
INSERT INTO Scenes VALUES (4, NULL, 'Lost');
INSERT INTO Scenes VALUES (5, 'rooms/', 'Attic');
INSERT INTO Buildings VALUES (40, 'Tavern', 2, 6, 1, 0, 3, 1, 1, 1000, 400, 1, 10, 1, NULL);
INSERT INTO Buildings VALUES (41, 'Inn', 2, 6, 1, 0, 3, 1, 1, 1000, 400, 1, 10, 1, NULL);
INSERT INTO Buildings VALUES (42, 'Shed', 2, 6, 1, 0, 3, 3, 1, 1000, 400, 1, 10, 1, NULL);
INSERT INTO Buildings VALUES (43, 'Ghost', 2, 6, 1, 0, 3, 4, 1, 1000, 400, 1, 10, 1, NULL);
CREATE TABLE BuildingUpgrades (id INTEGER PRIMARY KEY, name TEXT, buildingid INTEGER, impact INTEGER,
  impactvalue REAL, impact_receiver INTEGER, room INTEGER, indoorscene INTEGER, standard INTEGER, cost INTEGER);
INSERT INTO BuildingUpgrades VALUES (50, 'Cellar', 999, 0, 0, 1, 0, 2, 0, 100);
INSERT INTO BuildingUpgrades VALUES (51, 'Attic', 999, 0, 0, 1, 0, 5, 0, 100);
)";
  }
  void SetUp() override {
    BuildingFixture::SetUp();
    playcore::cl_LoadingScreen::EnableLoadingScreen(false);
    orvelgameobjects::cl_RoomLoadWorkerThread::ms_IdleSleepMs = 20;
    orvelgameobjects::cl_RoomLoadWorkerThread::ms_ShutdownStepMs = 10;
    WriteCollision("rooms/Hall",
                   {{"Exit1", {10, 0, 20}}, {"Cellar1", {-30, 0, 40}}, {"scroll2", {5, 6, 7}}});
    WriteCollision("rooms/Cellar", {{"ExitCellar1", {50, 0, 60}}});
    WriteCollision("rooms/NoExit", {{"Stroll1", {1, 0, 1}}});
    WriteCollision("rooms/Attic", {{"Stroll1", {1, 0, 1}}});
    // The outdoor side needs a path map of its own to take the transitions' other ends.
    WriteCollision("rooms/Outdoor", {{"Gate", {0, 0, 0}}});
    ASSERT_NE(Finder()->CreateTerrainTypeInfo("Scenes/rooms/Outdoor.cmf", m_pTerrain->GetID()),
              nullptr);
  }
  void TearDown() override {
    EXPECT_TRUE(orvelgameobjects::cl_RoomLoadWorkerThread::Shutdown());
    orvelgameobjects::cl_RoomLoadWorkerThread::ms_IdleSleepMs = 500;
    orvelgameobjects::cl_RoomLoadWorkerThread::ms_ShutdownStepMs = 100;
    cl_Room::ms_iSceneWaitSteps = 600;
    playcore::cl_LoadingScreen::EnableLoadingScreen(true);
    if (m_spWorld3D) kernel::cl_Core::GetInstance()->UnregisterNode(*m_spWorld3D);
    m_spWorld3D = nullptr;
    BuildingFixture::TearDown();
  }

  void WriteCollision(std::string const& name, std::vector<st_Locator> const& locators) {
    std::filesystem::path const file = m_Root / "data" / "Scenes" / (name + ".cmf");
    std::filesystem::create_directories(file.parent_path());
    std::vector<unsigned char> const bytes = LocatorFile(locators);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<char const*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  void WriteScene(std::string const& name, std::string const& json) {
    std::filesystem::path const file = m_Root / "data" / (name + ".scene.json");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << json;
  }
  // The stand-in renderer's 3D world at "\World3D".
  void Start3D() {
    StartRenderer();
    m_spWorld3D = m_pRenderer->CreateWorld(nullptr);
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld3D, "\\World3D"));
  }

  playcore::cl_PathFinder* Finder() {
    return yarvo::DynamicCast<playcore::cl_PathFinder>(m_spWorld->GetPathFinder());
  }
  // A building of the prototype with its main room's path data set up.
  cl_Building* Placed(int proto, cl_Vector3 const& position = {200, 0, 300}) {
    cl_Building* building = Build(proto, position);
    EXPECT_NE(building, nullptr);
    if (!building) return nullptr;
    // The building's physics set-up reads its locators and attaches its rooms to the world.
    building->InitPhysicsData(0.0f);
    if (cl_Room* main = building->GetMainRoom()) main->InitPhysicsData(0.0f);
    return building;
  }
  // A further room of the upgrade, named as the game names it, under the building's rooms.
  cl_Room* AddRoom(cl_Building& building, int upgrade, char const* name) {
    cl_SmartPointer<cl_Room> room = new cl_Room();
    room->SetID(m_spWorld->GetNextObjectID());
    EXPECT_TRUE(room->Init(m_spWorld, upgrade, {0, 0, 0}, &building));
    room->SetName(name);
    building.GetRoomsNode()->AddChild(*room);
    m_spWorld->AttachObject(*room);
    room->InitPhysicsData(0.0f);
    return room;
  }

  cl_SmartPointer<drawcore::i_World3D> m_spWorld3D;
};

// The one transition of a room: (from, target area, to) as cells of the two path maps.
struct st_Exit {
  cl_Vector3 m_Inner;
  int m_Target;
  cl_Vector3 m_Outer;
};

void ExpectOneExit(playcore::cl_PathFinder& finder, cl_Room& room, st_Exit const& expected) {
  cl_PathTerrainTypeInfo* info = finder.GetTerrainTypeInfo(room.GetID());
  ASSERT_NE(info, nullptr);
  // Its own exit; the main room also holds the other ends of its rooms' exits.
  ASSERT_EQ(info->GetTransitions().count(expected.m_Target), 1u) << room.GetName();
  cl_PathTerrainTypeInfo::st_TransitionPoint const& point =
      info->GetTransitions().find(expected.m_Target)->second;
  cl_PathTerrainTypeInfo* target = finder.GetTerrainTypeInfo(expected.m_Target);
  ASSERT_NE(target, nullptr);
  auto const from = info->GetMap()->Convert3DTo2D(expected.m_Inner);
  auto const to = target->GetMap()->Convert3DTo2D(expected.m_Outer);
  EXPECT_EQ(point.targetMap, expected.m_Target) << room.GetName();
  EXPECT_EQ(point.x, from.x) << room.GetName();
  EXPECT_EQ(point.y, from.y) << room.GetName();
  EXPECT_EQ(point.targetX, to.x) << room.GetName();
  EXPECT_EQ(point.targetY, to.y) << room.GetName();
}

TEST_F(RoomTest, EachRoomJoinsTheOutsideOrTheMainRoomByOneTransition) {
  services::cl_LogCapture log;
  cl_Building* tavern = Placed(kTavern);
  ASSERT_NE(tavern, nullptr);
  cl_Room* main = tavern->GetMainRoom();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(tavern->GetRoomCnt(), 1);
  EXPECT_EQ(main->GetRoomTypeID(), 0);
  EXPECT_EQ(main->GetSceneID(), 1);
  EXPECT_EQ(main->GetBuilding(), tavern);
  cl_Room* cellar = AddRoom(*tavern, kCellar, "Cellar");
  cl_Room* attic = AddRoom(*tavern, kAttic, "Attic");
  EXPECT_EQ(tavern->GetRoom(1), cellar);
  EXPECT_EQ(tavern->GetRoom(3), nullptr);
  cl_Building* shed = Placed(kShed, {900, 0, 900});
  ASSERT_NE(shed, nullptr);
  int const outdoors = tavern->GetMoveAreaID();
  ASSERT_EQ(outdoors, m_pTerrain->GetID());
  cl_Vector3 const tavernEntry = tavern->GetLocator("Entry1")->GetPosition();
  cl_Vector3 const shedEntry = shed->GetLocator("Entry1")->GetPosition();

  struct st_Case {
    cl_Room* room;
    st_Exit exit;
    char const* line;  // the log line of a missing point; null: none
  } const cases[] = {
      // The main room: "Exit1" to the building's "Entry1", into the building's move area.
      {main, {{10, 0, 20}, outdoors, tavernEntry}, nullptr},
      // Room R: "ExitR1" of its own to "R1" of the main room, into the main room.
      {cellar, {{50, 0, 60}, main->GetID(), {-30, 0, 40}}, nullptr},
      // No indoor exit: from (0, 0, 0) to the outer point.
      {shed->GetMainRoom(),
       {{0, 0, 0}, outdoors, shedEntry},
       "Shed: Could not find an InDoor Locator with the name Exit1 in Scenes/rooms/NoExit.cmf!"},
      // Neither: from (0, 0, 0) to (0, 0, 0), into the building's move area.
      {attic,
       {{0, 0, 0}, outdoors, {0, 0, 0}},
       "Could not find an interroom Locator with the name Attic1 in MainRoom!"},
  };
  for (st_Case const& c : cases) {
    ASSERT_NE(c.room, nullptr);
    ExpectOneExit(*Finder(), *c.room, c.exit);
    if (c.line) {
      EXPECT_TRUE(log.Contains(services::EN_LOG_LEVEL_ERROR, c.line)) << c.line;
    }
  }
  EXPECT_TRUE(log.Contains(
      services::EN_LOG_LEVEL_ERROR,
      "Could not find an InDoor Locator with the name ExitAttic1 in Scenes/rooms/Attic.cmf!"));
  // Setting up again replaces the transition rather than adding one.
  EXPECT_TRUE(main->SetupPathData());
  ExpectOneExit(*Finder(), *main, cases[0].exit);
  // Locators of the room's path data, a copy of one in the room.
  ASSERT_NE(main->GetLocator("Cellar1"), nullptr);
  std::unique_ptr<playcore::cl_Position> copy(main->GetUniqueLocator("Cellar1"));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetPosition(), main->GetLocator("Cellar1")->GetPosition());
  EXPECT_EQ(copy->GetMoveAreaID(), main->GetID());
  EXPECT_EQ(copy->GetAssignedAreaID(), main->GetID());
  EXPECT_EQ(main->GetUniqueLocator("Nowhere"), nullptr);
}

TEST_F(RoomTest, PathDataStopsWithoutSceneRecordOrRoomName) {
  services::cl_LogCapture log;
  cl_Building* ghost = Placed(kGhost);
  ASSERT_NE(ghost, nullptr);
  cl_Room* main = ghost->GetMainRoom();
  ASSERT_NE(main, nullptr);
  EXPECT_FALSE(main->SetupPathData());
  EXPECT_TRUE(
      log.Contains(services::EN_LOG_LEVEL_ERROR,
                   "cl_Room::SetupPathData - Scene not found in Database 4 building: Ghost"));
  EXPECT_EQ(main->GetTerrainTypeInfo(), nullptr);

  cl_Building* tavern = Placed(kTavern);
  cl_Room* nameless = AddRoom(*tavern, kCellar, "");
  EXPECT_FALSE(nameless->SetupPathData());
  EXPECT_TRUE(
      log.Contains(services::EN_LOG_LEVEL_ERROR,
                   "Name of (Non-Main)Room with filename Scenes/rooms/Cellar.cmf is NULL!"));
}

TEST_F(RoomTest, CleanUpRemovesTheTransitionsAndTheAnimations) {
  cl_Building* tavern = Placed(kTavern);
  cl_Room* main = tavern->GetMainRoom();
  ASSERT_NE(main->GetTerrainTypeInfo(), nullptr);
  EXPECT_TRUE(main->CleanUp());
  EXPECT_TRUE(main->GetTerrainTypeInfo()->GetTransitions().empty());
  EXPECT_FALSE(main->IsInitialised());
  EXPECT_FALSE(main->CleanUp());
}

// The view marks the room and makes its sounds once; the path data the sims walk stay at full
// detail whatever anyone looks at, and whatever this peer's own setting says.
TEST_F(RoomTest, PhysicViewedMarksTheRoomAndItsSoundsOnceAndLeavesThePathDetail) {
  cl_Building* tavern = Placed(kTavern);
  cl_Room* main = tavern->GetMainRoom();
  cl_PathTerrainTypeInfo* info = main->GetTerrainTypeInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_FALSE(main->AreSoundsCreated());
  for (int disabled : {0, 1}) {
    m_spGame->SetSettingInt("Game", "DisableIndoorPathLodding", disabled);
    for (bool viewed : {false, true, false}) {
      main->SetPhysicViewed(viewed);
      EXPECT_FALSE(info->IsLowLod());
      EXPECT_EQ(main->GetPhysicViewed(), viewed);
      EXPECT_TRUE(main->AreSoundsCreated());
    }
  }
}

// A room that writes its record as an older version did.
class cl_OldRoom : public cl_Room {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_OldRoom"; }
  char const* NameOfBaseClass() const override { return "cl_Room"; }
  bool Save(kernel::cl_SerializeStream& stream) override {
    if (!cl_OrvelObject::Save(stream)) return false;
    stream << 7 << 2 << 1.0f << 2.0f << 3.0f;
    if (ms_Version < 1) return true;
    stream << 2;
    kernel::cl_String const door("Door"), fire("Fire");
    stream << door << 4.5f;
    if (ms_Version >= 2) stream << true;
    stream << fire << 6.0f;
    if (ms_Version >= 2) stream << false;
    if (ms_Version >= 3) stream << true;
    return true;
  }
  static inline unsigned ms_Version = 3;
};
YARVO_IMPLEMENT_CLASS(cl_OldRoom, cl_Room, 0)

TEST_F(RoomTest, TheRecordRoundTripsAndOlderLayoutsLoadAsTheyWereWritten) {
  struct st_Case {
    unsigned version;
    size_t entries;
    bool doorStopped;
    bool sounds;
  } const cases[] = {
      {0, 0, false, false}, {1, 2, false, false}, {2, 2, true, false}, {3, 2, true, true}};
  for (st_Case const& c : cases) {
    auto* old = yarvo::DynamicCast<cl_OldRoom>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_OldRoom", nullptr)));
    ASSERT_NE(old, nullptr);
    int const id = old->GetID();
    cl_OldRoom::ms_Version = c.version;
    std::vector<unsigned char> bytes;
    simtest::WithVersion(cl_Room::m_cs, c.version,
                         [&] { bytes = worldsave::SaveWorld(*m_spWorld); });
    bool loaded = false;
    cl_SmartPointer<playcore::cl_SimWorld> copy = worldsave::LoadWorld(bytes, &loaded);
    ASSERT_TRUE(loaded) << c.version;
    auto* room = yarvo::DynamicCast<cl_Room>(static_cast<cl_Root*>(copy->GetObjectByID(id)));
    ASSERT_NE(room, nullptr) << c.version;
    EXPECT_EQ(room->GetRoomTypeID(), 7);
    EXPECT_EQ(room->GetSceneID(), 2);
    EXPECT_EQ(room->GetPosOffset(), cl_Vector3(1, 2, 3));
    EXPECT_TRUE(room->IsInitialised());
    ASSERT_EQ(room->GetAnimationEntries().size(), c.entries) << c.version;
    if (c.entries) {
      EXPECT_STREQ(room->GetAnimationEntries()[0]->m_Name.GetBuffer(), "Door");
      EXPECT_EQ(room->GetAnimationEntries()[0]->m_fTime, 4.5f);
      // Version 1 kept no stopped flag: every entry loads running.
      EXPECT_EQ(room->GetAnimationEntries()[0]->m_bStopped, c.doorStopped) << c.version;
      EXPECT_FALSE(room->GetAnimationEntries()[1]->m_bStopped);
    }
    EXPECT_EQ(room->AreSoundsCreated(), c.sounds) << c.version;
    copy->Exit();
    old->cl_CoreNode::Remove();
  }
  cl_OldRoom::ms_Version = 3;

  // The current layout saves what it loaded, byte for byte; a record cut anywhere fails.
  auto saveAlone = [](cl_Room& room) {
    kernel::cl_SerializeStream out;
    out.SetSerializeFlags(kernel::EN_SERIALIZE_SAVEGAME & ~kernel::EN_SERIALIZE_COMPRESS);
    out.AddSerializeable(room);
    services::cl_MemStream memory;
    EXPECT_TRUE(out.Save(memory));
    return std::vector<unsigned char>(memory.GetData(), memory.GetData() + memory.GetSize());
  };
  cl_SmartPointer<cl_OldRoom> room = new cl_OldRoom();
  std::vector<unsigned char> const first = saveAlone(*room);
  services::cl_MemStream source(first.data(), static_cast<int>(first.size()), false);
  kernel::cl_SerializeStream in;
  ASSERT_TRUE(in.Load(source));
  auto* loaded = yarvo::DynamicCast<cl_Room>(in.GetSerializeable(0));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetAnimationEntries().size(), 2u);
  EXPECT_EQ(saveAlone(*loaded), first);
}

// ---- viewing ----

constexpr char kHallScene[] = R"({"objects": [{"name": "static"}, {"name": "Barrel"}],
  "lights": [{"type": 1, "name": "Directional", "vector": [0, -1, 0]}]})";

// Four "camera" places make a rhombus room; the grid mode takes the room's grid with headings above
// 180 brought below it, so that blended headings never wrap.
TEST_F(RoomTest, ARhombusRoomsGridReachesTheGridModeWithHeadingsBelow180) {
  Start3D();
  WriteScene("rooms/Hall", kHallScene);
  float const half = 0.70710678f;
  // Quarter turns about the vertical: the room's cameras look along 180, 270, 0 and 90.
  WriteCollision("rooms/Hall", {{"Exit1", {10, 0, 20}},
                                {"camera1", {0, 100, 0}},
                                {"camera2", {0, 100, 50}, {0, half, 0, -half}},
                                {"camera3", {50, 100, 50}, {0, 1, 0, 0}},
                                {"camera4", {50, 100, 0}, {0, half, 0, half}}});
  cl_Building* tavern = Placed(kTavern);
  cl_Room* main = tavern->GetMainRoom();
  main->SetViewed(true);
  ASSERT_NE(main->GetScene(), nullptr);
  EXPECT_STREQ(main->GetCameraType().GetBuffer(), "RHOMBUS");
  cl_SmartPointer<cl_OrvelIndoorRhombusCameraMode> mode = new cl_OrvelIndoorRhombusCameraMode();
  mode->InitMoveGrid(main);
  float const headings[4] = {180.0f, -90.0f, 0.0f, 90.0f};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(mode->GetGridRotation(k).y, headings[k], 1e-3f) << k;
  }
  EXPECT_EQ(mode->GetGridPosition(2), cl_Vector3(50, 100, 50));
  // Nothing changes for no room, nor for a room without a grid.
  mode->InitMoveGrid(nullptr);
  mode->InitMoveGrid(Placed(kShed, {600, 0, 600})->GetMainRoom());
  EXPECT_NEAR(mode->GetGridRotation(1).y, -90.0f, 1e-3f);
}

TEST_F(RoomTest, AViewedRoomSetsUpItsSceneAndASecondRoomGetsTheCachedOne) {
  Start3D();
  WriteScene("rooms/Hall", kHallScene);
  cl_Building* tavern = Placed(kTavern);
  cl_Room* main = tavern->GetMainRoom();
  main->SetViewed(true);
  ASSERT_NE(main->GetScene(), nullptr);
  EXPECT_TRUE(main->GetViewed());
  EXPECT_TRUE(main->SceneInitialized());
  EXPECT_STREQ(main->GetSceneFileName().GetBuffer(), "rooms/Hall.nif");
  drawcore::i_Scene3D* scene = main->GetScene();
  // A missing "Ambient" is made grey; the scene and its "static" carry the room.
  ASSERT_NE(main->GetAmbientLight(), nullptr);
  EXPECT_EQ(scene->FindChild("Ambient"), main->GetAmbientLight());
  services::cl_RGBA const ambient = main->GetAmbientLight()->GetDiffuseColor();
  EXPECT_FLOAT_EQ(ambient.r, 0.3f);
  EXPECT_FLOAT_EQ(ambient.g, 0.3f);
  EXPECT_FLOAT_EQ(ambient.b, 0.3f);
  int value = 0;
  EXPECT_TRUE(scene->GetValueInt("GameObj", value));
  EXPECT_EQ(value, main->GetID());
  EXPECT_TRUE(scene->FindObject("static")->GetValueInt("GameObj", value));
  EXPECT_EQ(value, main->GetID());
  EXPECT_TRUE(scene->GetValueInt("Initialized", value));
  // Only "scroll2": a grid of several cameras, the first left at zero.
  EXPECT_STREQ(main->GetCameraType().GetBuffer(), "QUADRAT");
  cl_Vector3 positions[4], rotations[4];
  EXPECT_TRUE(main->GetMovingGrid(positions, rotations));
  EXPECT_EQ(positions[0], cl_Vector3(0, 0, 0));
  EXPECT_EQ(positions[1], cl_Vector3(5, 6, 7));
  EXPECT_FLOAT_EQ(rotations[1].y, 180.0f);
  cl_Vector3 start(9, 9, 9);
  EXPECT_TRUE(main->GetCameraStartPos(start));
  EXPECT_EQ(start, cl_Vector3(0, 0, 0));

  // A second room on the same file: the cached scene, already initialised, its light by name.
  int const objects = static_cast<int>(scene->GetChildCnt());
  cl_Building* inn = Placed(kInn, {600, 0, 600});
  cl_Room* second = inn->GetMainRoom();
  second->SetViewed(true);
  EXPECT_EQ(second->GetScene(), scene);
  ASSERT_NE(second->GetDirectionalLight(), nullptr);
  EXPECT_EQ(second->GetDirectionalLight(), scene->FindChild("Directional"));
  EXPECT_EQ(static_cast<int>(scene->GetChildCnt()), objects);
  EXPECT_EQ(orvelgameobjects::cl_RoomLoadWorkerThread::GetInstance()->GetRequestCount(), 1);

  // Not viewed: the scene and lights let go, the worker keeps the scene.
  second->SetViewed(false);
  EXPECT_EQ(second->GetScene(), nullptr);
  EXPECT_EQ(second->GetAmbientLight(), nullptr);
  EXPECT_FALSE(second->GetViewed());
  second->SetViewed(true);
  EXPECT_EQ(second->GetScene(), scene);
}

TEST_F(RoomTest, AnUpgradeRoomIsLinkedIntoTheMainRoomsSceneWhileViewed) {
  Start3D();
  WriteScene("rooms/Hall", kHallScene);
  WriteScene("rooms/Cellar", R"({"objects": []})");
  cl_Building* tavern = Placed(kTavern);
  cl_Room* main = tavern->GetMainRoom();
  cl_Room* cellar = AddRoom(*tavern, kCellar, "Cellar");
  main->SetViewed(true);
  cellar->SetViewed(true);
  ASSERT_NE(cellar->GetScene(), nullptr);
  std::vector<drawcore::i_Scene3D*> linked =
      platform::renderer::testing::SubScenes(main->GetScene());
  ASSERT_EQ(linked.size(), 1u);
  EXPECT_EQ(linked[0], cellar->GetScene());
  cellar->SetViewed(false);
  EXPECT_TRUE(platform::renderer::testing::SubScenes(main->GetScene()).empty());
}

TEST_F(RoomTest, ASinglePlayerRoomWaitsABoundedWhileAndAFailedSceneIsLogged) {
  services::cl_LogCapture log;
  cl_Room::ms_iSceneWaitSteps = 2;
  // No 3D world: the worker never answers, the room stops waiting.
  cl_Building* tavern = Placed(kTavern);
  cl_Room* main = tavern->GetMainRoom();
  main->SetViewed(true);
  EXPECT_EQ(main->GetScene(), nullptr);
  EXPECT_TRUE(main->GetViewed());
  EXPECT_TRUE(
      log.Contains(services::EN_LOG_LEVEL_ERROR, "cl_Room : Unable to load scene rooms/Hall.nif"));

  // A file that cannot be loaded: the room logs on every attempt.
  Start3D();
  cl_Room::ms_iSceneWaitSteps = 100;
  cl_Building* inn = Placed(kShed, {700, 0, 700});
  log.Clear();
  inn->GetMainRoom()->SetViewed(true);
  inn->GetMainRoom()->SetupRenderData(1.0f, 0.1f);
  EXPECT_EQ(inn->GetMainRoom()->GetScene(), nullptr);
  int lines = 0;
  for (auto const& record : log.GetRecords())
    if (record.m_Text.find("Unable to load scene rooms/NoExit.nif") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 3);  // the worker's line, then the room's on each attempt
}

TEST_F(RoomTest, AMultiplayerRoomNeverWaitsAndItsSceneComesWithALaterRenderStep) {
  Start3D();
  WriteScene("rooms/Hall", kHallScene);
  WriteScene("rooms/Cellar", R"({"objects": []})");
  m_spWorld->SetSinglePlayer(false);
  cl_Building* tavern = Placed(kTavern);
  cl_Room* main = tavern->GetMainRoom();
  cl_Room* cellar = AddRoom(*tavern, kCellar, "Cellar");
  main->SetViewed(true);
  // The worker is held off for a long look before the first request.
  orvelgameobjects::cl_RoomLoadWorkerThread::ms_IdleSleepMs = 20;
  cellar->SetViewed(true);
  EXPECT_TRUE(cellar->GetViewed());
  for (int frame = 0; frame < 500 && !(main->GetScene() && cellar->GetScene()); ++frame) {
    main->SetupRenderData(frame * 0.1f, 0.1f);
    cellar->SetupRenderData(frame * 0.1f, 0.1f);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_NE(cellar->GetScene(), nullptr);
  EXPECT_TRUE(cellar->SceneInitialized());
  // Linked only by the next viewing.
  EXPECT_TRUE(platform::renderer::testing::SubScenes(main->GetScene()).empty());
  cellar->SetViewed(false);
  cellar->SetViewed(true);
  EXPECT_EQ(platform::renderer::testing::SubScenes(main->GetScene()).size(), 1u);
}

TEST_F(RoomTest, SimsInTheRoomShowInItsSceneWhileItIsViewed) {
  Start3D();
  WriteScene("rooms/Hall", kHallScene);
  cl_Building* tavern = Placed(kTavern);
  cl_Room* main = tavern->GetMainRoom();
  cl_Sim* guest = NewSim();
  ASSERT_TRUE(main->EnterMoveArea(guest, false));
  EXPECT_EQ(main->GetSimCnt(), 1);
  EXPECT_EQ(main->GetSim(0), guest);
  EXPECT_TRUE(main->AreIndoorWorkersDirty());
  cl_CharacterModel* model = guest->GetCharModel();
  ASSERT_NE(model, nullptr);
  main->SetViewed(true);
  EXPECT_EQ(model->GetScene(), main->GetScene());
  EXPECT_TRUE(model->GetVisible());
  EXPECT_FALSE(main->AreIndoorWorkersDirty());
  main->SetViewed(false);
  EXPECT_EQ(model->GetScene(), nullptr);
  EXPECT_FALSE(model->GetVisible());

  // Something that is no sim leaves without a result and without touching the models.
  kernel::cl_PropertyHolder none;
  auto* stone = yarvo::DynamicCast<cl_OrvelObject>(
      static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_OrvelObject", &none)));
  ASSERT_NE(stone, nullptr);
  EXPECT_FALSE(main->AreIndoorWorkersDirty());
  EXPECT_FALSE(main->LeaveMoveArea(stone));
  EXPECT_FALSE(main->AreIndoorWorkersDirty());
  EXPECT_TRUE(main->LeaveMoveArea(guest));
  EXPECT_TRUE(main->AreIndoorWorkersDirty());
}

TEST_F(RoomTest, ARoomTakenOutOfItsBuildingDetachesItselfAtTheNextRenderStep) {
  cl_Building* tavern = Placed(kTavern);
  cl_SmartPointer<cl_Room> main = tavern->GetMainRoom();
  int const id = main->GetID();
  ASSERT_EQ(m_spWorld->GetObjectByID(id), main.Get());
  main->SetupRenderData(1.0f, 0.1f);  // in its building: nothing leaves
  m_spWorld->RemoveObjects();
  ASSERT_EQ(m_spWorld->GetObjectByID(id), main.Get());
  tavern->GetRoomsNode()->SetChildAt(nullptr, 0);
  ASSERT_EQ(main->GetParent(), nullptr);
  EXPECT_FALSE(main->SetupRenderData(2.0f, 0.1f));
  m_spWorld->RemoveObjects();
  EXPECT_EQ(m_spWorld->GetObjectByID(id), nullptr);
}

}  // namespace
}  // namespace roomtest
