// The rasters and named locators of one place that is not the open terrain (a building's
// inside, a ship's deck, a harbour), read from a collision-map file (".cmf") and its companion
// locator file (".cm2"). The terrain-type map derives from it, and game objects keep a carrier
// of their own for their locators. It also writes collision-map files from scene exports
// (".ASE") and bitmaps; only the offline tool does that, loading never writes.
//
// A collision-map file, all values little-endian 4-byte ints and floats, names as bytes:
//   file header   int 12, int version 1, int record count
//   each record   int 12, int type, int payload bytes; then the payload:
//     1 locator   int n, n name bytes, 3 floats position, 4 floats quaternion x y z w
//     2 outdoor   int width, int height, 3 floats origin, width x height bytes, [float scale x 100]
//     3 heights   int width, int height, 3 floats origin, float min, float max, cells, [float
//     scale] 4 material  int width, int height, 3 floats centre, cells, [float scale]
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kernel/Ascii.h"
#include "kernel/Root.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "playcore/Position.h"
#include "services/Maths.h"

namespace yarvo::playcore {

// One raster: width x height bytes, row after row.
struct st_DataMap {
  st_DataMap() = default;
  st_DataMap(st_DataMap const& other) { *this = other; }
  // Copies width, height, scale and the cells, not the origin.
  st_DataMap& operator=(st_DataMap const& other) {
    if (this != &other) {
      m_Width = other.m_Width;
      m_Height = other.m_Height;
      m_fScale = other.m_fScale;
      m_Data = other.m_Data;
    }
    return *this;
  }
  virtual ~st_DataMap() = default;

  bool HasData() const { return !m_Data.empty(); }

  int32_t m_Width = -1;
  int32_t m_Height = -1;
  services::cl_Vector3 m_Origin;
  std::vector<unsigned char> m_Data;
  float m_fScale = 1.0f;
};

// A height raster: a byte b stands for min + b x (max - min) / 255.
struct st_IndoorHeightMap : st_DataMap {
  float m_fMinHeight = 0.0f;
  float m_fMaxHeight = 0.0f;
};

struct st_NoCaseLess {
  bool operator()(std::string const& a, std::string const& b) const {
    return kernel::CompareNoCase(a, b) < 0;
  }
};

class cl_LocatorCarrier : public cl_Root {
  YARVO_DECLARE_CLASS()

 public:
  // Locators by name, names compared without regard to ASCII case.
  using LocatorMap = std::map<std::string, cl_SmartPointer<cl_Position>, st_NoCaseLess>;
  using iterator = LocatorMap::const_iterator;

  // Names keep at most this many characters, in files and in memory.
  static constexpr int ms_MaxNameLength = 254;

  cl_LocatorCarrier() = default;
  cl_LocatorCarrier(cl_LocatorCarrier const& other) = default;
  cl_LocatorCarrier& operator=(cl_LocatorCarrier const& other) = default;
  ~cl_LocatorCarrier() override = default;

  char const* NameOfClass() const override { return "cl_LocatorCarrier"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // Reads a collision-map file and its ".cm2" companion. A missing file is not built here
  // (loading never writes): false with one line. A file that lies about its sizes is refused
  // whole, with one line naming the file and the record.
  virtual bool InitByCMF(kernel::cl_String const& file, float cellSize);
  // Releases every locator; the rasters stay.
  virtual bool CleanUp();

  cl_Position* GetLocator(char const* name) const;
  // Stores the position under the name, replacing any earlier one; ignored without either.
  void AddLocator(char const* name, cl_Position* position);
  int GetAllLocators(iterator& first) const;
  LocatorMap const& GetLocators() const { return m_Locators; }

  float GetMaxHeight() const { return m_fMaxHeight; }
  st_DataMap const& GetOutdoorCollMap() const { return m_OutdoorCollMap; }

  // ---- writing (the offline tool) ----
  // A collision data file: the path without its extension followed by ".dat"; 5 floats
  // (size x, size y, origin x, y, z), then `count` bytes of cells.
  static bool SaveCollisionData(unsigned char const* cells, kernel::cl_String const& file,
                                int count, services::cl_Vector3 const& origin,
                                services::cl_Vector3 const& size);
  // A collision-map file "<file before its first '.'>.CMF" from the locators of `source` and
  // the bitmap "<file before its first '.'>.bmp", whose name `file` holds afterwards.
  static bool WriteData(cl_LocatorCarrier const& source, kernel::cl_String& file);
  // The collision-map file of `file` from its scene export "<file without extension>.ASE".
  static bool CreateCMF(kernel::cl_String const& file);
  // CreateCMF for every line of "filepath.dat"; false when the list cannot be read or any
  // conversion fails.
  static bool ReadPathdata();

  // ---- the readers of outside bytes, for the loaders above and the fuzz targets ----
  // Parses a whole collision-map file into `out` (rasters and locators); false, `out` as it
  // was, for a file that does not hold together.
  static bool ParseCMF(unsigned char const* bytes, size_t size, char const* name, float cellSize,
                       cl_LocatorCarrier& out);
  // Adds the locators of a ".cm2" serialise stream already in memory; false when it does not
  // load or holds other classes than core nodes and vector properties.
  bool AddLocatorsFromCM2(unsigned char const* bytes, size_t size, char const* name);
  // Parses the text of a scene export into locators of `out`.
  static void ParseASE(char const* text, size_t size, cl_LocatorCarrier& out);

 protected:
  st_IndoorHeightMap m_HeightMap;
  st_DataMap m_MaterialMap;
  st_DataMap m_OutdoorCollMap;
  float m_fMaxHeight = 0.0f;
  LocatorMap m_Locators;
};

}  // namespace yarvo::playcore
