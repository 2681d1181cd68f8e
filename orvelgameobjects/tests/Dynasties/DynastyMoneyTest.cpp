// A dynasty's money: bookings by category, the day's settlement of debts, wages and taxes, the
// statistics and capital of the day, and their records.
#include <gtest/gtest.h>

#include <bit>
#include <fstream>
#include <sstream>
#include <cmath>
#include <limits>

#include "HudDouble.h"
#include "ItemTableFixture.h"
#include "OrvelWorldFixture.h"
#include "RecordStream.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/GLImpactHolder.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "services/SyncLogger.h"

namespace worldtest {
namespace {

using huddouble::cl_HudDouble;

// The world's "NobilityTitle" rows the capital reads.
constexpr char const* kTitles =
    "CREATE TABLE NobilityTitle (id INTEGER PRIMARY KEY, price INTEGER, script TEXT);"
    "INSERT INTO NobilityTitle VALUES (2, 333, NULL), (3, 1000, NULL);";

// The data pack's impacts.
std::string ImpactsSql() {
  // Nothing here reports a file that cannot be opened: the stream then stays empty and the
  // function returns an empty string, so a wrong data directory would show up as missing impact
  // rows.
  std::ifstream file(std::string(ORVELII_SOURCE_DATA_DIR) + "/db/Impacts.sql");
  std::stringstream sql;
  sql << file.rdbuf();
  return sql.str();
}

// Base of the money tests: a world whose database holds the title rows, the impacts and whatever
// MoreSql adds, reachable under "\\World", with a HUD double that records the news. Dynasties and
// buildings come from the helpers, so a test starts from a known balance and empty statistics of
// the day.
class DynastyMoneyTest : public OrvelWorldFixture {
 protected:
  void SetUp() override {
    OrvelWorldFixture::SetUp();
    // MoreSql is virtual and is asked from SetUp rather than a constructor, so a derived fixture's
    // tables are already in the database when the rest of the set-up runs.
    MakeDatabase(std::string(kTitles) + ImpactsSql() + MoreSql());
    i_GLImpactHolder::ResetDefaultLookup();
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld, "\\World"));
    m_Hud = cl_HudDouble::Attach(*m_spGame);
  }
  // The impact lookup, the core's node and the sync logger outlive a single test, so they are put
  // back here. The logger is switched off here and not in the test that uses it, because a failed
  // ASSERT leaves that test early. The base tears down last, since the steps before it undo what
  // was built on its world.
  void TearDown() override {
    i_GLImpactHolder::ResetDefaultLookup();
    kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
    m_Hud = nullptr;
    services::cl_SyncLogger::GetInstance()->SetActive(false);
    services::cl_SyncLogger::SetGlobalActive(false);
    OrvelWorldFixture::TearDown();
  }

  // Tables a test adds to the database.
  virtual std::string MoreSql() const { return ""; }
  // The opening balance goes through ChangeMoney like a normal booking, with debt allowed so that
  // a test can start below zero. A player's booking also lands in the day's statistics, which are
  // therefore cleared afterwards; the running total for "Start" stays behind as a property.
  cl_Dynasty* NewDynasty(bool player, float money = 0.0f) {
    auto* dynasty = yarvo::DynamicCast<cl_Dynasty>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Dynasty", nullptr)));
    EXPECT_NE(dynasty, nullptr);
    dynasty->SetPlayer(player);
    dynasty->ChangeMoney(money, "Start", true);
    dynasty->GetThisRoundStats().Clear();
    return dynasty;
  }
  // The building comes back already owned by the dynasty, so a test sets up its accounts without a
  // further link.
  cl_Building* NewBuilding(cl_Dynasty* dynasty) {
    auto* building = yarvo::DynamicCast<cl_Building>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Building", nullptr)));
    EXPECT_NE(building, nullptr);
    dynasty->AddBuilding(*building);
    return building;
  }

  cl_SmartPointer<cl_HudDouble> m_Hud;
};

