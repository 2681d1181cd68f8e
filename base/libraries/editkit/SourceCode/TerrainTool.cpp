// The terrain brushes: the walk over the cells under a brush with its weights, the store rects
// that grow around a stroke, and the brush functions that change one cell of a layer.
#include "editkit/TerrainTool.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "drawcore/Scene3D.h"
#include "drawcore/Terrain3D.h"
#include "kernel/Core.h"
#include "services/Database.h"
#include "services/Log.h"

namespace yarvo::editkit {

// Changes the terrain's layers cell by cell and keeps what is needed to take a stroke back.
// ProcessBrushFunction walks the height-grid cells under the brush and, for each one it paints,
// first lets the store rect take in the old value and then calls the brush function. After the
// last stroke FinishStoring reads the new values, and from then on Restore and Store write the old
// or the new state back. Brush functions and store rects go through the same small setters, which
// also refresh the changed area. Cells are named by height-grid coordinates throughout, and the
// other layers are reached from there through world positions.
YARVO_IMPLEMENT_INTERFACE(i_TerrainStoreRect, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_CLASS(cl_TerrainHeightStoreRect, i_TerrainStoreRect, 0)
YARVO_IMPLEMENT_CLASS(cl_TerrainMaterialStoreRect, i_TerrainStoreRect, 0)
YARVO_IMPLEMENT_CLASS(cl_TerrainCollisionMaterialStoreRect, i_TerrainStoreRect, 0)
YARVO_IMPLEMENT_CLASS(cl_TerrainColorStoreRect, i_TerrainStoreRect, 0)
YARVO_IMPLEMENT_CLASS(cl_TerrainGrassStoreRect, i_TerrainStoreRect, 0)
YARVO_IMPLEMENT_CLASS(cl_TerrainWoodStoreRect, i_TerrainStoreRect, 0)
YARVO_IMPLEMENT_CLASS(cl_TerrainWaterStoreRect, i_TerrainStoreRect, 0)
YARVO_IMPLEMENT_CLASS(cl_TerrainTool, kernel::cl_CoreNode, 0)

using drawcore::i_Terrain3D;

// Looks the terrain up afresh on each call, so no pointer outlives a change of scene. The result
// is null when the node is missing, is no 3D scene or has no terrain, so callers must check it.
drawcore::i_Terrain3D* FindEditedTerrain() {
  auto* scene = yarvo::DynamicCast<drawcore::i_Scene3D>(
      kernel::cl_Core::GetInstance()->FindNode("\\World3D\\Terrain"));
  return scene ? scene->GetTerrain() : nullptr;
}

// ---- store rects

bool i_TerrainStoreRect::StoreValue(i_Terrain3D& terrain, int x, int y) {
  // Most cells of a stroke end here. A cell already inside keeps its first stored value, so
  // painting over it again doesn't replace the state from before the stroke.
  if (x >= m_MinX && x <= m_MaxX && y >= m_MinY && y <= m_MaxY) return true;
  int minX = m_MinX, maxX = m_MaxX, minY = m_MinY, maxY = m_MaxY;
  // A grown rectangle copies all it held: a large one grows by half its size at least, so a
  // stroke's copies stay a few times its area.
  bool hadCells = m_MinX <= m_MaxX && m_MinY <= m_MaxY && !m_Before.empty();
  // With columns 10 to 109 stored, the width is 100 and the growth 50, unless kGrowth is larger. A
  // cell at x = 110 then moves the right bound to 159, or to the layer's last column if that comes
  // first.
  int growX = hadCells ? std::max(kGrowth, (m_MaxX - m_MinX + 1) / 2) : kGrowth;
  int growY = hadCells ? std::max(kGrowth, (m_MaxY - m_MinY + 1) / 2) : kGrowth;
  // The upper bounds stop at the layer's last cell: a rectangle reaching its count would read
  // and write one cell past the layer.
  if (x < m_MinX) minX = std::max(0, std::min(x, m_MinX - growX));
  if (x > m_MaxX) maxX = std::min(GetMaxWidth(terrain) - 1, std::max(x, m_MaxX + growX));
  if (y < m_MinY) minY = std::max(0, std::min(y, m_MinY - growY));
  if (y > m_MaxY) maxY = std::min(GetMaxHeight(terrain) - 1, std::max(y, m_MaxY + growY));
  int rowWidth = maxX - minX + 1;
  int rows = maxY - minY + 1;
  // A layer without columns or rows gives an upper bound of -1 and so no cells. The stored
  // rectangle is still untouched at this point.
  if (rowWidth < 1 || rows < 1) return false;

  // The new block is filled completely before any member changes, because the copy below still
  // needs the old bounds and the old row width to find its values.
  std::vector<float> values(static_cast<size_t>(rowWidth) * rows);
  float* out = values.data();
  for (int row = minY; row <= maxY; ++row) {
    bool oldRow = hadCells && row >= m_MinY && row <= m_MaxY;
    for (int column = minX; column <= maxX; ++column) {
      // Cells of the old rectangle must come from the stored values, since the terrain may already
      // be painted there. Only the newly covered cells are read from the terrain, which works
      // because each cell is stored before it is painted.
      if (oldRow && column >= m_MinX && column <= m_MaxX)
        *out++ = m_Before[static_cast<size_t>(row - m_MinY) * m_RowWidth + (column - m_MinX)];
      else
        *out++ = GetData(terrain, column, row);
    }
  }
  // The values, the bounds and the row width change together. An index into the values is (row -
  // m_MinY) * m_RowWidth + (column - m_MinX), so any one of them out of step would read wrong
  // cells.
  m_Before.swap(values);
  m_MinX = minX, m_MaxX = maxX, m_MinY = minY, m_MaxY = maxY;
  m_RowWidth = rowWidth;
  return true;
}

// Reads the state after the stroke over the final rectangle. Call it once the last cell is
// painted: if the rectangle grows afterwards, the new values no longer match its bounds, and Store
// would write them to the wrong cells.
bool i_TerrainStoreRect::FinishStoring() {
  i_Terrain3D* terrain = FindEditedTerrain();
  if (!terrain) return false;
  m_After.clear();
  // Nothing was stored, which counts as success. The list of new values stays empty, and a later
  // Store returns false in WriteBack.
  if (m_RowWidth < 1) return true;
  m_After.reserve(m_Before.size());
  for (int row = m_MinY; row <= m_MaxY; ++row)
    for (int column = m_MinX; column <= m_MaxX; ++column)
      m_After.push_back(GetData(*terrain, column, row));
  return true;
}

// Walks rows and then columns, the same order in which StoreValue and FinishStoring fill their
// lists, so one running pointer is enough. The list must hold exactly one value for each cell of
// the current rectangle.
bool i_TerrainStoreRect::WriteBack(std::vector<float> const& values) {
  i_Terrain3D* terrain = FindEditedTerrain();
  if (!terrain || values.empty()) return false;
  float const* in = values.data();
  for (int row = m_MinY; row <= m_MaxY; ++row)
    for (int column = m_MinX; column <= m_MaxX; ++column) SetData(*terrain, column, row, *in++);
  return true;
}

bool i_TerrainStoreRect::Restore() { return WriteBack(m_Before); }
bool i_TerrainStoreRect::Store() { return WriteBack(m_After); }

namespace {

// What the terrain answers for the water height where there is none.
constexpr float kNoWaterLevel = -999999.0f;

// A layer's cell under height-grid cell (x, y), through the cell's world position.
struct st_LayerCell {
  int x;
  int y;
};

// Going through world units lets the material map have another resolution than the height grid.
// Materials and collision materials share this conversion, so both are changed in the same map
// cell.
st_LayerCell MaterialCell(i_Terrain3D& terrain, int x, int y) {
  return {terrain.WorldToMaterialMapX(terrain.GridToWorldX(float(x))),
          terrain.WorldToMaterialMapY(terrain.GridToWorldY(float(y)))};
}

st_LayerCell GrassCell(i_Terrain3D& terrain, int x, int y) {
  return {terrain.WorldToGrassMapX(terrain.GridToWorldX(float(x))),
          terrain.WorldToGrassMapY(terrain.GridToWorldY(float(y)))};
}

st_LayerCell WoodCell(i_Terrain3D& terrain, int x, int y) {
  return {terrain.WorldToWoodMapX(terrain.GridToWorldX(float(x))),
          terrain.WorldToWoodMapY(terrain.GridToWorldY(float(y)))};
}

// The write and the refresh belong together. Every height brush and the height store rect come
// through here, so undoing a stroke refreshes the terrain just as painting it does.
void SetHeight(i_Terrain3D& terrain, int x, int y, float height) {
  terrain.SetGridHeight(x, y, height);
  terrain.UpdateHeights(x, y, x + 1, y + 1);
}

void SetMaterial(i_Terrain3D& terrain, int x, int y, int material) {
  st_LayerCell cell = MaterialCell(terrain, x, y);
  terrain.SetMaterialAt(cell.x, cell.y, material);
  terrain.UpdateMaterials(cell.x, cell.y, cell.x + 1, cell.y + 1);
}

void SetCollisionMaterial(i_Terrain3D& terrain, int x, int y, unsigned char material) {
  st_LayerCell cell = MaterialCell(terrain, x, y);
  terrain.SetTerrainType(cell.x, cell.y, material);
  terrain.UpdateTerrainTypes(cell.x, cell.y, cell.x + 1, cell.y + 1);
}

void SetGrass(i_Terrain3D& terrain, int x, int y, unsigned short grass) {
  st_LayerCell cell = GrassCell(terrain, x, y);
  terrain.SetGrassAt(cell.x, cell.y, grass);
  terrain.UpdateGrass(cell.x, cell.y, cell.x + 1, cell.y + 1);
}

void SetWood(i_Terrain3D& terrain, int x, int y, unsigned char wood) {
  st_LayerCell cell = WoodCell(terrain, x, y);
  terrain.SetWoodAt(cell.x, cell.y, wood);
  terrain.UpdateWood(cell.x, cell.y, cell.x, cell.y);
}

// Water at the world position of height-grid cell (x, y): on or off, and the level.
void SetWater(i_Terrain3D& terrain, int x, int y, bool on, float level) {
  float worldX = terrain.GridToWorldX(float(x)), worldY = terrain.GridToWorldY(float(y));
  // The on/off flag is set even when the level is skipped below, so a cell that had no water can
  // be switched off again on undo.
  terrain.SetWaterAt(worldX, worldY, on);
  // A dry cell reads the terrain's "no water" answer; writing that back as the level would
  // drain every other water surface.
  if (level > kNoWaterLevel) terrain.SetWaterLevel(level, worldX, worldY);
}

}  // namespace

float cl_TerrainHeightStoreRect::GetData(i_Terrain3D& terrain, int x, int y) {
  return terrain.GetGridHeight(x, y);
}
void cl_TerrainHeightStoreRect::SetData(i_Terrain3D& terrain, int x, int y, float value) {
  SetHeight(terrain, x, y, value);
}
int cl_TerrainHeightStoreRect::GetMaxWidth(i_Terrain3D& terrain) {
  return terrain.GetHeightMapWidth();
}
int cl_TerrainHeightStoreRect::GetMaxHeight(i_Terrain3D& terrain) {
  return terrain.GetHeightMapHeight();
}

// Layer values travel as floats so that one store rect class can serve all layers. A float holds
// whole numbers exactly up to 16777216, so material indices below that come back unchanged.
float cl_TerrainMaterialStoreRect::GetData(i_Terrain3D& terrain, int x, int y) {
  st_LayerCell cell = MaterialCell(terrain, x, y);
  return float(terrain.GetMaterialAt(cell.x, cell.y));
}
void cl_TerrainMaterialStoreRect::SetData(i_Terrain3D& terrain, int x, int y, float value) {
  SetMaterial(terrain, x, y, int(value));
}
int cl_TerrainMaterialStoreRect::GetMaxWidth(i_Terrain3D& terrain) {
  return terrain.GetMaterialMapWidth();
}
int cl_TerrainMaterialStoreRect::GetMaxHeight(i_Terrain3D& terrain) {
  return terrain.GetMaterialMapHeight();
}

float cl_TerrainCollisionMaterialStoreRect::GetData(i_Terrain3D& terrain, int x, int y) {
  st_LayerCell cell = MaterialCell(terrain, x, y);
  return float(terrain.GetTerrainType(cell.x, cell.y));
}
void cl_TerrainCollisionMaterialStoreRect::SetData(i_Terrain3D& terrain, int x, int y,
                                                   float value) {
  // The step through int matters: converting a float straight to an unsigned char is undefined
  // when the value lies outside 0 to 255, while an int simply wraps.
  SetCollisionMaterial(terrain, x, y, static_cast<unsigned char>(int(value)));
}

void cl_TerrainColorStoreRect::SetData(i_Terrain3D& terrain, int x, int y, float) {
  st_LayerCell cell = MaterialCell(terrain, x, y);
  terrain.UpdateMaterials(cell.x, cell.y, cell.x + 1, cell.y + 1);
}

float cl_TerrainGrassStoreRect::GetData(i_Terrain3D& terrain, int x, int y) {
  st_LayerCell cell = GrassCell(terrain, x, y);
  return float(terrain.GetGrassAt(cell.x, cell.y));
}
void cl_TerrainGrassStoreRect::SetData(i_Terrain3D& terrain, int x, int y, float value) {
  SetGrass(terrain, x, y, static_cast<unsigned short>(int(value)));
}
int cl_TerrainGrassStoreRect::GetMaxWidth(i_Terrain3D& terrain) {
  return terrain.GetGrassMapWidth();
}
int cl_TerrainGrassStoreRect::GetMaxHeight(i_Terrain3D& terrain) {
  return terrain.GetGrassMapHeight();
}

float cl_TerrainWoodStoreRect::GetData(i_Terrain3D& terrain, int x, int y) {
  st_LayerCell cell = WoodCell(terrain, x, y);
  return float(terrain.GetWoodAt(cell.x, cell.y));
}
void cl_TerrainWoodStoreRect::SetData(i_Terrain3D& terrain, int x, int y, float value) {
  SetWood(terrain, x, y, static_cast<unsigned char>(int(value)));
}
int cl_TerrainWoodStoreRect::GetMaxWidth(i_Terrain3D& terrain) { return terrain.GetWoodMapWidth(); }
int cl_TerrainWoodStoreRect::GetMaxHeight(i_Terrain3D& terrain) {
  return terrain.GetWoodMapHeight();
}

// Packs the flag and the level into one float: a wet cell at level 300 is stored as 300 +
// kWaterOn, a dry one as its plain level. SetData undoes exactly this, so the two must change
// together.
float cl_TerrainWaterStoreRect::GetData(i_Terrain3D& terrain, int x, int y) {
  float worldX = terrain.GridToWorldX(float(x)), worldY = terrain.GridToWorldY(float(y));
  float level = terrain.GetWaterHeight(worldX, worldY);
  return terrain.GetWaterAt(worldX, worldY) ? level + kWaterOn : level;
}
void cl_TerrainWaterStoreRect::SetData(i_Terrain3D& terrain, int x, int y, float value) {
  // The dividing line lies near half of kWaterOn, so levels must stay well below that for the flag
  // to be read back correctly. A cell without water holds -999999, falls to the dry side, and
  // SetWater leaves its level alone.
  if (value > kWaterOn / 2.0f - 1.0f)
    SetWater(terrain, x, y, true, value - kWaterOn);
  else
    SetWater(terrain, x, y, false, value);
}
int cl_TerrainWaterStoreRect::GetMaxWidth(i_Terrain3D& terrain) {
  return terrain.GetWaterMapWidth();
}
int cl_TerrainWaterStoreRect::GetMaxHeight(i_Terrain3D& terrain) {
  return terrain.GetWaterMapHeight();
}

// ---- the terrain tool

bool cl_TerrainTool::Init() {
  // With these values only the linear fall-off counts. At strength 1 the weight is (1 - t) * 0.1,
  // so 0.1 at the centre, 0.05 halfway out and nothing at the rim.
  SetValueInt("BrushType", EN_TERRAINBRUSH_SOFT);
  SetValueInt("ActiveTextureSet", 0);
  SetValueFloat("Radius", 2000.0f);
  SetValueFloat("Intensity", 0.1f);
  SetValueFloat("Noise", 0.3f);
  SetValueFloat("FallOffConst", 0.0f);
  SetValueFloat("FallOffLinear", 1.0f);
  SetValueFloat("FallOffQuadratic", 0.0f);
  SetValueFloat("FallOffE", 0.0f);
  return true;
}

// Subtracting the grid position of world 0 cancels any offset of the grid, which leaves the plain
// length in cells. The result is cut to a whole number, and the X scale is used for both axes.
int cl_TerrainTool::GetGridRadius(i_Terrain3D& terrain) const {
  return int(terrain.WorldToGridX(GetValueFloat("Radius")) - terrain.WorldToGridX(0.0f));
}

bool cl_TerrainTool::ProcessBrushFunction(i_TerrainStoreRect& rect, TerrainBrushFunction brush,
                                          services::cl_Vector3 const& position, float strength,
                                          void* data) {
  if (!brush) return false;
  i_Terrain3D* terrain = FindEditedTerrain();
  if (!terrain) return false;
  int centreX = int(terrain->WorldToGridX(position.x));
  int centreY = int(terrain->WorldToGridY(position.z));
  int radius = GetGridRadius(*terrain);
  float noise = GetValueFloat("Noise");
  int type = GetValueInt("BrushType");
  // An unknown brush type paints nothing and still counts as success, whereas a missing brush
  // function, a missing terrain or a radius below 1 returns false.
  if (type < EN_TERRAINBRUSH_SOFT || type > EN_TERRAINBRUSH_SQUARE) return true;
  if (GetValueFloat("Radius") < 1.0f) return false;
  float constant = GetValueFloat("FallOffConst"), linear = GetValueFloat("FallOffLinear");
  float quadratic = GetValueFloat("FallOffQuadratic"), exponential = GetValueFloat("FallOffE");
  // Intensity and strength act only on the soft brush. The other types give every covered cell the
  // full weight of 1.
  float scale = GetValueFloat("Intensity") * strength;

  int width = terrain->GetHeightMapWidth(), height = terrain->GetHeightMapHeight();
  for (int y = centreY - radius; y <= centreY + radius; ++y) {
    // Rows and columns rise, so the first one past the upper edge ends its loop, while those below
    // zero are only skipped until the brush reaches the map.
    if (y >= height) break;
    if (y < 0) continue;
    for (int x = centreX - radius; x <= centreX + radius; ++x) {
      if (x >= width) break;
      if (x < 0) continue;
      float weight = 1.0f;
      if (type != EN_TERRAINBRUSH_SQUARE) {
        float dx = float(x - centreX), dy = float(y - centreY);
        float distance = std::sqrt(dx * dx + dy * dy);
        // The test is strict, so a grid radius of 0 covers no cell of a round brush, and the
        // division by the radius below can't meet a zero. A square brush of radius 0 still paints
        // its centre cell.
        if (!(distance < float(radius))) continue;
        if (type == EN_TERRAINBRUSH_SOFT) {
          // The exponential term's base is 2.71, not e: brushes painted with it look that way.
          float t = distance / float(radius);
          weight = (std::pow(2.71f, -5.0f * t * t) * exponential + (1.0f - t * t) * quadratic +
                    (1.0f - t) * linear + constant) *
                   scale;
          // Written as a negated comparison so that a weight that is no number is dropped as well.
          // Cells with almost no effect, or a negative one, stay out of the store rect too.
          if (!(weight > 0.0001f)) continue;
        }
      }
      // Must come before the brush call, or the already changed value would be kept as the old
      // one.
      rect.StoreValue(*terrain, x, y);
      brush(*terrain, x, y, weight, noise, data);
    }
  }
  return true;
}

// Collects the cells that outline the brush, with the same centre, radius and strict circle test
// as the painting. Points are appended to what the array already holds and aren't cut at the map's
// edge, so coordinates may be negative or beyond it.
bool cl_TerrainTool::GetActivePoints(services::cl_Vector3 const& position, float,
                                     kernel::cl_Array<st_TerrainPoint>& points, void*) {
  if (GetValueFloat("Radius") < 1.0f) return false;
  i_Terrain3D* terrain = FindEditedTerrain();
  if (!terrain) return false;
  int centreX = int(terrain->WorldToGridX(position.x));
  int centreY = int(terrain->WorldToGridY(position.z));
  int radius = GetGridRadius(*terrain);
  bool square = GetValueInt("BrushType") == EN_TERRAINBRUSH_SQUARE;
  // A large brush shows every second cell: enough to see its shape, a quarter of the points.
  int step = radius > 32 ? 2 : 1;
  // A square brush of radius 33 gives 34 points along each side instead of 67, so 1156 points
  // rather than 4489. Up to radius 32 every cell is listed.
  for (int y = centreY - radius; y <= centreY + radius; y += step) {
    for (int x = centreX - radius; x <= centreX + radius; x += step) {
      float dx = float(x - centreX), dy = float(y - centreY);
      if (square || std::sqrt(dx * dx + dy * dy) < float(radius)) points.Add(st_TerrainPoint{x, y});
    }
  }
  return true;
}

bool cl_TerrainTool::ConvertCollisionMap() {
  auto* database = services::cl_Database::GetInstance();
  services::cl_Table* materials = database ? database->GetTable("Materials") : nullptr;
  if (!materials) {
    services::cl_LogSystem::GetInstance()->LogError(
        "#E cl_TerrainTool : ConvertCollisionMap needs the table Materials");
    return false;
  }
  // One entry for each value a byte can hold, preset to 12, so materials without a record still
  // get a defined result. The loop below stops at 254, so entry 255 keeps 12 in any case.
  unsigned char collision[256];
  std::fill(std::begin(collision), std::end(collision), 12);
  // Takes the larger of the count and the highest ID, since IDs may have gaps: 10 records with a
  // highest ID of 40 need the walk up to 40. Missing records are skipped.
  int last = std::min(254, std::max(materials->GetRecordCount(), materials->GetMaxRecordID()));
  for (int i = 0; i <= last; ++i)
    if (services::cl_Record* record = materials->GetRecord(i))
      collision[i] = static_cast<unsigned char>(record->GetInt("stdpathmaterial", 12));

  i_Terrain3D* terrain = FindEditedTerrain();
  if (!terrain) return true;
  // Both maps are addressed with the same cell; a height grid larger than the material map
  // stops at the map's edge instead of writing past it.
  int width = std::min(terrain->GetHeightMapWidth(), terrain->GetMaterialMapWidth());
  int height = std::min(terrain->GetHeightMapHeight(), terrain->GetMaterialMapHeight());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      terrain->SetTerrainType(
          x, y, collision[static_cast<unsigned>(terrain->GetMaterialAt(x, y)) & 255u]);
  return true;
}

// ---- noise

namespace {

// A lattice value in (-1, 1] of integer cell (i, j), in 32-bit wrapping arithmetic.
double LatticeNoise(int i, int j) {
  // Unsigned arithmetic is needed here, because its overflow wraps by definition while that of a
  // signed int is undefined. The mask leaves 31 bits, so 0 maps to 1.0, 1073741824 to 0.0 and the
  // largest value to just above -1.
  uint32_t n = static_cast<uint32_t>(j) * 57u + static_cast<uint32_t>(i);
  n = (n << 13) ^ n;
  uint32_t mixed = (n * (n * n * 15731u + 789221u) - 771171059u) & 0x7fffffffu;
  return 1.0 - double(mixed) / 1073741824.0;
}

// Blends the four lattice values around the point, first along u and then along v. The conversion
// to int cuts towards zero, so the fractions lie between 0 and 1 for coordinates that aren't
// negative, such as map cells times a positive noise setting.
double SmoothNoise(double u, double v) {
  int i = int(u), j = int(v);
  double fu = u - i, fv = v - j;
  double bottom = LatticeNoise(i, j) + (LatticeNoise(i + 1, j) - LatticeNoise(i, j)) * fu;
  double top = LatticeNoise(i, j + 1) + (LatticeNoise(i + 1, j + 1) - LatticeNoise(i, j + 1)) * fu;
  return bottom + (top - bottom) * fv;
}

// min(weight, 1); a weight that is no number counts fully.
float Clamped(float weight) { return std::isnan(weight) ? 1.0f : std::min(weight, 1.0f); }

}  // namespace

float TerrainNoise(float u, float v) {
  double sum = 0.0;
  for (int octave = 1; octave <= 5; ++octave) sum += SmoothNoise(u * octave, v * octave) / octave;
  return float(std::clamp((sum + 1.0) * 0.5, 0.0, 1.0));
}

// ---- brush functions

void TerrainRaiseCallback(i_Terrain3D& terrain, int x, int y, float weight, float, void* data) {
  if (!data) return;
  SetHeight(terrain, x, y,
            terrain.GetGridHeight(x, y) + *static_cast<float*>(data) * Clamped(weight));
}

void TerrainLowerCallback(i_Terrain3D& terrain, int x, int y, float weight, float, void* data) {
  if (!data) return;
  SetHeight(terrain, x, y,
            terrain.GetGridHeight(x, y) - *static_cast<float*>(data) * Clamped(weight));
}

// Blends towards the target height in data. A cell at 100 with target 200 and weight 0.25 moves to
// 125, and at weight 1 it lands on the target, never beyond it.
void TerrainLevelCallback(i_Terrain3D& terrain, int x, int y, float weight, float, void* data) {
  if (!data) return;
  float w = Clamped(weight);
  SetHeight(terrain, x, y,
            terrain.GetGridHeight(x, y) * (1.0f - w) + *static_cast<float*>(data) * w);
}

void TerrainBoxFilterCallback(i_Terrain3D& terrain, int x, int y, float weight, float, void*) {
  // The kernel leaves out (+1, -1): its weights sum to 15, and strokes smoothed with it lean
  // that way.
  struct st_Tap {
    int dx, dy;
    float weight;
  };
  static constexpr st_Tap kTaps[] = {{0, 0, 4},  {0, -1, 2}, {-1, -1, 1}, {-1, 0, 2},
                                     {-1, 1, 1}, {0, 1, 2},  {1, 1, 1},   {1, 0, 2}};
  float sum = 0.0f;
  // Reads the live heights, so neighbours the same pass has already smoothed enter with their new
  // values. Dividing by the sum of the weights keeps level ground level.
  for (st_Tap const& tap : kTaps) sum += terrain.GetGridHeight(x + tap.dx, y + tap.dy) * tap.weight;
  float mean = sum / 15.0f, w = Clamped(weight);
  SetHeight(terrain, x, y, terrain.GetGridHeight(x, y) * (1.0f - w) + mean * w);
}

void TerrainNoiseCallback(i_Terrain3D& terrain, int x, int y, float weight, float noise,
                          void* data) {
  if (!data) return;
  float amplitude = *static_cast<float*>(data);
  // The noise setting acts twice, as the step through the pattern and as a damping factor. At 0.3,
  // full weight and amplitude 100, the change stays within 85 up or down. A cell gets the same
  // pattern value each time, so repeated strokes deepen the same bumps.
  float change = 0.5f * Clamped(weight) * (2.0f - noise) * amplitude *
                 (2.0f * TerrainNoise(x * noise, y * noise) - 1.0f);
  SetHeight(terrain, x, y, terrain.GetGridHeight(x, y) + change);
}

void TerrainAutoTexCallback(i_Terrain3D& terrain, int x, int y, float, float noise, void* data) {
  if (!data) return;
  auto const& table = *static_cast<st_AutoTextureTable const*>(data);
  int count = std::min(table.m_Count, 16);
  int total = 0;
  // Slots with a negative material are left out here and in the loop below. Both must skip the
  // same slots, or the pick would no longer fit the total.
  for (int i = 0; i < count; ++i)
    if (table.m_Materials[i] >= 0) total += table.m_Weights[i];
  if (count < 1 || total < 1) return;
  int pick = int(TerrainNoise(x * noise, y * noise) * float(total));
  st_LayerCell cell = MaterialCell(terrain, x, y);
  for (int i = 0; i < count; ++i) {
    if (table.m_Materials[i] < 0) continue;
    // With weights 30 and 70 and a noise value of 0.5 the pick is 50: it passes the first slot,
    // becomes 20 and falls into the second. The comparison includes equality because a noise value
    // of 1 makes the pick equal to the total, which the last slot must still take.
    if (pick <= table.m_Weights[i]) {
      terrain.SetMaterialAt(cell.x, cell.y, table.m_Materials[i]);
      break;
    }
    pick -= table.m_Weights[i];
  }
  terrain.UpdateMaterials(cell.x, cell.y, cell.x + 1, cell.y + 1);
}

// The layer setters ignore weight and noise, so each covered cell gets the full value. The data
// pointer carries no type, so the caller must point it at exactly the type read here: 32 bits for
// materials, an unsigned short for grass, an unsigned char for wood and collision materials.
void TerrainSetMaterialCallback(i_Terrain3D& terrain, int x, int y, float, float, void* data) {
  if (data) SetMaterial(terrain, x, y, *static_cast<int32_t*>(data));
}

void TerrainSetGrassCallback(i_Terrain3D& terrain, int x, int y, float, float, void* data) {
  if (data) SetGrass(terrain, x, y, *static_cast<unsigned short*>(data));
}

void TerrainSetWoodCallback(i_Terrain3D& terrain, int x, int y, float, float, void* data) {
  if (data) SetWood(terrain, x, y, *static_cast<unsigned char*>(data));
}

void TerrainCollMatCallback(i_Terrain3D& terrain, int x, int y, float, float, void* data) {
  if (data) SetCollisionMaterial(terrain, x, y, *static_cast<unsigned char*>(data));
}

void TerrainWaterLevelCallback(i_Terrain3D& terrain, int x, int y, float, float, void* data) {
  if (!data) return;
  int32_t code = *static_cast<int32_t*>(data);
  // The lowest bit is the on/off flag and the rest is twice the level. Code 601 means water on at
  // level 300, code 600 means water off with the same level.
  SetWater(terrain, x, y, (code & 1) != 0, float(code & ~1) * 0.5f);
}

}  // namespace yarvo::editkit
