// For the other platform layers only (input): the backend's own events and window. Nothing above
// platform/ includes this header.
#pragma once

namespace yarvo::platform::window {

// Called for every backend event (an SDL_Event) before it becomes messages.
using fn_NativeTap = void (*)(void const* nativeEvent, void* context);
bool AddNativeTap(fn_NativeTap tap, void* context);
bool RemoveNativeTap(fn_NativeTap tap, void* context);

// Called at the start of each pump pass, on the main thread: where work queued by other threads
// (mouse mode changes) is applied to the backend.
using fn_PumpHook = void (*)(void* context);
bool AddPumpHook(fn_PumpHook hook, void* context);
bool RemovePumpHook(fn_PumpHook hook, void* context);

// The backend's window (an SDL_Window*), null headless or before the main window exists.
void* GetNativeWindow();
// Whether SDL's event queue is running (false only when SDL could not start at all).
bool HasNativeEvents();

}  // namespace yarvo::platform::window
