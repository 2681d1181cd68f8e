// The game database: import of a file built from SQL text, tables with gaps, entries and their
// conversions, lists, FindRecord's equality, run-time tables, and the read-only SQL path.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "kernel/UnicodeString.h"
#include "services/Database.h"
#include "services/DatabaseFile.h"
#include "services/FileSystem.h"
#include "services/Log.h"

using namespace yarvo;
using namespace yarvo::services;
using namespace yarvo::services::testing;
namespace fs = std::filesystem;

namespace {

// Sparse numbers, NULL cells, lists with nulls and mixed kinds, a hidden table.
char const kFixture[] = R"sql(
CREATE TABLE Items (id INTEGER PRIMARY KEY, name TEXT, price INTEGER, weight REAL, targets LIST, note TEXT);
INSERT INTO Items VALUES (0, 'Apple', 3, 0.5, '[1, 4, 99]', NULL);
INSERT INTO Items VALUES (2, 'Pear', NULL, 2, '[3, "grass01", 7.5, null, -2e1]', 'Grüße');
INSERT INTO Items VALUES (7, 'apple', -4, -0.0, '[]', '12.5');
CREATE TABLE Sparse (id INTEGER PRIMARY KEY, label TEXT);
INSERT INTO Sparse VALUES (5, 'five'), (2000000, 'far'), (2147483647, 'top');
CREATE TABLE MeasureToObjects (id INTEGER PRIMARY KEY, object INTEGER, measureid INTEGER);
INSERT INTO MeasureToObjects VALUES (4, 1, 10), (1, 1, 11), (2, 0, 12), (9, 1, 13);
CREATE TABLE _dbt_notes (id INTEGER PRIMARY KEY, text TEXT);
INSERT INTO _dbt_notes VALUES (0, 'hidden');
)sql";

// Turns SQL text into the bytes of a database file in memory, without touching the disk. The name
// "fixture.sql" matters only for error lines, where the builder puts it.
std::vector<unsigned char> Build(std::string const& sql) {
  std::vector<unsigned char> file;
  EXPECT_TRUE(BuildDatabaseFile({{"fixture.sql", sql}}, file));
  return file;
}

// Replaces every occurrence; there must be one at least.
void Patch(std::vector<unsigned char>& bytes, std::string const& from, std::string const& to) {
  // The file finds its contents by offsets and stored lengths, so a patch must not shift a byte.
  ASSERT_EQ(from.size(), to.size());
  std::string text(bytes.begin(), bytes.end());
  std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  // The search runs over the copy made above, so bytes already replaced are not looked at again. A
  // table's name stands in the file's schema more than once, as a name and inside the CREATE text,
  // and these have to change together.
  for (; at != std::string::npos; at = text.find(from, at + 1)) {
    std::memcpy(bytes.data() + at, to.data(), to.size());
  }
}

// Each test gets an empty folder of its own that serves as all three roots of the file system.
// Both singletons are dropped afterwards, so no imported table reaches the next test.
class Database : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Top = FreshFolder("orvelii-database");
    ASSERT_TRUE(cl_FileSystem::GetInstance()->Init(m_Top.c_str(), m_Top.c_str(), m_Top.c_str()));
  }
  void TearDown() override {
    // The database goes first, then the file system it imports through, and last the folder on
    // disk.
    cl_Database::DestroyInstance();
    cl_FileSystem::DestroyInstance();
    fs::remove_all(m_Top);
  }
  void Write(std::vector<unsigned char> const& bytes, char const* name = "db/tables.dbt") {
    WriteFile(m_Top / name, std::string(bytes.begin(), bytes.end()));
  }
  // Imports kFixture and returns the instance. The singleton owns it, so the pointer and the
  // tables, records and texts got from it are good until DestroyInstance.
  cl_Database* ImportFixture() {
    Write(Build(kFixture));
    cl_Database* db = cl_Database::Create();
    EXPECT_TRUE(db->Import("DB\\Tables.dbt"));  // names resolve as the game writes them
    return db;
  }

  fs::path m_Top;
};

TEST_F(Database, TablesRecordsAndGaps) {
  // GetInstance makes nothing: it gives null until Create has run, and Create gives back the
  // existing instance when there is one.
  EXPECT_EQ(cl_Database::GetInstance(), nullptr);
  cl_Database* db = ImportFixture();
  EXPECT_EQ(cl_Database::GetInstance(), db);
  EXPECT_EQ(cl_Database::Create(), db);

  cl_Table* items = db->GetTable("ITEMS");
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(db->GetTable("Missing"), nullptr);
  // The table is in the file, but its _dbt_ prefix keeps it out of the look-up, and out of the
  // children below.
  EXPECT_EQ(db->GetTable("_dbt_notes"), nullptr);

  // Children are the tables in case-blind name order.
  std::vector<std::string> children;
  for (int i = 0; i < db->GetChildCnt(); ++i) children.push_back(db->GetChildAt(i)->GetName());
  EXPECT_EQ(children, (std::vector<std::string>{"Items", "MeasureToObjects", "Sparse"}));

  // Items holds the numbers 0, 2 and 7, so the highest number and the count differ. A gap, a
  // negative number and one past the end each give null.
  EXPECT_EQ(items->GetMaxRecordID(), 7);
  EXPECT_EQ(items->GetRecordCount(), 3);
  EXPECT_EQ(items->GetRecord(1), nullptr);
  EXPECT_EQ(items->GetRecord(-1), nullptr);
  EXPECT_EQ(items->GetRecord(8), nullptr);
  ASSERT_NE(items->GetRecord(2), nullptr);
  EXPECT_EQ(items->GetRecord(2)->GetID(), 2);
  // Gives the first record with a number above the one passed, which need not exist itself. A walk
  // over a table can therefore start from -1 and go on with each record's own number until null.
  EXPECT_EQ(items->GetNextRecord(-5)->GetID(), 0);
  EXPECT_EQ(items->GetNextRecord(2)->GetID(), 7);
  EXPECT_EQ(items->GetNextRecord(7), nullptr);

  // Numbers far above the dense limit are found by binary search.
  cl_Table* sparse = db->GetTable("sparse");
  EXPECT_EQ(sparse->GetMaxRecordID(), INT_MAX);
  EXPECT_STREQ(sparse->GetRecord(5)->GetString("label"), "five");
  EXPECT_STREQ(sparse->GetRecord(2000000)->GetString("label"), "far");
  EXPECT_STREQ(sparse->GetRecord(INT_MAX)->GetString("label"), "top");
  // The neighbours of stored numbers must give null: the search has to check for an exact hit and
  // not return the nearest record.
  EXPECT_EQ(sparse->GetRecord(6), nullptr);
  EXPECT_EQ(sparse->GetRecord(1999999), nullptr);
  EXPECT_EQ(sparse->GetNextRecord(5)->GetID(), 2000000);

  cl_RecordDesc const& desc = items->GetRecordDesc();
  EXPECT_EQ(desc.GetNumberOfEntries(), 6);
  EXPECT_EQ(desc.GetEntryID("id"), 0);
  EXPECT_EQ(desc.GetEntryID("PRICE"), 2);
  // Only the whole name matches, in either case; a beginning such as "pric" does not.
  EXPECT_EQ(desc.GetEntryID("pric"), -1);
  EXPECT_EQ(desc.GetEntryID(nullptr), -1);
  EXPECT_STREQ(desc.GetEntryName(3), "weight");
  EXPECT_EQ(desc.GetEntryName(6), nullptr);
  EXPECT_EQ(desc.GetEntryType(3), EN_COLUMN_FLOAT);
  EXPECT_EQ(desc.GetEntryType(4), EN_COLUMN_LIST);
  EXPECT_TRUE(db->PrepareNodes());
  EXPECT_TRUE(db->PrepareNode("items"));
  EXPECT_FALSE(db->PrepareNode("nothing"));
}

