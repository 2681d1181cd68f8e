// The ambient swarms (birds, butterflies, fish): the angle blend they share with the grazing
// flocks, their per-class constants, showing and hiding by the camera, the birds' height rules,
// the butterflies' flying hours, the fish's jumps, and the switch that hides every animal. They
// run in the stand-in renderer's outdoor scene with the presentation generator replaced by a
// sequence the test chooses.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AreaFixture.h"
#include "ObjectWorldFixture.h"
#include "RecordStream.h"
#include "SimFixture.h"
#include "World3DFixture.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/Terrain3D.h"
#include "drawcore/VectorProperty.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "orvelgameobjects/BirdSwarm.h"
#include "orvelgameobjects/BlendAngle.h"
#include "orvelgameobjects/ButterflySwarm.h"
#include "orvelgameobjects/FishSwarm.h"
#include "orvelgameobjects/GroundAnimalFlock.h"
#include "playcore/PathTerrainTypeMap.h"
#include "playcore/SimWorld.h"

namespace objtest {
namespace {

using yarvo::drawcore::cl_VectorProperty;
using yarvo::services::cl_Vector3;

constexpr char kSql[] = R"(
CREATE TABLE State (id INTEGER PRIMARY KEY, name TEXT, script TEXT);
INSERT INTO State VALUES (0, 'idle', NULL);
)";

// Every draw of the presentation generator gives `value`.
std::function<int()> Always(int value) {
  return [value] { return value; };
}

// A world with the stand-in renderer's outdoor scene: flat ground at height 0 on 4 x 4 points
// 4000 apart, the renderer at "\Renderer" and its main camera at "\Renderer\MainCam". The animal
// models come from the data pack.
class Swarms : public ObjectWorldFixture {
 protected:
  void SetUp() override {
    Open(kSql);
    UseDataPackScripts();
    m_World3D = std::make_unique<world3dtest::cl_World3D>();
    m_spScene = areatest::FlatScene(*m_World3D, m_User, 4, 4000.0f);
    ASSERT_TRUE(m_spScene && m_spScene->GetTerrain());
    m_spWorld->SetTerrain3D(m_spScene);
    m_spCamera = m_World3D->RegisterMainCamera();
    ASSERT_NE(m_spCamera, nullptr);
    cl_GroundAnimalFlock::ms_ShowAnimals = true;
  }
  void TearDown() override {
    cl_GroundAnimalFlock::ms_ShowAnimals = true;
    yarvo::playcore::cl_SimWorld::SetEditor(false);
    m_spWorld->Exit();
    m_spWorld = nullptr;
    world3dtest::cl_World3D::UnregisterMainCamera();
    m_spCamera = nullptr;
    m_spScene = nullptr;
    m_World3D.reset();
    ObjectWorldFixture::TearDown();
  }

  // A swarm of the class made by the world at `pos`, its generator replaced by `rand`.
  template <class T>
  T* Place(char const* className, cl_Vector3 pos = {}, std::function<int()> rand = Always(1234)) {
    yarvo::kernel::cl_PropertyHolder properties;
    cl_VectorProperty::SetValueVector(properties, "Pos", pos);
    auto* swarm = yarvo::DynamicCast<T>(
        static_cast<yarvo::cl_Root*>(m_spWorld->CreateNewObject(className, &properties)));
    if (swarm) swarm->SetRand(std::move(rand));
    return swarm;
  }

  // The model is shown: it is in the outdoor scene.
  bool InScene(yarvo::drawcore::i_Object3D* model) const {
    return model && model->GetScene() == m_spScene;
  }

