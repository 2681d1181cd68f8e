// A world with the data pack's character tables (needs, properties, templates, patterns, levels,
// skill costs, skills, classes, abilities, professions, impacts, states and the name texts),
// the probe game for the user settings, and helpers that make sims as the game does.
#pragma once

#include <string>
#include <vector>

#include "ObjectWorldFixture.h"
#include "OrvelWorldFixture.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/GLImpactHolder.h"
#include "orvelgameobjects/OrvelTextParser.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/TextSystem.h"
#include "services/Random.h"
#include "SyncLogSwitch.h"
#include "services/SyncLogger.h"

namespace simfixture {

using namespace yarvo;
using namespace yarvo::orvelgameobjects;

// The data pack's tables a sim reads, then `extra` (later statements replace rows).
inline std::string CharacterTablesSql(std::string const& extra = "") {
  std::string sql;
  for (char const* table : {"State", "Impacts", "Professions", "Needs", "Properties",
                            "CharPropertyTemplates", "CharPatterns", "CharLevels", "SkillXpCost",
                            "Skills", "Classes", "abilities", "abilitypoints", "Text"}) {
    sql += objtest::ReadData((std::string("db/") + table + ".sql").c_str());
    sql += "\n";
  }
  return sql + extra;
}

class SimFixture : public worldtest::OrvelWorldFixture {
 public:
  void SetUp() override {
    OrvelWorldFixture::SetUp();
    Open(CharacterTablesSql());
  }
  void TearDown() override {
    StopSyncLog();
    playcore::cl_TextSystem::ReleaseInstance();
    cl_Sim::FreeStatics();
    cl_CharacterSystem::ClearLookupTables();
    i_GLImpactHolder::ResetDefaultLookup();
    OrvelWorldFixture::TearDown();
  }

  // The tables of `sql` replace the data pack's; the shared tables load again from them.
  void Open(std::string const& sql) {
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

  cl_Sim* NewSim(int templateID = -1, int gender = -1, int profession = 0, int cls = 0) {
    return NewSimIn(*m_spWorld, templateID, gender, profession, cls);
  }
  static cl_Sim* NewSimIn(cl_OrvelWorld& world, int templateID = -1, int gender = -1,
                          int profession = 0, int cls = 0) {
    cl_Sim* sim = cl_Sim::Create(&world, nullptr, templateID, gender, profession, cls);
    EXPECT_NE(sim, nullptr);
    return sim;
  }
  // A fresh world of the seed, ready for objects.
  static cl_SmartPointer<cl_OrvelWorld> NewWorld(unsigned seed) {
    cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
    world->SetRenderable(false);
    EXPECT_TRUE(world->Init());
    world->SetRandomSeed(seed);
    return world;
  }

  static std::string Utf8(kernel::cl_UnicodeString const& text) {
    return text.ToUtf8().GetBuffer();
  }

  // The values of the sync log since it started, each with the tag's file.
  struct st_Draw {
    int m_Value;
    std::string m_File;
  };
  static void StartSyncLog() { synclogtest::Start(); }
  static void StopSyncLog() { synclogtest::Stop(); }
  static std::vector<st_Draw> Draws() {
    std::vector<st_Draw> out;
    services::cl_SyncLogger* log = services::cl_SyncLogger::GetInstance();
    for (int id = log->GetFirstHeldID(); id <= log->GetLastID(); ++id) {
      int type = 0, value = 0, line = 0;
      char const* file = nullptr;
      if (log->GetLog(id, type, value, file, line)) out.push_back({value, file ? file : ""});
    }
    return out;
  }
};

}  // namespace simfixture
