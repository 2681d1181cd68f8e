// A character's displayed body: render models lent by the factory while it is shown (with the
// animation state handed over both ways), visibility by the camera in the open terrain, the
// facial expressions' fades and bone blending, and its savegame record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "../../SourceCode/World/MainCameraLookup.h"
#include "RecordStream.h"
#include "SimsFixture.h"
#include "drawcore/AnimatedObject3D.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/World3D.h"
#include "kernel/Core.h"
#include "kernel/PropertyHolder.h"
#include "orvelgameobjects/CharRenderModel.h"
#include "orvelgameobjects/CharacterModel.h"
#include "services/PerfLog.h"

namespace simfixture {
namespace {

// Two expressions on one bone, each at full weight, for the weight sums.
constexpr char kTestExpressions[] = R"(
INSERT INTO FacialExpressions VALUES (1, 'lift', '["Game_Jaw", 0, 0, 0, 0, 10, 0, 2, 2, 2]');
INSERT INTO FacialExpressions VALUES (2, 'lift_too', '["Game_Jaw", 0, 0, 0, 0, 10, 0, 2, 2, 2]');
)";

using services::cl_Matrix3x4;
using services::cl_Vector3;

class CharacterModelTest : public SimFixture {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    cl_CharacterModelFactory::DestroyInstance();
    cl_CharacterModel::FreeStaticData();
    Open(CharacterTablesSql() + objtest::ReadData("db/CharModels.sql") + "\n" +
         objtest::ReadData("db/FacialExpressions.sql") + "\n" + kTestExpressions);
    // The data pack's character model, with the facial bones the expressions move.
    WriteData("characters/sim.model.json", objtest::ReadData("characters/sim.model.json"));
    WriteData("characters/CharacterAnimation.model.json",
              objtest::ReadData("characters/CharacterAnimation.model.json"));
    StartRenderer();
    m_spWorld3D = m_pRenderer->CreateWorld(nullptr);
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld3D, "\\World3D"));
    cl_CharacterModelFactory::GetInstance()->Init(m_spWorld);
    kernel::cl_PropertyHolder description;
    m_spScene = m_spWorld3D->CreateScene(description, 0, 0);
    ASSERT_TRUE(m_spScene);
  }
  void TearDown() override {
    m_spScene = nullptr;
    if (m_spWorld3D) kernel::cl_Core::GetInstance()->UnregisterNode(*m_spWorld3D);
    m_spWorld3D = nullptr;
    cl_CharacterModelFactory::DestroyInstance();
    cl_CharacterModel::FreeStaticData();
    SimFixture::TearDown();
  }

  void WriteData(std::string const& name, std::string const& text) {
    std::filesystem::path const file = m_Root / "data" / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }
  // An adult man's model in the fixture's scene, hidden.
  cl_SmartPointer<cl_CharacterModel> NewModel(int simID = 7) {
    cl_CharacterDesc desc;
    desc.m_Class = 0;
    desc.m_AgeType = 2;
    desc.m_Male = true;
    cl_SmartPointer<cl_CharacterModel> model = new cl_CharacterModel(m_spWorld, desc);
    model->SetScene(m_spScene);
    model->SetSimID(simID);
    model->SetPosition({100.0f, 0.0f, 200.0f});
    model->InitPhysicsData(0.0f);
    return model;
  }
  static cl_CharacterModelFactory& Factory() { return *cl_CharacterModelFactory::GetInstance(); }
  // The bone's transform as the shown model's animated object holds it.
  static cl_Matrix3x4 Bone(cl_CharacterModel& model, char const* bone) {
    cl_Matrix3x4 matrix;
    EXPECT_NE(model.GetRenderModel(), nullptr);
    if (model.GetRenderModel())
      model.GetRenderModel()->GetAnimatedObject3D()->GetBoneMatrix(bone, matrix);
    return matrix;
  }
  // Runs physics frames of `step` seconds for `seconds`.
  static void Run(cl_CharacterModel& model, float seconds, float step = 0.125f) {
    for (float t = 0.0f; t < seconds - 0.0001f; t += step) model.SetupRenderData(t, step);
  }

  cl_SmartPointer<drawcore::i_World3D> m_spWorld3D;
  cl_SmartPointer<drawcore::i_Scene3D> m_spScene;
};