  std::unique_ptr<world3dtest::cl_World3D> m_World3D;
  cl_SmartPointer<yarvo::drawcore::i_Scene3D> m_spScene;
  cl_SmartPointer<yarvo::drawcore::i_Camera3D> m_spCamera;
};

TEST_F(Swarms, EachClassMakesItsAnimalsFromItsOwnTable) {
  // One draw of 1234 for everything: x and z 1234 % range - range / 2, y 1234 % height,
  // heading 1234 % 360 = 154, the model 1234 % 4 = 2 (the third name).
  auto* birds = Place<cl_BirdSwarm>("cl_BirdSwarm");
  auto* butterflies = Place<cl_ButterflySwarm>("cl_ButterflySwarm");
  auto* fish = Place<cl_FishSwarm>("cl_FishSwarm");
  ASSERT_TRUE(birds && butterflies && fish);
  ASSERT_TRUE(birds->InitRenderData() && butterflies->InitRenderData() && fish->InitRenderData());
  struct st_Case {
    yarvo::playcore::cl_SimObject* m_Swarm;
    char const* m_Class;
    char const* m_Node;
    std::size_t m_Count;
    cl_Vector3 m_Start;
    cl_Vector3 m_Rot;
    yarvo::drawcore::i_Object3D* m_Model;
    char const* m_File;
    float m_Scale;
  } const cases[] = {
      {birds, "cl_BirdSwarm", "Bird Swarm", birds->GetBirds().size(), birds->GetBirds()[0].m_Pos,
       birds->GetBirds()[0].m_Rot, birds->GetBirds()[0].m_spModel, "animals/sparrowwhite01.nif",
       0.5f},
      {butterflies, "cl_ButterflySwarm", "Butterfly Swarm", butterflies->GetButterflies().size(),
       butterflies->GetButterflies()[0].m_Pos, butterflies->GetButterflies()[0].m_Rot,
       butterflies->GetButterflies()[0].m_spModel, "outdoor/butterfly3.nif", 4.0f},
      {fish, "cl_FishSwarm", "Fish Swarm", fish->GetFish().size(), fish->GetFish()[0].m_Pos,
       fish->GetFish()[0].m_Rot, fish->GetFish()[0].m_spModel, "animals/carp.nif", 0.4f},
  };
  cl_Vector3 const starts[] = {{-1266, 1234, -1266}, {-266, 234, -266}, {-266, 234, -266}};
  std::size_t const counts[] = {32, 3, 16};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    st_Case const& c = cases[i];
    SCOPED_TRACE(c.m_Class);
    yarvo::st_ObjectCreateStruct const* cs = yarvo::cl_ClassRegistrar::FindCreateStruct(c.m_Class);
    ASSERT_NE(cs, nullptr);
    EXPECT_EQ(cs->m_ClassVersion, 1u);
    EXPECT_STREQ(cs->m_pBaseCS->m_ClassName, "cl_OrvelObject");
    EXPECT_STREQ(c.m_Swarm->GetName(), c.m_Node);
    EXPECT_EQ(c.m_Count, counts[i]);
    EXPECT_EQ(c.m_Start, starts[i]);
    EXPECT_EQ(c.m_Rot, cl_Vector3(0, 154, 0));
    ASSERT_NE(c.m_Model, nullptr);
    EXPECT_STREQ(c.m_Model->GetModelName(), c.m_File);
    EXPECT_FLOAT_EQ(c.m_Model->GetScale(), c.m_Scale);
    EXPECT_FALSE(InScene(c.m_Model)) << "shown only once the camera is near";
  }
  // Butterflies flutter from a phase in steps of 1/128: 1234 & 127 = 82.
  EXPECT_FLOAT_EQ(butterflies->GetButterflies()[0].m_fPhase, 82.0f / 128.0f);
  EXPECT_EQ(fish->GetFish()[0].m_fSurfaceTimer, -10.0f);
  // The first target is the swarm's place, drawn anew after 6 s.
  EXPECT_EQ(birds->GetTarget(), cl_Vector3());
  EXPECT_FLOAT_EQ(birds->GetTargetTime(), 6.0f);
}

// A world whose animal detail is 0 has a shoal without fish; the birds and butterflies do not ask.
TEST_F(Swarms, NoFishWhenTheWorldShowsNoAnimals) {
  m_spWorld->SetShowAnimalLevel(0);
  auto* fish = Place<cl_FishSwarm>("cl_FishSwarm");
  auto* birds = Place<cl_BirdSwarm>("cl_BirdSwarm");
  ASSERT_TRUE(fish && birds);
  ASSERT_TRUE(fish->InitRenderData() && birds->InitRenderData());
  EXPECT_TRUE(fish->GetFish().empty());
  EXPECT_EQ(birds->GetBirds().size(), 32u);
  fish->CleanUpRenderData();
  m_spWorld->SetShowAnimalLevel(1);
  ASSERT_TRUE(fish->InitRenderData());
  EXPECT_EQ(fish->GetFish().size(), 16u) << "any level above 0 has the whole shoal";
}

