// The computer players' labour planner: its hourly pass over buildings and workers, its rules for
// upgrades and repairs, the production it chooses and what it buys, its cart rules and its
// record of building statistics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "NoWorldPreparer.h"
#include "WorkshopFixture.h"
#include "fuzz/GameFuzz.h"
#include "kernel/PropertyHolder.h"
#include "orvelgameobjects/AI.h"
#include "orvelgameobjects/AILabor.h"
#include "orvelgameobjects/BuildingCommands.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/ItemInfo.h"
#include "orvelgameobjects/MovementBehavior.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/OrvelCommandServer.h"
#include "playcore/AIPlan.h"
#include "playcore/AIPlanExecute.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/ScriptRunContext.h"

namespace buildingtest {
namespace {

// Prototypes of the planner's tests: a farm (a gatherer's type 3) and a bakery of class 1 that
// levels up into the second.
constexpr int kFarm = 3550;
// Both numbers must match the rows that Labor::Extra inserts. This prototype is built at level 2,
// which the test that fits out a new workshop checks before it calls Fill.
constexpr int kBakery2 = 3551;

// A town's market whose price for goods given to it is set per piece, so the steps of a sale
// can be followed: the n-th piece brings `m_Piece[n - 1]`.
class cl_StepMarket : public cl_Market {
  // This declaration, with YARVO_IMPLEMENT_CLASS below, registers the class under its name.
  // AddMarket needs that, since it creates the market from the string "cl_StepMarket" and the
  // tests cast the result back with DynamicCast.
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_StepMarket"; }
  char const* NameOfBaseClass() const override { return "cl_Market"; }
  // Adds up the first `count` entries of m_Piece and ignores the item, the actor and the inventory
  // type. Pieces past the end of the list bring nothing: with {9, 9, 10} a count of 2 gives 18 and
  // a count of 5 gives 28. An empty list makes every sale worth 0.
  int GetAccessPriceGive(int /*item*/, int count, cl_OrvelObject* /*actor*/,
                         en_InventoryType /*type*/) const override {
    int total = 0;
    for (int i = 0; i < count && i < static_cast<int>(m_Piece.size()); ++i)
      total += m_Piece[static_cast<size_t>(i)];
    return total;
  }
  // Set by the test after the market is created. Entries are prices of single pieces, not running
  // totals, so the price of one step of a sale is the difference between two calls.
  std::vector<int> m_Piece;
};
YARVO_IMPLEMENT_CLASS(cl_StepMarket, cl_Market, 0)

class Labor : public WorkshopFixture {
 protected:
  // SQL rows added to the fixture's own tables. LaborPlans appends to this string, so each
  // statement must stay complete and end with its semicolon. The cake is the item whose price
  // comes from the market; the price index test depends on it.
  std::string Extra() const override {
    return R"(
INSERT INTO BuildingTypes VALUES (3, 'farm', 1, 1, 0);
INSERT INTO Buildings VALUES (3550, 'Farm', 2, 3, 1, 0, 3, 0, 0, 900, 400, 1, 10, 1, NULL);
INSERT INTO Buildings VALUES (3551, 'Bakery2', 2, 6, 2, 0, 4, 0, 2, 1600, 500, 1, 10, 1, NULL);
INSERT INTO Items VALUES (33, 'Cake', 3, 2, 4, 1, 2, 2.0, 0.0, 1.0, 0, 10, 40, 1.0, 0, 2, 2, 0, 0, 0, 0);
)";
  }
  void SetUp() override {
    WorkshopFixture::SetUp();
    // The planner is made by its class name through the world, as the game's objects are, and
    // Prepare() is then called by hand. The last check makes sure it works on the fixture's world.
    m_spLabor = yarvo::DynamicCast<cl_AILabor>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_AILabor", nullptr)));
    ASSERT_NE(m_spLabor, nullptr);
    m_spLabor->Prepare();
    ASSERT_EQ(m_spLabor->GetOrvelWorld(), m_spWorld.Get());
  }
  void TearDown() override {
    // The reference is dropped before the base class takes the world down, so the planner is not
    // held beyond the world it points to.
    m_spLabor = nullptr;
    WorkshopFixture::TearDown();
  }
  // Makes a market of the given class and ties it to the town. The child link and the settlement
  // are set before GameStart(), so the market starts with its town known. A failed creation is
  // recorded as a test failure and returns null, which callers check themselves.
  cl_Market* AddMarket(cl_Settlement& town, char const* cls = "cl_Market") {
    kernel::cl_PropertyHolder properties;
    properties.SetValueString("Name", "Market");
    auto* market = yarvo::DynamicCast<cl_Market>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject(cls, &properties)));
    EXPECT_NE(market, nullptr);
    if (!market) return nullptr;
    town.AddChild(*market);
    market->SetSettlement(&town);
    market->GameStart();
    return market;
  }
  // ChangeMoney takes a difference, so the current amount is subtracted first: from 5000 to 100 it
  // passes -4900. The ASSERT leaves only this helper; a failure is recorded, but the calling test
  // runs on.
  static void SetMoney(cl_Dynasty& dynasty, float money) {
    dynasty.ChangeMoney(money - dynasty.GetMoney(), "Test", true);
    ASSERT_FLOAT_EQ(dynasty.GetMoney(), money);
  }
  // Sets a computer-player switch as a player does: the building command with code 9.
  static void Switch(cl_Building& building, int index, int value) {
    cl_SmartPointer<cl_BuildingCommand> order = new cl_BuildingCommand();
    order->SetTarget(building.GetID());
    order->m_Code = static_cast<char>(cl_BuildingCommand::EN_CODE_AI_SETTING);
    // The index sits above the low byte and the value in the low byte, so index 14 with value 5
    // gives 14 x 256 + 5 = 3589. A value above 255 would spill into the index.
    order->m_Param = static_cast<uint32_t>(index << 8 | value);
    // The command is handed straight to the building. The question of whether a player may give it
    // is asked by MayPlayerActFor, which has its own test below.
    building.ProcessCommand(*order);
  }

  cl_SmartPointer<cl_AILabor> m_spLabor;
};

// ---- rules that are plain numbers

TEST(LaborRules, TheTrendOfAPriceHistoryFollowsTheAnglesOfItsHalves) {
  // In the cases with noted numbers, d is the sum of the later half less the sum of the earlier
  // half, and the scale is the spread times half the count. For the first, d = 1.9 - 2.3 = -0.4
  // and the scale is 0.3 x 2 = 0.6. The ratio of 0.67 lies above tan 30 (0.58), so the trend is 2
  // steps, downwards.
  struct st_Case {
    std::vector<float> history;
    // The sign is the direction and the size the steepness. 1.0 / 2.0 = 0.5 stays below tan 30 and
    // gives 1, while 1.0 / 1.0 passes it and gives 2. An empty history must give 0, not a division
    // by zero.
    int trend;
  } const cases[] = {
      {{1.2f, 1.1f, 1.0f, 0.9f}, -2},  // d = -0.4, scale 0.6: between tan 30 and tan 60
      {{1.0f, 1.0f, 1.0f}, 0},         // no spread, no trend
      {{0.9f, 1.0f, 1.1f, 1.2f}, 2},
      {{0.5f, 0.5f, 0.5f, 1.5f}, 1},  // d = 1.0 against scale 2.0
      {{0.5f, 1.5f}, 2},              // d = 1.0 against scale 1.0
      {{0.5f, 0.7f, 1.5f}, 2},        // the middle value counts half to each side
      {{}, 0},
  };
  for (st_Case const& c : cases) {
    EXPECT_EQ(cl_AILabor::GetTrend(c.history), c.trend) << ::testing::PrintToString(c.history);
  }
}

// Plain static rules that need no world, so this uses TEST and not the fixture. The settings array
// is a local copy whose entries are changed one at a time.
TEST(LaborRules, SellFactorsEscortsAndTheDefaultSettings) {
  t_AISettings settings = {1, 1, 1, 1, 1, 2, 2, 2, 1, 1, 1, 1, 2, 1, 2};
  // Indexed by the price level itself. Levels 0 to 4 rise in steps of a quarter from 0.5 to 1.5,
  // and level 5 has a factor of 0.
  float const factors[] = {0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 0.0f};
  for (int level = 0; level <= 5; ++level) {
    settings[cl_AILabor::AIS_BUYSELL_PRICELEVEL] = static_cast<uint8_t>(level);
    EXPECT_FLOAT_EQ(cl_AILabor::GetSellFactor(settings), factors[level]) << level;
  }
  // The loop left the price level at 5, whose factor is 0. The result of 1 therefore shows that
  // the trading switch is looked at before the level.
  settings[cl_AILabor::AIS_BUYSELL] = 0;
  EXPECT_FLOAT_EQ(cl_AILabor::GetSellFactor(settings), 1.0f) << "without trading the prices stand";

  // Each threshold belongs to the lower step: a load of exactly 1000 still asks for 2 escorts and
  // 1001 asks for 3. The pairs around 500 and 100 pin the same rule.
  struct st_Escort {
    float load;
    int escorts;
  } const escorts[] = {{1001.0f, 3}, {1000.0f, 2}, {501.0f, 2}, {500.0f, 1},
                       {101.0f, 1},  {100.0f, 0},  {0.0f, 0}};
  for (st_Escort const& e : escorts)
    EXPECT_EQ(cl_AILabor::WantedEscorts(e.load), e.escorts) << e.load;
}

// ---- the record

TEST_F(Labor, TheStatisticsRecordRoundTripsAndOlderOrDamagedRecordsLeaveNothingHalfRead) {
  cl_Building* bakery = Owned(kBakery);
  // Saved before the planner has any statistic, so this record ends with a count of zero. The
  // checks below use its length to find where the statistics begin in the longer record.
  std::vector<unsigned char> const base = gamefuzz::SavedBareRecord(*m_spLabor);
  // The first access creates the entry. The reference is read again further down, after
  // GetStatistic(nullptr) has added a second entry, so the container must not move its entries
  // when it grows.
  t_Statistik& statistic = m_spLabor->GetStatistic(bakery);
  statistic.m_PriceIndex = {1.25f, 0.75f, 1.0f};
  // Samples are kept per target as a sum and a count. The two trips to 77 become 8.0 hours over 2
  // trips, and the trip to 12 becomes 1.0 over 1.
  m_spLabor->InsertCartSampleValue(bakery, 77, 3.5f);
  m_spLabor->InsertCartSampleValue(bakery, 77, 4.5f);
  m_spLabor->InsertCartSampleValue(bakery, 12, 1.0f);
  m_spLabor->GetStatistic(nullptr);  // a statistic without a building is kept under 0

  std::vector<unsigned char> const bytes = gamefuzz::SavedBareRecord(*m_spLabor);
  cl_SmartPointer<cl_AILabor> again = new cl_AILabor();
  ASSERT_TRUE(gamefuzz::LoadBareRecord(bytes.data(), bytes.size(), *again));
  // Saving the loaded planner again must give the same bytes. This also catches a field that is
  // written but not read back, or entries written in a different order.
  EXPECT_EQ(gamefuzz::SavedBareRecord(*again), bytes);
  ASSERT_EQ(again->GetStatistics().size(), 2u);
  t_Statistik const& read = again->GetStatistics().at(bakery->GetID());
  EXPECT_EQ(read.m_PriceIndex, statistic.m_PriceIndex);
  EXPECT_EQ(read.m_TravelSamples.at(77), (std::pair<float, int32_t>{8.0f, 2}));
  // Without a target the mean runs over all samples of the building: (3.5 + 4.5 + 1.0) / 3 = 3.0.
  // It weighs by trips, not by targets; the mean of the two targets' means would be (4.0 + 1.0) /
  // 2 = 2.5.
  EXPECT_FLOAT_EQ(again->GetMovingTime(bakery, nullptr, nullptr), 3.0f) << "9 hours over 3 trips";

  // The statistics close the record: their count first (the last word of a record without
  // them), and a record cut short anywhere in them fails whole.
  ASSERT_LT(base.size(), bytes.size());
  // The last four bytes of the bare record are its count, so this offset is where the count stands
  // in the full record too.
  size_t const start = base.size() - 4;
  // Starts with the count missing altogether and moves on three bytes at a time. The step is no
  // multiple of four, so the cuts fall inside values as well as between them.
  for (size_t cut = start; cut < bytes.size(); cut += 3) {
    cl_SmartPointer<cl_AILabor> damaged = new cl_AILabor();
    // The target planner already holds an entry under key 0, a key the record holds too. If a
    // failed load wrote straight into the live statistics, this 9.0 could be lost; finding it
    // afterwards shows that the load replaces all or nothing.
    damaged->GetStatistic(nullptr).m_PriceIndex = {9.0f};
    EXPECT_FALSE(gamefuzz::LoadBareRecord(bytes.data(), cut, *damaged)) << cut;
    EXPECT_EQ(damaged->GetStatistics().at(0).m_PriceIndex, std::vector<float>{9.0f}) << cut;
  }
  // A count that promises more than the bytes hold.
  std::vector<unsigned char> greedy = bytes;
  // The count was 2. With its low byte stored first it now reads 65535, far more entries than the
  // remaining bytes can supply, so the reader has to run out of data and fail.
  greedy[start] = 0xFF;
  greedy[start + 1] = 0xFF;
  cl_SmartPointer<cl_AILabor> greedyLabor = new cl_AILabor();
  EXPECT_FALSE(gamefuzz::LoadBareRecord(greedy.data(), greedy.size(), *greedyLabor));

  // Version 1 kept no statistics: its record is the base alone and starts them empty.
  unsigned const kept = cl_AILabor::m_cs.m_ClassVersion;
  // The class version is static and shared by the whole test program. The load's result is
  // therefore kept in a variable, and the version is put back before anything is checked, so later
  // tests see the normal value.
  cl_AILabor::m_cs.m_ClassVersion = 1;
  cl_SmartPointer<cl_AILabor> old = new cl_AILabor();
  // The length stops before the count word, which is where a version 1 record ends. A reader that
  // looked for statistics anyway would run past the end and fail.
  bool const loaded = gamefuzz::LoadBareRecord(base.data(), start, *old);
  cl_AILabor::m_cs.m_ClassVersion = kept;
  EXPECT_TRUE(loaded);
  EXPECT_TRUE(old->GetStatistics().empty());
}

