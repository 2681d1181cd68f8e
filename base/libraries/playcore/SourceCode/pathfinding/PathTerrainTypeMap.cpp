/*
 * Holds one map's grid of terrain types and converts between world positions and its cells. The
 * grid comes from a paletted image, a live terrain or a CMF file, and m_bByTerrain decides whether
 * queries go to the terrain object or to the arrays held here. Conversions divide by the cell size
 * after subtracting the origin, and differ in how they round and in what they do with positions
 * before the origin. Changing a cell's type also marks the navigation-mesh segment around it when
 * passability changes. EncodeTypeBitmap writes type grids as 8-bit bitmaps, the kind of image the
 * bitmap path accepts.
 */
#include "playcore/PathTerrainTypeMap.h"

#include <climits>

#include "PathIO.h"
#include "drawcore/Image.h"
#include "drawcore/Terrain3D.h"
#include "playcore/PathFinder.h"
#include "playcore/PathNavMeshSegment.h"
#include "playcore/PathSegmentCaretaker.h"
#include "playcore/PathTerrainTypePreferencePattern.h"
#include "services/FileSystem.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_PathTerrainTypeMap, cl_LocatorCarrier, 0)

using pathio::Log;
using pathio::Str;
using services::cl_Vector3;
using Cell = services::tc_Vector2<int>;

namespace {

// The navigation mesh cuts maps into squares of 16 cells; a map of more than three squares in
// either direction may be segmented.
constexpr int kSegmentSize = 16;
// World units per cell of a CMF map; InitByCMF passes it to the base class and also keeps it as
// m_fScale, so both work with the same cells.
constexpr float kCollisionCellSize = 12.5f;
constexpr float kTerrainDirectedStep = 100.0f;
constexpr float kMapDirectedStep = 12.5f;
// This is 1/255: multiplied by the height range it gives the height of one step, so that sample 0
// is the lowest height and 255 the highest.
constexpr float kHeightStepOf255 = 0.003921569f;
// Cells stay well inside int: a position further out is not converted.
constexpr float kCellLimit = 1073741824.0f;  // 2^30

// Both comparisons are false for NaN, so NaN counts as out of range.
bool InCellRange(float value) { return value > -kCellLimit && value < kCellLimit; }

// Truncation toward zero of a value known to be in range; values out of range (or NaN) give
// the nearest limit, so that the cell is outside every map.
int TruncateCell(float value) {
  // The negated form matters: NaN fails the comparison and returns here instead of reaching the
  // cast, which is undefined for values int can't hold.
  if (!(value > -kCellLimit)) return -static_cast<int>(kCellLimit);
  if (!(value < kCellLimit)) return static_cast<int>(kCellLimit);
  return static_cast<int>(value);
}

// A map cell's point on the ground plane (height 0).
cl_Vector3 CellCorner(Cell const& cell, float scale, cl_Vector3 const& origin) {
  return {static_cast<float>(cell.x) * scale + origin.x, 0.0f,
          static_cast<float>(cell.y) * scale + origin.z};
}

// Out of line, so that the conversions around it stay small enough to go in line.
[[gnu::cold]] [[gnu::noinline]] void LogNegativeCell(kernel::cl_String const& file) {
  Log().LogError(
      "@Movement #E cl_PathTerrainTypeMap::Convert3DTo2D - name %s - Converted 2D Position is "
      "negative",
      Str(file).c_str());
}

}  // namespace

cl_PathTerrainTypeMap::~cl_PathTerrainTypeMap() {
  if (m_bInitialized) CleanUp();
}

bool cl_PathTerrainTypeMap::CleanUp() {
  if (!m_bInitialized) return false;
  m_FileName = "";
  m_bInitialized = false;
  cl_LocatorCarrier::CleanUp();
  return true;
}

int cl_PathTerrainTypeMap::GetWidth() const {
  // On a terrain the size is read from it on each call, so it follows the terrain instead of a
  // stored copy.
  if (m_bByTerrain) return m_pTerrain ? m_pTerrain->GetMaterialMapWidth() : 0;
  return m_MaterialMap.m_Width;
}

int cl_PathTerrainTypeMap::GetHeight() const {
  if (m_bByTerrain) return m_pTerrain ? m_pTerrain->GetMaterialMapHeight() : 0;
  return m_MaterialMap.m_Height;
}

// ---- initialisation ----

