// The game speed event arrives from peers inside the dispatchers' net-event messages: whatever the
// bytes, reading them as a stream that may hold only that event and its properties must never
// crash, hang or allocate what the bytes cannot hold.
#include <cstdint>

#include "kernel/Core.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/PropertyMap.h"
#include "kernel/SerializeStream.h"
#include "orvelii/GameInputEvent.h"
#include "services/MemStream.h"

using namespace yarvo;

namespace {
volatile int g_Sink = 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  [[maybe_unused]] static kernel::cl_Core* core = new kernel::cl_Core();  // numbers the objects
  if (size > (1u << 20)) return 0;
  services::cl_MemStream bytes(data, static_cast<int>(size));
  kernel::cl_SerializeStream stream;
  // What a net event's stream may hold: the event and its properties.
  stream.LimitClasses({{&orvelii::cl_GameInputEvent::m_cs, false},
                       {&kernel::cl_PropertyMap::m_cs, false},
                       {&kernel::cl_PropertyID::m_cs, false},
                       {&kernel::cl_Property::m_cs, true}});
  if (!stream.Load(bytes)) return 0;
  // What the input controller reads of an event that came whole.
  for (int i = 0; i < stream.GetSerializeableCnt(); ++i) {
    auto* event = yarvo::DynamicCast<orvelii::cl_GameInputEvent>(stream.GetSerializeable(i));
    int show = 0;
    if (event && event->GetValueInt("Show", show)) g_Sink = g_Sink + show + event->m_Type;
  }
  return 0;
}
