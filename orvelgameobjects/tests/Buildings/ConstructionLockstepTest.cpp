// Construction on the lockstep road. Two worlds of one seed fed the same build orders through the
// real local relay (each order written into its network form, read back and run in its frame)
// place the same buildings on a town's plots, paint the same roads, and, with a city wall built,
// saved, loaded and rebuilt in each (its edge posts drawn anew from the world's generator), end in
// the same save. Between two peers, the joiner's world saves as the host's, the host drops an order
// naming another dynasty's builder, and a valid one builds alike on both.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LockstepFixture.h"
#include "NetFixture.h"
#include "PlacementFixture.h"
#include "RecordStream.h"
#include "kernel/ClassRegistrar.h"
#include "orvelgameobjects/AreaCityWalls.h"
#include "orvelgameobjects/BuildingCommands.h"
#include "orvelgameobjects/Decoration.h"
#include "orvelgameobjects/ObjectStates.h"
#include "playcore/CommandServer.h"

namespace placementtest {
namespace {

using recordtest::t_Bytes;

// Prototypes that stand on plots (a workshop and a residence of the placement fixture's models)
// and the wall pieces: a wall of 4 blocks, one of 3 (a terrain decoration), a gate of 3 and edge
// posts, one of them a terrain decoration.
constexpr int kPlotBox = 130;   // workshop, 200 x 200: its road is painted
constexpr int kPlotLong = 131;  // residence, 450 x 150: its road is painted
constexpr char kLockstepSql[] = R"sql(
INSERT INTO Buildings VALUES (130, 'PlotBox', 2, 6, 1, 0, 0, 0, 101, 1000, 100, 1, 10, 1, NULL);
INSERT INTO Buildings VALUES (131, 'PlotLong', 1, 2, 1, 0, 0, 0, 103, 1500, 100, 1, 10, 1, NULL);
INSERT INTO Models VALUES (120, 'buildings/citywallsystem/', 'Wall4');
INSERT INTO Models VALUES (121, 'buildings/citywallsystem/', 'Wall3');
INSERT INTO Models VALUES (122, 'buildings/citywallsystem/', 'Gate3');
INSERT INTO Models VALUES (123, 'buildings/citywallsystem/', 'Edge1');
INSERT INTO Models VALUES (124, 'buildings/citywallsystem/', 'Edge2');
INSERT INTO Models VALUES (125, 'buildings/citywallsystem/', 'Edge3');
CREATE TABLE Decorators (id INTEGER PRIMARY KEY, modelid INTEGER, maxdistance INTEGER, mindistance INTEGER,
  flags INTEGER);
INSERT INTO Decorators VALUES (7, 121, 0, 0, 0);
INSERT INTO Decorators VALUES (8, 125, 0, 0, 0);
)sql";

// The world's savegame uncompressed, so that a difference shows where it lies.
t_Bytes Plain(cl_OrvelWorld& world) {
  kernel::cl_SerializeStream out;
  out.SetSerializeFlags(kernel::EN_SERIALIZE_SAVEGAME & ~kernel::EN_SERIALIZE_COMPRESS);
  out.AddSerializeable(world);
  services::cl_MemStream memory;
  EXPECT_TRUE(out.Save(memory));
  return t_Bytes(memory.GetData(), memory.GetData() + memory.GetSize());
}

struct st_Order {
  int proto;
  cl_Vector3 position;
  float yaw;
  bool second;  // the second dynasty's builder orders it
};

class ConstructionLockstep : public PlacementFixture {
 protected:
  std::string MoreSql() const override {
    auto write = [this](std::string const& model, std::vector<st_Locator> const& locators) {
      locatorfile::WriteLocatorFile(m_Root / "data", "buildings/citywallsystem/" + model, locators);
    };
    write("Wall4",
          {{"Walledge1", {0, 0, 0}}, {"Walledge2", {100, 0, 0}}, {"Walledge3", {400, 0, 0}}});
    write("Wall3",
          {{"Walledge1", {0, 0, 0}}, {"Walledge2", {100, 0, 0}}, {"Walledge3", {300, 0, 0}}});
    write("Gate3",
          {{"Walledge1", {0, 0, 0}}, {"Walledge2", {100, 0, 0}}, {"Walledge3", {300, 0, 0}}});
    for (char const* edge : {"Edge1", "Edge2", "Edge3"}) write(edge, {{"Walledge1", {-5, 0, -5}}});
    return PlacementFixture::MoreSql() + kLockstepSql;
  }
  void SetUp() override {
    cl_AreaCityWalls::ClearCatalogue();
    PlacementFixture::SetUp();
  }
  void TearDown() override {
    cl_AreaCityWalls::ClearCatalogue();
    PlacementFixture::TearDown();
  }

