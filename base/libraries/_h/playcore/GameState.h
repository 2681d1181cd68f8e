// A game state binds a state name to its script "Gamestate/<name>.lua" and starts and stops the
// script's functions through the script manager; the game keeps the states on a stack. The two
// commands ask the game to change the state or to quit at its next idle turn.
#pragma once

#include "kernel/CoreNode.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "playcore/Command.h"

namespace yarvo::shellkit {
class cl_LuaScript;
}

namespace yarvo::playcore {

class i_Game;

class cl_GameState : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  cl_GameState();
  cl_GameState(i_Game* game, char const* stateName);
  cl_GameState(cl_GameState const& other);
  cl_GameState& operator=(cl_GameState const& other);
  ~cl_GameState() override;
  char const* NameOfClass() const override { return "cl_GameState"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // Starts "Init" of the state's script, once. True.
  bool Attach();
  // Starts "Render", "Physics" and "Idle" as scheduled scripts. True.
  bool Run();
  // Stops those, then runs "CleanUp" of the script and of its "Prepare" companion at once. True.
  bool Detach();

  kernel::cl_String const& GetStateName() const { return m_ScriptPath; }
  bool IsRunning() const { return m_Running; }
  // "Gamestate/Intro.lua" gives "Gamestate/IntroPrepare.lua".
  static kernel::cl_String CompanionPath(kernel::cl_String const& scriptPath);

 private:
  cl_SmartPointer<i_Game> m_spGame;
  kernel::cl_String m_ScriptPath;
  bool m_Running = false;
  cl_SmartPointer<shellkit::cl_LuaScript> m_spRenderScript;
  cl_SmartPointer<shellkit::cl_LuaScript> m_spPhysicsScript;
  cl_SmartPointer<shellkit::cl_LuaScript> m_spIdleScript;
};

class cl_ChangeGameStateCommand : public cl_Command {
  YARVO_DECLARE_CLASS()

 public:
  cl_ChangeGameStateCommand() = default;
  explicit cl_ChangeGameStateCommand(char const* state) : m_StateName(state) {}
  cl_ChangeGameStateCommand(cl_ChangeGameStateCommand const&) = delete;
  cl_ChangeGameStateCommand& operator=(cl_ChangeGameStateCommand const&) = delete;
  char const* NameOfClass() const override { return "cl_ChangeGameStateCommand"; }
  char const* NameOfBaseClass() const override { return "cl_Command"; }

  kernel::cl_String m_StateName;
};

class cl_QuitGameCommand : public cl_Command {
  YARVO_DECLARE_CLASS()

 public:
  cl_QuitGameCommand() = default;
  cl_QuitGameCommand(cl_QuitGameCommand const&) = delete;
  cl_QuitGameCommand& operator=(cl_QuitGameCommand const&) = delete;
  char const* NameOfClass() const override { return "cl_QuitGameCommand"; }
  char const* NameOfBaseClass() const override { return "cl_Command"; }
};

}  // namespace yarvo::playcore
