/*
 * Checks how game objects carry named states, each a bit of a 64-bit mask whose position is the
 * state's ID in a database table. The fixture loads a small state table under a log capture, and
 * the tests then set, clear and query masks on objects made in its world. Some follow a state into
 * its Lua script, which runs as a task of the object and leaves a trace that a probe script reads
 * back. The later tests bring their own data: one imports the sample world's database, another
 * reopens the world with measure tables added.
 */
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <string>
#include <vector>

#include "MeasureFixture.h"
#include "ObjectWorldFixture.h"
#include "orvelgameobjects/ScriptCallEvent.h"
#include "orvelgameobjects/ScriptTask.h"
#include "playcore/Task.h"
#include "services/Database.h"
#include "services/Log.h"
#include "services/Variant.h"
#include "shellkit/LuaScript.h"

namespace objtest {
namespace {

using yarvo::services::cl_LogCapture;
using yarvo::services::EN_LOG_LEVEL_ERROR;

// "sick" and "dead" run the data pack's state script; 63 is the highest state, 64 one too many.
constexpr char kStateSql[] = R"(
CREATE TABLE State (id INTEGER PRIMARY KEY, name TEXT, script TEXT);
INSERT INTO State VALUES (0, 'idle', NULL);
INSERT INTO State VALUES (1, 'dead', 'States/Sick.lua');
INSERT INTO State VALUES (2, 'dying', NULL);
INSERT INTO State VALUES (3, 'sick', 'States/Sick.lua');
INSERT INTO State VALUES (4, 'working', NULL);
INSERT INTO State VALUES (5, 'fighting', '');
INSERT INTO State VALUES (63, 'lockedalt', NULL);
INSERT INTO State VALUES (64, 'beyond', NULL);
)";

// A state-change call that notes, when it runs, whether its object was in the state then.
class cl_NotingCall : public cl_ScriptCallEvent {
 public:
  cl_NotingCall(cl_OrvelObject& object, int stateID)
      : cl_ScriptCallEvent(EN_KIND_STATE_CHANGE), m_Object(object) {
    // The integer parameter holds the state's ID, not its mask; Execute turns it back into a bit,
    // so 3 becomes 1 << 3 = 8.
    SetIntParam(stateID);
  }
  bool Execute(yarvo::playcore::cl_SimWorld* /*world*/) override {
    // Reads the mask in the middle of SetState, so a false noted while a state is being set proves
    // that the bit had not been written yet.
    m_Seen.push_back(m_Object.GetState(uint64_t{1} << GetIntParam()));
    return true;
  }
  // A plain reference keeps nothing alive: the object must outlive each run of the call.
  cl_OrvelObject& m_Object;
  // One entry per run in order, so both the number of runs and the mask at each run can be
  // checked.
  std::vector<bool> m_Seen;
};

// Reads the global that the state scripts append to by starting a tiny script that returns it. A
// script that fails to start and a trace not yet written both give an empty text, so a test has to
// compare with the full expected trace.
std::string StateTrace() {
  auto* mgr = yarvo::shellkit::cl_LuaScriptMgr::GetInstance();
  auto script = mgr->StartStringScript("function probe_statetrace() return statetrace or '' end",
                                       "probe_statetrace", nullptr, nullptr);
  yarvo::services::cl_Variant value;
  yarvo::kernel::cl_String text;
  // The buffer is tested for null last, because building a std::string from a null pointer is
  // undefined.
  if (!script || !script->GetReturnValue(value) || !value.GetString(text) || !text.GetBuffer())
    return "";
  return text.GetBuffer();
}

class ObjectStatesTest : public ObjectWorldFixture {
 protected:
  void SetUp() override {
    // The capture has to exist before Open, since the row with ID 64 is reported while the table
    // loads. It ends with this function, so the finding is kept in a member for the test that asks
    // for it.
    cl_LogCapture log;
    Open(kStateSql);
    m_bBeyondLogged = log.Contains(EN_LOG_LEVEL_ERROR, "state id must be between 0 and 63");
  }
  bool m_bBeyondLogged = false;
};

TEST_F(ObjectStatesTest, TheTableNamesTheStates) {
  // Bit 63 is the top bit of the mask; the one shifted must be a uint64_t, as shifting a plain int
  // that far is undefined.
  EXPECT_EQ(cl_OrvelObject::FindState("lockedalt"), uint64_t{1} << 63);
  EXPECT_EQ(STATE_LOCKEDALT, uint64_t{1} << 63);
  EXPECT_TRUE(m_bBeyondLogged);
  // Eight rows go in and the one with ID 64 is dropped, which leaves seven.
  EXPECT_EQ(cl_OrvelObject::GetStateMap().size(), 7u);
  EXPECT_EQ(STATE_SICK, uint64_t{1} << 3);
  // A name the table lacks is no state: no bit, and a log line when asked for by name.
  EXPECT_EQ(STATE_HIDDEN, 0u);
  // "beyond" is in the table but was refused for its ID, and "Sick" differs from the stored name
  // by case alone, so the lookup is case-sensitive.
  for (char const* unknown : {"beyond", "Sick", ""}) {
    SCOPED_TRACE(unknown);
    // A fresh capture for each name, so that the message of an earlier name cannot satisfy the
    // check of a later one.
    cl_LogCapture log;
    EXPECT_EQ(cl_OrvelObject::FindState(unknown), 0u);
    EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_ERROR, "no state is named"));
  }
  cl_OrvelObject* object = Make();
  ASSERT_NE(object, nullptr);
  object->SetState(STATE_SICK, true);
  // An unknown name gives the mask 0. Querying it answers false and setting it changes nothing, so
  // the sick bit stays the only one.
  EXPECT_FALSE(object->GetState(cl_OrvelObject::FindState("beyond")));
  object->SetState(cl_OrvelObject::FindState("beyond"), true);
  EXPECT_EQ(object->GetStateFlags(), STATE_SICK);
  EXPECT_STREQ(cl_OrvelObject::en_State2String(STATE_SICK), "sick");
  // Only a mask of a single state has a name; two bits together give the placeholder text.
  EXPECT_STREQ(cl_OrvelObject::en_State2String(STATE_SICK | STATE_DEAD), "(?]");
  ASSERT_NE(cl_OrvelObject::GetStateInfo(STATE_DEAD), nullptr);
  EXPECT_EQ(cl_OrvelObject::GetStateInfo(STATE_DEAD)->script, "States/Sick.lua");
  // Scripts know each state by its ID.
  auto script = yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->StartStringScript(
      "function probe_state() return STATE_LOCKEDALT end", "probe_state", nullptr, nullptr);
  yarvo::services::cl_Variant value;
  float id = 0.0f;
  // The && chain stops at the first failure, so the null script is never dereferenced.
  ASSERT_TRUE(script && script->GetReturnValue(value) && value.GetFloat(id));
  // The script constant is the number 63, not the mask 1 << 63 that the C++ side uses under the
  // same name.
  EXPECT_EQ(id, 63.0f);
}

