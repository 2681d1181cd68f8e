// Terrain brushes and store rects on the stand-in terrain: a flat 16 x 16 height grid of
// 100-unit quads registered as "\World3D\Terrain".
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Scene.h"
#include "Terrain.h"
#include "ToolFixture.h"
#include "editkit/TerrainTool.h"
#include "kernel/Core.h"

namespace {

using namespace yarvo::editkit;
using yarvo::cl_SmartPointer;
using yarvo::kernel::cl_Core;
using yarvo::platform::renderer::cl_StandInScene;
using yarvo::platform::renderer::cl_StandInTerrain;
using yarvo::services::cl_Vector3;

// Cells run from 0 to 15 on both axes.
constexpr int kSize = 16;

struct st_Touch {
  int x, y;
  float weight;
};
// The brush is a plain function and cannot capture, so its calls are gathered in a global that
// SetUp empties before each test.
std::vector<st_Touch> g_Touched;

// Changes no terrain: tests that use it look at the chosen cells and weights alone, and may paint
// repeatedly over the same ground.
void RecordingBrush(yarvo::drawcore::i_Terrain3D&, int x, int y, float weight, float, void*) {
  g_Touched.push_back({x, y, weight});
}

// Makes the terrain scene and registers it; Remove takes it out again.
struct st_TerrainScene {
  st_TerrainScene() {
    m_spTerrain = new cl_StandInTerrain();
    m_spTerrain->Init(kSize, kSize, std::vector<float>(kSize * kSize, 0.0f), 100.0f);
    m_spScene = new cl_StandInScene();
    m_spScene->SetTerrain(m_spTerrain);
    auto* core = cl_Core::GetInstance();
    // Asked before the scene is registered below \World3D, for afterwards the lookup could not
    // tell whether that node was there already. The destructor removes it only if it was absent,
    // and takes out the scene first.
    m_OwnWorld = core->FindNode("\\World3D") == nullptr;
    core->RegisterNode(*m_spScene, "\\World3D\\Terrain");
  }
  ~st_TerrainScene() {
    auto* core = cl_Core::GetInstance();
    core->UnregisterNode(*m_spScene);
    if (m_OwnWorld) core->UnregisterNode("\\World3D");
  }
  cl_SmartPointer<cl_StandInTerrain> m_spTerrain;
  cl_SmartPointer<cl_StandInScene> m_spScene;
  bool m_OwnWorld = false;
};

class TerrainToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Touched.clear();
    m_spTool = new cl_TerrainTool();
    m_spTool->Init();
  }

  // A world position inside height-grid cell (x, y) (x and z; the height is unused).
  static cl_Vector3 AtCell(int x, int y) {
    // The grid is centred on the world's origin, with 7.5 as the middle of 0 to 15. Cell (7, 7)
    // gives x = z = -40 and cell (0, 0) gives -740; the extra 10 units keep the position off the
    // grid point itself.
    return {(x - 7.5f) * 100.0f + 10.0f, 999.0f, (y - 7.5f) * 100.0f + 10.0f};
  }
  bool Paint(i_TerrainStoreRect& rect, int x, int y, TerrainBrushFunction brush, float strength,
             void* data) {
    return m_spTool->ProcessBrushFunction(rect, brush, AtCell(x, y), strength, data);
  }
  cl_StandInTerrain& Terrain() { return *m_Scene.m_spTerrain; }

  // Declared before the tool, so the terrain is registered before SetUp creates the tool and
  // outlives it on the way out.
  st_TerrainScene m_Scene;
  cl_SmartPointer<cl_TerrainTool> m_spTool;
};

