// The run's developer switches and what they start once a world session runs.
#include "orvelii/DevToolsController.h"

#include <cstdio>
#include <string>

#include "kernel/Core.h"
#include "kernel/String.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelii/CamDriveController.h"
#include "orvelii/CameraRecording.h"
#include "orvelii/GameRunController.h"
#include "orvelii/ScreenShotSaveCtrl.h"
#include "orvelii/WorldSessionController.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "services/FileSystem.h"
#include "services/Log.h"
#include "shellkit/ProcessInfo.h"

namespace yarvo::orvelii {

YARVO_IMPLEMENT_CLASS(cl_DevToolsController, playcore::cl_GameModule, 0)

namespace {

using kernel::cl_String;

// Each of these is copied into a game value of the same name, which Start or Idle reads later.
// Measure is missing because ReadSwitches turns it into a setting instead.
constexpr char const* kSwitches[] = {"ShotEachDay", "Movie", "CameraPath", "Record", "Replay"};

services::cl_LogSystem* DevToolsControllerLog() { return services::cl_LogSystem::GetInstance(); }

// Calls `each` with every "name=value" switch of the line.
template <class F>
void ForEachSwitch(shellkit::cl_CommandLineInfo& line, F const& each) {
  // The continue below still runs NextParam, so a parameter without a name is passed over and the
  // rest of the line is read. Name and value are made anew each turn, so nothing carries over from
  // the switch before.
  cl_String parameter;
  for (bool more = line.FirstParam(parameter); more; more = line.NextParam(parameter)) {
    cl_String name;
    cl_String value;
    if (!shellkit::cl_CommandLineInfo::GetParamName(parameter, name)) continue;
    shellkit::cl_CommandLineInfo::GetParamValueString(parameter, value);
    each(name, value);
  }
}

// Turns a file name into a path for printing. When ResolvePath fails or leaves a null buffer, the
// write root and the name are joined by a slash instead.
std::string InWriteRoot(char const* name) {
  services::cl_FileSystem* files = services::cl_FileSystem::GetInstance();
  cl_String path;
  if (files->ResolvePath(name, path, services::cl_FileSystem::EN_LOCATION_WRITE, true) &&
      path.GetBuffer())
    return path.GetBuffer();
  return std::string(files->GetWriteRootPath()) + "/" + name;
}

}  // namespace

// Has to run before Start, which reads these values only once. For a listed switch given twice the
// later value wins; Measure can only raise its setting, and Measure=0 leaves it as it was.
void cl_DevToolsController::ReadSwitches(playcore::i_Game& game,
                                         shellkit::cl_CommandLineInfo& line) {
  ForEachSwitch(line, [&game](cl_String const& name, cl_String const& value) {
    for (char const* known : kSwitches)
      if (name == known) game.SetValueInt(known, value.ToInteger());
    if (name == "Measure" && value.ToInteger() > 0)
      game.SetSettingInt("GAME", "MeasureRendering", 1);
  });
}

// Answers from the command line alone, without needing a game. The last Measure decides:
// "Measure=1 Measure=0" gives false.
bool cl_DevToolsController::WantsMeasuring(shellkit::cl_CommandLineInfo& line) {
  bool measure = false;
  ForEachSwitch(line, [&measure](cl_String const& name, cl_String const& value) {
    if (name == "Measure") measure = value.ToInteger() > 0;
  });
  return measure;
}

cl_DevToolsController::cl_DevToolsController() {
  SetStdEvent(static_cast<int>(playcore::cl_IdleEvent::m_cs), 0);
}

cl_DevToolsController::~cl_DevToolsController() = default;

// Every path returns EVENT_NOT_HANDLED, so this module never claims the idle event for itself.
playcore::EventReturnType cl_DevToolsController::Idle(float) {
  playcore::i_Game* game = GetGame();
  auto* world = ::yarvo::DynamicCast<orvelgameobjects::cl_OrvelWorld>(
      kernel::cl_Core::GetInstance()->FindNode("\\World", false));
  playcore::cl_GameModule* session =
      game ? game->GetModuleByName(cl_WorldSessionController::kModuleName) : nullptr;
  // A missing game also leaves session null, so this one test covers the uses of game further
  // down.
  if (!world || !session || !session->IsEnabled()) return playcore::EVENT_NOT_HANDLED;
  // The first call with a running session only notes the current round and runs Start. Nothing
  // here clears m_Started, so Start runs once per controller, and the first daily screenshot waits
  // for the next change of round.
  if (!m_Started) {
    m_Started = true;
    m_Round = world->Round();
    Start();
    return playcore::EVENT_NOT_HANDLED;
  }
  // Any difference counts, but only once: a jump from round 4 to round 7 gives one screenshot, not
  // three.
  if (world->Round() != m_Round) {
    m_Round = world->Round();
    auto* shots = ::yarvo::DynamicCast<cl_ScreenShotSaveCtrl>(
        game->GetModuleByName(cl_ScreenShotSaveCtrl::kModuleName));
    // Read at every change of round, so a value changed during the run takes effect, unlike the
    // values Start reads.
    if (shots && GetGame()->GetValueInt("ShotEachDay") > 0) {
      std::string const name = shots->SaveScreenShot();
      std::printf("screenshot: %s\n", InWriteRoot(name.c_str()).c_str());
      std::fflush(stdout);
    }
  }
  return playcore::EVENT_NOT_HANDLED;
}

// Uses the game without a null test, because Idle calls it only after finding a session module
// through that same game.
void cl_DevToolsController::Start() {
  playcore::i_Game* game = GetGame();
  if (game->GetValueInt("Movie") > 0) {
    if (playcore::cl_GameModule* shots = game->GetModuleByName(cl_ScreenShotSaveCtrl::kModuleName))
      shots->SetValueInt(cl_ScreenShotSaveCtrl::kSaveMovieProperty, 1);
    else
      DevToolsControllerLog()->LogWarning("@subsystem #W DevTools: Movie=1 without the module %s",
                                          cl_ScreenShotSaveCtrl::kModuleName);
  }
  if (int const path = game->GetValueInt("CameraPath"); path > 0)
    cl_CamDriveController::StartPath(*game, path);
  if (game->GetValueInt("Record") > 0) {
    game->AttachModule(kRecorderName, "cl_CameraSaveController");
    game->EnableModule(kRecorderName, 0);
  }
  // Everything below belongs to a replay, so the measuring setting alone starts nothing here.
  if (game->GetValueInt("Replay") <= 0) return;
  bool const measuring = game->GetSettingInt("GAME", "MeasureRendering", 0) != 0;
  // A measuring player does its work while it is attached and refuses to stay.
  game->AttachModule(kPlayerName, "cl_CameraPlayController");
  // An ordinary replay is enabled and the run goes on; only a measuring one goes further, to the
  // report and the quit.
  if (!measuring) {
    game->EnableModule(kPlayerName, 0);
    return;
  }
  std::printf("render statistics: %s %s\n",
              InWriteRoot(cl_CameraPlayController::kStatsFile).c_str(),
              InWriteRoot(cl_CameraPlayController::kValuesFile).c_str());
  std::fflush(stdout);
  // The outcome is set before the quit message, so it is already in place whenever that message is
  // handled.
  cl_GameRunController::SetOutcome(cl_GameRunController::EN_RUN_DONE);
  game->SendCustomMessage("Game", "quit");
}

}  // namespace yarvo::orvelii
