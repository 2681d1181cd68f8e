// The move, stroll, fight and script tasks on path maps whose cells say what is walkable: how a
// move picks its destination and ends, how a waiting script hears of it, and the four records.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MoveCtrlFixture.h"
#include "RecordStream.h"
#include "orvelgameobjects/AvoidanceCtrl.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/FightTask.h"
#include "orvelgameobjects/MoveTask.h"
#include "orvelgameobjects/ScriptTask.h"
#include "orvelgameobjects/Ship.h"
#include "orvelgameobjects/StrollTask.h"
#include "playcore/Lookup.h"
#include "playcore/Position.h"
#include "services/MemStream.h"
#include "services/Variant.h"
#include "shellkit/LuaScript.h"
#include "shellkit/LuaScriptMgr.h"

extern "C" {
#include "lua.h"
}

namespace movetest {
namespace {

using shellkit::cl_LuaScriptMgr;
using shellkit::i_Script;

// The measures whose scripts the script task looks up; the last three would leave the folder.
constexpr char kMeasuresSql[] = R"(
CREATE TABLE Measures (id INTEGER PRIMARY KEY, name TEXT, script TEXT);
INSERT INTO Measures VALUES (1, 'Walk', 'ms_Walk.lua');
INSERT INTO Measures VALUES (2, 'Brief', 'Run\Brief.lua');
INSERT INTO Measures VALUES (3, 'Silent', NULL);
INSERT INTO Measures VALUES (4, 'Climb', 'Run\..\..\config.ini');
INSERT INTO Measures VALUES (5, 'Rooted', '/etc/passwd');
INSERT INTO Measures VALUES (6, 'Drive', 'C:\boot.ini');
)";

// Waits for its move, then notes the state its object holds under the task's name.
constexpr char kWaitScript[] = R"(
function Run()
  WaitForMessage("WaitForTask")
  tasktrace = (tasktrace or "") .. "woke " .. TaskTestValue("walk") .. ";"
end
)";

// A state script without "Run", and one whose "Run" never ends by itself.
constexpr char kStateScript[] = R"(
function Init() tasktrace = (tasktrace or "") .. "Init;" end
function CleanUp() tasktrace = (tasktrace or "") .. "CleanUp;" end
)";
constexpr char kEndlessScript[] = R"(
function Run() WaitForMessage("never") end
function CleanUp() tasktrace = (tasktrace or "") .. "Endless.CleanUp;" end
)";

// TaskTestValue(name): the running script's object's float property of that name.
int TaskTestValue(lua_State* state) {
  shellkit::cl_LuaScript* script = cl_LuaScriptMgr::GetInstance()->GetRunningScript();
  auto* holder = script ? DynamicCast<kernel::cl_PropertyHolder>(script->GetThis()) : nullptr;
  char const* name = lua_tostring(state, 1);
  lua_pushnumber(state, holder && name ? holder->GetValueFloat(name) : -1.0f);
  return 1;
}

bool TaskTestBinding(void* state) {
  lua_register(static_cast<lua_State*>(state), "TaskTestValue", TaskTestValue);
  return true;
}

std::string TaskTrace() {
  auto script = cl_LuaScriptMgr::GetInstance()->StartStringScript(
      "function probe_tasktrace() return tasktrace or '' end", "probe_tasktrace", nullptr, nullptr);
  services::cl_Variant value;
  kernel::cl_String text;
  if (!script || !script->GetReturnValue(value) || !value.GetString(text) || !text.GetBuffer()) return "";
  return text.GetBuffer();
}

bool Logged(services::cl_LogCapture const& log, char const* text) {
  for (services::st_LogRecord const& record : log.GetRecords())
    if (record.m_Text.find(text) != std::string::npos) return true;
  return false;
}

// A moving object that walks by a controller the test set up.
class cl_TaskProbe : public cl_MovingSimObject {
 public:
  void Adopt(cl_MovementCtrl* controller) { m_spMoveCtrl = controller; }
};

