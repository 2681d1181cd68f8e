// Scripts as coroutines: the four schedule types, running order, sleeping, waiting for
// messages, stopping, results, errors and the pool of Lua threads.
#include <cstring>
#include <functional>

#include "ScriptFixture.h"
#include "kernel/SerializeStream.h"

using namespace scripttest;
using yarvo::cl_SmartPointer;
using yarvo::kernel::cl_String;
using yarvo::services::EN_LOG_LEVEL_ERROR;

namespace {

constexpr auto kPhysics = i_Script::EN_SCHEDULE_PHYSICSFRAME;
constexpr auto kRender = i_Script::EN_SCHEDULE_RENDERFRAME;
constexpr auto kIdle = i_Script::EN_SCHEDULE_IDLE;
constexpr auto kScheduleNow = i_Script::EN_SCHEDULE_UNSCHEDULED;

char const* const kTasks = R"(
runs = ""
function Sleeper(seconds)
  Sleep(seconds)
  runs = runs .. "woke;"
end
function Looper()
  count = 0
  while true do
    count = count + 1
    Sleep(0.03)
  end
end
function Mark(tag)
  runs = runs .. tag .. ";"
  Sleep(1)
  runs = runs .. tag .. "'" .. ";"
end
function Waiter()
  WaitForMessage("go")
  return 0, "got it"
end
function Stopper()
  Stop()
  runs = runs .. "after stop;"
end
function Nothing()
end
function Result()
  return 0, "done"
end
function PlainOne()
  return 1, "not a sleep"
end
function Args(...)
  return 0, #{...}
end
function Fails()
  local t = nil
  return t.field
end
function Sum(a, b)
  return a + b
end
t_cfunction = LuaType
)";

}  // namespace

class Schedule : public ScriptWorld {
 protected:
  void SetUp() override {
    ScriptWorld::SetUp();
    Write("Scripts/Tasks/T.lua", kTasks);
    ASSERT_NE(m_Mgr->LoadChunk("Tasks/T.lua"), nullptr);
  }
  cl_SmartPointer<cl_LuaScript> Start(char const* function,
                                      i_Script::en_ScheduleType type = kPhysics) {
    return m_Mgr->StartScript("Tasks/T.lua", function, nullptr, type, "");
  }
  std::string Runs() { return Text(Call("return runs")); }
};

// Sleep 0.25 under frames of 0.1: 0.15 and 0.05 left, resumed in the third frame.
TEST_F(Schedule, SleepSpendsFrameTimeAndResumesWhenUsedUp) {
  cl_SmartPointer<cl_LuaScript> script =
      m_Mgr->StartScript("Tasks/T.lua", "Sleeper", nullptr, kPhysics, "f", 0.25);
  m_Mgr->Frame(kPhysics, 0.1f);
  EXPECT_EQ(script->GetState(), i_Script::EN_SCRIPT_SLEEPING);
  EXPECT_NEAR(script->GetSleep(), 0.15f, 1e-6);
  m_Mgr->Frame(kPhysics, 0.1f);
  EXPECT_NEAR(script->GetSleep(), 0.05f, 1e-6);
  EXPECT_EQ(Runs(), "");
  m_Mgr->Frame(kPhysics, 0.1f);
  EXPECT_EQ(script->GetState(), i_Script::EN_SCRIPT_STOPPED);
  EXPECT_EQ(Runs(), "woke;");
}

// Sleeps of 0.03 in a loop: one frame of 0.1 resumes the script three times.
TEST_F(Schedule, ShortSleepsResumeSeveralTimesInOneFrame) {
  auto script = Start("Looper");
  m_Mgr->Frame(kPhysics, 0.1f);
  float count = 0;
  EXPECT_TRUE(Call("return count").GetFloat(count));
  EXPECT_EQ(count, 4.0f);
  EXPECT_NEAR(script->GetSleep(), 0.02f, 1e-6);
}

TEST_F(Schedule, FramesRunOnlyTheirTypeInOrderIDOrder) {
  m_Mgr->StartScript("Tasks/T.lua", "Mark", nullptr, kRender, "s", "r");
  m_Mgr->StartScript("Tasks/T.lua", "Mark", nullptr, kPhysics, "s", "p1");
  m_Mgr->StartScript("Tasks/T.lua", "Mark", nullptr, kIdle, "s", "i");
  m_Mgr->StartScript("Tasks/T.lua", "Mark", nullptr, kPhysics, "s", "p2");
  m_Mgr->Frame(kPhysics, 0.6f);
  EXPECT_EQ(Runs(), "p1;p2;");
  m_Mgr->Frame(kIdle, 0.6f);
  m_Mgr->Frame(kRender, 0.6f);
  EXPECT_EQ(Runs(), "p1;p2;i;r;");
  m_Mgr->Frame(kPhysics, 0.6f);
  EXPECT_EQ(Runs(), "p1;p2;i;r;p1';p2';");
  // Finished scripts are detached by the next frame of any type.
  m_Mgr->Frame(kIdle, 0);
  EXPECT_EQ(m_Mgr->GetAllScripts().size(), 2u);
}

