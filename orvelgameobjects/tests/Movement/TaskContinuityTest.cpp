// A world saved while its objects are in the middle of their tasks runs on as the world never
// saved: a walk (its path search done and its search still running), a stroll, a state script
// with its timeout, and a mover that local avoidance lets pass through the others (state 3, its
// elapsed time running); and, in a world of its own, a stuck cart waiting unsteered (state 2 with
// its timeout) beside a walker heading unsteered for its taken spot (state 2 without one). World A
// runs on from the save; world B is loaded from it in a fresh world; both write the same sync log
// and end in the same save.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "MoveCtrlFixture.h"
#include "RecordStream.h"
#include "WorldSavegame.h"
#include "kernel/ClassRegistrar.h"
#include "orvelgameobjects/AvoidanceCtrl.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/FightBehavior.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/FightTask.h"
#include "orvelgameobjects/MoveTask.h"
#include "orvelgameobjects/ScriptTask.h"
#include "orvelgameobjects/StrollTask.h"
#include "playcore/Position.h"
#include "playcore/StateMachineMsgRouter.h"
#include "services/MemStream.h"
#include "services/SyncLogger.h"
#include "shellkit/LuaScriptMgr.h"

namespace movetest {

// A mover held on its spot, whatever its controller makes of its steps: it keeps proposing steps
// and gets nowhere.
class cl_PinnedMover : public cl_MovingSimObject {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_PinnedMover"; }
  char const* NameOfBaseClass() const override { return "cl_MovingSimObject"; }
  bool SetPosition(cl_Vector3 const&) override { return cl_MovingSimObject::SetPosition(ms_Pin); }
  static cl_Vector3 ms_Pin;
};
YARVO_IMPLEMENT_CLASS(cl_PinnedMover, cl_MovingSimObject, 0)
cl_Vector3 cl_PinnedMover::ms_Pin;

// A cart held on its spot the same way: stuck, it waits unsteered for a while. It drives without
// a driver.
class cl_PinnedCart : public cl_Cart {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_PinnedCart"; }
  char const* NameOfBaseClass() const override { return "cl_Cart"; }
  bool SetPosition(cl_Vector3 const&) override { return cl_Cart::SetPosition(ms_Pin); }
  bool IsAllowedToMove() override { return true; }
  static cl_Vector3 ms_Pin;
};
YARVO_IMPLEMENT_CLASS(cl_PinnedCart, cl_Cart, 0)
cl_Vector3 cl_PinnedCart::ms_Pin;

// The plain walker as a concrete behaviour: ready once initialised, so that the owner's step
// places the owner where it moved (as after loading).
class cl_ReadyMoveBehavior : public cl_PlainMoveBehavior {
 public:
  char const* NameOfClass() const override { return "cl_ReadyMoveBehavior"; }
  char const* NameOfBaseClass() const override { return "cl_PlainMoveBehavior"; }
  st_ObjectCreateStruct* GetCreateStruct() const override { return Struct(); }
  static cl_Root* Make() { return new cl_ReadyMoveBehavior(); }
  static st_ObjectCreateStruct* Struct() {
    static st_ObjectCreateStruct cs("cl_ReadyMoveBehavior", &Make, cl_PlainMoveBehavior::Struct(),
                                    0);
    return &cs;
  }
  bool Init(cl_MovementCtrl* controller) override {
    m_bReady = i_MovementBehavior::Init(controller);
    return m_bReady;
  }
};

// A fighter's behaviour as a character's runs it, without a model: drawing, stowing and striking
// take fixed times that it waits out in its own updates (the wait is in its record), and the
// damage of a strike is drawn from the world's generator. It fights with a short blade.
class cl_TimedFightBehavior : public i_FightBehavior {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_TimedFightBehavior"; }
  char const* NameOfBaseClass() const override { return "i_FightBehavior"; }
  bool Init(cl_FightCtrl* controller) override {
    m_pFightCtrl = controller;
    m_pFightingObject = controller ? controller->GetFightingObject() : nullptr;
    m_bInitialised = m_pFightingObject != nullptr;
    return m_bInitialised;
  }
  int ChooseWeapon(cl_OrvelObject*) override { return 1; }
  float DrawWeapon(int weaponID, st_WeaponValues& out) override {
    out.m_WeaponID = weaponID;
    out.m_fDamage = 5.0f;
    out.m_bRanged = false;
    out.m_MinRange = 0;
    out.m_MaxRange = 40;
    out.m_fReload = 1.2f;
    out.m_SoundType = 1;
    m_bWeaponDrawn = true;
    return Wait(0.6f);
  }
  float UnDrawWeapon() override {
    m_bWeaponDrawn = false;
    return Wait(0.4f);
  }
  float AttackMelee(int& anim, float& value, float& damage, float& length) override {
    anim = 1;
    value = 0.0f;
    length = 0.8f;
    cl_OrvelWorld* world = GetOrvelWorld();
    damage = 2.0f + (world ? world->WorldRandf(6.0f, __FILE__, __LINE__) : 0.0f);
    return Wait(length);
  }
  bool IsReadyToStrike() override { return m_fWaitTime <= 1e-7f; }
  float GotHit(int, int, float, float) override { return Wait(0.3f); }
  void Win() override {}
  void Lose() override {}
  bool Update(float dt) override {
    m_fWaitTime = std::max(0.0f, m_fWaitTime - dt);
    return true;
  }

