// Listeners of windows: a window-event listener hears about the window itself (opened, closed,
// enabled, focus, moved), an action-event listener about the input aimed at it. A window holds
// one of each given by code and one of each made from its event script; the window tells every
// listener it takes which window it serves.
#pragma once

#include "kernel/Root.h"

namespace yarvo::playcore {

class cl_Window;
class i_2DObject;

class i_EventListener : public cl_Root {
  YARVO_DECLARE_INTERFACE()

 public:
  ~i_EventListener() override { m_pWindow = nullptr; }
  char const* NameOfClass() const override { return "i_EventListener"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  void SetWindow(cl_Window* window) { m_pWindow = window; }
  cl_Window* GetWindow() const { return m_pWindow; }

 protected:
  cl_Window* m_pWindow = nullptr;  // not owned
};

class i_WinEventListener : public i_EventListener {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "i_WinEventListener"; }
  char const* NameOfBaseClass() const override { return "i_EventListener"; }

  virtual void WM_Create() {}
  virtual void WM_Destroy() {}
  virtual void WM_Close() {}
  virtual void WM_Open() {}
  virtual void WM_Enable() {}
  virtual void WM_Disable() {}
  virtual void WM_GotFocus() {}
  virtual void WM_LostFocus() {}
  virtual void WM_Move(int, int) {}
};

// Each bool operation answers whether it handled the event; x and y are screen pixels, device
// and input the codes of the input layer.
class i_ActionEventListener : public i_EventListener {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "i_ActionEventListener"; }
  char const* NameOfBaseClass() const override { return "i_EventListener"; }

  virtual bool WM_KeyDown(int) { return false; }
  virtual bool WM_KeyUp(int) { return false; }
  virtual bool WM_ButtonPressed(int, int, int, int) { return false; }
  virtual bool WM_Doubleklick(int, int, int, int) { return false; }
  virtual bool WM_ButtonReleased(int, int, int, int) { return false; }
  virtual bool WM_MouseWheelUp(int, int, int, int) { return false; }
  virtual bool WM_MouseWheelDown(int, int, int, int) { return false; }
  virtual void WM_CursorMoveIn(int, int) {}
  virtual void WM_CursorMoveOut(int, int) {}
};

// A container's own action listener: hands button and wheel events to the child window under
// the cursor. The user listener is kept for derived listeners (combo box, slider).
class cl_WinContainerListener : public i_ActionEventListener {
  YARVO_DECLARE_CLASS()

 public:
  cl_WinContainerListener() = default;
  cl_WinContainerListener(cl_WinContainerListener const&) = delete;
  cl_WinContainerListener& operator=(cl_WinContainerListener const&) = delete;
  ~cl_WinContainerListener() override;
  char const* NameOfClass() const override { return "cl_WinContainerListener"; }
  char const* NameOfBaseClass() const override { return "i_ActionEventListener"; }

  bool WM_ButtonPressed(int x, int y, int device, int input) override;
  bool WM_Doubleklick(int x, int y, int device, int input) override;
  bool WM_ButtonReleased(int x, int y, int device, int input) override;
  bool WM_MouseWheelUp(int x, int y, int device, int input) override;
  bool WM_MouseWheelDown(int x, int y, int device, int input) override;

  // An owned user listener is deleted when replaced and with this listener.
  void SetUserListener(i_ActionEventListener* listener, bool owns);
  i_ActionEventListener* GetUserListener() const { return m_pUser; }
  // The child window of the listener's container at the point; null when there is none.
  cl_Window* GetAffectedSubwindow(int x, int y);
  i_2DObject* GetAffectedSubobject(int x, int y);

 private:
  i_ActionEventListener* m_pUser = nullptr;  // owned when m_bOwnsUser
  bool m_bOwnsUser = false;
};

// A button face's own action listener: presses, double clicks, releases and cursor moves become
// requests of the face's state machine. Every answer is false: the event stays unhandled for the
// caller. Nothing happens for a window that is no cl_WinSimpleButton.
class cl_ButtonListener : public i_ActionEventListener {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_ButtonListener"; }
  char const* NameOfBaseClass() const override { return "i_ActionEventListener"; }

  bool WM_ButtonPressed(int x, int y, int device, int input) override;
  bool WM_Doubleklick(int x, int y, int device, int input) override;
  bool WM_ButtonReleased(int x, int y, int device, int input) override;
  void WM_CursorMoveIn(int x, int y) override;
  void WM_CursorMoveOut(int x, int y) override;
};

// A radio group's listener: a press goes to the child under the cursor and counts as handled
// whenever the window is a radio group.
class cl_RadioButtonListener : public i_ActionEventListener {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_RadioButtonListener"; }
  char const* NameOfBaseClass() const override { return "i_ActionEventListener"; }

  bool WM_ButtonPressed(int x, int y, int device, int input) override;
};

}  // namespace yarvo::playcore