TEST_F(ObjectStatesTest, SettingAndClearingOneState) {
  cl_OrvelObject* object = Make();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetStateFlags(), 0u);
  object->SetState(STATE_WORKING, true);
  object->SetState(STATE_LOCKEDALT, true);
  EXPECT_EQ(object->GetStateFlags(), STATE_WORKING | STATE_LOCKEDALT);
  // GetState asks whether at least one of the given bits is set: working alone answers for working
  // or sick. With no bits asked for, the answer is false.
  EXPECT_TRUE(object->GetState(STATE_WORKING | STATE_SICK));
  EXPECT_FALSE(object->GetState(0));
  object->ClearStates();
  EXPECT_EQ(object->GetStateFlags(), 0u);

  // The dead stay dead, even through ClearStates, and leave the spatial index's searches.
  EXPECT_TRUE(object->UseSpacialObjectIndex());
  object->SetState(STATE_DEAD, true);
  EXPECT_FALSE(object->UseSpacialObjectIndex());
  // Neither the direct clearing nor ClearStates takes the dead bit away, so a test that needs a
  // living object again has to make a new one.
  object->SetState(STATE_DEAD, false);
  object->ClearStates();
  EXPECT_EQ(object->GetStateFlags(), STATE_DEAD);

  // Without a world an object counts as dead.
  cl_SmartPointer<cl_OrvelObject> loose = new cl_OrvelObject();
  // The object was never given a world by Init. Its answer for dead comes from that and not from
  // its mask, and other states still read as unset.
  EXPECT_TRUE(loose->GetState(STATE_DEAD));
  EXPECT_FALSE(loose->GetState(STATE_SICK));
}

