// The OpenGL context of the main window over SDL2.
#include "window/GL.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "os/Log.h"
#include "window/Native.h"
#include "window/Window.h"

namespace yarvo::platform::window {

namespace {

// Holds only the wish for an OpenGL window; CreateGLContext checks the real window's flags
// instead.
bool g_Requested = false;
SDL_GLContext g_Context = nullptr;

// Only the exact value "1" switches OpenGL off; an unset variable, an empty one or "true" leaves
// it on.
bool IsGLForcedOff() {
  char const* value = std::getenv("ORVELII_NO_GL");
  return value && std::strcmp(value, "1") == 0;
}

}  // namespace

void RequestGLWindow(bool wanted) { g_Requested = wanted; }
bool IsGLWindowRequested() { return g_Requested; }

bool CreateGLContext(int major, int minor, std::string& why) {
  // An existing context is kept whatever version is asked for, so a different version needs
  // DestroyGLContext first.
  if (g_Context) return true;
  if (IsGLForcedOff()) {
    why = "OpenGL switched off by ORVELII_NO_GL=1";
    return false;
  }
  // Asked only once a main window exists, so that asking never starts the layer itself.
  if (GetMainWindow() == 0) {
    why = "no main window";
    return false;
  }
  auto* sdlWindow = static_cast<SDL_Window*>(GetNativeWindow());
  if (GetRunMode() != en_RunMode::Windowed || !sdlWindow) {
    why = "headless, no display";
    return false;
  }
  // SDL sets this flag when the window is made, so a later request cannot turn a plain window into
  // an OpenGL one.
  if ((SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_OPENGL) == 0) {
    why = "the main window was not made for OpenGL";
    return false;
  }
  // SDL reads the version and profile when it creates the context, so they must be set before that
  // call.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  g_Context = SDL_GL_CreateContext(sdlWindow);
  if (!g_Context) {
    why = std::string("no OpenGL ") + std::to_string(major) + "." + std::to_string(minor) +
          " core context: " + SDL_GetError();
    return false;
  }
  // On failure the context is deleted and the pointer cleared, so HasGLContext stays false and a
  // later call can try again.
  if (SDL_GL_MakeCurrent(sdlWindow, g_Context) != 0) {
    why = std::string("the OpenGL context cannot be made current: ") + SDL_GetError();
    SDL_GL_DeleteContext(g_Context);
    g_Context = nullptr;
    return false;
  }
  SDL_GL_SetSwapInterval(0);  // the game's loop paces itself
  os::Log(os::EN_LOG_INFO, "subsystem", "platform: OpenGL %d.%d core context on the main window",
          major, minor);
  return true;
}

bool HasGLContext() { return g_Context != nullptr; }

// Returns false without a context or window; the short-circuit keeps SDL from being called with
// either one null.
bool MakeGLCurrent() {
  auto* sdlWindow = static_cast<SDL_Window*>(GetNativeWindow());
  return g_Context && sdlWindow && SDL_GL_MakeCurrent(sdlWindow, g_Context) == 0;
}

void SwapGLWindow() {
  if (auto* sdlWindow = static_cast<SDL_Window*>(GetNativeWindow()); g_Context && sdlWindow)
    SDL_GL_SwapWindow(sdlWindow);
}

void DestroyGLContext() {
  if (!g_Context) return;
  SDL_GL_DeleteContext(g_Context);
  // Clearing the pointer makes a second call harmless and lets CreateGLContext build a new
  // context.
  g_Context = nullptr;
}

}  // namespace yarvo::platform::window
