// Builders for the measure tests: a small measure database with named filters, a world, the
// filter manager at "\FilterManager", and measure-running objects of a chosen type.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DatabaseFixture.h"
#include "kernel/Core.h"
#include "playcore/FilterManager.h"
#include "playcore/Measure.h"
#include "playcore/MeasureSimObject.h"
#include "playcore/ScriptRunContext.h"
#include "playcore/SimWorld.h"
#include "services/FileSystem.h"
#include "services/Variant.h"
#include "shellkit/LuaScript.h"
#include "shellkit/LuaScriptMgr.h"

extern "C" {
#include "lua.h"
}

namespace measuretest {

using namespace yarvo::playcore;
using yarvo::cl_SmartPointer;
using yarvo::kernel::cl_CoreNode;

// Four object types (0 to 3; offers for 3 reach 1 to 3). Measures 1 to 3 are a sim's own,
// 4 and 5 items for every type but 0, 6 the dynasty's, 7 an instant-only one of type 2.
inline char const kMeasureSql[] = R"(
CREATE TABLE Measures (id INTEGER PRIMARY KEY, name TEXT, script TEXT, type INTEGER, runtype INTEGER,
  interruptvalue INTEGER, icon_path TEXT, panel TEXT, panelparam TEXT, guiorder INTEGER);
INSERT INTO Measures VALUES (1, 'Walk', NULL, 1, 0, 10, 'walk.tga', NULL, NULL, 2);
INSERT INTO Measures VALUES (2, 'Greet', NULL, 2, 0, 20, NULL, 'GreetPanel', 'warm', 1);
INSERT INTO Measures VALUES (3, 'Fight', NULL, 3, 2, 30, NULL, NULL, NULL, 2);
INSERT INTO Measures VALUES (4, 'It_Apple', NULL, 12, 0, 5, NULL, NULL, NULL, 3);
INSERT INTO Measures VALUES (5, 'It', NULL, 12, 0, 5, NULL, NULL, NULL, 3);
INSERT INTO Measures VALUES (6, 'Pray', NULL, 4, 0, 15, NULL, NULL, NULL, 0);
INSERT INTO Measures VALUES (7, 'Bless', NULL, 4, 0, 15, NULL, NULL, NULL, 0);
CREATE TABLE MeasureObjects (id INTEGER PRIMARY KEY, name TEXT);
INSERT INTO MeasureObjects VALUES (0, 'Dynasty'), (1, 'Sim'), (2, 'Building'), (3, 'Any');
CREATE TABLE MeasureToObjects (id INTEGER PRIMARY KEY, object INTEGER, measureid INTEGER, objectfilter INTEGER,
  targetfilter INTEGER, instantmeasurefilter INTEGER, mouseicon TEXT, targetflag TEXT, useinstantmeasure INTEGER,
  selectionmode INTEGER, targets LIST);
INSERT INTO MeasureToObjects VALUES (0, 1, 1, 0, 0, 0, NULL, NULL, 0, 1, '[]');
INSERT INTO MeasureToObjects VALUES (1, 1, 2, 1, 2, 0, 'greet.tga', 'Sim', 0, 1, '[1]');
INSERT INTO MeasureToObjects VALUES (2, 1, 3, 0, 0, 1, NULL, NULL, 2, 0, '[1, 2]');
INSERT INTO MeasureToObjects VALUES (3, 3, 4, 0, 0, 0, NULL, NULL, 2, 0, '[99]');
INSERT INTO MeasureToObjects VALUES (4, 3, 5, 0, 0, 0, NULL, NULL, 0, 0, '[]');
INSERT INTO MeasureToObjects VALUES (5, 0, 6, 0, 0, 0, NULL, NULL, 0, 0, '[4]');
INSERT INTO MeasureToObjects VALUES (6, 2, 7, 0, 0, 0, NULL, NULL, 1, 1, '[1]');
CREATE TABLE MeasureType (id INTEGER PRIMARY KEY, name TEXT);
INSERT INTO MeasureType VALUES (1, 'Movement'), (2, 'Social'), (5, NULL), (12, 'Item');
CREATE TABLE Filter (id INTEGER PRIMARY KEY, name TEXT, filter TEXT);
INSERT INTO Filter VALUES (1, 'IsAlive', '__F((Object.Property.Health > 0))');
INSERT INTO Filter VALUES (2, 'IsAdult', '__F((Object.Property.Age >= 16))');
)";

