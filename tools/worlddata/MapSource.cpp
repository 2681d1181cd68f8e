// Reading a map's JSON source. Every object accepts only its own keys ("note" is a comment
// anywhere), so a misspelt key is an error instead of a silently missing object.
#include "MapSource.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include <nlohmann/json.hpp>

namespace worlddata {

namespace {

using nlohmann::json;

// The place being read, for messages: "settlements[1].buildings[3].proto".
class cl_Reader {
 public:
  // The reader keeps a reference to the caller's string and no other state, so that string has to
  // outlive it. The first fault found stays in it as the message of the whole read.
  explicit cl_Reader(std::string& error) : m_Error(error) {}

  // The result is false in every case, so a check can report and give up in one statement: "return
  // Fail(...)". Only the first message is kept. A later call made while the failure travels upward
  // can't replace the more exact place, but this also means the string must be empty before
  // reading starts.
  bool Fail(std::string const& where, std::string const& what) {
    if (m_Error.empty()) m_Error = where + ": " + what;
    return false;
  }

  // A value that is no object is refused here, so callers run this before they look up members by
  // name. The key list belongs to one kind of object: a new field needs its name added to that
  // list as well as a line that reads it.
  bool Keys(json const& object, std::string const& where,
            std::initializer_list<std::string_view> allowed) {
    if (!object.is_object()) return Fail(where, "expected an object");
    for (auto const& [key, value] : object.items()) {
      bool known = key == "note";
      for (std::string_view name : allowed) known = known || key == name;
      if (!known) return Fail(where, "unknown key \"" + key + "\"");
    }
    return true;
  }

  // An absent optional key returns true and leaves `out` untouched, so the default in the struct's
  // declaration holds. A key that is present is checked in full, whether required or not. Both
  // limits are inclusive.
  bool Number(json const& object, std::string const& where, char const* key, float& out,
              bool required, float low = -1.0e7f, float high = 1.0e7f) {
    if (!object.contains(key))
      return required ? Fail(where, std::string("missing \"") + key + "\"") : true;
    // Indexing a const json object needs the key to exist, so the `contains` test above has to
    // come first. The other lookups by name keep the same order.
    json const& value = object[key];
    if (!value.is_number()) return Fail(where + "." + key, "expected a number");
    double const v = value.get<double>();
    // The test is made on the double, before narrowing, so a value too large for a float is
    // refused rather than converted. Finiteness is asked separately because comparisons with NaN
    // are false and would let it through.
    if (!std::isfinite(v) || v < low || v > high) return Fail(where + "." + key, "out of range");
    out = static_cast<float>(v);
    return true;
  }

  // Works like Number, but the JSON value must be written as an integer: 5 is accepted, 5.0 is a
  // float to the parser and is refused. It is compared as a long long, so 5000000000 fails the
  // range test instead of being cut down to an int that might pass.
  bool Integer(json const& object, std::string const& where, char const* key, int& out,
               bool required, int low = 0, int high = 1000000) {
    if (!object.contains(key))
      return required ? Fail(where, std::string("missing \"") + key + "\"") : true;
    json const& value = object[key];
    if (!value.is_number_integer()) return Fail(where + "." + key, "expected an integer");
    long long const v = value.get<long long>();
    if (v < low || v > high) return Fail(where + "." + key, "out of range");
    out = static_cast<int>(v);
    return true;
  }

  // An empty text counts as a fault even for an optional key, and gets the same message as a value
  // of the wrong type. Leaving the key out is the way to have no text.
  bool Text(json const& object, std::string const& where, char const* key, std::string& out,
            bool required) {
    if (!object.contains(key))
      return required ? Fail(where, std::string("missing \"") + key + "\"") : true;
    json const& value = object[key];
    if (!value.is_string() || value.get<std::string>().empty())
      return Fail(where + "." + key, "expected a text");
    out = value.get<std::string>();
    return true;
  }

  // Takes the value itself instead of an object and a key, so list elements and named members
  // share it. Exactly two numbers are accepted, integers or floats, each from -1.0e7 to 1.0e7, and
  // `out` is written only once both have passed.
  bool Point(json const& value, std::string const& where, st_Point& out) {
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number())
      return Fail(where, "expected [x, z]");
    double const x = value[0].get<double>(), z = value[1].get<double>();
    if (!std::isfinite(x) || !std::isfinite(z) || std::fabs(x) > 1.0e7 || std::fabs(z) > 1.0e7)
      return Fail(where, "out of range");
    out = {static_cast<float>(x), static_cast<float>(z)};
    return true;
  }

