// The splash window draws through an X11 connection of its own: SDL's video belongs to the main
// thread, and this window lives on the splash thread while the main thread starts the game.
// Only SDL's surface functions (thread-safe, no video) are used here, to read the bitmap.
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "os/Log.h"
#include "window/Splash.h"
#include "window/Window.h"
#include "WindowInternal.h"

namespace yarvo::platform::window {

struct cl_SplashWindow::st_X11 {
  Display* m_pDisplay = nullptr;
  ::Window m_Window = 0;
  GC m_Gc = nullptr;
  XImage* m_pImage = nullptr;  // owns m_Pixels through XDestroyImage
};

namespace {

// The window stays this size when the bitmap cannot be read, as an empty picture control would.
constexpr int kEmptySize = 100;

// Reads a BMP into 32-bit pixels for a 24- or 32-bit TrueColor visual; null on any failure.
XImage* LoadImage(Display* display, char const* path, int& width, int& height) {
  SDL_Surface* loaded = SDL_LoadBMP(path);
  if (!loaded) {
    os::Log(os::EN_LOG_WARNING, "subsystem", "platform: splash bitmap \"%s\" could not be read: %s",
            path, SDL_GetError());
    return nullptr;
  }
  SDL_Surface* pixels = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_XRGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!pixels) return nullptr;

  int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  int depth = DefaultDepth(display, screen);
  XImage* image = nullptr;
  if (visual->c_class == TrueColor && (depth == 24 || depth == 32) &&
      visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF) {
    size_t rowBytes = static_cast<size_t>(pixels->w) * 4;
    char* data = static_cast<char*>(std::malloc(rowBytes * pixels->h));
    if (data) {
      for (int y = 0; y < pixels->h; ++y)
        std::memcpy(data + rowBytes * y,
                    static_cast<char*>(pixels->pixels) + static_cast<size_t>(pixels->pitch) * y,
                    rowBytes);
      image = XCreateImage(display, visual, depth, ZPixmap, 0, data, pixels->w, pixels->h, 32,
                           static_cast<int>(rowBytes));
      if (!image) std::free(data);
    }
  } else {
    os::Log(os::EN_LOG_WARNING, "subsystem",
            "platform: splash needs a 24-bit TrueColor display; shown without image");
  }
  if (image) {
    width = pixels->w;
    height = pixels->h;
  }
  SDL_FreeSurface(pixels);
  return image;
}

}  // namespace

cl_SplashWindow::cl_SplashWindow() = default;

cl_SplashWindow::~cl_SplashWindow() {
  RequestClose();
  Destroy();
}

bool cl_SplashWindow::Create(char const* title, char const* bitmapPath) {
  Destroy();
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_CloseRequested = false;
  }
  if (pipe2(m_WakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    m_WakePipe[0] = m_WakePipe[1] = -1;
    os::Log(os::EN_LOG_ERROR, "subsystem", "platform: splash window: no wake-up pipe");
    return false;
  }
  // Headless shows nothing, and neither does a desktop without X11; both still run the loop.
  // The run mode is not asked for here: deciding it would start SDL on this thread.
  if (IsHeadlessKnown() || !std::getenv("DISPLAY")) return true;

  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    os::Log(os::EN_LOG_WARNING, "subsystem",
            "platform: splash window: no X11 display, nothing shown");
    return true;
  }
  m_pX11 = new st_X11;
  m_pX11->m_pDisplay = display;

  int width = kEmptySize, height = kEmptySize;
  if (bitmapPath) m_pX11->m_pImage = LoadImage(display, bitmapPath, width, height);

  int screen = DefaultScreen(display);
  int x = (DisplayWidth(display, screen) - width) / 2;
  int y = (DisplayHeight(display, screen) - height) / 2;
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;  // a popup: no frame, no caption
  attributes.background_pixel = BlackPixel(display, screen);
  attributes.event_mask = ExposureMask;
  m_pX11->m_Window = XCreateWindow(display, RootWindow(display, screen), x, y, width, height, 0,
                                   CopyFromParent, InputOutput, CopyFromParent,
                                   CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
  if (!m_pX11->m_Window) {
    os::Log(os::EN_LOG_ERROR, "subsystem", "platform: splash window could not be created");
    Destroy();
    return false;
  }
  if (title) XStoreName(display, m_pX11->m_Window, title);
  m_pX11->m_Gc = XCreateGC(display, m_pX11->m_Window, 0, nullptr);
  XMapRaised(display, m_pX11->m_Window);
  XFlush(display);
  m_Width = width;
  m_Height = height;
  m_Shown = true;
  return true;
}

void cl_SplashWindow::RunUntilClosed() {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_CloseRequested || m_WakePipe[0] < 0) return;
    m_Looping = true;
  }
  Display* display = m_pX11 ? m_pX11->m_pDisplay : nullptr;
  for (;;) {
    while (display && XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == Expose && event.xexpose.count == 0 && m_pX11->m_pImage)
        XPutImage(display, m_pX11->m_Window, m_pX11->m_Gc, m_pX11->m_pImage, 0, 0, 0, 0, m_Width,
                  m_Height);
    }
    if (display) XFlush(display);
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      if (m_CloseRequested) break;
    }
    pollfd fds[2] = {{m_WakePipe[0], POLLIN, 0},
                     {display ? ConnectionNumber(display) : -1, POLLIN, 0}};
    if (poll(fds, display ? 2 : 1, -1) < 0 && errno != EINTR) break;
    char drain[16];
    while (read(m_WakePipe[0], drain, sizeof drain) > 0) {
    }
  }
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Looping = false;
  m_Ended.notify_all();
}

void cl_SplashWindow::RequestClose() {
  std::unique_lock<std::mutex> lock(m_Mutex);
  m_CloseRequested = true;
  if (!m_Looping) return;
  if (m_WakePipe[1] >= 0) {
    char wake = 1;
    [[maybe_unused]] ssize_t written = write(m_WakePipe[1], &wake, 1);
  }
  if (!m_Ended.wait_for(lock, std::chrono::seconds(2), [this] { return !m_Looping; }))
    os::Log(os::EN_LOG_WARNING, "subsystem", "platform: splash window did not close within 2 s");
}

void cl_SplashWindow::Destroy() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (m_Looping) {
    // Only after a close that timed out: the loop still uses the connection.
    os::Log(os::EN_LOG_WARNING, "subsystem",
            "platform: splash window still running, not destroyed");
    return;
  }
  if (m_pX11) {
    Display* display = m_pX11->m_pDisplay;
    if (m_pX11->m_pImage) XDestroyImage(m_pX11->m_pImage);
    if (m_pX11->m_Gc) XFreeGC(display, m_pX11->m_Gc);
    if (m_pX11->m_Window) XDestroyWindow(display, m_pX11->m_Window);
    XCloseDisplay(display);
    delete m_pX11;
    m_pX11 = nullptr;
  }
  for (int& fd : m_WakePipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  m_Shown = false;
  m_Width = m_Height = 0;
}

}  // namespace yarvo::platform::window
