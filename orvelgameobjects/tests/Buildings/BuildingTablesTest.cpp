// The building tables: the loader over a small database and locator files written by the
// test, the look-ups and searches over the loaded prototypes, and the random pick's use of the
// world's generator.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "LocatorFile.h"
#include "OrvelWorldFixture.h"
#include "World3DFixture.h"
#include "WorldSavegame.h"
#include "drawcore/Material3D.h"
#include "drawcore/Object3D.h"
#include "playcore/LocatorCarrier.h"
#include "playcore/SimulationController.h"
#include "services/MemStream.h"
#include "playcore/DualMap.h"
#include "services/Database.h"
#include "services/FileSystem.h"
#include "services/Log.h"
#include "services/SyncLogger.h"

namespace worldtest {
namespace {

using services::cl_Vector3;

using locatorfile::LocatorFile;
using locatorfile::st_Locator;

// Types, professions (class 2 artisans bake and brew, class 3 scholars preach), models and
// prototypes. Bakeries form a line with variants; the tavern line has no level 1.
constexpr char kSql[] = R"sql(
CREATE TABLE BuildingTypes (id INTEGER PRIMARY KEY, name TEXT, professionid INTEGER, charclassid INTEGER,
                            standardproduct INTEGER);
INSERT INTO BuildingTypes VALUES (3, 'farm', 1, 5, 1);
INSERT INTO BuildingTypes VALUES (4, 'tavern', 2, 2, 6);
INSERT INTO BuildingTypes VALUES (6, 'bakery', 4, 2, 3);
INSERT INTO BuildingTypes VALUES (19, 'church_ev', 11, 3, 0);
INSERT INTO BuildingTypes VALUES (20, 'church_cath', 11, 3, 0);
CREATE TABLE Professions (id INTEGER PRIMARY KEY, classid INTEGER);
INSERT INTO Professions VALUES (1, 5);
INSERT INTO Professions VALUES (2, 2);
INSERT INTO Professions VALUES (4, 2);
INSERT INTO Professions VALUES (11, 3);
CREATE TABLE Models (id INTEGER PRIMARY KEY, path TEXT, name TEXT);
INSERT INTO Models VALUES (1, 'buildings/', 'Farm');
INSERT INTO Models VALUES (2, 'buildings/', 'Bakery');
INSERT INTO Models VALUES (3, 'buildings/', 'Church');
INSERT INTO Models VALUES (4, 'buildings/', 'Market');
CREATE TABLE Models_Vienna (id INTEGER PRIMARY KEY, path TEXT, name TEXT);
INSERT INTO Models_Vienna VALUES (1, 'vienna/', 'Farm');
CREATE TABLE Buildings (id INTEGER PRIMARY KEY, name TEXT, class INTEGER, type INTEGER, level INTEGER,
                        sublevel INTEGER, basepopulation INTEGER, indoorscene INTEGER, model INTEGER,
                        price INTEGER, basehp INTEGER, buildmode INTEGER, buildtime INTEGER,
                        isbuildable INTEGER, script TEXT);
INSERT INTO Buildings VALUES (0, 'Nothing', 2, 3, 1, 0, 0, 0, 0, 0, 0, 3, 0, 1, NULL);
INSERT INTO Buildings VALUES (1, 'Farm', 2, 3, 1, 0, 4, 7, 1, 900, 500, 3, 12, 1, 'Buildings/Farm.lua');
INSERT INTO Buildings VALUES (2, 'Bakery1', 2, 6, 1, 0, 3, 0, 2, 800, 400, 3, 10, 1, NULL);
INSERT INTO Buildings VALUES (3, 'Bakery2', 2, 6, 2, 0, 3, 0, 2, 1200, 600, 1, 14, 1, NULL);
INSERT INTO Buildings VALUES (4, 'Bakery3a', 2, 6, 3, 1, 3, 0, 1, 1600, 800, 3, 16, 1, NULL);
INSERT INTO Buildings VALUES (5, 'Bakery3b', 2, 6, 3, 2, 3, 0, 1, 1600, 800, 3, 16, 1, NULL);
INSERT INTO Buildings VALUES (6, 'Bakery2b', 2, 6, 2, 2, 3, 0, 1, 1200, 600, 3, 14, 1, NULL);
INSERT INTO Buildings VALUES (7, 'ChurchEv', 2, 19, 1, 0, 0, 0, 3, 3000, 900, 2, 30, 1, NULL);
INSERT INTO Buildings VALUES (8, 'ChurchCath', 2, 20, 1, 0, 0, 0, 0, 3000, 900, 2, 30, 1, NULL);
INSERT INTO Buildings VALUES (9, 'Tavern2', 2, 4, 2, 0, 0, 0, 0, 1000, 500, 2, 20, 1, NULL);
INSERT INTO Buildings VALUES (10, 'Tavern3', 2, 4, 3, 0, 0, 0, 0, 1500, 500, 0, 20, 1, NULL);
INSERT INTO Buildings VALUES (11, 'Market', 5, 14, 1, 0, 0, 0, 4, 0, 1000, 1, 0, 0, NULL);
)sql";

// Fixture for the loader tests. SetUp writes one locator file per model, Load makes the database
// and runs FillProductInfo, and the tests then read the filled tables through the static look-ups
// of cl_OrvelWorld, mostly by way of Info and Path. What a test sees therefore belongs to its
// latest Load, and settings, map type or files changed afterwards show up only after another Load.
class BuildingTablesTest : public OrvelWorldFixture {
 protected:
  void SetUp() override {
    OrvelWorldFixture::SetUp();
    // Map type 1 takes model paths from the table Models, map type 0 from Models_Vienna. It must
    // be set before Load, because the paths are settled while the tables are filled.
    playcore::cl_DualMap::GetInstance()->SetMapType(1);
    m_spLog = std::make_unique<services::cl_LogCapture>();
    // The complete model: four wall edges, two of four water edges and an entry. The fourth corner
    // is spelled "WallEdge4" on purpose, since the loader test expects it to be found all the
    // same, so locator names match without regard to case.
    WriteLocators("buildings/Farm", {{"walledge1", {-300, 0, -200}},
                                     {"walledge2", {300, 0, -200}},
                                     {"walledge3", {300, 0, 200}},
                                     {"WallEdge4", {-300, 0, 200}},
                                     {"wateredge1", {-300, 0, 400}},
                                     {"wateredge2", {300, 0, 400}},
                                     {"entry1", {0, 0, 210}}});
    // Two corners are left out here, which makes the loader log an error for the model and take
    // bit 0 from the buildmode of both bakery rows that use it.
    WriteLocators(
        "buildings/Bakery",
        {{"walledge1", {-100, 0, -100}}, {"walledge2", {100, 0, -100}}, {"entry1", {0, 0, 110}}});
    WriteLocators("buildings/Church", {{"entry1", {0, 0, 500}}});
    // All four names are present, but walledge3 has the same position as walledge1. That must
    // bring an error line and yet leave the buildmode alone, because no corner is missing.
    WriteLocators("buildings/Market", {{"walledge1", {-50, 0, -50}},
                                       {"walledge2", {50, 0, -50}},
                                       {"walledge3", {-50, 0, -50}},
                                       {"walledge4", {-50, 0, 50}}});
    // This farm and the test building below have corners of size 1 and 9, unlike the 300 by 200 of
    // the ordinary farm, so a single corner value tells a test which file was read.
    WriteLocators("vienna/Farm", {{"walledge1", {-1, 0, -1}},
                                  {"walledge2", {1, 0, -1}},
                                  {"walledge3", {1, 0, 1}},
                                  {"walledge4", {-1, 0, 1}}});
    WriteLocators("buildings/Test_Building", {{"walledge1", {-9, 0, -9}},
                                              {"walledge2", {9, 0, -9}},
                                              {"walledge3", {9, 0, 9}},
                                              {"walledge4", {-9, 0, 9}}});
  }
  // The map type and the sync logger live in process-wide instances and would carry over into the
  // next test, so both go back to their resting state here. The logger has two switches, one for
  // the instance and one for all, and the random pick test turns on both.
  void TearDown() override {
    m_spLog.reset();
    playcore::cl_DualMap::GetInstance()->SetMapType(1);
    services::cl_SyncLogger::GetInstance()->SetActive(false);
    services::cl_SyncLogger::SetGlobalActive(false);
    OrvelWorldFixture::TearDown();
  }

