// Screenshots, movie frames and poster shots: the running number, the free file name, and the
// tiles of a poster with the narrowed view each is drawn with.
#include "orvelii/ScreenShotSaveCtrl.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "drawcore/Camera3D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Texture.h"
#include "kernel/Core.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "services/FileSystem.h"
#include "services/Log.h"

namespace yarvo::orvelii {

// Writes pictures of the screen into one folder: single shots and posters on a key press, and a
// picture per rendered frame while the movie property is above 0. The three share one running
// number, which callers raise after they have built a name from it. Single and movie pictures take
// the same way through SavePicture, which finds the renderer and makes the folder. A poster turns
// the main camera to one tile of the view after another, saves each tile and also joins the
// grabbed pixels into one file. RenderFrame leaves the current time behind for the poster's own
// rendering.
YARVO_IMPLEMENT_CLASS(cl_ScreenShotSaveCtrl, playcore::cl_GameModule, 0)

namespace {

services::cl_LogSystem* ScreenShotSaveCtrlLog() { return services::cl_LogSystem::GetInstance(); }

// The node is looked up at each use and not kept, so a missing renderer shows as null at the
// moment of the shot and the callers can report it.
drawcore::i_Renderer3D* Renderer() {
  return ::yarvo::DynamicCast<drawcore::i_Renderer3D>(
      kernel::cl_Core::GetInstance()->FindNode("\\Renderer", false));
}

drawcore::i_Camera3D* ScreenShotSaveCtrlMainCamera() {
  return ::yarvo::DynamicCast<drawcore::i_Camera3D>(
      kernel::cl_Core::GetInstance()->FindNode("\\Renderer\\MainCam", false));
}

// "jpg", ".Png" -> "JPG", "PNG": the dots go, the rest in upper case.
std::string ExtensionOf(char const* setting) {
  std::string out;
  // A null setting is read as empty text and gives an empty extension.
  for (char const* c = setting ? setting : ""; *c; ++c) {
    if (*c == '.') continue;
    out += (*c >= 'a' && *c <= 'z') ? static_cast<char>(*c - 'a' + 'A') : *c;
  }
  return out;
}

}  // namespace

cl_ScreenShotSaveCtrl::cl_ScreenShotSaveCtrl() {
  SetStdEvent(static_cast<int>(playcore::cl_RenderFrameEvent::m_cs), 0);
  SetStdEvent(static_cast<int>(playcore::cl_InputEvent::m_cs), 0);
}

cl_ScreenShotSaveCtrl::~cl_ScreenShotSaveCtrl() {
  if (m_Initialised) Exit();
}

bool cl_ScreenShotSaveCtrl::Init(playcore::i_Game* game) {
  if (m_Initialised) return false;
  cl_GameModule::Init(game);
  // The game is asked for through GetGame after the base Init, and without one the defaults apply:
  // movie off and JPG.
  playcore::i_Game* own = GetGame();
  // The setting is copied into a property that RenderFrame reads again at each call, so the movie
  // can be switched while the game runs.
  SetValueInt(kSaveMovieProperty, own ? own->GetSettingInt("GFX", "SaveMovie", 0) : 0);
  m_Extension = ExtensionOf(own ? own->GetSettingString("GFX", "ScreenShotType", "JPG") : "JPG");
  m_Initialised = true;
  return true;
}

bool cl_ScreenShotSaveCtrl::Exit() {
  if (!m_Initialised) return false;
  cl_GameModule::Exit();
  m_Initialised = false;
  return true;
}

// The format must take an int and then a string, in this order. With number 7 and extension JPG,
// "shots/Shot%04i.%s" gives "shots/Shot0007.JPG". The number itself is left unchanged.
std::string cl_ScreenShotSaveCtrl::Name(char const* format) const {
  char name[160];
  std::snprintf(name, sizeof(name), format, m_ShotNumber, m_Extension.c_str());
  return name;
}

bool cl_ScreenShotSaveCtrl::SavePicture(std::string const& name) {
  drawcore::i_Renderer3D* renderer = Renderer();
  if (!renderer) {
    ScreenShotSaveCtrlLog()->LogWarning("@subsystem #W cl_ScreenShotSaveCtrl: no renderer for %s",
                                        name.c_str());
    return false;
  }
  // Without the folder the renderer could write no picture at all.
  services::cl_FileSystem::GetInstance()->CreateDirectory(kFolder);
  return renderer->SaveScreenShot(name.c_str());
}

playcore::EventReturnType cl_ScreenShotSaveCtrl::RenderFrame(float time, float elapsed) {
  int movie = 0;
  if (GetValueInt(kSaveMovieProperty, movie) && movie > 0) {
    std::string const name = Name("shots/Movie%04i.%s");
    // The number goes up whether or not the picture could be saved, so a failed frame leaves a gap
    // in the sequence.
    ++m_ShotNumber;
    SavePicture(name);
  }
  // Kept for SavePosterShot, which renders outside the normal frame and needs a time to render at.
  m_FrameTime = time + elapsed;
  return playcore::EVENT_NOT_HANDLED;
}

playcore::EventReturnType cl_ScreenShotSaveCtrl::InputEvent(playcore::cl_InputEvent* event) {
  if (!event || event->m_EventType != shellkit::EN_DEVICE_BUTTONPRESSED ||
      !(event->m_Identifier == "MAKE_SCREENSHOT"))
    return playcore::EVENT_NOT_HANDLED;
  playcore::i_Game* game = GetGame();
  // The setting is read at the press, so the choice between poster and single shot needs no
  // restart.
  if (game && game->GetSettingInt("GFX", "PosterScreenShot", 0) != 0) {
    SavePosterShot();
  } else {
    SaveScreenShot();
  }
  return playcore::EVENT_CONSUMED;
}

std::string cl_ScreenShotSaveCtrl::SaveScreenShot() {
  services::cl_FileSystem* files = services::cl_FileSystem::GetInstance();
  std::string name = Name("shots/Shot%04i.%s");
  ++m_ShotNumber;
  // Pictures of an earlier run stay: the numbering goes on after them.
  while (files->Exists(name.c_str(), services::cl_FileSystem::EN_LOCATION_WRITE)) {
    name = Name("shots/Shot%04i.%s");
    ++m_ShotNumber;
  }
  SavePicture(name);
  // The name comes back even if SavePicture failed, so it does not prove that the file exists.
  return name;
}

bool cl_ScreenShotSaveCtrl::GrabScreen(std::vector<unsigned char>& bgrx, int& width, int& height) {
  drawcore::i_Renderer3D* renderer = Renderer();
  cl_SmartPointer<drawcore::i_Texture> screen = renderer ? renderer->CaptureScreen() : nullptr;
  // The copy below and the poster loop count on four bytes a pixel, so another format is refused
  // here.
  if (!screen || screen->GetBytesPerPixel() != 4) return false;
  width = screen->GetWidth();
  height = screen->GetHeight();
  unsigned char* pixels = screen->GetPixels();
  if (!pixels || width <= 0 || height <= 0) return false;
  // The pixels are copied while the texture still gives access to them, before Unlock. Rows are
  // taken as packed: 800 x 600 makes 1920000 bytes. The cast comes first so that the product is
  // formed in size_t.
  bgrx.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
  screen->Unlock(0);
  return true;
}

bool cl_ScreenShotSaveCtrl::SavePosterShot() {
  playcore::i_Game* game = GetGame();
  drawcore::i_Camera3D* camera = ScreenShotSaveCtrlMainCamera();
  if (!game || !camera || !Renderer()) {
    ScreenShotSaveCtrlLog()->LogWarning(
        "@subsystem #W cl_ScreenShotSaveCtrl: a poster needs the renderer and its "
        "main camera");
    return false;
  }
  // Sizes are read as floats and cut to whole pixels, so a setting of 1000.9 gives 1000.
  int const posterWidth = static_cast<int>(game->GetSettingFloat("GFX", "Poster_HorRes", 4096.0f));
  int const posterHeight =
      static_cast<int>(game->GetSettingFloat("GFX", "Poster_VertRes", 4096.0f));
  float const extentX = game->GetSettingFloat("GFX", "Poster_HorFOV", 1.0f);
  float const extentY = game->GetSettingFloat("GFX", "Poster_VertFOV", 1.0f);

  float const savedWidth = camera->GetViewWidth();
  float const savedAspect = camera->GetAspectRatio();
  float nearDistance = 0.0f;
  float farDistance = 0.0f;
  // The clip range is read for two uses: it goes into the frustum of each tile and is set again at
  // the end.
  camera->GetClipRange(nearDistance, farDistance);
  int x0 = 0, y0 = 0, w = 0, h = 0;
  camera->GetViewport(x0, y0, w, h);
  // A poster of no pixels, or a view of none, has no tiles.
  if (posterWidth <= 0 || posterHeight <= 0 || w <= 0 || h <= 0) {
    ScreenShotSaveCtrlLog()->LogWarning(
        "@subsystem #W cl_ScreenShotSaveCtrl: no poster of %d x %d from a %d x %d "
        "view",
        posterWidth, posterHeight, w, h);
    return false;
  }
  camera->SetViewport(0, 0, w, h);

  int const tilesX = TileCount(posterWidth, w);
  int const tilesY = TileCount(posterHeight, h);
  // The extent is split evenly: 1.0 over four tiles gives 0.25 for each. Both counts must be above
  // 0 here, which is why empty sizes were turned away earlier.
  float const tileX = extentX / static_cast<float>(tilesX);
  float const tileY = extentY / static_cast<float>(tilesY);
  camera->SetViewWidth(2.0f * std::tan(tileX / 2.0f));
  camera->SetAspectRatio(tileY / tileX);

  // Three bytes a pixel, all starting at 0, so the area of a tile that cannot be grabbed stays
  // black. 4096 x 4096 takes 50331648 bytes.
  std::vector<unsigned char> poster(static_cast<std::size_t>(posterWidth) * posterHeight * 3, 0);
  std::vector<unsigned char> screen;
  for (int r = 0; r < tilesY; ++r) {
    for (int c = 0; c < tilesX; ++c) {
      // The edges go in as left, top, right, bottom, centred on 0. With extent 1.0 and four tiles,
      // column 0 spans -0.5 to -0.25 and column 3 spans 0.25 to 0.5, so neighbours share an edge.
      camera->SetFrustum(c * tileX - extentX / 2.0f, (r + 1) * tileY - extentY / 2.0f,
                         (c + 1) * tileX - extentX / 2.0f, r * tileY - extentY / 2.0f, nearDistance,
                         farDistance);
      camera->RenderFrame(m_FrameTime, 0.0f, 4);
      char name[160];
      // The tiles of one poster share the running number, which goes up once after the loops;
      // column and row keep their names apart.
      std::snprintf(name, sizeof(name), "shots/PosterShot_%i_x%i_y%i.%s", m_ShotNumber, c, r,
                    m_Extension.c_str());
      SavePicture(name);
      int screenWidth = 0, screenHeight = 0;
      if (!GrabScreen(screen, screenWidth, screenHeight)) continue;
      // Row 0 of tiles is the bottom of the view, the poster's rows run from the top; what
      // reaches past the poster's right or lower edge is dropped.
      for (int y = 0; y < h && y < screenHeight; ++y) {
        // With six tile rows of height 768, r = 5 starts at poster row 0 and r = 0 at row 3840. In
        // a poster 4096 high, that last tile gives 256 rows before the break.
        int const row = (tilesY - 1 - r) * h + y;
        if (row >= posterHeight) break;
        for (int x = 0; x < w && x < screenWidth; ++x) {
          int const column = c * w + x;
          if (column >= posterWidth) break;
          unsigned char const* from = &screen[(static_cast<std::size_t>(y) * screenWidth + x) * 4];
          unsigned char* to = &poster[(static_cast<std::size_t>(row) * posterWidth + column) * 3];
          // The grabbed bytes are in the order blue, green, red and a fourth that is dropped; the
          // poster wants red first.
          to[0] = from[2], to[1] = from[1], to[2] = from[0];
        }
      }
    }
  }
  // These values are put back before the file is written, so a failed write also returns with them
  // restored.
  camera->SetViewWidth(savedWidth);
  camera->SetAspectRatio(savedAspect);
  camera->SetClipRange(nearDistance, farDistance);
  ++m_ShotNumber;
  services::cl_FileSystem* files = services::cl_FileSystem::GetInstance();
  files->CreateDirectory(kFolder);
  // The file holds the bare pixel bytes with no header, so a reader has to know the poster's size.
  // The return value speaks for this file alone; a tile that was not saved or grabbed does not
  // change it.
  if (!files->WriteFile(kPosterFile, poster.data(), poster.size())) {
    ScreenShotSaveCtrlLog()->LogWarning("@subsystem #W cl_ScreenShotSaveCtrl: %s not written",
                                        kPosterFile);
    return false;
  }
  return true;
}

}  // namespace yarvo::orvelii
