// What a room puts into its scene: the ".sco" entries read through the kernel stream (and what
// such a stream may not make), the night weight of the time of day, the names of upgrade
// objects, and the scripted animations' start, stop and playback times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "BuildingFixture.h"
#include "ObjectWorldFixture.h"
#include "SoundSystemDouble.h"
#include "WorkshopFixture.h"
#include "drawcore/Effect3D.h"
#include "drawcore/Material3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/Texture.h"
#include "drawcore/VectorProperty.h"
#include "drawcore/World3D.h"
#include "kernel/CoreNode.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/CharacterModel.h"
#include "orvelgameobjects/CharacterModelFactory.h"
#include "orvelgameobjects/LightManager.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/RoomLoadWorkerThread.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/SoundSource.h"
#include "playcore/LoadingScreen.h"
#include "playcore/PathFinder.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/PathTerrainTypeMap.h"
#include "renderer/Testing.h"
#include "services/MemStream.h"

namespace buildingtest {
namespace {

using Entry = cl_Room::st_SceneEntry;

// The bytes of a stream holding `root` as its object 0.
std::vector<unsigned char> StreamBytes(kernel::cl_Serializeable& root) {
  kernel::cl_SerializeStream stream;
  stream.AddSerializeable(root);
  services::cl_MemStream memory;
  EXPECT_TRUE(stream.Save(memory));
  return std::vector<unsigned char>(memory.GetData(), memory.GetData() + memory.GetSize());
}

cl_SmartPointer<kernel::cl_CoreNode> Child(kernel::cl_CoreNode& root, char const* name) {
  cl_SmartPointer<kernel::cl_CoreNode> child = new kernel::cl_CoreNode(name);
  root.AddChild(*child);
  return child;
}

// A scene's list: two point lights (one without "Range"), a directional light, a sound source
// and a chair.
cl_SmartPointer<kernel::cl_CoreNode> SceneList() {
  cl_SmartPointer<kernel::cl_CoreNode> root = new kernel::cl_CoreNode("Scene");
  auto lamp = Child(*root, "PointLight");
  lamp->SetValueInt("Range", 250);
  drawcore::cl_VectorProperty::SetValueVector(*lamp, "Pos", {1, 2, 3});
  auto candle = Child(*root, "PointLight");
  drawcore::cl_VectorProperty::SetValueVector(*candle, "Pos", {4, 5, 6});
  auto sun = Child(*root, "DirLight");
  drawcore::cl_VectorProperty::SetValueVector(*sun, "Rot", {10, 20, 30});
  auto sound = Child(*root, "SoundSource");
  sound->SetValueInt("AssignedSound", 7);
  drawcore::cl_VectorProperty::SetValueVector(*sound, "Pos", {7, 8, 9});
  auto chair = Child(*root, "Chair");
  chair->SetValueString("FileName", "Objects/Indoor/chair.nif");
  drawcore::cl_VectorProperty::SetValueVector(*chair, "Pos", {-1, 0, 1});
  drawcore::cl_VectorProperty::SetValueVector(*chair, "Rot", {0, 90, 0});
  return root;
}

bool Read(std::vector<unsigned char> const& bytes, std::vector<Entry>& out) {
  services::cl_MemStream memory(bytes.data(), static_cast<int>(bytes.size()), false);
  return cl_Room::ReadSceneEntries(memory, out);
}

class RoomScene : public BuildingFixture {};

TEST_F(RoomScene, AScoStreamGivesItsEntriesInOrderWithTheirDefaults) {
  cl_SmartPointer<kernel::cl_CoreNode> root = SceneList();
  std::vector<Entry> entries;
  ASSERT_TRUE(Read(StreamBytes(*root), entries));
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_STREQ(entries[0].m_Name.GetBuffer(), "PointLight");
  EXPECT_EQ(entries[0].m_Range, 250);
  EXPECT_EQ(entries[0].m_Pos, services::cl_Vector3(1, 2, 3));
  EXPECT_EQ(entries[1].m_Range, 1000) << "a point light without \"Range\"";
  EXPECT_STREQ(entries[2].m_Name.GetBuffer(), "DirLight");
  EXPECT_EQ(entries[2].m_Rot, services::cl_Vector3(10, 20, 30));
  EXPECT_EQ(entries[2].m_Pos, services::cl_Vector3(0, 0, 0)) << "absent vectors are zero";
  EXPECT_EQ(entries[3].m_AssignedSound, 7);
  EXPECT_EQ(entries[3].m_Pos, services::cl_Vector3(7, 8, 9));
  EXPECT_FALSE(entries[3].m_bHasFileName);
  EXPECT_TRUE(entries[4].m_bHasFileName);
  EXPECT_STREQ(entries[4].m_FileName.GetBuffer(), "Objects/Indoor/chair.nif");
  EXPECT_EQ(entries[4].m_Rot, services::cl_Vector3(0, 90, 0));
}

// Only plain nodes, property holders and properties may come out of a ".sco" stream; object 0
// must be a node; a cut or empty stream gives nothing.
TEST_F(RoomScene, AScoStreamMakesNothingButNodesAndProperties) {
  std::vector<Entry> entries;
  cl_SmartPointer<kernel::cl_CoreNode> root = SceneList();
  // A game object among the entries: the stream is refused whole.
  cl_SmartPointer<playcore::cl_SimObject> intruder = new playcore::cl_SimObject();
  intruder->SetName("PointLight");
  root->AddChild(*intruder);
  EXPECT_FALSE(Read(StreamBytes(*root), entries));
  EXPECT_TRUE(entries.empty());

  cl_SmartPointer<kernel::cl_PropertyHolder> holder = new kernel::cl_PropertyHolder();
  holder->SetValueInt("Range", 3);
  EXPECT_FALSE(Read(StreamBytes(*holder), entries)) << "object 0 is no node";

  std::vector<unsigned char> bytes = StreamBytes(*SceneList());
  for (size_t cut : {size_t{0}, size_t{7}, bytes.size() / 2, bytes.size() - 1}) {
    std::vector<unsigned char> const part(bytes.begin(),
                                          bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_FALSE(Read(part, entries)) << cut;
    EXPECT_TRUE(entries.empty());
  }
}

// The file: "Scenes/" + the scene file with ".nif" replaced by ".sco", read from the data root;
// a scene name that would leave it is refused.
TEST_F(RoomScene, TheScoFileLiesBesideTheSceneUnderScenes) {
  EXPECT_STREQ(cl_Room::SceneObjectsFile("rooms/tavern.nif").GetBuffer(),
               "Scenes/rooms/tavern.sco");
  std::vector<unsigned char> const bytes = StreamBytes(*SceneList());
  std::filesystem::create_directories(m_Root / "data" / "Scenes" / "rooms");
  std::ofstream(m_Root / "data" / "Scenes" / "rooms" / "tavern.sco", std::ios::binary)
      .write(reinterpret_cast<char const*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  std::vector<Entry> entries;
  EXPECT_TRUE(cl_Room::LoadSceneEntries("rooms/tavern.nif", entries));
  EXPECT_EQ(entries.size(), 5u);
  EXPECT_FALSE(cl_Room::LoadSceneEntries("rooms/missing.nif", entries));
  EXPECT_TRUE(entries.empty());
  for (char const* outside :
       {"../rooms/tavern.nif", "/rooms/tavern.nif", "c:rooms/tavern.nif", ""}) {
    EXPECT_FALSE(cl_Room::LoadSceneEntries(outside, entries)) << outside;
  }
}

// The night weight of the sun factor: day 0, night 1, ramps at dusk and dawn, held to [0, 1].
TEST_F(RoomScene, TheNightWeightFollowsTheSunFactor) {
  struct st_Case {
    float sun, weight;
  };
  for (st_Case const& c : {st_Case{0.5f, 0.0f}, st_Case{-0.1f, 1.0f}, st_Case{1.1f, 1.0f},
                           st_Case{3.0f, 1.0f}, st_Case{-0.05f, 0.75f}, st_Case{0.0f, 0.5f},
                           st_Case{0.1f, 0.0f}, st_Case{1.0f, 0.5f}, st_Case{-2.0f, 1.0f}}) {
    EXPECT_NEAR(cl_Room::NightWeight(c.sun), c.weight, 1e-6f) << c.sun;
  }
}

TEST_F(RoomScene, UpgradeObjectsAreNamedUPlusTheNameOrTheNameWithoutItsHash) {
  EXPECT_STREQ(cl_Room::UpgradeObjectName("Oven").GetBuffer(), "U_Oven");
  EXPECT_STREQ(cl_Room::UpgradeObjectName("#Kiln").GetBuffer(), "Kiln");
  EXPECT_STREQ(cl_Room::UpgradeObjectName(nullptr).GetBuffer(), "");
}

// A room whose animation clock the test sets.
class cl_ClockedRoom : public cl_Room {
 public:
  void SetClock(float clock) { m_fAnimationClock = clock; }
};

// Stop then start resumes where the animation stood; a time set on a new name makes a running
// entry whose playback is that time; a stop of a new name stands at 0.
TEST_F(RoomScene, AnimationsConvertBetweenStartTimeAndPlaybackPosition) {
  cl_SmartPointer<cl_ClockedRoom> room = new cl_ClockedRoom();
  auto entry = [&](char const* name) -> cl_Room::st_AnimationEntry const& {
    for (auto const& e : room->GetAnimationEntries()) {
      if (e->m_Name == kernel::cl_String(name)) return *e;
    }
    static cl_Room::st_AnimationEntry none;
    ADD_FAILURE() << name;
    return none;
  };
  room->SetClock(10.0f);
  room->StartAnimation("mill");
  EXPECT_FLOAT_EQ(entry("mill").m_fTime, 10.0f);
  room->SetClock(14.0f);
  room->StopAnimation("mill");
  EXPECT_TRUE(entry("mill").m_bStopped);
  EXPECT_FLOAT_EQ(entry("mill").m_fTime, 4.0f) << "stands at 4 s of playback";
  room->SetClock(30.0f);
  room->StartAnimation("mill");
  EXPECT_FALSE(entry("mill").m_bStopped);
  EXPECT_FLOAT_EQ(30.0f - entry("mill").m_fTime, 4.0f) << "resumes at 4 s";
  room->SetAnimationTime("mill", 1.0f);
  EXPECT_FLOAT_EQ(entry("mill").m_fTime, 29.0f);

  room->SetAnimationTime("wheel", 2.5f);
  EXPECT_FALSE(entry("wheel").m_bStopped);
  EXPECT_FLOAT_EQ(30.0f - entry("wheel").m_fTime, 2.5f);
  room->StopAnimation("bell");
  EXPECT_TRUE(entry("bell").m_bStopped);
  EXPECT_FLOAT_EQ(entry("bell").m_fTime, 0.0f);
  room->SetAnimationTime("bell", 6.0f);
  EXPECT_FLOAT_EQ(entry("bell").m_fTime, 6.0f) << "a stopped entry stands at the time";
  EXPECT_EQ(room->GetAnimationEntries().size(), 3u);
}

// ---- a viewed room's scene ----

constexpr int kParlour =
    40;  // scene 1 ("rooms/Parlour"): a full ".sco", upgrade and animated objects
constexpr int kLodge = 41;  // the same scene: a second room on the same file
constexpr int kBare = 42;   // scene 2 ("rooms/Bare"): no ".sco"
constexpr int kDim = 43;    // scene 3 ("rooms/Dim"): a ".sco" without "DirLight"
constexpr int kOven = 60;   // its object "U_Oven"
constexpr int kKiln = 61;   // named "#Kiln": its object "Kiln"
constexpr int kLoom = 62;   // no object in the scene
constexpr int kFireSound = 7;

// A world with the stand-in renderer's 3D world, the loading worker, rooms on three scene
// files and a sound system that gives samples.
class RoomSceneView : public BuildingFixture {
 protected:
  std::string MoreSql() const override {
    return R"(
CREATE TABLE Scenes (id INTEGER PRIMARY KEY, relativepath TEXT, name TEXT);
INSERT INTO Scenes VALUES (1, 'rooms/', 'Parlour');
INSERT INTO Scenes VALUES (2, 'rooms/', 'Bare');
INSERT INTO Scenes VALUES (3, 'rooms/', 'Dim');
INSERT INTO Buildings VALUES (40, 'Parlour', 2, 6, 1, 0, 3, 1, 1, 1000, 400, 1, 10, 1, NULL);
INSERT INTO Buildings VALUES (41, 'Lodge', 2, 6, 1, 0, 3, 1, 1, 1000, 400, 1, 10, 1, NULL);
INSERT INTO Buildings VALUES (42, 'Bare', 2, 6, 1, 0, 3, 2, 1, 1000, 400, 1, 10, 1, NULL);
INSERT INTO Buildings VALUES (43, 'Dim', 2, 6, 1, 0, 3, 3, 1, 1000, 400, 1, 10, 1, NULL);
CREATE TABLE BuildingUpgrades (id INTEGER PRIMARY KEY, name TEXT, buildingid INTEGER, impact INTEGER,
  impactvalue REAL, impact_receiver INTEGER, room INTEGER, indoorscene INTEGER, standard INTEGER, cost INTEGER);
INSERT INTO BuildingUpgrades VALUES (60, 'Oven', 40, 0, 0, 1, 0, 0, 0, 100);
INSERT INTO BuildingUpgrades VALUES (61, '#Kiln', 40, 0, 0, 1, 0, 0, 0, 100);
INSERT INTO BuildingUpgrades VALUES (62, 'Loom', 40, 0, 0, 1, 0, 0, 0, 100);
CREATE TABLE SoundSources (id INTEGER PRIMARY KEY, filename TEXT, season_dependance INTEGER,
  daytime_dependance INTEGER, interval_min INTEGER);
INSERT INTO SoundSources VALUES (7, 'ambient/fire.ogg', 1, 1, 0);
)";
  }
  void SetUp() override {
    BuildingFixture::SetUp();
    cl_Building::ResetUpgradeLookup();
    playcore::cl_LoadingScreen::EnableLoadingScreen(false);
    cl_RoomLoadWorkerThread::ms_IdleSleepMs = 20;
    cl_RoomLoadWorkerThread::ms_ShutdownStepMs = 10;
    for (char const* scene : {"rooms/Parlour", "rooms/Bare", "rooms/Dim"}) {
      WriteData(std::string("Scenes/") + scene + ".cmf", LocatorFile({{"Exit1", {10, 0, 20}}}));
    }
    WriteData("Scenes/rooms/Outdoor.cmf", LocatorFile({{"Gate", {0, 0, 0}}}));
    auto* finder = yarvo::DynamicCast<playcore::cl_PathFinder>(m_spWorld->GetPathFinder());
    ASSERT_NE(finder, nullptr);
    ASSERT_NE(finder->CreateTerrainTypeInfo("Scenes/rooms/Outdoor.cmf", m_pTerrain->GetID()),
              nullptr);
    std::string const room =
        R"({"objects": [{"name": "static"}, {"name": "U_Oven"}, {"name": "Kiln"},
      {"name": "Mill"}]})";
    for (char const* scene : {"rooms/Parlour", "rooms/Bare", "rooms/Dim"})
      WriteText(std::string(scene) + ".scene.json", room);
    WriteText("Objects/Indoor/chair.model.json",
              R"({"bounds": {"min": [-5, 0, -5], "max": [5, 10, 5]}})");
    WriteData("Scenes/rooms/Parlour.sco", StreamBytes(*SceneList()));
    cl_SmartPointer<kernel::cl_CoreNode> dim = new kernel::cl_CoreNode("Scene");
    drawcore::cl_VectorProperty::SetValueVector(*Child(*dim, "PointLight"), "Pos", {0, 50, 0});
    WriteData("Scenes/rooms/Dim.sco", StreamBytes(*dim));