TEST_F(Database, RecordReadsAndOneCallLookups) {
  cl_Database* db = ImportFixture();
  // The three records differ in what their cells hold: Apple has a NULL note, Pear a NULL price,
  // and the last one a note whose text is a number.
  cl_Record const* apple = db->GetTable("Items")->GetRecord(0);
  cl_Record const* pear = db->GetTable("Items")->GetRecord(2);
  cl_Record const* small = db->GetTable("Items")->GetRecord(7);

  EXPECT_EQ(apple->GetInt("id"), 0);
  EXPECT_EQ(apple->GetInt("price", 9), 3);
  EXPECT_EQ(pear->GetInt("price", 9), 9);     // NULL cell: the default
  EXPECT_EQ(apple->GetInt("nothing", 9), 9);  // missing column: the default
  // The fixture writes this weight as the integer 2, but the column's kind decides, so the entry
  // is a float.
  EXPECT_FLOAT_EQ(pear->GetFloat("weight"), 2.0f);
  EXPECT_EQ(pear->GetEntry("weight")->GetType(), cl_Entry::EN_ENTRY_FLOAT);
  // A NULL cell gives an entry that is empty, a missing column gives no entry at all. Code that
  // calls GetEntry has to test the pointer before it asks IsEmpty.
  EXPECT_TRUE(pear->GetEntry("price")->IsEmpty());
  EXPECT_EQ(pear->GetEntry("nothing"), nullptr);
  // Numbers are not turned into text: the price is 3, yet GetString gives null.
  EXPECT_EQ(apple->GetString("price"), nullptr);
  EXPECT_EQ(apple->GetString("note"), nullptr);
  EXPECT_FALSE(apple->HasString("note"));
  EXPECT_TRUE(apple->HasString(1));
  EXPECT_TRUE(apple->GetBool("price"));
  // The price is NULL here, so the true comes from the default and not from the cell.
  EXPECT_TRUE(pear->GetBool("price", true));
  EXPECT_EQ(small->GetInt("note"), 12);  // text that is a number
  EXPECT_FLOAT_EQ(small->GetFloat("note"), 12.5f);

  kernel::cl_UnicodeString wide;
  ASSERT_TRUE(pear->GetUnicodeString("note", wide));
  // The length counts UTF-16 units: the note is 7 bytes of UTF-8 but 5 units.
  EXPECT_EQ(wide.GetLength(), 5);
  EXPECT_EQ(wide.GetAt(2), u'ü');
  EXPECT_EQ(wide.GetAt(3), u'ß');
  EXPECT_FALSE(apple->GetUnicodeString("note", wide));

  EXPECT_EQ(db->GetRecordInt("items", 0, "price"), 3);
  // Record 1 is a gap and the table in the next line does not exist; both give the default, so the
  // caller needs no checks of its own but cannot tell the two cases apart.
  EXPECT_EQ(db->GetRecordInt("items", 1, "price", -1), -1);
  EXPECT_EQ(db->GetRecordInt("nothing", 0, "price", -1), -1);
  EXPECT_FLOAT_EQ(db->GetRecordFloat("Items", 0, "weight"), 0.5f);
  EXPECT_STREQ(db->GetRecordString("Items", 2, "name"), "Pear");
  EXPECT_EQ(db->GetRecordString("Items", 2, "price"), nullptr);
}

TEST_F(Database, ListCells) {
  cl_Database* db = ImportFixture();
  cl_Table* items = db->GetTable("Items");
  std::vector<cl_Entry> const* targets = items->GetRecord(0)->GetList("targets");
  ASSERT_NE(targets, nullptr);
  ASSERT_EQ(targets->size(), 3u);
  EXPECT_EQ((*targets)[2].GetInt(), 99);

  std::vector<cl_Entry> const* mixed = items->GetRecord(2)->GetList("TARGETS");
  ASSERT_NE(mixed, nullptr);
  // The null keeps its place as an empty entry, so the positions of later entries do not shift.
  ASSERT_EQ(mixed->size(), 5u);
  EXPECT_EQ((*mixed)[0].GetType(), cl_Entry::EN_ENTRY_INT);
  EXPECT_STREQ((*mixed)[1].GetString(), "grass01");
  EXPECT_EQ((*mixed)[2].GetType(), cl_Entry::EN_ENTRY_FLOAT);
  EXPECT_FLOAT_EQ((*mixed)[2].GetFloat(), 7.5f);
  EXPECT_TRUE((*mixed)[3].IsEmpty());
  EXPECT_EQ((*mixed)[4].GetType(), cl_Entry::EN_ENTRY_FLOAT);  // an exponent makes a float
  EXPECT_EQ((*mixed)[4].GetInt(), -20);

  // An empty list is a valid pointer to a vector without entries; null is kept for a cell that is
  // no list or a column that does not exist.
  EXPECT_TRUE(items->GetRecord(7)->GetList("targets")->empty());
  EXPECT_EQ(items->GetRecord(0)->GetList("name"), nullptr);  // not a list column
  EXPECT_EQ(items->GetRecord(0)->GetList("nothing"), nullptr);
}

