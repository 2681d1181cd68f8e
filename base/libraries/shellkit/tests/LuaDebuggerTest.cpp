// The remote script debugger driven by a tool over loopback: the tool runs on its own thread,
// the script and the debug network on this one, as in the game.
#include <gtest/gtest.h>

#include <atomic>
#include <cfenv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ScriptFixture.h"
#include "kernel/CoreNode.h"
#include "services/AIDNetwork.h"
#include "shellkit/LuaDebugState.h"
#include "shellkit/Message.h"

using namespace yarvo::services;
using yarvo::cl_SmartPointer;
using yarvo::shellkit::cl_LuaDebugState;
using yarvo::shellkit::cl_LuaScript;
using yarvo::shellkit::CMessage;

namespace {

// Drives a script debugger the way a remote tool would and checks what comes back over the
// connection. The fixture starts the network and attaches the debugger, and ConnectTool performs
// the handshake. A script that hits a stop holds the test thread inside StartScript or Frame, so
// the tool's answers must then come from a second thread, whose results are compared after the
// join. With no script stopped, one thread plays both sides: it sends, calls Pump and then reads
// the reply. Message bodies start with an integer type, and their fields must be read in the order
// they were written.
constexpr char kToken[] = "debug-token-for-tests";

// The tool's side: requests as message bodies, replies read back field by field.
class Tool {
 public:
  // Sends on the same frame kind and channel that Expect filters for, so both directions of the
  // debugger's traffic share one pair of values.
  bool Request(CMessage const& message) {
    return m_Client.SendFrame(2, "LuaDebugger", message.GetBuffer(),
                              static_cast<size_t>(message.GetSize()));
  }
  // For requests without arguments: the body is the type alone, four bytes.
  bool Request(int type) {
    CMessage message;
    message.WriteInt(type);
    return Request(message);
  }
  // The next debugger message of `type`, skipping others; false after a bounded wait.
  bool Expect(int type, CMessage& out, int timeoutMs = 5000) {
    // The bound counts receive calls, not time: 5000 allows 100 calls of up to 50 ms each, and 50
    // allows just one. A skipped frame uses up a call as well.
    for (int waited = 0; waited < timeoutMs; waited += 50) {
      unsigned kind = 0;
      std::string channel, body;
      if (!m_Client.ReceiveFrame(50, kind, channel, body)) continue;
      if (kind != 2 || channel != "LuaDebugger") continue;
      CMessage message(static_cast<int>(body.size()));
      // An empty body skips the copy, since an empty message may have no buffer to copy into.
      // ReadInt then answers 0 as the type.
      if (!body.empty()) std::memcpy(message.GetBuffer(), body.data(), body.size());
      m_Seen.push_back(message.ReadInt());
      if (m_Seen.back() == type) {
        // The read position goes along with the copy, so the caller's first read returns the field
        // after the type.
        out = message;
        return true;
      }
    }
    return false;
  }
  cl_AIDClient m_Client;
  // Types of the debugger messages in order of arrival, those that Expect skipped included. A
  // skipped message itself is dropped, so a test has to wait for messages in the order they are
  // sent.
  std::vector<int> m_Seen;
};

class LuaDebugger : public scripttest::ScriptWorld {
 protected:
  void SetUp() override {
    ScriptWorld::SetUp();
    st_AIDSettings settings;
    settings.m_Enabled = true;
    // Port 0 leaves the choice of a free port to the system, so ConnectTool has to ask the network
    // for the real one.
    settings.m_Port = 0;
    settings.m_Token = kToken;
    ASSERT_TRUE(cl_AIDNetworkFactory::Create(settings));
    m_Network = cl_AIDNetworkFactory::GetAIDNetwork();
    ASSERT_TRUE(m_Network->Start());
    ASSERT_TRUE(m_Mgr->AttachDebugger());
    m_Debugger = m_Mgr->GetDebugState();
    Write("Scripts/Dbg/A.lua",
          "local function Work(x)\n"
          "  local y = x * 3\n"
          "  local z = y + 1\n"
          "  return z + g\n"
          "end\n"
          "function Go()\n"
          "  result = Work(2)\n"
          "end\n");
  }
  void TearDown() override {
    // Takes down in the reverse order of SetUp: the debugger is detached while the network it
    // talks through still exists.
    m_Mgr->DetachDebugger();
    cl_AIDNetworkFactory::Destroy();
    ScriptWorld::TearDown();
  }

