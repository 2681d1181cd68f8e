// Local avoidance: the neighbour table, the state machine (blocked final targets in both modes,
// no progress and its timeouts, passing through), repulsion and its random nudges, separation at
// the end of a move, the steering step with its tangents and the waypoints it drops, carts as the
// game makes them, and the separation of resting ships. Probes are moving objects that the
// spatial index files as sims; their radius is set per probe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "MoveCtrlFixture.h"
#include "RecordStream.h"
#include "SyncLogSwitch.h"
#include "orvelgameobjects/AvoidanceCtrl.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/SimMoveBehavior.h"
#include "playcore/PathSession.h"
#include "playcore/PathTerrainTypeMap.h"
#include "playcore/SpacialObjectIndex.h"
#include "services/SyncLogger.h"

namespace movetest {

// A moving object the index files as a sim (unless told otherwise), with its own avoidance
// radius, that records the strolls it is sent on.
class cl_AvoidProbe : public cl_MovingSimObject {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_AvoidProbe"; }
  char const* NameOfBaseClass() const override { return "cl_MovingSimObject"; }
  float GetAvoidanceRadius() override { return m_fAvoidRadius; }
  bool Stroll(shellkit::cl_LuaScript*, float range, float duration, char const*,
              playcore::i_Task*) override {
    m_Strolls.push_back({range, duration});
    return true;
  }
  float m_fAvoidRadius = 37.5f;
  std::vector<std::pair<float, float>> m_Strolls;
};
YARVO_IMPLEMENT_CLASS(cl_AvoidProbe, cl_MovingSimObject, 0)

namespace {

using t_Vec = services::tc_Vector2<float>;
constexpr int kMap = 9001;

float Length(t_Vec v) { return std::sqrt(v.x * v.x + v.y * v.y); }
float Distance(t_Vec a, t_Vec b) { return Length(a - b); }
t_Vec Ground(cl_Vector3 const& p) { return {p.x, p.z}; }

class AvoidanceTest : public MoveCtrlFixture {
 protected:
  void SetUp() override {
    MoveCtrlFixture::SetUp();
    // The map is the world's terrain: movers on it are outdoors and filed in the spatial index.
    AddPathMap(kMap, Open(400, 400));
    cl_SmartPointer<playcore::cl_SimObject> terrain = DynamicCast<playcore::cl_SimObject>(
        static_cast<cl_Root*>(cl_ClassRegistrar::CreateObject("cl_Terrain")));
    ASSERT_NE(terrain, nullptr);
    terrain->SetName("Terrain");
    terrain->SetID(kMap);
    m_spWorld->AttachObject(*terrain);
    m_spWorld->AddChild(*terrain);
    ASSERT_EQ(m_spWorld->GetTerrainID(), kMap);
  }
  void TearDown() override {
    synclogtest::Stop();
    cl_AvoidanceCtrl::ClearNeighbours();
    MoveCtrlFixture::TearDown();
  }

  // The path map alone, without an area object.
  playcore::cl_PathTerrainTypeInfo* AddPathMap(int id, std::vector<std::string> const& rows) {
    return AddMap(id, rows, nullptr);
  }