    StartRenderer();
    m_spWorld3D = m_pRenderer->CreateWorld(nullptr);
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld3D, "\\World3D"));
    m_spSounds = new sounddouble::cl_SoundSystemDouble();
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spSounds, "\\SoundSystem"));
  }
  void TearDown() override {
    EXPECT_TRUE(cl_RoomLoadWorkerThread::Shutdown());
    cl_RoomLoadWorkerThread::ms_IdleSleepMs = 500;
    cl_RoomLoadWorkerThread::ms_ShutdownStepMs = 100;
    cl_OrvelWorld::s_bShowIndoorHeightMap = false;
    cl_OrvelWorld::s_bShowIndoorMaterialMap = false;
    playcore::cl_LoadingScreen::EnableLoadingScreen(true);
    auto* core = kernel::cl_Core::GetInstance();
    if (m_spWorld3D) core->UnregisterNode(*m_spWorld3D);
    if (m_spSounds) core->UnregisterNode(*m_spSounds);
    m_spWorld3D = nullptr;
    BuildingFixture::TearDown();
    m_spSounds = nullptr;
    cl_Building::ResetUpgradeLookup();
  }

  void WriteData(std::string const& name, std::vector<unsigned char> const& bytes) {
    std::filesystem::path const file = m_Root / "data" / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<char const*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  void WriteText(std::string const& name, std::string const& text) {
    WriteData(name, std::vector<unsigned char>(text.begin(), text.end()));
  }
  // The main room of a new building of the prototype, viewed.
  cl_Room* ViewedRoom(int proto, cl_Vector3 const& position) {
    cl_Building* building = Build(proto, position);
    EXPECT_NE(building, nullptr);
    if (!building) return nullptr;
    building->InitPhysicsData(0.0f);
    cl_Room* room = building->GetMainRoom();
    EXPECT_NE(room, nullptr);
    if (!room) return nullptr;
    room->InitPhysicsData(0.0f);
    room->SetViewed(true);
    EXPECT_NE(room->GetScene(), nullptr);
    return room;
  }
  std::vector<drawcore::i_Light*> Lights(cl_Room& room, int type) {
    std::vector<drawcore::i_Light*> out;
    for (drawcore::i_Light* light : platform::renderer::testing::Lights(room.GetScene()))
      if (light->GetLightType() == type) out.push_back(light);
    return out;
  }
  int Value(kernel::cl_CoreNode const* node, char const* name) {
    int value = -1;
    EXPECT_TRUE(node && node->GetValueInt(name, value)) << name;
    return value;
  }
  float FloatValue(kernel::cl_CoreNode const* node, char const* name) {
    float value = -1.0f;
    EXPECT_TRUE(node && node->GetValueFloat(name, value)) << name;
    return value;
  }

  cl_SmartPointer<drawcore::i_World3D> m_spWorld3D;
  cl_SmartPointer<sounddouble::cl_SoundSystemDouble> m_spSounds;
};