  bool ConnectTool(Tool& tool, char const* token) {
    if (!tool.m_Client.Connect("127.0.0.1", m_Network->GetPort())) return false;
    tool.m_Client.SendHandshake(token);
    // The handshake is answered only while this thread serves the network, so serving and polling
    // take turns, for up to 100 rounds of about 10 ms. The first frame decides: kind 3 means
    // accepted, and another kind or a closed connection means refused.
    for (int i = 0; i < 100; ++i) {
      m_Network->ServeMessages();
      unsigned kind = 0;
      std::string channel, body;
      if (tool.m_Client.ReceiveFrame(10, kind, channel, body)) return kind == 3;
      if (tool.m_Client.WaitClosed(0)) return false;
    }
    return false;
  }
  // Lets queued requests reach the debugger, as the game's frames do.
  void Pump(int rounds = 20) {
    for (int i = 0; i < rounds; ++i) {
      // Serving comes before processing, so a request delivered in a round can be handled in that
      // same round. The default 20 rounds last at least 100 ms, and Pump(4) at least 20 ms.
      m_Network->ServeMessages();
      m_Debugger->ProcessMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  i_AIDNetwork* m_Network = nullptr;
  cl_LuaDebugState* m_Debugger = nullptr;
};

TEST_F(LuaDebugger, ToolWithoutTheTokenIsRefused) {
  Tool tool;
  EXPECT_FALSE(ConnectTool(tool, "wrong"));
  // The refusal must also leave the manager without a connected debugger, not just the tool
  // without an answer.
  EXPECT_FALSE(m_Mgr->IsDebuggerConnected());
}

TEST_F(LuaDebugger, BreakpointWatchSetGlobalStepAndContinue) {
  Tool tool;
  ASSERT_TRUE(ConnectTool(tool, kToken));
  EXPECT_TRUE(m_Mgr->IsDebuggerConnected());
  CMessage breakpoint;
  // Request 31 adds a breakpoint from a file, a line and an object number, where -1 stands for any
  // object. The upper-case path must still match the script, whose stop is reported in lower case.
  breakpoint.WriteInt(31);
  breakpoint.WriteString("SCRIPTS/DBG/A.LUA");
  breakpoint.WriteInt(2);
  breakpoint.WriteInt(-1);
  ASSERT_TRUE(tool.Request(breakpoint));
  Pump();
  // Checked before the tool thread exists: a failing ASSERT returns from the test, and destroying
  // a thread that is still joinable would terminate the program.
  ASSERT_EQ(m_Debugger->GetBreakpointCount(), 1);

  std::string stopSource, watch, secondStop;
  int stopLine = 0, secondLine = 0;
  std::atomic<bool> toolDone{false};
  // The lambda writes the locals captured by reference, and the test reads them only after the
  // join. If the first stop never comes, the thread returns early and toolDone stays false.
  std::thread toolThread([&] {
    CMessage stop;
    if (!tool.Expect(3, stop)) return;
    stopSource = stop.ReadString();
    // A stop message holds two strings and then the line. The second string is read only to get to
    // the line.
    stop.ReadString();
    stopLine = stop.ReadInt();
    CMessage evaluate;
    evaluate.WriteInt(10);
    evaluate.WriteString("x + 1");
    tool.Request(evaluate);
    CMessage reply;
    if (tool.Expect(10, reply)) {
      // The first string of the reply is skipped; the second is the value with its type. With x =
      // 2, the watch x + 1 gives "3 <number>".
      reply.ReadString();
      watch = reply.ReadString();
    }
    CMessage set;
    set.WriteInt(11);
    set.WriteString("g");
    set.WriteString("2.5");
    tool.Request(set);
    tool.Request(21);  // step over
    CMessage next;
    if (tool.Expect(3, next)) {
      secondStop = next.ReadString();
      next.ReadString();
      secondLine = next.ReadInt();
    }
    tool.Request(23);  // continue
    toolDone = true;
  });
  m_Mgr->StartScript("Dbg/A.lua", "Go", nullptr, scripttest::i_Script::EN_SCHEDULE_UNSCHEDULED, "");
  toolThread.join();
  EXPECT_TRUE(toolDone);
  EXPECT_EQ(stopSource, "scripts/dbg/a.lua");
  EXPECT_EQ(stopLine, 2);
  EXPECT_EQ(watch, "3 <number>");
  EXPECT_EQ(secondLine, 3);
  // Work(2) gives y = 6 and z = 7, and the g of 2.5 set by the tool makes 9.5. The numeric result
  // also shows that the text "2.5" arrived as a number.
  EXPECT_FLOAT_EQ(Float(Call("return result")), 9.5f);
}

TEST_F(LuaDebugger, EndlessLoopIsReportedStoppedAndAborted) {
  Write("Scripts/Dbg/Spin.lua",
        "local function Spin()\n"
        "  local n = 0\n"
        "  while n < 250000 do n = n + 1 end\n"
        "  return n\n"
        "end\n"
        "function Go()\n"
        "  finished = Spin()\n"
        "end\n");
  Tool tool;
  ASSERT_TRUE(ConnectTool(tool, kToken));
  std::string report;
  int stopLine = 0;
  std::thread toolThread([&] {
    CMessage error, stop;
    // The report has to be awaited before the stop, because Expect drops whatever it skips:
    // waiting for the stop first would lose the report.
    if (tool.Expect(41, error)) report = error.ReadString();
    if (tool.Expect(3, stop)) {
      stop.ReadString();
      stop.ReadString();
      stopLine = stop.ReadInt();
    }
    tool.Request(24);  // abort
    CMessage finished;
    tool.Expect(5, finished);
  });
  m_Mgr->StartScript("Dbg/Spin.lua", "Go", nullptr, scripttest::i_Script::EN_SCHEDULE_UNSCHEDULED,
                     "");
  toolThread.join();
  EXPECT_EQ(report,
            "[string \"scripts/dbg/spin.lua\"]:3 possible endlos loop (200000 script lines "
            "processed in one call)");
  EXPECT_EQ(stopLine, 3);
  EXPECT_TRUE(m_Log.Contains(yarvo::services::EN_LOG_LEVEL_ERROR, "stopped"));
  // Spin must not return after the abort, so the assignment to finished in Go never happens and
  // the global stays nil.
  EXPECT_EQ(Text(Call("if finished == nil then return \"nil\" end return \"set\"")), "nil");
}

TEST_F(LuaDebugger, ToolGoingAwayEndsTheStopAndQuotedWatchesStayValues) {
  // After C++ and Lua escapes the argument is a"b\" .. os, with a quote and a backslash in it.
  // Pasted unescaped into the evaluated code, it would end the string early and turn the rest into
  // code. The watch must give the same characters followed by 1.
  Write("Scripts/Dbg/Q.lua",
        "local function Quote(s)\n"
        "  local t = s .. \"!\"\n"
        "  return t\n"
        "end\n"
        "function Go()\n"
        "  quoted = Quote('a\"b\\\\\" .. os')\n"
        "end\n");
  Tool tool;
  ASSERT_TRUE(ConnectTool(tool, kToken));
  m_Debugger->AddBreakpoint("scripts/dbg/q.lua", 2, -1);
  std::string watch;
  std::thread toolThread([&] {
    CMessage stop, reply;
    if (!tool.Expect(3, stop)) return;
    CMessage evaluate;
    evaluate.WriteInt(10);
    evaluate.WriteString("s .. 1");
    tool.Request(evaluate);
    if (tool.Expect(10, reply)) {
      reply.ReadString();
      watch = reply.ReadString();
    }
    tool.m_Client.Close();  // gone without a word
  });
  m_Mgr->StartScript("Dbg/Q.lua", "Go", nullptr, scripttest::i_Script::EN_SCHEDULE_UNSCHEDULED, "");
  toolThread.join();
  EXPECT_EQ(watch, "a\"b\\\" .. os1 <string>");
  EXPECT_EQ(Text(Call("return quoted")), "a\"b\\\" .. os!");
  EXPECT_FALSE(m_Mgr->IsDebuggerConnected());
}

TEST_F(LuaDebugger, RequestsOutsideAStopAndErrorReports) {
  Tool tool;
  ASSERT_TRUE(ConnectTool(tool, kToken));
  ASSERT_NE(m_Mgr->LoadChunk("Dbg/A.lua"), nullptr);
  CMessage reply;

  // Names may differ in case and use backslashes, while a path leading upwards or a file that does
  // not exist yields no source. In both cases a reply still comes, with the name echoed exactly as
  // sent and a second string to read.
  struct st_Fetch {
    char const* name;
    bool found;
  } const fetches[] = {
      {"Dbg/A.lua", true}, {"dbg\\a.lua", true}, {"../A.lua", false}, {"Dbg/None.lua", false}};
  for (st_Fetch const& fetch : fetches) {
    SCOPED_TRACE(fetch.name);
    CMessage request;
    request.WriteInt(12);
    request.WriteString(fetch.name);
    tool.Request(request);
    Pump(4);
    ASSERT_TRUE(tool.Expect(12, reply));
    EXPECT_STREQ(reply.ReadString(), fetch.name);
    EXPECT_EQ(std::string(reply.ReadString()).find("Work(x)") != std::string::npos, fetch.found);
  }

  CMessage add;
  add.WriteInt(31);
  add.WriteString("scripts/dbg/a.lua");
  add.WriteInt(7);
  add.WriteInt(3);
  // Adding sends back nothing that the test waits for, so the list request behind it on the same
  // connection is the proof. Its reply holds the count, then file, line and object of the one
  // entry.
  tool.Request(add);
  tool.Request(30);
  Pump(4);
  ASSERT_TRUE(tool.Expect(30, reply));
  EXPECT_EQ(reply.ReadInt(), 1);
  EXPECT_STREQ(reply.ReadString(), "scripts/dbg/a.lua");
  EXPECT_EQ(reply.ReadInt(), 7);
  EXPECT_EQ(reply.ReadInt(), 3);

  // No script has been started in this test, so the script information is just a dot.
  tool.Request(36);
  Pump(4);
  ASSERT_TRUE(tool.Expect(36, reply));
  EXPECT_STREQ(reply.ReadString(), ".");

  // A reload of a chunk that no longer compiles reports Lua's own message as it stands.
  Write("Scripts/Dbg/A.lua", "function Broken(\n");
  CMessage reload;
  reload.WriteInt(34);
  reload.WriteString("Dbg/A.lua");
  tool.Request(reload);
  Pump(4);
  ASSERT_TRUE(tool.Expect(41, reply));
  std::string const compileError = reply.ReadString();
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test. The rest of the message is Lua's wording and is left open.
  EXPECT_EQ(compileError.rfind("[string \"scripts/dbg/a.lua\"]:", 0), 0u) << compileError;

  // Assert without a message: reported at its line, and the next line of a named function stops.
  Write("Scripts/Dbg/As.lua",
        "local function Check()\n"
        "  Assert(false)\n"
        "  return 1\n"
        "end\n"
        "function Go()\n"
        "  Check()\n"
        "end\n");
  int stopLine = 0;
  std::string assertText;
  std::thread toolThread([&] {
    CMessage error, stop;
    if (tool.Expect(41, error)) assertText = error.ReadString();
    if (tool.Expect(3, stop)) {
      stop.ReadString();
      stop.ReadString();
      stopLine = stop.ReadInt();
    }
    tool.Request(23);
  });
  m_Mgr->StartScript("Dbg/As.lua", "Go", nullptr, scripttest::i_Script::EN_SCHEDULE_UNSCHEDULED,
                     "");
  toolThread.join();
  EXPECT_EQ(assertText,
            "[string \"scripts/dbg/as.lua\"]:2 ASSERT \"unspecified assert\" at c-call Assert");
  EXPECT_EQ(stopLine, 3);
}

TEST_F(LuaDebugger, BreakpointListMatchesWildcardsAndIgnoresCase) {
  m_Debugger->AddBreakpoint("scripts/a.lua", -1, -1);
  m_Debugger->AddBreakpoint("scripts/a.lua", 10, 5);
  EXPECT_EQ(m_Debugger->GetBreakpointCount(), 1);
  m_Debugger->AddBreakpoint("SCRIPTS/B.LUA", 4, -1);
  m_Debugger->RemoveBreakpoint("scripts/a.lua", 10, 5);
  ASSERT_EQ(m_Debugger->GetBreakpointCount(), 1);
  EXPECT_STREQ(m_Debugger->GetBreakpointFile(0), "SCRIPTS/B.LUA");
  EXPECT_EQ(m_Debugger->GetBreakpointLine(0), 4);
  // Indexes outside the list are allowed and answer -1 for numbers and null for the file.
  EXPECT_EQ(m_Debugger->GetBreakpointObject(1), -1);
  EXPECT_EQ(m_Debugger->GetBreakpointFile(-1), nullptr);
  // With no script stopped, both requests answer false, and the mode reads EN_DEBUG_BREAK
  // afterwards.
  EXPECT_FALSE(m_Debugger->StepOut());
  EXPECT_FALSE(m_Debugger->Break());
  EXPECT_EQ(m_Debugger->GetMode(), cl_LuaDebugState::EN_DEBUG_BREAK);
  // The length limit is checked ahead of the context: 901 characters give null, while 900 get as
  // far as the answer that there is no script to evaluate in.
  EXPECT_EQ(m_Debugger->Evaluate(std::string(901, 'x').c_str()), nullptr);
  EXPECT_STREQ(m_Debugger->Evaluate(std::string(900, 'x').c_str()), "(no context)");
}

// A script's engine object: names itself "Miller", answers 5 as its number and appends one value.
class cl_MillNode : public yarvo::kernel::cl_CoreNode {
 public:
  cl_MillNode() : cl_CoreNode("Mill") {}
  // The command decides what data points to: a string for 100, a message for 102, and it is not
  // used for 101. The casts rely on the caller keeping to that. The 5 is what breakpoints by
  // object compare with, and the four fields must reach the tool unchanged in the reply to request
  // 38.
  int ProcessCustomCommand(unsigned int command, void* data) override {
    if (command == 100) *static_cast<yarvo::kernel::cl_String*>(data) = "Miller";
    if (command == 101) return 5;
    if (command == 102) {
      auto* message = static_cast<CMessage*>(data);
      message->WriteInt(1);
      message->WriteString("Flour");
      message->WriteString("12");
      message->WriteInt(0);
      return 1;
    }
    return 0;
  }
};

// Where the tool's step, break and continue requests lead, across function boundaries.
TEST_F(LuaDebugger, StepsAcrossFunctionsAndBreakpointsByObject) {
  Write("Scripts/Dbg/S.lua",
        "local function Inner()\n"                    // 1
        "  local a = string.len(\"ab\")\n"            // 2
        "  return a\n"                                // 3
        "end\n"                                       // 4
        "local function Work(x)\n"                    // 5
        "  local y = Inner()\n"                       // 6
        "  local z = y + Inner(string.len(\"x\"))\n"  // 7
        "  return z\n"                                // 8
        "end\n"                                       // 9
        "function Go()\n"                             // 10
        "  result = Work(2)\n"                        // 11
        "end\n");                                     // 12
  struct st_Walk {
    char const* name;
    int line, object;
    std::vector<int> requests;  // sent at each stop in turn, then continue
    std::vector<int> stops;
  } const walks[] = {
      {"step over passes calls, C calls among them, then leaves", 6, -1, {21, 21, 21}, {6, 7, 8}},
      {"step out after a C call leaves the function", 2, -1, {22}, {2, 7, 2}},
      {"break enters the called function", 6, -1, {20}, {6, 2}},
      {"request 35 unbinds and lets the stopped script go", 6, -1, {35}, {6}},
      {"breakpoint on the script's object", 7, 5, {}, {7}},
      {"breakpoint on another object", 7, 4, {}, {}},
  };
  Tool tool;
  ASSERT_TRUE(ConnectTool(tool, kToken));
  cl_SmartPointer<cl_MillNode> mill = new cl_MillNode();
  for (st_Walk const& walk : walks) {
    SCOPED_TRACE(walk.name);
    m_Debugger->AddBreakpoint("scripts/dbg/s.lua", walk.line, walk.object);
    std::vector<int> stops;
    std::atomic<bool> finished{false};
    std::thread toolThread([&] {
      while (!finished) {
        CMessage stop;
        // A wait of 50 ms is a single receive call, so the loop soon looks at finished again. No
        // stop can be missed at the end, as the script does not go on until its stop is answered.
        if (!tool.Expect(3, stop, 50)) continue;
        stop.ReadString();
        stop.ReadString();
        stops.push_back(stop.ReadInt());
        // The first stop sends requests[0], the second requests[1], and stops beyond the list send
        // continue. With {22}, stop 1 steps out while stops 2 and 3 continue.
        tool.Request(stops.size() <= walk.requests.size() ? walk.requests[stops.size() - 1] : 23);
      }
    });
    m_Mgr->StartScript("Dbg/S.lua", "Go", mill, scripttest::i_Script::EN_SCHEDULE_UNSCHEDULED, "");
    finished = true;
    toolThread.join();
    EXPECT_EQ(stops, walk.stops);
    // The debugger is shared by all rows, so a breakpoint left behind would add stops to the next
    // one. By now the script has ended, and the debugger must have let go of it.
    m_Debugger->RemoveBreakpoint("scripts/dbg/s.lua", walk.line, walk.object);
    EXPECT_FALSE(m_Debugger->IsBound());
  }
}

// What the tool learns at a stop: where it is, the script list, the object's data, value texts.
TEST_F(LuaDebugger, RequestsAtAStopDescribeTheScriptItsObjectAndValues) {
  Write("Scripts/Dbg/V.lua",
        "local function Work(x, flag, word)\n"
        "  local y = x\n"
        "  return y\n"
        "end\n"
        "function Go()\n"
        "  Work(2, true, '0')\n"
        "end\n");
  Tool tool;
  ASSERT_TRUE(ConnectTool(tool, kToken));
  cl_SmartPointer<cl_MillNode> mill = new cl_MillNode();
  yarvo::kernel::cl_String millPath;
  mill->GetPath(millPath);
  m_Debugger->AddBreakpoint("scripts/dbg/v.lua", 2, 5);
  // Each text is the value, a space and the type; nil and tables have no value text, so theirs
  // begins with the space. A global set from the text "0" comes back as a string, while "2.5"
  // becomes a number.
  struct st_Watch {
    char const* expression;
    std::string text;
  } const watches[] = {
      {"x", "2 <number>"},
      {"flag", "true <boolean>"},
      {"word", "0 <string>"},
      {"nil", " <nil>"},
      {"{}", " <table>"},
      {"this", "cl_CoreNode (" + std::to_string(mill->GetOID()) + ") Mill (" +
                   (millPath.GetBuffer() ? millPath.GetBuffer() : "") + ") <UserData>"},
      {"g0", "0 <string>"},
      {"g1", "2.5 <number>"},
      {"g2", "abc <string>"},
  };
  std::string information, object, position, list;
  std::vector<std::string> texts;
  std::thread toolThread([&] {
    CMessage reply;
    // The script information arrives unasked ahead of the stop message, so it has to be awaited
    // first or Expect would drop it.
    if (tool.Expect(36, reply)) information = reply.ReadString();
    if (!tool.Expect(3, reply)) return;
    char const* globals[][2] = {{"g0", "0"}, {"g1", "2.5"}, {"g2", "abc"}};
    for (auto const& global : globals) {
      CMessage set;
      set.WriteInt(11);
      set.WriteString(global[0]);
      set.WriteString(global[1]);
      tool.Request(set);
    }
    tool.Request(1);
    if (tool.Expect(1, reply)) {
      // One read per statement keeps the fields in order, because C++ does not fix the order in
      // which operands of a single + expression are evaluated.
      position = reply.ReadString();
      position += std::string("|") + reply.ReadString();
      position += "|" + std::to_string(reply.ReadInt());
      position += std::string("|") + reply.ReadString();
      position += "|" + std::to_string(reply.ReadInt());
    }
    tool.Request(37);
    if (tool.Expect(37, reply) && reply.ReadInt() == 1) {
      list = reply.ReadString();
      list += "|" + std::to_string(reply.ReadInt());
      list += "|" + std::to_string(reply.ReadInt());
      list += "|" + std::to_string(reply.ReadFloat());
      list += std::string("|") + reply.ReadString();
      list += "|" + std::to_string(reply.ReadInt());
    }
    tool.Request(38);
    if (tool.Expect(38, reply)) {
      object = std::to_string(reply.ReadInt());
      object += std::string("|") + reply.ReadString();
      object += std::string("|") + reply.ReadString();
      object += "|" + std::to_string(reply.ReadInt());
    }
    for (st_Watch const& watch : watches) {
      CMessage evaluate;
      evaluate.WriteInt(10);
      evaluate.WriteString(watch.expression);
      tool.Request(evaluate);
      // The && and the ?: fix the order: wait, skip the first string, then read the value. A
      // missing reply still adds an entry, so texts keeps the same indexes as watches.
      texts.push_back(tool.Expect(10, reply) && reply.ReadString() ? reply.ReadString() : "<none>");
    }
    tool.Request(23);
  });
  m_Mgr->StartScript("Dbg/V.lua", "Go", mill, scripttest::i_Script::EN_SCHEDULE_UNSCHEDULED, "");
  toolThread.join();
  EXPECT_EQ(information, "script: scripts/dbg/v.lua\r\nfunc: Work\r\nthis : Miller (5)");
  EXPECT_EQ(position, "scripts/dbg/v.lua|Work|2|" +
                          std::string(millPath.GetBuffer() ? millPath.GetBuffer() : "") + "|1");
  EXPECT_EQ(list, "scripts/dbg/v.lua|0|0|0.000000|Miller|5");
  EXPECT_EQ(object, "1|Flour|12|0");
  // If the tool thread returned early, texts is empty and the loop below would check nothing, so
  // the sizes are compared first.
  ASSERT_EQ(texts.size(), std::size(watches));
  for (size_t i = 0; i < texts.size(); ++i)
    EXPECT_EQ(texts[i], watches[i].text) << watches[i].expression;
}

// A script whose object is no core node, stopped and then asleep: the script information
// names the object by address and, between the script's calls, the bound thread by address.
TEST_F(LuaDebugger, ScriptInformationOfOtherObjectsAndSleepingScripts) {
  Write("Scripts/Dbg/N.lua",
        "local function Nap()\n"
        "  local a = 1\n"
        "  Sleep(1)\n"
        "  return a\n"
        "end\n"
        "function Go()\n"
        "  Nap()\n"
        "end\n");
  Tool tool;
  ASSERT_TRUE(ConnectTool(tool, kToken));
  cl_SmartPointer<yarvo::kernel::cl_PropertyHolder> holder = new yarvo::kernel::cl_PropertyHolder();
  m_Debugger->AddBreakpoint("scripts/dbg/n.lua", 2, -1);
  std::string information, self;
  // This script is scheduled for physics frames, so it is Frame that runs it and is held at the
  // stop. The thread has to be waiting before that call.
  std::thread toolThread([&] {
    CMessage reply;
    if (tool.Expect(36, reply)) information = reply.ReadString();
    if (!tool.Expect(3, reply)) return;
    CMessage evaluate;
    evaluate.WriteInt(10);
    evaluate.WriteString("this");
    tool.Request(evaluate);
    if (tool.Expect(10, reply) && reply.ReadString()) self = reply.ReadString();
    tool.Request(23);
  });
  cl_SmartPointer<cl_LuaScript> script = m_Mgr->StartScript(
      "Dbg/N.lua", "Go", holder, scripttest::i_Script::EN_SCHEDULE_PHYSICSFRAME, "");
  ASSERT_NE(script.Get(), nullptr);
  m_Mgr->Frame(scripttest::i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
  toolThread.join();
  char expected[128];
  // The address is in lower-case hex padded to eight digits, and "this" is followed by two spaces
  // here, where a core node's line has one.
  std::snprintf(expected, sizeof(expected), "\r\nthis  : %08" PRIxPTR " (%d)",
                reinterpret_cast<uintptr_t>(holder.Get()), static_cast<int>(holder->GetOID()));
  EXPECT_EQ(information, std::string("script: scripts/dbg/n.lua\r\nfunc: Nap") + expected);
  EXPECT_EQ(self, "cl_PropertyHolder (" + std::to_string(holder->GetOID()) + ") <UserData>");

  // Asleep, still bound: no script runs now.
  ASSERT_EQ(script->GetState(), scripttest::i_Script::EN_SCRIPT_SLEEPING);
  // The stop bound the debugger to this script. Sleep(1) outlasts the single frame of 0.1, so the
  // script is suspended but not finished, and the binding stays.
  EXPECT_TRUE(m_Debugger->IsBound());
  tool.Request(36);
  Pump(4);
  CMessage reply;
  ASSERT_TRUE(tool.Expect(36, reply));
  // The Lua state's address is printed in upper-case hex, unlike the object's address above.
  std::snprintf(expected, sizeof(expected), "unknown script: %08" PRIXPTR,
                reinterpret_cast<uintptr_t>(script->GetLuaState()));
  EXPECT_STREQ(reply.ReadString(), expected);
}

TEST_F(LuaDebugger, SecondAttachAnswersFalseAndKeepsTheDebugger) {
  EXPECT_FALSE(m_Mgr->AttachDebugger());
  EXPECT_EQ(m_Mgr->GetDebugState(), m_Debugger);
  EXPECT_TRUE(m_Mgr->DetachDebugger());
  EXPECT_FALSE(m_Mgr->DetachDebugger());
  // Attaching works again after a detach, and TearDown finds a debugger to detach.
  EXPECT_TRUE(m_Mgr->AttachDebugger());
}

// A frame fixes the script arithmetic before the debugger's requests run: a reload runs the
// chunk's code, which must compute as every peer does even when other code left the rounding
// mode changed.
TEST_F(LuaDebugger, FrameSetsTheArithmeticBeforeRequestsRunCode) {
  Tool tool;
  ASSERT_TRUE(ConnectTool(tool, kToken));
  Write("Scripts/Dbg/Third.lua", "third = 1 / 3\n");
  CMessage reload;
  reload.WriteInt(34);
  reload.WriteString("Dbg/Third.lua");
  tool.Request(reload);
  // Pump is not used because it processes requests outside a frame; here the reload has to run
  // inside Frame. The loop ends when the chunk has set third, or after 400 rounds.
  for (int i = 0; i < 400 && Text(Call("return LuaType(third)")) == "nil"; ++i) {
    m_Network->ServeMessages();
    // Set after serving and right before the frame, so the frame begins with the wrong mode and
    // must correct it before the reload computes 1 / 3.
    std::fesetround(FE_UPWARD);
    m_Mgr->Frame(scripttest::i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::fesetround(FE_TONEAREST);
  ASSERT_EQ(Text(Call("return LuaType(third)")), "number");
  // In doubles, 1 / 3 rounded to nearest lies just below the exact third and rounding upward gives
  // the next larger number, so the comparison tells the two modes apart.
  EXPECT_EQ(Text(Call("return third == 1 / 3 and 'nearest' or 'other'")), "nearest");
}

}  // namespace