TEST_F(Schedule, AttachKeepsOrderIDsAscendingAndReportsTwins) {
  uint32_t ids[] = {5, 3, 4, 4};
  std::vector<cl_SmartPointer<cl_LuaScript>> made;
  for (uint32_t id : ids) {
    cl_SmartPointer<cl_LuaScript> script = new cl_LuaScript();
    script->SetScriptOrderID(id);
    m_Mgr->AttachScript(*script);
    made.push_back(script);
  }
  std::vector<cl_LuaScript*> order;
  for (auto const& s : m_Mgr->GetAllScripts()) order.push_back(s.Get());
  EXPECT_EQ(order, (std::vector<cl_LuaScript*>{made[1], made[2], made[3], made[0]}));
  EXPECT_TRUE(
      m_Log.Contains(EN_LOG_LEVEL_ERROR, "@network SCRIPT ERROR : Same order ID at attach. 4 4"));
  EXPECT_EQ(m_Mgr->GetNextOrderID(), 6u);
}

TEST_F(Schedule, WaitingScriptsWakeOnTheirMessageInTheirOwnFrame) {
  auto script = Start("Waiter", kRender);
  m_Mgr->Frame(kRender, 0.1f);
  EXPECT_EQ(script->GetState(), i_Script::EN_SCRIPT_WAITING);
  EXPECT_STREQ(script->GetWaitMessage(), "go");
  EXPECT_FALSE(script->SignalMessage("Go"));
  EXPECT_EQ(script->GetState(), i_Script::EN_SCRIPT_WAITING);
  EXPECT_TRUE(script->SignalMessage("go"));
  EXPECT_EQ(script->GetState(), i_Script::EN_SCRIPT_SIGNALED);
  m_Mgr->Frame(kPhysics, 0.1f);
  EXPECT_EQ(script->GetState(), i_Script::EN_SCRIPT_SIGNALED);
  m_Mgr->Frame(kRender, 0.1f);
  cl_ScriptValue result;
  ASSERT_TRUE(script->GetReturnValue(result));
  EXPECT_EQ(Text(result), "got it");
}

struct EndCase {
  char const* function;
  char const* result;  // text of the result, "-" for none
};

TEST_F(Schedule, ScriptsEndWithTheirResult) {
  EndCase const cases[] = {
      {"Nothing", "-"},
      {"Stopper", "0"},
      {"Result", "done"},
      // A plain 1 from the main function is no sleep request: the coroutine has ended.
      {"PlainOne", "not a sleep"},
  };
  for (EndCase const& c : cases) {
    auto script = Start(c.function);
    cl_ScriptValue result;
    EXPECT_FALSE(script->GetReturnValue(result)) << c.function;
    m_Mgr->Frame(kPhysics, 0.1f);
    ASSERT_EQ(script->GetState(), i_Script::EN_SCRIPT_STOPPED) << c.function;
    EXPECT_FALSE(script->GetError()) << c.function;
    ASSERT_TRUE(script->GetReturnValue(result));
    std::string text = result.GetType() == yarvo::services::EN_VT_EMPTY ? "-"
                       : result.GetType() == yarvo::services::EN_VT_FLOAT
                           ? std::to_string(static_cast<int>(Float(result)))
                           : Text(result);
    EXPECT_EQ(text, c.result) << c.function;
  }
  EXPECT_EQ(Runs(), "");
  EXPECT_EQ(m_Log.Count(EN_LOG_LEVEL_ERROR), 0);
}

// The one waiting for a script's stop is told once, however it stops: run to its end, failed,
// stopped by its own call or from outside. Another is refused while one waits; one that is gone
// or has let go is not told.
TEST_F(Schedule, AStopIsToldOnceToTheOneWaitingForIt) {
  static int told = 0;
  auto const tell = [](yarvo::cl_RootRef&) { ++told; };
  struct {
    char const* function;
    bool stopFromOutside;
  } const cases[] = {{"Nothing", false}, {"Fails", false}, {"Stopper", false}, {"Looper", true}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.function);
    told = 0;
    cl_SmartPointer<yarvo::cl_RootRef> waiting = new yarvo::kernel::cl_CoreNode("waiting");
    cl_SmartPointer<yarvo::cl_RootRef> other = new yarvo::kernel::cl_CoreNode("other");
    auto script = Start(c.function);
    ASSERT_TRUE(script->SetStopHook(tell, waiting));
    EXPECT_TRUE(script->SetStopHook(tell, waiting)) << "the same one again";
    EXPECT_FALSE(script->SetStopHook(tell, other));
    m_Mgr->Frame(kPhysics, 0.1f);
    if (c.stopFromOutside) {
      EXPECT_EQ(told, 0) << "still running";
      script->Stop();
    }
    EXPECT_EQ(script->GetState(), i_Script::EN_SCRIPT_STOPPED);
    EXPECT_EQ(told, 1);
    script->Stop();
    EXPECT_EQ(told, 1) << "told once";
  }
  told = 0;
  auto gone = Start("Looper");
  {
    cl_SmartPointer<yarvo::cl_RootRef> waiting = new yarvo::kernel::cl_CoreNode("waiting");
    ASSERT_TRUE(gone->SetStopHook(tell, waiting));
  }
  gone->Stop();
  auto letGo = Start("Looper");
  cl_SmartPointer<yarvo::cl_RootRef> waiting = new yarvo::kernel::cl_CoreNode("waiting");
  ASSERT_TRUE(letGo->SetStopHook(tell, waiting));
  letGo->ClearStopHook(waiting);
  letGo->Stop();
  EXPECT_EQ(told, 0);
}

