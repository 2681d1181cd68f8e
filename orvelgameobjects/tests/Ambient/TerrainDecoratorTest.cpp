// The terrain decorator: its grid of cells, the elements shown in the stand-in renderer's outdoor
// scene with their ground shadows, the near search, the removal that gives the path grid its
// ground back, the export, and its record.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "AreaFixture.h"
#include "ObjectWorldFixture.h"
#include "PuncherDouble.h"
#include "RecordStream.h"
#include "WorldSavegame.h"
#include "World3DFixture.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/Terrain3D.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Decoration.h"
#include "orvelgameobjects/Terrain.h"
#include "orvelgameobjects/TerrainDecorator.h"
#include "playcore/PathTerrainTypeMap.h"
#include "services/Log.h"

namespace objtest {
namespace {

using yarvo::drawcore::i_Object3D;
using yarvo::services::cl_Matrix3x4;
using yarvo::services::cl_Vector3;

// Rows by "flags": 0 plain, 1 fades, 2 and 3 belong to their place, 6 has the shown bit yet goes.
constexpr char kDecoratorSql[] = R"(
CREATE TABLE Models (id INTEGER PRIMARY KEY, path TEXT, name TEXT, dynamic INTEGER, flags INTEGER, shadow INTEGER,
  shadowwidth INTEGER, shadowheight INTEGER);
INSERT INTO Models VALUES (30, 'objects/decorations/', 'Haystack', 0, 0, 1, 300, 300);
INSERT INTO Models VALUES (31, 'objects/decorations/', 'Signpost.nif', 0, 1, 0, 0, 0);
INSERT INTO Models VALUES (32, 'objects/decorations/', 'Bush.spt', 0, 0, 2, 200, 200);
INSERT INTO Models VALUES (33, 'objects/decorations/', 'Flag', 1, 2, 0, 0, 0);
INSERT INTO Models VALUES (34, 'objects/decorations/', 'Haystack', 0, 3, 0, 0, 0);
INSERT INTO Models VALUES (35, 'objects/decorations/', 'Signpost', 0, 6, 0, 0, 0);
INSERT INTO Models VALUES (36, 'objects/decorations/', NULL, 0, 0, 0, 0, 0);
INSERT INTO Models VALUES (37, '../', 'Outside', 0, 0, 0, 0, 0);
CREATE TABLE State (id INTEGER PRIMARY KEY, name TEXT, script TEXT);
INSERT INTO State VALUES (0, 'idle', NULL);
)";

// What the grid keeps to itself.
class cl_DecoratorProbe : public cl_TerrainDecorator {
 public:
  using cl_TerrainDecorator::GetModelVector;
  using cl_TerrainDecorator::GetNearCells;
  using cl_TerrainDecorator::WorldToMapX;
  using cl_TerrainDecorator::WorldToMapZ;
};

class TerrainDecorator : public ObjectWorldFixture {
 protected:
  void SetUp() override {
    Open(kDecoratorSql);
    UseDataPackScripts();
    m_World3D = std::make_unique<world3dtest::cl_World3D>();
    m_spScene = areatest::FlatScene(*m_World3D, m_User, 4);
    ASSERT_TRUE(m_spScene && m_spScene->GetTerrain());
    m_spWorld->SetTerrain3D(m_spScene);
    m_spDecorator = new cl_DecoratorProbe();
    m_spDecorator->SetName("TerrainDecorators");
    m_spWorld->AddChild(*m_spDecorator);
    cl_SimDecorator::ms_ShowDecoratorLevel = 256;
    cl_Terrain::ms_ShowShadows = true;
    puncherdouble::cl_TerrainCollisionPuncher::Calls().clear();
  }
  void TearDown() override {
    cl_SimDecorator::ms_ShowDecoratorLevel = 256;
    cl_Terrain::ms_ShowShadows = false;
    m_spDecorator = nullptr;
    m_spWorld->Exit();
    m_spWorld = nullptr;
    m_spScene = nullptr;
    m_World3D.reset();
    ObjectWorldFixture::TearDown();
  }

