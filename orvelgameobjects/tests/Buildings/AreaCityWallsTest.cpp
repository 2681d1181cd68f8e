// City walls: the piece catalogue, filling the 100-unit blocks with wall, gate and edge pieces,
// removing them, the editor's snapping, showing, closing and export, and both wall records.
#include <gtest/gtest.h>

#include <cmath>

#include "AreaFixture.h"
#include "PuncherDouble.h"
#include "RecordStream.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/AreaCityWalls.h"
#include "orvelgameobjects/Decoration.h"
#include "orvelgameobjects/TerrainDecorator.h"
#include "playcore/SimEvent.h"
#include "services/Database.h"
#include "services/FileSystem.h"
#include "services/Log.h"

namespace areatest {
namespace {

using recordtest::t_Bytes;

// Pieces along +x: walls of 4 and 3 blocks (the 3-block one a terrain decoration), a gate of 3,
// two edge posts; and rows the catalogue must pass over.
constexpr char kWallSql[] = R"sql(
CREATE TABLE Models (id INTEGER PRIMARY KEY, path TEXT, name TEXT);
INSERT INTO Models VALUES (20, 'buildings/citywallsystem/', 'Wall4');
INSERT INTO Models VALUES (21, 'buildings/citywallsystem/', 'wall3');
INSERT INTO Models VALUES (22, 'BUILDINGS/CityWallSystem/', 'Gate3');
INSERT INTO Models VALUES (23, 'buildings/citywallsystem/', 'Edge1');
INSERT INTO Models VALUES (24, 'buildings/citywallsystem/', 'EDGE2');
INSERT INTO Models VALUES (25, 'buildings/citywallsystem/', 'WallWithoutLocators');
INSERT INTO Models VALUES (26, 'buildings/other/', 'Wall9');
INSERT INTO Models VALUES (27, 'buildings/citywallsystem/', 'wall/../../Outside');
CREATE TABLE Decorators (id INTEGER PRIMARY KEY, modelid INTEGER, maxdistance INTEGER, mindistance INTEGER,
  flags INTEGER);
INSERT INTO Decorators VALUES (4, 99, 0, 0, 0);
INSERT INTO Decorators VALUES (5, 21, 0, 0, 0);
INSERT INTO Decorators VALUES (6, 21, 0, 0, 0);
)sql";

// A wall record whose side-block count is `ms_Blocks` while it holds one block.
class cl_DamagedWallRecord : public cl_AreaCityWalls {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_DamagedWallRecord"; }
  char const* NameOfBaseClass() const override { return "cl_AreaCityWalls"; }
  bool Save(kernel::cl_SerializeStream& stream) override {
    stream << false;
    if (!cl_Area::Save(stream)) return false;
    stream << true << int32_t(0) << int32_t(0) << ms_Blocks;
    stream << 100.0f << 0.0f << 0.0f << 0.0f << 0.0f << 0.0f << uint32_t(1) << int32_t(0);
    stream.WriteLinkID(nullptr);
    return true;
  }
  static inline int32_t ms_Blocks = 1;
};

class CityWalls : public AreaFixture {
 protected:
  void SetUp() override {
    AreaFixture::SetUp();
    cl_AreaCityWalls::ClearCatalogue();
    WriteLocators(
        "buildings/citywallsystem/Wall4",
        {{"Walledge1", {0, 0, 0}}, {"Walledge2", {100, 0, 0}}, {"Walledge3", {400, 0, 0}}});
    WriteLocators(
        "buildings/citywallsystem/wall3",
        {{"Walledge1", {0, 0, 0}}, {"Walledge2", {100, 0, 0}}, {"Walledge3", {300, 0, 0}}});
    WriteLocators(
        "buildings/citywallsystem/Gate3",
        {{"Walledge1", {0, 0, 0}}, {"Walledge2", {100, 0, 0}}, {"Walledge3", {290, 0, 0}}});
    WriteLocators("buildings/citywallsystem/Edge1", {{"Walledge1", {0, 0, 0}}});
    WriteLocators("buildings/citywallsystem/EDGE2", {{"Walledge1", {0, 0, 0}}});
    WriteLocators("buildings/citywallsystem/WallWithoutLocators", {{"Walledge1", {0, 0, 0}}});
    WriteLocators(
        "buildings/other/Wall9",
        {{"Walledge1", {0, 0, 0}}, {"Walledge2", {100, 0, 0}}, {"Walledge3", {900, 0, 0}}});
    for (char const* model : {"Wall4", "Gate3", "Edge1", "EDGE2"})
      WriteData(std::string("buildings/citywallsystem/") + model + ".model.json",
                R"({"bounds": {"min": [0, 0, -20], "max": [100, 300, 20]}})");
    MakeDatabase(kWallSql);
  }
  void TearDown() override {
    cl_AreaCityWalls::ClearCatalogue();
    AreaFixture::TearDown();
  }

