// The bodies of the helpers declared in SimClockFixture.h, compiled once.
#include "SimClockFixture.h"

namespace simclocktest {

// Static state is emptied before the base SetUp, so nothing that an earlier test left in lookups,
// tables or event numbers is there when this test's database and world are made.
void SimClockFixture::SetUp() {
  cl_Sim::FreeStatics();
  cl_SimMemory::CleanUpLookUps();
  cl_SimMemoryEvent::ResetMemoryEventID();
  // The level and skill tables are filled once per process from the first database seen; this
  // fixture brings its own "CharLevels", so an earlier test's tables must not stand.
  cl_CharacterSystem::ClearLookupTables();
  DynastyFixture::SetUp();
}

// The statics go before the base TearDown, in the same order of duties as SetUp. Event numbering
// is not touched, since the next SetUp resets it.
void SimClockFixture::TearDown() {
  cl_SimMemory::CleanUpLookUps();
  cl_Sim::FreeStatics();
  cl_CharacterSystem::ClearLookupTables();
  DynastyFixture::TearDown();
}

// The office rows take their settlement level from the enum, so they follow it if its value
// changes. NeedsSql is called virtually, so a test can swap the needs alone.
std::string SimClockFixture::MoreSql() const {
  std::string const town = std::to_string(static_cast<int>(EN_CITYLEVEL_KONTOR));
  // The pack's files come before the literal rows, so the guard is added to professions already
  // there. The line breaks between the pieces keep a closing SQL comment in one file from
  // swallowing the next statement.
  return objtest::ReadData("db/Professions.sql") + "\n" + objtest::ReadData("db/MemoryEvent.sql") +
         "\n" + objtest::ReadData("db/MemoryInfoQuality.sql") + "\n" + NeedsSql() + R"(
INSERT INTO State VALUES (6, 'unconscious', NULL);
INSERT INTO State VALUES (7, 'fighting', NULL);
INSERT INTO State VALUES (8, 'cutscene', NULL);
INSERT INTO State VALUES (11, 'working', NULL);
INSERT INTO State VALUES (12, 'hijacked', NULL);
INSERT INTO State VALUES (14, 'imprisoned', NULL);
INSERT INTO State VALUES (15, 'child', NULL);
INSERT INTO Impacts VALUES (2, 'ProductionFactor', 2, 1, 1.0, 0);
INSERT INTO Impacts VALUES (36, 'XPGain', 1, 1, 100.0, 0);
INSERT INTO Impacts VALUES (283, 'MoveSpeed', 2, 1, 1.0, 0);
INSERT INTO Impacts VALUES (311, 'MaxHPFactor', 2, 1, 1.0, 0);
INSERT INTO Impacts VALUES (365, 'InMourning', 1, 2, 0.0, 0);
INSERT INTO Professions VALUES (90, 'guard', 4, 24, 0, 5, 4, 2, 6, 1, 1, 1, 1, 1, 1, 2);
CREATE TABLE Offices (id INTEGER PRIMARY KEY, officetype INTEGER, title TEXT, script TEXT, level INTEGER,
                      income INTEGER, voters TEXT, settlementlevel INTEGER);
INSERT INTO Offices VALUES (1, 1, 'Constable', '', 0, 50, '', )" +
         town + R"();
INSERT INTO Offices VALUES (36, 36, 'Heir', '', 1, 90, '', )" +
         town + R"();
INSERT INTO Offices VALUES (70, 70, 'King', '', 7, 500, '', )" +
         town + R"();
)";
}

std::string SimClockFixture::NeedsSql() const { return objtest::ReadData("db/Needs.sql"); }

cl_Sim* SimClockFixture::Person(int age, int gender, bool mortal) {
  cl_Sim* sim = NewSim(age);
  sim->GetCharacterSystem()->SetGender(gender);
  sim->GetCharacterSystem()->IsMortal(mortal);
  return sim;
}

// Both directions are set, so the couple can be followed from either sim.
void SimClockFixture::Marry(cl_Sim& a, cl_Sim& b) {
  a.SetSpouse(&b);
  b.SetSpouse(&a);
}

cl_Settlement* SimClockFixture::Town() {
  // A town stands on the world's terrain.
  if (!m_spWorld->GetTerrain()) {
    // Made once and kept for later calls, while each call makes a new town. The registrar only
    // creates the object, so its ID and its place in the world are given by hand.
    m_spTerrain =
        DynamicCast<playcore::cl_SimObject>(cl_ClassRegistrar::CreateObject("cl_Terrain"));
    EXPECT_NE(m_spTerrain, nullptr);
    m_spTerrain->SetName("Terrain");
    m_spTerrain->SetID(m_spWorld->GetNextObjectID());
    m_spWorld->AddChild(*m_spTerrain);
  }
  auto* town = DynamicCast<cl_Settlement>(
      static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Settlement", nullptr)));
  EXPECT_NE(town, nullptr);
  // The tree learns its town through the town's ID, so the town must exist first.
  kernel::cl_PropertyHolder properties;
  properties.SetValueInt("Settlement", town->GetID());
  town->SetOfficeTree(DynamicCast<cl_OfficeTree>(
      static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_OfficeTree", &properties))));
  EXPECT_NE(town->GetOfficeTree(), nullptr);
  return town;
}

// Levels run up to and including the highest. A level ends at its first null, which relies on
// offices being numbered without gaps. A missing tree or type gives null.
cl_Office* SimClockFixture::OfficeOfType(cl_Settlement& town, unsigned type) {
  cl_OfficeTree* tree = town.GetOfficeTree();
  for (unsigned level = 0; tree && level <= tree->GetMaxOfficeLevel(); ++level) {
    for (unsigned index = 0; cl_Office* office = tree->GetOffice(level, index); ++index) {
      if (office->GetType() == type) return office;
    }
  }
  return nullptr;
}

// The world preparer's create function is taken away while the game starts and put back
// afterwards. EXPECT, unlike ASSERT, goes on after a failure, so the restoring line is still
// reached.
cl_SimMemory* SimClockFixture::StartGame() {
  auto const preparer = cl_WorldPrepare::m_cs.m_CreateFunc;
  cl_WorldPrepare::m_cs.m_CreateFunc = nullptr;
  EXPECT_TRUE(m_spWorld->GameStart());
  cl_WorldPrepare::m_cs.m_CreateFunc = preparer;
  return m_spWorld->GetMemory();
}

// An event counts once even if header and body both show the key, and a match in the body alone is
// enough. Other kinds of HUD event are passed over.
int SimClockFixture::NewsCount(char const* key) const {
  int count = 0;
  for (auto const& event : m_Hud->m_Events) {
    auto* news = DynamicCast<cl_HUDNewsEvent>(event.Get());
    if (news && (Shows(news->m_spHeaderText, key) || Shows(news->m_spBodyText, key))) ++count;
  }
  return count;
}

}  // namespace simclocktest