  bool PointAt(json const& object, std::string const& where, char const* key, st_Point& out) {
    if (!object.contains(key)) return Fail(where, std::string("missing \"") + key + "\"");
    return Point(object[key], where + "." + key, out);
  }

  // Appends to `out` without clearing it, so callers pass an empty list. There is a lower limit on
  // the count but no upper one: a caller that needs an exact number checks the size afterwards. On
  // a bad point, those read before it remain in `out`.
  bool Points(json const& value, std::string const& where, std::vector<st_Point>& out,
              std::size_t least) {
    if (!value.is_array() || value.size() < least)
      return Fail(where, "expected at least " + std::to_string(least) + " points");
    for (std::size_t i = 0; i < value.size(); ++i) {
      st_Point point;
      if (!Point(value[i], where + "[" + std::to_string(i) + "]", point)) return false;
      out.push_back(point);
    }
    return true;
  }

  // Property names are free, so Keys is not applied to the members, and "note" is stored here like
  // any other name. How the value is written picks the variant's type: 5 becomes an int, 5.0 a
  // float and "5" a text. A consumer expecting a float therefore needs the decimal point in the
  // source.
  bool Properties(json const& object, std::string const& where, t_Properties& out,
                  char const* key = "properties") {
    if (!object.contains(key)) return true;
    json const& values = object[key];
    // Built before the loop because the loop's own `key`, the property's name, hides the parameter
    // `key`, the member being read.
    std::string const here = where + "." + key;
    if (!values.is_object()) return Fail(here, "expected an object");
    for (auto const& [key, value] : values.items()) {
      if (key.empty()) return Fail(here, "a property without a name");
      // An integer outside the 32-bit range does not fall back to a float. 3000000000 fails here,
      // is neither a float nor a text to the parser, and ends in the error below.
      if (value.is_number_integer() && value.get<long long>() >= INT32_MIN &&
          value.get<long long>() <= INT32_MAX) {
        out[key] = static_cast<int>(value.get<long long>());
      } else if (value.is_number_float() && std::isfinite(value.get<double>())) {
        out[key] = static_cast<float>(value.get<double>());
      } else if (value.is_string()) {
        out[key] = value.get<std::string>();
      } else {
        return Fail(here + "." + key, "expected an integer, a number or a text");
      }
    }
    return true;
  }

  // Every element of an optional array, read by `one`.
  template <class F>
  bool Each(json const& object, char const* key, std::string const& where, F one) {
    // `where` is a prefix placed directly before the key, so it brings its own dot or is empty at
    // the top level: "settlements[1]." with "buildings" and index 3 gives
    // "settlements[1].buildings[3]". An absent list is no error and `one` is never called. The
    // first element for which `one` returns false ends the reading.
    if (!object.contains(key)) return true;
    json const& list = object[key];
    if (!list.is_array()) return Fail(where + key, "expected an array");
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (!one(list[i], where + key + "[" + std::to_string(i) + "]")) return false;
    }
    return true;
  }

 private:
  std::string& m_Error;
};

