// Companion animals and their behaviour: an animal walks straight at its target and crawls in a
// hard turn near it, plays its idle, walk, run and fight loops by how far it moved and what it
// does, drops a custom loop when it moves, follows its owner and stands near a standing owner,
// and its records round-trip. The sample sheep brings its four loops.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ObjectWorldFixture.h"
#include "RecordStream.h"
#include "drawcore/AnimatedObject3D.h"
#include "drawcore/World3D.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Animal.h"
#include "orvelgameobjects/AnimalBehavior.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/SimMoveBehavior.h"

namespace animaltest {

using namespace yarvo;
using namespace yarvo::orvelgameobjects;
using services::cl_Vector3;

class AnimalTest : public objtest::ObjectWorldFixture {
 protected:
  void SetUp() override {
    Open(objtest::ReadData("db/State.sql") + objtest::ReadData("db/Impacts.sql"));
    UseDataPackScripts();  // the sample data's model descriptions
    m_spWorld3D =
        DynamicCast<drawcore::i_World3D>(cl_ClassRegistrar::CreateObject("cl_StandInWorld"));
    ASSERT_NE(m_spWorld3D, nullptr);
  }
  void TearDown() override {
    m_spWorld3D = nullptr;
    ObjectWorldFixture::TearDown();
  }

  // A sheep, made by name as the script API makes it, the companion of `owner`.
  cl_Animal* NewSheep(cl_Sim* owner = nullptr) {
    auto* animal = Make<cl_Animal>("cl_Animal");
    EXPECT_NE(animal, nullptr);
    if (animal) animal->InitCompanion("Sheep", owner);
    return animal;
  }
  static cl_AnimalBehavior& Behavior(cl_Animal& animal) {
    return *DynamicCast<cl_AnimalBehavior>(animal.GetMoveCtrl()->GetMovementBehavior());
  }
  // The sheep's own animated model, as a shown world gives it, with its loops taken.
  drawcore::i_AnimatedObject3D* Show() {
    m_spModel = m_spWorld3D->LoadModel("Animals/Sheep.nif");
    EXPECT_NE(m_spModel, nullptr);
    cl_SmartPointer<cl_RootRef> found =
        m_spModel->GetInterface(&drawcore::i_AnimatedObject3D::m_cs, nullptr);
    m_spAnimated = DynamicCast<drawcore::i_AnimatedObject3D>(found.Get());
    EXPECT_NE(m_spAnimated, nullptr);
    return m_spAnimated;
  }