bool cl_PathTerrainTypeMap::InitByBitmap(cl_PathFinder* finder, kernel::cl_String const& file) {
  // Being initialised already counts as success here and in InitByBitmapBytes, and the new file is
  // ignored; InitByCMF returns false in the same case.
  if (m_bInitialized) return true;
  std::string const name = Str(file);
  if (name.empty()) return false;
  services::cl_FileSystem& files = *services::cl_FileSystem::GetInstance();
  if (files.GetFileSize(name.c_str(), services::cl_FileSystem::EN_LOCATION_DATA) < 0) return false;
  std::vector<unsigned char> bytes;
  if (!files.ReadFile(name.c_str(), bytes, services::cl_FileSystem::EN_LOCATION_DATA)) return false;
  return InitFromImage(finder, file, bytes.data(), bytes.size());
}

bool cl_PathTerrainTypeMap::InitByBitmapBytes(cl_PathFinder* finder, kernel::cl_String const& file,
                                              unsigned char const* bytes, size_t size) {
  if (m_bInitialized) return true;
  return InitFromImage(finder, file, bytes, size);
}

bool cl_PathTerrainTypeMap::InitFromImage(cl_PathFinder* finder, kernel::cl_String const& file,
                                          unsigned char const* bytes, size_t size) {
  // The upper bound is there because the decoder takes the size as an int, and a larger one would
  // not survive the cast below.
  if (!bytes || size == 0 || size > static_cast<size_t>(INT_MAX)) return false;
  std::string const name = Str(file);
  drawcore::cl_Image image;
  // The file name's extension, in lower case, tells the decoder which format to expect, so the
  // name matters even when the bytes come from memory.
  std::string const type = kernel::LowerAscii(pathio::Extension(name));
  bool const decoded = image.Init(type.c_str(), bytes, static_cast<int>(size)) && image.IsValid();
  // The palette index of a pixel is used directly as the cell's terrain type, so the image must
  // have one byte per pixel; the palette's colours are never looked at.
  bool const paletted = decoded && image.GetBitsPerPixel() == 8 && image.GotPalette() &&
                        image.GetPalettePixelBuffer() != nullptr;
  int const width = decoded ? static_cast<int>(image.GetWidth()) : 0;
  int const height = decoded ? static_cast<int>(image.GetHeight()) : 0;
  if (!paletted || width < 1 || height < 1) {
    // Only an image that decoded but has the wrong pixel format is logged; a failed decode returns
    // false without a message.
    if (decoded && !paletted) {
      Log().LogError(
          "@Movement #E cl_PathTerrainTypeMap::InitByBitmap - %s is not an 8-bit paletted image",
          name.c_str());
    }
    image.Dispose();
    return false;
  }
  // Members are changed only from here on, so a rejected image leaves the map as it was.
  m_FileName = file;
  m_bByTerrain = false;
  // The limit is 48 cells: a 48 by 48 map isn't segmented, a 49 by 48 map may be.
  m_bAllowSegmenting = width > 3 * kSegmentSize || height > 3 * kSegmentSize;
  unsigned char const* cells = image.GetPalettePixelBuffer();
  m_MaterialMap.m_Width = width;
  m_MaterialMap.m_Height = height;
  // The indexes are copied because the buffer belongs to the image, which is disposed of right
  // after.
  m_MaterialMap.m_Data.assign(cells,
                              cells + static_cast<size_t>(width) * static_cast<size_t>(height));
  image.Dispose();
  m_pPathFinder = finder;
  m_bInitialized = true;
  return true;
}

bool cl_PathTerrainTypeMap::InitByTerrain(cl_PathFinder* finder, drawcore::i_Terrain3D* terrain) {
  if (!terrain) return false;
  m_pPathFinder = finder;
  m_pTerrain = terrain;
  int const height = terrain->GetMaterialMapHeight(), width = terrain->GetMaterialMapWidth();
  if (height < 1 || width < 1) return false;
  m_bAllowSegmenting = width > 3 * kSegmentSize || height > 3 * kSegmentSize;
  m_bInitialized = true;
  m_bByTerrain = true;
  // The cell size is measured as the world distance between cells 0 and 1. m_fScale then holds its
  // inverse (cells of 4 units give 0.25), whereas a CMF map stores the cell size itself. The
  // conversions below ask the terrain while m_pTerrain is set and don't read m_fScale.
  float const cellSize = terrain->MaterialMapToWorldX(1) - terrain->MaterialMapToWorldX(0);
  m_fScale = cellSize != 0.0f ? 1.0f / cellSize : 1.0f;
  m_MaterialMap.m_Origin = {-static_cast<float>(height) * cellSize * 0.5f, 0.0f,
                            -static_cast<float>(width) * cellSize * 0.5f};
  m_FileName = "TERRAIN";
  return true;
}

