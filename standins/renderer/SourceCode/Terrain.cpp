// The terrain: a height grid (bilinear heights in a fixed order of evaluation) and one cell per
// quad for the material, terrain-type, grass, water and wood layers. Grid point (i, j) lies at
// world ((i - (w - 1) / 2) q, (j - (h - 1) / 2) q) on the ground plane: x and the second ground
// coordinate, which is z in the world.
#include "Terrain.h"

#include <cmath>

#include "Data.h"
#include "drawcore/RenderLog.h"

namespace yarvo::platform::renderer {

using namespace drawcore;
using services::cl_Matrix3x4;
using services::cl_RGBA;
using services::cl_Vector3;

YARVO_IMPLEMENT_CLASS(cl_StandInTerrain, i_Terrain3D, 0)

namespace {
// Stands for "no water here" in the water queries. A water level at or below it also counts as no
// water, so callers should compare with it rather than with zero.
constexpr float kNoHeight = -1000000.0f;
// The key of the ground-mark removal that takes every kind.
constexpr int kEveryKind = 0xFFFF;
}  // namespace

// Takes ownership of the heights, stored row by row, and clears every cell layer to zero. A grid
// has one cell fewer than points along each axis: 3 x 3 points need 9 heights and give 2 x 2
// cells. Every check runs before the first assignment, so a refused call leaves the earlier
// terrain as it was.
bool cl_StandInTerrain::Init(int width, int height, std::vector<float> heights, float quadSize) {
  // The cast makes the product a size_t, so large dimensions cannot overflow an int. The negated
  // comparison on the next line also refuses a NaN quad size, which a plain "<= 0" would let
  // through.
  if (width < 2 || height < 2 || heights.size() != static_cast<std::size_t>(width) * height ||
      !(quadSize > 0.0f)) {
    RenderLog(EN_RENDER_WARNING, "terrain: a %d x %d grid refused", width, height);
    return false;
  }
  m_Width = width, m_Height = height, m_QuadSize = quadSize;
  m_Heights = std::move(heights);
  m_CellsX = width - 1, m_CellsY = height - 1;
  std::size_t cells = static_cast<std::size_t>(m_CellsX) * m_CellsY;
  m_Materials.assign(cells, 0);
  m_Types.assign(cells, 0);
  m_Wood.assign(cells, 0);
  m_Water.assign(cells, 0);
  m_Grass.assign(cells, 0);
  return true;
}

// Replaces a whole layer at once: 0 is materials, 1 terrain types, 2 water marks. The size must
// match the cell grid, not the height grid, because later reads index the layer by cell without
// checking its length.
bool cl_StandInTerrain::SetLayer(int layer, int width, int height,
                                 std::vector<unsigned char> const& values) {
  if (width != m_CellsX || height != m_CellsY || values.size() != m_Types.size()) {
    RenderLog(EN_RENDER_WARNING, "terrain layer %d: %d x %d, the grid has %d x %d cells", layer,
              width, height, m_CellsX, m_CellsY);
    return false;
  }
  ++m_Generation;
  // Materials are stored wider than the incoming bytes, so they are converted one by one; the
  // other two layers are plain copies.
  if (layer == 0) m_Materials.assign(values.begin(), values.end());
  if (layer == 1) m_Types = values;
  if (layer == 2) m_Water = values;
  return true;
}

// Puts the middle of the grid at the world origin. With 5 points and a quad size of 2, grid 0
// lands at (0 - 2) * 2 = -4 and grid 4 at +4. An even point count has its centre between two
// points, hence the float half.
float cl_StandInTerrain::GridToWorldX(float gridX) {
  return (gridX - 0.5f * (m_Width - 1)) * m_QuadSize;
}
float cl_StandInTerrain::GridToWorldY(float gridY) {
  return (gridY - 0.5f * (m_Height - 1)) * m_QuadSize;
}
// Inverse of GridToWorldX. The result is not clamped, so a position off the terrain gives a value
// below 0 or above width - 1, and callers that index with it must clamp first. The division relies
// on the positive quad size that Init demands.
float cl_StandInTerrain::WorldToGridX(float worldX) {
  return worldX / m_QuadSize + 0.5f * (m_Width - 1);
}
float cl_StandInTerrain::WorldToGridY(float worldY) {
  return worldY / m_QuadSize + 0.5f * (m_Height - 1);
}

// Interpolates between the four grid points around a world position; y here is the world's z.
// Positions off the terrain are clamped to the border, so they read the edge height. Before any
// heights exist the answer is 0.
float cl_StandInTerrain::GetHeightAt(float x, float y) {
  if (m_Heights.empty()) return 0.0f;
  float gx = WorldToGridX(x), gy = WorldToGridY(y);
  float maxX = static_cast<float>(m_Width - 1), maxY = static_cast<float>(m_Height - 1);
  gx = gx < 0.0f ? 0.0f : (gx > maxX ? maxX : gx);
  gy = gy < 0.0f ? 0.0f : (gy > maxY ? maxY : gy);
  int x0 = static_cast<int>(gx), y0 = static_cast<int>(gy);
  // On the far edge the truncated index is the last point, which has no neighbour to read.
  // Stepping back one quad keeps the reads in range and gives the same height: with 5 points, gx =
  // 4 becomes x0 = 3 and fx = 1.
  if (x0 > m_Width - 2) x0 = m_Width - 2;
  if (y0 > m_Height - 2) y0 = m_Height - 2;
  float fx = gx - x0, fy = gy - y0;
  float h00 = m_Heights[y0 * m_Width + x0], h10 = m_Heights[y0 * m_Width + x0 + 1];
  float h01 = m_Heights[(y0 + 1) * m_Width + x0], h11 = m_Heights[(y0 + 1) * m_Width + x0 + 1];
  // Blends along x on both rows first, then between the rows; another order could round
  // differently. With h00 = 0, h10 = 4, h01 = h11 = 8, fx = 0.5 and fy = 0.25, top is 2, bottom is
  // 8 and the result is 3.5.
  float top = h00 + (h10 - h00) * fx;
  float bottom = h01 + (h11 - h01) * fx;
  return top + (bottom - top) * fy;
}

// Reads a stored point without interpolation. Unlike GetHeightAt it does not clamp: a point
// outside the grid gives 0, which can't be told from a real height of 0.
float cl_StandInTerrain::GetGridHeight(int x, int y) {
  if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) return 0.0f;
  return m_Heights[y * m_Width + x];
}

