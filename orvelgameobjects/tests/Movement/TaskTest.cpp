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
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/FightTask.h"
#include "orvelgameobjects/MoveTask.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/ScriptTask.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/SimMoveBehavior.h"
#include "orvelgameobjects/Ship.h"
#include "orvelgameobjects/StrollTask.h"
#include "playcore/Lookup.h"
#include "playcore/Measure.h"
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

// The same for a stroll.
constexpr char kStrollWaitScript[] = R"(
function Run()
  WaitForMessage("WaitForTask")
  tasktrace = (tasktrace or "") .. "strolled " .. TaskTestValue("stroll") .. ";"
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
  if (!script || !script->GetReturnValue(value) || !value.GetString(text) || !text.GetBuffer())
    return "";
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
  // The measure the test says it carries out.
  playcore::cl_Measure* GetCurrentMeasure() override { return m_spMeasure; }
  // Counts the frames that stepped the probe's tasks (and so its controller).
  bool ProcessTasks(float step) override {
    ++m_iTaskSteps;
    return cl_MovingSimObject::ProcessTasks(step);
  }
  bool HasTaskManager() const { return m_spTaskManager != nullptr; }
  cl_SmartPointer<playcore::cl_Measure> m_spMeasure;
  int m_iTaskSteps = 0;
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
    std::ofstream(scripts / "TaskTest" / "WaitStroll.lua") << kStrollWaitScript;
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
    EXPECT_TRUE(
        controller->Init(cl_SmartPointer<i_MovementBehavior>(behavior.Get()), probe, nullptr));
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
    shellkit::cl_LuaScript* script = cl_LuaScriptMgr::GetInstance()->StartScript(
        file, "Run", object, i_Script::EN_SCHEDULE_PHYSICSFRAME, nullptr);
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
  EXPECT_FALSE(fresh->Start(PositionAt(1, 5, 5), EN_SIMMOVESPEED_WALK, false, 0.0f,
                            false));  // not initialised

  shellkit::cl_LuaScript* script = Waiting("TaskTest/Wait.lua", probe);
  ASSERT_NE(script, nullptr);
  cl_SmartPointer<playcore::cl_Position> target = PositionAt(1, 25, 20);
  ASSERT_TRUE(probe->MoveTo(script, nullptr, target, EN_SIMMOVESPEED_RUN, "walk", false, 0.0f,
                            nullptr, false, false));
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
    ASSERT_TRUE(probe->MoveTo(nullptr, nullptr, PositionAt(c.map, c.x, c.y), EN_SIMMOVESPEED_WALK,
                              "walk", false, 0.0f, nullptr, false, false));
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
    ASSERT_TRUE(probe->MoveTo(nullptr, nullptr, cart, EN_SIMMOVESPEED_WALK, "walk", false, 0.0f,
                              nullptr, false, false));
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
  ASSERT_TRUE(grouped->MoveTo(nullptr, nullptr, PositionAt(1, 40, 3), EN_SIMMOVESPEED_WALK, "walk",
                              false, 0.0f, nullptr, false, true));
  EXPECT_EQ(grouped->GetAvoidCtrl()->GetMode(), cl_AvoidanceCtrl::EN_AVOIDMODE_REPULSION);
}

TEST_F(TaskTest, MovesThatCannotStart) {
  AddMap(1, Open(31, 31));
  cl_TaskProbe* probe = Probe(1, 2, 2);
  // No target: the task ends at once, so that a waiting script goes on.
  ASSERT_FALSE(probe->MoveTo(nullptr, nullptr, nullptr, EN_SIMMOVESPEED_WALK, "walk", false, 0.0f,
                             nullptr, false, false));
  ASSERT_NE(MoveTaskOf(probe), nullptr);
  EXPECT_TRUE(MoveTaskOf(probe)->IsFinalized());
  // A position in no move area.
  cl_SmartPointer<playcore::cl_Position> nowhere = new playcore::cl_Position();
  nowhere->SetMoveAreaID(-1);
  EXPECT_FALSE(probe->MoveTo(nullptr, nullptr, nowhere, EN_SIMMOVESPEED_WALK, "walk", false, 0.0f,
                             nullptr, false, false));
  // A rider does not walk.
  cl_TaskProbe* cart = Probe(1, 5, 5);
  probe->SetVehicle(cart);
  EXPECT_FALSE(probe->MoveTo(nullptr, nullptr, PositionAt(1, 9, 9), EN_SIMMOVESPEED_WALK, "walk",
                             false, 0.0f, nullptr, false, false));
  EXPECT_TRUE(MoveTaskOf(probe)->IsFinalized());
  probe->SetVehicle(nullptr);
  // A moving object without a controller.
  cl_TaskProbe* still = Probe(1, 7, 7);
  still->Adopt(nullptr);
  EXPECT_FALSE(still->MoveTo(nullptr, nullptr, PositionAt(1, 9, 9), EN_SIMMOVESPEED_WALK, "walk",
                             false, 0.0f, nullptr, false, false));
  // Never started: the state of a new move.
  EXPECT_EQ(still->GetValueFloat("walk"), 109.0f);
}

