// The sample world's rooms: the tavern's taproom and its brewhouse come from the data pack (the
// "Scenes" rows, the collision maps and scene lists our path tool builds), are joined to the
// outside and to each other by their exits, keep the tapster at the counter, and take part in a
// game day that two worlds of one seed play alike: same sync log, same save.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "DataPackDayFixture.h"
#include "HudDouble.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Renderer3D.h"
#include "orvelgameobjects/Action.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/IndoorCameraMode.h"
#include "orvelgameobjects/OrvelCameraCtrl.h"
#include "orvelgameobjects/SoundSource.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/RoomLoadWorkerThread.h"
#include "orvelgameobjects/Sim.h"
#include "drawcore/Scene3D.h"
#include "playcore/LoadingScreen.h"
#include "playcore/PathFinder.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/PathTerrainTypeMap.h"
#include "playcore/Position.h"
#include "renderer/Renderer.h"
#include "renderer/Testing.h"
#include "services/MemStream.h"
#include "services/SyncLogger.h"

namespace sampleroomstest {
namespace {

using namespace gamelockstep;
using namespace datapackday;
using namespace yarvo::orvelgameobjects;
using yarvo::cl_SmartPointer;
using yarvo::playcore::cl_PathTerrainTypeInfo;
using yarvo::services::cl_Vector3;

constexpr int kTavern = 7;     // "Tavern1": its main room shows scene 1900 ("rooms/Tavern")
constexpr int kBrewhouse = 4;  // the tavern's upgrade with a room of scene 2200 ("rooms/Brewhouse")
constexpr int kTapster = 2200;      // "BuildingNPC": the tavern's tapster at "Counter1"
constexpr int kTurnsPerHour = 600;  // frames of 0.1 s
constexpr int kLakeSound = 1450, kBellSound = 1451;  // the sample's outdoor "SoundSources"

// The world's buildings of a prototype (or, with `byType`, of a building type), in ID order.
std::vector<cl_Building*> BuildingsOf(cl_OrvelWorld& world, int proto, bool byType = false) {
  std::vector<cl_Building*> found;
  auto* list = world.GetOrvelObjectsExact(static_cast<int>(cl_Building::m_cs));
  for (size_t i = 0; list && i < list->size(); ++i) {
    auto* building = yarvo::DynamicCast<cl_Building>((*list)[i]);
    if (building && (byType ? building->GetType() : building->GetProto()) == proto)
      found.push_back(building);
  }
  return found;
}

class SampleRooms : public DataPackDayTest {
 protected:
  // The stand-in renderer at "\Renderer", without a display: the world makes its 3D world and the
  // terrain its scene and path maps from the data pack's files, as every peer does.
  void SetUp() override {
    DataPackDayTest::SetUp();
    // The models' descriptions stay in the repository's data: found in the write root, as the
    // scripts are.
    for (char const* folder : {"buildings", "characters", "objects", "Editor"}) {
      std::filesystem::copy(std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / folder,
                            m_User / folder, std::filesystem::copy_options::recursive);
    }
    ASSERT_TRUE(StartRenderer());
  }
  void TearDown() override {
    // A test that looked into a room leaves the loading worker running.
    EXPECT_TRUE(cl_RoomLoadWorkerThread::Shutdown());
    cl_RoomLoadWorkerThread::ms_IdleSleepMs = 500;
    cl_RoomLoadWorkerThread::ms_ShutdownStepMs = 100;
    yarvo::playcore::cl_LoadingScreen::EnableLoadingScreen(true);
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    if (core->FindNode("\\World3D")) core->UnregisterNode("\\World3D");
    if (m_pRenderer) {
      core->UnregisterNode(*m_pRenderer);
      yarvo::drawcore::i_Renderer3D::DestroyRenderer3D();
    }
    DataPackDayTest::TearDown();
  }

