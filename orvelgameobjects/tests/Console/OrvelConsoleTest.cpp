// The world's console commands: what the console is given, how a number reaches its body, the
// objects a command acts on, how lines are written, and the inspection commands on a small world.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConsoleFixture.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/ObjectStates.h"
#include "playcore/SimObject.h"

namespace consoletest {
namespace {

// One expected command: the test compares the table and the console's help output with these
// values, so a change to a command's text or position has to be made in both places.
struct st_Row {
  // The number DispatchCommand takes, which is not the row's index: "stock" has 10 and stands
  // ahead of "stockadd" with 8. The rows use 0 to 43 and leave out 6.
  int m_Number;
  char const* m_Name;
  // Holds one or more usage lines parted by newlines; "item" has two, one for an ID and one for a
  // name.
  char const* m_Usage;
  char const* m_Help;
};

// The commands as a developer types and reads them, in registration order.
st_Row const kRows[] = {
    {0, "info", "info id(integer)", "display's info about a registered orvel-object"},
    {1, "list", "list [ classname(string) ]",
     "display's all objects of an class, which is registered in cl_OrvelConsole, or list's all "
     "registered classes of cl_OrvelConsole, if no name ist given."},
    {2, "find", "find text(string)", "Search for a class, with exact name 'text'."},
    {3, "search", "search text(string)",
     "Search for all classes, that have 'text' as a part of their name."},
    {4, "show", "show id(integer)", "Show's an cl_SimObject in the game camera."},
    {5, "select", "select", "Displays all current selected object from the hud."},
    {7, "item", "item id(integer)\nitem name(string)", "Displays a few info's of an item"},
    {10, "stock", "stock [StockId(integer)]",
     "Display's a few info's over an inventory of an orvel object."},
    {8, "stockadd",
     "stockadd Item(integer or string) Count(integer) [StockTyp(integer) = 0] [StockId(integer)]",
     "Add's (or subtracts if 'Count' is less 0) items from an inventory of an orvel object. The "
     "optional parameter stocktype can be: 0 - default stock, 1 - sell stock of a building, 2 - "
     "equipment stock af a sim. If a stockid is given the stocktype parameter will be ignored."},
    {9, "stockclear", "stockclear [StockId(integer)]", "Flushes an stock of an orvel object."},
    {11, "schedule", "schedule id(integer/default:-1)",
     "List's all scheduled events of the object id or the current selection."},
    {12, "savecheck", "savecheck [*]classname(string)",
     "checks the save/load a class. If a * is specified, all classes that are derived from "
     "classname are saved."},
    {13, "classlist", "classlist [classname(string)]",
     "list's all registered classed in game. If a classname is given, only classed that are "
     "derived from the classname are listed."},
    {14, "beam", "beam xpos(float) zpos(float)",
     "Beam's the current selected sim(s) to the position xpos zpos in the world."},
    {15, "hp", "hp [value]",
     "Show's or set(if value is specified) the hp from all selected objects."},
    {16, "setprogress", "setprogress [value]",
     "Show's or set(if value is specified) the court progress from the selected sim."},
    {18, "production", "production",
     "Show's the production list for the ai from the selected building"},
    {17, "evadd", "evadd EventType(integer) ActorId(integer) VictimId(integer)",
     "Add a memory event to selected object"},
    {19, "penalty", "penalty name [Value](integer)", "Adds a penalty to a sim."},
    {20, "state", "state state_name value",
     "Set's a state of the current selected object to value. (0 = false / other = true)"},
    {21, "memory", "memory", "Show's a statistic about all current memories"},
    {22, "impact", "impact name(string) value(int) timer(int)",
     "add's an impact to the current selected object"},
    {23, "dynimpact", "dynimpact target_dynasty name(string) value(int) timer(int)",
     "add's an impact to the dynasty impact list of the current selected object"},
    {24, "off", "off [Level Index]", "shows info about an office tree or an office"},
    {25, "offtake", "offtake Level Index", "take's an office for the current selected sim"},
    {26, "battleinfo", "battleinfo", "shows some info of an ongoing battle"},
    {27, "battlestat", "battlestat [integer]",
     "shows some statistics of an ongoing battle. also stores results of bygone battles if u know "
     "their ID"},
    {28, "behavior", "behavior [string]", "shows or sets the standard behavior of a sim."},
    {29, "title", "title [integer]", "sets or gets the nobility title of a sim."},
    {30, "campos", "campos x y", "sets the camera to a position."},
    {31, "camrot", "camrot angle", "sets the camera to a rotation."},
    {32, "marry", "marry [id]", "let the sim marry a random sim or the sim with the id (id)."},
    {33, "getchild", "getchild", "let the selected, married sim get a child."},
    {34, "setability", "setability",
     "sets the given ability (by id or by name) for the selected sim(s)."},
    {35, "seed", "seed number", "seed the resource type 'number' on that base resource."},
    {36, "setage", "set age", "sets the age of the selected sim."},
    {37, "xp", "xp number", "gives and uses the xp to the selected character"},
    {38, "updateseg", "updateseg", "updateseg"},
    {39, "max", "max", "maximizes the current selected building (upgrades and levels)"},
    {40, "cityinfo", "cityinfo", "gets additional info about the current visible city."},
    {41, "ShowFamilyTree", "show family tree [sim]",
     "shows the family tree of the player dynasty or the selected sim"},
    {42, "sizeof", "sizeof [*]classname(string)",
     "outputs the size of a class. If a * is specified, all classes that are derived from "
     "classname are saved."},
    {43, "money", "money value", "Changes the money of the selected object with value money."},
};

using OrvelConsoleTest = ConsoleFixture;

// Rows are compared by index, so a command registered in the middle of the table needs its row at
// the same place in kRows. The size check comes first and is fatal, which keeps kRows[i] within
// bounds in the loop.
TEST_F(OrvelConsoleTest, RegistersEveryRowWithItsNumberUsageAndHelp) {
  auto const& table = cl_OrvelConsole::GetCommandTable();
  ASSERT_EQ(table.size(), std::size(kRows));
  for (size_t i = 0; i < table.size(); ++i) {
    st_Row const& want = kRows[i];
    // Adds the command's name to each failure inside this turn of the loop, since an index alone
    // would not tell which command failed.
    SCOPED_TRACE(want.m_Name);
    EXPECT_EQ(table[i].m_Number, want.m_Number);
    EXPECT_STREQ(table[i].m_Name, want.m_Name);
    ASSERT_TRUE(m_spConsole->HasCommand(want.m_Name));
    // What the console shows for it: the usage (one line per line of text), then the help.
    ASSERT_TRUE(Run(std::string("help ") + want.m_Name));
    // The expected help is built by cutting the usage at its newlines. For "item id(integer)\nitem
    // name(string)" the newline is at 16, so the loop adds "Usage: item id(integer)" and moves to
    // 17.
    std::vector<std::string> expected;
    std::string const usage = want.m_Usage;
    size_t at = 0;
    for (size_t end; (end = usage.find('\n', at)) != std::string::npos; at = end + 1)
      expected.push_back("Usage: " + usage.substr(at, end - at));
    // The rest after the last newline; for a usage without a newline the loop never runs, at is
    // still 0 and the whole text is added here.
    expected.push_back("Usage: " + usage.substr(at));
    expected.push_back(want.m_Help);
    EXPECT_EQ(Texts(), expected);
  }
}

// Exit must take away every command in kRows but leave the console's own "help". The second half
// then works with a console object whose world finds no "\Console" node.
TEST_F(OrvelConsoleTest, ExitRemovesTheCommandsAndAWorldWithoutConsoleRunsWithoutThem) {
  m_spWorld->Exit();
  for (st_Row const& row : kRows) EXPECT_FALSE(m_spConsole->HasCommand(row.m_Name)) << row.m_Name;
  EXPECT_TRUE(m_spConsole->HasCommand("help")) << "only the world's commands go";

  // Without "\Console": nothing is registered, nothing fails, the bodies still answer.
  kernel::cl_Core::GetInstance()->UnregisterNode("\\Console");
  cl_OrvelConsole console;
  // The node is already gone, so this must register nothing. m_spConsole still points to the old
  // console and can be asked to prove it.
  console.RegisterConsoleCommands(m_spWorld);
  EXPECT_FALSE(m_spConsole->HasCommand("info"));
  cl_SmartPointer<kernel::cl_CoreNode> args = new kernel::cl_CoreNode("args");
  // Number 5 is "select", which needs no argument, so the empty node is enough to show that a body
  // can be called directly without registration.
  EXPECT_TRUE(console.DispatchCommand(5, *args));
  // Removing must also work for a console that never got a command registered.
  console.RemoveConsoleCommands();
}

// A second world registers its commands and is then released with no Exit call, so the removal has
// to come from the release itself. The fixture's own world is still alive, yet "info" is gone
// afterwards: the name does not fall back to the earlier registration.
TEST_F(OrvelConsoleTest, AWorldReleasedWithoutExitLeavesNoCommandBehind) {
  cl_SmartPointer<cl_OrvelWorld> other = NewWorld(7);
  cl_OrvelConsole::OfWorld(other).RegisterConsoleCommands(other);
  EXPECT_TRUE(m_spConsole->HasCommand("info"));
  other = nullptr;  // the console must not keep the address of a console gone
  EXPECT_FALSE(m_spConsole->HasCommand("info"));
}

// The result tells whether the number is accepted, not whether a command ran: 6 and 44 have no
// command and still give true, while -1 and 45 give false. None of the four may write a line.
TEST_F(OrvelConsoleTest, NumbersOutsideTheTable) {
  struct {
    int m_Number;
    bool m_Result;
  } const cases[] = {
      {6, true},    // unused
      {44, true},   // one past the last
      {-1, false},  // outside
      {45, false},  // outside
  };
  cl_SmartPointer<kernel::cl_CoreNode> args = new kernel::cl_CoreNode("args");
  for (auto const& c : cases) {
    // Cleared for each case, so that the check for no lines speaks of this one call.
    m_Log.Clear();
    EXPECT_EQ(cl_OrvelConsole::OfWorld(m_spWorld).DispatchCommand(c.m_Number, *args), c.m_Result)
        << c.m_Number;
    EXPECT_TRUE(ConsoleLines(m_Log).empty()) << c.m_Number;
  }
}

// Covers the three sources of a target: an explicit ID, -1 or no argument, which both mean the
// selection, and an ID given while something is selected. The messages differ, so the tests also
// fix which lines come first.
TEST_F(OrvelConsoleTest, TargetsComeFromTheIdArgumentOrTheSelection) {
  cl_Sim* anna = Named("Anna");
  cl_Sim* bert = Named("Bert");
  ASSERT_TRUE(anna && bert);

  // An ID that names nothing: an empty list, no selection line, the command's own error.
  EXPECT_FALSE(Run("info 999999"));
  ASSERT_FALSE(m_Lines.empty());
  EXPECT_EQ(m_Lines[0].m_Text, "Error - no object specified");
  EXPECT_EQ(m_Lines[0].m_Colour, static_cast<uint32_t>(services::EN_LOG_MESSAGE_ERROR));
  EXPECT_EQ(m_Lines[0].m_Level, services::EN_LOG_LEVEL_ERROR);
  // The hint about the selection belongs only to the case where the selection was consulted. An
  // explicit ID that finds nothing must not send the reader to the hud.
  EXPECT_EQ(IndexOf(Texts(), "Current selection is empty"), -1);

  // No ID, or -1, and nothing selected: the selection line first, then the command's.
  for (char const* line : {"info", "info -1"}) {
    EXPECT_FALSE(Run(line));
    // Fatal, because the two checks below index the first and second line.
    ASSERT_GE(m_Lines.size(), 2u) << line;
    EXPECT_EQ(m_Lines[0].m_Text, "Current selection is empty. Please select objects in hud");
    EXPECT_EQ(m_Lines[1].m_Text, "Error - no object specified");
  }

  // -1 with a selection: each selected object, in link order.
  Select({bert, anna});
  ASSERT_TRUE(Run("info -1"));
  int const first = IndexOf(Texts(), "Name: Bert");
  int const second = IndexOf(Texts(), "Name: Anna");
  EXPECT_GE(first, 0);
  // With first at 0 or more, a greater second proves both that Anna was printed and that she came
  // after Bert.
  EXPECT_GT(second, first);
  // An ID wins over the selection.
  ASSERT_TRUE(Run("info " + std::to_string(anna->GetID())));
  EXPECT_EQ(IndexOf(Texts(), "Name: Bert"), -1);
  // Index 0 also shows that no selection line stands before the block.
  EXPECT_EQ(IndexOf(Texts(), "Name: Anna"), 0);
}

// GetItemArgument gives -1 both for a missing argument and for an unknown name, and only the
// unknown name is reported. Numbers are passed through unchecked, so a command that uses the
// result has to deal with one like 99 itself.
TEST_F(OrvelConsoleTest, AnItemArgumentIsANumberOrAKnownName) {
  cl_OrvelConsole& console = cl_OrvelConsole::OfWorld(m_spWorld);
  cl_SmartPointer<kernel::cl_CoreNode> args = new kernel::cl_CoreNode("args");
  EXPECT_EQ(console.GetItemArgument(*args, "0"), -1);
  EXPECT_TRUE(ConsoleLines(m_Log).empty()) << "nothing given: no message";
  args->SetValueInt("0", 99);
  EXPECT_EQ(console.GetItemArgument(*args, "0"), 99) << "a number is left to the command";
  // A second node, so that the number set above cannot take part in the lookup by name.
  cl_SmartPointer<kernel::cl_CoreNode> named = new kernel::cl_CoreNode("args");
  // The "%s" must come back unchanged in the message, which shows the name is not used as a
  // format.
  named->SetValueString("0", "Moonstone%s");
  EXPECT_EQ(console.GetItemArgument(*named, "0"), -1);
  std::vector<st_Line> const lines = ConsoleLines(m_Log);
  // The log was not cleared since the start of the test, so a single line also proves that the
  // number 99 wrote nothing.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].m_Text, "Item 'Moonstone%s' not found in game");
  EXPECT_EQ(lines[0].m_Level, services::EN_LOG_LEVEL_ERROR);
}

// StatesToString appends the names of the set bits to the text it is given and returns whether it
// added one. Bit 63 counts as no state: alone it gives false and leaves the text as it was, just
// like an empty mask.
TEST_F(OrvelConsoleTest, StateNamesLeaveOutBit63) {
  uint64_t const first = uint64_t{1} << 0;
  uint64_t const third = uint64_t{1} << 2;
  // Names are joined by ", " with none at the end, in order from the low bit up. Bits 0, 2 and 63
  // together therefore give just the names for bits 0 and 2.
  std::string const names = std::string(cl_OrvelObject::en_State2String(first)) + ", " +
                            cl_OrvelObject::en_State2String(third);
  struct {
    uint64_t m_Mask;
    bool m_Added;
    std::string m_Text;
  } const cases[] = {
      {0, false, "State(s): "},
      {uint64_t{1} << 63, false, "State(s): "},
      {first | third | (uint64_t{1} << 63), true, "State(s): " + names},
  };
  for (auto const& c : cases) {
    // Starts with the heading already in it, so the comparison also shows that the method appends
    // and does not overwrite.
    kernel::cl_String text("State(s): ");
    EXPECT_EQ(cl_OrvelConsole::StatesToString(c.m_Mask, text), c.m_Added);
    EXPECT_EQ(std::string(text.GetBuffer()), c.m_Text);
  }
}

// Checks the order of the lines and not their whole text, since values such as age or position are
// not fixed here. Other lines may stand between the listed ones.
TEST_F(OrvelConsoleTest, TheFullInfoBlockOfASimInOrder) {
  cl_Sim* anna = Named("Anna");
  ASSERT_TRUE(anna);
  ASSERT_TRUE(Run("info " + std::to_string(anna->GetID())));
  std::vector<std::string> const texts = Texts();
  char const* const order[] = {
      "Name: Anna", "Class: cl_Sim / ", "Path: ",     "ID: ", "Position: x=",
      "Age: ",      "Animation: ",      "Hitpoints: "};
  // IndexOf gives -1 for a line that is not there. Starting at -1 lets index 0 pass for the name,
  // while a missing line fails because -1 is never greater than last.
  int last = -1;
  for (char const* prefix : order) {
    int const at = IndexOf(texts, prefix);
    EXPECT_GT(at, last) << prefix;
    last = at;
  }
  std::string const& chain = texts[static_cast<size_t>(IndexOf(texts, "Class: "))];
  // The class line goes on with the base classes, nearest first, parted by " / ". For a sim
  // cl_MovingSimObject must come before cl_OrvelObject, and that before cl_SimObject.
  size_t const mover = chain.find(" / cl_MovingSimObject");
  size_t const object = chain.find(" / cl_OrvelObject");
  size_t const simObject = chain.find(" / cl_SimObject");
  EXPECT_NE(mover, std::string::npos);
  EXPECT_LT(mover, object);
  EXPECT_LT(object, simObject);
  EXPECT_EQ(texts[static_cast<size_t>(IndexOf(texts, "ID: "))],
            "ID: " + std::to_string(anna->GetID()));
}

// A plain cl_SimObject has none of a game object's data, so both forms must stop at the ID. The
// flag selects the short form: true gives exactly three lines and the bare class name, false adds
// the base classes to the class line.
TEST_F(OrvelConsoleTest, ASimObjectThatIsNoGameObjectEndsAfterItsId) {
  cl_SmartPointer<playcore::cl_SimObject> plain = new playcore::cl_SimObject();
  plain->SetName("plain");
  cl_OrvelConsole& console = cl_OrvelConsole::OfWorld(m_spWorld);
  console.PrintObjectInfo(plain, true);
  EXPECT_EQ(consoletest::Texts(ConsoleLines(m_Log)),
            (std::vector<std::string>{"Name: plain", "Class: cl_SimObject",
                                      "ID: " + std::to_string(plain->GetID())}));
  m_Log.Clear();
  console.PrintObjectInfo(plain, false);
  std::vector<std::string> const full = consoletest::Texts(ConsoleLines(m_Log));
  ASSERT_FALSE(full.empty());
  EXPECT_EQ(full.front(), "Name: plain");
  EXPECT_EQ(full.back(), "ID: " + std::to_string(plain->GetID()));
  // rfind with position 0 matches only at the start, so this asks whether the line begins with the
  // class followed by at least one base.
  EXPECT_EQ(full[1].rfind("Class: cl_SimObject / ", 0), 0u) << full[1];
}

// A name holding conversion marks goes through "info", "select" and "find". Used as a format, "%s"
// and "%n" would make the printing code read or write through arguments that were never passed.
TEST_F(OrvelConsoleTest, NamesAreWrittenAsTheyStandNeverAsFormats) {
  cl_Sim* odd = Named("Odd%s%n%d");
  ASSERT_TRUE(odd);
  Select({odd});
  ASSERT_TRUE(Run("info"));
  EXPECT_EQ(IndexOf(Texts(), "Name: Odd%s%n%d"), 0);
  ASSERT_TRUE(Run("select"));
  EXPECT_TRUE(Has("Odd%s%n%d (" + std::to_string(odd->GetID()) + ":cl_Sim)"));
  ASSERT_TRUE(Run("find odd%s%n%d"));
  // Finding one object shows that the typed name also reached the comparison unchanged.
  EXPECT_TRUE(Has("1 objects found"));
}

// Both commands ignore case. "find" wants the whole name, so "ANNA" does not find AnnaMaria, while
// "search" accepts a part, so "anna" does. An empty text equals no name but is a part of every
// one.
TEST_F(OrvelConsoleTest, FindMatchesWholeNamesAndSearchParts) {
  cl_Sim* anna = Named("AnnaMaria");
  ASSERT_TRUE(anna);
  // Ends at the second opening bracket, because the text is compared as the start of a line and
  // what follows in the brackets is not fixed here.
  std::string const line = "AnnaMaria (cl_Sim/" + std::to_string(anna->GetID()) + ") (";
  struct {
    char const* m_Line;
    bool m_Listed;
    // The searches leave it null because other objects in the world may match as well and change
    // the total.
    char const* m_Count;  // null: any count
  } const cases[] = {
      {"find annamaria", true, "1 objects found"},
      {"find ANNA", false, "0 objects found"},
      {"search anna", true, nullptr},
      {"find \"\"", false, "0 objects found"},
      {"search \"\"", true, nullptr},
  };
  for (auto const& c : cases) {
    ASSERT_TRUE(Run(c.m_Line)) << c.m_Line;
    EXPECT_EQ(IndexOf(Texts(), line) >= 0, c.m_Listed) << c.m_Line;
    if (c.m_Count) {
      // The count has to be the last line, after the matches.
      EXPECT_EQ(Texts().back(), c.m_Count) << c.m_Line;
    }
  }
  // An empty search lists every named node: the world among them.
  ASSERT_TRUE(Run("search \"\""));
  EXPECT_GE(IndexOf(Texts(), "World (cl_OrvelWorld/"), 0);

  // Leaving the argument out is an error, unlike the quoted empty text above, which counts as a
  // string that was given.
  EXPECT_FALSE(Run("find"));
  EXPECT_EQ(m_Lines.at(0).m_Text, "Error Parameter 1 : Expected string");
}

// "show" replaces the selection and does not add to it. The test selects Anna first and shows
// Bert, so one remaining link to Bert proves that Anna was dropped.
TEST_F(OrvelConsoleTest, ShowMakesTheObjectTheOnlySelectionAndSelectListsIt) {
  cl_Sim* anna = Named("Anna");
  cl_Sim* bert = Named("Bert");
  ASSERT_TRUE(anna && bert);
  ASSERT_TRUE(Run("select"));
  EXPECT_EQ(Texts(), std::vector<std::string>{"No object(s) selected"});

  Select({anna});
  // Halves and quarters are exact in binary, so the two printed decimals involve no rounding: 1.5
  // becomes 1.50 and -3.25 stays as it is.
  bert->SetPosition(services::cl_Vector3(1.5f, 2.0f, -3.25f));
  ASSERT_TRUE(Run("show " + std::to_string(bert->GetID())));
  EXPECT_EQ(Texts().at(0), "Show: Bert (" + std::to_string(bert->GetID()) + ")");
  EXPECT_EQ(Texts().at(1), "Position: 1.50/2.00/-3.25");
  ASSERT_EQ(m_spSelection->GetLinkCnt(), 1);
  EXPECT_EQ(m_spSelection->GetLinkAt(0), static_cast<cl_RootRef*>(bert));

  Select({anna, bert});
  ASSERT_TRUE(Run("select"));
  EXPECT_EQ(Texts(),
            (std::vector<std::string>{"Anna (" + std::to_string(anna->GetID()) + ":cl_Sim)",
                                      "Bert (" + std::to_string(bert->GetID()) + ":cl_Sim)"}));

  // The two wrong uses differ in their result: a missing ID gives false, while an ID that names
  // nothing gives true and only writes the error line.
  EXPECT_FALSE(Run("show"));
  EXPECT_EQ(m_Lines.at(0).m_Text, "Error Parameter 1 : Expected integer");
  EXPECT_TRUE(Run("show 999999"));
  EXPECT_EQ(Texts(),
            std::vector<std::string>{"Error - Object 999999 not found or is no cl_OrvelObject"});
}

// An unknown class is reported in a line of its own and still gives true for both commands, so the
// text has to be checked and not just the result.
TEST_F(OrvelConsoleTest, ListAndClassList) {
  ASSERT_TRUE(Named("Anna") && Named("Bert"));
  // Counted by exact class through the world, not written as a number, so the totals of both forms
  // of "list" stay right if the fixture gains sims.
  int const sims = m_spWorld->CountOrvelObjectsExact(&cl_Sim::m_cs);
  ASSERT_TRUE(Run("list Sim"));  // found through the "cl_" prefix
  EXPECT_EQ(Texts().back(), "total objects: " + std::to_string(sims));
  EXPECT_EQ(Texts().front().rfind("0) ", 0), 0u);

  ASSERT_TRUE(Run("list"));
  EXPECT_EQ(Texts().front(), "Registered classes in cl_OrvelConsole");
  EXPECT_TRUE(Has("cl_Sim (" + std::to_string(sims) + " objects)"));

  ASSERT_TRUE(Run("list NoSuchThing"));
  EXPECT_EQ(Texts(), std::vector<std::string>{"Error: Class NoSuchThing not found"});

  ASSERT_TRUE(Run("classlist cl_MovingSimObject"));
  ASSERT_FALSE(m_Lines.empty());
  // Numbers are padded to two digits here, while "list" above starts with a plain "0) ".
  EXPECT_EQ(Texts().front().rfind("00) ", 0), 0u);
  bool simListed = false;
  for (std::string const& text : Texts()) {
    // The version is taken from the class itself, so raising it does not break the test. The
    // leading ") " ties the match to the start of the class name after the number.
    if (text.find(") cl_Sim (ver " + std::to_string(cl_Sim::m_cs.m_ClassVersion) + ")") !=
        std::string::npos)
      simListed = true;
    EXPECT_EQ(text.find(") cl_Building ("), std::string::npos) << "not derived: " << text;
  }
  EXPECT_TRUE(simListed);

  ASSERT_TRUE(Run("classlist NoSuchThing"));
  EXPECT_EQ(Texts(), std::vector<std::string>{"Sorry, no class 'NoSuchThing' found"});
}

// The report compares each link with the one leading back. Root names Wife but Wife names Other,
// and Child names no parent at all, so both are marked ERROR, yet each still gets a block of its
// own.
TEST_F(OrvelConsoleTest, FamilyTreeReportsOneSidedLinks) {
  cl_Sim* root = Named("Root");
  cl_Sim* wife = Named("Wife");
  cl_Sim* other = Named("Other");
  cl_Sim* child = Named("Child");
  ASSERT_TRUE(root && wife && other && child);
  root->SetSpouse(wife);
  wife->SetSpouse(other);        // points elsewhere
  root->FamilyAddChild(*child);  // the child names no parent
  // Clearing both parents after the child is added leaves the link from Root as the only one,
  // whatever adding it may have set on the child.
  child->FamilySetFather(nullptr);
  child->FamilySetMother(nullptr);
  Select({root});
  ASSERT_TRUE(Run("ShowFamilyTree"));
  std::vector<std::string> const texts = Texts();
  // The row of 49 stars and the name are one log line with a newline inside. The word after the
  // comma is the role in which the sim was reached.
  EXPECT_EQ(texts.at(0), std::string(49, '*') + "\nName: Root,Root");
  EXPECT_TRUE(Has("Parents:No Parents"));
  EXPECT_TRUE(Has("Spouse ERROR:Wife"));
  EXPECT_TRUE(Has("No Deadspouse"));
  EXPECT_TRUE(Has("Child ERROR:Child"));
  EXPECT_GE(IndexOf(texts, std::string(49, '*') + "\nName: Wife,Spouse"), 0);
  EXPECT_GE(IndexOf(texts, std::string(49, '*') + "\nName: Child,Child"), 0);
}

// The two dead spouse links form a ring: Adam leads to Eve and Eve back to Adam. The walk must
// notice sims it has already printed, or it would never end.
TEST_F(OrvelConsoleTest, FamilyTreeEndsOnTwoLivingSimsListedAsEachOthersDeadSpouse) {
  cl_Sim* adam = Named("Adam");
  cl_Sim* eve = Named("Eve");
  ASSERT_TRUE(adam && eve);
  adam->SetDeadSpouse(eve);
  eve->SetDeadSpouse(adam);
  Select({adam});
  EXPECT_TRUE(Run("ShowFamilyTree"));
  EXPECT_TRUE(Has("DeadSpouse ERROR:Eve"));
  EXPECT_TRUE(Has("DeadSpouse ERROR:Adam"));
  int banners = 0;
  // The comparison adds 1 for each text that begins with the stars, so the sum is the number of
  // sim blocks: one for Adam and one for Eve.
  for (std::string const& text : Texts()) banners += text.rfind(std::string(49, '*'), 0) == 0;
  EXPECT_EQ(banners, 2) << "each sim once";
}

// With nothing selected the tree falls back to the root of the local player's dynasty, and it
// fails only if there is none either. The hint about the empty selection is still written first,
// ahead of the tree.
TEST_F(OrvelConsoleTest, FamilyTreeWithoutSelectionShowsTheLocalDynastysRoot) {
  EXPECT_FALSE(Run("ShowFamilyTree")) << "no selection and no local family";
  cl_Dynasty* dynasty = cl_Dynasty::Create(m_spWorld, 0, true, false);
  ASSERT_TRUE(dynasty);
  cl_Sim* head = Named("Head");
  ASSERT_TRUE(head);
  dynasty->SetFamilyRoot(head);
  m_spWorld->SetLocalPlayerDynastyId(dynasty->GetID());
  ASSERT_TRUE(Run("ShowFamilyTree"));
  ASSERT_GE(m_Lines.size(), 2u);
  EXPECT_EQ(m_Lines[0].m_Text, "Current selection is empty. Please select objects in hud");
  EXPECT_EQ(m_Lines[1].m_Text, std::string(49, '*') + "\nName: Head,Root");
}

// An empty selection and a selected object that is no game object must both fail. These cases come
// before the skip, so they are checked even where the world has no battle control.
TEST_F(OrvelConsoleTest, BattleReportsNeedASelectedGameObject) {
  EXPECT_FALSE(Run("battleinfo"));
  EXPECT_TRUE(Has("Error - no object specified"));
  cl_SmartPointer<playcore::cl_SimObject> plain = new playcore::cl_SimObject();
  Select({plain});
  EXPECT_FALSE(Run("battleinfo 0")) << "the first target is no game object";
  cl_Sim* anna = Named("Anna");
  ASSERT_TRUE(anna);
  Select({anna});
  if (!m_spWorld->GetBattleCtrl()) GTEST_SKIP() << "no battle control in this build";
  EXPECT_TRUE(Run("battleinfo 0")) << "0: the battles of the selected objects";
  EXPECT_TRUE(Run("battlestat"));
}

}  // namespace
}  // namespace consoletest