class TaskTest : public MoveCtrlFixture {
 protected:
  void SetUp() override {
    MoveCtrlFixture::SetUp();
    DropDatabase();
    MakeDatabase(ReadData("db/State.sql") + ReadData("db/Impacts.sql") + kMeasuresSql);
    cl_OrvelObject::InitState();
    playcore::lookup::measure::Clear();
    std::filesystem::path const scripts = m_Root / "data" / "scripts";
    std::filesystem::create_directories(scripts / "Library");
    std::filesystem::create_directories(scripts / "TaskTest");
    std::ofstream(scripts / "Library" / "ai.lua") << ReadData("scripts/Library/ai.lua");
    std::ofstream(scripts / "TaskTest" / "Wait.lua") << kWaitScript;
    std::ofstream(scripts / "TaskTest" / "State.lua") << kStateScript;
    std::ofstream(scripts / "TaskTest" / "Endless.lua") << kEndlessScript;
    cl_LuaScriptMgr::DestroyInstance();
    cl_LuaScriptMgr::GetInstance()->RegisterBinding("tasktest", &TaskTestBinding);
  }
  void TearDown() override {
    m_Scripts.clear();
    cl_LuaScriptMgr::DestroyInstance();
    playcore::lookup::measure::Clear();
    MoveCtrlFixture::TearDown();
  }

  // A probe on the map at the cell, walking by an initialised controller of its own.
  cl_TaskProbe* Probe(int map, int x, int y) {
    cl_SmartPointer<cl_TaskProbe> probe = new cl_TaskProbe();
    Enter(probe, m_iNextID++);
    probe->SetMoveArea(m_spWorld->GetObjectByID(map), true);
    probe->SetPosition(At(map, x, y));
    cl_SmartPointer<cl_PlainMoveBehavior> behavior = new cl_PlainMoveBehavior();
    cl_SmartPointer<cl_MovementCtrl> controller = new cl_MovementCtrl();
    EXPECT_TRUE(controller->Init(cl_SmartPointer<i_MovementBehavior>(behavior.Get()), probe, nullptr));
    probe->Adopt(controller);
    return probe;
  }
  // A game object of the class standing on the map at the cell.
  template <class T>
  T* Place(char const* className, int map, int x, int y) {
    auto* made = DynamicCast<T>(static_cast<cl_Root*>(cl_ClassRegistrar::CreateObject(className)));
    EXPECT_NE(made, nullptr);
    cl_SmartPointer<T> held = made;
    Enter(held, m_iNextID++);
    made->SetMoveArea(m_spWorld->GetObjectByID(map), true);
    made->SetPosition(At(map, x, y));
    return made;
  }
  // The object's "Run" started as a coroutine on the physics frames, kept by the test.
  shellkit::cl_LuaScript* Waiting(char const* file, cl_OrvelObject* object) {
    shellkit::cl_LuaScript* script =
        cl_LuaScriptMgr::GetInstance()->StartScript(file, "Run", object, i_Script::EN_SCHEDULE_PHYSICSFRAME, nullptr);
    m_Scripts.push_back(script);
    return script;
  }
  // Frames of the path finder, the probe's step (its controller moves it, as the behaviour
  // places it; then its tasks) and the scripts, until the task ends or `frames` pass.
  void Walk(cl_TaskProbe* probe, playcore::i_Task* task, int frames = 400) {
    for (int i = 0; i < frames && !task->IsFinalized(); ++i) {
      m_pFinder->Update();
      cl_Vector3 position = probe->GetPosition(), rotation = probe->GetRotation();
      probe->GetMoveCtrl()->ProcessUpdate(0.1f, position, rotation);
      probe->SetPosition(position);
      probe->GetTaskManager()->Process(0.1f);
      cl_LuaScriptMgr::GetInstance()->Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
    }
    cl_LuaScriptMgr::GetInstance()->Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
  }
  cl_MoveTask* MoveTaskOf(cl_OrvelObject* object) {
    return DynamicCast<cl_MoveTask>(object->GetTaskManager()->GetTask("Move"));
  }
  cl_SmartPointer<playcore::cl_Position> PositionAt(int map, int x, int y) {
    cl_SmartPointer<playcore::cl_Position> position = new playcore::cl_Position();
    position->SetPosition(At(map, x, y));
    position->SetMoveAreaID(map);
    return position;
  }

