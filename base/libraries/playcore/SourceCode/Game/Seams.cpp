/*
 * Forwards loading-screen calls to cl_LoadingScreen, hands a new speed to the simulation and
 * render controllers, and collects trace lines. TraceStep adds to the shared list only while
 * EnableTrace has switched it on.
 */
#include "Seams.h"

#include <string>
#include <vector>

#include "playcore/Game.h"
#include "playcore/LoadingScreen.h"
#include "playcore/RenderController.h"
#include "playcore/SimulationController.h"
#include "playcore/Testing.h"

namespace yarvo::playcore {

namespace {

bool g_TraceOn = false;
std::vector<std::string> g_Trace;

}  // namespace

namespace seams {

void EnableLoadingScreen(bool enable) { cl_LoadingScreen::EnableLoadingScreen(enable); }
void DestroyLoadingScreen() { cl_LoadingScreen::DestroyInstance(); }
bool IsLoadingScreenShowing() {
  // With no loading screen created, the answer is false.
  cl_LoadingScreen* screen = cl_LoadingScreen::PeekInstance();
  return screen && screen->IsActive();
}

}  // namespace seams

// The speed goes to the simulation controller, and the render clock follows it; without a
// simulation controller nothing changes.
bool ApplySimulationSpeed(i_Game& game, float speed) {
  auto* controller =
      yarvo::DynamicCast<cl_SimulationController>(game.FindChild("SimulationController"));
  if (!controller) return false;
  controller->SetSimulationSpeed(speed);
  // A missing render controller does not change the result, since the simulation has already taken
  // the speed.
  if (auto* render = yarvo::DynamicCast<cl_RenderController>(game.GetModuleByName("RenderCtrl")))
    render->SetTimeScale(speed);
  return true;
}

void TraceStep(char const* what, char const* detail) {
  if (!g_TraceOn) return;
  // The steps "load" and "map" become the line "load map"; a null detail adds no space.
  std::string line = what ? what : "";
  if (detail) line += std::string(" ") + detail;
  g_Trace.push_back(line);
}

namespace testing {

void EnableTrace(bool on) { g_TraceOn = on; }
// Returns the live list, so later steps and ClearTrace change what the caller sees.
std::vector<std::string> const& Trace() { return g_Trace; }
void ClearTrace() { g_Trace.clear(); }

}  // namespace testing

}  // namespace yarvo::playcore
