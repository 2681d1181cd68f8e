// The game's name and ID look-ups and the animation effects of an event.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DatabaseFixture.h"
#include "orvelgameobjects/Lookups.h"
#include "services/Database.h"
#include "services/FileSystem.h"

namespace lookuptest {
namespace {

namespace lookup = yarvo::playcore::lookup;

// The look-ups are free functions whose state outlives a single test, so the fixture clears them
// at both ends: rows read for one test's database must not answer in the next. Tests that need
// tables call MakeDatabase themselves, and those that don't see what the look-ups do without any.
class LookupsTest : public dbtest::DatabaseFixture {
 protected:
  void SetUp() override { lookup::ClearGameLookups(); }
  void TearDown() override {
    lookup::ClearGameLookups();
    dbtest::DatabaseFixture::TearDown();
  }
};

// No database is made here, so the skills answer without a table. Names match in any case. The two
// directions fail differently: an unknown name gives -1, while an ID outside 1 to 10 gives an
// empty string.
TEST_F(LookupsTest, SkillsAreAFixedList) {
  EXPECT_EQ(lookup::skill::Name2ID("SECRET_KNOWLEDGE"), 10);
  EXPECT_EQ(lookup::skill::Name2ID("RHETORIC"), 7);
  EXPECT_EQ(lookup::skill::Name2ID("Shadow_Arts"), 6);
  EXPECT_EQ(lookup::skill::Name2ID("swimming"), -1);
  EXPECT_STREQ(lookup::skill::ID2Name(1), "constitution");
  EXPECT_STREQ(lookup::skill::ID2Name(0), "");
  EXPECT_STREQ(lookup::skill::ID2Name(11), "");
  ASSERT_EQ(lookup::skill::NumRecords(), 10);
  std::vector<int> ids;
  for (int i = 0; i < lookup::skill::NumRecords(); ++i)
    ids.push_back(lookup::skill::RecordIndex2ID(i));
  // Record order is not ID order: indexes 0, 1 and 2 give 2, 3 and 1, and only from index 3 on is
  // the ID the index plus one. A caller that lists skills has to go through RecordIndex2ID.
  EXPECT_EQ(ids, (std::vector<int>{2, 3, 1, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(LookupsTest, DatabaseKindsReadTheirColumnAndSkipGaps) {
  MakeDatabase(R"(
CREATE TABLE Positions (id INTEGER PRIMARY KEY, name TEXT, label TEXT);
INSERT INTO Positions VALUES (1, 'Tower', 'OverTheMarket');
INSERT INTO Positions VALUES (2, 'Gate', 'CityGate');
CREATE TABLE Items (id INTEGER PRIMARY KEY, name TEXT);
INSERT INTO Items VALUES (0, 'Nothing');
INSERT INTO Items VALUES (1, 'Wheat');
INSERT INTO Items VALUES (2, 'Flour');
INSERT INTO Items VALUES (4, 'Bread');
CREATE TABLE Impacts (id INTEGER PRIMARY KEY, name TEXT);
INSERT INTO Impacts VALUES (3, 'Blessed');
CREATE TABLE OrvelResource (id INTEGER PRIMARY KEY, name TEXT);
INSERT INTO OrvelResource VALUES (2, 'WheatField');
CREATE TABLE BuildingNPC (id INTEGER PRIMARY KEY, name TEXT);
INSERT INTO BuildingNPC VALUES (5, 'Guard');
CREATE TABLE State (id INTEGER PRIMARY KEY, name TEXT);
INSERT INTO State VALUES (1, 'dead');
)");
  // "Positions" is named by its label.
  EXPECT_EQ(lookup::positions::Name2ID("citygate"), 2);
  // "Gate" stands in row 2's name column, which this kind does not search.
  EXPECT_EQ(lookup::positions::Name2ID("Gate"), -1);
  EXPECT_STREQ(lookup::positions::ID2Name(1), "OverTheMarket");

  // A gap at row 3: no ID 3, and the record list passes over it.
  EXPECT_STREQ(lookup::item::ID2Name(3), "");
  // The count is of rows, not the highest ID plus one: IDs 0, 1, 2 and 4 make four records, and
  // index 3 gives ID 4. ID 0 counts as a record like the others.
  ASSERT_EQ(lookup::item::NumRecords(), 4);
  std::vector<int> ids;
  for (int i = 0; i < lookup::item::NumRecords(); ++i)
    ids.push_back(lookup::item::RecordIndex2ID(i));
  EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 4}));
  EXPECT_EQ(lookup::item::Name2ID("BREAD"), 4);

  EXPECT_EQ(lookup::impact::Name2ID("blessed"), 3);
  EXPECT_EQ(lookup::orvelresource::Name2ID("WheatField"), 2);
  EXPECT_EQ(lookup::building_npc::Name2ID("guard"), 5);
  EXPECT_STREQ(lookup::state::ID2Name(1), "dead");
}

TEST_F(LookupsTest, AMissingTableFailsUntilItIsThere) {
  EXPECT_EQ(lookup::item::Name2ID("Wheat"), -1);
  // A missing table gives a null pointer, unlike a missing row in a table that was read, which
  // gives an empty string.
  EXPECT_EQ(lookup::item::ID2Name(1), nullptr);
  EXPECT_EQ(lookup::item::NumRecords(), 0);
  // 0 can also be a real ID, so this result alone does not show failure; the record count does.
  EXPECT_EQ(lookup::item::RecordIndex2ID(0), 0);
  // The next query tries again.
  MakeDatabase(
      "CREATE TABLE Items (id INTEGER PRIMARY KEY, name TEXT);\nINSERT INTO Items VALUES (1, "
      "'Wheat');\n");
  EXPECT_EQ(lookup::item::Name2ID("Wheat"), 1);
  EXPECT_EQ(lookup::item::NumRecords(), 1);
}

TEST_F(LookupsTest, EffectsOfAnEventAndContext) {
  int ids[8] = {};
  // A null context is told apart from a search without matches: -1 here, 0 below.
  EXPECT_EQ(lookup::FindRecordID(1, nullptr, ids, 3), -1);
  // No table yet: nothing found, and the next call reads it.
  EXPECT_EQ(lookup::FindRecordID(1, "walk", ids, 3), 0);
  // Five rows match event 1 with "walk": 2, 5, 7, 9 and 11. Row 3 differs only in case, row 4
  // belongs to another event and row 6 has no context. Unlike the name look-ups, the context is
  // compared with case.
  MakeDatabase(R"(
CREATE TABLE AnimationEffects (id INTEGER PRIMARY KEY, eventid INTEGER, context TEXT);
INSERT INTO AnimationEffects VALUES (2, 1, 'walk');
INSERT INTO AnimationEffects VALUES (3, 1, 'Walk');
INSERT INTO AnimationEffects VALUES (4, 2, 'walk');
INSERT INTO AnimationEffects VALUES (5, 1, 'walk');
INSERT INTO AnimationEffects VALUES (6, 1, NULL);
INSERT INTO AnimationEffects VALUES (7, 1, 'walk');
INSERT INTO AnimationEffects VALUES (9, 1, 'walk');
INSERT INTO AnimationEffects VALUES (11, 1, 'walk');
)");
  // The last argument is the room in the array. With room for three, the result is the number
  // written, not the five that match, and the lowest IDs come first.
  ASSERT_EQ(lookup::FindRecordID(1, "walk", ids, 3), 3);
  EXPECT_EQ(std::vector<int>(ids, ids + 3), (std::vector<int>{2, 5, 7}));
  ASSERT_EQ(lookup::FindRecordID(1, "walk", ids, 8), 5);
  EXPECT_EQ(std::vector<int>(ids, ids + 5), (std::vector<int>{2, 5, 7, 9, 11}));
  // An empty context does not match row 6, whose context is NULL.
  EXPECT_EQ(lookup::FindRecordID(1, "", ids, 8), 0);
  EXPECT_EQ(lookup::FindRecordID(1, "walk", ids, 0), 0);
}

// The sample world's named rows refer to rows that exist, and the look-ups find them by name.
TEST(SampleWorld, LookupTablesReferToRowsThatExist) {
  namespace services = yarvo::services;
  // The process ID keeps test programs running at the same time out of each other's folder.
  std::filesystem::path const user =
      std::filesystem::temp_directory_path() / ("orvelii-lookups-pack-" + std::to_string(getpid()));
  std::filesystem::create_directories(user);
  ASSERT_TRUE(services::cl_FileSystem::GetInstance()->Init(ORVELII_DATA_PACK_DIR, user.c_str(),
                                                           ORVELII_DATA_PACK_DIR));
  services::cl_Database* database = services::cl_Database::Create();
  ASSERT_TRUE(database->Import("db/tables.dbt"));
  // This test has no fixture, so it clears the look-ups itself before using them and takes down
  // the database and file system at its end.
  lookup::ClearGameLookups();
  auto exists = [&](char const* table, int id) {
    return database->GetTable(table)->GetRecord(id) != nullptr;
  };

  services::cl_Table const* npcs = database->GetTable("BuildingNPC");
  ASSERT_TRUE(npcs);
  // Starting from -1 lets the walk include a row with ID 0; each step then asks for the record
  // after the current ID, so gaps do no harm.
  for (auto* row = npcs->GetNextRecord(-1); row; row = npcs->GetNextRecord(row->GetID())) {
    EXPECT_TRUE(exists("BuildingTypes", row->GetInt("buildingtype"))) << row->GetID();
    EXPECT_TRUE(exists("Professions", row->GetInt("profession"))) << row->GetID();
    EXPECT_TRUE(exists("Measures", row->GetInt("behavior"))) << row->GetID();
  }
  services::cl_Table const* resources = database->GetTable("OrvelResource");
  ASSERT_TRUE(resources);
  for (auto* row = resources->GetNextRecord(-1); row;
       row = resources->GetNextRecord(row->GetID())) {
    EXPECT_TRUE(exists("Buildings", row->GetInt("default_proto"))) << row->GetID();
    std::vector<services::cl_Entry> const* entries = row->GetList("entries");
    // Entries come in groups of nine values. The check must stop the test, because the loop reads
    // at offset 6 of each group: with 18 values it reads items at 0 and 9 and buildings at 6 and
    // 15, while a broken group could lead past the end.
    ASSERT_TRUE(entries && entries->size() % 9 == 0) << row->GetID();
    for (std::size_t type = 0; type < entries->size(); type += 9) {
      EXPECT_TRUE(exists("Items", (*entries)[type].GetInt())) << row->GetID();
      EXPECT_TRUE(exists("Buildings", (*entries)[type + 6].GetInt())) << row->GetID();
    }
  }
  services::cl_Table const* impacts = database->GetTable("Impacts");
  for (auto* row = impacts->GetNextRecord(-1); row; row = impacts->GetNextRecord(row->GetID())) {
    int const effect = row->GetInt("effecttype");
    // An effect type of 0 is accepted without a row; other values must name one.
    EXPECT_TRUE(effect == 0 || exists("AnimationEffects", effect)) << row->GetID();
  }

  EXPECT_EQ(lookup::positions::Name2ID("OverTheMarket"), 1);
  EXPECT_EQ(lookup::building_npc::Name2ID("TownCrier"), 2);
  EXPECT_EQ(lookup::orvelresource::Name2ID("HerbMeadow"), 1);
  EXPECT_EQ(lookup::item::Name2ID("Bread"), 3);
  int ids[3] = {};
  // Two results with room for three, so the count was not cut short by the array.
  EXPECT_EQ(lookup::FindRecordID(100, "walk", ids, 3), 2);

  lookup::ClearGameLookups();
  services::cl_Database::DestroyInstance();
  services::cl_FileSystem::DestroyInstance();
  std::filesystem::remove_all(user);
}

}  // namespace
}  // namespace lookuptest