TEST(DatabaseListCell, Table) {
  struct st_Case {
    char const* text;
    bool ok;
    std::size_t count;
  };
  // Entries may be numbers, strings or null. 2147483648 is one above the int range and 1e39 is
  // beyond a float, and both are refused instead of being clamped. The strings refused hold half a
  // surrogate pair, an escaped NUL, a raw control character, a byte that is not UTF-8, or no
  // closing quote.
  st_Case const cases[] = {
      {"[]", true, 0},
      {" [ 1 , \"a\\\"b\\u00e9\\ud83d\\ude00\" , null , 2.5e-3 ] ", true, 4},
      {"[2147483647, -2147483648]", true, 2},
      {"[2147483648]", false, 0},
      {"[1e39]", false, 0},
      {"[[1]]", false, 0},
      {"[{}]", false, 0},
      {"[true]", false, 0},
      {"[1,]", false, 0},
      {"[1 2]", false, 0},
      {"[01]", false, 0},
      {"[\"\\ud800\"]", false, 0},
      {"[\"\\u0000\"]", false, 0},
      {"[\"a\x01\"]", false, 0},
      {"[\"\xff\"]", false, 0},
      {"[\"open]", false, 0},
      {"[1] x", false, 0},
      {"1", false, 0},
      {"", false, 0},
  };
  for (st_Case const& c : cases) {
    // Starts with one entry, so the loop can tell the two outcomes apart: success replaces it,
    // even with nothing for "[]", while a refusal must leave it in place.
    std::vector<cl_Entry> out{cl_Entry(42)};
    std::string error;
    EXPECT_EQ(ParseListCell(c.text, std::strlen(c.text), out, error), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(out.size(), c.count) << c.text;
    } else {
      EXPECT_EQ(out.size(), 1u) << c.text;  // untouched
      EXPECT_FALSE(error.empty()) << c.text;
    }
  }
  std::vector<cl_Entry> out;
  std::string error;
  // The pair d83d de00 joins to one character: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is
  // the four bytes F0 9F 98 80 in UTF-8.
  std::string const escaped = "[\"a\\\"b\\u00e9\\ud83d\\ude00\"]";
  ASSERT_TRUE(ParseListCell(escaped.data(), escaped.size(), out, error));
  EXPECT_STREQ(out[0].GetString(), "a\"b\xC3\xA9\xF0\x9F\x98\x80");

  std::string many = "[";
  for (int i = 0; i < 4097; ++i) many += i ? ",0" : "0";
  many += "]";
  EXPECT_FALSE(ParseListCell(many.data(), many.size(), out, error));
  // The text ends in ",0]", so the two characters taken from the third-last on are the last comma
  // and zero. This leaves exactly 4096 entries, the most a list may have.
  many.erase(many.size() - 3, 2);  // 4096 entries
  EXPECT_TRUE(ParseListCell(many.data(), many.size(), out, error));
  EXPECT_EQ(out.size(), 4096u);
}

TEST(DatabaseEntry, Conversions) {
  float const nan = std::numeric_limits<float>::quiet_NaN();
  struct st_Case {
    cl_Entry entry;
    int asInt;
    float asFloat;
    char const* asString;
  };
  // 16777217 is 2^24 + 1, the first whole number a float cannot hold, so it reads as 16777216.
  // Floats lose their fraction towards zero, clamp to the int range, and NaN gives 0. Text
  // converts only if the whole of it is a number, hence 0 for "12abc" and " 12". A null pointer
  // makes an empty entry, "" makes a text.
  st_Case const cases[] = {
      {cl_Entry(7), 7, 7.0f, nullptr},
      {cl_Entry(16777217), 16777217, 16777216.0f, nullptr},
      {cl_Entry(2.5f), 2, 2.5f, nullptr},
      {cl_Entry(-2.5f), -2, -2.5f, nullptr},
      {cl_Entry(nan), 0, nan, nullptr},
      {cl_Entry(1e20f), INT_MAX, 1e20f, nullptr},
      {cl_Entry(-1e20f), INT_MIN, -1e20f, nullptr},
      {cl_Entry("12.5"), 12, 12.5f, "12.5"},
      {cl_Entry("-3"), -3, -3.0f, "-3"},
      {cl_Entry("1e3"), 1000, 1000.0f, "1e3"},
      {cl_Entry("12abc"), 0, 0.0f, "12abc"},
      {cl_Entry(" 12"), 0, 0.0f, " 12"},
      {cl_Entry(""), 0, 0.0f, ""},
      {cl_Entry(), 0, 0.0f, nullptr},
      {cl_Entry(static_cast<char const*>(nullptr)), 0, 0.0f, nullptr},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.asString ? c.asString : std::to_string(c.asInt));
    EXPECT_EQ(c.entry.GetInt(), c.asInt);
    // NaN is not equal to itself, so this case needs its own test.
    if (std::isnan(c.asFloat))
      EXPECT_TRUE(std::isnan(c.entry.GetFloat()));
    else
      EXPECT_EQ(c.entry.GetFloat(), c.asFloat);
    if (c.asString)
      EXPECT_STREQ(c.entry.GetString(), c.asString);
    else
      EXPECT_EQ(c.entry.GetString(), nullptr);
  }
  // Copies own their text.
  cl_Entry original("text");
  cl_Entry copy = original;
  // The assignment discards the original's text; a copy that merely pointed to it would now show
  // something else.
  original = cl_Entry(1);
  EXPECT_STREQ(copy.GetString(), "text");
  EXPECT_TRUE(copy.IsText());
}