  void Export(int model, cl_Vector3 const& at) {
    m_spDecorator->ExportElement(model, at, cl_Matrix3x4(), false);
  }
  // Inserted into the grid and shown in the world's scene.
  void InsertAndShow() {
    ASSERT_TRUE(m_spDecorator->InsertElements(m_spWorld));
    EXPECT_FALSE(m_spDecorator->ShowElements(nullptr));
  }
  i_Object3D* Model(int index) const { return m_spDecorator->GetElement(index).m_spModel; }
  std::vector<int> Models() const {
    std::vector<int> models;
    for (int i = 0; i < m_spDecorator->GetElementCount(); ++i)
      models.push_back(m_spDecorator->GetElement(i).m_ModelID);
    return models;
  }
  // The cells a search visits, by the elements' x coordinates (one element a cell).
  std::vector<float> Visited(float x, float z, float r,
                             unsigned max = cl_TerrainDecorator::kMaxNearCells) {
    yarvo::kernel::cl_Array<st_TerrainDecorator*>* cells[cl_TerrainDecorator::kMaxNearCells];
    int const count = m_spDecorator->GetNearCells(x, z, r, cells, max);
    std::vector<float> found;
    for (int c = 0; c < count; ++c)
      found.push_back((*cells[c])[0]->m_Position.x + (*cells[c])[0]->m_Position.z);
    return found;
  }

