// Keyboard, mouse and gamepads as devices with inputs (keys, buttons, axes). The input library
// writes raw state into the inputs and lets the device notify: every change becomes a
// button-pressed, button-released or movement report, delivered at once to the device's global
// event and the input's events, or queued in the device manager when the device buffers. The
// device manager owns the devices.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/CoreNode.h"
#include "kernel/RootRef.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "kernel/Timer.h"

namespace yarvo::kernel {
class i_SimpleSyncObject;
}

namespace yarvo::shellkit {

class cl_Device;
// The header uses events, effects, the lock and the input library through pointers and references
// only, so these declarations are enough. Code that deletes one of them, or calls into it, needs
// the full type.
class cl_DeviceInputEvent;
class cl_FFEffect;
class cl_InputLibrary;

// All codes share one number space. The key codes end at 237 and the other classes start at 1001,
// so a key can't be mistaken for an axis or a button. The codes are not unique among keys, though:
// APPS and OEM6 are both 221, so they cannot both be cases of one switch, and a table from value
// to name can hold only one of them.
class cl_DeviceConstants : public cl_Root {
 public:
  char const* NameOfClass() const override { return "cl_DeviceConstants"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // Codes for the cooperation, access, notify and thread choices. They are consecutive numbers,
  // not flags, so each setting takes one code and codes must not be combined with a bitwise or.
  static constexpr int INIT_BACKGROUND = 1001, INIT_FOREGROUND = 1002, INIT_EXCLUSIVE = 1003,
                       INIT_NONEXCLUSIVE = 1004, INIT_NOWINKEY = 1005, INIT_NOTIFYMODE_POLL = 1006,
                       INIT_NOTIFYMODE_EVENT = 1007, INIT_THREADMODE_SINGLE = 1008,
                       INIT_THREADMODE_MULTIPLE = 1009;
  static constexpr int DEVICEKEYBOARD = 2000, DEVICEMOUSE = 2100, DEVICEGAMEPAD = 2200;
  // The three general classes an input can have. They stand beside the specific class in
  // st_InputClass: an X axis, for instance, pairs 2004 with 2003.
  static constexpr int DEVICEINPUT_KEY = 2001, DEVICEINPUT_BUTTON = 2002, DEVICEINPUT_AXIS = 2003;
  static constexpr int DEVICEINPUT_XAXIS = 2004, DEVICEINPUT_YAXIS = 2005, DEVICEINPUT_ZAXIS = 2006,
                       DEVICEINPUT_XAXIS_ROTATE = 2007, DEVICEINPUT_YAXIS_ROTATE = 2008,
                       DEVICEINPUT_ZAXIS_ROTATE = 2009, DEVICEINPUT_SLIDER = 2010,
                       DEVICEINPUT_POV = 2011, DEVICEINPUT_MISC = 2012,
                       DEVICEINPUT_BUTTON_DIGITAL = 2013, DEVICEINPUT_BUTTON_ANALOG = 2014,
                       DEVICEINPUT_LEFT_MOUSEBUTTON = 2101, DEVICEINPUT_RIGHT_MOUSEBUTTON = 2102,
                       DEVICEINPUT_MIDDLE_MOUSEBUTTON = 2103;
  // FF_INFINITE is not an effect type: its value, -1, lies outside the effect types' range of 3001
  // to 3011.
  static constexpr int FF_INFINITE = -1, FF_CONSTANT = 3001, FF_RAMPFORCE = 3002,
                       FF_PERIODIC_SQUARE = 3003, FF_PERIODIC_SINE = 3004,
                       FF_PERIODIC_TRIANGLE = 3005, FF_PERIODIC_SAWTOOTHUP = 3006,
                       FF_PERIODIC_SAWTOOTHDOWN = 3007, FF_CONDITION_DAMPER = 3008,
                       FF_CONDITION_INERTIA = 3009, FF_CONDITION_FRICTION = 3010,
                       FF_CONDITION_SPRING = 3011;

  // Keys: the value is the key's input class and its scan code in the PC set-1 numbering.
  static constexpr int DEVICEINPUT_KEYBOARD_ESCAPE = 1, DEVICEINPUT_KEYBOARD_1 = 2,
                       DEVICEINPUT_KEYBOARD_0 = 11, DEVICEINPUT_KEYBOARD_MINUS = 12,
                       DEVICEINPUT_KEYBOARD_EQUALS = 13, DEVICEINPUT_KEYBOARD_BACK = 14,
                       DEVICEINPUT_KEYBOARD_TAB = 15, DEVICEINPUT_KEYBOARD_Q = 16,
                       DEVICEINPUT_KEYBOARD_W = 17, DEVICEINPUT_KEYBOARD_E = 18,
                       DEVICEINPUT_KEYBOARD_P = 25, DEVICEINPUT_KEYBOARD_LBRACKET = 26,
                       DEVICEINPUT_KEYBOARD_RBRACKET = 27, DEVICEINPUT_KEYBOARD_RETURN = 28,
                       DEVICEINPUT_KEYBOARD_LCONTROL = 29, DEVICEINPUT_KEYBOARD_A = 30,
                       DEVICEINPUT_KEYBOARD_S = 31, DEVICEINPUT_KEYBOARD_D = 32,
                       DEVICEINPUT_KEYBOARD_SEMICOLON = 39, DEVICEINPUT_KEYBOARD_APOSTROPHE = 40,
                       DEVICEINPUT_KEYBOARD_GRAVE = 41, DEVICEINPUT_KEYBOARD_LSHIFT = 42,
                       DEVICEINPUT_KEYBOARD_BACKSLASH = 43, DEVICEINPUT_KEYBOARD_Z = 44,
                       DEVICEINPUT_KEYBOARD_COMMA = 51, DEVICEINPUT_KEYBOARD_PERIOD = 52,
                       DEVICEINPUT_KEYBOARD_SLASH = 53, DEVICEINPUT_KEYBOARD_RSHIFT = 54,
                       DEVICEINPUT_KEYBOARD_MULTIPLY = 55, DEVICEINPUT_KEYBOARD_LMENU = 56,
                       DEVICEINPUT_KEYBOARD_SPACE = 57, DEVICEINPUT_KEYBOARD_CAPITAL = 58,
                       DEVICEINPUT_KEYBOARD_F1 = 59, DEVICEINPUT_KEYBOARD_F10 = 68,
                       DEVICEINPUT_KEYBOARD_NUMLOCK = 69, DEVICEINPUT_KEYBOARD_SCROLL = 70,
                       DEVICEINPUT_KEYBOARD_NUMPAD1 = 71, DEVICEINPUT_KEYBOARD_NUMPAD2 = 72,
                       DEVICEINPUT_KEYBOARD_NUMPAD3 = 73, DEVICEINPUT_KEYBOARD_NUMPAD4 = 74,
                       DEVICEINPUT_KEYBOARD_NUMPAD5 = 75, DEVICEINPUT_KEYBOARD_NUMPAD6 = 76,
                       DEVICEINPUT_KEYBOARD_NUMPAD7 = 77, DEVICEINPUT_KEYBOARD_NUMPAD8 = 78,
                       DEVICEINPUT_KEYBOARD_NUMPAD9 = 79, DEVICEINPUT_KEYBOARD_NUMPAD0 = 80,
                       DEVICEINPUT_KEYBOARD_SUBTRACT = 81, DEVICEINPUT_KEYBOARD_ADD = 82,
                       DEVICEINPUT_KEYBOARD_DECIMAL = 83, DEVICEINPUT_KEYBOARD_OEM_102 = 86,
                       DEVICEINPUT_KEYBOARD_F11 = 87, DEVICEINPUT_KEYBOARD_F12 = 88,
                       DEVICEINPUT_KEYBOARD_F13 = 100, DEVICEINPUT_KEYBOARD_F14 = 101,
                       DEVICEINPUT_KEYBOARD_F15 = 102, DEVICEINPUT_KEYBOARD_KANA = 112,
                       DEVICEINPUT_KEYBOARD_ABNT_C1 = 115, DEVICEINPUT_KEYBOARD_CONVERT = 121,
                       DEVICEINPUT_KEYBOARD_NOCONVERT = 123, DEVICEINPUT_KEYBOARD_YEN = 125,
                       DEVICEINPUT_KEYBOARD_ABNT_C2 = 126, DEVICEINPUT_KEYBOARD_NUMPADEQUALS = 141,
                       DEVICEINPUT_KEYBOARD_PREVTRACK = 144, DEVICEINPUT_KEYBOARD_AT = 145,
                       DEVICEINPUT_KEYBOARD_COLON = 146, DEVICEINPUT_KEYBOARD_UNDERLINE = 147,
                       DEVICEINPUT_KEYBOARD_KANJI = 148, DEVICEINPUT_KEYBOARD_STOP = 149,
                       DEVICEINPUT_KEYBOARD_AX = 150, DEVICEINPUT_KEYBOARD_UNLABELED = 151,
                       DEVICEINPUT_KEYBOARD_NEXTTRACK = 153, DEVICEINPUT_KEYBOARD_NUMPADENTER = 156,
                       DEVICEINPUT_KEYBOARD_RCONTROL = 157, DEVICEINPUT_KEYBOARD_MUTE = 160,
                       DEVICEINPUT_KEYBOARD_CALCULATOR = 161, DEVICEINPUT_KEYBOARD_PLAYPAUSE = 162,
                       DEVICEINPUT_KEYBOARD_MEDIASTOP = 164, DEVICEINPUT_KEYBOARD_VOLUMEDOWN = 174,
                       DEVICEINPUT_KEYBOARD_VOLUMEUP = 176, DEVICEINPUT_KEYBOARD_WEBHOME = 178,
                       DEVICEINPUT_KEYBOARD_NUMPADCOMMA = 179, DEVICEINPUT_KEYBOARD_DIVIDE = 181,
                       DEVICEINPUT_KEYBOARD_SYSRQ = 183, DEVICEINPUT_KEYBOARD_RMENU = 184,
                       DEVICEINPUT_KEYBOARD_OEM1 = 186, DEVICEINPUT_KEYBOARD_OEMPLUS = 187,
                       DEVICEINPUT_KEYBOARD_OEM_COMMA = 188, DEVICEINPUT_KEYBOARD_OEMMINUS = 189,
                       DEVICEINPUT_KEYBOARD_OEM_PERIOD = 190, DEVICEINPUT_KEYBOARD_OEM2 = 191,
                       DEVICEINPUT_KEYBOARD_OEM3 = 192, DEVICEINPUT_KEYBOARD_OEM4 = 194,
                       DEVICEINPUT_KEYBOARD_OEM5 = 195, DEVICEINPUT_KEYBOARD_PAUSE = 197,
                       DEVICEINPUT_KEYBOARD_HOME = 199, DEVICEINPUT_KEYBOARD_UP = 200,
                       DEVICEINPUT_KEYBOARD_PRIOR = 201, DEVICEINPUT_KEYBOARD_LEFT = 203,
                       DEVICEINPUT_KEYBOARD_RIGHT = 205, DEVICEINPUT_KEYBOARD_END = 207,
                       DEVICEINPUT_KEYBOARD_DOWN = 208, DEVICEINPUT_KEYBOARD_NEXT = 209,
                       DEVICEINPUT_KEYBOARD_INSERT = 210, DEVICEINPUT_KEYBOARD_DELETE = 211,
                       DEVICEINPUT_KEYBOARD_LWIN = 219, DEVICEINPUT_KEYBOARD_RWIN = 220,
                       DEVICEINPUT_KEYBOARD_APPS = 221, DEVICEINPUT_KEYBOARD_OEM6 = 221,
                       DEVICEINPUT_KEYBOARD_POWER = 222, DEVICEINPUT_KEYBOARD_SLEEP = 223,
                       DEVICEINPUT_KEYBOARD_OEM102 = 226, DEVICEINPUT_KEYBOARD_WAKE = 227,
                       DEVICEINPUT_KEYBOARD_WEBSEARCH = 229,
                       DEVICEINPUT_KEYBOARD_WEBFAVORITES = 230,
                       DEVICEINPUT_KEYBOARD_WEBREFRESH = 231, DEVICEINPUT_KEYBOARD_WEBSTOP = 232,
                       DEVICEINPUT_KEYBOARD_WEBFORWARD = 233, DEVICEINPUT_KEYBOARD_WEBBACK = 234,
                       DEVICEINPUT_KEYBOARD_MYCOMPUTER = 235, DEVICEINPUT_KEYBOARD_MAIL = 236,
                       DEVICEINPUT_KEYBOARD_MEDIASELECT = 237;
  // Fills the gaps between the keys listed above: there 1 is 2 and 0 is 11, here 2 to 9 are 3 to
  // 10. The values follow the key's place on the board, not the alphabet (R 19, T 20, Y 21), so a
  // letter's code cannot be computed from its character.
  static constexpr int DEVICEINPUT_KEYBOARD_2 = 3, DEVICEINPUT_KEYBOARD_3 = 4,
                       DEVICEINPUT_KEYBOARD_4 = 5, DEVICEINPUT_KEYBOARD_5 = 6,
                       DEVICEINPUT_KEYBOARD_6 = 7, DEVICEINPUT_KEYBOARD_7 = 8,
                       DEVICEINPUT_KEYBOARD_8 = 9, DEVICEINPUT_KEYBOARD_9 = 10,
                       DEVICEINPUT_KEYBOARD_R = 19, DEVICEINPUT_KEYBOARD_T = 20,
                       DEVICEINPUT_KEYBOARD_Y = 21, DEVICEINPUT_KEYBOARD_U = 22,
                       DEVICEINPUT_KEYBOARD_I = 23, DEVICEINPUT_KEYBOARD_O = 24,
                       DEVICEINPUT_KEYBOARD_F = 33, DEVICEINPUT_KEYBOARD_G = 34,
                       DEVICEINPUT_KEYBOARD_H = 35, DEVICEINPUT_KEYBOARD_J = 36,
                       DEVICEINPUT_KEYBOARD_K = 37, DEVICEINPUT_KEYBOARD_L = 38,
                       DEVICEINPUT_KEYBOARD_X = 45, DEVICEINPUT_KEYBOARD_C = 46,
                       DEVICEINPUT_KEYBOARD_V = 47, DEVICEINPUT_KEYBOARD_B = 48,
                       DEVICEINPUT_KEYBOARD_N = 49, DEVICEINPUT_KEYBOARD_M = 50,
                       DEVICEINPUT_KEYBOARD_F2 = 60, DEVICEINPUT_KEYBOARD_F3 = 61,
                       DEVICEINPUT_KEYBOARD_F4 = 62, DEVICEINPUT_KEYBOARD_F5 = 63,
                       DEVICEINPUT_KEYBOARD_F6 = 64, DEVICEINPUT_KEYBOARD_F7 = 65,
                       DEVICEINPUT_KEYBOARD_F8 = 66, DEVICEINPUT_KEYBOARD_F9 = 67;
};

// The options handed to SetCooperativeLevel of the device and of the library. A default-made
// object is already a complete set, so a caller changes just the fields that differ.
class cl_DeviceInitSettings : public cl_Root {
 public:
  char const* NameOfClass() const override { return "cl_DeviceInitSettings"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // One of the INIT_ codes. It is separate from m_Access, so foreground or background and
  // exclusive or not are chosen independently.
  int m_Cooperation = cl_DeviceConstants::INIT_FOREGROUND;
  int m_Access = cl_DeviceConstants::INIT_NONEXCLUSIVE;
  bool m_NoWindowsKey = true;
  // The default of 10 comes to about 100 polls a second.
  int m_PollInterval = 10;  // timer milliseconds
  int m_ThreadMode = cl_DeviceConstants::INIT_THREADMODE_MULTIPLE;
  int m_AxisRange = 1000;
  int m_DeadZone = 100;
};

// Carries the specific class beside the general one, for example {DEVICEINPUT_XAXIS,
// DEVICEINPUT_AXIS}, which is {2004, 2003}. AddInput and Init take it by non-const reference, so a
// caller needs a named variable: a temporary does not bind.
struct st_InputClass {
  int m_InputClass;
  int m_GeneralInputClass;
};

// Plain codes, not bits. Pressed is 0, and released | movement gives 3, which is
// EN_DEVICE_ALLEVENTS, so a choice of two kinds cannot be expressed by combining them.
enum EN_DEVICE_EVENTTYPE : int32_t {
  EN_DEVICE_BUTTONPRESSED = 0,
  EN_DEVICE_BUTTONRELEASED = 1,
  EN_DEVICE_MOVEMENT = 2,
  EN_DEVICE_ALLEVENTS = 3,
};

// One key, button or axis of a device. It holds the current values beside the previous ones, and a
// change is the difference between the two. New state therefore has to be compared and reported
// before the previous values are overwritten, or the change is lost. Inputs are reference counted,
// and the device holds them through smart pointers.
class cl_DeviceInput : public cl_RootRef {
  YARVO_DECLARE_CLASS()