// Moves every bird but the first out of everybody's way.
void KeepOnlyTheFirst(cl_BirdSwarm& swarm) {
  std::vector<cl_BirdSwarm::st_Bird>& birds = swarm.GetBirds();
  for (std::size_t i = 1; i < birds.size(); ++i)
    birds[i].m_Pos = cl_Vector3(1.0e6f + 1.0e4f * static_cast<float>(i), 0, 0);
}

TEST_F(Swarms, BirdsAreShownBelow9000AndHiddenBeyond10125) {
  auto* swarm = Place<cl_BirdSwarm>("cl_BirdSwarm", {0, 0, 0});
  ASSERT_NE(swarm, nullptr);
  ASSERT_TRUE(swarm->InitRenderData());
  KeepOnlyTheFirst(*swarm);
  cl_BirdSwarm::st_Bird& bird = swarm->GetBirds()[0];
  // Each step: the camera that far east of the bird, then one frame.
  struct st_Step {
    float m_Distance;
    bool m_Shown;  // afterwards
    bool m_Moved;
  } const steps[] = {
      {9000.0f, false, false},   // not below 9000: stays hidden
      {8999.0f, true, false},    // shown; it moves from the next frame on
      {10125.0f, true, true},    // within the hysteresis it flies on
      {10126.0f, false, false},  // beyond: hidden, and still
      {9500.0f, false, false},   // hidden animals wait for 9000
  };
  for (st_Step const& step : steps) {
    SCOPED_TRACE(step.m_Distance);
    bird.m_Pos = cl_Vector3(0, 1500, 0);
    bird.m_Rot = cl_Vector3();
    m_spCamera->SetPosition(bird.m_Pos + cl_Vector3(step.m_Distance, 0, 0));
    ASSERT_TRUE(swarm->SetupRenderData(0.0f, 0.1f));
    EXPECT_EQ(bird.m_bVisible, step.m_Shown);
    EXPECT_EQ(InScene(bird.m_spModel), step.m_Shown);
    EXPECT_EQ(bird.m_Pos != cl_Vector3(0, 1500, 0), step.m_Moved);
  }
}

TEST_F(Swarms, ABirdKeepsAThousandAboveTheGroundAndPullsUpBelowTwoThousand) {
  // The swarm that high above the flat ground and the bird level with it: far along z from the
  // swarm's centre and with the target on itself, nothing but the height rule touches its pitch.
  auto* swarm = Place<cl_BirdSwarm>("cl_BirdSwarm");
  ASSERT_NE(swarm, nullptr);
  ASSERT_TRUE(swarm->InitRenderData());
  KeepOnlyTheFirst(*swarm);
  cl_BirdSwarm::st_Bird& bird = swarm->GetBirds()[0];
  float const dt = 0.1f;
  struct st_Case {
    float m_Above;   // the bird's height above the ground
    float m_Lifted;  // its height above the ground before it flies on
    float m_Pitch;   // its pitch after the step; NaN: not looked at
  } const cases[] = {
      {900.0f, 1000.0f, NAN},                   // lifted to exactly 1000
      {1000.0f, 1000.0f, -45.0f * 0.5f * dt},   // no lift; the nose comes up
      {1500.0f, 1500.0f, -45.0f * 0.25f * dt},  // towards -45 with 0.25 dt
      {1999.0f, 1999.0f, -45.0f * (1.0f - 1999.0f * 0.0005f) * dt},
      {2500.0f, 2500.0f, 0.0f},  // high enough: left alone
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Above);
    swarm->SetPosition(cl_Vector3(0, c.m_Above, 0));
    ASSERT_TRUE(swarm->SetupRenderData(0.0f, 0.0f));  // takes up the swarm's place
    bird.m_Pos = cl_Vector3(0, 0, 3000);
    bird.m_Rot = cl_Vector3();
    swarm->SetTarget(bird.m_Pos);
    swarm->ProcessBird(bird, dt);
    if (!std::isnan(c.m_Pitch)) {
      EXPECT_NEAR(bird.m_Rot.x, c.m_Pitch, 1e-4f);
    }
    // Flying on moves it by the forward vector's height: -sin(pitch) · 200 · dt.
    float const climb = -std::sin(bird.m_Rot.x * 0.017453292f) * 200.0f * dt;
    EXPECT_NEAR(bird.m_Pos.y + c.m_Above, c.m_Lifted + climb, 1e-2f);
  }
}