// The kind is read before the keys are checked because each kind has its own list of allowed keys.
// The object test comes first so that a wrong value is reported as such, not as a missing "shape".
// On failure `shape` may be partly filled, and the caller drops it.
bool ReadShape(cl_Reader& in, json const& s, std::string const& where, st_Shape& shape) {
  std::string kind;
  if (!s.is_object()) return in.Fail(where, "expected an object");
  if (!in.Text(s, where, "shape", kind, true)) return false;
  // Common to the four kinds. When absent they keep -1, a value the source itself can't give since
  // the range starts at 0.
  if (!in.Integer(s, where, "material", shape.material, false, 0, 255) ||
      !in.Integer(s, where, "type", shape.type, false, 0, 255))
    return false;
  if (kind == "hill") {
    shape.kind = en_Shape::Hill;
    if (!in.Keys(s, where, {"shape", "at", "height", "runs", "material", "type"}) ||
        !in.PointAt(s, where, "at", shape.at) ||
        !in.Number(s, where, "height", shape.height, true, 0.0f))
      return false;
    if (!s.contains("runs")) return in.Fail(where, "missing \"runs\"");
    json const& runs = s["runs"];
    std::string const here = where + ".runs";
    if (!in.Keys(runs, here, {"east", "west", "north", "south"})) return false;
    // The order must match the indexes of `st_Shape::runs`: 0 east, 1 west, 2 north, 3 south. The
    // four are all required, so a symmetric hill still names each one.
    static char const* const kRuns[4] = {"east", "west", "north", "south"};
    for (int i = 0; i < 4; ++i) {
      if (!in.Number(runs, here, kRuns[i], shape.runs[i], true, 1.0f)) return false;
    }
    return true;
  }
  if (kind == "lake") {
    shape.kind = en_Shape::Lake;
    // The && chain stops at the first fault. The "bed" value goes into `height`, which puts it
    // under the same height scale limit in ReadTerrain as a hill's top.
    return in.Keys(s, where,
                   {"shape", "at", "bed", "radius", "shore", "material", "type", "shallowMaterial",
                    "shallowType"}) &&
           in.PointAt(s, where, "at", shape.at) &&
           in.Number(s, where, "bed", shape.height, true, 0.0f) &&
           in.Number(s, where, "radius", shape.radius, true, 1.0f) &&
           in.Number(s, where, "shore", shape.shore, true, 1.0f) &&
           in.Integer(s, where, "shallowMaterial", shape.shallowMaterial, false, 0, 255) &&
           in.Integer(s, where, "shallowType", shape.shallowType, false, 0, 255);
  }
  if (kind == "flat") {
    shape.kind = en_Shape::Flat;
    return in.Keys(s, where, {"shape", "at", "height", "radius", "material", "type"}) &&
           in.PointAt(s, where, "at", shape.at) &&
           in.Number(s, where, "height", shape.height, true, 0.0f) &&
           in.Number(s, where, "radius", shape.radius, true, 1.0f);
  }
  if (kind == "path") {
    shape.kind = en_Shape::Path;
    // "from" is stored in `at`, the point the other kinds use as their middle. A path has no
    // height key, so `height` stays 0 and passes the later height scale check.
    return in.Keys(s, where, {"shape", "from", "to", "width", "material", "type"}) &&
           in.PointAt(s, where, "from", shape.at) && in.PointAt(s, where, "to", shape.to) &&
           in.Number(s, where, "width", shape.width, true, 1.0f);
  }
  return in.Fail(where + ".shape", "expected \"hill\", \"lake\", \"flat\" or \"path\"");
}

// The height scale has to be read before the ground and the shapes, because it is the upper limit
// for both. With a scale of 10000, a ground height of 10001 is out of range.
bool ReadTerrain(cl_Reader& in, json const& t, st_Terrain& terrain) {
  std::string const where = "terrain";
  if (!in.Keys(t, where, {"points", "spacing", "heightScale", "ground", "waterLevel", "shapes"}) ||
      !in.Integer(t, where, "points", terrain.points, true, 2, 4097) ||
      !in.Number(t, where, "spacing", terrain.spacing, true, 1.0f, 1000.0f) ||
      !in.Number(t, where, "heightScale", terrain.heightScale, true, 1.0f, 1.0e6f) ||
      !in.Number(t, where, "waterLevel", terrain.waterLevel, false, -1.0f, 1.0e6f))
    return false;
  if (!t.contains("ground")) return in.Fail(where, "missing \"ground\"");
  json const& ground = t["ground"];
  if (!in.Keys(ground, where + ".ground", {"height", "material", "type"}) ||
      !in.Number(ground, where + ".ground", "height", terrain.groundHeight, true, 0.0f,
                 terrain.heightScale) ||
      !in.Integer(ground, where + ".ground", "material", terrain.groundMaterial, true, 0, 255) ||
      !in.Integer(ground, where + ".ground", "type", terrain.groundType, true, 0, 255))
    return false;
  // Shapes are appended in source order, which matters since they are drawn in that order and a
  // later one can cover an earlier one.
  return in.Each(t, "shapes", "terrain.", [&](json const& s, std::string const& here) {
    st_Shape shape;
    if (!ReadShape(in, s, here, shape)) return false;
    // Checked here and not in ReadShape, which doesn't know the terrain's scale. The message names
    // the shape, not the single field.
    if (shape.height > terrain.heightScale) return in.Fail(here, "higher than the height scale");
    terrain.shapes.push_back(shape);
    return true;
  });
}

