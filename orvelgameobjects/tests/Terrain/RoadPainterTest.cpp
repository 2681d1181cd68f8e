// The road painter on a synthetic grid of 100-unit cells: which cells a road takes and how it
// marks them, when nothing is painted, the order of its random picks, and the same road in two
// worlds of one seed. The world's scenario node closes the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "BuildingFixture.h"
#include "WorldSavegame.h"
#include "drawcore/Scene3D.h"
#include "drawcore/Terrain3D.h"
#include "drawcore/World3D.h"
#include "orvelgameobjects/Area.h"
#include "orvelgameobjects/AreaBuildings.h"
#include "orvelgameobjects/RoadPainter.h"
#include "orvelgameobjects/Scenario.h"
#include "playcore/PathFinder.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/PathTerrainTypeMap.h"
#include "playcore/PathTerrainTypePreferencePattern.h"
#include "renderer/Testing.h"
#include "services/MemStream.h"

namespace roadtest {
namespace {

using namespace buildingtest;
using Cell = cl_PathPatternPainter::Cell;
namespace record = yarvo::platform::renderer::testing;

// Prototypes without a model (the access point is the building's position), one per level.
constexpr int kLevel1 = 5901, kLevel2 = 5902, kLevel3 = 5903, kLevel4 = 5904;
constexpr char kLevelSql[] = R"(
INSERT INTO Buildings VALUES (5901, 'Road1', 1, 1, 1, 0, 0, 0, 0, 500, 100, 1, 10, 1, NULL);
INSERT INTO Buildings VALUES (5902, 'Road2', 1, 1, 2, 0, 0, 0, 0, 500, 100, 1, 10, 1, NULL);
INSERT INTO Buildings VALUES (5903, 'Road3', 1, 1, 3, 0, 0, 0, 0, 500, 100, 1, 10, 1, NULL);
INSERT INTO Buildings VALUES (5904, 'Road4', 1, 1, 4, 0, 0, 0, 0, 500, 100, 1, 10, 1, NULL);
)";

constexpr int kCells = 96;          // cells a side
constexpr int kGround = 1;          // the ground material of every cell at first
constexpr unsigned char kOpen = 5;  // the terrain type of every cell at first
constexpr int kBlocked = 7;         // a material above 5: no search node

// The core cells of a stamp centred at `c`.
std::set<std::pair<int, int>> CoreOf(Cell c) {
  return {{c.x - 1, c.z}, {c.x, c.z}, {c.x, c.z + 1}};
}

class RoadPainterTest : public BuildingFixture {
 protected:
  std::string MoreSql() const override { return kLevelSql; }

