// The renderer test scene on the stand-in renderer and the data pack's models: what its set-up
// builds and in which order, the frame step under keys and mouse, and its tear-down.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "HeadlessDevices.h"
#include "ModuleFixture.h"
#include "drawcore/AnimatedObject3D.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Effect3D.h"
#include "drawcore/Material3D.h"
#include "drawcore/Object2D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/ScreenText.h"
#include "drawcore/Texture.h"
#include "input/Testing.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelii/TestSuite.h"
#include "orvelii/TreeView.h"
#include "services/MemLog.h"
#include "playcore/WinLabel.h"
#include "playcore/WindowManager.h"

namespace testsuitetest {
namespace {

using namespace yarvo;
using orvelii::cl_TestSuite;
using platform::renderer::testing::Calls;
using platform::renderer::testing::en_Call;
namespace input = platform::input;

constexpr int kEscape = 1, kTab = 15, kReturn = 28, kLeftShift = 42, kSpace = 57, kUp = 0xC8,
              kDown = 0xD0;

class cl_StateProbeGame : public moduletest::cl_ProbeGame {
 public:
  using i_Game::DoIdle;
};

class TestSuiteScene : public moduletest::ModuleFixture {
 protected:
  void SetUp() override {
    ModuleFixture::SetUp();
    m_GameNode.Unregister();
    m_spGame = new cl_StateProbeGame();
    ASSERT_TRUE(m_GameNode.Register(*m_spGame));
    services::cl_FileSystem::DestroyInstance();
    ASSERT_TRUE(services::cl_FileSystem::GetInstance()->Init(
        ORVELII_DATA_PACK_DIR, (m_Root / "user").c_str(), ORVELII_DATA_PACK_DIR));
    ASSERT_TRUE(m_Devices.Start("test scene", 1024, 768));
    StartRenderer();
    ASSERT_TRUE(playcore::cl_WindowManager::GetInstance()->Init(1024, 768, m_pRenderer, false));
    cl_TestSuite::ResetMouseTotals();
  }
  void TearDown() override {
    if (m_spGame->GetModuleByName(cl_TestSuite::kModuleName))
      m_spGame->DetachModule(cl_TestSuite::kModuleName);
    auto* core = kernel::cl_Core::GetInstance();
    while (core->FindNode("\\World")) core->UnregisterNode("\\World");
    playcore::cl_WindowManager::ReleaseInstance();
    m_Devices.Stop();
    // A state holds its game: popping them all lets the game go with the fixture's reference.
    for (int n = m_spGame->GetGameStateCount(); n > 0; --n) m_spGame->PopGameState();
    ModuleFixture::TearDown();
  }
  cl_TestSuite* Attach() {
    platform::renderer::testing::ClearCalls();
    m_spGame->AttachModule(cl_TestSuite::kModuleName, "cl_TestSuite");
    return ::yarvo::DynamicCast<cl_TestSuite>(m_spGame->GetModuleByName(cl_TestSuite::kModuleName));
  }
  // One frame of `elapsed` seconds with these keys held (the others up).
  void Frame(cl_TestSuite& scene, std::vector<int> const& keys, float elapsed = 0.1f) {
    for (int key : {kEscape, kTab, kReturn, kLeftShift, kSpace, kUp, kDown})
      input::testing::Key(key, false);
    for (int key : keys) input::testing::Key(key, true);
    scene.RenderFrame(0.0f, elapsed);
  }
  cl_StateProbeGame& Game() { return static_cast<cl_StateProbeGame&>(*m_spGame); }

