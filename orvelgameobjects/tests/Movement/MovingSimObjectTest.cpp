// The moving object: its life, wounds and impacts, loading distance, animation events, placement,
// locators, avoidance groups and its record.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ObjectWorldFixture.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Renderer3D.h"
#include "renderer/Renderer.h"
#include "renderer/Testing.h"
#include "RecordStream.h"
#include "WorldSavegame.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/AvoidanceCtrl.h"
#include "orvelgameobjects/AvoidanceGroup.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/Measure.h"
#include "playcore/Position.h"
#include "services/MemStream.h"
#include "services/SyncLogger.h"

namespace objtest {

// A moving object that records the sounds its animation events play.
class cl_MoverProbe : public cl_MovingSimObject {
  YARVO_DECLARE_CLASS()

 public:
  // This name is what Mover hands to Make and what EveryStepIsLogged expects in the log entry, so
  // a renamed probe needs the same change in both places.
  char const* NameOfClass() const override { return "cl_MoverProbe"; }
  char const* NameOfBaseClass() const override { return "cl_MovingSimObject"; }
  // Both sound calls append to one list, and the leading word tells which was used. std::to_string
  // prints six decimals, so a volume of 0.5 is kept as "0.500000" and the expected strings must
  // spell that out.
  void Say(char const* label, float volume) override {
    m_Played.push_back("say " + std::string(label) + " " + std::to_string(volume));
  }
  void SayVariation(char const* label, float volume) override {
    m_Played.push_back("variation " + std::string(label) + " " + std::to_string(volume));
  }
  void SetLoadingReach(float reach) { m_fReach = reach; }
  // The reach belongs to the single probe, which lets two movers in one test have different
  // loading distances; without SetLoadingReach it is 200.
  float GetLoadingDistance() const override { return m_fReach; }
  // Members the record carries that no setter reaches.
  void SetRecordValues() {
    // The fractions used here (0.125, 4.5) are exact in binary floating point, so a loaded copy
    // can be compared with EXPECT_EQ instead of a tolerance.
    m_iRenderArea = 7;
    m_fLastStepTime = 0.125f;
    m_ReservedVector = {1.0f, 2.0f, 3.0f};
    m_fReservedFloat = 4.5f;
    m_fReservedWeight = 2.0f;
  }
  yarvo::services::cl_Vector3 const& ReservedVector() const { return m_ReservedVector; }
  float ReservedWeight() const { return m_fReservedWeight; }

  // Entries stand in the order of the calls, so back() is the newest sound.
  std::vector<std::string> m_Played;
  float m_fReach = 200.0f;
};
YARVO_IMPLEMENT_CLASS(cl_MoverProbe, cl_MovingSimObject, 0)

// A building that says where movers stop at it.
class cl_StopBuilding : public cl_Building {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_StopBuilding"; }
  char const* NameOfBaseClass() const override { return "cl_Building"; }
  // The arguments are ignored: whichever mover asks gets (300, 0, 40), the place BeamMeUp is
  // expected to put it at.
  yarvo::services::cl_Vector3 GetMoveToVector(cl_MovingSimObject*, float, float) override {
    return {300.0f, 0.0f, 40.0f};
  }
};
YARVO_IMPLEMENT_CLASS(cl_StopBuilding, cl_Building, 0)

namespace {

using recordtest::t_Bytes;
namespace services = yarvo::services;

// The smallest tables the tests need. Impacts 283 and 350 are the speed and rotation factors, both
// 1.0 by default. Event 101 has three effects, two in context "0" and one in "church", so changing
// the context changes what plays; event 900 has one, in "0". Volumes are percentages: 80 reaches
// the probe as 0.8.
constexpr char kSql[] = R"(
CREATE TABLE Impacts (id INTEGER PRIMARY KEY, name TEXT, modtype INTEGER, timetype INTEGER,
  defaultvalue REAL, effecttype INTEGER);
INSERT INTO Impacts VALUES (283, 'MoveSpeed', 2, 1, 1.0, 0);
INSERT INTO Impacts VALUES (350, 'RotationSpeed', 2, 1, 1.0, 0);
CREATE TABLE State (id INTEGER PRIMARY KEY, name TEXT, script TEXT);
INSERT INTO State VALUES (0, 'idle', NULL);
INSERT INTO State VALUES (1, 'dead', NULL);
CREATE TABLE AnimationEffects (id INTEGER PRIMARY KEY, name TEXT, filename TEXT, behaviour INTEGER,
  eventid INTEGER, context TEXT, type INTEGER, volume INTEGER, bone TEXT, offset_x INTEGER,
  offset_y INTEGER, offset_z INTEGER);
INSERT INTO AnimationEffects VALUES (1, 'Step', 'Steps/Grass', 0, 900, '0', 1, 80, '', 0, 0, 0);
INSERT INTO AnimationEffects VALUES (2, 'Knock', 'Work/Knock', 0, 101, '0', 2, 50, '', 0, 0, 0);
INSERT INTO AnimationEffects VALUES (3, 'Dust', 'Spot', 0, 101, '0', 3, 0, '', 0, 20, 0);
INSERT INTO AnimationEffects VALUES (4, 'Bell', 'Work/Bell', 0, 101, 'church', 2, 100, '', 0, 0, 0);
)";

// Links that hold something: an unlinked object leaves its slot empty.
int HeldLinks(yarvo::kernel::cl_CoreNode const& node) {
  // GetLinkCnt counts slots, empty ones included, so the slots have to be walked to learn how many
  // objects are really held.
  int held = 0;
  for (int i = 0; i < node.GetLinkCnt(); ++i) held += node.GetLinkAt(i) ? 1 : 0;
  return held;
}

class MovingSimObjectTest : public ObjectWorldFixture {
 protected:
  // The terrain made here is the move area that Mover gives each probe, so it must exist before
  // the first call of Mover.
  void SetUp() override {
    Open(kSql);
    m_pTerrain = AddTerrain();
  }

  // A gtest ASSERT cannot be used in a function that returns a value, so a failed Make is recorded
  // by EXPECT and handed on as null; callers stop on it with an ASSERT of their own. The mover
  // comes back standing on the terrain, which counts as outdoors.
  cl_MoverProbe* Mover(services::cl_Vector3 const& position = {}) {
    auto* mover = Make<cl_MoverProbe>("cl_MoverProbe");
    EXPECT_NE(mover, nullptr);
    if (!mover) return nullptr;
    mover->SetMoveArea(m_pTerrain, true);
    mover->SetPosition(position);
    return mover;
  }