TEST_F(TerrainToolTest, StoreRectsGrowByEightAndStopAtTheLayersLastCell) {
  struct st_Case {
    std::vector<std::pair<int, int>> cells;  // stored in this order
    // Bounds are inclusive. A first cell (3, 5) gets max(3, 8) = 8 and max(5, 8) = 8 as its upper
    // ends; (14, 14) already lies past 8, so its rectangle is a single cell.
    int minX, maxX, minY, maxY;
  } const cases[] = {
      {{{3, 5}}, 3, 8, 5, 8},
      {{{0, 0}}, 0, 0, 0, 0},
      {{{3, 5}, {9, 5}}, 3, 15, 5, 8},         // grows past the new cell, up to the last cell
      {{{3, 5}, {2, 5}}, 0, 8, 5, 8},          // grows down by 8, not below 0
      {{{14, 14}}, 14, 14, 14, 14},            // [x, max(x, 8)]
      {{{10, 10}, {12, 12}}, 10, 15, 10, 15},  // 18 would reach past the count (16)
      {{{3, 5}, {4, 6}}, 3, 8, 5, 8},          // inside: unchanged
  };
  for (auto const& c : cases) {
    // A new rectangle for each case, because the bounds carry over from one StoreValue to the
    // next.
    cl_SmartPointer<cl_TerrainHeightStoreRect> rect = new cl_TerrainHeightStoreRect();
    for (auto [x, y] : c.cells) EXPECT_TRUE(rect->StoreValue(Terrain(), x, y));
    EXPECT_EQ(rect->GetMinX(), c.minX) << c.cells.back().first;
    EXPECT_EQ(rect->GetMaxX(), c.maxX) << c.cells.back().first;
    EXPECT_EQ(rect->GetMinY(), c.minY) << c.cells.back().second;
    EXPECT_EQ(rect->GetMaxY(), c.maxY) << c.cells.back().second;
  }
  // A cell past the layer leaves an empty rectangle: false.
  cl_SmartPointer<cl_TerrainHeightStoreRect> beyond = new cl_TerrainHeightStoreRect();
  EXPECT_FALSE(beyond->StoreValue(Terrain(), 20, 3));
}

TEST_F(TerrainToolTest, RestoreAndStoreGiveBackTheStrokeExactly) {
  // No two cells get the same height, so a shifted row or swapped axes in the stored data would
  // show. The fractions are not exact in binary, so any recomputing instead of copying would
  // likely show as well.
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) Terrain().SetGridHeight(x, y, 0.1f * x + 0.37f * y);
  // Read back from the terrain and not taken from the formula, so the comparison is with what the
  // grid really holds.
  std::vector<float> before;
  for (int i = 0; i < kSize * kSize; ++i)
    before.push_back(Terrain().GetGridHeight(i % kSize, i / kSize));

  cl_SmartPointer<cl_TerrainHeightStoreRect> rect = new cl_TerrainHeightStoreRect();
  // The stroke is framed by StartStoring before the first dab and FinishStoring after the last;
  // Restore and Store come after that.
  EXPECT_TRUE(rect->StartStoring());
  // With 100-unit quads this is a grid radius of 4.
  m_spTool->SetValueFloat("Radius", 400.0f);
  float amount = 3.3f;
  // Two dabs: the second grows the rectangle the first made.
  EXPECT_TRUE(Paint(*rect, 4, 4, TerrainRaiseCallback, 7.0f, &amount));
  EXPECT_TRUE(Paint(*rect, 12, 9, TerrainRaiseCallback, 7.0f, &amount));
  EXPECT_TRUE(rect->FinishStoring());
  std::vector<float> painted;
  for (int i = 0; i < kSize * kSize; ++i)
    painted.push_back(Terrain().GetGridHeight(i % kSize, i / kSize));
  // Without this check a brush that did nothing would let both round trips below pass.
  ASSERT_NE(painted, before);

  // Restore brings back the heights from before the stroke and Store puts the painted ones in
  // again. Both are compared over the whole grid, not just the rectangle, so a stray write outside
  // it would be found too.
  EXPECT_TRUE(rect->Restore());
  for (int i = 0; i < kSize * kSize; ++i)
    EXPECT_EQ(Terrain().GetGridHeight(i % kSize, i / kSize), before[i]) << i;
  EXPECT_TRUE(rect->Store());
  for (int i = 0; i < kSize * kSize; ++i)
    EXPECT_EQ(Terrain().GetGridHeight(i % kSize, i / kSize), painted[i]) << i;

  // Nothing stored: nothing to write back.
  cl_SmartPointer<cl_TerrainGrassStoreRect> empty = new cl_TerrainGrassStoreRect();
  EXPECT_FALSE(empty->Restore());
  EXPECT_FALSE(empty->Store());
}