 public:
  cl_DeviceInput() = default;
  char const* NameOfClass() const override { return "cl_DeviceInput"; }
  char const* NameOfBaseClass() const override { return "cl_RootRef"; }

  // cl_DeviceInputKey overrides the four virtual methods after this one but not this one: a key's
  // state comes from its byte in the key map, not from m_ButtonState.
  virtual void SetButtonState(bool pressed, bool positionValid, int x, int y);
  virtual bool GetButtonState();
  virtual void StorePreviousData();
  virtual bool HasChanged();
  virtual bool ButtonStateChanged();

  void Init(kernel::cl_String const& id, st_InputClass& inputClass, kernel::cl_String const& name);
  void Reset();
  void SetButtonData(int value);
  void SetButtonNr(int number);
  // The position is reported together with a bool, so x and y should be used only when the result
  // is true. A fresh input has no valid position, and its stored coordinates are -1.
  bool GetPosition(int& x, int& y) const;
  // Compares the integer data, not the pressed state that ButtonStateChanged is about. Data going
  // from 40 to 90 counts as a change here, whatever the pressed state does; 40 after 40 does not.
  bool ButtonDataChanged() const { return m_ButtonData != m_PrevButtonData; }
  int GetUniCode(bool shift, bool control, bool alt);
  void ClearState(bool flag);
  // Events are kept as plain pointers and are not owned. An event must be released from the input
  // before it is destroyed, or a later notification would use a dead object.
  void SetEvent(cl_DeviceInputEvent* event);
  bool ReleaseEvent(cl_DeviceInputEvent* event);
  bool ReleaseAllEvents();
  int GetNumOfEvents() const { return static_cast<int>(m_Events.size()); }
  // This and the next two methods match the three report kinds of EN_DEVICE_EVENTTYPE. The device
  // comes in as a parameter, and the position is accompanied by its own validity flag.
  bool NotifyMovement(cl_Device* device, bool positionValid, int x, int y);
  bool NotifyButtonPressed(cl_Device* device, bool positionValid, int x, int y);
  bool NotifyButtonReleased(cl_Device* device, bool positionValid, int x, int y);
  cl_DeviceInput* MakeDataCopy() const;
  void ToString();