// Showing takes a render model from the pool and hands it this model's animation; hiding gives
// it back with the animation taken home; showing again takes the same one back.
TEST_F(CharacterModelTest, HidingAndShowingReturnAndTakePooledRenderModelsWithTheAnimation) {
  cl_SmartPointer<cl_CharacterModel> model = NewModel(7);
  drawcore::i_AnimatedObject3D* own = model->GetAnimatedObject3D();
  ASSERT_NE(own, nullptr);
  int const walk = own->GetAnimationID("walk");
  ASSERT_GE(walk, 0);
  ASSERT_TRUE(own->PlayAnimation(walk, 0, 1, 0.0f));
  own->Advance(0.25f);

  model->SetVisible(true);
  cl_CharRenderModel* lent = model->GetRenderModel();
  ASSERT_NE(lent, nullptr);
  drawcore::i_Object3D* object = lent->GetObject3D();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetScene(), m_spScene.Get());
  EXPECT_EQ(object->GetValueInt("GameObj"), 7);
  cl_Vector3 position;
  object->GetPosition(position);
  EXPECT_EQ(position, cl_Vector3(100.0f, 0.0f, 200.0f));
  drawcore::i_AnimatedObject3D* shown = lent->GetAnimatedObject3D();
  EXPECT_EQ(model->GetAnimatedObject3D(), shown) << "the shown model animates the render model";
  ASSERT_GE(shown->GetCurrentAnimation(), 0);
  EXPECT_STREQ(shown->GetAnimationName(shown->GetCurrentAnimation()), "walk");
  EXPECT_FLOAT_EQ(shown->GetPlaybackTime(), 0.25f);

  // The shown model plays on; hiding takes its state home and pools the render model.
  shown->Advance(0.5f);
  std::size_t const pooled = Factory().GetPooledRenderModelCount();
  model->SetVisible(false);
  EXPECT_EQ(model->GetRenderModel(), nullptr);
  EXPECT_EQ(Factory().GetPooledRenderModelCount(), pooled + 1);
  EXPECT_EQ(object->GetScene(), nullptr) << "a pooled model leaves the scene";
  EXPECT_EQ(model->GetAnimatedObject3D(), own);
  EXPECT_EQ(own->GetCurrentAnimation(), walk);
  EXPECT_FLOAT_EQ(own->GetPlaybackTime(), 0.75f);

  model->SetVisible(true);
  EXPECT_EQ(model->GetRenderModel(), lent) << "the same render model comes back";
  EXPECT_EQ(Factory().GetPooledRenderModelCount(), pooled);
  EXPECT_EQ(lent->GetObject3D()->GetScene(), m_spScene.Get());
}

