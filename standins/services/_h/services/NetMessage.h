// One message between peers: a signed type byte, then a body in the stream encoding of every
// stream of this library. Readers check each count and length against GetBytesLeft before they
// use it, and drop a message whose reads failed whole. Who sent it comes from the transport,
// never from the body.
#pragma once

#include "services/MemStream.h"

namespace yarvo::services {

class cl_NetMessage : public cl_MemStream {
  YARVO_DECLARE_CLASS()

 public:
  // Messages are at most this long, type byte included: larger sends fail with a log line and
  // larger received blocks make an invalid message.
  static constexpr int ms_MaxMessageSize = 64 * 1024 * 1024;

  // Write mode, type 0 (a message made by class name).
  cl_NetMessage();
  // Write mode; the type byte is written first.
  explicit cl_NetMessage(signed char type);
  // Read mode over received bytes, positioned behind the type byte. Without `copy` the message
  // only refers to the bytes, which must outlive it. Fewer than one byte, or more than
  // ms_MaxMessageSize, make an invalid message.
  cl_NetMessage(unsigned char const* data, int size, bool copy);

  char const* NameOfClass() const override { return "cl_NetMessage"; }

  // The type byte; 0 for an invalid message.
  signed char GetType();
  // Back to the first byte behind the type byte; a read failure is forgotten, so the body can
  // be read again from its start.
  void Rewind();
  // Neither made from unusable bytes nor failed in a read or a write.
  bool IsValid() const { return !m_Unusable && !HasFailed(); }

 protected:
  bool PutBytes(void const* in, int count) override;

 private:
  bool m_Unusable = false;
  bool m_OversizeLogged = false;
};

}  // namespace yarvo::services
