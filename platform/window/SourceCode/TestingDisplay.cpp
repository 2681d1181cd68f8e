// Test hooks that need a real X server: a private Xvfb and the desktop's close request.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "window/Native.h"
#include "window/Testing.h"

namespace yarvo::platform::window::testing {

namespace {
// Set only once the server has reported its display number; -1 means there is no server to stop.
pid_t g_XvfbPid = -1;
std::string g_OldDisplay;
// Tells a DISPLAY that was unset from one that was empty, since g_OldDisplay is "" in both cases.
bool g_HadDisplay = false;
}  // namespace

// Starts Xvfb in a child process, reads the display number it picked through a pipe and points
// DISPLAY at it: "99" and a newline give ":99". A second call while the server is running changes
// nothing.
bool StartVirtualDisplay(std::string& why) {
  if (g_XvfbPid > 0) return true;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    why = "no pipe";
    return false;
  }
  pid_t pid = fork();
  if (pid < 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    why = "fork failed";
    return false;
  }
  if (pid == 0) {
    // The server writes the display number it chose to the inherited descriptor.
    int fd = dup(pipeFds[1]);
    // dup does not carry over close-on-exec, so this copy survives execlp while the pipe's own two
    // descriptors close there.
    std::string fdText = std::to_string(fd);
    int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
      dup2(devNull, STDOUT_FILENO);
      dup2(devNull, STDERR_FILENO);
    }
    // -noreset: by default the server resets whenever its last client leaves, and a client that
    // connects during the reset is refused. Tests open and close connections in turn, and a
    // loaded machine makes that reset slow enough to be hit.
    execlp("Xvfb", "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    // Reached only when execlp fails. _exit skips the exit handlers and stdio buffers copied from
    // the parent, and the closing pipe tells the parent that no number will come.
    _exit(127);
  }
  // While the parent held its own write end, a dead child would not show up as end of file, and
  // the loop below would sit out its whole timeout.
  close(pipeFds[1]);
  std::string number;
  pollfd fd{pipeFds[0], POLLIN, 0};
  // The ten seconds apply to each wait for a byte, not to the whole number. A newline, end of file
  // or a read error also ends the loop.
  while (poll(&fd, 1, 10000) > 0) {
    char c;
    if (read(pipeFds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(pipeFds[0]);
  if (number.empty()) {
    // The child may still be running after a timeout, so it is told to stop and then reaped,
    // leaving no zombie.
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    why = "Xvfb did not start (is it installed?)";
    return false;
  }
  g_XvfbPid = pid;
  char const* old = std::getenv("DISPLAY");
  g_HadDisplay = old != nullptr;
  // The old value is copied before setenv, which may invalidate the pointer that getenv returned.
  g_OldDisplay = old ? old : "";
  setenv("DISPLAY", (":" + number).c_str(), 1);
  return true;
}

void StopVirtualDisplay() {
  if (g_XvfbPid <= 0) return;
  kill(g_XvfbPid, SIGTERM);
  // Waits for the server to be gone before DISPLAY is put back and a new one can be started.
  waitpid(g_XvfbPid, nullptr, 0);
  g_XvfbPid = -1;
  if (g_HadDisplay)
    setenv("DISPLAY", g_OldDisplay.c_str(), 1);
  else
    unsetenv("DISPLAY");
}

namespace {

// Sends the desktop's close request (WM_DELETE_WINDOW) to an X window.
bool SendClose(Display* display, ::Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  // Format 32 makes Xlib read the data as longs, which is why the atom and the time go into
  // data.l.
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the X server delivers the event to the client that created the
  // window.
  bool const sent = XSendEvent(display, window, False, NoEventMask, &event) != 0;
  XFlush(display);
  return sent;
}

// The largest shown top-level window of that title; 0 when there is none.
::Window FindShownWindow(Display* display, char const* title) {
  ::Window rootReturn = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  ::Window best = 0;
  long bestArea = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &rootReturn, &parent, &children, &count))
    return 0;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    char* name = nullptr;
    // Untitled windows are skipped here too: XFetchName returns zero for them, so there is no name
    // to free.
    if (!XGetWindowAttributes(display, children[i], &attributes) ||
        attributes.map_state != IsViewable || !XFetchName(display, children[i], &name))
      continue;
    bool const named = name && std::strcmp(name, title) == 0;
    XFree(name);
    long const area = static_cast<long>(attributes.width) * attributes.height;
    // The comparison is strict, so of equally large windows the first one listed wins. With a
    // 100x100 and an 800x600 window of the same title, 480000 beats 10000.
    if (named && area > bestArea) best = children[i], bestArea = area;
  }
  if (children) XFree(children);
  return best;
}

}  // namespace

bool SendDesktopClose() {
  auto* sdlWindow = static_cast<SDL_Window*>(GetNativeWindow());
  if (!sdlWindow) return false;
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo checks the version in the structure, so it must be filled in before the
  // call.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  // Window ids are valid across the whole X server, so a short-lived second connection can address
  // SDL's window.
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  bool const sent = SendClose(display, info.info.x11.window);
  XCloseDisplay(display);
  return sent;
}

bool CloseShownWindow(char const* title) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  ::Window const window = FindShownWindow(display, title);
  bool const sent = window && SendClose(display, window);
  XCloseDisplay(display);
  return sent;
}

// Copies the window's picture as tightly packed rows of red, green and blue bytes, top row first.
// On failure only `why` is written; the size and pixels keep their old values.
bool ReadShownWindow(char const* title, int& width, int& height, std::vector<std::uint8_t>& rgb,
                     std::string& why) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    why = "no X display";
    return false;
  }
  ::Window const best = FindShownWindow(display, title);
  XWindowAttributes attributes;
  XImage* image = best && XGetWindowAttributes(display, best, &attributes)
                      ? XGetImage(display, best, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap)
                      : nullptr;
  if (!image) {
    why = best ? "the window's picture cannot be read"
               : std::string("no shown window \"") + title + "\"";
    XCloseDisplay(display);
    return false;
  }
  width = image->width, height = image->height;
  rgb.resize(static_cast<std::size_t>(width) * height * 3);
  // The channel of a pixel value under a mask, scaled to eight bits.
  auto channel = [](unsigned long pixel, unsigned long mask) {
    // An empty mask has no set bit, so the shift loop below would never find an end.
    if (!mask) return std::uint8_t{0};
    int shift = 0;
    while (!((mask >> shift) & 1ul)) ++shift;
    // The largest value the channel can hold. For mask 0xF800 the shift is 11 and top is 31, so a
    // channel value of 16 becomes 16 * 255 / 31 = 131.
    unsigned long const top = mask >> shift;
    return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255ul / top);
  };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned long const pixel = XGetPixel(image, x, y);
      // In a picture 4 pixels wide, the pixel at x 1, y 2 starts at byte (2 * 4 + 1) * 3 = 27.
      std::uint8_t* out = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      out[0] = channel(pixel, image->red_mask);
      out[1] = channel(pixel, image->green_mask);
      out[2] = channel(pixel, image->blue_mask);
    }
  }
  // This frees the pixel data along with the image structure.
  XDestroyImage(image);
  XCloseDisplay(display);
  return true;
}

}  // namespace yarvo::platform::window::testing