void ExpectColour(services::cl_RGBA const& colour, float r, float g, float b,
                  std::string const& what) {
  EXPECT_FLOAT_EQ(colour.r, r) << what;
  EXPECT_FLOAT_EQ(colour.g, g) << what;
  EXPECT_FLOAT_EQ(colour.b, b) << what;
}

// The ".sco" list makes the point lights, the directional light and the decorations, once per
// scene: a second room on the file finds them made.
TEST_F(RoomSceneView, TheScoListMakesLightsAndObjectsOncePerScene) {
  cl_Room* room = ViewedRoom(kParlour, {200, 0, 300});
  ASSERT_NE(room, nullptr);
  drawcore::i_Scene3D* scene = room->GetScene();
  std::vector<drawcore::i_Light*> const points = Lights(*room, 0);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(Value(points[0], "Range"), 250);
  EXPECT_EQ(Value(points[1], "Range"), 1000) << "a point light without \"Range\"";
  cl_Vector3 at;
  points[0]->GetLightObject()->GetPosition(at);
  EXPECT_EQ(at, cl_Vector3(1, 2, 3));
  ExpectColour(points[0]->GetDiffuseColor(), 1.0f, 1.0f, 1.0f, "point light");

  // "DirLight" with rotation r: the room's directional light, its node turned (0, r.y, -r.x).
  std::vector<drawcore::i_Light*> const suns = Lights(*room, 1);
  ASSERT_EQ(suns.size(), 1u);
  EXPECT_EQ(suns[0], room->GetDirectionalLight());
  EXPECT_EQ(scene->FindChild("Directional"), suns[0]);
  EXPECT_EQ(Value(suns[0], "Stencil"), 1);
  cl_Vector3 turn;
  suns[0]->GetLightObject()->GetRotation(turn);
  EXPECT_EQ(turn, cl_Vector3(0, 20, -10));
  ExpectColour(suns[0]->GetDiffuseColor(), 1.0f, 0.9f, 0.8f, "directional light");

  // The chair from its file at its place; the sound source is not a decoration.
  std::vector<drawcore::i_Object3D*> chairs;
  for (drawcore::i_Object3D* object : platform::renderer::testing::Objects(scene)) {
    if (std::string(object->GetName() ? object->GetName() : "") == "Objects/Indoor/chair.nif")
      chairs.push_back(object);
  }
  ASSERT_EQ(chairs.size(), 1u);
  chairs[0]->GetPosition(at);
  EXPECT_EQ(at, cl_Vector3(-1, 0, 1));
  chairs[0]->GetRotation(turn);
  EXPECT_EQ(turn, cl_Vector3(0, 90, 0));
  EXPECT_TRUE(chairs[0]->IsActive());
  EXPECT_EQ(m_spWorld->FindNode("\\Terrain\\SoundSources"), nullptr)
      << "sounds come with the path data's viewing";

  size_t const lights = platform::renderer::testing::Lights(scene).size();
  size_t const objects = platform::renderer::testing::Objects(scene).size();
  cl_Room* second = ViewedRoom(kLodge, {600, 0, 600});
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetScene(), scene);
  EXPECT_EQ(second->GetDirectionalLight(), suns[0]);
  EXPECT_EQ(platform::renderer::testing::Lights(scene).size(), lights);
  EXPECT_EQ(platform::renderer::testing::Objects(scene).size(), objects);
}

