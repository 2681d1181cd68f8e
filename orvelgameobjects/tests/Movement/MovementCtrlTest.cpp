// The movement controller: targets, arrival, path states, pauses, indoor sub-steps, detail
// changes, following, random targets, map passages, waypoint discarding, the lockstep log and
// its record. Maps are bitmaps of one unit a cell; the pattern's reach is 4 units.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "MoveCtrlFixture.h"
#include "RecordStream.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/AvoidanceCtrl.h"
#include "orvelgameobjects/Building.h"
#include "services/SyncLogger.h"
#include "SyncLogSwitch.h"
#include "HudDouble.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/VectorProperty.h"
#include "drawcore/World3D.h"
#include "playcore/Illustrator.h"
#include "playcore/PlaycoreBinding.h"
#include "shellkit/LuaScriptMgr.h"

namespace movetest {
namespace {

using playcore::st_PathFinderTesting;
using PathState = playcore::en_PathProcessingState;

float Horizontalish(cl_Vector3 const& a, cl_Vector3 const& b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

class MovementCtrlTest : public MoveCtrlFixture {
 protected:
  void SetUp() override {
    MoveCtrlFixture::SetUp();
    AddMap(kOutdoor, Open(200, 60));
  }
  static constexpr int kOutdoor = 9001;
};

// ---- set-up ----

TEST_F(MovementCtrlTest, InitNeedsBehaviourObjectAndPathFinder) {
  st_Mover& mover = AddMover(kOutdoor, 5, 5);
  cl_SmartPointer<cl_MovementCtrl> ctrl = new cl_MovementCtrl();
  EXPECT_FALSE(ctrl->Init(nullptr, mover.object, nullptr));
  EXPECT_FALSE(ctrl->Init(cl_SmartPointer<i_MovementBehavior>(new cl_PlainMoveBehavior()), nullptr,
                          nullptr));
  // Not initialised: every operation answers with its neutral value.
  cl_Vector3 position, rotation;
  EXPECT_EQ(ctrl->ProcessUpdate(0.1f, position, rotation), Status::EN_MOVESTATUS_ERROR_NOTREADY);
  EXPECT_EQ(ctrl->SetTarget(kOutdoor, At(kOutdoor, 50, 5), 0, 0, nullptr, nullptr, false),
            Status::EN_MOVESTATUS_ERROR_NOTREADY);
  EXPECT_EQ(ctrl->SetRandomTarget(100.0f), Status::EN_MOVESTATUS_ERROR_NOTREADY);
  EXPECT_FALSE(ctrl->CleanUp());
  EXPECT_EQ(ctrl->GetSimStance(), -1);
  EXPECT_EQ(ctrl->SetActivity(EN_SIMACTIVITY_DRUNK), -1.0f);
  EXPECT_EQ(ctrl->GetTerrainHeight(position, false, false), -1.0f);
  // Initialised: state 0, an avoidance controller of its own, the behaviour knows it.
  EXPECT_EQ(mover.ctrl->GetState(), Status::EN_MOVESTATUS_NONE);
  EXPECT_NE(mover.ctrl->GetAvoidCtrl(), nullptr);
  EXPECT_EQ(mover.behavior->GetMovementCtrl(), mover.ctrl.Get());
}

TEST_F(MovementCtrlTest, ActivityNamesAreExact) {
  struct {
    char const* name;
    en_SimActivity activity;
  } const cases[] = {{"wagondraw", EN_SIMACTIVITY_WAGON_DRAW},
                     {"fightingunarmed", EN_SIMACTIVITY_FIGHTING_UNARMED},
                     {"arrested", EN_SIMACTIVITY_ARRESTED},
                     {"duelshoot", EN_SIMACTIVITY_DUEL_SHOOT},
                     {"hobble", EN_SIMACTIVITY_HOBBLE},
                     {"Hobble", EN_SIMACTIVITY_NONE},
                     {"fight", EN_SIMACTIVITY_NONE},
                     {"", EN_SIMACTIVITY_NONE}};
  for (auto const& c : cases)
    EXPECT_EQ(cl_MovementCtrl::ActivityByName(c.name), c.activity) << c.name;
}

// ---- SetTarget ----

TEST_F(MovementCtrlTest, NearTargetsAreReachedAtOnceWithoutSearch) {
  st_Mover& mover = AddMover(kOutdoor, 50, 30);
  EXPECT_EQ(mover.ctrl->SetTarget(kOutdoor, At(kOutdoor, 55, 33), 0, 0, nullptr, nullptr, false),
            Status::EN_MOVESTATUS_REACHED);
  EXPECT_EQ(mover.ctrl->GetCurrentPathSession(), nullptr);
  // With something to face the mover still has to turn.
  cl_OrvelObject* face = Enter(cl_SmartPointer<cl_OrvelObject>(new cl_OrvelObject()), 900);
  EXPECT_EQ(mover.ctrl->SetTarget(kOutdoor, At(kOutdoor, 55, 33), 0, 0, nullptr, face, false),
            Status::EN_MOVESTATUS_ROTATING);
  EXPECT_FALSE(mover.behavior->GetRotationTargetReached());
  bool force = true;
  EXPECT_EQ(mover.ctrl->GetRotationTarget(force), face);
  EXPECT_FALSE(force);
  // In range (reach + range) counts as reached; a range above 50 drops the rotation target
  // unless it is forced.
  EXPECT_EQ(mover.ctrl->SetTarget(kOutdoor, At(kOutdoor, 110, 30), 80.0f, 0, nullptr, face, false),
            Status::EN_MOVESTATUS_REACHED);
  EXPECT_EQ(mover.ctrl->SetTarget(kOutdoor, At(kOutdoor, 110, 30), 80.0f, 0, nullptr, face, true),
            Status::EN_MOVESTATUS_ROTATING);
  EXPECT_EQ(mover.ctrl->GetCurrentPathSession(), nullptr);
}

TEST_F(MovementCtrlTest, TargetWithinReachIsWalkedStraightFacingItAtOnce) {
  st_Mover& mover = AddMover(kOutdoor, 50, 30);
  cl_Vector3 const target = At(kOutdoor, 80, 30);  // 30 units: under reach 4 + the default 50
  EXPECT_EQ(mover.ctrl->SetTarget(kOutdoor, target, 0, 0, nullptr, nullptr, false),
            Status::EN_MOVESTATUS_SEARCHING);
  EXPECT_EQ(mover.ctrl->GetCurrentPathSession(), nullptr);
  ASSERT_EQ(mover.ctrl->GetWaypoints().size(), 1u);
  EXPECT_FLOAT_EQ(mover.object->GetRotation().y, (target - mover.position).GetEulerAngleY());
  EXPECT_EQ(Step(mover), Status::EN_MOVESTATUS_MOVING);
  EXPECT_EQ(mover.ctrl->GetPathState(), playcore::EN_PATHSTATE_NEXT_ELEMENT);
  EXPECT_EQ(mover.ctrl->GetCurrentTarget(), target);
  EXPECT_EQ(Run(mover), Status::EN_MOVESTATUS_REACHED);
  // Without a range the mover stands exactly on the target.
  EXPECT_FLOAT_EQ(mover.position.x, target.x);
  EXPECT_FLOAT_EQ(mover.position.z, target.z);
}

// Each update notes itself in the controller updated before it (hints for the next frame): a
// controller freed right after its update must not be written to by the next one's, and movers
// updated around it walk as they would alone.
TEST_F(MovementCtrlTest, ControllerFreedAfterItsUpdateIsNotNotedIn) {
  st_Mover& first = AddMover(kOutdoor, 50, 10);
  st_Mover& freed = AddMover(kOutdoor, 50, 20);
  st_Mover& last = AddMover(kOutdoor, 50, 30);
  st_Mover& alone = AddMover(kOutdoor, 50, 40);
  for (st_Mover* mover : {&first, &freed, &last, &alone}) {
    cl_Vector3 const target = mover->position + cl_Vector3(30.0f, 0.0f, 0.0f);
    ASSERT_EQ(mover->ctrl->SetTarget(kOutdoor, target, 0, 0, nullptr, nullptr, false),
              Status::EN_MOVESTATUS_SEARCHING);
  }
  EXPECT_EQ(Step(first), Status::EN_MOVESTATUS_MOVING);
  EXPECT_EQ(Step(freed), Status::EN_MOVESTATUS_MOVING);
  freed.ctrl = nullptr;
  for (int frame = 0; frame < 4; ++frame) {
    EXPECT_EQ(Step(last), Status::EN_MOVESTATUS_MOVING);
    EXPECT_EQ(Step(first), Status::EN_MOVESTATUS_MOVING);
  }
  for (int frame = 0; frame < 4; ++frame) Step(alone);
  EXPECT_EQ(last.position.x, alone.position.x);
  Step(alone);  // the first mover took one step more
  EXPECT_EQ(first.position.x, alone.position.x);
}

TEST_F(MovementCtrlTest, FarTargetSearchesAndFailedSearchKeepsOldSession) {
  st_Mover& mover = AddMover(kOutdoor, 5, 5);
  EXPECT_EQ(mover.ctrl->SetTarget(kOutdoor, At(kOutdoor, 150, 40), 0, 0, nullptr, nullptr, false),
            Status::EN_MOVESTATUS_SEARCHING);
  playcore::cl_PathSession* session = mover.ctrl->GetCurrentPathSession();
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(mover.ctrl->GetPathState(), playcore::EN_PATHSTATE_PROCESSING);
  // A map the finder does not know: no session, 105, and the walk under way keeps its session.
  EXPECT_EQ(mover.ctrl->SetTarget(77, At(kOutdoor, 150, 40), 0, 0, nullptr, nullptr, false),
            Status::EN_MOVESTATUS_ERROR_UNREACHABLE);
  EXPECT_EQ(mover.ctrl->GetCurrentPathSession(), session);
  EXPECT_TRUE(mover.ctrl->GetWaypoints().empty());
}

TEST_F(MovementCtrlTest, DownedOwnerGetsNoTargetAndOnlyAnimates) {
  st_Mover& mover = AddMover(kOutdoor, 5, 5);
  for (uint64_t state : {STATE_DEAD, STATE_UNCONSCIOUS}) {
    mover.object->SetState(state, true);
    EXPECT_EQ(mover.ctrl->SetTarget(kOutdoor, At(kOutdoor, 150, 40), 0, 0, nullptr, nullptr, false),
              Status::EN_MOVESTATUS_ERROR_NOTREADY);
    int const anims = mover.behavior->m_iAnims, moves = mover.behavior->m_iMoves;
    EXPECT_EQ(Step(mover), Status::EN_MOVESTATUS_NONE);
    EXPECT_EQ(mover.behavior->m_iAnims, anims + 1);
    EXPECT_EQ(mover.behavior->m_iMoves, moves);
    mover.object->SetState(state, false);
  }
}

// Down is dead or unconscious as the object's states say, and an object without a world counts
// as dead: every combination only animates, and only those.
TEST_F(MovementCtrlTest, TheOwnerIsDownExactlyWhenItsStatesSaySo) {
  struct {
    bool dead, unconscious, worldless;
  } const cases[] = {{false, false, false}, {true, false, false}, {false, true, false},
                     {true, true, false},   {false, false, true}, {false, true, true}};
  int x = 5;
  for (auto const& c : cases) {
    st_Mover& mover = AddMover(kOutdoor, x += 3, 5);
    playcore::cl_SimWorld* world = mover.object->GetWorld();
    ASSERT_NE(world, nullptr);
    mover.object->SetState(STATE_UNCONSCIOUS, c.unconscious);
    mover.object->SetState(STATE_DEAD, c.dead);
    // The world the states read, alone: the object stays in the game world's tables.
    if (c.worldless) mover.object->playcore::cl_SimObject::SetWorld(nullptr);
    bool const down =
        mover.object->GetState(STATE_DEAD) || mover.object->GetState(STATE_UNCONSCIOUS);
    EXPECT_EQ(down, c.dead || c.unconscious || c.worldless);
    int const anims = mover.behavior->m_iAnims, moves = mover.behavior->m_iMoves;
    Status const status = Step(mover);
    bool const onlyAnimated = status == Status::EN_MOVESTATUS_NONE &&
                              mover.behavior->m_iAnims == anims + 1 &&
                              mover.behavior->m_iMoves == moves;
    EXPECT_EQ(onlyAnimated, down) << c.dead << c.unconscious << c.worldless;
    if (c.worldless) mover.object->playcore::cl_SimObject::SetWorld(world);
  }
}

// ---- path states ----

TEST_F(MovementCtrlTest, PathErrorsMapToStatuses) {
  struct {
    int pathState;
    Status status;
  } const cases[] = {{104, Status::EN_MOVESTATUS_ERROR_UNREACHABLE},
                     {105, Status::EN_MOVESTATUS_ERROR_UNREACHABLE},
                     {103, Status::EN_MOVESTATUS_PATHERROR_103},
                     {101, Status::EN_MOVESTATUS_ERROR_NOTREADY},
                     {106, Status::EN_MOVESTATUS_PATHERROR_106},
                     {100, Status::EN_MOVESTATUS_PATHERROR_100},
                     {102, Status::EN_MOVESTATUS_PATHERROR_OTHER}};
  for (auto const& c : cases) {
    st_Mover& mover = AddMover(kOutdoor, 5, 5);
    ASSERT_EQ(mover.ctrl->SetTarget(kOutdoor, At(kOutdoor, 150, 40), 0, 0, nullptr, nullptr, false),
              Status::EN_MOVESTATUS_SEARCHING);
    st_PathFinderTesting::SetState(*mover.ctrl->GetCurrentPathSession(),
                                   static_cast<PathState>(c.pathState));
    EXPECT_EQ(Step(mover), c.status) << c.pathState;
    // A failure stops the movement.
    EXPECT_EQ(mover.ctrl->GetCurrentPathSession(), nullptr) << c.pathState;
  }
}

TEST_F(MovementCtrlTest, SearchedPathIsWalkedToTheEnd) {
  // A wall with one gap: the path bends through it.
  std::vector<std::string> rows = Open(200, 60);
  for (int y = 0; y < 60; ++y)
    if (y < 50 || y > 53) rows[static_cast<size_t>(y)][100] = '#';
  AddMap(9003, rows);
  st_Mover& mover = AddMover(9003, 20, 10);
  cl_Vector3 const target = At(9003, 180, 10);
  ASSERT_EQ(mover.ctrl->SetTarget(9003, target, 0, 0, nullptr, nullptr, false),
            Status::EN_MOVESTATUS_SEARCHING);
  bool sawMoving = false, passedGap = false;
  Status status = Status::EN_MOVESTATUS_SEARCHING;
  for (int i = 0; i < 3000 && status != Status::EN_MOVESTATUS_REACHED; ++i) {
    m_pFinder->Update();
    status = Step(mover);
    sawMoving |= status == Status::EN_MOVESTATUS_MOVING;
    passedGap |= std::fabs(mover.position.x - At(9003, 100, 0).x) < 1.0f &&
                 mover.position.z > At(9003, 0, 49).z;
    ASSERT_LT(status, Status::EN_MOVESTATUS_PATHERROR_OTHER);
  }
  EXPECT_EQ(status, Status::EN_MOVESTATUS_REACHED);
  EXPECT_TRUE(sawMoving);
  EXPECT_TRUE(passedGap);
  EXPECT_FLOAT_EQ(mover.position.x, target.x);
  EXPECT_FLOAT_EQ(mover.position.z, target.z);
  // Reached: the mover stands, the search is let go.
  EXPECT_EQ(mover.ctrl->GetEndTarget(), mover.position);
}

TEST_F(MovementCtrlTest, ArrivalThresholds) {
  // Without a range the threshold is reach + range capped at 50; with one, reach + range.
  struct {
    float range;
    float stopsWithin;  // horizontal Manhattan distance from the end on arrival
    bool exact;
  } const cases[] = {{0.0f, 0.0f, true}, {30.0f, 34.0f, false}};
  for (auto const& c : cases) {
    st_Mover& mover = AddMover(kOutdoor, 10, 30);
    cl_Vector3 const target = At(kOutdoor, 190, 30);
    ASSERT_EQ(mover.ctrl->SetTarget(kOutdoor, target, c.range, 0, nullptr, nullptr, false),
              Status::EN_MOVESTATUS_SEARCHING);
    EXPECT_EQ(Run(mover, 3000), Status::EN_MOVESTATUS_REACHED) << c.range;
    float const left =
        std::fabs(mover.position.x - target.x) + std::fabs(mover.position.z - target.z);
    if (c.exact) {
      EXPECT_EQ(left, 0.0f);
    } else {
      EXPECT_GT(left, 0.0f) << c.range;
      EXPECT_LE(left, c.stopsWithin + 1.0f) << c.range;
    }
  }
}

TEST_F(MovementCtrlTest, RunnerWalksTheLast800Units) {
  AddMap(9004, Open(1000, 3));
  st_Mover& mover = AddMover(9004, 2, 1);
  ASSERT_EQ(mover.ctrl->SetTarget(9004, At(9004, 995, 1), 0, 0, nullptr, nullptr, false),
            Status::EN_MOVESTATUS_SEARCHING);
  mover.ctrl->SetMoveSpeed(EN_SIMMOVESPEED_RUN);
  float walkedFrom = -1.0f;
  for (int i = 0; i < 6000 && mover.ctrl->GetState() != Status::EN_MOVESTATUS_REACHED; ++i) {
    m_pFinder->Update();
    Step(mover);
    if (walkedFrom < 0.0f && mover.behavior->GetRequestedMoveSpeed() == EN_SIMMOVESPEED_WALK)
      walkedFrom = At(9004, 995, 1).x - mover.position.x;
  }
  EXPECT_EQ(mover.ctrl->GetState(), Status::EN_MOVESTATUS_REACHED);
  EXPECT_LT(walkedFrom, 800.0f);
  EXPECT_GT(walkedFrom, 700.0f);
}

// ---- pause ----

TEST_F(MovementCtrlTest, PauseCountsDownAndStopKeepsTheState) {
  st_Mover& mover = AddMover(kOutdoor, 10, 30);
  ASSERT_EQ(mover.ctrl->SetTarget(kOutdoor, At(kOutdoor, 190, 30), 0, 0, nullptr, nullptr, false),
            Status::EN_MOVESTATUS_SEARCHING);
  mover.ctrl->Pause(0.0f);
  EXPECT_FALSE(mover.ctrl->IsPaused());
  mover.ctrl->Pause(0.25f);
  EXPECT_TRUE(mover.ctrl->IsPaused());
  cl_Vector3 const before = mover.position;
  EXPECT_EQ(Step(mover), Status::EN_MOVESTATUS_PAUSED);
  EXPECT_EQ(Step(mover), Status::EN_MOVESTATUS_PAUSED);
  EXPECT_EQ(mover.position, before);
  // Stop with time left keeps the state (a pause does not change it).
  Status const kept = mover.ctrl->GetState();
  mover.ctrl->Stop(true);
  EXPECT_EQ(mover.ctrl->GetState(), kept);
  // The third tenth takes the timer under zero: the update goes on.
  EXPECT_NE(Step(mover), Status::EN_MOVESTATUS_PAUSED);
  EXPECT_FALSE(mover.ctrl->IsPaused());
  mover.ctrl->Pause(5.0f);
  mover.ctrl->Continue();
  EXPECT_FALSE(mover.ctrl->IsPaused());
  mover.ctrl->Stop(false);
  EXPECT_EQ(mover.ctrl->GetState(), Status::EN_MOVESTATUS_NONE);
}

// ---- the lockstep log ----

TEST_F(MovementCtrlTest, TargetsAndUpdatesWriteBitSumsToTheSyncLog) {
  services::cl_SyncLogger* log = services::cl_SyncLogger::GetInstance();
  log->Reset();
  bool const active = services::cl_SyncLogger::IsGlobalActive();
  services::cl_SyncLogger::SetGlobalActive(true);
  log->SetActive(true);
  st_Mover& mover = AddMover(kOutdoor, 10, 30);
  // Coordinates whose bit patterns overflow 32 bits when added: the sum wraps.
  cl_Vector3 const target(-150.5f, -3.0f, 41.25f);
  mover.ctrl->SetTarget(kOutdoor, target, 0, 0, nullptr, nullptr, false);
  cl_Vector3 const position = mover.position;
  Step(mover);
  log->SetActive(false);
  services::cl_SyncLogger::SetGlobalActive(active);
  auto sum = [](cl_Vector3 const& v) {
    return static_cast<int>(std::bit_cast<uint32_t>(v.x) + std::bit_cast<uint32_t>(v.y) +
                            std::bit_cast<uint32_t>(v.z));
  };
  std::vector<std::tuple<int, int, int>> entries;
  for (int id = log->GetFirstHeldID(); id <= log->GetLastID(); ++id) {
    int type = 0, value = 0, line = 0;
    char const* file = nullptr;
    if (log->GetLog(id, type, value, file, line) && (line == 2886 || line == 2406))
      entries.emplace_back(type, value, line);
  }
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], std::make_tuple(1, sum(target), 2886));
  EXPECT_EQ(entries[1], std::make_tuple(56, sum(position), 2406));
  log->Reset();
}

// ---- indoors, detail changes ----

TEST_F(MovementCtrlTest, IndoorsAtFullDetailTheUpdateTakesTenSubSteps) {
  struct {
    bool indoor;
    bool lowLod;
    int moves;
  } const cases[] = {{true, false, 10}, {false, false, 1}, {true, true, 1}};
  for (auto const& c : cases) {
    m_pFinder->GetTerrainTypeInfo(kOutdoor)->SetLowLod(c.lowLod);
    st_Mover& mover = AddMover(kOutdoor, 10, 30);
    mover.behavior->m_bIndoor = c.indoor;
    ASSERT_EQ(mover.ctrl->SetTarget(kOutdoor, At(kOutdoor, 190, 30), 0, 0, nullptr, nullptr, false),
              Status::EN_MOVESTATUS_SEARCHING);
    for (int i = 0; i < 20 && mover.ctrl->GetPathState() != playcore::EN_PATHSTATE_NEXT_ELEMENT;
         ++i) {
      m_pFinder->Update();
      Step(mover, 0.01f);
    }
    ASSERT_EQ(mover.ctrl->GetPathState(), playcore::EN_PATHSTATE_NEXT_ELEMENT);
    int const before = mover.behavior->m_iMoves;
    float const x = mover.position.x;
    Step(mover, 1.0f);
    EXPECT_EQ(mover.behavior->m_iMoves - before, c.moves) << c.indoor << c.lowLod;
    // Sub-steps pass point after point within the one update.
    if (c.moves == 10) {
      EXPECT_GT(mover.position.x - x, 5.0f);
    }
  }
  m_pFinder->GetTerrainTypeInfo(kOutdoor)->SetLowLod(false);
}

TEST_F(MovementCtrlTest, OvershotPointIndoorsAdvancesToTheNext) {
  st_Mover& mover = AddMover(kOutdoor, 10, 30);
  mover.behavior->m_bIndoor = true;
  mover.behavior->m_bOvershoot = true;
  ASSERT_EQ(mover.ctrl->SetTarget(kOutdoor, At(kOutdoor, 190, 30), 0, 0, nullptr, nullptr, false),
            Status::EN_MOVESTATUS_SEARCHING);
  EXPECT_EQ(Run(mover, 3000, 0.05f), Status::EN_MOVESTATUS_REACHED);
}

TEST_F(MovementCtrlTest, MapComingIntoDetailSearchesAgainAt25000) {
  playcore::cl_PathTerrainTypeInfo* info = m_pFinder->GetTerrainTypeInfo(kOutdoor);
  info->SetLowLod(true);
  st_Mover& mover = AddMover(kOutdoor, 10, 30);
  ASSERT_EQ(mover.ctrl->SetTarget(kOutdoor, At(kOutdoor, 190, 30), 0, 0, nullptr, nullptr, false),
            Status::EN_MOVESTATUS_SEARCHING);
  // While the coarse search runs the mover waits on it.
  EXPECT_EQ(Step(mover), Status::EN_MOVESTATUS_SEARCHING);
  playcore::cl_PathSession* lodded = mover.ctrl->GetCurrentPathSession();
  ASSERT_NE(lodded, nullptr);
  ASSERT_TRUE(lodded->IsCurrentlyLodded());
  EXPECT_TRUE(mover.ctrl->GetLastTickLowLod());
  info->SetLowLod(false);
  EXPECT_EQ(Step(mover), Status::EN_MOVESTATUS_SEARCHING);
  playcore::cl_PathSession* fresh = mover.ctrl->GetCurrentPathSession();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, lodded);
  EXPECT_FALSE(fresh->IsCurrentlyLodded());
  EXPECT_FALSE(mover.ctrl->GetLastTickLowLod());
  // The new search resumes where the mover stood on its segment, and the walk goes on.
  EXPECT_EQ(Run(mover, 3000), Status::EN_MOVESTATUS_REACHED);
}

