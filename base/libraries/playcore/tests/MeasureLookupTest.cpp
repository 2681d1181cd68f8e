// The measure lookup: which offers an object gets for which target, built once from the
// database; the permission list; the filter requirements of several selected objects.
#include <algorithm>

#include "MeasureFixture.h"
#include "playcore/Position.h"
#include "services/Database.h"
#include "services/FileSystem.h"
#include "services/Log.h"

namespace measuretest {
namespace {

using yarvo::services::cl_LogCapture;
using yarvo::services::EN_LOG_LEVEL_ERROR;

TEST_F(MeasureFixture, TheLookupIsReadOnceForEveryObject) {
  int const before = cl_MeasureSimObject::GetMeasureLookupBuildCount();
  EXPECT_FALSE(cl_MeasureSimObject::HasMeasureLookup());
  auto a = Runner(1);
  auto b = Runner(2);
  EXPECT_EQ(cl_MeasureSimObject::GetMeasureLookupBuildCount(), before + 1);
  EXPECT_EQ(cl_MeasureSimObject::GetMeasureLookupSize(), 4);
  // Types with a name, in ID order; a record without a name is left out.
  auto const& types = cl_MeasureSimObject::GetMeasureTypes();
  EXPECT_EQ(types.size(), 3u);
  EXPECT_STREQ(types.at(12).GetBuffer(), "Item");
  EXPECT_EQ(types.count(5), 0u);

  // Freed with the library, read again by the next object.
  cl_MeasureSimObject::ClearMeasureLookup();
  EXPECT_FALSE(cl_MeasureSimObject::HasMeasureLookup());
  auto c = Runner(1);
  EXPECT_EQ(cl_MeasureSimObject::GetMeasureLookupBuildCount(), before + 2);
}

TEST_F(MeasureFixture, OffersByObjectTypeTargetAndUse) {
  auto sim = Runner(1, "sim");
  auto building = Runner(2, "building");
  auto dynasty = Runner(0, "dynasty");
  auto any = Runner(3, "any");
  cl_SmartPointer<cl_Position> place = new cl_Position("place");
  struct {
    char const* what;
    cl_MeasureSimObject* actor;
    cl_CoreNode* target;
    bool instant;
    bool selectionOnly;
    int type;
    int runType;
    std::vector<int> ids;
  } const cases[] = {
      // Equal GUI order keeps the rows' order (Walk before Fight, Apple before It).
      {"sim alone", sim, nullptr, false, false, -1, 2, {2, 1, 3, 4, 5}},
      {"sim itself is no target", sim, sim, false, false, -1, 2, {2, 1, 3, 4, 5}},
      {"another run type", sim, nullptr, false, false, -1, 1, {2, 1, 4, 5}},
      {"items only", sim, nullptr, false, false, 12, 2, {4, 5}},
      {"selection only", sim, nullptr, false, true, -1, 2, {2, 1}},
      {"sim on a sim", sim, any, false, false, -1, 2, {4}},
      {"sim on a building", sim, building, false, false, -1, 2, {3, 4}},
      // 99 reaches types 1 to 3 but not 0.
      {"sim on the dynasty", sim, dynasty, false, false, -1, 2, {}},
      {"instant on a building", sim, building, true, false, -1, 2, {3, 4}},
      // The highest object value reaches every type but 0, and its own type once.
      {"dynasty alone", dynasty, nullptr, false, false, -1, 2, {6}},
      {"dynasty on a place", dynasty, place, false, false, -1, 2, {6}},
      {"any alone", any, nullptr, false, false, -1, 2, {4, 5}},
      {"building instant on a sim", building, sim, true, false, -1, 2, {7, 4}},
      {"building on a sim", building, sim, false, false, -1, 2, {4}},
  };
  for (auto const& c : cases) {
    std::vector<st_MeasureLookup*> out;
    int const n = c.actor->FindValidMeasures(out, c.runType, 0, nullptr, c.instant, c.selectionOnly,
                                             c.type, c.target, true);
    EXPECT_EQ(IDs(out), c.ids) << c.what;
    EXPECT_EQ(n, static_cast<int>(c.ids.size())) << c.what;
  }

  // Instant use needs a target: -1 and what was in the list stays.
  std::vector<st_MeasureLookup*> out = {cl_MeasureSimObject::GetMeasureDesc(1)};
  EXPECT_EQ(sim->FindValidMeasures(out, 2, 0, nullptr, true, false, -1, nullptr, true), -1);
  EXPECT_EQ(IDs(out), std::vector<int>{1});
  // Entries already in the list count in the result.
  EXPECT_EQ(sim->FindValidMeasures(out, 2, 0, nullptr, false, false, -1, building, true), 3);
}

TEST_F(MeasureFixture, ATypeOutsideTheLookupGetsNothing) {
  cl_LogCapture log;
  for (int type : {4, -1, 1000}) {
    auto outside = Runner(type);
    std::vector<st_MeasureLookup*> out;
    EXPECT_EQ(outside->FindValidMeasures(out, 0, 0, nullptr, false, false, -1, nullptr, false), 0)
        << type;
    EXPECT_TRUE(out.empty()) << type;
    EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_ERROR, "Not a valid MeasureObject")) << type;
    EXPECT_FALSE(outside->IsValidMeasure(1, nullptr, nullptr, 0)) << type;
    log.Clear();
  }
  // Before any lookup exists the answer is -1.
  cl_MeasureSimObject::ClearMeasureLookup();
  cl_Runner early(1);
  std::vector<st_MeasureLookup*> out;
  EXPECT_EQ(early.FindValidMeasures(out, 0, 0, nullptr, false, false, -1, nullptr, false), -1);
}

