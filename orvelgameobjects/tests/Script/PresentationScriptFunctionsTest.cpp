// The script functions of animations, emotes and facial expressions, and of sounds, music,
// particles and the script's animation object, on the sample campaign's world (a peer without a
// display) with the sound system double; and the data pack's measure "Talk".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "SampleScriptFixture.h"
#include "SoundSystemDouble.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Scene3D.h"
#include "orvelgameobjects/CharacterModel.h"
#include "orvelgameobjects/CharacterModelFactory.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/RoomLoadWorkerThread.h"
#include "orvelgameobjects/Terrain.h"
#include "playcore/Animation.h"
#include "playcore/Measure.h"
#include "playcore/MusicGameModule.h"
#include "playcore/Position.h"
#include "renderer/Testing.h"

namespace presentationscriptfunctionstest {
namespace {

using namespace samplescript;
using sounddouble::cl_SoundSystemDouble;

class PresentationScriptFunctions : public SampleScriptTest {
 protected:
  void SetUp() override {
    SampleScriptTest::SetUp();
    m_spSounds = new cl_SoundSystemDouble();
    ASSERT_TRUE(yarvo::kernel::cl_Core::GetInstance()->RegisterNode(*m_spSounds, "\\SoundSystem"));
  }
  void TearDown() override {
    yarvo::kernel::cl_Core::GetInstance()->UnregisterNode("\\SoundSystem");
    SampleScriptTest::TearDown();
  }
  // The sim's basic facial expression as "name/weight/fade".
  static std::string Basic(cl_Sim& sim) {
    char const* name = sim.GetValueString("BasicFE_Name");
    float weight = -1.0f, fade = -1.0f;
    sim.GetValueFloat("BasicFE_Weight", weight);
    sim.GetValueFloat("BasicFE_FadeLength", fade);
    char text[96];
    std::snprintf(text, sizeof text, "%s/%g/%g", name ? name : "(none)", weight, fade);
    return text;
  }