  // An open wall of the points, its blocks cut and its wall built by the first Update.
  cl_WallProbe* Wall(std::vector<cl_Vector3> const& points, bool closed = false) {
    cl_WallProbe* wall = MakeArea<cl_WallProbe>(points);
    wall->SetClosed(closed);
    wall->MakeMarkers();
    EXPECT_TRUE(wall->Update());
    return wall;
  }
  static std::vector<cl_SimDecorator*> Named(cl_AreaCityWalls const& wall, char const* name) {
    std::vector<cl_SimDecorator*> found;
    for (auto const& object : wall.GetWalls())
      if (object && object->GetName() && std::string(object->GetName()) == name)
        found.push_back(object);
    return found;
  }
  static std::vector<record::st_Call> CallsOf(record::en_Call kind) {
    std::vector<record::st_Call> calls;
    for (record::st_Call const& call : record::Calls())
      if (call.m_Kind == kind) calls.push_back(call);
    return calls;
  }
};

TEST_F(CityWalls, CatalogueTakesTheCityWallModelsByTheirNames) {
  services::cl_LogCapture log;
  int const before = m_spWorld->GetNextObjectID();
  cl_WallProbe::TryLoadWallsAndEdges(true);
  EXPECT_EQ(m_spWorld->GetNextObjectID(), before + 1);  // loading it made no world object
  ASSERT_EQ(cl_AreaCityWalls::m_WallTypesVector.size(),
            2u);  // no locators, another folder, outside: none
  EXPECT_EQ(cl_AreaCityWalls::m_WallTypesVector[0].blocks, 4);
  EXPECT_EQ(cl_AreaCityWalls::m_WallTypesVector[0].decoratorID, 0);
  EXPECT_EQ(cl_AreaCityWalls::m_WallTypesVector[1].blocks, 3);
  EXPECT_EQ(cl_AreaCityWalls::m_WallTypesVector[1].decoratorID,
            5);  // the first "Decorators" row of it
  EXPECT_EQ(cl_AreaCityWalls::m_WallTypesVector[1].heading, cl_Vector3(100, 0, 0));
  ASSERT_EQ(cl_AreaCityWalls::m_GateTypesVector.size(), 1u);
  EXPECT_EQ(cl_AreaCityWalls::m_GateTypesVector[0].blocks, 3);  // 290 units round to 3 blocks
  EXPECT_EQ(cl_AreaCityWalls::m_fLongestGate, 300.0f);
  EXPECT_EQ(cl_AreaCityWalls::m_EdgeTypesVector.size(), 2u);
  EXPECT_EQ(cl_AreaCityWalls::m_WallTypesVector[0].properties->GetValueInt("Model"), 20);
  bool refused = false;
  for (auto const& line : log.GetRecords())
    refused |= line.m_Text.find("wall/../../Outside") != std::string::npos;
  EXPECT_TRUE(refused);

  cl_AreaCityWalls::m_GateTypesVector.clear();
  cl_WallProbe::TryLoadWallsAndEdges(false);  // a filled catalogue stays as it is
  EXPECT_TRUE(cl_AreaCityWalls::m_GateTypesVector.empty());
}

TEST_F(CityWalls, StraightRunsTakeTheLongestPiecesAndPostsStandAtTurnsAndEnds) {
  cl_WallProbe* wall = Wall({{0, 0, 0}, {1000, 0, 0}, {1000, 0, 1000}});
  ASSERT_EQ(wall->GetSideBlocks().size(), 20u);  // an open wall: no side into point 0
  EXPECT_FALSE(wall->IsRebuildPending());
  std::vector<cl_SimDecorator*> const pieces = Named(*wall, "Wall");
  ASSERT_EQ(pieces.size(), 4u);  // blocks 0 and 4, 10 and 14; 8, 9, 18 and 19 stay empty
  std::vector<st_SideBlock> const& blocks = wall->GetSideBlocks();
  for (int b : {0, 3}) EXPECT_EQ(blocks[b].occupant.Get(), blocks[0].occupant.Get());
  for (int b : {4, 7}) EXPECT_EQ(blocks[b].occupant.Get(), blocks[4].occupant.Get());
  EXPECT_NE(blocks[0].occupant.Get(), blocks[4].occupant.Get());
  for (int b : {8, 9, 18, 19}) EXPECT_EQ(blocks[b].occupant.Get(), nullptr) << b;
  std::vector<cl_Vector3> positions;
  for (cl_SimDecorator* piece : pieces) positions.push_back(piece->GetPosition());
  EXPECT_NE(std::find(positions.begin(), positions.end(), cl_Vector3(0, 0, 0)), positions.end());
  EXPECT_NE(std::find(positions.begin(), positions.end(), cl_Vector3(400, 0, 0)), positions.end());

  std::vector<cl_Vector3> posts;
  for (cl_SimDecorator* post : Named(*wall, "WallEdge")) posts.push_back(post->GetPosition());
  std::sort(posts.begin(), posts.end(),
            [](cl_Vector3 a, cl_Vector3 b) { return a.x != b.x ? a.x < b.x : a.z < b.z; });
  EXPECT_EQ(posts, (std::vector<cl_Vector3>{{0, 0, 0}, {1000, 0, 0}, {1000, 0, 900}}));
}

TEST_F(CityWalls, GateSidesTakeGatePiecesAndTerrainPiecesBecomeDecorationInstances) {
  cl_WallProbe* wall = MakeArea<cl_WallProbe>({{0, 0, 0}, {1000, 0, 0}, {1000, 0, 1000}});
  wall->MakeMarkers();
  wall->SetEdgeType(2, 2);  // the side ending at point 2 is a gate side
  record::ClearCalls();
  ASSERT_TRUE(wall->Update());
  std::vector<st_SideBlock> const& blocks = wall->GetSideBlocks();
  for (int b : {10, 13, 16}) {
    auto* piece = yarvo::DynamicCast<cl_SimDecorator>(blocks[b].occupant.Get());
    ASSERT_NE(piece, nullptr) << b;
    EXPECT_EQ(piece->GetValueInt("Model"), 22);
  }
  EXPECT_EQ(blocks[19].occupant.Get(), nullptr);

  // A side of 700 along x: a 4-block piece, then the 3-block one as a terrain decoration. Its span
  // is the last of an open wall: it ends at the area's last point, where the turned piece hangs.
  cl_WallProbe* shortWall = MakeArea<cl_WallProbe>({{0, 0, 0}, {700, 0, 0}});
  shortWall->MakeMarkers();
  record::ClearCalls();
  ASSERT_TRUE(shortWall->Update());
  std::vector<record::st_Call> const added = CallsOf(record::EN_CALL_ADD_DECORATION_INSTANCE);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].m_Args[0], 700.0);  // x
  EXPECT_EQ(added[0].m_Args[5], 5.0);    // the decorator
  EXPECT_EQ(added[0].m_Args[6], 1.0);    // scale
  ASSERT_EQ(shortWall->GetWallPoints().size(), 1u);
  for (int b : {4, 5, 6})
    EXPECT_EQ(shortWall->GetSideBlocks()[b].wallPoint, shortWall->GetWallPoints()[0].get());

  // Removing takes both kinds away: the world objects and the terrain's instances.
  record::ClearCalls();
  shortWall->RemoveWalls();
  EXPECT_TRUE(shortWall->GetWalls().empty());
  EXPECT_TRUE(shortWall->GetWallPoints().empty());
  EXPECT_EQ(shortWall->GetSideBlocks()[4].wallPoint, nullptr);
  std::vector<record::st_Call> const removed = CallsOf(record::EN_CALL_REMOVE_DECORATION_INSTANCES);
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed[0].m_Args[2], 5.0);  // radius
  EXPECT_EQ(removed[0].m_Args[6], 1.0);  // the instance went
  EXPECT_TRUE(shortWall->IsRebuildPending());
}