// ---- new workshops and their value

TEST_F(Labor, AFarmIsWorth30InALevel2TownWithTwoFarmsOfOthersAndNothingWithThree) {
  cl_Settlement* town = NewSettlement({0, 0, 0});
  town->SetCityLevel(static_cast<en_CityLevel>(2));  // the level stands without the town's script
  ASSERT_EQ(town->GetCityLevel(), 2);
  cl_Dynasty* dynasty = NewDynasty();
  // Adds one farm to the town, owned by a fresh dynasty each time, so that none of them belongs to
  // the dynasty being asked about. The owner must be a member before the purchase. An ASSERT in
  // here leaves only the lambda.
  auto othersFarm = [&] {
    cl_Building* farm = Build(kFarm, {0, 0, 0}, {0, 0, 0}, town);
    cl_Sim* owner = Person();
    ASSERT_TRUE(NewDynasty()->AddMember(*owner));
    ASSERT_TRUE(farm->Buy(owner, BM_NOPAY));
  };
  othersFarm();
  othersFarm();
  // Two farms still give 30 and three give 0, so the limit cap + 1 is 2 in this town and the cap
  // itself is 1. The town's level was set to 2 above because the value depends on the town.
  EXPECT_EQ(m_spLabor->GetBuildingValue(dynasty, town, 3), 30) << "n = 2 <= cap + 1";
  othersFarm();
  EXPECT_EQ(m_spLabor->GetBuildingValue(dynasty, town, 3), 0);
  // Types 9 and 22 are not built in the town at all, so both start from 50; the second then loses
  // 5.
  EXPECT_EQ(m_spLabor->GetBuildingValue(dynasty, town, 9), 50) << "nobody has one";
  EXPECT_EQ(m_spLabor->GetBuildingValue(dynasty, town, 22), 45)
      << "a thief's building is worth 5 less";
}

TEST_F(Labor, AComputerDynastyBuysAWorkshopFrom2500MoneyAndBelowSixWorkshops) {
  cl_Settlement* town = NewSettlement({0, 0, 0});
  cl_Building* forSale = Build(kBakery, {0, 0, 0}, {0, 0, 0}, town);
  forSale->SetForSale(true);
  cl_Dynasty* dynasty = NewDynasty();
  dynasty->UseAI(true);
  cl_Sim* member = Person();
  // The dynasty needs a member, and this one lives in the town where the workshop is for sale.
  member->SetSettlement(town);
  ASSERT_TRUE(dynasty->AddMember(*member));
  // The limit is inclusive: 2499 is refused and leaves the building without a dynasty, while 2500
  // is enough. Both sides are tested one coin apart.
  SetMoney(*dynasty, 2499.0f);
  EXPECT_FALSE(m_spLabor->ProcessNewBuilding(dynasty));
  EXPECT_EQ(forSale->GetDynasty(), nullptr);
  SetMoney(*dynasty, 2500.0f);
  EXPECT_TRUE(m_spLabor->ProcessNewBuilding(dynasty));
  EXPECT_EQ(forSale->GetDynasty(), dynasty);
}

// ---- the hourly pass

TEST_F(Labor, AHumanPlayersManagedWorkshopPaysItsAdministrationEveryHour) {
  cl_Building* bakery = Owned(kBakery);
  bakery->SetReady();
  cl_Dynasty* dynasty = bakery->GetDynasty();
  // Turns the dynasty from a computer's into a human player's, which the next line confirms. The
  // hourly charge tested here is for a player who lets the planner manage a workshop.
  dynasty->SetPlayer(true);
  ASSERT_FALSE(dynasty->IsComputer());
  Switch(*bakery, cl_AILabor::AIS_ENABLE, 0);  // bought while the computer ran the dynasty
  SetMoney(*dynasty, 100.0f);
  m_spLabor->PingHour();
  EXPECT_FLOAT_EQ(dynasty->GetMoney(), 100.0f) << "not enabled";
  Switch(*bakery, cl_AILabor::AIS_ENABLE, 1);
  // The charge has a fixed part of 7 x 2 = 14 and a part of 2 x (1 + 4) = 10 for the switched-on
  // services. From 100 that leaves 76.
  m_spLabor->PingHour();
  EXPECT_FLOAT_EQ(dynasty->GetMoney(), 76.0f) << "7 x 2 + 2 x (1 + 4)";
  // With the workers and budget switches off, the part worth 10 falls away and only the 14 remain:
  // 76 - 14 = 62. The management switch itself stays on, or nothing would be charged.
  Switch(*bakery, cl_AILabor::AIS_WORKERS, 0);
  Switch(*bakery, cl_AILabor::AIS_BUDGET, 0);
  m_spLabor->PingHour();
  EXPECT_FLOAT_EQ(dynasty->GetMoney(), 62.0f) << "7 x 2";
}

TEST_F(Labor, AFallingPriceHistoryNeitherHiresNorFiresAndAFlatOneAtParHiresOne) {
  cl_Building* bakery = Owned(kBakery);
  for (int i = 0; i < 3; ++i) Worker(*bakery);
  ASSERT_EQ(bakery->GetPeopleCount(), 3);
  t_AISettings const settings = bakery->GetAISettings();

  // The mean is (1.2 + 1.1 + 1.0 + 0.9) / 4 = 1.05, while the limit for firing works out at 0.65.
  // The history falls, which keeps the planner from hiring, but it stands too high for firing.
  m_spLabor->GetStatistic(bakery).m_PriceIndex = {1.2f, 1.1f, 1.0f, 0.9f};
  m_spLabor->SetHireWish(0);
  m_spLabor->ProcessWorker(bakery, settings);
  EXPECT_EQ(m_spLabor->GetHireWish(), 0);
  EXPECT_EQ(bakery->GetPeopleCount(), 3) << "average 1.05 is above 0.75 + 0.2 - 0.3";

  // ProcessWorker only raises the hire wish here. Looking for people and filling the wish is the
  // work of CheckForWorkers, tested further down.
  m_spLabor->GetStatistic(bakery).m_PriceIndex = {1.0f, 1.0f, 1.0f};
  m_spLabor->ProcessWorker(bakery, settings);
  EXPECT_EQ(m_spLabor->GetHireWish(), 1);

  m_spLabor->SetHireWish(0);
  // The wish is reset first, so the earlier hire does not blur the result. Unlike hiring, firing
  // happens within the call: the workshop drops from 3 people to 2.
  m_spLabor->GetStatistic(bakery).m_PriceIndex = {0.2f, 0.2f, 0.2f};
  m_spLabor->ProcessWorker(bakery, settings);
  EXPECT_EQ(bakery->GetPeopleCount(), 2) << "a flat history far below par fires one";
  // Clearing the history means the same low values cannot fire another worker in the next pass;
  // new prices have to be collected first.
  EXPECT_TRUE(m_spLabor->GetStatistic(bakery).m_PriceIndex.empty())
      << "and starts the history again";

  // A long history keeps its newest values only.
  std::vector<float> longer(25, 1.0f);
  // The oldest value differs from the rest, as a marker. After the call 13 values of 1.0 remain,
  // so the 12 at the front went and the marker with them. Cutting from the other end would leave
  // the 0.5 in place.
  longer.front() = 0.5f;
  m_spLabor->GetStatistic(bakery).m_PriceIndex = longer;
  m_spLabor->ProcessWorker(bakery, settings);
  EXPECT_EQ(m_spLabor->GetStatistic(bakery).m_PriceIndex, std::vector<float>(13, 1.0f));
}

TEST_F(Labor, UpgradesAreRatedByKindAndWorkerWish) {
  cl_Building* bakery = Owned(kBakery);
  cl_Dynasty* dynasty = bakery->GetDynasty();
  playcore::cl_StrategyWeights const& weights = dynasty->GetAIStrategy().Get();
  // The weights are read from the dynasty and not written as numbers, so the expected ratings
  // follow whatever the strategy starts with.
  float const w0 = weights.Get(0), w1 = weights.Get(1), w2 = weights.Get(2);
  // Exactly four slots, so the four different items added at the end of the test fill the stock.
  bakery->GetInventory(INVENTORY_STD)->SetMaxSlotCnt(4);
  // `idle` is the rating with no hire wish and `wished` the one with a wish of 1. Most of these
  // kinds drop to 0 while a worker is wanted; kinds 5 and 99 keep 0.5 either way.
  struct st_Case {
    unsigned kind;
    float idle;
    float wished;
  } const cases[] = {
      {2, w1, 0.0f},    {3, w1, 0.0f},   {4, 10.0f, 0.0f}, {6, 10.0f, 0.0f},
      {7, w0, 0.0f},    {8, w0, 0.0f},   {10, w2, 0.0f},   {14, (w0 + w1) / 2.0f, 0.0f},
      {15, 0.5f, 0.0f}, {5, 0.5f, 0.5f}, {99, 0.5f, 0.5f},
  };
  for (st_Case const& c : cases) {
    m_spLabor->SetHireWish(0);
    EXPECT_FLOAT_EQ(m_spLabor->RateUpgrade(dynasty, bakery, c.kind), c.idle) << c.kind;
    m_spLabor->SetHireWish(1);
    EXPECT_FLOAT_EQ(m_spLabor->RateUpgrade(dynasty, bakery, c.kind), c.wished) << c.kind;
  }
  // More workplaces are worth it once the people nearly fill the places.
  bakery->SetMaxWorkers(3);
  // The hire wish is still 1 from the last round of the loop. With 0 of 3 places taken, more
  // workplaces are worth nothing; with 2 of 3 taken the rating becomes 10.
  EXPECT_FLOAT_EQ(m_spLabor->RateUpgrade(dynasty, bakery, 1), 0.0f);
  Worker(*bakery);
  Worker(*bakery);
  EXPECT_FLOAT_EQ(m_spLabor->RateUpgrade(dynasty, bakery, 1), 10.0f);
  // A full stock wants room more than anything.
  m_spLabor->SetHireWish(0);
  // One piece of each of four items takes four slots, however small the amounts. What counts for
  // the rating is free slots, not free space within them.
  cl_Inventory* stock = bakery->GetInventory(INVENTORY_STD);
  for (int item : {kWheat, kFlour, kBread, kSalt}) stock->AddItems(item, 1, 1.0f);
  ASSERT_EQ(stock->GetFreeSlots(), 0);
  // This 20 is above the 10 that the other ratings reach, so an upgrade that adds room wins while
  // the stock is full.
  EXPECT_FLOAT_EQ(m_spLabor->RateUpgrade(dynasty, bakery, 2), 20.0f);
}

