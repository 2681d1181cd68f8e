// Ground plans cut into the terrain's path grid: a world whose terrain (32 x 32 cells of 100
// units, all of type 1) is the path finder's map 4, an outdoor pattern that rates the types, and
// collision maps written as files for each case.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "OrvelWorldFixture.h"
#include "drawcore/Material3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/Terrain3D.h"
#include "drawcore/Texture.h"
#include "drawcore/World3D.h"
#include "orvelgameobjects/SimMoveBehavior.h"
#include "orvelgameobjects/TerrainDecorator.h"
#include "orvelgameobjects/TerrainPuncher.h"
#include "os/ByteOrder.h"
#include "playcore/PathFinder.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/PathTerrainTypeMap.h"
#include "playcore/PathTerrainTypePreferencePattern.h"
#include "renderer/Testing.h"

namespace punchtest {
namespace {

using namespace yarvo;
using namespace yarvo::orvelgameobjects;
using services::cl_Vector3;
using Puncher = cl_TerrainCollisionPuncher;
namespace record = yarvo::platform::renderer::testing;

constexpr int kCells = 32;
constexpr int kPattern = 7;

// A collision-map file of one outdoor raster: rows of characters from the top, '#' 255, '+' 64,
// '=' 100, '-' 4, '~' 5, anything else 0; one terrain cell a map cell.
std::vector<unsigned char> CollisionMap(std::vector<std::string> const& rows) {
  std::vector<unsigned char> out;
  auto put = [&out](uint32_t value) { platform::os::AppendLE(out, value, 4); };
  auto putFloat = [&put](float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    put(bits);
  };
  int const width = static_cast<int>(rows[0].size()), height = static_cast<int>(rows.size());
  put(12), put(1), put(1);  // header: size, version, one record
  put(12), put(2), put(static_cast<uint32_t>(width * height + 24));  // the outdoor raster's record
  put(static_cast<uint32_t>(width)), put(static_cast<uint32_t>(height));
  putFloat(0.0f), putFloat(0.0f), putFloat(0.0f);  // no offset
  for (std::string const& row : rows) {
    for (char c : row) {
      out.push_back(c == '#'   ? 255
                    : c == '+' ? 64
                    : c == '=' ? 100
                    : c == '-' ? 4
                    : c == '~' ? 5
                               : 0);
    }
  }
  putFloat(100.0f);  // stored a hundred times: one terrain cell a map cell
  return out;
}

class TerrainPuncherTest : public worldtest::OrvelWorldFixture {
 protected:
  void SetUp() override {
    OrvelWorldFixture::SetUp();
    StartRenderer();
    std::filesystem::path const data = m_Root / "data";
    std::filesystem::create_directories(data / "textures");
    Write("textures/high.bmp",
          playcore::cl_PathTerrainTypeMap::EncodeTypeBitmap(
              kCells + 1, kCells + 1, std::vector<unsigned char>((kCells + 1) * (kCells + 1), 0)));
    Write("textures/types.bmp",
          playcore::cl_PathTerrainTypeMap::EncodeTypeBitmap(
              kCells, kCells, std::vector<unsigned char>(kCells * kCells, 1)));
    m_spWorld3D = m_pRenderer->CreateWorld(nullptr);
    ASSERT_TRUE(m_spWorld3D);
    kernel::cl_PropertyHolder description;
    description.SetValueString("HeightMap", "textures/high.bmp");
    description.SetValueFloat("QuadSize", 100.0f);
    description.SetValueString("TypeMap", "textures/types.bmp");
    m_spScene = m_spWorld3D->CreateScene(description, 0, 0);
    ASSERT_TRUE(m_spScene);
    m_pFinder = DynamicCast<playcore::cl_PathFinder>(m_spWorld->GetPathFinder());
    ASSERT_NE(m_pFinder, nullptr);
    m_pFinder->InformAboutTerrain(m_spScene, m_spWorld);
    m_pInfo = m_pFinder->CreateTerrainTypeInfo("TERRAIN", Puncher::kTerrainMapID);
    ASSERT_NE(m_pInfo, nullptr);
    m_pMap = m_pInfo->GetMap();
    m_SavedPattern = cl_SimMoveBehavior::s_iOutdoorPatternID;
    cl_SimMoveBehavior::s_iOutdoorPatternID = kPattern;
    // Grass 1, road 2, the cut's types, rock (12, impassable), the fixed type and water's types.
    playcore::cl_PathTerrainTypePreferencePattern* pattern = m_pFinder->GetPrefPattern(kPattern);
    for (auto [type, factor] : {std::pair{1, 1.0f},
                                {2, 0.5f},
                                {3, 1.0f},
                                {5, 3.0f},
                                {11, 20.0f},
                                {12, 250.0f},
                                {15, 30.0f},
                                {16, 40.0f},
                                {17, 1.0f},
                                {19, 260.0f},
                                {8, 90.0f}}) {
      pattern->SetFactor(static_cast<unsigned char>(type), factor);
    }
    record::ClearCalls();
  }
  void TearDown() override {
    cl_SimMoveBehavior::s_iOutdoorPatternID = m_SavedPattern;
    if (m_spWorld && m_spWorld->IsInitialized()) m_spWorld->Exit();
    m_spScene = nullptr;
    m_spWorld3D = nullptr;
    OrvelWorldFixture::TearDown();
  }