  void WriteLocators(std::string const& model, std::vector<st_Locator> const& locators) {
    locatorfile::WriteLocatorFile(m_Root / "data", model, locators);
  }
  // The database is made on the first call only. Later calls ignore sql and fill the tables again
  // from the same database, which lets a test change a setting or a file and reload. To use other
  // SQL in the same test, call DropDatabase and clear m_Loaded first. The log is emptied before
  // filling, so Lines counts what this one load wrote.
  void Load(std::string const& sql = kSql) {
    if (!m_Loaded) MakeDatabase(sql);
    m_Loaded = true;
    m_spLog->Clear();
    cl_OrvelWorld::FillProductInfo();
  }
  // Counts log records, not occurrences: the comparison adds 1 for a record that holds the text at
  // least once and 0 otherwise. A test for "once per load" relies on this.
  int Lines(char const* part) const {
    int n = 0;
    for (auto const& record : m_spLog->GetRecords())
      n += record.m_Text.find(part) != std::string::npos;
    return n;
  }
  // A missing prototype records a failure and yields an empty static entry, so the checks that
  // follow fail one by one instead of dereferencing null. Ask GetBuildingInfo directly where null
  // is the expected answer.
  static t_BuildingInfo const& Info(int proto) {
    static t_BuildingInfo const none;
    t_BuildingInfo const* info = cl_OrvelWorld::GetBuildingInfo(proto);
    EXPECT_NE(info, nullptr) << proto;
    return info ? *info : none;
  }
  // A prototype without a model may have a null path buffer, from which a std::string must not be
  // built. Null and empty both become "", so tests can compare without telling them apart.
  static std::string Path(int proto) {
    char const* path = Info(proto).modelPath.GetBuffer();
    return path ? path : "";
  }

