// The one input library of the process, through which devices reach the platform: enumeration,
// acquisition, reading, event threads, force feedback and key translation. Two libraries exist
// (cl_DInput81 over the device layer, cl_WinDebugInput over window messages); SelectInputLibrary
// picks one by the setting "UseDebugInput" of \Settings\GUI. cl_DeviceInputEvent is the base of
// the receivers that inputs notify.
#pragma once

#include <vector>

#include "kernel/Root.h"

namespace yarvo::kernel {
class cl_UnicodeString;
class i_SimpleSyncObject;
}  // namespace yarvo::kernel

namespace yarvo::shellkit {

class cl_Device;
class cl_DeviceInput;
class cl_DeviceInitSettings;
class cl_FFEffect;
class i_DeviceAddCallback;

class cl_InputLibrary : public cl_Root {
 public:
  cl_InputLibrary() = default;
  ~cl_InputLibrary() override;
  cl_InputLibrary(cl_InputLibrary const&) = delete;
  cl_InputLibrary& operator=(cl_InputLibrary const&) = delete;

  char const* NameOfClass() const override { return "cl_InputLibrary"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  virtual void LockMousePosition(bool lock, int x, int y) = 0;
  virtual bool GetMouseLock(int& x, int& y);
  virtual void SetMouseClamping(bool clamp) = 0;
  virtual void SetScreenCoordinates(bool screen) = 0;
  virtual void GetMousePosition(int& x, int& y) = 0;
  virtual bool EnumerateDevices() = 0;
  virtual bool Init() = 0;
  virtual bool Deactivate(cl_Device* device) = 0;
  virtual bool EnumerateInputs(cl_Device* device) = 0;
  virtual bool PollDevice(cl_Device* device) = 0;
  virtual bool SetCooperativeLevel(cl_DeviceInitSettings const& settings, cl_Device* device) = 0;
  virtual bool StartEventHandling(cl_Device* device) = 0;
  virtual bool SuspendEventHandling(cl_Device* device) = 0;
  virtual bool AttachEventThread(cl_Device* device) = 0;
  virtual bool StopEventThread(cl_Device* device) = 0;
  virtual bool Activate(cl_Device* device) = 0;
  virtual bool CreateFFEffect(cl_FFEffect* effect, cl_Device* device, bool start) = 0;
  virtual bool ReleaseFFEffect(cl_FFEffect* effect) = 0;
  virtual bool StartFFEffect(cl_FFEffect* effect, int iterations, bool solo) = 0;
  virtual bool StopFFEffect(cl_FFEffect* effect) = 0;
  virtual bool ChangeFFEffect(cl_FFEffect* effect, bool restart) = 0;
  virtual bool EnableBufferedAccess(cl_Device* device, bool enable) = 0;
  virtual void PollAndNotifyDevice(cl_Device* device) = 0;
  virtual void InitKeys() = 0;
  virtual int GetUniCode(bool shift, bool control, bool alt, int key) = 0;
  virtual bool GetGamepadInputName(int inputClass, int, kernel::cl_UnicodeString& name) = 0;
  virtual bool GetInputNameByClass(int, int, kernel::cl_UnicodeString& name) = 0;
  virtual bool GetKeyName(int key, kernel::cl_UnicodeString& name) = 0;
  // The lock held around notifications and the event queue; null when the library takes none.
  virtual kernel::i_SimpleSyncObject* GetCriticalSection() = 0;
  virtual bool PrepareForcedEvents() = 0;
  virtual void FinishForcedEvents() = 0;
  // The position of a system key code in the 256-byte key map, -1 for none.
  virtual int GetKeyOffset(int key) = 0;

  void SetAutoInputMode(bool on) { m_AutoInputMode = on; }
  bool GetAutoInputMode() const { return m_AutoInputMode; }
  // The game's cursor choice: a software cursor (full screen without the hardware mouse) and
  // whether the game runs full screen. Kept for the library that draws or clips the cursor.
  void SetSoftwareCursorMode(bool on) { m_SoftwareCursor = on; }
  bool GetSoftwareCursorMode() const { return m_SoftwareCursor; }
  void SetFullScreenMode(bool on) { m_FullScreen = on; }
  bool GetFullScreenMode() const { return m_FullScreen; }
  i_DeviceAddCallback* GetAddCallback() const { return m_pAddCallback; }

 protected:
  friend class i_DeviceAddCallback;

  i_DeviceAddCallback* m_pAddCallback = nullptr;  // not owned
  bool m_MouseLock = false;
  bool m_MouseClamping = false;
  int m_LockX = 0;
  int m_LockY = 0;
  bool m_AutoInputMode = false;
  bool m_SoftwareCursor = false;
  bool m_FullScreen = false;
};

// Devices and the device manager reach the library only through this: the window-message
// library unless \Settings\GUI says "UseDebugInput" 0 or less. Null when the chosen library
// could not start.
cl_InputLibrary* SelectInputLibrary();

// Receives the notifications of the inputs it is set on (and of devices, as their global event).
class cl_DeviceInputEvent : public cl_Root {
  YARVO_DECLARE_INTERFACE()

 public:
  cl_DeviceInputEvent() = default;
  cl_DeviceInputEvent(cl_DeviceInputEvent const&) = delete;
  cl_DeviceInputEvent& operator=(cl_DeviceInputEvent const&) = delete;
  // Leaves every input that holds it, under the input's device lock.
  ~cl_DeviceInputEvent() override;

  char const* NameOfClass() const override { return "cl_DeviceInputEvent"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  virtual void OnMovement(cl_DeviceInput* input, cl_Device* device, bool positionValid, int x,
                          int y) = 0;
  virtual void OnButtonPressed(cl_DeviceInput* input, cl_Device* device, bool positionValid, int x,
                               int y) = 0;
  virtual void OnButtonReleased(cl_DeviceInput* input, cl_Device* device, bool positionValid, int x,
                                int y) = 0;

  void AddToNotifiers(cl_DeviceInput* input);
  void RemoveFromNotifiers(cl_DeviceInput* input);
  int GetNumOfNotifiers() const { return static_cast<int>(m_Notifiers.size()); }

 private:
  std::vector<cl_DeviceInput*> m_Notifiers;  // not owned
};

}  // namespace yarvo::shellkit
