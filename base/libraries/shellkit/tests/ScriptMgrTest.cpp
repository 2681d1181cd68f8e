// Chunks load under "scripts/" with their functions renamed after the file; includes, errors,
// confinement, bindings and the core script functions.
#include <cctype>
#include <cstring>
#include <string>

#include "ScriptFixture.h"

using namespace scripttest;
using yarvo::cl_SmartPointer;
using yarvo::kernel::cl_String;
using yarvo::services::EN_LOG_LEVEL_ERROR;
using yarvo::services::EN_LOG_LEVEL_INFO;
using yarvo::services::EN_LOG_LEVEL_WARNING;
using yarvo::shellkit::cl_ScriptVersion;

TEST_F(ScriptWorld, ChunkLoadsOnceUnderItsUnifiedName) {
  Write("Scripts/Measures/Walk.lua", "function Run(a, b)\n  return 0, a + b\nend\n");
  auto* version = m_Mgr->LoadChunk("Measures\\Walk.lua");
  ASSERT_NE(version, nullptr);
  EXPECT_STREQ(version->m_File, "scripts/measures/walk.lua");
  EXPECT_STREQ(version->m_ShortName, "walk");
  EXPECT_STREQ(version->m_Source, "function walk_Run(a, b)\n  return 0, a + b\nend\n");
  EXPECT_TRUE(m_Mgr->FunctionExists("measures/walk.lua", "Run"));
  EXPECT_FALSE(m_Mgr->FunctionExists("measures/walk.lua", "Missing"));

  // The same file by other spellings, changed on disk meanwhile: the cached record.
  Write("Scripts/Measures/Walk.lua", "function Other() end\n");
  EXPECT_EQ(m_Mgr->LoadChunk("scripts/Measures/WALK.lua"), version);
  EXPECT_EQ(m_Mgr->LoadChunk("MEASURES/walk.lua"), version);
  EXPECT_FALSE(m_Mgr->FunctionExists("measures/walk.lua", "Other"));
  // Unloaded, it is read again.
  m_Mgr->UnloadChunk("Measures/Walk.lua");
  EXPECT_TRUE(m_Mgr->FunctionExists("measures/walk.lua", "Other"));
}

// Whether a function exists is asked of the global as it is now: scripts may remove, replace
// or define it between two questions.
TEST_F(ScriptWorld, FunctionExistsAsksTheGlobalAsItIsNow) {
  Write("Scripts/Measures/Walk.lua", "function Run() end\n");
  struct {
    char const* change;
    bool exists;
  } const steps[] = {
      {"", true},
      {"walk_Run = nil", false},
      {"walk_Run = 3", false},
      {"walk_Run = LuaType", false},  // a C function is not the script's
      {"function walk_Run() end", true},
  };
  // Asked in one step, a chunk's functions are answered only once its name found it.
  char const* const functions[] = {"Init", "Run", "CleanUp"};
  bool several[3] = {};
  EXPECT_FALSE(m_Mgr->FunctionsExistInKnownChunk("Measures/Walk.lua", functions, 3, several));
  ASSERT_NE(m_Mgr->LoadChunk("Measures/Walk.lua"), nullptr);
  for (auto const& step : steps) {
    m_Mgr->StartStringScript(step.change, nullptr, nullptr, nullptr);
    EXPECT_EQ(m_Mgr->FunctionExists("Measures/Walk.lua", "Run"), step.exists) << step.change;
    ASSERT_TRUE(m_Mgr->FunctionsExistInKnownChunk("Measures/Walk.lua", functions, 3, several));
    EXPECT_FALSE(several[0]) << step.change;
    EXPECT_EQ(several[1], step.exists) << step.change;
    EXPECT_FALSE(several[2]) << step.change;
  }
  // The function's text at the same place again, changed meanwhile.
  char asked[8] = "Run";
  EXPECT_TRUE(m_Mgr->FunctionExists("Measures/Walk.lua", asked));
  std::strcpy(asked, "Gone");
  EXPECT_FALSE(m_Mgr->FunctionExists("Measures/Walk.lua", asked));
}