// A hidden model's frames hold its animation's advances back and make them before anything
// reaches the animation: the animation plays exactly as with an advance in every frame. Each case
// runs on a model read only where it says and on one read after every frame (an advance in every
// frame, as if nothing were held); the playback times agree to the bit wherever they are read.
TEST_F(CharacterModelTest, AHiddenModelsHeldAdvancesPlayTheAnimationAsEveryFramesAdvance) {
  // 'f' a frame of 0.1 s, 'h' one of 0.05 s, 'r' a read, 's' shown and hidden again (a frame of
  // 0.1 s between), 'p' the run animation started anew.
  struct st_Case {
    char const* name;
    char const* steps;
  } const cases[] = {
      {"many frames of one length, then a read", "ffffffffffffffffffffffffffffffffffffr"},
      {"a change of length between reads", "fffhhfffhfr"},
      {"shown and hidden between reads", "ffffsffffr"},
      {"an animation started between reads", "fffffpfffffr"},
      {"reads between frames", "frffrhrr"},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.name);
    cl_SmartPointer<cl_CharacterModel> held = NewModel(7);
    cl_SmartPointer<cl_CharacterModel> each = NewModel(8);
    for (cl_CharacterModel* model : {held.Get(), each.Get()}) {
      drawcore::i_AnimatedObject3D* animated = model->GetAnimatedObject3D();
      ASSERT_TRUE(animated->PlayAnimation(animated->GetAnimationID("walk"), 0, 1, 0.0f));
    }
    float time = 0.0f;
    auto frame = [&](float length) {
      held->SetupRenderData(time, length);
      each->SetupRenderData(time, length);
      each->GetAnimatedObject3D();
      time += length;
    };
    for (char const* step = c.steps; *step; ++step) {
      switch (*step) {
        case 'f':
          frame(0.1f);
          break;
        case 'h':
          frame(0.05f);
          break;
        case 's':
          for (cl_CharacterModel* model : {held.Get(), each.Get()}) model->SetVisible(true);
          frame(0.1f);
          for (cl_CharacterModel* model : {held.Get(), each.Get()}) model->SetVisible(false);
          break;
        case 'p':
          for (cl_CharacterModel* model : {held.Get(), each.Get()}) {
            drawcore::i_AnimatedObject3D* animated = model->GetAnimatedObject3D();
            animated->PlayAnimation(animated->GetAnimationID("run"), 0, 1, 0.0f);
          }
          break;
        case 'r':
          EXPECT_EQ(held->GetAnimatedObject3D()->GetPlaybackTime(),
                    each->GetAnimatedObject3D()->GetPlaybackTime())
              << "at step " << (step - c.steps);
          break;
      }
    }
    EXPECT_GT(held->GetAnimatedObject3D()->GetPlaybackTime(), 0.0f) << "the animation played";
  }
}

// Which sims a peer shows is its camera's business: the model key chosen for showing, at first
// and after the look changed, goes to the render model, never into the saved description, so a
// peer that shows a sim and one that does not save it alike.
TEST_F(CharacterModelTest, ShowingASimLeavesItsSavedDescriptionAsItWas) {
  cl_SmartPointer<cl_CharacterModel> shown = NewModel(7);
  cl_SmartPointer<cl_CharacterModel> hidden = NewModel(7);
  int const drawn = hidden->GetDesc().m_ModelID;
  shown->SetVisible(true);
  ASSERT_NE(shown->GetRenderModel(), nullptr);
  for (cl_CharacterModel* model : {shown.Get(), hidden.Get()}) {
    model->GetDesc().m_Class = 1;  // a class of its own model
    model->GetDesc().m_Changed = true;
  }
  Run(*shown, 0.25f);
  EXPECT_EQ(shown->GetRenderModel()->GetDesc().m_Class, 1);
  EXPECT_NE(shown->GetRenderModel()->GetDesc().m_ModelID, drawn);
  EXPECT_EQ(shown->GetDesc().m_ModelID, drawn);
  EXPECT_EQ(recordtest::Written([&](kernel::cl_SerializeStream& s) { shown->Save(s); }),
            recordtest::Written([&](kernel::cl_SerializeStream& s) { hidden->Save(s); }));
}

// Overriding hides a shown model at once; lifting the override shows it again without another
// SetVisible; a model without a world never shows.
TEST_F(CharacterModelTest, OverrideVisibilityHidesThenShowsAgain) {
  cl_SmartPointer<cl_CharacterModel> model = NewModel();
  model->SetVisible(true);
  ASSERT_NE(model->GetRenderModel(), nullptr);
  model->SetOverrideVisibility(false);
  EXPECT_EQ(model->GetRenderModel(), nullptr);
  EXPECT_TRUE(model->GetVisible()) << "still meant to be visible";
  model->SetVisible(true);
  EXPECT_EQ(model->GetRenderModel(), nullptr) << "overridden";
  model->SetOverrideVisibility(true);
  EXPECT_NE(model->GetRenderModel(), nullptr);

  cl_SmartPointer<cl_CharacterModel> lost = new cl_CharacterModel();
  lost->SetVisible(true);
  EXPECT_EQ(lost->GetRenderModel(), nullptr);
  EXPECT_FALSE(lost->GetVisible());
}

