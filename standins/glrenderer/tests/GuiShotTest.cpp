// The GUI's 2D layer drawn with OpenGL: the data pack's demo panel of every control, against its
// reference and against the stand-in's own software composition of the same layer.
#include "GLFixture.h"
#include "Camera.h"
#include "Effects.h"
#include "GLRenderer.h"
#include "StandInGameNode.h"
#include "playcore/Game.h"
#include "playcore/WinContainer.h"
#include "playcore/WinScreenElement.h"
#include "playcore/WinSlider.h"
#include "playcore/WindowManager.h"
#include "services/Database.h"
#include "services/ResourceManager.h"

namespace gltest {
namespace {

using namespace yarvo;

class cl_PanelGame : public playcore::i_Game {
 public:
  cl_PanelGame() : i_Game(false) {}
  bool InitGameSpecific() override { return true; }
  bool ExitGameSpecific() override { return true; }
};

constexpr char kPanel[] = "gui/demo/controls.gui";

class GuiShot : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    if (!m_Ready || HasFatalFailure()) return;
    ASSERT_TRUE(services::cl_ResourceManager::GetInstance()->Init("", 1 << 22, 1 << 22, false));
    services::cl_Database* database = services::cl_Database::Create();
    ASSERT_TRUE(database->Import("db/tables.dbt"));
    kernel::cl_Core::GetInstance()->RegisterNode(*database, "\\Database", true);
    m_pManager = playcore::cl_WindowManager::GetInstance();
    ASSERT_TRUE(m_pManager->Init(kWidth, kHeight, m_pRenderer, false));
    m_spGame = new cl_PanelGame();
    ASSERT_TRUE(m_GameNode.Register(*m_spGame));
  }
  void TearDown() override {
    if (m_pManager) m_pManager->ClosePanel(kPanel);
    m_GameNode.Unregister();
    m_spGame = nullptr;
    playcore::cl_WindowManager::ReleaseInstance();
    auto* core = kernel::cl_Core::GetInstance();
    if (core->FindNode("\\Database")) core->UnregisterNode("\\Database");
    services::cl_Database::DestroyInstance();
    services::cl_ResourceManager::DestroyInstance();
    GLTest::TearDown();
  }

  playcore::cl_WindowManager* m_pManager = nullptr;
  cl_SmartPointer<cl_PanelGame> m_spGame;
  gametest_support::cl_StandInGameNode m_GameNode;
};

TEST_F(GuiShot, DemoPanelOfEveryControl) {
  if (!m_Ready) return;
  ASSERT_TRUE(m_pManager->LoadPanel(kPanel));
  playcore::cl_WinContainer* root = nullptr;
  for (auto const& element : m_pManager->GetTopLevelList())
    if (std::string(element->GetName(false)) == "ControlsDemo")
      root = ::yarvo::DynamicCast<playcore::cl_WinContainer>(element.Get());
  ASSERT_TRUE(root);
  if (auto* slider = ::yarvo::DynamicCast<playcore::cl_WinSlider>(root->GetControllByName("Slider", true)))
    slider->SetCurrentValue(40, true);
  if (auto* screen = ::yarvo::DynamicCast<playcore::cl_WinScreenElement>(root->GetControllByName("Screen", true))) {
    cl_SmartPointer<drawcore::i_Texture> picture(m_pRenderer->LoadTexture("textures/hud/Interface.png", 0));
    ASSERT_TRUE(picture);
    screen->SetTexture(picture);
    screen->SetTextureCoordinates(0.0f, 0.25f, 0.25f, 0.75f);
  }
  m_pManager->Draw();
  st_Picture const drawn = Shoot(*m_spCamera);
  ExpectLooksLike(drawn, "gui-demo");

  // The stand-in's software composition of the same layers.
  auto* gl = ::yarvo::DynamicCast<platform::glrenderer::cl_GLRenderer>(m_pRenderer);
  auto* camera = ::yarvo::DynamicCast<platform::renderer::cl_StandInCamera>(m_spCamera.Get());
  ASSERT_TRUE(gl && camera);
  gl->ComposeFrame(*camera);
  std::vector<unsigned char> const& rgba = gl->GetFrame();
  st_Picture composed{kWidth, kHeight, std::vector<unsigned char>(std::size_t(kWidth) * kHeight * 3)};
  for (std::size_t i = 0; i < std::size_t(kWidth) * kHeight; ++i)
    for (int c = 0; c < 3; ++c) composed.m_Rgb[i * 3 + c] = rgba[i * 4 + c];
  WriteText(fs::path(ORVELII_GL_OUTPUT_DIR) / "gui-demo-standin-full.ppm", ToPpm(composed));
  st_Difference const d = Compare(Shrink(drawn, kRefWidth, kRefHeight), Shrink(composed, kRefWidth, kRefHeight));
  EXPECT_TRUE(Matches(d)) << "against the stand-in's composition: mean " << d.m_Mean << ", far " << d.m_FarShare;
  std::size_t lit = 0;
  for (unsigned char c : drawn.m_Rgb) lit += c > 16;
  EXPECT_GT(lit, drawn.m_Rgb.size() / 10) << "the panel is drawn";
}

}  // namespace
}  // namespace gltest
