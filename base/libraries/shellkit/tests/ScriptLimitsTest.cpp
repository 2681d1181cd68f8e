// Limits of the script state: a pattern, an endless loop or a growing script fails with a Lua
// error and a log line naming the script, and the game (the manager, the other scripts) goes on.
#include <string>

#include "ScriptFixture.h"
#include "kernel/Core.h"
#include "kernel/CoreNode.h"

using namespace scripttest;
using yarvo::services::EN_LOG_LEVEL_ERROR;

namespace {

struct st_Hostile {
  char const* name;
  char const* body;     // the body of Run(), a scheduled script's function
  char const* message;  // what the error line says
};

// Each stops the script that runs it; none may crash or hang the process.
st_Hostile const kHostile[] = {
    {"deep pattern", "string.find(string.rep('a', 200000), string.rep('a?', 200000))",
     "pattern too complex"},
    {"endless loop", "while true do end", "script ran over its budget"},
    {"backtracking pattern", "string.find(string.rep('a', 30), string.rep('a-', 30) .. 'b')",
     "pattern needs too many steps"},
    {"plain search",
     "string.find(string.rep('a', 4000000), string.rep('a', 200000) .. 'b', 1, true)",
     "pattern needs too many steps"},
    {"growing table",
     "local t = {} local i = 0 while true do i = i + 1 t[i] = string.rep('x', 1000) .. i end",
     "not enough memory"},
};

class ScriptLimits : public ScriptWorld {
 protected:
  void SetUp() override {
    ScriptWorld::SetUp();
    // Small enough that the growing script meets it at once; the tests run with it.
    m_Mgr->SetMemoryLimit(std::size_t(64) << 20);
  }
};

TEST_F(ScriptLimits, HostileScriptStopsWithAnErrorLineAndTheOthersGoOn) {
  for (st_Hostile const& row : kHostile) {
    SCOPED_TRACE(row.name);
    m_Log.Clear();
    Write("Scripts/Hostile.lua", std::string("function Run() ") + row.body + " end\n");
    Write("Scripts/Counter.lua",
          "count = 0\nfunction Run() while true do count = count + 1 Sleep(0.1) end end\n");
    m_Mgr->UnloadChunk("Hostile.lua");
    cl_LuaScript* counter =
        m_Mgr->StartScript("Counter.lua", "Run", nullptr, i_Script::EN_SCHEDULE_PHYSICSFRAME, "");
    cl_LuaScript* hostile =
        m_Mgr->StartScript("Hostile.lua", "Run", nullptr, i_Script::EN_SCHEDULE_PHYSICSFRAME, "");
    ASSERT_NE(counter, nullptr);
    ASSERT_NE(hostile, nullptr);
    yarvo::cl_SmartPointer<cl_LuaScript> held = hostile;
    m_Mgr->Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
    EXPECT_EQ(held->GetState(), i_Script::EN_SCRIPT_STOPPED);
    EXPECT_TRUE(held->GetError());
    EXPECT_TRUE(m_Log.Contains(EN_LOG_LEVEL_ERROR,
                               "error while running script : scripts/hostile.lua.hostile_Run"));
    EXPECT_TRUE(m_Log.Contains(EN_LOG_LEVEL_ERROR, row.message));
    // The other script goes on, and so does new script code.
    m_Mgr->Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
    EXPECT_EQ(Float(Call("return count")), 2.0f);
    EXPECT_EQ(Text(Call("return string.rep('ab', 3)")), "ababab");
    m_Mgr->FlushScripts();
  }
}

TEST_F(ScriptLimits, UnscheduledTextAndChunkCodeAreBoundedToo) {
  for (st_Hostile const& row : kHostile) {
    SCOPED_TRACE(row.name);
    m_Log.Clear();
    // A chunk's top-level code: the chunk does not load.
    Write("Scripts/Top.lua", std::string(row.body) + "\nfunction Run() end\n");
    EXPECT_EQ(m_Mgr->LoadChunk("Top.lua"), nullptr);
    EXPECT_TRUE(m_Log.Contains(EN_LOG_LEVEL_ERROR, "Compile error File scripts/top.lua"));
    // An unscheduled script and a text script.
    Write("Scripts/Once.lua", std::string("function Run() ") + row.body + " end\n");
    m_Mgr->UnloadChunk("Once.lua");
    yarvo::cl_SmartPointer<cl_LuaScript> once =
        m_Mgr->StartScript("Once.lua", "Run", nullptr, i_Script::EN_SCHEDULE_UNSCHEDULED, "");
    ASSERT_TRUE(once);
    EXPECT_TRUE(once->GetError());
    EXPECT_TRUE(m_Log.Contains(EN_LOG_LEVEL_ERROR, row.message));
    auto text = m_Mgr->StartStringScript(
        (std::string("function probe() ") + row.body + " end").c_str(), "probe", nullptr, nullptr);
    EXPECT_TRUE(text->GetError());
    EXPECT_TRUE(m_Log.Contains(EN_LOG_LEVEL_ERROR, row.message));
    EXPECT_EQ(Float(Call("return 1 + 1")), 2.0f);
  }
}

// The budget is per resume: a script that works a while in every resume is never stopped,
// though all its resumes together take several budgets.
TEST_F(ScriptLimits, BudgetCountsEachResumeAfresh) {
  m_Mgr->SetInstructionBudget(100000);
  Write("Scripts/Busy.lua",
        "done = 0\nfunction Run() for k = 1, 20 do for i = 1, 20000 do end done = done + 1 "
        "Sleep(0.1) end end\n");
  yarvo::cl_SmartPointer<cl_LuaScript> busy =
      m_Mgr->StartScript("Busy.lua", "Run", nullptr, i_Script::EN_SCHEDULE_PHYSICSFRAME, "");
  for (int k = 0; k < 20; ++k) m_Mgr->Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
  EXPECT_FALSE(busy->GetError());
  EXPECT_EQ(Float(Call("return done")), 20.0f);
  EXPECT_GT(m_Mgr->GetPeakInstructions(), 15000);
  EXPECT_LT(m_Mgr->GetPeakInstructions(), 100000);
}

TEST_F(ScriptLimits, MemoryLimitComesFromTheSettings) {
  yarvo::kernel::cl_Core* core = yarvo::kernel::cl_Core::GetInstance();
  // Only the section is ours: other tests of this process may have left a "\\Settings" node.
  yarvo::cl_SmartPointer<yarvo::kernel::cl_CoreNode> section =
      new yarvo::kernel::cl_CoreNode("SCRIPT");
  ASSERT_TRUE(core->RegisterNode(*section, "\\Settings\\SCRIPT"));
  section->SetValueInt("MemoryLimitMB", 48);
  EXPECT_EQ(Fresh()->GetMemoryLimit(), std::size_t(48) << 20);
  EXPECT_TRUE(core->UnregisterNode(*section));
  EXPECT_EQ(Fresh()->GetMemoryLimit(), cl_LuaScriptMgr::ms_DefaultMemoryLimit);
  EXPECT_GT(m_Mgr->GetMemoryUsed(), 0u);
}

}  // namespace