TEST_F(Schedule, RunTimeErrorsStopTheScript) {
  auto script = Start("Fails");
  m_Mgr->Frame(kPhysics, 0.1f);
  EXPECT_EQ(script->GetState(), i_Script::EN_SCRIPT_STOPPED);
  EXPECT_TRUE(script->GetError());
  EXPECT_TRUE(m_Log.Contains(
      EN_LOG_LEVEL_ERROR,
      "@Script cl_LuaScript : error while running script : scripts/tasks/t.lua.t_Fails : "));
  // A missing function is reported when started and fails on its first run.
  auto missing = Start("Missing");
  EXPECT_TRUE(m_Log.Contains(EN_LOG_LEVEL_ERROR,
                             "cl_LuaScriptMgr : Called script function not found t_Missing"));
  m_Mgr->Frame(kPhysics, 0.1f);
  EXPECT_TRUE(missing->GetError());
  // A C function cannot be a script's main function.
  auto cfunction = Start("cfunction");
  m_Mgr->Frame(kPhysics, 0.1f);
  EXPECT_TRUE(cfunction->GetError());
}

TEST_F(Schedule, UnscheduledScriptsRunAtOnce) {
  cl_SmartPointer<cl_LuaScript> script =
      m_Mgr->StartScript("Tasks/T.lua", "Sum", nullptr, kScheduleNow, "ii", 2, 3);
  ASSERT_TRUE(script);
  EXPECT_EQ(script->GetState(), i_Script::EN_SCRIPT_STOPPED);
  cl_ScriptValue result;
  ASSERT_TRUE(script->GetReturnValue(result));
  EXPECT_EQ(Float(result), 5.0f);
  std::vector<cl_ScriptValue> arguments{cl_ScriptValue(int32_t(4)), cl_ScriptValue(0.5),
                                        cl_ScriptValue(true)};
  script = m_Mgr->StartScript("Tasks/T.lua", "Sum", nullptr, kScheduleNow, arguments);
  ASSERT_TRUE(script->GetReturnValue(result));
  EXPECT_EQ(Float(result), 4.5f);
  // A flag is an argument of its own: the values after it keep their places.
  std::vector<cl_ScriptValue> flagged{cl_ScriptValue(true), cl_ScriptValue(int32_t(7))};
  script = m_Mgr->StartScript("Tasks/T.lua", "Args", nullptr, kPhysics, flagged);
  EXPECT_EQ(script->GetArgNum(), 2);
}

// "isxo" with an int, a string and a null object pushes two values.
TEST_F(Schedule, FormatArgumentsSkipUnknownLettersAndNullObjects) {
  cl_SmartPointer<cl_LuaScript> script =
      m_Mgr->StartScript("Tasks/T.lua", "Args", nullptr, kPhysics, "isxo", 7, "text",
                         static_cast<yarvo::cl_RootRef*>(nullptr));
  EXPECT_EQ(script->GetArgNum(), 2);
  m_Mgr->Frame(kPhysics, 0.1f);
  cl_ScriptValue result;
  ASSERT_TRUE(script->GetReturnValue(result));
  EXPECT_EQ(Float(result), 2.0f);
}

TEST_F(Schedule, InterruptRunsAFunctionAndStopsTheScript) {
  Call("function scripts_interruptedOnEnd() runs = 'interrupted' end");
  cl_SmartPointer<cl_LuaScript> script =
      m_Mgr->StartScript("Tasks/T.lua", "Mark", nullptr, kPhysics, "s", "m");
  m_Mgr->Frame(kPhysics, 0.1f);
  script->SetVersion(nullptr);
  EXPECT_TRUE(m_Mgr->Interrupt(*script, "scripts_interruptedOnEnd"));
  EXPECT_EQ(script->GetState(), i_Script::EN_SCRIPT_STOPPED);
  EXPECT_EQ(Runs(), "interrupted");
  EXPECT_EQ(m_Log.Count(EN_LOG_LEVEL_ERROR), 0);
  EXPECT_FALSE(m_Mgr->Interrupt(*script, "again"));
}

TEST_F(Schedule, IdleThreadsArePooledResetAndReused) {
  for (int i = 0; i < 40; ++i) Start("Nothing");
  m_Mgr->Frame(kPhysics, 0.1f);
  m_Mgr->Frame(kPhysics, 0.1f);
  EXPECT_TRUE(m_Mgr->GetAllScripts().empty());
  EXPECT_EQ(m_Mgr->GetPooledThreadCount(), cl_LuaScriptMgr::ms_MaxPooledThreads);
  // A pooled thread that ran a failing script starts the next one cleanly.
  auto failing = Start("Fails");
  m_Mgr->Frame(kPhysics, 0.1f);
  failing = nullptr;
  m_Mgr->Frame(kPhysics, 0.1f);
  auto next = Start("Result");
  EXPECT_EQ(m_Mgr->GetPooledThreadCount(), cl_LuaScriptMgr::ms_MaxPooledThreads - 1);
  m_Mgr->Frame(kPhysics, 0.1f);
  cl_ScriptValue result;
  ASSERT_TRUE(next->GetReturnValue(result));
  EXPECT_EQ(Text(result), "done");
  // Flushing gives the pool up.
  m_Mgr->FlushScripts();
  EXPECT_EQ(m_Mgr->GetPooledThreadCount(), 0u);
}