TEST_F(CityWalls, MovedCornerSnapsToWholeBlocksAndGateLengths) {
  cl_WallProbe::TryLoadWallsAndEdges(true);
  // A gate side meeting a wall side measures the one gate piece, whatever its dragged length.
  for (float dragged : {450.0f, 120.0f, 800.0f}) {
    cl_WallProbe* square =
        MakeArea<cl_WallProbe>({{0, 0, 0}, {1000, 0, 0}, {1000, 0, 1000}, {0, 0, 1000}});
    square->SetClosed(true);
    square->MakeMarkers();
    square->SetEdgeType(1, 2);
    square->Points()[1] = {dragged, 0, 0};
    square->ReadjustAreaEdge(1);
    EXPECT_NEAR(square->GetPoints()[1].Scalar(), 300.0f, 0.01f) << dragged;
  }
  // Two gate sides keep their lengths.
  cl_WallProbe* gates =
      MakeArea<cl_WallProbe>({{0, 0, 0}, {250, 0, 250}, {500, 0, 0}, {250, 0, -400}});
  gates->SetClosed(true);
  gates->MakeMarkers();
  gates->SetEdgeType(1, 2);
  gates->SetEdgeType(2, 2);
  gates->ReadjustAreaEdge(1);
  EXPECT_NEAR(gates->GetPoints()[1].Scalar(), 300.0f, 0.01f);
  EXPECT_NEAR((gates->GetPoints()[1] - cl_Vector3(500, 0, 0)).Scalar(), 300.0f, 0.01f);
  // A drag under 50 units counts as a whole block; a lone point stays.
  cl_WallProbe* pair = MakeArea<cl_WallProbe>({{0, 0, 0}, {30, 0, 0}});
  pair->ReadjustAreaEdge(1);
  EXPECT_NEAR((pair->GetPoints()[1] - cl_Vector3(100, 0, 0)).Scalar(), 0.0f, 0.01f);
  cl_WallProbe* folded = MakeArea<cl_WallProbe>({{0, 0, 0}, {130, 0, 0}, {0, 0, 0}});
  folded->ReadjustAreaEdge(1);
  EXPECT_NEAR((folded->GetPoints()[1] - cl_Vector3(100, 0, 0)).Scalar(), 0.0f, 0.01f);
  cl_WallProbe* lone = MakeArea<cl_WallProbe>({{5, 0, 5}});
  lone->ReadjustAreaEdge(0);
  EXPECT_EQ(lone->GetPoints()[0], cl_Vector3(5, 0, 5));
}

