// The start screen: the picture in the renderer's 2D layer, its time, and the input that ends it.
#include "orvelii/HelloController.h"

#include "drawcore/Camera3D.h"
#include "drawcore/Layer2D.h"
#include "drawcore/Renderer3D.h"
#include "kernel/Ascii.h"
#include "kernel/Core.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "playcore/Sprite.h"
#include "playcore/WinConstants.h"
#include "playcore/WindowManager.h"
#include "shellkit/input/Device.h"

namespace yarvo::orvelii {

// Puts a picture on the renderer's 2D layer and takes it down when its time is up or when the
// player gives input. The constructor looks up the camera. Enable fetches the layer, hangs it on
// that camera and registers the sprite with the window manager; Disable undoes both. Idle adds up
// frame time and calls Disable past kShowSeconds, leaving the game state alone. InputEvent goes
// through End, which changes to the state named in the module's "NextGameState" value.
YARVO_IMPLEMENT_CLASS(cl_HelloController, playcore::cl_GameModule, 0)

namespace {

using shellkit::cl_DeviceConstants;

// The module's game, else the one at "\\Application\\Game".
playcore::i_Game* TheGame(playcore::i_Game* own) {
  if (own) return own;
  return ::yarvo::DynamicCast<playcore::i_Game>(
      kernel::cl_Core::GetInstance()->FindNode("\\Application\\Game", false));
}

}  // namespace

cl_HelloController::cl_HelloController() {
  m_spCamera = ::yarvo::DynamicCast<drawcore::i_Camera3D>(
      kernel::cl_Core::GetInstance()->FindNode("\\Renderer\\MainCam", false));
  SetStdEvent(static_cast<int>(playcore::cl_IdleEvent::m_cs), 0);
  SetStdEvent(static_cast<int>(playcore::cl_RenderFrameEvent::m_cs), 0);
  SetStdEvent(static_cast<int>(playcore::cl_InputEvent::m_cs), 0);
}

cl_HelloController::~cl_HelloController() {
  // Exit runs here only when an Init has not yet been matched by one, so the base module is not
  // exited twice.
  if (m_Initialised) Exit();
}

bool cl_HelloController::Init(playcore::i_Game* game) {
  if (m_Initialised) return false;
  cl_GameModule::Init(game);
  m_Initialised = true;
  return true;
}

bool cl_HelloController::Exit() {
  if (!m_Initialised) return false;
  cl_GameModule::Exit();
  m_Initialised = false;
  return true;
}

bool cl_HelloController::Enable(int priority) {
  bool const enabled = cl_GameModule::Enable(priority);
  auto* renderer = ::yarvo::DynamicCast<drawcore::i_Renderer3D>(
      kernel::cl_Core::GetInstance()->FindNode("\\Renderer", false));
  // Without a renderer there is no layer, and Enable ends before any sprite is made. A missing
  // camera is tolerated and only skips the AddLayer2D call.
  m_spLayer = renderer ? renderer->GetLayer2D() : nullptr;
  if (!m_spLayer) return false;
  if (m_spCamera) m_spCamera->AddLayer2D(m_spLayer);

  playcore::cl_WindowManager* windows = playcore::cl_WindowManager::GetInstance();
  m_spSprite =
      new playcore::cl_Sprite(CentredAt(windows->GetScreenWidth(), kWidth),
                              CentredAt(windows->GetScreenHeight(), kHeight), kWidth, kHeight);
  m_spSprite->Show();
  m_spSprite->SetBackgroundTexture(
      kPicture, playcore::EN_TEXTUREMODE_KEEP, playcore::cl_WinConstants::DEFAULT_COLOR_KEY,
      playcore::cl_WinConstants::NEIGHBOUR_ALPHA,
      playcore::cl_WinConstants::DEFAULT_NO_DELIMITER_COLOR, -1, 0, 0, 0, 0, false);
  windows->Register(*m_spSprite, 1);
  return enabled;
}

bool cl_HelloController::Disable() {
  if (m_spCamera && m_spLayer) m_spCamera->RemoveLayer2D(m_spLayer);
  // Clearing the pointer lets Disable run again, for instance after Idle has already taken the
  // picture down, without unregistering the sprite twice.
  if (m_spSprite) {
    m_spSprite->Unregister();
    m_spSprite = nullptr;
  }
  return cl_GameModule::Disable();
}

playcore::EventReturnType cl_HelloController::RenderFrame(float, float) {
  return playcore::EVENT_NOT_HANDLED;
}

playcore::EventReturnType cl_HelloController::Idle(float elapsed) {
  m_Elapsed += elapsed;
  // The picture goes; the game state that showed it decides what follows.
  if (m_Elapsed > kShowSeconds) Disable();
  return playcore::EVENT_NOT_HANDLED;
}

playcore::EventReturnType cl_HelloController::InputEvent(playcore::cl_InputEvent* event) {
  shellkit::cl_Device* device = event ? event->m_spDevice.Get() : nullptr;
  int const kind = device ? device->GetDeviceClass() : 0;
  // Any keyboard event ends the screen, but a mouse counts only when a button is released, so
  // moving it does nothing. Every event is consumed either way.
  bool const key = kind == cl_DeviceConstants::DEVICEKEYBOARD;
  bool const release = kind == cl_DeviceConstants::DEVICEMOUSE &&
                       event->m_EventType == shellkit::EN_DEVICE_BUTTONRELEASED;
  if (key || release) End();
  return playcore::EVENT_CONSUMED;
}

void cl_HelloController::End() {
  playcore::i_Game* game = TheGame(GetGame());
  if (!game) return;
  kernel::cl_String next;
  GetValueString("NextGameState", next);
  // The pointer refers to the buffer of next, so next has to live until the state change below is
  // done.
  char const* name = next.GetBuffer() ? next.GetBuffer() : "";
  if (kernel::EqualsNoCase(name, "Game")) {
    // For "Game", in any letter case, the current state is popped before the change; any other
    // name goes straight to ChangeGameState.
    game->PopGameState();
    game->ChangeGameState("Game");
  } else {
    game->ChangeGameState(name);
  }
}

}  // namespace yarvo::orvelii
