// Pictures of small scenes against their references: the sample world's ground, three model
// boxes lit and blended through their properties, and a camera drawing into a texture that a
// screen element shows. The camera's own answers are checked against what is drawn: pick rays,
// poster tiles, the capture and the saved screenshot.
#include <cmath>
#include <cstring>

#include "GLFixture.h"
#include "drawcore/Image.h"
#include "drawcore/Layer2D.h"
#include "drawcore/Object2D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Terrain3D.h"
#include "drawcore/VectorProperty.h"
#include "kernel/PropertyHolder.h"

namespace gltest {
namespace {

using namespace yarvo;
using drawcore::i_Object3D;

// Writes a file of the test's own data into the write root.
void WriteData(char const* name, std::string const& text) {
  services::cl_FileSystem* files = services::cl_FileSystem::GetInstance();
  std::string folder(name);
  folder = folder.substr(0, folder.rfind('/'));
  ASSERT_TRUE(files->CreateDirectory(folder.c_str()));
  ASSERT_TRUE(files->WriteFile(name, text.data(), text.size()));
}

class SceneShot : public GLTest {
 protected:
  // The sample world's ground as the game describes it.
  void MakeSampleGround() {
    kernel::cl_PropertyHolder description;
    DescribeSampleGround(description);
    m_spScene = m_spWorld->CreateScene(description, 0, 0);
    ASSERT_TRUE(m_spScene);
    ASSERT_TRUE(m_spScene->GetTerrain());
  }

