/*
 * Runs a game state whose behaviour lives in a Lua file under "Gamestate/". Attach starts the
 * file's Init function, Run starts Render, Physics and Idle on their own schedules and keeps the
 * scripts, and Detach stops those and runs CleanUp. A missing script manager or Lua function is
 * passed over, and the three steps still return true.
 */
#include "playcore/GameState.h"

#include "kernel/Core.h"
#include "playcore/Game.h"
#include "services/Log.h"
#include "shellkit/LuaScript.h"
#include "shellkit/LuaScriptMgr.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_GameState, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_CLASS(cl_ChangeGameStateCommand, cl_Command, 0)
YARVO_IMPLEMENT_CLASS(cl_QuitGameCommand, cl_Command, 0)

using kernel::cl_String;
using shellkit::cl_LuaScript;
using shellkit::cl_LuaScriptMgr;
using shellkit::i_Script;

namespace {

// The script manager at \ScriptMgr. A start without one (a game that never registered it) goes
// on without state scripts, with one line.
cl_LuaScriptMgr* FindScriptMgr() {
  auto* mgr = ::yarvo::DynamicCast<cl_LuaScriptMgr>(
      kernel::cl_Core::GetInstance()->FindNode("\\ScriptMgr"));
  if (!mgr)
    services::cl_LogSystem::GetInstance()->LogWarning("@subsystem #W cl_GameState: no \\ScriptMgr");
  return mgr;
}

cl_LuaScript* StartIfExists(cl_LuaScriptMgr& mgr, cl_String const& file, char const* function,
                            i_Game* game, i_Script::en_ScheduleType type) {
  // Asking first makes each Lua function optional for a state. Callers get null when it is absent.
  if (!mgr.FunctionExists(file, function)) return nullptr;
  return mgr.StartScript(file, function, game, type, static_cast<char const*>(nullptr));
}

}  // namespace

cl_GameState::cl_GameState() = default;

// State "Menu" gives "Gamestate/Menu.lua"; "Menu.lua" gives the same path, as the ending is added
// only when it is not found.
cl_GameState::cl_GameState(i_Game* game, char const* stateName) : m_spGame(game) {
  SetName(stateName ? stateName : "");
  m_ScriptPath = "Gamestate/";
  m_ScriptPath += stateName ? stateName : "";
  if (m_ScriptPath.Find(".lua") < 0) m_ScriptPath += ".lua";
}

// The copy refers to the same scripts and does not start its own, so Detach on either one stops
// them for both.
cl_GameState::cl_GameState(cl_GameState const& other)
    : kernel::cl_CoreNode(other),
      m_spGame(other.m_spGame),
      m_ScriptPath(other.m_ScriptPath),
      m_Running(other.m_Running),
      m_spRenderScript(other.m_spRenderScript),
      m_spPhysicsScript(other.m_spPhysicsScript),
      m_spIdleScript(other.m_spIdleScript) {}

cl_GameState& cl_GameState::operator=(cl_GameState const& other) {
  if (this == &other) return *this;
  kernel::cl_CoreNode::operator=(other);
  m_spGame = other.m_spGame;
  m_ScriptPath = other.m_ScriptPath;
  m_Running = other.m_Running;
  m_spRenderScript = other.m_spRenderScript;
  m_spPhysicsScript = other.m_spPhysicsScript;
  m_spIdleScript = other.m_spIdleScript;
  return *this;
}

cl_GameState::~cl_GameState() = default;

// Puts "Prepare" before the ending: "Gamestate/Menu.lua" becomes "Gamestate/MenuPrepare.lua".
// Without ".lua" it goes at the end.
cl_String cl_GameState::CompanionPath(cl_String const& scriptPath) {
  cl_String path = scriptPath;
  int dot = path.FindNoCase(".lua");
  if (dot < 0) dot = path.GetLength();
  path.Insert(dot, "Prepare");
  return path;
}

bool cl_GameState::Attach() {
  if (cl_LuaScriptMgr* mgr = FindScriptMgr())
    StartIfExists(*mgr, m_ScriptPath, "Init", m_spGame, i_Script::EN_SCHEDULE_UNSCHEDULED);
  return true;
}

bool cl_GameState::Run() {
  if (cl_LuaScriptMgr* mgr = FindScriptMgr()) {
    // Scripts are kept in the members so that Detach can stop them; a function that did not start
    // leaves its member as it was.
    if (cl_LuaScript* script = StartIfExists(*mgr, m_ScriptPath, "Render", m_spGame,
                                             i_Script::EN_SCHEDULE_RENDERFRAME))
      m_spRenderScript = script;
    if (cl_LuaScript* script = StartIfExists(*mgr, m_ScriptPath, "Physics", m_spGame,
                                             i_Script::EN_SCHEDULE_PHYSICSFRAME))
      m_spPhysicsScript = script;
    if (cl_LuaScript* script =
            StartIfExists(*mgr, m_ScriptPath, "Idle", m_spGame, i_Script::EN_SCHEDULE_IDLE))
      m_spIdleScript = script;
  }
  m_Running = true;
  return true;
}

bool cl_GameState::Detach() {
  // The scheduled scripts are stopped before CleanUp is started, so they do not go on working with
  // what it takes down.
  if (m_spPhysicsScript) m_spPhysicsScript->Stop();
  if (m_spIdleScript) m_spIdleScript->Stop();
  if (m_spRenderScript) m_spRenderScript->Stop();
  if (cl_LuaScriptMgr* mgr = FindScriptMgr()) {
    StartIfExists(*mgr, m_ScriptPath, "CleanUp", m_spGame, i_Script::EN_SCHEDULE_UNSCHEDULED);
    StartIfExists(*mgr, CompanionPath(m_ScriptPath), "CleanUp", m_spGame,
                  i_Script::EN_SCHEDULE_UNSCHEDULED);
    // The clean-up functions have run when Detach returns.
    mgr->Frame(i_Script::EN_SCHEDULE_UNSCHEDULED, 0.0f);
  }
  m_Running = false;
  return true;
}

}  // namespace yarvo::playcore
