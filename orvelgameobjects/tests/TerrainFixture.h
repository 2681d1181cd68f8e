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
inline void WriteRedTga(std::filesystem::path const& path, int width, int height,
                        std::vector<uint8_t> const& red) {
  std::vector<uint8_t> out = {0,
                              0,
                              2,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              static_cast<uint8_t>(width),
                              static_cast<uint8_t>(width >> 8),
                              static_cast<uint8_t>(height),
                              static_cast<uint8_t>(height >> 8),
                              24,
                              0x20};
  for (uint8_t r : red) out.insert(out.end(), {0, 0, r});  // blue, green, red
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<char const*>(out.data()), static_cast<std::streamsize>(out.size()));
}

class TerrainFixture : public worldtest::OrvelWorldFixture {
 public:
  void SetUp() override {
    OrvelWorldFixture::SetUp();
    shellkit::cl_LuaScriptMgr::DestroyInstance();
    shellkit::cl_LuaScriptMgr::GetInstance()->RegisterBinding("orvelgameobjects",
                                                              &OrvelGameObjects_ScriptBinding);
    // The tests drive the terrain as the simulation step does: its weathers' scripts change the
    // world, which they may only inside the step.
    shellkit::cl_LuaScriptMgr::GetInstance()->EnterSimulation();
    std::vector<uint8_t> red;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) red.push_back(static_cast<uint8_t>(17 * (x + 4 * y)));
    WriteRedTga(m_Root / "data" / "textures" / "High_Ab.tga", 4, 4, red);
    std::filesystem::create_directories(m_Root / "data");
    std::ofstream(m_Root / "data" / "Sky.model.json") << R"({
      "nodes": [{"name": "Dome"}, {"name": "pSphere4", "parent": "Dome"}],
      "materials": [{"name": "SkyMaterial"}]
    })";
    MakeDatabase(kTerrainTables);
    StartRenderer();
    m_spWorld3D = m_pRenderer->CreateWorld(nullptr);
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld3D, "\\World3D"));
    kernel::cl_PropertyHolder properties;
    properties.SetValueString("Name", "Terrain");
    m_pTerrain =
        yarvo::DynamicCast<cl_Terrain>(m_spWorld->CreateNewObject("cl_Terrain", &properties));
    ASSERT_NE(m_pTerrain, nullptr);
  }
  void TearDown() override {
    if (m_spWorld3D) kernel::cl_Core::GetInstance()->UnregisterNode(*m_spWorld3D);
    m_pTerrain = nullptr;
    if (m_spWorld && m_spWorld->IsInitialized()) m_spWorld->Exit();
    m_spWorld = nullptr;
    m_spWorld3D = nullptr;
    shellkit::cl_LuaScriptMgr::DestroyInstance();
    cl_Terrain::ms_ShowSeasons = true;
    cl_Terrain::ms_ShowShadows = false;
    cl_Terrain::ms_ShowDecorators = true;
    // The terrain's patterns name the movers' patterns for the whole program; the next test's
    // world starts from none, as a program does.
    for (int pattern = 0; pattern < EN_MOVEPATTERN_COUNT; ++pattern)
      SetMovePatternID(en_MovePattern(pattern), 0);
    for (int which = 0; which < EN_MOVESWITCH_COUNT; ++which)
      SetMoveSwitch(en_MoveSwitch(which), false);
    OrvelWorldFixture::TearDown();
  }

  // The scene and the render data as the frame framework sets them up (the first render frame
  // makes the render data; marked so here); the record starts empty.
  void SetUpTerrain() {
    ASSERT_TRUE(m_pTerrain->InitPhysicsData(0.0f));
    ASSERT_TRUE(m_pTerrain->InitRenderData());
    m_pTerrain->FakeInitRenderData();
    record::ClearCalls();
  }
  // "Weather/<name>.lua", whose "Init" sets the four values (particles, cloud factor, light,
  // wind). A name is loaded once: each case writes its own.
  void WriteWeather(std::string const& name, std::array<float, 4> const& values) {
    std::filesystem::path const folder = m_Root / "data" / "scripts" / "Weather";
    std::filesystem::create_directories(folder);
    char text[256];
    std::snprintf(text, sizeof text,
                  "function Init()\n  Weather_SetParticles(%.9g)\n  Weather_SetCloudFactor(%.9g)\n"
                  "  Weather_SetLight(%.9g)\n  Weather_SetWind(%.9g)\nend\n",
                  values[0], values[1], values[2], values[3]);
    std::ofstream(folder / (name + ".lua")) << text;
  }
  void Setting(char const* section, char const* key, int value) {
    m_spGame->SetSettingInt(section, key, value);
  }
  void SettingF(char const* section, char const* key, float value) {
    m_spGame->SetSettingFloat(section, key, value);
  }

  // The recorded calls of one kind, in order.
  static std::vector<record::st_Call> CallsOf(record::en_Call kind) {
    std::vector<record::st_Call> out;
    for (record::st_Call const& call : record::Calls())
      if (call.m_Kind == kind) out.push_back(call);
    return out;
  }
  // The names of the recorded calls of one kind.
  static std::vector<std::string> NamesOf(record::en_Call kind) {
    std::vector<std::string> out;
    for (record::st_Call const& call : CallsOf(kind)) out.push_back(call.m_Name);
    return out;
  }
  float ShaderValue(char const* name) {
    float value = -1.0f;
    m_pRenderer->GetGlobalShaderValue(name, 4, &value);
    return value;
  }

  cl_SmartPointer<drawcore::i_World3D> m_spWorld3D;
  cl_Terrain* m_pTerrain = nullptr;  // the world holds it
};

}  // namespace terraintest