// A booking leaves up to three traces: the balance, one statistics category (players only) and a
// running total named "GotFor" or "SpendFor" plus the category text as given. A category without
// its own statistic falls back by sign. Spending 100 on "Whatever" from 99 with debt allowed
// leaves -1 and puts -100 under administration costs, while 40 from "OfficeIncome" goes to other
// income.
TEST_F(DynastyMoneyTest, ChangeMoneyBooksByCategoryAndRefusesOverdrafts) {
  struct st_Case {
    char const* what;
    bool player;
    float start, amount;
    char const* category;
    bool allowDebt;
    bool result;
    float money;
    int statIndex;         // -1: no statistics at all
    char const* property;  // the running total that changed, null for none
  } const cases[] = {
      {"zero books nothing", true, 50.0f, 0.0f, "WaresSold", false, true, 50.0f, -1, nullptr},
      {"overdraft refused", true, 99.0f, -100.0f, "WaresBought", false, false, 99.0f, -1, nullptr},
      {"debt allowed", true, 99.0f, -100.0f, "Whatever", true, true, -1.0f,
       EN_BOOK_COST_ADMINISTRATION, "SpendForWhatever"},
      {"unknown income", true, 0.0f, 40.0f, "OfficeIncome", false, true, 40.0f,
       EN_BOOK_INCOME_OTHER, "GotForOfficeIncome"},
      {"names are exact", true, 0.0f, 40.0f, "waressold", false, true, 40.0f, EN_BOOK_INCOME_OTHER,
       "GotForwaressold"},
      {"known category", true, 10.0f, 5.0f, "IncomeEducation", false, true, 15.0f,
       EN_BOOK_INCOME_EDUCATION, "GotForIncomeEducation"},
      {"computer: no statistics", false, 10.0f, -4.0f, "LaborWages", false, true, 6.0f, -1,
       "SpendForLaborWages"},
      {"not finite", true, 10.0f, std::numeric_limits<float>::infinity(), "WaresSold", true, false,
       10.0f, -1, nullptr},
      {"NaN", true, 10.0f, std::nanf(""), "WaresSold", true, false, 10.0f, -1, nullptr},
  };
  for (st_Case const& c : cases) {
    cl_Dynasty* dynasty = NewDynasty(c.player, c.start);
    EXPECT_EQ(dynasty->ChangeMoney(c.amount, c.category, c.allowDebt), c.result) << c.what;
    EXPECT_FLOAT_EQ(dynasty->GetMoney(), c.money) << c.what;
    // Walks through the whole table of categories, so an amount booked in a second or wrong place
    // fails as well as a missing one. Amounts keep their sign: costs are stored negative.
    for (int i = 0; i < EN_BOOK_COUNT; ++i) {
      EXPECT_FLOAT_EQ(dynasty->GetThisRoundStats()[i], i == c.statIndex ? c.amount : 0.0f)
          << c.what << " " << i;
    }
    // The list holds the totals the cases expect and also ones that must stay absent, such as
    // "SpendForWaresBought" after the refused overdraft or "GotForWhatever" for a spending. A
    // refused booking must not even create the property.
    for (char const* name :
         {"GotForWaresSold", "SpendForWaresBought", "GotForWhatever", "SpendForWhatever",
          "GotForOfficeIncome", "GotForwaressold", "GotForIncomeEducation", "SpendForLaborWages"}) {
      float value = 0.0f;
      // This overload reports whether the property exists, which a value of 0 alone could not
      // tell.
      bool const present = dynasty->GetValueFloat(name, value);
      bool const expected = c.property && std::string(c.property) == name;
      EXPECT_EQ(present, expected) << c.what << " " << name;
      if (expected) {
        EXPECT_FLOAT_EQ(value, c.amount) << c.what;
      }
    }
  }
}

// The log carries the new balance, not the amount: 10 + 2.5 gives the bits of 12.5f. Comparing
// bits instead of rounded values makes the smallest difference between two balances visible.
TEST_F(DynastyMoneyTest, EveryChangeLogsTheMoneysBitPattern) {
  cl_Dynasty* dynasty = NewDynasty(false, 10.0f);
  services::cl_SyncLogger* sync = services::cl_SyncLogger::GetInstance();
  services::cl_SyncLogger::SetGlobalActive(true);
  sync->SetActive(true);
  // Read after the dynasty exists and logging is on, so the opening booking does not count towards
  // the one entry expected.
  int const before = sync->GetLastID();
  ASSERT_TRUE(dynasty->ChangeMoney(2.5f, "WaresSold", false));
  ASSERT_EQ(sync->GetLastID(), before + 1);
  int type = 0, value = 0, line = 0;
  char const* file = nullptr;
  ASSERT_TRUE(sync->GetLog(sync->GetLastID(), type, value, file, line));
  EXPECT_EQ(type, 4564);
  EXPECT_EQ(value, std::bit_cast<int>(12.5f));
  // Nothing changed, nothing logged.
  dynasty->ChangeMoney(0.0f, "WaresSold", false);
  // A refusal: 100 is more than the 12.5 at hand and debt is not allowed.
  dynasty->ChangeMoney(-100.0f, "WaresSold", false);
  EXPECT_EQ(sync->GetLastID(), before + 1);
}