  yarvo::playcore::cl_SimObject* m_pTerrain = nullptr;
};

// A second Init keeps the controller and the value drawn by the first.
TEST_F(MovingSimObjectTest, ASecondInitChangesNothing) {
  cl_MoverProbe* mover = Mover();
  ASSERT_NE(mover, nullptr);
  cl_MovementCtrl* controller = mover->GetMoveCtrl();
  ASSERT_NE(controller, nullptr);
  int const fixed = mover->GetFixedRandomValue();
  // The draw lies from 0 to 16777214; the upper bound itself is excluded.
  EXPECT_GE(fixed, 0);
  EXPECT_LT(fixed, 16777215);
  EXPECT_TRUE(mover->Init(m_spWorld, nullptr));
  // Comparing the pointer, not the settings, shows that the controller object is the same one; an
  // equal random value shows that Init did not draw again.
  EXPECT_EQ(mover->GetMoveCtrl(), controller);
  EXPECT_EQ(mover->GetFixedRandomValue(), fixed);
}

TEST_F(MovingSimObjectTest, SettingsAndTheirDefaults) {
  cl_MoverProbe* mover = Mover();
  ASSERT_NE(mover, nullptr);
  EXPECT_EQ(mover->GetAvoidanceRange(), 37.5f);
  // Only -1 stands for the default of 37.5. Other negative numbers are not special: -2 is stored
  // as it is, and 0 is a valid range, not a request for the default.
  struct st_Case {
    float m_Set;
    float m_Stored;
  } const cases[] = {{-1.0f, 37.5f}, {0.0f, 0.0f}, {120.0f, 120.0f}, {-2.0f, -2.0f}};
  for (st_Case const& c : cases) {
    mover->SetAvoidanceRange(c.m_Set);
    EXPECT_EQ(mover->GetAvoidanceRange(), c.m_Stored) << c.m_Set;
  }
  EXPECT_EQ(mover->GetRadius(), 100.0f);
  EXPECT_STREQ(mover->GetContext(), "0");
  // A null context is accepted and leaves "0", the context the general animation effects are filed
  // under.
  mover->SetContext(nullptr);
  EXPECT_STREQ(mover->GetContext(), "0");
  mover->SetContext("church");
  EXPECT_STREQ(mover->GetContext(), "church");
  // With a requester the price is 0; without one the answer is -1, so a caller must not take a
  // negative result for a price.
  EXPECT_EQ(mover->GetAccessPriceGive(1, 1, mover, INVENTORY_STD), 0);
  EXPECT_EQ(mover->GetAccessPriceGive(1, 1, nullptr, INVENTORY_STD), -1);
  EXPECT_TRUE(mover->IsAllowedToMove());
  // The mover has no second avoidance controller: it hands out the one its movement controller
  // holds.
  EXPECT_EQ(mover->GetAvoidCtrl(), mover->GetMoveCtrl()->GetAvoidCtrl());
}

// Wounds slow: one hit-point entry of the speed impact, whose value the controller takes.
TEST_F(MovingSimObjectTest, WoundsSlowTheMover) {
  cl_MoverProbe* mover = Mover();
  ASSERT_NE(mover, nullptr);
  // With a maximum of 100 the hit points below can be read as percentages.
  mover->SetMaxHP(100.0f);
  // The pairs 80/79, 50/49, 25/24 and 10/9 sit on either side of a band's edge, and the edge value
  // belongs to the better band: 50 still gives 0.9, while 49 gives 0.8. Below the last edge the
  // factor is 0.45.
  struct st_Case {
    float m_HP;
    float m_Factor;
  } const cases[] = {{100.0f, 1.0f}, {80.0f, 1.0f},  {79.0f, 0.9f},  {50.0f, 0.9f}, {49.0f, 0.8f},
                     {25.0f, 0.8f},  {24.0f, 0.65f}, {10.0f, 0.65f}, {9.0f, 0.45f}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_HP);
    // ModifyHP takes a difference, not a new value: going from 80 to 79 passes -1. The rows
    // therefore build on one another, and the ASSERT after it stops the test if the sum drifts.
    mover->ModifyHP(c.m_HP - mover->GetHP(), false, 0.0f, nullptr);
    ASSERT_EQ(mover->GetHP(), c.m_HP);
    EXPECT_FLOAT_EQ(mover->GetImpact(283), c.m_Factor);
    // The count stays 1 through all nine rows because a new wound factor takes the place of the
    // previous one; if entries piled up, a mover would be slowed by every band it had passed
    // through.
    EXPECT_EQ(mover->GetImpactHolder().GetImpactCount(283), 1);
    // The source number marks the entry as the wounds' own, which is how it can be told from speed
    // impacts that come from elsewhere.
    EXPECT_EQ(mover->GetImpactHolder().GetImpactVector().back().GetSource(), 0x4000032F);
    EXPECT_FLOAT_EQ(mover->GetMoveCtrl()->GetSpeedImpactMultiplier(), c.m_Factor);
  }
  // An entry of another source stays.
  cl_GImpact other(283, 0.5f, cl_GImpact::EN_TIME_LASTING, -1.0f);
  other.SetSource(7);
  mover->GetImpactHolder().AddImpact(other);
  // A change of 0 leaves the mover at 9 hit points, so the count of 2 is the wound entry plus the
  // one of source 7 added above.
  mover->ModifyHP(0.0f, false, 0.0f, nullptr);
  EXPECT_EQ(mover->GetImpactHolder().GetImpactCount(283), 2);
  // Rotation goes the same way as speed: an entry of impact 350 is expected at the controller
  // right after AddImpact, with no change of hit points between.
  mover->GetImpactHolder().AddImpact(cl_GImpact(350, 0.25f, -1.0f));
  EXPECT_FLOAT_EQ(mover->GetMoveCtrl()->GetRotImpactMultiplier(), 0.25f);
}