// Fills a settlement that already stands in the map's list, so a failure leaves a partly read one
// behind. Plots, wall and buildings are optional; the name and the place are not.
bool ReadSettlement(cl_Reader& in, json const& s, std::string const& where, st_Settlement& town) {
  if (!in.Keys(s, where, {"name", "at", "properties", "plots", "wall", "buildings"}) ||
      !in.Text(s, where, "name", town.name, true) || !in.PointAt(s, where, "at", town.at) ||
      !in.Properties(s, where, town.properties))
    return false;
  if (!in.Each(s, "plots", where + ".", [&](json const& area, std::string const& here) {
        // The empty plot is added first so that Points can write straight into it. A plot needs at
        // least three corners.
        town.plots.emplace_back();
        return in.Points(area, here, town.plots.back(), 3);
      }))
    return false;
  if (s.contains("wall") && !in.Points(s["wall"], where + ".wall", town.wall, 3)) return false;
  return in.Each(s, "buildings", where + ".", [&](json const& b, std::string const& here) {
    st_Building building;
    if (!in.Keys(b, here, {"proto", "at", "yaw", "properties", "storage", "water"}) ||
        !in.Integer(b, here, "proto", building.proto, true, 1) ||
        !in.PointAt(b, here, "at", building.at) ||
        !in.Number(b, here, "yaw", building.yaw, false, -360.0f, 360.0f) ||
        !in.Properties(b, here, building.properties) ||
        !in.Properties(b, here, building.storage, "storage"))
      return false;
    if (b.contains("water")) {
      std::vector<st_Point> landing;
      // Points only guarantees two or more, so the exact count is checked after it. The order
      // carries the meaning: the first point is the one on the water, the second the one on the
      // shore. With [[10, 20], [10, 50]], boats lie at z 20 and load at z 50.
      if (!in.Points(b["water"], here + ".water", landing, 2)) return false;
      if (landing.size() != 2) return in.Fail(here + ".water", "expected two points");
      building.hasWater = true;
      building.water = landing[0];
      building.land = landing[1];
    }
    town.buildings.push_back(std::move(building));
    return true;
  });
}

// A decoration: a model row, a place and a heading.
bool ReadDecoration(cl_Reader& in, json const& d, std::string const& where,
                    std::vector<st_Decoration>& out) {
  st_Decoration decoration;
  if (!in.Keys(d, where, {"model", "at", "yaw"}) ||
      !in.Integer(d, where, "model", decoration.model, true, 1) ||
      !in.PointAt(d, where, "at", decoration.at) ||
      !in.Number(d, where, "yaw", decoration.yaw, false, -360.0f, 360.0f))
    return false;
  // Added only when each field has been accepted. The caller's choice of `out` decides whether it
  // becomes an object of the world or an element of the terrain decorator.
  out.push_back(decoration);
  return true;
}

}  // namespace

