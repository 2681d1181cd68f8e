// The GUI's 2D layer drawn with OpenGL: the data pack's demo panel of every control, against its
// reference and against the stand-in's own software composition of the same layer; turned and
// mapped pictures and pictures given by their corners against that composition too.
#include "GLFixture.h"
#include "Camera.h"
#include "Effects.h"
#include "GLRenderer.h"
#include "StandInGameNode.h"
#include "drawcore/Layer2D.h"
#include "drawcore/Material3D.h"
#include "drawcore/Object2D.h"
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

// The least a game can be: both hooks just succeed. GuiShot registers one through m_GameNode so
// that a game is present while the panel is loaded and drawn.
class cl_PanelGame : public playcore::i_Game {
 public:
  cl_PanelGame() : i_Game(false) {}
  bool InitGameSpecific() override { return true; }
  bool ExitGameSpecific() override { return true; }
};

constexpr char kPanel[] = "gui/demo/controls.gui";

// Expects the drawn picture to match the stand-in's own software composition of the camera's
// layers (within the references' tolerance); leaves that composition as
// "<name>-standin-full.ppm" for review.
void ExpectAsTheStandInComposes(drawcore::i_Renderer3D* renderer, drawcore::i_Camera3D& camera,
                                st_Picture const& drawn, std::string const& name) {
  // The comparison needs both classes at once: the composition is asked of the OpenGL renderer,
  // but it takes the camera as a cl_StandInCamera. A failed cast ends only this helper, not the
  // test that called it.
  auto* gl = ::yarvo::DynamicCast<platform::glrenderer::cl_GLRenderer>(renderer);
  auto* own = ::yarvo::DynamicCast<platform::renderer::cl_StandInCamera>(&camera);
  ASSERT_TRUE(gl && own);
  // `drawn` is already a copy of the screen, so composing the same layers again here cannot change
  // the picture it is compared with.
  gl->ComposeFrame(*own);
  std::vector<unsigned char> const& rgba = gl->GetFrame();
  st_Picture composed{kWidth, kHeight,
                      std::vector<unsigned char>(std::size_t(kWidth) * kHeight * 3)};
  // Four bytes per pixel become three and the fourth is dropped: pixel 5 is read from byte 20 and
  // written at byte 15.
  for (std::size_t i = 0; i < std::size_t(kWidth) * kHeight; ++i)
    for (int c = 0; c < 3; ++c) composed.m_Rgb[i * 3 + c] = rgba[i * 4 + c];
  WriteText(fs::path(ORVELII_GL_OUTPUT_DIR) / (name + "-standin-full.ppm"), ToPpm(composed));
  // Both pictures go from 960 x 540 to 96 x 54 before they are compared, so each compared pixel
  // stands for a 10 x 10 block and small differences along edges weigh little.
  st_Difference const d =
      Compare(Shrink(drawn, kRefWidth, kRefHeight), Shrink(composed, kRefWidth, kRefHeight));
  EXPECT_TRUE(Matches(d)) << name << " against the stand-in's composition: mean " << d.m_Mean
                          << ", far " << d.m_FarShare;
}

// Adds to the OpenGL fixture what a GUI panel is loaded with: resources, the database node, the
// window manager on the same renderer and a registered game. A test loads kPanel, changes its
// controls, lets the manager draw and then shoots the camera.
class GuiShot : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    // A skip or a fatal failure in the base SetUp returns only from that function, so it has to be
    // asked for here. Stopping now leaves m_pManager null, which TearDown relies on.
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
  // Also runs after a SetUp that stopped half way, hence the tests for the manager and for the
  // node. The panel is closed while its manager and game still exist, and the base comes last
  // because it destroys the renderer that the manager was given.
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
  // Top-level elements are matched by name, and one of that name that is not a container leaves
  // root null, which the assertion below reports.
  for (auto const& element : m_pManager->GetTopLevelList())
    if (std::string(element->GetName(false)) == "ControlsDemo")
      root = ::yarvo::DynamicCast<playcore::cl_WinContainer>(element.Get());
  ASSERT_TRUE(root);
  // A slider that is not found does not fail here; its absence could show only in the picture
  // comparison. The same holds for the screen element below.
  if (auto* slider =
          ::yarvo::DynamicCast<playcore::cl_WinSlider>(root->GetControllByName("Slider", true)))
    slider->SetCurrentValue(40, true);
  if (auto* screen = ::yarvo::DynamicCast<playcore::cl_WinScreenElement>(
          root->GetControllByName("Screen", true))) {
    cl_SmartPointer<drawcore::i_Texture> picture(
        m_pRenderer->LoadTexture("textures/hud/Interface.png", 0));
    ASSERT_TRUE(picture);
    screen->SetTexture(picture);
    screen->SetTextureCoordinates(0.0f, 0.25f, 0.25f, 0.75f);
  }
  // Draw has to follow the last change to the controls and come before the shot, or the picture
  // would miss those changes.
  m_pManager->Draw();
  st_Picture const drawn = Shoot(*m_spCamera);
  ExpectLooksLike(drawn, "gui-demo");

  ExpectAsTheStandInComposes(m_pRenderer, *m_spCamera, drawn, "gui-demo");
  // Two black pictures would agree with each other, so this asks for real content. It counts
  // colour bytes, not pixels: of 960 x 540 x 3 = 1555200 bytes, more than 155520 must exceed 16.
  std::size_t lit = 0;
  for (unsigned char c : drawn.m_Rgb) lit += c > 16;
  EXPECT_GT(lit, drawn.m_Rgb.size() / 10) << "the panel is drawn";
}

}  // namespace
}  // namespace gltest

