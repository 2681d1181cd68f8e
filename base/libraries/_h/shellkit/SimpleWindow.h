// The splash window shown while the system starts. The program's entry opens it before the
// frame's start-up, the game closes it when it sets up its main window, and the entry destroys it
// after shut-down. It runs on a thread of its own so that it stays painted while the main thread
// loads; headless nothing is shown and every call still succeeds.
#pragma once

#include <atomic>
#include <memory>

#include "kernel/RootRef.h"
#include "kernel/String.h"

namespace yarvo::platform::window {
class cl_SplashWindow;
}

namespace yarvo::shellkit {

class i_SimpleWindow : public cl_RootRef {
  YARVO_DECLARE_INTERFACE()

 public:
  char const* NameOfClass() const override { return "i_SimpleWindow"; }
  char const* NameOfBaseClass() const override { return "cl_RootRef"; }

  virtual void Close() {}
};

class cl_WinBitmapWindow : public i_SimpleWindow {
  YARVO_DECLARE_CLASS()

 public:
  cl_WinBitmapWindow();
  // Copies the instance, the flag, the window, the file and the name; a copy runs no thread.
  cl_WinBitmapWindow(cl_WinBitmapWindow const& other);
  cl_WinBitmapWindow& operator=(cl_WinBitmapWindow const& other);
  ~cl_WinBitmapWindow() override;

  char const* NameOfClass() const override { return "cl_WinBitmapWindow"; }
  char const* NameOfBaseClass() const override { return "i_SimpleWindow"; }

  // Starts the splash thread and returns at once. A file name without any "." gets ".bmp". A
  // window still open from an earlier Open is closed first.
  void Open(void* instance, char const* name, char const* bitmapFile);
  // The splash thread's body: shows the window and runs its loop until Close.
  int Create();
  // Once: asks the window to close and waits until the splash thread has ended.
  void Close() override;

  bool IsClosed() const { return m_Closed; }
  // Whether the window is on screen (never headless).
  bool IsShown() const;
  // 1 while the splash thread has its window, 0 otherwise: the window lives on the splash
  // thread's own display connection and is never handed out.
  int GetWindow() const { return m_Window; }
  kernel::cl_String const& GetBitmapFile() const { return m_BitmapFile; }
  kernel::cl_String const& GetWindowName() const { return m_WindowName; }

 private:
  class cl_SplashThread;

  void* m_pInstance = nullptr;
  std::atomic<bool> m_Closed{false};
  std::atomic<int> m_Window{0};
  kernel::cl_String m_BitmapFile;
  kernel::cl_String m_WindowName;

  std::unique_ptr<platform::window::cl_SplashWindow> m_pSplash;
  std::unique_ptr<cl_SplashThread> m_pThread;
};

}  // namespace yarvo::shellkit