  void SetUp() override {
    BuildingFixture::SetUp();
    StartRenderer();
    m_spWorld3D = m_pRenderer->CreateWorld(nullptr);
    std::vector<unsigned char> const flat(static_cast<size_t>((kCells + 1) * (kCells + 1)), 0);
    std::vector<unsigned char> const bytes =
        playcore::cl_PathTerrainTypeMap::EncodeTypeBitmap(kCells + 1, kCells + 1, flat);
    std::filesystem::create_directories(m_Root / "data" / "textures");
    std::ofstream(m_Root / "data" / "textures" / "roadhigh.bmp", std::ios::binary)
        .write(reinterpret_cast<char const*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    NewScene();
  }
  void TearDown() override {
    m_pGround = nullptr;
    m_spScene = nullptr;
    m_spWorld3D = nullptr;
    BuildingFixture::TearDown();
  }

  // A fresh flat scene of open cells handed to the world, the path finder's terrain map on it
  // and preference pattern 0 (every material 1.0, material 3 rough).
  void NewScene() {
    kernel::cl_PropertyHolder description;
    description.SetValueString("HeightMap", "textures/roadhigh.bmp");
    description.SetValueFloat("QuadSize", 100.0f);
    m_spScene = m_spWorld3D->CreateScene(description, 0, 0);
    ASSERT_TRUE(m_spScene);
    m_pGround = m_spScene->GetTerrain();
    ASSERT_NE(m_pGround, nullptr);
    ASSERT_EQ(m_pGround->GetMaterialMapWidth(), kCells);
    for (int z = 0; z < kCells; ++z)
      for (int x = 0; x < kCells; ++x) {
        m_pGround->SetMaterialAt(x, z, kGround);
        m_pGround->SetTerrainType(x, z, kOpen);
      }
    m_spWorld->SetTerrain3D(m_spScene);
    m_pFinder = yarvo::DynamicCast<playcore::cl_PathFinder>(m_spWorld->GetPathFinder());
    ASSERT_NE(m_pFinder, nullptr);
    m_pFinder->InformAboutTerrain(m_spScene, m_spWorld);
    ASSERT_NE(m_pFinder->CreateTerrainTypeInfo("TERRAIN", m_pTerrain->GetID()), nullptr);
    playcore::cl_PathTerrainTypePreferencePattern* pattern = m_pFinder->GetPrefPattern(0);
    for (unsigned char material = 0; material <= 5; ++material)
      pattern->SetFactor(material, material == 3 ? 4.0f : 1.0f);
    record::ClearCalls();
  }

  // A world of the seed in place of the last one, with its terrain object and a fresh scene.
  void NewWorld(unsigned seed) {
    auto* core = kernel::cl_Core::GetInstance();
    core->UnregisterNode("\\World");
    m_pTerrain = nullptr;
    m_Kept.clear();
    m_spWorld->Exit();
    m_spWorld = new cl_OrvelWorld();
    m_spWorld->SetRenderable(false);
    ASSERT_TRUE(m_spWorld->Init());
    ASSERT_TRUE(core->RegisterNode(*m_spWorld, "\\World"));
    kernel::cl_PropertyHolder terrain;
    terrain.SetValueString("Name", "Terrain");
    m_pTerrain = yarvo::DynamicCast<cl_Terrain>(m_spWorld->CreateNewObject("cl_Terrain", &terrain));
    ASSERT_NE(m_pTerrain, nullptr);
    m_spWorld->SetRandomSeed(seed);
    m_Hud->m_Events.clear();
    NewScene();
  }

  cl_Vector3 At(Cell c) {
    return {m_pGround->MaterialMapToWorldX(c.x), 0.0f, m_pGround->MaterialMapToWorldY(c.z)};
  }
  // A building of the prototype at the cell and the settlement it belongs to at another.
  std::pair<cl_Building*, cl_Settlement*> Pair(int proto, Cell building, Cell settlement) {
    cl_Settlement* town = NewSettlement(At(settlement));
    return {Build(proto, At(building), {0, 0, 0}, town), town};
  }
  unsigned char Type(int x, int z) { return m_pGround->GetTerrainType(x, z); }

  // Every cell's (material, type), row by row.
  std::vector<std::pair<int, int>> Layers() {
    std::vector<std::pair<int, int>> out;
    for (int z = 0; z < kCells; ++z)
      for (int x = 0; x < kCells; ++x) out.emplace_back(m_pGround->GetMaterialAt(x, z), Type(x, z));
    return out;
  }
  // The cells of terrain type `type`.
  std::set<std::pair<int, int>> CellsOfType(int type) {
    std::set<std::pair<int, int>> out;
    for (int z = 0; z < kCells; ++z)
      for (int x = 0; x < kCells; ++x)
        if (Type(x, z) == type) out.insert({x, z});
    return out;
  }
  // The road's HUD events (types 12 to 14), in order.
  std::vector<cl_HUDGameEvent*> RoadEvents() {
    std::vector<cl_HUDGameEvent*> out;
    for (auto const& event : m_Hud->m_Events)
      if (event->m_Type >= cl_HUDGameEvent::EN_TYPE_ROAD_START &&
          event->m_Type <= cl_HUDGameEvent::EN_TYPE_ROAD_CELL)
        out.push_back(event.Get());
    return out;
  }
  // The kinds of the terrain refreshes recorded, in order.
  static std::vector<record::en_Call> Refreshes() {
    std::vector<record::en_Call> out;
    for (record::st_Call const& call : record::Calls())
      if (call.m_Kind == record::EN_CALL_UPDATE_MATERIALS ||
          call.m_Kind == record::EN_CALL_UPDATE_TERRAIN_TYPES)
        out.push_back(call.m_Kind);
    return out;
  }

  cl_SmartPointer<drawcore::i_World3D> m_spWorld3D;
  cl_SmartPointer<drawcore::i_Scene3D> m_spScene;
  drawcore::i_Terrain3D* m_pGround = nullptr;  // the scene holds it
  playcore::cl_PathFinder* m_pFinder = nullptr;
};

TEST_F(RoadPainterTest, ARoadRunsToTheSettlementAndOnlyLowersCells) {
  // An older path (type 1) and a road (type 2, material 9) cross the way: neither is raised.
  for (int z = 0; z < kCells; ++z) {
    m_pGround->SetTerrainType(20, z, 1);
    m_pGround->SetTerrainType(25, z, 2);
    m_pGround->SetMaterialAt(25, z, 4);
  }
  auto [building, town] = Pair(kLevel1, {8, 40}, {60, 44});
  cl_PathPatternPainter painter;
  ASSERT_TRUE(painter.ConnectObjects(building, town));
  EXPECT_EQ(painter.GetStartCell(), (Cell{8, 40}));
  EXPECT_EQ(painter.GetGoalCell(), (Cell{60, 44}));
  EXPECT_EQ(painter.GetSettlement(), town);

  std::set<std::pair<int, int>> painted;
  for (int z = 0; z < kCells; ++z) {
    EXPECT_EQ(Type(20, z), 1);
    EXPECT_EQ(Type(25, z), 2);
    EXPECT_EQ(m_pGround->GetMaterialAt(25, z), 4);
    for (int x = 0; x < kCells; ++x) {
      if (x == 20 || x == 25 || Type(x, z) == kOpen) {
        if (Type(x, z) == kOpen) {
          EXPECT_EQ(m_pGround->GetMaterialAt(x, z), kGround);
        }
        continue;
      }
      painted.insert({x, z});
      int const material = m_pGround->GetMaterialAt(x, z);
      if (Type(x, z) == 2) {
        EXPECT_TRUE(material == 13 || material == 16) << x << "," << z << ": " << material;
      } else {
        EXPECT_EQ(Type(x, z), 3) << x << "," << z;
        EXPECT_TRUE(material == 14 || material == 2) << x << "," << z << ": " << material;
      }
    }
  }
  // The road core is unbroken from the building's side to the goal's.
  for (int x = 8; x <= 58; ++x) {
    if (x == 20 || x == 25) continue;
    bool core = false;
    for (int z = 0; z < kCells; ++z) core = core || Type(x, z) == 2;
    EXPECT_TRUE(core) << "no road core in column " << x;
  }

  // Event 12 first, 13 last, a cell event for every painted cell between.
  std::vector<cl_HUDGameEvent*> const events = RoadEvents();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events.front()->m_Type, cl_HUDGameEvent::EN_TYPE_ROAD_START);
  EXPECT_EQ(events.back()->m_Type, cl_HUDGameEvent::EN_TYPE_ROAD_DONE);
  std::set<std::pair<int, int>> announced;
  for (size_t i = 1; i + 1 < events.size(); ++i) {
    EXPECT_EQ(events[i]->m_Type, cl_HUDGameEvent::EN_TYPE_ROAD_CELL);
    announced.insert({events[i]->m_Value1, events[i]->m_Value2});
  }
  EXPECT_TRUE(std::includes(announced.begin(), announced.end(), painted.begin(), painted.end()));