  void Write(std::string const& file, std::vector<unsigned char> const& bytes) {
    std::filesystem::path const path = m_Root / "data" / file;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<char const*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  void Plan(char const* name, std::vector<std::string> const& rows) {
    Write(std::string("Objects/") + name + ".cmf", CollisionMap(rows));
  }
  // The world position at the middle of the cell.
  cl_Vector3 Middle(int x, int y) { return m_pMap->Convert2DTo3D({x, y}); }
  // The types of the cells from (x0, y0), `w` by `h`, one row of characters a line: '.' grass,
  // a letter for the others (types 1 to 26 as 'a' to 'z').
  std::vector<std::string> Types(int x0, int y0, int w, int h) {
    std::vector<std::string> rows;
    for (int y = y0; y < y0 + h; ++y) {
      std::string row;
      for (int x = x0; x < x0 + w; ++x) {
        int const type = m_pMap->GetTerrainType(x, y);
        row += type == 1 ? '.' : static_cast<char>('a' + type - 1);
      }
      rows.push_back(row);
    }
    return rows;
  }
  int Changed() {
    int changed = 0;
    for (int y = 0; y < kCells; ++y)
      for (int x = 0; x < kCells; ++x) changed += m_pMap->GetTerrainType(x, y) != 1;
    return changed;
  }
  drawcore::i_Terrain3D* Terrain() { return m_spScene->GetTerrain(); }
  void SetType(int x, int y, int type) {
    m_pMap->SetTerrainType(x, y, static_cast<unsigned char>(type));
  }
  int Count(record::en_Call kind) {
    int count = 0;
    for (record::st_Call const& call : record::Calls()) count += call.m_Kind == kind;
    return count;
  }

  cl_SmartPointer<drawcore::i_World3D> m_spWorld3D;
  cl_SmartPointer<drawcore::i_Scene3D> m_spScene;
  playcore::cl_PathFinder* m_pFinder = nullptr;
  playcore::cl_PathTerrainTypeInfo* m_pInfo = nullptr;
  playcore::cl_PathTerrainTypeMap* m_pMap = nullptr;
  int m_SavedPattern = 0;
};

// The plan is sampled with the angle rot.y + 270 degrees round the cell of the object's
// position; a map of n cells a side covers n + 1 terrain cells, its first row and column read
// twice. Turned by 90 degrees, the plan turns with the object.
TEST_F(TerrainPuncherTest, PlansAreCutTurnedWithTheObject) {
  Plan("block", {"####", "####", "####", "####"});
  Plan("lshape", {"#...", "#...", "#...", "####"});
  st_PunchParams const rock{-1, -1, 12, 11, 128, 4, false};
  struct st_Case {
    char const* plan;
    float turn;
    std::vector<std::string> cut;  // cells 12 to 18 both ways, round the object's cell (16, 16)
  } const cases[] = {
      {"block",
       0.0f,
       {".......", ".lllll.", ".lllll.", ".lllll.", ".lllll.", ".lllll.", "......."}},
      {"lshape",
       0.0f,
       {".......", ".ll....", ".ll....", ".ll....", ".ll....", ".lllll.", "......."}},
      {"lshape",
       90.0f,
       {".......", ".......", ".....l.", ".....l.", ".....l.", ".lllll.", ".lllll."}},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(std::string(c.plan) + " " + std::to_string(c.turn));
    for (int y = 0; y < kCells; ++y)
      for (int x = 0; x < kCells; ++x) SetType(x, y, 1);
    EXPECT_TRUE(Puncher::PunchMapToTerrain(m_spWorld, Middle(16, 16),
                                           cl_Vector3(0.0f, c.turn, 0.0f), c.plan, rock, false));
    EXPECT_EQ(Types(12, 12, 7, 7), c.cut);
  }
}

// A byte above the core threshold takes the core type and texture, one above the edge threshold
// the edge's; the rest is left alone. Cells of type 17 keep their type but take the texture;
// under water a covered cell becomes 19 or 8 (only where that is harder) and keeps its texture;
// with "only better" a cell keeps a type that is already harder, while its texture still changes.
TEST_F(TerrainPuncherTest, WhatACoveredCellBecomes) {
  Plan("strip", {"#=-~#"});
  struct st_Case {
    char const* name;
    int before;
    bool water;
    bool onlyBetter;
    std::string types;          // cells 13 to 18 of row 15: bytes 255, 255, 100, 4, 5, 255
    std::vector<int> textures;  // the same cells' ground textures
  } const cases[] = {
      {"grass", 1, false, false, "kkc.ck", {6, 6, 9, 0, 9, 6}},
      {"fixed", 17, false, false, "qqqqqq", {6, 6, 9, 0, 9, 6}},
      // Only where the cut is harder than grass: the edge's type 3 is not.
      {"water", 1, true, false, "ss...s", {0, 0, 0, 0, 0, 0}},
      {"better: road", 2, false, true, "kkcbck", {6, 6, 9, 0, 9, 6}},
      {"better: rock", 12, false, true, "llllll", {6, 6, 9, 0, 9, 6}},
  };
  st_PunchParams const params{6, 9, 11, 3, 128, 4, false};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.name);
    // Water stands 10 above the flat ground everywhere, or nowhere.
    Terrain()->SetWaterLevel(c.water ? 10.0f : -1000000.0f, 0.0f, 0.0f);
    for (int x = 13; x < 19; ++x) {
      SetType(x, 15, c.before);
      Terrain()->SetMaterialAt(x, 15, 0);
    }
    st_PunchParams p = params;
    p.m_bOnlyBetter = c.onlyBetter;
    // A plan of one row covers rows 15 and 16, cells 13 to 18 (its first byte read twice).
    EXPECT_TRUE(
        Puncher::PunchMapToTerrain(m_spWorld, Middle(16, 16), cl_Vector3(), "strip", p, false));
    EXPECT_EQ(Types(13, 15, 6, 1)[0], c.types);
    std::vector<int> textures;
    for (int x = 13; x < 19; ++x) textures.push_back(Terrain()->GetMaterialAt(x, 15));
    EXPECT_EQ(textures, c.textures);
  }
}

// Test mode changes nothing: true while every covered cell is passable, false at the first that
// is not; a plan that cannot be read blocks nothing there, and cuts nothing otherwise.
TEST_F(TerrainPuncherTest, TestModeOnlyLooks) {
  Plan("block", {"####", "####", "####", "####"});
  st_PunchParams const rock{4, 31, 12, 11, 128, 4, false};
  EXPECT_TRUE(
      Puncher::PunchMapToTerrain(m_spWorld, Middle(16, 16), cl_Vector3(), "block", rock, true));
  EXPECT_EQ(Changed(), 0);
  EXPECT_EQ(Count(record::EN_CALL_UPDATE_TERRAIN_TYPES), 0);
  SetType(15, 15, 12);  // under the plan, impassable
  EXPECT_FALSE(
      Puncher::PunchMapToTerrain(m_spWorld, Middle(16, 16), cl_Vector3(), "block", rock, true));
  SetType(22, 22, 12);  // outside it
  SetType(15, 15, 1);
  EXPECT_TRUE(
      Puncher::PunchMapToTerrain(m_spWorld, Middle(16, 16), cl_Vector3(), "block", rock, true));
  EXPECT_EQ(Changed(), 1);

  EXPECT_TRUE(
      Puncher::PunchMapToTerrain(m_spWorld, Middle(16, 16), cl_Vector3(), "missing", rock, true));
  EXPECT_FALSE(
      Puncher::PunchMapToTerrain(m_spWorld, Middle(16, 16), cl_Vector3(), "missing", rock, false));
  for (char const* unsafe : {"../block", "/block", "C:block", ""}) {
    EXPECT_FALSE(
        Puncher::PunchMapToTerrain(m_spWorld, Middle(16, 16), cl_Vector3(), unsafe, rock, false))
        << unsafe;
  }
  EXPECT_FALSE(
      Puncher::PunchMapToTerrain(nullptr, Middle(16, 16), cl_Vector3(), "block", rock, false));
  EXPECT_EQ(Changed(), 1);
}

// The rectangle of the cut is refreshed for the types, and once more for the textures when a
// texture was asked for.
TEST_F(TerrainPuncherTest, TheMaterialRectangleIsRefreshed) {
  Plan("block", {"####", "####", "####", "####"});
  struct st_Case {
    st_PunchParams params;
    int materials;
  } const cases[] = {{{-1, -1, 12, 11, 128, 4, false}, 0},
                     {{4, -1, 12, 11, 128, 4, false}, 1},
                     {{-1, 31, 12, 11, 128, 4, false}, 1}};
  for (st_Case const& c : cases) {
    record::ClearCalls();
    EXPECT_TRUE(Puncher::PunchMapToTerrain(m_spWorld, Middle(16, 16), cl_Vector3(), "block",
                                           c.params, false));
    EXPECT_EQ(Count(record::EN_CALL_UPDATE_TERRAIN_TYPES), 1);
    EXPECT_EQ(Count(record::EN_CALL_UPDATE_MATERIALS), c.materials);
  }
  // From the first cell of the cut to the last one on the map.
  record::ClearCalls();
  Puncher::PunchMapToTerrain(m_spWorld, Middle(16, 16), cl_Vector3(), "block", cases[0].params,
                             false);
  ASSERT_EQ(record::Calls().size(), 1u);
  EXPECT_EQ(record::Calls()[0].m_Args, (std::vector<double>{13, 13, 17, 17}));
}

// A plan reaching past the terrain's edge cuts what lies on the terrain and writes nothing
// beyond it.
TEST_F(TerrainPuncherTest, CellsOffTheTerrainAreSkipped) {
  Plan("block", {"####", "####", "####", "####"});
  services::cl_LogCapture log;
  EXPECT_TRUE(Puncher::PunchMapToTerrain(m_spWorld, Middle(0, 0), cl_Vector3(), "block",
                                         {-1, -1, 12, 11, 128, 4, false}, false));
  EXPECT_EQ(Changed(), 4);  // cells 0 and 1 both ways
  EXPECT_EQ(Types(0, 0, 3, 3), (std::vector<std::string>{"ll.", "ll.", "..."}));
  for (services::st_LogRecord const& line : log.GetRecords()) {
    EXPECT_EQ(line.m_Text.find("no cell"), std::string::npos) << line.m_Text;
  }
}

// Round obstacles use the circle map of their radius, placed by the circle maps' fixed offset
// (75, 37.5) from the centre.
TEST_F(TerrainPuncherTest, CirclesByRadius) {
  struct st_Case {
    float radius;
    char const* map;
  } const names[] = {{1.0f, "cmfkreis1m"},  {1.99f, "cmfkreis1m"}, {2.0f, "cmfkreis2m"},
                     {2.99f, "cmfkreis2m"}, {3.0f, "cmfkreis3m"},  {30.0f, "cmfkreis3m"}};
  for (st_Case const& c : names) EXPECT_STREQ(Puncher::CircleMapName(c.radius), c.map) << c.radius;

  Plan("cmfkreis1m", {"#"});
  Plan("cmfkreis2m", {"##", "##"});
  Plan("cmfkreis3m", {"###", "###", "###"});
  st_PunchParams const ring{-1, -1, 3, 3, 128, 4, false};
  // (30, 70) off the middle of cell (16, 16) lies in cell (16, 16); with the offset in (17, 17).
  cl_Vector3 const at = Middle(16, 16) + cl_Vector3(-20.0f, 0.0f, 20.0f);
  struct st_Cut {
    float radius;
    int cells, first, last;  // the cut's first and last cell both ways
  } const cuts[] = {{1.99f, 4, 16, 17}, {2.0f, 9, 16, 18}, {3.0f, 16, 15, 18}};
  for (st_Cut const& c : cuts) {
    SCOPED_TRACE(c.radius);
    for (int y = 0; y < kCells; ++y)
      for (int x = 0; x < kCells; ++x) SetType(x, y, 1);
    EXPECT_TRUE(Puncher::PunchCircleToTerrain(m_spWorld, at, c.radius, ring, false));
    EXPECT_EQ(Changed(), c.cells);
    EXPECT_EQ(Types(c.first - 1, c.first - 1, 1, 1)[0], ".");
    EXPECT_EQ(Types(c.first, c.first, 1, 1)[0], "c");
    EXPECT_EQ(Types(c.last, c.last, 1, 1)[0], "c");
    EXPECT_EQ(Types(c.last + 1, c.last + 1, 1, 1)[0], ".");
  }
}

// The collision map shown as a plane: a texture of the next power of two, the map centred in it.
TEST_F(TerrainPuncherTest, TheDebugPlaneShowsTheMap) {
  Plan("strip", {"#=.", "...", "..+", "...", "..."});  // 3 wide, 5 high: an 8 x 8 texture
  std::filesystem::create_directories(m_Root / "data" / "Editor");
  std::ofstream(m_Root / "data" / "Editor" / "collision_plane.model.json")
      << std::ifstream(std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / "Editor" /
                       "collision_plane.model.json")
             .rdbuf();
  EXPECT_EQ(Puncher::CreateCMFCollisionObject(nullptr, "strip"), nullptr);
  EXPECT_EQ(Puncher::CreateCMFCollisionObject(m_spScene, "missing"), nullptr);
  drawcore::i_Object3D* plane = Puncher::CreateCMFCollisionObject(m_spScene, "strip");
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(plane->GetScene(), m_spScene.Get());
  EXPECT_EQ(plane->GetScale(), 8.0f);
  drawcore::i_Object3D* node = plane->FindChild("pPlane1");
  ASSERT_NE(node, nullptr);
  drawcore::i_Material3D* material = node->GetMaterial(nullptr);
  ASSERT_NE(material, nullptr);
  drawcore::i_Texture* texture = material->GetTexture(0);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetWidth(), 8);
  ASSERT_EQ(texture->GetBytesPerPixel(), 4);
  unsigned char const* pixels = texture->GetPixels();
  ASSERT_NE(pixels, nullptr);
  std::vector<unsigned char> const texels(pixels, pixels + 8 * 8 * 4);
  texture->Unlock(0);
  auto texel = [&texels](int x, int y) {
    size_t const at = (static_cast<size_t>(y) * 8 + static_cast<size_t>(x)) * 4;
    return std::vector<int>{texels[at], texels[at + 1], texels[at + 2], texels[at + 3]};
  };
  // The map's cell (mx, my) is the texel (mx + 2, my + 1).
  EXPECT_EQ(texel(0, 0), (std::vector<int>{0, 255, 0, 0}));   // round the map
  EXPECT_EQ(texel(3, 1), (std::vector<int>{0, 255, 0, 0}));   // the map's first row
  EXPECT_EQ(texel(2, 3), (std::vector<int>{0, 255, 0, 0}));   // the map's first column
  EXPECT_EQ(texel(4, 3), (std::vector<int>{64, 0, 0, 255}));  // a solid cell: its byte
  EXPECT_EQ(texel(3, 3), (std::vector<int>{0, 0, 0, 0}));     // a free cell
  EXPECT_EQ(texel(7, 7), (std::vector<int>{0, 255, 0, 0}));
}

