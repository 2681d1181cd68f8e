#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ObjectWorldFixture.h"
#include "kernel/Core.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/PlaycoreBinding.h"
#include "shellkit/LuaScriptMgr.h"

namespace objtest {
namespace {

// The town scripts as the tests need them: the level answer is the town's property "Answer"
// (a text when "Text" is set, an error when "Fail" is set, 2 and 3 by turns when "Swing" is
// set); every change of level and every hourly run is noted in the town's property "Changes"
// ("SetNewLevel" fails when "FailSet" is set).
constexpr char kLevelScript[] = R"(
local function note(text)
  local changes = ""
  if HasProperty("", "Changes") then changes = GetProperty("", "Changes") end
  SetProperty("", "Changes", changes .. text .. ";")
end
local function answer()
  if HasProperty("", "Fail") then NoLevelToday() end
  if HasProperty("", "Text") then return "four" end
  if HasProperty("", "Swing") then
    local level = 5 - GetProperty("", "Swing")
    SetProperty("", "Swing", level)
    return level
  end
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
  note(old .. ">" .. new)
end
)";

constexpr char kHourScript[] = R"(
function Run()
  local changes = ""
  if HasProperty("", "Changes") then changes = GetProperty("", "Changes") end
  SetProperty("", "Changes", changes .. "run;")
end
)";

// The town hall's prototype, for the cutscene that a level change waits for.
constexpr char kTownHallSql[] = R"sql(
CREATE TABLE BuildingTypes (id INTEGER PRIMARY KEY, name TEXT, professionid INTEGER, charclassid INTEGER,
                            standardproduct INTEGER);
INSERT INTO BuildingTypes VALUES (23, 'townhall', 0, 0, 0);
CREATE TABLE Models (id INTEGER PRIMARY KEY, path TEXT, name TEXT);
CREATE TABLE Buildings (id INTEGER PRIMARY KEY, name TEXT, class INTEGER, type INTEGER, level INTEGER,
                        sublevel INTEGER, basepopulation INTEGER, indoorscene INTEGER, model INTEGER,
                        price INTEGER, basehp INTEGER, buildmode INTEGER, buildtime INTEGER,
                        isbuildable INTEGER, script TEXT);
INSERT INTO Buildings VALUES (1, 'Townhall', 3, 23, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, NULL);
)sql";
constexpr int kTownHall = 1;

class SettlementLevelTest : public ObjectWorldFixture {
 protected:
  void SetUp() override {
    Open(ReadData("db/State.sql") + ReadData("db/Offices.sql") + kTownHallSql);
    cl_OrvelWorld::FillProductInfo();
    std::filesystem::create_directories(m_Folder / "scripts" / "City");
    std::ofstream(m_Folder / "scripts" / "City" / "CityLevel.lua") << kLevelScript;
    std::ofstream(m_Folder / "scripts" / "City" / "CityPingHour.lua") << kHourScript;
    yarvo::shellkit::cl_LuaScriptMgr::DestroyInstance();
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    if (core->FindNode("\\ScriptMgr")) core->UnregisterNode("\\ScriptMgr");
    auto* scripts = yarvo::shellkit::cl_LuaScriptMgr::GetInstance();
    scripts->RegisterBinding("playcore", &yarvo::playcore::RegisterPlaycoreBinding);
    core->RegisterNode(*scripts, "\\ScriptMgr");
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
    m_spTown->SetOfficeTree(nullptr);
    m_spTown->SetCityLevel(static_cast<en_CityLevel>(level));
    yarvo::kernel::cl_PropertyHolder properties;
    properties.SetValueInt("Settlement", m_spTown->GetID());
    auto* tree = yarvo::DynamicCast<cl_OfficeTree>(
        static_cast<yarvo::cl_Root*>(m_spWorld->CreateNewObject("cl_OfficeTree", &properties)));
    m_spTown->SetOfficeTree(tree);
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
    sim->GetOffice(town, level, index);
    return {level, index};
  }
  std::string Changes() {
    yarvo::kernel::cl_String text;
    if (!m_spTown->GetValueString("Changes", text)) return "";
    return text.GetBuffer() ? text.GetBuffer() : "";
  }
  int TreesInWorld() {
    int trees = 0;
    for (auto const& [id, object] : m_spWorld->GetObjects())
      if (yarvo::DynamicCast<cl_OfficeTree>(static_cast<yarvo::cl_Root*>(object.Get()))) ++trees;
    return trees;
  }