// A measure-running object of a given type; its priority rule and requirements are reachable.
class cl_Runner : public cl_MeasureSimObject {
 public:
  // The type is the ID of a MeasureObjects row, written straight into the inherited field. Nothing
  // is checked here, so tests can also pass types outside the table, such as -1 or 1000.
  explicit cl_Runner(int type) { m_iMeasureObjectDBID = type; }
  using cl_MeasureSimObject::CheckMeasurePriority;
  using cl_MeasureSimObject::CheckMeasureRequirement;
  // Only a loaded savegame sets the death report in the game.
  void SetNotifyDeath(bool on) { m_bNotifyDeath = on; }
  // Counts the call and then lets the base class do its work, so a test can check how often a
  // clean-up ran without changing what it does.
  void MeasureCleanUp(cl_Measure* measure) override {
    ++m_CleanUps;
    cl_MeasureSimObject::MeasureCleanUp(measure);
  }
  int m_CleanUps = 0;
};

// The measure IDs of offers, in order.
inline std::vector<int> IDs(std::vector<st_MeasureLookup*> const& offers) {
  // The order is kept as found, because the tests compare it with the expected GUI order. A null
  // entry is not allowed, since each offer is dereferenced.
  std::vector<int> ids;
  for (st_MeasureLookup const* offer : offers) ids.push_back(offer->m_MeasureID);
  return ids;
}

// Holds one world and one filter manager per test. Open and Close are separate from SetUp and
// TearDown so that a test can change databases midway: Close, DropDatabase, then Open with other
// SQL. Runners made before such a change belong to the earlier lookup.
class MeasureFixture : public dbtest::DatabaseFixture {
 protected:
  void SetUp() override { Open(kMeasureSql); }
  // Close comes first, so the world and the lookup are let go before the base fixture's own
  // clean-up.
  void TearDown() override {
    Close();
    dbtest::DatabaseFixture::TearDown();
  }

  void Open(std::string const& sql) {
    // The lookup is shared by all measure objects and built once, by the first runner's Init.
    // Without clearing it, offers read from an earlier database would answer for the new one.
    cl_MeasureSimObject::ClearMeasureLookup();
    MakeDatabase(sql);
    m_spWorld->SetRenderable(false);
    // A failure returns from Open alone, not from its caller, and leaves the filter manager
    // unregistered. Close allows for that.
    ASSERT_TRUE(m_spWorld->Init());
    m_spFilters = new cl_FilterManager();
    m_spFilters->Init();
    yarvo::kernel::cl_Core::GetInstance()->RegisterNode(*m_spFilters, "\\FilterManager", true);
  }
  // Undoes Open but keeps the world object, which a later Open initialises again. Offer pointers
  // taken from the lookup must not be used after this.
  void Close() {
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    // The node is looked up first because Open may have stopped before registering it.
    if (core->FindNode("\\FilterManager")) core->UnregisterNode("\\FilterManager");
    m_spWorld->Exit();
    cl_MeasureSimObject::ClearMeasureLookup();
  }

  // A runner of that type in the world, initialised (which builds the lookup).
  cl_SmartPointer<cl_Runner> Runner(int type, char const* name = "runner", int health = 10,
                                    int age = 30) {
    // Health and Age are what the two filters read. The defaults 10 and 30 pass both; health 0
    // fails IsAlive (0 > 0) and age 8 fails IsAdult (8 >= 16). They are set before Init, so the
    // object is complete when it starts.
    cl_SmartPointer<cl_Runner> runner = new cl_Runner(type);
    runner->SetName(name);
    runner->SetValueInt("Health", health);
    runner->SetValueInt("Age", age);
    m_spWorld->AddChild(*runner);
    // The first runner after Open builds the lookup here; later ones use the one already built. A
    // failure is only reported, and the runner is returned all the same.
    EXPECT_TRUE(runner->Init(m_spWorld, nullptr));
    return runner;
  }
  void SetSession(char const* section, char const* key, int value) {
    // Section and key are joined into one property name on the world: "GUI" and
    // "UseMeasureRequirements" give "Session:GUI/UseMeasureRequirements".
    m_spWorld->SetValueInt((std::string("Session:") + section + "/" + key).c_str(), value);
  }

  // Made with the fixture, which the test framework builds anew for each test, so no world is
  // carried from one test to the next.
  cl_SmartPointer<cl_SimWorld> m_spWorld = new cl_SimWorld();
  cl_SmartPointer<cl_FilterManager> m_spFilters;
};