TEST_F(Swarms, ALoneBirdSteersForTheSwarmsCentreAndItsTarget) {
  auto* swarm = Place<cl_BirdSwarm>("cl_BirdSwarm", {0, 5000, 0});
  ASSERT_NE(swarm, nullptr);
  ASSERT_TRUE(swarm->InitRenderData());
  KeepOnlyTheFirst(*swarm);
  ASSERT_TRUE(swarm->SetupRenderData(0.0f, 0.0f));
  cl_BirdSwarm::st_Bird& bird = swarm->GetBirds()[0];
  // East of the centre, heading north, the target to the west as well: both pull towards 270.
  bird.m_Pos = cl_Vector3(2000, 0, 0);
  bird.m_Rot = cl_Vector3(0, 0, 0);
  swarm->SetTarget(cl_Vector3(-2000, 0, 0));
  swarm->ProcessBird(bird, 0.5f);
  // 0 is nearer to 270 through -90: the heading turns left, below 0, and the bird banks.
  EXPECT_LT(bird.m_Rot.y, 0.0f);
  EXPECT_GT(bird.m_Rot.y, -90.0f);
  EXPECT_LT(bird.m_Rot.z, 0.0f);
  EXPECT_GE(bird.m_Rot.z, -40.0f);
}

TEST_F(Swarms, ButterfliesFlyByDayOutsideWinterAndAlwaysInTheEditor) {
  auto* swarm = Place<cl_ButterflySwarm>("cl_ButterflySwarm", {0, 0, 0});
  ASSERT_NE(swarm, nullptr);
  ASSERT_TRUE(swarm->InitRenderData());
  struct st_Case {
    en_Season m_Season;
    int m_Hour;
    bool m_Editor;
    bool m_Flying;
  } const cases[] = {
      {EN_SEASON_SUMMER, 19, false, true}, {EN_SEASON_SUMMER, 20, false, false},
      {EN_SEASON_SPRING, 6, false, false}, {EN_SEASON_SPRING, 7, false, true},
      {EN_SEASON_AUTUMN, 12, false, true}, {EN_SEASON_WINTER, 12, false, false},
      {EN_SEASON_WINTER, 23, true, true},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(std::to_string(c.m_Season) + " " + std::to_string(c.m_Hour) +
                 (c.m_Editor ? " editor" : ""));
    m_spWorld->SetTime(c.m_Season, 1400, c.m_Hour, 0);
    yarvo::playcore::cl_SimWorld::SetEditor(c.m_Editor);
    EXPECT_EQ(swarm->IsFlyingTime(), c.m_Flying);
  }
  yarvo::playcore::cl_SimWorld::SetEditor(false);

  // Through the frames: shown at noon, gone at 20:00 and not moving, back at 07:00.
  m_spCamera->SetPosition(cl_Vector3(0, 0, 0));
  std::vector<cl_ButterflySwarm::st_Butterfly>& butterflies = swarm->GetButterflies();
  for (auto& butterfly : butterflies) butterfly.m_Pos = cl_Vector3(100, 100, 100);
  struct st_Frame {
    int m_Hour;
    bool m_Shown;
  } const frames[] = {{12, true}, {20, false}, {3, false}, {7, true}};
  for (st_Frame const& frame : frames) {
    SCOPED_TRACE(frame.m_Hour);
    m_spWorld->SetTime(EN_SEASON_SUMMER, 1400, frame.m_Hour, 0);
    cl_Vector3 const before = butterflies[0].m_Pos;
    ASSERT_TRUE(swarm->SetupRenderData(0.0f, 0.1f));
    EXPECT_EQ(butterflies[0].m_bVisible, frame.m_Shown);
    EXPECT_EQ(InScene(butterflies[0].m_spModel), frame.m_Shown);
    if (!frame.m_Shown) {
      EXPECT_EQ(butterflies[0].m_Pos, before);
    }
  }
}