 private:
  float Wait(float seconds) {
    m_fWaitTime = seconds;
    return seconds;
  }
};
YARVO_IMPLEMENT_CLASS(cl_TimedFightBehavior, i_FightBehavior, 0)

// A moving object that fights with the timed behaviour.
class cl_TimedFighter : public cl_MovingSimObject {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_TimedFighter"; }
  char const* NameOfBaseClass() const override { return "cl_MovingSimObject"; }
  cl_FightCtrl* CreateFightCtrl() override {
    if (m_spFightCtrl) return m_spFightCtrl;
    cl_SmartPointer<cl_FightCtrl> fight = new cl_FightCtrl();
    m_spFightCtrl = fight;
    if (!fight->Init("cl_TimedFightBehavior", this)) m_spFightCtrl = nullptr;
    return m_spFightCtrl;
  }
};
YARVO_IMPLEMENT_CLASS(cl_TimedFighter, cl_MovingSimObject, 0)

namespace {

using shellkit::cl_LuaScriptMgr;
using shellkit::i_Script;
using t_Bytes = recordtest::t_Bytes;

constexpr int kTaskContinuityMap = 9001;
constexpr unsigned kTaskContinuitySeed = 9292;
constexpr int kBefore = 90;  // frames before the save: the pinned mover passes through
constexpr int kAfter = 300;  // frames after it

// Works in steps of half a second until its timeout ends it.
constexpr char kWorkScript[] = R"(
function Run()
  local steps = 0
  while true do
    Sleep(0.5)
    steps = steps + 1
  end
end
function CleanUp() end
)";

class TaskContinuityTest : public MoveCtrlFixture {
 protected:
  void SetUp() override {
    MoveCtrlFixture::SetUp();
    std::filesystem::path const scripts = m_Root / "data" / "scripts" / "Continuity";
    std::filesystem::create_directories(scripts);
    std::ofstream(scripts / "Work.lua") << kWorkScript;
    FreshScripts();
    cl_ReadyMoveBehavior::Struct();
    PreparePaths(*m_spWorld);
    m_spWorld->SetRandomSeed(kTaskContinuitySeed);
  }
  void TearDown() override {
    services::cl_SyncLogger* log = services::cl_SyncLogger::GetInstance();
    log->SetActive(false);
    log->Reset();
    services::cl_SyncLogger::SetGlobalActive(false);
    cl_AvoidanceCtrl::ClearNeighbours();
    auto* core = kernel::cl_Core::GetInstance();
    if (core->FindNode("\\ScriptMgr")) core->UnregisterNode("\\ScriptMgr");
    cl_LuaScriptMgr::DestroyInstance();
    MoveCtrlFixture::TearDown();
  }