// ---- the building command's switches

TEST_F(Labor, OnlyThePlayerOfTheBuildingsDynastySetsItsSwitches) {
  cl_Building* own = Owned(kBakery);
  cl_Building* other = Owned(kBakery);
  cl_Building* nobodys = Build(kBakery);
  // The player is named by the ID of his dynasty. The check compares it with the dynasty of the
  // command's target.
  int const player = own->GetDynastyId();
  // Returns a counted pointer. Each call below dereferences the temporary, which lives until the
  // end of the full expression, so the command exists for as long as MayPlayerActFor reads it.
  auto order = [](cl_Building* building, char code) {
    cl_SmartPointer<cl_BuildingCommand> command = new cl_BuildingCommand();
    command->SetTarget(building->GetID());
    command->m_Code = code;
    // Packed like the parameter in Switch: index 14, value 5. Only the command's code and target
    // differ between the cases.
    command->m_Param = 14u << 8 | 5u;
    return command;
  };
  char const setting = cl_BuildingCommand::EN_CODE_AI_SETTING;
  EXPECT_TRUE(cl_OrvelCommandServer::MayPlayerActFor(*m_spWorld, player, *order(own, setting)));
  EXPECT_FALSE(cl_OrvelCommandServer::MayPlayerActFor(*m_spWorld, player, *order(other, setting)));
  EXPECT_FALSE(
      cl_OrvelCommandServer::MayPlayerActFor(*m_spWorld, player, *order(nobodys, setting)));
  // The same building refuses a setting from this player but lets him look inside, so the answer
  // depends on the code as well as on the owner.
  EXPECT_TRUE(cl_OrvelCommandServer::MayPlayerActFor(
      *m_spWorld, player, *order(nobodys, cl_BuildingCommand::EN_CODE_VIEW_OPEN)))
      << "looking into a building of nobody stays open to all";
}

// ---- selling

TEST_F(Labor, ASaleGoesOnTwoPiecesAtATimeWhileThePriceKeepsUpWithARisingFactor) {
  cl_Settlement* town = NewSettlement({0, 0, 0});
  cl_Building* bakery = Owned(kBakery);
  bakery->SetSettlement(town);
  auto* market = yarvo::DynamicCast<cl_StepMarket>(AddMarket(*town, "cl_StepMarket"));
  ASSERT_NE(market, nullptr);
  // Flour is made here and used here (state 3); its base price is 9.
  for (int item : {kFlour, kBread}) st_BuildingTestAccess::AddProducible(*bakery, item);
  // Both bits must be set. The planner treats an item the workshop needs itself differently from a
  // pure product, which the last part of this test sells at a price of 1.
  ASSERT_EQ(bakery->GetItemState(kFlour), ITEMSTATE_MATERIAL | ITEMSTATE_PRODUCT);
  cl_Inventory* counter = bakery->GetInventory(INVENTORY_SELL);
  ASSERT_NE(counter, nullptr);
  // Two slots of 40 hold the 20 flour easily. The amount sold is then limited by the price and not
  // by the counter.
  counter->SetSlotCapacity(EN_CAPACITY_COUNT, 40);
  counter->SetMaxSlotCnt(2);
  ASSERT_EQ(counter->AddItems(kFlour, 20, 1.0f), 20);
  float const base = 9.0f;
  struct st_Case {
    std::vector<int> pieces;  // what each piece brings
    int sold;
  };
  // Builds 20 prices in three stretches: pieces 1 to 8 bring `first8`, 9 to 18 bring `next10`, 19
  // and 20 bring `last2`. The stretches end where the factor changes.
  auto pay = [&](int first8, int next10, int last2) {
    std::vector<int> pieces;
    for (int i = 0; i < 20; ++i) pieces.push_back(i < 8 ? first8 : i < 18 ? next10 : last2);
    return pieces;
  };
  int const at = static_cast<int>(base);
  // Each pair is judged by itself. For pieces 9 and 10 the bakery asks 2 x 9 x 1.1 = 19.8: at 9
  // each they bring 18 and the sale stops at 8, at 10 each they bring 20 and it goes on. The last
  // pair must bring 2 x 9 x 1.2 = 21.6: 20 is too little, 22 is enough. In the fourth case the
  // first pair brings 16 against 18, and the dearer pieces behind it are not reached.
  st_Case const cases[] = {
      {pay(at, at, at), 8},           // from 10 pieces on the factor is 1.1
      {pay(at, at + 1, at + 1), 18},  // from 20 on it is 1.2: 10.8 a piece
      {pay(at, at + 1, at + 2), 20},
      {pay(at - 1, at + 5, at + 5), 0},  // the first two already fall short
  };
  for (st_Case const& c : cases) {
    market->m_Piece = c.pieces;
    t_AIItemInfo info;
    float profit = -1.0f;
    ASSERT_TRUE(m_spLabor->_CreateSellList(bakery, bakery, town, 1.0f, &info, profit));
    int sold = 0;
    // The amounts are added up over all entries, so the test does not care whether the sale is
    // noted as one entry or as several.
    for (t_SellEntry const& entry : info.m_SellList) {
      EXPECT_EQ(entry.m_Item, kFlour);
      EXPECT_EQ(entry.m_Inventory, 1) << "from the sales counter";
      sold += entry.m_Count;
    }
    EXPECT_EQ(sold, c.sold) << c.pieces[8] << " " << c.pieces[18];
  }
  // An item the building only makes is sold whole, whatever it brings.
  counter->RemoveAllSlots();
  ASSERT_EQ(counter->AddItems(kBread, 5, 1.0f), 5);
  // A price of 1 is far below what the flour would have needed. It shows that the price test is
  // skipped for an item that is no ingredient here.
  market->m_Piece = std::vector<int>(20, 1);
  t_AIItemInfo info;
  float profit = 0.0f;
  ASSERT_TRUE(m_spLabor->_CreateSellList(bakery, bakery, town, 1.0f, &info, profit));
  ASSERT_EQ(info.m_SellList.size(), 1u);
  EXPECT_EQ(info.m_SellList[0].m_Count, 5);
  // With a null list the call only works out the profit: 5 pieces at 1 each make 5.0.
  ASSERT_TRUE(m_spLabor->_CreateSellList(bakery, bakery, town, 1.0f, nullptr, profit));
  EXPECT_FLOAT_EQ(profit, 5.0f) << "without a list the revenue is the profit";
}

TEST_F(Labor, TheSellTownIsTheMostProfitableAndRadius1KeepsToTheOwnTown) {
  cl_Settlement* home = NewSettlement({0, 0, 0});
  cl_Settlement* away = NewSettlement({20000, 0, 0});
  // The third argument makes this settlement a trading post. Its market pays by far the most, so
  // it would win if it were considered at all.
  cl_Settlement* post = NewSettlement({40000, 0, 0}, true);
  auto* homeMarket = yarvo::DynamicCast<cl_StepMarket>(AddMarket(*home, "cl_StepMarket"));
  auto* awayMarket = yarvo::DynamicCast<cl_StepMarket>(AddMarket(*away, "cl_StepMarket"));
  auto* postMarket = yarvo::DynamicCast<cl_StepMarket>(AddMarket(*post, "cl_StepMarket"));
  ASSERT_TRUE(homeMarket && awayMarket && postMarket);
  homeMarket->m_Piece = std::vector<int>(10, 5);
  awayMarket->m_Piece = std::vector<int>(10, 6);
  postMarket->m_Piece = std::vector<int>(10, 50);  // a trading post is never a sell town
  cl_Building* bakery = Owned(kBakery);
  bakery->SetSettlement(home);
  // The counter's bread has to be a product of the bakery. It is then sold whole, which keeps the
  // profits easy to follow.
  st_BuildingTestAccess::AddProducible(*bakery, kBread);
  cl_Inventory* counter = bakery->GetInventory(INVENTORY_SELL);
  counter->SetSlotCapacity(EN_CAPACITY_COUNT, 40);
  counter->SetMaxSlotCnt(2);
  ASSERT_EQ(counter->AddItems(kBread, 4, 1.0f), 4);

  float profit = 0.0f;
  // Four loaves bring 4 x 5 = 20 at home, 4 x 6 = 24 away and would bring 200 at the post. The
  // best town is returned and its revenue is written to `profit`.
  EXPECT_EQ(m_spLabor->FindSellCity(bakery, bakery, 1.0f, profit), away);
  EXPECT_FLOAT_EQ(profit, 24.0f);
  // Limited to its own town, the bakery takes the 20 although the other town still pays 24.
  Switch(*bakery, cl_AILabor::AIS_BUYSELL_RADIUS, 1);
  EXPECT_EQ(m_spLabor->FindSellCity(bakery, bakery, 1.0f, profit), home);
  EXPECT_FLOAT_EQ(profit, 20.0f);
  // Equal profits keep the first town.
  Switch(*bakery, cl_AILabor::AIS_BUYSELL_RADIUS, 2);
  awayMarket->m_Piece = homeMarket->m_Piece;
  // Both towns now bring 20. A later town must pay strictly more to replace an earlier one, which
  // keeps the choice the same on every run.
  EXPECT_EQ(m_spLabor->FindSellCity(bakery, bakery, 1.0f, profit), home);
  // Nothing to sell: no town.
  counter->RemoveAllSlots();
  EXPECT_EQ(m_spLabor->FindSellCity(bakery, bakery, 1.0f, profit), nullptr);
}

// ---- production and buying

class LaborProduction : public Labor {
 protected:
  // A managed bakery in a town with a market: it makes flour (two wheat) and bread (one flour).
  void SetUp() override {
    // The base class makes the planner first. The order after that matters too: the bakery must
    // have its dynasty before the switch is set, and its stock is emptied before the slots are set
    // to a known 4 x 40.
    Labor::SetUp();
    m_pTown = NewSettlement({0, 0, 0});
    m_pMarket = AddMarket(*m_pTown);
    ASSERT_NE(m_pMarket, nullptr);
    m_pBakery = Owned(kBakery);
    m_pBakery->SetSettlement(m_pTown);
    Switch(*m_pBakery, cl_AILabor::AIS_ENABLE, 1);
    for (int item : {kFlour, kBread}) st_BuildingTestAccess::AddProducible(*m_pBakery, item);
    Stock(*m_pBakery)->RemoveAllSlots();
    Stock(*m_pBakery)->SetMaxSlotCnt(4);
    Stock(*m_pBakery)->SetSlotCapacity(EN_CAPACITY_COUNT, 40);
  }
  // The wanted stock is a property on the inventory itself, named after the item: for bread, item
  // 3, it is "Need_3". The buffer has room for any int after the prefix.
  void Need(int item, int count) {
    char name[32];
    std::snprintf(name, sizeof name, "Need_%d", item);
    Stock(*m_pBakery)->SetValueInt(name, count);
  }
  cl_Settlement* m_pTown = nullptr;
  cl_Market* m_pMarket = nullptr;
  cl_Building* m_pBakery = nullptr;
};