  // The town's town hall.
  cl_Building* TownHall() {
    yarvo::kernel::cl_PropertyHolder properties;
    properties.SetValueInt("Proto", kTownHall);
    auto* hall = yarvo::DynamicCast<cl_Building>(
        static_cast<yarvo::cl_Root*>(m_spWorld->CreateNewObject("cl_Building", &properties)));
    EXPECT_NE(hall, nullptr);
    if (hall) m_spTown->GetBuildings()->AddChild(*hall);
    return hall;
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
  } const offices[] = {
      {0, 0, 11, 50}, {0, 1, 12, 50}, {1, 0, 13, 100}, {1, 1, 14, 100}, {2, 0, 15, 150}};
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
  EXPECT_EQ(second->GetMaxOfficeLevel(), 2);
}

TEST_F(SettlementLevelTest, AGrowingTownMovesItsHoldersUpIntoANewTree) {
  struct st_Case {
    char const* what;
    int from, to;
    std::vector<std::pair<unsigned, unsigned>> held;  // offices held before
    std::vector<std::pair<int, int>> after;           // the same sims' offices after
  } const cases[] = {
      {"village to town: one level up, same index",
       2,
       4,
       {{0, 0}, {0, 1}, {1, 0}},
       {{1, 0}, {1, 1}, {2, 0}}},
      {"capital to imperial capital: levels and indices kept",
       5,
       6,
       {{0, 1}, {3, 1}, {4, 0}},
       {{0, 1}, {3, 1}, {4, 0}}},
      {"small town to capital: the top office has a counterpart", 3, 5, {{2, 0}}, {{3, 0}}},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    cl_OfficeTree* old = TownOfLevel(c.from);
    ASSERT_NE(old, nullptr);
    std::vector<cl_Sim*> sims;
    for (auto const& [level, index] : c.held) sims.push_back(Holder(level, index));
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
      EXPECT_EQ(old->GetOffice(c.held[i].first, c.held[i].second)->GetHolderID(), 0);
    }
    EXPECT_EQ(Changes(), std::to_string(c.from) + ">" + std::to_string(c.to) + ";");
    // The old tree leaves the world at the end of the frame, so only one tree of the town runs and
    // is saved.
    m_spWorld->RemoveObjects();
    EXPECT_EQ(TreesInWorld(), trees) << "the old tree is gone";
    EXPECT_EQ(m_spTown->GetOfficeTree(), tree);
  }
}

TEST_F(SettlementLevelTest, AHolderWithoutCounterpartStaysWithoutOffice) {
  // A village has three offices at level 0, a small town two at level 1.
  TownOfLevel(2);
  cl_Sim* watchman = Holder(0, 2);
  cl_Sim* scribe = Holder(0, 1);
  ASSERT_TRUE(m_spTown->SetCityLevel(EN_CITYLEVEL_SMALLTOWN));
  EXPECT_FALSE(watchman->HasOffice());
  EXPECT_EQ(PlaceOf(scribe), std::make_pair(1, 1));
}

TEST_F(SettlementLevelTest, AShrinkingTownKeepsItsTreeAndTheLevelIsHeldToOneToSix) {
  cl_OfficeTree* tree = TownOfLevel(4);
  cl_Sim* judge = Holder(2, 1);
  EXPECT_TRUE(m_spTown->SetCityLevel(EN_CITYLEVEL_SMALLTOWN));
  EXPECT_EQ(m_spTown->GetOfficeTree(), tree);
  EXPECT_EQ(PlaceOf(judge), std::make_pair(2, 1));
  EXPECT_EQ(Changes(), "4>3;");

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
  m_spTown->SetValueInt("FailSet", 1);
  EXPECT_FALSE(m_spTown->SetCityLevel(EN_CITYLEVEL_SMALLTOWN));
  EXPECT_EQ(m_spTown->GetCityLevel(), EN_CITYLEVEL_SMALLTOWN);
}

// The script's answer, cut toward zero and held to the levels, decides; what is no level
// changes nothing.
TEST_F(SettlementLevelTest, TheScriptsAnswerMovesTheTown) {
  struct st_Case {
    char const* what;
    int from;
    char const* property;  // set on the town: "Answer" with `answer`, or a flag
    float answer;
    bool changed;
    int level;
    char const* changes;
  } const cases[] = {
      {"3.9 at level 3 is level 3", 3, "Answer", 3.9f, false, 3, ""},
      {"4 at level 3", 3, "Answer", 4.0f, true, 4, "3>4;"},
      {"below the levels at level 1 is level 1", 1, "Answer", 0.5f, false, 1, ""},
      {"above the levels at level 6 is level 6", 6, "Answer", 9.0f, false, 6, ""},
      {"above the levels at level 2", 2, "Answer", 9.0f, true, 6, "2>6;"},
      {"a text is no level", 3, "Text", 0.0f, false, 3, ""},
      {"a failing script", 3, "Fail", 0.0f, false, 3, ""},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    for (char const* flag : {"Answer", "Text", "Fail"}) m_spTown->RemoveProperty(flag);
    TownOfLevel(c.from);
    m_spTown->SetValueFloat(c.property, c.answer);
    EXPECT_EQ(m_spTown->CalcNewCityLevel(false), c.changed);
    EXPECT_EQ(m_spTown->GetCityLevel(), c.level);
    EXPECT_EQ(Changes(), c.changes);
  }

  // A trading post asks nothing.
  m_spTown->RemoveProperty("Fail");
  TownOfLevel(3);
  m_spTown->SetValueFloat("Answer", 5.0f);
  m_spTown->SetKontor(true);
  EXPECT_FALSE(m_spTown->CalcNewCityLevel(false));
  EXPECT_FALSE(m_spTown->CalcNewCityLevel(true));
  EXPECT_EQ(m_spTown->GetCityLevel(), 3);
}

