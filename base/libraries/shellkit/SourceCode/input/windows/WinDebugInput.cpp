/*
 * Turns platform window, mouse and keyboard events into state on the devices held by the device
 * manager. Listeners registered in Init queue input messages as records, and PollAndNotifyDevice
 * later drains them and notifies the device after each one. Pointer movement is not queued: it is
 * sampled while polling and feeds a virtual cursor that follows the pointer, moves by clamped
 * deltas, or stays put under a mouse lock. EnumerateDevices has to add the devices before polling
 * can find them. Character lookup is separate and works on tables built at first use.
 */
#include "shellkit/input/WinDebugInput.h"

#include <algorithm>

#include "../InputInternal.h"
#include "input/Input.h"
#include "input/Keys.h"
#include "kernel/Core.h"
#include "shellkit/Application.h"
#include "shellkit/input/DeviceManager.h"
#include "window/Window.h"

namespace yarvo::shellkit {

namespace layer = platform::input;
using C = cl_DeviceConstants;

cl_WinDebugInput* cl_WinDebugInput::ms_pInstance = nullptr;
// Kept apart from the pointer so that a failed first start is remembered and not retried on every
// GetInstance call; the destructor resets it.
bool cl_WinDebugInput::ms_Created = false;

namespace {
constexpr char const* kWinDebugInputSourceFile = ".\\SourceCode\\input\\windows\\WinDebugInput.cpp";

void WinDebugInputWindowListener(platform::window::st_Message const& message, void* context) {
  static_cast<cl_WinDebugInput*>(context)->OnWindowMessage(message.m_Type, message.m_Param);
}

void MessageListener(layer::st_InputMessage const& message, void* context) {
  static_cast<cl_WinDebugInput*>(context)->OnInputMessage(message);
}

// Without a core or an application node this reports inactive, which stops UpdateMouse from
// sampling the pointer.
bool ApplicationActive() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  i_Application* application =
      core ? ::yarvo::DynamicCast<i_Application>(core->FindNode("\\Application", false)) : nullptr;
  return application && application->IsActive();
}
}  // namespace

cl_WinDebugInput* cl_WinDebugInput::GetInstance() {
  if (!ms_Created) {
    ms_Created = true;
    ms_pInstance = new cl_WinDebugInput;
    // On failure the object stays in ms_pInstance, and later calls return it only while
    // m_Listening is set.
    if (!ms_pInstance->Init()) return nullptr;
    return ms_pInstance;
  }
  return ms_pInstance && ms_pInstance->m_Listening ? ms_pInstance : nullptr;
}

bool cl_WinDebugInput::Init() {
  if (!layer::Open()) return false;
  m_Listening = platform::window::AddListener(&WinDebugInputWindowListener, this);
  layer::AddMessageListener(&MessageListener, this);
  int width = 0, height = 0;
  WindowSize(width, height);
  // The virtual cursor starts in the window centre, so an 800 by 600 client area gives (400, 300).
  // The previous position matches it, and the first delta is measured from there.
  m_PrevCursorX = m_VirtualX = width / 2;
  m_PrevCursorY = m_VirtualY = height / 2;
  m_ScreenCoordinates = false;
  m_MouseClamping = false;
  m_Listening = true;
  return true;
}

cl_WinDebugInput::~cl_WinDebugInput() {
  // Both listeners were registered with this object as their context, so they have to go before it
  // does.
  platform::window::RemoveListener(&WinDebugInputWindowListener, this);
  layer::RemoveMessageListener(&MessageListener, this);
  layer::Close();
  if (ms_pInstance == this) {
    ms_pInstance = nullptr;
    ms_Created = false;
  }
}

void cl_WinDebugInput::WindowSize(int& width, int& height) const {
  width = height = 0;
  platform::window::GetClientSize(width, height);
}

void cl_WinDebugInput::OnWindowMessage(int type, int param) {
  if (type != platform::window::EN_MSG_ACTIVATEAPP) return;
  cl_DeviceManager* manager = cl_DeviceManager::PeekInstance();
  // The manager may currently use another input library; only the one in use may switch its
  // devices on or off.
  if (!manager || manager->GetInputLibrary() != this) return;
  if (param) {
    if (!manager->ActivateAllDevices())
      InputLog(EN_INPUTLOG_WARNING, kWinDebugInputSourceFile, 2289,
               "couldn`t activate all devices");
  } else if (!manager->DeactivateAllDevices()) {
    InputLog(EN_INPUTLOG_WARNING, kWinDebugInputSourceFile, 2298,
             "couldn`t deactivate all devices");
  }
}

