// Builders for the tests of running measures: a small "Measures" table whose rows name the test
// scripts under data/scripts/Measures/Test/, the repository's scripts, a world with one
// measure-running object, frames that run the scripts and poll the object, and the test-only
// script functions through which the test scripts reach their measure.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "DatabaseFixture.h"
#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "playcore/Measure.h"
#include "playcore/MeasureSimObject.h"
#include "playcore/ScriptRunContext.h"
#include "playcore/SimWorld.h"
#include "playcore/Task.h"
#include "services/FileSystem.h"
#include "services/Variant.h"
#include "shellkit/LuaScript.h"
#include "shellkit/LuaScriptMgr.h"

extern "C" {
#include "lua.h"
}

namespace roadtest {

using namespace yarvo::playcore;
using yarvo::cl_SmartPointer;
using yarvo::shellkit::cl_LuaScript;
using yarvo::shellkit::cl_LuaScriptMgr;
using yarvo::shellkit::i_Script;

// Measure 1 takes its Run from the class script; 3 is an item with a two-letter name, a class
// script name too short to be one, and no target attach; 8 needs a destination of type 1; 5, 6,
// 7 and 9 wait in their scripts (asleep, for a task, for a selection, for a command).
inline char const kRoadSql[] = R"(
CREATE TABLE Measures (id INTEGER PRIMARY KEY, name TEXT, script TEXT, classscript TEXT, type INTEGER,
  runtype INTEGER, interruptvalue INTEGER, icon_path TEXT, panel TEXT, panelparam TEXT, guiorder INTEGER,
  basexp INTEGER, notargetattach INTEGER);
INSERT INTO Measures VALUES (1, 'Road', 'Test\NoRun.lua', 'Test/Road.lua', 2, 0, 10, 'road.tga', NULL, NULL, 1, 7, 0);
INSERT INTO Measures VALUES (2, 'It_Apple', 'Test/Road.lua', NULL, 12, 1, 5, NULL, NULL, NULL, 1, 0, 0);
INSERT INTO Measures VALUES (3, 'It', 'Test/NoRun.lua', 'x', 12, 0, 5, NULL, NULL, NULL, 1, 0, 1);
INSERT INTO Measures VALUES (4, 'NoRun', 'Test/NoRun.lua', NULL, 1, 0, 0, NULL, NULL, NULL, 1, 0, 0);
INSERT INTO Measures VALUES (5, 'Suspended', 'Test/Suspended.lua', NULL, 1, 0, 10, NULL, NULL, NULL, 1, 0, 0);
INSERT INTO Measures VALUES (6, 'TaskWait', 'Test/TaskWait.lua', NULL, 1, 0, 10, NULL, NULL, NULL, 1, 0, 0);
INSERT INTO Measures VALUES (7, 'Select', 'Test/Select.lua', NULL, 1, 0, 10, NULL, NULL, NULL, 1, 0, 0);
INSERT INTO Measures VALUES (8, 'Visit', 'Test/Road.lua', NULL, 2, 0, 10, NULL, NULL, NULL, 1, 0, 0);
INSERT INTO Measures VALUES (9, 'Command', 'Test/Command.lua', NULL, 1, 0, 10, NULL, NULL, NULL, 1, 0, 0);
CREATE TABLE MeasureObjects (id INTEGER PRIMARY KEY, name TEXT);
INSERT INTO MeasureObjects VALUES (0, 'Dynasty'), (1, 'Sim'), (2, 'Any');
CREATE TABLE MeasureToObjects (id INTEGER PRIMARY KEY, object INTEGER, measureid INTEGER, objectfilter INTEGER,
  targetfilter INTEGER, instantmeasurefilter INTEGER, mouseicon TEXT, targetflag TEXT, useinstantmeasure INTEGER,
  selectionmode INTEGER, targets LIST);
INSERT INTO MeasureToObjects VALUES (0, 1, 8, 0, 0, 0, NULL, 'Sim', 0, 1, '[1]');
INSERT INTO MeasureToObjects VALUES (1, 1, 1, 0, 0, 0, NULL, NULL, 0, 0, '[]');
CREATE TABLE MeasureType (id INTEGER PRIMARY KEY, name TEXT);
)";

// A measure-running object of type 1 (a sim).
class cl_Walker : public cl_MeasureSimObject {
  YARVO_DECLARE_CLASS()