// Among many running scripts, a burst that ends keeps its threads for the next burst instead of
// leaving all but the floor's to the collector; alone, the pool falls back to the floor.
TEST_F(Schedule, ThePoolKeepsAsManyIdleThreadsAsAreInUse) {
  std::vector<cl_SmartPointer<cl_LuaScript>> running;
  for (int i = 0; i < 100; ++i) running.push_back(Start("Looper"));
  for (int i = 0; i < 60; ++i) Start("Nothing");
  m_Mgr->Frame(kPhysics, 0.1f);
  m_Mgr->Frame(kPhysics, 0.1f);
  EXPECT_EQ(m_Mgr->GetAllScripts().size(), 100u);
  EXPECT_EQ(m_Mgr->GetPooledThreadCount(), 60u);
  for (int i = 0; i < 60; ++i) Start("Nothing");
  EXPECT_EQ(m_Mgr->GetPooledThreadCount(), 0u);
  m_Mgr->Frame(kPhysics, 0.1f);
  m_Mgr->Frame(kPhysics, 0.1f);
  EXPECT_EQ(m_Mgr->GetPooledThreadCount(), 60u);
  // The loopers stopped: their threads return while fewer and fewer are in use.
  for (auto& script : running) script->Stop();
  running.clear();
  m_Mgr->Frame(kPhysics, 0.1f);
  m_Mgr->Frame(kPhysics, 0.1f);
  EXPECT_TRUE(m_Mgr->GetAllScripts().empty());
  EXPECT_LE(m_Mgr->GetPooledThreadCount(), 100u);
  EXPECT_GE(m_Mgr->GetPooledThreadCount(), cl_LuaScriptMgr::ms_MaxPooledThreads);
  EXPECT_EQ(m_Log.Count(EN_LOG_LEVEL_ERROR), 0);
}

// The owners of threads are kept by slot: a script's end frees its slot for the next start, and
// when the state closes exactly the scripts still holding a thread are told (a slot left to an
// ended script would be written after that script is gone).
TEST_F(Schedule, TheStatesCloseTellsTheScriptsStillHoldingAThread) {
  std::vector<cl_SmartPointer<cl_LuaScript>> running;
  for (int i = 0; i < 12; ++i) running.push_back(Start("Looper"));
  EXPECT_EQ(m_Mgr->GetThreadOwnerCount(), 12u);
  // Every third ends and is let go; as many start again in their slots, and more besides.
  for (std::size_t i = 0; i < running.size(); i += 3) running[i]->Stop();
  m_Mgr->Frame(kPhysics, 0.1f);
  for (std::size_t i = 0; i < running.size(); i += 3) running[i] = nullptr;
  EXPECT_EQ(m_Mgr->GetThreadOwnerCount(), 8u);
  for (std::size_t i = 0; i < running.size(); i += 3) running[i] = Start("Looper");
  running.push_back(Start("Looper"));
  EXPECT_EQ(m_Mgr->GetThreadOwnerCount(), 13u);
  // A script given a thread anew keeps one slot.
  m_Mgr->CreateScriptThreadState(*running[1]);
  EXPECT_EQ(m_Mgr->GetThreadOwnerCount(), 13u);
  // One let go while it still runs keeps its thread through the list until it ends.
  running[2]->Stop();
  running[2] = nullptr;
  m_Mgr->Frame(kPhysics, 0.1f);
  EXPECT_EQ(m_Mgr->GetThreadOwnerCount(), 12u);
  EXPECT_TRUE(m_Mgr->Exit());
  EXPECT_EQ(m_Mgr->GetThreadOwnerCount(), 0u);
  for (auto const& script : running) {
    if (!script) continue;
    EXPECT_EQ(script->GetLuaState(), nullptr);
    EXPECT_FALSE(script->IsOwnState());
    EXPECT_EQ(script->GetManager(), nullptr);
  }
  running.clear();
  EXPECT_TRUE(m_Mgr->Init());
}

TEST_F(Schedule, FlushKeepsChunksStillInUse) {
  auto script = Start("Mark");
  Write("Scripts/Unused.lua", "function U() end\n");
  ASSERT_NE(m_Mgr->LoadChunk("Unused.lua"), nullptr);
  m_Mgr->FlushScripts();
  EXPECT_EQ(script->GetState(), i_Script::EN_SCRIPT_STOPPED);
  EXPECT_TRUE(m_Mgr->GetAllScripts().empty());
  EXPECT_NE(m_Mgr->GetScriptVersion("scripts/tasks/t.lua"), nullptr);
  EXPECT_EQ(m_Mgr->GetScriptVersion("scripts/unused.lua"), nullptr);
}