// ---- following ----

TEST_F(MovementCtrlTest, FollowTargetSearchesOnlyBeyondTheDrift) {
  st_Mover& leader = AddMover(kOutdoor, 100, 30);
  st_Mover& follower = AddMover(kOutdoor, 10, 30);
  ASSERT_EQ(
      follower.ctrl->SetTarget(kOutdoor, leader.position, 0, 0, leader.object, nullptr, false),
      Status::EN_MOVESTATUS_SEARCHING);
  EXPECT_EQ(follower.ctrl->GetFollowTarget(), leader.object.Get());
  // The leader drifts 30 from the end target.
  leader.position = At(kOutdoor, 130, 30);
  leader.object->SetPosition(leader.position);
  struct {
    float maxDrift;
    bool searches;
  } const cases[] = {{500.0f, false}, {30.0f, false}, {29.0f, true}, {0.0f, true}, {-1.0f, true}};
  for (auto const& c : cases) {
    playcore::cl_PathSession* before = follower.ctrl->GetCurrentPathSession();
    EXPECT_EQ(follower.ctrl->UpdateFollowTarget(c.maxDrift), c.searches) << c.maxDrift;
    if (c.searches) {
      EXPECT_NE(follower.ctrl->GetCurrentPathSession(), before) << c.maxDrift;
      EXPECT_EQ(follower.ctrl->GetEndTarget(), leader.position);
      // A search for a followed object runs.
      EXPECT_EQ(follower.behavior->GetRequestedMoveSpeed(), EN_SIMMOVESPEED_RUN);
      leader.position.x += 10.0f;
      leader.object->SetPosition(leader.position);
    }
  }
}

