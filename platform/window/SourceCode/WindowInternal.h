// Shared between the window layer's own files.
#pragma once

namespace yarvo::platform::window {

// True when the run mode is decided as headless, or the environment asks for it. Safe from any
// thread, and never starts the layer (the splash thread must not start SDL).
bool IsHeadlessKnown();

// Forgets the video presenter and the count of pictures shown (testing::Reset).
void ResetVideo();

}  // namespace yarvo::platform::window
