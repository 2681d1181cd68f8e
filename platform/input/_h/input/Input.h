// Our input layer: keyboard, mouse, game controllers and joysticks, and their force-feedback
// effects, in place of the device interface the system's input libraries were written against.
// The system's classes keep their own logic (dead zones, key tables, event threads); this layer
// only enumerates, acquires and reads devices and plays effects.
//
// Input arrives on the main thread through the window layer's pump (or, headless, from the test
// hooks in Testing.h) and lands in per-device state and record rings. Devices may then be read
// from any thread: reads are guarded, and a device's notification tells its reader that new data
// is there. The SDL calls themselves stay on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace yarvo::platform::input {

// Device kinds, as the system's enumeration tells them apart.
constexpr int kKindMouse = 0x12;
constexpr int kKindKeyboard = 0x13;
constexpr int kKindJoystick = 0x14;
constexpr int kKindGamepad = 0x15;
// Capability flag of a device that plays force-feedback effects.
constexpr uint32_t kCapsForcefeedback = 0x100;

enum en_ObjectType {
  EN_OBJECT_BUTTON,
  EN_OBJECT_XAXIS,
  EN_OBJECT_YAXIS,
  EN_OBJECT_ZAXIS,
  EN_OBJECT_RXAXIS,
  EN_OBJECT_RYAXIS,
  EN_OBJECT_RZAXIS,
  EN_OBJECT_SLIDER,
  EN_OBJECT_POV,
};

// One input of a device. The offset (OFFSET_* below) is where the input lies in the device's state
// and the value that names it in records: mouse X 0, Y 4, wheel 8, buttons 12 + i; joystick axes
// 0, 4, ... 20 (X, Y, Z, Rx, Ry, Rz), sliders 24 and 28, points of view 32 + 4i, buttons 48 + i;
// keyboard keys are their scan codes (Keys.h) and are not listed.
struct st_ObjectInfo {
  en_ObjectType m_Type;
  int m_Offset;
  std::string m_Name;
};

struct st_DeviceInfo {
  uint32_t m_Id = 0;  // stable while the device is attached; never reused
  int m_Kind = 0;
  uint32_t m_Caps = 0;
  std::string m_Name;
  std::vector<st_ObjectInfo> m_Objects;
};

enum en_Result {
  EN_OK,
  EN_BUFFER_OVERFLOW,  // records were read, but older ones were dropped since the last read
  EN_INPUT_LOST,       // the device went (unplugged) or was taken away (focus lost); acquire again
  EN_NOT_ACQUIRED,     // not acquired, or a foreground device while the window has no focus
  EN_NOT_BUFFERED,     // records asked of a device without a buffer size
  EN_INVALID_PARAM,
  EN_UNSUPPORTED,
  EN_FAILED,
};

// One buffered change: the input's offset, its new value (buttons and keys 0x80 pressed, 0
// released; axes their value; mouse axes the movement), the time in ms, and a sequence number
// shared by all devices so that records of several devices can be put in order. The time is the
// process's monotonic clock (os/Clock.h) in ms, so a test clock moves it too.
struct st_Record {
  uint32_t m_Offset;
  uint32_t m_Data;
  uint32_t m_TimeMs;
  uint32_t m_Sequence;
};

// Immediate state blocks: mouse 20 bytes, keyboard 256, joystick 80.
struct st_MouseState {
  int32_t m_X, m_Y,
      m_Z;               // movement since the last read; Z is the wheel, 120 per notch, up positive
  uint8_t m_Buttons[8];  // top bit: pressed
};
struct st_JoystickState {
  int32_t m_Axes[6];  // X, Y, Z, Rx, Ry, Rz, scaled to each axis's range
  int32_t m_Sliders[2];
  uint32_t m_Pov[4];      // hundredths of degrees clockwise from up, 0xFFFFFFFF centred
  uint8_t m_Buttons[32];  // top bit: pressed
};
static_assert(sizeof(st_MouseState) == 20 && sizeof(st_JoystickState) == 80);
constexpr size_t kKeyboardStateSize = 256;

// Data offsets: where an input lies in its device's state block, and the number that names it in
// records and object lists. Key offsets are the keys' scan codes (Keys.h).
constexpr int kOffsetMouseX = 0;
constexpr int kOffsetMouseY = 4;
constexpr int kOffsetMouseWheel = 8;
constexpr int kOffsetMouseButton = 12;  // + button number, 0 to 7
constexpr int kOffsetAxis = 0;          // + 4 * axis (X, Y, Z, Rx, Ry, Rz)
constexpr int kOffsetSlider = 24;       // + 4 * slider, 0 or 1
constexpr int kOffsetPov = 32;          // + 4 * point of view, 0 to 3
constexpr int kOffsetButton = 48;       // + button number, 0 to 31
constexpr int kOffsetStep = 4;          // bytes between axes, sliders and points of view
static_assert(kOffsetMouseX == offsetof(st_MouseState, m_X) &&
              kOffsetMouseY == offsetof(st_MouseState, m_Y) &&
              kOffsetMouseWheel == offsetof(st_MouseState, m_Z) &&
              kOffsetMouseButton == offsetof(st_MouseState, m_Buttons));