// A measure added to an object takes the targeting of its first offer in the object's map, and
// the first measure of its entry on an object type notes every offer's target key, in the map's
// order (an offer met twice under one key is noted twice). The lookup read again from another
// database gives that database's offers.
TEST_F(MeasureFixture, AMeasureTakesItsFirstOfferAndNotesEveryOffersTargets) {
  using t_Targets = std::vector<std::pair<int, int>>;
  auto const noted = [](int entry) {
    t_Targets out;
    auto const range = cl_Measure::m_MeasureTargets.equal_range(entry);
    for (auto it = range.first; it != range.second; ++it)
      out.emplace_back(it->second.m_OwnerKind, it->second.m_TargetKind);
    return out;
  };
  struct st_Case {
    char const* what;
    int type;
    int entry;
    int filter;
    char const* flag;
    char const* message;
    char const* panel;
    t_Targets targets;
  };
  st_Case const first[] = {
      {"greet", 1, 2, 2, "Sim", "@L_MEASURE_Greet_TARGET", "GreetPanel", {{1, -1}, {1, 1}}},
      {"fight", 1, 3, 0, "", "@L_MEASURE_Fight_TARGET", "", {{1, -1}, {1, 1}, {1, 2}}},
      // Offered to the highest type, which reaches the others.
      {"item", 1, 4, 0, "", "@L_ITEM_Apple_TARGET", "", {{1, -1}, {1, 1}, {1, 2}, {1, 3}}},
      {"item on a building",
       2,
       4,
       0,
       "",
       "@L_ITEM_Apple_TARGET",
       "",
       {{1, -1}, {1, 1}, {1, 2}, {1, 3}, {2, -1}, {2, 1}, {2, 2}, {2, 3}}},
      // Not offered to sims: nothing is taken, nothing noted.
      {"pray", 1, 6, 7, "kept", "kept", "kept", {}},
  };
  auto const check = [&](st_Case const& c, char const* round) {
    auto runner = Runner(c.type);
    cl_SmartPointer<cl_Measure> measure = new cl_Measure();
    ASSERT_TRUE(measure->InitByDatabaseID(c.entry)) << c.what;
    measure->SetTargetFilterID(7);
    for (auto set :
         {&cl_Measure::SetTargetFlag, &cl_Measure::SetTargetMessage, &cl_Measure::SetPanelName})
      (measure.Get()->*set)("kept");
    ASSERT_TRUE(runner->AddNewMeasure(*measure, -1, false, false)) << c.what;
    EXPECT_EQ(measure->GetTargetFilterID(), c.filter) << c.what << round;
    EXPECT_STREQ(measure->GetTargetFlag().GetBuffer(), c.flag) << c.what << round;
    EXPECT_STREQ(measure->GetTargetMessage().GetBuffer(), c.message) << c.what << round;
    EXPECT_STREQ(measure->GetPanelName().GetBuffer(), c.panel) << c.what << round;
    EXPECT_EQ(noted(c.entry), c.targets) << c.what << round;
  };
  // A second measure of the same entry and type takes the same and notes nothing more.
  for (auto const& c : first) {
    check(c, " first");
    check(c, " again");
  }

  Close();
  DropDatabase();
  Open(std::string(kMeasureSql) +
       "INSERT INTO MeasureToObjects VALUES (7, 1, 2, 0, 5, 0, NULL, 'Other', 0, 0, '[2]');");
  st_Case const second[] = {
      {"greet offered twice",
       1,
       2,
       2,
       "Sim",
       "@L_MEASURE_Greet_TARGET",
       "GreetPanel",
       {{1, -1}, {1, -1}, {1, 1}, {1, 2}}},
      {"fight as before", 1, 3, 0, "", "@L_MEASURE_Fight_TARGET", "", {{1, -1}, {1, 1}, {1, 2}}},
  };
  for (auto const& c : second) check(c, " another database");
}

