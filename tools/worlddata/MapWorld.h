// A map's objects built into a world root and saved as a world file: the terrain (with its ground
// layers named), the settlements with their plots, walls and buildings, the resources,
// decorations, fences, sound sources and outdoor locators, and the world's properties.
#pragma once

#include <string>
#include <vector>

#include "Ground.h"
#include "MapSource.h"

namespace worlddata {

// A tiled map's copies lie this far apart; the extra houses are worker houses of this prototype.
constexpr float kTileSpacing = 10000.0f;
constexpr int kTileHutProto = 1;

// The names of a map's ground layer images in the data pack.
struct st_Layers {
  std::string materials, types, water;
};
st_Layers LayerNames(std::string const& mapName);

// The saved world; empty with `error` set when an object cannot be made (an unknown prototype or
// row names the object). `heightImage` names the ground's height image in the data pack (the
// fences are laid on it; read only when the map has fences).
std::vector<unsigned char> MakeWorld(st_Map const& map, cl_Ground const& ground,
                                     st_Layers const& layers, std::string const& heightImage,
                                     std::string& error);

}  // namespace worlddata
