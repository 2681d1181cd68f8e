#include "shellkit/input/DInput81.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <iterator>
#include <mutex>

#include "../InputInternal.h"
#include "input/Effect.h"
#include "input/Input.h"
#include "input/Keys.h"
#include "kernel/SyncObjects.h"
#include "kernel/Thread.h"
#include "kernel/UnicodeString.h"
#include "shellkit/input/DeviceManager.h"
#include "shellkit/input/FFEffect.h"
#include "window/Window.h"

namespace yarvo::shellkit {

namespace layer = platform::input;
using C = cl_DeviceConstants;

cl_DInput81* cl_DInput81::ms_pInstance = nullptr;
bool cl_DInput81::ms_Created = false;

namespace {

constexpr char const* kSourceFile = ".\\SourceCode\\input\\windows\\dinput81.cpp";
// Acquiring a device that went away is tried this often before the library gives up on it.
constexpr int kAcquireAttempts = 3;
// How long the stop of an event thread waits for it to end.
constexpr unsigned kThreadStopMs = 2000;
constexpr int kRecordsPerPoll = 16;

void Warn(int line, char const* text) { InputLog(EN_INPUTLOG_WARNING, kSourceFile, line, text); }
void Error(int line, char const* text) { InputLog(EN_INPUTLOG_ERROR, kSourceFile, line, text); }

layer::cl_Device* LayerDevice(cl_Device* device) {
  return device ? static_cast<layer::cl_Device*>(device->GetDeviceHandle()) : nullptr;
}

cl_DeviceInitSettings const& Settings() {
  static cl_DeviceInitSettings defaults;
  cl_DeviceManager* manager = cl_DeviceManager::PeekInstance();
  return manager ? manager->GetInitSettings() : defaults;
}

int DeadZone(int value) {
  int zone = Settings().m_DeadZone;
  return value > -zone && value < zone ? 0 : value;
}

// The axis classes in the order of their offsets (X, Y, Z, Rx, Ry, Rz); the mouse's X, Y and
// wheel lie at the same offsets as a joystick's X, Y and Z.
constexpr int kAxisClasses[] = {C::DEVICEINPUT_XAXIS,        C::DEVICEINPUT_YAXIS,
                                C::DEVICEINPUT_ZAXIS,        C::DEVICEINPUT_XAXIS_ROTATE,
                                C::DEVICEINPUT_YAXIS_ROTATE, C::DEVICEINPUT_ZAXIS_ROTATE};
constexpr int kAxisCount = static_cast<int>(std::size(kAxisClasses));
static_assert(layer::kOffsetMouseX == layer::kOffsetAxis &&
              layer::kOffsetMouseWheel == layer::kOffsetAxis + 2 * layer::kOffsetStep);

bool IsAxisOffset(int offset) {
  return offset >= layer::kOffsetAxis &&
         offset < layer::kOffsetAxis + kAxisCount * layer::kOffsetStep &&
         (offset - layer::kOffsetAxis) % layer::kOffsetStep == 0;
}

int AxisClassOfOffset(int offset) {
  return IsAxisOffset(offset) ? kAxisClasses[(offset - layer::kOffsetAxis) / layer::kOffsetStep]
                              : 0;
}

int OffsetOfAxisClass(int inputClass) {
  for (int i = 0; i < kAxisCount; ++i)
    if (kAxisClasses[i] == inputClass) return layer::kOffsetAxis + i * layer::kOffsetStep;
  return -1;
}

// The mouse buttons the library names, in the order of their offsets from kOffsetMouseButton.
constexpr int kMouseButtons[] = {C::DEVICEINPUT_LEFT_MOUSEBUTTON, C::DEVICEINPUT_RIGHT_MOUSEBUTTON,
                                 C::DEVICEINPUT_MIDDLE_MOUSEBUTTON};
constexpr int kMouseButtonCount = static_cast<int>(std::size(kMouseButtons));
// What a joystick's state block holds.
constexpr int kJoystickButtons = static_cast<int>(sizeof(layer::st_JoystickState::m_Buttons));
constexpr int kJoystickSliders =
    static_cast<int>(sizeof(layer::st_JoystickState::m_Sliders) / sizeof(int32_t));
constexpr int kJoystickPovs =
    static_cast<int>(sizeof(layer::st_JoystickState::m_Pov) / sizeof(uint32_t));

// Whether `offset` lies in the run of `count` inputs that starts at `first`, `step` bytes apart.
bool InRun(int offset, int first, int count, int step) {
  return offset >= first && offset < first + count * step && (offset - first) % step == 0;
}

cl_DeviceInput* Nth(cl_Device* device, int inputClass, int n) {
  std::vector<cl_SmartPointer<cl_DeviceInput>> inputs;
  device->GetInputsBySpecialClass(inputClass, inputs);
  return n >= 0 && n < static_cast<int>(inputs.size()) ? static_cast<cl_DeviceInput*>(inputs[n])
                                                       : nullptr;
}

int PovValue(uint32_t value) {
  return (value & 0xFFFF) == 0xFFFF ? -1 : static_cast<int>(value / 100);
}

void LayerNotify(void* context);

class cl_LockPair {
 public:
  cl_LockPair(kernel::i_SimpleSyncObject* first, kernel::i_SimpleSyncObject* second)
      : m_pFirst(first), m_pSecond(second) {
    if (m_pFirst) m_pFirst->Lock();
    if (m_pSecond) m_pSecond->Lock();
  }
  ~cl_LockPair() {
    if (m_pSecond) m_pSecond->Unlock();
    if (m_pFirst) m_pFirst->Unlock();
  }
  cl_LockPair(cl_LockPair const&) = delete;
  cl_LockPair& operator=(cl_LockPair const&) = delete;