  int m_iNextID = 1000;
  std::vector<cl_SmartPointer<shellkit::cl_LuaScript>> m_Scripts;
};

// ---- the move task ----

TEST_F(TaskTest, AMoveReportsItsStateToTheWaitingScript) {
  AddMap(1, Open(31, 31));
  cl_TaskProbe* probe = Probe(1, 2, 2);
  cl_SmartPointer<cl_MoveTask> fresh = new cl_MoveTask();
  EXPECT_EQ(fresh->GetState(), 109);
  EXPECT_FALSE(fresh->Start(PositionAt(1, 5, 5), EN_SIMMOVESPEED_WALK, false, 0.0f, false));  // not initialised

  shellkit::cl_LuaScript* script = Waiting("TaskTest/Wait.lua", probe);
  ASSERT_NE(script, nullptr);
  cl_SmartPointer<playcore::cl_Position> target = PositionAt(1, 25, 20);
  ASSERT_TRUE(probe->MoveTo(script, nullptr, target, EN_SIMMOVESPEED_RUN, "walk", false, 0.0f, nullptr, false, false));
  cl_SmartPointer<cl_MoveTask> task = MoveTaskOf(probe);
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->GetMover(), probe);
  EXPECT_EQ(probe->GetMoveCtrl()->GetControllerMoveSpeed(), EN_SIMMOVESPEED_RUN);
  // A move to a position does not push others aside.
  ASSERT_NE(probe->GetAvoidCtrl(), nullptr);
  EXPECT_EQ(probe->GetAvoidCtrl()->GetMode(), cl_AvoidanceCtrl::EN_AVOIDMODE_NORMAL);
  EXPECT_EQ(TaskTrace(), "");
  Walk(probe, task);
  ASSERT_TRUE(task->IsFinalized());
  EXPECT_EQ(task->GetState(), 3);
  EXPECT_EQ(probe->GetValueFloat("walk"), 3.0f);
  EXPECT_EQ(TaskTrace(), "woke 3;");
  EXPECT_LT((probe->GetPosition() - target->GetPosition()).Scalar(), 5.0f);
}

// The controller's last status decides the task's state: 0 counts as arrived, failures keep
// their code, an aborted move reports 107 and has the AI library say why.
TEST_F(TaskTest, TheStateOfAnEndedMove) {
  AddMap(1, Open(31, 31));
  // A wall no path crosses, too far off to walk straight at.
  AddMap(2, std::vector<std::string>(5, std::string(40, '.') + "#" + std::string(39, '.')));
  struct st_Case {
    char const* name;
    int map, x, y;
    int ending;  // 0 the controller stops, 1 the task is aborted, 2 the path finder fails
    int state;
  } const cases[] = {
      {"stopped", 1, 25, 25, 0, 3},
      {"aborted", 1, 25, 25, 1, 107},
      {"unreachable", 2, 75, 2, 2, 105},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.name);
    services::cl_LogCapture log;
    cl_TaskProbe* probe = Probe(c.map, 1, 2);
    ASSERT_TRUE(probe->MoveTo(nullptr, nullptr, PositionAt(c.map, c.x, c.y), EN_SIMMOVESPEED_WALK, "walk", false,
                              0.0f, nullptr, false, false));
    cl_SmartPointer<cl_MoveTask> task = MoveTaskOf(probe);
    ASSERT_NE(task, nullptr);
    if (c.ending == 0) {
      probe->GetMoveCtrl()->Stop(false);
      task->Process(0.1f);
    } else if (c.ending == 1) {
      task->Finalize(true);
    } else {
      Walk(probe, task);
    }
    ASSERT_TRUE(task->IsFinalized());
    EXPECT_EQ(task->GetState(), c.state);
    EXPECT_EQ(probe->GetValueFloat("walk"), static_cast<float>(c.state));
    EXPECT_EQ(Logged(log, "AI: move ended early, state 107"), c.ending == 1);
    EXPECT_EQ(Logged(log, "has not reached Target (Errorcode 105)"), c.ending == 2);
  }
}