TEST_F(MovementCtrlTest, FollowerClosesInAndFollowOnceEndsReached) {
  for (bool once : {false, true}) {
    st_Mover& leader = AddMover(kOutdoor, 100, 30);
    st_Mover& follower = AddMover(kOutdoor, 20, 30);
    follower.ctrl->SetFollowOnce(once);
    ASSERT_EQ(
        follower.ctrl->SetTarget(kOutdoor, leader.position, 0, 0, leader.object, nullptr, false),
        Status::EN_MOVESTATUS_SEARCHING);
    Status status = Status::EN_MOVESTATUS_SEARCHING;
    for (int i = 0; i < 3000 && status != Status::EN_MOVESTATUS_FOLLOWCLOSE &&
                    status != Status::EN_MOVESTATUS_REACHED;
         ++i) {
      m_pFinder->Update();
      status = Step(follower);
    }
    EXPECT_EQ(status, once ? Status::EN_MOVESTATUS_REACHED : Status::EN_MOVESTATUS_FOLLOWCLOSE)
        << once;
    EXPECT_EQ(follower.ctrl->GetFollowTarget() != nullptr, !once);
  }
}

// A leader standing where its follower cannot (a cart over a wall) is followed to the nearest
// open cell beside it; a leader on open ground is followed to where it stands.
TEST_F(MovementCtrlTest, AFollowerHeadsForTheOpenCellNearestALeaderOnAWall) {
  constexpr int kWalled = 9002;
  std::vector<std::string> rows = Open(200, 60);
  // A block of wall three cells thick round x 100, and a thin one at x 150 with open land behind.
  for (int y = 20; y <= 40; ++y) {
    for (int x = 99; x <= 103; ++x) rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = '#';
    rows[static_cast<size_t>(y)][150] = '#';
  }
  AddMap(kWalled, rows);
  struct st_Case {
    int leaderX;
    int expectedX;  // the cell the follower heads for, on row 30
  } const cases[] = {{101, 98}, {100, 98}, {150, 149}, {60, 60}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.leaderX);
    st_Mover& leader = AddMover(kWalled, c.leaderX, 30);
    st_Mover& follower = AddMover(kWalled, 10, 30);
    ASSERT_EQ(
        follower.ctrl->SetTarget(kWalled, leader.position, 0, 0, leader.object, nullptr, false),
        Status::EN_MOVESTATUS_SEARCHING);
    cl_Vector3 const end = follower.ctrl->GetEndTarget();
    cl_Vector3 const expected = At(kWalled, c.expectedX, 30);
    EXPECT_FLOAT_EQ(end.x, expected.x);
    EXPECT_FLOAT_EQ(end.z, expected.z);
    Status status = Status::EN_MOVESTATUS_SEARCHING;
    for (int i = 0; i < 3000 && status != Status::EN_MOVESTATUS_FOLLOWCLOSE; ++i) {
      m_pFinder->Update();
      status = Step(follower);
    }
    EXPECT_EQ(status, Status::EN_MOVESTATUS_FOLLOWCLOSE);
  }
}