  // The path's ground refresh and the path finder's (handed to the terrain's type refresh), then
  // the access line's two refreshes.
  using record::EN_CALL_UPDATE_MATERIALS, record::EN_CALL_UPDATE_TERRAIN_TYPES;
  EXPECT_EQ(Refreshes(),
            (std::vector<record::en_Call>{EN_CALL_UPDATE_MATERIALS, EN_CALL_UPDATE_TERRAIN_TYPES,
                                          EN_CALL_UPDATE_MATERIALS, EN_CALL_UPDATE_TERRAIN_TYPES}));
}

// An area of the given kind covering the cells from `a` to `b` (world points).
template <class T>
class cl_SquareArea : public T {
 public:
  void Cover(cl_Vector3 const& a, cl_Vector3 const& b) {
    this->m_Points = {{a.x, 0, a.z}, {b.x, 0, a.z}, {b.x, 0, b.z}, {a.x, 0, b.z}};
  }
};

// Cells inside one of the settlement's building areas get no node; other areas under its
// building areas' node are no building areas and leave their cells alone.
TEST_F(RoadPainterTest, CellsInsideTheSettlementsBuildingAreasHaveNoNode) {
  auto [building, town] = Pair(kLevel1, {8, 40}, {60, 44});
  cl_SmartPointer<kernel::cl_CoreNode> folder;
  if (!town->GetAreaBuildingsNode()) {
    folder = new kernel::cl_CoreNode("BuildAreas");
    town->AddChild(*folder);
  }
  kernel::cl_CoreNode* areas = town->GetAreaBuildingsNode();
  ASSERT_NE(areas, nullptr);
  cl_Vector3 const margin(40, 0, 40);
  cl_SmartPointer<cl_SquareArea<cl_Area>> plain = new cl_SquareArea<cl_Area>();
  plain->Cover(At({30, 70}) - margin, At({32, 72}) + margin);
  cl_SmartPointer<cl_SquareArea<cl_AreaBuildings>> plot = new cl_SquareArea<cl_AreaBuildings>();
  plot->Cover(At({30, 10}) - margin, At({32, 12}) + margin);
  areas->AddChild(*plain);
  areas->AddChild(*plot);

  cl_PathPatternPainter painter;
  ASSERT_TRUE(painter.ConnectObjects(building, town));
  for (Cell const cell : {Cell{30, 10}, Cell{31, 11}, Cell{32, 12}})
    EXPECT_EQ(painter.GetNode(cell), nullptr) << cell.x << "," << cell.z;
  for (Cell const cell : {Cell{29, 11}, Cell{33, 11}, Cell{31, 71}, Cell{30, 70}})
    EXPECT_NE(painter.GetNode(cell), nullptr) << cell.x << "," << cell.z;
  areas->RemoveChild(*plot);
  areas->RemoveChild(*plain);
}

TEST_F(RoadPainterTest, LevelsOneToThreeGetTheSameRoadAndLevelFourNone) {
  std::vector<std::pair<int, int>> first;
  for (int proto : {kLevel1, kLevel2, kLevel3, kLevel4}) {
    SCOPED_TRACE(proto);
    NewWorld(17);
    std::vector<std::pair<int, int>> const before = Layers();
    auto [building, town] = Pair(proto, {10, 10}, {30, 50});
    cl_PathPatternPainter painter;
    bool const painted = painter.ConnectObjects(building, town);
    EXPECT_EQ(painter.GetLevel(), proto - kLevel1);
    if (proto == kLevel4) {
      EXPECT_FALSE(painted);
      EXPECT_EQ(Layers(), before);
      EXPECT_TRUE(RoadEvents().empty());
      continue;
    }
    EXPECT_TRUE(painted);
    EXPECT_NE(Layers(), before);
    if (first.empty()) first = Layers();
    EXPECT_EQ(Layers(), first);
  }
}

TEST_F(RoadPainterTest, NothingIsPaintedWithoutEveryPart) {
  // Made before any settlement: it belongs to none.
  cl_Building* homeless = Build(kLevel1, At({50, 50}));
  auto [building, town] = Pair(kLevel1, {10, 10}, {30, 30});
  std::vector<std::pair<int, int>> const before = Layers();
  struct st_Case {
    char const* what;
    cl_Building* building;
    cl_OrvelObject* target;
  } const cases[] = {
      {"no building", nullptr, town},
      {"no target", building, nullptr},
      {"no settlement on either side", homeless, homeless},
  };
  for (st_Case const& c : cases) {
    cl_PathPatternPainter painter;
    EXPECT_FALSE(painter.ConnectObjects(c.building, c.target)) << c.what;
  }
  m_spWorld->SetTerrain3D(nullptr);
  cl_PathPatternPainter withoutGround;
  EXPECT_FALSE(withoutGround.ConnectObjects(building, town)) << "no terrain";
  m_spWorld->SetTerrain3D(m_spScene);
  EXPECT_EQ(Layers(), before);
  EXPECT_TRUE(RoadEvents().empty());
}

// Every cell blocked but the few that let the stamp fit at one cell `ring` cells east of the
// building, where the settlement stands: found up to ring 76.
TEST_F(RoadPainterTest, AFreeCellIsSoughtWithinSeventySixRings) {
  for (int ring : {76, 77}) {
    SCOPED_TRACE(ring);
    NewWorld(3);
    for (int z = 0; z < kCells; ++z)
      for (int x = 0; x < kCells; ++x) m_pGround->SetMaterialAt(x, z, kBlocked);
    Cell const start{4, 40}, free{4 + ring, 40};
    // The cell and the top row of the stamp above it: no other cell fits.
    m_pGround->SetMaterialAt(free.x, free.z, kGround);
    for (int dx = -2; dx <= 1; ++dx) m_pGround->SetMaterialAt(free.x + dx, free.z - 1, kGround);
    auto [building, town] = Pair(kLevel1, start, free);
    cl_PathPatternPainter painter;
    EXPECT_EQ(painter.ConnectObjects(building, town), ring == 76);
    EXPECT_EQ(CellsOfType(2).empty(), ring != 76);
  }
}

// Start and goal on one node: the path is empty and only the access line is painted; two cells
// apart: the path holds the goal's parent and the start, kept as they are by the smoothing, and
// the goal itself gets no stamp.
TEST_F(RoadPainterTest, ShortPathsStampExactlyTheirPoints) {
  struct st_Case {
    int goalOffset;
    std::vector<Cell> centres;
  } const cases[] = {
      {0, {{20, 20}}},
      {2, {{20, 20}, {21, 20}}},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.goalOffset);
    NewWorld(9);
    auto [building, town] = Pair(kLevel1, {20, 20}, {20 + c.goalOffset, 20});
    cl_PathPatternPainter painter;
    ASSERT_TRUE(painter.ConnectObjects(building, town));
    std::set<std::pair<int, int>> expected;
    for (Cell centre : c.centres) expected.merge(CoreOf(centre));
    EXPECT_EQ(CellsOfType(2), expected);
  }
}

