// The remote script debugger. The hook sees every call, return and line event of the hooked
// states; a stop waits inside the hook, serving the debug network, until the tool lets the
// script go on or goes away. Texts are bounded: a long error, watch or value is cut, never
// overflows.
#include "shellkit/LuaDebugState.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/Ascii.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/CoreNode.h"
#include "kernel/Thread.h"
#include "script/LuaInternal.h"
#include "services/AIDNetwork.h"
#include "shellkit/LuaScriptMgr.h"
#include "tolua++.h"

namespace yarvo::shellkit {

namespace {

constexpr char const* ms_Channel = "LuaDebugger";
constexpr size_t ms_MaxErrorText = 2048;
constexpr size_t ms_MaxCFunction = 260;
// Also the size of the stack buffers that describe scripts and objects, so their snprintf calls
// cut at the same bound.
constexpr size_t ms_MaxValueText = 512;
// Bounds the source text built for one watch; locals that would pass it are left out.
constexpr size_t ms_MaxWatchChunk = 64 * 1024;
constexpr int ms_StopPollMs = 25;

// The kinds the debug network gives the channel's messages.
enum en_ChannelKind : unsigned short {
  EN_CHANNEL_TOOL_LEFT = 0,     // the tool disconnected
  EN_CHANNEL_TOOL_ARRIVED = 1,  // a tool connected
  EN_CHANNEL_DATA = 2,          // a request's body
};

// Process-wide: set while a watch expression runs.
bool s_Evaluating = false;

void Cut(std::string& text, size_t limit) {
  if (text.size() > limit) text.resize(limit);
}

services::i_AIDNetwork* Network() { return services::cl_AIDNetworkFactory::GetAIDNetwork(); }

kernel::cl_CoreNode* ObjectNode(cl_LuaScript* script) {
  return script ? DynamicCast<kernel::cl_CoreNode>(script->GetThis()) : nullptr;
}

// A Lua string literal that reads back as exactly `text`, whatever it holds.
void QuoteLuaString(char const* text, size_t length, std::string& out) {
  out.push_back('"');
  for (size_t i = 0; i < length; ++i) {
    unsigned char const c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c < 32 || c == 127) {
      char escaped[8];
      // Three digits are written every time, because a shorter escape would swallow a digit that
      // follows it: byte 1 before "2" must read "\0012", not "\12". Bytes from 128 up pass
      // unchanged.
      std::snprintf(escaped, sizeof(escaped), "\\%03u", c);
      out += escaped;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  out.push_back('"');
}

char const* LuaTypeName(int type) {
  switch (type) {
    case LUA_TNIL:
      return "nil";
    case LUA_TBOOLEAN:
      return "boolean";
    case LUA_TLIGHTUSERDATA:
      return "LightUserData";
    case LUA_TNUMBER:
      return "number";
    case LUA_TSTRING:
      return "string";
    case LUA_TTABLE:
      return "table";
    case LUA_TFUNCTION:
      return "function";
    case LUA_TUSERDATA:
      return "UserData";
    case LUA_TTHREAD:
      return "thread";
    default:
      return "unknown";
  }
}

// Null when the state has no manager or the manager has no debugger; callers must test it.
cl_LuaDebugState* DebuggerOf(lua_State* state) {
  cl_LuaScriptMgr* manager = cl_LuaScriptMgr::FromLuaState(state);
  return manager ? manager->GetDebugState() : nullptr;
}

}  // namespace

bool cl_LuaDebugState::IsEvaluating() { return s_Evaluating; }

cl_LuaDebugState::cl_LuaDebugState(cl_LuaScriptMgr* manager) : m_pManager(manager) {
  if (services::i_AIDNetwork* network = Network()) {
    // The network keeps this object's address as the handler's context, so the debugger must stay
    // where it is until its destructor takes the handler away.
    network->AddCommandHandler(ms_Channel, ChannelHandler, this);
    // A tool may have connected before the handler was there, and its arrival message would then
    // not be seen; the present state is asked instead.
    m_Connected = network->IsConnected();
  }
}

cl_LuaDebugState::~cl_LuaDebugState() {
  // Messages for the channel must not reach a deleted debugger.
  if (services::i_AIDNetwork* network = Network()) network->RemoveCommandHandler(ms_Channel, this);
}

bool cl_LuaDebugState::Reconnect() {
  // Only the handler and the resume flag are renewed. The binding, the mode and the breakpoints
  // stay as they were.
  m_Resume = false;
  if (services::i_AIDNetwork* network = Network()) {
    network->AddCommandHandler(ms_Channel, ChannelHandler, this);
  }
  return true;
}

// ---------------------------------------------------------------- channel

bool cl_LuaDebugState::ChannelHandler(void* context, services::cl_Message const& msg) {
  auto* self = static_cast<cl_LuaDebugState*>(context);
  switch (msg.kind) {
    case EN_CHANNEL_TOOL_LEFT:
      self->m_Connected = false;
      // A hooked state means that a stop may be waiting; the flag lets its loop end, since no tool
      // is left to answer.
      if (self->m_pHookedState) self->m_Resume = true;
      break;
    case EN_CHANNEL_TOOL_ARRIVED:
      if (self->m_Connected) {
        self->m_Connected = false;
        kernel::cl_Thread::Sleep(500);
      }
      self->m_Connected = true;
      break;
    case EN_CHANNEL_DATA:
      // Four bytes are the least that can hold the request type, which HandleMessage reads first.
      // Shorter bodies are dropped.
      if (msg.size >= 4 && msg.body) {
        auto message = std::make_unique<CMessage>(static_cast<int>(msg.size));
        // The body is copied because the request is handled later, by ProcessMessages, when the
        // network's buffer need no longer exist. Queueing also keeps requests from running inside
        // the network's callback.
        std::memcpy(message->GetBuffer(), msg.body, msg.size);
        self->m_Incoming.push_back(std::move(message));
      }
      break;
    default:
      break;
  }
  return true;
}

void cl_LuaDebugState::Send(CMessage const& message) {
  services::i_AIDNetwork* network = Network();
  // Without a network the message is dropped silently, so callers need not ask whether one exists.
  if (!network) return;
  network->Send(2, ms_Channel, ms_Channel, 0, 0,
                static_cast<unsigned char const*>(message.GetBuffer()), message.GetSize());
}

void cl_LuaDebugState::SendError(char const* text) {
  CMessage message;
  message.WriteInt(EN_DBGMSG_ERROR);
  message.WriteString(text);
  Send(message);
}

void cl_LuaDebugState::SendScriptInformation() {
  std::string text;
  ScriptInformation(text);
  CMessage information;
  information.WriteInt(EN_DBGMSG_SCRIPT_INFO);
  information.WriteString(text.c_str());
  Send(information);
}

void cl_LuaDebugState::ProcessMessages() {
  if (m_Incoming.empty()) return;
  // One request is handled per call. It is moved out of the queue first, so a handler may let new
  // messages arrive without touching the one in work.
  std::unique_ptr<CMessage> message = std::move(m_Incoming.front());
  m_Incoming.pop_front();
  HandleMessage(*message);
}

void cl_LuaDebugState::SendType(en_DebugMessage type) {
  CMessage message;
  message.WriteInt(type);
  Send(message);
}

void cl_LuaDebugState::SendStopPosition(en_DebugMessage type, bool withHooked) {
  CMessage reply;
  reply.WriteInt(type);
  // The tool reads the fields in the order they are written, so source, function, line and object
  // path must keep their places. The hooked flag follows only in the answer to a position request,
  // not in the notice of a stop.
  reply.WriteString(m_CurrentSource.c_str());
  reply.WriteString(m_CurrentFunction.c_str());
  reply.WriteInt(m_CurrentLine);
  reply.WriteString(m_ObjectPath.c_str());
  if (withHooked) reply.WriteInt(m_pHookedState ? 1 : 0);
  Send(reply);
}

// The tool's requests. The first group is handled at any time; the second only while the
// debugger is bound to a script. A request whose string field is missing is ignored.
class cl_DebugRequests {
 public:
  using fn_Handle = void (*)(cl_LuaDebugState& debugger, CMessage& request);
  // One row of the request table: the type that selects it, whether it needs a bound script, and
  // its handler. Handlers get the request with the type already read.
  struct st_Request {
    en_DebugMessage m_Type;
    bool m_OnlyBound;
    fn_Handle m_Handle;
  };