// The world's end detaches its simulation scripts without stopping them; other types stay.
TEST_F(Schedule, StopRunningScriptsDetachesOnlyItsTypeWithoutStoppingThem) {
  cl_SmartPointer<cl_LuaScript> first =
      m_Mgr->StartScript("Tasks/T.lua", "Mark", nullptr, kPhysics, "s", "a");
  cl_SmartPointer<cl_LuaScript> render =
      m_Mgr->StartScript("Tasks/T.lua", "Mark", nullptr, kRender, "s", "r");
  cl_SmartPointer<cl_LuaScript> second =
      m_Mgr->StartScript("Tasks/T.lua", "Mark", nullptr, kPhysics, "s", "b");
  m_Mgr->Frame(kPhysics, 0.1f);
  m_Mgr->StopRunningScripts(kPhysics);
  ASSERT_EQ(m_Mgr->GetAllScripts().size(), 1u);
  EXPECT_EQ(m_Mgr->GetAllScripts().front().Get(), render.Get());
  EXPECT_EQ(first->GetState(), i_Script::EN_SCRIPT_SLEEPING);
  EXPECT_EQ(second->GetState(), i_Script::EN_SCRIPT_SLEEPING);
  // Detached scripts are no longer resumed; the other type still is.
  m_Mgr->Frame(kPhysics, 5.0f);
  m_Mgr->Frame(kRender, 0.1f);
  EXPECT_EQ(Runs(), "a;b;r;");
  EXPECT_EQ(first->GetState(), i_Script::EN_SCRIPT_SLEEPING);
}

// Only listed scripts of the type that have stopped are collected here.
TEST_F(Schedule, CollectRunningScriptsTakesStoppedScriptsOfItsType) {
  cl_SmartPointer<cl_LuaScript> sleeping =
      m_Mgr->StartScript("Tasks/T.lua", "Mark", nullptr, kPhysics, "s", "s");
  cl_SmartPointer<cl_LuaScript> stopped =
      m_Mgr->StartScript("Tasks/T.lua", "Mark", nullptr, kPhysics, "s", "t");
  cl_SmartPointer<cl_LuaScript> render =
      m_Mgr->StartScript("Tasks/T.lua", "Mark", nullptr, kRender, "s", "r");
  m_Mgr->Frame(kPhysics, 0.1f);
  // Stopped scripts stay listed until the next frame.
  stopped->Stop();
  render->Stop();
  cl_SmartPointer<cl_LuaScript> helper =
      m_Mgr->CreateScript("Tasks/T.lua");  // stopped, simulation frame
  ASSERT_EQ(m_Mgr->GetAllScripts().size(), 4u);
  // The stream's StoreObject answers false for an object it has collected already.
  struct : yarvo::kernel::cl_SerializeStream {
    using cl_SerializeStream::StoreObject;
  } stream;
  m_Mgr->CollectRunningScripts(stream, kPhysics);
  EXPECT_FALSE(stream.StoreObject(*stopped));
  EXPECT_FALSE(stream.StoreObject(*helper));
  EXPECT_TRUE(stream.StoreObject(*sleeping));
  EXPECT_TRUE(stream.StoreObject(*render));
}

// A kept script takes one call after another on its own thread, whatever the last use of that
// thread left behind: a failed call, a coroutine asleep, a coroutine that failed.
TEST_F(Schedule, KeptScriptTakesACallAfterAnyEarlierUse) {
  Write("Scripts/Tasks/Kept.lua",
        "function Count() calls = (calls or 0) + 1 return calls end\n"
        "function Broken() local t = nil return t.x end\n"
        "function Nap() Sleep(1) end\n");
  struct Case {
    char const* name;
    char const* before;  // a function run on the script's thread first
    i_Script::en_ScheduleType type;
  };
  Case const cases[] = {
      {"after a failed call", "Broken", kScheduleNow},
      {"after a coroutine asleep", "Nap", kPhysics},
      {"after a coroutine that failed", "Broken", kPhysics},
  };
  for (Case const& c : cases) {
    cl_SmartPointer<cl_LuaScript> script =
        m_Mgr->StartScript("Tasks/Kept.lua", c.before, nullptr, c.type, "");
    ASSERT_TRUE(script) << c.name;
    if (c.type != kScheduleNow) m_Mgr->Frame(c.type, 0.1f);
    EXPECT_EQ(script->GetState(), c.before == std::string("Nap") ? i_Script::EN_SCRIPT_SLEEPING
                                                                 : i_Script::EN_SCRIPT_STOPPED)
        << c.name;
    Call("calls = 0");
    for (float expected : {1.0f, 2.0f}) {
      script->SetError(false);
      ASSERT_TRUE(m_Mgr->RunScript(script, "Count", nullptr));
      EXPECT_FALSE(script->GetError()) << c.name;
      EXPECT_EQ(script->GetState(), i_Script::EN_SCRIPT_STOPPED) << c.name;
      EXPECT_EQ(Float(script->GetResult()), expected) << c.name;
    }
  }
  // A kept script from CreateScript, calling functions of its file in turn.
  cl_SmartPointer<cl_LuaScript> kept = m_Mgr->CreateScript("Tasks/Kept.lua");
  Call("calls = 0");
  m_Mgr->RunScript(kept, "Count", nullptr);
  m_Mgr->RunScript(kept, "Broken", nullptr);
  EXPECT_TRUE(kept->GetError());
  m_Mgr->RunScript(kept, "Count", nullptr);
  EXPECT_EQ(Float(kept->GetResult()), 2.0f);
  EXPECT_STREQ(kept->GetFunction(), "kept_Count");
}

