// Sims walking with their own behaviour on a bitmap map: their model is made on every peer, shown
// or not, so that animation lengths steer them alike; a one-shot animation pauses the walk; a sim
// with its controller and behaviour comes back from a savegame byte for byte; two worlds of one
// seed, one shown and one not, move their sims alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "MoveCtrlFixture.h"
#include "SimsFixture.h"
#include "SyncLogSwitch.h"
#include "WorldSavegame.h"
#include "drawcore/AnimatedObject3D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/World3D.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/OrvelTextParser.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/SimMoveBehavior.h"
#include "playcore/TextSystem.h"
#include "services/MemStream.h"
#include "services/SyncLogger.h"

namespace movetest {
namespace {

constexpr int kSimMovementMap = 9001;

class SimMovementTest : public MoveCtrlFixture {
 protected:
  void SetUp() override {
    MoveCtrlFixture::SetUp();
    // The character tables a sim reads, and the sims' model description under the data root.
    playcore::cl_TextSystem::ReleaseInstance();
    cl_Sim::FreeStatics();
    cl_Sim::SetNameLanguage("english");
    cl_CharacterSystem::ClearLookupTables();
    DropDatabase();
    MakeDatabase(simfixture::CharacterTablesSql());
    i_GLImpactHolder::ResetDefaultLookup();
    playcore::lookup::ClearGameLookups();
    cl_OrvelObject::InitState();
    playcore::cl_TextSystem::GetInstance()->Init(new cl_OrvelTextParser());
    std::filesystem::create_directories(m_Root / "data" / "characters");
    // The sims' own animated objects play the characters' animation set.
    for (char const* model : {"sim.model.json", "CharacterAnimation.model.json"}) {
      std::filesystem::copy_file(
          std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / "characters" / model,
          m_Root / "data" / "characters" / model);
    }
    cl_SimMoveBehavior::ResetSharedAnimations();
    m_SavedPatterns[0] = cl_SimMoveBehavior::s_iOutdoorPatternID;
    m_SavedPatterns[1] = cl_SimMoveBehavior::s_iIndoorPatternID;
    cl_SimMoveBehavior::s_iOutdoorPatternID = kPattern;
    cl_SimMoveBehavior::s_iIndoorPatternID = kPattern;
    AddMap(kSimMovementMap, Open(120, 60));
  }
  void TearDown() override {
    synclogtest::Stop();
    cl_SimMoveBehavior::s_iOutdoorPatternID = m_SavedPatterns[0];
    cl_SimMoveBehavior::s_iIndoorPatternID = m_SavedPatterns[1];
    cl_SimMoveBehavior::ResetSharedAnimations();
    playcore::cl_TextSystem::ReleaseInstance();
    cl_Sim::FreeStatics();
    cl_CharacterSystem::ClearLookupTables();
    MoveCtrlFixture::TearDown();
  }

  // A sim made as the game makes one, standing on the map at the cell, walking with its own
  // behaviour.
  cl_Sim* PlaceSim(int x, int y) {
    cl_Sim* sim = cl_Sim::Create(m_spWorld, nullptr, -1, -1, 0, 0);
    EXPECT_NE(sim, nullptr);
    if (!sim) return nullptr;
    sim->SetMoveArea(m_spWorld->GetObjectByID(kSimMovementMap), true);
    sim->SetPosition(At(kSimMovementMap, x, y));
    cl_MovementCtrl* ctrl = sim->GetMoveCtrl();
    EXPECT_NE(ctrl, nullptr);
    if (ctrl && !ctrl->GetMovementBehavior()) {
      EXPECT_TRUE(
          ctrl->Init(cl_SmartPointer<i_MovementBehavior>(new cl_SimMoveBehavior()), sim, nullptr));
    }
    sim->InitPhysicsData(0.0f);
    return sim;
  }
  // One frame of the sim as the world runs it: its update (the status it answers), then the
  // physics frame that counts its one-shot animation down.
  static Status StepSim(cl_Sim& sim, float dt) {
    cl_Vector3 position = sim.GetPosition();
    cl_Vector3 rotation = sim.GetRotation();
    Status const status = sim.GetMoveCtrl()->ProcessUpdate(dt, position, rotation);
    sim.GetMoveCtrl()->GetMovementBehavior()->SetPosition(position);
    sim.SetRotation(rotation);
    sim.ProcessPhysicsEvent(0.0f, dt);
    return status;
  }

