// A world for placing buildings: the building fixture's tables, terrain object, HUD and sims,
// plus a synthetic outdoor ground the placement reads. The stand-in renderer's terrain is an
// 81 x 81 grid of 100-unit quads centred on the origin (heights, standing water and terrain
// types per cell), the path finder's "TERRAIN" description of it is the terrain object's map
// (and map 4, where the position search looks for water), and the people's pattern weighs the
// types the cases use. Prototypes from 101 on have footprints the cases choose.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AreaFixture.h"
#include "BuildingFixture.h"
#include "PresetFile.h"
#include "World3DFixture.h"
#include "drawcore/Scene3D.h"
#include "drawcore/Terrain3D.h"
#include "orvelgameobjects/AreaBuildings.h"
#include "orvelgameobjects/BuildingPlacement.h"
#include "orvelgameobjects/MovePatternIDs.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/PresetManager.h"
#include "playcore/PathFinder.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/PathTerrainTypeMap.h"
#include "playcore/PathTerrainTypePreferencePattern.h"

namespace placementtest {

using namespace buildingtest;

constexpr int kBox = 101;   // workshop, 200 x 200, entry 130 in front, free place
constexpr int kDock = 102;  // water side, 200 x 200, water points beyond its back, scripted
constexpr int kLong = 103;  // 450 x 150
constexpr int kSide400 = 104;
constexpr int kSide401 = 105;
constexpr int kSide250 = 106;
constexpr int kRow = 107;        // a workshop 1,400 wide for plots
constexpr int kFarmRow = 108;    // a farm 1,400 wide: no road
constexpr int kBoxScript = 109;  // the box with a script
constexpr int kDockBare = 110;   // the dock whose script has no "CheckPosition"
constexpr int kDockAsIs = 111;   // the dock whose script accepts any place

// Terrain types and the people's factors on them.
constexpr unsigned char kGround = 5;  // factor 1
constexpr unsigned char kWater = 6;   // factor 2000: water for the position search
constexpr unsigned char kF100 = 20, kF187 = 21, kF101 = 22, kF1500 = 23;

inline char const* const kPlacementSql = R"(
INSERT INTO State VALUES (1, 'building', NULL);
INSERT INTO State VALUES (2, 'levelingup', NULL);
INSERT INTO State VALUES (3, 'repairing', NULL);
INSERT INTO Models VALUES (101, 'buildings/', 'Box');
INSERT INTO Models VALUES (102, 'buildings/', 'Dock');
INSERT INTO Models VALUES (103, 'buildings/', 'Long');
INSERT INTO Models VALUES (104, 'buildings/', 'Side400');
INSERT INTO Models VALUES (105, 'buildings/', 'Side401');
INSERT INTO Models VALUES (106, 'buildings/', 'Side250');
INSERT INTO Models VALUES (107, 'buildings/', 'Row');
INSERT INTO Buildings VALUES (101, 'Box', 2, 6, 1, 0, 0, 0, 101, 1000, 100, 2, 10, 1, NULL);
INSERT INTO Buildings VALUES (102, 'Dock', 3, 13, 1, 0, 0, 0, 102, 3000, 100, 4, 10, 1, 'Buildings/Dock.lua');
INSERT INTO Buildings VALUES (103, 'Long', 2, 6, 1, 0, 0, 0, 103, 1000, 100, 2, 10, 1, NULL);
INSERT INTO Buildings VALUES (104, 'Side400', 2, 6, 1, 0, 0, 0, 104, 1000, 100, 2, 10, 1, NULL);
INSERT INTO Buildings VALUES (105, 'Side401', 2, 6, 1, 0, 0, 0, 105, 1000, 100, 2, 10, 1, NULL);
INSERT INTO Buildings VALUES (106, 'Side250', 2, 6, 1, 0, 0, 0, 106, 1000, 100, 2, 10, 1, NULL);
INSERT INTO Buildings VALUES (107, 'Row', 2, 6, 1, 0, 0, 0, 107, 1000, 100, 1, 10, 1, NULL);
INSERT INTO Buildings VALUES (108, 'FarmRow', 2, 3, 1, 0, 0, 0, 107, 1000, 100, 1, 10, 1, NULL);
INSERT INTO Buildings VALUES (109, 'ScriptBox', 2, 6, 1, 0, 0, 0, 101, 1000, 100, 2, 10, 1, 'Buildings/Box.lua');
INSERT INTO Buildings VALUES (110, 'BareDock', 3, 13, 1, 0, 0, 0, 102, 3000, 100, 4, 10, 1, 'Buildings/Trail.lua');
INSERT INTO Buildings VALUES (111, 'AsIsDock', 3, 13, 1, 0, 0, 0, 102, 3000, 100, 4, 10, 1, 'Buildings/AsIs.lua');
)";