  gametest_support::cl_HeadlessDevices m_Devices;
};

TEST_F(TestSuiteScene, InitBuildsTheSceneInItsOrderAndExitTakesItDown) {
  // Scopes are recorded on the thread that runs the game: here the test's.
  yarvo::services::cl_PerfLog::SetMainThread(std::this_thread::get_id());
  cl_TestSuite* scene = Attach();
  ASSERT_NE(scene, nullptr);
  ASSERT_NE(scene->GetBackground(), nullptr);
  EXPECT_FALSE(scene->Init(m_spGame));
  // The set-up counted its allocations under its own scope of the memory logger.
  bool scoped = false;
  yarvo::services::TREELOG const& scopes = yarvo::services::MEMORYLOGGER::ms_LogTree;
  for (int i = 0; i < scopes.GetNodeCount(); ++i) {
    yarvo::services::TREELOGNODE const* node = scopes.GetNode(i);
    scoped = scoped || (node && node->name && std::string(node->name) == "TestSuit_Init");
  }
  EXPECT_TRUE(scoped);

  // The screen element: rectangle, white, depth 10, showing the portal's 1024 x 1024 texture.
  drawcore::i_ScreenTexture* element = scene->GetScreenElement();
  ASSERT_NE(element, nullptr);
  float x, y, w, h;
  element->GetRect(x, y, w, h);
  EXPECT_EQ(std::vector<float>({x, y, w, h}), std::vector<float>({0, 0, 512, 512}));
  EXPECT_EQ(element->GetDepth(), 10.0f);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(element->GetColor()[i], 1.0f) << i;
  drawcore::i_Texture* texture = scene->GetPortalCamera()->GetRenderTarget();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(element->GetTexture(), texture);
  EXPECT_EQ(texture->GetWidth(), 1024);
  EXPECT_EQ(texture->GetHeight(), 1024);
  EXPECT_EQ(texture->GetFormat(), 5);
  EXPECT_NEAR(scene->GetPortalCamera()->GetViewWidth(), 2.8f, 1e-5f);
  ASSERT_NE(scene->GetScreenText(), nullptr);
  EXPECT_EQ(m_spCamera->GetScene(), scene->GetBackground());

  // The lights after the background's own: sun, moving light, ambient.
  auto const lights = platform::renderer::testing::Lights(scene->GetBackground());
  ASSERT_EQ(lights.size(), 1u + 3u);
  EXPECT_EQ(lights[1]->GetLightType(), 1);
  EXPECT_EQ(lights[2]->GetLightType(), 0);
  EXPECT_EQ(lights[3]->GetLightType(), 3);
  EXPECT_EQ(lights[2]->GetValueFloat("Range"), 100000.0f);
  EXPECT_EQ(lights[2]->GetValueInt("Stencil"), 1);
  EXPECT_EQ(lights[2]->GetDiffuseColor().r, 1.0f);

  // The models added to the background after its own two: the cube, ten flags, the character.
  auto const objects = platform::renderer::testing::Objects(scene->GetBackground());
  ASSERT_EQ(objects.size(), 2u + 1u + 10u + 1u);
  EXPECT_STREQ(objects[2]->GetModelName(), "Cube.nif");
  EXPECT_EQ(objects[2]->GetScale(), 10.0f);
  for (int i = 0; i < 10; ++i) {
    services::cl_Vector3 at;
    objects[3 + i]->GetPosition(at);
    EXPECT_EQ(at.x, 500.0f * (i % 2)) << i;
    EXPECT_EQ(at.z, 100.0f * i) << i;
    EXPECT_TRUE(objects[3 + i]->IsActive()) << i;
  }
  drawcore::i_Object3D* character = objects[13];
  ASSERT_NE(scene->GetCharacter(), nullptr);
  EXPECT_STREQ(
      scene->GetCharacter()->GetAnimationName(scene->GetCharacter()->GetCurrentAnimation()),
      "idle");
  ASSERT_NE(character->FindBone("Game_Wrist_l"), nullptr);
  EXPECT_EQ(character->FindBone("Game_Wrist_l")->GetChildObjectCount(), 1);

  // The material of the element.
  drawcore::i_Material3D* material = element->GetMaterial();
  ASSERT_NE(material, nullptr);
  EXPECT_STREQ(material->GetTechnique(), "GUIMap");
  float shift[2] = {-1, -1}, scale[2] = {-1, -1};
  ASSERT_TRUE(material->GetShaderConstant("MapUVShift", 2, shift));
  ASSERT_TRUE(material->GetShaderConstant("MapUVScale", 2, scale));
  EXPECT_EQ(std::vector<float>({shift[0], shift[1], scale[0], scale[1]}),
            std::vector<float>({0, 0, 2, 2}));
  EXPECT_EQ(platform::renderer::testing::TextureFile(material, 1), "PolyGras.tga");
  EXPECT_NE(material->GetTexture(1), nullptr) << "the data pack's grass picture";

  // The recorded steps in order: the tree's texture, the portal camera's clip range, update and
  // render, then the material.
  std::vector<std::string> order;
  for (auto const& call : Calls()) {
    switch (call.m_Kind) {
      case en_Call::EN_CALL_SET_SEASON_TEXTURE:
        order.push_back("tree " + call.m_Name);
        break;
      // The frustum sets the clip range too: one entry for the pair.
      case en_Call::EN_CALL_SET_CLIP_RANGE:
        if (order.empty() || order.back() != "clip") order.push_back("clip");
        break;
      case en_Call::EN_CALL_SETUP_FRAME:
        order.push_back("update");
        break;
      case en_Call::EN_CALL_RENDER_FRAME:
        order.push_back("render");
        break;
      case en_Call::EN_CALL_SET_SHADER_CONSTANT:
        order.push_back("constant " + call.m_Name);
        break;
      default:
        break;
    }
  }
  EXPECT_EQ(order,
            std::vector<std::string>({"tree /textures/trees/compositemap.tga", "clip", "update",
                                      "render", "constant MapUVShift", "constant MapUVScale"}));

  // Its own world at "\World", gone with it.
  auto* core = kernel::cl_Core::GetInstance();
  EXPECT_NE(::yarvo::DynamicCast<orvelgameobjects::cl_OrvelWorld>(core->FindNode("\\World", false)),
            nullptr);
  m_spGame->DetachModule(cl_TestSuite::kModuleName);
  EXPECT_EQ(core->FindNode("\\World", false), nullptr);
  EXPECT_EQ(m_spCamera->GetScene(), nullptr);
}

TEST_F(TestSuiteScene, ARunningWorldKeepsTheSceneOff) {
  cl_SmartPointer<orvelgameobjects::cl_OrvelWorld> world = new orvelgameobjects::cl_OrvelWorld();
  ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*world, "\\World"));
  services::cl_LogCapture log;
  cl_SmartPointer<cl_TestSuite> scene = new cl_TestSuite();
  EXPECT_FALSE(scene->Init(m_spGame));
  EXPECT_TRUE(moduletest::Logged(log, "cl_TestSuite: a world runs"));
  EXPECT_EQ(kernel::cl_Core::GetInstance()->FindNode("\\World", false), world.Get());
  EXPECT_EQ(m_spCamera->GetScene(), nullptr);
  EXPECT_FALSE(scene->Exit());
}