  // A probe of the class at (x, z) on the map (or in no area), with its own controller walking
  // through the plain behaviour; `flags` are its kind for the spatial index.
  template <class T = cl_AvoidProbe>
  T* Probe(float x, float z, int flags = 1, char const* className = "cl_AvoidProbe",
           bool onMap = true) {
    auto* object =
        DynamicCast<T>(static_cast<cl_Root*>(m_spWorld->CreateNewObject(className, nullptr)));
    EXPECT_NE(object, nullptr);
    if (!object) return nullptr;
    object->SetTypeFlags(flags);
    if (onMap) object->SetMoveArea(m_spWorld->GetObjectByID(kMap), true);
    object->SetPosition(cl_Vector3(x, 0.0f, z));
    cl_MovementCtrl* ctrl = object->GetMoveCtrl();
    EXPECT_NE(ctrl, nullptr);
    if (ctrl && !ctrl->GetMovementBehavior()) {
      EXPECT_TRUE(ctrl->Init(cl_SmartPointer<i_MovementBehavior>(new cl_PlainMoveBehavior()),
                             object, nullptr));
    }
    return object;
  }
  // A cart of the type as the game makes one, standing at (x, z) on the map.
  cl_Cart* RealCart(en_CartType type, float x, float z) {
    auto* cart =
        DynamicCast<cl_Cart>(static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Cart", nullptr)));
    EXPECT_NE(cart, nullptr);
    if (!cart) return nullptr;
    EXPECT_TRUE(cart->InitByType(type));
    cart->SetMoveArea(m_spWorld->GetObjectByID(kMap), true);
    cart->SetPosition(cl_Vector3(x, 0.0f, z));
    return cart;
  }
  // A probe of neither kind: the owner of the geometric cases, which never meets its own entry.
  cl_AvoidProbe* Owner(float x, float z) { return Probe(x, z, 0); }
  // Sets the mover's target and lets its controller take one tiny update without avoidance,
  // which enters the area it walks in.
  static void Target(cl_MovingSimObject* mover, cl_Vector3 const& target,
                     cl_MovingSimObject* follow) {
    cl_MovementCtrl* ctrl = mover->GetMoveCtrl();
    EXPECT_LT(ctrl->SetTarget(kMap, target, 0, 0, follow, nullptr, false),
              Status::EN_MOVESTATUS_PATHERROR_OTHER);
    cl_Vector3 position = mover->GetPosition(), rotation = mover->GetRotation();
    cl_OrvelWorld::s_bCollisionAvoidance = false;
    ctrl->ProcessUpdate(0.0001f, position, rotation);
    cl_OrvelWorld::s_bCollisionAvoidance = true;
    mover->SetPosition(position);
  }
  // Draws the world's generator has made since the log started, at the line.
  static int DrawsAt(int line) {
    services::cl_SyncLogger* log = services::cl_SyncLogger::GetInstance();
    int count = 0;
    for (int id = log->GetFirstHeldID(); id <= log->GetLastID(); ++id) {
      int type = 0, value = 0, at = 0;
      char const* file = nullptr;
      if (log->GetLog(id, type, value, file, at) && at == line) ++count;
    }
    return count;
  }
  static bool LogEmpty() {
    services::cl_SyncLogger* log = services::cl_SyncLogger::GetInstance();
    return log->GetLastID() < log->GetFirstHeldID();
  }
};

// ---- the neighbour table ----

// Up to 8 sims and then up to 8 carts, in the index's order (cells, then the order objects were
// filed), never in the order of their addresses; objects of neither kind are not gathered.
TEST_F(AvoidanceTest, TheTableFollowsTheIndexOrder) {
  cl_AvoidProbe* owner = Probe(1000.0f, 1000.0f);
  std::vector<cl_AvoidProbe*> sims, carts;
  for (int i = 0; i < 10; ++i)
    sims.push_back(Probe(1000.0f + 30.0f * static_cast<float>(i % 5),
                         900.0f + 40.0f * static_cast<float>(i / 5)));
  for (int i = 0; i < 9; ++i)
    carts.push_back(Probe(980.0f - 20.0f * static_cast<float>(i), 1100.0f, 4));
  Probe(1010.0f, 1010.0f, 0);  // an animal: neither flag
  Probe(5000.0f, 5000.0f);     // out of range
  cl_AvoidanceCtrl::CollectNeighbours(400, owner, m_spWorld);
  std::vector<playcore::cl_SimObject*> expected;
  playcore::cl_SpacialObjectIndex* index = m_spWorld->GetSpacialObjIndex();
  ASSERT_NE(index, nullptr);
  index->Find(expected, owner->GetPosition(), 400, 8, 1, nullptr);
  index->Find(expected, owner->GetPosition(), 400, 8, 4, nullptr);
  ASSERT_EQ(cl_AvoidanceCtrl::GetNeighbourCnt(), 16);
  ASSERT_EQ(expected.size(), 16u);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(cl_AvoidanceCtrl::GetNeighbour(i), expected[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(cl_AvoidanceCtrl::GetNeighbourPosition(i),
              Ground(cl_AvoidanceCtrl::GetNeighbour(i)->GetPosition()));
  }
  // The owner is among the sims (it is filed), the ninth cart is not.
  int owners = 0;
  for (int i = 0; i < 8; ++i) owners += cl_AvoidanceCtrl::GetNeighbour(i) == owner ? 1 : 0;
  EXPECT_EQ(owners, 1);
  for (int i = 8; i < 16; ++i)
    EXPECT_EQ(cl_AvoidanceCtrl::GetNeighbour(i), carts[static_cast<size_t>(i - 8)]);
  // Without a world or an owner the table empties: a controller without either never reads
  // what an earlier gathering left (those objects may be gone).
  cl_AvoidanceCtrl::CollectNeighbours(400, owner, nullptr);
  EXPECT_EQ(cl_AvoidanceCtrl::GetNeighbourCnt(), 0);
  cl_AvoidanceCtrl::CollectNeighbours(400, owner, m_spWorld);
  cl_AvoidanceCtrl::CollectNeighbours(400, nullptr, m_spWorld);
  EXPECT_EQ(cl_AvoidanceCtrl::GetNeighbourCnt(), 0);
  cl_SmartPointer<cl_AvoidanceCtrl> orphan = new cl_AvoidanceCtrl();
  cl_AvoidanceCtrl::CollectNeighbours(400, owner, m_spWorld);
  t_Vec step(4.0f, 0.0f);
  EXPECT_EQ(orphan->ProcessAvoidance(step, {0.0f, 0.0f}, 0.1f), 2);
  EXPECT_EQ(cl_AvoidanceCtrl::GetNeighbourCnt(), 0);
  EXPECT_FLOAT_EQ(step.x, 4.0f);
}

// In a room of a building: the room's sims within 400 on both axes, the owner among them, in
// the room's order, at most 8; the range asked for does not count.
TEST_F(AvoidanceTest, InARoomTheRoomsSimsWithin400) {
  constexpr int kRoom = 9002;
  AddPathMap(kRoom, Open(50, 50));
  cl_SmartPointer<cl_OrvelObject> room = DynamicCast<cl_OrvelObject>(
      static_cast<cl_Root*>(cl_ClassRegistrar::CreateObject("cl_Room")));
  ASSERT_NE(room, nullptr);
  room->SetID(kRoom);
  m_spWorld->AttachObject(*room);
  cl_SmartPointer<cl_OrvelObject> building = DynamicCast<cl_OrvelObject>(
      static_cast<cl_Root*>(cl_ClassRegistrar::CreateObject("cl_Building")));
  ASSERT_NE(building, nullptr);
  building->SetID(500);
  m_spWorld->AttachObject(*building);
  cl_SmartPointer<kernel::cl_CoreNode> rooms = new kernel::cl_CoreNode();
  rooms->SetName("Rooms");
  building->AddChild(*rooms);
  rooms->AddChild(*room);
  // Sims at x offsets from the owner: 0 (the owner), then inside and outside the square.
  float const offsets[] = {0.0f,  100.0f, 401.0f, -399.0f, 50.0f, 60.0f,
                           70.0f, 80.0f,  90.0f,  95.0f,   98.0f};
  std::vector<cl_Sim*> sims;
  for (float dx : offsets) {
    cl_Sim* sim = Probe<cl_Sim>(1000.0f + dx, 1000.0f, 1, "cl_Sim", false);
    ASSERT_NE(sim, nullptr);
    ASSERT_TRUE(sim->SetMoveArea(room, false));
    sim->SetAssignedArea(room);
    sims.push_back(sim);
  }
  auto* asRoom = DynamicCast<cl_Room>(static_cast<cl_Root*>(room.Get()));
  ASSERT_NE(asRoom, nullptr);
  // The room's children: its sims, and the node of those assigned to it (no sim).
  ASSERT_EQ(asRoom->GetSimCnt(), static_cast<int>(sims.size()) + 1);
  ASSERT_EQ(static_cast<cl_OrvelObject*>(sims[0]->GetBuilding()), building.Get());
  cl_AvoidanceCtrl::CollectNeighbours(1, sims[0], m_spWorld);
  ASSERT_EQ(cl_AvoidanceCtrl::GetNeighbourCnt(), 8);
  int const expected[] = {0, 1, 3, 4, 5, 6, 7, 8};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(cl_AvoidanceCtrl::GetNeighbour(i), sims[static_cast<size_t>(expected[i])]) << i;
  // Indoors the tangent reach is 120.
  EXPECT_TRUE(sims[0]->GetAvoidCtrl()->IsIndoor());
}

// A step below 0.001 returns 2 at once: no gathering, no draw, nothing counted.
TEST_F(AvoidanceTest, ATinyStepIsNotProcessed) {
  cl_AvoidProbe* owner = Probe(1000.0f, 1000.0f);
  Probe(1010.0f, 1000.0f);
  cl_AvoidanceCtrl* avoidance = owner->GetAvoidCtrl();
  ASSERT_NE(avoidance, nullptr);
  cl_AvoidanceCtrl::ClearNeighbours();
  synclogtest::Start();
  t_Vec proposed(1000.0005f, 1000.0f);
  EXPECT_EQ(avoidance->ProcessAvoidance(proposed, {1000.0f, 1000.0f}, 0.1f), 2);
  EXPECT_EQ(proposed, t_Vec(1000.0005f, 1000.0f));
  EXPECT_EQ(cl_AvoidanceCtrl::GetNeighbourCnt(), 0);
  EXPECT_EQ(avoidance->GetTravelledDistance(), -1.0f);
  EXPECT_TRUE(LogEmpty());
}

// ---- blocked final targets ----

struct st_Blocked {
  cl_AvoidProbe* occupier = nullptr;
  cl_MovementCtrl* ctrl = nullptr;
  cl_AvoidanceCtrl* avoidance = nullptr;
  cl_Vector3 target;
};

// In mode 0 a sim sends the idle occupier of its final target strolling (100, 1.5 s) and walks on
// unsteered; in mode 1 it is pushed clear and the move ends (3, or 6 when following).
TEST_F(AvoidanceTest, AnOccupiedFinalTarget) {
  cl_Vector3 const start = At(kMap, 100, 100);
  cl_Vector3 const target = At(kMap, 130, 100);
  // Mode 0: the owner must be a sim to send others away; it walks by the test's pattern.
  int const pattern = cl_SimMoveBehavior::s_iOutdoorPatternID;
  cl_SimMoveBehavior::s_iOutdoorPatternID = kPattern;
  struct st_Restore {
    int m_Pattern;
    ~st_Restore() { cl_SimMoveBehavior::s_iOutdoorPatternID = m_Pattern; }
  } const restore{pattern};
  cl_Sim* sim = Probe<cl_Sim>(start.x, start.z, 1, "cl_Sim");
  ASSERT_NE(sim, nullptr);
  cl_AvoidProbe* occupier = Probe(target.x + 10.0f, target.z);
  occupier->SetState(STATE_IDLE, true);
  cl_AvoidProbe* busy = Probe(target.x - 10.0f, target.z);  // neither idle nor working: stays
  busy->SetState(STATE_IDLE, false);
  cl_MovementCtrl* ctrl = sim->GetMoveCtrl();
  Target(sim, target, nullptr);
  ASSERT_TRUE(ctrl->IsInEndTargetArea()) << ctrl->GetTargetArea() << " " << ctrl->GetCurrentArea();
  ASSERT_EQ(ctrl->GetCurrentTarget().x, target.x);
  cl_AvoidanceCtrl* avoidance = sim->GetAvoidCtrl();
  ASSERT_EQ(avoidance->GetMode(), cl_AvoidanceCtrl::EN_AVOIDMODE_NORMAL);
  t_Vec proposed(target.x - 20.0f, target.z);
  t_Vec const before = proposed;
  EXPECT_EQ(avoidance->ProcessAvoidance(proposed, {target.x - 24.0f, target.z}, 0.1f), 2);
  EXPECT_EQ(proposed, before);
  EXPECT_EQ(avoidance->GetState(), cl_AvoidanceCtrl::EN_AVOIDSTATE_OFF);
  EXPECT_EQ(avoidance->GetStateTimeout(), -1.0f);
  ASSERT_EQ(occupier->m_Strolls.size(), 1u);
  EXPECT_EQ(occupier->m_Strolls[0], std::make_pair(100.0f, 1.5f));
  EXPECT_TRUE(busy->m_Strolls.empty());
  // Off stays off until the next target.
  proposed = {target.x - 16.0f, target.z};
  EXPECT_EQ(avoidance->ProcessAvoidance(proposed, {target.x - 20.0f, target.z}, 0.1f), 2);
  EXPECT_EQ(avoidance->GetState(), cl_AvoidanceCtrl::EN_AVOIDSTATE_OFF);

  // Mode 1: a probe (no sim) pushed clear; the state stays 0.
  struct st_Case {
    bool m_bFollow;
    int m_Status;
  } const cases[] = {{false, 3}, {true, 6}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_bFollow);
    cl_AvoidProbe* mover = Probe(start.x, start.z + 50.0f);
    cl_Vector3 const goal = At(kMap, 130, 160);
    cl_AvoidProbe* blocker = Probe(goal.x, goal.z);
    blocker->SetState(STATE_IDLE, true);
    cl_MovementCtrl* theirs = mover->GetMoveCtrl();
    Target(mover, goal, c.m_bFollow ? blocker : nullptr);
    cl_AvoidanceCtrl* own = mover->GetAvoidCtrl();
    own->SetMode(cl_AvoidanceCtrl::EN_AVOIDMODE_REPULSION);
    // The follower heads for the followed object's spot; the end target is the same.
    ASSERT_EQ(theirs->GetCurrentTarget().x, theirs->GetEndTarget().x);
    t_Vec step(goal.x - 5.0f, goal.z + 1.0f);
    EXPECT_EQ(own->ProcessAvoidance(step, {goal.x - 9.0f, goal.z + 1.0f}, 0.1f), c.m_Status);
    EXPECT_EQ(own->GetState(), cl_AvoidanceCtrl::EN_AVOIDSTATE_NORMAL);
    // Pushed to 0.75 × (37.5 + 37.5) + 5 from the blocker.
    EXPECT_NEAR(Distance(step, Ground(blocker->GetPosition())), 0.75f * 75.0f + 5.0f, 1e-3f);
    EXPECT_TRUE(blocker->m_Strolls.empty());
    blocker->SetPosition(cl_Vector3(0.0f, 0.0f, 0.0f));
    mover->SetPosition(cl_Vector3(10.0f, 0.0f, 3000.0f));
  }
}

// ---- no progress ----

// A mover that keeps proposing steps without getting anywhere passes through the others for up
// to 5 s; it leaves early once past 1.0 s when it overlaps nobody (1.2 × the radius sum). The
// elapsed time is kept across states: a second no-progress ends at the next update.
TEST_F(AvoidanceTest, NoProgressLetsAPersonPassThrough) {
  struct st_Case {
    float m_NeighbourOffset;  // from the spot the mover is stuck on
    float m_LeftAfter;        // state 3 ends at the first update past this elapsed time
  } const cases[] = {{1000.0f, 1.0f}, {80.0f, 5.0f}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_NeighbourOffset);
    float const z = 500.0f + 400.0f * static_cast<float>(&c - cases);
    cl_AvoidProbe* owner = Owner(2000.0f, z);
    cl_AvoidProbe* other = Probe(2000.0f, z + c.m_NeighbourOffset);
    ASSERT_TRUE(owner && other);
    cl_AvoidanceCtrl* avoidance = owner->GetAvoidCtrl();
    avoidance->Reset();
    // Steps of 10 proposed from the same spot: after the first window of 100 (measured from
    // the stale checkpoint) the second finds no progress.
    t_Vec const here(2000.0f, z);
    int updates = 0;
    while (avoidance->GetState() == cl_AvoidanceCtrl::EN_AVOIDSTATE_NORMAL && updates < 40) {
      t_Vec proposed(2010.0f, z);
      avoidance->ProcessAvoidance(proposed, here, 0.1f);
      ++updates;
    }
    ASSERT_EQ(avoidance->GetState(), cl_AvoidanceCtrl::EN_AVOIDSTATE_ESCAPE);
    EXPECT_EQ(updates, 22);
    EXPECT_EQ(avoidance->GetStateTimeout(), 5.0f);
    EXPECT_EQ(avoidance->GetTravelledDistance(), -1.0f);
    // Passing through: the proposed step is never changed.
    float elapsed = 0.0f;
    while (avoidance->GetState() == cl_AvoidanceCtrl::EN_AVOIDSTATE_ESCAPE && elapsed < 10.0f) {
      t_Vec proposed(2010.0f, z);
      avoidance->ProcessAvoidance(proposed, here, 0.1f);
      EXPECT_EQ(proposed, t_Vec(2010.0f, z));
      elapsed = avoidance->GetElapsedTime();
    }
    EXPECT_GE(elapsed, c.m_LeftAfter - 1e-3f);
    EXPECT_LT(elapsed, c.m_LeftAfter + 0.1f);
    EXPECT_EQ(avoidance->GetState(), cl_AvoidanceCtrl::EN_AVOIDSTATE_NORMAL);
    if (c.m_LeftAfter < 5.0f) continue;
    // Stuck again without a new target: state 3 is entered and left at the next update.
    int again = 0;
    while (avoidance->GetState() == cl_AvoidanceCtrl::EN_AVOIDSTATE_NORMAL && again < 40) {
      t_Vec proposed(2010.0f, z);
      avoidance->ProcessAvoidance(proposed, here, 0.1f);
      ++again;
    }
    ASSERT_EQ(avoidance->GetState(), cl_AvoidanceCtrl::EN_AVOIDSTATE_ESCAPE);
    t_Vec proposed(2010.0f, z);
    avoidance->ProcessAvoidance(proposed, here, 0.1f);
    EXPECT_NE(avoidance->GetState(), cl_AvoidanceCtrl::EN_AVOIDSTATE_ESCAPE);
    // Reset clears the elapsed time and brings back the full size.
    avoidance->Reset();
    EXPECT_EQ(avoidance->GetElapsedTime(), 0.0f);
    EXPECT_EQ(avoidance->GetSizeScale(), 1.0f);
  }
}

// ---- repulsion and separation ----

// Two on one spot: the separation nudges at random (at most 9 draws of each pair per entry and
// pass, logged at line 950) and then pushes; mode 0, no owner: false and nothing moves.
TEST_F(AvoidanceTest, SeparationNudgesAndPushes) {
  cl_AvoidProbe* owner = Probe(3000.0f, 3000.0f);
  cl_AvoidProbe* twin = Probe(3000.0f, 3000.0f);
  ASSERT_TRUE(owner && twin);
  cl_AvoidanceCtrl* avoidance = owner->GetAvoidCtrl();
  cl_Vector3 position = owner->GetPosition();
  avoidance->SetMode(cl_AvoidanceCtrl::EN_AVOIDMODE_NORMAL);
  EXPECT_FALSE(avoidance->SeparateMe(position));
  EXPECT_EQ(position, owner->GetPosition());
  cl_SmartPointer<cl_AvoidanceCtrl> orphan = new cl_AvoidanceCtrl();
  orphan->SetMode(cl_AvoidanceCtrl::EN_AVOIDMODE_REPULSION);
  EXPECT_FALSE(orphan->SeparateMe(position));

  avoidance->SetMode(cl_AvoidanceCtrl::EN_AVOIDMODE_REPULSION);
  synclogtest::Start();
  position.y = 7.0f;
  EXPECT_TRUE(avoidance->SeparateMe(position));
  int const nudges = DrawsAt(950);
  EXPECT_GE(nudges, 2);
  EXPECT_LE(nudges, 18);
  EXPECT_EQ(nudges % 2, 0);
  EXPECT_EQ(position.y, 7.0f);
  EXPECT_GE(Distance(Ground(position), Ground(twin->GetPosition())), 0.75f * 75.0f);
  // A clear spot is left as it is.
  cl_Vector3 clear(3000.0f, 0.0f, 3500.0f);
  owner->SetPosition(clear);
  EXPECT_TRUE(avoidance->SeparateMe(clear));
  EXPECT_EQ(clear, cl_Vector3(3000.0f, 0.0f, 3500.0f));
}

// ---- steering ----

// Over random layouts the steered step keeps the length of the proposed one.
TEST_F(AvoidanceTest, SteeringKeepsTheStepLength) {
  std::mt19937 layouts(20261215u);
  std::uniform_real_distribution<float> offset(-150.0f, 150.0f), stride(0.5f, 25.0f),
      turn(0.0f, 6.2831853f);
  std::uniform_int_distribution<int> count(0, 7);
  cl_AvoidProbe* owner = Probe(300.0f, 300.0f);
  std::vector<cl_AvoidProbe*> others;
  for (int i = 0; i < 7; ++i) others.push_back(Probe(0.0f, 100.0f * static_cast<float>(i)));
  cl_AvoidanceCtrl* avoidance = owner->GetAvoidCtrl();
  int steered = 0;
  for (int layout = 0; layout < 300; ++layout) {
    int const n = count(layouts);
    for (int i = 0; i < 7; ++i) {
      others[static_cast<size_t>(i)]->m_fAvoidRadius = 20.0f + stride(layouts) * 2.0f;
      float const x = i < n ? 300.0f + offset(layouts) : 5000.0f;
      float const z = i < n ? 300.0f + offset(layouts) : 5000.0f + 100.0f * static_cast<float>(i);
      others[static_cast<size_t>(i)]->SetPosition(cl_Vector3(x, 0.0f, z));
    }
    avoidance->Reset();
    float const length = stride(layouts), angle = turn(layouts);
    t_Vec const current(300.0f, 300.0f);
    t_Vec proposed(current.x + length * std::cos(angle), current.y + length * std::sin(angle));
    t_Vec const asked = proposed;
    EXPECT_EQ(avoidance->ProcessAvoidance(proposed, current, 0.1f), 2);
    // Exact but for the rounding of coordinates near 300 (a float step of 3e-5).
    EXPECT_NEAR(Distance(proposed, current), length, 1e-4f) << layout;
    steered += proposed != asked ? 1 : 0;
  }
  // The layouts steer most steps (the owner's own entry alone turns none).
  EXPECT_GT(steered, 100);
}

// The size scale falls by 0.1 per update with an overlap, down to 0.1, and grows back by 0.1 to
// 1.0 without one.
TEST_F(AvoidanceTest, TheSizeScaleShrinksAndGrows) {
  cl_AvoidProbe* owner = Owner(7000.0f, 7000.0f);
  cl_AvoidProbe* other = Probe(7030.0f, 7000.0f);
  cl_AvoidanceCtrl* avoidance = owner->GetAvoidCtrl();
  float const expected[] = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.1f};
  for (float scale : expected) {
    t_Vec proposed(7004.0f, 7000.0f);
    avoidance->ProcessAvoidance(proposed, {7000.0f, 7000.0f}, 0.1f);
    EXPECT_NEAR(avoidance->GetSizeScale(), scale, 1e-5f);
    EXPECT_NEAR(avoidance->GetCurrentSize(), 37.5f * scale, 1e-4f);
  }
  other->SetPosition(cl_Vector3(9000.0f, 0.0f, 9000.0f));
  float grown = 0.1f;
  for (int i = 0; i < 11; ++i) {
    t_Vec proposed(7004.0f, 7000.0f);
    avoidance->ProcessAvoidance(proposed, {7000.0f, 7000.0f}, 0.1f);
    grown = std::min(grown + 0.1f, 1.0f);
    EXPECT_NEAR(avoidance->GetSizeScale(), grown, 1e-5f);
  }
  EXPECT_EQ(avoidance->GetSizeScale(), 1.0f);
}

// A step with nobody gathered comes out bit for bit as one whose table holds only the owner too
// far off its own step to overlap it (the rule's draws and tests, no hit, no tangent): the same
// point, the same size scale, after shrinks of the scale by steps onto the owner's own entry.
TEST_F(AvoidanceTest, NobodyGatheredStepsAsTheOwnerAloneFarOffItsStep) {
  std::mt19937 draws(103);
  std::uniform_real_distribution<float> length(76.0f, 399.0f), angle(-3.14f, 3.14f);
  // Near the origin, where the step's renormalisation shows in the float's last bits.
  t_Vec const current(13.7f, 17.3f);
  float away = 20000.0f;
  int renormalised = 0;
  for (int shrink : {0, 3, 12}) {
    for (int step = 0; step < 24; ++step) {
      float const l = length(draws), a = angle(draws);
      SCOPED_TRACE(testing::Message() << l << " at " << a << " after " << shrink);
      t_Vec const asked(current.x + l * std::cos(a), current.y + l * std::sin(a));
      t_Vec results[2];
      float scales[2] = {};
      int gathered[2] = {};
      for (int kind : {1, 0}) {
        // A fresh owner each run: the same history from its first step on.
        cl_AvoidProbe* owner = Probe(current.x, current.y, 1);
        cl_AvoidanceCtrl* avoidance = owner->GetAvoidCtrl();
        for (int i = 0; i < shrink; ++i) {
          t_Vec onItself(current.x + 4.0f, current.y);
          avoidance->ProcessAvoidance(onItself, current, 0.1f);
        }
        owner->SetTypeFlags(kind);
        t_Vec proposed = asked;
        EXPECT_EQ(avoidance->ProcessAvoidance(proposed, current, 0.1f), 2);
        results[kind] = proposed;
        scales[kind] = avoidance->GetSizeScale();
        gathered[kind] = cl_AvoidanceCtrl::GetNeighbourCnt();
        owner->SetPosition(cl_Vector3(away, 0.0f, away));
        away += 1000.0f;
      }
      EXPECT_EQ(gathered[1], 1);
      EXPECT_EQ(gathered[0], 0);
      EXPECT_EQ(results[0].x, results[1].x);
      EXPECT_EQ(results[0].y, results[1].y);
      EXPECT_EQ(scales[0], scales[1]);
      renormalised += results[1] != asked ? 1 : 0;
    }
  }
  // Some steps come out of the rule's renormalisation a bit off what was asked.
  EXPECT_GT(renormalised, 0);
}

// The tangent rule with nobody overlapping the step: obstacles ahead turn the step away from
// their side, those behind or containing the start are ignored, of two the nearer tangent wins,
// and the forward reach is 300 outdoors, 120 indoors.
TEST_F(AvoidanceTest, TangentLayouts) {
  struct st_Obstacle {
    float x, z;
  };
  struct st_Case {
    char const* m_Name;
    std::vector<st_Obstacle> m_Obstacles;  // relative to the owner, which heads along +x
    bool m_bIndoor;
    int m_Turn;  // sign of the step's z afterwards: 1 left, -1 right, 0 unchanged
  } const cases[] = {
      {"ahead, a little left", {{150.0f, 10.0f}}, false, -1},
      {"ahead, a little right", {{150.0f, -10.0f}}, false, 1},
      {"behind", {{-150.0f, 0.0f}}, false, 0},
      {"start inside the circle", {{90.0f, 0.0f}}, false, 0},
      {"beside, beyond the indoor reach", {{30.0f, 95.0f}}, true, 0},
      {"beside, within the outdoor reach", {{30.0f, 95.0f}}, false, -1},
      {"nearer on the right wins", {{250.0f, 30.0f}, {140.0f, -30.0f}}, false, 1},
  };
  float z = 100.0f;
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Name);
    z += 2000.0f;
    // Off the terrain counts as indoors.
    cl_AvoidProbe* owner = Probe(1000.0f, z, 0, "cl_AvoidProbe", !c.m_bIndoor);
    ASSERT_EQ(owner->GetAvoidCtrl()->IsIndoor(), c.m_bIndoor);
    for (st_Obstacle const& o : c.m_Obstacles) Probe(1000.0f + o.x, z + o.z);
    cl_AvoidanceCtrl* avoidance = owner->GetAvoidCtrl();
    t_Vec proposed(1005.0f, z);
    avoidance->ProcessAvoidance(proposed, {1000.0f, z}, 0.1f);
    float const side = proposed.y - z;
    if (c.m_Turn == 0)
      EXPECT_NEAR(side, 0.0f, 1e-3f);
    else
      EXPECT_GT(side * static_cast<float>(c.m_Turn), 0.1f);
    EXPECT_NEAR(Distance(proposed, {1000.0f, z}), 5.0f, 1e-4f);
  }
  // Nobody in the table: the step goes on exactly as proposed.
  z += 2000.0f;
  cl_AvoidProbe* alone = Owner(1000.0f, z);
  t_Vec proposed(1005.0f, z);
  alone->GetAvoidCtrl()->ProcessAvoidance(proposed, {1000.0f, z}, 0.1f);
  EXPECT_EQ(cl_AvoidanceCtrl::GetNeighbourCnt(), 0);
  EXPECT_EQ(proposed, t_Vec(1005.0f, z));
}