TEST_F(Swarms, AFishBreakingTheSurfaceJumpsTwelvePercentOfTheTime) {
  // Every draw gives `draw`: the surfacing timer becomes -(draw % 30), and draw % 100 below 12
  // starts a jump.
  struct st_Case {
    int m_Draw;
    bool m_Jumps;
  } const cases[] = {{111, true}, {112, false}, {0, true}, {99, false}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Draw);
    // The shoal high above the ground, so that the ground leaves its fish alone.
    auto* shoal = Place<cl_FishSwarm>("cl_FishSwarm", {0, 1000, 0}, Always(c.m_Draw));
    ASSERT_NE(shoal, nullptr);
    ASSERT_TRUE(shoal->InitRenderData());
    std::vector<cl_FishSwarm::st_Fish>& fish = shoal->GetFish();
    for (std::size_t i = 1; i < fish.size(); ++i)
      fish[i].m_Pos = cl_Vector3(1.0e6f * static_cast<float>(i), 0, 0);
    shoal->SetTarget(cl_Vector3(3000, -50, 0));       // the surface at -50
    ASSERT_TRUE(shoal->SetupRenderData(0.0f, 0.0f));  // takes up the swarm's place
    fish[0].m_Pos = cl_Vector3(3000, -40, 0);
    fish[0].m_Rot = cl_Vector3();
    shoal->ProcessFish(fish[0], 0.1f);
    EXPECT_EQ(fish[0].m_bJumping, c.m_Jumps);
    EXPECT_EQ(fish[0].m_fSurfaceTimer, -static_cast<float>(c.m_Draw % 30));
    if (c.m_Jumps) {
      EXPECT_EQ(fish[0].m_fJumpSpeed, 200.0f);
    } else {
      EXPECT_EQ(fish[0].m_Rot.x, 15.0f);  // nose down, just below the surface
      // Set just below the surface; it swims on nearly level from there.
      EXPECT_NEAR(fish[0].m_Pos.y, -51.0f, 0.5f);
    }
  }
}

TEST_F(Swarms, AJumpingNeighbourCountsWithPitchFive) {
  auto* shoal = Place<cl_FishSwarm>("cl_FishSwarm", {0, 0, 0});
  ASSERT_NE(shoal, nullptr);
  ASSERT_TRUE(shoal->InitRenderData());
  std::vector<cl_FishSwarm::st_Fish>& fish = shoal->GetFish();
  shoal->SetTarget(cl_Vector3(0, 100, 0));  // the surface high above them
  // The fish after one step beside a neighbour of that pitch, jumping or not.
  auto after = [&](float pitch, bool jumping) {
    for (std::size_t i = 2; i < fish.size(); ++i)
      fish[i].m_Pos = cl_Vector3(1.0e6f * static_cast<float>(i), 0, 0);
    fish[0].m_Pos = cl_Vector3(0, -300, 0);
    fish[0].m_Rot = cl_Vector3(0, 90, 0);
    fish[0].m_fSurfaceTimer = -10.0f;
    fish[0].m_bJumping = false;
    fish[1].m_Pos = cl_Vector3(200, -300, 100);
    fish[1].m_Rot = cl_Vector3(pitch, 30, 0);
    fish[1].m_bJumping = jumping;
    shoal->ProcessFish(fish[0], 0.5f);
    return fish[0].m_Rot;
  };
  cl_Vector3 const swimmingAtFive = after(5.0f, false);
  EXPECT_EQ(after(60.0f, true), swimmingAtFive);
  EXPECT_EQ(after(-30.0f, true), swimmingAtFive);
  EXPECT_NE(after(60.0f, false), swimmingAtFive);
}