  // A script manager of its own, as a fresh process has.
  static void FreshScripts() {
    auto* core = kernel::cl_Core::GetInstance();
    if (core->FindNode("\\ScriptMgr")) core->UnregisterNode("\\ScriptMgr");
    cl_LuaScriptMgr::DestroyInstance();
    core->RegisterNode(*cl_LuaScriptMgr::GetInstance(), "\\ScriptMgr");
  }
  // The path data a world's maps give it, set up again for a loaded world as for a new one: the
  // finder's terrain, the people's pattern and the open map that is the world's terrain.
  void PreparePaths(cl_OrvelWorld& world) {
    m_pFinder = DynamicCast<playcore::cl_PathFinder>(world.GetPathFinder());
    ASSERT_NE(m_pFinder, nullptr);
    m_pFinder->InformAboutTerrain(m_Terrain.m_spScene, &world);
    SetUpPattern();
    std::vector<unsigned char> const types(300 * 300, 1);
    std::vector<unsigned char> const bytes =
        playcore::cl_PathTerrainTypeMap::EncodeTypeBitmap(300, 300, types);
    std::ofstream(m_Root / "data" / "street.bmp", std::ios::binary)
        .write(reinterpret_cast<char const*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    playcore::cl_PathTerrainTypeInfo* info =
        m_pFinder->CreateTerrainTypeInfo("BITMAPstreet.bmp", kTaskContinuityMap);
    ASSERT_NE(info, nullptr);
    if (info->GetMap()) info->GetMap()->AllowSegmenting(false);
  }

  template <class T>
  T* Make(char const* className, int x, int y) {
    auto* made =
        DynamicCast<T>(static_cast<cl_Root*>(m_spWorld->CreateNewObject(className, nullptr)));
    EXPECT_NE(made, nullptr);
    if (!made) return nullptr;
    made->SetTypeFlags(1);  // a sim to the spatial index
    made->SetMoveArea(m_pTerrain, true);
    made->SetPosition(At(kTaskContinuityMap, x, y));
    cl_MovementCtrl* ctrl = made->GetMoveCtrl();
    EXPECT_NE(ctrl, nullptr);
    if (ctrl && !ctrl->GetMovementBehavior()) {
      EXPECT_TRUE(ctrl->Init(cl_SmartPointer<i_MovementBehavior>(new cl_ReadyMoveBehavior()), made,
                             nullptr));
    }
    return made;
  }
  cl_SmartPointer<playcore::cl_Position> Spot(int x, int y) {
    cl_SmartPointer<playcore::cl_Position> spot = new playcore::cl_Position();
    spot->SetPosition(At(kTaskContinuityMap, x, y));
    spot->SetMoveAreaID(kTaskContinuityMap);
    return spot;
  }

  // The world's terrain and its objects, each set to its task.
  void Populate() {
    AddTerrain();
    if (HasFatalFailure()) return;

    // A long walk round a crowd that steers it.
    m_pWalker = Make<cl_MovingSimObject>("cl_MovingSimObject", 20, 20);
    for (int i = 0; i < 6; ++i)
      Make<cl_MovingSimObject>("cl_MovingSimObject", 40 + 3 * i, 22 + (i % 2) * 2);
    ASSERT_TRUE(m_pWalker->MoveTo(nullptr, nullptr, Spot(290, 150), EN_SIMMOVESPEED_WALK, "walk",
                                  false, 0.0f, nullptr, false, false));
    // A stroll of 20 s.
    m_pStroller = Make<cl_MovingSimObject>("cl_MovingSimObject", 150, 150);
    cl_SmartPointer<cl_StrollTask> stroll = new cl_StrollTask();
    ASSERT_TRUE(stroll->Init(m_pStroller, nullptr, nullptr, "stroll"));
    m_pStroller->GetTaskManager()->AddTask(stroll);
    ASSERT_TRUE(stroll->Start(30.0f, 20.0f));
    // A state script that its timeout ends after the save.
    m_pWorker = Make<cl_MovingSimObject>("cl_MovingSimObject", 200, 250);
    m_pWorker->SetState(STATE_WORKING, true);
    cl_SmartPointer<cl_ScriptTask> work = new cl_ScriptTask();
    ASSERT_TRUE(work->Init(m_pWorker, nullptr, nullptr, nullptr));
    m_pWorker->GetTaskManager()->AddTask(work);
    ASSERT_TRUE(work->Start("work", "Continuity/Work.lua", STATE_WORKING, 9.0f));
    m_pWork = work;
    // A mover that gets nowhere on a short way (walked without a search): avoidance lets it pass
    // through the others, for a second as nobody is near.
    cl_PinnedMover::ms_Pin = At(kTaskContinuityMap, 250, 250);
    m_pPinned = Make<cl_PinnedMover>("cl_PinnedMover", 250, 250);
    ASSERT_TRUE(m_pPinned->MoveTo(nullptr, nullptr, Spot(280, 270), EN_SIMMOVESPEED_WALK, "stuck",
                                  false, 0.0f, nullptr, false, false));
  }

  // The world's terrain, without anybody on it.
  void AddTerrain() {
    cl_SmartPointer<playcore::cl_SimObject> terrain = DynamicCast<playcore::cl_SimObject>(
        static_cast<cl_Root*>(cl_ClassRegistrar::CreateObject("cl_Terrain")));
    ASSERT_NE(terrain, nullptr);
    terrain->SetName("Terrain");
    terrain->SetID(kTaskContinuityMap);
    m_spWorld->AttachObject(*terrain);
    m_spWorld->AddChild(*terrain);
    m_pTerrain = terrain;
    m_spWorld->InitPhysicsData();
  }

  // Frames of the world and of its scripts' physics schedule.
  static void Run(cl_OrvelWorld& world, int frames) {
    for (int i = 0; i < frames; ++i) {
      world.ProcessUpdate(0.0f, cl_OrvelWorld::kTickLength);
      cl_LuaScriptMgr::GetInstance()->Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME,
                                            cl_OrvelWorld::kTickLength);
    }
  }
  // The save of `world` taken at `midway`, run on for kAfter frames in a fresh world as in `world`
  // itself: both logs and saves must agree.
  void ExpectRunsOnAlike(t_Bytes const& midway) {
    (void)TakeSyncLog();
    Run(*m_spWorld, kAfter);
    std::vector<std::string> const straightLog = TakeSyncLog();
    t_Bytes const straight = worldsave::SaveWorld(*m_spWorld);
    FreshScripts();
    bool loaded = false;
    cl_SmartPointer<playcore::cl_SimWorld> again = worldsave::LoadWorld(midway, &loaded);
    ASSERT_TRUE(loaded);
    auto* world = DynamicCast<cl_OrvelWorld>(again.Get());
    ASSERT_NE(world, nullptr);
    PreparePaths(*world);
    world->InitPhysicsData();
    Run(*world, kAfter);
    std::vector<std::string> const reloadedLog = TakeSyncLog();
    t_Bytes const reloaded = worldsave::SaveWorld(*world);
    world->Exit();
    EXPECT_GT(straightLog.size(), static_cast<size_t>(kAfter));
    EXPECT_TRUE(reloadedLog == straightLog) << FirstDifference(straightLog, reloadedLog);
    EXPECT_TRUE(reloaded == straight)
        << "saves of " << straight.size() << " and " << reloaded.size() << " bytes";
  }