// Non-finite heights are refused because one NaN would spread through the interpolation into every
// quad that touches the point. A refused edit does not advance m_Generation.
void cl_StandInTerrain::SetGridHeight(int x, int y, float height) {
  if (x < 0 || y < 0 || x >= m_Width || y >= m_Height || !std::isfinite(height)) {
    RenderLog(EN_RENDER_WARNING, "SetGridHeight: (%d, %d) refused", x, y);
    return;
  }
  m_Heights[y * m_Width + x] = height;
  ++m_Generation;
}

// Only records the rectangle. SetGridHeight has already stored the values, so height queries see
// an edit without waiting for this call.
void cl_StandInTerrain::UpdateHeights(int x0, int y0, int x1, int y1) {
  RecordCall(testing::EN_CALL_UPDATE_HEIGHTS, {}, {double(x0), double(y0), double(x1), double(y1)});
}

int cl_StandInTerrain::GetHeightMapWidth() { return m_Width; }
int cl_StandInTerrain::GetHeightMapHeight() { return m_Height; }

// The half moves from the cell's corner to its centre. With 5 points and a quad size of 2, cell 0
// gives (0.5 - 2) * 2 = -3, and WorldToMaterialMapX(-3) leads back to cell 0.
float cl_StandInTerrain::MaterialMapToWorldX(int x) { return GridToWorldX(x + 0.5f); }
float cl_StandInTerrain::MaterialMapToWorldY(int y) { return GridToWorldY(y + 0.5f); }

// The cell under a world coordinate, clamped into the grid.
int cl_StandInTerrain::ToCell(float grid, int cells) const {
  // Grid 2.7 falls in cell 2. The far border needs the clamp: with 4 cells, grid 4.0 floors to 4,
  // which is no cell, and becomes 3.
  int cell = static_cast<int>(std::floor(grid));
  return cell < 0 ? 0 : (cell >= cells ? cells - 1 : cell);
}

int cl_StandInTerrain::WorldToMaterialMapX(float x) { return ToCell(WorldToGridX(x), m_CellsX); }
int cl_StandInTerrain::WorldToMaterialMapY(float y) { return ToCell(WorldToGridY(y), m_CellsY); }
int cl_StandInTerrain::GetMaterialMapWidth() { return m_CellsX; }
int cl_StandInTerrain::GetMaterialMapHeight() { return m_CellsY; }