// ---- where a move to a room or a building goes ----

// Prototypes of the buildings below: one with an interior, one without.
constexpr int kWithInterior = 2550;
constexpr int kWithoutInterior = 2551;
constexpr char kBuildingsSql[] = R"(
CREATE TABLE BuildingTypes (id INTEGER PRIMARY KEY, name TEXT, professionid INTEGER, charclassid INTEGER,
  standardproduct INTEGER);
INSERT INTO BuildingTypes VALUES (6, 'bakery', 0, 0, 0);
CREATE TABLE Buildings (id INTEGER PRIMARY KEY, name TEXT, class INTEGER, type INTEGER, level INTEGER,
  sublevel INTEGER, basepopulation INTEGER, indoorscene INTEGER, model INTEGER, price INTEGER, basehp INTEGER,
  buildmode INTEGER, buildtime INTEGER, isbuildable INTEGER, script TEXT);
INSERT INTO Buildings VALUES (2550, 'Bakery', 2, 6, 1, 0, 3, 1, 0, 1000, 400, 1, 10, 1, NULL);
INSERT INTO Buildings VALUES (2551, 'Shed', 2, 6, 1, 0, 3, 0, 0, 1000, 400, 1, 10, 1, NULL);
)";

// A building that lets in whoever the test says.
class cl_DoorBuilding : public cl_Building {
 public:
  bool CanBeEntered(cl_MovingSimObject*) override { return m_bOpen; }
  bool m_bOpen = true;
};

// A street that is the world's terrain, and per case a building on it whose room (a map of its
// own, named "Hall", with a door from the street) holds the locators the case gives.
class MoveDestinationTest : public TaskTest {
 protected:
  static constexpr int kStreet = 9001;
  void SetUp() override {
    TaskTest::SetUp();
    DropDatabase();
    MakeDatabase(ReadData("db/State.sql") + ReadData("db/Impacts.sql") + kMeasuresSql +
                 kBuildingsSql);
    cl_OrvelWorld::FillProductInfo();
    ASSERT_NE(cl_OrvelWorld::GetBuildingInfo(kWithInterior), nullptr);
    AddMap(kStreet, Open(200, 120), nullptr);
    m_spTerrainNode = DynamicCast<playcore::cl_SimObject>(
        static_cast<cl_Root*>(cl_ClassRegistrar::CreateObject("cl_Terrain")));
    ASSERT_NE(m_spTerrainNode, nullptr);
    m_pTerrain = m_spTerrainNode;
    m_pTerrain->SetName("Terrain");
    m_pTerrain->SetID(kStreet);
    m_spWorld->AttachObject(*m_pTerrain);
    m_spWorld->AddChild(*m_pTerrain);
    ASSERT_EQ(m_spWorld->GetTerrainID(), kStreet);
    // Townsmen walk by their own behaviour: it searches with the test's pattern.
    m_Patterns[0] = cl_SimMoveBehavior::s_iOutdoorPatternID;
    m_Patterns[1] = cl_SimMoveBehavior::s_iIndoorPatternID;
    cl_SimMoveBehavior::s_iOutdoorPatternID = kPattern;
    cl_SimMoveBehavior::s_iIndoorPatternID = kPattern;
  }
  void TearDown() override {
    cl_SimMoveBehavior::s_iOutdoorPatternID = m_Patterns[0];
    cl_SimMoveBehavior::s_iIndoorPatternID = m_Patterns[1];
    m_Rooms.clear();
    m_spTerrainNode = nullptr;
    DropDatabase();
    cl_OrvelWorld::FillProductInfo();  // empties the prototypes without tables
    TaskTest::TearDown();
  }

