// The splash bitmap window shown while the system starts. It lives on a thread of its own: the
// owner's thread calls Create, RunUntilClosed and Destroy in turn, and any other thread ends it
// with RequestClose. SDL's video must stay on the main thread, so the splash draws through its
// own X11 connection. Headless (or without X11) nothing is shown and every call still succeeds.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

namespace yarvo::platform::window {

class cl_SplashWindow {
 public:
  cl_SplashWindow();
  ~cl_SplashWindow();
  cl_SplashWindow(cl_SplashWindow const&) = delete;
  cl_SplashWindow& operator=(cl_SplashWindow const&) = delete;

  // Shows the bitmap (a BMP file) centred on the screen at its own size; a bitmap that cannot be
  // read leaves a 100 x 100 window without image. False only when the window cannot be made.
  bool Create(char const* title, char const* bitmapPath);
  // Keeps the window painted until RequestClose; returns at once when a close came first.
  void RunUntilClosed();
  // Destroys the window; the object can be created again afterwards.
  void Destroy();
  // From any thread: asks the loop to end and waits (at most 2 s) until it has.
  void RequestClose();

  bool IsShown() const { return m_Shown; }
  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }

 private:
  struct st_X11;
  st_X11* m_pX11 = nullptr;
  int m_WakePipe[2] = {-1, -1};
  std::mutex m_Mutex;
  std::condition_variable m_Ended;
  bool m_CloseRequested = false;
  bool m_Looping = false;
  std::atomic<bool> m_Shown{false};
  int m_Width = 0;
  int m_Height = 0;
};

}  // namespace yarvo::platform::window
