/*
 * Turns device input into game events and keeps the key map that names the inputs. Init makes an
 * empty mapping and one receiver, which it sets on the devices; the receiver's callbacks meet in
 * Forward, which builds an event, has the module fill in the identifier and dispatches it to the
 * game. Enable and Disable start and suspend the device manager's event handling, and Idle forces
 * events at intervals. Key maps are loaded and saved by plain file name in one folder.
 */
#include "playcore/InputGameModule.h"

#include <string>

#include "kernel/Core.h"
#include "kernel/FileName.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "services/FileSerializeStream.h"
#include "services/FileSystem.h"
#include "services/Log.h"
#include "shellkit/input/DeviceManager.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_InputGameModule, cl_GameModule, 0)

namespace {

services::cl_LogSystem* InputGameModuleLog() { return services::cl_LogSystem::GetInstance(); }

// The path of a key-map file named by a script; empty when the name is not a plain file name.
std::string KeyMapPath(char const* name) {
  // Null and refused names both give an empty path, which LoadInputMapping and SaveInputMapping
  // treat as failure.
  if (!name || !kernel::IsPlainFileName(name)) return std::string();
  return std::string(cl_InputGameModule::kKeyMapFolder) + name;
}

}  // namespace

cl_InputGameModule::cl_InputGameModule() {
  // A start without input devices (headless tools and servers) leaves the module idle.
  kernel::cl_CoreNode* node = kernel::cl_Core::GetInstance()->FindNode("\\DeviceManager");
  // Looked up only here, so the device manager must be registered before the module is
  // constructed; i_Game::InitMainWindow does that.
  m_spDeviceManager = ::yarvo::DynamicCast<shellkit::cl_DeviceManager>(node);
  if (!m_spDeviceManager)
    InputGameModuleLog()->LogWarning(
        "@Input #W InputGameModule : no \\DeviceManager; input stays idle");
  SetStdEvent(cl_IdleEvent::m_cs, 0);
}

cl_InputGameModule::~cl_InputGameModule() { ReleaseGlobalEvent(); }

bool cl_InputGameModule::Init(i_Game* game) {
  // The base class gets the game first, as Forward drops input while GetGame gives null. The new
  // mapping is empty, so events carry no identifier until bindings are set or loaded, and a
  // repeated Init discards the bindings in use. With the timer at 0, the first Idle that has a
  // positive elapsed time forces events at once.
  cl_GameModule::Init(game);
  m_spMapping = new cl_InputIdentifierMapping();
  m_fEventTimer = 0.0f;
  InitGlobalEvent();
  return true;
}

// The receiver stays on the devices here; the destructor or a further Init takes it off.
bool cl_InputGameModule::Exit() { return true; }

bool cl_InputGameModule::Enable(int priority) {
  cl_GameModule::Enable(priority);
  if (m_spDeviceManager) m_spDeviceManager->StartEventHandling();
  return true;
}

bool cl_InputGameModule::Disable() {
  cl_GameModule::Disable();
  return m_spDeviceManager ? m_spDeviceManager->SuspendEventHandling() : true;
}

EventReturnType cl_InputGameModule::Idle(float elapsed) {
  // The timer restarts at the full interval and does not carry over the excess: with an interval
  // of 0.1, an elapsed time of 0.25 forces events once, not twice.
  m_fEventTimer -= elapsed;
  if (m_fEventTimer < 0.0f) {
    if (m_spDeviceManager) m_spDeviceManager->ForceEvents(shellkit::EN_DEVICE_ALLEVENTS);
    m_fEventTimer = kEventInterval;
  }
  return EVENT_NOT_HANDLED;
}

bool cl_InputGameModule::SetInputMapping(kernel::cl_String const& identifier, int deviceClass,
                                         int inputNumber) {
  // False until Init has made a mapping.
  return m_spMapping && m_spMapping->SetInputMapping(identifier, deviceClass, inputNumber);
}

bool cl_InputGameModule::GetIdentifierMapping(kernel::cl_String const& identifier, int& deviceClass,
                                              int& inputNumber) const {
  // When the identifier is not bound, both output arguments keep the caller's values.
  return m_spMapping && m_spMapping->GetIdentifierBinding(identifier, deviceClass, inputNumber);
}

bool cl_InputGameModule::LoadInputMapping(char const* name) {
  std::string const path = KeyMapPath(name);
  if (path.empty()) {
    InputGameModuleLog()->LogError("@Input #E InputGameModule : not a plain key-map name : %s",
                                   name ? name : "(null)");
    return false;
  }
  if (!services::cl_FileSystem::GetInstance()->Exists(path.c_str())) {
    InputGameModuleLog()->LogError("#E InputGameModule : File not found : %s", name);
    return false;
  }
  // The file comes from the user's folder or the data pack: it may make a mapping and nothing else.
  services::cl_FileSerializeStream stream;
  stream.LimitClasses({{&cl_InputIdentifierMapping::m_cs, false}});
  stream.Load(path.c_str());
  // The cast relies on asking the stream for exactly this class.
  auto* mapping = static_cast<cl_InputIdentifierMapping*>(
      stream.GetSerializeable(0, &cl_InputIdentifierMapping::m_cs));
  if (!mapping) {
    // The bindings in use stay: a damaged file must not leave the player without keys.
    InputGameModuleLog()->LogError("#E InputGameModule : No mapping found in file : %s", name);
    return false;
  }
  // The loaded mapping replaces the old one as a whole; bindings are not merged. The member takes
  // hold of it while the stream that read it still exists.
  m_spMapping = mapping;
  return true;
}

