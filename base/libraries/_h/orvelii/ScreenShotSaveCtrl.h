// Pictures of the 3D view: a screenshot on the key mapped to "MAKE_SCREENSHOT", one picture per
// drawn frame while movie capture ("SaveMovie") is on, and poster shots assembled from a grid of
// tiles, each drawn with a narrowed view. Everything goes to "shots/" in the write root under
// one running number. Attached under "ScreenShotSaver" by the game state; the game owns it.
#pragma once

#include <string>
#include <vector>

#include "playcore/GameModule.h"

namespace yarvo::orvelii {

class cl_ScreenShotSaveCtrl : public playcore::cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr char const* kModuleName = "ScreenShotSaver";
  static constexpr char const* kSaveMovieProperty = "SaveMovie";
  static constexpr char const* kFolder = "shots";
  static constexpr char const* kPosterFile = "shots/PosterShot.raw";

  // The grid of tiles of a view of `view` pixels that covers `poster` pixels.
  static int TileCount(int poster, int view) { return (poster - 1) / view + 1; }

  cl_ScreenShotSaveCtrl();
  ~cl_ScreenShotSaveCtrl() override;
  char const* NameOfClass() const override { return "cl_ScreenShotSaveCtrl"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  bool Init(playcore::i_Game* game) override;
  bool Exit() override;
  // A movie frame while "SaveMovie" is above 0; keeps the frame time for poster tiles. 2.
  playcore::EventReturnType RenderFrame(float time, float elapsed) override;
  // A press of "MAKE_SCREENSHOT" makes a screenshot (or a poster shot) and is consumed (1);
  // anything else passes (2).
  playcore::EventReturnType InputEvent(playcore::cl_InputEvent* event) override;

  // The screenshot the key makes: the first free "shots/ShotNNNN.<ext>"; its name.
  std::string SaveScreenShot();
  // A poster shot of the settings' size; false without the renderer or its main camera.
  bool SavePosterShot();

  int GetShotNumber() const { return m_ShotNumber; }
  void SetShotNumber(int number) { m_ShotNumber = number; }
  std::string const& GetExtension() const { return m_Extension; }

 protected:
  // The renderer's current picture, 4 bytes a pixel (blue, green, red, unused), rows from the
  // top; false when there is none.
  virtual bool GrabScreen(std::vector<unsigned char>& bgrx, int& width, int& height);

 private:
  bool SavePicture(std::string const& name);
  std::string Name(char const* format) const;

  bool m_Initialised = false;
  int m_ShotNumber = 0;
  std::string m_Extension;
  float m_FrameTime = 0.0f;
};

}  // namespace yarvo::orvelii