TEST_F(TerrainToolTest, WaterAndColourLayersKeepTheirValues) {
  cl_SmartPointer<cl_TerrainWaterStoreRect> water = new cl_TerrainWaterStoreRect();
  float wx = Terrain().GridToWorldX(5), wy = Terrain().GridToWorldY(5);
  // One float carries both the water's presence and its level: 100003 means water at level 3,
  // while a plain 3 keeps the level and turns the water off. GetData must return the same packed
  // form, or a restored rectangle would lose one of the two.
  water->SetData(Terrain(), 5, 5, 100003.0f);
  EXPECT_TRUE(Terrain().GetWaterAt(wx, wy));
  EXPECT_EQ(Terrain().GetWaterHeight(wx, wy), 3.0f);
  EXPECT_EQ(water->GetData(Terrain(), 5, 5), 100003.0f);
  water->SetData(Terrain(), 5, 5, 3.0f);
  EXPECT_FALSE(Terrain().GetWaterAt(wx, wy));
  EXPECT_EQ(Terrain().GetWaterHeight(wx, wy), 3.0f);  // the flat ground lies below the level
  EXPECT_EQ(water->GetData(Terrain(), 5, 5), 3.0f);

  cl_SmartPointer<cl_TerrainColorStoreRect> colour = new cl_TerrainColorStoreRect();
  Terrain().SetMaterialAt(5, 5, 9);
  // The colour layer reads 0 although the cell has material 9, and writing 4 to it leaves that
  // material alone: the two layers do not share storage here.
  EXPECT_EQ(colour->GetData(Terrain(), 5, 5), 0.0f);
  colour->SetData(Terrain(), 5, 5, 4.0f);
  EXPECT_EQ(Terrain().GetMaterialAt(5, 5), 9);
}

TEST_F(TerrainToolTest, BrushShapesPickTheirCellsAndWeights) {
  cl_SmartPointer<cl_TerrainHeightStoreRect> rect = new cl_TerrainHeightStoreRect();
  m_spTool->SetValueFloat("Radius", 200.0f);  // grid radius 2
  EXPECT_EQ(m_spTool->GetGridRadius(Terrain()), 2);

  m_spTool->SetValueInt("BrushType", EN_TERRAINBRUSH_SQUARE);
  // Radius 2 around (0, 0) spans -2 to 2. The negative rows and columns are skipped, which leaves
  // 0 to 2 on each axis, so 3 x 3 = 9 cells.
  EXPECT_TRUE(Paint(*rect, 0, 0, RecordingBrush, 1.0f, nullptr));
  ASSERT_EQ(g_Touched.size(), 9u);
  for (st_Touch const& t : g_Touched) {
    EXPECT_TRUE(t.x >= 0 && t.x <= 2 && t.y >= 0 && t.y <= 2) << t.x << "," << t.y;
    EXPECT_EQ(t.weight, 1.0f);
  }
  // At the far corner the rows and columns past the grid end the walk.
  g_Touched.clear();
  // Here 13 to 15 remain on each axis, again 9 cells.
  EXPECT_TRUE(Paint(*rect, 15, 15, RecordingBrush, 1.0f, nullptr));
  EXPECT_EQ(g_Touched.size(), 9u);

  m_spTool->SetValueInt("BrushType", EN_TERRAINBRUSH_CIRCLE);
  g_Touched.clear();
  // A cell must lie closer than the radius. Offsets of -1 to 1 qualify, the diagonal being about
  // 1.41 away, while an offset of 2 does not, so a 3 x 3 block is left.
  EXPECT_TRUE(Paint(*rect, 7, 7, RecordingBrush, 1.0f, nullptr));
  EXPECT_EQ(g_Touched.size(), 9u);  // distance exactly 2, as (9, 7), is left out
  for (st_Touch const& t : g_Touched) EXPECT_FALSE(t.x == 9 && t.y == 7);

  // The default fall-off: linear 1, intensity 0.1.
  m_spTool->SetValueInt("BrushType", EN_TERRAINBRUSH_SOFT);
  m_spTool->SetValueFloat("Radius", 400.0f);  // grid radius 4
  g_Touched.clear();
  EXPECT_TRUE(Paint(*rect, 7, 7, RecordingBrush, 5.0f, nullptr));
  auto weightAt = [](int x, int y) {
    for (st_Touch const& t : g_Touched)
      if (t.x == x && t.y == y) return t.weight;
    // Stands for an untouched cell; it cannot be mistaken for a weight, since cells at 0.0001 or
    // less are skipped.
    return -1.0f;
  };
  // Strength 5 times intensity 0.1 gives 0.5 at the centre. Cell (9, 7) is 2 of 4 away, so the
  // linear fall-off halves it to 0.25; (11, 7) is a full radius away, falls to 0 and is not
  // visited.
  EXPECT_FLOAT_EQ(weightAt(7, 7), 0.5f);
  EXPECT_FLOAT_EQ(weightAt(9, 7), 0.25f);
  EXPECT_EQ(weightAt(11, 7), -1.0f);
  // The exponential term's base is 2.71.
  m_spTool->SetValueFloat("FallOffLinear", 0.0f);
  m_spTool->SetValueFloat("FallOffE", 1.0f);
  g_Touched.clear();
  EXPECT_TRUE(Paint(*rect, 7, 7, RecordingBrush, 1.0f, nullptr));
  // With the linear share at 0 the exponential term acts alone: at half the radius its exponent is
  // -1.25, scaled by the intensity 0.1 at strength 1.
  EXPECT_FLOAT_EQ(weightAt(9, 7), 0.1f * std::pow(2.71f, -1.25f));
  // Weights of 0.0001 or less skip the cell.
  m_spTool->SetValueFloat("FallOffE", 0.0f);
  m_spTool->SetValueFloat("FallOffConst", 1.0f);
  // A constant fall-off of 1 at strength 1 puts the weight right on the limit, which still counts
  // as too small.
  m_spTool->SetValueFloat("Intensity", 0.0001f);
  g_Touched.clear();
  EXPECT_TRUE(Paint(*rect, 7, 7, RecordingBrush, 1.0f, nullptr));
  EXPECT_TRUE(g_Touched.empty());

  // No brush, a radius below 1, an unknown shape.
  EXPECT_FALSE(Paint(*rect, 7, 7, nullptr, 1.0f, nullptr));
  m_spTool->SetValueFloat("Radius", 0.5f);
  EXPECT_FALSE(Paint(*rect, 7, 7, RecordingBrush, 1.0f, nullptr));
  m_spTool->SetValueInt("BrushType", 5);
  g_Touched.clear();
  // The radius is still 0.5, yet this call returns true: a shape that matches none of the known
  // ones walks no cells and is not refused for its radius.
  EXPECT_TRUE(Paint(*rect, 7, 7, RecordingBrush, 1.0f, nullptr));
  EXPECT_TRUE(g_Touched.empty());
}