// Without "DirLight" (no ".sco" at all, or a list without one) the room makes the default
// directional light along (0.8, -0.3, -0.2), with "Stencil" 1.
TEST_F(RoomSceneView, WithoutDirLightTheDefaultDirectionalLightIsMade) {
  cl_SmartPointer<drawcore::i_Scene3D> scratch = m_spWorld3D->LoadScene("rooms/Bare", 0, 0);
  ASSERT_NE(scratch, nullptr);
  float const sun[4] = {1.0f, 0.9f, 0.8f, 1.0f};
  cl_Vector3 const vector(0.8f, -0.3f, -0.2f);
  cl_SmartPointer<drawcore::i_Light> expected = scratch->CreateLight(1, sun, &vector);
  cl_Vector3 expectedTurn;
  expected->GetLightObject()->GetRotation(expectedTurn);

  struct st_Case {
    int proto;
    size_t points;
  } const cases[] = {{kBare, 0}, {kDim, 1}};
  for (st_Case const& c : cases) {
    cl_Room* room = ViewedRoom(c.proto, {200.0f + 300.0f * c.proto, 0, 300});
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(Lights(*room, 0).size(), c.points) << c.proto;
    std::vector<drawcore::i_Light*> const suns = Lights(*room, 1);
    ASSERT_EQ(suns.size(), 1u) << c.proto;
    EXPECT_EQ(suns[0], room->GetDirectionalLight());
    EXPECT_EQ(room->GetScene()->FindChild("Directional"), suns[0]);
    EXPECT_EQ(Value(suns[0], "Stencil"), 1);
    cl_Vector3 turn;
    suns[0]->GetLightObject()->GetRotation(turn);
    EXPECT_EQ(turn, expectedTurn) << c.proto;
  }
}

