// The program's game class: the framework's game with this program's configuration files, its own
// start-up (the game-object and network libraries, the script bindings, the graphics switches,
// the first state "CompanyLogo") and its own shut-down. The application frame makes it by class
// name and owns it; everything else in the life cycle is the framework's.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "playcore/Game.h"

namespace yarvo::orvelii {

class cl_OrvelIIGame : public playcore::i_Game {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr char const* kStartState = "CompanyLogo";
  // The game's property (1 or 0) by which the first state knows to show the start screen: only
  // in a windowed game that runs without a number of days.
  static constexpr char const* kStartScreenProperty = "ShowStartScreen";
  static constexpr char const* kUserConfig = "UserConfig.ini";
  // The default key map of the data pack's folder "keymaps/".
  static constexpr char const* kDefaultKeyMap = "default.map";
  static constexpr char const* kMeasureConfig = "perfconfig.ini";
  // The game's identifier, the same in every build and on every peer.
  static std::array<uint8_t, 16> const& GetAppGUID();
  // The identifier as the game's property "AppGUID" holds it: 32 upper-case hex digits, the bytes
  // in their stored order.
  static std::string AppGUIDText();

  cl_OrvelIIGame();
  ~cl_OrvelIIGame() override;
  char const* NameOfClass() const override { return "cl_OrvelIIGame"; }
  char const* NameOfBaseClass() const override { return "i_Game"; }

  // The framework's files, then (full only) "perfconfig.ini" when GAME/MeasureRendering is above
  // 0 in them, else "UserConfig.ini", merged over them. A missing file is no failure.
  bool InitConfig(bool full) override;
  // The program's start-up; true.
  bool InitGameSpecific() override;
  // The program's shut-down: the user's settings saved, the libraries ended; true.
  bool ExitGameSpecific() override;

  // Whether InitGameSpecific ran in this process since the last reset: a start that never got
  // there failed.
  static bool WasProgramStarted() { return ms_ProgramStarted; }
  static void ResetProgramStarted() { ms_ProgramStarted = false; }

 private:
  void ReadCommandLine();
  void PrepareDatabaseNodes();

  static bool ms_ProgramStarted;
};

}  // namespace yarvo::orvelii
