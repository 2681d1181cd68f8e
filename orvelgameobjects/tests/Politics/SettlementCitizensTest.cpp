// A town's citizens: the hourly count and the new citizens it asks for, the worker houses they
// are drawn into, the worker search of employers, and the housing check that raises or builds
// worker houses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordStream.h"
#include "TownFixture.h"
#include "orvelgameobjects/GLImpactHolder.h"

namespace towntest {
namespace {

class SettlementCitizens : public TownFixture {
 protected:
  void SetUp() override {
    TownFixture::SetUp();
    m_pDynasty = NewDynasty();
  }
  // A worker: an adult employed by a dynasty.
  cl_Sim* Worker(cl_Settlement& town) {
    cl_Sim* sim = Citizen(town, nullptr, 30);
    m_pDynasty->AddEmployee(*sim);
    return sim;
  }

  cl_Dynasty* m_pDynasty = nullptr;
};

// The hourly count: too few unemployed asks for four, too few workers for the missing ones, the
// town's level for 3 per level + a fifth of the workers + 1 (against the unemployed as first
// counted), and a tenth of the workers (at least one) in children.
TEST_F(SettlementCitizens, TheHourlyCountAsksForAdultsAndChildrenAsTheTownNeeds) {
  struct st_Case {
    int unemployed, workers, children, level, minWorkers;
    int adults, kids;
  } const cases[] = {
      // 4 - 2 = 2, then 3 x 2 + 2 + 1 - 2 = 7; the one child meets the one asked for.
      {2, 10, 1, 2, -1, 9, 0},
      // An empty town: 4, then 3 + 0 + 1 - 0 = 4, and one child.
      {0, 0, 0, 1, -1, 8, 1},
      // 5 workers missing are made and count: 3 + 5 + 1 - 5 = 4 more; 2 children for 25 workers.
      {5, 20, 0, 1, 25, 9, 2},
  };
  float x = -3000.0f;
  for (st_Case const& c : cases) {
    cl_Settlement* town = NewSettlement({x, 0, -3000});
    x += 3000.0f;
    town->SetCityLevel(en_CityLevel(c.level));
    House(*town, kBarracks, {town->GetPosition().x, 0, 3000});
    for (int i = 0; i < c.unemployed; ++i) Citizen(*town, nullptr, 30);
    for (int i = 0; i < c.workers; ++i) Worker(*town);
    for (int i = 0; i < c.children; ++i) Citizen(*town, nullptr, 8);
    size_t const before = Citizens(*town).size();

    town->CheckCitizen(c.minWorkers);

    std::vector<cl_Sim*> const all = Citizens(*town);
    int adults = 0, kids = 0;
    for (size_t i = before; i < all.size(); ++i) {
      bool const child = all[i]->GetState(STATE_CHILD);
      (child ? kids : adults) += 1;
      if (child) {
        EXPECT_STREQ(all[i]->GetBehavior(), "CitizenChild");
      }
    }
    EXPECT_EQ(adults, c.adults) << c.unemployed << " unemployed, " << c.workers << " workers";
    EXPECT_EQ(kids, c.kids) << c.unemployed << " unemployed, " << c.workers << " workers";
  }
}

// New citizens balance the genders of the unemployed (a tie gives 1); a full house leaves the
// draw without using up a citizen, and every house is drawn by the settlement's line 189.
TEST_F(SettlementCitizens, NewCitizensBalanceTheGendersAndAFullHouseUsesNoAttempt) {
  cl_Settlement* town = NewSettlement({0, 0, 0});
  cl_Building* full = House(*town, kHousing, {2000, 0, 0});
  for (int gender : {0, 0, 1, 1}) Citizen(*town, full, 30, gender);
  cl_Building* barracks = House(*town, kBarracks, {-2000, 0, 0});
  synclogtest::Start();

  EXPECT_EQ(town->CreateNewCitizen(3, false), 3);

  std::vector<cl_Sim*> const all = Citizens(*town);
  ASSERT_EQ(all.size(), 7u);
  std::vector<int> genders;
  for (size_t i = 4; i < all.size(); ++i) {
    genders.push_back(all[i]->GetCharacterSystem()->GetGender());
    EXPECT_EQ(all[i]->GetHome(), barracks);
    EXPECT_FALSE(all[i]->GetState(STATE_CHILD));
  }
  EXPECT_EQ(genders, (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(full->GetPeopleNode()->GetLinkCnt(), 4);
  std::vector<int> const lines = SettlementDraws();
  EXPECT_GE(lines.size(), 3u);
  for (int line : lines) EXPECT_EQ(line, 189);
}

// Without a house with room, or in a trading post, nobody is made; a trading post keeps no
// citizens and counts none.
TEST_F(SettlementCitizens, NoRoomOrATradingPostMakesNobody) {
  cl_Settlement* town = NewSettlement({0, 0, 0});
  EXPECT_EQ(town->CreateNewCitizen(2, false), 0);
  cl_Building* full = House(*town, kHousing, {2000, 0, 0});
  for (int i = 0; i < 4; ++i) Citizen(*town, full, 30);
  EXPECT_EQ(town->CreateNewCitizen(2, false), 0);

  cl_Settlement* post = NewSettlement({-3000, 0, 0}, true);
  House(*post, kBarracks, {-3000, 0, 2000});
  EXPECT_EQ(post->CreateNewCitizen(2, false), 0);
  post->CheckCitizen(10);
  cl_Sim* merchant = cl_Sim::Create(m_spWorld, nullptr, -1, 1, 0, 0);
  post->AddCitizen(merchant);
  EXPECT_EQ(post->GetCitizenCount(), 0);
}

// With a list and a count of 2 the search ends at the second of the profession; without anyone
// of the profession the list takes only the untrained, never the others.
TEST_F(SettlementCitizens, AWorkerListTakesTheProfessionFirstThenTheUntrained) {
  cl_Settlement* town = NewSettlement({0, 0, 0});
  auto trained = [&](int profession) {
    cl_Sim* sim = Citizen(*town, nullptr, 30);
    if (profession) sim->SetProfession(en_ProfessionType(profession));
    return sim;
  };
  cl_Sim* a = trained(kSmith);
  trained(kCarter);
  cl_Sim* b = trained(kSmith);
  trained(kSmith);
  std::vector<cl_OrvelObject*> out;
  EXPECT_EQ(town->FindWorker(nullptr, kSmith, 2, &out), a);
  EXPECT_EQ(out, (std::vector<cl_OrvelObject*>{a, b}));

  cl_Settlement* other = NewSettlement({3000, 0, 0});
  town = other;
  trained(kCarter);
  cl_Sim* y = trained(0);
  cl_Sim* z = trained(0);
  out.clear();
  EXPECT_EQ(other->FindWorker(nullptr, kSmith, 0, &out), y);
  EXPECT_EQ(out, (std::vector<cl_OrvelObject*>{y, z}));
  // Three candidates are fewer than four: the town notes a shortage of workers.
  EXPECT_TRUE(other->IsWorkerShortage());
}

// Without a list the nearest home to the employer wins within the first group that has anyone:
// a homeless first candidate counts as 100000000.0 away, a homeless later one never wins; a
// citizen under impact 310, employed or too young is no candidate.
TEST_F(SettlementCitizens, WithoutAListTheNearestHomeWinsAndAHomelessOneOnlyWhenFirst) {
  struct st_Case {
    char const* what;
    std::vector<float> homes;  // x of each candidate's home in order; 0: homeless
    int winner;
  } const cases[] = {
      {"homeless first, then a home 5000 away", {0, 5000}, 1},
      {"homeless first, then a home 20000 away", {0, 20000}, 0},
      {"a home 20000 away, then homeless", {20000, 0}, 0},
      {"a home 3000 away, then one 1000 away, then one 1000 away", {3000, 1000, 1000}, 1},
  };
  float z = -3000.0f;
  for (st_Case const& c : cases) {
    cl_Settlement* town = NewSettlement({0, 0, z});
    ASSERT_TRUE(town->ChangeMoney(10000.0f, "Test", false));
    // Passed over: kept from work, employed, a child.
    cl_Sim* kept = Citizen(*town, nullptr, 30);
    kept->GetImpactHolder().AddImpact(cl_GImpact(kNoWork, 1.0f, 1, -1.0f));
    Worker(*town);
    Citizen(*town, nullptr, 8);
    std::vector<cl_Sim*> candidates;
    for (float x : c.homes) {
      cl_Building* home = x != 0.0f ? House(*town, kBarracks, {x, 0, z}) : nullptr;
      candidates.push_back(Citizen(*town, home, 30, -1, home != nullptr));
    }
    EXPECT_EQ(town->FindWorker(town, kSmith, 0, nullptr), candidates[static_cast<size_t>(c.winner)])
        << c.what;
    z += 2000.0f;
  }
}

// The crowded place is the citizen's spot with the most unemployed people within 1000 (at
// least one); workers do not count, and without a sim to walk there is none.
TEST_F(SettlementCitizens, TheCrowdedPlaceIsWhereMostUnemployedStand) {
  cl_Settlement* town = NewSettlement({0, 0, 0});
  auto standing = [&](cl_Sim* sim, cl_Vector3 const& at) {
    sim->SetMoveArea(m_pTerrain, true);
    sim->SetPosition(at);
    return sim;
  };
  standing(Worker(*town), {-2100, 0, 0});
  standing(Worker(*town), {-2150, 0, 0});
  standing(Citizen(*town, nullptr, 30), {-2000, 0, 0});
  cl_Sim* first = standing(Citizen(*town, nullptr, 30), {1000, 0, 0});
  standing(Citizen(*town, nullptr, 30), {1300, 0, 200});
  cl_Sim* walker = standing(cl_Sim::Create(m_spWorld, nullptr, -1, 1, 0, 0), {0, 0, -3000});

  cl_Vector3 place(7, 7, 7);
  EXPECT_EQ(town->FindCrowdedPlace(nullptr, place), 0);
  EXPECT_EQ(place, cl_Vector3(7, 7, 7));
  EXPECT_EQ(town->FindCrowdedPlace(walker, place), 2);
  EXPECT_EQ(place, first->GetPosition());
}

// Removing citizens lets unemployed ones die; the living count leaves out the dead.
TEST_F(SettlementCitizens, ANegativeChangeLetsUnemployedCitizensDie) {
  cl_Settlement* town = NewSettlement({0, 0, 0});
  Worker(*town);
  Citizen(*town, nullptr, 30);
  Citizen(*town, nullptr, 30);
  EXPECT_EQ(town->GetRealCitizenCount(), 3);
  EXPECT_EQ(town->GetWorklessCount(0), 2);
  town->ChangeCitizen(-1);
  EXPECT_EQ(town->GetRealCitizenCount(), 2);
  EXPECT_EQ(town->GetWorklessCount(0), 1);
}

// Housing is short when 2 x free < people + 1, or, with room in houses being upgraded,
// 4 x (free + free while upgrading) < people; a short town builds a level-1 worker house in the
// open around its centre, unpaid, once its houses stand at the highest level it raises them to.
TEST_F(SettlementCitizens, ShortHousingIsMeasuredWithTheHousesBeingUpgraded) {
  struct st_Case {
    char const* what;
    int people;           // in a house for 15
    int upgradingPeople;  // in a house for 4 being upgraded; -1 none
    int free, freeUpgrading;
    bool isShort;
  } const cases[] = {
      {"10 people, 5 free", 10, -1, 5, 0, true},
      {"9 people, 6 free", 9, -1, 6, 0, false},
      {"2 free in an upgrading house", 10, 2, 5, 2, false},
      {"1 free in an upgrading house, none else", 15, 3, 0, 1, true},
  };
  cl_Vector3 const centres[] = {{-3000, 0, -3000}, {-3000, 0, 3000}, {3000, 0, -3000}, {0, 0, 0}};
  size_t index = 0;
  for (st_Case const& c : cases) {
    cl_Settlement* town = NewSettlement(centres[index++]);
    cl_Building* hall = House(*town, kHall15, {3500, 0, 3500});
    for (int i = 0; i < c.people; ++i) Citizen(*town, hall, 30);
    if (c.upgradingPeople >= 0) {
      cl_Building* upgrading = House(*town, kHousing, {3500, 0, 3500});
      ASSERT_TRUE(upgrading->SetStateImpact(STATE_BUILDING, "upgrading"));
      for (int i = 0; i < c.upgradingPeople; ++i) Citizen(*town, upgrading, 30);
    }
    int people = 0, free = 0, freeUpgrading = 0;
    town->GetHabitationInfo(people, free, freeUpgrading);
    EXPECT_EQ(people, c.people + std::max(c.upgradingPeople, 0)) << c.what;
    EXPECT_EQ(free, c.free) << c.what;
    EXPECT_EQ(freeUpgrading, c.freeUpgrading) << c.what;

    size_t const houses = HousesOf(*town).size();
    town->CheckHabitationSize();
    std::vector<cl_Building*> const after = HousesOf(*town);
    ASSERT_EQ(after.size(), houses + (c.isShort ? 1 : 0)) << c.what;
    if (!c.isShort) continue;
    cl_Building* made = after.back();
    EXPECT_EQ(made->GetProto(), kHousing) << c.what;
    EXPECT_EQ(made->GetDynasty(), nullptr) << c.what;
    EXPECT_FLOAT_EQ(made->GetPosition().x, town->GetPosition().x) << c.what;
    EXPECT_FLOAT_EQ(made->GetPosition().z, town->GetPosition().z) << c.what;
  }
}

// A short town raises its smallest worker house that may still grow; a house already at the
// highest level the town allows is not raised, and a new house is built instead.
TEST_F(SettlementCitizens, TheSmallestHouseIsRaisedUpToTheTownsHighestLevel) {
  auto crowded = [&](cl_Settlement& town) {
    cl_Building* small = House(town, kHousing, {3500, 0, 3500});
    cl_Building* large = House(town, kHousing2, {3500, 0, 3500});
    for (int i = 0; i < 4; ++i) Citizen(town, small, 30);
    for (int i = 0; i < 8; ++i) Citizen(town, large, 30);
    return small;
  };
  cl_Settlement* town = NewSettlement({-3000, 0, -3000});
  town->SetMaxWorkerhutLevel(2);
  cl_Building* small = crowded(*town);
  int people = 0, free = 0, freeUpgrading = 0;
  EXPECT_EQ(town->GetHabitationInfo(people, free, freeUpgrading), small);
  town->CheckHabitationSize();
  EXPECT_TRUE(small->GetState(cl_OrvelObject::FindState("levelingup")));
  EXPECT_EQ(small->GetValueInt("LevelUpProto"), kHousing2);
  EXPECT_EQ(HousesOf(*town).size(), 2u);

  cl_Settlement* capped = NewSettlement({3000, 0, -3000});
  cl_Building* kept = crowded(*capped);
  capped->CheckHabitationSize();
  EXPECT_FALSE(kept->GetState(cl_OrvelObject::FindState("levelingup")));
  ASSERT_EQ(HousesOf(*capped).size(), 3u);
  EXPECT_EQ(HousesOf(*capped).back()->GetProto(), kHousing);
}

// Two worlds of one seed whose towns live the same hours (counts, new citizens, deaths, worker
// searches) end in the same savegame; another seed draws other houses and genders.
TEST_F(SettlementCitizens, TwoWorldsOfOneSeedLiveTheSameHours) {
  auto live = [](unsigned seed) {
    cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
    world->SetRenderable(false);
    EXPECT_TRUE(world->Init());
    world->SetRandomSeed(seed);
    kernel::cl_PropertyHolder named;
    named.SetValueString("Name", "Terrain");
    EXPECT_NE(world->CreateNewObject("cl_Terrain", &named), nullptr);
    auto* town = yarvo::DynamicCast<cl_Settlement>(
        static_cast<cl_Root*>(world->CreateNewObject("cl_Settlement", nullptr)));
    EXPECT_NE(town, nullptr);
    if (!town) return recordtest::t_Bytes{};
    town->SetCityLevel(EN_CITYLEVEL_TOWN);
    for (int i = 0; i < 3; ++i)
      cl_Building::Create({600.0f * i, 0, 0}, {0, 0, 0}, world, town, kBarracks);
    for (int hour = 0; hour < 6; ++hour) {
      town->CheckCitizen(-1);
      town->ChangeCitizen(-1);
      std::vector<cl_OrvelObject*> out;
      town->FindWorker(town, kSmith, 3, &out);
      town->CreateNewCitizen(1, true);
    }
    recordtest::t_Bytes const bytes = recordtest::Savegame(*world);
    world->Exit();
    return bytes;
  };
  recordtest::t_Bytes const first = live(5);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(live(5), first);
  EXPECT_NE(live(6), first);

  // The citizens come back with a loaded world.
  services::cl_MemStream source(first.data(), static_cast<int>(first.size()), false);
  cl_SmartPointer<cl_OrvelWorld> loaded = cl_OrvelWorld::LoadSavegame(source);
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->GetSettlementCount(), 1);
  cl_Settlement* town = loaded->GetSettlement(0);
  EXPECT_GT(town->GetCitizenCount(), 20);
  EXPECT_EQ(static_cast<int>(Citizens(*town).size()), town->GetCitizenCount());
  loaded->Exit();
}

}  // namespace
}  // namespace towntest
