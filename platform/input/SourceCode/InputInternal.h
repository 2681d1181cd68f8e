// The input layer's shared state: devices, their rings and state, and the roads by which input
// arrives (the SDL tap and the test hooks both end in the Feed functions).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "input/Effect.h"
#include "input/Testing.h"
#include "input/Input.h"

struct _SDL_GameController;
struct _SDL_Joystick;
struct _SDL_Haptic;

namespace yarvo::platform::input {

int ScanCodeOfScancode(int sdlScancode);

constexpr uint32_t kMouseId = 1;
constexpr uint32_t kKeyboardId = 2;
constexpr int kMaxAxes = 8;  // X, Y, Z, Rx, Ry, Rz, two sliders
constexpr int kMaxPovs = 4;
constexpr int kMaxButtons = 32;
constexpr int kMouseButtons = 5;
constexpr uint32_t kPovCentred = 0xFFFFFFFFu;

struct st_EffectData {
  uint32_t m_Device = 0;
  st_Effect m_Effect;
  int m_HapticId = -1;  // the backend's effect while downloaded
  bool m_Downloaded = false;
  bool m_Playing = false;
  uint32_t m_Iterations = 1;
  cl_Effect* m_pHandle = nullptr;
};

struct st_DeviceData {
  st_DeviceInfo m_Info;
  bool m_Present = true;
  st_Cooperation m_Cooperation;
  bool m_Acquired = false;
  bool m_Lost = false;
  size_t m_BufferSize = 0;
  std::deque<st_Record> m_Ring;
  bool m_Overflow = false;
  fn_Notify m_Notify = nullptr;
  void* m_NotifyContext = nullptr;
  int m_OpenHandles = 0;

  // Mouse: movement since the last state read, buttons.
  int32_t m_MouseDelta[3] = {0, 0, 0};
  uint8_t m_MouseButtons[8] = {};
  // Keyboard.
  std::array<uint8_t, 256> m_Keys{};
  // Joysticks: raw axes (-32768 .. 32767), their ranges, points of view, buttons.
  int m_NumAxes = 0, m_NumPovs = 0, m_NumButtons = 0;
  int32_t m_RawAxes[kMaxAxes] = {};
  int32_t m_RangeMin[kMaxAxes];
  int32_t m_RangeMax[kMaxAxes];
  uint32_t m_Pov[kMaxPovs] = {kPovCentred, kPovCentred, kPovCentred, kPovCentred};
  uint8_t m_Buttons[kMaxButtons] = {};
  uint8_t m_DpadBits = 0;          // controllers: up 1, right 2, down 4, left 8
  int32_t m_Triggers[2] = {0, 0};  // controllers: left and right trigger, 0 .. 32767

  // Backend (null for the mouse, the keyboard and test gamepads).
  _SDL_GameController* m_pController = nullptr;
  _SDL_Joystick* m_pJoystick = nullptr;
  _SDL_Haptic* m_pHaptic = nullptr;
  int32_t m_JoystickInstance = -1;
  int m_HapticAxes = 0;
  bool m_RecordsEffects = false;  // a test gamepad with force feedback: calls are recorded
};

// Everything under one lock; callbacks (notifications, listeners) are collected and called
// after the lock is released.
struct st_InputState {
  std::mutex m_Mutex;
  bool m_Open = false;
  bool m_Focus = false;
  uint32_t m_NextId = 16;
  uint32_t m_Sequence = 0;
  std::map<uint32_t, st_DeviceData> m_Devices;  // by id: the order of arrival
  std::map<uint32_t, st_EffectData> m_Effects;  // by key
  uint32_t m_NextEffectKey = 1;

  // The pointer, in client pixels; moved by motion, warps and relative movement.
  int m_PointerX = 0, m_PointerY = 0;
  bool m_WantRelative = false;  // asked by SetPointerRelative
  bool m_WantGrab = false;
  bool m_WarpPending = false;
  bool m_AppliedRelative = false;
  bool m_AppliedGrab = false;
  bool m_WarpExpected = false;  // the backend reports a warp as a jump, which is no movement

  struct st_Listener {
    fn_InputMessage m_Fn;
    void* m_Context;
  };
  std::vector<st_Listener> m_Listeners;
  std::vector<testing::st_EffectCall> m_EffectCalls;
};

st_InputState& State();
uint32_t NowMs();

// A batch of callbacks gathered under the lock.
struct st_Pending {
  std::vector<std::pair<fn_Notify, void*>> m_Notifies;
  std::vector<st_InputMessage> m_Messages;
  void Run();
};

// Input roads; each takes the lock itself and runs the callbacks afterwards.
void FeedKey(int scanCode, bool down, bool repeat);
void FeedMouseMove(int dx, int dy, bool absolute, int x, int y);
void FeedMouseButton(int button, bool down);
void FeedWheel(int delta);
void FeedAxis(uint32_t id, int axis, int32_t raw);
void FeedButton(uint32_t id, int button, bool down);
void FeedPov(uint32_t id, int pov, uint32_t value);
void FeedFocus(bool focus);

// Adds a gamepad or joystick description (under the lock) and returns its id.
uint32_t AddJoystickLocked(st_InputState& state, int kind, std::string const& name, int axes,
                           int buttons, int povs, std::vector<int> const& axisOffsets);

// Backend (SDL) side, in Sdl.cpp.
bool OpenBackend();
void CloseBackend();
void CloseDeviceBackendLocked(st_DeviceData& device);
void ApplyPointerModes();  // main thread, at the start of each pump pass

// Effects, in Effects.cpp.
void DestroyEffectsOfDeviceLocked(st_InputState& state, uint32_t device);

}  // namespace yarvo::platform::input
