// The remote script debugger: made and deleted by the script manager, it hooks the Lua states,
// stops scripts at breakpoints and steps, and answers a debugging tool on the debug network's
// channel "LuaDebugger". Main thread only; a stop waits inside the Lua hook.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "shellkit/Message.h"

struct lua_State;
struct lua_Debug;

namespace yarvo::services {
struct cl_Message;
}

namespace yarvo::shellkit {

class cl_LuaScript;
class cl_LuaScriptMgr;

// The 32-bit type that begins every message between the debugger and the tool. Requests come
// from the tool; the debugger's messages go to it; a few numbers serve both ways.
enum en_DebugMessage : int32_t {
  EN_DBGMSG_POSITION =
      1,  // request while bound; reply: source, function, line, object path, hooked (0/1)
  EN_DBGMSG_STOPPED = 3,    // to the tool: a script stopped at source, function, line, object path
  EN_DBGMSG_GOING_ON = 4,   // to the tool: the stopped script goes on
  EN_DBGMSG_FINISHED = 5,   // to the tool: the bound script finished; the debugger is unbound
  EN_DBGMSG_BOUND = 6,      // to the tool: the debugger bound to a script at its first stop
  EN_DBGMSG_UNBIND = 7,     // request while bound: unbind without a message
  EN_DBGMSG_EVALUATE = 10,  // request while bound: expression; reply: expression, value text
  EN_DBGMSG_SET_VARIABLE = 11,  // request while bound: global name, value text
  EN_DBGMSG_GET_SOURCE =
      12,  // request: script name; reply: script name, the chunk's source ("" when not loaded)
  EN_DBGMSG_BREAK = 20,      // request while bound: stop at the next line
  EN_DBGMSG_STEP_OVER = 21,  // request while bound: step over calls
  EN_DBGMSG_STEP_OUT = 22,   // request while bound: run until the function returns
  EN_DBGMSG_CONTINUE = 23,   // request while bound: run to the next breakpoint
  EN_DBGMSG_ABORT = 24,      // request while bound: end the stopped script with the error "stopped"
  EN_DBGMSG_BREAKPOINTS = 30,  // request: the list; reply: count, then file, line, object of each
  EN_DBGMSG_ADD_BREAKPOINT = 31,  // request: file, line, object; added unless one already matches
  EN_DBGMSG_CLEAR_BREAKPOINTS = 32,  // request: remove every breakpoint
  EN_DBGMSG_REMOVE_BREAKPOINT = 33,  // request: file, line, object; removes the first match
  EN_DBGMSG_RELOAD = 34,             // request: script name; the chunk is flushed and loaded again
  EN_DBGMSG_RELEASE = 35,            // request: unbind (message 5) and let a stopped script go on
  EN_DBGMSG_SCRIPT_INFO =
      36,  // request, and to the tool at stops and unbinding: the script information text
  EN_DBGMSG_SCRIPT_LIST =
      37,  // request; reply: count, then file, schedule, state, sleep, object text and number
  EN_DBGMSG_OBJECT_INFO =
      38,  // request while bound; reply: what the script's object appends (command 102)
  EN_DBGMSG_ERROR = 41,  // to the tool: an error text (script, compile and assertion errors)
};

// Custom commands (cl_CoreNode::ProcessCustomCommand) through which the debugger asks the core
// node a script runs for to describe itself.
enum en_DebugCustomCommand : unsigned int {
  EN_DBGCMD_CONTEXT_TEXT = 100,  // data: cl_String*; the node may write a text that names it
  EN_DBGCMD_OBJECT_NUMBER =
      101,  // data: null; the result is the node's number (0 when it does not answer)
  EN_DBGCMD_OBJECT_DATA =
      102,  // data: the CMessage being built; the node appends its values, non-zero when it did
};

struct st_LuaBreakpoint {
  std::string m_File;
  int m_Line = -1;    // -1 matches every line
  int m_Object = -1;  // -1 matches every object
};

class cl_LuaDebugState final {
 public:
  enum en_DebugMode : int32_t {
    EN_DEBUG_RUN = 0,
    EN_DEBUG_STEPOVER = 1,
    EN_DEBUG_BREAK = 2,
    EN_DEBUG_STEPOUT = 3,
  };
  // Lines one script call may run before it is reported as a possible endless loop.
  static constexpr int ms_LoopGuardLines = 200000;
  static constexpr size_t ms_MaxExpression = 900;

