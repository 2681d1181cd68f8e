// The movie: a game module that plays a movie file in the main window until it ends or a key is
// pressed and released, then hands over to the game state named by its property "NextGameState"
// (or leaves the current state); with "NoSwitch" it only marks itself "Finished". While it runs
// the cursor is hidden and the input devices' event handling rests. The game states attach it by
// class name ("cl_MovePlayController"); the game owns it, and it owns its player.
#pragma once

#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "playcore/GameModule.h"

namespace yarvo::drawcore {
class i_VideoPlayback;
}

namespace yarvo::orvelii {

class cl_MovePlayController : public playcore::cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr char const* kPlayerClass = "cl_StdWinMoviePlayback";
  static constexpr char const* kHiddenCursor = "hud/cursors/cursor_hidden.tga";

  cl_MovePlayController();
  ~cl_MovePlayController() override;
  char const* NameOfClass() const override { return "cl_MovePlayController"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  bool Init(playcore::i_Game* game) override;
  // Stops and frees the player, lets the renderer recover and the devices report again.
  bool Exit() override;
  // Starts the movie; false only when the framework refuses.
  bool Enable(int priority) override;
  playcore::EventReturnType RenderFrame(float time, float elapsed) override;
  // Finishes when the movie has ended, or when a key held at an earlier frame is released.
  playcore::EventReturnType Idle(float elapsed) override;
  playcore::EventReturnType InputEvent(playcore::cl_InputEvent* event) override;

  // The movie file of the module: "FileName", else "Filename"; empty when neither is set.
  kernel::cl_String GetMovieFile();
  drawcore::i_VideoPlayback* GetPlayback() const { return m_spPlayback; }
  bool IsWaitingForRelease() const { return m_WaitingForRelease; }

 private:
  void Finish();
  // Whether any key of the keyboard or any mouse button is down now.
  static bool AnyKeyHeld();

  bool m_Initialised = false;
  cl_SmartPointer<drawcore::i_VideoPlayback> m_spPlayback;
  // A key was down at an earlier idle frame: its release ends the movie.
  bool m_WaitingForRelease = false;
};

}  // namespace yarvo::orvelii
