// The game constants: which column wins, what code and scripts read, constant objects made
// before and after the start, clean-up, names whose hashes collide, and a start without nodes.
#include "DatabaseFixture.h"
#include "kernel/String.h"
#include "playcore/GameConstants.h"
#include "services/Log.h"
#include "shellkit/LuaScriptMgr.h"

namespace {

using yarvo::kernel::cl_String;
using yarvo::playcore::cl_GameConstant;
using yarvo::playcore::cl_GameConstantMgr;
using yarvo::services::cl_LogCapture;
using yarvo::shellkit::cl_LuaScriptMgr;

// "Aq" and "Ba" share the kernel's hash (checked below); ID 4 is a gap.
char const kConstants[] = R"sql(
CREATE TABLE GameConstants (id INTEGER PRIMARY KEY, name TEXT, String TEXT, value REAL);
INSERT INTO GameConstants VALUES (0, 'GL_TEXT', 'Orvel', 5);
INSERT INTO GameConstants VALUES (1, 'GL_RATE', '', 2.5);
INSERT INTO GameConstants VALUES (2, 'GL_NONE', NULL, NULL);
INSERT INTO GameConstants VALUES (3, 'GL_COUNT', NULL, 12);
INSERT INTO GameConstants VALUES (5, 'Aq', NULL, 1);
INSERT INTO GameConstants VALUES (6, 'Ba', NULL, 2);
)sql";

class GameConstants : public dbtest::DatabaseFixture {
 protected:
  void SetUp() override {
    m_pScripts = cl_LuaScriptMgr::GetInstance();
    yarvo::kernel::cl_Core::GetInstance()->RegisterNode(*m_pScripts, "\\ScriptMgr", true);
  }
  void TearDown() override {
    Manager().CleanUp();
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    if (core->FindNode("\\ScriptMgr")) core->UnregisterNode("\\ScriptMgr");
    DropDatabase();
  }
  static cl_GameConstantMgr& Manager() { return *cl_GameConstantMgr::GetInstance(); }
  // True when the condition holds in the main script state (the state has no base library: a
  // failed condition calls an undefined function).
  bool Holds(std::string const& condition) {
    cl_String error;
    std::string const source = "if not (" + condition + ") then condition_failed() end";
    return m_pScripts->SyntaxCheck("constants", source.c_str(), error);
  }

  cl_LuaScriptMgr* m_pScripts = nullptr;
};

TEST_F(GameConstants, ValuesForCodeObjectsAndScripts) {
  MakeDatabase(kConstants);
  cl_GameConstant early("GL_RATE");
  cl_GameConstant twin("GL_RATE");
  EXPECT_EQ(early.GetValueFloat(), 0.0f);
  ASSERT_TRUE(Manager().Init());

  struct {
    char const* name;
    int asInt;
    float asFloat;
    char const* asText;
  } const cases[] = {
      {"GL_TEXT", 0, 0.0f, "Orvel"},  // a non-empty "String" wins over "value"
      {"GL_RATE", 2, 2.5f, nullptr},  // an empty "String" leaves the number
      {"GL_NONE", 0, 0.0f, nullptr},  // known, without value
      {"GL_COUNT", 12, 12.0f, nullptr}, {"gl_count", 0, 0.0f, nullptr},  // names keep their case
      {"GL_MISSING", 0, 0.0f, nullptr}, {nullptr, 0, 0.0f, nullptr},
  };
  for (auto const& c : cases) {
    char const* label = c.name ? c.name : "null";
    EXPECT_EQ(Manager().GetValueInt(c.name), c.asInt) << label;
    EXPECT_EQ(Manager().GetValueFloat(c.name), c.asFloat) << label;
    if (c.asText)
      EXPECT_STREQ(Manager().GetValueString(c.name), c.asText) << label;
    else
      EXPECT_EQ(Manager().GetValueString(c.name), nullptr) << label;
  }

  // Objects made before the start have their value, both of one name.
  EXPECT_EQ(early.GetValueFloat(), 2.5f);
  EXPECT_EQ(twin.GetValueInt(), 2);
  EXPECT_EQ(early.GetValueString(), nullptr);

  // The scripts see typed globals; a row without value publishes nothing.
  EXPECT_TRUE(Holds("GL_TEXT == 'Orvel'"));
  EXPECT_TRUE(Holds("GL_RATE == 2.5 and GL_RATE ~= '2.5'"));
  EXPECT_TRUE(Holds("GL_NONE == nil and GL_COUNT == 12"));
  EXPECT_FALSE(Holds("GL_TEXT == 5"));

  // One made after the start waits for its update; the update re-points every object.
  cl_GameConstant late("GL_TEXT");
  EXPECT_EQ(late.GetValueString(), nullptr);
  cl_GameConstant copy(late);
  Manager().TriggerUpdate("GL_TEXT");
  EXPECT_STREQ(late.GetValueString(), "Orvel");
  EXPECT_STREQ(copy.GetValueString(), "Orvel");

  // Names whose hashes collide stay two constants.
  ASSERT_EQ(cl_String::CalcHashCode("Aq"), cl_String::CalcHashCode("Ba"));
  EXPECT_EQ(Manager().GetValueInt("Aq"), 1);
  EXPECT_EQ(Manager().GetValueInt("Ba"), 2);
  Manager().TriggerUpdate("Ba");
  EXPECT_EQ(Manager().GetValueInt("Aq"), 1);

  // After the clean-up everything reads as nothing, objects included.
  EXPECT_TRUE(Manager().CleanUp());
  EXPECT_EQ(Manager().GetValueFloat("GL_RATE"), 0.0f);
  EXPECT_EQ(Manager().GetValueString("GL_TEXT"), nullptr);
  EXPECT_EQ(early.GetValueFloat(), 0.0f);
  EXPECT_EQ(late.GetValueString(), nullptr);
}

