// Building upgrades and level-up: the upgrade lookup, buying and granting upgrades, the impacts a
// building answers to, the level-up rules, the prototype switch and the level-up tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BuildingFixture.h"
#include "WorldSavegame.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/Ship.h"
#include "orvelgameobjects/TreeData.h"
#include "services/Database.h"
#include "services/FileSystem.h"

namespace buildingtest {
namespace {

// Prototypes added to the fixture's tables. The bakery line: kBakery (level 1) -> 30 (level 2)
// -> 31, 32 (level 3, variants 1 and 2) and 36 (level 3 without variant).
constexpr int kUpgradeBakery2 = 30;
constexpr int kPastry = 31;
constexpr int kMill = 32;
constexpr int kForge1 = 33;  // a smithy line with indoor scenes 5, 5, 6
constexpr int kForge2 = 34;
constexpr int kForge3 = 35;
constexpr int kGrandBakery = 36;
constexpr int kHousing2 = 37;
constexpr int kTownHall2 = 38;

// Upgrades of "BuildingUpgrades" below (record 3 and 14 to 19 are gaps).
constexpr int kWorkplaces = 1;  // standard, level 1: impact 1 = 4
constexpr int kShelves = 2;     // 100, impact 3 = 12
constexpr int kBakehouse = 4;   // 300, a room of scene 7
constexpr int kStoneOven =
    5;  // 200, needs the bake house; impact 4 = 1.5 for the building and workers
constexpr int kPretzels = 6;    // 50, impact 6 = 5
constexpr int kAxles = 7;       // 80, impact 283 for carts and ships
constexpr int kLedger = 8;      // standard, level 2: impact 15 = 9
constexpr int kCounter = 9;     // standard, level 3 variant 1
constexpr int kMillWheel = 10;  // standard, level 3 variant 2
constexpr int kIcing = 11;      // for sale, level 3 variant 1
constexpr int kFlour = 12;      // for sale, level 2
constexpr int kLongName = 13;
constexpr int kBell = 20;  // the last record: a market stand's impact 32

// Shows the arguments a text was made with after the text, as "<text> | <arg> <arg>", so that a
// test sees what the caller passed.
class cl_ArgumentsParser : public cl_OrvelTextParser {
 public:
  // Lets the base class parse first, then overwrites the localized text of the resulting object
  // with the text and its arguments. A caption thus reads "Level2 | Level 2", and a text without
  // arguments ends in a bare bar.
  cl_SmartPointer<playcore::i_TextObject> ParseText(
      kernel::cl_UnicodeString& text, bool substitute, bool format, bool direct,
      std::vector<services::cl_Variant>& params) override {
    cl_SmartPointer<playcore::i_TextObject> object =
        cl_OrvelTextParser::ParseText(text, substitute, format, direct, params);
    // Read after the base call, because the text is passed by non-const reference and the parser
    // may have substituted into it.
    kernel::cl_String const raw = text.ToUtf8();
    std::string shown = std::string(raw.GetBuffer() ? raw.GetBuffer() : "") + " |";
    for (services::cl_Variant const& param : params) {
      kernel::cl_String word;
      int number = 0;
      // String and integer are tried one after the other, since the kind of a parameter is not
      // known here. A null buffer is skipped, as it cannot be appended to a std::string.
      if (param.GetString(word) && word.GetBuffer()) shown += std::string(" ") + word.GetBuffer();
      if (param.GetInt32(number)) shown += " " + std::to_string(number);
    }
    object->SetLocalizedText(kernel::cl_UnicodeString(shown.c_str()));
    return object;
  }
};

// Extends the fixture with upgrade records and helpers. The upgrade lookup is static and filled
// only once, so it is reset before and after each test; otherwise one test would read records
// taken from another test's tables.
class BuildingUpgrade : public BuildingFixture {
 protected:
  void SetUp() override {
    BuildingFixture::SetUp();
    cl_Building::ResetUpgradeLookup();
  }
  void TearDown() override {
    // These switches outlive a single test or hang on the game object, so they are put back here.
    // It happens before the base class tears down, while m_spGame can still be used.
    cl_OrvelWorld::s_bPlayerHasTotalControl = false;
    playcore::cl_SimWorld::SetEditor(false);
    m_spGame->RemoveProperty("Editor");
    cl_Building::ResetUpgradeLookup();
    BuildingFixture::TearDown();
  }