// The names found before are matched whole: a name one byte shorter or longer, or too short to
// name a file, finds no chunk.
TEST_F(ScriptWorld, AKnownChunksNameIsMatchedWhole) {
  Write("Scripts/Measures/Walk.lua", "function Run() end\n");
  ASSERT_NE(m_Mgr->LoadChunk("Measures/Walk.lua"), nullptr);
  char const* const functions[] = {"Run"};
  struct {
    char const* file;
    bool found;
  } const cases[] = {
      {"Measures/Walk.lua", true},
      {"Measures/Walk.lu", false},
      {"Measures/Walk.luax", false},
      {"Measures/Walk.lub", false},
      {"M", false},
      {"", false},
  };
  for (auto const& c : cases) {
    bool exists = false;
    EXPECT_EQ(m_Mgr->FunctionsExistInKnownChunk(c.file, functions, 1, &exists), c.found) << c.file;
    EXPECT_EQ(exists, c.found) << c.file;
  }
  EXPECT_FALSE(m_Mgr->FunctionExists("M", "Run"));
  EXPECT_FALSE(m_Mgr->FunctionExists("", "Run"));
}

// A function's global name is the chunk's prefix, "_" and the function: told apart from every
// text that differs in one byte, at each place, for names of every length around the widths the
// comparison takes at a time.
TEST(FunctionName, IsThePrefixTheUnderscoreAndTheFunctionExactly) {
  using yarvo::shellkit::cl_LuaScript;
  auto const text = [](std::size_t length, char first) {
    std::string made;
    for (std::size_t i = 0; i < length; ++i) made += static_cast<char>(first + i % 23);
    return made;
  };
  for (std::size_t prefixLength = 0; prefixLength <= 19; ++prefixLength) {
    for (std::size_t functionLength = 0; functionLength <= 19; ++functionLength) {
      std::string const prefix = text(prefixLength, 'a');
      std::string const function = text(functionLength, 'A');
      std::string const full = prefix + "_" + function;
      ASSERT_TRUE(cl_LuaScript::IsFunctionName(full, prefix, function)) << full;
      for (std::size_t at = 0; at < full.size(); ++at) {
        std::string changed = full;
        changed[at] = changed[at] == '_' ? '.' : '_';
        EXPECT_FALSE(cl_LuaScript::IsFunctionName(changed, prefix, function))
            << full << " changed at " << at;
      }
      EXPECT_FALSE(cl_LuaScript::IsFunctionName(full + "x", prefix, function)) << full;
      EXPECT_FALSE(cl_LuaScript::IsFunctionName(full.substr(1), prefix, function)) << full;
    }
  }
}