TEST_F(TerrainToolTest, ActivePointsThinOutAboveGridRadius32) {
  yarvo::kernel::cl_Array<st_TerrainPoint> points;
  m_spTool->SetValueInt("BrushType", EN_TERRAINBRUSH_CIRCLE);
  m_spTool->SetValueFloat("Radius", 200.0f);
  EXPECT_TRUE(m_spTool->GetActivePoints(AtCell(7, 7), 0.0f, points, nullptr));
  // The same nine cells that the circle brush visits at this radius.
  EXPECT_EQ(points.GetSize(), 9);

  points.Clear();
  m_spTool->SetValueInt("BrushType", EN_TERRAINBRUSH_SQUARE);
  m_spTool->SetValueFloat("Radius", 3300.0f);  // grid radius 33: every second row and column
  EXPECT_TRUE(m_spTool->GetActivePoints(AtCell(7, 7), 0.0f, points, nullptr));
  // Offsets -33 to 33 are 67 positions; every second one, starting with the first, makes 34 per
  // axis. The grid has just 16 cells a side, so points outside it are kept in the list.
  EXPECT_EQ(points.GetSize(), 34 * 34);
  for (int i = 0; i < points.GetSize(); ++i) {
    // Parity is measured from the first column, 7 - 33 = -26, because the thinning starts counting
    // there and not at cell 0.
    EXPECT_EQ((points[i].x - (7 - 33)) % 2, 0);
    EXPECT_EQ((points[i].y - (7 - 33)) % 2, 0);
  }

  m_spTool->SetValueFloat("Radius", 0.9f);
  // Below one quad the grid radius is 0 and the call is refused.
  EXPECT_FALSE(m_spTool->GetActivePoints(AtCell(7, 7), 0.0f, points, nullptr));
}