TEST_F(MovingSimObjectTest, LoadingDistance) {
  cl_MoverProbe* near = Mover({0.0f, 0.0f, 0.0f});
  cl_MoverProbe* far = Mover({300.0f, 500.0f, 0.0f});
  ASSERT_TRUE(near && far);
  far->SetLoadingReach(300.0f);
  // A mover is in reach of itself, and a null object is answered with false, not followed.
  EXPECT_TRUE(near->IsInLoadingDistance(near));
  EXPECT_FALSE(near->IsInLoadingDistance(nullptr));
  // Exactly at the larger distance (the height ignored) is out of reach.
  EXPECT_FALSE(near->IsInLoadingDistance(far));
  // Far now stands 299 away: beyond near's own reach of 200 but inside far's 300. The height of
  // -40 plays no part.
  far->SetPosition({299.0f, -40.0f, 0.0f});
  EXPECT_TRUE(near->IsInLoadingDistance(far));
  // Asked from either side the answer is the same, because the larger of the two reaches decides.
  EXPECT_TRUE(far->IsInLoadingDistance(near));
  // The positions stay as they were, still 299 apart; only the move area is gone, and that alone
  // puts far out of reach.
  far->SetMoveArea(nullptr, true);
  EXPECT_FALSE(near->IsInLoadingDistance(far));
}

// Every step writes its synchronisation entry with the class name.
TEST_F(MovingSimObjectTest, EveryStepIsLogged) {
  cl_MoverProbe* mover = Mover();
  ASSERT_NE(mover, nullptr);
  services::cl_SyncLogger* sync = services::cl_SyncLogger::GetInstance();
  // Both the global switch and the logger's own are turned on before the step is run.
  services::cl_SyncLogger::SetGlobalActive(true);
  sync->SetActive(true);
  // Identifiers rise by one with each entry, so before + 1 names the first entry the step writes,
  // whatever the log already held.
  int const before = sync->GetLastID();
  mover->ProcessTasks(0.1f);
  ASSERT_GT(sync->GetLastID(), before);
  int type = 0, value = 0, line = 0;
  char const* file = nullptr;
  ASSERT_TRUE(sync->GetLog(before + 1, type, value, file, line));
  // The logger is one instance shared by all tests, so both switches are turned off again; the
  // values were already copied out by GetLog.
  sync->SetActive(false);
  services::cl_SyncLogger::SetGlobalActive(false);
  EXPECT_EQ(type, 13);
  EXPECT_EQ(value, 12);
  // This entry's file field carries the run-time class name, not a source path.
  EXPECT_STREQ(file, "cl_MoverProbe");
  // This number is part of the expected log entry, so it is compared exactly and has nothing to do
  // with where the logging code stands now.
  EXPECT_EQ(line, 273);
  EXPECT_FLOAT_EQ(mover->GetLastStepTime(), 0.1f);
}

TEST_F(MovingSimObjectTest, AnimationEventsPlayTheirEffects) {
  cl_MoverProbe* mover = Mover();
  ASSERT_NE(mover, nullptr);
  // Not a number, or 0: nothing.
  EXPECT_FALSE(mover->AnimationEventCallback(nullptr, "abc", 0, 0, 0.0f));
  EXPECT_FALSE(mover->AnimationEventCallback(nullptr, "000x", 0, 0, 0.0f));
  // 555 is a proper number, but no effect is filed for it, so the event counts as not handled.
  EXPECT_FALSE(mover->AnimationEventCallback(nullptr, "555", 0, 0, 0.0f));
  EXPECT_TRUE(mover->m_Played.empty());
  // Types 2 and 3 for event 101 in context "0"; type 3 finds no outdoor scene here.
  EXPECT_TRUE(mover->AnimationEventCallback(nullptr, "101_knock", 0, 0, 0.0f));
  ASSERT_EQ(mover->m_Played.size(), 1u);
  // The stored volume of 50 is divided by 100. One sound is expected although two effects match,
  // since the type 3 effect makes none.
  EXPECT_EQ(mover->m_Played[0], "say Work/Knock 0.500000");
  // The count is taken after the first event 101. The same event in the same context must be
  // answered from what was kept, so the count stands still; after the context changes to "church"
  // it rises by exactly one, which shows that the context is part of the key.
  int const lookups = mover->GetEffectLookupCount();
  EXPECT_TRUE(mover->AnimationEventCallback(nullptr, "101", 0, 0, 0.0f));
  EXPECT_EQ(mover->GetEffectLookupCount(), lookups);
  mover->SetContext("church");
  EXPECT_TRUE(mover->AnimationEventCallback(nullptr, "101", 0, 0, 0.0f));
  EXPECT_EQ(mover->GetEffectLookupCount(), lookups + 1);
  EXPECT_EQ(mover->m_Played.back(), "say Work/Bell 1.000000");
  // Event 900 without a camera to measure from plays (type 1), outdoors and in.
  mover->SetContext("0");
  // The context had to go back to "0" first, because event 900 has no effect in "church". Type 1
  // is played through SayVariation, type 2 through Say.
  EXPECT_TRUE(mover->AnimationEventCallback(nullptr, "900", 0, 0, 0.0f));
  EXPECT_EQ(mover->m_Played.back(), "variation Steps/Grass 0.800000");
}