// A follower that stands close by goes after its leader again once the leader has moved off for
// a moment and a half, long before the leader is ten times the follow distance away.
TEST_F(MovementCtrlTest, AFollowerStandingCloseGoesAfterItsLeaderWhenItMovesOff) {
  st_Mover& leader = AddMover(kOutdoor, 60, 30);
  st_Mover& follower = AddMover(kOutdoor, 40, 30);
  // It keeps within 20 of the leader, which it walks to straight.
  ASSERT_EQ(
      follower.ctrl->SetTarget(kOutdoor, leader.position, 20.0f, 0, leader.object, nullptr, false),
      Status::EN_MOVESTATUS_SEARCHING);
  auto closeIn = [&] {
    Status status = Status::EN_MOVESTATUS_SEARCHING;
    for (int i = 0; i < 3000 && status != Status::EN_MOVESTATUS_FOLLOWCLOSE; ++i) {
      m_pFinder->Update();
      status = Step(follower);
    }
    return status;
  };
  auto flat = [](cl_Vector3 const& a, cl_Vector3 const& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
  };
  ASSERT_EQ(closeIn(), Status::EN_MOVESTATUS_FOLLOWCLOSE);
  // It stands a while, its path used up.
  for (int i = 0; i < 50; ++i) ASSERT_EQ(Step(follower), Status::EN_MOVESTATUS_FOLLOWCLOSE);
  // The leader moves off to three times the follow distance (the reach and the range), well
  // short of ten times.
  float const near = follower.ctrl->GetReachPrecision(kOutdoor) + follower.ctrl->GetRange();
  leader.position = follower.position + cl_Vector3(3.0f * near, 0.0f, 0.0f);
  leader.object->SetPosition(leader.position);
  // Its follow timer starts at 0, as right after a search: the wait starts now.
  follower.ctrl->UpdateFollowTarget(1.0e9f);
  int standing = 0;
  for (Status status = Status::EN_MOVESTATUS_FOLLOWCLOSE;
       status == Status::EN_MOVESTATUS_FOLLOWCLOSE && standing < 100; ++standing) {
    m_pFinder->Update();
    status = Step(follower);
  }
  EXPECT_LE(standing, 16) << "the follower stood on";
  for (int i = 0; i < 400; ++i) {
    m_pFinder->Update();
    Step(follower);
  }
  EXPECT_LE(flat(follower.position, leader.position), near + 1.0f) << "it did not close in again";
}

