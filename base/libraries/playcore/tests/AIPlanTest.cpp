// AI plans: the choice among candidates (forced by negative weights, else one weighted draw from
// the world, scaled by the strategy), serving a decision's record, and plans written in Lua.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "kernel/SerializeStream.h"
#include "kernel/SmartPointer.h"
#include "os/ByteOrder.h"
#include "playcore/AIPlan.h"
#include "playcore/AIPlanExecute.h"
#include "playcore/AIScriptPlan.h"
#include "playcore/AIStrategy.h"
#include "playcore/AIWeightedRandom.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/ScriptRunContext.h"
#include "playcore/SimWorld.h"
#include "services/FileSystem.h"
#include "services/Log.h"
#include "services/MemStream.h"
#include "services/Random.h"
#include "services/SyncLogger.h"
#include "shellkit/LuaScriptMgr.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace {

using namespace yarvo::playcore;
using yarvo::cl_SmartPointer;
using yarvo::services::cl_SyncLogger;

// A plan of fixed weight that counts what is asked of it.
class cl_StubPlan : public cl_AIPlan {
 public:
  cl_StubPlan(char const* name, float weight, int character = 0) : m_Weight(weight) {
    InitValues(name, "", 0, -1, character);
  }
  float GetWeight(cl_AIPlanExecute&) override {
    ++m_Weighed;
    return m_Weight;
  }
  bool Execute(cl_AIPlanExecute&) override {
    ++m_Executed;
    return m_Works;
  }
  bool IsRunning(cl_AIPlanExecute&) override { return m_RunningFor > 0 && m_RunningFor--; }
  void Init() override { ++m_Inits; }

  float m_Weight;
  bool m_Works = true;
  int m_RunningFor = 0;  // how many more times it answers that it is still running
  int m_Inits = 0;
  int m_Weighed = 0;
  int m_Executed = 0;
};

class AIPlans : public ::testing::Test {
 protected:
  void SetUp() override {
    m_spWorld->SetRenderable(false);
    ASSERT_TRUE(m_spWorld->Init());
    m_spWorld->SetRandomSeed(31);
    cl_SyncLogger::SetGlobalActive(true);
    cl_SyncLogger::GetInstance()->Reset();
    cl_SyncLogger::GetInstance()->SetActive(true);
  }
  void TearDown() override {
    cl_SyncLogger::GetInstance()->SetActive(false);
    cl_SyncLogger::GetInstance()->Reset();
    cl_SyncLogger::SetGlobalActive(false);
    m_spWorld->Exit();
  }

  std::vector<cl_SmartPointer<cl_StubPlan>> Plans(std::vector<float> const& weights,
                                                  int character = 0) {
    std::vector<cl_SmartPointer<cl_StubPlan>> plans;
    for (float weight : weights) {
      std::string const name = "p" + std::to_string(plans.size());
      plans.push_back(new cl_StubPlan(name.c_str(), weight, character));
    }
    return plans;
  }
  static std::vector<cl_AIPlan*> Raw(std::vector<cl_SmartPointer<cl_StubPlan>> const& plans) {
    std::vector<cl_AIPlan*> raw;
    for (auto const& plan : plans) raw.push_back(plan.Get());
    return raw;
  }

  cl_SmartPointer<cl_SimWorld> m_spWorld = new cl_SimWorld();
  cl_SmartPointer<cl_AIPlanExecute> m_spRecord = new cl_AIPlanExecute();
};

// A strategy whose current table holds these free weights, as a savegame brings it.
cl_SmartPointer<cl_AIStrategy> Strategy(std::vector<float> const& weights) {
  std::vector<uint8_t> bytes;
  yarvo::platform::os::AppendLE(bytes, weights.size(), 4);
  yarvo::platform::os::AppendLE(bytes, weights.size(), 4);
  for (float weight : weights) {
    yarvo::platform::os::AppendLE(bytes, 0, 4);
    yarvo::platform::os::AppendLE(bytes, std::bit_cast<uint32_t>(weight), 4);
  }
  bytes.insert(bytes.end(), bytes.begin(), bytes.end());  // main, then current
  cl_SmartPointer<cl_AIStrategy> strategy = new cl_AIStrategy();
  yarvo::kernel::cl_SerializeStream stream;
  yarvo::services::cl_MemStream memory(bytes.data(), static_cast<int>(bytes.size()), false);
  stream.SetStream(&memory);
  EXPECT_TRUE(strategy->Load(stream));
  stream.SetStream(nullptr);
  return strategy;
}