namespace gltest {
namespace {

using namespace yarvo;

// Turned pictures, a "GUIMap" shift and scale of the texture coordinates, colours and depth order:
// drawn with OpenGL as the stand-in composes them.
TEST_F(GLTest, TurnedAndMappedPicturesAsTheStandInComposesThem) {
  if (!m_Ready) return;
  unsigned char checker[8 * 8 * 4];
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      unsigned char* p = &checker[(y * 8 + x) * 4];
      // Squares of two by two texels: texel (3, 0) gives 1 + 0 and is dark, texel (3, 2) gives 1 +
      // 1 and is light.
      bool const light = (x / 2 + y / 2) % 2 == 0;
      p[0] = light ? 240 : 40, p[1] = light ? 200 : 60, p[2] = light ? 80 : 160, p[3] = 255;
    }
  cl_SmartPointer<drawcore::i_Texture> texture(
      m_pRenderer->CreateTexture(8, 8, 2, checker, sizeof checker));
  ASSERT_TRUE(texture);
  cl_SmartPointer<drawcore::i_Layer2D> layer(m_pRenderer->CreateLayer2D());
  // The first two pictures overlap and have different depths, so a wrong drawing order would show.
  // The third combines a turn about its top left corner, a tint, a fourth colour value below 1 and
  // the texture mapping.
  struct st_Picture2D {
    float m_X, m_Y, m_W, m_H, m_Degrees;
    drawcore::EN_2D_ROTATEMODE m_Mode;
    float m_Colour[4];
    float m_Depth;
    bool m_Map;
  } const pictures[] = {
      {100, 100, 300, 200, 0, drawcore::EN_2D_ROTATE_CENTRE, {1, 1, 1, 1}, 10, false},
      {300, 200, 300, 120, 30, drawcore::EN_2D_ROTATE_CENTRE, {1, 1, 1, 1}, 5, false},
      {600, 60, 200, 200, -45, drawcore::EN_2D_ROTATE_TOPLEFT, {1, 0.5f, 0.5f, 0.7f}, 1, true},
  };
  // Keeps a reference to each element until the test ends, whatever the layer itself holds.
  std::vector<cl_SmartPointer<drawcore::i_ScreenTexture>> held;
  for (auto const& p : pictures) {
    cl_SmartPointer<drawcore::i_ScreenTexture> element(layer->CreateScreenTexture());
    element->SetRotateMode(p.m_Mode);
    // The table is in degrees and the call gets radians: 30 becomes about 0.5236.
    element->SetPosition(p.m_X, p.m_Y, p.m_W, p.m_H, p.m_Degrees * 0.0174533f);
    element->SetTexture(texture);
    element->SetColor(p.m_Colour);
    element->SetDepth(p.m_Depth);
    element->SetFiltermode(drawcore::i_ScreenTexture::EN_FILTER_POINT);
    if (p.m_Map) {
      cl_SmartPointer<cl_RootRef> found =
          element->GetInterface(&drawcore::i_Material3D::m_cs, nullptr);
      auto* material = ::yarvo::DynamicCast<drawcore::i_Material3D>(found.Get());
      ASSERT_TRUE(material);
      material->SetTechnique("GUIMap");
      // The shift differs between u and v, so exchanging the two axes would change the picture.
      float const shift[2] = {0.25f, 0.0f}, scale[2] = {0.5f, 0.5f};
      material->SetShaderConstant("MapUVShift", 2, shift);
      material->SetShaderConstant("MapUVScale", 2, scale);
    }
    // Called once all the settings are made and before the element joins the layer; a new setting
    // belongs above this line.
    element->Update();
    ASSERT_TRUE(layer->AddObject(element));
    held.push_back(element);
  }
  ASSERT_TRUE(m_spCamera->AddLayer2D(layer));
  st_Picture const drawn = Shoot(*m_spCamera);