TEST_F(Swarms, ShowAnimalsOffTakesEveryAnimalOutOfTheScene) {
  auto* birds = Place<cl_BirdSwarm>("cl_BirdSwarm", {0, 0, 0});
  auto* butterflies = Place<cl_ButterflySwarm>("cl_ButterflySwarm", {0, 0, 0});
  auto* fish = Place<cl_FishSwarm>("cl_FishSwarm", {0, 0, 0});
  ASSERT_TRUE(birds && butterflies && fish);
  m_spWorld->SetTime(EN_SEASON_SUMMER, 1400, 12, 0);
  m_spCamera->SetPosition(cl_Vector3(0, 0, 0));
  // Everything visible (the first frame sets up the animals and shows them), then switched off.
  auto frame = [&] {
    birds->SetupRenderData(0.0f, 0.1f);
    butterflies->SetupRenderData(0.0f, 0.1f);
    fish->SetupRenderData(0.0f, 0.1f);
  };
  auto shown = [&] {
    std::vector<std::pair<bool, cl_Vector3>> state;
    for (auto const& a : birds->GetBirds()) state.emplace_back(InScene(a.m_spModel), a.m_Pos);
    for (auto const& a : butterflies->GetButterflies())
      state.emplace_back(InScene(a.m_spModel), a.m_Pos);
    for (auto const& a : fish->GetFish()) state.emplace_back(InScene(a.m_spModel), a.m_Pos);
    return state;
  };
  for (auto& a : birds->GetBirds()) a.m_Pos = cl_Vector3(0, 1000, 0);
  for (auto& a : butterflies->GetButterflies()) a.m_Pos = cl_Vector3(0, 100, 0);
  frame();  // makes the animals at random places
  for (auto& a : birds->GetBirds()) a.m_Pos = cl_Vector3(100, 1000, 0);
  for (auto& a : butterflies->GetButterflies()) a.m_Pos = cl_Vector3(100, 100, 0);
  for (auto& a : fish->GetFish()) a.m_Pos = cl_Vector3(100, -10, 0);
  frame();
  for (auto const& [inScene, pos] : shown()) ASSERT_TRUE(inScene);
  EXPECT_EQ(shown().size(), 32u + 3u + 16u);

  cl_GroundAnimalFlock::ms_ShowAnimals = false;
  auto const before = shown();
  frame();
  frame();
  auto const off = shown();
  for (std::size_t i = 0; i < off.size(); ++i) {
    EXPECT_FALSE(off[i].first) << i;
    EXPECT_EQ(off[i].second, before[i].second) << "nothing moves while hidden: " << i;
  }

  cl_GroundAnimalFlock::ms_ShowAnimals = true;
  frame();
  for (auto const& [inScene, pos] : shown()) EXPECT_TRUE(inScene);
}

TEST_F(Swarms, TheEditorPicksASwarmThroughItsMarker) {
  yarvo::playcore::cl_SimWorld::SetEditor(true);
  auto* swarm = Place<cl_BirdSwarm>("cl_BirdSwarm", {300, 20, 400});
  ASSERT_NE(swarm, nullptr);
  ASSERT_TRUE(swarm->InitRenderData());
  cl_SmartPointer<yarvo::drawcore::i_Object3D> marker = swarm->GetMarker();
  ASSERT_NE(marker, nullptr);
  EXPECT_STREQ(marker->GetModelName(), "MoveCube.nif");
  EXPECT_EQ(swarm->GetModel(), marker);
  EXPECT_FLOAT_EQ(marker->GetScale(), 100.0f);
  EXPECT_TRUE(InScene(marker));
  EXPECT_EQ(marker->GetValueInt("GameObj"), swarm->GetID());
  cl_Vector3 at;
  marker->GetPosition(at);
  EXPECT_EQ(at, cl_Vector3(300, 20, 400));
  // Editing "Pos" moves the swarm and its marker.
  cl_VectorProperty::SetValueVector(*swarm, "Pos", cl_Vector3(-50, 0, 60));
  EXPECT_EQ(swarm->GetSwarmPosition(), cl_Vector3(-50, 0, 60));
  marker->GetPosition(at);
  EXPECT_EQ(at, cl_Vector3(-50, 0, 60));
  // Dropping the render data takes marker and animals out; the next set-up makes them anew.
  ASSERT_TRUE(swarm->CleanUpRenderData());
  EXPECT_FALSE(InScene(marker));
  EXPECT_EQ(swarm->GetMarker(), nullptr);
  EXPECT_TRUE(swarm->GetBirds().empty());
  ASSERT_TRUE(swarm->InitRenderData());
  EXPECT_EQ(swarm->GetBirds().size(), 32u);
}

