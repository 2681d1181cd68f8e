/*
 * Ties the event classes to the class system and holds the code of the two events that are more
 * than plain data. Input events are built from another event, from a device or from an identifier
 * with values. A save event passes through the stream in steps: CollectObjects offers the header,
 * Save writes a link to it, Load reads the link and LinkObjects fills in a header that was not
 * there yet.
 */
#include "playcore/GameEvent.h"

#include "kernel/SerializeStream.h"
#include "playcore/Command.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_INTERFACE(i_GameEvent, kernel::cl_PropertyHolder, 0)
YARVO_IMPLEMENT_CLASS(cl_IdleEvent, i_GameEvent, 0)
YARVO_IMPLEMENT_CLASS(cl_RenderFrameEvent, i_GameEvent, 0)
YARVO_IMPLEMENT_CLASS(cl_PhysicsFrameEvent, i_GameEvent, 0)
YARVO_IMPLEMENT_CLASS(cl_InputEvent, i_GameEvent, 0)
YARVO_IMPLEMENT_CLASS(cl_SoundEvent, i_GameEvent, 0)
YARVO_IMPLEMENT_CLASS(cl_SaveGameEvent, i_GameEvent, 0)
YARVO_IMPLEMENT_CLASS(cl_LoadGameEvent, i_GameEvent, 0)
YARVO_IMPLEMENT_CLASS(cl_Command, kernel::cl_PropertyHolder, 0)

// ---- cl_InputEvent

cl_InputEvent::cl_InputEvent(cl_Root* sender, cl_InputEvent* other) : i_GameEvent(sender) {
  // A null source leaves only the sender set.
  if (!other) return;
  m_spDevice = other->m_spDevice;
  // The device is shared, but the input data is copied, so the new event does not depend on the
  // other's data object.
  if (other->m_spInputData) m_spInputData = other->m_spInputData->MakeDataCopy();
  m_EventType = other->m_EventType;
  m_Identifier = other->m_Identifier;
  m_Value1 = other->m_Value1;
  m_Value2 = other->m_Value2;
  m_CursorKnown = other->m_CursorKnown;
  m_CursorX = other->m_CursorX;
  m_CursorY = other->m_CursorY;
}

cl_InputEvent::cl_InputEvent(cl_Root* sender, shellkit::cl_Device* device,
                             shellkit::cl_DeviceInput* input, shellkit::EN_DEVICE_EVENTTYPE type)
    : i_GameEvent(sender), m_spDevice(device), m_EventType(type) {
  if (input) m_spInputData = input->MakeDataCopy();
}

cl_InputEvent::cl_InputEvent(cl_Root* sender, char const* identifier, float value,
                             shellkit::EN_DEVICE_EVENTTYPE type)
    : i_GameEvent(sender),
      m_EventType(type),
      m_Identifier(identifier ? identifier : ""),
      m_Value1(value) {}

cl_InputEvent::cl_InputEvent(cl_Root* sender, char const* identifier, float first, float second,
                             shellkit::EN_DEVICE_EVENTTYPE type)
    : i_GameEvent(sender),
      m_EventType(type),
      m_Identifier(identifier ? identifier : ""),
      m_Value1(first),
      m_Value2(second) {}

cl_InputEvent::~cl_InputEvent() = default;

// ---- cl_SaveGameEvent: properties, file name, then a link to the header.

bool cl_SaveGameEvent::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!i_GameEvent::CollectObjects(stream)) return false;
  if (m_spHeader) return m_spHeader->CollectObjects(stream);
  return true;
}

bool cl_SaveGameEvent::Save(kernel::cl_SerializeStream& stream) {
  if (!i_GameEvent::Save(stream)) return false;
  stream << m_FileName;
  // Written even when there is no header, so that Load can read a link ID in every case.
  return stream.WriteLinkID(m_spHeader.Get());
}

bool cl_SaveGameEvent::Load(kernel::cl_SerializeStream& stream) {
  if (!i_GameEvent::Load(stream)) return false;
  stream >> m_FileName;
  // The header may come later in the stream; LinkObjects takes it then.
  m_spHeader = ::yarvo::DynamicCast<kernel::cl_PropertyHolder>(stream.ReadLinkID());
  // The error text is not part of the stream, so one left from before the load is cleared.
  m_Error.Empty();
  return true;
}

bool cl_SaveGameEvent::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!i_GameEvent::LinkObjects(stream)) return false;
  // A link that gives no property holder leaves the header found by Load in place.
  if (auto* header = ::yarvo::DynamicCast<kernel::cl_PropertyHolder>(stream.LinkSerializeable()))
    m_spHeader = header;
  return true;
}

}  // namespace yarvo::playcore
