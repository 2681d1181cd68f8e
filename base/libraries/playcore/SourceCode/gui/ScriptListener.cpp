// Script listeners: window and action events become calls of the script's handler functions.
#include "playcore/ScriptListener.h"

#include <string>

#include "kernel/Core.h"
#include "kernel/CoreNode.h"
#include "playcore/Window.h"
#include "services/Log.h"
#include "shellkit/LuaScriptMgr.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_WinScriptListener, i_WinEventListener, 0)
YARVO_IMPLEMENT_CLASS(cl_ActionScriptListener, i_ActionEventListener, 0)

namespace {

// Window events, in the order of the handler flags.
constexpr char const* kWinHandlers[] = {"OnClose",     "OnCreate", "OnDestroy",
                                        "OnDisable",   "OnEnable", "OnGotFocus",
                                        "OnLostFocus", "OnMove",   "OnOpen"};
// These values index kWinHandlers, so the two orders must change together.
enum { kClose, kCreate, kDestroy, kDisable, kEnable, kGotFocus, kLostFocus, kMove, kOpen };

// Action events; the double click is looked up and started under one name.
constexpr char const* kActionHandlers[] = {"OnButtonPressed", "OnButtonReleased", "OnDoubleclick",
                                           "OnCursorMoveIn",  "OnCursorMoveOut",  "OnKeyDown",
                                           "OnKeyUp"};

}  // namespace

// Looks nothing up yet; Bind does that. The table of names is used again by Lookup and Call, so it
// must outlive the handlers.
cl_ScriptHandlers::cl_ScriptHandlers(char const* const* names, int count)
    : m_Names(names), m_Count(count) {}

cl_ScriptHandlers::~cl_ScriptHandlers() = default;

// Ties the handlers to a script and an optional event name, which becomes a suffix: the event name
// Shop turns OnOpen into OnOpen_Shop. Without the script manager a warning is logged, Lookup marks
// the handlers absent and Call returns false.
void cl_ScriptHandlers::Bind(kernel::cl_String const& script, kernel::cl_String const& eventName) {
  m_Script = script;
  m_Suffix = eventName.IsEmpty() ? kernel::cl_String() : kernel::cl_String("_") + eventName;
  auto* scripts = ::yarvo::DynamicCast<shellkit::cl_LuaScriptMgr>(
      kernel::cl_Core::GetInstance()->FindNode("\\ScriptMgr"));
  if (!scripts)
    services::cl_LogSystem::GetInstance()->LogWarning(
        "@GUI #W script listener without \\ScriptMgr: the handlers of %s stay silent",
        script.GetBuffer());
  // Set before Lookup, which asks the manager for the functions.
  m_spScripts = scripts;
  Lookup();
}

// True means that the new script name was stored and the handlers were looked up again.
bool cl_ScriptHandlers::SetScript(kernel::cl_String const& script) {
  if (m_Script.CompareNoCase(script)) return false;
  m_Script = script;
  Lookup();
  return true;
}

// The suffix is part of the function names, so what was found under the old one no longer holds
// and has to be looked up again.
void cl_ScriptHandlers::SetEventName(kernel::cl_String const& eventName) {
  m_Suffix = eventName.IsEmpty() ? kernel::cl_String() : kernel::cl_String("_") + eventName;
  Lookup();
}

// Records which handlers the script has, so that an event without one costs no search by name. A
// function that appears in the script afterwards goes unnoticed until the next Bind, SetScript or
// SetEventName.
void cl_ScriptHandlers::Lookup() {
  for (int i = 0; i < m_Count; ++i) {
    std::string const name = std::string(m_Names[i]) + m_Suffix.GetBuffer();
    m_Present[i] =
        m_spScripts && !m_Script.IsEmpty() && m_spScripts->FunctionExists(m_Script, name.c_str());
  }
}

// Returns whether a handler was started, not what the script answered. argCount must be 4 at most:
// the array below holds four values, while the format would name more.
bool cl_ScriptHandlers::Call(int handler, cl_Window* window, int const* args, int argCount) {
  if (!Has(handler) || !m_spScripts) return false;
  // Must be built exactly as in Lookup, or the recorded presence would belong to another function.
  std::string const name = std::string(m_Names[handler]) + m_Suffix.GetBuffer();
  std::string format;
  for (int i = 0; i < argCount; ++i) format += "%i";
  if (m_pParam) format += "%o";
  // StartScript is passed four numbers whatever the event, so those not supplied are 0. A cursor
  // move to (12, 34) without a parameter object sends the format %i%i with 12, 34, 0, 0.
  int a[4] = {};
  for (int i = 0; i < argCount && i < 4; ++i) a[i] = args[i];
  // The format names what the script receives; unused trailing arguments are never read.
  m_spScripts->StartScript(m_Script, name.c_str(), window,
                           shellkit::i_Script::EN_SCHEDULE_UNSCHEDULED,
                           format.empty() ? static_cast<char const*>(nullptr) : format.c_str(),
                           a[0], a[1], a[2], a[3], static_cast<cl_RootRef*>(m_pParam));
  return true;
}