  // The pointer back does not keep the device alive. Whoever holds an input through a smart
  // pointer can outlast the device and must not follow this pointer then.
  void SetDevice(cl_Device* device) { m_pDevice = device; }
  cl_Device* GetDevice() const { return m_pDevice; }
  void SetInputClass(int value) { m_InputClass = value; }
  int GetInputClass() const { return m_InputClass; }
  void SetGeneralInputClass(int value) { m_GeneralInputClass = value; }
  int GetGeneralInputClass() const { return m_GeneralInputClass; }
  void SetInputName(kernel::cl_String const& name) { m_InputName = name; }
  kernel::cl_String const& GetInputName() const { return m_InputName; }
  void SetInputId(kernel::cl_String const& id) { m_InputID = id; }
  kernel::cl_String const& GetInputID() const { return m_InputID; }
  // Leaves m_PrevAxisData alone, so the old value is still there to compare with. The absolute
  // value is a separate field and is not updated from this one.
  void SetAxisData(int value) { m_AxisData = value; }
  int GetAxisData() const { return m_AxisData; }
  void SetAbsoluteAxisData(int value) { m_AbsoluteAxisData = value; }
  int GetAbsoluteAxisData() const { return m_AbsoluteAxisData; }
  int GetPrevAxisData() const { return m_PrevAxisData; }
  void SetPrevAxisData(int value) { m_PrevAxisData = value; }
  int GetButtonData() const { return m_ButtonData; }
  int GetButtonNr() const { return m_ButtonNr; }
  void SetTimestamp(float seconds) { m_Timestamp = seconds; }
  float GetTimestamp() const { return m_Timestamp; }
  // Records which of the two axis values applies and converts neither. Absolute is the default.
  void SetUseAbsoluteData(bool use) { m_UseAbsoluteData = use; }
  bool UseAbsoluteData() const { return m_UseAbsoluteData; }
  // Answers from a flag, not from the list. Code that changes m_Events has to keep m_HasEvents in
  // step, or this and GetNumOfEvents contradict each other.
  bool HasEvent() const { return m_HasEvents; }