TEST_F(ObjectStatesTest, StateChangeCallsRunBeforeTheMaskChangesAndOnlyOnAChange) {
  cl_OrvelObject* object = Make();
  // The IDs 3 and 4 are sick and working in the fixture's table and must change with it.
  cl_SmartPointer<cl_NotingCall> sick = new cl_NotingCall(*object, 3);
  cl_SmartPointer<cl_NotingCall> working = new cl_NotingCall(*object, 4);
  // Has the same parameter as the working call, so only its kind tells the two apart in the
  // object's list.
  cl_SmartPointer<cl_ScriptCallEvent> delayed =
      new cl_ScriptCallEvent(cl_ScriptCallEvent::EN_KIND_DELAYED);
  delayed->SetIntParam(4);
  object->AddScriptCallback(sick);
  object->AddScriptCallback(working);
  object->AddScriptCallback(delayed);
  object->SetState(STATE_WORKING, true);
  object->SetState(STATE_WORKING, true);  // no change: no call
  object->SetState(STATE_WORKING, false);
  // False comes from the setting and true from the clearing, each read before the mask changed.
  // The repeated setting in between would have added a third entry.
  EXPECT_EQ(working->m_Seen, (std::vector<bool>{false, true}));
  EXPECT_TRUE(sick->m_Seen.empty());
  object->RemoveScriptCallback(working);
  object->SetState(STATE_WORKING, true);
  // The smart pointer keeps the removed call readable; its two old entries show that the last
  // change no longer reached it.
  EXPECT_EQ(working->m_Seen.size(), 2u);
}

TEST_F(ObjectStatesTest, StateImpactsByName) {
  cl_OrvelObject* object = Make();
  // An impact must hang on at least one state, so the mask 0 is refused.
  EXPECT_FALSE(object->SetStateImpact(0, "no_control"));
  EXPECT_TRUE(object->SetStateImpact(STATE_SICK, "No_control"));
  // Setting stores the name in lower case and GetStateImpact ignores case, whereas
  // ClearStateImpact needs the stored spelling.
  EXPECT_EQ(object->GetStateImpactList().count("no_control"), 1u);
  EXPECT_EQ(object->GetStateImpact("NO_CONTROL"), STATE_SICK);
  object->ClearStateImpact(STATE_SICK, "No_control");  // names are looked up as passed
  EXPECT_EQ(object->GetStateImpact("no_control"), STATE_SICK);
  object->ClearStateImpact(STATE_SICK, "no_control");
  EXPECT_EQ(object->GetStateImpact("no_control"), 0u);
  EXPECT_TRUE(object->GetStateImpactList().empty());

  object->SetStateImpact(STATE_SICK, "no_idle");
  object->SetStateImpact(STATE_WORKING, "no_idle");
  // Without a name the state is withdrawn from its impacts altogether; the working state keeps its
  // own share of the same impact.
  object->ClearStateImpact(STATE_SICK);
  EXPECT_EQ(object->GetStateImpact("no_idle"), STATE_WORKING);
  // Among several impacts only the whole name matches, never a part or a longer name.
  object->SetStateImpact(STATE_SICK, "no_idle_walk");
  EXPECT_EQ(object->GetStateImpact("No_Idle"), STATE_WORKING);
  EXPECT_EQ(object->GetStateImpact("NO_IDLE_WALK"), STATE_SICK);
  for (char const* other : {"no_idl", "no_idle_", "no_idle_walks", ""})
    EXPECT_EQ(object->GetStateImpact(other), 0u) << other;
}