  cl_SmartPointer<drawcore::i_World3D> m_spWorld3D;
  cl_SmartPointer<drawcore::i_Object3D> m_spModel;
  cl_SmartPointer<drawcore::i_AnimatedObject3D> m_spAnimated;
};

// An animal whose animated model is handed to it, as a shown world's model gives it.
class cl_ShownAnimal : public cl_Animal {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_ShownAnimal"; }
  char const* NameOfBaseClass() const override { return "cl_Animal"; }
  drawcore::i_AnimatedObject3D* GetAnimatedObject3D() override { return m_pAnimated; }
  drawcore::i_AnimatedObject3D* m_pAnimated = nullptr;
};
YARVO_IMPLEMENT_CLASS(cl_ShownAnimal, cl_Animal, 0)

TEST_F(AnimalTest, AnAnimalIsMadeByNameInitialisedOnceAndNamedByItsKind) {
  cl_Animal* sheep = NewSheep();
  ASSERT_NE(sheep, nullptr);
  EXPECT_TRUE(sheep->IsAnimalInitialized());
  EXPECT_EQ(std::string(sheep->GetModelName().GetBuffer()), "Animals/Sheep");
  EXPECT_EQ(std::string(sheep->GetAnimalName().GetBuffer()), "Sheep");
  EXPECT_TRUE(sheep->IsAnimated());
  EXPECT_FALSE(sheep->Init(m_spWorld, nullptr));
  EXPECT_TRUE(Behavior(*sheep).IsReady());
  EXPECT_EQ(Behavior(*sheep).GetAnimal(), sheep);
  // An empty kind keeps the model; the name is what follows the first "/".
  sheep->InitCompanion("", static_cast<cl_Sim*>(nullptr));
  EXPECT_EQ(std::string(sheep->GetAnimalName().GetBuffer()), "Sheep");
  sheep->InitCompanion("Dogs/Hound", static_cast<cl_Sim*>(nullptr));
  EXPECT_EQ(std::string(sheep->GetAnimalName().GetBuffer()), "Dogs/Hound");
  EXPECT_TRUE(sheep->CleanUp());
  EXPECT_FALSE(sheep->CleanUp());
}

TEST_F(AnimalTest, AnAnimalStepsStraightAtItsTargetAndCrawlsInAHardTurnWithinOneHundredFiftyUnits) {
  struct st_Case {
    char const* m_What;
    float m_Heading;   // before the step; the target lies at heading 0
    float m_Distance;  // to the target
    float m_Factor;    // of the speed the step takes
  };
  st_Case const cases[] = {
      {"no hard turn", 30.0f, 100.0f, 1.0f},
      {"a hard turn far off", 90.0f, 1000.0f, 0.1f},
      // The distance itself, not its square as for ships.
      {"a hard turn within 150", 90.0f, 149.0f, 0.1f * 0.04f},
      {"a hard turn at 151", 90.0f, 151.0f, 0.1f},
  };
  for (st_Case const& c : cases) {
    cl_Animal* sheep = NewSheep();
    ASSERT_NE(sheep, nullptr);
    cl_AnimalBehavior& behavior = Behavior(*sheep);
    cl_Vector3 position;
    cl_Vector3 rotation(0.0f, c.m_Heading, 0.0f);
    cl_Vector3 limits(0.0f, 10.0f, 0.0f);
    float const result = behavior.Move(0.5f, cl_Vector3(0.0f, 0.0f, c.m_Distance), 200.0f,
                                       c.m_Distance, position, rotation, limits);
    EXPECT_FLOAT_EQ(result, c.m_Distance) << c.m_What;
    float const step = 0.5f * 200.0f * c.m_Factor;
    EXPECT_FLOAT_EQ(behavior.GetMovedDistance(), step) << c.m_What;
    EXPECT_NEAR(std::sqrt(position.x * position.x + position.z * position.z), step, 1e-3f)
        << c.m_What;
    // An animal never waits for its turn to end.
    EXPECT_TRUE(behavior.GetRotationTargetReached()) << c.m_What;
  }
  // Standing: nothing left to go, the squared distance is the answer and nothing moves.
  cl_Animal* sheep = NewSheep();
  cl_Vector3 position(5.0f, 0.0f, 5.0f), rotation;
  cl_Vector3 limits(0.0f, 10.0f, 0.0f);
  EXPECT_FLOAT_EQ(Behavior(*sheep).Move(0.5f, position, 200.0f, 0.0f, position, rotation, limits),
                  0.0f);
  EXPECT_EQ(Behavior(*sheep).GetMovedDistance(), 0.0f);
}

TEST_F(AnimalTest, TheLoopFollowsTheDistanceMovedAndWhatTheAnimalDoes) {
  auto* sheep = Make<cl_ShownAnimal>("cl_ShownAnimal");
  ASSERT_NE(sheep, nullptr);
  sheep->InitCompanion("Sheep", static_cast<cl_Sim*>(nullptr));
  cl_AnimalBehavior& behavior = Behavior(*sheep);
  // Before the model is known every loop plays nothing.
  EXPECT_EQ(behavior.GetIdleLoop(), -1);
  sheep->m_pAnimated = Show();
  behavior.InitRenderData();
  drawcore::i_AnimatedObject3D* animated = sheep->m_pAnimated;
  int const idle = animated->GetAnimationID("sheep_idle_01");
  int const walk = animated->GetAnimationID("sheep_walk");
  int const run = animated->GetAnimationID("sheep_run");
  int const fight = animated->GetAnimationID("sheep_fight");
  ASSERT_TRUE(idle >= 0 && walk >= 0 && run >= 0 && fight >= 0);
  EXPECT_EQ(behavior.GetIdleLoop(), idle);
  EXPECT_EQ(behavior.GetRunLoop(), run);

  // The moved distance of a step (dt 1 at this speed, no turn) chooses the loop.
  struct st_Case {
    float m_Moved;
    int m_Loop;
  };
  for (st_Case const c : {st_Case{0.0f, idle}, st_Case{4.0f, idle}, st_Case{4.5f, walk},
                          st_Case{15.0f, walk}, st_Case{15.5f, run}}) {
    cl_Vector3 position, rotation;
    cl_Vector3 limits(0.0f, 10.0f, 0.0f);
    if (c.m_Moved > 0.0f)
      behavior.Move(1.0f, cl_Vector3(0.0f, 0.0f, 1000.0f), c.m_Moved, 1000.0f, position, rotation,
                    limits);
    else
      behavior.Move(1.0f, position, 0.0f, 0.0f, position, rotation, limits);
    EXPECT_EQ(behavior.GetMovedDistance(), c.m_Moved);
    EXPECT_EQ(behavior.GetCurrentMoveAnimation(), c.m_Loop) << c.m_Moved;
    behavior.SetSimMovement(EN_SIMMOVE_MOVING);
    EXPECT_EQ(behavior.GetAnimationLoopByState(), c.m_Loop) << c.m_Moved;
  }

  // Standing: idle, or the fight loop while fighting; any other movement mode has none.
  behavior.SetSimMovement(EN_SIMMOVE_STANDING);
  EXPECT_EQ(behavior.GetAnimationLoopByState(), idle);
  for (en_SimActivity activity : {EN_SIMACTIVITY_FIGHTING, EN_SIMACTIVITY_FIGHTING_UNARMED}) {
    behavior.SetActivity(activity);
    EXPECT_EQ(behavior.GetAnimationLoopByState(), fight);
  }
  behavior.SetSimMovement(static_cast<en_SimMove>(2));
  EXPECT_EQ(behavior.GetAnimationLoopByState(), -1);
  behavior.SetActivity(EN_SIMACTIVITY_NONE);
  behavior.SetSimMovement(EN_SIMMOVE_STANDING);

  // A custom loop plays while the animal stands and is dropped as soon as it moves.
  behavior.SetCustomAnimationLoop(fight);
  behavior.RunAnims(cl_Vector3(0.05f, 0.0f, 0.0f), cl_Vector3(), 200.0f, 0.1f);
  EXPECT_EQ(animated->GetCurrentAnimation(), fight);
  EXPECT_EQ(behavior.GetCustomAnimationLoop(), fight);
  cl_Vector3 position, rotation;
  cl_Vector3 limits(0.0f, 10.0f, 0.0f);
  behavior.Move(0.1f, cl_Vector3(0.0f, 0.0f, 1000.0f), 200.0f, 1000.0f, position, rotation, limits);
  behavior.RunAnims(cl_Vector3(0.0f, 0.0f, 20.0f), cl_Vector3(), 200.0f, 0.1f);
  EXPECT_EQ(behavior.GetCustomAnimationLoop(), -1);
  EXPECT_EQ(behavior.GetSimMovement(), EN_SIMMOVE_MOVING);
  EXPECT_EQ(animated->GetCurrentAnimation(), run);  // 20 moved in the step
  // Standing still again keeps the mode; the step's distance, now 0, gives the idle loop.
  behavior.Move(0.1f, position, 200.0f, 0.0f, position, rotation, limits);
  behavior.RunAnims(cl_Vector3(), cl_Vector3(), 200.0f, 0.1f);
  EXPECT_EQ(behavior.GetSimMovement(), EN_SIMMOVE_MOVING);
  EXPECT_EQ(animated->GetCurrentAnimation(), idle);
}

TEST_F(AnimalTest, APetStandsNearItsStandingOwnerAndWalksOtherwise) {
  auto* owner = Make<cl_Sim>("cl_Sim");
  ASSERT_NE(owner, nullptr);
  struct st_Case {
    float m_Distance;
    en_SimMove m_Mode;
  };
  for (st_Case const c :
       {st_Case{149.0f, EN_SIMMOVE_STANDING}, st_Case{150.0f, EN_SIMMOVE_MOVING}}) {
    cl_Animal* sheep = NewSheep(owner);
    ASSERT_NE(sheep, nullptr);
    EXPECT_EQ(sheep->GetOwnerCharacter(), owner);
    sheep->SetPosition(cl_Vector3(1000.0f, 0.0f, 1000.0f));
    owner->SetPosition(cl_Vector3(1000.0f + c.m_Distance, 0.0f, 1000.0f));
    en_SimMove const other =
        c.m_Mode == EN_SIMMOVE_MOVING ? EN_SIMMOVE_STANDING : EN_SIMMOVE_MOVING;
    sheep->GetMoveCtrl()->SetSimMovement(other);
    // Decided in the simulation step, before anything is shown; showing it decides nothing.
    sheep->SetupRenderData(0.0f, 0.1f);
    EXPECT_EQ(Behavior(*sheep).GetSimMovement(), other) << c.m_Distance;
    sheep->ProcessCompanion(0.1f);
    EXPECT_EQ(Behavior(*sheep).GetSimMovement(), c.m_Mode) << c.m_Distance;
  }
  // A guard has no owner to follow: its mode stays.
  cl_Animal* guard = NewSheep();
  Behavior(*guard).SetSimMovement(EN_SIMMOVE_MOVING);
  guard->ProcessCompanion(0.1f);
  EXPECT_EQ(Behavior(*guard).GetSimMovement(), EN_SIMMOVE_MOVING);
}

TEST_F(AnimalTest, TheBehavioursRecordRoundTripsAndAShortOneFailsWhole) {
  cl_SmartPointer<cl_AnimalBehavior> behavior = new cl_AnimalBehavior();
  behavior->SetSimMovement(EN_SIMMOVE_MOVING);
  behavior->SetActivity(EN_SIMACTIVITY_FIGHTING);
  recordtest::t_Bytes const bytes = recordtest::Savegame(*behavior);
  cl_SmartPointer<cl_AnimalBehavior> loaded = recordtest::LoadedFrom<cl_AnimalBehavior>(bytes);
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(loaded->IsReady());
  EXPECT_EQ(loaded->GetActivity(), EN_SIMACTIVITY_FIGHTING);
  EXPECT_EQ(recordtest::Savegame(*loaded), bytes);
  recordtest::t_Bytes const own = recordtest::Written(
      [&](kernel::cl_SerializeStream& stream) { return behavior->Save(stream); });
  cl_SmartPointer<cl_AnimalBehavior> fresh = new cl_AnimalBehavior();
  EXPECT_FALSE(recordtest::ReadFrom(
      recordtest::t_Bytes(own.begin(), own.end() - 1),
      [&](kernel::cl_SerializeStream& stream) { return fresh->Load(stream); }));
  EXPECT_FALSE(fresh->IsReady());
}

TEST_F(AnimalTest, OutdoorsAnAnimalTakesThePeoplesOutdoorPatternAndElsewhereTheirIndoorOne) {
  yarvo::playcore::cl_SimObject* terrain = AddTerrain();
  ASSERT_NE(terrain, nullptr);
  int const outdoor = cl_SimMoveBehavior::s_iOutdoorPatternID;
  int const indoor = cl_SimMoveBehavior::s_iIndoorPatternID;
  cl_SimMoveBehavior::s_iOutdoorPatternID = 1;
  cl_SimMoveBehavior::s_iIndoorPatternID = 2;
  cl_Animal* sheep = NewSheep();
  ASSERT_NE(sheep, nullptr);
  cl_AnimalBehavior& behavior = Behavior(*sheep);
  EXPECT_EQ(behavior.GetOutdoorMapID(), -1);
  EXPECT_EQ(behavior.GetActualPathPrefID(terrain->GetID(), true), 1);
  EXPECT_EQ(behavior.GetOutdoorMapID(), terrain->GetID());
  EXPECT_EQ(behavior.GetActualPathPrefID(terrain->GetID() + 100, false), 2);
  cl_SimMoveBehavior::s_iOutdoorPatternID = outdoor;
  cl_SimMoveBehavior::s_iIndoorPatternID = indoor;
}

}  // namespace animaltest