void cl_WinDebugInput::OnInputMessage(layer::st_InputMessage const& message) {
  static constexpr int kButtons[] = {C::DEVICEINPUT_LEFT_MOUSEBUTTON,
                                     C::DEVICEINPUT_RIGHT_MOUSEBUTTON,
                                     C::DEVICEINPUT_MIDDLE_MOUSEBUTTON};
  switch (message.m_Type) {
    case layer::EN_INPUT_BUTTONDOWN:
    case layer::EN_INPUT_BUTTONUP:
      // Codes 0, 1 and 2 index kButtons as left, right and middle; other button codes are dropped.
      if (message.m_Code >= 0 && message.m_Code < 3)
        Queue(C::DEVICEMOUSE, kButtons[message.m_Code],
              message.m_Type == layer::EN_INPUT_BUTTONDOWN ? 1 : 0, message.m_X, message.m_Y);
      break;
    case layer::EN_INPUT_WHEEL:
      Queue(C::DEVICEMOUSE, C::DEVICEINPUT_ZAXIS, message.m_Data, message.m_X, message.m_Y);
      break;
    case layer::EN_INPUT_KEYDOWN:
      // Key messages pass no position, and the pair (-1, -1) makes Queue look up the current mouse
      // position instead.
      Queue(C::DEVICEKEYBOARD, message.m_Code, 1, -1, -1);
      break;
    case layer::EN_INPUT_KEYUP:
      Queue(C::DEVICEKEYBOARD, message.m_Code, 0, -1, -1);
      break;
  }
}

void cl_WinDebugInput::Queue(int deviceClass, int code, int data, int x, int y) {
  if (x == -1 && y == -1)
    GetMousePosition(x, y);
  else
    TransformMousePosition(x, y);
  m_Records.push_back({deviceClass, code, data, x, y});
}

// Removes the oldest record of one device class. Records of the other class keep their place, so
// mouse and keyboard can be drained one after the other without losing the order within each.
bool cl_WinDebugInput::TakeRecord(int deviceClass, st_Record& record) {
  auto it = std::find_if(m_Records.begin(), m_Records.end(),
                         [&](st_Record const& held) { return held.m_DeviceClass == deviceClass; });
  if (it == m_Records.end()) return false;
  record = *it;
  m_Records.erase(it);
  return true;
}

// With clamping on, the incoming position is discarded for the virtual cursor, because UpdateMouse
// keeps the real pointer near the centre and its coordinates say nothing useful.
void cl_WinDebugInput::TransformMousePosition(int& x, int& y) {
  if (m_MouseClamping) ClampedVirtualCursor(x, y);
}

void cl_WinDebugInput::ClampedVirtualCursor(int& x, int& y) const {
  int width = 0, height = 0;
  WindowSize(width, height);
  // The upper bound is raised to at least 0 because std::clamp requires low not to exceed high.
  // Both ends are inclusive, so x may equal the width.
  x = std::clamp(m_VirtualX, 0, std::max(width, 0));
  y = std::clamp(m_VirtualY, 0, std::max(height, 0));
}

// The pointer in client pixels, or in screen pixels while the screen-coordinates switch is set.
void cl_WinDebugInput::PointerPosition(int& x, int& y) const {
  layer::GetPointerPosition(x, y);
  if (m_ScreenCoordinates) {
    int originX = 0, originY = 0;
    platform::window::GetClientOrigin(originX, originY);
    x += originX;
    y += originY;
  }
}

void cl_WinDebugInput::GetMousePosition(int& x, int& y) {
  // The lock takes precedence over clamping: callers see the locked position however far the
  // pointer has moved.
  if (m_MouseLock) {
    x = m_LockX;
    y = m_LockY;
    return;
  }
  if (m_MouseClamping)
    ClampedVirtualCursor(x, y);
  else
    PointerPosition(x, y);
}

// Moves the pointer to the window centre, which becomes the previous position.
void cl_WinDebugInput::Recentre() {
  int width = 0, height = 0;
  WindowSize(width, height);
  // Storing the centre as previous position keeps the warp itself from showing up as movement in
  // the next delta.
  m_PrevCursorX = width / 2;
  m_PrevCursorY = height / 2;
  layer::WarpPointer(m_PrevCursorX, m_PrevCursorY);
}

