// Shared between the frame's own files: the pump state kept for the window procedure.
#pragma once

namespace yarvo::shellkit {

// Forgets a pending quit and the mouse tracking (a new application, or a test).
void ResetPumpState();
bool IsMouseTracked();

}  // namespace yarvo::shellkit