 protected:
  cl_Device* m_pDevice = nullptr;              // not counted
  std::vector<cl_DeviceInputEvent*> m_Events;  // not owned
  kernel::cl_String m_InputID;
  int m_InputClass = 0;
  int m_GeneralInputClass = 0;
  kernel::cl_String m_InputName;
  int m_AxisData = 0;
  int m_AbsoluteAxisData = 0;
  int m_ButtonData = 0;
  bool m_HasEvents = false;
  int m_PrevAxisData = 0;
  int m_PrevButtonData = 0;
  // -1 stands for no number. It cannot match a real button, since mouse buttons count from 1 and
  // gamepad buttons from 0.
  int m_ButtonNr = -1;
  bool m_UseAbsoluteData = true;
  float m_Timestamp = 0.0f;
  bool m_ButtonState = false;
  bool m_PrevButtonState = false;
  int m_X = -1;
  int m_Y = -1;
  // Tells whether m_X and m_Y mean anything. The flag should be asked instead of comparing the
  // coordinates with -1.
  bool m_PositionValid = false;
};

// A key: its state is the top bit of its byte in the keyboard's key map.
class cl_DeviceInputKey : public cl_DeviceInput {
 public:
  char const* NameOfClass() const override { return "cl_DeviceInputKey"; }
  char const* NameOfBaseClass() const override { return "cl_DeviceInput"; }