  // A fresh world of the seed in place of the last one, on a fresh ground, with its terrain
  // object; the world node "\World" is the new one.
  void NewWorld(unsigned seed) {
    auto* core = kernel::cl_Core::GetInstance();
    while (core->FindNode("\\World")) core->UnregisterNode("\\World");
    m_pPresets = nullptr;
    m_pGround = nullptr;
    m_pTerrain = nullptr;
    m_Kept.clear();
    if (m_spWorld && m_spWorld->IsInitialized()) m_spWorld->Exit();
    m_spWorld = new cl_OrvelWorld();
    m_spWorld->SetRenderable(false);
    ASSERT_TRUE(m_spWorld->Init());
    ASSERT_TRUE(core->RegisterNode(*m_spWorld, "\\World"));
    kernel::cl_PropertyHolder terrain;
    terrain.SetValueString("Name", "Terrain");
    m_pTerrain = yarvo::DynamicCast<cl_Terrain>(m_spWorld->CreateNewObject("cl_Terrain", &terrain));
    ASSERT_NE(m_pTerrain, nullptr);
    m_spWorld->SetRandomSeed(seed);
    MakeGround();
  }

  // A controller of a local game on the world: what it is handed goes through the local relay.
  cl_SmartPointer<playcore::cl_SimulationController> LocalGame(
      cl_SmartPointer<lockstep::cl_BareGame>& game) {
    game = new lockstep::cl_BareGame();
    game->SetValueString("SessionType", "LOCALHOST");
    game->SetValueFloat("SimulationFrameLength", 0.1f);
    cl_SmartPointer<playcore::cl_SimulationController> controller =
        new playcore::cl_SimulationController();
    controller->SetName("SimulationController");
    EXPECT_TRUE(controller->Init(game));
    EXPECT_TRUE(controller->AttachWorld(*m_spWorld));
    controller->Enable(0);
    return controller;
  }

  // Every cell's terrain type and material, row by row: what the roads changed.
  t_Bytes Ground() {
    t_Bytes out;
    for (int z = 0; z < m_pGround->GetMaterialMapHeight(); ++z) {
      for (int x = 0; x < Cells(); ++x) {
        out.push_back(m_pGround->GetTerrainType(x, z));
        out.push_back(static_cast<unsigned char>(m_pGround->GetMaterialAt(x, z)));
      }
    }
    return out;
  }
  int RoadCells() {
    int roads = 0;
    for (int z = 0; z < m_pGround->GetMaterialMapHeight(); ++z)
      for (int x = 0; x < Cells(); ++x) roads += m_pGround->GetTerrainType(x, z) <= 3 ? 1 : 0;
    return roads;
  }

