// The places where the game object calls the loading screen, which lives apart from it, and the
// start-up trace the tests read.
#pragma once

namespace yarvo::playcore {

class i_Game;

namespace seams {

void EnableLoadingScreen(bool enable);
void DestroyLoadingScreen();
// Whether the loading screen covers the screen now (render frames are then not posted).
bool IsLoadingScreenShowing();
}  // namespace seams

// False when the game has no simulation controller to take the speed.
bool ApplySimulationSpeed(i_Game& game, float speed);

// The trace the tests read (playcore/Testing.h); nothing is kept unless a test enables it.
void TraceStep(char const* what, char const* detail = nullptr);

}  // namespace yarvo::playcore
