// A map as its JSON source describes it: the terrain's shapes and every object placed on it.
// Reading checks every value's kind and range and names the first fault; nothing is drawn or
// built here.
#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace worlddata {

// A point on the ground: x and z in world units.
struct st_Point {
  float x = 0.0f;
  float z = 0.0f;
};

// Named values of an object: integers, floats and texts, set as the object's properties.
using t_Value = std::variant<int, float, std::string>;
using t_Properties = std::map<std::string, t_Value>;

enum class en_Shape {
  Hill,  // a cone of four runs (east, west, north, south) from its top down to the ground
  Lake,  // a flat bed inside the radius, rising over the shore width back to the ground
  Flat,  // the ground set to one height inside the radius
  Path   // ground layers along a segment; heights stay
};

// One shape of the terrain, drawn in the order given. Material and type -1 leave the layer as it
// is.
struct st_Shape {
  en_Shape kind = en_Shape::Flat;
  st_Point at;
  st_Point to;          // a path's end
  float height = 0.0f;  // a hill's top, a lake's bed, a flat's ground
  float radius = 0.0f;  // a lake's bed, a flat
  float shore = 0.0f;   // a lake's rise back to the ground
  float width = 0.0f;   // a path
  float runs[4] = {};   // a hill: east (+x), west, north (-z), south
  int material = -1;
  int type = -1;
  int shallowMaterial = -1;  // a lake: the cells under water outside the bed
  int shallowType = -1;
};

struct st_Terrain {
  int points = 257;              // height points a side
  float spacing = 32.0f;         // world units between points
  float heightScale = 10000.0f;  // the height of the image's brightest value
  float groundHeight = 0.0f;
  int groundMaterial = 1;
  int groundType = 1;
  float waterLevel = -1.0f;  // below 0: no standing water
  std::vector<st_Shape> shapes;
};

struct st_Building {
  int proto = 0;
  st_Point at;
  float yaw = 0.0f;
  t_Properties properties;
  t_Properties storage;  // of its storage inventory: the wanted stocks "Need_<item>"
  // A water-side building's landing: the point on the water where its boats lie and the point
  // on the shore they load at ("water": [[x, z], [x, z]]); none when `hasWater` is false.
  bool hasWater = false;
  st_Point water;
  st_Point land;
};

struct st_Settlement {
  std::string name;
  st_Point at;
  t_Properties properties;
  std::vector<std::vector<st_Point>> plots;  // building areas, corners in order
  std::vector<st_Point> wall;                // a closed city wall, corners in order; may be empty
  std::vector<st_Building> buildings;
};

struct st_Resource {
  int proto = 0;  // a row of "OrvelResource"
  st_Point at;
};

struct st_Decoration {
  int model = 0;  // a row of "Models"
  st_Point at;
  float yaw = 0.0f;
};

// A fence from one point to another. Its models are the element models offered to it (rows of
// "Models" whose names end in two digits): the first starts the row, which goes on through the
// names numbered after it, then from 00.
struct st_Fence {
  st_Point from;
  st_Point to;
  float length = 275.0f;  // of one element
  std::vector<int> models;
};

struct st_Sound {
  int dbid = 0;  // a row of "SoundSources"
  st_Point at;
  float radius = 150.0f;
};

// A ship of a type (4 to 8) lying on the water, its properties set before its set-up by type.
struct st_Ship {
  int type = 5;
  st_Point at;
  float yaw = 0.0f;
  t_Properties properties;
};

struct st_Locator {
  std::string name;
  st_Point at;
};

// An ambient swarm (birds, butterflies or fish) of its class at a point; `y` is its height, the
// ground's where the map gives none (the fish's is their water's surface).
struct st_Swarm {
  std::string className;
  st_Point at;
  float y = 0.0f;
  bool hasY = false;
};

struct st_Map {
  t_Properties properties;  // the world's
  st_Terrain terrain;
  std::vector<st_Settlement> settlements;
  std::vector<st_Resource> resources;
  std::vector<st_Decoration> decorations;         // decorations as objects of the world
  std::vector<st_Decoration> terrainDecorations;  // the elements of the world's terrain decorator
  std::vector<st_Fence> fences;
  std::vector<st_Sound> sounds;
  std::vector<st_Locator> locators;
  std::vector<st_Ship> ships;
  std::vector<st_Swarm> swarms;
};

// Reads a map from its JSON text; false with `error` naming the fault's place.
bool ReadMap(std::string const& text, st_Map& map, std::string& error);

// The map with its towns repeated `copies` times on a square grid `spacing` apart, each copy of a
// town given `extraHuts` more buildings of the prototype `hutProto` beside its middle. Trading
// posts (settlements of one building), the terrain and the other objects stay single.
st_Map TileMap(st_Map const& map, int copies, float spacing, int extraHuts, int hutProto);

}  // namespace worlddata