// A chunk's record keeps the global names of the functions asked of it, for the asks and the
// starts after: they follow the record's name and the state, and name the function a start
// without them names.
TEST_F(ScriptWorld, AChunksKeptFunctionNamesFollowItsNameAndItsState) {
  Write("Scripts/Measures/Walk.lua",
        "function Init() return 'walk init' end\nfunction Run() return 'walk run' end\n");
  Write("Scripts/Measures/Wade.lua", "function Run() return 'wade run' end\n");
  cl_SmartPointer<cl_ScriptVersion> walk = m_Mgr->LoadChunk("Measures/Walk.lua");
  ASSERT_NE(walk, nullptr);
  char const* const functions[] = {"Init", "Run", "CleanUp"};
  struct {
    char const* step;
    void (*change)(cl_LuaScriptMgr&, cl_ScriptVersion&);
    bool init, run;
    char const* name;  // of the script started for "Run"
    char const* result;
  } const steps[] = {
      {"as loaded", [](cl_LuaScriptMgr&, cl_ScriptVersion&) {}, true, true, "walk_Run", "walk run"},
      {"asked again", [](cl_LuaScriptMgr&, cl_ScriptVersion&) {}, true, true, "walk_Run",
       "walk run"},
      {"renamed", [](cl_LuaScriptMgr&, cl_ScriptVersion& v) { v.m_ShortName = "wade"; }, false,
       true, "wade_Run", "wade run"},
      {"named back", [](cl_LuaScriptMgr&, cl_ScriptVersion& v) { v.m_ShortName = "walk"; }, true,
       true, "walk_Run", "walk run"},
      // A new state hands out its own references: the other chunk's names are taken first there.
      {"a new state",
       [](cl_LuaScriptMgr& m, cl_ScriptVersion&) {
         m.Exit();
         m.Init();
         char const* const run[] = {"Run"};
         bool wade = false;
         ASSERT_NE(m.LoadChunk("Measures/Wade.lua"), nullptr);
         ASSERT_TRUE(m.FunctionsExistInKnownChunk("Measures/Wade.lua", run, 1, &wade));
         ASSERT_NE(m.LoadChunk("Measures/Walk.lua"), nullptr);
       },
       true, true, "walk_Run", "walk run"},
      {"Init removed",
       [](cl_LuaScriptMgr& m, cl_ScriptVersion&) {
         m.StartStringScript("walk_Init = nil", nullptr, nullptr, nullptr);
       },
       false, true, "walk_Run", "walk run"},
  };
  ASSERT_NE(m_Mgr->LoadChunk("Measures/Wade.lua"), nullptr);
  for (auto const& step : steps) {
    step.change(*m_Mgr, *walk);
    bool exists[3] = {};
    ASSERT_TRUE(m_Mgr->FunctionsExistInKnownChunk("Measures/Walk.lua", functions, 3, exists))
        << step.step;
    EXPECT_EQ(exists[0], step.init) << step.step;
    EXPECT_EQ(exists[1], step.run) << step.step;
    EXPECT_FALSE(exists[2]) << step.step;
    for (char const* function : {"Run", "Init"}) {
      if (!step.init && std::strcmp(function, "Init") == 0) continue;
      auto* script = m_Mgr->StartScript("Measures/Walk.lua", function, nullptr,
                                        i_Script::EN_SCHEDULE_UNSCHEDULED, nullptr);
      ASSERT_NE(script, nullptr) << step.step;
      cl_ScriptValue result;
      bool const returned = script->GetReturnValue(result);
      if (std::strcmp(function, "Run") == 0) {
        EXPECT_STREQ(script->GetFunction().GetBuffer(), step.name) << step.step;
        ASSERT_TRUE(returned) << step.step;
        EXPECT_EQ(Text(result), step.result) << step.step;
      } else {
        ASSERT_TRUE(returned) << step.step;
        EXPECT_EQ(Text(result), "walk init") << step.step;
      }
    }
  }
}

