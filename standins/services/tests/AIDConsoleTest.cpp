// The debug console: line splitting, command registration and lookup, the queue that other
// threads and the debug network feed and Frame empties on the main thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "AIDTestClient.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Property.h"
#include "kernel/SmartPointer.h"
#include "services/AIDConsole.h"
#include "services/Log.h"

using namespace yarvo;
using namespace yarvo::services;

namespace {

// What one owner's commands saw.
struct st_Calls {
  // The three vectors grow together, one entry per call, so index i describes the same call in
  // each of them.
  std::vector<int> tags;
  std::vector<std::string> names;
  std::vector<std::string> firstArgs;
  // Overwritten by each call, so it tells the thread of the latest one only.
  std::thread::id thread;
  // What Record hands back to the console. A test sets it to false to make a command fail without
  // needing a second handler.
  bool result = true;
};

// Stands in for a real command handler. userData is the pointer given to AddCommand, so it has to
// be an st_Calls that is still alive when a line runs. The node's name is the command as it was
// typed, and its property "0" is the first argument.
bool Record(void* userData, int tag, const kernel::cl_CoreNode& args) {
  auto* calls = static_cast<st_Calls*>(userData);
  calls->tags.push_back(tag);
  calls->names.push_back(args.GetName(true));
  kernel::cl_String text;
  kernel::cl_Property const* first = args.GetProperty("0");
  if (first) first->Value2String(text);
  // A call without arguments still adds an entry, so firstArgs keeps step with tags. An empty
  // quoted argument would look the same here.
  calls->firstArgs.push_back(first ? text.GetBuffer() : "");
  calls->thread = std::this_thread::get_id();
  return calls->result;
}

cl_SmartPointer<cl_AIDConsole> MakeConsole() {
  // Made by class name, as the game framework makes it.
  cl_SmartPointer<cl_AIDConsole> console =
      DynamicCast<cl_AIDConsole>(cl_ClassRegistrar::CreateObject("cl_AIDConsole"));
  // EXPECT and not ASSERT, because gtest's ASSERT macros need a function returning void. After a
  // failure the caller may therefore get a null or uninitialised console.
  EXPECT_TRUE(console);
  if (console) {
    EXPECT_TRUE(console->Init());
  }
  return console;
}

TEST(AIDConsoleSplit, LineTable) {
  using K = st_ConsoleToken::en_Kind;
  struct st_Arg {
    K kind;
    char const* text;
  };
  struct st_Case {
    char const* line;
    bool ok;
    char const* name;
    std::vector<st_Arg> args;
  };
  // A number must fit its type to be taken as one: 2147483647 is an int, but 2147483648 is one
  // past the int32 range and has neither point nor exponent, so it stays a string. 1e99 does the
  // same because a float cannot hold it. Quotes force a string even around digits, and the text is
  // kept as typed, sign included.
  st_Case const cases[] = {
      {"info 12", true, "info", {{K::EN_INT, "12"}}},
      {"  beam\t1.5   -0.25  ", true, "beam", {{K::EN_FLOAT, "1.5"}, {K::EN_FLOAT, "-0.25"}}},
      {"x 1e3 +7 -0 .5 5.",
       true,
       "x",
       {{K::EN_FLOAT, "1e3"},
        {K::EN_INT, "+7"},
        {K::EN_INT, "-0"},
        {K::EN_FLOAT, ".5"},
        {K::EN_FLOAT, "5."}}},
      {"x 2147483647 2147483648 -2147483648",
       true,
       "x",
       {{K::EN_INT, "2147483647"}, {K::EN_STRING, "2147483648"}, {K::EN_INT, "-2147483648"}}},
      {"x 12abc e5 1e - 1e99 0x10 nan",
       true,
       "x",
       {{K::EN_STRING, "12abc"},
        {K::EN_STRING, "e5"},
        {K::EN_STRING, "1e"},
        {K::EN_STRING, "-"},
        {K::EN_STRING, "1e99"},
        {K::EN_STRING, "0x10"},
        {K::EN_STRING, "nan"}}},
      {"find \"two words\" \"12\"",
       true,
       "find",
       {{K::EN_STRING, "two words"}, {K::EN_STRING, "12"}}},
      {"say \"a \\\"q\\\" b\\\\c \\n\"", true, "say", {{K::EN_STRING, "a \"q\" b\\c \\n"}}},
      {"say \"unclosed rest  of line", true, "say", {{K::EN_STRING, "unclosed rest  of line"}}},
      {"say \"\" x\"y", true, "say", {{K::EN_STRING, ""}, {K::EN_STRING, "x\"y"}}},
      {"say \"ab\"cd", true, "say", {{K::EN_STRING, "ab"}, {K::EN_STRING, "cd"}}},
      {"Quoted\r\n", true, "Quoted", {}},
      {"", false, "", {}},
      {" \t ", false, "", {}},
      {"\"\" 1", false, "", {}},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.line);
    std::string name;
    // Declared inside the loop, so a refused line is also checked to leave name, args and extra
    // empty.
    std::vector<st_ConsoleToken> args;
    size_t extra = 0;
    EXPECT_EQ(cl_AIDConsole::SplitLine(c.line, name, args, extra), c.ok);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(extra, 0u);
    // The loop below indexes both lists by the same i, so a differing count has to end the test
    // here.
    ASSERT_EQ(args.size(), c.args.size());
    for (size_t i = 0; i < args.size(); ++i) {
      EXPECT_EQ(args[i].m_Kind, c.args[i].kind) << i;
      EXPECT_EQ(args[i].m_Text, c.args[i].text) << i;
    }
  }