TEST_F(MeasureFixture, WithoutMeasureObjectsEveryQueryFindsNothing) {
  Close();
  DropDatabase();
  Open(
      "CREATE TABLE Measures (id INTEGER PRIMARY KEY, name TEXT); INSERT INTO Measures VALUES (1, "
      "'Walk');");
  auto sim = Runner(1);
  EXPECT_TRUE(cl_MeasureSimObject::HasMeasureLookup());
  EXPECT_EQ(cl_MeasureSimObject::GetMeasureLookupSize(), 0);
  std::vector<st_MeasureLookup*> out;
  EXPECT_EQ(sim->FindValidMeasures(out, 0, 0, nullptr, false, false, -1, nullptr, false), 0);
  EXPECT_EQ(cl_MeasureSimObject::GetMeasureDesc(1), nullptr);
}

TEST_F(MeasureFixture, LabelsOfMeasuresAndItems) {
  auto sim = Runner(1);
  struct {
    int id;
    char const* name;
    char const* tooltip;
    char const* target;
  } const cases[] = {
      {1, "@L_MEASURE_Walk_NAME_+0", "@L_MEASURE_Walk_TOOLTIP", "@L_MEASURE_Walk_TARGET"},
      {4, "@L_ITEM_Apple_NAME_+0", "@L_ITEM_Apple_TOOLTIP", "@L_ITEM_Apple_TARGET"},
      // An item name shorter than its prefix has an empty key, never bytes past its end.
      {5, "@L_ITEM__NAME_+0", "@L_ITEM__TOOLTIP", "@L_ITEM__TARGET"},
  };
  for (auto const& c : cases) {
    st_MeasureLookup const* desc = cl_MeasureSimObject::GetMeasureDesc(c.id);
    ASSERT_NE(desc, nullptr) << c.id;
    EXPECT_STREQ(desc->m_NameLabel.GetBuffer(), c.name);
    EXPECT_STREQ(desc->m_TooltipLabel.GetBuffer(), c.tooltip);
    EXPECT_STREQ(desc->m_TargetLabel.GetBuffer(), c.target);
  }
  struct {
    char const* name;
    int type;
    char const* key;
  } const keys[] = {{"It_Apple", 12, "Apple"}, {"Wal", 12, ""}, {"It", 12, ""},     {"", 12, ""},
                    {nullptr, 12, ""},         {"It", 1, "It"}, {"Walk", 1, "Walk"}};
  for (auto const& k : keys) {
    yarvo::kernel::cl_String const key = cl_MeasureSimObject::LabelKey(k.name, k.type);
    EXPECT_STREQ(key.GetBuffer() ? key.GetBuffer() : "", k.key)
        << (k.name ? k.name : "null") << " " << k.type;
  }
  // The fields of a record and its offer row.
  st_MeasureLookup const* greet = cl_MeasureSimObject::GetMeasureDesc(2);
  ASSERT_NE(greet, nullptr);
  EXPECT_EQ(greet->m_InterruptValue, 20);
  EXPECT_EQ(greet->m_ObjectFilterID, 1);
  EXPECT_EQ(greet->m_TargetFilterID, 2);
  EXPECT_STREQ(greet->m_Panel.GetBuffer(), "GreetPanel");
  EXPECT_STREQ(greet->m_PanelParam.GetBuffer(), "warm");
  EXPECT_STREQ(greet->m_MouseIcon.GetBuffer(), "greet.tga");
  EXPECT_TRUE(greet->m_bHasTargets);
  EXPECT_TRUE(greet->m_bSelection);
  EXPECT_FALSE(cl_MeasureSimObject::GetMeasureDesc(1)->m_bHasTargets);
}