  // Held by pointer so that capturing begins in SetUp and ends in TearDown, before the base
  // fixture takes down the rest.
  std::unique_ptr<services::cl_LogCapture> m_spLog;
  bool m_Loaded = false;
};

TEST_F(BuildingTablesTest, LoaderReadsColumnsAndLocators) {
  Load();
  t_BuildingInfo const& farm = Info(1);
  EXPECT_EQ(farm.id, 1);
  EXPECT_EQ(farm.class_, EN_BUILDINGCLASS_WORKSHOP);
  EXPECT_EQ(farm.type, EN_BUILDINGTYPE_FARM);
  EXPECT_EQ(farm.level, 1);
  EXPECT_EQ(farm.basepopulation, 4);
  EXPECT_EQ(farm.indoorscene, 7);
  EXPECT_EQ(farm.price, 900);
  EXPECT_EQ(farm.basehp, 500);
  EXPECT_EQ(farm.buildtime, 12);
  EXPECT_EQ(farm.buildmode, 3);
  EXPECT_TRUE(farm.isbuildable);
  EXPECT_STREQ(farm.name.GetBuffer(), "Farm");
  EXPECT_STREQ(farm.script.GetBuffer(), "Buildings/Farm.lua");
  EXPECT_EQ(Path(1), "buildings/Farm");
  // Index i stands for locator walledge i+1, and the four run round the footprint: -x-z, +x-z,
  // +x+z, -x+z. Code that pairs opposite corners, 0 with 2 and 1 with 3, depends on this order.
  cl_Vector3 const corners[4] = {{-300, 0, -200}, {300, 0, -200}, {300, 0, 200}, {-300, 0, 200}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(farm.hasWallEdge[i]) << i;
    EXPECT_EQ(farm.wallEdge[i], corners[i]) << i;
  }
  EXPECT_TRUE(farm.hasWaterEdge[0] && farm.hasWaterEdge[1]);
  // The file has only wateredge1 and wateredge2. The flags tell a missing edge from one that
  // really lies at the origin, since a missing edge keeps the zero vector, as the check of
  // waterEdge[2] below shows.
  EXPECT_FALSE(farm.hasWaterEdge[2] || farm.hasWaterEdge[3]);
  EXPECT_EQ(farm.waterEdge[1], cl_Vector3(300, 0, 400));
  EXPECT_EQ(farm.waterEdge[2], cl_Vector3());
  EXPECT_EQ(farm.entry, cl_Vector3(0, 0, 210));

  // Model 0: no path, no locators.
  t_BuildingInfo const& cath = Info(8);
  EXPECT_EQ(Path(8), "");
  EXPECT_FALSE(cath.hasWallEdge[0]);
  EXPECT_EQ(cath.entry, cl_Vector3());

  EXPECT_EQ(cl_OrvelWorld::GetBuildingInfo(12), nullptr);
  EXPECT_EQ(cl_OrvelWorld::GetBuildingMaxProto(), 11);
  ASSERT_NE(cl_OrvelWorld::GetBuildingTypeInfo(EN_BUILDINGTYPE_BAKERY), nullptr);
  t_BuildingTypeInfo const& bakery = *cl_OrvelWorld::GetBuildingTypeInfo(EN_BUILDINGTYPE_BAKERY);
  EXPECT_STREQ(bakery.name.GetBuffer(), "bakery");
  EXPECT_EQ(bakery.professionid, 4);
  EXPECT_EQ(bakery.charclassid, 2);
  EXPECT_EQ(bakery.standardproduct, 3);
  // The enum has a smithy but the table has no row for it, so the look-up gives null. A known enum
  // value is no promise of a type entry.
  EXPECT_EQ(cl_OrvelWorld::GetBuildingTypeInfo(EN_BUILDINGTYPE_SMITHY), nullptr);
}

// Row 0 would be the prototype "none"; missing wall edges take a building off the plots,
// buildmode 0 is never buildable, and each model's diagnostics come once per load.
TEST_F(BuildingTablesTest, LoaderRefusesRowZeroAndJudgesTheLocators) {
  Load();
  EXPECT_EQ(cl_OrvelWorld::GetBuildingInfo(0), nullptr);
  EXPECT_EQ(Lines("Buildings: row 0 is reserved"), 1);

  // Expected buildmode and buildability after the locators have been judged. Missing corners clear
  // bit 0 and keep the other bits: 3 is binary 11 and becomes 2, 1 becomes 0. A result of 0 then
  // overrides the isbuildable column, which is why prototype 3 ends as not buildable although its
  // row says 1.
  struct st_Case {
    int m_Proto;
    int m_BuildMode;
    bool m_Buildable;
  };
  for (st_Case const& c : std::vector<st_Case>{
           {1, 3, true},    // all four edges
           {2, 2, true},    // edges 3 and 4 missing: 3 -> 2
           {3, 0, false},   // same model: 1 -> 0, never buildable
           {7, 2, true},    // no edges at all; bit 0 was clear already
           {10, 0, false},  // buildmode 0 with "isbuildable" set
           {11, 1, false},  // all four edges (two of them equal); "isbuildable" 0
       }) {
    EXPECT_EQ(Info(c.m_Proto).buildmode, c.m_BuildMode) << c.m_Proto;
    EXPECT_EQ(Info(c.m_Proto).isbuildable, c.m_Buildable) << c.m_Proto;
  }
  // Missing corners do not spoil the rest of the file: the entry and the corners that are there
  // are still taken over, for each row that uses the model.
  EXPECT_EQ(Info(2).entry, cl_Vector3(0, 0, 110));
  EXPECT_TRUE(Info(3).hasWallEdge[1]);
  EXPECT_FALSE(Info(3).hasWallEdge[2]);

  // Prototypes 2 and 3 share this model, so a count of 1 shows that the diagnosis belongs to the
  // model and not to the row.
  EXPECT_EQ(Lines("buildings/Bakery: Missing: walledge3 / walledge4"), 1);
  EXPECT_TRUE(m_spLog->Contains(services::EN_LOG_LEVEL_ERROR,
                                "buildings/Bakery: Missing: walledge3 / walledge4"));
  EXPECT_TRUE(
      m_spLog->Contains(services::EN_LOG_LEVEL_WARNING, "buildings/Church: no edge locators"));
  EXPECT_TRUE(m_spLog->Contains(services::EN_LOG_LEVEL_ERROR,
                                "buildings/Market: Walledge3 and Walledge1 are identically"));
  EXPECT_EQ(Lines("buildings/Farm"), 0);  // three rows, nothing to say
  // One line each for Bakery, Church and Market. Rows with model 0 have no file to judge and add
  // nothing.
  EXPECT_EQ(Lines("@Locator"), 3);

  // The next load diagnoses again, once.
  Load();
  EXPECT_EQ(Lines("buildings/Bakery: Missing"), 1);

  // A model file that is gone: one line for its two rows, which keep what the table says.
  std::filesystem::remove(m_Root / "data" / "Objects" / "buildings" / "Bakery.cmf");
  // Without the file there is nothing to judge, so buildmode stays at the table's 3 and is not cut
  // to 2 as it was while the file named only two corners. A file that cannot be read and a file
  // with missing edges are different cases for the loader.
  Load();
  EXPECT_EQ(Lines("Objects/buildings/Bakery.cmf"), 1);
  EXPECT_EQ(Info(2).buildmode, 3);
  EXPECT_FALSE(Info(2).hasWallEdge[0]);
  EXPECT_EQ(Info(2).entry, cl_Vector3());
}

TEST_F(BuildingTablesTest, SettingsAndMapTypeChooseTheModels) {
  // Models_Vienna has a row for model 1 only. The farm gets its path from there, while the
  // bakery's model 2 is left without a path and logged: the loader does not fall back to the table
  // Models.
  playcore::cl_DualMap::GetInstance()->SetMapType(0);
  Load();
  EXPECT_EQ(Path(1), "vienna/Farm");
  EXPECT_EQ(Info(1).wallEdge[2], cl_Vector3(1, 0, 1));
  EXPECT_EQ(Path(2), "");  // no row 2 in "Models_Vienna"
  EXPECT_TRUE(moduletest::Logged(*m_spLog, "building 2: model 2 has no file"));

  playcore::cl_DualMap::GetInstance()->SetMapType(1);
  m_spGame->SetSettingInt("GAME", "UseTestBuildings", 1);
  Load();
  // The setting replaces the path of a prototype that has a model, and the locators then come from
  // the test building as well. Its four corners are complete, so bakery prototype 2 keeps
  // buildmode 3 here, where its own model would bring it down to 2. Model 0 stays without a path.
  EXPECT_EQ(Path(2), "buildings/Test_Building");
  EXPECT_EQ(Info(2).buildmode, 3);
  EXPECT_EQ(Info(2).wallEdge[3], cl_Vector3(-9, 0, 9));
  EXPECT_EQ(Path(8), "");  // still no model

  // The first setting has to go back to 0, or the path check below would still find the test
  // building and say nothing about BuildAnywhere on its own.
  m_spGame->SetSettingInt("GAME", "UseTestBuildings", 0);
  m_spGame->SetSettingInt("GAME", "BuildAnywhere", 1);
  Load();
  EXPECT_EQ(Path(2), "buildings/Bakery");
  EXPECT_FALSE(Info(2).hasWallEdge[0]);
  EXPECT_EQ(Info(2).buildmode, 3);  // locators skipped, nothing cleared
  EXPECT_EQ(Lines("@Locator"), 0);
}

// Test models and locators change where buildings may stand, so a loaded world builds its table
// from the values its session carries, whatever the loading peer's own settings say.
TEST_F(BuildingTablesTest, ALoadedWorldTakesTestModelsAndLocatorsFromItsSession) {
  Load();
  // The value goes into the world's own session property, not into the game settings, and is
  // written out with the savegame. It has to be set before SaveWorld.
  m_spWorld->SetValueInt(
      playcore::cl_SimulationController::SessionPropertyName("GAME", "UseTestBuildings").c_str(),
      1);
  std::vector<unsigned char> const bytes = worldsave::SaveWorld(*m_spWorld);
  // The local settings are now the opposite of what was saved. Had the loading world asked them,
  // prototype 2 would show buildings/Bakery without any corners. Instead it must show the test
  // building with its corners.
  m_spGame->SetSettingInt("GAME", "UseTestBuildings", 0);
  m_spGame->SetSettingInt("GAME", "BuildAnywhere", 1);
  yarvo::services::cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()), false);
  cl_SmartPointer<cl_OrvelWorld> loaded = cl_OrvelWorld::LoadSavegame(source);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(Path(2), "buildings/Test_Building");
  EXPECT_TRUE(Info(2).hasWallEdge[0]);  // the session's BuildAnywhere is 0: locators were read
  loaded->Exit();
}

