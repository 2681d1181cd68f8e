// The data pack's people and their places: a worker house a town raises becomes its next level
// once the level-up's construction time has passed; the first tavern and smithy have places for
// workers; the professions carry the names of the game's list.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "DataPackDayFixture.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/Settlement.h"
#include "services/Database.h"

namespace datapackstafftest {
namespace {

using namespace gamelockstep;
using namespace datapackday;
using namespace yarvo::orvelgameobjects;
using yarvo::services::cl_Vector3;

// Rows of the data pack.
enum : int {
  kHut = 1,      // worker housing, level 1, 4 people
  kHut2 = 1100,  // its level 2, 6 people, 10 game hours to build
  kTavern = 7,   // "Tavern1"
  kBakery = 9,   // "Bakery1"
  kSmithy = 13,  // "Smithy1"
};

constexpr int kTurnsPerHour = 600;  // frames of 0.1 s, a game minute a second

class DataPackStaff : public DataPackDayTest {
 protected:
  // A world of the data pack with a town whose scripts may call the game objects' functions.
  cl_OrvelWorld& StartWorld(cl_BareGame*& game,
                            cl_SmartPointer<cl_SimulationController>& controller) {
    FreshGameScripts();
    game = &MakeGame();
    controller = StartGame(*game, 7);
    cl_OrvelWorld& world = WorldOf(*controller);
    // The towns hang under the outdoor world.
    yarvo::kernel::cl_PropertyHolder named;
    named.SetValueString("Name", "Terrain");
    EXPECT_NE(Make<yarvo::playcore::cl_SimObject>(world, "cl_Terrain", &named), nullptr);
    m_pTown = Make<cl_Settlement>(world, "cl_Settlement");
    EXPECT_NE(m_pTown, nullptr);
    return world;
  }
  cl_Settlement* m_pTown = nullptr;
};

// A raised hut stays in the state "levelingup" for the second level's construction time (10 game
// hours), houses the second level's people meanwhile, and then is the second level; the state
// has ended.
TEST_F(DataPackStaff, ARaisedWorkerHouseBecomesItsNextLevelAfterItsConstructionTime) {
  cl_BareGame* game = nullptr;
  cl_SmartPointer<cl_SimulationController> controller;
  cl_OrvelWorld& world = StartWorld(game, controller);
  ASSERT_NE(m_pTown, nullptr);
  cl_Building* hut = cl_Building::Create(cl_Vector3(0, 0, 0), {0, 0, 0}, &world, m_pTown, kHut);
  ASSERT_NE(hut, nullptr);
  uint64_t const levelingUp = cl_OrvelObject::FindState("levelingup");
  ASSERT_EQ(hut->GetLevelUpBuilding(), kHut2);
  ASSERT_TRUE(hut->LevelMeUp(kHut2));  // as the town raises it
  EXPECT_TRUE(hut->GetState(levelingUp));
  EXPECT_EQ(hut->GetMaxPopulation(), 6);

  auto run = [&](int hours) {
    for (int turn = 0; turn < hours * kTurnsPerHour; ++turn) {
      game->Turn(*controller, 0.1f);
      yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->Frame(
          yarvo::shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
    }
  };
  run(9);
  EXPECT_EQ(hut->GetProto(), kHut);
  EXPECT_TRUE(hut->GetState(levelingUp));
  run(2);
  EXPECT_EQ(hut->GetProto(), kHut2);
  EXPECT_FALSE(hut->GetState(levelingUp));
  EXPECT_EQ(hut->GetMaxPopulation(), 6);
  controller->Exit();
}

// Every first-level workshop the sample towns staff has places for as many workers as its
// prototype employs, from a standard upgrade.
TEST_F(DataPackStaff, TheFirstTavernSmithyAndBakeryHavePlacesForWorkers) {
  cl_BareGame* game = nullptr;
  cl_SmartPointer<cl_SimulationController> controller;
  cl_OrvelWorld& world = StartWorld(game, controller);
  ASSERT_NE(m_pTown, nullptr);
  float x = 0.0f;
  for (int proto : {kTavern, kSmithy, kBakery}) {
    SCOPED_TRACE(proto);
    cl_Building* shop = cl_Building::Create(cl_Vector3(x, 0, 0), {0, 0, 0}, &world, m_pTown, proto);
    x += 1000.0f;
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->GetMaxWorkers(), 3);
    EXPECT_EQ(shop->GetMaxPopulation(), 3);
    EXPECT_EQ(shop->CanHire(nullptr), nullptr);
  }
  controller->Exit();
}

// The game's list of professions by value; each row of the data pack carries the list's name.
TEST_F(DataPackStaff, TheProfessionsAreNamedAsTheGamesList) {
  std::map<int, std::string> const list = {
      {0, "none"},        {1, "peasant"},     {2, "brewer"},         {4, "baker"},
      {5, "blacksmith"},  {6, "joiner"},      {7, "tailor"},         {9, "alchemist"},
      {10, "towncrier"},  {11, "priest"},     {13, "miner"},         {15, "robber"},
      {16, "lumberjack"}, {17, "mercenary"},  {18, "myrmidon"},      {19, "dynastychar"},
      {20, "driver"},     {21, "cityguard"},  {22, "prisonguard"},   {23, "inspector"},
      {24, "monitor"},    {25, "eliteguard"}, {26, "thief"},         {27, "writer"},
      {28, "inquisitor"}, {29, "fisher"},     {30, "cocotte"},       {31, "medic"},
      {32, "musician"},   {33, "usher"},      {34, "townhallguard"}, {35, "executioner"},
      {36, "second"},     {37, "vendor"},     {38, "undertaker"},
  };
  yarvo::services::cl_Database* database = yarvo::services::cl_Database::GetInstance();
  ASSERT_NE(database, nullptr);
  int rows = 0;
  for (auto const& [value, name] : list) {
    char const* row = database->GetRecordString("Professions", value, "name");
    if (!row) continue;
    ++rows;
    EXPECT_EQ(std::string(row), name) << value;
  }
  EXPECT_GT(rows, 10);
}

}  // namespace
}  // namespace datapackstafftest