TEST_F(MeasureFixture, PermissionModes) {
  cl_Runner runner(1);
  auto allowed = [&](int id) {
    return std::pair{runner.MeasureIsAllowed(id, EN_MEASURE_DISABLE_OWN),
                     runner.MeasureIsAllowed(id, EN_MEASURE_DISABLE_TARGET)};
  };
  using P = std::pair<bool, bool>;
  // Mode 4 (the default): listed measures are forbidden for their role or both.
  runner.MeasureDisable(1, EN_MEASURE_DISABLE_BOTH);
  runner.MeasureDisable(2, EN_MEASURE_DISABLE_OWN);
  runner.MeasureDisable(2, EN_MEASURE_DISABLE_TARGET);  // an existing entry keeps its role
  EXPECT_EQ(allowed(1), (P{false, false}));
  EXPECT_EQ(allowed(2), (P{false, true}));
  EXPECT_EQ(allowed(3), (P{true, true}));
  EXPECT_TRUE(runner.MeasureEnable(2, EN_MEASURE_DISABLE_TARGET));  // mode 4: removed
  EXPECT_EQ(allowed(2), (P{true, true}));
  runner.AllowAllMeasures();
  EXPECT_EQ(allowed(1), (P{true, true}));

  // Mode 3: only listed measures are allowed.
  runner.SetMeasureDisableMode(EN_MEASURE_DISABLE_ONLY_LISTED);
  runner.MeasureDisable(3, EN_MEASURE_DISABLE_BOTH);  // not listed: nothing changes
  EXPECT_EQ(allowed(3), (P{false, false}));
  runner.MeasureEnable(3, EN_MEASURE_DISABLE_TARGET);
  runner.MeasureEnable(4, EN_MEASURE_DISABLE_BOTH);
  EXPECT_EQ(allowed(3), (P{false, true}));
  EXPECT_EQ(allowed(4), (P{true, true}));
  runner.MeasureDisable(4, EN_MEASURE_DISABLE_OWN);  // mode 3: removed whatever the role
  EXPECT_EQ(allowed(4), (P{false, false}));
  // Other modes allow everything.
  runner.SetMeasureDisableMode(EN_MEASURE_DISABLE_TARGET);
  EXPECT_EQ(allowed(4), (P{true, true}));
  runner.AllowAllMeasures();
  EXPECT_EQ(runner.GetMeasureDisableMode(), EN_MEASURE_DISABLE_LISTED_FORBIDDEN);
}

TEST_F(MeasureFixture, PermissionsOfActorAndTargetLimitTheOffers) {
  auto sim = Runner(1, "sim");
  auto other = Runner(3, "other");
  auto offers = [&]() {
    std::vector<st_MeasureLookup*> out;
    sim->FindValidMeasures(out, 2, 0, nullptr, false, false, -1, other, true);
    return IDs(out);
  };
  EXPECT_EQ(offers(), (std::vector<int>{4}));
  other->MeasureDisable(4, EN_MEASURE_DISABLE_OWN);  // the target's own role does not matter
  EXPECT_EQ(offers(), (std::vector<int>{4}));
  other->AllowAllMeasures();
  other->MeasureDisable(4, EN_MEASURE_DISABLE_TARGET);
  EXPECT_EQ(offers(), (std::vector<int>{}));
  other->AllowAllMeasures();
  sim->MeasureDisable(4, EN_MEASURE_DISABLE_OWN);
  EXPECT_EQ(offers(), (std::vector<int>{}));
  EXPECT_FALSE(sim->IsValidMeasure(4, nullptr, other, 0));
}