// A footprint of `front` (x) by `depth` (z) centred on the origin, corners counter-clockwise
// seen from above from the front left.
inline std::vector<st_Locator> Rectangle(float front, float depth) {
  return {{"walledge1", {-front / 2, 0, -depth / 2}},
          {"walledge2", {front / 2, 0, -depth / 2}},
          {"walledge3", {front / 2, 0, depth / 2}},
          {"walledge4", {-front / 2, 0, depth / 2}}};
}

class PlacementFixture : public BuildingFixture {
 protected:
  static constexpr int kGrid = 81;

  std::string MoreSql() const override {
    WriteModels();
    return kPlacementSql;
  }

  void SetUp() override {
    BuildingFixture::SetUp();
    MakeGround();
  }
  void TearDown() override {
    m_pPresets = nullptr;
    m_pGround = nullptr;
    if (m_spWorld && m_spWorld->IsInitialized()) m_spWorld->Exit();
    m_spScene = nullptr;
    m_World3D.reset();
    BuildingFixture::TearDown();
  }

  // A fresh flat ground of kGround cells for the world (the areas find it at
  // "\World3D\Terrain"), the path finder's descriptions of it, the people's factors, the
  // spatial index and the preset manager.
  void MakeGround() {
    m_spScene = nullptr;
    m_World3D.reset();
    m_World3D = std::make_unique<world3dtest::cl_World3D>();
    m_spScene = areatest::FlatScene(*m_World3D, m_Root / "data", kGrid);
    ASSERT_TRUE(m_spScene && m_spScene->GetTerrain());
    m_pGround = m_spScene->GetTerrain();
    m_spWorld->SetTerrain3D(m_spScene);
    Fill(kGround);
    m_pFinder = yarvo::DynamicCast<playcore::cl_PathFinder>(m_spWorld->GetPathFinder());
    ASSERT_NE(m_pFinder, nullptr);
    m_pFinder->InformAboutTerrain(m_spScene, m_spWorld);
    ASSERT_NE(m_pFinder->CreateTerrainTypeInfo("TERRAIN", m_pTerrain->GetID()), nullptr);
    if (m_pTerrain->GetID() != 4) {
      ASSERT_NE(m_pFinder->CreateTerrainTypeInfo("TERRAIN", 4), nullptr);
    }
    playcore::cl_PathTerrainTypePreferencePattern* people =
        m_pFinder->GetPrefPattern(GetMovePatternID(EN_MOVEPATTERN_SIM_OUTDOOR));
    ASSERT_NE(people, nullptr);
    for (auto [type, factor] : std::vector<std::pair<unsigned char, float>>{{kGround, 1.0f},
                                                                            {2, 1.0f},
                                                                            {3, 1.0f},
                                                                            {17, 1.0f},
                                                                            {kWater, 2000.0f},
                                                                            {kF100, 100.0f},
                                                                            {kF187, 187.0f},
                                                                            {kF101, 101.0f},
                                                                            {kF1500, 1500.0f}}) {
      people->SetFactor(type, factor);
    }
    // The index files outdoor objects of the terrain's area; the preset manager joins the world.
    ASSERT_TRUE(m_spWorld->InitPhysicsData());
    m_pPresets = yarvo::DynamicCast<cl_PresetManager>(m_spWorld->GetPresetManager());
    ASSERT_NE(m_pPresets, nullptr);
  }

  // The models the rows name, written while the building fixture makes its tables.
  void WriteModels() const {
    auto write = [this](char const* model, std::vector<st_Locator> const& locators) {
      locatorfile::WriteLocatorFile(m_Root / "data", model, locators);
    };
    std::vector<st_Locator> box = Rectangle(200, 200);
    box.push_back({"Entry1", {0, 0, -130}});
    write("buildings/Box", box);
    // The water points lie 150 to 350 behind the back.
    std::vector<st_Locator> dock = box;
    dock.insert(dock.end(), {{"wateredge1", {-100, 0, 250}},
                             {"wateredge2", {100, 0, 250}},
                             {"wateredge3", {100, 0, 450}},
                             {"wateredge4", {-100, 0, 450}}});
    write("buildings/Dock", dock);
    write("buildings/Long", Rectangle(450, 150));
    write("buildings/Side400", Rectangle(400, 100));
    write("buildings/Side401", Rectangle(401, 100));
    write("buildings/Side250", Rectangle(250, 100));
    write("buildings/Row", Rectangle(1400, 190));
  }