TEST_F(LaborProduction, AStockThreeBelowItsWantedTwelveRates80ElseProfitPerHour) {
  // Eight wheat are enough for the flour, at two wheat each. Without them the list of things to
  // buy first would not be empty.
  Stock(*m_pBakery)->AddItems(kWheat, 8, 1.0f);
  Need(kBread, 12);
  Stock(*m_pBakery)->AddItems(kBread, 9, 1.0f);
  t_ProductionList entry;
  ASSERT_TRUE(m_spLabor->ProductionRating(m_pBakery, kBread, entry));
  // The stock holds 9 of the wanted 12. This shortage rates a flat 80 whatever the bread would
  // earn; only once the want is met does the rating come from the profit.
  EXPECT_FLOAT_EQ(entry.m_fRating, 80.0f);
  EXPECT_EQ(entry.m_ProduceFirst, std::vector<int32_t>{kFlour}) << "flour is lacking and made here";
  EXPECT_TRUE(entry.m_BuyFirst.empty()) << "the wheat for the flour lies in stock";

  // At its wanted stock the bread earns its profit per hour: the market's price for a batch of
  // four less the flour's wheat (half a flour batch) and the wages of 1.5 hours of a 9-hour day.
  Stock(*m_pBakery)->AddItems(kBread, 3, 1.0f);
  ASSERT_TRUE(m_spLabor->ProductionRating(m_pBakery, kBread, entry));
  // The rating counts the time for the ingredient too. One flour is half a flour batch, so half of
  // that batch's time is added to the bread's own.
  float const time =
      cl_OrvelWorld::GetProductionTime(kBread) + 0.5f * cl_OrvelWorld::GetProductionTime(kFlour);
  float const cost = 0.5f * static_cast<float>(m_pMarket->GetPriceBuy(kWheat, 2));
  float const price = static_cast<float>(m_pMarket->GetPriceSell(kBread, 4));
  ASSERT_GE(price, 0.0f);
  // Wages are 100 for a nine-hour day, so 1.5 hours cost 16.67. The rest is divided by the time,
  // but never by less than one hour, which keeps very quick products from getting huge ratings.
  EXPECT_FLOAT_EQ(entry.m_fRating, (price - cost - 100.0f * time / 9.0f) / std::max(time, 1.0f));
}

TEST_F(LaborProduction, AWorkerMakesTheLackingIngredientOfTheBestProductFirst) {
  Stock(*m_pBakery)->AddItems(kWheat, 8, 1.0f);
  Need(kBread, 12);
  // Both start at values that differ from the expected results, so a call that returns true
  // without writing them would be noticed.
  int item = -1;
  int destination = 0;
  // The worker may be null; the call then returns the choice for the workshop without comparing it
  // with what somebody makes at present.
  EXPECT_TRUE(m_spLabor->SearchProduction(m_pBakery, nullptr, item, destination));
  EXPECT_EQ(item, kFlour) << "bread is wanted, and its flour is made here first";
  EXPECT_EQ(destination, -1);
  cl_Sim* baker = Worker(*m_pBakery, kFlour);
  // The result tells whether the worker has to change. Flour is still the best choice, but this
  // worker is on it, so the answer is false.
  EXPECT_FALSE(m_spLabor->SearchProduction(m_pBakery, baker, item, destination))
      << "it makes flour already";

  // Without wheat the flour must be bought first: nothing that can be made now is chosen.
  Stock(*m_pBakery)->RemoveAllSlots();
  EXPECT_TRUE(m_spLabor->SearchProduction(m_pBakery, nullptr, item, destination));
  // True with item 0 is a real answer: make nothing for now. Callers must not read the true result
  // as a promise of a product.
  EXPECT_EQ(item, 0);
  Switch(*m_pBakery, cl_AILabor::AIS_PRODUCE_SELECTION, 0);
  EXPECT_FALSE(m_spLabor->SearchProduction(m_pBakery, nullptr, item, destination))
      << "the player chooses";
}

TEST_F(LaborProduction, TheBuyListCoversTheHorizonAndStaysEmptyWhenTheStockCoversIt) {
  cl_Building* bakery = m_pBakery;
  // More slots than the fixture gives, because the amounts that cover the horizon may not fit into
  // four.
  Stock(*bakery)->SetMaxSlotCnt(8);
  // Three times the mean trip, held between 10 and 32 hours: a mean of 2 hours gives 10, one of 5
  // gives 15, and one of 12 gives 32. The planner buys for this span, so the test has to work out
  // the same one.
  float const hours =
      std::min(std::max(3.0f * m_spLabor->GetMovingTime(bakery, nullptr, nullptr), 10.0f), 32.0f);
  t_ProductionSet plans;
  ASSERT_TRUE(m_spLabor->LayDownProduction(bakery, plans));
  float breadTime = 0.0f;
  // Stays 0 if the plans hold no bread, and the check after the loop then stops the test before
  // the division by this time.
  for (t_ProductionList const& plan : plans) {
    if (plan.m_Item == kBread) breadTime = plan.m_fTime;
  }
  ASSERT_GT(breadTime, 0.0f);
  cl_Recipe list;
  // An item the bakery never uses, put in beforehand. The list must come back empty, which shows
  // that CheckBuyList builds the list anew and does not add to it.
  list.Modify(99, 1, false);
  // Flour, and wheat for more, enough for more than the horizon: nothing to buy.
  int const covering = static_cast<int>(hours / breadTime) * 2 + 4;
  // Flour for about twice the batches that fit the horizon, plus 4: 10 hours at 1 hour a batch
  // give 24. The wheat is doubled because each flour takes two.
  Stock(*bakery)->AddItems(kFlour, covering, 1.0f);
  Stock(*bakery)->AddItems(kWheat, 2 * covering, 1.0f);
  m_spLabor->CheckBuyList(bakery, list, false);
  EXPECT_TRUE(list.IsEmpty()) << ::testing::PrintToString(list.GetRecipeList());

  // An empty stock buys the best plan's ingredients for the whole horizon.
  Stock(*bakery)->RemoveAllSlots();
  m_spLabor->CheckBuyList(bakery, list, false);
  EXPECT_FALSE(list.IsEmpty());
  for (auto const& [item, amount] : list.GetRecipeList()) EXPECT_GT(amount, 0) << item;

  // A plan without any product leaves the list as it was.
  cl_Building* empty = Owned(kTailor);
  // Unlike the 99 above, this entry must survive. With no plan at all the call leaves the caller's
  // list alone and does not empty it.
  cl_Recipe kept;
  kept.Modify(kSalt, 3, false);
  m_spLabor->CheckBuyList(empty, kept, true);
  EXPECT_EQ(kept.Amount(kSalt), 3);
}

TEST_F(LaborProduction, StockMovesBetweenStorageAndCounterToTheWantedCounts) {
  cl_Inventory* storage = Stock(*m_pBakery);
  cl_Inventory* counter = m_pBakery->GetInventory(INVENTORY_SELL);
  ASSERT_NE(counter, nullptr);
  counter->SetSlotCapacity(EN_CAPACITY_COUNT, 40);
  counter->SetMaxSlotCnt(4);
  t_AISettings settings = m_pBakery->GetAISettings();
  // Storage wants 10 bread and holds 2; the counter holds 15 and wants 5.
  Need(kBread, 10);
  // The name is the one Need() builds for bread, set on the counter this time. Storage and counter
  // each have their own wanted count.
  counter->SetValueInt("Need_3", 5);
  storage->AddItems(kBread, 2, 1.0f);
  counter->AddItems(kBread, 15, 1.0f);
  // A price level of 0.5 asks half the base price (3 for bread): the market pays more, so the
  // counter's surplus above its own want goes back to storage afterwards.
  settings[cl_AILabor::AIS_BUYSELL_PRICELEVEL] = 0;
  // Guards the set-up: if the market paid 3 or less, the surplus would have no reason to go back
  // to storage and the counts below would mean something else.
  ASSERT_GT(m_pMarket->GetPriceSell(kBread, 1), 3);
  ASSERT_TRUE(m_spLabor->CheckInventory(m_pBakery, settings));
  // Storage first fills its own want, 2 + 8 = 10, which leaves 7 on the counter. Then the price
  // rule moves the 2 above the counter's want of 5, so storage ends with 12.
  EXPECT_EQ(storage->GetItemCnt(kBread), 12) << "8 of the counter's surplus, then its last 2";
  EXPECT_EQ(counter->GetItemCnt(kBread), 5);

  // The other way: the counter wants 12 and storage holds 20 it does not want.
  storage->RemoveAllSlots();
  counter->RemoveAllSlots();
  Need(kBread, 0);
  counter->SetValueInt("Need_3", 12);
  storage->AddItems(kBread, 20, 1.0f);
  ASSERT_TRUE(m_spLabor->CheckInventory(m_pBakery, settings));
  // The counter takes the 12 it wants. The price level is still the low one, so the other 8 stay
  // in storage, although storage wants none.
  EXPECT_EQ(counter->GetItemCnt(kBread), 12);
  EXPECT_EQ(storage->GetItemCnt(kBread), 8);

  // A price level of 1.5 asks 10: a market paying less sends storage's surplus to the counter.
  settings[cl_AILabor::AIS_BUYSELL_PRICELEVEL] = 4;
  ASSERT_LT(m_pMarket->GetPriceSell(kBread, 1), 10);
  ASSERT_TRUE(m_spLabor->CheckInventory(m_pBakery, settings));
  // The 8 left over in storage follow to the counter, 12 + 8 = 20, above its wanted 12. A wanted
  // count is what an inventory is filled up to first, not a limit on what it may hold.
  EXPECT_EQ(counter->GetItemCnt(kBread), 20);
  EXPECT_EQ(storage->GetItemCnt(kBread), 0);
}

TEST_F(LaborProduction,
       ANewWorkshopAboveLevel1IsFittedOutWithItsUpgradesAndThreeQuartersOfItsWorkers) {
  // The people Fill can hire from. Six are enough for the 3 hires of the first workshop and the 1
  // of the second.
  for (int i = 0; i < 6; ++i) {
    cl_Sim* citizen = Person();
    m_pTown->AddCitizen(citizen);
  }
  cl_Building* bakery = Owned(kBakery2);
  bakery->SetSettlement(m_pTown);
  ASSERT_EQ(bakery->GetLevel(), 2);
  // Fill is tested under the condition that the game time has not moved on from its start. A test
  // that lets time pass before this point would break the set-up.
  ASSERT_EQ(m_spWorld->GetGametime(), m_spWorld->GetStarttime()) << "the world's first hour";
  bakery->SetMaxWorkers(5);
  // The result is the number of people hired. Three quarters of 5 is 3.75, which is rounded down
  // to 3.
  EXPECT_EQ(m_spLabor->Fill(bakery, nullptr), 3) << "three quarters of 5 places";
  EXPECT_EQ(bakery->GetPeopleCount(), 3);
  // The bakery's upgrades are of level 1: all were given, the cellar after the shelf it needs.
  for (int upgrade : {1, 2, 3, 4, 6, 7, 8}) EXPECT_TRUE(bakery->HasUpgrade(upgrade)) << upgrade;
  // A second call hires nobody, so Fill can be repeated without overfilling the workshop. Zero
  // means nothing to do, while -1 below means that the building is not a workshop.
  EXPECT_EQ(m_spLabor->Fill(bakery, nullptr), 0) << "filled already";
  EXPECT_EQ(m_spLabor->Fill(m_pTown->GetFirstBuildingOf(0, 0, -1, -1, false), nullptr), -1)
      << "no workshop";

  // A level-1 workshop gets its first worker only, and no upgrade.
  cl_Building* small = Owned(kBakery);
  small->SetSettlement(m_pTown);
  small->SetMaxWorkers(5);
  EXPECT_EQ(m_spLabor->Fill(small, nullptr), 1);
  EXPECT_FALSE(small->HasUpgrade(1));
}