TEST_F(GameConstants, ReadsComeFromTheCacheOnly) {
  // A run-time table can change under the manager: what it read at the start stays.
  yarvo::services::cl_Database* database =
      MakeDatabase("CREATE TABLE Other (id INTEGER PRIMARY KEY);");
  yarvo::services::cl_Table* table = database->CreateTable("GameConstants");
  ASSERT_NE(table, nullptr);
  int const name = table->AddColumn("name", yarvo::services::EN_COLUMN_TEXT, -1, 0);
  int const value = table->AddColumn("value", yarvo::services::EN_COLUMN_FLOAT, -1, 0);
  yarvo::services::cl_Record* record = table->AddRecord();
  table->SetRecordEntry(record, name, "GL_SPEED");
  table->SetRecordEntry(record, value, 3.0f);
  ASSERT_TRUE(Manager().Init());

  table->SetRecordEntry(record, value, 7.0f);
  yarvo::services::cl_Record* added = table->AddRecord();
  table->SetRecordEntry(added, name, "GL_ADDED");
  table->SetRecordEntry(added, value, 1.0f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Manager().GetValueFloat("GL_SPEED"), 3.0f);
    EXPECT_EQ(Manager().GetValueInt("GL_ADDED"), 0);
  }
  // Only an update reads the table again.
  Manager().TriggerUpdate("GL_SPEED");
  EXPECT_EQ(Manager().GetValueFloat("GL_SPEED"), 7.0f);
  // A name that has left the table is dropped from the cache.
  table->SetRecordEntry(record, name, "GL_RENAMED");
  Manager().TriggerUpdate("GL_SPEED");
  EXPECT_EQ(Manager().GetValueFloat("GL_SPEED"), 0.0f);
}

TEST_F(GameConstants, StartWithoutDatabaseOrScriptsReadsNothing) {
  cl_LogCapture log;
  EXPECT_FALSE(Manager().Init());  // no "\Database"
  EXPECT_TRUE(log.Contains(yarvo::services::EN_LOG_LEVEL_WARNING, "\\Database"));
  EXPECT_FALSE(Manager().IsInitialized());

  MakeDatabase(kConstants);
  yarvo::kernel::cl_Core::GetInstance()->UnregisterNode("\\ScriptMgr");
  EXPECT_FALSE(Manager().Init());
  EXPECT_TRUE(log.Contains(yarvo::services::EN_LOG_LEVEL_WARNING, "\\ScriptMgr"));
  EXPECT_EQ(Manager().GetValueInt("GL_COUNT"), 0);
}

}  // namespace
