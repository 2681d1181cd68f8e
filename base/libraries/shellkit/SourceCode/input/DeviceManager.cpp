/*
 * Owns the input library and the list of devices, and holds the queue between noticing a change
 * and calling its handlers. Init stores the settings and lets the library enumerate devices;
 * devices in buffered mode add records through AddEventToQueue, and ForceEvents later hands them
 * to the global event and the input's own events. Dispatching and clearing the queue take the
 * library's lock. Since device destructors call into the library, it has to outlive the devices
 * held here.
 */
#include "shellkit/input/DeviceManager.h"

#include <algorithm>

#include "kernel/Core.h"
#include "kernel/SingletonManager.h"
#include "kernel/SyncObjects.h"
#include "shellkit/Application.h"
#include "shellkit/input/InputLibrary.h"

namespace yarvo::shellkit {

using C = cl_DeviceConstants;

YARVO_IMPLEMENT_CLASS(cl_DeviceManager, kernel::cl_CoreNode, 0)

cl_DeviceManager* cl_DeviceManager::instance = nullptr;
kernel::cl_String cl_DeviceManager::statuslog("\n");
int cl_DeviceManager::ms_ToStringCalls = 0;

namespace {
// A starting capacity that avoids early reallocations, not a limit; the queue grows past 16 when
// needed.
constexpr size_t kQueueReserve = 16;

// Holds the library's lock for a scope; a library without one is not locked.
class cl_LibraryLock {
 public:
  explicit cl_LibraryLock(cl_InputLibrary* library)
      : m_pLock(library ? library->GetCriticalSection() : nullptr) {
    if (m_pLock) m_pLock->Lock();
  }
  ~cl_LibraryLock() {
    if (m_pLock) m_pLock->Unlock();
  }
  // A copy would unlock the same lock a second time.
  cl_LibraryLock(cl_LibraryLock const&) = delete;
  cl_LibraryLock& operator=(cl_LibraryLock const&) = delete;

