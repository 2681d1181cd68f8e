// The SDL side of the input layer: SDL events (seen through the window layer's tap) become
// input on the roads of Input.cpp; game controllers, joysticks and haptics are opened and
// closed here; pointer modes are applied at the start of each pump pass. Main thread only.
#include <SDL.h>

#include <cmath>

#include "InputInternal.h"
#include "os/Log.h"
#include "window/Native.h"
#include "window/Window.h"

namespace yarvo::platform::input {

namespace {

// Turns SDL events into Feed calls and owns the SDL handles of controllers, joysticks and haptics.
// OpenBackend registers Tap and PumpHook, starts the SDL subsystems and adds the joysticks already
// attached. From then on Tap translates each event, finding a joystick's device by its SDL
// instance id, while PumpHook brings the pointer modes in line with what was asked for. The shared
// state sits behind one mutex that can't be locked twice by the same thread, so it is held for
// short stretches and released before any Feed call.
bool g_SdlJoysticks = false;
// Both flags record which subsystems really started, so that CloseBackend quits only those. This
// one also decides whether AddSdlJoystick tries to open haptics.
bool g_SdlHaptics = false;

// The system numbers controller buttons as the common pad layout does: A, B, X, Y, shoulders,
// Back, Start, stick buttons, then the rest. The D-pad is the first point of view.
int ButtonOfControllerButton(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return 0;
    case SDL_CONTROLLER_BUTTON_B:
      return 1;
    case SDL_CONTROLLER_BUTTON_X:
      return 2;
    case SDL_CONTROLLER_BUTTON_Y:
      return 3;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return 4;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return 5;
    case SDL_CONTROLLER_BUTTON_BACK:
      return 6;
    case SDL_CONTROLLER_BUTTON_START:
      return 7;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
      return 8;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
      return 9;
    case SDL_CONTROLLER_BUTTON_GUIDE:
      return 10;
    case SDL_CONTROLLER_BUTTON_MISC1:
      return 11;
    case SDL_CONTROLLER_BUTTON_PADDLE1:
      return 12;
    case SDL_CONTROLLER_BUTTON_PADDLE2:
      return 13;
    case SDL_CONTROLLER_BUTTON_PADDLE3:
      return 14;
    case SDL_CONTROLLER_BUTTON_PADDLE4:
      return 15;
    case SDL_CONTROLLER_BUTTON_TOUCHPAD:
      return 16;
    default:
      return -1;
  }
}
// One more than the highest number ButtonOfControllerButton returns; AddSdlJoystick declares this
// many buttons, so the two must change together.
constexpr int kControllerButtons = 17;

// The bits are the same as SDL's hat bits, so a controller's D-pad and a joystick's hat share
// PovOfHat. 0 means the button is not part of the D-pad.
uint8_t DpadBitOf(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return 1;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return 2;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return 4;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return 8;
    default:
      return 0;
  }
}

// Hat bits (up 1, right 2, down 4, left 8, as SDL's) to hundredths of degrees clockwise from up.
uint32_t PovOfHat(unsigned bits) {
  switch (bits) {
    case SDL_HAT_UP:
      return 0;
    case SDL_HAT_RIGHTUP:
      return 4500;
    case SDL_HAT_RIGHT:
      return 9000;
    case SDL_HAT_RIGHTDOWN:
      return 13500;
    case SDL_HAT_DOWN:
      return 18000;
    case SDL_HAT_LEFTDOWN:
      return 22500;
    case SDL_HAT_LEFT:
      return 27000;
    case SDL_HAT_LEFTUP:
      return 31500;
    default:
      return kPovCentred;  // centred, or opposite directions at once
  }
}

// Not a plain subtraction, because SDL counts the middle button as 2 and the right one as 3, while
// this layer has right as 1 and middle as 2.
int MouseButtonOf(int sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    case SDL_BUTTON_X1:
      return 3;
    case SDL_BUTTON_X2:
      return 4;
    default:
      return -1;
  }
}

// The device of a joystick instance: its id, and whether it is read as a controller.
uint32_t FindByInstance(SDL_JoystickID instance, bool& controller) {
  st_InputState& state = State();
  std::lock_guard<std::mutex> lock(state.m_Mutex);
  for (auto const& [id, device] : state.m_Devices) {
    // A removed device stays in the map with its old instance id, so the presence check is needed
    // to skip it.
    if (device.m_Present && device.m_JoystickInstance == instance) {
      controller = device.m_pController != nullptr;
      return id;
    }
  }
  return 0;
}

