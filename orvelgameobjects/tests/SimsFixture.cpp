// The bodies of the helpers declared in SimsFixture.h, compiled once.
#include "SimsFixture.h"

namespace simfixture {

// The base fixture comes up first, then Open loads the default tables; a test can call Open again
// with its own SQL to swap them.
void SimFixture::SetUp() {
  OrvelWorldFixture::SetUp();
  Open(CharacterTablesSql());
}

void SimFixture::TearDown() {
  StopSyncLog();
  playcore::cl_TextSystem::ReleaseInstance();
  cl_Sim::FreeStatics();
  cl_CharacterSystem::ClearLookupTables();
  i_GLImpactHolder::ResetDefaultLookup();
  OrvelWorldFixture::TearDown();
}

// State built from the old tables is released before the database is dropped, and InitState and
// the new text system come only after MakeDatabase, so both start with the new tables in place.
void SimFixture::Open(std::string const& sql) {
  playcore::cl_TextSystem::ReleaseInstance();
  cl_Sim::FreeStatics();
  cl_Sim::SetNameLanguage("english");
  cl_CharacterSystem::ClearLookupTables();
  DropDatabase();
  MakeDatabase(sql);
  i_GLImpactHolder::ResetDefaultLookup();
  cl_OrvelObject::InitState();
  playcore::cl_TextSystem::GetInstance()->Init(new cl_OrvelTextParser());
}

cl_Sim* SimFixture::NewSim(int templateID, int gender, int profession, int cls) {
  return NewSimIn(*m_spWorld, templateID, gender, profession, cls);
}

cl_Sim* SimFixture::NewSimIn(cl_OrvelWorld& world, int templateID, int gender, int profession,
                             int cls) {
  cl_Sim* sim = cl_Sim::Create(&world, nullptr, templateID, gender, profession, cls);
  // A failed expectation does not end the test, so a null sim still reaches the caller.
  EXPECT_NE(sim, nullptr);
  return sim;
}

cl_SmartPointer<cl_OrvelWorld> SimFixture::NewWorld(unsigned seed) {
  cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
  world->SetRenderable(false);
  EXPECT_TRUE(world->Init());
  // Seeding after Init means nothing Init does to the generator can change the sequence a test
  // starts from.
  world->SetRandomSeed(seed);
  return world;
}

std::string SimFixture::Utf8(kernel::cl_UnicodeString const& text) {
  return text.ToUtf8().GetBuffer();
}

std::vector<SimFixture::st_Draw> SimFixture::Draws() {
  std::vector<st_Draw> out;
  services::cl_SyncLogger* log = services::cl_SyncLogger::GetInstance();
  // Both bounds are inclusive: first 5 and last 7 visit three ids, while a last below the first
  // gives an empty list. Ids that GetLog refuses are skipped.
  for (int id = log->GetFirstHeldID(); id <= log->GetLastID(); ++id) {
    int type = 0, value = 0, line = 0;
    char const* file = nullptr;
    if (log->GetLog(id, type, value, file, line)) out.push_back({value, file ? file : ""});
  }
  return out;
}

std::string CharacterTablesSql(std::string const& extra) {
  std::string sql;
  for (char const* table : {"State", "Impacts", "Professions", "Needs", "Properties",
                            "CharPropertyTemplates", "CharPatterns", "CharLevels", "SkillXpCost",
                            "Skills", "Classes", "abilities", "abilitypoints", "Text"}) {
    sql += objtest::ReadData((std::string("db/") + table + ".sql").c_str());
    // The newline keeps a file's unterminated last line from running into the next file's first
    // statement.
    sql += "\n";
  }
  return sql + extra;
}

}  // namespace simfixture
