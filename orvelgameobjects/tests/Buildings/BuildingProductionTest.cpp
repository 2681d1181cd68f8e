// A workshop's production and stock: starts that fail for materials or room (with or without
// news), the five-minute step to the thirteenth step of a one-hour run, the product's value, the
// surplus that starts the next run, gathered items, orphaned runs, the finish estimate, the
// first stock with free storage upgrades, and what each item is to the building.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "WorkshopFixture.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/OrvelTime.h"

namespace buildingtest {

// A workshop whose storage upgrades do what the test says: impact 2 more slots, 3 bigger ones.
class cl_StockBuilding : public cl_Building {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_StockBuilding"; }
  char const* NameOfBaseClass() const override { return "cl_Building"; }
  bool BuildUpgrade(int id, bool pay) override {
    m_Built.push_back(id);
    if (pay || GetUpgrades().count(id)) return false;
    st_BuildingTestAccess::Own(*this, id);
    auto* database = services::cl_Database::GetInstance();
    int const impact = database->GetRecordInt("BuildingUpgrades", id, "impact", 0);
    int const value =
        static_cast<int>(database->GetRecordFloat("BuildingUpgrades", id, "impactvalue", 0.0f));
    cl_Inventory* stock = GetInventory(INVENTORY_STD);
    if (impact == 2) stock->SetMaxSlotCnt(value);
    if (impact == 3) stock->SetSlotCapacity(EN_CAPACITY_COUNT, value);
    return true;
  }
  std::vector<int> m_Built;
};
YARVO_IMPLEMENT_CLASS(cl_StockBuilding, cl_Building, 0)

namespace {

constexpr float kStep = 0.083333336f;

class Production : public WorkshopFixture {
 protected:
  // A worker of productivity 1.0: a dynasty sim of craftsmanship 5.
  cl_Sim* Baker() {
    cl_Sim* sim = Person();
    sim->MakeDynastySim(true);
    sim->GetCharacterSystem()->SetSkillValue(5, 5);
    return sim;
  }
  cl_Building* Bakery() {
    cl_Building* bakery = Owned(kBakery);
    for (int item : {kFlour, kBread, kPretzel}) st_BuildingTestAccess::AddProducible(*bakery, item);
    m_Hud->m_Events.clear();
    return bakery;
  }
  int Count(cl_Building& building, int item) { return Stock(building)->GetItemCnt(item); }
  // The value of one piece in the item's first slot; -1.0 without one.
  float Value(cl_Building& building, int item) {
    cl_Inventory* stock = Stock(building);
    for (int i = 0; i < stock->GetSlotCnt(); ++i) {
      cl_InvItem const* slot = stock->GetSlot(i);
      if (slot && slot->m_ItemID == item) return slot->m_Quality;
    }
    return -1.0f;
  }
  // The header of the last news, or "" without news.
  std::string LastHead() const {
    cl_HUDNewsEvent* news = m_Hud->LastNews();
    return news && news->m_spHeaderText
               ? news->m_spHeaderText->GetLocalizedText().ToUtf8().GetBuffer()
               : "";
  }
};

// Without materials the player hears of it (category "politics") unless the start is silent
// or the item is of type 9; nothing starts and nothing is taken.
TEST_F(Production, AStartWithoutMaterialsTellsThePlayerUnlessSilentOrOfType9) {
  cl_Building* bakery = Bakery();
  struct st_Case {
    int item;
    bool silent;
    bool news;
  };
  for (st_Case const& c : {st_Case{kBread, false, true}, st_Case{kBread, true, false},
                           st_Case{kRelic, false, false}}) {
    SCOPED_TRACE(c.item * 10 + c.silent);
    m_Hud->m_Events.clear();
    EXPECT_EQ(bakery->StartOrGetProduction(c.item, c.silent), nullptr);
    EXPECT_TRUE(bakery->GetProductions().empty());
    EXPECT_EQ(m_Hud->m_Events.size(), c.news ? 1u : 0u);
    if (c.news) {
      EXPECT_NE(LastHead().find("PRODUCTION_UNABLE_MATERIALS_HEAD"), std::string::npos)
          << LastHead();
      EXPECT_EQ(std::string(m_Hud->LastNews()->m_String1.GetBuffer()), "politics");
    }
  }
  EXPECT_FALSE(bakery->IsSpaceBlocked());
  EXPECT_EQ(bakery->StartOrGetProduction(999, false), nullptr);
}

// Without room for the product the materials go back, the space is marked blocked, and the
// player hears of it (category "production") unless the start is silent.
TEST_F(Production, AStartWithoutRoomGivesTheMaterialsBackAndBlocksTheSpace) {
  for (bool silent : {false, true}) {
    SCOPED_TRACE(silent);
    cl_Building* bakery = Bakery();
    Stock(*bakery)->SetMaxSlotCnt(1);
    Stock(*bakery)->AddItems(kFlour, 6, 9.0f);
    EXPECT_EQ(bakery->StartOrGetProduction(kBread, silent), nullptr);
    EXPECT_TRUE(bakery->IsSpaceBlocked());
    EXPECT_EQ(Count(*bakery, kFlour), 6);
    EXPECT_TRUE(bakery->GetProductions().empty());
    EXPECT_EQ(m_Hud->m_Events.size(), silent ? 0u : 1u);
    if (!silent) {
      EXPECT_NE(LastHead().find("PRODUCTION_UNABLE_SPACE_HEAD"), std::string::npos) << LastHead();
      EXPECT_EQ(std::string(m_Hud->LastNews()->m_String1.GetBuffer()), "production");
    }
  }
}

// One worker of productivity 1.0 does 0.083333336 a step; twelve float steps leave a trace of
// the hour's work, so the run completes in the thirteenth. The four loaves are worth the flour
// plus the base salary of 65 worker minutes. The surplus starts the next run at once when there
// is flour for it; without, the step fails and nothing runs.
TEST_F(Production, OneWorkerCompletesAnHourInTheThirteenthStepAndTheSurplusStartsTheNextRun) {
  for (int flour : {1, 2}) {
    SCOPED_TRACE(flour);
    cl_Building* bakery = Bakery();
    Stock(*bakery)->AddItems(kFlour, flour, 9.0f);
    std::vector<cl_Sim*> const workers = {Baker()};
    t_ProductionInfo const* run = bakery->StartOrGetProduction(kBread, false);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->m_Amount, 4);
    EXPECT_FLOAT_EQ(run->m_fMaterialValue, 9.0f);
    float expected = 1.0f;
    for (int step = 1; step <= 12; ++step) {
      ASSERT_TRUE(bakery->NotifyProductionStep(kBread, workers));
      expected -= kStep;
      ASSERT_NE(bakery->GetProductionByItem(kBread), nullptr) << step;
      EXPECT_EQ(bakery->GetProductionByItem(kBread)->m_fRemaining, expected);
    }
    EXPECT_GT(expected, 0.0f);
    EXPECT_EQ(Count(*bakery, kBread), 0);
    EXPECT_EQ(bakery->NotifyProductionStep(kBread, workers), flour == 2);
    EXPECT_EQ(Count(*bakery, kBread), 4);
    float const value = (100.0f * 65.0f * 0.00069444446f + 9.0f) / 4.0f;
    EXPECT_EQ(Value(*bakery, kBread), value);
    EXPECT_TRUE(bakery->HasProduced());
    t_ProductionInfo const* next = bakery->GetProductionByItem(kBread);
    if (flour == 1) {
      EXPECT_EQ(next, nullptr);
      EXPECT_NE(LastHead().find("PRODUCTION_UNABLE_MATERIALS_HEAD"), std::string::npos);
    } else {
      ASSERT_NE(next, nullptr);
      EXPECT_EQ(next->m_fRemaining, 1.0f - (kStep - expected));
      EXPECT_EQ(next->m_Steps, 1);
      EXPECT_EQ(next->m_fWorkerMinutes, 0.0f);
    }
  }
}

// Gathered items are not made in the workshop: their step changes nothing; an unknown item fails.
TEST_F(Production, AStepOfAGatheredItemChangesNothing) {
  cl_Building* bakery = Bakery();
  std::vector<cl_Sim*> const workers = {Baker(), Baker()};
  EXPECT_TRUE(bakery->NotifyProductionStep(kHerbs, workers));
  EXPECT_TRUE(bakery->GetProductions().empty());
  EXPECT_FALSE(bakery->HasProduced());
  EXPECT_EQ(Stock(*bakery)->GetUsedSlotCnt(), 0);
  EXPECT_TRUE(m_Hud->m_Events.empty());
  EXPECT_FALSE(bakery->NotifyProductionStep(999, workers));
}

// A run no worker of the building serves any longer is cancelled: its slot is free again and its
// materials are back in the stock; a served one goes on.
TEST_F(Production, CheckProductionGivesBackTheMaterialsOfOrphanedRuns) {
  cl_Building* bakery = Bakery();
  Stock(*bakery)->AddItems(kFlour, 4, 9.0f);
  Stock(*bakery)->AddItems(kSalt, 2, 3.0f);
  Worker(*bakery, kBread);
  cl_Sim* leaving = Worker(*bakery, kPretzel);
  ASSERT_NE(bakery->StartOrGetProduction(kBread, true), nullptr);
  ASSERT_NE(bakery->StartOrGetProduction(kPretzel, true), nullptr);
  EXPECT_EQ(Count(*bakery, kFlour), 0);
  int const freeBefore = Stock(*bakery)->GetFreeSlots();
  bakery->CheckProduction();
  EXPECT_EQ(bakery->GetProductions().size(), 2u);
  leaving->SetWorkingPlace(Build(kTailor));
  bakery->CheckProduction();
  ASSERT_EQ(bakery->GetProductions().size(), 1u);
  EXPECT_NE(bakery->GetProductionByItem(kBread), nullptr);
  EXPECT_EQ(Count(*bakery, kFlour), 3);
  EXPECT_EQ(Count(*bakery, kSalt), 2);
  EXPECT_EQ(Stock(*bakery)->GetFreeSlots(), freeBefore - 1);
}

// The finish estimate steps five minutes at a time from the world's time: a worker who is no
// member works only within the working hours (6 to 15 for bakers). Nobody on the item, or a
// building whose hours hold no hour and no member working, gives no estimate.
TEST_F(Production, TheFinishEstimateCountsOnlyWorkingHoursForHiredWorkers) {
  cl_Building* bakery = Bakery();
  Worker(*bakery, kBread);
  cl_OrvelTime finish;
  // 0.7 a game hour: eighteen steps from 06:00, the last at 07:25.
  ASSERT_TRUE(bakery->ProductionBuildtime2Gametime(kBread, 1.0f, finish));
  EXPECT_EQ(finish.Round(), 0);
  EXPECT_EQ(finish.Hour(), 7);
  EXPECT_EQ(finish.Minute(), 25);
  EXPECT_FALSE(bakery->ProductionBuildtime2Gametime(kFlour, 1.0f, finish));

  cl_Building* hut = Owned(kFishingHut);
  Worker(*hut, kFish);
  EXPECT_FALSE(hut->ProductionBuildtime2Gametime(kFish, 1.0f, finish));
}

class FirstStock : public Production {
 protected:
  // Pretzels are the standard product; the prototype's price allows three runs of materials
  // once both materials count (99 / (27 + 6)), sixteen if only the salt did.
  std::string Extra() const override {
    return "UPDATE BuildingTypes SET standardproduct = 6 WHERE id = 6;\n"
           "UPDATE Buildings SET price = 300 WHERE id = 3;\n";
  }
};

// The first stock is three runs of materials (nine flour, six salt), put in with free storage
// upgrades where it does not fit: more slots first (the cellar once the shelf it needs is
// there), then bigger slots when the stock is full. Once the value base is set, nothing more.
TEST_F(FirstStock, TheFirstStockCountsEveryMaterialAndBuildsFreeStorageUpgrades) {
  kernel::cl_PropertyHolder properties;
  properties.SetValueInt("Proto", kBakery);
  auto* bakery = yarvo::DynamicCast<cl_StockBuilding>(
      static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_StockBuilding", &properties)));
  ASSERT_NE(bakery, nullptr);
  bakery->SetReady();
  Stock(*bakery)->SetMaxSlotCnt(1);
  cl_Dynasty* dynasty = NewDynasty();
  cl_Sim* owner = Person();
  ASSERT_TRUE(dynasty->AddMember(*owner));
  ASSERT_TRUE(bakery->Buy(owner, BM_NOPAY));
  EXPECT_EQ(Count(*bakery, kFlour), 9);
  EXPECT_EQ(Count(*bakery, kSalt), 6);
  EXPECT_FLOAT_EQ(Value(*bakery, kFlour), 9.0f);
  EXPECT_FLOAT_EQ(Value(*bakery, kSalt), 3.0f);
  EXPECT_EQ(bakery->m_Built, (std::vector<int>{6, 8, 7}));
  EXPECT_EQ(Stock(*bakery)->GetSlotCapacity(), 12);
  EXPECT_NE(bakery->GetValueBase(), 0);
  bakery->FillStock();
  EXPECT_EQ(Count(*bakery, kFlour), 9);
  EXPECT_FALSE(bakery->IncrementStorage());
}

// Bit 1: a material of a product; bit 2: a product; a fishing hut's two catches are both. The
// stock sorts into materials only, products that are materials, and everything else.
TEST_F(Production, ItemStatesAndTheSortedStock) {
  cl_Building* bakery = Owned(kBakery);
  for (int item : {kFlour, kBread}) st_BuildingTestAccess::AddProducible(*bakery, item);
  struct st_Case {
    int item;
    int state;
  };
  for (st_Case const& c : {st_Case{kWheat, 1}, st_Case{kFlour, 3}, st_Case{kBread, 2},
                           st_Case{kSalt, 0}, st_Case{kFish, 0}}) {
    EXPECT_EQ(bakery->GetItemState(c.item), c.state) << c.item;
  }
  cl_Building* hut = Owned(kFishingHut);
  EXPECT_EQ(hut->GetItemState(kFish), 3);
  EXPECT_EQ(hut->GetItemState(kEel), 3);
  EXPECT_EQ(hut->GetItemState(kWheat), 0);

  for (int item : {kBread, kWheat, kSalt, kFlour}) Stock(*bakery)->AddItems(item, 2, 1.0f);
  t_BuildingItems items;
  ASSERT_TRUE(bakery->GetItems(items));
  using t_Entries = std::vector<std::pair<int, std::pair<int, int>>>;
  EXPECT_EQ(t_Entries(items.m_Materials.begin(), items.m_Materials.end()),
            (t_Entries{{kWheat, {2, 1}}}));
  EXPECT_EQ(t_Entries(items.m_Intermediates.begin(), items.m_Intermediates.end()),
            (t_Entries{{kFlour, {2, 3}}}));
  EXPECT_EQ(t_Entries(items.m_Others.begin(), items.m_Others.end()),
            (t_Entries{{kBread, {2, 0}}, {kSalt, {2, 2}}}));
  EXPECT_TRUE(bakery->IsProducibleItem(kFlour, true));
  float quality = 0.0f;
  Stock(*bakery)->RemoveItems(kWheat, 1, quality);
  EXPECT_FALSE(bakery->IsProducibleItem(kFlour, true));  // the wheat for it is short
  EXPECT_TRUE(bakery->IsProducibleItem(kFlour, false));
  EXPECT_FALSE(bakery->IsProducibleItem(kPretzel, false));
}

// The daily estimate over two products: every product's output counts (eight loaves, two
// pretzels), materials by count (1 + 3 + 2), time by build times plus those of materials made
// here (1 + 1 + 3 + 1 hours), scaled to the baker's nine working hours.
TEST_F(Production, TheDailyInAndOutSumsEveryProduct) {
  cl_Building* bakery = Bakery();
  Worker(*bakery, kBread);
  Worker(*bakery, kBread);
  Worker(*bakery, kPretzel);
  std::map<int, int> counts;
  bakery->GetCurrentProduction(counts);
  EXPECT_EQ(counts, (std::map<int, int>{{kBread, 2}, {kPretzel, 1}}));
  int in = -1;
  int out = -1;
  bakery->GetProductionInOut(in, out);
  EXPECT_EQ(in, 9);
  EXPECT_EQ(out, 15);

  cl_Building* idle = Bakery();
  idle->GetProductionInOut(in, out);
  EXPECT_EQ(in, 0);
  EXPECT_EQ(out, 0);
}

}  // namespace
}  // namespace buildingtest