// A follower that ends exactly at the follow distance is close: the arrival check and the
// standing rule agree on the boundary, so it does not stand on forever reported as moving.
TEST_F(MovementCtrlTest, AFollowerExactlyAtTheFollowDistanceIsClose) {
  st_Mover& follower = AddMover(kOutdoor, 40, 30);
  float const near = follower.ctrl->GetReachPrecision(kOutdoor) + 20.0f;
  st_Mover& leader = AddMover(kOutdoor, 40, 30);
  leader.position = follower.position + cl_Vector3(near, 0.0f, 0.0f);
  leader.object->SetPosition(leader.position);
  follower.ctrl->SetTarget(kOutdoor, leader.position, 20.0f, 0, leader.object, nullptr, false);
  Status status = Status::EN_MOVESTATUS_SEARCHING;
  for (int i = 0; i < 100 && status != Status::EN_MOVESTATUS_FOLLOWCLOSE; ++i) {
    m_pFinder->Update();
    status = Step(follower);
  }
  EXPECT_EQ(status, Status::EN_MOVESTATUS_FOLLOWCLOSE);
}

TEST_F(MovementCtrlTest, AFarLeaderIsSearchedForAfterItsWaitAndOnlyBeyondItsDrift) {
  // Beyond 1500, 5000 and 30000 units the follower waits 8, 12 and 20 seconds and searches
  // again only when the leader left the end target by more than 800, 1600 and 3200.
  struct {
    float distance;
    float wait;
  } const rows[] = {{2000.0f, 8.0f}, {10000.0f, 12.0f}, {35000.0f, 20.0f}};
  for (auto const& row : rows) {
    for (bool leaderLeaves : {true, false}) {
      st_Mover& leader = AddMover(kOutdoor, 100, 30);
      st_Mover& follower = AddMover(kOutdoor, 90, 30);
      // Near: walked to straight, the leader's place is the end target.
      ASSERT_EQ(
          follower.ctrl->SetTarget(kOutdoor, leader.position, 0, 0, leader.object, nullptr, false),
          Status::EN_MOVESTATUS_SEARCHING);
      ASSERT_EQ(Step(follower), Status::EN_MOVESTATUS_MOVING);
      // Either the leader goes far (its drift is the distance) or the follower does (no drift).
      st_Mover& leaving = leaderLeaves ? leader : follower;
      leaving.position.x += row.distance;
      leaving.object->SetPosition(leaving.position);
      follower.ctrl->UpdateFollowTarget(1.0e9f);  // the follow timer starts at 0, no search
      synclogtest::Start();
      int stepsToSearch = -1;
      for (int step = 1; step <= 4 * 25 && stepsToSearch < 0; ++step) {
        Step(follower, 0.25f);
        services::cl_SyncLogger* log = services::cl_SyncLogger::GetInstance();
        for (int id = log->GetFirstHeldID(); id <= log->GetLastID(); ++id) {
          int type = 0, value = 0, line = 0;
          char const* file = nullptr;
          if (log->GetLog(id, type, value, file, line) && type == 1 && line == 2886)
            stepsToSearch = step;
        }
      }
      synclogtest::Stop();
      if (leaderLeaves) {
        // The first update past the wait searches.
        EXPECT_EQ(stepsToSearch, static_cast<int>(row.wait * 4.0f) + 1) << row.distance;
      } else {
        EXPECT_EQ(stepsToSearch, -1) << row.distance;
      }
      m_Movers.clear();
    }
  }
}

TEST_F(MovementCtrlTest, InterpolateRotationTurnsTheShortWay) {
  struct {
    float remaining;
    float maxStep;
    float step;
    float left;
  } const cases[] = {
      {-340.0f, 10.0f, 10.0f, 10.0f},   // the modulo keeps the sign: -340 is +20
      {340.0f, 10.0f, -10.0f, -10.0f},  // +340 is -20
      {-180.0f, 10.0f, 10.0f, 170.0f},  // -180 is +180
      {180.0f, 10.0f, 10.0f, 170.0f},  {-725.0f, 3.0f, -3.0f, -2.0f},
      {540.0f, 360.0f, 180.0f, 0.0f},  {5.0f, 10.0f, 5.0f, 0.0f},
      {-5.0f, 10.0f, -5.0f, 0.0f},
  };
  for (auto const& c : cases) {
    float remaining = c.remaining;
    EXPECT_FLOAT_EQ(cl_MovementCtrl::InterpolateRotation(remaining, c.maxStep), c.step)
        << c.remaining;
    EXPECT_FLOAT_EQ(remaining, c.left) << c.remaining;
  }
}

// ---- random targets ----

TEST_F(MovementCtrlTest, RandomTargetDrawsThreeTaggedNumbersAndGivesUpAfter41) {
  std::vector<std::string> rows(60, std::string(200, '#'));
  rows[30][10] = '.';
  AddMap(9005, rows);
  services::cl_SyncLogger* log = services::cl_SyncLogger::GetInstance();
  bool const active = services::cl_SyncLogger::IsGlobalActive();
  services::cl_SyncLogger::SetGlobalActive(true);
  auto draws = [&](auto run) {
    log->Reset();
    log->SetActive(true);
    run();
    log->SetActive(false);
    std::vector<int> lines;
    for (int id = log->GetFirstHeldID(); id <= log->GetLastID(); ++id) {
      int type = 0, value = 0, line = 0;
      char const* file = nullptr;
      if (log->GetLog(id, type, value, file, line) && line >= 3501 && line <= 3503)
        lines.push_back(line);
    }
    return lines;
  };
  st_Mover& walled = AddMover(9005, 10, 30);
  Status result = Status::EN_MOVESTATUS_NONE;
  std::vector<int> const failed = draws([&] { result = walled.ctrl->SetRandomTarget(300.0f); });
  EXPECT_EQ(result, Status::EN_MOVESTATUS_ERROR_NOTREADY);
  ASSERT_EQ(failed.size(), 41u * 3u);
  for (size_t i = 0; i < failed.size(); ++i) EXPECT_EQ(failed[i], 3501 + static_cast<int>(i % 3));
  st_Mover& free = AddMover(kOutdoor, 100, 30);
  std::vector<int> const found = draws([&] { result = free.ctrl->SetRandomTarget(40.0f); });
  EXPECT_EQ(found, (std::vector<int>{3501, 3502, 3503}));
  EXPECT_EQ(result, Status::EN_MOVESTATUS_SEARCHING);
  float const distance = Horizontalish(free.ctrl->GetEndTarget(), free.position);
  EXPECT_GE(distance, 20.0f - 0.01f);
  EXPECT_LE(distance, 40.0f + 0.01f);
  // Indoors in a building the stroll asks the building for its locator and draws nothing; a
  // building without one gives no target. An indoor walker on a plain map draws as outdoors.
  AddMap(9007, Open(40, 40), "cl_Building");
  st_Mover& inside = AddMover(9007, 20, 20);
  inside.behavior->m_bIndoor = true;
  EXPECT_TRUE(draws([&] { result = inside.ctrl->SetRandomTarget(40.0f); }).empty());
  EXPECT_EQ(result, Status::EN_MOVESTATUS_ERROR_NOTREADY);
  EXPECT_EQ(inside.ctrl->GetCurrentPathSession(), nullptr);
  st_Mover& indoorWalker = AddMover(kOutdoor, 100, 30);
  indoorWalker.behavior->m_bIndoor = true;
  EXPECT_EQ(draws([&] { result = indoorWalker.ctrl->SetRandomTarget(40.0f); }),
            (std::vector<int>{3501, 3502, 3503}));
  EXPECT_EQ(result, Status::EN_MOVESTATUS_SEARCHING);
  services::cl_SyncLogger::SetGlobalActive(active);
  log->Reset();
}