TEST(DatabaseEntry, Equality) {
  float const nan = std::numeric_limits<float>::quiet_NaN();
  struct st_Case {
    cl_Entry a, b;
    bool equal;
  };
  // As floats, 16777217 and 16777216 would be equal, as doubles they are not. Text and number do
  // not match even if they read alike, and an empty entry matches nothing, not even another empty
  // one, as NULL behaves in SQL.
  st_Case const cases[] = {
      {cl_Entry(3), cl_Entry(3), true},
      {cl_Entry(3), cl_Entry(4), false},
      {cl_Entry(3), cl_Entry(3.0f), true},
      {cl_Entry(3), cl_Entry(3.5f), false},
      {cl_Entry(16777217), cl_Entry(16777216.0f), false},  // compared as doubles, not floats
      {cl_Entry(-0.0f), cl_Entry(0.0f), true},
      {cl_Entry(nan), cl_Entry(nan), false},
      {cl_Entry("apple"), cl_Entry("apple"), true},
      {cl_Entry("apple"), cl_Entry("Apple"), false},
      {cl_Entry("3"), cl_Entry(3), false},
      {cl_Entry(), cl_Entry(), false},
      {cl_Entry(), cl_Entry(0), false},
  };
  for (st_Case const& c : cases) {
    EXPECT_EQ(c.a.Matches(c.b), c.equal) << c.a.GetInt() << " / " << c.b.GetInt();
    // Asked both ways round, since int against float and float against int must agree.
    EXPECT_EQ(c.b.Matches(c.a), c.equal);
  }
}

TEST_F(Database, FindRecord) {
  cl_Table* items = ImportFixture()->GetTable("Items");
  int const name = items->GetRecordDesc().GetEntryID("name");
  int const price = items->GetRecordDesc().GetEntryID("price");
  int const weight = items->GetRecordDesc().GetEntryID("weight");
  // Record numbers are not negative, so -1 can stand for "nothing found".
  auto found = [&](int column, cl_Entry const& key) {
    cl_Record* record = items->FindRecord(column, key);
    return record ? record->GetID() : -1;
  };
  EXPECT_EQ(found(name, cl_Entry("apple")), 7);  // case counts
  EXPECT_EQ(found(name, cl_Entry("Apple")), 0);
  EXPECT_EQ(found(name, cl_Entry("APPLE")), -1);
  EXPECT_EQ(found(price, cl_Entry(-4)), 7);
  EXPECT_EQ(found(price, cl_Entry(3.0f)), 0);
  EXPECT_EQ(found(price, cl_Entry("3")), -1);
  EXPECT_EQ(found(weight, cl_Entry(2)), 2);
  EXPECT_EQ(found(weight, cl_Entry(0.0f)), 7);  // the stored -0
  EXPECT_EQ(found(price, cl_Entry()), -1);      // an empty key matches no NULL cell
  // Column 0 is the record number itself and can be searched like the others. The two columns
  // after it are out of range and find nothing.
  EXPECT_EQ(found(0, cl_Entry(2)), 2);
  EXPECT_EQ(found(99, cl_Entry(2)), -1);
  EXPECT_EQ(found(-1, cl_Entry(2)), -1);
}

TEST_F(Database, ImportIsAllOrNothing) {
  struct st_Case {
    char const* what;
    std::string sql;
    std::string from, to;            // a same-length patch of the built file's bytes
    // Left empty where only the failure and the single error line are checked, not its wording.
    std::vector<char const*> named;  // what the one error line names
  };
  // Patching the schema text or a stored value makes files the builder would refuse.
  std::vector<st_Case> const cases = {
      {"wrong application id",
       "CREATE TABLE Good (id INTEGER PRIMARY KEY);",
       "\x4F\x52\x56\x4C",
       "\x4F\x52\x56\x4D",
       {"application_id"}},
      {"unknown column type",
       "CREATE TABLE Good (id INTEGER PRIMARY KEY); CREATE TABLE Odd (id INTEGER PRIMARY KEY, "
       "weird REAL);",
       "weird REAL",
       "weird JSON",
       {"Odd", "weird", "JSON"}},
      {"text in an integer column",
       "CREATE TABLE Good (id INTEGER PRIMARY KEY); CREATE TABLE Odd (id INTEGER PRIMARY KEY, big "
       "TEXT   );"
       "INSERT INTO Odd VALUES (3, 'abc');",
       "big TEXT   ",
       "big INTEGER",
       {"Odd", "record 3", "big"}},
      {"invalid UTF-8",
       "CREATE TABLE Good (id INTEGER PRIMARY KEY); CREATE TABLE Odd (id INTEGER PRIMARY KEY, "
       "label TEXT);"
       "INSERT INTO Odd VALUES (12, 'MARKER');",
       "MARKER",
       "MA\xFF\xFE"
       "ER",
       {"Odd", "record 12", "label"}},
      {"bad list cell",
       "CREATE TABLE Good (id INTEGER PRIMARY KEY); CREATE TABLE Odd (id INTEGER PRIMARY KEY, "
       "targets LIST);"
       "INSERT INTO Odd VALUES (1, '[1, 2]'), (5, '[1,2,3]');",
       "[1,2,3]",
       "[1,[2]]",
       {"Odd", "record 5", "targets", "bad list"}},
      {"duplicate table name",
       "CREATE TABLE Good (id INTEGER PRIMARY KEY); CREATE TABLE Dupa (id INTEGER PRIMARY KEY);"
       "CREATE TABLE DupB (id INTEGER PRIMARY KEY);",
       "DupB",
       "DUPA",
       {}},
      {"not a database",
       "CREATE TABLE Good (id INTEGER PRIMARY KEY);",
       "SQLite format 3",
       "SQLite format 4",
       {}},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<unsigned char> bytes = Build(c.sql);
    if (!c.from.empty()) Patch(bytes, c.from, c.to);
    Write(bytes);
    // Made after Build, so the count below covers the import alone.
    cl_LogCapture capture;
    cl_Database* db = cl_Database::Create();
    EXPECT_FALSE(db->Import("db/tables.dbt"));
    EXPECT_FALSE(db->IsImported());
    EXPECT_EQ(db->GetTable("Good"), nullptr);
    EXPECT_EQ(db->GetChildCnt(), 0);
    // One line for each failed import, no matter how deep the fault lies; the parts it names lead
    // to table, record and column.
    ASSERT_EQ(capture.Count(EN_LOG_LEVEL_ERROR), 1);
    for (char const* part : c.named)
      EXPECT_TRUE(capture.Contains(EN_LOG_LEVEL_ERROR, part)) << part;
    cl_Database::DestroyInstance();
  }

  // A failed import leaves the database free for a good one.
  Write(Build("CREATE TABLE Good (id INTEGER PRIMARY KEY);"));
  cl_Database* db = cl_Database::Create();
  {
    // The inner block ends this capture, so the one made further down starts counting from zero.
    cl_LogCapture capture;
    EXPECT_FALSE(db->Import("db/missing.dbt"));
    EXPECT_FALSE(db->Import("../outside.dbt"));  // confined to the roots
    EXPECT_EQ(capture.Count(EN_LOG_LEVEL_ERROR), 2);
  }
  EXPECT_TRUE(db->Import("db/tables.dbt"));
  EXPECT_NE(db->GetTable("good"), nullptr);
  cl_LogCapture capture;
  EXPECT_FALSE(db->Import("db/tables.dbt"));  // strings handed out live as long as the import
  EXPECT_EQ(capture.Count(EN_LOG_LEVEL_ERROR), 1);
}