  std::unique_ptr<world3dtest::cl_World3D> m_World3D;
  cl_SmartPointer<yarvo::drawcore::i_Scene3D> m_spScene;
  cl_SmartPointer<cl_DecoratorProbe> m_spDecorator;
};

TEST_F(TerrainDecorator, ACoordinateLiesInTheCellOfTheNearestWholeNumberOfTenThousands) {
  struct st_Case {
    float m_Coordinate;
    int m_Cell;
  } const cases[] = {{0, 0},
                     {4999, 0},
                     {-4999, 0},
                     {5001, 1},
                     {-5001, -1},
                     {14999, 1},
                     {15001, 2},
                     {-15001, -2},
                     {1.0e30f, 100000000},
                     {-1.0e30f, -100000000}};
  for (st_Case const& c : cases) {
    EXPECT_EQ(cl_DecoratorProbe::WorldToMapX(c.m_Coordinate), c.m_Cell) << c.m_Coordinate;
    EXPECT_EQ(cl_DecoratorProbe::WorldToMapZ(c.m_Coordinate), c.m_Cell) << c.m_Coordinate;
  }
  EXPECT_EQ(cl_DecoratorProbe::WorldToMapX(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST_F(TerrainDecorator, ASearchVisitsHalfACellBeyondItsRadiusZBeforeX) {
  // One element in each of the cells (0, 0), (1, 0), (2, 0), (0, -1) and (-1, 1).
  for (cl_Vector3 const& at :
       {cl_Vector3(0, 0, 0), cl_Vector3(10000, 0, 0), cl_Vector3(20000, 0, 0),
        cl_Vector3(0, 0, -10000), cl_Vector3(-10000, 0, 10000)})
    Export(30, at);
  ASSERT_TRUE(m_spDecorator->InsertElements(m_spWorld));
  // Radius 1 at x 4999: the cells from x 0 to 1 and z -1 to 1, the lowest z first.
  EXPECT_EQ(Visited(4999, 0, 1), (std::vector<float>{-10000, 0, 10000}));
  EXPECT_EQ(Visited(-4999, 4999, 1), (std::vector<float>{0, 0}));  // (0, 0), then (-1, 1)
  EXPECT_EQ(Visited(4999, 0, 1, 2), (std::vector<float>{-10000, 0}));
  // A radius far wider than the grid finds the same cells in the same order.
  EXPECT_EQ(Visited(0, 0, 1.0e9f), (std::vector<float>{-10000, 0, 10000, 20000, 0}));
  EXPECT_EQ(m_spDecorator->GetModelVector(3, 0), nullptr);
}

TEST_F(TerrainDecorator, ShownElementsStandInTheSceneWithTheirShadows) {
  cl_Matrix3x4 turn;
  turn.RotateY(90.0f);
  m_spDecorator->ExportElement(30, {100, 0, 100}, turn, true);
  Export(32, {200, 0, 100});
  Export(33, {300, 0, 100});
  Export(31, {400, 0, 100});
  InsertAndShow();
  i_Object3D* haystack = Model(0);
  ASSERT_NE(haystack, nullptr);
  EXPECT_EQ(haystack->GetScene(), m_spScene.Get());
  EXPECT_EQ(std::string(haystack->GetModelName()), "objects/decorations/Haystack.nif");
  EXPECT_EQ(haystack->GetValueInt("Model"), 30);
  cl_Vector3 at;
  haystack->GetPosition(at);
  EXPECT_EQ(at, cl_Vector3(100, 0, 100));
  cl_Matrix3x4 shown;
  haystack->GetRotationMatrix(shown);
  EXPECT_TRUE(shown == turn);
  EXPECT_TRUE(m_spDecorator->GetElement(0).m_bExported);
  ASSERT_NE(Model(1), nullptr);
  EXPECT_EQ(std::string(Model(1)->GetModelName()), "objects/decorations/Bush.spt");
  ASSERT_NE(Model(2), nullptr);
  // Rows with a shadow get one of their kind less one; the others none.
  int const shadow = m_spDecorator->GetElement(0).m_Shadow;
  EXPECT_GT(shadow, 0);
  EXPECT_GT(m_spDecorator->GetElement(1).m_Shadow, 0);
  EXPECT_NE(m_spDecorator->GetElement(1).m_Shadow, shadow);
  EXPECT_EQ(m_spDecorator->GetElement(2).m_Shadow, 0);
  EXPECT_TRUE(m_spScene->GetTerrain()->MoveBlobShadow(shadow, {100, 0, 100}));
  // Showing again keeps what stands.
  m_spDecorator->ShowElements(m_spWorld);
  EXPECT_EQ(Model(0), haystack);
  EXPECT_EQ(m_spDecorator->GetElement(0).m_Shadow, shadow);
  // Exported after the elements are shown: at once in its cell and in the scene. Without the
  // terrain's shadows, no shadow.
  cl_Terrain::ms_ShowShadows = false;
  Export(30, {500, 0, 100});
  ASSERT_NE(Model(4), nullptr);
  EXPECT_EQ(m_spDecorator->GetElement(4).m_Shadow, 0);
  i_Object3D* near[8] = {};
  EXPECT_EQ(m_spDecorator->GetNearElements(m_spWorld, {500, 0, 100}, 50, near, 8), 1u);
  EXPECT_EQ(near[0], Model(4));
}

TEST_F(TerrainDecorator, AtDecoratorLevelZeroOnlyModelsWithFlagBitTwoShow) {
  for (int model : {30, 31, 33, 34, 35}) Export(model, {100, 0, 100});
  cl_SimDecorator::ms_ShowDecoratorLevel = 0;
  InsertAndShow();
  std::vector<bool> shown;
  for (int i = 0; i < 5; ++i) shown.push_back(Model(i) != nullptr);
  EXPECT_EQ(shown, (std::vector<bool>{false, false, true, true, true}));  // flags 0, 1, 2, 3, 6
}

TEST_F(TerrainDecorator, AMissingRowOrFileIsLoggedAndShowsNothing) {
  Export(36, {100, 0, 100});
  Export(99, {100, 0, 100});
  Export(37, {100, 0, 100});
  ASSERT_TRUE(m_spDecorator->InsertElements(m_spWorld));
  yarvo::services::cl_LogCapture log;
  yarvo::services::cl_LogSystem::GetInstance()->Attach(&log);
  m_spDecorator->ShowElements(m_spWorld);
  yarvo::services::cl_LogSystem::GetInstance()->Detach(&log);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Model(i), nullptr) << i;
  EXPECT_TRUE(log.Contains(yarvo::services::EN_LOG_LEVEL_ERROR,
                           "@TerrainDecorators: Model 36 existiert nicht in der db"));
  EXPECT_TRUE(log.Contains(yarvo::services::EN_LOG_LEVEL_ERROR,
                           "@TerrainDecorators: Model 99 existiert nicht in der db"));
  EXPECT_TRUE(log.Contains(yarvo::services::EN_LOG_LEVEL_ERROR, "leaves the data folder"));
}

TEST_F(TerrainDecorator, RemovingNearElementsKeepsFlagsTwoAndThreeAndGivesTheGroundBack) {
  // In the square of half-side 200 round (1000, 1000): a haystack, a tree, a flag (2), a
  // haystack of flags 3 and a signpost of flags 6; on its edge and beyond it two haystacks.
  for (auto [model, x] : {std::pair{30, 900.0f},
                          {32, 1000.0f},
                          {33, 1050.0f},
                          {34, 1100.0f},
                          {35, 1199.0f},
                          {30, 1200.0f},
                          {30, 5200.0f}})
    Export(model, {x, 0, 1000});
  InsertAndShow();
  cl_SmartPointer<i_Object3D> haystack = Model(0);
  int const shadow = m_spDecorator->GetElement(0).m_Shadow;
  ASSERT_TRUE(haystack && shadow > 0);
  EXPECT_TRUE(m_spDecorator->RemoveNearElements(m_spWorld, {1000, 0, 1000}, 200));
  EXPECT_EQ(Models(), (std::vector<int>{33, 34, 30, 30}));
  EXPECT_EQ(haystack->GetScene(), nullptr);
  EXPECT_FALSE(m_spScene->GetTerrain()->RemoveBlobShadow(shadow));
  // The ground under each removed element is restored as under a removed building: the tree by
  // a circle, the others by the collision map of their model, unturned.
  std::vector<puncherdouble::st_Punch> const& punches =
      puncherdouble::cl_TerrainCollisionPuncher::Calls();
  ASSERT_EQ(punches.size(), 3u);
  yarvo::orvelgameobjects::st_PunchParams const restore{-1, -1, 4, 5, 128, 4, false};
  for (puncherdouble::st_Punch const& punch : punches) {
    EXPECT_EQ(punch.m_Params, restore);
    EXPECT_EQ(punch.m_Flag, 0);
    EXPECT_EQ(punch.m_Rotation, cl_Vector3());
  }
  EXPECT_FALSE(punches[0].m_bCircle);
  EXPECT_EQ(punches[0].m_Model, "objects/decorations/Haystack");
  EXPECT_EQ(punches[0].m_Position, cl_Vector3(900, 0, 1000));
  EXPECT_TRUE(punches[1].m_bCircle);
  EXPECT_EQ(punches[1].m_fRadius, 2.0f);
  EXPECT_EQ(punches[1].m_Position, cl_Vector3(1000, 0, 1000));
  EXPECT_EQ(punches[2].m_Model, "objects/decorations/Signpost");
  // What stays is still found through its cells.
  i_Object3D* near[8] = {};
  EXPECT_EQ(m_spDecorator->GetNearElements(m_spWorld, {1000, 0, 1000}, 300, near, 8), 3u);
  EXPECT_EQ(m_spDecorator->GetNearElements(m_spWorld, {5200, 0, 1000}, 10, near, 8), 1u);
  EXPECT_EQ(near[0], Model(3));
  // Without the database nothing is removed.
  DropDatabase();
  EXPECT_FALSE(m_spDecorator->RemoveNearElements(m_spWorld, {1000, 0, 1000}, 1000));
  EXPECT_EQ(m_spDecorator->GetElementCount(), 4);
}

TEST_F(TerrainDecorator, TheNearSearchGivesShownModelsStrictlyWithinItsSquareUpToItsMaximum) {
  for (int i = 0; i < 20; ++i) Export(30, {static_cast<float>(100 * i), 0, 0});
  Export(36, {0, 0, 0});  // never shown
  i_Object3D* near[32] = {};
  ASSERT_TRUE(m_spDecorator->InsertElements(m_spWorld));
  EXPECT_EQ(m_spDecorator->GetNearElements(m_spWorld, {0, 0, 0}, 5000, near, 32),
            0u);  // nothing shown yet
  m_spDecorator->ShowElements(m_spWorld);
  EXPECT_EQ(m_spDecorator->GetNearElements(m_spWorld, {0, 0, 0}, 5000, near, 5), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(near[i], Model(i)) << i;
  EXPECT_EQ(m_spDecorator->GetNearElements(m_spWorld, {0, 0, 0}, 300, near, 32),
            3u);  // 300 itself is out
  EXPECT_EQ(m_spDecorator->GetNearElements(m_spWorld, {0, 0, 0}, 5000, near, 32), 20u);
  EXPECT_EQ(m_spDecorator->GetNearElements(m_spWorld, {0, 0, 0}, 5000, near, 0), 0u);
  // The model's own place counts.
  Model(0)->SetPosition({0, 0, 4000});
  EXPECT_EQ(m_spDecorator->GetNearElements(m_spWorld, {0, 0, 4000}, 10, near, 32), 1u);
}

TEST_F(TerrainDecorator, LifeCycleAnswers) {
  cl_SmartPointer<cl_TerrainDecorator> fresh = new cl_TerrainDecorator();
  EXPECT_FALSE(fresh->Init());  // initialised by construction
  EXPECT_TRUE(fresh->CleanUp());
  EXPECT_FALSE(fresh->CleanUp());
  EXPECT_TRUE(fresh->Init());
  EXPECT_FALSE(fresh->InsertElements(nullptr));
  EXPECT_FALSE(fresh->IsInserted());
  EXPECT_FALSE(fresh->ShowElements(m_spWorld));
  EXPECT_TRUE(fresh->IsShown());
  // Angles: heading, pitch and roll, each the other way round.
  EXPECT_TRUE(fresh->ExportElement(30, {1, 2, 3}, cl_Vector3(0, 90, 0), false));
  cl_Matrix3x4 expected;
  expected.RotateY(-90.0f);
  EXPECT_TRUE(fresh->GetElement(0).m_Transform == expected);
  EXPECT_EQ(fresh->GetElement(0).m_Shadow, 0);
  EXPECT_EQ(fresh->GetElement(0).m_spModel, nullptr);  // no world to show it in
}

TEST_F(TerrainDecorator, TheWorldSavesItsElementsAndTheLoadedDecoratorKnowsItsWorld) {
  cl_Matrix3x4 turn;
  turn.RotateY(30.0f);
  m_spDecorator->ExportElement(30, {100, 5, 200}, turn, true);
  Export(32, {-20000, 0, 7});
  InsertAndShow();
  std::vector<unsigned char> const first = worldsave::SaveWorld(*m_spWorld);
  bool ok = false;
  cl_SmartPointer<yarvo::playcore::cl_SimWorld> loaded = worldsave::LoadWorld(first, &ok);
  ASSERT_TRUE(ok && loaded);
  auto* decorator = yarvo::DynamicCast<cl_TerrainDecorator>(loaded->FindChild("TerrainDecorators"));
  ASSERT_NE(decorator, nullptr);
  EXPECT_EQ(decorator->GetWorld(), loaded.Get());
  ASSERT_EQ(decorator->GetElementCount(), 2);
  st_TerrainDecorator const& element = decorator->GetElement(0);
  EXPECT_EQ(element.m_ModelID, 30);
  EXPECT_EQ(element.m_Position, cl_Vector3(100, 5, 200));
  EXPECT_TRUE(element.m_Transform == turn);
  EXPECT_TRUE(element.m_bExported);
  EXPECT_EQ(element.m_Shadow, 0);
  EXPECT_EQ(element.m_spModel, nullptr);
  EXPECT_FALSE(decorator->IsInserted());
  EXPECT_EQ(worldsave::SaveWorld(*loaded), first);
  loaded->Exit();
}

TEST_F(TerrainDecorator, AVersionOneRecordHasNoWorldAndADamagedCountLoadsNothing) {
  Export(30, {100, 5, 200});
  Export(31, {300, 0, 0});
  // The record as a record read alone is written: without member tables.
  recordtest::t_Bytes const record = recordtest::Written([&](auto& stream) {
    stream.SetSerializeFlags(0);
    m_spDecorator->Save(stream);
  });
  // Version 1 ended with the elements: the same bytes without the world's link.
  recordtest::t_Bytes const older(record.begin(), record.end() - 4);
  unsigned const version = cl_TerrainDecorator::m_cs.m_ClassVersion;
  cl_TerrainDecorator::m_cs.m_ClassVersion = 1;
  cl_SmartPointer<cl_TerrainDecorator> old = new cl_TerrainDecorator();
  bool const read = recordtest::ReadFrom(older, [&](auto& stream) { return old->Load(stream); });
  cl_TerrainDecorator::m_cs.m_ClassVersion = version;
  ASSERT_TRUE(read);
  ASSERT_EQ(old->GetElementCount(), 2);
  EXPECT_EQ(old->GetElement(1).m_Position, cl_Vector3(300, 0, 0));
  EXPECT_EQ(old->GetWorld(), nullptr);
  // The same bytes read as version 2 lack the link: nothing is taken.
  cl_SmartPointer<cl_TerrainDecorator> cut = new cl_TerrainDecorator();
  EXPECT_FALSE(recordtest::ReadFrom(older, [&](auto& stream) { return cut->Load(stream); }));
  EXPECT_EQ(cut->GetElementCount(), 0);
  // A count beyond the bytes left, or below zero, fails before anything is read.
  // The count stands before the two elements (65 bytes each) and the link.
  size_t const countAt = record.size() - 4 - 2 * 65 - 4;
  for (int32_t count : {3, -1, 0x7FFFFFFF}) {
    recordtest::t_Bytes damaged = record;
    std::memcpy(damaged.data() + countAt, &count, 4);
    cl_SmartPointer<cl_TerrainDecorator> target = new cl_TerrainDecorator();
    EXPECT_FALSE(recordtest::ReadFrom(damaged, [&](auto& stream) { return target->Load(stream); }))
        << count;
    EXPECT_EQ(target->GetElementCount(), 0) << count;
  }
}

}  // namespace
}  // namespace objtest
