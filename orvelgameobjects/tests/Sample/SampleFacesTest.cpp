// Faces in the sample world: with the stand-in renderer and the main camera following a citizen
// through the sample's day, the sims near the camera blink, glance and smile or frown, their
// facial bones move in the stand-in's animated objects, and a spoken text plays its emotes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "DataPackDayFixture.h"
#include "drawcore/AnimatedObject3D.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Renderer3D.h"
#include "orvelgameobjects/CharRenderModel.h"
#include "orvelgameobjects/CharacterModel.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/OrvelTextObject.h"
#include "orvelgameobjects/Sim.h"
#include "renderer/Renderer.h"
#include "renderer/Testing.h"
#include "services/Random.h"
#include "shellkit/LuaScript.h"

namespace samplefacestest {
namespace {

using namespace gamelockstep;
using namespace datapackday;
using namespace yarvo::orvelgameobjects;
using yarvo::cl_SmartPointer;
using yarvo::services::cl_Vector3;

constexpr int kTurnsPerHour = 600;  // frames of 0.1 s
constexpr float kFrame = 0.1f;
// The camera keeps this far behind the citizen it follows: near enough for idle faces.
constexpr float kCameraDistance = 400.0f;

// The world's sims in ID order.
std::vector<cl_Sim*> SimsOf(cl_OrvelWorld& world) {
  std::vector<cl_Sim*> sims;
  auto* list = world.GetOrvelObjectsExact(static_cast<int>(cl_Sim::m_cs));
  for (size_t i = 0; list && i < list->size(); ++i) {
    if (auto* sim = yarvo::DynamicCast<cl_Sim>((*list)[i])) sims.push_back(sim);
  }
  std::sort(sims.begin(), sims.end(), [](cl_Sim* a, cl_Sim* b) { return a->GetID() < b->GetID(); });
  return sims;
}

class SampleFaces : public DataPackDayTest {
 protected:
  // The stand-in renderer at "\Renderer" without a display, and its main camera.
  void SetUp() override {
    DataPackDayTest::SetUp();
    for (char const* folder : {"buildings", "characters", "objects", "Editor"}) {
      std::filesystem::copy(std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / folder,
                            m_User / folder, std::filesystem::copy_options::recursive);
    }
    yarvo::kernel::cl_Core* core = yarvo::kernel::cl_Core::GetInstance();
    ASSERT_TRUE(StartRenderer());
    m_spCamera = m_pRenderer->CreateCamera();
    ASSERT_TRUE(m_spCamera && core->RegisterNode(*m_spCamera, "\\Renderer\\MainCam"));
    yarvo::services::cl_LocalRand::SetSeedForTests(7);
  }
  void TearDown() override {
    yarvo::kernel::cl_Core* core = yarvo::kernel::cl_Core::GetInstance();
    if (core->FindNode("\\Renderer\\MainCam")) core->UnregisterNode("\\Renderer\\MainCam");
    m_spCamera = nullptr;
    if (core->FindNode("\\World3D")) core->UnregisterNode("\\World3D");
    if (m_pRenderer) {
      core->UnregisterNode(*m_pRenderer);
      yarvo::drawcore::i_Renderer3D::DestroyRenderer3D();
    }
    yarvo::services::cl_LocalRand::SetSeedForTests(1);
    DataPackDayTest::TearDown();
  }

  // A fresh game with its own scripts, ready for a world.
  void NewGame() {
    FreshGameScripts();
    m_pGame = &MakeLocalGame(m_spController);
  }
  // The sample campaign started, its sync log running.
  cl_OrvelWorld* Start(unsigned seed) {
    NewGame();
    return StartSampleCampaign({.m_Seed = seed, .m_SyncLog = true});
  }
  void Stop() {
    m_spController->Exit();
    if (yarvo::kernel::cl_Core::GetInstance()->FindNode("\\World")) {
      yarvo::kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
    }
  }

  // The citizen the camera follows: the one it followed while that one stays outdoors, else the
  // first outdoor sim that is no dynasty's.
  cl_Sim* Followed(cl_OrvelWorld& world) {
    auto* kept = yarvo::DynamicCast<cl_Sim>(world.GetObjectByID(m_FollowedID));
    if (kept && kept->GetMoveAreaID() == world.GetTerrainID()) return kept;
    for (cl_Sim* sim : SimsOf(world)) {
      if (!sim->IsDynastySim() && sim->GetMoveAreaID() == world.GetTerrainID()) {
        m_FollowedID = sim->GetID();
        return sim;
      }
    }
    return nullptr;
  }
  // One frame of the game with the camera behind the followed citizen, the physics and render
  // frames of the scripts (the emotes run in the render frames).
  void Frame(cl_OrvelWorld& world) {
    if (yarvo::drawcore::i_Scene3D* scene = world.GetScene3D();
        scene && m_spCamera->GetScene() != scene) {
      m_spCamera->SetScene(scene);
    }
    if (cl_Sim* sim = Followed(world)) {
      m_spCamera->SetPosition(sim->GetPosition() - m_spCamera->GetDirection() * kCameraDistance);
    }
    m_pGame->Turn(*m_spController, kFrame);
    auto* scripts = yarvo::shellkit::cl_LuaScriptMgr::GetInstance();
    scripts->Frame(yarvo::shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, kFrame);
    scripts->Frame(yarvo::shellkit::i_Script::EN_SCHEDULE_RENDERFRAME, kFrame);
  }