TEST_F(MovingSimObjectTest, Event900IsCulledFarFromTheCameraOutdoorsOnly) {
  // The main camera "\\Renderer\\MainCam", looking from the origin.
  yarvo::kernel::cl_Core* core = yarvo::kernel::cl_Core::GetInstance();
  yarvo::platform::renderer::InitLib(*core);
  cl_SmartPointer<yarvo::drawcore::i_Renderer3D> renderer =
      yarvo::drawcore::i_Renderer3D::CreateRenderer3D(
          yarvo::platform::renderer::kRendererClassName);
  ASSERT_TRUE(renderer && renderer->Init(1024, 768, 2, false, "1", 0));
  ASSERT_TRUE(core->RegisterNode(*renderer, "\\Renderer"));
  cl_SmartPointer<yarvo::drawcore::i_Camera3D> camera = renderer->CreateCamera();
  ASSERT_TRUE(camera && core->RegisterNode(*camera, "\\Renderer\\MainCam"));
  camera->SetPosition({0.0f, 0.0f, 0.0f});
  // A plain object that is not the terrain is enough to serve as an indoor move area.
  auto* room = Make<cl_OrvelObject>();
  ASSERT_NE(room, nullptr);
  // Outdoors the limit is 1000 inclusive: 1000 still plays and 1001 does not. Indoors the distance
  // does not matter, so 5000 plays too.
  struct {
    float distance;
    bool indoors;
    bool plays;
  } const cases[] = {{999.0f, false, true},
                     {1000.0f, false, true},
                     {1001.0f, false, false},
                     {5000.0f, true, true},
                     {0.0f, true, true}};
  for (auto const& c : cases) {
    // A new mover for each row starts with an empty m_Played, so its size is 0 or 1 for that row
    // alone.
    cl_MoverProbe* mover = Mover({0.0f, 0.0f, c.distance});
    ASSERT_NE(mover, nullptr);
    if (c.indoors) mover->SetMoveArea(room, true);
    // A culled event returns false, the same answer as an event without effects, so the caller
    // cannot tell the two apart.
    EXPECT_EQ(mover->AnimationEventCallback(nullptr, "900", 0, 0, 0.0f), c.plays) << c.distance;
    EXPECT_EQ(mover->m_Played.size(), c.plays ? 1u : 0u) << c.distance;
    // Any other event is never culled.
    EXPECT_TRUE(mover->AnimationEventCallback(nullptr, "101", 0, 0, 0.0f)) << c.distance;
  }
  // Taken down in reverse order: the camera's node before the renderer's above it, then the
  // references, then the renderer itself. A camera left registered would be found by other tests,
  // which count on event 900 playing because there is none.
  core->UnregisterNode(*camera);
  core->UnregisterNode(*renderer);
  camera = nullptr;
  renderer = nullptr;
  yarvo::drawcore::i_Renderer3D::DestroyRenderer3D();
}

TEST_F(MovingSimObjectTest, Locators) {
  cl_MoverProbe* mover = Mover();
  cl_MoverProbe* other = Mover();
  ASSERT_TRUE(mover && other);
  cl_SmartPointer<yarvo::playcore::cl_Position> free = new yarvo::playcore::cl_Position();
  cl_SmartPointer<yarvo::playcore::cl_Position> second = new yarvo::playcore::cl_Position();
  free->BlockedFrom(0);  // 0 counts as free
  EXPECT_TRUE(mover->BlockLocator(free, nullptr));
  EXPECT_EQ(free->BlockedFrom(), mover->GetID());
  // Blocking what one already holds succeeds, but it must not link the locator twice; the count of
  // 1 below checks that.
  EXPECT_TRUE(mover->BlockLocator(free, nullptr));
  // Locators reserved without a measure hang under the child node "BL_GENERAL"; those of a measure
  // get a node named after its unique ID.
  yarvo::kernel::cl_CoreNode* general = mover->FindChild("BL_GENERAL");
  ASSERT_NE(general, nullptr);
  EXPECT_EQ(HeldLinks(*general), 1);
  // While one mover holds the locator, another can neither take it nor free it.
  EXPECT_FALSE(other->BlockLocator(free, nullptr));
  EXPECT_FALSE(other->ReleaseLocator(free, nullptr));

  cl_SmartPointer<yarvo::playcore::cl_Measure> measure = new yarvo::playcore::cl_Measure();
  std::string const name = "BL_" + std::to_string(measure->GetMeasureUniqueId());
  // A null locator means all locators of the measure. Nothing has been reserved for it yet, so
  // there is nothing to release and the answer is false.
  EXPECT_FALSE(mover->ReleaseLocator(nullptr, measure));
  EXPECT_TRUE(mover->BlockLocator(second, measure));
  ASSERT_NE(mover->FindChild(name.c_str()), nullptr);
  // Every locator of the measure, and its node.
  EXPECT_TRUE(mover->ReleaseLocator(nullptr, measure));
  // A released locator reads -1, not the 0 that also counts as free when blocking.
  EXPECT_EQ(second->BlockedFrom(), -1);
  EXPECT_EQ(mover->FindChild(name.c_str()), nullptr);
  // The measure's end releases what it reserved.
  EXPECT_TRUE(mover->BlockLocator(second, measure));
  mover->MeasureCleanUp(measure);
  EXPECT_EQ(second->BlockedFrom(), -1);
  EXPECT_TRUE(mover->ReleaseLocator(free, nullptr));
  // The general node, unlike a measure's, stays after its last locator is released, which is why
  // the pointer taken above can still be read in the next check.
  EXPECT_EQ(free->BlockedFrom(), -1);
  EXPECT_EQ(HeldLinks(*general), 0);
}

TEST_F(MovingSimObjectTest, AvoidanceGroups) {
  cl_MoverProbe* leader = Mover({0.0f, 0.0f, 0.0f});
  cl_MoverProbe* a = Mover({100.0f, 0.0f, 0.0f});
  cl_MoverProbe* b = Mover({-100.0f, 0.0f, 0.0f});
  ASSERT_TRUE(leader && a && b);
  // Without a group the caller holds the new one but is no member unless listed.
  std::vector<cl_MovingSimObject*> members = {a, b};
  leader->SetAvoidanceGroup(members);
  cl_AvoidanceGroup* group = leader->GetAvoidanceGroup();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetLinkCnt(), 2);
  EXPECT_FALSE(leader->IsLeaderOf(group));
  // The leader is the first member listed, not the mover that set up the group.
  EXPECT_TRUE(a->IsLeaderOf(group));
  EXPECT_FALSE(b->IsLeaderOf(group));
  EXPECT_FALSE(a->IsLeaderOf(nullptr));
  EXPECT_EQ(a->GetAvoidanceGroup(), group);
  // The centre lies midway between the members at x = 100 and x = -100. The range is the distance
  // from there to a member, 100, plus that member's avoidance range of 37.5, so 137.5.
  EXPECT_EQ(group->GetPos(), services::cl_Vector3(0.0f, 0.0f, 0.0f));
  EXPECT_FLOAT_EQ(group->GetRange(), 100.0f + 37.5f);
  // With a group, members join once.
  std::vector<cl_MovingSimObject*> more = {a, leader};
  leader->SetAvoidanceGroup(more);
  // a is already a member and is skipped, so only leader is added: 2 + 1 = 3. The leadership does
  // not move.
  EXPECT_EQ(group->GetLinkCnt(), 3);
  EXPECT_TRUE(a->IsLeaderOf(group));
  // A member that goes leaves the group.
  b->CleanUp();
  // CleanUp clears both directions: b forgets the group, and the group's three held links fall to
  // two.
  EXPECT_EQ(b->GetAvoidanceGroup(), nullptr);
  EXPECT_EQ(HeldLinks(*group), 2);
  // One holder's release ends the group for the others as well: a has lost it without a call of
  // its own. The group pointer is not used after this.
  leader->ReleaseAvoidanceGroup();
  EXPECT_EQ(leader->GetAvoidanceGroup(), nullptr);
  EXPECT_EQ(a->GetAvoidanceGroup(), nullptr);
}

