// The controls demo: the data pack's layout "gui/demo/controls.gui" (made at build time from
// data/gui/demo/controls.json) loaded as a panel at 1024 x 768, given a few values, drawn, and the
// composed frame compared with the expected picture tests/golden/demo-controls.png: each channel
// within 2, at most 0.1 % of the pixels beyond. Every run writes the frame it drew, and on a
// mismatch a difference picture, into the test's folder in the build tree. The expected picture
// is written only when ORVELII_WRITE_GOLDEN=1 is set for the run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ImageFixtures.h"
#include "StandInGameNode.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Image.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Texture.h"
#include "kernel/Core.h"
#include "playcore/Game.h"
#include "playcore/Line.h"
#include "playcore/StatusBar.h"
#include "playcore/TextureManager.h"
#include "playcore/WinRadioButton.h"
#include "playcore/WinButton.h"
#include "playcore/WinComboBox.h"
#include "playcore/WinFont.h"
#include "playcore/WinFontManager.h"
#include "playcore/WinGrid.h"
#include "playcore/WinScreenElement.h"
#include "playcore/WinScrollBar.h"
#include "playcore/WinScrollContainer.h"
#include "playcore/WinSlider.h"
#include "playcore/WindowManager.h"
#include "renderer/Renderer.h"
#include "renderer/Testing.h"
#include "services/Database.h"
#include "services/FileSystem.h"
#include "services/ResourceManager.h"

namespace {

namespace fs = std::filesystem;
using namespace yarvo;
using namespace yarvo::playcore;

// Builds the services a panel needs, sets up one loaded layout by code and turns the result into a
// picture that can be compared byte by byte. SetUp starts the services before the renderer, window
// manager and game node that come after them, and TearDown takes them down with users before what
// they use. The test reaches the controls through Find, and Frame, WritePng and ReadPng share one
// plain RGB buffer. That buffer carries no size of its own, so the width and height here bind the
// renderer, both conversions and the comparison.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr char kGoldenName[] = "demo-controls.png";
// Loading and closing both go by this name, so TearDown finds the panel that the test loaded.
constexpr char kPanel[] = "gui/demo/controls.gui";

// A game node without a loop: panels attach their modules to it.
class cl_DemoGame : public i_Game {
 public:
  cl_DemoGame() : i_Game(false) {}
  bool InitGameSpecific() override { return true; }
  bool ExitGameSpecific() override { return true; }
};

using t_Rgb = std::vector<unsigned char>;  // rows from the top, three bytes a pixel

// Cuts the buffer into 768 rows of 1024 * 3 = 3072 bytes. The buffer must hold all 2,359,296
// bytes, since the rows are taken by pointer arithmetic without a check.
void WritePng(fs::path const& path, t_Rgb const& rgb) {
  std::vector<imagetest::Bytes> rows;
  for (int y = 0; y < kHeight; ++y)
    rows.emplace_back(rgb.begin() + y * kWidth * 3, rgb.begin() + (y + 1) * kWidth * 3);
  imagetest::Bytes const file = imagetest::PNG(kWidth, kHeight, PNG_COLOR_TYPE_RGB, 8, rows);
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<char const*>(file.data()), std::streamsize(file.size()));
}

// Gives false for a missing or empty file, for data that does not decode and for a picture of
// another size; rgb is then left as it was. A true result therefore promises a buffer of exactly
// the size that Frame returns.
bool ReadPng(fs::path const& path, t_Rgb& rgb) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> const bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
  drawcore::cl_Image image;
  if (bytes.empty() || !image.Init("png", bytes.data(), static_cast<int>(bytes.size())) ||
      !image.IsValid())
    return false;
  // Palette pictures are expanded before the pixel buffer is read, as the loop below expects a
  // whole colour in each entry.
  image.PaletteToRaw();
  bool const fits =
      image.GetWidth() == kWidth && image.GetHeight() == kHeight && image.GetPixelBuffer();
  if (fits) {
    rgb.resize(std::size_t(kWidth) * kHeight * 3);
    unsigned int const* pixels = image.GetPixelBuffer();
    for (std::size_t i = 0; i < std::size_t(kWidth) * kHeight; ++i) {
      // Red sits in the lowest byte: 0x00C08040 becomes 0x40, 0x80, 0xC0. The top byte is dropped.
      rgb[i * 3] = pixels[i] & 0xFF;
      rgb[i * 3 + 1] = (pixels[i] >> 8) & 0xFF;
      rgb[i * 3 + 2] = (pixels[i] >> 16) & 0xFF;
    }
  }
  image.Dispose();
  return fits;
}