  std::string name;
  std::vector<st_ConsoleToken> args;
  size_t extra = 0;
  // The table compares only kind and text; this line checks the converted values. 0.5 and 1000 are
  // exact in a float, so plain equality is enough.
  ASSERT_TRUE(cl_AIDConsole::SplitLine("x 1 -2 0.5 1e3", name, args, extra));
  EXPECT_EQ(args[0].m_Int, 1);
  EXPECT_EQ(args[1].m_Int, -2);
  EXPECT_EQ(args[2].m_Float, 0.5f);
  EXPECT_EQ(args[3].m_Float, 1000.0f);

  // Twenty arguments with 4 reported as extra means 16 are kept. args still holds the four tokens
  // of the call above, so the count also shows that SplitLine starts afresh.
  std::string many = "x";
  for (int i = 0; i < 20; ++i) many += " " + std::to_string(i);
  ASSERT_TRUE(cl_AIDConsole::SplitLine(many.c_str(), name, args, extra));
  EXPECT_EQ(args.size(), cl_AIDConsole::ms_MaxArgs);
  EXPECT_EQ(extra, 4u);

  // "x " takes 2 characters, so the filler of ms_MaxLine - 2 makes a line of exactly ms_MaxLine,
  // the longest accepted. One more character is refused.
  std::string const longest = "x " + std::string(cl_AIDConsole::ms_MaxLine - 2, 'a');
  EXPECT_TRUE(cl_AIDConsole::SplitLine(longest.c_str(), name, args, extra));
  EXPECT_FALSE(cl_AIDConsole::SplitLine((longest + "a").c_str(), name, args, extra));
}

TEST(AIDConsole, RunsCommandsByNameWithoutRegardToCase) {
  cl_SmartPointer<cl_AIDConsole> console = MakeConsole();
  st_Calls hud;
  ASSERT_TRUE(console->AddCommand("ShowNeeds", Record, &hud, -1, "ShowNeeds", "needs"));
  // Registration itself refuses a name with a space, a name of 33 characters and a null handler.
  EXPECT_FALSE(console->AddCommand("bad name", Record, &hud, 0, "", ""));
  EXPECT_FALSE(console->AddCommand(std::string(33, 'a').c_str(), Record, &hud, 0, "", ""));
  EXPECT_FALSE(console->AddCommand("nohandler", nullptr, &hud, 0, "", ""));

  // The lookup ignores case, yet the handler is given the name as typed and not as registered. The
  // tag -1 is passed through like any other number.
  EXPECT_TRUE(console->ExecuteLine("shownEEDS 42 \"two words\""));
  ASSERT_EQ(hud.tags, std::vector<int>{-1});
  EXPECT_EQ(hud.names[0], "shownEEDS");
  EXPECT_EQ(hud.firstArgs[0], "42");

  // Both lines below fail, but only the unknown command is logged. The blank line gives false
  // silently, hence exactly one record.
  cl_LogCapture capture;
  EXPECT_FALSE(console->ExecuteLine("nope 1"));
  EXPECT_FALSE(console->ExecuteLine("   "));
  std::vector<st_LogRecord> const records = capture.GetRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].m_Channel, "Console");
  EXPECT_EQ(records[0].m_Level, EN_LOG_LEVEL_ERROR);
  EXPECT_EQ(records[0].m_Text, "Unknown command 'nope'");

  // A failed command shows its usage, each line of it.
  capture.Clear();
  // The same handler now reports failure, which is what brings out the usage text.
  hud.result = false;
  // The usage holds a line break, and each of its two lines has to be logged with its own "Usage:
  // " prefix.
  ASSERT_TRUE(
      console->AddCommand("item", Record, &hud, 7, "item id(integer)\nitem name(string)", ""));
  EXPECT_FALSE(console->ExecuteLine("item"));
  EXPECT_TRUE(capture.Contains(EN_LOG_LEVEL_INFO, "Usage: item id(integer)"));
  EXPECT_TRUE(capture.Contains(EN_LOG_LEVEL_INFO, "Usage: item name(string)"));
}

