// The database tool and the data pack it builds: the tables and columns the game framework reads
// are there, and build, dump and build again give the same tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "services/Database.h"
#include "services/FileSystem.h"

using namespace yarvo::services;
using namespace yarvo::services::testing;
namespace fs = std::filesystem;

namespace {

int RunTool(std::string const& arguments) {
  std::string const command = std::string("'") + ORVELII_DBTOOL + "' " + arguments + " 2>/dev/null";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class DataPack : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Write = FreshFolder("orvelii-datapack");
    ASSERT_TRUE(cl_FileSystem::GetInstance()->Init(ORVELII_DATA_PACK_DIR, m_Write.c_str(),
                                                   ORVELII_DATA_PACK_DIR));
    ASSERT_TRUE(cl_Database::Create()->Import("db/tables.dbt"));
  }
  void TearDown() override {
    cl_Database::DestroyInstance();
    cl_FileSystem::DestroyInstance();
    fs::remove_all(m_Write);
  }
  fs::path m_Write;
};

TEST_F(DataPack, HoldsTheTablesTheFrameworkReads) {
  struct st_Table {
    char const* name;
    std::vector<char const*> columns;
  };
  std::vector<st_Table> const tables = {
      {"GameConstants", {"name", "String", "value"}},
      {"Measures",
       {"name", "script", "classscript", "type", "runtype", "interruptvalue", "icon_path", "panel",
        "panelparam", "guiorder", "basexp", "notargetattach"}},
      {"MeasureObjects", {}},
      {"MeasureToObjects",
       {"object", "measureid", "objectfilter", "targetfilter", "instantmeasurefilter", "mouseicon",
        "targetflag", "useinstantmeasure", "selectionmode", "targets"}},
      {"MeasureType", {"name"}},
      {"Filter", {"name", "filter"}},
      {"Sound", {"name", "length", "label", "speaker"}},
      {"songspecialevents", {"var1", "var2", "var3", "var4", "var5", "var6"}},
      {"Fonts", {"fontgroup", "fontname", "charspace", "linespace"}},
      {"Text", {"label", "english"}},
  };
  cl_Database* db = cl_Database::GetInstance();
  for (st_Table const& table : tables) {
    cl_Table const* found = db->GetTable(table.name);
    ASSERT_NE(found, nullptr) << table.name;
    EXPECT_GT(found->GetRecordCount(), 0) << table.name;
    for (char const* column : table.columns) {
      EXPECT_GE(found->GetRecordDesc().GetEntryID(column), 0) << table.name << "." << column;
    }
  }
  // Read by position: the name is column 1.
  EXPECT_EQ(db->GetTable("Filter")->GetRecordDesc().GetEntryID("name"), 1);
  EXPECT_EQ(db->GetTable("Sound")->GetRecordDesc().GetEntryID("name"), 1);

  // Measure-object types are counted from 0 up to the first gap.
  cl_Table const* objects = db->GetTable("MeasureObjects");
  for (int id = 0; id <= objects->GetMaxRecordID(); ++id)
    EXPECT_NE(objects->GetRecord(id), nullptr) << id;

  // Every offer has a target list and names a measure that exists.
  cl_Table const* offers = db->GetTable("MeasureToObjects");
  for (cl_Record const* offer = offers->GetNextRecord(-1); offer;
       offer = offers->GetNextRecord(offer->GetID())) {
    EXPECT_NE(offer->GetList("targets"), nullptr) << offer->GetID();
    EXPECT_NE(db->GetTable("Measures")->GetRecord(offer->GetInt("measureid", -1)), nullptr)
        << offer->GetID();
  }
  std::vector<cl_Entry> ids;
  ASSERT_TRUE(db->Query(
      "SELECT MeasureToObjects.id FROM MeasureToObjects WHERE MeasureToObjects.object = ? "
      "ORDER BY MeasureToObjects.id",
      {cl_Entry(1)}, ids));
  EXPECT_EQ(ids.size(), 7u);

  // A text constant and a number constant, found as the constant manager finds them.
  cl_Table const* constants = db->GetTable("GameConstants");
  int const name = constants->GetRecordDesc().GetEntryID("name");
  cl_Record const* text = constants->FindRecord(name, cl_Entry("GL_START_TOWN"));
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text->GetString("String"), "Orvelstadt");
  cl_Record const* number = constants->FindRecord(name, cl_Entry("GL_TAX_FACTOR"));
  ASSERT_NE(number, nullptr);
  EXPECT_STREQ(number->GetString("String"), "");
  EXPECT_FLOAT_EQ(number->GetFloat("value"), 2.5f);
}

