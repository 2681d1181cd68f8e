// The run of the program: the game module "GameRunCtrl" that the game attaches at start-up. It
// reads the run's switches from the command line, keeps the simulation on fixed 0.1 s frames
// without a display, prints a line when the session starts and one per game day, and after the
// last day saves "Savegames/run.wld", loads it into a fresh world, saves that again and compares
// the two (the players' view state masked), then ends the game. The game owns it.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "playcore/GameModule.h"

namespace yarvo::shellkit {
class cl_CommandLineInfo;
}
namespace yarvo::orvelgameobjects {
class cl_OrvelWorld;
}

namespace yarvo::orvelii {

class cl_GameRunController : public playcore::cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr char const* kModuleName = "GameRunCtrl";
  // Game properties set from the switches: the number of game days, and the seed that replaces
  // the clock's in a single-player game.
  static constexpr char const* kDaysProperty = "RunDays";
  static constexpr char const* kSeedProperty = "RunSeed";
  // Test tools the game's state scripts attach when a switch asks for them.
  static constexpr char const* kAutoInputProperty = "AutoInput";
  static constexpr char const* kTestSuiteProperty = "TestSuite";
  static constexpr char const* kRunSave = "Savegames/run.wld";
  static constexpr int kHeadlessDays = 2;
  static constexpr float kHeadlessFrameRate = 10.0f;

  // How the last run ended, for the process's exit code.
  enum en_Outcome {
    EN_RUN_NOT_STARTED,  // no world and no test scene ever ran
    EN_RUN_GOING,        // a world or the test scene ran and the game ended before the last day
    EN_RUN_DONE,         // the last day, its savegame and the comparison passed
    EN_RUN_FAILED,       // the savegame or the comparison failed
  };

  // "Days=N", "Campaign=", "Load=", "Seed=n" (names compare exactly): Campaign and Load become
  // GAME/Campaign and GAME/LoadGame of this run, Days and Seed the game properties above.
  static void ReadSwitches(playcore::i_Game& game, shellkit::cl_CommandLineInfo& line);
  static en_Outcome GetOutcome() { return ms_Outcome; }
  static void ResetOutcome() { ms_Outcome = EN_RUN_NOT_STARTED; }
  // For a run that another tool finishes (the measuring run).
  static void SetOutcome(en_Outcome outcome) { ms_Outcome = outcome; }
  // The run's exit code: 0 for a finished run, or a windowed game closed before its last day.
  static int ExitCode(bool headless);

  // One day's line: "day 3 (round 2), summer, year 1401 | ...".
  static std::string DayLine(orvelgameobjects::cl_OrvelWorld& world, int day,
                             double framesPerSecond);
  // A world's savegame bytes, uncompressed, written while its view state is masked.
  static std::vector<unsigned char> MaskedSave(orvelgameobjects::cl_OrvelWorld& world);

  cl_GameRunController();
  ~cl_GameRunController() override;
  char const* NameOfClass() const override { return "cl_GameRunController"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  playcore::EventReturnType Idle(float elapsed) override;

 private:
  void Start(orvelgameobjects::cl_OrvelWorld& world);
  void Finish(orvelgameobjects::cl_OrvelWorld& world);
  void Say(std::string const& line);

  static en_Outcome ms_Outcome;

  int m_Turn = 0;
  bool m_Started = false;
  bool m_Finished = false;
  bool m_Headless = true;
  int m_Days = 0;  // 0: no end
  int m_DaysDone = 0;
  int m_LastRound = 0;
  long long m_FramesAtDay = 0;
  std::chrono::steady_clock::time_point m_DayStart;
  std::chrono::steady_clock::time_point m_ProcessStart;
};

}  // namespace yarvo::orvelii
