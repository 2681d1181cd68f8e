// AI trees: built from a folder of plan scripts (numbered in the sorted listing's order) or from
// a plan table, and decisions walked down them with the world's generator.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/SmartPointer.h"
#include "playcore/AIPlan.h"
#include "playcore/AIPlanExecute.h"
#include "playcore/AITree.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/ScriptRunContext.h"
#include "playcore/SimWorld.h"
#include "services/Database.h"
#include "services/FileSystem.h"
#include "services/Log.h"
#include "services/Random.h"
#include "shellkit/LuaScriptMgr.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace yarvo::playcore {

// A plan class of the game, found by its name "Tax".
class cl_AIPlan_Tax : public cl_AIPlan {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_AIPlan_Tax"; }
  char const* NameOfBaseClass() const override { return "cl_AIPlan"; }
  float GetWeight(cl_AIPlanExecute&) override { return 1.0f; }
  bool Execute(cl_AIPlanExecute&) override { return true; }
};
YARVO_IMPLEMENT_CLASS(cl_AIPlan_Tax, cl_AIPlan, 0)

// A registered class by a plan's name that is no plan: never made.
class cl_AIPlan_Fake : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  cl_AIPlan_Fake() { ++ms_Made; }
  char const* NameOfClass() const override { return "cl_AIPlan_Fake"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }
  static int ms_Made;
};
YARVO_IMPLEMENT_CLASS(cl_AIPlan_Fake, kernel::cl_CoreNode, 0)
int cl_AIPlan_Fake::ms_Made = 0;

}  // namespace yarvo::playcore

namespace {

using namespace yarvo::playcore;
using yarvo::cl_SmartPointer;
namespace fs = std::filesystem;

// A plan of fixed weight that notes the "AIPlanId" it saw when weighed.
class cl_TreeStubPlan : public cl_AIPlan {
 public:
  cl_TreeStubPlan(char const* name, int id, float weight, bool works = true)
      : m_Weight(weight), m_Works(works) {
    InitValues(name, "", id, -1, 0);
  }
  float GetWeight(cl_AIPlanExecute& record) override {
    m_SeenPlanId = record.GetScriptContext()->GetDataHolder()->GetDataFloat("AIPlanId");
    return m_Weight;
  }
  bool Execute(cl_AIPlanExecute&) override {
    ++m_Executed;
    return m_Works;
  }
  float m_Weight;
  bool m_Works;
  float m_SeenPlanId = -1.0f;
  int m_Executed = 0;
};

struct st_Shape {
  std::string name;
  int id;
  std::vector<st_Shape> children;
};

class AITrees : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Root = fs::temp_directory_path() / ("orvelii-ai-tree-" + std::to_string(getpid()));
    fs::remove_all(m_Root);
    fs::create_directories(m_Root / "db");
    fs::copy_file(fs::path(ORVELII_DATA_PACK_DIR) / "db" / "tables.dbt",
                  m_Root / "db" / "tables.dbt");
    yarvo::services::cl_FileSystem::DestroyInstance();
    ASSERT_TRUE(yarvo::services::cl_FileSystem::GetInstance()->Init(
        ORVELII_SOURCE_DATA_DIR, m_Root.c_str(), ORVELII_SOURCE_DATA_DIR));
    ASSERT_TRUE(yarvo::services::cl_Database::Create()->Import("db/tables.dbt"));
    yarvo::shellkit::cl_LuaScriptMgr::DestroyInstance();
    m_spWorld->SetRenderable(false);
    ASSERT_TRUE(m_spWorld->Init());
    m_spWorld->SetRandomSeed(7);
    m_spTree->SetWorld(m_spWorld);
    m_spRecord->Reset(m_spWorld, m_spContext);
  }
  void TearDown() override {
    m_spTree->Clear();
    m_spWorld->Exit();
    yarvo::shellkit::cl_LuaScriptMgr::DestroyInstance();
    yarvo::services::cl_Database::DestroyInstance();
    yarvo::services::cl_FileSystem::DestroyInstance();
    fs::remove_all(m_Root);
  }
  void Write(fs::path const& file, char const* text = "function Weight() return 1 end\n") {
    fs::create_directories((m_Root / file).parent_path());
    std::ofstream(m_Root / file) << text;
  }
  // A tree of the test's own at "AI/Trade": trade ("a", wanted twice as much) with its one child,
  // selling at the market ("c"), and building ("b"); each plan notes its run in AIPlansRun, so
  // that a decision can be followed.
  void WriteTradeTree() {
    Write("scripts/AI/Trade/a.lua",
          "function Weight() return 2 end\n"
          "function Execute() AIPlansRun = (AIPlansRun or '') .. 'a' end\n");
    Write("scripts/AI/Trade/a/c.lua",
          "function Weight() return 1 end\n"
          "function Execute() AIPlansRun = (AIPlansRun or '') .. 'c' end\n");
    Write("scripts/AI/Trade/b.lua",
          "function Weight() return 1 end\n"
          "function Execute() AIPlansRun = (AIPlansRun or '') .. 'b' return true end\n");
  }
  // The tree below a plan as names and IDs.
  std::vector<st_Shape> Shape(cl_AIPlan* plan) {
    std::vector<cl_AIPlan*> children;
    m_spTree->GetChilds(plan, children);
    std::vector<st_Shape> shape;
    for (cl_AIPlan* child : children)
      shape.push_back({child->GetName(), child->GetID(), Shape(child)});
    return shape;
  }
  static std::string Text(std::vector<st_Shape> const& shape) {
    std::string out;
    for (st_Shape const& s : shape) {
      out += s.name + ":" + std::to_string(s.id);
      if (!s.children.empty()) out += "(" + Text(s.children) + ")";
      out += " ";
    }
    return out;
  }
  std::string LuaGlobal(char const* name) {
    lua_State* state = yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->GetLuaState();
    lua_getglobal(state, name);
    std::string const value = lua_isstring(state, -1) ? lua_tostring(state, -1) : "";
    lua_pop(state, 1);
    return value;
  }

  fs::path m_Root;
  cl_SmartPointer<cl_SimWorld> m_spWorld = new cl_SimWorld();
  cl_SmartPointer<cl_AITree> m_spTree = new cl_AITree();
  cl_SmartPointer<cl_AliasDataHolder> m_spHolder = new cl_AliasDataHolder();
  cl_SmartPointer<cl_ScriptRunContext> m_spContext =
      new cl_ScriptRunContext(nullptr, m_spHolder, nullptr);
  cl_SmartPointer<cl_AIPlanExecute> m_spRecord = new cl_AIPlanExecute();
};

