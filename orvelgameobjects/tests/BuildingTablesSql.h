// The building tables the world's loader reads before the items, with their one building type
// ("farm") and no building yet: the tests and the benchmarks add the buildings they need.
#pragma once

namespace worldtest {

inline constexpr char kBuildingTablesSql[] =
    "CREATE TABLE BuildingTypes (id INTEGER PRIMARY KEY, name TEXT, professionid INTEGER, "
    "charclassid INTEGER, standardproduct INTEGER);\n"
    "INSERT INTO BuildingTypes VALUES (1, 'farm', 0, 0, 0);\n"
    "CREATE TABLE Buildings (id INTEGER PRIMARY KEY, name TEXT, class INTEGER, type INTEGER, "
    "level INTEGER, model INTEGER, buildmode INTEGER, isbuildable INTEGER);\n";

}  // namespace worldtest