// One mover goes through all kinds of target in turn, so each step starts from the place and areas
// the previous one left. The check with the plain object, for instance, relies on the mover still
// standing at the building's stop.
TEST_F(MovingSimObjectTest, BeamMeUp) {
  cl_MoverProbe* mover = Mover({5.0f, 0.0f, 5.0f});
  ASSERT_NE(mover, nullptr);
  // A position on the terrain.
  cl_SmartPointer<yarvo::playcore::cl_Position> spot = new yarvo::playcore::cl_Position();
  spot->SetPosition({10.0f, 3.0f, 20.0f});
  // A position names its area by ID, not by pointer, so the terrain has to be found from that
  // number when the mover is placed.
  spot->SetMoveAreaID(m_pTerrain->GetID());
  EXPECT_TRUE(mover->BeamMeUp(spot, false));
  EXPECT_EQ(mover->GetPosition(), services::cl_Vector3(10.0f, 3.0f, 20.0f));
  EXPECT_EQ(mover->GetMoveArea(), m_pTerrain);
  EXPECT_EQ(mover->GetAssignedArea(), m_pTerrain);

  // A cart takes the mover as assigned area and seats it at its driver's place (a cart not yet
  // set up is of type 1, which a driver pulls).
  auto* cart = Make<cl_Cart>("cl_Cart");
  ASSERT_NE(cart, nullptr);
  cart->SetPosition({900.0f, 0.0f, 900.0f});
  EXPECT_TRUE(mover->BeamMeUp(cart, false));
  EXPECT_EQ(mover->GetAssignedArea(), cart);
  // The cart's own (900, 0, 900) does not appear in the result: the seat is given in coordinates
  // relative to the cart, not to the terrain.
  EXPECT_EQ(mover->GetPosition(), services::cl_Vector3(0.0f, -6.0f, 68.0f));

  // A settlement: its position, on the terrain.
  cl_SmartPointer<cl_Settlement> town = new cl_Settlement();
  town->SetPosition({-50.0f, 0.0f, 70.0f});
  EXPECT_TRUE(mover->BeamMeUp(town, false));
  EXPECT_EQ(mover->GetPosition(), services::cl_Vector3(-50.0f, 0.0f, 70.0f));
  // The assigned area was the cart until now; beaming elsewhere has to replace it, or the mover
  // would still count as seated there.
  EXPECT_EQ(mover->GetAssignedArea(), m_pTerrain);

  // A character: its areas and position.
  auto* sim = Make<cl_Sim>("cl_Sim");
  ASSERT_NE(sim, nullptr);
  sim->SetMoveArea(m_pTerrain, true);
  sim->SetAssignedArea(m_pTerrain);
  sim->SetPosition({77.0f, 0.0f, 88.0f});
  EXPECT_TRUE(mover->BeamMeUp(sim, false));
  EXPECT_EQ(mover->GetPosition(), services::cl_Vector3(77.0f, 0.0f, 88.0f));
  EXPECT_EQ(mover->GetMoveArea(), m_pTerrain);

  // A building: a mover that is no character stays outside at the building's stop.
  auto* building = Make<cl_StopBuilding>("cl_StopBuilding");
  ASSERT_NE(building, nullptr);
  EXPECT_TRUE(mover->BeamMeUp(building, false));
  EXPECT_EQ(mover->GetPosition(), services::cl_Vector3(300.0f, 0.0f, 40.0f));
  EXPECT_EQ(mover->GetMoveArea(), m_pTerrain);
  EXPECT_EQ(mover->GetAssignedArea(), m_pTerrain);

  // Another kind of object changes nothing; a node that is no object stands for the terrain's
  // origin; a dead mover is not moved.
  auto* plain = Make<cl_OrvelObject>("cl_OrvelObject");
  ASSERT_NE(plain, nullptr);
  plain->SetPosition({1.0f, 1.0f, 1.0f});
  // The result is true although nothing moves, so true does not mean that the mover has a new
  // position.
  EXPECT_TRUE(mover->BeamMeUp(plain, false));
  EXPECT_EQ(mover->GetPosition(), services::cl_Vector3(300.0f, 0.0f, 40.0f));
  cl_SmartPointer<yarvo::kernel::cl_CoreNode> node = new yarvo::kernel::cl_CoreNode("plain");
  EXPECT_TRUE(mover->BeamMeUp(node, false));
  EXPECT_EQ(mover->GetPosition(), services::cl_Vector3(0.0f, 0.0f, 0.0f));
  // The start is set by hand, away from the spot's (10, 3, 20), so that an unchanged position
  // shows the refusal.
  mover->SetPosition({300.0f, 0.0f, 40.0f});
  mover->SetState(STATE_DEAD, true);
  EXPECT_FALSE(mover->BeamMeUp(spot, false));
  EXPECT_EQ(mover->GetPosition(), services::cl_Vector3(300.0f, 0.0f, 40.0f));
}

// Places to step aside or flee to: a small distance or a mover without size must not fail.
TEST_F(MovingSimObjectTest, EvadeAndRunawayPositionsStayFinite) {
  cl_MoverProbe* mover = Mover({100.0f, 0.0f, 100.0f});
  cl_MoverProbe* threat = Mover({0.0f, 0.0f, 100.0f});
  ASSERT_TRUE(mover && threat);
  // A step is an integer draw added to half the distance. For 0, 1 and 1.99 the whole part of that
  // half is 0, the edge where such a draw has no room. At 40 the result must lie from 20 to 40
  // units away.
  for (float distance : {0.0f, 1.0f, 1.99f, 40.0f}) {
    services::cl_Vector3 const evade = mover->GetEvadePosition(distance);
    EXPECT_TRUE(std::isfinite(evade.x) && std::isfinite(evade.z)) << distance;
    float const away = (evade - mover->GetPosition()).Scalar();
    EXPECT_GE(away, distance * 0.5f - 0.01f) << distance;
    EXPECT_LE(away, distance + 0.01f) << distance;
  }
  // Without a candidate (the radius is 0, or the fan holds none) the mover's own position.
  for (float radius : {0.0f, -5.0f, 100000.0f}) {
    mover->SetRadius(radius);
    services::cl_Vector3 const run = mover->GetRunawayPosition(threat, 500.0f, 0.0f, false);
    // Compared exactly: without a candidate the position is handed back as it is, with no
    // arithmetic that could round it.
    EXPECT_EQ(run, mover->GetPosition()) << radius;
  }
}