// Takes SDL's device index, which can shift as devices come and go; the instance id read from it
// is what later events carry.
void AddSdlJoystick(int index) {
  SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(index);
  bool controller = false;
  // A device attached at startup can be reported twice, by the loop in OpenBackend and by SDL's
  // own added event. The second report ends here.
  if (instance < 0 || FindByInstance(instance, controller)) return;

  SDL_GameController* pad = nullptr;
  SDL_Joystick* joystick = nullptr;
  if (SDL_IsGameController(index)) {
    pad = SDL_GameControllerOpen(index);
    // This handle belongs to the controller and must not be closed on its own;
    // CloseDeviceBackendLocked closes only the controller in that case.
    joystick = pad ? SDL_GameControllerGetJoystick(pad) : nullptr;
  } else {
    joystick = SDL_JoystickOpen(index);
  }
  if (!joystick) {
    os::Log(os::EN_LOG_WARNING, "subsystem", "input: joystick %d could not be opened: %s", index,
            SDL_GetError());
    return;
  }
  SDL_Haptic* haptic = nullptr;
  if (g_SdlHaptics && SDL_JoystickIsHaptic(joystick) == SDL_TRUE)
    haptic = SDL_HapticOpenFromJoystick(joystick);

  char const* name = pad ? SDL_GameControllerName(pad) : SDL_JoystickName(joystick);
  st_InputState& state = State();
  // The lock covers both the new entry and its handles, so no other thread sees the device half
  // filled in. The slower SDL opening is done before it.
  std::lock_guard<std::mutex> lock(state.m_Mutex);
  // A controller has X and Y (left stick), Z (the triggers), Rx and Ry (right stick).
  uint32_t id =
      pad ? AddJoystickLocked(
                state, kKindGamepad, name ? name : "Gamepad", 0, kControllerButtons, 1,
                {kOffsetAxis, kOffsetAxis + kOffsetStep, kOffsetAxis + 2 * kOffsetStep,
                 kOffsetAxis + 3 * kOffsetStep, kOffsetAxis + 4 * kOffsetStep})
          : AddJoystickLocked(state, kKindJoystick, name ? name : "Joystick",
                              SDL_JoystickNumAxes(joystick), SDL_JoystickNumButtons(joystick),
                              SDL_JoystickNumHats(joystick), {});
  st_DeviceData& device = state.m_Devices.at(id);
  device.m_pController = pad;
  device.m_pJoystick = joystick;
  device.m_JoystickInstance = instance;
  if (haptic) {
    device.m_pHaptic = haptic;
    device.m_HapticAxes = SDL_HapticNumAxes(haptic);
    device.m_Info.m_Caps |= kCapsForcefeedback;
  }
}

void RemoveSdlJoystick(SDL_JoystickID instance) {
  st_InputState& state = State();
  std::lock_guard<std::mutex> lock(state.m_Mutex);
  for (auto& [id, device] : state.m_Devices) {
    if (device.m_Present && device.m_JoystickInstance == instance) {
      // The entry is marked, not erased, so its id still leads to a device that reports itself as
      // gone.
      device.m_Present = false;
      device.m_Acquired = false;
      CloseDeviceBackendLocked(device);
    }
  }
}

// The axis numbers fed here follow the offsets AddSdlJoystick declares for a controller: 0 and 1
// the left stick, 2 the triggers, 3 and 4 the right stick.
void ControllerAxis(SDL_ControllerAxisEvent const& event) {
  bool controller = false;
  uint32_t id = FindByInstance(event.which, controller);
  if (!id || !controller) return;
  switch (event.axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      FeedAxis(id, 0, event.value);
      break;
    case SDL_CONTROLLER_AXIS_LEFTY:
      FeedAxis(id, 1, event.value);
      break;
    case SDL_CONTROLLER_AXIS_RIGHTX:
      FeedAxis(id, 3, event.value);
      break;
    case SDL_CONTROLLER_AXIS_RIGHTY:
      FeedAxis(id, 4, event.value);
      break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
      // Both triggers share the Z axis: the left one pushes it up, the right one down.
      int32_t z = 0;
      {
        st_InputState& state = State();
        std::lock_guard<std::mutex> lock(state.m_Mutex);
        st_DeviceData& device = state.m_Devices.at(id);
        // Each event carries only one trigger, so both last values are kept to work out the shared
        // axis. Left at 32767 with right at 0 gives 32767; both fully pressed cancel to 0.
        device.m_Triggers[event.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? 0 : 1] = event.value;
        z = device.m_Triggers[0] - device.m_Triggers[1];
      }
      FeedAxis(id, 2, z);
      break;
    }
    default:
      break;
  }
}