// A cell outside the grid reads as 0, the same value Init gives every cell.
int cl_StandInTerrain::GetMaterialAt(int x, int y) {
  return CellValid(x, y) ? m_Materials[CellIndex(x, y)] : 0;
}

void cl_StandInTerrain::SetMaterialAt(int x, int y, int material) {
  if (!CellValid(x, y)) {
    RenderLog(EN_RENDER_WARNING, "SetMaterialAt: no cell (%d, %d)", x, y);
    return;
  }
  m_Materials[CellIndex(x, y)] = material;
  ++m_Generation;
}

void cl_StandInTerrain::UpdateMaterials(int x0, int y0, int x1, int y1) {
  RecordCall(testing::EN_CALL_UPDATE_MATERIALS, {},
             {double(x0), double(y0), double(x1), double(y1)});
}

void cl_StandInTerrain::SelectSeasonMaterials(int season, int, int) {
  RecordCall(testing::EN_CALL_SELECT_SEASON_MATERIALS, {}, {double(season)});
}
void cl_StandInTerrain::SetDrawMode(int) {}

void cl_StandInTerrain::SetSeasonValue(int value) {
  RecordCall(testing::EN_CALL_SET_SEASON_VALUE, {}, {double(value)});
}

void cl_StandInTerrain::SetOceanShader(bool on) {
  RecordCall(testing::EN_CALL_SET_OCEAN_SHADER, {}, {double(on)});
}
void cl_StandInTerrain::SetDrawValue(int) {}

// The call is recorded before the index is checked, so an index that is not stored still shows up
// in the record.
void cl_StandInTerrain::AddMaterial(int index, int material, char const* name, int blendPriority) {
  RecordCall(testing::EN_CALL_ADD_MATERIAL, name ? name : "",
             {double(index), double(material), double(blendPriority)});
  // Bounds the growth of the name table, which is resized to fit the index; 4096 itself is still
  // accepted.
  if (index < 0 || index > 4096) return;
  if (m_MaterialNames.size() <= static_cast<std::size_t>(index)) m_MaterialNames.resize(index + 1);
  // Stores name and number as one text, such as "grass:3". Indices skipped by the resize stay
  // empty strings, and a repeated index overwrites its entry.
  m_MaterialNames[index] = (name ? name : "") + std::string(":") + std::to_string(material);
}

void cl_StandInTerrain::SetMaterialCollection(int count, char const* fileName) {
  RecordCall(testing::EN_CALL_SET_MATERIAL_COLLECTION, fileName ? fileName : "", {double(count)});
}
void cl_StandInTerrain::SetTextureStats(int, int, int, int) {}
void cl_StandInTerrain::SetAlphaCollection(char const*) {}
// Records index and material followed by at most 256 of the values, so a count of 300 gives 258
// numbers. With null values only the first two are recorded.
void cl_StandInTerrain::SetMaterialAlphas(int index, int material, unsigned char const* values,
                                          int count) {
  std::vector<double> args = {double(index), double(material)};
  for (int i = 0; values && i < count && i < 256; ++i) args.push_back(values[i]);
  RecordCall(testing::EN_CALL_SET_MATERIAL_ALPHAS, {}, std::move(args));
}

unsigned char cl_StandInTerrain::GetTerrainType(int x, int y) {
  return CellValid(x, y) ? m_Types[CellIndex(x, y)] : 0;
}

void cl_StandInTerrain::SetTerrainType(int x, int y, unsigned char type) {
  if (!CellValid(x, y)) {
    RenderLog(EN_RENDER_WARNING, "SetTerrainType: no cell (%d, %d)", x, y);
    return;
  }
  m_Types[CellIndex(x, y)] = type;
}

void cl_StandInTerrain::UpdateTerrainTypes(int x0, int y0, int x1, int y1) {
  RecordCall(testing::EN_CALL_UPDATE_TERRAIN_TYPES, {},
             {double(x0), double(y0), double(x1), double(y1)});
}

// Grass shares the cell grid of the materials, so the conversion and its clamping are the same.
int cl_StandInTerrain::WorldToGrassMapX(float x) { return WorldToMaterialMapX(x); }
int cl_StandInTerrain::WorldToGrassMapY(float y) { return WorldToMaterialMapY(y); }