// ---- window events ----

cl_WinScriptListener::cl_WinScriptListener() : m_Handlers(kWinHandlers, 9) {}

cl_WinScriptListener::cl_WinScriptListener(kernel::cl_String const& script,
                                           kernel::cl_String const& eventName)
    : m_Handlers(kWinHandlers, 9) {
  m_Handlers.Bind(script, eventName);
}

// The window events carry no arguments: with a count of 0 the null array is not read. They return
// nothing, so the result of Call is dropped.
void cl_WinScriptListener::WM_Create() { m_Handlers.Call(kCreate, m_pWindow, nullptr, 0); }
void cl_WinScriptListener::WM_Destroy() { m_Handlers.Call(kDestroy, m_pWindow, nullptr, 0); }
void cl_WinScriptListener::WM_Close() { m_Handlers.Call(kClose, m_pWindow, nullptr, 0); }
void cl_WinScriptListener::WM_Open() { m_Handlers.Call(kOpen, m_pWindow, nullptr, 0); }
void cl_WinScriptListener::WM_Enable() { m_Handlers.Call(kEnable, m_pWindow, nullptr, 0); }
void cl_WinScriptListener::WM_Disable() { m_Handlers.Call(kDisable, m_pWindow, nullptr, 0); }
void cl_WinScriptListener::WM_GotFocus() { m_Handlers.Call(kGotFocus, m_pWindow, nullptr, 0); }
void cl_WinScriptListener::WM_LostFocus() { m_Handlers.Call(kLostFocus, m_pWindow, nullptr, 0); }
// The position is not passed to the script.
void cl_WinScriptListener::WM_Move(int, int) { m_Handlers.Call(kMove, m_pWindow, nullptr, 0); }

// ---- action events ----

cl_ActionScriptListener::cl_ActionScriptListener() : m_Handlers(kActionHandlers, 7) {}

cl_ActionScriptListener::cl_ActionScriptListener(kernel::cl_String const& script,
                                                 kernel::cl_String const& eventName)
    : m_Handlers(kActionHandlers, 7) {
  m_Handlers.Bind(script, eventName);
}

// EN_KEYDOWN and the other EN_ values used below index kActionHandlers and must follow its order.
// The result tells the caller whether a handler was started for the key.
bool cl_ActionScriptListener::WM_KeyDown(int key) {
  return m_Handlers.Call(EN_KEYDOWN, m_pWindow, &key, 1);
}

bool cl_ActionScriptListener::WM_KeyUp(int key) {
  return m_Handlers.Call(EN_KEYUP, m_pWindow, &key, 1);
}

// The script receives the arguments in the order of this array, so changing it changes what
// existing handlers see.
bool cl_ActionScriptListener::WM_ButtonPressed(int x, int y, int device, int input) {
  int const args[] = {x, y, device, input};
  return m_Handlers.Call(EN_PRESSED, m_pWindow, args, 4);
}

bool cl_ActionScriptListener::WM_Doubleklick(int x, int y, int device, int input) {
  int const args[] = {x, y, device, input};
  return m_Handlers.Call(EN_DOUBLECLICK, m_pWindow, args, 4);
}

bool cl_ActionScriptListener::WM_ButtonReleased(int x, int y, int device, int input) {
  int const args[] = {x, y, device, input};
  return m_Handlers.Call(EN_RELEASED, m_pWindow, args, 4);
}

// Unlike the buttons, the cursor events pass just the position and report nothing back, even when
// no handler exists.
void cl_ActionScriptListener::WM_CursorMoveIn(int x, int y) {
  int const args[] = {x, y};
  m_Handlers.Call(EN_MOVEIN, m_pWindow, args, 2);
}

void cl_ActionScriptListener::WM_CursorMoveOut(int x, int y) {
  int const args[] = {x, y};
  m_Handlers.Call(EN_MOVEOUT, m_pWindow, args, 2);
}

}  // namespace yarvo::playcore
