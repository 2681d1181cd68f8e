// The text rasters that pathdata turns into terrain-type bitmaps: any text must be refused with
// a line or give cells that encode into a bitmap the game's reader takes back cell for cell.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Raster.h"
#include "playcore/PathTerrainTypeMap.h"

using yarvo::playcore::cl_PathTerrainTypeMap;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  static bool const quiet = [] {
    setenv("ORVELII_LOG_STDERR", "none", 1);
    return true;
  }();
  (void)quiet;
  std::string const text(reinterpret_cast<char const*>(data), size);
  int width = 0, height = 0;
  std::vector<unsigned char> types;
  if (!yarvo::tools::pathdata::ParseRaster("fuzz.raster", text, width, height, types)) return 0;
  if (width < 1 || height < 1 || types.size() != static_cast<std::size_t>(width) * height)
    std::abort();
  std::vector<unsigned char> const bitmap =
      cl_PathTerrainTypeMap::EncodeTypeBitmap(width, height, types);
  cl_PathTerrainTypeMap map;
  if (bitmap.empty() || !map.InitByBitmapBytes(nullptr, "fuzz.bmp", bitmap.data(), bitmap.size()) ||
      map.GetWidth() != width || map.GetHeight() != height) {
    std::abort();
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (map.GetTerrainType(x, y) != types[static_cast<std::size_t>(y) * width + x]) std::abort();
    }
  }
  return 0;
}
