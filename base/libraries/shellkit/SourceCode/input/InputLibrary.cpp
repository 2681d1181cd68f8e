#include "shellkit/input/InputLibrary.h"

#include <algorithm>

#include "kernel/Core.h"
#include "kernel/SyncObjects.h"
#include "shellkit/input/DInput81.h"
#include "shellkit/input/Device.h"
#include "shellkit/input/WinDebugInput.h"

namespace yarvo::shellkit {

cl_InputLibrary::~cl_InputLibrary() = default;

bool cl_InputLibrary::GetMouseLock(int& x, int& y) {
  x = m_LockX;
  y = m_LockY;
  return m_MouseLock;
}

namespace {

// The setting that chooses the library; absent or unreadable counts as "use the debug input".
bool UseDebugInput() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  kernel::cl_CoreNode* gui = core ? core->FindNode("\\Settings\\GUI", false) : nullptr;
  int value = 0;
  if (!gui || !gui->GetValueInt("UseDebugInput", value)) return true;
  return value > 0;
}

}  // namespace

cl_InputLibrary* SelectInputLibrary() {
  if (UseDebugInput()) return cl_WinDebugInput::GetInstance();
  return cl_DInput81::GetInstance();
}

// ---- cl_DeviceInputEvent ---------------------------------------------------------------------

::yarvo::st_ObjectCreateStruct cl_DeviceInputEvent::m_cs("cl_DeviceInputEvent",
                                                         &cl_Root::CreateInstance, &cl_Root::m_cs,
                                                         0);

cl_DeviceInputEvent::~cl_DeviceInputEvent() {
  // ReleaseEvent calls back into RemoveFromNotifiers: work on a copy.
  std::vector<cl_DeviceInput*> notifiers;
  notifiers.swap(m_Notifiers);
  for (cl_DeviceInput* input : notifiers) {
    cl_Device* device = input->GetDevice();
    kernel::i_SimpleSyncObject* lock = device ? device->GetCriticalSection() : nullptr;
    if (lock) lock->Lock();
    input->ReleaseEvent(this);
    if (lock) lock->Unlock();
  }
}

void cl_DeviceInputEvent::AddToNotifiers(cl_DeviceInput* input) {
  if (input) m_Notifiers.push_back(input);
}

void cl_DeviceInputEvent::RemoveFromNotifiers(cl_DeviceInput* input) {
  if (!input) return;
  auto it = std::find(m_Notifiers.begin(), m_Notifiers.end(), input);
  if (it != m_Notifiers.end()) m_Notifiers.erase(it);
}

// ---- i_DeviceAddCallback ---------------------------------------------------------------------

i_DeviceAddCallback::i_DeviceAddCallback(cl_InputLibrary* library) : m_pLibrary(library) {
  if (m_pLibrary) m_pLibrary->m_pAddCallback = this;
}

i_DeviceAddCallback::~i_DeviceAddCallback() {
  if (m_pLibrary && m_pLibrary->m_pAddCallback == this) m_pLibrary->m_pAddCallback = nullptr;
}

}  // namespace yarvo::shellkit