bool cl_InputGameModule::SaveInputMapping(char const* name) {
  std::string const path = KeyMapPath(name);
  if (path.empty() || !m_spMapping) {
    InputGameModuleLog()->LogError("#E InputGameModule : File not open failed for write : %s",
                                   name ? name : "(null)");
    return false;
  }
  // The folder is made first for a first save. Its result is not tested, because a folder that
  // could not be made shows up as a failed Save below.
  services::cl_FileSystem::GetInstance()->CreateDirectory(kKeyMapFolder);
  services::cl_FileSerializeStream stream;
  stream.AddSerializeable(*m_spMapping);
  if (!stream.Save(path.c_str())) {
    InputGameModuleLog()->LogError("#E InputGameModule : File not open failed for write : %s",
                                   name);
    return false;
  }
  return true;
}

// A missing device or input counts as 0 in the lookup. The identifier is emptied first, so an
// unbound input leaves it empty, and Forward still dispatches the event.
void cl_InputGameModule::GetInputIdentifier(cl_InputEvent& event) const {
  int const deviceClass = event.m_spDevice ? event.m_spDevice->GetDeviceClass() : 0;
  int const inputNumber = event.m_spInputData ? event.m_spInputData->GetInputClass() : 0;
  event.m_Identifier = "";
  if (!m_spMapping) return;
  if (char const* identifier = m_spMapping->GetInputIdentifier(deviceClass, inputNumber))
    event.m_Identifier = identifier;
}

void cl_InputGameModule::InitGlobalEvent() {
  // A second call would otherwise destroy the old receiver while devices still point to it.
  ReleaseGlobalEvent();
  m_pGlobalEvent = std::make_unique<cl_GlobalDeviceInputEvent>(this);
  if (!m_spDeviceManager) return;
  // A device that refuses the receiver is logged and passed over, and the others are still
  // connected.
  for (auto const& device : m_spDeviceManager->GetDevices()) {
    if (device && !device->SetGlobalEvent(m_pGlobalEvent.get()))
      InputGameModuleLog()->LogError("@Input Unable to set global event for device %s",
                                     device->GetDeviceName().GetBuffer());
  }
  // Handling stays suspended until Enable starts it.
  m_spDeviceManager->SuspendEventHandling();
}

// Devices keep a plain pointer to the receiver: take it back before it goes.
void cl_InputGameModule::ReleaseGlobalEvent() {
  if (!m_pGlobalEvent) return;
  if (m_spDeviceManager) {
    for (auto const& device : m_spDeviceManager->GetDevices()) {
      // Only devices that still point to this receiver are cleared; one that has since been given
      // another receiver keeps it.
      if (device && device->GetGlobalEvent() == m_pGlobalEvent.get()) device->ReleaseGlobalEvent();
    }
  }
  m_pGlobalEvent.reset();
}

void cl_InputGameModule::cl_GlobalDeviceInputEvent::OnMovement(shellkit::cl_DeviceInput* input,
                                                               shellkit::cl_Device* device,
                                                               bool positionValid, int x, int y) {
  Forward(input, device, shellkit::EN_DEVICE_MOVEMENT, positionValid, x, y);
}

void cl_InputGameModule::cl_GlobalDeviceInputEvent::OnButtonPressed(shellkit::cl_DeviceInput* input,
                                                                    shellkit::cl_Device* device,
                                                                    bool positionValid, int x,
                                                                    int y) {
  Forward(input, device, shellkit::EN_DEVICE_BUTTONPRESSED, positionValid, x, y);
}

void cl_InputGameModule::cl_GlobalDeviceInputEvent::OnButtonReleased(
    shellkit::cl_DeviceInput* input, shellkit::cl_Device* device, bool positionValid, int x,
    int y) {
  Forward(input, device, shellkit::EN_DEVICE_BUTTONRELEASED, positionValid, x, y);
}

void cl_InputGameModule::cl_GlobalDeviceInputEvent::Forward(shellkit::cl_DeviceInput* input,
                                                            shellkit::cl_Device* device,
                                                            shellkit::EN_DEVICE_EVENTTYPE type,
                                                            bool positionValid, int x, int y) {
  // Without a game there is nobody to dispatch to, so the input is dropped.
  i_Game* game = m_pModule->GetGame();
  if (!game) return;
  cl_SmartPointer<cl_InputEvent> event = new cl_InputEvent(m_pModule, device, input, type);
  event->m_CursorKnown = positionValid;
  event->m_CursorX = x;
  event->m_CursorY = y;
  m_pModule->GetInputIdentifier(*event);
  // The value depends on the kind of input: an axis reading of 350 gives 350.0, a press 1 and a
  // release 0. Movement without an input object gives 0.
  switch (type) {
    case shellkit::EN_DEVICE_MOVEMENT:
      event->m_Value1 = input ? static_cast<float>(input->GetAxisData()) : 0.0f;
      break;
    case shellkit::EN_DEVICE_BUTTONPRESSED:
      event->m_Value1 = 1.0f;
      break;
    default:
      event->m_Value1 = 0.0f;
      break;
  }
  game->DispatchEvent(*event);
}

}  // namespace yarvo::playcore