 private:
  kernel::i_SimpleSyncObject* m_pFirst;
  kernel::i_SimpleSyncObject* m_pSecond;
};

}  // namespace

// An event thread and the wake-ups it waits for: the devices whose data arrived. A suspended
// thread keeps collecting wake-ups but handles none until it is resumed.
class cl_InputEventThread : public kernel::cl_Thread {
 public:
  cl_InputEventThread(cl_DInput81* library, st_EventThread* owner)
      : m_pLibrary(library), m_pState(owner) {}
  int Run() override {
    m_pLibrary->RunEventThread(m_pState);
    return 0;
  }

 private:
  cl_DInput81* m_pLibrary;
  st_EventThread* m_pState;
};

struct st_EventThread {
  std::mutex m_Mutex;
  std::condition_variable m_Wake;
  std::vector<cl_Device*> m_Signalled;
  bool m_Suspended = true;
  bool m_Stop = false;
  cl_InputEventThread* m_pThread = nullptr;

  void Signal(cl_Device* device) {
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      if (std::find(m_Signalled.begin(), m_Signalled.end(), device) == m_Signalled.end())
        m_Signalled.push_back(device);
    }
    m_Wake.notify_one();
  }
  void SetSuspended(bool suspended) {
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      m_Suspended = suspended;
    }
    m_Wake.notify_one();
  }
  // Null when the thread must end.
  cl_Device* Wait() {
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Wake.wait(lock, [&] { return m_Stop || (!m_Suspended && !m_Signalled.empty()); });
    if (m_Stop) return nullptr;
    cl_Device* device = m_Signalled.front();
    m_Signalled.erase(m_Signalled.begin());
    return device;
  }
  // Ends the thread within the bound; false when it did not end in time.
  bool Stop() {
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      m_Stop = true;
    }
    m_Wake.notify_one();
    return !m_pThread || m_pThread->Join(kThreadStopMs);
  }
};

// The device's notification: the layer calls it when new data arrives.
struct st_Signal {
  std::atomic<st_EventThread*> m_pThread{nullptr};
  cl_Device* m_pDevice = nullptr;
};

namespace {
void LayerNotify(void* context) {
  st_Signal* signal = static_cast<st_Signal*>(context);
  if (st_EventThread* thread = signal->m_pThread.load()) thread->Signal(signal->m_pDevice);
}

void WindowListener(platform::window::st_Message const& message, void* context) {
  static_cast<cl_DInput81*>(context)->OnWindowMessage(message.m_Type, message.m_Param);
}

st_EventThread* StartThread(cl_DInput81* library) {
  st_EventThread* state = new st_EventThread;
  state->m_pThread = new cl_InputEventThread(library, state);
  if (!state->m_pThread->Create(false, 524288)) {
    delete state->m_pThread;
    delete state;
    return nullptr;
  }
  return state;
}

// False when the thread did not end in time; it is then left to end by itself.
bool EndThread(st_EventThread* state) {
  bool ended = state->Stop();
  if (ended) {
    delete state->m_pThread;
    delete state;
  }
  return ended;
}
}  // namespace

cl_DInput81* cl_DInput81::GetInstance() {
  if (!ms_Created) {
    ms_Created = true;
    ms_pInstance = new cl_DInput81;
    if (!ms_pInstance->Init()) return nullptr;
    return ms_pInstance;
  }
  return ms_pInstance && ms_pInstance->m_pCriticalSection ? ms_pInstance : nullptr;
}

bool cl_DInput81::Init() {
  if (!layer::Open()) {
    Error(403, "Couldn`t initialize the dinput8.1 interface");
    return false;
  }
  m_pCriticalSection = kernel::cl_KernelObjectsFactory::CreateCriticalSection();
  // After the layer's own hook, so that the layer knows of a focus change before we acquire.
  m_Listening = platform::window::AddListener(&WindowListener, this);
  return true;
}

cl_DInput81::~cl_DInput81() {
  if (m_Listening) platform::window::RemoveListener(&WindowListener, this);
  for (st_EventThread* thread : m_Threads) EndThread(thread);
  if (m_pSharedThread) EndThread(m_pSharedThread);
  for (void* device : m_OpenedDevices) {
    static_cast<layer::cl_Device*>(device)->SetNotify(nullptr, nullptr);
    layer::CloseDevice(static_cast<layer::cl_Device*>(device));
  }
  layer::Close();
  if (m_pCriticalSection)
    kernel::cl_KernelObjectsFactory::DestroyCriticalSection(m_pCriticalSection);
  if (ms_pInstance == this) {
    ms_pInstance = nullptr;
    ms_Created = false;
  }
}