void ControllerButton(SDL_ControllerButtonEvent const& event) {
  bool controller = false;
  uint32_t id = FindByInstance(event.which, controller);
  if (!id || !controller) return;
  bool down = event.state == SDL_PRESSED;
  if (uint8_t bit = DpadBitOf(event.button)) {
    uint8_t bits = 0;
    {
      st_InputState& state = State();
      std::lock_guard<std::mutex> lock(state.m_Mutex);
      st_DeviceData& device = state.m_Devices.at(id);
      // SDL sends the D-pad as four separate buttons, so the held ones are collected as bits. With
      // right held (2), pressing up gives 3 and a direction of 4500; releasing right leaves 1,
      // which is 0, straight up.
      device.m_DpadBits = down ? (device.m_DpadBits | bit) : (device.m_DpadBits & ~bit);
      bits = device.m_DpadBits;
    }
    FeedPov(id, 0, PovOfHat(bits));
    return;
  }
  int button = ButtonOfControllerButton(event.button);
  if (button >= 0) FeedButton(id, button, down);
}

void MouseMotion(SDL_MouseMotionEvent const& event) {
  st_InputState& state = State();
  {
    std::lock_guard<std::mutex> lock(state.m_Mutex);
    // Swallows the motion event that ApplyPointerModes causes by warping the pointer, which would
    // otherwise count as movement by the user. Motion to any other position passes through and
    // leaves the flag set for the event still to come.
    if (state.m_WarpExpected && event.x == state.m_PointerX && event.y == state.m_PointerY) {
      state.m_WarpExpected = false;
      return;
    }
  }
  FeedMouseMove(event.xrel, event.yrel, true, event.x, event.y);
}

void Tap(void const* native, void*) {
  SDL_Event const& event = *static_cast<SDL_Event const*>(native);
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      FeedKey(ScanCodeOfScancode(event.key.keysym.scancode), event.type == SDL_KEYDOWN,
              event.key.repeat != 0);
      break;
    case SDL_MOUSEMOTION:
      MouseMotion(event.motion);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      FeedMouseButton(MouseButtonOf(event.button.button), event.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_MOUSEWHEEL: {
      // The precise value keeps the fractions of smooth wheels and touchpads: a quarter notch
      // becomes 30. With a flipped direction SDL reports the opposite sign, so it is turned back
      // first.
      float notches = event.wheel.preciseY;
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      FeedWheel(static_cast<int>(std::lround(notches * 120.0f)));
      break;
    }
    case SDL_JOYDEVICEADDED:
      // For an added device SDL puts the device index in this field; for a removed one, below, it
      // is the instance id.
      AddSdlJoystick(event.jdevice.which);
      break;
    case SDL_JOYDEVICEREMOVED:
      RemoveSdlJoystick(event.jdevice.which);
      break;
    case SDL_CONTROLLERAXISMOTION:
      ControllerAxis(event.caxis);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      ControllerButton(event.cbutton);
      break;
    case SDL_JOYAXISMOTION:
    case SDL_JOYHATMOTION:
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP: {
      // Controllers are read through their controller events; these serve plain joysticks.
      bool controller = false;
      // The four joystick events keep their instance id in the same place as jdevice does, so one
      // read serves them all.
      uint32_t id = FindByInstance(event.jdevice.which, controller);
      if (!id || controller) break;
      if (event.type == SDL_JOYAXISMOTION)
        FeedAxis(id, event.jaxis.axis, event.jaxis.value);
      else if (event.type == SDL_JOYHATMOTION)
        FeedPov(id, event.jhat.hat, PovOfHat(event.jhat.value));
      else
        FeedButton(id, event.jbutton.button, event.type == SDL_JOYBUTTONDOWN);
      break;
    }
    default:
      break;
  }
}

void PumpHook(void*) { ApplyPointerModes(); }

}  // namespace