// A model path from the tables never reaches a file outside the objects folder.
TEST_F(BuildingTablesTest, ModelPathsStayInTheObjectsFolder) {
  // A real file is placed at the spot that '../' plus 'Escape' leads to, with an entry at z 5.
  // Without it the checks below would hold simply because nothing could be opened, and the test
  // would prove nothing about the refusal.
  WriteLocators("../Escape", {{"walledge1", {1, 0, 1}}, {"entry1", {0, 0, 5}}});
  Load(
      "CREATE TABLE BuildingTypes (id INTEGER PRIMARY KEY, name TEXT);\n"
      "INSERT INTO BuildingTypes VALUES (3, 'farm');\n"
      "CREATE TABLE Models (id INTEGER PRIMARY KEY, path TEXT, name TEXT);\n"
      "INSERT INTO Models VALUES (1, '../', 'Escape');\n"
      "INSERT INTO Models VALUES (2, '/tmp/', 'Escape');\n"
      "CREATE TABLE Buildings (id INTEGER PRIMARY KEY, name TEXT, class INTEGER, type INTEGER, "
      "level INTEGER, "
      "model INTEGER, buildmode INTEGER, isbuildable INTEGER);\n"
      "INSERT INTO Buildings VALUES (1, 'Up', 2, 3, 1, 1, 3, 1);\n"
      "INSERT INTO Buildings VALUES (2, 'Rooted', 2, 3, 1, 2, 3, 1);\n");
  // Row 1 climbs out with a relative path and row 2 starts at the root. Both must end with no
  // corner and a zero entry, and each gives one log line, hence the count of 2 below.
  for (int proto : {1, 2}) {
    EXPECT_FALSE(Info(proto).hasWallEdge[0]) << proto;
    EXPECT_EQ(Info(proto).entry, cl_Vector3()) << proto;
  }
  EXPECT_EQ(Lines("leaves the objects folder"), 2);
}