// The state script runs as a task of its object while the state lasts; clearing the state ends
// the task, runs the script's clean-up and withdraws the state's impacts.
TEST_F(ObjectStatesTest, TheStateScriptRunsAsATaskWhileTheStateLasts) {
  UseDataPackScripts();
  cl_OrvelObject* object = Make();
  object->SetState(STATE_SICK, true);
  yarvo::playcore::i_Task* task = object->GetTaskManager()->GetTask("sick");
  // The cast goes through cl_Root, the type from which DynamicCast finds the real class; it gives
  // null if the task is of another kind.
  auto* scriptTask = yarvo::DynamicCast<cl_ScriptTask>(static_cast<yarvo::cl_Root*>(task));
  ASSERT_NE(scriptTask, nullptr);
  // The script is told the ID 3 while the task keeps the mask 8 for clearing the state later.
  EXPECT_EQ(scriptTask->GetValueFloat("__STATE"), 3.0f);
  EXPECT_EQ(scriptTask->GetStateMask(), STATE_SICK);
  ASSERT_NE(scriptTask->GetRunningScript(), nullptr);
  // Init has already run inside SetState, before a frame has passed.
  EXPECT_EQ(StateTrace(), "Sick.Init;");
  // "Run" goes on with the physics frames.
  yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->Frame(
      yarvo::shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
  EXPECT_EQ(StateTrace(), "Sick.Init;Sick.Run;");

  object->SetStateImpact(STATE_SICK, "no_measure_start");
  // Clearing the state finalizes the task, so a counted reference is needed to look at it
  // afterwards.
  cl_SmartPointer<cl_ScriptTask> held = scriptTask;
  object->SetState(STATE_SICK, false);
  EXPECT_TRUE(held->IsFinalized());
  EXPECT_EQ(held->GetRunningScript(), nullptr);
  EXPECT_EQ(StateTrace(), "Sick.Init;Sick.Run;Sick.CleanUp;");
  EXPECT_EQ(object->GetStateImpact("no_measure_start"), 0u);
  EXPECT_FALSE(object->GetState(STATE_SICK));

  // A state whose script names nothing starts no task.
  object->SetState(STATE_FIGHTING, true);
  EXPECT_EQ(object->GetTaskManager()->GetTask("fighting"), nullptr);
}

// The task ends by itself when its script ends; that clears the state.
TEST_F(ObjectStatesTest, AnEndedStateScriptClearsItsState) {
  UseDataPackScripts();
  cl_OrvelObject* object = Make();
  object->SetState(STATE_DEAD, true);
  auto* task = yarvo::DynamicCast<cl_ScriptTask>(
      static_cast<yarvo::cl_Root*>(object->GetTaskManager()->GetTask("dead")));
  ASSERT_NE(task, nullptr);
  cl_SmartPointer<cl_ScriptTask> held = task;
  // Stopping the script does not yet end the task; that happens in the next Process, when the task
  // finds its script over.
  held->GetRunningScript()->Stop();
  held->Process(0.1f);
  EXPECT_TRUE(held->IsFinalized());
  EXPECT_TRUE(object->GetState(STATE_DEAD));  // dead cannot be cleared, not even by its task

  object->SetState(STATE_SICK, true);
  auto* sick = yarvo::DynamicCast<cl_ScriptTask>(
      static_cast<yarvo::cl_Root*>(object->GetTaskManager()->GetTask("sick")));
  ASSERT_NE(sick, nullptr);
  cl_SmartPointer<cl_ScriptTask> heldSick = sick;
  heldSick->GetRunningScript()->Stop();
  heldSick->Process(0.1f);
  EXPECT_FALSE(object->GetState(STATE_SICK));
}

}  // namespace
}  // namespace objtest

