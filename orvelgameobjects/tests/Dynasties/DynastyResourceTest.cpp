// Where a dynasty's computer player gathers an item (ResourceFind), and the resource a computer
// dynasty sells, which forgets what grew there.
#include <gtest/gtest.h>

#include <string>

#include "DynastyFixture.h"
#include "ItemTableFixture.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/MovePatternIDs.h"
#include "orvelgameobjects/OrvelResource.h"
#include "playcore/PathFinder.h"
#include "playcore/PathTerrainTypePreferencePattern.h"

namespace dynastytest {
namespace {

constexpr int kHerbs = 17;  // 4 pieces a run of 2 game hours
constexpr int kStone = 18;

// Resource prototypes, rows of "OrvelResource". Growth is per game hour, the same in every
// season.
constexpr int kMeadow = 1;         // herbs, 6 an hour
constexpr int kThinMeadow = 2;     // herbs, 0.1 an hour
constexpr int kClearing = 3;       // herbs or stone, none chosen, may change
constexpr int kFencedMeadow = 4;   // herbs, needs an owner
constexpr int kStoneClearing = 5;  // stone only, may change

std::string ResourceTablesSql() {
  std::string const items =
      worldtest::ItemsSql({{.id = kHerbs, .name = "Herbs", .buildcount = 4, .buildtime = 2.0f},
                           {.id = kStone, .name = "Stone", .buildcount = 2, .buildtime = 1.0f}});
  std::string const quarry = std::to_string(kQuarry);
  std::string const field = std::to_string(kFarmResource);
  auto const type = [](int item, int capacity, char const* rate, std::string const& proto) {
    return std::to_string(item) + ", " + std::to_string(capacity) + ", " + rate + ", " + rate +
           ", " + rate + ", " + rate + ", " + proto + ", \"\", 0";
  };
  // The item rows only: the dynasty tables bring the buildings.
  return items.substr(worldtest::kPlainBuildingTablesSql.size()) +
         "CREATE TABLE OrvelResource (id INTEGER PRIMARY KEY, name TEXT, default_proto INTEGER, "
         "resetonwinter "
         "INTEGER, needownership INTEGER, can_change INTEGER, hidden INTEGER, entries LIST);\n"
         "INSERT INTO OrvelResource VALUES (1, 'Meadow', " +
         field + ", 0, 0, 0, 0, '[" + type(kHerbs, 200, "6.0", field) +
         "]');\n"
         "INSERT INTO OrvelResource VALUES (2, 'ThinMeadow', " +
         field + ", 0, 0, 0, 0, '[" + type(kHerbs, 200, "0.1", field) +
         "]');\n"
         "INSERT INTO OrvelResource VALUES (3, 'Clearing', " +
         quarry + ", 0, 0, 1, 0, '[" + type(kHerbs, 20, "6.0", field) + ", " +
         type(kStone, 10, "1.0", quarry) +
         "]');\n"
         "INSERT INTO OrvelResource VALUES (4, 'FencedMeadow', " +
         field + ", 0, 1, 0, 0, '[" + type(kHerbs, 200, "6.0", field) +
         "]');\n"
         "INSERT INTO OrvelResource VALUES (5, 'StoneClearing', " +
         quarry + ", 0, 0, 1, 0, '[" + type(kStone, 10, "1.0", quarry) + "]');\n";
}

class DynastyResourceTest : public DynastyFixture {
 protected:
  std::string MoreSql() const override { return ResourceTablesSql(); }
  void SetUp() override {
    DynastyFixture::SetUp();
    auto* finder = yarvo::DynamicCast<playcore::cl_PathFinder>(m_spWorld->GetPathFinder());
    ASSERT_NE(finder, nullptr);
    // The planner walks 40 units per unit of this value: 100 units a game hour.
    finder->GetPrefPattern(GetMovePatternID(EN_MOVEPATTERN_SIM_OUTDOOR))
        ->SetMoveValue(playcore::cl_PathTerrainTypePreferencePattern::EN_REACH_PRECISION, 2.5f);
  }
  // A resource of the prototype at (x, 0, 0) with `stock` pieces of its item.
  cl_OrvelResource* NewResource(int proto, float x, int stock = 0) {
    kernel::cl_PropertyHolder properties;
    properties.SetValueInt("Proto", proto);
    auto* resource = DynamicCast<cl_OrvelResource>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_OrvelResource", &properties)));
    EXPECT_NE(resource, nullptr);
    if (!resource) return nullptr;
    resource->SetPosition(services::cl_Vector3(x, 0.0f, 0.0f));
    if (stock > 0) {
      EXPECT_EQ(resource->GetInventory(INVENTORY_STD)->AddItems(resource->GetItemID(), stock, 0.0f),
                stock);
    }
    return resource;
  }
};

TEST_F(DynastyResourceTest, AResourceTakesItsTypesFromItsPrototype) {
  cl_OrvelResource* meadow = NewResource(kMeadow, 0.0f);
  EXPECT_EQ(meadow->GetItemID(), kHerbs) << "a single type is chosen at once";
  EXPECT_EQ(meadow->GetProto(), kFarmResource);
  EXPECT_NEAR(meadow->GetGrowRate(), 6.0f, 1e-5f);
  EXPECT_FALSE(meadow->CanBeChanged());
  EXPECT_EQ(meadow->GetMeasureObjectDBID(), 8) << "the measures of resources apply";
  cl_OrvelResource* clearing = NewResource(kClearing, 0.0f);
  EXPECT_EQ(clearing->GetItemID(), -1) << "with two types none is chosen";
  EXPECT_EQ(clearing->GetProto(), kQuarry);
  EXPECT_EQ(clearing->FindType(kStone), 1);
  EXPECT_EQ(clearing->FindType(99), -1);
  EXPECT_TRUE(clearing->CanBeChanged());
  EXPECT_TRUE(clearing->SetType(0));
  EXPECT_FALSE(clearing->SetType(0)) << "the type chosen already";
  EXPECT_EQ(clearing->GetItemID(), kHerbs);
  EXPECT_EQ(clearing->GetProto(), kFarmResource);
  EXPECT_EQ(clearing->GetInventory(INVENTORY_STD)->AddItems(kStone, 1, 0.0f), 0)
      << "the slot keeps its item";
  EXPECT_EQ(clearing->GetInventory(INVENTORY_STD)->AddItems(kHerbs, 30, 0.0f), 20)
      << "up to the type's capacity";
  EXPECT_EQ(clearing->GetItemCount(), 20);
  EXPECT_TRUE(clearing->SetType(-1));
  EXPECT_EQ(clearing->GetItemCount(), 0) << "a new type starts empty";
  EXPECT_EQ(clearing->GetProto(), kQuarry);
}

// Herbs come 4 a run of 2 hours; the planner walks 100 units an hour. A resource is scored by its
// distance, raised by buildcount / expected when it is expected to yield less than a run.
TEST_F(DynastyResourceTest, ThePlannerGathersWhereTheDistanceForTheYieldIsLeast) {
  cl_Dynasty* dynasty = NewDynasty();
  services::cl_Vector3 const here(0.0f, 0.0f, 0.0f);
  int count = -1;
  EXPECT_EQ(dynasty->ResourceFind(here, kHerbs, false, count), nullptr);
  EXPECT_EQ(count, 0) << "no resource";

  // First in the walk: a bare meadow right here, where nothing is expected (0.1 x 2 h).
  NewResource(kThinMeadow, 0.0f);
  cl_OrvelResource* rich = NewResource(kMeadow, 1000.0f);  // 6 x (10 + 2) h = 72: scores 1000
  cl_OrvelResource* poor =
      NewResource(kThinMeadow, 300.0f, 2);  // 0.1 x 5 h + 2 = 2: scores 4 x 300 / 2
  NewResource(kStoneClearing, 10.0f, 5);    // another item
  EXPECT_EQ(dynasty->ResourceFind(here, kHerbs, false, count), poor)
      << "a resource with nothing to expect must not keep the place of one with a yield";
  EXPECT_EQ(count, 2);
  poor->GetInventory(INVENTORY_STD)->RemoveAllSlots();
  EXPECT_EQ(dynasty->ResourceFind(here, kHerbs, false, count), rich);
  EXPECT_EQ(count, 72);

  EXPECT_EQ(dynasty->ResourceFind(here, 99, false, count), nullptr);
  EXPECT_EQ(count, 0) << "an unknown item";
}

// Searched from the fenced meadow: it scores 0 wherever it counts, the near meadow 50.
TEST_F(DynastyResourceTest, AFencedResourceOfAnotherDynastyCountsOnlyWhileItIsForSale) {
  cl_Dynasty* dynasty = NewDynasty();
  cl_Dynasty* other = NewDynasty();
  NewResource(kMeadow, 2000.0f);
  cl_OrvelResource* fenced = NewResource(kFencedMeadow, 100.0f);
  cl_OrvelResource* near = NewResource(kMeadow, 50.0f);
  struct st_Case {
    char const* what;
    cl_Dynasty* fencedOwner;
    bool forSale;
    cl_Dynasty* nearOwner;
    cl_OrvelResource* found;
  } const cases[] = {
      {"another's fenced meadow", other, false, nullptr, near},
      {"another's fenced meadow for sale", other, true, nullptr, fenced},
      {"its own fenced meadow", dynasty, false, nullptr, fenced},
      {"a fenced meadow of nobody", nullptr, false, nullptr, fenced},
      {"another's open meadow", other, false, other, near},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    fenced->SetDynasty(c.fencedOwner);
    fenced->SetForSale(c.forSale);
    near->SetDynasty(c.nearOwner);
    int count = 0;
    EXPECT_EQ(dynasty->ResourceFind(services::cl_Vector3(100.0f, 0.0f, 0.0f), kHerbs, false, count),
              c.found);
  }
}

TEST_F(DynastyResourceTest, AResourceWithoutItemCanBeTurnedToTheItemWhenAsked) {
  cl_Dynasty* dynasty = NewDynasty();
  services::cl_Vector3 const here(0.0f, 0.0f, 0.0f);
  cl_OrvelResource* clearing = NewResource(kClearing, 100.0f);
  cl_OrvelResource* stone = NewResource(kStoneClearing, 10.0f);
  ASSERT_TRUE(stone->SetType(-1));  // no item, may change, but stone only
  cl_OrvelResource* meadow = NewResource(kMeadow, 400.0f);
  int count = 0;
  EXPECT_EQ(dynasty->ResourceFind(here, kHerbs, false, count), meadow)
      << "only a resource of the item";
  EXPECT_EQ(count, 36) << "6 an hour over 4 h of walking and a run of 2";
  EXPECT_EQ(dynasty->ResourceFind(here, kHerbs, true, count), clearing)
      << "300 for the clearing beats 400";
  EXPECT_EQ(count, 10);
  meadow->SetPosition(services::cl_Vector3(250.0f, 0.0f, 0.0f));
  EXPECT_EQ(dynasty->ResourceFind(here, kHerbs, true, count), meadow);
}

TEST_F(DynastyResourceTest, AComputerDynastysSoldResourceForgetsWhatGrewThere) {
  cl_Dynasty* dynasty = NewDynasty();
  ASSERT_TRUE(dynasty->AddMember(*NewSim()));
  cl_OrvelResource* quarry = NewResource(kStoneClearing, 5000.0f, 3);
  ASSERT_EQ(quarry->GetType(), EN_BUILDINGTYPE_BUILDABLERESOURCE);
  dynasty->AddBuilding(*quarry);
  dynasty->Ping5Minutes();
  EXPECT_EQ(quarry->GetDynasty(), nullptr);
  EXPECT_TRUE(quarry->GetForSale());
  EXPECT_EQ(quarry->GetItemID(), -1);
  EXPECT_EQ(quarry->GetItemCount(), 0);
  EXPECT_EQ(quarry->GetProto(), kQuarry) << "the prototype's default building";
}

}  // namespace
}  // namespace dynastytest