void cl_DInput81::OnWindowMessage(int type, int param) {
  cl_DeviceManager* manager = cl_DeviceManager::PeekInstance();
  if (!manager || manager->GetInputLibrary() != this) return;
  if (type == platform::window::EN_MSG_SETFOCUS) {
    manager->StartEventHandling();
    if (!manager->ActivateAllDevices()) Warn(46, "couldn`t activate all devices");
  } else if (type == platform::window::EN_MSG_KILLFOCUS) {
    manager->SuspendEventHandling();
    if (!manager->DeactivateAllDevices()) Warn(56, "couldn`t deactivate all devices");
  } else if (type == platform::window::EN_MSG_ACTIVATEAPP) {
    if (param) {
      if (!manager->ActivateAllDevices()) Warn(66, "couldn`t activate all devices");
    } else if (!manager->DeactivateAllDevices()) {
      Warn(75, "couldn`t deactivate all devices");
    }
  }
}

void cl_DInput81::GetMousePosition(int& x, int& y) {
  int originX = 0, originY = 0;
  layer::GetPointerPosition(x, y);
  platform::window::GetClientOrigin(originX, originY);
  x += originX;
  y += originY;
}

bool cl_DInput81::EnumerateDevices() {
  std::vector<layer::st_DeviceInfo> devices;
  if (!layer::Enumerate(devices)) {
    Error(369, "Couldn`t enumerate the devices");
    return false;
  }
  for (layer::st_DeviceInfo const& info : devices)
    CreateDeviceFromLayer(info.m_Id, info.m_Kind, info.m_Caps,
                          kernel::cl_String(info.m_Name.c_str()));
  cl_DeviceManager* manager = cl_DeviceManager::GetInstance();
  for (int i = 0; i < manager->GetNumOfJoysticks(); ++i)
    manager->GetJoystickByNumber(i)->SetDeviceIndexForDeviceType(i);
  return true;
}

bool cl_DInput81::CreateDeviceFromLayer(uint32_t id, int kind, uint32_t caps,
                                        kernel::cl_String const& name) {
  layer::cl_Device* handle = layer::OpenDevice(id);
  if (!handle) {
    Warn(173, "Couldn`t create a device");
    return false;
  }
  m_OpenedDevices.push_back(handle);
  cl_DeviceManager* manager = cl_DeviceManager::GetInstance();
  int deviceClass = 0;
  if (kind == layer::kKindMouse) {
    deviceClass = C::DEVICEMOUSE;
    manager->SetMouseAvailable(true);
  } else if (kind == layer::kKindKeyboard) {
    deviceClass = C::DEVICEKEYBOARD;
    manager->SetKeyAvailable(true);
  } else if (kind == layer::kKindJoystick || kind == layer::kKindGamepad) {
    deviceClass = C::DEVICEGAMEPAD;
    manager->SetPadAvailable(true);
  } else {
    Warn(215, "Unsupported device type");
    return false;
  }
  cl_Device* device = manager->AddDevice(handle, deviceClass, name);
  if (!device) return false;
  if (deviceClass == C::DEVICEKEYBOARD) m_pKeyboard = device;
  if (caps & layer::kCapsForcefeedback) device->SetFFAble(true);
  if (deviceClass != C::DEVICEKEYBOARD) {
    EnumerateInputs(device);
    handle->SetBufferSize(kRecordsPerPoll);
  }
  if (!SetCooperativeLevel(manager->GetInitSettings(), device))
    Warn(250, "Couldn`t set the cooperative level for a device");
  device->SetCriticalSection(kernel::cl_KernelObjectsFactory::CreateCriticalSection());
  return true;
}

bool cl_DInput81::EnumerateInputs(cl_Device* device) {
  layer::cl_Device* handle = LayerDevice(device);
  layer::st_DeviceInfo info;
  if (!handle || !handle->GetInfo(info)) {
    Error(424, "Couldn`t enumerate the device inputs");
    return false;
  }
  bool gamepad = device->GetDeviceClass() == C::DEVICEGAMEPAD;
  int range = Settings().m_AxisRange;
  for (layer::st_ObjectInfo const& object : info.m_Objects) {
    kernel::cl_String id;
    id.Format(16, "%d", object.m_Offset);
    st_InputClass classes{0, 0};
    switch (object.m_Type) {
      case layer::EN_OBJECT_BUTTON:
        classes = {C::DEVICEINPUT_BUTTON, C::DEVICEINPUT_BUTTON};
        if (device->GetDeviceClass() == C::DEVICEMOUSE) {
          if (InRun(object.m_Offset, layer::kOffsetMouseButton, kMouseButtonCount, 1))
            classes.m_InputClass = kMouseButtons[object.m_Offset - layer::kOffsetMouseButton];
        }
        break;
      case layer::EN_OBJECT_POV:
        classes = {C::DEVICEINPUT_POV, C::DEVICEINPUT_AXIS};
        break;
      default:
        classes = {object.m_Type == layer::EN_OBJECT_SLIDER ? C::DEVICEINPUT_SLIDER
                                                            : AxisClassOfOffset(object.m_Offset),
                   C::DEVICEINPUT_AXIS};
        if (gamepad && handle->SetAxisRange(object.m_Offset, -range, range) != layer::EN_OK)
          Warn(350, "Couldn`t set the device property");
        break;
    }
    device->AddInput(id, classes, kernel::cl_String(object.m_Name.c_str()));
  }
  return true;
}