TEST(TerrainNoise, MatchesItsGoldenValues) {
  // Computed apart with 32-bit wrapping arithmetic; the last ones wrap many times.
  struct st_Case {
    float u, v;
    double expected;
  } const cases[] = {
      {0.0f, 0.0f, 0.17828862675620866},      {1.5f, 2.25f, 0.22245299186712753},
      {2.5f, 2.5f, 0.3745305655601745},       {1000.5f, 999.25f, 0.44732342366284383},
      {40000.5f, 3.75f, 0.19453248730084544},
  };
  // The function needs just the two coordinates, so no terrain is set up. The tolerance allows for
  // float rounding but not for a different hash value.
  for (auto const& c : cases) EXPECT_NEAR(TerrainNoise(c.u, c.v), c.expected, 1e-6) << c.u;
}

TEST_F(TerrainToolTest, BrushFunctionsChangeTheirLayer) {
  float const nan = std::numeric_limits<float>::quiet_NaN();
  float amount = 2.0f, target = 20.0f, amplitude = 2.0f;
  // The water values pack the switch into the lowest bit and the level above it: 7 is 2 x 3 + 1,
  // water on at level 3, and 8 is 2 x 4, water off at level 4.
  int material = 9, waterOn = 7, waterOff = 8;
  // More than a byte can hold: cut to eight bits it would read back as 44.
  unsigned short grass = 300;
  unsigned char wood = 7, collision = 5;
  st_AutoTextureTable autoTable;
  autoTable.m_Count = 3;
  // The entry with material -1 is left out of the total despite its weight of 100; counted in, W
  // would be 102.
  int materials[] = {-1, 4, 6}, weights[] = {100, 1, 1};  // W = 2: every pick lands on 4
  for (int i = 0; i < 3; ++i)
    autoTable.m_Materials[i] = materials[i], autoTable.m_Weights[i] = weights[i];
  st_AutoTextureTable noEntries;

  auto height = [this] { return Terrain().GetGridHeight(5, 5); };
  float wx = Terrain().GridToWorldX(5), wy = Terrain().GridToWorldY(5);
  struct st_Case {
    char const* what;
    TerrainBrushFunction brush;
    // From height 10, raise adds weight times amount: 0.5 x 2 gives 11. A weight of 4 and one that
    // is no number both act as 1 and give 12. Level moves by its weight towards the target: 10 +
    // 0.25 x (20 - 10) = 12.5.
    float weight, noise;
    // A null pointer must leave the layer as it was for the callbacks that take their value from
    // here. The box filter needs none and works with null.
    void* data;
    // The checks capture the locals by reference, so they are run inside this function. The
    // material, grass, wood, collision and water cases pass weight 0 and still expect their value:
    // these callbacks write it whole, not in proportion.
    std::function<void()> check;
  } const cases[] = {
      {"raise", TerrainRaiseCallback, 0.5f, 0.3f, &amount, [&] { EXPECT_EQ(height(), 11.0f); }},
      {"raise, no number", TerrainRaiseCallback, nan, 0.3f, &amount,
       [&] { EXPECT_EQ(height(), 12.0f); }},
      {"raise, capped", TerrainRaiseCallback, 4.0f, 0.3f, &amount,
       [&] { EXPECT_EQ(height(), 12.0f); }},
      {"raise, no data", TerrainRaiseCallback, 1.0f, 0.3f, nullptr,
       [&] { EXPECT_EQ(height(), 10.0f); }},
      {"lower", TerrainLowerCallback, 0.5f, 0.3f, &amount, [&] { EXPECT_EQ(height(), 9.0f); }},
      {"level", TerrainLevelCallback, 0.25f, 0.3f, &target, [&] { EXPECT_EQ(height(), 12.5f); }},
      {"level, no data", TerrainLevelCallback, 0.25f, 0.3f, nullptr,
       [&] { EXPECT_EQ(height(), 10.0f); }},
      // Neighbours 0 but (6, 4), left out of the kernel: (10 × 4) / 15.
      {"box filter", TerrainBoxFilterCallback, 1.0f, 0.3f, nullptr,
       [&] { EXPECT_FLOAT_EQ(height(), 40.0f / 15.0f); }},
      {"noise", TerrainNoiseCallback, 1.0f, 0.5f, &amplitude,
       [&] { EXPECT_NEAR(height(), 9.623591696680524, 1e-5); }},
      {"noise, no data", TerrainNoiseCallback, 1.0f, 0.5f, nullptr,
       [&] { EXPECT_EQ(height(), 10.0f); }},
      {"automatic texture", TerrainAutoTexCallback, 1.0f, 0.5f, &autoTable,
       [&] { EXPECT_EQ(Terrain().GetMaterialAt(5, 5), 4); }},
      {"automatic texture, no entries", TerrainAutoTexCallback, 1.0f, 0.5f, &noEntries,
       [&] { EXPECT_EQ(Terrain().GetMaterialAt(5, 5), 1); }},
      {"material", TerrainSetMaterialCallback, 0.0f, 0.3f, &material,
       [&] { EXPECT_EQ(Terrain().GetMaterialAt(5, 5), 9); }},
      {"material, no data", TerrainSetMaterialCallback, 0.0f, 0.3f, nullptr,
       [&] { EXPECT_EQ(Terrain().GetMaterialAt(5, 5), 1); }},
      {"grass", TerrainSetGrassCallback, 0.0f, 0.3f, &grass,
       [&] { EXPECT_EQ(Terrain().GetGrassAt(5, 5), 300); }},
      {"wood", TerrainSetWoodCallback, 0.0f, 0.3f, &wood,
       [&] { EXPECT_EQ(Terrain().GetWoodAt(5, 5), 7); }},
      {"collision", TerrainCollMatCallback, 0.0f, 0.3f, &collision,
       [&] { EXPECT_EQ(Terrain().GetTerrainType(5, 5), 5); }},
      {"water on", TerrainWaterLevelCallback, 0.0f, 0.3f, &waterOn,
       [&] {
         EXPECT_TRUE(Terrain().GetWaterAt(wx, wy));
         EXPECT_EQ(Terrain().GetWaterHeight(wx, wy), 3.0f);
       }},
      {"water off", TerrainWaterLevelCallback, 0.0f, 0.3f, &waterOff,
       [&] {
         EXPECT_FALSE(Terrain().GetWaterAt(wx, wy));
         Terrain().SetGridHeight(5, 5, 0.0f);  // dry ground above the level reads no water
         EXPECT_EQ(Terrain().GetWaterHeight(wx, wy), 4.0f);
       }},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    // Cases share one terrain, so the heights are laid flat again before each of them.
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) Terrain().SetGridHeight(x, y, 0.0f);
    Terrain().SetGridHeight(5, 5, 10.0f);
    // A spike on a diagonal neighbour: if the box filter read that cell, the result would be far
    // from 40 / 15.
    Terrain().SetGridHeight(6, 4, 1000.0f);
    // The cases without data or entries expect to find this 1 unchanged. Grass, wood, collision
    // and water are not reset, as no case relies on their earlier value.
    Terrain().SetMaterialAt(5, 5, 1);
    c.brush(Terrain(), 5, 5, c.weight, c.noise, c.data);
    c.check();
  }
}

}  // namespace