// The ".sco" sound sources become world objects under "\Terrain\SoundSources" (made when
// missing) the first time the room's path data is viewed, with their row, place and area.
TEST_F(RoomSceneView, SoundSourcesAreMadeUnderTheTerrainOncePerRoom) {
  for (bool const nodeExists : {true, false}) {
    cl_SmartPointer<kernel::cl_CoreNode> made;
    if (nodeExists) {
      made = new kernel::cl_CoreNode("SoundSources");
      m_pTerrain->AddChild(*made);
    }
    cl_Building* building = Build(kParlour, {nodeExists ? 900.0f : 200.0f, 0, 300});
    ASSERT_NE(building, nullptr);
    building->InitPhysicsData(0.0f);
    cl_Room* room = building->GetMainRoom();
    room->InitPhysicsData(0.0f);
    room->SetPhysicViewed(true);
    room->SetPhysicViewed(false);
    room->SetPhysicViewed(true);
    kernel::cl_CoreNode* sounds = m_spWorld->FindNode("\\Terrain\\SoundSources");
    ASSERT_NE(sounds, nullptr) << nodeExists;
    if (nodeExists) {
      EXPECT_EQ(sounds, made.Get());
    }
    std::vector<cl_SoundSource*> mine;
    for (int i = 0; i < sounds->GetChildCnt(); ++i) {
      auto* source = yarvo::DynamicCast<cl_SoundSource>(sounds->GetChildAt(i));
      if (source && source->GetArea() == room->GetID()) mine.push_back(source);
    }
    ASSERT_EQ(mine.size(), 1u) << nodeExists;
    EXPECT_EQ(Value(mine[0], "dbid"), kFireSound);
    cl_Vector3 at;
    EXPECT_TRUE(drawcore::cl_VectorProperty::GetValueVector(*mine[0], "Pos", at));
    EXPECT_EQ(at, cl_Vector3(7, 8, 9));
    EXPECT_TRUE(mine[0]->IsInitialised());
    EXPECT_STREQ(mine[0]->GetSampleName().GetBuffer(), "ambient/fire.ogg");
    EXPECT_EQ(m_spWorld->GetObjectByID(mine[0]->GetID()), mine[0]) << "a world object";
    if (nodeExists) m_pTerrain->RemoveChild(*made);
  }
}