// A dip under the cell west of the goal: the search first reaches the goal over a dearer way and
// ends there, although a neighbour that already has its cost would give the goal a cheaper one
// (taking the goal from the open list first would have found it).
TEST_F(RoadPainterTest, TheSearchStopsWhenTheGoalGetsACost) {
  for (auto [x, z] : {std::pair{23, 30}, {24, 30}, {23, 31}, {24, 31}})
    m_pGround->SetGridHeight(x, z, -20.0f);
  Cell const goal{24, 30};
  auto [building, town] = Pair(kLevel1, {20, 30}, goal);
  cl_PathPatternPainter painter;
  ASSERT_TRUE(painter.ConnectObjects(building, town));
  t_PathPatternNode const* g = painter.FindNode(goal);
  ASSERT_NE(g, nullptr);
  ASSERT_NE(g->parent, nullptr);
  float const cap = 2.0f * m_pFinder->GetPrefPattern(0)->GetFactor(2);
  float cheapest = g->g;
  for (int dz = -1; dz <= 1; ++dz)
    for (int dx = -1; dx <= 1; ++dx) {
      t_PathPatternNode const* n = painter.FindNode({goal.x + dx, goal.z + dz});
      if ((dx == 0 && dz == 0) || !n || n->g == -1.0f) continue;
      float const step = dx != 0 && dz != 0 ? 1.41f : 1.0f;
      float const cost = (std::min(cap, (n->costFactor + g->costFactor) * 0.5f) +
                          std::fabs(n->height - g->height)) *
                         (1.0f + 0.2f * static_cast<float>(g->variant)) * step;
      cheapest = std::min(cheapest, n->g + cost);
    }
  EXPECT_LT(cheapest, g->g - 1.0f);
}