 public:
  // ---- the ground (public: the cases' tables shape it) ----
  int Cells() { return m_pGround->GetMaterialMapWidth(); }
  void Fill(unsigned char type) {
    for (int y = 0; y < m_pGround->GetMaterialMapHeight(); ++y)
      for (int x = 0; x < Cells(); ++x) m_pGround->SetTerrainType(x, y, type);
  }
  // The type of the cell under the point.
  void TypeAt(cl_Vector3 const& point, unsigned char type) {
    m_pGround->SetTerrainType(m_pGround->WorldToMaterialMapX(point.x),
                              m_pGround->WorldToMaterialMapY(point.z), type);
  }
  // Every cell whose centre lies in the rectangle [x0, x1] x [z0, z1] gets the type.
  void TypeIn(float x0, float z0, float x1, float z1, unsigned char type) {
    for (int y = 0; y < m_pGround->GetMaterialMapHeight(); ++y) {
      for (int x = 0; x < Cells(); ++x) {
        float const cx = m_pGround->MaterialMapToWorldX(x), cz = m_pGround->MaterialMapToWorldY(y);
        if (cx >= x0 && cx <= x1 && cz >= z0 && cz <= z1) m_pGround->SetTerrainType(x, y, type);
      }
    }
  }
  // The ground as the plane y = slope × x.
  void Tilt(float slope) {
    for (int y = 0; y < kGrid; ++y)
      for (int x = 0; x < kGrid; ++x)
        m_pGround->SetGridHeight(x, y, slope * m_pGround->GridToWorldX(float(x)));
  }
  // Standing water at the level over the cells in the rectangle, as a lake.
  void Lake(float x0, float z0, float x1, float z1, float level) {
    m_pGround->SetWaterLevel(level, 0.0f, 0.0f);
    for (int y = 0; y < m_pGround->GetMaterialMapHeight(); ++y) {
      for (int x = 0; x < Cells(); ++x) {
        float const cx = m_pGround->MaterialMapToWorldX(x), cz = m_pGround->MaterialMapToWorldY(y);
        if (cx >= x0 && cx <= x1 && cz >= z0 && cz <= z1) m_pGround->SetWaterAt(cx, cz, true);
      }
    }
  }
  // The grid points in the rectangle sink to `depth`.
  void Sink(float x0, float z0, float x1, float z1, float depth) {
    for (int y = 0; y < kGrid; ++y) {
      for (int x = 0; x < kGrid; ++x) {
        float const wx = m_pGround->GridToWorldX(float(x)), wz = m_pGround->GridToWorldY(float(y));
        if (wx >= x0 && wx <= x1 && wz >= z0 && wz <= z1) m_pGround->SetGridHeight(x, y, depth);
      }
    }
  }

 protected:
  // ---- what stands on it ----
  // A preset file of no objects and a 100 x 100 box for the model ("Box"), listed at once.
  void PlainPreset(char const* model) {
    presetfile::WritePreset(m_Root / "data", std::string(model) + "_preset1", {-50, 0, -50},
                            {50, 0, 50}, {});
    m_pPresets->ConstructPresetPairs();
  }
  // A building area of the settlement with the points, updated; in the fixture's world unless
  // another is named.
  areatest::cl_PlotProbe* Plot(cl_Settlement& settlement, std::vector<cl_Vector3> const& points,
                               cl_OrvelWorld* in = nullptr) {
    cl_OrvelWorld* world = in ? in : m_spWorld.Get();
    kernel::cl_CoreNode* areas = settlement.GetAreaBuildingsNode();
    if (!areas) {
      cl_SmartPointer<kernel::cl_CoreNode> node = new kernel::cl_CoreNode("BuildAreas");
      settlement.AddChild(*node);
      areas = node;
    }
    cl_SmartPointer<areatest::cl_PlotProbe> area = new areatest::cl_PlotProbe();
    area->Init(world, nullptr);
    area->SetID(world->GetNextObjectID());
    area->SetName(("Plot" + std::to_string(area->GetID())).c_str());
    areas->AddChild(*area);
    world->AttachObject(*area);
    area->Points() = points;
    area->Update();
    return area;
  }
  // A moving object outdoors at the position, filed under the spatial type flags.
  cl_MovingSimObject* Mover(cl_Vector3 const& position, int flags,
                            char const* className = "cl_MovingSimObject") {
    auto* mover = yarvo::DynamicCast<cl_MovingSimObject>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject(className, nullptr)));
    EXPECT_NE(mover, nullptr);
    if (!mover) return nullptr;
    mover->SetTypeFlags(flags);
    mover->SetMoveArea(m_pTerrain, true);
    mover->SetPosition(position);
    return mover;
  }
  // A dynasty of the local player or another, with a member who builds.
  cl_Sim* Builder(float money, bool local = true) {
    cl_Dynasty* dynasty = NewDynasty();
    cl_Sim* sim = NewSim();
    EXPECT_TRUE(dynasty->AddMember(*sim));
    dynasty->ChangeMoney(money - dynasty->GetMoney(), "IncomeOther", false);
    if (local) m_spWorld->SetLocalPlayerDynastyId(dynasty->GetID());
    return sim;
  }

  std::unique_ptr<world3dtest::cl_World3D> m_World3D;
  cl_SmartPointer<drawcore::i_Scene3D> m_spScene;
  drawcore::i_Terrain3D* m_pGround = nullptr;  // the scene holds it
  playcore::cl_PathFinder* m_pFinder = nullptr;
  cl_PresetManager* m_pPresets = nullptr;
};

}  // namespace placementtest
