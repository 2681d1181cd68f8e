// The GUI's input and render modules.
#include "playcore/WinModules.h"

#include "playcore/GameEvent.h"
#include "playcore/WindowManager.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_WinInputModule, cl_GameModule, 0)
YARVO_IMPLEMENT_CLASS(cl_WinRenderModule, cl_GameModule, 0)

// The window manager is the GUI's own singleton: found (or made) rather than looked up as a
// node that a headless start might lack.
cl_WinInputModule::cl_WinInputModule() : m_spManager(cl_WindowManager::GetInstance()) {
  SetStdEvent(cl_InputEvent::m_cs, 0);
}

cl_WinInputModule::cl_WinInputModule(cl_WinInputModule const& other) : cl_WinInputModule() {
  m_spManager = other.m_spManager;
}

bool cl_WinInputModule::Init(i_Game* game) {
  cl_GameModule::Init(game);
  return true;
}

bool cl_WinInputModule::Enable(int priority) {
  if (!cl_GameModule::Enable(priority)) return false;
  m_spManager->ShowInputCursor();
  return true;
}

bool cl_WinInputModule::Disable() {
  if (!cl_GameModule::Disable()) return false;
  m_spManager->HideInputCursor();
  return true;
}

EventReturnType cl_WinInputModule::InputEvent(cl_InputEvent* event) {
  if (!event) return EVENT_ERROR;
  bool handled = false;
  switch (event->m_EventType) {
    case shellkit::EN_DEVICE_BUTTONPRESSED:
      handled = m_spManager->NotifyButtonPress(event);
      break;
    case shellkit::EN_DEVICE_BUTTONRELEASED:
      handled = m_spManager->NotifyButtonRelease(event);
      break;
    case shellkit::EN_DEVICE_MOVEMENT:
      handled = m_spManager->NotifyMove(event);
      break;
    default:
      return EVENT_ERROR;
  }
  return handled ? EVENT_CONSUMED : EVENT_NOT_HANDLED;
}

cl_WinRenderModule::cl_WinRenderModule() : m_spManager(cl_WindowManager::GetInstance()) {
  SetStdEvent(cl_RenderFrameEvent::m_cs, 20);
}

cl_WinRenderModule::cl_WinRenderModule(cl_WinRenderModule const& other) : cl_WinRenderModule() {
  m_spManager = other.m_spManager;
}

bool cl_WinRenderModule::Init(i_Game* game) {
  cl_GameModule::Init(game);
  return true;
}

bool cl_WinRenderModule::Enable(int priority) {
  if (!cl_GameModule::Enable(priority)) return false;
  m_spManager->SetRender(true);
  return true;
}

// Answers false also after it has disabled the module: that is this module's answer, and no
// caller acts on it (the drawing stops either way).
bool cl_WinRenderModule::Disable() {
  if (!cl_GameModule::Disable()) return false;
  m_spManager->SetRender(false);
  return false;
}

EventReturnType cl_WinRenderModule::RenderFrame(float, float) {
  m_spManager->Draw();
  return EVENT_NOT_HANDLED;
}

}  // namespace yarvo::playcore
