// Towns of the data pack living on their own: a week of two towns (citizens the hourly check
// makes, worker houses, the town hall's guard, workshops hiring, penalties) in two worlds of one
// seed, a bare world that keeps its bytes through a load, the guard's single weapon, and the
// people of a sold building finding new homes.
#include <gtest/gtest.h>

#include <vector>

#include "DataPackDayFixture.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/Penalty.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "services/MemStream.h"
#include "services/SyncLogger.h"

namespace townweektest {
namespace {

using namespace gamelockstep;
using namespace datapackday;
using namespace yarvo::orvelgameobjects;
using yarvo::services::cl_Vector3;

// Rows of the data pack.
enum : int {
  kHut = 1,        // worker housing, level 1, four people
  kResidence = 2,  // "Residence1"
  kBakery = 9,     // "Bakery1"
  kSmithy = 13,    // "Smithy1": no places for workers in the data pack yet
  kTownhall = 22,
  kWheat = 1,
  kBaker = 4,
  kBlacksmith = 5,
  kGuardWeapon = 61,  // the halberd: a town guard's piece
};

cl_Vector3 const kTowns[] = {{0, 0, 0}, {6000, 0, 0}};

// A town of the data pack: its market (wheat and halberds in stock), its town hall with an
// office tree, two worker houses and a workshop owned by a dynasty.
struct st_Town {
  cl_Settlement* town = nullptr;
  cl_Market* market = nullptr;
  cl_Building* hall = nullptr;
  std::vector<cl_Building*> houses;
  cl_Building* workshop = nullptr;
  int profession = 0;
};

class TownWeek : public DataPackDayTest {
 protected:
  void SetUp() override {
    DataPackDayTest::SetUp();
    FreshScripts();
  }
  void TearDown() override {
    m_Trees.clear();
    DataPackDayTest::TearDown();
  }

  static yarvo::playcore::cl_SimObject* Terrain(cl_OrvelWorld& world) {
    yarvo::kernel::cl_PropertyHolder named;
    named.SetValueString("Name", "Terrain");
    return Make<yarvo::playcore::cl_SimObject>(world, "cl_Terrain", &named);
  }

  // A town at `place` with what st_Town lists; `halberds` pieces in its market.
  st_Town BuildTown(cl_OrvelWorld& world, cl_Vector3 const& place, int halberds, cl_Dynasty* owner,
                    int shopProto, int profession) {
    st_Town made;
    made.town = Make<cl_Settlement>(world, "cl_Settlement");
    EXPECT_NE(made.town, nullptr);
    if (!made.town) return made;
    made.town->SetPosition(place);
    yarvo::kernel::cl_PropertyHolder marketProperties;
    marketProperties.SetValueString("Name", "Market");
    made.market = Make<cl_Market>(world, "cl_Market", &marketProperties);
    EXPECT_NE(made.market, nullptr);
    if (!made.market) return made;
    made.town->AddChild(*made.market);
    made.market->SetSettlement(made.town);
    made.market->GameStart();
    made.market->AddGood(kWheat, 60);
    if (halberds > 0) made.market->AddGood(kGuardWeapon, halberds);
    cl_SmartPointer<cl_OfficeTree> tree = new cl_OfficeTree();
    tree->SetSettlement(made.town);
    made.town->SetOfficeTree(tree);
    m_Trees.push_back(tree);
    made.hall =
        cl_Building::Create(place + cl_Vector3(0, 0, 600), {0, 0, 0}, &world, made.town, kTownhall);
    for (float x : {-900.0f, 0.0f, 900.0f})
      made.houses.push_back(
          cl_Building::Create(place + cl_Vector3(x, 0, -600), {0, 0, 0}, &world, made.town, kHut));
    EXPECT_NE(made.hall, nullptr);
    for (cl_Building* house : made.houses) EXPECT_NE(house, nullptr);
    if (owner) {
      made.workshop = cl_Building::Create(place + cl_Vector3(-600, 0, 600), {0, 0, 0}, &world,
                                          made.town, shopProto);
      made.profession = profession;
      EXPECT_NE(made.workshop, nullptr);
    }
    return made;
  }