  cl_SmartPointer<cl_SoundSystemDouble> m_spSounds;
};

TEST_F(PresentationScriptFunctions, AnimationsAndFacialExpressions) {
  ASSERT_TRUE(StartSample());
  AddGone();
  RunLua(
      "below = CPlayAnimation('Sim', 'walk', -1) "
      "nobody = CPlayAnimation('Nobody', 'walk') "
      "gone = GetAnimationLength('Gone', 'walk') "
      "building = StopAnimation('Building') "
      "noStop = StopAllAnimations('Nobody') "
      "talkNobody = Talk('Sim', 'Nobody') "
      "BaseFE('Sim')");
  EXPECT_EQ(LuaText("below"), "0");
  EXPECT_EQ(LuaText("nobody"), "0");
  EXPECT_EQ(LuaText("gone"), "0");
  EXPECT_EQ(LuaText("building"), "false");
  EXPECT_EQ(LuaText("noStop"), "");
  EXPECT_EQ(LuaText("talkNobody"), "0");
  // Every facial-expression argument is mandatory: each missing one is reported and reads as
  // its default.
  EXPECT_EQ(Basic(*m_pSim), "/1/0.3");
  std::string const refused = Refusals({"BaseFE:"});
  for (char const* line : {"BaseFE: wrong parameter 2 - 'string' expected.",
                           "BaseFE: wrong parameter 3 - 'number' expected.",
                           "BaseFE: wrong parameter 4 - 'number' expected.",
                           "GetAnimationLength: the object of the alias Gone has left the world"})
    EXPECT_NE(refused.find(line), std::string::npos) << line << "\n" << refused;

  // Channel 1 fades only the model's expressions; channel 0 also forgets the basic one, whether
  // the sim has a character model or not.
  RunLua("BaseFE('Sim', 'smile', 0.5, 0.2) FadeOutAllFE('Sim', 1)");
  EXPECT_EQ(Basic(*m_pSim), "smile/0.5/0.2");
  RunLua(
      "FadeInFE('Sim', 'smile', 1, 0.5, 1) PlayFE('Sim', 'smile', 1, 0.5, 1) "
      "FadeOutFE('Sim', 'smile', 0.5, 1) FadeOutAllFE('Sim', 0)");
  EXPECT_EQ(Basic(*m_pSim), "/0/1");
  // They are the world's: refused outside the simulation step.
  m_Log.Clear();
  RunLua("BaseFE('Sim', 'frown', 1, 1) StartEmote('Sim', 'wave') StopEmote('Sim')", false);
  EXPECT_EQ(Basic(*m_pSim), "/0/1");
  EXPECT_NE(Refusals().find("StartEmote: changes the world outside"), std::string::npos);
}

TEST_F(PresentationScriptFunctions, ALoopEndsWithItsMeasure) {
  ASSERT_TRUE(StartSample());
  cl_SmartPointer<yarvo::playcore::cl_Measure> measure = new yarvo::playcore::cl_Measure();
  m_spContext = new yarvo::playcore::cl_ScriptRunContext(m_pSim, m_spHolder, measure);
  RunLua("looped = LuaType(CLoopAnimation('Sim', 'idle'))");
  EXPECT_EQ(LuaText("looped"), "number");
  EXPECT_EQ(ScriptErrors(), "");
  // The clean-up stops what the sim loops; the sim is still there afterwards.
  measure->CleanUp();
  EXPECT_FALSE(m_pSim->IsDestroyed());
}

TEST_F(PresentationScriptFunctions, SoundsMusicParticlesAndModelsOfThisPeer) {
  ASSERT_TRUE(StartSample());
  cl_SmartPointer<yarvo::playcore::cl_Position> spot = new yarvo::playcore::cl_Position();
  spot->SetPosition(m_pSim->GetPosition());
  spot->SetMoveAreaID(m_pWorld->GetTerrainID());
  Name("Spot", spot);
  // Sounds are this peer's: they run outside the simulation step too.
  RunLua(
      "silent = PlaySound() "
      "bell = PlaySound('bell.wav', 0.5) "
      "escaped = PlaySound('../bell.wav') "
      "cheer = PlaySoundVariation('cheer') "
      "first = Attach3DSound('Sim', 'loop.wav') "
      "second = Attach3DSound('Sim', 'loop2.wav') "
      "detached = Detach3DSound('Sim') "
      "nobody = PlaySound3D('Nobody', 'bell.wav') "
      "smoke = StartSingleShotParticle('smoke.nif', 'Spot') "
      "box = ShowBoundingBox('Sim', true)",
      false);
  for (auto const& [name, value] : {std::pair{"silent", "true"},
                                    {"bell", "true"},
                                    {"escaped", "false"},
                                    {"cheer", "true"},
                                    {"first", "true"},
                                    {"second", "true"},
                                    {"detached", "true"},
                                    {"nobody", "false"},
                                    {"smoke", "false"},
                                    {"box", "true"}})
    EXPECT_EQ(LuaText(name), value) << name;
  ASSERT_GE(m_spSounds->m_Played.size(), 3u);
  EXPECT_EQ(m_spSounds->m_Played[0], "once  1 1 c3");
  EXPECT_EQ(m_spSounds->m_Played[1], "once bell.wav 0.5 1 c3");
  EXPECT_EQ(m_spSounds->m_Played[2], "plain cheer 1 1 c3");
  std::string const refused = Refusals({"PlaySound:"});
  EXPECT_NE(refused.find("PlaySound: wrong parameter 1 - 'string' expected."), std::string::npos)
      << refused;
  EXPECT_NE(refused.find("PlaySound: ../bell.wav would leave the data folders"), std::string::npos)
      << refused;
  // The second attached sound took the place of the first.
  ASSERT_GE(m_spSounds->m_Samples.size(), 2u);
  EXPECT_NE(m_spSounds->m_Samples[0]->m_Calls.back(), "play") << "the first sound still plays";

  // High-priority music only for the local player's objects: the computer's sim gets false, the
  // player's no result at all.
  m_spContext = new yarvo::playcore::cl_ScriptRunContext(m_pOther, m_spHolder, nullptr);
  RunLua("theirs = StartHighPriorMusic(0)", false);
  EXPECT_EQ(LuaText("theirs"), "false");
  cl_SmartPointer<yarvo::playcore::cl_MusicGameModule> music =
      new yarvo::playcore::cl_MusicGameModule();
  m_pGame->AttachModule("MusicCtrl", *music);
  yarvo::kernel::cl_String const calm = "music/calm.ogg";
  music->ChangeMusic(&calm, false);
  RunLua("theirs = StartHighPriorMusic(0)", false);
  EXPECT_FALSE(music->IsSpecialMusic());
  m_spContext = new yarvo::playcore::cl_ScriptRunContext(m_pSim, m_spHolder, nullptr);
  RunLua("mine = LuaType(StartHighPriorMusic(-1)) .. LuaType(StartHighPriorMusic(MUSIC_MARRIAGE))",
         false);
  EXPECT_EQ(LuaText("mine"), "nonenone");
  // The wedding's music: one of its pieces, at once.
  EXPECT_TRUE(music->IsSpecialMusic());
  EXPECT_EQ(std::string(music->GetNextMusic().GetBuffer()).rfind("music/wedding_", 0), 0u);
  m_pGame->DetachModule("MusicCtrl");

  // The first graphics call makes the script's animation object, later calls reuse it; a model
  // it cannot make is logged by the animation.
  m_Log.Clear();
  RunLua("hat = GfxAttachObject('Hat', 'missing_hat.nif')", false);
  yarvo::playcore::cl_Animation* animation = m_spContext->GetGfx();
  ASSERT_NE(animation, nullptr);
  RunLua(
      "again = GfxAttachObject('Hat', '../hat.nif') "
      "fire = GfxStartParticle('Fire', 'fire.nif', 'Nobody', 2)",
      false);
  EXPECT_EQ(m_spContext->GetGfx(), animation);
  EXPECT_EQ(LuaText("again"), "false");
  EXPECT_EQ(LuaText("fire"), "false");
  bool logged = false;
  for (auto const& record : m_Log.GetRecords())
    logged = logged ||
             std::string(record.m_Text).find("Error while trying to attach") != std::string::npos;
  EXPECT_EQ(LuaText("hat") == "false", logged);
}

// A peer with a display: the stand-in renderer, its main camera, and a world that makes the
// models and scenes of its objects.
class PresentationOnScreen : public SampleScriptTest {
 protected:
  void SetUp() override {
    SampleScriptTest::SetUp();
    for (char const* folder : {"buildings", "characters", "objects", "Editor"}) {
      std::filesystem::copy(std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / folder,
                            m_User / folder, std::filesystem::copy_options::recursive);
    }
    ASSERT_TRUE(StartRenderer());
    m_spCamera = m_pRenderer->CreateCamera();
    ASSERT_TRUE(m_spCamera && yarvo::kernel::cl_Core::GetInstance()->RegisterNode(
                                  *m_spCamera, "\\Renderer\\MainCam"));
  }
  void TearDown() override {
    EndSample();
    // Looking into a room leaves the loading worker running.
    EXPECT_TRUE(cl_RoomLoadWorkerThread::Shutdown());
    yarvo::kernel::cl_Core* core = yarvo::kernel::cl_Core::GetInstance();
    if (core->FindNode("\\Renderer\\MainCam")) core->UnregisterNode("\\Renderer\\MainCam");
    m_spCamera = nullptr;
    if (core->FindNode("\\World3D")) core->UnregisterNode("\\World3D");
    if (m_pRenderer) {
      core->UnregisterNode(*m_pRenderer);
      yarvo::drawcore::i_Renderer3D::DestroyRenderer3D();
      m_pRenderer = nullptr;
    }
    SampleScriptTest::TearDown();
  }
  bool StartOnScreen() {
    GameScripts();
    m_pGame = &MakeLocalGame(m_spController);
    m_pWorld = StartSampleCampaign({.m_Seed = 17});
    if (!m_pWorld) return false;
    MakeContext();
    return m_pSim != nullptr;
  }
  // The pose of the expression `name` on the model; null when it shows none.
  static st_FacialExpressionPose const* Pose(cl_CharacterModel& model, char const* name) {
    st_FacialExpression const* expression =
        cl_CharacterModelFactory::GetInstance()->GetFacialExpression(name);
    for (auto const& pose : model.GetExpressionPoses())
      if (pose && expression && pose->m_pExpression == expression) return pose.get();
    return nullptr;
  }

