// The script functions of animations, emotes and facial expressions, and of sounds, music,
// particles and the script's animation object, on the sample campaign's world (a peer without a
// display) with the sound system double; and the data pack's measure "Talk".
#include <gtest/gtest.h>

#include <string>

#include "SampleScriptFixture.h"
#include "SoundSystemDouble.h"
#include "playcore/Animation.h"
#include "playcore/Measure.h"
#include "playcore/MusicGameModule.h"
#include "playcore/Position.h"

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

}  // namespace
}  // namespace presentationscriptfunctionstest
