// The world root over a game database whose "Items" rows a test writes as a small table of
// records; the building tables the loader reads first hold one plain building, so that the
// loader reaches the items.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "BuildingTablesSql.h"
#include "OrvelWorldFixture.h"
#include "orvelgameobjects/ItemInfo.h"

namespace worldtest {

// One row of "Items"; ingredients as (item, count) pairs, at most three.
struct st_ItemRow {
  int id = 0;
  char const* name = "";
  int type = ITEM_TYPE_RESOURCE;
  int category = ITEM_CATEGORY_RESOURCE;
  int datatype = NEED_UNDEFINED;
  int substlevel = RANK_UNDEFINED;
  int buildcount = 1;
  float buildtime = 0.0f;
  float fixedprice = 0.0f;
  float weight = 1.0f;
  std::vector<std::pair<int, int>> components = {};
  int slot = 0;
};

// The building tables the loader reads before the items: one plain building type and building.
inline std::string const kPlainBuildingTablesSql =
    std::string(kBuildingTablesSql) +
    "INSERT INTO Buildings VALUES (1, 'Farm', 1, 1, 1, 0, 1, 1);\n";

inline std::string ItemsSql(std::vector<st_ItemRow> const& rows) {
  std::string sql =
      std::string(kPlainBuildingTablesSql) +
      "CREATE TABLE Items (id INTEGER PRIMARY KEY, name TEXT, type INTEGER, category INTEGER, "
      "datatype INTEGER, "
      "substlevel INTEGER, buildcount INTEGER, buildtime REAL, fixedprice REAL, weight REAL, slot "
      "INTEGER, "
      "min_stock INTEGER, max_stock INTEGER, costmodifier REAL, datavalue INTEGER, prod1 INTEGER, "
      "nr1 INTEGER, "
      "prod2 INTEGER, nr2 INTEGER, prod3 INTEGER, nr3 INTEGER);\n";
  for (st_ItemRow const& row : rows) {
    std::string values =
        std::to_string(row.id) + ", '" + row.name + "', " + std::to_string(row.type) + ", " +
        std::to_string(row.category) + ", " + std::to_string(row.datatype) + ", " +
        std::to_string(row.substlevel) + ", " + std::to_string(row.buildcount) + ", " +
        std::to_string(row.buildtime) + ", " + std::to_string(row.fixedprice) + ", " +
        std::to_string(row.weight) + ", " + std::to_string(row.slot) + ", 10, 40, 1.0, 0";
    for (std::size_t i = 0; i < 3; ++i) {
      auto const [item, count] =
          i < row.components.size() ? row.components[i] : std::pair<int, int>{0, 0};
      values += ", " + std::to_string(item) + ", " + std::to_string(count);
    }
    sql += "INSERT INTO Items VALUES (" + values + ");\n";
  }
  return sql;
}

// "BuildingUpgrades" with the given (building, impact, impact value) rows.
inline std::string UpgradesSql(std::vector<std::array<int, 3>> const& rows) {
  std::string sql =
      "CREATE TABLE BuildingUpgrades (id INTEGER PRIMARY KEY, buildingid INTEGER, impact INTEGER, "
      "impactvalue INTEGER);\n";
  int id = 1;
  for (auto const& [building, impact, value] : rows) {
    sql += "INSERT INTO BuildingUpgrades VALUES (" + std::to_string(id++) + ", " +
           std::to_string(building) + ", " + std::to_string(impact) + ", " + std::to_string(value) +
           ");\n";
  }
  return sql;
}

class ItemTableFixture : public OrvelWorldFixture {
 public:
  // The database of the rows (and upgrades, when given), loaded into the item table.
  void Load(std::vector<st_ItemRow> const& rows, std::string const& more = UpgradesSql({})) {
    MakeDatabase(ItemsSql(rows) + more);
    cl_OrvelWorld::FillProductInfo();
  }
  static t_ItemInfo const& Item(int id) {
    static t_ItemInfo const none;
    t_ItemInfo const* item = cl_OrvelWorld::GetItemInfo(id);
    EXPECT_TRUE(item) << "no item " << id;
    return item ? *item : none;
  }
};

}  // namespace worldtest