TEST_F(Database, BuildChecksAndDumpsBack) {
  cl_LogCapture capture;
  std::vector<unsigned char> file;
  struct st_Case {
    char const* sql;
    char const* named;
  };
  // Each entry breaks one rule, and the text beside it must appear in the error line. 5000000000
  // does not fit an int, and a record number must not be negative. The double-quoted "x" is read
  // as a column name, not as a string.
  st_Case const refused[] = {
      {"CREATE TABLE T (id INTEGER PRIMARY KEY, x BLOB);", "unknown column type"},
      {"CREATE TABLE T (key TEXT PRIMARY KEY);", "column 0"},
      {"CREATE TABLE T (id INTEGER PRIMARY KEY, n INTEGER); INSERT INTO T VALUES (1, 5000000000);",
       "record 1"},
      {"CREATE TABLE T (id INTEGER PRIMARY KEY, n INTEGER); INSERT INTO T VALUES (-1, 0);",
       "record -1"},
      {"CREATE TABLE T (id INTEGER PRIMARY KEY, n TEXT); INSERT INTO T VALUES (1, \"x\");",
       "no such column"},
      {"ATTACH DATABASE 'other.db' AS other;", "not authorized"},
      {"PRAGMA user_version = 7;", "not authorized"},
      {"CREATE TABLE 'bad name' (id INTEGER PRIMARY KEY);", "bad name"},
      {"CREATE TABLE T (id INTEGER PRIMARY KEY); garbage;", "fixture.sql"},
  };
  for (st_Case const& c : refused) {
    // One capture serves the whole loop, so the lines of the previous case must go before the next
    // count.
    capture.Clear();
    EXPECT_FALSE(BuildDatabaseFile({{"fixture.sql", c.sql}}, file)) << c.sql;
    EXPECT_EQ(capture.Count(EN_LOG_LEVEL_ERROR), 1) << c.sql;
    EXPECT_TRUE(capture.Contains(EN_LOG_LEVEL_ERROR, c.named)) << c.sql;
  }

  // Dumping gives SQL that builds the same tables again, byte for byte in the dump.
  std::string const sql =
      std::string(kFixture) +
      "CREATE TABLE Quotes (id INTEGER PRIMARY KEY, t TEXT, f REAL);"
      "INSERT INTO Quotes VALUES (1, 'it''s\ntwo lines', 0.1), (2, NULL, 1e30);";
  std::string dumped, again;
  // The SQL written by hand is not compared with its dump, as spacing and number format differ:
  // the weight 2 comes out as 2.0. What must hold is that building the dump and dumping again
  // gives the same text.
  ASSERT_TRUE(DumpDatabaseFile(Build(sql), dumped));
  EXPECT_NE(dumped.find("INSERT INTO Items VALUES(2, 'Pear', NULL, 2.0, "), std::string::npos)
      << dumped;
  // Hidden tables are left out, so the rebuilt file lacks them.
  EXPECT_EQ(dumped.find("_dbt_"), std::string::npos);
  ASSERT_TRUE(DumpDatabaseFile(Build(dumped), again));
  EXPECT_EQ(dumped, again);
  EXPECT_FALSE(DumpDatabaseFile(std::vector<unsigned char>(100, 'x'), again));
}

// Schema text is ours to check: a generated column (an expression the file runs on every read)
// and a schema text with statements after its CREATE TABLE are refused by the import and by
// the dump, which writes its CREATE statements from the columns and never copies the text.
TEST_F(Database, SchemaTextIsCheckedAndNeverCopied) {
  // A comment of 64 characters inside the CREATE text. The builder accepts it, and the finished
  // file can then have it swapped for text the builder would have refused.
  std::string const padding = "/*" + std::string(60, '.') + "*/";
  // Fills the text with blanks up to the length of the padding, as Patch wants equal lengths. The
  // text must not be longer than the padding, or the unsigned difference wraps.
  auto padded = [&](std::string text) {
    return text + std::string(padding.size() - text.size(), ' ');
  };
  std::string const sql =
      "CREATE TABLE Good (id INTEGER PRIMARY KEY);"
      "CREATE TABLE Odd (id INTEGER PRIMARY KEY, t TEXT" +
      padding +
      ");"
      "INSERT INTO Odd VALUES (1, 'one'), (2, 'two');";
  // The third patch closes the column list early and opens a second table, whose own closing
  // bracket is the one that used to end Odd.
  struct st_Case {
    char const* what;
    std::string patch;
    char const* named;
  } const cases[] = {
      {"generated column", padded(", g INTEGER AS (id * 2)"), "generated column"},
      {"huge generated column", padded(", g TEXT AS (printf('%.*c', 999999999, 'x'))"),
       "generated column"},
      {"statements after the CREATE", padded("); CREATE TABLE Injected (id INTEGER PRIMARY KEY"),
       "more than its CREATE TABLE"},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<unsigned char> bytes = Build(sql);
    Patch(bytes, padding, c.patch);
    Write(bytes);
    cl_LogCapture capture;
    cl_Database* db = cl_Database::Create();
    EXPECT_FALSE(db->Import("db/tables.dbt"));
    EXPECT_TRUE(capture.Contains(EN_LOG_LEVEL_ERROR, c.named));
    EXPECT_TRUE(capture.Contains(EN_LOG_LEVEL_ERROR, "Odd"));
    cl_Database::DestroyInstance();
    // A refused dump must leave the caller's string as it was.
    std::string dumped = "untouched";
    EXPECT_FALSE(DumpDatabaseFile(bytes, dumped));
    EXPECT_EQ(dumped, "untouched");
  }

  // The dump's CREATE comes from the columns: names that are keywords or no identifiers are
  // quoted, and what the schema text held besides the columns is gone.
  std::string dumped;
  ASSERT_TRUE(DumpDatabaseFile(
      Build("CREATE TABLE Cols (id INTEGER PRIMARY KEY NOT NULL, \"order\" TEXT DEFAULT 'x', "
            "\"two words\" REAL CHECK (1), l list); INSERT INTO Cols VALUES (3, 'a', 1.5, '[1]');"),
      dumped));
  // NOT NULL, DEFAULT and CHECK are gone, the kind "list" is written in capitals, and the two
  // names that need quotes have them.
  EXPECT_NE(dumped.find("CREATE TABLE Cols (id INTEGER PRIMARY KEY, \"order\" TEXT, \"two words\" "
                        "REAL, l LIST);\n"),
            std::string::npos)
      << dumped;
  std::string again;
  ASSERT_TRUE(DumpDatabaseFile(Build(dumped), again));
  EXPECT_EQ(dumped, again);
}