// ---- map passages ----

// A room of a building that hangs under the building's rooms node; a closed one refuses whoever
// would enter.
class cl_RoomDouble : public cl_Room {
 public:
  st_ObjectCreateStruct* GetCreateStruct() const override { return Struct(); }
  static cl_Root* Make() { return new cl_RoomDouble(); }
  static st_ObjectCreateStruct* Struct() {
    static st_ObjectCreateStruct door("cl_RoomWithDoor", &Make, &cl_Room::m_cs, 0);
    return &door;
  }
  bool EnterMoveArea(playcore::cl_SimObject* object, bool flag) override {
    return !m_bClosed && cl_OrvelObject::EnterMoveArea(object, flag);
  }
  bool m_bClosed = false;
};

class MapPassageTest : public MovementCtrlTest {
 protected:
  static constexpr int kRoom = 9002;
  static constexpr int kStreet = 9006;
  void SetUp() override {
    MovementCtrlTest::SetUp();
    cl_RoomDouble::Struct();
    // A wall before the door: the way in bends round it.
    std::vector<std::string> street = Open(200, 60);
    for (int y = 0; y < 40; ++y) street[static_cast<size_t>(y)][175] = '#';
    AddMap(kStreet, street);
    AddMap(kRoom, Open(20, 20), "cl_RoomWithDoor");
    ASSERT_TRUE(
        m_pFinder->GetTerrainTypeInfo(kStreet)->AddTransitionPoint({199, 10, kRoom, 0, 10}, true));
    m_spBuilding = new cl_Building();
    Enter(cl_SmartPointer<cl_OrvelObject>(m_spBuilding.Get()), 500);
    m_spRooms = new kernel::cl_CoreNode();
    m_spRooms->SetName("Rooms");
    m_spBuilding->AddChild(*m_spRooms);
    m_spRooms->AddChild(*m_spWorld->GetObjectByID(kRoom));
    std::filesystem::create_directories(m_Root / "data" / "scripts" / "Library");
    std::filesystem::copy_file(
        std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / "scripts/Library/diseasedbuilding.lua",
        m_Root / "data" / "scripts" / "Library" / "diseasedbuilding.lua");
    shellkit::cl_LuaScriptMgr::DestroyInstance();
    shellkit::cl_LuaScriptMgr* scripts = shellkit::cl_LuaScriptMgr::GetInstance();
    scripts->RegisterBinding("playcore", &playcore::RegisterPlaycoreBinding);
    kernel::cl_Core::GetInstance()->RegisterNode(*scripts, "\\ScriptMgr");
  }
  void TearDown() override {
    auto* core = kernel::cl_Core::GetInstance();
    if (core->FindNode("\\ScriptMgr")) core->UnregisterNode("\\ScriptMgr");
    shellkit::cl_LuaScriptMgr::DestroyInstance();
    m_spRooms = nullptr;
    m_spBuilding = nullptr;
    MovementCtrlTest::TearDown();
  }
  void Infect() {
    int const id = playcore::lookup::impact::Name2ID("InfectedByDisease");
    ASSERT_GT(id, 0);
    m_spBuilding->GetImpactHolder().AddImpact(cl_GImpact(static_cast<uint32_t>(id), 1.0f, 1, 0.0f));
  }
  cl_SmartPointer<cl_Building> m_spBuilding;
  cl_SmartPointer<kernel::cl_CoreNode> m_spRooms;
};

TEST_F(MapPassageTest, WalkingIntoARoomPassesTheTransition) {
  st_Mover& mover = AddMover(kStreet, 150, 10);
  cl_Vector3 const target = At(kRoom, 10, 10);
  ASSERT_EQ(mover.ctrl->SetTarget(kRoom, target, 0, 0, nullptr, nullptr, false),
            Status::EN_MOVESTATUS_SEARCHING);
  EXPECT_EQ(Run(mover, 3000), Status::EN_MOVESTATUS_REACHED);
  EXPECT_EQ(mover.object->GetMoveAreaID(), kRoom);
  EXPECT_EQ(mover.object->GetAssignedAreaID(), kRoom);
  EXPECT_EQ(mover.ctrl->GetCurrentArea(), kRoom);
  EXPECT_EQ(mover.object->GetProperty("InDiseasedBuilding"), nullptr);
}

TEST_F(MapPassageTest, DiseasedBuildingHearsWhoEntersAndLeaves) {
  Infect();
  st_Mover& mover = AddMover(kStreet, 150, 10);
  ASSERT_EQ(mover.ctrl->SetTarget(kRoom, At(kRoom, 10, 10), 0, 0, nullptr, nullptr, false),
            Status::EN_MOVESTATUS_SEARCHING);
  ASSERT_EQ(Run(mover, 3000), Status::EN_MOVESTATUS_REACHED);
  EXPECT_EQ(mover.object->GetValueInt("InDiseasedBuilding"), 1);
  // Leaving: the behaviour is indoor, so the room left behind names the building.
  mover.behavior->m_bIndoor = true;
  ASSERT_EQ(mover.ctrl->SetTarget(kStreet, At(kStreet, 150, 10), 0, 0, nullptr, nullptr, false),
            Status::EN_MOVESTATUS_SEARCHING);
  ASSERT_EQ(Run(mover, 3000), Status::EN_MOVESTATUS_REACHED);
  EXPECT_EQ(mover.object->GetMoveAreaID(), kStreet);
  EXPECT_EQ(mover.object->GetValueInt("InDiseasedBuilding"), 0);
}

TEST_F(MapPassageTest, AreaThatRefusesTheMoverEndsWith102) {
  st_Mover& mover = AddMover(kStreet, 150, 10);
  ASSERT_EQ(mover.ctrl->SetTarget(kRoom, At(kRoom, 10, 10), 0, 0, nullptr, nullptr, false),
            Status::EN_MOVESTATUS_SEARCHING);
  // The room is closed: the mover stands at the door and cannot go in.
  playcore::cl_SimObject* room = m_spWorld->GetObjectByID(kRoom);
  ASSERT_EQ(room->GetCreateStruct(), cl_RoomDouble::Struct());
  static_cast<cl_RoomDouble*>(room)->m_bClosed = true;
  EXPECT_EQ(Run(mover, 3000), Status::EN_MOVESTATUS_ERROR_ENTERAREA);
  EXPECT_EQ(mover.ctrl->GetCurrentPathSession(), nullptr);
}

