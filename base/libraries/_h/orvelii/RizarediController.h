// A module whose input handler swallows presses and releases of the left and right mouse
// buttons. It initialises, but refuses to be enabled, so it never takes part in the game's
// event handling. Attached by class name by whatever test needs it; the game owns it.
#pragma once

#include "kernel/SmartPointer.h"
#include "playcore/GameModule.h"

namespace yarvo::drawcore {
class i_Camera3D;
}

namespace yarvo::orvelii {

class cl_RizarediController : public playcore::cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr int kRenderFramePriority = 20;
  static constexpr int kInputPriority = 120;

  // Takes the main camera "\Renderer\MainCam" when there is one.
  cl_RizarediController();
  ~cl_RizarediController() override;
  char const* NameOfClass() const override { return "cl_RizarediController"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  bool Init(playcore::i_Game* game) override;
  bool Exit() override;
  // Both refuse and change nothing: the module's events are never registered.
  bool Enable(int priority) override;
  bool Disable() override;
  playcore::EventReturnType RenderFrame(float time, float elapsed) override;
  // Presses and releases of "MOUSE_LB" and "MOUSE_RB" are consumed; everything else passes.
  playcore::EventReturnType InputEvent(playcore::cl_InputEvent* event) override;

 private:
  bool m_Initialised = false;
  cl_SmartPointer<drawcore::i_Camera3D> m_spCamera;
};

}  // namespace yarvo::orvelii