// A name that found a chunk before is looked up afresh once the table or the mount point changed:
// the file is read again, under the mount point of the moment.
TEST_F(ScriptWorld, ChunkNamesFollowTheTableAndTheMountPoint) {
  struct Case {
    char const* name;
    void (*change)(cl_LuaScriptMgr&);
    char const* write;  // where the second version is written
    char const* file;   // and the name it is found under
  };
  Case const cases[] = {
      {"unloaded by another spelling", [](cl_LuaScriptMgr& m) { m.UnloadChunk("jobs\\DIG.lua"); },
       "Scripts/Jobs/Dig.lua", "scripts/jobs/dig.lua"},
      {"flushed", [](cl_LuaScriptMgr& m) { m.FlushScripts(); }, "Scripts/Jobs/Dig.lua",
       "scripts/jobs/dig.lua"},
      {"mount point moved", [](cl_LuaScriptMgr& m) { m.SetMountPoint("mods/"); },
       "Mods/Jobs/Dig.lua", "mods/jobs/dig.lua"},
  };
  for (Case const& c : cases) {
    m_Mgr->SetMountPoint("scripts/");
    m_Mgr->FlushScripts();
    Write("Scripts/Jobs/Dig.lua", "function Run() return 1 end\n");
    Write("Scripts/Jobs/Haul.lua", "function Run() return 3 end\n");
    auto* first = m_Mgr->LoadChunk("Jobs/Dig.lua");
    ASSERT_NE(first, nullptr) << c.name;
    EXPECT_EQ(m_Mgr->LoadChunk("Jobs/Dig.lua"), first) << c.name;
    // Another name found after it, so that the name asked for is not the one found last.
    ASSERT_NE(m_Mgr->LoadChunk("Jobs/Haul.lua"), nullptr) << c.name;
    EXPECT_NE(m_Mgr->LoadChunk("Jobs/Haul.lua"), first) << c.name;
    // A function only the second version has (named per case: globals outlive a flush).
    std::string const added = std::string("Added") + std::to_string(&c - cases);
    EXPECT_FALSE(m_Mgr->FunctionExists("Jobs/Dig.lua", added.c_str())) << c.name;
    Write(c.write, ("function Run() return 2 end\nfunction " + added + "() end\n").c_str());
    c.change(*m_Mgr);
    // Asked by the name first: the answer comes from the version there is now.
    EXPECT_TRUE(m_Mgr->FunctionExists("Jobs/Dig.lua", added.c_str())) << c.name;
    auto* second = m_Mgr->LoadChunk("Jobs/Dig.lua");
    ASSERT_NE(second, nullptr) << c.name;
    EXPECT_STREQ(second->m_File, c.file) << c.name;
    EXPECT_EQ(std::string(second->m_Source.GetBuffer()),
              "function dig_Run() return 2 end\nfunction dig_" + added + "() end\n")
        << c.name;
  }
  m_Mgr->SetMountPoint("scripts/");
}

// Scripts of two chunks started in turn, with functions of the same names: each runs its own
// chunk's function, whichever names were called before it.
TEST_F(ScriptWorld, ScriptsStartedInTurnRunTheirOwnChunksFunctions) {
  Write("Scripts/Measures/Dig.lua",
        "function Init() return 'dig init' end\n"
        "function Run() return 'dig run' end\n");
  Write("Scripts/Measures/Digger.lua",
        "function Init() return 'digger init' end\n"
        "function Run() return 'digger run' end\n");
  struct {
    char const* file;
    char const* function;
  } const starts[] = {
      {"Measures/Dig.lua", "Init"},    {"Measures/Digger.lua", "Run"}, {"Measures/Dig.lua", "Run"},
      {"Measures/Digger.lua", "Init"}, {"Measures/Digger.lua", "Run"}, {"Measures/Dig.lua", "Init"},
      {"Measures/Digger.lua", "Init"}, {"Measures/Dig.lua", "Run"},
  };
  for (int round = 0; round < 2; ++round) {
    for (auto const& start : starts) {
      auto* script = m_Mgr->StartScript(start.file, start.function, nullptr,
                                        i_Script::EN_SCHEDULE_UNSCHEDULED, nullptr);
      ASSERT_NE(script, nullptr);
      std::string const chunk = std::strstr(start.file, "Digger") ? "digger" : "dig";
      EXPECT_STREQ(script->GetFunction().GetBuffer(), (chunk + "_" + start.function).c_str());
      cl_ScriptValue result;
      ASSERT_TRUE(script->GetReturnValue(result)) << start.file << start.function;
      std::string expected = chunk + " " + start.function;
      for (char& c : expected) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (round == 1 && std::strcmp(start.function, "Run") == 0) expected += " again";
      EXPECT_EQ(Text(result), expected) << round;
    }
    // The functions redefined: a started script calls them as they are now.
    m_Mgr->StartStringScript(
        "function dig_Run() return 'dig run again' end "
        "function digger_Run() return 'digger run again' end",
        nullptr, nullptr, nullptr);
  }
  EXPECT_EQ(m_Log.Count(EN_LOG_LEVEL_ERROR), 0);
}