  WriteText(fs::path(ORVELII_GL_OUTPUT_DIR) / "turned-gl-full.ppm", ToPpm(drawn));
  ExpectAsTheStandInComposes(m_pRenderer, *m_spCamera, drawn, "turned");
}

// Pictures given by their four corners: a skewed quad, a diamond with its texture turned a
// quarter, and a kite given in the GUI's corner order (top left, bottom left, bottom right, top
// right); each is drawn as its true quad, not the box around it, against the reference and the
// stand-in's composition.
TEST_F(GLTest, PicturesGivenByTheirCornersAreDrawnAsTheirQuads) {
  if (!m_Ready) return;
  // Four quadrants: red top left, green top right, blue bottom right, yellow bottom left.
  unsigned char const quadrants[2 * 2 * 4] = {230, 40,  40, 255, 40, 200, 60,  255,
                                              230, 210, 40, 255, 50, 70,  220, 255};
  cl_SmartPointer<drawcore::i_Texture> texture(
      m_pRenderer->CreateTexture(2, 2, 2, quadrants, sizeof quadrants));
  ASSERT_TRUE(texture);
  cl_SmartPointer<drawcore::i_Layer2D> layer(m_pRenderer->CreateLayer2D());
  // Corner n takes texture pair n. The diamond starts at its top (620, 40) with (1, 0), the green
  // quadrant, then goes to blue at the right, yellow at the bottom and red at the left. The kite
  // runs the other way round, and its texture pairs do too, so its picture is not mirrored.
  struct st_Corners {
    float m_XY[8];
    float m_UV[8];
  } const pictures[] = {
      {{60, 60, 360, 120, 320, 440, 100, 360}, {0, 0, 1, 0, 1, 1, 0, 1}},
      {{620, 40, 800, 220, 620, 400, 440, 220}, {1, 0, 1, 1, 0, 1, 0, 0}},
      {{700, 300, 820, 520, 900, 500, 940, 330}, {0, 0, 0, 1, 1, 1, 1, 0}},
  };
  std::vector<cl_SmartPointer<drawcore::i_ScreenTexture>> held;
  for (auto const& p : pictures) {
    cl_SmartPointer<drawcore::i_ScreenTexture> element(layer->CreateScreenTexture());
    element->SetTexture(texture);
    // Point filtering keeps each of the four texels one flat colour, which lets the checks below
    // ask for exact values; blending would mix them towards the middle.
    element->SetFiltermode(drawcore::i_ScreenTexture::EN_FILTER_POINT);
    element->SetCorners(p.m_XY[0], p.m_XY[1], p.m_XY[2], p.m_XY[3], p.m_XY[4], p.m_XY[5], p.m_XY[6],
                        p.m_XY[7]);
    element->SetTextureCorners(p.m_UV[0], p.m_UV[1], p.m_UV[2], p.m_UV[3], p.m_UV[4], p.m_UV[5],
                               p.m_UV[6], p.m_UV[7]);
    element->Update();
    ASSERT_TRUE(layer->AddObject(element));
    held.push_back(element);
  }
  ASSERT_TRUE(m_spCamera->AddLayer2D(layer));
  st_Picture const drawn = Shoot(*m_spCamera);
  ExpectLooksLike(drawn, "corners");
  ExpectAsTheStandInComposes(m_pRenderer, *m_spCamera, drawn, "corners");

  // Inside each box but outside its quad nothing is drawn; near each corner, its own quadrant.
  auto rgb = [&](int x, int y) {
    // Rows are stored from the top, three bytes a pixel: (340, 70) starts at byte (70 * 960 + 340)
    // * 3 = 202620.
    unsigned char const* p = &drawn.m_Rgb[(std::size_t(y) * kWidth + x) * 3];
    // Widened to int so that a failed check prints numbers, not characters.
    return std::vector<int>{p[0], p[1], p[2]};
  };
  std::vector<int> const black{0, 0, 0}, red{230, 40, 40}, green{40, 200, 60}, blue{50, 70, 220},
      yellow{230, 210, 40};
  // The top edge runs from (60, 60) to (360, 120), so at x = 340 it lies at y = 116; y = 70 is
  // above it but still inside the box.
  EXPECT_EQ(rgb(340, 70), black) << "beyond the skewed quad's top edge";
  EXPECT_EQ(rgb(80, 420), black) << "beyond its bottom left corner";
  // The diamond holds the points whose distances from (620, 220) in x and y add up to at most 180.
  // Here they are 160 + 160; at (620, 60) they are 0 + 160, which is inside.
  EXPECT_EQ(rgb(460, 60), black) << "a corner of the diamond's box";
  EXPECT_EQ(rgb(80, 80), red);
  EXPECT_EQ(rgb(320, 140), green);
  EXPECT_EQ(rgb(310, 410), blue);
  EXPECT_EQ(rgb(120, 350), yellow);
  EXPECT_EQ(rgb(620, 60), green) << "the diamond's top takes the texture's top right";
  EXPECT_EQ(rgb(780, 220), blue);
  EXPECT_EQ(rgb(620, 380), yellow);
  EXPECT_EQ(rgb(460, 220), red);
  // The kite's top left corner (700, 300) lies within the diamond, as 80 + 80 is under 180, so a
  // sample there would depend on which is drawn last. Both kite samples are clear of that overlap.
  EXPECT_EQ(rgb(820, 500), yellow) << "the kite's bottom left in the GUI's order";
  EXPECT_EQ(rgb(925, 335), green);
}

}  // namespace
}  // namespace gltest