namespace objtest {
namespace {

// The sample world's database names every state the game asks for by name, and its state
// scripts are in the data pack.
TEST(SampleWorld, NamesEveryStateAndItsImpacts) {
  // The process ID in the folder's name keeps test runs that go on at the same time apart.
  std::filesystem::path const user =
      std::filesystem::temp_directory_path() / ("orvelii-objects-pack-" + std::to_string(getpid()));
  std::filesystem::create_directories(user);
  auto* files = yarvo::services::cl_FileSystem::GetInstance();
  // The import below reads through the file system, so this has to succeed first.
  ASSERT_TRUE(files->Init(ORVELII_DATA_PACK_DIR, user.c_str(), ORVELII_DATA_PACK_DIR));
  yarvo::services::cl_Database* database = yarvo::services::cl_Database::Create();
  ASSERT_TRUE(database->Import("db/tables.dbt"));
  // Fills the STATE_ masks from the imported table, so it must come before the loop that reads
  // them.
  cl_OrvelObject::InitState();
  i_GLImpactHolder::ResetDefaultLookup();
  for (uint64_t mask :
       {STATE_IDLE,        STATE_BUILDING,       STATE_REPAIRING,     STATE_LEVELINGUP,
        STATE_DEAD,        STATE_DYING,          STATE_UNCONSCIOUS,   STATE_FIGHTING,
        STATE_CUTSCENE,    STATE_MONITORDAMAGE,  STATE_PREGNANT,      STATE_WORKING,
        STATE_HIJACKED,    STATE_CAPTURED,       STATE_IMPRISONED,    STATE_CHILD,
        STATE_ROBBERGUARD, STATE_DRIVERATTACKED, STATE_HIDDEN,        STATE_NPCFIGHTER,
        STATE_EXPEL,       STATE_BURNING,        STATE_ACTIVE_ESCORT, STATE_SCANNING,
        STATE_TOWNNPC,     STATE_SICK,           STATE_LOCKEDALT}) {
    // A state whose name the table lacks has the mask 0 and a population count of 0, so a count of
    // 1 proves that the name was found.
    EXPECT_EQ(std::popcount(mask), 1) << std::hex << mask;
  }
  for (auto const& [mask, info] : cl_OrvelObject::GetStateMap()) {
    if (info.script.IsEmpty()) continue;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / "scripts" /
                                        info.script.GetBuffer()))
        << info.script.GetBuffer();
  }
  ASSERT_NE(cl_OrvelObject::GetStateInfo(STATE_SICK), nullptr);
  EXPECT_FALSE(cl_OrvelObject::GetStateInfo(STATE_SICK)->script.IsEmpty());
  EXPECT_EQ(i_GLImpactHolder::GetDefaultValueFromLookup(2), 1.0f);  // "ProductionFactor"
  EXPECT_EQ(cl_GImpact(7, 1.0f, 30.0f).GetTimeType(), cl_GImpact::EN_TIME_TIMED);  // "Blessed"
  // Clean-up runs from the users to what they use: the lookup, the database, the file system, and
  // last the folder on disk.
  i_GLImpactHolder::ResetDefaultLookup();
  yarvo::services::cl_Database::DestroyInstance();
  yarvo::services::cl_FileSystem::DestroyInstance();
  std::filesystem::remove_all(user);
}

}  // namespace
}  // namespace objtest

namespace objtest {
namespace {

// A game object of the measure tables' object type 1, which may run measure 1 ("Work").
class cl_Worker : public cl_OrvelObject {
 public:
  cl_Worker() { m_iMeasureObjectDBID = 1; }
};

// Death stops what the object does; its "dead" script starts all the same.
TEST_F(ObjectStatesTest, DeathStopsTheObjectsMeasures) {
  // The measure lookup is static and outlives a test, so it is emptied both before the new tables
  // are read and at the end.
  yarvo::playcore::cl_MeasureSimObject::ClearMeasureLookup();
  // The fixture has already opened a world with the state table alone. That world and its database
  // must go before Open can build them again with the measure tables.
  DropDatabase();
  m_spWorld->Exit();
  Open(std::string(kStateSql) + measuretest::kRunSql);
  UseDataPackScripts();
  cl_SmartPointer<cl_Worker> worker = new cl_Worker();
  m_spWorld->AddChild(*worker);
  ASSERT_TRUE(worker->Init(m_spWorld, nullptr));
  m_spWorld->AttachObject(*worker);
  cl_SmartPointer<yarvo::playcore::cl_Measure> work = new yarvo::playcore::cl_Measure();
  ASSERT_TRUE(work->InitByDatabaseID(1));
  ASSERT_TRUE(worker->StartMeasure(*work, nullptr, 1, yarvo::playcore::EN_MEASURE_DRIVER_AI,
                                   nullptr, false));
  ASSERT_EQ(worker->GetCurrentMeasure(), work.Get());
  // The measure has to end without taking the new "dead" task with it: the object has no current
  // measure afterwards, yet the task is there.
  worker->SetState(STATE_DEAD, true);
  EXPECT_EQ(worker->GetCurrentMeasure(), nullptr);
  EXPECT_NE(worker->GetTaskManager()->GetTask("dead"), nullptr);
  yarvo::playcore::cl_MeasureSimObject::ClearMeasureLookup();
}

}  // namespace
}  // namespace objtest
