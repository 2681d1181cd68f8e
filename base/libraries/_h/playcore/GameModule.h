// A game module: a named part of the running game (controller, script module, sound, input,
// panels) attached to the game under a node name, enabled with a priority and fed events by the
// dispatcher and commands by the game. The game holds one reference per attached module.
#pragma once

#include <memory>
#include <vector>

#include "kernel/CoreNode.h"

namespace yarvo::playcore {

class cl_Command;
class cl_InputEvent;
class i_Game;
class i_GameEvent;

// Handler results: consumed stops delivery, not handled goes on, error stops and logs. Any other
// value counts as not handled.
enum EventReturnType : int { EVENT_CONSUMED = 1, EVENT_NOT_HANDLED = 2, EVENT_ERROR = 3 };
enum CommandReturnType : int { COMMAND_CONSUMED = 1, COMMAND_NOT_HANDLED = 2, COMMAND_ERROR = 3 };

class cl_GameModule : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  cl_GameModule();
  ~cl_GameModule() override;
  char const* NameOfClass() const override { return "cl_GameModule"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  virtual bool Init(i_Game* game);
  // Drops the standard event records; a module is not set up again afterwards.
  virtual bool Exit();
  // Registers the standard events at their offsets plus `priority`.
  virtual bool Enable(int priority);
  // Unregisters the module from every event of the game's dispatcher.
  virtual bool Disable();
  // Routes by kind of event: render frame, physics frame, idle, input; else not handled.
  virtual EventReturnType ProcessEvent(i_GameEvent& event);
  virtual EventReturnType RenderFrame(float time, float elapsed);
  virtual EventReturnType PhysicsFrame(float time, float length);
  virtual EventReturnType Idle(float elapsed);
  virtual EventReturnType InputEvent(cl_InputEvent* event);
  virtual CommandReturnType ProcessCommand(cl_Command& command);
  virtual bool ProcessCustomMessage(char const* message);

  i_Game* GetGame() const { return m_pGame; }
  bool IsEnabled() const { return m_Enabled; }
  // A second call for the same type replaces its offset.
  void SetStdEvent(int eventType, int priorityOffset);
  // Removes the first record of that type.
  void RemoveStdEvent(int eventType);

 protected:
  void RegisterStdEvents(int priority);

 private:
  struct st_StdEvent {
    int m_Type;
    int m_Offset;
  };

  i_Game* m_pGame = nullptr;  // not counted
  bool m_Enabled = false;
  // Exit empties the places; RegisterStdEvents skips empty ones.
  std::vector<std::unique_ptr<st_StdEvent>> m_StdEvents;
};

}  // namespace yarvo::playcore