// Running measures with the repository's scripts under "Measures/Run/": 1 works until stopped,
// 2 breaks, 3 ends soon, 4 is 1 with priority 500, 5 asks the player to choose.
inline char const kRunSql[] = R"(
CREATE TABLE Measures (id INTEGER PRIMARY KEY, name TEXT, script TEXT, classscript TEXT, type INTEGER,
  runtype INTEGER, interruptvalue INTEGER, icon_path TEXT, panel TEXT, panelparam TEXT, guiorder INTEGER,
  basexp INTEGER, notargetattach INTEGER);
INSERT INTO Measures VALUES (1, 'Work', 'Run/Work.lua', NULL, 1, 0, 10, NULL, NULL, NULL, 1, 0, 0);
INSERT INTO Measures VALUES (2, 'Fail', 'Run/Fail.lua', NULL, 1, 0, 10, NULL, NULL, NULL, 2, 0, 0);
INSERT INTO Measures VALUES (3, 'Brief', 'Run/Brief.lua', NULL, 1, 0, 10, NULL, NULL, NULL, 3, 0, 0);
INSERT INTO Measures VALUES (4, 'Urgent', 'Run/Work.lua', NULL, 1, 0, 500, NULL, NULL, NULL, 4, 0, 0);
INSERT INTO Measures VALUES (5, 'Choose', 'Run/Choose.lua', NULL, 2, 0, 10, NULL, 'ChoosePanel', NULL, 5, 0, 0);
INSERT INTO Measures VALUES (6, 'Watch', 'Run/Choose.lua', NULL, 2, 0, 10, NULL, NULL, NULL, 6, 0, 1);
CREATE TABLE MeasureObjects (id INTEGER PRIMARY KEY, name TEXT);
INSERT INTO MeasureObjects VALUES (0, 'Dynasty'), (1, 'Sim'), (2, 'Any');
CREATE TABLE MeasureToObjects (id INTEGER PRIMARY KEY, object INTEGER, measureid INTEGER, objectfilter INTEGER,
  targetfilter INTEGER, instantmeasurefilter INTEGER, mouseicon TEXT, targetflag TEXT, useinstantmeasure INTEGER,
  selectionmode INTEGER, targets LIST);
INSERT INTO MeasureToObjects VALUES (0, 1, 1, 0, 0, 0, NULL, NULL, 0, 0, '[]');
INSERT INTO MeasureToObjects VALUES (1, 1, 2, 0, 0, 0, NULL, NULL, 0, 0, '[]');
INSERT INTO MeasureToObjects VALUES (2, 1, 3, 0, 0, 0, NULL, NULL, 0, 0, '[]');
INSERT INTO MeasureToObjects VALUES (3, 1, 4, 0, 0, 0, NULL, NULL, 0, 0, '[]');
INSERT INTO MeasureToObjects VALUES (4, 1, 5, 0, 2, 0, NULL, 'Sim', 0, 1, '[1, 4]');
INSERT INTO MeasureToObjects VALUES (5, 1, 6, 0, 0, 0, NULL, 'Sim', 0, 1, '[1]');
CREATE TABLE MeasureType (id INTEGER PRIMARY KEY, name TEXT);
CREATE TABLE Filter (id INTEGER PRIMARY KEY, name TEXT, filter TEXT);
INSERT INTO Filter VALUES (1, 'IsAlive', '__F((Object.Property.Health > 0))');
INSERT INTO Filter VALUES (2, 'IsAdult', '__F((Object.Property.Age >= 16))');
)";

// The measure of the running script.
inline cl_Measure* RunningMeasure() {
  // Goes from the running script to its "this" object and on to the measure. The result is null
  // when no script runs or when the script was started with some other object or none, so callers
  // must check it.
  auto* script = yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->GetRunningScript();
  auto* context = script ? yarvo::DynamicCast<cl_ScriptRunContext>(script->GetThis()) : nullptr;
  return context ? context->GetMeasure() : nullptr;
}

// TestWaitForSelection(alias, filter text or filter ID): the script's measure waits for a
// selection; the script then waits for "WaitForGUI" itself.
inline int RunWaitForSelection(lua_State* state) {
  if (cl_Measure* measure = RunningMeasure()) {
    // The exact Lua type is asked, not whether the value converts to a number. The text "2"
    // therefore stays a filter text, while the number 2 is taken as the ID of a Filter row.
    if (lua_type(state, 2) == LUA_TNUMBER) {
      measure->WaitForSelection(lua_tostring(state, 1), static_cast<int>(lua_tointeger(state, 2)));
    } else {
      measure->WaitForSelection(lua_tostring(state, 1), lua_tostring(state, 2));
    }
  }
  // No values are pushed for Lua, so the call gives the script nothing back, and it does nothing
  // when no measure is running.
  return 0;
}