TEST_F(MapPassageTest, DiscardingKeepsTheLastPointAndStopsAtATransition) {
  st_Mover& mover = AddMover(kStreet, 150, 10);
  ASSERT_EQ(mover.ctrl->SetTarget(kRoom, At(kRoom, 10, 10), 0, 0, nullptr, nullptr, false),
            Status::EN_MOVESTATUS_SEARCHING);
  playcore::cl_PathSession* session = mover.ctrl->GetCurrentPathSession();
  for (int i = 0; i < 50; ++i) m_pFinder->Update();
  Step(mover);
  ASSERT_GT(session->GetRemainingPathElementCnt(), 2);
  services::tc_Vector2<float> const here(mover.position.x, mover.position.z);
  EXPECT_TRUE(mover.ctrl->DiscardWaypoints(here, 100000.0f));
  EXPECT_EQ(session->GetRemainingPathElementCnt(), 1);
  // The last point taken, the next element is the passage into the room.
  PathState state = playcore::EN_PATHSTATE_IDLE;
  int map = kStreet;
  cl_Vector3 point;
  session->GetNextPathElement(state, map, point, false);
  EXPECT_FALSE(mover.ctrl->DiscardWaypoints(here, 100000.0f));
  // Without a session there is nothing to discard.
  mover.ctrl->Stop(false);
  EXPECT_TRUE(mover.ctrl->DiscardWaypoints(here, 10.0f));
}

TEST_F(MovementCtrlTest, AfterLoadingTheFirstUpdateSetsTheTargetAgainAtTheSameSpeed) {
  st_Mover& mover = AddMover(kOutdoor, 10, 30);
  cl_Vector3 const target = At(kOutdoor, 150, 30);
  ASSERT_EQ(mover.ctrl->SetTarget(kOutdoor, target, 0, 0, nullptr, nullptr, false),
            Status::EN_MOVESTATUS_SEARCHING);
  mover.ctrl->SetMoveSpeed(EN_SIMMOVESPEED_RUN);
  Status status = Status::EN_MOVESTATUS_SEARCHING;
  for (int i = 0; i < 50 && status != Status::EN_MOVESTATUS_MOVING; ++i) {
    m_pFinder->Update();
    status = Step(mover);
  }
  ASSERT_EQ(status, Status::EN_MOVESTATUS_MOVING);
  playcore::cl_PathSession* const before = mover.ctrl->GetCurrentPathSession();
  // Near the end a runner walks: it runs again here, as a loaded one may.
  mover.ctrl->SetMoveSpeed(EN_SIMMOVESPEED_RUN);
  // A controller that holds its session (a savegame links it) walks on where it stood.
  EXPECT_TRUE(mover.ctrl->InitPhysicsData(0.0f));
  EXPECT_EQ(Step(mover), Status::EN_MOVESTATUS_MOVING);
  EXPECT_EQ(mover.ctrl->GetCurrentPathSession(), before);
  // What a loaded owner does once its physics data are set up again when its record held no
  // session (written before the controller's version 1).
  mover.ctrl->SetMoveSpeed(EN_SIMMOVESPEED_RUN);
  unsigned const own = cl_MovementCtrl::m_cs.m_ClassVersion;
  cl_MovementCtrl::m_cs.m_ClassVersion = 0;
  recordtest::t_Bytes const old =
      recordtest::Written([&](auto& stream) { mover.ctrl->Save(stream); });
  ASSERT_TRUE(recordtest::ReadFrom(old, [&](auto& stream) { return mover.ctrl->Load(stream); }));
  cl_MovementCtrl::m_cs.m_ClassVersion = own;
  EXPECT_EQ(mover.ctrl->GetCurrentPathSession(), nullptr);
  EXPECT_TRUE(mover.ctrl->InitPhysicsData(0.0f));
  EXPECT_EQ(Step(mover), Status::EN_MOVESTATUS_SEARCHING);
  EXPECT_NE(mover.ctrl->GetCurrentPathSession(), nullptr);
  EXPECT_NE(mover.ctrl->GetCurrentPathSession(), before);
  EXPECT_EQ(mover.ctrl->GetEndTarget(), target);
  EXPECT_EQ(mover.behavior->GetRequestedMoveSpeed(), EN_SIMMOVESPEED_RUN);
  // A movement that ended is not taken up again.
  mover.ctrl->Stop(false);
  EXPECT_TRUE(mover.ctrl->InitPhysicsData(0.0f));
  Step(mover);
  EXPECT_EQ(mover.ctrl->GetCurrentPathSession(), nullptr);
}

// ---- path drawing ----

// A moving object whose model stands in a scene, as a shown object's does.
class cl_ShownMover : public cl_MovingSimObject {
 public:
  st_ObjectCreateStruct* GetCreateStruct() const override { return Struct(); }
  static cl_Root* Make() { return new cl_ShownMover(); }
  static st_ObjectCreateStruct* Struct() {
    static st_ObjectCreateStruct cs("cl_ShownMover", &Make, &cl_MovingSimObject::m_cs, 0);
    return &cs;
  }
  drawcore::i_Object3D* GetModel() override { return m_spBody; }
  cl_SmartPointer<drawcore::i_Object3D> m_spBody;
};

// The 3D world at "\World3D" (with the marker model), the illustrator and the HUD's selection.
class PathDrawingTest : public MovementCtrlTest {
 protected:
  void SetUp() override {
    MovementCtrlTest::SetUp();
    cl_ShownMover::Struct();
    std::filesystem::copy_file(std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / "Spot.model.json",
                               m_Root / "data" / "Spot.model.json");
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_Terrain.m_spWorld3D, "\\World3D"));
    m_bWasEnabled = playcore::cl_Illustrator::IsIllustratorEnabled();
    playcore::cl_Illustrator::EnableIllustrator();
    m_spIllustrator = new playcore::cl_Illustrator();
    m_spGame->AttachModule("Illustrator", *m_spIllustrator);
    m_spHud = huddouble::cl_HudDouble::Attach(*m_spGame);
    m_spSelection = new kernel::cl_CoreNode("Selection");
    m_spHud->AddChild(*m_spSelection);
    m_bWasDrawing = cl_MovementCtrl::s_bPathDrawingEnabled;
    cl_MovementCtrl::s_bPathDrawingEnabled = true;
  }
  void TearDown() override {
    cl_MovementCtrl::s_bPathDrawingEnabled = m_bWasDrawing;
    if (!m_bWasEnabled) playcore::cl_Illustrator::DisableIllustrator();
    m_Movers.clear();
    m_spSelection = nullptr;
    m_spHud = nullptr;
    m_spIllustrator = nullptr;
    kernel::cl_Core::GetInstance()->UnregisterNode(*m_Terrain.m_spWorld3D);
    MovementCtrlTest::TearDown();
  }
  // A mover whose model stands in the terrain's scene, on its way to a far target.
  st_Mover& ShownMoverOnItsWay(int y) {
    st_Mover& mover = m_Movers.emplace_back();
    cl_SmartPointer<cl_ShownMover> shown = DynamicCast<cl_ShownMover>(
        static_cast<cl_Root*>(cl_ClassRegistrar::CreateObject("cl_ShownMover")));
    EXPECT_NE(shown, nullptr);
    shown->m_spBody = m_Terrain.m_spWorld3D->LoadModel("Spot.nif");
    EXPECT_NE(shown->m_spBody, nullptr);
    m_Terrain.m_spScene->AddObject(shown->m_spBody);
    mover.object = shown.Get();
    Enter(mover.object, m_spWorld->GetNextObjectID());
    mover.object->SetMoveArea(m_spWorld->GetObjectByID(kOutdoor), true);
    mover.position = At(kOutdoor, 10, y);
    mover.object->SetPosition(mover.position);
    cl_SmartPointer<cl_PlainMoveBehavior> behavior = new cl_PlainMoveBehavior();
    mover.behavior = behavior;
    mover.ctrl = new cl_MovementCtrl();
    EXPECT_TRUE(mover.ctrl->Init(cl_SmartPointer<i_MovementBehavior>(behavior.Get()), mover.object,
                                 nullptr));
    EXPECT_EQ(mover.ctrl->SetTarget(kOutdoor, At(kOutdoor, 190, y), 0, 0, nullptr, nullptr, false),
              Status::EN_MOVESTATUS_SEARCHING);
    return mover;
  }

  cl_SmartPointer<playcore::cl_Illustrator> m_spIllustrator;
  cl_SmartPointer<huddouble::cl_HudDouble> m_spHud;
  cl_SmartPointer<kernel::cl_CoreNode> m_spSelection;
  bool m_bWasDrawing = false;
  bool m_bWasEnabled = true;
};