  int m_SavedPatterns[2] = {0, 0};
};

TEST_F(SimMovementTest, ASimAnimatesFromItsOwnModelInAWorldThatShowsNothing) {
  ASSERT_FALSE(m_spWorld->GetRenderable());
  ASSERT_EQ(m_spWorld->GetWorld3D(), nullptr);
  cl_Sim* sim = PlaceSim(10, 30);
  ASSERT_NE(sim, nullptr);
  drawcore::i_AnimatedObject3D* animated = sim->GetAnimatedObject3D();
  ASSERT_NE(animated, nullptr);
  EXPECT_EQ(sim->GetAnimatedObject3D(), animated);  // made once
  EXPECT_FLOAT_EQ(sim->GetAnimationLength("arrested_in", 0), 1.2f);
  // The behaviour took its ids when the controller was handed it, without render data.
  cl_SimMoveBehavior* behavior =
      DynamicCast<cl_SimMoveBehavior>(sim->GetMoveCtrl()->GetMovementBehavior());
  ASSERT_NE(behavior, nullptr);
  EXPECT_EQ(behavior->GetAnimationLoopByState(), animated->GetAnimationID("idle"));
  EXPECT_EQ(cl_SimMoveBehavior::s_iAnimID_Loop_Sit_Idle, animated->GetAnimationID("sit_idle"));
}

TEST_F(SimMovementTest, AOneShotAnimationPausesTheWalkForItsLength) {
  cl_Sim* sim = PlaceSim(10, 30);
  ASSERT_NE(sim, nullptr);
  cl_MovementCtrl* ctrl = sim->GetMoveCtrl();
  ASSERT_EQ(
      ctrl->SetTarget(kSimMovementMap, At(kSimMovementMap, 110, 30), 0, 0, nullptr, nullptr, false),
      Status::EN_MOVESTATUS_SEARCHING);
  Status status = Status::EN_MOVESTATUS_SEARCHING;
  for (int i = 0; i < 20 && status != Status::EN_MOVESTATUS_MOVING; ++i) {
    m_pFinder->Update();
    status = StepSim(*sim, 0.1f);
  }
  ASSERT_EQ(status, Status::EN_MOVESTATUS_MOVING);
  // Taking up a load plays "take_twohand" (1.0 s) once.
  ctrl->SetActivity(EN_SIMACTIVITY_CARRY);
  float left = 0.0f;
  ASSERT_NE(sim->GetCurrentRunningAnim(left), -1);
  ASSERT_FLOAT_EQ(left, 1.0f);
  cl_Vector3 const before = sim->GetPosition();
  int paused = 0;
  for (; paused < 30 && StepSim(*sim, 0.1f) == Status::EN_MOVESTATUS_PAUSED; ++paused) {
    EXPECT_EQ(sim->GetPosition(), before) << paused;
  }
  // Ten frames of 0.1 s, give or take the frame in which the countdowns meet.
  EXPECT_GE(paused, 9);
  EXPECT_LE(paused, 11);
  for (int i = 0; i < 5; ++i) StepSim(*sim, 0.1f);
  EXPECT_GT(sim->GetPosition().x, before.x);
}

TEST_F(SimMovementTest, StoppingTheAnimationLetsTheSimWalkOn) {
  cl_Sim* sim = PlaceSim(10, 30);
  ASSERT_NE(sim, nullptr);
  cl_MovementCtrl* ctrl = sim->GetMoveCtrl();
  drawcore::i_AnimatedObject3D* animated = sim->GetAnimatedObject3D();
  ASSERT_NE(animated, nullptr);
  ASSERT_GT(sim->PlayAnimation("take_twohand", 0, 1.0f), 0.0f);
  ctrl->GetMovementBehavior()->SetCustomAnimationLoop(animated->GetAnimationID("chop_loop"));
  ctrl->Pause(1.0f);
  EXPECT_TRUE(sim->StopAnimation(0));
  float left = 1.0f;
  EXPECT_EQ(sim->GetCurrentRunningAnim(left), -1);
  EXPECT_EQ(left, 0.0f);
  EXPECT_EQ(animated->GetCurrentAnimation(), -1);
  EXPECT_FALSE(ctrl->IsPaused());
  EXPECT_EQ(ctrl->GetMovementBehavior()->GetCustomAnimationLoop(), -1);
  // Nothing playing stops as well.
  EXPECT_TRUE(sim->StopAllAnimations());
}

TEST_F(SimMovementTest, ASimWithItsControllerAndBehaviourRoundTripsThroughItsWorld) {
  cl_Sim* sim = PlaceSim(10, 30);
  ASSERT_NE(sim, nullptr);
  cl_MovementCtrl* ctrl = sim->GetMoveCtrl();
  ASSERT_EQ(
      ctrl->SetTarget(kSimMovementMap, At(kSimMovementMap, 110, 30), 0, 0, nullptr, nullptr, false),
      Status::EN_MOVESTATUS_SEARCHING);
  for (int i = 0; i < 15; ++i) {
    m_pFinder->Update();
    StepSim(*sim, 0.1f);
  }
  ASSERT_EQ(ctrl->GetState(), Status::EN_MOVESTATUS_MOVING);
  ctrl->SetSimStance(EN_SIMSTANCE_CROUCH);
  ctrl->SetMoveSpeed(EN_SIMMOVESPEED_RUN);  // near the end it walks; the record keeps a run too
  std::vector<unsigned char> const first = worldsave::SaveWorld(*m_spWorld);
  bool loaded = false;
  cl_SmartPointer<playcore::cl_SimWorld> again = worldsave::LoadWorld(first, &loaded);
  ASSERT_TRUE(loaded);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(worldsave::SaveWorld(*again), first);
  auto* copy = DynamicCast<cl_Sim>(static_cast<cl_Root*>(again->GetObjectByID(sim->GetID())));
  ASSERT_NE(copy, nullptr);
  cl_MovementCtrl* copied = copy->GetMoveCtrl();
  ASSERT_NE(copied, nullptr);
  auto* behavior = DynamicCast<cl_SimMoveBehavior>(copied->GetMovementBehavior());
  ASSERT_NE(behavior, nullptr);
  EXPECT_EQ(copied->GetMovingObject(), copy);
  EXPECT_EQ(copied->GetState(), Status::EN_MOVESTATUS_MOVING);
  EXPECT_EQ(copied->GetEndTarget(), ctrl->GetEndTarget());
  EXPECT_EQ(behavior->GetSimTargetStance(), EN_SIMSTANCE_CROUCH);
  EXPECT_EQ(behavior->GetMoveSpeed(), EN_SIMMOVESPEED_RUN);
  again->Exit();
}

// ---- two worlds ----

class SimMovementDeterminismTest : public SimMovementTest {
 protected:
  static constexpr int kSims = 60;
  static constexpr int kFrames = 1500;
  static constexpr unsigned kSeed = 815;