// The night weight L of the sun factor lights the room: the renderer's "LightMapFactor" L and
// "ShadowIntensity" 0.5, the directional light dimmer and the ambient bluer by night.
TEST_F(RoomSceneView, TheTimeOfDayLightsTheRoom) {
  cl_Room* room = ViewedRoom(kParlour, {200, 0, 300});
  ASSERT_NE(room, nullptr);
  cl_LightManager* lights = m_pTerrain->GetLightManager();
  ASSERT_NE(lights, nullptr);
  // Sunrise 6, sunset 16: ten hours, so the sun factor is (minutes since six) / 600.
  for (int season = 0; season < cl_LightManager::kSeasonCount; ++season)
    lights->SetHours(season, 6, 16);
  struct st_Case {
    int hour, minute;
    float sun, night;
  } const cases[] = {{11, 0, 0.5f, 0.0f}, {5, 0, -0.1f, 1.0f},    {17, 0, 1.1f, 1.0f},
                     {15, 0, 0.9f, 0.0f}, {15, 30, 0.95f, 0.25f}, {20, 0, 1.4f, 1.0f}};
  for (st_Case const& c : cases) {
    std::string const what = std::to_string(c.sun);
    m_spWorld->SetTime(EN_SEASON_SUMMER, 1400, c.hour, c.minute);
    ASSERT_NEAR(lights->GetSunFactor(m_spWorld->Season(), c.hour, c.minute), c.sun, 1e-6f) << what;
    room->SetupRenderData(1.0f, 0.1f);
    float factor = -1.0f, shadow = -1.0f;
    m_pRenderer->GetGlobalShaderValue("LightMapFactor", 4, &factor);
    m_pRenderer->GetGlobalShaderValue("ShadowIntensity", 4, &shadow);
    EXPECT_NEAR(factor, c.night, 1e-6f) << what;
    EXPECT_FLOAT_EQ(shadow, 0.5f) << what;
    services::cl_RGBA const sun = room->GetDirectionalLight()->GetDiffuseColor();
    EXPECT_NEAR(sun.r, 1.0f - 0.5f * c.night, 1e-6f) << what;
    EXPECT_NEAR(sun.g, 0.9f - 0.5f * c.night, 1e-6f) << what;
    EXPECT_NEAR(sun.b, 0.8f - 0.5f * c.night, 1e-6f) << what;
    services::cl_RGBA const ambient = room->GetAmbientLight()->GetAmbientColor();
    EXPECT_NEAR(ambient.r, 0.3f, 1e-6f) << what;
    EXPECT_NEAR(ambient.g, 0.3f + 0.05f * c.night, 1e-6f) << what;
    EXPECT_NEAR(ambient.b, 0.3f + 0.15f * c.night, 1e-6f) << what;
  }
}

// The objects of the owned upgrades show ("HiddenLinked" 0), the others hide with their
// animation stopped; a change of ownership shows at the next render step.
TEST_F(RoomSceneView, UpgradeObjectsFollowOwnershipAtTheNextRenderStep) {
  cl_Building* building = Build(kParlour, {200, 0, 300});
  ASSERT_NE(building, nullptr);
  ASSERT_TRUE(building->BuildUpgrade(kOven, false));
  building->InitPhysicsData(0.0f);
  cl_Room* room = building->GetMainRoom();
  room->InitPhysicsData(0.0f);
  room->SetViewed(true);
  drawcore::i_Scene3D* scene = room->GetScene();
  ASSERT_NE(scene, nullptr);
  drawcore::i_Object3D* oven = scene->FindObject("U_Oven");
  drawcore::i_Object3D* kiln = scene->FindObject("Kiln");
  ASSERT_TRUE(oven && kiln);
  EXPECT_EQ(Value(oven, "HiddenLinked"), 0);
  EXPECT_EQ(Value(kiln, "HiddenLinked"), 1);
  EXPECT_EQ(Value(kiln, "Stop"), 1);
  EXPECT_EQ(room->GetShownUpgrades(), (std::map<uint32_t, drawcore::i_Object3D*>{{kOven, oven}}));

  // Bought while viewed: shown at the next render step; one without object is kept as shown.
  ASSERT_TRUE(building->BuildUpgrade(kKiln, false));
  ASSERT_TRUE(building->BuildUpgrade(kLoom, false));
  EXPECT_EQ(Value(kiln, "HiddenLinked"), 1);
  room->SetupRenderData(1.0f, 0.1f);
  EXPECT_EQ(Value(kiln, "HiddenLinked"), 0);
  EXPECT_EQ(room->GetShownUpgrades(), (std::map<uint32_t, drawcore::i_Object3D*>{
                                          {kOven, oven}, {kKiln, kiln}, {kLoom, nullptr}}));

  // Gone while viewed: hidden at the next render step; the entry without object stays.
  yarvo::orvelgameobjects::st_BuildingTestAccess::Disown(*building, kOven);
  yarvo::orvelgameobjects::st_BuildingTestAccess::Disown(*building, kLoom);
  EXPECT_EQ(Value(oven, "HiddenLinked"), 0);
  room->SetupRenderData(2.0f, 0.1f);
  EXPECT_EQ(Value(oven, "HiddenLinked"), 1);
  EXPECT_EQ(Value(kiln, "HiddenLinked"), 0);
  EXPECT_EQ(room->GetShownUpgrades(),
            (std::map<uint32_t, drawcore::i_Object3D*>{{kKiln, kiln}, {kLoom, nullptr}}));
}

