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
std::vector<st_Locator> Rectangle(float front, float depth);

class PlacementFixture : public BuildingFixture {
 protected:
  static constexpr int kGrid = 81;

  std::string MoreSql() const override;

  void SetUp() override;
  void TearDown() override;

  // A fresh flat ground of kGround cells for the world (the areas find it at
  // "\World3D\Terrain"), the path finder's descriptions of it, the people's factors, the
  // spatial index and the preset manager.
  void MakeGround();

  // The models the rows name, written while the building fixture makes its tables.
  void WriteModels() const;

 public:
  // ---- the ground (public: the cases' tables shape it) ----
  int Cells();
  void Fill(unsigned char type);
  // The type of the cell under the point.
  void TypeAt(cl_Vector3 const& point, unsigned char type);
  // Every cell whose centre lies in the rectangle [x0, x1] x [z0, z1] gets the type.
  void TypeIn(float x0, float z0, float x1, float z1, unsigned char type);
  // The ground as the plane y = slope × x.
  void Tilt(float slope);
  // Standing water at the level over the cells in the rectangle, as a lake.
  void Lake(float x0, float z0, float x1, float z1, float level);
  // The grid points in the rectangle sink to `depth`.
  void Sink(float x0, float z0, float x1, float z1, float depth);

 protected:
  // ---- what stands on it ----
  // A preset file of no objects and a 100 x 100 box for the model ("Box"), listed at once.
  void PlainPreset(char const* model);
  // A building area of the settlement with the points, updated; in the fixture's world unless
  // another is named.
  areatest::cl_PlotProbe* Plot(cl_Settlement& settlement, std::vector<cl_Vector3> const& points,
                               cl_OrvelWorld* in = nullptr);
  // A moving object outdoors at the position, filed under the spatial type flags.
  cl_MovingSimObject* Mover(cl_Vector3 const& position, int flags,
                            char const* className = "cl_MovingSimObject");
  // A dynasty of the local player or another, with a member who builds.
  cl_Sim* Builder(float money, bool local = true);

  std::unique_ptr<world3dtest::cl_World3D> m_World3D;
  cl_SmartPointer<drawcore::i_Scene3D> m_spScene;
  drawcore::i_Terrain3D* m_pGround = nullptr;  // the scene holds it
  playcore::cl_PathFinder* m_pFinder = nullptr;
  cl_PresetManager* m_pPresets = nullptr;
};

}  // namespace placementtest