 private:
  kernel::i_SimpleSyncObject* m_pLock;
};
}  // namespace

cl_DeviceManager::cl_DeviceManager() {
  m_Devices.reserve(static_cast<size_t>(m_DeviceCapacity));
  m_EventQueue.reserve(kQueueReserve);
}

// Event threads are stopped while their devices still exist, and the devices are released before
// the library is deleted, because a device's destructor still deactivates itself through the
// library.
cl_DeviceManager::~cl_DeviceManager() {
  m_EventQueue.clear();
  for (auto& device : m_Devices) {
    if (device->EventThreadAttached() && m_pInputLibrary) {
      device->SetStopThread(true);
      m_pInputLibrary->StopEventThread(device);
    }
  }
  m_Devices.clear();
  delete m_pInputLibrary;
  m_pInputLibrary = nullptr;
  if (instance == this) instance = nullptr;
}

cl_DeviceManager* cl_DeviceManager::GetInstance() {
  if (!instance) {
    // The pointer is set before the library is selected, so a call to GetInstance made during
    // selection finds this object instead of creating a second one.
    instance = new cl_DeviceManager;
    kernel::cl_SingletonManager::GetInstance().RegisterSingleton(instance);
    instance->m_pInputLibrary = SelectInputLibrary();
  }
  return instance;
}

// Only the first call counts; later ones return true and ignore their settings. The settings are
// stored before enumeration, so devices created during it can already read them through
// PeekInstance.
bool cl_DeviceManager::Init(cl_DeviceInitSettings const& settings) {
  if (m_Initialised) return true;
  m_Initialised = true;
  m_InitSettings = settings;
  return m_pInputLibrary && m_pInputLibrary->EnumerateDevices();
}

void cl_DeviceManager::SetAutoInputMode(bool on) {
  if (m_pInputLibrary) m_pInputLibrary->SetAutoInputMode(on);
}

// Creates the kind that fits the class; an unknown class gives null and leaves the list unchanged.
// The manager keeps a reference, so the returned pointer is only borrowed.
cl_Device* cl_DeviceManager::AddDevice(void* handle, int deviceClass, kernel::cl_String name) {
  cl_SmartPointer<cl_Device> device;
  if (deviceClass == C::DEVICEKEYBOARD)
    device = new cl_DeviceKeyboard;
  else if (deviceClass == C::DEVICEMOUSE)
    device = new cl_DeviceMouse;
  else if (deviceClass == C::DEVICEGAMEPAD)
    device = new cl_DeviceGamepad;
  else
    return nullptr;
  // Has to come before InitKeys, which uses the library pointer that Init sets.
  device->Init(handle, deviceClass, name);
  if (deviceClass == C::DEVICEKEYBOARD)
    static_cast<cl_DeviceKeyboard*>(static_cast<cl_Device*>(device))->InitKeys();
  m_Devices.push_back(device);
  return device;
}

void cl_DeviceManager::RemoveDevice(cl_Device* device) {
  if (!device) return;
  auto it = std::find_if(m_Devices.begin(), m_Devices.end(),
                         [&](auto const& held) { return held.Get() == device; });
  if (it == m_Devices.end()) return;
  // Queued records for this device are dropped first, so ForceEvents cannot dispatch one after the
  // manager has let go of it.
  RemoveEventsFromQueue(device);
  m_Devices.erase(it);
}

cl_Device* cl_DeviceManager::GetDeviceByClass(int deviceClass) const {
  for (auto const& device : m_Devices)
    if (device->GetDeviceClass() == deviceClass) return device;
  return nullptr;
}

// Counts only gamepads, from 0, in list order: with keyboard, mouse, pad, pad, number 1 is the
// second pad. Removing a pad shifts the numbers of those behind it, whereas GetJoystickByPort goes
// by the port stored in the device.
cl_Device* cl_DeviceManager::GetJoystickByNumber(int number) const {
  int seen = 0;
  for (auto const& device : m_Devices)
    if (device->GetDeviceClass() == C::DEVICEGAMEPAD && seen++ == number) return device;
  return nullptr;
}

cl_Device* cl_DeviceManager::GetJoystickByPort(int port) const {
  for (auto const& device : m_Devices)
    if (device->GetDeviceClass() == C::DEVICEGAMEPAD && device->GetPort() == port) return device;
  return nullptr;
}

// Looks at all kinds of devices. Init gives each one port 0, so asking for 0 returns the first
// device whose port was not changed since.
cl_Device* cl_DeviceManager::GetDeviceByPort(int port) const {
  for (auto const& device : m_Devices)
    if (device->GetPort() == port) return device;
  return nullptr;
}

int cl_DeviceManager::GetNumOfJoysticks() const {
  return static_cast<int>(std::count_if(m_Devices.begin(), m_Devices.end(), [](auto const& device) {
    return device->GetDeviceClass() == C::DEVICEGAMEPAD;
  }));
}

bool cl_DeviceManager::GetJoysticks(std::vector<cl_SmartPointer<cl_Device>>& out) const {
  bool found = false;
  for (auto const& device : m_Devices)
    if (device->GetDeviceClass() == C::DEVICEGAMEPAD) {
      out.push_back(device);
      found = true;
    }
  return found;
}

// Returns true even when nothing matches, unlike GetJoysticks; the caller has to look at out. Both
// append without clearing it.
bool cl_DeviceManager::GetDevicesByClass(int deviceClass,
                                         std::vector<cl_SmartPointer<cl_Device>>& out) const {
  for (auto const& device : m_Devices)
    if (device->GetDeviceClass() == deviceClass) out.push_back(device);
  return true;
}

// Runs over a copy of the smart pointers, so fn may add or remove devices. It ends at the first
// failure: the devices before it keep what was done to them, and those after it are not visited.
template <class Fn>
bool cl_DeviceManager::ForAllDevices(Fn fn) {
  for (auto const& device : std::vector<cl_SmartPointer<cl_Device>>(m_Devices))
    if (!fn(*device)) return false;
  return true;
}

bool cl_DeviceManager::StartEventHandling() {
  return ForAllDevices([](cl_Device& device) { return device.StartEventHandling(); });
}
bool cl_DeviceManager::SuspendEventHandling() {
  return ForAllDevices([](cl_Device& device) { return device.SuspendEventHandling(); });
}
bool cl_DeviceManager::ReleaseEventHandling() {
  return ForAllDevices([](cl_Device& device) { return device.ReleaseAllEvents(); });
}
bool cl_DeviceManager::PollDevices() {
  return ForAllDevices([](cl_Device& device) { return device.PollDevice(); });
}
bool cl_DeviceManager::SetCooperativeLevel(cl_DeviceInitSettings const& settings) {
  return ForAllDevices([&](cl_Device& device) { return device.SetCooperativeLevel(settings); });
}
bool cl_DeviceManager::ActivateAllDevices() {
  return ForAllDevices([](cl_Device& device) { return device.Activate(); });
}
bool cl_DeviceManager::DeactivateAllDevices() {
  return ForAllDevices([](cl_Device& device) { return device.Deactivate(); });
}

void cl_DeviceManager::PauseForceFeedbackEvents(bool pause) {
  for (auto& device : m_Devices)
    if (device->IsFFAble()) device->PauseFFEffects(pause);
}

void cl_DeviceManager::AddEventToQueue(cl_Device* device, cl_DeviceInput* input,
                                       EN_DEVICE_EVENTTYPE type, bool positionValid, int x, int y) {
  if (device && input) m_EventQueue.push_back({device, input, type, positionValid, x, y});
}

// Empties the queue by calling handlers. The library gets its chance to prepare and finish forced
// events before the lock is taken, and the lock is then held while handlers run. Without a library
// the result only tells whether the queue is empty.
bool cl_DeviceManager::ForceEvents(EN_DEVICE_EVENTTYPE type) {
  if (!m_pInputLibrary) return m_EventQueue.empty();
  m_pInputLibrary->PrepareForcedEvents();
  m_pInputLibrary->FinishForcedEvents();
  if (m_EventQueue.empty()) return true;
  bool result = true;
  cl_LibraryLock lock(m_pInputLibrary);
  // Handlers may queue again (a notification they cause): take the records out first.
  std::vector<st_InputEventRecord> records;
  records.swap(m_EventQueue);
  m_EventQueue.reserve(kQueueReserve);
  for (st_InputEventRecord const& record : records) {
    // The queue was taken over as a whole, so records of other types are dropped here, not kept
    // for a later call.
    if (type != EN_DEVICE_ALLEVENTS && record.m_Type != type) continue;
    if (!record.m_pDevice || !record.m_pInput) continue;
    cl_Device* device = record.m_pDevice;
    cl_DeviceInput* input = record.m_pInput;
    cl_DeviceInputEvent* global = device->GetGlobalEvent();
    switch (record.m_Type) {
      case EN_DEVICE_BUTTONPRESSED:
        if (global)
          global->OnButtonPressed(input, device, record.m_PositionValid, record.m_X, record.m_Y);
        // Asked after the global handler has run, so events that it attached or released on this
        // input are already taken into account.
        if (input->HasEvent())
          input->NotifyButtonPressed(device, record.m_PositionValid, record.m_X, record.m_Y);
        break;
      case EN_DEVICE_BUTTONRELEASED:
        if (global)
          global->OnButtonReleased(input, device, record.m_PositionValid, record.m_X, record.m_Y);
        if (input->HasEvent())
          input->NotifyButtonReleased(device, record.m_PositionValid, record.m_X, record.m_Y);
        break;
      case EN_DEVICE_MOVEMENT:
        if (global)
          global->OnMovement(input, device, record.m_PositionValid, record.m_X, record.m_Y);
        if (input->HasEvent())
          input->NotifyMovement(device, record.m_PositionValid, record.m_X, record.m_Y);
        break;
      default:
        // An unknown type makes the result false, but the remaining records are still delivered.
        result = false;
        break;
    }
  }
  return result;
}

void cl_DeviceManager::RemoveEventsFromQueue(cl_Device* device) {
  if (!device) return;
  cl_LibraryLock lock(m_pInputLibrary);
  m_EventQueue.erase(
      std::remove_if(m_EventQueue.begin(), m_EventQueue.end(),
                     [&](st_InputEventRecord const& record) { return record.m_pDevice == device; }),
      m_EventQueue.end());
}

// Discards input that has already happened, including what has not reached the queue yet. Pumping
// window messages and polling the devices first brings such input in, so that the clear at the end
// removes it too; clearing alone would let it turn up as events later. A missing core or
// application just skips the pump.
void cl_DeviceManager::RemoveAllEventsFromQueue() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  if (i_Application* application =
          core ? ::yarvo::DynamicCast<i_Application>(core->FindNode("\\Application", false))
               : nullptr)
    application->ForceMessagePump();
  for (auto const& device : std::vector<cl_SmartPointer<cl_Device>>(m_Devices))
    device->PollAndNotifyDevice();
  cl_LibraryLock lock(m_pInputLibrary);
  m_EventQueue.clear();
  m_EventQueue.reserve(kQueueReserve);
}

// Replaces the status log with a header, to which each device then appends its part. The counter
// is raised at the end, so the first call prints 0.
void cl_DeviceManager::toString() {
  kernel::cl_String text;
  text.Format(128, "Num: %dNum O\xC2\xB4 Devices: %d\n\r", ms_ToStringCalls, GetNumOfDevices());
  statuslog = text;
  for (auto& device : m_Devices) device->ToString();
  ++ms_ToStringCalls;
}

}  // namespace yarvo::shellkit