  // With the state in the top bit, a byte of 0x80 means pressed and 0x7F does not: the lower seven
  // bits have no say.
  bool GetButtonState() override;
  void StorePreviousData() override;
  bool HasChanged() override;
  // A key has no axis or analog data, so a change of the key and a change of its button state are
  // the same thing. Forwarding keeps the two answers equal.
  bool ButtonStateChanged() override { return HasChanged(); }

  // Keeps the address, not the value, so a new state written into the key map is seen without
  // another call. The byte lies inside the keyboard object, so a key that outlives its keyboard
  // must not be read.
  void SetKeyByte(unsigned char* byte) { m_pKeyByte = byte; }

 private:
  unsigned char* m_pKeyByte = nullptr;  // in the keyboard's key map; null: the key never changes
};

// The call carries no argument, so a listener registered with several devices cannot tell which
// one went. Use one callback object per device where that matters.
class i_DeviceRemoveCallback : public cl_Root {
 public:
  char const* NameOfClass() const override { return "i_DeviceRemoveCallback"; }
  virtual void OnDeviceRemove() = 0;
};

// Declared here because i_DeviceAddCallback takes pointers to the three device kinds before their
// definitions.
class cl_DeviceKeyboard;
class cl_DeviceMouse;
class cl_DeviceGamepad;

// Becomes the input library's add callback for its lifetime.
class i_DeviceAddCallback : public cl_Root {
 public:
  explicit i_DeviceAddCallback(cl_InputLibrary* library);
  ~i_DeviceAddCallback() override;
  char const* NameOfClass() const override { return "i_DeviceAddCallback"; }
  // The three handlers do nothing by default, so a listener overrides just the kinds it cares
  // about.
  virtual void NewGamepad(cl_DeviceGamepad*) {}
  virtual void NewKeyboard(cl_DeviceKeyboard*) {}
  virtual void NewMouse(cl_DeviceMouse*) {}

