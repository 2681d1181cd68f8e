// The movie: its player made by class name, the hidden cursor and resting devices, and the end of
// the movie by itself or by a key.
#include "orvelii/MovePlayController.h"

#include "drawcore/MoviePlayback.h"
#include "drawcore/Renderer3D.h"
#include "input/Input.h"
#include "input/Keys.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "kernel/FileName.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "playcore/WinConstants.h"
#include "playcore/WindowManager.h"
#include "services/Log.h"
#include "shellkit/Application.h"
#include "shellkit/ProcessInfo.h"
#include "shellkit/input/DeviceManager.h"

namespace yarvo::orvelii {

// Plays a movie full of its own rules for input: device events are suspended, and keys are polled
// instead. Enable checks the file name, creates and starts the player, hides the cursor and
// suspends the devices. RenderFrame then paints, while Idle watches for the end of playback or for
// a key being let go and calls Finish, which stops the player and moves the game on. Exit releases
// the player and gives the renderer and the devices back.
YARVO_IMPLEMENT_CLASS(cl_MovePlayController, playcore::cl_GameModule, 0)

namespace {

constexpr int kKeyCount = 256;
constexpr int kMouseButtons = 5;

}  // namespace

cl_MovePlayController::cl_MovePlayController() {
  SetStdEvent(static_cast<int>(playcore::cl_IdleEvent::m_cs), 0);
  SetStdEvent(static_cast<int>(playcore::cl_InputEvent::m_cs), 100);
  SetStdEvent(static_cast<int>(playcore::cl_RenderFrameEvent::m_cs), 100);
}

cl_MovePlayController::~cl_MovePlayController() {
  // Covers a module destroyed without an Exit, so that the player is still stopped and device
  // handling started again.
  if (m_Initialised) Exit();
}

bool cl_MovePlayController::Init(playcore::i_Game* game) {
  if (m_Initialised) return false;
  cl_GameModule::Init(game);
  m_Initialised = true;
  return true;
}

bool cl_MovePlayController::Exit() {
  if (!m_Initialised) return false;
  cl_GameModule::Exit();
  if (m_spPlayback) {
    m_spPlayback->Stop(drawcore::i_Playback::EN_STOP_AND_LEAVE);
    m_spPlayback = nullptr;
  }
  // The renderer and the devices are restored whether or not a player was ever made, because
  // Enable suspends the devices even without a movie.
  if (auto* renderer = ::yarvo::DynamicCast<drawcore::i_Renderer3D>(
          kernel::cl_Core::GetInstance()->FindNode("\\Renderer", false)))
    renderer->RestoreAfterVideo(1);
  if (shellkit::cl_DeviceManager* devices = shellkit::cl_DeviceManager::PeekInstance()) {
    // The queue is emptied before handling starts again; in the other order, events left over from
    // the movie could still be delivered.
    devices->RemoveAllEventsFromQueue();
    devices->StartEventHandling();
  }
  m_Initialised = false;
  return true;
}

kernel::cl_String cl_MovePlayController::GetMovieFile() {
  kernel::cl_String file;
  // The value is accepted under two spellings, and the second is read only if the first is not
  // found. With neither, the name stays empty and Enable starts no player.
  if (!GetValueString("FileName", file)) GetValueString("Filename", file);
  return file;
}

bool cl_MovePlayController::Enable(int priority) {
  if (!cl_GameModule::Enable(priority)) return false;
  m_WaitingForRelease = false;
  kernel::cl_String const file = GetMovieFile();
  char const* name = file.GetBuffer() ? file.GetBuffer() : "";
  // A movie is a file of the data folders; a name that would leave them is not played.
  if (*name && !kernel::IsConfinedPath(name)) {
    // A refused name only skips the player. The rest of Enable still runs and returns true, so the
    // module can end through Idle like any other movie.
    services::cl_LogSystem::GetInstance()->LogWarning(
        "@subsystem #W cl_MovePlayController: %s leaves the data folders", name);
  } else if (*name) {
    m_spPlayback = ::yarvo::DynamicCast<drawcore::i_VideoPlayback>(
        cl_ClassRegistrar::CreateObject(kPlayerClass));
    shellkit::i_Application* application = shellkit::i_Application::GetInstance();
    shellkit::cl_ProcessInfo* process = application ? application->GetProcessInfo() : nullptr;
    // The window handle travels as text, with "0" when there is no application or process
    // information.
    kernel::cl_String const window =
        process ? process->GetMainWindowHandle() : kernel::cl_String("0");
    if (m_spPlayback && m_spPlayback->Init(file, window))
      m_spPlayback->Playback(drawcore::i_Playback::EN_PLAYBACK_NO_WAIT);
  }
  if (playcore::cl_WindowManager* windows = playcore::cl_WindowManager::PeekInstance()) {
    windows->SetInputCursorTexture(
        kHiddenCursor, playcore::EN_TEXTUREMODE_TEXTURESIZE,
        playcore::cl_WinConstants::DEFAULT_COLOR_KEY, playcore::cl_WinConstants::NEIGHBOUR_ALPHA,
        playcore::cl_WinConstants::DEFAULT_NO_DELIMITER_COLOR, -1, 0, 0, 0, 0);
  }
  if (shellkit::cl_DeviceManager* devices = shellkit::cl_DeviceManager::PeekInstance())
    devices->SuspendEventHandling();
  return true;
}

playcore::EventReturnType cl_MovePlayController::RenderFrame(float, float elapsed) {
  // There may be no player, when the file name was empty or refused or the class could not be
  // created.
  if (m_spPlayback) m_spPlayback->PaintFrame(elapsed);
  return playcore::EVENT_NOT_HANDLED;
}

// Asks the platform for key codes 0 to 255 and mouse buttons 0 to 4 directly. This does not depend
// on device events, which Enable has suspended.
bool cl_MovePlayController::AnyKeyHeld() {
  for (int key = 0; key < kKeyCount; ++key) {
    if (platform::input::IsKeyDown(key)) return true;
  }
  for (int button = 0; button < kMouseButtons; ++button) {
    if (platform::input::IsMouseButtonDown(button)) return true;
  }
  return false;
}

playcore::EventReturnType cl_MovePlayController::Idle(float) {
  // A held key is only noted: the loop runs on, and its release ends the movie at a later frame,
  // so that a stuck key cannot hold the game.
  if (AnyKeyHeld()) {
    m_WaitingForRelease = true;
    return playcore::EVENT_NOT_HANDLED;
  }
  // Playback keeps the movie going only while no release is pending. For example, a key down in
  // one frame sets the flag; once all keys are up in a later frame, this test is skipped and
  // Finish runs although the movie is still playing. Without a player, the first frame with no key
  // held finishes at once.
  if (!m_WaitingForRelease && m_spPlayback && m_spPlayback->IsPlaybackRunning())
    return playcore::EVENT_NOT_HANDLED;
  m_WaitingForRelease = false;
  Finish();
  return playcore::EVENT_CONSUMED;
}

playcore::EventReturnType cl_MovePlayController::InputEvent(playcore::cl_InputEvent*) {
  // Input events are swallowed here without being looked at, since the decision to end the movie
  // is made in Idle.
  return playcore::EVENT_CONSUMED;
}

void cl_MovePlayController::Finish() {
  // Only stops the player; the object itself is kept until Exit lets it go.
  if (m_spPlayback) m_spPlayback->Stop(drawcore::i_Playback::EN_STOP_AND_LEAVE);
  // With "NoSwitch" the game state is left alone and the end is reported through the module's
  // "Finished" value.
  if (GetProperty("NoSwitch")) {
    SetValueInt("Finished", 1);
    return;
  }
  playcore::i_Game* game = GetGame();
  if (!game) return;
  kernel::cl_String next;
  // A named next state replaces the current one; without that value the movie's state is popped.
  if (GetValueString("NextGameState", next))
    game->ChangeGameState(next.GetBuffer() ? next.GetBuffer() : "");
  else
    game->PopGameState();
}

}  // namespace yarvo::orvelii