// Limits hold while the SQL runs, not only after: a value longer than the length limit fails
// at once instead of growing to a gigabyte, and an endless query stops after the step limit.
TEST_F(Database, BuildStopsRunawaySql) {
  // The first two make a single value that is too long, 20000000 bytes and 999999999 characters.
  // The third makes small values, but its recursion has no end condition, so only the step limit
  // ends it.
  struct st_Case {
    char const* sql;
    char const* named;
  } const cases[] = {
      {"CREATE TABLE T (id INTEGER PRIMARY KEY, t TEXT);"
       "INSERT INTO T VALUES (1, zeroblob(20000000));",
       "too big"},
      {"CREATE TABLE T (id INTEGER PRIMARY KEY, t TEXT);"
       "INSERT INTO T VALUES (1, printf('%.*c', 999999999, 'x'));",
       "too big"},
      {"CREATE TABLE T (id INTEGER PRIMARY KEY);"
       "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT count(*) FROM r;",
       "stopped after 10000000 steps"},
  };
  std::vector<unsigned char> file;
  for (st_Case const& c : cases) {
    cl_LogCapture capture;
    EXPECT_FALSE(BuildDatabaseFile({{"runaway.sql", c.sql}}, file)) << c.sql;
    EXPECT_TRUE(capture.Contains(EN_LOG_LEVEL_ERROR, c.named)) << c.sql;
  }
  // Steps that each make a value of megabytes: a recursive query storing them fills the
  // database's bound, one only counting them runs into the build's time limit.
  cl_LogCapture capture;
  // Row n adds n * 100000 bytes: the first 10 rows come to 4.5 MB, the first 100 would come to 495
  // MB. The sum reaches the size bound while each single value is still below the length limit.
  EXPECT_FALSE(BuildDatabaseFile({{"growing.sql",
                                   "CREATE TABLE T (id INTEGER PRIMARY KEY, t TEXT);"
                                   "WITH RECURSIVE r(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM r)"
                                   " INSERT INTO T SELECT n, zeroblob(n * 100000) FROM r;"}},
                                 file));
  EXPECT_TRUE(capture.Contains(EN_LOG_LEVEL_ERROR, "growing.sql: database or disk is full"));
  // Nothing is stored here, so the size bound does not help, and few steps take much time, so the
  // step limit comes too late. The short limit of 500 ms keeps the test quick.
  EXPECT_FALSE(BuildDatabaseFile(
      {{"counting.sql",
        "WITH RECURSIVE r(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM r)"
        " SELECT count(*) FROM r WHERE length(printf('%.*c', n * 1000, 'x')) >= 0;"}},
      file, std::chrono::milliseconds(500)));
  EXPECT_TRUE(capture.Contains(EN_LOG_LEVEL_ERROR, "counting.sql: stopped after 500 ms"));
  // A big but finite statement is no runaway.
  EXPECT_TRUE(BuildDatabaseFile(
      {{"big.sql",
        "CREATE TABLE T (id INTEGER PRIMARY KEY, n INTEGER);"
        "WITH RECURSIVE r(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM r WHERE n < 99999)"
        " INSERT INTO T SELECT n, n * 2 FROM r;"}},
      file));
}