TEST_F(LaborProduction,
       TheHireGoesToTheFirstCandidateOfTheWantedLevelsWhoseFavourReachesTheThreshold) {
  cl_Dynasty* dynasty = m_pBakery->GetDynasty();
  SetMoney(*dynasty, 5000.0f);  // the handsels
  // A budget of -1 stands for no budget of its own: the bakery then spends the dynasty's money,
  // set just above.
  m_pBakery->SetBudget(-1.0f, true);
  m_pBakery->SetMaxWorkers(5);
  // Level 3 or 4 and a favour of at least 45 are wanted first. The first candidate fails by level,
  // the second by favour, the third and fourth pass, and the fifth is above the levels. The strong
  // favour of the first and last shows that favour does not make up for the level.
  struct st_Candidate {
    int level;
    int favour;
  } const candidates[] = {{1, 60}, {3, 40}, {4, 50}, {3, 50}, {6, 70}};
  std::vector<cl_Sim*> sims;
  for (st_Candidate const& c : candidates) {
    cl_Sim* sim = Person();
    sim->GetCharacterSystem()->SetLevel(c.level);
    sim->GetCharacterSystem()->SetFavor(*dynasty, c.favour);
    m_pTown->AddCitizen(sim);
    sims.push_back(sim);
  }
  // Compares the working place's ID with the bakery's, so someone employed elsewhere does not
  // count as hired.
  auto works = [this](cl_Sim* sim) { return sim->GetWorkingPlaceId() == m_pBakery->GetID(); };
  t_AISettings settings = m_pBakery->GetAISettings();  // levels 3 and 4, favour from 45
  // As many as there are fitting candidates. Each hire takes one off the wish, which therefore
  // ends at 0.
  m_spLabor->SetHireWish(2);
  m_spLabor->CheckForWorkers(m_pBakery, settings);
  EXPECT_FALSE(works(sims[1])) << "favour 40 is below 45";
  EXPECT_TRUE(works(sims[2]));
  EXPECT_TRUE(works(sims[3]));
  EXPECT_FALSE(works(sims[0]));
  EXPECT_EQ(m_spLabor->GetHireWish(), 0);

  // Quality 2 wants levels 5 and 6; favour 2 asks 55.
  settings[cl_AILabor::AIS_WORKERS_QUALITY] = 2;
  // With these settings only the last candidate fits: level 6 and favour 70 against 55. The first
  // still has the wrong level.
  settings[cl_AILabor::AIS_WORKERS_FAVOR] = 2;
  m_spLabor->SetHireWish(1);
  m_spLabor->CheckForWorkers(m_pBakery, settings);
  EXPECT_TRUE(works(sims[4]));
  EXPECT_FALSE(works(sims[0]));

  // No places left: the wish is noted as no room.
  m_pBakery->SetMaxWorkers(m_pBakery->GetPeopleCount());
  m_spLabor->SetHireWish(1);
  m_spLabor->CheckForWorkers(m_pBakery, settings);
  // A full workshop hires nobody, and the reason is kept in a flag of its own, so that a lack of
  // room can be told from a lack of candidates.
  EXPECT_TRUE(m_spLabor->HadNoRoom());
  EXPECT_FALSE(works(sims[0]));
}

TEST_F(LaborProduction, EveryReadyBuildingsPriceIndexGrowsHourlyAndKeepsItsNewestValues) {
  // Must match the cake's row in Labor::Extra.
  constexpr int kCake = 33;  // priced by the market, not fixed
  st_BuildingTestAccess::AddProducible(*m_pBakery, kCake);
  t_ItemInfo const* cake = cl_OrvelWorld::GetItemInfo(kCake);
  // The price index divides by the item's base price and leaves out items of fixed price, so the
  // test is only meaningful if both conditions hold for the cake.
  ASSERT_TRUE(cake && !cake->hasFixedPrice && cake->price > 0.0f);
  int const best = m_spLabor->GetPriceSell(kCake, 1);
  ASSERT_EQ(best, m_pMarket->GetPriceSell(kCake, 1)) << "the one town's market";
  ASSERT_GE(best, 1);
  // -1 stands for no price at all and must not be taken for a price when the best offer is worked
  // out.
  EXPECT_EQ(m_spLabor->GetPriceSell(kCake + 1000, 1), -1) << "an item nobody buys";
  m_spLabor->UpdatePriceIndex(m_pBakery);
  // A reference into the planner's record. It is not fetched again after the loop and still shows
  // the values added there.
  std::vector<float> const& history = m_spLabor->GetStatistic(m_pBakery).m_PriceIndex;
  ASSERT_EQ(history.size(), 1u) << "fixed-price flour and bread do not count";
  EXPECT_FLOAT_EQ(history[0], static_cast<float>(best) / cake->price);
  // This makes 30 values in all. When the 25th arrives the 12 oldest are cut, which leaves 13;
  // five more follow, 13 + 5 = 18.
  for (int hour = 1; hour < 30; ++hour) m_spLabor->UpdatePriceIndex(m_pBakery);
  EXPECT_EQ(history.size(), 18u) << "at 25 values the 12 oldest went";
}

// ---- carts

class LaborCarts : public LaborProduction {
 protected:
  void SetUp() override {
    LaborProduction::SetUp();
    m_pBakery->SetPosition({0, 0, 0});
    m_pCart = nullptr;
    // Carts the bakery already has are marked so that the planner leaves them alone. This must
    // happen before the next purchase, or the test's own cart would be marked too.
    for (int i = 0; i < m_pBakery->GetCartCount(VT_CART); ++i)
      m_pBakery->GetCart(i)->SetValueInt("AINoControl", 1);
    m_pCart = m_pBakery->BuyCart(EN_CT_MIDDLE, false);
    ASSERT_NE(m_pCart, nullptr);
    ASSERT_TRUE(cl_AILabor::CheckCartOwner(m_pCart, m_pBakery));
    // The same position as the bakery, so the planner takes the cart to be at home. The tests move
    // carts by setting positions and do not wait for them to drive.
    m_pCart->SetPosition({0, 0, 0});
    m_pFar = Build(kBakery, {4000, 0, 0}, {0, 0, 0}, m_pTown);
    ASSERT_NE(m_pFar, nullptr);
  }
  static int Status(cl_Cart* cart) { return cl_AILabor::GetCartStatus(cart); }
  // Number of recorded trips to that building, 0 if there are none. It looks with find(), so
  // asking does not add an empty sample.
  int Trips(cl_Building* to) {
    auto const& samples = m_spLabor->GetStatistic(m_pBakery).m_TravelSamples;
    auto const found = samples.find(to->GetID());
    return found == samples.end() ? 0 : found->second.second;
  }
  cl_Cart* m_pCart = nullptr;
  cl_Building* m_pFar = nullptr;
};

TEST_F(LaborCarts, ACartWithoutStatusGoesHomeAndOnlyTripsFromHomeAreTimed) {
  EXPECT_EQ(Status(m_pCart), cl_AILabor::CS_NONE);
  // One step at a time: a cart without status gets the order to go home, and only the next call
  // notices that it is already there. The target is set in the first step.
  EXPECT_TRUE(m_spLabor->ProcessCartStatus(m_pCart, m_pBakery));
  EXPECT_EQ(Status(m_pCart), cl_AILabor::CS_GOING_HOME);
  EXPECT_EQ(m_pCart->GetValueInt(cl_AILabor::AIMoveTarget()), m_pBakery->GetID());
  EXPECT_TRUE(m_spLabor->ProcessCartStatus(m_pCart, m_pBakery))
      << "standing at home it has arrived";
  EXPECT_EQ(Status(m_pCart), cl_AILabor::CS_HOME);
  EXPECT_TRUE(m_spLabor->ProcessCartStatus(m_pCart, m_pBakery));
  EXPECT_FALSE(m_spLabor->MoveCart(m_pCart, m_pBakery, m_pBakery, cl_AILabor::MR_HOME))
      << "it is home already";

  // From home to the far bakery: the start is noted, and the arrival records the trip.
  EXPECT_TRUE(m_spLabor->MoveCart(m_pCart, m_pBakery, m_pFar, cl_AILabor::MR_MARKET));
  EXPECT_EQ(Status(m_pCart), cl_AILabor::CS_GOING_TO_TARGET);
  // A start time of 0 or more marks a trip that will be timed; -1, checked below, marks one that
  // will not.
  EXPECT_GE(m_pCart->GetValueFloat(cl_AILabor::AIMoveStart()), 0.0f);
  EXPECT_TRUE(m_spLabor->ProcessCartStatus(m_pCart, m_pBakery))
      << "away from its target it is sent home";
  EXPECT_EQ(Status(m_pCart), cl_AILabor::CS_GOING_HOME);
  // This puts the cart back at home, with home as its last stop. Without it the next trip would
  // not count as starting there and would not be recorded.
  EXPECT_TRUE(m_spLabor->ProcessCartStatus(m_pCart, m_pBakery));
  ASSERT_TRUE(m_spLabor->MoveCart(m_pCart, m_pBakery, m_pFar, cl_AILabor::MR_MARKET));
  m_pCart->SetPosition({4000, 0, 0});
  EXPECT_TRUE(m_spLabor->ProcessCartStatus(m_pCart, m_pBakery));
  EXPECT_EQ(Status(m_pCart), cl_AILabor::CS_AT_TARGET);
  // Only the second departure ended at the far bakery. The first was broken off, so it must not
  // show up among the samples.
  EXPECT_EQ(Trips(m_pFar), 1);

  // From there to another building: no start at home, no trip recorded.
  cl_Building* other = Build(kBakery, {8000, 0, 0}, {0, 0, 0}, m_pTown);
  ASSERT_TRUE(m_spLabor->MoveCart(m_pCart, m_pBakery, other, cl_AILabor::MR_MARKET));
  // The cart starts from the far bakery and not from home. Its time would say nothing about the
  // way from home, so the trip is left out of the mean.
  EXPECT_FLOAT_EQ(m_pCart->GetValueFloat(cl_AILabor::AIMoveStart()), -1.0f);
  m_pCart->SetPosition({8000, 0, 0});
  EXPECT_TRUE(m_spLabor->ProcessCartStatus(m_pCart, m_pBakery));
  EXPECT_EQ(Status(m_pCart), cl_AILabor::CS_AT_TARGET);
  EXPECT_EQ(Trips(other), 0);
  m_pCart->SetPosition({0, 0, 0});
  // The return value differs from the earlier cases: a cart that counted as arrived but has lost
  // its target gives false, although it is sent home just the same.
  EXPECT_FALSE(m_spLabor->ProcessCartStatus(m_pCart, m_pBakery))
      << "its target is out of reach: home again";
  EXPECT_EQ(Status(m_pCart), cl_AILabor::CS_GOING_HOME);
}

TEST_F(LaborCarts, TravelTimesAreTheMeanOfTripsElseAnEstimateFromDistanceAndSpeed) {
  // Without a workshop there is nothing to measure from and the answer is a fixed 8 hours. The
  // estimate that follows comes to 4800 / 320 = 15 seconds, 0.25 hours of game time, plus the half
  // hour: 0.75.
  EXPECT_FLOAT_EQ(m_spLabor->GetMovingTime(nullptr, m_pCart, m_pFar), 8.0f);
  // 4000 units at 320 a second: 4000 x 1.2 / 320 / 1440 x 24 + 0.5 hours.
  EXPECT_FLOAT_EQ(m_spLabor->GetMovingTime(m_pBakery, nullptr, m_pFar),
                  4000.0f * 1.2f / 320.0f / 1440.0f * 24.0f + 0.5f);
  // With a cart its own speed takes the place of 320. It is held to at least 1, so a cart that
  // cannot move does not cause a division by zero.
  float const speed = std::max(m_pCart->GetMoveSpeed(static_cast<en_SimMoveSpeed>(1), -1), 1.0f);
  EXPECT_FLOAT_EQ(m_spLabor->GetMovingTime(m_pBakery, m_pCart, m_pFar),
                  4000.0f * 1.2f / speed / 1440.0f * 24.0f + 0.5f);
  // Once trips are recorded, the estimate is no longer used: (2 + 5) / 2 = 3.5 hours, although the
  // distance alone would give less.
  m_spLabor->InsertCartSampleValue(m_pBakery, m_pFar->GetID(), 2.0f);
  m_spLabor->InsertCartSampleValue(m_pBakery, m_pFar->GetID(), 5.0f);
  EXPECT_FLOAT_EQ(m_spLabor->GetMovingTime(m_pBakery, m_pCart, m_pFar), 3.5f);
  EXPECT_FLOAT_EQ(m_spLabor->GetMovingTime(m_pBakery, nullptr, nullptr), 3.5f)
      << "the mean over all trips";
}