  explicit cl_LuaDebugState(cl_LuaScriptMgr* manager);
  ~cl_LuaDebugState();
  cl_LuaDebugState(cl_LuaDebugState const&) = delete;
  cl_LuaDebugState& operator=(cl_LuaDebugState const&) = delete;

  virtual bool Reconnect();
  virtual char const* GetCurrentSource() { return m_CurrentSource.c_str(); }
  virtual char const* GetCurrentFunction() { return m_CurrentFunction.c_str(); }
  virtual int GetCurrentLine() { return m_CurrentLine; }
  virtual char const* Evaluate(char const* expression);
  virtual bool SetVariable(char const* name, char const* value);
  virtual bool Break();
  virtual bool StepOver();
  virtual bool StepOut();
  virtual bool Continue();
  virtual int GetBreakpointCount() { return static_cast<int>(m_Breakpoints.size()); }
  virtual char const* GetBreakpointFile(int index);
  virtual int GetBreakpointLine(int index);
  virtual int GetBreakpointObject(int index);
  virtual void SetErrorPosition(char const* source, int line);
  virtual void BeginCFunctionCall();

  static void InstallHooks(lua_State* state);
  void BeginScriptCall(cl_LuaScript* script);
  bool ScriptFinished(cl_LuaScript* script);
  bool RaiseError(char const* text);
  void Assert(char const* message);
  static void SendError(char const* text);
  void ProcessMessages();

  bool IsConnected() const { return m_Connected; }
  bool IsBound() const { return m_Bound; }
  en_DebugMode GetMode() const { return m_Mode; }
  // Breakpoint list operations as the tool's requests use them.
  void AddBreakpoint(char const* file, int line, int object);
  void RemoveBreakpoint(char const* file, int line, int object);

  // True while a watch is evaluated: the hook and error reports stay quiet.
  static bool IsEvaluating();

 private:
  static bool ChannelHandler(void* context, services::cl_Message const& msg);
  static void Hook(lua_State* state, lua_Debug* record);
  static int Panic(lua_State* state);
  void HandleEvent(lua_State* state, lua_Debug* record);
  void Stop();
  void HandleMessage(CMessage& message);
  void Unbind();
  int FindBreakpoint(char const* file, int line, int object) const;
  int ObjectNumber() const;
  void ReportError(char const* text, char const* source, int line);
  void ScriptInformation(std::string& out) const;
  void ValueText(std::string& out);
  static void Send(CMessage const& message);
  void SendScriptInformation();
  bool BeginStep(en_DebugMode mode);
  void SendStopPosition(en_DebugMessage type, bool withHooked);
  static void SendType(en_DebugMessage type);

  // The tool's requests, one handler each, found by their type.
  friend class cl_DebugRequests;

  std::vector<st_LuaBreakpoint> m_Breakpoints;
  std::deque<std::unique_ptr<CMessage>> m_Incoming;
  bool m_Resume = false;
  bool m_Connected = false;
  bool m_Stop = false;
  std::string m_CurrentSource;
  std::string m_CurrentFunction;
  int m_CurrentLine = 0;
  int m_LineCounter = 0;
  lua_State* m_pHookedState = nullptr;
  lua_State* m_pAbortState = nullptr;  // a stop the tool aborted: the hook raises the error
  bool m_Bound = false;
  lua_State* m_pBoundState = nullptr;
  cl_LuaScript* m_pBoundScript = nullptr;
  lua_Debug* m_pActivation = nullptr;
  std::string m_ObjectPath;
  en_DebugMode m_Mode = EN_DEBUG_RUN;
  cl_LuaScriptMgr* m_pManager;
  std::string m_ErrorSource;
  int m_ErrorLine = 0;
  std::string m_CFunction;
  std::string m_StepFunction;
  bool m_HasStepFunction = false;
  bool m_HasCurrentFunction = false;
};

}  // namespace yarvo::shellkit