TEST_F(CityWalls, ShowingClosingAndShowingTheWall) {
  cl_WallProbe* wall = Wall({{0, 0, 0}, {1000, 0, 0}, {1000, 0, 1000}, {0, 0, 1000}});
  size_t const built = wall->GetWalls().size();
  ASSERT_GT(built, 0u);
  wall->CloseWall(false);  // already open: nothing
  wall->ShowWall(true);    // already shown: nothing
  EXPECT_EQ(wall->GetWalls().size(), built);

  wall->Show();
  for (auto const& edge : wall->GetEdges()) {
    EXPECT_EQ(edge->GetValueInt("AreaEdgeType"), 1);
    EXPECT_EQ(edge->GetScale(), 2.5f);
  }
  // Closing snaps point 0 and redraws: every side ends at a shown marker, so all are grey.
  wall->Points()[0] = {0, 0, 37};
  wall->GetEdges()[0]->SetPosition({0, 0, 37});
  wall->CloseWall(true);
  EXPECT_NEAR(wall->GetPoints()[0].Scalar(), 0.0f, 0.01f);
  EXPECT_EQ(wall->GetSideVisualisationColor(), cl_Vector3(60, 60, 60));
  ASSERT_FALSE(wall->GetSideVisualisation().empty());
  EXPECT_TRUE(wall->GetWalls().empty());  // removed; the next Update builds the wall again
  EXPECT_TRUE(wall->IsRebuildPending());
  wall->Update();  // the marker follows the snapped point
  wall->Update();
  ASSERT_FALSE(wall->GetWalls().empty());

  cl_SimDecorator* piece = Named(*wall, "Wall").front();
  ASSERT_NE(piece->GetDecoratorObject(), nullptr);
  wall->ShowWall(false);
  EXPECT_FALSE(wall->IsWallVisible());
  EXPECT_EQ(piece->GetDecoratorObject()->GetScene(), nullptr);
  wall->ShowWall(true);
  EXPECT_EQ(piece->GetDecoratorObject(), nullptr);
  // The next step builds it again.
  wall->Update();
  ASSERT_NE(piece->GetDecoratorObject(), nullptr);
  EXPECT_EQ(piece->GetDecoratorObject()->GetScene(), m_spScene.Get());
}