// Plans are numbered in the listing's order, which is the same however the files were made; a
// plan class of the game is made by name, and only when it is a plan.
TEST_F(AITrees, BuiltFromAFolder) {
  WriteTradeTree();
  // The same tree again, its files made in another order and with other letter cases.
  Write("scripts/AI/Shuffled/b.lua");
  Write("scripts/AI/Shuffled/A/C.lua");
  Write("scripts/AI/Shuffled/_x.lua");
  Write("scripts/AI/Shuffled/A.lua");
  Write("scripts/AI/Shuffled/notes.txt");
  Write("scripts/AI/Classes/Zed.lua");
  Write("scripts/AI/Classes/Tax.lua");
  Write("scripts/AI/Classes/Fake.lua");
  struct Case {
    char const* path;
    char const* shape;
  };
  for (Case const& c : {Case{"AI/Trade", "a:1(c:3 ) b:5 "}, Case{"ai/shuffled", "A:1(C:3 ) b:5 "},
                        Case{"AI/Classes", "Fake:1 Tax:2 Zed:4 "}}) {
    m_spTree->Clear();
    ASSERT_TRUE(m_spTree->InitByDirectory(c.path)) << c.path;
    EXPECT_EQ(Text(Shape(nullptr)), c.shape) << c.path;
  }
  EXPECT_EQ(cl_AIPlan_Fake::ms_Made, 0);
  std::vector<cl_AIPlan*> top;
  m_spTree->GetChilds(nullptr, top);
  EXPECT_TRUE(yarvo::DynamicCast<cl_AIPlan_Tax>(top[1]));
  EXPECT_EQ(top[1]->GetFather(), -1);
  // A folder that cannot be listed leaves the tree as it was.
  EXPECT_FALSE(m_spTree->InitByDirectory("AI/Nowhere"));
  EXPECT_FALSE(m_spTree->InitByDirectory("../db"));
  EXPECT_EQ(m_spTree->GetChildCount(nullptr), 3);
}

