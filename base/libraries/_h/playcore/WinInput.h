// The GUI's share of device input: finds the window under the cursor, gives the keyboard focus,
// drags and resizes windows, follows which window the cursor is over, recognises double clicks,
// and tells the windows' listeners, a global listener and the game module "Hud" (as a
// cl_GUIInputEvent). The window manager owns exactly one and forwards the input module's events.
#pragma once

#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "playcore/GameEvent.h"
#include "playcore/WinCoordinates.h"

namespace yarvo::playcore {

class cl_Window;
class i_ActionEventListener;

// What the HUD gets: the input event and the window concerned.
class cl_GUIInputEvent : public cl_InputEvent {
  YARVO_DECLARE_CLASS()

 public:
  cl_GUIInputEvent() = default;
  cl_GUIInputEvent(cl_Root* sender, cl_InputEvent* event) : cl_InputEvent(sender, event) {}
  char const* NameOfClass() const override { return "cl_GUIInputEvent"; }
  char const* NameOfBaseClass() const override { return "cl_InputEvent"; }

  // A button's inner face stands for its button (the face's parent window).
  void SetWindow(cl_Window* window);

  kernel::cl_String m_sWindowName;
  cl_SmartPointer<cl_Window> m_spWindow;
  kernel::cl_String m_sEventName;  // "MoveIn", "MoveOut", "MouseWheelUp", "MouseWheelDown" or empty
  bool m_bDoubleClick = false;
};

class cl_WinInput : public cl_Root {
  YARVO_DECLARE_CLASS()

 public:
  cl_WinInput();
  cl_WinInput(cl_WinInput const&) = delete;
  cl_WinInput& operator=(cl_WinInput const&) = delete;
  ~cl_WinInput() override;
  char const* NameOfClass() const override { return "cl_WinInput"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // Each answers whether some listener or the HUD handled the event; false for null.
  bool ButtonPressed(cl_InputEvent* event);
  bool ButtonReleased(cl_InputEvent* event);
  bool Movement(cl_InputEvent* event);

  void SetGlobalActionEventListener(i_ActionEventListener* listener, bool owns);
  // Takes effect with the next event.
  void SetEventHandlingMode(bool windowEvents, bool globalEvents);
  // Kept in whole milliseconds. Held keys are remembered but never repeated.
  void SetDeviceRepeateTime(float delay, float interval);
  void ReStateCurrentWindow(cl_Window* window);
  void ReStateDoubleklickListener(cl_Window* window);
  void FlushRepeatKeys();
  void Flush();
  // To the game module "Hud"; true when it consumed the event.
  bool ProcessGUIInputEvent(cl_GUIInputEvent* event);

  cl_Window* GetCurrentWindow() const { return m_pCurrent; }
  bool IsDragging() const { return m_Dragging; }
  bool IsResizing() const { return m_Resizing; }

 private:
  void ChangeTriggerSettings();
  // The event's position: the locked mouse, the event's own, or the input library's.
  void Position(cl_InputEvent& event, int& x, int& y);
  // The HUD's copy of a press or release, with the event's position filled in.
  cl_SmartPointer<cl_GUIInputEvent> MakeGuiEvent(cl_InputEvent& event, int& x, int& y);
  // A named event ("MoveIn", "MoveOut", the wheel) about the window, to the HUD.
  bool NotifyHud(cl_InputEvent& event, cl_Window* window, char const* name);
  bool NotifyButtonPressed(cl_Window& target, cl_Window* hit, int x, int y, int device, int input,
                           cl_GUIInputEvent& event);

  bool m_Shift = false;
  bool m_Dragging = false;
  bool m_Resizing = false;
  bool m_LeftHeld = false;
  cl_Window* m_pCurrent = nullptr;  // not counted; cleared when its window is unregistered
  cl_WinCoordinates m_Grab;
  i_ActionEventListener* m_pGlobal = nullptr;  // owned when m_bOwnsGlobal
  bool m_bOwnsGlobal = false;
  float m_DoubleClickInterval = 0.5f;
  float m_LastPressTime = 0.0f;
  cl_Window* m_pLastPressWindow = nullptr;
  int m_LastPressDevice = 0;
  int m_LastPressInput = 0;
  bool m_DoubleClicked = false;
  int m_RepeatDevice = 0;
  int m_RepeatInput = 0;
  int m_RepeatDelay = 0;     // milliseconds
  int m_RepeatInterval = 0;  // milliseconds
  bool m_WindowEvents = true, m_GlobalEvents = true;
  bool m_PendingWindowEvents = true, m_PendingGlobalEvents = true;
  bool m_WindowEventsChanged = false, m_GlobalEventsChanged = false;
  int m_CursorX = 0, m_CursorY = 0;
};

}  // namespace yarvo::playcore