struct RewriteCase {
  char const* source;
  char const* expected;
};

// Only real function statements are renamed: the word in comments and strings stays, and a
// long line stays whole.
TEST_F(ScriptWorld, FunctionStatementsAreRenamedOnLuaTokens) {
  std::string longLine = "function Long() return \"" + std::string(6000, 'x') + "\" end\n";
  std::string longExpected = "function f_Long() return \"" + std::string(6000, 'x') + "\" end\n";
  RewriteCase const cases[] = {
      {"function Run(a)\nend\n", "function f_Run(a)\nend\n"},
      {"\tfunction Tab()\nend\n", "\tfunction f_Tab()\nend\n"},
      {"function   Spaced ( a )\nend\n", "function   f_Spaced ( a )\nend\n"},
      {"f_obj = {}\nfunction obj.Method()\nend\n", "f_obj = {}\nfunction f_obj.Method()\nend\n"},
      {"local function Local()\nend\n", "local function Local()\nend\n"},
      {"x = function (a) return a end\n", "x = function (a) return a end\n"},
      {"--function Commented()\n", "--function Commented()\n"},
      {"--[[\nfunction InComment()\nend\n]]\n", "--[[\nfunction InComment()\nend\n]]\n"},
      {"s = [==[\nfunction InString()\n]==]\n", "s = [==[\nfunction InString()\n]==]\n"},
      {"t = \"function Quoted()\"\n", "t = \"function Quoted()\"\n"},
      {"--[[ c ]]function After()\nend\n", "--[[ c ]]function f_After()\nend\n"},
      {"local function A() end function B() end\n", "local function A() end function B() end\n"},
      {longLine.c_str(), longExpected.c_str()},
  };
  for (RewriteCase const& c : cases) {
    Write("Scripts/F.lua", c.source);
    m_Mgr->UnloadChunk("f.lua");
    auto* version = m_Mgr->LoadChunk("F.lua");
    ASSERT_NE(version, nullptr) << c.source;
    EXPECT_EQ(std::string(version->m_Source.GetBuffer()), c.expected);
  }
}

TEST_F(ScriptWorld, MissingFileIsTriedAgainOnTheNextLoad) {
  EXPECT_EQ(m_Mgr->LoadChunk("Later.lua"), nullptr);
  EXPECT_TRUE(m_Log.Contains(EN_LOG_LEVEL_ERROR, "Load script file failed Later.lua"));
  m_Log.Clear();
  EXPECT_EQ(m_Mgr->LoadChunk("Later.lua"), nullptr);
  EXPECT_TRUE(m_Log.Contains(EN_LOG_LEVEL_ERROR, "Load script file failed Later.lua"));
  EXPECT_EQ(m_Mgr->GetScriptVersion("scripts/later.lua"), nullptr);
  Write("Scripts/Later.lua", "function F() end\n");
  EXPECT_NE(m_Mgr->LoadChunk("Later.lua"), nullptr);
  // Looking up a function loads silently.
  m_Log.Clear();
  EXPECT_FALSE(m_Mgr->FunctionExists("Nowhere.lua", "F"));
  EXPECT_EQ(m_Log.Count(EN_LOG_LEVEL_ERROR), 0);
}

