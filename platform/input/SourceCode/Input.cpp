// Devices, their state and record rings, and the roads by which input reaches them. Input is
// written on the main thread (pump) or a test's thread; devices are read from any thread.
#include <algorithm>
#include <cstring>

#include "InputInternal.h"
#include "input/Keys.h"
#include "input/Testing.h"
#include "os/Clock.h"
#include "os/Log.h"
#include "window/Window.h"

namespace yarvo::platform::input {

namespace {

// Records kept at most per device, whatever size is asked: rings stay bounded.
constexpr int kMaxBufferSize = 1024;
// The axis index i is shared by this table, the two below it and the raw value and range arrays of
// a device. Entries 0 to 5 are axes, 6 and 7 are sliders, so a change of order here has to be made
// in all of them and in GetState.
constexpr int kAxisOffsets[kMaxAxes] = {kOffsetAxis,
                                        kOffsetAxis + kOffsetStep,
                                        kOffsetAxis + 2 * kOffsetStep,
                                        kOffsetAxis + 3 * kOffsetStep,
                                        kOffsetAxis + 4 * kOffsetStep,
                                        kOffsetAxis + 5 * kOffsetStep,
                                        kOffsetSlider,
                                        kOffsetSlider + kOffsetStep};
constexpr en_ObjectType kAxisTypes[kMaxAxes] = {
    EN_OBJECT_XAXIS,  EN_OBJECT_YAXIS,  EN_OBJECT_ZAXIS,  EN_OBJECT_RXAXIS,
    EN_OBJECT_RYAXIS, EN_OBJECT_RZAXIS, EN_OBJECT_SLIDER, EN_OBJECT_SLIDER};
constexpr char const* kAxisNames[kMaxAxes] = {"X Axis",     "Y Axis",     "Z Axis",   "X Rotation",
                                              "Y Rotation", "Z Rotation", "Slider 1", "Slider 2"};

bool IsJoystick(st_DeviceData const& device) {
  return device.m_Info.m_Kind == kKindJoystick || device.m_Info.m_Kind == kKindGamepad;
}

// Turns a state offset into an axis index, but just when the device lists an axis or slider object
// there. An offset that is in the table but missing from the device gives -1, the same as an
// unknown offset.
int AxisIndexOfOffset(st_DeviceData const& device, int offset) {
  for (int i = 0; i < kMaxAxes; ++i)
    if (kAxisOffsets[i] == offset) {
      for (st_ObjectInfo const& object : device.m_Info.m_Objects)
        if (object.m_Offset == offset && object.m_Type != EN_OBJECT_BUTTON &&
            object.m_Type != EN_OBJECT_POV)
          return i;
    }
  return -1;
}

// raw -32768 .. 32767 onto minimum .. maximum, rounded to the nearest.
int32_t Scale(int32_t raw, int32_t minimum, int32_t maximum) {
  // The span is taken in 64 bits because a range may cover the whole of int, where maximum -
  // minimum and the product below would overflow 32 bits.
  int64_t span = static_cast<int64_t>(maximum) - minimum;
  // Adding 32767, half of the divisor, before the division does the rounding. With -1000 .. 1000
  // the span is 2000, so raw 0 gives (32768 * 2000 + 32767) / 65535 = 1000, and -1000 + 1000 = 0.
  // With the default range -32768 .. 32767 the span equals the divisor and raw comes back
  // unchanged.
  return static_cast<int32_t>(minimum +
                              ((static_cast<int64_t>(raw) + 32768) * span + 32767) / 65535);
}

// The caller holds the lock for as long as it uses the pointer. Adding other devices does not move
// a map entry, but Close clears the map.
st_DeviceData* FindLocked(st_InputState& state, uint32_t id) {
  auto it = state.m_Devices.find(id);
  return it == state.m_Devices.end() ? nullptr : &it->second;
}

// A change of an input: a record when the device buffers, and a notification, while acquired.
void ChangeLocked(st_InputState& state, st_DeviceData& device, int offset, uint32_t data,
                  st_Pending& pending) {
  // The callers have already stored the new state by now, so an unacquired device still tracks its
  // keys and buttons; it just leaves no record and no notification.
  if (!device.m_Acquired) return;
  if (device.m_BufferSize > 0) {
    // The sequence number is counted across all devices, so records read from different rings can
    // be put back in order even when their time stamps are equal.
    device.m_Ring.push_back({static_cast<uint32_t>(offset), data, NowMs(), ++state.m_Sequence});
    // The oldest records give way to the newest. With a size of 2, changes A, B, C leave B and C,
    // and the overflow flag stays up until GetRecords reports it or a new acquisition clears it.
    while (device.m_Ring.size() > device.m_BufferSize) {
      device.m_Ring.pop_front();
      device.m_Overflow = true;
    }
  }
  // Unbuffered devices notify as well; the buffer size plays no part here.
  if (device.m_Notify) {
    std::pair<fn_Notify, void*> notify{device.m_Notify, device.m_NotifyContext};
    // One batch calls the same function and context once, however many changes it holds: a mouse
    // move with both dx and dy makes two records but one notification.
    if (std::find(pending.m_Notifies.begin(), pending.m_Notifies.end(), notify) ==
        pending.m_Notifies.end())
      pending.m_Notifies.push_back(notify);
  }
}

// The order of the checks decides what the caller learns. FeedFocus clears m_Acquired and sets
// m_Lost together, so loss has to be tested first or it would be reported as a plain
// EN_NOT_ACQUIRED.
en_Result ReadableLocked(st_DeviceData const* device) {
  if (!device || !device->m_Present || device->m_Lost) return EN_INPUT_LOST;
  if (!device->m_Acquired) return EN_NOT_ACQUIRED;
  return EN_OK;
}

// Mouse and keyboard have fixed ids below the first joystick id of 16. The keyboard lists no
// objects; its offsets are simply the scan codes.
void AddStandardDevicesLocked(st_InputState& state) {
  st_DeviceData mouse;
  mouse.m_Info = {kMouseId, kKindMouse, 0, "Mouse", {}};
  mouse.m_Info.m_Objects = {{EN_OBJECT_XAXIS, kOffsetMouseX, "X-axis"},
                            {EN_OBJECT_YAXIS, kOffsetMouseY, "Y-axis"},
                            {EN_OBJECT_ZAXIS, kOffsetMouseWheel, "Wheel"}};
  char const* buttonNames[kMouseButtons] = {"Left Button", "Right Button", "Middle Button",
                                            "Button 4", "Button 5"};
  // Five buttons are listed as objects, while the state array and FeedMouseButton have room for
  // eight.
  for (int i = 0; i < kMouseButtons; ++i)
    mouse.m_Info.m_Objects.push_back({EN_OBJECT_BUTTON, kOffsetMouseButton + i, buttonNames[i]});
  state.m_Devices.emplace(kMouseId, mouse);

  st_DeviceData keyboard;
  keyboard.m_Info = {kKeyboardId, kKindKeyboard, 0, "Keyboard", {}};
  state.m_Devices.emplace(kKeyboardId, keyboard);
}

// FeedFocus takes the state lock itself, so this must not be called by a thread that holds it.
void WindowListener(window::st_Message const& message, void*) {
  if (message.m_Type == window::EN_MSG_SETFOCUS) FeedFocus(true);
  if (message.m_Type == window::EN_MSG_KILLFOCUS) FeedFocus(false);
}

}  // namespace

// The state is built on the first call, which C++ makes safe for concurrent callers, so it does
// not depend on the order in which global objects are initialised.
st_InputState& State() {
  static st_InputState state;
  return state;
}

// Milliseconds of the monotonic clock; they wrap after 49 days, as the time stamps always did.
uint32_t NowMs() { return static_cast<uint32_t>(os::MonotonicNs() / 1000000); }

// Must be called with the lock released: it takes the mutex again, which is not recursive, and the
// callbacks may call back into this layer. Notifications run first, then the messages in the order
// they were gathered.
void st_Pending::Run() {
  for (auto const& [notify, context] : m_Notifies) notify(context);
  st_InputState& state = State();
  for (st_InputMessage const& message : m_Messages) {
    // Each message works on a copy of the list, so listeners may add or remove entries while it is
    // being delivered. One added during a message first hears the next message of the batch.
    std::vector<st_InputState::st_Listener> listeners;
    {
      std::lock_guard<std::mutex> lock(state.m_Mutex);
      listeners = state.m_Listeners;
    }
    for (auto const& listener : listeners) {
      // A listener removed by an earlier one of this message is not called any more.
      bool stillThere = false;
      {
        std::lock_guard<std::mutex> lock(state.m_Mutex);
        for (auto const& entry : state.m_Listeners)
          stillThere |= entry.m_Fn == listener.m_Fn && entry.m_Context == listener.m_Context;
      }
      // The call is made after the inner lock scope has ended, so that a listener can use
      // functions such as IsKeyDown or RemoveMessageListener without a deadlock.
      if (stillThere) listener.m_Fn(message, listener.m_Context);
    }
  }
}

bool Open() {
  st_InputState& state = State();
  {
    std::lock_guard<std::mutex> lock(state.m_Mutex);
    // A repeated call succeeds without adding the devices or the window listener a second time.
    if (state.m_Open) return true;
    state.m_Open = true;
    // A window that already has the focus sends no focus message for us to see.
    state.m_Focus = window::HasFocus();
    AddStandardDevicesLocked(state);
  }
  // Registered after the lock is released, since the listener leads to FeedFocus, which locks the
  // same mutex.
  window::AddListener(&WindowListener, nullptr);
  return OpenBackend();
}

// The sources of input are detached before the lock is taken and the devices go. Reset calls this
// too, whether or not the layer was opened.
void Close() {
  st_InputState& state = State();
  window::RemoveListener(&WindowListener, nullptr);
  CloseBackend();
  std::lock_guard<std::mutex> lock(state.m_Mutex);
  for (auto& [id, device] : state.m_Devices) {
    // Effects go before the backend of their device is closed, while the device is still there for
    // them.
    DestroyEffectsOfDeviceLocked(state, id);
    CloseDeviceBackendLocked(device);
  }
  // Handles given out by OpenDevice hold an id and no pointer into the map, so they outlive this:
  // their methods no longer find the device and return EN_INPUT_LOST. CloseDevice still has to
  // free them.
  state.m_Devices.clear();
  state.m_Open = false;
}

// Appends to the vector without clearing it. The map is sorted by id, so the mouse comes first,
// then the keyboard, then joysticks by arrival. Devices that were removed keep their entry but are
// left out.
bool Enumerate(std::vector<st_DeviceInfo>& devices) {
  st_InputState& state = State();
  std::lock_guard<std::mutex> lock(state.m_Mutex);
  if (!state.m_Open) {
    os::Log(os::EN_LOG_ERROR, "subsystem", "input: devices enumerated before the layer was opened");
    return false;
  }
  for (auto const& [id, device] : state.m_Devices)
    if (device.m_Present) devices.push_back(device.m_Info);
  return true;
}

// The caller owns the handle and gives it back through CloseDevice. Handles of one device share
// its acquisition, ring, ranges and cooperation, because all of these live in st_DeviceData.
cl_Device* OpenDevice(uint32_t id) {
  st_InputState& state = State();
  std::lock_guard<std::mutex> lock(state.m_Mutex);
  st_DeviceData* device = FindLocked(state, id);
  if (!device || !device->m_Present) {
    os::Log(os::EN_LOG_WARNING, "subsystem", "input: no device %u", id);
    return nullptr;
  }
  ++device->m_OpenHandles;
  return new cl_Device(id);
}

void CloseDevice(cl_Device* device) {
  if (!device) return;
  st_InputState& state = State();
  {
    std::lock_guard<std::mutex> lock(state.m_Mutex);
    // The device may already be gone after Close; the handle is deleted below in either case.
    if (st_DeviceData* data = FindLocked(state, device->GetId())) {
      --data->m_OpenHandles;
      data->m_Notify = nullptr;
      data->m_Acquired = false;
    }
  }
  delete device;
}

bool cl_Device::GetInfo(st_DeviceInfo& info) const {
  st_InputState& state = State();
  std::lock_guard<std::mutex> lock(state.m_Mutex);
  st_DeviceData* device = FindLocked(state, m_Id);
  // Presence is not asked for, so the description of a removed device can still be read until
  // Close.
  if (!device) return false;
  info = device->m_Info;
  return true;
}

en_Result cl_Device::SetCooperation(st_Cooperation const& cooperation) {
  st_InputState& state = State();
  std::lock_guard<std::mutex> lock(state.m_Mutex);
  st_DeviceData* device = FindLocked(state, m_Id);
  if (!device) return EN_INPUT_LOST;
  // The desktop keeps the keyboard and the pointer for itself while we are in the background.
  if (!IsJoystick(*device) && !cooperation.m_Foreground && cooperation.m_Exclusive) {
    os::Log(os::EN_LOG_WARNING, "subsystem", "input: background exclusive access refused for %s",
            device->m_Info.m_Name.c_str());
    return EN_INVALID_PARAM;
  }
  // An acquired device is not touched at this point. The new setting counts at the next Acquire
  // and at the next loss of focus.
  device->m_Cooperation = cooperation;
  return EN_OK;
}

en_Result cl_Device::SetBufferSize(int records) {
  st_InputState& state = State();
  std::lock_guard<std::mutex> lock(state.m_Mutex);
  st_DeviceData* device = FindLocked(state, m_Id);
  if (!device) return EN_INPUT_LOST;
  // A size out of range is refused and the old size stays; it is not cut down to the limit. Zero
  // is allowed and turns buffering off.
  if (records < 0 || records > kMaxBufferSize) {
    os::Log(os::EN_LOG_WARNING, "subsystem", "input: buffer size %d refused for %s", records,
            device->m_Info.m_Name.c_str());
    return EN_INVALID_PARAM;
  }
  // Shrinking drops the oldest records that no longer fit, and this does not count as an overflow.
  // Going from 4 records to a size of 1 keeps the newest one.
  device->m_BufferSize = static_cast<size_t>(records);
  while (device->m_Ring.size() > device->m_BufferSize) device->m_Ring.pop_front();
  return EN_OK;
}

en_Result cl_Device::SetAxisRange(int offset, int minimum, int maximum) {
  st_InputState& state = State();
  std::lock_guard<std::mutex> lock(state.m_Mutex);
  st_DeviceData* device = FindLocked(state, m_Id);
  if (!device) return EN_INPUT_LOST;
  // The offset -1 stands for all axes and also gives axis -1, so the check below has to look at
  // the offset to tell it from an axis that was not found.
  int axis = offset == -1 ? -1 : AxisIndexOfOffset(*device, offset);
  // Equal limits are refused along with reversed ones: Scale needs a span above zero.
  if (!IsJoystick(*device) || minimum >= maximum || (offset != -1 && axis < 0)) {
    os::Log(os::EN_LOG_WARNING, "subsystem", "input: range %d .. %d of axis %d refused for %s",
            minimum, maximum, offset, device->m_Info.m_Name.c_str());
    return EN_INVALID_PARAM;
  }
  // Raw values are kept unscaled, so a new range shows in the next GetState without any movement.
  // Records already in the ring keep the value scaled with the old range.
  for (int i = 0; i < kMaxAxes; ++i) {
    if (axis == -1 || axis == i) {
      device->m_RangeMin[i] = minimum;
      device->m_RangeMax[i] = maximum;
    }
  }
  return EN_OK;
}

en_Result cl_Device::Acquire() {
  st_InputState& state = State();
  std::lock_guard<std::mutex> lock(state.m_Mutex);
  st_DeviceData* device = FindLocked(state, m_Id);
  if (!device || !device->m_Present) return EN_INPUT_LOST;
  // This leaves m_Lost as it was, so a device lost with the focus goes on reporting EN_INPUT_LOST
  // from its reads until an Acquire succeeds.
  if (device->m_Cooperation.m_Foreground && !state.m_Focus) return EN_NOT_ACQUIRED;
  // A fresh acquisition starts without old records or mouse movement. Acquiring again while
  // acquired returns EN_OK and keeps them, so repeated calls lose no input. Held keys and buttons
  // are kept in both cases.
  if (!device->m_Acquired) {
    device->m_Acquired = true;
    device->m_Lost = false;
    device->m_Ring.clear();
    device->m_Overflow = false;
    std::memset(device->m_MouseDelta, 0, sizeof device->m_MouseDelta);
  }
  return EN_OK;
}

en_Result cl_Device::Unacquire() {
  st_InputState& state = State();
  std::lock_guard<std::mutex> lock(state.m_Mutex);
  st_DeviceData* device = FindLocked(state, m_Id);
  if (!device) return EN_INPUT_LOST;
  device->m_Acquired = false;
  // Clearing the loss too makes later reads return EN_NOT_ACQUIRED, since the caller gave the
  // device up itself.
  device->m_Lost = false;
  return EN_OK;
}

// Nothing is fetched here: the Feed functions push input into the state as it comes. The result
// just tells whether the device can be read.
en_Result cl_Device::Poll() {
  st_InputState& state = State();
  std::lock_guard<std::mutex> lock(state.m_Mutex);
  return ReadableLocked(FindLocked(state, m_Id));
}

en_Result cl_Device::GetState(void* out, size_t size) {
  st_InputState& state = State();
  std::lock_guard<std::mutex> lock(state.m_Mutex);
  st_DeviceData* device = FindLocked(state, m_Id);
  // Checked before the arguments, so a lost device is reported as lost even when the buffer or
  // size is wrong.
  if (en_Result result = ReadableLocked(device); result != EN_OK) return result;
  if (!out) return EN_INVALID_PARAM;
  switch (device->m_Info.m_Kind) {
    case kKindMouse: {
      // The size must match exactly, here and in the other two cases; a larger buffer is refused
      // as well.
      if (size != sizeof(st_MouseState)) return EN_INVALID_PARAM;
      st_MouseState mouse{};
      mouse.m_X = device->m_MouseDelta[0];
      mouse.m_Y = device->m_MouseDelta[1];
      mouse.m_Z = device->m_MouseDelta[2];
      std::memcpy(mouse.m_Buttons, device->m_MouseButtons, sizeof mouse.m_Buttons);
      // Movement is handed out once: after dx of 3 and 4 a read gives 7, and the next read without
      // movement gives 0. Handles of the same mouse draw from the same total.
      std::memset(device->m_MouseDelta, 0, sizeof device->m_MouseDelta);
      std::memcpy(out, &mouse, sizeof mouse);
      return EN_OK;
    }
    case kKindKeyboard:
      if (size != kKeyboardStateSize) return EN_INVALID_PARAM;
      std::memcpy(out, device->m_Keys.data(), kKeyboardStateSize);
      return EN_OK;
    default: {
      if (size != sizeof(st_JoystickState)) return EN_INVALID_PARAM;
      st_JoystickState joystick{};
      int32_t values[kMaxAxes] = {};
      for (int i = 0; i < kMaxAxes; ++i)
        values[i] = Scale(device->m_RawAxes[i], device->m_RangeMin[i], device->m_RangeMax[i]);
      // Places beyond the device's axes stay 0 and do not get the scaled centre of their range.
      // Index 6 becomes slider 0 and index 7 slider 1.
      for (int i = 0; i < device->m_NumAxes && i < kMaxAxes; ++i) {
        if (i < 6)
          joystick.m_Axes[i] = values[i];
        else
          joystick.m_Sliders[i - 6] = values[i];
      }
      std::memcpy(joystick.m_Pov, device->m_Pov, sizeof joystick.m_Pov);
      std::memcpy(joystick.m_Buttons, device->m_Buttons, sizeof joystick.m_Buttons);
      std::memcpy(out, &joystick, sizeof joystick);
      return EN_OK;
    }
  }
}

en_Result cl_Device::GetRecords(st_Record* out, int& count) {
  st_InputState& state = State();
  std::lock_guard<std::mutex> lock(state.m_Mutex);
  st_DeviceData* device = FindLocked(state, m_Id);
  int wanted = count;
  // Set before the first error return, so the caller finds 0 records in count on any failure.
  count = 0;
  if (en_Result result = ReadableLocked(device); result != EN_OK) return result;
  if (device->m_BufferSize == 0) return EN_NOT_BUFFERED;
  if (wanted < 0 || (!out && wanted > 0)) return EN_INVALID_PARAM;
  // Hands over the oldest records first and removes them; what does not fit in the caller's buffer
  // waits for the next call.
  while (count < wanted && !device->m_Ring.empty()) {
    out[count++] = device->m_Ring.front();
    device->m_Ring.pop_front();
  }
  // This result comes with valid records: count and out are filled as for EN_OK, and the code adds
  // that older ones were dropped. It is reported once, even by a call that asked for 0 records.
  if (device->m_Overflow) {
    device->m_Overflow = false;
    return EN_BUFFER_OVERFLOW;
  }
  return EN_OK;
}

void cl_Device::SetNotify(fn_Notify notify, void* context) {
  st_InputState& state = State();
  std::lock_guard<std::mutex> lock(state.m_Mutex);
  if (st_DeviceData* device = FindLocked(state, m_Id)) {
    // A device has one notification, so a new one replaces the old. Null removes it.
    device->m_Notify = notify;
    device->m_NotifyContext = notify ? context : nullptr;
  }
}

uint32_t AddJoystickLocked(st_InputState& state, int kind, std::string const& name, int axes,
                           int buttons, int povs, std::vector<int> const& axisOffsets) {
  st_DeviceData device;
  uint32_t id = state.m_NextId++;
  device.m_Info = {id, kind, 0, name, {}};
  // The counts are held to the fixed array sizes, because the loops below and GetState index by
  // them.
  device.m_NumAxes = std::clamp(axes, 0, kMaxAxes);
  device.m_NumButtons = std::clamp(buttons, 0, kMaxButtons);
  device.m_NumPovs = std::clamp(povs, 0, kMaxPovs);
  // These arrays have no initialiser in the struct and must be filled before Scale uses them. The
  // default range passes raw values through unchanged.
  for (int i = 0; i < kMaxAxes; ++i) {
    device.m_RangeMin[i] = -32768;
    device.m_RangeMax[i] = 32767;
  }
  // Axes are listed by their place in the state; a controller names which ones it has.
  for (int i = 0; i < kMaxAxes; ++i) {
    // Without offsets the device has the first m_NumAxes places: 3 axes are X, Y and Z. With
    // offsets it has exactly the places named, which may leave gaps.
    bool has = axisOffsets.empty() ? i < device.m_NumAxes
                                   : std::find(axisOffsets.begin(), axisOffsets.end(),
                                               kAxisOffsets[i]) != axisOffsets.end();
    if (has) device.m_Info.m_Objects.push_back({kAxisTypes[i], kAxisOffsets[i], kAxisNames[i]});
  }
  // A controller's places may have gaps, for example X and the second slider. GetState copies the
  // first m_NumAxes places, so the count must cover all eight or the last ones would be cut off.
  if (!axisOffsets.empty()) device.m_NumAxes = kMaxAxes;
  // Hats lie kOffsetStep apart and buttons 1 apart. FeedPov and FeedButton work out the same
  // offsets, which lets a reader match a record to its object.
  for (int i = 0; i < device.m_NumPovs; ++i)
    device.m_Info.m_Objects.push_back(
        {EN_OBJECT_POV, kOffsetPov + kOffsetStep * i, "Hat Switch " + std::to_string(i + 1)});
  for (int i = 0; i < device.m_NumButtons; ++i)
    device.m_Info.m_Objects.push_back(
        {EN_OBJECT_BUTTON, kOffsetButton + i, "Button " + std::to_string(i + 1)});
  state.m_Devices.emplace(id, std::move(device));
  return id;
}

// ---- Input roads -------------------------------------------------------------------------

void FeedKey(int scanCode, bool down, bool repeat) {
  // Scan codes index the 256 entries of m_Keys directly.
  if (scanCode < 0 || scanCode > 255) return;
  st_InputState& state = State();
  st_Pending pending;
  {
    std::lock_guard<std::mutex> lock(state.m_Mutex);
    st_DeviceData* keyboard = FindLocked(state, kKeyboardId);
    if (!keyboard) return;
    bool was = keyboard->m_Keys[scanCode] & 0x80;
    // No change of state, so no record is made. A repeat of a held key still goes out as a message
    // with its last field 1; a second press without the repeat mark, or a second release, is
    // dropped.
    if (was == down) {
      if (down && repeat) pending.m_Messages.push_back({EN_INPUT_KEYDOWN, scanCode, 1});
    } else {
      keyboard->m_Keys[scanCode] = down ? 0x80 : 0;
      ChangeLocked(state, *keyboard, scanCode, down ? 0x80 : 0, pending);
      // Listeners hear keys whether or not the keyboard is acquired; acquisition governs the
      // record and the notification in ChangeLocked.
      pending.m_Messages.push_back({down ? EN_INPUT_KEYDOWN : EN_INPUT_KEYUP, scanCode, 0});
    }
  }
  pending.Run();
}

void FeedMouseMove(int dx, int dy, bool absolute, int x, int y) {
  st_InputState& state = State();
  st_Pending pending;
  {
    std::lock_guard<std::mutex> lock(state.m_Mutex);
    // While relative mode is applied, reported positions are not used and the pointer is moved on
    // by the deltas. The test is on the applied mode, not the wanted one, so it follows what the
    // backend has really switched to.
    if (absolute && !state.m_AppliedRelative) {
      state.m_PointerX = x;
      state.m_PointerY = y;
    } else {
      state.m_PointerX += dx;
      state.m_PointerY += dy;
    }
    st_DeviceData* mouse = FindLocked(state, kMouseId);
    // The pointer position is already updated, as it does not depend on acquisition. Nothing has
    // been gathered yet, so leaving without Run loses no callback.
    if (!mouse || !mouse->m_Acquired) return;
    mouse->m_MouseDelta[0] += dx;
    mouse->m_MouseDelta[1] += dy;
    // Negative movement is stored in two's complement: -1 becomes 0xFFFFFFFF, and a reader casts
    // it back to a signed value.
    if (dx) ChangeLocked(state, *mouse, kOffsetMouseX, static_cast<uint32_t>(dx), pending);
    if (dy) ChangeLocked(state, *mouse, kOffsetMouseY, static_cast<uint32_t>(dy), pending);
  }
  pending.Run();
}

void FeedMouseButton(int button, bool down) {
  if (button < 0 || button >= 8) return;
  st_InputState& state = State();
  st_Pending pending;
  {
    std::lock_guard<std::mutex> lock(state.m_Mutex);
    st_DeviceData* mouse = FindLocked(state, kMouseId);
    // A press of a held button or a release of a free one changes nothing and must not send a
    // second message.
    if (!mouse || bool(mouse->m_MouseButtons[button] & 0x80) == down) return;
    mouse->m_MouseButtons[button] = down ? 0x80 : 0;
    ChangeLocked(state, *mouse, kOffsetMouseButton + button, down ? 0x80 : 0, pending);
    pending.m_Messages.push_back({down ? EN_INPUT_BUTTONDOWN : EN_INPUT_BUTTONUP, button, 0,
                                  state.m_PointerX, state.m_PointerY});
  }
  pending.Run();
}

void FeedWheel(int delta) {
  if (delta == 0) return;
  st_InputState& state = State();
  st_Pending pending;
  {
    std::lock_guard<std::mutex> lock(state.m_Mutex);
    st_DeviceData* mouse = FindLocked(state, kMouseId);
    if (!mouse) return;
    // The message goes out even when the mouse is not acquired; the movement total and the record
    // below need acquisition.
    pending.m_Messages.push_back({EN_INPUT_WHEEL, 0, delta, state.m_PointerX, state.m_PointerY});
    if (mouse->m_Acquired) {
      mouse->m_MouseDelta[2] += delta;
      ChangeLocked(state, *mouse, kOffsetMouseWheel, static_cast<uint32_t>(delta), pending);
    }
  }
  pending.Run();
}

namespace {

// Runs a change of a present joystick under the lock, then the callbacks it gathered.
template <typename Fn>
void ChangeJoystick(uint32_t id, Fn change) {
  st_InputState& state = State();
  st_Pending pending;
  {
    std::lock_guard<std::mutex> lock(state.m_Mutex);
    st_DeviceData* device = FindLocked(state, id);
    // Input for an unknown or removed id is dropped quietly, and the ids of mouse and keyboard are
    // refused too.
    if (!device || !device->m_Present || !IsJoystick(*device)) return;
    // The change runs under the lock, so it must not call anything that locks again, nor keep its
    // references afterwards.
    change(state, *device, pending);
  }
  pending.Run();
}

}  // namespace

void FeedAxis(uint32_t id, int axis, int32_t raw) {
  if (axis < 0 || axis >= kMaxAxes) return;
  // Scale maps into the range just for raw values within these limits; 40000 is taken as 32767.
  raw = std::clamp(raw, -32768, 32767);
  ChangeJoystick(id, [&](st_InputState& state, st_DeviceData& device, st_Pending& pending) {
    if (device.m_RawAxes[axis] == raw) return;
    device.m_RawAxes[axis] = raw;
    // The record holds the value scaled with the range of this moment. The test above compares raw
    // values, so a small step may repeat a value: with range 0 .. 1, raw 0 and raw 1 both give 1.
    int32_t value = Scale(raw, device.m_RangeMin[axis], device.m_RangeMax[axis]);
    ChangeLocked(state, device, kAxisOffsets[axis], static_cast<uint32_t>(value), pending);
  });
}

void FeedButton(uint32_t id, int button, bool down) {
  if (button < 0 || button >= kMaxButtons) return;
  ChangeJoystick(id, [&](st_InputState& state, st_DeviceData& device, st_Pending& pending) {
    if (bool(device.m_Buttons[button] & 0x80) == down) return;
    device.m_Buttons[button] = down ? 0x80 : 0;
    ChangeLocked(state, device, kOffsetButton + button, down ? 0x80 : 0, pending);
  });
}

void FeedPov(uint32_t id, int pov, uint32_t value) {
  // A hat value is either kPovCentred or below 36000; 35999 passes and 36000 is dropped.
  if (pov < 0 || pov >= kMaxPovs || (value != kPovCentred && value >= 36000)) return;
  ChangeJoystick(id, [&](st_InputState& state, st_DeviceData& device, st_Pending& pending) {
    if (device.m_Pov[pov] == value) return;
    device.m_Pov[pov] = value;
    ChangeLocked(state, device, kOffsetPov + kOffsetStep * pov, value, pending);
  });
}

// Losing the focus lets go of everything held, so no key or button sticks while another
// program has the input, and takes foreground devices away until they are acquired again.
void FeedFocus(bool focus) {
  st_InputState& state = State();
  st_Pending pending;
  {
    std::lock_guard<std::mutex> lock(state.m_Mutex);
    // Repeated focus messages stop here, so the releases below are made once per loss. Gaining the
    // focus acquires nothing by itself.
    if (state.m_Focus == focus) return;
    state.m_Focus = focus;
    if (!focus) {
      if (st_DeviceData* keyboard = FindLocked(state, kKeyboardId)) {
        for (int key = 0; key < 256; ++key) {
          if (!(keyboard->m_Keys[key] & 0x80)) continue;
          keyboard->m_Keys[key] = 0;
          ChangeLocked(state, *keyboard, key, 0, pending);
          // One message per held key, acquired or not, so a listener that saw the press also sees
          // a release.
          pending.m_Messages.push_back({EN_INPUT_KEYUP, key, 0});
        }
      }
      if (st_DeviceData* mouse = FindLocked(state, kMouseId)) {
        for (int button = 0; button < 8; ++button) {
          if (!(mouse->m_MouseButtons[button] & 0x80)) continue;
          mouse->m_MouseButtons[button] = 0;
          ChangeLocked(state, *mouse, kOffsetMouseButton + button, 0, pending);
          pending.m_Messages.push_back(
              {EN_INPUT_BUTTONUP, button, 0, state.m_PointerX, state.m_PointerY});
        }
      }
      // This has to follow the releases above: ChangeLocked ignores unacquired devices, so taking
      // them away first would suppress the release notifications. Devices with background
      // cooperation stay acquired.
      for (auto& [id, device] : state.m_Devices) {
        if (device.m_Acquired && device.m_Cooperation.m_Foreground) {
          device.m_Acquired = false;
          device.m_Lost = true;
        }
      }
    }
  }
  pending.Run();
}

// ---- Pointer and messages ------------------------------------------------------------------

bool GetPointerPosition(int& x, int& y) {
  st_InputState& state = State();
  std::lock_guard<std::mutex> lock(state.m_Mutex);
  x = state.m_PointerX;
  y = state.m_PointerY;
  return true;
}

void WarpPointer(int x, int y) {
  st_InputState& state = State();
  std::lock_guard<std::mutex> lock(state.m_Mutex);
  state.m_PointerX = x;
  state.m_PointerY = y;
  // The stored position changes at once, so GetPointerPosition reports the target straight away,
  // while the flag leaves the move on screen to be done later.
  state.m_WarpPending = true;
}

void SetPointerRelative(bool relative) {
  st_InputState& state = State();
  std::lock_guard<std::mutex> lock(state.m_Mutex);
  // Records a wish and nothing more. FeedMouseMove keeps its present way of reading movement until
  // m_AppliedRelative changes.
  state.m_WantRelative = relative;
}

void SetPointerGrab(bool grab) {
  st_InputState& state = State();
  std::lock_guard<std::mutex> lock(state.m_Mutex);
  state.m_WantGrab = grab;
}

bool AddMessageListener(fn_InputMessage listener, void* context) {
  st_InputState& state = State();
  std::lock_guard<std::mutex> lock(state.m_Mutex);
  // Run calls listeners without testing for null, so null must not enter the list.
  if (!listener) return false;
  for (auto const& entry : state.m_Listeners)
    if (entry.m_Fn == listener && entry.m_Context == context) return false;
  // The function and context together identify a listener: the same function may be added again
  // with another context. Messages reach listeners in the order they were added.
  state.m_Listeners.push_back({listener, context});
  return true;
}

bool RemoveMessageListener(fn_InputMessage listener, void* context) {
  st_InputState& state = State();
  std::lock_guard<std::mutex> lock(state.m_Mutex);
  auto it = std::find_if(
      state.m_Listeners.begin(), state.m_Listeners.end(),
      [&](auto const& entry) { return entry.m_Fn == listener && entry.m_Context == context; });
  if (it == state.m_Listeners.end()) return false;
  // A listener may remove itself or another one during a message, as Run holds no lock during the
  // call and checks this list before each one.
  state.m_Listeners.erase(it);
  return true;
}

bool IsKeyDown(int scanCode) {
  if (scanCode < 0 || scanCode > 255) return false;
  st_InputState& state = State();
  std::lock_guard<std::mutex> lock(state.m_Mutex);
  st_DeviceData* keyboard = FindLocked(state, kKeyboardId);
  // Reads the tracked state, so it needs no acquired keyboard. It gives false once Close has
  // removed the device.
  return keyboard && (keyboard->m_Keys[scanCode] & 0x80);
}

bool IsMouseButtonDown(int button) {
  if (button < 0 || button >= 8) return false;
  st_InputState& state = State();
  std::lock_guard<std::mutex> lock(state.m_Mutex);
  st_DeviceData* mouse = FindLocked(state, kMouseId);
  return mouse && (mouse->m_MouseButtons[button] & 0x80);
}

// ---- Test hooks ----------------------------------------------------------------------------

namespace testing {

// The repeat mark is off, so pressing a key that is already down has no effect.
void Key(int scanCode, bool down) { FeedKey(scanCode, down, false); }
// Not absolute, so the pointer moves by the deltas: from 0, 0 a move of 5, -2 ends at 5, -2.
void MouseMove(int dx, int dy) { FeedMouseMove(dx, dy, false, 0, 0); }
void MouseButton(int button, bool down) { FeedMouseButton(button, down); }
// One notch counts as 120: 2 notches feed 240, and -1 feeds -120.
void Wheel(int notches) { FeedWheel(notches * 120); }

uint32_t AddGamepad(int axes, int buttons, int hats, bool forceFeedback) {
  st_InputState& state = State();
  std::lock_guard<std::mutex> lock(state.m_Mutex);
  uint32_t id = AddJoystickLocked(state, kKindGamepad, "Test Gamepad", axes, buttons, hats, {});
  // The entry is certain to exist, as the lock has been held since it was added.
  st_DeviceData& device = state.m_Devices.at(id);
  if (forceFeedback) {
    device.m_Info.m_Caps |= kCapsForcefeedback;
    device.m_RecordsEffects = true;
    // At most two axes take effects: a gamepad with 6 axes gets 2, one with 1 axis gets 1.
    device.m_HapticAxes = std::min(device.m_NumAxes, 2);
  }
  return id;
}

bool SetAxis(uint32_t id, int axis, int raw) {
  FeedAxis(id, axis, raw);
  return true;
}
bool SetButton(uint32_t id, int button, bool down) {
  FeedButton(id, button, down);
  return true;
}
bool SetHat(uint32_t id, int hat, uint32_t pov) {
  FeedPov(id, hat, pov);
  return true;
}

bool RemoveDevice(uint32_t id) {
  st_InputState& state = State();
  std::lock_guard<std::mutex> lock(state.m_Mutex);
  st_DeviceData* device = FindLocked(state, id);
  if (!device || !device->m_Present) return false;
  // The entry stays in the map, so open handles get EN_INPUT_LOST and can still read the
  // description. A second removal returns false.
  device->m_Present = false;
  device->m_Acquired = false;
  CloseDeviceBackendLocked(*device);
  return true;
}

std::vector<st_EffectCall> GetRecordedEffects() {
  st_InputState& state = State();
  std::lock_guard<std::mutex> lock(state.m_Mutex);
  return state.m_EffectCalls;
}

void Reset() {
  // Called before the lock is taken, because Close locks the same mutex itself.
  Close();
  st_InputState& state = State();
  std::lock_guard<std::mutex> lock(state.m_Mutex);
  state.m_Effects.clear();
  state.m_Listeners.clear();
  state.m_EffectCalls.clear();
  // Ids and sequence numbers start again from the values in st_InputState, so each test sees the
  // same ones: the first gamepad is 16 and the first record has sequence 1.
  state.m_NextId = 16;
  state.m_Sequence = 0;
  state.m_PointerX = state.m_PointerY = 0;
  state.m_WantRelative = state.m_WantGrab = state.m_WarpPending = false;
  state.m_AppliedRelative = state.m_AppliedGrab = false;
  state.m_Focus = false;
}

}  // namespace testing

}  // namespace yarvo::platform::input