// Every ordered comparison with NaN is false, so the bounds check must ask whether a coordinate is
// inside; asking whether it is outside would let NaN through.
TEST_F(MovingSimObjectTest, AvoidanceBoundsRefuseNaN) {
  using V = services::tc_Vector2<float>;
  float const nan = std::numeric_limits<float>::quiet_NaN();
  // The limit is exclusive on both axes and in both directions: 39999 is in, 40000 and -40000 are
  // out.
  struct st_Case {
    V m_Position;
    bool m_In;
  } const cases[] = {{{0.0f, 0.0f}, true},
                     {{39999.0f, -39999.0f}, true},
                     {{40000.0f, 0.0f}, false},
                     {{0.0f, -40000.0f}, false},
                     {{nan, 0.0f}, false},
                     {{0.0f, nan}, false},
                     {{std::numeric_limits<float>::infinity(), 0.0f}, false}};
  for (st_Case const& c : cases) {
    EXPECT_EQ(cl_AvoidanceCtrl::IsInBounds(c.m_Position), c.m_In)
        << c.m_Position.x << ", " << c.m_Position.y;
  }
}

// ---- records ----

// Writes and reads records as the class version `version` of cl_MovingSimObject while it lives.
class cl_MoverVersion {
 public:
  // The version is a static member shared by all objects of the class, so the old value is kept
  // and put back in the destructor. Keep the scope small: whatever is saved or loaded inside it
  // uses the replaced number.
  explicit cl_MoverVersion(unsigned version) : m_Kept(cl_MovingSimObject::m_cs.m_ClassVersion) {
    cl_MovingSimObject::m_cs.m_ClassVersion = version;
  }
  ~cl_MoverVersion() { cl_MovingSimObject::m_cs.m_ClassVersion = m_Kept; }

 private:
  unsigned m_Kept;
};

}  // namespace

// A moving object whose own record is made by hand in an older layout after the real record of
// the game-object base.
class cl_OldMoverRecord : public cl_MoverProbe {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_OldMoverRecord"; }
  char const* NameOfBaseClass() const override { return "cl_MoverProbe"; }
  // Only Save is overridden, so loading runs the real reader on these bytes. The base call goes
  // straight to cl_OrvelObject, leaving out the current mover record that would otherwise precede
  // the hand-made one. Order and literal types are the layout: an int or a double in place of a
  // float would shift all that follows.
  bool Save(yarvo::kernel::cl_SerializeStream& out) override {
    if (!cl_OrvelObject::Save(out)) return false;
    out << 9 << 0.5f << 80.0f;
    if (m_Version < 6) out << 1.0f;  // the float that 6 dropped
    out << true;
    if (m_Version < 4) out.WriteLinkID(nullptr);  // the link that 4 dropped
    out.WriteLinkID(nullptr);                     // the controller
    // Three floats of the reserved vector, then the fixed random value as an int; OldRecordsLoad
    // expects exactly these back.
    out << 1.0f << 2.0f << 3.0f << 4242;
    out.WriteLinkID(nullptr);  // the vehicle
    // Version 2 brought the avoidance block: range 50, a float, and the flags for active (false)
    // and passive avoidance. The weight of 3 follows inside it from version 3 on.
    if (m_Version >= 2) {
      out << 50.0f << 6.0f << false << true;
      out.WriteLinkID(nullptr);  // the group
      if (m_Version >= 3) out << 3.0f;
    }
    // The context comes last and exists from version 5 on, so an older record ends before it.
    if (m_Version >= 5) out << yarvo::kernel::cl_String("market");
    if (m_bTruncate) out << static_cast<unsigned char>(1);
    return true;
  }
  // Starts at the current version, so a writer that sets nothing produces today's layout.
  unsigned m_Version = cl_MovingSimObject::kRecordVersion;
  bool m_bTruncate = false;
};
YARVO_IMPLEMENT_CLASS(cl_OldMoverRecord, cl_MoverProbe, 0)

// An avoidance controller's record made by hand in the layout before version 2.
class cl_OldAvoidanceRecord : public cl_AvoidanceCtrl {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_OldAvoidanceRecord"; }
  char const* NameOfBaseClass() const override { return "cl_AvoidanceCtrl"; }
  bool Save(yarvo::kernel::cl_SerializeStream& out) override {
    if (!yarvo::kernel::cl_CoreNode::Save(out)) return false;
    // AvoidanceControllerRecord reads these back: 5 as the state timeout, 7 and 8 as the
    // checkpoint and the last 0.5 as the size scale. The two links follow the plain values.
    out << 3 << 1 << 5.0f << 0.5f << 20.0f << 7.0f << 8.0f << 0.5f;
    out.WriteLinkID(nullptr);  // the owner
    out.WriteLinkID(nullptr);  // the link that 2 dropped
    return true;
  }
};
YARVO_IMPLEMENT_CLASS(cl_OldAvoidanceRecord, cl_AvoidanceCtrl, 0)

