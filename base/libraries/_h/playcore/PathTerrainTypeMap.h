// One raster of terrain types that paths are searched on: the world terrain (its cells stay in
// the terrain and every access goes through it), a map drawn as an 8-bit paletted bitmap (the
// palette index is the type), or the material raster of a collision-map file. It converts
// world positions to cells and back and gives heights. The path finder makes, names and owns
// the maps ("TERRAIN", "BITMAP<file>", or the collision-map file's name).
#pragma once

#include <cstddef>
#include <vector>

#include "playcore/LocatorCarrier.h"

namespace yarvo::drawcore {
class i_Terrain3D;
}

namespace yarvo::playcore {

class cl_PathFinder;
class cl_PathSegmentCaretaker;

class cl_PathTerrainTypeMap : public cl_LocatorCarrier {
  YARVO_DECLARE_CLASS()

 public:
  cl_PathTerrainTypeMap() = default;
  ~cl_PathTerrainTypeMap() override;
  cl_PathTerrainTypeMap(cl_PathTerrainTypeMap const&) = delete;
  cl_PathTerrainTypeMap& operator=(cl_PathTerrainTypeMap const&) = delete;

  char const* NameOfClass() const override { return "cl_PathTerrainTypeMap"; }
  char const* NameOfBaseClass() const override { return "cl_LocatorCarrier"; }

  bool CleanUp() override;
  // Does nothing: a map is made by one of the three forms below.
  virtual bool Init() { return false; }
  using cl_LocatorCarrier::InitByCMF;
  // The float is not used; the cell size of collision maps is always 12.5.
  virtual bool InitByCMF(cl_PathFinder* finder, kernel::cl_String const& file, float ignored);
  // An 8-bit paletted image; an initialised map answers true at once.
  virtual bool InitByBitmap(cl_PathFinder* finder, kernel::cl_String const& file);
  // Decodes a bitmap already in memory (the file's extension names the decoder).
  bool InitByBitmapBytes(cl_PathFinder* finder, kernel::cl_String const& file,
                         unsigned char const* bytes, size_t size);
  virtual bool InitByTerrain(cl_PathFinder* finder, drawcore::i_Terrain3D* terrain);

  bool IsInitialized() const { return m_bInitialized; }
  bool IsTerrainMap() const { return m_bByTerrain; }
  bool AllowsSegmenting() const { return m_bAllowSegmenting; }
  void AllowSegmenting(bool allow) { m_bAllowSegmenting = allow; }
  int GetWidth() const;
  int GetHeight() const;
  float GetScale() const { return m_fScale; }
  float GetHeightStep() const { return m_fHeightStep; }
  kernel::cl_String const& GetFilename() const { return m_FileName; }
  // The name the path finder keeps the map under ("BITMAP<file>" for a bitmap map): the name
  // its navigation-mesh caretakers find it by.
  kernel::cl_String const& GetFinderName() const {
    return m_FinderName.IsEmpty() ? m_FileName : m_FinderName;
  }
  void SetFinderName(kernel::cl_String const& name) { m_FinderName = name; }
  // Null for a terrain map.
  st_IndoorHeightMap* GetHeightMap() { return m_bByTerrain ? nullptr : &m_HeightMap; }
  st_DataMap* GetMaterialMap() { return m_bByTerrain ? nullptr : &m_MaterialMap; }

  // 0 when not initialised or outside the map.
  unsigned char GetTerrainType(int x, int y) const;
  // The types of the map's own cells, row by row (GetWidth() x GetHeight() bytes), for readers
  // that visit many cells; null for a terrain map (its terrain keeps them) or before
  // initialisation.
  unsigned char const* GetTypeRows() const {
    return GetTypeRowsSized(m_MaterialMap.m_Width, m_MaterialMap.m_Height);
  }
  // The type rows where the map keeps them and is `width` x `height` cells, else null; in line,
  // since a path search asks at every cell it expands.
  unsigned char const* GetTypeRowsSized(int width, int height) const {
    if (!m_bInitialized || m_bByTerrain || width < 0 || height < 0 ||
        m_MaterialMap.m_Width != width || m_MaterialMap.m_Height != height)
      return nullptr;
    size_t const cells = static_cast<size_t>(width) * static_cast<size_t>(height);
    return m_MaterialMap.m_Data.size() < cells ? nullptr : m_MaterialMap.m_Data.data();
  }
  // False outside the map or before initialisation.
  bool SetTerrainType(int x, int y, unsigned char type);
  bool SetTerrainTexture(int x, int y, unsigned char texture);

  float GetTerrainHeight(int x, int y) const;
  float GetTerrainHeight(services::cl_Vector3 const& position, bool special,
                         bool alternative) const;

  // False when the position lies left of or before the origin, or beyond the cells' range.
  bool Convert3DTo2D(services::cl_Vector3 const& position, services::tc_Vector2<int>& cell) const;
  // The same cell; a negative one is logged and still returned.
  services::tc_Vector2<int> Convert3DTo2D(services::cl_Vector3 const& position) const;
  // Moved a step toward the target first, then truncated without rounding.
  services::tc_Vector2<int> Convert3DTo2DDirected(services::cl_Vector3 const& position,
                                                  services::cl_Vector3 const& target) const;
  services::cl_Vector3 Convert2DTo3D(services::tc_Vector2<int> const& cell) const;
  // The cell's point with the ground's height there: Convert2DTo3D's x and z, and the height
  // GetTerrainHeight(point, false, false) gives (a session's next point, every step a mover
  // takes one), in one call that reads the height once.
  services::cl_Vector3 GroundPointOfCell(services::tc_Vector2<int> const& cell) const;

  // The finder's caretaker of this map for the pattern, made when missing; null without mesh.
  cl_PathSegmentCaretaker* GetSegmentCaretaker(int patternID) const;
  // Terrain maps hand the rectangle to the terrain's refresh; other maps do nothing.
  void UpdateMaterialRect(int unused, int x0, int y0, int x1, int y1, bool flag);

  // Writes an 8-bit paletted bitmap of width x height type bytes (rows from the top) with a
  // grey palette: the form InitByBitmap reads. Empty for a size that does not match the bytes
  // or more cells than an image may have (drawcore::cl_Image::ms_MaxPixels).
  static std::vector<unsigned char> EncodeTypeBitmap(int width, int height,
                                                     std::vector<unsigned char> const& types);

 private:
  // GetTerrainHeight of a cell and CellOf, for this file's callers in line.
  float HeightAtCell(int x, int y) const;
  services::tc_Vector2<int> CellAt(services::cl_Vector3 const& position, float rounding) const;
  bool InitFromImage(cl_PathFinder* finder, kernel::cl_String const& file,
                     unsigned char const* bytes, size_t size);
  // The cell of a position, `rounding` added before truncation; a negative cell is logged.
  services::tc_Vector2<int> CellOf(services::cl_Vector3 const& position, float rounding) const;
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < GetWidth() && y < GetHeight(); }

  bool m_bInitialized = false;
  bool m_bAllowSegmenting = false;
  bool m_bByTerrain = false;
  float m_fScale = 1.0f;
  float m_fHeightStep = -1.0f;
  kernel::cl_String m_FileName;
  kernel::cl_String m_FinderName;
  drawcore::i_Terrain3D* m_pTerrain = nullptr;  // not owned
  cl_PathFinder* m_pPathFinder = nullptr;
};

}  // namespace yarvo::playcore
