// What the economy's tests trade in and where: the item and impact tables of their database, the
// world's terrain (only as the ground towns stand on: it has no scene), and towns with markets.
#pragma once

#include <string>
#include <vector>

#include "ItemTableFixture.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/PropertyHolder.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "playcore/SimObject.h"

namespace economytest {

using namespace yarvo::orvelgameobjects;

enum : int {
  kGrain = 1,  // resource, fixed price 4
  kTool = 2,   // supply, priced by the market's stock
  kCow = 7,    // animal, not traded, fixed price 50
};

// The items above, the dead state, the bargaining impact (46) and a ship upgrade's (296).
inline std::string EconomyTablesSql() {
  worldtest::st_ItemRow grain{kGrain, "Grain"};
  grain.fixedprice = 4.0f;
  worldtest::st_ItemRow tool{kTool, "Tool", ITEM_TYPE_SUPPLY, ITEM_CATEGORY_FOOD};
  tool.buildtime = 1.0f;
  tool.components = {{kGrain, 2}};
  worldtest::st_ItemRow cow{kCow, "Cow", ITEM_TYPE_ANIMAL, ITEM_CATEGORY_NOT_TRADED};
  cow.fixedprice = 50.0f;
  return worldtest::ItemsSql({grain, tool, cow}) + R"sql(
CREATE TABLE State (id INTEGER PRIMARY KEY, name TEXT, script TEXT);
INSERT INTO State VALUES (4, 'dead', NULL);
CREATE TABLE Impacts (id INTEGER PRIMARY KEY, name TEXT, modtype INTEGER, timetype INTEGER,
                      defaultvalue REAL, effecttype INTEGER);
INSERT INTO Impacts VALUES (46, 'Bargaining', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (296, 'ForSale', 1, 1, 0.0, 0);
CREATE TABLE BuildingUpgrades (id INTEGER PRIMARY KEY, buildingid INTEGER, impact INTEGER, impactvalue INTEGER);
)sql";
}

// The world's child "Terrain"; null when the class is not registered.
inline yarvo::cl_SmartPointer<yarvo::playcore::cl_SimObject> AddTerrain(cl_OrvelWorld& world) {
  yarvo::cl_SmartPointer<yarvo::playcore::cl_SimObject> terrain =
      yarvo::DynamicCast<yarvo::playcore::cl_SimObject>(
          yarvo::cl_ClassRegistrar::CreateObject("cl_Terrain"));
  if (!terrain) return nullptr;
  terrain->SetName("Terrain");
  terrain->SetID(world.GetNextObjectID());
  world.AddChild(*terrain);
  return terrain;
}

// The town's market "Market"; with `records` it has a record of every item (its game start).
inline cl_Market* AddMarket(cl_OrvelWorld& world, cl_Settlement& town, bool records = true) {
  yarvo::kernel::cl_PropertyHolder properties;
  properties.SetValueString("Name", "Market");
  auto* market = yarvo::DynamicCast<cl_Market>(
      static_cast<yarvo::cl_Root*>(world.CreateNewObject("cl_Market", &properties)));
  if (!market) return nullptr;
  town.AddChild(*market);
  market->SetSettlement(&town);
  if (records) market->GameStart();
  return market;
}

// Two towns on the world's terrain, their markets holding 40 and 60 grain and 30 tools each.
struct st_TwoTowns {
  std::vector<cl_Settlement*> m_Towns;
  std::vector<cl_Market*> m_Markets;
};
inline st_TwoTowns AddTwoTowns(cl_OrvelWorld& world) {
  st_TwoTowns made;
  for (int t = 0; t < 2; ++t) {
    auto* town = yarvo::DynamicCast<cl_Settlement>(
        static_cast<yarvo::cl_Root*>(world.CreateNewObject("cl_Settlement", nullptr)));
    cl_Market* market = town ? AddMarket(world, *town) : nullptr;
    if (!market) return {};
    market->AddGood(kGrain, 40 + 20 * t);
    market->AddGood(kTool, 30);
    made.m_Towns.push_back(town);
    made.m_Markets.push_back(market);
  }
  return made;
}

}  // namespace economytest