// One stamp (start = goal): fifteen picks, column by column from the top, core cells from
// {13, 16} at 50 each, border cells from {14, 2} at 10 each and nothing at 80.
TEST_F(RoadPainterTest, MaterialsAreDrawnFromTheWorldGeneratorInStampOrder) {
  NewWorld(12345);
  auto [building, town] = Pair(kLevel1, {30, 30}, {30, 30});
  cl_PathPatternPainter painter;
  ASSERT_TRUE(painter.ConnectObjects(building, town));

  t_PathPattern stamp;
  ASSERT_TRUE(stamp.SetupStamp(0));
  m_spWorld->SetRandomSeed(12345);
  std::vector<std::pair<int, int>> cells;
  std::vector<int> expected;
  for (int c = 0; c < t_PathPattern::kSize; ++c)
    for (int r = 0; r < t_PathPattern::kSize; ++r) {
      char const ch = stamp.At(0, c, r);
      if (ch == ' ') continue;
      float const draw = m_spWorld->WorldRandf(100.0f, "test", 0);
      int const material = ch == '1' ? (draw < 50.0f ? 13 : 16)
                                     : (draw < 10.0f   ? 14
                                        : draw < 20.0f ? 2
                                                       : -1);
      cells.emplace_back(30 + c - 5, 30 + r - 5);
      expected.push_back(material);
    }
  ASSERT_EQ(cells.size(), 15u);
  std::vector<std::pair<int, int>> announced;
  for (cl_HUDGameEvent* event : RoadEvents())
    if (event->m_Type == cl_HUDGameEvent::EN_TYPE_ROAD_CELL)
      announced.emplace_back(event->m_Value1, event->m_Value2);
  std::vector<std::pair<int, int>> picked;
  for (size_t i = 0; i < cells.size(); ++i) {
    auto [x, z] = cells[i];
    if (expected[i] == -1) {
      EXPECT_EQ(m_pGround->GetMaterialAt(x, z), kGround);
      EXPECT_EQ(Type(x, z), kOpen);
      continue;
    }
    picked.push_back(cells[i]);
    EXPECT_EQ(m_pGround->GetMaterialAt(x, z), expected[i]) << x << "," << z;
  }
  EXPECT_EQ(announced, picked);
}