TEST_F(AIPlans, ChoosingAmongCandidates) {
  cl_SmartPointer<cl_AIStrategy> const strategy = Strategy({0.1f, 0.5f, 0.2f, 0.2f});
  struct Case {
    char const* name;
    std::vector<float> weights;
    int character;
    bool scaled;  // by the strategy
    bool world;
    int chosen;   // index, -1 for none
    float total;  // of the one draw; 0: no draw
  };
  Case const cases[] = {
      {"the most negative weight forces its plan", {3, -1, -5}, 0, false, true, 2, 0},
      {"among equal negative weights the first", {-2, -2}, 0, false, true, 0, 0},
      {"a forced plan wins over positive ones", {5, -0.5f, 7}, 0, true, true, 1, 0},
      {"nothing weighs", {0, 0, 0}, 0, false, true, -1, 0},
      {"one plan scaled by its strategy weight", {4}, 1, true, true, 0, 2.0f},
      {"unscaled without a strategy", {4}, 1, false, true, 0, 4.0f},
      {"a character outside the strategy table drops out", {4, 3}, 7, true, true, -1, 0},
      {"no world, no choice", {1, 2}, 0, false, false, -1, 0},
  };
  for (Case const& c : cases) {
    auto plans = Plans(c.weights, c.character);
    yarvo::services::cl_Random expected = m_spWorld->GetRandom();
    float const draw = c.total > 0 ? expected.Randf(c.total) : 0.0f;
    int const logged = cl_SyncLogger::GetInstance()->GetLastID();
    cl_AIPlan* chosen = ChooseAIPlan(Raw(plans), *m_spRecord, c.scaled ? strategy.Get() : nullptr,
                                     c.world ? m_spWorld.Get() : nullptr);
    EXPECT_EQ(chosen, c.chosen < 0 ? nullptr : plans[static_cast<size_t>(c.chosen)].Get())
        << c.name;
    // Exactly one draw, with the expected total, or none at all.
    EXPECT_EQ(m_spWorld->GetRandom().GetState(), expected.GetState()) << c.name;
    ASSERT_EQ(cl_SyncLogger::GetInstance()->GetLastID(), logged + (c.total > 0 ? 1 : 0)) << c.name;
    if (c.total > 0) {
      int type = 0, value = 0, line = 0;
      char const* file = nullptr;
      ASSERT_TRUE(cl_SyncLogger::GetInstance()->GetLog(logged + 1, type, value, file, line));
      EXPECT_EQ(value, static_cast<int>(draw * 1000.0f)) << c.name;
      EXPECT_STREQ(file, "AIWeightedRandom") << c.name;
      EXPECT_EQ(line, 120) << c.name;
    }
    // Every candidate is prepared and weighed once, also after a forced one was found.
    for (auto const& plan : plans) {
      EXPECT_EQ(plan->m_Inits, 1) << c.name;
      EXPECT_EQ(plan->m_Weighed, 1) << c.name;
      EXPECT_EQ(plan->m_Executed, 0) << c.name;
    }
  }
}

// The draw walks the entries in the order they were first added: r below the first weight takes
// the first, and so on; a weight set again replaces the old one in the total.
TEST_F(AIPlans, WeightedListWalksItsEntriesInOrder) {
  cl_AIWeightedRandom<int> list(-1);
  list.SetWeight(10, 1.0f);
  list.SetWeight(20, 5.0f);
  list.SetWeight(10, 2.0f);
  EXPECT_EQ(list.GetTotal(), 7.0f);
  ASSERT_EQ(list.GetEntries().size(), 2u);
  EXPECT_EQ(list.GetEntries()[0].first, 10);
  std::map<int, int> seen;
  for (int i = 0; i < 200; ++i) {
    yarvo::services::cl_Random next = m_spWorld->GetRandom();
    float const r = next.Randf(7.0f);
    int const value = list.GetRandom(m_spWorld);
    EXPECT_EQ(value, r < 2.0f ? 10 : 20) << r;
    ++seen[value];
  }
  EXPECT_GT(seen[10], 0);
  EXPECT_GT(seen[20], seen[10]);
  cl_AIWeightedRandom<int> empty(-1);
  EXPECT_EQ(empty.GetRandom(m_spWorld), -1);
}