TEST_F(LaborCarts, AWorkshopWithoutEnoughCarryingBuysItsFirstCartOfType1) {
  // A copy. Changes to it below affect only the calls it is passed to, not the bakery's own
  // switches.
  t_AISettings settings = m_pBakery->GetAISettings();
  // The planner's cart carries something, so a workshop that needs nothing has enough.
  int const carts = m_pBakery->GetCartCount(VT_CART);
  m_spLabor->CheckTransportCapacity(m_pBakery, settings);
  EXPECT_EQ(m_pBakery->GetCartCount(VT_CART), carts);
  // Without its one cart it buys another: of type 1 when it has none.
  m_pBakery->SellCart(m_pCart, false);
  // Runs from the last cart to the first, because each sale shortens the list; counting upwards
  // would skip carts.
  for (int i = m_pBakery->GetCartCount(VT_CART) - 1; i >= 0; --i)
    m_pBakery->SellCart(m_pBakery->GetCart(i), false);
  ASSERT_EQ(m_pBakery->GetCartCount(VT_CART), 0);
  SetMoney(*m_pBakery->GetDynasty(), 5000.0f);
  // Read before the purchase, to compare with the price afterwards. The first call, with the cart
  // switch off, must not spend anything either.
  float const money = m_pBakery->GetMoney();
  settings[cl_AILabor::AIS_BUYSELL_CARTS] = 0;
  m_spLabor->CheckTransportCapacity(m_pBakery, settings);
  EXPECT_EQ(m_pBakery->GetCartCount(VT_CART), 0) << "the player buys the carts";
  settings[cl_AILabor::AIS_BUYSELL_CARTS] = 1;
  m_spLabor->CheckTransportCapacity(m_pBakery, settings);
  ASSERT_EQ(m_pBakery->GetCartCount(VT_CART), 1);
  EXPECT_EQ(m_pBakery->GetCart(0)->GetCartType(), EN_CT_MIDDLE);
  EXPECT_FLOAT_EQ(m_pBakery->GetMoney(),
                  money - static_cast<float>(cl_Cart::GetPriceBuy(EN_CT_MIDDLE)))
      << "paid";
}

TEST_F(LaborCarts, GoodsInTheWayLeaveOnACartBoughtForThemThatIsSoldAgainAtHome) {
  cl_Building* stand = Build(kStand, {0, 0, 3000}, {0, 0, 0}, m_pTown);
  ASSERT_NE(stand, nullptr);
  m_pMarket->AddMarketBuilding(stand);
  // All carts go first, so the one found afterwards can only be the one that GetRidOfThis bought.
  for (int i = m_pBakery->GetCartCount(VT_CART) - 1; i >= 0; --i)
    m_pBakery->SellCart(m_pBakery->GetCart(i), false);
  ASSERT_EQ(Stock(*m_pBakery)->AddItems(kBread, 5, 1.0f), 5);
  ASSERT_TRUE(m_spLabor->GetRidOfThis(m_pBakery, kBread, 5));
  ASSERT_EQ(m_pBakery->GetCartCount(VT_CART), 1);
  cl_Cart* cart = m_pBakery->GetCart(0);
  EXPECT_EQ(cart->GetCartType(), EN_CT_MIDDLE);
  // Three separate marks: this one says the cart was bought only for this load and may be sold
  // later, the next sends it to the market, and "Flush" makes it sell ingredients as well.
  EXPECT_EQ(cart->GetValueInt("RemoveMyOnMarket"), 1);
  EXPECT_EQ(cart->GetValueInt("MoveToMarket"), 1);
  EXPECT_EQ(cart->GetValueInt("Flush"), 1) << "the whole load is sold at the market";
  EXPECT_EQ(cart->GetInventory(INVENTORY_STD)->GetItemCnt(kBread), 5);
  EXPECT_EQ(Stock(*m_pBakery)->GetItemCnt(kBread), 0);
  // The market itself is not the target: the cart drives to one of its buildings. The stand must
  // have been added to the market before.
  EXPECT_EQ(cart->GetValueInt(cl_AILabor::AIMoveTarget()), stand->GetID());
  EXPECT_EQ(Status(cart), cl_AILabor::CS_GOING_TO_TARGET);

  // Back home and idle, the cart is sold again.
  cart->RemoveProperty("MoveToMarket");
  // The trip is not played out; its end is set by hand: at home, empty, no market errand left. The
  // mark from the purchase is still on the cart, and ProcessCarts sells it for that. The pointer
  // is not used after that call.
  cl_AILabor::SetCartStatus(cart, cl_AILabor::CS_HOME);
  cart->GetInventory(INVENTORY_STD)->RemoveAllSlots();
  t_AIItemInfo info;
  m_spLabor->ProcessCarts(m_pBakery, info);
  EXPECT_EQ(m_pBakery->GetCartCount(VT_CART), 0);
}

TEST_F(LaborCarts, AFullStockFirstBuysRoomThenStopsWithoutTradingTrips) {
  cl_Inventory* stock = Stock(*m_pBakery);
  ASSERT_EQ(stock->GetMaxSlotCnt(), 4);
  EXPECT_TRUE(m_spLabor->NeedMoreInventorySpace(m_pBakery)) << "a free slot";
  for (int item : {kWheat, kSalt, kFlour, kBread}) stock->AddItems(item, 1, 1.0f);
  ASSERT_EQ(stock->GetFreeSlots(), 0);
  SetMoney(*m_pBakery->GetDynasty(), 5000.0f);
  // Counts the owned ones among the upgrades 6, 7 and 8, so the test need not know which of them
  // the planner buys first.
  auto storageUpgrades = [this] {
    int owned = 0;
    for (int upgrade : {6, 7, 8}) owned += m_pBakery->HasUpgrade(upgrade) ? 1 : 0;
    return owned;
  };
  int const before = storageUpgrades();
  ASSERT_LT(before, 3);
  // True means that production may go on. Here the call had to buy an upgrade to be able to say
  // so.
  EXPECT_TRUE(m_spLabor->NeedMoreInventorySpace(m_pBakery));
  EXPECT_EQ(storageUpgrades(), before + 1) << "a storage upgrade was bought";

  // Without upgrades and without trading trips it goes on producing as it can.
  Switch(*m_pBakery, cl_AILabor::AIS_BUDGET_UPGRADES, 0);
  Switch(*m_pBakery, cl_AILabor::AIS_BUYSELL_RADIUS, 0);
  // Sets the slots back to four, whatever the upgrade did to them, so the stock is full again for
  // the next check.
  stock->SetMaxSlotCnt(4);
  int const carts = m_pBakery->GetCartCount(VT_CART);
  // Still true with a full stock and no way to make room: the planner is neither allowed to buy
  // nor to drive, and it does not stop the workshop for that.
  EXPECT_TRUE(m_spLabor->NeedMoreInventorySpace(m_pBakery));
  EXPECT_EQ(m_pBakery->GetCartCount(VT_CART), carts);
  EXPECT_EQ(stock->GetFullItemCnt(), 4) << "nothing was sent away";
  Switch(*m_pBakery, cl_AILabor::AIS_ENABLE, 0);
  EXPECT_TRUE(m_spLabor->NeedMoreInventorySpace(m_pBakery)) << "not managed";
}

TEST_F(LaborCarts, ACartAtHomeLeavesToSellAtHalfItsLoadInWorkingHoursAndWithOnePieceOutsideThem) {
  cl_Building* stand = Build(kStand, {0, 0, 3000}, {0, 0, 0}, m_pTown);
  ASSERT_NE(stand, nullptr);
  m_pMarket->AddMarketBuilding(stand);
  cl_Inventory* load = m_pCart->GetInventory(INVENTORY_STD);
  // Ten slots of 20 hold 200 pieces, so half a load is 100. That is the limit the cases test with
  // 99 and 100.
  load->SetMaxSlotCnt(10);
  load->SetSlotCapacity(EN_CAPACITY_COUNT, 20);
  cl_Inventory* counter = m_pBakery->GetInventory(INVENTORY_SELL);
  counter->SetSlotCapacity(EN_CAPACITY_COUNT, 200);
  counter->SetMaxSlotCnt(1);
  // The two hours used below must be different for the cases to lie on either side of the working
  // day.
  ASSERT_LT(m_pBakery->GetWorkingStart(), m_pBakery->GetWorkingEnd());
  // During working hours the cart waits for half a load; afterwards a single piece is enough, but
  // an empty sell list never sends it.
  struct st_Case {
    int hour;
    int pending;
    bool leaves;
  } const cases[] = {
      {m_pBakery->GetWorkingStart(), 99, false},
      {m_pBakery->GetWorkingStart(), 100, true},
      {m_pBakery->GetWorkingEnd(), 0, false},
      {m_pBakery->GetWorkingEnd(), 1, true},
  };
  for (st_Case const& c : cases) {
    m_spWorld->SetTime(static_cast<en_Season>(0), 1400, c.hour, 0);
    ASSERT_EQ(m_pBakery->IsWorkingTime(-1), c.hour == m_pBakery->GetWorkingStart());
    // Everything the previous case may have changed is put back: goods, position, the selling mark
    // and the status. The market target needs no reset, because the status decides.
    counter->RemoveAllSlots();
    load->RemoveAllSlots();
    m_pCart->SetPosition({0, 0, 0});
    m_pCart->RemoveProperty("SellingGoods");
    cl_AILabor::SetCartStatus(m_pCart, cl_AILabor::CS_HOME);
    t_AIItemInfo info;
    if (c.pending > 0) {
      ASSERT_EQ(counter->AddItems(kBread, c.pending, 1.0f), c.pending);
      // The list is written by hand, so its entry has to match the counter: same item, same
      // amount, and inventory 1 for the sales counter.
      info.m_SellList.push_back({kBread, c.pending, 1});
    }
    m_spLabor->ProcessCarts(m_pBakery, info);
    EXPECT_EQ(Status(m_pCart) == cl_AILabor::CS_GOING_TO_TARGET, c.leaves)
        << c.hour << " " << c.pending;
    EXPECT_EQ(m_pCart->GetValueInt("SellingGoods") == 1, c.leaves) << c.hour << " " << c.pending;
    // A cart that leaves takes the whole amount along, and one that waits loads nothing.
    EXPECT_EQ(load->GetItemCnt(kBread), c.leaves ? c.pending : 0) << "the sell list was loaded";
  }
}