// Carts are met at twice their radius, ships at theirs; a ship farther off than that is
// followed. Moves to objects push others aside, and a group move does so for a position too.
TEST_F(TaskTest, TheDestinationOfCartsAndShips) {
  AddMap(1, Open(601, 5));
  struct st_Case {
    char const* name;
    char const* cls;
    int type, x;
    float range;  // negative: arrived at once, the range is not kept
    bool followed;
  } const cases[] = {
      {"hand cart", "cl_Cart", 0, 500, 300.0f, false},
      {"ox wagon", "cl_Cart", 2, 500, 400.0f, false},
      {"near cog", "cl_Ship", 5, 150, -1.0f, false},
      {"far cog", "cl_Ship", 5, 500, 200.0f, true},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.name);
    cl_TaskProbe* probe = Probe(1, 1, 2);
    auto* cart = Place<cl_Cart>(c.cls, 1, c.x, 2);
    cart->SetCartType(c.type);
    ASSERT_TRUE(probe->MoveTo(nullptr, nullptr, cart, EN_SIMMOVESPEED_WALK, "walk", false, 0.0f, nullptr, false, false));
    cl_MovementCtrl* ctrl = probe->GetMoveCtrl();
    if (c.range > 0.0f) {
      EXPECT_EQ(ctrl->GetRange(), c.range);
    } else {
      EXPECT_EQ(ctrl->GetState(), cl_MovementCtrl::EN_MOVESTATUS_REACHED);
    }
    bool forced = false;
    EXPECT_EQ(ctrl->GetRotationTarget(forced) == cart && forced, c.followed);
    EXPECT_EQ(probe->GetAvoidCtrl()->GetMode(), cl_AvoidanceCtrl::EN_AVOIDMODE_REPULSION);
    EXPECT_EQ(MoveTaskOf(probe)->GetTarget(), cart);
  }
  cl_TaskProbe* grouped = Probe(1, 1, 3);
  ASSERT_TRUE(grouped->MoveTo(nullptr, nullptr, PositionAt(1, 40, 3), EN_SIMMOVESPEED_WALK, "walk", false, 0.0f,
                              nullptr, false, true));
  EXPECT_EQ(grouped->GetAvoidCtrl()->GetMode(), cl_AvoidanceCtrl::EN_AVOIDMODE_REPULSION);
}

TEST_F(TaskTest, MovesThatCannotStart) {
  AddMap(1, Open(31, 31));
  cl_TaskProbe* probe = Probe(1, 2, 2);
  // No target: the task ends at once, so that a waiting script goes on.
  ASSERT_FALSE(probe->MoveTo(nullptr, nullptr, nullptr, EN_SIMMOVESPEED_WALK, "walk", false, 0.0f, nullptr, false,
                             false));
  ASSERT_NE(MoveTaskOf(probe), nullptr);
  EXPECT_TRUE(MoveTaskOf(probe)->IsFinalized());
  // A position in no move area.
  cl_SmartPointer<playcore::cl_Position> nowhere = new playcore::cl_Position();
  nowhere->SetMoveAreaID(-1);
  EXPECT_FALSE(probe->MoveTo(nullptr, nullptr, nowhere, EN_SIMMOVESPEED_WALK, "walk", false, 0.0f, nullptr, false,
                             false));
  // A rider does not walk.
  cl_TaskProbe* cart = Probe(1, 5, 5);
  probe->SetVehicle(cart);
  EXPECT_FALSE(probe->MoveTo(nullptr, nullptr, PositionAt(1, 9, 9), EN_SIMMOVESPEED_WALK, "walk", false, 0.0f,
                             nullptr, false, false));
  EXPECT_TRUE(MoveTaskOf(probe)->IsFinalized());
  probe->SetVehicle(nullptr);
  // A moving object without a controller.
  cl_TaskProbe* still = Probe(1, 7, 7);
  still->Adopt(nullptr);
  EXPECT_FALSE(still->MoveTo(nullptr, nullptr, PositionAt(1, 9, 9), EN_SIMMOVESPEED_WALK, "walk", false, 0.0f,
                             nullptr, false, false));
  // Never started: the state of a new move.
  EXPECT_EQ(still->GetValueFloat("walk"), 109.0f);
}