 private:
  // A plain pointer: it does not keep the library alive while the callback is registered there.
  cl_InputLibrary* m_pLibrary;
};

// The timer callback of a polled device.
class cl_PollCallback : public kernel::i_TimerCallback {
 public:
  explicit cl_PollCallback(cl_Device* device) : m_pDevice(device) {}
  char const* NameOfClass() const override { return "cl_PollCallback"; }
  char const* NameOfBaseClass() const override { return "i_TimerCallback"; }
  void OnTimer() override;
  bool m_Suspended = false;

 private:
  // The device owns this callback through m_pPollCallback, so a counted pointer back would make a
  // cycle that never frees either. The timer must have stopped calling before the device goes.
  cl_Device* m_pDevice;  // not owned
};

// Base of the keyboard, mouse and gamepad. It holds the inputs, the events and the force-feedback
// effects, while the work on the hardware has counterparts in the input library that take the
// device as a parameter, such as PollDevice, Activate and StartEventHandling. State reaches the
// inputs first, then Notify turns the differences into reports. The node is shared between the
// polling or event thread and its users, hence the lock it carries.
class cl_Device : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  cl_Device();
  ~cl_Device() override;
  // The device owns its lock, its poll callback and its effects through raw pointers. A
  // member-wise copy would leave two owners that each delete them.
  cl_Device(cl_Device const&) = delete;
  cl_Device& operator=(cl_Device const&) = delete;
  char const* NameOfClass() const override { return "cl_Device"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  virtual void AddInput(kernel::cl_String const& id, st_InputClass& inputClass,
                        kernel::cl_String const& name);
  // The four lookups give null unless a subclass overrides them: the keyboard answers for keys,
  // the mouse and the gamepad for axes and buttons. A caller that holds just a cl_Device has to
  // check the result.
  virtual cl_DeviceInput* GetAxisByClass(int) { return nullptr; }
  virtual cl_DeviceInput* GetButtonByClass(int) { return nullptr; }
  virtual cl_DeviceInput* GetKeyByClass(int) { return nullptr; }
  // The numbering depends on the device: 1 is the first button of a mouse but the second of a
  // gamepad.
  virtual cl_DeviceInput* GetButtonByNumber(int, int) { return nullptr; }

  void Init(void* handle, int deviceClass, kernel::cl_String const& name);
  int GetNumOfInputs() const { return static_cast<int>(m_Inputs.size()); }
  int GetNumOfButtons() const;
  cl_DeviceInput* GetInput(int index) const;
  // Searches by the specific class and gives a single input. Where several inputs may share a
  // class, use GetInputsBySpecialClass.
  cl_DeviceInput* GetInputHandle(int inputClass) const;
  cl_DeviceInput* GetInputByID(char const* id) const;
  // The results are counted references, so the inputs stay alive as long as the caller keeps the
  // vector, even when the device lets go of them.
  bool GetInputsByClass(int generalClass, std::vector<cl_SmartPointer<cl_DeviceInput>>& out) const;
  bool GetInputsBySpecialClass(int inputClass,
                               std::vector<cl_SmartPointer<cl_DeviceInput>>& out) const;
  bool GetAxes(std::vector<cl_SmartPointer<cl_DeviceInput>>& out) const;
  bool GetButtons(std::vector<cl_SmartPointer<cl_DeviceInput>>& out) const;
  bool GetKeys(std::vector<cl_SmartPointer<cl_DeviceInput>>& out) const;
  void StorePreviousData();
  void ResetInputs();

  bool PollDevice();
  void PollAndNotifyDevice();
  bool Activate();
  bool Deactivate();
  bool SetCooperativeLevel(cl_DeviceInitSettings const& settings);
  bool EnableBufferedAccess(bool enable);

  // There is one global event per device, held in a single pointer, and it is not owned. It is
  // independent of the events set on single inputs.
  bool SetGlobalEvent(cl_DeviceInputEvent* event);
  // Only forgets the pointer: the event is not destroyed and the inputs' own events stay set.
  void ReleaseGlobalEvent() { m_pGlobalEvent = nullptr; }
  cl_DeviceInputEvent* GetGlobalEvent() const { return m_pGlobalEvent; }
  bool SetEvent(cl_DeviceInput* input, cl_DeviceInputEvent* event);
  bool ReleaseEvent(cl_DeviceInput* input, cl_DeviceInputEvent* event);
  bool ReleaseAllEventsFromInput(cl_DeviceInput* input);
  bool ReleaseAllEvents();
  bool StartEventHandling();
  bool SuspendEventHandling();
  // Reports every changed input; the caller holds the library's and the device's locks.
  bool Notify();

  // The device keeps a plain pointer, so a callback has to be unregistered before it is destroyed
  // if the device is still there.
  void RegisterRemoveCallback(i_DeviceRemoveCallback* callback);
  void UnregisterRemoveCallback(i_DeviceRemoveCallback* callback);
  void ToString();

  // Force feedback.
  bool AddFFEffect(cl_FFEffect* effect, bool start);
  // Unlike the pointer form, which gives a bool, this and the next overload return an effect. The
  // device owns the effects in its list, so the caller must not delete the result.
  cl_FFEffect* AddFFEffect(cl_FFEffect const& effect, bool start);
  cl_FFEffect* AddFFEffect(kernel::cl_String const& name, bool start);
  bool StartFFEffect(cl_FFEffect* effect, int iterations, bool solo);
  bool StartFFEffectByName(kernel::cl_String const& name, int iterations, int gainPercent,
                           bool solo);
  bool StopFFEffect(cl_FFEffect* effect);
  bool StopFFEffectByName(kernel::cl_String const& name);
  bool StartAllFFEffects(int iterations);
  bool StopAllFFEffects();
  bool PauseFFEffects(bool pause);
  bool ChangeFFEffect(cl_FFEffect* effect, bool restart);
  bool ReleaseFFEffect(cl_FFEffect* effect);
  int GetNumOfFFEffects() const { return static_cast<int>(m_Effects.size()); }

  int GetDeviceClass() const { return m_DeviceClass; }
  void SetDeviceClass(int value) { m_DeviceClass = value; }
  kernel::cl_String const& GetDeviceName() const { return m_DeviceName; }
  void SetDeviceName(kernel::cl_String const& name) { m_DeviceName = name; }
  void* GetDeviceHandle() const { return m_pDeviceHandle; }
  void SetDeviceHandle(void* handle) { m_pDeviceHandle = handle; }
  int GetPort() const { return m_Port; }
  void SetPort(int port) { m_Port = port; }
  bool EventThreadRunning() const { return m_ThreadRunning; }
  bool EventThreadAttached() const { return m_ThreadAttached; }
  // The handles are untyped: the input library decides what they point to. The setters just store,
  // so replacing a handle neither stops a thread nor frees the old value.
  void SetThreadHandle(void* handle) { m_pThreadHandle = handle; }
  void* GetThreadHandle() const { return m_pThreadHandle; }
  void SetEventHandle(void* handle) { m_pEventHandle = handle; }
  void* GetEventHandle() const { return m_pEventHandle; }
  // Null until SetCriticalSection has been called, so the lock has to be installed before anything
  // relies on it.
  kernel::i_SimpleSyncObject* GetCriticalSection() const { return m_pCriticalSection; }
  // The device owns the lock from now on.
  void SetCriticalSection(kernel::i_SimpleSyncObject* lock);
  bool IsFFAble() const { return m_FFAble; }
  void SetFFAble(bool able) { m_FFAble = able; }
  // Two different kinds of buffering meet here. m_BufferedMode is about how the device's data is
  // read and starts off; m_BufferEvents is about queueing the resulting reports in the device
  // manager and starts on. Neither setter touches the other.
  bool HasBufferedMode() const { return m_BufferedMode; }
  void SetHasBufferedMode(bool buffered) { m_BufferedMode = buffered; }
  void SetBufferEventsState(bool buffer) { m_BufferEvents = buffer; }
  bool GetBufferEventsState() const { return m_BufferEvents; }
  void SetDeviceIndexForDeviceType(int index) { m_DeviceIndex = index; }
  int GetDeviceIndexForDeviceType() const { return m_DeviceIndex; }
  int GetNotifyMode() const { return m_NotifyMode; }
  // Stores the INIT_NOTIFYMODE_ code and nothing more: no timer or thread is started or stopped by
  // it.
  void SetNotifyMode(int mode) { m_NotifyMode = mode; }
  bool StopThread() const { return m_StopThread; }
  // Only sets the request. It neither wakes a waiting event thread nor waits for it to end, so the
  // thread may still be running when this returns.
  void SetStopThread(bool stop) { m_StopThread = stop; }
  cl_InputLibrary* GetInputLibrary() const { return m_pInputLibrary; }

 protected:
  bool AttachEventThread();
  cl_FFEffect* FindFFEffectByName(kernel::cl_String const& name) const;
  bool OwnsEffect(cl_FFEffect const* effect) const;
  bool RegisterPollCallback();
  // The outcome goes into the caller's flag instead of a return value, so the reports of several
  // inputs can share one result.
  void Report(cl_DeviceInput* input, EN_DEVICE_EVENTTYPE type, bool& ok);

  void* m_pDeviceHandle = nullptr;
  int m_DeviceClass = 0;
  cl_InputLibrary* m_pInputLibrary = nullptr;  // not owned
  kernel::cl_String m_DeviceName;
  // Counted, so an input can live on after the device when someone else still holds it.
  std::vector<cl_SmartPointer<cl_DeviceInput>> m_Inputs;
  cl_DeviceInputEvent* m_pGlobalEvent = nullptr;  // not owned
  // A count kept beside the inputs' own event lists. It has to change when an input gets its first
  // event or loses its last one, or it drifts from the truth.
  int m_InputsWithEvents = 0;
  std::vector<cl_FFEffect*> m_Effects;  // owned
  bool m_ThreadAttached = false;
  bool m_ThreadRunning = false;
  void* m_pThreadHandle = nullptr;
  void* m_pEventHandle = nullptr;
  bool m_StopThread = false;
  kernel::i_SimpleSyncObject* m_pCriticalSection = nullptr;  // owned
  bool m_FFAble = false;
  bool m_BufferedMode = false;
  bool m_BufferEvents = true;
  int m_NextButtonNr = 0;
  int m_DeviceIndex = 0;
  // Polling is the default; event mode has to be chosen with SetNotifyMode.
  int m_NotifyMode = cl_DeviceConstants::INIT_NOTIFYMODE_POLL;
  cl_PollCallback* m_pPollCallback = nullptr;              // owned
  std::vector<i_DeviceRemoveCallback*> m_RemoveCallbacks;  // not owned
  int m_Port = 0;
};

// A device whose inputs are 256 keys backed by one byte map. The 256 entries cover every key
// constant, the highest being 237. InitKeys has to run before a key can be looked up, since it is
// what adds them.
class cl_DeviceKeyboard : public cl_Device {
  YARVO_DECLARE_CLASS()