static_assert(kOffsetAxis == offsetof(st_JoystickState, m_Axes) &&
              kOffsetSlider == offsetof(st_JoystickState, m_Sliders) &&
              kOffsetPov == offsetof(st_JoystickState, m_Pov) &&
              kOffsetButton == offsetof(st_JoystickState, m_Buttons));

struct st_Cooperation {
  bool m_Foreground = true;  // readable only while the main window has the focus
  bool m_Exclusive = false;  // an exclusive mouse is read in relative mode (no visible pointer)
  bool m_NoWinKey = true;  // kept for the caller; the window keys are never taken from the desktop
};

using fn_Notify = void (*)(void* context);

class cl_Effect;
struct st_Effect;

// A device opened for reading. Not copyable; close it with CloseDevice.
class cl_Device {
 public:
  uint32_t GetId() const { return m_Id; }
  // A copy of the device's description, as Enumerate gives it.
  bool GetInfo(st_DeviceInfo& info) const;

  en_Result SetCooperation(st_Cooperation const& cooperation);
  // Number of records kept between reads; 0 (the start) means not buffered.
  en_Result SetBufferSize(int records);
  // The range an axis reports, -1 for every axis; at the start -32768 .. 32767.
  en_Result SetAxisRange(int offset, int minimum, int maximum);

  en_Result Acquire();
  en_Result Unacquire();
  // Whether the device can be read now (new data arrives through the pump, not here).
  en_Result Poll();
  // Copies the immediate state; size must be that of the device's state block.
  en_Result GetState(void* out, size_t size);
  // Takes up to count records, oldest first; count becomes the number taken.
  en_Result GetRecords(st_Record* out, int& count);
  // Called (outside the layer's lock, on the thread that delivered the input) whenever new data
  // for the acquired device arrives. Null stops it.
  void SetNotify(fn_Notify notify, void* context);

  // Creates the effect on the device and downloads it; null with a log line when the device has
  // no force feedback or the description is out of range.
  cl_Effect* CreateEffect(st_Effect const& effect);

 private:
  friend cl_Device* OpenDevice(uint32_t id);
  explicit cl_Device(uint32_t id) : m_Id(id) {}
  uint32_t m_Id;
};

// Starts the layer (game controllers, joysticks, haptics; a hook on the window layer's pump).
// Call on the main thread after window::Start; a second call does nothing.
bool Open();
// Removes every hook from the window layer and closes the devices; before window::Stop.
void Close();

// The attached devices, mouse and keyboard first, then controllers in order of arrival.
bool Enumerate(std::vector<st_DeviceInfo>& devices);
// Null for an unknown id.
cl_Device* OpenDevice(uint32_t id);
void CloseDevice(cl_Device* device);

// The window-message view of the keyboard and mouse, for the input library that builds its
// devices from window messages. Delivered on the main thread, in the order of the input.
enum en_InputMessageType {
  EN_INPUT_KEYDOWN,
  EN_INPUT_KEYUP,
  EN_INPUT_BUTTONDOWN,
  EN_INPUT_BUTTONUP,
  EN_INPUT_WHEEL
};
struct st_InputMessage {
  en_InputMessageType m_Type;
  int m_Code;    // key: scan code (Keys.h); button: 0 left, 1 right, 2 middle, 3 and 4 the side
                 // buttons; wheel: 0
  int m_Data;    // wheel: 120 per notch, up positive; keys: 1 when the key repeats
  int m_X = -1;  // pointer position in client pixels; -1, -1 for keys
  int m_Y = -1;
};
using fn_InputMessage = void (*)(st_InputMessage const& message, void* context);
bool AddMessageListener(fn_InputMessage listener, void* context);
bool RemoveMessageListener(fn_InputMessage listener, void* context);

// The pointer, from the layer's own events (so injected input counts), in client pixels.
bool GetPointerPosition(int& x, int& y);
// Whether a mouse button (0 left, 1 right, 2 middle, 3 and 4 the side buttons) is down, from the
// layer's own events.
bool IsMouseButtonDown(int button);
void WarpPointer(int x, int y);
// Relative mode: the pointer is hidden and held, movement keeps arriving (a locked pointer).
void SetPointerRelative(bool relative);
// Keeps the pointer inside the main window (a clamped pointer).
void SetPointerGrab(bool grab);

}  // namespace yarvo::platform::input