// Missing controllers or haptics are only logged and the result is still true, so keyboard and
// mouse work without them. Without native events no hook is set and no subsystem is started.
bool OpenBackend() {
  if (window::HasNativeEvents()) {
    window::AddNativeTap(&Tap, nullptr);
    window::AddPumpHook(&PumpHook, nullptr);
    g_SdlJoysticks = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!g_SdlJoysticks)
      os::Log(os::EN_LOG_WARNING, "subsystem", "input: game controllers unavailable: %s",
              SDL_GetError());
    // Has to come before the loop that adds devices, because AddSdlJoystick opens haptics only if
    // this flag is already set.
    g_SdlHaptics = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
    if (!g_SdlHaptics)
      os::Log(os::EN_LOG_WARNING, "subsystem", "input: force feedback unavailable: %s",
              SDL_GetError());
    // Devices attached now are there for the first enumeration; later ones come as events.
    if (g_SdlJoysticks)
      for (int i = 0; i < SDL_NumJoysticks(); ++i) AddSdlJoystick(i);
  }
  SDL_Window* window = static_cast<SDL_Window*>(window::GetNativeWindow());
  // A window that already has the focus is reported right away; until the focus is known,
  // ApplyPointerModes turns on neither relative mode nor the grab.
  if (window && SDL_GetKeyboardFocus() == window) FeedFocus(true);
  return true;
}

void CloseBackend() {
  // The hooks go first, so no event reaches a device that is being closed. The device handles
  // follow, and the subsystems they belong to are shut down last.
  window::RemoveNativeTap(&Tap, nullptr);
  window::RemovePumpHook(&PumpHook, nullptr);
  {
    st_InputState& state = State();
    std::lock_guard<std::mutex> lock(state.m_Mutex);
    for (auto& [id, device] : state.m_Devices) CloseDeviceBackendLocked(device);
  }
  if (g_SdlHaptics) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
  if (g_SdlJoysticks) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  g_SdlHaptics = g_SdlJoysticks = false;
  if (State().m_AppliedRelative && window::GetNativeWindow()) SDL_SetRelativeMouseMode(SDL_FALSE);
}

// The caller must hold the state's mutex. Handles are set to null after closing, so a second call
// for the same device, as when it was unplugged before CloseBackend, closes nothing twice.
void CloseDeviceBackendLocked(st_DeviceData& device) {
  st_InputState& state = State();
  for (auto& [key, effect] : state.m_Effects) {
    // Effect ids mean nothing once the haptic handle is closed, so the device's effects go back to
    // not downloaded. This must run while m_pHaptic is still set, as the test relies on it.
    if (effect.m_Device == device.m_Info.m_Id && device.m_pHaptic) {
      effect.m_Downloaded = false;
      effect.m_Playing = false;
      effect.m_HapticId = -1;
    }
  }
  // The haptic handle was opened from the joystick, so it is closed before it.
  if (device.m_pHaptic) SDL_HapticClose(device.m_pHaptic);
  if (device.m_pController)
    SDL_GameControllerClose(device.m_pController);
  else if (device.m_pJoystick)
    SDL_JoystickClose(device.m_pJoystick);
  device.m_pHaptic = nullptr;
  device.m_pController = nullptr;
  device.m_pJoystick = nullptr;
}

// Relative mode and grabs hold only while the window has the focus: nothing stays captured
// while another program is in front.
void ApplyPointerModes() {
  st_InputState& state = State();
  bool relative = false, grab = false, warp = false;
  int x = 0, y = 0;
  {
    std::lock_guard<std::mutex> lock(state.m_Mutex);
    bool exclusiveMouse = false;
    if (auto it = state.m_Devices.find(kMouseId); it != state.m_Devices.end())
      exclusiveMouse = it->second.m_Acquired && it->second.m_Cooperation.m_Exclusive;
    relative = state.m_Focus && (state.m_WantRelative || exclusiveMouse);
    grab = state.m_Focus && state.m_WantGrab;
    // Relative mode has no pointer to place, so a warp asked for meanwhile is dropped, not kept
    // for later: the pending flag is cleared either way.
    warp = state.m_WarpPending && !relative;
    state.m_WarpPending = false;
    x = state.m_PointerX;
    y = state.m_PointerY;
  }
  SDL_Window* window = static_cast<SDL_Window*>(window::GetNativeWindow());
  if (window) {
    if (relative != state.m_AppliedRelative)
      SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE);
    if (grab != state.m_AppliedGrab) SDL_SetWindowMouseGrab(window, grab ? SDL_TRUE : SDL_FALSE);
    if (warp) {
      {
        std::lock_guard<std::mutex> lock(state.m_Mutex);
        // Set before the warp, so that MouseMotion already knows of it when the resulting event
        // arrives.
        state.m_WarpExpected = true;
      }
      SDL_WarpMouseInWindow(window, x, y);
    }
  }
  std::lock_guard<std::mutex> lock(state.m_Mutex);
  state.m_AppliedRelative = relative;
  state.m_AppliedGrab = grab;
}

}  // namespace yarvo::platform::input
