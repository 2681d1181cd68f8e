/*
 * Models an input device as a list of inputs plus a set of force feedback effects, and hands the
 * hardware work to the input library chosen in Init. Depending on m_NotifyMode, changes are picked
 * up by an event thread or by a poll timer. Notify compares each input with its stored previous
 * data and passes changes to Report, which queues them in the device manager or calls the handlers
 * directly. Keyboard, mouse and gamepad differ in notify mode, in how inputs are built and in how
 * buttons are counted.
 */
#include "shellkit/input/Device.h"

#include <algorithm>
#include <cstring>

#include "InputInternal.h"
#include "kernel/SyncObjects.h"
#include "shellkit/input/DeviceManager.h"
#include "shellkit/input/FFEffect.h"
#include "shellkit/input/InputLibrary.h"

namespace yarvo::shellkit {

using C = cl_DeviceConstants;

namespace {
constexpr char const* kSourceFile = ".\\SourceCode\\input\\Device.cpp";

// Only peeks at the manager, so asking for the interval never creates one; without a manager the
// default settings supply the value.
int PollInterval() {
  cl_DeviceManager* manager = cl_DeviceManager::PeekInstance();
  return manager ? manager->GetInitSettings().m_PollInterval
                 : cl_DeviceInitSettings().m_PollInterval;
}
}  // namespace

YARVO_IMPLEMENT_CLASS(cl_Device, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_CLASS(cl_DeviceKeyboard, cl_Device, 0)
YARVO_IMPLEMENT_CLASS(cl_DeviceMouse, cl_Device, 0)
YARVO_IMPLEMENT_CLASS(cl_DeviceGamepad, cl_Device, 0)

void cl_PollCallback::OnTimer() {
  if (m_pDevice && m_pDevice->GetInputLibrary())
    m_pDevice->GetInputLibrary()->PollAndNotifyDevice(m_pDevice);
}

cl_Device::cl_Device() = default;

// The order matters. Listeners hear first, while inputs and effects still exist; the timer lets go
// of the poll callback before it is deleted; effects are released before the device is deactivated
// in the library; the lock goes last.
cl_Device::~cl_Device() {
  // Runs over a copy because a listener may unregister itself from inside OnDeviceRemove, which
  // would invalidate a loop over the live list.
  for (i_DeviceRemoveCallback* callback : std::vector<i_DeviceRemoveCallback*>(m_RemoveCallbacks))
    callback->OnDeviceRemove();
  m_RemoveCallbacks.clear();
  if (m_pPollCallback) {
    kernel::cl_Timer::GetInstance()->UnregisterCallback(m_pPollCallback);
    delete m_pPollCallback;
    m_pPollCallback = nullptr;
  }
  // Every effect the backend holds is released, running or not: its backend object goes with it.
  for (cl_FFEffect* effect : m_Effects) {
    if (m_pInputLibrary && (effect->IsRunning() || effect->GetBackendEffect()))
      m_pInputLibrary->ReleaseFFEffect(effect);
    delete effect;
  }
  m_Effects.clear();
  if (m_pInputLibrary && !m_pInputLibrary->Deactivate(this)) {
    kernel::cl_String text("couldn`t release device: ");
    text += m_DeviceName;
    InputLog(EN_INPUTLOG_ERROR, kSourceFile, __LINE__, text.GetBuffer());
  }
  // Inputs are reference counted and can outlive the device, so their back pointer is cleared
  // before the list lets go of them.
  for (auto& input : m_Inputs) input->SetDevice(nullptr);
  m_Inputs.clear();
  if (m_pCriticalSection)
    kernel::cl_KernelObjectsFactory::DestroyCriticalSection(m_pCriticalSection);
}

// Puts the device in its idle state: no thread, no poll callback, no lock, port 0. m_BufferEvents
// starts true, so Report queues events instead of calling handlers. m_NotifyMode is not touched,
// since the constructors of the concrete kinds set it. Pointers are overwritten without being
// released, so this has to run before anything is attached.
void cl_Device::Init(void* handle, int deviceClass, kernel::cl_String const& name) {
  m_pInputLibrary = SelectInputLibrary();
  m_DeviceClass = deviceClass;
  m_pDeviceHandle = handle;
  m_DeviceName = name;
  m_ThreadAttached = m_ThreadRunning = false;
  m_pThreadHandle = m_pEventHandle = nullptr;
  m_StopThread = false;
  m_FFAble = false;
  m_pGlobalEvent = nullptr;
  m_InputsWithEvents = 0;
  m_pPollCallback = nullptr;
  m_pCriticalSection = nullptr;
  m_Port = 0;
  m_BufferEvents = true;
}

// Takes ownership of the lock: the destructor destroys it, and so does a later call that passes a
// different one. Passing the same lock again leaves it alive.
void cl_Device::SetCriticalSection(kernel::i_SimpleSyncObject* lock) {
  if (m_pCriticalSection && m_pCriticalSection != lock)
    kernel::cl_KernelObjectsFactory::DestroyCriticalSection(m_pCriticalSection);
  m_pCriticalSection = lock;
}

void cl_Device::AddInput(kernel::cl_String const& id, st_InputClass& inputClass,
                         kernel::cl_String const& name) {
  cl_SmartPointer<cl_DeviceInput> input(new cl_DeviceInput);
  input->Init(id, inputClass, name);
  input->SetDevice(this);
  // Buttons are numbered in the order they are added, whatever comes between them: in the sequence
  // button, axis, button the two buttons get consecutive numbers.
  if (inputClass.m_GeneralInputClass == C::DEVICEINPUT_BUTTON) input->SetButtonNr(m_NextButtonNr++);
  m_Inputs.push_back(input);
}

int cl_Device::GetNumOfButtons() const {
  return static_cast<int>(std::count_if(m_Inputs.begin(), m_Inputs.end(), [](auto const& input) {
    return input->GetGeneralInputClass() == C::DEVICEINPUT_BUTTON;
  }));
}

cl_DeviceInput* cl_Device::GetInput(int index) const {
  return index >= 0 && index < GetNumOfInputs() ? static_cast<cl_DeviceInput*>(m_Inputs[index])
                                                : nullptr;
}

// Several inputs may share a class; the first one added wins. GetInputsBySpecialClass collects
// them all.
cl_DeviceInput* cl_Device::GetInputHandle(int inputClass) const {
  for (auto const& input : m_Inputs)
    if (input->GetInputClass() == inputClass) return input;
  return nullptr;
}

cl_DeviceInput* cl_Device::GetInputByID(char const* id) const {
  if (!id) return nullptr;
  for (auto const& input : m_Inputs)
    if (input->GetInputID() == id) return input;
  return nullptr;
}

// Appends to out without clearing it, so the results of several calls can be gathered in one
// vector. The return value tells whether this call added something, not whether out holds
// anything. The smart pointers keep the inputs alive for the caller.
bool cl_Device::GetInputsByClass(int generalClass,
                                 std::vector<cl_SmartPointer<cl_DeviceInput>>& out) const {
  bool found = false;
  for (auto const& input : m_Inputs)
    if (input->GetGeneralInputClass() == generalClass) {
      out.push_back(input);
      found = true;
    }
  return found;
}

// Same contract as GetInputsByClass, but it matches the exact class of an input instead of the
// general one.
bool cl_Device::GetInputsBySpecialClass(int inputClass,
                                        std::vector<cl_SmartPointer<cl_DeviceInput>>& out) const {
  bool found = false;
  for (auto const& input : m_Inputs)
    if (input->GetInputClass() == inputClass) {
      out.push_back(input);
      found = true;
    }
  return found;
}

bool cl_Device::GetAxes(std::vector<cl_SmartPointer<cl_DeviceInput>>& out) const {
  return GetInputsByClass(C::DEVICEINPUT_AXIS, out);
}
bool cl_Device::GetButtons(std::vector<cl_SmartPointer<cl_DeviceInput>>& out) const {
  return GetInputsByClass(C::DEVICEINPUT_BUTTON, out);
}
bool cl_Device::GetKeys(std::vector<cl_SmartPointer<cl_DeviceInput>>& out) const {
  return GetInputsByClass(C::DEVICEINPUT_KEY, out);
}

// Makes the current values the baseline for HasChanged. Notify reports differences against that
// baseline, so a call placed before Notify hides changes that were not yet reported.
void cl_Device::StorePreviousData() {
  for (auto& input : m_Inputs) input->StorePreviousData();
}
void cl_Device::ResetInputs() {
  for (auto& input : m_Inputs) input->Reset();
}

bool cl_Device::PollDevice() { return m_pInputLibrary && m_pInputLibrary->PollDevice(this); }
void cl_Device::PollAndNotifyDevice() {
  if (m_pInputLibrary) m_pInputLibrary->PollAndNotifyDevice(this);
}
bool cl_Device::Activate() { return m_pInputLibrary && m_pInputLibrary->Activate(this); }
bool cl_Device::Deactivate() { return m_pInputLibrary && m_pInputLibrary->Deactivate(this); }
bool cl_Device::SetCooperativeLevel(cl_DeviceInitSettings const& settings) {
  return m_pInputLibrary && m_pInputLibrary->SetCooperativeLevel(settings, this);
}

// Returns true only when this call really switched the mode. Asking for the mode already in force
// gives false, as does a keyboard or a device without a library. m_BufferedMode follows the
// library's answer, so a failed switch leaves the old mode recorded.
bool cl_Device::EnableBufferedAccess(bool enable) {
  if (m_DeviceClass == C::DEVICEKEYBOARD || !m_pInputLibrary) return false;
  if (enable && !m_BufferedMode) {
    m_BufferedMode = m_pInputLibrary->EnableBufferedAccess(this, true);
    return m_BufferedMode;
  }
  if (!enable && m_BufferedMode) {
    m_BufferedMode = !m_pInputLibrary->EnableBufferedAccess(this, false);
    return !m_BufferedMode;
  }
  return false;
}

bool cl_Device::AttachEventThread() {
  m_ThreadAttached = m_pInputLibrary && m_pInputLibrary->AttachEventThread(this);
  return m_ThreadAttached;
}

// Creates the timer callback on first use and keeps it. Later calls find it and return true, so a
// device does not end up with two.
bool cl_Device::RegisterPollCallback() {
  if (m_pPollCallback) return true;
  m_pPollCallback = new cl_PollCallback(this);
  kernel::cl_Timer::GetInstance()->RegisterCallback(m_pPollCallback, PollInterval(), false, true);
  return true;
}

// In event mode the thread is attached on first use; in poll mode the timer callback is enough. A
// null event or another notify mode is refused.
bool cl_Device::SetGlobalEvent(cl_DeviceInputEvent* event) {
  if (!event) return false;
  if (m_NotifyMode == C::INIT_NOTIFYMODE_EVENT) {
    if (!m_ThreadAttached && !AttachEventThread()) {
      kernel::cl_String text("couldn`t attach event thread to: ");
      text += m_DeviceName;
      InputLog(EN_INPUTLOG_ERROR, kSourceFile, __LINE__, text.GetBuffer());
      return false;
    }
    // Handling is suspended before the pointer is replaced and started again afterwards, so the
    // event thread does not run across the change. If suspending fails, the old event stays in
    // place.
    if (m_ThreadRunning && !SuspendEventHandling()) return false;
    m_pGlobalEvent = event;
    return StartEventHandling();
  }
  if (m_NotifyMode == C::INIT_NOTIFYMODE_POLL) {
    m_pGlobalEvent = event;
    return RegisterPollCallback();
  }
  return false;
}

bool cl_Device::SetEvent(cl_DeviceInput* input, cl_DeviceInputEvent* event) {
  if (!input || !event) return false;
  if (m_NotifyMode == C::INIT_NOTIFYMODE_EVENT) {
    if (!m_ThreadAttached && !AttachEventThread()) return false;
    if (m_ThreadRunning && !SuspendEventHandling()) return false;
    // Counts inputs, not events, so the test has to come before SetEvent. Two events on one input
    // and one on another give a count of 2.
    if (!input->HasEvent()) ++m_InputsWithEvents;
    input->SetEvent(event);
    return StartEventHandling();
  }
  if (m_NotifyMode == C::INIT_NOTIFYMODE_POLL) {
    if (!input->HasEvent()) ++m_InputsWithEvents;
    input->SetEvent(event);
    return RegisterPollCallback();
  }
  return false;
}

bool cl_Device::ReleaseEvent(cl_DeviceInput* input, cl_DeviceInputEvent* event) {
  if (!input || !event || !input->ReleaseEvent(event)) return false;
  // The count drops when the input has no event left, and reaching zero suspends handling. With
  // one event on each of two inputs, the first release takes it from 2 to 1 and the second from 1
  // to 0.
  if (!input->HasEvent() && m_InputsWithEvents > 0 && --m_InputsWithEvents == 0)
    SuspendEventHandling();
  return true;
}

bool cl_Device::ReleaseAllEventsFromInput(cl_DeviceInput* input) {
  if (!input) return false;
  // Read before the release, because afterwards HasEvent no longer tells whether this input was
  // part of the count.
  bool had = input->HasEvent();
  input->ReleaseAllEvents();
  if (had && m_InputsWithEvents > 0 && --m_InputsWithEvents == 0) SuspendEventHandling();
  return true;
}

bool cl_Device::ReleaseAllEvents() {
  if (!m_ThreadAttached) return true;
  for (auto& input : m_Inputs)
    if (!input->ReleaseAllEvents()) return false;
  m_InputsWithEvents = 0;
  SuspendEventHandling();
  return true;
}

// Works on whichever source the device has. With an attached thread, one that already runs counts
// as success. Otherwise only a suspended poll callback can be resumed; a missing or active one
// gives false.
bool cl_Device::StartEventHandling() {
  if (m_ThreadAttached) {
    if (m_ThreadRunning) return true;
    m_ThreadRunning = m_pInputLibrary && m_pInputLibrary->StartEventHandling(this);
    return m_ThreadRunning;
  }
  if (!m_pPollCallback || !m_pPollCallback->m_Suspended) return false;
  kernel::cl_Timer::GetInstance()->RegisterCallback(m_pPollCallback, PollInterval(), false, true);
  m_pPollCallback->m_Suspended = false;
  return true;
}

// Counterpart of StartEventHandling. A thread that the library fails to suspend stays marked as
// running. The poll callback is taken off the timer but not deleted, so it can be registered again
// later.
bool cl_Device::SuspendEventHandling() {
  if (m_ThreadAttached && m_ThreadRunning) {
    bool suspended = m_pInputLibrary && m_pInputLibrary->SuspendEventHandling(this);
    m_ThreadRunning = !suspended;
    return suspended;
  }
  if (!m_pPollCallback || m_pPollCallback->m_Suspended) return false;
  kernel::cl_Timer::GetInstance()->UnregisterCallback(m_pPollCallback);
  m_pPollCallback->m_Suspended = true;
  return true;
}

// Delivers one change. In buffered mode it goes to the manager's queue, from which ForceEvents
// calls the handlers later; without a manager it is dropped. In direct mode the global event comes
// first, then the input's own events. ok is written only in direct mode and only for an input with
// events, so the caller has to preset it.
void cl_Device::Report(cl_DeviceInput* input, EN_DEVICE_EVENTTYPE type, bool& ok) {
  int x = -1, y = -1;
  bool valid = input->GetPosition(x, y);
  if (m_BufferEvents) {
    if (cl_DeviceManager* manager = cl_DeviceManager::PeekInstance())
      manager->AddEventToQueue(this, input, type, valid, x, y);
    return;
  }
  if (m_pGlobalEvent) {
    if (type == EN_DEVICE_BUTTONPRESSED) m_pGlobalEvent->OnButtonPressed(input, this, valid, x, y);
    if (type == EN_DEVICE_BUTTONRELEASED)
      m_pGlobalEvent->OnButtonReleased(input, this, valid, x, y);
    if (type == EN_DEVICE_MOVEMENT) m_pGlobalEvent->OnMovement(input, this, valid, x, y);
  }
  if (!input->HasEvent()) return;
  if (type == EN_DEVICE_BUTTONPRESSED) ok = input->NotifyButtonPressed(this, valid, x, y);
  if (type == EN_DEVICE_BUTTONRELEASED) ok = input->NotifyButtonReleased(this, valid, x, y);
  if (type == EN_DEVICE_MOVEMENT) ok = input->NotifyMovement(this, valid, x, y);
}

bool cl_Device::Notify() {
  // Copies the smart pointers, so a handler called from Report may change the input list without
  // breaking the loop or freeing the input in use.
  for (auto const& held : std::vector<cl_SmartPointer<cl_DeviceInput>>(m_Inputs)) {
    cl_DeviceInput* input = held;
    if (!input->HasChanged()) continue;
    int general = input->GetGeneralInputClass();
    bool ok = true;
    if (general == C::DEVICEINPUT_KEY || general == C::DEVICEINPUT_BUTTON) {
      // An analog button can give two events in one pass. Going from 0 to 40 changes both value
      // and state, so a movement is reported and then a press; going on from 40 to 90 leaves it
      // pressed, so only a movement follows.
      if (input->GetInputClass() == C::DEVICEINPUT_BUTTON_ANALOG && input->ButtonDataChanged())
        Report(input, EN_DEVICE_MOVEMENT, ok);
      if (input->ButtonStateChanged())
        Report(input, input->GetButtonState() ? EN_DEVICE_BUTTONPRESSED : EN_DEVICE_BUTTONRELEASED,
               ok);
      if (!ok) return false;
    } else if (general == C::DEVICEINPUT_AXIS) {
      Report(input, EN_DEVICE_MOVEMENT, ok);
      // In buffered mode the axis value is left in place, since handlers run later from the queue
      // and are given this same input object.
      if (!m_BufferEvents) {
        input->ClearState(ok);
        if (!ok) return false;
      }
    }
  }
  return true;
}

// Duplicates are not filtered: a callback registered twice is called twice on removal, and
// UnregisterRemoveCallback takes out one entry per call.
void cl_Device::RegisterRemoveCallback(i_DeviceRemoveCallback* callback) {
  if (callback) m_RemoveCallbacks.push_back(callback);
}

void cl_Device::UnregisterRemoveCallback(i_DeviceRemoveCallback* callback) {
  auto it = std::find(m_RemoveCallbacks.begin(), m_RemoveCallbacks.end(), callback);
  if (it != m_RemoveCallbacks.end()) m_RemoveCallbacks.erase(it);
}

// Appends to the manager's shared status log, which cl_DeviceManager::toString starts afresh. Only
// gamepads list their inputs, so a keyboard does not add a line per key.
void cl_Device::ToString() {
  kernel::cl_String& log = cl_DeviceManager::statuslog;
  kernel::cl_String number;
  number.Format(32, "%d", GetNumOfInputs());
  log += "\n\rDevice: ";
  log += m_DeviceName;
  log += "\r\nNum O\xC2\xB4 Inputs: ";
  log += number;
  if (m_DeviceClass == C::DEVICEGAMEPAD)
    for (auto& input : m_Inputs) input->ToString();
}

// ---- force feedback ----------------------------------------------------------------------------

bool cl_Device::OwnsEffect(cl_FFEffect const* effect) const {
  // Compares addresses and never reads the effect, so even a pointer to an effect that was already
  // released can be tested.
  return effect && std::find(m_Effects.begin(), m_Effects.end(), effect) != m_Effects.end();
}

cl_FFEffect* cl_Device::FindFFEffectByName(kernel::cl_String const& name) const {
  for (cl_FFEffect* effect : m_Effects)
    if (effect->GetName() == name) return effect;
  return nullptr;
}

// On success the device owns the effect and deletes it in ReleaseFFEffect or in the destructor; on
// failure the caller still owns it. An effect that already has a backend object is refused, which
// keeps one from being added twice.
bool cl_Device::AddFFEffect(cl_FFEffect* effect, bool start) {
  if (!effect || !m_FFAble || effect->GetBackendEffect() || !m_pInputLibrary) return false;
  effect->SetOwner(this);
  if (!m_pInputLibrary->CreateFFEffect(effect, this, start)) return false;
  m_Effects.push_back(effect);
  return true;
}

// Adds a copy, so the caller keeps its own object. The returned pointer belongs to the device and
// must not be deleted outside.
cl_FFEffect* cl_Device::AddFFEffect(cl_FFEffect const& effect, bool start) {
  cl_FFEffect* copy = new cl_FFEffect(effect);
  if (AddFFEffect(copy, start)) return copy;
  delete copy;
  return nullptr;
}

// The name is both the lookup key and the source to load from. A known effect is reused, and start
// then plays it once; otherwise it is loaded, named and added.
cl_FFEffect* cl_Device::AddFFEffect(kernel::cl_String const& name, bool start) {
  if (cl_FFEffect* effect = FindFFEffectByName(name)) {
    if (start) StartFFEffect(effect, 1, false);
    return effect;
  }
  cl_FFEffect* effect = new cl_FFEffect;
  if (effect->Load(name)) {
    effect->SetName(name);
    if (AddFFEffect(effect, start)) return effect;
  }
  delete effect;
  return nullptr;
}

bool cl_Device::StartFFEffect(cl_FFEffect* effect, int iterations, bool solo) {
  if (!m_FFAble || !OwnsEffect(effect)) return false;
  if (effect->IsRunning()) StopFFEffect(effect);
  // The library needs no null check here: AddFFEffect puts an effect in m_Effects only when there
  // is a library.
  if (!m_pInputLibrary->StartFFEffect(effect, iterations, solo)) return false;
  // Only an endless effect is marked as running, since nothing here would clear the mark when a
  // finite one ends. PauseFFEffects relies on the mark to decide what to resume.
  if (effect->GetDuration() == static_cast<float>(C::FF_INFINITE)) effect->SetIsRunning(true);
  return true;
}

bool cl_Device::StartFFEffectByName(kernel::cl_String const& name, int iterations, int gainPercent,
                                    bool solo) {
  cl_FFEffect* effect = FindFFEffectByName(name);
  // Added without starting, so that the gain is set before the first playback.
  if (!effect) effect = AddFFEffect(name, false);
  if (!effect) return false;
  // The effect takes hundredths of a percent: 75 becomes 7500.
  effect->SetGain(gainPercent * 100);
  return StartFFEffect(effect, iterations, solo);
}

bool cl_Device::StopFFEffect(cl_FFEffect* effect) {
  if (!m_FFAble || !OwnsEffect(effect) || !m_pInputLibrary->StopFFEffect(effect)) return false;
  effect->SetIsRunning(false);
  return true;
}

bool cl_Device::StopFFEffectByName(kernel::cl_String const& name) {
  cl_FFEffect* effect = FindFFEffectByName(name);
  return effect && StopFFEffect(effect);
}

// Ends at the first effect the library refuses; those started before it keep playing.
bool cl_Device::StartAllFFEffects(int iterations) {
  if (!m_FFAble) return false;
  for (cl_FFEffect* effect : m_Effects)
    if (!m_pInputLibrary->StartFFEffect(effect, iterations, false)) return false;
  return true;
}

bool cl_Device::StopAllFFEffects() {
  if (!m_FFAble) return false;
  for (cl_FFEffect* effect : m_Effects)
    if (!m_pInputLibrary->StopFFEffect(effect)) return false;
  return true;
}

bool cl_Device::PauseFFEffects(bool pause) {
  if (!m_FFAble) return true;
  for (cl_FFEffect* effect : m_Effects) {
    // Goes to the library directly, because StopFFEffect would clear the running mark that the
    // resume branch needs. Finite effects carry no mark and are not resumed.
    if (pause)
      m_pInputLibrary->StopFFEffect(effect);
    else if (effect->IsRunning())
      m_pInputLibrary->StartFFEffect(effect, 1, false);
  }
  return true;
}

bool cl_Device::ChangeFFEffect(cl_FFEffect* effect, bool restart) {
  if (!OwnsEffect(effect) || !m_pInputLibrary) return false;
  return m_pInputLibrary->ChangeFFEffect(effect, restart);
}

// The backend goes first, and if that fails the effect stays in the list. After success the
// caller's pointer is dead as well.
bool cl_Device::ReleaseFFEffect(cl_FFEffect* effect) {
  if (!m_FFAble || !OwnsEffect(effect) || !m_pInputLibrary->ReleaseFFEffect(effect)) return false;
  m_Effects.erase(std::find(m_Effects.begin(), m_Effects.end(), effect));
  delete effect;
  return true;
}

// ---- the three kinds
// -----------------------------------------------------------------------------

cl_DeviceKeyboard::cl_DeviceKeyboard() {
  m_NotifyMode = C::INIT_NOTIFYMODE_EVENT;
  m_BufferedMode = false;
}

// Needs Init to have set the library, whose InitKeys runs first because AddInput asks it for key
// offsets. Each index becomes an input whose class is the index and whose ID is the same number as
// text, so index 5 has the ID "5".
void cl_DeviceKeyboard::InitKeys() {
  if (m_pInputLibrary) m_pInputLibrary->InitKeys();
  std::memset(m_KeyMap, 0, sizeof m_KeyMap);
  for (int i = 0; i < m_KeyMapSize; ++i) {
    kernel::cl_String id;
    id.Format(16, "%d", i);
    st_InputClass inputClass{i, C::DEVICEINPUT_KEY};
    AddInput(id, inputClass, kernel::cl_String(""));
  }
}

// Ties the key to one byte of m_KeyMap instead of giving it data of its own. The offset comes from
// the library and need not equal the class. With no library or an offset outside the map the key
// gets no byte, and it then reads as up and unchanged.
void cl_DeviceKeyboard::AddInput(kernel::cl_String const& id, st_InputClass& inputClass,
                                 kernel::cl_String const& name) {
  cl_SmartPointer<cl_DeviceInputKey> key(new cl_DeviceInputKey);
  key->Init(id, inputClass, name);
  int offset = m_pInputLibrary ? m_pInputLibrary->GetKeyOffset(inputClass.m_InputClass) : -1;
  if (offset >= 0 && offset < m_KeyMapSize) key->SetKeyByte(&m_KeyMap[offset]);
  key->SetDevice(this);
  m_Inputs.push_back(cl_SmartPointer<cl_DeviceInput>(key));
}

cl_DeviceMouse::cl_DeviceMouse() {
  m_NotifyMode = C::INIT_NOTIFYMODE_POLL;
  m_BufferedMode = false;
}

// Counts buttons from 1. With three axes followed by three buttons, number 3 is below the bound of
// 6 inputs, and the loop returns the third button, which is the sixth input.
cl_DeviceInput* cl_DeviceMouse::GetButtonByNumber(int number, int) {
  if (number <= 0 || number >= GetNumOfInputs()) return nullptr;
  int seen = 0;
  for (auto const& input : m_Inputs)
    if (input->GetGeneralInputClass() == C::DEVICEINPUT_BUTTON && ++seen == number) return input;
  return nullptr;
}

cl_DeviceGamepad::cl_DeviceGamepad() {
  m_NotifyMode = C::INIT_NOTIFYMODE_POLL;
  // Starts out as buffered, so EnableBufferedAccess(true) returns false until buffering has been
  // turned off once.
  m_BufferedMode = true;
}

// Counts from 0, unlike the mouse: the post-increment lets number 0 match the first button and 2
// the third. A number past the last button gives null.
cl_DeviceInput* cl_DeviceGamepad::GetButtonByNumber(int number, int) {
  if (number < 0) return nullptr;
  int seen = 0;
  for (auto const& input : m_Inputs)
    if (input->GetGeneralInputClass() == C::DEVICEINPUT_BUTTON && seen++ == number) return input;
  return nullptr;
}

}  // namespace yarvo::shellkit
