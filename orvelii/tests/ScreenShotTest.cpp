// The screenshot module on the stand-in renderer: the running number and the free name, the
// picture type from the settings, movie frames, the key's events, and poster shots (the tiles'
// copy into the poster on a small view, the grid of a full view).
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ModuleFixture.h"
#include "orvelii/ScreenShotSaveCtrl.h"

namespace {

using namespace yarvo;
using orvelii::cl_ScreenShotSaveCtrl;
namespace fs = std::filesystem;

std::vector<unsigned char> FileBytes(fs::path const& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

bool IsJpeg(std::vector<unsigned char> const& bytes) {
  return bytes.size() > 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}
bool IsPng(std::vector<unsigned char> const& bytes) {
  return bytes.size() > 8 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' &&
         bytes[3] == 'G';
}

// Each picture it takes is a made-up tile: pixel (x, y) of the n-th grab holds blue n, green y,
// red x, so the poster shows where every pixel came from.
class cl_TileShots : public cl_ScreenShotSaveCtrl {
 public:
  int m_Grabs = 0;
  int m_Width = 0;
  int m_Height = 0;

 protected:
  bool GrabScreen(std::vector<unsigned char>& bgrx, int& width, int& height) override {
    width = m_Width;
    height = m_Height;
    bgrx.assign(static_cast<std::size_t>(width) * height * 4, 0);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        unsigned char* p = &bgrx[(static_cast<std::size_t>(y) * width + x) * 4];
        p[0] = static_cast<unsigned char>(m_Grabs), p[1] = static_cast<unsigned char>(y);
        p[2] = static_cast<unsigned char>(x), p[3] = 0xEE;
      }
    }
    ++m_Grabs;
    return true;
  }
};

class ScreenShots : public moduletest::ModuleFixture {
 protected:
  void SetUp() override {
    ModuleFixture::SetUp();
    StartRenderer();
  }
  // The module attached and enabled once the test's settings stand.
  cl_ScreenShotSaveCtrl& Shots(cl_ScreenShotSaveCtrl* own = nullptr) {
    if (!m_spShots) {
      m_spShots = own ? own : new cl_ScreenShotSaveCtrl();
      m_spGame->AttachModule(cl_ScreenShotSaveCtrl::kModuleName, *m_spShots);
      m_spGame->EnableModule(cl_ScreenShotSaveCtrl::kModuleName, 0);
    }
    return *m_spShots;
  }
  int Key(char const* name, shellkit::EN_DEVICE_EVENTTYPE type) {
    cl_SmartPointer<playcore::cl_InputEvent> event =
        new playcore::cl_InputEvent(nullptr, name, 1.0f, type);
    return Shots().InputEvent(event);
  }
  int Press() { return Key("MAKE_SCREENSHOT", shellkit::EN_DEVICE_BUTTONPRESSED); }
  fs::path Shot(char const* name) { return m_Root / "user" / "shots" / name; }

  cl_SmartPointer<cl_ScreenShotSaveCtrl> m_spShots;
};

TEST_F(ScreenShots, TheKeyTakesTheFirstFreeNumberAndTheFolderIsMadeWhenMissing) {
  Shots();
  EXPECT_FALSE(fs::exists(m_Root / "user" / "shots"));
  EXPECT_EQ(Press(), playcore::EVENT_CONSUMED);
  EXPECT_TRUE(IsJpeg(FileBytes(Shot("Shot0000.JPG"))));

  std::ofstream(Shot("Shot0001.JPG")) << "an older picture";
  Shots().SetShotNumber(0);
  EXPECT_EQ(Press(), playcore::EVENT_CONSUMED);
  EXPECT_TRUE(IsJpeg(FileBytes(Shot("Shot0002.JPG"))));
  EXPECT_EQ(Shots().GetShotNumber(), 3);
  EXPECT_EQ(FileBytes(Shot("Shot0001.JPG")).size(), 16u);  // never overwritten
}

TEST_F(ScreenShots, ThePictureTypeComesFromTheSettings) {
  struct st_Case {
    char const* m_Setting;
    char const* m_Extension;
  };
  for (st_Case const& row : {st_Case{nullptr, "JPG"}, st_Case{".png", "PNG"}, st_Case{"jpg", "JPG"},
                             st_Case{"b.m.p", "BMP"}}) {
    SCOPED_TRACE(row.m_Setting ? row.m_Setting : "(default)");
    m_spShots = nullptr;
    m_spGame->DetachModule(cl_ScreenShotSaveCtrl::kModuleName);
    if (row.m_Setting) m_spGame->SetSettingString("GFX", "ScreenShotType", row.m_Setting);
    EXPECT_EQ(Shots().GetExtension(), row.m_Extension);
  }
  m_spShots = nullptr;
  m_spGame->DetachModule(cl_ScreenShotSaveCtrl::kModuleName);
  m_spGame->SetSettingString("GFX", "ScreenShotType", ".png");
  Press();
  EXPECT_TRUE(IsPng(FileBytes(Shot("Shot0000.PNG"))));
}