  cl_SmartPointer<yarvo::drawcore::i_Camera3D> m_spCamera;
  cl_SmartPointer<cl_SimulationController> m_spController;
  cl_BareGame* m_pGame = nullptr;
  int m_FollowedID = -1;
};

// A facial bone turned away from its rest pose in the stand-in's animated object of the model.
bool BoneTurned(cl_CharacterModel& model, char const* bone) {
  cl_CharRenderModel* render = model.GetRenderModel();
  yarvo::drawcore::i_AnimatedObject3D* animated = render ? render->GetAnimatedObject3D() : nullptr;
  yarvo::services::cl_Matrix3x4 matrix;
  if (!animated || !animated->GetBoneMatrix(bone, matrix)) return false;
  return std::fabs(matrix.m[1][2]) > 1e-3f || std::fabs(matrix.m[2][0]) > 1e-3f ||
         std::fabs(matrix.m[0][1]) > 1e-3f;
}

// A sample day with the camera on the terrain's scene: the followed citizens show the idle
// faces of both channels and their bones move in the stand-in; a text with two emotes plays
// them in turn in the render frames, and when the text ends the emote stops and its channel
// fades; an emote with a time limit stops by itself.
TEST_F(SampleFaces, ASampleDayShowsFacesAndPlaysEmotesNearTheCamera) {
  cl_OrvelWorld* world = Start(23);
  ASSERT_NE(world, nullptr);
  std::set<std::string> seen;  // expression names shown on the followed citizens
  int renderModels = 0;        // frames in which the followed citizen held a render model
  bool lidsMoved = false;
  bool eyesMoved = false;
  std::vector<std::string> emotes;  // the emote functions running, in the order they started
  auto observe = [&] {
    cl_Sim* sim = Followed(*world);
    cl_CharacterModel* model = sim ? sim->GetCharacterModel() : nullptr;
    if (!model || !model->GetRenderModel()) return;
    ++renderModels;
    for (auto const& pose : model->GetExpressionPoses()) {
      if (pose && pose->m_pExpression) seen.insert(pose->m_pExpression->m_Name.GetBuffer());
    }
    lidsMoved = lidsMoved || BoneTurned(*model, "Game_Lid_L");
    eyesMoved = eyesMoved || BoneTurned(*model, "Game_Eye_R");
    if (yarvo::shellkit::cl_LuaScript* script = sim->GetEmoteScript()) {
      // The function's name is kept with its script's prefix.
      std::string name = script->GetFunction().GetBuffer();
      name = name.substr(name.rfind('_') + 1);
      if (emotes.empty() || emotes.back() != name) emotes.push_back(name);
    }
  };

  for (int hour = 0; hour < 24; ++hour) {
    for (int turn = 0; turn < kTurnsPerHour; ++turn) {
      Frame(*world);
      observe();
    }
    if (hour != 9) continue;
    // The followed citizen speaks: the first emote after half a second, the second after 1.5 s.
    cl_Sim* speaker = Followed(*world);
    ASSERT_NE(speaker, nullptr);
    cl_SmartPointer<cl_OrvelTextObject> text = new cl_OrvelTextObject();
    text->AddEmotion(0.5f, yarvo::kernel::cl_UnicodeString("NOD"));
    text->AddEmotion(1.5f, yarvo::kernel::cl_UnicodeString("LAUGH"));
    speaker->PlayTextEmotes(text);
    speaker->GetCharacterModel()->SetFacialExpression("eyes_left", 0.75f, EN_EXPRESSION_FADE_SET,
                                                      0.0f, 1);
    for (int turn = 0; turn < 30; ++turn) {
      Frame(*world);
      observe();
    }
    EXPECT_EQ(speaker->GetTextEmoteIndex(), 1);
    ASSERT_NE(speaker->GetEmoteScript(), nullptr);
    EXPECT_EQ(emotes.back(), "LAUGH");
    text = nullptr;  // the text ends
    Frame(*world);
    EXPECT_EQ(speaker->GetEmoteScript(), nullptr);
    for (auto const& pose : speaker->GetCharacterModel()->GetExpressionPoses()) {
      if (pose && pose->m_Channel == 1) {
        EXPECT_EQ(pose->m_Fade, EN_EXPRESSION_FADE_OUT) << pose->m_pExpression->m_Name.GetBuffer();
      }
    }
    // A script's emote with a time limit of one second.
    speaker->StartEmote("SHRUG", 1.0f);
    ASSERT_NE(speaker->GetEmoteScript(), nullptr);
    for (int turn = 0; turn < 12; ++turn) Frame(*world);
    EXPECT_EQ(speaker->GetEmoteScript(), nullptr);
  }
  EXPECT_GT(renderModels, 20 * kTurnsPerHour) << "the camera saw its citizens most of the day";
  EXPECT_EQ(seen.count("eyelids_down"), 1u);
  EXPECT_TRUE(seen.count("eyes_left") || seen.count("eyes_right") || seen.count("eyes_down"));
  EXPECT_TRUE(seen.count("smile") || seen.count("sad")) << "the mood channel";
  EXPECT_TRUE(lidsMoved);
  EXPECT_TRUE(eyesMoved);
  EXPECT_EQ(emotes, (std::vector<std::string>{"NOD", "LAUGH"}));
  Stop();
}

}  // namespace
}  // namespace samplefacestest
