// The data pack's rows behind the sample world: the building prototypes its towns and trading
// post stand on, the goods of its trade, its resources, decorations, fence and sounds; and every
// row that names a row of another table finds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DataPackDayFixture.h"
#include "orvelgameobjects/BuildingInfo.h"
#include "orvelgameobjects/ItemInfo.h"
#include "orvelgameobjects/OrvelCameraCtrl.h"
#include "orvelgameobjects/OrvelResource.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "services/Database.h"
#include "services/Table.h"
#include "shellkit/LuaScriptMgr.h"

namespace {

using namespace yarvo::orvelgameobjects;
using yarvo::services::cl_Database;
using yarvo::services::cl_Record;
using yarvo::services::cl_Table;

constexpr int kAnimalProtos = 7;  // the flocks' prototypes 0 to 6

struct SampleData : datapackday::DataPackDayTest {
  static cl_Database& Db() { return *cl_Database::GetInstance(); }

  // Every record of a table in ascending ID.
  static std::vector<cl_Record*> Records(char const* name) {
    std::vector<cl_Record*> records;
    cl_Table* table = Db().GetTable(name);
    EXPECT_NE(table, nullptr) << name;
    if (!table) return records;
    for (int id = 0; id <= table->GetMaxRecordID(); ++id) {
      if (cl_Record* record = table->GetRecord(id)) records.push_back(record);
    }
    return records;
  }
  static bool HasRow(char const* table, int id) {
    cl_Table* t = Db().GetTable(table);
    return t && t->GetRecord(id);
  }
  // The longest chain of ingredients below an item (0 for a good made of nothing); -1 for a
  // cycle.
  static int RecipeDepth(int item, std::set<int>& path) {
    t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(item);
    if (!info || info->components.GetRecipeList().empty()) return 0;
    if (!path.insert(item).second) return -1;
    int deepest = 0;
    for (auto const& [ingredient, count] : info->components.GetRecipeList()) {
      int const below = RecipeDepth(ingredient, path);
      if (below < 0) return -1;
      deepest = std::max(deepest, below + 1);
    }
    path.erase(item);
    return deepest;
  }
};

// The prototypes the sample world's towns, trading post and countryside are built from: each row
// as the world's tables read it.
TEST_F(SampleData, ThePrototypesOfTheSampleWorld) {
  struct st_Proto {
    int id, cls, type, level, sublevel, buildmode;
    bool buildable;
    char const* what;
  } const protos[] = {
      {1, 1, 1, 1, 0, 1, true, "worker housing 1"},
      {1100, 1, 1, 2, 0, 1, true, "worker housing 2"},
      {1101, 1, 1, 3, 0, 1, true, "worker housing 3"},
      {2, 1, 2, 1, 0, 1, true, "residence 1"},
      {3, 1, 2, 2, 0, 1, true, "residence 2"},
      {4, 1, 2, 3, 0, 1, true, "residence 3"},
      {5, 2, 3, 1, 0, 3, true, "farm 1, on plots or in the open"},
      {6, 2, 3, 2, 0, 3, true, "farm 2"},
      {9, 2, 6, 1, 0, 1, true, "bakery 1"},
      {10, 2, 6, 2, 0, 1, true, "bakery 2"},
      {11, 2, 6, 3, 1, 1, true, "bakery 3, variant 1"},
      {12, 2, 6, 3, 2, 1, true, "bakery 3, variant 2"},
      {7, 2, 4, 1, 0, 1, true, "tavern"},
      {13, 2, 7, 1, 0, 1, true, "smithy"},
      {17, 2, 12, 1, 0, 2, true, "mine, in the open, with a position script"},
      {1450, 2, 18, 1, 0, 3, true, "ranger's hut"},
      {1451, 2, 35, 1, 0, 4, true, "fishing hut on the shore"},
      {19, 2, 19, 1, 0, 1, true, "church of type 19"},
      {20, 2, 20, 1, 0, 1, true, "church of type 20"},
      {22, 3, 23, 1, 0, 0, false, "town hall, never built"},
      {21, 5, 14, 1, 0, 0, false, "market, never built"},
      {25, 5, 34, 1, 0, 4, false, "trading post"},
      {1452, 3, 25, 1, 0, 0, false, "prison, never built"},
      {24, 6, 33, 1, 0, 2, true, "buildable resource"},
  };
  std::set<int> types;
  for (st_Proto const& p : protos) {
    t_BuildingInfo const* info = cl_OrvelWorld::GetBuildingInfo(p.id);
    ASSERT_NE(info, nullptr) << p.what;
    EXPECT_EQ(info->class_, p.cls) << p.what;
    EXPECT_EQ(info->type, p.type) << p.what;
    EXPECT_EQ(info->level, p.level) << p.what;
    EXPECT_EQ(info->sublevel, p.sublevel) << p.what;
    EXPECT_EQ(info->buildmode, p.buildmode) << p.what;
    EXPECT_EQ(info->isbuildable, p.buildable) << p.what;
    types.insert(p.type);
  }
  EXPECT_EQ(types.size(), 16u);

  // The bakery of level 2 (no variant) grows into either variant of level 3.
  EXPECT_EQ(cl_OrvelWorld::GetBuildingInfo(10)->levelUps, (std::vector<int>{11, 12}));
  // The fishing hut has its water side; the town's kontor too.
  for (int id : {1451, 25}) {
    for (bool present : cl_OrvelWorld::GetBuildingInfo(id)->hasWaterEdge)
      EXPECT_TRUE(present) << id;
  }
  // The mine's script decides its place.
  FreshScripts();
  char const* script = cl_OrvelWorld::GetBuildingInfo(17)->script.GetBuffer();
  ASSERT_NE(script, nullptr);
  EXPECT_TRUE(
      yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->FunctionExists(script, "CheckPosition"));
}

// The goods: what the sample's trade needs of them, counted over the whole table.
TEST_F(SampleData, TheGoodsOfTheSampleWorld) {
  cl_OrvelWorld::RecalcItemPrices(cl_OrvelWorld::kStandardLabourFactor);
  std::set<int> needs, ranks, foodRanks;
  std::map<std::string, int> count;
  int deepest = 0;
  for (auto const& [id, item] : cl_OrvelWorld::GetItenInfoList()) {
    if (item.type == ITEM_TYPE_RESOURCE) {
      ++count["raw"];
      count["raw of fixed price"] += item.hasFixedPrice;
      count["raw priced by its work"] += !item.hasFixedPrice && item.price >= 1.0f;
    }
    if (item.type == ITEM_TYPE_INTERSTAGEPRODUCT) {
      ++count["intermediate"];
      count["intermediate of buildcount 2"] += item.buildcount == 2;
    }
    if ((item.type == ITEM_TYPE_NEED || item.type == ITEM_TYPE_SUPPLY) &&
        item.datatype != NEED_UNDEFINED) {
      ++count["need goods"];
      needs.insert(item.datatype);
      ranks.insert(item.substlevel);
      if (item.datatype == NEED_FOOD) foodRanks.insert(item.substlevel);
      count["luxury"] += item.datatype == NEED_LUXORY;
    }
    count["not traded"] += item.notTraded == 1;
    count["heavy"] += item.weight > 6.0f;  // beyond a slot's default weight budget
    std::set<int> path;
    int const depth = RecipeDepth(id, path);
    EXPECT_GE(depth, 0) << id << " is its own ingredient";
    deepest = std::max(deepest, depth);
  }
  struct st_AtLeast {
    char const* what;
    int least;
  } const expected[] = {
      {"raw", 5},
      {"raw of fixed price", 2},
      {"raw priced by its work", 1},
      {"intermediate", 5},
      {"intermediate of buildcount 2", 1},
      {"need goods", 12},
      {"luxury", 2},
      {"not traded", 1},
      {"heavy", 1},
  };
  for (st_AtLeast const& e : expected) EXPECT_GE(count[e.what], e.least) << e.what;
  EXPECT_GE(deepest, 3);
  for (int need : {2, 3, 4, 5, 7, 9, 11}) EXPECT_TRUE(needs.count(need)) << "need " << need;
  for (int rank = 1; rank <= 5; ++rank) {
    EXPECT_TRUE(ranks.count(rank)) << "rank " << rank;
    EXPECT_TRUE(foodRanks.count(rank)) << "food for rank " << rank;
  }
  // The last good of the table is one the citizens need.
  t_ItemInfo const* last = cl_OrvelWorld::GetItemInfo(cl_OrvelWorld::GetMaxItemId());
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->type, ITEM_TYPE_NEED);
  EXPECT_NE(last->datatype, NEED_UNDEFINED);
}