bool cl_DInput81::SetCooperativeLevel(cl_DeviceInitSettings const& settings, cl_Device* device) {
  layer::cl_Device* handle = LayerDevice(device);
  if (!handle) return false;
  bool polled = handle->Poll() == layer::EN_OK;
  if (polled) handle->Unacquire();
  layer::st_Cooperation cooperation;
  if (device->GetDeviceClass() == C::DEVICEGAMEPAD) {
    cooperation.m_Foreground = true;
    cooperation.m_Exclusive = true;
  } else {
    bool known =
        (settings.m_Cooperation == C::INIT_BACKGROUND ||
         settings.m_Cooperation == C::INIT_FOREGROUND) &&
        (settings.m_Access == C::INIT_EXCLUSIVE || settings.m_Access == C::INIT_NONEXCLUSIVE);
    if (!known) return polled && Activate(device);
    if (settings.m_Cooperation == C::INIT_BACKGROUND && settings.m_Access == C::INIT_EXCLUSIVE) {
      Warn(605, "Cooperative-Level-Setting not available for mouse and keyboard in dinput 8.1");
      return false;
    }
    cooperation.m_Foreground = settings.m_Cooperation == C::INIT_FOREGROUND;
    cooperation.m_Exclusive = settings.m_Access == C::INIT_EXCLUSIVE;
    cooperation.m_NoWinKey =
        settings.m_NoWindowsKey && device->GetDeviceClass() == C::DEVICEKEYBOARD;
  }
  layer::en_Result result = handle->SetCooperation(cooperation);
  if (result != layer::EN_OK) {
    if (device->GetDeviceClass() != C::DEVICEGAMEPAD && result != layer::EN_INVALID_PARAM)
      Warn(657, "Couldn`t set the cooperative level for the device");
    return false;
  }
  return Activate(device);
}

bool cl_DInput81::Activate(cl_Device* device) {
  layer::cl_Device* handle = LayerDevice(device);
  if (!handle) return false;
  // Only a device that went away answers "input lost"; trying again a few times is enough.
  for (int attempt = 0; attempt < kAcquireAttempts; ++attempt)
    if (handle->Acquire() != layer::EN_INPUT_LOST) return true;
  Error(958, "Couldn`t aquire the device");
  return false;
}

bool cl_DInput81::Deactivate(cl_Device* device) {
  layer::cl_Device* handle = LayerDevice(device);
  if (!handle || handle->Unacquire() != layer::EN_OK) {
    Warn(570, "Couldn`t release the device");
    return false;
  }
  return true;
}

