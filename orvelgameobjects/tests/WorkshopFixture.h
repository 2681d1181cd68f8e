// A world of workshops: the building fixture with professions of both genders and of either, a
// bakery whose bread takes flour (and flour wheat), a gathered herb, a quiet relic, a fishing
// hut, a tailor, churches, the town hall, and upgrades that give workers, carts and ships their
// impacts. Owned dynasties, hired workers and what upgrades would give are one call each.
#pragma once

#include <string>
#include <vector>

#include "BuildingFixture.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Inventory.h"

namespace yarvo::orvelgameobjects {

// What the upgrades would give a building, set directly.
struct st_BuildingTestAccess {
  static void SetProductivity(cl_Building& building, float productivity) {
    building.m_fProductivity = productivity;
  }
  static void AddProducible(cl_Building& building, int item) {
    building.m_Production.insert(static_cast<uint16_t>(item));
  }
  static void Own(cl_Building& building, int upgrade) { building.m_Upgrades.insert(upgrade); }
  static void Disown(cl_Building& building, int upgrade) { building.m_Upgrades.erase(upgrade); }
};

}  // namespace yarvo::orvelgameobjects

namespace buildingtest {

// Prototypes beside the building fixture's.
constexpr int kCathedral = 30;   // church of type 20
constexpr int kTailor = 31;      // workshop of type 9: a profession only women follow
constexpr int kFishingHut = 32;  // workshop of type 35, whose profession has no working hours

// Items: flour takes two wheat, bread one flour, a pretzel three flour and two salt.
constexpr int kWheat = 1;
constexpr int kFlour = 2;
constexpr int kBread = 3;
constexpr int kSalt = 5;
constexpr int kPretzel = 6;
constexpr int kHerbs = 17;  // gathered (type 8)
constexpr int kRelic = 25;  // type 9: its failed starts are no news
constexpr int kFish = 310;
constexpr int kEel = 311;

// Professions: the bakery's (class 1, either gender, 6 to 15), the tailor's (class 2, gender 0).
constexpr int kBakerClass = 1;

inline char const* const kWorkshopSql = R"(
INSERT INTO State VALUES (20, 'child', NULL);
INSERT INTO Impacts VALUES (4, 'WorkerProductivity', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (50, 'Skill', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (51, 'Haul', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (52, 'Sail', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (60, 'CommandStructure', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (283, 'Commanded', 1, 1, 0.0, 0);
DROP TABLE BuildingTypes;
CREATE TABLE BuildingTypes (id INTEGER PRIMARY KEY, name TEXT, professionid INTEGER, charclassid INTEGER,
  standardproduct INTEGER);
INSERT INTO BuildingTypes VALUES (1, 'worker_housing', 0, 0, 0);
INSERT INTO BuildingTypes VALUES (2, 'residence', 3, 0, 0);
INSERT INTO BuildingTypes VALUES (6, 'bakery', 1, 1, 0);
INSERT INTO BuildingTypes VALUES (9, 'tailoring', 2, 2, 0);
INSERT INTO BuildingTypes VALUES (19, 'church_ev', 3, 0, 0);
INSERT INTO BuildingTypes VALUES (20, 'church_cath', 3, 0, 0);
INSERT INTO BuildingTypes VALUES (23, 'townhall', 3, 0, 0);
INSERT INTO BuildingTypes VALUES (35, 'fishinghut', 4, 1, 0);
INSERT INTO Buildings VALUES (30, 'Cathedral', 3, 20, 1, 0, 0, 0, 0, 3000, 500, 1, 10, 1, NULL);
INSERT INTO Buildings VALUES (31, 'Tailor', 2, 9, 1, 0, 3, 0, 0, 900, 400, 1, 10, 1, NULL);
INSERT INTO Buildings VALUES (32, 'FishingHut', 2, 35, 1, 0, 3, 0, 0, 600, 300, 1, 10, 1, NULL);
CREATE TABLE Professions (id INTEGER PRIMARY KEY, classid INTEGER, working_time INTEGER, working_start INTEGER,
  gender INTEGER);
INSERT INTO Professions VALUES (1, 1, 9, 6, 2);
INSERT INTO Professions VALUES (2, 2, 10, 7, 0);
INSERT INTO Professions VALUES (3, 5, 10, 7, 2);
INSERT INTO Professions VALUES (4, 1, 0, 0, 2);
DROP TABLE Items;
CREATE TABLE Items (id INTEGER PRIMARY KEY, name TEXT, type INTEGER, category INTEGER, datatype INTEGER,
  substlevel INTEGER, buildcount INTEGER, buildtime REAL, fixedprice REAL, weight REAL, slot INTEGER,
  min_stock INTEGER, max_stock INTEGER, costmodifier REAL, datavalue INTEGER, prod1 INTEGER, nr1 INTEGER,
  prod2 INTEGER, nr2 INTEGER, prod3 INTEGER, nr3 INTEGER);
INSERT INTO Items VALUES (1, 'Wheat', 1, 1, 0, 0, 4, 2.0, 4.0, 1.0, 0, 10, 40, 1.0, 0, 0, 0, 0, 0, 0, 0);
INSERT INTO Items VALUES (2, 'Flour', 2, 2, 0, 0, 2, 1.0, 9.0, 1.0, 0, 10, 40, 1.0, 0, 1, 2, 0, 0, 0, 0);
INSERT INTO Items VALUES (3, 'Bread', 3, 2, 4, 1, 4, 1.0, 7.0, 1.0, 0, 10, 40, 1.0, 0, 2, 1, 0, 0, 0, 0);
INSERT INTO Items VALUES (5, 'Salt', 1, 1, 0, 0, 1, 1.0, 3.0, 1.0, 0, 10, 40, 1.0, 0, 0, 0, 0, 0, 0, 0);
INSERT INTO Items VALUES (6, 'Pretzel', 3, 2, 4, 1, 2, 3.0, 6.0, 1.0, 0, 10, 40, 1.0, 0, 2, 3, 5, 2, 0, 0);
INSERT INTO Items VALUES (17, 'Herbs', 8, 1, 0, 0, 3, 1.0, 2.0, 0.5, 0, 10, 40, 1.0, 0, 0, 0, 0, 0, 0, 0);
INSERT INTO Items VALUES (25, 'Relic', 9, 0, 0, 0, 1, 1.0, 50.0, 1.0, 0, 10, 40, 1.0, 0, 1, 1, 0, 0, 0, 0);
INSERT INTO Items VALUES (310, 'Fish', 1, 2, 4, 1, 2, 1.0, 5.0, 1.0, 0, 10, 40, 1.0, 0, 0, 0, 0, 0, 0, 0);
INSERT INTO Items VALUES (311, 'Eel', 1, 2, 4, 1, 2, 1.0, 8.0, 1.0, 0, 10, 40, 1.0, 0, 0, 0, 0, 0, 0, 0);
CREATE TABLE BuildingUpgrades (id INTEGER PRIMARY KEY, name TEXT, buildingid INTEGER, impact INTEGER,
  impact_receiver INTEGER, impactvalue REAL, cost INTEGER, standard INTEGER, room INTEGER);
INSERT INTO BuildingUpgrades VALUES (1, 'Skill', 3, 50, 2, 2.0, 100, 0, 0);
INSERT INTO BuildingUpgrades VALUES (2, 'Haul', 3, 51, 4, 3.0, 100, 0, 0);
INSERT INTO BuildingUpgrades VALUES (3, 'Sail', 3, 52, 8, 4.0, 100, 0, 0);
INSERT INTO BuildingUpgrades VALUES (4, 'All', 3, 4, 14, 1.5, 100, 0, 0);
INSERT INTO BuildingUpgrades VALUES (5, 'Tailors', 31, 50, 2, 9.0, 100, 0, 0);
INSERT INTO BuildingUpgrades VALUES (6, 'Shelf', 3, 2, 0, 2.0, 100, 0, 0);
INSERT INTO BuildingUpgrades VALUES (7, 'Crates', 3, 3, 0, 12.0, 100, 0, 0);
INSERT INTO BuildingUpgrades VALUES (8, 'Cellar', 3, 2, 0, 3.0, 100, 0, 6);
)";

class WorkshopFixture : public BuildingFixture {
 protected:
  std::string MoreSql() const override;
  virtual std::string Extra() const;
  void SetUp() override;
  void TearDown() override;

  // A sim with a character of the gender and class.
  cl_Sim* Person(int gender = 1, int cls = kBakerClass);
  // A building of the prototype owned by a new dynasty (the local player's) through a member.
  cl_Building* Owned(int proto, cl_Sim** owner = nullptr, int ownerClass = kBakerClass);
  // A worker hired by the building (its working place takes it) who works there on the item.
  cl_Sim* Worker(cl_Building& building, int item = 0);
  static int Links(kernel::cl_CoreNode* node, cl_Sim* sim);
  static cl_Inventory* Stock(cl_Building& building);
};

}  // namespace buildingtest