  static void GetSource(cl_LuaDebugState& debugger, CMessage& request) {
    char const* name = request.ReadString();
    if (!name) return;
    std::string const wanted = name;
    CMessage reply;
    reply.WriteInt(EN_DBGMSG_GET_SOURCE);
    // The name asked for is echoed, so the tool can match the answer with its request. An answer
    // goes out even when nothing was found, with an empty source.
    reply.WriteString(wanted.c_str());
    cl_ScriptVersion* version = nullptr;
    cl_LuaScriptMgr* manager = debugger.m_pManager;
    // The name comes from the tool: one that leaves the scripts folder is never looked up and gets
    // the same empty answer as an unknown script.
    if (manager && cl_LuaScriptMgr::IsConfinedName(wanted.c_str())) {
      kernel::cl_String key;
      // Script versions are looked up by the unified name, so the tool's spelling is brought to
      // that form first.
      cl_LuaScriptMgr::UnifyFilename(wanted.c_str(), manager->GetMountPoint(), key);
      version = manager->GetScriptVersion(key);
    }
    reply.WriteString(version && version->m_Source.GetBuffer() ? version->m_Source.GetBuffer()
                                                               : "");
    cl_LuaDebugState::Send(reply);
  }

  static void ListBreakpoints(cl_LuaDebugState& debugger, CMessage&) {
    CMessage reply;
    reply.WriteInt(EN_DBGMSG_BREAKPOINTS);
    // The count goes first; it tells the tool how many groups of file, line and object follow.
    reply.WriteInt(debugger.GetBreakpointCount());
    for (st_LuaBreakpoint const& breakpoint : debugger.m_Breakpoints) {
      reply.WriteString(breakpoint.m_File.c_str());
      reply.WriteInt(breakpoint.m_Line);
      reply.WriteInt(breakpoint.m_Object);
    }
    cl_LuaDebugState::Send(reply);
  }

  // File, line and object of requests 31 and 33; false when the file is missing.
  static bool ReadBreakpoint(CMessage& request, std::string& file, int& line, int& object) {
    char const* read = request.ReadString();
    if (!read) return false;
    file = read;
    // The reads must follow the order of the fields in the request: file, line, object.
    line = request.ReadInt();
    object = request.ReadInt();
    return true;
  }