bool cl_PathTerrainTypeMap::InitByCMF(cl_PathFinder* finder, kernel::cl_String const& file, float) {
  if (m_bInitialized) return false;
  m_pPathFinder = finder;
  m_fScale = kCollisionCellSize;
  // m_bInitialized is still false if the base class fails to load the file, so GetTerrainType and
  // HeightAtCell go on answering 0.
  if (!cl_LocatorCarrier::InitByCMF(file, kCollisionCellSize)) return false;
  m_FileName = file;
  m_bAllowSegmenting = false;
  float const range = m_HeightMap.m_fMaxHeight - m_HeightMap.m_fMinHeight;
  // With a minimum of 10 and a maximum of 61 the range is 51 and the step about 0.2. A flat map
  // has range 0 and leaves m_fHeightStep as it was.
  if (range > 0.0f || range < 0.0f) m_fHeightStep = range * kHeightStepOf255;
  m_bInitialized = true;
  return true;
}

// ---- cells ----

unsigned char cl_PathTerrainTypeMap::GetTerrainType(int x, int y) const {
  // 0 is also the answer for a map that isn't initialised and for cells outside it, so callers
  // can't tell these from a cell whose type is 0.
  if (!m_bInitialized) return 0;
  if (m_bByTerrain) return Inside(x, y) ? m_pTerrain->GetTerrainType(x, y) : 0;
  if (x < 0 || y < 0 || x >= m_MaterialMap.m_Width || y >= m_MaterialMap.m_Height) return 0;
  // Cells are stored row by row: on a map 100 cells wide, cell (5, 2) is at index 205.
  return m_MaterialMap.m_Data[static_cast<size_t>(y) * static_cast<size_t>(m_MaterialMap.m_Width) +
                              static_cast<size_t>(x)];
}

bool cl_PathTerrainTypeMap::SetTerrainType(int x, int y, unsigned char type) {
  if (!m_bInitialized || !m_pPathFinder || !Inside(x, y)) return false;
  // A change of passability for patterns 0 and 7 marks the cell's navigation-mesh segment.
  for (int patternID : {0, 7}) {
    cl_PathTerrainTypePreferencePattern* pattern = m_pPathFinder->GetPrefPattern(patternID);
    if (!pattern) return false;
    // The old type is read from the grid, so this comparison has to run before the new type is
    // written below. Going from one passable type to another marks nothing.
    if (pattern->IsPassable(GetTerrainType(x, y), true) == pattern->IsPassable(type, true))
      continue;
    cl_PathSegmentCaretaker* caretaker =
        m_pPathFinder->GetCaretaker(GetFinderName(), patternID, false);
    // No caretaker or no segment at this cell just means that there is nothing to mark; the type
    // is still written.
    if (cl_PathNavMeshSegment* segment = caretaker ? caretaker->GetSegment(x, y) : nullptr) {
      segment->IncrementChangeCounter();
    }
  }
  if (m_bByTerrain) {
    m_pTerrain->SetTerrainType(x, y, type);
  } else {
    m_MaterialMap.m_Data[static_cast<size_t>(y) * static_cast<size_t>(m_MaterialMap.m_Width) +
                         static_cast<size_t>(x)] = type;
  }
  return true;
}

bool cl_PathTerrainTypeMap::SetTerrainTexture(int x, int y, unsigned char texture) {
  if (!m_bByTerrain || !m_pTerrain) return false;
  m_pTerrain->SetMaterialAt(x, y, texture);
  return true;
}

void cl_PathTerrainTypeMap::UpdateMaterialRect(int, int x0, int y0, int x1, int y1, bool flag) {
  if (!m_bByTerrain || !m_pTerrain) return;
  if (flag) {
    m_pTerrain->UpdateMaterials(x0, y0, x1, y1);
  } else {
    m_pTerrain->UpdateTerrainTypes(x0, y0, x1, y1);
  }
}

cl_PathSegmentCaretaker* cl_PathTerrainTypeMap::GetSegmentCaretaker(int patternID) const {
  // Null is a normal answer, as for small bitmaps and CMF maps, which never allow segmenting, so
  // callers must check for it.
  if (!m_bAllowSegmenting || patternID < 0 || !m_pPathFinder) return nullptr;
  return m_pPathFinder->GetCaretaker(GetFinderName(), patternID, false);
}

// ---- heights and coordinates ----