TEST_F(BuildingTablesTest, MissingTablesEndTheLoad) {
  Load();
  ASSERT_EQ(cl_OrvelWorld::GetBuildingMaxProto(), 11);
  // Dropping the database and clearing m_Loaded belong together, because Load makes a new database
  // only while the flag is false.
  DropDatabase();
  m_Loaded = false;
  // Types, no buildings: the types are new, the prototypes gone.
  Load(
      "CREATE TABLE BuildingTypes (id INTEGER PRIMARY KEY, name TEXT);\n"
      "INSERT INTO BuildingTypes VALUES (7, 'smithy');\n");
  // With no prototypes the highest ID is -1, so a loop from 1 up to and including it runs zero
  // times. The searches likewise answer -1 for "nothing found".
  EXPECT_EQ(cl_OrvelWorld::GetBuildingMaxProto(), -1);
  EXPECT_EQ(
      cl_OrvelWorld::FindBuildingProto(EN_BUILDINGCLASS_ANY, EN_BUILDINGTYPE_UNDEFINED, -1, -1),
      -1);
  // The new type is known and the bakery of the first load is gone, so a load replaces the type
  // table and does not merge into it.
  EXPECT_EQ(cl_OrvelWorld::String2BuildingType("smithy"), EN_BUILDINGTYPE_SMITHY);
  EXPECT_EQ(cl_OrvelWorld::String2BuildingType("bakery"), EN_BUILDINGTYPE_UNDEFINED);
}

TEST_F(BuildingTablesTest, LookUpsAndSearches) {
  Load();
  // A search and its expected result. Class 0, type 0, level -1 and sublevel -1 each leave that
  // column open, and the lowest matching ID wins. For {2, 6, 2, 2} the first level 2 bakery, ID 3,
  // has sublevel 0 and is passed over, so the answer is 6.
  struct st_Find {
    int m_Class, m_Type, m_Level, m_Sublevel, m_Proto;
  };
  for (st_Find const& c : std::vector<st_Find>{
           {0, 0, -1, -1, 1},  // everything: the lowest ID
           {0, 6, -1, -1, 2},  // first bakery
           {2, 6, 3, -1, 4},   // level 3, any variant
           {2, 6, 3, 2, 5},    // level 3, variant 2
           {2, 6, 2, 2, 6},
           {5, 0, -1, -1, 11},  // the market class
           {5, 6, -1, -1, -1},  // no market bakery
           {0, 4, 1, -1, -1},   // no level-1 tavern
       }) {
    EXPECT_EQ(cl_OrvelWorld::FindBuildingProto(en_BuildingClass(c.m_Class),
                                               en_BuildingType(c.m_Type), c.m_Level, c.m_Sublevel),
              c.m_Proto)
        << c.m_Class << "/" << c.m_Type << "/" << c.m_Level << "/" << c.m_Sublevel;
  }

  // The 99 shows that GetBuildingProtos empties the vector first, unlike GetLevelUpBuilding and
  // FindBuildingProtos, which append. It also ignores buildability: the search for level 3 returns
  // prototype 10, whose buildmode is 0.
  std::vector<int> protos = {99};
  m_spWorld->GetBuildingProtos(protos, EN_BUILDINGCLASS_WORKSHOP, EN_BUILDINGTYPE_BAKERY, -1);
  EXPECT_EQ(protos, (std::vector<int>{2, 3, 4, 5, 6}));
  m_spWorld->GetBuildingProtos(protos, EN_BUILDINGCLASS_ANY, EN_BUILDINGTYPE_UNDEFINED, 3);
  EXPECT_EQ(protos, (std::vector<int>{4, 5, 10}));

  struct st_Type {
    char const* m_Name;
    en_BuildingType m_Type;
  };
  // Case does not matter, but the whole name must match, so a trailing space is enough to fail.
  // Empty and null names are allowed and give the undefined type.
  for (st_Type const& c : std::vector<st_Type>{{"TAVERN", EN_BUILDINGTYPE_TAVERN},
                                               {"Church_Cath", EN_BUILDINGTYPE_CHURCH_CATH},
                                               {"farm", EN_BUILDINGTYPE_FARM},
                                               {"tavern ", EN_BUILDINGTYPE_UNDEFINED},
                                               {"smithy", EN_BUILDINGTYPE_UNDEFINED},
                                               {"", EN_BUILDINGTYPE_UNDEFINED},
                                               {nullptr, EN_BUILDINGTYPE_UNDEFINED}}) {
    EXPECT_EQ(cl_OrvelWorld::String2BuildingType(c.m_Name), c.m_Type)
        << (c.m_Name ? c.m_Name : "null");
  }
}

// Only A to Z fold: names in other scripts must match byte for byte.
TEST_F(BuildingTablesTest, TypeNamesFoldAsciiOnly) {
  // In UTF-8 the small letter is C3 A4 and the capital C3 84, so folding that went beyond A to Z
  // would make the two names equal. When adding names, mind that a hex escape swallows any hex
  // digits after it: a letter from a to f right behind \xa4 needs a split string literal.
  Load(
      "CREATE TABLE BuildingTypes (id INTEGER PRIMARY KEY, name TEXT);\n"
      "INSERT INTO BuildingTypes VALUES (42, 'kapelle_\xc3\xa4');\n"  // kapelle_ä
      "INSERT INTO BuildingTypes VALUES (43, 'kr\xc3\xa4uter');\n");  // kräuter
  EXPECT_EQ(cl_OrvelWorld::String2BuildingType("KAPELLE_\xc3\xa4"), EN_BUILDINGTYPE_WEDDINGCHAPEL);
  EXPECT_EQ(cl_OrvelWorld::String2BuildingType("KAPELLE_\xc3\x84"),
            EN_BUILDINGTYPE_UNDEFINED);  // Ä
  EXPECT_EQ(cl_OrvelWorld::String2BuildingType("KR\xc3\xa4UTER"), EN_BUILDINGTYPE_HERBHOUSE);
  EXPECT_EQ(cl_OrvelWorld::String2BuildingType("KR\xc3\x84UTER"), EN_BUILDINGTYPE_UNDEFINED);
}