  // The guards the town hall recorded and the halberds each carries.
  static std::vector<int> GuardWeapons(cl_OrvelWorld& world, cl_Settlement& town) {
    std::vector<int> weapons;
    for (st_Servant const& servant : town.GetServants()) {
      auto* sim = yarvo::DynamicCast<cl_Sim>(
          static_cast<yarvo::cl_Root*>(world.GetObjectByID(servant.simID)));
      cl_Inventory* equipment = sim ? sim->GetInventory(INVENTORY_EQUIPMENT) : nullptr;
      weapons.push_back(equipment ? equipment->GetItemCnt(kGuardWeapon) : -1);
    }
    return weapons;
  }

  std::vector<cl_SmartPointer<cl_OfficeTree>> m_Trees;
};

// ---- a week of two towns ----

constexpr int kDays = 7;
// Frames of 0.1 s, a game minute a second, as a game runs; the clock's pings (the towns' hour,
// the markets', the sims') come from the frames alone.
constexpr int kTurnsPerHour = 600;

// The penalties of the week in each town: the citizen (in the town's order), the kind, hours or
// money.
struct st_Sentence {
  int hour;
  int citizen;
  en_PenaltyType kind;
  int value;
};
constexpr st_Sentence kSentences[] = {
    {24 + 10, 0, PENALTY_PRISON, 24},
    {2 * 24 + 10, 1, PENALTY_MONEY, 300},
    {4 * 24 + 10, 0, PENALTY_PRISON, 24},
};

struct st_Week {
  t_Bytes save;
  t_Bytes syncLog;
  t_Bytes reloaded;           // the save loaded and saved again
  std::vector<int> citizens;  // per town at the week's end
  std::vector<int> guards;    // per town
  int hired = 0;              // workers the workshops took from the towns
  int penalties = 0;          // penalties the towns took
};

class TownWeekRun : public TownWeek {
 protected:
  st_Week RunWeek(unsigned seed) {
    st_Week week;
    FreshScripts();  // each world's own
    cl_BareGame& game = MakeGame();
    auto controller = StartGame(game, seed);
    cl_OrvelWorld& world = WorldOf(*controller);
    EXPECT_TRUE(yarvo::kernel::cl_Core::GetInstance()->RegisterNode(world, "\\World"));
    EXPECT_NE(Terrain(world), nullptr);

    // Two dynasties, each with a residence and a workshop in its town.
    std::vector<st_Town> towns;
    int const shops[][2] = {{kBakery, kBaker}, {kSmithy, kBlacksmith}};
    for (int t = 0; t < 2; ++t) {
      cl_Dynasty* dynasty = cl_Dynasty::Create(&world, -1, false, false);
      EXPECT_NE(dynasty, nullptr);
      if (!dynasty) return week;
      dynasty->ChangeMoney(8000.0f, "IncomeOther", false);
      towns.push_back(BuildTown(world, kTowns[t], 4, dynasty, shops[t][0], shops[t][1]));
      st_Town& town = towns.back();
      if (!town.town || !town.workshop) return week;
      // Short of housing, the towns raise their worker houses.
      town.town->SetMaxWorkerhutLevel(3);
      cl_Building* residence = cl_Building::Create(kTowns[t] + cl_Vector3(600, 0, 600), {0, 0, 0},
                                                   &world, town.town, kResidence);
      cl_Sim* head = residence ? cl_Sim::Create(&world, residence, -1, -1, 0, 0) : nullptr;
      EXPECT_NE(head, nullptr);
      if (!head) return week;
      EXPECT_TRUE(dynasty->AddMember(*head));
      EXPECT_TRUE(residence->Buy(head, BM_STARTUP));
      EXPECT_TRUE(town.workshop->Buy(head, BM_STARTUP));
    }

    StartSyncLog();
    yarvo::services::cl_SyncLogger* sync = yarvo::services::cl_SyncLogger::GetInstance();
    for (int turn = 0; turn < kDays * 24 * kTurnsPerHour; ++turn) {
      if (turn % kTurnsPerHour == kTurnsPerHour / 2) {
        int const hour = turn / kTurnsPerHour;
        for (size_t t = 0; t < towns.size(); ++t) {
          st_Town& town = towns[t];
          // The workshops take workers the towns find, in the first morning and the fourth.
          if (hour == 8 || hour == 3 * 24 + 8) {
            std::vector<cl_OrvelObject*> found;
            town.town->FindWorker(town.workshop, town.profession, 2, &found);
            for (cl_OrvelObject* object : found) {
              auto* sim = yarvo::DynamicCast<cl_Sim>(static_cast<yarvo::cl_Root*>(object));
              if (sim &&
                  !sim->Hire(town.workshop, en_ProfessionType(town.profession), false, nullptr))
                ++week.hired;
            }
          }
          // Penalties by the table: the first citizen's prison terms merge.
          std::vector<cl_Sim*> citizens;
          yarvo::kernel::cl_CoreNode* node = town.town->GetCitizenNode();
          for (int i = 0; node && i < node->GetLinkCnt(); ++i)
            if (auto* sim = yarvo::DynamicCast<cl_Sim>(node->GetLinkAt(i))) citizens.push_back(sim);
          for (st_Sentence const& sentence : kSentences) {
            if (sentence.hour != hour || citizens.size() <= static_cast<size_t>(sentence.citizen))
              continue;
            if (town.town->PenaltyAdd(citizens[static_cast<size_t>(sentence.citizen)],
                                      sentence.kind, sentence.value))
              ++week.penalties;
          }
          // The towns' state each hour, beside what the simulation logs itself.
          sync->AddLog(300, town.town->GetCitizenCount(), "townweek", static_cast<int>(t));
          sync->AddLog(301, town.town->GetServantCount(), "townweek", static_cast<int>(t));
          sync->AddLog(302, static_cast<int>(town.town->GetBuildings()->GetChildCnt()), "townweek",
                       static_cast<int>(t));
          yarvo::kernel::cl_CoreNode* penalties = town.town->PenaltyGetNode(false);
          sync->AddLog(303, penalties ? penalties->GetChildCnt() : 0, "townweek",
                       static_cast<int>(t));
        }
      }
      game.Turn(*controller, 0.1f);
      yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->Frame(
          yarvo::shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
    }
    EXPECT_NEAR(world.GetTime().GetTotal(), kDays * 24 * 60, 1);

    yarvo::services::cl_MemStream log;
    sync->WriteLog(log, sync->GetFirstHeldID(), sync->GetLastID() - sync->GetFirstHeldID() + 1);
    week.syncLog.assign(log.GetData(), log.GetData() + log.GetSize());
    StopSyncLog();
    for (st_Town const& town : towns) {
      week.citizens.push_back(town.town->GetCitizenCount());
      week.guards.push_back(town.town->GetServantCount());
    }
    week.save = Uncompressed(world);
    controller->Exit();
    yarvo::kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
    // Loaded as a peer's fresh process would load it: its scripts attach to a manager of their
    // own.
    FreshScripts();
    yarvo::services::cl_MemStream source(week.save.data(), static_cast<int>(week.save.size()),
                                         false);
    if (cl_SmartPointer<cl_OrvelWorld> loaded = cl_OrvelWorld::LoadSavegame(source)) {
      week.reloaded = Uncompressed(*loaded);
      loaded->Exit();
    }
    return week;
  }
};

// Two worlds of one seed live the same week: the same sync log and the same save, which loads
// and saves again to the same bytes. The towns grew citizens, the guard and the workshops'
// workers from their houses, and the penalties were filed; another seed lives another week.
TEST_F(TownWeekRun, TwoWorldsOfOneSeedLiveTheSameWeekOfTwoTowns) {
  st_Week const first = RunWeek(64);
  ASSERT_FALSE(first.save.empty());
  ASSERT_EQ(first.citizens.size(), 2u);
  for (size_t t = 0; t < 2; ++t) {
    EXPECT_GT(first.citizens[t], 12) << t;
    EXPECT_GE(first.guards[t], 2) << t;
  }
  EXPECT_GE(first.hired, 2);
  EXPECT_EQ(first.penalties, 6);
  EXPECT_TRUE(first.reloaded == first.save)
      << "saves of " << first.save.size() << " and " << first.reloaded.size()
      << " bytes differ first at " << FirstDifference(first.save, first.reloaded);

  st_Week const second = RunWeek(64);
  EXPECT_GT(first.syncLog.size(), static_cast<size_t>(kDays * 24 * 2 * 3 * 16));
  EXPECT_TRUE(second.syncLog == first.syncLog)
      << "sync logs of " << first.syncLog.size() << " and " << second.syncLog.size()
      << " bytes differ first at " << FirstDifference(first.syncLog, second.syncLog);
  EXPECT_TRUE(second.save == first.save)
      << "saves of " << first.save.size() << " and " << second.save.size()
      << " bytes differ first at " << FirstDifference(first.save, second.save);
  EXPECT_FALSE(RunWeek(65).syncLog == first.syncLog);
}

// ---- a bare world's round trip ----

// A world of a terrain, a town (never put on the terrain by hand), worker houses, sims the
// town's hourly check made, a dynasty and a market written, loaded and written again gives the
// same bytes: objects that file themselves in the world's index while the world loads leave it
// again unless the savegame filed them, and a town stands on the terrain from the start, as a
// loaded one does.
TEST_F(TownWeek, ABareWorldSavedLoadedAndSavedAgainKeepsItsBytes) {
  cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
  world->SetRenderable(false);
  ASSERT_TRUE(world->Init());
  world->SetRandomSeed(7);
  ASSERT_NE(Terrain(*world), nullptr);
  cl_Dynasty* dynasty = cl_Dynasty::Create(world, -1, false, false);
  ASSERT_NE(dynasty, nullptr);
  st_Town const town = BuildTown(*world, {0, 0, 0}, 0, nullptr, 0, 0);
  ASSERT_TRUE(town.town && town.market && town.hall);
  cl_Sim* sim = cl_Sim::Create(world, town.houses[0], -1, -1, 0, 0);
  ASSERT_NE(sim, nullptr);
  ASSERT_TRUE(dynasty->AddMember(*sim));
  town.town->CheckCitizen(-1);
  ASSERT_GT(town.town->GetCitizenCount(), 2);

  t_Bytes const saved = Uncompressed(*world);
  yarvo::services::cl_MemStream source(saved.data(), static_cast<int>(saved.size()), false);
  cl_SmartPointer<cl_OrvelWorld> loaded = cl_OrvelWorld::LoadSavegame(source);
  ASSERT_TRUE(loaded);
  auto* copy = yarvo::DynamicCast<cl_Settlement>(
      static_cast<yarvo::cl_Root*>(loaded->GetObjectByID(town.town->GetID())));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetMoveAreaID(), town.town->GetMoveAreaID());
  EXPECT_NE(town.town->GetMoveAreaID(), -1);
  auto* market = yarvo::DynamicCast<cl_Market>(
      static_cast<yarvo::cl_Root*>(loaded->GetObjectByID(town.market->GetID())));
  ASSERT_NE(market, nullptr);
  EXPECT_EQ(market->GetCellIndex(), town.market->GetCellIndex());
  t_Bytes const again = Uncompressed(*loaded);
  EXPECT_TRUE(again == saved) << "saves of " << saved.size() << " and " << again.size()
                              << " bytes differ first at " << FirstDifference(saved, again);
  loaded->Exit();
  world->Exit();
}

// ---- the guard's weapon ----

// The town hall's guard (profession 25, a fighter's) carries one halberd, the one the town's
// market gave up; a market without halberds arms nobody, and the hiring adds none.
TEST_F(TownWeek, AGuardCarriesTheOneHalberdTheMarketGaveUp) {
  struct st_Case {
    int halberds;  // in the market
    int armed;     // pieces each guard carries
  } const cases[] = {{10, 1}, {0, 0}};
  for (st_Case const& c : cases) {
    cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
    world->SetRenderable(false);
    ASSERT_TRUE(world->Init());
    world->SetRandomSeed(11);
    ASSERT_NE(Terrain(*world), nullptr);
    st_Town const town = BuildTown(*world, {0, 0, 0}, c.halberds, nullptr, 0, 0);
    ASSERT_TRUE(town.town && town.hall);
    town.town->CheckCitizen(-1);
    // Two guards are wanted, one is hired an hour.
    town.town->PingHour();
    town.town->PingHour();
    std::vector<int> const weapons = GuardWeapons(*world, *town.town);
    ASSERT_EQ(weapons.size(), 2u) << c.halberds;
    for (int carried : weapons) EXPECT_EQ(carried, c.armed) << c.halberds;
    EXPECT_EQ(town.market->GetItemCount(kGuardWeapon), c.halberds - c.armed * 2) << c.halberds;
    world->Exit();
  }
}

// ---- a sold building's people ----

// A sold building's residents move: a dynasty's member to the dynasty's residence, a worker of
// the town to one of its worker houses, never back into the building sold.
TEST_F(TownWeek, TheResidentsOfASoldBuildingMoveToANewHome) {
  cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
  world->SetRenderable(false);
  ASSERT_TRUE(world->Init());
  ASSERT_NE(Terrain(*world), nullptr);
  st_Town const town = BuildTown(*world, {0, 0, 0}, 0, nullptr, 0, 0);
  ASSERT_TRUE(town.town);

  // The dynasty owns two residences and sells the one its head lives in.
  cl_Dynasty* dynasty = cl_Dynasty::Create(world, -1, false, false);
  ASSERT_NE(dynasty, nullptr);
  cl_Building* kept = cl_Building::Create({600, 0, 600}, {0, 0, 0}, world, town.town, kResidence);
  cl_Building* sold = cl_Building::Create({1200, 0, 600}, {0, 0, 0}, world, town.town, kResidence);
  ASSERT_TRUE(kept && sold);
  cl_Sim* head = cl_Sim::Create(world, sold, -1, -1, 0, 0);
  ASSERT_NE(head, nullptr);
  ASSERT_TRUE(dynasty->AddMember(*head));
  ASSERT_TRUE(kept->Buy(head, BM_STARTUP));
  ASSERT_TRUE(sold->Buy(head, BM_STARTUP));
  ASSERT_EQ(head->GetHomeId(), sold->GetID());
  sold->Sell(BM_NOPAY, nullptr);
  EXPECT_EQ(head->GetHomeId(), kept->GetID());

  // Worker houses of the town: whichever the draw gives, it is not the one sold, and over a few
  // draws the residents find one.
  int housed = 0;
  for (int seed = 1; seed <= 6; ++seed) {
    world->SetRandomSeed(static_cast<unsigned>(seed));
    cl_Building* house =
        cl_Building::Create({-2000.0f - 300.0f * seed, 0, 0}, {0, 0, 0}, world, town.town, kHut);
    ASSERT_NE(house, nullptr);
    cl_Sim* resident = cl_Sim::Create(world, house, -1, -1, 0, 0);
    ASSERT_NE(resident, nullptr);
    ASSERT_EQ(resident->GetHomeId(), house->GetID());
    house->Sell(BM_NOPAY, nullptr);
    EXPECT_NE(resident->GetHomeId(), house->GetID()) << seed;
    if (cl_Building* home = resident->GetHome()) {
      EXPECT_EQ(home->GetType(), EN_BUILDINGTYPE_WORKER_HOUSING) << seed;
      EXPECT_EQ(resident->GetSettlement(), town.town) << seed;
      ++housed;
    }
  }
  EXPECT_GT(housed, 0);
  world->Exit();
}

}  // namespace
}  // namespace townweektest