namespace {

TEST_F(MovingSimObjectTest, TheRecordRoundTripsThroughItsWorld) {
  cl_MoverProbe* mover = Mover({1.0f, 2.0f, 3.0f});
  cl_MoverProbe* mate = Mover({4.0f, 5.0f, 6.0f});
  ASSERT_TRUE(mover && mate);
  mover->SetRecordValues();
  mover->SetRadius(55.0f);
  mover->SetStaticHeight(true);
  mover->SetAvoidanceRange(12.0f);
  mover->SetActiveAvoidance(false);
  mover->SetContext("church");
  // mover is listed first and so leads the group; the loaded copy must lead its group too.
  std::vector<cl_MovingSimObject*> members = {mover, mate};
  mover->SetAvoidanceGroup(members);

  t_Bytes const first = worldsave::SaveWorld(*m_spWorld);
  bool loaded = false;
  cl_SmartPointer<yarvo::playcore::cl_SimWorld> again = worldsave::LoadWorld(first, &loaded);
  ASSERT_TRUE(loaded);
  ASSERT_NE(again, nullptr);
  // Saving the loaded world again must give the same bytes, which also covers stored values that
  // have no getter. The getters below then check that the values are the ones set, not merely
  // stable.
  EXPECT_EQ(worldsave::SaveWorld(*again), first);
  // The copy is a different object in another world, so it is found by the ID it shares with the
  // original.
  auto* copy = yarvo::DynamicCast<cl_MoverProbe>(
      static_cast<yarvo::cl_Root*>(again->GetObjectByID(mover->GetID())));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetRenderArea(), 7);
  EXPECT_EQ(copy->GetLastStepTime(), 0.125f);
  EXPECT_EQ(copy->GetRadius(), 55.0f);
  EXPECT_TRUE(copy->HasStaticHeight());
  EXPECT_EQ(copy->ReservedVector(), services::cl_Vector3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(copy->GetFixedRandomValue(), mover->GetFixedRandomValue());
  EXPECT_EQ(copy->GetAvoidanceRange(), 12.0f);
  EXPECT_FALSE(copy->DoesAvoidActively());
  EXPECT_TRUE(copy->DoesAvoidPassively());
  EXPECT_EQ(copy->ReservedWeight(), 2.0f);
  EXPECT_STREQ(copy->GetContext(), "church");
  ASSERT_NE(copy->GetMoveCtrl(), nullptr);
  ASSERT_NE(copy->GetAvoidanceGroup(), nullptr);
  EXPECT_TRUE(copy->IsLeaderOf(copy->GetAvoidanceGroup()));
  EXPECT_EQ(HeldLinks(*copy->GetAvoidanceGroup()), 2);
  EXPECT_EQ(copy->GetAvoidanceGroup()->GetRange(), mover->GetAvoidanceGroup()->GetRange());
  // The second world is closed by hand, and the group in the first is released, because members
  // and group hold each other and would not end by themselves.
  again->Exit();
  mover->ReleaseAvoidanceGroup();
}

// Versions 5, 3 and 1 read their layouts; what a layout lacks keeps its default.
TEST_F(MovingSimObjectTest, OldRecordsLoad) {
  // What each layout supplies shows in the table. Version 2 has the range of 50 but no weight, so
  // that stays 1; version 3 adds the weight but no context, so that stays "0"; version 1 has none
  // of them and keeps the range of 37.5.
  struct st_Case {
    unsigned m_Version;
    float m_Range;
    float m_Weight;
    char const* m_Context;
  } const cases[] = {{6, 50.0f, 3.0f, "market"},
                     {5, 50.0f, 3.0f, "market"},
                     {3, 50.0f, 3.0f, "0"},
                     {2, 50.0f, 1.0f, "0"},
                     {1, 37.5f, 1.0f, "0"}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Version);
    cl_SmartPointer<cl_OldMoverRecord> writer = new cl_OldMoverRecord();
    writer->m_Version = c.m_Version;
    t_Bytes bytes;
    {
      // Two numbers must agree: m_Version picks the fields that are written, and this guard sets
      // the version the record claims. It ends before the load, so the reader runs as the current
      // class and has to recognise the older record.
      cl_MoverVersion const as(c.m_Version);
      bytes = recordtest::Savegame(*writer);
    }
    ASSERT_FALSE(bytes.empty());
    cl_SmartPointer<cl_MoverProbe> loaded = recordtest::LoadedFrom<cl_MoverProbe>(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetRenderArea(), 9);
    EXPECT_EQ(loaded->GetRadius(), 80.0f);
    EXPECT_TRUE(loaded->HasStaticHeight());
    EXPECT_EQ(loaded->ReservedVector(), services::cl_Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(loaded->GetFixedRandomValue(), 4242);
    EXPECT_EQ(loaded->GetAvoidanceRange(), c.m_Range);
    // From version 2 on the record says false; version 1 has no flag, so the default of active
    // avoidance remains.
    EXPECT_EQ(loaded->DoesAvoidActively(), c.m_Version < 2);
    EXPECT_EQ(loaded->ReservedWeight(), c.m_Weight);
    EXPECT_STREQ(loaded->GetContext(), c.m_Context);
  }
}

// A record cut short, or of a newer version than the game's, fails to load.
TEST_F(MovingSimObjectTest, ADamagedRecordFails) {
  cl_SmartPointer<cl_OldMoverRecord> writer = new cl_OldMoverRecord();
  t_Bytes const whole = recordtest::Savegame(*writer);
  // The intact record has to load first, so that the failures below can only come from the version
  // or the cut.
  ASSERT_NE(recordtest::LoadedFrom<cl_MoverProbe>(whole), nullptr);
  t_Bytes newer;
  {
    // The contents are the same as before; only the claimed version is one higher than the reader
    // knows.
    cl_MoverVersion const as(cl_MovingSimObject::kRecordVersion + 1);
    newer = recordtest::Savegame(*writer);
  }
  EXPECT_EQ(recordtest::LoadedFrom<cl_MoverProbe>(newer), nullptr);
  cl_SmartPointer<cl_MoverProbe> held = new cl_MoverProbe();
  // 11 differs from the 80 in the record, so a half-finished load would show.
  held->SetRadius(11.0f);
  // The mover's own record alone, cut before its last byte, leaves its members as they were.
  t_Bytes const record =
      recordtest::Written([&](yarvo::kernel::cl_SerializeStream& out) { writer->Save(out); });
  // The record ends with the string "market", so both cuts fall within that last field, long after
  // the radius. The radius has thus been read when the load fails, and Load may set members only
  // once everything has been read.
  for (size_t cut : {record.size() - 1, record.size() - 6}) {
    t_Bytes const part(record.begin(), record.begin() + static_cast<long>(cut));
    EXPECT_FALSE(recordtest::ReadFrom(
        part, [&](yarvo::kernel::cl_SerializeStream& in) { return held->Load(in); }));
    EXPECT_EQ(held->GetRadius(), 11.0f);
  }
}

TEST_F(MovingSimObjectTest, AvoidanceControllerRecord) {
  cl_MoverProbe* mover = Mover();
  ASSERT_NE(mover, nullptr);
  // This controller is made apart from the one the mover already has, and merely points to the
  // mover as its owner.
  cl_SmartPointer<cl_AvoidanceCtrl> avoidance = new cl_AvoidanceCtrl(mover);
  avoidance->SetMode(cl_AvoidanceCtrl::EN_AVOIDMODE_REPULSION);
  // The owner holds its avoidance through its controller: here the stream holds both.
  auto save = [](yarvo::kernel::cl_Serializeable& owner, yarvo::kernel::cl_Serializeable& avoid) {
    // Both objects go into one stream so that the avoidance controller's link to its owner can be
    // resolved on loading.
    yarvo::kernel::cl_SerializeStream out;
    out.SetSerializeFlags(yarvo::kernel::EN_SERIALIZE_SAVEGAME);
    out.AddSerializeable(owner);
    out.AddSerializeable(avoid);
    services::cl_MemStream memory;
    EXPECT_TRUE(out.Save(memory));
    return t_Bytes(memory.GetData(), memory.GetData() + memory.GetSize());
  };
  t_Bytes const bytes = save(*mover, *avoidance);
  services::cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()), false);
  yarvo::kernel::cl_SerializeStream in;
  ASSERT_TRUE(in.Load(source));
  cl_SmartPointer<cl_MoverProbe> owner;
  cl_SmartPointer<cl_AvoidanceCtrl> loaded;
  for (int i = 0; i < in.GetSerializeableCnt(); ++i) {
    // The stream may hold more than the two objects added, so the loop picks by type: the first
    // mover found and the last avoidance controller. The repulsion mode checked below confirms
    // which controller it is.
    if (auto* found = yarvo::DynamicCast<cl_MoverProbe>(in.GetSerializeable(i)); found && !owner)
      owner = found;
    if (auto* found = yarvo::DynamicCast<cl_AvoidanceCtrl>(in.GetSerializeable(i))) loaded = found;
  }
  ASSERT_TRUE(owner && loaded);
  EXPECT_EQ(loaded->GetMode(), cl_AvoidanceCtrl::EN_AVOIDMODE_REPULSION);
  EXPECT_EQ(loaded->GetState(), cl_AvoidanceCtrl::EN_AVOIDSTATE_NORMAL);
  EXPECT_EQ(loaded->GetStateTimeout(), -1.0f);
  EXPECT_EQ(loaded->GetTravelledDistance(), -1.0f);
  EXPECT_EQ(loaded->GetSizeScale(), 1.0f);
  EXPECT_EQ(loaded->GetOwner(), owner);
  // A version-1 record holds one more link behind the owner.
  cl_SmartPointer<cl_OldAvoidanceRecord> writer = new cl_OldAvoidanceRecord();
  t_Bytes old;
  {
    // cl_MoverVersion changes only the mover's version, so this class's is swapped by hand. It
    // must be put back before the load, which has to run as the current version.
    unsigned const current = cl_AvoidanceCtrl::m_cs.m_ClassVersion;
    cl_AvoidanceCtrl::m_cs.m_ClassVersion = 1;
    old = recordtest::Savegame(*writer);
    cl_AvoidanceCtrl::m_cs.m_ClassVersion = current;
  }
  cl_SmartPointer<cl_AvoidanceCtrl> older = recordtest::LoadedFrom<cl_AvoidanceCtrl>(old);
  ASSERT_NE(older, nullptr);
  EXPECT_EQ(older->GetState(), cl_AvoidanceCtrl::EN_AVOIDSTATE_ESCAPE);
  EXPECT_EQ(older->GetStateTimeout(), 5.0f);
  EXPECT_EQ(older->GetCheckpoint(), services::tc_Vector2<float>(7.0f, 8.0f));
  EXPECT_EQ(older->GetSizeScale(), 0.5f);
  // The record's owner link is null, so the controller loads without an owner.
  EXPECT_EQ(older->GetOwner(), nullptr);
  // Nobody near: the step stays as proposed, separation moves nothing.
  services::tc_Vector2<float> proposed(10.0f, 20.0f);
  // The proposed step is passed by reference and may be changed in place, hence the checks of both
  // coordinates after the call.
  EXPECT_EQ(avoidance->ProcessAvoidance(proposed, {0.0f, 0.0f}, 0.1f), 2);
  EXPECT_FLOAT_EQ(proposed.x, 10.0f);
  EXPECT_FLOAT_EQ(proposed.y, 20.0f);
  services::cl_Vector3 position(1.0f, 2.0f, 3.0f);
  avoidance->SeparateMe(position);
  EXPECT_EQ(position, services::cl_Vector3(1.0f, 2.0f, 3.0f));
  // With a single mover of default settings this equals its avoidance range, 37.5.
  EXPECT_EQ(avoidance->GetMaxSize(), 37.5f);
  EXPECT_FALSE(avoidance->IsIndoor());
}