TEST_F(TestSuiteScene, ThePortalFrustumFollowsTheMouseTotalsUpTo512) {
  struct st_Case {
    float m_X, m_Y;
    float m_Frustum[4];
  };
  float const k = 1.4f / 512.0f;
  st_Case const cases[] = {
      {0, 0, {-0.7f - 512 * k, 0.7f, 0.7f, -0.7f - 512 * k}},
      {256, 128, {-0.7f - 256 * k, 0.7f + 128 * k, 0.7f + 256 * k, -0.7f - 384 * k}},
      {512, 512, {-0.7f, 2.1f, 2.1f, -0.7f}},
      {4000, 900, {-0.7f, 2.1f, 2.1f, -0.7f}},
      {-100, 512, {-0.7f - 612 * k, 2.1f, 0.7f - 100 * k, -0.7f}},
  };
  for (st_Case const& c : cases) {
    float frustum[4];
    cl_TestSuite::PortalFrustum(c.m_X, c.m_Y, frustum);
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(frustum[i], c.m_Frustum[i], 1e-5f) << c.m_X << " " << c.m_Y << " " << i;
  }
}

TEST_F(TestSuiteScene, TheFrameStepFollowsMouseAndKeys) {
  cl_TestSuite* scene = Attach();
  ASSERT_NE(scene, nullptr);
  // The mouse turns the camera, the angles kept in [0, 360).
  shellkit::cl_Device* mouse = m_Devices.Get()->GetMouse();
  ASSERT_NE(mouse, nullptr);
  mouse->GetInputHandle(shellkit::cl_DeviceConstants::DEVICEINPUT_XAXIS)->SetAxisData(100);
  mouse->GetInputHandle(shellkit::cl_DeviceConstants::DEVICEINPUT_YAXIS)->SetAxisData(-30);
  Frame(*scene, {});
  EXPECT_FLOAT_EQ(scene->GetCameraRotation().z, 310.0f);
  EXPECT_FLOAT_EQ(scene->GetCameraRotation().y, 345.0f);
  EXPECT_EQ(m_spGame->GetValueFloat("MouseX"), 100.0f);
  for (int axis : {shellkit::cl_DeviceConstants::DEVICEINPUT_XAXIS,
                   shellkit::cl_DeviceConstants::DEVICEINPUT_YAXIS})
    mouse->GetInputHandle(axis)->SetAxisData(0);
  Frame(*scene, {});

  // Arrows: 300 units a second, 3000 with Shift, along the camera's first axis.
  services::cl_Vector3 const forward = m_spCamera->GetDirection();
  services::cl_Vector3 const before = scene->GetCameraPosition();
  Frame(*scene, {kUp}, 0.5f);
  EXPECT_NEAR(scene->GetCameraPosition().x - before.x, forward.x * 150.0f, 1e-3f);
  EXPECT_NEAR(scene->GetCameraPosition().z - before.z, forward.z * 150.0f, 1e-3f);
  services::cl_Vector3 const walked = scene->GetCameraPosition();
  Frame(*scene, {kUp, kLeftShift}, 0.5f);
  EXPECT_NEAR(scene->GetCameraPosition().z - walked.z, forward.z * 1500.0f, 1e-2f);

  // Space: a random one of the two animations every frame it is held, the pause once per press.
  drawcore::i_AnimatedObject3D* character = scene->GetCharacter();
  ASSERT_NE(character, nullptr);
  for (int i = 0; i < 4; ++i) {
    Frame(*scene, {kSpace});
    std::string const playing = character->GetAnimationName(character->GetCurrentAnimation());
    EXPECT_TRUE(playing == "walk" || playing == "manipulate_bottom_r") << playing;
    EXPECT_TRUE(scene->IsPaused()) << i;
  }
  // Paused: the lights stand still, the camera still moves.
  float const sun = scene->GetSunAngle();
  float const phase = scene->GetLightPhase();
  services::cl_Vector3 const parked = scene->GetCameraPosition();
  Frame(*scene, {kUp});
  EXPECT_EQ(scene->GetSunAngle(), sun);
  EXPECT_EQ(scene->GetLightPhase(), phase);
  EXPECT_NE(scene->GetCameraPosition().z, parked.z);
  Frame(*scene, {kSpace});
  EXPECT_FALSE(scene->IsPaused());
  Frame(*scene, {});
  EXPECT_GT(scene->GetSunAngle(), sun);
  EXPECT_GT(scene->GetLightPhase(), phase);

  // Tab: the menu's colours, the label enabled and the text shown, once per press.
  Frame(*scene, {kTab});
  Frame(*scene, {kTab});
  EXPECT_TRUE(scene->IsMenuOn());
  EXPECT_NEAR(scene->GetScreenElement()->GetColor()[2], 0.0f, 1e-6f);
  EXPECT_NEAR(scene->GetScreenElement()->GetColor()[3], 200.0f / 255.0f, 1e-6f);
  EXPECT_TRUE(scene->GetLabel()->IsEnabled());
  EXPECT_TRUE(scene->GetScreenText()->IsVisible());
  Frame(*scene, {});
  Frame(*scene, {kTab});
  EXPECT_FALSE(scene->IsMenuOn());
  EXPECT_NEAR(scene->GetScreenElement()->GetColor()[0], 128.0f / 255.0f, 1e-6f);
  EXPECT_FALSE(scene->GetLabel()->IsEnabled());
  EXPECT_FALSE(scene->GetScreenText()->IsVisible());

  // Escape changes to "Menu" before the rest of the step: Space and Tab do nothing then.
  Game().PushGameState("TestSuite");
  Frame(*scene, {});
  Frame(*scene, {kEscape, kSpace, kTab});
  EXPECT_FALSE(scene->IsPaused());
  EXPECT_FALSE(scene->IsMenuOn());
  Game().DoIdle(0.1f);
  EXPECT_STREQ(Game().GetGameState(), "Menu");
}

