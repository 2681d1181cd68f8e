// The text form of a terrain-type raster that pathdata turns into a type bitmap: a legend of
// "legend <character> <type>" lines (blank lines and "#" comments allowed), then "rows" and one
// line of characters per row, top row first, all rows as wide as the first.
#pragma once

#include <string>
#include <vector>

namespace yarvo::tools::pathdata {

// The raster's cells, row by row from the top. False, with a line on stderr naming the file
// (`name`) and the line, for a text that is no raster or holds more cells than a bitmap the game
// reads may have (drawcore::cl_Image::ms_MaxPixels).
bool ParseRaster(char const* name, std::string const& text, int& width, int& height,
                 std::vector<unsigned char>& types);

}  // namespace yarvo::tools::pathdata
