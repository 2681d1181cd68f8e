// The one owner of the input devices: holds the input library that serves them, the input
// settings, and the queue of input event records that buffering devices fill from the input
// threads and that the game empties on the main thread with ForceEvents.
#pragma once

#include <vector>

#include "kernel/CoreNode.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "shellkit/input/Device.h"

namespace yarvo::shellkit {

struct st_InputEventRecord {
  cl_Device* m_pDevice;
  cl_DeviceInput* m_pInput;
  EN_DEVICE_EVENTTYPE m_Type;
  bool m_PositionValid;
  int m_X;
  int m_Y;
};

class cl_DeviceManager : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  // A manager without input library (the registry's create function makes these).
  cl_DeviceManager();
  ~cl_DeviceManager() override;
  char const* NameOfClass() const override { return "cl_DeviceManager"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // The one manager, registered with the singleton manager and given the selected library.
  static cl_DeviceManager* GetInstance();
  // The one manager or null; never makes one.
  static cl_DeviceManager* PeekInstance() { return instance; }

  bool Init(cl_DeviceInitSettings const& settings);
  void SetInitSettings(cl_DeviceInitSettings const& settings) { m_InitSettings = settings; }
  cl_DeviceInitSettings& GetInitSettings() { return m_InitSettings; }
  void SetAutoInputMode(bool on);
  cl_InputLibrary* GetInputLibrary() const { return m_pInputLibrary; }

  void SetKeyAvailable(bool on) { m_KeyboardAvailable = on; }
  void SetMouseAvailable(bool on) { m_MouseAvailable = on; }
  void SetPadAvailable(bool on) { m_GamepadAvailable = on; }
  bool IsKeyboardAvailable() const { return m_KeyboardAvailable; }
  bool IsMouseAvailable() const { return m_MouseAvailable; }
  bool IsGamepadAvailable() const { return m_GamepadAvailable; }

  cl_Device* AddDevice(void* handle, int deviceClass, kernel::cl_String name);
  void RemoveDevice(cl_Device* device);
  std::vector<cl_SmartPointer<cl_Device>> const& GetDevices() const { return m_Devices; }
  int GetNumOfDevices() const { return static_cast<int>(m_Devices.size()); }
  cl_Device* GetKeyboard() const { return GetDeviceByClass(cl_DeviceConstants::DEVICEKEYBOARD); }
  cl_Device* GetMouse() const { return GetDeviceByClass(cl_DeviceConstants::DEVICEMOUSE); }
  cl_Device* GetDeviceByClass(int deviceClass) const;
  cl_Device* GetJoystickByNumber(int number) const;
  cl_Device* GetJoystickByPort(int port) const;
  cl_Device* GetDeviceByPort(int port) const;
  int GetNumOfJoysticks() const;
  bool GetJoysticks(std::vector<cl_SmartPointer<cl_Device>>& out) const;
  bool GetDevicesByClass(int deviceClass, std::vector<cl_SmartPointer<cl_Device>>& out) const;

  bool StartEventHandling();
  bool SuspendEventHandling();
  bool ReleaseEventHandling();
  bool PollDevices();
  bool SetCooperativeLevel(cl_DeviceInitSettings const& settings);
  bool ActivateAllDevices();
  bool DeactivateAllDevices();
  void PauseForceFeedbackEvents(bool pause);

  // Takes no lock: outside a notification the caller holds the library's lock.
  void AddEventToQueue(cl_Device* device, cl_DeviceInput* input, EN_DEVICE_EVENTTYPE type,
                       bool positionValid, int x, int y);
  bool ForceEvents(EN_DEVICE_EVENTTYPE type);
  void RemoveEventsFromQueue(cl_Device* device);
  void RemoveAllEventsFromQueue();
  int GetNumOfQueuedEvents() const { return static_cast<int>(m_EventQueue.size()); }

  void toString();
  static kernel::cl_String statuslog;

 private:
  template <class Fn>
  bool ForAllDevices(Fn fn);

  std::vector<cl_SmartPointer<cl_Device>> m_Devices;
  cl_InputLibrary* m_pInputLibrary = nullptr;  // owned
  int m_DeviceCapacity = 5;
  bool m_KeyboardAvailable = false;
  bool m_MouseAvailable = false;
  bool m_GamepadAvailable = false;
  cl_DeviceInitSettings m_InitSettings;
  bool m_Initialised = false;
  std::vector<st_InputEventRecord> m_EventQueue;

  static cl_DeviceManager* instance;
  static int ms_ToStringCalls;
};

}  // namespace yarvo::shellkit