TEST_F(PathDrawingTest, OnlyTheSelectedObjectsPathIsMarkedYellowThenMagenta) {
  st_Mover& selected = ShownMoverOnItsWay(20);
  st_Mover& other = ShownMoverOnItsWay(40);
  m_spSelection->AddLink(*selected.object);
  for (int i = 0; i < 5; ++i) {
    m_pFinder->Update();
    Step(selected);
    Step(other);
  }
  ASSERT_EQ(selected.ctrl->GetState(), Status::EN_MOVESTATUS_MOVING);
  std::vector<cl_Vector3> points;
  ASSERT_TRUE(selected.ctrl->GetCurrentPathSession()->GetPointsInWorld(points, kOutdoor, false));
  ASSERT_GE(points.size(), 2u);
  // One marker a point of the selected mover's path, none for the other's.
  ASSERT_EQ(m_spIllustrator->GetMarkerCount(), static_cast<int>(points.size()));
  int marker = 0;
  for (int id = 1; marker < m_spIllustrator->GetMarkerCount(); ++id) {
    drawcore::i_Object3D* object = m_spIllustrator->GetMarker(id);
    if (!object) continue;
    cl_Vector3 diffuse;
    ASSERT_TRUE(drawcore::cl_VectorProperty::GetValueVector(*object, "Diffuse", diffuse));
    EXPECT_EQ(diffuse, marker == 0 ? cl_Vector3(1.0f, 1.0f, 0.0f) : cl_Vector3(1.0f, 0.0f, 1.0f))
        << marker;
    EXPECT_FLOAT_EQ(object->GetScale(), 500.0f) << marker;
    cl_Vector3 at;
    object->GetPosition(at);
    EXPECT_EQ(at, points[static_cast<size_t>(marker)]) << marker;
    ++marker;
  }
  // Selecting the other one takes the first drawing away and draws the other's path.
  m_spSelection->RemoveAllLinks();
  m_spSelection->AddLink(*other.object);
  Step(selected);
  EXPECT_EQ(m_spIllustrator->GetMarkerCount(), 0);
  Step(other);
  EXPECT_GT(m_spIllustrator->GetMarkerCount(), 0);
  // Switched off, nothing more is drawn or taken away.
  cl_MovementCtrl::s_bPathDrawingEnabled = false;
  m_spSelection->RemoveAllLinks();
  int const left = m_spIllustrator->GetMarkerCount();
  Step(other);
  EXPECT_EQ(m_spIllustrator->GetMarkerCount(), left);
}

// ---- record ----

TEST_F(MovementCtrlTest, RecordRoundTripsAndReadsOlderBehaviourVersions) {
  cl_SmartPointer<cl_MovementCtrl> ctrl = new cl_MovementCtrl();
  ctrl->SetSpeedImpactMultiplier(0.75f);
  ctrl->SetRotImpactMultiplier(1.5f);
  ctrl->SetFollowOnce(true);
  ctrl->Pause(2.5f);
  recordtest::t_Bytes const bytes = recordtest::Written([&](auto& stream) { ctrl->Save(stream); });
  cl_SmartPointer<cl_MovementCtrl> loaded = new cl_MovementCtrl();
  ASSERT_TRUE(recordtest::ReadFrom(bytes, [&](auto& stream) { return loaded->Load(stream); }));
  EXPECT_EQ(recordtest::Written([&](auto& stream) { loaded->Save(stream); }), bytes);
  EXPECT_TRUE(loaded->IsPaused());
  EXPECT_FLOAT_EQ(loaded->GetRotImpactMultiplier(), 1.5f);

  // Older behaviour versions end earlier: v4 without the avoidance link, v5 without the
  // broadside angle, v6 without the turn multiplier (then 1.0); the controller's own version 0
  // without the path session's link.
  struct {
    unsigned version, own;
    size_t cut;
    float rotImpact;
  } const cases[] = {{4, 0, 16, 1.0f}, {5, 0, 12, 1.0f}, {6, 0, 8, 1.0f},
                     {7, 0, 4, 1.5f},  {8, 0, 4, 1.5f},  {8, 1, 0, 1.5f}};
  unsigned const registered = i_MovementBehavior::m_cs.m_ClassVersion;
  unsigned const own = cl_MovementCtrl::m_cs.m_ClassVersion;
  for (auto const& c : cases) {
    i_MovementBehavior::m_cs.m_ClassVersion = c.version;
    cl_MovementCtrl::m_cs.m_ClassVersion = c.own;
    recordtest::t_Bytes const old(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(c.cut));
    cl_SmartPointer<cl_MovementCtrl> older = new cl_MovementCtrl();
    bool const ok = recordtest::ReadFrom(old, [&](auto& stream) { return older->Load(stream); });
    EXPECT_TRUE(ok) << c.version;
    EXPECT_FLOAT_EQ(older->GetRotImpactMultiplier(), c.rotImpact) << c.version;
    EXPECT_FLOAT_EQ(older->GetSpeedImpactMultiplier(), 0.75f) << c.version;
    // One byte short fails whole and changes nothing.
    recordtest::t_Bytes const shortOne(old.begin(), old.end() - 1);
    cl_SmartPointer<cl_MovementCtrl> untouched = new cl_MovementCtrl();
    EXPECT_FALSE(recordtest::ReadFrom(shortOne, [&](auto& stream) {
      return untouched->Load(stream);
    })) << c.version;
    EXPECT_FALSE(untouched->IsPaused()) << c.version;
  }
  i_MovementBehavior::m_cs.m_ClassVersion = registered;
  cl_MovementCtrl::m_cs.m_ClassVersion = own;
}

TEST_F(MovementCtrlTest, WaypointCountBeyondTheBytesFails) {
  cl_SmartPointer<cl_MovementCtrl> ctrl = new cl_MovementCtrl();
  recordtest::t_Bytes bytes = recordtest::Written([&](auto& stream) { ctrl->Save(stream); });
  // The waypoint count sits after the fixed part: 108 bytes of fields after the base record.
  recordtest::t_Bytes const base =
      recordtest::Written([&](auto& stream) { ctrl->kernel::cl_Serializeable::Save(stream); });
  size_t const at = base.size() + 108;
  ASSERT_EQ(bytes[at + 3], 0xCA);
  bytes[at] = 0xFF;
  bytes[at + 1] = 0xFF;
  cl_SmartPointer<cl_MovementCtrl> loaded = new cl_MovementCtrl();
  EXPECT_FALSE(recordtest::ReadFrom(bytes, [&](auto& stream) { return loaded->Load(stream); }));
}

}  // namespace
}  // namespace movetest
