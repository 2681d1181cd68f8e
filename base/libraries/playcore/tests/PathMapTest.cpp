#include <cmath>
#include <cstring>

#include "PathFixture.h"
#include "drawcore/Image.h"
#include "drawcore/Terrain3D.h"
#include "os/ByteOrder.h"
#include "services/Log.h"

namespace pathtest {
namespace {

using MapFolder = PathFolder;

TEST_F(MapFolder, BitmapsSegmentAboveFortyEightCellsAndRefuseUnpalettedImages) {
  struct st_Case {
    int w, h;
    bool segments;
  } const cases[] = {{48, 48, false}, {49, 10, true}, {10, 49, true}};
  for (auto const& c : cases) {
    WriteBitmap("m.bmp", c.w, c.h, std::vector<unsigned char>(static_cast<size_t>(c.w * c.h), 3));
    cl_PathTerrainTypeMap map;
    ASSERT_TRUE(map.InitByBitmap(nullptr, "m.bmp")) << c.w;
    EXPECT_EQ(map.AllowsSegmenting(), c.segments) << c.w << "x" << c.h;
    EXPECT_EQ(map.GetWidth(), c.w);
    EXPECT_EQ(map.GetTerrainType(c.w - 1, c.h - 1), 3);
    EXPECT_EQ(map.GetTerrainType(c.w, 0), 0);
    EXPECT_TRUE(map.InitByBitmap(nullptr, "m.bmp"));  // a second initialisation changes nothing
  }
  // The palette index is the type, rows from the top.
  WriteBitmap("rows.bmp", 3, 2, {0, 1, 2, 3, 4, 5});
  cl_PathTerrainTypeMap rows;
  ASSERT_TRUE(rows.InitByBitmap(nullptr, "ROWS.BMP"));
  EXPECT_EQ(rows.GetTerrainType(2, 0), 2);
  EXPECT_EQ(rows.GetTerrainType(0, 1), 3);

  // A 24-bit image has no palette: refused with a line.
  std::vector<unsigned char> rgb;
  auto put = [&](uint32_t v, int n) { yarvo::platform::os::AppendLE(rgb, v, n); };
  rgb.push_back('B'), rgb.push_back('M');
  put(54 + 16, 4), put(0, 4), put(54, 4), put(40, 4), put(2, 4), put(2, 4), put(1, 2), put(24, 2);
  put(0, 4), put(16, 4), put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
  rgb.insert(rgb.end(), 16, 0x40);
  WriteBytes(m_Root / "rgb.bmp", rgb);
  yarvo::services::cl_LogCapture log;
  cl_PathTerrainTypeMap unpaletted;
  EXPECT_FALSE(unpaletted.InitByBitmap(nullptr, "rgb.bmp"));
  EXPECT_TRUE(log.Contains(yarvo::services::EN_LOG_LEVEL_ERROR, "not an 8-bit paletted image"));
  EXPECT_FALSE(unpaletted.IsInitialized());
  EXPECT_FALSE(unpaletted.InitByBitmap(nullptr, "missing.bmp"));
}

// The writer of type bitmaps (the data tool's) refuses the sizes the reader refuses, by the same
// bound: a 65,537 x 1,024 raster is just over it.
TEST_F(MapFolder, TypeBitmapsOverTheImageBoundAreNeitherWrittenNorRead) {
  int const width = 65537, height = 1024;
  ASSERT_GT(uint64_t(width) * height, yarvo::drawcore::cl_Image::ms_MaxPixels);
  EXPECT_TRUE(cl_PathTerrainTypeMap::EncodeTypeBitmap(
                  width, height, std::vector<unsigned char>(size_t(width) * height, 1))
                  .empty());
  WriteBytes(m_Root / "wide.bmp", EmptyRunLengthBitmap(width, height));
  cl_PathTerrainTypeMap map;
  EXPECT_FALSE(map.InitByBitmap(nullptr, "wide.bmp"));
  // Within the bound both sides agree as well.
  WriteBytes(m_Root / "tall.bmp", EmptyRunLengthBitmap(1, 1 << 26));
  EXPECT_TRUE(map.InitByBitmap(nullptr, "tall.bmp"));
  EXPECT_EQ(map.GetHeight(), 1 << 26);
  EXPECT_EQ(cl_PathTerrainTypeMap::EncodeTypeBitmap(3, 1, {1, 2, 3}).size(), 14u + 40 + 1024 + 4);
}

TEST_F(MapFolder, CollisionMapCoordinatesAndHeights) {
  st_Cmf file;
  // A 40 x 20 material map centred on the origin, and a flat height map (min = max).
  file.Record(4, file.Raster(40, 20, {0, 0, 0}, {}, false));
  file.Record(3, file.Raster(40, 20, {0, 0, 0}, {7.0f, 7.0f}, false, 0.0f, 200));
  WriteBytes(m_Root / "house.cmf", file.Bytes());
  cl_PathTerrainTypeMap map;
  ASSERT_TRUE(map.InitByCMF(nullptr, "house.cmf", -1.0f));
  EXPECT_FALSE(map.AllowsSegmenting());
  EXPECT_EQ(map.GetScale(), 12.5f);
  EXPECT_EQ(map.GetMaterialMap()->m_Origin, cl_Vector3(-250, 0, -125));
  EXPECT_EQ(map.GetHeightStep(), -1.0f);
  EXPECT_EQ(map.GetTerrainHeight(3, 3), 0.0f);

  Cell cell;
  ASSERT_TRUE(map.Convert3DTo2D({-243.75f, 7, -125}, cell));
  EXPECT_EQ(cell, Cell(1, 0));  // p = (0.5, 0): one half goes up
  cl_Vector3 const back = map.Convert2DTo3D({1, 0});
  EXPECT_EQ(back.x, -237.5f);
  EXPECT_EQ(back.z, -125.0f);
  EXPECT_EQ(map.Convert3DTo2DDirected({-243.75f, 7, -125}, {0, 0, -500}), Cell(1, 0));

  // Left of the origin: false, or the negative cell with a line; far out of range: false.
  EXPECT_FALSE(map.Convert3DTo2D({-300, 0, 0}, cell));
  EXPECT_FALSE(map.Convert3DTo2D({1e30f, 0, 0}, cell));
  EXPECT_FALSE(map.Convert3DTo2D({NAN, 0, 0}, cell));
  yarvo::services::cl_LogCapture log;
  EXPECT_EQ(map.Convert3DTo2D(cl_Vector3(-300, 0, -125)).x, -3);
  EXPECT_TRUE(
      log.Contains(yarvo::services::EN_LOG_LEVEL_ERROR, "Converted 2D Position is negative"));
  EXPECT_FALSE(map.InitByCMF(nullptr, "house.cmf", -1.0f));  // a second initialisation fails
}

TEST_F(MapFolder, HeightStepComesFromTheHeightRange) {
  st_Cmf file;
  file.Record(4, file.Raster(2, 2, {0, 0, 0}, {}, false));
  file.Record(3, file.Raster(2, 2, {0, 0, 0}, {10.0f, 265.0f}, false, 0.0f, 2));
  WriteBytes(m_Root / "hill.cmf", file.Bytes());
  cl_PathTerrainTypeMap map;
  ASSERT_TRUE(map.InitByCMF(nullptr, "hill.cmf", -1.0f));
  EXPECT_FLOAT_EQ(map.GetHeightStep(), 255.0f * 0.003921569f);
  EXPECT_FLOAT_EQ(map.GetTerrainHeight(1, 1), 2 * map.GetHeightStep() + 10.0f);
  EXPECT_EQ(map.GetTerrainHeight(2, 0), 0.0f);
  EXPECT_EQ(map.GetMaxHeight(), 265.0f);
}

// A cell's ground point in one call is what its point and that point's height asked apart give,
// bit for bit: inside, on the edges, outside and left of the origin (where the point's own cell
// is another than the one asked for).
void ExpectGroundPointsAsApart(cl_PathTerrainTypeMap const& map, std::vector<Cell> const& cells) {
  for (Cell const& cell : cells) {
    yarvo::services::cl_LogCapture quiet;
    cl_Vector3 apart = map.Convert2DTo3D(cell);
    apart.y = map.GetTerrainHeight(apart, false, false);
    cl_Vector3 const together = map.GroundPointOfCell(cell);
    EXPECT_EQ(std::memcmp(&apart, &together, sizeof apart), 0)
        << cell.x << " " << cell.y << ": " << apart.y << " " << together.y;
  }
}

TEST_F(MapFolder, AGroundPointIsTheCellsPointAndItsHeight) {
  st_Cmf file;
  file.Record(4, file.Raster(40, 20, {0, 0, 0}, {}, false));
  file.Record(3, file.Raster(40, 20, {0, 0, 0}, {10.0f, 265.0f}, false, 0.0f, 2));
  WriteBytes(m_Root / "slope.cmf", file.Bytes());
  cl_PathTerrainTypeMap map;
  ASSERT_TRUE(map.InitByCMF(nullptr, "slope.cmf", -1.0f));
  std::vector<unsigned char>& heights = map.GetHeightMap()->m_Data;
  for (size_t i = 0; i < heights.size(); ++i) heights[i] = static_cast<unsigned char>(i * 37 + 5);
  ExpectGroundPointsAsApart(map, {{0, 0},
                                  {1, 0},
                                  {17, 11},
                                  {39, 19},
                                  {40, 0},
                                  {0, 20},
                                  {-1, 3},
                                  {3, -1},
                                  {-7, -7},
                                  {1000000, 5}});
}

using TerrainMap = PathWorld;

TEST_F(TerrainMap, AGroundPointOnTheTerrainIsTheCellsPointAndItsHeight) {
  cl_PathTerrainTypeMap* map = m_pFinder->GetMap(yarvo::kernel::cl_String("TERRAIN"));
  ASSERT_NE(map, nullptr);
  ExpectGroundPointsAsApart(*map, {{0, 0}, {1, 2}, {2, 2}, {3, 0}, {-1, 1}});
}

TEST_F(TerrainMap, ReadsAndSetsTypesThroughTheTerrain) {
  cl_PathTerrainTypeMap* map = m_pFinder->GetMap(yarvo::kernel::cl_String("TERRAIN"));
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(map->IsTerrainMap());
  EXPECT_EQ(map->GetFilename(), "TERRAIN");
  EXPECT_EQ(map->GetHeightMap(), nullptr);
  EXPECT_EQ(map->GetMaterialMap(), nullptr);
  EXPECT_EQ(map->GetWidth(), 3);
  EXPECT_FALSE(map->AllowsSegmenting());
  EXPECT_FLOAT_EQ(map->GetScale(), 0.01f);  // cells of 100 units
  yarvo::drawcore::i_Terrain3D* terrain = m_spScene->GetTerrain();
  Cell const cell = map->Convert3DTo2D(cl_Vector3(120, 0, -120));
  EXPECT_EQ(cell, Cell(terrain->WorldToMaterialMapX(120), terrain->WorldToMaterialMapY(-120)));
  EXPECT_EQ(map->GetTerrainType(cell.x, cell.y), 1);
  EXPECT_TRUE(map->SetTerrainType(cell.x, cell.y, 12));
  EXPECT_EQ(terrain->GetTerrainType(cell.x, cell.y), 12);
  EXPECT_EQ(map->GetTerrainType(cell.x, cell.y), 12);
  EXPECT_FALSE(map->SetTerrainType(3, 0, 12));
  EXPECT_EQ(map->Convert2DTo3D(cell).x, terrain->MaterialMapToWorldX(cell.x));
}

}  // namespace
}  // namespace pathtest