 public:
  cl_DeviceKeyboard();
  char const* NameOfClass() const override { return "cl_DeviceKeyboard"; }
  char const* NameOfBaseClass() const override { return "cl_Device"; }

  void AddInput(kernel::cl_String const& id, st_InputClass& inputClass,
                kernel::cl_String const& name) override;
  cl_DeviceInput* GetKeyByClass(int inputClass) override { return GetInputHandle(inputClass); }
  // Zeroes the key map and adds the 256 keys, "0" to "255".
  void InitKeys();
  // Writable access to the map itself, not a copy: 256 bytes without a terminator. Where char is
  // signed, a pressed key's 0x80 reads as -128, so test the bit with & 0x80 and not with a
  // comparison such as > 127.
  char* GetKeymap() { return reinterpret_cast<char*>(m_KeyMap); }

 private:
  // Repeats the bound of the array below; the two must be changed together.
  int m_KeyMapSize = 256;
  // Starts as zeroes, so the top bits are clear and no key counts as pressed before the first
  // state arrives. Being part of the object, the array keeps its address for the keyboard's life,
  // which the keys' byte pointers depend on.
  unsigned char m_KeyMap[256] = {};
};

// Finds axes and buttons by class and leaves the key lookup at the base's null.
class cl_DeviceMouse : public cl_Device {
  YARVO_DECLARE_CLASS()