bool cl_DInput81::PollDevice(cl_Device* device) {
  layer::cl_Device* handle = LayerDevice(device);
  if (!handle) return false;
  // Held until the poll returns, whichever way it leaves.
  kernel::cl_SingleLock lock(device->GetCriticalSection(), true);
  device->StorePreviousData();
  bool applied = false;
  if (handle->Poll() != layer::EN_OK && !Activate(device)) return false;
  int deviceClass = device->GetDeviceClass();
  if (device->HasBufferedMode()) {
    layer::st_Record records[kRecordsPerPoll];
    int count = kRecordsPerPoll;
    layer::en_Result result = handle->GetRecords(records, count);
    if (result == layer::EN_NOT_BUFFERED) {
      kernel::cl_String text("buffered mode not enabled for device: ");
      text += device->GetDeviceName();
      Warn(474, text.GetBuffer());
    }
    for (int i = 0; i < count; ++i) {
      layer::st_Record const& record = records[i];
      int offset = static_cast<int>(record.m_Offset);
      int data = static_cast<int>(record.m_Data);
      float seconds = static_cast<float>(record.m_TimeMs) * 0.001f;
      cl_DeviceInput* input = nullptr;
      if (deviceClass == C::DEVICEMOUSE) {
        if (InRun(offset, layer::kOffsetMouseX, 3, layer::kOffsetStep)) {
          if ((input = device->GetAxisByClass(AxisClassOfOffset(offset)))) input->SetAxisData(data);
        } else if (InRun(offset, layer::kOffsetMouseButton, kMouseButtonCount, 1)) {
          if ((input = device->GetButtonByClass(kMouseButtons[offset - layer::kOffsetMouseButton])))
            input->SetButtonState(data & 0x80, false, -1, -1);
        }
      } else if (deviceClass == C::DEVICEGAMEPAD) {
        if (InRun(offset, layer::kOffsetButton, kJoystickButtons, 1)) {
          if ((input = Nth(device, C::DEVICEINPUT_BUTTON, offset - layer::kOffsetButton)))
            input->SetButtonState(data & 0x80, false, -1, -1);
        } else if (InRun(offset, layer::kOffsetSlider, kJoystickSliders, layer::kOffsetStep)) {
          if ((input = Nth(device, C::DEVICEINPUT_SLIDER,
                           (offset - layer::kOffsetSlider) / layer::kOffsetStep)))
            input->SetAxisData(DeadZone(data));
        } else if (InRun(offset, layer::kOffsetPov, kJoystickPovs, layer::kOffsetStep)) {
          if ((input = Nth(device, C::DEVICEINPUT_POV,
                           (offset - layer::kOffsetPov) / layer::kOffsetStep)))
            input->SetAxisData(PovValue(record.m_Data));
        } else if (IsAxisOffset(offset)) {
          if ((input = device->GetAxisByClass(AxisClassOfOffset(offset))))
            input->SetAxisData(DeadZone(data));
        }
      }
      if (input) input->SetTimestamp(seconds);
    }
    applied = true;
  } else if (deviceClass == C::DEVICEMOUSE) {
    layer::st_MouseState state{};
    layer::en_Result result = handle->GetState(&state, sizeof state);
    if (result == layer::EN_OK) {
      if (cl_DeviceInput* x = device->GetAxisByClass(C::DEVICEINPUT_XAXIS))
        x->SetAxisData(state.m_X);
      if (cl_DeviceInput* y = device->GetAxisByClass(C::DEVICEINPUT_YAXIS))
        y->SetAxisData(state.m_Y);
      if (cl_DeviceInput* z = device->GetAxisByClass(C::DEVICEINPUT_ZAXIS))
        z->SetAxisData(state.m_Z);
      std::vector<cl_SmartPointer<cl_DeviceInput>> buttons;
      device->GetInputsByClass(C::DEVICEINPUT_BUTTON, buttons);
      // The state's X and Y are movements since the last read, not a place on the screen: a
      // press carries no position, as a buffered record's does not, and readers ask the library
      // where the cursor is.
      for (size_t i = 0; i < buttons.size() && i < std::size(state.m_Buttons); ++i)
        buttons[i]->SetButtonState(state.m_Buttons[i] & 0x80, false, -1, -1);
      applied = true;
    } else if (result != layer::EN_INPUT_LOST && result != layer::EN_NOT_ACQUIRED) {
      Warn(509, "Couldn`t get the device state for the mouse");
    }
  } else if (deviceClass == C::DEVICEKEYBOARD) {
    unsigned char keys[layer::kKeyboardStateSize];
    layer::en_Result result = handle->GetState(keys, sizeof keys);
    if (result == layer::EN_OK) {
      InputLog(EN_INPUTLOG_INFO, kSourceFile, __LINE__, "Set Keyboard Input");
      std::copy(
          keys, keys + sizeof keys,
          reinterpret_cast<unsigned char*>(static_cast<cl_DeviceKeyboard*>(device)->GetKeymap()));
      applied = true;
    } else if (result != layer::EN_INPUT_LOST && result != layer::EN_NOT_ACQUIRED) {
      Warn(527, "Couldn`t get the device state for the keyboard");
    }
  } else if (deviceClass == C::DEVICEGAMEPAD) {
    layer::st_JoystickState state{};
    layer::en_Result result = handle->GetState(&state, sizeof state);
    if (result == layer::EN_OK) {
      std::vector<cl_SmartPointer<cl_DeviceInput>> list;
      device->GetInputsBySpecialClass(C::DEVICEINPUT_BUTTON, list);
      for (size_t i = 0; i < list.size() && i < std::size(state.m_Buttons); ++i)
        list[i]->SetButtonState(state.m_Buttons[i] & 0x80, false, -1, -1);
      list.clear();
      device->GetInputsBySpecialClass(C::DEVICEINPUT_SLIDER, list);
      for (size_t i = 0; i < list.size() && i < std::size(state.m_Sliders); ++i)
        list[i]->SetAxisData(state.m_Sliders[i]);
      list.clear();
      device->GetInputsBySpecialClass(C::DEVICEINPUT_POV, list);
      for (size_t i = 0; i < list.size() && i < std::size(state.m_Pov); ++i)
        list[i]->SetAxisData(PovValue(state.m_Pov[i]));
      static constexpr int kAxes[] = {
          C::DEVICEINPUT_XAXIS,        C::DEVICEINPUT_YAXIS,        -1,
          C::DEVICEINPUT_XAXIS_ROTATE, C::DEVICEINPUT_YAXIS_ROTATE, C::DEVICEINPUT_ZAXIS_ROTATE};
      for (int i = 0; i < 6; ++i)
        if (cl_DeviceInput* axis = kAxes[i] < 0 ? nullptr : device->GetAxisByClass(kAxes[i]))
          axis->SetAxisData(DeadZone(state.m_Axes[i]));
      if (cl_DeviceInput* z = device->GetAxisByClass(C::DEVICEINPUT_ZAXIS)) {
        int value = -state.m_Axes[2];
        if (std::abs(value - z->GetPrevAxisData()) >= Settings().m_DeadZone) z->SetAxisData(value);
      }
      applied = true;
    } else if (result != layer::EN_INPUT_LOST && result != layer::EN_NOT_ACQUIRED) {
      Warn(545, "Couldn`t get the device state for the gamepad");
    }
  } else {
    Error(553, "invalid device handle");
  }
  return applied;
}

