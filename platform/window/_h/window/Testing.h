// Test hooks of the window layer.
#pragma once

#include "window/Window.h"

namespace yarvo::platform::window::testing {

// Queues a message as if the system had sent it; delivered by the next pump pass.
void Push(st_Message const& message);
// Stops the layer and forgets every decision, so one test process can start it again.
void Reset();

}  // namespace yarvo::platform::window::testing