 public:
  cl_Walker() { m_iMeasureObjectDBID = 1; }
  // Takes part in a measure another object runs.
  using cl_MeasureSimObject::ReplaceCurrentMeasure;
  char const* NameOfClass() const override { return "cl_Walker"; }
  char const* NameOfBaseClass() const override { return "cl_MeasureSimObject"; }
  void NewMeasureStarted(cl_Measure* measure) override {
    ++m_Started;
    cl_MeasureSimObject::NewMeasureStarted(measure);
  }
  void MeasureCleanUp(cl_Measure* measure) override {
    ++m_CleanedUp;
    cl_MeasureSimObject::MeasureCleanUp(measure);
  }
  int m_Started = 0;
  int m_CleanedUp = 0;
};

// The running script's context, measure and object.
inline cl_ScriptRunContext* RunningContext() {
  cl_LuaScript* script = cl_LuaScriptMgr::GetInstance()->GetRunningScript();
  return script ? yarvo::DynamicCast<cl_ScriptRunContext>(script->GetThis()) : nullptr;
}

// TestStopMeasure(): asks the script's measure to stop.
inline int TestStopMeasure(lua_State*) {
  if (cl_ScriptRunContext* context = RunningContext()) {
    if (cl_Measure* measure = context->GetMeasure()) measure->Stop();
  }
  return 0;
}

// TestWaitForSelection(alias, filter): the script's measure waits for a selection; the script
// then waits for "WaitForGUI" itself.
inline int TestWaitForSelection(lua_State* state) {
  cl_ScriptRunContext* context = RunningContext();
  if (context && context->GetMeasure()) {
    context->GetMeasure()->WaitForSelection(lua_tostring(state, 1), lua_tostring(state, 2));
  }
  return 0;
}

// TestAddTask(name): the script's object gets a task of that name, started by the script's
// measure, whose state goes to the object's property "<name>Result"; the script is woken when
// it ends.
inline int TestAddTask(lua_State* state) {
  cl_ScriptRunContext* context = RunningContext();
  auto* owner = context ? yarvo::DynamicCast<cl_MeasureSimObject>(context->GetObject()) : nullptr;
  char const* name = lua_tostring(state, 1);
  if (!owner || !name) return 0;
  cl_SmartPointer<i_Task> task = new i_Task();
  task->Init(owner, context->GetMeasure(), cl_LuaScriptMgr::GetInstance()->GetRunningScript(),
             (std::string(name) + "Result").c_str());
  task->SetName(name);
  owner->GetTaskManager()->AddTask(task);
  return 0;
}

// TestSendCommand(name, function): the script's measure runs its function on the world's
// object of that name (the script then waits for "WaitForCommand" itself); whether it did.
inline int TestSendCommand(lua_State* state) {
  cl_ScriptRunContext* context = RunningContext();
  auto* owner = context ? yarvo::DynamicCast<cl_MeasureSimObject>(context->GetObject()) : nullptr;
  char const* name = lua_tostring(state, 1);
  cl_SimObject* target =
      owner && owner->GetWorld() && name ? owner->GetWorld()->GetObjectByName(name) : nullptr;
  bool const sent = target && context->GetMeasure() &&
                    context->GetMeasure()->SendCommand(target, lua_tostring(state, 2),
                                                       static_cast<char const*>(nullptr));
  lua_pushboolean(state, sent);
  return 1;
}

inline bool TestBinding(void* state) {
  auto* lua = static_cast<lua_State*>(state);
  lua_register(lua, "TestStopMeasure", TestStopMeasure);
  lua_register(lua, "TestWaitForSelection", TestWaitForSelection);
  lua_register(lua, "TestAddTask", TestAddTask);
  lua_register(lua, "TestSendCommand", TestSendCommand);
  return true;
}

// What the measure scripts noted in their global "simtrace" so far.
inline std::string Trace() {
  auto script = cl_LuaScriptMgr::GetInstance()->StartStringScript(
      "function probe_simtrace() return simtrace or '' end", "probe_simtrace", nullptr, nullptr);
  yarvo::services::cl_Variant value;
  yarvo::kernel::cl_String text;
  if (!script || !script->GetReturnValue(value) || !value.GetString(text) || !text.GetBuffer())
    return "";
  return text.GetBuffer();
}

inline void RunLua(char const* code) {
  cl_LuaScriptMgr::GetInstance()->StartStringScript(code, nullptr, nullptr, nullptr);
}

// The savegame's root, as the game's world root: the script manager's chunk table inside its
// own record, then the world.
class cl_RoadSavegame : public yarvo::kernel::cl_Serializeable {
  YARVO_DECLARE_CLASS()

