/*
 * Writes a game input event to a stream and reads it back: the base event's part first, then the
 * type and the value, in the same order both ways.
 */
#include "orvelii/GameInputEvent.h"

#include "kernel/SerializeStream.h"

namespace yarvo::orvelii {

YARVO_IMPLEMENT_CLASS(cl_GameInputEvent, playcore::i_GameEvent, 0)

namespace {
constexpr int kRecordBytes = 4 + 4;  // the type (i32) and the value (f32)
}

bool cl_GameInputEvent::Save(kernel::cl_SerializeStream& stream) {
  if (!i_GameEvent::Save(stream)) return false;
  stream << static_cast<int>(m_Type) << m_Value;
  return true;
}

bool cl_GameInputEvent::Load(kernel::cl_SerializeStream& stream) {
  if (!i_GameEvent::Load(stream)) return false;
  // Checked before either member is assigned, so a short record leaves m_Type and m_Value as they
  // were.
  if (stream.BytesLeft() < kRecordBytes) return false;
  int type = 0;
  float value = 0.0f;
  stream >> type >> value;
  m_Type = type;
  m_Value = value;
  return true;
}

}  // namespace yarvo::orvelii
