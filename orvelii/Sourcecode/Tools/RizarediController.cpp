// The module that swallows the mouse buttons and never enables.
#include "orvelii/RizarediController.h"

#include "drawcore/Camera3D.h"
#include "kernel/Core.h"
#include "playcore/GameEvent.h"

namespace yarvo::orvelii {

// Consumes presses and releases of the left and right mouse buttons, so the event does not count
// as unhandled, and lets other input and the frame event pass.
YARVO_IMPLEMENT_CLASS(cl_RizarediController, playcore::cl_GameModule, 0)

cl_RizarediController::cl_RizarediController() {
  // Optional: a run without a display has no main camera.
  if (kernel::cl_Core* core = kernel::cl_Core::PeekInstance())
    m_spCamera =
        ::yarvo::DynamicCast<drawcore::i_Camera3D>(core->FindNode("\\Renderer\\MainCam", false));
  // The module subscribes to both events while it is constructed, before Init has run.
  SetStdEvent(static_cast<int>(playcore::cl_RenderFrameEvent::m_cs), kRenderFramePriority);
  SetStdEvent(static_cast<int>(playcore::cl_InputEvent::m_cs), kInputPriority);
}

cl_RizarediController::~cl_RizarediController() {
  if (m_Initialised) Exit();
}

bool cl_RizarediController::Init(playcore::i_Game* game) {
  if (m_Initialised) return false;
  cl_GameModule::Init(game);
  m_Initialised = true;
  return true;
}

bool cl_RizarediController::Exit() {
  if (!m_Initialised) return false;
  cl_GameModule::Exit();
  m_Initialised = false;
  return true;
}

// Enable and Disable refuse without calling the base class, so its enabled state is not changed
// from here.
bool cl_RizarediController::Enable(int) { return false; }

bool cl_RizarediController::Disable() { return false; }

playcore::EventReturnType cl_RizarediController::RenderFrame(float, float) {
  return playcore::EVENT_NOT_HANDLED;
}

playcore::EventReturnType cl_RizarediController::InputEvent(playcore::cl_InputEvent* event) {
  // Both the kind of event and the button name must fit. A release of MOUSE_RB is consumed, while
  // another event type with that name, or a press of a key, stays unhandled. A null event is
  // passed on too.
  if (!event) return playcore::EVENT_NOT_HANDLED;
  bool const button = event->m_EventType == shellkit::EN_DEVICE_BUTTONPRESSED ||
                      event->m_EventType == shellkit::EN_DEVICE_BUTTONRELEASED;
  bool const mouse = event->m_Identifier == "MOUSE_LB" || event->m_Identifier == "MOUSE_RB";
  return button && mouse ? playcore::EVENT_CONSUMED : playcore::EVENT_NOT_HANDLED;
}

}  // namespace yarvo::orvelii