// Every row that names another row finds it: ingredients, building types and their professions
// and products, level lines, upgrades, models, resources and their items.
TEST_F(SampleData, EveryReferenceBetweenTablesResolves) {
  for (auto const& [id, item] : cl_OrvelWorld::GetItenInfoList()) {
    for (auto const& [ingredient, amount] : item.components.GetRecipeList()) {
      EXPECT_NE(cl_OrvelWorld::GetItemInfo(ingredient), nullptr) << id << " needs " << ingredient;
      EXPECT_GT(amount, 0) << id << " needs " << ingredient;
    }
    EXPECT_TRUE(item.components.ItemsCount() == 0 || item.buildcount > 0)
        << id << " is made of something, by none";
  }

  for (int id = 1; id <= cl_OrvelWorld::GetBuildingMaxProto(); ++id) {
    t_BuildingInfo const* info = cl_OrvelWorld::GetBuildingInfo(id);
    if (!info) continue;
    t_BuildingTypeInfo const* type =
        cl_OrvelWorld::GetBuildingTypeInfo(en_BuildingType(info->type));
    EXPECT_NE(type, nullptr) << "prototype " << id;
    EXPECT_TRUE(info->model == 0 || HasRow("Models", info->model)) << "prototype " << id;
    // A line has no gaps: every level above 1 follows a prototype of the level below.
    if (info->level > 1) {
      bool below = false;
      for (int other = 1; other <= cl_OrvelWorld::GetBuildingMaxProto(); ++other) {
        t_BuildingInfo const* o = cl_OrvelWorld::GetBuildingInfo(other);
        if (o && std::count(o->levelUps.begin(), o->levelUps.end(), id)) below = true;
      }
      EXPECT_TRUE(below) << "prototype " << id << " follows no prototype";
    }
  }
  for (cl_Record* row : Records("BuildingTypes")) {
    int const profession = row->GetInt("professionid");
    int const product = row->GetInt("standardproduct");
    EXPECT_TRUE(profession == 0 || HasRow("Professions", profession)) << "type " << row->GetID();
    EXPECT_TRUE(product == 0 || cl_OrvelWorld::GetItemInfo(product)) << "type " << row->GetID();
  }
  for (cl_Record* row : Records("BuildingUpgrades")) {
    EXPECT_NE(cl_OrvelWorld::GetBuildingInfo(row->GetInt("buildingid")), nullptr)
        << "upgrade " << row->GetID();
    if (row->GetInt("impact") == 6) {
      EXPECT_NE(cl_OrvelWorld::GetItemInfo(static_cast<int>(row->GetFloat("impactvalue"))), nullptr)
          << "upgrade " << row->GetID();
    }
  }

  // Resources (their items and prototypes are checked with the lookups): each type's flock is
  // one of the flocks' prototypes, or none.
  for (cl_Record* row : Records("OrvelResource")) {
    auto const* entries = row->GetList("entries");
    ASSERT_NE(entries, nullptr) << "resource " << row->GetID();
    for (size_t at = 8; at < entries->size(); at += 9) {
      int const animal = (*entries)[at].GetInt();
      EXPECT_TRUE(animal >= 0 && animal < kAnimalProtos) << "resource " << row->GetID();
    }
  }
  // Every good the towns trade that is made in the land has a maker: a workshop's upgrade, a
  // building type's standard product, or a resource it grows on.
  std::set<int> made;
  for (cl_Record* row : Records("BuildingTypes")) made.insert(row->GetInt("standardproduct"));
  for (cl_Record* row : Records("OrvelResource")) {
    auto const* entries = row->GetList("entries");
    for (size_t at = 0; entries && at < entries->size(); at += 9)
      made.insert((*entries)[at].GetInt());
  }
  for (auto const& [id, item] : cl_OrvelWorld::GetItenInfoList()) {
    bool const ofTheLand = item.type == ITEM_TYPE_RESOURCE ||
                           item.type == ITEM_TYPE_INTERSTAGEPRODUCT ||
                           item.type == ITEM_TYPE_NEED || item.type == ITEM_TYPE_GATHERING;
    if (!ofTheLand || item.notTraded) continue;
    bool const producer = std::any_of(std::begin(item.producerIds), std::end(item.producerIds),
                                      [](int16_t building) { return building != 0; });
    EXPECT_TRUE(producer || made.count(id)) << item.name.GetBuffer() << " is made nowhere";
  }

  // The models of the countryside's decorations (objects and terrain decorator elements) and of
  // the fence's elements are in the data.
  std::filesystem::path const data = ORVELII_SOURCE_DATA_DIR;
  for (int model : {30, 31, 32, 33, 1450, 1451, 1452, 1453, 4300, 4301, 4302, 4303}) {
    char const* path = Db().GetRecordString("Models", model, "path");
    char const* name = Db().GetRecordString("Models", model, "name");
    ASSERT_TRUE(path && name) << "model " << model;
    std::string const stem = std::filesystem::path(name).stem().string();
    EXPECT_TRUE(std::filesystem::exists(data / path / (stem + ".model.json"))) << path << name;
  }
}

