// The alternate signal stack of one thread, so that the crash handler can still run when the
// thread has overflowed its own stack. Installed by the crash handler for the thread that
// installs it, and by every thread this layer starts.
#pragma once

namespace yarvo::platform::os::internal {

// Gives the calling thread an alternate signal stack unless it has one. Returns the stack it
// made (to be handed to ReleaseSignalStack when the thread ends), or null.
void* InstallSignalStack();
// Takes the calling thread's alternate stack away and frees it; null does nothing.
void ReleaseSignalStack(void* stack);

}  // namespace yarvo::platform::os::internal
