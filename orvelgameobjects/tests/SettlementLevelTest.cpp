/*
 * Tests how a town's level, its office tree and the holders of its offices change together. Set-up
 * writes a small Lua script as the town's level script and makes a fresh script manager; the
 * script notes changes of level in the town's property "Changes". A test makes the tree with
 * TownOfLevel, seats sims with Holder, changes the level through SetCityLevel and then looks at
 * places, holder IDs and notes. The order matters, because Holder takes its office from the tree
 * the town has at that moment.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ObjectWorldFixture.h"
#include "kernel/Core.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/PlaycoreBinding.h"
#include "shellkit/LuaScriptMgr.h"

namespace objtest {
namespace {

std::string ReadData(char const* relative) {
  std::ifstream in(std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / relative);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The town scripts as the tests need them: the level answer is the town's property "Answer"
// (a text when "Text" is set, an error when "Fail" is set); every change of level is noted in
// the town's property "Changes" ("SetNewLevel" fails when "FailSet" is set).
constexpr char kLevelScript[] = R"(
local function answer()
  if HasProperty("", "Fail") then NoLevelToday() end
  if HasProperty("", "Text") then return "four" end
  return GetProperty("", "Answer")
end
function CalcStartupLevel()
  return answer()
end
function CalcNewLevel()
  return answer()
end
function SetNewLevel(old, new)
  if HasProperty("", "FailSet") then NoNewLevel() end
  local changes = ""
  if HasProperty("", "Changes") then changes = GetProperty("", "Changes") end
  SetProperty("", "Changes", changes .. old .. ">" .. new .. ";")
end
)";

class SettlementLevelTest : public ObjectWorldFixture {
 protected:
  void SetUp() override {
    Open(ReadData("db/State.sql") + ReadData("db/Offices.sql"));
    // The folder has to exist before the stream opens the file. The stream is a temporary, so the
    // script is flushed and closed at the end of its statement, before the script manager is made.
    std::filesystem::create_directories(m_Folder / "scripts" / "City");
    std::ofstream(m_Folder / "scripts" / "City" / "CityLevel.lua") << kLevelScript;
    // The old manager is destroyed and its node taken out of the core first, so that the new one
    // can be registered under the same name.
    yarvo::shellkit::cl_LuaScriptMgr::DestroyInstance();
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    if (core->FindNode("\\ScriptMgr")) core->UnregisterNode("\\ScriptMgr");
    auto* scripts = yarvo::shellkit::cl_LuaScriptMgr::GetInstance();
    scripts->RegisterBinding("playcore", &yarvo::playcore::RegisterPlaycoreBinding);
    core->RegisterNode(*scripts, "\\ScriptMgr");
    // A settlement's Init fails without a terrain in the world, so the terrain comes before the
    // town.
    AddTerrain();
    m_spTown = Make<cl_Settlement>("cl_Settlement");
    ASSERT_NE(m_spTown, nullptr);
  }
  void TearDown() override {
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    if (core->FindNode("\\ScriptMgr")) core->UnregisterNode("\\ScriptMgr");
    m_spTown = nullptr;
    ObjectWorldFixture::TearDown();
  }

  // The town at the level, with the office tree of that level and no changes noted.
  cl_OfficeTree* TownOfLevel(int level) {
    // The town has no tree while its level is set, so the set-up itself moves no holders from the
    // tree of an earlier case.
    m_spTown->SetOfficeTree(nullptr);
    m_spTown->SetCityLevel(static_cast<en_CityLevel>(level));
    yarvo::kernel::cl_PropertyHolder properties;
    properties.SetValueInt("Settlement", m_spTown->GetID());
    auto* tree = yarvo::DynamicCast<cl_OfficeTree>(
        static_cast<yarvo::cl_Root*>(m_spWorld->CreateNewObject("cl_OfficeTree", &properties)));
    m_spTown->SetOfficeTree(tree);
    // The script appends, so a note from the set-up would stand before the one under test: after a
    // case that ends at level 1, going to 3 and then to 6 would read "1>3;3>6;" where "3>6;" is
    // expected.
    m_spTown->RemoveProperty("Changes");
    return tree;
  }
  // A sim holding the office at (level, index) of the town's tree.
  cl_Sim* Holder(unsigned level, unsigned index) {
    cl_Sim* sim = Make<cl_Sim>("cl_Sim");
    cl_Office* office = m_spTown->GetOfficeTree()->GetOffice(level, index);
    EXPECT_NE(office, nullptr);
    EXPECT_TRUE(sim->SetOffice(office, false));
    return sim;
  }
  // (level, index) of the sim's office; (-1, -1) without one.
  static std::pair<int, int> PlaceOf(cl_Sim* sim) {
    int town = 0, level = 0, index = 0;
    // The zeros would read as the real office (0, 0), so the -1 pair for a sim without office has
    // to come from this call.
    sim->GetOffice(town, level, index);
    return {level, index};
  }
  std::string Changes() {
    yarvo::kernel::cl_String text;
    if (!m_spTown->GetValueString("Changes", text)) return "";
    return text.GetBuffer() ? text.GetBuffer() : "";
  }
  // Counts the trees of the whole world, replaced ones included, so a test compares the count
  // before and after.
  int TreesInWorld() {
    int trees = 0;
    for (auto const& [id, object] : m_spWorld->GetObjects())
      if (yarvo::DynamicCast<cl_OfficeTree>(static_cast<yarvo::cl_Root*>(object.Get()))) ++trees;
    return trees;
  }

  cl_SmartPointer<cl_Settlement> m_spTown;
};

TEST_F(SettlementLevelTest, TheTreeHoldsTheOfficesOfTheTownsLevel) {
  cl_OfficeTree* tree = TownOfLevel(3);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetSettlement(), m_spTown.Get());
  EXPECT_EQ(tree->GetMaxOfficeLevel(), 2u);
  struct st_Office {
    unsigned level, index, type, income;
  } const offices[] = {{0, 0, 11, 50}, {0, 1, 12, 50}, {1, 0, 13, 100}, {1, 1, 14, 100}, {2, 0, 15, 150}};
  for (st_Office const& o : offices) {
    cl_Office* office = tree->GetOffice(o.level, o.index);
    ASSERT_NE(office, nullptr);
    EXPECT_EQ(office->GetType(), o.type);
    EXPECT_EQ(office->GetLevel(), o.level);
    EXPECT_EQ(office->GetLevelIdx(), o.index);
    EXPECT_EQ(office->GetIncome(), o.income);
    EXPECT_EQ(office->GetSettlementLevel(), 3u);
    EXPECT_EQ(office->GetHolderID(), 0);
    EXPECT_EQ(office->GetTree(), tree);
  }
  // One step past each end: row 2 has index 0 only, and there is no row 3.
  EXPECT_EQ(tree->GetOffice(2, 1), nullptr);
  EXPECT_EQ(tree->GetOffice(3, 0), nullptr);
  EXPECT_EQ(tree->GetOfficeLevel(3), nullptr);

  // Without the town the tree is not made.
  yarvo::kernel::cl_PropertyHolder nowhere;
  nowhere.SetValueInt("Settlement", -1);
  EXPECT_EQ(m_spWorld->CreateNewObject("cl_OfficeTree", &nowhere), nullptr);
  EXPECT_EQ(m_spWorld->CreateNewObject("cl_OfficeTree", nullptr), nullptr);
}

TEST_F(SettlementLevelTest, AnOfficeHasOneHolderAndASimOneOffice) {
  TownOfLevel(3);
  cl_OfficeTree* tree = m_spTown->GetOfficeTree();
  cl_Sim* first = Holder(1, 0);
  EXPECT_TRUE(first->HasOffice());
  EXPECT_EQ(first->GetOffice(), tree->GetOffice(1, 0));
  EXPECT_EQ(tree->GetOffice(1, 0)->GetHolderID(), first->GetID());
  EXPECT_EQ(first->GetMaxOfficeLevel(), 1);
  EXPECT_FALSE(first->SetOffice(tree->GetOffice(1, 0), false)) << "the office held already";

  // A second sim takes the office: the first gives it up.
  cl_Sim* second = Holder(1, 0);
  EXPECT_FALSE(first->HasOffice());
  EXPECT_EQ(tree->GetOffice(1, 0)->GetHolderID(), second->GetID());

  // Moving to another office frees the old one; no office at all frees it too.
  EXPECT_TRUE(second->SetOffice(tree->GetOffice(2, 0), false));
  EXPECT_EQ(tree->GetOffice(1, 0)->GetHolderID(), 0);
  EXPECT_EQ(second->GetMaxOfficeLevel(), 2);
  EXPECT_TRUE(second->SetOffice(nullptr, false));
  EXPECT_EQ(tree->GetOffice(2, 0)->GetHolderID(), 0);
  EXPECT_EQ(PlaceOf(second), std::make_pair(-1, -1));
  // The sim holds nothing now, yet the highest level it reached stays at 2.
  EXPECT_EQ(second->GetMaxOfficeLevel(), 2);
}

TEST_F(SettlementLevelTest, AGrowingTownMovesItsHoldersUpIntoANewTree) {
  struct st_Case {
    char const* what;
    int from, to;
    std::vector<std::pair<unsigned, unsigned>> held;    // offices held before
    std::vector<std::pair<int, int>> after;             // the same sims' offices after
  } const cases[] = {
      {"village to town: one level up, same index", 2, 4, {{0, 0}, {0, 1}, {1, 0}}, {{1, 0}, {1, 1}, {2, 0}}},
      {"capital to imperial capital: levels and indices kept", 5, 6, {{0, 1}, {3, 1}, {4, 0}}, {{0, 1}, {3, 1}, {4, 0}}},
      {"small town to capital: the top office has a counterpart", 3, 5, {{2, 0}}, {{3, 0}}},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    cl_OfficeTree* old = TownOfLevel(c.from);
    ASSERT_NE(old, nullptr);
    std::vector<cl_Sim*> sims;
    for (auto const& [level, index] : c.held) sims.push_back(Holder(level, index));
    // Counted after TownOfLevel, which makes a tree of its own; only the one made by SetCityLevel
    // may be added.
    int const trees = TreesInWorld();

    EXPECT_TRUE(m_spTown->SetCityLevel(static_cast<en_CityLevel>(c.to)));
    EXPECT_EQ(m_spTown->GetCityLevel(), c.to);
    cl_OfficeTree* tree = m_spTown->GetOfficeTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_NE(tree, old);
    EXPECT_EQ(TreesInWorld(), trees + 1) << "one new tree";
    EXPECT_EQ(tree->GetSettlement(), m_spTown.Get());
    for (std::size_t i = 0; i < sims.size(); ++i) {
      EXPECT_EQ(PlaceOf(sims[i]), c.after[i]);
      cl_Office* office = tree->GetOffice(c.after[i].first, c.after[i].second);
      ASSERT_NE(office, nullptr);
      EXPECT_EQ(office->GetHolderID(), sims[i]->GetID());
      // The replaced tree stays in the world with these offices emptied, so it can still be read
      // here.
      EXPECT_EQ(old->GetOffice(c.held[i].first, c.held[i].second)->GetHolderID(), 0);
    }
    // A jump is noted once: 2 to 4 gives "2>4;", with no note for level 3 in between.
    EXPECT_EQ(Changes(), std::to_string(c.from) + ">" + std::to_string(c.to) + ";");
  }
}

TEST_F(SettlementLevelTest, AHolderWithoutCounterpartStaysWithoutOffice) {
  // A village has three offices at level 0, a small town two at level 1.
  TownOfLevel(2);
  cl_Sim* watchman = Holder(0, 2);
  cl_Sim* scribe = Holder(0, 1);
  ASSERT_TRUE(m_spTown->SetCityLevel(EN_CITYLEVEL_SMALLTOWN));
  // Moving one level up would put the watchman at (1, 2), but a small town's row 1 ends at index
  // 1; the scribe's (1, 1) exists.
  EXPECT_FALSE(watchman->HasOffice());
  EXPECT_EQ(PlaceOf(scribe), std::make_pair(1, 1));
}

TEST_F(SettlementLevelTest, AShrinkingTownKeepsItsTreeAndTheLevelIsHeldToOneToSix) {
  cl_OfficeTree* tree = TownOfLevel(4);
  cl_Sim* judge = Holder(2, 1);
  EXPECT_TRUE(m_spTown->SetCityLevel(EN_CITYLEVEL_SMALLTOWN));
  // A small town's own tree has no office (2, 1). The judge keeps that place only because the town
  // keeps its level 4 tree when it falls to 3.
  EXPECT_EQ(m_spTown->GetOfficeTree(), tree);
  EXPECT_EQ(PlaceOf(judge), std::make_pair(2, 1));
  EXPECT_EQ(Changes(), "4>3;");

  // The asked level is clamped before it counts as a change: 9 becomes 6, which is a change from 3
  // but not from 6. No change still returns true and notes nothing.
  struct st_Case {
    int from, asked, level;
    char const* changes;
  } const cases[] = {{3, 0, 1, "3>1;"}, {3, 9, 6, "3>6;"}, {6, 9, 6, ""}, {1, -5, 1, ""}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.asked);
    TownOfLevel(c.from);
    EXPECT_TRUE(m_spTown->SetCityLevel(static_cast<en_CityLevel>(c.asked)));
    EXPECT_EQ(m_spTown->GetCityLevel(), c.level);
    EXPECT_EQ(Changes(), c.changes);
  }
}

TEST_F(SettlementLevelTest, AFailingLevelScriptKeepsTheNewLevelAndReportsFalse) {
  TownOfLevel(2);
  // The property makes the script's SetNewLevel raise an error. SetCityLevel reports it as false
  // but does not go back to level 2.
  m_spTown->SetValueInt("FailSet", 1);
  EXPECT_FALSE(m_spTown->SetCityLevel(EN_CITYLEVEL_SMALLTOWN));
  EXPECT_EQ(m_spTown->GetCityLevel(), EN_CITYLEVEL_SMALLTOWN);
}

}  // namespace
}  // namespace objtest