  std::string MoreSql() const override {
    // An upgrade takes its type, level and variant from the building its buildingid names: record
    // 8 names building 30, hence bakery, level 2. The receiver column is a bit mask: 1 is the
    // building, 2 the workers, 4 and 8 carts and ships, so 3 reaches building and workers and 12
    // both kinds of vehicle.
    return R"(
INSERT INTO State VALUES (3, 'levelingup', NULL);
INSERT INTO Impacts VALUES (1, 'MaxWorkers', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (3, 'SlotSize', 4, 1, 0.0, 0);
INSERT INTO Impacts VALUES (4, 'Productivity', 4, 1, 1.0, 0);
INSERT INTO Impacts VALUES (6, 'Product', 4, 1, 0.0, 0);
INSERT INTO Impacts VALUES (283, 'MoveSpeed', 2, 1, 1.0, 0);
INSERT INTO BuildingTypes VALUES (7, 'smithy', 0, 0, 0);
INSERT INTO BuildingTypes VALUES (23, 'townhall', 0, 0, 0);
ALTER TABLE Items ADD COLUMN type INTEGER;
INSERT INTO Items (id, name, buildcount, buildtime, type) VALUES (5, 'Pretzel', 1, 1.0, 4);
INSERT INTO Items (id, name, buildcount, buildtime, type) VALUES (8, 'Berries', 1, 1.0, 8);
INSERT INTO Buildings VALUES (30, 'Bakery2', 2, 6, 2, 0, 3, 0, 2, 2000, 400, 1, 10, 1, NULL);
INSERT INTO Buildings VALUES (31, 'Pastry', 2, 6, 3, 1, 3, 0, 2, 3000, 400, 1, 10, 1, NULL);
INSERT INTO Buildings VALUES (32, 'Mill', 2, 6, 3, 2, 3, 0, 2, 3000, 400, 1, 10, 1, NULL);
INSERT INTO Buildings VALUES (33, 'Forge1', 2, 7, 1, 0, 3, 5, 2, 1000, 400, 1, 10, 1, NULL);
INSERT INTO Buildings VALUES (34, 'Forge2', 2, 7, 2, 0, 3, 5, 2, 2000, 400, 1, 10, 1, NULL);
INSERT INTO Buildings VALUES (35, 'Forge3', 2, 7, 3, 0, 3, 6, 2, 3000, 400, 1, 10, 1, NULL);
INSERT INTO Buildings VALUES (36, 'GrandBakery', 2, 6, 3, 0, 3, 19, 2, 3000, 400, 1, 10, 1, NULL);
INSERT INTO Buildings VALUES (37, 'Housing2', 1, 1, 2, 0, 4, 0, 0, 500, 100, 1, 10, 1, NULL);
INSERT INTO Buildings VALUES (38, 'TownHall2', 3, 23, 2, 0, 0, 0, 0, 5000, 900, 1, 10, 1, NULL);
CREATE TABLE BuildingUpgrades (id INTEGER PRIMARY KEY, name TEXT, buildingid INTEGER, impact INTEGER,
  impactvalue REAL, impact_receiver INTEGER, room INTEGER, indoorscene INTEGER, standard INTEGER, cost INTEGER);
INSERT INTO BuildingUpgrades VALUES (1, 'Workplaces', 3, 1, 4, 1, 0, 0, 1, 0);
INSERT INTO BuildingUpgrades VALUES (2, 'Shelves', 3, 3, 12, 1, 0, 0, 0, 100);
INSERT INTO BuildingUpgrades VALUES (4, 'Bakehouse', 3, 0, 0, 1, 0, 7, 0, 300);
INSERT INTO BuildingUpgrades VALUES (5, 'StoneOven', 3, 4, 1.5, 3, 4, 0, 0, 200);
INSERT INTO BuildingUpgrades VALUES (6, 'Pretzels', 3, 6, 5, 1, 0, 0, 0, 50);
INSERT INTO BuildingUpgrades VALUES (7, 'Axles', 3, 283, 1.2, 12, 0, 0, 0, 80);
INSERT INTO BuildingUpgrades VALUES (8, '#Ledger', 30, 15, 9, 1, 0, 0, 1, 0);
INSERT INTO BuildingUpgrades VALUES (9, 'Counter', 31, 0, 0, 1, 0, 0, 1, 0);
INSERT INTO BuildingUpgrades VALUES (10, 'MillWheel', 32, 0, 0, 1, 0, 0, 1, 0);
INSERT INTO BuildingUpgrades VALUES (11, 'Icing', 31, 0, 0, 1, 0, 0, 0, 10);
INSERT INTO BuildingUpgrades VALUES (12, 'Flour', 30, 0, 0, 1, 0, 0, 0, 10);
INSERT INTO BuildingUpgrades VALUES (13, 'AnUpgradeWhoseNameIsFarLongerThanItsField', 36, 0, 0, 1, 0, 0, 0, 10);
INSERT INTO BuildingUpgrades VALUES (20, 'Bell', 6, 32, 1, 1, 0, 0, 0, 500);
)";
  }

  // A building of the prototype owned by a new player's dynasty holding `money` (a computer
  // dynasty would give the building a budget of its own to pay from).
  cl_Building* Owned(int proto, float money) {
    cl_Building* building = Build(proto);
    // Checked with EXPECT because a fatal ASSERT cannot be used in a function that returns a
    // value. Null is handed on, and callers that go on to use the building assert on it.
    EXPECT_NE(building, nullptr);
    if (!building) return nullptr;
    cl_Dynasty* dynasty = cl_Dynasty::Create(m_spWorld, -1, true, false);
    cl_Sim* owner = NewSim();
    // The sim joins the dynasty before it buys, so that the purchase gives the building an owner
    // sim and a dynasty together.
    EXPECT_TRUE(dynasty->AddMember(*owner));
    EXPECT_TRUE(building->Buy(owner, BM_NOPAY));
    // The money is added after the free purchase, so the tests start from the stated sum, provided
    // a new dynasty has none of its own.
    dynasty->ChangeMoney(money, "Test", false);
    return building;
  }