void cl_WinDebugInput::LockMousePosition(bool lock, int x, int y) {
  // A repeated call with the same state is ignored, so a held lock cannot be moved without
  // unlocking first.
  if (m_MouseLock == lock) return;
  m_MouseLock = lock;
  if (lock) {
    // Each axis falls back to the virtual cursor on its own: x = -1 with y = 50 locks at the
    // current virtual x and at 50.
    m_LockX = x == -1 ? m_VirtualX : x;
    m_LockY = y == -1 ? m_VirtualY : y;
    Recentre();
  } else {
    // Unlocking puts the pointer back where it was locked and measures the next delta from there,
    // so the trip to the centre does not appear as a jump.
    m_PrevCursorX = m_LockX;
    m_PrevCursorY = m_LockY;
    layer::WarpPointer(m_LockX, m_LockY);
  }
}

bool cl_WinDebugInput::EnumerateDevices() {
  cl_DeviceManager* manager = cl_DeviceManager::GetInstance();
  manager->SetMouseAvailable(true);
  manager->SetKeyAvailable(true);
  cl_Device* mouse = manager->AddDevice(nullptr, C::DEVICEMOUSE, kernel::cl_String("Mouse"));
  struct st_Input {
    char const* m_Id;
    int m_Class;
    int m_General;
  };
  // Each input carries a specific and a general class; the polling code finds axes and buttons
  // again by the specific one.
  static constexpr st_Input kInputs[] = {
      {"XAXIS", C::DEVICEINPUT_XAXIS, C::DEVICEINPUT_AXIS},
      {"YAXIS", C::DEVICEINPUT_YAXIS, C::DEVICEINPUT_AXIS},
      {"ZAXIS", C::DEVICEINPUT_ZAXIS, C::DEVICEINPUT_AXIS},
      {"LMB", C::DEVICEINPUT_LEFT_MOUSEBUTTON, C::DEVICEINPUT_BUTTON},
      {"RMB", C::DEVICEINPUT_RIGHT_MOUSEBUTTON, C::DEVICEINPUT_BUTTON},
      {"MMB", C::DEVICEINPUT_MIDDLE_MOUSEBUTTON, C::DEVICEINPUT_BUTTON}};
  for (st_Input const& input : kInputs) {
    st_InputClass classes{input.m_Class, input.m_General};
    mouse->AddInput(kernel::cl_String(input.m_Id), classes, kernel::cl_String(input.m_Id));
  }
  // The keyboard gets no separate inputs, since its keys live in a keymap indexed by key code.
  manager->AddDevice(nullptr, C::DEVICEKEYBOARD, kernel::cl_String("Keyboard"));
  return true;
}

bool cl_WinDebugInput::PollDevice(cl_Device* device) {
  if (!device) return false;
  // Mouse state is handled in PollAndNotifyDevice, so polling the mouse here succeeds without
  // doing anything.
  if (device->GetDeviceClass() != C::DEVICEKEYBOARD) return true;
  device->StorePreviousData();
  unsigned char* keymap =
      reinterpret_cast<unsigned char*>(static_cast<cl_DeviceKeyboard*>(device)->GetKeymap());
  for (int code = 0; code < 256; ++code) {
    unsigned char state = layer::IsKeyDown(code) ? 0x80 : 0;
    // Only a change since the last poll is written. A key that polls the same as before keeps
    // whatever queued key messages put in the keymap.
    if (state != m_PrevKeyStates[code]) keymap[code] = state;
    m_PrevKeyStates[code] = state;
  }
  return true;
}