TEST_F(BuildingTablesTest, LevelUpsAndStartPrototypes) {
  Load();
  // Level-ups are prototypes of the same type one level higher. Prototype 3 is a bakery of level
  // 2, so level 3 gives 4 and 5. Buildability plays no part: 3 and 10 cannot be placed anew, yet
  // they appear in the lists of 2 and 9 below.
  EXPECT_EQ(Info(3).levelUps, (std::vector<int>{4, 5}));  // sublevel 0: every variant
  EXPECT_EQ(Info(6).levelUps, (std::vector<int>{5}));     // variant 2 only into variant 2
  EXPECT_EQ(Info(2).levelUps, (std::vector<int>{3, 6}));
  EXPECT_TRUE(Info(5).levelUps.empty());
  EXPECT_EQ(Info(9).levelUps, (std::vector<int>{10}));

  std::vector<int> out = {77};
  cl_OrvelWorld::GetLevelUpBuilding(3, out);
  EXPECT_EQ(out, (std::vector<int>{77, 4, 5}));  // appended
  // An unknown prototype adds nothing and leaves the earlier entries as they are, so a caller can
  // collect from several prototypes into one vector.
  cl_OrvelWorld::GetLevelUpBuilding(99, out);
  EXPECT_EQ(out.size(), 3u);

  struct st_Start {
    int m_Proto, m_Start;
  };
  // The start prototype is the level 1 building of the same type, so both level 3 bakeries lead
  // back to 2, and a prototype that is level 1 already is its own start. The tavern line has no
  // level 1 and gives 0, as do unknown IDs. 0 can mean "none" because the loader refuses row 0.
  for (st_Start const& c :
       std::vector<st_Start>{{5, 2}, {4, 2}, {2, 2}, {10, 0}, {11, 11}, {0, 0}, {99, 0}})
    EXPECT_EQ(m_spWorld->GetStartBuildingProto(c.m_Proto), c.m_Start) << c.m_Proto;
}

TEST_F(BuildingTablesTest, WorkshopsACharacterMayBuild) {
  Load();
  struct st_Case {
    int m_Class, m_Level, m_Sublevel, m_Religion;
    std::vector<int> m_Protos;
  };
  // Each filter narrows the list further, and -1 leaves level, sublevel or religion open, as class
  // 0 does for the class. Religion touches the churches only, so farm and bakery stay in for both
  // faiths. For {0, 3, 2, -1} level 3 gives 4, 5 and 10, buildability drops 10, and sublevel 2
  // leaves 5. No profession belongs to class 4, so its list is empty.
  for (st_Case const& c : std::vector<st_Case>{
           // Any class and religion: buildable workshops; 3 lost its plots, 10 has buildmode 0,
           // 11 is no workshop.
           {0, -1, -1, -1, {1, 2, 4, 5, 6, 7, 8, 9}},
           {0, 1, -1, 0, {1, 2, 8}},  // catholic: no protestant church
           {0, 1, -1, 1, {1, 2, 7}},  // protestant: no catholic church
           {0, 1, -1, -1, {1, 2, 7, 8}},
           {2, -1, -1, -1, {2, 4, 5, 6, 9}},  // artisans: bakers and brewers
           {3, 1, 0, 1, {7}},                 // scholars: the priests' churches
           {4, -1, -1, -1, {}},
           {0, 3, 2, -1, {5}},
       }) {
    // The -5 must survive at the front: FindBuildingProtos appends and leaves clearing to the
    // caller.
    std::vector<int> out = {-5};
    m_spWorld->FindBuildingProtos(en_CharacterClassType(c.m_Class), c.m_Level, c.m_Sublevel,
                                  en_Religion(c.m_Religion), out);
    std::vector<int> expected = {-5};
    expected.insert(expected.end(), c.m_Protos.begin(), c.m_Protos.end());
    EXPECT_EQ(out, expected) << c.m_Class << "/" << c.m_Level << "/" << c.m_Sublevel << "/"
                             << c.m_Religion;
  }
}

TEST_F(BuildingTablesTest, RandomPrototypeDrawsOnlyWhenThereIsAChoice) {
  Load();
  services::cl_SyncLogger* sync = services::cl_SyncLogger::GetInstance();
  services::cl_SyncLogger::SetGlobalActive(true);
  sync->SetActive(true);
  m_spWorld->SetRandomSeed(77);
  // The twin has the same seed and makes no empty pick, so its generator shows which number the
  // first real draw has to give.
  cl_SmartPointer<cl_OrvelWorld> twin = new cl_OrvelWorld();
  twin->SetRandomSeed(77);

  // The sync log's last ID serves as a counter of draws. No market bakery exists, so the pick
  // returns -1 and the counter must stand still. A draw spent on nothing would shift every later
  // number of this world's generator.
  int const before = sync->GetLastID();
  EXPECT_EQ(m_spWorld->GetBuildingProtoRandom(EN_BUILDINGCLASS_MARKET, EN_BUILDINGTYPE_BAKERY, -1),
            -1);
  EXPECT_EQ(sync->GetLastID(), before);

  std::vector<int> const bakeries = {2, 3, 4, 5, 6};
  // Five bakeries match, so exactly one number from 0 to 4 is drawn and used as an index into the
  // matches in ascending ID order. The order is part of the result: the same number would pick
  // another prototype from a list sorted differently.
  int const drawn =
      m_spWorld->GetBuildingProtoRandom(EN_BUILDINGCLASS_WORKSHOP, EN_BUILDINGTYPE_BAKERY, -1);
  EXPECT_EQ(sync->GetLastID(), before + 1);
  // The same draw as a world whose generator never saw the empty choice.
  EXPECT_EQ(drawn, bakeries[static_cast<size_t>(twin->GetRandom().Rand(5))]);
  int type = 0, value = -1, line = 0;
  char const* file = nullptr;
  // Has to be an ASSERT, because value starts at -1 and is used as an index two checks further on.
  // The logged value is the drawn index, not the prototype ID.
  ASSERT_TRUE(sync->GetLog(sync->GetLastID(), type, value, file, line));
  EXPECT_EQ(type, 1);
  EXPECT_EQ(bakeries[static_cast<size_t>(value)], drawn);
}

