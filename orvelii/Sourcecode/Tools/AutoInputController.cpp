// The random user: pointer moves, wheel turns and button clicks queued as device events.
#include "orvelii/AutoInputController.h"

#include "kernel/Core.h"
#include "kernel/SyncObjects.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "playcore/Sprite.h"
#include "playcore/WindowManager.h"
#include "services/Log.h"
#include "services/Random.h"
#include "shellkit/input/Device.h"
#include "shellkit/input/DeviceManager.h"
#include "shellkit/input/InputLibrary.h"

namespace yarvo::orvelii {

// Acts as a random user: on physics frames it draws random numbers, writes the outcome into the
// mouse's own input objects and queues a matching device event. The constructor takes the screen
// size and looks for the world, and Init fetches the mouse with its axes and buttons. Init must
// come before Enable, which registers for the frames. The held flags carry a button's state from
// one frame to the next.
YARVO_IMPLEMENT_CLASS(cl_AutoInputController, playcore::cl_GameModule, 0)

namespace {

using services::cl_LocalRand;
using shellkit::cl_DeviceConstants;
using shellkit::cl_DeviceInput;
using shellkit::cl_DeviceManager;

// Registering and unregistering must name the same event type, so both take it from here.
int PhysicsFrameType() { return static_cast<int>(playcore::cl_PhysicsFrameEvent::m_cs); }

void SetCursorAlpha(int alpha) {
  playcore::cl_WindowManager* windows = playcore::cl_WindowManager::PeekInstance();
  if (playcore::cl_Sprite* cursor = windows ? windows->GetInputCursor() : nullptr)
    cursor->SetAlpha(alpha, false);
}

void SetAutoInputMode(bool on) {
  if (cl_DeviceManager* devices = cl_DeviceManager::PeekInstance()) devices->SetAutoInputMode(on);
}

}  // namespace

cl_AutoInputController::cl_AutoInputController() {
  if (playcore::cl_WindowManager* windows = playcore::cl_WindowManager::PeekInstance()) {
    m_ScreenWidth = windows->GetScreenWidth();
    m_ScreenHeight = windows->GetScreenHeight();
  }
  // Optional: a module made before a world exists (or without one) only stays idle.
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  // The cast gives null for a missing node as well as for one of another class; PhysicsFrame tests
  // for it.
  m_spWorld =
      core ? ::yarvo::DynamicCast<orvelgameobjects::cl_OrvelWorld>(core->FindNode("\\World", false))
           : nullptr;
  if (!m_spWorld)
    services::cl_LogSystem::GetInstance()->LogWarning(
        "@subsystem #W cl_AutoInputController: no world at \\World, the module stays idle");
}

cl_AutoInputController::~cl_AutoInputController() {
  if (m_Initialised) Exit();
}

// Succeeds without a mouse too; PhysicsFrame then returns at once because m_pMouse is null.
bool cl_AutoInputController::Init(playcore::i_Game* game) {
  if (m_Initialised) return false;
  cl_GameModule::Init(game);
  cl_DeviceManager* devices = cl_DeviceManager::PeekInstance();
  m_pMouse = devices ? devices->GetMouse() : nullptr;
  if (m_pMouse) {
    // The mouse finds its axes and buttons by class through the device's own look-up (its
    // key look-up serves keyboards only).
    m_pXAxis = m_pMouse->GetInputHandle(cl_DeviceConstants::DEVICEINPUT_XAXIS);
    m_pYAxis = m_pMouse->GetInputHandle(cl_DeviceConstants::DEVICEINPUT_YAXIS);
    m_pWheel = m_pMouse->GetInputHandle(cl_DeviceConstants::DEVICEINPUT_ZAXIS);
    m_pLeftButton = m_pMouse->GetInputHandle(cl_DeviceConstants::DEVICEINPUT_LEFT_MOUSEBUTTON);
    m_pRightButton = m_pMouse->GetInputHandle(cl_DeviceConstants::DEVICEINPUT_RIGHT_MOUSEBUTTON);
  }
  m_Initialised = true;
  return true;
}

bool cl_AutoInputController::Exit() {
  if (!m_Initialised) return false;
  cl_GameModule::Exit();
  m_pXAxis = m_pYAxis = m_pWheel = m_pLeftButton = m_pRightButton = nullptr;
  m_pMouse = nullptr;
  m_Initialised = false;
  return true;
}

bool cl_AutoInputController::Enable(int priority) {
  // The framework's Enable itself never refuses; a module that was never given a game has
  // nothing to register with.
  playcore::i_Game* game = GetGame();
  if (!m_Initialised || !game || !cl_GameModule::Enable(priority)) return false;
  // The frame event is registered with kFramePriority; the priority passed in goes to the base
  // class alone.
  game->RegisterEventReceiver(*this, PhysicsFrameType(), kFramePriority);
  SetAutoInputMode(true);
  SetCursorAlpha(255);
  return true;
}

bool cl_AutoInputController::Disable() {
  if (playcore::i_Game* game = GetGame()) game->UnregisterEventReceiver(*this, PhysicsFrameType());
  SetAutoInputMode(false);
  SetCursorAlpha(0);
  return cl_GameModule::Disable();
}

// ---- the random input

void cl_AutoInputController::Queue(cl_DeviceInput* input, int type) {
  cl_DeviceManager* devices = cl_DeviceManager::PeekInstance();
  if (!devices) return;
  auto const kind = static_cast<shellkit::EN_DEVICE_EVENTTYPE>(type);
  // The input threads fill the same queue under the library's lock.
  shellkit::cl_InputLibrary* library = devices->GetInputLibrary();
  if (!library) {
    devices->AddEventToQueue(m_pMouse, input, kind, false, -1, -1);
    return;
  }
  // Held until the function returns, so the event goes in while the input threads are kept out.
  kernel::cl_SingleLock lock(library->GetCriticalSection(), true);
  devices->AddEventToQueue(m_pMouse, input, kind, false, -1, -1);
}

void cl_AutoInputController::MoveAxis(cl_DeviceInput* axis, int extent) {
  // Even draws leave the axis alone, so it moves on about half of the frames.
  if (!axis || cl_LocalRand::Rand() % 2 == 0) return;
  int const old = axis->GetAbsoluteAxisData();
  // The new place lies from 0 to extent - 1, such as 0 to 1919 for 1920. A remainder by 0 is
  // undefined, so an extent without size gives 0.
  int const now = extent > 0 ? cl_LocalRand::Rand() % extent : 0;
  axis->SetAbsoluteAxisData(now);
  axis->SetAxisData(old - now);
  Queue(axis, shellkit::EN_DEVICE_MOVEMENT);
}

void cl_AutoInputController::SetButton(cl_DeviceInput* button, bool pressed) {
  // The state is set first, so it is already in place when the event enters the queue. Callers
  // have tested button for null.
  button->SetButtonState(pressed, false, -1, -1);
  Queue(button, pressed ? shellkit::EN_DEVICE_BUTTONPRESSED : shellkit::EN_DEVICE_BUTTONRELEASED);
}

bool cl_AutoInputController::StepLeftButton() {
  // Draws 0 to 7 do nothing, so the button acts on 8 and 9, about one frame in five. True tells
  // PhysicsFrame that events were queued and the right button must wait.
  if (!m_pLeftButton || cl_LocalRand::Rand() % 10 <= 7) return false;
  if (m_LeftHeld) {
    SetButton(m_pLeftButton, false);
    m_LeftHeld = false;
    return true;
  }
  SetButton(m_pLeftButton, true);
  m_LeftHeld = true;
  // About one press in ten goes on as release, press, release, all queued within the same frame.
  if (cl_LocalRand::Rand() % 10 == 9) {
    // A double click: it ends released.
    SetButton(m_pLeftButton, false);
    SetButton(m_pLeftButton, true);
    SetButton(m_pLeftButton, false);
    m_LeftHeld = false;
  }
  return true;
}

void cl_AutoInputController::StepRightButton() {
  if (!m_pRightButton) return;
  // Draws run from 0 to 11. A held button is let go on 10 or 11, a free one is pressed on 9 alone,
  // so a hold lasts about six draws.
  int const draw = cl_LocalRand::Rand() % 12;
  if (m_RightHeld) {
    if (draw < 10) return;
    SetButton(m_pRightButton, false);
    m_RightHeld = false;
  } else if (draw == 9) {
    SetButton(m_pRightButton, true);
    m_RightHeld = true;
  }
}

playcore::EventReturnType cl_AutoInputController::PhysicsFrame(float, float) {
  if (!m_pMouse || !m_spWorld) return playcore::EVENT_NOT_HANDLED;
  MoveAxis(m_pXAxis, m_ScreenWidth);
  MoveAxis(m_pYAxis, m_ScreenHeight);
  if (m_pWheel && cl_LocalRand::Rand() % 20 == 19) {
    m_pWheel->SetAxisData(cl_LocalRand::Rand() % 2 == 1 ? kWheelStep : -kWheelStep);
    Queue(m_pWheel, shellkit::EN_DEVICE_MOVEMENT);
  }
  if (!StepLeftButton()) StepRightButton();
  return playcore::EVENT_NOT_HANDLED;
}

}  // namespace yarvo::orvelii