  // The sync log's entries since it was started (type, value, source and line, one a line), and
  // the log emptied and started again.
  static std::vector<std::string> TakeSyncLog() {
    services::cl_SyncLogger* log = services::cl_SyncLogger::GetInstance();
    std::vector<std::string> entries;
    for (int id = log->GetFirstHeldID(); id <= log->GetLastID(); ++id) {
      int type = 0, value = 0, line = 0;
      char const* file = nullptr;
      if (!log->GetLog(id, type, value, file, line)) continue;
      entries.push_back(std::to_string(type) + " " + std::to_string(value) + " " +
                        (file ? file : "") + ":" + std::to_string(line));
    }
    log->Reset();
    log->SetActive(true);
    return entries;
  }
  static std::string FirstDifference(std::vector<std::string> const& a,
                                     std::vector<std::string> const& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    std::ostringstream text;
    text << "entries " << a.size() << " and " << b.size() << ", first difference at " << i;
    if (i < a.size()) text << ": " << a[i];
    if (i < b.size()) text << " / " << b[i];
    return text.str();
  }

  playcore::cl_SimObject* m_pTerrain = nullptr;
  cl_MovingSimObject* m_pWalker = nullptr;
  cl_MovingSimObject* m_pStroller = nullptr;
  cl_MovingSimObject* m_pWorker = nullptr;
  cl_ScriptTask* m_pWork = nullptr;  // held by the worker's task manager
  cl_MovingSimObject* m_pPinned = nullptr;
};

TEST_F(TaskContinuityTest, AWorldSavedMidTaskRunsOnAsTheWorldNeverSaved) {
  Populate();
  services::cl_SyncLogger* log = services::cl_SyncLogger::GetInstance();
  services::cl_SyncLogger::SetGlobalActive(true);
  log->Reset();
  log->SetActive(true);
  Run(*m_spWorld, kBefore);
  // A second walk whose search is still running when the world is saved.
  cl_MovingSimObject* late = Make<cl_MovingSimObject>("cl_MovingSimObject", 10, 280);
  ASSERT_TRUE(late->MoveTo(nullptr, nullptr, Spot(290, 10), EN_SIMMOVESPEED_RUN, "late", false,
                           0.0f, nullptr, false, false));

  // Everything is under way.
  auto running = [](cl_OrvelObject* object, char const* task) {
    playcore::i_Task* found = object->GetTaskManager()->GetTask(task);
    return found && !found->IsFinalized();
  };
  ASSERT_TRUE(running(m_pWalker, "Move"));
  ASSERT_EQ(m_pWalker->GetMoveCtrl()->GetState(), cl_MovementCtrl::EN_MOVESTATUS_MOVING);
  ASSERT_EQ(late->GetMoveCtrl()->GetState(), cl_MovementCtrl::EN_MOVESTATUS_SEARCHING);
  ASSERT_TRUE(running(m_pStroller, "Stroll"));
  ASSERT_FALSE(m_pWork->IsFinalized());
  ASSERT_EQ(m_pPinned->GetAvoidCtrl()->GetState(), cl_AvoidanceCtrl::EN_AVOIDSTATE_ESCAPE);
  ASSERT_GT(m_pPinned->GetAvoidCtrl()->GetElapsedTime(), 0.0f);

  t_Bytes const midway = worldsave::SaveWorld(*m_spWorld);
  (void)TakeSyncLog();
  Run(*m_spWorld, kAfter);
  std::vector<std::string> const straightLog = TakeSyncLog();
  t_Bytes const straight = worldsave::SaveWorld(*m_spWorld);
  // The walk got there, the script's timeout ended it, the pinned mover passed through again.
  EXPECT_EQ(m_pWalker->GetValueFloat("walk"), 3.0f);
  EXPECT_FALSE(m_pWorker->GetState(STATE_WORKING));

  FreshScripts();
  bool loaded = false;
  cl_SmartPointer<playcore::cl_SimWorld> again = worldsave::LoadWorld(midway, &loaded);
  ASSERT_TRUE(loaded);
  auto* world = DynamicCast<cl_OrvelWorld>(again.Get());
  ASSERT_NE(world, nullptr);
  PreparePaths(*world);
  world->InitPhysicsData();
  Run(*world, kAfter);
  std::vector<std::string> const reloadedLog = TakeSyncLog();
  t_Bytes const reloaded = worldsave::SaveWorld(*world);

  world->Exit();

  EXPECT_GT(straightLog.size(), static_cast<size_t>(kAfter));
  EXPECT_TRUE(reloadedLog == straightLog) << FirstDifference(straightLog, reloadedLog);
  EXPECT_TRUE(reloaded == straight)
      << "saves of " << straight.size() << " and " << reloaded.size() << " bytes";
}

// Avoidance switched off, with and without its timeout: a stuck cart waits unsteered for 10 s,
// and a walker whose final spot is taken walks on unsteered until it gets there. Saved while both
// are in that state, the world runs on as the world never saved.
TEST_F(TaskContinuityTest, AWorldSavedWhileAvoidanceIsOffRunsOnAsTheWorldNeverSaved) {
  AddTerrain();
  ASSERT_FALSE(HasFatalFailure());
  cl_PinnedCart::ms_Pin = At(kTaskContinuityMap, 60, 280);
  auto* cart = Make<cl_PinnedCart>("cl_PinnedCart", 60, 280);
  ASSERT_NE(cart, nullptr);
  cart->SetTypeFlags(4);  // a cart to the index
  cart->SetRadius(150.0f);
  ASSERT_TRUE(cart->MoveTo(nullptr, nullptr, Spot(90, 290), EN_SIMMOVESPEED_WALK, "stuck", false,
                           0.0f, nullptr, false, false));
  // Far from the cart's reach: a walker with a short way (walked without a search), and one
  // standing on the walker's spot.
  cl_MovingSimObject* walker = Make<cl_MovingSimObject>("cl_MovingSimObject", 20, 20);
  Make<cl_MovingSimObject>("cl_MovingSimObject", 56, 22);

  services::cl_SyncLogger* log = services::cl_SyncLogger::GetInstance();
  services::cl_SyncLogger::SetGlobalActive(true);
  log->Reset();
  log->SetActive(true);
  cl_AvoidanceCtrl* waiting = cart->GetAvoidCtrl();
  cl_AvoidanceCtrl* unsteered = walker->GetAvoidCtrl();
  auto off = [](cl_AvoidanceCtrl* avoidance) {
    return avoidance->GetState() == cl_AvoidanceCtrl::EN_AVOIDSTATE_OFF;
  };
  // The cart's first window of 100 is measured from its stale checkpoint, the next finds it stuck.
  int frames = 0;
  for (; !off(waiting) && frames < 1000; ++frames) Run(*m_spWorld, 1);
  ASSERT_TRUE(off(waiting)) << "after " << frames << " frames";
  EXPECT_EQ(waiting->GetStateTimeout(), 10.0f);
  ASSERT_TRUE(walker->MoveTo(nullptr, nullptr, Spot(56, 20), EN_SIMMOVESPEED_WALK, "walk", false,
                             0.0f, nullptr, false, false));
  for (frames = 0; !off(unsteered) && frames < 20; ++frames) Run(*m_spWorld, 1);
  ASSERT_TRUE(off(unsteered)) << "after " << frames << " frames";
  EXPECT_EQ(unsteered->GetStateTimeout(), -1.0f);
  Run(*m_spWorld, 2);
  ASSERT_TRUE(off(waiting));
  ASSERT_TRUE(off(unsteered));
  ASSERT_LT(waiting->GetElapsedTime(), 8.0f);
  ASSERT_EQ(walker->GetMoveCtrl()->GetState(), cl_MovementCtrl::EN_MOVESTATUS_MOVING);
  ExpectRunsOnAlike(worldsave::SaveWorld(*m_spWorld));
  EXPECT_EQ(walker->GetValueFloat("walk"), 3.0f);
  EXPECT_NE(waiting->GetState(), cl_AvoidanceCtrl::EN_AVOIDSTATE_OFF);
}

// Two fighters in the middle of their fight: the attacker ran up to its target and strikes, with
// its next step waiting in the router and its strike's wait in its behaviour; its target fights
// it too. Saved then, the world fights on as the world
// never saved.
TEST_F(TaskContinuityTest, AWorldSavedMidFightRunsOnAsTheWorldNeverSaved) {
  AddTerrain();
  ASSERT_FALSE(HasFatalFailure());
  auto* attacker = Make<cl_TimedFighter>("cl_TimedFighter", 100, 100);
  auto* target = Make<cl_TimedFighter>("cl_TimedFighter", 100, 220);
  ASSERT_TRUE(attacker && target);
  for (cl_TimedFighter* fighter : {attacker, target}) fighter->SetMaxHP(100.0f);

  services::cl_SyncLogger* log = services::cl_SyncLogger::GetInstance();
  services::cl_SyncLogger::SetGlobalActive(true);
  log->Reset();
  log->SetActive(true);
  // A duel: each fights the other, in one battle.
  ASSERT_GE(attacker->BattleJoin(target, false, false), 0);
  ASSERT_TRUE(attacker->Fight(nullptr, target, "fight", "", nullptr));
  ASSERT_TRUE(target->Fight(nullptr, attacker, "fight", "", nullptr));
  cl_FightCtrl* fight = attacker->GetFightCtrl();
  ASSERT_NE(fight, nullptr);
  std::vector<unsigned> states;
  auto striking = [&] {
    return fight->GetState() == cl_FightCtrl::kStateMelee &&
           fight->GetFightingBehavior()->GetWaitTime() > 0.1f && target->GetHP() < 100.0f;
  };
  int frames = 0;
  for (; frames < 1000 && !striking(); ++frames) {
    Run(*m_spWorld, 1);
    if (states.empty() || states.back() != fight->GetState()) states.push_back(fight->GetState());
  }
  std::string seen;
  for (unsigned state : states) seen += std::to_string(state) + " ";
  ASSERT_TRUE(striking()) << "after " << frames << " frames, states " << seen;
  // It had to run up first, and has hit at least once.
  EXPECT_NE(std::find(states.begin(), states.end(), cl_FightCtrl::kStateApproach), states.end())
      << seen;
  EXPECT_LT(target->GetHP(), 100.0f);
  EXPECT_GT(m_spWorld->GetStateMachineMsgRouter()->GetQueueSize(), 0);

  float const hpAtSave = target->GetHP();
  t_Bytes const midway = worldsave::SaveWorld(*m_spWorld);
  ExpectRunsOnAlike(midway);
  // The fight went on after the save.
  EXPECT_LT(target->GetHP(), hpAtSave);
  // The fight's records (controllers, behaviours, tasks, the battle, the router's queue) load
  // in a fresh world and save again to the same bytes.
  bool loaded = false;
  cl_SmartPointer<playcore::cl_SimWorld> copy = worldsave::LoadWorld(midway, &loaded);
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(worldsave::SaveWorld(*copy) == midway);
  copy->Exit();
}

}  // namespace
}  // namespace movetest