  static void AddBreakpoint(cl_LuaDebugState& debugger, CMessage& request) {
    std::string file;
    int line = 0, object = 0;
    if (ReadBreakpoint(request, file, line, object))
      debugger.AddBreakpoint(file.c_str(), line, object);
  }

  static void RemoveBreakpoint(cl_LuaDebugState& debugger, CMessage& request) {
    std::string file;
    int line = 0, object = 0;
    if (ReadBreakpoint(request, file, line, object))
      debugger.RemoveBreakpoint(file.c_str(), line, object);
  }

  static void ClearBreakpoints(cl_LuaDebugState& debugger, CMessage&) {
    debugger.m_Breakpoints.clear();
  }

  static void Reload(cl_LuaDebugState& debugger, CMessage& request) {
    char const* name = request.ReadString();
    if (!name || !debugger.m_pManager) return;
    std::string const file = name;
    // The name comes from outside: it may only name a script under the scripts folder.
    if (!cl_LuaScriptMgr::IsConfinedName(file.c_str())) return;
    // The flush has to come before the load; the other way round it would drop what was just
    // loaded.
    debugger.m_pManager->FlushScript(file.c_str());
    debugger.m_pManager->LoadChunk(file.c_str());
  }

  static void Release(cl_LuaDebugState& debugger, CMessage&) {
    // Null matches whichever script is bound, so the tool can let go without naming it. Continue
    // then frees a stop that may still be waiting.
    if (debugger.ScriptFinished(nullptr)) debugger.Continue();
  }

  static void ScriptInfo(cl_LuaDebugState& debugger, CMessage&) {
    debugger.SendScriptInformation();
  }

  static void ScriptList(cl_LuaDebugState& debugger, CMessage&) {
    CMessage reply;
    reply.WriteInt(EN_DBGMSG_SCRIPT_LIST);
    int count = 0;
    cl_LuaScriptMgr* manager = debugger.m_pManager;
    if (manager) {
      // The count must precede the entries, so the scripts are walked twice. Both walks have to
      // skip the same empty entries, or the tool would read fields that are not there.
      for (auto const& script : manager->GetAllScripts()) count += script ? 1 : 0;
    }
    reply.WriteInt(count);
    if (manager) {
      for (auto const& entry : manager->GetAllScripts()) {
        cl_LuaScript* script = entry.Get();
        if (!script) continue;
        reply.WriteString(script->GetFile().GetBuffer() ? script->GetFile().GetBuffer() : "");
        reply.WriteInt(script->GetScheduleType());
        reply.WriteInt(script->GetState());
        reply.WriteFloat(script->GetSleep());
        // These values stand when the script's object is no node. For a node, the first command
        // may replace the text through the pointer, and the second returns the number.
        kernel::cl_String text("unknown");
        int number = -1;
        if (kernel::cl_CoreNode* node = ObjectNode(script)) {
          node->ProcessCustomCommand(EN_DBGCMD_CONTEXT_TEXT, &text);
          number = node->ProcessCustomCommand(EN_DBGCMD_OBJECT_NUMBER, nullptr);
        }
        reply.WriteString(text.GetBuffer() ? text.GetBuffer() : "");
        reply.WriteInt(number);
      }
    }
    cl_LuaDebugState::Send(reply);
  }

  static void Position(cl_LuaDebugState& debugger, CMessage&) {
    debugger.SendStopPosition(EN_DBGMSG_POSITION, true);
  }

  static void Unbind(cl_LuaDebugState& debugger, CMessage&) { debugger.Unbind(); }

  static void Evaluate(cl_LuaDebugState& debugger, CMessage& request) {
    char const* read = request.ReadString();
    if (!read) return;
    std::string const expression = read;
    // While the flag is set, the hook, the error reports and the panic handler do nothing, so a
    // watch can neither stop inside itself nor report its own errors. It is set here and not in
    // the debugger's Evaluate.
    s_Evaluating = true;
    char const* result = debugger.Evaluate(expression.c_str());
    s_Evaluating = false;
    // Null means that the expression was longer than allowed; the tool then gets no answer at all.
    if (!result) return;
    CMessage reply;
    reply.WriteInt(EN_DBGMSG_EVALUATE);
    reply.WriteString(expression.c_str());
    reply.WriteString(result);
    cl_LuaDebugState::Send(reply);
  }

  static void SetVariable(cl_LuaDebugState& debugger, CMessage& request) {
    char const* name = request.ReadString();
    if (!name) return;
    // The name is copied before the next string is read from the same request.
    std::string const variable = name;
    char const* value = request.ReadString();
    if (!value) return;
    debugger.SetVariable(variable.c_str(), value);
  }

  static void Break(cl_LuaDebugState& debugger, CMessage&) { debugger.Break(); }
  static void StepOver(cl_LuaDebugState& debugger, CMessage&) { debugger.StepOver(); }
  static void StepOut(cl_LuaDebugState& debugger, CMessage&) { debugger.StepOut(); }
  static void Continue(cl_LuaDebugState& debugger, CMessage&) { debugger.Continue(); }

  static void Abort(cl_LuaDebugState& debugger, CMessage&) {
    // Stop looks at this flag after its loop, which Continue ends. It clears the flag on entry, so
    // an abort sent outside a stop does not reach the next one.
    debugger.m_Stop = true;
    debugger.Continue();
  }

