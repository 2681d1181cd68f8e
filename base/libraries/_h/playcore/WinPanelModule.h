// A loaded layout as a game module: while enabled, its windows and sprites are registered with
// the window manager; disabling unregisters them and lets them go. The window manager's
// LoadPanel makes one per layout file and attaches it under the file name.
#pragma once

#include <vector>

#include "kernel/SmartPointer.h"
#include "playcore/GameModule.h"

namespace yarvo::playcore {

class i_2DObject;
class cl_WindowManager;

class cl_WinPanelModule : public cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  cl_WinPanelModule();
  ~cl_WinPanelModule() override;
  char const* NameOfClass() const override { return "cl_WinPanelModule"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  // Registers every window and sprite at the front (windows with tab position 0).
  bool Enable(int priority) override;
  // Unregisters them and lets every element go: enabling again registers nothing.
  bool Disable() override;

  // Holds the element (one reference); true.
  bool AddObject(i_2DObject* element);
  std::size_t GetObjectCount() const { return m_Elements.size(); }

 private:
  std::vector<cl_SmartPointer<i_2DObject>> m_Elements;
  cl_SmartPointer<cl_WindowManager> m_spManager;
};

}  // namespace yarvo::playcore