TEST_F(CityWalls, ExportHandsTheWallToTheDecoratorAndKeepsItForGood) {
  using puncherdouble::cl_TerrainCollisionPuncher;
  cl_WallProbe* wall = Wall({{0, 0, 0}, {1000, 0, 0}, {1000, 0, 1000}});
  cl_TerrainCollisionPuncher::Calls().clear();
  wall->PrepareForExport(m_spWorld, nullptr);
  EXPECT_FALSE(wall->IsExported());
  EXPECT_EQ(wall->GetEdges().size(), 3u);
  EXPECT_TRUE(cl_TerrainCollisionPuncher::Calls().empty());

  cl_SmartPointer<cl_TerrainDecorator> decorator = new cl_TerrainDecorator();
  size_t const objects = wall->GetWalls().size();
  wall->PrepareForExport(m_spWorld, decorator);
  EXPECT_TRUE(wall->IsExported());
  // Each piece is cut into the path grid as wall ground, turned a half turn past its run.
  std::vector<puncherdouble::st_Punch> const& punches = cl_TerrainCollisionPuncher::Calls();
  ASSERT_EQ(punches.size(), objects);
  for (size_t i = 0; i < objects; ++i) {
    cl_SimDecorator const& piece = *wall->GetWalls()[i];
    EXPECT_EQ(punches[i].m_Params, (st_PunchParams{-1, -1, 12, 11, 128, 4, true})) << i;
    EXPECT_EQ(punches[i].m_Flag, 0) << i;
    EXPECT_FALSE(punches[i].m_bCircle) << i;
    EXPECT_EQ(punches[i].m_Position, piece.GetPosition()) << i;
    EXPECT_EQ(punches[i].m_Model, std::string(piece.GetFilename().GetBuffer())) << i;
  }
  // The punch turns a piece by 450 degrees less the heading of its run: pieces along the first
  // side (+x) come to 270, those along the second (+z) and the posts to 360.
  std::vector<float> turned;
  for (puncherdouble::st_Punch const& punch : punches) turned.push_back(punch.m_Rotation.y);
  EXPECT_EQ(turned, (std::vector<float>{360, 360, 270, 270, 360, 360, 360}));
  ASSERT_EQ(static_cast<size_t>(decorator->GetElementCount()), objects);
  EXPECT_EQ(decorator->GetElement(0).m_ModelID, wall->GetWalls()[0]->GetValueInt("Model"));
  EXPECT_EQ(decorator->GetElement(0).m_Position, wall->GetWalls()[0]->GetPosition());
  EXPECT_TRUE(decorator->GetElement(0).m_Transform == wall->GetWalls()[0]->GetRotMatrix());
  EXPECT_FALSE(decorator->GetElement(0).m_bExported);
  EXPECT_TRUE(wall->GetEdges().empty());
  EXPECT_TRUE(wall->GetPoints().empty());
  EXPECT_TRUE(wall->GetSideBlocks().empty());
  EXPECT_EQ(wall->GetWalls().size(), objects);

  t_Bytes const first = recordtest::Savegame(*wall);
  cl_SmartPointer<cl_AreaCityWalls> loaded = recordtest::LoadedFrom<cl_AreaCityWalls>(first);
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->IsExported());
  EXPECT_EQ(loaded->GetWalls().size(), objects);
  EXPECT_TRUE(loaded->GetSideBlocks().empty());
  EXPECT_EQ(recordtest::Savegame(*loaded), first);
  loaded->SetWorld(m_spWorld);
  EXPECT_FALSE(loaded->Update());
  EXPECT_EQ(loaded->GetWalls().size(), objects);
}

