// The developer tools find what they draw on through lookups that may miss: a start without a
// display has no renderer or main camera, and the tools then stay out (with one log line)
// instead of stopping the game.
#pragma once

#include "kernel/Core.h"

namespace yarvo::orvelii::tools {

// The node at the backslash path as a T, or null when it is missing or of another class.
template <class T>
T* OptionalNode(char const* path) {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<T>(core->FindNode(path, false)) : nullptr;
}

}  // namespace yarvo::orvelii::tools
