// The bodies of the helpers declared in ItemTableFixture.h, compiled once.
#include "ItemTableFixture.h"

namespace worldtest {

// Turns rows written by a test into SQL text, builds a database from it and has the world fill its
// item table. Load has to come before Item, which looks IDs up in that table. A test that passes
// its own `more` replaces the default empty upgrades table.
void ItemTableFixture::Load(std::vector<st_ItemRow> const& rows, std::string const& more) {
  MakeDatabase(ItemsSql(rows) + more);
  cl_OrvelWorld::FillProductInfo();
}

t_ItemInfo const& ItemTableFixture::Item(int id) {
  // An unknown ID fails the expectation but the test runs on, so the caller gets an empty item
  // that outlives the call.
  static t_ItemInfo const none;
  t_ItemInfo const* item = cl_OrvelWorld::GetItemInfo(id);
  EXPECT_TRUE(item) << "no item " << id;
  return item ? *item : none;
}

std::string UpgradesSql(std::vector<std::array<int, 3>> const& rows) {
  std::string sql =
      "CREATE TABLE BuildingUpgrades (id INTEGER PRIMARY KEY, buildingid INTEGER, impact INTEGER, "
      "impactvalue INTEGER);\n";
  // IDs count up from 1 in row order: a single row {20, 3, 5} becomes VALUES (1, 20, 3, 5).
  int id = 1;
  for (auto const& [building, impact, value] : rows) {
    sql += "INSERT INTO BuildingUpgrades VALUES (" + std::to_string(id++) + ", " +
           std::to_string(building) + ", " + std::to_string(impact) + ", " + std::to_string(value) +
           ");\n";
  }
  return sql;
}

std::string ItemsSql(std::vector<st_ItemRow> const& rows) {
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
    // The values follow the column order above; the constants at the end fill min_stock,
    // max_stock, costmodifier and datavalue.
    std::string values =
        std::to_string(row.id) + ", '" + row.name + "', " + std::to_string(row.type) + ", " +
        std::to_string(row.category) + ", " + std::to_string(row.datatype) + ", " +
        std::to_string(row.substlevel) + ", " + std::to_string(row.buildcount) + ", " +
        std::to_string(row.buildtime) + ", " + std::to_string(row.fixedprice) + ", " +
        std::to_string(row.weight) + ", " + std::to_string(row.slot) + ", 10, 40, 1.0, 0";
    // Three pairs are written whatever the row holds: {{5, 2}} gives 5, 2, 0, 0, 0, 0.
    for (std::size_t i = 0; i < 3; ++i) {
      auto const [item, count] =
          i < row.components.size() ? row.components[i] : std::pair<int, int>{0, 0};
      values += ", " + std::to_string(item) + ", " + std::to_string(count);
    }
    sql += "INSERT INTO Items VALUES (" + values + ");\n";
  }
  return sql;
}

}  // namespace worldtest