// Samples the pointer once and derives both the movement since the last sample and the new virtual
// cursor. While the application is inactive nothing is updated, including the previous position.
void cl_WinDebugInput::UpdateMouse(cl_Device* mouse) {
  if (!ApplicationActive()) return;
  int x = 0, y = 0;
  PointerPosition(x, y);
  int dx = x - m_PrevCursorX, dy = y - m_PrevCursorY;
  m_PrevCursorX = x;
  m_PrevCursorY = y;
  if (m_MouseLock) {
    // The virtual cursor is left alone under a lock, yet dx and dy still reach the axes, so
    // relative movement keeps working.
    Recentre();
  } else if (m_MouseClamping) {
    int width = 0, height = 0;
    WindowSize(width, height);
    // The virtual cursor stops at the edge but the delta does not: at width 800, a cursor at 790
    // moved by 30 ends at 800 while the axis still reports 30. Recentring then gives the pointer
    // room to move on.
    m_VirtualX = std::clamp(m_VirtualX + dx, 0, std::max(width, 0));
    m_VirtualY = std::clamp(m_VirtualY + dy, 0, std::max(height, 0));
    Recentre();
  } else {
    m_VirtualX = x;
    m_VirtualY = y;
  }
  if (cl_DeviceInput* axis = mouse->GetAxisByClass(C::DEVICEINPUT_XAXIS)) {
    axis->SetAbsoluteAxisData(m_VirtualX);
    axis->SetAxisData(dx);
    axis->SetUseAbsoluteData(true);
  }
  if (cl_DeviceInput* axis = mouse->GetAxisByClass(C::DEVICEINPUT_YAXIS)) {
    axis->SetAbsoluteAxisData(m_VirtualY);
    axis->SetAxisData(dy);
    axis->SetUseAbsoluteData(true);
  }
}

// Serves mouse and keyboard together whatever device is passed in. Notifying after each record
// lets a press and release queued between two calls both be seen, where applying them in one go
// would leave only the release.
void cl_WinDebugInput::PollAndNotifyDevice(cl_Device*) {
  cl_DeviceManager* manager = cl_DeviceManager::PeekInstance();
  if (!manager) return;
  st_Record record;
  if (cl_Device* mouse = manager->GetMouse()) {
    if (!m_AutoInputMode) UpdateMouse(mouse);
    mouse->Notify();
    mouse->StorePreviousData();
    while (TakeRecord(C::DEVICEMOUSE, record)) {
      if (record.m_Code == C::DEVICEINPUT_ZAXIS) {
        if (cl_DeviceInput* wheel = mouse->GetAxisByClass(C::DEVICEINPUT_ZAXIS)) {
          // Zero is stored as the previous value first, so two equal wheel records in a row each
          // count as a step from 0 and not as an unchanged value.
          wheel->SetAxisData(0);
          wheel->StorePreviousData();
          wheel->SetAxisData(record.m_Data);
        }
      } else if (cl_DeviceInput* button = mouse->GetButtonByClass(record.m_Code)) {
        button->SetButtonState(record.m_Data != 0, true, record.m_X, record.m_Y);
      }
      mouse->Notify();
      mouse->StorePreviousData();
    }
  }
  if (cl_Device* keyboard = manager->GetKeyboard()) {
    unsigned char* keymap =
        reinterpret_cast<unsigned char*>(static_cast<cl_DeviceKeyboard*>(keyboard)->GetKeymap());
    while (TakeRecord(C::DEVICEKEYBOARD, record)) {
      if (record.m_Code >= 0 && record.m_Code < 256)
        keymap[record.m_Code] = record.m_Data ? 0x80 : 0;
      keyboard->Notify();
      keyboard->StorePreviousData();
    }
  }
}

void cl_WinDebugInput::InitKeys() {
  m_CharTable = BuildCharacterTable();
  m_KeyTable = BuildKeyOffsetTable();
}

int cl_WinDebugInput::GetKeyOffset(int key) {
  // InitKeys fills both tables, so this call also prepares m_CharTable for GetUniCode.
  if (m_KeyTable.empty()) InitKeys();
  return key >= 0 && key < 256 ? m_KeyTable[static_cast<size_t>(key)] : -1;
}

// Tries the keypad first, then the fixed Ctrl+Alt+Q case, then the character table through the
// key's scan code. The result is -1 for a key without a scan code.
int cl_WinDebugInput::GetUniCode(bool shift, bool control, bool alt, int key) {
  int keypad = KeypadCharacter(key);
  if (keypad >= 0) return keypad;
  if (key == C::DEVICEINPUT_KEYBOARD_Q && control && alt) return '@';
  // Has to come before m_CharTable is used, because the lookup triggers the lazy build.
  int scanCode = GetKeyOffset(key);
  if (scanCode < 0) return -1;
  return FindCharacter(m_CharTable, shift, control, alt, scanCode);
}

}  // namespace yarvo::shellkit
