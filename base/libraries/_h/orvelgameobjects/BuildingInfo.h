// The records of the building tables that the world root keeps for the whole process: one per
// building prototype (a row of "Buildings" with the footprint and entry read from its model's
// locators) and one per building type (a row of "BuildingTypes"). The world's loader fills them
// at every world load; everyone else reads them through the world's static look-ups.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/String.h"
#include "services/Maths.h"

namespace yarvo::orvelgameobjects {

// Building classes as the database stores them; 0 stands for any class in the searches.
enum en_BuildingClass : int32_t {
  EN_BUILDINGCLASS_ANY = 0,
  EN_BUILDINGCLASS_LIVINGROOM = 1,
  EN_BUILDINGCLASS_WORKSHOP = 2,
  EN_BUILDINGCLASS_PUBLICBUILDING = 3,
  EN_BUILDINGCLASS_WORKERPOOL = 4,
  EN_BUILDINGCLASS_MARKET = 5,
  EN_BUILDINGCLASS_RESOURCE = 6,
  EN_BUILDINGCLASS_MILITARY = 7,
};

// Building types as the database and savegames store them (the rows of "BuildingTypes");
// 0 is "undefined" and stands for any type in the searches. Values without a name are unused.
enum en_BuildingType : int32_t {
  EN_BUILDINGTYPE_UNDEFINED = 0,
  EN_BUILDINGTYPE_WORKER_HOUSING = 1,
  EN_BUILDINGTYPE_RESIDENCE = 2,
  EN_BUILDINGTYPE_FARM = 3,
  EN_BUILDINGTYPE_TAVERN = 4,
  EN_BUILDINGTYPE_GLAZORY = 5,
  EN_BUILDINGTYPE_BAKERY = 6,
  EN_BUILDINGTYPE_SMITHY = 7,
  EN_BUILDINGTYPE_JOINERY = 8,
  EN_BUILDINGTYPE_TAILORING = 9,
  EN_BUILDINGTYPE_MINE = 12,
  EN_BUILDINGTYPE_HARBOR = 13,
  EN_BUILDINGTYPE_MARKET = 14,
  EN_BUILDINGTYPE_ROBBER = 15,
  EN_BUILDINGTYPE_ALCHEMIST_SHOP = 16,
  EN_BUILDINGTYPE_RANGERHUT = 18,
  EN_BUILDINGTYPE_CHURCH_EV = 19,
  EN_BUILDINGTYPE_CHURCH_CATH = 20,
  EN_BUILDINGTYPE_CASTLE = 21,
  EN_BUILDINGTYPE_THIEF = 22,
  EN_BUILDINGTYPE_TOWNHALL = 23,
  EN_BUILDINGTYPE_WELL = 24,
  EN_BUILDINGTYPE_PRISON = 25,
  EN_BUILDINGTYPE_BANK = 26,
  EN_BUILDINGTYPE_SCHOOL = 27,
  EN_BUILDINGTYPE_EXECUTION_PLACE = 28,
  EN_BUILDINGTYPE_GRAVEYARD = 29,
  EN_BUILDINGTYPE_BUILDABLERESOURCE = 33,
  EN_BUILDINGTYPE_KONTOR = 34,
  EN_BUILDINGTYPE_FISHINGHUT = 35,
  EN_BUILDINGTYPE_PIRATESNEST = 36,
  EN_BUILDINGTYPE_HOSPITAL = 37,
  EN_BUILDINGTYPE_WAREHOUSE = 38,
  EN_BUILDINGTYPE_TOWER = 40,
  EN_BUILDINGTYPE_BLACKBOARD = 41,
  EN_BUILDINGTYPE_WEDDINGCHAPEL = 42,
  EN_BUILDINGTYPE_HERBHOUSE = 43,
  EN_BUILDINGTYPE_MONASTRY = 44,
  EN_BUILDINGTYPE_MECHANICSHOP = 45,
  EN_BUILDINGTYPE_BUTHERSHOP = 46,
};

// Character classes (1 patron to 5 bondman; 0 none). Their labels come with the enumeration
// converters of the world.
enum en_CharacterClassType : int32_t {};

// A character's religion: 0 catholic, 1 protestant, -1 none.
enum en_Religion : int32_t {};

// Placement modes of a prototype ("buildmode"). 0 is never buildable; the value 4 exactly is a
// water-side building.
enum en_BuildMode : int32_t {
  EN_BUILDMODE_NONE = 0,
  EN_BUILDMODE_PLOTS = 1,  // on a settlement's building plots; needs all four wall edges
  EN_BUILDMODE_OPEN = 2,   // in the open, outside the building areas
  EN_BUILDMODE_WATERSIDE = 4,
};

// One building prototype. Positions are relative to the building's origin and unrotated; one
// whose locator is absent keeps the zero vector and its present flag stays false. The corners
// follow one another around the footprint.
struct t_BuildingInfo {
  int32_t id = 0;
  int32_t level = 0;
  int32_t sublevel = 0;
  int32_t basepopulation = 0;
  int32_t model = 0;   // row of the model table; 0: no model, no locators
  int32_t class_ = 0;  // en_BuildingClass ("class" itself is a keyword)
  int32_t type = 0;    // en_BuildingType
  kernel::cl_String name;
  kernel::cl_String modelPath;  // without extension; the locators are "Objects/<modelPath>.cmf"
  kernel::cl_String script;
  int32_t indoorscene = 0;
  int32_t buildmode = 0;
  bool isbuildable = false;
  services::cl_Vector3 wallEdge[4];
  bool hasWallEdge[4] = {false, false, false, false};
  services::cl_Vector3 waterEdge[4];
  bool hasWaterEdge[4] = {false, false, false, false};
  services::cl_Vector3 entry;
  std::vector<int32_t> levelUps;
  int32_t price = 0;
  int32_t basehp = 0;
  int32_t buildtime = 0;
};

// One building type.
struct t_BuildingTypeInfo {
  kernel::cl_String name;
  int32_t professionid = 0;  // row of "Professions" of the people who work there
  int32_t charclassid = 0;
  int32_t standardproduct = 0;  // item ID
};

}  // namespace yarvo::orvelgameobjects