  static std::vector<int> Ids(kernel::cl_Array<cl_Building::st_UpgradeInfo> const& upgrades) {
    std::vector<int> ids;
    for (auto const& info : upgrades) ids.push_back(info.ID);
    return ids;
  }
  // What the building may still acquire, in the order GetUpgradeList gives. That call appends to
  // its argument, hence a new array each time.
  static std::vector<int> Offered(cl_Building const& building) {
    kernel::cl_Array<cl_Building::st_UpgradeInfo const*> list;
    building.GetUpgradeList(list);
    std::vector<int> ids;
    for (auto const* info : list) ids.push_back(info->ID);
    return ids;
  }
  // The upgrades the building already has. Tests compare the whole sequence, so a duplicate or a
  // changed order fails just as a missing id does.
  static std::vector<int> Owned(cl_Building const& building) {
    return {building.GetUpgrades().begin(), building.GetUpgrades().end()};
  }
  // The sources of the impact's entries on the object, leaving out the speed a sim's dexterity
  // gives it (its own impact 283 of a source of its own).
  static std::vector<int32_t> SourcesOf(cl_OrvelObject& object, uint32_t impact) {
    constexpr int32_t kDexteritySource = 0x40000002;
    std::vector<int32_t> sources;
    for (cl_GImpact const& entry : object.GetImpactHolder().GetImpactVector()) {
      if (entry.GetID() == impact && entry.GetSource() != kDexteritySource) {
        EXPECT_EQ(entry.GetTimeType(), 3);
        sources.push_back(entry.GetSource());
      }
    }
    return sources;
  }
  // The event types in the order they were sent. Tests clear m_Events just before the step they
  // watch, otherwise earlier events would be included.
  std::vector<cl_HUDGameEvent::en_Type> HudTypes() const {
    std::vector<cl_HUDGameEvent::en_Type> types;
    for (auto const& event : m_Hud->m_Events) types.push_back(event->m_Type);
    return types;
  }
};

TEST_F(BuildingUpgrade, TheLookupReadsEveryRecordOnceSkippingGapsAndKeepingTheLast) {
  // The buildings 3, 30, 31, 32 and 36 are all of the bakery type, so their upgrades share one
  // list whatever their level or variant. Ids run in ascending order, with 3 left out.
  EXPECT_EQ(Ids(cl_Building::GetBuildingTypeUpgrades(EN_BUILDINGTYPE_BAKERY)),
            (std::vector<int>{1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
  // Record 20 is the highest id and follows a gap of six. It is found only if the scan includes
  // the maximum id and does not stop at a missing record.
  EXPECT_EQ(Ids(cl_Building::GetBuildingTypeUpgrades(EN_BUILDINGTYPE_MARKET)),
            std::vector<int>{kBell});
  EXPECT_TRUE(cl_Building::GetBuildingTypeUpgrades(99).IsEmpty());
  // Filled once: asking again adds nothing.
  cl_Building::UpdateBuildingUpgradeLookup();
  EXPECT_EQ(cl_Building::GetBuildingTypeUpgrades(EN_BUILDINGTYPE_BAKERY).GetSize(), 12);

  cl_Building::st_UpgradeInfo const* oven =
      cl_Building::GetBuildingUpgradeByType(EN_BUILDINGTYPE_BAKERY, kStoneOven);
  ASSERT_NE(oven, nullptr);
  EXPECT_EQ(oven->room, 4u);
  // Level is not a column of the upgrade table. It comes from the building named in the record:
  // building 3 is level 1, while for the icing building 31 gives level 3 and sublevel 1.
  EXPECT_EQ(oven->level, 1u);
  EXPECT_EQ(oven->impact, 4);
  EXPECT_EQ(oven->impactvalue, 1.5f);
  EXPECT_EQ(oven->impact_receiver, 3);
  EXPECT_EQ(oven->cost, 200.0f);
  EXPECT_FALSE(oven->standard);
  EXPECT_STREQ(oven->name, "StoneOven");
  cl_Building::st_UpgradeInfo const* pastry =
      cl_Building::GetBuildingUpgradeByType(EN_BUILDINGTYPE_BAKERY, kIcing);
  ASSERT_NE(pastry, nullptr);
  EXPECT_EQ(pastry->level, 3u);
  EXPECT_EQ(pastry->sublevel, 1);
  // Names are cut to 31 characters, so two upgrades whose names differ only after that point could
  // not be told apart by the stored name.
  EXPECT_STREQ(cl_Building::GetBuildingUpgradeByType(EN_BUILDINGTYPE_BAKERY, kLongName)->name,
               "AnUpgradeWhoseNameIsFarLongerTh");
  EXPECT_EQ(cl_Building::GetBuildingUpgradeByType(EN_BUILDINGTYPE_BAKERY, 3), nullptr);
  // The shelves exist, but for bakeries. The lookup needs type and id to match and does not fall
  // back to another type.
  EXPECT_EQ(cl_Building::GetBuildingUpgradeByType(EN_BUILDINGTYPE_MARKET, kShelves), nullptr);

  EXPECT_EQ(cl_Building::UpgradeToProduce(EN_BUILDINGTYPE_BAKERY, 5),
            static_cast<unsigned>(kPretzels));
  // The standard workplaces carry the value 4 too, but for impact 1. Only an upgrade with the
  // product impact counts, so item 4 has none and the answer is 0.
  EXPECT_EQ(cl_Building::UpgradeToProduce(EN_BUILDINGTYPE_BAKERY, 4), 0u);
  // Names are compared without regard to case. Failure is -1 here, unlike UpgradeToProduce, where
  // 0 means that nothing was found.
  EXPECT_EQ(cl_Building::GetUpgradeIDFromName("sHeLvEs"), kShelves);
  EXPECT_EQ(cl_Building::GetUpgradeIDFromName("Bell"), kBell);
  EXPECT_EQ(cl_Building::GetUpgradeIDFromName("Nothing"), -1);

  struct st_Title {
    en_BuildingType type;
    int level;
    int title;
  } const titles[] = {{EN_BUILDINGTYPE_RESIDENCE, 1, 2}, {EN_BUILDINGTYPE_RESIDENCE, 4, 5},
                      {EN_BUILDINGTYPE_RESIDENCE, 5, 7}, {EN_BUILDINGTYPE_RESIDENCE, 6, 0},
                      {EN_BUILDINGTYPE_RESIDENCE, 0, 0}, {EN_BUILDINGTYPE_BAKERY, 2, 0}};
  // Titles follow level plus one up to level 4, which needs 5, but level 5 needs 7. Levels outside
  // 1 to 5 and other building types need none, which is 0.
  for (auto const& c : titles) {
    EXPECT_EQ(cl_Building::GetNeededTitle(c.type, c.level), c.title)
        << c.type << " level " << c.level;
  }
}

TEST_F(BuildingUpgrade, AMissingTableLeavesTheLookupEmptyForGood) {
  // Renaming the table makes it impossible to find under its usual name while its records stay as
  // they are.
  services::cl_Database::GetInstance()->GetTable("BuildingUpgrades")->SetName("BuildingUpgradez");
  EXPECT_TRUE(cl_Building::GetBuildingTypeUpgrades(EN_BUILDINGTYPE_BAKERY).IsEmpty());
  EXPECT_EQ(cl_Building::GetUpgradeIDFromName("Shelves"), -1);
  // The table is back, yet the lookup stays empty: the first attempt counts as the filling even
  // when it found nothing. Only ResetUpgradeLookup starts it again.
  services::cl_Database::GetInstance()->GetTable("BuildingUpgradez")->SetName("BuildingUpgrades");
  EXPECT_TRUE(cl_Building::GetBuildingTypeUpgrades(EN_BUILDINGTYPE_BAKERY).IsEmpty());
}

TEST_F(BuildingUpgrade, BuyingAnUpgradeAsksOwnershipThenMoneyUnlessItIsGiven) {
  cl_Building* bakery = Owned(kBakery, 120.0f);
  ASSERT_NE(bakery, nullptr);
  cl_Dynasty* dynasty = bakery->GetDynasty();
  // The standard upgrade came with the building.
  EXPECT_EQ(Owned(*bakery), std::vector<int>{kWorkplaces});

  // The cases build on each other and must keep their order. The dynasty starts with 120, pays 100
  // for the shelves and stays at 20, because the bake house that cost too much before is then
  // given for nothing.
  struct st_Case {
    char const* what;
    int id;
    bool pay;
    bool built;
    float moneyAfter;
  } const cases[] = {
      {"owned already: nothing paid", kWorkplaces, true, false, 120.0f},
      {"unknown to the type", kBell, true, false, 120.0f},
      {"too little money", kBakehouse, true, false, 120.0f},
      {"paid", kShelves, true, true, 20.0f},
      {"given without any check", kBakehouse, false, true, 20.0f},
      {"owned after giving", kBakehouse, true, false, 20.0f},
  };
  for (auto const& c : cases) {
    m_Hud->m_Events.clear();
    // Taken before the call, since a refusal has two meanings: an upgrade already owned stays
    // owned, and one never acquired stays missing.
    bool const before = bakery->HasUpgrade(c.id);
    EXPECT_EQ(bakery->BuildUpgrade(c.id, c.pay), c.built) << c.what;
    EXPECT_EQ(dynasty->GetMoney(), c.moneyAfter) << c.what;
    EXPECT_EQ(bakery->HasUpgrade(c.id), before || c.built) << c.what;
    // A successful build sends exactly one event, whether paid or given, and a refused one sends
    // none.
    EXPECT_EQ(HudTypes(), c.built ? std::vector{cl_HUDGameEvent::EN_TYPE_UPGRADE_BUILT}
                                  : std::vector<cl_HUDGameEvent::en_Type>{})
        << c.what;
  }
  EXPECT_EQ(Owned(*bakery), (std::vector<int>{kWorkplaces, kShelves, kBakehouse}));
  EXPECT_TRUE(bakery->HasUpgrade(kernel::cl_String("SHELVES")));
  EXPECT_FALSE(bakery->HasUpgrade(kernel::cl_String("Pretzels")));
  // Bought upgrades count, standard ones do not.
  EXPECT_EQ(bakery->GetUpgradesValue(), 400);

  // The bake house added its room, once.
  kernel::cl_CoreNode* rooms = bakery->GetRoomsNode();
  int made = 0;
  for (int i = 0; i < rooms->GetChildCnt(); ++i) {
    auto* room = yarvo::DynamicCast<cl_Room>(rooms->GetChildAt(i));
    // The room type of a room made by an upgrade is the upgrade's id. That link is how the room
    // can be found again later.
    if (room && room->GetRoomTypeID() == kBakehouse) {
      ++made;
      EXPECT_EQ(room->GetSceneID(), 7);
      EXPECT_STREQ(room->GetName(), "Bakehouse");
    }
  }
  EXPECT_EQ(made, 1);
  bakery->BuildUpgrade(kPretzels, false);
  // The pretzels name no scene and so bring no room. The count also shows that building another
  // upgrade does not make the bake house room a second time.
  EXPECT_EQ(rooms->GetChildCnt(), 1);
}

TEST_F(BuildingUpgrade, OffersFollowLevelVariantStandardAndRoomPrerequisite) {
  // With 250 the bake house at 300 is out of reach, yet it is in the offered list. The list
  // ignores money, while CanUpgrade takes it into account.
  cl_Building* bakery = Owned(kBakery, 250.0f);
  ASSERT_NE(bakery, nullptr);
  // No standard upgrade, none of a higher level, none whose room is missing.
  EXPECT_EQ(Offered(*bakery), (std::vector<int>{kShelves, kBakehouse, kPretzels, kAxles}));
  EXPECT_FALSE(bakery->CanUpgrade(kStoneOven));
  // The oven is the only upgrade here with a productivity impact, and its bake house is missing.
  // FindUpgrade respects the same room condition as the offers and returns -1.
  EXPECT_EQ(bakery->FindUpgrade(cl_Building::EN_UPGRADEIMPACT_PRODUCTIVITY), -1);
  EXPECT_EQ(bakery->FindUpgrade(cl_Building::EN_UPGRADEIMPACT_PRODUCT), kPretzels);

  // Each refused row breaks one rule, so a failure points to the rule by its label.
  struct st_Case {
    char const* what;
    int id;
    bool can;
  } const before[] = {{"negative", -1, false},
                      {"standard", kWorkplaces, false},
                      {"level 2", kFlour, false},
                      {"other type", kBell, false},
                      {"gap", 3, false},
                      {"too dear", kBakehouse, false},
                      {"affordable", kShelves, true}};
  for (auto const& c : before) EXPECT_EQ(bakery->CanUpgrade(c.id), c.can) << c.what;

  ASSERT_TRUE(bakery->BuildUpgrade(kBakehouse, false));
  // The bake house leaves the list because it is owned, and the stone oven enters because its room
  // now exists. At 200 the oven is also within the 250 still held, as the bake house was not paid
  // for.
  EXPECT_EQ(Offered(*bakery), (std::vector<int>{kShelves, kStoneOven, kPretzels, kAxles}));
  EXPECT_TRUE(bakery->CanUpgrade(kStoneOven));
  EXPECT_FALSE(bakery->CanUpgrade(kBakehouse));
  EXPECT_EQ(bakery->FindUpgrade(cl_Building::EN_UPGRADEIMPACT_PRODUCTIVITY), kStoneOven);
  // Appended to, not cleared.
  kernel::cl_Array<cl_Building::st_UpgradeInfo const*> list;
  bakery->GetUpgradeList(list);
  bakery->GetUpgradeList(list);
  // Two calls on the same array give four offers each, hence eight entries. Callers that reuse an
  // array have to empty it themselves.
  EXPECT_EQ(list.GetSize(), 8);
}

TEST_F(BuildingUpgrade, AVariantlessBuildingGetsTheStandardsOfEveryVariantButIsOfferedOnlyItsOwn) {
  cl_Building* grand = Owned(kGrandBakery, 1000.0f);
  cl_Building* pastry = Owned(kPastry, 1000.0f);
  cl_Building* mill = Owned(kMill, 1000.0f);
  ASSERT_TRUE(grand && pastry && mill);
  // Standards of all levels up to the building's own are granted. Level 3 brings in both variants
  // here because the building has variant 0, while the pastry shop and the mill get only the one
  // that matches.
  EXPECT_EQ(Owned(*grand), (std::vector<int>{kWorkplaces, kLedger, kCounter, kMillWheel}));
  EXPECT_EQ(Owned(*pastry), (std::vector<int>{kWorkplaces, kLedger, kCounter}));
  EXPECT_EQ(Owned(*mill), (std::vector<int>{kWorkplaces, kLedger, kMillWheel}));
  // Offers are stricter than grants: a variant 0 building gets the counter of variant 1 as a
  // standard, but is not offered the icing of the same variant.
  std::vector<int> const grandOffers = Offered(*grand);
  EXPECT_EQ(std::count(grandOffers.begin(), grandOffers.end(), kIcing), 0);
  // The long-named upgrade belongs to building 36, which has no variant itself, so it matches the
  // grand bakery exactly.
  EXPECT_EQ(std::count(grandOffers.begin(), grandOffers.end(), kLongName), 1);
  std::vector<int> const pastryOffers = Offered(*pastry);
  EXPECT_EQ(std::count(pastryOffers.begin(), pastryOffers.end(), kIcing), 1);
  EXPECT_FALSE(grand->CanUpgrade(kIcing));
  EXPECT_TRUE(pastry->CanUpgrade(kIcing));
  // Its main room (scene 19) came first, named after the type.
  auto* main = yarvo::DynamicCast<cl_Room>(grand->GetRoomsNode()->GetChildAt(0));
  ASSERT_NE(main, nullptr);
  // Type 0 marks the main room, which no upgrade made. Upgrade ids in the table start at 1, so the
  // two kinds do not collide.
  EXPECT_EQ(main->GetRoomTypeID(), 0);
  EXPECT_EQ(main->GetSceneID(), 19);
  EXPECT_STREQ(main->GetName(), "bakery");
}

TEST_F(BuildingUpgrade, AnImpactReachesTheReceiversItsBitsNameWithTheBuildingAsSource) {
  cl_Building* bakery = Owned(kBakery, 0.0f);
  ASSERT_NE(bakery, nullptr);
  cl_Sim* worker = NewSim();
  // Sharing the building's dynasty is what makes this sim count as a worker in this test. The
  // stranger has none, and the owner shares the dynasty but belongs to the family, so both are
  // passed over.
  worker->SetDynasty(bakery->GetDynasty());
  cl_Sim* stranger = NewSim();  // of no dynasty
  cl_Sim* family = bakery->GetOwnerSim();
  auto* cart = yarvo::DynamicCast<cl_Cart>(
      static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Cart", nullptr)));
  auto* ship = yarvo::DynamicCast<cl_Ship>(
      static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Ship", nullptr)));
  ASSERT_TRUE(cart && ship && family);
  // The candidates are linked under the people node before the upgrades are built, because
  // receivers are looked up at the moment of building.
  kernel::cl_CoreNode* people = bakery->GetPeopleNode();
  for (cl_OrvelObject* object :
       std::vector<cl_OrvelObject*>{worker, stranger, family, cart, ship}) {
    people->AddLink(*object);
  }
  int const source = bakery->GetID();

  ASSERT_TRUE(bakery->BuildUpgrade(kBakehouse, false));
  ASSERT_TRUE(bakery->BuildUpgrade(kStoneOven, false));  // building and workers
  // The building's id serves as the source on every receiver, which allows the effect to be traced
  // back to this building later.
  EXPECT_EQ(SourcesOf(*bakery, 4), std::vector<int32_t>{source});
  EXPECT_EQ(bakery->GetProductivity(), 1.5f);
  EXPECT_EQ(SourcesOf(*worker, 4), std::vector<int32_t>{source});
  EXPECT_TRUE(SourcesOf(*stranger, 4).empty());
  EXPECT_TRUE(SourcesOf(*family, 4).empty());
  EXPECT_TRUE(SourcesOf(*cart, 4).empty());

  ASSERT_TRUE(bakery->BuildUpgrade(kAxles, false));  // carts and ships
  EXPECT_EQ(SourcesOf(*cart, 283), std::vector<int32_t>{source});
  EXPECT_EQ(SourcesOf(*ship, 283), std::vector<int32_t>{source});
  // Compared with tolerance, as 1.2 has no exact binary form. The 1.5 above is exact and can be
  // compared directly.
  EXPECT_FLOAT_EQ(cart->GetImpact(283), 1.2f);
  EXPECT_TRUE(SourcesOf(*bakery, 283).empty());
  EXPECT_TRUE(SourcesOf(*worker, 283).empty());
}

TEST_F(BuildingUpgrade, TheBuildingAnswersItsOwnImpactsAndResetsThem) {
  cl_Building* bakery = Owned(kBakery, 0.0f);
  ASSERT_NE(bakery, nullptr);
  // A standard stock is added so that the slot impacts have something to act on besides the sale
  // inventory. It starts with two slots and three pieces of item 5.
  auto* stock = new cl_Inventory();
  bakery->AddInventory(stock, INVENTORY_STD);
  stock->SetMaxSlotCnt(2);
  stock->AddItems(5, 3, 1.0f);
  cl_Inventory* sale = bakery->GetInventory(INVENTORY_SELL);
  ASSERT_NE(sale, nullptr);

  // Fractions are cut off, not rounded: 6.9 gives 6 workers, and 5.7 and 30.2 below give 5 slots
  // and a capacity of 30.
  bakery->ProcessImpactEffect(1, 6.9f);
  EXPECT_EQ(bakery->GetMaxWorkers(), 6);
  bakery->ProcessImpactEffect(2, 5.7f);
  EXPECT_EQ(stock->GetMaxSlotCnt(), 5);
  bakery->ProcessImpactEffect(3, 30.2f);
  // Impact 3 sets the capacity of both the stock and the sale inventory. Changing slots and
  // capacity leaves the goods already stored untouched.
  EXPECT_EQ(stock->GetSlotCapacity(), 30);
  EXPECT_EQ(sale->GetSlotCapacity(), 30);
  EXPECT_EQ(stock->GetItemCnt(5), 3);

  // The value's size names the item and its sign the action: 5 adds item 5 and -5 takes it out.
  // The rows run in sequence on the same building, so each expected list depends on the rows
  // before it.
  struct st_Product {
    float value;
    std::vector<uint16_t> made;
    bool gathering;
  } const products[] = {
      {5.0f, {5}, false},    // made from now on
      {8.0f, {5, 8}, true},  // a gathered good
      {-5.0f, {8}, true},    // the flag stays once set
      {-5.0f, {8}, true},    // removal never adds
      {42.0f, {8}, true},    // an unknown item: nothing
  };
  for (auto const& c : products) {
    bakery->ProcessImpactEffect(6, c.value);
    EXPECT_EQ(std::vector<uint16_t>(bakery->GetProduction().begin(), bakery->GetProduction().end()),
              c.made)
        << c.value;
    EXPECT_EQ(bakery->HasGatheringResources(), c.gathering) << c.value;
  }
  bakery->ProcessImpactEffect(4, 0.75f);
  // The productivity is replaced by the given value, so 0.75 slows the building.
  EXPECT_EQ(bakery->GetProductivity(), 0.75f);
  // Impact 32 only concerns market stands.
  bakery->ProcessImpactEffect(32, 1.0f);
  EXPECT_EQ(bakery->GetMaxWorkers(), 6);

  // Returns to neutral values so that impacts can be applied afresh: additive ones to 0, the
  // productivity factor to 1. The stock is left without slots, and the three pieces stored earlier
  // no longer occupy any.
  bakery->ResetUpgradeImpacts();
  EXPECT_EQ(bakery->GetMaxWorkers(), 0);
  EXPECT_EQ(bakery->GetProductivity(), 1.0f);
  EXPECT_TRUE(bakery->GetProduction().empty());
  EXPECT_FALSE(bakery->HasGatheringResources());
  EXPECT_EQ(stock->GetMaxSlotCnt(), 0);
  EXPECT_EQ(stock->GetSlotCapacity(), 0);
  EXPECT_EQ(stock->GetUsedSlotCnt(), 0);
  EXPECT_TRUE(stock->GetRemoveEmptySlots());
}

TEST_F(BuildingUpgrade, OnlyAListedTargetLevelsUpWorkerHousingAndPublicBuildings) {
  cl_Building* housing = Build(kHousing);
  cl_Building* hall = Build(kTownHall);
  cl_Building* tower = Build(kTower);
  ASSERT_TRUE(housing && hall && tower);
  // A target of -1 asks for any next level. Housing and the town hall refuse that but accept their
  // listed successor, so for them the caller has to name the prototype.
  struct st_Case {
    char const* what;
    cl_Building* building;
    int proto;
    bool can;
  } const cases[] = {
      {"worker housing, any", housing, -1, false},
      {"worker housing, listed", housing, kHousing2, true},
      {"worker housing, unlisted", housing, kUpgradeBakery2, false},
      {"public, any", hall, -1, false},
      {"public, listed", hall, kTownHall2, true},
      {"type 30", tower, -1, false},
  };
  for (auto const& c : cases) EXPECT_EQ(c.building->CanLevelUp(c.proto), c.can) << c.what;
  // The successor is known even though CanLevelUp(-1) refuses. GetLevelUpBuilding only looks up
  // the next prototype, and its answer is not a permission.
  EXPECT_EQ(housing->GetLevelUpBuilding(), kHousing2);
  EXPECT_EQ(tower->GetLevelUpBuilding(), -1);
  // The state overrides the table: the same target that was accepted a moment ago is now refused.
  ASSERT_TRUE(hall->SetStateImpact(1, "no_upgrades"));
  EXPECT_FALSE(hall->CanLevelUp(kTownHall2));
}

TEST_F(BuildingUpgrade, AWorkshopLevelsUpWhenAMemberOfItsOwnersDynastyMayOwnTheNextLevel) {
  cl_Building* unowned = Build(kBakery);
  ASSERT_NE(unowned, nullptr);
  // Without an owner there is no dynasty whose members could be asked, so a workshop cannot level
  // up at all.
  EXPECT_FALSE(unowned->CanLevelUp(-1));
  EXPECT_FALSE(unowned->LevelMeUp(-1));

  cl_Building* bakery = Owned(kBakery, 0.0f);
  ASSERT_NE(bakery, nullptr);
  // Switched on before the permitted cases. The flag is static and would affect later tests if
  // TearDown did not clear it.
  cl_OrvelWorld::s_bPlayerHasTotalControl = true;
  EXPECT_TRUE(bakery->CanLevelUp(-1));
  EXPECT_TRUE(bakery->CanLevelUp(kUpgradeBakery2));
  // The pastry shop is level 3 and the bakery level 1. Only a direct successor is accepted, so a
  // level cannot be skipped even with full control.
  EXPECT_FALSE(bakery->CanLevelUp(kPastry));
  EXPECT_FALSE(bakery->LevelMeUp(kPastry));
  // A refused request leaves no target behind. The property is written only once the level-up is
  // accepted, so a zero means that none is pending.
  EXPECT_EQ(bakery->GetValueInt("LevelUpProto"), 0);

  ASSERT_TRUE(bakery->LevelMeUp(-1));
  // The -1 has been resolved to the actual successor before it is stored, so the state later finds
  // a concrete prototype.
  EXPECT_EQ(bakery->GetValueInt("LevelUpProto"), kUpgradeBakery2);
  EXPECT_TRUE(bakery->GetState(cl_OrvelObject::FindState("levelingup")));
  // The state carries the level-up out later: the prototype stays for now.
  EXPECT_EQ(bakery->GetProto(), kBakery);
}

TEST_F(BuildingUpgrade, InternalLevelUpSwitchesThePrototypeAndGrantsTheNewStandards) {
  cl_Building* top = Build(kPastry);
  ASSERT_NE(top, nullptr);
  // Zero asks the method to choose the next level itself. The pastry shop is the end of its line,
  // so the call fails and the prototype stays as it was.
  EXPECT_FALSE(top->InternalLevelUp(0, true));
  EXPECT_EQ(top->GetProto(), kPastry);

  cl_Building* bakery = Owned(kBakery, 0.0f);
  ASSERT_NE(bakery, nullptr);
  ASSERT_TRUE(bakery->BuildUpgrade(kShelves, false));
  m_Hud->m_Events.clear();
  ASSERT_TRUE(bakery->InternalLevelUp(0, true));
  EXPECT_EQ(bakery->GetProto(), kUpgradeBakery2);
  EXPECT_EQ(bakery->GetLevel(), 2);
  // Upgrades already owned survive the switch, and the ledger, the standard of level 2, is added
  // to them.
  EXPECT_EQ(Owned(*bakery), (std::vector<int>{kWorkplaces, kShelves, kLedger}));
  EXPECT_EQ(HudTypes(), (std::vector{cl_HUDGameEvent::EN_TYPE_UPGRADE_BUILT,
                                     cl_HUDGameEvent::EN_TYPE_BUILDING_CHANGED,
                                     cl_HUDGameEvent::EN_TYPE_UPGRADE_BUILT}));
  // From level 2 there are several successors, so the mill is named explicitly. Only the mill
  // wheel follows, not the counter, because the building now has variant 2.
  ASSERT_TRUE(bakery->InternalLevelUp(kMill, true));
  EXPECT_EQ(bakery->GetSubLevel(), 2);
  EXPECT_EQ(Owned(*bakery), (std::vector<int>{kWorkplaces, kShelves, kLedger, kMillWheel}));
}

TEST_F(BuildingUpgrade, UnderTheEditorSwitchALevelUpChangesOnlyThePrototype) {
  cl_Building* bakery = Owned(kBakery, 0.0f);
  ASSERT_NE(bakery, nullptr);
  // The switch is a property on the game object, set after the purchase so that the bakery gets
  // its first standards in the usual way. The ledger of level 2 is then not granted and the HUD
  // hears nothing.
  m_spGame->SetValueInt("Editor", 1);
  m_Hud->m_Events.clear();
  ASSERT_TRUE(bakery->InternalLevelUp(kUpgradeBakery2, true));
  EXPECT_EQ(bakery->GetProto(), kUpgradeBakery2);
  EXPECT_EQ(Owned(*bakery), std::vector<int>{kWorkplaces});
  EXPECT_TRUE(m_Hud->m_Events.empty());
}

TEST_F(BuildingUpgrade, ALevelUpKeepsAMainRoomOfTheSameSceneAndReplacesAnother) {
  cl_Building* forge = Owned(kForge1, 0.0f);
  ASSERT_NE(forge, nullptr);
  kernel::cl_CoreNode* rooms = forge->GetRoomsNode();
  // Held by a smart pointer so that the old room stays alive after it is replaced. Otherwise a new
  // room could be given the same address and the comparison below would prove nothing.
  cl_SmartPointer<cl_Room> first = yarvo::DynamicCast<cl_Room>(rooms->GetChildAt(0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetSceneID(), 5);
  cl_Sim* visitor = NewSim();
  visitor->SetAssignedArea(forge);

  // Both prototypes use scene 5, so the very same room object remains and the visitor's assignment
  // to the forge is not disturbed.
  ASSERT_TRUE(forge->InternalLevelUp(kForge2, true));
  EXPECT_EQ(rooms->GetChildAt(0), first.Get());
  EXPECT_EQ(visitor->GetAssignedArea(), forge);

  // Here the scene changes from 5 to 6. The old room is taken out and a new one takes its place as
  // first child, so the count stays at one, and the visitor is sent out of the forge.
  ASSERT_TRUE(forge->InternalLevelUp(kForge3, true));
  auto* replaced = yarvo::DynamicCast<cl_Room>(rooms->GetChildAt(0));
  ASSERT_NE(replaced, nullptr);
  EXPECT_NE(replaced, first.Get());
  EXPECT_EQ(replaced->GetSceneID(), 6);
  EXPECT_STREQ(replaced->GetName(), "smithy");
  EXPECT_EQ(rooms->GetChildCnt(), 1);
  EXPECT_NE(visitor->GetAssignedArea(), forge);
  // Without rebuilding, the room stays whatever the scene.
  cl_Building* other = Owned(kForge1, 0.0f);
  cl_Room* kept = yarvo::DynamicCast<cl_Room>(other->GetRoomsNode()->GetChildAt(0));
  // The second argument decides on rebuilding. With false the room of scene 5 stays although the
  // new prototype asks for 6.
  ASSERT_TRUE(other->InternalLevelUp(kForge3, false));
  EXPECT_EQ(other->GetRoomsNode()->GetChildAt(0), kept);
}

TEST_F(BuildingUpgrade, TheLevelUpTreeHasAPlanePerLevelFromTheFirstLevelOn) {
  cl_Building* bakery = Owned(kUpgradeBakery2, 0.0f);
  ASSERT_NE(bakery, nullptr);
  cl_OrvelWorld::s_bPlayerHasTotalControl = true;
  // The parser has to be in place before the tree is made, as captions and names are parsed during
  // its creation.
  playcore::cl_TextSystem::GetInstance()->SetParser(new cl_ArgumentsParser());
  cl_SmartPointer<cl_TreeRoot> tree = bakery->CreateLevelUpTree();
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetOwnerID(), bakery->GetID());
  ASSERT_EQ(tree->GetPlaneCnt(), 3);
  // The building is at level 2, yet the tree starts with its predecessor at level 1. The last
  // plane holds all three level 3 buildings, the one without a variant included.
  std::vector<std::vector<int>> const protos = {
      {kBakery}, {kUpgradeBakery2}, {kPastry, kMill, kGrandBakery}};
  for (int p = 0; p < 3; ++p) {
    cl_PlaneNode* plane = tree->GetPlane(p);
    ASSERT_NE(plane, nullptr);
    kernel::cl_String const utf8 = plane->GetCaption().ToUtf8();
    std::string const caption = utf8.GetBuffer() ? utf8.GetBuffer() : "";
    // The caption's label and level number, substituted by the game's parser.
    EXPECT_EQ(caption, "Level" + std::to_string(p + 1) + " | Level " + std::to_string(p + 1));
    ASSERT_EQ(plane->GetChildCnt(), static_cast<int>(protos[p].size()));
    for (int n = 0; n < plane->GetChildCnt(); ++n) {
      cl_TreeNode* node = plane->GetNode(n);
      ASSERT_NE(node, nullptr);
      EXPECT_EQ(node->GetGamelogicId(), protos[p][n]);
      EXPECT_EQ(node->GetGameObjectProto(), protos[p][n]);
      kernel::cl_String const name = node->GetText().ToUtf8();
      // Node names are text labels formed from the prototype's name, for example
      // "_BUILDING_Mill_NAME". Nothing follows the bar, because they are made without arguments.
      EXPECT_EQ(std::string(name.GetBuffer() ? name.GetBuffer() : ""),
                "_BUILDING_" +
                    std::string(cl_OrvelWorld::GetBuildingInfo(protos[p][n])->name.GetBuffer()) +
                    "_NAME |");
      // Only the next level is open to this building.
      EXPECT_EQ(node->IsEnabled(), p == 2) << protos[p][n];
    }
  }
}

TEST_F(BuildingUpgrade, UpgradesTheirImpactsAndRoomsComeBackFromASavegame) {
  cl_Building* bakery = Owned(kBakery, 0.0f);
  ASSERT_NE(bakery, nullptr);
  ASSERT_TRUE(bakery->BuildUpgrade(kBakehouse, false));
  ASSERT_TRUE(bakery->BuildUpgrade(kStoneOven, false));
  ASSERT_TRUE(bakery->BuildUpgrade(kPretzels, false));
  int const id = bakery->GetID();
  // The load values the dynasty's capital again, upgrades included: the saved one must be current.
  bakery->GetDynasty()->Ping5Minutes();

  cl_SmartPointer<playcore::cl_SimWorld> again = worldsave::SaveLoadSame(*m_spWorld);
  ASSERT_NE(again, nullptr);
  // The loaded world keeps object ids, so the copy can be found by the number noted before saving.
  auto* copy = yarvo::DynamicCast<cl_Building>(static_cast<cl_Root*>(again->GetObjectByID(id)));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Owned(*copy), (std::vector<int>{kWorkplaces, kBakehouse, kStoneOven, kPretzels}));
  // One single entry shows that the saved impact and the restored upgrade do not both apply it. If
  // they did, the oven would be listed twice.
  EXPECT_EQ(SourcesOf(*copy, 4), std::vector<int32_t>{id});
  EXPECT_EQ(copy->GetProductivity(), 1.5f);
  EXPECT_EQ(std::vector<uint16_t>(copy->GetProduction().begin(), copy->GetProduction().end()),
            std::vector<uint16_t>{5});
  // The room keeps the upgrade that made it, so no second one is made for it.
  kernel::cl_CoreNode* rooms = copy->GetRoomsNode();
  ASSERT_EQ(rooms->GetChildCnt(), 1);
  auto* room = yarvo::DynamicCast<cl_Room>(rooms->GetChildAt(0));
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->GetRoomTypeID(), kBakehouse);
  EXPECT_EQ(room->GetSceneID(), 7);
  cl_OrvelWorld::s_bPlayerHasTotalControl = true;
  // A level-up goes through the upgrades again. The bake house is recognised by the room's type,
  // so the count stays at one here too.
  ASSERT_TRUE(copy->InternalLevelUp(kUpgradeBakery2, true));
  EXPECT_EQ(rooms->GetChildCnt(), 1);
}

// The data pack's bakery line and its upgrades, read as the game reads them.
class SampleUpgrades : public BuildingFixture {
 protected:
  // The base class sets up first with its own small tables, then the file system and database
  // singletons are destroyed and created anew from the data pack. A fatal failure here keeps the
  // test body from running.
  void SetUp() override {
    BuildingFixture::SetUp();
    services::cl_FileSystem::DestroyInstance();
    ASSERT_TRUE(services::cl_FileSystem::GetInstance()->Init(
        ORVELII_DATA_PACK_DIR, (m_Root / "user").c_str(), ORVELII_DATA_PACK_DIR));
    services::cl_Database::DestroyInstance();
    ASSERT_TRUE(services::cl_Database::Create()->Import("db/tables.dbt"));
    // Impact defaults, states and product info are derived from tables, so they are rebuilt after
    // the import. Done earlier, they would still reflect the fixture's tables.
    i_GLImpactHolder::ResetDefaultLookup();
    cl_OrvelObject::InitState();
    cl_OrvelWorld::FillProductInfo();
  }
  void TearDown() override {
    // The static lookup now holds records of the data pack and must not reach tests that use the
    // small tables.
    cl_Building::ResetUpgradeLookup();
    BuildingFixture::TearDown();
  }
};

TEST_F(SampleUpgrades, ABakeryOfTheFirstLevelGetsItsStandardsAndIsOfferedWhatItsRoomsAllow) {
  constexpr int kBakery1 = 9, kBakery2Proto = 10, kPastryShop = 11, kMillProto = 12;
  cl_Building* bakery = Build(kBakery1);
  ASSERT_NE(bakery, nullptr);
  // The bakery was built without an owner and still has its standards, so they come with the
  // building and not with a purchase.
  EXPECT_EQ(std::vector<int>(bakery->GetUpgrades().begin(), bakery->GetUpgrades().end()),
            (std::vector<int>{40, 41}));
  EXPECT_EQ(bakery->GetMaxWorkers(), 3);
  kernel::cl_Array<cl_Building::st_UpgradeInfo const*> offered;
  bakery->GetUpgradeList(offered);
  std::vector<int> ids;
  for (auto const* info : offered) ids.push_back(info->ID);
  // The stone oven waits for the bake house.
  EXPECT_EQ(ids, (std::vector<int>{5, 6, 42, 43}));
  // The leading # is part of the stored name and has to be given in the search as well.
  EXPECT_EQ(cl_Building::GetUpgradeIDFromName("#stockroom"), 41);
  EXPECT_EQ(cl_Building::GetBuildingUpgradeByType(EN_BUILDINGTYPE_MARKET, 48)->impact, 32);

  // Every upgrade names a building of a known type.
  services::cl_Table const* table =
      services::cl_Database::GetInstance()->GetTable("BuildingUpgrades");
  ASSERT_NE(table, nullptr);
  // The bound is inclusive because it is the highest id, not a count. Ids without a record return
  // null and are skipped.
  for (int id = 0; id <= table->GetMaxRecordID(); ++id) {
    if (services::cl_Record const* row = table->GetRecord(id)) {
      EXPECT_NE(cl_OrvelWorld::GetBuildingInfo(row->GetInt("buildingid")), nullptr) << id;
    }
  }
  // Three levels: the first levels up into the second, the second into both variants.
  EXPECT_EQ(cl_OrvelWorld::GetBuildingInfo(kBakery1)->levelUps, std::vector<int>{kBakery2Proto});
  EXPECT_EQ(cl_OrvelWorld::GetBuildingInfo(kBakery2Proto)->levelUps,
            (std::vector<int>{kPastryShop, kMillProto}));
  EXPECT_EQ(bakery->CreateLevelUpTree()->GetPlaneCnt(), 3);
}

// The data pack's productivity factor: the stone oven speeds the bakery and the worker it
// employs, and the worker is back to its own pace once fired.
TEST_F(SampleUpgrades, TheStoneOvenSpeedsTheBakeryAndItsWorkerUntilTheWorkerLeaves) {
  constexpr int kBakery1 = 9, kBakehouse = 43, kStoneOven = 44;
  cl_Building* bakery = Build(kBakery1);
  cl_Dynasty* dynasty = NewDynasty();
  cl_Sim* owner = NewSim();
  cl_Sim* worker = NewSim();
  ASSERT_TRUE(bakery && dynasty && owner && worker);
  ASSERT_TRUE(dynasty->AddMember(*owner));
  ASSERT_TRUE(bakery->Buy(owner, BM_NOPAY));
  worker->SetWorkingPlace(bakery);
  ASSERT_EQ(worker->GetWorkingPlaceId(), bakery->GetID());
  float const pace = worker->GetProductivity();
  // The worker's own pace depends on its level: at level 1 it is 0.64 + 0.06 = 0.70. It is noted
  // before the upgrades so that the later values can be compared with it.
  EXPECT_FLOAT_EQ(pace, 0.64f + 0.06f * static_cast<float>(worker->GetLevel()));

  ASSERT_TRUE(bakery->BuildUpgrade(kBakehouse, false));
  ASSERT_TRUE(bakery->BuildUpgrade(kStoneOven, false));
  EXPECT_FLOAT_EQ(bakery->GetProductivity(), 1.25f);
  // The factor multiplies the worker's own pace and does not replace it: at level 1, 1.25 times
  // 0.70 gives 0.875.
  EXPECT_FLOAT_EQ(worker->GetProductivity(), 1.25f * pace);
  // Firing has to take away the impact the bakery placed on the worker, which brings the pace back
  // to the value noted at the start.
  bakery->FireWorker(worker);
  EXPECT_FLOAT_EQ(worker->GetProductivity(), pace);
}

}  // namespace
}  // namespace buildingtest
