// The input library built from the main window's messages: one mouse and one keyboard, the
// pointer, and a virtual cursor that can be locked at a point or clamped to the window. It has no
// event threads, no force feedback and no gamepads; everything runs on the main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "shellkit/input/InputLibrary.h"

namespace yarvo::platform::input {
// The forward declaration is enough because OnInputMessage takes the message by reference; only
// code that reads its fields needs the full type.
struct st_InputMessage;
}

namespace yarvo::shellkit {

// The constructor is private, so the class makes its own instance. Several overrides answer in
// place with a fixed result or a null test, and a true from those means that nothing had to be
// done, not that a device was reached.
class cl_WinDebugInput : public cl_InputLibrary {
 public:
  ~cl_WinDebugInput() override;
  char const* NameOfClass() const override { return "cl_WinDebugInput"; }
  char const* NameOfBaseClass() const override { return "cl_InputLibrary"; }

  static cl_WinDebugInput* GetInstance();
  // Returns the stored pointer as it stands and creates nothing, so test it for null before use.
  static cl_WinDebugInput* PeekInstance() { return ms_pInstance; }

  void LockMousePosition(bool lock, int x, int y) override;
  // Only stores the flag; the virtual cursor is not moved into the window by this call.
  void SetMouseClamping(bool clamp) override { m_MouseClamping = clamp; }
  void SetScreenCoordinates(bool screen) override { m_ScreenCoordinates = screen; }
  void GetMousePosition(int& x, int& y) override;
  bool EnumerateDevices() override;
  bool Init() override;
  bool Deactivate(cl_Device* device) override { return device != nullptr; }
  bool EnumerateInputs(cl_Device*) override { return true; }
  bool PollDevice(cl_Device* device) override;
  // The settings are ignored; a non-null device is all it takes to succeed.
  bool SetCooperativeLevel(cl_DeviceInitSettings const&, cl_Device* device) override {
    return device != nullptr;
  }
  // Starting and suspending report failure because no event handling exists, while attaching and
  // stopping a thread below succeed as empty steps.
  bool StartEventHandling(cl_Device*) override { return false; }
  bool SuspendEventHandling(cl_Device*) override { return false; }
  bool AttachEventThread(cl_Device*) override { return true; }
  bool StopEventThread(cl_Device*) override { return true; }
  bool Activate(cl_Device* device) override { return device != nullptr; }
  // The force feedback calls fail without touching the effect passed in.
  bool CreateFFEffect(cl_FFEffect*, cl_Device*, bool) override { return false; }
  bool ReleaseFFEffect(cl_FFEffect*) override { return false; }
  bool StartFFEffect(cl_FFEffect*, int, bool) override { return false; }
  bool StopFFEffect(cl_FFEffect*) override { return false; }
  bool ChangeFFEffect(cl_FFEffect*, bool) override { return false; }
  bool EnableBufferedAccess(cl_Device*, bool) override { return false; }
  void PollAndNotifyDevice(cl_Device* device) override;
  void InitKeys() override;
  int GetUniCode(bool shift, bool control, bool alt, int key) override;
  // The name lookups return false and leave the string unchanged, so the caller must not read it
  // as an answer.
  bool GetGamepadInputName(int, int, kernel::cl_UnicodeString&) override { return false; }
  bool GetInputNameByClass(int, int, kernel::cl_UnicodeString&) override { return false; }
  bool GetKeyName(int, kernel::cl_UnicodeString&) override { return false; }
  // There is no lock to share, so callers must test for null before entering it.
  kernel::i_SimpleSyncObject* GetCriticalSection() override { return nullptr; }
  bool PrepareForcedEvents() override { return true; }
  void FinishForcedEvents() override {}
  int GetKeyOffset(int key) override;
  virtual void TransformMousePosition(int& x, int& y);

  // Gives the stored position as it is, without the clamping of ClampedVirtualCursor.
  void GetVirtualCursor(int& x, int& y) const {
    x = m_VirtualX;
    y = m_VirtualY;
  }
  // The window layer's and the input layer's messages.
  void OnWindowMessage(int type, int param);
  void OnInputMessage(platform::input::st_InputMessage const& message);

 private:
  // Holds plain numbers only, so a queued record does not depend on the message it came from.
  struct st_Record {
    int m_DeviceClass;
    int m_Code;
    int m_Data;
    int m_X;
    int m_Y;
  };

  cl_WinDebugInput() = default;
  void Queue(int deviceClass, int code, int data, int x, int y);
  bool TakeRecord(int deviceClass, st_Record& record);
  void UpdateMouse(cl_Device* mouse);
  void Recentre();
  void ClampedVirtualCursor(int& x, int& y) const;
  void PointerPosition(int& x, int& y) const;
  void WindowSize(int& width, int& height) const;

  std::vector<uint32_t> m_CharTable;
  std::vector<int> m_KeyTable;
  unsigned char m_PrevKeyStates[256] = {};
  std::vector<st_Record> m_Records;
  int m_PrevCursorX = 0;
  int m_PrevCursorY = 0;
  // Until something moves it, GetVirtualCursor reports 512, 386.
  int m_VirtualX = 512;
  int m_VirtualY = 386;
  bool m_ScreenCoordinates = false;
  bool m_Listening = false;

  static cl_WinDebugInput* ms_pInstance;
  static bool ms_Created;
};

}  // namespace yarvo::shellkit