void cl_StandInTerrain::ShowGrass(bool show) {
  RecordCall(testing::EN_CALL_SHOW_GRASS, {}, {double(show)});
}

void cl_StandInTerrain::SetPathMaterialColour(int index, services::cl_Vector3 const& colour) {
  RecordCall(testing::EN_CALL_SET_PATH_MATERIAL_COLOUR, {},
             {double(index), double(colour.x), double(colour.y), double(colour.z)});
}

void cl_StandInTerrain::ShowCollisionMap(bool show) {
  RecordCall(testing::EN_CALL_SHOW_COLLISION_MAP, {}, {double(show)});
}

// Both names go into one text, "old>new"; a null name leaves its side of the sign empty.
void cl_StandInTerrain::ReplaceTexture(char const* oldFileName, char const* newFileName) {
  RecordCall(testing::EN_CALL_REPLACE_TEXTURE,
             std::string(oldFileName ? oldFileName : "") + ">" + (newFileName ? newFileName : ""));
}

// A cell outside the grid is ignored without a log line, unlike in SetMaterialAt and
// SetTerrainType.
void cl_StandInTerrain::SetGrassAt(int x, int y, unsigned short value) {
  if (CellValid(x, y)) m_Grass[CellIndex(x, y)] = value;
}

unsigned short cl_StandInTerrain::GetGrassAt(int x, int y) {
  return CellValid(x, y) ? m_Grass[CellIndex(x, y)] : 0;
}

void cl_StandInTerrain::UpdateGrass(int x0, int y0, int x1, int y1) {
  RecordCall(testing::EN_CALL_UPDATE_GRASS, {}, {double(x0), double(y0), double(x1), double(y1)});
}
int cl_StandInTerrain::GetGrassMapWidth() { return m_CellsX; }
int cl_StandInTerrain::GetGrassMapHeight() { return m_CellsY; }
void cl_StandInTerrain::SetGrassSeason(int) {}

// A NaN or infinite level keeps the previous one, yet m_Generation advances either way. The other
// two parameters are not used.
void cl_StandInTerrain::SetWaterLevel(float level, float, float) {
  if (std::isfinite(level)) m_WaterLevel = level;
  ++m_Generation;
}

float cl_StandInTerrain::GetWaterHeight(float x, float y) {
  if (m_Water.empty()) return kNoHeight;
  // These conversions clamp, so the cell index is valid for positions off the terrain too and
  // needs no CellValid check. At level 5, an unmarked cell has water over ground at 3 but not over
  // ground at 7; a marked cell has it in both cases.
  int cx = WorldToMaterialMapX(x), cy = WorldToMaterialMapY(y);
  // Standing water: the global level where a cell is marked as water or the ground lies below.
  if (m_WaterLevel > kNoHeight && (m_Water[CellIndex(cx, cy)] || GetHeightAt(x, y) < m_WaterLevel))
    return m_WaterLevel;
  return kNoHeight;
}

// Gives the ground height only where GetWaterHeight finds water, so both queries agree on where
// water is.
float cl_StandInTerrain::GetWaterBedHeight(float x, float y) {
  return GetWaterHeight(x, y) > kNoHeight ? GetHeightAt(x, y) : kNoHeight;
}

int cl_StandInTerrain::GetWaterMapWidth() { return m_CellsX; }
int cl_StandInTerrain::GetWaterMapHeight() { return m_CellsY; }

// A position off the terrain changes the nearest border cell. Clearing a mark does not by itself
// dry a place: GetWaterHeight still reports water where the ground lies below the level.
void cl_StandInTerrain::SetWaterAt(float x, float y, bool water) {
  if (!m_Water.empty()) m_Water[CellIndex(WorldToMaterialMapX(x), WorldToMaterialMapY(y))] = water;
  ++m_Generation;
}

// Reports the cell's mark alone. Ground flooded only by the water level gives false here although
// GetWaterHeight returns the level.
bool cl_StandInTerrain::GetWaterAt(float x, float y) {
  return !m_Water.empty() && m_Water[CellIndex(WorldToMaterialMapX(x), WorldToMaterialMapY(y))];
}

void cl_StandInTerrain::SetWaterShader(int) {}

void cl_StandInTerrain::SetParticleType(int type) {
  RecordCall(testing::EN_CALL_SET_PARTICLE_TYPE, {}, {double(type)});
}