// At a market a cart sells everything but the bakery's pure ingredients, then buys what the buy
// list asks for, the item the bakery holds least of first, and counts off what it bought.
TEST_F(LaborCarts, AtTheMarketACartSellsAllButPureIngredientsThenBuysTheLeastStockedFirst) {
  cl_Building* stand = Build(kStand, {0, 0, 3000}, {0, 0, 0}, m_pTown);
  ASSERT_NE(stand, nullptr);
  m_pMarket->AddMarketBuilding(stand);
  SetMoney(*m_pBakery->GetDynasty(), 5000.0f);
  cl_Inventory* market = m_pMarket->GetInventory(INVENTORY_STD);
  ASSERT_NE(market, nullptr);
  ASSERT_EQ(market->AddItems(kSalt, 10, 1.0f), 10);
  ASSERT_EQ(market->AddItems(kWheat, 10, 1.0f), 10);
  // Taken before the sale, because the market may already hold bread of its own.
  int const breadAtMarket = market->GetItemCnt(kBread);
  cl_Inventory* load = m_pCart->GetInventory(INVENTORY_STD);
  load->SetMaxSlotCnt(6);
  load->SetSlotCapacity(EN_CAPACITY_COUNT, 40);
  ASSERT_EQ(load->AddItems(kBread, 5, 1.0f), 5);
  // The bakery uses wheat but does not make it, so it counts as a pure ingredient and must come
  // back with the cart.
  ASSERT_EQ(load->AddItems(kWheat, 3, 1.0f), 3);
  ASSERT_EQ(Stock(*m_pBakery)->AddItems(kWheat, 6, 1.0f), 6);  // more wheat at home than salt
  // An arrived cart needs all three: the status, the target and a position at it. With the
  // position missing, the planner would find the target out of reach and send the cart home.
  cl_AILabor::SetCartStatus(m_pCart, cl_AILabor::CS_AT_TARGET);
  m_pCart->SetValueInt(cl_AILabor::AIMoveTarget(), stand->GetID());
  m_pCart->SetPosition(stand->GetPosition());
  t_AIItemInfo info;
  info.m_BuyList.Modify(kWheat, 4, false);
  info.m_BuyList.Modify(kSalt, 2, false);

  m_spLabor->ProcessCarts(m_pBakery, info);
  EXPECT_EQ(load->GetItemCnt(kBread), 0) << "the bread is sold";
  EXPECT_EQ(market->GetItemCnt(kBread), breadAtMarket + 5);
  // The 3 pieces it brought and the 4 from the buy list. Selling comes first, so the wheat cannot
  // be sold and then bought again.
  EXPECT_EQ(load->GetItemCnt(kWheat), 3 + 4) << "the wheat it brought stays on the cart";
  EXPECT_EQ(load->GetItemCnt(kSalt), 2);
  // The bought amounts are taken off the list passed in, so a later cart in the same pass would
  // not buy them a second time.
  EXPECT_EQ(info.m_BuyList.Amount(kWheat), 0);
  EXPECT_EQ(info.m_BuyList.Amount(kSalt), 0);
  EXPECT_FALSE(m_pCart->GetProperty("Flush"));

  // A cart told to flush sells its whole load, the ingredients too.
  m_pCart->SetValueInt("Flush", 1);
  cl_AILabor::SetCartStatus(m_pCart, cl_AILabor::CS_AT_TARGET);
  m_pCart->SetValueInt(cl_AILabor::AIMoveTarget(), stand->GetID());
  m_pCart->SetPosition(stand->GetPosition());
  // An empty buy list, so nothing is loaded after the sale and the empty cart shows the flush
  // alone.
  t_AIItemInfo nothing;
  m_spLabor->ProcessCarts(m_pBakery, nothing);
  EXPECT_EQ(load->GetItemCnt(kWheat), 0);
  EXPECT_EQ(load->GetItemCnt(kSalt), 0);
  // The mark is used up by the sale. If it stayed, the cart would sell its ingredients on every
  // later visit.
  EXPECT_FALSE(m_pCart->GetProperty("Flush"));
}

// A workshop short of money sends what it can sell on the carts that are at home, filled with the
// sell list; carts elsewhere stay as they are.
TEST_F(LaborCarts, SellingForceblyFillsTheCartsAtHomeAndSendsThemToAMarket) {
  cl_Building* stand = Build(kStand, {0, 0, 3000}, {0, 0, 0}, m_pTown);
  ASSERT_NE(stand, nullptr);
  m_pMarket->AddMarketBuilding(stand);
  cl_Cart* away = m_pBakery->BuyCart(EN_CT_MIDDLE, false);
  ASSERT_NE(away, nullptr);
  // Both carts get the same room, so only their status can explain why one is loaded and the other
  // is not.
  for (cl_Cart* cart : {m_pCart, away}) {
    cl_Inventory* load = cart->GetInventory(INVENTORY_STD);
    load->SetMaxSlotCnt(4);
    load->SetSlotCapacity(EN_CAPACITY_COUNT, 40);
    cart->SetPosition({0, 0, 0});
  }
  cl_AILabor::SetCartStatus(m_pCart, cl_AILabor::CS_HOME);
  cl_AILabor::SetCartStatus(away, cl_AILabor::CS_AT_TARGET);
  away->SetValueInt(cl_AILabor::AIMoveTarget(), m_pFar->GetID());
  away->SetPosition(m_pFar->GetPosition());

  // Having nothing to sell counts as success and leaves the cart at home; no empty trip is made.
  EXPECT_TRUE(m_spLabor->SellGoodsForcebly(m_pBakery)) << "nothing to sell";
  EXPECT_EQ(Status(m_pCart), cl_AILabor::CS_HOME);

  cl_Inventory* counter = m_pBakery->GetInventory(INVENTORY_SELL);
  counter->SetSlotCapacity(EN_CAPACITY_COUNT, 40);
  ASSERT_EQ(counter->AddItems(kBread, 12, 1.0f), 12);
  EXPECT_TRUE(m_spLabor->SellGoodsForcebly(m_pBakery));
  // Cart and counter together must still hold 12. The test leaves open how much is loaded, but
  // nothing may be lost or doubled.
  EXPECT_EQ(m_pCart->GetInventory(INVENTORY_STD)->GetItemCnt(kBread) + counter->GetItemCnt(kBread),
            12);
  EXPECT_GT(m_pCart->GetInventory(INVENTORY_STD)->GetItemCnt(kBread), 0)
      << "loaded from the sell list";
  EXPECT_EQ(Status(m_pCart), cl_AILabor::CS_GOING_TO_TARGET);
  EXPECT_EQ(m_pCart->GetValueInt(cl_AILabor::AIMoveTarget()), stand->GetID());
  EXPECT_EQ(m_pCart->GetValueInt("SellingGoods"), 1);
  // The second cart stands at the far bakery. It is neither loaded from a distance nor given a new
  // target.
  EXPECT_EQ(away->GetInventory(INVENTORY_STD)->GetItemCnt(kBread), 0);
  EXPECT_EQ(Status(away), cl_AILabor::CS_AT_TARGET);
}

TEST_F(LaborCarts, APausedDriverLeavesTheBuildingsAlone) {
  {
    // Works for as long as it exists, so the inner block limits it to GameStart().
    worldprepare_testing::cl_NoWorldPreparer const noSetUp;
    m_spWorld->GameStart();
  }
  auto* driver = yarvo::DynamicCast<cl_AI>(m_spWorld->GetAI());
  ASSERT_NE(driver, nullptr);
  // The world's own planner is used here and not the fixture's, together with the world's own
  // driver, whose pause is being tested.
  cl_AILabor* labor = m_spWorld->GetAILabor();
  ASSERT_NE(labor, nullptr);
  labor->Prepare();
  // The status is the sign to watch: the planner's first act with such a cart would be to send it
  // home, so an unchanged status shows that the pass did nothing.
  ASSERT_EQ(Status(m_pCart), cl_AILabor::CS_NONE);
  driver->TogglePause();
  ASSERT_TRUE(driver->IsPaused());
  t_AIItemInfo info;
  labor->CheckProduction(m_pBakery, info);
  EXPECT_EQ(Status(m_pCart), cl_AILabor::CS_NONE) << "paused";
  driver->TogglePause();
  labor->CheckProduction(m_pBakery, info);
  EXPECT_EQ(Status(m_pCart), cl_AILabor::CS_GOING_HOME)
      << "a cart without status is sent home first";
}

// ---- the plan trees of a workshop and its ships, and where an ingredient is fetched

// The game's plan "Special.lua" of a workshop's tree: it hands its worker the production it was
// told to, as a plan of the workshop's own would.
class cl_AIPlan_Special : public playcore::cl_AIPlan {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_AIPlan_Special"; }
  char const* NameOfBaseClass() const override { return "cl_AIPlan"; }
  float GetWeight(playcore::cl_AIPlanExecute& /*record*/) override { return 1.0f; }
  // Leaves its order as properties on the worker, where SearchProduction picks it up. Each is
  // written only if it is not 0, so a test can leave out the destination. The properties are set
  // even when the plan then reports failure, and without a worker it fails at once.
  bool Execute(playcore::cl_AIPlanExecute& record) override {
    auto* sim =
        yarvo::DynamicCast<cl_Sim>(record.GetScriptContext()->GetDataHolder()->GetAlias("SIM"));
    if (!sim) return false;
    if (ms_Item != 0) sim->SetValueInt("SpecialMeasureId", ms_Item);
    if (ms_Destination != 0) sim->SetValueInt("SpecialMeasureDestination", ms_Destination);
    return ms_Succeed;
  }
  // Static, because the tree makes the plan object itself and the test has no pointer to it. SetUp
  // resets all three, or one test's order would carry over to the next.
  static inline int ms_Item = 0;
  static inline int ms_Destination = 0;
  static inline bool ms_Succeed = true;
};
// The registration lets the tree make this class by its name when it finds "Special.lua".
YARVO_IMPLEMENT_CLASS(cl_AIPlan_Special, playcore::cl_AIPlan, 0)

// The game's plan "Sail.lua" of a workshop's ship tree: it notes whom it ran for.
class cl_AIPlan_Sail : public playcore::cl_AIPlan {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_AIPlan_Sail"; }
  char const* NameOfBaseClass() const override { return "cl_AIPlan"; }
  float GetWeight(playcore::cl_AIPlanExecute& /*record*/) override { return 1.0f; }
  bool Execute(playcore::cl_AIPlanExecute& record) override {
    playcore::cl_ScriptRunContext* context = record.GetScriptContext();
    playcore::cl_AliasDataHolder* holder = context->GetDataHolder();
    // Keeps the ship and the dynasty the plan was given by name and the object its script context
    // belongs to, so the test can check all three for each run.
    ms_Runs.push_back(
        {holder->GetAlias("SHIP"), holder->GetAlias("dynasty"), context->GetObject()});
    return true;
  }
  // Plain pointers for comparison only. They are cleared in SetUp and must not be followed after
  // the world of their test has gone.
  struct st_Run {
    kernel::cl_Serializeable* m_pShip;
    kernel::cl_Serializeable* m_pDynasty;
    kernel::cl_Serializeable* m_pOwner;
  };
  static inline std::vector<st_Run> ms_Runs;
};
YARVO_IMPLEMENT_CLASS(cl_AIPlan_Sail, playcore::cl_AIPlan, 0)