// In the open terrain a model holds a render model only while the main camera, showing its
// scene, sees it.
TEST_F(CharacterModelTest, InTheTerrainOnlyModelsTheCameraSeesHoldARenderModel) {
  m_spCamera->SetScene(m_spScene);
  cl_Vector3 eye;
  m_spCamera->GetWorldPosition(eye);
  cl_Vector3 const ahead = m_spCamera->GetDirection();
  kernel::cl_PropertyHolder description;
  cl_SmartPointer<drawcore::i_Scene3D> elsewhere = m_spWorld3D->CreateScene(description, 0, 0);
  struct {
    char const* what;
    cl_Vector3 position;
    bool inTerrain;
    drawcore::i_Scene3D* scene;
    bool held;
  } const cases[] = {
      {"in view", eye + ahead * 500.0f, true, m_spScene, true},
      {"beyond the range", eye + ahead * 12000.0f, true, m_spScene, false},
      {"behind the camera", eye - ahead * 3000.0f, true, m_spScene, false},
      {"in view of another scene", eye + ahead * 500.0f, true, elsewhere, false},
      {"indoors: the room decides", eye + ahead * 12000.0f, false, m_spScene, true},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    cl_SmartPointer<cl_CharacterModel> model = NewModel();
    model->SetScene(c.scene);
    model->SetPosition(c.position);
    model->SetInTerrain(c.inTerrain);
    model->SetVisible(true);  // indoors the room shows it
    model->SetupRenderData(0.0f, 0.1f);
    EXPECT_EQ(model->GetRenderModel() != nullptr, c.held);
  }
  // A model seen, then left behind, gives its render model back.
  cl_SmartPointer<cl_CharacterModel> walker = NewModel();
  walker->SetInTerrain(true);
  walker->SetPosition(eye + ahead * 500.0f);
  walker->SetupRenderData(0.0f, 0.1f);
  ASSERT_NE(walker->GetRenderModel(), nullptr);
  walker->SetPosition(eye + ahead * 20000.0f);
  walker->SetupRenderData(0.1f, 0.1f);
  EXPECT_EQ(walker->GetRenderModel(), nullptr);
}

// The render data's scope is there while the performance logger records, and only then.
TEST_F(CharacterModelTest, RenderDataRecordsItsScopeWhileThePerformanceLoggerIsOn) {
  auto calls = [] {
    auto const& tree = services::PERFORMACELOGGER::ms_LogTree;
    int sum = 0;
    for (int i = 0; i < tree.GetNodeCount(); ++i) {
      services::TREELOGNODE const* node = tree.GetNode(i);
      if (node->name && std::strcmp(node->name, "cl_CharacterModel_SetupRenderData") == 0)
        sum += node->calls;
    }
    return sum;
  };
  cl_SmartPointer<cl_CharacterModel> model = NewModel();
  int const before = calls();
  services::cl_PerfLog::SetEnabled(true);
  model->SetupRenderData(0.0f, 0.1f);
  services::cl_PerfLog::SetEnabled(false);
  EXPECT_EQ(calls(), before + 1);
  model->SetupRenderData(0.1f, 0.1f);
  EXPECT_EQ(calls(), before + 1);
}