void cl_StandInTerrain::SetParticleIntensity(float intensity) {
  RecordCall(testing::EN_CALL_SET_PARTICLE_INTENSITY, {}, {double(intensity)});
}

void cl_StandInTerrain::SetWind(cl_Vector3 const& direction, float strength) {
  RecordCall(testing::EN_CALL_SET_WIND, {},
             {double(direction.x), double(direction.y), double(direction.z), double(strength)});
}
int cl_StandInTerrain::WorldToWoodMapX(float x) { return WorldToMaterialMapX(x); }
int cl_StandInTerrain::WorldToWoodMapY(float y) { return WorldToMaterialMapY(y); }

void cl_StandInTerrain::SetWoodAt(int x, int y, unsigned char value) {
  if (CellValid(x, y)) m_Wood[CellIndex(x, y)] = value;
}

unsigned char cl_StandInTerrain::GetWoodAt(int x, int y) {
  return CellValid(x, y) ? m_Wood[CellIndex(x, y)] : 0;
}

void cl_StandInTerrain::UpdateWood(int x0, int y0, int x1, int y1) {
  RecordCall(testing::EN_CALL_UPDATE_WOOD, {}, {double(x0), double(y0), double(x1), double(y1)});
}
// The name is stored first so that a null becomes an empty string before it is recorded. Repeated
// names are appended again.
void cl_StandInTerrain::AddTreeType(char const* fileName) {
  m_TreeTypes.push_back(fileName ? fileName : "");
  RecordCall(testing::EN_CALL_ADD_TREE_TYPE, m_TreeTypes.back());
}
int cl_StandInTerrain::GetWoodMapWidth() { return m_CellsX; }
int cl_StandInTerrain::GetWoodMapHeight() { return m_CellsY; }
void cl_StandInTerrain::SetWoodVisible(int visible) {
  RecordCall(testing::EN_CALL_SET_WOOD_VISIBLE, {}, {double(visible)});
}

void cl_StandInTerrain::AddDecoratorType(int id, char const* modelFile, float minDistance,
                                         float maxDistance, int flags) {
  // Registering an id again replaces its model name. AddDecorator accepts only ids present in this
  // map.
  m_DecoratorTypes[id] = modelFile ? modelFile : "";
  RecordCall(testing::EN_CALL_ADD_DECORATOR_TYPE, m_DecoratorTypes[id],
             {double(id), double(minDistance), double(maxDistance), double(flags)});
}

void cl_StandInTerrain::SetDecoratorSeason(int, int) {}
void cl_StandInTerrain::SetTreeSeason(int) {}

// The type must have been registered with AddDecoratorType; otherwise 0 is returned as the failure
// value. The two unnamed floats are not kept.
int cl_StandInTerrain::AddDecorator(int type, float, cl_Vector3 const& position, float) {
  if (!m_DecoratorTypes.count(type)) {
    RenderLog(EN_RENDER_WARNING, "AddDecorator: no decorator type %d", type);
    return 0;
  }
  // The counter only moves forward, so removing a decorator does not free its id for a later one,
  // and an old id held by a caller does not come to mean another decorator.
  int id = m_NextDecorator++;
  m_Decorators[id] = {type, position};
  return id;
}

bool cl_StandInTerrain::MoveDecorator(int decorator, cl_Vector3 const& position) {
  auto it = m_Decorators.find(decorator);
  if (it == m_Decorators.end()) return false;
  it->second.position = position;
  return true;
}

bool cl_StandInTerrain::RemoveDecorator(int decorator) { return m_Decorators.erase(decorator) > 0; }

// Keeps just the position and decorator id, which is all the removal below compares; rotation,
// scale and slope live only in the record. The last recorded number is the instance count after
// this addition. The id is not checked against the registered types.
void cl_StandInTerrain::AddDecorationInstance(float x, float y, float z, float rotationX,
                                              float rotationY, int decoratorID, float scale,
                                              float slope) {
  m_DecorationInstances.push_back({cl_Vector3(x, y, z), decoratorID});
  RecordCall(
      testing::EN_CALL_ADD_DECORATION_INSTANCE, {},
      {double(x), double(y), double(z), double(rotationX), double(rotationY), double(decoratorID),
       double(scale), double(slope), double(m_DecorationInstances.size())});
}