TEST_F(RoadPainterTest, TheSameRoadInTwoWorldsOfOneSeed) {
  auto paint = [this](unsigned seed) {
    NewWorld(seed);
    m_pGround->SetMaterialAt(30, 30, 3);  // rough ground and a hill shape the way
    for (int x = 25; x < 35; ++x) m_pGround->SetGridHeight(x, 36, 300.0f);
    auto [building, town] = Pair(kLevel2, {12, 20}, {70, 60});
    cl_PathPatternPainter painter;
    EXPECT_TRUE(painter.ConnectObjects(building, town));
    std::vector<std::pair<int, int>> layers = Layers();
    layers.emplace_back(m_spWorld->WorldRand(1 << 30, "test", 0),
                        static_cast<int>(RoadEvents().size()));
    return layers;
  };
  std::vector<std::pair<int, int>> const first = paint(21);
  EXPECT_EQ(paint(21), first);
  EXPECT_NE(paint(22), first);
}

// ---- the scenario node

TEST_F(RoadPainterTest, TheWorldKeepsItsScenarioNodeThroughASavegame) {
  auto* scenario = yarvo::DynamicCast<cl_Scenario>(m_spWorld->FindChild("Scenario"));
  ASSERT_NE(scenario, nullptr);
  EXPECT_STREQ(scenario->NameOfBaseClass(), "cl_SimObject");
  EXPECT_EQ(cl_Scenario::m_cs.m_ClassVersion, 0u);

  std::vector<unsigned char> const saved = worldsave::SaveWorld(*m_spWorld);
  services::cl_MemStream source(saved.data(), static_cast<int>(saved.size()), false);
  cl_SmartPointer<cl_OrvelWorld> loaded = cl_OrvelWorld::LoadSavegame(source);
  ASSERT_TRUE(loaded);
  int scenarios = 0;
  for (int i = 0; i < loaded->GetChildCnt(); ++i)
    scenarios += yarvo::DynamicCast<cl_Scenario>(loaded->GetChildAt(i)) ? 1 : 0;
  EXPECT_EQ(scenarios, 1);
  EXPECT_TRUE(yarvo::DynamicCast<cl_Scenario>(loaded->FindChild("Scenario")));
  loaded->Exit();
}

}  // namespace
}  // namespace roadtest
