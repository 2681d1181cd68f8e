// The dispatcher of a game on one machine: every command is written into its network form and
// read back before it joins the open frame, so a game without network executes exactly what a
// networked peer would receive; frames close by the simulation clock and run at once.
#pragma once

#include "playcore/CommandDispatcher.h"

namespace yarvo::playcore {

class cl_CommandRelay : public cl_CommandDispatcher {
  YARVO_DECLARE_CLASS()

 public:
  cl_CommandRelay() = default;
  char const* NameOfClass() const override { return "cl_CommandRelay"; }
  char const* NameOfBaseClass() const override { return "cl_CommandDispatcher"; }

  bool Init(cl_SimulationController* controller, float frameLength) override;
  bool Frame(float scaledDt, float dt) override;
  // False when the command cannot be copied through its network form; it is then not executed.
  bool DispatchCommand(cl_SimCommand& command) override;
  // Hands the event to the game at once.
  bool DispatchNetEvent(i_GameEvent& event) override;
};

}  // namespace yarvo::playcore