  struct st_Site {
    cl_DoorBuilding* building = nullptr;
    cl_Room* room = nullptr;  // null: the building has no room
    cl_Vector3 entry;         // the building's "Entry1" on the street
  };
  // Building `n` of the prototype at the street's cell (150, 10 + 20 n), its room map 9010 + n
  // entered through a door at the street's east end.
  st_Site Site(int n, int proto, bool withRoom,
               std::vector<std::pair<char const*, Cell>> const& locators) {
    st_Site site;
    cl_SmartPointer<cl_DoorBuilding> building = new cl_DoorBuilding();
    site.building = Enter(building, 500 + n);
    building->SetProto(proto);
    building->SetMoveArea(m_pTerrain, true);
    building->SetPosition(At(kStreet, 150, 10 + 20 * n));
    site.entry = At(kStreet, 140, 10 + 20 * n);
    cl_SmartPointer<playcore::cl_Position> entry = new playcore::cl_Position("Entry1");
    entry->SetPosition(site.entry);
    building->GetLocatorCarrier()->AddLocator("Entry1", entry);
    if (!withRoom) return site;
    int const map = 9010 + n;
    AddMap(map, Open(20, 20), "cl_Room");
    EXPECT_TRUE(m_pFinder->GetTerrainTypeInfo(kStreet)->AddTransitionPoint(
        {199, 10 + 20 * n, map, 0, 10}, true));
    site.room = DynamicCast<cl_Room>(static_cast<cl_Root*>(m_spWorld->GetObjectByID(map)));
    site.room->SetName("Hall");
    cl_SmartPointer<kernel::cl_CoreNode> rooms = new kernel::cl_CoreNode();
    rooms->SetName("Rooms");
    building->AddChild(*rooms);
    rooms->AddChild(*site.room);
    m_Rooms.push_back(rooms);
    for (auto const& [name, cell] : locators) {
      cl_SmartPointer<playcore::cl_Position> locator = new playcore::cl_Position(name);
      locator->SetPosition(At(map, cell.x, cell.y));
      locator->SetMoveAreaID(map);
      m_pFinder->GetMap(map)->AddLocator(name, locator);
    }
    return site;
  }
  // A townsman on the street at the cell, walking by his own behaviour (the plain one if he has
  // none).
  cl_Sim* Townsman(int x, int y) {
    auto* sim =
        DynamicCast<cl_Sim>(static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Sim", nullptr)));
    EXPECT_NE(sim, nullptr);
    if (!sim) return nullptr;
    sim->SetMoveArea(m_pTerrain, true);
    sim->SetPosition(At(kStreet, x, y));
    cl_MovementCtrl* ctrl = sim->GetMoveCtrl();
    EXPECT_NE(ctrl, nullptr);
    if (ctrl && !ctrl->GetMovementBehavior()) {
      EXPECT_TRUE(ctrl->Init(cl_SmartPointer<i_MovementBehavior>(new cl_PlainMoveBehavior()), sim,
                             nullptr));
    }
    return sim;
  }

  int m_Patterns[2] = {};
  cl_SmartPointer<playcore::cl_SimObject> m_spTerrainNode;
  playcore::cl_SimObject* m_pTerrain = nullptr;
  std::vector<cl_SmartPointer<kernel::cl_CoreNode>> m_Rooms;
};

// What a move to a room or a building heads for: the room's stroll locator, else its
// "Exit<name>1"; a building's indoor locator, its main room or its entrance, as the building has
// an interior and lets the mover in; the target a building without interior leaves the task.
TEST_F(MoveDestinationTest, RoomsAndBuildings) {
  enum en_Goes { kRoomSpot, kRoomOrigin, kEntrance, kRefused, kRefusedUnfinished };
  struct st_Case {
    char const* name;
    int proto;
    bool room;
    std::vector<std::pair<char const*, Cell>> locators;
    bool toRoom;  // the room is the target, else the building
    bool open;
    float range;
    en_Goes goes;
    Cell spot;           // the room's cell for kRoomSpot
    bool targetIsHouse;  // the task keeps the building as its target (else the terrain)
  } const cases[] = {
      {"room: its one locator",
       kWithInterior,
       true,
       {{"Stroll1", {15, 4}}},
       true,
       true,
       0.0f,
       kRoomSpot,
       {15, 4},
       false},
      {"room: no stroll locator, its exit",
       kWithInterior,
       true,
       {{"ExitHall1", {2, 10}}, {"Work1", {15, 15}}},
       true,
       true,
       0.0f,
       kRoomSpot,
       {2, 10},
       false},
      {"room: neither",
       kWithInterior,
       true,
       {{"Work1", {15, 15}}, {"Work2", {5, 5}}},
       true,
       true,
       0.0f,
       kRefused,
       {},
       false},
      {"building: a stroll locator inside",
       kWithInterior,
       true,
       {{"Stroll1", {12, 6}}},
       false,
       true,
       0.0f,
       kRoomSpot,
       {12, 6},
       true},
      {"building: inside, no locator",
       kWithInterior,
       true,
       {},
       false,
       true,
       0.0f,
       kRoomOrigin,
       {},
       true},
      {"building: shut, no locator",
       kWithInterior,
       true,
       {},
       false,
       false,
       0.0f,
       kEntrance,
       {},
       true},
      {"building: an interior without rooms",
       kWithInterior,
       false,
       {},
       false,
       true,
       0.0f,
       kRefusedUnfinished,
       {},
       true},
      {"building without interior, open",
       kWithoutInterior,
       false,
       {},
       false,
       true,
       0.0f,
       kEntrance,
       {},
       true},
      {"building without interior, shut",
       kWithoutInterior,
       false,
       {},
       false,
       false,
       0.0f,
       kEntrance,
       {},
       false},
      {"building, with a range",
       kWithInterior,
       true,
       {{"Stroll1", {12, 6}}},
       false,
       true,
       30.0f,
       kEntrance,
       {},
       true},
  };
  int n = 0;
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.name);
    st_Site const site = Site(n, c.proto, c.room, c.locators);
    site.building->m_bOpen = c.open;
    cl_Sim* sim = Townsman(20, 10 + 20 * n);
    ASSERT_NE(sim, nullptr);
    kernel::cl_CoreNode* target =
        c.toRoom ? static_cast<kernel::cl_CoreNode*>(site.room) : site.building;
    bool const started = sim->MoveTo(nullptr, nullptr, target, EN_SIMMOVESPEED_WALK, "walk", false,
                                     c.range, nullptr, false, false);
    cl_MoveTask* task = MoveTaskOf(sim);
    ASSERT_NE(task, nullptr);
    cl_MovementCtrl* ctrl = sim->GetMoveCtrl();
    ++n;
    if (c.goes == kRefused || c.goes == kRefusedUnfinished) {
      EXPECT_FALSE(started);
      // Refused without a main room the task is left as it is: nobody waits on a move never made.
      EXPECT_EQ(task->IsFinalized(), c.goes == kRefused);
      continue;
    }
    ASSERT_TRUE(started);
    EXPECT_FALSE(task->IsFinalized());
    if (c.goes == kEntrance) {
      EXPECT_EQ(ctrl->GetTargetArea(), kStreet);
      cl_Vector3 const entrance = site.building->GetMoveToVector(sim, -1.0f, -1.0f);
      EXPECT_EQ(ctrl->GetEndTarget().x, entrance.x);
      EXPECT_EQ(ctrl->GetEndTarget().z, entrance.z);
    } else {
      ASSERT_NE(site.room, nullptr);
      EXPECT_EQ(ctrl->GetTargetArea(), site.room->GetID());
      cl_Vector3 const expected =
          c.goes == kRoomSpot ? At(site.room->GetID(), c.spot.x, c.spot.y) : cl_Vector3();
      EXPECT_EQ(ctrl->GetEndTarget().x, expected.x);
      EXPECT_EQ(ctrl->GetEndTarget().z, expected.z);
    }
    kernel::cl_CoreNode* const kept = c.toRoom || c.targetIsHouse ? target : m_pTerrain;
    EXPECT_EQ(task->GetTarget(), kept);
    // Moves to rooms and buildings push others aside.
    EXPECT_EQ(sim->GetAvoidCtrl()->GetMode(), cl_AvoidanceCtrl::EN_AVOIDMODE_REPULSION);
    ctrl->Stop(false);
  }
}