TEST(AIDConsole, ReRegisteringReplacesAndRemovalLeavesNothingBehind) {
  cl_SmartPointer<cl_AIDConsole> console = MakeConsole();
  st_Calls world, hud;
  console->AddCommand("info", Record, &world, 0, "info id(integer)", "");
  console->AddCommand("money", Record, &world, 43, "money value", "");
  {
    cl_LogCapture capture;
    // Differs from "info" only in case, so it takes over that entry, along with its owner and its
    // tag.
    console->AddCommand("INFO", Record, &hud, 5, "INFO", "");
    EXPECT_TRUE(capture.Contains(EN_LOG_LEVEL_INFO, "replaced"));
  }
  console->ExecuteLine("info");
  EXPECT_TRUE(world.tags.empty());
  EXPECT_EQ(hud.tags, std::vector<int>{5});

  console->AddCommand("refresh_panel", Record, &hud, -1, "refresh_panel", "");
  // hud owns two commands: "INFO", taken over from world, and "refresh_panel". Removing them does
  // not bring world's earlier "info" back, as the next checks show.
  EXPECT_EQ(console->RemoveCommandsByUserData(&hud), 2);
  EXPECT_EQ(console->RemoveCommandsByUserData(&hud), 0);
  EXPECT_FALSE(console->HasCommand("info"));
  EXPECT_FALSE(console->ExecuteLine("refresh_panel"));
  EXPECT_TRUE(console->ExecuteLine("money 5"));
  EXPECT_EQ(world.tags, std::vector<int>{43});
  // The test never adds "help"; it is the console's own and belongs to neither owner, so removal
  // by user data leaves it.
  EXPECT_TRUE(console->HasCommand("help"));
}

TEST(AIDConsole, HelpListsSortedAndExplainsOne) {
  cl_SmartPointer<cl_AIDConsole> console = MakeConsole();
  st_Calls calls;
  console->AddCommand("zeta", Record, &calls, 0, "zeta value", "sets zeta");
  console->AddCommand("Alpha", Record, &calls, 0, "Alpha", "");
  // Started after the commands are added, because the whole list of records is compared and a line
  // logged by registration would upset it.
  cl_LogCapture capture;
  EXPECT_TRUE(console->ExecuteLine("help"));
  std::vector<std::string> lines;
  for (st_LogRecord const& record : capture.GetRecords()) lines.push_back(record.m_Text);
  // The list shows usage texts, in an order that differs from that of registration, and includes
  // the built-in "help".
  EXPECT_EQ(lines,
            (std::vector<std::string>{"Commands:", "  Alpha", "  help [name]", "  zeta value"}));

  capture.Clear();
  EXPECT_TRUE(console->ExecuteLine("help ZETA"));
  lines.clear();
  for (st_LogRecord const& record : capture.GetRecords()) lines.push_back(record.m_Text);
  EXPECT_EQ(lines, (std::vector<std::string>{"Usage: zeta value", "sets zeta"}));
}