// Debt is judged at the day's settlement in two steps: the first day in debt sets the warning and
// sends one piece of news, the second makes the dynasty bankrupt. For a computer dynasty the
// second step is also its death, with a second piece of news.
TEST_F(DynastyMoneyTest, DebtWarnsThenBankruptsAndAComputerDynastyDies) {
  for (bool player : {true, false}) {
    cl_Dynasty* dynasty = NewDynasty(player, -10.4f);
    m_spWorld->SetLocalPlayerDynastyId(dynasty->GetID());
    // Both passes share one HUD double, so its list is emptied to make the counts below belong to
    // this dynasty alone.
    m_Hud->m_Events.clear();
    dynasty->PingDay();
    ASSERT_NE(m_Hud->LastNews(), nullptr);
    EXPECT_EQ(m_Hud->LastNews()->m_pEventReceiver, dynasty);
    EXPECT_EQ(m_Hud->m_Events.size(), 1u);
    EXPECT_TRUE(dynasty->IsDebtWarned());
    EXPECT_FALSE(dynasty->IsBankrupt());
    EXPECT_FLOAT_EQ(dynasty->GetDayStartMoney(), -10.4f);

    dynasty->PingDay();
    EXPECT_EQ(m_Hud->m_Events.size(), player ? 1u : 2u);  // warned once; a computer's death is news
    EXPECT_TRUE(dynasty->IsBankrupt());
    EXPECT_EQ(dynasty->IsDead(), !player);
    // A player's dynasty that pays its debts is solvent again, but stays bankrupt.
    if (player) {
      // -10.4 + 20 leaves 9.6, so the next settlement finds no debt and takes back the warning
      // flag, but not the bankruptcy.
      dynasty->ChangeMoney(20.0f, "IncomeOther", false);
      dynasty->PingDay();
      EXPECT_FALSE(dynasty->IsDebtWarned());
      EXPECT_TRUE(dynasty->IsBankrupt());
    }
  }
}

// A player pays the full 10 even at difficulty 4. A computer dynasty pays all of it at 2, half at
// 3 and nothing at 4. The building's wage account goes back to 0 in all four cases, or unpaid
// wages would be carried into the next day.
TEST_F(DynastyMoneyTest, WagesShrinkWithDifficultyForComputersButAccountsAlwaysReset) {
  struct st_Case {
    bool player;
    int difficulty;
    float paid;
  } const cases[] = {{true, 4, 10.0f}, {false, 2, 10.0f}, {false, 3, 5.0f}, {false, 4, 0.0f}};
  for (st_Case const& c : cases) {
    m_spWorld->SetDifficulty(en_Difficulty(c.difficulty));
    cl_Dynasty* dynasty = NewDynasty(c.player, 100.0f);
    cl_Building* building = NewBuilding(dynasty);
    cl_Building* idle = NewBuilding(dynasty);  // no account: skipped
    building->SetValueFloat("WagesToPay", 10.0f);
    dynasty->PingDay();
    EXPECT_FLOAT_EQ(dynasty->GetMoney(), 100.0f - c.paid) << c.player << " " << c.difficulty;
    EXPECT_FLOAT_EQ(building->GetValueFloat("WagesToPay"), 0.0f);
    float unused = 0.0f;
    // The settlement must not create an account for a building that had none; the two-argument
    // getter tells a missing account from one at 0.
    EXPECT_FALSE(idle->GetValueFloat("WagesToPay", unused));
  }
}

// AddTax gathers what is owed by town id, so the two bookings of 30 for town 7 become 60, and an
// id of 0 is dropped. PayTaxes then takes 20 + 60 = 80 from a balance of 50: taxes are paid even
// if that means debt. The list must be empty afterwards, or the next settlement would charge them
// again.
TEST_F(DynastyMoneyTest, TaxesAreSettledPerTownAndForgotten) {
  cl_Dynasty* dynasty = NewDynasty(true, 50.0f);
  dynasty->AddTax(0, 70);  // no town
  dynasty->AddTax(7, 30);
  dynasty->AddTax(5, 20);
  dynasty->AddTax(7, 30);
  EXPECT_EQ(dynasty->GetTaxes(), (cl_Dynasty::t_Taxes{{5, 20}, {7, 60}}));
  dynasty->PayTaxes();
  EXPECT_FLOAT_EQ(dynasty->GetMoney(), -30.0f);
  EXPECT_FLOAT_EQ(dynasty->GetThisRoundStats()[EN_BOOK_SALES_TAX], -80.0f);
  EXPECT_TRUE(dynasty->GetTaxes().empty());
}

// The settlement moves the day's sales of 25 + 5 = 30 into the last round and the totals and
// empties the current round. A computer dynasty has 0 in all three, as its bookings reach no
// statistics. The capital expectations, by contrast, are the same for both kinds.
TEST_F(DynastyMoneyTest, StatisticsAndCapitalRollOverForPlayersOnly) {
  for (bool player : {true, false}) {
    cl_Dynasty* dynasty = NewDynasty(player, 100.0f);
    dynasty->PostCreateScript();
    dynasty->ChangeMoney(25.0f, "WaresSold", false);
    dynasty->PostCreateScript();  // values the capital again: 125 + the title
    dynasty->ChangeMoney(5.0f, "WaresSold", false);
    dynasty->PingDay();
    t_Capital thisRound, lastRound;
    dynasty->GetCapitalThisRound(thisRound);
    dynasty->GetCapitalLastRound(lastRound);
    float const sold = player ? 30.0f : 0.0f;
    EXPECT_FLOAT_EQ(dynasty->GetLastRoundStats()[EN_BOOK_WARES_SOLD], sold);
    EXPECT_FLOAT_EQ(dynasty->GetTotalStats()[EN_BOOK_WARES_SOLD], sold);
    EXPECT_FLOAT_EQ(dynasty->GetThisRoundStats()[EN_BOOK_WARES_SOLD], 0.0f);
    // The 5 earned after the second valuation is missing although the balance is 130 by now: the
    // settlement hands on the capital last valued instead of valuing it anew.
    EXPECT_EQ(thisRound.GetTotal(), 125 + 333);
    EXPECT_EQ(lastRound.GetTotal(), 125 + 333);
  }
}