// A decoration removed where a building goes gives its ground back as a removed building's does
// (types 4 and 5); one whose "flags" say it belongs to its place (2) keeps its cut.
TEST_F(TerrainPuncherTest, ADecorationRemovedForABuildingGivesItsGroundBack) {
  Plan("rock", {"####", "####", "####", "####"});
  MakeDatabase(R"(
CREATE TABLE Models (id INTEGER PRIMARY KEY, path TEXT, name TEXT, flags INTEGER);
INSERT INTO Models VALUES (40, '', 'rock', 0);
INSERT INTO Models VALUES (41, '', 'rock', 2);
)");
  st_PunchParams const placed{-1, -1, 15, 16, 128, 4, true};
  cl_Vector3 const here = Middle(8, 8), there = Middle(24, 24);
  for (cl_Vector3 const& at : {here, there})
    EXPECT_TRUE(Puncher::PunchMapToTerrain(m_spWorld, at, cl_Vector3(), "rock", placed, false));
  std::vector<std::string> const cut = Types(4, 4, 9, 9);
  ASSERT_EQ(Types(20, 20, 9, 9), cut);
  cl_SmartPointer<cl_TerrainDecorator> decorator = new cl_TerrainDecorator();
  decorator->ExportElement(40, here, services::cl_Matrix3x4(), false);
  decorator->ExportElement(41, there, services::cl_Matrix3x4(), false);
  ASSERT_TRUE(decorator->InsertElements(m_spWorld));
  for (cl_Vector3 const& at : {here, there})
    EXPECT_TRUE(decorator->RemoveNearElements(m_spWorld, at, 100.0f));
  std::vector<std::string> restored = cut;
  for (std::string& row : restored)
    for (char& c : row) c = c == 'o' ? 'd' : c;
  EXPECT_NE(restored, cut);
  EXPECT_EQ(Types(4, 4, 9, 9), restored);
  EXPECT_EQ(Types(20, 20, 9, 9), cut);
  ASSERT_EQ(decorator->GetElementCount(), 1);
  EXPECT_EQ(decorator->GetElement(0).m_ModelID, 41);
}

}  // namespace
}  // namespace punchtest