TEST_F(AIPlans, ServingARecord) {
  cl_SmartPointer<cl_AliasDataHolder> holder = new cl_AliasDataHolder();
  cl_SmartPointer<cl_ScriptRunContext> context = new cl_ScriptRunContext(nullptr, holder, nullptr);
  holder->SetDataFloat("Old", 1.0f);
  cl_SmartPointer<yarvo::kernel::cl_CoreNode> node = new yarvo::kernel::cl_CoreNode("Mill");
  holder->AddAlias("old", node, true);
  m_spRecord->Reset(m_spWorld, context);
  EXPECT_FALSE(holder->HasData());
  EXPECT_FALSE(holder->HasAlias());
  EXPECT_EQ(m_spRecord->GetStartingTime(), -1.0f);
  EXPECT_EQ(m_spRecord->GetScriptContext(), context.Get());
  EXPECT_EQ(m_spRecord->Execute(3.0f), cl_AIPlanExecute::EN_PLAN_FINISHED);  // nothing to serve

  auto plans = Plans({1, 1, 1});
  plans[1]->m_RunningFor = 2;
  for (auto const& plan : plans) m_spRecord->Add(plan);
  yarvo::kernel::cl_String name;
  EXPECT_STREQ(m_spRecord->GetFullName(name), "plan : p0p1p2");
  EXPECT_EQ(m_spRecord->Execute(4.0f), cl_AIPlanExecute::EN_PLAN_RUNNING);
  EXPECT_EQ(m_spRecord->GetStartingTime(), 4.0f);
  EXPECT_EQ(m_spRecord->GetCurrentIndex(), 1);
  EXPECT_EQ(m_spRecord->Serve(), cl_AIPlanExecute::EN_PLAN_RUNNING);
  EXPECT_EQ(m_spRecord->Serve(), cl_AIPlanExecute::EN_PLAN_FINISHED);
  EXPECT_EQ(m_spRecord->Serve(), cl_AIPlanExecute::EN_PLAN_FINISHED);
  for (auto const& plan : plans) {
    EXPECT_EQ(plan->m_Executed, 1);
    EXPECT_EQ(plan->GetStatistic(), 1);
  }
  // A plan that fails ends serving there, and the index stays on it.
  plans[1]->m_Works = false;
  EXPECT_EQ(m_spRecord->Execute(5.0f), cl_AIPlanExecute::EN_PLAN_FAILED);
  EXPECT_EQ(m_spRecord->GetCurrentIndex(), 1);
  EXPECT_EQ(plans[2]->m_Executed, 1);
  EXPECT_EQ(plans[1]->GetStatistic(), 2);
}

// Plans written in Lua, each run with the decision's context as this-object.
class AIScriptPlans : public AIPlans {
 protected:
  void SetUp() override {
    AIPlans::SetUp();
    namespace fs = std::filesystem;
    m_Root = fs::temp_directory_path() / ("orvelii-ai-plans-" + std::to_string(getpid()));
    fs::remove_all(m_Root);
    fs::create_directories(m_Root / "scripts" / "AITest");
    std::ofstream(m_Root / "scripts" / "AITest" / "Probe.lua")
        << "function Weight() return ProbeWeight end\n"
           "function Execute() ProbeRuns = (ProbeRuns or 0) + 1 return ProbeResult end\n";
    yarvo::services::cl_FileSystem::DestroyInstance();
    ASSERT_TRUE(yarvo::services::cl_FileSystem::GetInstance()->Init(m_Root.c_str(), m_Root.c_str(),
                                                                    m_Root.c_str()));
    yarvo::shellkit::cl_LuaScriptMgr::DestroyInstance();
    m_spContext = new cl_ScriptRunContext(nullptr, m_spHolder, nullptr);
    m_spRecord->Reset(m_spWorld, m_spContext);
  }
  void TearDown() override {
    yarvo::shellkit::cl_LuaScriptMgr::DestroyInstance();
    yarvo::services::cl_FileSystem::DestroyInstance();
    std::filesystem::remove_all(m_Root);
    AIPlans::TearDown();
  }
  // Runs Lua text on the script manager's state.
  void Lua(char const* code) {
    lua_State* state = yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->GetLuaState();
    if (luaL_dostring(state, code) != 0) {
      ADD_FAILURE() << code << ": " << lua_tostring(state, -1);
      lua_pop(state, 1);
    }
  }
  double Number(char const* global) {
    lua_State* state = yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->GetLuaState();
    lua_getglobal(state, global);
    double const value = lua_tonumber(state, -1);
    lua_pop(state, 1);
    return value;
  }

