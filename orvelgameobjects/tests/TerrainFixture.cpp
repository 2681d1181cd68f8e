// The bodies of the helpers declared in TerrainFixture.h, compiled once.
#include "TerrainFixture.h"

namespace terraintest {

void TerrainFixture::SetUp() {
  OrvelWorldFixture::SetUp();
  // The script manager is a process-wide singleton. Dropping the old instance first means the
  // binding is registered on a fresh one, so nothing that an earlier test registered or loaded is
  // carried over.
  shellkit::cl_LuaScriptMgr::DestroyInstance();
  shellkit::cl_LuaScriptMgr::GetInstance()->RegisterBinding("orvelgameobjects",
                                                            &OrvelGameObjects_ScriptBinding);
  // The tests drive the terrain as the simulation step does: its weathers' scripts change the
  // world, which they may only inside the step.
  shellkit::cl_LuaScriptMgr::GetInstance()->EnterSimulation();
  // Sample (x, y) is 17 * (x + 4 * y): 0 for the first, 17 for its right neighbour and 17 * 15 =
  // 255 for the last. The sixteen heights all differ and just fit a byte.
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

void TerrainFixture::TearDown() {
  // A failed ASSERT in SetUp leaves it early, yet gtest still calls TearDown, so the pointers are
  // tested before use.
  if (m_spWorld3D) kernel::cl_Core::GetInstance()->UnregisterNode(*m_spWorld3D);
  // This is a plain pointer to an object the world holds, so it is cleared before the world exits
  // and lets the terrain go.
  m_pTerrain = nullptr;
  if (m_spWorld && m_spWorld->IsInitialized()) m_spWorld->Exit();
  m_spWorld = nullptr;
  m_spWorld3D = nullptr;
  shellkit::cl_LuaScriptMgr::DestroyInstance();
  // These switches are static and outlive the terrain. They are set to fixed values here, so a
  // test may change them without restoring them.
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

void TerrainFixture::SetUpTerrain() {
  // Physics data comes first, then render data. The record is cleared last, so a test sees just
  // the calls it causes itself. A failed ASSERT here returns from this helper alone; the calling
  // test goes on.
  ASSERT_TRUE(m_pTerrain->InitPhysicsData(0.0f));
  ASSERT_TRUE(m_pTerrain->InitRenderData());
  m_pTerrain->FakeInitRenderData();
  record::ClearCalls();
}

void TerrainFixture::WriteWeather(std::string const& name, std::array<float, 4> const& values) {
  std::filesystem::path const folder = m_Root / "data" / "scripts" / "Weather";
  std::filesystem::create_directories(folder);
  char text[256];
  // Nine significant digits bring a float back exactly. The fixed text takes 113 characters and
  // each number at most 15, as in -1.17549435e-38, so 256 are enough.
  std::snprintf(text, sizeof text,
                "function Init()\n  Weather_SetParticles(%.9g)\n  Weather_SetCloudFactor(%.9g)\n"
                "  Weather_SetLight(%.9g)\n  Weather_SetWind(%.9g)\nend\n",
                values[0], values[1], values[2], values[3]);
  std::ofstream(folder / (name + ".lua")) << text;
}

void TerrainFixture::Setting(char const* section, char const* key, int value) {
  m_spGame->SetSettingInt(section, key, value);
}

void TerrainFixture::SettingF(char const* section, char const* key, float value) {
  m_spGame->SetSettingFloat(section, key, value);
}

std::vector<record::st_Call> TerrainFixture::CallsOf(record::en_Call kind) {
  std::vector<record::st_Call> out;
  for (record::st_Call const& call : record::Calls())
    if (call.m_Kind == kind) out.push_back(call);
  return out;
}

std::vector<std::string> TerrainFixture::NamesOf(record::en_Call kind) {
  std::vector<std::string> out;
  for (record::st_Call const& call : CallsOf(kind)) out.push_back(call.m_Name);
  return out;
}

float TerrainFixture::ShaderValue(char const* name) {
  // The preset stays if the renderer writes nothing, so an unset value reads as -1 instead of as
  // an undefined number.
  float value = -1.0f;
  m_pRenderer->GetGlobalShaderValue(name, 4, &value);
  return value;
}

void WriteRedTga(std::filesystem::path const& path, int width, int height,
                 std::vector<uint8_t> const& red) {
  // Sizes are stored low byte first: a width of 300 gives 44, 1. The header is 18 bytes long, and
  // `red` has to hold width * height values in row order, which is not checked here.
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
  // The stream is a temporary, so the file is flushed and closed when this statement ends and can
  // be read straight after the call.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<char const*>(out.data()), static_cast<std::streamsize>(out.size()));
}

}  // namespace terraintest