// Removes instances within a circle on the ground plane, whatever their height. The parameters
// first and second do not affect the choice and are only recorded.
void cl_StandInTerrain::RemoveDecorationInstances(float x, float z, float radius, int decoratorID,
                                                  int first, int second) {
  std::size_t before = m_DecorationInstances.size();
  std::erase_if(m_DecorationInstances, [&](st_DecorationInstance const& instance) {
    // Comparing squares avoids a square root and includes the rim: with radius 5, an instance
    // offset by (3, 4) gives 25 <= 25 and goes.
    float dx = instance.position.x - x, dz = instance.position.z - z;
    return (decoratorID == kEveryKind || instance.decoratorID == decoratorID) &&
           dx * dx + dz * dz <= radius * radius;
  });
  // The last number recorded is how many instances were removed, which is why the size was taken
  // beforehand.
  RecordCall(testing::EN_CALL_REMOVE_DECORATION_INSTANCES, {},
             {double(x), double(z), double(radius), double(decoratorID), double(first),
              double(second), double(before - m_DecorationInstances.size())});
}
int cl_StandInTerrain::AddBlobShadow(cl_Vector3 const& position, float width, float height,
                                     int kind) {
  // The negated comparisons refuse NaN sizes as well as zero and negative ones. As with
  // decorators, 0 is the failure value.
  if (kind < 0 || !(width > 0.0f) || !(height > 0.0f)) {
    RenderLog(EN_RENDER_WARNING, "AddBlobShadow: no shadow of kind %d, %g x %g", kind, width,
              height);
    return 0;
  }
  int id = m_NextBlobShadow++;
  m_BlobShadows[id] = {position, width, height, kind};
  return id;
}

bool cl_StandInTerrain::MoveBlobShadow(int shadow, cl_Vector3 const& position) {
  auto it = m_BlobShadows.find(shadow);
  if (it == m_BlobShadows.end()) return false;
  it->second.position = position;
  return true;
}

bool cl_StandInTerrain::RemoveBlobShadow(int shadow) { return m_BlobShadows.erase(shadow) > 0; }

void cl_StandInTerrain::SetShadowTexture(char const*) {}
void cl_StandInTerrain::SetLightDirection(cl_Vector3 const& direction) {
  m_LightDirection = direction;
  RecordCall(testing::EN_CALL_SET_LIGHT_DIRECTION, {},
             {double(direction.x), double(direction.y), double(direction.z)});
}
void cl_StandInTerrain::SetupLighting(int, int) {}

// Finds where a ray first meets the ground. The direction is not normalised, so maxDistance and
// the result count in lengths of that vector and are world units only for a unit direction. On
// false, distance is left untouched. Off the terrain the ray meets the border height, which
// GetHeightAt extends outwards.
bool cl_StandInTerrain::IntersectRay(cl_Vector3 const& origin, cl_Vector3 const& direction,
                                     float maxDistance, float& distance) {
  if (m_Heights.empty()) return false;
  // Signed height of the ray point over the ground directly below it: positive above, negative
  // beneath. World y is up, so x and z are the ground coordinates.
  auto above = [&](float t) {
    cl_Vector3 p = origin + direction * t;
    return p.y - GetHeightAt(p.x, p.z);
  };
  // March in steps of a quarter quad, then halve the step that crossed the ground 8 times.
  float step = 0.25f * m_QuadSize;
  float previous = 0.0f;
  if (above(0.0f) < 0.0f) return false;  // starting below the ground sees nothing
  // Only whole steps are tested. With a quad size of 2 the step is 0.5, so a maxDistance of 1.2
  // tests 0.5 and 1.0. A ridge that the ray enters and leaves between two tests goes unnoticed.
  for (float t = step; t <= maxDistance; t += step) {
    if (above(t) <= 0.0f) {
      // Throughout the halving hi stays at or below the ground, while lo is the last tested point
      // not below it. Eight halvings shrink a step of 0.5 to about 0.002.
      float lo = previous, hi = t;
      for (int i = 0; i < 8; ++i) {
        float mid = 0.5f * (lo + hi);
        if (above(mid) > 0.0f)
          lo = mid;
        else
          hi = mid;
      }
      // Returning hi rather than lo means the reported point has reached the ground instead of
      // hovering just over it.
      distance = hi;
      return true;
    }
    previous = t;
  }
  return false;
}

}  // namespace yarvo::platform::renderer