// Steering round an overlap drops the path's next waypoints within twice the radius sum of the
// point steered to, never the last one.
TEST_F(AvoidanceTest, SteeringDropsTheWaypointsWithinItsReachButNeverTheLast) {
  // Walls the path has to wind round: a comb of teeth from alternate sides.
  playcore::cl_PathTerrainTypeMap* map = m_pFinder->GetMap(kMap);
  ASSERT_NE(map, nullptr);
  for (int x = 60; x <= 300; x += 60)
    for (int y = 0; y < 160; ++y) map->SetTerrainType(x, (x / 60) % 2 ? y : 399 - y, 12);
  struct st_Case {
    char const* m_Name;
    float m_Radius;  // of the obstacle on the step
    bool m_bAllButLast;
  } const cases[] = {{"a person", 37.5f, false}, {"a huge one", 5000.0f, true}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Name);
    cl_Vector3 const start = At(kMap, 20, 200);
    cl_AvoidProbe* mover = Probe(start.x, start.z);
    cl_MovementCtrl* ctrl = mover->GetMoveCtrl();
    Target(mover, At(kMap, 380, 200), nullptr);
    for (int i = 0; i < 100; ++i) m_pFinder->Update();
    cl_Vector3 position = mover->GetPosition(), rotation = mover->GetRotation();
    cl_OrvelWorld::s_bCollisionAvoidance = false;
    ctrl->ProcessUpdate(0.1f, position, rotation);
    cl_OrvelWorld::s_bCollisionAvoidance = true;
    playcore::cl_PathSession* session = ctrl->GetCurrentPathSession();
    ASSERT_NE(session, nullptr);
    int const before = session->GetRemainingPathElementCnt();
    ASSERT_GT(before, 3);
    cl_AvoidProbe* obstacle = Probe(start.x + 30.0f, start.z + 10.0f);
    obstacle->m_fAvoidRadius = c.m_Radius;
    t_Vec proposed(start.x + 4.0f, start.z);
    mover->GetAvoidCtrl()->ProcessAvoidance(proposed, {start.x, start.z}, 0.1f);
    int const after = session->GetRemainingPathElementCnt();
    if (c.m_bAllButLast) {
      EXPECT_EQ(after, 1);
    } else {
      // Two overlaps of people (the mover's own entry and the obstacle): a reach of 2 × 75.
      EXPECT_LT(after, before);
      EXPECT_GT(after, 1);
      playcore::en_PathProcessingState state = playcore::EN_PATHSTATE_IDLE;
      int area = kMap;
      cl_Vector3 next;
      session->GetNextPathElement(state, area, next, true);
      EXPECT_GT(Distance(Ground(next), {start.x, start.z}), 150.0f - 10.0f);
    }
    obstacle->SetPosition(cl_Vector3(9000.0f, 0.0f, 9000.0f));
    mover->SetPosition(cl_Vector3(9000.0f, 0.0f, 8000.0f));
  }
}

