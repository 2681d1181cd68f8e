// Reads the text form of terrain-type rasters (see Raster.h).
#include "Raster.h"

#include <cstdio>
#include <map>
#include <sstream>

#include "drawcore/Image.h"

namespace yarvo::tools::pathdata {

// A raster's text to its cells; false with a line naming the file and the line.
bool ParseRaster(char const* name, std::string const& text, int& width, int& height,
                 std::vector<unsigned char>& types) {
  std::map<char, int> legend;
  std::istringstream lines(text);
  std::string line;
  bool rows = false;
  int number = 0;
  // Only the sizes are reset. Cells are appended to types, so the caller must pass it empty.
  width = height = 0;
  while (std::getline(lines, line)) {
    ++number;
    // Files with CRLF line ends are accepted; a '\r' left in place would count as a cell.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Comments with '#' exist only before "rows"; after it, '#' is a cell like any other
    // character.
    if (!rows) {
      if (line.empty() || line[0] == '#') continue;
      if (line == "rows") {
        rows = true;
        continue;
      }
      char symbol = 0;
      int type = -1;
      // The blank before %c skips white space, so a space cannot be a legend character. The type
      // must fit the one byte a cell gets.
      if (std::sscanf(line.c_str(), "legend %c %d", &symbol, &type) != 2 || type < 0 ||
          type > 255) {
        std::fprintf(stderr,
                     "pathdata: %s line %d: expected \"legend <character> <type>\" or \"rows\"\n",
                     name, number);
        return false;
      }
      // A character listed twice keeps its last type.
      legend[symbol] = type;
      continue;
    }
    if (line.empty()) continue;
    // The first row sets the width that all later rows must match.
    if (width == 0) width = static_cast<int>(line.size());
    if (static_cast<int>(line.size()) != width) {
      std::fprintf(stderr, "pathdata: %s line %d: %zu cells, the first row has %d\n", name, number,
                   line.size(), width);
      return false;
    }
    for (char c : line) {
      auto found = legend.find(c);
      if (found == legend.end()) {
        std::fprintf(stderr, "pathdata: %s line %d: '%c' is not in the legend\n", name, number, c);
        return false;
      }
      types.push_back(static_cast<unsigned char>(found->second));
    }
    ++height;
    // Checked after each row, so an oversized raster stops early; exactly ms_MaxPixels cells still
    // pass.
    if (types.size() > drawcore::cl_Image::ms_MaxPixels) {
      std::fprintf(stderr,
                   "pathdata: %s line %d: more cells than the game reads in one bitmap (%llu)\n",
                   name, number, static_cast<unsigned long long>(drawcore::cl_Image::ms_MaxPixels));
      return false;
    }
  }
  // Reached with zeros when "rows" is absent or only empty lines follow it.
  if (width == 0 || height == 0) {
    std::fprintf(stderr, "pathdata: %s holds no rows\n", name);
    return false;
  }
  return true;
}

}  // namespace yarvo::tools::pathdata