  // A 33 x 33 ground with a cone-shaped hill of 400 in the middle, lit by an ambient light and
  // a sun, and three 80-unit boxes: left red by "Diffuse", right red by "Emissive" at "Alpha"
  // 0.5, and one behind the hill red by "Ambient" with "ZTest" 0.
  void MakeBoxScene() {
    std::vector<unsigned char> rgba(33 * 33 * 4, 255);
    for (int j = 0; j < 33; ++j) {
      for (int i = 0; i < 33; ++i) {
        float const x = (i - 16) * 32.0f, z = (j - 16) * 32.0f;
        float const rise = 1.0f - std::sqrt(x * x + z * z) / 400.0f;
        rgba[(j * 33 + i) * 4] =
            static_cast<unsigned char>(rise > 0.0f ? rise * 255.0f + 0.5f : 0.0f);
      }
    }
    ASSERT_TRUE(platform::renderer::WriteImageFile("test/hill.png", 33, 33, rgba));
    WriteData("test/Box.model.json",
              R"({"bounds": {"min": [-40, 0, -40], "max": [40, 80, 40]}, "pickable": true})");
    kernel::cl_PropertyHolder description;
    description.SetValueString("HeightMap", "test/hill.png");
    description.SetValueFloat("HeightMapScale", 400.0f);
    description.SetValueFloat("QuadSize", 32.0f);
    m_spScene = m_spWorld->CreateScene(description, 0, 0);
    ASSERT_TRUE(m_spScene);
    float const ambient[4] = {0.6f, 0.6f, 0.6f, 1.0f}, sun[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    cl_Vector3 const sunDirection{0.3f, -1.0f, 0.5f};
    ASSERT_TRUE(m_spScene->CreateLight(3, ambient, nullptr));
    ASSERT_TRUE(m_spScene->CreateLight(1, sun, &sunDirection));

    struct st_Box {
      char const* m_Name;
      float m_X, m_Z;
      char const* m_Colour;  // the property that makes it red
      float m_Alpha;
      int m_ZTest;
    };
    st_Box const boxes[] = {{"Diffuse", -250, -200, "Diffuse", 1.0f, 1},
                            {"Emissive", 250, -200, "Emissive", 0.5f, 1},
                            {"Behind", 0, 420, "Ambient", 1.0f, 0}};
    drawcore::i_Terrain3D* ground = m_spScene->GetTerrain();
    for (st_Box const& b : boxes) {
      cl_SmartPointer<i_Object3D> box(m_spWorld->LoadModel("test/Box.nif"));
      ASSERT_TRUE(box);
      box->SetName(b.m_Name);
      box->SetPosition({b.m_X, ground->GetHeightAt(b.m_X, b.m_Z), b.m_Z});
      drawcore::cl_VectorProperty::SetValueVector(*box, "Diffuse", {0, 0, 0});
      drawcore::cl_VectorProperty::SetValueVector(*box, "Ambient", {0, 0, 0});
      drawcore::cl_VectorProperty::SetValueVector(*box, b.m_Colour, {1, 0, 0});
      box->SetValueFloat("Alpha", b.m_Alpha);
      box->SetValueInt("ZTest", b.m_ZTest);
      ASSERT_TRUE(m_spScene->AddObject(box));
      m_Boxes.push_back(box);
    }
    m_spCamera->SetScene(m_spScene);
    ASSERT_TRUE(m_spCamera->SetClipRange(10.0f, 5000.0f));
    LookAt(*m_spCamera, {0, 450, -1100}, {0, 80, 0});
  }

  std::vector<cl_SmartPointer<i_Object3D>> m_Boxes;
};

unsigned char const* Pixel(st_Picture const& p, int x, int y) {
  return &p.m_Rgb[(std::size_t(y) * p.m_Width + x) * 3];
}

bool IsRed(unsigned char const* c) {
  return c[0] > 60 && c[0] > 2 * c[1] + 20 && c[0] > 2 * c[2] + 20;
}

TEST_F(SceneShot, SampleGroundShowsHillLakeAndRoad) {
  if (!m_Ready) return;
  MakeSampleGround();
  m_spCamera->SetScene(m_spScene);
  ASSERT_TRUE(m_spCamera->SetClipRange(20.0f, 40000.0f));
  LookAt(*m_spCamera, {0, 6500, -8500}, {0, 0, 0});
  st_Picture const shot = Shoot(*m_spCamera);
  ExpectLooksLike(shot, "sample-ground");
}

TEST_F(SceneShot, BoxesAreRedThroughTheirPropertiesBlendedAndOverTheHill) {
  if (!m_Ready) return;
  MakeBoxScene();
  st_Picture const shot = Shoot(*m_spCamera);
  ExpectLooksLike(shot, "three-boxes");
  // Each box is red where the camera projects its middle: the one behind the hill too.
  for (auto const& box : m_Boxes) {
    cl_Vector3 position, screen;
    box->GetPosition(position);
    ASSERT_TRUE(m_spCamera->ProjectToScreen(position + cl_Vector3{0, 40, 0}, screen))
        << box->GetName();
    unsigned char const* c = Pixel(shot, int(screen.x), int(screen.y));
    EXPECT_TRUE(IsRed(c)) << box->GetName() << " at " << screen.x << ", " << screen.y << ": "
                          << int(c[0]) << " " << int(c[1]) << " " << int(c[2]);
  }
  // Half transparent: the ground shows through the emissive box; the opaque one hides it.
  cl_Vector3 screen;
  ASSERT_TRUE(m_spCamera->ProjectToScreen(
      cl_Vector3{250, m_spScene->GetTerrain()->GetHeightAt(250, -200) + 40, -200}, screen));
  EXPECT_GT(Pixel(shot, int(screen.x), int(screen.y))[1], 20)
      << "ground through the box at Alpha 0.5";
}

TEST_F(SceneShot, PickRayThroughAPixelHitsTheModelDrawnThere) {
  if (!m_Ready) return;
  MakeBoxScene();
  m_Boxes[2]->SetValueInt("ZTest", 1);       // picking has no overlay: the hill hides this one
  m_Boxes[1]->SetValueFloat("Alpha", 1.0f);  // nor blending: the box is seen whole
  st_Picture const shot = Shoot(*m_spCamera);
  struct st_Case {
    char const* m_Box;  // null: the ground
    cl_Vector3 m_Aim;   // a world point whose pixel is taken
  };
  auto Ground = [&](float x, float z) { return m_spScene->GetTerrain()->GetHeightAt(x, z); };
  float const left = m_spScene->GetTerrain()->GetHeightAt(-250, -200);
  float const right = m_spScene->GetTerrain()->GetHeightAt(250, -200);
  st_Case const cases[] = {
      {"Diffuse", {-250, left + 40, -240}},        {"Diffuse", {-280, left + 70, -240}},
      {"Emissive", {250, right + 40, -240}},       {"Emissive", {220, right + 10, -240}},
      {nullptr, {-100, Ground(-100, -380), -380}}, {nullptr, {120, Ground(120, -100), -100}},
  };
  for (st_Case const& c : cases) {
    cl_Vector3 screen, origin, direction;
    ASSERT_TRUE(m_spCamera->ProjectToScreen(c.m_Aim, screen));
    int const x = int(screen.x), y = int(screen.y);
    ASSERT_TRUE(x >= 0 && y >= 0 && x < kWidth && y < kHeight) << x << ", " << y;
    m_spCamera->GetPickRay({x + 0.5f, y + 0.5f, 0.0f}, origin, direction);
    drawcore::HitList hits;
    ASSERT_TRUE(m_spScene->Collide(origin, direction, 3, 0, hits) && hits.GetSize() > 0)
        << x << ", " << y;
    char const* hit = hits[0].m_spObject->GetName();
    if (c.m_Box) {
      EXPECT_STREQ(hit, c.m_Box) << "pixel " << x << ", " << y;
      EXPECT_TRUE(IsRed(Pixel(shot, x, y))) << "pixel " << x << ", " << y << " shows the box";
    } else {
      EXPECT_STREQ(hit, "Terrain") << "pixel " << x << ", " << y;
      EXPECT_FALSE(IsRed(Pixel(shot, x, y))) << "pixel " << x << ", " << y << " shows the ground";
    }
  }
}

TEST_F(SceneShot, FourPosterTilesMakeTheWholeView) {
  if (!m_Ready) return;
  MakeBoxScene();
  st_Picture const whole = Shoot(*m_spCamera, 4);
  float nearDistance = 0.0f, farDistance = 0.0f;
  m_spCamera->GetClipRange(nearDistance, farDistance);
  float const width = m_spCamera->GetViewWidth(), aspect = m_spCamera->GetAspectRatio();
  float const l = -0.5f * width, r = 0.5f * width, t = 0.5f * width * aspect, b = -t;
  float const mx = 0.5f * (l + r), my = 0.5f * (t + b);
  // Each tile is a quarter of the view drawn over the whole screen, then halved into its place.
  st_Picture joined{kWidth, kHeight, std::vector<unsigned char>(whole.m_Rgb.size())};
  float const tiles[4][4] = {{l, t, mx, my}, {mx, t, r, my}, {l, my, mx, b}, {mx, my, r, b}};
  for (int tile = 0; tile < 4; ++tile) {
    ASSERT_TRUE(m_spCamera->SetFrustum(tiles[tile][0], tiles[tile][1], tiles[tile][2],
                                       tiles[tile][3], nearDistance, farDistance));
    st_Picture const half = Shrink(Shoot(*m_spCamera, 4), kWidth / 2, kHeight / 2);
    int const ox = (tile % 2) * kWidth / 2, oy = (tile / 2) * kHeight / 2;
    for (int y = 0; y < kHeight / 2; ++y)
      std::memcpy(&joined.m_Rgb[((std::size_t(oy) + y) * kWidth + ox) * 3], Pixel(half, 0, y),
                  kWidth / 2 * 3);
  }
  st_Difference const d =
      Compare(Shrink(joined, kRefWidth, kRefHeight), Shrink(whole, kRefWidth, kRefHeight));
  EXPECT_TRUE(Matches(d)) << "mean " << d.m_Mean << ", far " << d.m_FarShare;
}

TEST_F(SceneShot, CaptureAndSavedScreenshotHoldTheSamePixels) {
  if (!m_Ready) return;
  MakeBoxScene();
  st_Picture const shot = Shoot(*m_spCamera);
  ASSERT_TRUE(m_pRenderer->SaveScreenShot("shots/boxes.png"));
  std::vector<unsigned char> bytes;
  ASSERT_TRUE(services::cl_FileSystem::GetInstance()->ReadFile("shots/boxes.png", bytes));
  drawcore::cl_Image image;
  ASSERT_TRUE(image.Init("png", bytes.data(), int(bytes.size())) && image.IsValid());
  ASSERT_EQ(int(image.GetWidth()), kWidth);
  ASSERT_EQ(int(image.GetHeight()), kHeight);
  unsigned int const* pixels = image.GetPixelBuffer();
  std::size_t differing = 0;
  for (std::size_t i = 0; i < std::size_t(kWidth) * kHeight; ++i) {
    unsigned char const rgb[3] = {static_cast<unsigned char>(pixels[i] & 0xFF),
                                  static_cast<unsigned char>((pixels[i] >> 8) & 0xFF),
                                  static_cast<unsigned char>((pixels[i] >> 16) & 0xFF)};
    differing += std::memcmp(rgb, &shot.m_Rgb[i * 3], 3) != 0;
  }
  image.Dispose();
  EXPECT_EQ(differing, 0u);
  // Not a black frame: the scene is there.
  std::size_t lit = 0;
  for (unsigned char c : shot.m_Rgb) lit += c > 16;
  EXPECT_GT(lit, shot.m_Rgb.size() / 2);
}

TEST_F(SceneShot, PortalCameraDrawsIntoATextureThatAScreenElementShows) {
  if (!m_Ready) return;
  MakeBoxScene();
  cl_SmartPointer<drawcore::i_Texture> target(m_pRenderer->CreateTexture(256, 256, 5, nullptr, 0));
  ASSERT_TRUE(target);
  cl_SmartPointer<drawcore::i_Camera3D> portal(m_pRenderer->CreateCamera());
  portal->SetScene(m_spScene);
  ASSERT_TRUE(portal->SetAspectRatio(1.0f));
  ASSERT_TRUE(portal->SetClipRange(10.0f, 5000.0f));
  portal->SetRenderTarget(target);
  LookAt(*portal, {-480, 420, -500}, {0, 80, 0});

  cl_SmartPointer<drawcore::i_Layer2D> layer(m_pRenderer->CreateLayer2D());
  cl_SmartPointer<drawcore::i_ScreenTexture> frame(layer->CreateScreenTexture());
  frame->SetRect(620, 20, 320, 320, 0);
  frame->SetTexture(target);
  float const white[4] = {1, 1, 1, 1};
  frame->SetColor(white);
  frame->Update();
  ASSERT_TRUE(layer->AddObject(frame));
  ASSERT_TRUE(m_spCamera->AddLayer2D(layer));

  portal->SetupFrame(0.0f, 0.0f, true);
  portal->RenderFrame(0.0f, 0.0f, 4);
  st_Picture const shot = Shoot(*m_spCamera);
  ExpectLooksLike(shot, "portal");
  // The portal's picture: red boxes inside the element's rectangle.
  std::size_t red = 0;
  for (int y = 20; y < 340; ++y)
    for (int x = 620; x < 940; ++x) red += IsRed(Pixel(shot, x, y));
  EXPECT_GT(red, 200u);
}

}  // namespace
}  // namespace gltest

namespace gltest {
namespace {

// A model's mesh is drawn where it has one; a mesh whose indices leave its vertices is refused
// whole, and the model draws as the box of its bounds, as picking sees it.
TEST_F(SceneShot, AMeshIsDrawnAndARefusedOneDrawsTheBounds) {
  if (!m_Ready) return;
  kernel::cl_PropertyHolder description;
  m_spScene = m_spWorld->CreateScene(description, 0, 0);
  ASSERT_TRUE(m_spScene);
  // A triangle over the lower left half of the bounds' front face (z = 0).
  std::string const mesh = R"("positions": [0, 0, 0, 100, 0, 0, 0, 100, 0], "indices": [0, 1, )";
  WriteData("test/Tri.model.json",
            R"({"bounds": {"min": [0, 0, 0], "max": [100, 100, 100]}, "mesh": {)" + mesh + "2]}}");
  WriteData("test/Bad.model.json",
            R"({"bounds": {"min": [0, 0, 0], "max": [100, 100, 100]}, "mesh": {)" + mesh + "3]}}");
  m_spCamera->SetScene(m_spScene);
  ASSERT_TRUE(m_spCamera->SetClipRange(10.0f, 5000.0f));
  LookAt(*m_spCamera, {50, 50, -300}, {50, 50, 0});
  struct st_Case {
    char const* m_Model;
    bool m_UpperRightRed;  // the part of the face the triangle leaves out
  } const cases[] = {{"test/Tri.nif", false}, {"test/Bad.nif", true}};
  for (st_Case const& c : cases) {
    cl_SmartPointer<i_Object3D> model(m_spWorld->LoadModel(c.m_Model));
    ASSERT_TRUE(model) << c.m_Model;
    drawcore::cl_VectorProperty::SetValueVector(*model, "Diffuse", {0, 0, 0});
    drawcore::cl_VectorProperty::SetValueVector(*model, "Ambient", {0, 0, 0});
    drawcore::cl_VectorProperty::SetValueVector(*model, "Emissive", {1, 0, 0});
    ASSERT_TRUE(m_spScene->AddObject(model));
    st_Picture const shot = Shoot(*m_spCamera);
    cl_Vector3 lowerLeft, upperRight;
    ASSERT_TRUE(m_spCamera->ProjectToScreen({20, 20, 0}, lowerLeft));
    ASSERT_TRUE(m_spCamera->ProjectToScreen({80, 80, 0}, upperRight));
    EXPECT_TRUE(IsRed(Pixel(shot, int(lowerLeft.x), int(lowerLeft.y)))) << c.m_Model;
    EXPECT_EQ(IsRed(Pixel(shot, int(upperRight.x), int(upperRight.y))), c.m_UpperRightRed)
        << c.m_Model;
    ASSERT_TRUE(m_spScene->RemoveObject(model));
  }
}

}  // namespace
}  // namespace gltest