TEST(DbTool, BuildDumpAndBuildAgain) {
  fs::path const top = FreshFolder("orvelii-dbtool");
  // Scripts run in lower-cased name order: "a.sql" makes the table "B.SQL" fills.
  WriteFile(top / "sql/B.SQL", "INSERT INTO Pairs VALUES (3, 'three', '[1, \"x\"]');\n");
  WriteFile(top / "sql/a.sql",
            "CREATE TABLE Pairs (id INTEGER PRIMARY KEY, word TEXT, parts LIST);\n");
  WriteFile(top / "sql/notes.txt", "not SQL, skipped");
  fs::path const first = top / "out/db/tables.dbt";
  ASSERT_EQ(RunTool("build '" + (top / "sql").string() + "' '" + first.string() + "'"), 0);
  ASSERT_TRUE(fs::exists(first));
  ASSERT_EQ(RunTool("dump '" + first.string() + "' '" + (top / "dump/all.sql").string() + "'"), 0);
  std::string const dumped = ReadText(top / "dump/all.sql");
  EXPECT_NE(dumped.find("INSERT INTO Pairs VALUES(3, 'three', '[1, \"x\"]');"), std::string::npos)
      << dumped;

  fs::path const second = top / "again/tables.dbt";
  ASSERT_EQ(RunTool("build '" + (top / "dump").string() + "' '" + second.string() + "'"), 0);
  EXPECT_EQ(ReadText(first), ReadText(second));

  // A failing build leaves no file; a wrong command line is a usage error.
  WriteFile(top / "bad/a.sql", "CREATE TABLE T (id INTEGER PRIMARY KEY, x BLOB);");
  EXPECT_EQ(
      RunTool("build '" + (top / "bad").string() + "' '" + (top / "badout/t.dbt").string() + "'"),
      1);
  EXPECT_FALSE(fs::exists(top / "badout/t.dbt"));
  // Keys of the table "Text" are matched by hash alone: "Xab" and "Xd2" share it, so the table is
  // refused; keys that differ only in letter case are one key and pass.
  WriteFile(top / "clash/text.sql",
            "CREATE TABLE Text (id INTEGER PRIMARY KEY, label TEXT, english TEXT);\n"
            "INSERT INTO Text VALUES (0, 'Xab_+0', 'a'), (1, 'XAB_+1', 'b'), (2, 'Xd2', 'c');\n");
  EXPECT_EQ(RunTool("build '" + (top / "clash").string() + "' '" +
                    (top / "clashout/t.dbt").string() + "'"),
            1);
  EXPECT_FALSE(fs::exists(top / "clashout/t.dbt"));
  WriteFile(top / "clash/text.sql",
            "CREATE TABLE Text (id INTEGER PRIMARY KEY, label TEXT, english TEXT);\n"
            "INSERT INTO Text VALUES (0, 'Xab_+0', 'a'), (1, 'XAB_+1', 'b');\n");
  EXPECT_EQ(RunTool("build '" + (top / "clash").string() + "' '" +
                    (top / "clashout/t.dbt").string() + "'"),
            0);
  EXPECT_EQ(RunTool("dump '" + (top / "sql/a.sql").string() + "'"), 1);
  EXPECT_EQ(RunTool("build only-one"), 2);
  EXPECT_EQ(RunTool("frobnicate a b"), 2);
  fs::remove_all(top);
}

}  // namespace
