// The bodies of the helpers declared in DynastyFixture.h, compiled once.
#include "DynastyFixture.h"

namespace dynastytest {

// Builds the world in dependency order: the base fixture runs first because the steps below use
// its world, game and data root, and the tables exist before anything that may read them. TearDown
// undoes these steps, ending with the base fixture.
void DynastyFixture::SetUp() {
  OrvelWorldFixture::SetUp();
  // MoreSql is virtual, so a derived fixture's statements run in the same batch, after the shared
  // tables. They can therefore insert into those tables, but must not repeat a table name or a
  // primary key.
  MakeDatabase(DynastyTablesSql() + MoreSql());
  i_GLImpactHolder::ResetDefaultLookup();
  cl_OrvelObject::InitState();
  cl_OrvelWorld::FillProductInfo();
  m_Hud = huddouble::cl_HudDouble::Attach(*m_spGame);
  // A failed ASSERT returns from SetUp at once, so the text parser is not set; the test body is
  // skipped, but TearDown still runs.
  ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld, "\\World"));
  playcore::cl_TextSystem::GetInstance()->SetParser(new cl_OrvelTextParser());
}

void DynastyFixture::TearDown() {
  auto* core = kernel::cl_Core::GetInstance();
  // Looking each node up first lets TearDown work after a SetUp that stopped early, and in tests
  // that never called UseTitleScripts, which is what registers "\ScriptMgr".
  if (core->FindNode("\\World")) core->UnregisterNode("\\World");
  if (core->FindNode("\\ScriptMgr")) core->UnregisterNode("\\ScriptMgr");
  shellkit::cl_LuaScriptMgr::DestroyInstance();
  m_Hud = nullptr;
  playcore::cl_TextSystem::GetInstance()->SetParser(nullptr);
  // The world exits while the database still exists; a test that has already exited it is not made
  // to do so twice.
  if (m_spWorld && m_spWorld->IsInitialized()) m_spWorld->Exit();
  i_GLImpactHolder::ResetDefaultLookup();
  DropDatabase();
  OrvelWorldFixture::TearDown();
}

std::string DynastyFixture::MoreSql() const { return ""; }

// Writes the scripts to the paths that rows 3 and 4 of NobilityTitle name, relative to the scripts
// directory. Call it after SetUp, which prepares the data root.
void DynastyFixture::UseTitleScripts() {
  std::filesystem::path const scripts = m_Root / "data" / "scripts";
  std::filesystem::create_directories(scripts / "Titles");
  std::filesystem::create_directories(scripts / "library");
  // Each temporary stream closes at the end of its statement, so the files are complete before the
  // new script manager is made.
  std::ofstream(scripts / "Titles" / "Rank3.lua") << kRank3Script;
  std::ofstream(scripts / "Titles" / "Rank4.lua") << kRank4Script;
  std::ofstream(scripts / "Titles" / "Trail.lua") << kTrailScript;
  std::ofstream(scripts / "library" / "xp.lua") << kXpScript;
  shellkit::cl_LuaScriptMgr::DestroyInstance();
  kernel::cl_Core::GetInstance()->RegisterNode(*shellkit::cl_LuaScriptMgr::GetInstance(),
                                               "\\ScriptMgr");
}

// Reads the Lua global `trail`, then empties it with a second run, so each call returns only what
// was added since the last. After one TakeTitle of Rank3.lua it gives "take3 ", with the trailing
// space, and the next call gives "".
std::string DynastyFixture::Trail(cl_OrvelObject& runner) {
  services::cl_Variant result;
  runner.RunScriptUnscheduled("Titles/Trail.lua", "Get", nullptr, &result);
  runner.RunScriptUnscheduled("Titles/Trail.lua", "Clear", nullptr, nullptr);
  kernel::cl_String text;
  result.GetString(text);
  return text.GetBuffer();
}

// Null text counts as not showing the key. The match is a plain substring search, so a key ending
// in "+1" is also found in a text with "+10".
bool DynastyFixture::Shows(playcore::i_TextObject const* text, char const* key) {
  return text &&
         std::string(text->GetLocalizedText().ToUtf8().GetBuffer()).find(key) != std::string::npos;
}

cl_Dynasty* DynastyFixture::NewDynasty(bool player, int color, bool shadow) {
  // Create takes the colour before the player flag, the reverse of this helper. Both convert
  // implicitly, so swapped arguments would still compile.
  return cl_Dynasty::Create(m_spWorld, color, player, shadow);
}