  cl_SmartPointer<yarvo::drawcore::i_Camera3D> m_spCamera;
};

TEST_F(PresentationOnScreen, AParticleStartsOnlyInTheSceneTheCameraShows) {
  namespace testing = yarvo::platform::renderer::testing;
  constexpr int kTavern = 7;  // the sample's tavern, whose main room has a scene of its own
  ASSERT_TRUE(StartOnScreen());
  Turn();
  auto* terrain = yarvo::DynamicCast<cl_Terrain>(m_pWorld->GetTerrain());
  ASSERT_TRUE(terrain && terrain->GetScene());
  cl_SmartPointer<yarvo::playcore::cl_Position> spot = new yarvo::playcore::cl_Position();
  spot->SetPosition(m_pSim->GetPosition());
  spot->SetMoveAreaID(m_pWorld->GetTerrainID());
  Name("Spot", spot);
  auto started = [] {
    int count = 0;
    for (testing::st_Call const& call : testing::Calls())
      count += call.m_Kind == testing::EN_CALL_START_PARTICLE ? 1 : 0;
    return count;
  };

  // The camera shows the open country: the effect starts there once, with its scale and time.
  m_spCamera->SetScene(terrain->GetScene());
  testing::ClearCalls();
  RunLua("outdoors = StartSingleShotParticle('particles/smoke.nif', 'Spot', 2, 5)", false);
  EXPECT_EQ(LuaText("outdoors"), "true");
  ASSERT_EQ(started(), 1);
  for (testing::st_Call const& call : testing::Calls()) {
    if (call.m_Kind != testing::EN_CALL_START_PARTICLE) continue;
    EXPECT_EQ(call.m_Name, "particles/smoke.nif");
    ASSERT_EQ(call.m_Args.size(), 7u);
    EXPECT_EQ(call.m_Args[3], 2.0);  // scale
    EXPECT_EQ(call.m_Args[4], 5.0);  // duration
  }

  // The camera looks into the tavern's room: the effect outdoors is not shown.
  cl_Building* tavern = nullptr;
  for (cl_Building* building : Objects<cl_Building>())
    if (!tavern && building->GetProto() == kTavern) tavern = building;
  ASSERT_NE(tavern, nullptr);
  cl_Room* taproom = tavern->GetMainRoom();
  ASSERT_TRUE(taproom && tavern->Enter(nullptr));
  ASSERT_NE(taproom->GetScene(), nullptr);
  m_spCamera->SetScene(taproom->GetScene());
  testing::ClearCalls();
  RunLua("inside = StartSingleShotParticle('particles/smoke.nif', 'Spot')", false);
  EXPECT_EQ(LuaText("inside"), "false");
  EXPECT_EQ(started(), 0);
  tavern->Exit();
}

TEST_F(PresentationOnScreen, ExpressionsFadeByTheirKindAndAnEmoteStopsInAFifthOfASecond) {
  ASSERT_TRUE(StartOnScreen());
  cl_CharacterModel* model = m_pSim->GetCharModel();
  ASSERT_NE(model, nullptr);
  struct {
    char const* code;
    char const* name;
    en_Expression_Fade fade;
    float time;
  } const cases[] = {
      {"FadeInFE('Sim', 'smile', 0.8, 0.5, 0)", "smile", EN_EXPRESSION_FADE_TO, 0.5f},
      {"PlayFE('Sim', 'sad', 0.6, 1.5, 0)", "sad", EN_EXPRESSION_FADE_RISE_HOLD_FALL, 1.5f},
      {"FadeOutFE('Sim', 'smile', 0.25, 0)", "smile", EN_EXPRESSION_FADE_OUT, 0.25f},
  };
  for (auto const& c : cases) {
    RunLua(c.code);
    st_FacialExpressionPose const* pose = Pose(*model, c.name);
    ASSERT_NE(pose, nullptr) << c.code;
    EXPECT_EQ(pose->m_Fade, c.fade) << c.code;
    EXPECT_FLOAT_EQ(pose->m_FadeTime, c.time) << c.code;
    EXPECT_EQ(pose->m_Channel, 0) << c.code;
  }
  // Stopping the emote fades the emote channel out over 0.2 s and leaves the mood alone.
  RunLua("StartEmote('Sim', 'TALK') FadeInFE('Sim', 'eyes_left', 1, 1, 1) StopEmote('Sim')");
  st_FacialExpressionPose const* eyes = Pose(*model, "eyes_left");
  ASSERT_NE(eyes, nullptr);
  EXPECT_EQ(eyes->m_Fade, EN_EXPRESSION_FADE_OUT);
  EXPECT_FLOAT_EQ(eyes->m_FadeTime, 0.2f);
  ASSERT_NE(Pose(*model, "sad"), nullptr);
  EXPECT_EQ(Pose(*model, "sad")->m_Fade, EN_EXPRESSION_FADE_RISE_HOLD_FALL);
  EXPECT_EQ(ScriptErrors(), "");
}

}  // namespace
}  // namespace presentationscriptfunctionstest
