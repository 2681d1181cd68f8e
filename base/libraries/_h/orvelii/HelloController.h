// The start screen: a game module that shows the start picture until the player presses a key or
// releases a mouse button, then hands over to the game state named by its property
// "NextGameState"; after seven seconds without input the picture goes by itself. The game states
// attach it by class name ("cl_HelloController"); the game owns it.
#pragma once

#include "kernel/SmartPointer.h"
#include "playcore/GameModule.h"

namespace yarvo::drawcore {
class i_Camera3D;
class i_Layer2D;
}  // namespace yarvo::drawcore
namespace yarvo::playcore {
class cl_Sprite;
}

namespace yarvo::orvelii {

class cl_HelloController : public playcore::cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr char const* kPicture = "Hud/Menu/startscreen.tga";
  static constexpr int kWidth = 1024;
  static constexpr int kHeight = 768;
  static constexpr float kShowSeconds = 7.0f;

  cl_HelloController();
  ~cl_HelloController() override;
  char const* NameOfClass() const override { return "cl_HelloController"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  bool Init(playcore::i_Game* game) override;
  bool Exit() override;
  // Shows the picture; false without the renderer's 2D layer.
  bool Enable(int priority) override;
  // Takes the picture and the layer away.
  bool Disable() override;
  playcore::EventReturnType RenderFrame(float time, float elapsed) override;
  playcore::EventReturnType Idle(float elapsed) override;
  // A key, or a mouse button's release, ends the screen; every input is consumed.
  playcore::EventReturnType InputEvent(playcore::cl_InputEvent* event) override;

  // Where the picture stands on a screen of that width (or height) and its size.
  static int CentredAt(int screen, int size) { return (screen - size) / 2; }
  playcore::cl_Sprite* GetSprite() const { return m_spSprite; }
  float GetElapsed() const { return m_Elapsed; }

 private:
  void End();

  bool m_Initialised = false;
  cl_SmartPointer<drawcore::i_Layer2D> m_spLayer;
  cl_SmartPointer<drawcore::i_Camera3D> m_spCamera;
  cl_SmartPointer<playcore::cl_Sprite> m_spSprite;
  float m_Elapsed = 0.0f;
};

}  // namespace yarvo::orvelii