TEST_F(ScriptWorld, IncludeFromTopLevelLoadsAfterTheChunkWithItAsParent) {
  Write("Scripts/Main.lua",
        "included_result = Include(\"Lib/Helper.lua\")\nfunction Get() return 0, helper_Value() "
        "end\n");
  Write("Scripts/Lib/Helper.lua", "function Value() return 42 end\n");
  auto* main = m_Mgr->LoadChunk("Main.lua");
  ASSERT_NE(main, nullptr);
  auto* helper = m_Mgr->GetScriptVersion("scripts/lib/helper.lua");
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(helper->m_spParent.Get(), main);
  EXPECT_EQ(main->m_spParent.Get(), nullptr);
  cl_ScriptValue result;
  bool included = true;
  Call("return included_result").GetBool(included);
  EXPECT_FALSE(included);
  // Outside chunk loading, Include loads at once.
  Write("Scripts/Now.lua", "function X() end\n");
  result = Call("return Include('Now.lua')");
  EXPECT_TRUE(result.GetBool(included) && included);
}

TEST_F(ScriptWorld, ScriptNamesStayInsideTheScriptsFolder) {
  Write("Secret.lua", "function Leak() end\n");
  Write("Scripts/Ok.lua", "function Fine() end\n");
  for (char const* name : {"../Secret.lua", "..\\Secret.lua", "Sub/../../Secret.lua", "/etc/passwd",
                           "\\Windows\\x.lua", "C:\\Secret.lua", ""}) {
    EXPECT_EQ(m_Mgr->LoadChunk(name), nullptr) << name;
    EXPECT_FALSE(m_Mgr->FunctionExists(name, "Leak")) << name;
  }
  bool included = true;
  EXPECT_TRUE(Call("return Include('../Secret.lua')").GetBool(included));
  EXPECT_FALSE(included);
  EXPECT_EQ(m_Mgr->GetChunkTable().size(), 0u);
  EXPECT_EQ(m_Mgr->LoadChunk("Sub/../Ok.lua"), nullptr) << "'..' anywhere in a name is refused";
}

TEST_F(ScriptWorld, CompileErrorsAreLoggedAndTheChunkUnloaded) {
  Write("Scripts/Broken.lua", "function Oops(\n");
  EXPECT_EQ(m_Mgr->LoadChunk("Broken.lua"), nullptr);
  EXPECT_TRUE(m_Log.Contains(EN_LOG_LEVEL_ERROR,
                             "@Script cl_LuaScriptMgr : Compile error File scripts/broken.lua, "));
  EXPECT_EQ(m_Mgr->GetScriptVersion("scripts/broken.lua"), nullptr);

  // Top-level code that fails counts the same.
  Write("Scripts/Fails.lua", "local x = nil\nx.y = 1\n");
  EXPECT_EQ(m_Mgr->LoadChunk("Fails.lua"), nullptr);

  // Precompiled bytecode is refused wherever a chunk comes from a buffer.
  cl_String error;
  EXPECT_FALSE(m_Mgr->SyntaxCheck("scripts/binary.lua", "\x1bLua\x51\x00 whatever", error));
  EXPECT_FALSE(error.IsEmpty());
  EXPECT_TRUE(m_Mgr->SyntaxCheck("scripts/text.lua", "plain_text_chunk = 1", error));
}

TEST_F(ScriptWorld, AddStdafxKeepsTheIncludeTableAndClearsItsFlagOnFailure) {
  Write("Scripts/Library/stdafx.lua", "function Helper() end\n");
  EXPECT_TRUE(m_Mgr->AddStdafx("Library/stdafx.lua"));
  ASSERT_EQ(m_Mgr->GetIncludeTable().count("Library/stdafx.lua"), 1u);
  EXPECT_FALSE(m_Mgr->AddStdafx("Library/missing.lua"));
  // A later ordinary load does not count as an include file.
  Write("Scripts/Plain.lua", "function P() end\n");
  ASSERT_NE(m_Mgr->LoadChunk("Plain.lua"), nullptr);
  EXPECT_EQ(m_Mgr->GetIncludeTable().size(), 1u);
}

TEST_F(ScriptWorld, ScriptsReachOnlyMathStringAndTheCoreFunctions) {
  cl_ScriptValue all = Call(
      "if io == nil and os == nil and package == nil and debug == nil and load == nil and "
      "loadstring == nil and dofile == nil and require == nil and loadfile == nil and "
      "setmetatable == nil and getfenv == nil and tolua == nil and coroutine == nil and "
      "math.floor(2.5) == 2 and string.upper('a') == 'A' and LuaType ~= nil then return 'closed' "
      "end "
      "return 'open'");
  EXPECT_EQ(Text(all), "closed");
}