namespace tooltest {

TEST_F(ToolTest, ConvertCollisionMapFollowsTheMaterialsTable) {
  RunWithTool([](cl_TestGame&, cl_Tool& tool) {
    auto* terrainTool = yarvo::DynamicCast<cl_TerrainTool>(tool.FindChild("TerrainTool"));
    ASSERT_TRUE(terrainTool);
    // ConvertCollisionMap takes no terrain, so the scene must be registered before the call. It
    // goes out of scope at the end of the lambda, while the game is still there to unregister it
    // from.
    st_TerrainScene scene;
    cl_StandInTerrain& terrain = *scene.m_spTerrain;
    // Materials 1 (path material 5), 31 (4) and 2 (road, 2) exist; 0 and 300 (44) do not.
    int const set[][2] = {{1, 5}, {31, 4}, {0, 12}, {300, 12}, {258, 2}};
    // The cells lie side by side in row 0. Only the low byte of a material counts: 258 becomes 2
    // and takes its type, 300 becomes 44, which has no entry and gets 12 as material 0 does.
    for (int i = 0; i < 5; ++i) terrain.SetMaterialAt(i, 0, set[i][0]);
    // An old type on a cell whose material was never set, to show that the conversion overwrites
    // the whole map and not just the cells above.
    terrain.SetTerrainType(14, 14, 99);
    EXPECT_TRUE(terrainTool->ConvertCollisionMap());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(terrain.GetTerrainType(i, 0), set[i][1]) << set[i][0];
    EXPECT_EQ(terrain.GetTerrainType(14, 14), 12);  // material 0 everywhere else
  });
}

}  // namespace tooltest
