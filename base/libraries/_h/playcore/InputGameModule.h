// The input module "InputCtrl": turns the device events of keyboard, mouse and gamepads into game
// input events named by the key mapping, and delivers the events the devices queued at most 20
// times a second from its idle step. Scripts rebind keys and load and save key-map files.
#pragma once

#include <memory>

#include "kernel/SmartPointer.h"
#include "playcore/GameModule.h"
#include "playcore/InputIdentifierMapping.h"
#include "shellkit/input/Device.h"
#include "shellkit/input/InputLibrary.h"

namespace yarvo::shellkit {
class cl_DeviceManager;
}

namespace yarvo::playcore {

class cl_InputGameModule : public cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  // The folder under the write root (and, for reading, the data root) that holds key-map files.
  static constexpr char const* kKeyMapFolder = "keymaps/";
  // The time between two deliveries of queued device events, in seconds.
  static constexpr float kEventInterval = 0.05f;

  cl_InputGameModule();
  ~cl_InputGameModule() override;
  char const* NameOfClass() const override { return "cl_InputGameModule"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  bool Init(i_Game* game) override;
  bool Exit() override;
  bool Enable(int priority) override;
  bool Disable() override;
  EventReturnType Idle(float elapsed) override;

  // False without a mapping.
  bool SetInputMapping(kernel::cl_String const& identifier, int deviceClass, int inputNumber);
  bool GetIdentifierMapping(kernel::cl_String const& identifier, int& deviceClass,
                            int& inputNumber) const;
  // `name` is a plain file name of the key-map folder, read from the write root, then the data
  // root. A file without a mapping leaves the current one in place.
  bool LoadInputMapping(char const* name);
  // Written into the key-map folder of the write root.
  bool SaveInputMapping(char const* name);
  cl_InputIdentifierMapping* GetMapping() const { return m_spMapping; }

 protected:
  // Receives the device events of every device and hands them to the game as input events.
  class cl_GlobalDeviceInputEvent : public shellkit::cl_DeviceInputEvent {
   public:
    explicit cl_GlobalDeviceInputEvent(cl_InputGameModule* module) : m_pModule(module) {}
    char const* NameOfClass() const override { return "cl_GlobalDeviceInputEvent"; }
    char const* NameOfBaseClass() const override { return "cl_DeviceInputEvent"; }
    void OnMovement(shellkit::cl_DeviceInput* input, shellkit::cl_Device* device,
                    bool positionValid, int x, int y) override;
    void OnButtonPressed(shellkit::cl_DeviceInput* input, shellkit::cl_Device* device,
                         bool positionValid, int x, int y) override;
    void OnButtonReleased(shellkit::cl_DeviceInput* input, shellkit::cl_Device* device,
                          bool positionValid, int x, int y) override;

   private:
    void Forward(shellkit::cl_DeviceInput* input, shellkit::cl_Device* device,
                 shellkit::EN_DEVICE_EVENTTYPE type, bool positionValid, int x, int y);
    cl_InputGameModule* m_pModule;  // the owner
  };

  // Sets the event's identifier from the mapping (empty when unbound).
  void GetInputIdentifier(cl_InputEvent& event) const;
  void InitGlobalEvent();

 private:
  void ReleaseGlobalEvent();

  cl_SmartPointer<shellkit::cl_DeviceManager> m_spDeviceManager;  // null on a start without input
  std::unique_ptr<cl_GlobalDeviceInputEvent> m_pGlobalEvent;
  float m_fEventTimer = 0.0f;
  cl_SmartPointer<cl_InputIdentifierMapping> m_spMapping;
};

}  // namespace yarvo::playcore