// ---- the stroll task ----

TEST_F(TaskTest, AStrollOfNoTimeEndsInItsFirstStep) {
  AddMap(1, Open(31, 31));
  cl_TaskProbe* probe = Probe(1, 15, 15);
  // Stroll belongs to a measure; without one it is refused.
  EXPECT_FALSE(probe->Stroll(nullptr, 5.0f, 10.0f, "stroll", nullptr));
  struct st_Case {
    float duration;
    int steps;
  } const cases[] = {{0.0f, 1}, {0.25f, 3}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.duration);
    cl_SmartPointer<cl_StrollTask> task = new cl_StrollTask();
    EXPECT_FALSE(task->Start(5.0f, c.duration));  // not initialised
    ASSERT_TRUE(task->Init(probe, nullptr, nullptr, "stroll"));
    ASSERT_TRUE(task->Start(5.0f, c.duration));
    EXPECT_EQ(probe->GetMoveCtrl()->GetControllerMoveSpeed(), EN_SIMMOVESPEED_WALK);
    EXPECT_NE(probe->GetMoveCtrl()->GetState(), cl_MovementCtrl::EN_MOVESTATUS_NONE);
    int steps = 0;
    while (!task->IsFinalized() && steps < 10) {
      task->Process(0.1f);
      ++steps;
    }
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(task->GetState(), -1);
    // The walk is left to go on.
    EXPECT_NE(probe->GetMoveCtrl()->GetState(), cl_MovementCtrl::EN_MOVESTATUS_NONE);
  }
}

// ---- the script task ----

TEST_F(TaskTest, AScriptTaskWithoutRunEndsInItsFirstStepAndCleansUp) {
  AddMap(1, Open(5, 5));
  cl_TaskProbe* probe = Probe(1, 2, 2);
  probe->SetState(STATE_WORKING, true);
  cl_SmartPointer<cl_ScriptTask> task = new cl_ScriptTask();
  EXPECT_FALSE(task->Start("work", "TaskTest/State.lua", STATE_WORKING, -1.0f));  // not initialised
  EXPECT_STREQ(task->GetName(), "UnstartedScriptTask");
  ASSERT_TRUE(task->Init(probe, nullptr, nullptr, nullptr));
  ASSERT_TRUE(task->Start("work", "TaskTest/State.lua", STATE_WORKING, -1.0f));
  EXPECT_STREQ(task->GetName(), "work");
  EXPECT_EQ(task->GetRunningScript(), nullptr);
  EXPECT_EQ(TaskTrace(), "Init;");
  task->Process(0.1f);
  EXPECT_TRUE(task->IsFinalized());
  EXPECT_EQ(TaskTrace(), "Init;CleanUp;");
  EXPECT_FALSE(probe->GetState(STATE_WORKING));
}