  // The sample campaign started on the lockstep road, its sync log running.
  cl_OrvelWorld* Start(unsigned seed) {
    FreshGameScripts();
    cl_BareGame& game = MakeLocalGame(m_spController);
    m_pGame = &game;
    return StartSampleCampaign({.m_Seed = seed, .m_SyncLog = true});
  }
  void Play(int turns) {
    for (int turn = 0; turn < turns; ++turn) {
      m_pGame->Turn(*m_spController, 0.1f);
      yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->Frame(
          yarvo::shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
    }
  }
  void Stop() {
    StopSyncLog();
    m_spController->Exit();
    if (yarvo::kernel::cl_Core::GetInstance()->FindNode("\\World")) {
      yarvo::kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
    }
  }

  // The player's camera on the started game: the main camera, the HUD double and the controller
  // attached as the module "CameraCtrl". What the camera dispatches goes where the program sends
  // it: music commands to the program (noted), the rest to the simulation controller, whose local
  // relay carries them along the lockstep road.
  struct st_Music {
    std::string type;
    int proto;
  };
  void AttachCamera() {
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    m_spMainCam = m_pRenderer->CreateCamera();
    ASSERT_TRUE(core->RegisterNode(*m_spMainCam, "\\Renderer\\MainCam"));
    m_spHud = huddouble::cl_HudDouble::Attach(*m_pGame);
    m_spCtrl = new cl_OrvelCameraCtrl();
    m_pGame->AttachModule("CameraCtrl", *m_spCtrl);
  }
  void DetachCamera() {
    m_pGame->DetachModule("CameraCtrl");
    m_pGame->DetachModule("Hud");
    yarvo::kernel::cl_Core::GetInstance()->UnregisterNode(*m_spMainCam);
    m_spCtrl = nullptr;
    m_spHud = nullptr;
    m_spMainCam = nullptr;
  }
  void Deliver() {
    std::vector<cl_SmartPointer<yarvo::playcore::cl_Command>> const commands =
        std::move(m_pGame->m_Commands);
    m_pGame->m_Commands.clear();
    for (auto const& command : commands) {
      char const* type = command->GetValueString("Type");
      if (type && std::string(type).find("Music") != std::string::npos) {
        m_Music.push_back({type, command->GetValueInt("Proto")});
      } else {
        m_spController->ProcessCommand(*command);
      }
    }
  }
  // A rendered frame of 0.1 s and what it dispatched.
  void Frame() {
    m_spCtrl->RenderFrame(0.0f, 0.1f);
    Deliver();
  }
  // The area each sound source under the terrain was last told, by its "SoundSources" row: the
  // sample's lake and church bell, and the tavern's rooms' sounds once their path data was viewed.
  static std::map<int, int> SoundAreas(cl_OrvelWorld& world) {
    std::map<int, int> areas;
    yarvo::kernel::cl_CoreNode* sounds = world.FindNode("\\Terrain\\SoundSources");
    for (int i = 0; sounds && i < sounds->GetChildCnt(); ++i) {
      if (auto* source = yarvo::DynamicCast<cl_SoundSource>(sounds->GetChildAt(i)))
        areas[source->GetValueInt("dbid")] = source->GetLastArea();
    }
    return areas;
  }
  // Every source of `areas` told `area`, the lake and the bell among them.
  static void ExpectSoundsTold(std::map<int, int> const& areas, int area) {
    EXPECT_TRUE(areas.count(kLakeSound) && areas.count(kBellSound)) << "the terrain's own sounds";
    for (auto const& [row, told] : areas) EXPECT_EQ(told, area) << "sound " << row;
  }
  std::vector<int> AreaEvents() const {
    std::vector<int> ids;
    for (auto const& event : m_spHud->m_Events)
      if (event->m_Type == cl_HUDGameEvent::EN_TYPE_CAMERA_AREA) ids.push_back(event->m_ObjectID);
    return ids;
  }

  cl_SmartPointer<cl_SimulationController> m_spController;
  cl_BareGame* m_pGame = nullptr;
  cl_SmartPointer<yarvo::drawcore::i_Camera3D> m_spMainCam;
  cl_SmartPointer<huddouble::cl_HudDouble> m_spHud;
  cl_SmartPointer<cl_OrvelCameraCtrl> m_spCtrl;
  std::vector<st_Music> m_Music;
};

// The scene lists our tool wrote into the data pack read as the rooms read them: the taproom's two
// lamps (one with the default reach), its sun, the guests' chatter and two crates; the brewhouse's
// lamp and kettle, and no sun of its own.
TEST_F(SampleRooms, TheScenesListsAreBuiltIntoTheDataPack) {
  struct st_Entry {
    char const* name;
    int range;
    int sound;
    cl_Vector3 pos, rot;
    char const* file;  // null: the entry has no "FileName"
  };
  struct st_Scene {
    char const* scene;
    std::vector<st_Entry> entries;
  };
  std::vector<st_Scene> const scenes = {
      {"rooms/Tavern.nif",
       {{"PointLight", 400, 0, {-80, 120, 60}, {}, nullptr},
        {"PointLight", 1000, 0, {80, 150, -40}, {}, nullptr},
        {"DirLight", 1000, 0, {}, {35, 140, 0}, nullptr},
        {"SoundSource", 1000, 2200, {0, 60, 0}, {}, nullptr},
        {"Crate", 1000, 0, {110, 0, 60}, {0, 30, 0}, "objects/Crate.nif"},
        {"Crate", 1000, 0, {-110, 0, -60}, {}, "objects/Crate.nif"}}},
      {"rooms/Brewhouse.nif",
       {{"PointLight", 250, 0, {0, 100, -30}, {}, nullptr},
        {"SoundSource", 1000, 2201, {0, 40, -30}, {}, nullptr}}},
  };
  for (st_Scene const& scene : scenes) {
    SCOPED_TRACE(scene.scene);
    std::vector<cl_Room::st_SceneEntry> entries;
    ASSERT_TRUE(cl_Room::LoadSceneEntries(scene.scene, entries));
    ASSERT_EQ(entries.size(), scene.entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      st_Entry const& expected = scene.entries[i];
      SCOPED_TRACE(i);
      EXPECT_STREQ(entries[i].m_Name.GetBuffer(), expected.name);
      EXPECT_EQ(entries[i].m_Range, expected.range);
      EXPECT_EQ(entries[i].m_AssignedSound, expected.sound);
      EXPECT_EQ(entries[i].m_Pos, expected.pos);
      EXPECT_EQ(entries[i].m_Rot, expected.rot);
      EXPECT_EQ(entries[i].m_bHasFileName, expected.file != nullptr);
      if (expected.file) {
        EXPECT_STREQ(entries[i].m_FileName.GetBuffer(), expected.file);
      }
    }
  }
}

// The tavern of the sample has its taproom as main room, made from scene 1900 with the indoor map
// of its collision file; the taproom's "Exit1" leads to the tavern's "Entry1" outside. Building
// the brewhouse adds its room, whose "ExitBrewhouse1" leads to the taproom's "Brewhouse1". The
// tapster stands in the taproom at the counter; the other function NPCs at their doors.
TEST_F(SampleRooms, TheTavernsRoomsAreJoinedAndTheTapsterStandsAtTheCounter) {
  cl_OrvelWorld* world = Start(17);
  ASSERT_NE(world, nullptr);
  // The function NPCs: (the building type of the record, the record, its spawn locator).
  struct st_Npc {
    int type;
    int record;
    char const* spawn;
  };
  st_Npc const npcs[] = {{4, kTapster, "Counter1"}, {19, 1450, "entry1"}, {26, 1950, "Entry1"}};
  // Ten minutes: each building's five-minute update, in a tick of its own, makes its function
  // NPCs; where each stood when made is noted by sim. The town's first workshops go up in these
  // minutes too and send off whoever stands in their way, a keeper at his door among them.
  std::map<int, cl_Vector3> made;
  for (int turn = 0; turn < kTurnsPerHour / 6; ++turn) {
    Play(1);
    for (st_Npc const& npc : npcs) {
      for (cl_Building* building : BuildingsOf(*world, npc.type, true)) {
        if (building->GetFunctionNPCCount() < 0) continue;  // not yet updated
        if (cl_Sim* sim = building->GetBuildingNPC(npc.record))
          made.emplace(sim->GetID(), sim->GetPosition());
      }
    }
  }
  auto* finder = yarvo::DynamicCast<yarvo::playcore::cl_PathFinder>(world->GetPathFinder());
  ASSERT_NE(finder, nullptr);
  std::vector<cl_Building*> const taverns = BuildingsOf(*world, kTavern);
  ASSERT_EQ(taverns.size(), 1u);
  cl_Building& tavern = *taverns[0];
  ASSERT_EQ(tavern.GetRoomCnt(), 1);
  cl_Room* taproom = tavern.GetMainRoom();
  ASSERT_NE(taproom, nullptr);
  EXPECT_EQ(taproom->GetSceneID(), 1900);
  EXPECT_STREQ(taproom->GetName(), "tavern");

  cl_PathTerrainTypeInfo* inside = finder->GetTerrainTypeInfo(taproom->GetID());
  ASSERT_NE(inside, nullptr);
  ASSERT_NE(inside->GetMap(), nullptr);
  EXPECT_EQ(inside->GetMap()->GetWidth(), 24);
  EXPECT_EQ(inside->GetMap()->GetHeight(), 16);
  for (char const* name :
       {"Exit1", "Counter1", "Stroll1", "Stroll5", "Brewhouse1", "scroll1", "scroll2"}) {
    EXPECT_NE(taproom->GetLocator(name), nullptr) << name;
  }
  // Each room's one exit: (room, its exit locator, target area, the locator there).
  auto expectExit = [&](cl_Room& room, char const* exit, int target, cl_Vector3 const& outer) {
    cl_PathTerrainTypeInfo* info = finder->GetTerrainTypeInfo(room.GetID());
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->GetTransitions().count(target), 1u) << room.GetName();
    auto const& point = info->GetTransitions().find(target)->second;
    cl_PathTerrainTypeInfo* there = finder->GetTerrainTypeInfo(target);
    ASSERT_NE(there, nullptr);
    auto const from = info->GetMap()->Convert3DTo2D(room.GetLocator(exit)->GetPosition());
    auto const to = there->GetMap()->Convert3DTo2D(outer);
    EXPECT_EQ(point.x, from.x);
    EXPECT_EQ(point.y, from.y);
    EXPECT_EQ(point.targetX, to.x);
    EXPECT_EQ(point.targetY, to.y);
  };
  yarvo::playcore::cl_Position* entry = tavern.GetLocator("Entry1");
  ASSERT_NE(entry, nullptr);
  EXPECT_NE(entry->GetPosition(), tavern.GetPosition())
      << "the tavern's own entry, not the fallback";
  expectExit(*taproom, "Exit1", tavern.GetMoveAreaID(), entry->GetPosition());

