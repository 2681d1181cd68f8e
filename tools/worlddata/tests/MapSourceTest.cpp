// The world tool's map source: what a map's JSON text must hold (every fault named by its place),
// the terrain drawn from its shapes, and the tiling of its towns.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Ground.h"
#include "MapSource.h"

namespace {

using namespace worlddata;

// The least map, with `extra` spliced in after the terrain.
std::string Map(std::string const& terrainShapes = "", std::string const& extra = "") {
  // `terrainShapes` lands inside the "shapes" list, while `extra` follows the terrain's closing
  // brace and so must bring its own leading comma.
  return R"({"terrain": {"points": 5, "spacing": 10, "heightScale": 255,
             "ground": {"height": 3, "material": 1, "type": 1}, "waterLevel": 2,
             "shapes": [)" +
         terrainShapes + "]}" + extra + "}";
}

// The whole error text is compared, place and wording, so rewording a message in the reader means
// changing it here as well. List entries are named by their index from 0.
TEST(MapSource, EveryFaultIsNamedByItsPlace) {
  struct st_Case {
    std::string text;
    std::string error;
  };
  // Some texts lack more than the one thing named: the volcano has no "at" either, yet its unknown
  // kind is what must be reported. The two "water" cases differ on purpose, as one point is too
  // few for any such list and three are too many for a landing. The flat's 300 exceeds the height
  // scale of 255 set by Map().
  std::vector<st_Case> const cases = {
      {"not json", "the map: is no JSON text"},
      {"{}", "the map: missing \"terrain\""},
      {Map("", R"(, "town": {})"), "the map: unknown key \"town\""},
      {R"({"terrain": {"points": 1, "spacing": 10, "heightScale": 255, "ground": {"height": 0, "material": 1, "type": 1}}})",
       "terrain.points: out of range"},
      {Map(R"({"shape": "volcano"})"),
       "terrain.shapes[0].shape: expected \"hill\", \"lake\", \"flat\" or \"path\""},
      {Map(R"({"shape": "hill", "at": [0, 0], "height": 9, "runs": {"east": 1, "north": 1, "south": 1}})"),
       "terrain.shapes[0].runs: missing \"west\""},
      {Map(R"({"shape": "flat", "at": [0, 0], "height": 300, "radius": 5})"),
       "terrain.shapes[0]: higher than the height scale"},
      {Map(R"({"shape": "path", "from": [0, 0], "to": [1], "width": 2})"),
       "terrain.shapes[0].to: expected [x, z]"},
      {Map("",
           R"(, "settlements": [{"name": "A", "at": [0, 0], "buildings": [{"proto": "x", "at": [0, 0]}]}])"),
       "settlements[0].buildings[0].proto: expected an integer"},
      {Map("", R"(, "settlements": [{"name": "A", "at": [0, 0], "properties": {"Bad": [1]}}])"),
       "settlements[0].properties.Bad: expected an integer, a number or a text"},
      {Map("", R"(, "settlements": [{"name": "A", "at": [0, 0], "plots": [[[0, 0], [1, 0]]]}])"),
       "settlements[0].plots[0]: expected at least 3 points"},
      {Map("",
           R"(, "settlements": [{"name": "A", "at": [0, 0], "buildings": [{"proto": 1, "at": [0, 0], "water": [[0, 0]]}]}])"),
       "settlements[0].buildings[0].water: expected at least 2 points"},
      {Map("",
           R"(, "settlements": [{"name": "A", "at": [0, 0], "buildings": [{"proto": 1, "at": [0, 0], "water": [[0, 0], [1, 1], [2, 2]]}]}])"),
       "settlements[0].buildings[0].water: expected two points"},
      {Map("", R"(, "fences": [{"from": [0, 0], "to": [9, 0], "models": []}])"),
       "fences[0]: expected \"models\": a list of model rows"},
      {Map("", R"(, "sounds": [{"dbid": 0, "at": [0, 0]}])"), "sounds[0].dbid: out of range"},
      {Map("", R"(, "locators": [{"name": "", "at": [0, 0]}])"),
       "locators[0].name: expected a text"},
  };
  // Map and error are fresh for each case, so no message can be left over from the one before.
  for (st_Case const& c : cases) {
    st_Map map;
    std::string error;
    EXPECT_FALSE(ReadMap(c.text, map, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// Gives every kind of list at least one entry and leaves some optional values out, so that
// defaults are checked too. The "note" in the shape must be accepted, although other unknown keys
// are faults.
TEST(MapSource, AWholeMapReadsEveryPart) {
  std::string const text =
      Map(R"({"shape": "flat", "at": [1, 2], "height": 4, "radius": 9, "note": "a comment"})",
          R"(, "properties": {"PlayerCnt": 1, "Scale": 0.5, "Title": "x"},
      "settlements": [{"name": "A", "at": [5, 6], "wall": [[0, 0], [1, 0], [1, 1]],
                       "buildings": [{"proto": 22, "at": [5, 6], "yaw": 90, "properties": {"NameLanguage": "english"},
                                      "storage": {"Need_3": 12}, "water": [[5, 9], [5, 7]]}]}],
      "resources": [{"proto": 1, "at": [0, 0]}], "decorations": [{"model": 30, "at": [0, 0]}],
      "fences": [{"from": [0, 0], "to": [9, 0], "models": [7, 8]}], "sounds": [{"dbid": 4, "at": [0, 0]}],
      "locators": [{"name": "farm", "at": [3, 4]}], "terrainDecorations": [{"model": 4300, "at": [7, 8], "yaw": 45}])");
  st_Map map;
  std::string error;
  // Stops the test here on failure, since the lines below index into lists that would then be
  // empty.
  ASSERT_TRUE(ReadMap(text, map, error)) << error;
  // The way a value is written picks its type: 1 is held as an int, 0.5 as a float. std::get
  // throws if another type is held.
  EXPECT_EQ(std::get<int>(map.properties.at("PlayerCnt")), 1);
  EXPECT_EQ(std::get<float>(map.properties.at("Scale")), 0.5f);
  EXPECT_EQ(std::get<std::string>(map.properties.at("Title")), "x");
  ASSERT_EQ(map.terrain.shapes.size(), 1u);
  EXPECT_EQ(map.terrain.shapes[0].kind, en_Shape::Flat);
  ASSERT_EQ(map.settlements.size(), 1u);
  EXPECT_EQ(map.settlements[0].wall.size(), 3u);
  ASSERT_EQ(map.settlements[0].buildings.size(), 1u);
  EXPECT_EQ(map.settlements[0].buildings[0].yaw, 90.0f);
  EXPECT_EQ(std::get<std::string>(map.settlements[0].buildings[0].properties.at("NameLanguage")),
            "english");
  EXPECT_EQ(std::get<int>(map.settlements[0].buildings[0].storage.at("Need_3")), 12);
  EXPECT_TRUE(map.settlements[0].buildings[0].hasWater);
  // The first point of "water" is the landing on the water, the second the loading point on land;
  // here z 9 and z 7.
  EXPECT_EQ(map.settlements[0].buildings[0].water.z, 9.0f);
  EXPECT_EQ(map.settlements[0].buildings[0].land.z, 7.0f);
  EXPECT_EQ(map.fences[0].models, (std::vector<int>{7, 8}));
  // The text gives neither a fence length nor a sound radius, so 275 and 150 are the reader's
  // defaults.
  EXPECT_EQ(map.fences[0].length, 275.0f);
  EXPECT_EQ(map.sounds[0].radius, 150.0f);
  EXPECT_EQ(map.locators[0].name, "farm");
  ASSERT_EQ(map.terrainDecorations.size(), 1u);
  EXPECT_EQ(map.terrainDecorations[0].model, 4300);
  // Positions are written [x, z], so the second number, 8, is z; height is not part of the source.
  EXPECT_EQ(map.terrainDecorations[0].at.z, 8.0f);
  EXPECT_EQ(map.terrainDecorations[0].yaw, 45.0f);
  EXPECT_EQ(map.decorations.size(), 1u);
}

// A 9 x 9 terrain 10 apart (-40..40) with a height scale of 255: one step of the image a unit.
TEST(Ground, ShapesAreDrawnIntoHeightsAndLayers) {
  // Shapes that name no material or type leave the ground's own, 1 and 1, which the cell checks
  // below rely on. The water level of 7 lies under the meadow's 10 and above the lake's bed at 0.
  std::string const text = R"({"terrain": {"points": 9, "spacing": 10, "heightScale": 255,
      "ground": {"height": 10, "material": 1, "type": 1}, "waterLevel": 7,
      "shapes": [
        {"shape": "hill", "at": [20, 20], "height": 30, "runs": {"east": 10, "west": 20, "north": 20, "south": 10}, "material": 3},
        {"shape": "lake", "at": [-30, -30], "bed": 0, "radius": 10, "shore": 10, "material": 5, "type": 5,
         "shallowMaterial": 4, "shallowType": 4},
        {"shape": "flat", "at": [20, -20], "height": 12, "radius": 8, "material": 2},
        {"shape": "path", "from": [-40, 5], "to": [40, 5], "width": 4, "type": 17}]}})";
  st_Map map;
  std::string error;
  ASSERT_TRUE(ReadMap(text, map, error)) << error;
  cl_Ground const ground(map.terrain);
  ASSERT_EQ(ground.Points(), 9);
  ASSERT_EQ(ground.Cells(), 8);

  struct st_Height {
    float x, z, height;
  };
  // Points: the hill's top and halfway down its two runs east and west; the lake's bed and its
  // shore halfway up; the flat.
  std::vector<st_Height> const heights = {{20, 20, 30},  {30, 20, 10},  {10, 20, 20}, {-30, -30, 0},
                                          {-30, -15, 5}, {20, -20, 12}, {-40, 40, 10}};
  // At (10, 20) half of the west run of 20 is gone, so the height is midway between 30 and 10: 20.
  // At (30, 20) the whole east run of 10 is used up and the ground's 10 is reached. (-30, -15) is
  // 15 from the lake's middle, halfway over the shore between 10 and 20, hence 5; it also lies
  // midway between grid points of height 0 and 10.
  for (st_Height const& h : heights)
    EXPECT_FLOAT_EQ(ground.HeightAt(h.x, h.z), h.height) << h.x << ", " << h.z;
  // Point 6 lies at -40 + 6 * 10 = 20 on both axes, the hill's top.
  EXPECT_EQ(ground.HeightByte(6, 6), 30);

  // Cells by their centres: cell (i, j) centres on ((i - 3.5) 10, (j - 3.5) 10).
  struct st_Cell {
    int i, j;
    int material, type, water;
  };
  // Cell (0, 0) centres on (-35, -35), about 7 from the lake's middle and so within its radius of
  // 10. Cell (2, 0) centres on (-15, -35), about 15.8 away: on the shore, at a height near 5.8 and
  // so under the level of 7. Cell (5, 1) is about 7 from the flat's middle, inside its radius of
  // 8. Cell (0, 4) centres on z = 5, the path's own line; the path names only a type, so the
  // material stays 1.
  std::vector<st_Cell> const cells = {
      {0, 0, 5, 5, 1},   // the lake's bed
      {2, 0, 4, 4, 1},   // the shore under the water level
      {7, 0, 1, 1, 0},   // meadow
      {5, 1, 2, 1, 0},   // the flat's ground
      {6, 5, 3, 1, 0},   // the hill
      {0, 4, 1, 17, 0},  // the path
  };
  for (st_Cell const& c : cells) {
    EXPECT_EQ(ground.Material(c.i, c.j), c.material) << c.i << ", " << c.j;
    EXPECT_EQ(ground.Type(c.i, c.j), c.type) << c.i << ", " << c.j;
    EXPECT_EQ(ground.Water(c.i, c.j), c.water) << c.i << ", " << c.j;
  }

  // The images: a TGA header of 18 bytes, then three grey bytes a value, rows from the top.
  std::vector<unsigned char> const image = ground.HeightImage();
  // 18 + 243 = 261 bytes; the fixed offsets below need this size, so a mismatch ends the test.
  ASSERT_EQ(image.size(), 18u + 9u * 9u * 3u);
  EXPECT_EQ(image[2], 2);      // uncompressed true colour
  EXPECT_EQ(image[12], 9);     // width
  EXPECT_EQ(image[16], 24);    // bits a pixel
  EXPECT_EQ(image[17], 0x20);  // rows from the top
  // Row 6, column 6 holds the hill's top. Were the rows flipped, this would be the point at z =
  // -20, where the flat gives 12.
  EXPECT_EQ(image[18 + (6 * 9 + 6) * 3], 30);
  // Layers hold one value a cell, not a point, so this image is 8 by 8.
  EXPECT_EQ(ground.LayerImage(1).size(), 18u + 8u * 8u * 3u);
}

TEST(MapSource, TilingRepeatsTheTownsAndKeepsThePostSingle) {
  st_Map map;
  std::string error;
  ASSERT_TRUE(ReadMap(Map("", R"(, "settlements": [
      {"name": "A", "at": [0, 0], "buildings": [{"proto": 22, "at": [0, 0]}, {"proto": 21, "at": [10, 0], "water": [[10, -20], [10, -8]]}]},
      {"name": "Post", "at": [50, 50], "buildings": [{"proto": 25, "at": [50, 50]}]}],
      "terrainDecorations": [{"model": 4300, "at": [5, 6]}, {"model": 4302, "at": [-5, 0]}])"),
                      map, error))
      << error;
  // Four copies 1000 apart, with three extra huts of prototype 1 for each repeated town.
  st_Map const tiled = TileMap(map, 4, 1000.0f, 3, 1);
  std::vector<std::string> names;
  for (st_Settlement const& town : tiled.settlements) names.push_back(town.name);
  // The source's towns keep their names and order, and the copies are appended with a number;
  // "Post" appears once.
  EXPECT_EQ(names, (std::vector<std::string>{"A", "Post", "A_1", "A_2", "A_3"}));
  st_Settlement const& last = tiled.settlements.back();
  // The fourth copy is moved by 1000 on both axes, so four copies form a square of two by two.
  EXPECT_EQ(last.at.x, 1000.0f);
  EXPECT_EQ(last.at.z, 1000.0f);
  // Two buildings from the source and three huts. The source's come first, so index 1 is still the
  // one with the landing and index 4 is a hut.
  ASSERT_EQ(last.buildings.size(), 5u);
  EXPECT_EQ(last.buildings[1].at.x, 1010.0f);
  // A landing moves with its building.
  EXPECT_EQ(last.buildings[1].water.x, 1010.0f);
  // The landing's z goes from -20 to 980 and the loading point's from -8 to 992.
  EXPECT_EQ(last.buildings[1].water.z, 980.0f);
  EXPECT_EQ(last.buildings[1].land.z, 992.0f);
  EXPECT_EQ(last.buildings[4].proto, 1);
  // The post gets no huts either.
  EXPECT_EQ(tiled.settlements[1].buildings.size(), 1u);
  // Huts (300 by 200, the door on the +z side) leave a lane between them and stand clear of the
  // buildings round the town's middle and their doors.
  st_Map const crowded = TileMap(map, 1, 1000.0f, 14, 1);
  // The source's buildings are of prototypes 22 and 21, so prototype 1 picks out just the huts.
  std::vector<st_Point> huts;
  for (st_Building const& b : crowded.settlements[0].buildings)
    if (b.proto == 1) huts.push_back(b.at);
  ASSERT_EQ(huts.size(), 14u);
  for (size_t i = 0; i < huts.size(); ++i) {
    EXPECT_GE(std::abs(huts[i].z), 850.0f) << i;
    // Being 350 apart on one axis is enough: it leaves a lane of 50 between huts 300 wide, or of
    // 150 between huts 200 deep. Each pair is checked once.
    for (size_t j = 0; j < i; ++j)
      EXPECT_TRUE(std::abs(huts[i].x - huts[j].x) >= 350.0f ||
                  std::abs(huts[i].z - huts[j].z) >= 350.0f)
          << i << " and " << j;
  }
  // The countryside's elements come with every copy, moved with it.
  ASSERT_EQ(tiled.terrainDecorations.size(), 8u);
  // Two elements for each of four copies, kept together copy by copy: indices 6 and 7 are the last
  // copy's. Moved by 1000, x goes from -5 to 995 and z from 6 to 1006.
  EXPECT_EQ(tiled.terrainDecorations[7].model, 4302);
  EXPECT_EQ(tiled.terrainDecorations[7].at.x, 995.0f);
  EXPECT_EQ(tiled.terrainDecorations[6].at.z, 1006.0f);
}

}  // namespace