// ---- carts ----

// Carts as the game makes them: their type gives their radius, which is their avoidance radius.
// Next to a standing cart a person is separated by the sum of both radii, as a cart is from a
// person; a final spot counts as taken within that sum of the cart.
TEST_F(AvoidanceTest, ACartCountsWithTheRadiusOfItsType) {
  struct st_Case {
    char const* m_Name;
    en_CartType m_Type;
    float m_Radius;
  } const cases[] = {{"hand cart", EN_CT_SMALL, 150.0f}, {"ox wagon", EN_CT_OX, 200.0f}};
  float z = 500.0f;
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Name);
    z += 1500.0f;
    cl_Cart* cart = RealCart(c.m_Type, 1000.0f, z);
    ASSERT_NE(cart, nullptr);
    EXPECT_EQ(cart->GetAvoidCtrl()->GetMaxSize(), c.m_Radius);
    float const sum = c.m_Radius + 37.5f;
    // A person beside the standing cart, and the cart beside a standing person: each is pushed
    // to 0.75 × the sum + 5.
    cl_AvoidProbe* person = Probe(1000.0f + 40.0f, z);
    cl_AvoidanceCtrl* avoidance = person->GetAvoidCtrl();
    avoidance->SetMode(cl_AvoidanceCtrl::EN_AVOIDMODE_REPULSION);
    cl_Vector3 spot = person->GetPosition();
    EXPECT_TRUE(avoidance->SeparateMe(spot));
    EXPECT_NEAR(Distance(Ground(spot), Ground(cart->GetPosition())), 0.75f * sum + 5.0f, 1e-3f);
    cl_AvoidanceCtrl* own = cart->GetAvoidCtrl();
    own->SetMode(cl_AvoidanceCtrl::EN_AVOIDMODE_REPULSION);
    cl_Vector3 parked = cart->GetPosition();
    EXPECT_TRUE(own->SeparateMe(parked));
    EXPECT_NEAR(Distance(Ground(parked), Ground(person->GetPosition())), 0.75f * sum + 5.0f, 1e-3f);
    person->SetPosition(cl_Vector3(1000.0f, 0.0f, z - 700.0f));
  }
  // A person heading for a spot beside a cart parked on the map: taken within the sum of both
  // radii, free beyond it.
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Name);
    float const row = c.m_Type == EN_CT_SMALL ? 100.0f : 300.0f;
    cl_Cart* cart = RealCart(c.m_Type, 390.0f, row);
    ASSERT_NE(cart, nullptr);
    float const sum = c.m_Radius + 37.5f;
    for (float offset : {sum - 5.0f, sum + 5.0f}) {
      SCOPED_TRACE(offset);
      cl_Vector3 const goal(390.0f - offset, 0.0f, row);
      cl_AvoidProbe* walker = Probe(goal.x, row + 50.0f);
      Target(walker, goal, nullptr);
      cl_AvoidanceCtrl* steer = walker->GetAvoidCtrl();
      t_Vec step(goal.x, row + 40.0f);
      steer->ProcessAvoidance(step, {goal.x, row + 45.0f}, 0.1f);
      EXPECT_EQ(steer->GetState(), offset < sum ? cl_AvoidanceCtrl::EN_AVOIDSTATE_OFF
                                                : cl_AvoidanceCtrl::EN_AVOIDSTATE_NORMAL);
      walker->SetPosition(cl_Vector3(9000.0f, 0.0f, row));
    }
  }
}

