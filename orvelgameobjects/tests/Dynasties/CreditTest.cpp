// Bank credits: the sums cut from a dynasty's capital, the terms by the sim's skills, offers that
// lapse by the world's draws, the title's limit, interest once a period and the repayment, early
// payback, script offers, pruning and the savegame records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "DynastyFixture.h"
#include "RecordStream.h"
#include "WorldSavegame.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Credit.h"
#include "orvelgameobjects/CreditHolder.h"
#include "orvelgameobjects/OrvelTime.h"
#include "orvelgameobjects/OrvelWorld.h"

namespace dynastytest {
namespace {

// These cases drive a bank's credit business from offer to repayment. A client with known capital
// and skills comes from `Client`, the bank stores offers under a node for each sim, `Take` turns
// an offer into a running credit in a slot of the dynasty, and the dynasty's five-minute ping
// collects interest and the final sum. The cases set the clock by hand, so a due time takes effect
// when the clock is moved and the ping or the bank's hourly ping is called afterwards. Expected
// random hours come from reseeding the world's generator and reading its draws in advance.
constexpr int kBank = 60;
constexpr int kCharisma = 3;
constexpr int kRhetoric = 7;
constexpr int kBargaining = 9;

class CreditTest : public DynastyFixture {
 protected:
  // The 60 that opens the second row is the ID `Bank` asks for through `kBank`; change both
  // together.
  std::string MoreSql() const override {
    return "INSERT INTO BuildingTypes VALUES (26, 'bank', 0, 0, 0);\n"
           "INSERT INTO Buildings VALUES (60, 'Bank', 3, 26, 1, 0, 1, 1, 4000);\n";
  }
  void SetUp() override {
    DynastyFixture::SetUp();
    // The flag is static and outlives a fixture, so it is put back before and after each case. A
    // case that sets it and then stops at a failed ASSERT still passes through `TearDown`, and the
    // next one starts with long periods again.
    cl_Credit::s_bShortCreditTime = false;
    m_spWorld->SetClock(cl_OrvelTime(3, 10, 0));
  }
  void TearDown() override {
    cl_Credit::s_bShortCreditTime = false;
    DynastyFixture::TearDown();
  }

  // A sim of a dynasty of the title whose capital is as given, with the skills.
  cl_Sim* Client(int capital, int charisma = 3, int rhetoric = 4, int bargaining = 1,
                 en_NobilityTitle title = NOBILITY_LANDGRAF) {
    // The capital is set last because `SetCapital` levels whatever joining the dynasty and
    // accepting the title did to it. The default title allows three running credits, so the limit
    // stays out of the way unless a case picks a lower one. Checks in here are EXPECT, since
    // ASSERT cannot be used in a function that returns a value.
    cl_Dynasty* dynasty = NewDynasty(true);
    cl_Sim* sim = NewSim();
    EXPECT_TRUE(dynasty->AddMember(*sim));
    dynasty->AcceptNobilityTitle(title);
    cl_CharacterSystem* character = sim->GetCharacterSystem();
    character->SetSkillValue(kCharisma, charisma);
    character->SetSkillValue(kRhetoric, rhetoric);
    character->SetSkillValue(kBargaining, bargaining);
    SetCapital(*dynasty, capital);
    return sim;
  }
  // The capital follows the money once the dynasty computed it again.
  static void SetCapital(cl_Dynasty& dynasty, int capital) {
    // The first ping brings the capital up to date, so the difference is taken from a current
    // figure; the second makes the change visible. From 5,000 to 41,234 the money changes by
    // 36,234. The ping also collects credit payments, so call this before the dynasty has a
    // running credit.
    dynasty.Ping5Minutes();
    dynasty.ChangeMoney(static_cast<float>(capital - dynasty.GetCapital()), "Test", true);
    dynasty.Ping5Minutes();
    EXPECT_EQ(dynasty.GetCapital(), capital);
  }
  // The building is made on the first call and kept for the rest of the case. That first call may
  // come after `Draws` has seeded the world, so the expected hours rely on creating a bank without
  // a draw from the world's generator.
  cl_CreditHolder& Bank() {
    if (!m_pBank) {
      m_pBank = NewBuilding(kBank);
      EXPECT_NE(m_pBank, nullptr);
    }
    return *m_pBank->GetCreditHolder();
  }
  // The position in the list is the offer's index, and an emptied slot shows up as null. An offer
  // at index 5 alone therefore gives six entries, the first five null. A null node gives an empty
  // list.
  static std::vector<cl_Credit*> Offers(kernel::cl_CoreNode* node) {
    std::vector<cl_Credit*> out;
    for (int i = 0; node && i < node->GetChildCnt(); ++i)
      out.push_back(DynamicCast<cl_Credit>(node->GetChildAt(i)));
    return out;
  }
  // The hours of the next `count` draws of WorldRand(1, 9) from the seed; the world is seeded
  // with it again.
  std::vector<int> Draws(unsigned seed, int count) {
    // The seed is set twice: once to read the numbers ahead, once to rewind so that the code under
    // test meets the same ones. The hours match only if that code draws from the same range, 1 to
    // 9, and nothing else draws in between.
    m_spWorld->SetRandomSeed(seed);
    std::vector<int> hours;
    for (int i = 0; i < count; ++i) hours.push_back(m_spWorld->WorldRand(1, 9, "test", 0));
    m_spWorld->SetRandomSeed(seed);
    return hours;
  }
  // Five-minute updates of the dynasty until the clock shows the total.
  void RunUntil(cl_Dynasty& dynasty, int32_t total) {
    // The clock is moved before the ping, so the dynasty sees the new time. Steps are five minutes
    // from the present clock: from 10:00 a target of 10:12 ends at 10:15, and a target already
    // reached does nothing, not even a ping. Other dynasties are not pinged.
    while (m_spWorld->GetTime().GetTotal() < total) {
      cl_OrvelTime next = m_spWorld->GetTime();
      next.AddMinutes(5);
      m_spWorld->SetClock(next);
      dynasty.Ping5Minutes();
    }
  }
  static float Money(cl_Dynasty& dynasty) { return dynasty.GetMoney(); }