// Capital is counted in whole coins with fractions cut, not rounded: 41.9 counts as 41. A new
// dynasty's title is the row priced 333.
TEST_F(DynastyMoneyTest, CapitalCountsCashAndTheTitleHalfAgainUnderImpact362) {
  cl_Dynasty* dynasty = NewDynasty(true, 41.9f);
  dynasty->PostCreateScript();
  t_Capital capital;
  EXPECT_EQ(dynasty->GetCapital(capital), 41 + 333);
  EXPECT_EQ(capital[t_Capital::EN_CASH], 41);
  EXPECT_EQ(capital[t_Capital::EN_TITLE], 333);
  dynasty->GetImpactHolder().AddImpact(cl_GImpact(362, 1.0f, cl_GImpact::EN_TIME_LASTING, 0.0f));
  // Values the holdings again, now with the impact in place, before the capital is read a second
  // time.
  dynasty->PostCreateScript();
  dynasty->GetCapital(capital);
  EXPECT_EQ(capital[t_Capital::EN_TITLE], 499);  // 333 x 1.5 = 499.5, cut
  EXPECT_EQ(dynasty->GetCapital(), 41 + 499);
}

// MoneyToInt cuts towards zero, so -10.9 becomes -10, and holds values beyond the int32_t range at
// its limits; 3.0e9 is above the largest, 2147483647. NaN has no sensible limit and becomes 0. A
// plain cast of such floats is undefined in C++, as is signed overflow in a sum, hence AddMoney's
// limits.
TEST(DynastyMoneyCuts, MoneyBeyondInt32SaturatesInsteadOfOverflowing) {
  struct st_Case {
    float amount;
    int32_t whole;
  } const cases[] = {
      {-10.9f, -10},
      {10.9f, 10},
      {3.0e9f, std::numeric_limits<int32_t>::max()},
      {-3.0e9f, std::numeric_limits<int32_t>::min()},
      {std::numeric_limits<float>::infinity(), std::numeric_limits<int32_t>::max()},
      {std::nanf(""), 0},
  };
  for (st_Case const& c : cases) EXPECT_EQ(MoneyToInt(c.amount), c.whole) << c.amount;
  EXPECT_EQ(AddMoney(std::numeric_limits<int32_t>::max(), 1), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(AddMoney(std::numeric_limits<int32_t>::min(), -1), std::numeric_limits<int32_t>::min());
}

// Each category gets its index plus one as value, so a loaded number tells which place it was
// written for: 5 belongs to index 4, 26 to index 25, 34 to index 33. Adding a category changes the
// record's size and needs a new version, or older records would be read shifted.
TEST(DynastyStatisticsRecord, OlderVersionsKeepTheCategoriesTheyDidNotHave) {
  st_DynastyStatistics written;
  for (int i = 0; i < EN_BOOK_COUNT; ++i) written[i] = static_cast<float>(i + 1);
  recordtest::t_Bytes const all =
      recordtest::Written([&](kernel::cl_SerializeStream& s) { written.Save(s); });
  ASSERT_EQ(all.size(), 34u * 4u);
  // A record of each version holds only its own categories, in index order.
  struct st_Case {
    unsigned version;
    bool hasBuild, hasAdmin, hasSea;
  } const cases[] = {{12, false, false, false},
                     {13, true, false, false},
                     {14, true, true, false},
                     {20, true, true, true}};
  for (st_Case const& c : cases) {
    st_DynastyStatistics source = written;
    if (!c.hasBuild) source[EN_BOOK_BUILDING_BUILD] = -1.0f;
    recordtest::t_Bytes bytes;
    // Save writes the current layout, so the older records are put together by hand: skip the
    // categories the version lacks and append the rest as four bytes each, lowest byte first.
    for (int i = 0; i < EN_BOOK_COUNT; ++i) {
      bool const stored =
          (i != EN_BOOK_BUILDING_BUILD || c.hasBuild) &&
          ((i < EN_BOOK_COST_ADMINISTRATION || i > EN_BOOK_INCOME_OTHER) || c.hasAdmin) &&
          (i < EN_BOOK_WARES_SEA_SOLD || c.hasSea);
      if (!stored) continue;
      uint32_t const bits = std::bit_cast<uint32_t>(written[i]);
      for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<unsigned char>(bits >> (8 * b)));
    }
    // Starts fresh, so a category the record does not hold is expected to remain 0 after loading.
    st_DynastyStatistics loaded;
    ASSERT_TRUE(recordtest::ReadFrom(bytes, [&](kernel::cl_SerializeStream& s) {
      loaded.Load(s, c.version);
      // Load must use up the record exactly. Reading too little would leave bytes behind that a
      // following field of a larger record would then take for its own.
      return s.BytesLeft() == 0;
    })) << c.version;
    EXPECT_FLOAT_EQ(loaded[EN_BOOK_BUILDING_BUILD], c.hasBuild ? 5.0f : 0.0f) << c.version;
    EXPECT_FLOAT_EQ(loaded[EN_BOOK_COST_ADMINISTRATION], c.hasAdmin ? 26.0f : 0.0f) << c.version;
    EXPECT_FLOAT_EQ(loaded[EN_BOOK_WARES_SEA_BOUGHT], c.hasSea ? 34.0f : 0.0f) << c.version;
    // Index 24 lies behind the building category and directly before the administration group. In
    // version 12 it is the 24th value of the record instead of the 25th, so it comes out as 25
    // only if Load skips the missing category without shifting the rest.
    EXPECT_FLOAT_EQ(loaded[EN_BOOK_PUNISHMENT], 25.0f) << c.version;
  }
}

}  // namespace
}  // namespace worldtest

