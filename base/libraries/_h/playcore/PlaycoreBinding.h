// The framework's script binding "playcore": its classes, constants and script-level wrappers,
// then its global functions. The game registers it with the script manager at start-up.
#pragma once

namespace yarvo::playcore {

// Takes the script manager's Lua state; true.
bool RegisterPlaycoreBinding(void* state);

}  // namespace yarvo::playcore