void cl_DInput81::NotifyLocked(cl_Device* device) {
  cl_LockPair locks(device->GetCriticalSection(), m_pCriticalSection);
  device->Notify();
}

void cl_DInput81::PollAndNotifyDevice(cl_Device* device) {
  if (!device) return;
  PollDevice(device);
  NotifyLocked(device);
}

// ---- event threads ---------------------------------------------------------------------------

bool cl_DInput81::AttachEventThread(cl_Device* device) {
  layer::cl_Device* handle = LayerDevice(device);
  if (!handle) return false;
  st_Signal* signal = static_cast<st_Signal*>(device->GetEventHandle());
  if (!signal) {
    signal = new st_Signal;
    signal->m_pDevice = device;
    device->SetEventHandle(signal);
  }
  if (handle->Unacquire() != layer::EN_OK) return false;
  handle->SetNotify(&LayerNotify, signal);
  if (Settings().m_ThreadMode == C::INIT_THREADMODE_SINGLE) {
    if (!m_pSharedThread) {
      m_pSharedThread = StartThread(this);
      if (!m_pSharedThread) {
        Error(1223, "couldn`t create single thread");
        return false;
      }
      m_SharedThreadRunning = true;
    }
    signal->m_pThread = m_pSharedThread;
    device->SetThreadHandle(m_pSharedThread);
  } else {
    st_EventThread* thread = StartThread(this);
    if (!thread) {
      Error(1212, "couldn`t create multiple thread");
      return false;
    }
    m_Threads.push_back(thread);
    signal->m_pThread = thread;
    device->SetThreadHandle(thread);
  }
  return Activate(device);
}

void cl_DInput81::RunEventThread(st_EventThread* thread) {
  bool shared = thread == m_pSharedThread;
  while (cl_Device* device = thread->Wait()) {
    if (!shared && device->StopThread()) return;
    if (shared) {
      kernel::cl_SingleLock lock(m_pCriticalSection, true);
      bool served = std::any_of(m_SharedDevices.begin(), m_SharedDevices.end(),
                                [&](auto const& held) { return held.Get() == device; });
      if (!served) continue;
    }
    PollDevice(device);
    NotifyLocked(device);
  }
}

bool cl_DInput81::StartEventHandling(cl_Device* device) {
  if (!device || !device->GetThreadHandle()) return false;
  if (Settings().m_ThreadMode == C::INIT_THREADMODE_SINGLE) {
    if (!m_pSharedThread) return false;
    kernel::cl_SingleLock lock(m_pCriticalSection, true);
    if (m_NumSharedDevices == 0) m_pSharedThread->SetSuspended(false);
    m_SharedDevices.emplace_back(device);
    ++m_NumSharedDevices;
    return true;
  }
  static_cast<st_EventThread*>(device->GetThreadHandle())->SetSuspended(false);
  return true;
}

bool cl_DInput81::SuspendEventHandling(cl_Device* device) {
  if (!device || !device->GetThreadHandle()) return false;
  if (Settings().m_ThreadMode == C::INIT_THREADMODE_SINGLE) {
    if (!m_pSharedThread) return false;
    kernel::cl_SingleLock lock(m_pCriticalSection, true);
    auto it = std::find_if(m_SharedDevices.begin(), m_SharedDevices.end(),
                           [&](auto const& held) { return held.Get() == device; });
    if (it != m_SharedDevices.end()) {
      m_SharedDevices.erase(it);
      --m_NumSharedDevices;
    }
    if (m_NumSharedDevices == 0) m_pSharedThread->SetSuspended(true);
    return true;
  }
  static_cast<st_EventThread*>(device->GetThreadHandle())->SetSuspended(true);
  return true;
}

bool cl_DInput81::StopEventThread(cl_Device* device) {
  if (!device) return false;
  if (layer::cl_Device* handle = LayerDevice(device)) handle->SetNotify(nullptr, nullptr);
  st_Signal* signal = static_cast<st_Signal*>(device->GetEventHandle());
  device->SetEventHandle(nullptr);
  delete signal;
  st_EventThread* thread = static_cast<st_EventThread*>(device->GetThreadHandle());
  device->SetThreadHandle(nullptr);
  bool ended = true;
  if (thread && thread == m_pSharedThread) {
    {
      kernel::cl_SingleLock lock(m_pCriticalSection, true);
      m_SharedDevices.erase(std::remove_if(m_SharedDevices.begin(), m_SharedDevices.end(),
                                           [&](auto const& held) { return held.Get() == device; }),
                            m_SharedDevices.end());
      m_NumSharedDevices = static_cast<int>(m_SharedDevices.size());
    }
    if (!m_SharedThreadRunning || m_NumSharedDevices > 0) return true;
    m_SharedThreadRunning = false;
    ended = EndThread(m_pSharedThread);
    m_pSharedThread = nullptr;
  } else if (thread) {
    m_Threads.erase(std::remove(m_Threads.begin(), m_Threads.end(), thread), m_Threads.end());
    ended = EndThread(thread);
  }
  if (!ended) Warn(1253, "couldn`t close the thread handle");
  return ended;
}

// ---- keys ------------------------------------------------------------------------------------