namespace worldtest {
namespace {

// A dynasty's holdings over the item table: one item, the title rows, the data pack's impacts.
class DynastyCapitalTest : public ItemTableFixture {
 protected:
  static constexpr int kGrain = 1;
  void SetUp() override {
    ItemTableFixture::SetUp();
    st_ItemRow grain;
    grain.id = kGrain;
    grain.name = "Grain";
    // The fraction matters: three, two and one pieces are worth 22.2, 14.8 and 7.4, which gives 43
    // if each stock is cut but 44 if only the sum is.
    grain.fixedprice = 7.4f;
    Load({grain}, UpgradesSql({}) + kTitles);
  }
  template <class T>
  T* Make(char const* className) {
    // Nothing is checked here, so the callers test the result for null before using it.
    return yarvo::DynamicCast<T>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject(className, nullptr)));
  }
};

// Builds one holding of nearly every kind, values them once through PostCreateScript and compares
// each entry before the total. The cart is not handed to the dynasty: it counts because it stands
// among the people of one of its buildings.
TEST_F(DynastyCapitalTest, CapitalAddsEveryHoldingCutToWholeTaler) {
  auto* dynasty = Make<cl_Dynasty>("cl_Dynasty");
  ASSERT_NE(dynasty, nullptr);
  dynasty->ChangeMoney(100.7f, "Start", false);

  auto* workshop = Make<cl_Building>("cl_Building");
  auto* budgeted = Make<cl_Building>("cl_Building");
  auto* cart = Make<cl_Cart>("cl_Cart");
  ASSERT_TRUE(workshop && budgeted && cart);
  dynasty->AddBuilding(*workshop);
  dynasty->AddBuilding(*budgeted);
  // A second stock besides the building's standard one, so the goods entry must cover both.
  cl_SmartPointer<cl_Inventory> shelf = new cl_Inventory();
  workshop->AddInventory(shelf, INVENTORY_SELL);
  workshop->GetInventory(INVENTORY_STD)->AddItems(kGrain, 3, 0.0f);
  shelf->AddItems(kGrain, 2, 0.0f);
  // The building takes its money without the dynasty paying it.
  ASSERT_TRUE(budgeted->SetBudget(55.9f, false));
  // A cart stationed at the building, among its people.
  ASSERT_NE(budgeted->GetPeopleNode(), nullptr);
  budgeted->GetPeopleNode()->AddLink(*cart);
  cart->SetCartType(1);
  cart->GetInventory(INVENTORY_STD)->AddItems(kGrain, 1, 0.0f);

  dynasty->PostCreateScript();
  t_Capital capital;
  int const total = dynasty->GetCapital(capital);
  // Dynasty cash and building budget are cut separately: 100.7 and 55.9 give 155, where cutting
  // their sum of 156.6 would give 156.
  EXPECT_EQ(capital[t_Capital::EN_CASH], 100 + 55);
  EXPECT_EQ(capital[t_Capital::EN_BUILDINGS], 2 * 1500);  // no records: 1500 at full hit points
  EXPECT_EQ(capital[t_Capital::EN_GOODS], 22 + 14 + 7);   // 3 x 7.4, 2 x 7.4, 1 x 7.4, each cut
  EXPECT_EQ(capital[t_Capital::EN_UPGRADES], 0);
  EXPECT_EQ(capital[t_Capital::EN_CARTS], 375);  // (1 + 1) x 250 x 0.75
  EXPECT_EQ(capital[t_Capital::EN_CREDITS], 0);
  EXPECT_EQ(capital[t_Capital::EN_TITLE], 333);
  EXPECT_EQ(total, 155 + 3000 + 43 + 375 + 333);
  t_Capital history;
  // No day has been settled yet, and still both rounds hold the total: the first valuation fills
  // the last round too.
  EXPECT_EQ(dynasty->GetCapitalThisRound(history), total);
  EXPECT_EQ(dynasty->GetCapitalLastRound(history), total);
}

}  // namespace
}  // namespace worldtest