TEST_F(TaskTest, AScriptTaskEndsWhenItsTimeoutRunsOut) {
  AddMap(1, Open(5, 5));
  cl_TaskProbe* probe = Probe(1, 2, 2);
  struct st_Case {
    float timeout;
    int steps;  // steps until the task ends; 0: it is still running after five
  } const cases[] = {{0.0f, 1}, {0.25f, 3}, {-1.0f, 0}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.timeout);
    cl_SmartPointer<cl_ScriptTask> task = new cl_ScriptTask();
    ASSERT_TRUE(task->Init(probe, nullptr, nullptr, nullptr));
    ASSERT_TRUE(task->Start("endless", "TaskTest/Endless.lua", STATE_WORKING, c.timeout));
    ASSERT_NE(task->GetRunningScript(), nullptr);
    cl_SmartPointer<shellkit::cl_LuaScript> script = task->GetRunningScript();
    int steps = 0;
    while (!task->IsFinalized() && steps < 5) {
      task->Process(0.1f);
      ++steps;
    }
    EXPECT_EQ(task->IsFinalized() ? steps : 0, c.steps);
    if (c.steps > 0) {
      EXPECT_EQ(task->GetTimeout(), -1.0f);
      EXPECT_EQ(script->GetState(), i_Script::EN_SCRIPT_STOPPED);
    } else {
      task->Finalize(false);
    }
  }
  EXPECT_EQ(TaskTrace(), "Endless.CleanUp;Endless.CleanUp;Endless.CleanUp;");
}

TEST_F(TaskTest, TheScriptFileOfAMeasure) {
  struct st_Case {
    char const* measure;
    bool found;
    char const* file;
  } const cases[] = {
      {"Walk", true, "Measures/ms_Walk.lua"},
      {"brief", true, "Measures/Run/Brief.lua"},  // names are found without regard to case
      {"Silent", false, ""},
      {"Unknown", false, ""},
      {"Climb", false, ""},
      {"Rooted", false, ""},
      {"Drive", false, ""},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.measure);
    kernel::cl_String file;
    EXPECT_EQ(cl_ScriptTask::Scriptname2Filename(c.measure, file), c.found);
    EXPECT_EQ(std::string(file.GetBuffer() ? file.GetBuffer() : ""), c.file);
  }
}

// ---- the fight task ----

TEST_F(TaskTest, AFightTaskRefusesItsOwnOwnerAndTargetsThatCannotFight) {
  AddMap(1, Open(5, 5));
  cl_TaskProbe* fighter = Probe(1, 2, 2);
  cl_TaskProbe* peaceful = Probe(1, 3, 3);
  cl_SmartPointer<cl_FightTask> task = new cl_FightTask();
  EXPECT_EQ(task->GetFightType(), EN_FIGHTSTYLE_DEFAULT);
  EXPECT_FALSE(task->Start(peaceful, EN_FIGHTSTYLE_FIGHT));  // not initialised
  ASSERT_TRUE(task->Init(fighter, nullptr, nullptr, "fight"));
  EXPECT_FALSE(task->Start(fighter, EN_FIGHTSTYLE_FIGHT));
  EXPECT_TRUE(task->IsFinalized());
  EXPECT_EQ(fighter->GetValueFloat("fight"), 0.0f);

  // Neither side can have a fight controller here.
  cl_SmartPointer<cl_FightTask> second = new cl_FightTask();
  ASSERT_TRUE(second->Init(fighter, nullptr, nullptr, "fight"));
  EXPECT_FALSE(second->Start(peaceful, EN_FIGHTSTYLE_FIGHT));
  EXPECT_TRUE(second->IsFinalized());
}

// ---- records ----