// The state comes as a plain pointer and is cast back to the Lua type here. The function becomes a
// Lua global, which scripts call by name.
inline bool RunBinding(void* state) {
  lua_register(static_cast<lua_State*>(state), "TestWaitForSelection", RunWaitForSelection);
  return true;
}

// Adds what running a measure needs: the script files, a fresh script manager and one sim. A test
// makes a measure, gives it to the sim, steps time with Frame and reads what the scripts noted
// through Trace.
class RunFixture : public MeasureFixture {
 protected:
  // MeasureFixture::SetUp is not called, since it would open the other database, kMeasureSql.
  void SetUp() override {
    cl_Measure::ResetCountersForTest();
    Open(kRunSql);
    // The database is in memory: the data root becomes the repository's data pack.
    m_User = std::filesystem::temp_directory_path() /
             ("orvelii-measure-run-" + std::to_string(getpid()));
    // The folder is named by process only, so the tests of one process use the same path in turn
    // and TearDown removes it after each.
    std::filesystem::create_directories(m_User);
    yarvo::services::cl_FileSystem::DestroyInstance();
    ASSERT_TRUE(yarvo::services::cl_FileSystem::GetInstance()->Init(
        ORVELII_SOURCE_DATA_DIR, m_User.c_str(), ORVELII_SOURCE_DATA_DIR));
    // A new script manager keeps Lua globals such as simtrace from leaking between tests. The
    // binding has to be registered on this new instance, before any script calls
    // TestWaitForSelection.
    yarvo::shellkit::cl_LuaScriptMgr::DestroyInstance();
    yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->RegisterBinding("runtest", &RunBinding);
    // Type 1 is 'Sim' in kRunSql, the type that all six measures are offered to. Health 10 and age
    // 30 pass both filters.
    m_spSim = Runner(1, "sim", 10, 30);
    // Runner only adds the sim as a child. Attaching is a separate step, and Frame goes through
    // the world's objects, not its children.
    m_spWorld->AttachObject(*m_spSim);
  }
  // The fixture's reference to the sim is dropped before Close ends the world, and the script
  // manager goes after both. The database fixture's TearDown is called directly, because
  // MeasureFixture's would run Close a second time.
  void TearDown() override {
    m_spSim = nullptr;
    Close();
    yarvo::shellkit::cl_LuaScriptMgr::DestroyInstance();
    std::filesystem::remove_all(m_User);
    dbtest::DatabaseFixture::TearDown();
  }

  // One physics frame: the scheduled scripts run, then the objects poll their measures.
  void Frame(float length = 0.5f) {
    // Time moves on before the objects are called, so they get the time at the frame's end: with
    // the default length, 0.5 in the first frame and 1.0 in the second.
    m_Time += length;
    yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->Frame(
        yarvo::shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, length);
    for (auto const& [id, object] : m_spWorld->GetObjects())
      object->ProcessPhysicsEvent(m_Time, length);
  }

  cl_SmartPointer<cl_Measure> Make(int id) {
    cl_SmartPointer<cl_Measure> measure = new cl_Measure();
    // The measure is returned even if the ID has no usable record, with the failure noted. It
    // belongs to no object yet; the test adds it to one.
    EXPECT_TRUE(measure->InitByDatabaseID(id)) << id;
    return measure;
  }

  static std::string Trace() {
    // The chunk defines a function that is then called by name. An unset simtrace gives '' instead
    // of nil, so a test can ask before any script has written to it. The value is read straight
    // after the start, so the function must not wait.
    auto script = yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->StartStringScript(
        "function probe_simtrace() return simtrace or '' end", "probe_simtrace", nullptr, nullptr);
    yarvo::services::cl_Variant value;
    yarvo::kernel::cl_String text;
    // Each step that yields nothing ends in "", so an empty trace and a failed probe look the
    // same. The buffer test matters because a std::string can't be built from a null pointer.
    if (!script || !script->GetReturnValue(value) || !value.GetString(text) || !text.GetBuffer())
      return "";
    return text.GetBuffer();
  }
  static void Lua(char const* code) {
    // What the start returns is dropped, so a test sees the effect of its code only through later
    // checks, such as Trace.
    yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->StartStringScript(code, nullptr, nullptr,
                                                                       nullptr);
  }

  cl_SmartPointer<cl_Runner> m_spSim;
  std::filesystem::path m_User;
  float m_Time = 0.0f;
};

}  // namespace measuretest
