// The developer tools a run asks for on its command line: "ShotEachDay=1" (a screenshot at each
// new game day), "Movie=1" (movie capture), "CameraPath=n" (a camera flight at the session's
// first frame, as the key command starts it), "Record=1" (the camera recorder), "Replay=1" (the
// player) and "Measure=1" (GAME/MeasureRendering for this run: the player measures, the program
// prints the paths of the two statistics files and ends). The game attaches the module
// "DevTools" at start-up and owns it; it stays idle unless a switch was given.
#pragma once

#include "playcore/GameModule.h"

namespace yarvo::shellkit {
class cl_CommandLineInfo;
}

namespace yarvo::orvelii {

class cl_DevToolsController : public playcore::cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr char const* kModuleName = "DevTools";
  static constexpr char const* kRecorderName = "CameraRecorder";
  static constexpr char const* kPlayerName = "CameraPlayer";

  // The switches (names compare exactly) become game properties of the same names; "Measure"
  // becomes GAME/MeasureRendering, which the configuration reads next.
  static void ReadSwitches(playcore::i_Game& game, shellkit::cl_CommandLineInfo& line);
  // "Measure=1" alone, read before the configuration so that it picks "perfconfig.ini".
  static bool WantsMeasuring(shellkit::cl_CommandLineInfo& line);

  cl_DevToolsController();
  ~cl_DevToolsController() override;
  char const* NameOfClass() const override { return "cl_DevToolsController"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  playcore::EventReturnType Idle(float elapsed) override;

 private:
  void Start();

  bool m_Started = false;
  int m_Round = -1;
};

}  // namespace yarvo::orvelii