// A scripted animation of a viewed room's object: stopped it stands, started again it resumes
// where it stood, and a new viewing shows each entry as it now stands.
TEST_F(RoomSceneView, AnimationsStopAndResumeInTheViewedScene) {
  cl_Room* room = ViewedRoom(kParlour, {200, 0, 300});
  ASSERT_NE(room, nullptr);
  drawcore::i_Object3D* mill = room->GetScene()->FindObject("Mill");
  ASSERT_NE(mill, nullptr);
  room->SetupRenderData(9.0f, 1.0f);  // the clock stands at 10
  room->StartAnimation("Mill");
  EXPECT_EQ(Value(mill, "Stop"), 0);
  EXPECT_FLOAT_EQ(FloatValue(mill, "PlaybackTime"), 0.0f);
  room->SetupRenderData(13.0f, 1.0f);
  room->StopAnimation("Mill");
  EXPECT_EQ(Value(mill, "Stop"), 1);
  EXPECT_FLOAT_EQ(FloatValue(mill, "PlaybackTime"), 4.0f);
  room->SetupRenderData(29.0f, 1.0f);
  EXPECT_EQ(Value(mill, "Stop"), 1) << "a stopped animation stands";
  room->StartAnimation("Mill");
  EXPECT_EQ(Value(mill, "Stop"), 0);
  EXPECT_FLOAT_EQ(FloatValue(mill, "PlaybackTime"), 4.0f) << "resumes where it stood";
  room->StartAnimation("Nowhere");  // no such object: an entry, nothing shown

  // Viewed again later: running entries show their playback at the clock.
  room->SetViewed(false);
  mill->SetValueInt("Stop", 1);
  room->SetupRenderData(35.0f, 1.0f);
  room->SetViewed(true);
  EXPECT_EQ(Value(mill, "Stop"), 0);
  EXPECT_FLOAT_EQ(FloatValue(mill, "PlaybackTime"), 10.0f);
  EXPECT_EQ(room->GetAnimationEntries().size(), 2u);
}

// The debug picture of the room's path map: a plane of our own model above the floor, scaled
// to the next power of two of the map's larger side, its texture the map's cells in grey.
TEST_F(RoomSceneView, TheDebugMapShowsThePathMapOnAPlane) {
  std::ifstream model(std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / "Editor" /
                      "pathmapdebugplane.model.json");
  ASSERT_TRUE(model.good());
  WriteText("Editor/pathmapdebugplane.model.json",
            std::string(std::istreambuf_iterator<char>(model), std::istreambuf_iterator<char>()));
  cl_Room* room = ViewedRoom(kParlour, {200, 0, 300});
  ASSERT_NE(room, nullptr);
  playcore::cl_PathTerrainTypeMap* map =
      room->GetTerrainTypeInfo() ? room->GetTerrainTypeInfo()->GetMap() : nullptr;
  ASSERT_NE(map, nullptr);
  // A map of 20 x 12 cells: heights 10 to 61 (one step a byte), materials 0 to 3.
  constexpr int kWidth = 20, kHeight = 12;
  playcore::st_IndoorHeightMap& heights = *map->GetHeightMap();
  heights.m_Width = kWidth;
  heights.m_Height = kHeight;
  heights.m_Origin = {100, 5, 200};
  heights.m_fMinHeight = 10.0f;
  heights.m_fMaxHeight = 61.0f;
  heights.m_Data.resize(kWidth * kHeight);
  playcore::st_DataMap& materials = *map->GetMaterialMap();
  materials.m_Width = kWidth;
  materials.m_Height = kHeight;
  materials.m_Data.resize(kWidth * kHeight);
  for (int i = 0; i < kWidth * kHeight; ++i) {
    heights.m_Data[i] = static_cast<unsigned char>((i * 7) % 256);
    materials.m_Data[i] = static_cast<unsigned char>(i % 4);
  }

  struct st_Case {
    bool height;
    playcore::st_DataMap const* data;
    float shade;  // grey = 200 - (int)(value x shade)
  } const cases[] = {{true, &heights, std::fabs(61.0f - 10.0f) * (1.0f / 255.0f)},
                     {false, &materials, 25.0f}};
  for (st_Case const& c : cases) {
    cl_OrvelWorld::s_bShowIndoorHeightMap = c.height;
    cl_OrvelWorld::s_bShowIndoorMaterialMap = !c.height;
    room->SetupRenderData(1.0f, 0.1f);
    drawcore::i_Object3D* plane = room->GetDebugPlane();
    ASSERT_NE(plane, nullptr) << c.height;
    std::vector<drawcore::i_Object3D*> const objects =
        platform::renderer::testing::Objects(room->GetScene());
    EXPECT_NE(std::find(objects.begin(), objects.end(), plane), objects.end());
    EXPECT_FLOAT_EQ(plane->GetScale(), 4.0f);
    cl_Vector3 at;
    plane->GetPosition(at);
    // The height map's origin, 20 over its highest floor, 25 more, and 12 x 6.25 across.
    EXPECT_EQ(at, cl_Vector3(175, 106, 275));
    drawcore::i_Object3D* surface = plane->FindChild("pPlane1");
    ASSERT_NE(surface, nullptr);
    drawcore::i_Texture* texture =
        surface->GetMaterial(nullptr) ? surface->GetMaterial(nullptr)->GetTexture(0) : nullptr;
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->GetWidth(), 32);
    ASSERT_EQ(texture->GetHeight(), 32);
    ASSERT_EQ(texture->GetBytesPerPixel(), 4);
    unsigned char const* texels = texture->GetPixels();
    ASSERT_NE(texels, nullptr);
    int wrong = 0;
    for (int row = 0; row < 32; ++row) {
      for (int column = 0; column < 32; ++column) {
        unsigned char const* texel = texels + (row * 32 + column) * 4;
        unsigned char expected[4] = {0x80, 0x80, 0x80, 0x80};
        if (row < kHeight && column < kWidth) {
          unsigned char const value = c.data->m_Data[row * kWidth + column];
          auto const grey = static_cast<unsigned char>(200 - static_cast<int>(value * c.shade));
          expected[0] = expected[1] = expected[2] = grey;
          expected[3] = 0;
        }
        if (std::memcmp(texel, expected, 4) != 0 && ++wrong <= 3) {
          ADD_FAILURE() << "texel " << row << ", " << column << " of the "
                        << (c.height ? "heights" : "materials");
        }
      }
    }
    EXPECT_EQ(wrong, 0);
    texture->Unlock(0);

    // Both switches off: the plane goes at the next render step.
    cl_OrvelWorld::s_bShowIndoorHeightMap = false;
    cl_OrvelWorld::s_bShowIndoorMaterialMap = false;
    cl_SmartPointer<drawcore::i_Object3D> gone = plane;
    room->SetupRenderData(2.0f, 0.1f);
    EXPECT_EQ(room->GetDebugPlane(), nullptr);
    std::vector<drawcore::i_Object3D*> const after =
        platform::renderer::testing::Objects(room->GetScene());
    EXPECT_EQ(std::find(after.begin(), after.end(), gone.Get()), after.end());
  }
}

