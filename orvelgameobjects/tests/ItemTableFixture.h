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

std::string ItemsSql(std::vector<st_ItemRow> const& rows);

// "BuildingUpgrades" with the given (building, impact, impact value) rows.
std::string UpgradesSql(std::vector<std::array<int, 3>> const& rows);

class ItemTableFixture : public OrvelWorldFixture {
 public:
  // The database of the rows (and upgrades, when given), loaded into the item table.
  void Load(std::vector<st_ItemRow> const& rows, std::string const& more = UpgradesSql({}));
  static t_ItemInfo const& Item(int id);
};

}  // namespace worldtest
