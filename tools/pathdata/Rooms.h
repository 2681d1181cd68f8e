// The data pack's room files that pathdata makes besides the outdoor maps: a room's collision map
// with its indoor type map, and a room scene's ".sco" list of lights, decorations and sound
// sources, written as the kernel stream the game reads.
#pragma once

#include <filesystem>
#include <string>

namespace yarvo::tools::pathdata {

// Adds the indoor type map to the collision-map file `cmf` (already written from "<stem>.ASE"
// and its bitmap, in the current file system): the raster `rasterText` as a material record
// centred on the file's locator "Center", rows from the top at the smallest z. False, with a line
// on stderr, when the raster or the file cannot be read or written.
bool AddIndoorMap(char const* rasterName, std::string const& rasterText, std::string const& cmf);

// The text form of a ".sco" list, one entry a line (blank lines and "#" comments allowed): the
// entry's name, then its properties as key=value, each value a whole number, a vector "x,y,z"
// or a text without spaces. Writes it as "<output>" through the current file system: a stream
// whose object 0 is a node with one child node per entry. False, with a line on stderr naming
// the file and the line, for a text that is no such list.
bool WriteSceneObjects(char const* name, std::string const& text, std::string const& output);

}  // namespace yarvo::tools::pathdata