TEST_F(MeasureFixture, SeveralSelectedObjectsShareOffersAndMeetTheirFilters) {
  auto adult = Runner(1, "adult", 10, 30);
  auto child = Runner(1, "child", 10, 8);
  auto dead = Runner(1, "dead", 0, 40);
  auto building = Runner(2, "building");
  cl_SmartPointer<cl_CoreNode> selection = new cl_CoreNode("selection");
  auto find = [&](std::vector<cl_MeasureSimObject*> actors, cl_CoreNode* target,
                  bool instant = false) {
    selection->RemoveAllLinks();
    for (cl_MeasureSimObject* actor : actors) selection->AddLink(*actor);
    std::vector<st_MeasureLookup*> out;
    int const n = cl_MeasureSimObject::FindValidMeasures(out, selection, nullptr, 2, 0, instant,
                                                         false, -1, target, true);
    EXPECT_EQ(n, static_cast<int>(out.size()));
    return IDs(out);
  };
  // Greet asks the actor to be alive (1) and the target to be adult (2).
  EXPECT_EQ(find({adult}, child), (std::vector<int>{3, 4}));
  EXPECT_EQ(find({child}, adult), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(find({dead}, adult), (std::vector<int>{3, 4}));
  // The intersection in the first object's order; every object meets the requirements.
  EXPECT_EQ(find({child, adult}, adult), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(find({child, dead}, adult), (std::vector<int>{3, 4}));
  EXPECT_EQ(find({adult, building}, child), (std::vector<int>{4}));
  EXPECT_EQ(find({}, adult), (std::vector<int>{}));
  // Fight used instantly asks its target to be alive (1).
  EXPECT_EQ(find({adult}, dead, true), (std::vector<int>{4}));
  EXPECT_EQ(find({adult}, child, true), (std::vector<int>{3, 4}));

  // The session value GUI/UseMeasureRequirements 0 drops the filters.
  SetSession("GUI", "UseMeasureRequirements", 0);
  EXPECT_EQ(find({child, dead}, adult), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(find({adult}, child), (std::vector<int>{2, 3, 4}));

  // The validity of one measure checks the same filters.
  SetSession("GUI", "UseMeasureRequirements", 1);
  EXPECT_FALSE(adult->IsValidMeasure(2, nullptr, adult, 0));  // itself
  EXPECT_TRUE(child->IsValidMeasure(2, nullptr, adult, 0));
  EXPECT_FALSE(adult->IsValidMeasure(2, nullptr, child, 0));
  EXPECT_FALSE(dead->IsValidMeasure(2, nullptr, adult, 0));
  EXPECT_TRUE(adult->IsValidMeasure(2, nullptr, nullptr, 0));
  EXPECT_FALSE(adult->IsValidMeasure(7, nullptr, child, 0));  // not a sim's measure
}

}  // namespace
}  // namespace measuretest

namespace measuretest {
namespace {

// The data pack's measures: its item with a two-letter name, the offers for every type but 0,
// the gaps in its IDs, offers in GUI order.
TEST(MeasureDataPack, OffersOfTheDataPack) {
  auto* files = yarvo::services::cl_FileSystem::GetInstance();
  ASSERT_TRUE(files->Init(ORVELII_DATA_PACK_DIR, ORVELII_DATA_PACK_DIR, ORVELII_DATA_PACK_DIR));
  auto* database = yarvo::services::cl_Database::Create();
  ASSERT_TRUE(database->Import("db/tables.dbt"));
  cl_MeasureSimObject::ClearMeasureLookup();
  cl_Runner sim(1);
  cl_Runner other(2);
  cl_Runner dynasty(0);
  sim.Init(nullptr, nullptr);
  EXPECT_EQ(cl_MeasureSimObject::GetMeasureLookupSize(), 12);  // "AnyObject", the last, is 11
  st_MeasureLookup const* item = cl_MeasureSimObject::GetMeasureDesc(6);
  ASSERT_NE(item, nullptr);
  EXPECT_STREQ(item->m_NameLabel.GetBuffer(), "@L_ITEM__NAME_+0");
  EXPECT_EQ(cl_MeasureSimObject::GetMeasureDesc(5), nullptr);  // a gap
  std::vector<st_MeasureLookup*> out;
  sim.FindValidMeasures(out, 0, 0, nullptr, false, false, -1, nullptr, false);
  EXPECT_TRUE(std::is_sorted(out.begin(), out.end(), [](st_MeasureLookup* a, st_MeasureLookup* b) {
    return a->m_GuiOrder < b->m_GuiOrder;
  }));
  // Bread and Attack (99) reach a sim and another object, never the dynasty.
  auto on = [&](cl_MeasureSimObject& target, bool instant) {
    out.clear();
    sim.FindValidMeasures(out, 0, 0, nullptr, instant, false, -1, &target, false);
    return IDs(out);
  };
  EXPECT_EQ(on(other, false), (std::vector<int>{10, 4}));
  EXPECT_EQ(on(dynasty, false), (std::vector<int>{}));
  EXPECT_EQ(on(other, true), (std::vector<int>{10, 4}));
  cl_MeasureSimObject::ClearMeasureLookup();
  yarvo::services::cl_Database::DestroyInstance();
  yarvo::services::cl_FileSystem::DestroyInstance();
}

}  // namespace
}  // namespace measuretest
