// Name and ID translation over one database table, and the measure lookup.
#include <climits>
#include <cstring>

#include "DatabaseFixture.h"
#include "playcore/Lookup.h"
#include "playcore/MeasureCommands.h"

namespace {

using yarvo::playcore::cl_DatabaseLookup;
using yarvo::playcore::cl_Lookup;
using yarvo::playcore::cl_SimCreateMeasureCommand;
namespace measure = yarvo::playcore::lookup::measure;

// Gaps at 1 and 3; "apple" repeats "Apple" at a higher ID; a NULL name; a far ID.
char const kTables[] = R"sql(
CREATE TABLE Items (id INTEGER PRIMARY KEY, label TEXT);
INSERT INTO Items VALUES (0, 'Apple'), (2, 'Pear'), (4, 'apple'), (5, NULL), (2147483647, 'Far');
CREATE TABLE Empty (id INTEGER PRIMARY KEY, label TEXT);
CREATE TABLE Measures (id INTEGER PRIMARY KEY, name TEXT);
INSERT INTO Measures VALUES (0, 'IDLE'), (3, 'MoveTo');
)sql";

using Lookup = dbtest::DatabaseFixture;

TEST_F(Lookup, TranslatesBothWaysOverGapsAndCase) {
  MakeDatabase(kTables);
  cl_DatabaseLookup items("Items", "label");
  struct {
    char const* name;
    int id;
  } const names[] = {{"PEAR", 2}, {"pear", 2},  {"Apple", 4},     {"APPLE", 4},
                     {"", 5},     {nullptr, 5}, {"far", INT_MAX}, {"Plum", -1}};
  for (auto const& c : names) EXPECT_EQ(items.Name2ID(c.name), c.id) << (c.name ? c.name : "null");

  EXPECT_STREQ(items.ID2Name(0), "Apple");
  EXPECT_STREQ(items.ID2Name(4), "apple");  // each record keeps its own name
  EXPECT_STREQ(items.ID2Name(1), "");       // a gap
  EXPECT_STREQ(items.ID2Name(5), "");

  ASSERT_EQ(items.NumRecords(), 5);
  int const ids[] = {0, 2, 4, 5, INT_MAX};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(items.RecordIndex2ID(i), ids[i]);
  EXPECT_EQ(items.RecordIndex2ID(items.NumRecords() - 1), INT_MAX);

  // The lookup keeps its own copy of the names it was given.
  std::string table = "Items", column = "label";
  cl_DatabaseLookup copied(table.c_str(), column.c_str());
  table = "Xxxxx";
  column = "xxxxx";
  EXPECT_EQ(copied.Name2ID("Pear"), 2);
}

// Names asked again and again, in runs and in turn, are answered as a lookup asked for the first
// time answers them; so is a text rewritten at the same address, and a database made anew.
TEST_F(Lookup, RepeatedQuestionsAreAnsweredAsAFreshLookupAnswers) {
  MakeDatabase(kTables);
  cl_DatabaseLookup items("Items", "label");
  char const* const asked[] = {"Pear",  "Pear", "pear", "Plum", "Pear",  "Peat", "Apple", "apple",
                               "Apple", "",     "far",  "far",  nullptr, "Plum", "Plum",  "Pear"};
  for (char const* name : asked) {
    cl_DatabaseLookup fresh("Items", "label");
    EXPECT_EQ(items.Name2ID(name), fresh.Name2ID(name)) << (name ? name : "null");
  }
  char name[8] = "Pear";
  EXPECT_EQ(items.Name2ID(name), 2);
  std::strcpy(name, "Peat");
  EXPECT_EQ(items.Name2ID(name), -1);
  std::strcpy(name, "Far");
  EXPECT_EQ(items.Name2ID(name), INT_MAX);

  measure::Clear();
  EXPECT_EQ(measure::Name2ID("MoveTo"), 3);
  EXPECT_EQ(measure::Name2ID("MoveTo"), 3);
  DropDatabase();
  MakeDatabase(
      "CREATE TABLE Measures (id INTEGER PRIMARY KEY, name TEXT); INSERT INTO Measures VALUES (9, "
      "'MoveTo');");
  measure::Clear();
  EXPECT_EQ(measure::Name2ID("MoveTo"), 9);
  measure::Clear();
}

TEST_F(Lookup, MissingTableFailsAndIsAskedAgain) {
  cl_DatabaseLookup items("Items", "label");
  EXPECT_EQ(items.Name2ID("Pear"), -1);
  EXPECT_EQ(items.ID2Name(2), nullptr);
  EXPECT_EQ(items.NumRecords(), 0);
  EXPECT_EQ(items.RecordIndex2ID(0), 0);

  // The table appears later: the next query fills the map.
  MakeDatabase(kTables);
  EXPECT_EQ(items.Name2ID("Pear"), 2);
  EXPECT_STREQ(items.ID2Name(2), "Pear");
  EXPECT_EQ(items.NumRecords(), 5);

  cl_DatabaseLookup empty("Empty", "label");
  EXPECT_EQ(empty.NumRecords(), 0);
  EXPECT_STREQ(empty.ID2Name(0), "");
  EXPECT_EQ(empty.Name2ID("x"), -1);
}

TEST_F(Lookup, MeasureLookupAndDestructionThroughTheBase) {
  MakeDatabase(kTables);
  EXPECT_EQ(measure::Name2ID("moveto"), 3);
  EXPECT_STREQ(measure::ID2Name(0), "IDLE");
  EXPECT_EQ(measure::NumRecords(), 2);
  EXPECT_EQ(measure::RecordIndex2ID(1), 3);

  std::unique_ptr<cl_Lookup> owned = std::make_unique<cl_DatabaseLookup>("Items", "label");
  EXPECT_EQ(owned->Name2ID("pear"), 2);
  owned.reset();  // runs the subclass's destructor (address sanitizer builds see a mismatch)
}

// A create-measure command names its measure; the lookup is read anew after Clear (the
// library's exit), so a later database is not answered from an earlier one.
TEST_F(Lookup, CreateMeasureCommandTakesItsMeasureByName) {
  MakeDatabase(kTables);
  measure::Clear();
  cl_SimCreateMeasureCommand byName("moveto");
  EXPECT_EQ(byName.GetMeasureDBID(), 3);
  EXPECT_EQ(cl_SimCreateMeasureCommand("Plum").GetMeasureDBID(), -1);
  EXPECT_TRUE(byName.SetMeasureName("IDLE"));
  EXPECT_EQ(byName.GetMeasureDBID(), 0);
  EXPECT_FALSE(byName.SetMeasureName("Plum"));
  EXPECT_EQ(byName.GetMeasureDBID(), -1);
  EXPECT_EQ(cl_SimCreateMeasureCommand(7).GetMeasureDBID(), 7);

  DropDatabase();
  MakeDatabase(
      "CREATE TABLE Measures (id INTEGER PRIMARY KEY, name TEXT); INSERT INTO Measures VALUES (9, "
      "'MoveTo');");
  measure::Clear();
  EXPECT_TRUE(byName.SetMeasureName("MoveTo"));
  EXPECT_EQ(byName.GetMeasureDBID(), 9);
  EXPECT_EQ(measure::Name2ID("IDLE"), -1);
  measure::Clear();
}

}  // namespace