  std::filesystem::path m_Root;
  cl_SmartPointer<cl_AliasDataHolder> m_spHolder = new cl_AliasDataHolder();
  cl_SmartPointer<cl_ScriptRunContext> m_spContext;
};

TEST_F(AIScriptPlans, WeightAndExecutionFromTheScript) {
  cl_SmartPointer<cl_AIScriptPlan> plan = new cl_AIScriptPlan();
  plan->InitValues("Probe", "AITest/Probe.lua", 4, -1, 2);
  EXPECT_STREQ(plan->GetName(), "Probe");
  EXPECT_EQ(plan->GetID(), 4);
  EXPECT_EQ(plan->GetCharacter(), 2);
  EXPECT_FALSE(plan->HasScript());  // made on the first Init
  EXPECT_EQ(plan->GetWeight(*m_spRecord), 0.0f);
  EXPECT_FALSE(plan->Execute(*m_spRecord));
  plan->Init();
  ASSERT_TRUE(plan->HasScript());
  struct Case {
    char const* setup;  // Lua run first
    float weight;
    bool executes;
  };
  // Each case follows one that left a result behind: nothing of it may be read again.
  Case const cases[] = {
      {"ProbeWeight = 2.5 ProbeResult = true", 2.5f, true},
      {"ProbeWeight = nil ProbeResult = nil", 0.0f, true},
      {"ProbeWeight = -3 ProbeResult = false", -3.0f, false},
      {"ProbeWeight = 'heavy' ProbeResult = 0", 0.0f, true},
      {"ProbeWeight = true ProbeResult = 'no'", 0.0f, true},
  };
  for (Case const& c : cases) {
    Lua(c.setup);
    EXPECT_EQ(plan->GetWeight(*m_spRecord), c.weight) << c.setup;
    EXPECT_EQ(plan->Execute(*m_spRecord), c.executes) << c.setup;
  }
  EXPECT_EQ(Number("ProbeRuns"), 5.0);
  // A failed execution fails the served record.
  Lua("ProbeResult = false");
  m_spRecord->Add(plan);
  EXPECT_EQ(m_spRecord->Execute(0.0f), cl_AIPlanExecute::EN_PLAN_FAILED);
}

// A plan's script is the plan tree's, made at the plan's first weighing, which a game loaded
// from its savegame reaches at another time than the game that never stopped: it takes no order
// ID, and the scripts of the game are numbered alike in both.
TEST_F(AIScriptPlans, APlansScriptTakesNoOrderID) {
  yarvo::shellkit::cl_LuaScriptMgr* scripts = yarvo::shellkit::cl_LuaScriptMgr::GetInstance();
  scripts->SetNextOrderID(41);
  cl_SmartPointer<cl_AIScriptPlan> plan = new cl_AIScriptPlan();
  plan->InitValues("Probe", "AITest/Probe.lua", 4, -1, 2);
  plan->Init();
  ASSERT_TRUE(plan->HasScript());
  EXPECT_EQ(scripts->GetNextOrderID(), 41u);
  Lua("ProbeWeight = 1.5");
  EXPECT_EQ(plan->GetWeight(*m_spRecord), 1.5f);
  EXPECT_EQ(scripts->GetNextOrderID(), 41u);
}

TEST_F(AIScriptPlans, WithoutAScriptNothingRuns) {
  struct Case {
    char const* file;
    bool logged;  // refused as leaving the scripts folder
  };
  for (Case const& c : {Case{"AITest/Missing.lua", false}, Case{"", false},
                        Case{"../AITest/Probe.lua", true}, Case{"/etc/passwd", true}}) {
    yarvo::services::cl_LogCapture capture;
    cl_SmartPointer<cl_AIScriptPlan> plan = new cl_AIScriptPlan();
    plan->InitValues("Lost", c.file, 1, -1, 0);
    plan->Init();
    EXPECT_FALSE(plan->HasScript()) << c.file;
    EXPECT_EQ(plan->GetWeight(*m_spRecord), 0.0f) << c.file;
    EXPECT_FALSE(plan->Execute(*m_spRecord)) << c.file;
    EXPECT_EQ(capture.Contains(yarvo::services::EN_LOG_LEVEL_ERROR, "outside the scripts folder"),
              c.logged)
        << c.file;
  }
}

}  // namespace