// A cart that keeps driving without getting anywhere stops steering for 10 s: stuck within 50 of
// its checkpoint over 100 proposed, or within 200 over 400. A person crawling as slowly as the
// second cart is never judged stuck. The first window of each is measured from the stale
// checkpoint.
TEST_F(AvoidanceTest, AStuckCartWaitsUnsteeredForTenSeconds) {
  struct st_Case {
    char const* m_Name;
    bool m_bCart;
    float m_Progress;  // share of each proposed step of 10 the mover makes
    int m_StuckAfter;  // updates until avoidance is off; 0: never within 200
  } const cases[] = {{"stuck cart", true, 0.0f, 52},
                     {"crawling cart", true, 0.48f, 82},
                     {"crawling person", false, 0.48f, 0}};
  float z = 300.0f;
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Name);
    z += 1000.0f;
    cl_MovingSimObject* mover =
        c.m_bCart ? static_cast<cl_MovingSimObject*>(RealCart(EN_CT_MIDDLE, 2000.0f, z))
                  : static_cast<cl_MovingSimObject*>(Probe(2000.0f, z));
    ASSERT_NE(mover, nullptr);
    cl_AvoidanceCtrl* avoidance = mover->GetAvoidCtrl();
    avoidance->Reset();
    t_Vec here(2000.0f, z);
    int updates = 0;
    while (avoidance->GetState() == cl_AvoidanceCtrl::EN_AVOIDSTATE_NORMAL && updates < 200) {
      t_Vec proposed(here.x + 10.0f, z);
      avoidance->ProcessAvoidance(proposed, here, 0.1f);
      here.x += 10.0f * c.m_Progress;
      mover->SetPosition(cl_Vector3(here.x, 0.0f, z));
      ++updates;
    }
    if (c.m_StuckAfter == 0) {
      EXPECT_EQ(avoidance->GetState(), cl_AvoidanceCtrl::EN_AVOIDSTATE_NORMAL);
      continue;
    }
    EXPECT_EQ(updates, c.m_StuckAfter);
    ASSERT_EQ(avoidance->GetState(), cl_AvoidanceCtrl::EN_AVOIDSTATE_OFF);
    EXPECT_EQ(avoidance->GetStateTimeout(), 10.0f);
    // Unsteered, whoever is in the way, until 10 s of elapsed time have passed.
    Probe(here.x + 60.0f, z + 5.0f);
    int off = 0;
    while (avoidance->GetState() == cl_AvoidanceCtrl::EN_AVOIDSTATE_OFF && off < 200) {
      t_Vec proposed(here.x + 10.0f, z);
      avoidance->ProcessAvoidance(proposed, here, 0.1f);
      if (avoidance->GetState() == cl_AvoidanceCtrl::EN_AVOIDSTATE_OFF) {
        EXPECT_EQ(proposed, t_Vec(here.x + 10.0f, z));
      }
      ++off;
    }
    EXPECT_EQ(off, 100);
    EXPECT_EQ(avoidance->GetState(), cl_AvoidanceCtrl::EN_AVOIDSTATE_NORMAL);
  }
}

