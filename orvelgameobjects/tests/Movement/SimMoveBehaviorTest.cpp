// The sims' movement behaviour: turning, the speed a posture allows, the step with its hard
// turns and its arrival on a locator, the loop animation chosen from stance, activity, speed
// and health, stance and activity changes with their transition animations, and the record.
// The sim wears the sample data's model description through the stand-in renderer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ObjectWorldFixture.h"
#include "RecordStream.h"
#include "drawcore/AnimatedObject3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/World3D.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/PropertyHolder.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/MovePatternIDs.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/SimMoveBehavior.h"
#include "playcore/Position.h"
#include "SyncLogSwitch.h"
#include "services/SyncLogger.h"

namespace simmovetest {

using namespace yarvo;
using namespace yarvo::orvelgameobjects;
using services::cl_Vector3;

// A sim that wears a model: its animated object is the one of the model it was given.
class cl_ModelSim : public cl_Sim {
  // Registers the class with the type system. NewSim has the world create it by the name
  // "cl_ModelSim", so this macro and YARVO_IMPLEMENT_CLASS below must stay together, and the
  // string in NameOfClass has to match.
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_ModelSim"; }
  char const* NameOfBaseClass() const override { return "cl_Sim"; }
  // Reads what Wear stored, so it is null for a sim made by NewSim(nullptr) and non-null once a
  // body with the animated interface is worn.
  drawcore::i_AnimatedObject3D* GetAnimatedObject3D() override { return m_spAnimated; }

  // Asks the body for its animated interface and keeps both pointers in step. A null body clears
  // both, and a body without the interface leaves m_spAnimated null, so the two can't belong to
  // different models.
  void Wear(drawcore::i_Object3D* body) {
    m_spBody = body;
    m_spAnimated = body
                       ? yarvo::DynamicCast<drawcore::i_AnimatedObject3D>(
                             body->GetInterface(&drawcore::i_AnimatedObject3D::m_cs, nullptr).Get())
                       : nullptr;
  }

  // Tests pass this body to cl_MovementCtrl::Init next to the sim, so the controller works on the
  // same object whose animations m_spAnimated reports.
  cl_SmartPointer<drawcore::i_Object3D> m_spBody;
  cl_SmartPointer<drawcore::i_AnimatedObject3D> m_spAnimated;
};
YARVO_IMPLEMENT_CLASS(cl_ModelSim, cl_Sim, 0)

constexpr char const* kSyncFile = "SimMoveBehavior";  // the log keeps the base name

// Holds one fully wired sim: world, model, controller and behaviour. Tests that need an untouched
// behaviour make their own and either attach it to m_spCtrl or build a second controller, because
// the behaviour carries state such as the rest of a turn, the speed factor and the activity from
// call to call.
class SimMoveBehaviorTest : public objtest::ObjectWorldFixture {
 protected:
  // The order matters. The database with states and impacts is opened before a sim is created or
  // an impact name is looked up, the 3D world exists before NewSim asks it for a body, and
  // InitRenderData comes after the controller's Init has tied the behaviour to the sim.
  void SetUp() override {
    Open(objtest::ReadData("db/State.sql") + objtest::ReadData("db/Impacts.sql"));
    UseDataPackScripts();  // the sample data's model descriptions
    // The loop animation ids are static members of cl_SimMoveBehavior and are filled once by the
    // first sim. Without the reset a test would run with the ids left by the test before it.
    cl_SimMoveBehavior::ResetSharedAnimations();
    m_spWorld3D =
        DynamicCast<drawcore::i_World3D>(cl_ClassRegistrar::CreateObject("cl_StandInWorld"));
    ASSERT_NE(m_spWorld3D, nullptr);
    m_pSim = NewSim();
    ASSERT_NE(m_pSim, nullptr);
    m_spCtrl = new cl_MovementCtrl();
    m_spBehavior = new cl_SimMoveBehavior();
    ASSERT_TRUE(m_spCtrl->Init(m_spBehavior, m_pSim, m_pSim->m_spBody));
    ASSERT_TRUE(m_spBehavior->IsReady());
    m_spBehavior->InitRenderData();
  }
  // Stops the log first, since an ASSERT can leave a test between StartSyncLog and StopSyncLog.
  // The behaviour, the controller and the 3D world are then released before the base fixture takes
  // its own world down.
  void TearDown() override {
    StopSyncLog();
    cl_SimMoveBehavior::ResetSharedAnimations();
    m_spBehavior = nullptr;
    m_spCtrl = nullptr;
    m_spWorld3D = nullptr;
    ObjectWorldFixture::TearDown();
  }

  // A sim wearing the model made as a character's render model makes it, playing the
  // characters' animation set.
  cl_ModelSim* NewSim(char const* model = "characters/sim.nif") {
    // The object comes back as the general object type and is cast to the test's class. If
    // creation or the cast fails the result is null, so SetUp asserts on it. A null model skips
    // the body, which suits tests that look only at speed, position or heading.
    auto* sim = DynamicCast<cl_ModelSim>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_ModelSim", nullptr)));
    if (!sim || !model) return sim;
    kernel::cl_PropertyHolder description;
    // The same three properties describe each sim's model: the file, the shared character
    // animation set, and the flag for an animated object. Only the file can be changed by the
    // caller.
    description.SetValueString("FileName", model);
    description.SetValueString("AnimCache", "CharacterAnimation");
    description.SetValueInt("Animated", 1);
    sim->Wear(m_spWorld3D->CreateObject(description));
    return sim;
  }

  // Dereferences without a check, so it is for the fixture's own sim, which SetUp always dresses.
  // Tests with a second sim read that sim's m_spAnimated instead.
  drawcore::i_AnimatedObject3D& Animated() { return *m_pSim->m_spAnimated; }
  int Anim(char const* name) { return Animated().GetAnimationID(name); }
  // Turns "no animation" into the text "-1", for a negative id as well as for an id without a
  // name. Comparisons can then be made on strings, and a failure prints a readable name in place
  // of a number that depends on the model.
  std::string NameOf(int id) {
    char const* name = id < 0 ? nullptr : Animated().GetAnimationName(id);
    return name ? name : "-1";
  }
  // The loop the behaviour chooses now, by name.
  std::string Loop() { return NameOf(m_spBehavior->GetAnimationLoopByState()); }
  // The one-shot animation the sim plays, by name.
  std::string OneShot() { return NameOf(CurrentOneShot(*m_pSim)); }
  // The object also reports the time left, which is dropped here. The id stays that of the last
  // one-shot until another is played, and ActivitiesPlayTheirStartAndEndAnimations uses this to
  // show that nothing new was started.
  static int CurrentOneShot(cl_OrvelObject const& object) {
    float left = 0.0f;
    return object.GetCurrentRunningAnim(left);
  }

  // The controller's rotation target, set as a target reached where the sim stands does.
  bool SetRotationTargetNode(kernel::cl_CoreNode* node, bool force) {
    // The target is the sim's own area and position, so there is no way to walk and the controller
    // goes straight to rotating. A false result means it chose another status, and the calling
    // test stops there.
    return m_spCtrl->SetTarget(m_pSim->GetMoveAreaID(), m_pSim->GetPosition(), 0.0f, 0.0f, nullptr,
                               node, force) == cl_MovementCtrl::EN_MOVESTATUS_ROTATING;
  }

  void SetState(uint64_t mask) { m_pSim->SetState(mask, true); }
  void SetImpact(char const* name, float value) {
    m_pSim->GetImpactHolder().AddImpact(
        cl_GImpact(static_cast<uint32_t>(playcore::lookup::impact::Name2ID(name)), value, 1, 0.0f));
  }

  // The behaviour moving (or standing) after one step of `moved` units.
  void Moved(float moved, en_SimMove move = EN_SIMMOVE_MOVING) {
    // RunAnims takes the length of the first vector as the distance of the step and sets the
    // movement itself, so SetSimMovement must come second to have the last word. The distance
    // stays stored for the next choice of a loop.
    m_spBehavior->RunAnims(cl_Vector3(moved, 0.0f, 0.0f), cl_Vector3(), 0.0f, 0.1f);
    m_spBehavior->SetSimMovement(move);
  }