 public:
  cl_DeviceMouse();
  char const* NameOfClass() const override { return "cl_DeviceMouse"; }
  char const* NameOfBaseClass() const override { return "cl_Device"; }

  // The same search as GetButtonByClass. The general class is not checked here: asking for
  // DEVICEINPUT_LEFT_MOUSEBUTTON (2101) as an axis gives whatever GetInputHandle finds for 2101.
  cl_DeviceInput* GetAxisByClass(int inputClass) override { return GetInputHandle(inputClass); }
  cl_DeviceInput* GetButtonByClass(int inputClass) override { return GetInputHandle(inputClass); }
  // Buttons counted from 1.
  cl_DeviceInput* GetButtonByNumber(int number, int) override;
};

// Has the same lookups as the mouse but its own button numbering, so a number taken from one kind
// must be shifted by one for the other: mouse button 1 corresponds to gamepad button 0.
class cl_DeviceGamepad : public cl_Device {
  YARVO_DECLARE_CLASS()

 public:
  cl_DeviceGamepad();
  char const* NameOfClass() const override { return "cl_DeviceGamepad"; }
  char const* NameOfBaseClass() const override { return "cl_Device"; }

  cl_DeviceInput* GetAxisByClass(int inputClass) override { return GetInputHandle(inputClass); }
  // Forwards to the same search as GetAxisByClass, so the class passed in alone decides what comes
  // back.
  cl_DeviceInput* GetButtonByClass(int inputClass) override { return GetInputHandle(inputClass); }
  // Buttons counted from 0.
  cl_DeviceInput* GetButtonByNumber(int number, int) override;
};

}  // namespace yarvo::shellkit
