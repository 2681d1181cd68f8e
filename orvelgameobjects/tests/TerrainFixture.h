// An outdoor world ready to be set up: the probe game with its settings, the stand-in renderer at
// "\Renderer" with its main camera, its 3D world at "\World3D", a data folder holding a 4 x 4
// height image "textures/High_Ab.tga" and the sky model "Sky.nif", the terrain's tables, a script
// manager with the game objects' script functions (for the weathers' scripts), and the world root
// with its terrain "Terrain" (made by class name, not yet set up).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "OrvelWorldFixture.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/World3D.h"
#include "orvelgameobjects/MovePatternIDs.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/Terrain.h"
#include "renderer/Testing.h"
#include "shellkit/LuaScriptMgr.h"

namespace terraintest {

using namespace yarvo;
using namespace yarvo::orvelgameobjects;
namespace record = yarvo::platform::renderer::testing;

// The terrain's tables as the sample world has them, cut down; rows chosen for the cases.
inline char const* const kTerrainTables = R"(
CREATE TABLE Models (id INTEGER PRIMARY KEY, path TEXT, name TEXT);
INSERT INTO Models VALUES (1, 'objects/', 'Crate');
INSERT INTO Models VALUES (2, '', 'Spot');
INSERT INTO Models VALUES (3, '../', 'Outside');
CREATE TABLE Materials (id INTEGER PRIMARY KEY, name TEXT, blendpriority INTEGER, alphas LIST);
INSERT INTO Materials VALUES (1, 'Meadow', 3, '[255, 200, 160, 120, 100, 80, 60, 40, 20]');
INSERT INTO Materials VALUES (2, 'Road', 7, '[9]');
CREATE TABLE Seasons (id INTEGER PRIMARY KEY, name TEXT, materials LIST);
INSERT INTO Seasons VALUES (0, 'None', '[1, "terrain/none.dds"]');
INSERT INTO Seasons VALUES (1, 'Spring', '[1, "terrain/meadow_s.dds", 2, "terrain/road.dds"]');
INSERT INTO Seasons VALUES (4, 'Winter', '[1, "terrain/meadow_w.dds", 2, "../road_w.dds"]');
CREATE TABLE Decorators (id INTEGER PRIMARY KEY, modelid INTEGER, maxdistance INTEGER, mindistance INTEGER, flags INTEGER);
INSERT INTO Decorators VALUES (1, 1, 3000, 10, 0);
INSERT INTO Decorators VALUES (2, 9, 1500, 100, 1);
INSERT INTO Decorators VALUES (3, 2, 1500, 100, 1);
INSERT INTO Decorators VALUES (4, 3, 1500, 100, 1);
CREATE TABLE PathPrefPatternNames (id INTEGER PRIMARY KEY, name TEXT, movspeedz REAL, movspeedzrun REAL,
  movspeedzsneak REAL, reachprecision REAL, rotspeedy REAL, buildtime REAL);
INSERT INTO PathPrefPatternNames VALUES (1, 'SimOutdoor', 160.0, 380.0, 80.0, 40.0, 360.0, 0.5);
INSERT INTO PathPrefPatternNames VALUES (3, 'Wagon', 220.0, 221.0, 222.0, 80.0, 90.0, 1.0);
INSERT INTO PathPrefPatternNames VALUES (5, 'Fisherboat', 200.0, 200.0, 200.0, 120.0, 45.0, 2.0);
CREATE TABLE PathPrefPatterns (id INTEGER PRIMARY KEY, pattern_id INTEGER, material_id INTEGER, weight REAL);
INSERT INTO PathPrefPatterns VALUES (1, 1, 1, 1.5);
INSERT INTO PathPrefPatterns VALUES (2, 1, 2, 1.0);
INSERT INTO PathPrefPatterns VALUES (3, 3, 2, 2.5);
)";

// An uncompressed 24-bit TGA, rows from the top, whose red channel is `red`.
void WriteRedTga(std::filesystem::path const& path, int width, int height,
                 std::vector<uint8_t> const& red);

class TerrainFixture : public worldtest::OrvelWorldFixture {
 public:
  void SetUp() override;
  void TearDown() override;

  // The scene and the render data as the frame framework sets them up (the first render frame
  // makes the render data; marked so here); the record starts empty.
  void SetUpTerrain();
  // "Weather/<name>.lua", whose "Init" sets the four values (particles, cloud factor, light,
  // wind). A name is loaded once: each case writes its own.
  void WriteWeather(std::string const& name, std::array<float, 4> const& values);
  void Setting(char const* section, char const* key, int value);
  void SettingF(char const* section, char const* key, float value);

  // The recorded calls of one kind, in order.
  static std::vector<record::st_Call> CallsOf(record::en_Call kind);
  // The names of the recorded calls of one kind.
  static std::vector<std::string> NamesOf(record::en_Call kind);
  float ShaderValue(char const* name);

  cl_SmartPointer<drawcore::i_World3D> m_spWorld3D;
  cl_Terrain* m_pTerrain = nullptr;  // the world holds it
};

}  // namespace terraintest