 public:
  using Stream = yarvo::kernel::cl_SerializeStream;
  char const* NameOfClass() const override { return "cl_RoadSavegame"; }

  bool CollectObjects(Stream& stream) override {
    if (!cl_Serializeable::CollectObjects(stream)) return false;
    cl_LuaScriptMgr::GetInstance()->CollectObjects(stream);
    if (m_spWorld) m_spWorld->CollectObjects(stream);
    return true;
  }
  bool Save(Stream& stream) override {
    cl_Serializeable::Save(stream);
    cl_LuaScriptMgr::GetInstance()->Save(stream);
    stream.WriteLinkID(m_spWorld);
    return true;
  }
  bool Load(Stream& stream) override {
    cl_Serializeable::Load(stream);
    if (!cl_LuaScriptMgr::GetInstance()->Load(stream)) return false;
    stream.ReadLinkID();
    return true;
  }
  bool LinkObjects(Stream& stream) override {
    cl_Serializeable::LinkObjects(stream);
    bool const linked = cl_LuaScriptMgr::GetInstance()->LinkObjects(stream);
    m_spWorld = yarvo::DynamicCast<cl_SimWorld>(stream.LinkSerializeable());
    return linked;
  }

  cl_SmartPointer<cl_SimWorld> m_spWorld;
};
// Runs this test binary again with only `test`, `value` in the environment variable `variable`
// (a savegame's path); true when that process passed.
inline bool RunInFreshProcess(char const* test, char const* variable, std::string const& value) {
  pid_t const child = fork();
  if (child == 0) {
    setenv(variable, value.c_str(), 1);
    std::string const filter = std::string("--gtest_filter=") + test;
    execl("/proc/self/exe", "playcore_tests", filter.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class RoadFixture : public dbtest::DatabaseFixture {
 protected:
  void SetUp() override { Open(); }
  void TearDown() override {
    Close();
    dbtest::DatabaseFixture::TearDown();
  }

  // The database of kRoadSql in memory, then the repository's data pack as the data root for
  // the scripts, a fresh script manager with the test functions, a world and one walker.
  void Open(char const* sql = kRoadSql) {
    cl_Measure::ResetCountersForTest();
    cl_MeasureSimObject::ClearMeasureLookup();
    MakeDatabase(sql);
    m_User = std::filesystem::temp_directory_path() / ("orvelii-road-" + std::to_string(getpid()));
    std::filesystem::create_directories(m_User);
    yarvo::services::cl_FileSystem::DestroyInstance();
    ASSERT_TRUE(yarvo::services::cl_FileSystem::GetInstance()->Init(
        ORVELII_SOURCE_DATA_DIR, m_User.c_str(), ORVELII_SOURCE_DATA_DIR));
    cl_LuaScriptMgr::DestroyInstance();
    cl_LuaScriptMgr::GetInstance()->RegisterBinding("roadtest", &TestBinding);
    m_spWorld = new cl_SimWorld();
    m_spWorld->SetRenderable(false);
    ASSERT_TRUE(m_spWorld->Init());
    m_spWalker = new cl_Walker();
    m_spWalker->SetName("walker");
    ASSERT_TRUE(m_spWalker->Init(m_spWorld, nullptr));
    m_spWorld->AttachObject(*m_spWalker);
  }
  void Close() {
    m_spWalker = nullptr;
    if (m_spWorld) m_spWorld->Exit();
    m_spWorld = nullptr;
    cl_LuaScriptMgr::DestroyInstance();
    cl_MeasureSimObject::ClearMeasureLookup();
    std::filesystem::remove_all(m_User);
  }

  // One physics frame: the scheduled scripts run, then the walker polls its measures' scripts.
  void Frame(float length = 0.5f) {
    m_Time += length;
    cl_LuaScriptMgr::GetInstance()->Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME, length);
    m_spWalker->ProcessPhysicsEvent(m_Time, length);
  }

  cl_SmartPointer<cl_Measure> Make(int id) {
    cl_SmartPointer<cl_Measure> measure = new cl_Measure();
    EXPECT_TRUE(measure->InitByDatabaseID(id)) << id;
    return measure;
  }

  cl_SmartPointer<cl_SimWorld> m_spWorld;
  cl_SmartPointer<cl_Walker> m_spWalker;
  std::filesystem::path m_User;
  float m_Time = 0.0f;
};

}  // namespace roadtest