  cl_Building* m_pBank = nullptr;
};

// The switch from three kept digits to two lies between 1995 and 1996 and at the same place in
// each higher decade, which fits powers of ten with an exponent ending in .3 (10^3.3 is about
// 1995.26). So 41,234 at 33 % is 13,607 and becomes 13,600, while 8 % gives 3,298 and becomes
// 3,200. Negative results are truncated toward zero but not cut: -13,607 stays.
TEST_F(CreditTest, TheSumIsTheCapitalsShareCutToTwoOrThreeSignificantDigits) {
  struct {
    int capital, percent, sum;
  } const cases[] = {
      {199, 100, 199},
      {200, 100, 200},
      {205, 100, 200},
      {1995, 100, 1990},
      {1996, 100, 1900},
      {19952, 100, 19900},
      {19953, 100, 19000},
      {199526, 100, 199000},
      {199527, 100, 190000},
      {41234, 8, 3200},
      {41234, 18, 7400},
      {41234, 33, 13600},
      {0, 33, 0},
      {-500, 1, -5},
      {-41234, 33, -13607},
      // Beyond 32 bits in the product: 100 million at 33 %.
      {100000000, 33, 33000000},
      {2147483647, 100, 2100000000},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(cl_Credit::CalcCreditSum(c.capital, c.percent), c.sum)
        << c.capital << " at " << c.percent << " %";
  }
}

// The sums agree with shares of 5, 15 and 30 % plus half of charisma and rhetoric, rounded down.
// With 3 and 4 that adds 3, so the offers are 8, 18 and 33 % of 41,234. Bargaining leaves the sums
// alone and lowers the interest: the largest offer falls from 12 % to 7 % between bargaining 1 and
// 10.
TEST_F(CreditTest, OffersFollowTheCapitalPersuasionAndBargaining) {
  struct {
    int charisma, rhetoric, bargaining;
    int sums[3], interests[3];
  } const cases[] = {
      {3, 4, 1, {3200, 7400, 13600}, {3, 6, 12}},
      {3, 4, 4, {3200, 7400, 13600}, {3, 5, 10}},
      {3, 4, 5, {3200, 7400, 13600}, {2, 5, 10}},
      {3, 4, 10, {3200, 7400, 13600}, {2, 3, 7}},
      // (9 + 10) >> 1 = 9: 14 %, 24 %, 39 %.
      {9, 10, 1, {5700, 9800, 16000}, {3, 6, 12}},
  };
  // The runtime depends on the offer's type and not on the skills: the smallest sum runs for four
  // periods, the largest for one.
  int const runtimes[3] = {4, 2, 1};
  for (auto const& c : cases) {
    cl_Sim* sim = Client(41234, c.charisma, c.rhetoric, c.bargaining);
    ASSERT_TRUE(Bank().GenerateOffers(*sim));
    for (int type = 0; type < 3; ++type) {
      cl_Credit const* offer = Bank().GetCreditOffers(*sim, type);
      ASSERT_NE(offer, nullptr) << type;
      EXPECT_EQ(offer->GetType(), type);
      EXPECT_EQ(offer->GetSum(), c.sums[type])
          << c.charisma << "/" << c.rhetoric << " type " << type;
      EXPECT_EQ(offer->GetInterest(), c.interests[type])
          << "bargaining " << c.bargaining << " type " << type;
      EXPECT_EQ(offer->GetRuntime(), runtimes[type]);
      EXPECT_EQ(offer->GetSimID(), sim->GetID());
      EXPECT_FALSE(offer->IsExpired());
      EXPECT_FALSE(offer->IsInProgress());
    }
  }
}

TEST_F(CreditTest, ACapitalOfNothingOrLessMakesNoOfferAndDrawsNothing) {
  for (int capital : {0, -2000}) {
    cl_Sim* sim = Client(capital);
    // The client is made before the seed is set, so draws made while creating it cannot shift the
    // sequence.
    std::vector<int> const hours = Draws(5, 1);
    EXPECT_TRUE(Bank().GenerateOffers(*sim));
    for (int type = 0; type < 3; ++type)
      EXPECT_EQ(Bank().GetCreditOffers(*sim, type), nullptr) << capital;
    // Had `GenerateOffers` drawn a lapse time, the generator would be one step further and this
    // would read the second number of the sequence. It returns true all the same: having nothing
    // to offer is not a refusal.
    EXPECT_EQ(m_spWorld->WorldRand(1, 9, "test", 0), hours[0]) << "no draw for an offer not made";
  }
}

TEST_F(CreditTest, OffersLapseByTheWorldsDrawsInIndexOrderAndOnlyALapsedOneIsRenewed) {
  cl_Sim* sim = Client(41234);
  // Late in the day: the lapse carries into the next round.
  m_spWorld->SetClock(cl_OrvelTime(3, 20, 30));
  // Three numbers serve the three first offers in index order, the fourth the later renewal. From
  // 20:30 a draw of 3 lapses at 23:30 of the same round, a draw of 4 at 0:30 of the next.
  std::vector<int> const hours = Draws(1234, 4);
  ASSERT_TRUE(Bank().GenerateOffers(*sim));
  std::vector<cl_Credit*> const first = Offers(Bank().GetCreditOffers(*sim));
  ASSERT_EQ(first.size(), 3u);
  // The bank lets a lapsed offer go when it renews it: held here, it can still be read and its
  // address is not handed to the new one.
  std::vector<cl_SmartPointer<cl_Credit>> const held(first.begin(), first.end());
  for (int i = 0; i < 3; ++i) {
    cl_OrvelTime lapse(3, 20, 30);
    lapse.AddHours(hours[i]);
    EXPECT_EQ(first[i]->GetEndTime().GetTotal(), lapse.GetTotal()) << i;
    EXPECT_EQ(first[i]->GetEndTime().Hour(), lapse.Hour()) << i;
    EXPECT_EQ(first[i]->GetEndTime().Round(), lapse.Round()) << i;
  }

  // Asking again while all stand changes nothing and draws nothing.
  ASSERT_TRUE(Bank().GenerateOffers(*sim));
  // The pointers are compared, so an offer replaced by one with equal terms would fail here.
  EXPECT_EQ(Offers(Bank().GetCreditOffers(*sim)), first);

  // At its end time an offer still stands; a minute later it lapsed and only its slot is renewed.
  int lapsing = 0;
  for (int i = 1; i < 3; ++i) {
    if (first[i]->GetEndTime() < first[lapsing]->GetEndTime()) lapsing = i;
  }
  cl_OrvelTime const end = first[lapsing]->GetEndTime();
  // When several offers share the earliest end they lapse together, and each renewal takes a draw
  // of its own. The fourth number then belongs to just one of them, so the exact new end is
  // checked only without a tie.
  bool const tie = std::count_if(first.begin(), first.end(),
                                 [&](cl_Credit* c) { return c->GetEndTime() == end; }) > 1;
  m_spWorld->SetClock(end);
  ASSERT_TRUE(Bank().GenerateOffers(*sim));
  EXPECT_EQ(Offers(Bank().GetCreditOffers(*sim)), first);
  cl_OrvelTime later = end;
  later.AddMinutes(1);
  m_spWorld->SetClock(later);
  ASSERT_TRUE(Bank().GenerateOffers(*sim));
  std::vector<cl_Credit*> const second = Offers(Bank().GetCreditOffers(*sim));
  ASSERT_EQ(second.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    if (first[i]->GetEndTime() == end) {
      ASSERT_NE(second[i], nullptr);
      EXPECT_NE(second[i], first[i]) << i;
      if (!tie) {
        // The new term counts from the moment of renewal, one minute after the old end, and not
        // from the old end itself.
        cl_OrvelTime lapse = later;
        lapse.AddHours(hours[3]);
        EXPECT_EQ(second[i]->GetEndTime(), lapse) << "the fourth draw";
      }
    } else {
      EXPECT_EQ(second[i], first[i]) << i;
    }
  }
}

TEST_F(CreditTest, TheTitlesLimitStopsOffersAndTakingButLeavesTheOldOffers) {
  struct {
    en_NobilityTitle title;
    int credits;
  } const cases[] = {{NOBILITY_UNFREIER, 0},
                     {NOBILITY_GEMEINER, 1},
                     {NOBILITY_PATRIZIER, 2},
                     {NOBILITY_LANDGRAF, 3}};
  for (auto const& c : cases) {
    cl_Sim* sim = Client(41234, 3, 4, 1, c.title);
    cl_Dynasty* dynasty = sim->GetDynasty();
    // A script's offers stand whatever the limit: taking them meets it.
    for (int index = 0; index < 3; ++index)
      ASSERT_TRUE(Bank().SetCreditOffer(*sim, index, 1000, 3, 4));
    int taken = 0;
    // Taking goes through the indices in order, so with a limit of one or two the accepted offers
    // are the first ones and index 2 remains untaken.
    for (int index = 0; index < 3; ++index) taken += Bank().Take(*sim, index) ? 1 : 0;
    EXPECT_EQ(taken, c.credits) << c.title;
    EXPECT_EQ(dynasty->CreditGetRunningCount(), c.credits);
    // With three credits running, `Take` has emptied slot 2 as well, so there is no untaken offer
    // left for the checks below.
    if (c.credits == 3) continue;
    // At the limit: no offers and no node, though the untaken offers still stand in it.
    EXPECT_FALSE(Bank().GenerateOffers(*sim)) << c.title;
    EXPECT_EQ(Bank().GetCreditOffers(*sim), nullptr);
    EXPECT_EQ(Bank().GetCreditOffers(*sim, 2), nullptr);
    // At the limit `GetCreditOffers` answers null, so the stored node has to be reached by its
    // name, built from the sim's ID.
    std::string const name = "CO_" + std::to_string(sim->GetID());
    ASSERT_NE(Bank().FindChild(name.c_str()), nullptr);
    EXPECT_NE(Bank().FindChild(name.c_str())->GetChildAt(2), nullptr) << "the offer stands";
  }
}

TEST_F(CreditTest, ACreditPaysInterestOnceAPeriodAndItsSumWithTheLastPayment) {
  struct {
    bool shortTime;
    int period;
  } const cases[] = {{false, cl_OrvelTime::kMinutesPerRound},
                     {true, cl_OrvelTime::kMinutesPerHour}};
  // Each round of the loop uses a new client and winds the clock back to the same start. The flag
  // is set before the credit is taken, so that its end and its interest times both follow the
  // chosen period.
  for (auto const& c : cases) {
    cl_Credit::s_bShortCreditTime = c.shortTime;
    m_spWorld->SetClock(cl_OrvelTime(3, 10, 0));
    cl_Sim* sim = Client(0, 3, 4, 1, NOBILITY_LANDGRAF);
    cl_Dynasty& dynasty = *sim->GetDynasty();
    ASSERT_TRUE(Bank().SetCreditOffer(*sim, 0, 10000, 3, 4));
    float const before = Money(dynasty);
    int32_t const start = m_spWorld->GetTime().GetTotal();
    ASSERT_TRUE(Bank().Take(*sim, 0));
    cl_Credit* credit = dynasty.CreditGet(0);
    ASSERT_NE(credit, nullptr);
    EXPECT_TRUE(credit->IsInProgress());
    EXPECT_EQ(Money(dynasty), before + 10000.0f);
    EXPECT_EQ(credit->GetStartTime().GetTotal(), start);
    EXPECT_EQ(credit->GetEndTime().GetTotal(), start + 4 * c.period);
    // The dynasty lets the credit go with its last payment; this reference keeps it readable for
    // the checks after the slot is empty.
    cl_SmartPointer<cl_Credit> keep = credit;
    for (int payment = 1; payment <= 3; ++payment) {
      // Stopping five minutes short shows that the update just before the due time collects
      // nothing. Each period costs 3 % of 10,000, which is 300.
      RunUntil(dynasty, start + payment * c.period - 5);
      EXPECT_EQ(credit->GetInterestPayed(), payment - 1) << "short " << c.shortTime;
      RunUntil(dynasty, start + payment * c.period);
      EXPECT_EQ(credit->GetInterestPayed(), payment);
      EXPECT_EQ(Money(dynasty), before + 10000.0f - 300.0f * payment);
    }
    RunUntil(dynasty, start + 4 * c.period - 5);
    EXPECT_EQ(dynasty.CreditGet(0), credit);
    RunUntil(dynasty, start + 4 * c.period);
    // The fourth payment and the sum fall in one update; the slot is emptied.
    EXPECT_EQ(credit->GetInterestPayed(), 4);
    EXPECT_FALSE(credit->IsInProgress());
    EXPECT_TRUE(credit->IsExpired());
    EXPECT_EQ(dynasty.CreditGet(0), nullptr);
    // The payout of 10,000 and its repayment cancel out, which leaves four payments of 300 as the
    // cost.
    EXPECT_EQ(Money(dynasty), before - 1200.0f);
  }
}

TEST_F(CreditTest, PayingBackEarlyValuesTheOutstandingPeriodsAHundredthInSinglePrecision) {
  cl_Sim* sim = Client(0);
  cl_Dynasty& dynasty = *sim->GetDynasty();
  ASSERT_TRUE(Bank().SetCreditOffer(*sim, 1, 10000, 3, 4));
  ASSERT_TRUE(Bank().Take(*sim, 1));
  // An offer's index does not carry over to the dynasty: offer 1 lands in slot 0, the first free
  // one.
  cl_Credit* credit = dynasty.CreditGet(0);
  ASSERT_NE(credit, nullptr);
  // In single precision a hundredth is slightly below 0.01, so 30,000 times it falls just short of
  // 300 and truncates to 299 when the product is held more precisely. The regular payments still
  // take the full 300. After one payment three periods remain, and 10,000 + 3 * 299 gives 10,897.
  EXPECT_EQ(credit->GetTotal(), 10000 + 4 * 299);
  RunUntil(dynasty, credit->GetNextInterestTime().GetTotal());
  ASSERT_EQ(credit->GetInterestPayed(), 1);
  EXPECT_EQ(credit->GetTotal(), 10897);
  float const before = Money(dynasty);
  cl_SmartPointer<cl_Credit> keep = credit;
  EXPECT_TRUE(dynasty.CreditStop(0));
  EXPECT_EQ(Money(dynasty), before - 10897.0f);
  EXPECT_EQ(dynasty.CreditGet(0), nullptr);
  // A credit that has been paid back refuses both a second payback and further pings, so a
  // reference still held elsewhere cannot charge the dynasty again.
  EXPECT_FALSE(credit->PayBack(&dynasty)) << "once";
  EXPECT_FALSE(credit->Ping5Minutes(&dynasty));

  // The hundredth of a product that is no multiple of 100 is the truncated percentage.
  struct {
    int sum, interest, runtime, total;
  } const cases[] = {{3298, 3, 4, 3298 + 4 * 98},
                     {10000, 3, 4, 11196},
                     {7400, 6, 2, 7400 + 2 * 443},
                     {13600, 12, 1, 13600 + 1631},
                     {0, 3, 4, 0}};
  // A product that is a multiple of 100 loses one: 7,400 at 6 % counts as 443 a period and not
  // 444. Others merely lose their fraction, as 3,298 at 3 % is 98.94 and counts as 98.
  for (auto const& c : cases) {
    cl_SmartPointer<cl_Credit> terms = new cl_Credit(c.sum, c.interest, c.runtime);
    EXPECT_EQ(terms->GetTotal(), c.total) << c.sum << " at " << c.interest;
  }
}

TEST_F(CreditTest, ARefusedPayoutLeavesTheOfferWhereItWas) {
  cl_Sim* sim = Client(0);
  cl_Dynasty& dynasty = *sim->GetDynasty();
  dynasty.ChangeMoney(100.0f - Money(dynasty), "Test", true);
  // With a negative sum the payout becomes a demand for 500, more than the 100 the dynasty holds.
  // The failed start must leave the money and the credit's state unchanged.
  cl_SmartPointer<cl_Credit> owing = new cl_Credit(-500, 3, 4);
  EXPECT_FALSE(owing->Start(&dynasty));
  EXPECT_FALSE(owing->IsInProgress());
  EXPECT_EQ(Money(dynasty), 100.0f);
  EXPECT_FALSE(owing->Start(nullptr));
  EXPECT_FALSE(owing->Ping5Minutes(&dynasty)) << "not running";
  EXPECT_FALSE(owing->PayBack(&dynasty));
}

TEST_F(CreditTest, ScriptOffersStandAtAnyIndexAndNegativeTermsAreRefused) {
  cl_Sim* sim = Client(41234);
  // The rows run in order against one sim, so the second offer at index 5 meets the first. Zero is
  // accepted for every term; the refused rows have a negative value or an index above the maximum.
  struct {
    int index, sum, interest, runtime;
    bool ok;
  } const cases[] = {
      {-1, 100, 3, 4, false},
      {0, -1, 3, 4, false},
      {0, 100, -1, 4, false},
      {0, 100, 3, -1, false},
      {cl_CreditHolder::kMaxOfferIndex + 1, 100, 3, 4, false},
      {5, 500, 7, 3, true},
      {5, 800, 2, 9, true},
      {0, 0, 0, 0, true},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(Bank().SetCreditOffer(*sim, c.index, c.sum, c.interest, c.runtime), c.ok)
        << c.index << " " << c.sum;
  }
  std::vector<cl_Credit*> const offers = Offers(Bank().GetCreditOffers(*sim));
  ASSERT_EQ(offers.size(), 6u);
  EXPECT_EQ(offers[1], nullptr);
  cl_Credit const* fifth = offers[5];
  ASSERT_NE(fifth, nullptr);
  EXPECT_EQ(fifth->GetType(), EN_CREDIT_SCRIPTED);
  EXPECT_EQ(fifth->GetSum(), 800) << "the later offer replaced the earlier";
  EXPECT_EQ(fifth->GetRuntime(), 9);
  // The generated offers fill the empty slots 0 to 2 and leave the script's.
  ASSERT_TRUE(Bank().GenerateOffers(*sim));
  std::vector<cl_Credit*> const filled = Offers(Bank().GetCreditOffers(*sim));
  // Even an offer of zero sum occupies its slot, so generating leaves it in place.
  EXPECT_EQ(filled[0], offers[0]);
  ASSERT_NE(filled[1], nullptr);
  EXPECT_EQ(filled[1]->GetType(), EN_CREDIT_MEDIUM);
  EXPECT_EQ(filled[5], fifth);

  cl_Sim* loner = NewSim();
  EXPECT_FALSE(Bank().SetCreditOffer(*loner, 0, 100, 3, 4)) << "no dynasty";
  EXPECT_FALSE(Bank().GenerateOffers(*loner));
  EXPECT_FALSE(Bank().Take(*loner, 0));
}

TEST_F(CreditTest, PruningDropsLapsedOffersAndTheNodesLeftEmpty) {
  cl_Sim* early = Client(41234);
  cl_Sim* late = Client(41234);
  m_spWorld->SetClock(cl_OrvelTime(3, 1, 0));
  ASSERT_TRUE(Bank().GenerateOffers(*early));
  m_spWorld->SetClock(cl_OrvelTime(3, 9, 0));
  ASSERT_TRUE(Bank().GenerateOffers(*late));
  // This offer has its end moved to round 9, so it outlasts the generated ones and keeps the late
  // sim's node alive through the first two prunings, whatever hours were drawn.
  ASSERT_TRUE(Bank().SetCreditOffer(*late, 4, 100, 1, 1));
  Bank().GetCreditOffers(*late, 4)->SetEndTime(cl_OrvelTime(9, 0, 0));
  // Every offer of the early sim lapsed by 10:01; the late sim's stand till 10:00 at least.
  m_spWorld->SetClock(cl_OrvelTime(3, 10, 1));
  Bank().PingHour(m_spWorld);
  std::string const earlyName = "CO_" + std::to_string(early->GetID());
  std::string const lateName = "CO_" + std::to_string(late->GetID());
  EXPECT_EQ(Bank().FindChild(earlyName.c_str()), nullptr);
  ASSERT_NE(Bank().FindChild(lateName.c_str()), nullptr);
  // A day later only the script's offer at index 4 stands, the slots before it empty.
  m_spWorld->SetClock(cl_OrvelTime(4, 10, 0));
  Bank().PingHour(m_spWorld);
  // Pruning empties slots without moving the rest up, so the survivor keeps index 4 and the list
  // still has five entries.
  std::vector<cl_Credit*> const left = Offers(Bank().FindChild(lateName.c_str()));
  ASSERT_EQ(left.size(), 5u);
  EXPECT_EQ(left, (std::vector<cl_Credit*>{nullptr, nullptr, nullptr, nullptr, left[4]}));
  ASSERT_NE(left[4], nullptr);
  m_spWorld->SetClock(cl_OrvelTime(9, 0, 1));
  Bank().PingHour(m_spWorld);
  EXPECT_EQ(Bank().FindChild(lateName.c_str()), nullptr);
  // The hourly ping must also tolerate being called without a world.
  Bank().PingHour(nullptr);
}

TEST_F(CreditTest, TheRecordWritesExpiredBeforeInProgressAndTheTimesAsThreeShorts) {
  cl_Sim* sim = Client(0);
  m_spWorld->SetClock(cl_OrvelTime(7, 23, 15));
  cl_SmartPointer<cl_Credit> credit = new cl_Credit();
  credit->Init(*sim, 10000, 3, 4);
  ASSERT_TRUE(sim->GetDynasty()->CreditStart(credit));
  // Running one full round makes the first interest payment, so the record holds a paid count of 1
  // and a next interest time that differs from both start and end.
  RunUntil(*sim->GetDynasty(), cl_OrvelTime(8, 23, 15).GetTotal());
  // The qualified call writes the base node's part alone. `Save` puts that part first, so cutting
  // its length from the front leaves the credit's own fields.
  recordtest::t_Bytes const node =
      recordtest::Written([&](kernel::cl_SerializeStream& s) { credit->cl_CoreNode::Save(s); });
  recordtest::t_Bytes const all =
      recordtest::Written([&](kernel::cl_SerializeStream& s) { credit->Save(s); });
  ASSERT_GT(all.size(), node.size());
  recordtest::t_Bytes const own(all.begin() + static_cast<std::ptrdiff_t>(node.size()), all.end());
  int32_t const id = sim->GetID();
  // Numbers are stored low byte first, so 10,000, or 0x2710, reads 10 27 00 00. The credit's own
  // part is 44 bytes: five numbers, two flags, the sim ID and three times of six bytes each.
  recordtest::t_Bytes const expected = {
      0x03,
      0x00,
      0x00,
      0x00,  // type: a script's terms
      0x04,
      0x00,
      0x00,
      0x00,  // runtime
      0x10,
      0x27,
      0x00,
      0x00,  // sum 10,000
      0x03,
      0x00,
      0x00,
      0x00,  // interest
      0x01,
      0x00,
      0x00,
      0x00,  // interest paid
      0x00,  // expired
      0x01,  // in progress
      static_cast<unsigned char>(id & 0xFF),
      static_cast<unsigned char>((id >> 8) & 0xFF),
      static_cast<unsigned char>((id >> 16) & 0xFF),
      static_cast<unsigned char>((id >> 24) & 0xFF),  // sim ID
      0x07,
      0x00,
      0x17,
      0x00,
      0x0F,
      0x00,  // start: round 7, 23:15
      0x0B,
      0x00,
      0x17,
      0x00,
      0x0F,
      0x00,  // due: round 11, 23:15
      0x09,
      0x00,
      0x17,
      0x00,
      0x0F,
      0x00,  // next interest: round 9, 23:15
  };
  EXPECT_EQ(own, expected);

  // Alone in a savegame: it loads with its counters and times and saves the same bytes.
  recordtest::t_Bytes const saved = recordtest::Savegame(*credit);
  cl_SmartPointer<cl_Credit> copy = recordtest::LoadedFrom<cl_Credit>(saved);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(recordtest::Savegame(*copy), saved);
  EXPECT_EQ(copy->GetInterestPayed(), 1);
  EXPECT_EQ(copy->GetNextInterestTime().GetTotal(), cl_OrvelTime(9, 23, 15).GetTotal());
}

TEST_F(CreditTest, OffersAndRunningCreditsComeBackFromASavegameByteForByteAndRunOn) {
  cl_Sim* sim = Client(41234, 3, 4, 1, NOBILITY_PATRIZIER);
  cl_Dynasty& dynasty = *sim->GetDynasty();
  ASSERT_TRUE(Bank().GenerateOffers(*sim));
  ASSERT_TRUE(Bank().SetCreditOffer(*sim, 5, 900, 4, 3));
  // The title allows two credits, so these two fill the limit; both offer slots are left empty,
  // which the loaded bank must reproduce.
  ASSERT_TRUE(Bank().Take(*sim, 0));
  ASSERT_TRUE(Bank().Take(*sim, 1));
  // The first slot emptied: the running credit stays in slot 1.
  ASSERT_TRUE(dynasty.CreditStop(0));
  ASSERT_EQ(dynasty.CreditGet(1)->GetSum(), 7400);
  int32_t const next = dynasty.CreditGet(1)->GetNextInterestTime().GetTotal();

  unsigned const plain = kernel::EN_SERIALIZE_SAVEGAME & ~kernel::EN_SERIALIZE_COMPRESS;
  std::vector<unsigned char> const saved = worldsave::SaveWorld(*m_spWorld, plain);
  bool loaded = false;
  cl_SmartPointer<playcore::cl_SimWorld> again = worldsave::LoadWorld(saved, &loaded);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(worldsave::SaveWorld(*again, plain), saved);

  auto* world = DynamicCast<cl_OrvelWorld>(again.Get());
  ASSERT_NE(world, nullptr);
  auto* dynastyCopy =
      DynamicCast<cl_Dynasty>(static_cast<cl_Root*>(world->GetObjectByID(dynasty.GetID())));
  auto* bankCopy =
      DynamicCast<cl_Building>(static_cast<cl_Root*>(world->GetObjectByID(m_pBank->GetID())));
  ASSERT_TRUE(dynastyCopy && bankCopy);
  EXPECT_EQ(dynastyCopy->CreditGet(0), nullptr);
  cl_Credit* running = dynastyCopy->CreditGet(1);
  ASSERT_NE(running, nullptr);
  EXPECT_TRUE(running->IsInProgress());
  EXPECT_EQ(running->GetNextInterestTime().GetTotal(), next);
  std::string const name = "CO_" + std::to_string(sim->GetID());
  // The name lookup needs just the sim's ID, which is the same in both worlds, so the sim itself
  // need not be fetched from the loaded one.
  std::vector<cl_Credit*> const offers =
      Offers(bankCopy->GetCreditHolder()->FindChild(name.c_str()));
  ASSERT_EQ(offers.size(), 6u);
  EXPECT_EQ(offers[0], nullptr);
  EXPECT_EQ(offers[1], nullptr);
  ASSERT_NE(offers[2], nullptr);
  EXPECT_EQ(offers[2]->GetSum(), 13600);
  ASSERT_NE(offers[5], nullptr);
  EXPECT_EQ(offers[5]->GetType(), EN_CREDIT_SCRIPTED);

  // The loaded credit pays its next interest at the stored time, not before.
  float const before = dynastyCopy->GetMoney();
  cl_OrvelTime time;
  // Assigning a number sets the time from total minutes, the same unit `GetTotal` returns.
  time = next - 5;
  world->SetClock(time);
  dynastyCopy->Ping5Minutes();
  EXPECT_EQ(running->GetInterestPayed(), 0);
  time = next;
  world->SetClock(time);
  dynastyCopy->Ping5Minutes();
  EXPECT_EQ(running->GetInterestPayed(), 1);
  // The payment is the full 6 % of 7,400, and not the 443 that the early payback value would count
  // for the period.
  EXPECT_EQ(dynastyCopy->GetMoney(), before - 444.0f);
}

}  // namespace
}  // namespace dynastytest