  struct st_Run {
    std::vector<unsigned char> log;
    std::vector<unsigned char> save;
    int paused = 0;
    int reached = 0;
  };

  // A fresh world of the seed, shown or not, its map and its sims; the frames run, with
  // activities and stances changed by the world's own draws; the log and the savegame kept.
  st_Run RunWorld(bool shown) {
    m_Movers.clear();
    m_Kept.clear();
    if (m_spWorld && m_spWorld->IsInitialized()) m_spWorld->Exit();
    cl_SimMoveBehavior::ResetSharedAnimations();
    m_spWorld = new cl_OrvelWorld();
    m_spWorld->SetRenderable(shown);
    EXPECT_TRUE(m_spWorld->Init());
    m_spWorld->SetRandomSeed(kSeed);
    if (shown) {
      EXPECT_TRUE(m_spWorld->InitRenderData());
    }
    // The shown world makes its sims' models with its 3D world; the other with a model world.
    EXPECT_EQ(m_spWorld->GetWorld3D() != nullptr, shown);
    m_pFinder = DynamicCast<playcore::cl_PathFinder>(m_spWorld->GetPathFinder());
    m_pFinder->InformAboutTerrain(m_Terrain.m_spScene, m_spWorld);
    SetUpPattern();
    std::vector<std::string> rows = Open(120, 120);
    for (int x = 30; x < 120; x += 40)
      for (int y = 0; y < 120; ++y)
        if (y % 60 >= 6) rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = '#';
    AddMap(kSimMovementMap, rows);
    std::vector<cl_SmartPointer<cl_Sim>> sims;
    for (int i = 0; i < kSims; ++i) {
      int x = 5 + (i * 37) % 110;
      if (x % 40 == 30) ++x;
      sims.push_back(PlaceSim(x, 5 + (i * 53) % 110));
    }
    synclogtest::Start();
    st_Run run;
    for (int frame = 0; frame < kFrames; ++frame) {
      m_pFinder->Update();
      // Now and then a sim takes up or puts down a load or changes its stance.
      if (frame % 10 == 0) {
        cl_Sim& sim = *sims[static_cast<size_t>(m_spWorld->WorldRand(kSims, "SimMovementTest", 1))];
        cl_MovementCtrl& ctrl = *sim.GetMoveCtrl();
        switch (m_spWorld->WorldRand(4, "SimMovementTest", 2)) {
          case 0:
            ctrl.SetActivity(EN_SIMACTIVITY_CARRY);
            break;
          case 1:
            ctrl.SetActivity(EN_SIMACTIVITY_NONE);
            break;
          case 2:
            ctrl.SetSimStance(EN_SIMSTANCE_SIT);
            break;
          default:
            ctrl.SetSimStance(EN_SIMSTANCE_STAND);
            break;
        }
      }
      for (cl_SmartPointer<cl_Sim>& sim : sims) {
        Status const status = StepSim(*sim, 0.1f);
        if (status == Status::EN_MOVESTATUS_PAUSED) ++run.paused;
        if (status == Status::EN_MOVESTATUS_REACHED) ++run.reached;
        if (status == Status::EN_MOVESTATUS_REACHED || status == Status::EN_MOVESTATUS_NONE ||
            status >= Status::EN_MOVESTATUS_PATHERROR_OTHER)
          sim->GetMoveCtrl()->SetRandomTarget(60.0f);
      }
    }
    services::cl_SyncLogger* log = services::cl_SyncLogger::GetInstance();
    log->SetActive(false);
    services::cl_MemStream bytes;
    log->WriteLog(bytes, log->GetFirstHeldID(), log->GetLastID() - log->GetFirstHeldID() + 1);
    run.log.assign(bytes.GetData(), bytes.GetData() + bytes.GetSize());
    synclogtest::Stop();
    run.save = worldsave::SaveWorld(*m_spWorld);
    if (shown) m_spWorld->CleanUpRenderData();
    return run;
  }
};

TEST_F(SimMovementDeterminismTest, TwoWorldsOfOneSeedMoveTheirSimsAlikeShownOrNot) {
  // The shown world's 3D world comes from the renderer at "\Renderer".
  ASSERT_TRUE(m_Terrain.m_spRenderer);
  kernel::cl_Core* core = kernel::cl_Core::GetInstance();
  bool const registered = core->FindNode("\\Renderer") != nullptr;
  if (!registered) {
    ASSERT_TRUE(core->RegisterNode(*m_Terrain.m_spRenderer, "\\Renderer"));
  }
  st_Run const shown = RunWorld(true);
  if (!registered) core->UnregisterNode(*m_Terrain.m_spRenderer);
  st_Run const hidden = RunWorld(false);
  // The sims walked, and the animations' lengths paused them.
  EXPECT_GT(shown.reached, kSims);
  EXPECT_GT(shown.paused, kSims);
  EXPECT_EQ(shown.paused, hidden.paused);
  EXPECT_EQ(shown.reached, hidden.reached);
  EXPECT_TRUE(shown.log == hidden.log);
  EXPECT_FALSE(shown.save.empty());
  EXPECT_TRUE(shown.save == hidden.save);
}

}  // namespace
}  // namespace movetest