// A cart's driver sits in it: neither the cart nor anybody near it meets the driver as a neighbour
// of its own, nor a driver whose cart is being attacked. Once off the cart it is met again.
TEST_F(AvoidanceTest, ADriverOnItsCartIsNoNeighbour) {
  cl_Cart* cart = RealCart(EN_CT_MIDDLE, 1000.0f, 9000.0f);
  cl_Sim* driver = Probe<cl_Sim>(1000.0f, 9000.0f, 1, "cl_Sim");
  cl_AvoidProbe* walker = Probe(1100.0f, 9000.0f);
  ASSERT_TRUE(cart && driver && walker);
  auto met = [&](cl_MovingSimObject* owner) {
    cl_AvoidanceCtrl::CollectNeighbours(400, owner, m_spWorld);
    std::vector<cl_MovingSimObject*> found;
    for (int i = 0; i < cl_AvoidanceCtrl::GetNeighbourCnt(); ++i)
      found.push_back(cl_AvoidanceCtrl::GetNeighbour(i));
    return std::find(found.begin(), found.end(), driver) != found.end();
  };
  EXPECT_TRUE(met(cart));
  ASSERT_NE(cart->EnterAssignedArea(driver), nullptr);
  ASSERT_TRUE(driver->IsInVehicle());
  EXPECT_FALSE(met(cart));
  EXPECT_FALSE(met(walker));
  ASSERT_TRUE(cart->LeaveAssignedArea(driver));
  EXPECT_TRUE(met(walker));
  driver->SetState(STATE_DRIVERATTACKED, true);
  driver->SetPosition(driver->GetPosition());
  EXPECT_FALSE(met(walker));
}

