/*
 * Holds the state of one key, button or axis: the current data, the data last stored as previous,
 * and the events to call on a change. HasChanged compares the two sets of data, and
 * StorePreviousData makes them equal again, which ends one round of change detection. Keys differ
 * in that they read their state from a byte in the keyboard's map. Links between an input and its
 * events run both ways, so attaching and releasing an event updates both sides.
 */
#include <algorithm>

#include "shellkit/input/Device.h"
#include "shellkit/input/DeviceManager.h"
#include "shellkit/input/InputLibrary.h"

namespace yarvo::shellkit {

using C = cl_DeviceConstants;

YARVO_IMPLEMENT_CLASS(cl_DeviceInput, cl_RootRef, 0)

void cl_DeviceInput::Init(kernel::cl_String const& id, st_InputClass& inputClass,
                          kernel::cl_String const& name) {
  m_InputID = id;
  m_InputClass = inputClass.m_InputClass;
  m_GeneralInputClass = inputClass.m_GeneralInputClass;
  m_InputName = name;
  m_Events.clear();
  m_AxisData = 0;
  m_ButtonData = 0;
  m_HasEvents = false;
  m_PrevAxisData = 0;
  m_PrevButtonData = 0;
  m_ButtonNr = -1;
  m_UseAbsoluteData = true;
  m_ButtonState = false;
  m_PrevButtonState = false;
}

// Clears the current values but not the previous ones, so a button held until now shows up as a
// change to released in the next comparison.
void cl_DeviceInput::Reset() {
  m_AxisData = 0;
  m_ButtonState = false;
  m_ButtonData = 0;
}

void cl_DeviceInput::SetButtonState(bool pressed, bool positionValid, int x, int y) {
  m_ButtonState = pressed;
  m_PositionValid = positionValid;
  m_X = x;
  m_Y = y;
}

bool cl_DeviceInput::GetButtonState() { return m_ButtonState; }

// Derives the state from the value: 40 gives down, while 0 or a negative value gives up.
void cl_DeviceInput::SetButtonData(int value) {
  m_ButtonData = value;
  m_ButtonState = value > 0;
}

void cl_DeviceInput::SetButtonNr(int number) {
  if (m_GeneralInputClass == C::DEVICEINPUT_BUTTON) m_ButtonNr = number;
}

// x and y are written even when the position is not valid, so the return value has to be checked
// before they are used.
bool cl_DeviceInput::GetPosition(int& x, int& y) const {
  x = m_X;
  y = m_Y;
  return m_PositionValid;
}

void cl_DeviceInput::StorePreviousData() {
  m_PrevAxisData = m_AxisData;
  m_PrevButtonState = m_ButtonState;
  m_PrevButtonData = m_ButtonData;
}

bool cl_DeviceInput::HasChanged() {
  return m_AxisData != m_PrevAxisData || m_ButtonState != m_PrevButtonState ||
         m_ButtonData != m_PrevButtonData;
}

bool cl_DeviceInput::ButtonStateChanged() { return m_ButtonState != m_PrevButtonState; }

// The input class doubles as the key code for the library. Anything but a key, or a key cut off
// from its device or library, gives -1.
int cl_DeviceInput::GetUniCode(bool shift, bool control, bool alt) {
  if (m_GeneralInputClass != C::DEVICEINPUT_KEY || !m_pDevice || !m_pDevice->GetInputLibrary())
    return -1;
  return m_pDevice->GetInputLibrary()->GetUniCode(shift, control, alt, m_InputClass);
}

void cl_DeviceInput::ClearState(bool) {
  if (m_GeneralInputClass != C::DEVICEINPUT_AXIS) return;
  if (m_pDevice && m_pDevice->GetDeviceClass() == C::DEVICEGAMEPAD) {
    if (m_InputClass != C::DEVICEINPUT_ZAXIS && m_AxisData != 0) {
      cl_DeviceManager* manager = cl_DeviceManager::PeekInstance();
      int range =
          manager ? manager->GetInitSettings().m_AxisRange : cl_DeviceInitSettings().m_AxisRange;
      // With m_AxisRange at 1000 the axis becomes 1001, one past the configured range; a POV then
      // gets -1 instead. A gamepad axis at 0 and the Z axis keep their value, while axes of other
      // devices go back to 0.
      m_AxisData = range + 1;
      if (m_InputClass == C::DEVICEINPUT_POV) m_AxisData = -1;
    }
  } else {
    m_AxisData = 0;
  }
}

// Does not look for duplicates: an event added twice is stored and called twice, and takes two
// releases to remove.
void cl_DeviceInput::SetEvent(cl_DeviceInputEvent* event) {
  if (!event) return;
  m_Events.push_back(event);
  m_HasEvents = true;
  event->AddToNotifiers(this);
}

// Matches by object ID, not by address, and removes one entry. An input without events reports
// success; one that holds only other events reports failure.
bool cl_DeviceInput::ReleaseEvent(cl_DeviceInputEvent* event) {
  if (!event) return false;
  if (m_Events.empty()) return true;
  auto it = std::find_if(m_Events.begin(), m_Events.end(), [&](cl_DeviceInputEvent* held) {
    return held->GetOID() == event->GetOID();
  });
  if (it == m_Events.end()) return false;
  m_Events.erase(it);
  event->RemoveFromNotifiers(this);
  m_HasEvents = !m_Events.empty();
  return true;
}

bool cl_DeviceInput::ReleaseAllEvents() {
  std::vector<cl_DeviceInputEvent*> events;
  // The list is emptied before the events are told, so a change to m_Events during
  // RemoveFromNotifiers cannot disturb the loop.
  events.swap(m_Events);
  for (cl_DeviceInputEvent* event : events) event->RemoveFromNotifiers(this);
  m_HasEvents = false;
  return true;
}

bool cl_DeviceInput::NotifyMovement(cl_Device* device, bool positionValid, int x, int y) {
  if (!device) return false;
  // Works on a copy so that a handler may add or release events; such changes count from the next
  // notification. The press and release versions do the same.
  for (cl_DeviceInputEvent* event : std::vector<cl_DeviceInputEvent*>(m_Events))
    event->OnMovement(this, device, positionValid, x, y);
  return true;
}

bool cl_DeviceInput::NotifyButtonPressed(cl_Device* device, bool positionValid, int x, int y) {
  if (!device) return false;
  for (cl_DeviceInputEvent* event : std::vector<cl_DeviceInputEvent*>(m_Events))
    event->OnButtonPressed(this, device, positionValid, x, y);
  return true;
}

bool cl_DeviceInput::NotifyButtonReleased(cl_Device* device, bool positionValid, int x, int y) {
  if (!device) return false;
  for (cl_DeviceInputEvent* event : std::vector<cl_DeviceInputEvent*>(m_Events))
    event->OnButtonReleased(this, device, positionValid, x, y);
  return true;
}

// Gives the caller a new snapshot to own. Events and position are not copied, so the snapshot
// calls no handlers.
cl_DeviceInput* cl_DeviceInput::MakeDataCopy() const {
  cl_DeviceInput* copy = new cl_DeviceInput;
  copy->m_AxisData = m_AxisData;
  copy->m_AbsoluteAxisData = m_AbsoluteAxisData;
  copy->m_UseAbsoluteData = m_UseAbsoluteData;
  copy->m_ButtonData = m_ButtonData;
  copy->m_ButtonNr = m_ButtonNr;
  // Read through GetButtonState instead of the field, because a key's state lives in the key map;
  // the plain copy then holds it as a value.
  copy->m_ButtonState = const_cast<cl_DeviceInput*>(this)->GetButtonState();
  copy->m_pDevice = m_pDevice;
  copy->m_InputClass = m_InputClass;
  copy->m_GeneralInputClass = m_GeneralInputClass;
  copy->m_InputID = m_InputID;
  copy->m_InputName = m_InputName;
  copy->m_PrevAxisData = m_PrevAxisData;
  copy->m_PrevButtonData = m_PrevButtonData;
  copy->m_PrevButtonState = m_PrevButtonState;
  copy->m_Timestamp = m_Timestamp;
  return copy;
}

void cl_DeviceInput::ToString() {
  kernel::cl_String& log = cl_DeviceManager::statuslog;
  kernel::cl_String number;
  number.Format(32, "%d", m_AxisData);
  log += "\r\n\tName: ";
  log += m_InputName;
  log += "\t Status: ";
  log += number;
  log += GetButtonState() ? ", Down" : ", Up";
  log += "\r\n";
}

// ---- cl_DeviceInputKey -----------------------------------------------------------------------

bool cl_DeviceInputKey::GetButtonState() { return m_pKeyByte && (*m_pKeyByte & 0x80); }

// Bit 0x80 means down and the other bits are ignored: 0x80 and 0x81 are both down, 0x01 is up.
void cl_DeviceInputKey::StorePreviousData() {
  if (m_pKeyByte) m_PrevButtonState = (*m_pKeyByte & 0x80) != 0;
}

// Compares the live byte with the stored state: stored up and a byte of 0x80 gives true. A key
// without a byte never changes.
bool cl_DeviceInputKey::HasChanged() {
  return m_pKeyByte && m_PrevButtonState != ((*m_pKeyByte & 0x80) != 0);
}

}  // namespace yarvo::shellkit