  static void StartSyncLog() { synclogtest::Start(); }
  static void StopSyncLog() { synclogtest::Stop(); }
  // The lines of this behaviour's draws in the sync log.
  static std::vector<int> SyncLines() {
    // Walks the held entries from the first to the last id, both included, and skips ids the log
    // can't return as well as entries of other files. Draws made elsewhere during the same call
    // therefore don't disturb the comparison. The log must still be running or unread, so callers
    // fetch the lines before StopSyncLog.
    std::vector<int> lines;
    auto* log = services::cl_SyncLogger::GetInstance();
    for (int id = log->GetFirstHeldID(); id <= log->GetLastID(); ++id) {
      int type = 0, value = 0, line = 0;
      char const* file = nullptr;
      if (log->GetLog(id, type, value, file, line) && file && std::strcmp(file, kSyncFile) == 0)
        lines.push_back(line);
    }
    return lines;
  }

  cl_SmartPointer<drawcore::i_World3D> m_spWorld3D;
  // A plain pointer to an object created through m_spWorld; the fixture does not hold a reference
  // of its own.
  cl_ModelSim* m_pSim = nullptr;
  cl_SmartPointer<cl_MovementCtrl> m_spCtrl;
  cl_SmartPointer<cl_SimMoveBehavior> m_spBehavior;
};

// ---- turning and speed ----

TEST_F(SimMoveBehaviorTest, RotateTurnsByTheTurnSpeedAndFinishesATurnBeforeTakingANewOne) {
  struct st_Case {
    float m_From, m_To, m_Dt, m_Speed, m_Expected;
  };
  // The step is the time times the limit, cut off at the target. From 10 to 30 a step of 36
  // degrees would overshoot, so the result is 30. From 350 to 10 the short way is 20 degrees
  // forward and the step is 10, which gives 360: the result is not folded back to 0. From -30,
  // read as 330, the way to 300 is 30 degrees back.
  for (st_Case const c :
       {st_Case{10.0f, 50.0f, 0.1f, 360.0f, 46.0f},     // a step of 36 degrees
        st_Case{10.0f, 30.0f, 0.1f, 360.0f, 30.0f},     // the rest of the turn
        st_Case{350.0f, 10.0f, 0.1f, 100.0f, 360.0f},   // the short way, over north
        st_Case{-30.0f, 300.0f, 1.0f, 360.0f, 300.0f},  // headings brought into [0, 360)
        st_Case{90.0f, 0.0f, 0.1f, 100.0f, 80.0f}}) {
    // A new behaviour for each case, because an unfinished turn is remembered. The first case ends
    // with 4 degrees still to go, and the second would spend them instead of starting its own
    // turn.
    cl_SmartPointer<cl_SimMoveBehavior> behavior = new cl_SimMoveBehavior();
    ASSERT_TRUE(behavior->Init(m_spCtrl));
    cl_Vector3 rotation(0.0f, c.m_From, 0.0f);
    cl_Vector3 limits(0.0f, c.m_Speed, 0.0f);
    // The return value is false for a mover that may turn, whether or not the turn was completed
    // by this step. Pitch and roll are not turned gradually: x and z take the target's 5 and 7 at
    // once.
    EXPECT_FALSE(behavior->Rotate(c.m_Dt, rotation, cl_Vector3(5.0f, c.m_To, 7.0f), limits));
    EXPECT_FLOAT_EQ(rotation.y, c.m_Expected) << c.m_From << " to " << c.m_To;
    EXPECT_EQ(rotation.x, 5.0f);
    EXPECT_EQ(rotation.z, 7.0f);
    EXPECT_FALSE(behavior->GetRotationTargetReached());
  }

  // A turn under way keeps its remaining angle, whatever the next target; a negative time step
  // is the last one.
  cl_Vector3 rotation(0.0f, 0.0f, 0.0f);
  cl_Vector3 limits(0.0f, 100.0f, 0.0f);
  // 0.2 s at 100 degrees a second turns 20 of the 90 degrees and leaves 70.
  m_spBehavior->Rotate(0.2f, rotation, cl_Vector3(0.0f, 90.0f, 0.0f), limits);
  EXPECT_FLOAT_EQ(rotation.y, 20.0f);
  // The negative step repeats the 0.2 s, so another 20 degrees are turned. Had the new target of
  // 270 been taken, the short way from 20 would be 110 degrees back and the heading would be 0,
  // not 40.
  m_spBehavior->Rotate(-1.0f, rotation, cl_Vector3(0.0f, 270.0f, 0.0f), limits);
  EXPECT_FLOAT_EQ(rotation.y, 40.0f);

  // Only a standing mover turns.
  m_spBehavior->SetSimStance(EN_SIMSTANCE_SIT);
  // SetSimStance sets just the wanted stance; the choices of an animation carry it out. These
  // calls take the sim through the transition, and the assertion below makes sure it really sits
  // before the refused turn is tested.
  m_spBehavior->RunAnims(cl_Vector3(), cl_Vector3(), 0.0f, 0.1f);
  m_spBehavior->RunAnims(cl_Vector3(), cl_Vector3(), 0.0f, 0.1f);
  m_spBehavior->GetAnimationLoopByState();
  ASSERT_EQ(m_spBehavior->GetSimStance(), EN_SIMSTANCE_SIT);
  cl_Vector3 seated(0.0f, 40.0f, 0.0f);
  // True here tells that there is nothing to turn: the heading stays at 40 although the target is
  // 160 degrees away.
  EXPECT_TRUE(m_spBehavior->Rotate(0.1f, seated, cl_Vector3(0.0f, 200.0f, 0.0f), limits));
  EXPECT_EQ(seated.y, 40.0f);
}

// Checks that a posture limits the speed without changing the request. Carrying and a fracture cap
// a run at a walk, while being drunk, sick or hobbling brings it down to a sneak. Where two limits
// meet the slower one holds, as with sick and fracture, and two equal caps don't add up: carrying
// with a fracture is still a walk.
TEST_F(SimMoveBehaviorTest, TheEffectiveSpeedFollowsThePosture) {
  struct st_Case {
    en_SimMoveSpeed m_Asked;
    en_SimActivity m_Activity;
    bool m_Fracture;
    en_SimMoveSpeed m_Effective;
  };
  for (st_Case const c :
       {st_Case{EN_SIMMOVESPEED_RUN, EN_SIMACTIVITY_NONE, false, EN_SIMMOVESPEED_RUN},
        st_Case{EN_SIMMOVESPEED_RUN, EN_SIMACTIVITY_FIGHTING, false, EN_SIMMOVESPEED_RUN},
        st_Case{EN_SIMMOVESPEED_RUN, EN_SIMACTIVITY_CARRY, false, EN_SIMMOVESPEED_WALK},
        st_Case{EN_SIMMOVESPEED_RUN, EN_SIMACTIVITY_NONE, true, EN_SIMMOVESPEED_WALK},
        st_Case{EN_SIMMOVESPEED_RUN, EN_SIMACTIVITY_DRUNK, false, EN_SIMMOVESPEED_SNEAK},
        st_Case{EN_SIMMOVESPEED_RUN, EN_SIMACTIVITY_SICK, true, EN_SIMMOVESPEED_SNEAK},
        st_Case{EN_SIMMOVESPEED_WALK, EN_SIMACTIVITY_HOBBLE, false, EN_SIMMOVESPEED_SNEAK},
        st_Case{EN_SIMMOVESPEED_WALK, EN_SIMACTIVITY_CARRY, true, EN_SIMMOVESPEED_WALK},
        st_Case{EN_SIMMOVESPEED_SNEAK, EN_SIMACTIVITY_NONE, false, EN_SIMMOVESPEED_SNEAK}}) {
    // The sim is new for each case because the impact stays on it. It has no model, so the
    // controller gets it through SetMovingObject in place of the full Init with a body.
    cl_ModelSim* sim = NewSim(nullptr);
    cl_SmartPointer<cl_MovementCtrl> ctrl = new cl_MovementCtrl();
    ctrl->SetMovingObject(sim);
    cl_SmartPointer<cl_SimMoveBehavior> behavior = new cl_SimMoveBehavior();
    ASSERT_TRUE(behavior->Init(ctrl));
    if (c.m_Fracture) {
      sim->GetImpactHolder().AddImpact(cl_GImpact(
          static_cast<uint32_t>(playcore::lookup::impact::Name2ID("Fracture")), 1.0f, 1, 0.0f));
    }
    behavior->SetActivity(c.m_Activity);
    behavior->SetMoveSpeed(c.m_Asked);
    EXPECT_EQ(behavior->GetMoveSpeed(), c.m_Effective)
        << c.m_Asked << " " << c.m_Activity << " " << c.m_Fracture;
    // The request survives the limit, so the sim can go back to a run when the posture allows it
    // without being asked again.
    EXPECT_EQ(behavior->GetRequestedMoveSpeed(), c.m_Asked);
  }
  // A value outside the speeds is not stored; the request reads as a walk.
  m_spBehavior->SetMoveSpeed(static_cast<en_SimMoveSpeed>(-3));
  EXPECT_EQ(m_spBehavior->GetRequestedMoveSpeed(), EN_SIMMOVESPEED_WALK);
}

// ---- the step ----

TEST_F(SimMoveBehaviorTest, ASimWalksAlongItsHeadingAndCurvesTowardsItsTarget) {
  // Checks the order within a step: first the turn, then the movement along the new heading. 160
  // units a second for 0.1 s are 16 units, and 100 degrees a second turn the sim by 10 of the 30
  // degrees. The sim ends at about x 2.78 and z 15.76; moving before turning would leave x at 0.
  cl_Vector3 position(0.0f, 0.0f, 0.0f);
  cl_Vector3 rotation(0.0f, 0.0f, 0.0f);  // facing +z
  cl_Vector3 limits(0.0f, 100.0f, 0.0f);
  // The target lies 30 degrees to the right (east of north): no hard turn, full speed.
  cl_Vector3 const target(500.0f, 0.0f, 866.0254f);
  EXPECT_FLOAT_EQ(m_spBehavior->Move(0.1f, target, 160.0f, 0.0f, position, rotation, limits),
                  16.0f);
  EXPECT_NEAR(rotation.y, 10.0f, 1e-4f);
  EXPECT_FLOAT_EQ(m_spBehavior->GetSpeedFactor(), 1.0f);
  EXPECT_NEAR(position.x, 16.0f * std::sin(10.0f * 3.14159265f / 180.0f), 1e-3f);
  EXPECT_NEAR(position.z, 16.0f * std::cos(10.0f * 3.14159265f / 180.0f), 1e-3f);
  EXPECT_FLOAT_EQ(m_spBehavior->GetMovedDistance(), 16.0f);

  // Set to a heading before the step: taken at once, by the owner too.
  m_spBehavior->SetPreMoveForceAngle(90.0f);
  // The target has the same z as the sim and so lies due east, at the forced heading of 90. A turn
  // worked out anew would be zero; the extra 10 degrees come from the rest of the first turn.
  m_spBehavior->Move(0.1f, cl_Vector3(1000.0f, 0.0f, position.z), 160.0f, 0.0f, position, rotation,
                     limits);
  EXPECT_FLOAT_EQ(m_pSim->GetRotation().y, 90.0f);
  EXPECT_NEAR(rotation.y, 100.0f, 1e-3f);  // from there the first turn's rest of 20 degrees goes on

  // While the stance is changing, nothing moves.
  m_spBehavior->SetSimStance(EN_SIMSTANCE_SIT);
  cl_Vector3 const before = position;
  // The new stance has been asked for but no animation was chosen yet. The wish alone is enough to
  // hold the sim in place, so the position is compared exactly.
  m_spBehavior->Move(0.1f, cl_Vector3(1000.0f, 0.0f, 1000.0f), 160.0f, 0.0f, position, rotation,
                     limits);
  EXPECT_EQ(position, before);
}

// Checks the speed factor that a sharp turn puts on the step. A turn of 30 degrees leaves it at 1.
// At 60 degrees a runner drops to 0.1 at once, while a walker loses 0.02 with each step, 0.98 and
// then 0.96. At 150 degrees the walker keeps its full speed.
TEST_F(SimMoveBehaviorTest, AHardTurnSlowsTheSimDown) {
  struct st_Case {
    float m_TargetHeading;  // the target's direction, the sim faces north
    en_SimMoveSpeed m_Speed;
    float m_FirstFactor, m_SecondFactor;
  };
  for (st_Case const c : {st_Case{30.0f, EN_SIMMOVESPEED_RUN, 1.0f, 1.0f},  // not hard
                          st_Case{60.0f, EN_SIMMOVESPEED_RUN, 0.1f, 0.1f},  // a runner at a tenth
                          st_Case{60.0f, EN_SIMMOVESPEED_WALK, 0.98f, 0.96f},  // below 100 degrees
                          st_Case{150.0f, EN_SIMMOVESPEED_WALK, 1.0f, 1.0f}}) {
    // The walker's factor goes on falling from step to step, so a behaviour shared between the
    // cases would start with the previous case's factor.
    cl_SmartPointer<cl_SimMoveBehavior> behavior = new cl_SimMoveBehavior();
    ASSERT_TRUE(behavior->Init(m_spCtrl));
    behavior->SetMoveSpeed(c.m_Speed);
    // Headings count from +z towards +x, so x takes the sine and z the cosine: 0 is north and 90
    // is east.
    float const radians = c.m_TargetHeading * 3.14159265f / 180.0f;
    cl_Vector3 const direction(std::sin(radians), 0.0f, std::cos(radians));
    float factors[2] = {0.0f, 0.0f};
    for (float& factor : factors) {
      // Starting again at the origin makes the length of the position the length of this one step.
      // At 200 units a second for 0.1 s that is 20 units times the factor: 2 for the runner, 19.6
      // and then 19.2 for the walker.
      cl_Vector3 position;
      cl_Vector3 rotation;  // north again: the turn stays as hard
      cl_Vector3 limits(0.0f, 1.0f, 0.0f);
      behavior->Move(0.1f, direction * 5000.0f, 200.0f, 0.0f, position, rotation, limits);
      factor = behavior->GetSpeedFactor();
      EXPECT_NEAR(position.Scalar(), 20.0f * factor, 1e-3f) << c.m_TargetHeading;
    }
    EXPECT_NEAR(factors[0], c.m_FirstFactor, 1e-6f) << c.m_TargetHeading << " " << c.m_Speed;
    EXPECT_NEAR(factors[1], c.m_SecondFactor, 1e-6f) << c.m_TargetHeading << " " << c.m_Speed;
  }
}

// Checks the arrival, which begins when the step's target is less than a unit away. What follows
// depends on the controller's rotation target: none, a locator that aligns, a locator that does
// not, or an object to be faced by force.
TEST_F(SimMoveBehaviorTest, WithinOneUnitTheSimTakesItsLocatorsPlaceAndTurnsToItsHeading) {
  cl_SmartPointer<playcore::cl_Position> bench = new playcore::cl_Position();
  // From where the sim will stand, at (1, 0, 1), the squared distance is 29 * 29 + 39 * 39 = 2362,
  // below the limit of 3000.
  bench->SetPosition(cl_Vector3(30.0f, 0.0f, 40.0f));  // 50 away: within the square root of 3000
  bench->SetRotation(cl_Vector3(0.0f, 120.0f, 0.0f));
  bench->AlignTo(true);
  cl_Vector3 limits(0.0f, 70.0f, 0.0f);

  // Nothing to face: reached at once, nothing moves.
  cl_Vector3 position(1.0f, 0.0f, 1.0f);
  cl_Vector3 rotation;
  // Cleared by hand, so that a true afterwards can come from this Move alone. The target is about
  // 0.71 units away, which counts as arrived.
  m_spBehavior->SetRotationTargetReached(false);
  m_spBehavior->Move(0.1f, cl_Vector3(1.5f, 0.0f, 1.5f), 160.0f, 0.0f, position, rotation, limits);
  EXPECT_TRUE(m_spBehavior->GetRotationTargetReached());
  EXPECT_EQ(position, cl_Vector3(1.0f, 0.0f, 1.0f));

  // An aligning locator: the sim stands on it and turns to its heading, reached within 5 degrees.
  ASSERT_TRUE(SetRotationTargetNode(bench, false));
  float turned = 0.0f;
  int steps = 0;
  // Each step turns 7 degrees, 70 a second for 0.1 s. After sixteen of them the heading is 112 and
  // 8 degrees are missing, too many; the seventeenth gives 119, one short of 120, which counts as
  // reached. The limit of 20 keeps a fault from looping forever.
  while (!m_spBehavior->GetRotationTargetReached() && steps < 20) {
    // The sim's own position is passed as the target too, so each of these steps counts as an
    // arrival and the moved distance stays 0 even when the sim is put on the bench.
    m_spBehavior->Move(0.1f, position, 160.0f, 0.0f, position, rotation, limits);
    if (steps == 0) {
      EXPECT_EQ(position, cl_Vector3(30.0f, 0.0f, 40.0f));
      turned = rotation.y;
    }
    ++steps;
  }
  EXPECT_FLOAT_EQ(turned, 7.0f);
  EXPECT_TRUE(m_spBehavior->GetRotationTargetReached());
  EXPECT_FLOAT_EQ(rotation.y, 119.0f);  // reached within 5 degrees, before the turn's end
  EXPECT_FLOAT_EQ(m_spBehavior->GetMovedDistance(), 0.0f);

  // A locator that does not align is reached as it is; one too far away is not stood on.
  cl_SmartPointer<playcore::cl_Position> mark = new playcore::cl_Position();
  // The squared distance from the origin is 16200, far over 3000. As long as the mark does not
  // align this is of no account; once AlignTo(true) is set, it is what keeps the sim from jumping
  // there.
  mark->SetPosition(cl_Vector3(90.0f, 0.0f, 90.0f));
  ASSERT_TRUE(SetRotationTargetNode(mark, false));
  m_spBehavior->SetRotationTargetReached(false);
  cl_Vector3 here(0.0f, 0.0f, 0.0f);
  m_spBehavior->Move(0.1f, here, 160.0f, 0.0f, here, rotation, limits);
  EXPECT_TRUE(m_spBehavior->GetRotationTargetReached());
  mark->AlignTo(true);
  m_spBehavior->SetRotationTargetReached(false);
  m_spBehavior->Move(0.1f, here, 160.0f, 0.0f, here, rotation, limits);
  EXPECT_EQ(here, cl_Vector3(0.0f, 0.0f, 0.0f));

  // Forced, the sim turns towards the object where it stands, not to its heading.
  cl_ModelSim* other = NewSim(nullptr);
  // The object lies at heading 90 from the origin. The sim faces 60, so turning towards the object
  // gives 67, while turning to the object's own heading of 300 would go the short way back and
  // give 53. The sim does not take the object's place either.
  other->SetPosition(cl_Vector3(100.0f, 0.0f, 0.0f));  // due east
  other->SetRotation(cl_Vector3(0.0f, 300.0f, 0.0f));
  ASSERT_TRUE(SetRotationTargetNode(other, true));
  cl_Vector3 facing(0.0f, 60.0f, 0.0f);
  cl_Vector3 origin;
  m_spBehavior->Move(0.1f, origin, 160.0f, 0.0f, origin, facing, limits);
  EXPECT_FLOAT_EQ(facing.y, 67.0f);
  EXPECT_EQ(origin, cl_Vector3());
}

// ---- the loop animation ----

TEST_F(SimMoveBehaviorTest, StanceChangesPlayTheirTransitionsWithTheirOwnDraws) {
  // One stance change and its outcome. With a transition, m_SyncLine is the line the sync log must
  // hold for the draw that varies the playing speed; without one, no draw may be logged and m_Loop
  // names what is chosen.
  struct st_Case {
    en_SimStance m_From, m_To;
    char const* m_Transition;  // null: the loop named in m_Loop
    int m_SyncLine;
    char const* m_Loop;
  };
  // Pairs without a transition end in two ways. Some keep the loop of the old stance, as sitting
  // to kneeling keeps "sit_idle", and some choose no loop at all, as sitting to lying does. The
  // names follow the code and not the stance: sitting to crouching plays "crouch_up".
  std::vector<st_Case> const cases = {
      {EN_SIMSTANCE_STAND, EN_SIMSTANCE_SIT, "sit_down", 355, nullptr},
      {EN_SIMSTANCE_STAND, EN_SIMSTANCE_LAY, "lay_down", 348, nullptr},
      {EN_SIMSTANCE_STAND, EN_SIMSTANCE_CROUCH, "crouch_down", 362, nullptr},
      {EN_SIMSTANCE_STAND, EN_SIMSTANCE_KNEEL, "knee_down", 369, nullptr},
      {EN_SIMSTANCE_STAND, EN_SIMSTANCE_SIT_GROUND, "sit_down_ground", 383, nullptr},
      {EN_SIMSTANCE_STAND, EN_SIMSTANCE_LAY_GROUND, "sit_ground_to_lay", 376, nullptr},
      {EN_SIMSTANCE_STAND, EN_SIMSTANCE_SIT_BENCH, "bench_sit_down", 390, nullptr},
      {EN_SIMSTANCE_SIT, EN_SIMSTANCE_STAND, "stand_up", 631, nullptr},
      {EN_SIMSTANCE_SIT, EN_SIMSTANCE_CROUCH, "crouch_up", 638, nullptr},
      {EN_SIMSTANCE_SIT, EN_SIMSTANCE_LAY, nullptr, 0, "-1"},
      {EN_SIMSTANCE_SIT, EN_SIMSTANCE_KNEEL, nullptr, 0, "sit_idle"},
      {EN_SIMSTANCE_LAY, EN_SIMSTANCE_STAND, "get_up", 670, nullptr},
      {EN_SIMSTANCE_LAY, EN_SIMSTANCE_SIT, nullptr, 0, "-1"},
      {EN_SIMSTANCE_LAY, EN_SIMSTANCE_CROUCH, nullptr, 0, "sleep_idle"},
      {EN_SIMSTANCE_CROUCH, EN_SIMSTANCE_STAND, "crouch_up", 513, nullptr},
      {EN_SIMSTANCE_CROUCH, EN_SIMSTANCE_SIT, nullptr, 0, "crouch_idle"},
      {EN_SIMSTANCE_KNEEL, EN_SIMSTANCE_STAND, "knee_stand_up", 611, nullptr},
      {EN_SIMSTANCE_KNEEL, EN_SIMSTANCE_LAY, nullptr, 0, "knee_idle"},
      {EN_SIMSTANCE_SIT_GROUND, EN_SIMSTANCE_STAND, "stand_up_ground", 564, nullptr},
      {EN_SIMSTANCE_SIT_GROUND, EN_SIMSTANCE_LAY_GROUND, "sit_down_ground", 571, nullptr},
      {EN_SIMSTANCE_SIT_GROUND, EN_SIMSTANCE_SIT, nullptr, 0, "sit_ground_idle"},
      {EN_SIMSTANCE_LAY_GROUND, EN_SIMSTANCE_STAND, "stand_up_ground", 536, nullptr},
      {EN_SIMSTANCE_LAY_GROUND, EN_SIMSTANCE_SIT_GROUND, "lay_to_sit_up", 543, nullptr},
      {EN_SIMSTANCE_LAY_GROUND, EN_SIMSTANCE_LAY, nullptr, 0, "lie_idle"},
      {EN_SIMSTANCE_SIT_BENCH, EN_SIMSTANCE_STAND, "bench_stand_up", 591, nullptr},
      {EN_SIMSTANCE_SIT_BENCH, EN_SIMSTANCE_SIT, nullptr, 0, "bench_sit_idle"},
  };
  for (st_Case const& c : cases) {
    // Each case has its own sim, controller and behaviour, so no one-shot or half-finished stance
    // of an earlier case can be mistaken for this one's result.
    cl_ModelSim* sim = NewSim();
    cl_SmartPointer<cl_MovementCtrl> ctrl = new cl_MovementCtrl();
    cl_SmartPointer<cl_SimMoveBehavior> behavior = new cl_SimMoveBehavior();
    ASSERT_TRUE(ctrl->Init(behavior, sim, sim->m_spBody));
    behavior->InitRenderData();
    // Into the starting stance: its transition plays, then the next two choices complete it.
    behavior->SetSimStance(c.m_From);
    // For a case that starts from standing no transition is played, and the three choices leave
    // the stance as it is.
    for (int i = 0; i < 3; ++i) behavior->GetAnimationLoopByState();
    ASSERT_EQ(behavior->GetSimStance(), c.m_From);

    // Started only now, so that the draw of the way into the starting stance is not among the
    // lines compared below.
    StartSyncLog();
    // The 5 seconds are returned for each pair here, with or without a transition. The call only
    // accepts the wish; the animation and its draw come with the next choice.
    EXPECT_FLOAT_EQ(behavior->SetSimStance(c.m_To), 5.0f);
    int const loop = behavior->GetAnimationLoopByState();
    std::vector<int> const lines = SyncLines();
    StopSyncLog();
    drawcore::i_AnimatedObject3D& animated = *sim->m_spAnimated;
    if (c.m_Transition) {
      // While a transition plays there is no loop to run under it, hence -1.
      EXPECT_EQ(loop, -1) << c.m_From << " to " << c.m_To;
      int const played = CurrentOneShot(*sim);
      ASSERT_GE(played, 0) << c.m_From << " to " << c.m_To;
      EXPECT_STREQ(animated.GetAnimationName(played), c.m_Transition);
      EXPECT_EQ(lines, std::vector<int>{c.m_SyncLine}) << c.m_Transition;
      // Played at 0.75 up to 1.25 of its speed; it hands over 0.3 s before its end.
      float const length = animated.GetAnimationLength(played);
      // Turns the behaviour's reckoning round: the transition time is the length divided by the
      // speed, less 0.3 s. A clip of 3 s at speed 1.25 lasts 2.4 s and gives 2.1 s; back again, 3
      // / (2.1 + 0.3) = 1.25. The small margin on the lower bound allows for rounding, and the
      // upper bound is excluded.
      float const speed = length / (behavior->GetTransitionTime() + 0.3f);
      EXPECT_GE(speed, 0.75f - 1e-5f) << c.m_Transition;
      EXPECT_LT(speed, 1.25f) << c.m_Transition;
    } else {
      // A negative id is not passed to GetAnimationName; it is compared as the text "-1", as
      // NameOf does.
      EXPECT_EQ(loop < 0 ? std::string("-1") : animated.GetAnimationName(loop), c.m_Loop)
          << c.m_From << " to " << c.m_To;
      EXPECT_TRUE(lines.empty());
    }
  }
}

TEST_F(SimMoveBehaviorTest, TheLoopOfAStandingSimFollowsItsActivity) {
  // The loops expected for one activity, first moving and then standing. Where an activity has no
  // loop of its own for one of them, the general rule's "walk" or "idle" is expected.
  struct st_Case {
    en_SimActivity m_Activity;
    char const* m_Walking;
    char const* m_Standing;
  };
  // "walk" and "idle" are the general rule of a healthy adult man walking 16 units an update.
  std::vector<st_Case> const cases = {
      {EN_SIMACTIVITY_NONE, "walk", "idle"},
      {EN_SIMACTIVITY_WAGON_DRAW, "barrow_loop", "barrow_idle"},
      {EN_SIMACTIVITY_WAGON_STEER, "walk", "idle"},
      {EN_SIMACTIVITY_FIGHTING, "walk", "fight_idle_01"},
      {EN_SIMACTIVITY_FIGHTING_UNARMED, "walk", "fistfight_idle_01"},
      {EN_SIMACTIVITY_DRUNK, "walk_drunk_male", "idle_drunk"},
      {EN_SIMACTIVITY_CARRY, "walk_twohand", "carry_twohand_idle"},
      {EN_SIMACTIVITY_CARRY_PEEL, "peel_walk", "peel_idle"},
      {EN_SIMACTIVITY_ARRESTED, "arrested_walk", "arrested_loop_01"},
      {EN_SIMACTIVITY_CONVERSE, "walk", "idle_smooth"},
      {EN_SIMACTIVITY_PILLORY, "walk", "pillory_idle"},
      {EN_SIMACTIVITY_EXECUTE, "walk", "execute_loop"},
      {EN_SIMACTIVITY_UNCONSCIOUS, "walk", "unconscious_idle"},
      {EN_SIMACTIVITY_CARRY_WOOD, "carry_wood_walk", "carry_wood_idle"},
      {EN_SIMACTIVITY_CHILD_PLAY, "walk", "child_play_02_loop"},
      {EN_SIMACTIVITY_CHOP, "walk", "chop_loop"},
      {EN_SIMACTIVITY_DUEL, "duel_walk", "duel_idle"},
      {EN_SIMACTIVITY_DUEL_SHOOT, "walk", "duel_shoot_idle"},
      {EN_SIMACTIVITY_SICK, "walk_sick", "idle"},
      {EN_SIMACTIVITY_HOBBLE, "hobble", "idle"},
  };
  for (st_Case const& c : cases) {
    // Going through NONE ends the previous activity. After DUEL_SHOOT this leads only back to
    // DUEL, which the next call then replaces, so the assertion on the activity holds there too.
    m_spBehavior->SetActivity(EN_SIMACTIVITY_NONE);
    m_spBehavior->SetActivity(c.m_Activity);
    ASSERT_EQ(m_spBehavior->GetActivity(), c.m_Activity);
    m_spBehavior->SetMoveSpeed(EN_SIMMOVESPEED_WALK);
    Moved(16.0f);
    EXPECT_EQ(Loop(), c.m_Walking) << c.m_Activity;
    // Standing is set by hand here. RunAnims keeps the wagon activities moving when the distance
    // is 0, and without the explicit value "barrow_idle" would not be chosen.
    Moved(0.0f, EN_SIMMOVE_STANDING);
    EXPECT_EQ(Loop(), c.m_Standing) << c.m_Activity;
  }
  // A movement value that is neither standing nor moving has no loop.
  m_spBehavior->SetSimMovement(static_cast<en_SimMove>(2));
  EXPECT_EQ(m_spBehavior->GetAnimationLoopByState(), -1);
}

TEST_F(SimMoveBehaviorTest, TheGeneralRuleChoosesByChildhoodHealthGenderSpeedAndDistance) {
  // Pins the distances at which the loop changes. A run needs more than 15 units, and exactly 15
  // still gives "walk"; a walk needs more than 4, and exactly 4 gives "idle". Sneaking starts
  // between 0.1 and 0.2 units, so a very slow sneaker still moves its legs.
  struct st_Case {
    en_SimMoveSpeed m_Speed;
    float m_Moved;
    char const* m_Loop;
  };
  for (st_Case const c :
       {st_Case{EN_SIMMOVESPEED_RUN, 15.5f, "run"}, st_Case{EN_SIMMOVESPEED_RUN, 15.0f, "walk"},
        st_Case{EN_SIMMOVESPEED_RUN, 0.5f, "walk"}, st_Case{EN_SIMMOVESPEED_RUN, 0.1f, "idle"},
        st_Case{EN_SIMMOVESPEED_WALK, 15.5f, "walk"}, st_Case{EN_SIMMOVESPEED_WALK, 4.5f, "walk"},
        st_Case{EN_SIMMOVESPEED_WALK, 4.0f, "idle"},
        st_Case{EN_SIMMOVESPEED_SNEAK, 20.0f, "sneak_male"},
        st_Case{EN_SIMMOVESPEED_SNEAK, 0.2f, "sneak_male"},
        st_Case{EN_SIMMOVESPEED_SNEAK, 0.1f, "idle"}}) {
    m_spBehavior->SetMoveSpeed(c.m_Speed);
    m_spBehavior->RunAnims(cl_Vector3(c.m_Moved, 0.0f, 0.0f), cl_Vector3(), 0.0f, 0.1f);
    // Moving is forced after RunAnims so that an "idle" in the table comes from the distance rule
    // and not from a sim that counts as standing.
    m_spBehavior->SetSimMovement(EN_SIMMOVE_MOVING);
    EXPECT_EQ(Loop(), c.m_Loop) << c.m_Speed << " " << c.m_Moved;
  }

  // Indoors the distance of a sub-step stands for ten: 0.5 units walk there.
  m_spBehavior->GetActualPathPrefID(m_spWorld->GetTerrainID() + 1000, false);
  ASSERT_TRUE(m_spBehavior->IsIndoor());
  m_spBehavior->SetMoveSpeed(EN_SIMMOVESPEED_WALK);
  // Ten times 0.5 gives 5 units, over the 4 a walk needs. Outdoors the same step would leave the
  // sim in "idle".
  m_spBehavior->RunAnims(cl_Vector3(0.5f, 0.0f, 0.0f), cl_Vector3(), 0.0f, 0.1f);
  EXPECT_EQ(NameOf(Animated().GetCurrentAnimation()), "walk");
  EXPECT_FLOAT_EQ(m_spBehavior->GetMovedDistance(), 5.0f);

  // A child jumps; a dead body's health has no moving or idle loop.
  SetState(STATE_CHILD);
  Moved(20.0f);
  EXPECT_EQ(Loop(), "child_jump");
  // The fixture's SetState can only set a state, so the child state is taken away on the sim
  // itself. Otherwise the child's rule would still apply to the health case below.
  m_pSim->SetState(STATE_CHILD, false);
  m_spBehavior->SetSimHealth(EN_SIMHEALTH_DEAD);
  Moved(20.0f);
  EXPECT_EQ(Loop(), "-1");
}

TEST_F(SimMoveBehaviorTest, AWomanWalksAndConversesInHerOwnSet) {
  cl_ModelSim* woman = NewSim();
  // The gender is kept in the sim's character system. It is set before the controller and the
  // behaviour are initialised, and IsMale below shows that the behaviour took it over.
  woman->MakeCharacterSystem()->SetGender(0);
  cl_SmartPointer<cl_MovementCtrl> ctrl = new cl_MovementCtrl();
  cl_SmartPointer<cl_SimMoveBehavior> behavior = new cl_SimMoveBehavior();
  ASSERT_TRUE(ctrl->Init(behavior, woman, woman->m_spBody));
  behavior->InitRenderData();
  EXPECT_FALSE(behavior->IsMale());
  drawcore::i_AnimatedObject3D& animated = *woman->m_spAnimated;
  behavior->SetMoveSpeed(EN_SIMMOVESPEED_RUN);
  // 20 units are over the 15 a run needs. The distance stays stored, so the sneaking loop below
  // can be chosen without another RunAnims.
  behavior->RunAnims(cl_Vector3(20.0f, 0.0f, 0.0f), cl_Vector3(), 0.0f, 0.1f);
  EXPECT_STREQ(animated.GetAnimationName(behavior->GetAnimationLoopByState()), "run_female");
  behavior->SetMoveSpeed(EN_SIMMOVESPEED_SNEAK);
  EXPECT_STREQ(animated.GetAnimationName(behavior->GetAnimationLoopByState()), "sneak_female");
  behavior->SetSimMovement(EN_SIMMOVE_STANDING);
  behavior->SetActivity(EN_SIMACTIVITY_CONVERSE);
  // Compared with the shared id and not with a name. A man in the same activity gets
  // "idle_smooth".
  EXPECT_EQ(behavior->GetAnimationLoopByState(),
            cl_SimMoveBehavior::s_iAnimID_Loop_Stand_Idle_Female_Conversing);
}

TEST_F(SimMoveBehaviorTest, TheDeadAndTheUnconsciousLieAsTheirStateSays) {
  struct st_Case {
    // Points to the state mask, so the value is read when the state is set on the sim and not
    // copied into the table.
    uint64_t* m_State;
    char const* m_Impact;
    char const* m_Loop;
  };
  // The impact on the sim picks the pose of the dead: no impact gives the general "death_idle",
  // and the three named ones each have their own. A sim that is only unconscious gets the same
  // loop as one killed while unconscious.
  for (st_Case const c : {st_Case{&STATE_DEAD, nullptr, "death_idle"},
                          st_Case{&STATE_DEAD, "SenilDecay", "sleep_idle"},
                          st_Case{&STATE_DEAD, "Executed", "execute_idle"},
                          st_Case{&STATE_DEAD, "UnconsciousKill", "unconscious_idle"},
                          st_Case{&STATE_UNCONSCIOUS, nullptr, "unconscious_idle"}}) {
    cl_ModelSim* sim = NewSim();
    cl_SmartPointer<cl_MovementCtrl> ctrl = new cl_MovementCtrl();
    cl_SmartPointer<cl_SimMoveBehavior> behavior = new cl_SimMoveBehavior();
    ASSERT_TRUE(ctrl->Init(behavior, sim, sim->m_spBody));
    behavior->InitRenderData();
    if (c.m_Impact) {
      sim->GetImpactHolder().AddImpact(cl_GImpact(
          static_cast<uint32_t>(playcore::lookup::impact::Name2ID(c.m_Impact)), 1.0f, 1, 0.0f));
    }
    sim->SetState(*c.m_State, true);
    int const loop = behavior->GetAnimationLoopByState();
    EXPECT_STREQ(loop < 0 ? "-1" : sim->m_spAnimated->GetAnimationName(loop), c.m_Loop)
        << (c.m_Impact ? c.m_Impact : "");

    // Only the stance of the dead is taken.
    EXPECT_EQ(behavior->SetSimStance(EN_SIMSTANCE_SIT), 0.0f);
    EXPECT_EQ(behavior->GetSimTargetStance(), EN_SIMSTANCE_STAND);
    EXPECT_EQ(behavior->SetSimStance(EN_SIMSTANCE_DEAD), 5.0f);
    EXPECT_EQ(behavior->GetSimTargetStance(), EN_SIMSTANCE_DEAD);
  }
}

// ---- stance and activity changes ----

TEST_F(SimMoveBehaviorTest, AStanceChangePausesTheControllerForTheTransitionAndCompletesAfterIt) {
  // The whole course of a change: the wish, the transition with the controller paused, and the new
  // stance after it. The stance still reads as standing while "sit_down" plays, so code that asks
  // for it in between sees the old one.
  m_spBehavior->SetSimStance(EN_SIMSTANCE_SIT);
  m_spBehavior->RunAnims(cl_Vector3(), cl_Vector3(), 0.0f, 0.1f);
  EXPECT_EQ(OneShot(), "sit_down");
  float const transition = m_spBehavior->GetTransitionTime();
  EXPECT_GT(transition, 0.0f);
  EXPECT_TRUE(m_spCtrl->IsPaused());
  EXPECT_EQ(m_spBehavior->GetSimStance(), EN_SIMSTANCE_STAND);

  // After the pause: the first choice ends the transition, the second completes the stance.
  m_spCtrl->Continue();
  m_spBehavior->RunAnims(cl_Vector3(), cl_Vector3(), 0.0f, 0.1f);
  EXPECT_EQ(m_spBehavior->GetSimStance(), EN_SIMSTANCE_SIT);
  EXPECT_EQ(NameOf(Animated().GetCurrentAnimation()), "sit_idle");
  // Asking for the stance the sim already has returns 0: there is nothing to wait for.
  EXPECT_FLOAT_EQ(m_spBehavior->SetSimStance(EN_SIMSTANCE_SIT), 0.0f);

  // A new stance asked for during a transition: the running one ends at once, the new starts.
  m_spBehavior->SetSimStance(EN_SIMSTANCE_STAND);
  m_spBehavior->GetAnimationLoopByState();
  ASSERT_EQ(OneShot(), "stand_up");
  // No further choice is needed here, as SetSimStance starts the new transition itself.
  // "crouch_down" proves that standing up was completed first: from sitting, the way to crouching
  // would have played "crouch_up".
  EXPECT_FLOAT_EQ(m_spBehavior->SetSimStance(EN_SIMSTANCE_CROUCH), 5.0f);
  EXPECT_EQ(m_spBehavior->GetSimStance(), EN_SIMSTANCE_STAND);
  EXPECT_EQ(OneShot(), "crouch_down");
}

TEST_F(SimMoveBehaviorTest, ActivitiesPlayTheirStartAndEndAnimations) {
  struct st_Case {
    en_SimActivity m_Activity;
    char const* m_In;  // null: none
    char const* m_Out;
  };
  std::vector<st_Case> const cases = {
      {EN_SIMACTIVITY_WAGON_DRAW, "barrow_in", "barrow_out"},
      {EN_SIMACTIVITY_WAGON_STEER, nullptr, nullptr},
      {EN_SIMACTIVITY_CARRY, "take_twohand", "put_away_twohand"},
      {EN_SIMACTIVITY_CARRY_PEEL, "peel_take", "peel_put_away"},
      {EN_SIMACTIVITY_ARRESTED, "arrested_in", "arrested_out"},
      {EN_SIMACTIVITY_PILLORY, "pillory_in", "pillory_out"},
      {EN_SIMACTIVITY_EXECUTE, "execute_in", "execute_out"},
      {EN_SIMACTIVITY_UNCONSCIOUS, "unconscious_in", "unconscious_out"},
      {EN_SIMACTIVITY_CARRY_WOOD, "carry_wood_in", "carry_wood_out"},
      {EN_SIMACTIVITY_CHILD_PLAY, "child_play_02_in", "child_play_02_out"},
      {EN_SIMACTIVITY_CHOP, "chop_in", "chop_out"},
      {EN_SIMACTIVITY_DUEL, "duel_in", "duel_out"},
      {EN_SIMACTIVITY_SICK, nullptr, nullptr},
  };
  for (st_Case const& c : cases) {
    // The last one-shot stays readable after it was started, so an activity without a start
    // animation is recognised by an unchanged name and an unchanged transition time.
    std::string const before = OneShot();
    float const time = m_spBehavior->GetTransitionTime();
    float const in = m_spBehavior->SetActivity(c.m_Activity);
    EXPECT_EQ(m_spBehavior->GetActivity(), c.m_Activity);
    if (c.m_In) {
      EXPECT_EQ(OneShot(), c.m_In);
      // The result is the length of the animation less the same 0.3 s as for a stance change, but
      // at plain speed: no draw varies it, so it can be compared directly.
      EXPECT_FLOAT_EQ(in, Animated().GetAnimationLength(Anim(c.m_In)) - 0.3f) << c.m_In;
    } else {
      EXPECT_EQ(OneShot(), before) << c.m_Activity;  // nothing played
      EXPECT_EQ(in, time);
    }
    std::string const during = OneShot();
    float const out = m_spBehavior->SetActivity(EN_SIMACTIVITY_NONE);
    EXPECT_EQ(m_spBehavior->GetActivity(), EN_SIMACTIVITY_NONE);
    if (c.m_Out) {
      EXPECT_EQ(OneShot(), c.m_Out);
      EXPECT_FLOAT_EQ(out, Animated().GetAnimationLength(Anim(c.m_Out)) - 0.3f) << c.m_Out;
    } else {
      EXPECT_EQ(OneShot(), during) << c.m_Activity;
    }
  }

  // Ending the shot leaves the duel; a different activity replaces the old without its end.
  m_spBehavior->SetActivity(EN_SIMACTIVITY_DUEL_SHOOT);
  // Leaving the shot is the one case here where NONE does not end in NONE. The sim is back in the
  // duel and needs a second call to leave that.
  m_spBehavior->SetActivity(EN_SIMACTIVITY_NONE);
  EXPECT_EQ(OneShot(), "duel_shoot_out");
  EXPECT_EQ(m_spBehavior->GetActivity(), EN_SIMACTIVITY_DUEL);
  m_spBehavior->SetActivity(EN_SIMACTIVITY_CARRY);
  // The start of the new activity is played and not "duel_out": going directly from one activity
  // to another skips the end of the first.
  EXPECT_EQ(OneShot(), "take_twohand");
  EXPECT_EQ(m_spBehavior->GetActivity(), EN_SIMACTIVITY_CARRY);
}

TEST_F(SimMoveBehaviorTest, RunAnimsPlaysTheLoopAtTheWalkingPaceOrTheCustomLoop) {
  m_spBehavior->SetMoveSpeed(EN_SIMMOVESPEED_WALK);
  // The distance alone makes the sim count as moving and picks the loop, which is started on the
  // model at once; unlike in the tests above, nothing is set by hand.
  m_spBehavior->RunAnims(cl_Vector3(16.0f, 0.0f, 0.0f), cl_Vector3(), 0.0f, 0.1f);
  EXPECT_EQ(m_spBehavior->GetSimMovement(), EN_SIMMOVE_MOVING);
  EXPECT_EQ(NameOf(Animated().GetCurrentAnimation()), "walk");

  // A custom loop stands until the sim moves; an id of 0 or less clears it.
  EXPECT_FALSE(m_spBehavior->SetCustomAnimationLoop(Anim("chop_loop")));
  m_spBehavior->RunAnims(cl_Vector3(), cl_Vector3(), 0.0f, 0.1f);
  EXPECT_EQ(NameOf(Animated().GetCurrentAnimation()), "chop_loop");
  EXPECT_EQ(m_spBehavior->GetSimMovement(), EN_SIMMOVE_STANDING);
  // Moving drops the custom loop for good. It does not come back when the sim stops; it has to be
  // set again.
  m_spBehavior->RunAnims(cl_Vector3(16.0f, 0.0f, 0.0f), cl_Vector3(), 0.0f, 0.1f);
  EXPECT_EQ(m_spBehavior->GetCustomAnimationLoop(), -1);
  EXPECT_TRUE(m_spBehavior->SetCustomAnimationLoop(0));

  // The wagon activities keep the sim moving while it stands.
  m_spBehavior->SetActivity(EN_SIMACTIVITY_WAGON_DRAW);
  // The first step sets the sim moving, and the second, with no distance, would make any other
  // activity stand. Here the loop stays "barrow_loop" and does not change to "barrow_idle".
  m_spBehavior->RunAnims(cl_Vector3(16.0f, 0.0f, 0.0f), cl_Vector3(), 0.0f, 0.1f);
  m_spBehavior->RunAnims(cl_Vector3(), cl_Vector3(), 0.0f, 0.1f);
  EXPECT_EQ(m_spBehavior->GetSimMovement(), EN_SIMMOVE_MOVING);
  EXPECT_EQ(NameOf(Animated().GetCurrentAnimation()), "barrow_loop");
}

// ---- patterns and shared ids ----

TEST_F(SimMoveBehaviorTest, TheSimsPatternsAreTheBehavioursAndTheTerrainIsOutdoors) {
  // The pattern table and the behaviour's static ids are one and the same storage. The test writes
  // on one side and reads on the other, in both directions.
  SetMovePatternID(EN_MOVEPATTERN_SIM_OUTDOOR, 7);
  SetMovePatternID(EN_MOVEPATTERN_SIM_INDOOR, 8);
  EXPECT_EQ(cl_SimMoveBehavior::s_iOutdoorPatternID, 7);
  EXPECT_EQ(cl_SimMoveBehavior::s_iIndoorPatternID, 8);
  cl_SimMoveBehavior::s_iIndoorPatternID = 9;
  EXPECT_EQ(GetMovePatternID(EN_MOVEPATTERN_SIM_INDOOR), 9);

  // Without terrain every map is indoors.
  EXPECT_EQ(m_spBehavior->GetActualPathPrefID(5, true), 9);
  EXPECT_TRUE(m_spBehavior->IsIndoor());
  playcore::cl_SimObject* terrain = AddTerrain();
  ASSERT_NE(terrain, nullptr);
  // A new behaviour is made after the terrain has been added, so it starts without the indoor
  // state the fixture's one has just taken.
  cl_SmartPointer<cl_SimMoveBehavior> behavior = new cl_SimMoveBehavior();
  ASSERT_TRUE(behavior->Init(m_spCtrl));
  EXPECT_EQ(behavior->GetActualPathPrefID(terrain->GetID(), false), 7);
  EXPECT_FALSE(behavior->IsIndoor());
  // Any id but the terrain's own is indoors, so the next one up is enough, and the same behaviour
  // changes over when asked.
  EXPECT_EQ(behavior->GetActualPathPrefID(terrain->GetID() + 1, false), 9);
  EXPECT_TRUE(behavior->IsIndoor());
  // The ids are static and outlive the test, so they are put back to 0 for the tests that follow.
  SetMovePatternID(EN_MOVEPATTERN_SIM_OUTDOOR, 0);
  SetMovePatternID(EN_MOVEPATTERN_SIM_INDOOR, 0);
}

TEST_F(SimMoveBehaviorTest, TheSharedLoopsAreLoadedOnceByTheFirstSim) {
  // All 46 are in the sample model; the per-sim ones too.
  for (int* id : {&cl_SimMoveBehavior::s_iAnimID_Loop_Stand_Hobble_Walk,
                  &cl_SimMoveBehavior::s_iAnimID_Loop_Kneel_Idle,
                  &cl_SimMoveBehavior::s_iAnimID_Loop_Execute_Dead_Idle,
                  &cl_SimMoveBehavior::s_iAnimID_Loop_Child_Walk})
    EXPECT_GE(*id, 0);
  EXPECT_TRUE(cl_SimMoveBehavior::s_bAnimsLoaded);

  // A second sim with another model keeps the first one's ids.
  int const sitIdle = cl_SimMoveBehavior::s_iAnimID_Loop_Sit_Idle;
  // 999 serves as a marker. If InitRenderData of the second sim loaded the ids again, it would
  // overwrite the marker with the model's own id.
  cl_SimMoveBehavior::s_iAnimID_Loop_Sit_Idle = 999;
  cl_ModelSim* other = NewSim();
  cl_SmartPointer<cl_MovementCtrl> ctrl = new cl_MovementCtrl();
  cl_SmartPointer<cl_SimMoveBehavior> behavior = new cl_SimMoveBehavior();
  ASSERT_TRUE(ctrl->Init(behavior, other, other->m_spBody));
  behavior->InitRenderData();
  EXPECT_EQ(cl_SimMoveBehavior::s_iAnimID_Loop_Sit_Idle, 999);
  cl_SimMoveBehavior::s_iAnimID_Loop_Sit_Idle = sitIdle;
}

// ---- the record ----

// A sim behaviour as an older version wrote it: the height offset from version 2, the sim's
// animation set from version 3, the hard-turn speed factor from version 8.
class cl_OldSimMoveBehavior : public cl_SimMoveBehavior {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_OldSimMoveBehavior"; }
  char const* NameOfBaseClass() const override { return "cl_SimMoveBehavior"; }
  // Calls the Save of the serializable base directly and passes over cl_SimMoveBehavior's own,
  // which would write the current fields. From there on the order and the types of the writes are
  // the old format and must not be changed to suit the present class.
  bool Save(kernel::cl_SerializeStream& stream) override {
    if (!kernel::cl_Serializeable::Save(stream)) return false;
    // Six integers of four bytes each and then the turn that is left, as the seventh value. The
    // values are read back in TheRecordRoundTripsAndOldVersionsLoad, so both places have to change
    // together.
    stream << 3 << 3 << 6 << 1 << 0 << 2 << 12.5f;  // crouching, carrying, wounded, moving, running
    stream.WriteLinkID(nullptr);
    stream.WriteLinkID(nullptr);
    // The false is read back as the rotation target not reached and 3.5 as the moved distance.
    stream << false << 250.0f << true << 45.0f << 3.5f << 0.05f;
    if (ms_Version >= 2) stream << 7.0f;  // height offset
    stream.WriteLinkID(nullptr);
    if (ms_Version >= 3) stream << false;  // a woman
    return true;
  }
  // Decides which optional fields Save writes. It is static, so it applies to each instance, and
  // the test that changes it sets it back to 3.
  static inline unsigned ms_Version = 3;
};
YARVO_IMPLEMENT_CLASS(cl_OldSimMoveBehavior, cl_SimMoveBehavior, 0)

TEST(SimMoveBehaviorRecordTest, TheRecordRoundTripsAndOldVersionsLoad) {
  // The current record: every field apart from its default, the same bytes again.
  cl_SmartPointer<cl_SimMoveBehavior> behavior = new cl_SimMoveBehavior();
  behavior->SetSimStance(EN_SIMSTANCE_KNEEL);
  behavior->SetActivity(EN_SIMACTIVITY_CHOP);
  behavior->SetSimHealth(EN_SIMHEALTH_WOUNDED);
  behavior->SetSimMovement(EN_SIMMOVE_MOVING);
  behavior->SetMoveSpeed(EN_SIMMOVESPEED_SNEAK);
  behavior->SetPreMoveForceAngle(33.0f);
  cl_Vector3 rotation;
  cl_Vector3 limits(0.0f, 10.0f, 0.0f);
  behavior->Rotate(0.5f, rotation, cl_Vector3(0.0f, 90.0f, 0.0f), limits);
  recordtest::t_Bytes const bytes = recordtest::Savegame(*behavior);
  ASSERT_FALSE(bytes.empty());
  cl_SmartPointer<cl_SimMoveBehavior> loaded = recordtest::LoadedFrom<cl_SimMoveBehavior>(bytes);
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(loaded->IsReady());
  // Only the wanted stance can be compared. No animation was chosen, so the change to kneeling has
  // not been carried out.
  EXPECT_EQ(loaded->GetSimTargetStance(), EN_SIMSTANCE_KNEEL);
  EXPECT_EQ(loaded->GetActivity(), EN_SIMACTIVITY_CHOP);
  EXPECT_EQ(loaded->GetSimHealth(), EN_SIMHEALTH_WOUNDED);
  EXPECT_EQ(loaded->GetRequestedMoveSpeed(), EN_SIMMOVESPEED_SNEAK);
  // Saving the loaded behaviour again also covers the fields that have no getter here: one that
  // was lost or changed on the way would alter the bytes.
  EXPECT_EQ(recordtest::Savegame(*loaded), bytes);

  struct st_Case {
    unsigned m_Version;
    float m_HeightOffset;
    bool m_Male;
  };
  // A field missing from the record takes its default: no height offset before version 2, and a
  // man before version 3. Version 3 writes both, and its false for the gender makes the sim a
  // woman.
  for (st_Case const c :
       {st_Case{2, 7.0f, true}, st_Case{3, 7.0f, false}, st_Case{1, 0.0f, true}}) {
    cl_SmartPointer<cl_OldSimMoveBehavior> old = new cl_OldSimMoveBehavior();
    cl_OldSimMoveBehavior::ms_Version = c.m_Version;
    // The version in the class description is lowered while saving, so that it agrees with the
    // fields written. It is put back before loading, because the reader has to run as the current
    // version that meets an old record. Being static, it would otherwise affect each later test as
    // well.
    unsigned const current = i_MovementBehavior::m_cs.m_ClassVersion;
    i_MovementBehavior::m_cs.m_ClassVersion = c.m_Version;
    recordtest::t_Bytes const oldBytes = recordtest::Savegame(*old);
    i_MovementBehavior::m_cs.m_ClassVersion = current;
    cl_SmartPointer<cl_SimMoveBehavior> read = recordtest::LoadedFrom<cl_SimMoveBehavior>(oldBytes);
    ASSERT_NE(read, nullptr) << c.m_Version;
    EXPECT_EQ(read->GetSimStance(), EN_SIMSTANCE_CROUCH);
    EXPECT_EQ(read->GetActivity(), EN_SIMACTIVITY_CARRY);
    EXPECT_EQ(read->GetSimMovement(), EN_SIMMOVE_MOVING);
    EXPECT_EQ(read->GetRequestedMoveSpeed(), EN_SIMMOVESPEED_RUN);
    EXPECT_FALSE(read->GetRotationTargetReached());
    EXPECT_FLOAT_EQ(read->GetMovedDistance(), 3.5f);
    EXPECT_FLOAT_EQ(read->GetHeightOffset(), c.m_HeightOffset) << c.m_Version;
    EXPECT_EQ(read->IsMale(), c.m_Male) << c.m_Version;
    // None of the three versions holds a speed factor, which was added with version 8, so the sim
    // starts at full speed.
    EXPECT_FLOAT_EQ(read->GetSpeedFactor(), 1.0f);
  }
  cl_OldSimMoveBehavior::ms_Version = 3;
}

TEST(SimMoveBehaviorRecordTest, AShortOrNonFiniteRecordFailsWhole) {
  cl_SmartPointer<cl_SimMoveBehavior> behavior = new cl_SimMoveBehavior();
  behavior->SetSimStance(EN_SIMSTANCE_SIT);
  behavior->SetActivity(EN_SIMACTIVITY_DRUNK);
  // Uses Save directly and not a whole savegame, so the bytes begin with the behaviour's own
  // values. This is what makes the offset below valid: six integers of four bytes come first,
  // which puts the turn at byte 24.
  recordtest::t_Bytes const bytes = recordtest::Written(
      [&](kernel::cl_SerializeStream& stream) { return behavior->Save(stream); });
  // The turn left is the seventh value: made not a number, the record is refused.
  recordtest::t_Bytes nan = bytes;
  float const bad = std::nanf("");
  std::memcpy(&nan[24], &bad, 4);
  // One record lacks its last byte, one ends two bytes after the seventh value, and one is
  // complete but holds the value that is not a number.
  for (recordtest::t_Bytes const& damaged :
       {recordtest::t_Bytes(bytes.begin(), bytes.end() - 1),
        recordtest::t_Bytes(bytes.begin(), bytes.begin() + 30), nan}) {
    cl_SmartPointer<cl_SimMoveBehavior> fresh = new cl_SimMoveBehavior();
    EXPECT_FALSE(recordtest::ReadFrom(
        damaged, [&](kernel::cl_SerializeStream& stream) { return fresh->Load(stream); }));
    // A failed load must leave nothing behind. The stance and the activity come before the damage
    // in the record, so they were readable, yet the behaviour still shows its defaults.
    EXPECT_FALSE(fresh->IsReady());
    EXPECT_EQ(fresh->GetSimTargetStance(), EN_SIMSTANCE_STAND);
    EXPECT_EQ(fresh->GetActivity(), EN_SIMACTIVITY_NONE);
  }
  // The counter-check: the same bytes undamaged do load, so the failures above come from the
  // damage and not from the way the record was written.
  cl_SmartPointer<cl_SimMoveBehavior> whole = new cl_SimMoveBehavior();
  EXPECT_TRUE(recordtest::ReadFrom(
      bytes, [&](kernel::cl_SerializeStream& stream) { return whole->Load(stream); }));
  EXPECT_EQ(whole->GetActivity(), EN_SIMACTIVITY_DRUNK);
}

}  // namespace simmovetest