// In line (with CellAt) where a mover's every step asks for the height of its cell.
inline float cl_PathTerrainTypeMap::HeightAtCell(int x, int y) const {
  // 0 stands for "no height known here": terrains, which have their own height query, and maps
  // without a positive height step, which InitByCMF sets from the file's range.
  if (!m_bInitialized || m_bByTerrain || !(m_fHeightStep > 0.0f)) return 0.0f;
  if (x < 0 || y < 0 || x >= m_HeightMap.m_Width || y >= m_HeightMap.m_Height) return 0.0f;
  size_t const at =
      static_cast<size_t>(y) * static_cast<size_t>(m_HeightMap.m_Width) + static_cast<size_t>(x);
  // A second check on the real array size, in case the data is shorter than width times height.
  if (at >= m_HeightMap.m_Data.size()) return 0.0f;
  // With a step of 0.2 and a minimum of 10, sample 100 gives 100 * 0.2 + 10 = 30.
  return static_cast<float>(m_HeightMap.m_Data[at]) * m_fHeightStep + m_HeightMap.m_fMinHeight;
}

inline Cell cl_PathTerrainTypeMap::CellAt(cl_Vector3 const& position, float rounding) const {
  if (m_bByTerrain && m_pTerrain) {
    return {m_pTerrain->WorldToMaterialMapX(position.x),
            m_pTerrain->WorldToMaterialMapY(position.z)};
  }
  // With cells of 12.5 units and the origin at 0, x = 20 gives 1.6: a rounding of 0.5 picks cell
  // 2, the nearest, and a rounding of 0 picks cell 1.
  cl_Vector3 const origin = m_MaterialMap.m_Origin;
  float const px = (position.x - origin.x) / m_fScale, pz = (position.z - origin.z) / m_fScale;
  // A negative value is logged but still converted: -0.3 with a rounding of 0.5 becomes cell 0,
  // and -2 becomes cell -1. Callers that need a refusal must use the Convert3DTo2D that returns
  // bool.
  if (px < 0.0f || pz < 0.0f) LogNegativeCell(m_FileName);
  return {TruncateCell(px + rounding), TruncateCell(pz + rounding)};
}

// On a terrain this gives 0; the overload taking a position is the one that asks the terrain.
float cl_PathTerrainTypeMap::GetTerrainHeight(int x, int y) const { return HeightAtCell(x, y); }

float cl_PathTerrainTypeMap::GetTerrainHeight(cl_Vector3 const& position, bool special,
                                              bool alternative) const {
  if (m_bByTerrain && m_pTerrain) {
    // `special` asks for the water's height instead of the ground's, and `alternative` for that of
    // the water bed; `alternative` has no effect without `special`.
    float const plain = m_pTerrain->GetHeightAt(position.x, position.z);
    if (!special) return plain;
    float const further = alternative ? m_pTerrain->GetWaterBedHeight(position.x, position.z)
                                      : m_pTerrain->GetWaterHeight(position.x, position.z);
    // A reading below -999999 isn't passed on; the plain height takes its place.
    return further < -999999.0f ? plain : further;
  }
  Cell const cell = CellAt(position, 0.5f);
  return HeightAtCell(cell.x, cell.y);
}

bool cl_PathTerrainTypeMap::Convert3DTo2D(cl_Vector3 const& position, Cell& cell) const {
  if (m_bByTerrain && m_pTerrain) {
    cell = {m_pTerrain->WorldToMaterialMapX(position.x),
            m_pTerrain->WorldToMaterialMapY(position.z)};
    return true;
  }
  cl_Vector3 const origin = m_MaterialMap.m_Origin;
  float const px = (position.x - origin.x) / m_fScale, pz = (position.z - origin.z) / m_fScale;
  // On failure `cell` is left untouched and nothing is logged. Even -0.3, which the unchecked
  // conversion rounds to cell 0, is refused here, as is NaN through InCellRange. Positions beyond
  // the far edges still convert, so success doesn't mean that the cell is on the map.
  if (px < 0.0f || pz < 0.0f || !InCellRange(px) || !InCellRange(pz)) return false;
  cell = {static_cast<int>(px + 0.5f), static_cast<int>(pz + 0.5f)};
  return true;
}

Cell cl_PathTerrainTypeMap::CellOf(cl_Vector3 const& position, float rounding) const {
  return CellAt(position, rounding);
}

Cell cl_PathTerrainTypeMap::Convert3DTo2D(cl_Vector3 const& position) const {
  return CellAt(position, 0.5f);
}

Cell cl_PathTerrainTypeMap::Convert3DTo2DDirected(cl_Vector3 const& position,
                                                  cl_Vector3 const& target) const {
  float const step = m_bByTerrain ? kTerrainDirectedStep : kMapDirectedStep;
  cl_Vector3 moved = position;
  // Stepping towards a larger coordinate and then truncating picks the cell point on the target's
  // side. With cells of 12.5 units and x = 20, a target at 50 gives 32.5 / 12.5 = 2.6, so cell 2,
  // and a target at 10 gives 1.6, so cell 1.
  if (target.x > position.x) moved.x += step;
  if (target.z > position.z) moved.z += step;
  return CellOf(moved, 0.0f);
}