class LaborPlans : public LaborCarts {
 protected:
  // The carters' working day of ten hours: a trip's hour costs 10.
  std::string Extra() const override {
    // Adds to the rows of Labor and does not replace them, since the carts' tests need those
    // prototypes and items as well.
    return Labor::Extra() + "INSERT INTO Professions VALUES (20, 0, 10, 6, 2);\n";
  }
  void SetUp() override {
    LaborCarts::SetUp();
    cl_AIPlan_Special::ms_Item = 0;
    cl_AIPlan_Special::ms_Destination = 0;
    cl_AIPlan_Special::ms_Succeed = true;
    cl_AIPlan_Sail::ms_Runs.clear();
  }
  // The plan trees of the workshop types, then the world's driver that builds them.
  void StartWithTrees() {
    // The folder chooses the tree: one named after the workshop's type, and one with "_Ship" added
    // for its ships. The files must be there before GameStart(), because the driver builds its
    // trees then. They only need a weight; the work is done by the registered classes.
    for (char const* path : {"bakery/Special.lua", "fishinghut_Ship/Sail.lua"}) {
      std::filesystem::path const file = m_Root / "data" / "scripts" / "ai" / path;
      std::filesystem::create_directories(file.parent_path());
      std::ofstream(file) << "function Weight() return 1 end\n";
    }
    worldprepare_testing::cl_NoWorldPreparer const noSetUp;
    m_spWorld->GameStart();
    ASSERT_NE(m_spWorld->GetAI(), nullptr);
  }
  // A workshop of the town making flour, owned by the dynasty (a new one when none is given)
  // and holding `flour` on its counter.
  cl_Building* FlourMill(cl_Dynasty* dynasty, int flour) {
    // Every mill stands at the same place, so distance cannot tell them apart; the tests set the
    // travel times through recorded trips.
    cl_Building* mill = Build(kBakery, {1000, 0, 0}, {0, 0, 0}, m_pTown);
    if (!mill) return nullptr;
    mill->SetSettlement(m_pTown);
    cl_Sim* owner = Person();
    if (!dynasty) dynasty = NewDynasty();
    // A dynasty that already has members keeps them, and its first one does the buying. Only an
    // empty one gets the new person, since a purchase needs a member to act for it.
    if (dynasty->GetMemberCount() == 0) {
      EXPECT_TRUE(dynasty->AddMember(*owner));
    }
    EXPECT_TRUE(mill->Buy(dynasty->GetMember(0) ? dynasty->GetMember(0) : owner, BM_NOPAY));
    st_BuildingTestAccess::AddProducible(*mill, kFlour);
    cl_Inventory* counter = mill->GetInventory(INVENTORY_SELL);
    EXPECT_NE(counter, nullptr);
    // With an amount of 0 the counter is left as it was built.
    if (counter && flour > 0) {
      counter->SetSlotCapacity(EN_CAPACITY_COUNT, 40);
      EXPECT_EQ(counter->AddItems(kFlour, flour, 1.0f), flour);
    }
    return mill;
  }
  int Target() const { return m_pCart->GetValueInt(cl_AILabor::AIMoveTarget()); }
};

TEST_F(LaborPlans, AWorkshopsTreeMayHandItsWorkerASpecialProduction) {
  StartWithTrees();
  cl_Sim* baker = Worker(*m_pBakery);
  int item = -1;
  int destination = 0;

  // Neither number comes from the ratings: the bakery does not make pretzels here, so this result
  // can only come from the plan.
  cl_AIPlan_Special::ms_Item = kPretzel;
  cl_AIPlan_Special::ms_Destination = 42;
  EXPECT_TRUE(m_spLabor->SearchProduction(m_pBakery, baker, item, destination));
  EXPECT_EQ(item, kPretzel);
  EXPECT_EQ(destination, 42);
  // The order is removed once it is read. Left in place, it would be followed again after the plan
  // had stopped giving it.
  EXPECT_FALSE(baker->GetProperty("SpecialMeasureId")) << "taken once";
  EXPECT_FALSE(baker->GetProperty("SpecialMeasureDestination"));

  // Without a destination it is -1; the same production again is no change.
  cl_AIPlan_Special::ms_Destination = 0;
  EXPECT_TRUE(m_spLabor->SearchProduction(m_pBakery, baker, item, destination));
  EXPECT_EQ(destination, -1);
  // The worker is now on pretzels with no destination, the same as the plan's next order, so the
  // call reports no change. It still clears the order from the worker.
  baker->SetProduceItemID(m_pBakery->GetID(), kPretzel, -1);
  EXPECT_FALSE(m_spLabor->SearchProduction(m_pBakery, baker, item, destination));
  EXPECT_FALSE(baker->GetProperty("SpecialMeasureId"));

  // A chain that fails leaves the choice to the ratings: the wheat's flour first.
  Stock(*m_pBakery)->AddItems(kWheat, 8, 1.0f);
  Need(kBread, 12);
  // The plan still writes its order and then fails. The ratings must decide as if it had written
  // nothing: bread is wanted, so flour comes first.
  cl_AIPlan_Special::ms_Succeed = false;
  EXPECT_TRUE(m_spLabor->SearchProduction(m_pBakery, baker, item, destination));
  EXPECT_EQ(item, kFlour);
  EXPECT_EQ(destination, -1);
  // The failed plan's order was ignored but is still on the worker, so the test removes it by
  // hand.
  baker->RemoveProperty("SpecialMeasureId");
}

TEST_F(LaborPlans, AWorkshopsIdleShipsRunItsShipTree) {
  StartWithTrees();
  cl_Building* hut = Owned(kFishingHut);
  ASSERT_NE(hut, nullptr);
  Switch(*hut, cl_AILabor::AIS_ENABLE, 1);
  cl_Cart* boat = hut->BuyCart(EN_CT_FISHERBOOT, false);
  ASSERT_NE(boat, nullptr);
  ASSERT_TRUE(boat->IsShip());
  t_AIItemInfo info;
  m_spLabor->CheckProduction(hut, info);
  // One idle boat gives exactly one run in a pass.
  ASSERT_EQ(cl_AIPlan_Sail::ms_Runs.size(), 1u);
  EXPECT_EQ(cl_AIPlan_Sail::ms_Runs[0].m_pShip, static_cast<kernel::cl_Serializeable*>(boat));
  // The script context belongs to the ship and not to the workshop, while the dynasty is that of
  // the workshop.
  EXPECT_EQ(cl_AIPlan_Sail::ms_Runs[0].m_pOwner, static_cast<kernel::cl_Serializeable*>(boat));
  EXPECT_EQ(cl_AIPlan_Sail::ms_Runs[0].m_pDynasty,
            static_cast<kernel::cl_Serializeable*>(hut->GetDynasty()));

  // A bakery has no ship tree, and a cart is no ship.
  cl_AIPlan_Sail::ms_Runs.clear();
  // This bakery has a cart and a tree of its own, and neither may lead to a ship plan.
  m_spLabor->CheckProduction(m_pBakery, info);
  EXPECT_TRUE(cl_AIPlan_Sail::ms_Runs.empty());
}

// A cart that came to a market to sell goes on from there to fetch a lacking ingredient where it
// comes cheapest, and no other cart is handled in that pass; short of money it stays.
TEST_F(LaborPlans, ACartThatSoldGoesOnToFetchAnIngredientWhenTheMoneyAllows) {
  constexpr int kCount = 10;
  Switch(*m_pBakery, cl_AILabor::AIS_BUYSELL_RADIUS, 1);
  cl_Building* mill = FlourMill(nullptr, kCount);
  ASSERT_NE(mill, nullptr);
  // A recorded trip of one hour makes the mill cheap to reach, so the travel cost does not stand
  // in the way of the fetch.
  m_spLabor->InsertCartSampleValue(m_pBakery, mill->GetID(), 1.0f);
  cl_Building* stand = Build(kStand, {0, 0, 3000}, {0, 0, 0}, m_pTown);
  ASSERT_NE(stand, nullptr);
  m_pMarket->AddMarketBuilding(stand);
  cl_Cart* second = m_pBakery->BuyCart(EN_CT_MIDDLE, false);
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(m_pBakery->SetBudget(-1.0f, false));  // the dynasty's money is the bakery's
  // Puts a cart at the stand, empty and marked as having come to sell. Both cases start from this,
  // so the first one leaves nothing behind for the second.
  auto atStand = [&](cl_Cart* cart) {
    cart->GetInventory(INVENTORY_STD)->RemoveAllSlots();
    cl_AILabor::SetCartStatus(cart, cl_AILabor::CS_AT_TARGET);
    cart->SetValueInt(cl_AILabor::AIMoveTarget(), stand->GetID());
    cart->SetValueInt("SellingGoods", 1);
    cart->SetPosition(stand->GetPosition());
  };
  struct st_Case {
    char const* m_Name;
    float m_Money;
    bool m_Fetches;
  } const cases[] = {{"below 2000 it stays", 1999.0f, false},
                     {"from 2000 it fetches", 2000.0f, true}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Name);
    SetMoney(*m_pBakery->GetDynasty(), c.m_Money);
    atStand(m_pCart);
    atStand(second);
    t_AIItemInfo info;
    info.m_BuyList.Modify(kFlour, kCount, false);
    m_spLabor->ProcessCarts(m_pBakery, info);
    // The selling mark goes in both cases: the sale is finished whether or not the cart then
    // drives on.
    EXPECT_FALSE(m_pCart->GetProperty("SellingGoods"));
    EXPECT_EQ(Target() == mill->GetID(), c.m_Fetches);
    EXPECT_EQ(Status(m_pCart) == cl_AILabor::CS_GOING_TO_TARGET, c.m_Fetches);
    if (c.m_Fetches) {
      // The mark is still on the second cart, which shows that the pass ended with the first. When
      // no fetch takes place, nothing is claimed about the second cart.
      EXPECT_EQ(second->GetValueInt("SellingGoods"), 1) << "left for the next pass";
    }
  }
}

// Where a cart fetches flour: each source scores its price plus the trip's hours at 10 an hour,
// the lowest wins and a tie goes to the lower ID.
TEST_F(LaborPlans, ACartFetchesFromTheSourceOfLowestPricePlusTravelCost) {
  constexpr int kCount = 10;
  Switch(*m_pBakery, cl_AILabor::AIS_BUYSELL_RADIUS, 1);
  cl_Building* own = FlourMill(m_pBakery->GetDynasty(), kCount);  // price 0
  cl_Building* near = FlourMill(nullptr, kCount);                 // price 90
  cl_Building* twin = FlourMill(nullptr, kCount);                 // the same
  ASSERT_TRUE(own && near && twin);
  // A dynasty pays nothing for its own goods, while a stranger's ten flour cost 90. The scores
  // below rest on these two prices.
  ASSERT_EQ(own->GetAccessPriceTake(kFlour, kCount, m_pBakery->GetDynasty(), INVENTORY_SELL), 0);
  ASSERT_EQ(near->GetAccessPriceTake(kFlour, kCount, m_pBakery->GetDynasty(), INVENTORY_SELL), 90);
  // At 10 an hour the own mill scores 0 + 300, the other two 90 + 10 = 100 each. Free goods can
  // therefore lose to bought ones.
  m_spLabor->InsertCartSampleValue(m_pBakery, own->GetID(), 30.0f);  // 300
  m_spLabor->InsertCartSampleValue(m_pBakery, near->GetID(), 1.0f);  // 90 + 10
  m_spLabor->InsertCartSampleValue(m_pBakery, twin->GetID(), 1.0f);  // 90 + 10

  // The steps build on each other and must run in this order: each change stays in force for the
  // ones after it.
  struct st_Step {
    char const* what;
    std::function<void()> change;
    cl_Building* winner;
  } const steps[] = {
      {"the cheaper trip beats the free goods far off; of two equal the lower ID", [] {}, near},
      {"a source holding less than 0.4 of the amount is passed over",
       [&] {
         float quality = 0.0f;
         // Leaves 3 of 10, below the 4 that 0.4 of the amount asks for. Its score would still be
         // the joint lowest, but it is not considered any more.
         near->GetInventory(INVENTORY_SELL)->RemoveItems(kFlour, 7, quality);
       },
       twin},
      {"the own goods once the trips there are short enough: 30 / 4 hours, 75",
       [&] {
         // Three trips of 0 hours join the one of 30, so the mean falls to 7.5 hours and the score
         // to 75, below the 100 of the twin.
         for (int trip = 0; trip < 3; ++trip)
           m_spLabor->InsertCartSampleValue(m_pBakery, own->GetID(), 0.0f);
       },
       own},
  };
  for (st_Step const& step : steps) {
    step.change();
    // The cart is brought home without a target before each step, so the choice does not depend on
    // where the step before had sent it.
    cl_AILabor::SetCartStatus(m_pCart, cl_AILabor::CS_HOME);
    m_pCart->RemoveProperty(cl_AILabor::AIMoveTarget());
    m_pCart->SetPosition({0, 0, 0});
    ASSERT_TRUE(m_spLabor->CartMoveToMarket(m_pCart, m_pBakery, kFlour, kCount)) << step.what;
    EXPECT_EQ(Target(), step.winner->GetID()) << step.what;
  }
  // An amount of 0 finds no source and sends no cart, although all three mills still have flour.
  EXPECT_FALSE(m_spLabor->CartMoveToMarket(m_pCart, m_pBakery, kFlour, 0));
}

}  // namespace
}  // namespace buildingtest