TEST_F(TestSuiteScene, TheMenuBrowsesTheNodeTreeWithTheElementAsItsBar) {
  // "\SuiteProbe" with a property and sixty children: opened, the tree is longer than the 44
  // shown lines.
  cl_SmartPointer<kernel::cl_CoreNode> probe = new kernel::cl_CoreNode();
  probe->SetName("SuiteProbe");
  probe->SetValueInt("Depth", 7);
  for (int i = 0; i < 60; ++i) {
    cl_SmartPointer<kernel::cl_CoreNode> child = new kernel::cl_CoreNode();
    child->SetName(("Child" + std::to_string(i)).c_str());
    probe->AddChild(*child);
  }
  auto* core = kernel::cl_Core::GetInstance();
  ASSERT_TRUE(core->RegisterNode(*probe, "\\SuiteProbe"));
  struct st_Unregister {
    kernel::cl_CoreNode& m_Node;
    ~st_Unregister() { kernel::cl_Core::GetInstance()->UnregisterNode(m_Node); }
  } const unregister{*probe};
  cl_TestSuite* scene = Attach();
  ASSERT_NE(scene, nullptr);
  orvelii::cl_TreeView* tree = scene->GetTreeView();
  ASSERT_NE(tree, nullptr);
  auto bar = [&] {
    float x, y, w, h;
    scene->GetScreenElement()->GetRect(x, y, w, h);
    return std::vector<float>({x, y, w, h});
  };
  auto shown = [&] {
    std::string lines;
    tree->GetLines(scene->GetFirstLine(), lines, cl_TestSuite::kShownLines);
    return lines;
  };
  // Off, the keys steer the camera and the element stays the portal's view.
  Frame(*scene, {kDown});
  EXPECT_EQ(scene->GetMenuCursor(), 0);
  EXPECT_EQ(bar(), std::vector<float>({0, 0, 512, 512}));

  Frame(*scene, {kTab});
  Frame(*scene, {});
  EXPECT_EQ(bar(), std::vector<float>({0, 16, 640, 9}));
  EXPECT_EQ(std::string(scene->GetScreenText()->GetText()), shown());
  // Down once per press, every frame with Shift.
  Frame(*scene, {kDown});
  Frame(*scene, {kDown});
  EXPECT_EQ(scene->GetMenuCursor(), 1);
  Frame(*scene, {});
  Frame(*scene, {kDown, kLeftShift});
  Frame(*scene, {kDown, kLeftShift});
  EXPECT_EQ(scene->GetMenuCursor(), 3);
  EXPECT_EQ(bar(), std::vector<float>({0, 16 + 9 * 3, 640, 9}));

  // Return opens the line below the cursor, once per press; again, it closes it.
  int probeLine = -1;
  for (int line = 0; line < tree->GetLineCount() && probeLine < 0; ++line)
    if (std::string(tree->GetLineText(line)).rfind("   SuiteProbe\n", 0) == 0) probeLine = line;
  ASSERT_GT(probeLine, 0);
  while (scene->GetMenuCursor() < probeLine - 1) Frame(*scene, {kDown, kLeftShift});
  while (scene->GetMenuCursor() > probeLine - 1) Frame(*scene, {kUp, kLeftShift});
  int const closed = tree->GetLineCount();
  Frame(*scene, {});
  Frame(*scene, {kReturn});
  Frame(*scene, {kReturn});
  EXPECT_EQ(tree->GetLineCount(), closed + 1 + 60) << "its property line and its children";
  std::string const text = scene->GetScreenText()->GetText();
  EXPECT_NE(text.find("+Depth : 7"), std::string::npos) << text;
  EXPECT_NE(text.find("Child0"), std::string::npos) << text;

  // Past the end the cursor stays on the last line, with forty lines above it shown.
  for (int i = 0; i < closed + 80; ++i) Frame(*scene, {kDown, kLeftShift});
  int const last = tree->GetLineCount() - 1;
  EXPECT_EQ(scene->GetMenuCursor(), last);
  EXPECT_EQ(scene->GetFirstLine(), last - 40);
  EXPECT_EQ(bar(), std::vector<float>({0, 16 + 9 * 40, 640, 9}));
  EXPECT_EQ(std::string(scene->GetScreenText()->GetText()), shown());
  // Back up, four lines stay above the cursor.
  for (int i = 0; i < 45; ++i) Frame(*scene, {kUp, kLeftShift});
  EXPECT_EQ(scene->GetFirstLine(), last - 45 - 4);

  Frame(*scene, {});
  while (scene->GetMenuCursor() > probeLine - 1) Frame(*scene, {kUp, kLeftShift});
  Frame(*scene, {});
  Frame(*scene, {kReturn});
  EXPECT_EQ(tree->GetLineCount(), closed);

  // Off again: the tree stays as it is; Exit deletes it.
  Frame(*scene, {kTab});
  EXPECT_FALSE(scene->GetScreenText()->IsVisible());
  EXPECT_TRUE(scene->Exit());
  EXPECT_EQ(scene->GetTreeView(), nullptr);
}

}  // namespace
}  // namespace testsuitetest