// A headless world has no main camera and every character asks for it each frame: a lookup that
// found none stands while the world's update runs, and only then.
TEST_F(CharacterModelTest, TheMainCameraIsFoundOnceRegisteredAfterALookupFoundNone) {
  kernel::cl_Core& core = *kernel::cl_Core::GetInstance();
  core.UnregisterNode(*m_spCamera);
  EXPECT_EQ(m_spWorld->GetMainCamera(), nullptr);
  ASSERT_TRUE(core.RegisterNode(*m_spCamera, "\\Renderer\\MainCam"));
  EXPECT_EQ(m_spWorld->GetMainCamera(), m_spCamera.Get());

  cl_SmartPointer<cl_OrvelWorld> other = new cl_OrvelWorld();
  core.UnregisterNode(*m_spCamera);
  {
    main_camera::cl_UpdateSpan const update;
    EXPECT_EQ(other->GetMainCamera(), nullptr);
    ASSERT_TRUE(core.RegisterNode(*m_spCamera, "\\Renderer\\MainCam"));
    EXPECT_EQ(other->GetMainCamera(), nullptr);
  }
  EXPECT_EQ(other->GetMainCamera(), m_spCamera.Get());
}

// Fade 3 over 3.0 s towards 1.0: rises for a second, holds to two, falls to 0 at three and is
// gone; fade 1 approaches its target; fade 2 drops to nothing; a fade-out of one channel leaves
// the others.
TEST_F(CharacterModelTest, ExpressionsFadeByTheirKind) {
  cl_SmartPointer<cl_CharacterModel> model = NewModel();
  model->SetVisible(true);
  model->SetFacialExpression("smile", 1.0f, EN_EXPRESSION_FADE_RISE_HOLD_FALL, 3.0f, 0);
  ASSERT_EQ(model->GetExpressionCnt(), 1);
  st_FacialExpressionPose const* pose = model->GetExpressionPoses()[0].get();
  struct {
    float until;
    float weight;
  } const steps[] = {{0.5f, 0.5f}, {1.0f, 1.0f}, {1.5f, 1.0f},
                     {2.0f, 1.0f}, {2.5f, 0.5f}, {2.875f, 0.125f}};
  float now = 0.0f;
  for (auto const& s : steps) {
    SCOPED_TRACE(s.until);
    Run(*model, s.until - now);
    now = s.until;
    EXPECT_NEAR(pose->m_Weight, s.weight, 1e-4f);
  }
  Run(*model, 3.0f - now);
  EXPECT_EQ(model->GetExpressionPoses()[0], nullptr) << "removed at 3 s";
  EXPECT_EQ(model->GetExpressionCnt(), 0);
  EXPECT_EQ(model->GetExpressionFinalWeight("smile"), 0.0f);

  // Fade 1 from 0 towards 0.8 over 1 s, then a fade-out of the mood over 0.5 s.
  model->SetFacialExpression("sad", 0.8f, EN_EXPRESSION_FADE_TO, 1.0f, 0);
  model->SetFacialExpression("eyes_left", 0.75f, EN_EXPRESSION_FADE_SET, 0.0f, 1);
  EXPECT_TRUE(model->GetIsMoodFading());
  Run(*model, 0.5f);
  st_FacialExpressionPose const* sad = model->GetExpressionPoses()[0].get();
  EXPECT_NEAR(sad->m_Weight, 0.4f, 1e-4f);
  Run(*model, 0.5f);
  EXPECT_FLOAT_EQ(sad->m_Weight, 0.8f);
  EXPECT_EQ(sad->m_Fade, EN_EXPRESSION_FADE_SET);
  EXPECT_FLOAT_EQ(model->GetExpressionFinalWeight("sad"), 0.8f);
  model->FadeOutAllFacialExpressions(0.5f, 0);
  Run(*model, 0.25f);
  EXPECT_NEAR(sad->m_Weight, 0.4f, 1e-4f);
  Run(*model, 0.25f);
  EXPECT_EQ(model->GetExpressionPoses()[0], nullptr);
  ASSERT_NE(model->GetExpressionPoses()[1], nullptr) << "the other channel stays";
  EXPECT_FLOAT_EQ(model->GetExpressionPoses()[1]->m_Weight, 0.75f);
  EXPECT_EQ(model->GetExpressionCnt(), 1);
  EXPECT_FALSE(model->GetIsMoodFading());
}