TEST(AIDConsole, SubmittedLinesRunAtFrameOnTheCallingThreadWithinBounds) {
  cl_SmartPointer<cl_AIDConsole> console = MakeConsole();
  st_Calls calls;
  console->AddCommand("cmd", Record, &calls, 1, "cmd", "");

  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(console->Submit(("cmd " + std::to_string(i)).c_str()));
  });
  // Joining first makes it certain that all three lines are queued and that calls can be read
  // without a race. An empty tags list then shows that Submit ran nothing itself.
  worker.join();
  EXPECT_TRUE(calls.tags.empty());
  console->Frame();
  EXPECT_EQ(calls.firstArgs, (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(calls.thread, std::this_thread::get_id());

  calls.firstArgs.clear();
  cl_LogCapture capture;
  // The Frame above emptied the queue, so exactly ms_MaxQueued lines fit. The next one is refused
  // with a warning, and the lines already waiting are kept.
  for (size_t i = 0; i < cl_AIDConsole::ms_MaxQueued; ++i) EXPECT_TRUE(console->Submit("cmd"));
  EXPECT_FALSE(console->Submit("cmd over"));
  EXPECT_TRUE(capture.Contains(EN_LOG_LEVEL_WARNING, "dropped"));
  console->Frame();
  EXPECT_EQ(calls.firstArgs.size(), cl_AIDConsole::ms_MaxQueued);
  EXPECT_FALSE(console->Submit(std::string(cl_AIDConsole::ms_MaxLine + 1, 'c').c_str()));
  // Submit checks the length and not the name: this line names no command, but that would matter
  // only once it is run.
  EXPECT_TRUE(console->Submit(std::string(cl_AIDConsole::ms_MaxLine, 'c').c_str()));
}

// A command that submits its own line again: each Frame runs it once, none loops.
struct st_Again {
  // Borrowed: the test's smart pointer keeps the console alive while the command can run.
  cl_AIDConsole* console = nullptr;
  int runs = 0;
};

bool SubmitAgain(void* userData, int, const kernel::cl_CoreNode&) {
  auto* again = static_cast<st_Again*>(userData);
  ++again->runs;
  // Passing on Submit's result makes the command fail if its own line is refused.
  return again->console->Submit("again");
}

TEST(AIDConsole, LinesSubmittedByACommandWaitForTheNextFrame) {
  cl_SmartPointer<cl_AIDConsole> console = MakeConsole();
  st_Again again{console.Get(), 0};
  console->AddCommand("again", SubmitAgain, &again, 0, "again", "");
  console->Submit("again");
  // A line queued during one Frame belongs to the next, so after i Frames the command has run i
  // times. Were it taken in the same Frame, the first call would not return.
  for (int i = 1; i <= 3; ++i) {
    console->Frame();
    EXPECT_EQ(again.runs, i);
  }
}

class AIDConsoleNetwork : public yarvo::services::testing::AIDNetworkFixture {};

TEST_F(AIDConsoleNetwork, LineFromTheToolRunsAtFrame) {
  cl_SmartPointer<cl_AIDConsole> console = MakeConsole();  // Init finds the network
  st_Calls calls;
  console->AddCommand("hp", Record, &calls, 15, "hp [value]", "");
  cl_AIDClient client;
  ASSERT_TRUE(Connect(client));
  // The length 5 covers just the characters of "hp 80"; no terminating zero is sent.
  ASSERT_TRUE(client.SendFrame(2, "Console", "hp 80", 5));
  ASSERT_TRUE(client.SendFrame(2, "Console", "hp\0x", 4));  // refused: a zero byte
  Serve(20);
  // Serving the network only queues the line. The handler runs in Frame, and the single entry
  // found afterwards shows that the line with the zero byte was not run.
  EXPECT_TRUE(calls.tags.empty());
  console->Frame();
  EXPECT_EQ(calls.firstArgs, std::vector<std::string>{"80"});
  EXPECT_EQ(calls.thread, std::this_thread::get_id());

  // A console that is gone gets no more lines.
  console = nullptr;
  ASSERT_TRUE(client.SendFrame(2, "Console", "hp 1", 4));
  Serve(20);
  // Still the one call from before, so the destroyed console left no handler behind in the
  // network.
  EXPECT_EQ(calls.tags.size(), 1u);
}

}  // namespace