// Lists are appended to and absent keys leave fields alone, so `map` should be a fresh one. On
// false it may hold what was read before the fault. Sections are read in the order of this
// function, not of the text, so with several faults the one reported is the first in this order.
bool ReadMap(std::string const& text, st_Map& map, std::string& error) {
  error.clear();
  cl_Reader in(error);
  // The last argument turns parse exceptions off. Malformed text then yields a discarded value,
  // which must be tested before anything else is asked of it.
  json const root = json::parse(text, nullptr, false);
  if (root.is_discarded()) return in.Fail("the map", "is no JSON text");
  if (!in.Keys(root, "the map",
               {"properties", "terrain", "settlements", "resources", "decorations", "fences",
                "sounds", "locators", "ships", "terrainDecorations", "swarms"}) ||
      !in.Properties(root, "the map", map.properties))
    return false;
  if (!root.contains("terrain")) return in.Fail("the map", "missing \"terrain\"");
  if (!ReadTerrain(in, root["terrain"], map.terrain)) return false;
  // The calls to Each are joined by &&, so a fault in one list keeps the following ones from being
  // read. The empty prefix makes places start with the list's name, as in "resources[2].proto".
  return in.Each(root, "settlements", "", [&](json const& s, std::string const& where) {
    map.settlements.emplace_back();
    return ReadSettlement(in, s, where, map.settlements.back());
  }) && in.Each(root, "resources", "", [&](json const& r, std::string const& where) {
    st_Resource resource;
    if (!in.Keys(r, where, {"proto", "at"}) ||
        !in.Integer(r, where, "proto", resource.proto, true, 1) ||
        !in.PointAt(r, where, "at", resource.at))
      return false;
    map.resources.push_back(resource);
    return true;
  }) && in.Each(root, "decorations", "", [&](json const& d, std::string const& where) {
    return ReadDecoration(in, d, where, map.decorations);
  }) && in.Each(root, "terrainDecorations", "", [&](json const& d, std::string const& where) {
    return ReadDecoration(in, d, where, map.terrainDecorations);
  }) && in.Each(root, "fences", "", [&](json const& f, std::string const& where) {
    st_Fence fence;
    if (!in.Keys(f, where, {"from", "to", "length", "models"}) ||
        !in.PointAt(f, where, "from", fence.from) || !in.PointAt(f, where, "to", fence.to) ||
        !in.Number(f, where, "length", fence.length, false, 1.0f, 10000.0f))
      return false;
    // The three tests rely on their order: presence, then kind, then emptiness. An empty list is
    // refused because a fence needs a first model to start its row.
    if (!f.contains("models") || !f["models"].is_array() || f["models"].empty())
      return in.Fail(where, "expected \"models\": a list of model rows");
    // These are bare numbers, not named members, so Integer can't read them. The limits repeat its
    // usual ones, 1 to 1000000, and a fault names the list without an index.
    for (json const& model : f["models"]) {
      if (!model.is_number_integer() || model.get<long long>() < 1 ||
          model.get<long long>() > 1000000)
        return in.Fail(where + ".models", "expected model rows");
      fence.models.push_back(static_cast<int>(model.get<long long>()));
    }
    map.fences.push_back(std::move(fence));
    return true;
  }) && in.Each(root, "sounds", "", [&](json const& s, std::string const& where) {
    st_Sound sound;
    if (!in.Keys(s, where, {"dbid", "at", "radius"}) ||
        !in.Integer(s, where, "dbid", sound.dbid, true, 1) ||
        !in.PointAt(s, where, "at", sound.at) ||
        !in.Number(s, where, "radius", sound.radius, false, 0.0f, 100000.0f))
      return false;
    map.sounds.push_back(sound);
    return true;
  }) && in.Each(root, "locators", "", [&](json const& l, std::string const& where) {
    st_Locator locator;
    if (!in.Keys(l, where, {"name", "at"}) || !in.Text(l, where, "name", locator.name, true) ||
        !in.PointAt(l, where, "at", locator.at))
      return false;
    map.locators.push_back(locator);
    return true;
  }) && in.Each(root, "ships", "", [&](json const& s, std::string const& where) {
    st_Ship ship;
    // Required, so the struct's default type is always replaced when a ship is read.
    if (!in.Keys(s, where, {"type", "at", "yaw", "properties"}) ||
        !in.Integer(s, where, "type", ship.type, true, 4, 8) ||
        !in.PointAt(s, where, "at", ship.at) ||
        !in.Number(s, where, "yaw", ship.yaw, false, -360.0f, 360.0f) ||
        !in.Properties(s, where, ship.properties))
      return false;
    map.ships.push_back(std::move(ship));
    return true;
  }) && in.Each(root, "swarms", "", [&](json const& s, std::string const& where) {
    st_Swarm swarm;
    if (!in.Keys(s, where, {"class", "at", "y"}) ||
        !in.Text(s, where, "class", swarm.className, true) || !in.PointAt(s, where, "at", swarm.at))
      return false;
    // Compared letter by letter, case included; a new swarm class has to be added here before a
    // map can use it.
    if (swarm.className != "cl_BirdSwarm" && swarm.className != "cl_ButterflySwarm" &&
        swarm.className != "cl_FishSwarm")
      return in.Fail(where + ".class", "expected cl_BirdSwarm, cl_ButterflySwarm or cl_FishSwarm");
    // Records whether the key was given, since `y` alone can't tell: a swarm set at height 0 and
    // one without a height both hold 0.
    swarm.hasY = s.contains("y");
    if (!in.Number(s, where, "y", swarm.y, false)) return false;
    map.swarms.push_back(std::move(swarm));
    return true;
  });
}

