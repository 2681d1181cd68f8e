// Listeners that turn a window's events into calls of Lua functions of one script: the handler
// name followed by "_" and the event name ("OnButtonReleased_Ok"). Handlers are looked up when
// the script or the event name is set; a missing one leaves the event unhandled. The script
// manager is the core node "\ScriptMgr"; without it the listener logs once and stays inert.
#pragma once

#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "playcore/EventListener.h"

namespace yarvo::shellkit {
class cl_LuaScriptMgr;
}
namespace yarvo::kernel {
class cl_CoreNode;
}

namespace yarvo::playcore {

// What both script listeners share: the script, the event suffix, the handler flags.
class cl_ScriptHandlers {
 public:
  cl_ScriptHandlers(char const* const* names, int count);
  ~cl_ScriptHandlers();
  cl_ScriptHandlers(cl_ScriptHandlers const&) = delete;
  cl_ScriptHandlers& operator=(cl_ScriptHandlers const&) = delete;

  void Bind(kernel::cl_String const& script, kernel::cl_String const& eventName);
  // False when the name equals the present one ignoring case.
  bool SetScript(kernel::cl_String const& script);
  void SetEventName(kernel::cl_String const& eventName);
  kernel::cl_String const& GetScript() const { return m_Script; }
  kernel::cl_String const& GetEventName() const { return m_Suffix; }
  void SetParam(kernel::cl_CoreNode* param) { m_pParam = param; }
  bool Has(int handler) const { return handler >= 0 && handler < m_Count && m_Present[handler]; }
  // Starts the handler with the integer arguments (and the parameter when set); false when the
  // script has no such handler.
  bool Call(int handler, cl_Window* window, int const* args, int argCount);

 private:
  void Lookup();

  char const* const* m_Names;
  int m_Count;
  bool m_Present[9] = {};
  kernel::cl_String m_Script;
  kernel::cl_String m_Suffix;
  cl_SmartPointer<shellkit::cl_LuaScriptMgr> m_spScripts;
  kernel::cl_CoreNode* m_pParam = nullptr;  // not owned
};

class cl_WinScriptListener : public i_WinEventListener {
  YARVO_DECLARE_CLASS()

 public:
  cl_WinScriptListener();
  cl_WinScriptListener(kernel::cl_String const& script, kernel::cl_String const& eventName);
  char const* NameOfClass() const override { return "cl_WinScriptListener"; }
  char const* NameOfBaseClass() const override { return "i_WinEventListener"; }

  void WM_Create() override;
  void WM_Destroy() override;
  void WM_Close() override;
  void WM_Open() override;
  void WM_Enable() override;
  void WM_Disable() override;
  void WM_GotFocus() override;
  void WM_LostFocus() override;
  void WM_Move(int x, int y) override;

  void SetScript(kernel::cl_String const& script) { m_Handlers.SetScript(script); }
  void SetEventName(kernel::cl_String const& eventName) { m_Handlers.SetEventName(eventName); }
  void SetScriptParam(kernel::cl_CoreNode* param) { m_Handlers.SetParam(param); }
  kernel::cl_String const& GetScript() const { return m_Handlers.GetScript(); }
  kernel::cl_String const& GetEventName() const { return m_Handlers.GetEventName(); }
  bool HasHandler(int index) const { return m_Handlers.Has(index); }

 private:
  cl_ScriptHandlers m_Handlers;
};

class cl_ActionScriptListener : public i_ActionEventListener {
  YARVO_DECLARE_CLASS()

 public:
  // Handler indices, in look-up order.
  enum en_Handler {
    EN_PRESSED = 0,
    EN_RELEASED = 1,
    EN_DOUBLECLICK = 2,
    EN_MOVEIN = 3,
    EN_MOVEOUT = 4,
    EN_KEYDOWN = 5,
    EN_KEYUP = 6,
  };

  cl_ActionScriptListener();
  cl_ActionScriptListener(kernel::cl_String const& script, kernel::cl_String const& eventName);
  char const* NameOfClass() const override { return "cl_ActionScriptListener"; }
  char const* NameOfBaseClass() const override { return "i_ActionEventListener"; }

  bool WM_KeyDown(int key) override;
  bool WM_KeyUp(int key) override;
  bool WM_ButtonPressed(int x, int y, int device, int input) override;
  bool WM_Doubleklick(int x, int y, int device, int input) override;
  bool WM_ButtonReleased(int x, int y, int device, int input) override;
  void WM_CursorMoveIn(int x, int y) override;
  void WM_CursorMoveOut(int x, int y) override;

  void SetScript(kernel::cl_String const& script) { m_Handlers.SetScript(script); }
  void SetEventName(kernel::cl_String const& eventName) { m_Handlers.SetEventName(eventName); }
  void SetScriptParam(kernel::cl_CoreNode* param) { m_Handlers.SetParam(param); }
  kernel::cl_String const& GetScript() const { return m_Handlers.GetScript(); }
  kernel::cl_String const& GetEventName() const { return m_Handlers.GetEventName(); }
  bool HasHandler(en_Handler handler) const { return m_Handlers.Has(handler); }

 private:
  cl_ScriptHandlers m_Handlers;
};

}  // namespace yarvo::playcore
