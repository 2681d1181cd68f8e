// Panels: the elements of a loaded layout, shown while the module is enabled.
#include "playcore/WinPanelModule.h"

#include "playcore/Sprite.h"
#include "playcore/Window.h"
#include "playcore/WindowManager.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_WinPanelModule, cl_GameModule, 0)

// The window manager is the GUI's own singleton, so it is always there to be found.
cl_WinPanelModule::cl_WinPanelModule() : m_spManager(cl_WindowManager::GetInstance()) {}

cl_WinPanelModule::~cl_WinPanelModule() {
  m_Elements.clear();
  m_spManager = nullptr;
}

bool cl_WinPanelModule::Enable(int priority) {
  if (!cl_GameModule::Enable(priority)) return false;
  for (auto const& element : m_Elements) {
    if (auto* sprite = ::yarvo::DynamicCast<cl_Sprite>(element.Get()))
      m_spManager->Register(*sprite, 0);
    else if (auto* window = ::yarvo::DynamicCast<cl_Window>(element.Get()))
      m_spManager->Register(*window, 0, 0);
  }
  return true;
}

bool cl_WinPanelModule::Disable() {
  for (auto const& element : m_Elements) {
    if (auto* sprite = ::yarvo::DynamicCast<cl_Sprite>(element.Get()))
      m_spManager->Unregister(*sprite, true);
    else if (auto* window = ::yarvo::DynamicCast<cl_Window>(element.Get()))
      m_spManager->Unregister(*window, true);
  }
  m_Elements.clear();
  return cl_GameModule::Disable();
}

bool cl_WinPanelModule::AddObject(i_2DObject* element) {
  if (element) m_Elements.emplace_back(element);
  return true;
}

}  // namespace yarvo::playcore