cl_Vector3 cl_PathTerrainTypeMap::Convert2DTo3D(Cell const& cell) const {
  if (m_bByTerrain && m_pTerrain) {
    float const x = m_pTerrain->MaterialMapToWorldX(cell.x),
                z = m_pTerrain->MaterialMapToWorldY(cell.y);
    return {x, m_pTerrain->GetHeightAt(x, z), z};
  }
  // A cell's point lies at its index times the scale, without a half-cell offset. This matches the
  // 0.5 rounding of Convert3DTo2D: with cells of 12.5 units, cell 2 becomes 25, and 25 converts
  // back to 2.
  cl_Vector3 point = CellCorner(cell, m_fScale, m_MaterialMap.m_Origin);
  point.y = HeightAtCell(cell.x, cell.y);
  return point;
}

cl_Vector3 cl_PathTerrainTypeMap::GroundPointOfCell(Cell const& cell) const {
  // On a terrain both read the terrain's height at the point.
  if (m_bByTerrain && m_pTerrain) return Convert2DTo3D(cell);
  cl_Vector3 point = CellCorner(cell, m_fScale, m_MaterialMap.m_Origin);
  // The point's own cell, as GetTerrainHeight finds it, not `cell`: the two agree but for
  // rounding far from the origin and left of it, and the height must be the one the point has.
  Cell const at = CellAt(point, 0.5f);
  point.y = HeightAtCell(at.x, at.y);
  return point;
}

// ---- the bitmaps this map reads ----

std::vector<unsigned char> cl_PathTerrainTypeMap::EncodeTypeBitmap(
    int width, int height, std::vector<unsigned char> const& types) {
  // An empty result means that the input was refused: a size below 1, a type count that doesn't
  // match it, or too many pixels.
  std::vector<unsigned char> out;
  if (width < 1 || height < 1 ||
      types.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
    return out;
  // The game's reader refuses larger images: never write one.
  if (uint64_t(width) * uint64_t(height) > drawcore::cl_Image::ms_MaxPixels) return out;
  // Bitmap rows are padded to a multiple of 4 bytes: a width of 5 takes 8 bytes, and a width of 8
  // stays 8.
  int const row = (width + 3) & ~3;
  // The pixels start after the file header, the info header and 256 palette entries of 4 bytes, at
  // byte 1078.
  uint32_t const pixelOffset = 14 + 40 + 256 * 4;
  auto put = [&out](uint32_t value, int size) { platform::os::AppendLE(out, value, size); };
  out.push_back('B');
  out.push_back('M');
  // The total file size: a 5 by 3 map takes 1078 + 8 * 3 = 1102 bytes. The fields have fixed
  // places in the format, so the order of these calls must not change.
  put(pixelOffset + static_cast<uint32_t>(row) * static_cast<uint32_t>(height), 4);
  put(0, 4);
  put(pixelOffset, 4);
  put(40, 4);  // info header: size, width, height (bottom-up), planes, 8 bits, no compression
  put(static_cast<uint32_t>(width), 4);
  put(static_cast<uint32_t>(height), 4);
  put(1, 2);
  put(8, 2);
  put(0, 4);
  put(static_cast<uint32_t>(row) * static_cast<uint32_t>(height), 4);
  // Horizontal and vertical resolution in pixels per metre; the terrain types don't depend on
  // them.
  put(2835, 4);
  put(2835, 4);
  put(256, 4);  // colours used
  put(0, 4);
  // Entry i is the grey of brightness i, so type 5 gets the bytes 5, 5, 5, 0 and the file can be
  // viewed as an image. The types themselves are the indexes written below.
  for (uint32_t i = 0; i < 256; ++i) put(i | i << 8 | i << 16, 4);  // grey: blue, green, red, 0
  // A positive height in the header means that the bottom row comes first, so a map of 3 rows is
  // written as rows 2, 1, 0.
  for (int y = height - 1; y >= 0; --y) {
    auto const first = types.begin() + static_cast<std::ptrdiff_t>(y) * width;
    out.insert(out.end(), first, first + width);
    // Fills the row up to the padded length that the header's sizes were computed with; without
    // it, the rows that follow would be read shifted.
    for (int pad = width; pad < row; ++pad) out.push_back(0);
  }
  return out;
}

}  // namespace yarvo::playcore