// Who gives way on the tangent rule: a cart drives on past people ahead of it (they step aside)
// but steers round a cart; a person steers round a cart. The owners here are ones the gathering
// did not find (more than 8 of their kind nearer), so that their own entry does not overlap the
// step and the tangent rule runs.
TEST_F(AvoidanceTest, ACartSteersRoundCartsOnlyAndPeopleRoundCarts) {
  struct st_Case {
    char const* m_Name;
    bool m_bCartOwner;
    bool m_bCartAhead;
    bool m_bTurns;
  } const cases[] = {{"cart, person ahead", true, false, false},
                     {"cart, cart ahead", true, true, true},
                     {"person, cart ahead", false, true, true},
                     {"person, person ahead", false, false, true}};
  float z = 200.0f;
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Name);
    z += 1500.0f;
    cl_MovingSimObject* owner =
        c.m_bCartOwner ? static_cast<cl_MovingSimObject*>(RealCart(EN_CT_SMALL, 4000.0f, z))
                       : static_cast<cl_MovingSimObject*>(Owner(4000.0f, z));
    ASSERT_NE(owner, nullptr);
    owner->SetTypeFlags(0);
    // Ahead, 20 to the left: beyond every overlap and start circle (a cart's is 1.3 × 300),
    // inside the forward reach and the gathering's 400.
    cl_MovingSimObject* ahead =
        c.m_bCartAhead
            ? static_cast<cl_MovingSimObject*>(RealCart(EN_CT_SMALL, 4395.0f, z + 20.0f))
            : static_cast<cl_MovingSimObject*>(Probe<cl_Sim>(4250.0f, z + 20.0f, 1, "cl_Sim"));
    ASSERT_NE(ahead, nullptr);
    cl_AvoidanceCtrl* avoidance = owner->GetAvoidCtrl();
    avoidance->Reset();
    t_Vec proposed(4005.0f, z);
    avoidance->ProcessAvoidance(proposed, {4000.0f, z}, 0.1f);
    ASSERT_EQ(avoidance->GetSizeScale(), 1.0f) << "an overlap, not the tangent rule, steered";
    if (c.m_bTurns)
      EXPECT_LT(proposed.y - z, -0.1f);
    else
      EXPECT_EQ(proposed, t_Vec(4005.0f, z));
    EXPECT_NEAR(Distance(proposed, {4000.0f, z}), 5.0f, 1e-4f);
  }
}