// The blended bone: a weight sum below 0.98 is made up by the rest pose, above 1.02 scaled back
// to 1, in between used as it is; a pose that ended puts its bones back to rest.
TEST_F(CharacterModelTest, BoneWeightsAreCompletedByTheRestPoseOrScaledBack) {
  cl_SmartPointer<cl_CharacterModel> model = NewModel();
  model->SetVisible(true);
  cl_Vector3 const rest(0.0f, -4.0f, 5.0f);  // the jaw in the data pack's model
  EXPECT_EQ(model->GetRenderModel()->GetOriginalFacialBoneTranslate(
                Factory().GetFacialBoneID("Game_Jaw")),
            rest);
  struct {
    char const* what;
    float lift, liftToo;
    float scale;       // the diagonal
    float translateY;  // the translation's height
  } const cases[] = {
      {"0.5 and the rest pose's 0.5", 0.5f, 0.0f, 0.5f * 2.0f + 0.5f, 0.5f * 10.0f + 0.5f * -4.0f},
      {"2.0 halved", 1.0f, 1.0f, 2.0f, 10.0f},
      {"1.0 as it is", 1.0f, 0.0f, 2.0f, 10.0f},
      {"1.01 as it is", 0.6f, 0.41f, 1.01f * 2.0f, 1.01f * 10.0f},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    model->SetFacialExpression("lift", c.lift, EN_EXPRESSION_FADE_SET, 0.0f, 1);
    model->SetFacialExpression("lift_too", c.liftToo, EN_EXPRESSION_FADE_SET, 0.0f, 2);
    model->SetupRenderData(0.0f, 0.1f);
    cl_Matrix3x4 const jaw = Bone(*model, "Game_Jaw");
    EXPECT_NEAR(jaw.m[0][0], c.scale, 1e-4f);
    EXPECT_NEAR(jaw.m[1][1], c.scale, 1e-4f);
    EXPECT_NEAR(jaw.m[3][1], c.translateY, 1e-4f);
  }
  // Both end (weight 0 at once): the jaw goes back to rest.
  model->SetFacialExpression("lift", 0.0f, EN_EXPRESSION_FADE_SET, 0.0f, 1);
  model->SetFacialExpression("lift_too", 0.0f, EN_EXPRESSION_FADE_SET, 0.0f, 2);
  model->SetupRenderData(0.0f, 0.1f);
  cl_Matrix3x4 const jaw = Bone(*model, "Game_Jaw");
  EXPECT_NEAR(jaw.m[0][0], 1.0f, 1e-5f);
  EXPECT_EQ(jaw.GetTranslation(), rest);
}

// Weights of 0.005 or exactly 0.01 are no shown expression; 0.5 after a weak one is. A pose
// that never counted still ends: the count stays at 0 instead of wrapping round.
TEST_F(CharacterModelTest, TheExpressionCountCountsShownExpressionsAndNeverDropsBelowZero) {
  cl_SmartPointer<cl_CharacterModel> model = NewModel();
  model->SetVisible(true);
  model->SetFacialExpression("smile", 0.005f, EN_EXPRESSION_FADE_SET, 0.0f, 0);
  EXPECT_EQ(model->GetExpressionCnt(), 0);
  model->SetFacialExpression("smile", 0.5f, EN_EXPRESSION_FADE_SET, 0.0f, 0);
  EXPECT_EQ(model->GetExpressionCnt(), 1);
  model->SetFacialExpression("sad", 0.01f, EN_EXPRESSION_FADE_SET, 0.0f, 1);
  EXPECT_EQ(model->GetExpressionCnt(), 1);
  model->SetFacialExpression("no_such_face", 1.0f, EN_EXPRESSION_FADE_SET, 0.0f, 0);
  EXPECT_EQ(model->GetExpressionCnt(), 1) << "unknown names are ignored";

  // Both fade out: two poses end, one of which never counted.
  model->FadeOutAllFacialExpressions(0.2f, -1);
  Run(*model, 0.5f, 0.1f);
  EXPECT_EQ(model->GetExpressionCnt(), 0);
  for (auto const& slot : model->GetExpressionPoses()) EXPECT_EQ(slot, nullptr);
  model->SetFacialExpression("smile", 0.5f, EN_EXPRESSION_FADE_RISE_HOLD_FALL, 1.0f, 0);
  EXPECT_EQ(model->GetExpressionCnt(), 1);
  EXPECT_EQ(model->GetExpressionPoses().size(), 2u) << "slots are reused";
}

