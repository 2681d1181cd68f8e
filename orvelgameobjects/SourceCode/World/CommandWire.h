// Fields of the game's commands on the wire: the bytes left after the head, and the values that
// travel in one signed byte.
#pragma once

#include "kernel/DataStream.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects::command_wire {

inline int BytesLeft(kernel::i_DataStream& stream) { return stream.GetSize() - stream.Tell(); }

// Whether the value travels in one signed byte; logs the refusal when not, so that a value the
// wire cannot carry is never sent as another one (200 as -56).
inline bool FitsByte(int value, char const* command, char const* field) {
  if (value >= -128 && value <= 127) return true;
  services::cl_LogSystem::GetInstance()->LogError(
      "@network %s: %s %d does not fit the one byte it travels in; not sent", command, field,
      value);
  return false;
}

// One signed byte, sign-extended: 0x80..0xFF come back as -128..-1.
inline int ReadByte(kernel::i_DataStream& stream) {
  signed char value = 0;
  stream >> value;
  return value;
}

}  // namespace yarvo::orvelgameobjects::command_wire