namespace worldtest {
namespace {

// Two offices of a town of the default level: a judge (office type 6, whose holder shares in the
// town's sales tax) and a mayor.
std::string MoneyOfficesSql() {
  // The level is taken from the enum and spliced into both rows, so the offices keep matching a
  // default town if the enum's numbers change.
  std::string const level = std::to_string(static_cast<int>(EN_CITYLEVEL_KONTOR));
  return "CREATE TABLE Offices (id INTEGER PRIMARY KEY, officetype INTEGER, title TEXT, script "
         "TEXT, level INTEGER,"
         " income INTEGER, voters TEXT, settlementlevel INTEGER);"
         "INSERT INTO Offices VALUES (1, 3, 'Mayor', '', 1, 90, '', " +
         level +
         ");"
         "INSERT INTO Offices VALUES (2, 6, 'Judge', '', 0, 40, '', " +
         level + ");";
}

// Adds offices to the money tests. Town makes a settlement with or without an office tree, and
// OfficeHolder puts a new member of a dynasty into one of its offices. Level 0, index 0 is the
// judge; level 1, index 0 is the mayor.
class DynastyOfficeTest : public DynastyMoneyTest {
 protected:
  std::string MoreSql() const override { return MoneyOfficesSql(); }
  void SetUp() override {
    DynastyMoneyTest::SetUp();
    // Made directly by the registrar and not by the world's CreateNewObject, so its name and id
    // are assigned here before it joins the world.
    m_spTerrain = yarvo::DynamicCast<playcore::cl_SimObject>(
        yarvo::cl_ClassRegistrar::CreateObject("cl_Terrain"));
    ASSERT_NE(m_spTerrain, nullptr);
    m_spTerrain->SetName("Terrain");
    m_spTerrain->SetID(m_spWorld->GetNextObjectID());
    m_spWorld->AddChild(*m_spTerrain);
  }
  // A town with its office tree (tree: false, none).
  cl_Settlement* Town(bool tree) {
    auto* town = yarvo::DynamicCast<cl_Settlement>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Settlement", nullptr)));
    EXPECT_NE(town, nullptr);
    if (!town || !tree) return town;
    kernel::cl_PropertyHolder properties;
    // The tree learns its town's id from the creation properties; SetOfficeTree then makes the
    // link in the other direction, through which the tests reach the offices.
    properties.SetValueInt("Settlement", town->GetID());
    town->SetOfficeTree(yarvo::DynamicCast<cl_OfficeTree>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_OfficeTree", &properties))));
    EXPECT_NE(town->GetOfficeTree(), nullptr);
    return town;
  }
  // A member of the dynasty holding the office at level and index of the town's tree.
  cl_Sim* OfficeHolder(cl_Dynasty* dynasty, cl_Settlement* town, unsigned level, unsigned index) {
    auto* sim = yarvo::DynamicCast<cl_Sim>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Sim", nullptr)));
    EXPECT_NE(sim, nullptr);
    EXPECT_TRUE(dynasty->AddMember(*sim));
    // The settlement is set before the office, because a dynasty finds its members' offices
    // through the town they belong to.
    sim->SetSettlement(town);
    cl_Office* office = town->GetOfficeTree()->GetOffice(level, index);
    EXPECT_NE(office, nullptr);
    sim->SetOffice(office, false);
    return sim;
  }
  cl_SmartPointer<playcore::cl_SimObject> m_spTerrain;
};

// The holder of office type 6 gets 3 percent of the tax paid to his town: 3 of 100. The share
// comes out of the tax, so the trader pays 100 + 50 and keeps 350. It is booked as other income,
// apart from the office's own daily income.
TEST_F(DynastyOfficeTest, TheTaxOfficeHolderGetsThreePercentAndOfficesPayTheirIncome) {
  cl_Settlement* town = Town(true);
  cl_Settlement* village = Town(false);
  cl_Dynasty* trader = NewDynasty(true, 500.0f);
  cl_Dynasty* judges = NewDynasty(true, 0.0f);
  OfficeHolder(judges, town, 0, 0);
  EXPECT_EQ(town->GetOfficeTree()->GetOfficeByOfficeType(6),
            town->GetOfficeTree()->GetOffice(0, 0));
  EXPECT_EQ(town->GetOfficeTree()->GetOfficeByOfficeType(5), nullptr);

  trader->AddTax(town->GetID(), 100);
  trader->AddTax(village->GetID(), 50);  // no office tree: no share
  trader->PayTaxes();
  EXPECT_FLOAT_EQ(trader->GetMoney(), 350.0f);
  EXPECT_FLOAT_EQ(judges->GetMoney(), 3.0f);
  EXPECT_FLOAT_EQ(judges->GetThisRoundStats()[EN_BOOK_INCOME_OTHER], 3.0f);

  // The judge's office earns its income at the day's settlement, booked as "Office".
  judges->PingDay();
  // The 3 from the tax share plus the judge's income of 40. The mayor's 90 go to nobody here, as
  // that office has no holder.
  EXPECT_FLOAT_EQ(judges->GetMoney(), 43.0f);
  // Read from the last round, because the settlement has already rolled the day's statistics over.
  EXPECT_FLOAT_EQ(judges->GetLastRoundStats()[EN_BOOK_OFFICE], 40.0f);
}

// A holder defends his office as the first applicant; dead applicants give their places up when
// the next applies; four at most.
TEST_F(DynastyOfficeTest, AnOfficeKeepsAtMostFourLivingApplicants) {
  cl_Settlement* town = Town(true);
  cl_OfficeTree* tree = town->GetOfficeTree();
  // The court has a holder and the council has none, which covers both ways an applicant list can
  // begin.
  cl_Sim* judge = OfficeHolder(NewDynasty(true), town, 0, 0);
  cl_Office* court = tree->GetOffice(0, 0);
  cl_Office* council = tree->GetOffice(1, 0);
  std::vector<int> ids;
  for (int i = 0; i < 4; ++i) ids.push_back(NewDynasty(true)->GetID());  // any living object
  auto const applicants = [](cl_Office* office) {
    std::vector<int> list;
    for (int i = 0; i < office->GetApplicantCnt(); ++i) list.push_back(office->GetApplicant(i));
    return list;
  };
  int const a = ids[0], b = ids[1], c = ids[2], d = ids[3];
  // The first application also enters the holder, in front of the applicant. He takes one of the
  // four places, which leaves three for challengers.
  EXPECT_TRUE(court->AddApplicant(a));
  EXPECT_EQ(applicants(court), (std::vector<int>{judge->GetID(), a}));
  EXPECT_FALSE(court->AddApplicant(a)) << "once";
  EXPECT_TRUE(court->AddApplicant(b));
  EXPECT_TRUE(court->AddApplicant(c));
  EXPECT_FALSE(court->AddApplicant(d)) << "full";
  yarvo::DynamicCast<cl_OrvelObject>(m_spWorld->GetObjectByID(b))->SetState(STATE_DEAD, true);
  // The list is judge, a, b, c with b dead. The last entry, c, moves into b's place and d is
  // appended, which gives judge, a, c, d; the order of applying is not kept.
  EXPECT_TRUE(court->AddApplicant(d));
  EXPECT_EQ(applicants(court), (std::vector<int>{judge->GetID(), a, c, d}))
      << "the last fills the dead one's place";
  EXPECT_TRUE(council->AddApplicant(a));
  EXPECT_EQ(applicants(council), (std::vector<int>{a})) << "no holder to defend it";

  // An id of 0 stands for nobody and changes nothing.
  tree->RemoveApplicant(0);
  EXPECT_EQ(court->GetApplicantCnt(), 4);
  // Removing through the tree withdraws a from both offices at once. In the court the last entry
  // again fills the gap: judge, a, c, d becomes judge, d, c.
  tree->RemoveApplicant(a);
  EXPECT_EQ(applicants(court), (std::vector<int>{judge->GetID(), d, c}));
  EXPECT_EQ(council->GetApplicantCnt(), 0);
  court->RemoveApplicant(c);
  court->RemoveApplicant(d);
  EXPECT_EQ(court->GetApplicantCnt(), 0) << "nobody left to challenge the holder";
}

// Offices list their applicants by id, so leaving the dynasty has to withdraw the member from
// every office he applied for in his town's tree. The town without a tree checks that leaving also
// works when there is nothing to search.
TEST_F(DynastyOfficeTest, AMemberWhoLeavesTheDynastyWithdrawsHisApplications) {
  cl_Settlement* town = Town(true);
  cl_Dynasty* dynasty = NewDynasty(true);
  auto* member = yarvo::DynamicCast<cl_Sim>(
      static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Sim", nullptr)));
  ASSERT_TRUE(dynasty->AddMember(*member));
  member->SetSettlement(town);
  cl_Office* court = town->GetOfficeTree()->GetOffice(0, 0);
  cl_Office* council = town->GetOfficeTree()->GetOffice(1, 0);
  ASSERT_TRUE(court->AddApplicant(member->GetID()));
  ASSERT_TRUE(council->AddApplicant(member->GetID()));
  EXPECT_TRUE(dynasty->RemoveMember(*member));
  EXPECT_EQ(court->GetApplicantCnt(), 0);
  EXPECT_EQ(council->GetApplicantCnt(), 0);

  // A member of a town without offices simply leaves.
  auto* villager = yarvo::DynamicCast<cl_Sim>(
      static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Sim", nullptr)));
  ASSERT_TRUE(dynasty->AddMember(*villager));
  villager->SetSettlement(Town(false));
  EXPECT_TRUE(dynasty->RemoveMember(*villager));
}

// After an hour without a home, a computer dynasty's judge loses his office, and his place as its
// defender goes with it. The challenger stays on the list, and the dynasty's death countdown
// stands at 8. The player's dynasty has no home either, but its mayor keeps his office.
TEST_F(DynastyOfficeTest, HomelessMembersOfAComputerDynastyGiveUpTheirOffices) {
  cl_Settlement* town = Town(true);
  cl_Dynasty* computer = NewDynasty(false);
  cl_Dynasty* player = NewDynasty(true);
  cl_Sim* judge = OfficeHolder(computer, town, 0, 0);
  cl_Sim* mayor = OfficeHolder(player, town, 1, 0);
  cl_Office* court = town->GetOfficeTree()->GetOffice(0, 0);
  int const challenger = NewDynasty(true)->GetID();
  ASSERT_TRUE(court->AddApplicant(challenger));

  computer->PingHour();
  player->PingHour();
  EXPECT_FALSE(judge->HasOffice());
  EXPECT_EQ(court->GetHolderID(), 0);
  EXPECT_EQ(court->GetApplicantCnt(), 1);
  EXPECT_EQ(court->GetApplicant(0), challenger) << "the former holder no longer defends it";
  EXPECT_EQ(computer->GetDeathCountdown(), 8);
  EXPECT_TRUE(mayor->HasOffice()) << "a player's dynasty is never homeless";
}

// Removing the last building is the moment at which the shadow dynasty's survival is decided. The
// office saves it the first time; once the judge has given it up, a second building is added and
// removed to bring about the same decision again.
TEST_F(DynastyOfficeTest, AShadowDynastyOutlivesItsLastWorkshopWhileAMemberHoldsAnOffice) {
  cl_Settlement* town = Town(true);
  cl_Dynasty* shadow = NewDynasty(false);
  shadow->SetShadowDynasty(true);
  cl_Sim* judge = OfficeHolder(shadow, town, 0, 0);
  shadow->RemoveBuilding(*NewBuilding(shadow));
  EXPECT_FALSE(shadow->IsDead());
  judge->SetOffice(nullptr, true);
  shadow->RemoveBuilding(*NewBuilding(shadow));
  EXPECT_TRUE(shadow->IsDead());
}

// The judge sits at level 0, the mayor at level 1, the top of the tree.
TEST_F(DynastyOfficeTest, ADynastysPrivilegeIsTheHighestItsMembersOfficesGive) {
  cl_Settlement* town = Town(true);
  cl_OfficeTree* tree = town->GetOfficeTree();
  // The ranks in the table below depend on the height of the tree, so a different top level would
  // make them meaningless.
  ASSERT_EQ(tree->GetMaxOfficeLevel(), 1u);
  struct st_Case {
    en_OfficePrivilege privilege;
    int least;                   // GetMinOfficePrivilege
    int level0, level1, level5;  // the tree's rank for an office of the level
  } const cases[] = {
      {EN_OFFICE_PRIVILEGE_KIND1, 1, 2, 1, 1},
      {EN_OFFICE_PRIVILEGE_KIND2, 100, 3, 2, 1},
      {EN_OFFICE_PRIVILEGE_NONE, 0, -1, -1, -1},
      {static_cast<en_OfficePrivilege>(7), 0, -1, -1, -1},
  };
  // A lower office has the higher number: for the first kind level 0 gives 2 and level 1 gives 1,
  // for the second kind 3 and 2. A level above the top still gives 1. No kind, or an unknown one
  // such as 7, gives -1 from the tree and 0 as the least.
  for (st_Case const& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.privilege));
    EXPECT_EQ(cl_OfficeTree::GetMinOfficePrivilege(c.privilege), c.least);
    EXPECT_EQ(tree->GetOfficePrivilege(0, 0, c.privilege), c.level0);
    EXPECT_EQ(tree->GetOfficePrivilege(1, 5, c.privilege), c.level1) << "the index does not count";
    EXPECT_EQ(tree->GetOfficePrivilege(5, 0, c.privilege), c.level5);
  }

  cl_Dynasty* dynasty = NewDynasty(true);
  EXPECT_EQ(dynasty->GetOfficePrivilege(EN_OFFICE_PRIVILEGE_KIND1), 1) << "no office: the least";
  // The mayor's rank of 1 equals the least, so the answer does not change yet; the judge added
  // next raises it to 2.
  OfficeHolder(dynasty, town, 1, 0);
  EXPECT_EQ(dynasty->GetOfficePrivilege(EN_OFFICE_PRIVILEGE_KIND1), 1);
  cl_Sim* judge = OfficeHolder(dynasty, town, 0, 0);
  EXPECT_EQ(dynasty->GetOfficePrivilege(EN_OFFICE_PRIVILEGE_KIND1), 2);
  EXPECT_EQ(dynasty->GetOfficePrivilege(EN_OFFICE_PRIVILEGE_KIND2), 100) << "never below the least";
  EXPECT_EQ(dynasty->GetOfficePrivilege(EN_OFFICE_PRIVILEGE_NONE), 0);
  // The judge's new town has no tree, so his rank of 2 drops out and the mayor's 1 remains.
  judge->SetSettlement(Town(false));
  EXPECT_EQ(dynasty->GetOfficePrivilege(EN_OFFICE_PRIVILEGE_KIND1), 1)
      << "an office counts through its holder's town";
}

}  // namespace
}  // namespace worldtest