// A townsman told to go into the building he stands in fails at once, whether he stands in one
// of its rooms or on the building itself; the task ends never started (109).
TEST_F(MoveDestinationTest, TheBuildingAlreadyEnteredFailsAtOnce) {
  st_Site const site = Site(0, kWithInterior, true, {{"Stroll1", {12, 6}}});
  st_Site const other = Site(1, kWithInterior, true, {{"Stroll1", {12, 6}}});
  struct st_Case {
    char const* name;
    playcore::cl_SimObject* area;
    bool fails;
  } const cases[] = {
      {"in its room", site.room, true},
      {"on the building", site.building, true},
      {"in another building's room", other.room, false},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.name);
    cl_Sim* sim = Townsman(20, 10);
    ASSERT_TRUE(sim->SetMoveArea(c.area, false));
    sim->SetAssignedArea(c.area);
    sim->SetPosition(At(c.area == site.building ? kStreet : c.area->GetID(), 10, 10));
    EXPECT_EQ(sim->MoveTo(nullptr, nullptr, site.building, EN_SIMMOVESPEED_WALK, "walk", false,
                          0.0f, nullptr, false, false),
              !c.fails);
    cl_MoveTask* task = MoveTaskOf(sim);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->IsFinalized(), c.fails);
    if (c.fails) {
      EXPECT_EQ(sim->GetValueFloat("walk"), 109.0f);
    }
    sim->GetMoveCtrl()->Stop(false);
  }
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