// The members start out null or empty because GoogleTest runs TearDown even after a failed
// assertion in SetUp, so the clean-up may meet a fixture that is half built.
class DemoPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's folder. A
    // folder left by an earlier process with the same id is removed before use.
    m_Write = fs::temp_directory_path() / ("orvelii-demo-" + std::to_string(::getpid()));
    fs::remove_all(m_Write);
    fs::create_directories(m_Write);
    char const* pack = ORVELII_DATA_PACK_DIR;
    ASSERT_TRUE(services::cl_FileSystem::GetInstance()->Init(pack, m_Write.c_str(), pack));
    ASSERT_TRUE(services::cl_ResourceManager::GetInstance()->Init("", 1 << 22, 1 << 22, false));
    services::cl_Database* database = services::cl_Database::Create();
    ASSERT_TRUE(database->Import("db/tables.dbt"));
    kernel::cl_Core::GetInstance()->RegisterNode(*database, "\\Database", true);
    // Runs before the renderer is created, since the next call asks for the renderer class by its
    // name.
    platform::renderer::InitLib(*kernel::cl_Core::GetInstance());
    m_pRenderer = drawcore::i_Renderer3D::CreateRenderer3D(platform::renderer::kRendererClassName);
    ASSERT_TRUE(m_pRenderer);
    ASSERT_TRUE(m_pRenderer->Init(kWidth, kHeight, 2, false, "1", 0));
    m_spCamera = m_pRenderer->CreateCamera();
    m_pManager = cl_WindowManager::GetInstance();
    ASSERT_TRUE(m_pManager->Init(kWidth, kHeight, m_pRenderer, false));
    m_spGame = new cl_DemoGame();
    ASSERT_TRUE(m_GameNode.Register(*m_spGame));
  }

  void TearDown() override {
    // The test stores its scroll container in the fixture, so this reference is dropped before the
    // panel and the manager go.
    m_spScroller = nullptr;
    // The manager is still null if SetUp stopped before fetching it.
    if (m_pManager) m_pManager->ClosePanel(kPanel);
    m_GameNode.Unregister();
    m_spGame = nullptr;
    // The manager was given the renderer's plain pointer and the camera was created by the
    // renderer, so both are let go before the renderer is destroyed.
    cl_WindowManager::ReleaseInstance();
    m_spCamera = nullptr;
    drawcore::i_Renderer3D::DestroyRenderer3D();
    auto* core = kernel::cl_Core::GetInstance();
    // The node is looked up first because SetUp may have failed before registering it. It leaves
    // the core before the database instance behind it is destroyed.
    if (core->FindNode("\\Database")) core->UnregisterNode("\\Database");
    services::cl_Database::DestroyInstance();
    services::cl_ResourceManager::DestroyInstance();
    services::cl_FileSystem::DestroyInstance();
    fs::remove_all(m_Write);
  }

  template <class T>
  T* Find(char const* name) {
    // Without a root there is nothing to search and the result is null, which is why callers
    // assert on what they get before using it.
    i_2DObject* found = m_pRoot ? m_pRoot->GetControllByName(name, true) : nullptr;
    return ::yarvo::DynamicCast<T>(found);
  }

  // The composed frame as RGB rows (captured as blue, green, red, unused).
  t_Rgb Frame() {
    // The order matters: Draw hands the elements' changes to the 2D layer, RenderFrame composes
    // them, and the capture then reads that picture. Capturing earlier would miss the changes.
    m_pManager->Draw();
    m_spCamera->RenderFrame(0.0f, 0.0f, 0);
    cl_SmartPointer<drawcore::i_Texture> shot(m_pRenderer->CaptureScreen());
    t_Rgb rgb(std::size_t(kWidth) * kHeight * 3);
    // A failed capture gives a black picture of full size, so the comparison can still index it
    // and reports differing pixels.
    if (!shot) return rgb;
    unsigned char const* pixels = shot->GetPixels();
    for (std::size_t i = 0; i < std::size_t(kWidth) * kHeight; ++i) {
      // Four captured bytes become three with the outer two swapped: 10, 20, 30, x turns into 30,
      // 20, 10.
      rgb[i * 3] = pixels[i * 4 + 2];
      rgb[i * 3 + 1] = pixels[i * 4 + 1];
      rgb[i * 3 + 2] = pixels[i * 4];
    }
    return rgb;
  }

  fs::path m_Write;
  drawcore::i_Renderer3D* m_pRenderer = nullptr;
  cl_SmartPointer<drawcore::i_Camera3D> m_spCamera;
  cl_WindowManager* m_pManager = nullptr;
  cl_SmartPointer<cl_DemoGame> m_spGame;
  gametest_support::cl_StandInGameNode m_GameNode;
  cl_WinContainer* m_pRoot = nullptr;
  cl_SmartPointer<cl_WinScrollContainer> m_spScroller;
};