// "this" and "this_type" are set for every run: the object and its script type, or 0 and 0,
// whatever a script assigned to them before.
TEST_F(Schedule, EveryRunSeesItsOwnThis) {
  Write("Scripts/Tasks/This.lua",
        "function Type() return this_type end\n"
        "function Zero() return this == 0 and this_type == 0 end\n"
        "function Spoil() this = 5 this_type = 'spoilt' end\n"
        "function SpoilThis() this = 5 end\n"
        "function SpoilType() this_type = 'spoilt' end\n"
        "function Kept() return this ~= 5 and this_type == 'cl_CoreNode' end\n");
  yarvo::cl_SmartPointer<yarvo::kernel::cl_CoreNode> node = new yarvo::kernel::cl_CoreNode("Mill");
  auto Run = [&](char const* function, yarvo::cl_RootRef* object) {
    cl_SmartPointer<cl_LuaScript> script =
        m_Mgr->StartScript("Tasks/This.lua", function, object, kScheduleNow, "");
    return script ? script->GetResult() : cl_ScriptValue();
  };
  EXPECT_EQ(Text(Run("Type", node)), "cl_CoreNode");
  bool zero = false;
  EXPECT_TRUE(Run("Zero", nullptr).GetBool(zero));
  EXPECT_TRUE(zero);
  Run("Spoil", nullptr);
  zero = false;
  EXPECT_TRUE(Run("Zero", nullptr).GetBool(zero));
  EXPECT_TRUE(zero);
  cl_SmartPointer<cl_LuaScript> kept = m_Mgr->CreateScript("Tasks/This.lua");
  m_Mgr->RunScript(kept, "Spoil", node);
  m_Mgr->RunScript(kept, "Zero", nullptr);
  zero = false;
  EXPECT_TRUE(kept->GetResult().GetBool(zero));
  EXPECT_TRUE(zero);
  m_Mgr->RunScript(kept, "Type", node);
  EXPECT_EQ(Text(kept->GetResult()), "cl_CoreNode");
  // One object run after run, one of its globals spoilt in between.
  for (char const* spoil : {"SpoilThis", "SpoilType"}) {
    m_Mgr->RunScript(kept, spoil, node);
    m_Mgr->RunScript(kept, "Kept", node);
    bool held = false;
    EXPECT_TRUE(kept->GetResult().GetBool(held)) << spoil;
    EXPECT_TRUE(held) << spoil;
  }
}

// Every call looks its function up as it is now: a script may have redefined it, and more
// functions than the manager keeps names for are called in turn.
TEST_F(Schedule, CallsFindTheFunctionAsItIsNow) {
  std::string source = "function Redefine() many_F3 = function() return 33 end end\n";
  for (int i = 0; i < 12; ++i)
    source += "function F" + std::to_string(i) + "() return " + std::to_string(i) + " end\n";
  Write("Scripts/Tasks/Many.lua", source);
  cl_SmartPointer<cl_LuaScript> kept = m_Mgr->CreateScript("Tasks/Many.lua");
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 12; ++i) {
      std::string const name = "F" + std::to_string(i);
      m_Mgr->RunScript(kept, name.c_str(), nullptr);
      EXPECT_EQ(Float(kept->GetResult()), float(i)) << name;
      cl_SmartPointer<cl_LuaScript> started =
          m_Mgr->StartScript("Tasks/Many.lua", name.c_str(), nullptr, kScheduleNow, "");
      ASSERT_TRUE(started);
      EXPECT_EQ(Float(started->GetResult()), float(i)) << name;
    }
  }
  // A script called with one function again and again keeps that name's reference: the
  // function redefined by another script in between is the one it calls.
  cl_SmartPointer<cl_LuaScript> other = m_Mgr->CreateScript("Tasks/Many.lua");
  m_Mgr->RunScript(kept, "F3", nullptr);
  m_Mgr->RunScript(kept, "F3", nullptr);
  m_Mgr->RunScript(other, "Redefine", nullptr);
  m_Mgr->RunScript(kept, "F3", nullptr);
  EXPECT_EQ(Float(kept->GetResult()), 33.0f);
  m_Mgr->RunScript(kept, "Redefine", nullptr);
  m_Mgr->RunScript(kept, "F3", nullptr);
  EXPECT_EQ(Float(kept->GetResult()), 33.0f);
  cl_SmartPointer<cl_LuaScript> started =
      m_Mgr->StartScript("Tasks/Many.lua", "F3", nullptr, kScheduleNow, "");
  EXPECT_EQ(Float(started->GetResult()), 33.0f);
}

