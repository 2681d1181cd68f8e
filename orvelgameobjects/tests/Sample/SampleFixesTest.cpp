// The data pack's staff rows: every first-level workshop of the sample's trades has places for as
// many workers as its prototype employs, and the guards' professions have their rows under the
// game's numbers.
#include <gtest/gtest.h>

#include <string>

#include "DataPackDayFixture.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/Settlement.h"
#include "services/Database.h"
#include "services/Table.h"

namespace samplefixestest {
namespace {

using namespace gamelockstep;
using namespace datapackday;
using namespace yarvo::orvelgameobjects;
using yarvo::services::cl_Vector3;

class SampleFixes : public DataPackDayTest {};

// Each workshop gets its workplaces from a standard upgrade as it is made; none has a worker yet.
TEST_F(SampleFixes, EveryFirstLevelWorkshopHasPlacesForItsWorkers) {
  FreshGameScripts();
  cl_BareGame& game = MakeGame();
  cl_SmartPointer<cl_SimulationController> controller = StartGame(game, 7);
  cl_OrvelWorld& world = WorldOf(*controller);
  yarvo::kernel::cl_PropertyHolder named;
  named.SetValueString("Name", "Terrain");
  ASSERT_NE(Make<yarvo::playcore::cl_SimObject>(world, "cl_Terrain", &named), nullptr);
  auto* town = Make<cl_Settlement>(world, "cl_Settlement");
  ASSERT_NE(town, nullptr);

  struct st_Case {
    int proto;
    char const* name;
    int workers;
  } const cases[] = {
      {5, "Farm1", 3},       {15, "Joinery1", 3},     {16, "Tailoring1", 3},    {17, "Mine1", 4},
      {18, "Alchemist1", 2}, {1450, "Rangerhut1", 3}, {1451, "FishingHut1", 2},
  };
  float x = 0.0f;
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(std::string(yarvo::services::cl_Database::GetInstance()->GetRecordString(
                  "Buildings", c.proto, "name")),
              c.name);
    cl_Building* shop = cl_Building::Create(cl_Vector3(x, 0, 0), {0, 0, 0}, &world, town, c.proto);
    x += 1000.0f;
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->GetMaxWorkers(), c.workers);
    EXPECT_EQ(shop->GetMaxPopulation(), c.workers);
    EXPECT_EQ(shop->CanHire(nullptr), nullptr);
  }
  controller->Exit();
}

// A workshop of a later level employs what its prototype says too: the standard workplaces of
// its line's earlier levels add up to its own.
TEST_F(SampleFixes, EveryLaterLevelWorkshopHasPlacesForItsWorkers) {
  FreshGameScripts();
  cl_BareGame& game = MakeGame();
  cl_SmartPointer<cl_SimulationController> controller = StartGame(game, 7);
  cl_OrvelWorld& world = WorldOf(*controller);
  yarvo::kernel::cl_PropertyHolder named;
  named.SetValueString("Name", "Terrain");
  ASSERT_NE(Make<yarvo::playcore::cl_SimObject>(world, "cl_Terrain", &named), nullptr);
  auto* town = Make<cl_Settlement>(world, "cl_Settlement");
  ASSERT_NE(town, nullptr);

  yarvo::services::cl_Database* database = yarvo::services::cl_Database::GetInstance();
  yarvo::services::cl_Table const* protos = database->GetTable("Buildings");
  ASSERT_NE(protos, nullptr);
  int checked = 0;
  float x = 0.0f;
  for (int proto = 1; proto <= protos->GetMaxRecordID(); ++proto) {
    yarvo::services::cl_Record const* row = protos->GetRecord(proto);
    if (!row || row->GetInt("class") != 2 || row->GetInt("level") < 2) continue;
    SCOPED_TRACE(row->GetString("name"));
    cl_Building* shop = cl_Building::Create(cl_Vector3(x, 0, 0), {0, 0, 0}, &world, town, proto);
    x += 1000.0f;
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->GetMaxWorkers(), row->GetInt("basepopulation"));
    EXPECT_EQ(shop->GetMaxPopulation(), row->GetInt("basepopulation"));
    ++checked;
  }
  // Farm, tavern, bakery and smithy of level 2, the pastry shop and the mill.
  EXPECT_GE(checked, 6);
  controller->Exit();
}

// The guards the game numbers 21 to 25 that the data pack employs: the city guard, the prison's
// warden and the elite guard of the town hall, on duty day and night.
TEST_F(SampleFixes, TheGuardsProfessionsHaveTheirRows) {
  yarvo::services::cl_Database* database = yarvo::services::cl_Database::GetInstance();
  ASSERT_NE(database, nullptr);
  struct st_Case {
    int row;
    char const* name;
  } const cases[] = {{21, "cityguard"}, {22, "prisonguard"}, {25, "eliteguard"}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.row);
    char const* name = database->GetRecordString("Professions", c.row, "name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(name), c.name);
    EXPECT_EQ(database->GetRecordInt("Professions", c.row, "working_time", 0), 24);
  }
}

}  // namespace
}  // namespace samplefixestest