// A sim in a viewed room, its model shown in the room's scene: the character models of the data
// pack beside the rooms.
class RoomSceneSims : public RoomSceneView {
 protected:
  std::string MoreSql() const override {
    return RoomSceneView::MoreSql() + objtest::ReadData("db/CharModels.sql");
  }
  void SetUp() override {
    RoomSceneView::SetUp();
    cl_CharacterModelFactory::DestroyInstance();
    cl_CharacterModel::FreeStaticData();
    for (char const* model : {"sim.model.json", "CharacterAnimation.model.json"}) {
      std::filesystem::create_directories(m_Root / "data" / "characters");
      std::filesystem::copy_file(
          std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / "characters" / model,
          m_Root / "data" / "characters" / model);
    }
    cl_CharacterModelFactory::GetInstance()->Init(m_spWorld);
  }
  void TearDown() override {
    for (auto& model : m_Shown) model->SetVisible(false);
    m_Shown.clear();
    if (m_spCamera) m_spCamera->SetScene(nullptr);
    RoomSceneView::TearDown();
    cl_CharacterModelFactory::DestroyInstance();
    cl_CharacterModel::FreeStaticData();
  }
  // A sim standing in the room at `place`, its model shown in the room's scene.
  cl_Sim* InRoom(cl_Room& room, cl_Vector3 const& place) {
    cl_Sim* sim = NewSim();
    sim->SetMoveArea(&room, true);
    sim->SetPosition(place);
    cl_CharacterModel* model = sim->GetCharModel();
    EXPECT_NE(model, nullptr);
    if (!model) return sim;
    model->SetScene(room.GetScene());
    model->SetVisible(true);
    EXPECT_NE(model->GetObject3D(), nullptr);
    m_Shown.push_back(model);
    return sim;
  }
  static std::vector<platform::renderer::testing::st_Call> Particles() {
    std::vector<platform::renderer::testing::st_Call> out;
    for (auto const& call : platform::renderer::testing::Calls())
      if (call.m_Kind == platform::renderer::testing::EN_CALL_START_PARTICLE) out.push_back(call);
    return out;
  }

  std::vector<cl_SmartPointer<cl_CharacterModel>> m_Shown;
};

// A sim inside a room sparkles in the room's scene at its place while the camera looks into that
// room; while the camera shows another scene (the terrain's, or another room's on the same file,
// which has a scene of its own) nothing plays.
TEST_F(RoomSceneSims, ASimInARoomSparklesOnlyWhileTheCameraShowsThatRoom) {
  cl_Room* parlour = ViewedRoom(kParlour, {0, 0, 0});
  cl_Room* bare = ViewedRoom(kBare, {3000, 0, 0});
  ASSERT_NE(parlour, nullptr);
  ASSERT_NE(bare, nullptr);
  ASSERT_NE(parlour->GetScene(), bare->GetScene());
  kernel::cl_PropertyHolder description;
  cl_SmartPointer<drawcore::i_Scene3D> outdoors = m_spWorld3D->CreateScene(description, 0, 0);
  cl_Sim* sim = InRoom(*parlour, {12.0f, 0.0f, -7.0f});
  struct {
    char const* what;
    drawcore::i_Scene3D* shown;
    bool plays;
  } const cases[] = {
      {"the camera in the sim's room", parlour->GetScene(), true},
      {"the camera in another room", bare->GetScene(), false},
      {"the camera outdoors", outdoors, false},
      {"no scene in the camera", nullptr, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    m_spCamera->SetScene(c.shown);
    platform::renderer::testing::ClearCalls();
    sim->RunParticleEffect("levelup.nif");
    std::vector<platform::renderer::testing::st_Call> const started = Particles();
    ASSERT_EQ(started.size(), c.plays ? 1u : 0u);
    if (!c.plays) continue;
    EXPECT_EQ(started[0].m_Name, "particles/levelup.nif");
    EXPECT_EQ(started[0].m_Args, (std::vector<double>{12.0, 0.0, -7.0, 1.0, 10.0, 1.0, 1.0}));
  }
}

}  // namespace
}  // namespace buildingtest