// The countryside: three resource prototypes (two of one type, one of two, one with a flock), as a
// resource of the world reads them; a fence whose element models follow one another by number;
// two sound sources, one looped, one every half hour.
TEST_F(SampleData, TheCountrysidesResourcesFenceAndSounds) {
  struct st_Resource {
    int proto;
    std::vector<int> items;
    int flocks;
    bool changeable;
  } const resources[] = {
      {1, {17}, 0, false},       // herbs
      {1450, {14}, 0, false},    // timber
      {1451, {5, 28}, 1, true},  // wool with a flock of sheep, or honey
  };
  auto controller = StartGame(MakeGame());
  cl_OrvelWorld& world = WorldOf(*controller);
  for (st_Resource const& r : resources) {
    yarvo::kernel::cl_PropertyHolder properties;
    properties.SetValueInt("Proto", r.proto);
    cl_OrvelResource* resource = Make<cl_OrvelResource>(world, "cl_OrvelResource", &properties);
    ASSERT_NE(resource, nullptr) << r.proto;
    ASSERT_EQ(resource->GetTypeCount(), static_cast<int>(r.items.size())) << r.proto;
    for (size_t i = 0; i < r.items.size(); ++i)
      EXPECT_EQ(resource->GetTypeItem(int(i)), r.items[i]) << r.proto;
    // One type is chosen at once; of two, none until the owner chooses.
    EXPECT_EQ(resource->GetItemID(), r.items.size() == 1 ? r.items[0] : -1) << r.proto;
    EXPECT_EQ(resource->CanBeChanged(), r.changeable) << r.proto;
    auto const* entries = Db().GetTable("OrvelResource")->GetRecord(r.proto)->GetList("entries");
    int flocks = 0;
    for (size_t at = 8; at < entries->size(); at += 9) flocks += (*entries)[at].GetInt() > 0;
    EXPECT_EQ(flocks, r.flocks) << r.proto;
  }

  for (int model = 1450; model <= 1453; ++model) {
    std::string const name = Db().GetRecordString("Models", model, "name");
    EXPECT_EQ(name, "WoodFence0" + std::to_string(model - 1450)) << model;
  }

  struct st_Sound {
    int id, interval;
  } const sounds[] = {{1450, 0}, {1451, 30}};
  for (st_Sound const& s : sounds) {
    char const* file = Db().GetRecordString("SoundSources", s.id, "filename");
    ASSERT_NE(file, nullptr) << s.id;
    EXPECT_NE(std::string(file).find(".ogg"), std::string::npos)
        << file;  // a sample, not a variation
    EXPECT_EQ(Db().GetRecordInt("SoundSources", s.id, "interval_min", -1), s.interval) << s.id;
    EXPECT_EQ(Db().GetRecordInt("SoundSources", s.id, "season_dependance"), 1) << s.id;
  }
}