TEST_F(SettlementLevelTest, AChangeWaitsForTheTownHallsCutsceneButNotAtStartUp) {
  TownOfLevel(3);
  cl_Building* hall = TownHall();
  ASSERT_NE(hall, nullptr);
  m_spTown->SetValueFloat("Answer", 4.0f);
  hall->SetValueInt("CutsceneAhead", 1);
  EXPECT_FALSE(m_spTown->CalcNewCityLevel(false));
  EXPECT_EQ(m_spTown->GetCityLevel(), 3);
  EXPECT_EQ(hall->GetValueInt("CityLevelUpAhead"), 1);
  EXPECT_EQ(Changes(), "");

  // The cutscene played: the next hour makes the change and clears the note.
  hall->SetValueInt("CutsceneAhead", 0);
  EXPECT_TRUE(m_spTown->CalcNewCityLevel(false));
  EXPECT_EQ(m_spTown->GetCityLevel(), 4);
  EXPECT_EQ(hall->GetProperty("CityLevelUpAhead"), nullptr);

  // At the world's set-up the start level is taken at once.
  hall->SetValueInt("CutsceneAhead", 1);
  m_spTown->SetValueFloat("Answer", 2.0f);
  EXPECT_TRUE(m_spTown->CalcNewCityLevel(true));
  EXPECT_EQ(m_spTown->GetCityLevel(), 2);
  EXPECT_EQ(hall->GetProperty("CityLevelUpAhead"), nullptr);
}

// The hour moves the town as far as the answers go, at most six changes, and ends with the
// town's hourly script.
TEST_F(SettlementLevelTest, TheHourlyStepEndsAndTheHourScriptRunsLast) {
  TownOfLevel(3);
  m_spTown->SetValueFloat("Answer", 9.0f);
  m_spTown->PingHour();
  EXPECT_EQ(m_spTown->GetCityLevel(), 6);
  EXPECT_EQ(Changes(), "3>6;run;");

  // Answers that change every time: six changes, then the script.
  m_spTown->RemoveProperty("Changes");
  m_spTown->SetValueInt("Swing", 3);
  m_spTown->PingHour();
  EXPECT_EQ(Changes(), "6>2;2>3;3>2;2>3;3>2;2>3;run;");

  // Without the hour script the ping still ends.
  std::filesystem::remove(m_Folder / "scripts" / "City" / "CityPingHour.lua");
  m_spTown->RemoveProperty("Swing");
  m_spTown->RemoveProperty("Changes");
  m_spTown->PingHour();
  EXPECT_EQ(m_spTown->GetCityLevel(), 6);
}

// The data pack's town scripts: a town starts as a village, follows the level it is meant to
// reach, and counts its hours.
TEST_F(SettlementLevelTest, TheDataPacksTownScriptsRun) {
  auto* core = yarvo::kernel::cl_Core::GetInstance();
  core->UnregisterNode("\\ScriptMgr");
  UseDataPackScripts();
  auto* scripts = yarvo::shellkit::cl_LuaScriptMgr::GetInstance();
  scripts->RegisterBinding("playcore", &yarvo::playcore::RegisterPlaycoreBinding);
  core->RegisterNode(*scripts, "\\ScriptMgr");

  EXPECT_TRUE(m_spTown->CalcNewCityLevel(true));
  EXPECT_EQ(m_spTown->GetCityLevel(), EN_CITYLEVEL_VILLAGE);
  EXPECT_FALSE(m_spTown->CalcNewCityLevel(false));
  m_spTown->SetValueInt("TargetLevel", 4);
  m_spTown->PingHour();
  EXPECT_EQ(m_spTown->GetCityLevel(), EN_CITYLEVEL_TOWN);
  EXPECT_EQ(m_spTown->GetValueInt("HoursSeen"), 1);
}

}  // namespace
}  // namespace objtest