// Needs no Load, since the names come from the enums and not from the tables. The same number is
// tried as class and as type: 8 is no class but a type, 10 and 39 are gaps inside the type range,
// and -1 lies below both. Each unknown value gives the placeholder text instead of null.
TEST_F(BuildingTablesTest, ClassAndTypeNames) {
  struct st_Case {
    int m_Value;
    char const* m_Class;
    char const* m_Type;
  };
  for (st_Case const& c : std::vector<st_Case>{{0, "@L???", "undefined"},
                                               {1, "LivingRoom", "worker_housing"},
                                               {7, "Military", "smithy"},
                                               {8, "@L???", "joinery"},
                                               {10, "@L???", "@L???"},
                                               {33, "@L???", "buildableresource"},
                                               {39, "@L???", "@L???"},
                                               {46, "@L???", "buthershop"},
                                               {-1, "@L???", "@L???"}}) {
    EXPECT_STREQ(cl_OrvelWorld::en_BuildingClass2String(en_BuildingClass(c.m_Value)), c.m_Class)
        << c.m_Value;
    EXPECT_STREQ(cl_OrvelWorld::en_BuildingType2String(en_BuildingType(c.m_Value)), c.m_Type)
        << c.m_Value;
  }
}

}  // namespace
}  // namespace worldtest

