// A world root with the building tables (types, models, prototypes with hit points, prices and
// a recording script), its terrain "Terrain", the HUD double, locator files for the sample
// models and helpers that make buildings, dynasties and sims as the game does.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HudDouble.h"
#include "LocatorFile.h"
#include "OrvelWorldFixture.h"
#include "drawcore/VectorProperty.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/BuildingInfo.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/GLImpactHolder.h"
#include "orvelgameobjects/OrvelTextParser.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/Terrain.h"
#include "playcore/TextSystem.h"
#include "shellkit/LuaScriptMgr.h"

namespace buildingtest {

using namespace yarvo;
using namespace yarvo::orvelgameobjects;
using services::cl_Vector3;

// Prototypes of the tables below.
constexpr int kHouse = 1;       // living room, residence, model with entry and four wall edges
constexpr int kHousing = 2;     // living room, worker housing
constexpr int kBakery = 3;      // workshop, model with flags 1 and 3 and lights, scripted
constexpr int kThieves = 4;     // workshop of type 22: no first cart
constexpr int kTownHall = 5;    // public building
constexpr int kStand = 6;       // market stand
constexpr int kQuarry = 7;      // buildable resource
constexpr int kField = 8;       // resource of another type
constexpr int kHarbour = 9;     // public building, harbour (type 13); buildmode 4
constexpr int kFeedlot = 10;    // buildable resource with a feedlot model
constexpr int kWell = 11;       // public building, well (type 24); model without "Entry1"
constexpr int kTower = 12;      // type 30
constexpr int kOddType = 13;    // type 39
constexpr int kCropField = 14;  // buildable resource with a field model
constexpr int kChurch = 15;     // public church (type 19) of level 2

inline char const* const kBuildingSql = R"(
CREATE TABLE State (id INTEGER PRIMARY KEY, name TEXT, script TEXT);
INSERT INTO State VALUES (0, 'idle', NULL);
INSERT INTO State VALUES (4, 'dead', NULL);
INSERT INTO State VALUES (5, 'dying', NULL);
INSERT INTO State VALUES (9, 'monitordamage', NULL);
CREATE TABLE Impacts (id INTEGER PRIMARY KEY, name TEXT, modtype INTEGER, timetype INTEGER,
  defaultvalue REAL, effecttype INTEGER);
INSERT INTO Impacts VALUES (15, 'Productivity', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (40, 'Charisma', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (296, 'ForSale', 1, 1, 0.0, 0);
CREATE TABLE BuildingTypes (id INTEGER PRIMARY KEY, name TEXT, professionid INTEGER, charclassid INTEGER,
  standardproduct INTEGER);
INSERT INTO BuildingTypes VALUES (1, 'worker_housing', 0, 0, 0);
INSERT INTO BuildingTypes VALUES (2, 'residence', 0, 0, 0);
INSERT INTO BuildingTypes VALUES (6, 'bakery', 0, 0, 0);
CREATE TABLE Models (id INTEGER PRIMARY KEY, path TEXT, name TEXT);
INSERT INTO Models VALUES (1, 'buildings/', 'House');
INSERT INTO Models VALUES (2, 'buildings/', 'Bakery');
INSERT INTO Models VALUES (3, 'buildings/', 'Well');
INSERT INTO Models VALUES (4, 'buildings/', 'feedlot_small');
INSERT INTO Models VALUES (5, 'buildings/', 'field_corn');
CREATE TABLE Buildings (id INTEGER PRIMARY KEY, name TEXT, class INTEGER, type INTEGER, level INTEGER,
  sublevel INTEGER, basepopulation INTEGER, indoorscene INTEGER, model INTEGER, price INTEGER, basehp INTEGER,
  buildmode INTEGER, buildtime INTEGER, isbuildable INTEGER, script TEXT);
INSERT INTO Buildings VALUES (1, 'House', 1, 2, 1, 0, 2, 0, 1, 2000, 300, 1, 10, 1, NULL);
INSERT INTO Buildings VALUES (2, 'Housing', 1, 1, 1, 0, 4, 0, 0, 500, 100, 1, 10, 1, NULL);
INSERT INTO Buildings VALUES (3, 'Bakery', 2, 6, 1, 0, 3, 0, 2, 1000, 400, 1, 10, 1, 'Buildings/Bakery.lua');
INSERT INTO Buildings VALUES (4, 'Thieves', 2, 22, 1, 0, 0, 0, 0, 800, 200, 2, 10, 1, NULL);
INSERT INTO Buildings VALUES (5, 'TownHall', 3, 23, 1, 0, 0, 0, 0, 5000, 900, 1, 10, 1, NULL);
INSERT INTO Buildings VALUES (6, 'Stand', 5, 14, 1, 0, 0, 0, 0, 100, 50, 1, 10, 1, NULL);
INSERT INTO Buildings VALUES (7, 'Quarry', 6, 33, 1, 0, 0, 0, 0, 300, 100, 2, 10, 1, NULL);
INSERT INTO Buildings VALUES (8, 'Meadow', 6, 3, 1, 0, 0, 0, 0, 300, 100, 2, 10, 1, NULL);
INSERT INTO Buildings VALUES (9, 'Harbour', 3, 13, 1, 0, 0, 0, 1, 3000, 500, 4, 10, 1, NULL);
INSERT INTO Buildings VALUES (10, 'Feedlot', 6, 33, 1, 0, 0, 0, 4, 300, 100, 2, 10, 1, NULL);
INSERT INTO Buildings VALUES (11, 'Well', 3, 24, 1, 0, 0, 0, 3, 200, 100, 2, 10, 1, NULL);
INSERT INTO Buildings VALUES (12, 'Tower', 3, 30, 1, 0, 0, 0, 1, 800, 100, 2, 10, 1, NULL);
INSERT INTO Buildings VALUES (13, 'Odd', 3, 39, 1, 0, 0, 0, 1, 800, 100, 2, 10, 1, NULL);
INSERT INTO Buildings VALUES (14, 'CornField', 6, 33, 1, 0, 0, 0, 5, 300, 100, 2, 10, 1, NULL);
INSERT INTO Buildings VALUES (15, 'Church', 3, 19, 2, 0, 0, 0, 1, 3000, 500, 1, 10, 1, NULL);
CREATE TABLE DynastyColors (id INTEGER PRIMARY KEY, r INTEGER, g INTEGER, b INTEGER);
INSERT INTO DynastyColors VALUES (0, 255, 0, 0);
INSERT INTO DynastyColors VALUES (1, 0, 255, 0);
CREATE TABLE Items (id INTEGER PRIMARY KEY, name TEXT, buildcount INTEGER, buildtime REAL);
INSERT INTO Items VALUES (1, 'Grain', 1, 1.0);
)";

// The prototype script notes its runs in a global that "Buildings/Trail.lua" hands back.
inline constexpr char kBakeryScript[] = R"(
function OnLevelUp() trail = (trail or "") .. "OnLevelUp " end
function Setup() trail = (trail or "") .. "Setup " end
)";
inline constexpr char kTrailScript[] = R"(
function Get() return trail or "" end
)";

using locatorfile::LocatorFile;
using locatorfile::st_Locator;

class BuildingFixture : public worldtest::OrvelWorldFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  virtual std::string MoreSql() const;

  void WriteLocators(std::string const& model, std::vector<st_Locator> const& locators);
  // The prototype scripts and the trail under the data root's scripts.
  void UseScripts();
  std::string Trail(cl_OrvelObject& runner);

  cl_Dynasty* NewDynasty();
  cl_Sim* NewSim();
  cl_Building* Build(int proto, cl_Vector3 const& position = {0, 0, 0},
                     cl_Vector3 const& rotation = {0, 0, 0}, cl_Settlement* settlement = nullptr);
  cl_Settlement* NewSettlement(cl_Vector3 const& position, bool kontor = false);

  cl_SmartPointer<huddouble::cl_HudDouble> m_Hud;
  cl_Terrain* m_pTerrain = nullptr;  // the world holds it
};

}  // namespace buildingtest