TEST_F(MovingSimObjectTest, AvoidanceGroupRecord) {
  cl_SmartPointer<cl_AvoidanceGroup> group = new cl_AvoidanceGroup();
  cl_MoverProbe* mover = Mover({10.0f, 0.0f, 0.0f});
  ASSERT_NE(mover, nullptr);
  group->AddObject(mover);
  // The region is calculated from the members, so this comes after AddObject. One member at x = 10
  // gives the centre (10, 0, 0) and the range 0 + 37.5.
  group->CalcRegion();
  t_Bytes const bytes = recordtest::Savegame(*group);
  cl_SmartPointer<cl_AvoidanceGroup> loaded = recordtest::LoadedFrom<cl_AvoidanceGroup>(bytes);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetPos(), services::cl_Vector3(10.0f, 0.0f, 0.0f));
  EXPECT_EQ(loaded->GetRange(), 37.5f);
  // Only the group was passed to Savegame, yet its member comes back with it, and the member's own
  // link points to the loaded group.
  ASSERT_NE(loaded->GetLeader(), nullptr);
  EXPECT_EQ(loaded->GetLeader()->GetAvoidanceGroup(), loaded);
  cl_SmartPointer<cl_AvoidanceGroup> copy = new cl_AvoidanceGroup(*group);
  EXPECT_EQ(copy->GetRange(), 37.5f);
  EXPECT_EQ(copy->GetPos(), group->GetPos());
  // Members and group hold each other: letting the members go ends both.
  loaded->ReleaseChilds();
  group->ReleaseChilds();
}

}  // namespace
}  // namespace objtest