TEST_F(CityWalls, RecordRoundTripsAndALoadedWallStandsAsSavedThroughItsFirstUpdate) {
  cl_WallProbe* wall = Wall({{0, 0, 0}, {700, 0, 0}, {700, 0, 700}});
  ASSERT_FALSE(wall->GetWallPoints().empty());
  t_Bytes const first = recordtest::Savegame(*wall);
  cl_SmartPointer<cl_AreaCityWalls> loaded = recordtest::LoadedFrom<cl_AreaCityWalls>(first);
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(loaded->IsExported());
  EXPECT_EQ(loaded->GetWalls().size(), wall->GetWalls().size());
  ASSERT_EQ(loaded->GetSideBlocks().size(), wall->GetSideBlocks().size());
  for (int b : {4, 11}) {
    ASSERT_NE(loaded->GetSideBlocks()[b].wallPoint, nullptr) << b;
    EXPECT_EQ(loaded->GetSideBlocks()[b].wallPoint->value, 5);
  }
  EXPECT_NE(loaded->GetSideBlocks()[4].wallPoint, loaded->GetSideBlocks()[11].wallPoint);
  EXPECT_EQ(recordtest::Savegame(*loaded), first);

  // The first Update keeps the wall it was saved with: no piece is made or drawn anew, so that a
  // loaded world goes on as the one never saved.
  std::vector<cl_SimDecorator*> before;
  for (auto const& object : loaded->GetWalls()) before.push_back(object);
  int const nextID = m_spWorld->PeekNextObjectID();
  uint64_t const draws = m_spWorld->GetRandom().GetState();
  loaded->SetWorld(m_spWorld);
  EXPECT_FALSE(loaded->Update());
  ASSERT_EQ(loaded->GetWalls().size(), before.size());
  EXPECT_EQ(loaded->GetWalls().front().Get(), before.front());
  EXPECT_EQ(loaded->GetWallPoints().size(), 2u);
  EXPECT_EQ(m_spWorld->PeekNextObjectID(), nextID);
  EXPECT_EQ(m_spWorld->GetRandom().GetState(), draws);
  EXPECT_EQ(recordtest::Savegame(*loaded), first);
}

TEST_F(CityWalls, DamagedCountFailsTheLoad) {
  cl_DamagedWallRecord::ms_Blocks = 1;
  cl_SmartPointer<cl_DamagedWallRecord> sound = new cl_DamagedWallRecord();
  cl_SmartPointer<cl_AreaCityWalls> loaded =
      recordtest::LoadedFrom<cl_AreaCityWalls>(recordtest::Savegame(*sound));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->GetSideBlocks().size(), 1u);
  cl_DamagedWallRecord::ms_Blocks = 1000;  // more blocks than bytes
  cl_SmartPointer<cl_DamagedWallRecord> damaged = new cl_DamagedWallRecord();
  EXPECT_FALSE(recordtest::LoadedFrom<cl_AreaCityWalls>(recordtest::Savegame(*damaged)));
}

// The sample world's wall system, with the locators of its built data pack.
TEST_F(CityWalls, SampleDataHoldsTheWallSystem) {
  services::cl_FileSystem::DestroyInstance();
  ASSERT_TRUE(services::cl_FileSystem::GetInstance()->Init(
      ORVELII_DATA_PACK_DIR, (m_Root / "user").c_str(), ORVELII_DATA_PACK_DIR));
  services::cl_Database::DestroyInstance();
  ASSERT_TRUE(services::cl_Database::Create()->Import("db/tables.dbt"));
  cl_WallProbe::TryLoadWallsAndEdges(true);
  std::vector<int> walls;
  for (st_AreaWallInfo const& piece : cl_AreaCityWalls::m_WallTypesVector)
    walls.push_back(piece.blocks);
  EXPECT_EQ(walls, (std::vector<int>{4, 3}));
  ASSERT_EQ(cl_AreaCityWalls::m_GateTypesVector.size(), 1u);
  EXPECT_EQ(cl_AreaCityWalls::m_GateTypesVector[0].blocks, 3);
  EXPECT_EQ(cl_AreaCityWalls::m_EdgeTypesVector.size(), 2u);
  EXPECT_EQ(cl_AreaCityWalls::m_WallTypesVector[0].decoratorID, 0);
  EXPECT_EQ(cl_AreaCityWalls::m_WallTypesVector[1].decoratorID, 570);
}

}  // namespace

YARVO_IMPLEMENT_CLASS(cl_DamagedWallRecord, cl_AreaCityWalls, 0)

}  // namespace areatest
