// The places where the game object calls classes that live apart from it (loading screen, window
// manager); a class that is not part of the library yet is one function that logs.
#pragma once

namespace yarvo::drawcore {
class i_Renderer3D;
}

namespace yarvo::playcore {

class i_Game;

namespace seams {

void EnableLoadingScreen(bool enable);
void DestroyLoadingScreen();
void InitWindowManager(int width, int height, drawcore::i_Renderer3D* renderer, bool hardwareMouse);
void ShutdownWindowManager();
// Whether the loading screen covers the screen now (render frames are then not posted).
bool IsLoadingScreenShowing();
}  // namespace seams

// False when the game has no simulation controller to take the speed.
bool ApplySimulationSpeed(i_Game& game, float speed);

// The trace the tests read (playcore/Testing.h); nothing is kept unless a test enables it.
void TraceStep(char const* what, char const* detail = nullptr);

}  // namespace yarvo::playcore