  static void ObjectInfo(cl_LuaDebugState& debugger, CMessage&) {
    kernel::cl_CoreNode* node = ObjectNode(debugger.m_pBoundScript);
    CMessage reply;
    reply.WriteInt(EN_DBGMSG_OBJECT_INFO);
    // The node writes its data straight behind the type already in the reply. A result of 0 means
    // there is nothing to send, and the started reply is thrown away.
    if (node && node->ProcessCustomCommand(EN_DBGCMD_OBJECT_DATA, &reply) != 0)
      cl_LuaDebugState::Send(reply);
  }

  static constexpr st_Request ms_Table[] = {
      {EN_DBGMSG_GET_SOURCE, false, GetSource},
      {EN_DBGMSG_BREAKPOINTS, false, ListBreakpoints},
      {EN_DBGMSG_ADD_BREAKPOINT, false, AddBreakpoint},
      {EN_DBGMSG_CLEAR_BREAKPOINTS, false, ClearBreakpoints},
      {EN_DBGMSG_REMOVE_BREAKPOINT, false, RemoveBreakpoint},
      {EN_DBGMSG_RELOAD, false, Reload},
      {EN_DBGMSG_RELEASE, false, Release},
      {EN_DBGMSG_SCRIPT_INFO, false, ScriptInfo},
      {EN_DBGMSG_SCRIPT_LIST, false, ScriptList},
      {EN_DBGMSG_POSITION, true, Position},
      {EN_DBGMSG_UNBIND, true, Unbind},
      {EN_DBGMSG_EVALUATE, true, Evaluate},
      {EN_DBGMSG_SET_VARIABLE, true, SetVariable},
      {EN_DBGMSG_BREAK, true, Break},
      {EN_DBGMSG_STEP_OVER, true, StepOver},
      {EN_DBGMSG_STEP_OUT, true, StepOut},
      {EN_DBGMSG_CONTINUE, true, Continue},
      {EN_DBGMSG_ABORT, true, Abort},
      {EN_DBGMSG_OBJECT_INFO, true, ObjectInfo},
  };
};

// Other types, and bound-only ones while unbound, are ignored.
void cl_LuaDebugState::HandleMessage(CMessage& message) {
  // Reading the type moves the message on to the request's first field, where every handler
  // expects it.
  int const type = message.ReadInt();
  for (cl_DebugRequests::st_Request const& request : cl_DebugRequests::ms_Table) {
    if (request.m_Type != type) continue;
    if (!request.m_OnlyBound || m_Bound) request.m_Handle(*this, message);
    return;
  }
}

// ---------------------------------------------------------------- control

bool cl_LuaDebugState::Break() {
  // The mode is set even when no script is stopped: the next line event that may stop then does.
  // Within a stop the script is also released, so this works as a step to the very next line, into
  // called functions as well.
  m_Mode = EN_DEBUG_BREAK;
  if (!m_pHookedState) return false;
  m_Resume = true;
  return true;
}

// Both steps refer to the function of the present stop.
bool cl_LuaDebugState::BeginStep(en_DebugMode mode) {
  if (!m_pHookedState) return false;
  m_Mode = mode;
  // The name is copied because each later line event overwrites the current function.
  m_StepFunction = m_CurrentFunction;
  m_HasStepFunction = m_HasCurrentFunction;
  m_Resume = true;
  return true;
}

// Ends at the next line in a function of the same name, or, when that function returns, at the
// next line after the return. Lines of functions it calls do not match, though breakpoints in them
// still stop.
bool cl_LuaDebugState::StepOver() { return BeginStep(EN_DEBUG_STEPOVER); }

// Gives false even when it took effect; the tool expects no other answer.
bool cl_LuaDebugState::StepOut() {
  // No line event ends this mode by itself. The function's return switches the mode to break, and
  // the next line then stops, normally in the caller.
  BeginStep(EN_DEBUG_STEPOUT);
  return false;
}

bool cl_LuaDebugState::Continue() {
  if (!m_pHookedState) return false;
  // Back to run mode, in which only breakpoints stop the script.
  m_Mode = EN_DEBUG_RUN;
  m_Resume = true;
  return true;
}

// ---------------------------------------------------------------- breakpoints

int cl_LuaDebugState::FindBreakpoint(char const* file, int line, int object) const {
  for (size_t i = 0; i < m_Breakpoints.size(); ++i) {
    st_LuaBreakpoint const& breakpoint = m_Breakpoints[i];
    if (!kernel::EqualsNoCase(breakpoint.m_File, file ? file : "")) continue;
    if (breakpoint.m_Line != -1 && breakpoint.m_Line != line) continue;
    if (breakpoint.m_Object != -1 && breakpoint.m_Object != object) continue;
    return static_cast<int>(i);
  }
  return -1;
}

void cl_LuaDebugState::AddBreakpoint(char const* file, int line, int object) {
  if (FindBreakpoint(file, line, object) >= 0) return;
  m_Breakpoints.push_back(st_LuaBreakpoint{file ? file : "", line, object});
}

void cl_LuaDebugState::RemoveBreakpoint(char const* file, int line, int object) {
  // The same matching as at a stop, so the first entry covering the position goes, even one with
  // wildcards.
  int const found = FindBreakpoint(file, line, object);
  if (found >= 0) m_Breakpoints.erase(m_Breakpoints.begin() + found);
}

char const* cl_LuaDebugState::GetBreakpointFile(int index) {
  if (index < 0 || index >= GetBreakpointCount()) return nullptr;
  // The pointer belongs to the stored breakpoint and holds only until the list changes.
  return m_Breakpoints[static_cast<size_t>(index)].m_File.c_str();
}

int cl_LuaDebugState::GetBreakpointLine(int index) {
  if (index < 0 || index >= GetBreakpointCount()) return -1;
  return m_Breakpoints[static_cast<size_t>(index)].m_Line;
}

int cl_LuaDebugState::GetBreakpointObject(int index) {
  if (index < 0 || index >= GetBreakpointCount()) return -1;
  return m_Breakpoints[static_cast<size_t>(index)].m_Object;
}

// ---------------------------------------------------------------- errors

void cl_LuaDebugState::SetErrorPosition(char const* source, int line) {
  m_ErrorSource = source ? source : "";
  m_ErrorLine = line;
}

void cl_LuaDebugState::BeginCFunctionCall() {
  // Keeps the script line that makes the engine call, so that RaiseError names this line whatever
  // line events come in between.
  m_ErrorSource = m_CurrentSource;
  m_ErrorLine = m_CurrentLine;
}

void cl_LuaDebugState::ReportError(char const* text, char const* source, int line) {
  if (s_Evaluating) return;
  char head[64];
  // Together with the opening text this gives the form of Lua's own messages for a string chunk,
  // as in [string "a.lua"]:12 followed by the text.
  std::snprintf(head, sizeof(head), "\"]:%d ", line);
  std::string report = "[string \"";
  report += source ? source : "";
  report += head;
  report += text ? text : "";
  if (!m_CFunction.empty()) {
    std::string call = " at c-call " + m_CFunction;
    Cut(call, ms_MaxCFunction);
    // The report is shortened by the length of the call's name, not the other way round, so the
    // name survives a long error. With a call text of 30 bytes the report keeps at most 2018 of
    // the 2048.
    Cut(report, ms_MaxErrorText - call.size());
    report += call;
  }
  Cut(report, ms_MaxErrorText);
  SendError(report.c_str());
}

bool cl_LuaDebugState::RaiseError(char const* text) {
  ReportError(text, m_ErrorSource.c_str(), m_ErrorLine);
  return true;
}

void cl_LuaDebugState::Assert(char const* message) {
  std::string text = "ASSERT \"";
  text += message ? message : "unspecified assert";
  text += "\"";
  ReportError(text.c_str(), m_CurrentSource.c_str(), m_CurrentLine);
  // Nothing waits here, since this runs inside a call from the script: the mode makes the hook
  // stop at the next line event, where a full stop context exists.
  m_Mode = EN_DEBUG_BREAK;
}

// ---------------------------------------------------------------- script calls

void cl_LuaDebugState::BeginScriptCall(cl_LuaScript*) { m_LineCounter = 0; }

void cl_LuaDebugState::Unbind() {
  m_Bound = false;
  m_pBoundState = nullptr;
  m_pBoundScript = nullptr;
  m_ObjectPath.clear();
  // A step under way belongs to the binding, so it ends with it; otherwise its mode would stop
  // some other script.
  m_Mode = EN_DEBUG_RUN;
}

bool cl_LuaDebugState::ScriptFinished(cl_LuaScript* script) {
  if (!m_Bound) return false;
  // The same script on another state, or another script on the same state, is not the bound one;
  // both must match. A null script skips the test.
  if (script && (script->GetLuaState() != m_pBoundState || script != m_pBoundScript)) return false;
  SendType(EN_DBGMSG_FINISHED);
  Unbind();
  // Sent after the unbinding on purpose: the information is then the single ".", which shows the
  // tool that no script is bound.
  SendScriptInformation();
  return true;
}

int cl_LuaDebugState::ObjectNumber() const {
  cl_LuaScript* running = m_pManager ? m_pManager->GetRunningLuaScript() : nullptr;
  kernel::cl_CoreNode* node = ObjectNode(running);
  // Without a node the number is -1, and then only breakpoints set for all objects can match.
  return node ? node->ProcessCustomCommand(EN_DBGCMD_OBJECT_NUMBER, nullptr) : -1;
}

void cl_LuaDebugState::ScriptInformation(std::string& out) const {
  char line[ms_MaxValueText];
  if (!m_Bound) {
    // The full stop stands for "nothing bound".
    out = ".";
    return;
  }
  cl_LuaScript* running = m_pManager ? m_pManager->GetRunningLuaScript() : nullptr;
  if (!running) {
    // Addresses as bare hex of at least eight digits, never cut to 32 bits.
    std::snprintf(line, sizeof(line), "unknown script: %08" PRIXPTR,
                  reinterpret_cast<uintptr_t>(m_pBoundState));
    out = line;
    return;
  }
  // Outside a stop there is no activation: the function of the last line event stands in.
  char const* function =
      m_pActivation && m_pActivation->name ? m_pActivation->name : m_CurrentFunction.c_str();
  out = "script: ";
  out += running->GetFile().GetBuffer() ? running->GetFile().GetBuffer() : "";
  out += "\r\nfunc: ";
  out += function;
  if (cl_RootRef* object = running->GetThis()) {
    if (auto* node = DynamicCast<kernel::cl_CoreNode>(object)) {
      // The node's name is the starting text; the command gets its address and may put a better
      // description there.
      kernel::cl_String text(node->GetName(false));
      node->ProcessCustomCommand(EN_DBGCMD_CONTEXT_TEXT, &text);
      std::snprintf(line, sizeof(line), "\r\nthis : %s (%d)",
                    text.GetBuffer() ? text.GetBuffer() : "",
                    node->ProcessCustomCommand(EN_DBGCMD_OBJECT_NUMBER, nullptr));
    } else {
      std::snprintf(line, sizeof(line), "\r\nthis  : %08" PRIxPTR " (%d)",
                    reinterpret_cast<uintptr_t>(object), static_cast<int>(object->GetOID()));
    }
    out += line;
  }
  // File and function names have no bound of their own, so the whole text is cut once more at the
  // end.
  Cut(out, ms_MaxValueText);
}

// ---------------------------------------------------------------- hook

void cl_LuaDebugState::InstallHooks(lua_State* state) {
  if (!state) return;
  // A state has one hook: the manager's instruction budget rides on this one.
  lua_sethook(state, Hook, LUA_MASKCALL | LUA_MASKRET | LUA_MASKLINE | LUA_MASKCOUNT,
              cl_LuaScriptMgr::ms_BudgetStep);
  lua_atpanic(state, Panic);
}

int cl_LuaDebugState::Panic(lua_State* state) {
  if (s_Evaluating) return 0;
  // In Lua 5.1 the host program is ended once a panic function returns, so this is the last chance
  // to tell the tool what went wrong.
  if (lua_type(state, -1) == LUA_TSTRING && DebuggerOf(state)) SendError(lua_tostring(state, -1));
  return 0;
}

void cl_LuaDebugState::Hook(lua_State* state, lua_Debug* record) {
  if (s_Evaluating) return;
  // Count events serve the manager's instruction budget only. They leave before the costlier
  // lookup of names and source.
  if (record->event == LUA_HOOKCOUNT) {
    cl_LuaScriptMgr::CountHook(state, record);
    return;
  }
  if (lua_getinfo(state, "Slunf", record) == 0) return;
  lua_pop(state, 1);  // the function that "f" pushed
  cl_LuaDebugState* debugger = DebuggerOf(state);
  if (!debugger) return;
  debugger->HandleEvent(state, record);
  // Compared with the state, so that the error is raised in the very coroutine that was stopped.
  // The mark is cleared first, because lua_error does not come back.
  if (debugger->m_pAbortState == state) {
    debugger->m_pAbortState = nullptr;
    // The interpreter unwinds an error by a long jump, which runs no destructor: the abort is
    // raised here, where no C++ object of the debugger lives on the stack.
    lua_pushstring(state, "stopped");
    lua_error(state);
  }
}

void cl_LuaDebugState::HandleEvent(lua_State* state, lua_Debug* record) {
  // The name is valid only until the next event: it is set when a C function is called or returns,
  // and ReportError then adds it. At the script's next line it is gone.
  m_CFunction.clear();
  if (record->event == LUA_HOOKCALL || record->event == LUA_HOOKRET) {
    if (record->source && std::strcmp(record->source, "=[C]") == 0 && record->name) {
      m_CFunction = record->name;
    }
    // The step function returns. A C function it called returns with the same current
    // function (C code has no line events), so only a Lua function's return counts: otherwise
    // every engine call would turn a step out into a single step.
    bool const luaReturn = record->what == nullptr || std::strcmp(record->what, "C") != 0;
    if (record->name && record->event == LUA_HOOKRET && luaReturn &&
        (m_Mode == EN_DEBUG_STEPOVER || m_Mode == EN_DEBUG_STEPOUT) && m_HasCurrentFunction &&
        m_HasStepFunction && m_CurrentFunction == m_StepFunction) {
      // The return itself is no place to stop, as it has no line event. Break mode stops at the
      // next line reached, as a rule in the caller.
      m_Mode = EN_DEBUG_BREAK;
    }
    m_pHookedState = nullptr;
    return;
  }
  cl_LuaScript* running = m_pManager ? m_pManager->GetRunningLuaScript() : nullptr;
  std::string source;
  if (record->source && *record->source) {
    // The chunks that tolua runs for its own use are no scripts; their lines are neither counted
    // nor shown.
    if (std::strncmp(record->source, "tolua:", 6) == 0) return;
    // Lua marks a chunk loaded from a file with a leading '@', which is no part of the name.
    source = record->source[0] == '@' ? record->source + 1 : record->source;
  } else {
    if (!running) return;
    source = running->GetFile().GetBuffer() ? running->GetFile().GetBuffer() : "";
  }
  for (char& c : source) {
    // Breakpoints are compared by the text of the file name, so separators must have one form.
    if (c == '\\') c = '/';
  }
  // The position is stored before the tests below, so error reports name the right line even in
  // scripts that the debugger is not bound to.
  m_CurrentSource = source;
  m_HasCurrentFunction = record->name != nullptr;
  m_CurrentFunction = record->name ? record->name : "";
  m_CurrentLine = record->currentline;
  // BeginScriptCall sets the counter back to 0, so the limit holds for one call and not for the
  // script's whole life.
  ++m_LineCounter;
  if (m_LineCounter > ms_LoopGuardLines) {
    ReportError("possible endlos loop (200000 script lines processed in one call)",
                m_CurrentSource.c_str(), m_CurrentLine);
    m_Mode = EN_DEBUG_BREAK;
    // Without the binding the test below cannot turn this script away, so the loop is stopped even
    // if another script was being debugged. The counter starts again, and a loop that goes on is
    // reported once more after as many lines.
    m_Bound = false;
    m_LineCounter = 0;
  }
  // While one script is bound, breakpoints and steps do not stop any other, so the tool follows a
  // single thread of control.
  if (m_Bound && (state != m_pBoundState || running != m_pBoundScript)) return;
  // Lines for which Lua knows no function name, as in a file's main chunk, never stop.
  if (!record->name) return;
  // The record is valid only during this hook call. It is kept for the watches, which read locals
  // through it, and cleared again below.
  m_pActivation = record;
  m_pHookedState = state;
  bool stop = false;
  if (m_Mode == EN_DEBUG_BREAK) {
    stop = true;
  } else if (m_Mode == EN_DEBUG_STEPOVER && m_HasCurrentFunction == m_HasStepFunction &&
             (!m_HasStepFunction || m_CurrentFunction == m_StepFunction)) {
    stop = true;
  } else if (FindBreakpoint(m_CurrentSource.c_str(), m_CurrentLine, ObjectNumber()) >= 0) {
    stop = true;
  }
  if (stop) Stop();
  m_pActivation = nullptr;
  m_pHookedState = nullptr;
}

void cl_LuaDebugState::Stop() {
  // Without a tool nobody could end the stop, so the script runs on.
  if (!m_Connected) return;
  // A request handled between stops may have left these set; the loop would then end at once or
  // the script be aborted.
  m_Resume = false;
  m_Stop = false;
  cl_LuaScript* running = m_pManager ? m_pManager->GetRunningLuaScript() : nullptr;
  // A first stop, or one in another script, binds the debugger anew and tells the tool before any
  // position is sent. Later stops of the same script skip this and keep the object path.
  if (!m_Bound || m_pHookedState != m_pBoundState || running != m_pBoundScript) {
    m_pBoundState = m_pHookedState;
    m_Bound = true;
    m_pBoundScript = running;
    SendType(EN_DBGMSG_BOUND);
    if (!running) return;
    m_ObjectPath.clear();
    if (kernel::cl_CoreNode* node = ObjectNode(running)) {
      kernel::cl_String path;
      if (node->GetPath(path) && path.GetBuffer()) m_ObjectPath = path.GetBuffer();
    }
  }
  services::i_AIDNetwork* network = Network();
  if (!network || !network->IsConnected()) return;
  if (m_pActivation) SendScriptInformation();
  SendStopPosition(EN_DBGMSG_STOPPED, false);
  // Copies for the loop below, which puts them back after each request.
  lua_State* hooked = m_pHookedState;
  lua_Debug* activation = m_pActivation;
  // Ends when the tool lets the script go on or goes away (the network reports that as
  // EN_CHANNEL_TOOL_LEFT, and a dropped connection also clears IsConnected), so a lost tool never
  // freezes the game.
  while (!m_Resume && m_Connected && network->IsConnected()) {
    // The network calls ChannelHandler, which only queues data; ProcessMessages then carries out
    // one request. So the tool's requests take effect here, on the script's own stack.
    network->ServeMessages();
    ProcessMessages();
    // A request may have run a watch that used the state; the stop's context stays.
    m_pHookedState = hooked;
    m_pActivation = activation;
    // Tested again before the sleep, so a released script does not wait out another poll.
    if (m_Resume || !m_Connected) break;
    kernel::cl_Thread::Sleep(ms_StopPollMs);
  }
  SendType(EN_DBGMSG_GOING_ON);
  network->ServeMessages();
  if (m_Stop) {
    m_Stop = false;
    // Cleared before the mark is set, so no request finds the context of a call that is about to
    // be unwound.
    m_pActivation = nullptr;
    m_pHookedState = nullptr;
    m_pAbortState = hooked;  // raised by the hook once this frame and its callers are gone
  }
}

// ---------------------------------------------------------------- watches and globals

void cl_LuaDebugState::ValueText(std::string& out) {
  // Takes the value on top of the stack and pops it on every path below, so callers push exactly
  // one value and need not clean up. With no state nothing is popped.
  lua_State* state = m_pHookedState;
  if (!state) {
    out = "(no context)";
    return;
  }
  // The type is read before the text, because lua_tolstring turns a number on the stack into a
  // string. The number 5 thus still reads "5 <number>".
  int const type = lua_type(state, -1);
  std::string description;
  switch (type) {
    case LUA_TSTRING:
    case LUA_TNUMBER: {
      size_t length = 0;
      char const* text = lua_tolstring(state, -1, &length);
      description.assign(text ? text : "", text ? length : 0);
      break;
    }
    case LUA_TBOOLEAN:
      description = lua_toboolean(state, -1) ? "true" : "false";
      break;
    case LUA_TUSERDATA:
      if (lua_getmetatable(state, -1)) {
        // Stays when the metatable leads to no known class or the object is not of that class.
        description = "(null)";
        lua_rawget(state, LUA_REGISTRYINDEX);  // tolua files the type name under its metatable
        char const* typeName = lua_tostring(state, -1);
        // Copied before the pop, since Lua may collect a string that is no longer on the stack.
        // After the pop the user value is on top again, as the next steps expect.
        std::string const className = typeName ? typeName : "";
        lua_pop(state, 1);
        st_ObjectCreateStruct* created =
            className.empty() ? nullptr : cl_ClassRegistrar::FindCreateStruct(className.c_str());
        // Described only when it really is an object of the class its type name says.
        cl_Root* root =
            created ? cl_Root::DynamicCast(
                          static_cast<cl_Root*>(tolua_tousertype(state, -1, nullptr)), created)
                    : nullptr;
        char line[ms_MaxValueText];
        if (auto* node = DynamicCast<kernel::cl_CoreNode>(root)) {
          kernel::cl_String path;
          node->GetPath(path);
          std::snprintf(line, sizeof(line), "%s (%d) %s (%s)", created->m_ClassName,
                        static_cast<int>(node->GetOID()),
                        node->GetName(false) ? node->GetName(false) : "",
                        path.GetBuffer() ? path.GetBuffer() : "");
          description = line;
        } else if (root) {
          std::snprintf(line, sizeof(line), "%s (%d)", created->m_ClassName,
                        static_cast<int>(root->GetOID()));
          description = line;
        }
      }
      break;
    default:
      break;
  }
  lua_pop(state, 1);
  // The 32 bytes are room for the type's name, the longest addition being " <LightUserData>" with
  // 16, so the cut never removes the type.
  Cut(description, ms_MaxValueText - 32);
  out = description + " <" + LuaTypeName(type) + ">";
}

char const* cl_LuaDebugState::Evaluate(char const* expression) {
  // Shared by all calls: the returned text holds only until the next watch.
  static std::string result;
  if (!expression || std::strlen(expression) > ms_MaxExpression) return nullptr;
  lua_State* state = m_pHookedState;
  lua_Debug* activation = m_pActivation;
  if (state && activation) {
    for (int index = 1;; ++index) {
      char const* name = lua_getlocal(state, activation, index);
      if (!name) break;
      // A plain local is answered directly. This also shows tables and user values, which cannot
      // be written as text into the chunk built below. ValueText pops the value, so the stack is
      // as before.
      if (std::strcmp(name, expression) == 0) {
        ValueText(result);
        return result.c_str();
      }
      lua_pop(state, 1);
    }
  }
  if (!state) {
    result = "(no context)";
    return result.c_str();
  }
  // Other expressions run as the body of a global function that starts with copies of the locals
  // as literals. With a local n of 3, the watch n + 1 becomes "local n = 3", then "return n + 1",
  // and shows "4 <number>". Since they are copies, an assignment in a watch does not change the
  // script's locals.
  std::string chunk = "function WatchFunction()\r\n";
  for (int index = 1; activation; ++index) {
    char const* name = lua_getlocal(state, activation, index);
    if (!name) break;
    std::string literal;
    int const type = lua_type(state, -1);
    if (type == LUA_TBOOLEAN) {
      literal = lua_toboolean(state, -1) ? "true" : "false";
    } else if (type == LUA_TNUMBER || (type == LUA_TSTRING && lua_isnumber(state, -1))) {
      // Lua's own text of the number, converted on a copy so the local stays a string.
      lua_pushnumber(state, lua_tonumber(state, -1));
      literal = lua_tostring(state, -1);
      lua_pop(state, 1);
    } else if (type == LUA_TSTRING) {
      size_t length = 0;
      char const* text = lua_tolstring(state, -1, &length);
      // Quoted so that the value can never turn into code.
      QuoteLuaString(text, length, literal);
    }
    lua_pop(state, 1);
    // Lua gives its own temporaries names that begin with a bracket, which are no valid
    // identifiers. Nil, tables, functions and user values have no literal here and are left out.
    if (name[0] == '(' || literal.empty()) continue;
    // The 32 bytes allow for the words around the literal. Locals after this point are missing
    // from the watch, while the expression itself is always added.
    if (chunk.size() + literal.size() + 32 > ms_MaxWatchChunk) break;
    chunk += "local ";
    chunk += name;
    chunk += " = ";
    chunk += literal;
    chunk += "\r\n";
  }
  chunk += "return ";
  chunk += expression;
  chunk += "\r\nend";
  // Everything pushed from here on is dropped by the last lua_settop, so the stopped script finds
  // its stack unchanged.
  int const top = lua_gettop(state);
  // Running the chunk only defines WatchFunction; the expression is evaluated by the protected
  // call below. On a syntax error the message stays on the stack and is shown like a value.
  if (luaL_dostring(state, chunk.c_str()) != 0) {
    if (!lua_isstring(state, -1)) {
      lua_pop(state, 1);
      lua_pushstring(state, "<compile error>");
    }
  } else {
    lua_settop(state, top);
    lua_getglobal(state, "WatchFunction");
    // One result is asked for, so an expression with several values shows the first and one
    // without any shows nil. An error's text takes the result's place.
    if (lua_pcall(state, 0, 1, 0) != 0 && !lua_isstring(state, -1)) {
      lua_pop(state, 1);
      lua_pushstring(state, "<unknown error>");
    }
  }
  ValueText(result);
  lua_settop(state, top);
  return result.c_str();
}

bool cl_LuaDebugState::SetVariable(char const* name, char const* value) {
  if (!m_pHookedState || !name) return false;
  double const number = std::atof(value ? value : "");
  // A value that begins with a number is stored as that number, as "2.5" for 2.5. Text that atof
  // reads as zero, such as "abc", is stored as a string.
  if (number == 0) {
    lua_pushstring(m_pHookedState, value ? value : "");
  } else {
    lua_pushnumber(m_pHookedState, number);
  }
  // Sets a global of the stopped state; a local of the same name keeps its value.
  lua_setglobal(m_pHookedState, name);
  return true;
}

}  // namespace yarvo::shellkit