TEST_F(AITrees, BuiltFromATable) {
  yarvo::services::cl_LogCapture capture;
  ASSERT_TRUE(m_spTree->InitByDatabase("AIPlans"));
  // 3 names itself and 5 a father without a plan (1 has no script): both at the top, quietly;
  // 6 names the missing 2, which is reported.
  EXPECT_EQ(Text(Shape(nullptr)), "Build:3(Market:4 ) Trade:5 Scheme:6 Rest:7 ");
  int reports = 0;
  for (auto const& record : capture.GetRecords())
    reports += record.m_Text.find("prescript not found") != std::string::npos;
  EXPECT_EQ(reports, 1);
  EXPECT_TRUE(capture.Contains(yarvo::services::EN_LOG_LEVEL_INFO,
                               "prescript not found from ai script 'Scheme' (6)"));
  std::vector<cl_AIPlan*> top;
  m_spTree->GetChilds(nullptr, top);
  EXPECT_EQ(top[1]->GetCharacter(), 1);
  EXPECT_EQ(top[1]->GetFather(), 1);
  // A missing table empties the tree.
  EXPECT_FALSE(m_spTree->InitByDatabase("NoPlans"));
  EXPECT_EQ(m_spTree->GetChildCount(nullptr), 0);
}

// A decision down the trade tree: trade (2) or build (1) by one draw, and below trade its one
// child by a second; every executed plan runs its script.
TEST_F(AITrees, ADecisionDownATreeOfPlanScripts) {
  WriteTradeTree();
  ASSERT_TRUE(m_spTree->InitByDirectory("AI/Trade"));
  int trades = 0;
  int const rounds = 8;
  for (int round = 0; round < rounds; ++round) {
    m_spRecord->Reset(m_spWorld, m_spContext);
    yarvo::services::cl_Random expected = m_spWorld->GetRandom();
    bool const trade = expected.Randf(3.0f) < 2.0f;
    trades += trade;
    if (trade) expected.Randf(1.0f);
    luaL_dostring(yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->GetLuaState(),
                  "AIPlansRun = ''");
    EXPECT_TRUE(m_spTree->FindPlanRecursive(*m_spRecord, nullptr, nullptr));
    EXPECT_EQ(m_spWorld->GetRandom().GetState(), expected.GetState());
    EXPECT_EQ(LuaGlobal("AIPlansRun"), trade ? "ac" : "b");
    yarvo::kernel::cl_String name;
    EXPECT_STREQ(m_spRecord->GetFullName(name), trade ? "plan : ac" : "plan : b");
    EXPECT_EQ(m_spHolder->GetDataFloat("AIPlanId"), trade ? 3.0f : 5.0f);
  }
  // Both roads were taken.
  EXPECT_GT(trades, 0);
  EXPECT_LT(trades, rounds);
}

TEST_F(AITrees, DecisionsOfSmallTrees) {
  // An empty tree decides nothing and draws nothing.
  EXPECT_EQ(m_spTree->GetChildCount(nullptr), 0);
  uint64_t const state = m_spWorld->GetRandom().GetState();
  EXPECT_FALSE(m_spTree->FindPlanRecursive(*m_spRecord, nullptr, nullptr));
  EXPECT_EQ(m_spWorld->GetRandom().GetState(), state);

  // A leaf: one plan in the record; its children would see its ID.
  cl_SmartPointer<cl_TreeStubPlan> leaf = new cl_TreeStubPlan("leaf", 8, 1.0f);
  m_spTree->AddPlan(nullptr, leaf);
  EXPECT_TRUE(m_spTree->HasSubPlans(nullptr));
  EXPECT_FALSE(m_spTree->HasSubPlans(leaf));
  EXPECT_TRUE(m_spTree->FindPlanRecursive(*m_spRecord, nullptr, nullptr));
  EXPECT_EQ(m_spRecord->GetPlans(), (std::vector<cl_AIPlan*>{leaf.Get()}));
  EXPECT_EQ(leaf->m_Executed, 1);

  // Below it a child forced by its weight; it is weighed after its father ran.
  cl_SmartPointer<cl_TreeStubPlan> child = new cl_TreeStubPlan("child", 9, -1.0f, false);
  m_spTree->AddPlan(leaf, child);
  m_spRecord->Reset(m_spWorld, m_spContext);
  EXPECT_FALSE(m_spTree->FindPlanRecursive(*m_spRecord, nullptr, nullptr));  // the child fails
  EXPECT_EQ(child->m_SeenPlanId, 8.0f);
  EXPECT_EQ(m_spRecord->GetPlans().size(), 2u);  // the failed plan stays in the record

  // From a start plan without children the decision has nothing left to do.
  m_spRecord->Reset(m_spWorld, m_spContext);
  EXPECT_TRUE(m_spTree->FindPlanRecursive(*m_spRecord, child, nullptr));
  EXPECT_TRUE(m_spRecord->GetPlans().empty());
  // Without a world only forced choices are made.
  m_spTree->SetWorld(nullptr);
  EXPECT_EQ(m_spTree->NextStep(*m_spRecord, nullptr, nullptr), nullptr);
  EXPECT_EQ(m_spTree->NextStep(*m_spRecord, leaf, nullptr), child.Get());
}

}  // namespace