namespace {

// A node whose custom command lets the manager drop the running script from its list, and
// may keep the script itself.
class cl_DropNode : public yarvo::kernel::cl_CoreNode {
 public:
  int ProcessCustomCommand(unsigned int, void*) override {
    if (m_Keep) m_spKept = m_pMgr->GetRunningLuaScript();
    if (m_ByFrame)
      m_pMgr->Frame(kIdle, 0);
    else
      m_pMgr->StopRunningScripts(kScheduleNow);
    return 0;
  }
  cl_LuaScriptMgr* m_pMgr = nullptr;
  bool m_ByFrame = false;
  bool m_Keep = false;
  cl_SmartPointer<cl_LuaScript> m_spKept;
};

}  // namespace

// A script that the list lets go while it runs finishes its run; its start gives it back only
// while something else holds it.
TEST_F(Schedule, ScriptDetachedWhileStartingLivesToTheEndOfItsRun) {
  Write("Scripts/Tasks/Drop.lua", "function Go() Drop() return 42 end\n");
  m_Mgr->BindCustomScriptCommand("Drop", 5, nullptr);
  struct Case {
    char const* name;
    bool byFrame;
    bool keep;
  };
  Case const cases[] = {
      {"a frame inside the run", true, false},
      {"stopping the unscheduled scripts", false, false},
      {"kept by another holder", true, true},
  };
  for (Case const& c : cases) {
    cl_SmartPointer<cl_DropNode> node = new cl_DropNode();
    node->m_pMgr = m_Mgr;
    node->m_ByFrame = c.byFrame;
    node->m_Keep = c.keep;
    cl_LuaScript* started = m_Mgr->StartScript("Tasks/Drop.lua", "Go", node, kScheduleNow, "");
    EXPECT_TRUE(m_Mgr->GetAllScripts().empty()) << c.name;
    EXPECT_EQ(started != nullptr, c.keep) << c.name;
    if (!c.keep) continue;
    EXPECT_EQ(started, node->m_spKept.Get()) << c.name;
    EXPECT_EQ(Float(started->GetResult()), 42.0f) << c.name;
    EXPECT_EQ(started->GetRefCnt(), 1) << c.name;
  }
}

namespace {

char const* const kWalkers = R"(
runs = ""
function Nap(tag, s, n)
  for i = 1, n do
    Sleep(s)
    runs = runs .. tag .. ";"
  end
end
function Acting(tag, s)
  while true do
    Sleep(s)
    runs = runs .. tag .. "!;"
    Act()
  end
end
)";

// Lists scripts of the same order ID as `twin` until the places between its neighbours run out.
void AttachTwins(cl_LuaScriptMgr& mgr, cl_LuaScript const& twin) {
  for (int i = 0; i < 40; ++i) {
    cl_SmartPointer<cl_LuaScript> script = new cl_LuaScript();
    script->SetScriptOrderID(twin.GetScriptOrderID());
    mgr.AttachScript(*script);
  }
}

// The node of the acting scripts: each wake starts a script, stops one, signals the waiting
// ones, runs a frame inside the frame, or lists twins of itself, by turns.
class cl_ActingNode : public yarvo::kernel::cl_CoreNode {
 public:
  int ProcessCustomCommand(unsigned int, void*) override {
    int const act = m_Acts++ % 5;
    if (act == 0) {
      std::string const tag = "s" + std::to_string(m_Acts);
      m_pMgr->StartScript("Tasks/W.lua", "Nap", nullptr, kPhysics, "sfi", tag.c_str(), 0.15, 3);
    } else if (act == 1) {
      int index = 0;
      for (auto const& entry : m_pMgr->GetAllScripts())
        if (entry && !entry->GetThis() && index++ == m_Acts % 7) {
          entry->Stop();
          break;
        }
    } else if (act == 2) {
      for (auto const& entry : m_pMgr->GetAllScripts())
        if (entry) entry->SignalMessage("go");
    } else if (act == 3) {
      AttachTwins(*m_pMgr, *m_pMgr->GetRunningLuaScript());
    } else {
      // Of the other type: a frame of its own type would resume the script that runs now.
      bool const physics = m_pMgr->GetRunningLuaScript()->GetScheduleType() == kPhysics;
      m_pMgr->Frame(physics ? kIdle : kPhysics, physics ? 0.1f : 0.05f);
    }
    return 0;
  }
  cl_LuaScriptMgr* m_pMgr = nullptr;
  int m_Acts = 0;
};