TEST_F(TaskTest, TheFourTaskRecordsReadBackToTheSameBytes) {
  AddMap(1, Open(31, 31));
  cl_TaskProbe* probe = Probe(1, 2, 2);
  cl_SmartPointer<cl_MoveTask> move = new cl_MoveTask();
  ASSERT_TRUE(move->Init(probe, nullptr, nullptr, "walk"));
  ASSERT_TRUE(move->Start(PositionAt(1, 20, 20), EN_SIMMOVESPEED_WALK, false, 0.0f, false));
  cl_SmartPointer<cl_StrollTask> stroll = new cl_StrollTask();
  ASSERT_TRUE(stroll->Init(probe, nullptr, nullptr, "stroll"));
  ASSERT_TRUE(stroll->Start(5.0f, 12.5f));
  cl_SmartPointer<cl_FightTask> fight = new cl_FightTask();
  ASSERT_TRUE(fight->Init(probe, nullptr, nullptr, "fight"));
  cl_SmartPointer<cl_ScriptTask> script = new cl_ScriptTask();
  ASSERT_TRUE(script->Init(probe, nullptr, nullptr, nullptr));
  ASSERT_TRUE(script->Start("work", "TaskTest/Endless.lua", STATE_WORKING | STATE_SICK, 7.5f));

  // Each task with its owner as a savegame of their own, loaded into a fresh graph (the loading
  // stream holds both) and saved again.
  auto savegame = [](kernel::cl_Serializeable& owner, kernel::cl_Serializeable& task) {
    kernel::cl_SerializeStream out;
    out.SetSerializeFlags(kernel::EN_SERIALIZE_SAVEGAME);
    out.AddSerializeable(owner);
    out.AddSerializeable(task);
    services::cl_MemStream memory;
    if (!out.Save(memory)) return recordtest::t_Bytes();
    return recordtest::t_Bytes(memory.GetData(), memory.GetData() + memory.GetSize());
  };
  // A loaded graph saves what it loaded; that loads back to the same bytes again.
  auto reload = [&savegame](recordtest::t_Bytes const& bytes, auto check) {
    services::cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()), false);
    kernel::cl_SerializeStream in;
    EXPECT_TRUE(in.Load(source));
    auto* owner = in.GetSerializeableCnt() == 2 ? DynamicCast<cl_MovingSimObject>(in.GetSerializeable(0)) : nullptr;
    auto* copy = in.GetSerializeableCnt() == 2 ? DynamicCast<playcore::i_Task>(in.GetSerializeable(1)) : nullptr;
    EXPECT_NE(owner, nullptr);
    EXPECT_NE(copy, nullptr);
    if (!owner || !copy) return recordtest::t_Bytes();
    EXPECT_EQ(copy->GetOwner(), owner);
    check(*copy);
    return savegame(*owner, *copy);
  };
  struct st_Case {
    playcore::i_Task* task;
    void (*check)(playcore::i_Task&);
  } const cases[] = {
      {move,
       [](playcore::i_Task& t) {
         auto& task = static_cast<cl_MoveTask&>(t);
         EXPECT_EQ(task.GetStoredState(), cl_MovementCtrl::EN_MOVESTATUS_SEARCHING);
         EXPECT_NE(task.GetMover(), nullptr);
       }},
      {stroll, [](playcore::i_Task& t) { EXPECT_EQ(static_cast<cl_StrollTask&>(t).GetTimeLeft(), 12.5f); }},
      {fight, [](playcore::i_Task& t) { EXPECT_EQ(static_cast<cl_FightTask&>(t).GetFightType(), EN_FIGHTSTYLE_DEFAULT); }},
      {script,
       [](playcore::i_Task& t) {
         auto& task = static_cast<cl_ScriptTask&>(t);
         EXPECT_EQ(task.GetStateMask(), STATE_WORKING | STATE_SICK);
         EXPECT_EQ(task.GetTimeout(), 7.5f);
         EXPECT_EQ(std::string(task.GetScriptFile().GetBuffer()), "TaskTest/Endless.lua");
         EXPECT_NE(task.GetRunningScript(), nullptr);
       }},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.task->NameOfClass());
    recordtest::t_Bytes const first = savegame(*probe, *c.task);
    ASSERT_FALSE(first.empty());
    recordtest::t_Bytes const second = reload(first, c.check);
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(reload(second, c.check), second);
  }
  script->Finalize(false);
}

}  // namespace
}  // namespace movetest