namespace worldtest {
namespace {

// The sample world's prototypes with the locators of its built data pack.
class SampleBuildingsTest : public OrvelWorldFixture {
 protected:
  void SetUp() override {
    OrvelWorldFixture::SetUp();
    playcore::cl_DualMap::GetInstance()->SetMapType(1);
    // The base fixture's file system is replaced by one that reads the data pack. This must come
    // before the import, which finds db/tables.dbt through it. A failed ASSERT in SetUp makes
    // gtest skip the test body, so no test runs on half a setup.
    services::cl_FileSystem::DestroyInstance();
    ASSERT_TRUE(services::cl_FileSystem::GetInstance()->Init(
        ORVELII_DATA_PACK_DIR, (m_Root / "user").c_str(), ORVELII_DATA_PACK_DIR));
    ASSERT_TRUE(services::cl_Database::Create()->Import("db/tables.dbt"));
  }
  void TearDown() override {
    playcore::cl_DualMap::GetInstance()->SetMapType(1);
    OrvelWorldFixture::TearDown();
  }
  // Fills the tables and returns the lines logged meanwhile under the locator, model file and
  // database tags. The capture lives only inside this call, so lines from SetUp do not count, and
  // lines with other tags are left out so that unrelated messages cannot break an exact
  // comparison.
  std::vector<std::string> LoadAndCollectLocatorLines() {
    services::cl_LogCapture log;
    cl_OrvelWorld::FillProductInfo();
    std::vector<std::string> lines;
    for (auto const& record : log.GetRecords()) {
      if (record.m_Text.find("@Locator") != std::string::npos ||
          record.m_Text.find("@CMF") != std::string::npos ||
          record.m_Text.find("@Database") != std::string::npos)
        lines.push_back(record.m_Text);
    }
    return lines;
  }
};

TEST_F(SampleBuildingsTest, EveryModelHasItsLocators) {
  // Only the well, which stands in the open, lacks edges.
  EXPECT_EQ(LoadAndCollectLocatorLines(),
            (std::vector<std::string>{"@Locator #W buildings/Well: no edge locators"}));
  EXPECT_EQ(cl_OrvelWorld::GetBuildingInfo(0), nullptr);
  // This is the highest ID and not the number of rows. The IDs have gaps, so a loop up to it must
  // expect null entries.
  EXPECT_EQ(cl_OrvelWorld::GetBuildingMaxProto(), 1454);
  // The worker houses' levels 2 and 3; the ranger's hut, the fishing hut, the prison and the
  // grounds of two resources.
  std::vector<int> ids = {1100, 1101, 1450, 1451, 1452, 1453, 1454};
  for (int id = 1; id <= 25; ++id) ids.push_back(id);
  for (int id : ids) {
    ASSERT_NE(cl_OrvelWorld::GetBuildingInfo(id), nullptr) << id;
    t_BuildingInfo const& info = *cl_OrvelWorld::GetBuildingInfo(id);
    EXPECT_NE(cl_OrvelWorld::GetBuildingTypeInfo(en_BuildingType(info.type)), nullptr) << id;
    // Buildings without a model have no locators, and the well has no edges, so the geometry
    // checks do not apply to them.
    if (info.model == 0 || info.type == EN_BUILDINGTYPE_WELL) continue;
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(info.hasWallEdge[i]) << id << " corner " << i;
    // Corners go round the footprint: opposite corners are mirrored through the origin.
    EXPECT_EQ(info.wallEdge[0].x, -info.wallEdge[2].x) << id;
    EXPECT_EQ(info.wallEdge[1].z, -info.wallEdge[3].z) << id;
    // The door side is +z: the entry must lie beyond the corners on that side, as a farm with
    // corners at z 200 has its entry at z 210.
    EXPECT_GT(info.entry.z, info.wallEdge[2].z) << id;  // in front of the door
  }
  t_BuildingInfo const* kontor = cl_OrvelWorld::GetBuildingInfo(25);
  ASSERT_NE(kontor, nullptr);
  EXPECT_EQ(kontor->buildmode, EN_BUILDMODE_WATERSIDE);
  for (bool present : kontor->hasWaterEdge) EXPECT_TRUE(present);
  t_BuildingInfo const* townhall = cl_OrvelWorld::GetBuildingInfo(22);
  ASSERT_NE(townhall, nullptr);
  EXPECT_FALSE(townhall->isbuildable);  // buildmode 0
  EXPECT_STREQ(townhall->modelPath.GetBuffer(), "buildings/Townhall");
  // Needs no null check of its own, because the loop above has already asserted IDs 1 to 25.
  EXPECT_EQ(cl_OrvelWorld::GetBuildingInfo(10)->levelUps, (std::vector<int>{11, 12}));
  EXPECT_EQ(cl_OrvelWorld::String2BuildingType("Church_Cath"), EN_BUILDINGTYPE_CHURCH_CATH);

  std::vector<int> artisans;
  m_spWorld->FindBuildingProtos(en_CharacterClassType(2), 1, -1, en_Religion(-1), artisans);
  EXPECT_EQ(artisans, (std::vector<int>{13, 15, 16, 17, 1450}));
}

// The pack's extra locators: the bakery's flags 1 and 3 (so one flag), its lights and smoke, the
// smithy's light and smoke, a well without an entrance; and the models the buildings load by name
// (flag with its cloth and colour material, smoke, empty field) beside every prototype's model.
TEST_F(SampleBuildingsTest, ModelsAndExtraLocatorsForTheVisuals) {
  // Reads a model's locator file straight from the pack, past the building tables, which keep only
  // edges and entry. EXPECT is used because ASSERT cannot stand in a function that returns a
  // value.
  auto locators = [](char const* model) {
    auto carrier = std::make_unique<playcore::cl_LocatorCarrier>();
    EXPECT_TRUE(
        carrier->InitByCMF((std::string("Objects/buildings/") + model + ".cmf").c_str(), 4.0f))
        << model;
    return carrier;
  };
  auto bakery = locators("Bakery");
  for (char const* name : {"Flag1", "Flag3", "Light1", "Light2", "Light3", "Smoke1", "Entry1"})
    EXPECT_NE(bakery->GetLocator(name), nullptr) << name;
  // Flag numbers may have gaps: Flag1 and Flag3 exist without Flag2. Code that looks for flags
  // must ask for each number and not stop at the first one missing.
  EXPECT_EQ(bakery->GetLocator("Flag2"), nullptr);
  auto smithy = locators("Smithy");
  EXPECT_NE(smithy->GetLocator("Smoke1"), nullptr);
  EXPECT_NE(smithy->GetLocator("Light1"), nullptr);
  auto well = locators("Well");
  EXPECT_EQ(well->GetLocator("Entry1"), nullptr);

  // The model descriptions are sources of the data folder.
  std::vector<std::string> files = {"buildings/flag.nif", "particles/Schornsteinrauch.nif",
                                    "buildings/resources/field_all_empty.nif"};
  // The tables must be filled while the pack is still the file system, as the locators are read
  // from it. The paths are copied into strings here, before the switch to the source data folder,
  // from which the models themselves are loaded.
  cl_OrvelWorld::FillProductInfo();
  for (int id = 1; id <= cl_OrvelWorld::GetBuildingMaxProto(); ++id) {
    t_BuildingInfo const* info = cl_OrvelWorld::GetBuildingInfo(id);
    if (info && info->model != 0)
      files.push_back(std::string(info->modelPath.GetBuffer()) + ".nif");
  }
  services::cl_FileSystem::DestroyInstance();
  ASSERT_TRUE(services::cl_FileSystem::GetInstance()->Init(
      ORVELII_SOURCE_DATA_DIR, (m_Root / "user").c_str(), ORVELII_SOURCE_DATA_DIR));
  world3dtest::cl_World3D world3D;
  ASSERT_NE(world3D.World(), nullptr);
  for (std::string const& file : files) {
    cl_SmartPointer<drawcore::i_Object3D> model = world3D.World()->LoadModel(file.c_str());
    EXPECT_NE(model, nullptr) << file;
  }
  cl_SmartPointer<drawcore::i_Object3D> flag = world3D.World()->LoadModel("buildings/flag.nif");
  ASSERT_NE(flag, nullptr);
  // A flag's colour is tied to the material "flagge1" on the child "stoff". Renaming either in the
  // model leaves it loadable, so the loop above would not notice.
  drawcore::i_Object3D* cloth = flag->FindChild("stoff");
  ASSERT_NE(cloth, nullptr);
  EXPECT_NE(cloth->GetMaterial("flagge1"), nullptr);
}

TEST_F(SampleBuildingsTest, MapTypeZeroAndTestBuildingsHaveTheirModels) {
  playcore::cl_DualMap::GetInstance()->SetMapType(0);
  // The well is again the only model with something to report, so each model of this map type that
  // lacked a file or an edge would raise the count.
  EXPECT_EQ(LoadAndCollectLocatorLines().size(), 1u);
  t_BuildingInfo const* townhall = cl_OrvelWorld::GetBuildingInfo(22);
  ASSERT_NE(townhall, nullptr);
  EXPECT_STREQ(townhall->modelPath.GetBuffer(), "buildings/Townhall_Vienna");
  EXPECT_TRUE(townhall->hasWallEdge[3]);
  EXPECT_EQ(townhall->wallEdge[2], cl_Vector3(500, 0, 400));

  playcore::cl_DualMap::GetInstance()->SetMapType(1);
  m_spGame->SetSettingInt("GAME", "UseTestBuildings", 1);
  // Now even the well's line is gone, because it too uses the test building, which has its edges.
  // The map type has been set back to 1 first, so the result comes from the setting alone.
  EXPECT_TRUE(LoadAndCollectLocatorLines().empty());
  for (int id = 1; id <= cl_OrvelWorld::GetBuildingMaxProto(); ++id) {
    if (!cl_OrvelWorld::GetBuildingInfo(id)) continue;  // the rows are not numbered without gaps
    t_BuildingInfo const& info = *cl_OrvelWorld::GetBuildingInfo(id);
    if (info.model == 0) continue;
    EXPECT_STREQ(info.modelPath.GetBuffer(), "buildings/Test_Building") << id;
    EXPECT_TRUE(info.hasWallEdge[0]) << id;
  }
}

}  // namespace
}  // namespace worldtest