  // The orders on a fresh world of the seed, then the city wall; the world's save, its ground
  // and the generator's next draw.
  t_Bytes Run(unsigned seed, std::vector<st_Order> const& orders) {
    NewWorld(seed);
    if (HasFatalFailure()) return {};
    cl_Settlement* town = NewSettlement({1000, 0, 2600});
    areatest::cl_PlotProbe* plots =
        Plot(*town, {{0, 0, 0}, {2000, 0, 0}, {2000, 0, 1400}, {1000, 0, 1800}, {0, 0, 1400}});
    cl_Sim* builders[] = {Builder(20000.0f, true), Builder(20000.0f, false)};
    cl_SmartPointer<lockstep::cl_BareGame> game;
    cl_SmartPointer<playcore::cl_SimulationController> controller = LocalGame(game);

    int const before = m_spWorld->CountOrvelObjects(static_cast<int>(cl_Building::m_cs));
    for (st_Order const& order : orders) {
      cl_SmartPointer<cl_BuildBuildingCommand> build = new cl_BuildBuildingCommand();
      build->SetOwnerID(builders[order.second ? 1 : 0]->GetID());
      build->SetProto(static_cast<int16_t>(order.proto));
      build->SetPosition(order.position);
      build->SetRotation({0, order.yaw, 0});
      EXPECT_EQ(controller->ProcessCommand(static_cast<playcore::cl_Command&>(*build)),
                playcore::COMMAND_CONSUMED);
      game->Turn(*controller, 0.1f);
    }
    for (int turn = 0; turn < 3; ++turn) game->Turn(*controller, 0.1f);
    int const built = m_spWorld->CountOrvelObjects(static_cast<int>(cl_Building::m_cs)) - before;
    EXPECT_GE(built, 3);
    EXPECT_GE(plots->GetEntries().size(), 3u);
    EXPECT_GT(RoadCells(), 0);

    // The wall is built, written out and taken down; its record is loaded in its place and
    // rebuilt there.
    cl_SmartPointer<areatest::cl_WallProbe> wall = new areatest::cl_WallProbe();
    wall->Init(m_spWorld, nullptr);
    wall->SetID(m_spWorld->GetNextObjectID());
    wall->SetName("CityWall");
    m_spWorld->AddChild(*wall);
    m_spWorld->AttachObject(*wall);
    wall->Points() = {{-600, 0, -600}, {2700, 0, -600}, {2700, 0, 3200}, {-600, 0, 3200}};
    wall->SetClosed(true);
    wall->Update();
    EXPECT_FALSE(wall->GetWalls().empty());
    t_Bytes const record = recordtest::Savegame(*wall);
    wall->RemoveWalls();
    m_spWorld->DetachObject(*wall);
    game->Turn(*controller, 0.1f);
    EXPECT_EQ(m_spWorld->GetObjectByID(wall->GetID()), nullptr);
    cl_SmartPointer<cl_AreaCityWalls> loaded = recordtest::LoadedFrom<cl_AreaCityWalls>(record);
    EXPECT_TRUE(loaded);
    if (!loaded) return {};
    loaded->SetWorld(m_spWorld);
    m_spWorld->AddChild(*loaded);
    m_spWorld->AttachObject(*loaded);
    for (int step = 0; step < 3; ++step) loaded->Update();
    EXPECT_FALSE(loaded->IsRebuildPending());
    EXPECT_FALSE(loaded->GetWalls().empty());
    for (int turn = 0; turn < 3; ++turn) game->Turn(*controller, 0.1f);

    t_Bytes bytes = lockstep::WorldBytes(*m_spWorld);
    t_Bytes const ground = Ground();
    bytes.insert(bytes.end(), ground.begin(), ground.end());
    bytes.push_back(static_cast<unsigned char>(m_spWorld->WorldRand(256, "test", 0)));
    controller->Disable();
    controller->Exit();
    return bytes;
  }
};

TEST_F(ConstructionLockstep, TheSameBuildOrdersAndWallInTwoWorldsOfOneSeedEndInTheSameSave) {
  // Points inside the plot area near its sides: each snaps onto the blocks nearest to it.
  std::vector<st_Order> const orders = {
      {kPlotBox, {300, 0, 60}, 0, false},    {kPlotLong, {1200, 0, 60}, 0, true},
      {kPlotBox, {1940, 0, 700}, 90, false}, {kPlotLong, {60, 0, 800}, 270, true},
      {kPlotBox, {800, 0, 80}, 0, true},     {kPlotBox, {1400, 0, 1500}, 180, false},
      {kFarmRow, {1000, 0, 100}, 0, false},  {kBox, {-3000, 0, -3000}, 0, false},  // free ground
  };
  t_Bytes const first = Run(11, orders);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(Run(11, orders), first);
  std::vector<st_Order> moved = orders;
  moved[1].position = {1700, 0, -150};
  EXPECT_NE(Run(11, moved), first);
}

// A host and a client bound to the first of two dynasties, each on its own world with a town
// and its plot. The client orders a building for the second dynasty's builder: the host drops
// the order and no peer builds. Its order for its own builder builds on both peers alike.
TEST_F(ConstructionLockstep,
       TheHostDropsAClientsOrderForAnotherDynastysBuilderAndRunsItsOwnOnEveryPeer) {
  lockstep::cl_LoopHub hub;
  hub.Join();
  hub.Join();
  // Each peer's world takes the node "\World" and its name as the game's does: the fixture's
  // own world gives the node up first.
  lockstep::cl_LoopHub::ReleaseWorldNode();
  ASSERT_NE(hub.Start(0, "HOST", true, true, "cl_OrvelWorld"), nullptr);
  auto worldOf = [&hub](int id) {
    return yarvo::DynamicCast<cl_OrvelWorld>(hub.Controller(id).GetWorld());
  };
  cl_OrvelWorld& host = *worldOf(0);
  auto make = [&host](char const* className) {
    return yarvo::DynamicCast<cl_OrvelObject>(
        static_cast<cl_Root*>(host.CreateNewObject(className, nullptr)));
  };
  // The outdoor world, made as the game makes it, before the world's physics start: the ground
  // the town stands on, with the scene description its physics give it on every peer.
  kernel::cl_PropertyHolder named;
  named.SetValueString("Name", "Terrain");
  auto* terrain =
      yarvo::DynamicCast<playcore::cl_SimObject>(host.CreateNewObject("cl_Terrain", &named));
  ASSERT_NE(terrain, nullptr);
  ASSERT_TRUE(host.InitPhysicsData());
  auto* town = yarvo::DynamicCast<cl_Settlement>(make("cl_Settlement"));
  ASSERT_NE(town, nullptr);
  town->SetPosition({1000, 0, 2600});
  town->SetMoveArea(terrain, true);
  Plot(*town, {{0, 0, 0}, {2000, 0, 0}, {2000, 0, 1400}, {0, 0, 1400}}, &host);
  cl_Sim* builders[2] = {};
  int dynasties[2] = {};
  for (int d = 0; d < 2; ++d) {
    cl_Dynasty* dynasty = cl_Dynasty::Create(&host, -1, true, false);
    ASSERT_NE(dynasty, nullptr);
    builders[d] = yarvo::DynamicCast<cl_Sim>(make("cl_Sim"));
    ASSERT_NE(builders[d], nullptr);
    ASSERT_TRUE(dynasty->AddMember(*builders[d]));
    dynasty->ChangeMoney(5000.0f, "IncomeOther", false);
    dynasties[d] = dynasty->GetID();
  }

  ASSERT_NE(hub.Start(1, "CLIENT", false), nullptr);
  ASSERT_TRUE(hub.Server(0)->AddClient(hub.PeerOf(0, 1)));
  ASSERT_TRUE(hub.Server(0)->SendWorld(hub.PeerOf(0, 1)));
  hub.Pump();
  ASSERT_TRUE(hub.Client(1)->HasWorldReceived());
  ASSERT_NE(worldOf(1), nullptr);
  ASSERT_TRUE(hub.Server(0)->BindClient(hub.PeerOf(0, 1), dynasties[0]));
  // The joiner's world is the host's, byte for byte.
  t_Bytes const hostSave = Plain(host), clientSave = Plain(*worldOf(1));
  auto const differs =
      std::mismatch(hostSave.begin(), hostSave.end(), clientSave.begin(), clientSave.end());
  EXPECT_TRUE(differs.first == hostSave.end() && differs.second == clientSave.end())
      << "the saves part at byte " << (differs.first - hostSave.begin()) << " of "
      << hostSave.size() << " and " << clientSave.size();
  for (int turn = 0; turn < 5; ++turn) hub.Turn(0.1f);

  auto order = [&](int builder) {
    cl_SmartPointer<cl_BuildBuildingCommand> build = new cl_BuildBuildingCommand();
    build->SetOwnerID(builders[builder]->GetID());
    build->SetProto(static_cast<int16_t>(kPlotBox));
    build->SetPosition({600, 0, 60});
    hub.Enter(1);
    EXPECT_EQ(hub.Controller(1).ProcessCommand(static_cast<playcore::cl_Command&>(*build)),
              playcore::COMMAND_CONSUMED);
    for (int turn = 0; turn < 20; ++turn) hub.Turn(0.1f);
  };
  // The dynasties' buildings: the worker houses the town builds for itself are left aside.
  auto buildings = [&](int peer) {
    std::vector<cl_OrvelObject*> all, found;
    worldOf(peer)->GetOrvelObjects(static_cast<int>(cl_Building::m_cs), &all);
    for (cl_OrvelObject* object : all) {
      if (object->GetDynastyId() > 0) found.push_back(object);
    }
    return found;
  };
  order(1);
  for (int peer = 0; peer < 2; ++peer) EXPECT_TRUE(buildings(peer).empty()) << "peer " << peer;
  order(0);
  // The same building, paid alike, on both peers.
  cl_Building* made[2] = {};
  for (int peer = 0; peer < 2; ++peer) {
    std::vector<cl_OrvelObject*> const found = buildings(peer);
    ASSERT_EQ(found.size(), 1u) << "peer " << peer;
    made[peer] = yarvo::DynamicCast<cl_Building>(found[0]);
    ASSERT_NE(made[peer], nullptr);
    EXPECT_EQ(made[peer]->GetDynastyId(), dynasties[0]) << "peer " << peer;
  }
  EXPECT_EQ(made[1]->GetID(), made[0]->GetID());
  EXPECT_EQ(made[1]->GetProto(), made[0]->GetProto());
  EXPECT_EQ(made[1]->GetPosition(), made[0]->GetPosition());
  EXPECT_EQ(made[1]->GetRotation(), made[0]->GetRotation());
  EXPECT_EQ(made[1]->GetState(STATE_BUILDING), made[0]->GetState(STATE_BUILDING));
  for (cl_Building* building : made) EXPECT_EQ(building->GetOwnerSimID(), builders[0]->GetID());
  auto money = [&](int peer, int dynasty) {
    return yarvo::DynamicCast<cl_Dynasty>(worldOf(peer)->GetObjectByID(dynasty))->GetMoney();
  };
  EXPECT_FLOAT_EQ(money(0, dynasties[0]), money(1, dynasties[0]));
  EXPECT_FLOAT_EQ(money(0, dynasties[1]), money(1, dynasties[1]));
  EXPECT_LT(money(0, dynasties[0]), money(0, dynasties[1]));
  hub.TearDown();
}

}  // namespace
}  // namespace placementtest