TEST_F(Database, RuntimeTables) {
  cl_Database* db = ImportFixture();
  // The name is taken by an imported table, and the comparison ignores case.
  EXPECT_EQ(db->CreateTable("items"), nullptr);  // an imported name
  EXPECT_EQ(db->CreateTable("bad name"), nullptr);
  cl_Table* graph = db->CreateTable("Graph", 1, 0);
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(db->GetTable("GRAPH"), graph);
  EXPECT_EQ(db->CreateTable("graph"), nullptr);
  // A table without records reports -1, so a loop up to and including the highest number does not
  // run.
  EXPECT_EQ(graph->GetMaxRecordID(), -1);
  EXPECT_EQ(graph->GetNextRecord(-1), nullptr);

  // Columns are exactly those added; the index says where.
  EXPECT_EQ(graph->AddColumn("fps", EN_COLUMN_FLOAT, 0, 0), 0);
  EXPECT_EQ(graph->AddColumn("tick", EN_COLUMN_INT, 1, 0), 1);
  EXPECT_EQ(graph->AddColumn("TICK", EN_COLUMN_INT, 2, 0), -1);
  EXPECT_EQ(graph->AddColumn("odd", 9, 2, 0), -1);
  EXPECT_EQ(graph->GetRecordDesc().GetNumberOfEntries(), 2);

  cl_Record* first = graph->AddRecord();
  cl_Record* second = graph->AddRecord();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->GetID(), 0);
  EXPECT_EQ(second->GetID(), 1);
  EXPECT_TRUE(graph->SetRecordEntry(first, 0, cl_Entry(2.5f)));
  // 3.7 is cut to 3 on the way into the INT column, not rounded.
  EXPECT_TRUE(graph->SetRecordEntry(first, 1, cl_Entry(3.7f)));  // converted to the column's kind
  EXPECT_EQ(first->GetEntry(1)->GetType(), cl_Entry::EN_ENTRY_INT);
  EXPECT_EQ(first->GetInt("tick"), 3);
  EXPECT_FALSE(graph->SetRecordEntry(first, 1, cl_Entry("text")));
  EXPECT_FALSE(graph->SetRecordEntry(first, 2, cl_Entry(1)));
  // The record belongs to another table, so it is refused although a column 0 exists there too.
  EXPECT_FALSE(graph->SetRecordEntry(db->GetTable("Items")->GetRecord(0), 0, cl_Entry(1.0f)));

  // Texts and lists handed out stay put while columns and records are added.
  EXPECT_EQ(graph->AddColumn("label", EN_COLUMN_TEXT, -1, 0), 2);
  EXPECT_EQ(graph->AddColumn("parts", EN_COLUMN_LIST, 0, 0), 0);
  // Cells move along with their columns: the value set at position 0 is now found by name and at
  // position 1.
  EXPECT_FLOAT_EQ(first->GetFloat("fps"), 2.5f);
  EXPECT_FLOAT_EQ(first->GetFloat(1), 2.5f);
  EXPECT_TRUE(
      graph->SetRecordEntry(second, 3, cl_Entry("long enough to live on the heap, not inline")));
  // Text given to a LIST column is parsed as a list cell. The bad one after it is refused and
  // leaves the first list in place, as the check of its second entry shows further down.
  EXPECT_TRUE(graph->SetRecordEntry(second, 0, cl_Entry("[1, \"a\"]")));
  EXPECT_FALSE(graph->SetRecordEntry(second, 0, cl_Entry("[1, [2]]")));
  char const* label = second->GetString("label");
  std::vector<cl_Entry> const* parts = second->GetList("parts");
  ASSERT_TRUE(label && parts);
  graph->AddColumn("more", EN_COLUMN_INT, 0, 0);
  for (int i = 0; i < 100; ++i) graph->AddRecord();
  // Compares the pointers, not the texts: callers may hold on to them while the table grows.
  EXPECT_EQ(second->GetString("label"), label);
  EXPECT_EQ(second->GetList("parts"), parts);
  EXPECT_STREQ(label, "long enough to live on the heap, not inline");
  EXPECT_STREQ((*parts)[1].GetString(), "a");
  EXPECT_EQ(graph->GetMaxRecordID(), 101);
  EXPECT_EQ(graph->GetRecord(101)->GetID(), 101);
  // Label is at 4 since "more" went in at the front. An empty entry clears the cell, and it then
  // reads as NULL.
  EXPECT_TRUE(graph->SetRecordEntry(second, 4, cl_Entry()));
  EXPECT_EQ(second->GetString("label"), nullptr);

  // Run-time tables are not visible to SQL; imported ones take no changes.
  std::vector<cl_Entry> out;
  EXPECT_FALSE(db->Query("SELECT fps FROM Graph", out));
  cl_Table* items = db->GetTable("Items");
  EXPECT_EQ(items->AddColumn("extra", EN_COLUMN_INT, -1, 0), -1);
  EXPECT_EQ(items->AddRecord(), nullptr);
  // The record and the column both exist; the call is refused because the table was imported, and
  // the price stays 3.
  EXPECT_FALSE(items->SetRecordEntry(items->GetRecord(0), 2, cl_Entry(1)));
  EXPECT_EQ(items->GetRecord(0)->GetInt("price"), 3);

  EXPECT_FALSE(db->DeleteTable("Items"));
  EXPECT_FALSE(db->DeleteTable("nothing"));
  EXPECT_TRUE(db->DeleteTable("graph"));
  EXPECT_EQ(db->GetTable("Graph"), nullptr);
  EXPECT_EQ(db->GetChildCnt(), 3);
}

// A column kept by name gives what the one-call look-up gives at every change of the tables it
// could rest on: the instance made, tables imported, made and deleted, columns inserted before it.
TEST_F(Database, KeptColumnFollowsTheTables) {
  // Made before there is any database, so the objects have to look up their table and column later
  // on.
  cl_KeptRecordColumn price("items", "PRICE");
  cl_KeptRecordColumn tick("Graph", "tick");
  // Compares both kept columns with the one-call look-ups. In Items the four numbers cover a
  // value, a gap, a NULL cell and a negative value; the default -7 occurs in no cell used here, so
  // it cannot pass for a stored value.
  auto same = [&](char const* when) {
    cl_Database const* db = cl_Database::GetInstance();
    for (int id : {0, 1, 2, 7}) {
      EXPECT_EQ(price.GetInt(id, -7), db ? db->GetRecordInt("items", id, "PRICE", -7) : -7)
          << when << ", item " << id;
      EXPECT_EQ(tick.GetInt(id, -7), db ? db->GetRecordInt("Graph", id, "tick", -7) : -7)
          << when << ", graph " << id;
    }
  };
  same("no database");
  cl_Database* db = ImportFixture();
  same("imported");
  // A fixed value as well, since two look-ups that fail alike would also agree.
  EXPECT_EQ(price.GetInt(7), -4);

  cl_Table* graph = db->CreateTable("Graph");
  same("table without columns");
  ASSERT_EQ(graph->AddColumn("tick", EN_COLUMN_INT, 0, 0), 0);
  graph->AddRecord();
  cl_Record* second = graph->AddRecord();
  ASSERT_TRUE(graph->SetRecordEntry(second, 0, cl_Entry(41)));
  same("column added");
  ASSERT_EQ(graph->AddColumn("before", EN_COLUMN_INT, 0, 0), 0);  // "tick" moves to 1
  // Puts a different value in the position "tick" had before, in the same record. A position kept
  // from earlier would read 5 here instead of 41.
  ASSERT_TRUE(graph->SetRecordEntry(second, 0, cl_Entry(5)));
  same("column inserted before");
  EXPECT_EQ(tick.GetInt(1), 41);

  ASSERT_TRUE(db->DeleteTable("Graph"));
  same("table deleted");
  // The new table has the same name but for case, and its record 0 holds 9. A pointer kept to the
  // deleted table, or a remembered failure to find it, would not give that value.
  graph = db->CreateTable("graph");
  ASSERT_EQ(graph->AddColumn("TICK", EN_COLUMN_INT, 0, 0), 0);
  ASSERT_TRUE(graph->SetRecordEntry(graph->AddRecord(), 0, cl_Entry(9)));
  same("table made again");
  EXPECT_EQ(tick.GetInt(0), 9);

  // Tables and columns go with the instance, so the kept columns must notice this and fall back to
  // the default, and do so again for the new instance, which has no tables.
  cl_Database::DestroyInstance();
  same("instance dropped");
  cl_Database::Create();
  same("empty instance");
}