struct TypeCase {
  char const* expression;
  char const* type;
};

TEST_F(ScriptWorld, LuaTypeNamesValues) {
  TypeCase const cases[] = {{"3", "number"},     {"'12'", "number"}, {"'twelve'", "string"},
                            {"true", "boolean"}, {"nil", "nil"},     {"LuaType", "function"},
                            {"{}", "none"},      {"", "none"}};
  for (TypeCase const& c : cases)
    EXPECT_EQ(Text(Call(std::string("return LuaType(") + c.expression + ")")), c.type)
        << c.expression;
}

TEST_F(ScriptWorld, LogFunctionsLogScriptTextVerbatim) {
  Call("LogError('bad %s %n'); LogMessage('note'); LogWarning('careful'); LogError(5)");
  EXPECT_TRUE(m_Log.Contains(EN_LOG_LEVEL_ERROR, "@Script bad %s %n"));
  EXPECT_TRUE(m_Log.Contains(EN_LOG_LEVEL_INFO, "@Script note"));
  EXPECT_TRUE(m_Log.Contains(EN_LOG_LEVEL_WARNING, "careful"));
  EXPECT_EQ(m_Log.Count(EN_LOG_LEVEL_ERROR), 1);
}

// Outside a scheduled script the suspending functions return nothing and the code goes on.
TEST_F(ScriptWorld, SuspendingFunctionsDoNothingOutsideScheduledScripts) {
  EXPECT_EQ(Text(Call("Sleep(1) WaitForMessage('m') Stop() return 'went on'")), "went on");
}

namespace {
int g_BindingRuns = 0;
bool CountingBinding(void*) {
  ++g_BindingRuns;
  return true;
}
}  // namespace

TEST_F(ScriptWorld, BindingsRunAtOnceAndAgainOnANewState) {
  g_BindingRuns = 0;
  EXPECT_FALSE(m_Mgr->RegisterBinding("Counting", CountingBinding));
  EXPECT_EQ(g_BindingRuns, 1);
  // A manager made later runs it when it makes its state.
  cl_LuaScriptMgr later;
  EXPECT_FALSE(later.RegisterBinding("Counting", CountingBinding));
  EXPECT_EQ(g_BindingRuns, 1);
  later.Init();
  EXPECT_EQ(g_BindingRuns, 2);
}

// Exit leaves the manager ready for Init: a new state with the same bindings, scripts run on it.
TEST_F(ScriptWorld, InitAfterExitMakesANewStateThatRunsScripts) {
  g_BindingRuns = 0;
  m_Mgr->RegisterBinding("Counting", CountingBinding);
  EXPECT_TRUE(m_Mgr->Exit());
  EXPECT_FALSE(m_Mgr->IsInitialised());
  EXPECT_EQ(m_Mgr->GetLuaState(), nullptr);
  EXPECT_FALSE(m_Mgr->Exit());

  EXPECT_TRUE(m_Mgr->Init());
  EXPECT_TRUE(m_Mgr->IsInitialised());
  ASSERT_NE(m_Mgr->GetLuaState(), nullptr);
  EXPECT_EQ(g_BindingRuns, 2);
  EXPECT_EQ(Text(Call("return LuaType(3) .. string.upper('a')")), "numberA");
}

TEST_F(ScriptWorld, GlobalConstantsAreSet) {
  m_Mgr->SetGlobalConstant("SOME_NUMBER", 2.5f);
  m_Mgr->SetGlobalConstant("SOME_TEXT", "text");
  EXPECT_EQ(Text(Call("return SOME_TEXT .. SOME_NUMBER")), "text2.5");
}