// Frames of one length (a long stretch of them too), of other lengths and types, starts, stops,
// waits and signals, taking scripts out of the list and back in by their order IDs, from outside
// the frames and from inside the scripts' runs: what every step leaves, the scripts in list order
// with their states and sleeps to the bit and what the scripts wrote.
std::vector<std::string> PlayWalks(cl_LuaScriptMgr& mgr, bool keepSleepers,
                                   std::function<std::string()> const& runs) {
  mgr.KeepSleepersInTheWalk(keepSleepers);
  cl_SmartPointer<cl_ActingNode> node = new cl_ActingNode();
  node->m_pMgr = &mgr;
  std::vector<cl_SmartPointer<cl_LuaScript>> held;
  float const sleeps[] = {0.1f, 0.3f, 0.25f, 1.7f, 0.05f, 3.0f, 0.7f, 0.45f};
  for (int i = 0; i < 16; ++i) {
    std::string const tag = "n" + std::to_string(i);
    held.push_back(mgr.StartScript("Tasks/W.lua", "Nap", nullptr, i % 5 == 4 ? kIdle : kPhysics,
                                   "sfi", tag.c_str(), double(sleeps[i % 8]), 6 + i % 5));
  }
  held.push_back(mgr.StartScript("Tasks/W.lua", "Acting", node, kPhysics, "sf", "a", 0.35));
  held.push_back(mgr.StartScript("Tasks/W.lua", "Acting", node, kPhysics, "sf", "b", 0.6));
  held.push_back(mgr.StartScript("Tasks/W.lua", "Acting", node, kIdle, "sf", "c", 0.4));
  // Sleeps of more frames than the schedules have buckets: they wait there for laps (their
  // object keeps the stops off them).
  cl_SmartPointer<yarvo::kernel::cl_CoreNode> const sleepy = new yarvo::kernel::cl_CoreNode();
  held.push_back(mgr.StartScript("Tasks/W.lua", "Nap", sleepy, kRender, "sfi", "l1", 450.0, 3));
  held.push_back(mgr.StartScript("Tasks/W.lua", "Nap", sleepy, kRender, "sfi", "l2", 900.0, 2));
  std::vector<std::string> trace;
  unsigned random = 12345;
  auto next = [&random](unsigned range) {
    random = random * 1103515245u + 12345u;
    return (random >> 16) % range;
  };
  for (int step = 0; step < 400; ++step) {
    unsigned const what = next(21);
    auto const& listed = mgr.GetAllScripts();
    cl_LuaScript* picked = nullptr;
    if (!listed.empty()) {
      unsigned index = next(static_cast<unsigned>(listed.size()));
      for (auto const& entry : listed)
        if (index-- == 0) picked = entry.Get();
    }
    if (what < 10) {
      mgr.Frame(kPhysics, 0.1f);
    } else if (what == 10) {
      mgr.Frame(kPhysics, next(2) ? 0.05f : 0.0f);
    } else if (what == 11) {
      mgr.Frame(next(2) ? kIdle : kRender, 0.1f);
    } else if (what == 12 && picked && !picked->GetThis()) {
      picked->Stop();
    } else if (what == 13 && picked && !picked->GetThis()) {
      picked->WaitForMessage("go");
    } else if (what == 14) {
      for (auto const& entry : listed)
        if (entry) entry->SignalMessage("go");
    } else if (what == 15 && picked) {
      picked->SetSleep(picked->GetSleep() * 0.5f);
    } else if (what == 16) {
      // Out of the list and back in their places: attached by order ID.
      std::vector<cl_SmartPointer<cl_LuaScript>> idle;
      for (auto const& entry : listed)
        if (entry && entry->GetScheduleType() == kIdle) idle.push_back(entry.Get());
      mgr.StopRunningScripts(kIdle);
      for (auto& script : idle) mgr.AttachScript(*script);
    } else if (what == 17 && picked) {
      AttachTwins(mgr, *picked);
    } else if (what == 18) {
      // A long stretch of frames: the long sleepers come round in their buckets.
      for (int frame = 0; frame < 700; ++frame) mgr.Frame(kRender, 0.1f);
    } else if (what > 18) {
      std::string const tag = "m" + std::to_string(step);
      held.push_back(mgr.StartScript("Tasks/W.lua", "Nap", nullptr, kPhysics, "sfi", tag.c_str(),
                                     double(sleeps[step % 8]), 5));
    }
    std::string line = std::to_string(step) + ":";
    for (auto const& entry : mgr.GetAllScripts()) {
      if (!entry) continue;
      float const sleep = entry->GetSleep();
      uint32_t bits = 0;
      std::memcpy(&bits, &sleep, sizeof bits);
      line += " " + std::to_string(entry->GetScriptOrderID()) + "/" +
              std::to_string(entry->GetState()) + "/" + std::to_string(bits);
    }
    trace.push_back(line + " | " + runs());
  }
  return trace;
}

}  // namespace

// The walk that visits only what has work in a frame leaves, step by step, what the walk that
// visits every sleeping script in every frame leaves.
TEST_F(Schedule, ParkedSleepersLeaveWhatTheWholeWalkLeaves) {
  Write("Scripts/Tasks/W.lua", kWalkers);
  m_Mgr->BindCustomScriptCommand("Act", 1, nullptr);
  ASSERT_NE(m_Mgr->LoadChunk("Tasks/W.lua"), nullptr);
  auto runs = [this] { return Runs(); };
  std::vector<std::string> const whole = PlayWalks(*m_Mgr, true, runs);
  Fresh();
  m_Mgr->BindCustomScriptCommand("Act", 1, nullptr);
  ASSERT_NE(m_Mgr->LoadChunk("Tasks/W.lua"), nullptr);
  std::vector<std::string> const parked = PlayWalks(*m_Mgr, false, runs);
  ASSERT_EQ(whole.size(), parked.size());
  for (std::size_t i = 0; i < whole.size(); ++i) ASSERT_EQ(parked[i], whole[i]);
  EXPECT_GT(whole.back().size(), 1200u);
  // The long sleepers woke, one after more than two laps of the buckets.
  for (char const* woke : {"l1;", "l2;"})
    EXPECT_NE(whole.back().find(woke), std::string::npos) << woke;
}