// The record: what the model is saved with loads into a fresh model, saves to the same bytes and
// comes back hidden; a record cut anywhere loads nothing and changes nothing.
TEST_F(CharacterModelTest, TheRecordRoundTripsAndLoadsHidden) {
  cl_SmartPointer<cl_CharacterModel> model = new cl_CharacterModel();
  model->SetPosition({1.5f, 2.5f, -3.5f});
  model->SetRotation({0.0f, 90.0f, 0.0f});
  model->SetSimID(42);
  model->SetInTerrain(true);
  model->SetOverrideVisibility(false);
  model->SetVisible(true);
  ASSERT_TRUE(model->GetVisible());
  cl_CharacterDesc& desc = model->GetDesc();
  desc.m_HairID = 3;
  desc.m_VoiceID = 2;
  desc.m_HandModel[1] = "Handheld_Device/ANIM_torch.nif";
  recordtest::t_Bytes const bytes = recordtest::Savegame(*model);
  ASSERT_FALSE(bytes.empty());
  cl_SmartPointer<cl_CharacterModel> loaded = recordtest::LoadedFrom<cl_CharacterModel>(bytes);
  ASSERT_NE(loaded, nullptr);
  EXPECT_FALSE(loaded->GetVisible());
  EXPECT_EQ(loaded->GetSimID(), 42);
  EXPECT_TRUE(loaded->GetInTerrain());
  EXPECT_FALSE(loaded->GetOverrideVisibility());
  EXPECT_EQ(loaded->GetRotation(), cl_Vector3(0.0f, 90.0f, 0.0f));
  EXPECT_EQ(loaded->GetDesc().m_HairID, 3);
  EXPECT_STREQ(loaded->GetDesc().m_HandModel[1].GetBuffer(), "Handheld_Device/ANIM_torch.nif");
  EXPECT_EQ(recordtest::Savegame(*loaded), bytes);

  recordtest::t_Bytes const record =
      recordtest::Written([&](kernel::cl_SerializeStream& s) { model->Save(s); });
  for (std::size_t cut = 0; cut < record.size(); cut += 7) {
    recordtest::t_Bytes const part(record.begin(), record.begin() + static_cast<long>(cut));
    cl_SmartPointer<cl_CharacterModel> fresh = NewModel(5);
    bool const read =
        recordtest::ReadFrom(part, [&](kernel::cl_SerializeStream& s) { return fresh->Load(s); });
    EXPECT_FALSE(read) << cut;
    EXPECT_EQ(fresh->GetSimID(), 5) << cut;
    EXPECT_EQ(fresh->GetPosition(), cl_Vector3(100.0f, 0.0f, 200.0f)) << cut;
  }
}

// A model only observes its world: one whose world went (as a damaged savegame can leave it) names
// none and still saves.
TEST_F(CharacterModelTest, AModelWhoseWorldWentNamesNoneAndStillSaves) {
  cl_SmartPointer<cl_OrvelWorld> world = NewWorld(7);
  cl_WeakPointer<cl_OrvelWorld> watched = world.Get();
  cl_SmartPointer<cl_CharacterModel> model = new cl_CharacterModel(world, cl_CharacterDesc());
  EXPECT_EQ(model->GetWorld(), world.Get());
  world->Exit();
  world = nullptr;
  ASSERT_EQ(watched.Get(), nullptr);
  EXPECT_EQ(model->GetWorld(), nullptr);
  cl_SmartPointer<cl_CharacterModel> loaded =
      recordtest::LoadedFrom<cl_CharacterModel>(recordtest::Savegame(*model));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetWorld(), nullptr);
}

}  // namespace
}  // namespace simfixture