namespace {
constexpr int kHutsPerRow = 6;
constexpr float kHutPitch = 350.0f;     // between huts of a row and between rows
constexpr float kFirstHutRow = 850.0f;  // from the town's middle
}  // namespace

// Works on a copy, so the source map stays as it is. The two lists that are repeated are emptied
// and refilled copy by copy, while the rest is carried over once. With `copies` 0 both lists end
// up empty.
st_Map TileMap(st_Map const& map, int copies, float spacing, int extraHuts, int hutProto) {
  st_Map tiled = map;
  tiled.settlements.clear();
  tiled.terrainDecorations.clear();
  // The smallest square that holds the copies, filled along x first. For 5 copies the root 2.24
  // rounds up to 3: copies 0 to 2 form the first row, and copy 4 lands at column 1, row 1, one
  // spacing along x and one along z. Copy 0 has no offset and keeps the original places.
  int const side = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(copies)))));
  for (int copy = 0; copy < copies; ++copy) {
    float const dx = static_cast<float>(copy % side) * spacing,
                dz = static_cast<float>(copy / side) * spacing;
    // The countryside round the towns comes with every copy.
    for (st_Decoration element : map.terrainDecorations) {
      // The loop variable is a copy, so the shift doesn't build up in the source from one round to
      // the next.
      element.at.x += dx, element.at.z += dz;
      tiled.terrainDecorations.push_back(element);
    }
    for (st_Settlement const& source : map.settlements) {
      // A trading post (one building) stays single and as it is: the copies are the towns.
      bool const post = source.buildings.size() <= 1;
      // A settlement without buildings counts as a post too, and so appears once and gets no extra
      // huts.
      if (post && copy > 0) continue;
      st_Settlement town = source;
      // Keeps the copies' names apart: a town "A" becomes "A", "A_1", "A_2". The first keeps its
      // plain name.
      if (copy > 0) town.name += "_" + std::to_string(copy);
      // Places are absolute world points, so each one a town holds must go through this. A new
      // point field in a settlement or building needs its own call, or it stays behind at the
      // original town.
      auto shift = [&](st_Point& p) { p.x += dx, p.z += dz; };
      shift(town.at);
      for (auto& area : town.plots)
        for (st_Point& p : area) shift(p);
      for (st_Point& p : town.wall) shift(p);
      for (st_Building& b : town.buildings) {
        shift(b.at);
        // Both landing points move whether or not `hasWater` is set; without it they hold no
        // landing and the shift has no meaning.
        shift(b.water);
        shift(b.land);
      }
      // The extra worker houses in rows of six across the town's middle, the first row on its +z
      // side, the next on its -z side, each further pair one row further out. A hut is 300 wide
      // and 200 deep with its door on its +z side: 350 apart, huts leave a lane between them,
      // and 850 out, a row stays clear of the buildings round the middle and of their doors (the
      // sample's tavern reaches 650 from its town's middle, its door 675). A hut standing on a
      // door would shut whoever is inside in.
      for (int h = 0; h < (post ? 0 : extraHuts); ++h) {
        // Hut 13 shows the sums: row 2, column 1. Row 2 is even, so it lies on the +z side, at 850
        // + 1 * 350 = 1200 from the middle. Column 1 gives (1 - 2.5) * 350 = -525 along x.
        // Subtracting 2.5 centres the six columns, which run from -875 to 875.
        int const row = h / kHutsPerRow;
        // This `side` is a sign and hides the grid's `side` inside the loop.
        float const side = row % 2 == 0 ? 1.0f : -1.0f;
        st_Building hut;
        hut.proto = hutProto;
        hut.at = {town.at.x + (static_cast<float>(h % kHutsPerRow) - 2.5f) * kHutPitch,
                  town.at.z + side * (kFirstHutRow + static_cast<float>(row / 2) * kHutPitch)};
        // Huts are added after the buildings have been shifted. Their places come from `town.at`,
        // which already includes the offset, so adding them earlier would move them twice.
        town.buildings.push_back(hut);
      }
      tiled.settlements.push_back(std::move(town));
    }
  }
  return tiled;
}

}  // namespace worlddata