// A stroll ordered through the moving object, on behalf of its measure: the object walks to a
// random point within the range, and when the time is up the waiting script wakes and reads -1.
TEST_F(TaskTest, AStrollEndToEnd) {
  AddMap(1, Open(300, 300));
  cl_TaskProbe* probe = Probe(1, 150, 150);
  probe->m_spMeasure = new playcore::cl_Measure();
  shellkit::cl_LuaScript* script = Waiting("TaskTest/WaitStroll.lua", probe);
  ASSERT_NE(script, nullptr);
  cl_Vector3 const start = probe->GetPosition();
  ASSERT_TRUE(probe->Stroll(script, 120.0f, 1.0f, "stroll", nullptr));
  // Held here: the manager lets the task go once it is finished, and the test reads it after.
  cl_SmartPointer<cl_StrollTask> task =
      DynamicCast<cl_StrollTask>(probe->GetTaskManager()->GetTask("Stroll"));
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->GetMeasure(), probe->m_spMeasure.Get());
  // A stroll pushes others aside.
  EXPECT_EQ(probe->GetAvoidCtrl()->GetMode(), cl_AvoidanceCtrl::EN_AVOIDMODE_REPULSION);
  Walk(probe, task, 9);
  EXPECT_FALSE(task->IsFinalized());
  EXPECT_EQ(TaskTrace(), "");
  Walk(probe, task, 5);
  ASSERT_TRUE(task->IsFinalized());
  EXPECT_EQ(probe->GetValueFloat("stroll"), -1.0f);
  EXPECT_EQ(TaskTrace(), "strolled -1;");
  float const walked = (probe->GetPosition() - start).Scalar();
  EXPECT_GT(walked, 0.0f);
  EXPECT_LE(walked, 120.0f + 0.01f);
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

// ---- the task manager ----

// Looking at an object's tasks makes it no task manager: a mover steps its tasks and its
// controller only once it has one, so a look would change what it does from then on. Giving it
// a task makes one.
TEST_F(TaskTest, OnlyATaskGivenMakesTheTaskManager) {
  AddMap(1, Open(5, 5));
  struct st_Look {
    char const* what;
    void (*look)(cl_TaskProbe&);
  } const looks[] = {
      {"a state cleared",
       [](cl_TaskProbe& probe) {
         probe.SetState(STATE_FIGHTING, true);
         probe.SetState(STATE_FIGHTING, false);
       }},
      {"a battle resumed without a fight",
       [](cl_TaskProbe& probe) { EXPECT_FALSE(probe.BattleResume()); }},
  };
  for (st_Look const& look : looks) {
    SCOPED_TRACE(look.what);
    cl_TaskProbe* probe = Probe(1, 2, 2);
    look.look(*probe);
    EXPECT_FALSE(probe->HasTaskManager());
    probe->ProcessPhysicsEvent(0.1f, 0.1f);
    EXPECT_EQ(probe->m_iTaskSteps, 0);
  }
  cl_TaskProbe* mover = Probe(1, 2, 2);
  ASSERT_TRUE(mover->MoveTo(nullptr, nullptr, PositionAt(1, 4, 4), EN_SIMMOVESPEED_WALK, "walk",
                            false, 0.0f, nullptr, false, false));
  EXPECT_TRUE(mover->HasTaskManager());
  mover->ProcessPhysicsEvent(0.1f, 0.1f);
  EXPECT_EQ(mover->m_iTaskSteps, 1);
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
    auto* owner = in.GetSerializeableCnt() == 2
                      ? DynamicCast<cl_MovingSimObject>(in.GetSerializeable(0))
                      : nullptr;
    auto* copy = in.GetSerializeableCnt() == 2
                     ? DynamicCast<playcore::i_Task>(in.GetSerializeable(1))
                     : nullptr;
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
      {stroll,
       [](playcore::i_Task& t) { EXPECT_EQ(static_cast<cl_StrollTask&>(t).GetTimeLeft(), 12.5f); }},
      {fight,
       [](playcore::i_Task& t) {
         EXPECT_EQ(static_cast<cl_FightTask&>(t).GetFightType(), EN_FIGHTSTYLE_DEFAULT);
       }},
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