void cl_DInput81::InitKeys() {
  m_CharTable = BuildCharacterTable();
  m_KeyOffsets = BuildKeyOffsetTable();
}

int cl_DInput81::GetKeyOffset(int key) {
  if (m_KeyOffsets.empty()) InitKeys();
  return key >= 0 && key < 256 ? m_KeyOffsets[static_cast<size_t>(key)] : -1;
}

int cl_DInput81::GetUniCode(bool shift, bool control, bool alt, int key) {
  int keypad = KeypadCharacter(key);
  if (keypad >= 0) return keypad;
  if (m_CharTable.empty()) InitKeys();
  return FindCharacter(m_CharTable, shift, control, alt, key);
}

bool cl_DInput81::GetKeyName(int key, kernel::cl_UnicodeString& name) {
  int offset = GetKeyOffset(key);
  char const* text = m_pKeyboard && offset >= 0 ? layer::KeyName(offset) : nullptr;
  if (!text) return false;
  name = kernel::cl_UnicodeString(text);
  return true;
}

bool cl_DInput81::GetGamepadInputName(int inputClass, int, kernel::cl_UnicodeString& name) {
  cl_DeviceManager* manager = cl_DeviceManager::PeekInstance();
  cl_Device* pad = manager ? manager->GetJoystickByNumber(0) : nullptr;
  if (!pad) return false;
  cl_DeviceInput* input = pad->GetAxisByClass(inputClass);
  if (!input) input = pad->GetButtonByNumber(inputClass, C::DEVICEINPUT_BUTTON_DIGITAL);
  if (!input) return false;
  name = kernel::cl_UnicodeString(input->GetInputName());
  return true;
}

// ---- force feedback ----------------------------------------------------------------------------

namespace {

bool ToLayerEffect(cl_FFEffect const& effect, layer::st_Effect& out) {
  switch (effect.GetType()) {
    case C::FF_CONSTANT:
      out.m_Type = layer::EN_EFFECT_CONSTANT;
      break;
    case C::FF_RAMPFORCE:
      out.m_Type = layer::EN_EFFECT_RAMP;
      break;
    case C::FF_PERIODIC_SQUARE:
      out.m_Type = layer::EN_EFFECT_SQUARE;
      break;
    case C::FF_PERIODIC_SINE:
      out.m_Type = layer::EN_EFFECT_SINE;
      break;
    case C::FF_PERIODIC_TRIANGLE:
      out.m_Type = layer::EN_EFFECT_TRIANGLE;
      break;
    case C::FF_PERIODIC_SAWTOOTHUP:
      out.m_Type = layer::EN_EFFECT_SAWTOOTHUP;
      break;
    case C::FF_PERIODIC_SAWTOOTHDOWN:
      out.m_Type = layer::EN_EFFECT_SAWTOOTHDOWN;
      break;
    case C::FF_CONDITION_DAMPER:
      out.m_Type = layer::EN_EFFECT_DAMPER;
      break;
    case C::FF_CONDITION_INERTIA:
      out.m_Type = layer::EN_EFFECT_INERTIA;
      break;
    case C::FF_CONDITION_FRICTION:
      out.m_Type = layer::EN_EFFECT_FRICTION;
      break;
    case C::FF_CONDITION_SPRING:
      out.m_Type = layer::EN_EFFECT_SPRING;
      break;
    default:
      Warn(1885, "invalid effect type");
      return false;
  }
  out.m_DurationUs = effect.GetDuration() == static_cast<float>(C::FF_INFINITE)
                         ? layer::kEffectInfinite
                         : static_cast<int64_t>(effect.GetDuration());
  out.m_StartDelayUs = static_cast<int64_t>(effect.GetStartDelay());
  out.m_Gain = effect.GetGain();
  cl_DeviceInput* trigger = effect.GetTriggerButton();
  out.m_TriggerButton = trigger ? trigger->GetButtonNr() : layer::kEffectNoTrigger;
  out.m_TriggerRepeatUs = static_cast<int64_t>(effect.GetTriggerRepeat() * 1000000.0);
  for (int i = 0; i < effect.GetNumOfAxes(); ++i) {
    cl_DeviceInput* axis = effect.GetAxis(i);
    out.m_AxisOffsets.push_back(axis ? OffsetOfAxisClass(axis->GetInputClass()) : -1);
    out.m_Directions.push_back(effect.GetDirection(i));
  }
  out.m_HasEnvelope = effect.HasEnvelope();
  out.m_AttackLevel = effect.GetEnvelopeAttackLevel();
  out.m_AttackTimeUs = static_cast<int64_t>(effect.GetEnvelopeAttackTime() * 1000000.0);
  out.m_FadeLevel = effect.GetEnvelopeFadeLevel();
  out.m_FadeTimeUs = static_cast<int64_t>(effect.GetEnvelopeFadeTime() * 1000000.0);
  bool periodic =
      effect.GetType() >= C::FF_PERIODIC_SQUARE && effect.GetType() <= C::FF_PERIODIC_SAWTOOTHDOWN;
  out.m_Magnitude = periodic ? std::abs(effect.GetMagnitude()) : effect.GetMagnitude();
  out.m_Offset = effect.GetOffset();
  out.m_Phase = effect.GetPhase();
  out.m_PeriodUs = static_cast<int64_t>(effect.GetPeriod());
  out.m_RampStart = effect.GetRampStart();
  out.m_RampEnd = effect.GetRampEnd();
  out.m_PositiveCoefficient = effect.GetPositiveCoefficient();
  out.m_NegativeCoefficient = effect.GetNegativeCoefficient();
  out.m_PositiveSaturation = effect.GetPositiveSaturation();
  out.m_NegativeSaturation = effect.GetNegativeSaturation();
  out.m_DeadBand = effect.GetDeadBand();
  return true;
}

layer::cl_Effect* BackendOf(cl_FFEffect const* effect) {
  return effect ? static_cast<layer::cl_Effect*>(effect->GetBackendEffect()) : nullptr;
}

bool CreateOne(cl_FFEffect* effect, layer::cl_Device* device) {
  if (effect->GetBackendEffect()) return false;
  layer::st_Effect description;
  if (!ToLayerEffect(*effect, description)) return false;
  layer::cl_Effect* created = device->CreateEffect(description);
  if (!created) {
    Warn(1444, "couldn`t create the effect");
    return false;
  }
  effect->SetBackendEffect(created);
  return true;
}

}  // namespace