  ASSERT_TRUE(tavern.BuildUpgrade(kBrewhouse, false));
  ASSERT_EQ(tavern.GetRoomCnt(), 2);
  cl_Room* brewhouse = tavern.GetRoom(1);
  ASSERT_NE(brewhouse, nullptr);
  EXPECT_EQ(brewhouse->GetRoomTypeID(), kBrewhouse);
  Play(1);  // the new room is attached and sets up its path data
  EXPECT_EQ(brewhouse->GetSceneID(), 2200);
  ASSERT_NE(brewhouse->GetLocator("ExitBrewhouse1"), nullptr);
  expectExit(*brewhouse, "ExitBrewhouse1", taproom->GetID(),
             taproom->GetLocator("Brewhouse1")->GetPosition());

  // The function NPCs, the ones made in the first minutes: each made at its record's spawn
  // locator, the tapster inside the taproom at the counter, where he still stands, the others
  // outside at their buildings' doors.
  for (st_Npc const& npc : npcs) {
    SCOPED_TRACE(npc.record);
    std::vector<cl_Building*> const keepers = BuildingsOf(*world, npc.type, true);
    EXPECT_FALSE(keepers.empty());
    for (cl_Building* building : keepers) {
      cl_Sim* sim = building->GetBuildingNPC(npc.record);
      ASSERT_NE(sim, nullptr);
      ASSERT_EQ(made.count(sim->GetID()), 1u) << "made again";
      yarvo::playcore::cl_Position* spawn = building->GetLocator(npc.spawn);
      ASSERT_NE(spawn, nullptr);
      EXPECT_EQ(sim->GetMoveAreaID(), spawn->GetMoveAreaID());
      EXPECT_FLOAT_EQ(made[sim->GetID()].x, spawn->GetPosition().x);
      EXPECT_FLOAT_EQ(made[sim->GetID()].z, spawn->GetPosition().z);
      if (npc.record == kTapster) {
        EXPECT_EQ(sim->GetMoveAreaID(), taproom->GetID());
        EXPECT_EQ(sim->GetParent(), taproom) << "the room holds the sims whose move area it is";
        EXPECT_EQ(sim->GetAssignedAreaID(), tavern.GetID());
        EXPECT_EQ(sim->GetPosition(), made[sim->GetID()]);
      } else {
        EXPECT_EQ(sim->GetMoveAreaID(), world->GetTerrainID());
      }
    }
  }
  Stop();
}

// Guests in the taproom are found where they stand: a deed done there has them as witnesses, and
// a guest's church is the one nearest to the tavern, where the taproom stands in the world.
TEST_F(SampleRooms, GuestsInTheTaproomWitnessADeedAndFindTheirChurch) {
  cl_OrvelWorld* world = Start(17);
  ASSERT_NE(world, nullptr);
  Play(kTurnsPerHour / 6);  // a ten-minute update has made the tapster
  std::vector<cl_Building*> const taverns = BuildingsOf(*world, kTavern);
  ASSERT_EQ(taverns.size(), 1u);
  cl_Building& tavern = *taverns[0];
  cl_Room* taproom = tavern.GetMainRoom();
  ASSERT_NE(taproom, nullptr);
  cl_Sim* tapster = tavern.GetBuildingNPC(kTapster);
  ASSERT_NE(tapster, nullptr);
  ASSERT_EQ(tapster->GetMoveAreaID(), taproom->GetID());
  cl_Sim* thief = cl_Sim::Create(world, taproom, -1, -1, 0, 0);
  cl_Sim* guest = cl_Sim::Create(world, taproom, -1, -1, 0, 0);
  cl_Sim* outside = cl_Sim::Create(world, nullptr, -1, -1, 0, 0);  // at the terrain's origin
  ASSERT_TRUE(thief && guest && outside);
  ASSERT_EQ(thief->GetMoveAreaID(), taproom->GetID());
  ASSERT_EQ(guest->GetMoveAreaID(), taproom->GetID());
  ASSERT_EQ(thief->GetAssignedAreaID(), tavern.GetID());

  auto ids = [](std::vector<yarvo::playcore::cl_SimObject*> const& found) {
    std::vector<int> out;
    for (auto* object : found) out.push_back(object->GetID());
    std::sort(out.begin(), out.end());
    return out;
  };
  std::vector<int> const inside = [&] {
    std::vector<int> expected{tapster->GetID(), guest->GetID()};
    std::sort(expected.begin(), expected.end());
    return expected;
  }();
  std::vector<yarvo::playcore::cl_SimObject*> found;
  EXPECT_EQ(world->FindNearMovingSimObjects(thief, &found, 5000.0f, -1), 2);
  EXPECT_EQ(ids(found), inside) << "the searcher's room, not the searcher, nobody outside";
  st_Action deed;
  deed.m_Name = "theft";
  deed.m_ObserverRange = 5000;
  // Those near the tavern outside notice a deed in its room too, at half the range.
  std::vector<yarvo::playcore::cl_SimObject*> nearTavern;
  world->FindNearMovingSimObjects(&tavern, &nearTavern, 2500.0f, -1);
  std::vector<int> expected = inside;
  for (int id : ids(nearTavern)) expected.push_back(id);
  std::sort(expected.begin(), expected.end());
  std::vector<yarvo::playcore::cl_SimObject*> witnesses;
  world->GetActionClass()->FindObservers(witnesses, deed, thief, thief, nullptr);
  EXPECT_EQ(ids(witnesses), expected);

  // In the world the taproom stands where the tavern stands.
  cl_Vector3 where;
  ASSERT_TRUE(guest->GetWorldPosition(where));
  EXPECT_EQ(where, tavern.GetPosition());
  std::vector<cl_Building*> const churches =
      BuildingsOf(*world, 19, true);  // the sample's protestant church
  ASSERT_FALSE(churches.empty());
  guest->GetCharacterSystem()->SetReligion(cl_CharacterSystem::kReligionEvangelic);
  guest->SetSettlement(churches.front()->GetSettlement());
  cl_Building* church = guest->GetChurch();
  ASSERT_NE(church, nullptr);
  EXPECT_EQ(church->GetType(), 19);
  Stop();
}

// The player looks into the taproom: the worker loads the sample's scene; its "static" carries the
// room, the hearth is there, the camera places make a grid, and the upgrade objects follow what
// the tavern owns: the brewhouse's shows at the next render step after it is built.
TEST_F(SampleRooms, TheTaproomsSceneShowsItsUpgradesAsTheTavernOwnsThem) {
  yarvo::playcore::cl_LoadingScreen::EnableLoadingScreen(false);
  cl_RoomLoadWorkerThread::ms_IdleSleepMs = 20;
  cl_RoomLoadWorkerThread::ms_ShutdownStepMs = 10;
  cl_OrvelWorld* world = Start(17);
  ASSERT_NE(world, nullptr);
  Play(1);
  std::vector<cl_Building*> const taverns = BuildingsOf(*world, kTavern);
  ASSERT_EQ(taverns.size(), 1u);
  cl_Building& tavern = *taverns[0];
  cl_Room* taproom = tavern.GetMainRoom();
  ASSERT_NE(taproom, nullptr);
  ASSERT_TRUE(tavern.Enter(nullptr));
  yarvo::drawcore::i_Scene3D* scene = taproom->GetScene();
  ASSERT_NE(scene, nullptr);
  EXPECT_STREQ(taproom->GetSceneFileName().GetBuffer(), "rooms/Tavern.nif");
  int value = 0;
  ASSERT_NE(scene->FindObject("static"), nullptr);
  EXPECT_TRUE(scene->FindObject("static")->GetValueInt("GameObj", value));
  EXPECT_EQ(value, taproom->GetID());
  EXPECT_NE(scene->FindObject("Hearth"), nullptr);
  EXPECT_STREQ(taproom->GetCameraType().GetBuffer(), "QUADRAT");
  cl_Vector3 positions[4], rotations[4];
  EXPECT_TRUE(taproom->GetMovingGrid(positions, rotations));
  EXPECT_EQ(positions[0], cl_Vector3(0, 200, -300));
  // (upgrade object, owned after the brewhouse is built)
  auto hidden = [&](char const* name) {
    yarvo::drawcore::i_Object3D* object = scene->FindObject(name);
    int flag = -1;
    EXPECT_NE(object, nullptr) << name;
    if (object) object->GetValueInt("HiddenLinked", flag);
    return flag;
  };
  EXPECT_EQ(hidden("U_Brewhouse"), 1);
  EXPECT_EQ(hidden("U_PieOven"), 1);
  ASSERT_TRUE(tavern.BuildUpgrade(kBrewhouse, false));
  taproom->SetupRenderData(1.0f, 0.1f);
  EXPECT_EQ(hidden("U_Brewhouse"), 0);
  EXPECT_EQ(hidden("U_PieOven"), 1);
  tavern.Exit();
  EXPECT_EQ(taproom->GetScene(), nullptr);
  Stop();
}

// The tavern shows both indoor cameras: the taproom's four "scroll" places make a quadrat grid, the
// brewhouse's four "camera" places a rhombus, and the rhombus mode takes the brewhouse's grid.
TEST_F(SampleRooms, TheTaproomLooksOnAQuadratAndTheBrewhouseOnARhombus) {
  yarvo::playcore::cl_LoadingScreen::EnableLoadingScreen(false);
  cl_RoomLoadWorkerThread::ms_IdleSleepMs = 20;
  cl_RoomLoadWorkerThread::ms_ShutdownStepMs = 10;
  cl_OrvelWorld* world = Start(17);
  ASSERT_NE(world, nullptr);
  Play(1);
  std::vector<cl_Building*> const taverns = BuildingsOf(*world, kTavern);
  ASSERT_EQ(taverns.size(), 1u);
  cl_Building& tavern = *taverns[0];
  ASSERT_TRUE(tavern.BuildUpgrade(kBrewhouse, false));
  Play(1);
  cl_Room* taproom = tavern.GetMainRoom();
  cl_Room* brewhouse = tavern.GetRoom(1);
  ASSERT_TRUE(taproom && brewhouse);
  ASSERT_TRUE(tavern.Enter(taproom));
  ASSERT_TRUE(tavern.Enter(brewhouse));
  ASSERT_NE(brewhouse->GetScene(), nullptr);

  cl_Vector3 positions[4], rotations[4];
  EXPECT_STREQ(taproom->GetCameraType().GetBuffer(), "QUADRAT");
  ASSERT_TRUE(taproom->GetMovingGrid(positions, rotations));
  cl_Vector3 const quadrat[4] = {
      {0, 200, -300}, {150, 200, -300}, {150, 260, -150}, {0, 260, -150}};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(positions[k], quadrat[k]) << k;

  EXPECT_STREQ(brewhouse->GetCameraType().GetBuffer(), "RHOMBUS");
  cl_SmartPointer<cl_OrvelIndoorRhombusCameraMode> rhombus = new cl_OrvelIndoorRhombusCameraMode();
  rhombus->InitMoveGrid(brewhouse);
  cl_Vector3 const grid[4] = {
      {-120, 150, -40}, {-90, 150, -100}, {-30, 150, -130}, {30, 150, -130}};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(rhombus->GetGridPosition(k), grid[k]) << k;
  tavern.Exit();
  Stop();
}

// The camera flies into the tavern: the flight shows the outdoor pose until the room-view command
// has run with the simulation and the taproom's scene is there, then tells the HUD, starts the
// tavern's music and lets the sounds follow; the taproom's quadrat mode takes over. On into the
// brewhouse's rhombus and back, where the taproom shows the pose the player left it at.
TEST_F(SampleRooms, TheCameraFliesIntoTheTaproomOnceItIsReadyAndOnFromRoomToRoom) {
  yarvo::playcore::cl_LoadingScreen::EnableLoadingScreen(false);
  cl_RoomLoadWorkerThread::ms_IdleSleepMs = 20;
  cl_RoomLoadWorkerThread::ms_ShutdownStepMs = 10;
  cl_OrvelWorld* world = Start(17);
  ASSERT_NE(world, nullptr);
  Play(1);
  std::vector<cl_Building*> const taverns = BuildingsOf(*world, kTavern);
  ASSERT_EQ(taverns.size(), 1u);
  cl_Building& tavern = *taverns[0];
  ASSERT_TRUE(tavern.BuildUpgrade(kBrewhouse, false));
  Play(1);
  cl_Room* taproom = tavern.GetMainRoom();
  cl_Room* brewhouse = tavern.GetRoom(1);
  ASSERT_TRUE(taproom && brewhouse);

  AttachCamera();
  cl_OrvelCameraCtrl* ctrl = m_spCtrl;
  yarvo::drawcore::i_Camera3D* mainCam = m_spMainCam;
  std::vector<st_Music>& music = m_Music;
  auto deliver = [this] { Deliver(); };
  auto frame = [this] { Frame(); };
  auto areaEvents = [this] { return AreaEvents(); };
  frame();
  m_spHud->m_Events.clear();
  music.clear();

  ASSERT_TRUE(ctrl->EnterBuilding(&tavern, nullptr));
  deliver();
  EXPECT_EQ(ctrl->GetValueInt("CamMode"), cl_OrvelCameraCtrl::CAMMODE_TRANSITION_TO_INDOOR);
  auto eyeOf = [](yarvo::drawcore::i_Camera3D& camera) {
    yarvo::services::cl_Vector3 eye;
    camera.GetPosition(eye);
    return eye;
  };
  yarvo::services::cl_Vector3 const outdoorEye = eyeOf(*mainCam);
  frame();
  // The room-view command has not run yet: the flight waits and shows where the camera was.
  EXPECT_FALSE(taproom->GetPhysicViewed());
  EXPECT_EQ(ctrl->GetValueInt("RoomID"), 0);
  EXPECT_EQ(eyeOf(*mainCam), outdoorEye);
  EXPECT_TRUE(music.empty());
  EXPECT_EQ(areaEvents(), (std::vector<int>{tavern.GetID()})) << "the one of EnterBuilding";
  ExpectSoundsTold(SoundAreas(*world), 0);
  // The command travels the lockstep road: a few turns.
  for (int turn = 0; turn < 10 && !taproom->GetPhysicViewed(); ++turn) Play(1);
  EXPECT_TRUE(taproom->GetPhysicViewed());
  frame();
  EXPECT_EQ(ctrl->GetValueInt("RoomID"), taproom->GetID());
  EXPECT_EQ(ctrl->GetValueInt("CamMode"), cl_OrvelCameraCtrl::CAMMODE_INDOOR_QUADRAT);
  EXPECT_TRUE(taproom->GetViewed());
  ASSERT_NE(taproom->GetScene(), nullptr);
  EXPECT_EQ(mainCam->GetScene(), taproom->GetScene());
  EXPECT_EQ(areaEvents(), (std::vector<int>{tavern.GetID(), tavern.GetID()}));
  ASSERT_EQ(music.size(), 1u);
  EXPECT_EQ(music[0].type, "StartIndoorMusic");
  EXPECT_EQ(music[0].proto, kTavern);
  // The sounds follow the camera indoors: the sound sources tell areas by building.
  ExpectSoundsTold(SoundAreas(*world), tavern.GetID());

  // The player moves about the taproom, goes into the brewhouse and comes back.
  auto* quadrat = yarvo::DynamicCast<cl_OrvelIndoorQuadratCameraMode>(ctrl->GetCameraMode());
  ASSERT_NE(quadrat, nullptr);
  quadrat->SetPivot({75, 0, -225});
  quadrat->SetTilt(-0.25f);
  frame();
  yarvo::services::cl_Vector3 const left = quadrat->GetEyePos();
  EXPECT_FLOAT_EQ(left.y, 230.0f) << "halfway up the grid";
  EXPECT_FLOAT_EQ(taproom->GetValueFloat("LastCameraPosZ"), -225.0f);
  ASSERT_TRUE(ctrl->EnterBuilding(&tavern, brewhouse));
  EXPECT_EQ(ctrl->GetValueInt("CamMode"), cl_OrvelCameraCtrl::CAMMODE_TRANSITION_BETWEEN_ROOMS);
  frame();
  EXPECT_EQ(ctrl->GetValueInt("RoomID"), brewhouse->GetID());
  EXPECT_EQ(ctrl->GetValueInt("CamMode"), cl_OrvelCameraCtrl::CAMMODE_INDOOR_RHOMBUS);
  EXPECT_EQ(mainCam->GetScene(), brewhouse->GetScene());
  EXPECT_FALSE(taproom->GetViewed()) << "the room left behind";
  EXPECT_EQ(ctrl->GetCameraMode()->GetEyePos(), yarvo::services::cl_Vector3(-120, 150, -40))
      << "corner 0";
  ASSERT_TRUE(ctrl->EnterBuilding(&tavern, taproom));
  frame();
  EXPECT_EQ(ctrl->GetValueInt("CamMode"), cl_OrvelCameraCtrl::CAMMODE_INDOOR_QUADRAT);
  EXPECT_EQ(quadrat->GetEyePos(), left);
  EXPECT_FLOAT_EQ(quadrat->GetTilt(), -0.25f);
  EXPECT_EQ(music.size(), 1u) << "rooms of one building keep their music";

  ctrl->EnterTerrain();
  DetachCamera();
  tavern.Exit();
  Stop();
}

// The room-view orders of the camera travel the local relay like every command and reach the
// building in their frame: entering opens its view (7), going out onto the terrain closes it (8);
// moving between its rooms sends none. The sounds are told the building on arrival and the
// terrain again on the way out.
TEST_F(SampleRooms, TheCamerasRoomViewOrdersTravelTheRelayToTheBuildingsViewCount) {
  yarvo::playcore::cl_LoadingScreen::EnableLoadingScreen(false);
  cl_RoomLoadWorkerThread::ms_IdleSleepMs = 20;
  cl_RoomLoadWorkerThread::ms_ShutdownStepMs = 10;
  cl_OrvelWorld* world = Start(17);
  ASSERT_NE(world, nullptr);
  Play(1);
  std::vector<cl_Building*> const taverns = BuildingsOf(*world, kTavern);
  ASSERT_EQ(taverns.size(), 1u);
  cl_Building& tavern = *taverns[0];
  ASSERT_TRUE(tavern.BuildUpgrade(kBrewhouse, false));
  Play(1);
  cl_Room* taproom = tavern.GetMainRoom();
  cl_Room* brewhouse = tavern.GetRoom(1);
  ASSERT_TRUE(taproom && brewhouse);
  AttachCamera();
  Frame();
  // The turns until the orders given so far have run (the relay closes a frame a turn).
  auto playUntil = [this](auto done) {
    for (int turn = 0; turn < 10 && !done(); ++turn) Play(1);
    return done();
  };
  ASSERT_EQ(tavern.GetPhysicsViewCount(), 0);

  ASSERT_TRUE(m_spCtrl->EnterBuilding(&tavern, nullptr));
  Deliver();
  EXPECT_EQ(tavern.GetPhysicsViewCount(), 0) << "nothing runs before its frame";
  EXPECT_TRUE(playUntil([&] { return tavern.GetPhysicsViewCount() == 1; }));
  EXPECT_TRUE(taproom->GetPhysicViewed() && brewhouse->GetPhysicViewed());
  Frame();
  ASSERT_EQ(m_spCtrl->GetValueInt("RoomID"), taproom->GetID());
  ASSERT_TRUE(m_spCtrl->EnterBuilding(&tavern, brewhouse));
  EXPECT_TRUE(m_pGame->m_Commands.empty());
  Frame();
  ASSERT_EQ(m_spCtrl->GetValueInt("RoomID"), brewhouse->GetID());
  Play(3);
  EXPECT_EQ(tavern.GetPhysicsViewCount(), 1) << "between rooms no order";

  // Out onto the terrain: closed again, the rooms back at low detail, the sounds outdoors.
  ASSERT_TRUE(m_spCtrl->EnterTerrain());
  Deliver();
  EXPECT_TRUE(playUntil([&] { return tavern.GetPhysicsViewCount() == 0; }));
  EXPECT_FALSE(taproom->GetPhysicViewed() || brewhouse->GetPhysicViewed());
  ExpectSoundsTold(SoundAreas(*world), 0);

  // In again: one view open, as before.
  ASSERT_TRUE(m_spCtrl->EnterBuilding(&tavern, nullptr));
  Deliver();
  EXPECT_TRUE(playUntil([&] { return taproom->GetPhysicViewed(); }));
  EXPECT_EQ(tavern.GetPhysicsViewCount(), 1);
  Frame();
  EXPECT_EQ(m_spCtrl->GetValueInt("RoomID"), taproom->GetID());
  ExpectSoundsTold(SoundAreas(*world), tavern.GetID());
  ASSERT_TRUE(m_spCtrl->EnterTerrain());
  Deliver();
  EXPECT_TRUE(playUntil([&] { return tavern.GetPhysicsViewCount() == 0; }));

  DetachCamera();
  tavern.Exit();
  Stop();
}

// What one day of the sample leaves: the taproom's sims over the day, the save and the sync log.
struct st_Day {
  int roomVisits = 0;  // hours at whose end a sim other than the tapster stood in the taproom
  int tapsterID = -1;
  std::vector<int> guestIDs;
  std::vector<int>
      guestAreas;  // by hour, each guest's move area: 1 the taproom, 2 the brewhouse, 0 elsewhere
  std::vector<int> brewhouseOwned;  // 1 while the brewhouse is owned, by hour
  t_Bytes syncLog;
  t_Bytes save;
};

class SampleRoomsDay : public SampleRooms {
 protected:
  st_Day Run(unsigned seed) {
    st_Day day;
    cl_OrvelWorld* world = Start(seed);
    if (!world) return day;
    std::vector<cl_Building*> const taverns = BuildingsOf(*world, kTavern);
    EXPECT_EQ(taverns.size(), 1u);
    if (taverns.size() != 1) return day;
    cl_Building* tavern = taverns[0];
    // The brewhouse from the start: its room, path data and sounds take part in the whole day.
    EXPECT_TRUE(tavern->BuildUpgrade(kBrewhouse, false));
    // Two citizens go to the tavern: the first is put inside at once (at a place to stroll, drawn
    // from the world's generator), the second walks in through the door to the counter.
    std::vector<cl_Sim*> guests;
    if (auto* list = world->GetOrvelObjectsExact(static_cast<int>(cl_Sim::m_cs))) {
      for (size_t i = 0; i < list->size() && guests.size() < 2; ++i) {
        auto* sim = yarvo::DynamicCast<cl_Sim>((*list)[i]);
        if (sim && !sim->IsDynastySim() && sim->GetMoveAreaID() == world->GetTerrainID() &&
            !sim->GetProperty("BUILDING_NPC")) {
          guests.push_back(sim);
        }
      }
    }
    EXPECT_EQ(guests.size(), 2u);
    if (guests.size() == 2) {
      EXPECT_TRUE(guests[0]->BeamMeUp(tavern, true));
      cl_Room* taproom = tavern->GetMainRoom();
      EXPECT_EQ(guests[0]->GetMoveAreaID(), taproom->GetID());
      EXPECT_EQ(guests[0]->GetAssignedAreaID(), tavern->GetID());
      // A step of 37.5 off one of the room's places to stroll.
      float nearest = 1e9f;
      for (char const* stroll : {"Stroll1", "Stroll2", "Stroll3", "Stroll4", "Stroll5"}) {
        cl_Vector3 offset = guests[0]->GetPosition() - taproom->GetLocator(stroll)->GetPosition();
        offset.y = 0.0f;
        nearest = std::min(nearest, offset.Scalar());
      }
      EXPECT_NEAR(nearest, 37.5f, 0.01f);
      day.guestIDs = {guests[0]->GetID(), guests[1]->GetID()};
      EXPECT_TRUE(guests[1]->StartMoveToMeasure(tavern->GetLocator("Counter1"),
                                                yarvo::playcore::EN_MEASURE_DRIVER_STATE, false));
    }
    for (int hour = 0; hour < 24; ++hour) {
      // The player looks in for an hour in the afternoon: full path detail and the rooms' sounds.
      if (hour == 14 || hour == 15) {
        for (int i = 0; i < tavern->GetRoomCnt(); ++i)
          tavern->GetRoom(i)->SetPhysicViewed(hour == 14);
      }
      Play(kTurnsPerHour);
      cl_Room* taproom = tavern->GetMainRoom();
      cl_Sim* tapster = tavern->GetBuildingNPC(kTapster);
      if (tapster) day.tapsterID = tapster->GetID();
      for (int i = 0; taproom && i < taproom->GetSimCnt(); ++i) {
        cl_Sim* sim = taproom->GetSim(i);
        if (sim && sim != tapster) {
          ++day.roomVisits;
          break;
        }
      }
      day.brewhouseOwned.push_back(tavern->HasUpgrade(kBrewhouse) ? 1 : 0);
      for (int id : day.guestIDs) {
        yarvo::playcore::cl_SimObject* guest = world->GetObjectByID(id);
        int const area = guest ? guest->GetMoveAreaID() : -1;
        day.guestAreas.push_back(taproom && area == taproom->GetID() ? 1
                                 : tavern->GetRoomCnt() > 1 && area == tavern->GetRoom(1)->GetID()
                                     ? 2
                                     : 0);
      }
    }
    yarvo::services::cl_SyncLogger* sync = yarvo::services::cl_SyncLogger::GetInstance();
    yarvo::services::cl_MemStream syncBytes;
    sync->WriteLog(syncBytes, sync->GetFirstHeldID(),
                   sync->GetLastID() - sync->GetFirstHeldID() + 1);
    day.syncLog.assign(syncBytes.GetData(), syncBytes.GetData() + syncBytes.GetSize());
    // The render objects' node IDs count the renderer's objects of the whole process (a second
    // world of one process numbers its models on from the first): the save holds none of them.
    day.save = Uncompressed(*world);
    Stop();
    return day;
  }
};

TEST_F(SampleRoomsDay, TwoWorldsOfOneSeedPlayTheTavernsDayAlike) {
  st_Day const first = Run(29);
  EXPECT_GT(first.tapsterID, 0) << "the tapster lives";
  EXPECT_GT(first.roomVisits, 0) << "nobody but the tapster was ever in the taproom";
  ASSERT_FALSE(first.save.empty());
  st_Day const second = Run(29);
  EXPECT_EQ(second.tapsterID, first.tapsterID);
  EXPECT_EQ(second.roomVisits, first.roomVisits);
  EXPECT_EQ(second.brewhouseOwned, first.brewhouseOwned);
  EXPECT_EQ(second.guestAreas, first.guestAreas);
  EXPECT_TRUE(second.syncLog == first.syncLog);
  EXPECT_TRUE(second.save == first.save)
      << "differ first at " << FirstDifference(first.save, second.save);
}

}  // namespace
}  // namespace sampleroomstest