TEST_F(Database, SqlAcceptedAndRefused) {
  cl_Database* db = ImportFixture();
  std::vector<cl_Entry> out;
  EXPECT_TRUE(db->Query(
      "SELECT MeasureToObjects.id FROM MeasureToObjects WHERE MeasureToObjects.object = ? "
      "ORDER BY MeasureToObjects.id",
      {cl_Entry(1)}, out));
  std::vector<int> ids;
  for (cl_Entry const& entry : out) ids.push_back(entry.GetInt());
  // The rows were inserted as 4, 1, 2, 9 and number 2 has another object, so this checks both the
  // filter and the order.
  EXPECT_EQ(ids, (std::vector<int>{1, 4, 9}));

  struct st_Accepted {
    char const* sql;
    std::vector<cl_Entry> params;
    std::vector<char const*> texts;  // the results as text ("-" for an empty entry)
  };
  // Values for the question marks are bound and do not become part of the SQL, so the one with
  // quotes and OR is just a name no item has. Only the price 3 is above 0.5, as NULL compares as
  // unknown. A closing semicolon, blanks or a comment may follow the statement.
  std::vector<st_Accepted> const accepted = {
      {"SELECT name FROM Items WHERE name = ? ORDER BY Items.id", {cl_Entry("apple")}, {"apple"}},
      {"SELECT id FROM Items WHERE name = ? ORDER BY id", {cl_Entry("x' OR '1'='1")}, {}},
      {"SELECT count(*) FROM Items WHERE price > ?", {cl_Entry(0.5f)}, {"1"}},
      {"SELECT weight FROM Items ORDER BY id", {}, {"0.5", "2", "0"}},
      {"SELECT note FROM Items ORDER BY id", {}, {"-", "Grüße", "12.5"}},
      {"SELECT 1;  ", {}, {"1"}},
      {"SELECT 1 -- a comment", {}, {"1"}},
      {"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3) SELECT x FROM "
       "c",
       {},
       {"1", "2", "3"}},
      {"SELECT ?", {cl_Entry()}, {"-"}},
  };
  for (st_Accepted const& c : accepted) {
    SCOPED_TRACE(c.sql);
    // The vector is used again for each query; a successful one replaces its contents instead of
    // adding to them.
    ASSERT_TRUE(db->Query(c.sql, c.params, out));
    std::vector<std::string> texts;
    for (cl_Entry const& entry : out) {
      char buffer[32];
      if (entry.IsEmpty())
        texts.emplace_back("-");
      else if (entry.IsText())
        texts.emplace_back(entry.GetString());
      else if (entry.GetType() == cl_Entry::EN_ENTRY_FLOAT) {
        // With %g a whole float prints without decimals, hence "2". Even -1.17549e-38 takes 12
        // characters, well within the buffer.
        std::snprintf(buffer, sizeof buffer, "%g", entry.GetFloat());
        texts.emplace_back(buffer);
      } else
        texts.push_back(std::to_string(entry.GetInt()));
    }
    EXPECT_EQ(texts, std::vector<std::string>(c.texts.begin(), c.texts.end()));
  }

  char const* const refused[] = {
      "DELETE FROM Items",
      "UPDATE Items SET price = 1",
      "INSERT INTO Items (id) VALUES (99)",
      "DROP TABLE Items",
      "ATTACH DATABASE 'other.db' AS other",
      "PRAGMA user_version",
      "SELECT * FROM pragma_table_info('Items')",
      "SELECT 1; SELECT 2",
      "SELECT id FROM Items WHERE name = \"apple\"",
      "SELECT text FROM _dbt_notes",
      "SELECT name FROM sqlite_schema",
      "CREATE TEMP TABLE t (x)",
      "BEGIN",
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c",
      "SELECT id FROM Items WHERE price = ?",  // no value for the parameter
      "SELECT zeroblob(10)",
      // Values past the length limit, refused before they are made: SQLite's own printf spent
      // seconds on the first and returned NULL.
      "SELECT printf('%.*c', 999999999, 'x')",
      "SELECT format('%999999999d', 1)",
      "SELECT length(printf('%.*c', 2000000, 'x'))",
      "SELECT 5000000000",
      "SELECT nothing FROM Items",
      "",
      "-- only a comment",
  };
  for (char const* sql : refused) {
    SCOPED_TRACE(sql);
    cl_LogCapture capture;
    // A refused query must leave the caller's vector alone, which the entry 42 shows.
    std::vector<cl_Entry> kept{cl_Entry(42)};
    EXPECT_FALSE(db->Query(sql, kept));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].GetInt(), 42);
    EXPECT_EQ(capture.Count(EN_LOG_LEVEL_ERROR), 1);
  }
  // Trailing blanks are allowed, as shown above, so only the length, 8 bytes over the limit, can
  // be the reason for this refusal.
  std::string const longText = "SELECT 1" + std::string(cl_Database::ms_MaxSqlBytes, ' ');
  EXPECT_FALSE(db->Query(longText.c_str(), out));
  EXPECT_FALSE(db->Query(nullptr, out));
  // Nothing changed.
  ASSERT_TRUE(db->Query("SELECT count(*) FROM Items", out));
  // Asked through SQL and through the table, since the DELETE and INSERT above must have changed
  // neither view.
  EXPECT_EQ(out[0].GetInt(), 3);
  EXPECT_EQ(db->GetTable("Items")->GetRecordCount(), 3);
  EXPECT_TRUE(db->Query("SELECT 1", {}, out));  // the query path still works after a refusal
}

TEST_F(Database, QueryNeedsAnImportAndLeavesTheDataFolderAlone) {
  std::vector<cl_Entry> out;
  cl_LogCapture capture;
  // Creating the instance is not enough: without an import even a query that names no table fails,
  // with one error line.
  EXPECT_FALSE(cl_Database::Create()->Query("SELECT 1", out));
  EXPECT_EQ(capture.Count(EN_LOG_LEVEL_ERROR), 1);
  cl_Database::DestroyInstance();

  // The file is read once through the file system; SQLite never opens it, so neither lock nor
  // journal files appear and a read-only data folder serves.
  cl_Database* db = ImportFixture();
  // Without write permission no file can be created in the folder, so a query that needed one
  // beside the database would fail here. The listing below also catches such a file where the
  // permissions do not bind the user.
  fs::permissions(m_Top / "db", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_TRUE(db->Query("SELECT count(*) FROM Sparse", out));
  std::vector<std::string> names;
  for (auto const& entry : fs::directory_iterator(m_Top / "db"))
    names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"tables.dbt"});
  // Put back before TearDown, which could not delete the file from a folder without write
  // permission.
  fs::permissions(m_Top / "db", fs::perms::owner_all);
}

}  // namespace