bool cl_DInput81::CreateFFEffect(cl_FFEffect* effect, cl_Device* device, bool start) {
  layer::cl_Device* handle = LayerDevice(device);
  if (!effect || !handle || !CreateOne(effect, handle)) return false;
  for (int i = 0; i < effect->GetNumOfEffects(); ++i)
    if (!CreateOne(effect->GetEffect(i), handle)) return false;
  if (!start) return true;
  if (!StartFFEffectOne(effect, 1, false)) {
    Warn(1480, "couldn`t start the effect");
    return false;
  }
  for (int i = 0; i < effect->GetNumOfEffects(); ++i)
    if (!StartFFEffectOne(effect->GetEffect(i), 1, false)) {
      Warn(1499, "couldn`t start the effect");
      return false;
    }
  return true;
}

bool cl_DInput81::StartFFEffectOne(cl_FFEffect* effect, int iterations, bool solo) {
  layer::cl_Effect* backend = BackendOf(effect);
  layer::st_Effect description;
  if (!backend || !ToLayerEffect(*effect, description)) return false;
  if (backend->Update(description, true) != layer::EN_OK)
    InputLog(EN_INPUTLOG_WARNING, kSourceFile, __LINE__, "could not set the gain");
  if (backend->Download() != layer::EN_OK)
    InputLog(EN_INPUTLOG_WARNING, kSourceFile, __LINE__, "could not download the effect");
  uint32_t count =
      iterations < 0 ? layer::cl_Effect::ms_IterationsInfinite : static_cast<uint32_t>(iterations);
  return backend->Start(count, solo) == layer::EN_OK;
}

bool cl_DInput81::StartFFEffect(cl_FFEffect* effect, int iterations, bool solo) {
  if (!effect) return false;
  if (!StartFFEffectOne(effect, iterations, solo)) {
    Warn(1574, "couldn`t start the effect");
    return false;
  }
  if (!solo)
    for (int i = 0; i < effect->GetNumOfEffects(); ++i)
      if (!StartFFEffectOne(effect->GetEffect(i), iterations, false)) {
        Warn(1574, "couldn`t start the effect");
        return false;
      }
  return true;
}

bool cl_DInput81::StopFFEffect(cl_FFEffect* effect) {
  layer::cl_Effect* backend = BackendOf(effect);
  if (!backend || backend->Unload() != layer::EN_OK) {
    Warn(1628, "couldn`t stop the effect");
    return false;
  }
  for (int i = 0; i < effect->GetNumOfEffects(); ++i) {
    layer::cl_Effect* sub = BackendOf(effect->GetEffect(i));
    if (!sub || sub->Unload() != layer::EN_OK) {
      Warn(1628, "couldn`t stop the effect");
      return false;
    }
  }
  return true;
}

bool cl_DInput81::ReleaseFFEffect(cl_FFEffect* effect) {
  layer::cl_Effect* backend = BackendOf(effect);
  if (!backend || backend->Unload() != layer::EN_OK) {
    Warn(1519, "couldn`t unload the effect");
    return false;
  }
  // The effect goes with its device: free the layer's objects with it.
  backend->Destroy();
  effect->SetBackendEffect(nullptr);
  for (int i = 0; i < effect->GetNumOfEffects(); ++i)
    if (layer::cl_Effect* sub = BackendOf(effect->GetEffect(i))) {
      sub->Destroy();
      effect->GetEffect(i)->SetBackendEffect(nullptr);
    }
  return true;
}

bool cl_DInput81::ChangeFFEffect(cl_FFEffect* effect, bool restart) {
  layer::cl_Effect* backend = BackendOf(effect);
  layer::st_Effect description;
  if (!backend || !ToLayerEffect(*effect, description) ||
      backend->Update(description, !restart) != layer::EN_OK) {
    Warn(1750, "couldn`t set the effect parameters");
    return false;
  }
  return true;
}

}  // namespace yarvo::shellkit
