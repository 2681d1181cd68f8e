/*
 * A memory stream whose first byte is the message type and whose payload follows. New messages
 * write the type at construction; received ones are checked and then placed just past it, ready
 * for reading. PutBytes caps growth at ms_MaxMessageSize.
 */
#include "services/NetMessage.h"

#include "services/Log.h"

namespace yarvo::services {

YARVO_IMPLEMENT_CLASS(cl_NetMessage, cl_MemStream, 0)

cl_NetMessage::cl_NetMessage() : cl_NetMessage(static_cast<signed char>(0)) {}

cl_NetMessage::cl_NetMessage(signed char type) { *this << type; }

cl_NetMessage::cl_NetMessage(unsigned char const* data, int size, bool copy)
    : cl_MemStream(data, size > ms_MaxMessageSize ? 0 : size, copy) {
  // An oversized message reached the base with size 0; the GetSize test catches a buffer the base
  // did not take in full.
  if (!data || size < 1 || size > ms_MaxMessageSize || GetSize() != size) {
    if (size > ms_MaxMessageSize) {
      cl_LogSystem::GetInstance()->LogWarning(
          "@network #W cl_NetMessage: received %d bytes, more than %d; dropped", size,
          ms_MaxMessageSize);
    }
    m_Unusable = true;
    return;
  }
  Seek(1);
}

signed char cl_NetMessage::GetType() {
  if (!IsValid() || GetSize() < 1) return 0;
  return static_cast<signed char>(GetData()[0]);
}

void cl_NetMessage::Rewind() {
  if (GetSize() >= 1) Seek(1);
}

bool cl_NetMessage::PutBytes(void const* in, int count) {
  // Subtracting from the limit avoids overflow in Tell() + count. An exact fit passes; anything
  // larger writes nothing, and the warning appears once per message.
  if (count > ms_MaxMessageSize - Tell()) {
    if (!m_OversizeLogged) {
      m_OversizeLogged = true;
      cl_LogSystem::GetInstance()->LogWarning(
          "@network #W cl_NetMessage: a message of type %d would grow past %d bytes; it cannot "
          "be sent",
          GetSize() > 0 ? static_cast<signed char>(GetData()[0]) : 0, ms_MaxMessageSize);
    }
    return false;
  }
  return cl_MemStream::PutBytes(in, count);
}

}  // namespace yarvo::services
