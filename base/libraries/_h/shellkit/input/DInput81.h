// The input library over our device layer (platform/input): devices are enumerated, acquired
// and read there, buffered devices take up to 16 records per poll, and devices in event mode
// are served by event threads that wake when the layer signals new data. Window focus drives
// activation. The one instance comes from GetInstance (through SelectInputLibrary).
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "shellkit/input/InputLibrary.h"

namespace yarvo::shellkit {

class cl_InputWaiter;
struct st_EventThread;

class cl_DInput81 : public cl_InputLibrary {
 public:
  ~cl_DInput81() override;
  char const* NameOfClass() const override { return "cl_DInput81"; }
  char const* NameOfBaseClass() const override { return "cl_InputLibrary"; }

  // Made and initialised on the first call; null when Init failed (it is not tried again).
  static cl_DInput81* GetInstance();
  static cl_DInput81* PeekInstance() { return ms_pInstance; }

  void LockMousePosition(bool, int, int) override {}
  void SetMouseClamping(bool) override {}
  void SetScreenCoordinates(bool) override {}
  void GetMousePosition(int& x, int& y) override;
  bool EnumerateDevices() override;
  bool Init() override;
  bool Deactivate(cl_Device* device) override;
  bool EnumerateInputs(cl_Device* device) override;
  bool PollDevice(cl_Device* device) override;
  bool SetCooperativeLevel(cl_DeviceInitSettings const& settings, cl_Device* device) override;
  bool StartEventHandling(cl_Device* device) override;
  bool SuspendEventHandling(cl_Device* device) override;
  bool AttachEventThread(cl_Device* device) override;
  bool StopEventThread(cl_Device* device) override;
  bool Activate(cl_Device* device) override;
  bool CreateFFEffect(cl_FFEffect* effect, cl_Device* device, bool start) override;
  bool ReleaseFFEffect(cl_FFEffect* effect) override;
  bool StartFFEffect(cl_FFEffect* effect, int iterations, bool solo) override;
  bool StopFFEffect(cl_FFEffect* effect) override;
  bool ChangeFFEffect(cl_FFEffect* effect, bool restart) override;
  bool EnableBufferedAccess(cl_Device*, bool) override { return true; }
  void PollAndNotifyDevice(cl_Device* device) override;
  void InitKeys() override;
  int GetUniCode(bool shift, bool control, bool alt, int key) override;
  bool GetGamepadInputName(int inputClass, int, kernel::cl_UnicodeString& name) override;
  bool GetInputNameByClass(int, int, kernel::cl_UnicodeString&) override { return false; }
  bool GetKeyName(int key, kernel::cl_UnicodeString& name) override;
  kernel::i_SimpleSyncObject* GetCriticalSection() override { return m_pCriticalSection; }
  bool PrepareForcedEvents() override { return true; }
  void FinishForcedEvents() override {}
  int GetKeyOffset(int key) override;

  // The body of an event thread: wakes on the signals of the devices it serves.
  void RunEventThread(st_EventThread* thread);
  // Window focus and activation (the listener on the window layer).
  void OnWindowMessage(int type, int param);

 private:
  cl_DInput81() = default;
  bool CreateDeviceFromLayer(uint32_t id, int kind, uint32_t caps, kernel::cl_String const& name);
  void NotifyLocked(cl_Device* device);
  bool StartFFEffectOne(cl_FFEffect* effect, int iterations, bool solo);

  kernel::i_SimpleSyncObject* m_pCriticalSection = nullptr;  // owned
  bool m_Listening = false;
  bool m_SharedThreadRunning = false;
  int m_NumSharedDevices = 0;
  st_EventThread* m_pSharedThread = nullptr;  // owned
  std::vector<cl_SmartPointer<cl_Device>> m_SharedDevices;
  std::vector<uint32_t> m_CharTable;
  std::vector<int> m_KeyOffsets;
  std::vector<void*> m_OpenedDevices;      // layer devices, closed when the library goes
  std::vector<st_EventThread*> m_Threads;  // per-device threads not yet stopped
  cl_Device* m_pKeyboard = nullptr;        // not counted

  static cl_DInput81* ms_pInstance;
  static bool ms_Created;
};

}  // namespace yarvo::shellkit