TEST_F(DemoPanel, EveryControlDrawsAsExpected) {
  ASSERT_TRUE(m_pManager->LoadPanel(kPanel));
  for (auto const& element : m_pManager->GetTopLevelList())
    if (std::string(element->GetName(false)) == "ControlsDemo")
      m_pRoot = ::yarvo::DynamicCast<cl_WinContainer>(element.Get());
  ASSERT_TRUE(m_pRoot);

  auto* slider = Find<cl_WinSlider>("Slider");
  ASSERT_TRUE(slider);
  slider->SetCurrentValue(40, true);

  auto* bar = Find<cl_WinScrollBar>("ScrollBar");
  auto* scrolled = Find<cl_WinContainer>("Scrolled");
  ASSERT_TRUE(bar && bar->GetSlider() && scrolled);
  // Range and owner are set before the value, so that 30 is applied within 0 to 100 and with the
  // scrolled container already attached.
  bar->GetSlider()->SetRange(0, 100);
  bar->SetOwnerWindow(scrolled);
  bar->GetSlider()->SetCurrentValue(30, true);

  auto* grid = Find<cl_WinGrid>("Grid");
  ASSERT_TRUE(grid);
  ASSERT_EQ(grid->GetNumOfElements(), 6) << "the loaded grid keeps its children";
  // Three by two gives six cells for the six children; one child is then taken out, so the picture
  // shows the grid with five.
  ASSERT_TRUE(grid->Init(3, 2, 4, 4, 32, 32));
  ASSERT_TRUE(grid->RemoveElement(grid->GetSubObjectAt(0)));

  // The layout tool holds no fonts, yet the texts come back with the font their layout names.
  for (char const* name : {"Alpha", "Beta", "Gamma", "North", "East", "South", "TextField"}) {
    // The lookup uses the common base class, which is enough to reach the font whatever kind of
    // control carries the name.
    auto* text = Find<cl_Window>(name);
    ASSERT_TRUE(text) << name;
    ASSERT_TRUE(text->GetFont()) << name;
    EXPECT_STREQ(text->GetFont()->GetGroupName().GetBuffer(), "test8x12") << name;
  }

  auto* combo = Find<cl_WinComboBox>("Combo");
  ASSERT_TRUE(combo && combo->GetDropDownButton());
  // A width and height of -1 keep the present size, so the button is just moved.
  combo->GetDropDownButton()->SetPosition(135, 0, -1, -1);
  // Choosing also closes the list, so the picture shows the closed box with its second entry on
  // top.
  ASSERT_TRUE(combo->SetCurrentElement(1));
  EXPECT_EQ(combo->GetCurrentContextValue(), 2);

  auto* screen = Find<cl_WinScreenElement>("Screen");
  ASSERT_TRUE(screen);
  cl_SmartPointer<drawcore::i_Texture> picture(
      m_pRenderer->LoadTexture("textures/hud/Interface.png", 0));
  ASSERT_TRUE(picture);
  screen->SetTexture(picture);
  screen->SetTextureCoordinates(0.0f, 0.25f, 0.25f, 0.75f);

  auto* status = Find<cl_StatusBar>("Status");
  auto* barSprite = Find<cl_Sprite>("Bar");
  ASSERT_TRUE(status && barSprite);
  ASSERT_TRUE(status->Init(*barSprite, 100, 60, EN_ALIGN_HORIZONTAL));

  auto* line = Find<cl_Line>("Line");
  ASSERT_TRUE(line);
  // The segments are coloured after both the positions and the texture have been set, so the loop
  // below works on the finished line.
  ASSERT_TRUE(line->SetPositions(40, 330, 280, 380, 2));
  ASSERT_TRUE(line->SetBackgroundTexture(kernel::cl_String("Hud/Lines/Line.tga"), 0));
  // The line itself stays transparent; its segments are seen.
  for (auto const& segment : line->GetSegments()) segment.m_pSprite->SetColor(255, 255, 255, 255);

  auto* radio = Find<cl_WinRadioButton>("Radio");
  ASSERT_TRUE(radio);
  radio->PressButton(1);

  // The scroll container has no create struct: it is made here.
  m_spScroller = new cl_WinScrollContainer(480, 400);
  m_spScroller->Show();
  m_pRoot->Register(*m_spScroller, -1, 0, true);
  // The 16 and 24 match the size of the two buttons made below.
  m_spScroller->SetParameters(60, 40, 16, 24, 6);
  cl_SmartPointer<cl_WinButton> left(new cl_WinButton(0, 0, 16, 24));
  cl_SmartPointer<cl_WinButton> right(new cl_WinButton(0, 0, 16, 24));
  m_spScroller->SetLeftButton(left);
  m_spScroller->SetRightButton(right);
  // Four different colours let the picture show which elements are in view and in what order after
  // scrolling.
  short const colours[4][3] = {{157, 166, 224}, {133, 192, 147}, {250, 181, 60}, {160, 60, 200}};
  for (auto const& c : colours) {
    cl_SmartPointer<cl_WinContainer> element(new cl_WinContainer(0, 0, 1, 1));
    element->SetColor(c[0], c[1], c[2], 255);
    element->Show();
    m_spScroller->RegisterElement(element, false);
  }
  m_spScroller->ScrollLeft(false);

  t_Rgb const actual = Frame();
  fs::path const folder = ORVELII_DEMO_OUTPUT_DIR;
  // Written ahead of the exits below, so the frame is there to look at even when no expected
  // picture exists yet.
  WritePng(folder / "demo-controls-actual.png", actual);
  fs::path const golden = fs::path(ORVELII_GOLDEN_DIR) / kGoldenName;
  char const* write = std::getenv("ORVELII_WRITE_GOLDEN");
  // The text has to be exactly 1; with 0 or yes the comparison runs as usual. Skipping leaves the
  // test here, so a run that wrote the picture does not count as a passed comparison.
  if (write && std::string(write) == "1") {
    WritePng(golden, actual);
    GTEST_SKIP() << "wrote the expected picture " << golden;
  }
  t_Rgb expected;
  // The size check inside ReadPng is what allows the loop below to use one index for both buffers.
  ASSERT_TRUE(ReadPng(golden, expected))
      << "no expected picture " << golden << "; after checking "
      << (folder / "demo-controls-actual.png") << ", write it with: ORVELII_WRITE_GOLDEN=1 "
      << ORVELII_TEST_BINARY << " --gtest_filter=DemoPanel.*";
  int beyond = 0;
  t_Rgb difference(actual.size());
  for (std::size_t i = 0; i < actual.size(); i += 3) {
    bool off = false;
    for (int c = 0; c < 3; ++c)
      off = off || std::abs(int(actual[i + c]) - int(expected[i + c])) > 2;
    // Adds one for a pixel however many of its channels are off. With a tolerance of 2, 100
    // against 102 passes and 100 against 103 does not.
    beyond += off;
    // Differing pixels in red over a dimmed copy of the expected frame.
    difference[i] = off ? 255 : expected[i] / 4;
    difference[i + 1] = off ? 0 : expected[i + 1] / 4;
    difference[i + 2] = off ? 0 : expected[i + 2] / 4;
  }
  // Integer division: 786432 / 1000 is 786, so 786 differing pixels still pass and 787 fail and
  // write the difference picture.
  int const allowed = kWidth * kHeight / 1000;
  if (beyond > allowed) WritePng(folder / "demo-controls-difference.png", difference);
  EXPECT_LE(beyond, allowed) << "pixels beyond the tolerance; see "
                             << (folder / "demo-controls-difference.png");
}

}  // namespace