cl_Sim* DynastyFixture::NewSim(int age) {
  auto* sim =
      DynamicCast<cl_Sim>(static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Sim", nullptr)));
  EXPECT_NE(sim, nullptr);
  // Age is stored as a birth year counted from the world's current year: in 1400, an age of 30
  // gives 1370.
  sim->MakeCharacterSystem()->SetYearOfBirth(m_spWorld->Year() - age);
  return sim;
}

cl_Building* DynastyFixture::NewBuilding(int proto, cl_Dynasty* owner) {
  kernel::cl_PropertyHolder properties;
  // The prototype is an id in the Buildings table, handed over at creation: 3 picks the level 1
  // bakery, whose type 6 points to BuildingTypes.
  properties.SetValueInt("Proto", proto);
  auto* building = DynamicCast<cl_Building>(
      static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Building", &properties)));
  EXPECT_NE(building, nullptr);
  if (owner) owner->AddBuilding(*building);
  return building;
}

// The Buildings ids must match the prototype constants in the header, and each building's type
// must be a BuildingTypes id. Row 10 differs from the bakery in row 3 only by name and by
// buildmode 0.
std::string DynastyTablesSql() {
  std::string sql = R"(
CREATE TABLE State (id INTEGER PRIMARY KEY, name TEXT, script TEXT);
INSERT INTO State VALUES (0, 'idle', NULL);
INSERT INTO State VALUES (4, 'dead', NULL);
INSERT INTO State VALUES (5, 'dying', NULL);
CREATE TABLE Impacts (id INTEGER PRIMARY KEY, name TEXT, modtype INTEGER, timetype INTEGER,
  defaultvalue REAL, effecttype INTEGER);
INSERT INTO Impacts VALUES (8, 'BuildPublicBuildings', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (296, 'ForSale', 1, 1, 0.0, 0);
CREATE TABLE BuildingTypes (id INTEGER PRIMARY KEY, name TEXT, professionid INTEGER, charclassid INTEGER,
  standardproduct INTEGER);
INSERT INTO BuildingTypes VALUES (1, 'worker_housing', 0, 0, 0);
INSERT INTO BuildingTypes VALUES (2, 'residence', 19, 0, 0);
INSERT INTO BuildingTypes VALUES (3, 'farm', 1, 1, 1);
INSERT INTO BuildingTypes VALUES (6, 'bakery', 4, 1, 3);
INSERT INTO BuildingTypes VALUES (7, 'smithy', 5, 2, 11);
INSERT INTO BuildingTypes VALUES (14, 'market', 0, 0, 0);
INSERT INTO BuildingTypes VALUES (23, 'townhall', 0, 0, 0);
INSERT INTO BuildingTypes VALUES (33, 'buildableresource', 0, 0, 0);
INSERT INTO BuildingTypes VALUES (40, 'tower', 0, 0, 0);
CREATE TABLE Buildings (id INTEGER PRIMARY KEY, name TEXT, class INTEGER, type INTEGER, level INTEGER,
  model INTEGER, buildmode INTEGER, isbuildable INTEGER, price INTEGER);
INSERT INTO Buildings VALUES (1, 'Residence', 1, 2, 1, 0, 1, 1, 2000);
INSERT INTO Buildings VALUES (2, 'Housing', 1, 1, 1, 0, 1, 1, 500);
INSERT INTO Buildings VALUES (3, 'Bakery', 2, 6, 1, 0, 1, 1, 1000);
INSERT INTO Buildings VALUES (4, 'Bakery2', 2, 6, 2, 0, 1, 1, 1500);
INSERT INTO Buildings VALUES (5, 'TownHall', 3, 23, 1, 0, 1, 1, 5000);
INSERT INTO Buildings VALUES (6, 'Stand', 5, 14, 1, 0, 1, 1, 100);
INSERT INTO Buildings VALUES (7, 'Quarry', 6, 33, 1, 0, 2, 1, 300);
INSERT INTO Buildings VALUES (8, 'Field', 6, 3, 1, 0, 2, 1, 300);
INSERT INTO Buildings VALUES (9, 'Tower', 7, 40, 1, 0, 2, 1, 800);
INSERT INTO Buildings VALUES (10, 'Locked', 2, 6, 1, 0, 0, 1, 1000);
INSERT INTO Buildings VALUES (11, 'Farm', 2, 3, 1, 0, 1, 1, 900);
INSERT INTO Buildings VALUES (12, 'Smithy', 2, 7, 1, 0, 1, 1, 1200);
CREATE TABLE NobilityTitle (id INTEGER PRIMARY KEY, name TEXT, price INTEGER, script TEXT);
INSERT INTO NobilityTitle VALUES (1, 'unfreier', 0, NULL);
INSERT INTO NobilityTitle VALUES (2, 'gemeiner', 100, NULL);
INSERT INTO NobilityTitle VALUES (3, 'buerger', 1000, 'Titles/Rank3.lua');
INSERT INTO NobilityTitle VALUES (4, 'patrizier', 3000, 'Titles/Rank4.lua');
INSERT INTO NobilityTitle VALUES (5, 'edelmann', 6000, NULL);
CREATE TABLE Measures (id INTEGER PRIMARY KEY, name TEXT, basexp INTEGER);
INSERT INTO Measures VALUES (2821, 'BuyNobilityTitle', 75);
CREATE TABLE DynastyColors (id INTEGER PRIMARY KEY, r INTEGER, g INTEGER, b INTEGER);
)";
  // Rows 0 to 31; others are missing.
  for (int row = 0; row < 32; ++row) {
    // Red is the row times 8, so every colour is distinct and fits a byte: row 5 gives 40, row 31
    // gives 248. A row 32 would reach 256.
    sql += "INSERT INTO DynastyColors VALUES (" + std::to_string(row) + ", " +
           std::to_string(row * 8) + ", 51, 255);\n";
  }
  return sql;
}

}  // namespace dynastytest