TEST_F(ScreenShots, MovieFramesAndScreenshotsShareOneNumber) {
  m_spGame->SetSettingInt("GFX", "SaveMovie", 1);
  EXPECT_EQ(Shots().GetValueInt(cl_ScreenShotSaveCtrl::kSaveMovieProperty), 1);
  EXPECT_EQ(Shots().RenderFrame(1.0f, 0.1f), playcore::EVENT_NOT_HANDLED);
  Press();
  Shots().RenderFrame(1.1f, 0.1f);
  EXPECT_TRUE(fs::exists(Shot("Movie0000.JPG")));
  EXPECT_TRUE(fs::exists(Shot("Shot0001.JPG")));
  EXPECT_TRUE(fs::exists(Shot("Movie0002.JPG")));
  // The capture command turns it off: no more frames.
  Shots().SetValueInt(cl_ScreenShotSaveCtrl::kSaveMovieProperty, 0);
  Shots().RenderFrame(1.2f, 0.1f);
  EXPECT_EQ(Shots().GetShotNumber(), 3);
}

TEST_F(ScreenShots, AReleaseOrAnotherNamePassesAndMakesNoPicture) {
  EXPECT_EQ(Key("MAKE_SCREENSHOT", shellkit::EN_DEVICE_BUTTONRELEASED),
            playcore::EVENT_NOT_HANDLED);
  EXPECT_EQ(Key("QUICKSAVE", shellkit::EN_DEVICE_BUTTONPRESSED), playcore::EVENT_NOT_HANDLED);
  EXPECT_EQ(Key("make_screenshot", shellkit::EN_DEVICE_BUTTONPRESSED), playcore::EVENT_NOT_HANDLED);
  EXPECT_EQ(Shots().GetShotNumber(), 0);
  EXPECT_FALSE(fs::exists(m_Root / "user" / "shots"));
}

TEST_F(ScreenShots, APosterCopiesItsTilesAndDropsWhatReachesPastItsEdges) {
  m_spGame->SetSettingInt("GFX", "PosterScreenShot", 1);
  m_spGame->SetSettingFloat("GFX", "Poster_HorRes", 10.0f);
  m_spGame->SetSettingFloat("GFX", "Poster_VertRes", 7.0f);
  auto* tiles = new cl_TileShots();
  tiles->m_Width = 6;  // the screen is larger than the view
  tiles->m_Height = 5;
  Shots(tiles);
  ASSERT_TRUE(m_spCamera->SetViewport(0, 0, 4, 3));
  float const width = m_spCamera->GetViewWidth();
  float const aspect = m_spCamera->GetAspectRatio();
  float nearDistance = 0.0f, farDistance = 0.0f;
  m_spCamera->GetClipRange(nearDistance, farDistance);

  EXPECT_EQ(Press(), playcore::EVENT_CONSUMED);
  // 3 x 3 tiles of 4 x 3 cover 10 x 7; rows of tiles from the bottom, columns from the left.
  EXPECT_EQ(tiles->m_Grabs, 9);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      EXPECT_TRUE(fs::exists(Shot(
          ("PosterShot_0_x" + std::to_string(c) + "_y" + std::to_string(r) + ".JPG").c_str())));
  std::vector<unsigned char> expected;
  for (int row = 0; row < 7; ++row) {
    for (int column = 0; column < 10; ++column) {
      int const tileRow = 2 - row / 3;  // the top rows of the poster come from the top tiles
      int const grab = tileRow * 3 + column / 4;
      expected.push_back(static_cast<unsigned char>(column % 4));  // red: x in its tile
      expected.push_back(static_cast<unsigned char>(row % 3));     // green: y in its tile
      expected.push_back(static_cast<unsigned char>(grab));        // blue: the tile
    }
  }
  EXPECT_EQ(FileBytes(Shot("PosterShot.raw")), expected);
  EXPECT_EQ(Shots().GetShotNumber(), 1);

  float nowNear = 0.0f, nowFar = 0.0f;
  m_spCamera->GetClipRange(nowNear, nowFar);
  EXPECT_EQ(m_spCamera->GetViewWidth(), width);
  EXPECT_EQ(m_spCamera->GetAspectRatio(), aspect);
  EXPECT_EQ(nowNear, nearDistance);
  EXPECT_EQ(nowFar, farDistance);
}

TEST_F(ScreenShots, TheDefaultPosterOfAFullViewIsFourBySixTiles) {
  EXPECT_EQ(cl_ScreenShotSaveCtrl::TileCount(4096, 1024), 4);
  EXPECT_EQ(cl_ScreenShotSaveCtrl::TileCount(4096, 768), 6);
  EXPECT_EQ(cl_ScreenShotSaveCtrl::TileCount(1024, 1024), 1);
  EXPECT_EQ(cl_ScreenShotSaveCtrl::TileCount(1025, 1024), 2);

  m_spGame->SetSettingInt("GFX", "PosterScreenShot", 1);
  m_spGame->SetSettingString("GFX", "ScreenShotType", "bmp");
  Press();
  int tileFiles = 0;
  for (auto const& entry : fs::directory_iterator(m_Root / "user" / "shots"))
    tileFiles += entry.path().filename().string().rfind("PosterShot_0_", 0) == 0;
  EXPECT_EQ(tileFiles, 24);
  EXPECT_TRUE(fs::exists(Shot("PosterShot_0_x3_y5.BMP")));
  EXPECT_EQ(fs::file_size(Shot("PosterShot.raw")), 4096u * 4096u * 3u);
}

}  // namespace