// ---- ships ----

// Resting ships drift apart by at most 8 a update; moving, fighting, repairing or building ships
// stay; a ship that drifted where ships cannot rest searches a free spot and sails there at 200/s.
TEST_F(AvoidanceTest, ShipSeparation) {
  // Map 4 is the ships' profile: water (type 6) with a strip of land in its middle.
  playcore::cl_PathTerrainTypeInfo* water = AddPathMap(4, Open(1000, 400));
  ASSERT_NE(water, nullptr);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 1000; ++x)
      water->GetMap()->SetTerrainType(x, y, x >= 150 && x < 160 ? 1 : 6);
  cl_Vector3 const onWater = At(4, 100, 100);
  struct st_Case {
    char const* m_Name;
    uint64_t m_State;
    float m_Move;
    bool m_bDrifts;
  } const cases[] = {{"resting", 0, 0.0f, true},
                     {"moving", 0, 3.0f, false},
                     {"fighting", STATE_FIGHTING, 0.0f, false},
                     {"repairing", STATE_REPAIRING, 0.0f, false},
                     {"building", STATE_BUILDING, 0.0f, false}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Name);
    cl_AvoidProbe* ship = Probe(onWater.x, onWater.z, 4);
    cl_AvoidProbe* other = Probe(onWater.x + 20.0f, onWater.z, 4);
    if (c.m_State) ship->SetState(c.m_State, true);
    cl_AvoidanceCtrl::ClearNeighbours();
    cl_AvoidanceCtrl::AppendNeighbour(ship);
    cl_AvoidanceCtrl::AppendNeighbour(other);
    t_Vec const current(onWater.x, onWater.z);
    t_Vec proposed(current.x + c.m_Move, current.y);
    t_Vec const asked = proposed;
    EXPECT_EQ(cl_AvoidanceCtrl::ProcessShipSeparation(m_spWorld, ship, proposed, current, 0.1f), 2);
    EXPECT_EQ(ship->GetAvoidCtrl()->GetState(), cl_AvoidanceCtrl::EN_AVOIDSTATE_SHIPREST);
    if (c.m_bDrifts) {
      // Away from the other ship (+x), by the whole drift inside 70 % of the reach.
      EXPECT_LT(proposed.x, asked.x);
      EXPECT_LE(Distance(proposed, asked), 8.0f + 1e-3f);
      EXPECT_GT(Distance(proposed, asked), 7.5f);
    } else {
      EXPECT_EQ(proposed, asked);
    }
    ship->SetPosition(cl_Vector3(-9000.0f, 0.0f, -9000.0f));
    other->SetPosition(cl_Vector3(-9000.0f, 0.0f, -8000.0f));
  }
  // Pushed onto the land strip: a free spot on water is searched (5000, type 2, clearance 100)
  // and sailed to at 200 units a second, from this update on.
  cl_Vector3 const nearLand = At(4, 158, 200);
  cl_AvoidProbe* ship = Probe(nearLand.x, nearLand.z, 4);
  cl_AvoidanceCtrl::ClearNeighbours();
  cl_AvoidanceCtrl::AppendNeighbour(ship);
  t_Vec position(nearLand.x, nearLand.z);
  t_Vec proposed = position;
  cl_AvoidanceCtrl::ProcessShipSeparation(m_spWorld, ship, proposed, position, 0.1f);
  cl_AvoidanceCtrl* avoidance = ship->GetAvoidCtrl();
  ASSERT_EQ(avoidance->GetState(), cl_AvoidanceCtrl::EN_AVOIDSTATE_ESCAPE);
  EXPECT_NEAR(Distance(proposed, position), 20.0f, 1e-3f);
  int updates = 1;
  while (avoidance->GetState() == cl_AvoidanceCtrl::EN_AVOIDSTATE_ESCAPE && updates < 100) {
    position = proposed;
    ship->SetPosition(cl_Vector3(position.x, 0.0f, position.y));
    cl_AvoidanceCtrl::ProcessShipSeparation(m_spWorld, ship, proposed, position, 0.1f);
    EXPECT_LE(Distance(proposed, position), 20.0f + 1e-3f);
    ++updates;
  }
  EXPECT_EQ(avoidance->GetState(), cl_AvoidanceCtrl::EN_AVOIDSTATE_SHIPREST);
  EXPECT_EQ(water->GetPositionType(cl_Vector3(proposed.x, 0.0f, proposed.y)),
            playcore::EN_POSTYPE_WATER);
  EXPECT_LT(updates, 100);
}

// ---- the record ----

TEST_F(AvoidanceTest, TheRecordRoundTripsByteForByte) {
  cl_SmartPointer<cl_AvoidanceCtrl> avoidance = new cl_AvoidanceCtrl();
  avoidance->SetMode(cl_AvoidanceCtrl::EN_AVOIDMODE_REPULSION);
  // Stuck: two windows of 100 proposed, then passing through (elapsed 0.8 s).
  for (int i = 0; i < 60; ++i) {
    t_Vec proposed(104.0f, 100.0f);
    avoidance->ProcessAvoidance(proposed, {100.0f, 100.0f}, 0.1f);
  }
  ASSERT_EQ(avoidance->GetState(), cl_AvoidanceCtrl::EN_AVOIDSTATE_ESCAPE);
  recordtest::t_Bytes const bytes = recordtest::Savegame(*avoidance);
  cl_SmartPointer<cl_AvoidanceCtrl> loaded = recordtest::LoadedFrom<cl_AvoidanceCtrl>(bytes);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetState(), cl_AvoidanceCtrl::EN_AVOIDSTATE_ESCAPE);
  EXPECT_EQ(loaded->GetElapsedTime(), avoidance->GetElapsedTime());
  EXPECT_EQ(loaded->GetCheckpoint(), avoidance->GetCheckpoint());
  EXPECT_EQ(recordtest::Savegame(*loaded), bytes);
}

}  // namespace
}  // namespace movetest