// The camera positions a script tries in turn when one has no clear view (each row names the next
// that exists), and the models that fade before the outdoor camera: every building's but the
// well's.
TEST_F(SampleData, TheCameraPositionsAndTheModelsThatFade) {
  struct st_Case {
    int id, next;
  } const chain[] = {{5, 6}, {6, 9}, {9, -1}};
  for (st_Case const& c : chain) {
    yarvo::services::cl_Vector3 position, rotation;
    int next = 0;
    EXPECT_TRUE(cl_OrvelCameraCtrl::GetCustomCameraType(c.id, position, rotation, next)) << c.id;
    EXPECT_EQ(next, c.next) << c.id;
    EXPECT_GT(position.y, 0.0f) << c.id << " looks from above the ground";
  }
  int fading = 0;
  for (cl_Record* building : Records("Buildings")) {
    int const model = building->GetInt("model");
    if (model <= 0) continue;
    char const* path = Db().GetRecordString("Models", model, "path");
    if (!path || std::string(path) != "buildings/") continue;
    bool const fades = (Db().GetRecordInt("Models", model, "flags", 0) & 1) != 0;
    EXPECT_EQ(fades, std::string(Db().GetRecordString("Models", model, "name")) != "Well") << model;
    fading += fades ? 1 : 0;
  }
  EXPECT_GT(fading, 10);
}

}  // namespace