TEST_F(Swarms, InitOnceOnly) {
  auto* swarm = Place<cl_FishSwarm>("cl_FishSwarm", {1, 2, 3});
  ASSERT_NE(swarm, nullptr);
  yarvo::kernel::cl_PropertyHolder other;
  cl_VectorProperty::SetValueVector(other, "Pos", cl_Vector3(9, 9, 9));
  EXPECT_FALSE(swarm->Init(m_spWorld, &other));
  EXPECT_EQ(swarm->GetSwarmPosition(), cl_Vector3(1, 2, 3));
  EXPECT_TRUE(swarm->CleanUp());
  EXPECT_FALSE(swarm->CleanUp());
}

// Nothing of a swarm's own is saved: its record is the game object's, which round-trips, and a
// record of the first layout takes the swarm's place from the property "Pos".
TEST_F(Swarms, ASwarmsRecordRoundTripsAndTheFirstLayoutTakesItsPlaceFromPos) {
  yarvo::kernel::cl_PropertyHolder properties;
  cl_VectorProperty::SetValueVector(properties, "Pos", cl_Vector3(1, 2, 3));
  for (char const* className : {"cl_BirdSwarm", "cl_ButterflySwarm", "cl_FishSwarm"}) {
    SCOPED_TRACE(className);
    auto* swarm = yarvo::DynamicCast<cl_OrvelObject>(
        static_cast<yarvo::cl_Root*>(m_spWorld->CreateNewObject(className, &properties)));
    ASSERT_NE(swarm, nullptr);
    swarm->SetPosition(cl_Vector3(9, 8, 7));  // moved since; "Pos" keeps the first place
    recordtest::t_Bytes const first = recordtest::Savegame(*swarm);
    ASSERT_FALSE(first.empty());
    cl_SmartPointer<cl_OrvelObject> loaded = recordtest::LoadedFrom<cl_OrvelObject>(first);
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->GetCreateStruct()->m_ClassName, className);
    EXPECT_EQ(recordtest::Savegame(*loaded), first);
    EXPECT_EQ(loaded->GetPosition(), cl_Vector3(9, 8, 7));

    recordtest::t_Bytes old;
    simtest::WithVersion(*swarm->GetCreateStruct(), 0, [&] { old = recordtest::Savegame(*swarm); });
    cl_SmartPointer<cl_OrvelObject> early = recordtest::LoadedFrom<cl_OrvelObject>(old);
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->GetPosition(), cl_Vector3(1, 2, 3));
  }
}

TEST(BlendAngle, HeadsForTheNearestEquivalentOfTheTarget) {
  struct st_Case {
    float m_Current, m_Target, m_Weight, m_Result;
  } const cases[] = {
      {10.0f, 20.0f, 0.5f, 15.0f},     // plain
      {350.0f, 10.0f, 0.5f, 360.0f},   // across 360 the short way: 10 counts as 370
      {10.0f, 350.0f, 0.5f, 0.0f},     // and back: 350 counts as -10
      {725.0f, 10.0f, 0.5f, 547.5f},   // far past 360 the target moves by one turn only
      {-400.0f, 0.0f, 1.0f, -360.0f},  // below -360 likewise
      {100.0f, 280.0f, 0.5f, 190.0f},  // exactly 180 apart: no shift
      {90.0f, -90.0f, 0.25f, 45.0f},   // 180 the other way: none either
      {30.0f, 60.0f, 0.0f, 30.0f},     // no weight, no change
  };
  for (st_Case const& c : cases) {
    float angle = c.m_Current;
    yarvo::orvelgameobjects::ambient::BlendAngle(angle, c.m_Target, c.m_Weight);
    EXPECT_FLOAT_EQ(angle, c.m_Result) << c.m_Current << " towards " << c.m_Target;
  }
  cl_Vector3 angles(350.0f, 10.0f, 0.0f);
  yarvo::orvelgameobjects::ambient::BlendAngle(angles, cl_Vector3(10.0f, 350.0f, 40.0f), 0.5f);
  EXPECT_FLOAT_EQ(angles.x, 360.0f);
  EXPECT_FLOAT_EQ(angles.y, 0.0f);
  EXPECT_FLOAT_EQ(angles.z, 20.0f);
}

}  // namespace
}  // namespace objtest
